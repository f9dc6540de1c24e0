// The interest programs on the in-memory screen: the posting run from its screens to the
// integration, refused while another buffer waits; the simulation printed to PDF and read back;
// the default rate kept in its one record.
#include "ledger/buffer/cg_buffer.h"
#include "ledger/yearend/interest/interest.h"
#include "ledger/yearend/yearend_screen.h"

namespace ky::testing {
namespace {

class InteretEcran : public YearEndScreen {
 protected:
  void SetUp() override {
    YearEndScreen::SetUp();
    Journal("BQ");
    Journal("CALINT");
    Compte("455A", "ASSOCIE A");
    Compte("455B", "ASSOCIE B");
    Compte("512000", "BANQUE");
    Mouvement("BQ", "455A", "10/01/2024", "D", 1000);
    Mouvement("BQ", "455B", "10/01/2024", "C", 36500);
    Mouvement("BQ", "512000", "10/01/2024", "D", 35500);
  }
  // The range screen: the accounts 455.
  void Comptes455() {
    Field("455");
    Field("455");
    Field("C");
    Field("");
  }
  // The movements of an account as stored: "journal sense amount" each.
  std::vector<std::string> Mouvements(const std::string& compte) {
    std::vector<std::string> out;
    KyBa ba;
    const std::string prefixe = "O" + Fit(compte, 10);
    std::string k = prefixe;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.RGen(Data().NBa(CgIndex::Ecrcpt), k, e, st);
         st != 51 && k.compare(0, prefixe.size(), prefixe) == 0;
         ba.Suiv(Data().NBa(CgIndex::Ecrcpt), k, e, st)) {
      Data().Lire(CgFile::Ecrit, e);
      out.push_back(std::string(KyNbCh::FRD(Data().buf.CODJAM)) + " " + Data().buf.SENSM + " " +
                    KyNbCh::ChaineNb(KyNbCh::CVD(Data().buf.MTM), 2));
    }
    return out;
  }
};

TEST_F(InteretEcran, PostedAndIntegratedFromItsScreens) {
  Comptes455();
  Field("31012024");
  Field("0");  // a rate must be above 0: asked again
  Field("5");
  scripted->Key(kEnter);  // the integration's result read
  Prepare();
  CalInt(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(messages->noted.empty()) << messages->shown.front();
  // 1000 debit 22 days: 3.01 earned; 36500 credit 22 days: 110.00 owed.
  EXPECT_EQ(Mouvements("455A"), (std::vector<std::string>{"BQ D 1000.00", "CALINT D 3.01"}));
  EXPECT_EQ(Mouvements("455B"), (std::vector<std::string>{"BQ C 36500.00", "CALINT C 110.00"}));
  EXPECT_EQ(Mouvements("7615"), std::vector<std::string>{"CALINT C 3.01"});
  EXPECT_EQ(Mouvements("6615"), std::vector<std::string>{"CALINT D 110.00"});
  EXPECT_FALSE(fs::exists(CheminTampCG()));  // integrated, then deleted
}

TEST_F(InteretEcran, NothingIsComputedWhileAnotherBufferWaits) {
  ASSERT_TRUE(OuvTampCG());
  std::string ll = "[IMPORT]";
  ASSERT_TRUE(EnrTampCG("BQ", " 1", "15/01/2024", "512000", "BANQUE", "", "", "", ll, "D", 10, "",
                        "", "", "", " ")
                  .Ok());
  CloTampCG();
  const std::string avant = Octets(CheminTampCG());
  Comptes455();
  Field("31012024");
  Field("5");
  Prepare();
  CalInt(Data());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("contient des Mouvements non Int\xE9gr\xE9s"),
            std::string::npos)
      << messages->noted[0].text;
  EXPECT_EQ(Octets(CheminTampCG()), avant);
  EXPECT_EQ(Mouvements("455A").size(), 1u);

  // Up on the date leaves before anything is looked at.
  messages->noted.clear();
  Comptes455();
  scripted->Key(kUp);
  Prepare();
  CalInt(Data());
  EXPECT_TRUE(messages->noted.empty());
}

TEST_F(InteretEcran, TheSimulationOnTheClosingDateIsWhatThePostingWouldPost) {
  // Summary: one line an account (capital, interest, their sum), then the totals.
  Comptes455();
  Field("31012024");  // DATAR
  Field("31012024");  // DATC
  Field("5");
  scripted->Type("N");  // no detail (a yes/no field ends with its letter)
  scripted->Type("N");  // lettered movements left out
  Imprimante();
  Prepare();
  SimInt(Data());
  std::vector<std::string> lines = PdfLines();
  std::string all = ::testing::PrintToString(lines);
  for (const char* attendu :
       {"DATED'ARRETE31/01/2024-DATEDECALCUL31/01/2024-TAUX5", "455AASSOCIEA1000.003.011003.01",
        "455BASSOCIEB-36500.00-110.00-36610.00", "TOTAUX-35500.00-106.99-35606.99"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), attendu), lines.end()) << attendu << all;
  }

  // Detail, the capital up to 20/01 only, the interest up to 31/01: one frame an account.
  fs::remove_all(fs::path(kd.DirEnt()) / "Editions");
  Mouvement("BQ", "455A", "25/01/2024", "C", 500);  // after the closing date: left out
  Comptes455();
  Field("20012024");
  Field("31012024");
  Field("5");
  scripted->Type("O");
  scripted->Type("N");
  scripted->Key(kEnter);  // the printer, chosen last
  Prepare();
  SimInt(Data());
  lines = PdfLines();
  all = ::testing::PrintToString(lines);
  for (const char* attendu :
       {"455AASSOCIEA", "10/01/24221000.003.01", "TOTAL3.01", "455BASSOCIEB",
        "10/01/2422-36500.00-110.00", "TOTAL-110.00", "TotalGénéraldesIntérêts-106.99"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), Utf8ToCp1252(attendu)), lines.end())
        << attendu << all;
  }
}

TEST_F(InteretEcran, TheDefaultRateIsOneRecord) {
  std::string code;
  Field("-1");  // refused, saying why
  Field("4.5");
  watching->watch = "Taux d'Intérêt Incorrect : 0 ou Plus - Curseur"_cp;
  Prepare();
  TauxInt(Data(), code);
  EXPECT_TRUE(watching->seen) << Dump();
  watching->seen = false;
  EXPECT_EQ(code, "CC");
  EXPECT_EQ(TauxParDefaut(Data()), "4.5");  // as the number field keeps it
  watching->watch = "MODIFICATION";
  Field("3");
  Prepare();
  TauxInt(Data(), code);
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(TauxParDefaut(Data()), "3");
  std::size_t n = 0;
  const std::string octets = Octets(fs::path(kd.DirEnt()) / "01Txint.Dat");
  for (std::size_t at = 0; at + 64 <= octets.size(); at += 64) {
    if (octets.compare(at, 5, "*SUP*") != 0) ++n;
  }
  EXPECT_EQ(n, 1u);
  // Up leaves the rate as it was.
  code.clear();
  Field("9", kUp);
  Prepare();
  TauxInt(Data(), code);
  EXPECT_EQ(code, "");
  EXPECT_EQ(TauxParDefaut(Data()), "3");
}

// The rate saved is said so before the program returns to the menu.
TEST_F(InteretEcran, TheDefaultRateSavedIsSaidSo) {
  std::string code;
  Field("4.5");
  Prepare();
  TauxInt(Data(), code);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0],
            "Information|Taux d'Intérêt par Défaut|Taux d'Intérêt par Défaut Enregistré : "
            "@4.5 %@"_cp);
  // Left with Up: nothing saved, nothing said.
  messages->shown.clear();
  Field("9", kUp);
  Prepare();
  TauxInt(Data(), code);
  EXPECT_TRUE(messages->shown.empty());
}

}  // namespace
}  // namespace ky::testing

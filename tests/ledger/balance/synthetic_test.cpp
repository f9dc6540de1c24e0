// The synthetic balance of journal entry's F9: its rows, result row and sums computed from title
// accounts of chosen numbers and balances, then the list shown on the in-memory screen.
#include <map>

#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/balance/balance_synthetic.h"
#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "ui/choice/KyChoix.h"

namespace ky::testing {
namespace {

std::string Pad(const std::string& v, std::size_t w) {
  std::string s = v.substr(0, w);
  s.resize(w, ' ');
  return s;
}

// A chart account: its number, whether it is a title and its balance.
void Compte(CgData& d, const std::string& numero, bool titre, double solde) {
  d.Blank(CgFile::Pc);
  d.buf.NCPC = Pad(numero, 10);
  d.buf.NOMPC = Pad("NOM " + numero, 40);
  d.buf.CPTIT = titre ? "O" : "N";
  d.buf.SENSCPT = "D";
  d.buf.SOLDEPC = Packe(solde);
  d.buf.TOTDPC = d.buf.TOTCPC = Packe(0);
  d.Cree(CgFile::Pc);
}

class SyntheticBalance : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
};

struct Cas {
  const char* nom;
  std::vector<std::pair<std::string, double>> titres;
  // Rows as "number|debit|credit|result", texts trimmed.
  std::vector<std::string> lignes;
  std::int32_t ligneResultat;
};

std::string Net(const std::string& s) {
  return std::string(KyNbCh::FRD(s.substr(
      s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '))));
}

TEST_F(SyntheticBalance, TopTitlesTheResultRowAndTheOverallSum) {
  const Cas cas[] = {
      {"titles under others are not shown; the result after the balance-sheet classes",
       {{"1", 1000},
        {"10", 400},
        {"101", 400},
        {"2", -250.5},
        {"6", 300},
        {"60", 300},
        {"7", -2000}},
       {"1|1 000.00||", "2||250.50|749.50", "6|300.00||", "7||2 000.00|-950.50"},
       2},
      {"titles 4 and 6: the row of 4 carries the result",
       {{"4", -10}, {"6", 10}},
       {"4||10.00|-10.00", "6|10.00||0.00"},
       1},
      {"titles of class 6 and above only: no result row",
       {{"6", 5}, {"7", -7}},
       {"6|5.00||", "7||7.00|-2.00"},
       0},
      {"titles of the balance sheet only: the last row carries the sum",
       {{"1", 3}, {"5", 4}},
       {"1|3.00||", "5|4.00||7.00"},
       0},
      {"a zero balance leaves both columns empty",
       {{"1", 0}, {"2", 12.34}},
       {"1|||", "2|12.34||12.34"},
       0},
      {"no title at all", {}, {}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RecordFileService().FermeTout();
    std::filesystem::remove_all(Path("01"));
    std::filesystem::create_directories(Path("01"));
    Data().DeclareFichiersCg();
    Compte(Data(), "401000", false, 99);  // an ordinary account is never shown
    for (const auto& [n, s] : c.titres) Compte(Data(), n, true, s);
    const BalanceSynthetique b = CalBalSyn(Data());
    std::vector<std::string> lignes;
    for (const auto& l : b.lignes) {
      EXPECT_EQ(l[0].size(), 10u);
      EXPECT_EQ(l[1], Pad("NOM " + Net(l[0]), 40));
      lignes.push_back(Net(l[0]) + "|" + Net(l[2]) + "|" + Net(l[3]) + "|" + Net(l[4]));
    }
    EXPECT_EQ(lignes, c.lignes);
    EXPECT_EQ(b.ligneResultat, c.ligneResultat);
  }
}

TEST_F(SyntheticBalance, AnAmountTooWideForItsColumnIsShownWhole) {
  Compte(Data(), "1", true, 123456789012.34);
  const BalanceSynthetique b = CalBalSyn(Data());
  ASSERT_EQ(b.lignes.size(), 1u);
  EXPECT_EQ(Net(b.lignes[0][2]), "123456789012.34");
}

class SyntheticBalanceScreen : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    // The list's five columns need more than 100.
    auto s = std::make_unique<SeenScreen>(160, 40);
    seen = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = seen;
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    dir = NewCompanyDir("ky_balsyn");
    ResetSystemFileState();
    kd.AppEnCours() = "Prog";
    app = std::make_shared<CgApp>();
    kd.DllApl() = app;
    kd.DllChoix() = std::make_shared<KyChoix>();
    app->data.DeclareFichiersCg();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllChoix() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    std::filesystem::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  std::filesystem::path dir;
  std::shared_ptr<CgApp> app;
  SeenScreen* seen = nullptr;
};

TEST_F(SyntheticBalanceScreen, TheListIsShownWithItsTitleAndColumns) {
  Compte(app->data, "1", true, 1500);
  Compte(app->data, "7", true, -400.25);
  seen->steps.push_back({true, [](SeenScreen& s) { s.Key(27); }});
  kd.AbandonSaisie() = false;
  ConsBalSyn(app->data);
  EXPECT_TRUE(seen->Seen("Consultation du Résultat et de la Balance Synthétique"_cp));
  EXPECT_TRUE(seen->Seen("Résultat et Solde"_cp));
  EXPECT_TRUE(seen->Seen("NOM 7"));
  EXPECT_TRUE(seen->Seen("1 500.00"));
  EXPECT_TRUE(seen->Seen("1 099.75"));
}

}  // namespace
}  // namespace ky::testing

// The invoice file Fact.txt: its reading alone (records, sides, columns, faults with their line),
// then its import into company 01 (posted in VTE, the file kept byte for byte, a faulty file
// leaving everything as it was) and the import killed at every write.
#include "ledger/interface/imports/import_fixture.h"
#include "ledger/interface/imports/imports.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// A record: journal, date, invoice, account, -, label, -, debit, credit.
std::string Facture(const std::string& compte, const std::string& debit, const std::string& credit,
                    const std::string& journal = "VTE", const std::string& date = "15/03/2024") {
  // The eight TABs are fixed, so an empty account or amount still makes nine fields. No line end
  // is added: the caller chooses LF, CR LF or none.
  return journal + "\t" + date + "\tF12\t" + compte + "\t\tDupont SA\t\t" + debit + "\t" + credit;
}

std::vector<MouvementImport> Lit(const std::string& texte, LectureImport* l = nullptr) {
  std::vector<MouvementImport> r;
  // The reading hands over its movements one at a time through the callback and returns the
  // totals, remarks and faults apart; l receives those when the caller wants them.
  const LectureImport lu = LitFactTexte(texte, [&](const MouvementImport& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

TEST(LectureFact, EveryRecordTheSideTheColumnAndTheNature) {
  // Records ended by LF or by CR LF are all read, the trailing end makes no record; a decimal
  // comma written ";" reads as one.
  const std::string texte =
      Facture("41100001", "120,50", "") + "\r\n" + Facture("70600000", "0", "100;00") + "\n" +
      Facture("44571000", "", "20.50", "ACH") + "\n" + Facture("41100002", "-30,00", "0") + "\r\n" +
      Facture("70600000", "0,00", "0,00") + "\n\n";
  LectureImport l;
  const std::vector<MouvementImport> s = Lit(texte, &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  // The first field is the line of the file. The fourth record shows the change of side: a debit
  // of -30,00 becomes a credit of 3000 cents. The fifth, zero on both sides, has no row here
  // because it makes no movement.
  const struct {
    std::int32_t ligne;
    std::string compte, sens, colonne;
    std::int64_t centimes;
  } attendu[] = {{1, "41100001", "D", " 1", 12050},
                 {2, "70600000", "C", " 3", 10000},
                 {3, "44571000", "C", " 2", 2050},
                 {4, "41100002", "C", " 1", 3000}};
  // Fatal on purpose: the loop indexes attendu by the movements read, so a surplus one would run
  // past its end.
  ASSERT_EQ(s.size(), std::size(attendu));
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].ligne, attendu[i].ligne);
    EXPECT_EQ(s[i].compte, attendu[i].compte);
    EXPECT_EQ(s[i].sens, attendu[i].sens);
    EXPECT_EQ(s[i].colonne, attendu[i].colonne);
    EXPECT_EQ(s[i].centimes, attendu[i].centimes);
    EXPECT_EQ(s[i].journal, "VTE");  // "ACH" too: told, not refused
    EXPECT_EQ(s[i].nature, "FACT");
    EXPECT_EQ(s[i].date, "15/03/2024");
    EXPECT_EQ(s[i].piece1, "F12");
    EXPECT_EQ(s[i].libelles, std::vector<std::string>{"Dupont SA"});
    EXPECT_EQ(s[i].nomCompte, "Dupont SA");
  }
  // The zero record counts as an entry though it makes no movement; the empty line at the end
  // counts as neither.
  EXPECT_EQ(l.entrees, 5);
  EXPECT_EQ(l.mouvements, 4);
  EXPECT_EQ(l.debit, 12050);
  // 10000 + 2050 + 3000 cents. The debit is 12050, so the reading by itself accepts records that
  // do not balance; such a file is refused only when imported.
  EXPECT_EQ(l.credit, 15050);
  ASSERT_EQ(l.remarques.size(), 1u);
  // The remark quotes the record as it stands in the file, TABs included.
  EXPECT_EQ(l.remarques[0],
            "Code Journal Different de VTE Dans " + Facture("44571000", "", "20.50", "ACH"));
}

TEST(LectureFact, FaultyRecordsRefusedWithTheirLine) {
  // Accented literals are split where the next letter is a hexadecimal digit: in "D\xE9" "bit",
  // the b would otherwise join the escape. The short record ends at its label, hence the value
  // "6", the number of fields found.
  const struct {
    std::string record, message, valeur;
  } cas[] = {
      {Facture("41100001", "10", "", "VTE", "2024-03-15"), "Date Incorrecte", "2024-03-15"},
      {Facture("41100001", "10", "", "VTE", "31/02/2024"), "Date Incorrecte", "31/02/2024"},
      {Facture("", "10", ""), "No de Compte Absent", ""},
      {Facture("41100001999X", "10", ""), "No de Compte de Plus de 10 Caract\xE8res",
       "41100001999X"},
      {Facture("41100001", "10", "5"),
       "D\xE9"
       "bit et Cr\xE9"
       "dit sur la M\xEAme Ligne",
       "10 / 5"},
      {Facture("41100001", "dix", ""), "Montant Incorrect", "dix"},
      {"VTE\t15/03/2024\tF12\t41100001\t\tDupont",
       "Nombre de Champs Incorrect (9 Champs "
       "S\xE9par\xE9s par TAB)",
       "6"},
      {Facture("41100001", "10", "") + "\x01", "Caract\xE8re de Contr\xF4le dans la Ligne", ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    LectureImport l;
    Lit(Facture("41100001", "10", "") + "\n" + c.record + "\n", &l);
    ASSERT_EQ(l.nbErreurs, 1);
    EXPECT_EQ(l.erreurs[0].ligne, 2);
    EXPECT_EQ(l.erreurs[0].message, c.message);
    // Only the control character's message contains "Contr"; the value reported for that case is
    // not compared.
    if (c.message.find("Contr") == std::string::npos) {
      EXPECT_EQ(l.erreurs[0].valeur, c.valeur);
    }
  }
  // An amount of twenty digits is refused, not rounded.
  LectureImport l;
  // 12345678901234567890 exceeds the signed 64-bit limit, about 9.22e18, even before it is turned
  // into cents. The record has no line end either, so an unfinished last line is checked like the
  // others.
  Lit(Facture("41100001", "12345678901234567890", ""), &l);
  ASSERT_EQ(l.nbErreurs, 1);
  EXPECT_EQ(l.erreurs[0].ligne, 1);
}

class FactImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    Journal("VTE");
    // The three columns the reading chooses from the account: " 1" for 411..., " 2" for 44571000,
    // " 3" for 70600000.
    for (const char* c : {" 1", " 2", " 3"}) Column("VTE", c, false);
    for (const char* a : {"44571000", "70600000"}) Account(a, false);
  }
  ImportResultat Importe(const std::string& chemin) {
    // notices is passed to nothing but stays alive until the import returns.
    UpdateNotices notices;
    IntegSuivi rien;
    return ImporteFact(D(), chemin, rien);
  }
};

TEST_F(FactImport, PostedInTheSalesJournalTheFileKept) {
  const std::string texte = Facture("41100001", "120,00", "") + "\r\n" +
                            Facture("70600000", "", "100,00") + "\r\n" +
                            Facture("44571000", "", "20,00") + "\r\n";
  const std::string p = Fichier(texte, "Fact.txt");
  // The name given to Fichier must match the path the program itself expects for the current
  // company.
  EXPECT_EQ(CheminFact(ContexteEntrepriseCourant()), p);
  const ImportResultat r = Importe(p);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VTE");
  ASSERT_EQ(m.size(), 3u);
  const Posted a = Read(m[0]), b = Read(m[1]), c = Read(m[2]);
  EXPECT_EQ(a.col, " 1");
  EXPECT_EQ(b.col, " 3");
  EXPECT_EQ(c.col, " 2");
  EXPECT_EQ(a.sense, "D");
  EXPECT_EQ(a.amount, 120.0);
  EXPECT_EQ(b.sense, "C");
  EXPECT_EQ(c.amount, 20.0);
  // The three lines balance only together (120 = 100 + 20), so they must share one order number.
  EXPECT_EQ(a.order, c.order);  // one entry
  // The stored field is six characters wide, so the nature is padded with two blanks.
  EXPECT_EQ(CgPlace::CODNATM.Of(Stored(CgFile::Ecrit, m[0])), "FACT  ");
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  LedgerAgrees();
}

TEST_F(FactImport, FaultyUnbalancedOrEmptyFilesChangeNothing) {
  // Taken once, before the first file is written: every case is compared with the same starting
  // state, so a change left by one case cannot pass as the next one's baseline.
  const std::map<std::string, std::string> avant = DataFiles();
  const struct {
    std::string texte;
    ImportResultat::Etat etat;
  } cas[] = {
      {Facture("41100001", "120,00", "") + "\n" + Facture("70600000", "", "1e3") + "\n",
       ImportResultat::Refuse},
      {Facture("41100001", "120,00", "") + "\n" + Facture("70600000", "", "100,00") + "\n",
       ImportResultat::Refuse},
      {Facture("411", "120,00", "") + "\n" + Facture("70600000", "", "120,00") + "\n",
       ImportResultat::Refuse},
      {"", ImportResultat::Vide},
      {Facture("41100001", "0,00", "0") + "\n", ImportResultat::Vide},
      {std::string("\x00\x01\x02\xFF", 4), ImportResultat::Refuse},
  };
  // The cases fail at different stages: an amount written 1e3, then 120 against 100, then the
  // account 411. A file without records, or with zero amounts only, is Vide and not Refuse. The
  // binary text is given its length, 4, since its first byte is zero and would otherwise end the
  // string at once.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const std::string p = Fichier(c.texte, "Fact.txt");
    const ImportResultat r = Importe(p);
    EXPECT_EQ(r.etat, c.etat) << r.message;
    NothingChanged(p, c.texte, avant, {"VTE"});
  }
}

TEST_F(FactImport, KilledAtEveryWrite) {
  std::string texte;
  for (int i = 0; i < 2; ++i) {
    // 10,00 for the first entry and 11,00 for the second, each debited and credited for the same
    // amount so that both balance on their own.
    const std::string m = std::to_string(10 + i) + ",00";
    texte += Facture(i == 1 ? "41100088" : "41100001", m, "") + "\n";
    texte += Facture("70600000", "", m) + "\n";
  }
  const std::string p = Fichier(texte, "Fact.txt");
  // The first function tells whether the import went through; the second checks what an
  // interruption left, then finishes the work.
  KilledAtEveryChange([&] { return Importe(p).etat == ImportResultat::Integre; },
                      [&] {
                        EXPECT_EQ(ReadAll(p), texte);
                        // Each entry has two lines, so an odd count would mean half an entry was
                        // posted.
                        EXPECT_EQ(Movements("VTE").size() % 2, 0u);
                        ResumeOrImportAgain(
                            "VTE", [&](IntegSuivi& suivi) { return ImporteFact(D(), p, suivi); });
                        // Two entries of two lines: fewer would be a lost entry, more an entry
                        // posted twice by the resumption.
                        EXPECT_EQ(Movements("VTE").size(), 4u);
                      });
}

}  // namespace
}  // namespace ky::testing

// The direct entries file Ecr.txt and the older buffer TamponCG.Dat: their readers on texts alone
// (journal and column tables, dates, codes and signs, hostile lines), then their imports into
// company 01, refused whole on a fault, and killed at every write.
#include "ledger/interface/imports/adresses.h"
#include "ledger/interface/imports/import_fixture.h"
#include "platform/base/run_mark.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

std::vector<MouvementImport> Ecr(const std::string& texte, LectureImport* l = nullptr) {
  std::vector<MouvementImport> r;
  const LectureImport lu = LitEcrTexte(texte, [&](const MouvementImport& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

// A line of Ecr.txt: twelve fields each ended by ";".
std::string LigneEcr(const std::string& compte, const std::string& journal,
                     const std::string& debit, const std::string& credit,
                     const std::string& date = "15/03/2024", const std::string& nom = "") {
  return compte + ";" + nom + ";" + date + ";" + journal + ";F12;;Facture 12;" + debit + ";" +
         credit + ";;;;";
}

TEST(LectureEcr, JournalAndColumnTables) {
  const struct {
    std::string code, compte, sens, journal, colonne;
  } cas[] = {
      {"AN", "41100001", "D", " A-N", " 1"}, {"B1", "51217100", "D", "BNP", " 2"},
      {"B1", "51217100", "C", "BNP", " 4"},  {"B1", "41100001", "D", "BNP", " 1"},
      {"B1", "51200000", "C", "BNP", " 3"},  {"VE", "44571000", "C", "VENT", " 2"},
      {"VE", "70600000", "C", "VENT", " 3"}, {"VE", "41100001", "D", "VENT", " 1"},
      {"AC", "44566000", "D", "AC", " 2"},   {"AC", "40100000", "C", "AC", " 1"},
      {"AC", "60700000", "D", "AC", " 3"},   {"ODR", "60100000", "D", "O.D", " 1"},
      {"OD", "5", "C", "O.D", " 1"},         {"CONT", "5", "C", "O.D", " 1"},
      {"PA", "5", "C", "O.D", " 1"},         {"XX", "5", "C", "XX", ""},
  };
  for (const auto& c : cas) {
    std::string j, col;
    JournalColonneEcr(c.code, c.compte, c.sens, j, col);
    EXPECT_EQ(j, c.journal) << c.code << " " << c.compte;
    EXPECT_EQ(col, c.colonne) << c.code << " " << c.compte << " " << c.sens;
  }
}

TEST(LectureEcr, LinesAmountsAndSenses) {
  LectureImport l;
  const std::vector<MouvementImport> m =
      Ecr(LigneEcr("41100001", "VE", "1234,5", "") + "\r\n" +
              LigneEcr("70600000", "VE", "0,00", "15,00") + "\r\n" +
              LigneEcr("512", "B1", "0", "0") + "\r\n" +  // a zero line: no movement
              LigneEcr("44571000", "VE", "-3,00", "") + ";tail ignored\r\n",
          &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].sens, "D");
  EXPECT_EQ(m[0].centimes, 123450);
  EXPECT_EQ(m[0].journal, "VENT");
  EXPECT_EQ(m[0].colonne, " 1");
  EXPECT_EQ(m[0].date, "15/03/2024");
  EXPECT_EQ(m[0].piece1, "F12");
  ASSERT_EQ(m[0].libelles.size(), 1u);
  EXPECT_EQ(m[0].libelles[0], "Facture 12");
  EXPECT_EQ(m[1].sens, "C");
  EXPECT_EQ(m[1].centimes, 1500);
  EXPECT_EQ(m[1].colonne, " 3");
  EXPECT_EQ(m[2].sens, "C");  // a negative debit is a credit
  EXPECT_EQ(m[2].centimes, 300);
  EXPECT_EQ(m[2].ligne, 4);
}

TEST(LectureEcr, FaultyLinesRefusedWithTheirNumber) {
  const struct {
    std::string ligne, message, valeur;
  } cas[] = {
      {"41100001;;15/03/2024;VE;F12;;X;1,00;",
       "Nombre de Champs Incorrect (12 Champs Termin\xE9s par ;)", "8"},
      {LigneEcr("41100001", "VE", "1,00", "", "2024-03-15"), "Date Incorrecte", "2024-03-15"},
      {LigneEcr("41100001", "ZZ", "1,00", ""), "Code Journal Sans Table de Colonnes", "ZZ"},
      {LigneEcr("", "VE", "1,00", ""), "No de Compte Absent", ""},
      {LigneEcr("41100000001", "VE", "1,00", ""), "No de Compte de Plus de 10 Caract\xE8res",
       "41100000001"},
      {LigneEcr("41100001", "VE", "12345678901234567890", ""), "", "12345678901234567890"},
      {LigneEcr("41100001", "VE", "1,00", "2,00"),
       "D\xE9"
       "bit et Cr\xE9"
       "dit sur la M\xEAme Ligne",
       "1,00 / 2,00"},
      {LigneEcr("41100001", "VE", "douze", ""), "Montant Incorrect", "douze"},
      {LigneEcr("4110\x01", "VE", "1,00", ""), "Caract\xE8re de Contr\xF4le dans la Ligne",
       "Octet 01 en Position 5"},
  };
  for (const auto& c : cas) {
    LectureImport l;
    const std::string bonne = LigneEcr("41100001", "VE", "1,00", "");
    EXPECT_EQ(Ecr(bonne + "\n" + c.ligne + "\n" + bonne + "\n", &l).size(), 2u);
    ASSERT_EQ(l.erreurs.size(), 1u) << c.ligne;
    EXPECT_EQ(l.erreurs[0].ligne, 2);
    if (!c.message.empty()) {
      EXPECT_EQ(l.erreurs[0].message, c.message);
    }
    EXPECT_EQ(l.erreurs[0].valeur, c.valeur);
  }
}

// ---- TamponCG.Dat -------------------------------------------------------------------------------

struct LT {
  std::string cp = "01", journal = "VT", date = "150324", col = "1", compte = "41100001";
  std::string nom, libelle = "Facture", piece = "F12", code = "0", montant = "100.00";
  std::string ana, titreAna, echeance;
  std::string Texte() const {
    auto fit = [](const std::string& t, std::size_t n) {
      std::string r = t.substr(0, n);
      r.resize(n, ' ');
      return r;
    };
    std::string m = fit(montant, 17);
    return fit(cp, 2) + fit(journal, 4) + fit(date, 6) + fit(col, 2) + fit(compte, 10) +
           fit(nom, 25) + fit(libelle, 35) + fit(piece, 7) + fit(code, 1) + m + fit(ana, 2) +
           fit(titreAna, 25) + fit(echeance, 6) + "     ";
  }
};
std::string Suite(const std::string& libelle) {
  std::string l(147, ' ');
  l.replace(49, libelle.size(), libelle);
  l[91] = 'L';
  return l;
}
std::string FinTamponCG() { return std::string(147, '\0'); }

std::vector<MouvementImport> TCG(const std::vector<std::string>& lignes,
                                 LectureImport* l = nullptr) {
  std::string t;
  for (const std::string& x : lignes) t += x + "\r\n";
  std::vector<MouvementImport> r;
  const LectureImport lu =
      LitTamponCGTexte(t, "01", [&](const MouvementImport& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

TEST(LectureTamponCG, DatesCodesAndSigns) {
  const struct {
    std::string date, code, montant;
    std::string attenduDate, sens;
    std::int64_t centimes;
    std::string indicateur;
  } cas[] = {
      {"150349", "0", "100.00", "15/03/2049", "D", 10000, "N"},
      {"150350", "0", "100.00", "15/03/1950", "D", 10000, "N"},
      {"150324", "2", "-10.00", "15/03/2024", "C", 1000, "O"},
      {"150324", "2", "10.00", "15/03/2024", "D", 1000, "O"},
      {"150324", "1", "-25.00", "15/03/2024", "C", 2500, "N"},
      {"150324", "1", "25.00", "15/03/2024", "D", 2500, "N"},
      {"150324", "0", "-7.5", "15/03/2024", "C", 750, "N"},
  };
  for (const auto& c : cas) {
    LT x;
    x.date = c.date;
    x.code = c.code;
    x.montant = c.montant;
    LectureImport l;
    const std::vector<MouvementImport> m = TCG({x.Texte(), FinTamponCG()}, &l);
    ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].date, c.attenduDate);
    EXPECT_EQ(m[0].sens, c.sens) << c.code << " " << c.montant;
    EXPECT_EQ(m[0].centimes, c.centimes);
    EXPECT_EQ(m[0].indicateur, c.indicateur) << c.code << " " << c.montant;
    EXPECT_EQ(m[0].colonne, "1");
  }
}

TEST(LectureTamponCG, FurtherLabelsAndEndLine) {
  LT a, b;
  b.compte = "512";
  b.code = "1";
  b.montant = "-100.00";
  b.echeance = "300424";
  LectureImport l;
  // Without an end line every line is read; short lines are padded.
  const std::vector<MouvementImport> m =
      TCG({a.Texte(), Suite("Deux"), Suite("Trois"), b.Texte().substr(0, 136)}, &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].libelles, (std::vector<std::string>{"Facture", "Deux", "Trois"}));
  EXPECT_EQ(m[1].sens, "C");
  EXPECT_EQ(m[1].echeance, "");  // cut off with the short line
  EXPECT_EQ(TCG({b.Texte(), FinTamponCG()})[0].echeance, "30/04/2024");
}

TEST(LectureTamponCG, TabsAreBlanksOfTheirZones) {
  LT x;
  x.nom = "Dupont\tSA";
  x.libelle = "Facture\t12";
  x.titreAna = "\t";
  LectureImport l;
  const std::vector<MouvementImport> m = TCG({x.Texte(), FinTamponCG()}, &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].nomCompte, "Dupont SA");
  EXPECT_EQ(m[0].libelles, std::vector<std::string>{"Facture 12"});
  EXPECT_EQ(m[0].titreAnalytique, "");
  // The zones after them are where they were.
  EXPECT_EQ(m[0].piece1, "F12");
  EXPECT_EQ(m[0].centimes, 10000);
}

TEST(LectureTamponCG, FaultyLinesRefusedWithTheirNumber) {
  auto avec = [](auto change) {
    LT x;
    change(x);
    return x.Texte();
  };
  const struct {
    std::vector<std::string> lignes;
    std::int32_t ligne;
    std::string message, valeur;
  } cas[] = {
      {{Suite("Seule"), avec([](LT&) {})}, 1, "Libell\xE9 Compl\xE9mentaire en 1\xE8re Ligne", "L"},
      {{avec([](LT&) {}), avec([](LT& x) { x.cp = "02"; })},
       2,
       "Code Entreprise Incorrect ou Non Selectionn\xE9",
       "02"},
      {{avec([](LT& x) { x.date = "310224"; })}, 1, "Date Incorrecte", "310224"},
      {{avec([](LT& x) { x.echeance = "99"; })},
       1,
       "Date Ech\xE9"
       "ance/Valeur Incorrecte",
       "99    "},
      {{avec([](LT& x) { x.code = "X"; })}, 1, "Code Mouvement Incorrect", "X"},
      {{avec([](LT& x) { x.montant = "0.00"; })},
       1,
       "Montant Nul ou Incorrect",
       "0.00             "},
      {{avec([](LT& x) { x.montant = "1.234"; })},
       1,
       "Montant Nul ou Incorrect",
       "1.234            "},
      {{avec([](LT& x) { x.libelle = ""; })}, 1, "Libell\xE9 Inexistant", ""},
      {{avec([](LT&) {}), FinTamponCG(), avec([](LT&) {})},
       3,
       "Donn\xE9"
       "es apr\xE8s la Ligne de Fin",
       ""},
      {{avec([](LT&) {}) + "xx"}, 1, "Ligne de Plus de 147 Caract\xE8res", "149"},
  };
  for (const auto& c : cas) {
    LectureImport l;
    TCG(c.lignes, &l);
    ASSERT_EQ(l.erreurs.size(), 1u) << c.message;
    EXPECT_EQ(l.erreurs[0].ligne, c.ligne) << c.message;
    EXPECT_EQ(l.erreurs[0].message, c.message);
    EXPECT_EQ(l.erreurs[0].valeur, c.valeur) << c.message;
  }
}

// ---- Imports into company 01
// -----------------------------------------------------------------------

class EcrImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    Journal("VENT");
    for (const char* c : {" 1", " 2", " 3"}) Column("VENT", c, false);
  }
  ImportResultat Importe(const std::string& chemin) {
    UpdateNotices notices;
    IntegSuivi rien;
    return ImporteEcr(D(), chemin, rien);
  }
};

TEST_F(EcrImport, EntriesByTheRunningBalanceAccountsCreatedFileKept) {
  const std::string texte = LigneEcr("41100001", "VE", "100,00", "") + "\r\n" +
                            LigneEcr("70600000", "VE", "", "60,00", "15/03/2024", "Ventes") +
                            "\r\n" + LigneEcr("44571000", "VE", "", "40", "15/03/2024", "TVA") +
                            "\r\n" +
                            LigneEcr("41100099", "VE", "5,00", "", "16/03/2024", "Durand") +
                            "\r\n" + LigneEcr("70600000", "VE", "", "5,00", "16/03/2024") + "\r\n";
  const std::string p = Fichier(texte, "Ecr.txt");
  EXPECT_EQ(CheminEcr(ContexteEntrepriseCourant()), p);
  const ImportResultat r = Importe(p);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VENT");
  ASSERT_EQ(m.size(), 5u);
  const Posted a = Read(m[0]), b = Read(m[1]), c = Read(m[2]), e = Read(m[3]);
  EXPECT_EQ(a.order, b.order);
  EXPECT_EQ(a.order, c.order);
  EXPECT_EQ(a.mvt, 1);
  EXPECT_EQ(b.mvt, 2);
  EXPECT_EQ(c.mvt, 3);
  EXPECT_NE(e.order, a.order);  // the next line starts a new entry
  EXPECT_EQ(a.col, " 1");
  EXPECT_EQ(b.col, " 3");
  EXPECT_EQ(c.col, " 2");
  // The missing account under 41 is created, named as the file names it.
  D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit("41100099", 10)));
  EXPECT_EQ(TrimEnd(B().NOMPC), "Durand");
  EXPECT_EQ(ReadAll(p), texte);
  LedgerAgrees();
}

TEST_F(EcrImport, AFaultyLineAndAnUnbalancedFileRefusedWhole) {
  const std::map<std::string, std::string> avant = DataFiles();
  for (const std::string& texte : {LigneEcr("41100001", "VE", "100,00", "") + "\n" +
                                       LigneEcr("70600000", "ZZ", "", "100") + "\n",
                                   LigneEcr("41100001", "VE", "100,00", "") + "\n" +
                                       LigneEcr("70600000", "VE", "", "90") + "\n"}) {
    const std::string p = Fichier(texte, "Ecr.txt");
    const ImportResultat r = Importe(p);
    EXPECT_EQ(r.etat, ImportResultat::Refuse) << r.message;
    NothingChanged(p, texte, avant, {"VENT"});
  }
}

TEST_F(EcrImport, KilledAtEveryWrite) {
  std::string texte;
  for (int i = 0; i < 2; ++i) {
    const std::string m = std::to_string(10 + i) + ",00";
    texte += LigneEcr(i == 1 ? "41100088" : "41100001", "VE", m, "", "15/03/2024", "Client") + "\n";
    texte += LigneEcr("70600000", "VE", "", m, "15/03/2024", "Ventes") + "\n";
  }
  const std::string p = Fichier(texte, "Ecr.txt");
  KilledAtEveryChange([&] { return Importe(p).etat == ImportResultat::Integre; },
                      [&] {
                        EXPECT_EQ(ReadAll(p), texte);
                        EXPECT_EQ(Movements("VENT").size() % 2, 0u);
                        ResumeOrImportAgain(
                            "VENT", [&](IntegSuivi& suivi) { return ImporteEcr(D(), p, suivi); });
                        EXPECT_EQ(Movements("VENT").size(), 4u);
                      });
}

class TamponCGImport : public ImportTest {
 protected:
  ImportResultat Importe() {
    UpdateNotices notices;
    IntegSuivi rien;
    return ImporteTamponCG(ContexteEntrepriseCourant(), D(), rien);
  }
  std::string Fichier(const std::vector<std::string>& lignes) {
    std::string t;
    for (const std::string& l : lignes) t += l + "\r\n";
    return ImportTest::Fichier(t, "TamponCG.Dat");
  }
};

// The older buffer is found whatever the case of its name, as another system left it.
TEST_F(TamponCGImport, FoundWhateverTheCaseOfItsName) {
  for (const char* nom : {"tamponcg.dat", "TAMPONCG.DAT", "TamponCg.dAt"}) {
    SCOPED_TRACE(nom);
    const std::string p = ImportTest::Fichier(FinTamponCG() + "\r\n", nom);
    EXPECT_EQ(CheminTamponCG(ContexteEntrepriseCourant()), p);
    std::filesystem::remove(p);
  }
}

TEST_F(TamponCGImport, PostedThenDeleted) {
  LT a, b;
  b.compte = "512";
  b.code = "1";
  b.montant = "-100.00";
  const std::string p = Fichier({a.Texte(), Suite("Suite"), b.Texte(), FinTamponCG()});
  EXPECT_EQ(CheminTamponCG(ContexteEntrepriseCourant()), p);
  const ImportResultat r = Importe();
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(Read(m[1]).sense, "C");
  EXPECT_EQ(Read(m[1]).amount, 100.0);
  BracketListService bl;
  EXPECT_EQ(bl.NbListe(Labels(m[0])), 2);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_FALSE(fs::exists(dir_ + "/01/01Integca.Jnl"));
  LedgerAgrees();
}

// The journal of a cut import is read only when the mark beside it is its own: one naming the
// file's content check without a mark (an older build, or planted), or whose mark beside it is
// missing or another run's, would have the file deleted as posted. It is refused with its name
// and the cause; nothing is posted and every file stays byte for byte.
TEST_F(TamponCGImport, AJournalWhoseMarkIsNotItsOwnIsRefused) {
  LT a, b;
  b.compte = "512";
  b.code = "1";
  b.montant = "-100.00";
  const std::string p = Fichier({a.Texte(), b.Texte(), FinTamponCG()});
  const std::string check = EmpreinteTamp(p);
  const std::string jnl = dir_ + "/01/01Integca.Jnl", mark = dir_ + "/01/01Integca.Marque";
  const std::string m = "0123456789abcdef0123456789abcdef";
  const struct {
    const char* what;
    std::string journal;
    const char* mark;  // what 01Integca.Marque holds (nullptr: none)
    const char* cause;
  } cases[] = {
      {"no mark (an older build)", check + "\r\n", nullptr, "Sans Marque"},
      {"no mark, a mark file beside it", check + "\r\n", m.c_str(), "Sans Marque"},
      {"a mark, none beside it", check + "\r\nMarque=" + m + "\r\n", nullptr,
       "n'est pas celle de cet Import"},
      {"another run's mark beside it", check + "\r\nMarque=" + m + "\r\n",
       "fedcba9876543210fedcba9876543210", "n'est pas celle de cet Import"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(jnl, std::ios::binary | std::ios::trunc) << c.journal;
    fs::remove(mark);
    if (c.mark != nullptr) std::ofstream(mark, std::ios::binary) << c.mark;
    rf_.FermeTout();
    const Tree before = TreeNoFollow(dir_);
    const ImportResultat r = Importe();
    EXPECT_EQ(r.etat, ImportResultat::Impossible);
    EXPECT_EQ(r.message.rfind("Journal de l'Import Refus\xE9 : " + jnl + " - ", 0), 0u)
        << r.message;
    EXPECT_NE(r.message.find(c.cause), std::string::npos) << r.message;
    rf_.FermeTout();
    EXPECT_EQ(TreeNoFollow(dir_), before);
    D().DeclareFichiersCg();
    EXPECT_TRUE(Movements("VT").empty());
  }
  // Once the journal is dealt with, the file is imported.
  fs::remove(jnl);
  const ImportResultat r = Importe();
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(jnl));
  EXPECT_FALSE(fs::exists(mark));
}

TEST_F(TamponCGImport, ALineOfAnotherCompanyIsNeverPosted) {
  LT a, b;
  b.cp = "02";
  b.compte = "512";
  b.montant = "-100.00";
  const std::string p = Fichier({a.Texte(), b.Texte(), FinTamponCG()});
  const std::string avant = ReadAll(p);
  const std::map<std::string, std::string> donnees = DataFiles();
  const ImportResultat r = Importe();
  EXPECT_EQ(r.etat, ImportResultat::Refuse);
  ASSERT_EQ(r.lecture.erreurs.size(), 1u);
  EXPECT_EQ(r.lecture.erreurs[0].message, "Code Entreprise Incorrect ou Non Selectionn\xE9");
  EXPECT_EQ(ReadAll(p), avant);
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_TRUE(DataFiles() == donnees);
}

TEST_F(TamponCGImport, CodeTwoPostsTheIndicatorO) {
  // Code 0, then code 2 on a credit, then code 2 on a debit and code 1: INDM "O" on the lines of
  // code 2 only, whatever the further labels before them.
  LT a, b, c, e;
  b.compte = "512";
  b.code = "2";
  b.montant = "-100.00";
  c.code = "2";
  c.montant = "40.00";
  e.compte = "512";
  e.code = "1";
  e.montant = "-40.00";
  Fichier(
      {a.Texte(), Suite("Deux"), Suite("Trois"), b.Texte(), c.Texte(), e.Texte(), FinTamponCG()});
  const ImportResultat r = Importe();
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 4u);
  const struct {
    std::string sens;
    double montant;
    std::string indicateur;
  } attendu[] = {{"D", 100, "N"}, {"C", 100, "O"}, {"D", 40, "O"}, {"C", 40, "N"}};
  for (std::size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Read(m[i]).sense, attendu[i].sens);
    EXPECT_EQ(Read(m[i]).amount, attendu[i].montant);
    EXPECT_EQ(CgPlace::INDM.Of(Stored(CgFile::Ecrit, m[i])), attendu[i].indicateur);
  }
  LedgerAgrees();
}

TEST_F(TamponCGImport, F6CreatesNothingAndRefusesWhatTheLedgerLacks) {
  // Without creation a file naming an account or an analytic code the ledger lacks is refused
  // whole, nothing created, the file kept; a file naming only known ones is posted.
  LT a, b;
  b.compte = "512";
  b.code = "1";
  b.montant = "-100.00";
  LT nouveau = a;
  nouveau.compte = "41100777";
  nouveau.nom = "Nouveau";
  LT ana = a;
  ana.ana = "ZZ";
  ana.titreAna = "Zone";
  const struct {
    LT premiere;
    std::string message;
  } refuses[] = {{nouveau, "Cpt 41100777 Inconnu sur PC.DAT"}, {ana, "CODE ANALYSE INCONNU"}};
  for (const auto& c : refuses) {
    SCOPED_TRACE(c.message);
    const std::string p = Fichier({c.premiere.Texte(), b.Texte(), FinTamponCG()});
    const std::string avant = ReadAll(p);
    const std::map<std::string, std::string> donnees = DataFiles();
    UpdateNotices notices;
    IntegSuivi rien;
    const ImportResultat r = ImporteTamponCG(ContexteEntrepriseCourant(), D(), rien, {}, true);
    EXPECT_EQ(r.etat, ImportResultat::Refuse);
    EXPECT_EQ(Messages(r.integration.verification), std::vector<std::string>{c.message});
    EXPECT_EQ(ReadAll(p), avant);
    EXPECT_FALSE(fs::exists(CheminTampCG()));
    EXPECT_TRUE(DataFiles() == donnees);
  }
  const std::string p = Fichier({a.Texte(), b.Texte(), FinTamponCG()});
  UpdateNotices notices;
  IntegSuivi rien;
  const ImportResultat r = ImporteTamponCG(ContexteEntrepriseCourant(), D(), rien, {}, true);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(p));
}

TEST_F(TamponCGImport, KilledAtEveryWriteNothingPostedTwice) {
  std::vector<std::string> lignes;
  for (int i = 0; i < 2; ++i) {
    LT a, b;
    a.compte = i == 1 ? "41100066" : "41100001";
    a.nom = "Client";
    a.montant = std::to_string(10 + i) + ".00";
    b.compte = "512";
    b.code = "2";
    b.montant = "-" + a.montant;
    lignes.push_back(a.Texte());
    lignes.push_back(b.Texte());
  }
  lignes.push_back(FinTamponCG());
  const std::string p = Fichier(lignes);
  const std::string texte = ReadAll(p);
  KilledAtEveryChange([&] { return Importe().etat == ImportResultat::Integre; },
                      [&] {
                        const std::size_t posted = Movements("VT").size();
                        EXPECT_EQ(posted % 2, 0u);
                        // The file goes only once every movement is posted.
                        if (fs::exists(p)) {
                          EXPECT_EQ(ReadAll(p), texte);
                        } else {
                          EXPECT_EQ(posted, 4u);
                        }
                        // The import run again goes on where the posting was cut, with
                        // the indicators of the lines of code 2, or deletes a file posted.
                        UpdateNotices notices;
                        IntegSuivi rien;
                        const ImportResultat r =
                            ImporteTamponCG(ContexteEntrepriseCourant(), D(), rien);
                        EXPECT_NE(r.etat, ImportResultat::Refuse) << r.message;
                        EXPECT_FALSE(fs::exists(p)) << r.message;
                        EXPECT_FALSE(fs::exists(CheminTampCG()));
                        EXPECT_FALSE(fs::exists(dir_ + "/01/01Integca.Jnl"));
                        EXPECT_EQ(Movements("VT").size(), 4u);
                      });
}

// The imports work on the company they are given, whatever company the shared context holds:
// here company 02 in a folder of its own while the context stays on company 01, whose folder
// holds a file of every name the imports look for. Each lookup finds only the files of the folder
// given; each run reads, writes and deletes only there, and leaves company 01 as it was.
class CompanyGiven : public TamponCGImport {
 protected:
  void SetUp() override {
    TamponCGImport::SetUp();
    autre_.dossierDonnees = dir_ + "/";
    autre_.dossier = dir_ + "/autre/";
    autre_.code = "02";
    fs::create_directories(autre_.dossier);
    for (const char* nom :
         {"TamponCG.Dat", "Ecr.txt", "Fact.txt", "01AdrGc.Dat", "02AdrGc.Dat", "AC.Txt"}) {
      ImportTest::Fichier("leurre", nom);
    }
  }
  std::string Ecrit(const std::string& nom, const std::string& texte) {
    const std::string p = autre_.dossier + nom;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << texte;
    return p;
  }
  ImportResultat ImporteAutre() {
    UpdateNotices notices;
    IntegSuivi rien;
    return ImporteTamponCG(autre_, D(), rien);
  }
  ContexteEntreprise autre_;
};

TEST_F(CompanyGiven, LookupsFindOnlyTheFilesOfTheFolderGiven) {
  const std::string d = autre_.dossier;
  // Nothing there yet: the names to write, or none, never company 01's files.
  EXPECT_EQ(CheminTamponCG(autre_), d + "TamponCG.Dat");
  EXPECT_EQ(CheminAdrGc(autre_), d + "02AdrGc.Dat");
  EXPECT_EQ(CheminParamsAddition(autre_), d + "AC.Txt");
  EXPECT_EQ(CheminEcr(autre_), "");
  EXPECT_EQ(CheminFact(autre_), "");
  EXPECT_EQ(DossiersImport(autre_).front(), d);
  EXPECT_FALSE(DansDossiersImport(autre_, dir_ + "/01/Ecr.txt"));
  // Written there in the case another program chose.
  const struct {
    const char* nom;
    std::function<std::string()> trouve;
  } cases[] = {
      {"tamponcg.DAT", [&] { return CheminTamponCG(autre_); }},
      {"02adrgc.dat", [&] { return CheminAdrGc(autre_); }},
      {"ECR.TXT", [&] { return CheminEcr(autre_); }},
      {"fact.TXT", [&] { return CheminFact(autre_); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nom);
    const std::string p = Ecrit(c.nom, "x");
    EXPECT_EQ(c.trouve(), p);
    EXPECT_TRUE(DansDossiersImport(autre_, p));
  }
}

TEST_F(CompanyGiven, RunsOnlyInTheFolderGiven) {
  LT a;  // a line of company 01: not one of company 02's
  const std::string texte = a.Texte() + "\r\n" + FinTamponCG() + "\r\n";
  const std::string p = Ecrit("TamponCG.Dat", texte);
  rf_.FermeTout();
  const Tree avant01 = TreeNoFollow(dir_ + "/01");
  D().DeclareFichiersCg();
  {
    SCOPED_TRACE("refused: read with company 02's code");
    const ImportResultat r = ImporteAutre();
    EXPECT_EQ(r.etat, ImportResultat::Refuse) << r.message;
    ASSERT_EQ(r.lecture.erreurs.size(), 1u);
    EXPECT_EQ(r.lecture.erreurs[0].message, "Code Entreprise Incorrect ou Non Selectionn\xE9");
    EXPECT_EQ(ReadAll(p), texte);
  }
  {
    SCOPED_TRACE("posted by a cut run: the file, its journal and mark deleted");
    const std::string marque = NewRunMark();
    ASSERT_EQ(WriteRunMark(autre_.dossier + "02Integca.Marque", marque), 0);
    Ecrit("02Integca.Jnl", EmpreinteTamp(p) + "\r\nMarque=" + marque + "\r\n");
    const ImportResultat r = ImporteAutre();
    EXPECT_NE(r.message.find("a d\xE9j\xE0 \xE9t\xE9 Int\xE9gr\xE9"), std::string::npos)
        << r.message;
    EXPECT_TRUE(fs::is_empty(autre_.dossier));
  }
  rf_.FermeTout();
  EXPECT_EQ(TreeNoFollow(dir_ + "/01"), avant01);
  D().DeclareFichiersCg();
  EXPECT_TRUE(Movements("VT").empty());
}

}  // namespace
}  // namespace ky::testing

// The two firms' exports, Pavlen (delimited) and Tornik (fixed columns): their reading alone (each
// field to its buffer zone, faults with their line), then their import into company 01 (posted,
// the file kept byte for byte, a hostile file leaving everything as it was) and a Pavlen import
// killed at every write.
#include <fstream>

#include "ledger/interface/imports/import_fixture.h"
#include "ledger/interface/imports/imports.h"
#include "support/cg_movement_totals.h"
#include "ui/picker/file_picker.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// A Pavlen line of sixteen fields, the given ones replaced (index from 1).
std::string Pavlen(std::initializer_list<std::pair<int, std::string>> changes = {}) {
  std::vector<std::string> f = {
      "VTE", "01",     "03", "2024", "41100001", "", "x", "F12", "", "Dupont SA/Facture 12",
      "D",   "120.50", "",   "",     "",         ""};
  for (const auto& [i, t] : changes) f[static_cast<std::size_t>(i - 1)] = t;
  std::string r;
  for (std::size_t i = 0; i < f.size(); ++i) r += (i ? ";" : "") + f[i];
  return r;
}

// A Tornik line of 242 columns, each zone at its place (positions from 1).
struct T {
  std::string journal = "VTE", date = "01/03/2024", compte = "41100001", piece = "F12";
  std::string libelle = "DUPONT SA", sens = "D", montant = "12050", echeance;
};
std::string Tornik(std::initializer_list<std::pair<std::string T::*, std::string>> changes = {}) {
  T t;
  for (const auto& [zone, v] : changes) t.*zone = v;
  std::string r(242, ' ');
  auto at = [&](std::size_t pos, std::size_t w, const std::string& v, bool droite = false) {
    const std::string x = v.substr(0, w);
    r.replace(pos - 1 + (droite ? w - x.size() : 0), x.size(), x);
  };
  at(1, 6, t.journal);
  at(7, 10, t.date);
  at(19, 10, t.compte);
  at(75, 15, t.piece);
  at(115, 30, t.libelle);
  at(145, 1, t.sens);
  at(148, 15, t.montant, true);
  at(233, 10, t.echeance);
  return r;
}

template <class Lit>
std::vector<MouvementImport> Lu(Lit lit, const std::string& texte, LectureImport* l = nullptr) {
  std::vector<MouvementImport> r;
  const LectureImport lu = lit(texte, [&](const MouvementImport& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

struct Attendu {
  std::string journal, date, compte, colonne, nom, piece1, piece2, libelle, sens;
  std::int64_t centimes;
  std::string echeance;
};

void Compare(const MouvementImport& m, const Attendu& a) {
  EXPECT_EQ(m.journal, a.journal);
  EXPECT_EQ(m.date, a.date);
  EXPECT_EQ(m.compte, a.compte);
  EXPECT_EQ(m.colonne, a.colonne);
  EXPECT_EQ(m.nomCompte, a.nom);
  EXPECT_EQ(m.piece1, a.piece1);
  EXPECT_EQ(m.piece2, a.piece2);
  EXPECT_EQ(m.libelles, std::vector<std::string>{a.libelle});
  EXPECT_EQ(m.sens, a.sens);
  EXPECT_EQ(m.centimes, a.centimes);
  EXPECT_EQ(m.echeance, a.echeance);
  EXPECT_EQ(m.indicateur, "N");
  EXPECT_EQ(m.nature, "");
  EXPECT_EQ(m.analytique, "");
}

TEST(LecturePavlen, EachFieldToItsZone) {
  const struct {
    std::string ligne;
    Attendu a;
  } cas[] = {
      // A customer's account in field 6 when field 5 is 411; the name is the label up to "/".
      {Pavlen({{5, "411"}, {6, "411DUPONT"}}),
       {"VTE", "01/03/2024", "411DUPONT", " 1", "Dupont SA", "F12", "", "Dupont SA/Facture 12", "D",
        12050, ""}},
      // Field 6 ignored for any other account; 4457 goes to column 2; the two amounts added.
      {Pavlen({{5, "44571000"}, {6, "411X"}, {11, "C"}, {12, "100"}, {13, "20.5"}}),
       {"VTE", "01/03/2024", "44571000", " 2", "Dupont SA", "F12", "", "Dupont SA/Facture 12", "C",
        12050, ""}},
      // Day and month of one digit, a two-digit year, a due date; a label without "/".
      {Pavlen({{2, "1"},
               {3, "3"},
               {4, "24"},
               {5, "70600000"},
               {9, "P2"},
               {10, "Ventes"},
               {14, "5"},
               {15, "4"},
               {16, "2024"}}),
       {"VTE", "01/03/2024", "70600000", " 3", "Ventes", "F12", "P2", "Ventes", "D", 12050,
        "05/04/2024"}},
      {Pavlen({{4, "95"}}),
       {"VTE", "01/03/1995", "41100001", " 1", "Dupont SA", "F12", "", "Dupont SA/Facture 12", "D",
        12050, ""}},
      // A quoted field keeps its commas and its brackets; a doubled quote is one quote.
      {Pavlen({{10, "\"Dupont, [SA] \"\"12\"\"\""}, {12, "\"120,50\""}}),
       {"VTE", "01/03/2024", "41100001", " 1", "Dupont, [SA] \"12\"", "F12", "",
        "Dupont, [SA] \"12\"", "D", 12050, ""}},
      // A TAB inside a field is a blank of its text.
      {Pavlen({{10, "Dupont\tSA"}}),
       {"VTE", "01/03/2024", "41100001", " 1", "Dupont SA", "F12", "", "Dupont SA", "D", 12050,
        ""}},
      // A negative amount goes to the other side.
      {Pavlen({{12, "-30"}}),
       {"VTE", "01/03/2024", "41100001", " 1", "Dupont SA", "F12", "", "Dupont SA/Facture 12", "C",
        3000, ""}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    LectureImport l;
    const std::vector<MouvementImport> m = Lu(LitPavlenTexte, c.ligne + "\r\n", &l);
    ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].ligne, 1);
    Compare(m[0], c.a);
  }
  // Unquoted, a comma separates fields as ";" does; fields after the sixteenth are ignored; a
  // zero line (both amounts empty or 0) and a blank line give no movement.
  LectureImport l;
  const std::vector<MouvementImport> m =
      Lu(LitPavlenTexte,
         "VTE,01,03,2024,41100001,,x,F12,,Dupont,D,10,,,,,en trop\n\n" +
             Pavlen({{12, ""}, {11, ""}}) + "\n" + Pavlen({{12, "0"}, {13, "0.00"}}) + "\n" +
             Pavlen({{5, "70600000"}, {11, "C"}, {12, "10"}}),
         &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].centimes, 1000);
  EXPECT_EQ(m[1].ligne, 5);
  EXPECT_EQ(l.entrees, 4);
  EXPECT_EQ(l.mouvements, 2);
  EXPECT_EQ(l.debit, 1000);
  EXPECT_EQ(l.credit, 1000);
}

TEST(LecturePavlen, FaultyLinesToldWithTheirNumber) {
  const struct {
    std::string ligne, message, valeur;
  } cas[] = {
      {"VTE;01;03;2024;41100001;;x;F12;;Dupont", "Nombre de Champs Incorrect (12 Champs au Moins)",
       "10"},
      {Pavlen({{1, "VENTES1"}}), "Code Journal de Plus de 6 Caract\xE8res", "VENTES1"},
      {Pavlen({{2, "31"}, {3, "02"}}), "Date Incorrecte", "31/02/2024"},
      {Pavlen({{4, "202"}}), "Date Incorrecte", "01/03/202"},
      {Pavlen({{3, ""}}), "Date Incorrecte", "01//2024"},
      {Pavlen({{14, "31"}, {15, "13"}, {16, "2024"}}),
       "Date Ech\xE9"
       "ance/Valeur Incorrecte",
       "31/13/2024"},
      {Pavlen({{5, ""}}), "No de Compte Absent", ""},
      {Pavlen({{5, "411"}, {6, ""}}), "No de Compte Absent", ""},
      {Pavlen({{5, "41100001999X"}}), "No de Compte de Plus de 10 Caract\xE8res", "41100001999X"},
      {Pavlen({{12, "12O.50"}}), "Montant Incorrect", "12O.50"},
      {Pavlen({{12, "12345678901234567890"}}), "Montant Trop Grand (13 Chiffres au Plus)",
       "12345678901234567890"},
      {Pavlen({{12, "9999999999999.99"}, {13, "0.01"}}), "Montant Trop Grand (13 Chiffres au Plus)",
       "9999999999999.99 + 0.01"},
      {Pavlen({{11, "X"}}), "Sens Incorrect (D ou C)", "X"},
      {Pavlen({{11, ""}}), "Sens Incorrect (D ou C)", ""},
      {Pavlen() + "\x01", "Caract\xE8re de Contr\xF4le dans la Ligne", "Octet 01 en Position 66"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    LectureImport l;
    const std::vector<MouvementImport> m = Lu(LitPavlenTexte, Pavlen() + "\n" + c.ligne + "\n", &l);
    ASSERT_EQ(l.nbErreurs, 1) << c.ligne;
    EXPECT_EQ(l.erreurs[0].ligne, 2);
    EXPECT_EQ(l.erreurs[0].message, c.message);
    EXPECT_EQ(l.erreurs[0].valeur, c.valeur);
    EXPECT_EQ(m.size(), 1u);  // the sound line only
  }
}

TEST(LectureTornik, EachColumnToItsZone) {
  const struct {
    std::string ligne;
    Attendu a;
  } cas[] = {
      // A supplier's account: the label in small letters is its name too; "ACH" read "ACS".
      {Tornik({{&T::journal, "ACH"},
               {&T::compte, "40100001"},
               {&T::sens, "C"},
               {&T::montant, "000000000000045"}}),
       {"ACS", "01/03/2024", "40100001", " 1", "dupont sa", "F12", "", "dupont sa", "C", 45, ""}},
      {Tornik({{&T::compte, "41100001"}, {&T::montant, "12345"}, {&T::echeance, "31/03/2024"}}),
       {"VTE", "01/03/2024", "41100001", " 1", "dupont sa", "F12", "", "dupont sa", "D", 12345,
        "31/03/2024"}},
      {Tornik({{&T::compte, "60700000"}, {&T::libelle, "ACHAT \xC9T\xC9"}}),
       {"VTE", "01/03/2024", "60700000", " 3", "<Nom de Compte Inconnu>", "F12", "",
        "achat \xE9t\xE9", "D", 12050, ""}},
      {Tornik({{&T::date, "1/3/24"}, {&T::compte, "44566000"}, {&T::sens, "D"}}),
       {"VTE", "01/03/2024", "44566000", " 2", "<Nom de Compte Inconnu>", "F12", "", "dupont sa",
        "D", 12050, ""}},
      // Hundredths beyond the cent rounded half up; a negative amount on the other side.
      {Tornik({{&T::montant, "12345.5"}}),
       {"VTE", "01/03/2024", "41100001", " 1", "dupont sa", "F12", "", "dupont sa", "D", 12346,
        ""}},
      {Tornik({{&T::montant, "-500"}}),
       {"VTE", "01/03/2024", "41100001", " 1", "dupont sa", "F12", "", "dupont sa", "C", 500, ""}},
  };
  for (const auto& c : cas) {
    const std::string& ligne = c.ligne;
    SCOPED_TRACE(ligne);
    LectureImport l;
    const std::vector<MouvementImport> m = Lu(LitTornikTexte, "0\r\n" + ligne + "\r\n0\r\n", &l);
    ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].ligne, 2);
    Compare(m[0], c.a);
  }
  // A line cut after its amount (no due date) is whole; an amount of 0 gives no movement.
  LectureImport l;
  const std::vector<MouvementImport> m =
      Lu(LitTornikTexte, Tornik().substr(0, 162) + "\n" + Tornik({{&T::montant, "0"}}) + "\n", &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(l.mouvements, 1);
}

TEST(LectureTornik, FaultyLinesToldWithTheirNumber) {
  const struct {
    std::string ligne, message, valeur;
  } cas[] = {
      {Tornik().substr(0, 161), "Ligne Incompl\xE8te (162 Caract\xE8res au Moins)", "161"},
      {Tornik({{&T::date, "2024-03-01"}}), "Date Incorrecte", "2024-03-01"},
      {Tornik({{&T::date, ""}}), "Date Incorrecte", ""},
      {Tornik({{&T::echeance, "32/01/2024"}}),
       "Date Ech\xE9"
       "ance/Valeur Incorrecte",
       "32/01/2024"},
      {Tornik({{&T::compte, ""}}), "No de Compte Absent", ""},
      {Tornik({{&T::sens, " "}}), "Sens Incorrect (D ou C)", ""},
      {Tornik({{&T::sens, "1"}}), "Sens Incorrect (D ou C)", "1"},
      {Tornik({{&T::montant, "12A45"}}), "Montant Incorrect", "12A45"},
      {Tornik().replace(20, 1, std::string(1, '\0')), "Caract\xE8re de Contr\xF4le dans la Ligne",
       "Octet 00 en Position 21"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    LectureImport l;
    const std::vector<MouvementImport> m =
        Lu(LitTornikTexte, Tornik() + "\r\n" + c.ligne + "\r\n", &l);
    ASSERT_EQ(l.nbErreurs, 1);
    EXPECT_EQ(l.erreurs[0].ligne, 2);
    EXPECT_EQ(l.erreurs[0].message, c.message);
    EXPECT_EQ(l.erreurs[0].valeur, c.valeur);
    EXPECT_EQ(m.size(), 1u);
  }
}

class ConvertisseurImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    for (const char* j : {"VTE", "ACS"}) {
      Journal(j);
      for (const char* c : {" 1", " 2", " 3"}) Column(j, c, false);
    }
    for (const char* a : {"40100001", "44571000", "44566000", "70600000"}) {
      Account(a, false);
    }
  }
  ImportResultat Importe(bool pavlen, const std::string& chemin) {
    UpdateNotices notices;
    IntegSuivi rien;
    return pavlen ? ImportePavlen(D(), chemin, rien) : ImporteTornik(D(), chemin, rien);
  }
  // The Part's three-line sale in Pavlen's form, and a purchase in Tornik's.
  static std::string Vente() {
    return Pavlen({{5, "411"}, {6, "41100077"}, {12, "120"}}) + "\r\n" +
           Pavlen({{5, "70600000"}, {11, "C"}, {12, "100"}}) + "\r\n" +
           Pavlen({{5, "44571000"}, {11, "C"}, {12, "\"20,00\""}}) + "\r\n";
  }
  static std::string Achat() {
    return Tornik({{&T::journal, "ACH"},
                   {&T::compte, "60100000"},
                   {&T::libelle, "FOURNITURES"},
                   {&T::montant, "10000"}}) +
           "\r\n" +
           Tornik({{&T::journal, "ACH"},
                   {&T::compte, "44566000"},
                   {&T::libelle, "TVA"},
                   {&T::montant, "2000"}}) +
           "\r\n" +
           Tornik({{&T::journal, "ACH"},
                   {&T::compte, "40100001"},
                   {&T::libelle, "MARTIN"},
                   {&T::sens, "C"},
                   {&T::montant, "12000"}}) +
           "\r\n0\r\n";
  }
};

// The Pavlen import's file list, opened on the company folder: the export files only, never the
// company's record and index files beside them.
TEST_F(ConvertisseurImport, PavlenListsOnlyExportFiles) {
  for (const char* nom :
       {"export.csv", "PAVLEN.TXT", "01Ecrit.Dat", "01Ecrit.Dab", "01Pc.Idx", "01Anomalies.log"}) {
    std::ofstream(dir_ + "/01/" + nom) << "x\n";
  }
  std::vector<std::string> vus;
  SetExplorateur([&vus](const std::string& filtre, const std::string& rep, const std::string& nom) {
    const std::string masque = nom.find('*') != std::string::npos ? nom : filtre;
    for (const LigneExplorateur& l : LignesExplorateur(rep, masque)) {
      if (!l.dossier) vus.push_back(l.nom);
    }
    return std::string();  // nothing chosen
  });
  IntPavlen(D());
  SetExplorateur(nullptr);
  EXPECT_EQ(vus, (std::vector<std::string>{"export.csv", "PAVLEN.TXT"}));
}

TEST_F(ConvertisseurImport, PostedThroughTheBufferTheFileKept) {
  const struct {
    bool pavlen;
    std::string texte, journal;
    std::vector<std::string> colonnes;
    std::vector<double> montants;
  } cas[] = {{true, Vente(), "VTE", {" 1", " 3", " 2"}, {120, 100, 20}},
             {false, Achat(), "ACS", {" 3", " 2", " 1"}, {100, 20, 120}}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.journal);
    const std::string p = Fichier(c.texte, c.pavlen ? "Pavlen.txt" : "Tornik.Txt");
    const ImportResultat r = Importe(c.pavlen, p);
    ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
    const std::vector<std::int32_t> m = Movements(c.journal);
    ASSERT_EQ(m.size(), 3u);
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(Read(m[i]).col, c.colonnes[i]);
      EXPECT_EQ(Read(m[i]).amount, c.montants[i]);
    }
    EXPECT_EQ(Read(m[0]).order, Read(m[2]).order);  // one entry
    EXPECT_EQ(ReadAll(p), c.texte);
    EXPECT_FALSE(fs::exists(CheminTampCG()));
  }
  // The customer's account of field 6, created by the integration.
  EXPECT_EQ(Read(Movements("VTE")[0]).account, "41100077  ");
  LedgerAgrees();
}

TEST_F(ConvertisseurImport, HostileFilesChangeNothing) {
  const std::map<std::string, std::string> avant = DataFiles();
  std::string utf16;
  for (char c : Pavlen()) utf16 += std::string{c, '\0'};
  const std::string vente = Vente();
  const struct {
    bool pavlen;
    std::string texte;
    ImportResultat::Etat etat;
    std::int32_t ligne;  // of the first fault told
  } cas[] = {
      {true, vente.substr(0, vente.size() - 30), ImportResultat::Refuse, 3},  // truncated
      {true,
       std::string("\x7F"
                   "ELF\x02\x01\x01\x00\x00",
                   9) +
           vente,
       ImportResultat::Refuse, 1},
      {true, "\xFF\xFE" + utf16, ImportResultat::Refuse, 1},  // UTF-16
      {true, vente + Pavlen({{12, "12345678901234567890"}}), ImportResultat::Refuse, 4},
      {true, "", ImportResultat::Vide, 0},
      {true, Pavlen({{12, "0"}}) + "\n", ImportResultat::Vide, 0},
      // Sound lines that do not balance: refused by the integration.
      {true, Pavlen(), ImportResultat::Refuse, 0},
      {false, Achat().substr(0, 300), ImportResultat::Refuse, 2},
      {false, "0\r\n\r\n", ImportResultat::Vide, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte.substr(0, 60));
    const std::string p = Fichier(c.texte);
    const ImportResultat r = Importe(c.pavlen, p);
    EXPECT_EQ(r.etat, c.etat) << r.message;
    if (c.ligne != 0) {
      ASSERT_FALSE(r.lecture.erreurs.empty());
      EXPECT_EQ(r.lecture.erreurs[0].ligne, c.ligne);
      EXPECT_NE(r.message.find("Rien n'est Int\xE9gr\xE9, le Fichier est Conserv\xE9"),
                std::string::npos);
    }
    NothingChanged(p, c.texte, avant, {"VTE", "ACS"});
  }
}

TEST_F(ConvertisseurImport, ABufferLeftToIntegrateIsKept) {
  // Another program's buffer still holds a movement: the import writes nothing over it.
  const std::string tampon = Buffer({Movement(L{}), EndLine()});
  const std::string avant = ReadAll(tampon);
  const std::string p = Fichier(Vente());
  const ImportResultat r = Importe(true, p);
  EXPECT_EQ(r.etat, ImportResultat::Impossible);
  EXPECT_EQ(ReadAll(tampon), avant);
  EXPECT_TRUE(Movements("VTE").empty());
}

TEST_F(ConvertisseurImport, KilledAtEveryWrite) {
  // Two entries, the second on a customer's account the integration creates.
  std::string texte;
  for (const char* client : {"41100001", "41100088"}) {
    texte += Pavlen({{5, "411"}, {6, client}, {12, "12"}}) + "\n" +
             Pavlen({{5, "70600000"}, {11, "C"}, {12, "12"}}) + "\n";
  }
  const std::string p = Fichier(texte);
  KilledAtEveryChange([&] { return Importe(true, p).etat == ImportResultat::Integre; },
                      [&] {
                        EXPECT_EQ(ReadAll(p), texte);
                        ResumeOrImportAgain(
                            "VTE", [&](IntegSuivi& suivi) { return ImportePavlen(D(), p, suivi); });
                        EXPECT_EQ(Movements("VTE").size(), 4u);
                      });
}

}  // namespace
}  // namespace ky::testing

// The menu program IntegFecÂ· end to end: the file chosen in the file list with scripted keys on
// the in-memory screen, then the rows on the screen, the ledger and the file checked.
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/integration/integ_fixture.h"
#include "shell/backup/Sauvegardes.h"
#include "support/cg_screen_fixture.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEntete =
    "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|CompAuxLib|"
    "PieceRef|PieceDate|EcritureLib|Debit|Credit";

class FecScreen : public CgScreenTest<IntegTest, ChoiceScript> {
 protected:
  void SetUp() override {
    CgScreenTest::SetUp();
    Journal(kJournalFec);
    Column(kJournalFec, " D", false);
  }
  std::string Fichier(const std::string& texte) {
    const std::string p = dir_ + "/01/Ecritures.txt";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << texte;
    return p;
  }
  // The file's line in the file list of the company folder (or of `dossier` inside it, with
  // `masque`), as typed there.
  std::string LigneDansLaListe(const std::string& nom, const std::string& dossier = "",
                               const std::string& masque = "*.txt;*.csv;*.tsv") {
    const std::vector<LigneExplorateur> l =
        LignesExplorateur(KyDec().DirEnt() + dossier, masque, KyDec().DirEnt());
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].nom == nom) return std::to_string(i + 1);
    }
    ADD_FAILURE() << nom << " not listed";
    return "";
  }
  void Run() {
    IntegFec(D());
    EXPECT_FALSE(screen_->ran_out) << Screen();
  }
};

TEST_F(FecScreen, FileChosenInTheListThenPosted) {
  const std::string texte = kEntete + "\n" +
                            "VT|Ventes|1|20240315|411|Clients|DUP001|Dupont SA|F12|20240315|"
                            "Facture 12|120,50|0,00\n" +
                            "VT|Ventes|1|20240315|70600000|Ventes|||F12|20240315|"
                            "Facture 12|0,00|120,50\n";
  const std::string p = Fichier(texte);
  screen_->list_keys.push_back({LigneDansLaListe("Ecritures.txt"), 13});
  screen_->later.push_back(13);  // after the result
  Run();
  ASSERT_FALSE(messages_->shown.empty());
  EXPECT_EQ(messages_->shown[0],
            "Information|Choix du Fichier|Vous allez indiquer l'emplacement du Fichier Fec");
  EXPECT_TRUE(OnScreen("INTEGRATION DANS LA COMPTA K-Y"));
  EXPECT_TRUE(
      OnScreen("Int\xE9gration Termin\xE9"
               "e : 2 Mouvement(s) Int\xE9gr\xE9(s)"))
      << Screen();
  ASSERT_EQ(Movements("Fec").size(), 2u);
  EXPECT_EQ(Read(Movements("Fec")[0]).account, "411DUP001 ");
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));
  LedgerAgrees();
}

// The list offers the text files of the folder, not the company's data and index files that sort
// before them: its first line is the file to import.
TEST_F(FecScreen, ListOffersOnlyTextFiles) {
  std::ofstream(dir_ + "/01/01Pc.Dat.bak", std::ios::binary) << "x";
  Fichier(kEntete + "\n" +
          "VT|Ventes|1|20240315|411|Clients|DUP001|Dupont SA|F12|20240315|X|10,00|\n" +
          "VT|Ventes|1|20240315|70600000|Ventes|||F12|20240315|X||10,00\n");
  ASSERT_GT(LignesExplorateur(dir_ + "/01/", "*.*", dir_ + "/01/").size(), 2u);
  screen_->list_keys.push_back({"1", 13});
  screen_->later.push_back(13);
  Run();
  EXPECT_EQ(screen_->caption, "Interface Compta (*.txt;*.csv;*.tsv) : " + dir_ + "/01/");
  EXPECT_EQ(Movements("Fec").size(), 2u) << Screen();
}

TEST_F(FecScreen, FaultyFileShownLineByLineNothingPosted) {
  const std::string texte = kEntete + "\n" +
                            "VT|Ventes|1|20240315|512|Banque|||F12|20240315|X|10,00|\n" +
                            "VT|Ventes|1|2024-03-15|706|Ventes|||F12|20240315|X||10,00\n" +
                            "VT|Ventes|1|20240315|70600000001|Ventes|||F12|20240315|X||10,00\n";
  const std::string p = Fichier(texte);
  screen_->list_keys.push_back({LigneDansLaListe("Ecritures.txt"), 13});
  screen_->later.push_back(13);
  Run();
  EXPECT_TRUE(OnScreen("FICHIER D'INTERFACE NON INTEGRE")) << Screen();
  EXPECT_TRUE(OnScreen("Contient 2 Erreur(s)")) << Screen();
  EXPECT_TRUE(OnScreen("* Ligne 3 : Date Incorrecte (AAAAMMJJ) : 2024-03-15"));
  EXPECT_TRUE(OnScreen("* Ligne 4 : No de Compte de Plus de 10 Caract\xE8res : 70600000001"));
  EXPECT_TRUE(Movements("Fec").empty());
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
}

TEST_F(FecScreen, ListLeftImportsNothing) {
  Fichier(kEntete + "\n");
  screen_->list_keys.push_back({"", 121});  // F10 leaves the list
  Run();
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[1],
            "Information|Echec de l'integration|Le Fichier @@ est Introuvable");
  EXPECT_TRUE(Movements("Fec").empty());
}

// The menu program IntegSorbexÂ·: Fact.txt of the company folder posted at once, the result on
// the screen; no file: the message naming where it was looked for.
class FactScreen : public FecScreen {
 protected:
  void SetUp() override {
    FecScreen::SetUp();
    Journal("VTE");
    for (const char* c : {" 1", " 3"}) Column("VTE", c, false);
    Account("70600000", false);
  }
};

TEST_F(FactScreen, TheFilePostedAndKept) {
  const std::string texte =
      "VTE\t15/03/2024\tF12\t41100001\t\tDupont SA\t\t120,50\t\n"
      "VTE\t15/03/2024\tF12\t70600000\t\tDupont SA\t\t\t120,50\n";
  const std::string p = dir_ + "/01/Fact.txt";
  std::ofstream(p, std::ios::binary) << texte;
  screen_->later.push_back(13);  // after the result
  IntegSorbex(D());
  EXPECT_FALSE(screen_->ran_out) << Screen();
  EXPECT_TRUE(OnScreen("INTEGRATION DANS LA COMPTA K-Y")) << Screen();
  EXPECT_TRUE(
      OnScreen("Int\xE9gration Termin\xE9"
               "e : 2 Mouvement(s) Int\xE9gr\xE9(s)"))
      << Screen();
  ASSERT_EQ(Movements("VTE").size(), 2u);
  EXPECT_EQ(Read(Movements("VTE")[1]).col, " 3");
  EXPECT_EQ(ReadAll(p), texte);
  LedgerAgrees();
}

// A line of another journal goes to VTE, and the end screen says so, not only the anomalies.
TEST_F(FactScreen, AnotherJournalIsSaidOnTheEndScreen) {
  const std::string texte =
      "VTE\t15/03/2024\tF12\t41100001\t\tDupont SA\t\t120,50\t\n"
      "VT\t15/03/2024\tF12\t70600000\t\tDupont SA\t\t\t120,50\n";
  std::ofstream(dir_ + "/01/Fact.txt", std::ios::binary) << texte;
  screen_->later.push_back(13);  // after the result
  IntegSorbex(D());
  EXPECT_FALSE(screen_->ran_out) << Screen();
  ASSERT_EQ(Movements("VTE").size(), 2u);
  EXPECT_TRUE(OnScreen("1 Remarque(s), le Fichier Int\xE9gr\xE9 Quand M\xEAme")) << Screen();
  EXPECT_TRUE(OnScreen("Code Journal Different de VTE Dans VT 15/03/2024 F12 70600000"))
      << Screen();
}

TEST_F(FactScreen, NoFileNothingPosted) {
  IntegSorbex(D());
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0], "Information|Echec de l'integration|Le Fichier @" + dir_ +
                                     "/01/Fact.txt@ est Introuvable");
  EXPECT_TRUE(Movements("VTE").empty());
}

// The menu programs IntPavlen· and IntTornik·: the file chosen in the list (opened on the
// export's own sub-folder when the company folder has one), then posted or refused on the screen.
class ConvertisseurScreen : public FecScreen {
 protected:
  void SetUp() override {
    FecScreen::SetUp();
    Journal("VTE");
    for (const char* c : {" 1", " 2", " 3"}) Column("VTE", c, false);
    Account("70600000", false);
  }
};

TEST_F(ConvertisseurScreen, PavlenFileChosenInItsFolderPostedAndKept) {
  fs::create_directory(dir_ + "/01/Interface_comptable");
  const std::string p = dir_ + "/01/Interface_comptable/export.csv";
  const std::string texte =
      "VTE;01;03;2024;411;41100001;x;F12;;Dupont SA/Facture 12;D;120.50;;;;\r\n"
      "VTE;1;3;2024;70600000;;x;F12;;Dupont SA/Facture 12;C;100;20.5;;;\r\n";
  std::ofstream(p, std::ios::binary) << texte;
  screen_->list_keys.push_back({LigneDansLaListe("export.csv", "Interface_comptable/"), 13});
  screen_->later.push_back(13);  // after the result
  IntPavlen(D());
  EXPECT_FALSE(screen_->ran_out) << Screen();
  EXPECT_TRUE(OnScreen("INTEGRATION DANS LA COMPTA K-Y")) << Screen();
  EXPECT_TRUE(
      OnScreen("Int\xE9gration Termin\xE9"
               "e : 2 Mouvement(s) Int\xE9gr\xE9(s)"))
      << Screen();
  ASSERT_EQ(Movements("VTE").size(), 2u);
  EXPECT_EQ(Read(Movements("VTE")[0]).col, " 1");
  EXPECT_EQ(Read(Movements("VTE")[1]).amount, 120.5);
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  LedgerAgrees();
}

TEST_F(ConvertisseurScreen, TornikFileWithFaultsShownLineByLineNothingPosted) {
  std::string bonne(242, ' '), courte;
  bonne.replace(0, 3, "VTE");
  bonne.replace(6, 10, "01/03/2024");
  bonne.replace(18, 8, "70600000");
  bonne.replace(114, 6, "VENTES");
  bonne.replace(144, 1, "C");
  bonne.replace(157, 5, "12050");
  std::string sens = bonne;
  sens.replace(144, 1, "X");
  courte = bonne.substr(0, 150);
  const std::string texte = bonne + "\r\n" + sens + "\r\n0\r\n" + courte + "\r\n";
  const std::string p = dir_ + "/01/Export.TXT";
  std::ofstream(p, std::ios::binary) << texte;
  screen_->list_keys.push_back({LigneDansLaListe("Export.TXT", "", "*.Txt"), 13});
  screen_->later.push_back(13);
  IntTornik(D());
  EXPECT_FALSE(screen_->ran_out) << Screen();
  EXPECT_TRUE(OnScreen("FICHIER D'INTERFACE NON INTEGRE")) << Screen();
  EXPECT_TRUE(OnScreen("Contient 2 Erreur(s)")) << Screen();
  EXPECT_TRUE(OnScreen("* Ligne 2 : Sens Incorrect (D ou C) : X"));
  EXPECT_TRUE(OnScreen("* Ligne 4 : Ligne Incompl\xE8te (162 Caract\xE8res au Moins) : 150"));
  EXPECT_TRUE(Movements("VTE").empty());
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
}

TEST_F(ConvertisseurScreen, ListLeftNothingDoneNothingSaid) {
  std::ofstream(dir_ + "/01/export.csv") << "VTE;01;03;2024;411;41100001;x;F12;;D;D;1;;;;\n";
  screen_->list_keys.push_back({"", 121});  // F10 leaves the list
  IntPavlen(D());
  EXPECT_FALSE(screen_->ran_out) << Screen();
  EXPECT_TRUE(messages_->shown.empty());
  EXPECT_TRUE(Movements("VTE").empty());
  EXPECT_FALSE(fs::exists(CheminTampCG()));
}

}  // namespace
}  // namespace ky::testing

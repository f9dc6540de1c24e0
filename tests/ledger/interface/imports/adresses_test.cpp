// The address file AdrGc.Dat: its reading (columns, short lines, encodings, faults), its import
// into the addresses and the chart (replacement, renaming, creation, lines set aside, a second
// run), and a run killed at every change of the disk.
#include "ledger/interface/imports/adresses.h"

#include <algorithm>
#include <map>
#include <set>

#include "import_fixture.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

// A line of the file from its fields, each put at its column.
struct A {
  std::string compte, societe, a1, a2, a3, a4, a5, nom;
};
std::string Ligne(const A& a) {
  std::string r(266, ' ');
  auto pose = [&r](std::size_t pos, std::size_t largeur, const std::string& t) {
    r.replace(pos - 1, std::min(largeur, t.size()), t.substr(0, largeur));
  };
  pose(1, 10, a.compte);
  pose(11, 40, a.societe);
  pose(51, 40, a.a1);
  pose(91, 40, a.a2);
  pose(131, 40, a.a3);
  pose(171, 36, a.a4);
  pose(207, 30, a.a5);
  pose(237, 30, a.nom);
  return r;
}
// A line of an account and its company name alone.
std::string Ligne(const std::string& compte, const std::string& societe) {
  return Ligne({compte, societe, "", "", "", "", "", ""});
}

// What the import shows on its progress lines.
class Lignes : public CgDisplay {
 public:
  void AfficheCentre(std::int32_t L, const std::string& coul, const std::string& mes,
                     bool) override {
    montrees.push_back(std::to_string(L) + coul + "|" + TrimEnd(mes));
  }
  std::vector<std::string> montrees;
};

std::vector<std::string> Lues(std::string_view contenu) {
  std::vector<std::string> r;
  LitAdressesTexte(contenu, [&r](const LigneAdresse& l) {
    std::string t = std::to_string(l.ligne) + "|" + l.compte + "|" + l.raisonSociale;
    for (const std::string& a : l.lignes) t += "|" + a;
    r.push_back(t + "|" + l.nom + (l.nomPresent ? "|N" : "|-"));
  });
  return r;
}

TEST(AdressesLecture, EachFieldFromItsColumnCutToItsPlace) {
  const std::string l =
      Ligne({"411DUPONT", std::string(35, 'S'), std::string(40, '1'), std::string(40, '2'),
             std::string(40, '3'), std::string(36, '4'), std::string(30, '5'), "DUPONT ET FILS"});
  ASSERT_EQ(l.size(), 266u);
  const std::vector<std::string> r = Lues(l + "\r\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "1|411DUPONT |" + std::string(30, 'S') + "|" + std::string(30, '1') + "|" +
                      std::string(30, '2') + "|" + std::string(30, '3') + "|" +
                      std::string(30, '4') + "|" + std::string(30, '5') + "|DUPONT ET FILS" +
                      std::string(16, ' ') + "|N");
}

TEST(AdressesLecture, ShortLinesBlankLinesAndLinesWithoutAccount) {
  struct Cas {
    const char* quoi;
    std::string contenu;
    std::vector<std::string> lues;
    std::vector<std::int32_t> ignorees;
  };
  const std::string vide30(30, ' ');
  const std::string adrVides =
      "|" + vide30 + "|" + vide30 + "|" + vide30 + "|" + vide30 + "|" + vide30;
  const std::vector<Cas> cas = {
      {"a line cut inside the company name",
       "411A      SOCIETE",
       {"1|411A      |SOCIETE" + std::string(23, ' ') + adrVides + "|" + vide30 + "|-"},
       {}},
      {"a line of its account alone, without line end",
       "\n411B",
       {"2|411B      |" + vide30 + adrVides + "|" + vide30 + "|-"},
       {}},
      {"blank lines are passed over", "\n   \r\n\n", {}, {}},
      {"no account: set aside with its number",
       Ligne("", "SANS COMPTE") + "\n" + Ligne("411C", "AVEC").substr(0, 20) + "\n",
       {"2|411C      |AVEC" + std::string(26, ' ') + adrVides + "|" + vide30 + "|-"},
       {1}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    EXPECT_EQ(Lues(c.contenu), c.lues);
    const LectureAdresses r = LitAdressesTexte(c.contenu);
    std::vector<std::int32_t> ignorees;
    for (const IntegErreur& e : r.ignorees) ignorees.push_back(e.ligne);
    EXPECT_EQ(ignorees, c.ignorees);
    EXPECT_EQ(r.nbIgnorees, static_cast<std::int32_t>(c.ignorees.size()));
    EXPECT_TRUE(r.Acceptee());
  }
}

TEST(AdressesLecture, Utf8ReadByCharactersCp1252AsWritten) {
  // The same line in both encodings gives the same fields: the columns count characters, and
  // every letter CP1252 holds is kept as it is.
  const std::string cp = Ligne({"411E", "SOCI\xC9T\xC9 G\xC9N\xC9RALE",
                                "C\xF4TE \xC0 L\x92"
                                "EST",
                                "", "", "", "", "\xC9LIE \x80"});
  const std::string utf8 = Cp1252ToUtf8(cp);
  ASSERT_NE(utf8.size(), cp.size());
  EXPECT_EQ(Lues(utf8), Lues(cp));
  EXPECT_TRUE(LitAdressesTexte(utf8).utf8);
  EXPECT_FALSE(LitAdressesTexte(cp).utf8);
  EXPECT_EQ(Lues("\xEF\xBB\xBF" + utf8), Lues(cp));
  // A character CP1252 lacks takes one column all the same.
  EXPECT_EQ(
      Lues(Ligne({"411E", "\u0141\u00F3d\u017A \u2603 SA", "", "", "", "", "", ""}))[0].substr(0,
                                                                                               30),
      "1|411E      |L\xF3"
      "dz ? SA        ");
}

// A file holding UTF-8 lines and CP1252 lines has no one reading: each line holding a byte that is
// no UTF-8 refuses it, with its number, and no address is read from it.
TEST(AdressesLecture, AFileMixingUtf8AndCp1252IsRefusedLineByLine) {
  const std::string cp = Ligne("411E", "SOCI\xC9T\xC9");
  const std::string contenu = Cp1252ToUtf8(cp) + "\r\n" + Ligne("411F", "BONNE") + "\r\n" + cp +
                              "\r\n" + Cp1252ToUtf8(cp) + "\r\n" + cp + "\r\n";
  std::vector<std::string> lues;
  const LectureAdresses r =
      LitAdressesTexte(contenu, [&](const LigneAdresse& l) { lues.push_back(l.raisonSociale); });
  EXPECT_FALSE(r.Acceptee());
  ASSERT_EQ(r.erreurs.size(), 2u);
  EXPECT_EQ(r.erreurs[0].ligne, 3);
  EXPECT_EQ(r.erreurs[0].message.rfind("Codage M\xEAl\xE9 : ", 0), 0u) << r.erreurs[0].message;
  EXPECT_EQ(r.erreurs[0].valeur, "Octet C9 en Position 15");
  EXPECT_EQ(r.erreurs[1].ligne, 5);
  // No line read from it is taken as CP1252: the UTF-8 lines are no "SOCIÃ‰TÃ‰".
  for (const std::string& societe : lues) EXPECT_EQ(societe.find('\xC3'), std::string::npos);
}

TEST(AdressesLecture, ControlCharactersRefuseTheFileLineByLine) {
  const std::string bonne = Ligne("411F", "BONNE");
  const std::string contenu = bonne + "\n" + std::string("411G\0SOC", 8) + "\n" + bonne + "\n" +
                              "411H\x1B[2J" + "\n" + "411I\tSOC\n";
  const LectureAdresses r = LitAdressesTexte(contenu);
  EXPECT_FALSE(r.Acceptee());
  ASSERT_EQ(r.erreurs.size(), 3u);
  EXPECT_EQ(r.erreurs[0].ligne, 2);
  EXPECT_EQ(r.erreurs[0].message, "Caractère de Contrôle dans la Ligne"_cp);
  EXPECT_EQ(r.erreurs[0].valeur, "Octet 00 en Position 5");
  EXPECT_EQ(r.erreurs[1].ligne, 4);
  EXPECT_EQ(r.erreurs[2].ligne, 5);
  EXPECT_EQ(r.erreurs[2].valeur, "Tabulation en Position 5");
  EXPECT_EQ(r.lignes, 5);
}

TEST(AdressesLecture, AMillionLinesCountedFaultsKeptUpToTheLimit) {
  // Every other line holds a control character.
  std::string contenu;
  for (int i = 0; i < 500000; ++i) contenu += "411000001\n411000001\x01\n";
  std::int32_t vues = 0;
  const LectureAdresses r = LitAdressesTexte(contenu, [&](const LigneAdresse&) { ++vues; });
  EXPECT_EQ(r.lignes, 1000000);
  EXPECT_EQ(vues, 500000);
  EXPECT_EQ(r.adresses, 500000);
  EXPECT_EQ(r.nbErreurs, 500000);
  ASSERT_EQ(r.erreurs.size(), kErreursGardees);
  EXPECT_EQ(r.erreurs.back().ligne, static_cast<std::int32_t>(2 * kErreursGardees));
}

// Company 01 of the integration tests, with addresses and the file written in its folder.
class AdressesTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    lignes_ = std::make_shared<Lignes>();
    avant_ = SetCgEcran(lignes_);
  }
  void TearDown() override {
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    SetCgEcran(avant_);
    ImportTest::TearDown();
  }
  std::string Chemin() { return dir_ + "/01/01AdrGc.Dat"; }
  // The ledger's data files, the address file apart.
  std::map<std::string, std::string> Donnees() {
    std::map<std::string, std::string> r = DataFiles();
    r.erase("01AdrGc.Dat");
    return r;
  }
  void Fichier(const std::vector<std::string>& lignes) {
    std::string t;
    for (const std::string& l : lignes) t += l + "\r\n";
    contenu_ = t;
    ImportTest::Fichier(t, "01AdrGc.Dat");
  }
  AdressesResultat Importe(bool creation) {
    UpdateNotices notices;
    return ImporteAdresses(D(), Chemin(), creation);
  }
  void Adresse(const std::string& compte, const std::string& code, const std::string& societe) {
    CgBuffers& b = D().buf;
    D().Blank(CgFile::Adrpc);
    b.NCADR.Pose(compte);
    b.CODADR.Pose(code);
    b.CRSOC.Pose(societe);
    D().Cree(CgFile::Adrpc);
  }
  // The address record of the account and code as stored, "" when none.
  std::string Stockee(const std::string& compte, const std::string& code) {
    const std::int32_t e = Find(CgIndex::Adrpc, FitLeft(compte, 10) + FitLeft(code, 5));
    return e == 0 ? "" : Stored(CgFile::Adrpc, e);
  }
  std::string Nom(const std::string& compte) {
    const std::int32_t e = Find(CgIndex::Pc, FitLeft(compte, 10));
    return e == 0 ? "<absent>" : TrimEnd(CgPlace::NOMPC.Of(Stored(CgFile::Pc, e)));
  }
  // The accounts the name index finds under `nom`.
  std::vector<std::string> ParNom(const std::string& nom) {
    std::vector<std::string> r;
    for (const std::int32_t e : WithPrefix(CgIndex::Pca, FitLeft(nom, 40))) {
      r.push_back(TrimEnd(CgPlace::NCPC.Of(Stored(CgFile::Pc, e))));
    }
    return r;
  }
  // Every index of the chart and of the addresses holds exactly the keys of the live records.
  void IndexSains() {
    const std::vector<std::pair<CgFile, std::vector<CgIndex>>> fichiers = {
        {CgFile::Pc, {CgIndex::Pc, CgIndex::Pca, CgIndex::Pct}}, {CgFile::Adrpc, {CgIndex::Adrpc}}};
    for (const auto& [f, index] : fichiers) {
      const std::int32_t n = rf_.NbEnr(D().NF(f));
      for (const CgIndex i : index) {
        std::multiset<std::pair<std::string, std::int32_t>> attendues, lues;
        for (std::int32_t e = 1; e <= n; ++e) {
          const std::string r = Stored(f, e);
          if (r.starts_with("*SUP*")) continue;
          for (const std::string& k : CgData::Keys(i, r)) attendues.insert({k, e});
        }
        KyBa ba;
        std::string k;
        std::int32_t e = 0;
        std::int16_t st = 0;
        ba.RGen(D().NBa(i), k, e, st);
        while (st == 0) {
          lues.insert({k, e});
          ba.Suiv(D().NBa(i), k, e, st);
        }
        EXPECT_TRUE(lues == attendues) << "index " << static_cast<int>(i);
      }
    }
  }

  std::shared_ptr<Lignes> lignes_;
  std::shared_ptr<CgDisplay> avant_;
  std::string contenu_;
};

TEST_F(AdressesTest, AddressOneReplacedOthersKeptAccountsRenamedTheFileKept) {
  Adresse("41100001", "1", "ANCIENNE");
  Adresse("41100001", "2", "LIVRAISON");
  Fichier({Ligne({"41100001", "DUPONT SA ET COMPAGNIE DES TRAVAUX", "12 RUE HAUTE", "BP 4",
                  "75001 PARIS", "FRANCE", "CEDEX", "DUPONT SA"}),
           Ligne({"41100002", "MARTIN", "1 PLACE", "", "", "", "", ""})});
  const AdressesResultat r = Importe(false);
  ASSERT_EQ(r.etat, AdressesResultat::Faite) << r.message;
  EXPECT_EQ(r.creees, 1);
  EXPECT_EQ(r.recreees, 1);
  EXPECT_EQ(r.renommes, 1);

  // Address 1 as the line gives it, the company name cut to 30; address 2 as it was.
  EXPECT_EQ(Stockee("41100001", "1").substr(0, CgDesc(CgFile::Adrpc).used),
            FitLeft("41100001", 10) + "1    " + "DUPONT SA ET COMPAGNIE DES TRA" +
                FitLeft("12 RUE HAUTE", 30) + FitLeft("BP 4", 30) + FitLeft("75001 PARIS", 30) +
                FitLeft("FRANCE", 30) + FitLeft("CEDEX", 30) + std::string(60, ' '));
  EXPECT_EQ(CgPlace::CRSOC.Of(Stockee("41100001", "2")).substr(0, 9), "LIVRAISON");
  EXPECT_EQ(CgPlace::CRSOC.Of(Stockee("41100002", "1")).substr(0, 6), "MARTIN");
  // Renamed: found under its new name only. A blank name leaves the account's as it was.
  EXPECT_EQ(Nom("41100001"), "DUPONT SA");
  EXPECT_EQ(ParNom("DUPONT SA"), std::vector<std::string>{"41100001"});
  EXPECT_TRUE(ParNom("Compte 41100001").empty());
  EXPECT_EQ(Nom("41100002"), "Compte 41100002");
  EXPECT_EQ(ParNom("Compte 41100002"), std::vector<std::string>{"41100002"});
  IndexSains();

  EXPECT_EQ(lignes_->montrees,
            (std::vector<std::string>{
                "12N|Recréation Adresse 41100001  DUPONT SA ET COMPAGNIE DES TRA"_cp,
                "13N|12 RUE HAUTE                   BP 4                           75001 PARIS",
                "12N|Création Adresse 41100002  MARTIN"_cp, "13N|1 PLACE"}));
  EXPECT_EQ(ReadAll(Chemin()), contenu_);
}

TEST_F(AdressesTest, MissingAccountsStoredThenCreatedOnlyWhenAsked) {
  // No title above 41199999 once 411, 41 and 4 are gone.
  for (const char* t : {"411", "41", "4"}) D().Supprime(CgFile::Pc, Find(CgIndex::Pc, Fit(t, 10)));
  Fichier({Ligne({"41199999", "NOUVEAU CLIENT", "", "", "", "", "", "NOUVEAU CLIENT"}),
           Ligne({"60199999", "FOURNITURES", "", "", "", "", "", ""})});

  AdressesResultat r = Importe(false);
  ASSERT_EQ(r.etat, AdressesResultat::Faite) << r.message;
  EXPECT_EQ(r.comptesCrees, 0);
  EXPECT_EQ(Nom("41199999"), "<absent>");
  EXPECT_EQ(CgPlace::CRSOC.Of(Stockee("41199999", "1")).substr(0, 14), "NOUVEAU CLIENT");

  r = Importe(true);
  EXPECT_EQ(r.comptesCrees, 2);
  EXPECT_EQ(r.recreees, 2);
  // Without a title: letterable, usual sense debit, named from the line.
  const std::string c = Stored(CgFile::Pc, Find(CgIndex::Pc, Fit("41199999", 10)));
  EXPECT_EQ(TrimEnd(CgPlace::NOMPC.Of(c)), "NOUVEAU CLIENT");
  D().FillFrom(CgFile::Pc, c);
  EXPECT_EQ(D().buf.CPTLET, "O");
  EXPECT_EQ(D().buf.SENSCPT, "D");
  EXPECT_EQ(D().buf.CPTIT, "N");
  EXPECT_EQ(CgPlace::SENSAN1.Of(c), " ");
  // Under the title 6, without a name: never created nameless, the name it takes told.
  EXPECT_EQ(Nom("60199999"), "Compte créé par l'import des adresses"_cp);
  EXPECT_NE(AnomalyLog().find("Nom de Compte Manquant Pour la Création de 60199999"
                              " : Compte Nommé Compte créé par l'import des adresses"_cp),
            std::string::npos);
  EXPECT_NE(std::find(lignes_->montrees.begin(), lignes_->montrees.end(),
                      "16B|Création de 41199999   NOUVEAU CLIENT"_cp),
            lignes_->montrees.end());
  IndexSains();
}

TEST_F(AdressesTest, ASecondRunChangesNothing) {
  Adresse("41100001", "1", "ANCIENNE");
  Fichier({Ligne({"41100001", "DUPONT", "RUE", "", "", "", "", "DUPONT"}),
           Ligne({"41255555", "NOUVEAU", "", "", "", "", "", "NOUVEAU"})});
  ASSERT_EQ(Importe(true).etat, AdressesResultat::Faite);
  const std::map<std::string, std::string> une = DataFiles();
  const AdressesResultat r = Importe(true);
  EXPECT_EQ(r.comptesCrees, 0);
  EXPECT_EQ(r.renommes, 0);
  EXPECT_TRUE(DataFiles() == une);
}

TEST_F(AdressesTest, FaultsMissingFileAndLinesWithoutAccountChangeNothingOrAreSetAside) {
  Adresse("41100001", "1", "ANCIENNE");
  const std::map<std::string, std::string> avant = Donnees();
  // No file.
  AdressesResultat r = Importe(true);
  EXPECT_EQ(r.etat, AdressesResultat::Impossible);
  EXPECT_NE(r.message.find("Introuvable"), std::string::npos);
  EXPECT_TRUE(Donnees() == avant);

  // A control character on line 2: nothing of line 1 is written either.
  Fichier({Ligne({"41100001", "NOUVELLE", "", "", "", "", "", "NOUVEAU NOM"}),
           Ligne({"41100002", "BINAIRE\x01", "", "", "", "", "", ""})});
  r = Importe(true);
  EXPECT_EQ(r.etat, AdressesResultat::Refusee);
  ASSERT_EQ(r.lecture.erreurs.size(), 1u);
  EXPECT_EQ(r.lecture.erreurs[0].ligne, 2);
  EXPECT_TRUE(Donnees() == avant);
  EXPECT_EQ(ReadAll(Chemin()), contenu_);

  // A line without account: set aside, told, no address under a blank key, no account created.
  Fichier(
      {Ligne({"", "SANS COMPTE", "", "", "", "", "", "SANS COMPTE"}), Ligne("41100002", "MARTIN")});
  r = Importe(true);
  EXPECT_EQ(r.etat, AdressesResultat::Faite);
  EXPECT_EQ(r.creees, 1);
  ASSERT_EQ(r.lecture.ignorees.size(), 1u);
  EXPECT_EQ(r.lecture.ignorees[0].ligne, 1);
  EXPECT_EQ(Stockee("", "1"), "");
  EXPECT_EQ(Nom(""), "<absent>");
  EXPECT_NE(
      AnomalyLog().find("Ligne No 1 - Numéro de Compte Absent, Ligne Ignorée : ..SANS COMPTE.."_cp),
      std::string::npos);
  IndexSains();
}

// A link planted at the address file's name, towards a file of another account: never read,
// none of its lines reaches the anomaly log, the refusal names the file.
TEST_F(AdressesTest, ALinkPlantedAtTheAddressFileIsRefused) {
  Adresse("41100001", "1", "ANCIENNE");
  const std::map<std::string, std::string> avant = Donnees();
  const std::string autre = dir_ + "/secret.txt";
  const std::string secret = Ligne({"", "SECRET DE L'AUTRE", "", "", "", "", "", "X"}) + "\r\n";
  std::ofstream(autre, std::ios::binary) << secret;
  std::filesystem::create_symlink(autre, Chemin());
  const AdressesResultat r = Importe(true);
  EXPECT_EQ(r.etat, AdressesResultat::Impossible);
  EXPECT_NE(r.message.find(Chemin() + " est un lien"), std::string::npos) << r.message;
  EXPECT_EQ(AnomalyLog().find("SECRET"), std::string::npos);
  EXPECT_TRUE(Donnees() == avant);
  EXPECT_EQ(ReadAll(autre), secret);
}

// Killed at the changes of the disk the shared sampler chooses: with the update held back in
// memory, then with a little held back at a time, the rest spilled, as for a file too large for
// memory. Either way the files are all as before or all as after, every index agrees with its file
// after the kill, and the same run again gives the files of a run never cut.
TEST_F(AdressesTest, KilledAtEveryChangeThenRunAgain) {
  Adresse("41100001", "1", "ANCIENNE");
  Adresse("41100001", "2", "LIVRAISON");
  Fichier({Ligne({"41100001", "DUPONT", "RUE", "", "", "", "", "DUPONT SA"}),
           Ligne({"41100002", "MARTIN", "", "", "", "", "", "MARTIN SARL"}),
           Ligne({"41255555", "NOUVEAU", "", "", "", "", "", "NOUVEAU"}),
           Ligne({"60100000", "ACHATS", "", "", "", "", "", ""})});
  const std::map<std::string, std::string> avant = DataFiles();
  // Each way starts from the company as it was.
  namespace fs = std::filesystem;
  const std::string societe = dir_ + "/01", origine = dir_ + "/origine";
  rf_.FermeTout();
  fs::copy(societe, origine, fs::copy_options::recursive);
  for (const std::size_t limite : {RecordFileService::kDefaultWriteBackLimit, std::size_t{3}}) {
    SCOPED_TRACE("held back at most " + std::to_string(limite));
    rf_.FermeTout();
    fs::remove_all(societe);
    fs::copy(origine, societe, fs::copy_options::recursive);
    D().DeclareFichiersCg();
    ASSERT_TRUE(DataFiles() == avant);
    RecordFileService::SetWriteBackLimit(limite);
    KilledAtEveryChange([&] { return Importe(true).etat == AdressesResultat::Faite; },
                        [&] {
                          IndexSains();
                          const std::map<std::string, std::string> coupe = DataFiles();
                          ASSERT_EQ(Importe(true).etat, AdressesResultat::Faite);
                          IndexSains();
                          EXPECT_TRUE(coupe == avant || coupe == DataFiles());
                          EXPECT_EQ(ParNom("DUPONT SA"), std::vector<std::string>{"41100001"});
                          EXPECT_EQ(ReadAll(Chemin()), contenu_);
                        },
                        // Both sides of each series of the update journal's changes.
                        StopPoints{.marks = {"Maj.Jnl"}});
  }
}

}  // namespace
}  // namespace ky::testing

// The import of tax-audit entries files into company 01: what a sound file posts, what a faulty
// one leaves (nothing posted, the file byte for byte, the buffer as it was), a file written by
// our own export imported into an empty company, and an import killed at every write.
#include <random>

#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/interface/imports/import_fixture.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "support/cg_movement_totals.h"
#include "support/faulty_files.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEntete =
    "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
    "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit";

// A line of the thirteen columns read.
std::string Ligne(const std::string& compte, const std::string& debit, const std::string& credit,
                  const std::string& aux = "", const std::string& libelle = "Facture 12",
                  const std::string& date = "20240315") {
  return "VT\tVentes\t1\t" + date + "\t" + compte + "\tNom " + compte + "\t" + aux + "\t" +
         (aux.empty() ? "" : "Dupont SA") + "\tF12\t" + date + "\t" + libelle + "\t" + debit +
         "\t" + credit;
}

// A line as a fault shows it: its TABs as blanks.
std::string Blancs(std::string t) {
  std::replace(t.begin(), t.end(), '\t', ' ');
  return t;
}

class FecImport : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    Journal(kJournalFec);
    Column(kJournalFec, " D", false);
  }
  ImportResultat Importe(const std::string& chemin) {
    UpdateNotices notices;
    IntegSuivi rien;
    return ImporteFec(D(), chemin, rien);
  }
  // An import of two entries stopped at many points (killed, or meeting the fault f), each
  // then finished.
  void Interrompu(bool faute, Faute f);
};

TEST_F(FecImport, ASoundFileIsPostedInTheJournalFecAndKept) {
  const std::string texte = kEntete + "\r\n" + Ligne("411", "120,50", "0,00", "DUP001") + "\r\n" +
                            Ligne("70600000", "0,00", "100,00") + "\r\n" +
                            Ligne("44571", "0,00", "20,50", "",
                                  "TVA, collect\xC3\xA9"
                                  "e") +
                            "\r\n" + Ligne("512", "0,00", "0,00") + "\r\n";
  const std::string p = Fichier(texte);
  const ImportResultat r = Importe(p);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  EXPECT_EQ(r.lecture.mouvements, 3);
  EXPECT_EQ(r.integration.mouvements, 3);
  const std::vector<std::int32_t> m = Movements("Fec");
  ASSERT_EQ(m.size(), 3u);
  const Posted a = Read(m[0]), b = Read(m[1]), c = Read(m[2]);
  EXPECT_EQ(a.account, "411DUP001 ");
  EXPECT_EQ(a.sense, "D");
  EXPECT_DOUBLE_EQ(a.amount, 120.50);
  EXPECT_EQ(a.col, " D");
  EXPECT_EQ(b.account, "70600000  ");
  EXPECT_EQ(b.sense, "C");
  EXPECT_DOUBLE_EQ(c.amount, 20.50);
  BracketListService bl;
  EXPECT_EQ(bl.NbListe(Labels(m[0])), 2);
  EXPECT_EQ(bl.ProList(Labels(m[0]), 1), "Facture 12");
  EXPECT_EQ(bl.ProList(Labels(m[0]), 2), "VT Ventes");
  EXPECT_EQ(bl.ProList(Labels(m[2]), 1),
            "TVA, collect\xE9"
            "e");
  // The created account is named after the auxiliary account.
  D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit("411DUP001", 10)));
  EXPECT_EQ(TrimEnd(B().NOMPC), "Dupont SA");
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_FALSE(fs::exists(CheminTampCGProvisoire()));
  LedgerAgrees();
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
}

TEST_F(FecImport, WithoutTheJournalFecNothingIsRead) {
  rf_.FermeTout();
  fs::remove_all(dir_ + "/01");
  fs::create_directories(dir_ + "/01");
  D().DeclareFichiersCg();
  Chart();
  const std::string texte = kEntete + "\n" + Ligne("512", "1,00", "") + "\n";
  const std::string p = Fichier(texte);
  const ImportResultat r = Importe(p);
  EXPECT_EQ(r.etat, ImportResultat::Impossible);
  EXPECT_EQ(r.titre, "Journal Inconnu");
  EXPECT_EQ(r.message,
            "Le Journal @Fec@ a Une Seule Colonne No @D@ n'Existe pas. Vous devez le cr\xE9"
            "er pour integrer les Fichiers Fec");
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
}

TEST_F(FecImport, MissingFileHeaderOnlyAndPendingBuffer) {
  EXPECT_EQ(Importe(dir_ + "/01/Absent.txt").message,
            "Le Fichier @" + dir_ + "/01/Absent.txt@ est Introuvable");
  const std::string vide = Fichier(kEntete + "\r\n", "Vide.txt");
  const ImportResultat v = Importe(vide);
  EXPECT_EQ(v.etat, ImportResultat::Vide);
  EXPECT_EQ(v.message, "Le Fichier @" + vide + "@ est Vide");
  EXPECT_TRUE(fs::exists(vide));

  // A buffer holding movements another program wrote is never replaced.
  L x;
  const std::string tampon = Buffer({Movement(x), EndLine()});
  const std::string avant = ReadAll(tampon);
  const ImportResultat r = Importe(Fichier(kEntete + "\n" + Ligne("512", "1,00", "") + "\n" +
                                           Ligne("60100000", "", "1,00") + "\n"));
  EXPECT_EQ(r.etat, ImportResultat::Impossible);
  EXPECT_NE(r.message.find("(ITI)"), std::string::npos) << r.message;
  EXPECT_EQ(ReadAll(tampon), avant);
  EXPECT_TRUE(Movements("Fec").empty());
}

TEST_F(FecImport, HostileFilesRefusedWithNothingPosted) {
  const std::string bonne =
      Ligne("512", "10,00", "") + "\n" + Ligne("70600000", "", "10,00") + "\n";
  std::string binaire(300, '\0');
  for (std::size_t i = 0; i < binaire.size(); ++i) binaire[i] = static_cast<char>(i * 37 % 256);
  const struct {
    const char* quoi;
    std::string texte;
    std::int32_t ligne;
  } cas[] = {
      {"truncated in a line", kEntete + "\n" + bonne + "VT\tVentes\t1\t2024", 4},
      {"binary", binaire, 1},
      {"binary after a sound header", kEntete + "\n" + bonne + binaire, 4},
      {"CP1252 in a file that is no UTF-8",
       kEntete + "\n" + bonne + Ligne("512", "1,00", "", "", "Caf\xE9 \x80") + "\n", 4},
      {"amount of 20 digits",
       kEntete + "\n" + bonne + Ligne("512", "12345678901234567890", "") + "\n", 4},
      {"account of 11 characters", kEntete + "\n" + Ligne("51200000001", "1,00", "") + "\n" + bonne,
       2},
      {"no header", bonne, 1},
  };
  // An earlier buffer, already integrated (its first line the end line), stays as it was too.
  const std::string tampon = Buffer({EndLine()});
  const std::string tamponAvant = ReadAll(tampon);
  const std::map<std::string, std::string> avant = DataFiles();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    const std::string p = Fichier(c.texte);
    const ImportResultat r = Importe(p);
    EXPECT_EQ(r.etat, ImportResultat::Refuse);
    ASSERT_FALSE(r.lecture.erreurs.empty());
    EXPECT_EQ(r.lecture.erreurs[0].ligne, c.ligne);
    EXPECT_NE(r.message.find("Rien n'est Int\xE9gr\xE9"), std::string::npos) << r.message;
    EXPECT_NE(AnomalyLog().find("Ligne No " + std::to_string(c.ligne) + " - "), std::string::npos);
    EXPECT_EQ(ReadAll(p), c.texte);
    EXPECT_EQ(ReadAll(tampon), tamponAvant);
    EXPECT_TRUE(DataFiles() == avant) << "the ledger changed";
  }
}

// Past what 16 bits count, to a line number of six digits: the fault of the last line is found
// and named by its line. (The benchmark of the import reads a million: --lines=1000000.)
TEST_F(FecImport, MoreLinesThanSixteenBitsCountRefusedAtTheirLastLine) {
  const std::string bonne = "VT\tV\t1\t20240315\t512\t\t\t\t\t\tL\t1,00\t\n";
  std::string texte = kEntete + "\n";
  texte.reserve(texte.size() + bonne.size() * 100'000 + 100);
  for (int i = 0; i < 99'999; ++i) texte += bonne;
  texte += "VT\tV\t1\t20240315\t512\t\t\t\t\t\tL\t99999999999999999999\t\n";
  const std::string p = Fichier(texte);
  const std::map<std::string, std::string> avant = DataFiles();
  const ImportResultat r = Importe(p);
  EXPECT_EQ(r.etat, ImportResultat::Refuse);
  ASSERT_EQ(r.lecture.nbErreurs, 1);
  EXPECT_EQ(r.lecture.erreurs[0].ligne, 100'001);
  NothingChanged(p, texte, avant, {});
}

TEST_F(FecImport, RefusedByTheIntegrationItsBufferGoesTheFileStays) {
  // Read soundly, but a line of the second entry posts on the title account 411: the
  // integration refuses it, and its fault names the line of the file and its text, not the
  // line of the buffer (each movement writes two lines there, its second label one of them).
  const std::string titre = Ligne("411", "", "100,00");
  const std::string texte = kEntete + "\n" + Ligne("512", "100,00", "") + "\n" +
                            Ligne("512", "90,00", "") + "\n" + titre + "\n" +
                            Ligne("70600000", "", "90,00") + "\n";
  const std::string p = Fichier(texte);
  const std::map<std::string, std::string> avant = DataFiles();
  const ImportResultat r = Importe(p);
  EXPECT_EQ(r.etat, ImportResultat::Refuse);
  EXPECT_TRUE(r.lecture.Acceptee());
  EXPECT_FALSE(r.integration.verification.Acceptee());
  ASSERT_EQ(r.integration.verification.erreurs.size(), 1u);
  const IntegErreur& e = r.integration.verification.erreurs[0];
  EXPECT_EQ(e.message, "No de Compte titre interdit");
  EXPECT_EQ(e.ligne, 4);
  EXPECT_EQ(e.texte, Blancs(titre));
  EXPECT_NE(AnomalyLog().find("Ligne No 4 - No de Compte titre interdit : ..411       .. Dans : " +
                              Blancs(titre)),
            std::string::npos)
      << AnomalyLog();
  EXPECT_NE(r.message.find("@" + p + "@ est Conserv\xE9"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_EQ(ReadAll(p), texte);
  EXPECT_TRUE(Movements("Fec").empty());
  EXPECT_TRUE(DataFiles() == avant);
}

// The trial balance of every account that is not a title: debit and credit in cents.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> Balance(CgData& d) {
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> r;
  OptionsBalance b;
  b.LNT = 0;
  b.ECS = true;
  b.bornes = SelectionBornes(d, {LigneBornage{"0", "ZZZZZZZZZZ", "C"}}, OptionsBornes{false, true});
  const LectureGroupee lecture(d);
  ComptesBalance(d, b, PeriodeBalance("01/01/2024", "31/12/2024"), SelectionAna(),
                 [&](const LigneCompte& l) {
                   if (!l.titre) {
                     r[std::string(KyNbCh::FRD(l.numero))] = {std::llround(l.CumD * 100),
                                                              std::llround(l.CumC * 100)};
                   }
                   return true;
                 });
  return r;
}

TEST_F(FecImport, AFileOfOurOwnExportGivesTheSameTrialBalanceInAnEmptyCompany) {
  DateService ds;
  KyDec().Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "", ds.DateTexteNo("01/01/2024"),
                     ds.DateTexteNo("31/12/2024"), 0, "E", "");
  // Entries of two journals, a centralised column, several months, labels with accents and
  // commas, a credit note.
  std::mt19937 alea(20241215);
  for (int i = 0; i < 40; ++i) {
    const std::string j = i % 2 ? "VT" : "AC";
    const std::string col = i % 3 == 0 ? " 2" : " 1";
    Use(j, col);
    const double m = static_cast<double>(alea() % 100000) / 100 + 0.01;
    const std::string date = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "/0" +
                             std::to_string(i % 9 + 1) + "/2024";
    Mvt a(i % 4 ? "41100001" : "41100002", date, i % 5 ? "D" : "C", m);
    a.labels = "[R\xE9gl\xE9 n\xB0 " + std::to_string(i) + "\\, solde]";
    a.piece1 = "P" + std::to_string(i);
    const std::int32_t e = Post(a);
    // The counterpart in the same entry.
    Mvt b(i % 2 ? "60100000" : "512", date, i % 5 ? "C" : "D", m,
          std::to_string(UnpackOrdMvt(CgPlace::ORDM.Of(Stored(CgFile::Ecrit, e)))));
    Post(b);
  }
  const auto avant = Balance(D());
  ASSERT_GT(avant.size(), 3u);
  FecSuivi rien;
  std::string export_;
  {
    const FecResultat f = EcritFec(D(), "01/01/2024", "31/12/2024", rien);
    ASSERT_EQ(f.lignes, 80);
    export_ = ReadAll(f.fichier);
  }
  // An empty company: no account, only the journal Fec.
  rf_.FermeTout();
  fs::remove_all(dir_ + "/01");
  fs::create_directories(dir_ + "/01");
  D().DeclareFichiersCg();
  Journal(kJournalFec);
  Column(kJournalFec, " D", false);
  const std::string p = Fichier(export_, "Export.txt");
  const ImportResultat r = Importe(p);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message << " " << r.integration.detail;
  EXPECT_EQ(r.integration.mouvements, 80);
  EXPECT_EQ(Balance(D()), avant);
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  EXPECT_EQ(ReadAll(p), export_);
}

// ---- Entries wherever their lines stand ------------------------------------------------------

// A line of a given journal and entry number.
struct LigneEcriture {
  std::string journal, numero, date, compte, debit, credit;
  std::string Texte() const {
    return journal + "\tJournal " + journal + "\t" + numero + "\t" + date + "\t" + compte +
           "\tNom " + compte + "\t\t\tP" + numero + "\t" + date + "\tEcriture " + numero + "\t" +
           debit + "\t" + credit;
  }
};

std::string Texte(const std::vector<LigneEcriture>& lignes, const std::string& fin) {
  std::string t = kEntete + fin;
  for (const LigneEcriture& l : lignes) t += l.Texte() + fin;
  return t;
}

// What the lines leave on each account: debit and credit in cents.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> BalanceDesLignes(
    const std::vector<LigneEcriture>& lignes) {
  const auto cents = [](std::string m) -> std::int64_t {
    if (m.empty()) return 0;
    const std::size_t v = m.find(',');
    return std::stoll(m.substr(0, v)) * 100 + std::stoll(m.substr(v + 1));
  };
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> r;
  for (const LigneEcriture& l : lignes) {
    r[l.compte].first += cents(l.debit);
    r[l.compte].second += cents(l.credit);
  }
  return r;
}

class FecImportVide : public FecImport {
 protected:
  // Company 01 emptied: no account, only the journal Fec, the exercise 2024.
  void Vide() {
    DateService ds;
    KyDec().Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "", ds.DateTexteNo("01/01/2024"),
                       ds.DateTexteNo("31/12/2024"), 0, "E", "");
    rf_.FermeTout();
    fs::remove_all(dir_ + "/01");
    fs::create_directories(dir_ + "/01");
    D().DeclareFichiersCg();
    Journal(kJournalFec);
    Column(kJournalFec, " D", false);
  }
};

TEST_F(FecImportVide, EntriesAreGatheredWhereverTheirLinesStandWhateverTheLineEnds) {
  // Four entries, two of them of the same number in two journals, on two months; each balances,
  // but no month and no run of lines does when the lines are mixed or sorted by account.
  const std::vector<LigneEcriture> ecritures = {
      {"VT", "1", "20240315", "41100001", "120,50", ""},
      {"VT", "1", "20240315", "70600000", "", "100,00"},
      {"VT", "1", "20240315", "44571", "", "20,50"},
      {"BQ", "1", "20240320", "512", "120,50", ""},
      {"BQ", "1", "20240320", "41100001", "", "120,50"},
      {"VT", "2", "20240402", "41100002", "60,00", ""},
      {"VT", "2", "20240402", "70600000", "", "60,00"},
      {"OD", "7", "20240430", "60100000", "10,00", ""},
      {"OD", "7", "20240430", "512", "", "10,00"},
  };
  std::vector<LigneEcriture> melees;
  for (std::size_t i : {0, 3, 5, 1, 7, 4, 2, 6, 8}) melees.push_back(ecritures[i]);
  std::vector<LigneEcriture> parCompte = ecritures;
  std::stable_sort(parCompte.begin(), parCompte.end(),
                   [](const auto& a, const auto& b) { return a.compte < b.compte; });
  const auto attendue = BalanceDesLignes(ecritures);
  const struct {
    const char* quoi;
    const std::vector<LigneEcriture>& lignes;
    std::string fin;
  } cas[] = {
      {"entry after entry, CR LF", ecritures, "\r\n"},
      {"lines mixed, CR", melees, "\r"},
      {"lines by account, CR CR LF", parCompte, "\r\r\n"},
      {"lines mixed, LF", melees, "\n"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    Vide();
    const std::string texte = Texte(c.lignes, c.fin);
    const std::string p = Fichier(texte);
    const ImportResultat r = Importe(p);
    ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message << " " << r.integration.detail;
    EXPECT_EQ(r.lecture.lignes, 10);
    EXPECT_EQ(r.integration.mouvements, 9);
    EXPECT_EQ(Balance(D()), attendue);
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    // Each entry posted whole, the entries in the order of their dates, the lines of each in
    // the order of the file.
    std::vector<LigneEcriture> parDate = c.lignes;
    std::stable_sort(parDate.begin(), parDate.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    std::vector<std::string> comptes, attendus;
    for (std::int32_t e : Movements("Fec")) comptes.push_back(Trim(Read(e).account));
    for (const LigneEcriture& l : parDate) attendus.push_back(l.compte);
    EXPECT_EQ(comptes, attendus);
    EXPECT_EQ(ReadAll(p), texte);
  }
}

TEST_F(FecImport, EveryRefusalNamesTheLineOfTheFileAndItsText) {
  const LigneEcriture a{"VT", "1", "20240315", "512", "100,00", ""};
  const LigneEcriture b{"VT", "1", "20240315", "60100000", "", "90,00"};
  const LigneEcriture c{"VT", "2", "20240316", "512", "5,00", ""};
  const LigneEcriture d{"VT", "2", "20240316", "60100000", "", "5,00"};
  LigneEcriture mauvaiseDate = d;
  mauvaiseDate.date = "2024-03-16";
  const struct {
    const char* quoi;
    std::vector<LigneEcriture> lignes;
    std::string fin;
    std::int32_t ligne;
    std::string message, valeur;
  } cas[] = {
      {"an entry that does not balance, in a file of three lines",
       {a, b},
       "\n",
       2,
       "Diff\xE9rence de Balance sur l'Ecriture 1 du Journal VT",
       "10.00"},
      {"... its lines apart, CR CR LF",
       {c, a, d, b},
       "\r\r\n",
       3,
       "Diff\xE9rence de Balance sur l'Ecriture 1 du Journal VT",
       "10.00"},
      {"a date, CR", {c, a, mauvaiseDate}, "\r", 4, "Date Incorrecte (AAAAMMJJ)", "2024-03-16"},
  };
  for (const auto& x : cas) {
    SCOPED_TRACE(x.quoi);
    const std::string texte = Texte(x.lignes, x.fin);
    const std::string p = Fichier(texte);
    const std::map<std::string, std::string> avant = DataFiles();
    const ImportResultat r = Importe(p);
    EXPECT_EQ(r.etat, ImportResultat::Refuse);
    ASSERT_EQ(r.lecture.erreurs.size(), 1u);
    const IntegErreur& e = r.lecture.erreurs[0];
    EXPECT_EQ(e.ligne, x.ligne);
    EXPECT_EQ(e.message, x.message);
    EXPECT_EQ(e.valeur, x.valeur);
    EXPECT_EQ(e.texte, Blancs(x.lignes[static_cast<std::size_t>(x.ligne) - 2].Texte()));
    EXPECT_NE(AnomalyLog().find("Ligne No " + std::to_string(x.ligne) + " - " + x.message +
                                " : .." + x.valeur + ".. Dans : " + e.texte),
              std::string::npos);
    NothingChanged(p, texte, avant, {"Fec"});
  }
}

// ---- Long files ------------------------------------------------------------------------------

// The runs of the entries' sort kept to `octets` while it lives.
struct BorneTri {
  explicit BorneTri(std::size_t octets) { imports::BorneTriFec(octets); }
  ~BorneTri() { imports::BorneTriFec(0); }
  BorneTri(const BorneTri&) = delete;
  BorneTri& operator=(const BorneTri&) = delete;
};

// `n` two-line entries spread over the days of March 2024, each entry's second line after the
// next entry's first.
std::vector<LigneEcriture> Entrees(int n) {
  std::vector<LigneEcriture> r;
  for (int k = 0; k < n; ++k) {
    const std::string num = std::to_string(k + 1);
    const std::string date =
        "202403" + std::string(k % 28 < 9 ? "0" : "") + std::to_string(k % 28 + 1);
    const std::string m = std::to_string(k % 97 + 1) + ",00";
    r.push_back({"VT", num, date, "512", m, ""});
    r.push_back({"VT", num, date, "60100000", "", m});
  }
  // Each entry's second line after the next entry's first.
  for (std::size_t i = 1; i + 2 < r.size(); i += 2) std::swap(r[i], r[i + 1]);
  return r;
}

TEST_F(FecImport, TheReadingsOfALongFileHoldABoundedPart) {
  const BorneTri borne(16 * 1024);
  const std::vector<LigneEcriture> lignes = Entrees(15'000);
  std::string texte = kEntete + "\r\n";
  for (const LigneEcriture& l : lignes) {
    LigneEcriture x = l;
    x.numero += std::string(60, ' ');  // trimmed when read
    texte += x.Texte() + "\r\n";
  }
  const std::string p = Fichier(texte);
  // A block and a line read, a run sorted or the merge's blocks; not the file.
  const std::size_t tenus =
      3 * imports::kBlocFec + imports::kFusionFec * (imports::kBlocTriFec + 1024);
  ASSERT_GT(texte.size(), 4 * tenus);
  imports::FichierFec fichier;
  ASSERT_TRUE(fichier.Prend(p));
  imports::RemetPicFec();
  std::vector<std::int32_t> vues;
  const LectureImport l =
      imports::LitFecEcritures(fichier, [&](const MouvementFec& m) { vues.push_back(m.ligne); });
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  EXPECT_GT(imports::PicOctetsFec(), 0u);
  EXPECT_LE(imports::PicOctetsFec(), tenus);
  // Every movement once, the entries in the order of their dates then of their first lines.
  ASSERT_EQ(vues.size(), lignes.size());
  std::map<std::string, std::int32_t> premiere;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    premiere.try_emplace(lignes[i].numero, static_cast<std::int32_t>(i) + 2);
  }
  std::vector<std::int32_t> ordre(lignes.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<std::int32_t>(i) + 2;
  const auto cle = [&](std::int32_t n) {
    const LigneEcriture& x = lignes[static_cast<std::size_t>(n) - 2];
    return std::make_tuple(x.date, premiere.at(x.numero), n);
  };
  std::sort(ordre.begin(), ordre.end(),
            [&](std::int32_t a, std::int32_t b) { return cle(a) < cle(b); });
  EXPECT_TRUE(vues == ordre);
  EXPECT_EQ(l.lignes, static_cast<std::int32_t>(lignes.size()) + 1);
}

// A fault in the middle of a long file, found by the reading, by the entries' check or by the
// integration: the same refusal as in a short one, nothing posted, the file kept.
TEST_F(FecImport, AFaultInTheMiddleOfALongFilePostsNothing) {
  const BorneTri borne(4 * 1024);
  const std::vector<LigneEcriture> sains = Entrees(3'000);
  const std::int32_t milieu = 3'001;  // the line of the file, the header line 1
  const auto index = static_cast<std::size_t>(milieu) - 2;
  const struct {
    const char* quoi;
    std::function<void(LigneEcriture&)> change;
    bool lecture;  // refused by the reading, else by the integration
    std::string message, valeur;
  } cas[] = {
      {"a date", [](LigneEcriture& x) { x.date = "2024-03-16"; }, true,
       "Date Incorrecte (AAAAMMJJ)", "2024-03-16"},
      {"an entry that does not balance", [](LigneEcriture& x) { x.debit = "1000,00"; }, true,
       "Diff\xE9rence de Balance sur l'Ecriture 1501 du Journal VT", "954.00"},
      {"a title account", [](LigneEcriture& x) { x.compte = "411"; }, false,
       "No de Compte titre interdit", "411       "},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::vector<LigneEcriture> lignes = sains;
    c.change(lignes[index]);
    const std::string texte = Texte(lignes, "\n");
    const std::string p = Fichier(texte);
    const std::map<std::string, std::string> avant = DataFiles();
    const ImportResultat r = Importe(p);
    EXPECT_EQ(r.etat, ImportResultat::Refuse);
    const std::vector<IntegErreur>& erreurs =
        c.lecture ? r.lecture.erreurs : r.integration.verification.erreurs;
    ASSERT_EQ(erreurs.size(), 1u) << r.message;
    const IntegErreur& e = erreurs[0];
    EXPECT_EQ(e.ligne, milieu);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.valeur, c.valeur);
    EXPECT_EQ(e.texte, Blancs(lignes[static_cast<std::size_t>(e.ligne) - 2].Texte()));
    if (c.lecture) {
      EXPECT_EQ(r.message, "Le Fichier @" + p +
                               "@ Contient 1 Erreur(s) : Rien n'est Int\xE9gr\xE9, le Fichier est "
                               "Conserv\xE9");
    } else {
      EXPECT_NE(r.message.find("@" + p + "@ est Conserv\xE9"), std::string::npos) << r.message;
    }
    EXPECT_NE(AnomalyLog().find("Ligne No " + std::to_string(milieu) + " - " + c.message + " : .." +
                                c.valeur + ".. Dans : " + e.texte),
              std::string::npos);
    NothingChanged(p, texte, avant, {"Fec"});
  }
}

// ---- Killed at every write -------------------------------------------------------------------

TEST_F(FecImport, KilledAtEveryWriteLeavesWholeEntriesAndTheFile) {
  Interrompu(false, Faute::Lecture);
}

// The same import meeting a read or a write refused by the disk, or the disk gone, at many
// points: whole entries only after each, and the import finished then posts nothing twice.
TEST_F(FecImport, AReadRefusedAtManyPointsLeavesWholeEntriesAndTheFile) {
  Interrompu(true, Faute::Lecture);
}

TEST_F(FecImport, AWriteRefusedAtManyPointsLeavesWholeEntriesAndTheFile) {
  Interrompu(true, Faute::Ecriture);
}

TEST_F(FecImport, TheDiskGoneAtManyPointsLeavesWholeEntriesAndTheFile) {
  Interrompu(true, Faute::Disque);
}

// Killed, then the whole data folder moved to another place before anything else: the
// integration's trace, read in the new place, resumes there at the first line not posted (or the
// import runs again when it had posted nothing); every entry is posted once.
TEST_F(FecImport, KilledThenTheDataFolderMovedResumesInItsNewPlace) {
  // Three entries, numbered 1 to 3.
  const auto numero = [](std::string l, int n) {
    return l.replace(l.find("\t1\t"), 3, "\t" + std::to_string(n) + "\t");
  };
  std::string texte = kEntete + "\n";
  for (int i = 0; i < 3; ++i) {
    const std::string m = std::to_string(10 + i) + ",00";
    texte += numero(Ligne(i == 1 ? "41100077" : "41100001", m, ""), i + 1) + "\n";
    texte += numero(Ligne("512", "", m), i + 1) + "\n";
  }
  const std::string p = Fichier(texte);
  const auto importe = [&] { return Importe(p).etat == ImportResultat::Integre; };
  const std::string elsewhere = dir_ + "-ailleurs";
  int resumed = 0;
  const auto open = [&](const std::string& data) {
    rf_.FermeTout();
    KyDec kd;
    kd.DirFich() = data + "/";
    kd.DirEnt() = data + "/01/";
    D().DeclareFichiersCg();
  };
  const auto reprend = [&] {
    rf_.FermeTout();
    fs::remove_all(elsewhere);
    fs::rename(dir_, elsewhere);
    open(elsewhere);
    const IntegInterrompue i = LitTraceInteg();
    {
      UpdateNotices notices;
      IntegSuivi rien;
      if (i.nonSupprime) {
        fs::remove(CheminTampCG());  // integrated whole, kept: not integrated again
      } else if (fs::exists(CheminTampCG())) {
        IntegParams par;
        if (i.interrompue) {
          EXPECT_EQ(i.refus, "");
          EXPECT_GT(i.reprise, 0) << i.Message();
          par.reprise = i.reprise;
          resumed += i.reprise > 1 ? 1 : 0;
        }
        EXPECT_EQ(IntegreTamp(D(), CheminTampCG(), par, rien).etat, IntegResultat::Integre);
      } else if (Movements("Fec").empty()) {
        EXPECT_EQ(ImporteFec(D(), elsewhere + p.substr(dir_.size()), rien).etat,
                  ImportResultat::Integre);
      }
    }
    EXPECT_EQ(Movements("Fec").size(), 6u);
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    rf_.FermeTout();
    fs::rename(elsewhere, dir_);
    open(dir_);
  };
  KilledAtEveryChange(importe, reprend, StopPoints{.most = 12, .seed = 3});
  EXPECT_GT(resumed, 0) << "no kill left lines to resume";
}

void FecImport::Interrompu(bool faute, Faute f) {
  // Two entries, numbered 1 and 2.
  const auto numero = [](std::string l, int n) {
    return l.replace(l.find("\t1\t"), 3, "\t" + std::to_string(n) + "\t");
  };
  std::string texte = kEntete + "\n";
  for (int i = 0; i < 2; ++i) {
    const std::string m = std::to_string(10 + i) + ",00";
    texte += numero(Ligne(i == 1 ? "41100077" : "41100001", m, ""), i + 1) + "\n";
    texte += numero(Ligne("512", "", m), i + 1) + "\n";
  }
  const std::string p = Fichier(texte);
  const auto importe = [&] { return Importe(p).etat == ImportResultat::Integre; };
  const auto reprend = [&] {
    EXPECT_EQ(ReadAll(p), texte);
    const std::size_t posted = Movements("Fec").size();
    EXPECT_EQ(posted % 2, 0u) << "whole entries only";
    // A buffer is there whole or not at all: its integration goes on where
    // it stopped, or runs from its start; without one, either nothing was
    // posted and the import runs again, or all of it was.
    const IntegInterrompue i = LitTraceInteg();
    UpdateNotices notices;
    IntegSuivi rien;
    if (i.nonSupprime) {
      // Integrated whole, the buffer could not be deleted: it is not
      // integrated again.
      EXPECT_EQ(posted, 4u);
      fs::remove(CheminTampCG());
    } else if (fs::exists(CheminTampCG())) {
      IntegParams par;
      if (i.interrompue) {
        ASSERT_GT(i.reprise, 0) << i.Message();
        par.reprise = i.reprise;
      } else {
        ASSERT_EQ(posted, 0u);
      }
      ASSERT_EQ(IntegreTamp(D(), CheminTampCG(), par, rien).etat, IntegResultat::Integre);
    } else if (posted == 0) {
      ASSERT_EQ(ImporteFec(D(), p, rien).etat, ImportResultat::Integre);
    }
    EXPECT_EQ(Movements("Fec").size(), 4u);
  };
  if (faute) {
    FaultedAtManyPoints(importe, reprend, f, 40);
  } else {
    KilledAtEveryChange(importe, reprend);
  }
}

// ---- One entry of the file, one entry of the ledger ------------------------------------------

// The entry numbers of a file of our own export: its third column, once per entry, in order.
std::vector<std::string> NumerosExportes(const std::string& texte) {
  std::vector<std::string> r;
  std::size_t debut = texte.find("\r\n") + 2;  // past the header
  while (debut < texte.size()) {
    const std::size_t fin = texte.find("\r\n", debut);
    const std::string ligne = texte.substr(debut, fin - debut);
    const std::size_t a = ligne.find('\t', ligne.find('\t') + 1) + 1;
    const std::string n = ligne.substr(a, ligne.find('\t', a) - a);
    if (r.empty() || r.back() != n) r.push_back(n);
    debut = fin + 2;
  }
  return r;
}

TEST_F(FecImportVide, EachEntryNumberIsOneLedgerEntryWhereverItsBalancePassesZero) {
  // A transfer and its bank fee under one number, whose balance is 0 after its second line; a
  // sale whose balance is 0 after its second line too; a payment.
  const std::vector<LigneEcriture> ecritures = {
      {"BQ", "17", "20240310", "512000", "100,00", ""},
      {"BQ", "17", "20240310", "580000", "", "100,00"},
      {"BQ", "17", "20240310", "627000", "5,00", ""},
      {"BQ", "17", "20240310", "512000", "", "5,00"},
      {"VT", "3", "20240312", "41100001", "120,00", ""},
      {"VT", "3", "20240312", "70600000", "", "120,00"},
      {"VT", "3", "20240312", "41100001", "", "20,00"},
      {"VT", "3", "20240312", "70600000", "20,00", ""},
      {"BQ", "18", "20240320", "512000", "100,00", ""},
      {"BQ", "18", "20240320", "41100001", "", "100,00"},
  };
  std::vector<LigneEcriture> parCompte = ecritures;
  std::stable_sort(parCompte.begin(), parCompte.end(),
                   [](const auto& a, const auto& b) { return a.compte < b.compte; });
  std::vector<LigneEcriture> inverse(ecritures.rbegin(), ecritures.rend());
  const struct {
    const char* quoi;
    const std::vector<LigneEcriture>& lignes;
  } cas[] = {{"entry after entry", ecritures},
             {"sorted by account", parCompte},
             {"the other way round", inverse}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    Vide();
    const ImportResultat r = Importe(Fichier(Texte(c.lignes, "\r\n")));
    ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message << " " << r.integration.detail;
    EXPECT_EQ(r.integration.mouvements, 10);
    // One order number per entry of the file, each with all its lines.
    std::map<std::int64_t, std::vector<std::string>> parOrdre;
    for (std::int32_t e : Movements("Fec")) {
      const Posted m = Read(e);
      parOrdre[m.order].push_back(Trim(m.account) + " " + m.sense);
    }
    ASSERT_EQ(parOrdre.size(), 3u);
    for (const auto& [ordre, lignes] : parOrdre) {
      EXPECT_TRUE(lignes.size() == 4u || lignes.size() == 2u) << ordre;
    }
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    // And one entry number each in the next export.
    FecSuivi rien;
    const FecResultat f = EcritFec(D(), "01/01/2024", "31/12/2024", rien);
    EXPECT_EQ(f.ecritures, 3);
    EXPECT_EQ(f.lignes, 10);
    EXPECT_EQ(NumerosExportes(ReadAll(f.fichier)),
              (std::vector<std::string>{"Fec-1", "Fec-2", "Fec-3"}));
  }
}

TEST_F(FecImportVide, AnEntryNumberWithLinesOfTwoDatesIsRefusedNamingItsLine) {
  const std::vector<LigneEcriture> lignes = {
      {"VT", "1", "20240315", "41100001", "100,00", ""},
      {"VT", "1", "20240315", "70600000", "", "60,00"},
      {"VT", "1", "20240316", "70600000", "", "40,00"},  // same month, another day
      {"VT", "2", "20240320", "512", "10,00", ""},
      {"VT", "2", "20240320", "41100001", "", "10,00"},
  };
  Vide();
  const std::string texte = Texte(lignes, "\n");
  const std::string p = Fichier(texte);
  const std::map<std::string, std::string> avant = DataFiles();
  const ImportResultat r = Importe(p);
  EXPECT_EQ(r.etat, ImportResultat::Refuse);
  ASSERT_EQ(r.lecture.erreurs.size(), 1u) << r.message;
  const IntegErreur& e = r.lecture.erreurs[0];
  EXPECT_EQ(e.ligne, 4);
  EXPECT_EQ(e.message,
            "Date Diff\xE9rente des Autres Lignes de l'Ecriture 1 du Journal VT (20240315)");
  EXPECT_EQ(e.valeur, "20240316");
  EXPECT_EQ(e.texte, Blancs(lignes[2].Texte()));
  NothingChanged(p, texte, avant, {"Fec"});
}

// Lines dated outside the exercise or in its closed part refuse the file, each named.
TEST_F(FecImport, DatesOutsideTheExerciseOrClosedRefuseTheFile) {
  ExerciceClos2025();
  for (const DateExercice& c : kDatesExercice) {
    SCOPED_TRACE(c.date);
    const std::string d(c.date);
    const std::string jour = d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
    const std::vector<LigneEcriture> lignes = {
        {"VT", "1", "20250615", "41100001", "10,00", ""},
        {"VT", "1", "20250615", "60100000", "", "10,00"},
        {"VT", "2", jour, "41100001", "100,00", ""},
        {"VT", "2", jour, "60100000", "", "100,00"},
    };
    const std::string texte = Texte(lignes, "\n");
    const std::string p = Fichier(texte);
    const std::map<std::string, std::string> avant = DataFiles();
    const ImportResultat r = Importe(p);
    if (*c.message == '\0') {
      ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
      EXPECT_EQ(Movements("Fec").size(), 4u);
      // Taken back out for the next case.
      for (std::int32_t e : Movements("Fec")) Delete(e);
      continue;
    }
    EXPECT_EQ(r.etat, ImportResultat::Refuse);
    const std::vector<IntegErreur>& erreurs = r.integration.verification.erreurs;
    ASSERT_EQ(erreurs.size(), 2u) << r.message;
    for (int k = 0; k < 2; ++k) {
      const IntegErreur& e = erreurs[static_cast<std::size_t>(k)];
      EXPECT_EQ(e.ligne, 4 + k);  // the lines of the file
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.texte, Blancs(lignes[static_cast<std::size_t>(2 + k)].Texte()));
    }
    EXPECT_NE(AnomalyLog().find("Ligne No 4 - " + std::string(c.message)), std::string::npos);
    NothingChanged(p, texte, avant, {"Fec"});
  }
}

// An account the file creates is never nameless: another line names it, or the import does.
TEST_F(FecImportVide, AnAccountCreatedWithoutANameIsNamedAndTheFecSaysWhatItLacks) {
  Vide();
  const auto ligne = [](const std::string& compte, const std::string& nom, const std::string& debit,
                        const std::string& credit) {
    return "VT\tVentes\t1\t20240315\t" + compte + "\t" + nom + "\t\t\tF1\t20240315\tVente\t" +
           debit + "\t" + credit;
  };
  const std::string texte = kEntete + "\n" + ligne("41100001", "", "100,00", "") + "\n" +
                            ligne("70600000", "", "", "60,00") + "\n" +
                            ligne("41100001", "Dupont SA", "", "40,00") + "\n";
  const ImportResultat r = Importe(Fichier(texte));
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  const auto nom = [&](const char* compte) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(compte, 10));
    EXPECT_NE(e, 0) << compte;
    return e == 0 ? std::string() : Trim(CgPlace::NOMPC.Of(Stored(CgFile::Pc, e)));
  };
  EXPECT_EQ(nom("41100001"), "Dupont SA");
  EXPECT_EQ(nom("70600000"), "Compte cr\xE9\xE9 par l'import FEC");
  const std::string dit =
      "Nom de Compte Manquant Pour la Cr\xE9"
      "ation de 70600000 : Compte Nomm\xE9 Compte "
      "cr\xE9\xE9 par l'import FEC";
  EXPECT_EQ(Messages(r.integration.verification), (std::vector<std::string>{dit}));
  EXPECT_NE(AnomalyLog().find(dit), std::string::npos);

  // An account left nameless by an older program: the file says which line lacks it.
  {
    CgBuffers& b = B();
    const std::int32_t e = Find(CgIndex::Pc, Fit("70600000", 10));
    ASSERT_NE(e, 0);
    D().Lire(CgFile::Pc, e);
    b.NOMPC = Fit("", 40);
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  FecSuivi rien;
  const FecResultat f = EcritFec(D(), "01/01/2024", "31/12/2024", rien);
  EXPECT_FALSE(f.Conforme()) << ReadAll(f.fichier);
  EXPECT_EQ(f.nbIncompletes, 1);
  EXPECT_EQ(f.incompletes,
            (std::vector<std::string>{"Ligne 3 (Ecriture Fec-1, Compte 70600000) : CompteLib"}));
  EXPECT_NE(f.Message().find("Fichier Non Conforme : 1 Ligne(s) avec une Colonne Obligatoire "
                             "Vide@ : Ligne 3 (Ecriture Fec-1, Compte 70600000) : CompteLib"),
            std::string::npos)
      << f.Message();
  EXPECT_NE(AnomalyLog().find("Ligne 3 (Ecriture Fec-1, Compte 70600000) : Colonne(s) "
                              "Obligatoire(s) Vide(s) : CompteLib"),
            std::string::npos);
}

}  // namespace
}  // namespace ky::testing

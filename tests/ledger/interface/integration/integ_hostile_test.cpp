// The integration against a hostile world: a buffer replaced between the two passes or written
// anew during the posting pass, amounts beyond the bound, a file of the disk that refuses a
// write, a symbolic link in a searched folder, control bytes in labels and a damaged trace.
// The buffers are the hostile fixtures (journal VT, column 1, accounts 41110001 and 512 under
// the title account 411).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "integ_fixture.h"
#include "ledger/posting/engine/totals_bound.h"
#include "platform/base/FileLayer.h"
#include "platform/base/text_fit.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

std::string Hostile(const std::string& name) {
  const char* src = std::getenv("KY_SOURCE_DIR");
  std::ifstream in(fs::path(src ? src : ".") / "tests/fixtures/hostile" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The verification's errors of a total too large for its zone.
std::vector<const IntegErreur*> TropGrand(const IntegVerification& v) {
  std::vector<const IntegErreur*> r;
  for (const IntegErreur& e : v.erreurs) {
    if (e.message.find("Trop Grand") != std::string::npos) r.push_back(&e);
  }
  return r;
}

// Calls `geste` once, at a moment of the run.
struct AuMoment : IntegSuivi {
  enum Quand { FinVerification, PremiereLignePostee } quand;
  std::function<void()> geste;
  AuMoment(Quand q, std::function<void()> g) : quand(q), geste(std::move(g)) {}
  void FinPasse(Passe p) override {
    if (quand == FinVerification && p == Passe::Verification) Une();
  }
  void Ligne(Passe p, std::int32_t, std::int32_t, const TampLigne&) override {
    if (quand == PremiereLignePostee && p == Passe::Integration) Une();
  }
  void Une() {
    if (geste) geste();
    geste = nullptr;
  }
};

class IntegHostile : public IntegTest {
 protected:
  void SetUp() override {
    IntegTest::SetUp();
    Account("41110001", false);
    KyDec().Entreprise("01", "ESSAI", "01/01/2024", "31/12/2026", "31/12/2023",
                       DateService().DateTexteNo("01/01/2024"),
                       DateService().DateTexteNo("31/12/2026"),
                       DateService().DateTexteNo("31/12/2023"), "", "");
  }
  std::string Path() const { return dir_ + "/01/01TampCG.Dat"; }
  // The accounts and amounts posted in journal VT, in key order.
  std::vector<std::string> Postes() {
    std::vector<std::string> r;
    for (std::int32_t e : Movements("VT")) {
      const Posted p = Read(e);
      std::string t;
      KyNbCh::ChaiNum(p.amount, 2, t);
      r.push_back(TrimEnd(p.account) + " " + p.sense + " " + t);
    }
    return r;
  }
  const std::vector<std::string> kSain = {"41110001 D 100.00", "512 C 100.00", "41110001 D 250.10",
                                          "512 C 250.10"};
};

TEST_F(IntegHostile, WhatIsPostedIsWhatWasVerified) {
  // The buffer replaced between the passes by one that posts on a title account: the file
  // verified is the one posted, and the other stays for the next integration.
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  const std::string titre = Hostile("buffer-title-account.Dat");
  AuMoment remplace(AuMoment::FinVerification, [&] { Write(Path(), titre); });
  const IntegResultat r = IntegreTamp(D(), Path(), {}, remplace);
  EXPECT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Postes(), kSain);
  EXPECT_EQ(ReadAll(Path()), titre) << "the buffer written meanwhile stays";
  EXPECT_NE(r.detail.find("conserv\xE9 pour la prochaine"), std::string::npos) << r.detail;
  EXPECT_NE(ReadAll(CheminTraceInteg()).find("fichier d'interface conserv\xE9"), std::string::npos);
  LedgerAgrees();
  // That one is then refused whole on its own.
  EXPECT_EQ(Run(Path()).etat, IntegResultat::Refuse);
  EXPECT_EQ(ReadAll(Path()), titre);
  EXPECT_EQ(Postes(), kSain);
}

TEST_F(IntegHostile, ABufferWrittenDuringThePostingPassStays) {
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  const std::string neuf = Hostile("buffer-title-account.Dat");
  // Written in place (the same file, truncated) and written as a new file (renamed over it).
  for (const bool enPlace : {true, false}) {
    SCOPED_TRACE(enPlace ? "in place" : "new file");
    Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
    AuMoment ecrit(AuMoment::PremiereLignePostee, [&] {
      if (enPlace) {
        Write(Path(), neuf);
      } else {
        Write(Path() + ".new", neuf);
        fs::rename(Path() + ".new", Path());
      }
    });
    const std::size_t avant = Movements("VT").size();
    EXPECT_EQ(IntegreTamp(D(), Path(), {}, ecrit).etat, IntegResultat::Integre);
    EXPECT_EQ(Movements("VT").size(), avant + 4);
    EXPECT_EQ(ReadAll(Path()), neuf);
    for (const auto& e : fs::directory_iterator(dir_ + "/01")) {
      EXPECT_EQ(e.path().filename().string().find(".Integre"), std::string::npos);
    }
  }
  // Left alone, the buffer read is the one deleted.
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  EXPECT_EQ(Run(Path()).etat, IntegResultat::Integre);
  EXPECT_FALSE(fs::exists(Path()));
  LedgerAgrees();
}

TEST_F(IntegHostile, AmountsBeyondTheBoundAreRefusedBeforeAnythingIsPosted) {
  for (const char* f :
       {"buffer-17-digit-amount.Dat", "buffer-huge-amount-after-a-sound-entry.Dat"}) {
    SCOPED_TRACE(f);
    Write(Path(), Hostile(f));
    const IntegResultat r = Run(Path());
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_TRUE(Postes().empty());
    EXPECT_EQ(ReadAll(Path()), Hostile(f));
    const std::vector<std::string> m = Messages(r.verification);
    EXPECT_NE(std::find(m.begin(), m.end(), "Montant Trop Grand (13 Chiffres au Plus)"), m.end());
    for (const IntegErreur& e : r.verification.erreurs) {
      if (e.message == "Montant Trop Grand (13 Chiffres au Plus)") {
        EXPECT_TRUE(e.bloquante);
      }
    }
  }
  // The largest amount of 13 digits is posted, and traced in full.
  L a, b;
  a.account = "41110001";
  a.amount = "9999999999999.99";
  b.account = "512";
  b.sense = "C";
  b.amount = "9999999999999.99";
  IntegParams p;
  p.trace = true;
  EXPECT_EQ(Run(Buffer({Movement(a), Movement(b), EndLine()}), p).etat, IntegResultat::Integre);
  const std::string trace = ReadAll(CheminTraceInteg());
  EXPECT_NE(trace.find("D 9999999999999.99 - Ecriture 1"), std::string::npos) << trace;
  LedgerAgrees();
}

// Buffers of limit amounts whose totals pass the bound of every amount: balanced ones, ones whose
// sums in doubles lose their cents (a balance off by a cent that reads as zero), and ones whose
// 64-bit sums would wrap. Refused before anything is posted, on the line where a total passes,
// told once; the buffer and the ledger's files stay as they were.
TEST_F(IntegHostile, TotalsPastTheBoundAreRefusedBeforeAnythingIsPosted) {
  const auto mouvement = [](bool debit, const std::string& montant) {
    L l;
    l.account = debit ? "41110001" : "512";
    l.sense = debit ? "D" : "C";
    l.amount = montant;
    return Movement(l);
  };
  const std::string limite = "9999999999999.99";
  const auto lignes = [&](bool debit, const std::string& montant, int fois) {
    return std::vector<std::string>(static_cast<std::size_t>(fois), mouvement(debit, montant));
  };
  const auto joint = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    r.push_back(EndLine());
    return r;
  };
  const struct {
    const char* nom;
    std::vector<std::string> tampon;
    std::string message;
    std::int32_t ligne;
  } cas[] = {
      {"balanced, two limits a side", joint({lignes(true, limite, 2), lignes(false, limite, 2)}),
       "Total des D\xE9"
       "bits Trop Grand (13 Chiffres au Plus)",
       2},
      {"a cent lost in doubles",
       joint({lignes(true, limite, 1000), lignes(false, limite, 999),
              lignes(false, "9999999999999.98", 1)}),
       "Total des D\xE9"
       "bits Trop Grand (13 Chiffres au Plus)",
       2},
      {"credits first", joint({lignes(false, limite, 3), lignes(true, limite, 3)}),
       "Total des Cr\xE9"
       "dits Trop Grand (13 Chiffres au Plus)",
       2},
      {"wrapped past 2^64",
       joint({lignes(true, limite, 18447), lignes(true, "0.01", 1),
              lignes(false, "2559262904299.38", 1)}),
       "Total des D\xE9"
       "bits Trop Grand (13 Chiffres au Plus)",
       2},
  };
  const std::map<std::string, std::string> avant = DataFiles();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string tampon = ReadAll(Buffer(c.tampon));
    const IntegResultat r = Run(Path());
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_TRUE(Postes().empty());
    EXPECT_EQ(ReadAll(Path()), tampon);
    const std::vector<const IntegErreur*> totaux = TropGrand(r.verification);
    ASSERT_EQ(totaux.size(), 1u) << "told once";
    EXPECT_EQ(totaux[0]->message, c.message);
    EXPECT_EQ(totaux[0]->ligne, c.ligne);
    EXPECT_TRUE(totaux[0]->bloquante);
    EXPECT_TRUE(DataFiles() == avant);
  }
}

// The ledger's kept totals, summed with the file's: a file taking an account's total to
// 9 999 999 999 999.99 is posted to the cent; one taking the total of an account, of a title
// account or of a month one cent further is refused on that line, told once, nothing posted.
TEST_F(IntegHostile, AKeptTotalReachingTheBoundRefusesTheFileBeforeAnythingIsPosted) {
  Buffer({Movement("41100001", "D", "9999999999999.98"), Movement("512", "C", "9999999999999.98"),
          Movement("41100001", "D", "0.01"), Movement("512", "C", "0.01"), EndLine()});
  const IntegResultat premier = Run(Path());
  ASSERT_EQ(premier.etat, IntegResultat::Integre) << premier.message;
  EXPECT_EQ(Pc("41100001").debit, 9999999999999.99);
  EXPECT_EQ(Pc("4").debit, 9999999999999.99);
  EXPECT_EQ(Pc("512").credit, 9999999999999.99);
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  LedgerAgrees();
  const std::size_t postes = Postes().size();

  const struct {
    const char* nom;
    std::vector<std::string> tampon;
    std::string compte;
    std::int32_t ligne;
  } cas[] = {
      {"the account",
       {Movement("41100001", "D", "0.01"), Movement("60100000", "C", "0.01")},
       "41100001",
       1},
      {"a title account",
       {Movement("41100002", "D", "0.01"), Movement("60100000", "C", "0.01")},
       "411",
       1},
      {"the other side",
       {Movement("60100000", "D", "0.01"), Movement("512", "C", "0.01")},
       "512",
       2},
      {"a negative credit posted as a debit",
       {Movement("60100000", "D", "-5.00"), Movement("41100001", "C", "-5.00")},
       "41100001",
       2},
  };
  const std::map<std::string, std::string> avant = DataFiles(true);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<std::string> lignes = c.tampon;
    lignes.push_back(EndLine());
    const std::string tampon = ReadAll(Buffer(lignes));
    const IntegResultat r = Run(Path());
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_EQ(Postes().size(), postes);
    EXPECT_EQ(ReadAll(Path()), tampon);
    const std::vector<const IntegErreur*> cumuls = TropGrand(r.verification);
    ASSERT_EQ(cumuls.size(), 1u) << "told once";
    EXPECT_EQ(cumuls[0]->message, MessageCumulTropGrand(c.compte));
    EXPECT_EQ(cumuls[0]->ligne, c.ligne);
    EXPECT_TRUE(cumuls[0]->bloquante);
    EXPECT_TRUE(DataFiles(true) == avant);
  }
  LedgerAgrees();
}

TEST_F(IntegHostile, AWriteRefusedByTheDiskStopsTheRunWithoutAnException) {
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  int writes = 0;
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
    // The fourth movement record (the data file: an index that cannot be written ends the
    // program on the anomaly road, with the rebuild mark).
    return path.find("Ecrit.Dat") != std::string::npos && ++writes > 3;
  });
  IntegResultat r;
  EXPECT_NO_THROW(r = Run(Path()));
  RecordFileService::SetWriteFault({});
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_TRUE(r.arretSurFaute);
  EXPECT_NE(r.message.find("Int\xE9gration Arr\xEAt\xE9"
                           "e"),
            std::string::npos)
      << r.message;
  EXPECT_TRUE(fs::exists(Path())) << "the buffer is kept";
  const IntegInterrompue i = LitTraceInteg();
  EXPECT_TRUE(i.interrompue);
  // The lines before the one cut short are posted, that one is said to be in progress.
  ASSERT_EQ(i.enCours.size(), 1u);
  EXPECT_GE(i.enCours[0], 2);
  std::vector<std::int32_t> avant;
  for (std::int32_t k = 1; k < i.enCours[0]; ++k) avant.push_back(k);
  EXPECT_EQ(i.integrees, avant);
}

// A buffer whose folder or file refuses to let it go (a share, an exchange folder the user may
// only read, a file made immutable): once integrated it is said so, with the reason, it stays, and
// the trace keeps it as integrated: the same file integrated again is refused, nothing posted
// twice, unless the user says so.
TEST_F(IntegHostile, ABufferThatCannotBeDeletedIsSaidAndNeverIntegratedTwice) {
  class Undeletable : public FileLayer {
   public:
    int Rename(const std::string& from, const std::string& to) override {
      if (from.find("TampCG.Dat") == std::string::npos) return FileLayer::Rename(from, to);
      errno = EPERM;
      return -1;
    }
  };
  const std::string buffer = Hostile("buffer-two-sound-entries.Dat");
  Write(Path(), buffer);
  const std::shared_ptr<FileLayer> before = SetFileLayer(std::make_shared<Undeletable>());
  IntegResultat r;
  {
    UpdateNotices notices;
    r = Run(Path());
  }
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_NE(r.detail.find("a \xE9t\xE9 int\xE9gr\xE9, mais n'a pas pu \xEAtre supprim\xE9 : "),
            std::string::npos)
      << r.detail;
  EXPECT_NE(r.detail.find(Utf8ToCp1252(std::strerror(EPERM))), std::string::npos) << r.detail;
  EXPECT_EQ(ReadAll(Path()), buffer) << "the buffer stays as it was";
  EXPECT_EQ(Postes(), kSain);
  const IntegInterrompue i = LitTraceInteg();
  EXPECT_FALSE(i.interrompue);
  EXPECT_TRUE(i.nonSupprime);
  // The same file again, then once more after the company's files were closed: refused.
  for (int again = 0; again < 2; ++again) {
    IntegResultat second;
    {
      UpdateNotices notices;
      second = Run(Path());
    }
    EXPECT_EQ(second.etat, IntegResultat::Refuse);
    EXPECT_NE(second.message.find("D\xE9j\xE0 Int\xE9gr\xE9"), std::string::npos) << second.message;
    EXPECT_EQ(Postes(), kSain) << "posted twice";
    EXPECT_TRUE(LitTraceInteg().nonSupprime);
    rf_.FermeTout();
    D().DeclareFichiersCg();
  }
  SetFileLayer(before);
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  // Said to go on by the user: integrated again (the user's choice), and deleted this time.
  IntegParams encore;
  encore.encore = true;
  {
    UpdateNotices notices;
    EXPECT_EQ(Run(Path(), encore).etat, IntegResultat::Integre);
  }
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_EQ(Postes().size(), 2 * kSain.size());
  EXPECT_FALSE(LitTraceInteg().nonSupprime);
}

TEST_F(IntegHostile, ALinkInASearchedFolderIsNeverFollowed) {
  const std::string echange = dir_ + "/echange";
  const std::string ailleurs = dir_ + "/ailleurs";
  fs::create_directories(echange);
  fs::create_directories(ailleurs + "/02");
  Write(ailleurs + "/secret.txt", Hostile("buffer-two-sound-entries.Dat"));
  Write(ailleurs + "/02/02TampCG.Dat", Hostile("buffer-two-sound-entries.Dat"));
  Write(CheminDossiersInterface(), echange + "\n");
  // A link as the buffer, and a link as the company's sub-folder.
  fs::create_symlink(ailleurs + "/secret.txt", echange + "/01TampCG.Dat");
  fs::create_symlink(ailleurs + "/02", echange + "/02");
  EXPECT_TRUE(ChercheCandidats("01").empty());
  EXPECT_TRUE(ChercheCandidats("02").empty());
  EXPECT_TRUE(ChercheTousCandidats().empty());
  // Named directly, the link is not read either: nothing of the file goes to the anomalies.
  const IntegResultat r = Run(echange + "/01TampCG.Dat");
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_TRUE(Postes().empty());
  EXPECT_EQ(AnomalyLog().find("Facture"), std::string::npos);
  // A real file beside them is found.
  Write(echange + "/03TampCG.Dat", Hostile("buffer-two-sound-entries.Dat"));
  const std::vector<CandidatTamp> c = ChercheTousCandidats();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(fs::path(c[0].chemin).filename(), "03TampCG.Dat");
  // A searched folder of the data folder that is itself a link is not searched at all: the
  // integration would delete a buffer posted from it where the link points.
  Write(ailleurs + "/04TampCG.Dat", Hostile("buffer-two-sound-entries.Dat"));
  fs::create_symlink(ailleurs, KyDec().DirFich() + "echange-lien");
  Write(CheminDossiersInterface(), echange + "\nechange-lien\n");
  EXPECT_EQ(DossiersInterface(), std::vector<std::string>{echange + "/"});
  EXPECT_TRUE(ChercheCandidats("04").empty());
  EXPECT_EQ(ChercheTousCandidats().size(), 1u);
}

// The integration's trace is read and written by its name: a link planted there is refused,
// nothing is posted and the file it points to stays as it was.
TEST_F(IntegHostile, ALinkPlantedAtTheTraceIsNeitherReadNorWritten) {
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  const std::string autre = dir_ + "/secret.txt";
  Write(autre, "secret");
  fs::create_symlink(autre, CheminTraceInteg());
  std::string dit;
  try {
    const IntegResultat r = Run(Path());
    EXPECT_NE(r.etat, IntegResultat::Integre);
    dit = r.message + " " + r.detail;
  } catch (const KyError& e) {
    dit = e.Description();
  }
  EXPECT_NE(dit.find(CheminTraceInteg() + " est un lien"), std::string::npos) << dit;
  EXPECT_TRUE(Postes().empty());
  EXPECT_EQ(ReadAll(autre), "secret");
  EXPECT_TRUE(fs::is_symlink(CheminTraceInteg()));
}

TEST_F(IntegHostile, ControlBytesOfALabelAreBlankedByTheReader) {
  L a, b;
  a.account = "41110001";
  a.label = "Fac\ttu\x1bre";
  a.name = "Nom\rX";
  b.account = "512";
  b.sense = "C";
  const TampLigne l = LireLigneTamp(Movement(a), 1);
  EXPECT_EQ(TrimEnd(l.libelle), "Fac tu re");
  EXPECT_EQ(TrimEnd(l.nomCompte), "Nom X");
  EXPECT_EQ(Run(Buffer({Movement(a), Continuation("Suite\x07"), Movement(b), EndLine()})).etat,
            IntegResultat::Integre);
  EXPECT_EQ(Labels(Movements("VT")[0]), "[Fac tu re,Suite]");
}

TEST_F(IntegHostile, ADamagedTraceIsToldNeverFatal) {
  struct Cas {
    std::string nom, trace, defaut;
  };
  const std::string tete = "Int\xE9gration du Fichier d'Interface : " + Path() + "\r\n";
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  const std::string empreinte = "Empreinte : " + EmpreinteTamp(Path()) + "\r\n";
  const Cas cas[] = {
      {"two thousand million lines", Hostile("integration-trace-2e9-lines.txt"),
       "nombre de lignes illisible"},
      {"a count beyond int", tete + empreinte + "Lignes : 99999999999999999999\r\n",
       "nombre de lignes illisible"},
      {"a count that is not the buffer's", tete + empreinte + "Lignes : 40\r\nLigne 1 en cours\r\n",
       "le fichier d'interface a 4 lignes, la trace en annonce 40"},
      {"a line beyond the count",
       tete + "Empreinte : 0\r\nLignes : 4\r\nLigne 9 int\xE9gr\xE9"
              "e : x\r\n",
       "la ligne 9 est au-del\xE0 des 4 lignes annonc\xE9"
       "es"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Write(CheminTraceInteg(), c.trace);
    IntegInterrompue i;
    ASSERT_NO_THROW(i = LitTraceInteg());
    EXPECT_TRUE(i.interrompue);
    EXPECT_NE(i.defaut.find(c.defaut), std::string::npos) << i.defaut;
    const std::string m = i.Message();
    EXPECT_LT(m.size(), 2000u);
    EXPECT_NE(m.find("endommag\xE9"
                     "e"),
              std::string::npos)
        << m;
  }
  // A sound trace tells the lines not posted as ranges.
  Write(CheminTraceInteg(), tete + empreinte +
                                "Lignes : 4\r\nLigne 1 int\xE9gr\xE9"
                                "e : x\r\nLigne 2 en cours\r\n");
  const IntegInterrompue i = LitTraceInteg();
  EXPECT_EQ(i.defaut, "");
  EXPECT_NE(i.Message().find("Lignes non int\xE9gr\xE9"
                             "es : 3 \xE0 4."),
            std::string::npos)
      << i.Message();
}

TEST_F(IntegHostile, TheTraceOfARunCutShortSaysWhereItGoesOn) {
  // The buffer of two entries of two lines each.
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  const std::string tete = "Int\xE9gration du Fichier d'Interface : " + Path() + "\r\n" +
                           "Empreinte : " + EmpreinteTamp(Path()) +
                           "\r\nLignes : 4\r\nParam\xE8tres : " + TexteParamsInteg({}) + "\r\n";
  auto faite = [](int n) {
    return "Ligne " + std::to_string(n) +
           " int\xE9gr\xE9"
           "e : x\r\n";
  };
  struct Cas {
    std::string nom, trace;
    std::int32_t reprise, anterieures;
  };
  const Cas cas[] = {
      {"nothing posted", tete, 1, 0},
      {"the first entry posted", tete + faite(1) + faite(2), 3, 0},
      {"every line posted, the end not written", tete + faite(1) + faite(2) + faite(3) + faite(4),
       5, 0},
      {"a resumed run cut again",
       tete +
           "Reprise \xE0 la ligne 3 : lignes 1 \xE0 2 int\xE9gr\xE9"
           "es auparavant\r\n" +
           faite(3) + faite(4),
       5, 2},
      {"a line posted after one that was not", tete + faite(1) + faite(3), 0, 0},
      {"a line left in part", tete + faite(1) + "Ligne 2 en cours\r\n", 0, 0},
      {"a resumption beyond the lines", tete + "Reprise \xE0 la ligne 9 : x\r\n", 0, 8},
      {"another buffer",
       "Int\xE9gration du Fichier d'Interface : " + Path() + "\r\nEmpreinte : 0\r\nLignes : 4\r\n" +
           faite(1) + faite(2),
       0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Write(CheminTraceInteg(), c.trace);
    const IntegInterrompue i = LitTraceInteg();
    EXPECT_TRUE(i.interrompue);
    EXPECT_EQ(i.reprise, c.reprise);
    EXPECT_EQ(i.anterieures, c.anterieures);
    const std::string m = i.Message();
    if (c.reprise > 0 && c.reprise <= 4) {
      EXPECT_NE(m.find("reprendre \xE0 la ligne " + std::to_string(c.reprise)), std::string::npos)
          << m;
    }
    EXPECT_EQ(m.find("Reconstruisez") == std::string::npos, c.reprise > 0) << m;
  }
  // A resumed run posts the lines from its resumption on, and only those.
  Write(CheminTraceInteg(), tete + faite(1) + faite(2));
  IntegParams p;
  p.reprise = LitTraceInteg().reprise;
  const IntegResultat r = Run(Path(), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(r.mouvements, 2);
  EXPECT_EQ(Postes(), std::vector<std::string>(kSain.begin() + 2, kSain.end()));
  const IntegInterrompue fin = LitTraceInteg();
  EXPECT_FALSE(fin.interrompue);
  EXPECT_EQ(fin.anterieures, 2);
  EXPECT_EQ(fin.integrees, (std::vector<std::int32_t>{3, 4}));
}

// A run cut short goes on only with the distribution and the translations it posted with: with
// others, its last lines would be posted otherwise than its first ones. The trace keeps them;
// the resume with others is refused, nothing posted, the buffer and the trace as they were.
TEST_F(IntegHostile, TheResumeTakesTheParametersOfTheRunCutShort) {
  Write(Path(), Hostile("buffer-two-sound-entries.Dat"));
  IntegParams coupe;  // the run cut short: F4 with a table of both accounts
  coupe.repartition = ModeRepartition::Part;
  coupe.table = {{"41110001", 100}, {"512", 100}};
  EXPECT_EQ(TexteParamsInteg(IntegParams{}), "R\xE9partition Aucune ; Journaux [] ; Colonnes []");
  const std::string texte = TexteParamsInteg(coupe);
  ASSERT_EQ(texte.substr(0, 17), "R\xE9partition Part ");
  EXPECT_EQ(texte.substr(33), " ; Journaux [] ; Colonnes []");
  const std::string trace = "Int\xE9gration du Fichier d'Interface : " + Path() +
                            "\r\nEmpreinte : " + EmpreinteTamp(Path()) +
                            "\r\nLignes : 4\r\nParam\xE8tres : " + texte +
                            "\r\nLigne 1 int\xE9gr\xE9"
                            "e : x\r\nLigne 2 int\xE9gr\xE9"
                            "e : x\r\n";
  Write(CheminTraceInteg(), trace);
  const IntegInterrompue avant = LitTraceInteg();
  ASSERT_EQ(avant.reprise, 3);
  EXPECT_EQ(avant.parametres, texte);
  EXPECT_NE(avant.Message().find("Elle avait \xE9t\xE9 lanc\xE9"
                                 "e avec la r\xE9partition F4"),
            std::string::npos)
      << avant.Message();

  struct Cas {
    std::string nom;
    std::function<void(IntegParams&)> change;
    std::string dit;  // in what the user is told
  };
  const Cas cas[] = {
      {"no distribution", [](IntegParams& p) { p = IntegParams{}; },
       "elle a \xE9t\xE9 faite avec la r\xE9partition F4 (part de chaque compte), celle-ci le "
       "serait sans r\xE9partition"},
      {"the complement", [](IntegParams& p) { p.repartition = ModeRepartition::Complement; },
       "celle-ci le serait avec la r\xE9partition F5 (part compl\xE9mentaire)"},
      {"another table", [](IntegParams& p) { p.table[1].pourcentage = 50; },
       "le fichier de r\xE9partition " + CheminRepartition() + " a chang\xE9 depuis"},
      {"another account in the table", [](IntegParams& p) { p.table[1].compte = "530"; },
       "a chang\xE9 depuis"},
      {"other journals", [](IntegParams& p) { p.LJal = "[[VT,AC]]"; },
       "d'autres traductions de journaux et de colonnes"},
      {"other columns", [](IntegParams& p) { p.LCol = "[[[1,2]]]"; },
       "d'autres traductions de journaux et de colonnes"},
      {"indicators of the older buffer", [](IntegParams& p) { p.indicateurO = {3}; },
       "par l'import de TamponCG.Dat (IAT) : relancez-le"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    IntegParams p = coupe;
    c.change(p);
    const std::string ecart = EcartParamsInteg(texte, p);
    EXPECT_NE(ecart.find(c.dit), std::string::npos) << ecart;
    p.reprise = 3;
    const IntegResultat r = Run(Path(), p);
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_EQ(r.message, "Reprise de l'Int\xE9gration Impossible : " + ecart + ".");
    EXPECT_TRUE(Movements("VT").empty());
    EXPECT_EQ(ReadAll(CheminTraceInteg()), trace);
    EXPECT_EQ(ReadAll(Path()), Hostile("buffer-two-sound-entries.Dat"));
  }
  // A trace that does not say them, or that does not resume at the line asked: refused too.
  EXPECT_EQ(EcartParamsInteg("", coupe),
            "sa trace ne dit pas avec quels param\xE8tres elle a \xE9t\xE9 faite");
  IntegParams ailleurs = coupe;
  ailleurs.reprise = 2;
  EXPECT_EQ(Run(Path(), ailleurs).message,
            "Reprise de l'Int\xE9gration Impossible : la trace de l'int\xE9gration interrompue ne "
            "la permet pas \xE0 la ligne 2.");
  EXPECT_TRUE(Movements("VT").empty());
  // With the same ones, the run goes on at line 3.
  IntegParams meme = coupe;
  meme.reprise = 3;
  const IntegResultat r = Run(Path(), meme);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Postes(), std::vector<std::string>(kSain.begin() + 2, kSain.end()));
  EXPECT_FALSE(LitTraceInteg().interrompue);
  EXPECT_EQ(LitTraceInteg().parametres, texte);
}

}  // namespace
}  // namespace ky::testing

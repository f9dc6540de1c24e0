// The opening of a new exercise: each asset carried over (cumul, new dotation, exceptional ones
// listed, disposed ones removed with their keys), the exercise opened kept so that it is never
// opened twice, the program on the in-memory screen, and a run killed at every write undone at
// the next start, the register then exactly as before and the opening run again as if never cut.
#include "assets/opening/immo_opening.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/register/immo_register_fixture.h"
#include "platform/base/run_mark.h"
#include "print/report/report_life.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

// The rule of an exercise that would leave one between never opened, without the screen: the
// new exercise may start at the latest on the day a year after the first day of the last one
// opened.
TEST(OpeningRule, AnExerciseLeavingOneBetweenIsRefused) {
  DateService ds;
  const auto jour = [&ds](const char* d) { return ds.DateTexteNo(d); };
  struct Case {
    const char* dernier;  // first day of the last exercise opened, "" for none
    const char* debut;    // first day of the new one
    const char* suivant;  // the latest it may start on, "" when accepted
  } cases[] = {
      {"01/01/2027", "01/01/2028", ""},            // the next one
      {"01/01/2027", "01/01/2029", "01/01/2028"},  // a year left between
      {"01/01/2027", "02/01/2028", "01/01/2028"},  // one day too late
      {"01/01/2027", "01/07/2027", ""},            // a shorter exercise after it
      {"01/07/2027", "01/07/2028", ""},            // exercises from July
      {"01/07/2027", "01/01/2029", "01/07/2028"},
      {"01/01/2027", "01/01/2027", ""},  // the same one: refused elsewhere
      {"", "01/01/2040", ""},            // nothing opened yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dernier) + " -> " + c.debut);
    const std::int32_t dernier = *c.dernier ? jour(c.dernier) : 0;
    const std::string texte = TexteSaut(dernier, jour(c.debut), "D1", "D2");
    if (!*c.suivant) {
      EXPECT_EQ(texte, "");
      continue;
    }
    EXPECT_EQ(texte,
              "Les Dotations des Immobilisations sont celles de l'Exercice commençant le @"_cp +
                  c.dernier + "@ : l'Exercice suivant commence au plus tard le @" + c.suivant +
                  "@, et l'Exercice du D1 au D2 laisserait sans Dotation reportée les Exercices "
                  "entre eux. Rien n'a été changé. Ouvrez les Exercices un à un : portez d'abord "
                  "les Dates de l'Entreprise sur l'Exercice qui suit le @"_cp +
                  c.dernier +
                  "@ (Entrée Entreprise, Raccourci @ EE @), ouvrez-le (Raccourci @ ONE @), puis "
                  "passez au suivant."_cp);
  }
}

class Opening : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    Data().Blank(ImmoFile::Parimo);
    Data().buf.CEIMO = "01";
    Data().buf.LINTANA = Fit("[]", 100);
    Data().buf.COMPTA = "O";
    Data().Cree(ImmoFile::Parimo);
  }
  // The assets as stored at the end of 2006; the company's exercise is now 2007.
  void Register() {
    lin = Save(Actif("MAT", "00001", "01/01/2001", "L", 2000, 10, 1000, 200, "[AB]"));
    e1 = Save(Actif("BUR", "00001", "01/01/2003", "E", 5000, 0, 4000, 700));
    e2 = Save(Actif("BUR", "00002", "01/01/2003", "E", 5000, 0, 4500, 500));
    e3 = Save(Actif("BUR", "00003", "01/01/2003", "E", 5000, 0, 1000, 500));
    FicheImmo veille = Actif("MAT", "00002", "01/01/2004", "L", 1000, 20, 400, 200, "[CD]");
    veille.DATCES = "31/12/2006";
    Save(veille);
    FicheImmo premier = Actif("MAT", "00003", "01/01/2004", "L", 1000, 20, 400, 200);
    premier.DATCES = "01/01/2007";
    jour1 = Save(premier);
  }
  std::string Stored(ImmoFile f, std::int32_t e) {
    std::string t;
    RecordFileService().LireFichier(Data().NF(f), e, t);
    return t;
  }
  std::vector<std::string> Records(ImmoFile f) {
    std::vector<std::string> out;
    for (std::int32_t e = 1; e <= RecordFileService().NbEnr(Data().NF(f)); ++e) {
      out.push_back(Stored(f, e));
    }
    return out;
  }
  // Every index of the assets, key=number, in key order.
  std::vector<std::string> AllKeys() {
    std::vector<std::string> out;
    for (ImmoIndex i : {ImmoIndex::Immo, ImmoIndex::Immoa, ImmoIndex::Immon}) {
      for (const std::string& k : Keys(i)) out.push_back(k);
      out.push_back("--");
    }
    return out;
  }
  std::string Opened() {
    std::string t;
    std::int32_t n = 0;
    DateService().DateStockNo(Read(ImmoFile::Parimo, ImmoIndex::Parimo, "01")->DEBEXOUV, t, n);
    return t;
  }
  // "O" ended with Enter to the dates.
  void Confirm() {
    scripted->Type("O");
    scripted->Key(kEnter);
  }
  std::vector<std::string> OpeningMessages() const {
    std::vector<std::string> out;
    for (const NotedMessage& m : messages->noted) {
      if (m.title == "Ouverture nouvel exercice") out.push_back(m.type + "|" + m.text);
    }
    return out;
  }

  std::int32_t lin = 0, e1 = 0, e2 = 0, e3 = 0, jour1 = 0;
};

TEST_F(Opening, EachAssetIsCarriedIntoTheNewExercise) {
  Register();
  const ResultatOuverture r = OuvreExercice(Data(), etat.exer);
  ASSERT_EQ(r.etat, ResultatOuverture::Ouvert);
  EXPECT_EQ(r.reportes, 5);
  EXPECT_EQ(r.supprimes, 1);
  struct Case {
    const char* name;
    std::int32_t E;
    long cumul, dot;
  };
  const Case cases[] = {
      {"linear", lin, 120000, 20000},
      {"exceptional, the rest below its dotation", e1, 470000, 30000},
      {"exceptional, depreciated", e2, 500000, 0},
      {"exceptional, the same dotation", e3, 150000, 50000},
      {"disposed of on the first day", jour1, 60000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data().Lire(ImmoFile::Immo, c.E);
    EXPECT_EQ(Cents(Data().buf.CUMAMO), c.cumul);
    EXPECT_EQ(Cents(Data().buf.DOTAMO), c.dot);
  }
  // The exceptional ones with something left, for their new dotation to be typed.
  ASSERT_EQ(r.exceptionnels.size(), 2u);
  EXPECT_EQ(r.exceptionnels[0].NUMNATI, "00001");
  EXPECT_EQ(std::lround(r.exceptionnels[0].cumul * 100), 470000);
  EXPECT_EQ(r.exceptionnels[1].NUMNATI, "00003");
  // Disposed of the day before: gone, with its keys.
  EXPECT_FALSE(Asset("MAT", "00002").has_value());
  for (const std::string& k : AllKeys()) EXPECT_EQ(k.find("CD    "), std::string::npos) << k;
  EXPECT_EQ(Keys(ImmoIndex::Immon).size(), 5u);
  EXPECT_EQ(Opened(), "01/01/2007");
  EXPECT_FALSE(fs::exists(CheminJournalOuverture()));
  EXPECT_TRUE(RecordFileService().ListeFichiers(kd.DirEnt() + "*.ouv") == "[]");
}

TEST_F(Opening, AnExerciseIsOpenedOnceAndNeverBeforeTheLastOne) {
  Register();
  ASSERT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Ouvert);
  const std::vector<std::string> apres = Records(ImmoFile::Immo);
  EXPECT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::DejaOuvert);
  EXPECT_EQ(Records(ImmoFile::Immo), apres);

  // The company's dates moved back a year: refused as well.
  kd.Entreprise("01", "ESSAI", "01/01/2006", "31/12/2006", "", Day("01/01/2006"), Day("31/12/2006"),
                0, "", "");
  Exercice();
  EXPECT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Anterieure);
  EXPECT_EQ(Records(ImmoFile::Immo), apres);
  EXPECT_EQ(Opened(), "01/01/2007");
}

TEST_F(Opening, NothingChangesUnlessTheDatesAreConfirmedWithEnter) {
  Register();
  const std::vector<std::string> avant = Records(ImmoFile::Immo);
  struct Case {
    const char* name;
    const char* typed;
    int key;
  };
  for (const Case& c : {Case{"no", "N", kEnter}, Case{"yes ended by up arrow", "O", kUp}}) {
    SCOPED_TRACE(c.name);
    watching->watch = {"LES NOUVELLES DATES D'EXERCICE SONT : 01/01/2007 AU 31/12/2007",
                       "Si Ces Dates sont Incorrectes, Modifiez les en Entrée Entreprise"_cp,
                       "Est-ce Correct ?"};
    scripted->Type(c.typed);
    scripted->Key(c.key);
    Run([&] { OuvNouvExer(Data(), etat.exer); });
    for (const std::string& w : watching->watch) EXPECT_TRUE(w.empty()) << w;
    EXPECT_EQ(Records(ImmoFile::Immo), avant);
    EXPECT_TRUE(Documents().empty());
  }
  // The warning, then what was (not) done, each time.
  const auto m = OpeningMessages();
  ASSERT_EQ(m.size(), 4u);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(m[i].rfind("Information|Attention : ce programme ajoute la Dotation", 0), 0u);
    EXPECT_NE(m[i].find("une seconde ouverture du même Exercice est refusée"_cp),
              std::string::npos);
    EXPECT_EQ(m[i].find("doubler"), std::string::npos);
    EXPECT_EQ(m[i + 1],
              "Information|Dates non confirmées : l'Ouverture n'a pas été faite, rien n'a été "
              "changé."_cp);
  }
}

TEST_F(Opening, TheExceptionalAssetsAreListedForTheirDotationToBeTyped) {
  Register();
  const ResultatOuverture r = OuvreExercice(Data(), etat.exer);
  report::Imp().ModesDemandes = "[Imprimante]";
  EdtExceptionnels(r, {.NumPage = true, .PasChoixMode = true});
  EdtExceptionnels(ResultatOuverture{}, {.NumPage = true, .PasChoixMode = true});
  const auto docs = Printed();
  ASSERT_EQ(docs.size(), 2u);
  auto has = [](const std::vector<std::string>& l, const std::string& t) {
    return std::find_if(l.begin(), l.end(), [&](const std::string& x) {
             return x.find(t) != std::string::npos;
           }) != l.end();
  };
  for (const auto& l : docs) {
    EXPECT_TRUE(has(l, "LISTEDESAMORTISSEMENTSEXCEPTIONNELSARENSEIGNER"));
    EXPECT_TRUE(has(l, "ExerciceenCoursàSaisir"_cp));
  }
  // Nature, number (a number column), acquisition, cumul; the last column left empty.
  EXPECT_TRUE(has(docs[0], "BUR101/01/034700.00"));
  EXPECT_TRUE(has(docs[0], "BUR301/01/031500.00"));
  EXPECT_FALSE(has(docs[0], "5000.00"));
  EXPECT_FALSE(has(docs[1], "BUR"));
}

TEST_F(Opening, TheProgramOpensOnceThenRefuses) {
  Register();
  Confirm();
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  EXPECT_EQ(Opened(), "01/01/2007");
  Data().Lire(ImmoFile::Immo, lin);
  EXPECT_EQ(Cents(Data().buf.CUMAMO), 120000);
  // It says what it did.
  ASSERT_EQ(OpeningMessages().size(), 2u);
  EXPECT_EQ(OpeningMessages()[1],
            "Information|Exercice du @01/01/2007 au 31/12/2007@ ouvert dans les Immobilisations : "
            "5 Immobilisations reportées (Dotation de l'Exercice clos ajoutée au Cumul, Dotation "
            "du nouvel Exercice calculée), 1 cédée avant l'Exercice retirée du Registre. 2 "
            "Amortissements Exceptionnels à renseigner (liste éditée) : saisissez la Dotation du "
            "nouvel Exercice en Saisie des Immobilisations (Raccourci @ SI @)."_cp);

  // Again: refused before the dates are asked.
  const std::vector<std::string> apres = Records(ImmoFile::Immo);
  messages->noted.clear();
  watching->watch = {"Est-ce Correct ?"};
  Confirm();
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  EXPECT_FALSE(watching->watch[0].empty());
  EXPECT_EQ(Records(ImmoFile::Immo), apres);
  const auto m = OpeningMessages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[1].find("L'Exercice commençant le @01/01/2007@ est déjà ouvert"_cp),
            std::string::npos)
      << m[1];
  EXPECT_NE(m[1].find("Raccourci @ CLO @, ou Entrée Entreprise, Raccourci @ EE @"_cp),
            std::string::npos)
      << m[1];
}

// The company's dates not moved since the assets were entered: the opening would add the
// exercise's dotations to their cumul. It is refused, by the procedure and by the program, as
// often as it is asked for, nothing changes, and the refusal says to move the dates first.
class NotMoved : public Opening {
 protected:
  void RefusedTwiceEach(ResultatOuverture::Etat attendu, const std::string& message) {
    const std::vector<std::string> avant = Records(ImmoFile::Immo);
    const std::vector<std::string> cles = AllKeys();
    const std::vector<std::string> parametres = Records(ImmoFile::Parimo);
    const std::size_t documents = Documents().size();
    auto inchange = [&] {
      EXPECT_EQ(Records(ImmoFile::Immo), avant);
      EXPECT_EQ(AllKeys(), cles);
      EXPECT_EQ(Records(ImmoFile::Parimo), parametres);
      EXPECT_EQ(Documents().size(), documents);
      EXPECT_FALSE(fs::exists(CheminJournalOuverture()));
    };
    for (int fois = 1; fois <= 2; ++fois) {
      SCOPED_TRACE("procedure, run " + std::to_string(fois));
      const ResultatOuverture r = OuvreExercice(Data(), etat.exer);
      EXPECT_EQ(r.etat, attendu);
      EXPECT_EQ(r.reportes, 0);
      inchange();
    }
    for (int fois = 1; fois <= 2; ++fois) {
      SCOPED_TRACE("program, run " + std::to_string(fois));
      messages->noted.clear();
      watching->watch = {"Est-ce Correct ?"};
      Confirm();
      Run([&] { OuvNouvExer(Data(), etat.exer); });
      EXPECT_FALSE(watching->watch[0].empty()) << "the dates were asked";
      inchange();
      const auto m = OpeningMessages();
      ASSERT_EQ(m.size(), 2u);
      EXPECT_EQ(m[1], "Avertissement|" + message);
    }
    Data().Lire(ImmoFile::Immo, lin);
    EXPECT_EQ(Cents(Data().buf.CUMAMO), 100000);
    EXPECT_EQ(Cents(Data().buf.DOTAMO), 20000);
  }
  // Once the dates are moved to 2008 the same register opens, each dotation taken in once.
  void MovedThenOpened() {
    kd.Entreprise("01", "ESSAI", "01/01/2008", "31/12/2008", "", Day("01/01/2008"),
                  Day("31/12/2008"), 0, "", "");
    Exercice();
    ASSERT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Ouvert);
    const auto ouvert = Asset("MAT", "00010");
    ASSERT_TRUE(ouvert.has_value());
    EXPECT_EQ(Cents(ouvert->CUMAMO), 96000);
    EXPECT_EQ(Cents(ouvert->DOTAMO), 120000);
    EXPECT_EQ(Opened(), "01/01/2008");
  }
  static std::string Deplacez() {
    return " Pour ouvrir le nouvel Exercice, portez d'abord les Dates de l'Entreprise sur cet "
           "Exercice (Clôture Annuelle, Raccourci @ CLO @, ou Entrée Entreprise, Raccourci @ "
           "EE @), puis relancez l'Ouverture (Raccourci @ ONE @)."_cp;
  }
};

// An asset typed in the asset screen keeps the exercise its dotation was computed for, when the
// register kept none yet: that exercise counts as opened.
TEST_F(NotMoved, AnAssetTypedInTheScreenKeepsItsExercise) {
  Register();
  EXPECT_EQ(Opened(), "");
  // 6,000.00 linear at 20 % acquired 15/03/2007.
  PrinterOnly();
  scripted->Key(kEnter);  // the period
  Field("MAT");
  Field("00010");
  Field("15032007");
  Enters(3);
  scripted->Key(kEnter);  // not disposed of
  Field("6000");
  Field("L");
  Field("20");
  Enters(2);           // the cumul, the dotation as computed: saved
  scripted->Key(kUp);  // the next nature: up leaves
  Run([&] { EntImo(Data(), etat.titres, etat.exer, etat.compta); });
  const auto neuf = Asset("MAT", "00010");
  ASSERT_TRUE(neuf.has_value()) << Dump();
  EXPECT_EQ(Cents(neuf->CUMAMO), 0);
  EXPECT_EQ(Cents(neuf->DOTAMO), 96000);
  EXPECT_EQ(Opened(), "01/01/2007");

  RefusedTwiceEach(ResultatOuverture::DejaOuvert,
                   "L'Exercice commençant le @01/01/2007@ est déjà ouvert dans les "
                   "Immobilisations : rien n'a été changé."_cp +
                       Deplacez());
  MovedThenOpened();
}

// Assets stored while no exercise was kept: one acquired in the exercise shows that the
// dotations are already that exercise's.
TEST_F(NotMoved, AnAssetAcquiredInTheExerciseShowsItsDotationIsStored) {
  Register();
  Save(Actif("MAT", "00010", "15/03/2007", "L", 6000, 20, 0, 960));
  ASSERT_EQ(Opened(), "");
  EXPECT_EQ(ControleOuverture(Data(), etat.exer).acquise, "MAT:00010");
  RefusedTwiceEach(ResultatOuverture::DejaCalcule,
                   "Les Dotations des Immobilisations sont déjà celles de l'Exercice du "
                   "@01/01/2007 au 31/12/2007@ (l'Immobilisation MAT:00010 est acquise le "
                   "15/03/2007) : l'ouvrir les ajouterait une seconde fois au Cumul. Rien n'a été "
                   "changé."_cp +
                       Deplacez());
  MovedThenOpened();
}

// The list of the exceptional assets cancelled on its print choice: the opening is done, no
// document is written, and the end message says the list was not printed.
TEST_F(Opening, TheListCancelledOnItsPrintChoiceIsSaidNotPrinted) {
  Register();
  edition::DiscardModeDialog();
  scripted->Type("O");  // the yes ends the answer
  scripted->Type("I");  // the printer ticked, then Esc
  scripted->Key(kEsc);
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  EXPECT_EQ(Opened(), "01/01/2007");
  EXPECT_TRUE(Documents().empty());
  const auto m = OpeningMessages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[1].find("2 Amortissements Exceptionnels à renseigner (liste non éditée : voyez la "
                      "Liste des Immobilisations, Raccourci @ LI @)"_cp),
            std::string::npos)
      << m[1];
}

// ---- Killed at every write -------------------------------------------------------------------

class KilledOpening : public Opening {
 protected:
  static constexpr const char* kMark = "0123456789abcdef0123456789abcdef";
  void SetUp() override {
    Opening::SetUp();
    Register();
    RecordFileService().FermeTout();
    fs::copy(dir / "01", dir / "template", fs::copy_options::recursive);
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    Opening::TearDown();
  }
  void Fresh() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    fs::remove(dir / "01Recons.txt");
    fs::remove_all(dir / "01");
    fs::copy(dir / "template", dir / "01", fs::copy_options::recursive);
    Data().Declare();
  }
  static bool Step(std::int64_t offset, std::size_t size) {
    return size != 0 || offset == -2 || offset == -3;
  }
  struct Etat {
    std::vector<std::string> records, keys, parimo;
    bool operator==(const Etat&) const = default;
  };
  Etat Now() { return {Records(ImmoFile::Immo), AllKeys(), Records(ImmoFile::Parimo)}; }
};

TEST_F(KilledOpening, AtEveryWriteTheRegisterIsUndoneThenOpenedAsIfNeverCut) {
  Fresh();
  const Etat avant = Now();
  int steps = 0;
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t o, std::size_t s) {
    steps += Step(o, s);
    return false;
  });
  ASSERT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Ouvert);
  RecordFileService::SetWriteFault({});
  const Etat apres = Now();
  ASSERT_NE(avant, apres);
  ASSERT_GT(steps, 5);

  for (int kill_at = 1; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    Fresh();
    RecordFileService().FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      Data().Declare();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t o, std::size_t s) {
        if (Step(o, s) && ++n == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      OuvreExercice(Data(), etat.exer);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    if (!WIFSIGNALED(status)) {
      // The last steps (flushes with nothing left to write) may not come: the run ended whole.
      EXPECT_GT(kill_at, steps - 3);
      RecordFileService().FermeTout();
      EXPECT_EQ(RepriseOuverture(), "");
      Data().Declare();
      EXPECT_EQ(Now(), apres);
      break;
    }

    // The next start: the register as before the run, every index holding its records' keys.
    RecordFileService().FermeTout();
    RepriseOuverture();
    Data().Declare();
    EXPECT_EQ(Now(), avant);
    EXPECT_FALSE(fs::exists(CheminJournalOuverture()));
    EXPECT_EQ(RecordFileService().ListeFichiers(kd.DirEnt() + "*.ouv"), "[]");
    // Opened again: as the run that was never cut.
    ASSERT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Ouvert);
    EXPECT_EQ(Now(), apres);
  }
}

// A journal planted in the company folder, or left there by a copy of the folder, never puts a
// file back outside the company folder: refused with its name, nothing touched anywhere. (The
// journals carry the mark beside them, so that what refuses them is the place of their files.)
TEST_F(KilledOpening, APlantedJournalIsRefusedAndNothingIsPutBack) {
  const fs::path company = dir / "01", outside = dir / "dehors";
  const fs::path jnl = CheminJournalOuverture();
  for (Planted p : kEveryPlanting) {
    SCOPED_TRACE(PlantedName(p));
    Fresh();
    RecordFileService().FermeTout();
    fs::create_directories(outside);
    WriteFile(outside / "cible.Dat", "a garder");
    WriteFile(outside / "cible.Dat.ouv", "remplacement");
    WriteFile(company / "01Immo.Dat.ouv", "remplacement");
    WriteFile(company / "01OuvImo.Marque", std::string(kMark) + "\n");
    const std::string head = "Marque=" + std::string(kMark) + "\r\n01/01/2007\r\n";
    switch (p) {
      case Planted::Absolute:
        WriteFile(jnl, head + (outside / "cible.Dat").string() + "\r\n");
        break;
      case Planted::DotDot:
        WriteFile(jnl, head + "../dehors/cible.Dat\r\n");
        break;
      case Planted::ThroughLink:  // the copy would be written through the link
        fs::create_symlink(outside / "cible.Dat", company / "01Lien.Dat");
        WriteFile(company / "01Lien.Dat.ouv", "remplacement");
        WriteFile(jnl, head + "01Lien.Dat\r\n");
        break;
      case Planted::FileIsLink:
        WriteFile(outside / "OuvImo.txt", head + "01Immo.Dat\r\n");
        PlantLink(jnl, outside / "OuvImo.txt");
        break;
      case Planted::Fifo:
        PlantFifo(jnl);
        break;
    }
    const Tree before = TreeNoFollow(dir);
    EXPECT_TRUE(EndsWithoutWaiting([] { RepriseOuverture(); }));
    try {
      RepriseOuverture();
      ADD_FAILURE() << "the journal must be refused";
    } catch (const KyError& e) {
      EXPECT_EQ(e.Description().rfind("Journal d'Ouverture Refus\xE9 : " + jnl.string(), 0), 0u)
          << e.Description();
      EXPECT_NE(e.Description().find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    }
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(dir), before);
    fs::remove(jnl);
    fs::remove(company / "01Lien.Dat");
    fs::remove_all(outside);
  }
}

// The journal names its files by their names in the company folder alone.
TEST_F(KilledOpening, TheJournalNamesItsFilesByNameAlone) {
  Fresh();
  std::string journal;
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t) {
    if (journal.empty() && fs::exists(CheminJournalOuverture())) {
      journal = ReadFile(CheminJournalOuverture());
    }
    return false;
  });
  ASSERT_EQ(OuvreExercice(Data(), etat.exer).etat, ResultatOuverture::Ouvert);
  RecordFileService::SetWriteFault({});
  // The run's mark first, the one it wrote beside the journal (gone once the opening is over).
  ASSERT_GT(journal.size(), 41u);
  EXPECT_EQ(journal.substr(0, 7), "Marque=");
  EXPECT_TRUE(IsRunMark(journal.substr(7, 32))) << journal;
  EXPECT_EQ(journal.substr(39),
            "\r\n01/01/2007\r\n01Immo.Dat\r\n01Immo.Dab\r\n01Immoa.Dab\r\n01Immon.Dab\r\n"
            "01Parimo.Dat\r\n");
  EXPECT_FALSE(fs::exists(dir / "01" / "01OuvImo.Marque"));
}

// A journal is acted on only when the mark beside it is its own: one written without a mark
// (an older build, or planted), or whose mark beside it is missing or another run's, naming the
// company's own files and copies planted beside them, is refused with its name and the cause;
// every file of the company and KYEnt.dat stay byte for byte.
TEST_F(KilledOpening, AJournalWhoseMarkIsNotItsOwnIsRefused) {
  const fs::path company = dir / "01";
  const fs::path jnl = CheminJournalOuverture();
  const std::string files = "01/01/2007\r\n01Immo.Dat\r\n01Parimo.Dat\r\n";
  const fs::path kyent = fs::path(kd.DirFich()) / "KYEnt.dat";
  struct Case {
    const char* what;
    std::string journal;
    const char* mark;  // what 01OuvImo.Marque holds (nullptr: none)
    const char* cause;
  };
  const std::string m = "Marque=" + std::string(kMark) + "\r\n";
  const std::vector<Case> cases = {
      {"no mark (an older build)", files, nullptr, "Sans Marque"},
      {"no mark, a mark file beside it", files, kMark, "Sans Marque"},
      {"a mark, none beside it", m + files, nullptr, "n'est pas celle de cette Ouverture"},
      {"another run's mark beside it", m + files, "fedcba9876543210fedcba9876543210",
       "n'est pas celle de cette Ouverture"},
      {"empty", "", nullptr, "Vide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    RecordFileService().FermeTout();
    WriteFile(company / "01Immo.Dat.ouv", "remplacement");
    WriteFile(company / "01Parimo.Dat.ouv", "remplacement");
    if (c.mark != nullptr) WriteFile(company / "01OuvImo.Marque", c.mark);
    WriteFile(jnl, c.journal);
    const Tree before = TreeNoFollow(dir);
    const std::string companies = ReadFile(kyent);
    try {
      RepriseOuverture();
      ADD_FAILURE() << "the journal must be refused";
    } catch (const RecoveryRefused& e) {
      EXPECT_EQ(e.Description().rfind("Journal d'Ouverture Refus\xE9 : " + jnl.string() + " - ", 0),
                0u)
          << e.Description();
      EXPECT_NE(e.Description().find(c.cause), std::string::npos) << e.Description();
    }
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(dir), before);
    EXPECT_EQ(ReadFile(kyent), companies);
    fs::remove(jnl);
    fs::remove(company / "01OuvImo.Marque");
  }
}

// Opened for 2007, then the company's dates moved two years on: the opening of 2009 is refused
// before any question, saying which exercise must come first, and nothing changes (2008 would
// never get its dotation added, nor an asset ending in it its last one); 2008 then opens.
TEST_F(Opening, AnExerciseThatLeavesOneBetweenIsRefused) {
  Register();
  Confirm();
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  ASSERT_EQ(Opened(), "01/01/2007");
  const std::vector<std::string> avant = Records(ImmoFile::Immo);
  const std::vector<std::string> parametres = Records(ImmoFile::Parimo);
  const std::vector<std::string> cles = AllKeys();

  kd.Entreprise("01", "ESSAI", "01/01/2009", "31/12/2009", "", Day("01/01/2009"), Day("31/12/2009"),
                0, "", "");
  Exercice();
  messages->noted.clear();
  watching->watch = {"Est-ce Correct ?"};
  Confirm();
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  EXPECT_FALSE(watching->watch[0].empty()) << "the dates were asked";
  EXPECT_EQ(Records(ImmoFile::Immo), avant);
  EXPECT_EQ(Records(ImmoFile::Parimo), parametres);
  EXPECT_EQ(AllKeys(), cles);
  EXPECT_FALSE(fs::exists(CheminJournalOuverture()));
  const auto m = OpeningMessages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1],
            "Avertissement|Les Dotations des Immobilisations sont celles de l'Exercice commençant "
            "le @01/01/2007@ : l'Exercice suivant commence au plus tard le @01/01/2008@, et "
            "l'Exercice du 01/01/2009 au 31/12/2009 laisserait sans Dotation reportée les "
            "Exercices entre eux. Rien n'a été changé. Ouvrez les Exercices un à un : portez "
            "d'abord les Dates de l'Entreprise sur l'Exercice qui suit le @01/01/2007@ (Entrée "
            "Entreprise, Raccourci @ EE @), ouvrez-le (Raccourci @ ONE @), puis passez au "
            "suivant."_cp);

  // The next exercise opens.
  messages->noted.clear();
  kd.Entreprise("01", "ESSAI", "01/01/2008", "31/12/2008", "", Day("01/01/2008"), Day("31/12/2008"),
                0, "", "");
  Exercice();
  Confirm();
  Run([&] { OuvNouvExer(Data(), etat.exer); });
  EXPECT_EQ(Opened(), "01/01/2008");
  Data().Lire(ImmoFile::Immo, lin);
  EXPECT_EQ(Cents(Data().buf.CUMAMO), 140000);  // 2007's dotation added once
}

}  // namespace
}  // namespace ky::testing

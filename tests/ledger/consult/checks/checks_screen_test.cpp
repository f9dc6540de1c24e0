// The menu programs of the checks and of the piece-number index rebuild, typed on the
// in-memory screen over a ledger posted through the posting service.
#include "ledger/consult/checks/checks_screen.h"

#include <set>

#include "ledger/consult/checks/checks.h"
#include "ledger/entry/posting/posting_fixture.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

using testing::Fit;

// Notes whether a text was on the screen at one of its waits.
class Watching : public ScriptedScreen {
 public:
  Watching() : ScriptedScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    dump.clear();
    for (int r = 0; r < 40; ++r) dump += RowBytes(r) + "\n";
    for (int r = 0; r < 40; ++r) {
      const std::string row = RowBytes(r);
      for (const std::string& w : watch) {
        if (row.find(w) != std::string::npos) seen.insert(w);
      }
    }
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::vector<std::string> watch;
  std::set<std::string> seen;
  std::string dump;
};

class ChecksScreen : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    auto s = std::make_unique<Watching>();
    screen = s.get();
    Display::Get().Install(std::move(s));
    kd.FApp() = Display::Get().MainWindow();
    kd.KyF() = Display::Get().MainWindow()->Find("KyP");
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    kd.ClavierAuto() = false;
    kd.NCE() = "MENU";
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    KySaisie().VideClavierVirtuel();
    Chart();
    Use("VT", " 1");
  }
  void TearDown() override {
    kd.AbandonSaisie() = false;
    PostingTest::TearDown();
  }
  void EditPc512() {
    const std::int32_t e = Find(CgIndex::Pc, Fit("512", 10));
    D().Lire(CgFile::Pc, e);
    B().TOTDPC = KyNbCh::MKD(KyNbCh::CVD(B().TOTDPC) + 1);
    D().Modifie(CgFile::Pc, e);
  }
  void Sale(const std::string& account, double amount) {
    Post({account, "15/03/2024", "D", amount});
    Post({"512", "15/03/2024", "C", amount});
  }
  // Runs a program; true when it took the anomaly road.
  template <class F>
  bool Road(F run) {
    try {
      run();
    } catch (const testing::RoadEnded&) {
      return true;
    }
    return false;
  }

  KyDec kd;
  Watching* screen = nullptr;
};

TEST_F(ChecksScreen, UpOnTheQuestionLeavesWithoutChecking) {
  Sale("41100001", 100);
  for (int key : {38, 33}) {
    screen->Key(key);
    screen->watch = {"Voulez vous verifier les Ecritures pass\xE9" "es plusieurs fois"};
    EXPECT_FALSE(Road([&] { VerCg(D()); }));
    EXPECT_EQ(screen->seen.size(), 1u);
    EXPECT_EQ(kd.NCE(), "MENU");  // no report was opened
  }
}

TEST_F(ChecksScreen, FindingsAreShownBeforeTheStopThatNamesTheAccount) {
  Sale("41100001", 100);
  Sale("41100001", 100);
  EditPc512();
  screen->Type("o");     // look for duplicates
  screen->Key(13);       // the findings box
  screen->watch = {"Jal VT Cpt 41100001 Date 15/03/2024 Ordre 3 Sens D Mt 100.00",
                   "CONTROLE DE COMPTABILITE"};
  EXPECT_TRUE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(screen->seen.size(), 2u) << *screen->seen.begin() << "\n" << screen->dump;
  EXPECT_EQ(presenter_->message,
            "@Le Contr\xF4le de Compta est Faux@. Motif de l'Erreur : @Diff\xE9rence Cumul d\xE9"
            "bit avec le plan comptable sur le compte 512       @Vous devez reconstruire avec "
            "votre pr\xE9" "c\xE9" "dent jeu de sauvegarde. @Contactez nous@ pour en savoir "
            "Plus#~ Dans ~@VerCg@.");
}

TEST_F(ChecksScreen, SoundLedgerEndsQuietly) {
  Sale("41100001", 100);
  screen->Key(13);  // no duplicate search
  EXPECT_FALSE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(kd.NCE(), "CONTROLE DE COMPTABILITE");
  EXPECT_FALSE(Road([&] { VerCgM(D()); }));
  EXPECT_EQ(presenter_->message, "");
}

TEST_F(ChecksScreen, MonthlyCheckStopsOnAMissingMonthlyTotal) {
  Sale("41100001", 100);
  const std::int32_t e = Find(CgIndex::Pcm, Fit("41100001", 10) + "202403  ");
  ASSERT_NE(e, 0);
  D().Supprime(CgFile::Pcm, e);
  EXPECT_TRUE(Road([&] { VerCgM(D()); }));
  EXPECT_NE(presenter_->message.find("Pas de Total Mensuel sur le compte 41100001  @Vous devez "
                                     "Lancer un Controle de Comptabilit\xE9 Traditionnel"),
            std::string::npos)
      << presenter_->message;
  EXPECT_NE(presenter_->message.find("~@VerCgM@."), std::string::npos);
}

TEST_F(ChecksScreen, RebuildTellsWhyWaitsForEnterAndGivesBackTheKeptIndex) {
  Mvt m{"41100001", "15/03/2024", "D", 10};
  m.piece1 = "F1";
  m.piece2 = "F2";
  Post(m);
  m.piece2 = "";
  Post(m);
  Post({"512", "15/03/2024", "C", 20});
  const auto kept = WithPrefix(CgIndex::Ecritp, "");
  ASSERT_EQ(kept.size(), 3u);
  screen->watch = {"Nous allons reconstruire le B-Arbre ECRITP.DAB",
                   "RECONSTRUCTION DU B-ARBRE ECRITP.DAB"};
  screen->Key(13);
  RecEcrP(D());
  EXPECT_EQ(screen->seen.size(), 2u);
  EXPECT_EQ(WithPrefix(CgIndex::Ecritp, ""), kept);
  Display::Get().Refresh();
  bool progress = false;  // the last movement walked
  for (int r = 0; r < 40; ++r) {
    progress |= screen->RowBytes(r).find("VT     512        15/03/2024") != std::string::npos;
  }
  EXPECT_TRUE(progress);
  EXPECT_FALSE(screen->ran_out);
}

TEST_F(ChecksScreen, RebuildWithoutMovementShowsNothingAndEmptiesTheIndex) {
  KyBa().InsS(D().NBa(CgIndex::Ecritp), Fit("OSTALE", 30), 7);
  screen->watch = {"RECONSTRUCTION DU B-ARBRE ECRITP.DAB"};
  RecEcrP(D());
  EXPECT_TRUE(screen->seen.empty());
  EXPECT_TRUE(WithPrefix(CgIndex::Ecritp, "").empty());
  EXPECT_EQ(kd.MarqueRecons(), "");
}

}  // namespace
}  // namespace ky

// The lettering screens typed on the in-memory screen over a posted ledger: the manual list's
// marks and keys, the manual lettering program from the menu and from the journal entry, the
// automatic lettering program and the immediate lettering's question.
#include "ledger/core/util/cg_display_screen.h"
#include "ledger/lettering/lettering_fixture.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include <deque>

#include "ui/choice/KyChoix.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

using testing::Fit;

// Keeps what the screen showed at each wait for a key, and plays a script step by step: a
// step's keys are queued when the program waits with nothing left to replay (a list step only
// once the list is on screen, since a list empties the keyboard as it opens). When the script
// has run out the wait is abandoned, so that a test never spins.
class Recording : public MemoryScreen {
 public:
  struct Step {
    bool list;
    std::vector<int> keys;
    std::string text;  // typed before the keys
  };
  Recording() : MemoryScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    std::string dump;
    for (int r = 0; r < 40; ++r) dump += RowBytes(r) + "\n";
    if (dumps.empty() || dumps.back() != dump) dumps.push_back(dump);
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty()) {
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if (!steps.front().list || ListReady()) {
        const Step step = std::move(steps.front());
        steps.pop_front();
        if (!step.text.empty()) Type(step.text);
        for (int k : step.keys) Key(k);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  static bool ListReady() {
    KyDec kd;
    auto* surface = dynamic_cast<Control*>(kd.KyF().get());
    return kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible;
  }
  bool Seen(const std::string& text) const {
    for (const std::string& d : dumps) {
      if (d.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Last() const { return dumps.empty() ? "" : dumps.back(); }
  std::vector<std::string> dumps;
  std::deque<Step> steps;
  bool ran_out = false;
};

// The ledger's public class as the choice list reaches it: the codecs and the list's callbacks.
class LetApp : public Object {
 public:
  explicit LetApp(CgData& d) : data(&d) {}
  std::string_view ClassName() const override { return "KyCG"; }
  CgData* data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t, [](Object& self) -> CgData& { return *static_cast<LetApp&>(self).data; });
      AddLettrageMembers(t);
      return t;
    }();
    return table;
  }
};

class LetteringScreen : public testing::LetteringTest {
 protected:
  void SetUp() override {
    LetteringTest::SetUp();
    auto s = std::make_unique<Recording>();
    screen = s.get();
    Display::Get().Install(std::move(s));
    kd.FApp() = Display::Get().MainWindow();
    kd.KyF() = Display::Get().MainWindow()->Find("KyP");
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    kd.ClavierAuto() = false;
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    KySaisie().VideClavierVirtuel();
    letApp = std::make_shared<LetApp>(D());
    kd.DllChoix() = std::make_shared<KyChoix>();
    kd.DllApl() = letApp;
    SetCgEcran(std::make_shared<CgEcranSaisie>());
  }
  void TearDown() override {
    SetCgEcran(nullptr);
    kd.AbandonSaisie() = false;
    kd.DllApl() = app_;
    LetteringTest::TearDown();
  }
  // A field: `text` typed (the first key replaces the value), then `key`.
  void Field(const std::string& text, int key = 13) { screen->steps.push_back({false, {key}, text}); }
  // A cell of the list: `mark` typed (it replaces the value; empty: the value kept), then `key`.
  void Cell(const std::string& mark, int key = 13) { screen->steps.push_back({true, {key}, mark}); }
  // The cell cleared (the first Backspace empties it), then `key`.
  void Clear(int key = 13) { screen->steps.push_back({true, {8, key}, ""}); }
  // LetMan on the given account with the proposed period.
  void Open(bool modlet = false, bool anulet = false) {
    Field("");  // the account given
    Field(modlet ? "O" : "");
    if (modlet) Field(anulet ? "O" : "");
    Field("");  // start date
    Field("");  // end date
  }
  void Run(const std::string& account) {
    std::string cpt = account;
    LetMan(D(), cpt);
    if (getenv("KY_DUMP")) {
      for (const auto& d : screen->dumps) std::cerr << "=====\n" << d;
    }
    EXPECT_FALSE(screen->ran_out) << screen->Last();
    EXPECT_EQ(screen->Pending(), 0u) << screen->Last();
  }

  KyDec kd;
  Recording* screen = nullptr;
  std::shared_ptr<LetApp> letApp;
};

constexpr int kF1 = 112, kF4 = 115, kF8 = 119, kF9 = 120, kF10 = 121;

TEST_F(LetteringScreen, PlusMarksLetterTogetherOnReachingTheNextCell) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 120);
  const std::int32_t b = P("41100010", "12/01/2024", "C", 70);
  const std::int32_t c = P("41100010", "14/01/2024", "C", 50);
  const std::int32_t e = P("41100010", "16/01/2024", "D", 10);
  Open();
  Cell("+");
  Cell("+");
  Cell("+");  // the cursor reaches line 4: the three are lettered
  Cell("", kF1);
  Run("41100010");
  for (std::int32_t x : {a, b, c}) EXPECT_EQ(Let(x), "14/01/2024") << x;
  EXPECT_EQ(Let(e), "");
  EXPECT_TRUE(screen->Seen("Lettrage 41100010 Compte 41100010 - Solde D 10.00"));
  EXPECT_TRUE(screen->Seen("Lettrés D 120.00"_cp));
  EXPECT_EQ(Pc("41100010").lettered, "O");
  ExpectSound();
}

}  // namespace
}  // namespace ky

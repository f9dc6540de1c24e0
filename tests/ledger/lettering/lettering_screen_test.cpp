// The lettering screens typed on the in-memory screen over a posted ledger: the manual list's
// marks and keys, the manual lettering program from the menu and from the journal entry, the
// automatic lettering program and the immediate lettering's question.
#include "ledger/lettering/screen/lettering_screen.h"

#include <deque>
#include <map>

#include "ledger/core/chart/cg_ranges.h"
#include "ledger/lettering/lettering_fixture.h"
#include "ledger/setup/cg_display_screen.h"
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
  explicit Recording(int columns = 100, int rows = 40) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    std::string dump;
    for (int r = 0; r < Rows(); ++r) dump += RowBytes(r) + "\n";
    if (dumps.empty() || dumps.back() != dump) {
      dumps.push_back(dump);
      if (getenv("KY_LIVE")) std::cerr << "=====\n" << dump;
    }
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
      AddCgCodecMembers(t,
                        [](Object& self) -> CgData& { return *static_cast<LetApp&>(self).data; });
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
  void Field(const std::string& text, int key = 13) {
    screen->steps.push_back({false, {key}, text});
  }
  // A cell of the list: `mark` typed (it replaces the value; empty: the value kept), then `key`.
  void Cell(const std::string& mark, int key = 13) { screen->steps.push_back({true, {key}, mark}); }
  // A blank typed in the cell (it replaces the value), then `key`.
  void Clear(int key = 13) { screen->steps.push_back({true, {key}, " "}); }
  // A yes/no field: "O" answers and leaves it; Enter keeps "NON".
  void YesNo(bool yes) {
    if (yes) {
      screen->steps.push_back({false, {}, "O"});
    } else {
      Field("");
    }
  }
  // LetMan on the given account with the proposed period.
  void Open(bool modlet = false, bool anulet = false) {
    Field("");  // the account given
    YesNo(modlet);
    if (modlet) YesNo(anulet);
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

// The lettering cell of the list row holding `date` ("DD/MM/YY") in a screen dump; "?" when
// the row is not there.
std::string CodeIn(const std::string& dump, const std::string& date) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < dump.size()) {
    const std::size_t end = dump.find('\n', at);
    rows.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  std::size_t col = std::string::npos;
  for (const std::string& r : rows) {
    if (r.find("Jal/Ord") != std::string::npos) col = r.find("Lettrage");
  }
  if (col == std::string::npos) return "?";
  for (const std::string& r : rows) {
    if (r.find(date) == std::string::npos || r.size() < col + 4) continue;
    std::string c = r.substr(col, 4);
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return c;
  }
  return "?";
}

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
  EXPECT_TRUE(screen->Seen("ANNULATION DU LETTRAGE NON"));  // not asked without MODLET
  EXPECT_EQ(Pc("41100010").lettered, "O");
  ExpectSound();
}

// Ok letters what the list shows marked, the mark typed in the cell it ends included: no cell
// follows to settle it. A partial pair typed before it stays partial beside the lettered pair.
TEST_F(LetteringScreen, OkLettersTheMarkTypedInItsCell) {
  struct Case {
    const char* name;
    std::vector<const char*> marks;  // one a line; the last ended by F1
    const char* let[4];              // the lettering date of each line after the run
    const char* partial[4];
  };
  const Case cases[] = {
      {"two plus", {"+", "+"}, {"12/01/2024", "12/01/2024", "", ""}, {"", "", "", ""}},
      {"partial then plus",
       {"/", "/", "+", "+"},
       {"", "", "16/01/2024", "16/01/2024"},
       {"10/01/2024", "12/01/2024", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::int32_t e[4] = {
        P("41100010", "10/01/2024", "D", 600), P("41100010", "12/01/2024", "C", 600),
        P("41100010", "14/01/2024", "D", 250), P("41100010", "16/01/2024", "C", 250)};
    Open();
    for (std::size_t k = 0; k < c.marks.size(); ++k) {
      Cell(c.marks[k], k + 1 == c.marks.size() ? kF1 : 40);  // Down, or Ok on the last
    }
    Run("41100010");
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Let(e[k]), c.let[k]) << k;
      EXPECT_EQ(Partial(e[k]), c.partial[k]) << k;
    }
    ExpectSound();
  }
}

// Lettering a group renumbers the codes of the account: the lines of the group after it show
// their new code as soon as the first group is lettered, never the old one.
TEST_F(LetteringScreen, TheNextGroupShowsItsNewCodeOnceAGroupIsLettered) {
  P("41100010", "10/01/2024", "D", 100);
  P("41100010", "12/01/2024", "C", 100);
  const std::int32_t c = P("41100010", "14/01/2024", "D", 50);
  const std::int32_t e = P("41100010", "16/01/2024", "C", 50);
  for (std::int32_t x : {c, e}) SetDates(x, "16/01/2024", "");
  Open(true);
  Cell("+");
  Cell("+");  // lines 1 and 2 lettered on reaching line 3: "A"; lines 3 and 4 become "B"
  Cell("", 40);
  Cell("", 38);
  Cell("", 40);
  Cell("", kF1);
  Run("41100010");
  bool vu = false;
  for (const std::string& d : screen->dumps) {
    if (CodeIn(d, "10/01/24") != "A") continue;
    vu = true;
    EXPECT_EQ(CodeIn(d, "14/01/24"), "B") << d;
    EXPECT_EQ(CodeIn(d, "16/01/24"), "B") << d;
  }
  EXPECT_TRUE(vu) << screen->Last();
}

// The same on a line of another page: reached by Page Down after the lettering, it shows its new
// code.
TEST_F(LetteringScreen, ALineOnTheNextPageShowsItsNewCodeOnceAGroupIsLettered) {
  P("41100010", "02/01/2024", "D", 100);
  P("41100010", "03/01/2024", "C", 100);
  for (int k = 0; k < 24; ++k) {
    P("41100010", (k < 6 ? "0" : "") + std::to_string(4 + k) + "/01/2024", "D", 1 + k);
  }
  const std::int32_t c = P("41100010", "29/01/2024", "D", 50);
  const std::int32_t e = P("41100010", "30/01/2024", "C", 50);
  for (std::int32_t x : {c, e}) SetDates(x, "30/01/2024", "");
  Open(true);
  Cell("+");
  Cell("+");  // "A" for lines 1 and 2; the pair at the end becomes "B"
  Cell("", 34);
  Cell("", 34);
  Cell("", 34);
  Cell("", kF1);
  Run("41100010");
  bool vu = false;
  for (const std::string& d : screen->dumps) {
    const std::string code = CodeIn(d, "29/01/24");
    if (code == "?") continue;
    vu = true;
    EXPECT_EQ(code, "B") << d;
    EXPECT_EQ(CodeIn(d, "30/01/24"), "B") << d;
  }
  EXPECT_TRUE(vu) << screen->Last();
}

// Once a group is lettered and the cursor has moved on to the next group, every row of the list
// shows the code of what is stored: the groups' codes follow the account's order, and none keeps
// the code it had before the lettering.
TEST_F(LetteringScreen, EveryRowShowsTheStoredCodeAfterAGroupIsLettered) {
  struct Mouvement {
    const char* date;  // "DD/MM/YYYY"
    const char* sens;
    double montant;
    const char* lettre;  // lettered before the list, or ""
  };
  struct Case {
    const char* name;
    std::vector<Mouvement> mouvements;
    std::vector<std::pair<const char*, int>> cellules;  // a mark ("" keeps the cell) and a key
  };
  const Case cases[] = {
      {"the next group open",
       {{"10/01/2024", "D", 100, ""},
        {"12/01/2024", "C", 100, ""},
        {"14/01/2024", "D", 50, ""},
        {"16/01/2024", "C", 50, ""}},
       {{"+", 13}, {"+", 13}, {"+", 13}, {"+", 13}, {"", 38}}},
      {"two groups lettered before, after the first",
       {{"10/01/2024", "D", 100, ""},
        {"12/01/2024", "C", 100, ""},
        {"14/01/2024", "D", 50, "16/01/2024"},
        {"16/01/2024", "C", 50, "16/01/2024"},
        {"18/01/2024", "D", 30, "20/01/2024"},
        {"20/01/2024", "C", 30, "20/01/2024"}},
       {{"+", 13}, {"+", 13}, {"", 40}}},
      {"a lettered group between two open pairs",
       {{"10/01/2024", "D", 100, ""},
        {"12/01/2024", "C", 100, ""},
        {"14/01/2024", "D", 50, "16/01/2024"},
        {"16/01/2024", "C", 50, "16/01/2024"},
        {"18/01/2024", "D", 30, ""},
        {"20/01/2024", "C", 30, ""}},
       {{"+", 13}, {"+", 13}, {"", 40}, {"", 40}, {"+", 13}, {"+", 13}, {"", 38}}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The next group beyond the first page, reached line after line.
  Case loin{"the next group reached line after line on the next page", {}, {{"+", 13}, {"+", 13}}};
  loin.mouvements = {{"02/01/2024", "D", 100, ""}, {"03/01/2024", "C", 100, ""}};
  static std::vector<std::string> dates;
  for (int k = 0; k < 24; ++k)
    dates.push_back((k < 6 ? "0" : "") + std::to_string(4 + k) + "/01/2024");
  for (int k = 0; k < 24; ++k)
    loin.mouvements.push_back({dates[static_cast<std::size_t>(k)].c_str(), "D", 1.0 + k, ""});
  loin.mouvements.push_back({"29/01/2024", "D", 50, "30/01/2024"});
  loin.mouvements.push_back({"30/01/2024", "C", 50, "30/01/2024"});
  for (int k = 0; k < 25; ++k) loin.cellules.push_back({"", 40});
  all.push_back(loin);
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<std::int32_t> e;
    for (const Mouvement& m : c.mouvements) {
      e.push_back(P("41100010", m.date, m.sens, m.montant));
      if (*m.lettre != 0) SetDates(e.back(), m.lettre, "");
    }
    Open(true);
    for (const auto& [mark, key] : c.cellules) Cell(mark, key);
    Cell("", kF1);
    Run("41100010");
    // The list as it stood when Ok was typed, nothing left to settle.
    std::string liste;
    for (const std::string& d : screen->dumps) {
      if (d.find("Jal/Ord") != std::string::npos) liste = d;
    }
    ASSERT_FALSE(liste.empty()) << screen->Last();
    // The codes of the stored letters, given in the account's order; "+" for a line still
    // marked.
    std::map<std::string, std::string> codes;
    for (std::size_t k = 0; k < e.size(); ++k) {
      const std::string let = Let(e[k]);
      const std::string row = std::string(c.mouvements[k].date).substr(0, 6) +
                              std::string(c.mouvements[k].date).substr(8, 2);
      std::string code;
      if (!let.empty()) {
        if (codes.find(let) == codes.end()) {
          codes[let] = std::string(1, static_cast<char>('A' + codes.size()));
        }
        code = codes[let];
      }
      const std::string shown = CodeIn(liste, row);
      if (shown == "?") continue;  // not on the page shown
      EXPECT_EQ(shown, code) << row << "\n" << liste;
    }
    ExpectSound();
  }
}

// Lines of two rows, the window's edge cutting one of them: once the first group is lettered, a
// line of the next group shows its new code wherever it stands on the screen, from that moment
// on, while the cursor walks down to it and back.
TEST_F(LetteringScreen, ALineAtTheWindowsEdgeShowsItsNewCodeOnceAGroupIsLettered) {
  for (int fillers = 8; fillers <= 14; ++fillers) {
    SCOPED_TRACE(fillers);
    TearDown();
    SetUp();
    auto post = [&](const std::string& date, const std::string& sens, double mt) {
      Mvt m{"41100010", date, sens, mt};
      m.labels = "[FAC,SUITE]";
      const std::int32_t e = Post(m);
      Post({"512", date, sens == "D" ? "C" : "D", mt});
      return e;
    };
    post("02/01/2024", "D", 100);
    post("03/01/2024", "C", 100);
    for (int k = 0; k < fillers; ++k) {
      post((k < 6 ? "0" : "") + std::to_string(4 + k) + "/01/2024", "D", 1 + k);
    }
    const std::int32_t c = post("29/01/2024", "D", 50);
    const std::int32_t e = post("30/01/2024", "C", 50);
    for (std::int32_t x : {c, e}) SetDates(x, "30/01/2024", "");
    Open(true);
    Cell("+");
    Cell("+");  // "A" for the first pair; the pair at the end becomes "B"
    for (int k = 0; k < fillers + 1; ++k) Cell("", 40);
    for (int k = 0; k < fillers + 1; ++k) Cell("", 38);
    Cell("", kF1);
    Run("41100010");
    bool lettre = false, vu = false;
    for (const std::string& d : screen->dumps) {
      lettre = lettre || CodeIn(d, "02/01/24") == "A";
      if (!lettre) continue;
      for (const char* date : {"29/01/24", "30/01/24"}) {
        const std::string code = CodeIn(d, date);
        if (code == "?") continue;
        vu = true;
        EXPECT_EQ(code, "B") << date << "\n" << d;
      }
    }
    EXPECT_TRUE(vu) << screen->Last();
  }
}

// The codes follow the account's order, as the consultation and the general ledger give them: a
// group lettered in the list after a group left out of it (lettered before, not loaded without
// the modification) takes the code after that group's, not "A".
TEST_F(LetteringScreen, CodesFollowTheAccountsOrderWithTheGroupsLeftOut) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 100);
  const std::int32_t b = P("41100010", "12/01/2024", "C", 100);
  P("41100010", "14/01/2024", "D", 50);
  P("41100010", "16/01/2024", "C", 50);
  for (std::int32_t x : {a, b}) SetDates(x, "12/01/2024", "");
  Open();
  Cell("+");
  Cell("+");  // the cell after the second mark lettered the pair
  Cell("", kF1);
  Run("41100010");
  bool vu = false;
  for (const std::string& d : screen->dumps) {
    if (CodeIn(d, "14/01/24") == "B" && CodeIn(d, "16/01/24") == "B") vu = true;
    EXPECT_NE(CodeIn(d, "14/01/24"), "A") << d;
  }
  EXPECT_TRUE(vu) << screen->Last();
}

// A partial lettering left out of the list (without the modification, as the one a closing
// carries) is named under the list as not listed, with the way to list it.
TEST_F(LetteringScreen, APartialLetteringLeftOutIsSaidNotListed) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 30);
  P("41100010", "12/01/2024", "D", 70);
  SetDates(a, "", "10/01/2024");
  Open();
  Cell("", kF1);
  Run("41100010");
  EXPECT_TRUE(
      screen->Seen("Let Partiel (Non List\u00e9 : Modif OUI) D 30.00 + Non Let Partiel D "
                   "70.00 = Solde D 100.00"_cp))
      << screen->Last();
  EXPECT_EQ(CodeIn(screen->Last(), "10/01/24"), "?");  // not listed
}

// On the smallest terminal the partial lettering's line keeps its three amounts whole: the note
// that it is not listed says it in fewer words, in the room the amounts leave.
TEST_F(LetteringScreen, APartialLetteringLineKeepsItsAmountsWholeOnTheSmallestTerminal) {
  auto small = std::make_unique<Recording>(100, 30);
  screen = small.get();
  Display::Get().Install(std::move(small));
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  const std::int32_t a = P("41100010", "10/01/2024", "D", 1234567.89);
  P("41100010", "12/01/2024", "D", 7654321.98);
  SetDates(a, "", "10/01/2024");
  Open();
  Cell("", kF1);
  Run("41100010");
  EXPECT_TRUE(
      screen->Seen("Let Partiel (Non List\u00e9) D 1 234 567.89 + Non Let Partiel D "
                   "7 654 321.98 = Solde D 8 888 889.87"_cp))
      << screen->Last();
}

// On the smallest terminal the list's amounts are whole: the label column gives up the room.
TEST_F(LetteringScreen, AmountsWholeOnTheSmallestTerminal) {
  auto small = std::make_unique<Recording>(100, 30);
  screen = small.get();
  Display::Get().Install(std::move(small));
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  // A label of 40 characters, the most the column shows.
  Mvt m{"41100010", "10/01/2024", "D", 1234567.89};
  m.labels = "[FACTURE BOULANGERIE DU MOIS DE JANVIER 24]";
  Post(m);
  Post({"512", "10/01/2024", "C", 1234567.89});
  P("41100010", "12/01/2024", "C", 7654.32);
  Open();
  Cell("", kF1);
  Run("41100010");
  std::string list;
  for (const std::string& d : screen->dumps) {
    if (list.empty() && d.find("Jal/Ord") != std::string::npos) list = d;
  }
  ASSERT_FALSE(list.empty()) << screen->Last();
  EXPECT_NE(list.find("Cr\xE9"
                      "dit"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("1 234 567.89"), std::string::npos) << list;
  EXPECT_NE(list.find("7 654.32"), std::string::npos) << list;
  for (const char* word : {"FACTURE", "BOULANGERIE", "JANVIER"}) {
    EXPECT_NE(list.find(word), std::string::npos) << word << list;  // the label wraps, whole
  }
}

TEST_F(LetteringScreen, StarOnTheOpenItemsLettersTheRestAutomatically) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 100);
  const std::int32_t b = P("41100010", "11/01/2024", "C", 100);
  const std::int32_t c = P("41100010", "12/01/2024", "D", 40);
  const std::int32_t e = P("41100010", "13/01/2024", "D", 25);
  const std::int32_t f = P("41100010", "14/01/2024", "C", 25);
  Open();
  Cell("", 40);
  Cell("", 40);
  Cell("*");  // 40.00 is the balance: on the next cell the rest is lettered
  Cell("", kF1);
  Run("41100010");
  EXPECT_FALSE(screen->Last().find("Justifications") != std::string::npos) << screen->Last();
  EXPECT_EQ(Let(a), "11/01/2024");
  EXPECT_EQ(Let(b), "11/01/2024");
  EXPECT_EQ(Let(c), "");
  EXPECT_EQ(Let(e), "14/01/2024");
  EXPECT_EQ(Let(f), "14/01/2024");
  ExpectSound();
}

TEST_F(LetteringScreen, MinusOnAGroupUnlettersItAndMarksTheOthersPlus) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 120, "", "14/01/2024");
  const std::int32_t b = P("41100010", "12/01/2024", "C", 70, "", "14/01/2024");
  const std::int32_t c = P("41100010", "14/01/2024", "C", 50, "", "14/01/2024");
  P("41100010", "16/01/2024", "D", 10);
  Open(true);
  Cell("-");
  Cell("", kF1);
  Run("41100010");
  EXPECT_EQ(CodeIn(screen->dumps.front(), "10/01/24"), "?");
  bool seen = false;
  for (const std::string& d : screen->dumps) {
    seen |= CodeIn(d, "10/01/24") == "" && CodeIn(d, "12/01/24") == "+" &&
            CodeIn(d, "14/01/24") == "+" && CodeIn(d, "16/01/24") == "";
  }
  EXPECT_TRUE(seen) << screen->Last();
  for (std::int32_t x : {a, b, c}) EXPECT_EQ(Let(x), "") << x;
  ExpectSound();
}

TEST_F(LetteringScreen, PlusOnALetteredLineUnlettersItsGroup) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 120, "", "14/01/2024");
  const std::int32_t b = P("41100010", "14/01/2024", "C", 120, "", "14/01/2024");
  P("41100010", "16/01/2024", "D", 10);
  Open(true);
  Cell("+");  // line 1 "+", line 2 open again
  Cell("", kF1);
  Run("41100010");
  EXPECT_EQ(CodeIn(screen->Last(), "10/01/24"), "+");
  EXPECT_EQ(CodeIn(screen->Last(), "14/01/24"), "");
  EXPECT_EQ(Let(a), "");
  EXPECT_EQ(Let(b), "");
  ExpectSound();
}

TEST_F(LetteringScreen, SlashMarksPartialAndABlankRemovesIt) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 120);
  const std::int32_t b = P("41100010", "12/01/2024", "C", 20);
  SetDates(b, "", "12/01/2024");
  Open(true);
  Cell("/");  // line 1 partial
  Clear();    // line 2: its partial lettering removed
  Cell("", kF1);
  Run("41100010");
  EXPECT_TRUE(screen->Seen("Let Partiel D 100.00 + Non Let Partiel 0.00 = Solde D 100.00"))
      << screen->Last();
  EXPECT_EQ(CodeIn(screen->Last(), "10/01/24"), "/");
  EXPECT_EQ(Partial(a), "10/01/2024");
  EXPECT_EQ(Partial(b), "");
  ExpectSound();
}

TEST_F(LetteringScreen, F8HidesTheLetteredLinesAndDropsTheMarks) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 30);
  P("41100010", "11/01/2024", "C", 40);
  P("41100010", "12/01/2024", "D", 50, "", "13/01/2024");
  P("41100010", "13/01/2024", "C", 50, "", "13/01/2024");
  Open(true);
  Cell("+", kF8);
  Cell("", kF8);
  Cell("", kF1);
  Run("41100010");
  bool hidden = false;
  for (const std::string& d : screen->dumps) {
    hidden |= CodeIn(d, "10/01/24") == "" && CodeIn(d, "12/01/24") == "?";
  }
  EXPECT_TRUE(hidden);
  EXPECT_EQ(CodeIn(screen->Last(), "12/01/24"), "A");  // shown again
  EXPECT_EQ(CodeIn(screen->Last(), "10/01/24"), "");   // the mark dropped
  EXPECT_TRUE(screen->Seen("F8 Revoir les Lettrés"_cp));
  EXPECT_EQ(Let(a), "");
  ExpectSound();
}

TEST_F(LetteringScreen, F4TwiceStillReportsTheFirstRunsLettering) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 30, "F1");
  const std::int32_t b = P("41100010", "11/01/2024", "C", 30, "F1");
  Open();
  Cell("", kF4);
  Field("");  // after the automatic lettering: Enter
  Cell("", kF4);
  Field("");
  Cell("", kF1);
  Run("41100010");
  EXPECT_TRUE(
      screen->Seen("Lettrage Par No de Pi\xE8"
                   "ces"));
  EXPECT_TRUE(
      screen->Seen(" Pi\xE8"
                   "ce F1              Montant : C          30.00 Lettr\xE9 Au 11/01/2024"));
  EXPECT_EQ(Let(a), "11/01/2024");
  EXPECT_EQ(Let(b), "11/01/2024");
  ExpectSound();
}

TEST_F(LetteringScreen, AbandonWritesOnlyTheCancellationAskedForTheList) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 70, "", "11/01/2024");
  const std::int32_t b = P("41100010", "11/01/2024", "C", 70, "", "11/01/2024");
  const std::int32_t c = P("41100010", "12/01/2024", "D", 30);
  const std::int32_t e = P("41100010", "13/01/2024", "C", 30);
  // Without the cancellation, an abandoned list writes nothing.
  Open(true);
  Cell("-");
  Cell("", kF10);
  Run("41100010");
  EXPECT_EQ(Let(a), "11/01/2024");
  // With it, the period's lettering goes, but the marks of the abandoned list do not stay.
  screen->dumps.clear();
  Open(true, true);
  Cell("", 40);  // down: lines 1 and 2 are open now
  Cell("", 40);
  Cell("+");
  Cell("+");  // 30.00 D and 30.00 C lettered on reaching the next cell
  Cell("", kF10);
  Run("41100010");
  bool lettered = false;
  for (const std::string& d : screen->dumps) lettered |= CodeIn(d, "12/01/24") == "A";
  EXPECT_TRUE(lettered);
  for (std::int32_t x : {a, b, c, e}) EXPECT_EQ(Let(x), "") << x;
  ExpectSound();
}

TEST_F(LetteringScreen, F3OnTheOptionsConsultsTheAccountWhenTheLedgerHasTheConsultation) {
  P("41100010", "10/01/2024", "D", 30);
  P("41100010", "11/01/2024", "C", 20);
  for (bool hook : {false, true}) {
    auto ecran = std::make_shared<CgEcranSaisie>();
    std::string consulted;
    if (hook) ecran->consCpt = [&](std::string& c) { consulted = c; };
    SetCgEcran(ecran);
    screen->dumps.clear();
    Field("");       // the account given
    Field("", 114);  // F3 on MODLET
    Field("");       // MODLET again: no
    Field("");
    Field("");
    Cell("", kF1);
    Run("41100010");
    EXPECT_EQ(screen->Seen("Consultation du Compte non disponible"), !hook);
    EXPECT_EQ(consulted, hook ? "41100010" : "");
  }
}

TEST_F(LetteringScreen, FromTheMenuTheNextAccountToLetterIsProposed) {
  // 41100010 balanced and up to date: not proposed; 41100011 is; 41100001 is not letterable.
  P("41100010", "10/01/2024", "D", 30, "F1");
  P("41100010", "11/01/2024", "C", 30, "F1");
  P("41100011", "10/01/2024", "D", 30);
  P("41100001", "10/01/2024", "D", 30);
  std::string options = "[MVT]";
  LetAutoComptes(
      D(), SelectionBornes(D(), {{"41100010", "41100010", "C"}}, LitOptionsBornes(options)), false);
  ASSERT_EQ(Pc("41100010").lettered, "O");
  Field("", kF4);  // the next one: none after it
  Field("");       // an empty account leaves
  std::string cpt;
  LetMan(D(), cpt);
  EXPECT_FALSE(screen->ran_out);
  // Proposed in the field, its name under it, the number shown once.
  const std::string& first = screen->dumps.front();
  EXPECT_TRUE(screen->Seen("NO OU NOM DU COMPTE      41100011 ")) << first;
  EXPECT_TRUE(screen->Seen("Compte Propos\xE9 : Compte 41100011")) << first;
  const std::size_t field = first.find("NO OU NOM DU COMPTE");
  ASSERT_NE(field, std::string::npos) << first;
  EXPECT_EQ(first.substr(field, first.find('\n', field) - field).rfind("41100011"),
            first.substr(field, first.find('\n', field) - field).find("41100011"))
      << first;
  // After F4 no account follows: the field is empty.
  const std::string last = screen->Last();
  const std::size_t row = last.find("NO OU NOM DU COMPTE");
  EXPECT_EQ(last.substr(row, last.find('\n', row) - row).find("411"), std::string::npos) << last;
  EXPECT_EQ(cpt, "");
}

// Another account typed over the one proposed: the proposal shown right of the field goes.
TEST_F(LetteringScreen, AnAccountTypedOverTheProposalTakesItsPlace) {
  P("41100010", "10/01/2024", "D", 30);  // proposed first
  P("41100011", "10/01/2024", "D", 40);
  Field("41100011");
  YesNo(false);
  Field("");  // start date
  Field("");  // end date
  Cell("", kF1);
  Field("");  // an empty account leaves
  std::string cpt;
  LetMan(D(), cpt);
  EXPECT_FALSE(screen->ran_out) << screen->Last();
  EXPECT_TRUE(screen->Seen("Compte Propos\xE9 : Compte 41100010")) << screen->dumps.front();
  bool taken = false;
  for (const std::string& d : screen->dumps) {
    const std::size_t row = d.find("NO OU NOM DU COMPTE");
    if (row == std::string::npos) continue;
    const std::string line = d.substr(row, d.find('\n', row) - row);
    if (line.find("41100011 Compte 41100011") == std::string::npos) continue;
    taken = true;
    EXPECT_EQ(line.find("41100010"), std::string::npos) << line;
    EXPECT_EQ(d.find("Compte 41100010"), std::string::npos) << d;
  }
  EXPECT_TRUE(taken);
}

TEST_F(LetteringScreen, ImmediateLetteringAsksOnlyWhenTheMovementStaysOpen) {
  const std::int32_t inv = P("41100010", "15/03/2024", "D", 1196, "F001");
  Field("");  // the question: no
  EXPECT_FALSE(LettrageApresMouvement(D(), "41100010", "O", inv));
  EXPECT_TRUE(screen->Seen(
      "Le Mouvement n'a pas \xE9t\xE9 lettr\xE9 - D\xE9sirez-vous passer en Lettrage Manuel"));
  EXPECT_EQ(screen->Pending(), 0u);
  screen->dumps.clear();
  const std::int32_t pay = P("41100010", "20/03/2024", "C", 1196, "F001");
  EXPECT_TRUE(LettrageApresMouvement(D(), "41100010", "O", pay));
  EXPECT_FALSE(screen->Seen("Le Mouvement n'a pas"));
  EXPECT_FALSE(screen->ran_out);
  EXPECT_EQ(Let(inv), "20/03/2024");
  EXPECT_EQ(TabLet().NbLet(), 0);
  // Yes: the manual list on the account, written back when it changed.
  const std::int32_t x = P("41100010", "21/03/2024", "D", 5);
  const std::int32_t y = P("41100010", "22/03/2024", "C", 2);
  screen->dumps.clear();
  YesNo(true);
  Cell("+");
  Cell("+", kF1);
  EXPECT_FALSE(LettrageApresMouvement(D(), "41100010", "O", y));
  EXPECT_FALSE(screen->ran_out) << screen->Last();
  EXPECT_TRUE(screen->Seen("Lettrage 41100010 Compte 41100010 - Solde D 3.00"));
  EXPECT_EQ(Let(x), "");  // 5.00 - 2.00 does not balance: nothing lettered
  EXPECT_EQ(Let(y), "");
  ExpectSound();
}

TEST_F(LetteringScreen, AutomaticLetteringProgramOverARange) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 30, "F1");
  const std::int32_t b = P("41100010", "11/01/2024", "C", 30, "F1");
  P("41100011", "10/01/2024", "D", 30);
  P("41100011", "11/01/2024", "D", 20);
  Field("4");
  Field("5");
  Field("C");
  Field("");  // no further range
  LetAutoCpt(D());
  EXPECT_FALSE(screen->ran_out) << screen->Last();
  // The last account's surface stays: its title and its methods.
  Display::Get().Refresh();
  EXPECT_EQ(Display::Get().MainWindow()->caption.rfind(
                "LETTRAGE AUTOMATIQUE DU COMPTE 41100011 Compte 41100011", 0),
            0u)
      << Display::Get().MainWindow()->caption;
  std::string rows;
  for (int r = 0; r < 40; ++r) rows += screen->RowBytes(r) + "\n";
  EXPECT_NE(rows.find("Lettrage Par Solde Nul"), std::string::npos) << rows;
  // The summary: two movements lettered on one of the two letterable accounts.
  EXPECT_NE(rows.find("Lettrage Termin\xE9 : 2 Mouvement(s) Lettr\xE9(s) sur 1 Compte(s), 2 "
                      "Parcouru(s)"),
            std::string::npos)
      << rows;
  EXPECT_EQ(Let(a), "11/01/2024");
  EXPECT_EQ(Let(b), "11/01/2024");
  EXPECT_EQ(Pc("41100011").lettered, "O");
  ExpectSound();
}

}  // namespace
}  // namespace ky

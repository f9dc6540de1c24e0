// The list members run end to end on the in-memory screen with scripted keys and clicks: the
// list screen, answers, ranges, searches, the first-line notice, buttons, double clicks and the
// grid with the application's procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "choice_fixture.h"
#include "platform/base/cp1252.h"
#include "ui/screen/dialogs/KyBarreProgres.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

using choice::Mat;

// An in-memory screen that plays a script step by step: a step's events are queued when the
// list waits for a key with nothing left to replay (its screen laid out, its previous keys and
// the virtual keyboard used up), so that the list's own emptying of the keyboard never eats
// them. When the script has run out the wait is abandoned, so that a test never spins.
class ListScreen : public MemoryScreen {
 public:
  using Step = std::function<void(ListScreen&)>;
  ListScreen(int columns, int rows) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (on_poll) on_poll();
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty()) {
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if (Ready()) {
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*this);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  // A list is on screen and waits for the user.
  static bool Ready() {
    KyDec kd;
    auto* surface = dynamic_cast<Control*>(kd.KyF().get());
    return kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible;
  }
  std::deque<Step> steps;
  std::function<void()> on_poll;
  bool ran_out = false;
};

// The main window's list events, as the shell's main window sends them.
class ListEvents : public KySaisieEvents {
 public:
  void MouseDown(Control& target, double, double y, int, bool double_click) override {
    auto k = KyDec().DllChoix();
    const std::string name = FoldName(target.Name());
    if (name == "choix") {
      CallByNameV(k, "ChoixSouris", {std::int64_t{target.Index()}, y});
      if (double_click) CallByNameV(k, "BoutonChoix", {std::string("Ok"), true});
    } else if (name == "okchx") {
      CallByNameV(k, "BoutonChoix", {std::string("Ok"), false});
    } else if (name == "abandonchx") {
      CallByNameV(k, "BoutonChoix", {std::string("Abandon"), false});
    }
  }
};

class ChoiceListTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    ListOn(100, 40);
    choix = std::make_shared<KyChoix>();
    kd.DllChoix() = choix;
    kd.AppEnCours() = "Prog";
    main->caption = "Programme";
    KyMessage::SetPass(nullptr);
  }
  void TearDown() override {
    KyMessage::SetPass(nullptr);
    ChoiceTest::TearDown();
  }

  // A fresh list screen of that size with its main window.
  void ListOn(int columns, int rows) {
    auto s = std::make_unique<ListScreen>(columns, rows);
    list_screen = s.get();
    Display::Get().Install(std::move(s));
    screen = list_screen;
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    Display::Get().SetSink(std::make_shared<ListEvents>());
  }

  // The screen row and column of a line and column of the entry surface.
  int SurfaceRow(int line) { return metrics::RowOf(kyp->InnerScreenTop()) + line; }
  // Whole screen as shown, CP1252 rows.
  std::string ShownRow(int row) {
    Display::Get().Refresh();
    return screen->RowBytes(row);
  }
  // A step: a text typed (the first key typed in a field replaces its value), then a key.
  void Answer(const std::string& text, int key) {
    list_screen->steps.push_back([text, key](ListScreen& s) {
      s.Type(text);
      s.Key(key);
    });
  }
  void Press(int key) { Answer("", key); }
  void Then(ListScreen::Step step) { list_screen->steps.push_back(std::move(step)); }

  std::int32_t Choose(const std::string& data, const std::string& header = "[[G,8,Code]]") {
    std::int32_t nc = 0;
    choix->ChoixList("Journaux", header, data, nc);
    return nc;
  }

  ListScreen* list_screen = nullptr;
  std::shared_ptr<KyChoix> choix;
};

const char* kThree = "[[VT],[AC],[OD]]";
const char* kFive = "[[a],[b],[c],[d],[e]]";

TEST_F(ChoiceListTest, EnterOnTheProposedLine) {
  std::string caption, state;
  list_screen->on_poll = [&] {
    if (caption.empty() && ListScreen::Ready()) {
      caption = main->caption, state = kd.AppEnCours();
    }
  };
  Press(kd.CR());
  EXPECT_EQ(Choose(kThree), 1);
  EXPECT_FALSE(list_screen->ran_out);
  EXPECT_EQ(caption, "Journaux");
  EXPECT_EQ(state, "Choix");
  // The chosen line is marked until the window is restored; the window comes back.
  EXPECT_TRUE(Mat().TabLigMat[1].Sel);
  EXPECT_EQ(main->caption, "Programme");
  EXPECT_EQ(kd.AppEnCours(), "Prog");
  EXPECT_FALSE(main->Find("CChoix")->visible);
  EXPECT_FALSE(main->Find("OkChx")->visible);
  EXPECT_EQ(ScrollBarHelper::Count(), 0u);
  EXPECT_FALSE(kd.AbandonSaisie());
}

TEST_F(ChoiceListTest, NumberBeyondTheListIsAskedAgain) {
  Answer("7", kd.CR());
  Answer("3", kd.CR());
  EXPECT_EQ(Choose(kFive), 3);
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, F4InAChoiceListChecksTheNumberLikeEnter) {
  Answer("9", kd.F4());
  Answer("2", kd.F4());
  EXPECT_EQ(Choose(kFive), 2);
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, LettersAreAskedAgain) {
  Answer("ab", kd.CR());
  Answer("2", kd.CR());
  EXPECT_EQ(Choose(kFive), 2);
}

TEST_F(ChoiceListTest, ZeroOrNothingAbandonsAChoice) {
  for (const char* typed : {"0", " "}) {
    Answer(typed, kd.CR());
    std::string p = "D", mes;
    std::int32_t nc = 2;
    choix->ChoixListe("T", "[[G,3,V]]", kFive, p, nc, false, "[]", "", "", "", "", 0, mes, 0);
    EXPECT_EQ(nc, 0) << typed;
    EXPECT_EQ(p, "A") << typed;
    EXPECT_EQ(choice::ListeSel(), "[]");
  }
}

TEST_F(ChoiceListTest, UpArrowTwiceOnLineOneAbandons) {
  Press(kd.FH());
  bool notice = false;
  list_screen->on_poll = [&] { notice = notice || main->Find("ZoneMessage")->visible; };
  Press(kd.FH());
  EXPECT_EQ(Choose(kFive), 0);
  EXPECT_TRUE(notice);
  EXPECT_FALSE(main->Find("ZoneMessage")->visible);
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, UpOnLineOneThenPageDownGoesToTheLastLine) {
  Press(kd.FH());
  Press(kd.PB());
  Press(kd.CR());
  EXPECT_EQ(Choose(kFive), 5);
}

TEST_F(ChoiceListTest, ArrowsAndPages) {
  Press(kd.FB());
  Press(kd.FB());
  Press(kd.FH());
  Press(kd.CR());
  EXPECT_EQ(Choose(kFive), 2);
  Press(kd.PB());
  Press(kd.FB());  // on the last line: nothing
  Press(kd.CR());
  EXPECT_EQ(Choose(kFive), 5);
}

TEST_F(ChoiceListTest, SelectionRangesAndAllLines) {
  std::string lec;
  Answer("2-4", kd.CR());
  Answer("4-2", kd.CR());
  Press(kd.CR());  // an empty answer validates
  choix->SelectList("T", "[[G,3,V]]", kFive, lec);
  EXPECT_EQ(lec, "[2,3,4]");
  EXPECT_FALSE(list_screen->ran_out);

  Press(kd.F4());
  Answer("0", kd.CR());
  choix->SelectList("T", "[[G,3,V]]", kFive, lec);
  EXPECT_EQ(lec, "[1,2,3,4,5]");
}

TEST_F(ChoiceListTest, PreselectionKeptOnAbandonAndIgnoredOutsideModeS) {
  std::string p = "S", lec = "[2,5]";
  bool marked = false;
  list_screen->on_poll = [&] { marked = marked || choice::ListeSel() == "[2,5]"; };
  Press(kd.F6());
  Press(kd.F10());
  choix->SelectListe("T", "[[G,3,V]]", kFive, p, lec);
  EXPECT_TRUE(marked);
  EXPECT_EQ(lec, "[2,5]");
  EXPECT_EQ(p, "A");

  p = "D";
  Press(kd.F10());
  choix->SelectListe("T", "[[G,3,V]]", kFive, p, lec);
  EXPECT_EQ(lec, "[]");
}

TEST_F(ChoiceListTest, SearchFindsCapitalsAndNumbersAsShown) {
  BracketListService ls;
  std::string data = "[]";
  for (auto [nom, montant] :
       {std::pair{"MARTIN", "10.00"}, std::pair{"DUPONT", "1 234.50"},
        std::pair{"DURAND, Paul", "5.00"}, std::pair{"DUPONT B", "1 234.5"}}) {
    std::string line = "[]";
    ls.AdjQList(line, nom);
    ls.AdjQList(line, montant);
    ls.AdjQList(data, line);
  }
  const std::string header = "[[G,10,Nom],[D,10,Montant]]";
  Answer("dupont", kd.F3());
  Press(kd.CR());
  EXPECT_EQ(Choose(data, header), 2);
  Answer("1234.5", kd.F3());
  Press(kd.CR());
  EXPECT_EQ(Choose(data, header), 2);
  // F11 goes on after the last line found, wrapping once, never on the same line twice.
  std::vector<std::int32_t> found;
  list_screen->on_poll = [&] {
    if (!ListScreen::Ready()) return;
    if (found.empty() || found.back() != Mat().LigneCour) found.push_back(Mat().LigneCour);
  };
  Answer("dupont", kd.F3());
  Press(kd.F11());
  Press(kd.F11());
  Press(kd.CR());
  EXPECT_EQ(Choose(data, header), 2);
  EXPECT_EQ(found, (std::vector<std::int32_t>{1, 2, 4, 2}));
  // A text holding a comma is found as it is shown.
  Answer("durand, p", kd.F3());
  Press(kd.CR());
  EXPECT_EQ(Choose(data, header), 3);
}

TEST_F(ChoiceListTest, SearchThatFindsNothingSaysSo) {
  std::string box;
  KyMessage::SetPass([&] {
    Frame f = Display::Get().Compose();
    for (int r = 0; r < f.cells.Rows(); ++r) box += f.cells.RowBytes(r) + "\n";
    Display::Get().PumpOnce();
  });
  Answer("zorro", kd.F3());
  Press(kd.CR());  // acknowledges the message
  Press(kd.CR());  // the current line's number is back in the field
  EXPECT_EQ(Choose(kThree), 1);
  EXPECT_NE(box.find("Recherche sur Choix ou Selection"), std::string::npos) << box;
  EXPECT_NE(box.find("zorro  Non Trouvé"_cp), std::string::npos) << box;
}

TEST_F(ChoiceListTest, EmptyListHasNothingToChoose) {
  std::string shown;
  list_screen->on_poll = [&] {
    if (shown.empty() && ListScreen::Ready()) {
      for (int r = 0; r < 40; ++r) shown += ShownRow(r) + "\n";
    }
  };
  Press(kd.CR());
  std::string p = "G", mes = "x";
  std::int32_t nc = 4;
  choix->ChoixListe("T", "[[G,3,V]]", "[]", p, nc, false, "[]", "Init", "V", "Av", "Ap", 0, mes, 0);
  EXPECT_EQ(nc, 0);
  EXPECT_EQ(p, "G");
  EXPECT_EQ(mes, "x");
  EXPECT_NE(shown.find("Rien à Choisir"_cp), std::string::npos) << shown;
  // The wait under it is shown whole, not cut to the width of an empty list.
  EXPECT_NE(shown.find(" Veuillez Taper sur Entrée pour Continuer "_cp), std::string::npos)
      << shown;
  std::string lec = "[1]";
  Press(kd.CR());
  choix->SelectList("T", "[[G,3,V]]", "[]", lec);
  EXPECT_EQ(lec, "[]");
}

TEST_F(ChoiceListTest, ScreenLayoutUnderTheList) {
  std::vector<std::string> rows;
  int left = 0;
  list_screen->on_poll = [&] {
    if (!rows.empty() || !ListScreen::Ready()) return;
    for (int r = 0; r < 40; ++r) rows.push_back(ShownRow(r));
    left = metrics::ColumnOf(kyp->InnerScreenLeft());
  };
  Press(kd.CR());
  std::string p = "D", mes;
  std::int32_t nc = 0;
  choix->ChoixListe("T", "[[G,3,V]]", kThree, p, nc, false,
                    "[[C,Rouge,centre],[10,Bleu,colonne dix]]", "", "", "", "", 3, mes, 0);
  ASSERT_EQ(nc, 1);
  ASSERT_FALSE(rows.empty());
  auto row_of = [&](const std::string& text) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
    }
    return -1;
  };
  const int field = row_of("No Choisi");
  ASSERT_GE(field, 0);
  EXPECT_EQ(row_of("Pagination"), field + 1);
  EXPECT_EQ(row_of("centre"), field + 5);
  EXPECT_EQ(row_of("colonne dix"), field + 6);
  EXPECT_EQ(rows[field + 6].find("colonne dix"), static_cast<std::size_t>(left + 10));
}

TEST_F(ChoiceListTest, NumberColumnIsAsWideAsTheCount) {
  std::string data = "[";
  for (int i = 1; i <= 250; ++i) data += std::string(i > 1 ? "," : "") + "[x]";
  data += "]";
  // The filling runs behind the progress window, captioned after the list's title.
  std::vector<std::string> progress;
  list_screen->on_poll = [&] {
    ControlRef w = KyBarreProgres::Window();
    if (w && w->visible && (progress.empty() || progress.back() != w->caption)) {
      progress.push_back(w->caption);
    }
  };
  Press(kd.CR());
  EXPECT_EQ(Choose(data), 1);
  EXPECT_EQ(progress, (std::vector<std::string>{"Affectation de la Liste dans la Matrice K-Y",
                                                "Mémorisation des Pages de la Matrice K-Y"_cp}));
  EXPECT_FALSE(KyBarreProgres::Window()->visible);
  EXPECT_FLOAT_EQ(Mat().TabColMat[1].LargDeclaree, 3 * metrics::kTwipsPerColumn);
  EXPECT_FLOAT_EQ(Mat().TabColMat[2].LargDeclaree, 8 * metrics::kTwipsPerColumn);
}

TEST_F(ChoiceListTest, DoubleClickOnALineEndsTheChoice) {
  std::string data = "[";
  for (int i = 1; i <= 10; ++i) {
    data += std::string(i > 1 ? "," : "") + "[L" + std::to_string(i) + "]";
  }
  data += "]";
  Then([this](ListScreen& s) {
    // A click below the lines, then a double click on line 6.
    Control& pic = *main->Find("Choix", 0);
    const int col = metrics::ColumnOf(pic.InnerScreenLeft()) + 2;
    const int top = metrics::RowOf(pic.InnerScreenTop());
    s.Click(col, top + 12);
    s.Click(col, top + 5, 1, true);
  });
  EXPECT_EQ(Choose(data), 6);
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, CloseRequestAndAbandonButton) {
  Then([](ListScreen&) { KyDec().AbandonSaisie() = true; });  // the window asked to close
  EXPECT_EQ(Choose(kThree), 0);
  EXPECT_FALSE(kd.AbandonSaisie());

  Then([this](ListScreen& s) {
    Control& b = *main->Find("AbandonChx");
    s.Click(metrics::ColumnOf(b.ScreenLeft()) + 1, metrics::RowOf(b.ScreenTop()));
  });
  EXPECT_EQ(Choose(kThree), 0);
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, StaleStartLineStartsOnTheLastLine) {
  Press(kd.CR());
  std::string p = "S", mes;
  std::int32_t nc = 99;
  choix->ChoixListe("T", "[[G,3,V]]", kFive, p, nc, false, "[]", "", "", "", "", 0, mes, 0);
  EXPECT_EQ(nc, 5);
  EXPECT_EQ(p, "S");
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, ScrollBarMakesItsLineCurrent) {
  std::string data = "[";
  for (int i = 1; i <= 80; ++i) {
    data += std::string(i > 1 ? "," : "") + "[L" + std::to_string(i) + "]";
  }
  data += "]";
  Then([this](ListScreen&) {
    main->Find("ChoixB")->SetProperty("Valeur", std::int64_t{57});
    CallByNameV(kd.DllChoix(), "DefilementChoix", {});
  });
  Press(kd.CR());
  EXPECT_EQ(Choose(data), 57);
}

TEST_F(ChoiceListTest, OkButtonValidatesASelection) {
  Answer("2", kd.CR());
  Then([this](ListScreen& s) {
    Control& b = *main->Find("OkChx");
    s.Click(metrics::ColumnOf(b.ScreenLeft()) + 1, metrics::RowOf(b.ScreenTop()));
  });
  std::string lec;
  choix->SelectList("T", "[[G,3,V]]", kFive, lec);
  EXPECT_EQ(lec, "[2]");
  EXPECT_FALSE(list_screen->ran_out);
}

TEST_F(ChoiceListTest, HeaderThatIsNotAListEndsOnTheAnomalyRoad) {
  EXPECT_THROW(Choose(kThree, "oops"), Ended);
  EXPECT_EQ(anomaly->message.rfind("@oops@ N'est pas une Liste d'Entête Valide"_cp, 0), 0u)
      << anomaly->message;
}

// The application object of a grid: its procedures record their calls; ProcAp answers through
// `answer` (nullptr: TR is left as it came).
class GridApp : public Object {
 public:
  struct Call {
    std::string proc;
    double n;
    std::string c;
    std::int64_t tr;
  };
  std::string_view ClassName() const override { return "KyCG"; }
  std::vector<Call> calls;
  std::function<void(std::string& c, std::int64_t& tr)> answer;
  int inits = 0;
  bool closable = true;

  int Count(const std::string& proc) const {
    int n = 0;
    for (const Call& c : calls) n += c.proc == proc;
    return n;
  }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<GridApp>("ProcInit", [](GridApp& app, std::span<Value>) {
        ++app.inits;
        return Value{};
      });
      m.Method<GridApp>("ProcAv", [](GridApp& app, std::span<Value> a) {
        app.calls.push_back({"Av", AsDouble(a[0]), AsText(a[1]), AsLong(a[2])});
        app.closable = AsBool(CallByNameV(KyDec().DllChoix(), "AutoriseFermeture", {}));
        return Value{};
      });
      m.Method<GridApp>("ProcAp", [](GridApp& app, std::span<Value> a) {
        app.calls.push_back({"Ap", AsDouble(a[0]), AsText(a[1]), AsLong(a[2])});
        std::string c = AsText(a[1]);
        std::int64_t tr = AsLong(a[2]);
        if (app.answer) app.answer(c, tr);
        a[1] = c;
        a[2] = tr;
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

class ChoiceGridTest : public ChoiceListTest {
 protected:
  void SetUp() override {
    ChoiceListTest::SetUp();
    app = std::make_shared<GridApp>();
    kd.DllApl() = app;
  }
  // Runs the grid from line `start`; NC is returned, P and MesRetour kept.
  std::int32_t Grid(std::int32_t start) {
    std::string data = "[";
    for (int i = 1; i <= 8; ++i) {
      data += std::string(i > 1 ? "," : "") + "[41100" + std::to_string(i) + ",L" +
              std::to_string(i) + "]";
    }
    data += "]";
    std::int32_t nc = start;
    p = "G";
    mes = "avant";
    choix->ChoixListe("Lettrage", "[[G,6,Compte],[G,3,Let]]", data, p, nc, false, "[]", "ProcInit",
                      "Let", "ProcAv", "ProcAp", 0, mes, 0);
    return nc;
  }
  std::shared_ptr<GridApp> app;
  std::string p, mes;
};

TEST_F(ChoiceGridTest, RebuildAnswersEndTheGrid) {
  for (auto [code, message] : {std::pair{-1, "ReCalcul"}, std::pair{-3, "ReCalculAvecRed"}}) {
    app->calls.clear();
    app->answer = [code = code](std::string&, std::int64_t& tr) { tr = code; };
    Answer("Z", kd.CR());
    EXPECT_EQ(Grid(7), 7);
    EXPECT_EQ(mes, message);
    EXPECT_EQ(p, "G");
    ASSERT_EQ(app->Count("Ap"), 1);
    EXPECT_EQ(app->calls.back().c, "Z");
    EXPECT_EQ(app->calls.back().n, 7);
    EXPECT_EQ(app->calls.back().tr, kd.FB());  // Enter moves down
    EXPECT_FALSE(list_screen->ran_out);
  }
  EXPECT_EQ(app->inits, 2);
}

// The procedure opens a list of its own (which replaces the grid's list state), then asks for
// the grid to be rebuilt: the grid ends on "ReCalcul" whether a line was chosen in that list or it
// had none to choose.
TEST_F(ChoiceGridTest, RebuildAfterAListOpenedByTheProcedure) {
  for (const char* lignes : {"[[X],[Y]]", "[]"}) {
    SCOPED_TRACE(lignes);
    app->calls.clear();
    app->answer = [&](std::string& c, std::int64_t& tr) {
      std::int32_t n = 0;
      choix->ChoixList("Recherche", "[[G,3,V]]", lignes, n);
      c.clear();
      tr = -1;
    };
    Press(kd.F7());
    Press(kd.CR());  // the line proposed, or "Rien à Choisir"
    Grid(4);
    EXPECT_EQ(mes, "ReCalcul");
    EXPECT_EQ(p, "G");
    EXPECT_FALSE(list_screen->ran_out);
  }
}

TEST_F(ChoiceGridTest, RefusedValueEditsTheSameCellAgain) {
  int answers = 0;
  app->answer = [&](std::string&, std::int64_t& tr) {
    if (answers++ == 0) tr = -2;
  };
  Answer("Q", kd.CR());
  Press(kd.F1());
  EXPECT_EQ(Grid(1), 1);
  EXPECT_EQ(mes, "");
  ASSERT_EQ(app->Count("Av"), 2);
  EXPECT_EQ(app->calls[0].tr, 0);  // the first ProcAv sees no key yet
  EXPECT_EQ(app->calls[2].proc, "Av");
  EXPECT_EQ(app->calls[2].n, 1);
  EXPECT_EQ(app->calls[2].c, "L1");  // the stored text, not the refused one
  EXPECT_EQ(app->Count("Ap"), 1);    // F1 on the unchanged value: not called
  EXPECT_EQ(choix->ContenuMat(1, 3), "L1");
  EXPECT_FALSE(app->closable);
}

TEST_F(ChoiceGridTest, UnchangedValueAndEnterGoesToTheNextLine) {
  Press(kd.CR());
  Answer("N2", kd.F2());  // changed, and a key for the application
  Press(kd.F1());
  EXPECT_EQ(Grid(1), 2);
  EXPECT_EQ(app->Count("Ap"), 1);
  EXPECT_EQ(app->calls.back().c, "N2");
  EXPECT_EQ(app->calls.back().tr, kd.F2());
  EXPECT_EQ(choix->ContenuMat(2, 3), "N2");
}

TEST_F(ChoiceGridTest, AbandonButtonAbandonsTheGrid) {
  Then([this](ListScreen& s) {
    Control& b = *main->Find("AbandonChx");
    s.Click(metrics::ColumnOf(b.ScreenLeft()) + 1, metrics::RowOf(b.ScreenTop()));
  });
  EXPECT_EQ(Grid(3), 0);
  EXPECT_EQ(mes, "Abandon");
  EXPECT_EQ(p, "A");
  EXPECT_TRUE(choix->AutoriseFermeture() == false);  // the mode of the last list
}

TEST_F(ChoiceGridTest, LineJumpsByNumberAndF12OrByAClick) {
  Answer("6", kd.F12());  // the cell's text is not stored, ProcAp is not called
  Then([this](ListScreen& s) {
    Control& pic = *main->Find("Choix", 0);
    s.Click(metrics::ColumnOf(pic.InnerScreenLeft()) + 2, metrics::RowOf(pic.InnerScreenTop()) + 2);
  });
  Press(kd.F1());
  EXPECT_EQ(Grid(1), 3);
  EXPECT_EQ(app->Count("Ap"), 0);
  EXPECT_EQ(choix->ContenuMat(1, 3), "L1");
  std::vector<double> lines;
  for (const auto& c : app->calls) lines.push_back(c.n);
  EXPECT_EQ(lines, (std::vector<double>{1, 6, 3}));
}

// A grid wider than a 100 x 30 terminal: the pages move sideways, by whole columns, so that the
// cell typed into is whole on the screen under its title, the caret in it and what is typed shown
// there; the current line's mark and the scroll bar stay on the screen. A grid that fits does not
// move.
TEST_F(ChoiceGridTest, AWideGridShowsTheCellTypedIntoOnANarrowTerminal) {
  struct Cas {
    const char* nom;
    int libelle;  // characters of the labels
    bool decale;
  };
  for (const Cas& c : {Cas{"etroite", 20, false}, Cas{"large", 80, true}}) {
    SCOPED_TRACE(c.nom);
    ListOn(100, 30);
    std::string data = "[";
    for (int i = 1; i <= 40; ++i) {
      std::string libelle = "LIBELLE " + std::to_string(i);
      libelle.resize(static_cast<std::size_t>(c.libelle), '.');
      data += std::string(i > 1 ? "," : "") + "[" + libelle + ",1 234.5" + std::to_string(i % 10) +
              ",4110" + (i < 10 ? "0" : "") + std::to_string(i) + ",NOM " + std::to_string(i) +
              std::string(35, '-') + "]";
    }
    data += "]";
    std::vector<std::string> rows;
    CaretState caret;
    auto shot = [&] {
      rows.clear();
      for (int r = 0; r < 30; ++r) rows.push_back(ShownRow(r));
      caret = list_screen->Caret();
    };
    std::vector<std::string> premiere, apres;
    CaretState caret1;
    int gauche = -1, barre = -1;
    bool barre_montree = false;
    Then([&](ListScreen& s) {
      shot();
      gauche = metrics::ColumnOf(main->Find("CChoix")->InnerScreenLeft());
      const Control& b = *main->Find("ChoixB");
      barre = metrics::ColumnOf(b.ScreenLeft());
      barre_montree = b.Showing();
      premiere = rows;
      caret1 = caret;
      s.Type("X1");
      s.Key(kd.CR());
    });
    Then([&](ListScreen& s) {
      shot();
      apres = rows;
      s.Key(kd.F1());
    });
    std::int32_t nc = 1;
    p = "G";
    choix->ChoixListe("Banque", "[[G,50,Libelle],[D,15,Montant],[G,10,Compte],[G,40,Nom]]", data, p,
                      nc, false, "[]", "ProcInit", "Compte", "ProcAv", "ProcAp", 0, mes, 0);
    ASSERT_FALSE(list_screen->ran_out);
    ASSERT_EQ(premiere.size(), 30u);
    // The title row and line 1's row: the account's title over the account.
    int titre = -1;
    for (int r = 0; r < 30 && titre < 0; ++r) {
      if (premiere[static_cast<std::size_t>(r)].find(" Compte ") != std::string::npos) titre = r;
    }
    ASSERT_GE(titre, 0) << list_screen->Dump();
    const std::string& ligne1 = premiere[static_cast<std::size_t>(titre + 1)];
    const std::size_t col = premiere[static_cast<std::size_t>(titre)].find(" Compte ");
    EXPECT_EQ(ligne1.find(" 411001 "), col) << list_screen->Dump();
    EXPECT_LE(col + 8, 100u);
    // The caret on line 1's account.
    EXPECT_TRUE(caret1.visible);
    EXPECT_EQ(caret1.row, titre + 1);
    EXPECT_GT(caret1.column, static_cast<int>(col));
    EXPECT_LT(caret1.column, static_cast<int>(col) + 8);
    // The mark of the current line at the left; the number column's title there, and the last
    // column's, unless the pages moved.
    EXPECT_EQ(ligne1[static_cast<std::size_t>(gauche)], '>') << list_screen->Dump();
    EXPECT_EQ(premiere[static_cast<std::size_t>(titre)].find(" No ") != std::string::npos,
              !c.decale);
    EXPECT_EQ(premiere[static_cast<std::size_t>(titre)].find(" Nom ") != std::string::npos,
              !c.decale);
    // The scroll bar of the 40 lines at the frame's right, on the screen.
    EXPECT_TRUE(barre_montree);
    ASSERT_GT(barre, static_cast<int>(col) + 8);
    ASSERT_LT(barre, 100);
    EXPECT_EQ(ligne1[static_cast<std::size_t>(barre)], '^') << ligne1;
    // What was typed, shown in line 1's cell; the caret on line 2's.
    ASSERT_EQ(apres.size(), 30u);
    EXPECT_EQ(apres[static_cast<std::size_t>(titre + 1)].find(" X1 "), col)
        << apres[static_cast<std::size_t>(titre + 1)];
    EXPECT_EQ(apres[static_cast<std::size_t>(titre + 2)].find(" 411002 "), col);
    EXPECT_EQ(caret.row, titre + 2);
    EXPECT_EQ(choix->ContenuMat(1, 4), "X1");
  }
}

// Lists of movements made to stand on the smallest terminal (100 columns): the columns that can
// go under others do, the labels are wrapped, and every amount shows whole, as often as the list
// holds it, with the title of the amounts' last column; on a wide terminal the list is left as it
// is.
TEST_F(ChoiceListTest, ListsOfMovementsKeepTheirAmountsWholeOnANarrowTerminal) {
  const std::string lib = "FACTURE MENUISERIE ESCALIER CHENE MASSIF";  // 40 characters
  struct Cas {
    const char* nom;
    std::string entete;
    std::int32_t libelle;
    std::vector<std::pair<std::int32_t, std::int32_t>> dessous;
    std::string lignes;
    const char* titre;                  // the amounts' last title
    std::vector<std::string> montants;  // every amount of the list
  };
  const Cas cas[] = {
      {"montant dans les journaux",
       "[[G,6,Jal,NF],[D,7,Ordre,,RF,B],[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],"
       "[G,10,No Compte,NF],[G,40,Libell\xE9],[G,8,Ech/Val,NF],[G,6,Anal,NF],[D,12,D\xE9"
       "bit,NF],[D,12,Cr\xE9"
       "dit,NF]]",
       7,
       {{5, 8}, {6, 9}, {2, 3}, {1, 4}},
       "[[VT,1234567,    1, 1,10/03/2026,411000," + lib +
           ",10/04/26,ANA001,1 234 567.89,],"
           "[BQ,2,    2, 1,20/03/2026,512000," +
           lib + ",,,,  174 250.05]]",
       "Cr\xE9"
       "dit",
       {"1 234 567.89", "174 250.05"}},
      {"mouvement a modifier",
       "[[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],[G,10,No Compte,NF],[G,40,Libell\xE9],"
       "[G,8,Ech/Val,NF],[G,6,Anal,NF],[C,1,Sens,NF],[D,12,Montant,NF]]",
       5,
       {{3, 6}, {4, 7}},
       // The first label of several rows: its own, then the nature and the piece.
       "[[    1, 1,10/03/2026,411000,[" + lib +
           ",FA,F104],10/04/26,ANA001,D,1 234 567.89],"
           "[    2, 1,10/03/2026,706000," +
           lib + ",,,C,1 234 567.89]]",
       "Montant",
       {"1 234 567.89", "1 234 567.89"}},
      {"mouvements a supprimer",
       "[[D,7,Mouvt],[G,2,Col,NF],[G,8,Date],[G,10,No Compte,NF],[G,40,Libell\xE9],"
       "[G,6,Anal,NF],[C,1,Sens,NF],[D,13,Montant,NF]]",
       5,
       {{4, 6}},
       "[[    1, 1,10/03/26,411000," + lib +
           ",ANA001,D,12 345 678.90],"
           "[    2, 1,10/03/26,706000," +
           lib + ",      ,C,12 345 678.90]]",
       "Montant",
       {"12 345 678.90", "12 345 678.90"}},
      {"mouvements d'un courrier",
       "[[D,7,Mouvt],[G,8,Date],[G,10,No Compte,NF],[G,40,Libell\xE9],[G,6,Anal,NF],"
       "[C,1,Sens,NF],[D,13,Montant,NF]]",
       4,
       {{3, 5}},
       "[[    1,10/03/26,411000," + lib +
           ",ANA001,D,12 345 678.90],"
           "[    3,20/03/26,411000," +
           lib + ",      ,C,   174 250.05]]",
       "Montant",
       {"12 345 678.90", "174 250.05"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Wide enough: nothing changes.
    ListOn(160, 30);
    std::string entete = c.entete, lignes = c.lignes;
    ListeALEcran(entete, lignes, c.libelle, c.dessous);
    EXPECT_EQ(entete, c.entete);
    EXPECT_EQ(lignes, c.lignes);
    // 100 columns: shown, each amount whole on its row.
    ListOn(100, 30);
    ListeALEcran(entete, lignes, c.libelle, c.dessous);
    EXPECT_NE(entete, c.entete);
    std::vector<std::string> rows;
    Then([&](ListScreen& s) {
      for (int r = 0; r < 30; ++r) rows.push_back(ShownRow(r));
      s.Key(kd.F10());
    });
    std::int32_t nc = 0;
    choix->ChoixList(c.nom, entete, lignes, nc);
    ASSERT_FALSE(list_screen->ran_out);
    ASSERT_EQ(rows.size(), 30u);
    const auto row = [&rows](const std::string& a, const std::string& b) {
      for (const std::string& r : rows) {
        if (r.find(a) != std::string::npos && r.find(b) != std::string::npos) return true;
      }
      return false;
    };
    std::string shown;
    for (const std::string& r : rows) shown += r + "\n";
    EXPECT_TRUE(row("No Compte", c.titre)) << shown;
    for (const std::string& montant : c.montants) {
      std::size_t fois = 0;
      for (std::size_t at = shown.find(" " + montant + " "); at != std::string::npos;
           at = shown.find(" " + montant + " ", at + 1)) {
        ++fois;
      }
      EXPECT_EQ(fois,
                static_cast<std::size_t>(std::count(c.montants.begin(), c.montants.end(), montant)))
          << montant << "\n"
          << shown;
    }
    // The labels wrapped: their last word shown, a label of several rows cut row by row.
    EXPECT_TRUE(row("MASSIF", "")) << shown;
    EXPECT_FALSE(row("[FACTURE", "")) << shown;
  }
}

}  // namespace
}  // namespace ky

#include "ui/screen/message/KyMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "ui/screen/KYAffichage.h"

namespace ky {
namespace {

// Thrown when a message still waits and the script has no input left.
struct ScriptExhausted {};

// A screen position of a text as shown.
struct Where {
  int row = -1;
  int column = -1;
};

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(100, 40);
    KyMessage::SetPass([this] {
      Display::Get().Refresh();
      frames.push_back(screen->Shown());
      if (screen->Pending() == 0) throw ScriptExhausted{};
      Display::Get().PumpOnce();
    });
    kd.DllEcran() = nullptr;
  }
  void TearDown() override {
    KyMessage::SetPass(nullptr);
    KyMessage::SetClock(nullptr);
    kd.DllEcran() = nullptr;
  }

  std::string Ask(const std::string& g, std::string& focus, const std::string& m = "Texte",
                  std::int32_t delai = 0) {
    frames.clear();
    try {
      return box.Message(g, "Titre", m, focus, delai);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the message still waits for an answer";
      return "<no answer>";
    }
  }
  // Where `text` (UTF-8) stands in the first frame shown during the message.
  Where Find(const std::string& text, std::size_t frame = 0) const {
    const CellBuffer& cells = frames.at(frame).cells;
    for (int r = 0; r < cells.Rows(); ++r) {
      std::string row = cells.RowText(r);
      std::size_t k = row.find(text);
      if (k != std::string::npos) {
        // Columns count cells: every character shown before it is one cell.
        int column = 0;
        for (std::size_t i = 0; i < k; ++i) {
          if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
        }
        return Where{r, column};
      }
    }
    return {};
  }
  const Cell& CellOf(Where w, int offset = 0, std::size_t frame = 0) const {
    return frames.at(frame).cells.At(w.column + offset, w.row);
  }

  MemoryScreen* screen = nullptr;
  std::vector<Frame> frames;
  KyMessage box;
  KyDec kd;
};

TEST_F(MessageBox, ProblemFocusesCancelAndPersistReplacesOk) {
  std::string focus;
  screen->Key(13);
  EXPECT_EQ(Ask("Probleme", focus), "Annuler");
  EXPECT_EQ(focus, "Annuler");
  Where ok = Find("Persister"), cancel = Find("Annuler");
  ASSERT_GE(ok.row, 0);
  ASSERT_GE(cancel.row, 0);
  EXPECT_FALSE(CellOf(ok).bold);
  EXPECT_TRUE(CellOf(cancel).bold);
  EXPECT_EQ(frames[0].caret, (CaretState{cancel.row, cancel.column, true, false}));
  EXPECT_GE(Find("Message Quorvane : Titre").row, 0);
  EXPECT_GE(Find("(X)").row, 0);
  // The window is hidden once answered.
  Display::Get().Refresh();
  EXPECT_EQ(screen->Dump().find("Persister"), std::string::npos);
}

TEST_F(MessageBox, TypesButtonsAndIcons) {
  struct Case {
    const char* type;
    const char* ok_caption;
    bool cancel_enabled;
    const char* icon;  // "" for none
    const char* focus;
  } cases[] = {
      {"Information", "Ok", false, "(i)", "Ok"},         {"Simple", "Ok", false, "", "Ok"},
      {"Avertissement", "Ok", true, "(!)", "Ok"},        {"Critique", "Ok", false, "(X)", "Ok"},
      {"Probleme", "Persister", true, "(X)", "Annuler"}, {"probleme", "Ok", false, "", "Ok"},
  };
  for (const auto& c : cases) {
    std::string focus;
    screen->Click(0, 0);  // a click outside the window changes nothing
    screen->Key(13);
    EXPECT_EQ(Ask(c.type, focus), c.focus) << c.type;
    EXPECT_EQ(focus, c.focus) << c.type;
    Where ok = Find(std::string(" ") + c.ok_caption + " ");
    ASSERT_GE(ok.row, 0) << c.type;
    Where cancel = Find("Annuler", 0);
    ASSERT_GE(cancel.row, 0) << c.type;
    EXPECT_EQ(CellOf(cancel).fore == KyDec::Rgb(128, 128, 128), !c.cancel_enabled) << c.type;
    for (const char* glyph : {"(i)", "(!)", "(X)"}) {
      EXPECT_EQ(Find(glyph).row >= 0, std::string(c.icon) == glyph) << c.type << " " << glyph;
    }
  }
}

TEST_F(MessageBox, InformationAnswersOnlyOkAndRefusesTheCloseBox) {
  std::string focus = "Ok";
  Where cancel;
  {
    // Find where Annuler stands from a first message answered at once.
    screen->Key(13);
    Ask("Information", focus);
    cancel = Find("Annuler");
  }
  ASSERT_GE(cancel.row, 0);
  screen->Click(cancel.column + 1, cancel.row);  // disabled: nothing
  screen->Key(115, kAlt);                        // close box: refused
  screen->RequestClose();                        // nor does the main window's close reach it
  screen->Key(9);                                // Tab: no other enabled button
  screen->Key(' ');
  EXPECT_EQ(Ask("Information", focus), "Ok");
  EXPECT_EQ(frames.size(), 5u);  // answered only by the last key
}

TEST_F(MessageBox, KeysAndMouseMoveFocusAndAnswer) {
  std::string focus;
  screen->Key(KyDec().FH());  // up arrow: focus on Ok
  screen->Key(13);
  EXPECT_EQ(Ask("Probleme", focus), "Ok");

  focus = "";
  screen->Key(KyDec().PH());
  screen->Key(9, kShift);  // back to Annuler
  screen->Key(13);
  EXPECT_EQ(Ask("Avertissement", focus = "Annuler"), "Annuler");

  focus = "Annuler";
  screen->Key(9);
  screen->Key(13);
  EXPECT_EQ(Ask("Avertissement", focus), "Ok");

  screen->Key(13);
  focus = "";
  Ask("Probleme", focus);
  Where ok = Find("Persister");
  focus = "";
  screen->Click(ok.column, ok.row);
  EXPECT_EQ(Ask("Probleme", focus), "Ok");
}

// In a box that shows two buttons, Right, Left, Tab and Shift+Tab each move to the other one and
// Enter takes the one lit; a box with Ok alone keeps it whatever is typed.
TEST_F(MessageBox, ArrowsAndTabMoveBetweenTwoButtonsAndEnterTakesTheOneLit) {
  const int kRight = KyDec().FD(), kLeft = KyDec().FG();
  struct Case {
    const char* type;
    const char* focus;
    std::vector<std::pair<int, int>> keys;  // key and shift, before Enter
    const char* answer;
  } cases[] = {
      {"Avertissement", "Ok", {{kRight, 0}}, "Annuler"},
      {"Avertissement", "Ok", {{kRight, 0}, {kLeft, 0}}, "Ok"},
      {"Avertissement", "Ok", {{kLeft, 0}}, "Annuler"},
      {"Avertissement", "Ok", {{9, 0}}, "Annuler"},
      {"Avertissement", "Annuler", {{9, kShift}}, "Ok"},
      {"Avertissement", "Annuler", {{kRight, 0}}, "Ok"},
      {"Probleme", "", {{kLeft, 0}}, "Ok"},
      {"Probleme", "", {{kRight, 0}, {kRight, 0}}, "Annuler"},
      {"Information", "Ok", {{kRight, 0}, {9, 0}, {kLeft, 0}}, "Ok"},
      {"Critique", "Ok", {{kRight, 0}}, "Ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.focus + " " + std::to_string(c.keys.size()));
    for (auto [vk, shift] : c.keys) screen->Key(vk, shift);
    screen->Key(13);
    std::string focus = c.focus;
    EXPECT_EQ(Ask(c.type, focus), c.answer);
    // The button Enter took is the one lit in the last frame.
    const Where lit = Find(
        std::string(c.answer) == "Ok" && std::string(c.type) == "Probleme" ? "Persister" : c.answer,
        frames.size() - 1);
    ASSERT_GE(lit.row, 0);
    EXPECT_TRUE(CellOf(lit, 0, frames.size() - 1).bold);
  }
}

TEST_F(MessageBox, OnlyTheFocusedButtonIsMarkedWhereverTheFocusMoves) {
  // Up, Tab, Tab, then Enter: after each key the frame shows one marked button, the one the
  // next Enter presses, in reverse video.
  std::string focus;
  screen->Key(KyDec().FH());
  screen->Key(9);
  screen->Key(9);
  screen->Key(13);
  EXPECT_EQ(Ask("Avertissement", focus = "Annuler"), "Ok");
  const char* expected[] = {"Annuler", "Ok", "Annuler", "Ok"};
  ASSERT_GE(frames.size(), 4u);
  for (std::size_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    const Where ok = Find("Ok", f), cancel = Find("Annuler", f);
    ASSERT_GE(ok.row, 0);
    ASSERT_GE(cancel.row, 0);
    const bool ok_marked = std::string(expected[f]) == "Ok";
    const Cell& o = CellOf(ok, 0, f);
    const Cell& c = CellOf(cancel, 0, f);
    EXPECT_EQ(o.bold, ok_marked);
    EXPECT_EQ(c.bold, !ok_marked);
    // Reverse video: the caption in the button's colour on the text's colour.
    EXPECT_EQ(o.back == kBlack, ok_marked);
    EXPECT_EQ(c.back == kBlack, !ok_marked);
  }
}

TEST_F(MessageBox, MarkupIsDrawnWithItsStyles) {
  std::string focus;
  screen->Key(13);
  Ask("Simple", focus, "a@b@c~d~#e");
  Where w = Find(" abcde");
  ASSERT_GE(w.row, 0);
  struct Expect {
    int offset;
    bool bold, italic;
  } cells[] = {
      {1, false, false}, {2, true, false}, {3, false, false}, {4, false, true}, {5, false, false}};
  for (const auto& e : cells) {
    EXPECT_EQ(CellOf(w, e.offset).bold, e.bold) << e.offset;
    EXPECT_EQ(CellOf(w, e.offset).italic, e.italic) << e.offset;
  }
  // The text starts on the second line of the picture, the first staying empty.
  ControlRef text = KyMessage::Window()->Find("Message");
  EXPECT_EQ(w.row, metrics::RowOf(text->ScreenTop()) + 1);
}

TEST_F(MessageBox, LongTextGrowsTheWindowAndMovesTheButtonsDown) {
  std::string focus;
  screen->Key(13);
  Ask("Information", focus, "Court");
  ControlRef window = KyMessage::Window();
  ControlRef text = window->Find("Message");
  ControlRef ok = window->Find("Ok");
  const double h = window->height, ok_top = ok->top, text_h = text->height;

  std::string words;
  while (words.size() < 300) words += "parole ";
  screen->Key(13);
  Ask("Information", focus, words);
  // 301 characters at 53 a line (7 words of 7): 7 lines, plus the empty first and last.
  const double d = 9 * 240.0 - text_h;
  EXPECT_EQ(text->height, 9 * 240.0);
  EXPECT_EQ(window->height, h + d);
  EXPECT_EQ(ok->top, ok_top + d);
  EXPECT_EQ(window->Find("Annuler")->top, ok->top);
  EXPECT_EQ(text->top, 0.0);  // the picture itself stays
  Where first = Find(" parole parole");
  Where buttons = Find("Ok");
  ASSERT_GE(first.row, 0);
  EXPECT_GT(buttons.row, first.row + 6);  // the buttons stand below the seven lines

  // A shorter text then leaves the window and the picture as they are.
  screen->Key(13);
  Ask("Information", focus, "Court");
  EXPECT_EQ(window->height, h + d);
  EXPECT_EQ(text->height, 9 * 240.0);
  EXPECT_EQ(ok->top, ok_top + d);
}

// Wherever the line ends, an amount written with blanks between its groups and a file's name
// stay whole on one line of the message.
TEST_F(MessageBox, AmountsAndFileNamesAreNeverSplitAcrossLines) {
  for (int decalage = 0; decalage < 12; ++decalage) {
    SCOPED_TRACE(decalage);
    std::string focus;
    screen->Key(13);
    Ask("Information", focus,
        std::string(static_cast<std::size_t>(decalage), 'x') +
            " Cumuls Debit @1 234 567.89@ Credit @1 229 008.77@ Resultat @5 559.12@   Sortie sur "
            "Fichier :  @/tmp/quorvane/donnees/entreprises/01/01Fec20261231.Txt");
    for (const char* entier : {"1 234 567.89", "1 229 008.77", "5 559.12", "01Fec20261231.Txt"}) {
      EXPECT_GE(Find(entier).row, 0) << entier;
    }
  }
}

TEST_F(MessageBox, WaitingMessageCountsDownOnASteadyClock) {
  // A steady clock that started just before midnight of some day: the count must not care.
  double now = 86399.6;
  KyMessage::SetClock([&] { return now; });
  std::vector<std::string> shown;
  KyMessage::SetPass([&] {
    shown.push_back(KyMessage::Window()->Find("Décompte"_cp)->caption);
    now += 0.25;  // each pass takes a quarter of a second
  });
  std::string focus = "Ok";
  const double begin = now;
  EXPECT_EQ(box.Message("Attente", "Titre", "Patientez", focus, 5), "");
  EXPECT_EQ(focus, "");
  EXPECT_NEAR(now - begin, 5.0, 0.5);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), " 5");
  EXPECT_EQ(shown.back(), " 0");
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(std::stoi(shown[i]), std::stoi(shown[i - 1]));
  }
  // Both buttons are disabled while it waits; a zero or negative delay ends at once.
  EXPECT_FALSE(KyMessage::Window()->Find("Ok")->enabled);
  EXPECT_FALSE(KyMessage::Window()->Find("Annuler")->enabled);
  shown.clear();
  EXPECT_EQ(box.Message("Attente", "Titre", "", focus, 0), "");
  EXPECT_EQ(box.Message("Attente", "Titre", "", focus, -3), "");
  EXPECT_LE(shown.size(), 2u);
}

// Drawing services that only count the centring calls.
class CountingScreenServices : public Object {
 public:
  std::string_view ClassName() const override { return "KYAffichage"; }
  int centred = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<CountingScreenServices>(
          "CentrageFeuille", [](CountingScreenServices& s, std::span<Value> a) {
            EXPECT_NE(dynamic_cast<Control*>(AsObject(a[0]).get()), nullptr);
            ++s.centred;
            return Value{};
          });
      return m;
    }();
    return t;
  }
};

TEST_F(MessageBox, CalledByNameAndCentredThroughTheDrawingServices) {
  auto services = std::make_shared<CountingScreenServices>();
  kd.DllEcran() = services;
  auto obj = std::make_shared<KyMessage>();
  screen->Key(13);
  std::vector<Value> args{Value(std::string("Probleme")), Value(std::string("T")),
                          Value(std::string("M")), Value(std::string()), Value(std::int64_t{0})};
  frames.clear();
  Value answer = CallByName(obj, "message", args);
  EXPECT_EQ(AsText(answer), "Annuler");
  EXPECT_EQ(AsText(args[3]), "Annuler");  // Focus written back
  EXPECT_EQ(services->centred, 1);

  // AfficheMessage on a picture of another window grows that window and centres it again.
  ControlRef dialog = BuildDialog("Feuille_Anomalie", "A", 8790, 2000, 12000, 9600);
  ControlRef picture = dialog->AddNew(ControlKind::kPicture, "MessageAnomalie");
  picture->width = 8535;
  picture->height = 480;
  ControlRef below = dialog->AddNew(ControlKind::kButton, "Quitter");
  below->top = 600;
  std::vector<Value> draw{Value(ObjectRef(picture)), Value(std::string("Une@ ligne@"))};
  CallByName(obj, "AfficheMessage", draw);
  EXPECT_EQ(picture->height, 3 * 240.0);  // empty line, text, empty line
  EXPECT_EQ(dialog->height, 2000.0 + 240);
  EXPECT_EQ(below->top, 600.0 + 240);
  EXPECT_EQ(services->centred, 2);
  EXPECT_EQ(picture->Image().RowBytes(1).substr(0, 10), " Une ligne");
  EXPECT_TRUE(picture->Image().At(4, 1).bold);

  std::vector<Value> bloc{Value(ObjectRef(picture)), Value(std::string("x")),
                          Value(std::int64_t{4})};
  CallByName(obj, "AfficheBlocMessage", bloc);
  EXPECT_EQ(AsLong(bloc[2]), 4);
  EXPECT_THROW(CallByNameV(obj, "AfficheMessage", {Value(std::string("x")), Value()}), KyError);
  EXPECT_EQ(AsObject(CallByNameV(obj, "InstanceKyMessage", {})).get(), obj.get());
}

TEST_F(MessageBox, GrownWindowIsCentredByTheScreenServices) {
  kd.DllEcran() = std::make_shared<KYAffichage>();
  std::string words;
  while (words.size() < 600) words += "parole ";
  std::string focus;
  screen->Key(13);
  Ask("Information", focus, words);
  ControlRef window = KyMessage::Window();
  EXPECT_EQ(window->left, (100 * 120.0 - window->width) / 2);
  EXPECT_EQ(window->top, (40 * 240.0 - window->height) / 2);
  // The buttons stand inside the window, below the text.
  Where ok = Find(" Ok ");
  Where last = Find("parole parole");
  ASSERT_GE(ok.row, 0);
  EXPECT_LT(ok.row, metrics::RowOf(window->top + window->height));
  EXPECT_GT(ok.row, last.row);
}

}  // namespace
}  // namespace ky

// The progress window, the help window and the list box, on the in-memory screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "ui/screen/dialogs/KyAide.h"
#include "ui/screen/dialogs/KyBarreProgres.h"
#include "ui/screen/dialogs/KyListBox.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(100, 40);
    dir = fs::temp_directory_path() /
          ("ky_dialogs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Aide");
    saved_dir = kd.DirProg();
    kd.DirProg() = dir.string() + "/";
  }
  void TearDown() override {
    kd.DirProg() = saved_dir;
    fs::remove_all(dir);
  }
  void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string Screen(int row) {
    Display::Get().Refresh();
    return screen->RowBytes(row);
  }

  KyDec kd;
  MemoryScreen* screen = nullptr;
  fs::path dir;
  std::string saved_dir;
};

TEST_F(DialogsTest, ProgressShowsThePercentageAndHidesTheBarAtTheEnd) {
  KyBarreProgres bp;
  bp.AffFeuilleBP("Mémorisation"_cp, Value(std::int64_t{0}), Value(std::int64_t{10}), "Calcul");
  ControlRef w = KyBarreProgres::Window();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(w->caption, "Mémorisation"_cp);
  ControlRef bar = w->Find("Barre"), label = w->Find("Label");
  EXPECT_EQ(label->caption, "Calcul");
  bp.IncValBarre(Value(std::int64_t{1}));
  EXPECT_EQ(label->caption, "Calcul 10%");
  EXPECT_EQ(AsDouble(bar->Property("Value")), 1);
  for (int i = 0; i < 8; ++i) bp.IncValBarre(Value(std::int64_t{1}));
  EXPECT_EQ(label->caption, "Calcul 90%");
  EXPECT_TRUE(bar->visible);
  bp.IncValBarre(Value(std::int64_t{1}));
  EXPECT_FALSE(bar->visible);
  EXPECT_FALSE(label->visible);
  EXPECT_TRUE(w->visible);
  // Past the end there is no bar: a further step does nothing.
  bp.IncValBarre(Value(std::int64_t{1}));
  EXPECT_EQ(AsDouble(bar->Property("Value")), 10);

  // A zero maximum runs to 1; a step beyond the maximum stops there.
  bp.AffFeuilleBP("T", Value(std::int64_t{0}), Value(std::int64_t{0}), "M");
  EXPECT_EQ(AsDouble(bar->Property("Max")), 1);
  bp.IncValBarre(Value(std::int64_t{5}));
  EXPECT_EQ(AsDouble(bar->Property("Value")), 1);
  EXPECT_EQ(label->caption, "M 100%");

  // The close box is refused; FinFeuilleBP hides the window.
  w->sink->CloseRequest();
  EXPECT_TRUE(w->visible);
  bp.FinFeuilleBP();
  EXPECT_FALSE(w->visible);
}

TEST_F(DialogsTest, RichTextBecomesLinesOfText) {
  struct Case {
    std::string rtf;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Bonjour\par Ligne 2})",
       {"Bonjour", "Ligne 2"}},
      {R"({\rtf1 Entr\'e9e \{x\} a\\b\tab c})", {"Entrée {x} a\\b    c"_cp}},
      {R"({\rtf1 {\*\generator Riched20;}A\line B\u8364?C})",
       {"A",
        "B\x80"
        "C"}},
      {R"({\rtf1 \b gras\b0  fin\par\par})", {"gras fin"}},
  };
  for (const Case& c : cases) EXPECT_EQ(KyAide::RtfLines(c.rtf), c.lines) << c.rtf;
}

TEST_F(DialogsTest, HelpOpensOnItsTopicScrollsAndCloses) {
  std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}})";
  for (int i = 1; i <= 100; ++i) rtf += "Ligne " + std::to_string(i) + "\\par ";
  rtf += "}";
  Write(dir / "Aide" / "clavier.rtf", rtf);  // names resolve whatever their case

  KyAide help;
  help.Aide("INCONNU");
  EXPECT_FALSE(KyAide::Window());
  help.Aide("../Aide/clavier");
  EXPECT_FALSE(KyAide::Window());

  help.Aide("CLAVIER");
  ControlRef w = KyAide::Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->caption, "Affichage de l'Aide du Systeme K-Y");
  ControlRef text = w->Find("Aide");
  EXPECT_EQ(text->Image().RowBytes(0).substr(1, 7), "Ligne 1");
  EXPECT_EQ(&Display::Get().ActiveWindow(), w.get());
  int down = 34, none = 0;
  w->sink->KeyDown(down, none);
  // One page down: the last line shown comes on top.
  const std::string top = "Ligne " + std::to_string(text->Image().Rows()) + " ";
  EXPECT_EQ(text->Image().RowBytes(0).substr(1, top.size()), top);
  int end = 35;
  w->sink->KeyDown(end, none);
  EXPECT_EQ(text->Image().RowBytes(text->Image().Rows() - 1).substr(1, 10), "Ligne 100 ");
  int esc = 27;
  w->sink->KeyDown(esc, none);
  EXPECT_FALSE(KyAide::Window());
  EXPECT_EQ(&Display::Get().ActiveWindow(), Display::Get().MainWindow().get());
}

// A list box object of a program: receives its items by name.
class ItemSink : public Object {
 public:
  std::string_view ClassName() const override { return "ListBox"; }
  std::vector<std::string> items;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<ItemSink>("AddItem", [](ItemSink& s, std::span<Value> a) {
        s.items.push_back(AsText(a[0]));
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

TEST_F(DialogsTest, ListBoxTakesTheLinesOfAFile) {
  Write(dir / "liste.txt", "Premier\r\nDeux\tx\r\nTrois\r\n");
  KyListBox lb;
  auto sink = std::make_shared<ItemSink>();
  lb.AfficheFichier(sink, (dir / "liste.txt").string());
  EXPECT_EQ(sink->items, (std::vector<std::string>{"Premier", "Deux\tx", "Trois"}));

  auto box = std::make_shared<Control>(ControlKind::kPicture, "Liste");
  box->width = 20 * 120;
  box->height = 5 * 240;
  lb.AfficheFichier(box, (dir / "liste.txt").string());
  EXPECT_EQ(AsLong(box->Property("ListCount")), 3);
  EXPECT_EQ(box->Image().RowBytes(1).substr(0, 6), "Deux x");
  EXPECT_EQ(AsText(box->Property("List2")), "Trois");

  auto empty = std::make_shared<ItemSink>();
  lb.AfficheFichier(empty, (dir / "absent.txt").string());
  EXPECT_TRUE(empty->items.empty());
}

}  // namespace
}  // namespace ky

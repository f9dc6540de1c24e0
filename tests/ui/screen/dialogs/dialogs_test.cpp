// The progress window, the help window and the list box, on the in-memory screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "support/temp_tree.h"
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
    dir = ky::testing::FreshTestDir("ky_dialogs");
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
  // Ended, it is no window of the display any more: nothing waits above the main window.
  EXPECT_EQ(Display::Get().Windows().size(), 1u);
}

TEST_F(DialogsTest, TheShippedHelpFilesOpenWithTheirTitleAndNoRichTextLeftOver) {
  // The keyboard help and the topics the built screens set.
  const char* source = std::getenv("KY_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  kd.DirProg() = std::string(source) + "/";
  const std::pair<const char*, const char*> topics[] = {
      {"CLAVIER", "AIDE SUR LE CLAVIER"},
      {"MENU", "MENU GENERAL"},
      {"PC", "PLAN COMPTABLE"},
      {"BORNEPC", "CHOIX DES COMPTES"},
      {"PARAMCG", "PARAMETRES DE LA COMPTABILITE"},
      {"ENTREPRISE", "ENTREPRISES"},
      {"CHOIXENT", "CHOIX DE L'ENTREPRISE"},
      {"PARSYS", "PARAMETRES DU SYSTEME"},
  };
  for (const auto& [topic, title] : topics) {
    SCOPED_TRACE(topic);
    KyAide().Aide(topic);
    ControlRef w = KyAide::Window();
    ASSERT_TRUE(w);
    const CellBuffer& text = w->Find("Aide")->Image();
    EXPECT_EQ(text.RowBytes(0).substr(1, std::string(title).size()), title);
    EXPECT_TRUE(text.At(1, 0).bold);
    for (int r = 0; r < text.Rows(); ++r) {
      const std::string row = text.RowBytes(r);
      EXPECT_EQ(row.find_first_of("\\{}"), std::string::npos) << row;
    }
    int esc = 27, none = 0;
    w->sink->KeyDown(esc, none);
  }
  // The keyboard help names the keys of the fields and of the choice lists.
  std::ifstream in(std::string(source) + "/Aide/CLAVIER.Rtf", std::ios::binary);
  std::string rtf{std::istreambuf_iterator<char>(in), {}};
  std::string all;
  for (const std::string& line : KyAide::RtfLines(rtf)) all += line + "\n";
  for (const char* key : {"Alt + A", "Alt + C", "Ctrl + C", "Ctrl + V", "Echap", "Inser", "F3",
                          "F10", "F11", "virgule"}) {
    EXPECT_NE(all.find(key), std::string::npos) << key;
  }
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
      // Stand-ins of \u characters: as many as \uc says, in the group that says it.
      {R"({\rtf1 {\uc2 \u233\'e9\'e9x}\u233 ?y})", {"éxéy"_cp}},
      {R"({\rtf1 \uc0\u8217 s})", {"\x92s"}},
      // Damaged or unusual input: numbers out of range, a cut escape, binary data, raw tabs.
      {R"({\rtf1 a\u99999999999999999999999?b\'4})", {"a?b"}},
      {R"({\rtf1 a\'zz b\bin3 {}\c})", {"azz bc"}},
      {"{\\rtf1 a\tb\\emdash c\\~d\\_e}",
       {"a b\x97"
        "c d-e"}},
      {R"({\rtf1 {\header En-t\'eate}{\footnote note}\pard corps\par})", {"corps"}},
      {"{\\rtf1 a\\\r\nb}", {"a", "b"}},
      // A file that is not rich text shows its lines as they are.
      {"Touche F1\r\n\r\nTouche F2\r\n", {"Touche F1", "", "Touche F2"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(KyAide::RtfLines(c.rtf), c.lines) << c.rtf;
}

// The bold characters of each line, as a picture: '*' bold, '.' plain.
std::vector<std::string> BoldPicture(const std::vector<HelpLine>& lines) {
  std::vector<std::string> out;
  for (const HelpLine& l : lines) {
    EXPECT_EQ(l.bold.size(), l.text.size()) << l.text;
    std::string p;
    for (bool b : l.bold) p += b ? '*' : '.';
    out.push_back(p);
  }
  return out;
}

TEST_F(DialogsTest, RichTextKeepsItsBoldCharacters) {
  struct Case {
    std::string rtf;
    std::vector<std::string> bold;
  };
  const Case cases[] = {
      {R"({\rtf1 a\b bc\b0 d\par \b e\plain f})", {".**.", "*."}},
      {R"({\rtf1 a{\b b}c\b1 d\b0 e})", {".*.*."}},
      {R"({\rtf1 \b {\b0 a}b\par c})", {".*", "*"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BoldPicture(KyAide::RtfDocument(c.rtf)), c.bold) << c.rtf;
}

TEST_F(DialogsTest, LongHelpLinesAreCutAtBlanks) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"la touche Entree valide", 10, {"la touche", "Entree", "valide"}},
      {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},
      {"exactement", 10, {"exactement"}},
      {"deux  blancs", 5, {"deux", "blanc", "s"}},
      {"", 5, {""}},
  };
  for (const Case& c : cases) {
    HelpLine line{c.text, std::vector<bool>(c.text.size(), false)};
    std::vector<std::string> got;
    for (const HelpLine& l : KyAide::Wrap({line}, c.width)) {
      EXPECT_EQ(l.bold.size(), l.text.size());
      EXPECT_LE(static_cast<int>(l.text.size()), c.width);
      got.push_back(l.text);
    }
    EXPECT_EQ(got, c.lines) << c.text;
  }
  // Bold follows its characters onto the next line.
  HelpLine mixed{"ab cd", {false, false, false, true, true}};
  EXPECT_EQ(BoldPicture(KyAide::Wrap({mixed}, 3)), (std::vector<std::string>{"..", "**"}));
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
  EXPECT_EQ(w->caption, "Affichage de l'Aide du Système K-Y"_cp);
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

TEST_F(DialogsTest, HelpShowsBoldCutsLongLinesAndClosesOnQuitter) {
  std::string para;
  for (int i = 0; i < 40; ++i) para += "mot" + std::to_string(i) + " ";
  Write(dir / "Aide" / "JA.Rtf", "{\\rtf1\\ansi \\b Titre\\b0\\par " + para + "\\par Fin}");
  KyAide help;
  // A topic is a plain file name: no folder, no way out of the help folder.
  for (const char* bad : {"", "Aide/JA", "..\\JA", "..", "/JA", "J\tA"}) {
    help.Aide(bad);
    EXPECT_FALSE(KyAide::Window()) << bad;
  }
  help.Aide("JA  ");  // trailing blanks of a fixed-width topic
  ControlRef w = KyAide::Window();
  ASSERT_TRUE(w);
  Display::Get().Refresh();
  // The title shows in bold on the screen, the rest of the text does not.
  int title_row = -1, title_col = -1;
  for (int r = 0; r < 40 && title_row < 0; ++r) {
    const std::size_t c = Screen(r).find("Titre");
    if (c != std::string::npos) title_row = r, title_col = static_cast<int>(c);
  }
  ASSERT_GE(title_row, 0);
  const CellBuffer& shown = screen->Shown().cells;
  EXPECT_TRUE(shown.At(title_col, title_row).bold);
  EXPECT_FALSE(shown.At(title_col, title_row + 1).bold);
  // The long paragraph is cut at blanks into lines that fit the text box.
  ControlRef text = w->Find("Aide");
  const int width = text->Image().Columns() - 2;
  std::string joined;
  int row = 1;
  for (; row < text->Image().Rows(); ++row) {
    std::string line = text->Image().RowBytes(row).substr(1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line == "Fin") break;
    EXPECT_LE(static_cast<int>(line.size()), width);
    joined += line + " ";
  }
  EXPECT_EQ(joined, para);
  EXPECT_GT(row, 2);

  // A click on Quitter, through the message loop, closes the window.
  int quit_row = -1, quit_col = -1;
  for (int r = 0; r < 40 && quit_row < 0; ++r) {
    const std::size_t c = Screen(r).find("Quitter");
    if (c != std::string::npos) quit_row = r, quit_col = static_cast<int>(c) + 2;
  }
  ASSERT_GE(quit_row, 0);
  screen->Click(quit_col, quit_row);
  EXPECT_TRUE(Display::Get().PumpOnce(0));
  EXPECT_FALSE(KyAide::Window());
  EXPECT_EQ(Screen(quit_row).find("Quitter"), std::string::npos);
}

TEST_F(DialogsTest, HelpFitsWhateverTheScreenSize) {
  Write(dir / "Aide" / "CLAVIER.Rtf", "{\\rtf1 Les touches du clavier\\par Entree\\par Echap}");
  // The program directory as a user may have typed it, without its separator.
  kd.DirProg() = dir.string();
  KyAide help;
  for (auto [columns, rows] : {std::pair{100, 40}, {30, 10}, {12, 4}, {3, 2}}) {
    Display::Get().InstallMemoryScreen(columns, rows);
    help.Aide("CLAVIER");
    ControlRef w = KyAide::Window();
    ASSERT_TRUE(w) << columns;
    Display::Get().Refresh();
    int key = 35, none = 0;
    w->sink->KeyDown(key, none);
    key = 27;
    w->sink->KeyDown(key, none);
    EXPECT_FALSE(KyAide::Window()) << columns;
  }
}

TEST_F(DialogsTest, ProgressRefusesItsCloseBoxAndPassesKeysOn) {
  // Keys typed while the progress window is in front reach the main window.
  struct Keys : EventSink {
    std::vector<int> down;
    int closes = 0;
    void KeyDown(int& vk, int&) override { down.push_back(vk); }
    void CloseRequest() override { ++closes; }
  };
  auto keys = std::make_shared<Keys>();
  Display::Get().SetSink(keys);
  KyBarreProgres bp;
  bp.AffFeuilleBP("Calcul", Value(std::int64_t{0}), Value(std::int64_t{4}), "Lignes");
  ControlRef w = KyBarreProgres::Window();
  EXPECT_EQ(&Display::Get().ActiveWindow(), w.get());
  screen->Key(115, 4);  // Alt+F4: the close box of the window in front
  screen->Key(27);
  Display::Get().PumpOnce(0);
  Display::Get().PumpOnce(0);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(keys->down, std::vector<int>{27});
  EXPECT_EQ(keys->closes, 0);
  // The window is drawn on the screen with its message; the bar fills with the steps.
  ControlRef bar = w->Find("Barre");
  bp.IncValBarre(Value(std::int64_t{2}));
  int label_row = -1;
  for (int r = 0; r < 40 && label_row < 0; ++r) {
    if (Screen(r).find("Lignes 50%") != std::string::npos) label_row = r;
  }
  EXPECT_GE(label_row, 0);
  const CellBuffer& cells = bar->Image();
  const int half = cells.Columns() / 2;
  EXPECT_NE(cells.At(half - 1, 0).back, cells.At(half + 1, 0).back);
  bp.FinFeuilleBP();
  EXPECT_EQ(&Display::Get().ActiveWindow(), Display::Get().MainWindow().get());
}

// A list box object of a program: receives its items by name.
class ItemSink : public Object {
 public:
  std::string_view ClassName() const override { return "ListBox"; }
  std::vector<std::string> items;
  std::size_t refuse_after = 1000;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<ItemSink>("AddItem", [](ItemSink& s, std::span<Value> a) {
        if (s.items.size() >= s.refuse_after) throw KyError(5, "Liste pleine", "AddItem");
        s.items.push_back(AsText(a[0]));
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

// Programs reach the three objects by name, as they reach every shared object.
TEST_F(DialogsTest, MembersAreCalledByName) {
  auto bp = std::make_shared<KyBarreProgres>();
  CallByNameV(bp, "affFeuilleBP",
              {Value("T"), Value(std::int64_t{0}), Value(std::string("4")), Value("Pas")});
  CallByNameV(bp, "IncValBarre", {Value(1.0)});
  EXPECT_EQ(KyBarreProgres::Window()->Find("Label")->caption, "Pas 25%");
  CallByNameV(bp, "FinFeuilleBP", {});
  EXPECT_FALSE(KyBarreProgres::Window()->visible);
  EXPECT_THROW(CallByNameV(bp, "IncValBarre", {}), KyError);

  Write(dir / "Aide" / "PC.Rtf", "{\\rtf1 Plan comptable}");
  auto help = std::make_shared<KyAide>();
  CallByNameV(help, "AIDE", {Value("PC")});
  ASSERT_TRUE(KyAide::Window());
  EXPECT_EQ(KyAide::Window()->Find("Aide")->Image().RowBytes(0).substr(1, 14), "Plan comptable");

  Write(dir / "l.txt", "a\r\nb\r\n");
  auto sink = std::make_shared<ItemSink>();
  CallByNameV(std::make_shared<KyListBox>(), "AfficheFichier",
              {Value(ObjectRef(sink)), Value((dir / "l.txt").string())});
  EXPECT_EQ(sink->items, (std::vector<std::string>{"a", "b"}));
}

TEST_F(DialogsTest, ListBoxTakesTheLinesOfAFile) {
  Write(dir / "liste.txt", "Premier\r\nDeux\tx\r\nTrois\r\n");
  KyListBox lb;
  auto sink = std::make_shared<ItemSink>();
  lb.AfficheFichier(sink, (dir / "liste.txt").string());
  EXPECT_EQ(sink->items, (std::vector<std::string>{"Premier", "Deux\tx", "Trois"}));

  // A list box of the main window, seen on the screen.
  ControlRef box = Display::Get().MainWindow()->AddNew(ControlKind::kPicture, "Liste");
  box->left = 10 * 120;
  box->top = 2 * 240;
  box->width = 20 * 120;
  box->height = 5 * 240;
  lb.AfficheFichier(box, (dir / "liste.txt").string());
  EXPECT_EQ(AsLong(box->Property("ListCount")), 3);
  EXPECT_EQ(AsText(box->Property("List2")), "Trois");
  std::vector<std::string> shown;
  for (int row = 0; row < 40; ++row) {
    const std::string bytes = Screen(row);
    if (bytes.substr(10, 7) == "Premier") {
      for (int k = 0; k < 3; ++k) shown.push_back(Screen(row + k).substr(10, 7));
      break;
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Premier", "Deux x ", "Trois  "}));
  // A second file adds its lines after the first one's.
  Write(dir / "suite.txt", "Quatre");
  lb.AfficheFichier(box, (dir / "suite.txt").string());
  EXPECT_EQ(AsLong(box->Property("ListCount")), 4);
  EXPECT_EQ(box->Image().RowBytes(3).substr(0, 6), "Quatre");

  // A list box that refuses an item: the error goes to the caller, the file's channel is
  // given back all the same (the next file opened gets the same number).
  RecordFileService files;
  const std::int16_t free_channel = files.OuvSeqI((dir / "liste.txt").string());
  files.CloDonnee(free_channel);
  auto refusing = std::make_shared<ItemSink>();
  refusing->refuse_after = 1;
  EXPECT_THROW(lb.AfficheFichier(refusing, (dir / "liste.txt").string()), KyError);
  EXPECT_EQ(refusing->items, std::vector<std::string>{"Premier"});
  const std::int16_t again = files.OuvSeqI((dir / "liste.txt").string());
  EXPECT_EQ(again, free_channel);
  files.CloDonnee(again);

  auto empty = std::make_shared<ItemSink>();
  lb.AfficheFichier(empty, (dir / "absent.txt").string());
  EXPECT_TRUE(empty->items.empty());
}

}  // namespace
}  // namespace ky

#include "ui/screen/message/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky::message {
namespace {

// A picture of fixed-width characters, 120 twips each, keeping every character with its style.
class GridCanvas : public TextCanvas {
 public:
  struct Cell {
    char c;
    bool bold, italic;
  };
  explicit GridCanvas(double width) : width_(width) { rows.emplace_back(); }
  double Width() const override { return width_; }
  double CurrentX() const override { return 120.0 * rows.back().size(); }
  bool Bold() const override { return bold_; }
  void SetBold(bool on) override { bold_ = on; }
  bool Italic() const override { return italic_; }
  void SetItalic(bool on) override { italic_ = on; }
  double TextWidth(std::string_view t) const override { return 120.0 * t.size(); }
  void Print(std::string_view t) override {
    for (char c : t) rows.back().push_back({c, bold_, italic_});
  }
  void EndLine() override { rows.emplace_back(); }

  std::string Row(std::size_t i) const {
    std::string s;
    for (const Cell& c : rows[i]) s += c.c;
    return s;
  }
  // Each character with its style: "B" bold, "I" italic, "X" both, "." neither.
  std::string Styles(std::size_t i) const {
    std::string s;
    for (const Cell& c : rows[i]) s += c.bold ? (c.italic ? 'X' : 'B') : (c.italic ? 'I' : '.');
    return s;
  }
  std::vector<std::vector<Cell>> rows;

 private:
  double width_;
  bool bold_ = false, italic_ = false;
};

TEST(MessageMarkup, MarkersSwitchTheStyleAndAreNotDrawn) {
  struct Case {
    const char* text;
    const char* drawn;
    const char* styles;
  } cases[] = {
      {"a@b@c~d~#e", " abcde", "..B.I."},
      {"@a~b#c", " abc", "BBX."},  // the blank in front takes the style
      {"#~ Dans ~@OuvT@.", "  Dans OuvT.", "IIIIIIIBBBB."},
      {"", "", ""},
      {"@~#", "", ""},
  };
  for (const auto& c : cases) {
    GridCanvas canvas(6735);
    std::int32_t n = 0;
    DrawMarkedText(canvas, c.text, n);
    EXPECT_EQ(canvas.Row(0), c.drawn) << c.text;
    EXPECT_EQ(canvas.Styles(0), c.styles) << c.text;
    EXPECT_EQ(n, 0);
  }
}

TEST(MessageMarkup, StartsWithTheStyleOfThePicture) {
  GridCanvas canvas(6735);
  canvas.SetBold(true);
  std::int32_t n = 0;
  DrawMarkedText(canvas, "a@b", n);
  EXPECT_EQ(canvas.Styles(0), "BB.");
  EXPECT_FALSE(canvas.Bold());  // the picture keeps the style the text left
}

TEST(MessageMarkup, LongTextWrapsAtBlanksAndContinuesAfterMarkers) {
  // 53 characters fit on a line of a 6735-twip picture (0.96 × 6735 = 6466 twips).
  std::string words;
  for (int i = 0; i < 30; ++i) words += "mot" + std::to_string(i % 10) + "ab ";
  words.pop_back();  // 30 words of 6 characters: 209 characters
  GridCanvas canvas(6735);
  std::int32_t n = 0;
  DrawMarkedText(canvas, words + "@ FIN@ suite", n);
  ASSERT_EQ(canvas.rows.size(), 5u);
  EXPECT_EQ(n, 4);
  for (std::size_t r = 0; r < canvas.rows.size(); ++r) {
    EXPECT_LE(canvas.rows[r].size(), 54u) << r;        // 53 and the blank in front
    EXPECT_EQ(canvas.Row(r).substr(0, 2), " m") << r;  // each line starts with one blank
    EXPECT_NE(canvas.Row(r).back(), ' ') << r;
  }
  // Seven words a line (7 × 7 − 1 = 48 characters): the last line holds two words, then the
  // bold piece continues it without a blank of its own and the normal one after it.
  EXPECT_EQ(canvas.Row(4), " mot8ab mot9ab FIN suite");
  EXPECT_EQ(canvas.Styles(4), "..............BBBB......");
}

TEST(MessageMarkup, PieceThatDoesNotFitStartsTheNextLine) {
  GridCanvas canvas(1250);  // 0.96 × 1250 = 1200 twips: 10 characters a line
  std::int32_t n = 0;
  DrawMarkedText(canvas, "abcdefgh@longword", n);
  ASSERT_EQ(canvas.rows.size(), 2u);
  EXPECT_EQ(canvas.Row(0), " abcdefgh");
  EXPECT_EQ(canvas.Row(1), " longword");
  EXPECT_EQ(canvas.Styles(1), "BBBBBBBBB");
  EXPECT_EQ(n, 1);
}

TEST(MessageMarkup, CutTextTable) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    long first, next;
    V lines;
  } cases[] = {
      {"abc", 10, 10, {"abc"}},
      {"abc def ghi", 7, 7, {"abc def", "ghi"}},
      {"abc def ghi", 3, 7, {"abc", "def ghi"}},
      {"abc def", 2, 7, {"", "abc def"}},  // nothing fits in the room left
      {" abc", 2, 7, {"", "abc"}},
      {"abcdefghij", 4, 4, {"abcd", "efgh", "ij"}},  // a word longer than a line
      {"abcd ", 4, 4, {"abcd"}},                     // the blank at the edge makes no empty line
      {"ab", -5, 4, {"", "ab"}},
      {"abc", 0, 0, {"", "a", "b", "c"}},  // never an endless cut
      // An amount's groups stay together: the line breaks before the amount.
      {"Resultat 5 559.12 Sortie", 10, 10, {"Resultat", "5 559.12", "Sortie"}},
      {"Total 12 345 678.90", 14, 14, {"Total", "12 345 678.90"}},
      {"a 1 b", 3, 3, {"a 1", "b"}},  // a blank between a digit and a letter still breaks
      // A path longer than a line is cut after a folder separator, never inside a name.
      {"/tmp/donnees/MJ-Cloture-20261231", 16, 16, {"/tmp/donnees/", "MJ-Cloture-20261", "231"}},
      {"dans /srv/ky/data/MJ-Cloture", 8, 12, {"dans", "/srv/ky/", "data/", "MJ-Cloture"}},
      {"vers /a/b", 6, 10, {"vers", "/a/b"}},  // a path that fits a line starts the next one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutText(c.text, c.first, c.next), c.lines) << c.text << " " << c.first;
  }
}

TEST(MessageMarkup, StripMarkup) {
  EXPECT_EQ(StripMarkup("a@b~c#d"), "abcd");
  EXPECT_EQ(StripMarkup("@Fichier @" + Literal("@01.txt~#") + "@"), "Fichier @01.txt~#");
}

// A name put in a message as it is shows its "@", "~" and "#", in the style around it.
TEST(MessageMarkup, LiteralMarkersAreDrawn) {
  struct Case {
    std::string text;
    const char* drawn;
    const char* styles;
  } cases[] = {
      {"Fichier @" + Literal("@01.txt") + "@ vu", " Fichier @01.txt vu", ".........BBBBBBB..."},
      {Literal("a~b#c@"), " a~b#c@", "......."},
      {"@" + Literal("\x1E") + "@x", " \x1Ex", "BB."},
      {"fin\x1E", " fin", "...."},  // an escape with nothing after it draws nothing
  };
  for (const auto& c : cases) {
    GridCanvas canvas(6735);
    std::int32_t n = 0;
    DrawMarkedText(canvas, c.text, n);
    EXPECT_EQ(canvas.Row(0), c.drawn) << c.text;
    EXPECT_EQ(canvas.Styles(0), c.styles) << c.text;
  }
}

// What follows a marked word with no blank between (a closing parenthesis, a full stop) never
// starts a line: the word goes to the next line with it.
TEST(MessageMarkup, ClosingParenthesisStaysWithItsWord) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"abc (@defgh@) x", {" abc", " (defgh) x"}},
      {"abc @defghi@) x", {" abc ", " defghi) x"}},
      {"abc @defghi@.", {" abc ", " defghi."}},
      {"abc @de@) x", {" abc de) x"}},                // it fits: nothing moves
      {"abc @defghi@ ) x", {" abc defghi", " ) x"}},  // a blank before it: an ordinary break
  };
  for (const auto& c : cases) {
    GridCanvas canvas(1250);  // 10 characters a line
    std::int32_t n = 0;
    DrawMarkedText(canvas, c.text, n);
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < canvas.rows.size(); ++r) rows.push_back(canvas.Row(r));
    EXPECT_EQ(rows, c.rows) << c.text;
  }
}

}  // namespace
}  // namespace ky::message

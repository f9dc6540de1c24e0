/*
 * Checks the cell grid by writing text, rectangles, other buffers and line pieces into it, then
 * reading cells back singly or as row strings. Coordinates go column first, then row. Each test
 * builds its own buffers, so none depends on another.
 */
#include "platform/screen/cell_buffer.h"

#include <gtest/gtest.h>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

TEST(CellBuffer, TextKeepsBackgroundAndClips) {
  CellBuffer b(6, 2, Cell{' ', kBlack, 0x0000FF});
  EXPECT_EQ(b.PutText(3, 1, "abcdef", TextStyle{0x00FF00, true}), 6);
  EXPECT_EQ(b.RowBytes(1), "   abc");
  EXPECT_EQ(b.At(3, 1).back, 0x0000FF);
  EXPECT_EQ(b.At(3, 1).fore, 0x00FF00);
  EXPECT_TRUE(b.At(3, 1).bold);
  // x and y would land on columns -2 and -1, so only z is stored, at column 0.
  b.PutText(-2, 0, "xyz", {});
  EXPECT_EQ(b.RowBytes(0), "z     ");
  b.PutText(0, 5, "out", {});  // below the buffer: nothing
  EXPECT_EQ(b.Get(0, 5), nullptr);
}

TEST(CellBuffer, ResizeKeepsOverlap) {
  CellBuffer b(3, 2);
  b.PutText(0, 0, "abc", {});
  b.PutText(0, 1, "def", {});
  b.Resize(4, 1, Cell{'.'});
  EXPECT_EQ(b.RowBytes(0), "abc.");
  EXPECT_EQ(b.Rows(), 1);
  // Row 1 comes back filled with '-', not "def": the previous resize to one row dropped it.
  b.Resize(2, 3, Cell{'-'});
  EXPECT_EQ(b.RowBytes(0), "ab");
  EXPECT_EQ(b.RowBytes(2), "--");
}

TEST(CellBuffer, FillCropAndBlit) {
  CellBuffer b(5, 3);
  b.FillRect(1, 1, 9, 9, 0x123456);
  EXPECT_EQ(b.At(0, 1).back, kWhite);
  EXPECT_EQ(b.At(4, 2).back, 0x123456);
  b.PutText(1, 1, "hi", {});
  // The last two arguments are an exclusive end column and row: columns 1 and 2 of row 1, hence
  // "hi" with no trailing space.
  CellBuffer part = b.Crop(1, 1, 3, 2);
  EXPECT_EQ(part.RowBytes(0), "hi");
  CellBuffer other(4, 1);
  other.Blit(part, 3, 0);
  EXPECT_EQ(other.RowBytes(0), "   h");
}

TEST(CellBuffer, GlyphsShowCp1252AndNeverControlBytes) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {'A', U'A'},
      {0x80, U'\u20AC'},
      {0x95, U'\u2022'},
      {0xE9, U'\u00E9'},
      {0x81, U'?'},
      {0x1B, kPlaceholderGlyph},
      {0x16, kPlaceholderGlyph},
      {0x01, kPlaceholderGlyph},
      {0x7F, kPlaceholderGlyph},
      {0x0D, kPlaceholderGlyph},
      {0x00, kPlaceholderGlyph},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOfByte(c.byte), c.glyph) << int(c.byte);
  CellBuffer b(3, 1);
  b.PutText(0, 0, "\x80\x1B\x95", {});
  EXPECT_EQ(b.RowText(0), "\u20AC\uFFFD\u2022");
  EXPECT_EQ(b.RowText(0).find('\x1B'), std::string::npos);
}

TEST(CellBuffer, LinesMergeIntoBoxGlyphs) {
  CellBuffer b(3, 3);
  // Pieces added to one cell accumulate: right, then down, gives the corner U+250C.
  b.AddLines(0, 0, kLineRight, kBlack);
  b.AddLines(0, 0, kLineDown, kBlack);
  b.AddLines(1, 0, kLineLeft | kLineRight, kBlack);
  b.AddLines(1, 1, kLineUp | kLineDown | kLineDouble, kBlack);
  EXPECT_EQ(GlyphOf(b.At(0, 0)), U'\u250C');
  EXPECT_EQ(GlyphOf(b.At(1, 0)), U'\u2500');
  EXPECT_EQ(GlyphOf(b.At(1, 1)), U'\u2551');
  b.PutText(1, 0, "x", {});  // a character replaces the line piece
  EXPECT_EQ(GlyphOf(b.At(1, 0)), U'x');
  // Column 0 still holds its corner, but RowBytes gives a line piece as a space.
  EXPECT_EQ(b.RowBytes(0), " x ");
}

}  // namespace
}  // namespace ky

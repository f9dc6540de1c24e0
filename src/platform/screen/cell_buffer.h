// Cell buffers: the persistent image of every picture box and the frame the terminal shows. A
// cell holds one CP1252 byte with its colours and attributes, and the pieces of ruled lines that
// cross it (drawn as box-drawing glyphs when the cell holds no character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

// A colour: red + 256 × green + 65536 × blue, each part 0 to 255.
using Rgb = std::int32_t;

inline constexpr Rgb kBlack = 0;
inline constexpr Rgb kWhite = 0xFFFFFF;

// Pieces of ruled lines crossing a cell: towards the four neighbours, single or double.
enum LineBits : std::uint8_t {
  kLineLeft = 1,
  kLineRight = 2,
  kLineUp = 4,
  kLineDown = 8,
  kLineDouble = 16,
};

struct Cell {
  unsigned char ch = ' ';  // CP1252 byte
  Rgb fore = kBlack;
  Rgb back = kWhite;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint8_t lines = 0;  // LineBits, shown only when ch is a blank
  bool operator==(const Cell&) const = default;
};

// Text attributes of written characters.
struct TextStyle {
  Rgb fore = kBlack;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(int columns, int rows, const Cell& fill = {});

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Empty() const { return columns_ == 0 || rows_ == 0; }
  bool Contains(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
  }

  // The cell at (column, row); the caller checks Contains first.
  Cell& At(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // The cell, or nullptr outside the buffer.
  Cell* Get(int column, int row) { return Contains(column, row) ? &At(column, row) : nullptr; }
  const Cell* Get(int column, int row) const {
    return Contains(column, row) ? &At(column, row) : nullptr;
  }

  // New size; the overlapping cells are kept, new cells take `fill`.
  void Resize(int columns, int rows, const Cell& fill = {});
  // Every cell becomes `fill`.
  void Clear(const Cell& fill = {});
  // Blank cells of background `back` over columns [c0, c1) and rows [r0, r1), clipped.
  void FillRect(int c0, int r0, int c1, int r1, Rgb back);
  // Writes CP1252 text from (column, row) to the right, one byte a cell, clipped; the cells keep
  // their background. Returns the number of bytes laid out (written or clipped).
  int PutText(int column, int row, std::string_view text, const TextStyle& style);
  // Adds line pieces to a cell (no effect outside); the cell's character becomes a blank.
  void AddLines(int column, int row, std::uint8_t bits, Rgb colour);
  // Copies `src` with its top-left cell at (column, row), clipped.
  void Blit(const CellBuffer& src, int column, int row);
  // A copy of columns [c0, c1) and rows [r0, r1), clipped to the buffer.
  CellBuffer Crop(int c0, int r0, int c1, int r1) const;

  // One row as stored (CP1252 bytes; line pieces read as blanks) and as shown (UTF-8 glyphs).
  std::string RowBytes(int row) const;
  std::string RowText(int row) const;

  bool operator==(const CellBuffer&) const = default;

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

// What a terminal shows for a byte of data where the byte itself cannot be shown (control
// bytes 0x00–0x1F and 0x7F): the replacement character, never the raw byte.
inline constexpr char32_t kPlaceholderGlyph = 0xFFFD;

// The character a cell shows: the Unicode form of its CP1252 byte, a box-drawing glyph for a
// blank crossed by lines, the placeholder for control bytes, "?" for the five undefined bytes.
char32_t GlyphOf(const Cell& cell);
// The same for a byte alone.
char32_t GlyphOfByte(unsigned char byte);
// UTF-8 form of a code point.
std::string Utf8Of(char32_t cp);

}  // namespace ky

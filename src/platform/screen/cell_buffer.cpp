// Cell buffers and the glyph each cell shows.
#include "platform/screen/cell_buffer.h"

#include <algorithm>

#include "platform/base/cp1252.h"

namespace ky {

// Stores a grid of cells row by row in one vector and turns it into text. The drawing calls clip
// to the grid, so their callers may pass positions partly or wholly outside it. Cells keep raw
// bytes and line pieces; the glyph is chosen only on reading, when RowText passes each cell
// through GlyphOf and then Utf8Of. Negative sizes count as zero.
CellBuffer::CellBuffer(int columns, int rows, const Cell& fill)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0)) {
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), fill);
}

void CellBuffer::Resize(int columns, int rows, const Cell& fill) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  if (columns == columns_ && rows == rows_) return;
  // The index of a cell depends on the width, so the old cells are copied into a fresh grid: going
  // from 3 to 4 columns, cell (0, 1) moves from index 3 to index 4.
  CellBuffer bigger(columns, rows, fill);
  bigger.Blit(*this, 0, 0);
  *this = std::move(bigger);
}

void CellBuffer::Clear(const Cell& fill) { std::fill(cells_.begin(), cells_.end(), fill); }

void CellBuffer::FillRect(int c0, int r0, int c1, int r1, Rgb back) {
  // At does not check its arguments, so this clipping keeps the writes inside; a reversed
  // rectangle leaves the loops empty.
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, columns_);
  r1 = std::min(r1, rows_);
  Cell blank;
  blank.back = back;
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) At(c, r) = blank;
  }
}

int CellBuffer::PutText(int column, int row, std::string_view text, const TextStyle& style) {
  if (row < 0 || row >= rows_) return static_cast<int>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cell* cell = Get(column + static_cast<int>(i), row);
    // Skips rather than stops: text placed at column -2 shows from its third byte.
    if (cell == nullptr) continue;
    cell->ch = static_cast<unsigned char>(text[i]);
    cell->fore = style.fore;
    cell->bold = style.bold;
    cell->italic = style.italic;
    cell->underline = style.underline;
    // Without this, a written space would still show the lines that crossed the cell.
    cell->lines = 0;
  }
  return static_cast<int>(text.size());
}

void CellBuffer::AddLines(int column, int row, std::uint8_t bits, Rgb colour) {
  Cell* cell = Get(column, row);
  if (cell == nullptr) return;
  cell->ch = ' ';
  // Pieces add up: left (1), then down (8), gives 9, the corner "┐". Once set, the double bit
  // holds for the whole cell.
  cell->lines = static_cast<std::uint8_t>(cell->lines | bits);
  cell->fore = colour;
}

void CellBuffer::Blit(const CellBuffer& src, int column, int row) {
  for (int r = 0; r < src.rows_; ++r) {
    for (int c = 0; c < src.columns_; ++c) {
      if (Cell* cell = Get(column + c, row + r)) *cell = src.At(c, r);
    }
  }
}

CellBuffer CellBuffer::Crop(int c0, int r0, int c1, int r1) const {
  c0 = std::clamp(c0, 0, columns_);
  r0 = std::clamp(r0, 0, rows_);
  // The lower bound is the clamped start, so a reversed range gives an empty buffer, not a
  // negative size.
  c1 = std::clamp(c1, c0, columns_);
  r1 = std::clamp(r1, r0, rows_);
  CellBuffer out(c1 - c0, r1 - r0);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) out.At(c - c0, r - r0) = At(c, r);
  }
  return out;
}

std::string CellBuffer::RowBytes(int row) const {
  std::string out;
  if (row < 0 || row >= rows_) return out;
  out.reserve(static_cast<std::size_t>(columns_));
  for (int c = 0; c < columns_; ++c) out.push_back(static_cast<char>(At(c, row).ch));
  return out;
}

std::string CellBuffer::RowText(int row) const {
  std::string out;
  if (row < 0 || row >= rows_) return out;
  for (int c = 0; c < columns_; ++c) out += Utf8Of(GlyphOf(At(c, row)));
  return out;
}

char32_t GlyphOfByte(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return kPlaceholderGlyph;
  char32_t cp = Cp1252ToUnicode(byte);
  // Byte 0 has already returned above, so 0 here can only mean a byte without a character.
  return cp == 0 ? U'?' : cp;
}

char32_t GlyphOf(const Cell& cell) {
  if (cell.ch != ' ' || cell.lines == 0) return GlyphOfByte(cell.ch);
  // Box-drawing glyphs indexed by the four directions (left, right, up, down).
  static constexpr char32_t kSingle[16] = {
      U' ',      U'\u2500', U'\u2500', U'\u2500',   // -, L, R, LR
      U'\u2502', U'\u2518', U'\u2514', U'\u2534',   // U, UL, UR, ULR
      U'\u2502', U'\u2510', U'\u250C', U'\u252C',   // D, DL, DR, DLR
      U'\u2502', U'\u2524', U'\u251C', U'\u253C'};  // UD, UDL, UDR, all
  static constexpr char32_t kDouble[16] = {
      U' ',      U'\u2550', U'\u2550', U'\u2550', U'\u2551', U'\u255D', U'\u255A', U'\u2569',
      U'\u2551', U'\u2557', U'\u2554', U'\u2566', U'\u2551', U'\u2563', U'\u2560', U'\u256C'};
  // The low four bits index the tables: left 1 + right 2 + up 4 = 7, "┴".
  int dirs = cell.lines & 0x0F;
  return (cell.lines & kLineDouble) ? kDouble[dirs] : kSingle[dirs];
}

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2500 becomes E2 94 80.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

}  // namespace ky

// The pages of a screen output kept in a temporary file, each as runs of equal cells:
//
//   columns i32, rows i32, then runs to the last cell: count u32, character u8, fore i32,
//   back i32, bold u8, italic u8, underline u8, lines u8
//
// A page of a listing is mostly blank cells and rules repeated along its lines, a few hundred
// runs; the index holds where each page starts and how long it is.
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "print/output/KyEdition.h"

namespace ky {
namespace {

constexpr std::size_t kPlace = 12;  // offset u64, size u32

void EcritCellule(ByteWriter& w, const Cell& c) {
  w.U8(c.ch);
  w.I32(c.fore);
  w.I32(c.back);
  w.U8(c.bold);
  w.U8(c.italic);
  w.U8(c.underline);
  w.U8(c.lines);
}

Cell LitCellule(ByteReader& r) {
  Cell c;
  c.ch = r.U8();
  c.fore = r.I32();
  c.back = r.I32();
  c.bold = r.U8() != 0;
  c.italic = r.U8() != 0;
  c.underline = r.U8() != 0;
  c.lines = r.U8();
  return c;
}

std::string Encode(const CellBuffer& page) {
  ByteWriter w;
  w.I32(page.Columns());
  w.I32(page.Rows());
  const std::size_t total =
      static_cast<std::size_t>(page.Columns()) * static_cast<std::size_t>(page.Rows());
  std::size_t i = 0;
  while (i < total) {
    const Cell& c =
        page.At(static_cast<int>(i % page.Columns()), static_cast<int>(i / page.Columns()));
    std::size_t n = 1;
    while (i + n < total && page.At(static_cast<int>((i + n) % page.Columns()),
                                    static_cast<int>((i + n) / page.Columns())) == c) {
      ++n;
    }
    w.U32(static_cast<std::uint32_t>(n));
    EcritCellule(w, c);
    i += n;
  }
  return w.Bytes();
}

CellBuffer Decode(const std::string& bytes) {
  ByteReader r(bytes);
  const int columns = r.I32();
  const int rows = r.I32();
  if (columns < 0 || rows < 0) {
    throw KyError(57, "Page d'édition endommagée"_cp, "KyEdition");
  }
  CellBuffer page(columns, rows);
  const std::size_t total = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  std::size_t i = 0;
  while (i < total) {
    const std::uint32_t n = r.U32();
    const Cell c = LitCellule(r);
    if (n == 0 || i + n > total) throw KyError(57, "Page d'édition endommagée"_cp, "KyEdition");
    for (std::uint32_t k = 0; k < n; ++k, ++i) {
      page.At(static_cast<int>(i % columns), static_cast<int>(i / columns)) = c;
    }
  }
  return page;
}

}  // namespace

void KyEdition::Pages::Store(std::int32_t number, const CellBuffer& page) {
  if (number < 1) return;
  const std::string bytes = Encode(page);
  char place[kPlace];
  const std::uint64_t offset = fichier_.Append(bytes.data(), bytes.size());
  const auto size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(place, &offset, 8);
  std::memcpy(place + 8, &size, 4);
  index_.WriteAt(static_cast<std::uint64_t>(number - 1) * kPlace, place, kPlace);
  if (static_cast<std::size_t>(number) > nombre_) nombre_ = static_cast<std::size_t>(number);
  colonnes_ = std::max(colonnes_, page.Columns());
  page_ = page;
  lue_ = number - 1;
}

CellBuffer KyEdition::Pages::operator[](std::size_t i) const {
  if (i >= nombre_) return CellBuffer();
  if (static_cast<std::int64_t>(i) == lue_) return page_;
  char place[kPlace];
  index_.ReadAt(static_cast<std::uint64_t>(i) * kPlace, place, kPlace);
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  std::memcpy(&offset, place, 8);
  std::memcpy(&size, place + 8, 4);
  if (size == 0) return CellBuffer();  // a page never stored
  std::string bytes(size, '\0');
  fichier_.ReadAt(offset, bytes.data(), size);
  page_ = Decode(bytes);
  lue_ = static_cast<std::int64_t>(i);
  return page_;
}

KyEdition::Pages::operator std::vector<CellBuffer>() const {
  std::vector<CellBuffer> all;
  for (std::size_t i = 0; i < nombre_; ++i) all.push_back((*this)[i]);
  return all;
}

void KyEdition::Pages::clear() {
  nombre_ = 0;
  colonnes_ = 0;
  fichier_.Clear();
  index_.Clear();
  lue_ = -1;
  page_ = CellBuffer();
}

}  // namespace ky

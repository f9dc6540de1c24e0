// The ledger's record layouts as data: the field buffers of every record (one text variable per
// field, named as the field), and the description of each data file and index, all generated
// from the one table in cg_layout.inc.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout/record_layout.h"

namespace ky {

// How a field's bytes are to be understood (the ledger uses no Single).
using CgEnc = layout::Enc;

// The width of every field of the ledger's records, by the field's name (CgLargeur::NCM is 10):
// a value composed outside the buffers (a key, a comparison) takes its width from here.
struct CgLargeur {
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc) static constexpr int name = width;
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
};

// A field buffer: the field's bytes as a text, and the field's width from the layout table. It
// is a std::string, so that every text operation applies; Pose assigns a value at the field's
// width, Net reads it without its trailing filler, each in one call.
class CgChamp : public std::string {
 public:
  explicit CgChamp(int largeur) : largeur_(largeur) {}
  // A text beside a field where one of the two is taken (`trouve ? b.CEPARCG : "?"`): no field,
  // its width is its length.
  CgChamp(const char* texte) : std::string(texte), largeur_(static_cast<int>(size())) {}
  CgChamp(const CgChamp&) = default;
  CgChamp(CgChamp&&) noexcept = default;
  // A field assigned from another takes its bytes and keeps its own width.
  CgChamp& operator=(const CgChamp& o) {
    std::string::operator=(o);
    return *this;
  }
  CgChamp& operator=(CgChamp&& o) noexcept {
    std::string::operator=(std::move(o));
    return *this;
  }
  using std::string::operator=;

  int Largeur() const { return largeur_; }
  // v left-justified at the field's width: padded with blanks, or cut.
  void Pose(std::string_view v);
  // The field's text without its trailing filler (blanks, control bytes, 0xFF).
  std::string Net() const;

 private:
  int largeur_;
};

// One field buffer per field of every ledger record. Between a read and a write a buffer holds
// the field's bytes; programs assign it with Pose (left-justified at the field's width), or
// as a text that the write member pads or cuts. Pcm and Pch share their buffers.
struct CgBuffers {
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc) CgChamp name{CgLargeur::name};
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
};

// The data files, in declaration order.
enum class CgFile : std::int8_t {
#define KY_FILE(name, length, read, write) name,
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc)
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
};

// The indexes, in declaration order.
enum class CgIndex : std::int8_t {
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc)
#define KY_INDEX(name, nature, length, parts) name,
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
};

// Counts of files, indexes and field buffers (Pch shares the buffers of Pcm).
inline constexpr int kCgFileCount = 0
#define KY_FILE(name, length, read, write) +1
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc)
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
    ;
inline constexpr int kCgIndexCount = 0
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc)
#define KY_INDEX(name, nature, length, parts) +1
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
    ;
inline constexpr int kCgFieldCount = 0
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc) +1
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
    ;

// The descriptions of the files, their fields and their indexes (the record-layout engine's).
using CgField = layout::Field<CgBuffers, CgChamp>;
// A piece of a key: the record bytes at pos (from 1) for width bytes. pos 0 stands for the
// piece number of a movement (see CgIndexDesc::byPieceNumber).
using CgKeyPart = layout::KeyPart;
// byPieceNumber: the Ecritp kind, one key per distinct non-blank piece number.
using CgIndexDesc = layout::IndexDesc<CgFile, CgIndex>;
using CgFileDesc = layout::FileDesc<CgFile, CgIndex, CgField>;
using CgTable = layout::Table<CgFile, CgIndex, CgBuffers, CgChamp>;

// The place of every field of the ledger's records, by the field's name (CgPlace::MTM is
// {51, 8}): a record text read or written outside the buffers takes its places from here.
struct CgPlace {
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc) static constexpr layout::Place name{pos, width};
#define KY_INDEX(name, nature, length, parts)
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
};

// The table, built once. Files() and Indexes() are in declaration order.
const CgTable& CgLayoutTable();
std::span<const CgFileDesc> CgFiles();
std::span<const CgIndexDesc> CgIndexes();
const CgFileDesc& CgDesc(CgFile f);
const CgIndexDesc& CgDesc(CgIndex i);

// The file or index of a name (case-insensitive, as the names on disk); nullptr when none.
const CgFileDesc* CgFindFile(std::string_view name);
const CgIndexDesc* CgFindIndex(std::string_view name);

}  // namespace ky

// The record-layout engine of the data layers: a data layer describes its fixed-length records
// in one table (files, fields at their places, indexes and their key parts) and takes from here
// the descriptions built from it, the codec between a record text and its field buffers, the
// keys of a record, the call-by-name codec members and a field's place by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"

namespace ky::layout {

// How a field's bytes are to be understood. The codec moves every field as raw bytes; the
// encoding tells the programs, the dictionary and the tests what the bytes mean.
//   Text     left-justified, blank-padded           Flag     "O" or "N"
//   Double   8-byte packed double (zero: 8 NULs)    Single   4-byte packed real
//   Date     3-byte stored date                     NumText  a number written as text
//   Base256  unsigned, base 256, MSB first          List     bracket-list text, blank-padded
//   Raw      bytes of no known meaning
enum class Enc : std::uint8_t { Text, Flag, Double, Single, Date, NumText, Base256, List, Raw };

// A field's place in its record: position from 1 and width in bytes.
struct Place {
  int pos;
  int width;

  // The offset of its first byte, from 0, and its width, as a text operation takes them.
  constexpr std::size_t at() const { return static_cast<std::size_t>(pos - 1); }
  constexpr std::size_t size() const { return static_cast<std::size_t>(width); }
  // The place just after it.
  constexpr std::size_t end() const { return at() + size(); }
  // The field's bytes in a record text: what of them the text holds (empty past its end).
  std::string_view In(std::string_view record) const {
    return at() < record.size() ? record.substr(at(), size()) : std::string_view();
  }
  // The same as a text of its own.
  std::string Of(std::string_view record) const { return std::string(In(record)); }
  // The same, blank-padded to the field's width past the record's end.
  std::string Padded(std::string_view record) const {
    std::string s(size(), ' ');
    const std::string_view part = In(record);
    s.replace(0, part.size(), part);
    return s;
  }
  friend constexpr bool operator==(const Place&, const Place&) = default;
};

// The place that runs from the first byte of `first` to the last of `last` (fields that follow
// each other, taken as one run of bytes).
constexpr Place Through(Place first, Place last) {
  return {first.pos, last.pos + last.width - first.pos};
}

// One field of a record: its name (the name of its buffer), its place, its encoding, and the
// buffer that holds its bytes between a read and a write.
template <class Buffers, class Buffer>
struct Field {
  std::string_view name;
  int pos;    // from 1
  int width;  // bytes
  Enc enc;
  Buffer Buffers::*buffer;

  constexpr Place place() const { return {pos, width}; }
};

// A piece of a key: the record bytes at pos (from 1) for width bytes. For a list piece
// (element not 0), one element of the list field at pos, cut or padded to `element` bytes, of
// which the bytes from `from` (from 0) on: the record has one key per distinct element. pos 0
// stands for a piece the data layer composes itself (the piece number of a movement), `width`
// bytes wide.
struct KeyPart {
  int pos;
  int width;
  int element = 0;
  int from = 0;

  // The bytes it gives a key.
  constexpr int KeyWidth() const { return element != 0 ? element - from : width; }
};

template <class FileId, class IndexId>
struct IndexDesc {
  IndexId id;
  std::string_view name;
  bool primary;
  int keyLength;
  FileId file;
  std::vector<KeyPart> parts;
  bool byPieceNumber = false;  // a part composed by the data layer (pos 0)

  // The place inside a key of the bytes of the field at `field`, held by one bytes part.
  // std::logic_error when no part holds the whole field.
  Place KeyPlace(Place field) const {
    int at = 1;
    for (const KeyPart& p : parts) {
      if (p.pos != 0 && p.element == 0 && p.pos <= field.pos &&
          field.pos + field.width <= p.pos + p.width) {
        return {at + field.pos - p.pos, field.width};
      }
      at += p.KeyWidth();
    }
    throw std::logic_error("layout: field not in the key of " + std::string(name));
  }
  // The place inside a key of the part the data layer composes (pos 0: a movement's piece
  // number). std::logic_error when the index has none.
  Place ComposedPlace() const {
    int at = 1;
    for (const KeyPart& p : parts) {
      if (p.pos == 0) return {at, p.width};
      at += p.KeyWidth();
    }
    throw std::logic_error("layout: no composed part in the key of " + std::string(name));
  }
};

template <class FileId, class IndexId, class FieldT>
struct FileDesc {
  FileId id;
  std::string_view name;
  int length;  // declared record length
  int used;    // sum of the field widths
  std::string_view readMember;
  std::string_view writeMember;
  std::span<const FieldT> fields;
  std::vector<IndexId> indexes;  // in declaration order
  int primary = -1;              // the primary index, -1 when the file has none

  // The place of a field of the file by its name (as the table spells it).
  Place PlaceOf(std::string_view field) const {
    for (const FieldT& f : fields) {
      if (f.name == field) return f.place();
    }
    throw std::logic_error("layout: no field " + std::string(field) + " in " + std::string(name));
  }
};

// "pos:width", "Lpos:width:element" or "piece" (a piece number of `pieceWidth` bytes, pos 0)
// parts joined by "+". Throws std::logic_error on a malformed text.
std::vector<KeyPart> ParseKeyParts(std::string_view text, int pieceWidth = 15);

// The one table of a data layer, filled once from its description (AddFile, then the file's
// fields or Shares, then its indexes; Finish at the end) and read afterwards.
template <class FileId, class IndexId, class Buffers, class Buffer>
class Table {
 public:
  using FieldT = Field<Buffers, Buffer>;
  using FileT = FileDesc<FileId, IndexId, FieldT>;
  using IndexT = IndexDesc<FileId, IndexId>;
  using FileIdT = FileId;
  using IndexIdT = IndexId;

  // The files' fields are views into the table's own list: moved, never copied.
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;

  // ---- Filling (files in the order of their ids, indexes likewise) ------------------------
  void AddFile(FileId id, std::string_view name, int length, std::string_view readMember,
               std::string_view writeMember) {
    files_.push_back(FileT{id, name, length, 0, readMember, writeMember, {}, {}, -1});
    first_.push_back(fields_.size());
    count_.push_back(0);
    shares_.push_back(-1);
  }
  // The file added last has the layout, and the very buffers, of `other`.
  void Shares(FileId other) { shares_.back() = static_cast<int>(other); }
  void AddField(std::string_view name, int pos, int width, Enc enc, Buffer Buffers::*buffer) {
    fields_.push_back(FieldT{name, pos, width, enc, buffer});
    ++count_.back();
  }
  // An index of the file added last; nature 'P' primary, 'S' secondary.
  void AddIndex(IndexId id, std::string_view name, char nature, int keyLength,
                std::string_view parts) {
    IndexT ix{id, name, nature == 'P', keyLength, files_.back().id, ParseKeyParts(parts), false};
    for (const KeyPart& p : ix.parts) ix.byPieceNumber = ix.byPieceNumber || p.pos == 0;
    if (ix.primary) files_.back().primary = static_cast<int>(id);
    files_.back().indexes.push_back(id);
    indexes_.push_back(std::move(ix));
  }
  // Gives each file its fields and used length, and checks the table: fields end to end from
  // the first byte, within the record; key lengths equal to their parts. std::logic_error when
  // it is not sound.
  void Finish() {
    for (std::size_t f = 0; f < files_.size(); ++f) {
      const std::size_t src = shares_[f] >= 0 ? static_cast<std::size_t>(shares_[f]) : f;
      FileT& d = files_[f];
      d.fields = std::span<const FieldT>(fields_.data() + first_[src], count_[src]);
      int used = 0;
      for (const FieldT& fd : d.fields) {
        if (fd.pos != used + 1) Refuse("fields not end to end in", d.name);
        used += fd.width;
      }
      if (used > d.length) Refuse("record too long:", d.name);
      d.used = used;
    }
    for (const IndexT& ix : indexes_) {
      int length = 0;
      for (const KeyPart& p : ix.parts) length += p.KeyWidth();
      if (length != ix.keyLength) Refuse("key length of", ix.name);
    }
  }

  // ---- Reading --------------------------------------------------------------------------
  std::span<const FileT> Files() const { return files_; }
  std::span<const IndexT> Indexes() const { return indexes_; }
  const FileT& Desc(FileId f) const { return files_[static_cast<std::size_t>(f)]; }
  const IndexT& Desc(IndexId i) const { return indexes_[static_cast<std::size_t>(i)]; }
  const IndexT& PrimaryOf(const FileT& d) const {
    return indexes_[static_cast<std::size_t>(d.primary)];
  }

  // The file or index of a name (case-insensitive, as the names on disk); nullptr when none.
  const FileT* FindFile(std::string_view name) const {
    const std::string folded = FoldName(name);
    for (const FileT& f : files_) {
      if (FoldName(f.name) == folded) return &f;
    }
    return nullptr;
  }
  const IndexT* FindIndex(std::string_view name) const {
    const std::string folded = FoldName(name);
    for (const IndexT& i : indexes_) {
      if (FoldName(i.name) == folded) return &i;
    }
    return nullptr;
  }

  // The field of a file that holds buffer b.
  const FieldT& FieldOf(FileId f, Buffer Buffers::*b) const {
    for (const FieldT& fd : Desc(f).fields) {
      if (fd.buffer == b) return fd;
    }
    throw std::logic_error("layout: field not in its file");
  }

 private:
  [[noreturn]] static void Refuse(const char* what, std::string_view name) {
    throw std::logic_error("layout: " + std::string(what) + " " + std::string(name));
  }

  std::vector<FieldT> fields_;  // every file's own fields, file after file
  std::vector<FileT> files_;
  std::vector<IndexT> indexes_;
  std::vector<std::size_t> first_, count_;
  std::vector<int> shares_;
};

// ---- Codec --------------------------------------------------------------------------------

// A field's bytes, most of them a few bytes wide: copied by two loads and two stores that may
// overlap, without a call; wider fields by memcpy.
inline void CopyField(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    const char a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}

// Every buffer of the fields := blanks of its width.
template <class Buffers, class Buffer>
void Blank(Buffers& buf, std::span<const Field<Buffers, Buffer>> fields) {
  for (const auto& fd : fields) (buf.*fd.buffer).assign(static_cast<std::size_t>(fd.width), ' ');
}

// The record text of the buffers (the used part: fields in order, no separator) into t, its
// room reused. A buffer not assigned at its width (a value not left-justified into it) is
// padded with blanks or cut here, so that it can never move the fields after it.
template <class Buffers, class Buffer>
void RecordInto(const Buffers& buf, std::span<const Field<Buffers, Buffer>> fields, int used,
                std::string& t) {
  t.resize(static_cast<std::size_t>(used));
  char* out = t.data();
  for (const auto& fd : fields) {
    const std::string& v = buf.*fd.buffer;
    const std::size_t w = static_cast<std::size_t>(fd.width);
    const std::size_t n = std::min(v.size(), w);
    CopyField(out, v.data(), n);
    if (n < w) std::memset(out + n, ' ', w - n);
    out += w;
  }
}

// What a field beyond the end of a short record text gets.
enum class Short : std::uint8_t {
  Keep,  // the part of it that is there (empty when none)
  Pad,   // that part padded with blanks to the field's width
};

// A record text into the buffers, each taking the record's bytes at its field's place,
// unchanged.
template <class Buffers, class Buffer>
void FillFrom(Buffers& buf, std::span<const Field<Buffers, Buffer>> fields, std::string_view record,
              Short shortField = Short::Keep) {
  for (const auto& fd : fields) {
    const std::size_t at = static_cast<std::size_t>(fd.pos - 1);
    const std::size_t w = static_cast<std::size_t>(fd.width);
    std::string& b = buf.*fd.buffer;
    const std::size_t n = at < record.size() ? std::min(w, record.size() - at) : 0;
    const std::size_t size = shortField == Short::Pad ? w : n;
    // A buffer already at its size (the usual case) takes the bytes in place.
    if (b.size() != size) b.resize(size);
    if (n > 0) CopyField(b.data(), record.data() + at, n);
    if (n < size) std::memset(b.data() + n, ' ', size - n);
  }
}

// ---- Keys ---------------------------------------------------------------------------------

// The key of a record text made of the bytes at each part, in place, blank-padded past the
// record's end; a part at pos 0 takes `composed` (the layer's own piece). Sized once (a key
// reused from record to record keeps its room). List parts are not for this one: KeysOf.
void ComposeKey(std::span<const KeyPart> parts, std::string_view record, std::string_view composed,
                std::string& key);

// Every key of a record text: one, unless a list part multiplies them by the list's elements
// (lists [a,b] then [x,y] give ax, bx, ay, by; none for an empty list), a key repeated for the
// record given once. The elements are split at the commas of the list's first level, their
// trailing filler dropped, cut or padded to the element width: the keys written by an update
// and by the index rebuild are the same. `cut`, when given, counts the elements longer than
// their width.
std::vector<std::string> KeysOf(std::span<const KeyPart> parts, std::string_view record,
                                int* cut = nullptr);

// The items of a bracket list text, split at the commas of its first level, into out; false
// (out empty) when the text is no well-formed list.
bool SplitList(std::string_view text, std::vector<std::string>& out);

// ---- Call-by-name members -----------------------------------------------------------------

// Adds a file's codec members, named as the record-file service calls them: readMember(E) and
// writeMember(E), each taking one record number, to a public class's member table.
void AddCodecMembers(MemberTable& table, std::string_view readMember, std::string_view writeMember,
                     std::function<void(Object&, std::int32_t)> read,
                     std::function<void(Object&, std::int32_t)> write);

}  // namespace ky::layout

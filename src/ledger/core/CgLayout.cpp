// Builds the description of the ledger's files and indexes from cg_layout.inc, once.
#include "ledger/core/CgLayout.h"

#include <charconv>
#include <stdexcept>

#include "platform/base/object.h"
#include "platform/base/text_fit.h"

namespace ky {
namespace {

struct Table {
  std::vector<CgField> fields;  // every file's own fields, file after file
  std::vector<CgFileDesc> files;
  std::vector<CgIndexDesc> indexes;
};

int ToInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) {
    throw std::logic_error("cg_layout: bad number in a key: " + std::string(s));
  }
  return v;
}

// "1:10+11:5" → {1,10},{11,5}; "piece" → {0,15}, the piece number of a movement.
void ParseParts(std::string_view text, CgIndexDesc& ix) {
  while (!text.empty()) {
    std::size_t plus = text.find('+');
    std::string_view part = text.substr(0, plus);
    text = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
    if (part == "piece") {
      ix.parts.push_back({0, 15});
      ix.byPieceNumber = true;
      continue;
    }
    std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) {
      throw std::logic_error("cg_layout: bad key part: " + std::string(part));
    }
    ix.parts.push_back({ToInt(part.substr(0, colon)), ToInt(part.substr(colon + 1))});
  }
}

Table Build() {
  Table t;
  std::vector<std::size_t> first(kCgFileCount, 0), count(kCgFileCount, 0);
  std::vector<int> shares(kCgFileCount, -1);
  int cur = -1;
  t.fields.reserve(kCgFieldCount);

#define KY_FILE(name, length, read, write)                                                \
  cur = static_cast<int>(CgFile::name);                                                   \
  t.files.push_back(CgFileDesc{CgFile::name, #name, length, 0, read, write, {}, {}, -1}); \
  first[cur] = t.fields.size();
#define KY_SHARES(file) shares[cur] = static_cast<int>(CgFile::file);
#define KY_FIELD(name, pos, width, enc)                                         \
  t.fields.push_back(CgField{#name, pos, width, CgEnc::enc, &CgBuffers::name}); \
  ++count[cur];
#define KY_INDEX(name, nature, length, parts)                                                     \
  {                                                                                               \
    CgIndexDesc ix{CgIndex::name, #name, #nature[0] == 'P', length, static_cast<CgFile>(cur), {}, \
                   false};                                                                        \
    ParseParts(parts, ix);                                                                        \
    if (ix.primary) t.files[cur].primary = static_cast<int>(CgIndex::name);                       \
    t.files[cur].indexes.push_back(CgIndex::name);                                                \
    t.indexes.push_back(std::move(ix));                                                           \
  }
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX

  for (int f = 0; f < kCgFileCount; ++f) {
    int src = shares[f] >= 0 ? shares[f] : f;
    t.files[f].fields = std::span<const CgField>(t.fields.data() + first[src], count[src]);
    int used = 0;
    for (const CgField& fd : t.files[f].fields) used += fd.width;
    t.files[f].used = used;
  }
  return t;
}

const Table& TheTable() {
  static const Table t = Build();
  return t;
}

}  // namespace

void CgChamp::Pose(std::string_view v) {
  const std::size_t n = static_cast<std::size_t>(largeur_);
  assign(v.substr(0, n));
  resize(n, ' ');
}

std::string CgChamp::Net() const { return TrimEnd(*this); }

std::span<const CgFileDesc> CgFiles() { return TheTable().files; }
std::span<const CgIndexDesc> CgIndexes() { return TheTable().indexes; }
const CgFileDesc& CgDesc(CgFile f) { return TheTable().files[static_cast<int>(f)]; }
const CgIndexDesc& CgDesc(CgIndex i) { return TheTable().indexes[static_cast<int>(i)]; }

const CgFileDesc* CgFindFile(std::string_view name) {
  std::string folded = FoldName(name);
  for (const CgFileDesc& f : TheTable().files) {
    if (FoldName(f.name) == folded) return &f;
  }
  return nullptr;
}

const CgIndexDesc* CgFindIndex(std::string_view name) {
  std::string folded = FoldName(name);
  for (const CgIndexDesc& i : TheTable().indexes) {
    if (FoldName(i.name) == folded) return &i;
  }
  return nullptr;
}

}  // namespace ky

// Builds the description of the register's files and indexes from immo_layout.inc, once.
#include "assets/core/ImmoLayout.h"

#include <charconv>
#include <stdexcept>

namespace ky {
namespace {

struct Table {
  std::vector<ImmoField> fields;  // every file's fields, file after file
  std::vector<ImmoFileDesc> files;
  std::vector<ImmoIndexDesc> indexes;
};

int ToInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v <= 0) {
    throw std::logic_error("immo_layout: bad number in a key: " + std::string(s));
  }
  return v;
}

// "1:6+7:5" → {1,6},{7,5}; "L168:40:6" → the list field at 168 of 40 bytes, elements of 6.
std::vector<ImmoKeyPart> ParseParts(std::string_view text) {
  std::vector<ImmoKeyPart> parts;
  while (!text.empty()) {
    const std::size_t plus = text.find('+');
    std::string_view part = text.substr(0, plus);
    text = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
    const bool list = !part.empty() && part.front() == 'L';
    if (list) part.remove_prefix(1);
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) {
      throw std::logic_error("immo_layout: bad key part: " + std::string(part));
    }
    ImmoKeyPart p{ToInt(part.substr(0, colon)), 0, 0};
    std::string_view rest = part.substr(colon + 1);
    if (list) {
      const std::size_t second = rest.find(':');
      if (second == std::string_view::npos) {
        throw std::logic_error("immo_layout: a list key part needs its element width");
      }
      p.element = ToInt(rest.substr(second + 1));
      rest = rest.substr(0, second);
    }
    p.width = ToInt(rest);
    parts.push_back(p);
  }
  return parts;
}

Table Build() {
  Table t;
  std::vector<std::size_t> first, count;
  int cur = -1;
#define KY_FILE(name, length, read, write)                                                    \
  cur = static_cast<int>(ImmoFile::name);                                                     \
  t.files.push_back(ImmoFileDesc{ImmoFile::name, #name, length, 0, read, write, {}, {}, -1}); \
  first.push_back(t.fields.size());                                                           \
  count.push_back(0);
#define KY_FIELD(name, pos, width, enc)                                               \
  t.fields.push_back(ImmoField{#name, pos, width, ImmoEnc::enc, &ImmoBuffers::name}); \
  ++count[static_cast<std::size_t>(cur)];
#define KY_INDEX(name, nature, length, parts)                                                 \
  {                                                                                           \
    ImmoIndexDesc ix{                                                                         \
        ImmoIndex::name,  #name, #nature[0] == 'P', length, static_cast<ImmoFile>(cur),       \
        ParseParts(parts)};                                                                   \
    if (ix.primary) t.files[static_cast<std::size_t>(cur)].primary = static_cast<int>(ix.id); \
    t.files[static_cast<std::size_t>(cur)].indexes.push_back(ix.id);                          \
    t.indexes.push_back(std::move(ix));                                                       \
  }
#include "assets/core/immo_layout.inc"

  for (std::size_t f = 0; f < t.files.size(); ++f) {
    t.files[f].fields = std::span<const ImmoField>(t.fields.data() + first[f], count[f]);
    int used = 0;
    for (const ImmoField& fd : t.files[f].fields) {
      if (fd.pos != used + 1) throw std::logic_error("immo_layout: fields not end to end");
      used += fd.width;
    }
    if (used > t.files[f].length) throw std::logic_error("immo_layout: record too long");
    t.files[f].used = used;
  }
  for (const ImmoIndexDesc& ix : t.indexes) {
    int length = 0;
    for (const ImmoKeyPart& p : ix.parts) length += p.element != 0 ? p.element : p.width;
    if (length != ix.keyLength) throw std::logic_error("immo_layout: key length");
  }
  return t;
}

const Table& TheTable() {
  static const Table t = Build();
  return t;
}

}  // namespace

std::span<const ImmoFileDesc> ImmoFiles() { return TheTable().files; }
std::span<const ImmoIndexDesc> ImmoIndexes() { return TheTable().indexes; }
const ImmoFileDesc& ImmoDesc(ImmoFile f) { return TheTable().files[static_cast<std::size_t>(f)]; }
const ImmoIndexDesc& ImmoDesc(ImmoIndex i) {
  return TheTable().indexes[static_cast<std::size_t>(i)];
}

const ImmoField& ImmoFieldOf(ImmoFile f, std::string ImmoBuffers::*b) {
  for (const ImmoField& fd : ImmoDesc(f).fields) {
    if (fd.buffer == b) return fd;
  }
  throw std::logic_error("immo_layout: field not in its file");
}

}  // namespace ky

// Builds the description of the register's files and indexes from immo_layout.inc, once.
#include "assets/core/ImmoLayout.h"

namespace ky {
namespace {

ImmoTable Build() {
  ImmoTable t;
// AddField and AddIndex are not told their file, so the order of entries in immo_layout.inc ties
// them to it.
#define KY_FILE(name, length, read, write) t.AddFile(ImmoFile::name, #name, length, read, write);
#define KY_FIELD(name, pos, width, enc) \
  t.AddField(#name, pos, width, ImmoEnc::enc, &ImmoBuffers::name);
// The nature is turned into text and only its first character is passed on.
#define KY_INDEX(name, nature, length, parts) \
  t.AddIndex(ImmoIndex::name, #name, #nature[0], length, parts);
#include "assets/core/immo_layout.inc"
  t.Finish();
  return t;
}

}  // namespace

const ImmoTable& ImmoLayoutTable() {
  // Built on the first call, even from several threads; later calls return the same object, so
  // references into it can be kept.
  static const ImmoTable t = Build();
  return t;
}

std::span<const ImmoFileDesc> ImmoFiles() { return ImmoLayoutTable().Files(); }
std::span<const ImmoIndexDesc> ImmoIndexes() { return ImmoLayoutTable().Indexes(); }
const ImmoFileDesc& ImmoDesc(ImmoFile f) { return ImmoLayoutTable().Desc(f); }
const ImmoIndexDesc& ImmoDesc(ImmoIndex i) { return ImmoLayoutTable().Desc(i); }

const ImmoField& ImmoFieldOf(ImmoFile f, std::string ImmoBuffers::*b) {
  return ImmoLayoutTable().FieldOf(f, b);
}

}  // namespace ky

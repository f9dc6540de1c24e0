// Builds the description of the ledger's files and indexes from cg_layout.inc, once.
#include "ledger/core/CgLayout.h"

#include "platform/base/text_fit.h"

namespace ky {
namespace {

CgTable Build() {
  CgTable t;
// AddField and AddIndex are given no file, so the row order of cg_layout.inc alone ties fields and
// indexes to theirs.
#define KY_FILE(name, length, read, write) t.AddFile(CgFile::name, #name, length, read, write);
#define KY_SHARES(file) t.Shares(CgFile::file);
#define KY_FIELD(name, pos, width, enc) t.AddField(#name, pos, width, CgEnc::enc, &CgBuffers::name);
// Only the first letter of the nature word reaches the table.
#define KY_INDEX(name, nature, length, parts) \
  t.AddIndex(CgIndex::name, #name, #nature[0], length, parts);
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
  t.Finish();
  return t;
}

}  // namespace

const CgTable& CgLayoutTable() {
  // Built on the first call, even one made during static initialisation, and kept until exit, so
  // references and spans into it stay valid.
  static const CgTable t = Build();
  return t;
}

// At width 10, "411" gains seven blanks and a 12-character text loses its last two; an empty v
// leaves all blanks.
void CgChamp::Pose(std::string_view v) {
  const std::size_t n = static_cast<std::size_t>(largeur_);
  assign(v.substr(0, n));
  resize(n, ' ');
}

std::string CgChamp::Net() const { return TrimEnd(*this); }

std::span<const CgFileDesc> CgFiles() { return CgLayoutTable().Files(); }
std::span<const CgIndexDesc> CgIndexes() { return CgLayoutTable().Indexes(); }
const CgFileDesc& CgDesc(CgFile f) { return CgLayoutTable().Desc(f); }
const CgIndexDesc& CgDesc(CgIndex i) { return CgLayoutTable().Desc(i); }
const CgFileDesc* CgFindFile(std::string_view name) { return CgLayoutTable().FindFile(name); }
const CgIndexDesc* CgFindIndex(std::string_view name) { return CgLayoutTable().FindIndex(name); }

}  // namespace ky

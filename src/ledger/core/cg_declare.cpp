// Declaration of the current company's ledger files before every program: each data file in
// the order of the table, right after it its indexes, then the two header-and-line chains.
#include "ledger/core/CgData.h"
#include "ledger/core/cg_services.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Position of a field in its record, from the table.
int PosOf(CgFile f, CgChamp CgBuffers::*buffer) {
  for (const CgField& fd : CgDesc(f).fields) {
    if (fd.buffer == buffer) return fd.pos;
  }
  throw std::logic_error("cg_declare: field not in its file");
}

}  // namespace

void CgData::DeclareFichiersCg() {
  const PriseFichiers prise;  // each folder resolved, and its journal looked for, once
  KyDec kd;
  RecordFileService rf(DossiersFichiersCourants());
  bool perdu = false;
  for (const CgFileDesc& d : CgFiles()) {
    ObjectRef appl = kd.DllApl();  // read anew for every file
    rf.Donnee(true, std::string(d.name), d.length, NF(d.id), appl, {}, {}, {}, false);
    Blank(d.id);
    for (CgIndex i : d.indexes) {
      const CgIndexDesc& ix = CgDesc(i);
      perdu = perdu || KyBa::IndexPerdu(true, std::string(ix.name), {}, false, NF(d.id));
      cgsvc::DeclareTree(std::string(ix.name), ix.keyLength, ix.primary, NBa(i), NF(d.id));
    }
  }
  // An index lost while its data file holds records: the rebuild mark goes on the disk, so that
  // taking the company offers the rebuild; the program stops at its first use of that index.
  if (perdu) SystemFileService().PoseMarqueRecons();
  const std::string cp = kd.Cp();
  // The chains of the table (names on disk do not depend on case).
#define KY_FILE(name, length, read, write)
#define KY_SHARES(file)
#define KY_FIELD(name, pos, width, enc)
#define KY_INDEX(name, nature, length, parts)
#define KY_CHAIN(header, first, last, line, back, next)                                      \
  cgsvc::DeclareChain(                                                                       \
      cp + #header, CgDesc(CgFile::header).length, PosOf(CgFile::header, &CgBuffers::first), \
      PosOf(CgFile::header, &CgBuffers::last), cp + #line, CgDesc(CgFile::line).length,      \
      PosOf(CgFile::line, &CgBuffers::back), PosOf(CgFile::line, &CgBuffers::next));
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
#undef KY_CHAIN
}

}  // namespace ky

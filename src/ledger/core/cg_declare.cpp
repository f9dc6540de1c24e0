// Declaration of the current company's ledger files before every program: each data file in
// the order of the table, right after it its indexes, then the two header-and-line chains.
#include "ledger/core/CgData.h"
#include "ledger/core/cg_services.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

// Position of a field in its record, from the table.
int PosOf(CgFile f, std::string CgBuffers::*buffer) {
  for (const CgField& fd : CgDesc(f).fields) {
    if (fd.buffer == buffer) return fd.pos;
  }
  throw std::logic_error("cg_declare: field not in its file");
}

}  // namespace

void CgData::DeclareFichiersCg() {
  KyDec kd;
  RecordFileService rf;
  for (const CgFileDesc& d : CgFiles()) {
    ObjectRef appl = kd.DllApl();  // read anew for every file
    rf.Donnee(true, std::string(d.name), d.length, NF(d.id), appl, {}, {}, {}, false);
    Blank(d.id);
    for (CgIndex i : d.indexes) {
      const CgIndexDesc& ix = CgDesc(i);
      cgsvc::DeclareTree(std::string(ix.name), ix.keyLength, ix.primary, NBa(i));
    }
  }
  const std::string cp = kd.Cp();
  // The label lines of a movement hang under it; the line file is spelt "LibEcr" here and
  // "Libecr" in its declaration: names on disk do not depend on case.
  cgsvc::DeclareChain(
      cp + "Ecrit", CgDesc(CgFile::Ecrit).length, PosOf(CgFile::Ecrit, &CgBuffers::PREMLIBM),
      PosOf(CgFile::Ecrit, &CgBuffers::DERNLIBM), cp + "LibEcr", CgDesc(CgFile::Libecr).length,
      PosOf(CgFile::Libecr, &CgBuffers::LIEN1LIB), PosOf(CgFile::Libecr, &CgBuffers::LIEN2LIB));
  cgsvc::DeclareChain(
      cp + "Relrep", CgDesc(CgFile::Relrep).length, PosOf(CgFile::Relrep, &CgBuffers::PREMLREP),
      PosOf(CgFile::Relrep, &CgBuffers::DERNLREP), cp + "Lrep", CgDesc(CgFile::Lrep).length,
      PosOf(CgFile::Lrep, &CgBuffers::LIEN1LREP), PosOf(CgFile::Lrep, &CgBuffers::LIEN2LREP));
}

}  // namespace ky

// Company 01 of a benchmark: in a folder of its own removed when the program ends, or in a folder
// kept from one run to the next (benchmarks whose ledger takes minutes to post).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/scratch.h"
#include "ledger/core/CgData.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"

namespace ky::bench {

// Company 01 in a new folder named from `prefix`, its ledger files declared; the folder is
// removed when the program ends, however it ends.
struct ScratchCompany : testing::CgCompany {
  explicit ScratchCompany(const std::string& prefix) : CgCompany(prefix) {
    RemoveWhenDone(dir);
    d().DeclareFichiersCg();
  }
};

// The application object of the process: one for every company the benchmark opens.
inline std::shared_ptr<testing::CgApp>& LedgerApp() {
  static std::shared_ptr<testing::CgApp> app = std::make_shared<testing::CgApp>();
  return app;
}

// The folder of the ledgers kept from one run to the next (posting them takes minutes): under the
// temporary folder (TMPDIR, else /tmp), in "ky-bench-cache".
inline std::filesystem::path KeptLedgers() {
  return std::filesystem::temp_directory_path() / "ky-bench-cache";
}

// Company 01 of folder `dir` (made when missing, with the system folder "Syst"), named in the
// shared context, its ledger files declared and open.
inline CgData& OpenLedgerCompany(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "01");
  std::filesystem::create_directories(dir / "Syst");
  KyDec kd;
  kd.DirFich() = dir.string() + "/";
  kd.DirFichSyst() = (dir / "Syst").string() + "/";
  kd.Cp() = "01";
  kd.DirEnt() = (dir / "01").string() + "/";
  kd.DllApl() = LedgerApp();
  LedgerApp()->data.DeclareFichiersCg();
  return LedgerApp()->data;
}

}  // namespace ky::bench

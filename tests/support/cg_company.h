// Company "01" of the ledger in a fresh temporary data directory: the directory set-up, the
// application object that owns the ledger's data layer and answers its codec members by name, as
// the ledger's public class does, and both together for benchmarks. No test framework here.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"

namespace ky::testing {

class CgApp : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  CgData data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t, [](Object& self) -> CgData& { return static_cast<CgApp&>(self).data; });
      AddCgRebuildMembers(t);
      return t;
    }();
    return table;
  }
};

// A new directory <prefix>_XXXXXX under the temporary folder (TMPDIR when set, else /tmp)
// holding the folders of company 01 and of the system files, named in the shared context (data,
// system and company folders, company code 01).
inline std::filesystem::path NewCompanyDir(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary directory");
  const std::filesystem::path dir = name;
  std::filesystem::create_directories(dir / "01");
  std::filesystem::create_directories(dir / "Syst");
  KyDec kd;
  kd.DirFich() = dir.string() + "/";
  kd.DirFichSyst() = (dir / "Syst").string() + "/";
  kd.Cp() = "01";
  kd.DirEnt() = (dir / "01").string() + "/";
  return dir;
}

// Company 01 with a CgApp as the application object; all of it closed and removed at the end.
struct CgCompany {
  explicit CgCompany(const std::string& prefix) : dir(NewCompanyDir(prefix).string()) {
    KyDec().DllApl() = app;
  }
  ~CgCompany() {
    RecordFileService().FermeTout();
    KyDec().DllApl() = nullptr;
    std::filesystem::remove_all(dir);
  }
  CgCompany(const CgCompany&) = delete;
  CgCompany& operator=(const CgCompany&) = delete;

  CgData& d() { return app->data; }
  std::string dir;
  std::shared_ptr<CgApp> app = std::make_shared<CgApp>();
};

}  // namespace ky::testing

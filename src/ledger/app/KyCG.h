// The ledger's public class, as far as its start goes: the launcher creates it and calls AppCg,
// which has the company library create the shared objects and hands the run to the shell. The
// opening of the company's files and the reading of its parameters, called by the shell before
// every ledger program, do nothing until the ledger's programs come.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class KyCG : public Object, public std::enable_shared_from_this<KyCG> {
 public:
  std::string_view ClassName() const override { return "KyCG"; }

  // Runs the ledger until the user leaves it. `AppExe` is the launcher's application object
  // (PrevInstance, Path, Title, EXEName), `FApp` its form (FinAppl).
  void AppCg(const ObjectRef& AppExe, const ObjectRef& FApp);
  void OuvCg() {}
  void LectParamCG() {}

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

// The system utilities' public class. Its programs (index rebuild, compaction, dictionary) are
// not in this version: the object answers InstanceKyS and OuvS, so that the company library can
// store it and the shell can open it, and a program asked of it is one the shell reports as not
// installed, like any program missing on its object.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class KyS : public Object, public std::enable_shared_from_this<KyS> {
 public:
  std::string_view ClassName() const override { return "KyS"; }

  // The object itself (stored in KyDec.DllS).
  ObjectRef InstanceKyS();
  // Declares and opens the utilities' dictionary files: there are none yet.
  void OuvS() {}

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

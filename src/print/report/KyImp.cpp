// The members of KyImp reachable by name.
#include "print/report/KyImp.h"

#include "print/report/print_modes.h"

namespace ky {

std::string KyImp::ListeCodeImp() { return report::ListeCodeImp(); }
std::string KyImp::ListeModeImp() { return report::ListeModeImp(); }

const MemberTable& KyImp::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    // ImpImage(P): P a picture, by reference. Returns where the image went ("" for none).
    m.Method<KyImp>("ImpImage", [](KyImp& self, std::span<Value> a) -> Value {
      if (a.empty()) throw KyError(kErrBadArgument, "ImpImage : 1 argument", "KyImp");
      ObjectRef o = AsObject(a[0]);
      const Picture* p = dynamic_cast<const Picture*>(o.get());
      if (o && p == nullptr) throw KyError(kErrBadArgument, "ImpImage : image attendue", "KyImp");
      return self.ImpImage(p);
    });
    m.Method<KyImp>("ListeCodeImp",
                    [](KyImp& self, std::span<Value>) { return Value(self.ListeCodeImp()); });
    m.Method<KyImp>("ListeModeImp",
                    [](KyImp& self, std::span<Value>) { return Value(self.ListeModeImp()); });
    return m;
  }();
  return table;
}

}  // namespace ky

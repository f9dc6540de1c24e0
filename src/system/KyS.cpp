// The members of the system utilities reachable by name.
#include "system/KyS.h"

namespace ky {

ObjectRef KyS::InstanceKyS() {
  ObjectRef self = weak_from_this().lock();
  return self ? self : std::make_shared<KyS>();
}

const MemberTable& KyS::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyS>("InstanceKyS", [](KyS& s, std::span<Value>) { return Value(s.InstanceKyS()); });
    m.Method<KyS>("OuvS", [](KyS& s, std::span<Value>) {
      s.OuvS();
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

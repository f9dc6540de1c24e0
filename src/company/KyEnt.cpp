// The members of KyEnt reachable by name.
#include "company/KyEnt.h"

namespace ky {

const MemberTable& KyEnt::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyEnt>("DeBlocage", [](KyEnt& e, std::span<Value> args) {
      // A missing or unreadable argument releases nothing: the release never fails.
      if (!args.empty()) {
        std::string c;
        try {
          c = AsText(args[0]);
        } catch (...) {
          return Value{};
        }
        e.DeBlocage(c);
      }
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

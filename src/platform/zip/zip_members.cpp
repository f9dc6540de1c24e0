// The zip service's members called by name.
#include "platform/zip/ZipService.h"

namespace ky {

// Builds one table on the first call, through which callers reach the backup, restore and recovery
// methods by name, and returns that same table afterwards. Each entry refuses a call with too few
// arguments, turns the values into text and forwards to the typed method, whose own errors pass
// through unchanged.
const MemberTable& ZipService::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<ZipService>("Zip", [](ZipService& z, std::span<Value> a) {
      if (a.size() < 2) throw KyError(kErrBadArgument, "Zip : arguments manquants", "ZipService");
      // Arguments past the second are ignored, so the two flags keep their defaults. The int count
      // is widened to the 64-bit integer that Value holds.
      return Value(std::int64_t{z.Zip(AsText(a[0]), AsText(a[1]))});
    });
    m.Method<ZipService>("Dezip", [](ZipService& z, std::span<Value> a) {
      if (a.size() < 2) throw KyError(kErrBadArgument, "Dezip : arguments manquants", "ZipService");
      z.Dezip(AsText(a[0]), AsText(a[1]));
      return Value();
    });
    m.Method<ZipService>("DezipExact", [](ZipService& z, std::span<Value> a) {
      if (a.size() < 3) {
        throw KyError(kErrBadArgument, "DezipExact : arguments manquants", "ZipService");
      }
      z.DezipExact(AsText(a[0]), AsText(a[1]), AsText(a[2]));
      return Value();
    });
    m.Method<ZipService>("Reprise", [](ZipService& z, std::span<Value> a) {
      if (a.empty()) throw KyError(kErrBadArgument, "Reprise : argument manquant", "ZipService");
      return Value(std::int64_t{z.Reprise(AsText(a[0]))});
    });
    return m;
  }();
  return table;
}

}  // namespace ky

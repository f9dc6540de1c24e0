// The value stack and its members by name.
#include "platform/values/ValueStack.h"

#include <cfenv>
#include <limits>

#include "platform/base/cp1252.h"

namespace ky {

ValueStack& ValueStack::Shared() {
  static ValueStack stack;
  return stack;
}

Value ValueStack::Depile() {
  if (values_.empty()) {
    throw KyError(kErrBadArgument, "Pile de valeurs vide", "Depile");
  }
  Value v = std::move(values_.back());
  values_.pop_back();
  return v;
}

std::int64_t ValueStack::WholeNumber(const Value& v, std::size_t bytes) {
  if (const auto* i = std::get_if<std::int64_t>(&v); i != nullptr && bytes == 8) return *i;
  const double d = std::nearbyint(AsDouble(v));  // the default rounding: half to even
  const double limit = std::ldexp(1.0, static_cast<int>(bytes * 8 - 1));
  if (!(d >= -limit && d < limit)) {
    throw KyError(6, "Dépassement de capacité"_cp, "Depile");
  }
  return static_cast<std::int64_t>(d);
}

const MemberTable& ValueStack::Members() const {
  static const MemberTable members = [] {
    MemberTable t;
    t.Method<ValueStack>("Empile", [](ValueStack& s, std::span<Value> a) -> Value {
      s.Empile(a.empty() ? Value{} : a[0]);
      return {};
    });
    // The popped value is written into the caller's argument as it was pushed; callers by
    // name convert it into their variable's type.
    t.Method<ValueStack>("Depile", [](ValueStack& s, std::span<Value> a) -> Value {
      Value v = s.Depile();
      if (!a.empty()) a[0] = v;
      return v;
    });
    return t;
  }();
  return members;
}

}  // namespace ky

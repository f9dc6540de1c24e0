// A stack of values of any kind: Empile pushes, Depile pops the last value pushed into a
// variable of the receiving type, converting as late binding did (a number into a text gives
// its text, a text into a number its value, a number into a whole-number variable is rounded
// half to even). Popping an empty stack raises KyError.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/object.h"

namespace ky {

class ValueStack : public Object {
 public:
  std::string_view ClassName() const override { return "ValueStack"; }

  // The stack shared by the whole process (the screen states of the shell and of the libraries
  // go on it, each push matched by a pop in reverse order).
  static ValueStack& Shared();

  void Empile(Value v) { values_.push_back(std::move(v)); }
  Value Depile();  // the last value, removed

  template <class T>
  void Depile(T& out) {
    Value v = Depile();
    if constexpr (std::is_same_v<T, Value>) {
      out = std::move(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      out = AsText(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      out = AsBool(v);
    } else if constexpr (std::is_same_v<T, ObjectRef>) {
      out = AsObject(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      out = static_cast<T>(AsDouble(v));
    } else if constexpr (std::is_integral_v<T>) {
      out = static_cast<T>(WholeNumber(v, sizeof(T)));
    } else {
      static_assert(sizeof(T) == 0, "Depile: type of variable not supported");
    }
  }

  std::size_t Taille() const { return values_.size(); }
  void Vide() { values_.clear(); }

 protected:
  const MemberTable& Members() const override;

 private:
  // A value as a whole number of `bytes` bytes: rounded half to even, overflow refused.
  static std::int64_t WholeNumber(const Value& v, std::size_t bytes);

  std::vector<Value> values_;
};

}  // namespace ky

// Objects that can be called by name. Each public class keeps one table of its members, whose
// names match case-insensitively ("Deblocage" reaches "DeBlocage"); program names keep their
// final "\xB7" (the CP1252 middle dot).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/value.h"

namespace ky {

// Folds a CP1252 name for comparison: ASCII and accented Latin letters to lower case.
std::string FoldName(std::string_view name);

class Object;

// A member called by name: it receives its arguments by reference and returns a Value (the
// empty Value for a procedure).
using Member = std::function<Value(Object& self, std::span<Value> args)>;

class MemberTable {
 public:
  // Adds a member; a second member of the same folded name replaces the first.
  MemberTable& Add(std::string_view name, Member member);

  // Adds a member of a class T, called on the object as a T.
  template <class T, class F>
  MemberTable& Method(std::string_view name, F fn) {
    return Add(name, [fn](Object& self, std::span<Value> args) -> Value {
      return fn(static_cast<T&>(self), args);
    });
  }

  const Member* Find(std::string_view name) const;
  std::vector<std::string> Names() const;  // as they were added

 private:
  std::unordered_map<std::string, Member> members_;
  std::vector<std::string> names_;
};

class Object {
 public:
  virtual ~Object() = default;

  // Name of the class, as the registry of public classes knows it ("KyEnt", "KyCG").
  virtual std::string_view ClassName() const = 0;

  // Calls a member by name. A missing member raises KyError 438; an exception thrown inside the
  // member goes back to the caller as it is.
  Value CallByName(std::string_view name, std::span<Value> args = {});
  bool HasMember(std::string_view name) const;

 protected:
  // The class's own table; objects without members by name return an empty one.
  virtual const MemberTable& Members() const;
};

// Calls a member on an object reference, raising KyError 91 when the reference is empty.
Value CallByName(const ObjectRef& target, std::string_view name, std::span<Value> args = {});

// Convenience for calls with arguments given by value: the values are copied into a vector that
// the member may write into; the vector is returned in `written` when asked for.
Value CallByNameV(const ObjectRef& target, std::string_view name, std::vector<Value> args,
                  std::vector<Value>* written = nullptr);

}  // namespace ky

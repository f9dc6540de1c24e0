// Objects that can be called by name. Each public class keeps one table of its members, whose
// names match case-insensitively ("Deblocage" reaches "DeBlocage"); program names keep their
// final "\xB7" (the CP1252 middle dot).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
  MemberTable() = default;
  MemberTable(const MemberTable&) = default;
  MemberTable(MemberTable&&) = default;
  // A table changed as a whole (assigned, destroyed) changes the epoch, as Add does.
  MemberTable& operator=(const MemberTable& other);
  MemberTable& operator=(MemberTable&& other);
  ~MemberTable() { Changed(); }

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

  // A number that changes whenever a member is added to any table, or any table is assigned
  // or destroyed: until it changes, a member found before is still the one Find would give.
  static std::uint64_t Epoch() { return epoch_.load(std::memory_order_relaxed); }

 private:
  static void Changed() { epoch_.fetch_add(1, std::memory_order_relaxed); }
  static inline std::atomic<std::uint64_t> epoch_{1};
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

 private:
  friend class BoundMember;
};

// One member of one object, found by name once and then called without the lookup: for a caller
// that calls the same member of the same object again and again (a data file's record codec).
// It is found again when called on another object (told apart by its owner, so that an object
// made where a dead one lay is another), or when any member table has changed since. An object
// answers through its life with one table (its class's, or its own).
class BoundMember {
 public:
  // The member bound to `target`, still valid; nullptr when it must be found again.
  const Member* Get(const ObjectRef& target) const {
    if (member_ == nullptr || epoch_ != MemberTable::Epoch() || !target) return nullptr;
    if (object_.owner_before(target) || target.owner_before(object_)) return nullptr;
    return member_;
  }
  // Finds the member `name` of `target` and binds it; a missing member or an empty reference
  // raises KyError as CallByName does (and binds nothing).
  const Member& Bind(const ObjectRef& target, std::string_view name);
  // Calls the member `name` of `target`, found once for the calls that follow.
  Value Call(const ObjectRef& target, std::string_view name, std::span<Value> args) {
    const Member* m = Get(target);
    if (m == nullptr) m = &Bind(target, name);
    return (*m)(*target, args);
  }
  void Forget() {
    object_.reset();
    member_ = nullptr;
  }

 private:
  std::weak_ptr<Object> object_;
  const Member* member_ = nullptr;
  std::uint64_t epoch_ = 0;
};

// Calls a member on an object reference, raising KyError 91 when the reference is empty.
Value CallByName(const ObjectRef& target, std::string_view name, std::span<Value> args = {});

// Convenience for calls with arguments given by value: the values are copied into a vector that
// the member may write into; the vector is returned in `written` when asked for.
Value CallByNameV(const ObjectRef& target, std::string_view name, std::vector<Value> args,
                  std::vector<Value>* written = nullptr);

}  // namespace ky

// Calls by name: member tables with case-insensitive names, and the conversions of Values.
#include "platform/base/object.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/cp1252.h"

namespace ky {

// Calls members of objects by name and converts the Values that go in and out. A call folds the
// name, looks it up in the table that the object's Members returns, and runs the stored function
// on the object and its arguments; an empty reference or an unknown name raises KyError instead.
// Adding to, assigning or destroying a table moves one epoch shared by all tables, and BoundMember
// relies on it to know when a member it kept must be looked up again. The As functions turn a
// Value into one type and raise error 13 where no conversion exists.
KyError::KyError(long number, std::string description, std::string source)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)) {}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  // The cast to unsigned char keeps accented letters, which lie above 0x7F, from reaching
  // Cp1252Lower as negative numbers where char is signed.
  for (char& c : folded) c = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
  return folded;
}

MemberTable& MemberTable::operator=(const MemberTable& other) {
  Changed();
  members_ = other.members_;
  names_ = other.names_;
  return *this;
}

MemberTable& MemberTable::operator=(MemberTable&& other) {
  Changed();
  other.Changed();
  members_ = std::move(other.members_);
  names_ = std::move(other.names_);
  return *this;
}

MemberTable& MemberTable::Add(std::string_view name, Member member) {
  Changed();
  auto [it, inserted] = members_.insert_or_assign(FoldName(name), std::move(member));
  // A replaced member keeps its first spelling and place in names_: adding "Total" and then
  // "TOTAL" leaves the single name "Total", now with the second function.
  if (inserted) names_.emplace_back(name);
  return *this;
}

const Member* MemberTable::Find(std::string_view name) const {
  auto it = members_.find(FoldName(name));
  return it == members_.end() ? nullptr : &it->second;
}

std::vector<std::string> MemberTable::Names() const { return names_; }

const MemberTable& Object::Members() const {
  static const MemberTable empty;
  return empty;
}

bool Object::HasMember(std::string_view name) const { return Members().Find(name) != nullptr; }

Value Object::CallByName(std::string_view name, std::span<Value> args) {
  const Member* member = Members().Find(name);
  if (member == nullptr) {
    throw KyError(kErrMemberNotFound, "Propriété ou méthode non gérée par cet objet"_cp,
                  std::string(ClassName()) + "." + std::string(name));
  }
  return (*member)(*this, args);
}

const Member& BoundMember::Bind(const ObjectRef& target, std::string_view name) {
  // The old binding goes first, so that a throw below leaves nothing for Get to hand out.
  Forget();
  if (!target) {
    throw KyError(kErrNoObject, "Variable objet non définie"_cp, std::string(name));
  }
  const Member* member = target->Members().Find(name);
  if (member == nullptr) {
    throw KyError(kErrMemberNotFound, "Propriété ou méthode non gérée par cet objet"_cp,
                  std::string(target->ClassName()) + "." + std::string(name));
  }
  object_ = target;
  member_ = member;
  // Read after the lookup: if Members() fills its table on first use, those additions move the
  // epoch, and a number read earlier would make Get refuse this binding at once.
  epoch_ = MemberTable::Epoch();
  return *member;
}

Value CallByName(const ObjectRef& target, std::string_view name, std::span<Value> args) {
  if (!target) {
    throw KyError(kErrNoObject, "Variable objet non définie"_cp, std::string(name));
  }
  return target->CallByName(name, args);
}

// `written` is filled only after the member returns; when the call throws, the caller's vector
// stays as it was.
Value CallByNameV(const ObjectRef& target, std::string_view name, std::vector<Value> args,
                  std::vector<Value>* written) {
  Value result = CallByName(target, name, std::span<Value>(args));
  if (written != nullptr) *written = std::move(args);
  return result;
}

namespace {

// Text of a double as late binding gave it: up to 15 significant digits, no trailing zeros.
std::string DoubleText(double d) {
  // Whole numbers below 1e15 are printed digit by digit: 1200000 gives "1200000". From 1e15 on the
  // other format takes over and gives "1E+15".
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", d);
  std::string s(buf);
  if (s.find('E') == std::string::npos && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// Spaces are dropped wherever they stand, so "1 234.5" reads as 1234.5 and a blank text as 0. The
// whole of the rest must be a number with a point: "1,5" stops at the comma and raises error 13.
double TextNumber(const std::string& s) {
  std::string t;
  for (char c : s) {
    if (c != ' ') t += c;
  }
  if (t.empty()) return 0;
  double d = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || p != t.data() + t.size()) {
    throw KyError(13, "Incompatibilité de type"_cp, "\"" + s + "\"");
  }
  return d;
}

}  // namespace

std::string AsText(const Value& v) {
  // The case numbers are the positions of the alternatives in Value, here and in AsDouble;
  // reordering them there means renumbering both switches.
  switch (v.index()) {
    case 0:
      return {};
    case 1:
      return std::get<bool>(v) ? "True" : "False";
    case 2:
      return std::to_string(std::get<std::int64_t>(v));
    case 3:
      return DoubleText(std::get<double>(v));
    case 4:
      return std::get<std::string>(v);
    default:
      throw KyError(13, "Incompatibilité de type"_cp, "objet");
  }
}

double AsDouble(const Value& v) {
  switch (v.index()) {
    case 0:
      return 0;
    case 1:
      // True counts as -1, not 1, in arithmetic.
      return std::get<bool>(v) ? -1 : 0;
    case 2:
      return static_cast<double>(std::get<std::int64_t>(v));
    case 3:
      return std::get<double>(v);
    case 4:
      return TextNumber(std::get<std::string>(v));
    default:
      throw KyError(13, "Incompatibilité de type"_cp, "objet");
  }
}

std::int64_t AsLong(const Value& v) {
  // An integer is returned directly, since a trip through double would lose digits beyond 2^53.
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // Whole-number conversion rounds half to even, as the original run time did.
  return static_cast<std::int64_t>(std::nearbyint(AsDouble(v)));
}

bool AsBool(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string f = FoldName(*s);
    if (f == "true" || f == "vrai") return true;
    if (f == "false" || f == "faux" || f.empty()) return false;
  }
  // Other texts are judged as numbers: "0" is false, "2" is true, and "abc" raises error 13 from
  // TextNumber.
  return AsDouble(v) != 0;
}

ObjectRef AsObject(const Value& v) {
  if (auto* o = std::get_if<ObjectRef>(&v)) return *o;
  // The empty Value becomes an empty reference without an error; the error comes later, if a
  // member is called on it.
  if (v.index() == 0) return nullptr;
  throw KyError(13, "Incompatibilité de type"_cp, "objet attendu");
}

}  // namespace ky

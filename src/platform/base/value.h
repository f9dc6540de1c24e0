// Values that cross the libraries in calls by name: texts (CP1252 bytes), numbers, flags and
// references to objects. An argument passed by reference is a Value the callee may overwrite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace ky {

class Object;
using ObjectRef = std::shared_ptr<Object>;

// The empty alternative stands for "no value" (an argument that was not given, or an object
// member that was never written).
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, ObjectRef>;

// Conversions used by members that receive Values. They follow what late binding did: numbers
// become their text, texts that hold a number become that number, flags are -1 or 0.
std::string AsText(const Value& v);
std::int64_t AsLong(const Value& v);
double AsDouble(const Value& v);
bool AsBool(const Value& v);
ObjectRef AsObject(const Value& v);

}  // namespace ky

// The shared context's message box called by name.
#include "shared/context/message_box.h"

#include <cstdint>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/value.h"
#include "shared/context/KyDec.h"

namespace ky {

std::string BoiteMessage(const std::string& type, const std::string& titre,
                         const std::string& texte, const std::string& focus) {
  // Held by value, so replacing the slot during the call leaves this reference in place.
  const ObjectRef boite = KyDec().DllMessage();
  if (!boite) return "";
  // Arguments go by position to a method found by name at run time, so the compiler cannot check
  // their order.
  std::vector<Value> args{Value(type), Value(titre), Value(texte), Value(focus),
                          Value(std::int64_t{0})};
  return AsText(CallByName(boite, "Message", args));
}

}  // namespace ky

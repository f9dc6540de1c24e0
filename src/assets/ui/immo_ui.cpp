// The register's choice lists and message boxes, through the shared objects of the run.
#include "assets/ui/immo_ui.h"

#include <memory>
#include <vector>

#include "platform/base/value.h"
#include "shared/context/KyDec.h"
#include "ui/choice/KyChoix.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::immo {
namespace {

// A stored object is returned as it is, whatever its class; T only serves to build the fallback.
// The fallback is not put back in the context, so it lasts for one call and the next call makes
// another.
template <typename T>
ObjectRef Shared(ObjectRef stored) {
  return stored ? stored : std::make_shared<T>();
}

}  // namespace

std::int32_t ChoixList(const std::string& titre, const std::string& entete,
                       const std::string& lignes) {
  // The fourth value is the answer slot, read after the call: left untouched, it gives 0, no line
  // chosen.
  std::vector<Value> args{Value(titre), Value(entete), Value(lignes), Value(std::int64_t{0}),
                          Value(false)};
  CallByName(Shared<KyChoix>(KyDec().DllChoix()), "ChoixList", args);
  return static_cast<std::int32_t>(AsLong(args[3]));
}

std::string SelectList(const std::string& titre, const std::string& entete,
                       const std::string& lignes) {
  // The answer slot starts as "[]", so an untouched one still reads as an empty selection.
  std::vector<Value> args{Value(titre), Value(entete), Value(lignes), Value(std::string("[]")),
                          Value(false)};
  CallByName(Shared<KyChoix>(KyDec().DllChoix()), "SelectList", args);
  return AsText(args[3]);
}

std::string Message(const std::string& genre, const std::string& titre, const std::string& texte,
                    const std::string& focus) {
  std::vector<Value> args{Value(genre), Value(titre), Value(texte), Value(focus),
                          Value(std::int64_t{0})};
  // Unlike the two lists, the answer is the call's return value, not a slot of args.
  return AsText(CallByName(Shared<KyMessage>(KyDec().DllMessage()), "Message", args));
}

}  // namespace ky::immo

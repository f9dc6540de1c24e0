// The members of KySaisie reached by name, and the main window's events served by the engine.
#include <cstdint>

#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

std::int16_t Int16(const Value& v) { return static_cast<std::int16_t>(AsLong(v)); }

}  // namespace

const MemberTable& KySaisie::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KySaisie>("GestKeyDown", [](KySaisie& k, std::span<Value> a) {
      std::int16_t code = Int16(a[0]), shift = Int16(a[1]);
      k.GestKeyDown(code, shift);
      a[0] = Value(std::int64_t{code});
      return Value{};
    });
    m.Method<KySaisie>("GestKeyPress", [](KySaisie& k, std::span<Value> a) {
      std::int16_t ch = Int16(a[0]);
      k.GestKeyPress(ch);
      a[0] = Value(std::int64_t{ch});
      return Value{};
    });
    m.Method<KySaisie>("ClavierVirtuel", [](KySaisie& k, std::span<Value> a) {
      k.ClavierVirtuel(AsText(a[0]), a.size() > 1 ? Int16(a[1]) : std::int16_t{0},
                       a.size() > 2 ? AsBool(a[2]) : true);
      return Value{};
    });
    m.Method<KySaisie>("ClavierVirtuelToucheFonction", [](KySaisie& k, std::span<Value> a) {
      k.ClavierVirtuelToucheFonction(Int16(a[0]));
      return Value{};
    });
    m.Method<KySaisie>("VideClavierVirtuel", [](KySaisie& k, std::span<Value>) {
      k.VideClavierVirtuel();
      return Value{};
    });
    m.Method<KySaisie>("Centrage", [](KySaisie& k, std::span<Value> a) {
      k.Centrage(AsObject(a[0]), a.size() > 1 ? static_cast<std::int32_t>(AsLong(a[1])) : 0);
      return Value{};
    });
    m.Method<KySaisie>("Titre", [](KySaisie& k, std::span<Value> a) {
      k.Titre(AsText(a[0]));
      return Value{};
    });
    m.Method<KySaisie>("EffaceEcran", [](KySaisie& k, std::span<Value> a) {
      k.EffaceEcran(!a.empty() && AsBool(a[0]));
      return Value{};
    });
    m.Method<KySaisie>("InitKyF", [](KySaisie& k, std::span<Value>) {
      k.InitKyF();
      return Value{};
    });
    return m;
  }();
  return table;
}

void KySaisieEvents::KeyDown(int& vk, int& shift) {
  if (in_key_down_ || vk == 0) return;
  in_key_down_ = true;
  std::int16_t code = static_cast<std::int16_t>(vk), sh = static_cast<std::int16_t>(shift);
  KySaisie().GestKeyDown(code, sh);
  vk = code;
  in_key_down_ = false;
}

void KySaisieEvents::KeyPress(int& ch) {
  std::int16_t c = static_cast<std::int16_t>(ch);
  KySaisie().GestKeyPress(c);
  ch = c;
}

void KySaisieEvents::Resize() { KySaisie().Centrage(KyDec().KyF()); }

}  // namespace ky

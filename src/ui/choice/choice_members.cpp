// The cell members of KyChoix and the table of members reached by name.
#include "platform/base/cp1252.h"
#include "ui/choice/KyChoix.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"

namespace ky {

using namespace choice;

ObjectRef KyChoix::InstanceKyChoix() { return shared_from_this(); }

std::int16_t KyChoix::NoColChoix(const std::string& N) { return RechNoColMat(N); }

void KyChoix::AffecteDynamiqueChoix(std::int32_t L, std::int16_t C, const std::string& M) {
  EcrireCelMat(L, C, M);
}

void KyChoix::ReaffichePageChoix() { AffCelModifMat(); }

void KyChoix::AfficheChaineChoix(std::int32_t L, std::int16_t C, const std::string& D) {
  AffecteDynamiqueChoix(L, C, D);
  ReaffichePageChoix();
}

void KyChoix::ChangeLigneMat(std::int32_t L) { AffLigneMat(L, false, true, false); }

std::string KyChoix::ContenuMat(std::int32_t L, std::int16_t C) { return LireCelMat(L, C); }

void KyChoix::ChoixVisible(bool A) {
  for (const char* name : {"CChoix", "OkChx", "AbandonChx"}) Ctl(name).visible = A;
}

bool KyChoix::AutoriseFermeture() { return List().ModeChoix != "G"; }

namespace {

std::int32_t Int32(const Value& v) { return static_cast<std::int32_t>(AsLong(v)); }
std::int16_t Int16(const Value& v) { return static_cast<std::int16_t>(AsLong(v)); }
const Value& Arg(std::span<Value> a, std::size_t i) {
  static const Value kNone;
  return i < a.size() ? a[i] : kNone;
}

}  // namespace

const MemberTable& KyChoix::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyChoix>("InstanceKyChoix",
                      [](KyChoix& k, std::span<Value>) { return Value(k.InstanceKyChoix()); });
    m.Method<KyChoix>("NoColChoix", [](KyChoix& k, std::span<Value> a) {
      return Value(std::int64_t{k.NoColChoix(AsText(Arg(a, 0)))});
    });
    m.Method<KyChoix>("AffecteDynamiqueChoix", [](KyChoix& k, std::span<Value> a) {
      k.AffecteDynamiqueChoix(Int32(Arg(a, 0)), Int16(Arg(a, 1)), AsText(Arg(a, 2)));
      return Value{};
    });
    m.Method<KyChoix>("RéaffichePageChoix"_cp, [](KyChoix& k, std::span<Value>) {
      k.ReaffichePageChoix();
      return Value{};
    });
    m.Method<KyChoix>("AfficheChaineChoix", [](KyChoix& k, std::span<Value> a) {
      k.AfficheChaineChoix(Int32(Arg(a, 0)), Int16(Arg(a, 1)), AsText(Arg(a, 2)));
      return Value{};
    });
    m.Method<KyChoix>("ChangeLigneMat", [](KyChoix& k, std::span<Value> a) {
      k.ChangeLigneMat(Int32(Arg(a, 0)));
      return Value{};
    });
    m.Method<KyChoix>("ContenuMat", [](KyChoix& k, std::span<Value> a) {
      return Value(k.ContenuMat(Int32(Arg(a, 0)), Int16(Arg(a, 1))));
    });
    m.Method<KyChoix>("ChoixVisible", [](KyChoix& k, std::span<Value> a) {
      k.ChoixVisible(AsBool(Arg(a, 0)));
      return Value{};
    });
    m.Method<KyChoix>("AutoriseFermeture",
                      [](KyChoix& k, std::span<Value>) { return Value(k.AutoriseFermeture()); });
    return m;
  }();
  return table;
}

}  // namespace ky

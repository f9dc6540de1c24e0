// The cell members of KyChoix and the table of members reached by name.
#include "platform/base/cp1252.h"
#include "ui/choice/KyChoix.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"

namespace ky {

using namespace choice;

// Exposes the choice list to callers in two ways: as plain C++ methods that forward to the cell
// procedures in ky::choice, and as a table that maps member names to lambdas taking a span of
// Values. A call by name converts its arguments by position, runs the same C++ method and wraps
// the result, an empty Value standing for no result. The methods shown work on state reached
// through List() and Ctl(), not on fields of the object. InstanceKyChoix needs an object already
// owned by a shared_ptr, or shared_from_this throws.
ObjectRef KyChoix::InstanceKyChoix() { return shared_from_this(); }

std::int16_t KyChoix::NoColChoix(const std::string& N) { return RechNoColMat(N); }

void KyChoix::AffecteDynamiqueChoix(std::int32_t L, std::int16_t C, const std::string& M) {
  EcrireCelMat(L, C, M);
}

void KyChoix::ReaffichePageChoix() { AffCelModifMat(); }

// The write must come before the redisplay. To change several cells, call AffecteDynamiqueChoix
// for each and ReaffichePageChoix once at the end.
void KyChoix::AfficheChaineChoix(std::int32_t L, std::int16_t C, const std::string& D) {
  AffecteDynamiqueChoix(L, C, D);
  ReaffichePageChoix();
}

void KyChoix::ChangeLigneMat(std::int32_t L) { AffLigneMat(L, false, true, false); }

std::string KyChoix::ContenuMat(std::int32_t L, std::int16_t C) { return LireCelMat(L, C); }

void KyChoix::ChoixVisible(bool A) {
  for (const char* name : {"CChoix", "OkChx", "AbandonChx"}) Ctl(name).visible = A;
}

// Refuses closing only while the list is in mode "G", the mode the page layout treats as a grid.
bool KyChoix::AutoriseFermeture() { return List().ModeChoix != "G"; }

namespace {

std::int32_t Int32(const Value& v) { return static_cast<std::int32_t>(AsLong(v)); }
// The cast keeps the low 16 bits with no range check: 65537 comes out as 1.
std::int16_t Int16(const Value& v) { return static_cast<std::int16_t>(AsLong(v)); }
// Lets a caller leave out trailing arguments: past the end of the span it yields an empty Value,
// which the converters then receive. It returns a reference, so kNone is static to outlive the
// call.
const Value& Arg(std::span<Value> a, std::size_t i) {
  static const Value kNone;
  return i < a.size() ? a[i] : kNone;
}

}  // namespace

const MemberTable& KyChoix::Members() const {
  // Built once, on the first call, and shared by every instance; the lambdas therefore capture
  // nothing and take the object as a parameter.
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
    // The accented name goes through _cp and differs from the C++ spelling, so a lookup must use
    // this form.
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
    m.Method<KyChoix>("ChoixListe", [](KyChoix& k, std::span<Value> a) {
      // Arguments 3, 4 and 12 go both ways: they are copied into locals the method can change,
      // then written back.
      std::string p = AsText(Arg(a, 3));
      std::int32_t nc = Int32(Arg(a, 4));
      std::string mes = AsText(Arg(a, 12));
      k.ChoixListe(AsText(Arg(a, 0)), AsText(Arg(a, 1)), AsText(Arg(a, 2)), p, nc,
                   AsBool(Arg(a, 5)), AsText(Arg(a, 6)), AsText(Arg(a, 7)), AsText(Arg(a, 8)),
                   AsText(Arg(a, 9)), AsText(Arg(a, 10)), Int16(Arg(a, 11)), mes,
                   Int32(Arg(a, 13)));
      // Written back only where the caller passed a slot: with 4 arguments, a[3] is updated while
      // nc and mes are dropped. An exception from ChoixListe leaves all three untouched.
      if (a.size() > 3) a[3] = p;
      if (a.size() > 4) a[4] = std::int64_t{nc};
      if (a.size() > 12) a[12] = mes;
      return Value{};
    });
    m.Method<KyChoix>("ChoixList", [](KyChoix& k, std::span<Value> a) {
      // Without the text argument that ChoixListe has at 3, nc moves down to position 3 and is the
      // only value returned through the span.
      std::int32_t nc = Int32(Arg(a, 3));
      k.ChoixList(AsText(Arg(a, 0)), AsText(Arg(a, 1)), AsText(Arg(a, 2)), nc, AsBool(Arg(a, 4)));
      if (a.size() > 3) a[3] = std::int64_t{nc};
      return Value{};
    });
    m.Method<KyChoix>("SelectListe", [](KyChoix& k, std::span<Value> a) {
      std::string p = AsText(Arg(a, 3));
      std::string lec = AsText(Arg(a, 4));
      k.SelectListe(AsText(Arg(a, 0)), AsText(Arg(a, 1)), AsText(Arg(a, 2)), p, lec,
                    AsBool(Arg(a, 5)));
      // Both texts return to the caller here, under the same size checks as in ChoixListe.
      if (a.size() > 3) a[3] = p;
      if (a.size() > 4) a[4] = lec;
      return Value{};
    });
    m.Method<KyChoix>("SelectList", [](KyChoix& k, std::span<Value> a) {
      // Here lec sits at position 3, not 4 as in SelectListe, so the write-back index differs too.
      std::string lec = AsText(Arg(a, 3));
      k.SelectList(AsText(Arg(a, 0)), AsText(Arg(a, 1)), AsText(Arg(a, 2)), lec, AsBool(Arg(a, 4)));
      if (a.size() > 3) a[3] = lec;
      return Value{};
    });
    m.Method<KyChoix>("DefilementChoix", [](KyChoix& k, std::span<Value>) {
      k.DefilementChoix();
      return Value{};
    });
    m.Method<KyChoix>("ChoixSouris", [](KyChoix& k, std::span<Value> a) {
      k.ChoixSouris(Int16(Arg(a, 0)), static_cast<float>(AsDouble(Arg(a, 1))));
      return Value{};
    });
    m.Method<KyChoix>("BoutonChoix", [](KyChoix& k, std::span<Value> a) {
      k.BoutonChoix(AsText(Arg(a, 0)), AsBool(Arg(a, 1)));
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

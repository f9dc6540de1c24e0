// The members of KySaisie reached by name, and the main window's events served by the engine.
#include <cstdint>

#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Keeps only the low 16 bits of the number, so a value outside -32768 to 32767 wraps without an
// error: 40000 arrives as -25536.
std::int16_t Int16(const Value& v) { return static_cast<std::int16_t>(AsLong(v)); }

// Indexing a span does no bounds check, so this has to run before the first a[i]. It sets only a
// lower bound: extra arguments pass and are ignored.
void Need(std::span<Value> a, std::size_t n, const char* who) {
  if (a.size() < n) throw KyError(kErrBadArgument, "Argument manquant", who);
}

}  // namespace

// Built on the first call and then shared by every instance for the rest of the run, so the
// returned reference stays valid. The handlers must therefore keep no instance state; the object
// arrives as k.
const MemberTable& KySaisie::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    // Only the key code is copied back, since GestKeyDown leaves the shift state alone. A code of
    // 0 tells the caller that the key was taken: 112 with shift 0 becomes the pending key and a[0]
    // returns as 0.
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
    // With the text alone, no closing key is added and Escape goes first: "AB" queues Escape, A,
    // B, then Home (36).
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
    // Mates takes elements off the list until none is left, so it works on a local copy and a[0]
    // receives what remains. If it throws, as on a 41st field, a[0] keeps its old value.
    m.Method<KySaisie>("Mates", [](KySaisie& k, std::span<Value> a) {
      Need(a, 1, "Mates");
      std::string l = AsText(a[0]);
      k.Mates(l);
      a[0] = Value(l);
      return Value{};
    });
    // The third argument is output only: tr starts at 0 whatever the caller passed, and is stored
    // only when that position exists.
    m.Method<KySaisie>("Sai", [](KySaisie& k, std::span<Value> a) {
      Need(a, 2, "Sai");
      std::string c = AsText(a[1]);
      std::int16_t tr = 0;
      k.Sai(AsText(a[0]), c, tr, a.size() > 3 && AsBool(a[3]),
            a.size() > 4 ? AsText(a[4]) : std::string("[]"),
            a.size() > 5 ? AsText(a[5]) : std::string("B"));
      a[1] = Value(c);
      if (a.size() > 2) a[2] = Value(std::int64_t{tr});
      return Value{};
    });
    m.Method<KySaisie>("SaiD", [](KySaisie& k, std::span<Value> a) {
      Need(a, 2, "SaiD");
      std::string c = AsText(a[1]);
      std::int16_t tr = 0;
      std::int32_t o = 0;
      k.SaiD(AsText(a[0]), c, tr, o, a.size() > 4 ? AsText(a[4]) : std::string("B"));
      a[1] = Value(c);
      if (a.size() > 2) a[2] = Value(std::int64_t{tr});
      if (a.size() > 3) a[3] = Value(std::int64_t{o});
      return Value{};
    });
    m.Method<KySaisie>("ConsDon", [](KySaisie& k, std::span<Value> a) {
      Need(a, 2, "ConsDon");
      k.ConsDon(AsText(a[0]), AsText(a[1]));
      return Value{};
    });
    // Without the fourth argument the line below is erased from the field's label column, not from
    // column 1.
    m.Method<KySaisie>("MesSD", [](KySaisie& k, std::span<Value> a) {
      Need(a, 3, "MesSD");
      k.MesSD(AsText(a[0]), AsText(a[1]), AsText(a[2]), a.size() > 3 && AsBool(a[3]));
      return Value{};
    });
    m.Method<KySaisie>("MesSR", [](KySaisie& k, std::span<Value> a) {
      Need(a, 3, "MesSR");
      k.MesSR(AsText(a[0]), AsText(a[1]), AsText(a[2]), a.size() > 3 && AsBool(a[3]),
              a.size() > 4 && AsBool(a[4]));
      return Value{};
    });
    m.Method<KySaisie>("MesAD", [](KySaisie& k, std::span<Value> a) {
      Need(a, 3, "MesAD");
      k.MesAD(AsText(a[0]), AsText(a[1]), AsText(a[2]));
      return Value{};
    });
    m.Method<KySaisie>("ImageAD", [](KySaisie& k, std::span<Value> a) {
      Need(a, 2, "ImageAD");
      k.ImageAD(AsText(a[0]), AsObject(a[1]));
      return Value{};
    });
    // The fifth argument defaults to true, unlike the flags on either side of it. The size test
    // comes first, so a[4] is not read when absent.
    m.Method<KySaisie>("AffBloc", [](KySaisie& k, std::span<Value> a) {
      Need(a, 3, "AffBloc");
      std::string l = AsText(a[1]);
      k.AffBloc(AsText(a[0]), l, AsText(a[2]), a.size() > 3 && AsBool(a[3]),
                a.size() <= 4 || AsBool(a[4]), a.size() > 5 && AsBool(a[5]));
      a[1] = Value(l);
      return Value{};
    });
    m.Method<KySaisie>("AffTab", [](KySaisie& k, std::span<Value> a) {
      Need(a, 2, "AffTab");
      std::string l = AsText(a[1]);
      k.AffTab(static_cast<std::int32_t>(AsLong(a[0])), l,
               a.size() > 2 ? static_cast<float>(AsDouble(a[2])) : 0.0f);
      a[1] = Value(l);
      return Value{};
    });
    m.Method<KySaisie>("CTab", [](KySaisie& k, std::span<Value> a) {
      Need(a, 1, "CTab");
      return Value(std::int64_t{k.CTab(AsText(a[0]))});
    });
    m.Method<KySaisie>("LTab", [](KySaisie& k, std::span<Value> a) {
      Need(a, 1, "LTab");
      return Value(std::int64_t{k.LTab(static_cast<std::int32_t>(AsLong(a[0])))});
    });
    m.Method<KySaisie>(
        "NLTab", [](KySaisie& k, std::span<Value>) { return Value(std::int64_t{k.NLTab()}); });
    const std::pair<const char*, void (KySaisie::*)()> plain[] = {
        {"MemEcr", &KySaisie::MemEcr},
        {"ResEcr", &KySaisie::ResEcr},
        {"MemEcrSais", &KySaisie::MemEcrSais},
        {"ResEcrSais", &KySaisie::ResEcrSais},
        {"Attente", &KySaisie::Attente},
        {"MessageAttente", &KySaisie::MessageAttente},
        {"EffaceZoneMessage", &KySaisie::EffaceZoneMessage},
    };
    for (const auto& entry : plain) {
      // The handler outlives the local array, so it must hold its own copy of the member pointer.
      const auto fn = entry.second;  // a structured binding cannot be captured by clang 14
      m.Method<KySaisie>(entry.first, [fn](KySaisie& k, std::span<Value>) {
        (k.*fn)();
        return Value{};
      });
    }
    m.Method<KySaisie>("AfficheZoneMessage", [](KySaisie& k, std::span<Value> a) {
      Need(a, 1, "AfficheZoneMessage");
      k.AfficheZoneMessage(AsObject(a[0]));
      return Value{};
    });
    return m;
  }();
  return table;
}

// A key-down arriving while another is being handled is ignored and its vk left as it was. The
// temporary KySaisie is enough because the pending key lives in the shared entry state.
void KySaisieEvents::KeyDown(int& vk, int& shift) {
  if (in_key_down_ || vk == 0) return;
  in_key_down_ = true;
  std::int16_t code = static_cast<std::int16_t>(vk), sh = static_cast<std::int16_t>(shift);
  KySaisie().GestKeyDown(code, sh);
  vk = code;
  in_key_down_ = false;
}

// After a coded key such as Enter (13), GestKeyPress returns at once and ch is unchanged, so the
// character from the same keystroke can't replace the pending key. Otherwise the character is
// stored and ch becomes 0.
void KySaisieEvents::KeyPress(int& ch) {
  std::int16_t c = static_cast<std::int16_t>(ch);
  KySaisie().GestKeyPress(c);
  ch = c;
}

void KySaisieEvents::Resize() { KySaisie().Centrage(KyDec().KyF()); }

}  // namespace ky

// Members of KYAffichage called by name. Controls arrive as object references; arguments passed
// by reference (the colour of Efface) are written back.
#include "platform/base/cp1252.h"
#include "ui/screen/KYAffichage.h"

namespace ky {
namespace {

// Resolves the argument that must be present. A missing index, or a value that does not hold a
// Control, throws KyError, while D, C, T and B below replace a missing argument by 0, 0, empty
// text or false. A call by name may therefore stop after its controls and still run. The reference
// gives no ownership, so it is meant for the duration of the call and not for keeping.
Control& ControlArg(std::span<Value> a, std::size_t i) {
  if (i >= a.size()) throw KyError(kErrBadArgument, "Argument manquant", "KYAffichage");
  auto* c = dynamic_cast<Control*>(AsObject(a[i]).get());
  if (c == nullptr) throw KyError(kErrBadArgument, "Fenêtre attendue"_cp, "KYAffichage");
  return *c;
}

double D(std::span<Value> a, std::size_t i) { return i < a.size() ? AsDouble(a[i]) : 0.0; }
Rgb C(std::span<Value> a, std::size_t i) {
  return i < a.size() ? static_cast<Rgb>(AsLong(a[i])) : 0;
}
std::string T(std::span<Value> a, std::size_t i) {
  return i < a.size() ? AsText(a[i]) : std::string();
}
bool B(std::span<Value> a, std::size_t i) { return i < a.size() && AsBool(a[i]); }

using K = KYAffichage;

// Binds names to lambdas that unpack arguments by position and call the typed method. The index in
// a[i] is the caller's argument order, so inserting or moving a parameter shifts what existing
// callers pass. Methods without a result answer an empty Value.
MemberTable MakeMembers() {
  MemberTable m;
  m.Method<K>("InstanceKyEcran",
              [](K& k, std::span<Value>) -> Value { return k.InstanceKyEcran(); });
  m.Method<K>("TaillePoliceImplicite", [](K& k, std::span<Value>) -> Value {
    return static_cast<double>(k.TaillePoliceImplicite());
  });
  m.Method<K>("AffMes", [](K& k, std::span<Value> a) -> Value {
    k.AffMes(ControlArg(a, 0), D(a, 1), D(a, 2), T(a, 3), C(a, 4));
    return {};
  });
  m.Method<K>("Rectangle", [](K& k, std::span<Value> a) -> Value {
    // The second argument is read as a double and then cut toward zero, so 2.9 becomes 2. It has
    // to fit in 16 bits.
    k.Rectangle(ControlArg(a, 0), static_cast<std::int16_t>(D(a, 1)), D(a, 2), D(a, 3), D(a, 4),
                D(a, 5), C(a, 6));
    return {};
  });
  m.Method<K>("LigneHorizontale", [](K& k, std::span<Value> a) -> Value {
    k.LigneHorizontale(ControlArg(a, 0), D(a, 1), D(a, 2), D(a, 3), C(a, 4));
    return {};
  });
  m.Method<K>("LigneVerticale", [](K& k, std::span<Value> a) -> Value {
    k.LigneVerticale(ControlArg(a, 0), D(a, 1), D(a, 2), D(a, 3), C(a, 4));
    return {};
  });
  m.Method<K>("RectangleCouleur", [](K& k, std::span<Value> a) -> Value {
    k.RectangleCouleur(ControlArg(a, 0), D(a, 1), D(a, 2), D(a, 3), D(a, 4), C(a, 5));
    return {};
  });
  m.Method<K>("Efface", [](K& k, std::span<Value> a) -> Value {
    // Efface takes its colour by reference and may change it, so it needs a variable here rather
    // than the temporary returned by C.
    Rgb coul = C(a, 5);
    k.Efface(ControlArg(a, 0), D(a, 1), D(a, 2), D(a, 3), D(a, 4), coul);
    // The colour goes back only when the caller supplied a sixth argument. With five or fewer,
    // a[5] does not exist and the result is dropped.
    if (a.size() > 5) a[5] = static_cast<std::int64_t>(coul);
    return {};
  });
  m.Method<K>("Rectangle3D", [](K& k, std::span<Value> a) -> Value {
    // The colour comes second here, before the coordinates, whereas Rectangle and RectangleCouleur
    // take it last.
    k.Rectangle3D(ControlArg(a, 0), C(a, 1), D(a, 2), D(a, 3), D(a, 4), D(a, 5));
    return {};
  });
  m.Method<K>("Rectangle3DTexte", [](K& k, std::span<Value> a) -> Value {
    k.Rectangle3DTexte(ControlArg(a, 0), C(a, 1), C(a, 2), T(a, 3), D(a, 4), D(a, 5), D(a, 6),
                       D(a, 7), T(a, 8), C(a, 9), T(a, 10));
    return {};
  });
  m.Method<K>("texteRect", [](K& k, std::span<Value> a) -> Value {
    k.texteRect(ControlArg(a, 0), C(a, 1), T(a, 2), D(a, 3), D(a, 4), D(a, 5), D(a, 6), T(a, 7));
    return {};
  });
  m.Method<K>("FermerFeuille", [](K& k, std::span<Value> a) -> Value {
    k.FermerFeuille(ControlArg(a, 0));
    return {};
  });
  m.Method<K>("EffaceImage", [](K& k, std::span<Value> a) -> Value {
    k.EffaceImage(ControlArg(a, 0));
    return {};
  });
  // One lambda serves both spellings registered below, so the accented and the plain name cannot
  // drift apart.
  auto reduire = [](K& k, std::span<Value> a) -> Value {
    k.ReduireFeuille(ControlArg(a, 0));
    return {};
  };
  m.Method<K>("RéduireFeuille"_cp, reduire);
  m.Method<K>("ReduireFeuille", reduire);
  m.Method<K>("CentrageFeuille", [](K& k, std::span<Value> a) -> Value {
    k.CentrageFeuille(ControlArg(a, 0));
    return {};
  });
  m.Method<K>("EmpileImage", [](K& k, std::span<Value> a) -> Value {
    k.EmpileImage(ControlArg(a, 0));
    return {};
  });
  m.Method<K>("DepileImage", [](K& k, std::span<Value> a) -> Value {
    k.DepileImage(ControlArg(a, 0));
    return {};
  });
  m.Method<K>("MemImage", [](K& k, std::span<Value> a) -> Value {
    k.MemImage(ControlArg(a, 0));
    return {};
  });
  m.Method<K>("ResImage", [](K& k, std::span<Value>) -> Value { return ObjectRef(k.ResImage()); });
  m.Method<K>("Redimension", [](K& k, std::span<Value> a) -> Value {
    // Both controls are resolved before Redimension starts, so a bad fourth argument throws with
    // nothing moved. A missing last argument gives a margin of 0 percent and the control fills the
    // container's width. With 10 and an inner width of 5000, it gets left 500 and width 4000.
    k.Redimension(ControlArg(a, 0), static_cast<std::int32_t>(D(a, 1)),
                  static_cast<std::int32_t>(D(a, 2)), ControlArg(a, 3),
                  static_cast<std::int16_t>(D(a, 4)));
    return {};
  });
  m.Method<K>("Hauteur", [](K& k, std::span<Value> a) -> Value {
    // Without a third argument the flag is false and the height is set outright. When it is true,
    // Hauteur can enlarge the window but not shrink it.
    k.Hauteur(ControlArg(a, 0), D(a, 1), B(a, 2));
    return {};
  });
  m.Method<K>("Largeur", [](K& k, std::span<Value> a) -> Value {
    k.Largeur(ControlArg(a, 0), D(a, 1), B(a, 2));
    return {};
  });
  return m;
}

}  // namespace

const MemberTable& KYAffichage::Members() const {
  // Built on the first call and then shared by all instances. This works because the lambdas
  // capture nothing and receive their object as k.
  static const MemberTable table = MakeMembers();
  return table;
}

}  // namespace ky

// The members of KyImp reachable by name: arguments by reference (a widened zone or a mode "@"
// goes back into the caller's variable), optional ones false or 0 when left out.
#include "print/report/KyImp.h"

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "print/report/print_modes.h"

namespace ky {
namespace {

using Args = std::span<Value>;

// Checks only how many arguments came, not what they hold, so an empty value in a required place
// still passes. Handlers that index the span directly call it first, because operator[] on a
// std::span does no bounds check. A missing argument to NoPage gives the message "NoPage : 1
// argument(s)".
void Need(Args a, std::size_t n, const char* member) {
  if (a.size() < n) {
    throw KyError(kErrBadArgument, std::string(member) + " : " + std::to_string(n) + " argument(s)",
                  "KyImp");
  }
}

// Optional arguments.
std::string Text(Args a, std::size_t i, const std::string& def = {}) {
  // An argument counts as left out when the list is too short or when its slot holds
  // std::monostate, so a caller can skip one in the middle and still give a later one. A given
  // empty string is kept and does not become def.
  return i < a.size() && !std::holds_alternative<std::monostate>(a[i]) ? AsText(a[i]) : def;
}
bool Flag(Args a, std::size_t i, bool def = false) {
  return i < a.size() && !std::holds_alternative<std::monostate>(a[i]) ? AsBool(a[i]) : def;
}
// Required numbers are also read through here by way of I16 and I32, so an empty value in a
// required place becomes def, normally 0, and never reaches AsLong.
std::int64_t Long(Args a, std::size_t i, std::int64_t def = 0) {
  return i < a.size() && !std::holds_alternative<std::monostate>(a[i]) ? AsLong(a[i]) : def;
}
std::int16_t I16(Args a, std::size_t i, std::int16_t def = 0) {
  return static_cast<std::int16_t>(Long(a, i, def));
}
std::int32_t I32(Args a, std::size_t i, std::int32_t def = 0) {
  return static_cast<std::int32_t>(Long(a, i, def));
}

// The empty Value handed back by members that have no result.
Value None() { return Value{}; }

// The report's life: the instance, the print modes, the opening and the line edited by its
// zones.
void AddOuverture(MemberTable& m) {
  using K = KyImp;
  // shared_from_this needs the object to be owned by a shared_ptr already, otherwise it throws
  // std::bad_weak_ptr. The caller gets a further reference to the same object, not a copy.
  m.Method<K>("InstanceKyImp", [](K& k, Args) { return Value(ObjectRef(k.shared_from_this())); });
  m.Method<K>("NoPage", [](K& k, Args a) {
    Need(a, 1, "NoPage");
    k.NoPage(AsBool(a[0]));
    return None();
  });
  m.Method<K>("MargeGauchePerf", [](K& k, Args a) {
    Need(a, 1, "MargeGauchePerf");
    k.MargeGauchePerf(AsBool(a[0]));
    return None();
  });
  m.Method<K>("EtatMargeGauchePerf", [](K& k, Args) { return Value(k.EtatMargeGauchePerf()); });
  m.Method<K>("ListeCodeImp", [](K& k, Args) { return Value(k.ListeCodeImp()); });
  m.Method<K>("ListeModeImp", [](K& k, Args) { return Value(k.ListeModeImp()); });
  m.Method<K>("OuvEdt", [](K& k, Args a) {
    Need(a, 4, "OuvEdt");
    // Arguments 4 to 8 fill the options by position, so their order is part of the contract with
    // callers by name. Sorties has no position here and keeps its default.
    KyImp::Options o;
    o.NumPage = Flag(a, 4);
    o.Paysage = Flag(a, 5);
    o.PasChoixMode = Flag(a, 6);
    o.PasMargePerf = Flag(a, 7);
    o.PasRectoVerso = Flag(a, 8);
    k.OuvEdt(I16(a, 0), I16(a, 1), I16(a, 2), AsText(a[3]), o);
    return None();
  });
  m.Method<K>("ModeImpChoisi", [](K& k, Args) { return Value(k.ModeImpChoisi()); });
  // Accepted and ignored, whatever the arguments, like the empty C++ member.
  m.Method<K>("EdtDeb", [](K&, Args) { return None(); });
  m.Method<K>("Ed", [](K& k, Args a) {
    Need(a, 7, "Ed");
    // Ed changes the width and the mode through references, which cannot bind to a Value, hence
    // the two locals. The mode must stay a non-const variable: a constant or a temporary would
    // select the overload that works on copies, and both changes would be lost.
    std::int16_t f = I16(a, 2);
    std::string mode = AsText(a[6]);
    // The last default is -1, not the usual 0, because -1 places the text by column while 0 would
    // be a position in twips.
    k.Ed(AsText(a[0]), AsText(a[1]), f, AsText(a[3]), I16(a, 4), AsText(a[5]), mode, Flag(a, 7),
         I32(a, 8, -1));
    // The caller's variables are updated only once Ed has returned: a width passed as 10 and
    // widened to 12 comes back as 12, and if Ed throws both keep their old values.
    a[2] = Value(std::int64_t{f});
    a[6] = Value(mode);
    return None();
  });
}

// Lines, pages and frames; the report's end.
void AddPages(MemberTable& m) {
  using K = KyImp;
  m.Method<K>("Edt", [](K& k, Args) {
    k.Edt();
    return None();
  });
  m.Method<K>("SautLigne", [](K& k, Args a) {
    Need(a, 1, "SautLigne");
    k.SautLigne(I32(a, 0));
    return None();
  });
  m.Method<K>("RemonterLigne", [](K& k, Args a) {
    Need(a, 1, "RemonterLigne");
    k.RemonterLigne(I32(a, 0));
    return None();
  });
  m.Method<K>("SautPage", [](K& k, Args) {
    k.SautPage();
    return None();
  });
  m.Method<K>("CloEdt", [](K& k, Args a) {
    k.CloEdt(Flag(a, 0));
    return None();
  });
  m.Method<K>("EdtFin", [](K& k, Args a) {
    k.EdtFin(Flag(a, 0));
    return None();
  });
  // The registered name carries the accents and goes through _cp, while the C++ member is spelled
  // without them.
  m.Method<K>("EditionMémorisée"_cp, [](K& k, Args a) {
    k.EditionMemorisee(Flag(a, 0));
    return None();
  });
  m.Method<K>("CadrEdt", [](K& k, Args a) {
    Need(a, 1, "CadrEdt");
    k.CadrEdt(AsText(a[0]));
    return None();
  });
  m.Method<K>("EdtSansCadre", [](K& k, Args) {
    k.EdtSansCadre();
    return None();
  });
}

// Columns, their totals and their rules.
void AddColonnes(MemberTable& m) {
  using K = KyImp;
  m.Method<K>("AColM", [](K& k, Args a) {
    Need(a, 2, "AColM");
    // The mode is passed as a constant string, so unlike Ed nothing is written back to the caller
    // when it is "@".
    k.AColM(AsText(a[0]), AsDouble(a[1]), Text(a, 2, "@"), Flag(a, 3), I32(a, 4));
    return None();
  });
  m.Method<K>("AColMnNul", [](K& k, Args a) {
    Need(a, 2, "AColMnNul");
    k.AColMnNul(AsText(a[0]), AsDouble(a[1]), Text(a, 2, "@"), Flag(a, 3), I32(a, 4));
    return None();
  });
  m.Method<K>("ACol", [](K& k, Args a) {
    Need(a, 2, "ACol");
    // Every argument is passed explicitly, so the defaults of KyImp.h never apply to calls by
    // name. The ones written here, such as true for the length check, must be changed together
    // with those of the header.
    k.ACol(AsText(a[0]), AsText(a[1]), Text(a, 2, "@"), Flag(a, 3), I32(a, 4), Flag(a, 5, true),
           Flag(a, 6));
    return None();
  });
  m.Method<K>("AColNDV", [](K& k, Args a) {
    Need(a, 2, "AColNDV");
    k.AColNDV(AsText(a[0]), AsText(a[1]), Flag(a, 2));
    return None();
  });
  m.Method<K>("AffCol", [](K& k, Args a) {
    Need(a, 2, "AffCol");
    k.AffCol(AsText(a[0]), AsText(a[1]), Text(a, 2, "@"), Flag(a, 3), I32(a, 4), Flag(a, 5, true),
             Flag(a, 6));
    return None();
  });
  m.Method<K>("CumCol", [](K& k, Args a) {
    Need(a, 3, "CumCol");
    k.CumCol(AsText(a[0]), AsText(a[1]), AsText(a[2]));
    return None();
  });
  m.Method<K>("CumTotal", [](K& k, Args a) {
    Need(a, 3, "CumTotal");
    k.CumTotal(AsText(a[0]), I16(a, 1), AsText(a[2]));
    return None();
  });
  m.Method<K>("LecTotal", [](K& k, Args a) {
    Need(a, 3, "LecTotal");
    // By name the total comes back in the third argument, not as the result, which is why three
    // arguments are required although the C++ member takes two.
    a[2] = Value(k.LecTotal(AsText(a[0]), I16(a, 1)));
    return None();
  });
  m.Method<K>("EdP", [](K& k, Args a) {
    Need(a, 3, "EdP");
    k.EdP(I16(a, 0), AsText(a[1]), AsText(a[2]));
    return None();
  });
  m.Method<K>("EdSTotal", [](K& k, Args a) {
    Need(a, 1, "EdSTotal");
    // Without OP the text is empty, so the level is not carried into the next one as it is with
    // "+". Bold is on unless the caller turns it off.
    k.EdSTotal(AsText(a[0]), Text(a, 1), Flag(a, 2, true), I32(a, 3));
    return None();
  });
  m.Method<K>("EdTotal", [](K& k, Args a) {
    Need(a, 1, "EdTotal");
    k.EdTotal(AsText(a[0]), Text(a, 1), Flag(a, 2, true), I32(a, 3));
    return None();
  });
  m.Method<K>("EdtFinCadre", [](K& k, Args a) {
    Need(a, 1, "EdtFinCadre");
    k.EdtFinCadre(AsText(a[0]), Flag(a, 1, true));
    return None();
  });
  m.Method<K>("EdtFinCol", [](K& k, Args a) {
    Need(a, 1, "EdtFinCol");
    k.EdtFinCol(AsText(a[0]));
    return None();
  });
  m.Method<K>("TraitCol", [](K& k, Args a) {
    Need(a, 1, "TraitCol");
    k.TraitCol(AsText(a[0]), Flag(a, 1, true), Flag(a, 2), I32(a, 3));
    return None();
  });
}

// Titles, texts at a place, fonts and pictures.
void AddTextes(MemberTable& m) {
  using K = KyImp;
  m.Method<K>("EdTitre", [](K& k, Args a) {
    Need(a, 1, "EdTitre");
    k.EdTitre(AsText(a[0]), Text(a, 1, "G"), Flag(a, 2, true));
    return None();
  });
  m.Method<K>("EdtTitre", [](K& k, Args a) {
    Need(a, 2, "EdtTitre");
    k.EdtTitre(AsText(a[0]), AsText(a[1]), Flag(a, 2, true), I32(a, 3));
    return None();
  });
  m.Method<K>("EdtLS", [](K& k, Args a) {
    Need(a, 2, "EdtLS");
    k.EdtLS(AsText(a[0]), AsText(a[1]), Flag(a, 2), I32(a, 3), Text(a, 4, "Arial"));
    return None();
  });
  m.Method<K>("EdtS", [](K& k, Args a) {
    Need(a, 2, "EdtS");
    k.EdtS(AsText(a[0]), AsText(a[1]), Flag(a, 2), I32(a, 3));
    return None();
  });
  m.Method<K>("EdtAbs", [](K& k, Args a) {
    Need(a, 3, "EdtAbs");
    k.EdtAbs(AsText(a[0]), AsText(a[1]), I32(a, 2), Flag(a, 3), I32(a, 4), Text(a, 5, "G"));
    return None();
  });
  m.Method<K>("EdtAbsCM", [](K& k, Args a) {
    Need(a, 3, "EdtAbsCM");
    // The position is read as a double and narrowed to the float the member takes, so 2.5 keeps
    // its fraction, whereas EdtAbs reads a whole number.
    k.EdtAbsCM(AsText(a[0]), AsText(a[1]), static_cast<float>(AsDouble(a[2])), Flag(a, 3),
               I32(a, 4), Text(a, 5, "G"), Text(a, 6, "Arial"), Flag(a, 7), Flag(a, 8));
    return None();
  });
  m.Method<K>("EdtAbsCME", [](K& k, Args a) {
    Need(a, 3, "EdtAbsCME");
    k.EdtAbsCME(AsText(a[0]), AsText(a[1]), static_cast<float>(AsDouble(a[2])), Flag(a, 3),
                I32(a, 4), Text(a, 5, "G"), Text(a, 6, "Arial"), Flag(a, 7), Flag(a, 8));
    return None();
  });
  m.Method<K>("Elc", [](K& k, Args) {
    k.Elc();
    return None();
  });
  m.Method<K>("Lvt", [](K& k, Args a) {
    Need(a, 1, "Lvt");
    k.Lvt(I16(a, 0));
    return None();
  });
  m.Method<K>("MesCol", [](K& k, Args a) {
    Need(a, 2, "MesCol");
    k.MesCol(AsText(a[0]), AsText(a[1]));
    return None();
  });
  // ImpImage(P): P a picture, by reference. Returns where the picture went ("" for none).
  m.Method<K>("ImpImage", [](K& k, Args a) -> Value {
    Need(a, 1, "ImpImage");
    ObjectRef o = AsObject(a[0]);
    // The cast gives null both for a null reference and for an object of another class. Testing o
    // as well separates them: the first goes on to ImpImage as no picture, the second is an error.
    // The local o keeps the picture alive during the call.
    const Picture* p = dynamic_cast<const Picture*>(o.get());
    if (o && p == nullptr) throw KyError(kErrBadArgument, "ImpImage : image attendue", "KyImp");
    // The lambda declares Value as its return type, so the string is converted here.
    return k.ImpImage(p);
  });
}

}  // namespace

// The report:: prefix is required: unqualified, the name would find this member and call itself
// without end.
std::string KyImp::ListeCodeImp() { return report::ListeCodeImp(); }
std::string KyImp::ListeModeImp() { return report::ListeModeImp(); }

// The table is built once, at the first call, and shared by all KyImp objects, which works because
// the handlers capture nothing and receive their object as k. A new member becomes reachable by
// name only once one of these four functions registers it.
const MemberTable& KyImp::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    AddOuverture(m);
    AddPages(m);
    AddColonnes(m);
    AddTextes(m);
    return m;
  }();
  return table;
}

}  // namespace ky

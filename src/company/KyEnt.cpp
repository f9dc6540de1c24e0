// The members of KyEnt reachable by name. Arguments passed by reference are written back.
#include "company/KyEnt.h"

#include "platform/base/cp1252.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

using Args = std::span<Value>;

std::string Arg(Args a, std::size_t i) { return i < a.size() ? AsText(a[i]) : std::string(); }

}  // namespace

const MemberTable& KyEnt::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyEnt>("InstanceDllsKy", [](KyEnt& e, Args) {
      e.InstanceDllsKy();
      return Value{};
    });
    m.Method<KyEnt>("InstanceKyEnt", [](KyEnt& e, Args) { return Value(e.InstanceKyEnt()); });
    m.Method<KyEnt>("DeclareEntreprise", [](KyEnt& e, Args a) {
      e.DeclareEntreprise(Arg(a, 0));
      return Value{};
    });
    m.Method<KyEnt>("EntEnt", [](KyEnt& e, Args) {
      e.EntEnt();
      return Value{};
    });
    m.Method<KyEnt>("ChoixEnt", [](KyEnt& e, Args) {
      e.ChoixEnT();
      return Value{};
    });
    // The consultation list: its argument, when given, receives the code chosen; a code in it
    // on entry is a company not to propose. The shell's menu program calls it without one.
    m.Method<KyEnt>("ConsEnt", [](KyEnt& e, Args a) {
      std::string code = a.empty() ? std::string() : AsText(a[0]);
      e.ConsEnt(code);
      if (!a.empty()) a[0] = Value(code);
      return Value{};
    });
    m.Method<KyEnt>("ListEnt", [](KyEnt& e, Args) {
      e.ListEnt();
      return Value{};
    });
    m.Method<KyEnt>("DupEnt", [](KyEnt& e, Args) {
      e.DupEnt();
      return Value{};
    });
    m.Method<KyEnt>("MotDePasseAutre",
                    [](KyEnt& e, Args a) { return Value(e.MotDePasseAutre(Arg(a, 0))); });
    m.Method<KyEnt>("CopieEnt", [](KyEnt& e, Args a) { return Value(e.CopieEnt(Arg(a, 0))); });
    m.Method<KyEnt>("CalListEnt", [](KyEnt& e, Args a) {
      std::string M, LC;
      e.CalListEnt(!a.empty() && AsBool(a[0]), M, LC);
      if (a.size() > 1) a[1] = Value(M);
      if (a.size() > 2) a[2] = Value(LC);
      return Value{};
    });
    m.Method<KyEnt>("NomMarqueBlocage",
                    [](KyEnt& e, Args a) { return Value(e.NomMarqueBlocage(Arg(a, 0))); });
    const auto bloquee = [](KyEnt& e, Args a) {
      return Value(e.EntBloquee(Arg(a, 0), a.size() > 1 && AsBool(a[1])));
    };
    m.Method<KyEnt>("EntBloquée"_cp, bloquee);
    m.Method<KyEnt>("EntBloquee", bloquee);
    m.Method<KyEnt>("Blocage", [](KyEnt& e, Args a) { return Value(e.Blocage(Arg(a, 0))); });
    m.Method<KyEnt>("DeBlocage", [](KyEnt& e, Args a) {
      // A missing or unreadable argument releases nothing: the release never fails.
      if (!a.empty()) {
        std::string c;
        try {
          c = AsText(a[0]);
        } catch (...) {
          return Value{};
        }
        e.DeBlocage(c);
      }
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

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
    // The company consultation list is not in this version: it chooses nothing.
    m.Method<KyEnt>("ConsEnt", [](KyEnt&, Args a) {
      if (!a.empty()) a[0] = Value(std::string());
      return Value{};
    });
    // The company list and the copy of a company's files are not in this version: without a
    // member of that name, the shell says, as for any program, that it is not installed.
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

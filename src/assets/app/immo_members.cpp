// The members of the register's public class: the start members, the record codecs, then the
// menu programs. Each one only forwards to its procedure. A program whose procedure is not part
// of the library yet has no member, so the shell reports it as not installed.
#include <span>
#include <string>

#include "assets/app/KyImmo.h"
#include "assets/core/ImmoData.h"
#include "assets/opening/immo_opening.h"
#include "assets/refs/immo_refs.h"
#include "assets/register/immo_register.h"
#include "assets/reports/immo_reports.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"

namespace ky {
namespace {

void Need(std::span<Value> a, std::size_t n, const char* member) {
  if (a.size() < n) {
    throw KyError(kErrBadArgument, std::string(member) + " : " + std::to_string(n) + " argument(s)",
                  "KyImmo");
  }
}

template <class F>
void Programme(MemberTable& m, const std::string& name, F run) {
  m.Method<KyImmo>(name, [run](KyImmo&, std::span<Value>) -> Value {
    if (!KyImmo::Etat().repriseRefusee) run(KyImmo::Donnees(), KyImmo::Etat());
    return {};
  });
}

}  // namespace

const MemberTable& KyImmo::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    // ---- Start members ------------------------------------------------------------------------
    m.Method<KyImmo>("AppImmo", [](KyImmo& k, std::span<Value> a) -> Value {
      Need(a, 2, "AppImmo");
      k.AppImmo(AsObject(a[0]), AsObject(a[1]));
      return {};
    });
    m.Method<KyImmo>("LectParamImmo", [](KyImmo& k, std::span<Value>) -> Value {
      k.LectParamImmo();
      return {};
    });
    m.Method<KyImmo>("ModifEntParam", [](KyImmo& k, std::span<Value> a) -> Value {
      Need(a, 1, "ModifEntParam");
      k.ModifEntParam(AsText(a[0]));
      return {};
    });
    m.Method<KyImmo>("OuvImmo", [](KyImmo& k, std::span<Value>) -> Value {
      k.OuvImmo();
      return {};
    });

    // ---- Record codecs, called back by the record-file service ------------------------------
    AddImmoCodecMembers(m, [](Object&) -> ImmoData& { return KyImmo::Donnees(); });

    // ---- Menu programs --------------------------------------------------------------------------
    // The parameters screen answers two names: "EntPar" in a menu is the shell's own system
    // parameters form, so the register's menu names it EntParImmo.
    Programme(m, "EntPar·"_cp, [](ImmoData& d, ImmoEtat&) { EntParImmo(d); });
    Programme(m, "EntParImmo·"_cp, [](ImmoData& d, ImmoEtat&) { EntParImmo(d); });
    Programme(m, "EntPCI·"_cp, [](ImmoData& d, ImmoEtat&) { EntPcimo(d); });
    Programme(m, "EntNat·"_cp, [](ImmoData& d, ImmoEtat& e) { EntNature(d, e.compta); });
    Programme(m, "EntAnaI·"_cp, [](ImmoData& d, ImmoEtat& e) { EntAnaimo(d, e.titres); });
    Programme(m, "EntImo·"_cp,
              [](ImmoData& d, ImmoEtat& e) { EntImo(d, e.titres, e.exer, e.compta); });
    Programme(m, "ListImo·"_cp, [](ImmoData& d, ImmoEtat&) { ListImo(d); });
    Programme(m, "ImmoExcel·"_cp, [](ImmoData& d, ImmoEtat&) { SortieExcel(d); });
    Programme(m, "EditImo·"_cp,
              [](ImmoData& d, ImmoEtat& e) { EdtImo(d, e.titres, e.exer, e.compta, true); });
    Programme(m, "EdtPImo·"_cp,
              [](ImmoData& d, ImmoEtat& e) { EdtImo(d, e.titres, e.exer, e.compta, false); });
    Programme(m, "OuvImo·"_cp, [](ImmoData& d, ImmoEtat& e) { OuvNouvExer(d, e.exer); });
    return m;
  }();
  return table;
}

}  // namespace ky

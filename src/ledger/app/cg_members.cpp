// The members of the ledger's public class, in slot order: the start members, the record codecs,
// then the menu programs, list hooks and posting-buffer members. Each one only forwards to its
// procedure. A program whose procedure is not part of the library yet has no member, so the
// shell reports it as not installed.
#include <span>
#include <string>

#include "ledger/app/KyCG.h"
#include "ledger/app/cg_state.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/params/cg_params.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"

namespace ky {
namespace {

void Need(std::span<Value> a, std::size_t n, const char* member) {
  if (a.size() < n) {
    throw KyError(kErrBadArgument, std::string(member) + " : " + std::to_string(n) + " argument(s)",
                  "KyCG");
  }
}

// A menu program: the member name ends in "·". It does not run when the parameter reading that
// preceded it refused the program; the menu then comes back.
template <class F>
void Programme(MemberTable& m, const std::string& name, F run) {
  m.Method<KyCG>(name, [run](KyCG&, std::span<Value>) -> Value {
    if (!cgapp::ProgrammeRefuse()) run(KyCG::Donnees());
    return {};
  });
}

}  // namespace

const MemberTable& KyCG::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    // ---- Start members ------------------------------------------------------------------------
    m.Method<KyCG>("AppCg", [](KyCG& cg, std::span<Value> a) -> Value {
      Need(a, 2, "AppCg");
      cg.AppCg(AsObject(a[0]), AsObject(a[1]));
      return {};
    });
    m.Method<KyCG>("LectParamCG",
                   [](KyCG& cg, std::span<Value>) -> Value { return cg.LectParamCG(); });
    m.Method<KyCG>("ModifEntParam", [](KyCG& cg, std::span<Value> a) -> Value {
      Need(a, 1, "ModifEntParam");
      cg.ModifEntParam(AsText(a[0]));
      return {};
    });
    m.Method<KyCG>("OuvCg", [](KyCG& cg, std::span<Value>) -> Value {
      cg.OuvCg();
      return {};
    });

    // ---- Record codecs, called back by the record-file service ------------------------------
    AddCgCodecMembers(m, [](Object&) -> CgData& { return KyCG::Donnees(); });

    // ---- Menu programs, list hooks and posting buffer ------------------------------------------
    // In slot order. Still to come, in this order: EdtPc, SupBPc, ModNop, DuPc, EntEcriture,
    // EditJa, EntDocG(""), EdtSJa, ConsCpt(""), EdtBal, EdtGL, LetAutoCpt, LetMan(""), the hooks
    // ProcLetManInit/Av/Ap, EdtEnc, EdtAcd, ModEV, EdtEch, CalInt, SimInt, TauxInt(""), AddCpt,
    // EntAna(""), EdtAna, EntCleAna(""), EdtAnaR, ResAna, cptana, RepSec, EntBud, EdtBud, EdtBalB,
    // BudResA, EntAdresPC, EdtAdrPC, EntCour, EditCour, EnTva(""), EnTarif(""), EnTarCpt(""),
    // CalCot, OuvCot, RepAn1, CalRuBil, EdtBil(false), DetBil (EdtBil(true)), SortAscBilan, Fec,
    // EdTotJa, CalHist, ViRes, ClotAn; then after EntParCG: IntegCKy("", "[]", "[]"), IntegFec,
    // Integca, IntegSorbex, IntPavlen, IntTornik, IntAdr, IntegEcr("", "[]", "[]"), PIB,
    // IB (IntegBanque), the hooks ProcIBInit/Av/Ap, RecEcrP, VerCg, VerCgM, EntReglt(""),
    // EdtReglt, and the posting buffer OuvTampCG, EnrTampCG (16 arguments), CloTampCG. Hooks and
    // EnrTampCG pass their arguments by reference, unchanged.
    Programme(m, "EntPC·"_cp, [](CgData& d) { EntPCMenu(d); });
    Programme(m, "EntParCG·"_cp, [](CgData& d) { EntParCG(d); });

    // ---- Asked by the index rebuild of the system utilities -------------------------------------
    // ArbreCompose and ClesArbre: the keys of the piece-number index, which the dictionary cannot
    // describe, composed by the ledger.
    AddCgRebuildMembers(m);
    return m;
  }();
  return table;
}

}  // namespace ky

// Small services of the chart module: the totals line of an account and the lettering-option
// rule.
#include <algorithm>
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// 2 decimals, groups of three, without the leading blanks of the 15-character field.
std::string Montant(double m) { return Trim(KyNbCh::FormatNum(m, 2, 15, true)); }

}  // namespace

std::string LigneCumulCpt(const CgData& d) {
  if (d.buf.MVTPC != "O") return "Aucun Mouvement sur ce Compte";
  const double solde = KyNbCh::CVD(d.buf.SOLDEPC);
  return "Cumul : Débit "_cp + Montant(KyNbCh::CVD(d.buf.TOTDPC)) + " Crédit "_cp +
         Montant(KyNbCh::CVD(d.buf.TOTCPC)) + " - Solde " + Montant(std::fabs(solde)) + " " +
         LibSens(SensMt(solde, false));
}

bool AffCumulCpt(CgData& d, std::int32_t L) {
  CgDisplay& ecran = CgEcran();
  ecran.AffPos(L + 1, 1);
  std::string bloc(1, '[');
  bloc.append(EscapeListText(LigneCumulCpt(d))).append(1, ']');
  ecran.AffBloc("B", bloc, "D", true, true, false);
  return d.buf.MVTPC == "O";
}

std::string OptionLetCpt(const std::string& Propre, const std::string& Societe) {
  if (!KyNbCh::FRD(Propre).empty()) return Propre;
  if (!KyNbCh::FRD(Societe).empty()) return Societe;
  return "O";
}

}  // namespace ky

#include "ledger/app/cg_hooks.h"

#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/consult/account/account.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_display_screen.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/lettering/lettering.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/fees/fees.h"
#include "platform/lists/BracketListService.h"

namespace ky {
namespace {

std::string SansBlancsFinaux(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The balance of the codes `choisis` (code texts) and every code below them.
BalanceAna Balance(CgData& d, const std::string& choisis) {
  BracketListService listes;
  BalanceAna b;
  std::string numeros = NumerosCodesAna(d, choisis);
  std::string codes = "[]";
  std::string internes = "[]";
  DevListeAna(d, numeros, codes, internes);
  b.LCodesAna = internes;
  const std::int32_t n = listes.NbListe(choisis);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string code;
    listes.ElemListe(choisis, i, code);
    b.codes.push_back(SansBlancsFinaux(code));
  }
  if (n == 1 && LectCAna(d, b.codes.front(), false)) b.libelle = SansBlancsFinaux(d.buf.NACG);
  return b;
}

}  // namespace

AnalytiqueBalance AnalytiqueBalanceParArbre() {
  AnalytiqueBalance a;
  a.choisit = [](CgData& d, const std::string& titre, std::string& choix) {
    if (!BracketListService().EstListe(choix)) choix = "[]";
    std::string numeros = "[]";
    SelArbAna(d, titre, choix, numeros);
    return BracketListService().NbListe(choix) > 0;
  };
  a.developpe = [](CgData& d, const std::string& choix, bool parCode) {
    std::vector<BalanceAna> balances;
    if (!parCode) {
      balances.push_back(Balance(d, choix));
      return balances;
    }
    BracketListService listes;
    const std::int32_t n = listes.NbListe(choix);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string code;
      listes.ElemListe(choix, i, code);
      balances.push_back(Balance(d, listes.Crelist({code})));
    }
    return balances;
  };
  return a;
}

void InstalleLettrageSaisie() {
  SaisieHooks& h = Hooks();
  // The entry calls it only on a letterable column ("O").
  h.LettrageImmediat = [](CgData& d, const std::string& compte, std::int32_t noEnr) {
    const ResultatImmediat r = LettrageImmediat(d, compte, "O", noEnr);
    TabLet().Vide();
    return r.fait && !r.mvtLettre ? ResultatLettrage::NonLettre : ResultatLettrage::Lettre;
  };
  h.LetMan = [](CgData& d, const std::string& compte) {
    std::string c = compte;
    LetMan(d, c);
  };
}

void InstalleConsultationCpt(std::function<CgData&()> data) {
  Hooks().ConsCpt = [](CgData& d, std::string& compte) { ConsCpt(d, compte); };
  if (auto* ecran = dynamic_cast<CgEcranSaisie*>(&CgEcran())) {
    ecran->consCpt = [data = std::move(data)](std::string& compte) { ConsCpt(data(), compte); };
  }
}

// The journal-entry keys served by the journal listings: F4 (entries keyed), F7 and F6 on the
// journal code (amount search, deletion of a range of entries).
void InstalleEditionsSaisie() {
  SaisieHooks& h = Hooks();
  h.ListeEcrSaisies = [](CgData& d) { ListeEcrSaisies(d); };
  h.RechMvtJournaux = [](CgData& d, const std::string& montant) {
    std::string compte;
    RechMvtJournaux(d, montant, compte);
  };
  h.SupEcrMasse = [](CgData& d) { SupEcrMasse(d); };
}

void InstalleCrochetsCg(std::function<CgData&()> data) {
  SetAnalytiqueBalance(AnalytiqueBalanceParArbre());
  InstalleLettrageSaisie();
  InstalleMouvementsSaisie();
  InstalleEditionsSaisie();
  if (data) {
    // The chart-of-accounts screen edits an account's key in the distribution grid.
    InstalleGrilleCleAna(data);
    InstalleConsultationCpt(std::move(data));
  }
  // The account tariff lists reach their accounts through the address screen.
  SetSaiAdrPC([](CgData& d, std::string& Cpt) { SaiAdrPC(d, Cpt, true); });
}

}  // namespace ky

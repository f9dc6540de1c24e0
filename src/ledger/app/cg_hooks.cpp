#include "ledger/app/cg_hooks.h"

#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/balance/balance_synthetic.h"
#include "ledger/consult/account/account.h"
#include "ledger/consult/search/rech_montant.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/lettering/lettering.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/fees/fees.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"

namespace ky {
namespace {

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
    b.codes.push_back(TrimBlanksEnd(code));
  }
  if (n == 1 && LectCAna(d, b.codes.front(), false)) b.libelle = TrimBlanksEnd(d.buf.NACG);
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

// Journal entry's analytic distribution: the account's key applied to the movement, then the
// distribution grid, in journal entry's repeat mode when it is on. Without a grid, a key that
// distributes the whole movement is posted as its lines (and the user is told that the grid is
// absent); any other movement posts whole on its own analytic code.
void InstalleRepartitionSaisie() {
  SaisieHooks& h = Hooks();
  h.InitRepAna = [] { InitRepAna(); };
  h.RepartitionAna = [](CgData& d, const std::string& sens, double montant,
                        std::vector<LigneRepAna>& lignes, std::int16_t& tr) {
    const VariablesMvt& v = VarMvt();
    // The account of the movement is the one in the chart's buffers.
    const MouvementRep m{sens, v.DEVM, Montant(v.MTDEVM), Montant(v.MTECRM), d.buf.SENSCPT};
    const std::string compte = d.buf.NCPC;
    ChargeRepAnaCle(d, compte, m);
    lignes.clear();
    if (GrilleRepAna()) {
      if (!GrilleRepAna()(d, sens, montant, tr, Etat().ModeRepet)) return false;
    } else {
      Hooks().MessageRepartition = "Grille de Répartition Analytique"_cp;
      if (!RepAnaComplete(m)) {
        lignes.push_back({v.CODANAM, sens, montant, std::nullopt});
        return true;
      }
    }
    const TableRepAna& t = TabRepAna();
    const bool francs = v.DEVM == "E" && !Etat().MonnaieEuro;
    const std::vector<double> societe = francs ? MontantsSocieteRepAna(m) : std::vector<double>();
    for (std::int16_t i = 1; i <= t.NbRepAna; ++i) {
      const EntreeRepAna& e = t.lignes[static_cast<std::size_t>(i)];
      LigneRepAna l{e.CodeIAna, e.SensAna, e.MtAna, std::nullopt};
      if (francs && static_cast<std::size_t>(i) <= societe.size()) {
        l.societe = societe[static_cast<std::size_t>(i - 1)];
      }
      lignes.push_back(std::move(l));
    }
    return true;
  };
  // F9: the synthetic balance.
  h.ConsBalSyn = [](CgData& d) { ConsBalSyn(d); };
}

void InstalleCrochetsCg(std::function<CgData&()> data) {
  SetAnalytiqueBalance(AnalytiqueBalanceParArbre());
  InstalleLettrageSaisie();
  InstalleMouvementsSaisie();
  InstalleEditionsSaisie();
  InstalleRepartitionSaisie();
  if (data) {
    // The chart-of-accounts screen edits an account's key in the distribution grid.
    InstalleGrilleCleAna(data);
    InstalleConsultationCpt(std::move(data));
  }
  // The account tariff lists reach their accounts through the address screen.
  SetSaiAdrPC(
      [](CgData& d, std::string& Cpt, const std::string& titre) { SaiAdrPC(d, Cpt, true, titre); });
}

}  // namespace ky

// The posting of current-account interest through the interface buffer (see interest.h).
#include <cmath>
#include <cstdlib>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// LectMvtInt looks for this same text in the journal code to find the last interest posting. If
// the two differed, the next run would not recognise the posting by its journal and could count
// the same days again.
const char* const kJournal = "CALINT";
const char* const kCharge = "6615";   // interest paid on a credit balance
const char* const kProduit = "7615";  // interest earned on a debit balance

std::string Montant2(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

}  // namespace

std::vector<InteretAPoster> CalculeInterets(
    CgData& d, const std::string& ListeBornages, const std::string& DATC, double Taux,
    const std::function<void(const std::string&)>& Affiche) {
  std::vector<InteretAPoster> r;
  DateService ds;
  // One day serves as both the limit of the movements and the end of the interest, which meets the
  // condition CalculInteret sets on its last period.
  const std::int32_t jourCalcul = ds.DateTexteNo(DATC);
  ParcourtSelection(d, ListeBornages, [&](std::int32_t) {
    if (d.buf.MVTPC != "O" || d.buf.CPTIT != "N") return;
    // LectMvtInt works on the account whose Pc record is in the buffers during this callback.
    // Lettered movements are left out here; only the simulation can include them.
    const InteretCompte i = CalculInteret(LectMvtInt(d, jourCalcul, false), jourCalcul, Taux);
    // Past this test there is at least one period, which the call to front() below relies on.
    if (KyNbCh::Zero(i.total, 2) || i.periodes.empty()) return;
    InteretAPoster p;
    p.NCPC = d.buf.NCPC;
    p.NOMPC = d.buf.NOMPC;
    // This is the day of the first dated movement kept, or the day after the last interest posting
    // when the account has one.
    p.debut = ds.DateNoTexte(i.periodes.front().debut);
    p.montant = i.total;
    if (Affiche) {
      // The amount is shown without its sign, so the message does not tell interest earned from
      // interest paid.
      Affiche("Intérêts du "_cp + p.debut + " Au " + DATC + " : " + Montant2(std::fabs(p.montant)));
    }
    r.push_back(std::move(p));
  });
  return r;
}

std::string EcritTampInterets(const std::vector<InteretAPoster>& postes, const std::string& DATC) {
  BracketListService bl;
  std::string refus;
  for (const InteretAPoster& p : postes) {
    // The list starts empty for each account; otherwise the labels of one account would run on
    // into the next.
    std::string libelles = "[]";
    bl.AdjQList(libelles, KyNbCh::FRD(p.NOMPC));
    bl.AdjQList(libelles, "Intérêts du "_cp + p.debut + " Au " + DATC);
    // The sign chooses both lines. A total of -12.50 credits the account with 12.50 and debits
    // 6615; a total of +12.50 debits the account and credits 7615. Zero totals do not come from
    // CalculeInterets, so the "C" branch means a negative amount.
    const std::string sens = p.montant > 0 ? "D" : "C";
    const std::string contreSens = SensInverse(sens);
    const bool charge = contreSens == "D";
    const double m = std::fabs(p.montant);
    // Each line is given its own copy of the list, so that nothing done to ll during the first
    // call can reach the second line.
    std::string ll = libelles;
    TampEnrStatut s = EnrTampCG(kJournal, " 1", DATC, p.NCPC, p.NOMPC, "", "", "", ll, sens, m, "",
                                "", DATC, "", " ");
    // The message of the first refusal is kept and the loop goes on. Later lines make no
    // difference, because one refusal is enough to drop the whole buffer.
    if (!s.Ok() && refus.empty()) refus = s.message + " : " + s.valeur;
    ll = libelles;
    s = EnrTampCG(
        kJournal, " 2", DATC, charge ? kCharge : kProduit,
        charge ? "intérêts s/cpt courant créditeur"_cp : "intérêts s/cpt courant débiteur"_cp, "",
        "", "", ll, contreSens, m, "", "", "", "", " ");
    if (!s.Ok() && refus.empty()) refus = s.message + " : " + s.valeur;
  }
  // A buffer short of a line is never put in place.
  if (refus.empty()) {
    CloTampCG();
  } else {
    AbandonTampCG();
  }
  return refus;
}

void CalInt(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "CALCUL D'INTERET SUR COMPTE COURANT";
  std::string options = "[MVT,¬TITRE]"_cp, liste = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  std::string TI = TauxParDefaut(d), DATC = DateInteretParDefaut();
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs =
      "[[DATC,DATE DE VALEUR ET DE CALCUL DES INTERETS,D],[TI,TAUX D'INTERET,N4,8]]";
  s.Mates(champs);
  // The outer loop edits the date and the inner one the rate. Going back from the rate leaves
  // accepte false, so the date is asked again; only a rate above zero ends both loops.
  for (bool accepte = false; !accepte;) {
    s.MesAD("DATC", "N", "Flèche ou Page en Haut : Retour au Menu"_cp);
    std::int32_t no = 0;
    s.SaiD("DATC", DATC, tr, no, "B");
    if (EstRetour(tr) || kd.AbandonSaisie()) return;
    for (;;) {
      s.Sai("TI", TI, tr, false, "[]", "B");
      if (kd.AbandonSaisie()) return;
      if (EstRetour(tr)) break;  // back to the date
      // An empty or unreadable rate converts to 0 and keeps the user on the field. This is also
      // what happens when the company has no default rate or has saved 0.
      if (std::strtod(TI.c_str(), nullptr) > 0) {
        accepte = true;
        break;
      }
    }
  }

  // The buffer of the company: one that still holds movements is integrated first.
  const std::string tamp = CheminTampCG();
  // This comes before the calculation because LectMvtInt reads only movements already in Ecrit:
  // those waiting in the buffer would be missing from the balances, and so would an interest
  // posting among them.
  if (EstCandidatTamp(tamp)) {
    CgEcran().Message("Information", kd.NCE(),
                      "Le Fichier d'Interface @"_cp + tamp +
                          "@ contient des Mouvements non Intégrés : Intégrez-le d'abord "
                          "(Intégration du Fichier d'Interface) puis relancez le Calcul."_cp);
    return;
  }
  // The callback clears and rewrites the same screen line for each account kept, as a progress
  // display.
  const std::vector<InteretAPoster> postes =
      CalculeInterets(d, liste, DATC, std::strtod(TI.c_str(), nullptr), [&s](const std::string& m) {
        s.EffaceLigne(2, 1);
        s.AfficheCentre(2, "N", m, true);
      });
  if (postes.empty()) {
    CgEcran().Message("Information", kd.NCE(), "Aucun Intérêt à Comptabiliser au "_cp + DATC);
    return;
  }
  // Written whole under a name of its own, then put in place in one step: a stop while it is
  // written leaves no buffer cut short.
  if (!OuvTampCGEntier()) return;
  // On return the buffer is already closed or dropped, so nothing remains to be undone on the
  // refusal path below.
  const std::string refus = EcritTampInterets(postes, DATC);
  std::string nom = tamp;
  if (!refus.empty()) {
    // A buffer short of a line would not balance: it is not integrated.
    CgEcran().Message("Critique", kd.NCE(),
                      "Mouvement Refusé dans le Fichier d'Interface : "_cp + refus +
                          " - Rien n'est Comptabilisé"_cp);
    return;
  }
  // Reached only with a complete, closed buffer. Integration is what turns its lines into
  // movements that a later run can find.
  IntegCKy(d, nom, "[]", "[]");
}

}  // namespace ky

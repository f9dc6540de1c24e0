// The menu program of the trial-balance exports (see exports.h).
#include <algorithm>
#include <deque>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_refusals.h"
#include "ledger/yearend/exports/exports.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

// A line of the default format with the prior-year balance is wider than the 100 columns of the
// smallest window: shown with its account's name shortened, every amount whole. The file keeps
// the line as written.
std::string LigneMontree(const std::string& l, const OptionsExport& o, int colonnes) {
  constexpr std::size_t kCompte = 8, kNom = 35;
  const std::size_t place = colonnes > 1 ? static_cast<std::size_t>(colonnes - 1) : 0;
  if (o.FQ || l.size() <= place || l.size() < kCompte + kNom) return l;
  const std::size_t trop = std::min(l.size() - place, kNom);
  return l.substr(0, kCompte + kNom - trop) + l.substr(kCompte + kNom);
}

}  // namespace

void SortAscBilan(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = "Sortie de la Balance Pour Logiciels de Liasse Fiscale";
  OptionsExport o;
  o.FQ = false;  // kept from one selection to the next of this run
  std::string liste;
  for (bool accepte = false; !accepte;) {
    std::string options = "[]";
    std::int16_t tr = 0;
    liste = "[]";
    if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
    o.DATD = kd.DateDebExer();
    o.DATF = kd.DateFinExer();
    o.SAN1 = true;
    s.EffaceEcran(false);
    s.Titre(kd.NCE());
    std::string champs =
        "[@COL1,[DATD,Date de Debut,D,],[DATF,Date de Fin,D,,ML],[SAN1,Solde An-1,B],"
        "[FQ,Format Quadratus,B]]";
    s.Mates(champs);
    std::int32_t debut = ds.DateTexteNo(o.DATD);
    int etape = 4;
    while (etape != 0 && !accepte) {
      std::int32_t no = 0;
      switch (etape) {
        case 4:
          s.MesSD("DATD", "N", "Début de Mois"_cp, false);
          s.SaiD("DATD", o.DATD, tr, debut, "B");
          if (kd.AbandonSaisie()) return;
          if (EstRetour(tr)) {
            etape = 0;  // back to the accounts
          } else if (o.DATD.compare(0, 2, "01") == 0) {
            etape = 5;
          } else {
            s.MotifRefus(kMotifDebutMois);
          }
          break;
        case 5:
          s.MesSD("DATF", "N", "Fin de Mois", false);
          s.SaiD("DATF", o.DATF, tr, no, "B");
          if (kd.AbandonSaisie()) return;
          if (EstRetour(tr)) {
            etape = 4;
          } else if (no >= debut && ds.FinMoisTexte(o.DATF) == o.DATF) {
            etape = 6;
          } else {
            s.MotifRefus(MotifFinPeriode(debut, no));
          }
          break;
        case 6:
          s.MesSD("SAN1", "N", "Reprise du Solde AN-1 : Format 4", false);
          s.SaisL("SAN1", o.SAN1, tr, "B");
          if (kd.AbandonSaisie()) return;
          etape = tr == kd.FH() ? 5 : tr == kd.PH() ? 4 : 7;
          break;
        default:
          s.MesSD("FQ", "N", "Format Quadratus", false);
          s.SaisL("FQ", o.FQ, tr, "B");
          if (kd.AbandonSaisie()) return;
          if (tr == kd.FH()) {
            etape = 6;
          } else if (tr == kd.PH()) {
            etape = 4;
          } else {
            accepte = true;
          }
          break;
      }
    }
  }

  // The files, complete, before anything is said of them; each line shown as it is written, on
  // a screen of its own as wide as the window and in its first quarter, a new page once that
  // quarter is full; the last lines written are shown again on the last page. The message's
  // box, centred on the window, then covers none of them.
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  const int hauteur = s.LigneWin(static_cast<float>(entry::WindowScaleHeight()));
  const int largeur = s.ColWin(static_cast<float>(entry::WindowScaleWidth()));
  s.DimensionFeuille(static_cast<std::int16_t>(hauteur - 1),
                     static_cast<std::int16_t>(std::max(largeur - 4, 1)));
  const std::size_t page = static_cast<std::size_t>(std::max(hauteur / 4 - 1, 1));
  std::deque<std::string> derniers;  // the last lines shown, a page at most
  const auto affiche = [&](const std::string& l) {
    if (derniers.size() == page) derniers.pop_front();
    derniers.push_back(LigneMontree(l, o, s.NbCol()));
    std::int32_t ligne = 0;
    s.PosAff(ligne);
    if (ligne > static_cast<std::int32_t>(page)) s.EffaceEcran(false);
    s.AffLig("N", derniers.back());
  };
  ResultatExport r;
  try {
    r = ExporteBalance(d, liste, o, affiche);
  } catch (const MontantTropGrand& m) {
    CgEcran().Message("Critique", kd.NCE(),
                      "Montant Trop Grand pour le Format sur le Compte @"_cp + m.compte +
                          "@ - Les Fichiers ne sont pas Modifiés"_cp);
    return;
  } catch (const KyError& e) {
    CgEcran().Message("Critique", kd.NCE(),
                      "Les Fichiers @"_cp + CheminBal() + "@ et @" + CheminBalPlan() +
                          "@ n'ont pas pu être écrits : "_cp + e.Description());
    return;
  }
  if (!r.plageAvecComptes) return;
  s.EffaceEcran(false);
  for (const std::string& l : derniers) s.AffLig("N", l);
  s.Ctrl_C(o.FQ ? CheminBalPlan() : CheminBal());
  CgEcran().Message("Information", kd.NCE(),
                    "Sortie des Fichiers " + CheminBal() +
                        (o.FQ ? " Et " + CheminBalPlan() + " " : std::string()) + " (Ctrl+V)");
}

}  // namespace ky

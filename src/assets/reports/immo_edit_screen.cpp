// The two menu programs of the reports by group: the exercise chosen, the bounding dates (the
// period and the acquisitions taken), the priorities of the classification criteria, then the
// sort, the choice of the groups and the reports; nothing is asked for an empty register.
#include <cstdlib>

#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "assets/reports/immo_reports.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Asks for the bounds and criteria of a report, groups the register's assets by them and prints
// the groups the user picks. EdtImo drives the run: EcranBornes fills one BornesEdition through
// Dates and then Criteres, TriGroupes builds the groups from it, SelGroupes narrows them, and
// EditionAmortissements or EdtFiches prints. The exercise chosen is written into EdtImo's own copy
// of the exercise table, which the screens and the later steps share, so the bounds must be
// accepted before anything after them runs.
const char* const kHorsExercice = "Date Hors Exercice";

// A number as typed (blanks: 0).
int Entier(const std::string& v) {
  const std::string n = TrimEnd(v);
  if (n.empty()) return 0;
  char* fin = nullptr;
  const long x = std::strtol(n.c_str(), &fin, 10);
  // Anything left after the digits gives -1, so "2x" is not taken for 2; the callers turn -1 away,
  // Criteres by its range test and SelGroupes by skipping the row.
  return fin != nullptr && *fin == '\0' ? static_cast<int>(x) : -1;
}

// Suite goes on to the next step and Abandon leaves the program; Recommence, which only Criteres
// returns, sends Execute back to the choice of the exercise.
enum class Issue { Suite, Abandon, Recommence };

class EcranBornes {
 public:
  // The table and the titles are held by reference: both must outlive this object, and the
  // exercise chosen shows in the caller's table.
  EcranBornes(TabExer& t, const TitresAna& titres, bool amort)
      : t_(t), titres_(titres), amort_(amort) {}

  // The two screens; false when the user left them.
  bool Execute(BornesEdition& b) {
    for (;;) {
      const std::int32_t n = ChoixExer(t_);
      if (n == 0) return false;
      t_.NoExer = static_cast<std::int16_t>(n);
      // A new round after Recommence starts from empty bounds, so no date or criterion of the
      // exercise chosen before is carried over.
      b = BornesEdition{};
      const Issue dates = Dates(b);
      if (dates == Issue::Abandon) return false;
      const Issue criteres = Criteres(b);
      if (criteres == Issue::Suite) return true;
      if (criteres == Issue::Abandon) return false;
    }
  }

 private:
  // Both ends count: the first and the last day of the exercise are accepted.
  bool DansExercice(std::int32_t jour) const {
    return jour >= t_.Choisi().ODeb && jour <= t_.Choisi().OFin;
  }

  // A small state machine: champ is the field being asked, 0 and 1 for the dotation's dates, 2 and
  // 3 for the acquisitions' dates, 4 for the recapitulation. Without amort_ only 2 and 3 are
  // visited. A break that leaves champ unchanged asks the same field again.
  Issue Dates(BornesEdition& b) {
    KyDec kd;
    KySaisie ks;
    DateService ds;
    ks.EffaceEcran(false);
    ks.Titre(std::string("DATES DE BORNAGE ") +
             (amort_ ? "POUR CALCUL AMORTISSEMENTS DANS L'EXERCICE" : "DES ACQUISITIONS"));
    // The optional parts carry their own commas, the first at its end and the last at its start,
    // so the list stays well formed with or without them.
    std::string champs =
        std::string("[") +
        (amort_ ? "[DATDEB,DATE DE DEBUT DE LA DOTATION,D],[DATFIN,DATE DE FIN DE LA DOTATION,D],"
                : "") +
        "[DATDEBA,DATE DE DEBUT D'ACQUISITION,D],[DATFINA,DATE DE FIN D'ACQUISITION,D]" +
        (amort_ ? ",[RECAPSEULE,RECAPITULATION SEULE,B]" : "") + "]";
    ks.Mates(champs);
    if (amort_) {
      ks.AffSL(1);
      std::string bloc =
          "[Le Bornage permet de Calculer une partie de la Dotation,pour la présentation de "
          "Situations Comptables]"_cp;
      ks.AffBloc("B", bloc, "S", false, true, false);
    }
    b.DATDEB = t_.Choisi().DateDeb;
    b.DATFIN = t_.Choisi().DateFin;
    b.ODATDEB = t_.Choisi().ODeb;
    b.ODATFIN = t_.Choisi().OFin;
    // The last acquisition date is proposed from exercise 1, even when a later exercise was chosen
    // and the period proposed is that later one.
    b.DATFINA = t_(1).DateFin;
    b.ODATFINA = t_(1).OFin;
    b.ODATDEBA = ds.DateTexteNo("");
    std::string recap = "N";
    if (amort_) ks.ConsDon("DATFIN", b.DATFIN);
    const int premier = amort_ ? 0 : 2;
    int champ = premier;
    std::int16_t tr = 0;
    for (;;) {
      switch (champ) {
        case 0: {
          ks.SaiD("DATDEB", b.DATDEB, tr, b.ODATDEB, "B");
          if (EstSortie(tr)) return Issue::Abandon;
          // A blank start of the dotation leaves the screen, whereas a blank acquisition start is
          // a valid answer.
          if (TrimEnd(b.DATDEB).empty()) return Issue::Abandon;
          if (!DansExercice(b.ODATDEB)) {
            ks.MesAD("DATDEB", "B", kHorsExercice);
            break;
          }
          ks.MesAD("DATDEB", "B", "");
          champ = 1;
          break;
        }
        case 1: {
          ks.SaiD("DATFIN", b.DATFIN, tr, b.ODATFIN, "B");
          if (EstAbandon(tr)) return Issue::Abandon;
          if (EstRetour(tr)) {
            champ = 0;
            break;
          }
          // The two numbers are compared, not the texts; equal dates pass and give a period of one
          // day.
          if (b.ODATFIN < b.ODATDEB) break;
          if (!DansExercice(b.ODATFIN)) {
            ks.MesAD("DATFIN", "B", kHorsExercice);
            break;
          }
          ks.MesAD("DATFIN", "B", "");
          champ = 2;
          break;
        }
        case 2: {
          ks.MesSD("DATDEBA", "N", "Rien Date la Plus Ancienne", false);
          ks.SaiD("DATDEBA", b.DATDEBA, tr, b.ODATDEBA, "B");
          if (EstAbandon(tr)) return Issue::Abandon;
          // Without the dotation's dates this is the first field, so both ways back leave the
          // screen; otherwise one goes to the end of the dotation and the other to its start.
          if (tr == kd.FH()) {
            if (!amort_) return Issue::Abandon;
            champ = 1;
            break;
          }
          if (tr == kd.PH()) {
            if (!amort_) return Issue::Abandon;
            champ = 0;
            break;
          }
          // The number is set again here because the user may have cleared a date typed on an
          // earlier pass.
          if (TrimEnd(b.DATDEBA).empty()) b.ODATDEBA = ds.DateTexteNo("");
          // Only the end of the exercise limits this date: assets acquired in earlier exercises
          // belong in the report, so a start before the exercise is accepted.
          if (b.ODATDEBA > t_.Choisi().OFin) {
            ks.MesAD("DATDEBA", "B", kHorsExercice);
            break;
          }
          ks.MesAD("DATDEBA", "B", "");
          champ = 3;
          break;
        }
        case 3: {
          ks.SaiD("DATFINA", b.DATFINA, tr, b.ODATFINA, "B");
          if (EstAbandon(tr)) return Issue::Abandon;
          if (tr == kd.FH()) {
            champ = 2;
            break;
          }
          if (tr == kd.PH()) {
            champ = premier;
            break;
          }
          if (b.ODATFINA < b.ODATDEBA) break;
          if (b.ODATFINA > t_.Choisi().OFin) {
            ks.MesAD("DATFINA", "B", kHorsExercice);
            break;
          }
          ks.MesAD("DATFINA", "B", "");
          if (!amort_) return Issue::Suite;
          champ = 4;
          break;
        }
        default: {
          ks.MesSR("RECAPSEULE", "N", "NON Edition Intégrale - OUI Sans Détail des Immos"_cp, false,
                   false);
          ks.Sai("RECAPSEULE", recap, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Issue::Abandon;
          if (tr == kd.FH()) {
            champ = 3;
            break;
          }
          if (tr == kd.PH()) {
            champ = 0;
            break;
          }
          // Only "O" asks for the recapitulation alone; the field starts at "N", so accepting it
          // unchanged prints the detail.
          b.RecapSeule = recap == "O";
          return Issue::Suite;
        }
      }
    }
  }

  // The field of criterion j (the screen finds its fields by their names without blanks).
  static std::string Nom(int j) { return std::to_string(j - 1); }

  // Criterion 1 is the nature and criterion k + 1 the analytic title k. prio holds the priority
  // typed for each criterion, and TabCrit receives the reverse, the criteria in order of priority.
  // With two titles and the answers 2, blank, 1, prio is {2, 0, 1} and TabCrit becomes {3, 1}: the
  // second title first, then the nature.
  Issue Criteres(BornesEdition& b) {
    KyDec kd;
    KySaisie ks;
    BracketListService bl;
    const int n = titres_.NBTITANA;
    ks.EffaceEcran(false);
    ks.Titre("CRITERES D'EDITION");
    std::string champs = "[[" + Nom(1) + ",CLASSEMENT PAR NATURE,N0,1]]";
    for (int k = 1; k <= n; ++k) {
      std::string titre;
      bl.ElemListe(titres_.LTITANA, k, titre);
      std::string champ =
          "[" + Nom(k + 1) + ",CLASSEMENT PAR CODE " + EscapeListText(TrimEnd(titre)) + ",N0,1";
      if (k > 1) champ += ",S1";
      bl.AdjQList(champs, champ + "]");
    }
    ks.Mates(champs);
    ks.AffSL(1);
    std::string bloc = "[Donner un No Ordre de Priorité de Classement]"_cp;
    ks.AffBloc("B", bloc, "S", false, true, false);
    // Each criterion starts with its natural priority.
    std::vector<int> prio(static_cast<std::size_t>(n + 1));
    for (int j = 1; j <= n + 1; ++j) {
      prio[static_cast<std::size_t>(j - 1)] = j;
      ks.ConsDon(Nom(j), std::to_string(j));
    }
    // With no analytic title the nature is the only possible criterion, so nothing is asked.
    if (n == 0) {
      b.TabCrit = {1};
      return Issue::Suite;
    }
    int j = 1;
    std::int16_t tr = 0;
    for (;;) {
      // Past the last field the answers are checked together; a refusal sets j to the criterion to
      // ask again, and the whole check runs anew once the user has moved past the last field.
      if (j > n + 1) {
        // Every priority from 1 up given once, no gap.
        std::vector<int> tab(static_cast<std::size_t>(n + 2), 0);
        // tab[p] is the criterion holding priority p. The second holder of a priority is the one
        // asked again: the answers 1, 1 bring back criterion 2. The input test keeps p between 0
        // and n + 1, which the n + 2 entries of tab cover.
        int retour = 0;
        for (int c = 1; c <= n + 1 && retour == 0; ++c) {
          const int p = prio[static_cast<std::size_t>(c - 1)];
          if (p == 0) continue;
          if (tab[static_cast<std::size_t>(p)] != 0) {
            retour = c;
          } else {
            tab[static_cast<std::size_t>(p)] = c;
          }
        }
        // The criterion asked again says why.
        if (retour != 0) {
          j = retour;
          ks.MotifRefus("Priorit\xE9 " + std::to_string(prio[static_cast<std::size_t>(j - 1)]) +
                        " D\xE9j\xE0 Donn\xE9"
                        "e : Chaque Priorit\xE9 une Seule Fois");
          continue;
        }
        // nb is the length of the unbroken run from priority 1, and becomes the number of criteria
        // kept.
        int nb = 0;
        while (nb + 1 <= n + 1 && tab[static_cast<std::size_t>(nb + 1)] != 0) ++nb;
        if (nb == 0) {
          j = 1;
          ks.MotifRefus("Priorit\xE9 1 Obligatoire : un Classement au Moins");
          continue;
        }
        // A priority beyond the run means a gap: with the answers 1, blank, 3 the run stops at 1,
        // so criterion 3 is asked again and the message expects 2.
        for (int p = nb + 1; p <= n + 1 && retour == 0; ++p) {
          if (tab[static_cast<std::size_t>(p)] != 0) retour = tab[static_cast<std::size_t>(p)];
        }
        if (retour != 0) {
          j = retour;
          ks.MotifRefus("Priorit\xE9 " + std::to_string(prio[static_cast<std::size_t>(j - 1)]) +
                        " Incorrecte : les Priorit\xE9s se Suivent, " + std::to_string(nb + 1) +
                        " Attendue");
          continue;
        }
        // Entry 0 of tab is skipped, since 0 means a criterion not used.
        b.TabCrit.assign(tab.begin() + 1, tab.begin() + 1 + nb);
        return Issue::Suite;
      }
      ks.MesAD(Nom(j), "N", "Rien si Pas de Classement");
      std::string v = std::to_string(prio[static_cast<std::size_t>(j - 1)]);
      int valeur = 0;
      for (;;) {
        ks.Sai(Nom(j), v, tr, false, "[]", "B");
        if (EstAbandon(tr)) return Issue::Abandon;
        valeur = Entier(v);
        // The range is tested before the way the field was left, so even going back needs a valid
        // value here; only abandoning gets out without one.
        if (valeur <= n + 1 && valeur >= 0) break;
        ks.MotifRefus("Priorit\xE9 Incorrecte : de 1 \xE0 " + std::to_string(n + 1) +
                      ", Rien si Pas de Classement");
      }
      prio[static_cast<std::size_t>(j - 1)] = valeur;
      if (tr == kd.FH()) {
        // There is no field before the first, so going back from it restarts at the choice of the
        // exercise.
        if (j == 1) return Issue::Recommence;
        --j;
      } else if (tr == kd.PH()) {
        if (j == 1) return Issue::Recommence;
        j = 1;
      } else {
        ++j;
      }
    }
  }

  TabExer& t_;
  const TitresAna& titres_;
  bool amort_;
};

// The groups offered for printing; the groups chosen, in the order chosen.
std::vector<GroupeImmo> SelGroupes(const std::vector<GroupeImmo>& groupes) {
  BracketListService bl;
  std::string lignes = "[]";
  std::size_t w = 0;
  for (const GroupeImmo& g : groupes) {
    bl.AdjQList(lignes, bl.Crelist({g.G}));
    // The column is as wide as the longest criterion offered.
    w = std::max(w, g.G.size());
  }
  std::string choix = immo::SelectList("Selection des Immobilisations à Editer"_cp,
                                       "[[G," + std::to_string(w) + ",Critere]]", lignes);
  std::vector<GroupeImmo> out;
  std::string x;
  while (bl.NbListe(choix) > 0) {
    bl.PremList(choix, x);
    // The choice comes back as row numbers counted from 1, so row 2 is groupes[1]. A text that is
    // no number becomes 0 before the unsigned conversion and is dropped with the numbers out of
    // range.
    const auto i = static_cast<std::size_t>(std::max(0, Entier(x)));
    if (i >= 1 && i <= groupes.size()) out.push_back(groupes[i - 1]);
  }
  return out;
}

}  // namespace

void EdtImo(ImmoData& d, const TitresAna& titres, const TabExer& t0, bool compta, bool amort) {
  KySaisie ks;
  {
    std::string k;
    std::int32_t e = 0;
    std::int16_t err = 0;
    // Any error on reading the first key ends the program before the first screen.
    KyBa().Prem(d.NBa(ImmoIndex::Immon), k, e, err);
    if (err != 0) return;
  }
  // The exercise is chosen in a copy, so the caller's table keeps its own.
  TabExer t = t0;
  BornesEdition b;
  if (!EcranBornes(t, titres, amort).Execute(b)) {
    RecordFileService rf;
    // Leaving the screens also removes the sort file if there is one.
    if (rf.ExisteFichier(CheminTri())) rf.SupprimeFichier(CheminTri());
    return;
  }
  ks.MesBasEcran("I", "Calcul des Critères d'Edition - Veuillez Patienter"_cp);
  const std::vector<GroupeImmo> tous =
      TriGroupes(d, b, amort, t, [&](const std::string& cle, std::int32_t, std::int32_t) {
        ks.AfficheCentre(22, "N", cle, true, nullptr);
      });
  const std::vector<GroupeImmo> groupes = SelGroupes(tous);
  if (amort) {
    EditionAmortissements(d, t, titres, compta, b, groupes);
  } else {
    EdtFiches(d, t, groupes);
    // EdtFiches opens the report but does not close it, even when abandoned, so it is closed here;
    // EditionAmortissements closes its own.
    KyImp().CloEdt(false);
  }
}

}  // namespace ky

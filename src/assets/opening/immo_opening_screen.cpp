// The menu program of the opening of a new exercise: the warning, the new exercise's dates
// confirmed, the opening itself (refused when that exercise, or a later one, was opened
// already), then the list of the exceptional assets whose new dotation is to be typed.
#include "assets/core/ImmoData.h"
#include "assets/opening/immo_opening.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {

void EdtExceptionnels(const ResultatOuverture& r, const OptionsEdition& options) {
  KyDec kd;
  kd.NCE() = "LISTE DES AMORTISSEMENTS EXCEPTIONNELS A RENSEIGNER";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), options);
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(
      "[PS,1,[[CODNATI,Code Nature,A,6,G,[A,E]],[NUMNATI,No Ordre,N,5,0,C,[A,E]],"
      "[DATACQ,Date d'Acquisition,D,C,[A,E]],[CUMAMO,Cumul Exercice Precedent,M,12,2,D,[A,E]],"
      "[DOTAMO,Exercice en Cours à Saisir,M,12,2,D,[]]],[]]"_cp);
  for (const ExceptionnelARenseigner& e : r.exceptionnels) {
    imp.ACol("CODNATI", e.CODNATI, "@", false, 0, true, false);
    imp.ACol("NUMNATI", e.NUMNATI, "@", false, 0, true, false);
    imp.ACol("DATACQ", e.DATACQ, "@", false, 0, true, false);
    imp.AColM("CUMAMO", e.cumul, "@", false, 0);
    imp.Elc();
    imp.Lvt(1);
    if (kd.Abandon()) break;
  }
  imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

void OuvNouvExer(ImmoData& d, const TabExer& t) {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.DimensionFeuille(20, 80);
  ks.Titre("OUVERTURE NOUVEL EXERCICE CALCUL AMORTISSEMENTS");
  immo::Message(
      "Information", "Ouverture nouvel exercice",
      "Attention l'execution de ce programme plus d'une fois @peut doubler le montant du cumul "
      "des amortissements@. Veuillez donc, avant execution de ce programme, éditer la liste des "
      "Immobilisations (Raccourci @ LI @) et vérifier la colonne Cumul Début (seul programme à "
      "éditer les valeurs sans recalcul). Si toutes les données sont correctes effectuez une "
      "sauvegarde interne puis lancez le programme d'ouverture. Veuillez enfin de nouveau éditer "
      "la liste des immobilisations en vérifiant de nouveau la colonne Cumul Début"_cp);

  // The exercise opened last is kept: the same one again, or an earlier one, is refused.
  const std::int32_t dernier = DernierExerciceOuvert(d);
  if (dernier != 0 && t(1).ODeb <= dernier) {
    const std::string date = DateService().DateNoTexte(dernier);
    immo::Message("Avertissement", "Ouverture nouvel exercice",
                  "L'Exercice commençant le @"_cp + date +
                      "@ est déjà ouvert dans les Immobilisations"_cp +
                      (t(1).ODeb < dernier ? std::string(" (l'Exercice du ") + kd.DateDebExer() +
                                                 " au " + kd.DateFinExer() + " le précède)"_cp
                                           : std::string()) +
                      " : rien n'a été changé. Pour ouvrir un nouvel Exercice, modifiez d'abord "
                      "ses Dates en Entrée Entreprise."_cp);
    return;
  }

  ks.AfficheCentre(
      12, "B",
      "LES NOUVELLES DATES D'EXERCICE SONT : " + kd.DateDebExer() + " AU " + kd.DateFinExer(), true,
      nullptr);
  ks.AfficheCentre(14, "N", "Si Ces Dates sont Incorrectes, Modifiez les en Entrée Entreprise"_cp,
                   true, nullptr);
  ks.AfficheCentre(16, "I", "Est-ce Correct ? ", true, nullptr);
  bool oui = false;
  std::int16_t tr = 0;
  ks.SaiLON(oui, tr, "B");
  if (tr != kd.CR() || !oui) return;

  const ResultatOuverture r = OuvreExercice(d, t);
  if (r.etat == ResultatOuverture::SansParametres) {
    immo::Message("Avertissement", "Ouverture nouvel exercice",
                  "Les Paramètres Immobilisations de l'Entreprise sont absents : rien n'a été "
                  "changé (Raccourci @ PI @)."_cp);
    return;
  }
  if (r.etat != ResultatOuverture::Ouvert) return;  // refused above, before any question

  EdtExceptionnels(r);
}

}  // namespace ky

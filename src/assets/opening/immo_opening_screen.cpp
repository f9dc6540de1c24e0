// The menu program of the opening of a new exercise: the warning, the new exercise's dates
// confirmed, the opening itself (refused, before any question, when that exercise or a later
// one was opened already, when the stored dotations are already that exercise's, or when it
// does not follow the exercise they belong to), then the list of the exceptional assets whose
// new dotation is to be typed and what was done.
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

namespace {

const char* const kCaption = "Ouverture nouvel exercice";

// What to do before an opening refused because the dotations are not the closed exercise's.
std::string AvantOuverture() {
  return " Pour ouvrir le nouvel Exercice, portez d'abord les Dates de l'Entreprise sur cet "
         "Exercice (Clôture Annuelle, Raccourci @ CLO @, ou Entrée Entreprise, Raccourci @ EE @), "
         "puis relancez l'Ouverture (Raccourci @ ONE @)."_cp;
}

// Why the opening of the company's exercise is refused, for the user; empty when it is not.
std::string TexteRefus(const ResultatOuverture& r) {
  KyDec kd;
  DateService ds;
  const std::string exercice = kd.DateDebExer() + " au " + kd.DateFinExer();
  switch (r.etat) {
    case ResultatOuverture::SansParametres:
      return "Les Paramètres Immobilisations de l'Entreprise sont absents : rien n'a été "
             "changé (Raccourci @ PI @)."_cp;
    case ResultatOuverture::DejaOuvert:
    case ResultatOuverture::Anterieure:
      return "L'Exercice commençant le @"_cp + ds.DateNoTexte(r.dernier) +
             "@ est déjà ouvert dans les Immobilisations"_cp +
             (r.etat == ResultatOuverture::Anterieure
                  ? " (l'Exercice du " + exercice + " le précède)"_cp
                  : std::string()) +
             " : rien n'a été changé."_cp + AvantOuverture();
    case ResultatOuverture::DejaCalcule:
      return "Les Dotations des Immobilisations sont déjà celles de l'Exercice du @"_cp + exercice +
             "@ (l'Immobilisation " + r.acquise + " est acquise le " +
             ds.DateNoTexte(r.acquisition) +
             ") : l'ouvrir les ajouterait une seconde fois au Cumul. Rien n'a été changé."_cp +
             AvantOuverture();
    case ResultatOuverture::Ouvert:
      break;
  }
  return {};
}

// What an opening did, for the user.
std::string TexteFait(const ResultatOuverture& r, bool editee) {
  KyDec kd;
  auto n = [](std::size_t nombre, const std::string& singulier, const std::string& pluriel) {
    return std::to_string(nombre) + " " + (nombre > 1 ? pluriel : singulier);
  };
  std::string t = "Exercice du @"_cp + kd.DateDebExer() + " au " + kd.DateFinExer() +
                  "@ ouvert dans les Immobilisations : "_cp +
                  n(static_cast<std::size_t>(r.reportes), "Immobilisation reportée"_cp,
                    "Immobilisations reportées"_cp) +
                  " (Dotation de l'Exercice clos ajoutée au Cumul, Dotation du nouvel Exercice "
                  "calculée)"_cp;
  if (r.supprimes > 0) {
    t += ", " +
         n(static_cast<std::size_t>(r.supprimes), "cédée avant l'Exercice retirée"_cp,
           "cédées avant l'Exercice retirées"_cp) +
         " du Registre"_cp;
  }
  t += ".";
  if (!r.exceptionnels.empty()) {
    t += " " +
         n(r.exceptionnels.size(), "Amortissement Exceptionnel"_cp,
           "Amortissements Exceptionnels"_cp) +
         (editee ? " à renseigner (liste éditée)"_cp
                 : " à renseigner (liste non éditée : voyez la Liste des Immobilisations, "
                   "Raccourci @ LI @)"_cp) +
         " : saisissez la Dotation du nouvel Exercice en Saisie des Immobilisations (Raccourci "
         "@ SI @)."_cp;
  }
  return t;
}

}  // namespace

void OuvNouvExer(ImmoData& d, const TabExer& t) {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.DimensionFeuille(20, 80);
  ks.Titre("OUVERTURE NOUVEL EXERCICE CALCUL AMORTISSEMENTS");
  immo::Message(
      "Information", kCaption,
      "Attention : ce programme ajoute la Dotation de l'Exercice clos au @Cumul des "
      "Amortissements@ et calcule celle du nouvel Exercice. Il ne s'exécute qu'une fois par "
      "Exercice, une fois les Dates de l'Entreprise portées sur le nouvel Exercice (Clôture "
      "Annuelle, Raccourci @ CLO @, ou Entrée Entreprise, Raccourci @ EE @) : une seconde "
      "ouverture du même Exercice est refusée. Avant exécution, éditez la liste des "
      "Immobilisations (Raccourci @ LI @) et vérifiez la colonne Cumul Début (seul programme à "
      "éditer les valeurs sans recalcul), puis effectuez une sauvegarde interne. Après "
      "l'ouverture, éditez de nouveau la liste en vérifiant de nouveau la colonne Cumul Début"_cp);

  // Refused before any question: the same exercise again, an earlier one, dotations that are
  // already the current exercise's, or an exercise that leaves one between never opened.
  std::string refus = TexteRefus(ControleOuverture(d, t));
  if (refus.empty()) refus = TexteSaut(d, t);
  if (!refus.empty()) {
    immo::Message("Avertissement", kCaption, refus);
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
  if (tr != kd.CR() || !oui) {
    immo::Message("Information", kCaption,
                  "Dates non confirmées : l'Ouverture n'a pas été faite, rien n'a été changé."_cp);
    return;
  }

  const ResultatOuverture r = OuvreExercice(d, t);
  if (r.etat != ResultatOuverture::Ouvert) {
    immo::Message("Avertissement", kCaption, TexteRefus(r));
    return;
  }
  EdtExceptionnels(r);
  // The list cancelled on its print choice, or abandoned while it printed, is said so.
  immo::Message("Information", kCaption, TexteFait(r, !kd.Abandon()));
}

}  // namespace ky

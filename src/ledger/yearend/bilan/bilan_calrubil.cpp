// The menu program of the rubric computation: the parameter file found, the period asked, the
// rubrics computed (the rubric and range at work shown on the screen), their listing printed,
// and Rubil replaced only once the listing went through to its end.
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/yearend/bilan/bilan.h"
#include "ledger/yearend/periode/periode.h"
#include "platform/base/cp1252.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kEcranPeriode =
    "[@COL1,[DATD,DATE DE DEBUT D'EXERCICE,D,],[DATF,DATE DE FIN D'EXERCICE,D,,ML]]";
const char* const kCadreCalcul =
    "[PS,1,[[N,CPT ET RUB,A,10,G],[INT,INTITULE,A,60,G],[M,MONTANT,M,15,2,D],"
    "[MAN1,MONTANT AN-1,M,15,2,D]],[]]";

// The rubric and the range at work, on the screen.
class SuiviEcran : public SuiviCalculRub {
 public:
  void Rubrique(const RubriqueBilan& r) override {
    KySaisie().AfficheCentre(
        12, "N", std::string(KyNbCh::FRD(r.code)) + " " + r.libelle + " " + std::string(1, r.sens));
  }
  void Plage(const PlageBilan& p) override {
    KySaisie().AfficheCentre(14, "N",
                             KyNbCh::FCG(p.bas, 10, true) + " " + KyNbCh::FCG(p.haut, 10, true));
  }
};

// The lines kept for the listing, the observer told of the rest.
class Lignes : public SuiviCalculRub {
 public:
  explicit Lignes(SuiviCalculRub& autre) : autre_(autre) {}
  void Rubrique(const RubriqueBilan& r) override { autre_.Rubrique(r); }
  void Plage(const PlageBilan& p) override { autre_.Plage(p); }
  bool Ligne(const LigneCalculRub& l) override {
    lignes.push_back(l);
    return autre_.Ligne(l);
  }
  std::vector<LigneCalculRub> lignes;

 private:
  SuiviCalculRub& autre_;
};

// The listing of the computation; false when the user abandoned it.
bool Liste(const std::string& titre, const std::vector<LigneCalculRub>& lignes,
           const OptionsEdition& sortie) {
  KyDec kd;
  KyImp imp;
  kd.NCE() = "CALCUL DES RUBRIQUES DU BILAN";
  OptionsEdition o = sortie;
  o.NumPage = true;
  imp.OuvEdt(0, 0, 0, kd.NCE(), o);
  imp.EdtDeb();
  imp.EdTitre(titre, "G", true);
  imp.CadrEdt(kCadreCalcul);
  bool complet = !kd.Abandon();
  for (std::size_t i = 0; complet && i < lignes.size(); ++i) {
    const LigneCalculRub& l = lignes[i];
    if (l.genre == LigneCalculRub::Genre::TotalRubrique) imp.TraitCol("[M,MAN1]", true, false);
    if (!l.N.empty()) imp.ACol("N", std::string(KyNbCh::FRD(l.N)));
    imp.ACol("INT", l.INT);
    if (!KyNbCh::Zero(l.M, 2)) imp.AColM("M", l.M);
    if (!KyNbCh::Zero(l.MAN1, 2)) imp.AColM("MAN1", l.MAN1);
    imp.Elc();
    complet = !kd.Abandon();
    if (complet && l.genre == LigneCalculRub::Genre::TotalRubrique) imp.Lvt(2);
  }
  if (complet) imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
  return complet;
}

}  // namespace

bool CalculEtListeRubriques(CgData& d, const ParametresBilan& p, const std::string& DATD,
                            const std::string& DATF, SuiviCalculRub& suivi,
                            const OptionsEdition& sortie, std::string& message) {
  Lignes lignes(suivi);
  std::vector<EnrRubil> enr;
  if (!CalculeRubriques(d, p, DATD, DATF, lignes, enr)) {
    message = "Calcul Abandonné : @Rubriques du Bilan Inchangées@"_cp;
    return false;
  }
  RubriquesDerivees(enr);
  if (!MontantsRubilValides(enr, message)) {
    message += " : @Rubriques du Bilan Inchangées@"_cp;
    return false;
  }
  if (!Liste("CALCUL DES RUBRIQUES DU BILAN DU " + DATD + " AU " + DATF, lignes.lignes, sortie)) {
    message = "Edition Abandonnée : @Rubriques du Bilan Inchangées@"_cp;
    return false;
  }
  EcritRubil(d, enr, DATD, DATF);
  return true;
}

void CalRuBil(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "CALCUL DES RUBRIQUES DU BILAN";
  // The parameter file first: without it nothing is asked and nothing changes.
  std::string chemin, message;
  if (!CheminParametresBilan(d.buf.FICPARBIL, chemin, message)) {
    CgEcran().Message("Critique", kd.NCE(), message);
    return;
  }
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l = kEcranPeriode;
  s.Mates(l);
  s.ConsDon("DATD", DATD);
  s.ConsDon("DATF", DATF);
  std::int16_t tr = 0;
  for (int champ = 0; champ < 2;) {
    champ = PasPeriode(champ, DATD, DATF, tr);
    if (champ < 0) return;
  }

  const ParametresBilan p = LitFichierParametresBilan(chemin);
  SuiviEcran suivi;
  if (!CalculEtListeRubriques(d, p, DATD, DATF, suivi, {}, message)) {
    kd.NCE() = "CALCUL DES RUBRIQUES DU BILAN";
    CgEcran().Message("Information", kd.NCE(), message);
  }
}

}  // namespace ky

// After the depreciation report, on the same report: the gains and losses on the disposals of
// the period, then the entries of the period (a dotation per nature, the disposals' entries)
// printed and written into the ledger's interface buffer for its integration.
//
// The buffer is written once every line is printed, whole: a buffer the ledger has not
// integrated yet is never replaced (its entries would be lost), an abandoned report writes
// nothing, and a buffer left without its end record by a run cut short (which the integration
// refuses) is replaced.
#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "assets/ui/immo_ui.h"
#include "ledger/buffer/cg_buffer.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The title of the notices about the buffer the ledger integrates (menu "ITI").
const std::string kTitreIntegration = "Intégration sous Compta K-Y"_cp;

// A buffer that still holds movements and ends with its end record: the integration can post
// it, so nothing may replace it.
bool TamponEnAttente(const std::string& chemin) {
  if (!EstCandidatTamp(chemin)) return false;
  LecteurTamp l;
  if (!l.Ouvre(chemin)) return true;
  TampLigne ligne;
  while (l.Suivante(ligne)) {
  }
  return l.FinVue();
}

// Calls f for each entry line of the period in order (the dotations', then the disposals') while
// it returns true; false when f stopped.
template <class F>
bool PourChaqueEcriture(const PeriodeSuite& p, F f) {
  for (const LigneEcriture& l : p.ecrituresDotation) {
    if (!f(l)) return false;
  }
  Suite<LigneEcriture>::Lecteur lecteur(p.ecrituresCession);
  for (LigneEcriture l; lecteur.Suivant(l);) {
    if (!f(l)) return false;
  }
  return true;
}

}  // namespace

void EditionImmo::EdtPlusMoins(const Suite<LigneCession>& cessions) {
  if (cessions.Nombre() == 0) return;
  KyDec kd;
  KyImp imp;
  DateService ds;
  imp.EdTitre("EDITION DES PLUS OU MOINS VALUES DE CESSION", "G", true);
  imp.CadrEdt(
      "[PS,1,[[CODNATI,Nature,A,6,G],[@ACQUISITION,[DATACQ,Date,A,8,G],"
      "[NOMFRN,Description,A,30,G,[A]]],[VNC,VNC,M,12,2,D],[@CESSION,[DATCES,Date,A,8,G],"
      "[VC,Valeur,M,12,2,D]],[@PLUS OU MOINS VALUES,[PV,Plus Values,M,12,2,D],"
      "[MV,Moins Values,M,12,2,D]]],[VNC,VC,PV,MV]]");
  Suite<LigneCession>::Lecteur lecteur(cessions);
  for (LigneCession c; lecteur.Suivant(c);) {
    imp.ACol("CODNATI", c.CODNATI);
    imp.ACol("DATACQ", ds.DateCourte(c.DateAcq));
    std::vector<std::string> lignes{"Ordre :" + c.NUMNATI};
    for (const std::string* l : {&c.NOMFRN, &c.DESCRI, &c.REMIMO}) {
      if (!l->empty()) lignes.push_back(*l);
    }
    if (!c.NOMCLT.empty()) lignes.push_back(("Cédée à "_cp + c.NOMCLT).substr(0, 30));
    imp.AColM("VNC", c.VNC);
    imp.ACol("DATCES", ds.DateCourte(c.DateCes));
    imp.AColM("VC", c.MTCESS);
    const double r = KyNbCh::FA(c.MTCESS - c.VNC, 2);
    imp.AColM(r < 0 ? "MV" : "PV", std::fabs(r));
    for (const std::string& l : lignes) {
      imp.ACol("NOMFRN", l);
      imp.Elc();
    }
    imp.Lvt(1);
    if (kd.Abandon()) return;
  }
  imp.EdtFinCadre("[VNC,VC,PV,MV]", true);
  imp.EdTotal("[[[NOMFRN,TOTAL]],[[VNC,1],[VC,1],[PV,1],[MV,1]]]", "", true, 0);
  imp.EdtFinCol("[VNC,VC,PV,MV]");
}

EtatTampon EditionImmo::EcrAmort(const PeriodeSuite& p) {
  if (!compta_) return EtatTampon::SansObjet;
  KyDec kd;
  KyImp imp;

  // The entries start a page of their own; a page just begun is theirs (a break there would
  // leave a page holding only its page line).
  if (kd.LI() != 0) imp.SautPage();
  imp.EdtLS("ECRITURES DE COMPTABILITE GENERALE Au " + b_.DATFIN, "PD", false, 0, "Arial");
  imp.CadrEdt(
      "[PS,1,[[NC,No COMPTE,A,10,G],[LIB,LIBELLE,A,60,G],[D,DEBIT,M,11,2,D],"
      "[C,CREDIT,M,11,2,D]],[D,C]]");
  BracketListService bl;
  double solde = 0;
  const bool imprimees = PourChaqueEcriture(p, [&](const LigneEcriture& l) {
    std::string LL = l.LL, lib;
    bl.PremList(LL, lib);
    imp.ACol("NC", l.compte);
    imp.ACol("LIB", lib);
    imp.AColM(l.sens, l.montant);
    imp.Elc();
    while (bl.NbListe(LL) > 0) {
      bl.PremList(LL, lib);
      imp.ACol("LIB", lib);
      imp.Elc();
    }
    solde = KyNbCh::FA(l.sens == "D" ? solde + l.montant : solde - l.montant, 2);
    if (KyNbCh::Zero(solde, 2)) imp.Lvt(1);
    return !kd.Abandon();
  });
  if (!imprimees) return EtatTampon::SansObjet;
  imp.EdtFinCadre("[D,C]", true);
  imp.EdTotal("[[[LIB,TOTAL]],[[D,1],[C,1]]]", "+", true, 0);
  imp.EdtFinCol("[D,C]");
  // The entries end the report: no page is fed after them.
  if (kd.Abandon()) return EtatTampon::SansObjet;

  const std::string chemin = CheminTampCG();
  if (TamponEnAttente(chemin)) {
    immo::Message("Avertissement", kTitreIntegration,
                  "Le Fichier @"_cp + chemin +
                      "@ d'Interface contient des Ecritures non encore Intégrées. Intégrez-le "
                      "sous Compta K-Y (raccourci @ ITI@) puis relancez cette Edition : les "
                      "Ecritures ci-dessus n'ont pas été écrites."_cp);
    return EtatTampon::Conserve;
  }
  if (EstCandidatTamp(chemin)) {
    SystemFileService().Anomalie("Fichier d'Interface Incomplet Remplacé : "_cp + chemin,
                                 "EcrAmort", true);
  }
  try {
    UpdateNotices notices;
    // What is there cannot be integrated (no end record): it is replaced without a question.
    SetConfirmeRemplacementTamp([](const std::string&) { return true; });
    // Written whole under a name of its own, then put in place in one step: a stop while it is
    // written leaves no buffer cut short, and the earlier one as it was.
    const bool ouvert = OuvTampCGEntier();
    SetConfirmeRemplacementTamp({});
    if (!ouvert) return EtatTampon::Conserve;
    PourChaqueEcriture(p, [&](const LigneEcriture& l) {
      std::string LL = l.LL;
      const TampEnrStatut s = EnrTampCG("OD", " 1", b_.DATFIN, l.compte, l.nom, "", "", "", LL,
                                        l.sens, l.montant, "", "", "", "", " ");
      if (!s.Ok()) {
        SystemFileService().Anomalie(s.message + " : " + s.valeur, "EcrAmort", true);
      }
      return true;
    });
    CloTampCG();
  } catch (const KyError& e) {
    SetConfirmeRemplacementTamp({});
    std::string nom = chemin;
    if (TampCGOuvert()) AbandonTampCG();
    SupTampCG(nom);
    immo::Message("Probleme", kTitreIntegration,
                  "Le Fichier @"_cp + chemin + "@ n'a pu être écrit : "_cp + e.Description());
    return EtatTampon::Echec;
  }
  KySaisie().EffaceEcran(false);
  KyDec k;
  immo::Message("Simple", kTitreIntegration,
                "Le Fichier @"_cp + k.Cp() +
                    "TampCG.Dat@ d'Interface avec Compta K-Y est à présent résident dans le "
                    "Répertoire @"_cp +
                    k.DirEnt() +
                    "@. Pour Enregistrer les Ecritures dans le Journal @OD@ sous Compta K-Y, "
                    "dans ~Imports et Interfaces~, lancez ~Intégration du Tampon d'Interface~, "
                    "ou plus simplement utilisez le raccourci : @ITI@"_cp);
  return EtatTampon::Ecrit;
}

EtatTampon EditionAmortissements(ImmoData& d, const TabExer& t, const TitresAna& titres,
                                 bool compta, const BornesEdition& b,
                                 const std::vector<GroupeImmo>& groupes,
                                 const OptionsEdition& options, const SortieRecap& sortie,
                                 std::size_t borne) {
  KyDec kd;
  EditionImmo e(d, t, titres, compta, b);
  e.options = options;
  e.sortie = sortie;
  PeriodeSuite p(borne);
  CalculePeriode(d, t, b, groupes, compta, p);
  e.EdtAmort(groupes, p);
  EtatTampon etat = EtatTampon::SansObjet;
  if (!kd.Abandon()) e.EdtPlusMoins(p.cessions);
  // An abandoned report posts nothing.
  if (!kd.Abandon()) etat = e.EcrAmort(p);
  KyImp().CloEdt(false);
  return etat;
}

}  // namespace ky

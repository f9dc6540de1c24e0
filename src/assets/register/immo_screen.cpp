// The asset record screen "ENTREE DES FICHES D'IMMOBILISATION": the period confirmed, then one
// asset after another: its nature (its next order number proposed), its order number (an asset
// that exists shows its values, F6 deletes it), its acquisition date, descriptions and disposal.
// The analytic codes, depreciation fields and partial disposal follow (immo_screen_amort.cpp).
#include "assets/register/immo_screen.h"

#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "assets/refs/immo_refs.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky::immo {
namespace {

// ListeChamps puts the analytic codes between this list and kAmortissement. VACEDEE is on the
// screen but is not a field of FicheImmo.
const char* const kIdentification =
    "[[CODNATI,CODE NATURE DE L'IMMOBILISATION,A,6],[NUMNATI,NUMERO D'ORDRE DANS LA NATURE,A,5],"
    "[DATACQ,DATE D'ACQUISITION,D,10],[NOMFRN,NOM DU FOURNISSEUR,A,30,ML],[DESCRI,DESCRIPTION "
    "DE L'IMMOBILISATION,A,30,S1],[REMIMO,REMARQUE,A,30,ML],[DATCES,DATE DE CESSION,D,10],"
    "[NOMCLT,NOM DU CLIENT,A,30,S1],[MTCESS,MONTANT DE LA CESSION,D2,12,S1],[NCTRES,No CPT DE "
    "CREANCE OU TRESORERIE,A,10,S1],[VACEDEE,VALEUR D'ACQUISITION CEDEE,D2,12,S1]]";
const char* const kAmortissement =
    "[[VALACQ,VALEUR AMORTISSABLE,D2,12],[MODAMO,MODE D'AMORTISSEMENT,A,1],[TAUX,TAUX "
    "AMORTISSEMENT LINEAIRE,S2,6],[CUMAMO,CUMUL AMORTISSEMENTS ANTERIEURS,D2,12],[DOTAMO,"
    "DOTATION DE L'EXERCICE,D2,12]]";

// Gives 0 when the text has no leading number or one too large for stol. SaisieDateAcq compares
// with this result, so an unreadable end of exercise refuses any positive day number rather than
// accepting it.
std::int32_t Nombre(const std::string& s) {
  try {
    return static_cast<std::int32_t>(std::stol(s));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// The field name of code i, two characters wide: 3 gives "3" and a blank, 12 gives "12".
std::string ChampCode(int i) { return FitLeft(std::to_string(i), 2); }

EcranImmo::EcranImmo(ImmoData& d, const TitresAna& titres, const TabExer& t, bool compta)
    : d_(d), titres_(titres), t_(t), compta_(compta), vacedee_(KyNbCh::MKD(0)) {}

// Adds one field per analytic title, numbered from 1: a first title Site gives [1 ,CODE Site,A,6],
// and from the second on ",S1" is added. Titles are escaped because a comma or bracket would break
// the list.
std::string EcranImmo::ListeChamps() const {
  BracketListService bl;
  std::string analytique = "[]", titre;
  for (int i = 1; i <= titres_.NBTITANA; ++i) {
    bl.ElemListe(titres_.LTITANA, i, titre);
    std::string champ = "[" + ChampCode(i) + ",CODE " + EscapeListText(TrimEnd(titre)) + ",A,6";
    if (i > 1) champ += ",S1";
    bl.AdjQList(analytique, champ + "]");
  }
  return bl.ConcList(bl.ConcList(kIdentification, analytique), kAmortissement);
}

// True only for the answer "O" given without an exit key. "O" is proposed, so validating the field
// as shown accepts the period; any other answer makes Execute return before an asset is touched.
bool EcranImmo::ConfirmePeriode() {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("ENTREE DES FICHES D'IMMOBILISATION");
  ks.DimensionFeuille(8, 80);  // room for the period's box, kept by the field below
  std::string bloc =
      "[La Période d'Amortissement est "_cp + kd.DateDebExer() + " au " + kd.DateFinExer() + "]";
  ks.AffBloc("B", bloc, "D", false, true, false);
  ks.AffSL(2);
  std::string champs = "[@NReDim,[CONF,EST-CE BIEN LA PERIODE CONSIDEREE,B]]";
  ks.Mates(champs);
  ks.MesSR("CONF", "N", "(Si NON vous devez changer les Dates d'Exercice de l'Entreprise)", false,
           false);
  std::string reponse = "O";
  std::int16_t tr = 0;
  ks.Sai("CONF", reponse, tr, false, "[]", "B");
  return !EstSortie(tr) && reponse == "O";
}

void EcranImmo::NouvelleFiche() {
  KySaisie ks;
  // What carries over to the next asset: its nature, acquisition date, mode and codes.
  FicheImmo f;
  f.CODNATI = f_.CODNATI;
  f.DATACQ = f_.DATACQ;
  f.MODAMO = f_.MODAMO;
  f.LCANA = f_.LCANA;
  f_ = f;
  existe_ = false;
  E_ = 0;
  ks.EffaceEcran(false);
  ks.Titre("ENTREE DES FICHES D'IMMOBILISATION");
  std::string champs = ListeChamps();
  ks.Mates(champs);
  ks.MesSD("NUMNATI", "B", "Suppression : Confirmez par F6", false);
  // This read overwrites d_.buf; the new card is held in f_ and SaisieNature does its own lookup,
  // so neither depends on what was there.
  if (precedent_ != 0) {
    d_.Lire(ImmoFile::Immo, precedent_);
    ks.MesBasEcran("B", "Enregistrement Précédent "_cp + d_.buf.CODNATI + ":" + d_.buf.NUMNATI);
  }
}

// Each step handles its entry and returns the step to run next, so going back is just returning an
// earlier one; Fin ends the loop. A new value of Pas needs its case here, or the loop would turn
// on it for ever.
void EcranImmo::Execute() {
  KyDec kd;
  {
    // Lives for the whole entry: EnrImo must run inside its caller's update notices.
    UpdateNotices notices;
    // Where the cards printed after each save go, chosen once.
    kd.NCE() = "FICHE DES IMMOBILISATIONS ET PLAN D'AMORTISSEMENT";
    KyImp imp;
    imp.OuvEdt(kd.NCE(), {.NumPage = true});
    imp.CloEdt(true);
    f_ = FicheImmo{};
    f_.DATACQ = kd.Dat();
    if (!ConfirmePeriode()) return;
    Pas pas = Pas::NouvelleFiche;
    while (pas != Pas::Fin) {
      switch (pas) {
        case Pas::NouvelleFiche:
          NouvelleFiche();
          pas = Pas::Nature;
          break;
        case Pas::Nature:
          pas = SaisieNature();
          break;
        case Pas::Ordre:
          pas = SaisieOrdre();
          break;
        case Pas::DateAcq:
          pas = SaisieDateAcq();
          break;
        case Pas::Descriptions:
          pas = SaisieDescriptions();
          break;
        case Pas::DateCes:
          pas = SaisieDateCes();
          break;
        case Pas::Client:
          pas = SaisieClient();
          break;
        case Pas::MtCession:
          pas = SaisieMtCession();
          break;
        case Pas::Compte:
          pas = SaisieCompte();
          break;
        case Pas::Cession:
          pas = SaisieCession();
          break;
        case Pas::DebutAmort:
          pas = DebutAmort();
          break;
        case Pas::Analytique:
          pas = NormaliseCodes();
          break;
        case Pas::Code:
          pas = SaisieCode();
          break;
        case Pas::Valeur:
          pas = SaisieValeur();
          break;
        case Pas::Mode:
          pas = SaisieMode();
          break;
        case Pas::Taux:
          pas = SaisieTaux();
          break;
        case Pas::Calcul:
          pas = Calcul();
          break;
        case Pas::Cumul:
          pas = SaisieCumul();
          break;
        case Pas::Dotation:
          pas = SaisieDotation();
          break;
        case Pas::Enregistre:
          pas = Enregistre();
          break;
        case Pas::Fin:
          break;
      }
    }
  }
}

// The lookup leaves the nature's record in the field variables, and NumImo reads its counter from
// there, so no other record may be read in between. natureE_ keeps the record's number, taken
// while the nature is still the record just read.
Pas EcranImmo::SaisieNature() {
  KySaisie ks;
  std::int16_t tr = 0;
  ks.Sai("CODNATI", f_.CODNATI, tr, false, "[]", "B");
  if (EstSortie(tr) || TrimEnd(f_.CODNATI).empty()) return Pas::Fin;
  KyNbCh::MinMaj(f_.CODNATI);
  ks.ConsDon("CODNATI", f_.CODNATI);
  bool trouve = false;
  KyBa().LectCle(d_.NBa(ImmoIndex::Nature), FitLeft(f_.CODNATI, 6), d_.NF(ImmoFile::Nature),
                 trouve);
  if (!trouve) {
    ks.MesAD("CODNATI", "B", "Code Nature Inexistant");
    return Pas::Nature;
  }
  ks.MesAD("CODNATI", "N", d_.buf.LIBNAT);
  natureE_ = RecordFileService().LocFich(d_.NF(ImmoFile::Nature));
  f_.NUMNATI = NumImo(d_);
  // The entry goes on even then: the number of an existing asset can still be typed, and a blank
  // one is asked again.
  if (f_.NUMNATI.empty()) ks.MesAD("NUMNATI", "I", "Plus de Numéro d'Ordre Libre"_cp);
  return Pas::Ordre;
}

// Runs for new assets too, so that the values carried over and the cleared ones both show. The
// dotation and the analytic codes are not shown at this point.
void EcranImmo::Montre() {
  KySaisie ks;
  ks.ConsDon("DATACQ", f_.DATACQ);
  ks.ConsDon("DESCRI", f_.DESCRI);
  ks.ConsDon("REMIMO", f_.REMIMO);
  ks.ConsDon("NOMFRN", f_.NOMFRN);
  ks.ConsDon("DATCES", f_.DATCES);
  ks.ConsDon("NOMCLT", f_.NOMCLT);
  ks.ConsDon("MTCESS", f_.MTCESS);
  ks.ConsDon("NCTRES", f_.NCTRES);
  ks.ConsDon("VALACQ", f_.VALACQ);
  ks.ConsDon("MODAMO", f_.MODAMO);
  ks.ConsDon("TAUX", f_.TAUX);
  ks.ConsDon("CUMAMO", f_.CUMAMO);
}

// Whether the number exists decides between change and creation: E_ holds the record to replace,
// or 0, which EnrImo takes as a new asset.
Pas EcranImmo::SaisieOrdre() {
  KyDec kd;
  KySaisie ks;
  std::int16_t tr = 0;
  ks.Sai("NUMNATI", f_.NUMNATI, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (EstRetour(tr)) return Pas::Nature;
  if (TrimEnd(f_.NUMNATI).empty()) return Pas::Ordre;
  bool trouve = false;
  // The key is the nature in 6 characters and the number in 5: MAT and 00013 give "MAT", three
  // blanks and "00013".
  KyBa().LectCle(d_.NBa(ImmoIndex::Immo), FitLeft(f_.CODNATI, 6) + FitLeft(f_.NUMNATI, 5),
                 d_.NF(ImmoFile::Immo), trouve);
  existe_ = trouve;
  E_ = trouve ? RecordFileService().LocFich(d_.NF(ImmoFile::Immo)) : 0;
  const bool f6 = tr == kd.F6();
  if (trouve) {
    const FicheImmo stocke = FicheDepuisTampons(d_);
    f_ = stocke;
  }
  DateService ds;
  // Taken after f_ may have been replaced by the stored card, so both day numbers match the dates
  // shown.
  oacq_ = ds.DateTexteNo(f_.DATACQ);
  oces_ = ds.DateTexteNo(f_.DATCES);
  Montre();
  if (trouve) {
    ks.MesAD("NUMNATI", "I", f6 ? "SUPPRESSION" : "MODIFICATION");
  } else {
    ks.MesAD("NUMNATI", "B", "CREATION");
  }
  vacedee_ = KyNbCh::MKD(0);
  // F6 on a number that does not exist deletes nothing and goes on as a creation. Deleting needs a
  // yes validated with kd.CR(); anything else returns to the nature and leaves the asset stored.
  if (f6 && trouve) {
    bool oui = false;
    std::int16_t t = 0;
    ks.SaiLON(oui, t, "B");
    if (!oui || t != kd.CR()) return Pas::Nature;
    SupImo(d_, E_);
    RecordFileService::FlushWriteBack();  // on the disk before the next asset
    // The record shown as the previous one may be the one just deleted, so NouvelleFiche must not
    // read it.
    precedent_ = 0;
    return Pas::NouvelleFiche;
  }
  ks.MesBasEcran("B", "F2 Ecran Suivant");
  return Pas::DateAcq;
}

Pas EcranImmo::SaisieDateAcq() {
  KyDec kd;
  std::int16_t tr = 0;
  KySaisie().SaiD("DATACQ", f_.DATACQ, tr, oacq_, "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (EstRetour(tr)) return Pas::Nature;
  // An asset has an acquisition date, at the latest the last day of the current exercise.
  if (oacq_ == 0 || oacq_ > Nombre(kd.OFinExer())) {
    KySaisie().MotifRefus(oacq_ == 0 ? std::string("Date d'Acquisition Obligatoire")
                                     : "Date d'Acquisition Incorrecte : au Plus Tard le " +
                                           kd.DateFinExer() + ", Fin de l'Exercice");
    return Pas::DateAcq;
  }
  return Pas::Descriptions;
}

// champ says which field is asked: 0 supplier, 1 description, 2 remark. kd.FH() goes up one field
// from the last two, kd.F2() skips the rest, and the key that leaves is returned so that the
// caller chooses the next step.
std::int16_t EcranImmo::DescImo(FicheImmo& f) {
  KyDec kd;
  KySaisie ks;
  int champ = 0;
  for (;;) {
    std::int16_t tr = 0;
    if (champ == 0) {
      ks.Sai("NOMFRN", f.NOMFRN, tr, false, "[]", "B");
      if (EstSortie(tr) || tr == kd.F2()) return tr;
      champ = 1;
    } else if (champ == 1) {
      ks.Sai("DESCRI", f.DESCRI, tr, false, "[]", "B");
      if (tr == kd.FH()) {
        champ = 0;
        continue;
      }
      if (EstAbandon(tr) || tr == kd.PH() || tr == kd.F2()) return tr;
      champ = 2;
    } else {
      ks.MesSD("REMIMO", "N", "No Interne, Localisation, Etc...", false);
      ks.Sai("REMIMO", f.REMIMO, tr, false, "[]", "B");
      if (tr == kd.FH()) {
        champ = 1;
        continue;
      }
      return tr;
    }
  }
}

Pas EcranImmo::SaisieDescriptions() {
  KyDec kd;
  const std::int16_t tr = DescImo(f_);
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::DateAcq;
  if (tr == kd.PH()) return Pas::Nature;
  return Pas::DateCes;
}

Pas EcranImmo::SaisieDateCes() {
  KyDec kd;
  KySaisie ks;
  ks.MesAD("DATCES", "N", "Rien si non Cédée"_cp);
  std::int16_t tr = 0;
  ks.SaiD("DATCES", f_.DATCES, tr, oces_, "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::Descriptions;
  if (tr == kd.PH()) return Pas::Nature;
  // A disposal on the day of acquisition passes; 0 means no disposal and is not compared.
  if (oces_ > 0 && oces_ < oacq_) {
    ks.MotifRefus("Date de Cession Incorrecte : au Plus T\xF4t le " + f_.DATACQ +
                  ", Date d'Acquisition");
    return Pas::DateCes;
  }
  // Emptying the date cancels the disposal: client, account and amount are reset with it, and the
  // steps that ask for them are skipped. The amount becomes a packed zero, not an empty text,
  // because it is held packed.
  if (TrimEnd(f_.DATCES).empty()) {
    f_.NOMCLT.clear();
    f_.NCTRES.clear();
    f_.MTCESS = KyNbCh::MKD(0);
    ks.ConsDon("NOMCLT", f_.NOMCLT);
    ks.ConsDon("MTCESS", f_.MTCESS);
    ks.ConsDon("NCTRES", f_.NCTRES);
    return Pas::DebutAmort;
  }
  return Pas::Client;
}

Pas EcranImmo::SaisieClient() {
  KyDec kd;
  std::int16_t tr = 0;
  KySaisie().Sai("NOMCLT", f_.NOMCLT, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::DateCes;
  if (tr == kd.PH()) return Pas::Nature;
  return Pas::MtCession;
}

// A zero amount is accepted, for an asset put out of service; SaisieCompte then asks for no
// account.
Pas EcranImmo::SaisieMtCession() {
  KyDec kd;
  KySaisie ks;
  ks.MesAD("MTCESS", "N", "Rien si Hors Service");
  std::int16_t tr = 0;
  ks.Sai("MTCESS", f_.MTCESS, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::Client;
  if (tr == kd.PH()) return Pas::Nature;
  return Pas::Compte;
}

// An account is asked only when the amount is not zero to the cent and compta_ is set; it must
// then exist in the fixed-asset chart.
Pas EcranImmo::SaisieCompte() {
  KyDec kd;
  KySaisie ks;
  if (!KyNbCh::Zero(KyNbCh::CVD(f_.MTCESS), 2) && compta_) {
    for (;;) {
      // The receivable on disposals proposed is an account of the fixed-asset chart (or none).
      if (TrimEnd(f_.NCTRES).empty()) f_.NCTRES = ComptePcimoPropose(d_, "462");
      std::int16_t tr = 0;
      ks.Sai("NCTRES", f_.NCTRES, tr, false, "[]", "B");
      if (EstAbandon(tr)) return Pas::Fin;
      if (tr == kd.FH()) return Pas::MtCession;
      if (tr == kd.PH()) return Pas::Nature;
      std::string nom;
      if (TrimEnd(f_.NCTRES).empty()) {
        ks.MotifRefus(
            "Compte de Tr\xE9sorerie ou Cr\xE9"
            "ance Obligatoire pour une Cession");
      } else if (!NomComptePcimo(d_, TrimEnd(f_.NCTRES), nom)) {
        ks.MotifRefus("Compte " + TrimEnd(f_.NCTRES) +
                      " Inconnu au Plan des Immobilisations (Raccourci PCI)");
      } else {
        ks.MesAD("NCTRES", "N", nom);
        break;
      }
    }
  } else {
    // No account goes with a zero amount or without posting, so one stored earlier is dropped.
    f_.NCTRES.clear();
    ks.ConsDon("NCTRES", f_.NCTRES);
  }
  // Only a stored asset with a value can be disposed of in part; a new one goes straight on to its
  // codes and depreciation.
  if (existe_ && !KyNbCh::Zero(KyNbCh::CVD(f_.VALACQ), 2)) return Pas::Cession;
  return Pas::DebutAmort;
}

}  // namespace ky::immo

namespace ky {

// The screen object lives for this call only: the values carried over and the previous asset are
// forgotten when the program is left.
void EntImo(ImmoData& d, const TitresAna& titres, const TabExer& t, bool compta) {
  immo::EcranImmo(d, titres, t, compta).Execute();
}

}  // namespace ky

// The chart-of-accounts screen: the cycle of one account (the screen, the account number with its
// keys, the lookup, the deletion, the values of a new account and the save) and the start and end
// of a run.
#include "ledger/setup/cg_chart_screen.h"

#include <algorithm>
#include <exception>

#include "ledger/core/cg_services.h"
#include "ledger/core/chart/cg_chart_internal.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace cgchart {
namespace {

const std::string& Description() {
  static const std::string list =
      "[@COL1,[NCPC,NUMERO DE COMPTE (ou Racine),A,10],[NOMPC,NOM DU COMPTE,A,40],"
      "[CPTIT,TITRE,B],[CodeTva,Code Tva,A,2],@COULS,[FS,Fin de Saisie,B,,ML],@COULI,"
      "[CPTLET,LETTRABLE,B],[LetPiecePc,Let Par No de Pièce,B,,ML],"
      "[LetEchValPc,Date Echéance/Valeur,B,,ML],[LetSoldeNulPc,Lettrage Par Solde Nul,B,,S1],"
      "[LetMtIdentPc,Montants Identiques,B,,ML],[LetMtEgalSoldePc,Montant Egal à un Solde,B,,ML],"
      "[CPTANA,ANALYSABLE,B],[CPTBUD,BUDGETISABLE,B,,ML],[SENSCPT,SENS DU COMPTE,A,1],"
      "[DETCLOT,CONSERVATION DU DETAIL EN CLOTURE,B,,ML],"
      "[NCONT,NO CPT A PROPOSER EN CONTREPARTIE,A,10],"
      "[ALERTE,COTE D'ALERTE SUR SOLDE DU COMPTE,B],[SENSALERTE,SENS,A,1,ML],"
      "[MTALERTE,MONTANT,D2,15,ML],[ECHPCCAL,ECHEANCE - CALCUL A PARTIR DE,A,1],"
      "[ECHPCNBJ,NB DE JOURS,N0,3,ML],[ECHPCMODE,DECOMPTE,A,2,ML],[ECHPCLE,LE,N0,2,ML],"
      "[CALESC,PARAMETRAGE DE L'ESCOMPTE SUR ACH,A,30]]"_cp;
  return list;
}

// The help topic of the screen, the caller's put back however the screen is left.
class Aide {
 public:
  Aide() : gardee_(KyDec().FAide()) { KyDec().FAide() = "PC"; }
  ~Aide() { KyDec().FAide() = gardee_; }
  Aide(const Aide&) = delete;
  Aide& operator=(const Aide&) = delete;

 private:
  std::string gardee_;
};

// Every record of `file` whose primary key begins with `prefix`, removed with its keys.
void SupprimeSous(CgData& d, CgFile file, CgIndex primary, const std::string& prefix) {
  std::string l;
  KyBa().ListeHomonymeCle(d.NBa(primary), prefix, l, true);
  BracketListService listes;
  std::vector<std::int32_t> numeros;
  while (listes.NbListe(l) > 0) numeros.push_back(KyNbCh::FRecNb(listes.PreList(l)));
  for (std::int32_t e : numeros) d.Supprime(file, e);
}

}  // namespace

bool NumeroDeCompte(const std::string& numero) {
  if (numero.empty() || numero[0] < '1' || numero[0] > '9') return false;
  for (char c : numero) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

void CopiePc(const CgBuffers& from, CgBuffers& to) {
  for (const CgField& f : CgDesc(CgFile::Pc).fields) to.*f.buffer = from.*f.buffer;
}

std::string SansCrochets(const std::string& calesc) {
  if (calesc.empty()) return {};
  std::string s = TrimEnd(calesc.substr(1));
  if (!s.empty()) s.pop_back();
  return s;
}

EcranPC::EcranPC(CgData& d, std::string& NumCpt, const std::string& NomCpt, bool RetourCreation,
                 const EntPCSociete& societe)
    : d_(d), num_(NumCpt), nom_(NomCpt), retour_(RetourCreation), societe_(societe) {}

void EcranPC::ValeursInitiales() {
  for (const CgField& f : CgDesc(CgFile::Pc).fields) {
    (v_.*f.buffer).assign(static_cast<std::size_t>(f.width), ' ');
  }
  const std::string zero = KyNbCh::MKD(0);
  v_.NOMPC = nom_;
  v_.CPTIT = "N";
  v_.CPTLET = "O";
  v_.CPTANA = "N";
  v_.CPTBUD = "O";
  v_.DETCLOT = "N";
  v_.SENSCPT = "D";
  v_.ALERTE = "O";
  v_.SENSALERTE = "D";
  v_.MTALERTE = zero;
  v_.SOLDEAN1 = zero;
  v_.CALESC = "[]";
  v_.LetPiecePc = v_.LetEchValPc = v_.LetSoldeNulPc = v_.LetMtIdentPc = v_.LetMtEgalSoldePc = "O";
}

void EcranPC::Engage() const {
  if (seul_) RecordFileService::FlushWriteBack();
}

void EcranPC::Execute() {
  UpdateNotices notices;
  seul_ = SystemFileService().NiveauMarque() == 1;
  Aide aide;
  KyDec kd;
  ValeursInitiales();
  ncpc_ = num_;
  const std::string donne = TrimEnd(num_);  // the number the caller gave, named nom_
  saiF_ = !ncpc_.empty();
  num_.clear();

  bool nouveauCycle = true;
  for (;;) {
    if (nouveauCycle) DessineEcran();
    nouveauCycle = false;
    std::int16_t tr = 0;
    if (!SaisieNumero(tr)) return;
    const bool f6 = tr == kd.F6();
    Recherche(f6);
    if (f6 && trouve_) {
      if (Suppression()) {
        ncpc_.clear();
        nouveauCycle = true;
      }
      continue;
    }
    if (!trouve_) {
      Defauts();
      // A new account starts with an empty name, or with the name its caller gave it: never
      // with the name of the account handled before.
      v_.NOMPC = TrimEnd(ncpc_) == donne ? nom_ : std::string();
    } else if (kd.Cp() == "QV" && TrimEnd(v_.CodeTva).empty()) {
      // This company's accounts of classes 6 and 7 get the normal rate when they are opened.
      const char c = v_.NCPC.empty() ? ' ' : v_.NCPC[0];
      if (c == '6' || c == '7') v_.CodeTva = "TN";
    }
    const Suite suite = Champs();
    if (suite == Suite::Quitter) return;
    if (suite == Suite::Numero) {
      // Back to the number: the values of the account left (a name refused, the proposals of a
      // creation given up) do not stay under the next number.
      nouveauCycle = true;
      continue;
    }
    const bool nouveau = !trouve_;
    Enregistre();
    if (retour_ && nouveau && v_.CPTIT == "N") return;
    ncpc_.clear();
    nouveauCycle = true;
  }
}

void EcranPC::DessineEcran() {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("ENTREE DU PLAN COMPTABLE");
  std::string champs = Description();
  ks.Mates(champs);
  ks.AffSL(2);
  std::int32_t ligne = 0;
  ks.PosAff(ligne);
  // The grid takes the rows left under the fields (four at most, one at least): on a terminal
  // of 30 lines the sheet would otherwise grow past the window and hide the messages of its
  // last lines (the account saved, the caret position).
  const int libres = static_cast<int>((ks.NbLigne() - ligne) / 1.1) - 3;
  GrilleCleAna().CadreCleAna(static_cast<std::int16_t>(ligne),
                             static_cast<std::int16_t>(std::clamp(libres, 1, 4)));
  if (dernier_ != 0) {
    const std::string rec = [&] {
      std::string t;
      RecordFileService().LireFichier(d_.NF(CgFile::Pc), dernier_, t);
      return t;
    }();
    if (!EstSupprime(rec)) {
      d_.FillFrom(CgFile::Pc, rec);
      ks.AfficheCentre(
          ks.NbLigne() - 2, "B",
          "Enregistrement Précédent "_cp + TrimEnd(d_.buf.NCPC) + " " + TrimEnd(d_.buf.NOMPC),
          true);
    }
  }
}

bool EcranPC::SaisieNumero(std::int16_t& TR) {
  KySaisie ks;
  KyDec kd;
  ks.MesAD("NCPC", "B", "Aide : ALT+A");
  ks.MesSR("NOMPC", "B", "");  // the homonyms of the account before are no longer shown
  ks.MesSR("NCPC", "B",
           "F6 Suppression - Rac & F10 Prochain Cpt, F7 Choix par Rac de No, F8 de Nom");
  for (;;) {
    if (saiF_) {
      saiF_ = false;
      ks.SaiF("NCPC", ncpc_, TR, "B");
    } else {
      ks.Sai("NCPC", ncpc_, TR, false, "[]", "B");
    }
    ncpc_ = TrimStart(ncpc_);
    BracketListService().NetList(ncpc_);
    // An abandoned entry (the window is being closed) leaves the screen.
    if (EstAbandon(TR)) return false;
    if (TR == kd.F12()) {
      SystemFileService().Anomalie("Pour Test", "test", true);
      TR = kd.CR();
    }
    if (TR == kd.F10()) {
      std::string suivant;
      switch (ProchainCompte(d_, ncpc_, suivant)) {
        case 0:
          ncpc_ = suivant;
          ks.MesAD("NCPC", "B", "");
          break;
        case 1:
          ks.MesAD("NCPC", "B", "Racine Inconnue");
          break;
        default:
          ks.MesAD("NCPC", "B", "Pas de Successeur dans ce format");
          break;
      }
      continue;
    }
    if (TR == kd.F7() || TR == kd.F8()) {
      std::string choix = ncpc_;
      ChoixCptRacine(d_, TR == kd.F7() ? "N" : "A", choix, "[]");
      if (TrimEnd(choix).empty()) continue;
      ncpc_ = TrimEnd(choix);
      ks.ConsDon("NCPC", ncpc_);
      TR = kd.CR();
      return true;
    }
    if (EstRetour(TR)) return false;
    if (TrimEnd(ncpc_).empty()) return false;
    // A new account's number starts with its class, a digit from 1 to 9, followed by digits or
    // capital letters; an existing account opens whatever its number.
    if (!NumeroDeCompte(TrimEnd(ncpc_)) &&
        cgsvc::Find(d_.NBa(CgIndex::Pc), FitLeft(TrimEnd(ncpc_), kNumero)) == 0) {
      ks.MesSR("NCPC", "I",
               "No de Compte Incorrect : un Chiffre de 1 à 9, puis des Chiffres ou des Lettres"_cp,
               true);
      continue;
    }
    return true;
  }
}

void EcranPC::Recherche(bool suppression) {
  KySaisie ks;
  const std::string cle = FitLeft(ncpc_, kNumero);
  d_.buf.NCPC = cle;
  bool trouve = false;
  KyBa().LectCle(d_.NBa(CgIndex::Pc), cle, d_.NF(CgFile::Pc), trouve);
  trouve_ = trouve;
  e_ = trouve ? RecordFileService().LocFich(d_.NF(CgFile::Pc)) : 0;
  if (trouve) {
    CopiePc(d_.buf, v_);
    if (TrimEnd(v_.CALESC).empty()) v_.CALESC = "[]";
    if (TrimEnd(v_.SENSAN1).empty()) v_.SOLDEAN1 = KyNbCh::MKD(0);
    if (TrimEnd(v_.LetPiecePc).empty()) {
      v_.LetPiecePc = OptionSociete(&CgBuffers::LetPiece);
      v_.LetEchValPc = OptionSociete(&CgBuffers::LetEchVal);
      v_.LetSoldeNulPc = OptionSociete(&CgBuffers::LetSoldeNul);
      v_.LetMtIdentPc = OptionSociete(&CgBuffers::LetMtIdent);
      v_.LetMtEgalSoldePc = OptionSociete(&CgBuffers::LetMtEgalSolde);
    }
    ks.MesAD("NCPC", "I", suppression ? "SUPPRESSION" : "MODIFICATION");
    GrilleCleAna().ChargeCleAna(d_, cle);
  } else {
    const std::string zero = KyNbCh::MKD(0);
    v_.NCPC = cle;
    v_.LETFAITPC = "O";
    v_.MVTPC = "N";
    v_.TOTDPC = v_.TOTCPC = v_.SOLDEPC = v_.SOLDEAN1 = zero;
    v_.SENSAN1 = " ";
    GrilleCleAna().NbCleAna() = 0;
    ks.MesAD("NCPC", "B", "Création"_cp);
  }
}

bool EcranPC::Suppression() {
  KySaisie ks;
  KyDec kd;
  // The account asked about is the one on screen, never the one shown before it.
  MontreCompte();
  if (v_.MVTPC == "O" && v_.CPTIT == "N") {
    ks.MesSR("NCPC", "I", "Impossible : "_cp + "Compte Mouvementé"_cp);
    ks.Attente();
    return false;
  }
  // The question stands in place of the mode shown after the number, the answer right of it;
  // it fits the smallest terminal whatever the number (the name is on the line below).
  ks.MesAD("NCPC", "I", "SUPPRESSION du Compte " + TrimEnd(v_.NCPC) + " - Confirmez :");
  bool oui = false;
  std::int16_t tr = 0;
  ks.SaiLON(oui, tr, "B");
  if (tr != kd.CR() || !oui) return false;
  SupPc(d_, e_, false);
  dernier_ = 0;
  Engage();
  return true;
}

void EcranPC::Defauts() {
  KySaisie ks;
  DefautsNouveauCompte(v_, ncpc_, societe_);
  if (!TitreLePlusProche(d_, ncpc_)) return;
  const CgBuffers& t = d_.buf;
  ks.MesSR("NCPC", "N", "Titre : " + TrimEnd(t.NCPC) + " " + TrimEnd(t.NOMPC));
  for (CgChamp CgBuffers::*f :
       {&CgBuffers::CPTLET, &CgBuffers::CPTANA, &CgBuffers::CPTBUD, &CgBuffers::DETCLOT,
        &CgBuffers::SENSCPT, &CgBuffers::NCONT, &CgBuffers::ALERTE, &CgBuffers::SENSALERTE,
        &CgBuffers::MTALERTE, &CgBuffers::ZONE1PC, &CgBuffers::ZONE2PC, &CgBuffers::ZONE3PC}) {
    v_.*f = t.*f;
  }
  v_.LetPiecePc = OptionLetCpt(t.LetPiecePc, d_.buf.LetPiece);
  v_.LetEchValPc = OptionLetCpt(t.LetEchValPc, d_.buf.LetEchVal);
  v_.LetSoldeNulPc = OptionLetCpt(t.LetSoldeNulPc, d_.buf.LetSoldeNul);
  v_.LetMtIdentPc = OptionLetCpt(t.LetMtIdentPc, d_.buf.LetMtIdent);
  v_.LetMtEgalSoldePc = OptionLetCpt(t.LetMtEgalSoldePc, d_.buf.LetMtEgalSolde);
  const std::string titre = t.NCPC;
  GrilleCleAna().ChargeCleAna(d_, titre);
}

std::string EcranPC::OptionSociete(const CgChamp CgBuffers::*societe) const {
  return OptionLetCpt(" ", d_.buf.*societe);
}

void EcranPC::RetireLies(std::int32_t e) {
  std::string rec;
  RecordFileService().LireFichier(d_.NF(CgFile::Pc), e, rec);
  d_.FillFrom(CgFile::Pc, rec);
  const std::string cle = FitLeft(d_.buf.NCPC, kNumero);
  if (d_.buf.CPTIT == "O") {
    // A title's monthly totals are rebuilt from its accounts once it is written again.
    CgDisplay& ecran = CgEcran();
    ecran.MemEcrSais();
    ecran.EffaceEcran();
    ecran.AffPos(1, 1);
    ecran.AffBloc("N", "[Modification ou Suppression Titre ===> Suppression des Cumuls Mensuels]",
                  "D", false, true, false);
    SupprimeSous(d_, CgFile::Pcm, CgIndex::Pcm, cle);
    ecran.ResEcrSais();
  }
  SupprimeSous(d_, CgFile::Cleana, CgIndex::Cleana, cle);
}

void EcranPC::Enregistre() {
  const std::string cle = FitLeft(v_.NCPC, kNumero);
  // The account as the files hold it now: a screen opened from this one (F5 on the
  // counterpart account) may have created or deleted it since it was looked up.
  const std::int32_t actuel = cgsvc::Find(d_.NBa(CgIndex::Pc), cle);
  std::int32_t e = actuel;
  if (e != 0) RetireLies(e);

  if (v_.CPTLET == "O") v_.DETCLOT = "O";
  if (!societe_.GestionAna) v_.CPTANA = "N";
  if (!societe_.GestionBud) v_.CPTBUD = "N";
  for (const CgField& f : CgDesc(CgFile::Pc).fields) {
    d_.buf.*f.buffer = FitLeft(v_.*f.buffer, static_cast<std::size_t>(f.width));
  }
  num_ = d_.buf.NCPC;
  // A changed account is rewritten in place: the record is never absent from the file.
  e = e != 0 ? d_.Modifie(CgFile::Pc, e) : d_.Cree(CgFile::Pc);
  dernier_ = e;

  CgGrilleCleAna& grille = GrilleCleAna();
  if (grille.NbCleAna() > 0) grille.EnrCleAna(d_, num_, v_.SENSCPT);
  const std::string numero = num_, titre = v_.CPTIT;
  CalCumulTitre(d_, e, d_.NBa(CgIndex::Pct), d_.NF(CgFile::Pc), d_.NBa(CgIndex::Pcm),
                d_.NF(CgFile::Pcm), d_.NBa(CgIndex::Pcma), numero, titre);
  // On the disk, whole, before "Enregistrement Précédent" names it.
  Engage();
}

}  // namespace cgchart

void EntPC(CgData& d, std::string& NumCpt, const std::string& NomCpt, bool RetourCreation,
           const EntPCSociete& societe) {
  cgchart::EcranPC(d, NumCpt, NomCpt, RetourCreation, societe).Execute();
}

EntPCSociete SocieteCg() { return {CgInterrupteurs().GestionAna, CgInterrupteurs().GestionBud}; }

void EntPCMenu(CgData& d, const EntPCSociete& societe) {
  std::string numero;
  EntPC(d, numero, "", false, societe);
}

void BrancheEntPC(CgEcranSaisie& ecran, std::function<CgData&()> data,
                  std::function<EntPCSociete()> societe) {
  ecran.entPC = [data = std::move(data), societe = std::move(societe)](
                    std::string& NumCpt, std::string& NomCpt, bool RetourCreation) {
    EntPC(data(), NumCpt, NomCpt, RetourCreation, societe());
  };
}

std::shared_ptr<CgEcranSaisie> EcranCgAvecEntPC(std::function<CgData&()> data) {
  auto ecran = std::make_shared<CgEcranSaisie>();
  BrancheEntPC(*ecran, std::move(data));
  return ecran;
}

}  // namespace ky

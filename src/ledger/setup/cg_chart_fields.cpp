// The fields of one account on the chart screen, in order: when each is entered, what is shown
// before it, how its value is checked, the rule that sets it when it is not entered, where the up
// arrow goes. F1 and F2 pass over the fields marked for it (their checks still apply) down to
// the save or to the distribution grid.
#include <cstdlib>

#include "ledger/core/cg_services.h"
#include "ledger/core/chart/cg_chart_internal.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/setup/cg_chart_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky::cgchart {
namespace {

struct Definition {
  const char* nom;
  CgChamp CgBuffers::*valeur;  // nullptr: FS, which is not an account field
  int haut;                    // the field the up arrow goes to; -1 the account number
  bool sautable;               // passed over after F1 or F2
};

using E = EcranPC;

const Definition kChamps[] = {
    {"NOMPC", &CgBuffers::NOMPC, -1, false},
    {"CPTIT", &CgBuffers::CPTIT, E::kNOMPC, true},
    {"CodeTva", &CgBuffers::CodeTva, E::kCPTIT, false},
    {"FS", nullptr, E::kCodeTva, true},
    {"CPTLET", &CgBuffers::CPTLET, E::kCPTIT, true},
    {"LetPiecePc", &CgBuffers::LetPiecePc, E::kCPTLET, true},
    {"LetEchValPc", &CgBuffers::LetEchValPc, E::kLetPiecePc, true},
    {"LetSoldeNulPc", &CgBuffers::LetSoldeNulPc, E::kLetEchValPc, true},
    {"LetMtIdentPc", &CgBuffers::LetMtIdentPc, E::kLetSoldeNulPc, true},
    {"LetMtEgalSoldePc", &CgBuffers::LetMtEgalSoldePc, E::kLetMtIdentPc, true},
    {"CPTANA", &CgBuffers::CPTANA, E::kCPTLET, true},
    {"CPTBUD", &CgBuffers::CPTBUD, E::kCPTLET, true},
    {"SENSCPT", &CgBuffers::SENSCPT, E::kCPTBUD, true},
    {"DETCLOT", &CgBuffers::DETCLOT, E::kSENSCPT, true},
    {"NCONT", &CgBuffers::NCONT, E::kSENSCPT, true},
    {"ALERTE", &CgBuffers::ALERTE, E::kNCONT, true},
    {"SENSALERTE", &CgBuffers::SENSALERTE, E::kALERTE, true},
    {"MTALERTE", &CgBuffers::MTALERTE, E::kSENSALERTE, true},
    {"ECHPCCAL", &CgBuffers::ECHPCCAL, E::kALERTE, true},
    {"ECHPCNBJ", &CgBuffers::ECHPCNBJ, E::kECHPCCAL, true},
    {"ECHPCMODE", &CgBuffers::ECHPCMODE, E::kECHPCNBJ, true},
    {"ECHPCLE", &CgBuffers::ECHPCLE, E::kECHPCMODE, true},
    {"CALESC", &CgBuffers::CALESC, E::kECHPCLE, true},
};

bool OuiNon(const std::string& v) { return v == "O" || v == "N"; }

bool DansListe(const std::string& liste, const std::string& v) {
  return BracketListService().DansList(liste, v);
}

// A whole number typed in a field, between 0 and `max`; a blank value is 0.
bool EntierEntre(const std::string& v, long max) {
  const std::string t = TrimEnd(v);
  if (t.empty()) return true;
  char* fin = nullptr;
  const long n = std::strtol(t.c_str(), &fin, 10);
  return *fin == '\0' && n >= 0 && n <= max;
}

}  // namespace

std::string& EcranPC::Valeur(int i) {
  return kChamps[i].valeur != nullptr ? v_.*kChamps[i].valeur : fs_;
}

void EcranPC::Montre(int i) {
  KySaisie().ConsDon(kChamps[i].nom, i == kCALESC ? SansCrochets(v_.CALESC) : Valeur(i));
}

bool EcranPC::Saisi(int i) const {
  switch (i) {
    case kCPTIT:
      return !(trouve_ && v_.MVTPC == "O");
    case kLetPiecePc:
    case kLetEchValPc:
    case kLetSoldeNulPc:
    case kLetMtIdentPc:
    case kLetMtEgalSoldePc:
      return v_.CPTLET == "O";
    case kCPTANA:
      return societe_.GestionAna;
    case kCPTBUD:
      return societe_.GestionBud;
    case kDETCLOT:
      return v_.CPTLET != "O";
    case kSENSALERTE:
    case kMTALERTE:
      return v_.ALERTE == "O";
    case kECHPCNBJ:
    case kECHPCMODE:
    case kECHPCLE:
      return !TrimEnd(v_.ECHPCCAL).empty();
    default:
      return true;
  }
}

void EcranPC::Regle(int i) {
  switch (i) {
    case kLetPiecePc:
      v_.LetPiecePc = OptionSociete(&CgBuffers::LetPiece);
      break;
    case kLetEchValPc:
      v_.LetEchValPc = OptionSociete(&CgBuffers::LetEchVal);
      break;
    case kLetSoldeNulPc:
      v_.LetSoldeNulPc = OptionSociete(&CgBuffers::LetSoldeNul);
      break;
    case kLetMtIdentPc:
      v_.LetMtIdentPc = OptionSociete(&CgBuffers::LetMtIdent);
      break;
    case kLetMtEgalSoldePc:
      v_.LetMtEgalSoldePc = OptionSociete(&CgBuffers::LetMtEgalSolde);
      break;
    case kCPTANA:
    case kCPTBUD:
      Valeur(i) = "N";
      break;
    case kDETCLOT:
      v_.DETCLOT = "O";
      break;
    case kSENSALERTE:
      v_.SENSALERTE = " ";
      break;
    case kMTALERTE:
      v_.MTALERTE = KyNbCh::MKD(0);
      break;
    case kECHPCNBJ:
    case kECHPCMODE:
    case kECHPCLE:
      Valeur(i).clear();
      break;
    default:  // CPTIT of a moved account: shown as it is
      break;
  }
  Montre(i);
}

void EcranPC::Prepare(int i) {
  if (i == kDETCLOT && trouve_) {
    const char c = v_.NCPC.empty() ? ' ' : v_.NCPC[0];
    v_.DETCLOT = c == '1' || c == '2' ? "O" : "N";
    Montre(i);
  }
  if (i == kSENSALERTE && TrimEnd(v_.SENSALERTE).empty()) v_.SENSALERTE = v_.SENSCPT;
}

void EcranPC::Avant(int i) {
  KySaisie ks;
  switch (i) {
    case kCPTIT:
      ks.MesSR("CPTIT", "N", "Classe et Total de Comptes");
      break;
    case kCodeTva:
      ks.MesSR("CodeTva", "Bleu", "TN Taux Normal, TR Taux Réduit ou Rien"_cp);
      break;
    case kFS:
      if (!trouve_ && v_.CPTIT == "O") fs_ = "N";
      ks.MesSR("FS", "Bleu", "NON Modifier les Rubriques ci-dessous", true);
      break;
    case kCPTANA:
      ks.MesSR("CPTANA", "N", "Répartition par Codes Analytiques"_cp, true);
      break;
    case kCPTBUD:
      ks.MesSR("CPTBUD", "N", "Budget Mens Total et/ou Ana", true);
      break;
    case kSENSCPT:
      ks.MesSR("SENSCPT", "N",
               std::string(v_.CPTANA == "O" ? "D ou C" : "D, C ou L") + " : Sens Normal du Solde",
               true);
      break;
    case kDETCLOT:
      ks.MesSR("DETCLOT", "N", "Reprise Intégrale en A-Nouveau"_cp, true);
      break;
    case kALERTE:
      ks.MesSR("ALERTE", "N", "Solde du Cpt à Surveiller"_cp);
      break;
    case kECHPCCAL:
      ks.MesSR(
          "ECHPCCAL", "N",
          "Calcul Auto Date d'Echéance : Rien Comptant - F Date Facture - R Date Réception"_cp);
      break;
    // The three fields share one line: each help takes the whole line below it, so that the
    // help of the field before never shows through.
    case kECHPCNBJ:
      ks.MesSR("ECHPCCAL", "N", "");
      ks.MesSR("ECHPCNBJ", "N", "Délai en Nb de Jours"_cp, true);
      break;
    case kECHPCMODE:
      ks.MesSR("ECHPCMODE", "N", "FM Si Fin Mois", true);
      break;
    case kECHPCLE:
      ks.MesSR("ECHPCLE", "N", "Jour ou Rien", true);
      break;
    default:
      break;
  }
}

void EcranPC::Entree(int i, std::int16_t& TR) {
  KySaisie ks;
  if (i == kNCONT) {
    bool choisi = false;
    std::string nom;
    // F5 opens the chart screen again: the key of this account is kept meanwhile.
    CgGrilleCleAna& grille = GrilleCleAna();
    grille.MemCleAna();
    struct Reprise {
      CgGrilleCleAna& g;
      ~Reprise() { g.ResCleAna(); }
    } reprise{grille};
    SaiPC(d_, "NCONT", v_.NCONT, false, TR, "", true, choisi, nom);
    ks.MesAD("NCONT", "B", TrimEnd(v_.NCONT).empty() ? std::string() : TrimEnd(nom));
    return;
  }
  if (i == kCALESC) {
    if (!calescRefuse_) calesc_ = SansCrochets(v_.CALESC);
    ks.Sai("CALESC", calesc_, TR, false, "[]", "B");
    return;
  }
  ks.Sai(kChamps[i].nom, Valeur(i), TR, false, "[]", i == kFS ? "Rouge" : "B");
}

bool EcranPC::Verifie(int i, bool saisi) {
  KySaisie ks;
  std::string& v = Valeur(i);
  switch (i) {
    case kNOMPC: {
      BracketListService().NetList(v);
      if (TrimEnd(v).empty()) return false;
      std::string l;
      KyBa().ListeHomonymeCle(d_.NBa(CgIndex::Pca), FitLeft(v, kNom), l, true);
      BracketListService listes;
      std::string autres;
      while (listes.NbListe(l) > 0) {
        const std::int32_t e = KyNbCh::FRecNb(listes.PreList(l));
        if (trouve_ && e == e_) continue;
        d_.Lire(CgFile::Pc, e);
        autres += (autres.empty() ? "" : ",") + TrimEnd(d_.buf.NCPC);
      }
      ks.MesSR("NOMPC", "B", autres.empty() ? std::string() : "Homonyme dans Compte(s) " + autres);
      homonymes_ = autres;
      return autres.empty();
    }
    case kCodeTva:
      return TrimEnd(v).empty() || v == "TN" || v == "TR";
    case kSENSCPT:
      KyNbCh::MinMaj(v);
      return DansListe(v_.CPTANA == "O" ? "[D,C]" : "[D,C,L]", TrimEnd(v));
    case kNCONT:
      return TrimEnd(v).empty() ||
             cgsvc::Find(d_.NBa(CgIndex::Pc), FitLeft(TrimEnd(v), kNumero)) != 0;
    case kSENSALERTE:
      KyNbCh::MinMaj(v);
      return v == "D" || v == "C";
    case kMTALERTE:
      return true;
    case kECHPCCAL:
      KyNbCh::MinMaj(v);
      return TrimEnd(v).empty() || v == "F" || v == "R";
    case kECHPCNBJ:
      KyNbCh::MinMaj(v);
      return EntierEntre(v, 360);
    case kECHPCMODE:
      return TrimEnd(v).empty() || v == "FM";
    case kECHPCLE:
      return EntierEntre(v, 31);
    case kCALESC: {
      const std::string saisie = saisi ? calesc_ : SansCrochets(v_.CALESC);
      std::string stocke;
      std::int32_t position = 0;
      const bool ok = VerifieCalEsc(saisie, stocke, position);
      if (position > 0) {
        ks.MesSR("CALESC", "B",
                 "Erreur de notation au " +
                     (position == 1 ? std::string("1er") : std::to_string(position) + "ème"_cp) +
                     " Caractère"_cp);
      } else {
        ks.MesSR("CALESC", "B", "");
      }
      calescRefuse_ = !ok;
      if (!ok) {
        calesc_ = saisie;
        return false;
      }
      v_.CALESC = stocke;
      Montre(i);
      return true;
    }
    default:  // the yes/no fields
      return OuiNon(v);
  }
}

std::string EcranPC::Refus(int i) const {
  switch (i) {
    case kNOMPC:
      if (Trim(v_.NOMPC).empty()) return "Le Nom du Compte est Obligatoire";
      // Each account has a name of its own: the one typed is another account's.
      return "Nom Déjà Porté par le(s) Compte(s) "_cp + homonymes_ +
             " : Saisissez un Nom Différent"_cp;
    case kCodeTva:
      return "Code Tva Inconnu : TN, TR ou Rien";
    case kSENSCPT:
      return v_.CPTANA == "O" ? "Sens Incorrect : D ou C" : "Sens Incorrect : D, C ou L";
    case kNCONT:
      return "Compte Inconnu";
    case kSENSALERTE:
      return "Sens Incorrect : D ou C";
    case kECHPCCAL:
      return "Calcul Incorrect : F, R ou Rien";
    case kECHPCNBJ:
      return "Nombre de Jours Incorrect : de 0 à 360"_cp;
    case kECHPCMODE:
      return "Décompte Incorrect : FM ou Rien"_cp;
    case kECHPCLE:
      return "Jour Incorrect : de 0 à 31"_cp;
    default:  // discount terms: Verifie said where; yes/no fields take nothing but O or N
      return {};
  }
}

int EcranPC::Haut(int i) const {
  // A field that is not entered is passed over on the way up as on the way down.
  int h = kChamps[i].haut;
  while (h >= 0 && !Saisi(h)) h = kChamps[h].haut;
  return h;
}

void EcranPC::MontreCompte() {
  for (int i = kNOMPC; i < kGrille; ++i) {
    if (i != kFS) Montre(i);
  }
  CgGrilleCleAna& grille = GrilleCleAna();
  grille.AffCleAna(1, grille.NbCleAna());
}

EcranPC::Suite EcranPC::Champs() {
  KySaisie ks;
  KyDec kd;
  MontreCompte();
  CgGrilleCleAna& grille = GrilleCleAna();
  ks.MesBasEcran("B", "F1 Enregistrement - F2 Répartition Analytique - ALT+A Aide"_cp);
  calescRefuse_ = false;

  int i = kNOMPC;
  std::int16_t attente = kd.CR();  // the key that ended the field before
  bool redemande = false;          // the field is asked again after a failed check
  for (;;) {
    if (i == kGrille) {
      if (v_.CPTANA != "O") {
        grille.NbCleAna() = 0;
        return Suite::Enregistrer;
      }
      std::int16_t tr = 0;
      grille.SaiCleAna(v_.SENSCPT, tr);
      if (EstAbandon(tr)) return Suite::Quitter;
      if (tr == kd.PH()) return Suite::Numero;
      if (tr == kd.FH()) {
        i = kCALESC;
        attente = tr;
        continue;
      }
      return Suite::Enregistrer;
    }
    if (!Saisi(i)) {
      Regle(i);
      ++i;
      continue;
    }
    Prepare(i);
    const bool f1f2 = attente == kd.F1() || attente == kd.F2();
    if (!redemande && kChamps[i].sautable && f1f2) {
      if (Verifie(i, false)) {
        ++i;
      } else {
        redemande = true;
        if (i == kSENSCPT) attente = kd.CR();
      }
      continue;
    }
    Avant(i);
    // A value asked again after its check failed says why.
    if (redemande) ks.MotifRefus(Refus(i));
    std::int16_t tr = 0;
    Entree(i, tr);
    if (EstAbandon(tr)) return Suite::Quitter;
    if (tr == kd.PH()) return Suite::Numero;
    if (tr == kd.FH()) {
      redemande = false;
      calescRefuse_ = false;
      attente = tr;
      i = Haut(i);
      if (i < 0) return Suite::Numero;
      continue;
    }
    if (!Verifie(i, true)) {
      redemande = true;
      if (i == kSENSCPT) attente = kd.CR();
      // A name other accounts bear: the warning waits for a key, so that the next keys typed
      // do not replace the name unseen.
      if (i == kNOMPC && !Trim(v_.NOMPC).empty()) ks.Attente();
      continue;
    }
    redemande = false;
    attente = tr;
    if (i == kCodeTva) {
      if (tr == kd.F2()) fs_ = "N";
      if (tr == kd.F1()) return Suite::Enregistrer;
    }
    if (i == kFS && (fs_ == "O" || tr == kd.F1())) return Suite::Enregistrer;
    ++i;
  }
}

}  // namespace ky::cgchart

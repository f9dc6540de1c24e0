// The options screen of the account consultation and of the general ledger: the account (in
// consultation), then field after field the options, each offered or passed over by the rules
// of the others, with F1 accepting every later default.
#include <algorithm>
#include <array>
#include <iterator>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/account/account.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

enum Champ : int {
  kN,
  kLET,
  kELetr,
  kMENS,
  kHis,
  kDATDH,
  kDATFH,
  kDATD,
  kDATF,
  kSOLDANT,
  kSOLDEPROG,
  kSANA,
  kAnaSep,
  kREGROUPANA,
  kEPIECE,
  kEDTCOMPC,
  kSortExcel,
  kEDTSEPANA,
  kTitres,
  kCPTPAGE,
  kFin
};

constexpr int kQuitter = -1;  // the screen is left
constexpr int kPremier = -2;  // back to the first field

const std::array<const char*, kFin> kIds = {
    "N",         "LET",        "ELetr",           "MENS",
    "His",       "DATDH",      "DATFH",           "DATD",
    "DATF",      "SOLDANT",    "SOLDEPROG",       "SANA",
    "AnaSep",    "REGROUPANA", "EPIECE",          "EDTCOMPC",
    "SortExcel", "EDTSEPANA",  "EditionTitreCpt", "CPTPAGE"};

// The yes/no fields that show a help line under them while they are entered.
constexpr int kAvecAide[] = {kLET,    kMENS,       kSOLDANT,   kSOLDEPROG, kSANA,
                             kAnaSep, kREGROUPANA, kEDTSEPANA, kTitres,    kSortExcel};

// Where up arrow and page up lead from each field (LET: the account field in consultation).
struct Retour {
  int fh, ph;
};
const std::array<Retour, kFin> kRetours = {{
    {kQuitter, kQuitter},  // N
    {kQuitter, kQuitter},  // LET (consultation: N)
    {kLET, kPremier},      // ELetr
    {kLET, kPremier},      // MENS
    {kMENS, kPremier},     // His
    {kHis, kPremier},      // DATDH
    {kDATDH, kPremier},    // DATFH
    {kMENS, kPremier},     // DATD
    {kDATD, kPremier},     // DATF
    {kDATF, kPremier},     // SOLDANT
    {kSOLDANT, kPremier},  // SOLDEPROG
    {kSOLDANT, kPremier},  // SANA
    {kSANA, kPremier},     // AnaSep
    {kAnaSep, kPremier},   // REGROUPANA
    {kSOLDANT, kPremier},  // EPIECE
    {kSOLDANT, kPremier},  // EDTCOMPC
    {kSOLDANT, kPremier},  // SortExcel
    {kSANA, kMENS},        // EDTSEPANA
    {kREGROUPANA, kMENS},  // EditionTitreCpt
    {kTitres, kMENS},      // CPTPAGE
}};

const std::string kCommun =
    "[LET,MOUVEMENTS LETTRES,B],[ELetr,EDITION ORDRE DES LETTRAGES,B,,ML],"
    "[MENS,TOTALISATION MENSUELLE,B],[His,HISTORIQUE ANNEES ANTERIEURES,B],"
    "[DATDH,Date Début Historique,D,,ML],[DATFH,Date Fin Historique,D,,ML],"_cp
    "[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML],[SOLDANT,REPRISE SOLDE ANTERIEUR,B,,S1],"
    "[SOLDEPROG,EDITION SOLDES PROGRESSIFS,B,,ML],[SANA,SELECTIONS ANALYTIQUE,B],"
    "[AnaSep,EDITION ANALYTIQUE SEPAREE,B,,ML],[REGROUPANA,REGROUPEMENT ANALYTIQUE,B,,ML],"
    "[EPIECE,EDITION PAR NO DE PIECE,B],[EDTCOMPC,EDITION COMMENTAIRES,B,,ML],"
    "[SortExcel,Sortie pour Excel,B,,ML]";
const char* const kGrandLivre =
    ",[EDTSEPANA,UN GRAND LIVRE PAR CODE Analytique,B],[EditionTitreCpt,EDITION DES TITRES,B,,ML],"
    "[CPTPAGE,EDITION UN COMPTE PAR PAGE,B,,ML],";

class EcranOptions {
 public:
  EcranOptions(CgData& d, bool consultation, OptionsEdtCpt& o)
      : d_(d), cons_(consultation), o_(o), m_(MemEdtCpt()) {}
  void Execute();

 private:
  bool Compte();       // step A; false when the screen is left
  void DatesDepart();  // step B
  void Navigue(int c);
  void Passe(int c, bool valeur, bool& option);
  void OuiNon(int c, bool& option);
  void Date(int c, std::string& texte, std::int32_t& no);
  bool DateValide(int c);
  // Why DateValide refused the date of field c.
  std::string MotifDate(int c) const;
  void Defaut(int c);
  bool Selection();
  bool Fin();
  void Depart();
  void Etape(int c);
  void Offre(int c, bool offert, bool& option);
  bool CompteTitre() const;
  bool CompteAnalytique() const;
  void Lettres(int c);
  void Mensuel(int c);
  void Historique(int c);
  void Dates(int c);
  void Analytique(int c);
  void Commentaires(int c);

  CgData& d_;
  const bool cons_;
  OptionsEdtCpt& o_;
  MemoireEdtCpt& m_;
  KySaisie ks_;
  KyDec kd_;
  DateService ds_;
  std::int16_t tr_ = 0;
  int champ_ = 0;
  bool quitte_ = false;
  bool mensMemo_ = false;
  bool historique_ = false;
  bool reprise_ = false;  // a date that failed its check is entered whatever F1 says
  std::int32_t noDH_ = 0, noFH_ = 0, noD_ = 0, noF_ = 0;
};

void EcranOptions::DatesDepart() {
  o_.DATDH.clear();
  o_.DATFH.clear();
  if (cons_) {
    o_.DATD.clear();
    o_.DATF.clear();
  } else {
    o_.DATD = kd_.DateDebExer();
    o_.DATF = kd_.DateFinExer();
  }
}

void EcranOptions::Navigue(int c) {
  int cible = c + 1;
  if (EstRetour(tr_)) {
    const Retour r = kRetours[static_cast<std::size_t>(c)];
    cible = tr_ == kd_.FH() ? r.fh : r.ph;
    if (c == kLET && cons_) cible = kN;
  }
  if (cible == kQuitter) {
    quitte_ = true;
    return;
  }
  if (cible == kPremier) {
    if (cons_) {
      cible = kN;
    } else {
      cible = kLET;
      DatesDepart();
    }
  }
  champ_ = cible;
}

// A field passed over: shown with its value, which it takes; the key it was reached with goes on.
void EcranOptions::Passe(int c, bool valeur, bool& option) {
  option = valeur;
  ks_.ConsDon(kIds[static_cast<std::size_t>(c)], KySaisie::TrLogS(valeur));
  Navigue(c);
}

// A yes/no field offered: shown under F1, else entered. The help shown under it speaks of one
// answer ("NON Pas d'Edition…"): it goes once the field is left, whatever was answered.
void EcranOptions::OuiNon(int c, bool& option) {
  const std::string id = kIds[static_cast<std::size_t>(c)];
  if (tr_ == kd_.F1()) {
    ks_.ConsDon(id, KySaisie::TrLogS(option));
  } else {
    ks_.SaisL(id, option, tr_, "B");
  }
  if (std::find(std::begin(kAvecAide), std::end(kAvecAide), c) != std::end(kAvecAide)) {
    ks_.MesSR(id, "N", "");
  }
}

void EcranOptions::Date(int c, std::string& texte, std::int32_t& no) {
  const std::string id = kIds[static_cast<std::size_t>(c)];
  if (tr_ == kd_.F1() && !reprise_) {
    ks_.ConsDon(id, texte);
    no = ds_.DateTexteNo(texte);
  } else {
    ks_.SaiD(id, texte, tr_, no, "B");
    if (!EstAbandon(tr_)) no = ds_.DateTexteNo(texte);
  }
}

bool EcranOptions::DateValide(int c) {
  switch (c) {
    case kDATDH:
      return o_.DATDH.compare(0, 2, "01") == 0 && noDH_ > 0;
    case kDATFH:
      return noFH_ > 0 && noDH_ <= noFH_ && ds_.FinMoisTexte(o_.DATFH) == o_.DATFH;
    case kDATD:
      return noD_ > 0 && (!o_.MENS || o_.DATD.compare(0, 2, "01") == 0);
    case kDATF:
      return noF_ > 0 && noD_ <= noF_ && (!o_.MENS || ds_.FinMoisTexte(o_.DATF) == o_.DATF);
    default:
      return true;
  }
}

std::string EcranOptions::MotifDate(int c) const {
  switch (c) {
    case kDATDH:
      return "Début d'Historique : le Premier d'un Mois"_cp;
    case kDATFH:
      return noFH_ > 0 && noDH_ > noFH_ ? "Fin d'Historique avant son Début"_cp
                                        : "Fin d'Historique : le Dernier Jour d'un Mois"_cp;
    case kDATD:
      return noD_ == 0 ? "Date Incorrecte" : "En Totalisation Mensuelle : le Premier d'un Mois";
    case kDATF:
      if (noF_ == 0) return "Date Incorrecte";
      if (noD_ > noF_) return "Date de Fin avant la Date de Début"_cp;
      return "En Totalisation Mensuelle : le Dernier Jour d'un Mois";
    default:
      return {};
  }
}

// The defaults of the dates in consultation, from the account's history and movements.
void EcranOptions::Defaut(int c) {
  if (!cons_) return;
  KyBa ba;
  const std::string compte = FitLeft(d_.buf.NCPC, CgLargeur::NCPC);
  switch (c) {
    case kDATDH:
      if (!TrimEnd(o_.DATDH).empty()) return;
      {
        std::string cle = compte;
        bool trouve = false, sup = false;
        ba.RGenCle(d_.NBa(CgIndex::Pch), cle, d_.NF(CgFile::Pch), trouve, sup);
        if (trouve) o_.DATDH = "01/" + d_.buf.MOISPCM + "/" + d_.buf.ANNEEPCM;
      }
      return;
    case kDATFH:
      if (!TrimEnd(o_.DATFH).empty()) return;
      {
        std::string cle = compte;
        bool existe = false, infr = false;
        ba.RGenDCle(d_.NBa(CgIndex::Pch), cle, 0, existe, infr);
        static const layout::Place annee = CgDesc(CgIndex::Pch).KeyPlace(CgPlace::ANNEEPCM);
        static const layout::Place mois = CgDesc(CgIndex::Pch).KeyPlace(CgPlace::MOISPCM);
        if (existe && cle.compare(0, compte.size(), compte) == 0 && cle.size() >= mois.end()) {
          o_.DATFH = ds_.FinMoisTexte("01/" + mois.Of(cle) + "/" + annee.Of(cle));
        } else {
          SystemFileService().Anomalie(
              "Recherche de Date de Fin d'Historique Inexistante sur Cpt " + compte +
                  "Malgré que Date de Début Existe"_cp,
              "OptionEdtCpt", false);
          o_.DATFH = ds_.FinMoisTexte(kd_.DateDebExer());
        }
      }
      return;
    case kDATD:
    case kDATF: {
      std::string& texte = c == kDATD ? o_.DATD : o_.DATF;
      if (!TrimEnd(texte).empty()) return;
      if (o_.MENS) {
        texte = c == kDATD ? kd_.DateDebExer() : kd_.DateFinExer();
        return;
      }
      const std::string prefixe = "O" + compte;
      std::string cle = prefixe;
      bool trouve = false;
      if (c == kDATD) {
        // The first movement of the exercise.
        cle += dates::Pack(ds_.DateTexteNo(kd_.DateDebExer()));
        std::int32_t e = 0;
        std::int16_t st = 0;
        ba.RGen(d_.NBa(CgIndex::Ecrcpt), cle, e, st);
        trouve = st != StatutBa::Absent && cle.compare(0, prefixe.size(), prefixe) == 0;
      } else {
        bool infr = false;
        ba.RGenDCle(d_.NBa(CgIndex::Ecrcpt), cle, 0, trouve, infr);
        trouve = trouve && cle.compare(0, prefixe.size(), prefixe) == 0;
      }
      if (trouve && cle.size() >= prefixe.size() + 3) {
        texte = ds_.DateStockTexte(cle.substr(prefixe.size(), 3));
      } else {
        SystemFileService().Anomalie("Pas d'Ecriture sur " + TrimEnd(compte),
                                     c == kDATD ? "ConsCpt" : "CONSCPT", false);
        // No movement there: the exercise is proposed.
        texte = c == kDATD ? kd_.DateDebExer() : kd_.DateFinExer();
      }
      return;
    }
    default:
      return;
  }
}

// The analytic selection after SANA answered yes; false: back to SANA.
bool EcranOptions::Selection() {
  BracketListService bl;
  if (tr_ != kd_.F1() || bl.NbListe(o_.LNoAna) == 0) {
    std::string titre = "Codes Analytiques à Editer"_cp;
    if (cons_) titre += " Cpt " + FitLeft(d_.buf.NCPC, 10);
    if (!bl.EstListe(o_.LSelAna)) o_.LSelAna = "[]";
    ks_.MemEcrSais();
    SelArbAna(d_, titre, o_.LSelAna, o_.LNoAna);
    ks_.ResEcrSais();
    if (bl.NbListe(o_.LNoAna) == 0) return false;
  }
  return true;
}

bool EcranOptions::Compte() {
  tr_ = kd_.CR();
  for (;;) {
    bool choisi = false;
    std::string nom;
    std::string numero = o_.NoCpt;
    SaiPC(d_, "N", numero, false, tr_, "", true, choisi, nom);
    if (EstSortie(tr_)) return false;
    if (TrimEnd(numero).empty()) {
      o_.NoCpt.clear();
      return false;
    }
    o_.NoCpt = TrimEnd(d_.buf.NCPC);
    ks_.ConsDon("N", o_.NoCpt.substr(0, 40) + " " + TrimEnd(d_.buf.NOMPC));
    std::int32_t l = 0, c = 0;
    ks_.PosAffRub("EDTCOMPC", l, c);
    if (AffCumulCpt(d_, l)) break;
    // An account moved only in closed years: its history is what there is to consult, and the
    // history is proposed.
    std::string cle = FitLeft(d_.buf.NCPC, CgLargeur::NCPC);
    bool historique = false, sup = false;
    KyBa().RGenCle(d_.NBa(CgIndex::Pch), cle, 0, historique, sup);
    if (historique) {
      CgEcran().AffPos(l + 1, 1);
      CgEcran().AffBloc("B",
                        "[Aucun Mouvement dans l'Exercice - Historique des Exercices Clos "
                        "Proposé]"_cp,
                        "D", true, true, false);
      o_.His = true;
      break;
    }
  }
  DatesDepart();
  return true;
}

// Comptes.csv created with its header; false (with a message) when it cannot be.
bool EcranOptions::Fin() {
  if (!m_.SortExcel) return true;
  const std::string chemin = CheminComptes();
  try {
    m_.Excel = std::make_unique<FichierComptes>(chemin, KyDec().DirFich());
  } catch (const KyError&) {
    m_.Excel.reset();
    CgEcran().Message("Information", "Sortie pour Excel",
                      "Problème : le Fichier @"_cp + chemin + "@ ne peut pas être créé"_cp);
    return false;
  }
  CgEcran().Message("Information", "Sortie pour Excel",
                    "Le Fichier @" + chemin + "@ va être généré pour Exportation sous Excel"_cp);
  ks_.EffaceEcran(false);
  return true;
}

// Opening: the initial values, then the fields on a cleared screen.
void EcranOptions::Depart() {
  o_.LET = !cons_;
  o_.ELetr = o_.MENS = o_.His = false;
  o_.SOLDANT = o_.SOLDEPROG = true;
  o_.SANA = o_.AnaSep = o_.REGROUPANA = o_.EPIECE = false;
  if (m_.MemSelAna.empty()) m_.MemSelAna = "[]";
  o_.LSelAna = m_.MemSelAna;
  o_.EDTCOMPC = m_.MemEdtCompc;
  m_.SortExcel = false;
  m_.Excel.reset();
  if (cons_) m_.EDTSEPANA = false;
  mensMemo_ = false;

  ks_.EffaceEcran(false);
  ks_.Titre(kd_.NCE());
  std::string l = std::string("[@COL1,") + (cons_ ? "[N,NO OU NOM DU COMPTE,A,40]," : "") +
                  kCommun + (cons_ ? "" : kGrandLivre) + "]";
  ks_.Mates(l);
  ks_.DimensionFeuille(static_cast<std::int16_t>(ks_.NbLigne() + 1), -1);
  ks_.MesBasEcran("Bleu", "F1 Accepter toutes les Options par Défaut Suivantes"_cp);
  if (cons_) {
    champ_ = kN;
  } else {
    champ_ = kLET;
    DatesDepart();
    tr_ = kd_.CR();
  }
}

// A yes/no field asked when `offert`, else passed over as no.
void EcranOptions::Offre(int c, bool offert, bool& option) {
  if (offert) {
    OuiNon(c, option);
    Navigue(c);
  } else {
    Passe(c, false, option);
  }
}

// The account's own switches are seen only in a consultation: the ledger asks every field.
bool EcranOptions::CompteTitre() const { return cons_ && d_.buf.CPTIT != "N"; }
bool EcranOptions::CompteAnalytique() const {
  return CgInterrupteurs().GestionAna && (!cons_ || d_.buf.CPTANA == "O");
}

void EcranOptions::Lettres(int c) {
  const CgBuffers& b = d_.buf;
  if (!cons_ || (b.CPTLET == "O" && b.CPTIT == "N")) {
    ks_.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
    OuiNon(c, o_.LET);
    ks_.MesSD("LET", "N", "");  // the help goes with the question
    Navigue(c);
  } else {
    Passe(c, false, o_.LET);
  }
}

void EcranOptions::Mensuel(int c) {
  if (CompteTitre()) {
    Passe(c, true, o_.MENS);
  } else if (o_.ELetr || (!o_.LET && (!cons_ || d_.buf.CPTLET != "N"))) {
    Passe(c, false, o_.MENS);
  } else {
    ks_.MesSD("MENS", "N", "Total Mensuel des Mouvements sans Détail"_cp);
    o_.MENS = mensMemo_;
    OuiNon(c, o_.MENS);
    if (!EstAbandon(tr_)) mensMemo_ = o_.MENS;
    Navigue(c);
  }
}

void EcranOptions::Historique(int c) {
  if (o_.ELetr) {
    champ_ = kDATD;  // the history is not asked, nor shown
    return;
  }
  if (cons_) {
    std::string cle = FitLeft(d_.buf.NCPC, 10);
    bool trouve = false, sup = false;
    KyBa().RGenCle(d_.NBa(CgIndex::Pch), cle, 0, trouve, sup);
    historique_ = trouve;
  } else {
    historique_ = true;
  }
  Offre(c, historique_, o_.His);
}

// The dates of the history (asked only with it) and of the exercise.
void EcranOptions::Dates(int c) {
  if ((c == kDATDH || c == kDATFH) && !o_.His) {
    o_.DATDH.clear();
    o_.DATFH.clear();
    ks_.ConsDon("His", "N");
    ks_.ConsDon(kIds[static_cast<std::size_t>(c)], "");
    Navigue(c);
    return;
  }
  Defaut(c);
  std::string& texte = c == kDATDH   ? o_.DATDH
                       : c == kDATFH ? o_.DATFH
                       : c == kDATD  ? o_.DATD
                                     : o_.DATF;
  std::int32_t& no = c == kDATDH ? noDH_ : c == kDATFH ? noFH_ : c == kDATD ? noD_ : noF_;
  Date(c, texte, no);
  if (EstAbandon(tr_)) return;
  if (!EstRetour(tr_) && !DateValide(c)) {
    reprise_ = true;  // entered again, saying why
    ks_.MotifRefus(MotifDate(c));
    return;
  }
  reprise_ = false;
  Navigue(c);
}

void EcranOptions::Analytique(int c) {
  if (!CompteAnalytique()) {
    Passe(c, false, o_.SANA);
  } else {
    ks_.MesSR("SANA", "N", "Limiter La Consultation à certains Codes Analytique"_cp, true, false);
    OuiNon(c, o_.SANA);
    if (EstAbandon(tr_)) return;
    if (!EstRetour(tr_) && o_.SANA && !Selection()) {
      tr_ = kd_.CR();
      return;  // SANA asked again
    }
    Navigue(c);
  }
  if (!o_.SANA) o_.LSelAna = o_.LNoAna = "[]";
  if (o_.LSelAna != "[]") m_.MemSelAna = o_.LSelAna;
}

void EcranOptions::Commentaires(int c) {
  bool offert = !cons_;
  if (cons_) KyBa().LectCle(d_.NBa(CgIndex::Compc), FitLeft(d_.buf.NCPC, 10), 0, offert);
  if (offert) {
    o_.EDTCOMPC = m_.MemEdtCompc;
    OuiNon(c, o_.EDTCOMPC);
    if (!EstAbandon(tr_)) m_.MemEdtCompc = o_.EDTCOMPC;
    Navigue(c);
  } else {
    Passe(c, false, o_.EDTCOMPC);
  }
}

// One field c asked, passed over or skipped; champ_ says the next one.
void EcranOptions::Etape(int c) {
  const bool sansHis = !o_.His;
  switch (c) {
    case kN:
      if (Compte()) {
        champ_ = kLET;
      } else {
        quitte_ = true;
      }
      break;
    case kLET:
      Lettres(c);
      break;
    case kELetr:
      Offre(c, o_.LET, o_.ELetr);
      break;
    case kMENS:
      Mensuel(c);
      break;
    case kHis:
      Historique(c);
      break;
    case kDATDH:
    case kDATFH:
    case kDATD:
    case kDATF:
      Dates(c);
      break;
    case kSOLDANT:
      ks_.MesSD("SOLDANT", "N", "OUI Reprise du Solde Antérieur Au "_cp + o_.DATD);
      Offre(c, true, o_.SOLDANT);
      break;
    case kSOLDEPROG:
      ks_.MesSR("SOLDEPROG", "N", "OUI Solde Progressif à chaque Mvt"_cp, true, false);
      Offre(c, true, o_.SOLDEPROG);
      break;
    case kSANA:
      Analytique(c);
      break;
    case kAnaSep:
      if (sansHis && o_.SANA) {
        ks_.MesSR("AnaSep", "N", "OUI Ordre Codes Analyt/Date - NON Date/Code Analyt", true, false);
      }
      Offre(c, sansHis && o_.SANA, o_.AnaSep);
      break;
    case kREGROUPANA: {
      const bool offert = CompteAnalytique() && !o_.SANA && !o_.AnaSep && sansHis;
      if (offert) ks_.MesSR("REGROUPANA", "N", "OUI Sans Répartition Analytique"_cp, true, false);
      Offre(c, offert, o_.REGROUPANA);
      break;
    }
    case kEPIECE:
      Offre(c, !o_.MENS && !o_.SANA && !o_.AnaSep && !o_.REGROUPANA && !o_.ELetr && sansHis,
            o_.EPIECE);
      break;
    case kEDTCOMPC:
      Commentaires(c);
      break;
    case kSortExcel:
      // The file's amounts keep the fixed number form of the reports (thousands apart): said
      // before the choice, in the room the field's column leaves at 100 columns.
      ks_.MesSR("SortExcel", "N", "OUI Blancs entre les Milliers");
      Offre(c, true, m_.SortExcel);
      if (cons_ && champ_ == kEDTSEPANA) champ_ = kFin;
      break;
    case kEDTSEPANA:
      if (o_.SANA) {
        ks_.MesSR("EDTSEPANA", "N",
                  "NON Un Grand Livre pour Tous Les Codes Analytiques Sélectionnés"_cp, false,
                  false);
      }
      Offre(c, o_.SANA, m_.EDTSEPANA);
      break;
    case kTitres:
      ks_.MesSD("EditionTitreCpt", "N", "OUI Edition Total Mensuel des Mouvements des Titres");
      Offre(c, true, m_.EditionTitreCpt);
      break;
    case kCPTPAGE:
      Offre(c, !m_.SortExcel, m_.CPTPAGE);
      break;
    default:
      champ_ = kFin;
      break;
  }
}

void EcranOptions::Execute() {
  Depart();
  while (!quitte_ && champ_ < kFin) {
    Etape(champ_);
    // A closed window (the entry abandoned) leaves as Up does.
    if (EstAbandon(tr_) && champ_ != kN) quitte_ = true;
  }
  o_.TR = tr_;
  if (quitte_) {
    // Up, page up, or a closed window (as Up); an account field left empty keeps its key.
    if (EstAbandon(tr_)) o_.TR = kd_.FH();
    m_.SortExcel = false;
    return;
  }
  if (!Fin()) {
    o_.TR = kd_.FH();
    m_.SortExcel = false;
  }
}

}  // namespace

MemoireEdtCpt& MemEdtCpt() {
  static MemoireEdtCpt m;
  return m;
}

std::string CheminComptes() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "Comptes.csv";
}

void OptionEdtCpt(CgData& d, bool Consultation, OptionsEdtCpt& o) {
  EcranOptions(d, Consultation, o).Execute();
}

}  // namespace ky

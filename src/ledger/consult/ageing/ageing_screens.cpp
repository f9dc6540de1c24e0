// The screens of the ageing programs: the options of the analysis by date with its table of
// date columns, the options of the due-date schedule, and the change of a movement's due/value
// date.
#include <array>
#include <charconv>
#include <optional>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/ageing/ageing.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_refusals.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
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

std::string ON(bool b) { return KySaisie::TrLogS(b); }

// The account ranges of a report (moved accounts, no title accounts); false when left.
bool Comptes(CgData& d, std::string& liste) {
  KyDec kd;
  std::string options = "[MVT,¬TITRE]"_cp;
  std::int16_t tr = 0;
  liste = "[]";
  return BornesOuSortie(d, kd.NCE(), options, liste, tr);
}

// A whole number typed, from 1 to max; nullopt otherwise.
std::optional<std::int32_t> Numero(const std::string& texte, std::int32_t max) {
  const std::string t(KyNbCh::FRD(texte));
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data() + b, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v < 1 || v > max) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- Analysis by date
// -----------------------------------------------------------------------------

namespace {

const char* const kChampsAcd =
    "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML],[SANA,SELECTIONS ANALYTIQUE,B],"
    "[LET,MOUVEMENTS LETTRES,B],[DETMVT,DETAIL DES MOUVEMENTS,B,,ML],"
    "[DRA,DATE DE REFERENCE DE L'ANALYSE,A,1],[DATDEBA,DATE DE DEBUT DE L'ANALYSE,D],"
    "[SP,EDITION DES SOLDES PROGRESSIFS,B,,ML],[OK,O.K,B,,15,C,4]]";

// The cell of date column k (1 to 10) in the two-row table: row, then column of the table.
void PosColAcd(std::int16_t k, std::int16_t& ligne, std::int16_t& colonne) {
  ligne = k < 6 ? 1 : 2;
  colonne = k < 6 ? k : static_cast<std::int16_t>(k - 5);
}

}  // namespace

namespace {

// What the options screen of the analysis by date holds while it is typed.
struct SaisieAcd {
  OptionsAcd o;
  bool SANA = false, SP = false, OK = true;
  std::string DRA = "E", DATDEBA, codes = "[]", developpes = "[]";
  std::int32_t noD = 0, noF = 0, noDA = 0;
  std::array<std::string, 11> fins;  // the end date typed in each date column
  std::array<std::int32_t, 11> noFins{};
  std::int16_t tr = 0;      // the key that ended the last field
  std::int16_t k = 1;       // the date column being typed
  std::int16_t maxCol = 3;  // how many date columns the orientation leaves room for
  std::int16_t nb = 0;      // how many date columns were typed
};

// The options screen of the analysis by date: one step a field, each saying which field comes
// next; the screen is left (nothing edited) when a step says so.
class EcranAcd {
 public:
  EcranAcd(CgData& d, KySaisie& s, SaisieAcd& v) : d_(d), s_(s), v_(v) {}

  void Affiche() {
    s_.EffaceEcran(false);
    s_.Titre(kd_.NCE());
    std::string l = kChampsAcd;
    s_.Mates(l);
    std::string tab =
        "[[ 1,DATE FIN,12],[ 2,DATE FIN,12],[ 3,DATE FIN,12],[ 4,DATE FIN,12],"
        "[ 5,DATE FIN,12]]";
    s_.AffPos(11, 1);
    s_.AffTab(2, tab);
    for (std::int16_t k = 1; k <= 10; ++k) {
      std::int16_t ligne = 0, colonne = 0;
      Cellule(k, ligne, colonne);
      s_.Affiche(ligne, colonne, "I", KyNbCh::FZeroDev(k, 2));
    }
    s_.ConsDon("DATD", v_.o.DATD);
    s_.ConsDon("DATF", v_.o.DATF);
    s_.ConsDon("SANA", ON(v_.SANA));
    s_.ConsDon("LET", ON(v_.o.LET));
    s_.ConsDon("DETMVT", ON(v_.o.DETMVT));
    s_.ConsDon("DRA", v_.DRA);
    s_.ConsDon("OK", ON(v_.OK));
  }

  // The fields until the confirmation; false when the screen is left.
  bool Saisie() {
    Champ champ = kDATD;
    while (champ != kFin) {
      if (kd_.AbandonSaisie()) return false;
      champ = Etape(champ);
      if (champ == kQuitte) return false;
    }
    return true;
  }

 private:
  enum Champ {
    kDATD,
    kDATF,
    kSANA,
    kLET,
    kDETMVT,
    kDRA,
    kDATDEBA,
    kSP,
    kColonnes,
    kOK,
    kFin,
    kQuitte
  };

  Champ Etape(Champ champ) {
    switch (champ) {
      case kDATD:
        return DateDebut();
      case kDATF:
        return DateFin();
      case kSANA:
        return Analytique();
      case kLET:
        return Lettres();
      case kDETMVT:
        return Detail();
      case kDRA:
        return DateReference();
      case kDATDEBA:
        return DebutAnalyse();
      case kSP:
        return SoldesProgressifs();
      case kColonnes:
        return ColonneDate();
      case kOK:
        return Confirmation();
      default:
        return champ;
    }
  }

  // The cell of date column k in the table: its screen row and column.
  void Cellule(std::int16_t k, std::int16_t& ligne, std::int16_t& colonne) {
    std::int16_t r = 0, c = 0;
    PosColAcd(k, r, c);
    ligne = s_.LTab(r);
    colonne = s_.CTab(" " + std::to_string(c));
  }

  // The moves back every field after the dates shares: up arrow to `precedent`, page up to the
  // first date; none for any other key.
  std::optional<Champ> Recul(Champ precedent) const {
    if (v_.tr == kd_.FH()) return precedent;
    if (v_.tr == kd_.PH()) return kDATD;
    return std::nullopt;
  }

  Champ DateDebut() {
    s_.SaiD("DATD", v_.o.DATD, v_.tr, v_.noD, "B");
    if (EstSortie(v_.tr)) return kQuitte;
    v_.noD = ds_.DateTexteNo(v_.o.DATD);
    return kDATF;
  }

  Champ DateFin() {
    s_.SaiD("DATF", v_.o.DATF, v_.tr, v_.noF, "B");
    v_.noF = ds_.DateTexteNo(v_.o.DATF);
    if (EstRetour(v_.tr)) return kDATD;
    if (v_.noD <= v_.noF) return kSANA;
    s_.MotifRefus(kMotifFinAvantDebut);
    return kDATF;
  }

  Champ Analytique() {
    if (!CgInterrupteurs().GestionAna) {
      v_.SANA = false;
      s_.ConsDon("SANA", "N");
      return v_.tr == kd_.FH() ? kDATF : kLET;
    }
    s_.MesSD("SANA", "N", "Limiter La Consultation à certains Codes Analytique"_cp);
    s_.SaisL("SANA", v_.SANA, v_.tr, "B");
    if (const auto r = Recul(kDATF)) return *r;
    if (!v_.SANA) {
      v_.codes = v_.developpes = v_.o.ListeAna = "[]";
      return kLET;
    }
    SelectionArbAna sel;
    if (!ChoixSelectionAna(d_, "Codes Analytiques à Editer Cpt "_cp + d_.buf.NCPC, sel)) {
      return kSANA;
    }
    v_.codes = sel.codes;
    v_.developpes = sel.developpes;
    v_.o.ListeAna = sel.internes;
    return kLET;
  }

  Champ Lettres() {
    s_.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
    s_.SaisL("LET", v_.o.LET, v_.tr, "B");
    s_.MesSD("LET", "N", "");  // the help goes with the question
    return Recul(kSANA).value_or(kDETMVT);
  }

  Champ Detail() {
    // Under the label, not the value: from the value's column the hint would pass the
    // right edge of a terminal of 100 columns and the whole screen would move left.
    s_.MesSR("DETMVT", "N", "OUI Orientation Paysage Recommandé"_cp);
    s_.SaisL("DETMVT", v_.o.DETMVT, v_.tr, "B");
    return Recul(kLET).value_or(kDRA);
  }

  Champ DateReference() {
    s_.MesSR("DRA", "N", "E Classement sur la Date d'Echéance/Valeur - D Date du Mouvement"_cp);
    s_.Sai("DRA", v_.DRA, v_.tr, false, "[]", "B");
    if (const auto r = Recul(kLET)) return *r;
    if (v_.DRA != "D" && v_.DRA != "E") return kDRA;
    v_.maxCol = v_.o.DETMVT ? 3 : 5;
    s_.AfficheCentre(14, "N",
                     std::string("Orientation Portrait") +
                         (v_.o.DETMVT ? " - Détail Mvts"_cp : " - Pas Détail"_cp) +
                         " - Nb Max Colonnes " + std::to_string(v_.maxCol));
    return kDATDEBA;
  }

  Champ DebutAnalyse() {
    if (v_.DATDEBA.empty() && kd_.Dat().size() > 2) v_.DATDEBA = "01" + kd_.Dat().substr(2);
    s_.SaiD("DATDEBA", v_.DATDEBA, v_.tr, v_.noDA, "B");
    v_.noDA = ds_.DateTexteNo(v_.DATDEBA);
    if (const auto r = Recul(kDRA)) return *r;
    return v_.noDA > 0 ? kSP : kDATDEBA;
  }

  Champ SoldesProgressifs() {
    // What the listing's last column holds, said before it is chosen: the account's balance
    // only on the running balance lines (on its own line, the amounts dated after the last
    // date column), under the confirmation, where the line stands whole.
    std::int32_t ligneOk = 0, colonneOk = 0;
    s_.PosAffRub("OK", ligneOk, colonneOk);
    s_.AfficheCentre(ligneOk + 1, "N",
                     "Derni\xE8re Colonne : Solde du Cpt sur les Lignes Solde Cumul\xE9 "
                     "Seulement");
    s_.SaisL("SP", v_.SP, v_.tr, "B");
    if (const auto r = Recul(kDATDEBA)) return *r;
    // Column 1 proposed to end on the last day of the analysis's first month.
    v_.fins[0] = ds_.TexteNoJour(v_.noDA - 1);
    v_.noFins[0] = v_.noDA - 1;
    if (v_.fins[1].empty()) {
      std::int32_t no = 0;
      ds_.FinMois(v_.DATDEBA, v_.fins[1], no);
    }
    v_.k = 1;
    return kColonnes;
  }

  // The end date of column k; the next column proposed one period further.
  Champ ColonneDate() {
    const std::int16_t k = v_.k;
    std::int16_t ligne = 0, colonne = 0;
    Cellule(k, ligne, colonne);
    std::int32_t no = 0;
    const auto c = static_cast<std::int16_t>(colonne + 3);  // the date right of the number
    s_.ModD(v_.fins[k], "D", ligne, c, s_.WinCol(c), 10, v_.tr, 0, 0, "F", &no, "[]", "B");
    no = ds_.DateTexteNo(v_.fins[k]);
    if (v_.tr == kd_.FH()) {
      if (k == 1) return kDATDEBA;
      --v_.k;
      return kColonnes;
    }
    if (v_.tr == kd_.PH()) return k == 1 ? kDATD : kDATDEBA;
    if (TrimEnd(v_.fins[k]).empty()) {
      if (k == 1) return kColonnes;
      v_.nb = static_cast<std::int16_t>(k - 1);
      return kOK;
    }
    if ((v_.DRA == "D" && no > v_.noF) || no <= v_.noFins[k - 1]) {  // asked again, saying why
      s_.MotifRefus(no <= v_.noFins[k - 1]
                        ? "Fin de Colonne Incorrecte : apr\xE8s " + v_.fins[k - 1]
                        : "Fin de Colonne Incorrecte : au Plus Tard le " + v_.o.DATF);
      return kColonnes;
    }
    v_.noFins[k] = no;
    std::int32_t mois = 0, jours = 0;
    ds_.EcartDates(v_.fins[k - 1], v_.fins[k], mois, jours);
    s_.AfficheCentre(s_.NbLigne() - 2, "N",
                     " " + std::to_string(mois) + " Mois" + " " + std::to_string(jours) + " Jours");
    if (k == v_.maxCol) {
      v_.nb = v_.maxCol;
      return kOK;
    }
    if (v_.fins[k + 1].empty()) {
      v_.fins[k + 1] = ds_.TexteNoJour(ds_.AjoutMois(no, mois) + jours);
      std::int16_t l2 = 0, c2 = 0;
      Cellule(static_cast<std::int16_t>(k + 1), l2, c2);
      s_.Affiche(l2, static_cast<std::int16_t>(c2 + 3), "B", v_.fins[k + 1]);
    }
    ++v_.k;
    return kColonnes;
  }

  Champ Confirmation() {
    s_.SaisL("OK", v_.OK, v_.tr, "B");
    if (v_.OK && !EstSortie(v_.tr)) return kFin;
    if (EstAbandon(v_.tr)) return kQuitte;
    v_.k = 1;
    return kColonnes;
  }

  CgData& d_;
  KySaisie& s_;
  SaisieAcd& v_;
  KyDec kd_;
  DateService ds_;
};

}  // namespace

void EdtAcd(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = "ANALYSE DES COMPTES PAR DATE";
  std::string liste;
  if (!Comptes(d, liste)) return;
  SaisieAcd v;
  v.o.DATD = kd.DateDebExer();
  v.o.DATF = kd.DateFinExer();
  v.noD = ds.DateTexteNo(v.o.DATD);
  v.noF = ds.DateTexteNo(v.o.DATF);
  EcranAcd ecran(d, s, v);
  ecran.Affiche();
  if (!ecran.Saisie()) return;
  std::vector<std::int32_t> bornes(v.noFins.begin() + 1, v.noFins.begin() + 1 + v.nb);
  ColonnesAcd c = ColonnesAcd::Cree(v.noDA, bornes, v.DRA);
  EdtAcdBornes(d, liste, v.o, c, v.SP, v.SANA ? v.codes : "", v.developpes);
}

// ---- Due-date schedule
// ----------------------------------------------------------------------------

void EdtEch(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = "EDITION DE L'ECHEANCIER";
  std::string liste;
  if (!Comptes(d, liste)) return;
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer(), DATARECH;
  bool LET = false, OK = true;
  std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF), noR = 0;
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l =
      "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML],[LET,MOUVEMENTS LETTRES,B],"
      "[DATARECH,DATE D'ECHEANCE,D],[OK,O.K,B]]";
  s.Mates(l);
  s.ConsDon("DATD", DATD);
  s.ConsDon("DATF", DATF);
  s.ConsDon("LET", ON(LET));
  s.ConsDon("OK", ON(OK));
  int champ = 0;
  std::int16_t tr = 0;
  while (champ < 5) {
    if (kd.AbandonSaisie()) return;
    switch (champ) {
      case 0:
        s.SaiD("DATD", DATD, tr, noD, "B");
        if (EstSortie(tr)) return;
        noD = ds.DateTexteNo(DATD);
        champ = 1;
        break;
      case 1:
        s.SaiD("DATF", DATF, tr, noF, "B");
        noF = ds.DateTexteNo(DATF);
        if (EstRetour(tr)) {
          champ = 0;
        } else if (noD <= noF) {
          champ = 2;
        } else {
          s.MotifRefus(kMotifFinAvantDebut);
        }
        break;
      case 2:
        s.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
        s.SaisL("LET", LET, tr, "B");
        s.MesSD("LET", "N", "");  // the help goes with the question
        champ = tr == kd.FH() ? 1 : tr == kd.PH() ? 0 : 3;
        break;
      case 3:
        if (DATARECH.empty()) DATARECH = DATD;
        s.SaiD("DATARECH", DATARECH, tr, noR, "B");
        noR = ds.DateTexteNo(DATARECH);
        if (tr == kd.FH()) {
          champ = 2;
        } else if (tr == kd.PH()) {
          champ = 0;
        } else if (noR > 0) {
          champ = 4;
        }
        break;
      case 4:
        s.SaisL("OK", OK, tr, "B");
        if (EstAbandon(tr)) return;
        champ = OK && !EstRetour(tr) ? 5 : 3;
        break;
    }
  }
  EdtEchBornes(d, liste, DATD, DATF, LET, DATARECH);
}

// ---- Change of a due/value date
// -------------------------------------------------------------------

std::int32_t TrouveMouvement(CgData& d, const std::string& Journal, std::int32_t Ordre,
                             std::int32_t Mvt) {
  if (Ordre < 1 || Ordre > kOrdreMax || Mvt < 1 || Mvt > kMvtMax) return 0;
  const std::string cle = KyNbCh::FCG(Journal, 6, true) + PackOrdMvt(Ordre, 3) + PackOrdMvt(Mvt, 2);
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(d.NBa(CgIndex::Ecrno), cle, e, st);
  if (st != 0) return 0;
  d.Lire(CgFile::Ecrit, e);
  return e;
}

void ModifieEcheance(CgData& d, std::int32_t E, const std::string& Date) {
  const std::string stocke = DateService().DateTexteStock(Date);  // a wrong date throws first
  UpdateNotices notices;
  d.Lire(CgFile::Ecrit, E);
  d.buf.DATEVM = stocke;
  d.Ecrire(CgFile::Ecrit, E);
}

void ModEV(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  const std::string titre = "MODIFICATION DATE ECHEANCE VALEUR";
  std::string journal, ordre, mvt, date;
  int champ = 0;
  std::int16_t tr = 0;
  std::int32_t e = 0, no = 0;
  std::string fait;  // what the last change did, said on the fresh screen
  for (;;) {
    s.EffaceEcran(false);
    s.Titre(titre);
    std::string l =
        "[[CODJAM,CODE DU JOURNAL,A,6],[NOEC,NUMERO D'ORDRE DE L'ECRITURE,A,6],"
        "[NOMEC,NUMERO D'ORDRE DU MOUVEMENT,A,5],[DATEVM,DATE ECHEANCE/VALEUR,D]]";
    s.Mates(l);
    s.DimensionFeuille(static_cast<std::int16_t>(s.NbLigne() + 1), 80);
    s.ConsDon("CODJAM", journal);
    s.ConsDon("NOEC", ordre);
    s.ConsDon("NOMEC", mvt);
    if (!fait.empty()) s.MesBasEcran("B", fait);
    fait.clear();
    bool ecrit = false;
    while (!ecrit) {
      if (kd.AbandonSaisie()) return;
      switch (champ) {
        case 0:
          s.Sai("CODJAM", journal, tr, false, "[]", "B");
          if (EstSortie(tr) || TrimEnd(journal).empty()) return;
          KyNbCh::MinMaj(journal);  // journal codes are kept in capitals
          s.ConsDon("CODJAM", journal);
          {
            bool connu = false;
            std::string cle = TrimEnd(journal);
            cle.resize(6, ' ');
            KyBa().LectCle(d.NBa(CgIndex::Ja), cle, d.NF(CgFile::Ja), connu);
            if (!connu) {  // asked again before any number is typed
              s.MotifRefus("Journal " + TrimEnd(journal) + " Inconnu (Raccourci JA)");
              break;
            }
          }
          champ = 1;
          break;
        case 1:
          s.Sai("NOEC", ordre, tr, false, "[]", "B");
          if (EstRetour(tr)) {
            champ = 0;
          } else if (!Numero(ordre, kOrdreMax)) {
            s.MesBasEcran("R", "Numéro d'Ordre de l'Ecriture de 1 à 16777215"_cp);
          } else {
            champ = 2;
          }
          break;
        case 2:
          s.Sai("NOMEC", mvt, tr, false, "[]", "B");
          if (tr == kd.FH()) {
            champ = 1;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else if (!Numero(mvt, kMvtMax)) {
            s.MesBasEcran("R", "Numéro d'Ordre du Mouvement de 1 à 65535"_cp);
          } else {
            e = TrouveMouvement(d, journal, *Numero(ordre, kOrdreMax), *Numero(mvt, kMvtMax));
            if (e == 0) {
              s.MesBasEcran("R", "Aucun Mouvement " + TrimEnd(mvt) + " dans l'Ecriture " +
                                     TrimEnd(ordre) + " du Journal " + TrimEnd(journal));
              champ = 0;
              break;
            }
            date = ds.DateStockTexte(d.buf.DATEVM);
            s.ConsDon("DATEVM", date);
            AffMvt(d);
            champ = 3;
          }
          break;
        case 3:
          s.SaiD("DATEVM", date, tr, no, "B");
          if (tr == kd.FH()) {
            champ = 2;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else if (!EstAbandon(tr)) {
            ModifieEcheance(d, e, date);
            fait = "Mouvement "_cp + TrimEnd(mvt) + " de l'Ecriture " + TrimEnd(ordre) +
                   " du Journal " + TrimEnd(journal) + " Enregistré : Echéance/Valeur "_cp +
                   (TrimEnd(date).empty() ? "Aucune"_cp : TrimEnd(date));
            champ = 0;
            ecrit = true;
          }
          break;
      }
    }
  }
}

}  // namespace ky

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

void EdtAcd(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = "ANALYSE DES COMPTES PAR DATE";
  std::string liste;
  if (!Comptes(d, liste)) return;
  OptionsAcd o;
  o.DATD = kd.DateDebExer();
  o.DATF = kd.DateFinExer();
  bool SANA = false, SP = false, OK = true;
  std::string DRA = "E", DATDEBA, codes = "[]", developpes = "[]";
  std::int32_t noD = ds.DateTexteNo(o.DATD), noF = ds.DateTexteNo(o.DATF), noDA = 0;
  std::array<std::string, 11> fins;  // the end date typed in each date column
  std::array<std::int32_t, 11> noFins{};
  const bool ana = CgInterrupteurs().GestionAna;

  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l = kChampsAcd;
  s.Mates(l);
  std::string tab =
      "[[ 1,DATE FIN,12],[ 2,DATE FIN,12],[ 3,DATE FIN,12],[ 4,DATE FIN,12],"
      "[ 5,DATE FIN,12]]";
  s.AffPos(11, 1);
  s.AffTab(2, tab);
  const auto cellule = [&](std::int16_t k, std::int16_t& ligne, std::int16_t& colonne) {
    std::int16_t r = 0, c = 0;
    PosColAcd(k, r, c);
    ligne = s.LTab(r);
    colonne = s.CTab(" " + std::to_string(c));
  };
  for (std::int16_t k = 1; k <= 10; ++k) {
    std::int16_t ligne = 0, colonne = 0;
    cellule(k, ligne, colonne);
    s.Affiche(ligne, colonne, "I", KyNbCh::FZeroDev(k, 2));
  }
  s.ConsDon("DATD", o.DATD);
  s.ConsDon("DATF", o.DATF);
  s.ConsDon("SANA", ON(SANA));
  s.ConsDon("LET", ON(o.LET));
  s.ConsDon("DETMVT", ON(o.DETMVT));
  s.ConsDon("DRA", DRA);
  s.ConsDon("OK", ON(OK));

  enum { kDATD, kDATF, kSANA, kLET, kDETMVT, kDRA, kDATDEBA, kSP, kColonnes, kOK, kFin };
  int champ = kDATD;
  std::int16_t tr = 0, k = 1, maxCol = 3, nb = 0;
  while (champ != kFin) {
    if (kd.AbandonSaisie()) return;
    const bool haut = tr == kd.FH();
    switch (champ) {
      case kDATD:
        s.SaiD("DATD", o.DATD, tr, noD, "B");
        if (EstSortie(tr)) return;
        noD = ds.DateTexteNo(o.DATD);
        champ = kDATF;
        break;
      case kDATF:
        s.SaiD("DATF", o.DATF, tr, noF, "B");
        noF = ds.DateTexteNo(o.DATF);
        if (EstRetour(tr)) {
          champ = kDATD;
        } else if (noD <= noF) {
          champ = kSANA;
        } else {
          s.MotifRefus(kMotifFinAvantDebut);
        }
        break;
      case kSANA:
        if (!ana) {
          SANA = false;
          s.ConsDon("SANA", "N");
          champ = haut ? kDATF : kLET;
          break;
        }
        s.MesSD("SANA", "N", "Limiter La Consultation à certains Codes Analytique"_cp);
        s.SaisL("SANA", SANA, tr, "B");
        if (tr == kd.FH()) {
          champ = kDATF;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else if (!SANA) {
          codes = developpes = o.ListeAna = "[]";
          champ = kLET;
        } else {
          SelectionArbAna sel;
          if (ChoixSelectionAna(d, "Codes Analytiques à Editer Cpt "_cp + d.buf.NCPC, sel)) {
            codes = sel.codes;
            developpes = sel.developpes;
            o.ListeAna = sel.internes;
            champ = kLET;
          }
        }
        break;
      case kLET:
        s.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
        s.SaisL("LET", o.LET, tr, "B");
        s.MesSD("LET", "N", "");  // the help goes with the question
        if (tr == kd.FH()) {
          champ = kSANA;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else {
          champ = kDETMVT;
        }
        break;
      case kDETMVT:
        // Under the label, not the value: from the value's column the hint would pass the
        // right edge of a terminal of 100 columns and the whole screen would move left.
        s.MesSR("DETMVT", "N", "OUI Orientation Paysage Recommandé"_cp);
        s.SaisL("DETMVT", o.DETMVT, tr, "B");
        if (tr == kd.FH()) {
          champ = kLET;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else {
          champ = kDRA;
        }
        break;
      case kDRA:
        s.MesSR("DRA", "N", "E Classement sur la Date d'Echéance/Valeur - D Date du Mouvement"_cp);
        s.Sai("DRA", DRA, tr, false, "[]", "B");
        if (tr == kd.FH()) {
          champ = kLET;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else if (DRA == "D" || DRA == "E") {
          maxCol = o.DETMVT ? 3 : 5;
          s.AfficheCentre(14, "N",
                          std::string("Orientation Portrait") +
                              (o.DETMVT ? " - Détail Mvts"_cp : " - Pas Détail"_cp) +
                              " - Nb Max Colonnes " + std::to_string(maxCol));
          champ = kDATDEBA;
        }
        break;
      case kDATDEBA:
        if (DATDEBA.empty() && kd.Dat().size() > 2) DATDEBA = "01" + kd.Dat().substr(2);
        s.SaiD("DATDEBA", DATDEBA, tr, noDA, "B");
        noDA = ds.DateTexteNo(DATDEBA);
        if (tr == kd.FH()) {
          champ = kDRA;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else if (noDA > 0) {
          champ = kSP;
        }
        break;
      case kSP: {
        // What the listing's last column holds, said before it is chosen: the account's balance
        // only on the running balance lines (on its own line, the amounts dated after the last
        // date column), under the confirmation, where the line stands whole.
        std::int32_t ligneOk = 0, colonneOk = 0;
        s.PosAffRub("OK", ligneOk, colonneOk);
        s.AfficheCentre(ligneOk + 1, "N",
                        "Derni\xE8re Colonne : Solde du Cpt sur les Lignes Solde Cumul\xE9 "
                        "Seulement");
        s.SaisL("SP", SP, tr, "B");
        if (tr == kd.FH()) {
          champ = kDATDEBA;
        } else if (tr == kd.PH()) {
          champ = kDATD;
        } else {
          // Column 1 proposed to end on the last day of the analysis's first month.
          fins[0] = ds.TexteNoJour(noDA - 1);
          noFins[0] = noDA - 1;
          if (fins[1].empty()) {
            std::int32_t no = 0;
            ds.FinMois(DATDEBA, fins[1], no);
          }
          k = 1;
          champ = kColonnes;
        }
        break;
      }
      case kColonnes: {
        std::int16_t ligne = 0, colonne = 0;
        cellule(k, ligne, colonne);
        std::int32_t no = 0;
        const auto c = static_cast<std::int16_t>(colonne + 3);  // the date right of the number
        s.ModD(fins[k], "D", ligne, c, s.WinCol(c), 10, tr, 0, 0, "F", &no, "[]", "B");
        no = ds.DateTexteNo(fins[k]);
        if (tr == kd.FH()) {
          if (k == 1) {
            champ = kDATDEBA;
          } else {
            --k;
          }
          break;
        }
        if (tr == kd.PH()) {
          champ = k == 1 ? kDATD : kDATDEBA;
          break;
        }
        if (TrimEnd(fins[k]).empty()) {
          if (k > 1) {
            nb = static_cast<std::int16_t>(k - 1);
            champ = kOK;
          }
          break;
        }
        if ((DRA == "D" && no > noF) || no <= noFins[k - 1]) {  // asked again, saying why
          s.MotifRefus(no <= noFins[k - 1]
                           ? "Fin de Colonne Incorrecte : apr\xE8s " + fins[k - 1]
                           : "Fin de Colonne Incorrecte : au Plus Tard le " + o.DATF);
          break;
        }
        noFins[k] = no;
        std::int32_t mois = 0, jours = 0;
        ds.EcartDates(fins[k - 1], fins[k], mois, jours);
        s.AfficheCentre(
            s.NbLigne() - 2, "N",
            " " + std::to_string(mois) + " Mois" + " " + std::to_string(jours) + " Jours");
        if (k == maxCol) {
          nb = maxCol;
          champ = kOK;
          break;
        }
        if (fins[k + 1].empty()) {
          fins[k + 1] = ds.TexteNoJour(ds.AjoutMois(no, mois) + jours);
          std::int16_t l2 = 0, c2 = 0;
          cellule(static_cast<std::int16_t>(k + 1), l2, c2);
          s.Affiche(l2, static_cast<std::int16_t>(c2 + 3), "B", fins[k + 1]);
        }
        ++k;
        break;
      }
      case kOK:
        s.SaisL("OK", OK, tr, "B");
        if (OK && !EstSortie(tr)) {
          champ = kFin;
        } else if (EstAbandon(tr)) {
          return;
        } else {
          k = 1;
          champ = kColonnes;
        }
        break;
    }
  }
  std::vector<std::int32_t> bornes(noFins.begin() + 1, noFins.begin() + 1 + nb);
  ColonnesAcd c = ColonnesAcd::Cree(noDA, bornes, DRA);
  EdtAcdBornes(d, liste, o, c, SP, SANA ? codes : "", developpes);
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

// The batch of letters: the selection of accounts and the run's parameters, then account after
// account the movements gathered, the letter's order, address and due date, its copies, its
// posting and the letter marks of its movements; the interface buffer ended and its integration
// chained. What a stop leaves is told at the top of courrier.h.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_refusals.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/pdf/courrier_pdf.h"
#include "ledger/letters/template/modele.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/object.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr char kTitre[] = "Courriers Comptables";
constexpr std::size_t kLongListeCourriers = 20;  // the letter list of a movement

// The batch under way: whether it opened the buffer, and what became of each account's mail.
struct Lot {
  bool tampon = false;
  std::string refus;  // a posting the buffer refused
  std::vector<std::string> envoyes, nonEnvoyes;
};
Lot& LotEnCours() {
  static Lot l;
  return l;
}

// <company folder><code>Courrier.Jnl: present while a batch writes the buffer; it holds the
// buffer's name in the company folder, then "Marque=<the batch's mark>". The batch writes its
// mark in <company folder><code>Courrier.Marque before the journal; a journal is acted on only
// when that mark is its own.
std::string JournalCourriers() { return KyDec().DirEnt() + KyDec().Cp() + "Courrier.Jnl"; }
std::string MarqueCourriers() { return KyDec().DirEnt() + KyDec().Cp() + "Courrier.Marque"; }
constexpr char kPrefixeMarque[] = "Marque=";

[[noreturn]] void JournalRefuse(const std::string& pourquoi) {
  throw RecoveryRefused("Journal des Courriers Refusé : "_cp + JournalCourriers() + " - " +
                            pourquoi + ". Aucun fichier n'a été modifié."_cp,
                        "EditCour");
}

// The end of a batch's journal: the journal, then its mark.
void SupprimeJournal() {
  RecordFileService rf;
  rf.SupprimeFichier(JournalCourriers());
  rf.SupprimeFichier(MarqueCourriers());
}

// The batch writes its buffer under <code>TampCG.Cou, one letter a commit, and puts it in place
// of <code>TampCG.Dat at its end (or its resume does): the company's buffer is never seen cut
// short, and no other writer empties the letters of a batch that stopped.
constexpr char kExtLot[] = ".Cou";

std::string Boite(const std::string& type, const std::string& texte, const std::string& focus) {
  return BoiteMessage(type, kTitre, texte, focus);
}

// The buffer opened at the first letter that posts, once the journal says that this batch
// writes it. False when it cannot be.
bool OuvreTampon() {
  Lot& lot = LotEnCours();
  if (lot.tampon) return true;
  RecordFileService rf;
  const std::string jnl = JournalCourriers();
  const std::string marque = NewRunMark();
  if (const int err = WriteRunMark(MarqueCourriers(), marque); err != 0) {
    throw KyError(kErrPathAccess,
                  "Impossible d'Ecrire "_cp + MarqueCourriers() + " : " +
                      std::error_code(err, std::generic_category()).message(),
                  "EditCour");
  }
  std::int16_t c = 0;
  rf.OuvseqNouveau(jnl + ".tmp", c);
  rf.EcrireFichSeq(c, std::filesystem::path(CheminTampCGSous(kExtLot)).filename().string());
  rf.EcrireFichSeq(c, kPrefixeMarque + marque);
  rf.CloDonnee(c);
  rf.RemplaceFichier(jnl + ".tmp", jnl);
  if (!OuvTampCGEntierSous(kExtLot)) {
    SupprimeJournal();
    return false;
  }
  lot.tampon = true;
  return true;
}

// The template of a letter loaded; one longer than the table is printed cut, which is said.
void ChargeModele(const std::string& nom) {
  if (!LectModele(nom)) {
    SystemFileService().Anomalie("Modèle "_cp + nom + " de plus de " +
                                     std::to_string(kLignesModeleMax) +
                                     " Lignes : les Suivantes ne sont pas Imprimées"_cp,
                                 "EDTCOUR", true);
  }
}

double Val(const std::string& s) { return std::strtod(Trim(s).c_str(), nullptr); }

// One movement (in the Ecrit buffers, record e) added to the selection.
void Ajoute(CgData& d, SelectionCourrier& s, std::int32_t e, const std::string& type) {
  BracketListService bl;
  DateService ds;
  bl.AdjQList(s.mvts, std::to_string(e));
  std::string texte;
  std::int32_t echeance = 0;
  ds.DateStockNo(d.buf.DATEVM, texte, echeance);
  s.echeance = std::max(s.echeance, echeance);
  const double m = KyNbCh::CVD(d.buf.MTM);
  if (d.buf.SENSM == "D") {
    s.debit = KyNbCh::FA(s.debit + m, 2);
  } else {
    s.credit = KyNbCh::FA(s.credit + m, 2);
  }
  std::string lettres = Trim(d.buf.LCOURM);
  if (lettres.empty()) lettres = "[]";
  const std::int32_t n = bl.NbListe(lettres);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string el;
    bl.ElemListe(lettres, i, el);
    if (el.size() >= 4 && el.compare(0, 3, type) == 0) {
      const std::string o = el.substr(el.size() - 1);
      if (o > s.ordre) s.ordre = o;
    }
  }
}

// The selection's totals shown under the account (the letter's amount already retained).
void Totaux(KySaisie& ks, std::int32_t ligne, const SelectionCourrier& s) {
  ContexteCourrier& cc = Courrier();
  std::string debit, credit;
  KyNbCh::ChaiNum(s.debit, 2, debit);
  KyNbCh::ChaiNum(s.credit, 2, credit);
  const double solde = s.Solde();
  ks.EffaceLignes(static_cast<std::int16_t>(ligne + 1), static_cast<std::int16_t>(ligne + 3));
  ks.AffPos(ligne + 1, 1);
  std::string l = s.mvts != "[]"
                      ? "[Cumul : Débit "_cp + debit + " Crédit "_cp + credit + " - Solde " +
                            cc.MontantCourrier + " " + LibSens(SensMt(solde, false)) + "]"
                      : "[Pas de Mouvement d'après les bornages indiqués]"_cp;
  ks.AffBloc("B", l, "D", false, true, false);
}

// The letter marks of the letter's movements: the element of the type replaced by the type and
// order, or added. A list that would not fit its field is left as it is, with an anomaly.
void Marque(CgData& d, const std::string& mvts, const std::string& type, const std::string& ordre) {
  BracketListService bl;
  const std::int32_t n = bl.NbListe(mvts);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    bl.ElemListe(mvts, i, no);
    const std::int32_t e = std::atoi(no.c_str());
    d.Lire(CgFile::Ecrit, e);
    std::string liste = Trim(d.buf.LCOURM);
    if (liste.empty()) liste = "[]";
    const std::int32_t m = bl.NbListe(liste);
    bool remplace = false;
    for (std::int32_t j = 1; j <= m && !remplace; ++j) {
      std::string el;
      bl.ElemListe(liste, j, el);
      if (el.size() >= 3 && el.compare(0, 3, type) == 0) {
        bl.RempList(liste, j, type + ordre);
        remplace = true;
      }
    }
    if (!remplace) bl.AdjQList(liste, type + ordre);
    if (liste.size() > kLongListeCourriers) {
      SystemFileService().Anomalie("Liste des Courriers du Mouvement "_cp + no + " Pleine : " +
                                       Trim(d.buf.LCOURM) + " - " + type + ordre + " non Noté"_cp,
                                   "EDTCOUR", true);
      continue;
    }
    d.buf.LCOURM = FitLeft(liste, kLongListeCourriers);
    d.Ecrire(CgFile::Ecrit, e);
  }
}

}  // namespace

double SelectionCourrier::Solde() const { return KyNbCh::FA(debit - credit, 2); }

SelectionCourrier SelectionCompte(CgData& d, const std::string& compte, bool LET) {
  ContexteCourrier& cc = Courrier();
  DateService ds;
  KyBa ba;
  BracketListService bl;
  SelectionCourrier s;
  const std::string type = FitLeft(d.buf.CODCOUR, 3);
  const std::string journaux = Trim(d.buf.LJALCOUR);
  const bool lettrable = d.buf.CPTLET == "O";
  const std::string prefixe = "O" + FitLeft(compte, 10);
  std::string cle = prefixe;
  std::int32_t e = 0;
  std::int16_t st = 0;
  for (ba.RGen(d.NBa(CgIndex::Ecrcpt), cle, e, st);
       st == 0 && cle.compare(0, prefixe.size(), prefixe) == 0;
       ba.Suiv(d.NBa(CgIndex::Ecrcpt), cle, e, st)) {
    d.Lire(CgFile::Ecrit, e);
    std::string texte;
    std::int32_t jour = 0, lettre = 0, echeance = 0;
    ds.DateStockNo(d.buf.DATM, texte, jour);
    if (jour > cc.DATF) break;
    if (jour < cc.DATD) continue;
    ds.DateStockNo(d.buf.DATLETM, texte, lettre);
    ds.DateStockNo(d.buf.DATEVM, texte, echeance);
    if (lettrable && !LET && lettre > 0) continue;
    if (echeance != 0 &&
        ((cc.DATEVD > 0 && echeance < cc.DATEVD) || (cc.DATEVF > 0 && echeance > cc.DATEVF))) {
      continue;
    }
    if (!journaux.empty() && journaux != "[]" && !bl.DansList(journaux, Trim(d.buf.CODJAM))) {
      continue;
    }
    Ajoute(d, s, e, type);
  }
  return s;
}

SelectionCourrier SelectionChoisie(CgData& d, const std::string& choisis, const std::string& type) {
  BracketListService bl;
  SelectionCourrier s;
  const std::int32_t n = bl.NbListe(choisis);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    bl.ElemListe(choisis, i, no);
    d.Lire(CgFile::Ecrit, std::atoi(no.c_str()));
    Ajoute(d, s, std::atoi(no.c_str()), FitLeft(type, 3));
  }
  return s;
}

void RetientSelection(const SelectionCourrier& s) {
  ContexteCourrier& cc = Courrier();
  cc.MvtsChoisis = s.mvts;
  KyNbCh::ChaiNum(std::fabs(s.Solde()), 2, cc.MontantCourrier);
}

RefusCourrier VerdictSelection(const SelectionCourrier& s, const std::string& tendance) {
  if (s.Vide()) return RefusCourrier::SansMouvement;
  const std::string sens = TrimEnd(tendance);
  if ((sens == "D" || sens == "C") && SensMt(s.Solde(), false) != sens) {
    return RefusCourrier::SoldeIncompatible;
  }
  return RefusCourrier::Aucun;
}

std::string OrdrePropose(const SelectionCourrier& s, const std::string& ordres, std::int32_t nb) {
  BracketListService bl;
  std::int32_t p = s.ordre.empty() ? 0 : bl.PosListe(ordres, s.ordre);
  p = std::min(p + 1, std::max<std::int32_t>(nb, 1));
  std::string propose;
  bl.ElemListe(ordres, p, propose);
  return propose;
}

double MontantPoste(const CgData& d, bool circulaire, double montant) {
  const CgBuffers& b = d.buf;
  if (circulaire || b.CPTCOUR != "O" || KyNbCh::Zero(montant, 2)) return 0;
  return b.SENSCPTCOUR == "D" ? montant : -montant;
}

void SelMvtCour(CgData& d, std::string& Offerts, std::string& Choisis) {
  BracketListService bl;
  DateService ds;
  KyDec kd;
  const std::string entree = Offerts;
  std::string lignes = "[]";
  while (bl.NbListe(Offerts) > 0) {
    std::string no;
    bl.PremList(Offerts, no);
    d.Lire(CgFile::Ecrit, std::atoi(no.c_str()));
    std::string ordre, mvt;
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, mvt);
    std::string texte;
    std::int32_t jour = 0;
    ds.DateStockNo(d.buf.DATM, texte, jour);
    std::string libelle;
    bl.ElemListe(ListeLibEcr(d), 1, libelle);
    std::string ana(6, ' ');
    if (d.buf.CAIM.size() == 2 && d.buf.CAIM != "  " && LectCIAna(d, d.buf.CAIM, true)) {
      ana = FitLeft(d.buf.CACG, 6);
    }
    std::string montant;
    KyNbCh::FormNum(KyNbCh::CVD(d.buf.MTM), 2, 13, true, montant);
    std::string ligne = "[]";
    for (const std::string& v :
         {KyNbCh::FCD(mvt, 5), ds.DateCourte(texte), FitLeft(d.buf.NCM, 10), libelle, ana,
          std::string(d.buf.SENSM), KyNbCh::FCD(montant, 13)}) {
      bl.AdjQList(ligne, v);
    }
    bl.AdjQList(lignes, ligne);
  }
  auto choix = std::dynamic_pointer_cast<KyChoix>(kd.DllChoix());
  if (!choix) choix = std::make_shared<KyChoix>();
  std::string lec = "[]";
  // On a narrow terminal the analytic code under the account, the labels wrapped: the amounts
  // stand whole.
  std::string entete =
      "[[D,7,Mouvt],[G,8,Date],[G,10,No Compte,NF],[G,40,Libellé],[G,6,Anal,NF],"
      "[C,1,Sens,NF],[D,13,Montant,NF]]"_cp;
  ListeALEcran(entete, lignes, 4, {{3, 5}});
  choix->SelectList("Selection des Mouvements Compte " + d.buf.NCPC + " " + d.buf.NOMPC, entete,
                    lignes, lec, true);
  std::vector<int> numeros;
  const std::int32_t n = bl.NbListe(lec);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    bl.ElemListe(lec, i, no);
    numeros.push_back(std::atoi(no.c_str()));
  }
  std::sort(numeros.begin(), numeros.end());
  Choisis = "[]";
  for (const int p : numeros) {
    std::string no;
    bl.ElemListe(entree, p, no);
    if (!no.empty()) bl.AdjQList(Choisis, no);
  }
}

void EditCourCpt(CgData& d, bool EDTAUTO, std::int16_t& TR, bool LET, std::int16_t NbEx,
                 bool GESTORD, const std::string& LOrdres, std::int32_t NbOrdres,
                 std::string& NomModele) {
  KyDec kd;
  KySaisie ks;
  KyBa ba;
  BracketListService bl;
  DateService ds;
  RecordFileService rf;
  ContexteCourrier& cc = Courrier();
  const std::string type = FitLeft(d.buf.CODCOUR, 3);
  const bool circulaire = d.buf.TENDCOUR == "R";
  ks.EffaceEcran(false);
  ks.Titre("EDITION DU COURRIER " + TrimEnd(d.buf.CODCOUR));
  std::string champs =
      "[@COL1,[N,NO OU NOM DU COMPTE,A,40],[SELMVT,SELECTION DE MOUVEMENTS,B],[ORDCOUR,ORDRE DU "
      "COURRIER,A,1],[CREADR,CREATION DE L'ADRESSE,B],[ECHVAL,DATE ECHEANCE/VALEUR,D]]";
  ks.Mates(champs);
  std::int32_t ligne = 0;
  ks.PosAff(ligne);
  std::string compte = TrimEnd(d.buf.NCPC);
  ks.ConsDon("N", compte);
  ks.MesSD("N", "N", TrimEnd(d.buf.NOMPC));
  ks.ConsDon("SELMVT", "N");
  const auto saute = [&] {
    if (TR != kd.F2()) TR = kd.F3();
  };
  SelectionCourrier sel;
  std::string ordre = d.buf.ORDCOUR;
  enum {
    kCompte,
    kScan,
    kSelMvt,
    kOrdre,
    kAdresse,
    kEcheance,
    kImpression
  } etape = circulaire ? kAdresse : kCompte;
  if (circulaire) {
    // A circular letter cites no movement: nothing of another account's letter is used.
    cc.MvtsChoisis = "[]";
    cc.MontantCourrier = "0.00";
  }
  for (;;) {
    switch (etape) {
      case kCompte: {
        if (!EDTAUTO) {
          bool choisi = false;
          std::string nom;
          std::int16_t t = 0;
          SaiPC(d, "N", compte, true, t, "", true, choisi, nom);
          if (EstAbandon(t)) {
            TR = kd.F10();
            return;
          }
          if (EstRetour(t) || Trim(compte).empty()) {
            TR = kd.F10();
            return;
          }
          compte = TrimEnd(d.buf.NCPC);
          ks.MesSD("N", "N", TrimEnd(d.buf.NOMPC));
        }
        if (Trim(compte).empty()) {
          TR = kd.F10();
          return;
        }
        etape = kScan;
        break;
      }
      case kScan: {
        sel = SelectionCompte(d, compte, LET);
        RetientSelection(sel);
        Totaux(ks, ligne, sel);
        if (sel.Vide()) {
          saute();
          return;
        }
        etape = kSelMvt;
        break;
      }
      case kSelMvt: {
        ks.MesSR("SELMVT", "B",
                 "F2 Précédent Cpt, F3 Prochain Cpt, F10 Retour au Menu, Flèche Haut Choisir un "
                 "Autre Cpt"_cp);
        bool choix = false;
        std::int16_t t = kd.CR();
        if (EDTAUTO) {
          ks.ConsDon("SELMVT", "N");
        } else {
          ks.SaisL("SELMVT", choix, t, "B");
          if (EstAbandon(t)) {
            TR = kd.F10();
            return;
          }
          if (EstRetour(t)) {
            etape = kCompte;
            break;
          }
          if (t == kd.F2() || t == kd.F3() || t == kd.F10()) {
            TR = t;
            return;
          }
        }
        if (choix) {
          std::string offerts = sel.mvts, choisis;
          SelMvtCour(d, offerts, choisis);
          sel = SelectionChoisie(d, choisis, type);
          RetientSelection(sel);
          Totaux(ks, ligne, sel);
          if (sel.Vide()) {
            if (EDTAUTO) {
              saute();
              return;
            }
            break;
          }
        }
        if (VerdictSelection(sel, d.buf.TENDCOUR) == RefusCourrier::SoldeIncompatible) {
          ks.MesAD("SELMVT", "B", "Solde Incompatible");
          if (EDTAUTO) {
            saute();
            return;
          }
          break;
        }
        ks.MesAD("SELMVT", "B", "");
        etape = kOrdre;
        break;
      }
      case kOrdre: {
        const bool saisi = GESTORD && !EDTAUTO;
        ordre = GESTORD ? OrdrePropose(sel, LOrdres, NbOrdres) : std::string(d.buf.ORDCOUR);
        ks.ConsDon("ORDCOUR", ordre);
        if (saisi) {
          std::int16_t t = 0;
          ks.Sai("ORDCOUR", ordre, t, false, "[]", "B");
          if (EstAbandon(t)) {
            TR = kd.F10();
            return;
          }
          if (t == kd.FH()) {
            etape = kSelMvt;
            break;
          }
          if (t == kd.PH()) {
            etape = kScan;
            break;
          }
        }
        bool trouve = false;
        ba.LectCle(d.NBa(CgIndex::Cour), type + FitLeft(ordre, 1), d.NF(CgFile::Cour), trouve);
        if (!trouve) {
          if (saisi) break;
          saute();
          return;
        }
        ks.MesSD("ORDCOUR", "N", ordre + " " + Trim(d.buf.NOMCOUR));
        if (GESTORD && NomFicModele(d) != NomModele) {
          NomModele = NomFicModele(d);
          ChargeModele(NomModele);
        }
        etape = kAdresse;
        break;
      }
      case kAdresse: {
        const std::string prefixe = FitLeft(compte, 10);
        std::string cle = prefixe;
        std::int32_t e = 0;
        std::int16_t st = 0;
        ba.RGen(d.NBa(CgIndex::Adrpc), cle, e, st);
        if (st == 0 && cle.compare(0, prefixe.size(), prefixe) == 0) {
          d.Lire(CgFile::Adrpc, e);
          etape = kEcheance;
          break;
        }
        bool creer = false;
        std::int16_t t = 0;
        ks.SaisL("CREADR", creer, t, "B");
        if (EstAbandon(t)) {
          TR = kd.F10();
          return;
        }
        if (!EDTAUTO && EstRetour(t)) {
          if (circulaire) {
            saute();
            return;
          }
          etape = t == kd.FH() ? kSelMvt : kScan;
          break;
        }
        if (creer) {
          const std::int32_t pc = rf.LocFich(d.NF(CgFile::Pc));
          std::string cpt = compte;
          ks.MemEcrSais();
          SaiAdrPC(d, cpt, true);
          ks.ResEcrSais();
          if (pc != 0) d.Lire(CgFile::Pc, pc);
          if (Trim(cpt).empty()) {
            if (circulaire) {
              saute();
              return;
            }
            etape = kSelMvt;
            break;
          }
        } else {
          d.Blank(CgFile::Adrpc);
        }
        etape = kEcheance;
        break;
      }
      case kEcheance: {
        cc.DateEchVal = sel.echeance > 0 ? ds.DateNoTexte(sel.echeance) : std::string();
        if (d.buf.GEVCOR == "O") {
          std::int16_t t = 0;
          std::int32_t no = sel.echeance;
          ks.SaiD("ECHVAL", cc.DateEchVal, t, no, "B");
          if (EstAbandon(t)) {
            TR = kd.F10();
            return;
          }
          if (!EDTAUTO && !circulaire && EstRetour(t)) {
            etape = t == kd.FH() ? kSelMvt : kScan;
            break;
          }
        }
        etape = kImpression;
        break;
      }
      case kImpression: {
        Lot& lot = LotEnCours();
        bool correct = false;
        std::string erreur;
        bool envoye = false, nonEnvoye = false;
        std::string motif;
        for (int k = 1; k <= NbEx; ++k) {
          std::string m;
          const EnvoiCourrier r = ImpCour(d, false, true, false, correct, erreur, k, &m);
          if (r == EnvoiCourrier::Envoye) envoye = true;
          if (r == EnvoiCourrier::NonEnvoye) {
            nonEnvoye = true;
            motif = m;
          }
        }
        if (cc.EnvoiPdf) {
          const std::string qui = TrimEnd(compte) + " " + TrimEnd(d.buf.NOMPC);
          if (nonEnvoye || !envoye) {
            lot.nonEnvoyes.push_back(qui + (motif.empty() ? "" : " : " + motif));
          } else {
            lot.envoyes.push_back(qui);
          }
        }
        // The posting and the marks of one letter reach the disk together.
        if (const double m = MontantPoste(d, circulaire, Val(cc.MontantCourrier)); m != 0) {
          std::string refus;
          if (!OuvreTampon()) {
            refus = "Fichier d'Interface Conservé"_cp;
          } else {
            refus = EnrTampCour(d.buf.CODJACOUR, d.buf.NCPC, d.buf.NOCOLCPTCOUR, d.buf.NOMPC,
                                cc.PieceCourrier, d.buf.NOMPC, m);
            if (refus.empty()) {
              refus = EnrTampCour(d.buf.CODJACOUR, d.buf.NOCPTCONTCOUR, d.buf.NOCOLCONTCOUR,
                                  "Nom de Compte A Modifier", cc.PieceCourrier, d.buf.NOMPC, -m);
            }
          }
          if (!refus.empty() && lot.refus.empty()) {
            lot.refus = TrimEnd(compte) + " : " + refus;
            SystemFileService().Anomalie("Courrier non Comptabilisé, Compte "_cp + lot.refus,
                                         "EDTCOUR", true);
          }
        }
        if (GESTORD && !circulaire) Marque(d, sel.mvts, type, FitLeft(ordre, 1));
        RecordFileService::FlushWriteBack();
        if (!circulaire) cc.MvtsChoisis = "[]";
        TR = kd.CR();
        if (!Trim(cc.PieceCourrier).empty()) {
          std::string suivant;
          bool echec = false;
          KyNbCh::SucAlphaChn(cc.PieceCourrier, suivant, echec);
          if (!echec) cc.PieceCourrier = suivant;
        }
        return;
      }
    }
  }
}

bool RepriseCourriers(CgData& d) {
  (void)d;
  RecordFileService rf;
  const std::string jnl = JournalCourriers();
  // Anything under the journal's name that is not a regular file was not left by a batch: it is
  // refused before the buffer is touched.
  struct stat st;
  if (::lstat(jnl.c_str(), &st) != 0) {
    rf.SupprimeFichier(MarqueCourriers());  // a batch stopped before its journal
    return false;
  }
  if (!S_ISREG(st.st_mode)) JournalRefuse("Lien ou Fichier Spécial"_cp);
  // Acted on only when the mark beside it is its own: a journal planted, copied with the
  // folder or written by an older build would end or replace the company's buffer.
  std::string texte;
  if (!ReadRegular(jnl, texte, 64 * 1024)) {
    JournalRefuse(UnreadableRecoveryCause(errno));
  }
  std::string marque;
  for (const std::string& l : RecoveryFileLines(texte)) {
    if (l.rfind(kPrefixeMarque, 0) == 0) marque = l.substr(std::string_view(kPrefixeMarque).size());
  }
  if (!IsRunMark(marque)) {
    JournalRefuse(
        "Journal Sans Marque du Lot qui l'a Ecrit (Version Antérieure ou Fichier "
        "Déposé)"_cp);
  }
  if (!RunMarkMatches(MarqueCourriers(), marque)) {
    JournalRefuse("La Marque "_cp + MarqueCourriers() + " n'est pas celle de ce Lot"_cp);
  }
  const std::string tamp = CheminTampCG();
  if (!TampCGOuvert()) {
    if (rf.ExisteFichier(CheminTampCGSous(kExtLot))) {
      // The buffer of a batch that stopped: every letter in it was written whole; it gets its end
      // record and takes the place of the company's buffer, once a buffer waiting there is
      // integrated (the journal stays until then).
      if (!AcheveTampCG(kExtLot)) return true;
    } else if (rf.ExisteFichier(tamp)) {
      // Written in place by an earlier version: a buffer left without its end record gets it.
      LecteurTamp lecteur;
      bool fin = true;
      if (lecteur.Ouvre(tamp)) {
        TampLigne l;
        while (lecteur.Suivante(l)) {
        }
        fin = lecteur.FinVue();
        lecteur.Ferme();
      }
      if (!fin) {
        std::int16_t c = 0;
        KyDec kd;
        rf.Donnee(false, kd.Cp() + "TampCG", kTampLongEnr, c, nullptr, {}, kd.DirEnt(), ".Dat");
        rf.EcrireFichier(c, rf.NbEnr(c) + 1, std::string(kTampLongEnr - 2, '\0') + "\r\n");
        rf.CloDonnee(c);
        rf.SynchroDisque();
      }
    }
  }
  SupprimeJournal();
  return EstCandidatTamp(tamp);
}

namespace {

// The end of a batch: the PDF batch closed, the buffer ended (and the integration chained) when
// it holds letters, what became of the mails told.
void FinLot(bool envoiPdf) {
  Lot& lot = LotEnCours();
  ContexteCourrier& cc = Courrier();
  RecordFileService rf;
  if (envoiPdf) ServicePdfMail().CloPdf();
  cc.EnvoiPdf = false;  // the editor's test print never mails
  if (lot.tampon) {
    const bool ecrit = CompteurTampCG() > 0;
    if (ecrit) {
      CloTampCG();
    } else {
      AbandonTampCG();
    }
    RecordFileService::FlushWriteBack();
    rf.SynchroDisque();
    SupprimeJournal();
    if (ecrit) {
      rf.FermeFichiers();
      KyDec().ProgAChainer() = "IntegCKy";
    }
  }
  if (envoiPdf) {
    std::string texte = std::to_string(lot.envoyes.size()) + " Courrier(s) Envoyé(s), "_cp +
                        std::to_string(lot.nonEnvoyes.size()) + " non Envoyé(s)."_cp;
    for (const std::string& c : lot.envoyes) texte += " @Envoyé@ "_cp + c + ".";
    for (const std::string& c : lot.nonEnvoyes) texte += " @Non Envoyé@ "_cp + c + ".";
    Boite("Information", texte, "Ok");
  }
  if (!lot.refus.empty()) {
    Boite("Critique",
          "Mouvement Refusé dans le Fichier d'Interface : "_cp + lot.refus +
              " - Les Courriers Suivants ne sont pas Comptabilisés"_cp,
          "Ok");
  }
  lot = Lot{};
}

// The types's orders (in key order) and whether one of them posts; false when the code has none.
bool OrdresDuType(CgData& d, const std::string& code, std::string& ordres, std::int32_t& nb,
                  bool& poste) {
  BracketListService bl;
  std::string liste;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Cour), FitLeft(code, 3), liste, false);
  nb = bl.NbListe(liste);
  if (nb == 0) return false;
  ordres = "[]";
  poste = false;
  for (std::int32_t i = 1; i <= nb; ++i) {
    std::string no;
    bl.ElemListe(liste, i, no);
    d.Lire(CgFile::Cour, std::atoi(no.c_str()));
    bl.AdjQList(ordres, d.buf.ORDCOUR);
    poste = poste || d.buf.CPTCOUR == "O";
  }
  std::string premier;
  bl.ElemListe(ordres, 1, premier);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Cour), FitLeft(code, 3) + FitLeft(premier, 1), d.NF(CgFile::Cour),
                 trouve);
  if (!trouve) {
    SystemFileService().Anomalie(FitLeft(code, 3) + premier + "Inconnu", "EDTCOUR", true);
  }
  return true;
}

}  // namespace

void EditCour(CgData& d) {
  KyDec kd;
  KySaisie ks;
  KyBa ba;
  BracketListService bl;
  DateService ds;
  ContexteCourrier& cc = Courrier();
  RecreeLignesModele();
  NbLignesModele() = 0;
  kd.NCE() = kTitre;
  LotEnCours() = Lot{};
  bool attente = false;
  try {
    attente = RepriseCourriers(d);
  } catch (const RecoveryRefused& e) {
    Boite("Critique", e.Description(), "Ok");
    return;
  }
  if (attente || EstCandidatTamp(CheminTampCG())) {
    // Letters posted by a batch that stopped are integrated before any other.
    Boite("Avertissement",
          "Le fichier d'interface @"_cp + CheminTampCG() +
              "@ contient des écritures non intégrées : il doit être intégré avant l'Edition des "
              "Courriers. L'Intégration va être lancée."_cp,
          "Ok");
    RecordFileService().FermeFichiers();
    kd.ProgAChainer() = "IntegCKy";
    return;
  }
  for (;;) {
    // 2. The accounts.
    std::string options = "[MVT]", L = "[]";
    std::int16_t tr = 0;
    if (!BornesOuSortie(d, kd.NCE(), options, L, tr)) return;
    // 3. The run's parameters.
    std::string DATECOUR = kd.Dat(), DATD = kd.DateDebExer(), DATF = kd.DateFinExer(), DATEVD,
                DATEVF, NbEx = "1", code;
    bool LET = false, GESTORD = false, EDTAUTO = false;
    {
      bool trouve = false;
      std::string cle;
      ba.PremCle(d.NBa(CgIndex::Cour), d.NF(CgFile::Cour), trouve, cle);
      if (trouve) code = TrimEnd(d.buf.CODCOUR);
    }
    ks.EffaceEcran(false);
    ks.Titre(kd.NCE());
    std::string champs =
        "[@COL1,[DATD,DATE DE DEBUT,D],[DATF,DATE DE FIN,D,,ML],[DATEVD,DATE ECHEANCE/VALEUR "
        "DEBUT,D,],[DATEVF,DATE DE FIN,D,,ML],[LET,MOUVEMENTS LETTRES,B],[CODCOUR,CODE TYPE DE "
        "COURRIER,A,3],[GESTORD,GESTION AUTOMATIQUE DE L'ORDRE,B],[NbEx,Nombre d'Exemplaires,N0,"
        "2],[DATECOUR,DATE DU COURRIER,D],[NOPIECE,PREMIER NO DE PIECE,A,15],[EDTAUTO,EDITION "
        "AUTOMATIQUE,B]]";
    ks.Mates(champs);
    ks.ConsDon("DATD", DATD);
    ks.ConsDon("DATF", DATF);
    ks.ConsDon("CODCOUR", code);
    ks.ConsDon("NbEx", NbEx);
    ks.ConsDon("DATECOUR", DATECOUR);
    std::string ordres = "[]";
    std::int32_t nbOrdres = 0;
    bool poste = false;
    std::int32_t nd = 0, nf = 0, nvd = 0, nvf = 0;
    enum { kDATD, kDATF, kDATEVD, kDATEVF, kLET, kCODE, kGEST, kNBEX, kDATE, kPIECE, kAUTO, kFin };
    int champ = kDATD;
    bool retour = false;
    while (champ != kFin && !retour) {
      std::int16_t t = 0;
      int haut = kDATD;
      switch (champ) {
        case kDATD:
          ks.SaiD("DATD", DATD, t, nd, "B");
          if (EstSortie(t) || kd.AbandonSaisie()) return;
          champ = kDATF;
          continue;
        case kDATF:
          ks.SaiD("DATF", DATF, t, nf, "B");
          haut = kDATD;
          break;
        case kDATEVD:
          ks.MesSD("DATEVD", "N", "Rien si Pas de Bornage");
          ks.SaiD("DATEVD", DATEVD, t, nvd, "B");
          haut = kDATF;
          break;
        case kDATEVF:
          ks.MesSD("DATEVF", "N", "Rien si Pas de Bornage");
          ks.SaiD("DATEVF", DATEVF, t, nvf, "B");
          haut = kDATEVD;
          break;
        case kLET:
          ks.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
          ks.SaisL("LET", LET, t, "B");
          ks.MesSD("LET", "N", "");  // the help goes with the question
          haut = kDATEVF;
          break;
        case kCODE:
          ks.Sai("CODCOUR", code, t, false, "[]", "B");
          haut = kLET;
          break;
        case kGEST:
          ks.MesSD("GESTORD", "N", "Choix Automatique dans " + ordres);
          ks.SaisL("GESTORD", GESTORD, t, "B");
          haut = kCODE;
          break;
        case kNBEX:
          ks.Sai("NbEx", NbEx, t, false, "[]", "B");
          haut = kCODE;
          break;
        case kDATE: {
          std::int32_t no = 0;
          ks.SaiD("DATECOUR", DATECOUR, t, no, "B");
          haut = kNBEX;
          break;
        }
        case kPIECE:
          ks.Sai("NOPIECE", cc.PieceCourrier, t, false, "[]", "B");
          haut = kDATE;
          break;
        default:
          ks.MesSR("EDTAUTO", "N", "NON Contrôle de Chaque Courrier - OUI Pas de Contrôle"_cp);
          ks.SaisL("EDTAUTO", EDTAUTO, t, "B");
          haut = kCODE;
          break;
      }
      if (EstAbandon(t) || kd.AbandonSaisie()) return;
      if (t == kd.FH()) {
        champ = haut;
        if (champ == kPIECE && d.buf.GPCOUR != "O") champ = kDATE;
        if (champ == kGEST && nbOrdres < 2) champ = kCODE;
        continue;
      }
      if (t == kd.PH()) {
        champ = kDATD;
        continue;
      }
      switch (champ) {
        case kDATF:
          if (nd > nf) {
            ks.MotifRefus(kMotifFinAvantDebut);
            continue;
          }
          break;
        case kDATEVD:
          nvd = Trim(DATEVD).empty() ? 0 : ds.DateTexteNo(DATEVD);
          break;
        case kDATEVF:
          nvf = Trim(DATEVF).empty() ? 0 : ds.DateTexteNo(DATEVF);
          if (nvf != 0 && nvf < nvd) {
            ks.MotifRefus(
                "Ech\xE9"
                "ance/Valeur : la Date de Fin avant celle de D\xE9"
                "but");
            champ = kDATEVD;
            continue;
          }
          break;
        case kCODE:
          if (!CodeCourrierValide(code) || Trim(code).empty() ||
              !OrdresDuType(d, code, ordres, nbOrdres, poste)) {
            ks.MotifRefus(Trim(code).empty()
                              ? "Code Type de Courrier Obligatoire (Raccourci TC)"
                              : "Type de Courrier " + Trim(code) + " Inconnu (Raccourci TC)");
            continue;
          }
          ks.MesSD("CODCOUR", "N", Trim(d.buf.NOMCOUR) + " - 1er Ordre " + d.buf.ORDCOUR);
          if (nbOrdres < 2) {
            GESTORD = false;
            ks.ConsDon("GESTORD", "N");
            champ = kNBEX;
            continue;
          }
          break;
        case kNBEX:
          if (Val(NbEx) < 1) {
            ks.MotifRefus("Nombre d'Exemplaires Incorrect : 1 ou Plus");
            continue;
          }
          break;
        case kDATE:
          if (d.buf.GPCOUR != "O") {
            cc.PieceCourrier.clear();
            champ = kAUTO;
            continue;
          }
          break;
        case kPIECE:
          if (KyNbCh::FRD(std::string_view(cc.PieceCourrier)).empty()) {
            ks.MotifRefus(
                "Premier No de Pi\xE8"
                "ce Obligatoire");
            continue;
          }
          break;
        default:
          break;
      }
      ++champ;
    }
    nd = ds.DateTexteNo(DATD);
    nf = ds.DateTexteNo(DATF);
    cc.DATD = nd;
    cc.DATF = nf;
    cc.DATEVD = Trim(DATEVD).empty() ? 0 : ds.DateTexteNo(DATEVD);
    cc.DATEVF = Trim(DATEVF).empty() ? 0 : ds.DateTexteNo(DATEVF);
    cc.DateCourrier = DATECOUR;
    // 4. The template of the first order.
    std::string nomModele = NomFicModele(d);
    ChargeModele(nomModele);
    // 5. The outputs, asked once for the whole batch.
    {
      KyImp imp;
      imp.OuvEdt(0, 0, 0, kd.NCE());
      cc.EnvoiPdf = KyEdition().NomImprChoisie() == print::kPdfPrinterName && imp.ModeImpChoisi();
      imp.CloEdt(true);
    }
    if (cc.EnvoiPdf) {
      ks.EffaceEcran(false);
      ks.Aff("I", "Envoi Automatique par E-Mail des Fichiers Pdf");
      bool oui = false;
      std::int16_t t = 0;
      ks.SaiLON(oui, t, "B");
      if (EstAbandon(t) || kd.AbandonSaisie()) {
        cc.EnvoiPdf = false;
        return;
      }
      cc.EnvoiPdf = oui;
      if (EstRetour(t)) {
        cc.EnvoiPdf = false;
        continue;
      }
    }
    const bool envoiPdf = cc.EnvoiPdf;
    // 6. The run: the letter marks and the postings are an update.
    UpdateNotices notices;
    if (envoiPdf) ServicePdfMail().OuvPdf();
    cc.MotifsMontres.clear();
    std::int16_t dernier = EDTAUTO ? kd.CR() : 0;
    const std::int16_t nbEx = static_cast<std::int16_t>(std::max(1.0, std::floor(Val(NbEx))));
    bool fin = false;
    for (const BornageSelection& b : BornagesSelection(L)) {
      if (fin) break;
      const std::size_t nc = b.comptes.size();
      for (std::size_t i = 0; i < nc && !fin;) {
        d.Lire(CgFile::Pc, b.comptes[i]);
        if (d.buf.MVTPC == "O" && d.buf.CPTIT == "N") {
          // The record of the type's first order for each account (another order may have been
          // read for the previous one).
          std::string premier;
          bl.ElemListe(ordres, 1, premier);
          bool trouve = false;
          ba.LectCle(d.NBa(CgIndex::Cour), FitLeft(code, 3) + FitLeft(premier, 1),
                     d.NF(CgFile::Cour), trouve);
          EditCourCpt(d, EDTAUTO, dernier, LET, nbEx, GESTORD, ordres, nbOrdres, nomModele);
          if (EDTAUTO) dernier = kd.CR();
          if (dernier == kd.F10() || kd.AbandonSaisie()) fin = true;
        }
        if (dernier != kd.F2()) {
          ++i;
        } else if (i == 0) {
          dernier = kd.CR();
        } else {
          --i;
        }
      }
    }
    FinLot(envoiPdf);
    return;
  }
}

}  // namespace ky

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
#include <functional>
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

// The orders of a letter type: their list in key order and their number.
struct OrdresType {
  std::string liste = "[]";
  std::int32_t nb = 0;
};

// The type's orders; false when the code has none. The record of its first order is read; when
// it cannot be, `signale` records it as an anomaly.
bool OrdresDuType(CgData& d, const std::string& code, OrdresType& o, bool signale) {
  BracketListService bl;
  std::string liste;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Cour), FitLeft(code, 3), liste, false);
  o.nb = bl.NbListe(liste);
  if (o.nb == 0) return false;
  o.liste = "[]";
  for (std::int32_t i = 1; i <= o.nb; ++i) {
    std::string no;
    bl.ElemListe(liste, i, no);
    d.Lire(CgFile::Cour, std::atoi(no.c_str()));
    bl.AdjQList(o.liste, d.buf.ORDCOUR);
  }
  std::string premier;
  bl.ElemListe(o.liste, 1, premier);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Cour), FitLeft(code, 3) + FitLeft(premier, 1), d.NF(CgFile::Cour),
                 trouve);
  if (!trouve && signale) {
    SystemFileService().Anomalie(FitLeft(code, 3) + premier + "Inconnu", "EDTCOUR", true);
  }
  return true;
}

// The record of the order `ordre` of the type read into the Cour buffers; false when the type
// has no such order.
bool LitOrdre(CgData& d, const std::string& type, const std::string& ordre) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Cour), FitLeft(type, 3) + FitLeft(ordre, 1), d.NF(CgFile::Cour),
                 trouve);
  return trouve;
}

// The template of the order in the Cour buffers loaded, when it is not the one loaded already.
void ModeleDeLOrdre(CgData& d, std::string& NomModele) {
  if (NomFicModele(d) == NomModele) return;
  NomModele = NomFicModele(d);
  ChargeModele(NomModele);
}

// The account's first address read into the Adrpc buffers; false when it has none.
bool AdresseDuCompte(CgData& d, const std::string& compte) {
  const std::string prefixe = FitLeft(compte, 10);
  std::string cle = prefixe;
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().RGen(d.NBa(CgIndex::Adrpc), cle, e, st);
  if (st != 0 || cle.compare(0, prefixe.size(), prefixe) != 0) return false;
  d.Lire(CgFile::Adrpc, e);
  return true;
}

// The copies of one account's letter, what became of its mail, its posting through the
// buffer and the letter marks of its movements (one commit), then the next piece number.
void ProduitLettre(CgData& d, const std::string& compte, const SelectionCourrier& sel,
                   bool circulaire, std::int16_t nbEx, bool GESTORD, const std::string& ordre,
                   const std::string& sorties) {
  ContexteCourrier& cc = Courrier();
  Lot& lot = LotEnCours();
  const std::string type = FitLeft(d.buf.CODCOUR, 3);
  bool correct = false, envoye = false, nonEnvoye = false;
  std::string erreur, motif;
  for (int k = 1; k <= nbEx; ++k) {
    std::string m;
    const EnvoiCourrier r = ImpCour(d, false, true, false, correct, erreur, k, &m, sorties);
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
      SystemFileService().Anomalie("Courrier non Comptabilisé, Compte "_cp + lot.refus, "EDTCOUR",
                                   true);
    }
  }
  if (GESTORD && !circulaire) Marque(d, sel.mvts, type, FitLeft(ordre, 1));
  RecordFileService::FlushWriteBack();
  if (!circulaire) cc.MvtsChoisis = "[]";
  if (!Trim(cc.PieceCourrier).empty()) {
    std::string suivant;
    bool echec = false;
    KyNbCh::SucAlphaChn(cc.PieceCourrier, suivant, echec);
    if (!echec) cc.PieceCourrier = suivant;
  }
}

// How one account's letter of the automatic batch ended.
enum class FinLettre { Ecrite, Sautee, Arret };

// One account's letter of the automatic batch: the account in the Pc buffers, the type's first
// order in the Cour buffers. Nothing is asked but what `suivi` asks.
FinLettre LettreAutomatique(CgData& d, const ParametresCourriers& p, const OrdresType& o,
                            std::string& NomModele, SuiviCourriers& suivi) {
  ContexteCourrier& cc = Courrier();
  const std::string compte = TrimEnd(d.buf.NCPC);
  const std::string type = FitLeft(d.buf.CODCOUR, 3);
  const bool circulaire = d.buf.TENDCOUR == "R";
  suivi.Compte(d);
  SelectionCourrier sel;
  std::string ordre = d.buf.ORDCOUR;
  if (circulaire) {
    // A circular letter cites no movement: nothing of another account's letter is used.
    cc.MvtsChoisis = "[]";
    cc.MontantCourrier = "0.00";
  } else {
    if (Trim(compte).empty()) return FinLettre::Arret;
    sel = SelectionCompte(d, compte, p.LET);
    RetientSelection(sel);
    suivi.Selection(sel);
    if (sel.Vide()) return FinLettre::Sautee;
  }
  for (;;) {
    if (!circulaire) {
      const RefusCourrier r = VerdictSelection(sel, d.buf.TENDCOUR);
      suivi.Verdict(r);
      if (r != RefusCourrier::Aucun) return FinLettre::Sautee;
      ordre = p.GESTORD ? OrdrePropose(sel, o.liste, o.nb) : std::string(d.buf.ORDCOUR);
      const bool trouve = LitOrdre(d, type, ordre);
      suivi.Ordre(d, ordre, trouve);
      if (!trouve) return FinLettre::Sautee;
      if (p.GESTORD) ModeleDeLOrdre(d, NomModele);
    }
    if (AdresseDuCompte(d, compte)) break;
    const SuiviCourriers::Adresse a = suivi.SansAdresse(d, compte);
    if (a == SuiviCourriers::Adresse::Abandon) return FinLettre::Arret;
    if (a == SuiviCourriers::Adresse::Vide) d.Blank(CgFile::Adrpc);
    if (a != SuiviCourriers::Adresse::Redemandee) break;
    if (circulaire) return FinLettre::Sautee;
  }
  cc.DateEchVal = sel.echeance > 0 ? DateService().DateNoTexte(sel.echeance) : std::string();
  if (d.buf.GEVCOR == "O" && !suivi.Echeance(sel.echeance, cc.DateEchVal)) return FinLettre::Arret;
  ProduitLettre(d, compte, sel, circulaire, p.nbEx, p.GESTORD, ordre, p.sorties);
  return FinLettre::Ecrite;
}

// ---- One account's letter on the screen ---------------------------------------------------------

constexpr char kAideSelMvt[] =
    "F2 Pr\xE9"
    "c\xE9"
    "dent Cpt, F3 Prochain Cpt, F10 Retour au Menu, Fl\xE8"
    "che Haut Choisir un Autre Cpt";

// The account's screen: its fields laid out, the account and its name shown; `ligne` receives
// the line under the fields, where the totals go.
void AfficheCompte(KySaisie& ks, CgData& d, std::int32_t& ligne) {
  ks.EffaceEcran(false);
  ks.Titre("EDITION DU COURRIER " + TrimEnd(d.buf.CODCOUR));
  std::string champs =
      "[@COL1,[N,NO OU NOM DU COMPTE,A,40],[SELMVT,SELECTION DE MOUVEMENTS,B],[ORDCOUR,ORDRE DU "
      "COURRIER,A,1],[CREADR,CREATION DE L'ADRESSE,B],[ECHVAL,DATE ECHEANCE/VALEUR,D]]";
  ks.Mates(champs);
  ks.PosAff(ligne);
  std::string compte = TrimEnd(d.buf.NCPC);
  ks.ConsDon("N", compte);
  ks.MesSD("N", "N", TrimEnd(d.buf.NOMPC));
  ks.ConsDon("SELMVT", "N");
}

// The address creation asked for an account without one; t the key that ended the field. With
// `retours`, Up or Page Up there goes back (Redemandee). Answered yes, the address screen runs
// for the account: left without one, Redemandee.
SuiviCourriers::Adresse QuestionAdresse(KySaisie& ks, CgData& d, const std::string& compte,
                                        std::int16_t& t, bool retours) {
  using Adresse = SuiviCourriers::Adresse;
  bool creer = false;
  t = 0;
  ks.SaisL("CREADR", creer, t, "B");
  if (EstAbandon(t)) return Adresse::Abandon;
  if (retours && EstRetour(t)) return Adresse::Redemandee;
  if (!creer) return Adresse::Vide;
  const std::int32_t pc = RecordFileService().LocFich(d.NF(CgFile::Pc));
  std::string cpt = compte;
  ks.MemEcrSais();
  SaiAdrPC(d, cpt, true);
  ks.ResEcrSais();
  if (pc != 0) d.Lire(CgFile::Pc, pc);
  return Trim(cpt).empty() ? Adresse::Redemandee : Adresse::Creee;
}

// The due/value date asked (proposed from day `echeance`); the key that ended it.
std::int16_t QuestionEcheance(KySaisie& ks, std::int32_t echeance, std::string& date) {
  std::int16_t t = 0;
  std::int32_t no = echeance;
  ks.SaiD("ECHVAL", date, t, no, "B");
  return t;
}

// The screen of the automatic batch: each account shown as it goes, the address creation and
// the due date asked as the type says; the keys that go back are not acted on.
class SuiviEcran : public SuiviCourriers {
 public:
  void Compte(CgData& d) override { AfficheCompte(ks_, d, ligne_); }
  void Selection(const SelectionCourrier& s) override { Totaux(ks_, ligne_, s); }
  void Verdict(RefusCourrier r) override {
    ks_.MesSR("SELMVT", "B", kAideSelMvt);
    ks_.ConsDon("SELMVT", "N");
    ks_.MesAD("SELMVT", "B", r == RefusCourrier::SoldeIncompatible ? "Solde Incompatible" : "");
  }
  void Ordre(CgData& d, const std::string& ordre, bool trouve) override {
    ks_.ConsDon("ORDCOUR", ordre);
    if (trouve) ks_.MesSD("ORDCOUR", "N", ordre + " " + Trim(d.buf.NOMCOUR));
  }
  Adresse SansAdresse(CgData& d, const std::string& compte) override {
    std::int16_t t = 0;
    return QuestionAdresse(ks_, d, compte, t, false);
  }
  bool Echeance(std::int32_t echeance, std::string& date) override {
    return !EstAbandon(QuestionEcheance(ks_, echeance, date));
  }

 private:
  KySaisie ks_;
  std::int32_t ligne_ = 0;
};

// One account's letter checked on the screen, step by step (the batch not automatic).
struct LettreEcran {
  CgData& d;
  std::int16_t& TR;
  bool LET, GESTORD;
  std::int16_t nbEx;
  const OrdresType& ordres;
  std::string& NomModele;
  KySaisie ks{};
  std::string compte{}, ordre{};
  bool circulaire = false;
  std::int32_t ligne = 0;
  SelectionCourrier sel{};
};

enum class Etape { Compte, Scan, SelMvt, Ordre, Adresse, Echeance, Impression, Fin };

// The account passed over (F2 kept, so that the batch goes on walking back).
Etape Saute(LettreEcran& l) {
  if (l.TR != KyDec().F2()) l.TR = KyDec().F3();
  return Etape::Fin;
}
// The end of the batch.
Etape Arrete(LettreEcran& l) {
  l.TR = KyDec().F10();
  return Etape::Fin;
}

// The account, which the user may change for another.
Etape EtapeCompte(LettreEcran& l) {
  bool choisi = false;
  std::string nom;
  std::int16_t t = 0;
  SaiPC(l.d, "N", l.compte, true, t, "", true, choisi, nom);
  if (EstAbandon(t) || EstRetour(t) || Trim(l.compte).empty()) return Arrete(l);
  l.compte = TrimEnd(l.d.buf.NCPC);
  l.ks.MesSD("N", "N", TrimEnd(l.d.buf.NOMPC));
  if (Trim(l.compte).empty()) return Arrete(l);
  return Etape::Scan;
}

// The account's movements within the run's bounds, and their totals.
Etape EtapeScan(LettreEcran& l) {
  l.sel = SelectionCompte(l.d, l.compte, l.LET);
  RetientSelection(l.sel);
  Totaux(l.ks, l.ligne, l.sel);
  return l.sel.Vide() ? Saute(l) : Etape::SelMvt;
}

// The selection confirmed, or chosen by hand, then checked against the type's tendency.
Etape EtapeSelMvt(LettreEcran& l) {
  KyDec kd;
  l.ks.MesSR("SELMVT", "B", kAideSelMvt);
  bool choix = false;
  std::int16_t t = kd.CR();
  l.ks.SaisL("SELMVT", choix, t, "B");
  if (EstAbandon(t)) return Arrete(l);
  if (EstRetour(t)) return Etape::Compte;
  if (t == kd.F2() || t == kd.F3() || t == kd.F10()) {
    l.TR = t;
    return Etape::Fin;
  }
  if (choix) {
    std::string offerts = l.sel.mvts, choisis;
    SelMvtCour(l.d, offerts, choisis);
    l.sel = SelectionChoisie(l.d, choisis, FitLeft(l.d.buf.CODCOUR, 3));
    RetientSelection(l.sel);
    Totaux(l.ks, l.ligne, l.sel);
    if (l.sel.Vide()) return Etape::SelMvt;
  }
  if (VerdictSelection(l.sel, l.d.buf.TENDCOUR) == RefusCourrier::SoldeIncompatible) {
    l.ks.MesAD("SELMVT", "B", "Solde Incompatible");
    return Etape::SelMvt;
  }
  l.ks.MesAD("SELMVT", "B", "");
  return Etape::Ordre;
}

// The letter's order: the one after the greatest sent, typed over when the batch manages it.
Etape EtapeOrdre(LettreEcran& l) {
  KyDec kd;
  l.ordre =
      l.GESTORD ? OrdrePropose(l.sel, l.ordres.liste, l.ordres.nb) : std::string(l.d.buf.ORDCOUR);
  l.ks.ConsDon("ORDCOUR", l.ordre);
  if (l.GESTORD) {
    std::int16_t t = 0;
    l.ks.Sai("ORDCOUR", l.ordre, t, false, "[]", "B");
    if (EstAbandon(t)) return Arrete(l);
    if (t == kd.FH()) return Etape::SelMvt;
    if (t == kd.PH()) return Etape::Scan;
  }
  if (!LitOrdre(l.d, FitLeft(l.d.buf.CODCOUR, 3), l.ordre)) {
    return l.GESTORD ? Etape::Ordre : Saute(l);
  }
  l.ks.MesSD("ORDCOUR", "N", l.ordre + " " + Trim(l.d.buf.NOMCOUR));
  if (l.GESTORD) ModeleDeLOrdre(l.d, l.NomModele);
  return Etape::Adresse;
}

// The account's address, created on the spot or left blank.
Etape EtapeAdresse(LettreEcran& l) {
  if (AdresseDuCompte(l.d, l.compte)) return Etape::Echeance;
  std::int16_t t = 0;
  switch (QuestionAdresse(l.ks, l.d, l.compte, t, true)) {
    case SuiviCourriers::Adresse::Abandon:
      return Arrete(l);
    case SuiviCourriers::Adresse::Redemandee:
      if (l.circulaire) return Saute(l);
      if (EstRetour(t)) return t == KyDec().FH() ? Etape::SelMvt : Etape::Scan;
      return Etape::SelMvt;
    case SuiviCourriers::Adresse::Vide:
      l.d.Blank(CgFile::Adrpc);
      break;
    case SuiviCourriers::Adresse::Creee:
      break;
  }
  return Etape::Echeance;
}

// The letter's due/value date: the latest of its movements, asked when the type says so.
Etape EtapeEcheance(LettreEcran& l) {
  ContexteCourrier& cc = Courrier();
  cc.DateEchVal = l.sel.echeance > 0 ? DateService().DateNoTexte(l.sel.echeance) : std::string();
  if (l.d.buf.GEVCOR != "O") return Etape::Impression;
  const std::int16_t t = QuestionEcheance(l.ks, l.sel.echeance, cc.DateEchVal);
  if (EstAbandon(t)) return Arrete(l);
  if (!l.circulaire && EstRetour(t)) return t == KyDec().FH() ? Etape::SelMvt : Etape::Scan;
  return Etape::Impression;
}

Etape EtapeSuivante(LettreEcran& l, Etape e) {
  switch (e) {
    case Etape::Compte:
      return EtapeCompte(l);
    case Etape::Scan:
      return EtapeScan(l);
    case Etape::SelMvt:
      return EtapeSelMvt(l);
    case Etape::Ordre:
      return EtapeOrdre(l);
    case Etape::Adresse:
      return EtapeAdresse(l);
    case Etape::Echeance:
      return EtapeEcheance(l);
    case Etape::Impression:
      ProduitLettre(l.d, l.compte, l.sel, l.circulaire, l.nbEx, l.GESTORD, l.ordre, "");
      l.TR = KyDec().CR();
      return Etape::Fin;
    case Etape::Fin:
      break;
  }
  return Etape::Fin;
}

// ---- The run ------------------------------------------------------------------------------------

// The end of a batch: the PDF batch closed, the buffer ended (and the integration chained) when
// it holds letters; what became of the mails and postings handed back.
BilanCourriers FinLot(bool envoiPdf) {
  Lot& lot = LotEnCours();
  ContexteCourrier& cc = Courrier();
  RecordFileService rf;
  BilanCourriers bilan;
  if (envoiPdf) ServicePdfMail().CloPdf();
  cc.EnvoiPdf = false;  // the editor's test print never mails
  if (lot.tampon) {
    bilan.integration = CompteurTampCG() > 0;
    if (bilan.integration) {
      CloTampCG();
    } else {
      AbandonTampCG();
    }
    RecordFileService::FlushWriteBack();
    rf.SynchroDisque();
    SupprimeJournal();
    if (bilan.integration) {
      rf.FermeFichiers();
      KyDec().ProgAChainer() = "IntegCKy";
    }
  }
  bilan.envoyes = std::move(lot.envoyes);
  bilan.nonEnvoyes = std::move(lot.nonEnvoyes);
  bilan.refus = std::move(lot.refus);
  lot = Lot{};
  return bilan;
}

// One account's letter as the run calls it: the last key in, the key that says what comes next
// out (F2 the previous account, F10 the end); the loaded template's name in and out.
using LettreDuCompte = std::function<void(std::int16_t& TR, std::string& NomModele)>;

// The run over the accounts of the selection, inside the notices of an updating program: the
// context set from the parameters, the first order's template loaded, each moved account that
// is no title given its letter, then the end of the batch. Automatic: every account in turn.
BilanCourriers LanceLot(CgData& d, const ParametresCourriers& p, const OrdresType& o,
                        bool automatique, const LettreDuCompte& lettre) {
  KyDec kd;
  ContexteCourrier& cc = Courrier();
  cc.DATD = p.DATD;
  cc.DATF = p.DATF;
  cc.DATEVD = p.DATEVD;
  cc.DATEVF = p.DATEVF;
  cc.DateCourrier = p.dateCourrier;
  cc.PieceCourrier = p.piece;
  cc.EnvoiPdf = p.envoiPdf;
  std::string premier;
  BracketListService().ElemListe(o.liste, 1, premier);
  LitOrdre(d, p.code, premier);
  std::string nomModele = NomFicModele(d);
  ChargeModele(nomModele);
  UpdateNotices notices;
  if (p.envoiPdf) ServicePdfMail().OuvPdf();
  cc.MotifsMontres.clear();
  std::int16_t dernier = automatique ? kd.CR() : 0;
  bool fin = false;
  for (const BornageSelection& b : BornagesSelection(p.comptes)) {
    const std::size_t nc = b.comptes.size();
    for (std::size_t i = 0; i < nc && !fin;) {
      d.Lire(CgFile::Pc, b.comptes[i]);
      if (d.buf.MVTPC == "O" && d.buf.CPTIT == "N") {
        // The record of the type's first order for each account (another order may have been
        // read for the previous one).
        LitOrdre(d, p.code, premier);
        lettre(dernier, nomModele);
        if (automatique) dernier = kd.CR();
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
    if (fin) break;
  }
  return FinLot(p.envoiPdf);
}

// A buffer waiting for the integration, left by a batch that stopped or by another program:
// it is integrated before any letter, so that none marked as sent is left without its entry.
// True when so: the integration is chained.
bool IntegrationAvantLot(CgData& d) {
  if (!RepriseCourriers(d) && !EstCandidatTamp(CheminTampCG())) return false;
  RecordFileService().FermeFichiers();
  KyDec().ProgAChainer() = "IntegCKy";
  return true;
}

}  // namespace

void EditCourCpt(CgData& d, bool EDTAUTO, std::int16_t& TR, bool LET, std::int16_t NbEx,
                 bool GESTORD, const std::string& LOrdres, std::int32_t NbOrdres,
                 std::string& NomModele) {
  const OrdresType ordres{LOrdres, NbOrdres};
  if (EDTAUTO) {
    ParametresCourriers p;
    p.LET = LET;
    p.GESTORD = GESTORD;
    p.nbEx = NbEx;
    SuiviEcran ecran;
    switch (LettreAutomatique(d, p, ordres, NomModele, ecran)) {
      case FinLettre::Ecrite:
        TR = KyDec().CR();
        break;
      case FinLettre::Sautee:
        if (TR != KyDec().F2()) TR = KyDec().F3();
        break;
      case FinLettre::Arret:
        TR = KyDec().F10();
        break;
    }
    return;
  }
  LettreEcran l{.d = d,
                .TR = TR,
                .LET = LET,
                .GESTORD = GESTORD,
                .nbEx = NbEx,
                .ordres = ordres,
                .NomModele = NomModele};
  l.circulaire = d.buf.TENDCOUR == "R";
  l.compte = TrimEnd(d.buf.NCPC);
  l.ordre = d.buf.ORDCOUR;
  AfficheCompte(l.ks, d, l.ligne);
  if (l.circulaire) {
    // A circular letter cites no movement: nothing of another account's letter is used.
    Courrier().MvtsChoisis = "[]";
    Courrier().MontantCourrier = "0.00";
  }
  for (Etape e = l.circulaire ? Etape::Adresse : Etape::Compte; e != Etape::Fin;) {
    e = EtapeSuivante(l, e);
  }
}

BilanCourriers EditionCourriers(CgData& d, const ParametresCourriers& p, SuiviCourriers& suivi) {
  BilanCourriers bilan;
  RecreeLignesModele();
  NbLignesModele() = 0;
  LotEnCours() = Lot{};
  if (IntegrationAvantLot(d)) {
    bilan.etat = BilanCourriers::Etat::IntegrationAvant;
    return bilan;
  }
  OrdresType o;
  if (Trim(p.code).empty() || !CodeCourrierValide(p.code) || !OrdresDuType(d, p.code, o, true)) {
    bilan.etat = BilanCourriers::Etat::TypeInconnu;
    return bilan;
  }
  return LanceLot(d, p, o, true, [&](std::int16_t& TR, std::string& NomModele) {
    LettreAutomatique(d, p, o, NomModele, suivi);
    TR = KyDec().CR();
  });
}

namespace {

// ---- The batch's screens ------------------------------------------------------------------------

// The parameter screen's fields as typed.
struct ChampsLot {
  std::string DATD, DATF, DATEVD, DATEVF, code, NbEx = "1", DATECOUR;
  bool LET = false, GESTORD = false, EDTAUTO = false;
  std::int32_t nd = 0, nf = 0, nvd = 0, nvf = 0;  // day numbers of the dates typed
  OrdresType ordres;
};

enum ChampLot {
  kDATD,
  kDATF,
  kDATEVD,
  kDATEVF,
  kLET,
  kCODE,
  kGEST,
  kNBEX,
  kDATE,
  kPIECE,
  kAUTO,
  kFin
};

// The parameter screen laid out with its defaults.
void AfficheParametres(CgData& d, KySaisie& ks, ChampsLot& c) {
  KyDec kd;
  c.DATECOUR = kd.Dat();
  c.DATD = kd.DateDebExer();
  c.DATF = kd.DateFinExer();
  bool trouve = false;
  std::string cle;
  KyBa().PremCle(d.NBa(CgIndex::Cour), d.NF(CgFile::Cour), trouve, cle);
  if (trouve) c.code = TrimEnd(d.buf.CODCOUR);
  ks.EffaceEcran(false);
  ks.Titre(kd.NCE());
  std::string champs =
      "[@COL1,[DATD,DATE DE DEBUT,D],[DATF,DATE DE FIN,D,,ML],[DATEVD,DATE ECHEANCE/VALEUR "
      "DEBUT,D,],[DATEVF,DATE DE FIN,D,,ML],[LET,MOUVEMENTS LETTRES,B],[CODCOUR,CODE TYPE DE "
      "COURRIER,A,3],[GESTORD,GESTION AUTOMATIQUE DE L'ORDRE,B],[NbEx,Nombre d'Exemplaires,N0,"
      "2],[DATECOUR,DATE DU COURRIER,D],[NOPIECE,PREMIER NO DE PIECE,A,15],[EDTAUTO,EDITION "
      "AUTOMATIQUE,B]]";
  ks.Mates(champs);
  ks.ConsDon("DATD", c.DATD);
  ks.ConsDon("DATF", c.DATF);
  ks.ConsDon("CODCOUR", c.code);
  ks.ConsDon("NbEx", c.NbEx);
  ks.ConsDon("DATECOUR", c.DATECOUR);
}

// Field `champ` edited; t the key that ended it. Returns the field Up leads to.
int EditeChampLot(KySaisie& ks, ChampsLot& c, int champ, std::int16_t& t) {
  switch (champ) {
    case kDATD:
      ks.SaiD("DATD", c.DATD, t, c.nd, "B");
      return kDATD;
    case kDATF:
      ks.SaiD("DATF", c.DATF, t, c.nf, "B");
      return kDATD;
    case kDATEVD:
      ks.MesSD("DATEVD", "N", "Rien si Pas de Bornage");
      ks.SaiD("DATEVD", c.DATEVD, t, c.nvd, "B");
      return kDATF;
    case kDATEVF:
      ks.MesSD("DATEVF", "N", "Rien si Pas de Bornage");
      ks.SaiD("DATEVF", c.DATEVF, t, c.nvf, "B");
      return kDATEVD;
    case kLET:
      ks.MesSD("LET", "N", "NON Pas d'Edition des Mouvements Lettrés"_cp);
      ks.SaisL("LET", c.LET, t, "B");
      ks.MesSD("LET", "N", "");  // the help goes with the question
      return kDATEVF;
    case kCODE:
      ks.Sai("CODCOUR", c.code, t, false, "[]", "B");
      return kLET;
    case kGEST:
      ks.MesSD("GESTORD", "N", "Choix Automatique dans " + c.ordres.liste);
      ks.SaisL("GESTORD", c.GESTORD, t, "B");
      return kCODE;
    case kNBEX:
      ks.Sai("NbEx", c.NbEx, t, false, "[]", "B");
      return kCODE;
    case kDATE: {
      std::int32_t no = 0;
      ks.SaiD("DATECOUR", c.DATECOUR, t, no, "B");
      return kNBEX;
    }
    case kPIECE:
      ks.Sai("NOPIECE", Courrier().PieceCourrier, t, false, "[]", "B");
      return kDATE;
    default:
      ks.MesSR("EDTAUTO", "N", "NON Contrôle de Chaque Courrier - OUI Pas de Contrôle"_cp);
      ks.SaisL("EDTAUTO", c.EDTAUTO, t, "B");
      return kCODE;
  }
}

// Field `champ` accepted: its check; returns the field asked next (itself when refused).
int ControleChampLot(CgData& d, KySaisie& ks, ChampsLot& c, int champ) {
  DateService ds;
  switch (champ) {
    case kDATF:
      if (c.nd > c.nf) {
        ks.MotifRefus(kMotifFinAvantDebut);
        return champ;
      }
      break;
    case kDATEVD:
      c.nvd = Trim(c.DATEVD).empty() ? 0 : ds.DateTexteNo(c.DATEVD);
      break;
    case kDATEVF:
      c.nvf = Trim(c.DATEVF).empty() ? 0 : ds.DateTexteNo(c.DATEVF);
      if (c.nvf != 0 && c.nvf < c.nvd) {
        ks.MotifRefus(
            "Ech\xE9"
            "ance/Valeur : la Date de Fin avant celle de D\xE9"
            "but");
        return kDATEVD;
      }
      break;
    case kCODE:
      if (!CodeCourrierValide(c.code) || Trim(c.code).empty() ||
          !OrdresDuType(d, c.code, c.ordres, true)) {
        ks.MotifRefus(Trim(c.code).empty()
                          ? "Code Type de Courrier Obligatoire (Raccourci TC)"
                          : "Type de Courrier " + Trim(c.code) + " Inconnu (Raccourci TC)");
        return champ;
      }
      ks.MesSD("CODCOUR", "N", Trim(d.buf.NOMCOUR) + " - 1er Ordre " + d.buf.ORDCOUR);
      if (c.ordres.nb < 2) {
        c.GESTORD = false;
        ks.ConsDon("GESTORD", "N");
        return kNBEX;
      }
      break;
    case kNBEX:
      if (Val(c.NbEx) < 1) {
        ks.MotifRefus("Nombre d'Exemplaires Incorrect : 1 ou Plus");
        return champ;
      }
      break;
    case kDATE:
      if (d.buf.GPCOUR != "O") {
        Courrier().PieceCourrier.clear();
        return kAUTO;
      }
      break;
    case kPIECE:
      if (KyNbCh::FRD(std::string_view(Courrier().PieceCourrier)).empty()) {
        ks.MotifRefus(
            "Premier No de Pi\xE8"
            "ce Obligatoire");
        return champ;
      }
      break;
    default:
      break;
  }
  return champ + 1;
}

// The parameter screen, field after field; false when the user left it.
bool SaisitParametres(CgData& d, ChampsLot& c) {
  KyDec kd;
  KySaisie ks;
  AfficheParametres(d, ks, c);
  int champ = kDATD;
  while (champ != kFin) {
    std::int16_t t = 0;
    const int haut = EditeChampLot(ks, c, champ, t);
    if (champ == kDATD) {
      if (EstSortie(t) || kd.AbandonSaisie()) return false;
      champ = kDATF;
      continue;
    }
    if (EstAbandon(t) || kd.AbandonSaisie()) return false;
    if (t == kd.FH()) {
      champ = haut;
      if (champ == kPIECE && d.buf.GPCOUR != "O") champ = kDATE;
      if (champ == kGEST && c.ordres.nb < 2) champ = kCODE;
    } else if (t == kd.PH()) {
      champ = kDATD;
    } else {
      champ = ControleChampLot(d, ks, c, champ);
    }
  }
  return true;
}

// The run's parameters from the screen's fields.
ParametresCourriers ParametresDe(const ChampsLot& c, const std::string& comptes) {
  DateService ds;
  ParametresCourriers p;
  p.comptes = comptes;
  p.code = c.code;
  p.DATD = ds.DateTexteNo(c.DATD);
  p.DATF = ds.DateTexteNo(c.DATF);
  p.DATEVD = Trim(c.DATEVD).empty() ? 0 : ds.DateTexteNo(c.DATEVD);
  p.DATEVF = Trim(c.DATEVF).empty() ? 0 : ds.DateTexteNo(c.DATEVF);
  p.dateCourrier = c.DATECOUR;
  p.piece = Courrier().PieceCourrier;
  p.LET = c.LET;
  p.GESTORD = c.GESTORD;
  p.nbEx = static_cast<std::int16_t>(std::max(1.0, std::floor(Val(c.NbEx))));
  return p;
}

enum class ChoixSortie { Suite, Retour, Abandon };

// The outputs, asked once for the whole batch (the report opened and closed at once); on the
// PDF printer, whether the letters are mailed (p.envoiPdf).
ChoixSortie ChoisitSorties(ParametresCourriers& p) {
  KyDec kd;
  {
    KyImp imp;
    imp.OuvEdt(0, 0, 0, kd.NCE());
    p.envoiPdf = KyEdition().NomImprChoisie() == print::kPdfPrinterName && imp.ModeImpChoisi();
    imp.CloEdt(true);
  }
  if (!p.envoiPdf) return ChoixSortie::Suite;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Aff("I", "Envoi Automatique par E-Mail des Fichiers Pdf");
  bool oui = false;
  std::int16_t t = 0;
  ks.SaiLON(oui, t, "B");
  p.envoiPdf = false;
  if (EstAbandon(t) || kd.AbandonSaisie()) return ChoixSortie::Abandon;
  if (EstRetour(t)) return ChoixSortie::Retour;
  p.envoiPdf = oui;
  return ChoixSortie::Suite;
}

// What became of the mails and of the postings, told at the end of the batch.
void MontreBilan(const BilanCourriers& b, bool envoiPdf) {
  if (envoiPdf) {
    std::string texte = std::to_string(b.envoyes.size()) + " Courrier(s) Envoyé(s), "_cp +
                        std::to_string(b.nonEnvoyes.size()) + " non Envoyé(s)."_cp;
    for (const std::string& c : b.envoyes) texte += " @Envoyé@ "_cp + c + ".";
    for (const std::string& c : b.nonEnvoyes) texte += " @Non Envoyé@ "_cp + c + ".";
    Boite("Information", texte, "Ok");
  }
  if (!b.refus.empty()) {
    Boite("Critique",
          "Mouvement Refusé dans le Fichier d'Interface : "_cp + b.refus +
              " - Les Courriers Suivants ne sont pas Comptabilisés"_cp,
          "Ok");
  }
}

}  // namespace

void EditCour(CgData& d) {
  KyDec kd;
  ContexteCourrier& cc = Courrier();
  RecreeLignesModele();
  NbLignesModele() = 0;
  kd.NCE() = kTitre;
  LotEnCours() = Lot{};
  try {
    if (IntegrationAvantLot(d)) {
      // Letters posted by a batch that stopped are integrated before any other; answered
      // Annuler, the program leaves with nothing chained, the buffer kept as it is.
      if (!IntegrerTampAvant(kTitre, "l'Edition des Courriers")) {
        kd.ProgAChainer().clear();
      }
      return;
    }
  } catch (const RecoveryRefused& e) {
    Boite("Critique", e.Description(), "Ok");
    return;
  }
  for (;;) {
    std::string options = "[MVT]", L = "[]";
    std::int16_t tr = 0;
    if (!BornesOuSortie(d, kd.NCE(), options, L, tr)) return;
    ChampsLot c;
    if (!SaisitParametres(d, c)) return;
    ParametresCourriers p = ParametresDe(c, L);
    cc.EnvoiPdf = false;
    const ChoixSortie s = ChoisitSorties(p);
    if (s == ChoixSortie::Abandon) return;
    if (s == ChoixSortie::Retour) continue;
    BilanCourriers bilan;
    if (c.EDTAUTO) {
      // The automatic batch: the procedure itself, the screen only showing it and asking what a
      // letter needs.
      SuiviEcran ecran;
      bilan = LanceLot(d, p, c.ordres, true, [&](std::int16_t& TR, std::string& NomModele) {
        LettreAutomatique(d, p, c.ordres, NomModele, ecran);
        TR = kd.CR();
      });
    } else {
      bilan = LanceLot(d, p, c.ordres, false, [&](std::int16_t& TR, std::string& NomModele) {
        EditCourCpt(d, false, TR, p.LET, p.nbEx, p.GESTORD, c.ordres.liste, c.ordres.nb, NomModele);
      });
    }
    MontreBilan(bilan, p.envoiPdf);
    return;
  }
}

}  // namespace ky

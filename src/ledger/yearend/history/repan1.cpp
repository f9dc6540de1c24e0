// The prior-year balances kept by hand: their deletion after two confirmations, their entry
// account by account in number order, and their listing with its totals.
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/yearend/history/history.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The columns are named SD and SC because Liste forms the name as "S" followed by the stored
// sense: a balance of sense "D" goes to DEBIT, one of sense "C" to CREDIT. Renaming a column here
// means changing Liste too.
const char* const kCadreAn1 =
    "[PS,1,[[NCPC,COMPTE,A,10,G],[NOMPC,NOM,A,35,G],"
    "[@SOLDES,[SD,DEBIT,M,13,2,D],[SC,CREDIT,M,13,2,D]]],[SD,SC]]";

std::string Texte2(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

// The first ordinary account from `depuis` (a key of the title index, "N" + number), the titles
// passed shown; "" at the end of the chart.
std::string ProchainCompte(CgData& d, bool suivant) {
  // With `suivant` true the walk starts from the number held in d.buf, so the caller must leave
  // the account just saved there. Both ways read chart records and leave d.buf changed.
  KyBa ba;
  KySaisie s;
  bool trouve = false, supr = false;
  std::string cle;
  if (!suivant) {
    cle = "N";
    ba.RGenCle(d.NBa(CgIndex::Pct), cle, d.NF(CgFile::Pc), trouve, supr);
    return trouve ? std::string(KyNbCh::FRD(d.buf.NCPC)) : std::string();
  }
  // From the account just saved, in number order.
  cle = d.buf.NCPC;
  ba.RGenCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve, supr);
  // The search lands on the saved account itself; without this step the same account would be
  // proposed again.
  if (trouve) ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), trouve, cle);
  while (trouve || supr) {
    // Cleared at once so that, after the first pass, only `trouve` keeps the loop going; left true
    // it would hold the loop past the end of the chart.
    supr = false;
    if (d.buf.CPTIT == "N") return std::string(KyNbCh::FRD(d.buf.NCPC));
    s.AfficheCentre(
        s.NbLigne() - 4, "B",
        std::string(KyNbCh::FRD(d.buf.NCPC)) + " " + std::string(KyNbCh::FRD(d.buf.NOMPC)));
    ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), trouve, cle);
  }
  return "";
}

// Part 1: the deletion, after "OUI" with Enter and the confirmation with F6.
void Suppression(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "SUPPRESSION DE LA BALANCE AN-1";
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l = "[@COL1,[S,SUPPRESSION DE LA BALANCE AN-1,B],[CS,CONFIRMATION DE SUPPRESSION,B]]";
  s.Mates(l);
  std::string avis =
      "[ATTENTION SI VOUS REPONDEZ OUI LA BALANCE AN-1 VA ETRE SUPPRIMEE,"
      "SI VOUS ETES ABSOLUMENT SUR CONFIRMEZ PAR F6 A CONFIRMATION DE SUPPRESSION]";
  s.AffBloc("B", avis, "D", false, true, false);
  // The first answer starts at no and the second at yes, so the second question rests on the key
  // pressed: F6 goes on, Enter there deletes nothing. Leaving at either question still leads to
  // the entry in RepAn1.
  bool S = false, CS = true;
  std::int16_t tr = 0;
  s.SaisL("S", S, tr, "B");
  if (tr != kd.CR() || !S) return;
  s.SaisL("CS", CS, tr, "B");
  if (tr != kd.F6() || !CS) return;
  SupprimeBalanceAn1(d, [&](const std::string& ncpc, const std::string& nompc) {
    s.AfficheCentre(20, "B", ncpc + nompc);
  });
}

// The listing of the prior-year balances, with their totals.
void Liste(CgData& d) {
  KyDec kd;
  KyImp imp;
  kd.NCE() = "EDITION DE LA BALANCE AN-1";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(kCadreAn1);
  // Turned false when the user abandons, before the first line or after any line: the walk stops
  // and the totals are skipped, but the edition is still closed at the end.
  bool complet = !kd.Abandon();
  KyBa ba;
  CgBuffers& b = d.buf;
  bool encore = false;
  std::string cle;
  for (ba.PremCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle); complet && encore;
       ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle)) {
    const double montant = KyNbCh::CVD(b.SOLDEAN1);
    // Title accounts, accounts without a sense and amounts that round to zero are passed over, so
    // they count neither in the lines nor in the totals.
    if (b.CPTIT != "N" || b.SENSAN1 == " " || b.SENSAN1.empty() || KyNbCh::Zero(montant, 2))
      continue;
    imp.ACol("NCPC", b.NCPC);
    imp.ACol("NOMPC", b.NOMPC.substr(0, 35));
    imp.AColM("S" + b.SENSAN1.substr(0, 1), montant);
    imp.Elc();
    complet = !kd.Abandon();
  }
  if (complet) {
    // The gap is taken from the column totals of the lines printed. Debits of 1500.00 and credits
    // of 1200.00 give 300.00, shown on an extra SOLDE line; equal totals print no such line.
    const double ecart = KyNbCh::FA(imp.LecTotal("SD", 1) - imp.LecTotal("SC", 1), 2);
    // Tested before the totals begin, so that the rule and the total lines are not split between
    // two pages.
    if (kd.LI() + 6 > kd.NLI()) imp.SautPage();
    imp.Lvt(2);
    imp.EdtFinCadre("[SD,SC]", true);
    imp.EdTotal("[[[NOMPC, TOTAL DE LA BALANCE]],[[SD,1],[SC,1]]]", "+", true);
    imp.EdtFinCol("[SD,SC]");
    if (!KyNbCh::Zero(ecart, 2)) {
      imp.EdTotal("[[[NOMPC, SOLDE],[S" + SensMt(ecart) + ", " +
                      KyNbCh::FormatNum(std::fabs(ecart), 2, 12, true) + "]],[]]",
                  "+", true);
    }
  }
  imp.CloEdt(false);
}

}  // namespace

void SupprimeBalanceAn1(CgData& d, const SuiviHistorique& suivi) {
  UpdateNotices notices;
  KyBa ba;
  CgBuffers& b = d.buf;
  bool encore = false;
  std::string cle;
  for (ba.PremCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle); encore;
       ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle)) {
    b.SENSAN1 = " ";
    b.SOLDEAN1 = KyNbCh::MKD(0);
    // LocFich gives the record the walk has just read, so no other account may be read between the
    // step and this write. The number, which is the walk's key, is left alone, so rewriting does
    // not disturb the order.
    d.Ecrire(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
    if (suivi) suivi(b.NCPC, b.NOMPC);
  }
}

void EnregistreAn1(CgData& d, std::int32_t e, const std::string& sens, double montant) {
  UpdateNotices notices;
  // The whole record is written back from d.buf, so it is read again first: the entry screen may
  // have left another state there. On return d.buf holds the stored account, which RepAn1 relies
  // on.
  d.Lire(CgFile::Pc, e);
  std::string s = sens;
  // An amount typed negative is the other sense: the sense always tells the column.
  if (montant < 0) s = SensInverse(s);
  d.buf.SENSAN1 = s;
  d.buf.SOLDEAN1 = KyNbCh::MKD(KyNbCh::FA(std::fabs(montant), 2));
  d.Ecrire(CgFile::Pc, e);
}

void RepAn1(CgData& d) {
  KyDec kd;
  KySaisie s;
  BracketListService bl;
  std::string propose = ProchainCompte(d, false);
  Suppression(d);
  // Zero means that no account has been saved yet in this session.
  std::int32_t precedent = 0;
  std::string sensPrecedent, montantPrecedent;
  for (;;) {
    // The entry screen, laid out afresh for every account.
    kd.NCE() = "REPRISE DE LA BALANCE AN-1";
    s.EffaceEcran(false);
    s.Titre(kd.NCE());
    std::string l =
        "[@COL1,[N,NO OU NOM DU COMPTE,A,40],[SENSAN1,SENS DU SOLDE SOLDE AN-1,A,1],"
        "[SOLDEAN1,SOLDE AN-1,D2,15]]";
    s.Mates(l);
    std::int32_t L = 0;
    s.PosAff(L);
    if (precedent != 0) {
      // This read replaces d.buf, so it must come before SaiPC, whose chosen account is taken from
      // d.buf below.
      d.Lire(CgFile::Pc, precedent);
      s.MesBasEcran("B", "Enregistrement Précédent "_cp + KyNbCh::FCG(d.buf.NCPC, 10, true) + " " +
                             sensPrecedent + " " + montantPrecedent);
    }
    std::int16_t tr = 0;
    std::string num = propose;
    bool choisi = false;
    std::string nom;
    SaiPC(d, "N", num, true, tr, "", true, choisi, nom);
    if (std::string(KyNbCh::FRD(num)).empty() || EstSortie(tr)) {
      // The end question: the listing, or the entry again.
      if (EstAbandon(tr)) return;
      s.EffaceEcran(false);
      s.AfficheCentre(2, "I", "EDITION DE LA BALANCE AN-1");
      bool edition = true;
      s.SaiLON(edition, tr, "B");
      if (EstRetour(tr)) continue;
      if (edition && !EstAbandon(tr)) Liste(d);
      return;
    }
    // A title account is refused by starting the screen again; `propose` is not yet updated, so
    // the earlier proposal comes back.
    if (d.buf.CPTIT == "O") continue;
    propose = num;
    const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Pc));
    // A copy, not a reference: the screen keeps showing this account whatever is read into d.buf
    // later.
    const CgBuffers b = d.buf;
    s.ConsDon(
        "N",
        (std::string(KyNbCh::FRD(b.NCPC)) + " " + std::string(KyNbCh::FRD(b.NOMPC))).substr(0, 40));
    s.EffaceLignes(static_cast<std::int16_t>(L + 1), static_cast<std::int16_t>(L + 3));
    s.AffPos(L + 1, 1);
    std::string bloc = "[]";
    if (b.MVTPC == "O") {
      const double solde = KyNbCh::CVD(b.SOLDEPC);
      bl.AdjQList(bloc, "Cumul : Débit "_cp + Texte2(KyNbCh::CVD(b.TOTDPC)) + " Crédit "_cp +
                            Texte2(KyNbCh::CVD(b.TOTCPC)) + " - Solde " + Texte2(std::fabs(solde)) +
                            " " + LibSens(SensMt(solde)));
    } else {
      bl.AdjQList(bloc, "Aucun Mouvement sur ce Compte");
    }
    s.AffBloc("B", bloc, "D", false, true, false);
    // An account with no prior-year balance starts from its own sense SENSCPT and a zero amount;
    // otherwise the stored values are offered for correction.
    const bool vide = b.SENSAN1.empty() || b.SENSAN1 == " ";
    std::string sens = vide ? b.SENSCPT : b.SENSAN1;
    std::string montant = vide ? KyNbCh::MKD(0) : std::string(b.SOLDEAN1);
    s.ConsDon("SENSAN1", sens);
    s.ConsDon("SOLDEAN1", montant);
    // With a sense already known the entry goes straight to the amount. The flag serves once, so
    // going back from the amount does reach the sense.
    bool saut = sens == "D" || sens == "C";
    bool enregistre = false;
    for (;;) {
      if (!saut) {
        s.Sai("SENSAN1", sens, tr, false, "[]", "B");
        if (EstAbandon(tr)) return;
        if (EstRetour(tr)) break;
        KyNbCh::MinMaj(sens);
        if (sens != "D" && sens != "C") continue;
      }
      saut = false;
      s.Sai("SOLDEAN1", montant, tr, false, "[]", "B");
      if (EstAbandon(tr)) return;
      if (tr == kd.FH()) continue;
      if (tr == kd.PH()) break;
      enregistre = true;
      break;
    }
    // Leaving without saving returns to the account choice, with the same account proposed since
    // `propose` holds its number.
    if (!enregistre) continue;
    EnregistreAn1(d, e, sens, KyNbCh::CVD(montant));
    precedent = e;
    // Taken from d.buf after the save, so the reminder shows the sense and amount as stored, not
    // as typed.
    sensPrecedent = d.buf.SENSAN1;
    montantPrecedent = Texte2(KyNbCh::CVD(d.buf.SOLDEAN1));
    s.MesBasEcran("I", "Recherche Prochain Compte");
    propose = ProchainCompte(d, true);
  }
}

}  // namespace ky

// The transfer of the result: the management accounts' balances of the period, as the trial
// balance computes them, brought to zero on the result account through the interface buffer,
// which the integration posts at once; then the menu program and its screen.
#include <cmath>

#include "ledger/balance/balance.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/yearend/history/history.h"
#include "ledger/yearend/periode/periode.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kLibelleSolde = "POUR SOLDE AU COMPTE DE RESULTAT";
const char* const kLibelleResultat = "RESULTAT DE L'EXERCICE";

// Some account number begins with the root (the index only: no record read).
bool RacineConnue(CgData& d, const std::string& racine) {
  // The search takes its key by reference, hence the copy. With 0 for the data file d.buf stays as
  // it was.
  std::string cle = racine;
  bool trouve = false, supr = false;
  KyBa().RGenCle(d.NBa(CgIndex::Pc), cle, 0, trouve, supr);
  return trouve;
}

}  // namespace

std::string CompteResultatPropose(CgData& d) {
  static const std::string kRacine = "120";
  KyBa ba;
  std::string cle = kRacine;
  bool trouve = false, supr = false;
  ba.RGenCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve, supr);
  // The keys come in number order, so the first one not beginning with 120 ends the search. If
  // 120000 is a title and 120100 is not, 120100 is returned; if 129000 follows the title directly,
  // the result is empty.
  while (trouve && cle.rfind(kRacine, 0) == 0) {
    if (d.buf.CPTIT != "O") return std::string(KyNbCh::FRD(d.buf.NCPC));
    ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), trouve, cle);
  }
  return {};
}

std::vector<LigneViRes> LignesViRes(CgData& d, const OptionsViRes& o, bool& ResultatConnu) {
  OptionsBalance b;
  b.LNT = 0;
  b.ECS = true;
  b.bornes = SelectionBornes(d, {LigneBornage{o.RD, o.RF, "C"}}, OptionsBornes{false, true});
  std::vector<LigneViRes> lignes;
  double total = 0;
  {
    // Held for the balance walk only: it ends with this block, before the result account is read.
    const LectureGroupee lecture(d);
    ComptesBalance(d, b, PeriodeBalance(o.DATD, o.DATF), SelectionAna(), [&](const LigneCompte& l) {
      // Debit less credit, so a positive balance is a debit one and its line goes to credit. With
      // 601 at 800.00 debit and 701 at 1000.00 credit, the lines are C 800.00 and D 1000.00, and
      // `total` ends at -200.00.
      const double solde = KyNbCh::FA(l.CumD - l.CumC, 2);
      if (l.titre || KyNbCh::Zero(solde, 2)) return true;
      total = KyNbCh::FA(total + solde, 2);
      lignes.push_back({std::string(KyNbCh::FRD(l.numero)), std::string(KyNbCh::FRD(l.nom)),
                        kLibelleSolde, solde > 0 ? "C" : "D", std::fabs(solde)});
      return true;
    });
  }
  // The result account read by its number alone: its name for the line.
  bool trouve = false;
  // The number is padded to the 10 characters of the key, as the chart index holds it. This read
  // must stay after the walk, because d.buf supplies the name used below.
  KyBa().LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(o.CR, 10, true), d.NF(CgFile::Pc), trouve);
  // A title account counts as unknown, since the result cannot be posted to it.
  ResultatConnu = trouve && d.buf.CPTIT != "O";
  // This line balances the others: with a total of -200.00 it is C 200.00, a profit, and debits of
  // 1000.00 meet credits of 800.00 and 200.00. When the total is zero the lines already balance
  // and none is added.
  if (!KyNbCh::Zero(total, 2)) {
    lignes.push_back({std::string(KyNbCh::FRD(o.CR)),
                      trouve ? std::string(KyNbCh::FRD(d.buf.NOMPC)) : std::string(),
                      kLibelleResultat, total > 0 ? "D" : "C", std::fabs(total)});
  }
  return lignes;
}

bool EcritTampViRes(const OptionsViRes& o, const std::vector<LigneViRes>& lignes,
                    std::string& message) {
  // Written whole under a name of its own, then put in place in one step: a stop while it is
  // written leaves no buffer cut short.
  if (!OuvTampCGEntier()) {
    message = "Le Tampon d'Interface non Intégré est Conservé : rien n'est Viré"_cp;
    return false;
  }
  BracketListService bl;
  for (const LigneViRes& l : lignes) {
    // Built afresh for each line, or the labels of the earlier lines would pile up in the list.
    std::string libelles = "[]";
    bl.AdjQList(libelles, l.libelle);
    const TampEnrStatut st = EnrTampCG(o.CJ, " 1", o.DATF, l.compte, l.nom, "", "", "", libelles,
                                       l.sens, l.montant, "", "", "", "", " ");
    if (!st.Ok()) {
      // Half a transfer is never integrated: the buffer goes.
      AbandonTampCG();
      message =
          "Virement Impossible : " + st.message + " : .." + st.valeur + ".. Compte " + l.compte;
      return false;
    }
  }
  // Reached only when every line has been accepted; a refused line has already left through
  // AbandonTampCG.
  CloTampCG();
  return true;
}

// Four stops stand before the posting, in this order: a buffer still pending, an unknown result
// account, no line to transfer, a line refused. Each shows its message and returns, so the
// integration runs only on a complete buffer.
void VireResultat(CgData& d, const OptionsViRes& o) {
  // Nothing goes into a buffer that still holds movements another program wrote.
  if (EstCandidatTamp(CheminTampCG())) {
    CgEcran().Message("Information", KyDec().NCE(),
                      "Le Tampon d'Interface contient des Mouvements non Intégrés : "
                      "@Intégrez-le d'abord (ITI)@, puis relancez le Virement du Résultat"_cp);
    return;
  }
  bool resultat = false;
  const std::vector<LigneViRes> lignes = LignesViRes(d, o, resultat);
  if (!resultat) {
    // Without its result line the transfer would not balance: nothing is posted.
    SystemFileService().Anomalie("Compte de Résultat Inconnu"_cp, "VIRES", true);
    CgEcran().Message("Critique", KyDec().NCE(),
                      "Compte de Résultat Inconnu : @"_cp + o.CR + "@ Rien n'est Viré"_cp);
    return;
  }
  // Empty means that no account of the range has a balance. Balances that cancel out, such as
  // 500.00 debit and 500.00 credit, still give two lines and are transferred.
  if (lignes.empty()) {
    CgEcran().Message("Information", KyDec().NCE(),
                      "Aucun Solde de Comptes de Gestion sur la Période : Rien n'est Viré"_cp);
    return;
  }
  std::string message;
  if (!EcritTampViRes(o, lignes, message)) {
    CgEcran().Message("Critique", KyDec().NCE(), message);
    return;
  }
  std::string nom;
  IntegCKy(d, nom, "[]", "[]");
}

void ViRes(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "VIREMENT DES COMPTES DE GESTION AU COMPTE DE RESULTAT";
  kd.FAide() = "CLOTURE";
  OptionsViRes o;
  o.DATD = kd.DateDebExer();
  o.DATF = kd.DateFinExer();
  // The result account shown at once is one the field accepts (120000 in a chart of 6 digits),
  // or nothing, never a "120" the chart does not hold.
  o.CR = CompteResultatPropose(d);
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  s.MesBasEcran("B", "ALT + A Aide pour les Procédures de Clôture Annuelle"_cp);
  std::string l =
      "[@COL1,[DATD,DATE DE DEBUT DE L'EXERCICE A CLOTURER,D],"
      "[DATF,DATE DE FIN DE L'EXERCICE A CLOTURER,D],"
      "[RD,RACINE DE DEBUT DES COMPTES DE GESTION,A,10],"
      "[RF,RACINE DE FIN   DES COMPTES DE GESTION,A,10],"
      "[CR,No ou NOM DU COMPTE DE RESULTAT,A,10],"
      "[CJ,CODE DU JOURNAL ECRITURES DE VIREMENTS,A,6]]";
  s.Mates(l);
  s.AffSL(2);
  std::string avis =
      "[Les Dates ci-dessus déterminent la période de calcul du solde,"
      "des comptes de gestion ainsi que celui du résultat.,"
      "La Période à clôturer peut être supérieure à 12 Mois.]"_cp;
  s.AffBloc("N", avis, "D", false, true, false);
  for (const auto& [champ, valeur] : {std::pair{"DATD", o.DATD},
                                      {"DATF", o.DATF},
                                      {"RD", o.RD},
                                      {"RF", o.RF},
                                      {"CR", o.CR},
                                      {"CJ", o.CJ}}) {
    s.ConsDon(champ, valeur);
  }
  std::int16_t tr = 0;
  int champ = 0;
  bool refuse = false;
  // `champ` is the field being entered, 0 to 5 in screen order, and 6 ends the entry. From the
  // third field on, FH goes back one field, PH returns to the first date and abandoning leaves
  // with nothing written. A refused value leaves `champ` unchanged, so the same field is asked
  // again.
  while (champ < 6) {
    switch (champ) {
      case 0:
      case 1:
        // PasPeriode checks the dates and gives the next field: 2 moves on to the roots, a
        // negative value returns to the menu.
        champ = PasPeriode(champ, o.DATD, o.DATF, tr, "Flèche ou Page en Haut : Retour au Menu"_cp);
        if (champ < 0) return;
        break;
      case 2:
        s.Sai("RD", o.RD, tr, false, "[]", "B");
        // Trailing blanks are removed because the root is searched as the beginning of a number:
        // "6" followed by blanks would no longer match 601000.
        o.RD = std::string(KyNbCh::FRD(o.RD));
        if (EstAbandon(tr)) return;
        if (tr == kd.FH()) {
          champ = 1;
        } else if (tr == kd.PH()) {
          champ = 0;
        } else if (RacineConnue(d, o.RD)) {
          champ = 3;
        } else {
          s.MotifRefus(
              "Racine de D\xE9"
              "but " +
              o.RD + " Inconnue au Plan Comptable");
        }
        break;
      case 3:
        s.Sai("RF", o.RF, tr, false, "[]", "B");
        o.RF = std::string(KyNbCh::FRD(o.RF));
        if (EstAbandon(tr)) return;
        if (tr == kd.FH()) {
          champ = 2;
        } else if (tr == kd.PH()) {
          // The last root may equal the first: "6" to "6" takes the accounts of that root alone.
          // "7" to "6" is refused even though both are in the chart.
          champ = 0;
        } else if (RacineConnue(d, o.RF) && !KyNbCh::InfChn(o.RF, o.RD)) {
          champ = 4;
        } else {
          // Two causes lead here: a root that is in the chart must have failed on the order,
          // otherwise it is the root itself that is unknown.
          s.MotifRefus(RacineConnue(d, o.RF)
                           ? "Racine de Fin Incorrecte : \xC9gale ou Apr\xE8s la Racine de D\xE9"
                             "but " +
                                 o.RD
                           : "Racine de Fin " + o.RF + " Inconnue au Plan Comptable");
        }
        break;
      case 4: {
        // Proposed: an account of the chart the field accepts, or nothing.
        if (std::string(KyNbCh::FRD(o.CR)).empty()) o.CR = CompteResultatPropose(d);
        bool choisi = false;
        std::string nom;
        SaiPC(d, "CR", o.CR, true, tr, "", true, choisi, nom);
        if (EstAbandon(tr)) return;
        if (tr == kd.FH()) {
          champ = 3;
        } else if (tr == kd.PH()) {
          champ = 0;
        } else if (std::string(KyNbCh::FRD(o.CR)).empty()) {
          o.CR = CompteResultatPropose(d);
          s.MesAD("CR", "B",
                  o.CR.empty() ? "Compte de Résultat Obligatoire (Aucun Compte 120 au Plan)"_cp
                               : "Compte de Résultat Obligatoire"_cp);
        } else if (d.buf.CPTIT == "O") {
          s.MesAD("CR", "B", "TITRE");
          s.MotifRefus("Compte " + std::string(KyNbCh::FRD(d.buf.NCPC)) +
                       " : Compte de Titre, un Compte Mouvementable Attendu");
        } else {
          // The number comes from the record read, not from the text typed, since the field also
          // accepts a name.
          o.CR = std::string(KyNbCh::FRD(d.buf.NCPC));
          s.ConsDon("CR", o.CR);
          s.MesAD("CR", "N", std::string(KyNbCh::FRD(d.buf.NOMPC)));
          champ = 5;
        }
        break;
      }
      case 5: {
        // The hints when the field is reached; a journal refused keeps its message in sight.
        if (!refuse) {
          s.MesAD("CJ", "N", "F8 Consultation");
          s.MesSR("CJ", "N", "Journal d'OD à 1 Colonne (No 1 Obligatoire)"_cp, false, true);
        }
        refuse = false;
        s.Sai("CJ", o.CJ, tr, false, "[]", "B");
        if (EstAbandon(tr)) return;
        if (tr == kd.FH()) {
          champ = 4;
          break;
        }
        if (tr == kd.PH()) {
          champ = 0;
          break;
        }
        if (tr == kd.F8()) {
          // Leaving the choice without a journal asks the field again. A chosen code goes on to
          // the same check as a typed one.
          const std::string code = ChoixJa(d);
          if (code.empty()) break;
          o.CJ = code;
          s.ConsDon("CJ", o.CJ);
        }
        bool colonne = false;
        // The key is the code padded to 6 characters followed by the column: "OD" gives OD, four
        // blanks, then " 1". That is the column EcritTampViRes writes to, so a journal without it
        // is refused here rather than at the first line.
        KyBa().LectCle(d.NBa(CgIndex::Jac), KyNbCh::FCG(o.CJ, 6, true) + " 1", d.NF(CgFile::Jac),
                       colonne);
        if (!colonne) {
          s.MesSD("CJ", "B", "Colonne 1 Inconnue");
          refuse = true;
          break;
        }
        // Clears the message that an earlier refusal may have left beside the field.
        s.MesSD("CJ", "N", "");
        o.CJ = std::string(KyNbCh::FRD(o.CJ));
        champ = 6;
        break;
      }
    }
  }
  // Reached only once all six fields have been accepted in turn. VireResultat checks the result
  // account again for itself, so it does not depend on this screen for that.
  VireResultat(d, o);
}

}  // namespace ky

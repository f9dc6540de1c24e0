// The two budget reports through the report writer: the listing of the budget file (one line a
// budget, the annual amount in the debit or credit column by the account's usual sense, totals
// and balance), and the budget balance (its options screen, the account ranges, then the body
// computed apart and printed operation by operation).
#include <cmath>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/balance/balance.h"
#include "ledger/balance/balance_print.h"
#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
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

// An amount into its column, totalled or only shown; too wide for the column, it is printed in
// plain digits beyond it rather than stopping the report.
void Montant(KyImp& imp, const std::string& col, double x, int largeur, bool total, bool gras) {
  // The same text serves the width test, the print and the total, so a column adds up exactly what
  // was printed in it.
  const std::string t = KyNbCh::ChaineNb(x, 2);
  if (static_cast<int>(t.size()) <= largeur) {
    imp.AffCol(col, t, "@", gras, 0);
  } else {
    imp.AffColTexte(col, t, "@", gras, 0);
  }
  // Amounts too wide for the column are accumulated too, because this runs after either way of
  // printing.
  if (total) imp.CumCol(col, t, "+");
}

// ---- The budget file listing ----------------------------------------------------------------

const char* const kTitreEdtBud = "EDITION DU FICHIER BUDGET";
// EdtBud addresses these columns by name, and the width 15 of MBAD and MBAC is repeated in its
// call to Montant; change them together.
const char* const kCadreEdtBud =
    "[PS,1,[[@NO COMPTES et TITRES,[TITRE,TITRE,A,10,G],[NCPC,COMPTE,A,10,G]],[NOMPC,NOM,A,35,G],"
    "[CAIPCB,CODE ANAL,A,6,G],[@MT BUDGET ANNUEL,[MBAD,DEBIT,M,15,2,D],[MBAC,CREDIT,M,15,2,D]]],"
    "[MBAD,MBAC]]";

// ---- The budget balance -----------------------------------------------------------------------

const char* const kTitreBalB = "EDITION DE LA BALANCE BUDGETAIRE";
// Imprime writes to these columns by name and passes their width of 13 to Montant, so names and
// width must agree on both sides.
const char* const kCadreBalB =
    "[PS,1,[[@NO COMPTES et TITRES,[TITRE,TITRE,A,10,G],[NCPC,COMPTE,A,10,G]],[NOMPC,NOM,A,35,G],"
    "[R,REEL,M,13,2,D,E],[B,BUDGET,M,13,2,D],[E,ECART,M,13,2,D],[%E,% ECART,M,13,2,D]],[R,B,E]]";
const char* const kEcranBalB =
    "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML],[SANA,SELECTIONS ANALYTIQUE,B],"
    "[CNM,EDITION DES COMPTES NON MOUVEMENTES,B]]";

// Any order code other than "A" or "T", an empty one included, reads as account number order.
std::string LibelleOrdre(const std::string& ordre) {
  if (ordre == "A") return "ORDRE ALPHABETIQUE";
  if (ordre == "T") return "TITRES SEULEMENT";
  return "ORDRE NOS DE COMPTES";
}

// One operation of the body on the open report; false once the user abandoned.
bool Imprime(KyImp& imp, const OperationBudget& op) {
  KyDec kd;
  using G = OperationBudget::Genre;
  switch (op.genre) {
    case G::Blancs:
      imp.Lvt(static_cast<std::int16_t>(op.n));
      break;
    case G::Trait:
      if (kd.LI() + 2 > kd.NLI()) imp.SautPage();
      imp.TraitCol("[R,B,E,%E]", true, false, 0);
      break;
    case G::Total:
      if (kd.LI() + 6 > kd.NLI()) imp.SautPage();
      imp.Lvt(2);
      imp.EdtFinCadre("[R,B,E]", true);
      imp.EdTotal("[[[NOMPC, TOTAL DE LA BALANCE]],[[R,1],[B,1],[E,1]]]", "+", true, 0);
      imp.EdtFinCol("[R,B,E]");
      break;
    case G::Ligne: {
      const bool gras = op.titre;
      // A line without a number carries just its name, never in bold, and leaves both number
      // columns blank.
      if (!op.numero.empty()) {
        imp.ACol(op.titre ? "TITRE" : "NCPC", op.numero, "@", gras, 0, true, false);
        imp.ACol("NOMPC", op.nom.substr(0, 35), "@", gras, 0, true, false);
      } else {
        imp.ACol("NOMPC", op.nom.substr(0, 35), "@", false, 0, true, false);
      }
      // R and B stay blank unless their flags are set, while E is printed on every line. Amounts
      // enter the column totals just on lines flagged as accounts, so the sums shown on other
      // lines are not counted again.
      if (op.r) Montant(imp, "R", op.R, 13, op.compte, gras);
      if (op.b) Montant(imp, "B", op.B, 13, op.compte, gras);
      Montant(imp, "E", op.E, 13, op.compte, gras);
      if (op.pe) {
        // A percentage too wide for its column is not significant.
        const std::string t = KyNbCh::ChaineNb(op.PE, 2);
        if (t.size() > 13) {
          imp.AffColTexte("%E", "NS", "@", gras, 0);
        } else {
          imp.AffCol("%E", t, "@", gras, 0);
        }
      }
      imp.Elc();
      break;
    }
  }
  return !kd.Abandon();
}

}  // namespace

// Takes the numbers of the budget records from index Budget first, which gives the order account
// then internal code, then reads them one by one, looking up the account for its name and sense.
// Montant feeds the column totals as it prints, and the closing lines are built from those totals.
void EdtBud(CgData& d) {
  KyDec kd;
  KyBa ba;
  const std::vector<std::int32_t> budgets = NumerosDePrefixe(d.NBa(CgIndex::Budget), "");
  if (budgets.empty()) {
    CgEcran().Message("Information", kTitreEdtBud, "Rien \xE0 Editer : aucun Budget Saisi.");
    return;
  }
  kd.NCE() = kTitreEdtBud;
  KyImp imp;
  imp.OuvEdt(kTitreEdtBud, {.NumPage = true});
  imp.EdTitre(kTitreEdtBud, "G", true);
  imp.CadrEdt(kCadreEdtBud);
  bool abandon = kd.Abandon();
  RecordFileService rf;
  for (std::size_t i = 0; i < budgets.size() && !abandon; ++i) {
    rf.LireEnr(d.NF(CgFile::Budget), budgets[i]);
    const std::string numero = d.buf.NCBUD.substr(0, 10);
    const std::string interne = d.buf.CAIBUD;
    const double annuel = ValeurBudget(d.buf.MBA);
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Pc), numero, d.NF(CgFile::Pc), trouve);
    // Credit is the default: an account that is not found, or whose sense is anything but "D", has
    // its amount printed and totalled under MBAC.
    std::string colonne = "MBAC";
    if (!trouve) {
      // An unknown account is logged and still listed, by its number alone, without a name.
      SystemFileService().Anomalie(KyNbCh::Net(numero) + " Inconnu", "EDTBUD", true);
      imp.ACol("NCPC", numero, "@", false, 0, true, false);
    } else {
      imp.ACol(d.buf.CPTIT == "O" ? "TITRE" : "NCPC", d.buf.NCPC, "@", false, 0, true, false);
      imp.ACol("NOMPC", d.buf.NOMPC.substr(0, 35), "@", false, 0, true, false);
      if (d.buf.SENSCPT == "D") colonne = "MBAD";
    }
    // Two blanks mark the general budget, which has no analytic code to show; an internal code
    // that cannot be found prints as "?".
    if (interne != "  ") {
      const std::string code = LectCIAna(d, interne, true) ? KyNbCh::Net(d.buf.CACG) : "?";
      imp.ACol("CAIPCB", code.substr(0, 6), "@", false, 0, true, false);
    }
    Montant(imp, colonne, annuel, 15, true, false);
    imp.Elc();
    // Once the user abandons, the loop ends and the totals are skipped, but the report is still
    // closed by CloEdt below.
    abandon = kd.Abandon();
    if (!abandon) imp.Lvt(1);
  }
  if (!abandon) {
    const double debit = imp.LecTotal("MBAD", 1), credit = imp.LecTotal("MBAC", 1);
    // The sign chooses the column and the text holds the absolute value: debits of 1200.00 against
    // credits of 1500.00 give -300.00, printed as 300.00 under MBAC. A zero balance prints no
    // SOLDE line.
    const double solde = KyNbCh::FA(debit - credit, 2);
    std::string texte;
    KyNbCh::FormNum(std::abs(solde), 2, 14, true, texte);
    if (kd.LI() + 6 > kd.NLI()) imp.SautPage();
    imp.EdtFinCadre("[MBAD,MBAC]", true);
    imp.EdTotal("[[[NOMPC,Totaux]],[[MBAD,1],[MBAC,1]]]", "+", true, 0);
    imp.EdtFinCol("[MBAD,MBAC]");
    if (!KyNbCh::Zero(solde)) {
      const std::string s = solde > 0 ? "D" : "C";
      imp.EdTotal("[[[NOMPC, SOLDE],[MBA" + s + "," + texte + "]],[]]", "", true, 0);
    }
  }
  imp.CloEdt(false);
}

// Prints the period, the analytic selection and the account ranges as free text, then opens the
// column frame and lets CorpsBalanceBudget send its operations to Imprime. Returns true when the
// body ran to its end; the report is closed on every path.
static bool ImprimeBalanceBudget(CgData& d, const OptionsBalanceBudget& o,
                                 const std::vector<LigneSelAna>& entete) {
  KyDec kd;
  KyImp imp;
  kd.NCE() = kTitreBalB;
  imp.OuvEdt(kTitreBalB, {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(std::string(kTitreBalB) + " DU " + o.DATD + " AU " + o.DATF, "G", true);
  for (const LigneSelAna& l : entete) {
    if (l.blanche) {
      imp.SautLigne(1);
    } else {
      imp.EdtLS(l.texte, l.mode, false, 0, "Arial");
    }
  }
  BracketListService bl;
  // Each range is itself a list of first account, last account and order: [601,609,A] prints
  // "Edition de 601 à 609 - ORDRE ALPHABETIQUE".
  const std::int32_t n = bl.NbListe(o.bornes);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string b, rd, rf, ordre;
    bl.ElemListe(o.bornes, i, b);
    bl.ElemListe(b, 1, rd);
    bl.ElemListe(b, 2, rf);
    bl.ElemListe(b, 3, ordre);
    imp.EdtLS("Edition de " + rd + " à "_cp + rf + " - " + LibelleOrdre(ordre), "MS", false, 0,
              "Arial");
  }
  imp.CadrEdt(kCadreBalB);
  if (kd.Abandon()) {
    imp.CloEdt(false);
    return false;
  }
  // Imprime's result goes back to the body through this callback, which is how an abandon during
  // printing reaches the computation.
  const bool fini =
      CorpsBalanceBudget(d, o, [&](const OperationBudget& op) { return Imprime(imp, op); });
  if (fini) imp.EdtFin(false);
  imp.CloEdt(false);
  return fini;
}

// Runs the entry as a small state machine on champ: 0 start date, 1 end date, 2 analytic
// selection, 3 accounts without movement, 4 complete, -1 back to the account ranges. An entry that
// is not accepted leaves champ unchanged, so the same field is asked again. Abandoning at any
// field returns before anything is printed.
void EdtBalB(CgData& d) {
  KySaisie s;
  KyDec kd;
  DateService ds;
  const std::string titre = kd.NCE();
  const bool ana = CgInterrupteurs().GestionAna;
  for (;;) {
    // Everything declared inside this loop starts afresh on each round, so going back to the
    // ranges also resets the dates to the fiscal year and drops the analytic selection.
    std::string options = "[]", bornes;
    std::int16_t tr = 0;
    if (!BornesOuSortie(d, titre, options, bornes, tr)) return;
    std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
    std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF);
    bool SANA = false, CNM = false;
    SelectionArbAna selection;
    s.EffaceEcran(false);
    s.Titre(titre);
    std::string l = kEcranBalB;
    s.Mates(l);
    int champ = 0;
    while (champ >= 0 && champ < 4) {
      switch (champ) {
        case 0: {
          // The way forward from here is always field 1, so after a change of start date the end
          // date is entered again with the new noD.
          const bool valide = SaisieDebutPeriode(s, DATD, noD, tr);
          if (EstAbandon(tr)) return;
          if (EstRetour(tr)) {
            champ = -1;  // back to the account ranges
          } else if (valide) {
            champ = 1;
          }
          break;
        }
        case 1: {
          const bool valide = SaisieFinPeriode(s, DATF, noF, noD, tr);
          if (EstAbandon(tr)) return;
          if (EstRetour(tr)) {
            champ = 0;
          } else if (valide) {
            champ = 2;
          }
          break;
        }
        case 2:
          // Without analytic management the field shows "N" and is passed over without a
          // keystroke.
          if (!ana) {
            SANA = false;
            s.ConsDon("SANA", "N");
            champ = 3;
            break;
          }
          s.MesSD("SANA", "N", "Limiter L'Edition à certains Codes Analytique"_cp);
          s.SaisL("SANA", SANA, tr, "B");
          if (EstAbandon(tr)) return;
          if (tr == kd.FH()) {
            champ = 1;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else if (!SANA) {
            // Answering no forgets the codes chosen earlier, so a later yes starts from an empty
            // selection.
            selection = SelectionArbAna{};
            champ = 3;
          } else {
            // The codes an earlier choice of this run expanded to are shown chosen.
            selection.codes = selection.developpes;
            // When the choice is not confirmed champ stays at 2 and the yes/no question comes
            // back.
            if (ChoixSelectionAna(d, TitreSelAna(), selection)) champ = 3;
          }
          break;
        case 3:
          s.MesSD("CNM", "N", "OUI Pour édition d'un état préparatoire"_cp);
          s.SaisL("CNM", CNM, tr, "B");
          if (EstAbandon(tr)) return;
          if (tr == kd.FH()) {
            // Without analytic management, going back must skip field 2, which would send the user
            // straight forward to this field again.
            champ = ana ? 2 : 1;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else {
            champ = 4;
          }
          break;
      }
    }
    if (champ < 0) continue;
    OptionsBalanceBudget o;
    o.DATD = DATD;
    o.DATF = DATF;
    o.SANA = SANA;
    // The computation receives the internal codes, while the report heading below is built from
    // the chosen codes and their expansion.
    o.LCodesAna = SANA ? selection.internes : "[]";
    o.CNM = CNM;
    o.bornes = bornes;
    std::vector<LigneSelAna> entete;
    if (SANA) {
      entete = EdtSelAna(d, "Sélection Analytique "_cp, selection.codes, selection.developpes);
    }
    // The result is not needed: finished or abandoned, the report ends the function.
    ImprimeBalanceBudget(d, o, entete);
    return;
  }
}

}  // namespace ky

// The account consultation and the general ledger: options, then each account through the
// movement walker, into the report or into Comptes.csv.
#include <cstdlib>
#include <vector>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/account/account.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/setup/cg_comments.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The walker's options for one account, as both listings give them.
OptionsMvtCpt OptionsWalker(const OptionsEdtCpt& o, const std::string& LCodesAna, bool soldeForce) {
  OptionsMvtCpt m;
  // Piece-number order overrides the user's choices: monthly totals, analytic codes and regrouping
  // are all switched off here, whatever o holds.
  if (o.EPIECE) {
    m.Mode = "P";
    m.MENS = false;
    m.LCodesAna = "[]";
    m.AnaSep = false;
    m.REGROUPANA = false;
    // soldeForce counts in this branch only. The ledger passes true and gets a running balance in
    // piece order; the consultation passes false and keeps the user's choice.
    m.SOLDEPROG = soldeForce ? true : o.SOLDEPROG;
  } else {
    m.Mode = "N";
    m.MENS = o.MENS;
    m.LCodesAna = LCodesAna;
    m.AnaSep = o.AnaSep;
    m.REGROUPANA = o.REGROUPANA;
    m.SOLDEPROG = o.SOLDEPROG;
  }
  m.His = o.His;
  m.DATDH = o.DATDH;
  m.DATFH = o.DATFH;
  m.DATD = o.DATD;
  m.DATF = o.DATF;
  m.SOLDANT = o.SOLDANT;
  m.LET = o.LET;
  m.ELetr = o.ELetr;
  m.EDTCOMPC = o.EDTCOMPC;
  m.Courrier = false;
  m.ControlePage = false;
  m.LigneLimite = m.LigneReprise = 0;
  return m;
}

// "Sélection Analytique " (+ "Séparée ") as the listings head their analytic selection.
std::string EnteteSelection(bool separee) {
  return std::string("Sélection Analytique "_cp) + (separee ? "Séparée "_cp : "");
}

// n line feeds when at least `reste` lines remain on the page and no page a account is asked,
// else a new page.
void Espace(KyImp& imp, std::int32_t reste, bool parPage) {
  KyDec kd;
  if (kd.NLI() - kd.LI() >= reste && !parPage) {
    imp.SautLigne(2);
  } else {
    imp.SautPage();
  }
}

}  // namespace

// ---- Account consultation -------------------------------------------------------------------

void ConsCpt(CgData& d, std::string& NoCpt) {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  MemoireEdtCpt& m = MemEdtCpt();
  OptionsEdtCpt o;
  for (;;) {
    kd.NCE() = "Consultation de Comptes";
    o.NoCpt = NoCpt;
    OptionEdtCpt(d, true, o);
    // The only way out besides an abandon at the comment question: no account given, or the
    // options screen left by return.
    if (o.NoCpt.empty() || EstRetour(o.TR)) return;
    std::string LCodesAna = "[]";
    std::int64_t NbCodesAna = 0;
    if (o.SANA) {
      DevListeAna(d, o.LNoAna, o.LSelAna, LCodesAna);
      NbCodesAna = bl.NbListe(o.LSelAna);
    } else {
      o.LNoAna = "[]";
    }
    // Kept as a copy because m.Excel is reset before the last tests of this turn; testing m.Excel
    // again there would take the report path after a spreadsheet output.
    const bool tableur = m.SortExcel && m.Excel;
    KyImp imp;
    ImprimeCpt imprime;
    if (!tableur) {
      // Landscape: a portrait page shown on the terminal is cut before the amount and
      // balance columns of the listing.
      imp.OuvEdt("Consultation du Compte " + TrimEnd(d.buf.NCPC) + " " + TrimEnd(d.buf.NOMPC),
                 {.NumPage = true, .Paysage = true});
      imp.EdtDeb();
      if (o.SANA) {
        imp.EdtLS(EnteteSelection(NbCodesAna > 1 && o.AnaSep) + o.LSelAna, "MS", false, 0, "Arial");
        imp.SautLigne(1);
      }
    }
    OptionsMvtCpt w = OptionsWalker(o, LCodesAna, false);
    bool cadre = false;
    double td = 0, tc = 0;
    // Saved before the walk, which reuses the record buffers; the comment lookups below need the
    // number of the account consulted.
    const std::string numero = d.buf.NCPC;
    if (tableur) {
      EdtMvtCpt(d, *m.Excel, w, cadre, td, tc);
    } else {
      EdtMvtCpt(d, imprime, w, cadre, td, tc);
    }
    if (!tableur) {
      if (cadre) imp.SautPage();
      imp.EdtFin(false);
      imp.CloEdt(false);
    } else {
      m.Excel->Ferme();
      m.Excel.reset();
    }
    if (!tableur) {
      // The comment of the account: offered to be created, changed or deleted.
      bool existe = false;
      // The key is fitted to 10 characters, as in the later reads. existe then chooses the wording
      // of the question and is handed to EntComPC.
      KyBa().LectCle(d.NBa(CgIndex::Compc), FitLeft(numero, 10), d.NF(CgFile::Compc), existe);
      ks.AfficheCentre(
          ks.NbLigne() - 2, "I",
          std::string("Voulez Vous ") +
              (existe ? "Modifier ou Supprimer le Commentaire " : "Créer un Commentaire "_cp),
          true);
      bool oui = false;
      std::int16_t tr = 0;
      ks.SaiLON(oui, tr, "B");
      if (oui && !EstAbandon(tr)) {
        // The account again in the Pc buffers: the walker read its movements since.
        bool lu = false;
        KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(numero, 10), d.NF(CgFile::Pc), lu);
        if (existe)
          KyBa().LectCle(d.NBa(CgIndex::Compc), FitLeft(numero, 10), d.NF(CgFile::Compc), existe);
        // The comment entry works on the account in the Pc buffers, so it is skipped when the
        // account could not be read again.
        if (lu) EntComPC(d, existe);
      }
      if (EstAbandon(tr)) {
        NoCpt.clear();
        return;  // the window is being closed
      }
    }
    // The caller's account serves the first turn only; the following ones open the options screen
    // with no account.
    NoCpt.clear();
  }
}

// ---- General ledger ---------------------------------------------------------------------------

std::string TexteSoldeGL(double Debit, double Credit) {
  // Rounded before the sign is tested, so a binary residue such as 0.1 + 0.2 - 0.3 counts as zero
  // and gets no sense letter.
  const double solde = KyNbCh::FA(Debit - Credit, 2);
  std::string s;
  KyNbCh::FormNum(solde < 0 ? -solde : solde, 2, 16, true, s);
  // The amount is formatted without its sign, and the sense letter takes the first blank of the
  // 16-character field. Debit 100.00 and credit 250.50 give 150.50 with the letter of a negative
  // balance. An amount that fills the field leaves no blank, and then no letter is written.
  if (solde != 0 && !s.empty() && s[0] == ' ') s[0] = SensMt(solde)[0];
  return s;
}

// Prints one total line in a frame of its own, opened and closed here. The label is cut to the 33
// characters of its column, and the balance goes in as text because it carries its sense letter.
void EdtTotalGL(const std::string& Libelle, double Debit, double Credit) {
  KyImp imp;
  imp.CadrEdt(
      "[MS,1,[[T,Libellé,A,33,G],[D,MT DEBIT,M,14,2,D],[C,MT CREDIT,M,14,2,D],"_cp
      "[S,SOLDE,A,16,D]],[]]");
  imp.ACol("T", Libelle.substr(0, 33), "@", false, 0, true, false);
  imp.AColM("D", Debit, "@", false, 0);
  imp.AColM("C", Credit, "@", false, 0);
  imp.ACol("S", TexteSoldeGL(Debit, Credit), "@", false, 0, true, false);
  imp.Elc();
  imp.EdtFinCadre("[]", true);
}

// Takes o by value: the analytic lists are rebuilt below without touching the caller's options,
// which EdtGL reuses from one analytic code to the next.
TotauxGL EdtGLListe(CgData& d, SortieCpt& s, OptionsEdtCpt o, const std::string& ListeBornages,
                    bool EditionTitreCpt, bool CPTPAGE) {
  KyDec kd;
  KyImp imp;
  BracketListService bl;
  TotauxGL totaux;
  const bool tableur = s.Tableur();

  // The analytic selection: the code texts chosen, then their expansion.
  std::string selection = "[]", LCodesAna = "[]";
  std::int64_t NbCodesAna = 0;
  if (o.SANA) {
    const std::int64_t n = bl.NbListe(o.LNoAna);
    for (std::int64_t i = 1; i <= n; ++i) {
      std::string x;
      bl.ElemListe(o.LNoAna, i, x);
      const std::int32_t e = std::atoi(UnescapeListText(x).c_str());
      // atoi gives 0 for an item that is not a number; such an item names no record and is passed
      // over.
      if (e <= 0) continue;
      d.Lire(CgFile::Anal, e);
      bl.AdjQList(selection, TrimEnd(d.buf.CACG));
    }
    std::string numeros = o.LNoAna;
    o.LSelAna = "[]";
    DevListeAna(d, numeros, o.LSelAna, LCodesAna);
    NbCodesAna = bl.NbListe(o.LSelAna);
  }

  s.PlusieursComptes();
  if (!tableur) {
    // The title and the company head the first page, the accounts follow on it.
    imp.EdTitre(kd.NCE() + " DU " + o.DATD + " AU " + o.DATF, "G", true);
    if (o.SANA) {
      for (const LigneSelAna& l :
           EdtSelAna(d, EnteteSelection(false) + (NbCodesAna > 1 && o.AnaSep ? " Séparée "_cp : ""),
                     selection, o.LSelAna)) {
        if (l.blanche) {
          imp.SautLigne(1);
        } else {
          imp.EdtLS(l.texte, l.mode, false, 0, "Arial");
        }
      }
    }
    std::string ligne = o.MENS ? "Totalisation Mensuelle" : "";
    if (!o.LET) ligne += " - Pas d'Edition des Ecritures Lettrées"_cp;
    if (o.REGROUPANA) ligne += " - Regroupement Analytique";
    if (!EditionTitreCpt) ligne += " - Pas d'Edition des Titres";
    if (o.EPIECE) ligne += " - Edition dans l'Ordre des Nos de Pièces"_cp;
    if (!ligne.empty()) {
      // Each fragment brings its own leading separator, so without the monthly heading the first
      // one is removed: " - Regroupement Analytique" becomes "Regroupement Analytique".
      if (ligne.compare(0, 3, " - ") == 0) ligne.erase(0, 3);
      imp.EdtLS(ligne, ligne.size() > 96 ? "PS" : "MS", false, 0, "Arial");
      imp.SautLigne(1);
    }
  }

  const std::vector<BornageSelection> tranches = BornagesSelection(ListeBornages);
  for (std::size_t t = 0; t < tranches.size(); ++t) {
    const BornageSelection& tr = tranches[t];
    // An empty range prints no heading and adds no entry to totaux.tranches.
    if (tr.comptes.empty()) continue;
    double debit = 0, credit = 0;
    std::string racine;
    if (!tableur) {
      static const char* const kOrdres[] = {"ORDRE NOS DE COMPTES", "ORDRE ALPHABETIQUE",
                                            "TITRES SEULEMENT"};
      const std::string codes = "CAT";
      // The position of the order letter in "CAT" is the index in kOrdres: "A" is at 1, hence
      // "ORDRE ALPHABETIQUE". An empty or unknown order gives no wording instead of an index out
      // of bounds.
      const std::size_t p = tr.ordre.empty() ? std::string::npos : codes.find(tr.ordre[0]);
      imp.EdtLS("Edition de " + tr.debut + " à "_cp + tr.fin + " - " +
                    (p == std::string::npos ? std::string() : kOrdres[p]),
                "PD", false, 0, "Arial");
      imp.SautLigne(2);
    }
    for (std::int32_t e : tr.comptes) {
      d.Lire(CgFile::Pc, e);
      const bool titre = d.buf.CPTIT == "O";
      // Title accounts appear when titles are asked for, or when the range is made of titles
      // alone.
      if (titre && !EditionTitreCpt && tr.ordre != "T") continue;
      if (o.SANA && d.buf.CPTANA != "O") continue;
      const std::string numero = d.buf.NCPC;
      OptionsMvtCpt w = OptionsWalker(o, LCodesAna, true);
      bool cadre = false;
      double td = 0, tc = 0;
      EdtMvtCpt(d, s, w, cadre, td, tc);
      // The report's abandon (a spreadsheet output has none).
      if (s.Abandon()) {
        // Returns at once, with neither the current range's total nor the general one printed;
        // totaux holds just the ranges already finished. Closing the report is left to the caller.
        totaux.abandon = true;
        return totaux;
      }
      // cadre still false after the walk means the account takes no part in the totals and needs
      // no spacing after it.
      if (!cadre) continue;
      bool ajoute = false;
      // Keeps an amount from being counted twice. Outside order "T" the title accounts are printed
      // but not added. In order "T" a title is added only if Racine does not place it under the
      // last one added: after 40, a title 401 found under it is skipped, and 41 becomes the new
      // root. This relies on a parent coming before its subdivisions.
      if (tr.ordre != "T") {
        ajoute = !titre;
      } else if (racine.empty() || !KyNbCh::Racine(racine, numero)) {
        ajoute = true;
        racine = TrimEnd(numero);
      }
      if (ajoute) {
        // Rounded at each addition, so that binary errors do not build up over a long range.
        debit = KyNbCh::FA(debit + td, 2);
        credit = KyNbCh::FA(credit + tc, 2);
      }
      if (!tableur) Espace(imp, 12, CPTPAGE);
    }
    const std::string libelle = "Comptes de " + tr.debut + " à "_cp + tr.fin;
    if (!tableur) {
      Espace(imp, 8, CPTPAGE);
      EdtTotalGL(libelle, debit, credit);
    }
    // Recorded for both outputs: a spreadsheet run prints no total lines here, and the returned
    // totals are its only trace of them.
    totaux.tranches.push_back({libelle, debit, credit});
    totaux.debit = KyNbCh::FA(totaux.debit + debit, 2);
    totaux.credit = KyNbCh::FA(totaux.credit + credit, 2);
    bool reste = false;
    for (std::size_t u = t + 1; u < tranches.size() && !reste; ++u) reste = true;
    if (!tableur && reste) imp.SautPage();
  }
  if (!tableur) {
    Espace(imp, 8, CPTPAGE);
    EdtTotalGL("TOTAL GENERAL", totaux.debit, totaux.credit);
    imp.SautPage();
  }
  return totaux;
}

// Asks for the ranges, then the options, and opens a single output shared by every pass of
// EdtGLListe. Leaving either screen returns before anything is opened.
void EdtGL(CgData& d) {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  MemoireEdtCpt& m = MemEdtCpt();
  // Set before the listing because EdtGLListe reads it back through its own KyDec to build the
  // title.
  kd.NCE() = "Grand Livre des Comptes";
  ks.EffaceEcran(false);
  std::string options = "[MVT]", liste = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  OptionsEdtCpt o;
  OptionEdtCpt(d, false, o);
  if (EstRetour(o.TR)) return;
  const bool tableur = m.SortExcel && m.Excel;
  KyImp imp;
  ImprimeCpt imprime;
  // s refers to the object owned by m.Excel or to the local imprime, so it must not be used once
  // m.Excel has been reset.
  SortieCpt& s = tableur ? static_cast<SortieCpt&>(*m.Excel) : imprime;
  if (!tableur) imp.OuvEdt(kd.NCE(), {.NumPage = true});
  // One complete ledger per chosen analytic code, each with its own title and totals, in the same
  // report. For codes 3 and 7, the first pass receives a list holding 3 alone and the second a
  // list holding 7 alone.
  if (m.EDTSEPANA && o.SANA) {
    std::string codes = o.LNoAna;
    while (bl.NbListe(codes) > 0) {
      std::string x;
      // PremList hands over the first code and must shorten codes, since the loop ends only when
      // that list is empty.
      bl.PremList(codes, x);
      OptionsEdtCpt un = o;
      un.LNoAna = "[]";
      bl.AdjQList(un.LNoAna, x);
      const TotauxGL t = EdtGLListe(d, s, un, liste, m.EditionTitreCpt, m.CPTPAGE);
      // An abandon drops the remaining codes but still falls through to the closing below.
      if (t.abandon) break;
    }
  } else {
    EdtGLListe(d, s, o, liste, m.EditionTitreCpt, m.CPTPAGE);
  }
  if (!tableur) {
    imp.CloEdt(false);
  } else {
    m.Excel->Ferme();
    m.Excel.reset();
  }
}

}  // namespace ky

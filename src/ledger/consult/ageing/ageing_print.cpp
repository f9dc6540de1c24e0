// The printed reports of the ageing programs: the analysis by date (frame of date columns,
// detail lines, account lines, running balances, range subtotals and the general total) and the
// due-date schedule (one statement per account with its e-mail address, due and commitment
// totals, the two grand totals), through the report writer.
#include <vector>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/ageing/ageing.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The identifier of column i of the analysis: the number with its leading blank.
std::string Id(std::size_t i) { return " " + std::to_string(i); }

// Detail and running balance cells get their amounts as text through AffCol, while the account
// line passes numbers through AColM.
std::string Nombre(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

// An empty string counts as no code too, since find_first_not_of then gives npos.
bool SansCode(const std::string& interne) {
  return interne.find_first_not_of(' ') == std::string::npos;
}

// A new page when fewer than 4 lines are left.
void PlacePourTotal() {
  KyDec kd;
  if (kd.NLI() - kd.LI() < 4) KyImp().SautPage();
}

// ---- Analysis by date ---------------------------------------------------------------------------

// The running balance line: "Solde Cumulé" under "Antérieur", then the balance after each
// column that holds an amount, and always under "Postérieur".
void SoldeCumule(const ColonnesAcd& c) {
  KyImp imp;
  imp.MesCol(Id(0), "Solde Cumulé"_cp);
  // The balance starts from column 0, and n is the index of the last column, so Tab must hold
  // NbColonnes + 2 entries. With NbColonnes 2 and amounts 100, 0, 50, -30, n is 3: column 1 stays
  // blank, column 2 shows 150 and column 3 shows 120.
  double solde = c.Tab[0].Montant;
  const std::size_t n = static_cast<std::size_t>(c.NbColonnes) + 1;
  for (std::size_t i = 1; i <= n; ++i) {
    if (!KyNbCh::Zero(c.Tab[i].Montant, 2) || i == n) {
      solde = KyNbCh::FA(solde + c.Tab[i].Montant, 2);
      imp.AffCol(Id(i), Nombre(solde));
    }
  }
  imp.Elc();
}

// Three entries in Tab give "[ 0, 1, 2]". The blank before each number belongs to the identifier
// and must match what Id gives elsewhere.
std::string ListeColonnes(const ColonnesAcd& c) {
  std::string l = "[";
  for (std::size_t i = 0; i < c.Tab.size(); ++i) l += (i ? "," : "") + Id(i);
  return l + "]";
}

// The detail lines, printed as the walk gives them.
class ImprimeAcd : public SortieAcd {
 public:
  explicit ImprimeAcd(std::int32_t largLib) : largLib_(largLib) {}
  void Ligne(CgData& d, const LigneAcd& l) override {
    KyImp imp;
    DateService ds;
    BracketListService bl;
    imp.AffCol(Id(static_cast<std::size_t>(l.Col)), Nombre(l.Montant));
    // A column is added once however many lines fall in it, so Utilisees gives a list without
    // repeats.
    if (!bl.DansList(utilisees_, Id(static_cast<std::size_t>(l.Col)))) {
      bl.AdjQList(utilisees_, Id(static_cast<std::size_t>(l.Col)));
    }
    const std::string jourRef = ds.TexteNoJour(l.NoRef);
    std::string ref = ds.DateCourte(jourRef);
    // A line with an analytic code that LectCIAna finds shows the first 8 characters of that code
    // instead of the reference date, 8 being the width of column R in CadreAcd. Partiel is tested
    // first, so such a line keeps its date and causes no lookup.
    if (!l.Partiel && !SansCode(d.buf.CAIM) && LectCIAna(d, d.buf.CAIM, true)) {
      ref = TrimEnd(d.buf.CACG).substr(0, 8);
    }
    imp.ACol("R", ref);
    std::string extra = "[]", libelles;
    if (l.Partiel) {
      // A partial lettering line stands for a period rather than one movement, so its label is
      // built from the two dates, extra stays empty and no movement field is read.
      libelles = bl.Crelist({"LETTRAGE PARTIEL DU " + ds.DateCourte(l.DebPartiel) + " AU " +
                             ds.DateCourte(l.FinPartiel)});
    } else {
      std::string ordre, mvt;
      DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, mvt);
      const std::string date = ds.DateStockTexte(d.buf.DATM);
      // An order number of 0 is left blank, and the movement's own date is given only when it
      // differs from the reference date already worked out for the line.
      extra = bl.Crelist({TrimEnd(d.buf.CODJAM), ordre == "0" ? "" : ordre, TrimEnd(d.buf.CODNATM),
                          date != jourRef ? ds.DateAbregee(date) : "", TrimEnd(d.buf.NOPM),
                          TrimEnd(d.buf.ANOPM)});
      libelles = ListeLibEcr(d);
    }
    std::int32_t w = largLib_;
    EdtLibelles(d, false, libelles, w, extra, "", "LIB", false, 0, 0);
  }
  // The columns that received a detail line since the last call, emptied.
  std::string Utilisees() {
    // Reading the list also empties it, so the next account starts with no column marked. Call it
    // once an account, after its walk.
    std::string u = utilisees_;
    utilisees_ = "[]";
    return u;
  }

 private:
  std::int32_t largLib_;
  std::string utilisees_ = "[]";
};

// The account's line and what follows it, after its walk.
void LigneCompteAcd(CgData& d, const ColonnesAcd& c, std::int32_t largLib, bool detail, bool SP,
                    ImprimeAcd& sortie) {
  KyImp imp;
  KyDec kd;
  if (detail) imp.TraitCol(sortie.Utilisees(), true, false, 0);
  const std::string numero = TrimEnd(d.buf.NCPC), nom = TrimEnd(d.buf.NOMPC);
  // From a width of 42 the number and name share the line of amounts. Below that the number stands
  // alone there and the name follows on a line of its own, cut to the width. The test on 42
  // further down must stay the exact opposite of this one, or the name is printed twice or lost.
  if (largLib >= 42) {
    imp.ACol("LIB", (numero + " " + nom).substr(0, static_cast<std::size_t>(largLib)), "@", true);
  } else {
    imp.ACol("LIB", numero, "@", true);
  }
  for (std::size_t i = 0; i < c.Tab.size(); ++i) {
    if (!KyNbCh::Zero(c.Tab[i].Montant, 2)) imp.AColM(Id(i), c.Tab[i].Montant, "@", true);
  }
  imp.Elc();
  if (largLib < 42) {
    imp.ACol("LIB", nom.substr(0, static_cast<std::size_t>(largLib)));
    imp.Elc();
  }
  if (SP) SoldeCumule(c);
  imp.Lvt(1);
  if (kd.LI() + 3 > kd.NLI()) imp.SautPage();
}

// A subtotal (Niveau 1) or the general total (2) of every column, and its running balance.
void TotAcd(ColonnesAcd& c, std::int32_t largLib, const std::string& Libelle, std::int16_t Niveau) {
  KyImp imp;
  BracketListService bl;
  imp.TraitCol(ListeColonnes(c), true, false, 0);
  const std::string n = std::to_string(Niveau);
  std::string paires = "[";
  for (std::size_t i = 0; i < c.Tab.size(); ++i) {
    // The amounts of the last account are overwritten with the totals of this level, which lets
    // SoldeCumule serve for totals as it does for an account. Nothing after this call may count on
    // the account's own amounts.
    c.Tab[i].Montant = imp.LecTotal(Id(i), Niveau);
    paires += (i ? ",[" : "[") + Id(i) + "," + n + "]";
  }
  paires += "]";
  // For three columns at level 1 the pairs read [[ 0,1],[ 1,1],[ 2,1]]: each column with the level
  // whose total it prints.
  imp.EdSTotal("[[" + bl.Crelist({"LIB", Libelle.substr(0, static_cast<std::size_t>(largLib))}) +
                   "]," + paires + "]",
               "+", true, 0);
  SoldeCumule(c);
  imp.Lvt(1);
}

}  // namespace

// Builds the frame text from the same column numbering as Tab: 0 for the amounts before the first
// date, 1 to NbColonnes for the periods, NbColonnes + 1 for what comes after. Column R exists only
// with DETMVT, which is when detail lines are expected to fill it.
std::string CadreAcd(const ColonnesAcd& c, bool DETMVT, std::int32_t LargLib) {
  DateService ds;
  std::string cadre = "[[LIB,";
  cadre += DETMVT ? "Libellé de L'Ecriture"_cp : "No et Nom du Compte";
  cadre += ",A," + std::to_string(LargLib) + ",G],";
  if (DETMVT) cadre += "[R,Date Réf,A,8,G],"_cp;
  cadre += "[@Montants Par Dates,[ 0,Antérieur,M,12,2,D]"_cp;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(c.NbColonnes); ++i) {
    cadre += ",[@ Du " + ds.DateCourte(c.Tab[i].DateDeb) + ",[" + Id(i) + ",Au " +
             ds.DateCourte(c.Tab[i].DateFin) + ",M,12,2,D]]";
  }
  // The four closing brackets end, in turn, the last column, its heading, the group of amounts
  // opened before the loop and the whole list of columns.
  cadre += ",[@Postérieur,["_cp + Id(static_cast<std::size_t>(c.NbColonnes) + 1) +
           ",Solde du Cpt,M,12,2,D]]]]";
  return "[PS,1," + cadre + "," + ListeColonnes(c) + ",[5]]";
}

// The object c is working storage for the whole report: AnalyseCompte is given it for each
// account, LigneCompteAcd prints from it, and TotAcd replaces its amounts with totals. An empty
// Codes leaves out the analytic selection heading.
void EdtAcdBornes(CgData& d, const std::string& ListeBornages, const OptionsAcd& o, ColonnesAcd& c,
                  bool SP, const std::string& Codes, const std::string& Developpes,
                  bool PasChoixMode) {
  KyDec kd;
  KyImp imp;
  kd.NCE() = "ANALYSE DES COMPTES PAR DATE";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true, .PasChoixMode = PasChoixMode});
  imp.EdTitre(kd.NCE() + " DU " + o.DATD + " AU " + o.DATF, "G", true);
  if (!Codes.empty()) {
    for (const LigneSelAna& l : EdtSelAna(d, "Sélection Analytique "_cp, Codes, Developpes)) {
      if (l.blanche) {
        imp.SautLigne(1);
      } else {
        imp.EdtLS(l.texte, l.mode, false, 0, "Arial");
      }
    }
  }
  // One width serves the frame, detail lines, account lines and totals, so labels are cut to the
  // column they go in.
  const std::int32_t largLib = LargeurLibelleAcd(c.NbColonnes, o.DETMVT);
  imp.CadrEdt(CadreAcd(c, o.DETMVT, largLib));
  ImprimeAcd sortie(largLib);
  const std::vector<BornageSelection> bornages = BornagesSelection(ListeBornages);
  for (const BornageSelection& b : bornages) {
    if (b.comptes.empty()) continue;
    for (std::int32_t e : b.comptes) {
      // The account must be in the Pc buffers before the analysis, and LigneCompteAcd then takes
      // its number and name from there. An account for which AnalyseCompte returns false gets no
      // line.
      d.Lire(CgFile::Pc, e);
      if (AnalyseCompte(d, o, c, &sortie)) LigneCompteAcd(d, c, largLib, o.DETMVT, SP, sortie);
      if (kd.Abandon()) {
        imp.CloEdt(false);
        return;
      }
    }
    PlacePourTotal();
    TotAcd(c, largLib, "De " + TrimEnd(b.debut) + " à "_cp + TrimEnd(b.fin), 1);
  }
  // With a single range the general total would only repeat its subtotal. The count includes
  // ranges without accounts, which are skipped above.
  if (bornages.size() > 1) {
    PlacePourTotal();
    TotAcd(c, largLib, "TOTAL GENERAL", 2);
  }
  imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

// ---- Due-date schedule --------------------------------------------------------------------------

namespace {

const char* const kCadreEch =
    "[PS,1,[[DATM,DATE,D,G],[JAL,JAL ORDRE,A,12,G],[P,DOC & PIECES,A,35,G],"
    "[DATEV,ECHEANCE,D,G],[B,BRUT TTC,M,13,2,D],[E,ESCOMPTE,M,10,2,D],[N,NET TTC,M,13,2,D]],"
    "[B,E,N]]";

// The lines of one account; its header and frame before its first line.
class ImprimeEch : public SortieEch {
 public:
  // Set by the first line printed, so an account without lines gets no header. Both passes over an
  // account share the object, so the header comes once.
  bool Cadre = false;
  bool Abandon() override { return KyDec().Abandon(); }
  void Ligne(CgData& d, const LigneEch& l) override {
    KyImp imp;
    KyDec kd;
    BracketListService bl;
    if (!Cadre) {
      // The comment is read on its own channel: the movement stays in the Ecrit buffers.
      if (kd.NLI() - kd.LI() >= 15) {
        imp.SautLigne(2);
      } else {
        imp.SautPage();
      }
      imp.EdtLS(TrimEnd(d.buf.NCPC) + " " + TrimEnd(d.buf.NOMPC), "PD", false, 0, "Arial");
      imp.EdtLS("Adresse E-Mail : " + EMailCompc(d), "MS", false, 0, "Arial");
      imp.CadrEdt(kCadreEch);
      Cadre = true;
    }
    imp.ACol("DATM", d.buf.DATM, "@", false, 0, true, false);
    imp.ACol("DATEV", d.buf.DATEVM, "@", false, 0, true, false);
    std::string jal = TrimEnd(d.buf.CODJAM), ordre, mvt;
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, mvt);
    // Order 12, movement 3 adds " 12-3" to the journal code; nothing is added when both are 0. The
    // result is cut to the 12 characters of column JAL.
    if (ordre != "0" || mvt != "0") jal += " " + ordre + "-" + mvt;
    imp.ACol("JAL", jal.substr(0, 12));
    std::string p = TrimEnd(d.buf.CODNATM);
    for (const std::string* piece : {&d.buf.NOPM, &d.buf.ANOPM}) {
      if (!TrimEnd(*piece).empty()) p += " " + TrimEnd(*piece);
    }
    // The movement's first label stands in only when the nature and both piece numbers are blank.
    if (p.empty()) {
      std::string libelles = ListeLibEcr(d);
      if (bl.NbListe(libelles) > 0) bl.PremList(libelles, p);
    }
    imp.ACol("P", p);
    imp.AColM("B", l.Brut);
    if (!KyNbCh::Zero(l.Escompte, 2)) imp.AColM("E", l.Escompte);
    imp.AColM("N", l.Net());
    imp.Elc();
  }
};

}  // namespace

// Returns either the address or a starred message, and the caller prints whichever comes. Only the
// first line of the account's comment is looked at, without its carriage return, and the sole test
// on it is that it holds an @.
std::string EMailCompc(CgData& d) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Compc), KyNbCh::FCG(d.buf.NCPC, 10, true), d.NF(CgFile::Compc),
                 trouve);
  if (!trouve) return "**** Commentaire inexistant ****";
  std::string texte = TrimEnd(d.buf.TEXTECOMPC);
  if (texte.empty()) return "**** Commentaire Vide (Pas d'Adresse E-Mail) ****";
  std::string ligne = texte.substr(0, texte.find('\n'));
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  if (ligne.find('@') == std::string::npos) {
    return "**** " + ligne + " N'est pas une Adresse E-Mail Correcte (Pas de @) ****";
  }
  return ligne;
}

// Each account is walked twice with the same sortie, first for what is due, then for the
// commitments. Both passes add their lines to the one frame, and the subtotal for what is due
// falls between them.
void EdtEchBornes(CgData& d, const std::string& ListeBornages, const std::string& DATD,
                  const std::string& DATF, bool LET, const std::string& DATARECH,
                  bool PasChoixMode) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  kd.NCE() = "EDITION DE L'ECHEANCIER";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true, .PasChoixMode = PasChoixMode});
  imp.EdTitre(kd.NCE() + " AU " + DATARECH, "G", true);
  const std::int32_t jd = ds.DateTexteNo(DATD), jf = ds.DateTexteNo(DATF),
                     jr = ds.DateTexteNo(DATARECH);
  double totEcheance = 0, totEngagement = 0;
  for (const BornageSelection& b : BornagesSelection(ListeBornages)) {
    for (std::int32_t e : b.comptes) {
      d.Lire(CgFile::Pc, e);
      ImprimeEch sortie;
      const bool echu = EcheancierCompte(d, true, jd, jf, jr, LET, sortie);
      // Checked after each pass: stopping closes the report at once, without the account's
      // remaining totals or the two grand totals.
      if (kd.Abandon()) {
        imp.CloEdt(false);
        return;
      }
      if (echu) {
        imp.TraitCol("[B,E,N]", false, false, 0);
        imp.EdSTotal("[[[P,Total échéance]],[[B,1],[E,1],[N,1]]]"_cp, "", true, 0);
        imp.Lvt(1);
        totEcheance = KyNbCh::FA(totEcheance + imp.LecTotal("N", 1), 2);
      }
      const bool engage = EcheancierCompte(d, false, jd, jf, jr, LET, sortie);
      if (kd.Abandon()) {
        imp.CloEdt(false);
        return;
      }
      // Lines from either pass mean that a frame was opened and has to be closed; when neither
      // gave any, there is no frame to end.
      if (echu || engage) {
        totEngagement = KyNbCh::FA(totEngagement + imp.LecTotal("N", 1), 2);
        imp.EdtFinCadre("[B,E,N]", true);
        imp.EdTotal("[[[P,TOTAL ENGAGEMENT]],[[B,1],[E,1],[N,1]]]", "+", true, 0);
        imp.EdtFinCol("[B,E,N]");
      }
    }
  }
  imp.SautLigne(2);
  // The leading blanks of the 15-character number are removed so that it follows its label
  // directly; the labels themselves are padded to equal length.
  const auto montant = [](double x) { return TrimStart(KyNbCh::FormatNum(x, 2, 15, true)); };
  imp.EdtLS("Total Général Echéance   "_cp + montant(totEcheance), "PD", false, 0, "Arial");
  imp.EdtLS("Total Général Engagement "_cp + montant(totEngagement), "PD", false, 0, "Arial");
  imp.CloEdt(false);
}

}  // namespace ky

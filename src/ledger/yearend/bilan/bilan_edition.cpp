// The balance-sheet editions: the period screen, then four pages in the summary edition (assets,
// liabilities, income statement, intermediate management balances) or three in the detailed one
// (every rubric with its accounts). Every amount is a rubric amount of Rubil; the pages only
// add them up by section and by result level:
//   level 1  the rubric lines of a section or a lone rubric
//   level 2  the balance sheet's grand total; on the income statement, the result of a group
//   level 3  the income statement's running current and net result
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/yearend/bilan/bilan.h"
#include "ledger/yearend/periode/periode.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Asks for the period and the variations, then prints the pages into a single open document.
// EdtBil opens and closes that document, while Edition declares each page's frame and leaves the
// lines to the functions of bilan_lignes.cpp, which reach the same document through their own
// KyImp objects. Amounts gather at level 1 and are carried upward as sections and results are
// closed, so the order of the calls is part of the arithmetic. The variation choice and the
// running balances travel in the shared EditionBil() state; the dates serve the headings alone.
const char* const kEcran =
    "[@COL1,[DATD,DATE DE DEBUT DE PERIODE,D,],[DATF,DATE DE FIN DE PERIODE,D,,ML],"
    "[VAR,EDITION DES VARIATIONS,B]]";

// The prior year's column is wider than its amounts need: its heading "EXER PRECEDENT", in the
// bold capitals of the frames' headings, stays inside its rules.
std::string CadreActif(const std::string& DATD, const std::string& DATF) {
  return "[PS,1,[[R,RUBRIQUE,A,60,G],[@EXERCICE DU " + DATD + " AU " + DATF +
         ",[B,BRUT,M,15,2,D],[D,AMORT PROVIS,M,15,2,D],[N,NET,M,15,2,D]],"
         "[NAN1,EXER PRECEDENT,M,19,2,D]],[B,D,N,NAN1]]";
}
const char* const kCadrePassif =
    "[PS,16,[[R,RUBRIQUE,A,60,G],[N,EXERCICE,M,15,2,D],[NAN1,EXER PRECEDENT,M,19,2,D]],"
    "[N,NAN1]]";
// VAN1 and %VAN1 exist only when var is true, so the code that fills them tests VAR as well. VAN1
// joins the closing list beside N and NAN1; %VAN1 stays out, because percentages cannot be summed
// and EdResultatBil works them out again from the totals.
std::string CadreResultat(bool var) {
  std::string c = std::string("[PS,") + (var ? "8" : "16") +
                  ",[[R,RUBRIQUE,A,60,G],[N,EXERCICE,M,15,2,D],[NAN1,EXER PRECEDENT,M,19,2,D]";
  if (var) c += ",[@VARIATION,[VAN1,MONTANT,M,13,2,D],[%VAN1,%,M,6,0,D]]";
  c += "],[N,NAN1";
  c += var ? ",VAN1]" : "]";
  return c + "]";
}
std::string CadreSig(bool var) {
  std::string c = std::string("[PS,") + (var ? "1" : "16") +
                  ",[[R,RUBRIQUE,A,60,G],[@EXERCICE,[N,MONTANT AN,M,13,2,D],[%CA,% CA,M,4,0,D]],"
                  "[@EXER PRECEDENT,[NAN1,MONTANT,M,13,2,D],[%CAN1,% CA,M,4,0,D]]";
  if (var) c += ",[@VARIATION,[VAN1,MONTANT,M,13,2,D],[%VAN1,%,M,6,0,D]]";
  return c + "],[]]";
}

// The pages, each step tested for the user's abandon after every frame and section.
class Edition {
 public:
  Edition(CgData& d, bool detail, std::string DATD, std::string DATF)
      : d_(d), detail_(detail), DATD_(std::move(DATD)), DATF_(std::move(DATF)) {
    prefixe_ = detail ? "DETAIL " : "";
  }

  // A page returns false once the user abandons, and the pages after it are then skipped.
  void Imprime() {
    if (!Actif() || !Passif() || !Resultat()) return;
    if (!detail_) Sig();
  }

 private:
  bool Abandon() const { return KyDec().Abandon(); }

  bool Cadre(const std::string& titre, const std::string& cadre) {
    imp_.EdTitre(titre, "G", true);
    imp_.CadrEdt(cadre);
    return !Abandon();
  }
  bool Section(const std::string& titre, const std::string& liste, const std::string& op,
               bool bilan, bool var) {
    EdSectionBil(d_, detail_, titre, liste, op, bilan, var);
    return !Abandon();
  }
  // For a rubric outside any section: no indent, no depreciation rubric. Its amounts stay at level
  // 1, so the caller must carry them on before the next section, or they would enter that
  // section's sub-total.
  void Seule(const std::string& code, bool bilan, bool var) {
    bool e = false;
    EdRubBil(d_, detail_, 0, code, "", bilan, var, e);
  }
  static std::string Paires(const std::string& de, const std::string& a) {
    std::string l;
    ListeRubBil(de, a, true, l);
    return l;
  }
  static std::string Simples(const std::string& de, const std::string& a) {
    std::string l;
    ListeRubBil(de, a, false, l);
    return l;
  }
  std::string Periode() const { return " DU " + DATD_ + " AU " + DATF_; }

  bool Actif() {
    if (!Cadre(prefixe_ + "BILAN ACTIF" + Periode(), CadreActif(DATD_, DATF_))) return false;
    Seule("AA", true, false);
    // Moves the lone rubric to level 2. Left at level 1, its 100 and a section of 900 would print
    // a sub-total of 1000.
    CumRubActif();
    if (!Section("ACTIF IMMOBILISE", Paires("AB", "BI"), "+", true, false)) return false;
    imp_.Lvt(1);
    BracketListService l;
    if (!Section(
            "ACTIF CIRCULANT ET CHARGES CONSTATEES D'AVANCE",
            l.ConcList(l.ConcList(Paires("BL", "CE"), Simples("CF", "CF")), Simples("CH", "CH")),
            "+", true, false))
      return false;
    imp_.Lvt(1);
    for (const char* code : {"CL", "CM", "CN"}) {
      Seule(code, true, false);
      CumRubActif();
    }
    imp_.TraitCol("[B,D,N,NAN1]", false, false, 0);
    imp_.EdSTotal("[[[R,TOTAL GENERAL ACTIF]],[[B,2],[D,2],[N,2],[NAN1,2]]]", "+", true, 0);
    imp_.EdtFinCadre("[]", true);
    imp_.SautPage();
    return true;
  }

  bool Passif() {
    if (!Cadre(prefixe_ + "BILAN PASSIF" + Periode(), kCadrePassif)) return false;
    const bool association = d_.buf.REGASS == "O";
    const std::pair<const char*, std::pair<const char*, const char*>> sections[] = {
        {association ? "FONDS PROPRES" : "CAPITAUX PROPRES", {"DA", "DK"}},
        {"AUTRES FONDS PROPRES", {"DM", "DN"}},
        {"PROVISIONS POUR RISQUES ET CHARGES", {"DP", "DQ"}},
        {"DETTES", {"DS", "EB"}},
    };
    for (const auto& [titre, codes] : sections) {
      if (!Section(titre, Simples(codes.first, codes.second), "+", false, false)) return false;
      imp_.Lvt(1);
    }
    Seule("ED", false, false);
    // CumRubActif cannot serve here: it also carries B and D, which this frame does not have.
    imp_.CumTotal("N", 1, "+");
    imp_.CumTotal("NAN1", 1, "+");
    imp_.TraitCol("[N,NAN1]", false, false, 0);
    imp_.EdSTotal("[[[R,TOTAL GENERAL PASSIF]],[[N,2],[NAN1,2]]]", "+", true, 0);
    imp_.EdtFinCadre("[]", true);
    imp_.SautPage();
    return true;
  }

  // A lone rubric of the income statement: level 1 to 2 with "+", then level 2 to 3 with op
  // (empty op: level 1 only emptied, as HL and HM, shown for information).
  void SeuleResultat(const std::string& code, const std::string& op) {
    const bool var = EditionBil().VAR == "O";
    Seule(code, false, true);
    for (const char* id : {"N", "NAN1", "VAN1"}) {
      if (std::string(id) == "VAN1" && !var) continue;
      if (op.empty()) {
        imp_.CumTotal(id, 1, "");
      } else {
        // Passing through level 2 assumes that it is empty: an amount still there would go to
        // level 3 along with the rubric, under the rubric's sign.
        imp_.CumTotal(id, 1, "+");
        imp_.CumTotal(id, 2, op);
      }
    }
  }

  bool Resultat() {
    const bool var = EditionBil().VAR == "O";
    if (!Cadre(prefixe_ + "COMPTE DE RESULTAT" + Periode(), CadreResultat(var))) return false;
    BracketListService l;
    // These three codes are picked one by one, which leaves FL out of the section; Sig reads it as
    // its percentage base.
    std::string ventes = "[]";
    for (const char* code : {"FC", "FF", "FI"}) ventes = l.ConcList(ventes, Simples(code, code));
    if (!Section("PRODUITS D'EXPLOITATION", l.ConcList(ventes, Simples("FM", "FQ")), "+", false,
                 true))
      return false;
    imp_.Lvt(1);
    // The "-" deducts this section's level 1 from level 2: products of 1000 and charges of 800
    // leave 200 there.
    if (!Section("CHARGES D'EXPLOITATION", Simples("FS", "GE"), "-", false, true)) return false;
    imp_.Lvt(1);
    // Printing the level 2 result also carries it to level 3, which is why the lone rubrics come
    // after it. With 200 carried, 10 added and 4 deducted, level 3 holds 206 while the operating
    // result still prints 200.
    EdResultatBil(detail_, 2, "RESULTAT D'EXPLOITATION", "+");
    SeuleResultat("GH", "+");
    SeuleResultat("GI", "-");
    imp_.Lvt(1);
    if (!Section("PRODUITS FINANCIERS", Simples("GJ", "GO"), "+", false, true)) return false;
    imp_.Lvt(1);
    if (!Section("CHARGES FINANCIERES", Simples("GQ", "GT"), "-", false, true)) return false;
    imp_.Lvt(1);
    EdResultatBil(detail_, 2, "RESULTAT FINANCIER", "+");
    // Taken from level 3 once the operating and financial amounts have reached it, and before any
    // exceptional amount does.
    EdResultatBil(detail_, 3, "RESULTAT COURANT", "");
    if (!Section("PRODUITS EXCEPTIONNELS", Simples("HA", "HC"), "+", false, true)) return false;
    imp_.Lvt(1);
    if (!Section("CHARGES EXCEPTIONNELLES", Simples("HE", "HG"), "-", false, true)) return false;
    imp_.Lvt(1);
    EdResultatBil(detail_, 2, "RESULTAT EXCEPTIONNEL", "+");
    // Deducted after the exceptional result is closed, so that they lower the net result and not
    // the exceptional one.
    SeuleResultat("HJ", "-");
    SeuleResultat("HK", "-");
    imp_.Lvt(1);
    SeuleResultat("HL", "");
    imp_.Lvt(1);
    SeuleResultat("HM", "");
    imp_.Lvt(1);
    EdResultatBil(detail_, 3, "RESULTAT NET", "+");
    imp_.EdtFinCadre("[]", true);
    imp_.SautPage();
    return true;
  }

  void Sig() {
    EtatEditionBil& etat = EditionBil();
    if (!Cadre("SOLDES INTERMEDIAIRES DE GESTION" + Periode(), CadreSig(etat.VAR == "O"))) return;
    // The state outlives an edition, so sums left by an earlier run are cleared before the first
    // component.
    etat.SigN = etat.SigN1 = 0;
    // FL of each year is the base of %CA and %CAN1; when it is zero, EdPourcent leaves those cells
    // empty.
    LectRub(d_, "FL", etat.CaN, etat.CaN1);
    struct Bloc {
      const char* code;
      const char* titre;
      std::vector<std::pair<const char*, const char*>> composants;
    };
    // The order matters: EdSoldeSig stores each balance in Rubil under its code, and later blocks
    // read it back as a component. With FC at 1000 and SIGCAMV at 600, SIGMC is stored as 400,
    // which SIGMB then adds. Placed above SIGMC, SIGMB would read whatever Rubil held before.
    const Bloc blocs[] = {
        {"SIGMC", "MARGE COMMERCIALE", {{"+", "FC"}, {"-", "SIGCAMV"}}},
        {"SIGPRE",
         "PRODUCTION DE L'EXERCICE",
         {{"+", "SIGPV"}, {"+", "FM"}, {"+", "FN"}, {"+", "SIGPNPLT"}}},
        {"SIGMB", "MARGE BRUTE", {{"+", "SIGMC"}, {"+", "SIGPRE"}, {"-", "SIGAC"}}},
        {"SIGVA", "VALEUR AJOUTEE", {{"+", "SIGMB"}, {"-", "SIGAACE"}}},
        {"SIGEBE",
         "EXCEDENT BRUT D'EXPLOITATION",
         {{"+", "SIGVA"}, {"+", "FO"}, {"-", "FX"}, {"-", "SIGCP"}}},
        {"SIGRE",
         "RESULTAT D'EXPLOITATION",
         {{"+", "SIGEBE"}, {"+", "FP"}, {"-", "SIGDAP"}, {"+", "SIGAP"}, {"-", "GE"}}},
        {"SIGRC",
         "RESULTAT COURANT AVANT IMPOT",
         {{"+", "SIGRE"}, {"+", "GH"}, {"-", "GI"}, {"+", "SIGPF"}, {"-", "SIGCF"}}},
        {"SIGREX", "RESULTAT EXCEPTIONNEL", {{"+", "SIGPE"}, {"-", "SIGCE"}}},
        {"SIGRN",
         "RESULTAT NET DE L'EXERCICE",
         {{"+", "SIGRC"}, {"+", "SIGREX"}, {"-", "HJ"}, {"-", "HK"}}},
    };
    for (const Bloc& b : blocs) {
      if (std::string(b.code) == "SIGRN") imp_.SautPage();
      for (const auto& [op, code] : b.composants) EdRubSig(d_, code, op);
      EdSoldeSig(d_, b.code, b.titre);
      if (std::string(b.code) == "SIGRE") imp_.Lvt(1);
      // Tested between blocks, once the balance is stored and the sums reset, so no balance stops
      // halfway through its components.
      if (Abandon()) return;
    }
    imp_.EdtFinCadre("[]", true);
    imp_.SautPage();
  }

  CgData& d_;
  bool detail_;
  std::string DATD_, DATF_, prefixe_;
  KyImp imp_;
};

}  // namespace

// Returns without opening a document when Rubil is incomplete or the user leaves the screen.
// Detail is handed down to the line functions, which choose their form by it.
void EdtBil(CgData& d, bool Detail) {
  KyDec kd;
  KySaisie s;
  EtatEditionBil& etat = EditionBil();
  kd.NCE() = Detail ? "EDITION DU DETAIL DU BILAN" : "EDITION DU BILAN";
  // A computation cut off while Rubil was written holds part of the rubrics only: it is never
  // printed as if it were whole.
  if (!RubilComplet(d)) {
    CgEcran().Message("Information", kd.NCE(),
                      "Les Rubriques du Bilan ne sont pas Calculées, ou leur Calcul a été "
                      "Interrompu : @Lancez le Calcul des Rubriques du Bilan (RB)@"_cp);
    return;
  }
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
  etat.VAR = "O";
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l = kEcran;
  s.Mates(l);
  s.AffSL(1);
  std::string avis =
      "[Vous devez avoir préalablement lancé le calcul des rubriques du bilan,"
      "La période à mentionner est indicative,"
      "elle correspond en principe à celle de l'exercice,"
      "elle doit être égale à celle du calcul des rubriques du bilan,"
      "aucune vérification n'est effectuée]"_cp;
  s.AffBloc("B", avis, "S", false, true, false);
  s.ConsDon("DATD", DATD);
  s.ConsDon("DATF", DATF);
  s.ConsDon("VAR", etat.VAR);
  std::int16_t tr = 0;
  // Fields 0 and 1 are the dates, handled by PasPeriode, whose negative result ends the edition;
  // field 2 is VAR, and 3 leaves the loop.
  for (int champ = 0; champ < 3;) {
    if (champ < 2) {
      champ = PasPeriode(champ, DATD, DATF, tr);
      if (champ < 0) return;
      continue;
    }
    s.Sai("VAR", etat.VAR, tr, false, "[]", "B");
    if (EstAbandon(tr)) return;
    // From VAR, FH goes back to the end date and PH to the start date; any other key accepts the
    // screen.
    champ = tr == kd.FH() ? 1 : (tr == kd.PH() ? 0 : 3);
  }
  KyImp imp;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {});
  imp.EdtDeb();
  // Imprime returns normally after an abandon too, so the document is finished and closed either
  // way.
  Edition(d, Detail, DATD, DATF).Imprime();
  imp.EdtFin(false);
  imp.CloEdt(false);
}

}  // namespace ky

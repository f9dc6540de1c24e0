// The two listings of the analytic codes: every code with its flags and the regroupings that
// contain it, and the regrouping trees. The lines of one code are computed apart from their
// output; the menu programs print them through the report writer (printer, screen or both, as
// the user chooses), one code after the other so that an abandon stops the reading too.
#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/reports/ana_period.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace cgana {
namespace {

std::vector<std::int32_t> TousLesCodes(CgData& d) {
  return layout::RecordsByPrefix(d.NBa(CgIndex::Ana), "");
}

std::string OuiNon(const std::string& v) { return v == "O" ? "O" : "N"; }
std::string OuiRien(bool v) { return v ? "O" : ""; }

// The lines of the code of Anal record `e` in the code listing, its empty line last.
void LignesCodeEdtAna(CgData& d, std::int32_t e, std::vector<LigneEdtAna>& out) {
  RecordFileService rf;
  rf.LireEnr(d.NF(CgFile::Anal), e);
  LigneEdtAna l;
  l.CACG = d.buf.CACG;
  l.NACG = d.buf.NACG;
  l.REG = OuiNon(d.buf.CAREG);
  l.CAM = OuiNon(d.buf.CAM);
  const std::string code = d.buf.CACG;
  l.CAMOUVEMENTE = OuiNon(CodeMouvemente(d, d.buf.CAICG, true) ? "O" : "N");
  const std::vector<std::int32_t> numeros =
      layout::RecordsByPrefix(d.NBa(CgIndex::Anaf), FitLeft(code, kCode));
  if (numeros.empty()) out.push_back(l);
  bool premiere = true;
  for (std::int32_t lien : numeros) {
    rf.LireEnr(d.NF(CgFile::Anar), lien);
    std::string texte = "? Inconnu";  // a link to a regrouping no longer on file
    if (LectCIAna(d, d.buf.CAIREG, true)) texte = TrimEnd(d.buf.CACG) + " " + d.buf.NACG;
    LigneEdtAna suite = premiere ? l : LigneEdtAna{};
    suite.REGDANS = TrimEnd(texte.substr(0, 30));
    out.push_back(suite);
    premiere = false;
  }
  LigneEdtAna vide;
  vide.vide = true;
  out.push_back(vide);
}

// The tree of the code of Anal record `e` in the tree listing, its empty line last; nothing
// when the code is a member of a regrouping (it is printed in that regrouping's tree).
void LignesCodeEdtAnaR(CgData& d, std::int32_t e, std::vector<LigneEdtAnaR>& out) {
  RecordFileService().LireEnr(d.NF(CgFile::Anal), e);
  std::string arbre;
  if (!ArbreDuSommet(d, arbre)) return;
  BracketListService listes;
  while (listes.NbListe(arbre) > 0) {
    const std::string element = listes.PreList(arbre);
    if (!LectCAna(d, TrimStart(element), true)) continue;
    LigneEdtAnaR l;
    l.ARB = TrimEnd((element.substr(0, 60) + " " + d.buf.NACG).substr(0, 60));
    l.REG = OuiRien(d.buf.CAREG == "O");
    l.CAM = OuiRien(d.buf.CAM == "O");
    l.CAMOUVEMENTE = OuiRien(CodeMouvemente(d, d.buf.CAICG, true));
    out.push_back(l);
  }
  LigneEdtAnaR vide;
  vide.vide = true;
  out.push_back(vide);
}

// Prints the lines of one code into the open frame: each line's values put by `colonnes`, then
// Elc; an
// empty framed line for `vide`. Returns true when the user abandoned (tested after each
// printed line).
template <class Ligne, class Colonnes>
bool ImprimeLignes(KyImp& imp, const std::vector<Ligne>& lignes, Colonnes colonnes) {
  for (const Ligne& l : lignes) {
    if (l.vide) {
      imp.Lvt(1);
      continue;
    }
    colonnes(imp, l);
    imp.Elc();
    if (KyDec().Abandon()) return true;
  }
  return false;
}

// The report of one listing: opened (print-or-screen dialog, page numbers, portrait), titled
// and framed; then the lines of each code, the user's abandon tested before each code; the
// frame closed with its double rule unless abandoned. Nothing is opened for an empty file.
template <class Ligne, class Calcul, class Colonnes>
void Listing(CgData& d, const std::string& titre, const std::string& cadre, Calcul calcul,
             Colonnes colonnes) {
  const std::vector<std::int32_t> codes = TousLesCodes(d);
  if (codes.empty()) {
    CgEcran().Message("Information", titre, RienSansCode("Editer"));
    return;
  }
  KyDec kd;
  KyImp imp;
  kd.NCE() = titre;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(cadre);
  bool abandon = false;
  for (std::int32_t e : codes) {
    abandon = kd.Abandon();
    if (abandon) break;
    std::vector<Ligne> lignes;
    calcul(d, e, lignes);
    abandon = ImprimeLignes(imp, lignes, colonnes);
    if (abandon) break;
  }
  if (!abandon) imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

}  // namespace
}  // namespace cgana

using namespace cgana;

std::vector<LigneEdtAna> LignesEdtAna(CgData& d) {
  std::vector<LigneEdtAna> out;
  for (std::int32_t e : TousLesCodes(d)) LignesCodeEdtAna(d, e, out);
  return out;
}

std::vector<LigneEdtAnaR> LignesEdtAnaR(CgData& d) {
  std::vector<LigneEdtAnaR> out;
  for (std::int32_t e : TousLesCodes(d)) LignesCodeEdtAnaR(d, e, out);
  return out;
}

void EdtAna(CgData& d) {
  Listing<LigneEdtAna>(
      d, "EDITION DES CODES ANALYTIQUES",
      "[PS,1,[[@CODE ANALYTIQUE,[CACG,CODE ANALYTIQUE,A,30,G],[NACG,INTITULE ANALYTIQUE,A,40,G],"
      "[REG,REG,B,C],[CAM,AFF,B,C],[CAMOUVEMENTE,MVT,B,C]],[REGDANS,REGROUPE DANS,A,30,G]],[]]",
      LignesCodeEdtAna, [](KyImp& imp, const LigneEdtAna& l) {
        if (!l.CACG.empty()) {  // the first line of a code; further lines carry REGDANS only
          imp.ACol("CACG", l.CACG);
          imp.ACol("NACG", l.NACG);
          imp.ACol("REG", l.REG);
          imp.ACol("CAM", l.CAM);
          imp.ACol("CAMOUVEMENTE", l.CAMOUVEMENTE);
        }
        if (!l.REGDANS.empty()) imp.ACol("REGDANS", l.REGDANS);
      });
}

void EdtAnaR(CgData& d) {
  Listing<LigneEdtAnaR>(
      d, "EDITION DES ARBORESCENCES DE CODES ANALYTIQUES",
      "[MS,1,[[ARB,ARBORESCENCE,A,60,G],[REG,REG,B,C],[CAM,AFF,B,C],[CAMOUVEMENTE,MVT,B,C]],[]]",
      LignesCodeEdtAnaR, [](KyImp& imp, const LigneEdtAnaR& l) {
        imp.ACol("ARB", l.ARB);
        if (!l.REG.empty()) imp.ACol("REG", l.REG);
        if (!l.CAM.empty()) imp.ACol("CAM", l.CAM);
        if (!l.CAMOUVEMENTE.empty()) imp.ACol("CAMOUVEMENTE", l.CAMOUVEMENTE);
      });
}

}  // namespace ky

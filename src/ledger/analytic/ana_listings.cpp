// The two listings of the analytic codes: every code with its flags and the regroupings that
// contain it, and the regrouping trees. The lines are computed apart from their output; the
// menu programs show them on the screen as a list the user reads and leaves.
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"

namespace ky {
namespace cgana {
namespace {

std::vector<std::int32_t> TousLesCodes(CgData& d) {
  std::string l;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ana), "", l, false);
  return Numeros(l);
}

std::string OuiNon(const std::string& v) { return v == "O" ? "OUI" : "NON"; }
std::string OuiRien(const std::string& v) { return v == "O" ? "OUI" : ""; }

// The lines shown as a list the user reads (Enter or Escape leaves it).
void Consultation(const std::string& titre, const std::string& entete, const std::string& lignes) {
  ObjectRef choix = KyDec().DllChoix();
  if (!choix) choix = std::make_shared<KyChoix>();
  std::vector<Value> args{Value(titre),
                          Value(entete),
                          Value(lignes),
                          Value(std::string("A")),
                          Value(std::int64_t{1}),
                          Value(false),
                          Value(std::string("[]")),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::int64_t{0}),
                          Value(std::string()),
                          Value(std::int64_t{0})};
  CallByName(choix, "ChoixListe", args);
}

}  // namespace
}  // namespace cgana

using namespace cgana;

std::vector<LigneEdtAna> LignesEdtAna(CgData& d) {
  std::vector<LigneEdtAna> out;
  RecordFileService rf;
  for (std::int32_t e : TousLesCodes(d)) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    LigneEdtAna l;
    l.CACG = d.buf.CACG;
    l.NACG = d.buf.NACG;
    l.REG = OuiNon(d.buf.CAREG);
    l.CAM = OuiNon(d.buf.CAM);
    const std::string code = d.buf.CACG;
    l.CAMOUVEMENTE = OuiNon(CodeMouvemente(d, d.buf.CAICG, true) ? "O" : "N");
    std::string liens;
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Anaf), Cadre(code, kCode), liens, false);
    const std::vector<std::int32_t> numeros = Numeros(liens);
    if (numeros.empty()) out.push_back(l);
    bool premiere = true;
    for (std::int32_t lien : numeros) {
      rf.LireEnr(d.NF(CgFile::Anar), lien);
      std::string texte = "? Inconnu";  // a link to a regrouping no longer on file
      if (LectCIAna(d, d.buf.CAIREG, true)) texte = Net(d.buf.CACG) + " " + d.buf.NACG;
      LigneEdtAna suite = premiere ? l : LigneEdtAna{};
      suite.REGDANS = Net(texte.substr(0, 30));
      out.push_back(suite);
      premiere = false;
    }
    LigneEdtAna vide;
    vide.vide = true;
    out.push_back(vide);
  }
  return out;
}

std::vector<LigneEdtAnaR> LignesEdtAnaR(CgData& d) {
  std::vector<LigneEdtAnaR> out;
  RecordFileService rf;
  BracketListService listes;
  KyBa ba;
  for (std::int32_t e : TousLesCodes(d)) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    // A member is printed in the tree of each regrouping that contains it, never as a top.
    std::string cle = Cadre(d.buf.CACG, kCode);
    bool membre = false, superieur = false;
    ba.RGenCle(d.NBa(CgIndex::Anaf), cle, 0, membre, superieur);
    if (membre) continue;
    const std::string haut = Net(d.buf.CACG), interne = d.buf.CAICG;
    std::string arbre = ArbAna(d, interne, 3, 3);  // reads other codes
    listes.FiltreList(arbre, haut);
    while (listes.NbListe(arbre) > 0) {
      const std::string element = listes.PreList(arbre);
      if (!LectCAna(d, SansBlancsDevant(element), true)) continue;
      LigneEdtAnaR l;
      l.ARB = Net((element.substr(0, 60) + " " + d.buf.NACG).substr(0, 60));
      l.REG = d.buf.CAREG == "O" ? "O" : "";
      l.CAM = d.buf.CAM == "O" ? "O" : "";
      l.CAMOUVEMENTE = CodeMouvemente(d, d.buf.CAICG, true) ? "O" : "";
      out.push_back(l);
    }
    LigneEdtAnaR vide;
    vide.vide = true;
    out.push_back(vide);
  }
  return out;
}

void EdtAna(CgData& d) {
  const std::vector<LigneEdtAna> lignes = LignesEdtAna(d);
  if (lignes.empty()) return;
  KyDec().NCE() = "EDITION DES CODES ANALYTIQUES";
  BracketListService listes;
  std::string l = "[]";
  for (const LigneEdtAna& x : lignes) {
    // The label is cut at 30 on the screen, so that the regrouping shows beside it.
    listes.AdjQList(l, listes.Crelist({Net(x.CACG), Net(x.NACG.substr(0, 30)), x.REG, x.CAM,
                                       x.CAMOUVEMENTE, x.REGDANS}));
  }
  Consultation(KyDec().NCE(),
               "[[G,16,Code Analytique],[G,30,Intitulé Analytique],[C,3,Reg],[C,3,Aff],"
               "[C,3,Mvt],[G,30,Regroupé dans]]"_cp,
               l);
}

void EdtAnaR(CgData& d) {
  const std::vector<LigneEdtAnaR> lignes = LignesEdtAnaR(d);
  if (lignes.empty()) return;
  KyDec().NCE() = "EDITION DES ARBORESCENCES DE CODES ANALYTIQUES";
  BracketListService listes;
  std::string l = "[]";
  for (const LigneEdtAnaR& x : lignes) {
    listes.AdjQList(l, listes.Crelist({x.ARB, OuiRien(x.REG), OuiRien(x.CAM),
                                       OuiRien(x.CAMOUVEMENTE)}));
  }
  Consultation(KyDec().NCE(), "[[G,60,Arborescence],[C,3,Reg],[C,3,Aff],[C,3,Mvt]]", l);
}

}  // namespace ky

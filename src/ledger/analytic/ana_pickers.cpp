// The single choice of a code and the tree selection of codes.
#include <memory>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "ui/choice/KyChoix.h"

namespace ky {
namespace cgana {
namespace {

// The choice-list object of the run, or one of our own when none is stored yet.
ObjectRef Choix() {
  // An own object is not stored back, so each call without a stored one makes a fresh KyChoix. The
  // returned reference keeps it alive until the CallByName statement that receives it ends.
  ObjectRef stored = KyDec().DllChoix();
  return stored ? stored : std::make_shared<KyChoix>();
}

}  // namespace

// The answer comes back through the argument vector: slot 3 goes in as 0 and is read after the
// call as the chosen row. Callers count rows from 1 and take 0 or less as no choice.
std::int32_t ChoixListe(const std::string& titre, const std::string& entete,
                        const std::string& lignes) {
  std::vector<Value> args{Value(titre), Value(entete), Value(lignes), Value(std::int64_t{0}),
                          Value(false)};
  CallByName(Choix(), "ChoixList", args);
  return static_cast<std::int32_t>(AsLong(args[3]));
}

// Slots 3 and 4 work both ways: the mode goes in and "A" coming out makes the result false; the
// row numbers go in as the preselection and come out as the selection. `lec` is overwritten even
// when the result is false.
bool SelectionListe(const std::string& titre, const std::string& entete, const std::string& lignes,
                    const std::string& mode, std::string& lec) {
  std::vector<Value> args{Value(titre), Value(entete), Value(lignes),
                          Value(mode),  Value(lec),    Value(false)};
  CallByName(Choix(), "SelectListe", args);
  lec = AsText(args[4]);
  return AsText(args[3]) != "A";
}

std::string EnteteCodes() {
  return "[[G," + std::to_string(kCode) + ",Code],[G," + std::to_string(kLibelle) +
         ",Intitulé Analytique],[C,3,Reg]]"_cp;
}

}  // namespace cgana

using namespace cgana;

const std::string& TitreSelAna() { return "Codes Analytiques à Editer"_cp; }

std::string ChoixCodeAna(CgData& d, bool tous) {
  BracketListService listes;
  RecordFileService rf;
  std::string lignes = "[]";
  std::vector<std::string> codes;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ana), "")) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    // The skip comes before both additions, so row n of `lignes` stays the code at codes[n - 1].
    if (d.buf.CAM == "N" && !tous) continue;
    listes.AdjQList(lignes,
                    listes.Crelist({d.buf.CACG, d.buf.NACG, d.buf.CAREG == "O" ? "OUI" : ""}));
    codes.push_back(d.buf.CACG);
  }
  const std::int32_t n = ChoixListe("Choix du Code Analytique", EnteteCodes(), lignes);
  if (n <= 0 || n > static_cast<std::int32_t>(codes.size())) return {};
  return codes[static_cast<std::size_t>(n - 1)];
}

// `codes` goes in as the preselection and comes out as the selection, with `numeros` holding the
// matching Anal record numbers in the same order.
void SelArbAna(CgData& d, const std::string& titre, std::string& codes, std::string& numeros) {
  BracketListService listes;
  RecordFileService rf;

  std::string lignes = "[]";
  std::vector<std::string> codeLigne, numeroLigne;
  std::string preselection = "[]";
  const bool avecPreselection = listes.NbListe(codes) > 0;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ana), "")) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    // A member of some regrouping is shown under each of its regroupings, not as a top.
    std::string arbre;
    if (!ArbreDuSommet(d, arbre)) continue;
    while (listes.NbListe(arbre) > 0) {
      const std::string element = listes.PreList(arbre);
      // A member without its code is left out: the fields hold another code (the anomaly is
      // recorded).
      if (!LectCAna(d, TrimStart(element), true)) continue;
      // The element keeps its leading blanks in the row; they are trimmed only to look the code
      // up.
      listes.AdjQList(lignes, listes.Crelist({element + " " + d.buf.NACG}));
      const std::string code = TrimEnd(d.buf.CACG);
      codeLigne.push_back(code);
      // Taken while the record LectCAna found is still the current one in Anal; a later read there
      // would change the number.
      numeroLigne.push_back(std::to_string(rf.LocFich(d.NF(CgFile::Anal))));
      if (avecPreselection && listes.DansList(codes, code)) {
        // The size after the push is the row's number counted from 1: the first row gives "1". A
        // code shown under two regroupings has both rows preselected.
        listes.AdjQList(preselection, std::to_string(codeLigne.size()));
      }
    }
  }

  const std::string mode = listes.NbListe(preselection) > 0 ? "S" : "R";
  std::string choisies = preselection;
  SelectionListe(titre, "[[G,100,Arborescence des Codes Analytiques]]", lignes, mode, choisies);
  codes = "[]";
  numeros = "[]";
  for (std::int32_t n : Numeros(choisies)) {
    if (n > static_cast<std::int32_t>(codeLigne.size())) continue;
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // A code chosen on several rows, say 2 and 5, is kept once. Skipping both additions keeps the
    // two lists in step.
    if (listes.AppList(codes, codeLigne[i])) continue;
    listes.AdjQList(codes, codeLigne[i]);
    listes.AdjQList(numeros, numeroLigne[i]);
  }
}

// Codes that are not found are left out, so the result can be shorter than `codes` and positions
// need not match. The copy `l` is what PreList consumes.
std::string NumerosCodesAna(CgData& d, const std::string& codes) {
  BracketListService listes;
  std::string l = codes, numeros = "[]";
  while (listes.NbListe(l) > 0) {
    if (!LectCAna(d, listes.PreList(l), false)) continue;
    listes.AdjQList(numeros, std::to_string(RecordFileService().LocFich(d.NF(CgFile::Anal))));
  }
  return numeros;
}

// With nothing selected, the codes given are put back, the other three lists are left empty and
// the result is false.
bool ChoixSelectionAna(CgData& d, const std::string& titre, SelectionArbAna& s) {
  const std::string donnes = s.codes;
  std::string codes = s.codes;
  SelArbAna(d, titre, codes, s.numeros);
  s.developpes = s.internes = "[]";
  if (BracketListService().NbListe(s.numeros) == 0) {
    s.codes = donnes;
    s.numeros = "[]";
    return false;
  }
  s.codes = codes;
  std::string selection = s.numeros;  // emptied by the expansion
  DevListeAna(d, selection, s.developpes, s.internes);
  return true;
}

}  // namespace ky

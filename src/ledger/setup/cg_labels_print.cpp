// The label lines of a movement printed in a report column, or added to the spreadsheet line of
// the account listing (see cg_amounts.h).
#include <string>

#include "ledger/core/util/cg_amounts.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"

namespace ky {

// Turns a movement's labels into lines, then prints each in a report column or, when SortExcel is
// set, joins them onto the spreadsheet line. EdtLibelles consumes the list built by
// LignesLibelles. The SortieTableur held here is one object for the whole program, so SortExcel
// and Ligne are shared by all its callers.
SortieTableur& TableurListeCompte() {
  static SortieTableur sortie;
  return sortie;
}

std::string LignesLibelles(CgData& d, std::string& Extra, std::string Labels, std::int32_t& W,
                           const std::string& Suffix) {
  std::string l = LibellesMvt(d, Extra, std::move(Labels), W, Suffix);
  BracketListService bl;
  if (bl.NbListe(l) == 0) bl.AdjQList(l, "*** Absence Anormale de Libelle ***");
  return l;
}

void EdtLibelles(CgData& d, bool MG, std::string Labels, std::int32_t& W, std::string& Extra,
                 const std::string& Suffix, const std::string& Col, bool Suite, std::int32_t LMax,
                 std::int32_t NbEntete) {
  std::string l = LignesLibelles(d, Extra, std::move(Labels), W, Suffix);
  BracketListService bl;
  SortieTableur& tableur = TableurListeCompte();
  KyDec kd;
  KyImp imp;
  std::string texte;
  while (bl.NbListe(l) > 0) {
    std::string element;
    bl.PremList(l, element);
    if (tableur.SortExcel) {
      texte += element;
      // PremList has already taken the element out of l, so the space falls between labels and not
      // after the last: A and B give "A B".
      if (bl.NbListe(l) > 0) texte += " ";
    } else {
      imp.ACol(Col, element, "@", MG, 0, true, false);
      imp.Elc();
    }
    // With LMax at 60, the page is turned once LI() reaches 56.
    if (Suite && kd.LI() + 5 > LMax) {
      imp.EdtLS("Suite Page suivante", "PS", false, 0, "Arial");
      imp.SautPage();
      imp.SautLigne(NbEntete - 1);
      imp.EdtLS("Suite", "PS", false, 0, "Arial");
    }
  }
  if (tableur.SortExcel) tableur.Ligne += texte;
}

}  // namespace ky

// The printing side of the template language: the position command, the account extract of a
// letter, and one interpreted line printed segment by segment in its print modes.
#include <cstdint>
#include <string>

#include "ledger/consult/listing/listing.h"
#include "ledger/core/CgData.h"
#include "ledger/letters/template/modele.h"
#include "ledger/letters/template/modele_internal.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace modele {

void Position(CgData& d, std::int32_t n) {
  KyDec kd;
  KyImp imp;
  std::int32_t h = 0;
  EntierBorne(d.buf.HAUTCOUR, 0, 999, h);
  // Line n passed already: to the letter's end, which with a letter as high as the page is the
  // next page.
  if (kd.LI() > n - 1) imp.SautLigne(h - kd.LI());
  imp.SautLigne((n - 1) - kd.LI());
}

void ImprimeSegments(const std::string& ligne) {
  KyImp imp;
  ContexteCourrier& cc = Courrier();
  std::size_t debut = 0;
  for (;;) {
    const std::size_t marque = ligne.find('\x02', debut);
    imp.EdtS(ligne.substr(debut, marque == std::string::npos ? std::string::npos : marque - debut),
             cc.ModeImpCourant, false, 0);
    if (marque == std::string::npos) break;
    const std::size_t fin = ligne.find('\x02', marque + 1);
    cc.ModeImpCourant = ligne.substr(marque + 1, fin - marque - 1);
    debut = fin + 1;
  }
  imp.Edt();
}

}  // namespace modele

void EdtCptCour(CgData& d, const std::string& MvtsChoisis, std::int32_t Derniere,
                std::int32_t Reprise) {
  KyDec kd;
  OptionsMvtCpt o;
  o.Mode = "N";
  o.DATD = kd.DateDebExer();
  o.DATF = kd.DateFinExer();
  o.Courrier = true;
  BracketListService bl;
  const std::int32_t n = bl.NbListe(MvtsChoisis);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string e;
    bl.ElemListe(MvtsChoisis, i, e);
    std::int32_t enr = 0;
    if (modele::EntierBorne(e, 1, INT32_MAX, enr)) o.LMvtCourrier.push_back(enr);
  }
  o.ControlePage = true;
  o.LigneLimite = Derniere;
  o.LigneReprise = Reprise;
  ImprimeCpt sortie;
  bool cadre = false;
  double debit = 0, credit = 0;
  EdtMvtCpt(d, sortie, o, cadre, debit, credit);
}

}  // namespace ky

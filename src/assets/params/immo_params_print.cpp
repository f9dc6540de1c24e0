// The print of the company's register parameters: one framed page per record.
#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "platform/base/cp1252.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// Follows the Parimo index from its first key, printing from d.buf, and gives each record its own
// frame and page. An empty file returns before any report is opened; every later path, an abandon
// included, goes through CloEdt.
void EdtParImmo(ImmoData& d) {
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(ImmoIndex::Parimo), d.NF(ImmoFile::Parimo), trouve, cle);
  if (!trouve) return;
  KyDec kd;
  KyImp imp;
  kd.NCE() = "EDITION DES PARAMETRES DE L'ENTREPRISE";
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt("[PS,1,[[RUB,Rubriques,A,40,G],[DON,Données,A,80,G]],[]]"_cp);
  bool abandon = kd.Abandon();
  while (trouve && !abandon) {
    std::string compta = d.buf.COMPTA;
    std::string type = "B";
    std::int16_t nb = 0, nd = 0;
    // Works on the copy in compta, so that d.buf.COMPTA keeps its stored form.
    KySaisie().DecodeType(compta, type, nb, nd);
    // The titles are cut to the 80 characters of the DON column, although the parameters screen
    // stores up to 100.
    const std::pair<const char*, std::string> lignes[] = {
        {"CODE ENTREPRISE", d.buf.CEIMO},
        {"LISTE DES INTITULES ANALYTIQUES", d.buf.LINTANA.substr(0, 80)},
        {"GESTION COMPTABILITE DES IMMOBILISATIONS", compta},
    };
    for (const auto& [rubrique, donnee] : lignes) {
      imp.ACol("RUB", rubrique);
      imp.ACol("DON", donnee);
      imp.Elc();
      abandon = kd.Abandon();
      // Leaves the row loop only; the same test after it ends the record loop, with the frame left
      // unfinished.
      if (abandon) break;
    }
    if (abandon) break;
    imp.Lvt(1);
    imp.EdtFinCadre("[]", true);
    imp.SautPage();
    ba.SuivCle(d.NBa(ImmoIndex::Parimo), d.NF(ImmoFile::Parimo), trouve, cle);
  }
  imp.CloEdt(false);
}

}  // namespace ky

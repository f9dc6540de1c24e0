// The listing of the company's ledger parameters: one framed page per parameter record.
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "platform/base/cp1252.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// A yes/no field as the entry engine shows it: "OUI" for "O", "NON" for anything else.
std::string OuiNon(const std::string& v) {
  // DecodeType rewrites its arguments, so it is given a copy of the stored value and a local type;
  // the two numbers it also fills are not used.
  std::string c = v;
  std::string typ = "B";
  std::int16_t nb = 0, nd = 0;
  KySaisie().DecodeType(c, typ, nb, nd);
  return c;
}

}  // namespace

// Reads the buffers as they stand, so a Parcg record must have been read first. A pair with an
// empty label is a spacer, which EdtParCG turns into a blank line.
std::vector<std::pair<std::string, std::string>> LignesParCG(const CgData& d) {
  const CgBuffers& b = d.buf;
  return {
      {"CODE ENTREPRISE", b.CEPARCG},
      {"VOULEZ VOUS GERER L'ANALYTIQUE", OuiNon(b.ANA)},
      {"VOULEZ VOUS GERER LES BUDGETS", OuiNon(b.BUD)},
      {"FICHIER PARAMETRE DU BILAN", b.FICPARBIL},
      {"REGIME ASSOCIATIF", OuiNon(b.REGASS)},
      {"Code Monnaie", b.MONNAIECG},
      {"", ""},
      {"Lettrage Par No de Pièce"_cp, b.LetPiece},
      {"Lettrage Par Date Echéance/Valeur"_cp, b.LetEchVal},
      {"Lettrage Par Solde Nul", b.LetSoldeNul},
      {"Lettrage Par Montants Identiques", b.LetMtIdent},
      {"Lettrage Par Montant Egal à un Solde"_cp, b.LetMtEgalSolde},
      {"", ""},
  };
}

void EdtParCG(CgData& d) {
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(CgIndex::Parcg), d.NF(CgFile::Parcg), trouve, cle);
  // With no parameter record it returns before any report is opened.
  if (!trouve) return;
  KyDec kd;
  KyImp imp;
  kd.NCE() = "EDITION DES PARAMETRES DE L'ENTREPRISE";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  bool abandon = false;
  while (trouve && !abandon) {
    imp.EdTitre(kd.NCE(), "G", true);
    imp.CadrEdt("[MS,1,[[RUB,Rubriques,A,40,G],[DON,Données,A,12,G]],[]]"_cp);
    abandon = kd.Abandon();
    // The rows are built once for each record, from the buffers last filled by PremCle or SuivCle.
    for (const auto& [rubrique, donnee] : LignesParCG(d)) {
      // Catches a stop asked before the first row as well as one seen after the previous row.
      if (abandon) break;
      if (rubrique.empty()) {
        imp.Lvt(1);
      } else {
        imp.ACol("RUB", rubrique);
        imp.ACol("DON", donnee);
        imp.Elc();
      }
      abandon = kd.Abandon();
    }
    // A stopped listing skips the frame's end and the page jump, but still reaches CloEdt, which
    // closes what OuvEdt opened.
    if (abandon) break;
    imp.EdtFinCadre("[]");
    imp.SautPage();
    ba.SuivCle(d.NBa(CgIndex::Parcg), d.NF(CgFile::Parcg), trouve, cle);
  }
  imp.CloEdt();
}

}  // namespace ky

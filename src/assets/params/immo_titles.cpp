// The analytic titles list of the company's parameters, and its check as typed.
#include "assets/params/immo_params.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

TitresAna ConsLTitAna(const std::string& LINTANA) {
  TitresAna t;
  std::string liste(KyNbCh::FRD(LINTANA));
  // A blank text gives the defaults: "[]", no title and an empty legend, with no anomaly raised.
  if (liste.empty()) return t;
  BracketListService bl;
  bool ok = false;
  bl.VerifList(liste, ok);
  if (!ok) {
    SystemFileService().Anomalie(
        "Liste des Intitulés Analytiques Mal Formée dans les Paramètres : "_cp + liste,
        "ConsLTitAna", true);
    return t;
  }
  t.LTITANA = liste;
  t.NBTITANA = bl.NbListe(liste);
  // The legend is built from a copy, because PremList takes the first title off the list it is
  // given; two titles need two passes, and t.LTITANA stays whole.
  std::string w = liste, x;
  for (std::int32_t i = 1; bl.NbListe(w) > 0; ++i) {
    bl.PremList(w, x);
    if (i > 1) t.MTITANA += " - ";
    t.MTITANA += std::to_string(i) + " : " + std::string(KyNbCh::FRD(x));
  }
  return t;
}

std::string VerifieTitresAna(const std::string& titres) {
  BracketListService bl;
  bool ok = false;
  const std::int32_t pos = bl.VerifList(titres, ok);
  if (!ok) {
    return "Erreur de notation au " +
           (pos == 1 ? std::string("1er") : std::to_string(pos) + "ème"_cp) + " Caractère"_cp;
  }
  // Counted once the notation is sound. Five codes of 6 characters with 4 commas and 2 brackets
  // take 36 of the 40 characters; six would take 43.
  if (bl.NbListe(titres) > kMaxTitresAna) {
    return "Pas Plus de " + std::to_string(kMaxTitresAna) +
           " Intitulés Analytiques (un Code par Intitulé dans la Fiche d'une Immobilisation)"_cp;
  }
  return {};
}

}  // namespace ky

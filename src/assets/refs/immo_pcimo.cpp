// The fixed-asset chart of accounts: the ledger account numbers the natures and the entries may
// use, with their names.
#include "assets/core/ImmoData.h"
#include "assets/refs/immo_fiche.h"
#include "assets/refs/immo_refs.h"
#include "platform/base/text_fit.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The entry values of the screen.
struct ValeursPcimo {
  // Held as typed, so possibly shorter than the stored fields; FitLeft brings them to 10 and 40
  // characters when they go into the buffer.
  std::string NOCPTCG, NOMCPTCG;
};

// Entry and print share this one description. Its lambdas hold d and v by reference, so both must
// outlive the returned EcranFiche: the callers keep v as a local variable until the loop or the
// print has returned.
immo::EcranFiche Ecran(ImmoData& d, ValeursPcimo& v) {
  immo::EcranFiche e;
  e.fichier = ImmoFile::Pcimo;
  e.arbre = ImmoIndex::Pcimo;
  e.titre = "ENTREE DU PLAN COMPTABLE IMMOBILISATION - Ecran Initial";
  e.champs =
      "[[NOCPTCG,NUMERO COMPTE DE COMPTABILITE GENERALE,A,10],"
      "[NOMCPTCG,NOM DU COMPTE DE COMPTABILITE GENERALE,A,40]]";
  e.champMarque = "NOCPTCG";
  e.titreEdition = "EDITION DU PLAN COMPTABLE IMMOBILISATION";
  e.cadre =
      "[PS,1,[[NOCPTCG,NUMERO COMPTE DE COMPTABILITE GENERALE,A,10,G],"
      "[NOMCPTCG,NOM DU COMPTE DE COMPTABILITE GENERALE,A,40,G]],[]]";
  e.debutFiche = [&v] { v = ValeursPcimo{}; };
  // The number is the first field, so EstRetour has nowhere to go back to and asks again. A blank
  // number ends the entry; otherwise the key is the number padded to 10 characters, "2183"
  // becoming "2183" and six blanks.
  e.cles = [&v, &d](std::string& cle, std::int16_t& tr) {
    for (;;) {
      KySaisie().Sai("NOCPTCG", v.NOCPTCG, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::FinCle::Abandon;
      if (EstRetour(tr)) continue;
      if (TrimEnd(v.NOCPTCG).empty()) return immo::FinCle::Fin;
      d.buf.NOCPTCG = FitLeft(v.NOCPTCG, 10);
      cle = d.buf.NOCPTCG;
      return immo::FinCle::Cle;
    }
  };
  e.montre = [&v](ImmoData& data) {
    v.NOMCPTCG = TrimEnd(data.buf.NOMCPTCG);
    KySaisie().ConsDon("NOMCPTCG", v.NOMCPTCG);
  };
  e.precedent = [](const ImmoData& data) { return data.buf.NOCPTCG; };
  // A blank name is asked again, but F1 saves the record whatever the name holds.
  e.autres = [&v] {
    KyDec kd;
    for (;;) {
      std::int16_t tr = 0;
      KySaisie().Sai("NOMCPTCG", v.NOMCPTCG, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::Suite::Fin;
      if (EstRetour(tr)) return immo::Suite::Cle;
      if (tr == kd.F1()) return immo::Suite::Enregistre;
      if (!TrimEnd(v.NOMCPTCG).empty()) return immo::Suite::Enregistre;
    }
  };
  e.remplit = [&v](ImmoData& data) {
    data.buf.NOCPTCG = FitLeft(v.NOCPTCG, 10);
    data.buf.NOMCPTCG = FitLeft(v.NOMCPTCG, 40);
  };
  e.ligne = [](ImmoData& data, KyImp& imp) {
    imp.ACol("NOCPTCG", data.buf.NOCPTCG);
    imp.ACol("NOMCPTCG", data.buf.NOMCPTCG);
    imp.Elc();
    return true;
  };
  return e;
}

}  // namespace

void EntPcimo(ImmoData& d) {
  ValeursPcimo v;
  immo::BoucleFiches(d, Ecran(d, v));
}

void EdtPcimo(ImmoData& d) {
  ValeursPcimo v;
  immo::EditionFiches(d, Ecran(d, v));
}

}  // namespace ky

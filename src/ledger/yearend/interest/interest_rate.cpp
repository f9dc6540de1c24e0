// The default interest rate (see interest.h).
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

void TauxInt(CgData& d, std::string& Code) {
  KyDec kd;
  KySaisie s;
  s.EffaceEcran(false);
  s.Titre("TAUX D'INTERET S/CPT COURANT PAR DEFAUT - Ecran Initial");
  std::string champs = "[[TAUXINT,TAUX INTERET PAR DEFAUT,N4,15]]";
  s.Mates(champs);
  // Shown when there is no record yet; an existing rate replaces it.
  std::string taux = "0";
  bool existe = false;
  KyBa().LectCle(d.NBa(CgIndex::Txint), "CC", d.NF(CgFile::Txint), existe);
  std::int32_t e = 0;
  if (existe) {
    // The record's place is taken straight after the keyed read that found it, and kept for the
    // rewrite in place at the end.
    e = RecordFileService().LocFich(d.NF(CgFile::Txint));
    taux = std::string(KyNbCh::FRD(d.buf.TAUXINT));
    s.ConsDon("TAUXINT", taux);
  }
  for (;;) {
    s.MesAD("TAUXINT", existe ? "I" : "B", existe ? "MODIFICATION" : "Création"_cp);
    std::int16_t tr = 0;
    s.Sai("TAUXINT", taux, tr, false, "[]", "B");
    // Leaving here writes nothing and does not touch Code, so the caller can tell a saved rate
    // from an abandoned entry.
    if (EstRetour(tr) || kd.AbandonSaisie()) return;
    // Zero is accepted as a default, and an empty text also converts to 0. CalInt and SimInt
    // require a rate above zero, so with such a default the user must type one there.
    if (std::strtod(taux.c_str(), nullptr) >= 0) break;
    s.MotifRefus("Taux d'Int\xE9r\xEAt Incorrect : 0 ou Plus");
  }
  // The one record of the file, written in place when it exists.
  UpdateNotices notices;
  // Blanking clears the old rate with the rest of the record, so the key and the new rate are set
  // after it. The entered text is in a local string and is not lost.
  d.Blank(CgFile::Txint);
  d.buf.CLETXINT = "CC";
  d.buf.TAUXINT = FitLeft(taux, 15);
  // Creating the record when "CC" already exists would add a second one under the same key, hence
  // the choice made from the first read.
  if (existe) {
    d.ModifieEnPlace(CgFile::Txint, e);
  } else {
    d.Cree(CgFile::Txint);
  }
  Code = "CC";
  CgEcran().Message("Information", "Taux d'Intérêt par Défaut"_cp,
                    "Taux d'Intérêt par Défaut Enregistré : @"_cp + Trim(taux) + " %@");
}

}  // namespace ky

// Deletion of an account of the chart with the records that hang on its number. Every record
// goes through the data layer's keyed deletion (secondary keys, then the primary key, which
// frees the number and marks the record deleted), so that an interruption never leaves a
// record marked deleted while some of its keys still point at it from a live one.
#include "layout/keyed_update.h"
#include "ledger/core/CgData.h"
#include "ledger/core/cg_services.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"

namespace ky {
namespace {

// Every record of `file` whose primary key begins with `prefix`, with its keys.
void SupprimeSous(CgData& d, CgFile file, CgIndex primary, const std::string& prefix) {
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(primary), prefix)) d.Supprime(file, e);
}

// The lines of the analytic distribution key whose code is the account number (the key of a
// line is the code followed by its line number).
void SupCleAnaCompte(CgData& d, const std::string& ncpc) {
  SupprimeSous(d, CgFile::Cleana, CgIndex::Cleana, ncpc);
}

}  // namespace

void SupPc(CgData& d, std::int32_t E, bool GarderLies) {
  const std::string rec = layout::StoredRecord(d.NF(CgFile::Pc), E);
  if (EstSupprime(rec)) {
    throw KyError(kErrBadArgument,
                  "Compte (Enregistrement " + std::to_string(E) + ") déjà Supprimé"_cp, "SupPc");
  }
  d.FillFrom(CgFile::Pc, rec);
  const std::string ncpc = d.buf.NCPC;  // as stored: 10 characters
  if (cgsvc::Find(d.NBa(CgIndex::Pc), ncpc) != E) {
    throw KyError(kErrBadArgument,
                  "Compte " + TrimEnd(ncpc) + " : Enregistrement " + std::to_string(E) +
                      " Inconnu du B-Arbre Pc",
                  "SupPc");
  }

  if (d.buf.CPTIT == "O") {
    CgDisplay& ecran = CgEcran();
    ecran.EffaceEcran();
    ecran.AffPos(1, 1);
    ecran.AffBloc("N", "[Modification ou Suppression Titre ===> Suppression des Cumuls Mensuels]",
                  "D", false, true, false);
    SupprimeSous(d, CgFile::Pcm, CgIndex::Pcm, ncpc);
    ecran.EffaceEcran();
  }
  SupCleAnaCompte(d, ncpc);
  if (!GarderLies) {
    SupprimeSous(d, CgFile::Budget, CgIndex::Budget, ncpc);
    SupprimeSous(d, CgFile::Adrpc, CgIndex::Adrpc, ncpc);
  }
  d.Supprime(CgFile::Pc, E);
}

}  // namespace ky

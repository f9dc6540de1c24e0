// Keyed creation, deletion and modification of a ledger record. The data file is what the
// index rebuild starts from, so each procedure orders its writes for the data record to stay
// whole whatever write an interruption stops at: a record is marked deleted only as the last
// step of a deletion, and a modification writes the new record in place before any key moves.
#include <algorithm>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_services.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"

namespace ky {
namespace {

const CgIndexDesc& PrimaryOf(const CgFileDesc& d, const char* who) {
  if (d.primary < 0) {
    throw KyError(kErrBadArgument, "Fichier " + std::string(d.name) + " sans B-Arbre Primaire",
                  who);
  }
  return CgDesc(static_cast<CgIndex>(d.primary));
}

std::string StoredRecord(std::int16_t nf, std::int32_t e) {
  RecordFileService rf;
  std::string t;
  rf.LireFichier(nf, e, t);
  return t;
}

bool Contains(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

// A primary key must not be given to a second record.
void RefuseTakenKey(const CgIndexDesc& ix, std::int16_t nba, const std::string& key,
                    std::int32_t own, const char* who) {
  std::int32_t e = cgsvc::Find(nba, key);
  if (e != 0 && e != own) {
    std::string shown = key;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    throw KyError(kErrBadArgument,
                  "Clé <"_cp + shown + "> déjà Existante dans "_cp + std::string(ix.name) +
                      " (Enregistrement " + std::to_string(e) + ")",
                  who);
  }
}

}  // namespace

std::int32_t CgData::Cree(CgFile f) {
  const CgFileDesc& d = CgDesc(f);
  const CgIndexDesc& p = PrimaryOf(d, "Cree");
  const std::string rec = RecordOf(f);
  const std::string key = Keys(p.id, rec)[0];
  RefuseTakenKey(p, NBa(p.id), key, 0, "Cree");
  std::int32_t e = cgsvc::InsP(NBa(p.id), key, NF(f));
  for (CgIndex i : d.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Keys(i, rec)) cgsvc::InsS(NBa(i), k, e);
  }
  return e;
}

void CgData::Supprime(CgFile f, std::int32_t E) {
  const CgFileDesc& d = CgDesc(f);
  const CgIndexDesc& p = PrimaryOf(d, "Supprime");
  const std::string old = StoredRecord(NF(f), E);
  if (EstSupprime(old)) {
    throw KyError(
        kErrBadArgument,
        "Enregistrement " + std::to_string(E) + " déjà Supprimé dans "_cp + std::string(d.name),
        "Supprime");
  }
  for (CgIndex i : d.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Keys(i, old)) cgsvc::SupS(NBa(i), k, E);
  }
  cgsvc::SupP(NBa(p.id), Keys(p.id, old)[0], E, NF(f));
}

std::int32_t CgData::Modifie(CgFile f, std::int32_t E) {
  const CgFileDesc& d = CgDesc(f);
  const CgIndexDesc& p = PrimaryOf(d, "Modifie");
  const std::string old = StoredRecord(NF(f), E);
  if (EstSupprime(old)) {
    throw KyError(kErrBadArgument,
                  "Enregistrement " + std::to_string(E) + " Supprimé dans "_cp +
                      std::string(d.name) + " : Modification Impossible",
                  "Modifie");
  }
  const std::string now = RecordOf(f);
  const std::string old_key = Keys(p.id, old)[0];
  const std::string new_key = Keys(p.id, now)[0];
  if (new_key != old_key) RefuseTakenKey(p, NBa(p.id), new_key, E, "Modifie");

  // 1. The new record in place: from here on the data file holds the new values.
  Ecrire(f, E);

  // 2. Secondary keys that go away.
  std::vector<std::vector<std::string>> old_keys(d.indexes.size()), new_keys(d.indexes.size());
  for (std::size_t n = 0; n < d.indexes.size(); ++n) {
    if (d.indexes[n] == p.id) continue;
    old_keys[n] = Keys(d.indexes[n], old);
    new_keys[n] = Keys(d.indexes[n], now);
    for (const std::string& k : old_keys[n]) {
      if (!Contains(new_keys[n], k)) cgsvc::SupS(NBa(d.indexes[n]), k, E);
    }
  }

  // 3. The primary key. Deleting a key puts its number on top of the free list, and the
  // insertion takes it back, so the record keeps its number. When the deletion emptied the
  // tree, numbering starts again and the record moves to the number given.
  std::int32_t at = E;
  if (new_key != old_key) {
    cgsvc::SupP(NBa(p.id), old_key, E, 0);
    at = cgsvc::InsP(NBa(p.id), new_key, 0);
    if (at != E) {
      RecordFileService().EcrireFichier(NF(f), at, now);
      for (std::size_t n = 0; n < d.indexes.size(); ++n) {
        for (const std::string& k : old_keys[n]) {
          if (Contains(new_keys[n], k)) cgsvc::SupS(NBa(d.indexes[n]), k, E);
        }
      }
    }
  }

  // 4. Secondary keys that come (all of them when the record moved).
  for (std::size_t n = 0; n < d.indexes.size(); ++n) {
    for (const std::string& k : new_keys[n]) {
      if (at != E || !Contains(old_keys[n], k)) cgsvc::InsS(NBa(d.indexes[n]), k, at);
    }
  }

  // 5. A moved record leaves its old place marked deleted, last, once the copy is keyed.
  if (at != E) RecordFileService().EcrireFichier(NF(f), E, std::string(kMarqueSup));
  return at;
}

}  // namespace ky

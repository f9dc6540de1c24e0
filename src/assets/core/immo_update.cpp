// Keyed creation, deletion and modification of a register record, ordered for the data record
// to stay whole whatever write an interruption stops at: a record is marked deleted only as the
// last step of a deletion, and a modification writes the new record in place before any key
// moves, so that the index rebuild, which starts from the data file, finds it old or new.
#include <algorithm>

#include "assets/core/ImmoData.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const ImmoIndexDesc& PrimaryOf(const ImmoFileDesc& d) {
  return ImmoDesc(static_cast<ImmoIndex>(d.primary));
}

bool IsDeleted(const std::string& record) { return EstSupprime(record); }

std::string Stored(std::int16_t nf, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(nf, e, t);
  return t;
}

bool Contains(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::int32_t InsP(std::int16_t nba, const std::string& key) {
  std::int32_t e = 0;
  KyBa().InsP(nba, key, 0, e);
  return e;
}

}  // namespace

std::int32_t ImmoData::Trouve(ImmoIndex i, const std::string& key) {
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().Lect(NBa(i), key, e, status);
  return status == 0 ? e : 0;
}

std::int32_t ImmoData::Cree(ImmoFile f) {
  const ImmoFileDesc& d = ImmoDesc(f);
  const ImmoIndexDesc& p = PrimaryOf(d);
  const std::string rec = RecordOf(f);
  const std::string key = Keys(p.id, rec)[0];
  if (const std::int32_t other = Trouve(p.id, key); other != 0) {
    throw KyError(kErrBadArgument,
                  "Clé <"_cp + std::string(KyNbCh::FRD(key)) + "> déjà Existante dans "_cp +
                      std::string(p.name) + " (Enregistrement " + std::to_string(other) + ")",
                  "Cree");
  }
  // The key, then the record at the number it was given, then the other keys.
  const std::int32_t e = InsP(NBa(p.id), key);
  Ecrire(f, e);
  for (ImmoIndex i : d.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Keys(i, rec)) KyBa().InsS(NBa(i), k, e);
  }
  return e;
}

void ImmoData::Supprime(ImmoFile f, std::int32_t E) {
  const ImmoFileDesc& d = ImmoDesc(f);
  const ImmoIndexDesc& p = PrimaryOf(d);
  const std::string old = Stored(NF(f), E);
  if (IsDeleted(old)) {
    throw KyError(
        kErrBadArgument,
        "Enregistrement " + std::to_string(E) + " déjà Supprimé dans "_cp + std::string(d.name),
        "Supprime");
  }
  for (ImmoIndex i : d.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Keys(i, old)) KyBa().SupS(NBa(i), k, E);
  }
  KyBa().SupP(NBa(p.id), Keys(p.id, old)[0], E, NF(f));
}

std::int32_t ImmoData::Modifie(ImmoFile f, std::int32_t E) {
  const ImmoFileDesc& d = ImmoDesc(f);
  const ImmoIndexDesc& p = PrimaryOf(d);
  const std::string old = Stored(NF(f), E);
  if (IsDeleted(old)) {
    throw KyError(kErrBadArgument,
                  "Enregistrement " + std::to_string(E) + " Supprimé dans "_cp +
                      std::string(d.name) + " : Modification Impossible",
                  "Modifie");
  }
  const std::string now = RecordOf(f);
  const std::string old_key = Keys(p.id, old)[0];
  const std::string new_key = Keys(p.id, now)[0];
  if (new_key != old_key) {
    if (const std::int32_t other = Trouve(p.id, new_key); other != 0 && other != E) {
      throw KyError(kErrBadArgument,
                    "Clé <"_cp + std::string(KyNbCh::FRD(new_key)) + "> déjà Existante dans "_cp +
                        std::string(p.name) + " (Enregistrement " + std::to_string(other) + ")",
                    "Modifie");
    }
  }

  // 1. The new record in place: from here on the data file holds the new values.
  RecordFileService().EcrireFichier(NF(f), E, now);

  // 2. Secondary keys that go away.
  const std::size_t n = d.indexes.size();
  std::vector<std::vector<std::string>> old_keys(n), new_keys(n);
  for (std::size_t x = 0; x < n; ++x) {
    if (d.indexes[x] == p.id) continue;
    old_keys[x] = Keys(d.indexes[x], old);
    new_keys[x] = Keys(d.indexes[x], now);
    for (const std::string& k : old_keys[x]) {
      if (!Contains(new_keys[x], k)) KyBa().SupS(NBa(d.indexes[x]), k, E);
    }
  }

  // 3. The primary key. The number freed last is given first, so the record keeps its number,
  // unless the deletion emptied the tree: numbering then starts again and the record moves.
  std::int32_t at = E;
  if (new_key != old_key) {
    KyBa().SupP(NBa(p.id), old_key, E, 0);
    at = InsP(NBa(p.id), new_key);
    if (at != E) {
      RecordFileService().EcrireFichier(NF(f), at, now);
      for (std::size_t x = 0; x < n; ++x) {
        for (const std::string& k : old_keys[x]) {
          if (Contains(new_keys[x], k)) KyBa().SupS(NBa(d.indexes[x]), k, E);
        }
      }
    }
  }

  // 4. Secondary keys that come (all of them when the record moved).
  for (std::size_t x = 0; x < n; ++x) {
    for (const std::string& k : new_keys[x]) {
      if (at != E || !Contains(old_keys[x], k)) KyBa().InsS(NBa(d.indexes[x]), k, at);
    }
  }

  // 5. A moved record leaves its old place marked deleted, last, once the copy is keyed.
  if (at != E) RecordFileService().EcrireFichier(NF(f), E, std::string(kMarqueSup));
  return at;
}

}  // namespace ky

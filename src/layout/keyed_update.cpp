// The B-tree and record operations of the keyed updates, and their refusals.
#include "layout/keyed_update.h"

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "treebase/KyBa.h"

namespace ky::layout {

std::int32_t FindKey(std::int16_t nba, const std::string& key) {
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().Lect(nba, key, e, status);
  // Any status other than 0 gives 0, whatever Lect left in e, so callers need only test the
  // number.
  return status == 0 ? e : 0;
}

std::vector<std::int32_t> RecordsByPrefix(std::int16_t nba, const std::string& prefix) {
  std::vector<std::int32_t> numbers;
  KyBa ba;
  // The walk runs on a copy, since each key found is compared with prefix, which has to stay as
  // given.
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(nba, k, e, status);
  // The status alone would let the walk run on into keys that begin otherwise, so the prefix is
  // tested at each step. An empty prefix matches every key and leaves the status as the only end.
  while (status == StatutBa::Trouve && k.starts_with(prefix)) {
    numbers.push_back(e);
    ba.Suiv(nba, k, e, status);
  }
  return numbers;
}

std::int32_t InsertPrimary(std::int16_t nba, const std::string& key, std::int16_t nfd) {
  std::int32_t e = 0;
  // Cree passes nfd 0 when it writes the record itself afterwards, and Modifie does so because the
  // record is already in place.
  KyBa().InsP(nba, key, nfd, e);
  return e;
}

void InsertSecondary(std::int16_t nba, const std::string& key, std::int32_t e) {
  KyBa().InsS(nba, key, e);
}

void DeletePrimary(std::int16_t nba, const std::string& key, std::int32_t e, std::int16_t nfd) {
  // Modifie passes nfd 0 here: the record at e already holds the new values and must not be marked
  // deleted with its old key.
  KyBa().SupP(nba, key, e, nfd);
}

void DeleteSecondary(std::int16_t nba, const std::string& key, std::int32_t e) {
  KyBa().SupS(nba, key, e);
}

std::string StoredRecord(std::int16_t nf, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(nf, e, t);
  return t;
}

void WriteRecord(std::int16_t nf, std::int32_t e, const std::string& record) {
  RecordFileService().EcrireFichier(nf, e, record);
}

void MarkDeleted(std::int16_t nf, std::int32_t e) { WriteRecord(nf, e, std::string(kMarqueSup)); }

bool IsDeleted(std::string_view record) { return EstSupprime(record); }

void RefuseNoPrimary(std::string_view file, const char* who) {
  throw KyError(kErrBadArgument, "Fichier " + std::string(file) + " sans B-Arbre Primaire", who);
}

void RefuseTakenKey(std::string_view index, std::int16_t nba, const std::string& key,
                    std::int32_t own, const KeyedRules& rules, const char* who) {
  const std::int32_t e = FindKey(nba, key);
  // The record's own key is no conflict: with own 7, finding 7 returns and finding 12 throws. Cree
  // passes own 0, so any holder of the key is refused.
  if (e == 0 || e == own) return;
  const std::string shown = rules.shownKey ? rules.shownKey(key) : key;
  // The \xE9 and \xE0 escapes are single cp1252 bytes. A hex escape swallows any hex digit that
  // follows it, so split the literal if a reworded text puts one there.
  throw KyError(kErrBadArgument,
                "Cl\xE9 <" + shown + "> d\xE9j\xE0 Existante dans " + std::string(index) +
                    " (Enregistrement " + std::to_string(e) + ")",
                who);
}

void RefuseDeletedAgain(std::string_view file, std::int32_t e) {
  throw KyError(
      kErrBadArgument,
      "Enregistrement " + std::to_string(e) + " d\xE9j\xE0 Supprim\xE9 dans " + std::string(file),
      "Supprime");
}

void RefuseChangeOfDeleted(std::string_view file, std::int32_t e) {
  throw KyError(kErrBadArgument,
                "Enregistrement " + std::to_string(e) + " Supprim\xE9 dans " + std::string(file) +
                    " : Modification Impossible",
                "Modifie");
}

// Reached only for a record not marked deleted; ModifieEnPlace leaves a deleted one to Modifie,
// which refuses it with its own message.
void RefuseChangeOfPrimaryKey(std::string_view file, std::int32_t e) {
  throw KyError(kErrBadArgument,
                "Enregistrement " + std::to_string(e) + " de " + std::string(file) +
                    " : Clé Principale Modifiée, Modification Refusée"_cp,
                "ModifieEnPlace");
}

}  // namespace ky::layout

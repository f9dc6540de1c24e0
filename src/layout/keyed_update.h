// Keyed creation, deletion and modification of a record of a data layer's file, with the
// maintenance of every index of the file. The data file is what the index rebuild starts from,
// so each procedure orders its writes for the data record to stay whole whatever write an
// interruption stops at: a record is marked deleted only as the last step of a deletion, and a
// modification writes the new record in place before any key moves.
//
// The data layer `Data` gives NF(file) and NBa(index) (its channels and tree numbers),
// RecordOf(file) (the record text of its buffers), Ecrire(file, E) (its write codec) and
// Keys(index, record) (the keys of a record text in an index).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky::layout {

// What differs from one data layer to another.
struct KeyedRules {
  // On creation, the primary key's insertion writes the record through the file's codec member
  // (the record-file service calls it back); otherwise the record is written just after it.
  bool writtenByInsertion = false;
  // How a key already taken is shown in the message that refuses it.
  std::string (*shownKey)(std::string_view key) = nullptr;
};

// ---- The operations the procedures are made of ---------------------------------------------
// Record number of the exact key in tree nba, 0 when the tree does not hold it.
std::int32_t FindKey(std::int16_t nba, const std::string& key);
// The record numbers of the keys of tree nba that begin with prefix, in key order, taken all at
// once so that the caller may delete while it walks them.
std::vector<std::int32_t> RecordsByPrefix(std::int16_t nba, const std::string& prefix);
// A primary key inserted: the record number it allocates; the record written through the codec
// of channel nfd when nfd is not 0.
std::int32_t InsertPrimary(std::int16_t nba, const std::string& key, std::int16_t nfd);
void InsertSecondary(std::int16_t nba, const std::string& key, std::int32_t e);
// A primary key deleted: its number freed; the record marked deleted when nfd is not 0.
void DeletePrimary(std::int16_t nba, const std::string& key, std::int32_t e, std::int16_t nfd);
void DeleteSecondary(std::int16_t nba, const std::string& key, std::int32_t e);
// Record e of channel nf as stored (its record length, blanks past the end of the file), and
// written.
std::string StoredRecord(std::int16_t nf, std::int32_t e);
void WriteRecord(std::int16_t nf, std::int32_t e, const std::string& record);
void MarkDeleted(std::int16_t nf, std::int32_t e);
bool IsDeleted(std::string_view record);
// The refusals (KyError), each before anything is written.
[[noreturn]] void RefuseNoPrimary(std::string_view file, const char* who);
// A primary key found in tree nba for a record other than `own`.
void RefuseTakenKey(std::string_view index, std::int16_t nba, const std::string& key,
                    std::int32_t own, const KeyedRules& rules, const char* who);
[[noreturn]] void RefuseDeletedAgain(std::string_view file, std::int32_t e);
[[noreturn]] void RefuseChangeOfDeleted(std::string_view file, std::int32_t e);
[[noreturn]] void RefuseChangeOfPrimaryKey(std::string_view file, std::int32_t e);

namespace detail {
inline bool Contains(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}
template <class T>
const typename T::IndexT& Primary(const T& table, const typename T::FileT& d, const char* who) {
  if (d.primary < 0) RefuseNoPrimary(d.name, who);
  return table.PrimaryOf(d);
}
}  // namespace detail

// Creates a record from the file's buffers: the primary key (which allocates the record number
// and writes the record), then the secondary keys. Returns the record number. A primary key
// already present is refused (KyError) before anything is written.
template <class Data, class T>
std::int32_t Cree(Data& d, const T& table, typename T::FileIdT f, const KeyedRules& rules) {
  const auto& desc = table.Desc(f);
  const auto& p = detail::Primary(table, desc, "Cree");
  const std::string rec = d.RecordOf(f);
  const std::string key = Data::Keys(p.id, rec)[0];
  RefuseTakenKey(p.name, d.NBa(p.id), key, 0, rules, "Cree");
  const std::int32_t e = InsertPrimary(d.NBa(p.id), key, rules.writtenByInsertion ? d.NF(f) : 0);
  if (!rules.writtenByInsertion) d.Ecrire(f, e);
  for (auto i : desc.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Data::Keys(i, rec)) InsertSecondary(d.NBa(i), k, e);
  }
  return e;
}

// Deletes record E with the keys of its stored text: the secondary keys first, then the
// primary key, which frees the number and marks the record deleted.
template <class Data, class T>
void Supprime(Data& d, const T& table, typename T::FileIdT f, std::int32_t E) {
  const auto& desc = table.Desc(f);
  const auto& p = detail::Primary(table, desc, "Supprime");
  const std::string old = StoredRecord(d.NF(f), E);
  if (IsDeleted(old)) RefuseDeletedAgain(desc.name, E);
  for (auto i : desc.indexes) {
    if (i == p.id) continue;
    for (const std::string& k : Data::Keys(i, old)) DeleteSecondary(d.NBa(i), k, E);
  }
  DeletePrimary(d.NBa(p.id), Data::Keys(p.id, old)[0], E, d.NF(f));
}

// Replaces record E by the file's buffers, moving the keys that change. The new record is
// written in place before any key is touched, so an interruption at any point leaves the old or
// the new record on disk (never a deleted one) with keys that a rebuild from the data file can
// repair. A new primary key that belongs to another record is refused (KyError) before
// anything is written. Returns the record's number: E, unless the deletion of the old primary
// key emptied the tree, which numbers the record anew.
template <class Data, class T>
[[nodiscard]] std::int32_t Modifie(Data& d, const T& table, typename T::FileIdT f, std::int32_t E,
                                   const KeyedRules& rules) {
  const auto& desc = table.Desc(f);
  const auto& p = detail::Primary(table, desc, "Modifie");
  const std::string old = StoredRecord(d.NF(f), E);
  if (IsDeleted(old)) RefuseChangeOfDeleted(desc.name, E);
  const std::string now = d.RecordOf(f);
  const std::string old_key = Data::Keys(p.id, old)[0];
  const std::string new_key = Data::Keys(p.id, now)[0];
  if (new_key != old_key) RefuseTakenKey(p.name, d.NBa(p.id), new_key, E, rules, "Modifie");

  // 1. The new record in place: from here on the data file holds the new values.
  WriteRecord(d.NF(f), E, now);

  // 2. Secondary keys that go away.
  const std::size_t n = desc.indexes.size();
  std::vector<std::vector<std::string>> old_keys(n), new_keys(n);
  for (std::size_t x = 0; x < n; ++x) {
    if (desc.indexes[x] == p.id) continue;
    old_keys[x] = Data::Keys(desc.indexes[x], old);
    new_keys[x] = Data::Keys(desc.indexes[x], now);
    for (const std::string& k : old_keys[x]) {
      if (!detail::Contains(new_keys[x], k)) DeleteSecondary(d.NBa(desc.indexes[x]), k, E);
    }
  }

  // 3. The primary key. Deleting a key puts its number on top of the free list, and the
  // insertion takes it back, so the record keeps its number. When the deletion emptied the
  // tree, numbering starts again and the record moves to the number given.
  std::int32_t at = E;
  if (new_key != old_key) {
    DeletePrimary(d.NBa(p.id), old_key, E, 0);
    at = InsertPrimary(d.NBa(p.id), new_key, 0);
    if (at != E) {
      WriteRecord(d.NF(f), at, now);
      for (std::size_t x = 0; x < n; ++x) {
        for (const std::string& k : old_keys[x]) {
          if (detail::Contains(new_keys[x], k)) DeleteSecondary(d.NBa(desc.indexes[x]), k, E);
        }
      }
    }
  }

  // 4. Secondary keys that come (all of them when the record moved).
  for (std::size_t x = 0; x < n; ++x) {
    for (const std::string& k : new_keys[x]) {
      if (at != E || !detail::Contains(old_keys[x], k)) {
        InsertSecondary(d.NBa(desc.indexes[x]), k, at);
      }
    }
  }

  // 5. A moved record leaves its old place marked deleted, last, once the copy is keyed.
  if (at != E) MarkDeleted(d.NF(f), E);
  return at;
}

// Replaces record E by the file's buffers where the change keeps the record's primary key (a
// parameter record, an account's name, a rate): only a new primary key can move a record, so
// it keeps its number E. A change of the primary key is refused (KyError) before anything is
// written: such a caller uses Modifie and the number it gives back.
template <class Data, class T>
void ModifieEnPlace(Data& d, const T& table, typename T::FileIdT f, std::int32_t E,
                    const KeyedRules& rules) {
  const auto& desc = table.Desc(f);
  const auto& p = detail::Primary(table, desc, "ModifieEnPlace");
  const std::string old = StoredRecord(d.NF(f), E);
  if (!IsDeleted(old) && Data::Keys(p.id, old)[0] != Data::Keys(p.id, d.RecordOf(f))[0])
    RefuseChangeOfPrimaryKey(desc.name, E);
  const std::int32_t at = Modifie(d, table, f, E, rules);
  (void)at;  // the primary key is the same: the record was not moved
}

// The three procedures as members of a data layer's class `Data`, which derives from this one:
// TableOf() gives its layout table and Data::kKeyedRules what differs in its updates.
template <class Data, class T, const T& (*TableOf)()>
class KeyedFiles {
 public:
  using FileId = typename T::FileIdT;

  std::int32_t Cree(FileId f) { return layout::Cree(Self(), TableOf(), f, Data::kKeyedRules); }
  void Supprime(FileId f, std::int32_t E) { layout::Supprime(Self(), TableOf(), f, E); }
  // The record's number afterwards: E, unless a new primary key moved it.
  [[nodiscard]] std::int32_t Modifie(FileId f, std::int32_t E) {
    return layout::Modifie(Self(), TableOf(), f, E, Data::kKeyedRules);
  }
  // A change that keeps the primary key, so the record keeps its number.
  void ModifieEnPlace(FileId f, std::int32_t E) {
    layout::ModifieEnPlace(Self(), TableOf(), f, E, Data::kKeyedRules);
  }

 private:
  Data& Self() { return static_cast<Data&>(*this); }
};

}  // namespace ky::layout

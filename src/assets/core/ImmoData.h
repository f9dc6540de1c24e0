// The register's data layer: the field buffers of every record, the channel of every data file
// and the tree number of every index of the current company, the record codecs that the
// record-file service calls back, the declaration run before every program, the keys of each
// index and the keyed creation, deletion and modification of a record.
//
// Everything is driven by the table of ImmoLayout.h. The register's public class owns one
// ImmoData and answers its Lire<File>/Ecrire<File> members through it (AddImmoCodecMembers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/core/ImmoLayout.h"
#include "layout/keyed_update.h"
#include "platform/base/object.h"

namespace ky {

// A register key as the refusal of a key already taken shows it: without its trailing filler.
std::string ShownImmoKey(std::string_view key);

// The keyed updates (Cree, Supprime, Modifie) are the record-layout engine's: the data file is
// what the index rebuild starts from, and each procedure orders its writes so that the data
// record stays whole, old or new, whatever write an interruption stops at. On creation the
// record is written just after its primary key has given it its number.
class ImmoData : public layout::KeyedFiles<ImmoData, ImmoTable, &ImmoLayoutTable> {
 public:
  static constexpr layout::KeyedRules kKeyedRules{false, &ShownImmoKey};

  ImmoData();

  ImmoBuffers buf;

  // Channel of a data file, tree number of an index.
  std::int16_t& NF(ImmoFile f) { return nf_[static_cast<std::size_t>(f)]; }
  std::int16_t& NBa(ImmoIndex i) { return nba_[static_cast<std::size_t>(i)]; }

  // Declares and opens the five files and the seven indexes of the current company
  // (KyDec.Cp), in the order of the table, each file followed by its indexes, with
  // KyDec.DllApl as the object whose codecs the record-file service calls; every field buffer
  // becomes blanks. Missing files and indexes are created empty.
  void Declare();

  void Blank(ImmoFile f);
  void BlankAll();

  // ---- Codecs -----------------------------------------------------------------------------
  // Record E of the file into its buffers, each buffer taking the record's bytes at its
  // field's place, unchanged (nothing is checked).
  void Lire(ImmoFile f, std::int32_t E);
  // The file's buffers, each padded with blanks or cut to its field's width, as record E.
  void Ecrire(ImmoFile f, std::int32_t E);
  // The record text the write member stores (the used part: fields in order, no separator).
  std::string RecordOf(ImmoFile f) const;
  // What the read member does with a record text; a field beyond the end of a short text gets
  // the part that is there (empty when none).
  void FillFrom(ImmoFile f, std::string_view record);

  // ---- Keys -------------------------------------------------------------------------------
  // The keys of a record text in an index: one for every index but one with a list part, which
  // has one per distinct element of the list (none for an empty list).
  static std::vector<std::string> Keys(ImmoIndex i, std::string_view record);

  // The record number of the exact primary key, 0 when it is not in the index.
  std::int32_t Trouve(ImmoIndex i, const std::string& key);

 private:
  std::array<std::int16_t, kImmoFileCount> nf_{};
  std::array<std::int16_t, kImmoIndexCount> nba_{};
};

// Adds the members Lire<File>(E) and Ecrire<File>(E) of every file, named as the record-file
// service calls them, to a public class's member table; `data` gives the object's ImmoData.
void AddImmoCodecMembers(MemberTable& table, std::function<ImmoData&(Object&)> data);

}  // namespace ky

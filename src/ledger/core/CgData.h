// The ledger's data layer: the field buffers of every record, the channel of every data file
// and the tree number of every index of the current company, the record codecs that the
// record-file service calls back, the declaration run before every program, the keys of each
// index and the keyed creation, deletion and modification of a record.
//
// Everything is driven by the table of CgLayout.h. The ledger's public class owns one CgData
// and forwards its Lire<File>/Ecrire<File> members to it (AddCgCodecMembers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/keyed_update.h"
#include "ledger/core/CgLayout.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"

namespace ky {

// The keyed updates, Cree, Supprime and Modifie, are the record-layout engine's
// (layout/keyed_update.h): a record created from the file's buffers by its primary key (which
// allocates the number and writes the record), then its secondary keys; deleted with the keys of
// its stored text, secondary first; modified in place before any key moves, so that an
// interruption at any point leaves the old or the new record on disk with keys a rebuild can
// repair. A primary key already held by another record is refused (KyError, the key shown
// without its trailing blanks) before anything is written.
class CgData : public layout::KeyedFiles<CgData, CgTable, &CgLayoutTable> {
 public:
  static constexpr layout::KeyedRules kKeyedRules{true, &TrimBlanksEnd};

  CgData();

  // The field buffers (library-level variables of the ledger).
  CgBuffers buf;

  // Channel of a data file (its "current channel": the codecs read and write through it, and
  // a program may point it at another company's file for a while), tree number of an index.
  std::int16_t& NF(CgFile f) { return nf_[static_cast<int>(f)]; }
  std::int16_t& NBa(CgIndex i) { return nba_[static_cast<int>(i)]; }

  // Declares and opens the 28 files, the 38 indexes and the 2 chains of the current company
  // (KyDec.Cp), in the order of the table, with KyDec.DllApl as the application object whose
  // codecs the record-file service calls; every field buffer becomes blanks of its width.
  // Missing files are created empty.
  void DeclareFichiersCg();

  // Every buffer of the file (or of all files) := blanks of its width.
  void Blank(CgFile f);
  void BlankAll();

  // ---- Codecs -----------------------------------------------------------------------------
  // Read member: record E of the file's current channel into the file's buffers, each buffer
  // taking the record's bytes at its field's place, unchanged.
  void Lire(CgFile f, std::int32_t E);
  // Write member: the file's buffers, each padded with blanks or cut to its field's width,
  // stored as record E of the file's current channel.
  void Ecrire(CgFile f, std::int32_t E);

  // The record text the write member stores (the used part: fields in order, no separator).
  std::string RecordOf(CgFile f) const;
  void RecordInto(CgFile f, std::string& t) const;  // the same into t, reusing its room
  // What the read member does with a record text; a field beyond the end of a short text
  // gets the part that is there (empty when none).
  void FillFrom(CgFile f, std::string_view record);

  // ---- Keys -------------------------------------------------------------------------------
  // The keys of a record text in an index: one key for every index but the piece-number one,
  // which has one per distinct non-blank piece number (none, one or two).
  static std::vector<std::string> Keys(CgIndex i, std::string_view record);
  // The same into `keys`, reusing the room of the texts it holds.
  static void KeysInto(CgIndex i, std::string_view record, std::vector<std::string>& keys);

 private:
  std::array<std::int16_t, kCgFileCount> nf_{};
  std::array<std::int16_t, kCgIndexCount> nba_{};
  std::string scratch_;  // the record text read or written last, its room kept
};

// Adds the codec members Lire<File>(E) and Ecrire<File>(E) of every file, named as the
// record-file service calls them, to a public class's member table; `data` gives the object's
// CgData.
void AddCgCodecMembers(MemberTable& table, std::function<CgData&(Object&)> data);

// Adds the members the index rebuild asks of the application for the indexes whose keys the
// ledger composes itself (the piece-number index): ArbreCompose(T) is true for such an index
// (name in any case); ClesArbre(T, Rec, K) puts into K the keys of record text Rec, joined.
void AddCgRebuildMembers(MemberTable& table);

}  // namespace ky

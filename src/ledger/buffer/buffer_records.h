// What the copy, the opening lines and the switch share: a movement record read by its fields'
// places in the layout table, a walk over the keys of an index that begin with a prefix, and
// the few text helpers of the closing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/core/CgData.h"
#include "platform/base/run_sort.h"
#include "platform/records/RecordFileService.h"
#include "treebase/KyBa.h"

namespace ky::clot {

// A field of a record text: its bytes at the field's place in the layout table.
struct Place {
  std::size_t pos = 0;  // from 0
  std::size_t width = 0;
  std::string_view Of(std::string_view record) const { return record.substr(pos, width); }
};
Place PlaceOf(CgFile f, CgChamp CgBuffers::*buffer);

// The places of the movement fields the closing reads.
struct PlacesEcrit {
  Place journal, analytique, compte, date, lettrage, colonne, echeance, nature, sens, montant,
      piece1, piece2, partiel;
};
const PlacesEcrit& Ecrit();

// The places of the account fields the closing reads and resets.
struct PlacesPc {
  Place numero, nom, titre, lettrable, lettre, mouvemente, debit, credit, solde, detail;
};
const PlacesPc& Pc();

// Walks the entries of an index whose key begins with `prefix`, from the first key not below
// `start` (the prefix itself when empty), reading each record of the file's channel (which
// then is the record last read on it, as the label chain expects).
class Parcours {
 public:
  Parcours(std::int16_t nba, std::int16_t nf, std::string prefix, std::string start = {});
  bool Trouve() const { return trouve_; }
  const std::string& Enr() const { return enr_; }
  std::int32_t Numero() const { return e_; }
  void Suivant();

 private:
  void Charge();
  KyBa ba_;
  RecordFileService rf_;
  std::int16_t nba_, nf_;
  std::string prefix_, key_, enr_;
  std::int32_t e_ = 0;
  std::int16_t st_ = 0;
  bool trouve_ = false;
};

// Gives f(e, record) every record of data file `nf` that is not deleted, in record order, read
// many at a time: the walk of a whole file that a walk by an index would read at random.
template <class F>
void ParcoursFichier(std::int16_t nf, F&& f) {
  constexpr std::int32_t kParLecture = 512;
  RecordFileService rf;
  const std::int32_t n = rf.NbEnr(nf);
  const std::size_t unit = static_cast<std::size_t>(rf.LongEnr(nf));
  std::string lus;
  for (std::int32_t e = 1; e <= n; e += kParLecture) {
    const std::int32_t k = std::min(kParLecture, n - e + 1);
    rf.LireFichiers(nf, e, k, lus);
    for (std::int32_t i = 0; i < k; ++i) {
      const std::string_view r(lus.data() + static_cast<std::size_t>(i) * unit, unit);
      if (!EstSupprime(r)) f(e + i, r);
    }
  }
}

// A movement kept by such a walk, to be handed on in the order of an index: its key as the
// index stores it (the index's key, then the record number in 3 bytes, most significant first),
// its record (empty when its key alone matters) and, when asked, the bracket list of its labels.
struct MvtTrie {
  std::string cle, enr, libelles;
};

// The stored key of record `e` of the movements file in index i.
std::string CleStockee(CgIndex i, std::string_view enr, std::int32_t e);

// Movements sorted by key in runs of a few megabytes, each written to a temporary file of the
// process once full, then handed on in order by merging the runs: the memory stays bounded
// however many there are.
class TriMvt {
 public:
  static constexpr std::size_t kBorneRun = std::size_t{8} << 20;
  // `borne`: the bytes of a run in memory (tests give less).
  explicit TriMvt(std::size_t borne = kBorneRun);
  void Ajoute(const MvtTrie& m);
  // Once every movement is added: the next one in key order into m; false after the last.
  bool Suivant(MvtTrie& m);

 private:
  // A movement as the sort holds it: its key and its record, each after its length (4 bytes),
  // then its labels; ordered by its key's bytes.
  struct OrdreCle {
    static std::string_view Cle(std::string_view r);
    bool operator()(std::string_view a, std::string_view b) const { return Cle(a) < Cle(b); }
    std::uint64_t Prefix(std::string_view r) const { return BytePrefix(Cle(r)); }
  };
  RunSort<OrdreCle> tri_;
  std::string enr_;  // the movement being added
  bool lecture_ = false;
};

// The labels of movements taken in record order: their label lines, which lie near one another
// in their file, read many at a time.
class Libelles {
 public:
  explicit Libelles(CgData& d);
  // The bracket list of the labels of movement `enr` (record e), as ListeLibEcr gives it for
  // the record last read. A chain that leads out of its file or around in a loop is walked by
  // the chain service, which refuses it.
  std::string De(std::int32_t e, std::string_view enr);

 private:
  const char* Ligne(std::int32_t l);
  CgData& d_;
  std::int16_t nf_, lignes_;
  std::int32_t nb_ = 0, debut_ = 0, dansFenetre_ = 0;
  std::size_t unit_ = 0;
  Place premiere_, suivante_, texte_;
  std::string fenetre_;
};

// A stored date as text and day number ("" and 0 for the empty date).
struct DateLue {
  std::string texte;
  std::int32_t no = 0;
};
DateLue LitDate(std::string_view stock);

}  // namespace ky::clot

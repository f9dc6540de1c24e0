// What the copy, the opening lines and the switch share: a movement record read by its fields'
// places in the layout table, a walk over the keys of an index that begin with a prefix, and
// the few text helpers of the closing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/core/CgData.h"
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

// A stored date as text and day number ("" and 0 for the empty date).
struct DateLue {
  std::string texte;
  std::int32_t no = 0;
};
DateLue LitDate(std::string_view stock);

// Without trailing blanks (bytes below 33 are kept: they may be data).
std::string SansBlancs(std::string_view t);

}  // namespace ky::clot

// An application's layout table (its .inc of files, fields, indexes and chains) as the
// dictionary describes it. Each application's table is read into a TableBrute by expanding its
// .inc, then turned into a DictAppli the same way, so that no application's files are ever
// described twice.
#pragma once

#include <string>
#include <vector>

#include "system/dict/Dictionnaire.h"

namespace ky::dict {

struct ChampBrut {
  std::string name;
  int pos, width;
  std::string enc;  // the table's encoding: Text, Flag, Double, Single, Date, NumText, ...
};
struct IndexBrut {
  std::string name;
  char nature;
  int length;
  std::string parts;  // "pos:width+...", "piece", "Lpos:width:element"
};
struct FichierBrut {
  std::string name;
  int length;
  std::string shares;  // the file whose fields it has, or ""
  std::vector<ChampBrut> fields;
  std::vector<IndexBrut> indexes;
};
struct ChainageBrut {
  std::string header, first, last, line, back, next;
};
struct TableBrute {
  std::vector<FichierBrut> files;
  std::vector<ChainageBrut> chains;
};

// The dictionary's description of a layout table. A field's line: Text and Raw "A"; Flag "B";
// Double "M" of 15 characters with 2 decimals, packed in 8 ("D"); Single "M" of 6 characters
// with 2 decimals, packed in 4 ("S"); Date "D" (10 characters typed, 3 stored); NumText "N";
// List "L"; Base256 "E" when it is a 3-character record number, else "A". A key part covering
// several fields gives one [Var,Pd,Pf] element per field; the piece-number part of the ledger
// is described by its first piece number; a list part "Lpos:width:element" by [List,1,element].
// Names of files and trees are in capitals.
DictAppli DepuisTable(const TableBrute& raw);

}  // namespace ky::dict

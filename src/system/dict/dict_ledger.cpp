// The ledger's files as the dictionary describes them, made from the ledger's one layout table
// (ledger/core/cg_layout.inc), so that the two never disagree: one Fic record per data file, one
// field line per field, one Ba record per index (its key parts written as [Var,Pd,Pf] elements
// of the fields they cover), one Chain record per chain.
//
// Names of files and trees are in capitals. A field's line: Text and Raw "A"; Flag "B"; Double "M"
// of 15 characters with 2 decimals, packed in 8 ("D"); Date "D" (10 characters typed, 3 stored);
// NumText "N"; List "L"; Base256 "E" when it is a 3-character record number, else "A". The
// piece-number part of the movements' piece index is described by the first piece number; the
// ledger composes the keys of that index itself (it answers ArbreCompose / ClesArbre, see the
// rebuild).
#include <map>
#include <stdexcept>

#include "system/dict/Dictionnaire.h"

namespace ky {
namespace {

struct RawField {
  std::string name;
  int pos, width;
  std::string enc;
};
struct RawIndex {
  std::string name;
  char nature;
  int length;
  std::string parts;
};
struct RawFile {
  std::string name;
  int length;
  std::string shares;
  std::vector<RawField> fields;
  std::vector<RawIndex> indexes;
};
struct RawChain {
  std::string header, first, last, line, back, next;
};

struct Raw {
  std::vector<RawFile> files;
  std::vector<RawChain> chains;
};

Raw Table() {
  Raw r;
#define KY_FILE(name, length, read, write) r.files.push_back({#name, length, {}, {}, {}});
#define KY_SHARES(file) r.files.back().shares = #file;
#define KY_FIELD(name, pos, width, enc) r.files.back().fields.push_back({#name, pos, width, #enc});
#define KY_INDEX(name, nature, length, parts) \
  r.files.back().indexes.push_back({#name, #nature[0], length, parts});
#define KY_CHAIN(header, first, last, line, back, next) \
  r.chains.push_back({#header, #first, #last, #line, #back, #next});
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
#undef KY_CHAIN
  return r;
}

DictLigne LineOf(const RawField& f) {
  DictLigne l;
  l.nom = f.name;
  l.variable = f.name;
  l.total = f.width;
  l.longueur = f.width;
  if (f.enc == "Flag") {
    l.type = 'B';
  } else if (f.enc == "Double") {
    l.type = 'M';
    l.total = 15;
    l.decimales = 2;
    l.format = 'D';
  } else if (f.enc == "Date") {
    l.type = 'D';
    l.total = 10;
  } else if (f.enc == "NumText") {
    l.type = 'N';
  } else if (f.enc == "List") {
    l.type = 'L';
  } else if (f.enc == "Base256" && f.width == 3) {
    l.type = 'E';
  }
  return l;
}

// The elements covering record bytes pos .. pos + width - 1, one per field met.
std::string Elements(const std::vector<RawField>& fields, int pos, int width) {
  std::string out;
  int at = pos;
  const int end = pos + width - 1;
  while (at <= end) {
    const RawField* f = nullptr;
    for (const RawField& x : fields) {
      if (at >= x.pos && at < x.pos + x.width) f = &x;
    }
    if (!f) throw std::logic_error("dictionary: key part outside the fields");
    const int pd = at - f->pos + 1;
    const int pf = std::min(end, f->pos + f->width - 1) - f->pos + 1;
    if (!out.empty()) out += ",";
    out += "[" + f->name + "," + (pd == 1 ? std::string("_") : std::to_string(pd)) + "," +
           (pf == f->width ? std::string("_") : std::to_string(pf)) + "]";
    at = f->pos + pf;
  }
  return out;
}

std::string KeyList(const std::vector<RawField>& fields, const std::string& parts) {
  std::string out;
  std::size_t from = 0;
  while (from <= parts.size()) {
    std::size_t plus = parts.find('+', from);
    if (plus == std::string::npos) plus = parts.size();
    const std::string part = parts.substr(from, plus - from);
    std::string el;
    if (part == "piece") {
      el = "[NOPM,_,_]";
    } else {
      const std::size_t colon = part.find(':');
      el = Elements(fields, std::stoi(part.substr(0, colon)), std::stoi(part.substr(colon + 1)));
    }
    if (!out.empty()) out += ",";
    out += el;
    from = plus + 1;
  }
  return "[" + out + "]";
}

// Names of files and trees are kept in capitals in the dictionary: the record-file service
// lists data files that way, and the rebuild finds their descriptions by those names.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

const DictAppli& DictionnaireCg() {
  static const DictAppli dict = [] {
    const Raw raw = Table();
    std::map<std::string, const RawFile*> byName;
    for (const RawFile& f : raw.files) byName[f.name] = &f;
    DictAppli a;
    for (const RawFile& f : raw.files) {
      const std::vector<RawField>& fields = f.shares.empty() ? f.fields : byName[f.shares]->fields;
      DictFichier d;
      d.nom = Upper(f.name);
      d.longEnr = f.length;
      for (const RawField& x : fields) d.lignes.push_back(LineOf(x));
      for (const RawIndex& i : f.indexes) {
        d.arbres.push_back({Upper(i.name), i.nature, i.length, KeyList(fields, i.parts)});
      }
      a.fichiers.push_back(std::move(d));
    }
    auto posOf = [&](const std::string& file, const std::string& field) {
      const RawFile* f = byName[file];
      const std::vector<RawField>& fields =
          f->shares.empty() ? f->fields : byName[f->shares]->fields;
      for (const RawField& x : fields) {
        if (x.name == field) return x.pos;
      }
      throw std::logic_error("dictionary: chain field not in its file");
    };
    for (const RawChain& c : raw.chains) {
      a.chainages.push_back({Upper(c.line), posOf(c.line, c.back), posOf(c.line, c.next),
                             Upper(c.header), posOf(c.header, c.first), posOf(c.header, c.last)});
    }
    return a;
  }();
  return dict;
}

}  // namespace ky

// An application's layout table turned into the dictionary's description of its files.
#include "system/dict/dict_layout.h"

#include <map>
#include <stdexcept>

namespace ky::dict {
namespace {

// total is the size as typed or shown, longueur the size stored in the record. They start equal
// and part where the stored form is packed: a Double of width 8 gets total 15 and keeps longueur
// 8. An encoding matched by no branch keeps the type and format that DictLigne starts with.
DictLigne LineOf(const ChampBrut& f) {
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
  } else if (f.enc == "Single") {
    l.type = 'M';
    l.total = 6;
    l.decimales = 2;
    l.format = 'S';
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
std::string Elements(const std::vector<ChampBrut>& fields, int pos, int width) {
  std::string out;
  int at = pos;
  const int end = pos + width - 1;
  // With A at 1 width 4 and B at 5 width 6, bytes 3 to 7 give "[A,3,_],[B,_,3]". "_" stands for
  // the field's own first or last byte, so a field taken whole is [name,_,_].
  while (at <= end) {
    const ChampBrut* f = nullptr;
    // The search does not stop at the first match: where fields overlap, the last one in the table
    // is taken.
    for (const ChampBrut& x : fields) {
      if (at >= x.pos && at < x.pos + x.width) f = &x;
    }
    if (!f) throw std::logic_error("dictionary: key part outside the fields");
    const int pd = at - f->pos + 1;
    const int pf = std::min(end, f->pos + f->width - 1) - f->pos + 1;
    if (!out.empty()) out += ",";
    out += "[" + f->name + "," + (pd == 1 ? std::string("_") : std::to_string(pd)) + "," +
           (pf == f->width ? std::string("_") : std::to_string(pf)) + "]";
    // Goes to the byte after the part just covered. pf is at least pd, so the position moves
    // forward each turn and the loop ends.
    at = f->pos + pf;
  }
  return out;
}

// Parts are separated by "+" and turned into elements in their own order, since that order is the
// order of the key.
std::string KeyList(const std::vector<ChampBrut>& fields, const std::string& parts) {
  std::string out;
  std::size_t from = 0;
  while (from <= parts.size()) {
    std::size_t plus = parts.find('+', from);
    // The last part has no "+" after it: plus is put at the end of the text, and from = plus + 1
    // then passes parts.size() and ends the loop.
    if (plus == std::string::npos) plus = parts.size();
    const std::string part = parts.substr(from, plus - from);
    std::string el;
    if (part == "piece") {
      el = "[NOPM,_,_]";
    } else if (!part.empty() && part[0] == 'L') {
      // One element of a list field: "Lpos:width:element".
      const std::size_t colon = part.find(':');
      const std::size_t second = part.find(':', colon + 1);
      const int pos = std::stoi(part.substr(1, colon - 1));
      const ChampBrut* f = nullptr;
      for (const ChampBrut& x : fields) {
        // A list part must start on the first byte of its field, whereas Elements accepts a start
        // inside one. "L20:3:2" on a field F at 20 gives [F,1,2]; the middle number is not used.
        if (x.pos == pos) f = &x;
      }
      if (!f) throw std::logic_error("dictionary: list key part on no field");
      el = "[" + f->name + ",1," + part.substr(second + 1) + "]";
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
  // a to z are changed and other characters, accented letters included, stay as they are.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

DictAppli DepuisTable(const TableBrute& raw) {
  // Built before the main loop so that a file may share the fields of one listed after it. The
  // pointers lead into raw.files, and the name in shares must be that of a file in the table.
  std::map<std::string, const FichierBrut*> byName;
  for (const FichierBrut& f : raw.files) byName[f.name] = &f;
  DictAppli a;
  for (const FichierBrut& f : raw.files) {
    const std::vector<ChampBrut>& fields = f.shares.empty() ? f.fields : byName[f.shares]->fields;
    DictFichier d;
    d.nom = Upper(f.name);
    d.longEnr = f.length;
    for (const ChampBrut& x : fields) d.lignes.push_back(LineOf(x));
    for (const IndexBrut& i : f.indexes) {
      d.arbres.push_back({Upper(i.name), i.nature, i.length, KeyList(fields, i.parts)});
    }
    a.fichiers.push_back(std::move(d));
  }
  // A chaining is described by byte positions, not field names. Files are looked up here by the
  // name as the table spells it; capitals are applied to the result alone.
  auto posOf = [&](const std::string& file, const std::string& field) {
    const FichierBrut* f = byName[file];
    const std::vector<ChampBrut>& fields =
        f->shares.empty() ? f->fields : byName[f->shares]->fields;
    for (const ChampBrut& x : fields) {
      if (x.name == field) return x.pos;
    }
    throw std::logic_error("dictionary: chain field not in its file");
  };
  for (const ChainageBrut& c : raw.chains) {
    a.chainages.push_back({Upper(c.line), posOf(c.line, c.back), posOf(c.line, c.next),
                           Upper(c.header), posOf(c.header, c.first), posOf(c.header, c.last)});
  }
  return a;
}

}  // namespace ky::dict

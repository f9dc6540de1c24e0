// Rules of the dictionary's B-tree tables and chaining screens: the proposed key list, the
// check of a key list with its messages and key length, the default pointer positions.
#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "system/dict/Dictionnaire.h"

namespace ky {
namespace {

// Non-negative numbers get a leading blank, so a message reads "Erreur de Syntaxe 7eme Car"
// without a separator of its own.
std::string Num(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

}  // namespace

// Digits only, so signs and blanks are refused; the limit of 5 characters keeps std::stoi in
// range. On false, n keeps its value.
bool PositionCle(const std::string& s, int& n) {
  if (s.empty() || s.size() > 5 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  n = std::stoi(s);
  return true;
}

// Lines X and Y of type A give "[[X,_,_],[Y,_,_]]"; with no D or A line the result is "[]", which
// VerifieCle reports as an empty key.
std::string ProposeCle(const std::vector<DictLigne>& lignes) {
  std::string out;
  for (const DictLigne& l : lignes) {
    if (l.type != 'D' && l.type != 'A') continue;
    out += (out.empty() ? "" : ",") + std::string("[") + l.variable + ",_,_]";
  }
  return "[" + out + "]";
}

// Returns an empty text for a valid key, "[]" for an empty list, else the message to show. longCle
// is complete only when the key is valid: an error leaves the sum of the elements before it.
std::string VerifieCle(const std::string& lcle, const std::vector<DictLigne>& lignes, bool primaire,
                       int& longCle) {
  BracketListService bl;
  longCle = 0;
  bool ok = false;
  const std::int32_t at = bl.VerifList(lcle, ok);
  if (!ok) return "Erreur de Syntaxe" + Num(at) + "eme Car";
  if (bl.NbListe(lcle) == 0) return "[]";
  std::string rest = lcle;
  while (bl.NbListe(rest) > 0) {
    std::string el;
    // PremList takes the head off rest, which is what ends the loop.
    bl.PremList(rest, el);
    if (!bl.EstListe(el)) return "Faux Avant " + rest;
    const std::string var = bl.ProList(el, 1), pd = bl.ProList(el, 2), pf = bl.ProList(el, 3);
    const auto l = std::find_if(lignes.begin(), lignes.end(),
                                [&](const DictLigne& x) { return x.variable == var; });
    if (l == lignes.end()) return var + " Inconnue";
    const int width = l->longueur;
    // "_" keeps these defaults, the whole variable.
    int d = 1, f = width;
    if (pd != "_" && (!PositionCle(pd, d) || d < 1 || d > width)) return var + "-" + pd + " Erreur";
    // The start is already checked here, so the end can be compared with it.
    if (pf != "_" && (!PositionCle(pf, f) || f < d || f < 1 || f > width)) {
      return var + "-" + pf + " Erreur";
    }
    if (primaire && l->type == 'L') {
      return var + " : Liste Interdite dans une Clé Primaire"_cp;
    }
    // Both ends count: positions 3 to 6 add 4.
    longCle += f - d + 1;
  }
  return {};
}

// Lengths 6, 3, 3 with types A, E, E give p1 "7", p2 "10" and ltot 12.
void PosChainDef(const std::vector<DictLigne>& lignes, bool existe, std::string& p1,
                 std::string& p2, int& ltot) {
  std::vector<int> starts;
  int pos = 1;
  for (const DictLigne& l : lignes) {
    if (l.type == 'E') starts.push_back(pos);
    pos += l.longueur;
  }
  ltot = pos - 1;
  // ltot is set before this return because the caller checks typed positions against it, even for
  // an existing record.
  if (existe || !p1.empty() || !p2.empty()) return;
  if (!starts.empty()) p1 = std::to_string(starts[0]);
  if (starts.size() > 1) p2 = std::to_string(starts[1]);
}

// A pointer fills 3 characters: with ltot 12 the last start is 10, and 7 with 10 passes while 7
// with 9 overlaps.
bool PointeursValides(int premier, int second, int ltot) {
  return premier >= 1 && second >= 1 && premier + 2 <= ltot && second + 2 <= ltot &&
         second - premier >= 3;
}

}  // namespace ky

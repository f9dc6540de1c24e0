// Key descriptions of the dictionary ([[Var,Pd,Pf],...]) resolved on a file's field lines, and
// the keys of one record composed from them.
#include <algorithm>

#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "system/rebuild/Reconstruction.h"

namespace ky {
namespace {

// The items of a bracket list, split at the commas of its first level; false when the text is
// no well-formed list.
bool Items(std::string_view t, std::vector<std::string>& out) {
  out.clear();
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  int depth = 0;
  std::string cur;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    const char c = t[i];
    if (c == '[') ++depth;
    if (c == ']' && --depth < 0) return false;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (depth != 0) return false;
  if (!cur.empty() || !out.empty()) out.push_back(cur);
  return true;
}

bool Number(const std::string& s, int& n) {
  if (s.empty() || s.size() > 5 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  n = std::stoi(s);
  return true;
}

std::string ListeVide(std::string_view v) {
  std::string t(KyNbCh::FRD(v));
  return t.empty() ? std::string("[]") : t;
}

}  // namespace

std::string DecritCle(const std::string& lcle, const std::vector<DictLigne>& lignes, bool primaire,
                      std::vector<ElementCle>& elements) {
  elements.clear();
  std::vector<std::string> items;
  if (!Items(KyNbCh::FRD(lcle), items)) return "Liste des Clés Mal Formée : "_cp + lcle;
  if (items.empty()) return "Liste des Clés Vide"_cp;
  if (items.size() > 20) return "Plus de 20 Eléments dans la Clé"_cp;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> parts;
    if (!Items(items[i], parts) || parts.size() < 3) {
      std::string rest;
      for (std::size_t j = i + 1; j < items.size(); ++j)
        rest += (rest.empty() ? "" : ",") + items[j];
      return "Faux Avant [" + rest + "]";
    }
    ElementCle e;
    e.var = parts[0];
    int pos = 1;
    const DictLigne* l = nullptr;
    for (const DictLigne& x : lignes) {
      if (x.variable == e.var) {
        l = &x;
        break;
      }
      pos += x.longueur;
    }
    if (!l) return e.var + " Inconnue";
    e.deb = pos;
    const int width = l->longueur;
    if (parts[1] != "_" && (!Number(parts[1], e.pd) || e.pd < 1 || e.pd > width)) {
      return e.var + "-" + parts[1] + " Erreur";
    }
    e.pf = width;
    if (parts[2] != "_" && (!Number(parts[2], e.pf) || e.pf < e.pd || e.pf > width)) {
      return e.var + "-" + parts[2] + " Erreur";
    }
    if (e.pf < e.pd) return e.var + "-" + parts[2] + " Erreur";
    e.liste = l->type == 'L';
    e.longListe = e.liste ? width : 0;
    if (e.liste && primaire) {
      return "Liste " + e.var + " Interdite dans la Clé d'un B-Arbre Primaire"_cp;
    }
    elements.push_back(e);
  }
  return {};
}

void ClesEnregistrement(std::string_view rec, const std::vector<ElementCle>& elements,
                        std::vector<std::string>& cles, int* coupes) {
  cles.assign(1, std::string());
  auto slice = [&](int pos, int len) {
    std::string s(static_cast<std::size_t>(len), ' ');
    const std::size_t at = static_cast<std::size_t>(pos - 1);
    if (at < rec.size()) {
      std::string_view p = rec.substr(at, static_cast<std::size_t>(len));
      s.replace(0, p.size(), p);
    }
    return s;
  };
  std::vector<std::string> items;
  for (const ElementCle& e : elements) {
    if (!e.liste) {
      const std::string piece = slice(e.deb + e.pd - 1, e.pf - e.pd + 1);
      for (std::string& k : cles) k += piece;
      continue;
    }
    const std::string lst = ListeVide(slice(e.deb, e.longListe));
    if (!Items(lst, items)) items.clear();
    const std::size_t n = cles.size();
    std::vector<std::string> next;
    next.reserve(n * items.size());
    for (const std::string& raw : items) {
      std::string x(KyNbCh::FRD(raw));
      if (static_cast<int>(x.size()) > e.pf && coupes) ++*coupes;
      x.resize(static_cast<std::size_t>(e.pf), ' ');
      const std::string piece = x.substr(static_cast<std::size_t>(e.pd - 1));
      for (std::size_t k = 0; k < n; ++k) next.push_back(cles[k] + piece);
    }
    cles = std::move(next);
    if (cles.empty()) return;
  }
  // The same key twice for one record would be refused by the tree.
  std::vector<std::string> out;
  for (std::string& k : cles) {
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
  }
  cles = std::move(out);
}

}  // namespace ky

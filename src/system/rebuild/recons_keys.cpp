// Key descriptions of the dictionary ([[Var,Pd,Pf],...]) resolved on a file's field lines, and
// the keys of one record composed from them by the record-layout engine.
#include <algorithm>

#include "layout/record_layout.h"
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "system/rebuild/Reconstruction.h"

namespace ky {
namespace {

using layout::SplitList;

// The most elements a key description holds.
constexpr std::size_t kMaxElements = 20;

}  // namespace

std::string DecritCle(const std::string& lcle, const std::vector<DictLigne>& lignes, bool primaire,
                      std::vector<ElementCle>& elements) {
  elements.clear();
  std::vector<std::string> items;
  if (!SplitList(KyNbCh::FRD(lcle), items)) return "Liste des Clés Mal Formée : "_cp + lcle;
  if (items.empty()) return "Liste des Clés Vide"_cp;
  if (items.size() > kMaxElements) return "Plus de 20 Eléments dans la Clé"_cp;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> parts;
    if (!SplitList(items[i], parts) || parts.size() < 3) {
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
    if (parts[1] != "_" && (!PositionCle(parts[1], e.pd) || e.pd < 1 || e.pd > width)) {
      return e.var + "-" + parts[1] + " Erreur";
    }
    e.pf = width;
    if (parts[2] != "_" && (!PositionCle(parts[2], e.pf) || e.pf < e.pd || e.pf > width)) {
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
  // A list element is cut or padded to Pf, and its characters from Pd on are taken.
  std::vector<layout::KeyPart> parts;
  parts.reserve(elements.size());
  for (const ElementCle& e : elements) {
    parts.push_back(e.liste ? layout::KeyPart{e.deb, e.longListe, e.pf, e.pd - 1}
                            : layout::KeyPart{e.deb + e.pd - 1, e.pf - e.pd + 1});
  }
  cles = layout::KeysOf(parts, rec, coupes);
}

}  // namespace ky

// The rules of the chart screen that need no screen: the next free number under a root, the
// values proposed for a new account and its nearest title, and the check of the cash-discount
// settings.
#include <algorithm>
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/chart/cg_chart_internal.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

int ProchainCompte(CgData& d, const std::string& Racine, std::string& Suivant) {
  std::string cle = TrimEnd(Racine);
  if (cle.size() > cgchart::kNumero) return 1;
  bool existe = false, inferieur = false;
  KyBa().RGenDCle(d.NBa(CgIndex::Pc), cle, 0, existe, inferieur);
  if (!existe) return 1;
  // The successor is formed on the number without its trailing blanks: a blank is itself a
  // character with successors.
  bool echec = false;
  KyNbCh::SucAlphaChn(TrimEnd(cle), Suivant, echec);
  if (echec) {
    Suivant.clear();
    return 2;
  }
  return 0;
}

void DefautsNouveauCompte(CgBuffers& v, const std::string& Numero, const EntPCSociete& societe) {
  const std::string n = TrimEnd(Numero);
  const char c = n.empty() ? ' ' : n[0];
  const std::string p = n.substr(0, 3);
  auto on = [](bool b) { return std::string(b ? "O" : "N"); };
  v.CPTIT = on(n.size() <= 3);
  v.CodeTva = c == '6' || c == '7' ? "TN" : "  ";
  v.CPTLET = on(c == '4');
  v.CPTANA = on(c == '6' || (c == '7' && societe.GestionAna));
  v.CPTBUD = on(c == '6' || (c == '7' && societe.GestionBud));
  v.DETCLOT = on(c == '1' || c == '2');
  v.ALERTE = "N";
  if (p == "411" || c == '6') {
    v.SENSCPT = "D";
  } else if (p == "401" || c == '7') {
    v.SENSCPT = "C";
  } else {
    v.SENSCPT = " ";
  }
}

bool TitreLePlusProche(CgData& d, const std::string& Numero) {
  std::string prefixe = TrimEnd(Numero);
  while (prefixe.size() > 1) {
    prefixe.pop_back();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pct), "O" + KyNbCh::FCG(prefixe, cgchart::kNumero, true),
                   d.NF(CgFile::Pc), trouve);
    if (trouve) return true;
  }
  return false;
}

bool VerifieCalEsc(const std::string& Saisie, std::string& Stocke, std::int32_t& Position) {
  Position = 0;
  Stocke.clear();
  std::string s = Saisie;
  KyNbCh::MinMaj(s);
  if (s.find_first_of("[]") != std::string::npos) return false;
  const std::string liste = "[" + TrimEnd(s) + "]";
  BracketListService listes;
  bool ok = false;
  const std::int32_t faute = listes.VerifList(liste, ok);
  if (!ok) {
    Position = std::max<std::int32_t>(faute, 1);
    return false;
  }
  // The record holds the list in 30 characters: a longer one would be cut into a broken list.
  if (liste.size() > cgchart::kCalEsc) return false;
  const std::int32_t n = listes.NbListe(liste);
  if (n % 2 != 0) return false;
  for (std::int32_t i = 1; i <= n; i += 2) {
    std::string code, nombre;
    listes.ElemListe(liste, i, code);
    listes.ElemListe(liste, i + 1, nombre);
    if (code != "M" && code != "S" && code != "L") return false;
    bool chiffre = false;
    KyNbCh::VerNum(nombre, 2, chiffre);
    if (!chiffre) return false;
    // The check lets a lone point or sign through: the number must also read whole.
    char* fin = nullptr;
    const double x = std::strtod(nombre.c_str(), &fin);
    if (fin == nombre.c_str() || *fin != '\0') return false;
    if (!(x > 0 && x <= 10)) return false;
  }
  Stocke = liste;
  return true;
}

}  // namespace ky

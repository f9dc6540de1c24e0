// The check and the evaluation of column amount formulas.
#include "ledger/entry/formulas/cg_formulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/formula/FormulaEvaluator.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr std::array<const char*, 6> kOperateurs = {"-", "+", "*", "/", "\\", "mod"};

bool EstOperateur(const std::string& t) {
  for (const char* o : kOperateurs) {
    if (t == o) return true;
  }
  return false;
}

std::string Majuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

std::vector<std::string> Decoupe(const std::string& f) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < f.size()) {
    while (i < f.size() && f[i] == ' ') ++i;
    if (i >= f.size()) break;
    const std::size_t j = f.find(' ', i);
    const std::size_t fin = j == std::string::npos ? f.size() : j;
    out.push_back(f.substr(i, fin - i));
    i = fin;
  }
  return out;
}

// The column code named by a COL operand, as column numbers are stored (right-justified in 2).
std::string CodeColonne(const std::string& jeton) {
  std::string c = jeton.size() > 3 ? jeton.substr(3, 2) : std::string();
  while (c.size() < 2) c.insert(c.begin(), ' ');
  return c;
}

bool EstCol(const std::string& jeton) {
  return jeton.size() >= 3 && Majuscules(jeton.substr(0, 3)) == "COL";
}

// The order number as a movement's order field holds it (3 bytes, most significant first).
std::string OrdrePacke(const std::string& ordre) {
  std::string packe(3, ' '), mvt;
  CodeOrdMvt(ordre, "0", packe, mvt);
  return packe;
}

// A decimal text rounded to a whole number, halves to the even number; nullopt when it does not
// fit 64 bits (or is not a number).
std::optional<std::int64_t> EntierPair(const std::string& texte) {
  std::string s = Trim(texte);
  bool negatif = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negatif = s[0] == '-';
    s.erase(0, 1);
  }
  const std::size_t point = s.find('.');
  std::string entier = s.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : s.substr(point + 1);
  if (entier.empty()) entier = "0";
  for (char c : entier + fraction) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (entier.size() > 1 && entier[0] == '0') entier.erase(0, 1);
  if (entier.size() > 17) return std::nullopt;
  std::int64_t n = std::stoll(entier);
  // Compare the fraction with one half.
  int comparaison = 0;
  if (!fraction.empty()) {
    if (fraction[0] > '5') {
      comparaison = 1;
    } else if (fraction[0] < '5') {
      comparaison = -1;
    } else {
      comparaison = fraction.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    }
    if (comparaison > 0 || (comparaison == 0 && (n % 2) != 0)) ++n;
  }
  return negatif ? -n : n;
}

std::string Calcule(const std::string& expression, int nd) {
  std::string message;
  const auto r = FormulaEvaluator::Evaluate(expression, nd, &message);
  return r ? *r : std::string("0");
}

// Strictly above zero.
bool Positif(const std::string& v) {
  const std::string c = Calcule("(" + v + ")", FormulaEvaluator::kMaxDecimals);
  return !c.empty() && c[0] != '-' && c.find_first_of("123456789") != std::string::npos;
}

// The whole part of a checked amount stays below 10^13.
bool SousLimite(const std::string& montant) {
  std::string t = Trim(montant);
  if (!t.empty() && t[0] == '-') t.erase(0, 1);
  t = t.substr(0, t.find('.'));
  while (t.size() > 1 && t[0] == '0') t.erase(0, 1);
  return t.size() <= 13;
}

}  // namespace

void EstNumFormule(const std::string& texte, bool& estNombre, std::string& nombre) {
  std::string t(KyNbCh::FRD(texte));
  const std::size_t a = t.find_first_not_of(' ');
  t = a == std::string::npos ? std::string() : t.substr(a);
  bool ok = true;
  if (!t.empty()) {
    std::size_t i = t[0] == '-' ? 1 : 0;
    int points = 0, chiffres = 0, decimales = 0;
    for (; i < t.size() && ok; ++i) {
      const char c = t[i];
      if (c == '.') {
        ok = ++points <= 1;
      } else if (c >= '0' && c <= '9') {
        ++chiffres;
        if (points) ++decimales;
      } else {
        ok = false;
      }
    }
    ok = ok && chiffres > 0 && decimales <= 20;
  }
  estNombre = ok;
  nombre = ok ? t : std::string();
}

void VerifFormule(CgData& d, const std::string& code, std::string& formule, bool& estNombre,
                  bool& valide, std::string& message, std::string& jetons) {
  BracketListService listes;
  message.clear();
  std::string nombre;
  EstNumFormule(formule, estNombre, nombre);
  if (estNombre) {
    jetons = "[]";
    listes.AdjQList(jetons, Trim(std::string(KyNbCh::FRD(formule))));
    valide = true;
    return;
  }
  valide = true;
  const std::vector<std::string> t = Decoupe(formule);
  jetons = "[]";
  for (const std::string& j : t) listes.AdjQList(jetons, j);
  if (t.size() % 2 == 0) {
    valide = false;
    message = "Nb Incorrect d'Arguments";
  }
  if (valide) {
    for (std::size_t k = 1; k < t.size(); k += 2) {
      if (!EstOperateur(t[k])) {
        valide = false;
        message = t[k] + " : Opérateur Inconnu"_cp;
      }
    }
  }
  if (valide) {
    const std::string journal = KyNbCh::FCG(code, 6);
    for (std::size_t k = 0; k < t.size(); k += 2) {
      const std::string& j = t[k];
      bool num = false;
      std::string n;
      EstNumFormule(j, num, n);
      if (num) continue;
      if (EstCol(j)) {
        const std::string col = CodeColonne(j);
        std::int32_t e = 0;
        std::int16_t st = 0;
        KyBa().Lect(d.NBa(CgIndex::Jac), journal + col, e, st);
        if (st != 0) {
          valide = false;
          message = col + " : Colonne Inconnue";
        }
      } else if (Majuscules(j) != "MT") {
        valide = false;
        message = j + " : Argument Incorrect";
      }
    }
  }
  std::string reecrit;
  for (const std::string& j : t) reecrit += (reecrit.empty() ? "" : " ") + j;
  formule = reecrit;
}

std::string EvalueGaucheDroite(const std::string& valeurs, int nd) {
  BracketListService listes;
  std::string l = valeurs;
  if (nd > FormulaEvaluator::kMaxDecimals) nd = FormulaEvaluator::kMaxDecimals;
  if (listes.NbListe(l) == 0) return Calcule("0", nd);
  std::string a = Calcule(listes.PreList(l), FormulaEvaluator::kMaxDecimals);
  while (listes.NbListe(l) >= 2) {
    const std::string op = listes.PreList(l);
    const std::string v = listes.PreList(l);
    const std::string paire = "(" + a + ")" + op.substr(0, 1) + "(" + v + ")";
    if (op == "+" || op == "-" || op == "*") {
      a = Calcule(paire, nd);
    } else if (op == "/") {
      a = Positif(v) ? Calcule(paire, nd) : "0";
    } else if (op == "\\" || op == "mod") {
      const auto x = EntierPair(a);
      const auto y = EntierPair(v);
      if (op == "\\" && !Positif(v)) {
        a = "0";
      } else if (!x || !y || *y == 0) {
        a = "0";
      } else {
        a = std::to_string(op == "mod" ? *x % *y : *x / *y);
      }
    }
  }
  return Calcule(a, nd);
}

ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro) {
  ResultatFormule r;
  KyDec kd;
  r.touche = kd.CR();
  BracketListService listes;

  std::string reecrit = formule;
  bool estNombre = false, valide = false;
  std::string message, jetons;
  VerifFormule(d, code, reecrit, estNombre, valide, message, jetons);
  if (!valide) {
    SystemFileService().Anomalie(formule + " Syntaxiquement Incorrect", "ARGCAL", true);
  }
  if (estNombre) {
    r.resultat = formule;
    r.expression = formule;
    return r;
  }

  const std::string journal = KyNbCh::FCG(code, 6);
  std::string valeursListe = "[]";
  int nd = 0;
  std::int32_t k = 0;
  std::string l = jetons;
  while (listes.NbListe(l) > 0) {
    const std::string j = listes.PreList(l);
    ++k;
    if (k % 2 == 0) {
      listes.AdjQList(valeursListe, j);
      r.expression += " " + j;
      if (j == "/" && nd < 2) nd = 2;
      continue;
    }
    std::optional<std::string> valeur;
    bool num = false;
    std::string n;
    EstNumFormule(j, num, n);
    if (num) {
      valeur = n;
    } else if (Majuscules(j) == "MT") {
      KySaisie ks;
      ks.MesSD("MTM", "N", reecrit, false);
      for (;;) {
        std::string saisi = "0";
        std::int16_t tr = 0;
        ks.Sai("MTM", saisi, tr, false, "[]", "B");
        r.touche = tr;
        r.montantSaisi = saisi;
        if (tr == 0 || tr == kd.FH() || tr == kd.PH()) break;
        // "," is a decimal point too, and blanks between digit groups are ignored.
        std::string verifie;
        for (char c : Trim(saisi)) {
          if (c != ' ') verifie += c == ',' ? '.' : c;
        }
        if (!KyNbCh::VerifNum(verifie, 2) || !SousLimite(verifie)) continue;
        valeur = Calcule(Trim(verifie).empty() ? "0" : Trim(verifie), 2);
        break;
      }
    } else if (EstCol(j)) {
      const std::string col = CodeColonne(j);
      d.buf.ORDM = OrdrePacke(ordre);
      std::string numeros;
      KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrno), journal + d.buf.ORDM, numeros, false);
      RecordFileService rf;
      double total = 0;
      bool trouve = false;
      std::string nl = numeros;
      while (listes.NbListe(nl) > 0) {
        rf.LireEnr(d.NF(CgFile::Ecrit), std::stoi(listes.PreList(nl)));
        if (d.buf.NOCOLM != col) continue;
        trouve = true;
        const double mt = KyNbCh::CVD(euro ? d.buf.MTDEVM : d.buf.MTM);
        total = SommeSens(total, d.buf.SENSM, mt);
      }
      if (trouve) {
        std::string texte;
        KyNbCh::ChaiNum(total < 0 ? -total : total, 2, texte);
        valeur = texte;
      }
    }
    if (valeur) {
      listes.AdjQList(valeursListe, *valeur);
      nd = std::max(nd, KyNbCh::NbDec(*valeur));
    } else {
      listes.AdjQList(valeursListe, j);
      r.complet = false;
    }
    r.expression += (k == 1 ? "" : " ") + (valeur ? *valeur : j);
  }
  r.resultat = r.complet ? EvalueGaucheDroite(valeursListe, nd) : std::string("0");
  return r;
}

}  // namespace ky

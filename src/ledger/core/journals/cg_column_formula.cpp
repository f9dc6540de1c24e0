// The syntax of column formulas and their left-to-right arithmetic (cg_column_formula.h).
#include "ledger/core/journals/cg_column_formula.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/formula/FormulaEvaluator.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Operators match by exact text, so "mod" counts only in lower case, whereas COL and MT are
// accepted in any case.
constexpr std::array<const char*, 6> kOperateurs = {"-", "+", "*", "/", "\\", "mod"};

bool EstOperateur(const std::string& t) {
  for (const char* o : kOperateurs) {
    if (t == o) return true;
  }
  return false;
}

// Only the letters a to z change; accented characters and digits pass through as they are.
std::string Majuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Only the blank separates tokens, and a run of blanks yields no empty token. "MT * 2" gives three
// tokens but "MT*2" gives one, which VerifFormule then refuses as an operand.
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
  // The code starts after the three letters of COL: "COL12" gives "12" and "COL5" gives " 5", the
  // form in which the column index is searched.
  return FitRight(jeton.size() > 3 ? jeton.substr(3, 2) : std::string(), 2);
}

// Tests the prefix alone; whether the column exists is checked in VerifFormule against the index.
bool EstCol(const std::string& jeton) {
  return jeton.size() >= 3 && Majuscules(jeton.substr(0, 3)) == "COL";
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
  // A second point would be inside the fraction, so "1.2.3" is refused here along with letters and
  // inner signs.
  for (char c : entier + fraction) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (entier.size() > 1 && entier[0] == '0') entier.erase(0, 1);
  // Seventeen digits at most keep both std::stoll and the later increment well inside 64 bits.
  if (entier.size() > 17) return std::nullopt;
  std::int64_t n = std::stoll(entier);
  // Compare the fraction with one half.
  int comparaison = 0;
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. When the first decimal is 5, a
  // later nonzero digit puts the fraction above one half, so 2.501 gives 3.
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
  // The sign is put back after rounding the magnitude, so negatives mirror positives: -2.5 gives
  // -2 and -3.5 gives -4.
  return negatif ? -n : n;
}

// An expression the evaluator refuses counts as "0" and its message is dropped, so callers cannot
// tell a failure from a true zero.
std::string Calcule(const std::string& expression, int nd) {
  std::string message;
  const auto r = FormulaEvaluator::Evaluate(expression, nd, &message);
  return r ? *r : std::string("0");
}

// Strictly above zero.
bool Positif(const std::string& v) {
  // The sign and digits are read from the decimal text, so no binary conversion intervenes. "0.00"
  // is not positive, nor is a value that cannot be computed, since Calcule then gives "0".
  const std::string c = Calcule("(" + v + ")", FormulaEvaluator::kMaxDecimals);
  return !c.empty() && c[0] != '-' && c.find_first_of("123456789") != std::string::npos;
}

}  // namespace

bool EstOperateurFormule(const std::string& jeton) { return EstOperateur(jeton); }
bool EstColFormule(const std::string& jeton) { return EstCol(jeton); }
std::string ColonneFormule(const std::string& jeton) { return CodeColonne(jeton); }
bool EstMtFormule(const std::string& jeton) { return Majuscules(jeton) == "MT"; }
std::vector<std::string> JetonsFormule(const std::string& formule) { return Decoupe(formule); }
std::string CalculeFormule(const std::string& expression, int nd) {
  return Calcule(expression, nd);
}

// Only a leading "-" is taken as a sign; "+5" is refused. ".5" and "12." pass, but "-" or "."
// alone fail for want of a digit.
void EstNumFormule(const std::string& texte, bool& estNombre, std::string& nombre) {
  std::string t = Trim(texte);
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
  // A plain number, the empty text included, needs no token checks and leaves `formule` as it was
  // typed.
  if (estNombre) {
    jetons = "[]";
    listes.AdjQList(jetons, Trim(std::string(KyNbCh::FRD(formule))));
    valide = true;
    return;
  }
  valide = true;
  std::vector<std::string> t = Decoupe(formule);
  // A number typed with a decimal comma ("0,2") is the number; it is kept with a point, as the
  // evaluation reads it.
  for (std::string& j : t) {
    if (j.find(',') == std::string::npos) continue;
    std::string point = j;
    std::replace(point.begin(), point.end(), ',', '.');
    bool num = false;
    std::string n;
    EstNumFormule(point, num, n);
    if (num) j = point;
  }
  jetons = "[]";
  for (const std::string& j : t) listes.AdjQList(jetons, j);
  // Operands sit at even positions and operators at odd ones, starting and ending with an operand,
  // so the count must be odd: "MT * 2" has three tokens.
  if (t.size() % 2 == 0) {
    valide = false;
    message = "Nb Incorrect d'Arguments";
  }
  if (valide) {
    // The loop does not stop at a fault, so the message left is that of the last bad operator.
    // Operands are checked only when every operator is good.
    for (std::size_t k = 1; k < t.size(); k += 2) {
      if (!EstOperateur(t[k])) {
        valide = false;
        message = t[k] + " : Opérateur Inconnu"_cp;
      }
    }
  }
  if (valide) {
    // The index key is the journal code at its fixed width followed by the two-character column
    // code; an unpadded code would shift the column part.
    const std::string journal = KyNbCh::FCG(code, CgLargeur::CODJA);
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
        // Only the index is consulted, and any nonzero status is reported as an unknown column.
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
  // The text is rebuilt even when the formula is refused, so the caller gets back single blanks
  // and decimal points in either case.
  std::string reecrit;
  for (const std::string& j : t) reecrit += (reecrit.empty() ? "" : " ") + j;
  formule = reecrit;
}

// Operators have no precedence: [2,+,3,*,4] gives (2+3)*4 = 20. PreList takes elements off the
// local copy `l`, leaving the caller's list intact.
std::string EvalueGaucheDroite(const std::string& valeurs, int nd) {
  BracketListService listes;
  std::string l = valeurs;
  if (nd > FormulaEvaluator::kMaxDecimals) nd = FormulaEvaluator::kMaxDecimals;
  if (listes.NbListe(l) == 0) return Calcule("0", nd);
  std::string a = Calcule(listes.PreList(l), FormulaEvaluator::kMaxDecimals);
  // Each turn consumes an operator and its operand; a lone trailing element is ignored.
  while (listes.NbListe(l) >= 2) {
    const std::string op = listes.PreList(l);
    const std::string v = listes.PreList(l);
    // The parentheses keep a negative value whole, as in (5)-(-3).
    const std::string paire = "(" + a + ")" + op.substr(0, 1) + "(" + v + ")";
    if (op == "+" || op == "-" || op == "*") {
      a = Calcule(paire, nd);
    } else if (op == "/") {
      // A zero or negative divisor makes the running value 0, and the remaining operators still
      // apply to that 0.
      a = Positif(v) ? Calcule(paire, nd) : "0";
    } else if (op == "\\" || op == "mod") {
      const auto x = EntierPair(a);
      const auto y = EntierPair(v);
      // The sign test uses the unrounded divisor and applies to "\" alone; "mod" accepts a
      // negative one. A divisor such as 0.4 passes here but rounds to 0, which the next test
      // catches before the division.
      if (op == "\\" && !Positif(v)) {
        a = "0";
      } else if (!x || !y || *y == 0) {
        a = "0";
      } else {
        a = std::to_string(op == "mod" ? *x % *y : *x / *y);
      }
    }
  }
  // The first value was taken at the largest precision, so a list of one value is brought to `nd`
  // decimals only here.
  return Calcule(a, nd);
}

}  // namespace ky

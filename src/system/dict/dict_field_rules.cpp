// Rules of a field line of the file description: accepted types, totals and variable names,
// the internal format and width that place the field in its record, the default example and
// the implicit definition domain, and the record length proposed for a file. No screen here.
#include <cmath>

#include "platform/base/cp1252.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"

namespace ky {

// The rank is the position in the string, from 1, and 0 means unknown. Only a single capital
// letter is accepted, so "a" or "AM" gives 0.
int RangType(const std::string& type) {
  static const std::string types = "AMNDEBL";
  if (type.size() != 1) return 0;
  const std::size_t k = types.find(type[0]);
  return k == std::string::npos ? 0 : static_cast<int>(k) + 1;
}

std::string NomType(const std::string& type) {
  // The order must follow the letters of RangType, since the rank less one is the index here. The
  // table keeps addresses, so the strings must last as long as it does.
  static const std::string* const noms[] = {&"Alpha"_cp,
                                            &"Montant Codé I S ou D"_cp,
                                            &"Nombre en Alpha"_cp,
                                            &"Date Codée No Ordre Base 256"_cp,
                                            &"No Enregistrement Codé Base 256"_cp,
                                            &"Booléen Codé O ou N"_cp,
                                            &"Liste d'Occupation Max Fixée"_cp};
  const int r = RangType(type);
  return r == 0 ? std::string() : *noms[r - 1];
}

// 0 means that the type imposes nothing and that the screen must ask for the total.
int TotalImpose(char type) {
  if (type == 'D' || type == 'E') return 3;
  if (type == 'B') return 1;
  return 0;
}

bool TotalAccepte(char type, int decimales, int total) {
  if (type == 'M' || type == 'N') {
    // With decimals, two characters go to the sign and the point: 2 decimals need a total of 4 to
    // 17.
    return decimales == 0 ? total >= 1 && total <= 16 : total >= decimales + 2 && total <= 17;
  }
  if (type == 'A' || type == 'L') return total >= 1 && total <= 32767;
  // An unknown type has 0 imposed, so it accepts a total of 0 only.
  return total == TotalImpose(type);
}

// Four characters always fit a 2-byte integer, but five can hold 99999, which does not, so only
// the operator can settle this case.
bool QuestionEntierCourt(char type, int decimales, int total) {
  return type == 'M' && decimales == 0 && total == 5;
}

// Types other than M are stored as characters, one byte for each of the total. For M the sign, and
// the point if there are decimals, are taken off before the digits are counted: 2 decimals in 9
// characters leave 7 digits and give S4, in 10 they leave 8 and give D8.
FormatInterne CalculeFormat(char type, int decimales, int total, bool entierCourt) {
  if (type != 'M') return {'A', total};
  if (decimales == 0 && total <= 4) return {'I', 2};
  if (decimales == 0 && total == 5)
    return entierCourt ? FormatInterne{'I', 2} : FormatInterne{'S', 4};
  const int chiffres = decimales == 0 ? total - 1 : total - 2;
  return chiffres <= 7 ? FormatInterne{'S', 4} : FormatInterne{'D', 8};
}

bool VariableValide(const std::string& v) {
  // Only a small letter is refused in first place; a digit may start the name.
  if (v.empty() || (v[0] >= 'a' && v[0] <= 'z')) return false;
  for (char c : v) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Nothing is trimmed here, so a name padded with blanks is refused.
bool NomFichierValide(const std::string& n) {
  if (n.empty() || n.size() > 6) return false;
  for (char c : n) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

namespace {
// The result fills the total exactly: 2 decimals in 8 characters give "+9999.00". The floor at 0
// keeps a total that is too small from becoming a huge unsigned length.
std::string Neufs(int decimales, int total) {
  if (decimales == 0)
    return "+" + std::string(static_cast<std::size_t>(std::max(total - 1, 0)), '9');
  return "+" + std::string(static_cast<std::size_t>(std::max(total - 2 - decimales, 0)), '9') +
         "." + std::string(static_cast<std::size_t>(decimales), '0');
}
}  // namespace

std::string ExempleDefaut(char type, int decimales, int total, char format,
                          const std::string& nom) {
  switch (type) {
    case 'A':
      return nom.substr(0, static_cast<std::size_t>(std::max(total, 0)));
    case 'M': {
      std::string e = Neufs(decimales, total);
      if (format == 'I') e += " - Nombre Appartient à [-32768..32767]"_cp;
      return e;
    }
    case 'N':
      return Neufs(decimales, total);
    case 'D':
      return KyDec().Dat() + " Codée en Base 256"_cp;
    case 'E':
      return "No Enr .DAT en Base 256";
    case 'B':
      return "O";
    case 'L':
      return "[E1,E2,...,En] où Ei="_cp;
  }
  return {};
}

// Types B and E have no implicit domain. The empty result is shown by the screen as the predefined
// one.
std::string DomaineImplicite(char type, int decimales, char format) {
  switch (type) {
    case 'A':
      return "a¬Nul"_cp;
    case 'M':
      return format == 'I' ? "Ni¬Nul"_cp : format == 'S' ? "Ns¬Nul"_cp : "Nd¬Nul"_cp;
    case 'N':
      return decimales == 0 ? "Na>=0" : "Na¬Nul"_cp;
    case 'D':
      return "D Appartient à Exerc"_cp;
    case 'L':
      return "liste";
  }
  return {};
}

char ModificationDefaut(char type) { return type == 'E' || type == 'L' ? 'S' : 'U'; }

// Also serves as the validity test: the screen asks again when the name comes back empty. Capitals
// only are known.
std::string NomModification(const std::string& m) {
  if (m == "U") return "Utilisateur";
  if (m == "R") return "Utilisateur Responsable";
  if (m == "A") return "Affichée Seulement"_cp;
  if (m == "S") return "Systeme";
  return {};
}

std::int32_t LongueurProposee(std::int32_t reelle) {
  // The logarithm below needs a positive length.
  if (reelle < 1) return 1;
  // Proposes the next power of two: 100 gives 6.6, raised to 7, hence 128. For 130 the logarithm
  // becomes 7.0 and gives 128, which the loop doubles to 256.
  double c = KyNbCh::FA(std::log2(static_cast<double>(reelle)), 1);
  if (c != std::floor(c)) c = std::floor(c) + 1;
  std::int64_t p = std::int64_t{1} << static_cast<int>(c);
  // A logarithm rounded down to one decimal would propose less than the record needs.
  while (p < reelle) p *= 2;
  // The cap comes last and wins over the power of two: 70000 leads to 131072 and returns 99999.
  // The 64-bit p lets the doubling pass the 32-bit range before it is cut.
  return static_cast<std::int32_t>(std::min<std::int64_t>(p, 99999));
}

}  // namespace ky

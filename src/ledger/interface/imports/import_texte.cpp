// The text of foreign files: UTF-8 or ISO-8859-15 lines turned into the system's CP1252, each
// byte checked, so that a binary or wrongly encoded file is refused at its first faulty line.
#include <cstdio>

#include "ledger/interface/imports/imports.h"
#include "platform/base/codage_texte.h"
#include "platform/base/cp1252.h"

namespace ky {
namespace {

// The letters of U+0100 to U+017F without their accents (the few that CP1252 holds, Œ œ Š š Ÿ Ž
// ž, are found in CP1252 first).
constexpr std::string_view kLatinEtendu =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

bool Controle(char32_t cp) { return (cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp < 0xA0); }

// The CP1252 byte standing for a character of a UTF-8 line.
char VersCp1252(char32_t cp) {
  switch (cp) {
    case 0xC0:  // À
    case 0xE0:  // à
      return 'A';
    case 0xF4:  // ô
      return 'o';
    case 0x2019:  // right single quotation mark
      return '\'';
    default:
      break;
  }
  const int b = Cp1252FromUnicode(cp);
  if (b >= 0) return static_cast<char>(b);
  if (cp >= 0x100 && cp < 0x180) return kLatinEtendu[cp - 0x100];
  if (cp >= 0x2010 && cp <= 0x2012) return '-';
  if (cp == 0x2015 || cp == 0x2212) return '-';
  if (cp == 0x202F || cp == 0x2007 || cp == 0x2009) return ' ';
  return '?';
}

const std::string& kCodageMele =
    "Codage Mêlé : Octet Non UTF-8 dans un Fichier qui a aussi des Caractères UTF-8 (le Fichier "
    "doit être d'un seul Codage)"_cp;

std::string Hex(unsigned char b) {
  char t[8];
  std::snprintf(t, sizeof t, "%02X", b);
  return t;
}

}  // namespace

EncodageImport EncodageTexte(std::string_view contenu) {
  if (contenu.starts_with("\xEF\xBB\xBF")) return EncodageImport::Utf8;
  switch (CodageTexteFichier(contenu).codage) {
    case CodageTexte::Ascii:
    case CodageTexte::Utf8:
      return EncodageImport::Utf8;
    case CodageTexte::OctetSimple:
      return EncodageImport::Iso885915;
    case CodageTexte::Mele:
      break;
  }
  return EncodageImport::Mele;
}

bool DecodeLigneImport(std::string_view ligne, EncodageImport e, std::string& texte,
                       std::string& defaut, std::string& valeur) {
  texte.clear();
  texte.reserve(ligne.size());
  for (std::size_t i = 0; i < ligne.size();) {
    const auto b = static_cast<unsigned char>(ligne[i]);
    if (b < 0x80) {
      if (Controle(b)) {
        defaut = "Caractère de Contrôle dans la Ligne"_cp;
        valeur = "Octet " + Hex(b) + " en Position " + std::to_string(i + 1);
        return false;
      }
      texte += static_cast<char>(b);
      ++i;
      continue;
    }
    if (e == EncodageImport::Cp1252) {
      texte += static_cast<char>(b);
      ++i;
      continue;
    }
    if (e == EncodageImport::Iso885915) {
      if (b < 0xA0) {
        defaut =
            "Caractère Inconnu en ISO-8859-15 (le Fichier doit être en UTF-8 ou en ISO-8859-15)"_cp;
        valeur = "Octet " + Hex(b) + " en Position " + std::to_string(i + 1);
        return false;
      }
      char c = static_cast<char>(b);
      switch (b) {
        case 0xA4:
          c = '\x80';
          break;  // €
        case 0xA6:
          c = '\x8A';
          break;  // Š
        case 0xA8:
          c = '\x9A';
          break;  // š
        case 0xB4:
          c = '\x8E';
          break;  // Ž
        case 0xB8:
          c = '\x9E';
          break;  // ž
        case 0xBC:
          c = '\x8C';
          break;  // Œ
        case 0xBD:
          c = '\x9C';
          break;  // œ
        case 0xBE:
          c = '\x9F';
          break;  // Ÿ
        default:
          break;
      }
      texte += c;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8Strict(ligne.data() + i, ligne.size() - i, cp);
    if (len == 0 && e == EncodageImport::Mele) {
      defaut = kCodageMele;
      valeur = "Octet " + Hex(b) + " en Position " + std::to_string(i + 1);
      return false;
    }
    if (len == 0) {
      defaut = "Caractère Non UTF-8 dans un Fichier UTF-8"_cp;
      valeur = "Octet " + Hex(b) + " en Position " + std::to_string(i + 1);
      return false;
    }
    if (Controle(cp)) {
      defaut = "Caractère de Contrôle dans la Ligne"_cp;
      valeur = "Position " + std::to_string(i + 1);
      return false;
    }
    if (cp != 0xFEFF) texte += VersCp1252(cp);  // a byte order mark is no character
    i += len;
  }
  return true;
}

}  // namespace ky

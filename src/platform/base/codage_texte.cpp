// The encoding of a whole text file.
#include "platform/base/codage_texte.h"

#include "platform/base/cp1252.h"

namespace ky {

std::size_t DecodeUtf8Strict(const char* s, std::size_t n, char32_t& cp) {
  const std::size_t len = DecodeUtf8(s, n, cp);
  if (len == 0) return 0;
  // DecodeUtf8 takes overlong forms, seen here when a shorter length could hold the same code
  // point: C1 81 gives 0x41 at length 2, below 0x80, and is refused.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return len;
}

CodageFichier CodageTexteFichier(std::string_view contenu) {
  CodageFichier r;
  bool utf8 = false;
  for (std::size_t i = 0; i < contenu.size();) {
    if (static_cast<unsigned char>(contenu[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8Strict(contenu.data() + i, contenu.size() - i, cp);
    if (len == 0) {
      if (r.premierNonUtf8 == std::string_view::npos) r.premierNonUtf8 = i;
      // One byte on only, so that a character starting inside the broken sequence still counts: E9
      // C3 A9 fails at 0, then C3 A9 is valid, and the file is Mele.
      ++i;
    } else {
      utf8 = true;
      i += len;
    }
  }
  if (r.premierNonUtf8 != std::string_view::npos) {
    r.codage = utf8 ? CodageTexte::Mele : CodageTexte::OctetSimple;
  } else if (utf8) {
    r.codage = CodageTexte::Utf8;
  }
  return r;
}

}  // namespace ky

// The encoding of a text file read from outside, decided once for the whole file, so that a
// file is never read half in one encoding and half in another.
#pragma once

#include <cstddef>
#include <string_view>

namespace ky {

// One UTF-8 character at the start of `s` (n bytes available) in its strict form only (the
// shortest encoding, no surrogate, nothing beyond U+10FFFF): its length, the character in `cp`;
// 0 for any other sequence. (DecodeUtf8 in cp1252.h accepts any well-formed sequence.)
std::size_t DecodeUtf8Strict(const char* s, std::size_t n, char32_t& cp);

// How the bytes of a whole text file are to be read, decided once for the file:
//   Ascii        no byte beyond ASCII: any reading gives the same text;
//   Utf8         bytes beyond ASCII, every one part of a valid UTF-8 character (strict form);
//   OctetSimple  bytes beyond ASCII, none part of a valid UTF-8 character: one byte a character
//                (ISO-8859-15 or CP1252, as the file's reader says);
//   Mele         both valid UTF-8 characters and bytes that are not: the file mixes two
//                encodings and no single reading gives its text back; its readers refuse it.
// A UTF-8 byte order mark is a UTF-8 character like another.
enum class CodageTexte { Ascii, Utf8, OctetSimple, Mele };
struct CodageFichier {
  CodageTexte codage = CodageTexte::Ascii;
  // The position (from 0) of the first byte that is part of no UTF-8 character (OctetSimple,
  // Mele), npos otherwise.
  std::size_t premierNonUtf8 = std::string_view::npos;
};
CodageFichier CodageTexteFichier(std::string_view contenu);

}  // namespace ky

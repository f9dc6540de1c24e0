/*
 * Checks one-byte CP1252 text from several sides: literals converted by the _cp suffix, conversion
 * to and from UTF-8, case mapping of single bytes, and the verdict on a whole text's encoding. The
 * tests share no state. Expected bytes are mostly written as hex escapes, so a comparison does not
 * depend on the conversion it checks.
 */
#include "platform/base/cp1252.h"

#include <gtest/gtest.h>

#include "platform/base/codage_texte.h"

namespace ky {
namespace {

TEST(Cp1252, LiteralsAreSingleBytes) {
  // The expected text is cut after \xE9 because a hex escape swallows every hex digit that
  // follows, and the "e" of "er" is one.
  EXPECT_EQ("Entreprise à Créer"_cp,
            "Entreprise \xE0 Cr\xE9"
            "er");
  EXPECT_EQ("GrisFoncé"_cp.size(), 9u);
  EXPECT_EQ(" € "_cp, " \x80 ");
  EXPECT_EQ("•·"_cp, "\x95\xB7");
  EXPECT_EQ("plain"_cp, "plain");
}

TEST(Cp1252, RoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
    // CP1252 gives these five bytes no character, so they cannot make the round trip: 0x81 becomes
    // "?" in the table below.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
  }
}

TEST(Cp1252, ConversionTable) {
  struct Case {
    std::string cp;
    std::string utf8;
  } cases[] = {
      {"\x80", "\u20AC"}, {"\x85", "\u2026"}, {"\x95", "\u2022"}, {"\x9F", "\u0178"},
      {"\xE9", "\u00E9"}, {"\xB7", "\u00B7"}, {"\x81", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8);
  // Characters outside CP1252 and broken sequences are dropped on input.
  EXPECT_EQ(Utf8ToCp1252("a\u4E2Db\xC3"), "ab");
}

// Case pairs lie 0x20 apart (0xC9 + 0x20 = 0xE9), but × at 0xD7 sits among the capitals: shifting
// by range alone would turn it into ÷, 0xF7.
TEST(Cp1252, CaseOfAccentedLetters) {
  EXPECT_EQ(Cp1252Lower(0xC9), 0xE9);  // É → é
  EXPECT_EQ(Cp1252Upper(0xE0), 0xC0);  // à → À
  EXPECT_EQ(Cp1252Lower(0xD7), 0xD7);  // × stays
  EXPECT_EQ(Cp1252Upper(0xB7), 0xB7);  // · stays
}

// A file's encoding is decided once for the whole file: wholly UTF-8, wholly one byte a
// character, or both mixed (which no reading gives back), with the first byte that is no UTF-8.
TEST(Cp1252, EncodingOfAWholeText) {
  constexpr std::size_t kAucun = std::string_view::npos;
  struct Case {
    const char* nom;
    std::string texte;
    CodageTexte codage;
    // Zero-based offset of the byte that starts the first invalid sequence, not of the byte where
    // decoding fails: "abc\xC3" gives 3. In "Caf\xC3\xA9\nCaf\xE9\n" the valid pair takes offsets
    // 3 and 4, so the lone \xE9 is at 9.
    std::size_t premierNonUtf8;
  };
  const Case cases[] = {
      {"empty", "", CodageTexte::Ascii, kAucun},
      {"ascii", "Caisse;12,50\r\n", CodageTexte::Ascii, kAucun},
      {"utf-8", "Caf\xC3\xA9 \xE2\x82\xAC\n", CodageTexte::Utf8, kAucun},
      {"utf-8, 4 bytes", "\xF0\x9F\x98\x80", CodageTexte::Utf8, kAucun},
      {"byte order mark alone",
       "\xEF\xBB\xBF"
       "abc",
       CodageTexte::Utf8, kAucun},
      {"cp1252", "Caf\xE9 \x80\n", CodageTexte::OctetSimple, 3},
      {"iso-8859-15", "\xA4 \xBC\xBD", CodageTexte::OctetSimple, 0},
      {"truncated at the end", "abc\xC3", CodageTexte::OctetSimple, 3},
      {"overlong is no utf-8", "x\xC0\xAF", CodageTexte::OctetSimple, 1},
      {"surrogate is no utf-8", "\xED\xA0\x80", CodageTexte::OctetSimple, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", CodageTexte::OctetSimple, 0},
      {"utf-8 line then cp1252 line", "Caf\xC3\xA9\nCaf\xE9\n", CodageTexte::Mele, 9},
      {"cp1252 line then utf-8 line", "Caf\xE9\nCaf\xC3\xA9\n", CodageTexte::Mele, 3},
      {"byte order mark then cp1252",
       "\xEF\xBB\xBF"
       "Caf\xE9",
       CodageTexte::Mele, 6},
      {"both in one word", "\xC3\xA9\xE9", CodageTexte::Mele, 2},
  };
  for (const Case& c : cases) {
    const CodageFichier r = CodageTexteFichier(c.texte);
    EXPECT_EQ(r.codage, c.codage) << c.nom;
    EXPECT_EQ(r.premierNonUtf8, c.premierNonUtf8) << c.nom;
  }
}

}  // namespace
}  // namespace ky

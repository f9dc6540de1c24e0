// Trimming and fitting of field texts, as tables of cases.
#include "platform/base/text_fit.h"

#include <gtest/gtest.h>

namespace ky {
namespace {

TEST(TextFit, EachTrimHasOneMeaning) {
  using namespace std::string_literals;
  struct Cas {
    std::string texte, fin, debut, deux, blancs, blancsDeux;
  };
  const Cas cas[] = {
      {"", "", "", "", "", ""},
      {"    ", "", "", "", "", ""},
      {"401000    ", "401000", "401000    ", "401000", "401000", "401000"},
      {"  12 ", "  12", "12 ", "12", "  12", "12"},
      // Control bytes and 0xFF pad damaged records: filler at the end, data at the start; a
      // blank-only trim keeps them.
      {"AB\0\x01\xFF"s, "AB", "AB\0\x01\xFF"s, "AB", "AB\0\x01\xFF"s, "AB\0\x01\xFF"s},
      {"\tA "s, "\tA", "\tA ", "\tA", "\tA", "\tA"},
      // A blank-only trim at both ends keeps control bytes and 0xFF at either end.
      {" \0A\xFF\x01 "s, " \0A"s, "\0A\xFF\x01 "s, "\0A"s, " \0A\xFF\x01"s, "\0A\xFF\x01"s},
      // Line ends are filler for a field, data for a text of lines.
      {"l1\n\nl3\n  ", "l1\n\nl3", "l1\n\nl3\n  ", "l1\n\nl3", "l1\n\nl3\n", "l1\n\nl3\n"},
      // Blanks inside stay.
      {" Caisse Centrale  ", " Caisse Centrale", "Caisse Centrale  ", "Caisse Centrale",
       " Caisse Centrale", "Caisse Centrale"},
      // Accented CP1252 letters are not filler.
      {"Cr\xE9"
       "dit\xE9 ",
       "Cr\xE9"
       "dit\xE9",
       "Cr\xE9"
       "dit\xE9 ",
       "Cr\xE9"
       "dit\xE9",
       "Cr\xE9"
       "dit\xE9",
       "Cr\xE9"
       "dit\xE9"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(TrimEnd(c.texte), c.fin) << c.texte;
    EXPECT_EQ(TrimEndView(c.texte), c.fin) << c.texte;
    EXPECT_EQ(TrimStart(c.texte), c.debut) << c.texte;
    EXPECT_EQ(Trim(c.texte), c.deux) << c.texte;
    EXPECT_EQ(TrimBlanksEnd(c.texte), c.blancs) << c.texte;
    EXPECT_EQ(TrimBlanks(c.texte), c.blancsDeux) << c.texte;
  }
}

TEST(TextFit, ASetTrimStripsItsBytesAndNoOther) {
  using namespace std::string_literals;
  struct Cas {
    std::string texte;
    ByteSet set;
    std::string fin, debut, deux;
  };
  const ByteSet ligne(" \r");
  const ByteSet export_ = kBlankAndControls.With('\x7F');
  const Cas cas[] = {
      {"", kFiller, "", "", ""},
      {" \0\xFF"s, kFiller, "", "", ""},
      // The blank alone keeps control bytes and 0xFF.
      {" \tA\xFF "s, kBlank, " \tA\xFF"s, "\tA\xFF "s, "\tA\xFF"s},
      // Blank and NUL: an empty packed field either way; other control bytes stay.
      {"\0 12\x01\0 "s, kBlankAndNul, "\0 12\x01"s, "12\x01\0 "s, "12\x01"s},
      // Blank and control bytes: 0xFF and accented letters are data.
      {"\x1F AB\xFF\x20\t"s, kBlankAndControls, "\x1F AB\xFF"s, "AB\xFF \t"s, "AB\xFF"s},
      {"\xE9t\xE9\x21"s, kBlankAndControls, "\xE9t\xE9!"s, "\xE9t\xE9!"s, "\xE9t\xE9!"s},
      // Filler: blanks, control bytes and 0xFF; DEL (127) and 0xFE are data.
      {"\xFE\x7F"
       "A\xFF\x01 \xFF"s,
       kFiller,
       "\xFE\x7F"
       "A"s,
       "\xFE\x7F"
       "A\xFF\x01 \xFF"s,
       "\xFE\x7F"
       "A"s},
      // A set spelt by its bytes: a line's end, tabs kept.
      {"\tl1 \r\r"s, ligne, "\tl1"s, "\tl1 \r\r"s, "\tl1"s},
      // A set widened by one byte: DEL goes with the control bytes.
      {"\x7F A\x7F\n"s, export_, "\x7F A"s, "A\x7F\n"s, "A"s},
      // Nothing to strip; an empty set strips nothing.
      {"401000", kFiller, "401000", "401000", "401000"},
      {"  ", ByteSet(), "  ", "  ", "  "},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(TrimEndView(c.texte, c.set), c.fin) << c.texte;
    EXPECT_EQ(TrimStartView(c.texte, c.set), c.debut) << c.texte;
    EXPECT_EQ(TrimView(c.texte, c.set), c.deux) << c.texte;
    EXPECT_EQ(TrimEnd(c.texte, c.set), c.fin) << c.texte;
    EXPECT_EQ(TrimStart(c.texte, c.set), c.debut) << c.texte;
    EXPECT_EQ(Trim(c.texte, c.set), c.deux) << c.texte;
  }
}

TEST(TextFit, NamedSetsHoldExactlyTheirBytes) {
  for (int u = 0; u < 256; ++u) {
    const char c = static_cast<char>(u);
    EXPECT_EQ(kBlank.Has(c), u == 32) << u;
    EXPECT_EQ(kBlankAndNul.Has(c), u == 0 || u == 32) << u;
    EXPECT_EQ(kBlankAndControls.Has(c), u <= 32) << u;
    EXPECT_EQ(kFiller.Has(c), u <= 32 || u == 255) << u;
    EXPECT_EQ(IsFiller(c), u <= 32 || u == 255) << u;
    EXPECT_EQ(ByteSet(" \r\t").Has(c), u == 32 || u == 13 || u == 9) << u;
  }
  static_assert(TrimView(" 12 ", kBlank) == "12", "the trims hold in constant expressions");
}

TEST(TextFit, FitLeftCutsOrPads) {
  struct Cas {
    std::string texte;
    std::size_t n;
    std::string attendu;
  };
  const Cas cas[] = {
      {"401", 10, "401       "}, {"4010001234567", 10, "4010001234"}, {"", 2, "  "}, {"AB", 0, ""},
      {"ABC", 3, "ABC"},
  };
  for (const Cas& c : cas) EXPECT_EQ(FitLeft(c.texte, c.n), c.attendu) << c.texte;
}

TEST(TextFit, FitRightPadsOnTheLeftAndKeepsALongerTextWhole) {
  using namespace std::string_literals;
  struct Cas {
    std::string texte;
    std::size_t n;
    std::string attendu;
  };
  const Cas cas[] = {
      {"12,50", 8, "   12,50"},
      {"-1234,56", 8, "-1234,56"},
      {"123456789,00", 8, "123456789,00"},  // wider than its column: every digit kept
      {"", 3, "   "},
      {"", 0, ""},
      {"7", 0, "7"},
      {" A\0"s, 5, "   A\0"s},  // the text's own blanks and bytes stay as they are
  };
  for (const Cas& c : cas) EXPECT_EQ(FitRight(c.texte, c.n), c.attendu) << c.texte;
}

}  // namespace
}  // namespace ky

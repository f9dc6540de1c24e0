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

}  // namespace
}  // namespace ky

#include "platform/base/cp1252.h"

#include <gtest/gtest.h>

namespace ky {
namespace {

TEST(Cp1252, LiteralsAreSingleBytes) {
  EXPECT_EQ("Entreprise à Créer"_cp, "Entreprise \xE0 Cr\xE9" "er");
  EXPECT_EQ("GrisFoncé"_cp.size(), 9u);
  EXPECT_EQ(" € "_cp, " \x80 ");
  EXPECT_EQ("•·"_cp, "\x95\xB7");
  EXPECT_EQ("plain"_cp, "plain");
}

TEST(Cp1252, RoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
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

TEST(Cp1252, CaseOfAccentedLetters) {
  EXPECT_EQ(Cp1252Lower(0xC9), 0xE9);  // É → é
  EXPECT_EQ(Cp1252Upper(0xE0), 0xC0);  // à → À
  EXPECT_EQ(Cp1252Lower(0xD7), 0xD7);  // × stays
  EXPECT_EQ(Cp1252Upper(0xB7), 0xB7);  // · stays
}

}  // namespace
}  // namespace ky

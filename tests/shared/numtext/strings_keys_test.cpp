// String services, the key order and the successor codes.
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "shared/numtext/numtext_fixture.h"

namespace ky::testing_numtext {
namespace {

using NumtextStrings = NumtextTest;
using NumtextKeyOrder = NumtextTest;

TEST_F(NumtextStrings, TrailingFillerIsRemoved) {
  // The explicit length keeps the zero byte inside the field; without it the text would stop after
  // the two spaces.
  const std::string field = std::string("12  \0\xFF", 6);
  EXPECT_EQ(nb.FRD(field), "12");
  EXPECT_EQ(nb.FRD("    "), "");
  EXPECT_EQ(nb.FRD(""), "");
  // FRD returns a view, so the temporary must outlive its use. Here it lasts until the comparison
  // is done; a view kept in a variable would dangle.
  EXPECT_EQ(nb.FRD(std::string("a b\t\r\n ")), "a b");
  EXPECT_EQ(nb.FRD("été "_cp), "été"_cp);  // accented letters are not filler
  // The view points into the field itself.
  std::string_view v = nb.FRD(field);
  EXPECT_EQ(v.data(), field.data());

  std::string x = field;
  int len = -1;
  nb.LonVar(x, len);
  EXPECT_EQ(x, "12");
  EXPECT_EQ(len, 2);
  std::string y = "\t AB ";
  nb.RedGauche(y);
  EXPECT_EQ(y, "AB ");
  std::string z = "   ";
  nb.RedGauche(z);
  EXPECT_EQ(z, "");
}

TEST_F(NumtextStrings, CapitalsIncludeAccentedLetters) {
  std::string x = "été ça œuvre ÿ 1-a"_cp;
  nb.MinMaj(x);
  EXPECT_EQ(x, "ÉTÉ ÇA ŒUVRE Ÿ 1-A"_cp);
}

TEST_F(NumtextStrings, Replacements) {
  std::string c = "a,b,c";
  nb.SubChnChn(c, ",", ";");
  EXPECT_EQ(c, "a;b;c");
  c = "1.234,5";
  nb.SubCarChn(c, ".", "");
  EXPECT_EQ(c, "1234,5");
  c = "1.234.567";
  EXPECT_EQ(AsText(nb.FSubCarChn(c, ".", " ")), "1 234 567");
  EXPECT_EQ(c, "1 234 567");
  // A replacement that makes a new occurrence with the text before it is replaced again.
  c = "aabb";
  // The search steps back after a replacement: aabb becomes aab, and the a just written joins the
  // b after it to give aa.
  nb.SubChnChn(c, "ab", "a");
  EXPECT_EQ(c, "aa");
  c = "aab";
  // SubCarChn takes its second argument as single characters. Treated as one text, ab would shrink
  // aab to b; here each a becomes b and the length stays 3.
  nb.SubCarChn(c, "ab", "b");
  EXPECT_EQ(c, "bbb");
}

TEST_F(NumtextStrings, ReplacementsThatCouldNeverEnd) {
  std::string c = "abc";
  nb.SubCarChn(c, "", "x");
  EXPECT_EQ(c, "abc");
  // The replacement contains the character sought, so SubCarChn leaves the text alone, whereas
  // SubChnChn below replaces each old occurrence once and does not search inside what it wrote.
  nb.SubCarChn(c, "b", "bz");
  EXPECT_EQ(c, "abc");
  nb.SubChnChn(c, "", "x");
  EXPECT_EQ(c, "abc");
  c = "a-b-c";
  nb.SubChnChn(c, "-", "--");
  EXPECT_EQ(c, "a--b--c");
  c = "xx";
  nb.SubChnChn(c, "x", "axa");
  EXPECT_EQ(c, "axaaxa");
  // Each replacement makes a new occurrence with the text beside it: refused, text unchanged.
  c = "aab";
  try {
    // aab becomes abbaa, then bbaabaa, and an ab is always formed again while the text grows. The
    // caller gets a KyError, and c must keep its first value, not a half-replaced one.
    nb.SubChnChn(c, "ab", "bbaa");
    ADD_FAILURE() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Description(), "Remplacement Sans Fin");
  }
  EXPECT_EQ(c, "aab");
  c = "aab";  // a longer replacement that stops by itself still goes to its end
  // aab becomes abbb, then bbbbb, where no ab is left. Growth alone is therefore no reason to
  // refuse.
  nb.SubChnChn(c, "ab", "bbb");
  EXPECT_EQ(c, "bbbbb");
}

TEST_F(NumtextStrings, SpacesPrefixesEndings) {
  EXPECT_EQ(nb.SupEspRedondant("  a   b c  "), "a b c");
  EXPECT_EQ(nb.SupEspRedondant("   "), "");
  // Spaces are taken out of the whole text first, then the result is cut or padded to the length:
  // abc becomes five characters here and two in the next case.
  EXPECT_EQ(nb.SupEsp("a b c  ", 5), "abc  ");
  EXPECT_EQ(nb.SupEsp("a b c", 2), "ab");
  std::int16_t l = -1;
  // A negative length stands for the text's own length, which is written back to l; that is why l
  // is a variable.
  EXPECT_EQ(nb.SupEsp("a b", l), "ab ");
  EXPECT_EQ(l, 3);

  EXPECT_EQ(nb.SupFin("ABC", 3), "");
  EXPECT_EQ(nb.SupFin("ABC", 1), "AB");
  // A negative count removes nothing, while a count above the length takes the anomaly road.
  EXPECT_EQ(nb.SupFin("ABC", -2), "ABC");
  EXPECT_EQ(
      Anomaly([&] { nb.SupFin("ABC", 4); }),
      "Suppression de la Fin de :@ 3@ Caractères sur@ 4 Demandés@ABC<---|#~ Dans ~@SupFin@."_cp);
  std::string c = "ABCD";
  nb.SuprFin(c, 2);
  EXPECT_EQ(c, "AB");

  EXPECT_TRUE(nb.FiniPar("fichier.txt", ".txt"));
  EXPECT_TRUE(nb.FiniPar("abc", ""));
  EXPECT_FALSE(nb.FiniPar("txt", ".txt"));
  // Trailing spaces of the root do not count in Racine, but SuprRac below still cuts by the full
  // length passed, spaces included.
  EXPECT_TRUE(nb.Racine("41    ", "411000"));
  EXPECT_TRUE(nb.Racine("", "411000"));
  EXPECT_FALSE(nb.Racine("4110001", "411000"));
  EXPECT_EQ(nb.SuprRac("411000", "41"), "1000");
  EXPECT_EQ(nb.SuprRac("512000", "41"), "");
  EXPECT_EQ(nb.SuprRac("411000", "41  "), "00");  // the root's length as passed
}

// Bytes must compare as unsigned: with signed characters \x80 would sort before \x7F and accented
// letters before plain ones. Where one text begins the other, the shorter comes first, even if the
// extra byte is zero.
TEST_F(NumtextKeyOrder, UnsignedBytesPrefixFirst) {
  struct Case {
    std::string x, y;
    int order;  // -1 x < y, 0 equal, 1 x > y
  } cases[] = {{"AB", "ABC", -1},    {"ABC", "ABD", -1},   {"Z", "a", -1},
               {"z", "é"_cp, -1},    {"", "a", -1},        {"abc", "abc", 0},
               {"", "", 0},          {" ", "0", -1},       {"9", "A", -1},
               {"\x7F", "\x80", -1}, {"\xFE", "\xFF", -1}, {std::string("a\0", 2), "a", 1},
               {"B", "ABC", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(nb.InfChn(c.x, c.y), c.order < 0) << c.x << "|" << c.y;
    EXPECT_EQ(nb.SupChn(c.x, c.y), c.order > 0) << c.x << "|" << c.y;
    EXPECT_EQ(nb.InfEgalChn(c.x, c.y), c.order <= 0) << c.x << "|" << c.y;
    EXPECT_EQ(nb.SupEgalChn(c.x, c.y), c.order >= 0) << c.x << "|" << c.y;
    EXPECT_EQ(nb.InfChn(c.y, c.x), c.order > 0) << c.x << "|" << c.y;
  }
}

// Positions count from 1, and a text that ends early differs at the place after its end. When
// nothing differs within the limit the answer is the limit plus 1, so ABC against itself with
// limit 8 gives 9, not 4.
TEST_F(NumtextKeyOrder, FirstDifference) {
  EXPECT_EQ(nb.RechDifChn("ABCDEFGH", "ABCDXFGH", 8), 5);
  EXPECT_EQ(nb.RechDifChn("ABCDEFGH", "ABCDXFGH", 4), 5);
  EXPECT_EQ(nb.RechDifChn("ABCDEFGH", "XBCDEFGH", 8), 1);
  EXPECT_EQ(nb.RechDifChn("ABCDEFGH", "ABCDEFGX", 8), 8);
  EXPECT_EQ(nb.RechDifChn("ABC", "ABCD", 8), 4);
  EXPECT_EQ(nb.RechDifChn("ABC", "ABC", 8), 9);
  EXPECT_EQ(nb.RechDifChn("", "", 0), 1);
}

TEST_F(NumtextKeyOrder, MaxMinSwap) {
  EXPECT_EQ(nb.Max(Value(std::int64_t{10}), Value(std::int64_t{9})), Value(std::int64_t{10}));
  // Two texts compare by the key order, not as numbers, so "9" is above "10".
  EXPECT_EQ(nb.Max(Value(std::string("10")), Value(std::string("9"))), Value(std::string("9")));
  EXPECT_EQ(nb.Min(Value(std::string("10")), Value(std::string("9"))), Value(std::string("10")));
  EXPECT_EQ(nb.Min(Value(2.5), Value(std::int64_t{3})), Value(2.5));
  // On a tie both give y.
  EXPECT_EQ(nb.Max(Value(std::int64_t{3}), Value(3.0)), Value(3.0));
  EXPECT_EQ(nb.Min(Value(std::int64_t{3}), Value(3.0)), Value(3.0));
  Value a(std::string("a")), b(std::int64_t{1});
  nb.Swap(a, b);
  EXPECT_EQ(a, Value(std::int64_t{1}));
  EXPECT_EQ(b, Value(std::string("a")));
}

TEST_F(NumtextKeyOrder, Successors) {
  struct Case {
    std::string a, s;
  } cases[] = {{"AZ", "A["},
               {Bytes("01 FF"), Bytes("02 00")},
               {Bytes("FF FF"), Bytes("01 00 00")},
               {Bytes("FF"), Bytes("01 00")},
               {"", Bytes("01")}};
  for (const auto& c : cases) {
    std::string s;
    nb.SuChn(c.a, s);
    EXPECT_EQ(Hex(s), Hex(c.s)) << Hex(c.a);
    // A text of FF bytes grows by a leading 01, and 01 00 sorts before FF. The successor is
    // therefore the greater key only while the length stays the same.
    if (c.a.size() == c.s.size()) {
      EXPECT_TRUE(nb.InfChn(c.a, s));
    }
  }

  // Digits and letters step within their own kind and carry to the left: A9 gives B0 and Az gives
  // Ba. A carry that finds no place to go sets the flag, and the text is still written: Zz gives
  // Aa.
  struct AlphaCase {
    std::string a, s;
    bool echek;
  } alpha[] = {{"A9", "B0", false},      {"AZ", "BA", false}, {"Az", "Ba", false},
               {"ABC", "ABD", false},    {"A-", "A.", false}, {"Zz", "Aa", true},
               {"é9"_cp, "é0"_cp, true}, {"", "", true},      {"9²"_cp, "0 ", true},
               {"a²"_cp, "b ", false}};
  for (const auto& c : alpha) {
    std::string s;
    // Starting from the opposite value proves that the call writes the flag in both outcomes.
    bool echek = !c.echek;
    nb.SucAlphaChn(c.a, s, echek);
    EXPECT_EQ(s, c.s) << c.a;
    EXPECT_EQ(echek, c.echek) << c.a;
  }
}

}  // namespace
}  // namespace ky::testing_numtext

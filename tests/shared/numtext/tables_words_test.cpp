// The DOS character table, amounts in words, text metrics and colours.
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "shared/numtext/numtext_fixture.h"

namespace ky::testing_numtext {
namespace {

using NumtextCharTable = NumtextTest;
using NumtextWords = NumtextTest;
using NumtextMetrics = NumtextTest;

// Codes are given as numbers because these are raw bytes of the DOS table, not characters of the
// source's own encoding.
std::string Dos(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST_F(NumtextCharTable, DosTextToWindows) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {{130, "é"_cp},       {133, "à"_cp}, {135, "ç"_cp},   {128, "Ç"_cp},
               {157, "¥"_cp},       {160, "á"_cp}, {165, "Ñ"_cp},   {158, "P"},
               {169, "_"},          {175, "»"_cp}, {236, "Infini"}, {251, "RacineCarrée"_cp},
               {238, " App à "_cp}, {249, "•"_cp}, {201, "-"},      {205, "="},
               {187, "¬"_cp},       {179, "|"},    {218, "|"},      {196, "-"},
               {15, "¤"_cp},        {21, "§"_cp},  {253, "²"_cp}};
  // One byte may become several characters, as 236 does, so the result can be longer than the
  // input and must not go into a field sized for it.
  for (const auto& c : cases) EXPECT_EQ(nb.AsciiAnsi(Dos({c.code})), c.text) << c.code;
  // Empty entries let the byte through.
  for (int code : {219, 220, 221, 159, 164, 171, 176, 242, 255, 0, 65}) {
    EXPECT_EQ(nb.AsciiAnsi(Dos({code})), Dos({code})) << code;
  }
  EXPECT_EQ(nb.AsciiAnsi(Dos({201, 205, 205, 187})), "-=="_cp + "¬"_cp);
  EXPECT_EQ(nb.AsciiAnsi("Plain text, 123."), "Plain text, 123.");
  EXPECT_EQ(nb.AsciiAnsi(""), "");
  EXPECT_EQ(Hex(nb.AnsiAscii("été"_cp)), "82 74 82");
  // The way back is not a full inverse: capital É and È keep their Windows bytes, while é becomes
  // 82.
  EXPECT_EQ(nb.AnsiAscii("ÉtÈ"_cp), "ÉtÈ"_cp);
}

// CENTS and VINGTS lose their S when another word follows, MILLE, MILLIONS and MILLIARDS included:
// 80 is QUATRE VINGTS but 80000 is QUATRE VINGT MILLE. ET appears in 21 and 71, not in 81 or 91,
// and 1000 is MILLE without UN. Zero and an empty text give no words, and a fraction is dropped.
TEST_F(NumtextWords, WholeNumbers) {
  struct Case {
    const char* n;
    const char* words;
  } cases[] = {{"0", ""},
               {"", ""},
               {"1", "UN"},
               {"10", "DIX"},
               {"17", "DIX SEPT"},
               {"21", "VINGT ET UN"},
               {"70", "SOIXANTE DIX"},
               {"71", "SOIXANTE ET ONZE"},
               {"77", "SOIXANTE DIX SEPT"},
               {"80", "QUATRE VINGTS"},
               {"81", "QUATRE VINGT UN"},
               {"91", "QUATRE VINGT ONZE"},
               {"100", "CENT"},
               {"101", "CENT UN"},
               {"180", "CENT QUATRE VINGTS"},
               {"200", "DEUX CENTS"},
               {"201", "DEUX CENT UN"},
               {"1000", "MILLE"},
               {"1001", "MILLE UN"},
               {"2000", "DEUX MILLE"},
               {"21000", "VINGT ET UN MILLE"},
               {"80000", "QUATRE VINGT MILLE"},
               {"200300", "DEUX CENT MILLE TROIS CENTS"},
               {"1000000", "UN MILLION"},
               {"2000001", "DEUX MILLIONS UN"},
               {"80000000", "QUATRE VINGT MILLIONS"},
               {"1234567", "UN MILLION DEUX CENT TRENTE QUATRE MILLE CINQ CENT SOIXANTE SEPT"},
               {"2147483647",
                "DEUX MILLIARDS CENT QUARANTE SEPT MILLIONS QUATRE CENT QUATRE VINGT TROIS MILLE "
                "SIX CENT QUARANTE SEPT"},
               {"5000000000", "CINQ MILLIARDS"},
               {"200000000000", "DEUX CENT MILLIARDS"},
               {" 12.4", "DOUZE"}};
  // The cast to string_view picks the text form of NbLettre; the next check uses the 64-bit one,
  // needed for amounts above 2147483647.
  for (const auto& c : cases) EXPECT_EQ(nb.NbLettre(std::string_view(c.n)), c.words) << c.n;
  EXPECT_EQ(nb.NbLettre(std::int64_t{81}), "QUATRE VINGT UN");
  std::int64_t m = 0;
  std::string w;
  // MaxNbLettre finds the largest number with a word of its own that is not above the one given:
  // 60 for 75, which leaves 15 to be named next.
  nb.MaxNbLettre(75, m, w);
  EXPECT_EQ(m, 60);
  EXPECT_EQ(w, "SOIXANTE");
  std::string r = "DEUX CENTS MILLE DEUX CENTS";
  // The first CENTS has words after it and loses its S; the one at the end keeps it.
  nb.SupSCentsVingts(r, "CENTS");
  EXPECT_EQ(r, "DEUX CENT MILLE DEUX CENTS");
}

TEST_F(NumtextWords, Amounts) {
  std::string n = "1234.56";
  EXPECT_EQ(nb.SommeLettre(n), "MILLE DEUX CENT TRENTE QUATRE € CINQUANTE SIX Centimes"_cp);
  EXPECT_EQ(Hex(" € "_cp), "20 80 20");
  EXPECT_NE(nb.SommeLettre(n).find(Bytes("20 80 20")), std::string::npos);
  n = "7.5";
  // The fraction is completed to two digits before it is read, so .5 counts as 50 centimes, not 5.
  EXPECT_EQ(nb.SommeLettre(n), "SEPT € CINQUANTE Centimes"_cp);
  EXPECT_EQ(n, "7.50");  // the caller's text is rewritten
  EXPECT_EQ(nb.SommeLettre(std::string_view("1")), "UN € "_cp);
  // A part that is zero is left out with its unit: no € here, and no Centimes for "1" above, where
  // the space after € stays.
  EXPECT_EQ(nb.SommeLettre(std::string_view("0.01")), "UN Centimes");
  EXPECT_EQ(nb.SommeLettre(std::string_view("0")), "");
  EXPECT_EQ(nb.SommeLettre(std::string_view("-0.001")), "");  // rounds to nothing
  EXPECT_EQ(nb.SommeLettre(std::string_view("3000000000.10")), "TROIS MILLIARDS € DIX Centimes"_cp);
}

TEST_F(NumtextWords, NegativeAmountsGoBackToTheCaller) {
  // The last amount, 10^20, is beyond a signed 64-bit number. Like the negatives it comes back as
  // a KyError the caller can catch, not by the anomaly road that ends the program.
  for (const char* amount : {"-5", "-1", "-0.50", "-0.01", "100000000000000000000"}) {
    try {
      nb.SommeLettre(std::string_view(amount));
      ADD_FAILURE() << amount;
    } catch (const KyError& e) {
      EXPECT_EQ(e.Description(), "Nombre Hors Bornes");
      EXPECT_EQ(e.Source(), "MaxNbLettre");
    }
  }
  EXPECT_THROW(nb.NbLettre(std::int64_t{-3}), KyError);
  EXPECT_THROW(nb.NbLettre("0.4"), KyError);  // not 0, but no whole unit
}

TEST_F(NumtextMetrics, FixedCellMetrics) {
  Font arial, courier{"Courier New", 12, true, false, false};
  EXPECT_EQ(nb.LargeurText(""), 0);
  EXPECT_EQ(nb.LargeurText(arial, "ABC"), 360);
  // Each character is 120 wide and the widest line counts: "longer" gives 6 * 120. Both \r\n and a
  // bare \n end a line, and the \r adds no width.
  EXPECT_EQ(nb.LargeurText("ab\r\nlonger\nx"), 720);
  EXPECT_EQ(nb.LargeurTextTheor(10), 1200);
  EXPECT_EQ(nb.LargeurTextTheor(courier, 10), nb.LargeurText(arial, "WWWWWWWWWW"));
  EXPECT_EQ(nb.LargeurTextTheor(0), 0);
  EXPECT_EQ(nb.HauteurText(), 150);
  EXPECT_EQ(nb.HauteurText(arial), 150);
  // A line is 150 high whatever it holds, so the three lines of the next text give 450.
  EXPECT_EQ(nb.HauteurText(" "), 150);
  EXPECT_EQ(nb.HauteurText("a\r\nb\nc"), 450);

  Font a{"Arial", 8, false, false, true};
  nb.AffFont(a, courier);
  EXPECT_EQ(a.name, "Courier New");
  EXPECT_EQ(a.size, 12);
  EXPECT_TRUE(a.bold);
  EXPECT_FALSE(a.italic);
  EXPECT_TRUE(a.underline);  // not copied
}

TEST_F(NumtextMetrics, Colours) {
  int r = -1, g = -1, b = -1;
  // 1193046 is 18 * 65536 + 52 * 256 + 86, with red in the low byte and blue in the high one.
  nb.CalRGB(1193046, r, g, b);
  EXPECT_EQ(r, 86);
  EXPECT_EQ(g, 52);
  EXPECT_EQ(b, 18);
  EXPECT_EQ(nb.InversionCoul(0), 16777215);
  EXPECT_EQ(nb.InversionCoul(16777215), 0);
  // Each component becomes 255 minus itself, so pure red, 255, turns into full green and blue with
  // no red.
  EXPECT_EQ(nb.InversionCoul(255), 16776960);
  const std::string ano53 = "Une Anomalie No : 53 à été Constatée Dans le Module K.Y"_cp;
  // Only 0 to 16777215 can be split into three bytes; a value with higher bits set is refused, as
  // is a negative one below.
  EXPECT_EQ(Anomaly([&] { nb.InversionCoul(0x80000005); }), ano53);
  EXPECT_EQ(Anomaly([&] { nb.CalRGB(-1, r, g, b); }), ano53);
}

}  // namespace
}  // namespace ky::testing_numtext

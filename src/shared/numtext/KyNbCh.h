// Numbers and texts of the whole suite: rounding and number text, fixed-width fields, packed
// numbers of records and index blocks, the one key order, string services, the DOS character
// table, amounts in words, text metrics and colours.
//
// The class keeps no state between calls: every member is static and may be called on an object
// (`nb.FRD(v)`, as every library does) or on the class. Texts are CP1252 bytes. A fault the
// caller cannot go on from takes the anomaly road (KyAno) with the system's own numbers and texts.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/metrics.h"
#include "platform/base/value.h"

namespace ky {

class KyNbCh {
 public:
  // ---- Packed numbers and codes -------------------------------------------------------------
  //
  //   MKI/CVI   16-bit two's complement, low byte first: MKI(300) = 2C 01, MKI(-1) = FF FF.
  //   MKS/CVS   4 bytes: 3 mantissa bytes, least significant first, sign in the top bit of the
  //   MKD/CVD   8 bytes: 7 mantissa bytes,   third (resp. seventh), then the exponent byte X;
  //             value = 2^(X - 129) * (1 + M / D), D = 2^23 (4 bytes) or 2^55 + 32 (8 bytes).
  //             Zero is all NUL. Magnitudes up to 3.4E-38 read as 0.
  //   CNA/FCan  whole number in G bytes, most significant first (record and block numbers).
  //   FRedNb    positive whole number in base 250, one byte per digit d written d + 5, with
  //             "," "[" "]" (44, 91, 93) written 1, 2, 3: it can be an element of a bracket list.
  //
  // Missing bytes read as NUL: an empty packed field reads as 0.
  static std::string MKI(std::int16_t n);
  static std::int16_t CVI(std::string_view c);
  static std::string MKS(float n);
  static std::string MKD(double n);
  static float CVS(std::string_view c);
  static double CVD(std::string_view c);
  // Reads a real of any length with mantissa scale d.
  static double CVsd(std::string_view c, double d);
  // a = x in g bytes; anomaly 53 when x is negative or does not fit.
  static void CNA(std::int64_t x, int g, std::string& a);
  static std::string CNA(std::int64_t x, int g);
  static std::int32_t FCan(std::string_view a);
  static void CAN(std::string_view a, std::int32_t& n);
  // A negative number has no code and is refused on the anomaly road.
  static std::string FRedNb(std::int32_t x);
  static std::int32_t FRecNb(std::string_view a);

  // ---- Number text, rounding and checks -----------------------------------------------------
  //
  // Number text: " " or "-", the digits with "." as decimal point, no grouping; whole numbers
  // below 10^15 with all their digits, other values to 15 significant digits; from 10^15 up and
  // below 10^-4 in scientific form (" 1E+15", "-1.23456789012346E+17", " 1.5E-05").
  static std::string TexteNb(double n);
  template <std::integral T>
  static std::string TexteNb(T n) {
    return TexteNbEntier(static_cast<std::int64_t>(n));
  }
  static std::string TexteNbEntier(std::int64_t n);

  static double Puis(double n, double e);
  // Rounds to nd decimals (-4 to 14; above 14 counts as 14), halves towards plus infinity:
  // FA(2.5, 0) = 3, FA(-2.5, 0) = -2. The form with a 16-bit variable writes 14 back to it.
  static double FA(double y, int nd = 2);
  static double FA(double y, std::int16_t& nd);
  // Equal once both are rounded to nd decimals (compares whole units, not scaled doubles).
  static bool Egal(double x, double y, int nd);
  static bool Zero(double x, int nd = 2);
  static int NbDec(std::string_view n);
  static int NbDecNb(double n);
  // Number text at nd decimals: nd = 2 always writes two decimals, other counts drop trailing
  // zeros; zero never has a sign. Above 9 decimals: TexteNb(n) + "D+0".
  static void ChaiNum(double n, int nd, std::string& x);
  static std::string ChaineNb(double n, int nd = 0);
  // Right-justified in f characters, groups of three separated by spaces while room remains.
  static std::string FormatNum(double n, int nd = 2, int f = 15, bool esp = true);
  static void FormNum(double n, int nd, int f, bool esp, std::string& x);
  static std::string NbExcel(double x, int nd);
  static std::string FCD(std::string_view x, int f);
  static std::string FCG(std::string_view x, int f, bool reduction_si_trop_long = false);
  static void AffVarTamp(std::string& v, std::string_view e);
  static std::string FZeroDev(std::int32_t x, int f);
  static std::string FZeroDevChaine(std::string_view x, int f);
  static std::string ZeroDroit(std::string_view x, int l);
  // x loses its trailing filler; cn tells whether it is a number with at most nd decimals.
  static void VerNum(std::string& x, int nd, bool& cn);
  static bool VerifNum(std::string& x, int nd);
  static bool VerifNum(std::string_view x, int nd);
  static void VerNumForm(std::string_view x, bool& cn);
  static bool OccNb(std::string_view c);

  // ---- String services ----------------------------------------------------------------------
  //
  // Filler: codes below 33 and code 255. FRD returns a view into its argument (no copy); an
  // rvalue string is trimmed in place and returned.
  static std::string_view FRD(std::string_view v);
  static std::string_view FRD(const char* v) { return FRD(std::string_view(v)); }
  static std::string FRD(std::string&& v);
  // FRD's text as a string of its own, safe to keep once the record buffer changes.
  static std::string Net(std::string_view v) { return std::string(FRD(v)); }
  static void LonVar(std::string& x, int& i);
  static void RedGauche(std::string& x);
  static void MinMaj(std::string& x);
  // Each occurrence of a in c has its first character replaced by the first character of n, or
  // removed when n is empty. An empty a leaves c unchanged.
  static void SubCarChn(std::string& c, std::string_view a, std::string_view n);
  static Value FSubCarChn(std::string& c, std::string_view a, std::string_view n);
  // Each occurrence of a in c replaced by n. An empty a leaves c unchanged; when n holds a, the
  // replacement is one pass from left to right.
  static void SubChnChn(std::string& c, std::string_view a, std::string_view n);
  static std::string SupEspRedondant(std::string_view c);
  static std::string SupEsp(std::string_view x, int l = -1);
  static std::string SupEsp(std::string_view x, std::int16_t& l);
  static void SuprFin(std::string& c, int f);
  static std::string SupFin(std::string_view c, int f);
  static bool FiniPar(std::string_view c, std::string_view f);
  static bool Racine(std::string_view r, std::string_view c);
  static std::string SuprRac(std::string_view c, std::string_view r);

  // ---- Key order and comparisons ------------------------------------------------------------
  //
  // Unsigned byte order from the first difference; a prefix sorts before the longer text.
  static bool InfChn(std::string_view x, std::string_view y);
  static bool SupChn(std::string_view x, std::string_view y);
  static bool InfEgalChn(std::string_view x, std::string_view y);
  static bool SupEgalChn(std::string_view x, std::string_view y);
  // First position (1-based) among the first n where x and y differ; n + 1 when none.
  static int RechDifChn(std::string_view x, std::string_view y, int n);
  // Texts compare in key order, other values by value; on a tie both return y.
  static Value Max(const Value& x, const Value& y);
  static Value Min(const Value& x, const Value& y);
  static void Swap(Value& x, Value& y);
  // Successor among texts of the same length (the empty text and all-255 grow by a leading 01).
  static void SuChn(std::string_view a, std::string& s);
  // Alphanumeric successor; echek is true when no character could be increased.
  static void SucAlphaChn(std::string_view a, std::string& s, bool& echek);

  // ---- Character tables ---------------------------------------------------------------------
  //
  // DOS (code page 437) text to CP1252 through the replacement table; unmapped bytes pass.
  static std::string AsciiAnsi(std::string_view c);
  // Each "é" becomes the DOS "é" (130).
  static std::string AnsiAscii(std::string_view c);

  // ---- Amounts in words ---------------------------------------------------------------------
  //
  // A negative amount (or a whole part of 10^15 and more) has no words: KyError 5
  // "Nombre Hors Bornes" from "MaxNbLettre" goes back to the caller.
  static std::string SommeLettre(std::string& n);
  static std::string SommeLettre(std::string_view n);
  static std::string NbLettre(std::string_view n);
  static std::string NbLettre(std::int64_t n);
  static void MaxNbLettre(std::int64_t n, std::int64_t& m, std::string& mltr);
  static void SupSCentsVingts(std::string& r, std::string_view x);

  // ---- Text metrics, fonts and colours ------------------------------------------------------
  //
  // Every font has the fixed cell metrics of the character screen: a line is 150 twips high, a
  // character 120 twips wide, whatever the font.
  static std::int32_t HauteurText(const Font& c, std::string_view t = " ");
  static std::int32_t HauteurText(std::string_view t = " ");
  static std::int32_t LargeurText(const Font& c, std::string_view t);
  static std::int32_t LargeurText(std::string_view t);
  static std::int32_t LargeurTextTheor(const Font& c, std::int32_t n);
  static std::int32_t LargeurTextTheor(std::int32_t n);
  // a takes the name, size, italic and bold of v (not underline).
  static void AffFont(Font& a, const Font& v);
  // Colour = r + 256 g + 65536 b; anomaly 53 outside 0..16777215.
  static void CalRGB(std::int64_t c, int& r, int& g, int& b);
  static std::int32_t InversionCoul(std::int64_t c);
};

}  // namespace ky

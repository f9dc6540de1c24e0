// The DOS-to-Windows table: text of DOS programs (code page 437) turned into CP1252, letter by
// letter. Letters keep their accents, box drawing becomes "|", "-", "¬" and "=", a few signs
// become words. An empty entry lets its byte through unchanged.
#include <array>
#include <initializer_list>

#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Entries are views of constant texts (literals and the CP1252 literals, which live as long as
// the process).
using Table = std::array<std::string_view, 257>;

void Fill(Table& t, std::initializer_list<int> codes, std::string_view text) {
  for (int code : codes) t[static_cast<std::size_t>(code)] = text;
}

// The table from constants. A named function, not a lambda: clang 14 crashes trying to
// evaluate the lambda as a constant initialiser.
Table BuildTableDosAnsi() {
  Table t;
  t[15] = "¤"_cp;
  t[20] = "¶"_cp;
  t[21] = "§"_cp;
  // 128 to 175: the letters of code page 437 at those codes.
  const std::string& letters = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥"_cp;  // 128 to 157
  for (std::size_t i = 0; i < letters.size(); ++i)
    t[128 + i] = std::string_view(letters).substr(i, 1);
  t[158] = "P";                         // peseta sign
  const std::string& more = "áíóú"_cp;  // 160 to 163
  for (std::size_t i = 0; i < more.size(); ++i) t[160 + i] = std::string_view(more).substr(i, 1);
  t[165] = "Ñ"_cp;
  t[166] = "ª"_cp;
  t[167] = "º"_cp;
  t[168] = "¿"_cp;
  t[169] = "_";
  t[170] = "¬"_cp;
  t[172] = "¼"_cp;
  t[173] = "¡"_cp;
  t[174] = "«"_cp;
  t[175] = "»"_cp;
  // Box drawing.
  Fill(t, {219, 220, 221}, "");
  Fill(t,
       {179, 180, 185, 186, 188, 189, 190, 192, 195, 204, 206, 208, 210, 213, 214, 215, 217, 218},
       "|");
  Fill(t, {193, 194, 196, 197, 198, 199, 200, 201, 202, 203, 207, 209, 212, 216}, "-");
  Fill(t, {183, 184, 187, 191}, "¬"_cp);
  t[205] = "=";
  // Letters and signs.
  t[226] = "G";
  t[230] = "µ"_cp;
  t[231] = "t";
  t[235] = "D";
  t[236] = "Infini";
  t[237] = "ø"_cp;
  t[238] = " App à "_cp;
  t[239] = "n";
  t[240] = "=";
  t[246] = "÷"_cp;
  t[247] = "~";
  t[248] = "°"_cp;
  t[249] = "•"_cp;
  t[250] = "·"_cp;
  t[251] = "RacineCarrée"_cp;
  t[252] = "n";
  t[253] = "²"_cp;
  return t;
}

// Filled once, the first time a conversion is asked.
const Table& TableDosAnsi() {
  static const Table table = BuildTableDosAnsi();
  return table;
}

}  // namespace

std::string KyNbCh::AsciiAnsi(std::string_view c) {
  const Table& t = TableDosAnsi();
  std::string r;
  r.reserve(c.size());
  for (char ch : c) {
    std::string_view e = t[static_cast<unsigned char>(ch)];
    if (e.empty()) {
      r += ch;
    } else {
      r += e;
    }
  }
  return r;
}

std::string KyNbCh::AnsiAscii(std::string_view c) {
  std::string r(c);
  for (char& ch : r) {
    if (static_cast<unsigned char>(ch) == 0xE9) ch = static_cast<char>(130);
  }
  return r;
}

}  // namespace ky

// The cells of a spreadsheet file (";"-separated text read by a spreadsheet): what every export
// to a spreadsheet writes, so that a value comes back as it was and is never evaluated.
#pragma once

#include <string>
#include <string_view>

namespace ky {

// A cell as the spreadsheet reads it back whole: between quotes (doubled inside) when it holds
// the separator, a quote or a line end; otherwise as it is. For numbers and dates as written.
inline std::string CelluleTableur(std::string_view v, char separateur = ';') {
  bool entre = false;
  for (char c : v) entre = entre || c == separateur || c == '"' || c == '\r' || c == '\n';
  if (!entre) return std::string(v);
  std::string r = "\"";
  for (char c : v) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

// A text cell: one that a spreadsheet would take for a formula (beginning with "=", "+", "-",
// "@", a TAB or a CR) gets a single quote before it, so that it reads as text, never evaluated;
// then as CelluleTableur. An amount is never written so: a negative amount stays a number.
inline std::string CelluleTexteTableur(std::string_view v, char separateur = ';') {
  if (!v.empty() &&
      (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@' || v[0] == '\t' || v[0] == '\r')) {
    return CelluleTableur("'" + std::string(v), separateur);
  }
  return CelluleTableur(v, separateur);
}

}  // namespace ky

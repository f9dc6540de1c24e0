// Text inside the system is Windows-1252 bytes held in std::string. This header converts to and
// from UTF-8 (at the terminal and in tests) and gives accented literals as CP1252 bytes:
//   "Entreprise à Créer"_cp   is a const std::string& holding the CP1252 bytes,
// converted at compile time (a character outside CP1252 does not compile).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

// CP1252 byte of a Unicode code point, or -1 when the code point has none.
constexpr int Cp1252FromUnicode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  constexpr char32_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (high[i] != 0 && high[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Unicode code point of a CP1252 byte; the five undefined bytes give 0.
constexpr char32_t Cp1252ToUnicode(unsigned char b) {
  constexpr char32_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
  return b;
}

// Lower case of a CP1252 letter (ASCII, À–Þ but ×, Š Œ Ž Ÿ); other bytes unchanged.
constexpr unsigned char Cp1252Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

// Upper case of a CP1252 letter; ß and ÿ have no single upper case here except ÿ → Ÿ.
constexpr unsigned char Cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  if (c == 0xFF) return 0x9F;
  return c;
}

// UTF-8 text → CP1252 bytes; characters outside CP1252 and malformed sequences are dropped.
std::string Utf8ToCp1252(std::string_view utf8);
// CP1252 bytes → UTF-8 text; the five undefined bytes become "?".
std::string Cp1252ToUtf8(std::string_view cp1252);

// File names: the system's text is CP1252, names on disk are UTF-8. NomDisque gives the disk's
// spelling of a name or path typed or composed in the system (each part of a path on its own: a
// part that is already valid UTF-8, such as a folder named outside the system, is kept as it is).
// NomSysteme gives back the system's spelling of a name read from disk; a name that is not UTF-8,
// or holds a character CP1252 lacks, is kept byte for byte, so that it still opens.
std::string NomDisque(std::string_view name);
std::string NomSysteme(std::string_view disk);

// Decodes one UTF-8 character at the start of `s` (n bytes available) into `cp`; returns its
// length in bytes, or 0 for a malformed or truncated sequence.
constexpr std::size_t DecodeUtf8(const char* s, std::size_t n, char32_t& cp) {
  if (n == 0) return 0;
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t len = 1;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, len = 2;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, len = 3;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, len = 4;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// Decodes the literal; `out` may be null to count only. A byte sequence that is not UTF-8, or a
// character outside CP1252, makes the constant evaluation fail.
template <std::size_t N>
constexpr std::size_t ConvertLiteral(const Utf8Literal<N>& lit, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(lit.text + i, N - 1 - i, cp);
    if (len == 0) throw "not UTF-8";
    int byte = Cp1252FromUnicode(cp);
    if (byte < 0) throw "character outside CP1252";
    if (out != nullptr) out[n] = static_cast<char>(byte);
    ++n;
    i += len;
  }
  return n;
}

template <Utf8Literal L>
struct Cp1252Bytes {
  static constexpr std::size_t size = ConvertLiteral(L, nullptr);
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> a{};
    ConvertLiteral(L, a.data());
    return a;
  }();
};

}  // namespace detail

inline namespace literals {
template <detail::Utf8Literal L>
const std::string& operator""_cp() {
  static const std::string text(detail::Cp1252Bytes<L>::bytes.data(), detail::Cp1252Bytes<L>::size);
  return text;
}
}  // namespace literals

}  // namespace ky

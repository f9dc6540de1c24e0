// The blanks around stored and typed texts, and texts fitted to a fixed width.
//
// A fixed-length field is padded on the right with filler: blanks, and in damaged or foreign
// records control bytes or 0xFF. Every program reads a field "without its filler", and a typed
// value "without blanks around it": one function for each meaning, so that no file keeps a
// private copy that trims a little more or a little less.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

// A set of byte values: what a trim strips. The named sets below are the ones the programs
// use; a text's own set is spelt by its bytes, ByteSet(" \r") for a line read from a text file.
class ByteSet {
 public:
  constexpr ByteSet() = default;
  // The bytes of `bytes`; a NUL counts when the view holds it (std::string_view(" \0", 2)).
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) Add(static_cast<unsigned char>(c));
  }
  // The byte values below `n`: Below(33) is the blank and the control bytes.
  static constexpr ByteSet Below(unsigned n) {
    ByteSet r;
    for (unsigned u = 0; u < n && u < 256; ++u) r.Add(u);
    return r;
  }
  // This set and the byte `c`.
  constexpr ByteSet With(char c) const {
    ByteSet r = *this;
    r.Add(static_cast<unsigned char>(c));
    return r;
  }
  constexpr bool Has(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return (bits_[u >> 6] >> (u & 63)) & 1u;
  }

 private:
  constexpr void Add(unsigned u) { bits_[u >> 6] |= std::uint64_t{1} << (u & 63); }
  std::uint64_t bits_[4] = {};
};

// The blank alone: a typed text or a line of a list, whose control bytes are data.
inline constexpr ByteSet kBlank{std::string_view(" ")};
// The blank and the NUL: the two ways an empty fixed-width field is written.
inline constexpr ByteSet kBlankAndNul{std::string_view(" \0", 2)};
// The blank and the control bytes (0 to 32): the end of a code or a password as typed.
inline constexpr ByteSet kBlankAndControls = ByteSet::Below(33);
// Filler at the end of a field: the blank, the control bytes and 0xFF.
inline constexpr ByteSet kFiller = kBlankAndControls.With('\xFF');

constexpr bool IsFiller(char c) { return kFiller.Has(c); }

// Without the bytes of `set` at its end, at its start, or at both ends. The view points into
// the argument. Every trim of this file is one of these three over its own set.
constexpr std::string_view TrimEndView(std::string_view s, ByteSet set) {
  std::size_t n = s.size();
  while (n > 0 && set.Has(s[n - 1])) --n;
  return s.substr(0, n);
}
constexpr std::string_view TrimStartView(std::string_view s, ByteSet set) {
  std::size_t a = 0;
  while (a < s.size() && set.Has(s[a])) ++a;
  return s.substr(a);
}
constexpr std::string_view TrimView(std::string_view s, ByteSet set) {
  return TrimStartView(TrimEndView(s, set), set);
}
// The same, copied.
inline std::string TrimEnd(std::string_view s, ByteSet set) {
  return std::string(TrimEndView(s, set));
}
inline std::string TrimStart(std::string_view s, ByteSet set) {
  return std::string(TrimStartView(s, set));
}
inline std::string Trim(std::string_view s, ByteSet set) { return std::string(TrimView(s, set)); }

// Without its trailing filler: what a field holds ("401000    " -> "401000"). The view points
// into the argument.
std::string_view TrimEndView(std::string_view s);
std::string TrimEnd(std::string_view s);
// Without its trailing blanks only: a text whose line ends and control bytes are data (a
// comment's lines end in "\n"; its leading blanks are kept too).
std::string TrimBlanksEnd(std::string_view s);
// Without the blanks at both ends only: a text whose control bytes are data wherever they stand
// (a line of a list, a cell of a grid).
std::string TrimBlanks(std::string_view s);
// Without its leading blanks (only blanks: a leading control byte is data).
std::string TrimStart(std::string_view s);
// Without leading blanks and trailing filler: what a user typed (" 12 " -> "12").
std::string Trim(std::string_view s);

// Left-justified on exactly n bytes: cut, or padded with blanks.
std::string FitLeft(std::string_view s, std::size_t n);
// Right-justified on n bytes: padded with blanks on the left. A longer text is kept whole (a
// figure loses no digit; its column widens).
std::string FitRight(std::string_view s, std::size_t n);

}  // namespace ky

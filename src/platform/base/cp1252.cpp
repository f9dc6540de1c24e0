// CP1252 ↔ UTF-8 conversion of whole texts.
#include "platform/base/cp1252.h"

namespace ky {

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(utf8.data() + i, utf8.size() - i, cp);
    if (len == 0) {
      ++i;  // a stray or broken byte is dropped
      continue;
    }
    int byte = Cp1252FromUnicode(cp);
    if (byte >= 0) out += static_cast<char>(byte);
    i += len;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) {
    char32_t cp = Cp1252ToUnicode(static_cast<unsigned char>(ch));
    // Zero stands both for an undefined byte and for the byte 0 itself; testing ch keeps a real
    // NUL as it is.
    if (cp == 0 && ch != 0) cp = U'?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are enough, the table's code points all lying below 0x10000: 0x20AC becomes E2
      // 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {

// True when `s` is well-formed UTF-8; `representable` tells whether every character has a CP1252
// byte.
bool ValidUtf8(std::string_view s, bool* representable = nullptr) {
  // Meaningful only when the function returns true: a malformed sequence stops the scan before the
  // characters after it are looked at.
  if (representable) *representable = true;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(s.data() + i, s.size() - i, cp);
    if (len == 0) return false;
    if (representable && Cp1252FromUnicode(cp) < 0) *representable = false;
    i += len;
  }
  return true;
}

}  // namespace

std::string NomDisque(std::string_view name) {
  std::string out;
  out.reserve(name.size() + name.size() / 4);
  std::size_t i = 0;
  // The bound takes in i == size so that "a/" still has its last, empty part; the break below is
  // what ends the loop.
  while (i <= name.size()) {
    std::size_t j = name.find('/', i);
    if (j == std::string_view::npos) j = name.size();
    const std::string_view part = name.substr(i, j - i);
    out += ValidUtf8(part) ? std::string(part) : Cp1252ToUtf8(part);
    if (j == name.size()) break;
    out += '/';
    i = j + 1;
  }
  return out;
}

std::string NomSysteme(std::string_view disk) {
  bool representable = false;
  // Both tests come before the conversion because Utf8ToCp1252 silently drops what it cannot
  // convert, and a shortened name would no longer be the file's.
  if (!ValidUtf8(disk, &representable) || !representable) return std::string(disk);
  return Utf8ToCp1252(disk);
}

}  // namespace ky

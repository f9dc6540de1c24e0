// The journal of an update's flushes, as a test finds it in a company folder: "Maj.Jnl" stays
// once ended, its first header then an end mark (kind 2 at byte 20, a length of 32 at byte 8).
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace ky::testing {

// True when the folder holds a journal that the next opening would replay or drop: the file,
// not ended by its mark.
inline bool JournalToReplay(const std::string& folder) {
  const std::filesystem::path path = std::filesystem::path(folder) / "Maj.Jnl";
  if (!std::filesystem::exists(path)) return false;
  std::ifstream in(path, std::ios::binary);
  char h[32] = {};
  if (!in.read(h, sizeof h)) return true;
  static constexpr char kEndLength[8] = {32, 0, 0, 0, 0, 0, 0, 0};
  static constexpr char kEnded[4] = {2, 0, 0, 0};
  return std::memcmp(h, "KYJNLSEG", 8) != 0 || std::memcmp(h + 8, kEndLength, 8) != 0 ||
         std::memcmp(h + 20, kEnded, 4) != 0;
}

}  // namespace ky::testing

// What every fuzzing harness shares: the anomaly road and the end of the process turned into an
// exception the harness catches, a scratch folder, and the input as a text. A harness runs one
// input through a parser and checks what must hold whatever the input; the replay driver and
// libFuzzer call the same LLVMFuzzerTestOneInput.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/process.h"
#include "shared/anomaly/KyAno.h"

namespace ky::fuzz {

// The end of the process asked by the anomaly road: the input was refused, as it may be.
struct RoadEnd {
  int code;
};

class SilentRoad : public AnomalyPresenter {
 public:
  bool Show(const std::string& m, const std::string&) override {
    message = m;
    return true;
  }
  std::string message;
};

// Installs the silent road once per process.
inline SilentRoad& Road() {
  static std::shared_ptr<SilentRoad> road = [] {
    auto r = std::make_shared<SilentRoad>();
    KyAno::SetPresenter(r);
    SetExitOverride([](int code, bool) { throw RoadEnd{code}; });
    return r;
  }();
  return *road;
}

// A folder of this process for the files a harness writes; emptied by Reset.
inline const std::string& Scratch() {
  // Never destroyed: the removal at exit runs after the destructors of statics.
  static const std::string* dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyfuzzXXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    auto* kept = new std::string(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Scratch(), ec);
    });
    return kept;
  }();
  return *dir;
}

inline void Reset() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Scratch(), ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A property every input must keep; breaking it is a finding.
#define KY_FUZZ_CHECK(cond)                                                         \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

}  // namespace ky::fuzz

// Restores: any archive is restored whole or refused, and a refused restore leaves the target
// folder exactly as it was (names and bytes), with no work folder behind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/harness.h"
#include "platform/base/error.h"
#include "platform/zip/ZipService.h"

namespace {

// Each input becomes an archive restored over a target that already holds two files, and snapshots
// of that folder, name to bytes, show whether a refusal changed anything. A subfolder counts by
// name only, its contents standing as "<dir>".
std::map<std::string, std::string> Folder(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string bytes = "<dir>";
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    out[e.path().filename().string()] = bytes;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 64 * 1024) return 0;
  fuzz::Road();
  fuzz::Reset();
  const std::string archive = fuzz::Scratch() + "/a.zip";
  const std::string target = fuzz::Scratch() + "/t";
  fuzz::WriteBytes(archive, fuzz::Text(data, size));
  // Both names match the "01*.*" restored below, so an archive can replace them and a half-done
  // restore would show.
  fuzz::WriteBytes(target + "/01ECRIT.DAT", "actuel");
  fuzz::WriteBytes(target + "/01PC.DAT", "plan");
  const auto before = Folder(target);
  ZipService z;
  bool listed = true;
  try {
    z.Contenu(archive);
  } catch (const KyError&) {
    listed = false;
  }
  try {
    z.DezipExact(target, archive, "01*.*");
    // An archive that cannot be listed must not restore either.
    KY_FUZZ_CHECK(listed);
    // After a refusal, equality with the first snapshot already rules out leftover dot names.
    for (const auto& [name, bytes] : Folder(target)) KY_FUZZ_CHECK(name[0] != '.');
  } catch (const KyError&) {
    KY_FUZZ_CHECK(Folder(target) == before);
  }
  return 0;
}

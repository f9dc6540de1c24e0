// KYWin.dat: any file reads as nine values, numbers finite; what is read writes back and reads
// the same.
#include <cmath>
#include <string>

#include "fuzz/harness.h"
#include "platform/sysfile/SystemFileService.h"

// Loads the input through the service, saves the result over the same file and loads it again, so
// the second reading is compared with the first, never with the raw bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 8192) return 0;
  fuzz::Road();
  const std::string path = fuzz::Scratch() + "/KYWin.dat";
  fuzz::WriteBytes(path, fuzz::Text(data, size));
  SystemFileService svc;
  const SystemParameters p = svc.LireParSyst(path);
  // NaN never equals itself, so the last check needs finite numbers.
  KY_FUZZ_CHECK(std::isfinite(p.tp) && std::isfinite(p.mgi));
  svc.EcrireParSyst(path, p);
  const SystemParameters q = svc.LireParSyst(path);
  // Line ends come back as spaces, so "a\r\nb" is expected as "a", two spaces, "b".
  auto one_line = [](std::string t) {
    for (char& c : t) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    return t;
  };
  KY_FUZZ_CHECK(q.ra == one_line(p.ra) && q.rf == one_line(p.rf) && q.ce == one_line(p.ce));
  KY_FUZZ_CHECK(q.cas == one_line(p.cas) && q.nas == one_line(p.nas));
  KY_FUZZ_CHECK(q.tp == p.tp && q.mgi == p.mgi && q.npiaa == p.npiaa && q.tas == p.tas);
  return 0;
}

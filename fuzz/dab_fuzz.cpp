// ".Dab" index files: any file is opened, walked both ways, searched, added to and deleted from.
// Every step either works or takes the anomaly road with the rebuild mark; a walk that works
// gives keys in strictly ascending (descending) order and ends.
#include <string>

#include "fuzz/harness.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"

namespace {

// A walk: every key after the first comes strictly after the one before (with its record number
// for equal keys), and the walk ends within the bound.
void Walk(ky::KyBa& ba, std::int16_t nf, bool forwards) {
  std::string k, before;
  std::int32_t e = 0, before_e = 0;
  std::int16_t st = 0;
  if (forwards)
    ba.Prem(nf, k, e, st);
  else
    ba.Dern(nf, k, e, st);
  for (int n = 0; st == 0; ++n) {
    KY_FUZZ_CHECK(n < 20000);
    if (n > 0) {
      const int c = k.compare(before);
      KY_FUZZ_CHECK(forwards ? (c > 0 || (c == 0 && e > before_e))
                             : (c < 0 || (c == 0 && e < before_e)));
    }
    before = k;
    before_e = e;
    if (forwards)
      ba.Suiv(nf, k, e, st);
    else
      ba.Prec(nf, k, e, st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 64 * 1024) return 0;
  fuzz::Road();
  fuzz::Reset();
  const std::string path = fuzz::Scratch() + "/f.Dab";
  fuzz::WriteBytes(path, fuzz::Text(data, size));
  KyDec kd;
  kd.MarqueRecons() = "N";
  RecordFileService fic;
  KyBa ba;
  std::int16_t nf = 0;
  fic.DeclFichBA("f.Dab", nf, path);
  try {
    ba.OuvT(nf, path);
    Walk(ba, nf, true);
    Walk(ba, nf, false);
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Lect(nf, "K500", e, st);
    std::string c = "K1";
    ba.RGen(nf, c, e, st);
    for (int n = 0; n < 30; ++n) ba.InsS(nf, "N" + std::to_string(n * 37 % 100), 5000 + n);
    for (int n = 0; n < 30; n += 2) ba.SupS(nf, "N" + std::to_string(n * 37 % 100), 5000 + n);
    Walk(ba, nf, true);
  } catch (const fuzz::RoadEnd&) {
    // Refused: a damaged file always leaves the rebuild mark.
    KY_FUZZ_CHECK(kd.MarqueRecons() == "O");
  } catch (const KyError&) {
    KY_FUZZ_CHECK(kd.MarqueRecons() == "O");
  }
  try {
    fic.CloDonnee(nf);
  } catch (const KyError&) {
  }
  return 0;
}

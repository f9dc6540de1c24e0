// Number texts and packed numbers: checks of typed numbers, base-250 codes and packed reals
// from record bytes. Nothing crashes; packed numbers read back as they were packed.
#include <cmath>
#include <string>

#include "fuzz/harness.h"
#include "platform/base/error.h"
#include "shared/numtext/KyNbCh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 1024) return 0;
  fuzz::Road();
  const std::string s = fuzz::Text(data, size);
  try {
    for (int nd : {0, 2, 5}) {
      std::string x = s;
      bool cn = false;
      KyNbCh::VerNum(x, nd, cn);
      KY_FUZZ_CHECK(cn == KyNbCh::VerifNum(std::string_view(s), nd));
    }
    bool formula = false;
    KyNbCh::VerNumForm(s, formula);
    KyNbCh::NbDec(s);
    KyNbCh::OccNb(s);
    KyNbCh::SupEsp(s, 12);
    KyNbCh::FCD(s, 9);
    KyNbCh::FCG(s, 9, true);
    KyNbCh::FRecNb(s);
    KyNbCh::FCan(s.substr(0, 4));
    // Packed reals of a record: what reads back packs to a number that reads the same.
    const double d = KyNbCh::CVD(s.substr(0, 8));
    const float f = KyNbCh::CVS(s.substr(0, 4));
    KyNbCh::CVI(s.substr(0, 2));
    if (std::isfinite(f)) KY_FUZZ_CHECK(KyNbCh::CVS(KyNbCh::MKS(f)) == f);
    if (std::isfinite(d) && std::fabs(d) < 1e15) {
      KyNbCh::FormatNum(d, 2, 20, true);
      KyNbCh::ChaineNb(d, 3);
      KyNbCh::TexteNb(d);
    }
  } catch (const fuzz::RoadEnd&) {
  } catch (const KyError&) {
  }
  return 0;
}

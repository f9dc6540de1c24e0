// Reading the analytic codes by code text and by internal code.
#include "ledger/core/util/cg_analytic_codes.h"

#include <cstddef>

#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Looks up a record of the Anal file through one of two trees, Ana by blank-filled code text and
// Anai by internal code. Both readers search only when the key is usable, and the flag set by the
// search decides the rest, so a miss is an ordinary result returned as false.
constexpr std::size_t kCode = 30;     // CACG, the key of index Ana
constexpr std::size_t kLibelle = 40;  // NACG

}  // namespace

bool LectCAna(CgData& d, const std::string& code, bool signaler) {
  bool trouve = false;
  // A blank code is not searched: it counts as not found, and the anomaly is still recorded when
  // asked for.
  if (!TrimEndView(code).empty()) {
    KyBa().LectCle(d.NBa(CgIndex::Ana), FitLeft(code, kCode), d.NF(CgFile::Anal), trouve);
  }
  if (!trouve && signaler) {
    SystemFileService().Anomalie("<" + code + "> Code Analytique Inconnu", "LECTCANA", false);
  }
  return trouve;
}

std::string RenduCodeInterne(const std::string& interne) {
  std::string r;
  for (unsigned char c : interne) r += " " + std::to_string(static_cast<int>(c));
  return r;
}

bool LectCIAna(CgData& d, const std::string& interne, bool signaler) {
  bool trouve = false;
  // Any length other than two bytes skips the search and takes the same not-found path as an
  // unknown code.
  if (interne.size() == 2) {
    KyBa().LectCle(d.NBa(CgIndex::Anai), interne, d.NF(CgFile::Anal), trouve);
  }
  if (trouve) return true;
  if (signaler) {
    SystemFileService().Anomalie(
        "Code Analytique Interne Inconnu <" + RenduCodeInterne(interne) + ">", "LectCIAna", false);
  } else {
    d.buf.CACG = FitLeft("?", kCode);
    d.buf.NACG = FitLeft("Inconnu", kLibelle);
    d.buf.CAREG = "N";
    d.buf.CAM = "N";
  }
  return false;
}

}  // namespace ky

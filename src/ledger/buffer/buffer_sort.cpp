// The movements of a walk in record order, sorted into the order of an index in bounded memory.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ledger/buffer/buffer_records.h"
#include "ledger/core/CgKeys.h"
#include "platform/base/run_sort.h"

namespace ky::clot {

namespace {

// The bytes each run reads at a time while they are merged, and the runs merged at once: a merge
// holds at most 4 MB of them.
constexpr std::size_t kLectureFusion = std::size_t{64} << 10;
constexpr std::size_t kRunsFusion = 64;

void Texte(std::string& o, std::string_view t) {
  const auto n = static_cast<std::uint32_t>(t.size());
  o.append(reinterpret_cast<const char*>(&n), sizeof n);
  o.append(t);
}

// The text at the start of `r` after its length, `r` moved past it.
std::string_view Lit(std::string_view& r) {
  std::uint32_t n = 0;
  if (r.size() < sizeof n) RunSortDamaged();
  std::memcpy(&n, r.data(), sizeof n);
  if (r.size() - sizeof n < n) RunSortDamaged();
  const std::string_view t = r.substr(sizeof n, n);
  r.remove_prefix(sizeof n + n);
  return t;
}

}  // namespace

std::string CleStockee(CgIndex i, std::string_view enr, std::int32_t e) {
  std::string cle;
  CgKeyInto(i, enr, cle);
  const auto n = static_cast<std::uint32_t>(e);
  cle.push_back(static_cast<char>((n >> 16) & 0xFF));
  cle.push_back(static_cast<char>((n >> 8) & 0xFF));
  cle.push_back(static_cast<char>(n & 0xFF));
  return cle;
}

std::string_view TriMvt::OrdreCle::Cle(std::string_view r) { return Lit(r); }

TriMvt::TriMvt(std::size_t borne)
    : tri_(OrdreCle{}, RunSortLimits{borne, kLectureFusion, kRunsFusion}) {}

void TriMvt::Ajoute(const MvtTrie& m) {
  enr_.clear();
  Texte(enr_, m.cle);
  Texte(enr_, m.enr);
  enr_.append(m.libelles);
  tri_.Add(enr_);
}

bool TriMvt::Suivant(MvtTrie& m) {
  if (!lecture_) {
    std::string().swap(enr_);
    tri_.Finish();
    lecture_ = true;
  }
  std::string_view r;
  if (!tri_.Next(r)) return false;
  m.cle = Lit(r);
  m.enr = Lit(r);
  m.libelles = r;
  return true;
}

}  // namespace ky::clot

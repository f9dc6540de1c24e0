// The sort of the movements a walk of their file gives into the order of an index, in runs
// written to a temporary file and merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ledger/buffer/buffer_records.h"

namespace ky::testing {
namespace {

using clot::MvtTrie;
using clot::TriMvt;

// Keys of raw bytes (NULs and bytes above 127 among them: the index orders them unsigned),
// records and label lists of any length, empty ones included.
std::vector<MvtTrie> Movements(int n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<MvtTrie> r;
  for (int i = 0; i < n; ++i) {
    MvtTrie m;
    for (int k = 0; k < 19; ++k) m.cle.push_back(static_cast<char>(gen() % 4 == 0 ? 0 : gen()));
    m.cle += std::to_string(i);  // every key differs, as the record number makes it
    m.enr.assign(gen() % 3 == 0 ? 0 : 128, static_cast<char>('a' + i % 26));
    m.libelles = gen() % 2 == 0 ? "" : "[Libell\xE9 " + std::to_string(i) + "]";
    r.push_back(std::move(m));
  }
  return r;
}

TEST(TriMvt, GivesEveryMovementInKeyOrderInMemoryOrThroughRunsOnDisk) {
  for (const std::size_t borne : {TriMvt::kBorneRun, std::size_t{16} << 10, std::size_t{600}}) {
    for (const int n : {0, 1, 3000}) {
      SCOPED_TRACE(std::to_string(borne) + " " + std::to_string(n));
      const std::vector<MvtTrie> entree = Movements(n, 20241231);
      TriMvt tri(borne);
      for (const MvtTrie& m : entree) tri.Ajoute(m);
      std::vector<MvtTrie> attendu = entree;
      std::sort(attendu.begin(), attendu.end(), [](const MvtTrie& a, const MvtTrie& b) {
        return std::string_view(a.cle) < std::string_view(b.cle);
      });
      MvtTrie m;
      std::size_t i = 0;
      for (; tri.Suivant(m); ++i) {
        ASSERT_LT(i, attendu.size());
        ASSERT_EQ(m.cle, attendu[i].cle) << i;
        ASSERT_EQ(m.enr, attendu[i].enr) << i;
        ASSERT_EQ(m.libelles, attendu[i].libelles) << i;
      }
      EXPECT_EQ(i, attendu.size());
      EXPECT_FALSE(tri.Suivant(m));
    }
  }
}

TEST(TriMvt, StoredKeyIsTheIndexKeyThenTheRecordNumberMostSignificantFirst) {
  std::string enr(128, ' ');
  const auto put = [&enr](layout::Place p, const std::string& v) {
    enr.replace(p.at(), p.size(), v);
  };
  put(CgPlace::CPTM, "O");
  put(CgPlace::NCM, "41100001  ");
  put(CgPlace::DATM, std::string("\x00\xB0\x2C", 3));
  put(CgPlace::ORDM, std::string("\x00\x00\x07", 3));
  put(CgPlace::NOMVTM, std::string("\x00\x02", 2));
  EXPECT_EQ(clot::CleStockee(CgIndex::Ecrcpt, enr, 0x012345),
            "O41100001  " + std::string("\x00\xB0\x2C\x00\x00\x07\x00\x02\x01\x23\x45", 11));
}

}  // namespace
}  // namespace ky::testing

// A run's lines kept in order: held in memory up to the bound, then in the temporary file, read
// back whole and in order whatever the bound, the records' sizes and the blocks read.
#include "assets/reports/immo_suite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ky {
namespace {

TEST(SuiteOctets, RecordsComeBackInOrderWhateverTheBound) {
  // Empty records, records of a byte, one larger than a block read back (64 KB), others at random.
  std::vector<std::string> records{"", "a", std::string(70'000, 'x'), ""};
  std::mt19937 gen(4711);
  for (int i = 0; i < 300; ++i) {
    std::string r(gen() % 200, '\0');
    for (char& c : r) c = static_cast<char>(gen() % 256);
    records.push_back(r);
  }
  records.push_back(std::string(3, '\xE9'));
  for (std::size_t borne : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kBorneSuite}) {
    SCOPED_TRACE(borne);
    SuiteOctets s(borne);
    for (const std::string& r : records) s.Ajoute(r);
    EXPECT_EQ(s.Nombre(), records.size());
    // Read twice: a reader does not use the records up.
    for (int fois = 0; fois < 2; ++fois) {
      SuiteOctets::Lecteur l(s);
      std::vector<std::string> lus;
      for (std::string r; l.Suivant(r);) lus.push_back(r);
      EXPECT_TRUE(lus == records);
      std::string r;
      EXPECT_FALSE(l.Suivant(r));
    }
  }
  SuiteOctets vide(1);
  SuiteOctets::Lecteur l(vide);
  std::string r;
  EXPECT_FALSE(l.Suivant(r));
}

}  // namespace
}  // namespace ky

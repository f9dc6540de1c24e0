// An index lost (deleted by hand, a disk error, a restore cut short) while its data file holds
// records: taking the files again puts the rebuild mark on the disk, the first use of the index
// takes the anomaly road saying it is damaged, and nothing is written over the records; emptying
// it, as the rebuild does, makes it anew.
#include <filesystem>

#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::RoadEnded;

class LostIndex : public testing::PostingTest {
 protected:
  std::string FileBytes(const std::string& name) {
    std::ifstream in(dir_ + "/01/01" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(LostIndex, IsDamageNeverAnEmptyIndexHandedOut) {
  struct Case {
    const char* file;  // data file and index of that name
    CgIndex index;
  };
  for (const Case& k :
       {Case{"Ecrit", CgIndex::Ecrit}, Case{"Pc", CgIndex::Pc}, Case{"Ja", CgIndex::Ja}}) {
    SCOPED_TRACE(k.file);
    TearDown();
    SetUp();
    Chart();
    Use("VT", " 1");
    for (int i = 0; i < 5; ++i) {
      Post({"41100001", "15/03/2024", "D", 10.0 + i});
      Post({"512", "15/03/2024", "C", 10.0 + i});
    }
    rf_.FermeTout();
    const std::string data = FileBytes(std::string(k.file) + ".Dat");
    const std::string index = dir_ + "/01/01" + k.file + ".Dab";
    ASSERT_TRUE(std::filesystem::remove(index));

    D().DeclareFichiersCg();
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/01Recons.txt"));  // the rebuild is offered
    EXPECT_EQ(KyDec().MarqueRecons(), "O");
    EXPECT_FALSE(std::filesystem::exists(index));  // not made anew, empty

    // The next use of the index: the anomaly road, the records as they were.
    presenter_->message.clear();
    EXPECT_THROW(
        {
          Use("VT", " 1");
          Post({"41100002", "16/03/2024", "D", 7});
        },
        RoadEnded);
    EXPECT_NE(presenter_->message.find("Index Endommag\xE9"), std::string::npos)
        << presenter_->message;
    rf_.FermeTout();
    EXPECT_EQ(FileBytes(std::string(k.file) + ".Dat"), data);

    // Emptied, as the rebuild does before refilling it: made anew.
    D().DeclareFichiersCg();
    KyBa().Tuer(D().NBa(k.index));
    std::string key;
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Prem(D().NBa(k.index), key, e, status);
    EXPECT_EQ(status, StatutBa::Absent);
    EXPECT_TRUE(std::filesystem::exists(index));
  }
}

TEST_F(LostIndex, AMissingIndexOfAnEmptyFileIsMadeAsBefore) {
  rf_.FermeTout();
  const std::string index = dir_ + "/01/01Ecrit.Dab";
  ASSERT_TRUE(std::filesystem::remove(index));
  D().DeclareFichiersCg();
  EXPECT_TRUE(std::filesystem::exists(index));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/01Recons.txt"));
  EXPECT_NE(KyDec().MarqueRecons(), "O");
}

}  // namespace
}  // namespace ky

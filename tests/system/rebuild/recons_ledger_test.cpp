// The ledger rebuilt from its data files alone: records created in every ledger file through
// the ledger's record services, some deleted, label lines chained under a movement, every
// index file of the company deleted; the rebuild brings back every key of every index, as the
// ledger composes it from the records, with the next record numbers right.
#include <algorithm>
#include <random>

#include "ledger/core/CgData.h"
#include "recons_fixture.h"

namespace ky {
namespace {

using testing::Pad;

class ReconsLedger : public testing::ReconsTest {
 protected:
  void SetUp() override {
    ReconsTest::SetUp();
    KyDec().DllApl() = app_;
  }
  void TearDown() override {
    KyDec().DllApl() = nullptr;
    ReconsTest::TearDown();
  }
  std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }
  std::shared_ptr<testing::CgApp> app_ = std::make_shared<testing::CgApp>();
};

TEST_F(ReconsLedger, EveryIndexComesBackFromTheDataFilesAlone) {
  CgData& d = app_->data;
  d.DeclareFichiersCg();
  std::mt19937 gen(41);
  std::uniform_int_distribution<int> byte(0, 255);
  std::map<CgFile, int> live;
  for (const CgFileDesc& f : CgFiles()) {
    if (f.id == CgFile::Libecr || f.id == CgFile::Lrep) continue;
    for (int r = 0; r < 4; ++r) {
      std::string rec(static_cast<std::size_t>(f.used), ' ');
      for (char& c : rec) c = static_cast<char>(byte(gen));
      d.FillFrom(f.id, rec);
      if (f.id == CgFile::Ecrit) d.buf.PREMLIBM = d.buf.DERNLIBM = "   ";
      if (f.id == CgFile::Relrep) d.buf.PREMLREP = d.buf.DERNLREP = "   ";
      d.Cree(f.id);
    }
    d.Supprime(f.id, 2);
    live[f.id] = 3;
  }
  // Two label lines under movement 4.
  const std::string l1 = Pad("   " + PackLink(2) + "PREMIER LIBELLE", 46);
  const std::string l2 = Pad(PackLink(1) + "   " + "SECOND LIBELLE", 46);
  rf_.EcrireFichier(d.NF(CgFile::Libecr), 1, l1);
  rf_.EcrireFichier(d.NF(CgFile::Libecr), 2, l2);
  std::string m4;
  rf_.LireFichier(d.NF(CgFile::Ecrit), 4, m4);
  m4.replace(CgPlace::PREMLIBM.at(), CgPlace::PREMLIBM.size(), PackLink(1));
  m4.replace(CgPlace::DERNLIBM.at(), CgPlace::DERNLIBM.size(), PackLink(2));
  rf_.EcrireFichier(d.NF(CgFile::Ecrit), 4, m4);
  rf_.FermeTout();

  // Every index file of the company gone; one more damaged beyond reading.
  for (const auto& e : std::filesystem::directory_iterator(Path("01"))) {
    if (e.path().extension() == ".Dab") std::filesystem::remove(e.path());
  }
  WriteAll("01/01Pc.Dab", std::string(2048, 'X'));

  // The application declares its files for the rebuild: no index is opened.
  KyBa::DeclarationSeule(true);
  d.DeclareFichiersCg();
  kys_->OuvS();
  std::vector<std::string> names;
  for (const CgFileDesc& f : CgFiles()) names.push_back("01" + Upper(f.name) + ".DAT");
  const ResultatRecons r = ReconstruitFichiers(names, suivi_, app_);
  ASSERT_TRUE(r.refus.empty()) << r.refus[0];
  EXPECT_EQ(r.fichiers, 26);  // the two line files with their headers

  for (const CgFileDesc& f : CgFiles()) {
    const std::vector<std::string> recs = Records(d.NF(f.id));
    if (live.count(f.id)) {
      EXPECT_EQ(static_cast<int>(recs.size()), live[f.id]) << f.name;
    }
    for (CgIndex i : f.indexes) {
      std::vector<std::pair<std::string, std::int32_t>> want;
      for (std::size_t e = 0; e < recs.size(); ++e) {
        for (const std::string& k : CgData::Keys(i, recs[e])) {
          want.emplace_back(k, static_cast<std::int32_t>(e + 1));
        }
      }
      std::sort(want.begin(), want.end());
      std::vector<std::pair<std::string, std::int32_t>> got = Entries(d.NBa(i));
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << CgDesc(i).name;
      if (CgDesc(i).primary) {
        std::int32_t next = 0;
        KyBa().Ins(d.NBa(i), std::string(static_cast<std::size_t>(CgDesc(i).keyLength), '\xFF'),
                   next);
        EXPECT_EQ(next, static_cast<std::int32_t>(recs.size()) + 1) << CgDesc(i).name;
      }
    }
  }
  // The movement that had label lines is now record 3; its lines are 1 and 2.
  const std::vector<std::string> mvts = Records(d.NF(CgFile::Ecrit));
  EXPECT_EQ(layout::Through(CgPlace::PREMLIBM, CgPlace::DERNLIBM).Of(mvts[2]),
            PackLink(1) + PackLink(2));
  EXPECT_EQ(Records(d.NF(CgFile::Libecr)), (std::vector<std::string>{l1, l2}));
}

}  // namespace
}  // namespace ky

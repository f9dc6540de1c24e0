// Where buffers are looked for (the company folder and the configured folders, nothing else),
// the issuing company's code, and the distribution table Rep.Txt.
#include "ledger/interface/integration/integ_fixture.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// Builds buffers and configuration files under the test folder dir_, then checks what the
// candidate search and the distribution table reader make of them. The folder list has to be
// written before a search, since the searches take their folders from it. Results are compared as
// whole vectors, so a wrong order fails as surely as a missing file.
class IntegChoice : public IntegTest {
 protected:
  void Folders(const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before any
    // search reads the list.
    std::ofstream(KyDec().DirFichSyst() + "DossiersInterface.txt", std::ios::binary) << text;
  }
  std::vector<std::string> Found(const std::string& code) {
    std::vector<std::string> r;
    for (const CandidatTamp& c : ChercheCandidats(code)) {
      // " *" marks a buffer found in the company's own folder.
      r.push_back(fs::relative(c.chemin, dir_).string() + (c.dossierEntreprise ? " *" : ""));
    }
    return r;
  }
  std::vector<std::string> good_ = {Movement(L{}), EndLine()};
};

TEST_F(IntegChoice, CodeOfTheIssuingCompany) {
  for (const char* ok : {"01", "AB", "Z9"}) EXPECT_TRUE(CodeEmetteurValide(ok)) << ok;
  for (const char* bad : {"", "1", "ab", "..", "/x", "0 ", "012", "A\\"}) {
    EXPECT_FALSE(CodeEmetteurValide(bad)) << bad;
    EXPECT_TRUE(ChercheCandidats(bad).empty()) << bad;
  }
}

TEST_F(IntegChoice, SearchFoldersInOrderAndNothingElse) {
  fs::create_directories(dir_ + "/Paie/Fich/01");
  fs::create_directories(dir_ + "/Paie/01");
  fs::create_directories(dir_ + "/Immo");
  fs::create_directories(dir_ + "/Secret");
  // The blank line and the # line give no folder; the relative name is taken under dir_, the
  // absolute one as it stands, and both come back with one final slash.
  Folders("\r\n# sibling applications\r\nPaie\r\n" + dir_ + "/Immo/\r\n");
  EXPECT_EQ(DossiersInterface(), (std::vector<std::string>{dir_ + "/Paie/", dir_ + "/Immo/"}));
  Buffer(good_, dir_ + "/01/01TampCG.Dat");
  Buffer(good_, dir_ + "/Paie/Fich/01/01TAMPCG.DAT");
  Buffer(good_, dir_ + "/Paie/01/01TampCG.Dat");
  Buffer(good_, dir_ + "/Immo/01TampCG.Dat");
  Buffer(good_, dir_ + "/Secret/01TampCG.Dat");      // not a search folder
  Buffer(good_, dir_ + "/Immo/02TampCG.Dat");        // another company's code
  Buffer({EndLine()}, dir_ + "/Paie/01TampCG.Dat");  // holds no movement
  // The company folder comes first, then the configured ones in file order; within Paie, Fich/01
  // comes before 01. The upper-case name is found too.
  EXPECT_EQ(Found("01"), (std::vector<std::string>{"01/01TampCG.Dat *", "Paie/Fich/01/01TAMPCG.DAT",
                                                   "Paie/01/01TampCG.Dat", "Immo/01TampCG.Dat"}));
  EXPECT_EQ(Found("02"), (std::vector<std::string>{"Immo/02TampCG.Dat"}));
  // The manual search lists every buffer of the same folders, whatever its code.
  std::vector<std::string> all;
  for (const CandidatTamp& c : ChercheTousCandidats()) all.push_back(fs::relative(c.chemin, dir_));
  // Sorted so that the test does not depend on the order of the manual search.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all,
            (std::vector<std::string>{"01/01TampCG.Dat", "Immo/01TampCG.Dat", "Immo/02TampCG.Dat",
                                      "Paie/01/01TampCG.Dat", "Paie/Fich/01/01TAMPCG.DAT"}));
  // The company folder named again is listed once.
  Folders("01\r\n");
  EXPECT_EQ(Found("01"), (std::vector<std::string>{"01/01TampCG.Dat *"}));
}

TEST_F(IntegChoice, CandidateDescription) {
  const std::string path = Buffer(good_);
  const std::vector<CandidatTamp> c = ChercheCandidats("01");
  ASSERT_EQ(c.size(), 1u);
  // Two lines of 253 characters, each with its CR LF: 2 * 255 = 510 bytes.
  EXPECT_EQ(c[0].taille, 2 * 255);
  EXPECT_EQ(c[0].date.size(), 10u);
  EXPECT_EQ(c[0].heure.size(), 8u);
  // An empty, blank or end line in first place rules the buffer out, even with a movement right
  // after it.
  for (const std::string& first : {std::string(), std::string(253, ' '), EndLine()}) {
    Buffer({first, Movement(L{}), EndLine()});
    EXPECT_TRUE(ChercheCandidats("01").empty());
  }
  std::ofstream(path, std::ios::trunc);  // empty
  EXPECT_TRUE(ChercheCandidats("01").empty());
}

TEST_F(IntegChoice, RepTxtReadSortedAndChecked) {
  std::vector<RepartitionCompte> t;
  std::string m;
  EXPECT_EQ(LitRepartition(t, m), 1);  // no file
  std::ofstream(dir_ + "/rep.txt", std::ios::binary)
      << "512\t\t100\r\n\r\n41100002   33,33\n41100001 12.5 \r\n";
  ASSERT_EQ(LitRepartition(t, m), 0) << m;
  ASSERT_EQ(t.size(), 3u);
  // Accounts sort as text, not as numbers: "512" comes after "41100002".
  EXPECT_EQ(t[0].compte, "41100001");
  EXPECT_EQ(t[0].pourcentage, 12.5);
  EXPECT_EQ(t[1].compte, "41100002");
  EXPECT_EQ(t[1].pourcentage, 33.33);
  EXPECT_EQ(t[2].compte, "512");
  double pct = 0;
  EXPECT_TRUE(ChercheRepartition(t, "41100002", pct));
  EXPECT_EQ(pct, 33.33);
  EXPECT_TRUE(ChercheRepartition(t, "512", pct));
  // The whole account must match: a prefix of an entry finds nothing.
  EXPECT_FALSE(ChercheRepartition(t, "4110000", pct));
  EXPECT_FALSE(ChercheRepartition(t, "6", pct));
  EXPECT_FALSE(ChercheRepartition({}, "512", pct));
  for (const char* bad : {"41100001\r\n", "41100001 abc\r\n", "41100001 1e3\r\n",
                          "41100001 150\r\n", "41100001 -5\r\n", "12345678901 10\r\n"}) {
    std::ofstream(dir_ + "/rep.txt", std::ios::binary | std::ios::trunc) << "512 1\r\n" << bad;
    EXPECT_EQ(LitRepartition(t, m), 2) << bad;
    EXPECT_NE(m.find("Ligne No 2"), std::string::npos) << m;
    EXPECT_TRUE(t.empty());
  }
}

}  // namespace
}  // namespace ky::testing

// The copy of journal movements into the interface buffer: which movements, in which order, and
// the line each gives, byte for byte where the bytes are the contract.
#include "ledger/analytic/cg_analytic.h"
#include "ledger/yearend/closing/closing_fixture.h"

namespace ky::testing {
namespace {

class CopyTest : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
  }
  // The buffer of EcrVersTamp(D, V) alone.
  std::vector<Line> Copy(const std::string& from, bool V = true, CopieResultat* out = nullptr) {
    fs::remove(Tamp());
    EXPECT_TRUE(OuvTampCG());
    const CopieResultat r = EcrVersTamp(D(), from, V);
    CloTampCG();
    if (out) *out = r;
    EXPECT_TRUE(r.refus.empty());
    return Parsed(Tamp());
  }
  static std::vector<std::string> Key(const std::vector<Line>& lines) {
    std::vector<std::string> r;
    for (const Line& l : lines) r.push_back(Trim(l.l.journal) + " " + l.l.date + " " + l.l.sens);
    return r;
  }
};

TEST_F(CopyTest, FromADateEveryJournalInCodeOrderEachInDateOrder) {
  // Posted out of date order: the copy follows the index (date, order, movement).
  Put({"VT", "41100001", "15/02/2025", "D", 30});
  Put({.journal = "VT",
       .account = "70600000",
       .date = "15/02/2025",
       .sense = "C",
       .amount = 30,
       .next = true});
  Put({"VT", "41100001", "28/12/2024", "D", 10});
  Put({.journal = "VT",
       .account = "70600000",
       .date = "28/12/2024",
       .sense = "C",
       .amount = 10,
       .next = true});
  Put({"VT", "41100001", "02/01/2025", "D", 20});
  Put({.journal = "VT",
       .account = "70600000",
       .date = "02/01/2025",
       .sense = "C",
       .amount = 20,
       .next = true});
  Put({"AC", "60100000", "31/12/2024", "D", 5});  // a journal whose last movement is before
  Put({"BQ", "51200000", "01/01/2025", "D", 7});  // the first day itself is copied
  CopieResultat r;
  EXPECT_EQ(Key(Copy("01/01/2025", true, &r)),
            (std::vector<std::string>{"BQ 01/01/2025 D", "VT 02/01/2025 D", "VT 02/01/2025 C",
                                      "VT 15/02/2025 D", "VT 15/02/2025 C"}));
  EXPECT_EQ(r.lignes, 5);
  // Without a date, everything, journal by journal.
  EXPECT_EQ(Key(Copy("")),
            (std::vector<std::string>{"AC 31/12/2024 D", "BQ 01/01/2025 D", "VT 28/12/2024 D",
                                      "VT 28/12/2024 C", "VT 02/01/2025 D", "VT 02/01/2025 C",
                                      "VT 15/02/2025 D", "VT 15/02/2025 C"}));
  // The end record closes the file.
  EXPECT_EQ(Lines(Tamp()).back(), std::string(253, '\0'));
}

TEST_F(CopyTest, OneLineByteForByteWithItsLabelsAsContinuationRecords) {
  Put({"VT", "41100001", "03/01/2025", "D", 1234.5, "20/01/2025", "", "31/01/2025", "F001", "B2",
       Libs({"FACTURE DURAND", "Livraison, [12]", "Trois"})});
  const std::vector<std::string> lines = [&] {
    Copy("01/01/2025");
    return Lines(Tamp());
  }();
  ASSERT_EQ(lines.size(), 4u);
  std::string l0 = "VT    03/01/2025 141100001  Compte 41100001";
  l0 += std::string(40 - 15, ' ');
  l0 += "FAC   F001" + std::string(11, ' ') + "B2" + std::string(13, ' ');
  l0 += "FACTURE DURAND" + std::string(26, ' ') + "D" + std::string(10, ' ') + "1234.50";
  l0 += std::string(70, ' ') + "31/01/2025" + "20/01/2025" + " ";
  EXPECT_EQ(lines[0], l0);
  EXPECT_EQ(lines[1], std::string(104, ' ') + "Livraison, [12]" + std::string(25, ' ') + "L" +
                          std::string(108, ' '));
  EXPECT_EQ(layout::Through(Place(TampZone::Libelle), Place(TampZone::Sens)).Of(lines[2]),
            "Trois" + std::string(35, ' ') + "L");
  EXPECT_EQ(lines[3], std::string(253, '\0'));
}

TEST_F(CopyTest, LetteringStateAndAnalyticCodeCarried) {
  // Analytic code of internal code (0,1): two raw bytes, never taken for blanks.
  D().Blank(CgFile::Anal);
  B().CACG = Fit("ATELIER", 30);
  B().NACG = Fit("Atelier de Lyon", 40);
  B().CAICG = std::string("\0\1", 2);
  B().CAREG = "N";
  B().CAM = "O";
  D().Cree(CgFile::Anal);
  struct Case {
    std::string let, partial, dl, mlp;
  };
  const std::vector<Case> cases = {{"20/01/2025", "", "20/01/2025", " "},
                                   {"", "20/01/2025", "20/01/2025", "P"},
                                   {"20/01/2025", "15/01/2025", "20/01/2025", " "},
                                   {"", "", "", " "}};
  for (const Case& c : cases) {
    M m{"VT", "41100001", "02/01/2025", "D", 10, c.let, c.partial};
    m.code = std::string("\0\1", 2);
    Put(m);
  }
  const std::vector<Line> lines = Copy("01/01/2025");
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Trim(lines[i].l.dateLettrage), cases[i].dl);
    EXPECT_EQ(lines[i].l.marquePartiel, cases[i].mlp);
    EXPECT_EQ(Trim(lines[i].l.analytique), "ATELIER");
    EXPECT_EQ(Trim(lines[i].l.titreAnalytique), "Atelier de Lyon");
  }
}

TEST_F(CopyTest, CentralisedColumnGivesItsDetailsNotItsCentralisation) {
  Put({"VT", "41100001", "02/01/2025", "D", 100});
  Put({.journal = "VT",
       .account = "70600000",
       .date = "02/01/2025",
       .sense = "C",
       .amount = 60,
       .col = " 2",
       .next = true});
  Put({.journal = "VT",
       .account = "70600000",
       .date = "02/01/2025",
       .sense = "C",
       .amount = 40,
       .col = " 2",
       .next = true});
  const std::vector<Line> lines = Copy("");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].l.colonne, " 2");
  EXPECT_EQ(lines[1].l.montant, 60);
  EXPECT_EQ(lines[2].l.montant, 40);
}

TEST_F(CopyTest, UnknownAccountOrAnalyticCodeWrittenWithoutAnotherOnesName) {
  // A movement on an account the chart lacks, right after one on a known account, and one
  // whose internal analytic code has no code: the line takes neither the previous account's
  // name nor a stale analytic code.
  D().Blank(CgFile::Anal);
  B().CACG = Fit("ATELIER", 30);
  B().NACG = Fit("Atelier", 40);
  B().CAICG = "AB";
  B().CAREG = "N";
  B().CAM = "O";
  D().Cree(CgFile::Anal);
  Put({.journal = "VT",
       .account = "41100001",
       .date = "02/01/2025",
       .sense = "D",
       .amount = 5,
       .code = "AB"});
  Put({"VT", "41199999", "02/01/2025", "C", 5, "", "", "", "", "", "[]", " 1", true});
  Put({.journal = "VT",
       .account = "41100002",
       .date = "03/01/2025",
       .sense = "D",
       .amount = 5,
       .code = "ZZ"});
  const std::vector<Line> withNames = Copy("");
  ASSERT_EQ(withNames.size(), 3u);
  EXPECT_EQ(Trim(withNames[0].l.nomCompte), "Compte 41100001");
  EXPECT_EQ(Trim(withNames[1].l.nomCompte), "");
  EXPECT_EQ(Trim(withNames[2].l.analytique), "");
  EXPECT_EQ(Trim(withNames[2].l.titreAnalytique), "");
  const std::string log = AnomalyLog();
  EXPECT_NE(log.find("No de Compte 41199999   Inconnu "), std::string::npos) << log;
  EXPECT_NE(log.find("Code Analytique Interne Inconnu < 90 90>"), std::string::npos) << log;
  // V false: no name at all.
  const std::vector<Line> without = Copy("", false);
  EXPECT_EQ(Trim(without[0].l.nomCompte), "");
}

}  // namespace
}  // namespace ky::testing

// Ranges of accounts: options, conflicts between rows, row order, the accounts each range
// selects, and the bounded deletion of accounts never moved.
#include "ledger/core/chart/cg_ranges.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ledger/core/cg_fixture.h"
#include "ledger/core/cg_services.h"
#include "ledger/core/chart/cg_renumber_fixture.h"
#include "ledger/core/util/cg_accounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"

namespace ky::testing {
namespace {

// Seven accounts and two addresses are written to company 01, and the tests then select ranges
// from that chart. A selection comes back as one bracketed list, which is either unpacked by hand
// into text rows, turned into structures by BornagesSelection, or handed to SupprimeNonMouvementes
// to delete accounts. The fixture mixes titles with ordinary accounts and moved with unmoved ones,
// so each filter has something to keep and something to drop. Accounts added or changed here alter
// the expected rows of several tests.
class RangesTest : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    CgData& d = Data();
    // The files must be declared before the first Compte, which creates its record through them.
    d.DeclareFichiersCg();
    // Names chosen so that name order differs from number order.
    Compte(d, "40", "TITRE FOURNISSEURS", "O", "", "O");
    Compte(d, "401", "ZINC SA", "N", "", "O");
    Compte(d, "4011", "ACME", "N", "", "N");
    Compte(d, "411", "MARTIN", "N", "", "N");
    Compte(d, "512", "BANQUE", "N", "", "O");
    Compte(d, "6", "TITRE CHARGES", "O", "", "N");
    Compte(d, "6061", "FOURNITURES", "N", "", "N");
    // One address belongs to an account never moved (4011) and one to a moved account (401), so
    // the deletion test can tell a removed address from a kept one.
    Adresse(d, "4011", "1");
    Adresse(d, "401", "1");
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }

  // The result as rows "RD-RF M: account account ...".
  std::vector<std::string> Rows(std::string liste) {
    // PremList takes the first element off the list it is given, which is what ends both loops;
    // hence `liste` is received by value. Each range holds four elements in a fixed order: start,
    // end, mode, then a nested list of account codes.
    BracketListService bl;
    std::vector<std::string> rows;
    while (bl.NbListe(liste) > 0) {
      std::string el, rd, rfin, m, codes;
      bl.PremList(liste, el);
      bl.PremList(el, rd);
      bl.PremList(el, rfin);
      bl.PremList(el, m);
      bl.PremList(el, codes);
      std::string row = rd + "-" + rfin + " " + m + ":";
      // A range that selected nothing skips this loop and leaves a bare head such as "5-5 T:".
      while (bl.NbListe(codes) > 0) {
        std::string code, t;
        bl.PremList(codes, code);
        // The list carries coded record numbers, not account numbers: FRecNb decodes one, the raw
        // record is read, and NCPC is cut out of it by its place.
        rf_.LireFichier(Data().NF(CgFile::Pc), KyNbCh::FRecNb(code), t);
        row += " " + std::string(KyNbCh::FRD(CgPlace::NCPC.Of(t)));
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(RangesTest, OptionsAreConsumedAndUnknownWordsRecorded) {
  struct Case {
    std::string options;
    bool mvt, sansTitre;
  };
  for (const Case& c : std::vector<Case>{{"[]", false, false},
                                         {"[MVT]", true, false},
                                         {"[¬TITRE]"_cp, false, true},
                                         {"[MVT,¬TITRE]"_cp, true, true},
                                         {"[XYZ,MVT]", true, false}}) {
    // LitOptionsBornes empties the list it reads, so it works on a copy; c.options is still needed
    // for the failure messages.
    std::string o = c.options;
    const OptionsBornes r = LitOptionsBornes(o);
    EXPECT_EQ(o, "[]");
    EXPECT_EQ(r.mvt, c.mvt) << c.options;
    EXPECT_EQ(r.sansTitre, c.sansTitre) << c.options;
  }
  // The anomaly file is read after the loop, once the XYZ case has been through. That case also
  // shows that an unknown word does not stop MVT after it from being taken.
  std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(log.find("BORNEC"), std::string::npos);
  EXPECT_NE(log.find("Option «XYZ» Inconnue"_cp), std::string::npos);
}

// The result is the number, counted from 1, of a row above that conflicts, or 0 when there is
// none. Bounds are roots, and the mode does not matter: 65-8 in mode C conflicts with row 2, 6-7
// in mode A, because 65 lies under root 6.
TEST(Ranges, ConflictWithARowAbove) {
  struct Case {
    std::vector<LigneBornage> rows;  // the last one is checked
    std::int32_t conflict;
  };
  const std::vector<Case> cases = {
      {{{"401", "409", "C"}, {"40", "40", "C"}}, 1},    // 40 is a root of 401 and 409
      {{{"40", "40", "C"}, {"401", "409", "C"}}, 1},    // the same the other way
      {{{"401", "409", "C"}, {"405", "410", "C"}}, 1},  // overlap
      {{{"6", "7", "C"}, {"1", "5", "C"}}, 0},
      {{{"1", "5", "C"}, {"6", "7", "C"}}, 0},
      {{{"1", "3", "C"}, {"6", "7", "A"}, {"2", "2", "C"}}, 1},
      {{{"1", "3", "C"}, {"6", "7", "A"}, {"65", "8", "C"}}, 2},
      {{{"411", "411", "C"}, {"4", "4", "C"}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConflitBornage(c.rows, c.rows.size()), c.conflict)
        << c.rows.back().rd << "-" << c.rows.back().rf;
  }
}

TEST(Ranges, RowsSortedByStartRoot) {
  std::vector<LigneBornage> rows = {{"6", "7", "C"}, {"1", "5", "A"}, {"512", "512", "T"}};
  TrieBornages(rows);
  ASSERT_EQ(rows.size(), 3u);
  // Roots are ordered as text, so 512 comes between 1 and 6; sorted as numbers it would be last.
  // The next check shows that each mode moved with its row.
  EXPECT_EQ(rows[0].rd + rows[1].rd + rows[2].rd, "15126");
  EXPECT_EQ(rows[0].mode + rows[1].mode + rows[2].mode, "ATC");
  EXPECT_EQ(DescriptionMode("T").size(), 24u);
}

TEST_F(RangesTest, SelectionOfEachRange) {
  struct Case {
    const char* what;
    std::vector<LigneBornage> rows;
    OptionsBornes options;
    std::vector<std::string> expected;
  };
  // Bounds take in everything under their root: 4-4 covers 40 to 411. In mode A the title 40 drops
  // out and the names ACME, MARTIN, ZINC SA give 4011, 411, 401. With both options on, 40, 401 and
  // 512 are the moved accounts, and 40 goes as a title.
  const std::vector<Case> cases = {
      {"whole chart in number order, titles included",
       {{"40", "6061", "C"}},
       {},
       {"40-6061 C: 40 401 4011 411 512 6 6061"}},
      {"moved accounts only, no titles",
       {{"40", "6061", "C"}},
       {true, true},
       {"40-6061 C: 401 512"}},
      {"names: no title accounts, name order", {{"4", "4", "A"}}, {}, {"4-4 A: 4011 411 401"}},
      {"two rows in name order filled in one walk",
       {{"4", "4", "A"}, {"5", "6", "A"}},
       {},
       {"4-4 A: 4011 411 401", "5-6 A: 512 6061"}},
      {"titles only", {{"4", "6", "T"}}, {}, {"4-6 T: 40 6"}},
      {"titles only, none in the range", {{"5", "5", "T"}}, {}, {"5-5 T:"}},
      {"a root beyond every account", {{"7", "9", "C"}}, {}, {"7-9 C:"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rows(SelectionBornes(Data(), c.rows, c.options)), c.expected) << c.what;
  }
}

// A range of hundreds of accounts: every record number is coded into the list and read back,
// those whose code holds the list's own escape byte (26, 276, ...) and the codes of two and
// three bytes among them, in every mode.
TEST_F(RangesTest, ARangeOfManyAccountsKeepsEveryOne) {
  std::vector<std::string> numbers, names, titles;
  // Numbers run from 710000 to 710299 while names fall from NOM 99999 to NOM 99700. The names keep
  // five digits, so their text order is exactly the reverse of number order. Every fiftieth
  // account is a title, six in all.
  for (int i = 0; i < 300; ++i) {
    numbers.push_back("7" + std::to_string(10000 + i));
    Compte(Data(), numbers.back(), "NOM " + std::to_string(99999 - i), i % 50 == 0 ? "O" : "N");
    if (i % 50 == 0) titles.push_back(numbers.back());
  }
  auto row = [](const std::string& head, const std::vector<std::string>& accounts) {
    std::string r = head + ":";
    for (const std::string& a : accounts) r += " " + a;
    return std::vector<std::string>{r};
  };
  EXPECT_EQ(Rows(SelectionBornes(Data(), {{"7", "7", "C"}}, {})), row("7-7 C", numbers));
  EXPECT_EQ(Rows(SelectionBornes(Data(), {{"7", "7", "T"}}, {})), row("7-7 T", titles));
  std::vector<std::string> byName;
  // The index is unsigned, so it is tested before being decremented: the body sees 299 down to 0
  // and never wraps. Titles are left out, as mode A does.
  for (std::size_t i = numbers.size(); i-- > 0;) {
    if (i % 50 != 0) byName.push_back(numbers[i]);
  }
  EXPECT_EQ(Rows(SelectionBornes(Data(), {{"7", "7", "A"}}, {})), row("7-7 A", byName));
}

TEST_F(RangesTest, TheRangesOfASelectionWithTheirBoundsOrderAndAccounts) {
  // The first and third rows overlap, yet both are filled: SelectionBornes does not refuse what
  // ConflitBornage would report.
  const std::string liste =
      SelectionBornes(Data(), {{"4", "6", "C"}, {"8", "8", "C"}, {"4", "5", "T"}}, {});
  const std::vector<BornageSelection> b = BornagesSelection(liste);
  ASSERT_EQ(b.size(), 3u);
  const auto comptes = [&](const BornageSelection& r) {
    std::vector<std::string> out;
    // Each Lire overwrites the shared buffer, so number and title flag are copied out before the
    // next record is read.
    for (const std::int32_t e : r.comptes) {
      Data().Lire(CgFile::Pc, e);
      out.push_back(TrimEnd(Data().buf.NCPC) + (Data().buf.CPTIT == "O" ? " T" : ""));
    }
    return out;
  };
  EXPECT_EQ(b[0].debut + " " + b[0].fin + " " + b[0].ordre, "4 6 C");
  EXPECT_EQ(comptes(b[0]),
            (std::vector<std::string>{"40 T", "401", "4011", "411", "512", "6 T", "6061"}));
  // A range that selected nothing is kept, empty.
  EXPECT_EQ(b[1].debut + " " + b[1].fin + " " + b[1].ordre, "8 8 C");
  EXPECT_TRUE(b[1].comptes.empty());
  EXPECT_EQ(b[2].ordre, "T");
  EXPECT_EQ(comptes(b[2]), (std::vector<std::string>{"40 T"}));
  EXPECT_TRUE(BornagesSelection("[]").empty());
}

TEST_F(RangesTest, BoundedDeletionOfAccountsNeverMoved) {
  const std::string liste = SelectionBornes(Data(), {{"4", "6", "C"}}, {});
  // Being unmoved is not enough to be deleted: 6 was never moved either, but it is a title and
  // stays. The notices follow the order of the selection, with the number padded to 10 characters
  // and the name to 40.
  const std::vector<std::string> lines = SupprimeNonMouvementes(Data(), liste);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Compte Supprimé "_cp + Fit10("4011") + " " + KyNbCh::FCG("ACME", 40),
                "Compte Supprimé "_cp + Fit10("411") + " " + KyNbCh::FCG("MARTIN", 40),
                "Compte Supprimé "_cp + Fit10("6061") + " " + KyNbCh::FCG("FOURNITURES", 40)}));
  for (const auto& [compte, reste] : std::vector<std::pair<std::string, bool>>{{"40", true},
                                                                               {"401", true},
                                                                               {"4011", false},
                                                                               {"411", false},
                                                                               {"512", true},
                                                                               {"6", true},
                                                                               {"6061", false}}) {
    // Find returns 0 when the index no longer holds the key, so this checks the index entry rather
    // than the record.
    EXPECT_EQ(cgsvc::Find(Data().NBa(CgIndex::Pc), Fit10(compte)) != 0, reste) << compte;
  }
  // The address of 4011 went with it; that of 401 stays.
  EXPECT_EQ(cgsvc::Find(Data().NBa(CgIndex::Adrpc), Fit10("4011") + "1    "), 0);
  // An address key is the account on 10 characters followed by its code on 5, hence the four
  // blanks after the 1.
  EXPECT_NE(cgsvc::Find(Data().NBa(CgIndex::Adrpc), Fit10("401") + "1    "), 0);
  // Inside the notices: nothing left marked.
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/01Recons.txt"));
  // An empty selection deletes nothing.
  EXPECT_TRUE(SupprimeNonMouvementes(Data(), "[]").empty());
}

}  // namespace
}  // namespace ky::testing

// Every operation of the trial balance, byte for byte, on one mixed ledger: titles at three
// levels and accounts under no title, accounts that lean both ways, empty months, negative
// amounts, months of the past year, analytic codes, several orders and ranges.
//
// The operations are compared with the file `report_lines.txt` beside this test, written by an
// earlier run of the report and checked: the way the records are read and held may change, the
// report's lines may not. Each body is also computed again with every monthly record read
// through the index, and must be the same. Setting KY_BALANCE_LINES_OUT to a path writes the
// lines of this run there, to look at a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "balance_fixture.h"

namespace ky::testing {
namespace {

using Cents = std::int64_t;

std::string Amount(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// One operation as one line: every field, amounts to the last bit.
std::string Line(const OperationBalance& op) {
  std::ostringstream s;
  s << static_cast<int>(op.genre) << "|" << op.numero << "|" << op.titre << "|" << op.n << "|"
    << op.double_ << op.sinonBlanc << op.libelles << "|" << op.colonnes << "|" << op.texte;
  for (const CelluleBalance& c : op.cellules) {
    s << "|" << c.col << ":" << static_cast<int>(c.genre) << ":" << Amount(c.montant) << ":"
      << c.texte;
  }
  return s.str();
}

class ReportLinesTest : public BalanceTest {
 protected:
  // Titles 1, 10, 101, 4, 40, 401, 41, 6, 60, 601, 602, 7, 70; accounts under each level, some
  // under no title (5xx), some without months; the monthly totals of 2024 (Pcm) and 2023 (Pch)
  // written in a shuffled order, each title's months the sums of the accounts under it.
  void SetUp() override {
    BalanceTest::SetUp();
    const char* titles[] = {"1", "10", "101", "4",   "40", "401", "41",
                            "6", "60", "601", "602", "7",  "70"};
    for (const char* t : titles) Account(t, true);
    struct Acc {
      const char* number;
      bool analytic, credit, moved;
    };
    const Acc accounts[] = {
        {"1010001", false, true, true},  {"1010002", false, true, true},
        {"1010003", false, false, true}, {"1050000", false, true, true},
        {"4010001", false, true, true},  {"4010002", false, false, true},
        {"4010003", false, true, true},  {"4010006", false, true, false},
        {"4110001", false, false, true}, {"4110002", false, false, true},
        {"4110003", false, true, true},  {"455", false, true, true},
        {"512", false, false, true},     {"530", false, false, true},
        {"6010001", true, false, true},  {"6010002", true, false, true},
        {"6020001", true, false, true},  {"6020003", true, false, false},
        {"6100000", false, false, true}, {"7060001", true, true, true},
        {"7060002", true, true, true},   {"7080000", false, true, true},
    };
    std::mt19937 gen(7103);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    // (file, number, year, month, code) → debit and credit in cents.
    using Key = std::tuple<int, std::string, int, int, std::string>;
    std::map<Key, std::pair<Cents, Cents>> months;
    for (const Acc& a : accounts) {
      Account(a.number, false);
      if (a.analytic) Analytic(a.number);
      if (!a.moved) continue;
      for (int year : {2023, 2024}) {
        for (int m = 1; m <= 12; ++m) {
          if (pick(10) < (year == 2024 ? 3 : 6)) continue;
          const std::string code =
              a.analytic ? std::vector<std::string>{"  ", "A1", "B2"}[pick(3)] : std::string("  ");
          Cents debit = pick(500000), credit = pick(500000);
          if (pick(8) == 0) debit = credit = 0;  // a month whose movements cancel out
          if (pick(12) == 0) debit = -debit;     // a reversal larger than the month
          (a.credit ? credit : debit) += pick(900000);
          const std::string n = a.number;
          for (std::size_t k = 1; k <= n.size(); ++k) {
            const std::string root = n.substr(0, k);
            if (k < n.size() &&
                std::find_if(std::begin(titles), std::end(titles),
                             [&](const char* t) { return root == t; }) == std::end(titles)) {
              continue;
            }
            auto& t = months[{year == 2024 ? 0 : 1, root, year, m, code}];
            t.first += debit;
            t.second += credit;
          }
        }
      }
    }
    std::vector<std::pair<Key, std::pair<Cents, Cents>>> records(months.begin(), months.end());
    std::shuffle(records.begin(), records.end(), gen);
    for (const auto& [k, v] : records) {
      char month[3];
      std::snprintf(month, sizeof month, "%02d", std::get<3>(k));
      Month(std::get<0>(k) == 0 ? CgFile::Pcm : CgFile::Pch, std::get<1>(k),
            std::to_string(std::get<2>(k)), month, std::get<4>(k), v.first / 100.0,
            v.second / 100.0);
    }
  }
};

struct Case {
  const char* name;
  std::vector<LigneBornage> ranges;
  const char *from, *to;
  bool bc, ecs;
  int lnt;
  std::vector<std::vector<std::string>> analytic;  // one balance per list of codes
};

TEST_F(ReportLinesTest, EveryOperationAsTheReportWroteItAndAsReadThroughTheIndex) {
  const Case cases[] = {
      {"numbers", {{"0", "9", "C"}}, "01/01/2024", "31/12/2024", false, true, 10, {}},
      {"prior year, titles of two characters, settled accounts left out",
       {{"0", "9", "C"}},
       "01/03/2024",
       "30/09/2024",
       true,
       false,
       2,
       {}},
      {"names, then titles only",
       {{"1", "4", "A"}, {"6", "7", "T"}},
       "01/01/2024",
       "31/12/2024",
       true,
       true,
       10,
       {}},
      {"one balance a selection of analytic codes",
       {{"4", "7", "C"}},
       "01/02/2024",
       "31/12/2024",
       false,
       true,
       10,
       {{"A1"}, {"B2", "  "}}},
  };
  std::string all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsBalance o;
    o.DATD = c.from;
    o.DATF = c.to;
    o.BC = c.bc;
    o.ECS = c.ecs;
    o.LNT = c.lnt;
    o.bornes = SelectionBornes(D(), c.ranges, OptionsBornes{});
    o.SANA = !c.analytic.empty();
    for (const std::vector<std::string>& codes : c.analytic) {
      BalanceAna b;
      b.codes = codes;
      std::string list = "[";
      for (const std::string& code : codes) list += (list.size() > 1 ? "," : "") + code;
      b.LCodesAna = list + "]";
      o.balances.push_back(b);
    }
    all += std::string("== ") + c.name + "\n";
    B().NCPC = B().NCPCM = "?";
    std::vector<std::string> report;
    for (const OperationBalance& op : Run(o)) report.push_back(Line(op));
    for (const std::string& l : report) all += l + "\n";
    // The buffers are left with the last entry walked, the title 7 closed at the end, and its
    // last monthly record.
    EXPECT_EQ(B().NCPC, Fit("7", 10));
    EXPECT_EQ(B().NCPCM, Fit("7", 10));

    // The body again, every monthly record read through the index: the same operations.
    PeriodeCumul p = PeriodeBalance(o.DATD, o.DATF);
    std::string n1;
    DateService().DecaleDateMois(o.DATD, -12, n1, p.NoDebPerN1);
    DateService().DecaleDateMois(o.DATF, -12, n1, p.NoFinPerN1);
    p.AvecN1 = o.BC;
    const BalanceAna first = o.balances.empty() ? BalanceAna{} : o.balances[0];
    EtatBalance etat;
    std::vector<std::string> body;
    CorpsBalance(D(), o, p, SelectionAna(o.SANA, first.LCodesAna), etat,
                 [&](const OperationBalance& op) {
                   body.push_back(Line(op));
                   return true;
                 });
    ASSERT_FALSE(body.empty());
    const auto at = std::search(report.begin(), report.end(), body.begin(), body.end());
    EXPECT_NE(at, report.end()) << "the body read through the index differs from the report's";
  }
  if (const char* out = std::getenv("KY_BALANCE_LINES_OUT"); out != nullptr && *out != '\0') {
    std::ofstream(out, std::ios::binary) << all;
  }
  std::ifstream in(std::string(KY_BALANCE_TEST_DIR) + "/report_lines.txt", std::ios::binary);
  ASSERT_TRUE(in) << "report_lines.txt";
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  std::istringstream a(all), e(expected);
  std::string la, le;
  for (int line = 1; std::getline(e, le); ++line) {
    ASSERT_TRUE(std::getline(a, la)) << "line " << line << " missing: " << le;
    ASSERT_EQ(la, le) << "line " << line;
  }
  EXPECT_FALSE(std::getline(a, la)) << "a line more: " << la;
}

}  // namespace
}  // namespace ky::testing

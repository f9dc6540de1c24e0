// The trial balance checked against an independent accounting tool. A seeded random ledger is
// posted through the real posting service; the same movements, from the generator's own list,
// are written as an hledger journal with one virtual posting each, on an account path of one
// level per character of the account number ("4011" is c:4:0:1:1), so that a title of n
// characters is hledger's aggregate at depth n + 1. Every account line, every title footer and
// the closing total must equal hledger's figures to the cent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "balance_fixture.h"
#include "platform/lists/BracketListService.h"

// Checks a printed balance against hledger on one generated ledger. Set-up builds the chart, posts
// the movements and writes the same list as a journal file, so it must finish before a comparison
// starts. Each comparison then reduces both sides to maps of integer cents: the report's
// operations are folded into one entry per number, and hledger is run once per sign and date
// window with its CSV parsed back. Accounts are compared first, then title footers, then the
// total. The aggregates by depth are kept in the fixture, so that titles and successive
// comparisons in one test share them.
extern char** environ;

namespace ky::testing {
namespace {

using Cents = std::int64_t;

// Runs a program with its arguments (no shell), its output into a file; the output, or
// nullopt when it could not run or failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv, const std::string& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The redirection applies to the child only, so the test's own standard output is untouched.
  // O_TRUNC matters because successive runs reuse the same output file.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers refer to the strings of argv, which must stay alive and unchanged until the
  // spawn returns; the list has to end with a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return std::nullopt;
  int status = 0;
  // The exit status is meaningful only after a normal exit, hence the order of the tests; a
  // program killed by a signal counts as failed.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasTool(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// "-1234.5" → -123450, exactly.
Cents ParseCents(std::string s) {
  bool neg = false;
  if (!s.empty() && s[0] == '-') {
    neg = true;
    s.erase(0, 1);
  }
  Cents whole = 0, frac = 0;
  int digits = 0;
  bool point = false;
  // Works on the digits alone, so no floating-point rounding enters the expected figures. Anything
  // that is neither a digit nor the point is skipped, and decimals after the second are dropped,
  // not rounded.
  for (char c : s) {
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        if (digits < 2) frac = frac * 10 + (c - '0');
        ++digits;
      } else {
        whole = whole * 10 + (c - '0');
      }
    }
  }
  // Pads a short fraction: "1234.5" leaves frac at 5 with one digit, which becomes 50; "12" has
  // none and stays at 0, giving 1200.
  while (digits < 2) {
    frac *= 10;
    ++digits;
  }
  const Cents v = whole * 100 + frac;
  return neg ? -v : v;
}
// Rounds because a decimal amount is rarely exact in binary: 1.15 * 100.0 falls just under 115,
// and a plain cast would give 114.
Cents ToCents(double x) { return std::llround(x * 100.0); }

// hledger's CSV balance report: account path → amount (the "total" row under "total").
std::map<std::string, Cents> ParseCsv(const std::string& text) {
  std::map<std::string, Cents> r;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    // Splits at the quote-comma-quote between the two fields. For "c:4","12.5" with its quotes, q
    // is 4 and the size 12: the path is the 3 characters from 1, the amount the 4 characters from
    // 7, without the closing quote.
    const std::size_t q = line.find("\",\"");
    if (line.size() < 5 || q == std::string::npos) continue;
    r[line.substr(1, q - 1)] = ParseCents(line.substr(q + 3, line.size() - q - 4));
  }
  return r;
}

std::string Path(const std::string& number) {
  std::string p = "c";
  for (char ch : number) p += std::string(":") + ch;
  return p;
}

// One generated movement, the common source of the posting and of the journal entry. The amount is
// always positive; its side is carried by debit alone.
struct Movement {
  std::string account, date;  // "DD/MM/YYYY"
  bool debit;
  Cents cents;
  std::string code;  // code text, "" when none
};

class OracleTest : public BalanceTest {
 protected:
  void SetUp() override {
    if (!HasTool("hledger")) GTEST_SKIP() << "hledger is not installed (scripts/packages.txt)";
    BalanceTest::SetUp();
    // dir_ comes from the base fixture, so the base set-up has to run first, and the directory
    // must exist before Generate writes the journal into it.
    work_ = dir_ + "/oracle";
    std::filesystem::create_directories(work_);
    Generate();
  }

  // A chart with titles of one to three characters over six classes, accounts of 4 to 8
  // characters (some analytic), two journals (one with a centralised column) and movements over
  // 2023 and 2024; the 2023 monthly totals are then copied into the history, as the closing's
  // transfer does.
  void Generate() {
    // The fixed seed makes a failure repeatable with the same build. Adding or moving a draw
    // changes every value drawn after it.
    std::mt19937 gen(5301);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    std::set<std::string> titles;
    for (const char* cls : {"1", "2", "4", "5", "6", "7"}) {
      titles.insert(cls);
      for (int s = 0; s < 3; ++s) {
        const std::string t2 = std::string(cls) + std::to_string(s);
        titles.insert(t2);
        // Only the second group of each class gets a three-character title, such as "411", so
        // footers are nested three deep there and two deep elsewhere.
        if (s == 1) titles.insert(t2 + "1");
        for (int a = 0; a < 4; ++a) {
          // The digits before the zeros are distinct for each account, so padding cannot make two
          // numbers equal. For class 4, s = 1 and a = 0 give "4110" plus up to four zeros; s = 0
          // and a = 2 give "402", which needs at least one zero.
          std::string n = t2 + (s == 1 && a < 2 ? "1" : "") + std::to_string(a) +
                          std::string(static_cast<std::size_t>(pick(0, 4)), '0');
          if (n.size() < 4) n += "0";
          accounts_.push_back(n);
        }
      }
    }
    for (const std::string& t : titles) {
      Account(t, true);
      Analytic(t);
    }
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
      Account(accounts_[i], false);
      // Two accounts in three are analytic; the set remembers them, for the codes below and for
      // the accounts expected under a selection.
      if (i % 3 != 0) {
        Analytic(accounts_[i]);
        analytic_.insert(accounts_[i]);
      }
    }
    Journal("VT");
    Column("VT", " 1", false);
    Journal("AC");
    Column("AC", " 2", true);
    const char* codes[] = {"A1", "A2", "B1"};
    for (int i = 0; i < 800; ++i) {
      Movement m;
      m.account =
          accounts_[static_cast<std::size_t>(pick(0, static_cast<int>(accounts_.size()) - 1))];
      const int year = pick(0, 2) == 0 ? 2023 : 2024;
      char date[11];
      // Days stop at 28 so that every month drawn gives a valid date.
      std::snprintf(date, sizeof date, "%02d/%02d/%04d", pick(1, 28), pick(1, 12), year);
      m.date = date;
      m.debit = pick(0, 1) == 0;
      // One movement in ten is large, up to 9999999.99, to exercise wide sums. Zero is never
      // drawn, so each movement falls in exactly one of the debit and credit queries.
      m.cents = pick(0, 9) == 0 ? pick(100000, 999999999) : pick(1, 999999);
      // About one movement in five on an analytic account stays without a code, so a selection has
      // something to leave out there too.
      if (analytic_.count(m.account) && pick(0, 4) != 0) m.code = codes[pick(0, 2)];
      Use(i % 4 == 0 ? "AC" : "VT", i % 4 == 0 ? " 2" : " 1");
      Mvt p{m.account, m.date, m.debit ? "D" : "C", static_cast<double>(m.cents) / 100.0};
      if (!m.code.empty()) {
        p.code = Internal(m.code);
      }
      Post(p);
      movements_.push_back(m);
    }
    // The history of 2023.
    std::vector<std::string> old;
    for (std::int32_t e : WithPrefix(CgIndex::Pcm, "")) {
      const std::string r = Stored(CgFile::Pcm, e);
      if (CgPlace::ANNEEPCM.Of(r) == "2023") old.push_back(r);
    }
    for (const std::string& r : old) {
      D().FillFrom(CgFile::Pch, r);
      D().Cree(CgFile::Pch);
    }
    // The journal.
    std::ofstream j(work_ + "/f.journal", std::ios::binary);
    for (const Movement& m : movements_) {
      char amount[32];
      // The sign is written apart from the digits: a credit of 5 cents gives "-0.05", where
      // dividing a negative number would lose the sign.
      std::snprintf(amount, sizeof amount, "%s%lld.%02lld", m.debit ? "" : "-",
                    static_cast<long long>(m.cents / 100), static_cast<long long>(m.cents % 100));
      // The parentheses make the posting virtual, so hledger does not ask for a balancing one. At
      // least two spaces must separate the account from the amount.
      j << m.date.substr(6, 4) << "-" << m.date.substr(3, 2) << "-" << m.date.substr(0, 2)
        << " m\n    (" << Path(m.account) << ")  " << amount;
      if (!m.code.empty()) j << "  ; ana:" << m.code;
      j << "\n";
    }
  }
  // Internal analytic codes: two raw bytes, the first a NUL.
  static std::string Internal(const std::string& text) {
    // Built from a count and a character because a literal starting with a NUL would be read as
    // empty. Posting and selection must both go through this mapping.
    return std::string(1, '\0') + static_cast<char>(text == "A1" ? 1 : (text == "A2" ? 2 : 3));
  }

  std::map<std::string, Cents> Hledger(const std::string& from, const std::string& to,
                                       std::vector<std::string> extra) {
    // The end date is exclusive: a whole year runs to 1 January of the next. -E keeps accounts
    // whose balance is zero.
    std::vector<std::string> argv = {
        "hledger", "-f", work_ + "/f.journal", "bal", "-b", from, "-e", to, "--flat", "-E",
        "-O",      "csv"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const std::optional<std::string> out = RunTool(argv, work_ + "/out.csv");
    EXPECT_TRUE(out.has_value()) << "hledger failed";
    return out ? ParseCsv(*out) : std::map<std::string, Cents>{};
  }

  struct Figures {
    std::map<std::string, Cents> net, debit, credit;  // by hledger account path
  };
  // Separates the two sides by the sign of each posting, since a plain balance shows only the net.
  // Postings of 100 and -30 give debit 100, credit -30 and net 70. Credits stay negative here, and
  // callers negate them. A depth of 0 means no limit.
  Figures Query(const std::string& from, const std::string& to, const std::string& tag,
                int depth = 0) {
    std::vector<std::string> base;
    if (depth > 0) base = {"--depth", std::to_string(depth)};
    if (!tag.empty()) base.push_back(tag);
    Figures f;
    auto debit = base, credit = base;
    debit.push_back("amt:>0");
    credit.push_back("amt:<0");
    f.debit = Hledger(from, to, debit);
    f.credit = Hledger(from, to, credit);
    // The net of each account: hledger's debits and credits added up.
    for (const auto& m : {f.debit, f.credit}) {
      // An account whose sides cancel keeps its key with a net of 0, which is how Check knows that
      // it moved.
      for (const auto& [path, c] : m) f.net[path] += c;
    }
    return f;
  }

  // Our lines: account or title number → the cells of its line (a title's second line merged).
  struct Line {
    bool title = false;
    std::map<std::string, Cents> cells;
    Cents pairDebit = 0, pairCredit = 0;
    bool split = false;
  };
  std::map<std::string, Line> Ours(const OptionsBalance& o, std::map<std::string, Cents>& total) {
    std::map<std::string, Line> r;
    std::string last;
    for (const OperationBalance& op : Run(o)) {
      if (op.genre == OperationBalance::Genre::Total) {
        const CelluleBalance* n = op.Cellule("NOMPC");
        if (n != nullptr && n->texte == "TOTAL DE LA BALANCE") {
          for (const CelluleBalance& c : op.cellules)
            if (c.col != "NOMPC") total[c.col] = ToCents(c.montant);
        }
        continue;
      }
      if (op.genre != OperationBalance::Genre::Ligne) continue;
      if (op.numero.empty()) {
        // A title's second line has no number and a single cell, the net. With SD 500 and SC 200
        // on the first line and SD 300 on the second, the pair becomes 500 and 200 and the cells
        // keep only SD 300.
        if (!last.empty() && op.cellules.size() == 1 && r[last].title) {
          Line& l = r[last];
          l.split = true;
          l.pairDebit = l.cells["SD"];
          l.pairCredit = l.cells["SC"];
          l.cells.erase("SD");
          l.cells.erase("SC");
          l.cells[op.cellules[0].col] = ToCents(op.cellules[0].montant);
        }
        last.clear();
        continue;
      }
      last = std::string(KyNbCh::FRD(op.numero));
      EXPECT_EQ(r.count(last), 0u) << "line printed twice: " << last;
      Line& l = r[last];
      l.title = op.titre;
      for (const CelluleBalance& c : op.cellules)
        if (c.estMontant()) l.cells[c.col] = ToCents(c.montant);
    }
    return r;
  }

  // Reads an absent key as zero without inserting it, so an empty cell and a missing hledger row
  // compare equal.
  static Cents At(const std::map<std::string, Cents>& m, const std::string& k) {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  }

  // Compares one run with hledger.
  void Check(const OptionsBalance& o, const std::string& tag) {
    std::map<std::string, Cents> total;
    const std::map<std::string, Line> ours = Ours(o, total);
    const Figures cur = Query("2024-01-01", "2025-01-01", tag);
    Figures prior;
    if (o.BC) prior = Query("2023-01-01", "2024-01-01", tag);
    std::set<std::string> numbers;
    for (const std::string& a : accounts_) {
      if (tag.empty() || analytic_.count(a)) numbers.insert(a);
    }
    Cents sumD = 0, sumC = 0, sumSD = 0, sumSC = 0, sumSDA = 0, sumSCA = 0;
    int lines = 0;
    for (const std::string& a : numbers) {
      const std::string p = Path(a);
      // With the prior-year columns, an account that moved only in 2023 must still have its line,
      // with zero current figures.
      const bool moved = cur.net.count(p) || (o.BC && prior.net.count(p));
      auto it = ours.find(a);
      ASSERT_EQ(it != ours.end(), moved) << a;
      if (!moved) continue;
      ++lines;
      const Line& l = it->second;
      const Cents net = At(cur.net, p), d = At(cur.debit, p), c = -At(cur.credit, p);
      EXPECT_EQ(At(l.cells, "D"), d) << a;
      EXPECT_EQ(At(l.cells, "C"), c) << a;
      EXPECT_EQ(At(l.cells, "SD"), net > 0 ? net : 0) << a;
      EXPECT_EQ(At(l.cells, "SC"), net < 0 ? -net : 0) << a;
      sumD += d;
      sumC += c;
      (net > 0 ? sumSD : sumSC) += net > 0 ? net : -net;
      if (o.BC) {
        const Cents n1 = At(prior.net, p);
        EXPECT_EQ(At(l.cells, "SDA"), n1 > 0 ? n1 : 0) << a;
        EXPECT_EQ(At(l.cells, "SCA"), n1 < 0 ? -n1 : 0) << a;
        (n1 > 0 ? sumSDA : sumSCA) += n1 > 0 ? n1 : -n1;
      }
    }
    // Keeps the comparison from passing on a nearly empty report.
    EXPECT_GT(lines, 20);
    // Title footers: hledger's aggregates at the title's depth.
    int footers = 0;
    for (const auto& [number, l] : ours) {
      if (!l.title) continue;
      ++footers;
      const int depth = static_cast<int>(number.size()) + 1;
      // Titles of equal length share one set of queries. The suffix keeps an entry stored without
      // prior-year figures from being used when they are needed.
      if (!depth_.count({depth, tag + (o.BC ? "N1" : "")})) {
        depth_[{depth, tag + (o.BC ? "N1" : "")}] = {
            Query("2024-01-01", "2025-01-01", tag, depth),
            o.BC ? Query("2023-01-01", "2024-01-01", tag, depth) : Figures{}};
      }
      const auto& [t, tn1] = depth_[{depth, tag + (o.BC ? "N1" : "")}];
      const std::string p = Path(number);
      const Cents net = At(t.net, p);
      EXPECT_EQ(At(l.cells, "D"), At(t.debit, p)) << number;
      EXPECT_EQ(At(l.cells, "C"), -At(t.credit, p)) << number;
      // Compared as a difference because a footer may show its net on either side.
      EXPECT_EQ(At(l.cells, "SD") - At(l.cells, "SC"), net) << number;
      if (o.BC) {
        EXPECT_EQ(At(l.cells, "SDA") - At(l.cells, "SCA"), At(tn1.net, p)) << number;
      }
      // The split footer's sums: the debit and the credit balances of the accounts under it.
      Cents pos = 0, neg = 0;
      for (const auto& [path, n] : cur.net) {
        // Takes only accounts strictly below the title; the colon excludes the title's own path.
        // Accounts at 500 and -200 give pos 500 and neg 200.
        if (path.rfind(p + ":", 0) == 0) (n > 0 ? pos : neg) += n > 0 ? n : -n;
      }
      if (l.split) {
        EXPECT_EQ(l.pairDebit, pos) << number;
        EXPECT_EQ(l.pairCredit, neg) << number;
      } else {
        // A footer without a second line is accepted only when no two accounts under it have
        // balances on opposite sides.
        EXPECT_TRUE(pos == 0 || neg == 0) << number;
      }
    }
    if (tag.empty()) {
      EXPECT_GT(footers, 20);
    }
    // The closing total.
    EXPECT_EQ(At(total, "D"), sumD);
    EXPECT_EQ(At(total, "C"), sumC);
    // The total is checked by two routes: the sum over the accounts and hledger's own total row.
    // SD and SC add up balances side by side, so only their difference can match the net.
    EXPECT_EQ(At(total, "D"), At(cur.debit, "total"));
    EXPECT_EQ(At(total, "C"), -At(cur.credit, "total"));
    EXPECT_EQ(At(total, "SD"), sumSD);
    EXPECT_EQ(At(total, "SC"), sumSC);
    EXPECT_EQ(At(total, "SD") - At(total, "SC"), At(cur.net, "total"));
    if (o.BC) {
      EXPECT_EQ(At(total, "SDA"), sumSDA);
      EXPECT_EQ(At(total, "SCA"), sumSCA);
    }
  }

  std::string work_;
  std::vector<std::string> accounts_;
  std::set<std::string> analytic_;
  std::vector<Movement> movements_;
  std::map<std::pair<int, std::string>, std::pair<Figures, Figures>> depth_;
};

TEST_F(OracleTest, EveryLineFooterAndTotalEqualsHledger) {
  OptionsBalance o = Year2024();
  o.bornes = Range("1", "7");
  Check(o, "");
}

TEST_F(OracleTest, WithThePriorYearColumns) {
  OptionsBalance o = Year2024();
  o.bornes = Range("1", "7");
  o.BC = true;
  Check(o, "");
}

// B1 and the movements without a code must be left out. The report selects by internal codes and
// hledger by the text tag, anchored to match whole codes.
TEST_F(OracleTest, WithAnAnalyticSelection) {
  OptionsBalance o = Year2024();
  o.bornes = Range("1", "7");
  o.SANA = true;
  BalanceAna b;
  b.codes = {"A1", "A2"};
  b.LCodesAna = "[]";
  BracketListService l;
  l.AdjQList(b.LCodesAna, Internal("A1"));
  l.AdjQList(b.LCodesAna, Internal("A2"));
  o.balances = {b};
  Check(o, "tag:ana=^(A1|A2)$");
  o.BC = true;
  Check(o, "tag:ana=^(A1|A2)$");
}

}  // namespace
}  // namespace ky::testing

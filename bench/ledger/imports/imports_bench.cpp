// Import of a tax-audit entries file into a company of 2,000 accounts under a 3-level title
// hierarchy and its journal Fec: the reading and checking of the file alone, then the whole
// import (the file read and checked, written as the interface buffer, the buffer verified and
// posted through EnrEcr with its trace, the update's end: what it held back written and synced),
// each in lines a second. No peer: no other program reads this file into this ledger.
//
// The sizes of the file, in lines, are given by the flag --lines=N[,N...] (or KY_BENCH_LINES):
// 10,000 and 100,000 by default, so that a run ends in minutes on a loaded machine; the full
// size, read, checked and posted end to end, is asked with --lines=1000000 (about two minutes on
// a loaded machine). One run a size: the rate must not fall as the file grows. BM_LectureFec
// reads and checks the file alone, at the sizes asked, without the posting:
// --benchmark_filter=BM_LectureFec --lines=1000000.
//
// Files are written with the program's own settings (the update's cache, nothing set by the
// benchmark). Each size's import runs in a process of its own (the company made there, the file
// written there line by line, never held by the benchmark), which reports its peak resident
// memory: `peak_rss_mb`, and `rss_growth_mb` over what the process held when the import began.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ledger_company.h"
#include "bench/support/line_sizes.h"
#include "bench/support/peak_child.h"
#include "ledger/core/CgData.h"
#include "ledger/interface/imports/imports.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

namespace {

using namespace ky;

struct Ledger : bench::ScratchCompany {
  std::vector<std::string> accounts;
  Ledger() : ScratchCompany("ky_imports_bench") {
    UpdateNotices notices;
    testing::NouveauCompte(d(), "4", true);
    for (int a = 0; a < 10; ++a) {
      testing::NouveauCompte(d(), "4" + std::to_string(a), true);
      for (int b = 0; b < 10; ++b) {
        const std::string t = "4" + std::to_string(a) + std::to_string(b);
        testing::NouveauCompte(d(), t, true);
        for (int n = 0; n < 20; ++n) {
          accounts.push_back(t + std::to_string(10000 + n));
          testing::NouveauCompte(d(), accounts.back(), false);
        }
      }
    }
    testing::NouveauJournal(d(), kJournalFec);
    testing::NouvelleColonne(d(), kJournalFec, " D", false);
  }
};

// n lines after the header: entries of two lines (a debit and a credit of one amount on two
// accounts) of ten source journals, months in turn, in the standard's eighteen columns.
void EcritTexte(std::ostream& out, const std::vector<std::string>& accounts, long n) {
  std::mt19937 gen(20241215);
  std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
  std::uniform_int_distribution<int> cents(1, 1000000);
  out << "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
         "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\t"
         "ValidDate\tMontantdevise\tIdevise\r\n";
  std::string amount, t;
  for (long i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      const int c = cents(gen);
      amount = std::to_string(c / 100) + "," + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100);
    }
    const long month = 1 + (i / 2) % 12;
    const std::string date =
        std::string("2024") + (month < 10 ? "0" : "") + std::to_string(month) + "15";
    const std::string j = "J" + std::to_string(i * 10 / n);
    t = j + "\tJournal " + j + "\t" + j + "-" + std::to_string(i / 2) + "\t" + date + "\t" +
        accounts[acc(gen)] + "\tCompte\t\t\tF" + std::to_string(i / 2) + "\t" + date +
        "\tFacture " + std::to_string(i / 2) + "\t" + (i % 2 == 0 ? amount : "0,00") + "\t" +
        (i % 2 == 0 ? "0,00" : amount) + "\t\t\t" + date + "\t\t\r\n";
    out << t;
  }
}
std::string Texte(const std::vector<std::string>& accounts, long n) {
  std::ostringstream out;
  EcritTexte(out, accounts, n);
  return std::move(out).str();
}

void BM_ImportFec(benchmark::State& state) {
  const long lines = static_cast<long>(state.range(0));
  double lecture = 0, import = 0, peak = 0, growth = 0;
  std::int32_t posted = 0;
  for (auto _ : state) {
    // The whole import in a child of its own: its peak is this size's.
    const bench::ChildRun c = bench::RunInChild([lines]() -> std::vector<double> {
      Ledger l;
      const std::string path = KyDec().DirEnt() + "Fec.txt";
      {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        EcritTexte(out, l.accounts, lines);
      }
      const double avant = bench::StatusMb("VmHWM");
      const auto t1 = std::chrono::steady_clock::now();
      ImportResultat r;
      {
        UpdateNotices notices;
        IntegSuivi none;
        r = ImporteFec(l.d(), path, none);
      }
      const auto t2 = std::chrono::steady_clock::now();
      const double pic = bench::StatusMb("VmHWM");
      if (r.etat != ImportResultat::Integre) {
        return bench::Failed("the import refused the file: " + r.message);
      }
      // The reading and checks alone, once the import's peak is taken.
      const std::string texte = Texte(l.accounts, lines);
      const auto t3 = std::chrono::steady_clock::now();
      const LectureImport lu = LitFecTexte(texte);
      const auto t4 = std::chrono::steady_clock::now();
      if (!lu.Acceptee()) return bench::Failed("the reading refused the file it imported");
      return {std::chrono::duration<double>(t4 - t3).count(),
              std::chrono::duration<double>(t2 - t1).count(),
              static_cast<double>(r.integration.mouvements), pic, avant};
    });
    if (!c.ok || c.figures.size() < 5) {
      state.SkipWithError(c.ok ? "the run gave too few figures" : c.error.c_str());
      break;
    }
    lecture += c.figures[0];
    import += c.figures[1];
    posted = static_cast<std::int32_t>(c.figures[2]);
    peak = std::max(peak, c.figures[3]);
    growth = std::max(growth, c.figures[3] - c.figures[4]);
  }
  const double n = static_cast<double>(lines) * static_cast<double>(state.iterations());
  state.counters["reading_lines_per_second"] = n / lecture;
  state.counters["lines_per_second"] = n / import;
  state.counters["movements"] = posted;
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_growth_mb"] = growth;
}
void BM_LectureFec(benchmark::State& state) {
  const long lines = static_cast<long>(state.range(0));
  double lecture = 0;
  std::int32_t movements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> accounts;
    for (int a = 0; a < 2000; ++a) accounts.push_back("4" + std::to_string(100000 + a));
    const std::string texte = Texte(accounts, lines);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const LectureImport lu = LitFecTexte(texte);
    const auto t1 = std::chrono::steady_clock::now();
    if (!lu.Acceptee()) state.SkipWithError("the reading refused the file");
    movements = lu.mouvements;
    lecture += std::chrono::duration<double>(t1 - t0).count();
  }
  const double n = static_cast<double>(lines) * static_cast<double>(state.iterations());
  state.counters["reading_lines_per_second"] = n / lecture;
  state.counters["movements"] = movements;
}
}  // namespace

int main(int argc, char** argv) {
  return ky::bench::RunAtLineSizes(
      argc, argv, {{"BM_LectureFec", BM_LectureFec}, {"BM_ImportFec", BM_ImportFec}});
}

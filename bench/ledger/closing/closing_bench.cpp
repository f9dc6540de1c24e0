// The annual closing of a company of 2,000 accounts under title accounts of three levels and
// N movements (--lines=N[,N...] or KY_BENCH_LINES, 10,000 and 100,000 by default; the former
// KY_BENCH_MOVEMENTS gives one size) over 2024 and the first weeks of 2025: entries of two
// movements in ten journals, one to three labels, customer and supplier accounts lettrable with
// a third of their movements lettered in 2024, a tenth lettered in 2025 and a tenth partly
// lettered. Each size in a child process of its own: the company posted through the posting
// service, then closed and its buffer integrated.
//
// Timed apart, each with its final writes and syncs:
//   closing      the opening lines, the copy of the 2025 entries, the check of the buffer and
//                the switch (old files moved aside, accounts reset): closing_seconds, and
//                closing_movements_per_second (the company's movements per second); within
//                it buffer_writing_seconds (the walk of the accounts and the copy, up to the
//                buffer closed and synced), buffer_check_seconds and switch_seconds;
//   integration  the chained integration of the buffer: integration_seconds,
//                integration_lines_per_second (buffer lines posted per second).
// Memory: the peak resident memory of each part (closing_peak_rss_mb, integration_peak_rss_mb),
// the peak taken back to the resident memory at the part's start (/proc/self/clear_refs, after
// the heap's free memory is given back), so that the company's posting before does not count.
// opening_entries: the entries the opening lines were cut into (a year of more open items than an
// entry holds movements gives several).
// --lines=1000000 closes a year of 10^6 movements (about 260,000 open items).
// KY_BENCH_KEEP_BUFFER=<path>: the buffer the preparation wrote is copied there (outside the
// timed parts), so that two builds' buffers can be compared byte for byte.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/line_sizes.h"
#include "bench/support/peak_child.h"
#include "bench/support/scratch.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

namespace {

using namespace ky;

// The peak resident memory (VmHWM) taken back to the resident memory now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024
constexpr int kAccounts = 2000;

// The company, posted before the timed parts.
struct Company : ky::testing::CgCompany {
  long movements;
  explicit Company(long n) : CgCompany("ky_closing_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);  // also when the run is stopped
    d().DeclareFichiersCg();
    SystemFileService().EcrireEnt("01", "BENCH", "N", "01/01/2024", "31/12/2024", "31/12/2023", "",
                                  "F", "1");
    SystemFileService().ExisteEnt("01");
    UpdateNotices notices;
    for (const char* t :
         {"4", "5", "6", "7", "40", "41", "51", "60", "70", "401", "411", "512", "601", "706"}) {
      testing::NouveauCompte(d(), t, true);
    }
    std::vector<std::string> numbers;
    const char* roots[] = {"401", "411", "512", "601", "706"};
    for (int i = 0; i < kAccounts; ++i) {
      const std::string r = roots[i % 5];
      numbers.push_back(r + std::to_string(100000 + i / 5).substr(1));
      testing::NouveauCompte(d(), numbers.back(), false, r == "401" || r == "411");
    }
    for (int j = 0; j < 10; ++j) {
      testing::NouveauJournal(d(), "J" + std::to_string(j));
      testing::NouvelleColonne(d(), "J" + std::to_string(j), " 1", false);
    }
    testing::NouveauJournal(d(), "OD");
    testing::NouvelleColonne(d(), "OD", " 1", false);
    d().Blank(CgFile::DOCG);
    d().buf.CODOCG = testing::Fit("FAC", 6);
    d().buf.NOMDOCG = testing::Fit("Facture", 30);
    d().Cree(CgFile::DOCG);

    std::mt19937 gen(20241231);
    std::uniform_int_distribution<int> account(0, kAccounts - 1), cents(1, 500000), pct(0, 99);
    std::uniform_int_distribution<int> day(0, 365 + 30), labels(1, 3);
    DateService ds;
    BracketListService bl;
    std::string order = "0";
    long posted = 0;
    // One movement of the entry in hand (order "0": a new entry).
    auto put = [&](const std::string& journal, const std::string& ncm, std::int32_t no,
                   const char* sense, double amount, const std::string& let,
                   const std::string& partial) {
      testing::ChoisitColonne(d(), journal, " 1");
      VariablesMvt v;
      v.NOORDM = order;
      CalOrdEcr(d(), v.NOORDM, v.NOMVTM);
      order = v.NOORDM;
      v.NCM = ncm;
      v.DATM = ds.DateNoTexte(no);
      v.SENSM = sense;
      v.MTECRM = KyNbCh::MKD(amount);
      v.CODNATM = "FAC";
      v.DEVM = " ";
      v.MTDEVM = KyNbCh::MKD(0);
      v.NOPM = "F" + std::to_string(posted / 2);
      v.DATLETM = let;
      v.DATLETPM = partial;
      v.LLIBM = "[]";
      for (int l = labels(gen); l > 0; --l) {
        bl.AdjQList(v.LLIBM, "Facture " + std::to_string(posted / 2));
      }
      std::int32_t e = 0;
      EnrEcr(d(), v, e);
      ++posted;
    };
    auto entry = [&](const std::string& journal, std::int32_t no, const std::string& debit,
                     const std::string& credit, double amount, const std::string& letD,
                     const std::string& letC, const std::string& partD, const std::string& partC) {
      order = "0";
      put(journal, debit, no, "D", amount, letD, partD);
      put(journal, credit, no, "C", amount, letC, partC);
    };
    auto pick = [&](const char* root) {
      for (;;) {
        const std::string& a = numbers[static_cast<std::size_t>(account(gen))];
        if (a.compare(0, 3, root) == 0) return a;
      }
    };
    while (posted + 4 <= n) {
      const std::string j = "J" + std::to_string((posted / 4) % 10);
      const std::int32_t no = kFirstDay + day(gen);
      const double amount = cents(gen) / 100.0;
      const int p = pct(gen);
      if (p < 60 || no >= kFirstDay + 330) {  // plain entries, up to the end of January 2025
        entry(j, no, numbers[static_cast<std::size_t>(account(gen))],
              numbers[static_cast<std::size_t>(account(gen))], amount, "", "", "", "");
        entry(j, std::min(no + 3, kFirstDay + 395), numbers[static_cast<std::size_t>(account(gen))],
              numbers[static_cast<std::size_t>(account(gen))], amount, "", "", "", "");
        continue;
      }
      // A customer's invoice and its payment: paid and lettered in 2024, paid and lettered in
      // January 2025, or paid in part (both partly lettered).
      const std::string client = pick("411"), bank = pick("512"), sales = pick("706");
      const std::int32_t paid = p < 80 ? no + 20 : p < 90 ? kFirstDay + 366 + 10 : no + 15;
      const std::string let = p < 90 ? ds.DateNoTexte(paid) : "";
      const std::string part = p < 90 ? "" : ds.DateNoTexte(paid);
      const double payment = p < 90 ? amount : KyNbCh::FA(amount / 2, 2);
      entry(j, no, client, sales, amount, let, "", part, "");
      entry("J9", paid, bank, client, payment, "", let, "", part);
    }
    movements = posted;
  }
};

// The closing of a company of `movements` movements and its integration, in this process (a
// child of the benchmark's): {closing, buffer writing, buffer check, switch, integration seconds,
// buffer lines, lines posted, opening entries, closing peak, integration peak, movements}, or
// nothing when refused.
std::vector<double> CloseOnce(long movements) {
  Company company(movements);
  // The company taken anew, as a program starts on it.
  RecordFileService().FermeTout();
  SystemFileService().EcrireEnt("01", "BENCH", "N", "01/01/2024", "31/12/2024", "31/12/2023", "",
                                "F", "1");
  SystemFileService().ExisteEnt("01");
  company.d().DeclareFichiersCg();
  // What the posting of the company left in the heap goes back to the system: each part's peak
  // starts from what the process holds without it.
  ::malloc_trim(0);
  ResetPeak();
  // The check of the buffer starts with its first line.
  struct Horloge : ClotSuivi {
    std::chrono::steady_clock::time_point verification{};
    void Ligne(Passe, std::int32_t n, std::int32_t, const TampLigne&) override {
      if (n == 1) verification = std::chrono::steady_clock::now();
    }
  } horloge;
  const auto t0 = std::chrono::steady_clock::now();
  const ClotPreparation r = PrepareClotAn(company.d(), {"31/12/2024", "OD"}, horloge);
  const auto tp = std::chrono::steady_clock::now();
  if (r.etat != ClotPreparation::Prete) return bench::Failed("closing refused: " + r.message);
  BasculeClotAn(company.d());
  const auto t1 = std::chrono::steady_clock::now();
  const double closingPeak = bench::StatusMb("VmHWM");
  if (const char* keep = std::getenv("KY_BENCH_KEEP_BUFFER"); keep != nullptr && *keep != 0) {
    std::filesystem::copy_file(CheminTampCG(), keep,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ::malloc_trim(0);
  ResetPeak();
  ClotSuivi none;
  IntegResultat i;
  {
    UpdateNotices notices;
    i = IntegreTamp(company.d(), CheminTampCG(), {}, none);
  }
  const auto t2 = std::chrono::steady_clock::now();
  const double integrationPeak = bench::StatusMb("VmHWM");
  if (i.etat != IntegResultat::Integre) {
    return bench::Failed("the integration refused the buffer: " + i.message);
  }
  const auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  return {s(t0, t1),
          s(t0, horloge.verification),
          s(horloge.verification, tp),
          s(tp, t1),
          s(t1, t2),
          static_cast<double>(r.ouverture.lignes + r.copie.lignes),
          static_cast<double>(i.mouvements),
          static_cast<double>(r.ouverture.ecritures),
          closingPeak,
          integrationPeak,
          static_cast<double>(company.movements)};
}

// One size (state.range(0) movements) in a child process of its own, so that its peaks are its
// own.
void BM_Closing(benchmark::State& state) {
  const long movements = static_cast<long>(state.range(0));
  std::vector<double> f;
  for (auto _ : state) {
    // KY_BENCH_IN_PROCESS=1: in this process, for a profiler that does not follow a fork.
    bench::ChildRun c;
    if (bench::EnvOr("KY_BENCH_IN_PROCESS", 0) != 0) {
      c.figures = CloseOnce(movements);
      c.ok = !c.figures.empty();
      if (!c.ok) c.error = bench::FailureOr("the run gave no figures");
    } else {
      c = bench::RunInChild([movements] { return CloseOnce(movements); });
    }
    if (!c.ok || c.figures.size() < 11) {
      state.SkipWithError(c.ok ? "the run gave too few figures" : c.error.c_str());
      return;
    }
    f = c.figures;
  }
  state.counters["closing_seconds"] = f[0];
  state.counters["closing_movements_per_second"] = f[10] / f[0];
  state.counters["buffer_writing_seconds"] = f[1];
  state.counters["buffer_check_seconds"] = f[2];
  state.counters["switch_seconds"] = f[3];
  state.counters["buffer_lines"] = f[5];
  state.counters["integration_seconds"] = f[4];
  state.counters["integration_lines_per_second"] = f[6] / f[4];
  state.counters["lines"] = f[6];
  state.counters["opening_entries"] = f[7];
  state.counters["closing_peak_rss_mb"] = f[8];
  state.counters["integration_peak_rss_mb"] = f[9];
}

}  // namespace

int main(int argc, char** argv) {
  // One size given the former way.
  if (std::getenv("KY_BENCH_LINES") == nullptr && std::getenv("KY_BENCH_MOVEMENTS") != nullptr) {
    ::setenv("KY_BENCH_LINES", std::getenv("KY_BENCH_MOVEMENTS"), 1);
  }
  return ky::bench::RunAtLineSizes(argc, argv, {{"BM_Closing", BM_Closing}});
}

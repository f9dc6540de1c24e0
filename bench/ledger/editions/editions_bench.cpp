// The journal listings over a journal of 200,000 movements (KY_BENCH_MOVEMENTS): the journal
// edition of the whole year, month by month with the breakdown by column and account, printed
// to PDF (the pseudo-printer); and the search of an amount in every journal, which reads every
// movement once. The movements (entries of two: 411 debit, 706 credit, spread over 2024, one
// amount in a thousand equal to the amount sought) are written with their keys directly, without
// the posting service, so that the data builds in seconds. Counter `seconds` for each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/journals/editions/editions.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
#include "print/report/report_life.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

long EnvOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024
constexpr double kSought = 1234.56;

// Messages (where the PDF went) answered at once.
class Silent : public Object {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<Silent>("Message",
                       [](Silent&, std::span<Value>) { return Value(std::string("Ok")); });
      return m;
    }();
    return table;
  }
};

struct Journal : testing::CgCompany {
  long movements;
  long matches = 0;
  explicit Journal(long n) : CgCompany("ky_editions_bench"), movements(n) {
    RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 2000)));
    d().DeclareFichiersCg();
    testing::NouveauCompte(d(), "411000", false);
    testing::NouveauCompte(d(), "706000", false);
    testing::NouveauJournal(d(), "VT");
    testing::NouvelleColonne(d(), "VT", " 1", false);
    testing::NouvelleColonne(d(), "VT", " 2", false);
    std::mt19937 gen(4711);
    std::uniform_int_distribution<int> cents(1000, 500000);
    UpdateNotices notices;
    for (long i = 0; i < n; ++i) {
      const long entry = i / 2;
      const bool debit = i % 2 == 0;
      const std::int32_t jour = kFirstDay + static_cast<std::int32_t>(entry * 2 * 366 / n);
      // Both movements of an entry carry its amount.
      static double amount = 0;
      if (debit) amount = entry % 1000 == 7 ? kSought : cents(gen) / 100.0;
      if (amount == kSought) ++matches;
      d().Blank(CgFile::Ecrit);
      CgBuffers& b = d().buf;
      b.JALM = "O";
      b.CPTM = "O";
      b.CODJAM = testing::Fit("VT", 6);
      b.CAIM = "  ";
      b.NCM = testing::Fit(debit ? "411000" : "706000", 10);
      b.DATM = dates::Pack(jour);
      b.ORDM = PackOrdMvt(entry + 1, 3);
      b.NOMVTM = PackOrdMvt(debit ? 1 : 2, 2);
      b.NOCOLM = debit ? " 1" : " 2";
      b.COLCENTM = "N";
      b.CODNATM = testing::Fit("FA", 6);
      b.SENSM = debit ? "D" : "C";
      b.INDM = "N";
      b.MTM = KyNbCh::MKD(amount);
      b.NOPM = testing::Fit("F" + std::to_string(100000 + entry), 15);
      b.MTDEVM = KyNbCh::MKD(0);
      b.PREMLIBM = b.DERNLIBM = std::string(3, '\0');
      d().Cree(CgFile::Ecrit);
    }
  }
};

Journal& Shared() {
  static Journal journal(EnvOr("KY_BENCH_MOVEMENTS", 200000));
  return journal;
}

void Screen() {
  KyDec kd;
  Display::Get().InstallMemoryScreen(120, 40);
  ControlRef main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
  Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  kd.NbPageAvAttente() = 0;
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  KyEdition::SetPreview({nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr});
  kd.DllMessage() = std::make_shared<Silent>();
}

// The twelve months of 2024 of journal VT, with the breakdown, printed to PDF.
void BM_JournalEdition(benchmark::State& state) {
  Journal& j = Shared();
  Screen();
  CgData& d = j.d();
  KyImp imp;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    report::Imp().ModesDemandes = "[Imprimante]";
    imp.OuvEdt("Edition Journaux Auxiliaires", {.NumPage = true, .PasChoixMode = true});
    for (int m = 1; m <= 12; ++m) {
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Ja), testing::Fit("VT", 6), d.NF(CgFile::Ja), trouve);
      const std::string mois = KyNbCh::FZeroDev(m, 2) + "/2024";
      std::string mode = "D";
      EdtJaMois(d, TitreJournalMois(d.buf.CODJA, d.buf.NOMJA, mois), mode, mois, "", false, true,
                false);
    }
    imp.EdtFin(true);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    fs::remove_all(fs::path(j.dir) / "01" / "Editions");
    state.ResumeTiming();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(j.movements) / per;
}
BENCHMARK(BM_JournalEdition)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The search of an amount over every movement of the company.
void BM_AmountSearch(benchmark::State& state) {
  Journal& j = Shared();
  Screen();
  double seconds = 0;
  std::int32_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string lignes = LignesRechMontant(j.d(), "1234.56");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    found = BracketListService().NbListe(lignes);
  }
  if (found != j.matches) state.SkipWithError("the search missed movements");
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(j.movements) / per;
  state.counters["found"] = found;
}
BENCHMARK(BM_AmountSearch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// The rebuild of the indexes of a company's movements from the data file alone, against the
// insertion of the same keys through the engine one by one, as the updates do.
//
// One company in a folder under the temporary folder, removed when the run ends, however it ends
// (bench_folder.h); its movement file holds KY_BENCH_MVTS movements
// (default 10^6): 500 accounts, dates over two years, increasing order numbers, a piece number
// on every movement and a second one on one in four. Each benchmark runs once and reports its
// time in seconds and the movements handled per second.
//   Rebuild         the rebuild program's work on the movement file (compaction, the six
//                   indexes written aside, put in place): indexes declared, not opened.
//   EngineInsert    the six indexes emptied, then every key of every movement inserted with
//                   InsP/InsS in record order, each insertion written through.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/bench_folder.h"
#include "system/dict/Dictionnaire.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"

namespace {

using namespace ky;

std::size_t EnvOr(const char* name, std::size_t dflt) {
  const char* v = std::getenv(name);
  return v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : dflt;
}

class App : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  CgData data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      AddCgCodecMembers(m, [](Object& self) -> CgData& { return static_cast<App&>(self).data; });
      AddCgRebuildMembers(m);
      return m;
    }();
    return t;
  }
};

std::string Fit(std::string v, std::size_t w) {
  v.resize(w, ' ');
  return v;
}

struct Company {
  std::string dir;
  std::shared_ptr<App> app = std::make_shared<App>();
  std::shared_ptr<KyS> kys = std::make_shared<KyS>();
  std::size_t n = 0;

  static Company& Get() {
    static Company c = Make();
    return c;
  }

  static Company Make() {
    Company c;
    c.n = EnvOr("KY_BENCH_MVTS", 1000000);
    c.dir = ky::bench::BenchFolder("kyrecons");
    std::filesystem::create_directories(c.dir + "/01");
    std::filesystem::create_directories(c.dir + "/Syst");
    KyDec kd;
    kd.DirFich() = c.dir + "/";
    kd.DirFichSyst() = c.dir + "/Syst/";
    kd.Cp() = "01";
    kd.DirEnt() = c.dir + "/01/";
    kd.DllApl() = c.app;
    CgData& d = c.app->data;
    d.DeclareFichiersCg();
    RecordFileService rf;
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> account(0, 499), day(0, 729);
    for (std::size_t e = 1; e <= c.n; ++e) {
      d.Blank(CgFile::Ecrit);
      d.buf.JALM = "O";
      d.buf.CPTM = "O";
      d.buf.CODJAM = Fit("VT", 6);
      d.buf.NCM = Fit("411" + std::to_string(1000 + account(gen)), 10);
      d.buf.DATM = KyNbCh::CNA(45000 + day(gen), 3);
      d.buf.ORDM = KyNbCh::CNA(static_cast<std::int64_t>(e / 4 + 1), 3);
      d.buf.NOMVTM = KyNbCh::CNA(static_cast<std::int64_t>(e % 4 + 1), 2);
      d.buf.SENSM = e % 2 ? "D" : "C";
      d.buf.MTM = KyNbCh::MKD(100.0 + static_cast<double>(e % 1000));
      d.buf.NOPM = Fit("F" + std::to_string(e), 15);
      d.buf.ANOPM = Fit(e % 4 == 0 ? "CHQ" + std::to_string(e) : "", 15);
      rf.EcrireFichier(d.NF(CgFile::Ecrit), static_cast<std::int32_t>(e),
                       d.RecordOf(CgFile::Ecrit));
    }
    rf.FermeTout();
    return c;
  }
};

void Report(benchmark::State& state, double seconds, std::size_t n) {
  state.counters["seconds"] = seconds;
  state.counters["movements_per_second"] = static_cast<double>(n) / seconds;
}

void Rebuild(benchmark::State& state) {
  Company& c = Company::Get();
  for (auto _ : state) {
    RecordFileService().FermeTout();
    KyBa::DeclarationSeule(true);
    c.app->data.DeclareFichiersCg();
    c.kys->OuvS();
    const auto t0 = std::chrono::steady_clock::now();
    ResultatRecons r = ReconstruitFichiers({"01ECRIT.DAT"}, {}, c.app);
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    if (!r.refus.empty()) state.SkipWithError(r.refus[0].c_str());
    Report(state, dt.count(), c.n);
  }
}
BENCHMARK(Rebuild)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void EngineInsert(benchmark::State& state) {
  Company& c = Company::Get();
  for (auto _ : state) {
    RecordFileService rf;
    rf.FermeTout();
    CgData& d = c.app->data;
    d.DeclareFichiersCg();
    KyBa ba;
    const CgFileDesc& f = CgDesc(CgFile::Ecrit);
    for (CgIndex i : f.indexes) ba.Tuer(d.NBa(i));
    const std::int16_t nf = d.NF(CgFile::Ecrit);
    const auto t0 = std::chrono::steady_clock::now();
    std::string rec;
    for (std::int32_t e = 1; e <= static_cast<std::int32_t>(c.n); ++e) {
      rf.LireFichier(nf, e, rec);
      for (CgIndex i : f.indexes) {
        for (const std::string& k : CgData::Keys(i, rec)) {
          if (CgDesc(i).primary) {
            std::int32_t got = 0;
            ba.InsP(d.NBa(i), k, 0, got);
          } else {
            ba.InsS(d.NBa(i), k, e);
          }
        }
      }
    }
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    Report(state, dt.count(), c.n);
  }
}
BENCHMARK(EngineInsert)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

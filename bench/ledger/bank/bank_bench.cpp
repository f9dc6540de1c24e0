// The bank's keyword rules applied to a statement of 100,000 lines against 500 rules: the whole
// reading of the statement file (lines cut into columns, dates and amounts read, the rules and
// the long numbers on each label, the date sought in the label, the operations ordered by label,
// then the rules, account names and VAT of every line once more), and the second pass alone, as
// the grid runs it after a new rule. Figures in lines a second of wall time.
//
// The rules are those of a bank kept for years: 500 keywords, of which each label meets one or
// two; the chart is held in memory, as the run's lookup holds the accounts it has found. No peer:
// no other program reads these files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ledger/interface/bank/bank.h"
#include "platform/dates/DateService.h"

namespace {

using namespace ky;

constexpr int kLignes = 100'000;
constexpr int kRegles = 500;

std::string Mot(int i) {
  static const char* const racines[] = {"CARREFOUR", "LECLERC", "SNCF",   "EDF",   "URSSAF",
                                        "ORANGE",    "TOTAL",   "AMAZON", "DGFIP", "LOYER"};
  return std::string(racines[i % 10]) + std::to_string(i / 10);
}

BanqueContexte Contexte() {
  BanqueContexte c;
  c.banque.CBQ = "BQ1   ";
  c.banque.NCBQ = "512000";
  c.banque.ColDateBQ = 1;
  c.banque.ColLibBQ = 2;
  c.banque.ColMtsOuDebBQ = 3;
  c.banque.ColCredBQ = 4;
  c.banque.TNBQ = 2000;
  c.banque.NCTvaBSBQ = "445660";
  c.banque.NCTvaImmoBQ = "445620";
  DateService ds;
  c.debutExer = ds.DateTexteNo("01/01/2024");
  c.finExer = ds.DateTexteNo("31/12/2024");
  for (int i = 0; i < kRegles; ++i) {
    RegleBQ r;
    r.NoEBQ = std::to_string(1000 + i);
    r.MotsEIB = Mot(i);
    r.SupMotsEIB = i % 3 == 0;
    r.CNatDocEIB = i % 2 ? "FC" : "";
    r.NCEIB = i % 4 == 0 ? "" : (i % 2 ? "606100" : "706000");
    c.regles.push_back(r);
  }
  c.compte = [](const std::string& no) {
    static const std::map<std::string, CompteBQ> plan = {{"606100", {true, "Fournitures", "TN"}},
                                                         {"706000", {true, "Prestations", "TN"}}};
    const auto it = plan.find(no);
    return it == plan.end() ? CompteBQ{} : it->second;
  };
  return c;
}

std::string Releve() {
  std::mt19937 alea(20261215);
  std::string f;
  for (int i = 0; i < kLignes; ++i) {
    const int j = static_cast<int>(alea() % (kRegles + 50));  // some labels meet no rule
    const int jour = 1 + static_cast<int>(alea() % 28), mois = 1 + static_cast<int>(alea() % 12);
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/2024", jour, mois);
    f += date;
    f += ";PAIEMENT CB ";
    f += j < kRegles ? Mot(j) : "DIVERS" + std::to_string(j);
    f += " 4512789612345678 PARIS;";
    const std::string montant =
        std::to_string(1 + alea() % 5000) + "," + std::to_string(10 + alea() % 90);
    if (alea() % 3 == 0) {
      f += ";" + montant + "\n";
    } else {
      f += montant + ";\n";
    }
  }
  return f;
}

void BM_LectureReleve(benchmark::State& state) {
  const BanqueContexte c = Contexte();
  const std::string f = Releve();
  std::size_t lues = 0;
  for (auto _ : state) {
    const LectureReleve r = LitReleve(c, f);
    if (!r.Acceptee()) state.SkipWithError("statement refused");
    lues += r.lignes.size();
    benchmark::DoNotOptimize(r.lignes.data());
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lues), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LectureReleve)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReglesSurLaTable(benchmark::State& state) {
  const BanqueContexte c = Contexte();
  const std::vector<LigneBQ> lue = LitReleve(c, Releve()).lignes;
  std::size_t lignes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<LigneBQ> table = lue;
    state.ResumeTiming();
    MotsClesLignes(c, table);
    lignes += table.size();
    benchmark::DoNotOptimize(table.data());
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lignes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReglesSurLaTable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

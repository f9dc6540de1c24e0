// The bank's keyword rules applied to a statement of 100,000 lines against 500 rules: the whole
// reading of the statement file (lines cut into columns, dates and amounts read, the rules and
// the long numbers on each label, the date sought in the label, the operations ordered by label,
// then the rules, account names and VAT of every line once more), and the second pass alone, as
// the grid runs it after a new rule. Figures in lines a second of wall time.
//
// The rules are those of a bank kept for years: 500 keywords, of which each label meets one or
// two; the chart is held in memory, as the run's lookup holds the accounts it has found. No peer:
// no other program reads these files.
//
// Then a statement of any size taken the whole way: written into a file under TMPDIR, read from
// it, its table put on disk, put into the grid as the grid opens on it (its lines asked of the
// table, its matrix laid out and the page images of its window drawn) and, in BM_ReleveIntegre,
// posted into a company (the table's resume file, the interface buffer written and synced,
// verified and posted entry by entry, the resume file deleted). The sizes, in lines, come from the
// flag
// --lines=N[,N...] (or KY_BENCH_LINES): 10,000 and 100,000 by default; --lines=1000000 for a
// million. One run a size; each part's rate is given apart, and the whole. Each size runs in a
// process of its own (the statement made there, as the program reads it from its file), which
// reports its peak resident memory (`peak_rss_mb`), and the peak once the statement is read
// (`reading_peak_rss_mb`: the reading holds the file and its operations at once, the grid and the
// posting the lines in hand).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "bench/support/ledger_company.h"
#include "bench/support/line_sizes.h"
#include "bench/support/peak_child.h"
#include "ledger/core/CgData.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/bank_post.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "platform/screen/services.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "ui/choice/choice_procs.h"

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

// The statement's lines, handed to `sortie` a line at a time.
template <typename Sortie>
void Releve(long lignes, Sortie&& sortie) {
  std::mt19937 alea(20261215);
  std::string f;
  for (long i = 0; i < lignes; ++i) {
    f.clear();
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
    sortie(f);
  }
}

std::string Releve(long lignes = kLignes) {
  std::string tout;
  Releve(lignes, [&tout](const std::string& l) { tout += l; });
  return tout;
}

// The statement written into a file of the benchmark's folder (under TMPDIR), as the bank gives
// it to the program.
std::string FichierReleve(long lignes) {
  const std::string chemin = bench::BenchFolder("ky_bank_releve") + "/releve.csv";
  std::FILE* f = std::fopen(chemin.c_str(), "wb");
  if (f == nullptr) return {};
  Releve(lignes, [f](const std::string& l) { std::fwrite(l.data(), 1, l.size(), f); });
  return std::fclose(f) == 0 ? chemin : std::string();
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

// Company 01 with the chart the rules name, the bank's account and its journal IBQ1.
struct Societe : bench::ScratchCompany {
  Societe() : ScratchCompany("ky_bank_bench") {
    UpdateNotices notices;
    for (const char* a : {"512000", "606100", "706000", "445660", "445620", "445710", "627810"}) {
      testing::NouveauCompte(d(), a, false);
    }
    // The document nature the rules give.
    d().Blank(CgFile::DOCG);
    d().buf.CODOCG = testing::Fit("FC", 6);
    d().buf.NOMDOCG = testing::Fit("FACTURE FOURNISSEUR", 30);
    d().buf.SENSDOCG = "N";
    d().buf.ECHDOCNBJ = "   ";
    d().buf.ECHDOCMODE = d().buf.ECHDOCLE = d().buf.ECHDOCJA = "  ";
    d().Cree(CgFile::DOCG);
    testing::NouveauJournal(d(), "IBQ1");
    testing::NouvelleColonne(d(), "IBQ1", " D", false);
  }
};

// The statement read from its file, its table put on disk, then put into the grid as it opens on
// it (the grid asking the table for its lines); the seconds of each.
struct Grille {
  TableBQ table;
  double lecture = 0, grille = 0;
  double picLecture = 0;  // the peak resident memory once the statement is read, MB
  std::string refus;      // why the reading refused the statement, when it did
};
void DansLaGrille(const BanqueContexte& c, const std::string& chemin, Grille& g) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    const LectureReleve r = LitFichierReleve(c, chemin, [&g](LigneBQ&& l) { g.table.Ajoute(l); });
    if (!r.Acceptee()) {
      g.refus = "the reading refused the statement: " + r.erreurs.front().Texte();
      return;
    }
  }
  const auto t1 = std::chrono::steady_clock::now();
  g.picLecture = bench::StatusMb("VmHWM");
  {
    KyDec kd;
    ScrollBarHelper::VidePages();
    std::string entete = EnteteGrilleBQ();
    BracketListService bl;
    bl.AdjTList(entete, bl.Crelist({"D", "7", "No", "NF"}));
    const TableBQ& table = g.table;
    choice::List().Source = [&table](std::int32_t n) { return LigneGrilleBQ(table.Ligne(n)); };
    choice::List().NbSource = table.Nombre();
    choice::InitMat(entete, kd.GrisTresClair(), kd.Bleu(), table.Nombre());
    choice::RemplitMat("[]", false, "[]");
    float h = 30 * 240.0f;
    choice::MemPagesMat(h, "");
    choice::AffLigneMat(1, true, false, false);
  }
  const auto t2 = std::chrono::steady_clock::now();
  g.lecture = std::chrono::duration<double>(t1 - t0).count();
  g.grille = std::chrono::duration<double>(t2 - t1).count();
}

// The failure of a statement of `n` lines whose grid does not hold them all.
std::vector<double> GrilleIncomplete(const Grille& g, long n) {
  if (!g.refus.empty()) return bench::Failed(g.refus);
  return bench::Failed("the grid holds " + std::to_string(g.table.Nombre()) + " lines, not the " +
                       std::to_string(n) + " of the statement");
}

void Ecran() {
  KyDec kd;
  Display::Get().InstallMemoryScreen(100, 40);
  ControlRef main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
}

void BM_ReleveDansLaGrille(benchmark::State& state) {
  Ecran();
  const long n = static_cast<long>(state.range(0));
  const BanqueContexte c = Contexte();
  double lecture = 0, grille = 0, peak = 0, picLecture = 0;
  for (auto _ : state) {
    const bench::ChildRun r = bench::RunInChild([&c, n]() -> std::vector<double> {
      Grille g;
      DansLaGrille(c, FichierReleve(n), g);
      if (static_cast<long>(g.table.Nombre()) != n) return GrilleIncomplete(g, n);
      return {g.lecture, g.grille, g.picLecture};
    });
    if (!r.ok || r.figures.size() < 3) {
      state.SkipWithError(r.ok ? "the run gave too few figures" : r.error.c_str());
      break;
    }
    lecture += r.figures[0];
    grille += r.figures[1];
    peak = std::max(peak, r.peak_mb);
    picLecture = std::max(picLecture, r.figures[2]);
  }
  const double lignes = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["reading_lines_per_second"] = lignes / lecture;
  state.counters["grid_lines_per_second"] = lignes / grille;
  state.counters["lines_per_second"] = lignes / (lecture + grille);
  state.counters["peak_rss_mb"] = peak;
  state.counters["reading_peak_rss_mb"] = picLecture;
}

void BM_ReleveIntegre(benchmark::State& state) {
  Ecran();
  const long n = static_cast<long>(state.range(0));
  BanqueContexte c = Contexte();
  c.banque.NCBQ = "512000";
  c.banque.CalTvaBQ = true;
  double lecture = 0, grille = 0, integration = 0, peak = 0, picLecture = 0;
  std::int32_t mouvements = 0;
  for (auto _ : state) {
    const bench::ChildRun r = bench::RunInChild([&c, n]() -> std::vector<double> {
      Societe s;
      Grille g;
      DansLaGrille(c, FichierReleve(n), g);
      if (static_cast<long>(g.table.Nombre()) != n) return GrilleIncomplete(g, n);
      const auto t0 = std::chrono::steady_clock::now();
      // The lines no rule gave an account get theirs typed into the grid.
      g.table.ParBlocs([&c](std::vector<LigneBQ>& bloc) {
        for (LigneBQ& l : bloc) {
          if (l.compte.empty()) CompteLigneBQ(c, l, "606100");
        }
      });
      ResultatBanque res;
      {
        UpdateNotices notices;
        IntegSuivi rien;
        res = IntegreTable(s.d(), c.banque, "IBQ1", LignesBQ::De(g.table), rien);
      }
      const auto t1 = std::chrono::steady_clock::now();
      if (res.etat != ResultatBanque::Integre) {
        return bench::Failed("the integration refused the statement: " + res.message);
      }
      return {g.lecture, g.grille, std::chrono::duration<double>(t1 - t0).count(),
              static_cast<double>(res.integration.mouvements), g.picLecture};
    });
    if (!r.ok || r.figures.size() < 5) {
      state.SkipWithError(r.ok ? "the run gave too few figures" : r.error.c_str());
      break;
    }
    lecture += r.figures[0];
    grille += r.figures[1];
    integration += r.figures[2];
    mouvements = static_cast<std::int32_t>(r.figures[3]);
    peak = std::max(peak, r.peak_mb);
    picLecture = std::max(picLecture, r.figures[4]);
  }
  const double lignes = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["reading_lines_per_second"] = lignes / lecture;
  state.counters["grid_lines_per_second"] = lignes / grille;
  state.counters["posting_lines_per_second"] = lignes / integration;
  state.counters["lines_per_second"] = lignes / (lecture + grille + integration);
  state.counters["movements"] = mouvements;
  state.counters["peak_rss_mb"] = peak;
  state.counters["reading_peak_rss_mb"] = picLecture;
}

}  // namespace

int main(int argc, char** argv) {
  return ky::bench::RunAtLineSizes(
      argc, argv,
      {{"BM_ReleveDansLaGrille", BM_ReleveDansLaGrille}, {"BM_ReleveIntegre", BM_ReleveIntegre}});
}

// The menu is read and its tree rebuilt at every turn of the main loop: reading a menu file of
// 500 entries, building the tree and drawing it should stay well under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_folder.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shell/menu/Menu.h"

namespace {

using namespace ky;

// 25 groups of 20 programs, each with its shortcut.
std::string WriteMenu() {
  std::string root = ky::bench::BenchFolder("ky_menu_bench_");
  std::filesystem::create_directories(root + "/Cg/Menu");
  std::ofstream out(root + "/Cg/Menu/Cg.Men", std::ios::binary);
  out << "Menu\r\nEcrit\r\nEcritures\r\n\r\n";
  for (int g = 1; g <= 25; ++g) {
    out << (g > 1 ? "," : "") << "[Groupe " << g << ",1\r\n";
    for (int p = 1; p <= 20; ++p) {
      out << ",[Programme " << g << "-" << p << ",@Prog" << g << "_" << p << ",Z" << g << "X" << p
          << "]\r\n";
    }
    out << "]\r\n";
  }
  return root;
}

void BM_MenuBuildAndDraw(benchmark::State& state) {
  const std::string root = WriteMenu();
  Display& d = Display::Get();
  d.InstallMemoryScreen(120, 50);
  KyDec kd;
  kd.FApp() = d.MainWindow();
  kd.KyF() = d.MainWindow()->Find("KyP");
  kd.DirProg() = root + "/Cg/";
  kd.NomApp() = "Cg";
  KYTreeView tv;
  for (auto _ : state) {
    std::string joined;
    ChargeMenu(joined);
    ControlRef tree = d.MainWindow()->Find("Menu");
    tv.DefTreeView(tree, ListeImagesMenu());
    Menu() = EtatMenu{};
    std::int32_t larg = 0, nbmax = 0, nodes = 0, groups = 0;
    ArbreMenu(ListeMenu(joined), "[0]", "", larg, 0, nbmax, nodes, groups);
    tree->width = 100 * 120;
    tree->height = 40 * 240;
    tree->visible = true;
    tv.SelectionNoeud("[0,20,1]");
    d.Refresh();
    benchmark::DoNotOptimize(nodes);
  }
  RecordFileService().FermeTout();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_MenuBuildAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

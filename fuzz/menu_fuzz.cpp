// Menu files: any application menu file is loaded and its tree built on the in-memory screen, or
// refused on the anomaly road; never a crash, whatever its depth or size.
#include <string>

#include "fuzz/harness.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "shell/menu/Menu.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/treeview/KYTreeView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 64 * 1024) return 0;
  fuzz::Road();
  fuzz::Reset();
  static bool screen = [] {
    Display::Get().InstallMemoryScreen(100, 40);
    KyDec kd;
    ControlRef main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
    return true;
  }();
  (void)screen;
  KyDec kd;
  kd.DirProg() = fuzz::Scratch() + "/Cg/";
  kd.NomApp() = "Cg";
  kd.CodeAplSpecif() = "QRT";
  fuzz::WriteBytes(fuzz::Scratch() + "/Cg/Menu/Cg.Men", fuzz::Text(data, size));
  Menu() = EtatMenu{};
  KYTreeView tv;
  ControlRef tree = Display::Get().MainWindow()->Find("Menu");
  ListeImagesMenu() = std::make_shared<ImageList>();
  tv.DefTreeView(tree, ListeImagesMenu());
  try {
    std::string l;
    ChargeMenu(l);
    std::int32_t larg = 0, nbmax = 0, nodes = 0, groups = 0;
    ArbreMenu(ListeMenu(l), "[0]", "", larg, 360, nbmax, nodes, groups);
    KY_FUZZ_CHECK(nodes >= 1 && groups >= 1);
  } catch (const fuzz::RoadEnd&) {
  } catch (const KyError&) {
  }
  RecordFileService().FermeTout();
  return 0;
}

// The start of a run: the application recorded in the shared context, the main window with its
// events, the refusal of a second instance, and the start-up screen with the logo and the
// confirmation of the working date.
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/text_fit.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/window/anomaly_window.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "shell/shell_state.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/KYAffichage.h"

namespace ky {

void RunMainLoop(KyApplication& app, std::string choix);  // app_loop.cpp

namespace {

// The logo of an application: the lines of its text picture "Menu/<app>.txt" (CP1252), each
// line a row of cells; an empty picture when the file is missing.
CellBuffer LoadLogo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::size_t width = 0;
  for (std::string line; in && std::getline(in, line);) {
    line.resize(TrimEndView(line, ByteSet(" \r")).size());
    width = std::max(width, line.size());
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  CellBuffer logo(static_cast<int>(width), static_cast<int>(lines.size()));
  TextStyle style;
  style.fore = KyDec().Bleu();
  style.bold = true;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    logo.PutText(0, static_cast<int>(r), lines[r], style);
  }
  return logo;
}

// The program directory: the parent of the launcher's folder, with "/" at its end.
std::string ProgramDirectory(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::filesystem::path parent =
      std::filesystem::path(WithoutTrailingSeparators(path)).parent_path();
  std::string dir = parent.empty() ? std::string(".") : parent.string();
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

ObjectRef KyApplication::InstanceKyApplication() { return shared_from_this(); }

void KyApplication::Application(const ObjectRef& Apl, const std::string& A,
                                const std::string& PrProg, const ObjectRef& AplExe,
                                const ObjectRef& FOrig, const std::string& InitProg,
                                const std::string& LFichCom) {
  KyDec kd;
  auto& st = shell::TheState();
  st.prog_reader = PrProg;
  st.closing = false;
  kd.AbandonSaisie() = false;
  // 1. The application in the shared context.
  kd.DllApl() = Apl;
  kd.FLancApp() = FOrig;
  kd.NomApp() = A;
  kd.LFichCommun() = LFichCom;
  // 2. The main window with its events, and its entry surface.
  ControlRef window = Display::Get().MainWindow();
  kd.FApp() = window;
  kd.KyF() = window->Find("KyP");
  Display::Get().SetSink(std::make_shared<MainWindowEvents>());
  if (st.install_anomaly_window) st.install_anomaly_window();
  // The caption names the current company from the register until its values are read.
  KySaisie::SetNomEntreprise([](const std::string& code) {
    for (const CompanyRecord& r : SystemFileService().Entreprises()) {
      if (r.code == code) return r.name;
    }
    return std::string();
  });
  // 3. A second instance of the launcher goes no further.
  if (AsBool(shell::Call(AplExe, "PrevInstance"))) {
    shell::Message("Information", "Application " + AsText(shell::Call(AplExe, "Title")),
                   "Le Logiciel @" + AsText(shell::Call(AplExe, "EXEName")) +
                       "@ est déjà ~@Actif~@ sur ce poste. Nous allons Fermer cette nouvelle "
                       "instance. Veuillez@ Reprendre@, ensuite, l'instance précédente dans son "
                       "terminal."_cp);
    return;
  }
  // 4. The start-up screen.
  std::string choix;
  EcranLogo(A, AsText(shell::Call(AplExe, "Path")), choix);
  // 5. The application's own opening member, when it names one.
  if (!InitProg.empty()) {
    shell::Call(shell::SystemFiles(), "ActualiseEnt");
    ky::CallByName(Apl, InitProg);
  }
  // 6. The main loop.
  RunMainLoop(*this, choix);
}

void KyApplication::EcranLogo(const std::string& NomApp, const std::string& Path,
                              std::string& choix) {
  KyDec kd;
  KySaisie ks;
  KYAffichage aff;
  // 1. The program directory. No process-wide change of directory: every path is composed
  // from DirProg.
  kd.DirProg() = ProgramDirectory(Path);
  // 2. A clean window. The main window is the whole terminal, always maximised: it is cleared,
  // never shrunk.
  ControlRef window = shell::MainWindow();
  ControlRef surface = shell::Surface();
  window->visible = false;
  aff.ReduireFeuille(*surface);
  aff.EffaceImage(*window);
  ks.InitKyF();
  if (ControlRef icon = window->Find("IconeAppl")) window->SetProperty("Icon", ObjectRef(icon));
  kd.AppEnCours() = "Logo";
  if (ControlRef toolbar = window->Find("BarreOutils")) {
    toolbar->visible = false;
    toolbar->height = 0;
  }
  // 3. The caption.
  window->caption = "Logiciel " + NomApp + " - Quorvane";
  // 4. The logo, above four text lines for the date; the surface is centred in the window.
  ControlRef logo = window->Find("ImageLogo");
  if (!logo) {
    logo = window->AddNew(ControlKind::kImage, "ImageLogo");
    logo->visible = false;
  }
  Picture picture(LoadLogo(kd.DirProg() + "Menu/" + NomApp + ".txt"));
  logo->SetPicture(&picture);
  const std::string today = AsText(shell::Call(shell::Dates(), "DateJour"));
  const auto question = [](const std::string& date) {
    return "Confirmez la Date " +
           AsText(shell::Call(shell::Dates(), "TexteValeurDate",
                              {shell::Call(shell::Dates(), "ValeurDate", {date})}));
  };
  const std::string label = question(today);
  const std::string help = "Dans toute l'Application : Alt+C Aide Clavier - Alt+A Aide";
  // The surface is wide enough for the date line and its help, whatever the logo.
  const int columns = std::max<int>(picture.cells.Columns(),
                                    static_cast<int>(std::max(label.size() + 12, help.size())) + 4);
  aff.Largeur(*surface, columns * metrics::kTwipsPerColumn, false);
  aff.Hauteur(*surface, picture.Height() + ks.WinLigne(4), false);
  CellBuffer& image = surface->Image();
  image.Blit(picture.cells, (image.Columns() - picture.cells.Columns()) / 2, 0);
  ks.Centrage(kd.KyF(), 0);
  window->visible = true;
  // 5–6. The date line at the fourth line from the bottom, centred, with its help below.
  ks.AffPos(ks.NbLigne() - 3, 1);
  std::string fields = "[@NReDim,[DateLog," + label + ",D,,,C]]";
  ks.Mates(fields);
  ks.MesSR("DateLog", "Bleu", help, false, false);
  // 7. The date: one Enter takes it, today's or another typed (an impossible date is edited
  // again in the field).
  std::string date = today;
  std::int16_t tr = 0;
  ks.Sai("DateLog", date, tr, false, "[]", "B");
  // 8. The date as edited, whatever the key. Leaving upwards, or an abandon (a close request
  // while the date waits, which ends the field with no key), ends the run before its first turn.
  kd.Dat() = date;
  if (kd.AbandonSaisie() || EstRetour(tr)) {
    choix = "Sortir";
    return;
  }
  // 9. The toolbar again, the window without its background picture.
  if (ControlRef toolbar = window->Find("BarreOutils")) toolbar->visible = true;
  window->SetPicture(nullptr);
  choix = "ChoixEnt";
}

}  // namespace ky

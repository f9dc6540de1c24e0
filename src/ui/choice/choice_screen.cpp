// The list controls of the main window, boxes of text on cells, and the progress window.
#include "ui/choice/choice_screen.h"

#include <algorithm>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {

constexpr double kCol = metrics::kTwipsPerColumn;
constexpr double kRow = metrics::kTwipsPerRow;

std::vector<std::string_view> LinesOf(std::string_view t) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      lines.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  lines.push_back(t.substr(start));
  return lines;
}

struct Progress {
  ControlRef window;
  ControlRef bar;
  std::int32_t max = 0;
  std::int32_t value = 0;
  int shown_percent = -1;
};

Progress& Prog() {
  static Progress p;
  return p;
}

void DrawProgress() {
  Progress& p = Prog();
  if (!p.window) return;
  int percent = p.max > 0 ? static_cast<int>(static_cast<std::int64_t>(p.value) * 100 / p.max) : 0;
  if (percent == p.shown_percent) return;
  p.shown_percent = percent;
  CellBuffer& cells = p.bar->Image();
  cells.Clear(BlankCell(kWhite));
  int filled = cells.Columns() * percent / 100;
  cells.FillRect(0, 0, filled, 1, 0x800000);
  std::string label = std::to_string(percent) + " %";
  cells.PutText(std::max(0, (cells.Columns() - static_cast<int>(label.size())) / 2), 0, label,
                TextStyle{0x808080});
  Display::Get().Refresh();
}

// What the list keeps of the program state when no shell keeps it (see SaveMainWindow).
struct SavedState {
  std::string app_en_cours;
  ObjectRef surface;
};

std::vector<SavedState>& Saved() {
  static std::vector<SavedState> saved;
  return saved;
}

bool ShellHas(const char* member) {
  KyDec kd;
  return kd.DllApplication() && kd.DllApplication()->HasMember(member);
}

}  // namespace

Control& MainWin() {
  KyDec kd;
  if (auto* c = dynamic_cast<Control*>(kd.FApp().get())) return *c;
  return *Display::Get().MainWindow();
}

Control& Ctl(std::string_view name, int index) {
  Control& w = MainWin();
  ControlRef c = w.Find(name, index);
  if (!c) {
    throw KyError(kErrBadArgument, "Contrôle"_cp + " " + std::string(name) + " absent", "KyChoix");
  }
  return *c;
}

Control* Surface() {
  KyDec kd;
  return dynamic_cast<Control*>(kd.KyF().get());
}

void FrameOnSurface() {
  Control* s = Surface();
  ControlRef frame = MainWin().Find("CChoix");
  if (s == nullptr || !frame || frame->Parent() == s) return;
  s->Add(frame);
}

void BoxText(Control& f, std::int32_t fill, std::int32_t text, const std::string& t, double l,
             double c, double larg, double h, const std::string& align) {
  CellBuffer& cells = f.Image();
  CellRect r = SnapRect(c, l, larg, h);
  if (fill != -1) cells.FillRect(r.c0, r.r0, r.c1, r.r1, fill);
  if (t.empty()) return;
  std::vector<std::string_view> lines = LinesOf(t);
  int rows = r.r1 - r.r0;
  int row = r.r0 + std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  const int width = r.c1 - r.c0;
  TextStyle style{text, f.font.bold, f.font.italic, f.font.underline};
  for (std::string_view line : lines) {
    const int n = static_cast<int>(line.size());
    int column = r.c0;
    if (align == "D") {
      column = r.c0 + std::max(0, width - n);
    } else if (align == "C") {
      column = r.c0 + std::max(0, (width - n) / 2);
    }
    cells.PutText(column, row++, line, style);
  }
}

void ClearPicture(Control& p) { p.ClearImage(); }

void ShrinkSurface(Control& f) {
  KyDec kd;
  f.ClearImage();
  f.width = 0;
  f.height = 0;
  f.current_x = 0;
  f.current_y = 0;
  kd.PosX() = 0;
  kd.PosY() = 0;
}

void Repaint() { Display::Get().Refresh(); }

void SaveMainWindow() {
  KyDec kd;
  if (ShellHas("EmpileFeuilleAppl")) {
    CallByName(kd.DllApplication(), "EmpileFeuilleAppl");
    return;
  }
  KySaisie().MemEcrSais();
  Saved().push_back({kd.AppEnCours(), kd.KyF()});
}

void RestoreMainWindow() {
  KyDec kd;
  if (ShellHas("DepileFeuilleAppl")) {
    CallByName(kd.DllApplication(), "DepileFeuilleAppl");
    return;
  }
  if (!Saved().empty()) {
    kd.KyF() = Saved().back().surface;
    kd.AppEnCours() = Saved().back().app_en_cours;
    Saved().pop_back();
  }
  KySaisie ks;
  ks.ResEcrSais();
  ks.VideClavierVirtuel();
  MainWin().SetProperty("Icon", Ctl("IconeAppl").Property("Picture"));
}

void SetInnerHeight(Control& f, double t) { f.height = t + (f.height - f.ScaleHeight()); }

void SetInnerWidth(Control& f, double t) {
  f.width = std::min(Display::Get().ScreenWidth(), t + (f.width - f.ScaleWidth()));
}

void WaitForEnter() { KySaisie().Attente(); }

void ShowFirstLineNotice() {
  // The notice of the first line: what the up arrow and page down do there.
  static const PictureRef notice = [] {
    KyDec kd;
    const std::string text =
        " Première Ligne : Flèche Haut pour Abandonner, Page Bas pour la Dernière Ligne "_cp;
    CellBuffer cells(static_cast<int>(text.size()), 1, BlankCell(kd.GrisTresClair()));
    cells.PutText(0, 0, text, TextStyle{kd.Bleu(), true});
    return std::make_shared<Picture>(std::move(cells));
  }();
  KySaisie().AfficheZoneMessage(notice);
}

void HideFirstLineNotice() { KySaisie().EffaceZoneMessage(); }

void ProgressOpen(const std::string& caption, std::int32_t max, const std::string& message) {
  Display& d = Display::Get();
  Progress& p = Prog();
  if (p.window) ProgressClose();
  const double width = 40 * kCol, height = 6 * kRow;
  p.window = BuildDialog("FeuilleBP", caption, width, height, d.ScreenWidth(), d.ScreenHeight());
  ControlRef label = p.window->AddNew(ControlKind::kLabel, "Message");
  label->caption = message;
  label->back_color = p.window->back_color;
  label->width = p.window->ScaleWidth();
  label->height = kRow;
  p.bar = p.window->AddNew(ControlKind::kPicture, "Barre");
  p.bar->top = 2 * kRow;
  p.bar->left = kCol;
  p.bar->width = p.window->ScaleWidth() - 2 * kCol;
  p.bar->height = kRow;
  p.max = std::max<std::int32_t>(0, max);
  p.value = 0;
  p.shown_percent = -1;
  d.Open(p.window);
  DrawProgress();
}

void ProgressStep() {
  Progress& p = Prog();
  if (!p.window) return;
  // A step beyond the range keeps the bar full.
  if (p.value < p.max) ++p.value;
  DrawProgress();
}

void ProgressClose() {
  Progress& p = Prog();
  if (!p.window) return;
  Display::Get().Close(*p.window);
  p = Progress{};
}

}  // namespace ky::choice

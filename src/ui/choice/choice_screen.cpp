// The list controls of the main window, boxes of text on cells, the main window taken and given
// back, the waiting prompt, the first-line notice and the progress window.
#include "ui/choice/choice_screen.h"

#include <algorithm>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_edition.h"
#include "ui/screen/dialogs/KyBarreProgres.h"

namespace ky::choice {
namespace {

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

// The progress of a set-up: the bar advances by one line at a time on the list's side, but
// the progress window (which runs a pass of the message loop at each advance) is moved only
// once a hundredth of the lines, so that a long list is not slowed down by its own progress.
struct Progress {
  bool open = false;
  std::int32_t batch = 1;
  std::int32_t pending = 0;
};

Progress& Prog() {
  static Progress p;
  return p;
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

double MilieuBoite(double h, double hauteur) {
  const double rang = metrics::kTwipsPerRow;
  const int rangs = std::max(1, metrics::RowOf(h));
  return (rangs - 1) / 2 * rang + (rang - hauteur) / 2;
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

void SaveMainWindow() { entry::SauveFenetreProgramme(); }

void RestoreMainWindow() { entry::RendFenetreProgramme(); }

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
  Progress& p = Prog();
  p.open = true;
  p.batch = std::max<std::int32_t>(1, max / 100);
  p.pending = 0;
  KyBarreProgres().AffFeuilleBP(caption, std::int64_t{0}, std::int64_t{max}, message);
}

void ProgressStep() {
  Progress& p = Prog();
  if (!p.open || ++p.pending < p.batch) return;
  KyBarreProgres().IncValBarre(std::int64_t{p.pending});
  p.pending = 0;
}

void ProgressClose() {
  Progress& p = Prog();
  if (!p.open) return;
  if (p.pending > 0) KyBarreProgres().IncValBarre(std::int64_t{p.pending});
  KyBarreProgres().FinFeuilleBP();
  p = Progress{};
}

}  // namespace ky::choice

// The progress window and the progress state: the bar is a picture whose cells fill from the
// left in proportion to its value; the label shows the message and the percentage.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/screen/dialogs/KyBarreProgres.h"
#include "ui/screen/dialogs/dialog_util.h"

namespace ky {
namespace {

constexpr Rgb kWindowGrey = KyDec::Rgb(192, 192, 192);
constexpr Rgb kLabelGrey = KyDec::Rgb(128, 128, 128);
constexpr Rgb kDone = KyDec::Rgb(0, 0, 128);

struct ProgressState {
  ControlRef window;
  ControlRef bar, label;  // the current bar and label; empty when there is none
  std::string message;
};

ProgressState& State() {
  static ProgressState state;
  return state;
}

double Prop(const Control& c, const char* name) { return AsDouble(c.Property(name)); }

// The bar's cells: the part done in the colour of progress, the rest in the bar's background.
void PaintBar(Control& bar) {
  const double lo = Prop(bar, "Min"), hi = Prop(bar, "Max"), v = Prop(bar, "Value");
  CellBuffer& cells = bar.Image();
  const int columns = cells.Columns();
  const double part = hi > lo ? (v - lo) / (hi - lo) : 0.0;
  const int done = std::clamp(static_cast<int>(std::floor(part * columns + 0.5)), 0, columns);
  cells.FillRect(0, 0, columns, cells.Rows(), bar.back_color);
  cells.FillRect(0, 0, done, cells.Rows(), kDone);
}

ProgressState& Built() {
  ProgressState& s = State();
  if (s.window) return s;
  s.window = dialogs::NewDialog("Feuille_BarreProgression", "Titre de la Barre de Progression",
                                4650, 3870);
  Control& w = *s.window;
  w.back_color = kWindowGrey;
  w.SetProperty("BorderStyle", std::int64_t{3});
  w.SetProperty("ShowInTaskbar", false);
  w.SetProperty("AutoRedraw", true);
  ControlRef bar = PlaceChild(w, ControlKind::kPicture, "Barre", 240, 3360, 4215, 375);
  bar->back_color = KyDec::Rgb(255, 255, 255);
  bar->SetProperty("Min", 0.0);
  bar->SetProperty("Max", 100.0);
  bar->SetProperty("Value", 0.0);
  ControlRef picture = PlaceChild(w, ControlKind::kPicture, "PictureB", 705, 120, 3240, 2295);
  picture->Image().PutText(1, 4, "Traitement en cours...", TextStyle{KyDec::Rgb(0, 0, 128), true});
  ControlRef label = PlaceChild(w, ControlKind::kLabel, "Label", 690, 2640, 3285, 555);
  label->caption = "Message durant la Progression";
  label->back_color = kLabelGrey;
  label->fore_color = KyDec::Rgb(255, 255, 255);
  label->SetProperty("Alignment", std::int64_t{2});
  w.sink = std::make_shared<dialogs::PassKeysOn>();
  return s;
}

}  // namespace

ControlRef KyBarreProgres::Window() { return State().window; }

void KyBarreProgres::AffFeuilleBP(const std::string& T, const Value& Min, const Value& Max,
                                  const std::string& I) {
  ProgressState& s = Built();
  Control& w = *s.window;
  dialogs::CentreWindow(w);
  w.caption = T;
  w.visible = true;
  Display::Get().Open(s.window);
  ControlRef bar = w.Find("Barre");
  ControlRef label = w.Find("Label");
  DecBarreProgres(bar, label, Min, Max, I);
}

void KyBarreProgres::FinFeuilleBP() {
  // Hidden and taken off the display: a window left open, even hidden, would count as a dialog
  // still waiting above the main window.
  if (State().window) {
    State().window->visible = false;
    Display::Get().Close(*State().window);
  }
}

void KyBarreProgres::DecBarreProgres(const ControlRef& B, const ControlRef& L, const Value& Min,
                                     const Value& Max, const std::string& I) {
  ProgressState& s = State();
  s.bar = B;
  s.label = L;
  s.message = I;
  if (!B || !L) return;
  B->visible = true;
  L->visible = true;
  const double hi = AsDouble(Max);
  B->SetProperty("Min", AsDouble(Min));
  B->SetProperty("Max", hi == 0 ? 1.0 : hi);
  B->SetProperty("Value", AsDouble(Min));
  L->caption = I;
  PaintBar(*B);
}

void KyBarreProgres::IncValBarre(const Value& I) {
  ProgressState& s = State();
  // After the bar reached its maximum there is no bar any more: further steps do nothing.
  if (!s.bar || !s.label) return;
  Control& bar = *s.bar;
  const double lo = Prop(bar, "Min"), hi = Prop(bar, "Max");
  // The bar holds values between its minimum and its maximum only.
  const double v = std::clamp(Prop(bar, "Value") + AsDouble(I), std::min(lo, hi), hi);
  bar.SetProperty("Value", v);
  PaintBar(bar);
  s.label->caption = s.message + " " + KyNbCh::ChaineNb(std::floor(100.0 * v / hi), 0) + "%";
  Display::Get().PumpOnce(0);
  if (v >= hi) {
    bar.visible = false;
    s.label->visible = false;
    s.bar.reset();
    s.label.reset();
    s.message.clear();
  }
}

const MemberTable& KyBarreProgres::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyBarreProgres>("AffFeuilleBP", [](KyBarreProgres& k, std::span<Value> a) {
      if (a.size() < 4) throw KyError(kErrBadArgument, "Argument manquant", "AffFeuilleBP");
      k.AffFeuilleBP(AsText(a[0]), a[1], a[2], AsText(a[3]));
      return Value{};
    });
    m.Method<KyBarreProgres>("FinFeuilleBP", [](KyBarreProgres& k, std::span<Value>) {
      k.FinFeuilleBP();
      return Value{};
    });
    m.Method<KyBarreProgres>("DecBarreProgres", [](KyBarreProgres& k, std::span<Value> a) {
      if (a.size() < 5) throw KyError(kErrBadArgument, "Argument manquant", "DecBarreProgres");
      k.DecBarreProgres(std::dynamic_pointer_cast<Control>(AsObject(a[0])),
                        std::dynamic_pointer_cast<Control>(AsObject(a[1])), a[2], a[3],
                        AsText(a[4]));
      return Value{};
    });
    m.Method<KyBarreProgres>("IncValBarre", [](KyBarreProgres& k, std::span<Value> a) {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "IncValBarre");
      k.IncValBarre(a[0]);
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

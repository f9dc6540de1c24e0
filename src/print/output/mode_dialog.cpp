// The print-or-screen dialog as a terminal form. Tab and Shift+Tab move between the enabled
// controls, Space ticks the check box that has the focus, Up and Down (or a click) choose in
// the printer list, Enter presses OK, Esc (as the close box) cancels: no output is chosen. The
// letters I, E, G, P and R act on their boxes whichever control has the focus.
#include "print/output/mode_dialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "print/output/edition_state.h"
#include "shared/context/KyDec.h"

namespace ky::edition {
namespace {

constexpr Rgb kDialogGrey = KyDec::Rgb(192, 192, 192);
constexpr Rgb kDisabledGrey = KyDec::Rgb(128, 128, 128);
constexpr int kColumns = 56;  // inner width in cells
constexpr int kRows = 11;

const std::string& Deactive() {
  static const std::string s = "Déactivé Par Utilisateur"_cp;
  return s;
}

double X(int column) { return column * metrics::kTwipsPerColumn; }
double Y(int row) { return row * metrics::kTwipsPerRow; }

struct Dialog {
  ControlRef window;
  ControlRef imprimante, ecran, liste, fond, marge, recto, ok, image;
  ControlRef rac_imprimante, rac_ecran, rac_fond, rac_marge, rac_recto, label;
  ControlRef caret;
  std::vector<std::string> printers;
  int shown = -1;  // index of the printer shown by the list
  Control* focus = nullptr;
  bool filled = false;  // FeuilleChargee
  std::string etat_marge;
  std::string orientation;
  bool pas_marge = false;
  bool pas_recto = false;
  bool done = false;
  bool discard = false;
  bool annule = false;  // cancelled by Esc or the close box: no output
};

std::unique_ptr<Dialog>& Slot() {
  static std::unique_ptr<Dialog> slot;
  return slot;
}

std::string PlainText(const std::string& caption) {
  std::string s;
  for (char c : caption) {
    if (c != '&') s += c;
  }
  return s;
}

// A check box: a frame carrying its caption and state, drawn as "[X] caption" by its child.
ControlRef CheckBox(Control& parent, const std::string& name, const std::string& caption,
                    int column, int row) {
  ControlRef box = PlaceChild(parent, ControlKind::kFrame, name, X(column), Y(row),
                              X(static_cast<int>(PlainText(caption).size()) + 4), Y(1));
  box->caption = caption;
  box->back_color = kDialogGrey;
  box->SetProperty("Value", std::int64_t{0});
  ControlRef text = PlaceChild(*box, ControlKind::kLabel, "Texte", 0, 0, box->width, Y(1));
  text->back_color = kDialogGrey;
  return box;
}

ControlRef Label(Control& parent, const std::string& name, const std::string& caption, int column,
                 int row) {
  ControlRef l = PlaceChild(parent, ControlKind::kLabel, name, X(column), Y(row),
                            X(static_cast<int>(caption.size())), Y(1));
  l->caption = caption;
  l->back_color = kDialogGrey;
  return l;
}

void SetTicked(Control& box, bool on) { box.SetProperty("Value", std::int64_t{on ? 1 : 0}); }

// Draws the dialog's controls from their state.
void Paint(Dialog& d) {
  for (Control* box :
       {d.imprimante.get(), d.ecran.get(), d.fond.get(), d.marge.get(), d.recto.get()}) {
    ControlRef text = box->Find("Texte");
    text->caption = std::string(Ticked(*box) ? "[X] " : "[ ] ") + PlainText(box->caption);
    text->fore_color = box->enabled ? kBlack : kDisabledGrey;
    text->font.bold = box == d.focus;
  }
  // The printer's name on its white field, which ends inside the dialog.
  std::string shown = d.shown >= 0 ? d.printers[d.shown] : std::string();
  const int room = kColumns - 17;
  if (static_cast<int>(shown.size()) > room) shown.resize(room);
  shown.resize(room, ' ');
  d.liste->caption = shown;
  d.liste->fore_color = d.liste->enabled ? kBlack : kDisabledGrey;
  d.liste->font.bold = d.liste.get() == d.focus;
  d.liste->SetProperty("Text", d.shown >= 0 ? d.printers[d.shown] : std::string());
  d.ok->font.bold = d.ok.get() == d.focus;
  for (Control* rac : {d.rac_fond.get(), d.rac_marge.get(), d.rac_recto.get()}) {
    rac->visible = rac->enabled;
  }
  d.rac_imprimante->fore_color = d.imprimante->enabled ? kBlack : kDisabledGrey;
  if (d.focus != nullptr) {
    d.caret->left = d.focus->left + (d.focus == d.ok.get() ? X(1) : X(1));
    d.caret->top = d.focus->top;
    d.caret->visible = true;
  } else {
    d.caret->visible = false;
  }
}

void SetFocus(Dialog& d, Control* c) {
  if (c == nullptr || !c->enabled) return;
  // The margin box unticked by the user is not ticked again during this showing.
  if (d.focus == d.marge.get() && c != d.marge.get() && !Ticked(*d.marge)) {
    d.etat_marge = Deactive();
  }
  d.focus = c;
}

void FocusOk(Dialog& d) {
  if (d.window->visible) SetFocus(d, d.ok.get());
}

// OptionImprimante: which printer options are offered, and their default state.
void OptionImprimante(Dialog& d) {
  const bool printer = Ticked(*d.imprimante);
  d.liste->enabled = printer;
  d.fond->enabled = printer;
  d.recto->enabled = printer;
  d.marge->enabled = printer && d.orientation == "Portrait";
  d.rac_fond->enabled = d.fond->enabled;
  d.rac_marge->enabled = d.marge->enabled;
  d.rac_recto->enabled = d.recto->enabled;
  if (d.pas_marge) {
    d.marge->enabled = false;
    SetTicked(*d.marge, false);
    d.rac_marge->enabled = false;
  } else if (d.orientation == "Paysage") {
    SetTicked(*d.marge, false);
  } else {
    SetTicked(*d.marge, d.etat_marge != Deactive());
  }
  if (d.pas_recto) {
    d.recto->enabled = false;
    SetTicked(*d.recto, false);
    d.rac_recto->enabled = false;
  } else {
    SetTicked(*d.recto, true);
  }
}

// The click of a box, by the user or by code.
void Clicked(Dialog& d, Control& box) {
  if (&box == d.imprimante.get()) {
    OptionImprimante(d);
    FocusOk(d);  // the choice of one output does not untick the other once the form is filled
  } else {
    FocusOk(d);
  }
}

void Invert(Dialog& d, Control& box) {
  SetTicked(box, !Ticked(box));
  Clicked(d, box);
}

void Change(Dialog& d, Control& box) {
  Invert(d, box);
  FocusOk(d);
}

// ChargementFeuille: once per showing, the printer list and the options.
void Load(Dialog& d) {
  if (d.filled) return;
  auto& st = State();
  d.printers.clear();
  for (const print::Printer& p : print::PrinterService::Get().Printers()) {
    d.printers.push_back(p.name);
  }
  d.shown = -1;
  if (!d.printers.empty()) {
    std::string current = st.CurrentPrinter.empty() ? print::PrinterService::Get().DefaultPrinter()
                                                    : st.CurrentPrinter;
    auto it = std::find(d.printers.begin(), d.printers.end(), current);
    d.shown = it == d.printers.end() ? 0 : static_cast<int>(it - d.printers.begin());
    d.imprimante->enabled = true;
  } else {
    d.imprimante->enabled = false;
    SetTicked(*d.imprimante, false);
  }
  d.etat_marge.clear();
  OptionImprimante(d);
  CentreWindow(*d.window, KyDec().DllEcran());
  d.filled = true;
}

// GestModesChoisis: the outputs and options; false while no output is ticked.
bool GestModesChoisis(Dialog& d) {
  auto& st = State();
  std::string modes;
  if (Ticked(*d.imprimante)) modes = "Imprimante";
  if (Ticked(*d.ecran)) modes += modes.empty() ? "Ecran" : ",Ecran";
  st.ModesChoisis = "[" + modes + "]";
  st.NomImprimante = d.shown >= 0 ? d.printers[d.shown] : std::string();
  if (Ticked(*d.imprimante)) {
    st.FondColore = Ticked(*d.fond);
    st.MargeGauche = Ticked(*d.marge);
    st.RectoVerso = Ticked(*d.recto);
  } else {
    st.FondColore = true;
    st.MargeGauche = false;
  }
  if (!modes.empty()) return true;
  SetTicked(*d.ecran, true);
  SetFocus(d, d.ok.get());
  return false;
}

// The controls Tab moves through, in order.
std::vector<Control*> TabOrder(Dialog& d) {
  std::vector<Control*> all{d.imprimante.get(), d.ecran.get(), d.liste.get(), d.fond.get(),
                            d.marge.get(),      d.recto.get(), d.ok.get()};
  std::vector<Control*> out;
  for (Control* c : all) {
    if (c->enabled) out.push_back(c);
  }
  return out;
}

void MoveFocus(Dialog& d, int step) {
  std::vector<Control*> order = TabOrder(d);
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), d.focus);
  int i = it == order.end() ? 0 : static_cast<int>(it - order.begin());
  i = (i + step + static_cast<int>(order.size())) % static_cast<int>(order.size());
  SetFocus(d, order[i]);
}

void ChoosePrinter(Dialog& d, int step) {
  if (d.printers.empty() || !d.liste->enabled) return;
  const int n = static_cast<int>(d.printers.size());
  d.shown = ((d.shown < 0 ? 0 : d.shown) + step + n) % n;
  FocusOk(d);
}

void PressOk(Dialog& d) {
  if (GestModesChoisis(d)) d.done = true;
}

// Esc or the close box: nothing is to be output; the next showing starts afresh.
void Cancel(Dialog& d) {
  State().ModesChoisis = "[]";
  d.done = true;
  d.discard = true;
  d.annule = true;
}

bool IsBox(Dialog& d, Control* c) {
  return c == d.imprimante.get() || c == d.ecran.get() || c == d.fond.get() || c == d.marge.get() ||
         c == d.recto.get();
}

class Events : public EventSink {
 public:
  explicit Events(Dialog* d) : d_(d) {}

  void KeyDown(int& vk, int& shift) override {
    Dialog& d = *d_;
    KyDec kd;
    Load(d);
    // The letters, whichever control has the focus.
    if (shift == 0 || shift == kShift) {
      switch (vk) {
        case 'I':
          if (d.imprimante->enabled) Change(d, *d.imprimante);
          break;
        case 'E':
          Change(d, *d.ecran);
          break;
        case 'G':
        case 'P':
        case 'R': {
          Control* box = vk == 'G' ? d.fond.get() : vk == 'P' ? d.marge.get() : d.recto.get();
          // A box the caller or the orientation disabled is not changed by its letter.
          if (Ticked(*d.imprimante) && box->enabled) Invert(d, *box);
          break;
        }
        default:
          break;
      }
      if (vk == 'I' || vk == 'E' || vk == 'G' || vk == 'P' || vk == 'R') FocusOk(d);
    }
    // Then the key goes to the control that has the focus.
    if (vk == 9) {
      MoveFocus(d, shift == kShift ? -1 : 1);
    } else if (shift == 0 && vk == kd.CR()) {
      PressOk(d);
    } else if (shift == 0 && vk == kd.Esc()) {
      Cancel(d);
    } else if (shift == 0 && vk == ' ') {
      if (IsBox(d, d.focus)) {
        Invert(d, *d.focus);
      } else if (d.focus == d.ok.get()) {
        PressOk(d);
      }
    } else if (shift == 0 && d.focus == d.liste.get() &&
               (vk == kd.FB() || vk == kd.FD() || vk == kd.FH() || vk == kd.FG())) {
      ChoosePrinter(d, vk == kd.FB() || vk == kd.FD() ? 1 : -1);
    }
    vk = 0;  // nothing reaches the window behind
    Paint(d);
  }

  void MouseDown(Control& target, double, double, int button, bool) override {
    Dialog& d = *d_;
    if (button != 1) return;
    Load(d);
    Control* c = &target;
    if (c->Name() == "Texte" && c->Parent() != nullptr) c = c->Parent();
    if (IsBox(d, c) && c->enabled) {
      SetFocus(d, c);
      Invert(d, *c);
    } else if (c == d.liste.get() && c->enabled) {
      SetFocus(d, c);
      ChoosePrinter(d, 1);
    } else if (c == d.ok.get()) {
      PressOk(d);
    } else if (c == d.image.get() && d.imprimante->enabled) {
      Change(d, *d.imprimante);
    }
    Paint(d);
  }

  void CloseRequest() override {
    Dialog& d = *d_;
    Cancel(d);
    Paint(d);
  }

 private:
  Dialog* d_;
};

Dialog& Build() {
  auto& slot = Slot();
  if (slot) return *slot;
  slot = std::make_unique<Dialog>();
  Dialog& d = *slot;
  Display& disp = Display::Get();
  d.window = BuildDialog("Feuille_ModeEdition", "Choix du Mode d'Edition - Système K-Y"_cp,
                         X(kColumns + 2), Y(kRows + 2), disp.ScreenWidth(), disp.ScreenHeight());
  d.window->visible = false;
  d.window->back_color = kDialogGrey;
  d.window->SetProperty("KeyPreview", true);
  d.window->SetProperty("BorderStyle", std::int64_t{4});
  d.window->SetProperty("ShowInTaskbar", false);
  Control& f = *d.window;
  d.rac_imprimante = Label(f, "RacImprimante", "I", 1, 0);
  d.imprimante = CheckBox(f, "Imprimante", "&Imprimante", 4, 0);
  d.image = PlaceChild(f, ControlKind::kImage, "ImageImprimante", X(40), Y(0), X(4), Y(2));
  d.rac_ecran = Label(f, "RacEcran", "E", 1, 1);
  d.ecran = CheckBox(f, "Ecran", "&Ecran", 4, 1);
  SetTicked(*d.ecran, true);
  Label(f, "LabelImprimante", "Imprimante :", 4, 3);
  d.liste =
      PlaceChild(f, ControlKind::kLabel, "ListeImprimantes", X(17), Y(3), X(kColumns - 17), Y(1));
  d.liste->back_color = KyDec::Rgb(255, 255, 255);
  d.rac_fond = Label(f, "RacFondEntête"_cp, "G", 1, 5);
  d.fond = CheckBox(f, "FondEntête"_cp, "Fond des Entêtes &Grisé"_cp, 4, 5);
  SetTicked(*d.fond, true);
  d.rac_marge = Label(f, "RacMargeGaucheImp", "P", 1, 6);
  d.marge = CheckBox(f, "MargeGaucheImp", "Marge Gauche pour &Perforation", 4, 6);
  SetTicked(*d.marge, true);
  d.rac_recto = Label(f, "RacImpRectoVerso", "R", 1, 7);
  d.recto = CheckBox(f, "ImpRectoVerso", "Impression Recto/Verso", 4, 7);
  SetTicked(*d.recto, true);
  d.label = Label(f, "LabelEdition", "Raccourcis Clavier : I,G,P,R,E", 1, 9);
  d.ok = PlaceChild(f, ControlKind::kButton, "OK", X(kColumns - 10), Y(9), X(8), Y(1));
  d.ok->caption = "OK";
  d.ok->back_color = KyDec::Rgb(224, 224, 224);
  d.caret = f.AddNew(ControlKind::kCaret, "Caret");
  d.caret->visible = false;
  f.sink = std::make_shared<Events>(&d);
  return d;
}

}  // namespace

bool Ticked(const Control& box) { return AsLong(box.Property("Value")) != 0; }

ControlRef ModeDialogWindow() { return Slot() ? Slot()->window : nullptr; }

void DiscardModeDialog() {
  auto& slot = Slot();
  if (slot && slot->window->visible) Display::Get().Close(*slot->window);
  slot.reset();
}

std::string ShowModeDialog(const std::string& O, bool PasMargePerf, bool PasImpRectoVerso) {
  Dialog& d = Build();
  d.orientation = O;
  d.pas_marge = PasMargePerf;
  d.pas_recto = PasImpRectoVerso;
  d.filled = false;
  d.done = false;
  d.discard = false;
  d.annule = false;
  d.focus = nullptr;
  Display::Get().Open(d.window);
  d.window->visible = true;
  Load(d);  // the dialog is activated
  FocusOk(d);
  Paint(d);
  while (!d.done) Display::Get().PumpOnce();
  Display::Get().Close(*d.window);
  d.window->visible = false;
  std::string modes = State().ModesChoisis;
  if (d.discard) Slot().reset();  // the close box: the next showing starts afresh
  return modes;
}

}  // namespace ky::edition

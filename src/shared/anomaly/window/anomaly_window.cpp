// The anomaly window: its controls as designed (twips from the top-left corner of its inner
// area), its events, and the printing of the two screen images.
#include "shared/anomaly/window/anomaly_window.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/screen/compositor.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "platform/screen/services.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

constexpr Rgb kWindowGrey = KyDec::Rgb(192, 192, 192);

// Module state: the window while it shows, and its two flags.
struct State {
  ControlRef window;
  Control* focus = nullptr;
  bool go_on = true;   // false once the critical sign has been clicked
  bool closed = true;  // true once the window has been unloaded
};

State& S() {
  static State state;
  return state;
}

AnomalyWindow::Pass& ThePass() {
  static AnomalyWindow::Pass pass = [] { Display::Get().PumpOnce(); };
  return pass;
}

void Tip(Control& c, const std::string& text) { c.SetProperty("ToolTipText", text); }

ControlRef BuildWindow() {
  Display& d = Display::Get();
  ControlRef f = BuildDialog("Feuille_Anomalie", "Anomalie sur Système K-Y"_cp, 8790, 7995,
                             d.ScreenWidth(), d.ScreenHeight());
  f->back_color = kWindowGrey;
  f->SetProperty("KeyPreview", true);
  f->SetProperty("AutoRedraw", true);
  f->SetProperty("BorderStyle", std::int64_t{1});
  ControlRef text = PlaceChild(*f, ControlKind::kPicture, "MessageAnomalie", 75, 120, 8535, 1095);
  text->back_color = KyDec().Blanc();
  text->font = Font{"Arial", 9};
  text->SetProperty("AutoRedraw", true);
  Tip(*text, "Voir Programme");
  ControlRef vek = PlaceChild(*f, ControlKind::kImage, "ImageVek", 1320, 1320, 5970, 4845);
  Tip(*vek, "Voir Programme");
  // The critical sign: a red square with a white "!" that can be clicked.
  ControlRef sign = PlaceChild(*f, ControlKind::kPicture, "ImageCritique", 1680, 1680, 975, 960);
  sign->back_color = KyDec().Rouge();
  CellBuffer& cells = sign->Image();
  cells.PutText(cells.Columns() / 2, cells.Rows() / 2, "!", TextStyle{KyDec().Blanc(), true});
  ControlRef label = PlaceChild(*f, ControlKind::kLabel, "LabelRecons", 3000, 6360, 2895, 255);
  label->caption = "Message pour la Reconstruction";
  label->back_color = KyDec().Bleu();
  label->fore_color = KyDec().Blanc();
  label->font = Font{"MS Sans Serif", 8.25f, true};
  label->auto_size = true;
  Tip(*label, "Conséquence de l'anomalie en ce qui concerne l'état de vos fichiers"_cp);
  // Where the printing says what became of the images.
  ControlRef printed = PlaceChild(*f, ControlKind::kLabel, "LabelImpression", 75, 6720, 8535, 480);
  ControlRef print = PlaceChild(*f, ControlKind::kButton, "ImpEcran", 1080, 7080, 3015, 615);
  print->caption = "Edition du Message sur Imprimante";
  // A button of one row shows its caption on one line: it is widened to hold it.
  print->width =
      std::max(print->width, print->TextWidth(print->caption) + 2 * metrics::kTwipsPerColumn);
  Tip(*print, "Voir Programme");
  ControlRef quit = PlaceChild(*f, ControlKind::kButton, "Quitter", 6120, 7080, 1215, 615);
  quit->caption = "Quitter";
  Tip(*quit, "Voir Programme");
  f->AddNew(ControlKind::kCaret, "Caret")->visible = false;
  return f;
}

// A label that sizes itself to its caption, centred on the room it was designed for.
void SetCaptionCentred(Control& label, const std::string& caption) {
  const double centre = label.left + label.width / 2;
  label.caption = caption;
  label.width = label.TextWidth(caption);
  label.left = std::max(0.0, centre - label.width / 2);
}

// Gives the focus to a button: the cursor stands on its caption.
void Focus(Control& button) {
  State& s = S();
  if (s.focus != nullptr) s.focus->has_focus = false;
  s.focus = &button;
  button.has_focus = true;
  ControlRef caret = s.window->Find("Caret");
  PutCaretOnCaption(*caret, button, *s.window);
}

// Centres the window through the drawing services (CentrageFeuille by name), else directly;
// on a screen lower or narrower than the window its top-left corner stays on the screen.
void Centre(Control& window) {
  KyDec kd;
  bool centred = false;
  if (kd.DllEcran()) {
    try {
      CallByNameV(kd.DllEcran(), "CentrageFeuille", {Value(window.shared_from_this())});
      centred = true;
    } catch (const std::exception&) {
    }
  }
  if (!centred) CentreOnScreen(window);
  window.left = std::max(0.0, window.left);
  window.top = std::max(0.0, window.top);
}

// The text without the markup, cut into lines of the picture's width: when the message
// library cannot draw it, the anomaly must still be read.
void DrawPlain(Control& picture, const std::string& message) {
  std::string text;
  for (char c : message) {
    if (c != '@' && c != '~' && c != '#') text += c;
  }
  CellBuffer& cells = picture.Image();
  const std::size_t width = static_cast<std::size_t>(std::max(1, cells.Columns() - 2));
  int row = 1;
  for (std::size_t at = 0; at < text.size() && row < cells.Rows(); at += width, ++row) {
    cells.PutText(1, row, text.substr(at, width), TextStyle{picture.fore_color});
  }
}

// Prints one picture through the printing library; returns what it says of it.
std::string PrintPicture(const PictureRef& picture) {
  KyDec kd;
  ObjectRef p = picture ? ObjectRef(picture) : ObjectRef(std::make_shared<Picture>());
  return AsText(CallByNameV(kd.DllImp(), "ImpImage", {Value(p)}));
}

// Prints the screen as it was at the fault (on the clipboard), then the window itself on a
// white background. A printing failure is said on the window, which stays.
void ImpAnomalie(Control& f) {
  Control& said = *f.Find("LabelImpression");
  std::vector<std::string> where;
  const Rgb back = f.back_color;
  try {
    where.push_back(PrintPicture(Clipboard::GetPicture()));
    f.back_color = KyDec().Blanc();
    Clipboard::Clear();
    WindowHelper::CopieFenetre("F");
    f.back_color = back;
    where.push_back(PrintPicture(Clipboard::GetPicture()));
  } catch (const KyError& e) {
    f.back_color = back;
    said.caption = "Impression impossible : "_cp + e.Description();
    return;
  } catch (const std::exception& e) {
    f.back_color = back;
    said.caption = "Impression impossible : "_cp + e.what();
    return;
  }
  // Said as the file names, then their folder (its end when it is too long for the window);
  // or as the printer they were sent to.
  std::string names, folder, printer;
  for (const std::string& w : where) {
    if (w.empty()) continue;
    std::size_t slash = w.find_last_of('/');
    if (slash == std::string::npos) {
      printer = w;
      continue;
    }
    folder = slash == std::string::npos ? std::string() : w.substr(0, slash + 1);
    names += (names.empty() ? "" : ", ") + w.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  said.caption.clear();
  if (names.empty()) {
    if (!printer.empty()) said.caption = "Images envoyées à l'imprimante "_cp + printer;
    return;
  }
  const std::size_t room =
      static_cast<std::size_t>(std::max(10.0, said.width / metrics::kTwipsPerColumn)) - 5;
  if (folder.size() > room) folder = "…"_cp + folder.substr(folder.size() - room + 1);
  said.caption = "Images écrites : "_cp + names + "\ndans " + folder;
}

// On a screen lower than the window, the window loses height from the empty room between the
// critical sign and the notice, so that the notice and the buttons stay on screen.
void FitToScreen(Control& f) {
  const double excess = f.height - Display::Get().ScreenHeight();
  if (excess <= 0) return;
  const Control& sign = *f.Find("ImageCritique");
  const double bottom_of_sign = sign.top + sign.height;
  const Control& label = *f.Find("LabelRecons");
  const double room = label.top - bottom_of_sign - metrics::kTwipsPerRow;
  const double d = std::min(excess, room);
  if (d <= 0) return;
  for (const ControlRef& c : f.Children()) {
    if (c->top >= label.top) c->top -= d;
  }
  ControlRef vek = f.Find("ImageVek");
  vek->height = std::max(0.0, vek->height - d);
  f.height -= d;
}

void Unload() { S().closed = true; }

class Events : public EventSink {
 public:
  void KeyDown(int& vk, int& shift) override {
    State& s = S();
    KyDec kd;
    Control* print = s.window->Find("ImpEcran").get();
    Control* quit = s.window->Find("Quitter").get();
    if (vk == 'C' && shift == kAlt) {
      s.go_on = false;  // the critical sign, from the keyboard
    } else if (shift == 0 && (vk == kd.CR() || vk == ' ')) {
      if (s.focus != nullptr) Press(*s.focus);
    } else if ((vk == 9 && (shift == 0 || shift == kShift)) ||
               (shift == 0 && (vk == kd.FG() || vk == kd.FD()))) {
      Focus(s.focus == quit ? *print : *quit);
    }
    vk = 0;
  }
  void MouseDown(Control& target, double, double, int button, bool) override {
    if (button != 1) return;
    if (target.Name() == "ImageCritique") {
      S().go_on = false;
    } else if (target.Kind() == ControlKind::kButton) {
      Press(target);
    }
  }
  // The close box unloads the window as Quitter does.
  void CloseRequest() override { Unload(); }

 private:
  static void Press(Control& button) {
    State& s = S();
    if (button.Name() == "Quitter") {
      Unload();
    } else if (button.Name() == "ImpEcran") {
      ImpAnomalie(*s.window);
      Focus(*s.window->Find("Quitter"));
    }
  }
};

}  // namespace

bool AnomalyWindow::Show(const std::string& message, const std::string& notice) {
  State& s = S();
  // a. The screen as it was at the fault goes to the clipboard.
  WindowHelper::CopieFenetre("F");
  // b. A new window for this anomaly.
  s = State{};
  s.window = BuildWindow();
  s.window->sink = std::make_shared<Events>();
  struct Release {
    ~Release() {
      State& s = S();
      if (s.window) Display::Get().Close(*s.window);
      s.window.reset();
      s.focus = nullptr;
    }
  } release;
  Control& f = *s.window;
  Control& text = *f.Find("MessageAnomalie");
  // c. The message with its markup, the window growing when the text needs more room.
  KyDec kd;
  try {
    CallByNameV(kd.DllMessage(), "AfficheMessage", {Value(text.shared_from_this()), message});
  } catch (const std::exception&) {
    DrawPlain(text, message);
  }
  // d. The rebuild notice; e. the flags.
  SetCaptionCentred(*f.Find("LabelRecons"), notice);
  s.go_on = true;
  s.closed = false;
  // f. Centred (on a low screen first made to fit it); g. shown modally until unloaded, the
  // focus on Quitter.
  FitToScreen(f);
  Centre(f);
  Display::Get().Open(s.window);
  Focus(*f.Find("Quitter"));
  while (!s.closed) ThePass()();
  // h. The window goes; its handle must not answer any more.
  const int handle = f.Handle();
  Display::Get().Close(f);
  if (WindowHelper::TestFenetre(handle)) return false;
  return s.go_on;
}

ControlRef AnomalyWindow::Current() { return S().window; }

void AnomalyWindow::SetPass(Pass pass) {
  ThePass() = pass ? std::move(pass) : Pass([] { Display::Get().PumpOnce(); });
}

void InstallAnomalyWindow() { KyAno::SetPresenter(std::make_shared<AnomalyWindow>()); }

}  // namespace ky

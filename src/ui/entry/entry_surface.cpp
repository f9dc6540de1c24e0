// The entry engine's view of the screen: the entry surface and the main window are controls of
// the display; their sizes, drawing position and fonts are read and written here.
#include "ui/entry/entry_surface.h"

#include <algorithm>
#include <memory>

#include "platform/base/metrics.h"
#include "platform/screen/control.h"
#include "platform/screen/display.h"
#include "platform/screen/services.h"
#include "shared/context/KyDec.h"
#include "ui/screen/dialogs/KyAide.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::entry {
namespace {

// Reads and writes fields of display controls for the entry engine, resolving the surface
// reference to a Control on each call. A null reference or an object of another kind reads as 0,
// false or white, and writes to it are ignored; text measures fall back to the fixed metrics
// instead. The window functions share Main(), and the toolbar, caret and keyboard controls are
// looked up by name through MainChild at each use, so no pointer to them is held here. Setting the
// window's outer size also raises its resize event, whereas the surface setters change the field
// alone.
Control* AsControl(const ObjectRef& o) { return dynamic_cast<Control*>(o.get()); }

// The application form held by KyDec comes first; the display's main window serves when that
// reference is not a control. The second result is dereferenced without a test, so one of the two
// must exist before any window function is called.
Control& Main() {
  KyDec kd;
  if (Control* c = AsControl(kd.FApp())) return *c;
  return *Display::Get().MainWindow();
}

ControlRef MainChild(std::string_view name) { return Main().Find(name); }

}  // namespace

ObjectRef EntrySurface() { return KyDec().KyF(); }

double ScaleWidth(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->ScaleWidth() : 0;
}
double ScaleHeight(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->ScaleHeight() : 0;
}
double ScaleTop(const ObjectRef&) { return 0; }  // surfaces keep their origin at the top
double OuterWidth(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->width : 0;
}
double OuterHeight(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->height : 0;
}
bool SurfaceSeen(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c != nullptr && c->seen;
}
double SurfaceLeft(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->left : 0;
}
double SurfaceTop(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->top : 0;
}
void SetLeft(const ObjectRef& s, double x) {
  if (Control* c = AsControl(s)) c->left = x;
}
void SetTop(const ObjectRef& s, double y) {
  if (Control* c = AsControl(s)) c->top = y;
}

void SetOuterWidth(const ObjectRef& s, double w) {
  if (Control* c = AsControl(s)) c->width = w;
}
void SetOuterHeight(const ObjectRef& s, double h) {
  if (Control* c = AsControl(s)) c->height = h;
}
// A surface 12000 twips wide on a screen of 9600 gives 9600, one of 5000 gives 5000, and a missing
// surface gives 0.
double ShownWidth(const ObjectRef& s) { return std::min(ScaleWidth(s), ScreenWidth()); }
void SetStillRows(const ObjectRef& s, int rows) {
  if (Control* c = AsControl(s)) c->still_rows = rows;
}
std::int32_t BackColor(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->back_color : kWhite;
}
float FontSize(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->font.size : 0;
}
bool FontBold(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->font.bold : false;
}

// Without a control, each byte counts as one column, so a text of 5 bytes measures 5 *
// kTwipsPerColumn. This holds for single-byte text such as CP1252, where bytes and characters
// agree.
double TextWidth(const ObjectRef& s, const std::string& t) {
  if (Control* c = AsControl(s)) return c->TextWidth(t);
  return static_cast<double>(metrics::kTwipsPerColumn) * static_cast<double>(t.size());
}
double TextHeight(const ObjectRef& s, const std::string& t) {
  if (Control* c = AsControl(s)) return c->TextHeight(t);
  return metrics::kTextHeight;
}

double CurrentX(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->current_x : 0;
}
double CurrentY(const ObjectRef& s) {
  Control* c = AsControl(s);
  return c ? c->current_y : 0;
}
void SetCurrentX(const ObjectRef& s, double x) {
  if (Control* c = AsControl(s)) c->current_x = x;
}
void SetCurrentY(const ObjectRef& s, double y) {
  if (Control* c = AsControl(s)) c->current_y = y;
}
void SetFontBold(const ObjectRef& s, bool bold) {
  if (Control* c = AsControl(s)) c->font.bold = bold;
}
void SetFontSize(const ObjectRef& s, float size) {
  if (Control* c = AsControl(s)) c->font.size = size;
}

// Shares ownership with the existing owner of the window, which must already be held by a
// shared_ptr: shared_from_this throws otherwise.
ObjectRef MainWindow() { return Main().shared_from_this(); }
ObjectRef MainWindowControl(const std::string& name) { return MainChild(name); }
std::string WindowCaption() { return Main().caption; }
double WindowTop() { return Main().top; }
double WindowLeft() { return Main().left; }
void SetWindowTop(double y) { Main().top = y; }
void SetWindowLeft(double x) { Main().left = x; }
double WindowScaleWidth() { return Main().ScaleWidth(); }
double WindowScaleHeight() { return Main().ScaleHeight(); }
double WindowOuterWidth() { return Main().width; }
double WindowOuterHeight() { return Main().height; }
// A change of the window's size raises its resize event, as a window manager would.
void SetWindowOuterWidth(double w) {
  Control& m = Main();
  // An unchanged width raises no event, so a resize handler that sets the same width again does
  // not call itself without end.
  if (m.width == w) return;
  // Stored before the event, so that the handler already reads the new width.
  m.width = w;
  if (m.sink) m.sink->Resize();
}
// Height and width raise separate events: a caller that changes both, as ResEcr does, has the
// handler run in between with the new height and the old width.
void SetWindowOuterHeight(double h) {
  Control& m = Main();
  if (m.height == h) return;
  m.height = h;
  if (m.sink) m.sink->Resize();
}
int WindowState() { return Main().window_state; }
void SetKeyPreview(bool on) { Main().SetProperty("KeyPreview", Value(on)); }
void SetBorderStyle(int style) {
  Main().SetProperty("BorderStyle", Value(static_cast<std::int64_t>(style)));
}
void SetCaption(const std::string& caption) { Main().caption = caption; }
bool ToolbarVisible() {
  ControlRef bar = MainChild("BarreOutils");
  return bar && bar->visible;
}
// The height is given even while the toolbar is hidden; a caller that needs the space really taken
// asks ToolbarVisible() first, as KeepLineVisible does.
double ToolbarHeight() {
  ControlRef bar = MainChild("BarreOutils");
  return bar ? bar->height : 0;
}
void SetKeyboardInterception(bool on) {
  if (ControlRef k = MainChild("ClavierKY")) k->SetProperty("Interception", Value(on));
}

double ScreenWidth() { return Display::Get().ScreenWidth(); }

void PumpOnce() { Display::Get().PumpOnce(); }

// The position, width and shape are stored even when visible is false, unlike HideCaret, which
// leaves them as they were.
void PlaceCaret(double x, double y, double width, bool insert, bool visible) {
  ControlRef caret = MainChild("Caret");
  if (!caret) return;
  caret->left = x;
  caret->top = y;
  caret->width = width;
  caret->insert_caret = insert;
  caret->visible = visible;
}

void HideCaret() {
  if (ControlRef caret = MainChild("Caret")) caret->visible = false;
}

std::string TexteTitre() { return TitleTextSource::TexteTitre(); }

void ClipboardSetText(const std::string& text) {
  Clipboard::Clear();
  Clipboard::SetText(text);
}

std::string ClipboardText() { return Clipboard::GetText(); }

void ShowMessage(const std::string& type, const std::string& title, const std::string& text) {
  KyDec kd;
  if (!kd.DllMessage()) return;
  // The arguments follow the order MessageAttente uses for KyMessage::Message: type, title, text,
  // focus, and a final 0. The call goes by name, so a change in that order is not caught when
  // compiling.
  CallByNameV(
      kd.DllMessage(), "Message",
      {Value(type), Value(title), Value(text), Value(std::string()), Value(std::int64_t{0})});
}

void ShowHelp(const std::string& topic) {
  // The engine's own help object, kept for the process; a topic without a help file shows
  // nothing.
  static const std::shared_ptr<KyAide> help = std::make_shared<KyAide>();
  help->Aide(topic);
}

std::pair<int, int> ScrolledView() {
  const Display::View v = Display::Get().CurrentView();
  return {v.rows, v.columns};
}
void SetScrolledView(std::pair<int, int> view) {
  Display::Get().SetView({view.first, view.second});
}

// Moves the whole surface inside the window instead of its content. It applies just to a direct
// child of the main window, since its top can then be compared with the window's inner height and
// the toolbar; a line already in sight moves nothing.
void KeepLineVisible(double y) {
  Control* s = AsControl(EntrySurface());
  Control& m = Main();
  if (s == nullptr || s->Parent() != &m) return;
  const double row = metrics::kTwipsPerRow;
  const double hb = ToolbarVisible() ? ToolbarHeight() : 0.0;
  // With a window 6000 high, rows of 240, y = 7000 and top = 0, the line would end at 7240; top
  // becomes 6000 - 240 - 7000 = -1240 and the line ends exactly at 6000.
  if (s->top + y + row > m.ScaleHeight()) s->top = m.ScaleHeight() - row - y;
  // With a toolbar of 400, top = -1240 and y = 1000, the line would stand at -240; top becomes
  // -600 and the line stands at 400. Tested last, so in a window too short for both limits the
  // line stays below the toolbar.
  if (s->top + y < hb) s->top = hb - y;
}

}  // namespace ky::entry

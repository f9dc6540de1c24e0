// The message window: its controls as designed (twips from the top-left corner of its inner
// area), its events, and the focus between its two buttons.
#include "ui/screen/message/message_window.h"

#include <algorithm>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/screen/compositor.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "shared/context/KyDec.h"

namespace ky::message {
namespace {

constexpr Rgb kWindowGrey = KyDec::Rgb(192, 192, 192);
constexpr Rgb kTextGrey = KyDec::Rgb(224, 224, 224);

// An icon: a small picture of three characters in the icon's colour.
ControlRef Icon(Control& parent, const char* name, const char* glyph, Rgb colour) {
  ControlRef c = PlaceChild(parent, ControlKind::kPicture, name, 8640, 1440, 615, 600);
  c->visible = false;
  c->Image().PutText(0, 0, glyph, TextStyle{colour, true});
  return c;
}

// The events of the message window while it is the active window.
class Events : public EventSink {
 public:
  explicit Events(MessageWindow* w) : w_(w) {}

  void KeyDown(int& vk, int& shift) override {
    KyDec kd;
    if (shift == 0 && (vk == kd.FH() || vk == kd.PH())) {
      Focus(*w_, w_->ok.get());
    } else if (shift == 0 && (vk == kd.CR() || vk == ' ')) {
      if (w_->focus != nullptr) Press(*w_->focus);
    } else if ((vk == 9 && (shift == 0 || shift == kShift)) ||
               (shift == 0 && (vk == kd.FG() || vk == kd.FD()))) {
      Control* other = w_->focus == w_->ok.get() ? w_->cancel.get() : w_->ok.get();
      if (other->enabled) Focus(*w_, other);
    }
    vk = 0;  // the window keeps every key: none reaches a field behind it
  }

  void MouseDown(Control& target, double, double, int button, bool) override {
    if (button == 1 && (&target == w_->ok.get() || &target == w_->cancel.get())) Press(target);
  }

  // The close box: refused while the message waits for its answer.
  void CloseRequest() override {}

 private:
  void Press(Control& button) {
    if (!button.enabled || !button.visible) return;
    w_->answer = &button == w_->ok.get() ? "Ok" : "Annuler";
  }

  MessageWindow* w_;
};

std::unique_ptr<MessageWindow>& Slot() {
  static std::unique_ptr<MessageWindow> slot;
  return slot;
}

}  // namespace

MessageWindow& TheWindow() {
  auto& slot = Slot();
  if (slot) return *slot;
  slot = std::make_unique<MessageWindow>();
  MessageWindow& w = *slot;
  Display& d = Display::Get();
  w.window =
      BuildDialog("Feuille_Message", "Message", 8625, 2190, d.ScreenWidth(), d.ScreenHeight());
  w.window->back_color = kWindowGrey;
  w.window->SetProperty("KeyPreview", true);
  w.window->SetProperty("BorderStyle", std::int64_t{1});
  Control& f = *w.window;
  w.logo = PlaceChild(f, ControlKind::kImage, "LogoMessage", 120, 120, 1545, 960);
  w.logo->SetProperty("ToolTipText", std::string("Voir Programme"));
  w.text = PlaceChild(f, ControlKind::kPicture, "Message", 1800, 0, 6735, 1095);
  w.text->back_color = kTextGrey;
  w.text->font = Font{"Arial", 9};
  w.text->SetProperty("AutoRedraw", true);
  w.text->SetProperty("ToolTipText", std::string("Voir Programme"));
  w.icon = PlaceChild(f, ControlKind::kPicture, "IconeMessage", 600, 1440, 615, 600);
  w.countdown = PlaceChild(f, ControlKind::kLabel, "Décompte"_cp, 1440, 1440, 975, 615);
  w.countdown->font = Font{"Arial", 8.25f};
  w.countdown->enabled = false;
  w.ok = PlaceChild(f, ControlKind::kButton, "Ok", 2520, 1440, 1695, 615);
  w.ok->caption = "Ok";
  w.ok->enabled = false;
  w.cancel = PlaceChild(f, ControlKind::kButton, "Annuler", 4462, 1440, 1695, 615);
  w.cancel->caption = "Annuler";
  w.cancel->enabled = false;
  w.critical = Icon(f, "Critique", "(X)", KyDec::Rgb(255, 0, 0));
  w.warning = Icon(f, "Avertissement", "(!)", KyDec::Rgb(128, 128, 0));
  w.information = Icon(f, "Information", "(i)", KyDec::Rgb(0, 0, 128));
  // The focused button shows the cursor on its caption.
  f.AddNew(ControlKind::kCaret, "Caret")->visible = false;
  f.sink = std::make_shared<Events>(&w);
  return w;
}

MessageWindow* BuiltWindow() { return Slot().get(); }

void Focus(MessageWindow& w, Control* button) {
  ControlRef caret = w.window->Find("Caret");
  if (button == nullptr || !button->enabled) return;
  // One button only is marked: the one Enter presses.
  for (Control* b : {w.ok.get(), w.cancel.get()}) {
    b->font.bold = b == button;
    b->has_focus = b == button;
  }
  w.focus = button;
  // The cursor stands on the first letter of the caption, centred as the button draws it.
  PutCaretOnCaption(*caret, *button, *w.window);
}

void CentreWindow(Control& window) { ky::CentreWindow(window, KyDec().DllEcran()); }

}  // namespace ky::message

// The message box: types, icons, buttons and focus, the wait for an answer or the countdown of
// a waiting message; and the members of KyMessage reachable by name.
#include <chrono>
#include <cmath>

#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/screen/message/KyMessage.h"
#include "ui/screen/message/message_window.h"

namespace ky {
namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

KyMessage::Clock& TheClock() {
  static KyMessage::Clock clock = SteadySeconds;
  return clock;
}

KyMessage::Pass& ThePass() {
  static KyMessage::Pass pass = [] { Display::Get().PumpOnce(); };
  return pass;
}

// A picture box given by name: the control it refers to.
Control& ControlArg(const Value& v) {
  auto* c = dynamic_cast<Control*>(AsObject(v).get());
  if (c == nullptr) throw KyError(kErrBadArgument, "Zone d'image attendue", "KyMessage");
  return *c;
}

}  // namespace

void KyMessage::SetClock(Clock clock) { TheClock() = clock ? std::move(clock) : SteadySeconds; }

void KyMessage::SetPass(Pass pass) {
  ThePass() = pass ? std::move(pass) : Pass([] { Display::Get().PumpOnce(); });
}

ControlRef KyMessage::Window() {
  message::MessageWindow* w = message::BuiltWindow();
  return w != nullptr ? w->window : nullptr;
}

std::string KyMessage::Message(const std::string& g, const std::string& t, const std::string& m,
                               std::string& focus, std::int32_t delai) {
  message::MessageWindow& w = message::TheWindow();
  const bool waiting = g == "Attente";
  // 1. The button that takes the focus.
  if (waiting) {
    focus.clear();
    w.countdown->enabled = true;
  } else {
    if (focus.empty()) focus = g == "Probleme" ? "Annuler" : "Ok";
    w.countdown->caption.clear();  // no count left over from an earlier waiting message
  }
  // 2. A clean text picture.
  w.text->Image().Clear(BlankCell(w.text->back_color));
  w.text->current_x = 0;
  w.text->current_y = 0;
  // 3. The buttons.
  if (!waiting) {
    w.cancel->enabled = false;
    w.ok->enabled = true;
    w.ok->caption = "Ok";
    w.ok->font.bold = false;
    w.cancel->font.bold = false;
    w.ok->has_focus = false;
    w.cancel->has_focus = false;
  } else {
    w.ok->enabled = false;
    w.cancel->enabled = false;
  }
  // 4. The icon of the type.
  const Picture* icon = nullptr;
  PictureRef icon_image;
  auto use = [&](const ControlRef& c) {
    icon_image = c->Snapshot();
    icon = icon_image.get();
  };
  if (g == "Information" || waiting) {
    use(w.information);
  } else if (g == "Avertissement") {
    use(w.warning);
    w.cancel->enabled = true;
  } else if (g == "Critique") {
    use(w.critical);
  } else if (g == "Probleme") {
    use(w.critical);
    w.ok->caption = "Persister";
    w.cancel->enabled = true;
  }
  w.icon->SetPicture(icon);
  w.icon->visible = g != "Simple";
  // 5. The text.
  AfficheMessage(*w.text, m);
  // 6. The caption.
  w.window->caption = "Message Quorvane : " + t;
  // 7. Shown, not modal, then centred.
  Display::Get().Open(w.window);
  message::CentreWindow(*w.window);
  // 8. The focus.
  if (focus == "Ok") {
    message::Focus(w, w.ok.get());
  } else if (focus == "Annuler") {
    message::Focus(w, w.cancel.get());
  }
  if (w.focus != nullptr && !w.focus->enabled) {
    w.focus->has_focus = false;
    w.focus = nullptr;  // a button left disabled keeps no focus
    w.window->Find("Caret")->visible = false;
  }
  // 9. The wait.
  std::string result;
  if (!waiting) {
    w.answer.clear();
    while (w.answer.empty()) ThePass()();
    result = w.answer;
  } else {
    // The countdown runs on a steady clock, so that it ends on time whatever the time of day.
    const double start = std::nearbyint(TheClock()());
    const double end = start + delai;
    for (double now = TheClock()(); now < end; now = TheClock()()) {
      w.countdown->caption = " " + std::to_string(static_cast<long long>(std::floor(end - now)));
      ThePass()();
    }
  }
  // 10. Hidden, kept for the next message.
  Display::Get().Close(*w.window);
  return result;
}

const MemberTable& KyMessage::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyMessage>("InstanceKyMessage", [](KyMessage& self, std::span<Value>) -> Value {
      return ObjectRef(self.shared_from_this());
    });
    m.Method<KyMessage>("Message", [](KyMessage& self, std::span<Value> a) -> Value {
      if (a.size() < 5) throw KyError(kErrBadArgument, "Message : 5 arguments", "KyMessage");
      std::string focus = AsText(a[3]);
      std::string answer = self.Message(AsText(a[0]), AsText(a[1]), AsText(a[2]), focus,
                                        static_cast<std::int32_t>(AsLong(a[4])));
      a[3] = focus;
      return answer;
    });
    m.Method<KyMessage>("AfficheMessage", [](KyMessage& self, std::span<Value> a) -> Value {
      if (a.size() < 2) throw KyError(kErrBadArgument, "AfficheMessage : 2 arguments", "KyMessage");
      self.AfficheMessage(ControlArg(a[0]), AsText(a[1]));
      return {};
    });
    m.Method<KyMessage>("AfficheBlocMessage", [](KyMessage& self, std::span<Value> a) -> Value {
      if (a.size() < 3) {
        throw KyError(kErrBadArgument, "AfficheBlocMessage : 3 arguments", "KyMessage");
      }
      std::int32_t n = static_cast<std::int32_t>(AsLong(a[2]));
      self.AfficheBlocMessage(ControlArg(a[0]), AsText(a[1]), n);
      a[2] = std::int64_t{n};
      return {};
    });
    return m;
  }();
  return table;
}

}  // namespace ky

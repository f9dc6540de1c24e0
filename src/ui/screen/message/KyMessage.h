// The message box of the screen library: a window with an icon, a title and a marked-up text
// that waits for "Ok" or "Annuler", or counts a delay down; and the drawing of marked-up text
// into any picture box, which the anomaly window and the entry engine use by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

class KyMessage : public Object, public std::enable_shared_from_this<KyMessage> {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }

  // Shows message `m` of type `g` ("Information", "Attente", "Simple", "Avertissement",
  // "Critique", "Probleme") under title `t` and waits for the answer, "Ok" or "Annuler". An
  // empty `focus` becomes the button that takes the focus ("Annuler" for "Probleme", else "Ok")
  // and is written back. "Attente" waits `delai` seconds with a countdown and answers "".
  std::string Message(const std::string& g, const std::string& t, const std::string& m,
                      std::string& focus, std::int32_t delai);

  // Draws `m` into picture box `p` below an empty line, with bold and italic off at the start,
  // and fits the picture to the text: when it needs more room the picture's window grows and
  // the window's other controls move down by as much.
  void AfficheMessage(Control& p, const std::string& m);

  // Draws `m` on `p` at its current position, from the picture's own style, following the
  // markup; `n` grows by one for every line ended.
  void AfficheBlocMessage(Control& p, const std::string& m, std::int32_t& n);

  // The message window "Feuille_Message"; nullptr before the first message.
  static ControlRef Window();

  // Seconds on a steady clock (the countdown never depends on the time of day).
  using Clock = std::function<double()>;
  // One pass of the message loop while a message waits.
  using Pass = std::function<void()>;
  // Replace the clock and the pass (tests); an empty function restores the real one.
  static void SetClock(Clock clock);
  static void SetPass(Pass pass);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

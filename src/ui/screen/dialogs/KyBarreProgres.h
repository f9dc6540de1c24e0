// KyBarreProgres: the progress window "Feuille_BarreProgression", with its bar and a label that
// shows the message and the percentage done. The window is built on first use and kept; the
// progress state (bar, label, message) is one per process.
#pragma once

#include <string>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

class KyBarreProgres : public Object {
 public:
  std::string_view ClassName() const override { return "KyBarreProgres"; }

  // Shows the window (not modal) with caption T, its bar running from Min to Max (1 when Max
  // is 0) and message I.
  void AffFeuilleBP(const std::string& T, const Value& Min, const Value& Max, const std::string& I);
  void FinFeuilleBP();
  // Takes bar B and label L of any window as the current ones.
  void DecBarreProgres(const ControlRef& B, const ControlRef& L, const Value& Min, const Value& Max,
                       const std::string& I);
  // The bar grows by I, kept between its minimum and maximum; the label shows the message and
  // the percentage; one pass of the message loop runs. At the maximum the bar and the label
  // are hidden and the state is cleared. Without a current bar nothing happens.
  void IncValBarre(const Value& I);

  // The progress window; nullptr before its first use.
  static ControlRef Window();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

// KyAide: the help window "Feuille_Aide", showing the text of a rich-text help file of the
// program directory ("Aide/<topic>.Rtf") with the arrows and page keys to scroll and a "Quitter"
// button. A missing file shows nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

class KyAide : public Object {
 public:
  std::string_view ClassName() const override { return "KyAide"; }

  // Opens the help of topic F (not modal). A topic that is not a plain file name, or whose file
  // does not exist, opens nothing.
  void Aide(const std::string& F);

  // The help window while it is open; nullptr otherwise.
  static ControlRef Window();
  // The text of a rich-text document, one entry per line (CP1252).
  static std::vector<std::string> RtfLines(const std::string& rtf);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

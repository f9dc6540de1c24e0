// KyAide: the help window "Feuille_Aide", showing the text of a rich-text help file of the
// program directory ("Aide/<topic>.Rtf") with the arrows and page keys to scroll and a "Quitter"
// button. A missing file shows nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

// One line of help text (CP1252) and, character by character, whether it is bold.
struct HelpLine {
  std::string text;
  std::vector<bool> bold;
  bool operator==(const HelpLine&) const = default;
};

class KyAide : public Object {
 public:
  std::string_view ClassName() const override { return "KyAide"; }

  // Opens the help of topic F (not modal). A topic that is not a plain file name, or whose file
  // does not exist, opens nothing.
  void Aide(const std::string& F);

  // The help window while it is open; nullptr otherwise.
  static ControlRef Window();

  // The text of a rich-text document, one entry per paragraph or line break, with its bold
  // characters. A document that does not start as rich text gives its lines as they are.
  static std::vector<HelpLine> RtfDocument(const std::string& rtf);
  // The same, text only.
  static std::vector<std::string> RtfLines(const std::string& rtf);
  // Lines cut at blanks to at most `width` characters (a longer word is cut).
  static std::vector<HelpLine> Wrap(const std::vector<HelpLine>& lines, int width);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

// KyListBox: fills a list box with the lines of a text file.
#pragma once

#include <string>

#include "platform/base/object.h"

namespace ky {

class KyListBox : public Object {
 public:
  std::string_view ClassName() const override { return "KyListBox"; }

  // Each line of text file P becomes an item of list box C: through C's own "AddItem" member
  // when it has one, otherwise as the next line of C's picture ("ListCount" counts them).
  void AfficheFichier(const ObjectRef& C, const std::string& P);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

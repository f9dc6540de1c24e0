// KyS: the public class of the system utilities. The shell reaches it by name for the menu
// codes "@#Schemor#<program>": OuvS (the dictionary declared and opened), then the program's
// member "<program>·". Programs not built here are absent members, which the shell reports.
#pragma once

#include <string>

#include "platform/base/object.h"

namespace ky {

class KyS : public Object, public std::enable_shared_from_this<KyS> {
 public:
  std::string_view ClassName() const override { return "KyS"; }

  void OuvS();
  // Called by the shell before the application declares its files for one of our programs:
  // for the index rebuild, indexes are declared without being opened (a damaged one is
  // never read; the rebuild writes it anew).
  void AvantOuv(const std::string& programme);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

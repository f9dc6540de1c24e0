// Companies: the public class of the company library. For now it holds the release of the
// company in-use marker, which the anomaly road calls by name ("Deblocage") on KyDec.DllEnt.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class KyEnt : public Object {
 public:
  std::string_view ClassName() const override { return "KyEnt"; }

  // Deletes the in-use marker of company `c` when `c` is the company taken by this workstation
  // (KyDec.Cp); both are compared without their trailing blanks and control characters. Does
  // nothing otherwise, reports nothing and never throws. `c` is left as it is.
  void DeBlocage(const std::string& c);

  // The company code of `c` with its trailing blanks and control characters removed.
  static std::string CodeSansFin(std::string_view c);
  // True for a code that may name a company in a file name: two characters of 0-9 or A-Z.
  static bool CodeValide(std::string_view code);
  // Path of the in-use marker of a valid code: KyDec.DirFich, "@", code, ".txt". A missing
  // separator at the end of DirFich is supplied; a final "\" counts as one. Empty for an invalid
  // code, so that no other file can ever be named by it.
  static std::string CheminMarqueur(std::string_view code);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

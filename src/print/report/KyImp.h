// Printing: the public class of the report library. For now it holds the printing of a picture
// (the anomaly window calls "ImpImage" by name on KyDec.DllImp with the screen images).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

class KyImp : public Object {
 public:
  std::string_view ClassName() const override { return "KyImp"; }

  // Prints a picture as one document. Until the printers are reached, the picture's cells are
  // written as lines of text (UTF-8) into a new file "ImageNNN.txt" of the company folder, whose
  // path is returned; a picture of width 0 (or none) prints nothing and gives "". A failure is
  // a KyError (57) for the caller.
  std::string ImpImage(const Picture* p);

  // The folder printed images go to: the company's folder (KyDec.DirEnt), else the data folder,
  // else the program folder, else the current one; always ending with "/".
  static std::string DossierImages();

  // The print modes' codes, and each code with its description, as bracket lists.
  std::string ListeCodeImp();
  std::string ListeModeImp();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

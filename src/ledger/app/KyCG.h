// The ledger's public class. The launcher creates it and calls AppCg, which has the company
// library create the shared objects and hands the run to the shell. Before every ledger program
// the shell calls OuvCg (the company's files declared and opened anew) and LectParamCG (the
// company's parameters), then the program's member by name. The class also answers the record
// codecs that the record-file service calls, and ModifEntParam after a company copy. It keeps
// no state of its own: the data layer and the switches belong to the library.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class CgData;

class KyCG : public Object, public std::enable_shared_from_this<KyCG> {
 public:
  std::string_view ClassName() const override { return "KyCG"; }

  // Runs the ledger until the user leaves it. `AppExe` is the launcher's application object
  // (PrevInstance, Path, Title, EXEName), `FApp` its form (FinAppl).
  void AppCg(const ObjectRef& AppExe, const ObjectRef& FApp);
  // Declares and opens the current company's 28 files, 38 indexes and 2 chains; every record
  // buffer becomes blanks.
  void OuvCg();
  // Reads the current company's parameters (forcing their entry when missing) and sets the
  // ledger-wide switches. False when the user left the parameter screen without a valid record:
  // the program that follows is then not run.
  bool LectParamCG();
  // After a company copy, on the copy made current: its parameter record takes the code
  // CodeEntDup and becomes the only key of its index.
  void ModifEntParam(const std::string& CodeEntDup);

  // The ledger's data layer of the process: field buffers, channels and trees of the current
  // company.
  static CgData& Donnees();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

// The register's public class. The launcher creates it and calls AppImmo, which has the company
// library create the shared objects and hands the run to the shell. Before every program of the
// register the shell calls OuvImmo (the company's five files and seven indexes declared anew) and
// LectParamImmo (the company's register parameters, their titles list and the exercise table),
// then the program's member by name. The class also answers the record codecs that the
// record-file service calls, and ModifEntParam after a company copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "assets/amort/immo_amort.h"
#include "assets/params/immo_params.h"
#include "platform/base/object.h"

namespace ky {

class ImmoData;

// What LectParamImmo leaves for the program that follows it.
struct ImmoEtat {
  TitresAna titres;
  TabExer exer;
  bool compta = false;  // the company's assets are posted to the ledger ("O")
  // The opening's journal was refused when the files were declared: no program of the register
  // runs on the company (the menu comes back) until it is dealt with.
  bool repriseRefusee = false;
};

class KyImmo : public Object, public std::enable_shared_from_this<KyImmo> {
 public:
  std::string_view ClassName() const override { return "KyImmo"; }

  // Runs the register until the user leaves it. `AppExe` is the launcher's application object
  // (PrevInstance, Path, Title, EXEName), `FApp` its form (FinAppl).
  void AppImmo(const ObjectRef& AppExe, const ObjectRef& FApp);
  // Declares and opens the current company's five files and seven indexes; every field buffer
  // becomes blanks.
  void OuvImmo();
  // Reads the current company's parameters; a company without them gets the parameters screen
  // first (the program asked for runs afterwards, saved or not). Then the titles list and the
  // exercise table, NoExer 1.
  void LectParamImmo();
  // After a company copy, on the copy made current: its parameters record takes the code
  // CodeEntDup and its key. A copy without parameters is left as it is.
  void ModifEntParam(const std::string& CodeEntDup);

  // The register's data layer and run state of the process.
  static ImmoData& Donnees();
  static ImmoEtat& Etat();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

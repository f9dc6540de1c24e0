// What the system-file service (the shell's own level) reads and keeps of a run: the folders,
// the company taken, the system parameters as loaded, the current company's values and the update
// state. One process-wide slot each, seen through every RunState object, each one a member of the
// shared context (KyDec), which shows these same slots under the same names without the platform
// knowing it; nothing is held here that KyDec does not hold. No other platform code reads them:
// the record files, their journal and the checks of the data folder take their folders as
// arguments. Before a slot is first written texts read empty and numbers 0.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class RunState {
 public:
  // --- Folders, each ending with a separator, and the company taken ---
  std::string& DirProg();      // program directory
  std::string& DirFichSyst();  // system data files
  std::string& DirFich();      // root of the data files
  std::string& DirEnt();       // current company's directory
  std::string& Cp();           // company code taken by this workstation

  // --- The system parameters as loaded ---
  float& TaillePolice();
  std::int32_t& NbPageAvAttente();
  std::int32_t& TempsAttenteImp();
  std::string& CodeAplSpecif();
  std::string& NomAplSpecif();
  float& MargeGaucheImpCm();

  // --- The current company's values, filled at once by Entreprise ---
  const std::string& CodeEnt() const;
  const std::string& NomEnt() const;
  const std::string& DateDebExer() const;
  const std::string& DateFinExer() const;
  const std::string& DateCloExer() const;
  std::int32_t ODebExer() const;  // day numbers of the three dates
  std::int32_t OFinExer() const;
  std::int32_t OCloExer() const;
  const std::string& MPEntreprise() const;  // the company's password check value
  std::string& FichEdit();
  void Entreprise(const std::string& cc, const std::string& n, const std::string& d,
                  const std::string& f, const std::string& c, std::int32_t od, std::int32_t of,
                  std::int32_t oc, const std::string& e, const std::string& mp);

  // --- The update state ---
  std::string& MarqueRecons();  // "O" while the indexes must be rebuilt
  std::int32_t& MajEnCours();   // updating programs of this process running now
};

}  // namespace ky

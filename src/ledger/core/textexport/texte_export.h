// A text file the ledger writes for other software (the tax-audit entries file, the trial-balance
// exports). A reader must never see half of it: the lines go to a temporary file beside the
// target, "<target>.tmp", written through the record-file service in large blocks; Termine
// writes what is left, flushes the file to the disk and puts it in the target's place in one
// step (the folder flushed too). Until then the target is the file it was, or no file.
//
// A failure (disk full, a write refused) raises KyError with the service's message; the
// temporary file is then deleted and the target left as it was. Abandonne does the same
// without an error, and so does the destructor of a file not finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

class FichierTexteExport {
 public:
  // Creates the temporary file new (one a run cut short left is deleted first); KyError when
  // it cannot be created, or when a link or anything but a regular file is found at its name,
  // or when a folder of `dossierDonnees` (the data folder) on its way is a link.
  FichierTexteExport(std::string cible, const std::string& dossierDonnees);
  ~FichierTexteExport();
  FichierTexteExport(const FichierTexteExport&) = delete;
  FichierTexteExport& operator=(const FichierTexteExport&) = delete;

  // Appends one line and its end, CR LF.
  void Ligne(std::string_view ligne);
  // The file complete: written, on the disk, in the target's place.
  void Termine();
  // The temporary file deleted, the target untouched.
  void Abandonne();

  const std::string& Cible() const { return cible_; }
  std::string Temporaire() const { return cible_ + ".tmp"; }
  // Bytes of the lines given so far, line ends included.
  std::int64_t Octets() const { return octets_; }
  bool Fini() const { return fini_; }

 private:
  void Vide();

  std::string cible_;
  std::string tampon_;  // lines not yet handed to the service, each with its CR LF
  std::int16_t canal_ = 0;
  std::int64_t octets_ = 0;
  bool fini_ = false;
};

}  // namespace ky

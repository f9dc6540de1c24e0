// Files and folders as the programs see them: existence, listings, copies, renames, deletions,
// all with names resolved case-insensitively inside their folder.
#include <sys/stat.h>

#include "platform/records/RecordFileService.h"
#include "platform/records/channels.h"

namespace ky {

bool RecordFileService::ExisteFichier(const std::string& Chemin) const {
  if (Chemin.empty()) return false;
  struct stat st;
  return ::stat(records::Resolve(Chemin).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RecordFileService::ExisteRep(const std::string& Rep) const {
  if (Rep.empty()) return false;
  struct stat st;
  return ::stat(records::Resolve(Rep).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace ky

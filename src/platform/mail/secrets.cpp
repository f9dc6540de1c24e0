// The mail password file: its place, the checks of its owner and mode, and one entry read.
#include "platform/mail/secrets.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/base/cp1252.h"

namespace ky::mail {

// Finds the mail password file, checks that it is closed to others and copies one entry out of it
// for an SMTP login. The path comes from the environment, where an empty variable counts as unset.
// LitSecret checks the opened file before reading it, takes the first line whose name matches and
// passes the text it read to Efface. The caller receives the password in its own string and has to
// wipe it after use.
std::string FichierSecrets() {
  if (const char* p = std::getenv("QUORVANE_MAIL_SECRETS"); p != nullptr && *p != 0) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && *x != 0) {
    return std::string(x) + "/quorvane/mail-secrets";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.config/quorvane/mail-secrets";
}

void Efface(std::string& secret) {
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

bool LitSecret(const std::string& fichier, const std::string& nom, std::string& mot_de_passe,
               std::string& pourquoi) {
  mot_de_passe.clear();
  const int fd = ::open(fichier.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    pourquoi = "Fichier des mots de passe de messagerie inexistant : "_cp + fichier;
    return false;
  }
  struct stat st {};
  // The checks use the open descriptor, so they concern the very file read below even if the path
  // is replaced meanwhile. Mode 0640 & 077 gives 040 and is refused; 0600 gives 0.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    ::close(fd);
    pourquoi = "Le fichier des mots de passe "_cp + fichier +
               " doit appartenir à l'utilisateur et n'être lisible que par lui (chmod 600)"_cp;
    return false;
  }
  std::string texte;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && texte.size() < (1u << 20);) {
    texte.append(buf, static_cast<std::size_t>(n));
  }
  ::explicit_bzero(buf, sizeof buf);
  ::close(fd);
  bool trouve = false;
  std::size_t debut = 0;
  while (debut < texte.size() && !trouve) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    std::string_view ligne(texte.data() + debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    // The first "=" ends the name, so "a=b=c" is entry "a" with password "b=c". Blanks around it
    // are not trimmed.
    const std::size_t eg = ligne.find('=');
    if (!ligne.empty() && ligne.front() != '#' && eg != std::string_view::npos &&
        ligne.substr(0, eg) == nom) {
      mot_de_passe.assign(ligne.substr(eg + 1));
      trouve = true;
    }
    debut = fin + 1;
  }
  Efface(texte);
  // A line such as "=x" would match an empty name, which still counts as no entry.
  if (!trouve || nom.empty()) {
    mot_de_passe.clear();
    pourquoi = "Mot de passe de messagerie introuvable dans "_cp + fichier +
               " (nom donné à la ligne 4 du fichier des coordonnées)"_cp;
    return false;
  }
  return true;
}

}  // namespace ky::mail

// The mail passwords: a file of their own outside the company data, readable by its owner only,
// one "name=password" a line ("#" starts a comment). The mail settings of the company name an
// entry of it, never the password itself. The file is refused when anyone but its owner may
// read or change it; no text this module returns ever holds a password.
#pragma once

#include <string>

namespace ky::mail {

// Where the file is: $QUORVANE_MAIL_SECRETS when set, else
// $XDG_CONFIG_HOME/quorvane/mail-secrets, else $HOME/.config/quorvane/mail-secrets.
std::string FichierSecrets();

// Reads entry `nom` of the file `fichier` into `mot_de_passe`. False with the reason in
// `pourquoi` (CP1252, without the entry's value) when the file is missing, open to others, not
// owned by this user, or has no such entry.
bool LitSecret(const std::string& fichier, const std::string& nom, std::string& mot_de_passe,
               std::string& pourquoi);

// Overwrites a password held in memory before it is dropped.
void Efface(std::string& secret);

}  // namespace ky::mail

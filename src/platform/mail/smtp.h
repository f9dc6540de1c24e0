// Sending one message with one PDF attachment to one recipient over SMTP (libcurl): the only
// code that knows libcurl. TLS is required (STARTTLS, or SMTPS from the start) whenever the
// server is not on the loopback address or a user name is given; peers are always verified.
// Every result says what happened in a text meant for the user that never holds a password.
#pragma once

#include <memory>
#include <string>

namespace ky::mail {

// What became of a message.
enum class Issue {
  kEnvoye,      // accepted by the server
  kRefuse,      // refused for good (5xx): sending it again will not help
  kTemporaire,  // not sent now (4xx, no answer, connection lost): may be sent again later
  kParametres,  // not tried: the settings or the message are wrong
};

struct Resultat {
  Issue issue = Issue::kParametres;
  long code = 0;        // the server's last reply code, 0 when none
  std::string message;  // CP1252, for the user; never a password
  bool Envoye() const { return issue == Issue::kEnvoye; }
};

// The server and the account. `serveur` is "smtp://host[:port]" (STARTTLS) or
// "smtps://host[:port]" (TLS from the start); a bare "host[:port]" means smtp://. A URL holding
// a user or a password is refused: those belong to `utilisateur` and the secret store.
struct Compte {
  std::string serveur;
  std::string utilisateur;  // empty: no authentication
  std::string mot_de_passe;
  std::string autorite;  // a CA file for a private server's certificate; "" : the system's
  long delai_connexion_ms = 10000;
  long delai_total_ms = 60000;
};

// One message; texts are CP1252 and go out as UTF-8.
struct Message {
  std::string expediteur;    // From and envelope sender
  std::string repondre_a;    // Reply-To ("" : none)
  std::string destinataire;  // To and the one envelope recipient
  std::string sujet;
  std::string corps;         // plain text; lines end with "\n"
  std::string piece_jointe;  // path of the PDF
  std::string nom_piece;     // the name the recipient sees
};

// Whether `a` is one plain address "local@domain": printable ASCII without blanks, control
// characters, quotes, brackets, "," or ";", exactly one "@", non-empty parts, a domain of
// letters, digits, "-" and dots that neither starts nor ends with a dot nor holds two in a row.
bool AdresseValide(const std::string& a);

// Whether the host of a server setting is this machine's loopback: a written address of
// 127.0.0.0/8 or ::1 (also as 127.x.x.x mapped into IPv6), or the name "localhost" when every
// address it resolves to is one of those. Any other name, "127.exemple.fr" too, is not.
bool Bouclage(const std::string& hote);

// A connection kept for several messages (the letters of one batch): one libcurl handle, so
// that the server connection can be reused. Not shared between threads.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Resultat Envoie(const Compte& compte, const Message& message);

 private:
  struct Curl;
  std::unique_ptr<Curl> c_;
};

}  // namespace ky::mail

// One message over SMTP with libcurl: the server setting checked and turned into a URL, the
// headers (subject encoded when it is not plain ASCII), a text part and the PDF in base64, and
// the outcome read from libcurl's code and the server's last reply.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/base/cp1252.h"
#include "platform/mail/smtp.h"

namespace ky::mail {
namespace {

// Sends one message with a PDF attached over SMTP and turns the outcome into a result for the
// user. Session::Envoie first checks the addresses, the server setting, the account and the
// attachment, and a failure there returns kParametres before any transfer. It then chooses the
// encryption from the user name and the host, builds the headers and a two-part body, and runs the
// transfer. A 4xx or 5xx reply from the server takes precedence over libcurl's own error code.
// libcurl is set up once per process, from the Session constructor, and a Session keeps its handle
// between messages.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::atexit([] { curl_global_cleanup(); });
  });
}

Resultat Echec(Issue issue, long code, std::string message) {
  Resultat r;
  r.issue = issue;
  r.code = code;
  r.message = std::move(message);
  return r;
}

std::string Minuscules(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The server setting as a URL libcurl may use, or "" with the reason in `pourquoi`; `hote`
// receives its host.
std::string UrlServeur(const std::string& serveur, std::string& hote, std::string& pourquoi) {
  const std::string plain = "Serveur de messagerie incorrect : \""_cp;
  std::string s = serveur;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
  for (unsigned char c : s) {
    if (c < 33 || c > 126) {
      pourquoi = "Serveur de messagerie incorrect (caractère interdit)"_cp;
      return {};
    }
  }
  if (s.find("://") == std::string::npos) s = "smtp://" + s;
  CURLU* u = curl_url();
  std::string url;
  // libcurl allocates the string of each part, so it is copied and then freed. A part the URL
  // lacks comes back as "", which the tests below rely on.
  auto part = [&](CURLUPart p) {
    char* v = nullptr;
    std::string out;
    if (curl_url_get(u, p, &v, 0) == CURLUE_OK && v != nullptr) out = v;
    curl_free(v);
    return out;
  };
  if (curl_url_set(u, CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    pourquoi = plain + serveur + "\" (smtp://hôte:port ou smtps://hôte:port)"_cp;
  } else {
    const std::string scheme = Minuscules(part(CURLUPART_SCHEME));
    const std::string path = part(CURLUPART_PATH);
    hote = part(CURLUPART_HOST);
    if (scheme != "smtp" && scheme != "smtps") {
      pourquoi = plain + scheme + "://…\" : seuls smtp:// et smtps:// sont admis"_cp;
    } else if (!part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty()) {
      // Never echo the setting here: it holds what must stay secret.
      pourquoi =
          "Le serveur de messagerie ne doit contenir ni utilisateur ni mot de passe"
          " (ligne 3 : utilisateur, ligne 4 : nom du mot de passe)";
    } else if (hote.empty() || (!path.empty() && path != "/") || !part(CURLUPART_QUERY).empty() ||
               !part(CURLUPART_FRAGMENT).empty()) {
      pourquoi = plain + serveur + "\" (smtp://hôte:port ou smtps://hôte:port)"_cp;
    } else {
      url = part(CURLUPART_URL);
    }
  }
  curl_url_cleanup(u);
  return url;
}

// Three bytes make one 24-bit number, cut into four 6-bit indexes into the table: "Man" is
// 0x4D616E, giving 19, 22, 5 and 46, hence "TWFu".
std::string Base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
    out += t[v & 63];
  }
  // One or two bytes remain. The missing ones count as zero bits and "=" fills the group up to
  // four characters: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A header text on one line: control characters become blanks (no header can be added through
// a subject), non-ASCII text is encoded for mail headers.
std::string EnTete(const std::string& cp1252) {
  std::string s = cp1252;
  bool ascii = true;
  for (char& c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = ' ';
    if (b >= 128) ascii = false;
  }
  if (ascii) return s;
  // "Relevé" holds byte 233 in CP1252, so it leaves as "=?UTF-8?B?UmVsZXbDqQ==?=". The control
  // characters are already blanks at this point.
  return "=?UTF-8?B?" + Base64(Cp1252ToUtf8(s)) + "?=";
}

// Day and month names come from fixed tables because mail dates need the English ones, whatever
// the locale. The time is UTC, which makes the constant "+0000" right: time 0 gives "Thu, 01 Jan
// 1970 00:00:00 +0000".
std::string DateMessage() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  static const char* jours[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", jours[tm.tm_wday],
                tm.tm_mday, mois[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Joins clock, process number and a counter, so that two messages built in the same clock tick
// still differ. `expediteur` must contain "@": without one, find returns npos and substr throws.
// Envoie validates the sender before coming here.
std::string IdentMessage(const std::string& expediteur) {
  static std::atomic<unsigned> n{0};
  const auto t = std::chrono::system_clock::now().time_since_epoch().count();
  return "<" + std::to_string(t) + "." + std::to_string(::getpid()) + "." + std::to_string(++n) +
         expediteur.substr(expediteur.find('@')) + ">";
}

// Removes every copy of the password from a text meant for the user.
std::string SansSecret(std::string s, const std::string& secret) {
  // An empty text is found at position 0 of any string, so without this return the loop would
  // never end for an account without a password.
  if (secret.empty()) return s;
  for (std::size_t p; (p = s.find(secret)) != std::string::npos;)
    s.replace(p, secret.size(), "***");
  return s;
}

}  // namespace

// Accepted addresses go unescaped into the headers and between "<" and ">" in the envelope, so
// line ends, blanks and angle brackets must stay excluded. The test on the position of "@" ensures
// that the domain is not empty before its first and last characters are read. The domain needs no
// dot: "a@b" passes.
bool AdresseValide(const std::string& a) {
  if (a.empty() || a.size() > 254) return false;
  const std::size_t at = a.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == a.size()) return false;
  if (a.find('@', at + 1) != std::string::npos) return false;
  for (std::size_t i = 0; i < at; ++i) {
    const auto c = static_cast<unsigned char>(a[i]);
    if (c <= 32 || c >= 127) return false;
    if (std::string_view("()<>[]:;,\\\"").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  const std::string dom = a.substr(at + 1);
  if (dom.front() == '.' || dom.back() == '.' || dom.find("..") != std::string::npos) return false;
  for (unsigned char c : dom) {
    if (!std::isalnum(c) && c != '-' && c != '.') return false;
  }
  return true;
}

namespace {

// Whether one address is on the loopback: 127.0.0.0/8, ::1, or 127.x.x.x mapped into IPv6.
bool AdresseBouclage(int famille, const void* adresse) {
  if (famille == AF_INET) {
    const auto* a = static_cast<const in_addr*>(adresse);
    return (ntohl(a->s_addr) >> 24) == 127;
  }
  if (famille == AF_INET6) {
    const auto* a = static_cast<const in6_addr*>(adresse);
    return IN6_IS_ADDR_LOOPBACK(a) || (IN6_IS_ADDR_V4MAPPED(a) && a->s6_addr[12] == 127);
  }
  return false;
}

}  // namespace

// Envoie requires encryption for a host that is not on the loopback, so every doubtful case here
// returns false.
bool Bouclage(const std::string& hote) {
  std::string h = Minuscules(hote);
  // An IPv6 host stands in brackets in a URL, but inet_pton wants it bare: "[::1]" becomes "::1".
  if (h.size() > 1 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  // A written address counts by its value, never by how its text begins: "127.exemple.fr" is
  // a name like any other.
  in_addr v4{};
  // inet_pton takes only the full dotted form. "127.1" is therefore not an address here and ends
  // as false at the name test.
  if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return AdresseBouclage(AF_INET, &v4);
  in6_addr v6{};
  if (::inet_pton(AF_INET6, h.c_str(), &v6) == 1) return AdresseBouclage(AF_INET6, &v6);
  // The one name: "localhost", as this machine resolves it, every address it gives on the
  // loopback.
  if (h != "localhost") return false;
  addrinfo indices{};
  indices.ai_family = AF_UNSPEC;
  indices.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  if (::getaddrinfo(h.c_str(), nullptr, &indices, &liste) != 0 || liste == nullptr) return false;
  // Starts true and can only fall to false, so a single address outside the loopback decides. The
  // list has at least one entry, as a null one returned above.
  bool bouclage = true;
  for (const addrinfo* a = liste; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      bouclage =
          bouclage &&
          AdresseBouclage(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
    } else if (a->ai_family == AF_INET6) {
      bouclage =
          bouclage &&
          AdresseBouclage(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
    } else {
      bouclage = false;
    }
  }
  ::freeaddrinfo(liste);
  return bouclage;
}

// Owns the libcurl handle; destroying it also closes the connection the handle kept open. The
// handle stays null until the first message that passes the checks.
struct Session::Curl {
  CURL* h = nullptr;
  ~Curl() {
    if (h != nullptr) curl_easy_cleanup(h);
  }
};

Session::Session() : c_(std::make_unique<Curl>()) { InitCurl(); }
// Defined here, where Curl is a complete type, because the unique_ptr has to be able to delete it.
Session::~Session() = default;

Resultat Session::Envoie(const Compte& compte, const Message& m) {
  if (!AdresseValide(m.expediteur)) {
    return Echec(Issue::kParametres, 0,
                 "Adresse de l'expéditeur incorrecte : \""_cp + EnTete(m.expediteur) + "\"");
  }
  if (!m.repondre_a.empty() && !AdresseValide(m.repondre_a)) {
    return Echec(Issue::kParametres, 0,
                 "Adresse de réponse incorrecte : \""_cp + EnTete(m.repondre_a) + "\""_cp);
  }
  if (!AdresseValide(m.destinataire)) {
    return Echec(Issue::kParametres, 0,
                 "Adresse du destinataire incorrecte : \""_cp + EnTete(m.destinataire) + "\"");
  }
  std::string hote, pourquoi;
  const std::string url = UrlServeur(compte.serveur, hote, pourquoi);
  if (url.empty()) return Echec(Issue::kParametres, 0, pourquoi);
  // LitSecret accepts an entry with nothing after "=", so an empty password can get this far; it
  // stops here instead of at the server.
  if (!compte.utilisateur.empty() && compte.mot_de_passe.empty()) {
    return Echec(Issue::kParametres, 0,
                 "Aucun mot de passe pour l'utilisateur \"" + EnTete(compte.utilisateur) + "\"");
  }
  if (::access(m.piece_jointe.c_str(), R_OK) != 0) {
    return Echec(Issue::kParametres, 0, "Fichier à joindre introuvable : "_cp + m.piece_jointe);
  }

  if (c_->h == nullptr) c_->h = curl_easy_init();
  CURL* h = c_->h;
  if (h == nullptr) return Echec(Issue::kTemporaire, 0, "Messagerie indisponible (libcurl)");
  // The reset also clears options set only for some messages, such as the CA file and the user
  // name, which would otherwise carry over from the message before.
  curl_easy_reset(h);  // keeps the open connection for the next message
  char erreur[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erreur);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, compte.delai_connexion_ms);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, compte.delai_total_ms);
  const bool chiffre = !compte.utilisateur.empty() || !Bouclage(hote);
  curl_easy_setopt(h, CURLOPT_USE_SSL, chiffre ? CURLUSESSL_ALL : CURLUSESSL_TRY);
  if (!compte.autorite.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, compte.autorite.c_str());
  if (!compte.utilisateur.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, compte.utilisateur.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, compte.mot_de_passe.c_str());
  }
  const std::string from = "<" + m.expediteur + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  // curl_slist_append copies the text, so the temporary may go, but libcurl does not copy the
  // list: it must live until the transfer is over.
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + m.destinataire + ">").c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Date: " + DateMessage()).c_str());
  headers = curl_slist_append(headers, ("From: " + m.expediteur).c_str());
  headers = curl_slist_append(headers, ("To: " + m.destinataire).c_str());
  if (!m.repondre_a.empty()) {
    headers = curl_slist_append(headers, ("Reply-To: " + m.repondre_a).c_str());
  }
  headers = curl_slist_append(headers, ("Subject: " + EnTete(m.sujet)).c_str());
  headers = curl_slist_append(headers, ("Message-ID: " + IdentMessage(m.expediteur)).c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

  curl_mime* mime = curl_mime_init(h);
  curl_mimepart* texte = curl_mime_addpart(mime);
  const std::string corps = Cp1252ToUtf8(m.corps);
  curl_mime_data(texte, corps.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(texte, "text/plain; charset=UTF-8");
  curl_mime_encoder(texte, "quoted-printable");
  curl_mimepart* pdf = curl_mime_addpart(mime);
  curl_mime_filedata(pdf, m.piece_jointe.c_str());
  curl_mime_type(pdf, "application/pdf");
  const std::string nom = Cp1252ToUtf8(m.nom_piece);
  // Must come after curl_mime_filedata, which sets the part's file name from the path and would
  // replace this one.
  curl_mime_filename(pdf, nom.c_str());
  curl_mime_encoder(pdf, "base64");
  curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);

  const CURLcode rc = curl_easy_perform(h);
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  // The handle outlives this call, while the lists, the MIME tree and `erreur` do not. Detaching
  // them before they are freed leaves no dangling pointer in it.
  curl_easy_setopt(h, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(rcpt);

  const std::string a = " à "_cp + m.destinataire;
  // libcurl does not fill the buffer for every error; when it is empty, the general text of the
  // code is used.
  const std::string detail = SansSecret(
      erreur[0] != 0 ? std::string(erreur) : curl_easy_strerror(rc), compte.mot_de_passe);
  if (rc == CURLE_OK) {
    Resultat r;
    r.issue = Issue::kEnvoye;
    r.code = code;
    r.message = "Courrier envoyé"_cp + a;
    return r;
  }
  // The reply code is tested before `rc` because it says whether trying again can help: a 550 is
  // final and a 451 is not, whatever error libcurl reports with them.
  if (code >= 500 && code < 600) {
    return Echec(Issue::kRefuse, code,
                 "Courrier refusé par le serveur"_cp + a + " (" + std::to_string(code) + " : " +
                     detail + ")");
  }
  if (code >= 400 && code < 500) {
    return Echec(Issue::kTemporaire, code,
                 "Courrier non envoyé"_cp + a + ", serveur momentanément indisponible ("_cp +
                     std::to_string(code) + " : " + detail + ")");
  }
  // Reached when the last reply is neither 4xx nor 5xx, for instance 0 when the server never
  // answered. Encryption and login failures count as final, since they call for a change of
  // settings; a timeout or any other error may be tried again.
  switch (rc) {
    case CURLE_USE_SSL_FAILED:
      return Echec(Issue::kRefuse, code,
                   "Courrier non envoyé"_cp + a +
                       " : le serveur n'offre pas de connexion chiffrée (STARTTLS)"_cp);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return Echec(
          Issue::kRefuse, code,
          "Courrier non envoyé"_cp + a + " : connexion chiffrée impossible ("_cp + detail + ")");
    case CURLE_LOGIN_DENIED:
      return Echec(Issue::kRefuse, code,
                   "Courrier non envoyé"_cp + a + " : identification refusée par le serveur"_cp);
    case CURLE_OPERATION_TIMEDOUT:
      return Echec(Issue::kTemporaire, code,
                   "Courrier non envoyé"_cp + a + " : le serveur ne répond pas"_cp);
    default:
      return Echec(Issue::kTemporaire, code, "Courrier non envoyé"_cp + a + " (" + detail + ")");
  }
}

}  // namespace ky::mail

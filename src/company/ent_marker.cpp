// The company in-use marker "@" + code + ".txt" in the data folder. It is created with
// O_CREAT|O_EXCL, so that of two workstations taking the same company at the same moment only
// one succeeds, and holds the host name and the process id of its maker, then the boot id of
// the computer and the process's start time in clock ticks since that boot
// ("host\npid\nboot\nstart\n"): a process id alone is given again to another process after a
// reboot, or once the numbers wrap on a computer that runs long. A process releases only the
// marker it made itself: a marker left by another workstation, or by a run that ended without
// releasing it, is never removed here. One exception: a marker made on this same host by a
// process that no longer runs (a crash, a power cut) may be taken back, once the user has said
// so; a marker of another host always stays. A marker of the older form ("host\npid\n") is
// taken for a stopped program only when no process of its number runs.
// Only codes of two characters 0-9 / A-Z ever reach a file name, so that a code holding "/" or
// ".." cannot name a file outside the data folder.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/records/FlushJournal.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The markers this process made (normally one), by code, with what each holds. A child process
// made by fork inherits the table but holds none of them.
struct Held {
  pid_t pid = 0;
  std::map<std::string, std::string> markers;
};

Held& TheHeld() {
  static Held held;
  if (held.pid != ::getpid()) held = Held{::getpid(), {}};
  return held;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The marker as it exists on disk: the exact name first, else a name differing only in case
// (the files were made on a case-insensitive disk). Empty when there is none.
fs::path ExistingMarker(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::is_regular_file(p, ec)) return p;
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const std::string name = p.filename().string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameNameIgnoringCase(it->path().filename().string(), name) && it->is_regular_file(ec)) {
      return it->path();
    }
  }
  return {};
}

// Anything at the marker's name, a file or not, counts as a marker.
bool SomethingAt(const std::string& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return true;
  return !ExistingMarker(path).empty();
}

std::string ReadAll(const fs::path& p) {
  std::string text;
  ReadRegularFile(p.string(), text);
  return text;
}

// The first line of a small file of /proc, without its end of line; empty when unreadable.
std::string ProcLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The id of this boot of the computer (a new one at every start); empty when unknown.
std::string BootId() { return ProcLine("/proc/sys/kernel/random/boot_id"); }

// The start time of process `pid` in clock ticks since the boot (field 22 of /proc/<pid>/stat,
// counted after the command name, which may hold blanks and parentheses); empty when there is
// no such process or its file cannot be read.
std::string StartTime(long pid) {
  const std::string stat = ProcLine("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) {
    if (!(fields >> field)) return {};
  }
  return field;
}

std::string Signature() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string s = std::string(host) + "\n" + std::to_string(::getpid()) + "\n";
  const std::string boot = BootId();
  const std::string start = StartTime(::getpid());
  if (!boot.empty() && !start.empty()) s += boot + "\n" + start + "\n";
  return s;
}

// True when the marker of `code` is one this process made and still holds.
bool Owned(const std::string& code) {
  const Held& h = TheHeld();
  auto it = h.markers.find(code);
  if (it == h.markers.end()) return false;
  const fs::path marker = ExistingMarker(KyEnt::CheminMarqueur(code));
  return !marker.empty() && ReadAll(marker) == it->second;
}

// Deletes the marker of `code` when this process holds it; never throws.
void Release(const std::string& code) noexcept {
  try {
    if (Owned(code)) {
      std::error_code ec;
      fs::remove(ExistingMarker(KyEnt::CheminMarqueur(code)), ec);
      if (ec) return;
    }
    TheHeld().markers.erase(code);
  } catch (...) {
    // The release runs on the anomaly road too: it must never fail.
  }
}

// Creates the marker of `code` exclusively. False when something already stands at its name.
bool Create(const std::string& code) {
  const std::string path = KyEnt::CheminMarqueur(code);
  if (SomethingAt(path)) return false;
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw KyError(
        kErrPathAccess,
        "Impossible de Créer le Marqueur d'Utilisation "_cp + path + " : " + std::strerror(errno),
        "Blocage");
  }
  const std::string content = Signature();
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    throw KyError(kErrPathAccess, "Impossible d'Ecrire le Marqueur d'Utilisation " + path,
                  "Blocage");
  }
  TheHeld().markers[code] = content;
  return true;
}

// Where a company is in use, from its marker: another program of this computer (its process
// named) or another computer.
std::string InUseWhere(const std::string& code) {
  const fs::path marker = ExistingMarker(KyEnt::CheminMarqueur(code));
  std::istringstream in(marker.empty() ? std::string() : ReadAll(marker));
  std::string marker_host, pid_text;
  char host[256] = {};
  if (std::getline(in, marker_host) && std::getline(in, pid_text) &&
      ::gethostname(host, sizeof host - 1) == 0 && marker_host == host && !pid_text.empty() &&
      pid_text.find_first_not_of("0123456789") == std::string::npos) {
    return "sur ce poste par un autre programme (processus " + pid_text + ")";
  }
  return "sur un autre poste";
}

void ShowInUse(const std::string& c) {
  ent::Dire("Information", "Vérification de l'utilisation des entreprises"_cp,
            "L'entreprise @" + c + "@ est en cours d'utilisation " + InUseWhere(c));
}

bool Digits(const std::string& text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// The process id written in a marker made on this host by a process that no longer runs; 0 for
// any other marker (another host, its process alive, a content not understood). A marker that
// names its boot and start time belongs to a stopped program when it was made before the last
// boot, or when no process of its number runs, or when the one that does started at another
// time (the number given again). An older marker, without them, only in the second case.
long StaleOwnProcess(const std::string& content) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return 0;
  std::istringstream in(content);
  std::string marker_host, pid_text, boot, start;
  if (!std::getline(in, marker_host) || !std::getline(in, pid_text)) return 0;
  if (marker_host != host || !Digits(pid_text, 9)) return 0;
  const long pid = std::stol(pid_text);
  if (pid <= 0) return 0;
  const bool identified =
      std::getline(in, boot) && std::getline(in, start) && !boot.empty() && Digits(start, 20);
  if (!identified) {
    if (pid == ::getpid()) return 0;
    // ESRCH alone says that no such process exists; EPERM is a process alive under another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return 0;
    return pid;
  }
  const std::string boot_now = BootId();
  if (boot_now.empty()) return 0;  // nothing to compare with: taken as in use
  if (boot != boot_now) return pid;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return pid;
  const std::string start_now = StartTime(pid);
  if (start_now.empty()) {
    // Ended between the two looks, or its file not readable: only a process gone is taken.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH ? pid : 0;
  }
  return start_now == start ? 0 : pid;
}

enum class Reprise { kNone, kRefused, kTaken };

// A marker left on this host by a process that ended without releasing it: the user is told
// and may take the company back. The marker is replaced only when it is still the one shown.
Reprise TakeBack(const std::string& code) {
  const fs::path marker = ExistingMarker(KyEnt::CheminMarqueur(code));
  if (marker.empty()) return Reprise::kNone;
  const std::string content = ReadAll(marker);
  const long pid = StaleOwnProcess(content);
  if (pid == 0) return Reprise::kNone;
  const std::string answer = ent::Demande(
      "Avertissement", "Vérification de l'utilisation des entreprises"_cp,
      "L'entreprise @" + code +
          "@ est restée marquée en cours d'utilisation sur ce poste par un programme qui "
          "s'est arrêté sans la libérer (processus "_cp +
          std::to_string(pid) + "). Pour la reprendre tapez sur la touche @Ok@.",
      "Ok");
  if (answer != "Ok") return Reprise::kRefused;
  std::error_code ec;
  if (ReadAll(marker) != content || !fs::remove(marker, ec) || ec) return Reprise::kNone;
  return Create(code) ? Reprise::kTaken : Reprise::kNone;
}

// Takes the marker of `code`: made now, already held, or taken back from a crash of this host.
// False when the company stays blocked (and, with `aff_message`, the user was told).
bool Take(const std::string& code, bool aff_message) {
  if (Owned(code) || Create(code)) return true;
  if (aff_message) {
    const Reprise r = TakeBack(code);
    if (r == Reprise::kTaken) return true;
    if (r == Reprise::kRefused) return false;
    ShowInUse(code);
  }
  return false;
}

}  // namespace

namespace ent {

std::string Dire(const std::string& type, const std::string& titre, const std::string& texte) {
  return Demande(type, titre, texte, "");
}

std::string Demande(const std::string& type, const std::string& titre, const std::string& texte,
                    const std::string& focus) {
  KyDec kd;
  // Before the shared objects are stored, the screen library's message box is made here.
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  return AsText(
      CallByNameV(box, "Message",
                  {Value(type), Value(titre), Value(texte), Value(focus), Value(std::int64_t{0})}));
}

bool ReserveMarqueur(const std::string& code) {
  if (!KyEnt::CodeValide(code)) return false;
  return Take(code, true);
}

void LibereMarqueur(const std::string& code) { Release(code); }

bool RepriseMiseAJour(const std::string& code) {
  const std::string titre = "Reprise d'une Mise à Jour Interrompue"_cp;
  std::string common = KyDec().DirFich();
  try {
    // The company's folder, then the data folder, where the common files are.
    RepriseJournalMaj(DossierEnt(code));
    if (!common.empty()) RepriseJournalMaj(common);
  } catch (const KyError& e) {
    Dire("Probleme", titre,
         "L'entreprise @" + code + "@ ne peut pas être prise : "_cp + e.Description());
    return false;
  }
  const std::string avis = AvisJournalMaj();
  if (!avis.empty()) Dire("Avertissement", titre, avis);
  return true;
}

bool MarqueurTenu(const std::string& code) { return Owned(code); }

}  // namespace ent

std::string KyEnt::CodeSansFin(std::string_view c) { return TrimEnd(c, kBlankAndControls); }

bool KyEnt::CodeValide(std::string_view code) {
  if (code.size() != 2) return false;
  for (char ch : code) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))) return false;
  }
  return true;
}

std::string KyEnt::CheminMarqueur(std::string_view code) {
  if (!CodeValide(code)) return {};
  std::string dir = KyDec().DirFich();
  if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "@" + std::string(code) + ".txt";
}

std::string KyEnt::NomMarqueBlocage(const std::string& c) { return CheminMarqueur(CodeSansFin(c)); }

bool KyEnt::EntBloquee(const std::string& c, bool aff_message) {
  const std::string code = CodeSansFin(c);
  const std::string path = CheminMarqueur(code);
  const bool bloquee = !path.empty() && SomethingAt(path) && !Owned(code);
  if (bloquee && aff_message) ShowInUse(code);
  return bloquee;
}

bool KyEnt::Blocage(const std::string& c, bool aff_message) {
  const std::string code = CodeSansFin(c);
  // A code without a record takes no marker: DeclareEntreprise ends the run on it.
  if (!CodeValide(code) || !SystemFileService().ExisteEnt(code)) DeclareEntreprise(code);
  // A company folder that is a link would have every program of the company read and write
  // where the link points: the company is not taken.
  const std::string dossier = ent::DossierEnt(code);
  if (IsLink(dossier)) {
    if (aff_message) {
      ent::Dire("Probleme", "Choix de l'Entreprise",
                "L'entreprise @" + code + "@ ne peut pas être prise : "_cp +
                    RefusedFolderText(dossier, ELOOP) +
                    ". Remplacez ce lien par le dossier lui-même."_cp);
    }
    return false;
  }
  const bool held = Owned(code);
  if (!Take(code, aff_message)) return false;
  // Now that no other program may write them: an update of the company's files cut short is
  // finished (or dropped) before anything reads, copies, archives or replaces them.
  if (!ent::RepriseMiseAJour(code)) {
    if (!held) Release(code);
    return false;
  }
  // The company held until now is released only once the new one is taken, so that a refusal
  // leaves this workstation with the company it had.
  std::vector<std::string> others;
  for (const auto& [held, content] : TheHeld().markers) {
    if (held != code) others.push_back(held);
  }
  for (const std::string& other : others) Release(other);
  DeclareEntreprise(code);
  return true;
}

void KyEnt::DeBlocage(const std::string& c) {
  try {
    const std::string code = CodeSansFin(c);
    if (code != CodeSansFin(KyDec().Cp())) return;
    Release(code);
  } catch (...) {
    // The release runs on the anomaly road: it must never fail.
  }
}

}  // namespace ky

// Company records and the company context of the shared context.
//
// KYEnt.dat, in the files directory, is CP1252 text; every line ends with "\n":
//   line 1        "KYEnt" TAB "1"  (name and version of the layout)
//   next lines    one company each, ten fields separated by TAB:
//                 record number (decimal, from 1), code (2 characters "0"-"9"/"A"-"Z"), name,
//                 first further value, exercise start, exercise end, blocking date (each
//                 "DD/MM/YYYY" or empty), password check value (empty: no password),
//                 second further value, third further value.
//   In a field, "\" is written "\\", TAB "\t", line feed "\n" and carriage return "\r".
// Lines are kept in code order. The file is replaced whole at each change (temporary file, sync,
// rename), under an advisory lock on KYEnt.lck, so workstations change it one at a time and a
// crash leaves the old or the new file.
#include <algorithm>
#include <charconv>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/run_state.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky {
namespace {

using sysfile::GetState;

// ParseRegister compares this with the whole first line, so a file whose layout number differs is
// refused instead of having its fields misread.
constexpr std::string_view kHeader = "KYEnt\t1";
constexpr std::size_t kFields = 10;

// Goes character by character, so a backslash it has just added is never escaped again. No raw TAB
// or line feed is left in a field, which is why ParseRegister can cut lines at '\n' and
// SplitFields can cut fields at TAB.
std::string EscapeField(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

[[noreturn]] void Damaged(const std::string& path, std::size_t line, const char* why) {
  throw KyError(sysfile::kErrBadFormat,
                "Fichier des Entreprises Endommagé "_cp + path + " : Ligne " +
                    std::to_string(line) + " (" + why + ")",
                "SystemFileService");
}

// Cuts and decodes in a single pass. It starts with one empty field, so nine TABs give ten fields;
// an empty line gives one field and then fails the count in ParseRegister.
std::vector<std::string> SplitFields(std::string_view line, const std::string& path,
                                     std::size_t n) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      // The index moves onto the character after the backslash, so both are consumed together. Two
      // backslashes followed by "t" therefore give one backslash and the letter "t", not a TAB.
      if (++i == line.size()) Damaged(path, n, "\\ final");
      switch (line[i]) {
        case '\\':
          fields.back() += '\\';
          break;
        case 't':
          fields.back() += '\t';
          break;
        case 'n':
          fields.back() += '\n';
          break;
        case 'r':
          fields.back() += '\r';
          break;
        default:
          Damaged(path, n, "\\ inconnu");
      }
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The first bad line raises an error, so a caller never holds a partial list that a later write
// would save with companies missing. An empty text gives an empty list.
std::vector<CompanyRecord> ParseRegister(const std::string& text, const std::string& path) {
  std::vector<CompanyRecord> out;
  std::size_t at = 0, n = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without its line feed means a text cut short, so it is refused even if its
    // fields look complete. The counter has not moved yet, hence n + 1.
    if (end == std::string::npos) Damaged(path, n + 1, "fin de ligne manquante");
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++n;
    // A raw "\r" at the end of a line cannot belong to a field, since EscapeField writes that
    // character as two; dropping it lets lines ending in "\r\n" be read.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (n == 1) {
      if (line != kHeader) Damaged(path, n, "en-tete");
      continue;
    }
    std::vector<std::string> f = SplitFields(line, path, n);
    if (f.size() != kFields) Damaged(path, n, "nombre de zones");
    CompanyRecord r;
    auto [p, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), r.no);
    // from_chars stops at the first character that is no digit, so the end must be checked too:
    // "12a" yields 12 but is refused. An empty or overflowing field sets ec, and "0" or "-3" fails
    // the lower bound.
    if (ec != std::errc() || p != f[0].data() + f[0].size() || r.no < 1) {
      Damaged(path, n, "numero");
    }
    r.code = f[1];
    if (!sysfile::ValidCode(r.code)) Damaged(path, n, "code");
    r.name = f[2];
    r.further1 = f[3];
    r.start = f[4];
    r.end = f[5];
    r.blocking = f[6];
    for (const std::string* d : {&r.start, &r.end, &r.blocking}) {
      // This tests whether a day number exists, not whether it is zero: an empty date gives 0 and
      // passes.
      if (!sysfile::DayNumber(*d)) Damaged(path, n, "date");
    }
    r.password_hash = f[7];
    if (!r.password_hash.empty() && !EstEmpreinteMotDePasse(r.password_hash)) {
      Damaged(path, n, "mot de passe");
    }
    r.further2 = f[8];
    r.further3 = f[9];
    // Both values act as keys: LireEntNo and removals go by number, ExisteEnt and EcrireEnt by
    // code. A duplicate would make them act on whichever record comes first.
    for (const CompanyRecord& other : out) {
      if (other.no == r.no || other.code == r.code) Damaged(path, n, "doublon");
    }
    out.push_back(std::move(r));
  }
  if (n == 0 && !text.empty()) Damaged(path, 1, "en-tete");
  return out;
}

// Codes compare byte by byte, digits before letters: "09", "10", "A1". Codes are unique in the
// register, so the same records give the same text whatever order they arrive in.
std::string FormatRegister(std::vector<CompanyRecord> records) {
  std::sort(records.begin(), records.end(),
            [](const CompanyRecord& a, const CompanyRecord& b) { return a.code < b.code; });
  std::string out(kHeader);
  out += '\n';
  for (const CompanyRecord& r : records) {
    // This order must match indexes 1 to 9 in ParseRegister; a field moved on one side only would
    // be read back into another member.
    const std::string* fields[] = {&r.code,     &r.name,          &r.further1, &r.start,   &r.end,
                                   &r.blocking, &r.password_hash, &r.further2, &r.further3};
    out += std::to_string(r.no);
    for (const std::string* f : fields) {
      out += '\t';
      out += EscapeField(*f);
    }
    out += '\n';
  }
  return out;
}

// A missing file counts as an empty register, so the first company can be written before the file
// exists. No lock is taken here: code that writes the result back must already hold it.
std::vector<CompanyRecord> ReadRegister(const std::string& path) {
  std::optional<std::string> text = sysfile::ReadWholeFile(path);
  if (!text) return {};
  return ParseRegister(*text, path);
}

// Keeps the final "/" so the lock's name can be appended directly. A path without "/" gives an
// empty text, meaning the current directory.
std::string Folder(const std::string& register_path) {
  const std::size_t slash = register_path.rfind('/');
  return slash == std::string::npos ? std::string() : register_path.substr(0, slash + 1);
}

std::int32_t Day(const std::string& date) { return sysfile::DayNumber(date).value_or(0); }

}  // namespace

std::string SystemFileService::RegisterPath() {
  RunState run;
  // Parameters are loaded only if the folder is unknown and no load has been done; a folder
  // already set is used as it stands.
  if (run.DirFich().empty() && !GetState().params_loaded) ChargeParSyst();
  if (run.DirFich().empty()) {
    throw KyError(kErrPathAccess,
                  "Répertoire des Fichiers Inconnu : Paramètres Système non Chargés"_cp,
                  "SystemFileService");
  }
  // The name is simply appended, so DirFich must end with "/".
  return run.DirFich() + "KYEnt.dat";
}

// The shared context's tenth company value (FichEdit, which no library reads) receives the second
// further value.
void SystemFileService::Load(const CompanyRecord& r) {
  // NoEnrEnt returns this number. A successful lookup therefore changes both it and the shared
  // context, while a failed one leaves both as they were.
  GetState().last_no = r.no;
  RunState().Entreprise(r.code, r.name, r.start, r.end, r.blocking, Day(r.start), Day(r.end),
                        Day(r.blocking), r.further2, r.password_hash);
}

// Carries out the removal noted by SupEnt. Do not call it while holding a FileLock on KYEnt.lck:
// flock treats a second opening of the file as another holder, and the process would wait for
// itself.
void SystemFileService::CommitPending() {
  sysfile::State& st = GetState();
  if (!st.pending_removal) return;
  const std::int32_t no = *st.pending_removal;
  // Cleared before any step that can raise an error, so a removal that fails here is not tried
  // again by the next call.
  st.pending_removal.reset();
  const std::string path = RegisterPath();
  // Taken before the read: a list read earlier could be out of date, and writing it back would
  // undo another workstation's change.
  sysfile::FileLock lock(Folder(path) + "KYEnt.lck");
  std::vector<CompanyRecord> records = ReadRegister(path);
  auto it = std::find_if(records.begin(), records.end(),
                         [no](const CompanyRecord& r) { return r.no == no; });
  // The record may already have been removed elsewhere; the file is then not rewritten.
  if (it == records.end()) return;
  records.erase(it);
  sysfile::WriteFileAtomic(path, FormatRegister(std::move(records)));
}

// Reading makes a held-back removal final. If a lookup comes between SupEnt and EcrireEnt for the
// same code, the record is gone and EcrireEnt treats the company as new.
std::vector<CompanyRecord> SystemFileService::Entreprises() {
  CommitPending();
  return ReadRegister(RegisterPath());
}

// More than a test: a match also loads the company into the shared context. Only the end of the
// code is trimmed, and lower case does not match.
bool SystemFileService::ExisteEnt(const std::string& code) {
  const std::string key = TrimEnd(code);
  for (const CompanyRecord& r : Entreprises()) {
    if (r.code == key) {
      Load(r);
      return true;
    }
  }
  return false;
}

bool SystemFileService::RechNomEnt(const std::string& name) {
  const std::string key = TrimEnd(name);
  // Without this, an empty name would match the first company stored with no name.
  if (key.empty()) return false;
  for (const CompanyRecord& r : Entreprises()) {
    // EcrireEnt stores names untrimmed, so both sides are trimmed to compare. Names need not be
    // unique: the first in file order wins.
    if (TrimEnd(r.name) == key) {
      Load(r);
      return true;
    }
  }
  return false;
}

// Set by the last successful lookup or EcrireEnt, and 0 before either. A failed lookup does not
// reset it, so test the lookup's result first.
std::int32_t SystemFileService::NoEnrEnt() const { return GetState().last_no; }

bool SystemFileService::LireEntNo(std::int32_t no) {
  for (const CompanyRecord& r : Entreprises()) {
    if (r.no == no) {
      Load(r);
      return true;
    }
  }
  return false;
}

void SystemFileService::SupEnt(std::int32_t no) {
  CommitPending();  // an earlier removal goes first
  // Only the number is noted; the file changes at the next CommitPending or EcrireEnt. An unknown
  // number raises no error and later removes nothing.
  GetState().pending_removal = no;
}

// Code and dates are checked before the lock is taken, so a refused value leaves the file and any
// held-back removal unchanged.
void SystemFileService::EcrireEnt(const std::string& code, const std::string& name,
                                  const std::string& further1, const std::string& start,
                                  const std::string& end, const std::string& blocking,
                                  const std::string& password, const std::string& further2,
                                  const std::string& further3) {
  CompanyRecord r;
  r.code = TrimEnd(code);
  if (!sysfile::ValidCode(r.code)) {
    throw KyError(sysfile::kErrBadValue, "Code Entreprise Incorrect : <"_cp + code + ">",
                  "SystemFileService.EcrireEnt");
  }
  for (const std::string* d : {&start, &end, &blocking}) {
    if (!sysfile::DayNumber(*d)) {
      throw KyError(sysfile::kErrBadValue, "Date Incorrecte : <"_cp + *d + ">",
                    "SystemFileService.EcrireEnt");
    }
  }
  r.name = name;
  r.further1 = further1;
  r.start = start;
  r.end = end;
  r.blocking = blocking;
  r.further2 = further2;
  r.further3 = further3;
  const std::string typed = TrimEnd(password);
  // A value already in the form of a check value is kept as it is. ExerciceEnt relies on this when
  // it passes back the stored one, which would otherwise be hashed a second time.
  r.password_hash = EstEmpreinteMotDePasse(typed) ? typed : HashMotDePasse(typed);

  sysfile::State& st = GetState();
  const std::string path = RegisterPath();
  sysfile::FileLock lock(Folder(path) + "KYEnt.lck");
  std::vector<CompanyRecord> records = ReadRegister(path);
  // A record of the same code is replaced and keeps its number; when it is the record held back
  // for removal (a modification: removal then writing), it never leaves the file.
  auto replaced = std::find_if(records.begin(), records.end(),
                               [&](const CompanyRecord& x) { return x.code == r.code; });
  // The three further values can thus be changed but not emptied by this call, whereas name and
  // dates are replaced as given, even by empty ones.
  if (replaced != records.end()) {
    // Values the screen does not show come back empty: the stored ones are kept.
    if (r.further1.empty()) r.further1 = replaced->further1;
    if (r.further2.empty()) r.further2 = replaced->further2;
    if (r.further3.empty()) r.further3 = replaced->further3;
    r.no = replaced->no;
    *replaced = r;
  } else {
    // One above the highest number, gaps not refilled: 1, 2 and 5 give 6, and an empty register
    // gives 1. A record awaiting removal still counts: with 5 held back, the new company gets 6
    // and 5 is then erased.
    std::int32_t next = 1;
    for (const CompanyRecord& x : records) next = std::max(next, x.no + 1);
    r.no = next;
    records.push_back(r);
  }
  // The held-back removal of another record is done in the same write.
  if (st.pending_removal && *st.pending_removal != r.no) {
    std::erase_if(records, [&](const CompanyRecord& x) { return x.no == *st.pending_removal; });
  }
  sysfile::WriteFileAtomic(path, FormatRegister(std::move(records)));
  // Reset only after the write succeeds; if it fails, the removal stays held back and last_no
  // keeps its value.
  st.pending_removal.reset();
  st.last_no = r.no;
}

// Gives "[01,A2]", or "[]" with no company. Codes hold only digits and capitals, so they need no
// quoting.
std::string SystemFileService::ListeEnts() {
  std::string out = "[";
  bool first = true;
  for (const CompanyRecord& r : Entreprises()) {
    if (!first) out += ',';
    out += r.code;
    first = false;
  }
  return out + "]";
}

void SystemFileService::ExerciceEnt(const std::string& first, const std::string& last) {
  RunState run;
  const std::string cp = TrimEnd(run.Cp());
  for (const CompanyRecord& r : Entreprises()) {
    if (r.code != cp) continue;
    // Rewrites the record with its own values except the two exercise dates. The loop runs over a
    // list held in memory, so replacing the file does not disturb r.
    EcrireEnt(r.code, r.name, r.further1, first, last, r.blocking, r.password_hash, r.further2,
              r.further3);
    // EcrireEnt does not touch the shared context, so the record is loaded again to make the new
    // dates visible there.
    ExisteEnt(cp);
    return;
  }
  throw KyError(sysfile::kErrBadValue, cp + " Code Entreprise Inexistant ",
                "SystemFileService.ExerciceEnt");
}

void SystemFileService::ActualiseEnt() {
  RunState run;
  if (!GetState().params_loaded) ChargeParSyst();
  CommitPending();
  const std::string cp = TrimEnd(run.Cp());
  // The code is checked before it becomes part of a path: "A1" gives DirFich followed by "A1/",
  // while a code holding "/" or "." gives an empty folder.
  run.DirEnt() = cp.empty() || !sysfile::ValidCode(cp) ? std::string() : run.DirFich() + cp + "/";
  if (!cp.empty()) ExisteEnt(cp);
  // Comes last because the mark's path is built from the files directory and the company code,
  // which the steps above settle.
  RefreshMark();
}

// Lets a caller make a removal final without reading or writing a company; until then it exists
// only in this process's memory.
void SystemFileService::SynchroSysteme() { CommitPending(); }

// Unlike ExisteEnt, this leaves the shared context and last_no alone when the code is found.
bool SystemFileService::EntCourante(bool) {
  const std::string cp = TrimEnd(RunState().Cp());
  if (cp.empty()) return false;
  for (const CompanyRecord& r : Entreprises()) {
    if (r.code == cp) return true;
  }
  return false;
}

namespace sysfile {

// Exactly two bytes: "A1" passes, "a1", "A" and "A1 " do not, so callers trim first.
bool ValidCode(std::string_view code) {
  return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

}  // namespace sysfile
}  // namespace ky

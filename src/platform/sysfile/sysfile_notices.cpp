// Start and end notices of updating programs, and the record of non-fatal anomalies.
//
// Mark file <DirFich><Cp>Recons.txt: present while an updating program of this company runs; left
// in place when the run stops before the end notice, so that the next run (on any workstation)
// reads MarqueRecons = "O" for that company until the index rebuild calls FinRecons. Content: "O",
// the host name and the process id, for diagnosis only.
//
// Anomaly log <system dir>Anomalies.txt, CP1252, one line per anomaly, fields separated by TAB:
//   date "DD/MM/YYYY", time "HH:MM:SS", process id, company code, procedure tag,
//   "O" when the anomaly was signalled to the user else "N", the text.
// Control characters of the tag and the text are written as blanks, so one anomaly is one line.
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/run_state.h"
#include "platform/base/text_fit.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky {
namespace {

using sysfile::GetState;

std::function<void(const std::string&, const std::string&)>& SignalHook() {
  static std::function<void(const std::string&, const std::string&)> hook;
  return hook;
}

std::string OneLine(std::string s) {
  for (char& c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = ' ';
  }
  return s;
}

std::string HostAndProcess() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host) + " " + std::to_string(::getpid());
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

std::string SystemFileService::MarkPath(const std::string& code) const {
  const std::string& dir = RunState().DirFich();
  if (dir.empty() || !sysfile::ValidCode(TrimEnd(code, kBlankAndControls))) return {};
  return dir + TrimEnd(code, kBlankAndControls) + "Recons.txt";
}

int SystemFileService::NiveauMarque() const { return GetState().depth; }

void SystemFileService::RefreshMark() {
  sysfile::State& st = GetState();
  RunState run;
  // assign(count, char): GCC 12 warns wrongly (-Wrestrict) on assigning a literal here.
  if (st.depth > 0 || Exists(MarkPath(run.Cp()))) {
    run.MarqueRecons().assign(1, 'O');
  } else {
    run.MarqueRecons().clear();
  }
}

void SystemFileService::Marquer() {
  sysfile::State& st = GetState();
  RunState run;
  if (run.DirFich().empty() && !st.params_loaded) ChargeParSyst();
  if (st.depth == 0) {
    const std::string path = MarkPath(run.Cp());
    const bool was_there = Exists(path);
    if (!path.empty()) sysfile::WriteFileAtomic(path, "O " + HostAndProcess() + "\n");
    st.mark_path = path;
    st.mark_was_there = was_there;
    // The mark is on the disk: the update's writes may now wait in memory until its end, and
    // each flush of them goes through the journal in the company's folder.
    RecordFileService::BeginWriteBack();
    if (!run.DirFich().empty() && sysfile::ValidCode(TrimEnd(run.Cp(), kBlankAndControls))) {
      DossierJournalMaj(run.DirFich() + TrimEnd(run.Cp(), kBlankAndControls) + "/");
    }
  }
  ++st.depth;
  run.MajEnCours() = st.depth;
  run.MarqueRecons().assign(1, 'O');
}

void SystemFileService::DeMarquer() {
  sysfile::State& st = GetState();
  if (st.depth == 0) return;  // an end notice without its start notice changes nothing
  --st.depth;
  RunState().MajEnCours() = st.depth;
  if (st.depth > 0) return;  // a nested program ends: the outer program's mark stays
  // The mark goes only once what the update wrote is on the disk: a power cut before that
  // leaves it, and the next start proposes the rebuild of the indexes. A flush that fails keeps
  // the mark too, and says why.
  bool on_disk = true;
  try {
    RecordFileService().SynchroDisque();  // writes what the update held back, then syncs
  } catch (const KyError& e) {
    on_disk = false;
    try {
      Anomalie(e.Description(), "DeMarquer", true);
    } catch (...) {
      // The end notice runs when a program ends, failures included: it never fails itself.
    }
  }
  LeaveWriteBack();
  DossierJournalMaj({});
  // A mark left by a run that stopped during an update stays until the indexes are rebuilt.
  if (on_disk && !st.mark_was_there && !st.mark_path.empty()) sysfile::RemoveFile(st.mark_path);
  st.mark_path.clear();
  st.mark_was_there = false;
  RefreshMark();
}

void LeaveWriteBack() noexcept {
  // What a failed flush could not write stays held back: it is tried again at the next
  // synchronisation or when its channel closes, and the mark stays meanwhile.
  try {
    RecordFileService::EndWriteBack();
  } catch (...) {
  }
}

void DropWriteBack() noexcept {
  RecordFileService::AbandonneMaj();
  LeaveWriteBack();  // nothing is left to write
}

void LeaveNestedUpdate() noexcept {
  try {
    SystemFileService sf;
    sf.PoseMarqueRecons();  // the outer program's end notice leaves it
    sf.DeMarquer();         // one level less: nothing is written
  } catch (...) {
  }
}

void SystemFileService::PoseMarqueRecons() {
  sysfile::State& st = GetState();
  RunState run;
  const std::string path = MarkPath(run.Cp());
  if (!path.empty() && !Exists(path))
    sysfile::WriteFileAtomic(path, "O " + HostAndProcess() + "\n");
  // The end notice of an update under way leaves it.
  if (st.depth > 0 && path == st.mark_path) st.mark_was_there = true;
  run.MarqueRecons().assign(1, 'O');
}

void SystemFileService::FinRecons() {
  sysfile::State& st = GetState();
  RunState run;
  const std::string path = MarkPath(run.Cp());
  if (st.depth > 0) {
    if (path == st.mark_path) st.mark_was_there = false;  // removed by the end notice
    return;
  }
  if (!path.empty()) sysfile::RemoveFile(path);
  RefreshMark();
}

void SystemFileService::SetSignalHook(
    std::function<void(const std::string& text, const std::string& tag)> hook) {
  SignalHook() = std::move(hook);
}

std::string SystemFileService::CheminAnomalies() const {
  RunState run;
  std::string dir = run.DirFichSyst();
  if (dir.empty() && !run.DirProg().empty()) dir = run.DirProg() + "Fich/";
  if (dir.empty()) dir = run.DirFich();
  return dir.empty() ? std::string() : dir + "Anomalies.txt";
}

void SystemFileService::Anomalie(const std::string& text, const std::string& tag, bool signal) {
  RunState run;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%d/%m/%Y\t%H:%M:%S", &tm);
  const std::string line = std::string(stamp) + "\t" + std::to_string(::getpid()) + "\t" +
                           OneLine(TrimEnd(run.Cp(), kBlankAndControls)) + "\t" + OneLine(tag) +
                           "\t" + (signal ? "O" : "N") + "\t" + OneLine(text) + "\n";
  const std::string path = CheminAnomalies();
  bool recorded = false;
  std::string failure;
  if (!path.empty()) {
    try {
      sysfile::AppendToFile(path, line);
      recorded = true;
    } catch (const KyError& e) {
      failure = e.Description();
    }
  } else {
    failure = "Répertoire Système Inconnu"_cp;
  }
  // An anomaly that could not be recorded is shown rather than lost.
  if (SignalHook() && (signal || !recorded)) {
    SignalHook()(recorded ? text : "Anomalie non Enregistrée ("_cp + failure + ") : " + text, tag);
  }
}

void ResetSystemFileState() {
  GetState() = sysfile::State{};
  RunState().MajEnCours() = 0;
}

}  // namespace ky

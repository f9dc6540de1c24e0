// The system-file service: the system parameters of the installation (KYWin.dat), the company
// records and the company context of the shared context, the start and end notices of updating
// programs (MarqueRecons), and the record of non-fatal anomalies.
//
// Files it keeps (every write goes to a temporary file that is synced and renamed over the old
// one, so a crash leaves the old or the new file, never a mixture):
//   <DirProg>Fich/KYWin.dat       the nine system parameters          (sysfile_params.cpp)
//   <DirFich>KYEnt.dat            the company records                 (sysfile_companies.cpp)
//   <DirFich><Cp>Recons.txt       an updating program is or was running (sysfile_notices.cpp)
//   <system dir>Anomalies.txt     one line per non-fatal anomaly      (sysfile_notices.cpp)
// The system directory is KyDec.DirFichSyst, the folder KYWin.dat was read from.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"
#include "platform/records/RecordFileService.h"

namespace ky {

// The nine system parameters, in the order of the file.
struct SystemParameters {
  std::string ra;          // application directory
  std::string rf;          // files directory
  std::string ce;          // current company code, kept between runs
  float tp = 0;            // display font size (0: the nominal size of the screen)
  std::int32_t npiaa = 0;  // printer pages before a pause
  std::int32_t tas = 0;    // length of a printing pause, in seconds
  std::string cas;         // code of the specific application
  std::string nas;         // name of the specific application
  float mgi = 0;           // left print margin, in centimetres
};

// A company record as stored. The password is kept only as a check value (a libsodium
// crypto_pwhash_str hash), or empty when the company has none.
struct CompanyRecord {
  std::int32_t no = 0;  // record number, stable while the record exists
  std::string code;     // two characters, "0"-"9" or "A"-"Z"
  std::string name;
  std::string further1;  // first further value ("N" at creation)
  std::string start;     // exercise start "DD/MM/YYYY"
  std::string end;       // exercise end
  std::string blocking;  // entry blocking date
  std::string password_hash;
  std::string further2;  // second further value ("F" at creation)
  std::string further3;  // third further value ("1" at creation)
};

// Password check values. The typed text is compared without its trailing blanks; an empty
// password has the empty check value and is matched only by an empty text.
std::string HashMotDePasse(std::string_view password);
bool VerifMotDePasse(std::string_view check_value, std::string_view typed);
// True when the text is a check value made by HashMotDePasse (and not a typed password).
bool EstEmpreinteMotDePasse(std::string_view text);
// Cost of the hashing (libsodium limits); tests lower it. The default is the interactive cost.
void SetPasswordHashCost(unsigned long long ops, std::size_t mem);

class SystemFileService : public Object {
 public:
  // The state of the service (notices, last record, pending removal) is one per process, shared by
  // every object of the class, like the shared context.
  std::string_view ClassName() const override { return "SystemFileService"; }

  // --- System parameters ---
  // Reads the nine values of the file at `path`; a missing file gives the defaults (application
  // directory = DirProg, files directory = DirProg & "Fich/", the rest empty or 0). Decimals may be
  // written with "." or ",". Raises KyError when the file exists but cannot be read.
  void LireParSyst(const std::string& path, std::string& ra, std::string& rf, std::string& ce,
                   float& tp, std::int32_t& npiaa, std::int32_t& tas, std::string& cas,
                   std::string& nas, float& mgi);
  SystemParameters LireParSyst(const std::string& path);
  // Writes the nine values, one a line, "." as decimal point, atomically.
  void EcrireParSyst(const std::string& path, const std::string& ra, const std::string& rf,
                     const std::string& ce, float tp, std::int32_t npiaa, std::int32_t tas,
                     const std::string& cas, const std::string& nas, float mgi);
  void EcrireParSyst(const std::string& path, const SystemParameters& p);
  // Loads the parameters of DirProg & "Fich/KYWin.dat" into the shared context (DirFichSyst,
  // DirFich, TaillePolice, NbPageAvAttente, TempsAttenteImp, CodeAplSpecif, NomAplSpecif,
  // MargeGaucheImpCm, and Cp when it is still empty). Done once, by the first ActualiseEnt.
  void ChargeParSyst();

  // --- Company records ---
  // Lookups load the company found into the shared context (KyDec.Entreprise).
  bool ExisteEnt(const std::string& code);
  bool RechNomEnt(const std::string& name);  // exact name, trailing blanks aside
  std::int32_t NoEnrEnt() const;             // record last looked up or written
  bool LireEntNo(std::int32_t no);
  // Writes a company record. A record of the same code is replaced in the same write (it keeps
  // its number); further values given empty keep the stored ones; the password is given as typed
  // (or as a check value, kept as it is) and stored as a check value.
  void EcrireEnt(const std::string& code, const std::string& name, const std::string& further1,
                 const std::string& start, const std::string& end, const std::string& blocking,
                 const std::string& password, const std::string& further2,
                 const std::string& further3);
  // Removes record `no`. The removal is held back until the next operation of the service, so that
  // a removal followed by the writing of the same company replaces the record in one write.
  void SupEnt(std::int32_t no);
  std::string ListeEnts();  // "[01,02,...]", in code order
  std::vector<CompanyRecord> Entreprises();
  // The new exercise of the current company (first and last day as date texts).
  void ExerciceEnt(const std::string& first, const std::string& last);

  // --- Company context ---
  // Called right after KyDec.Cp changed: the code is kept as the current company of the next run.
  void ChangeEnt();
  // DirEnt and the company values of the shared context become those of KyDec.Cp.
  void ActualiseEnt();
  void SynchroSysteme();  // finishes held-back work (a pending removal)
  void ReinitSysteme() { SynchroSysteme(); }
  bool EntCourante(bool = false);  // the current company has a record
  std::string SepCsv() const { return ";"; }

  // --- Start and end notices of updating programs ---
  // Notices nest: the mark ("O" in MarqueRecons and a mark file for the company) is set by the
  // outermost start notice and cleared by its end notice. A mark found on disk that no notice of
  // this process set (a run that stopped during an update) keeps MarqueRecons at "O" until
  // FinRecons, which the index rebuild calls when it is done.
  void Marquer();
  void DeMarquer();
  void FinRecons();
  // The company's indexes are found damaged outside the notices (an index lost while its data
  // file holds records): the mark goes on the disk as an update cut short leaves it, so that the
  // next taking of the company offers the rebuild, and stays until FinRecons.
  void PoseMarqueRecons();
  int NiveauMarque() const;

  // --- Non-fatal anomalies ---
  // Appends one line (date, time, process, company, tag, flag, text) to the anomaly log; the run
  // goes on. When `signal` is true the anomaly is also handed to the signal hook, if any (the
  // shell shows it); this service never draws on the screen.
  void Anomalie(const std::string& text, const std::string& tag, bool signal);
  static void SetSignalHook(std::function<void(const std::string& text, const std::string& tag)>);
  std::string CheminAnomalies() const;

 protected:
  const MemberTable& Members() const override;

 private:
  std::string RegisterPath();
  std::string MarkPath(const std::string& code) const;
  void CommitPending();
  void Load(const CompanyRecord& r);
  void RefreshMark();
};

// The start and end notices of an updating program around a scope. The end notice is sent when
// the scope is left normally; a failure that escapes it leaves the mark, so that the next start
// proposes the rebuild of the indexes, and drops what the update held back since its last
// commit, as a stop of the process would: the files hold what the last whole commit left. In
// between, the record-file service holds writes back.
// Writes go to the disk at once again, after what the update held back (best effort, never
// throws).
void LeaveWriteBack() noexcept;
// Writes go to the disk at once again, and what the update held back since its last commit is
// dropped, never written (never throws).
void DropWriteBack() noexcept;
// A nested updating program left by a failure: the mark stays, and the outer program decides
// (a failure that leaves it drops what was held back; one it catches lets it go on). Never throws.
void LeaveNestedUpdate() noexcept;

class UpdateNotices {
 public:
  UpdateNotices() {
    SystemFileService sf;
    sf.Marquer();
    nested_ = sf.NiveauMarque() > 1;
  }
  // A write of the update that the disk refuses fails here, when the held-back writes go to the
  // disk, as it would have failed the program's own write: the exception leaves the scope and
  // the mark stays.
  ~UpdateNotices() noexcept(false) {
    if (std::uncaught_exceptions() != pending_) {
      if (nested_) {
        LeaveNestedUpdate();
      } else {
        DropWriteBack();  // the mark stays; the files keep what the last commit left
      }
      return;
    }
    try {
      RecordFileService::FlushWriteBack();
    } catch (...) {
      if (nested_) {
        LeaveNestedUpdate();
      } else {
        DropWriteBack();
      }
      throw;
    }
    SystemFileService().DeMarquer();
  }
  UpdateNotices(const UpdateNotices&) = delete;
  UpdateNotices& operator=(const UpdateNotices&) = delete;

 private:
  int pending_ = std::uncaught_exceptions();
  bool nested_ = false;
};

// Forgets the process-wide state of the service (parameters loaded, notices, last record,
// pending removal), as at the start of a run. For tests.
void ResetSystemFileState();

}  // namespace ky

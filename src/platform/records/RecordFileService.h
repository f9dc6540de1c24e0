// The record-file service: owns every data file, index file and text file of the suite and
// hands out numbered channels for them. The channel table is process-wide: a channel opened
// through one RecordFileService object is used through any other.
//
// Files on disk
//   data file  (Donnee)        fixed-length records, record E (from 1) at byte (E-1) * LongEnr;
//                              a record shorter than LongEnr is padded with blanks when stored.
//   index file (DeclFichBA)    ".Dab": blocks of 1024 bytes, block E (from 1) at byte (E-1)*1024.
//   text file  (OuvSeqI/O)     lines; read with CR LF or LF endings, written with CR LF.
//
// Channels
//   1 to 400 (KyDec.NbMaxFichier) are index channels, so that a channel is also a tree number
//   of the B-tree engine; data and text channels are numbered from 401. The lowest free
//   number is given out. Declaring a data or index file whose path is already declared gives
//   back the channel it has.
//
// Folders
//   A service object knows the folders its declarations resolve in (DossiersFichiers): given at
//   its construction, fixed, or read at each declaration from a source its maker gives (the
//   shell's shared object reads the shared context so). Nothing in this layer reads the folders
//   of the run: two services given two companies' folders work on each one's files, side by side.
//
// Names and paths
//   "\" inside a composed name is a separator. File names resolve case-insensitively inside
//   their folder (open, exists, delete, rename, masks); new files are created with the name as
//   the caller spelled it. A company code or a file name that would leave its folder (a
//   separator, "..") is refused with KyError.
//
// Closing
//   A channel lives until CloDonnee/LibereFichier, or until every channel is closed: by the
//   shell at each turn (FermeCanaux) and at the end (FinCanaux), before chaining
//   (FermeFichiers), on the anomaly road (FermeTout, also by name). Outside an update data
//   and text lines are written through at each call; closing writes what an update held back.
//   The anomaly road first drops what an update held back since its last commit (AbandonneMaj,
//   also by name): a fault in the middle of an update never commits half of it.
//
// Records and the application's codecs
//   LireEnr (C, E) calls the declaring application's member "Lire<name>" by name with one
//   argument, the record number E (<name> as given to Donnee); that member reads the record itself
//   with LireFichier (C, E, T) and fills its field variables. EcrireEnr (C, E) calls "Ecrire<name>"
//   (E) in the same way, which builds its record text and stores it with EcrireFichier (C, E, T).
//
// Errors
//   A failed read or write raises KyError with the message "Erreur de lecture sur <file>" /
//   "Erreur d'écriture sur <file>"; an unknown channel, a record longer than the declared
//   length or a refused name raise KyError too. Nothing is ever half-written silently.
//
// Block I/O
//   LireBloc/EcrireBloc use positioned reads and writes on a descriptor kept open, through the
//   file layer in force (FileLayer.h: POSIX, or a test's layer of faults); reads and writes are
//   counted per channel (Stats). An optional cache of records and blocks per data and index
//   channel (write-through) is off by default (SetBlockCache). During an update writes are held
//   back in memory and written together (write-back, below). SetWriteFault puts in force a
//   layer that lets tests make chosen writes fail.
//
// Not thread-safe: the suite calls it from its one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/object.h"

namespace ky {

inline constexpr std::int32_t kBlockSize = 1024;       // one block of a ".Dab" file
inline constexpr std::int16_t kFirstIndexChannel = 1;  // index channels are 1 .. 400
inline constexpr std::int16_t kLastIndexChannel = 400;
inline constexpr std::int16_t kFirstDataChannel = 401;

// A record deleted from a data file keeps its place until the rebuild compacts the file: it
// begins with this mark, the rest of it blanks. The allocator of the primary index has its
// number back, and every reader that goes through a file in record order skips it.
inline constexpr std::string_view kMarqueSup = "*SUP*";
inline bool EstSupprime(std::string_view record) {
  return record.substr(0, kMarqueSup.size()) == kMarqueSup;
}

// Where the data files of a declaration without a folder of its own lie: the system folder, the
// root of the data files (each ending with a separator) and the code of the company whose files
// are meant when no prefix is given.
struct DossiersFichiers {
  std::string systeme;
  std::string donnees;
  std::string entreprise;
};

class RecordFileService : public Object {
 public:
  // No folders: a declaration names its folder (Rep) and its company prefix itself.
  RecordFileService() = default;
  // Declarations resolve in `dossiers`.
  explicit RecordFileService(DossiersFichiers dossiers)
      : dossiers_([d = std::move(dossiers)] { return d; }) {}
  // Declarations resolve in what `source` gives at each one (a company taken meanwhile).
  explicit RecordFileService(std::function<DossiersFichiers()> source)
      : dossiers_(std::move(source)) {}
  std::string_view ClassName() const override { return "RecordFileService"; }
  // The folders a declaration without a folder resolves in now.
  DossiersFichiers Dossiers() const { return dossiers_ ? dossiers_() : DossiersFichiers{}; }

  // ---- Data files -------------------------------------------------------------------------
  // Declares and opens a fixed-length data file; C receives its channel. The file name is
  // PrefEnt + Nom + Ext when ParEntreprise is true, else Nom + Ext (PrefEnt empty: the
  // company of Dossiers(); Ext empty: ".Dat"). Its folder is Rep when given, else the system
  // folder of Dossiers() when Systeme is true, else its data folder, followed by PrefEnt + "/"
  // when ParEntreprise is true. A missing
  // file is created empty. Appl (may be empty) answers Lire<Nom>/Ecrire<Nom>.
  void Donnee(bool ParEntreprise, const std::string& Nom, std::int32_t LongueurEnr, std::int16_t& C,
              const ObjectRef& Appl, const std::string& PrefEnt = {}, const std::string& Rep = {},
              const std::string& Ext = {}, bool Systeme = false);

  void LireEnr(std::int16_t C, std::int32_t E);    // calls Appl.Lire<Nom>(E)
  void EcrireEnr(std::int16_t C, std::int32_t E);  // calls Appl.Ecrire<Nom>(E)
  // T = record E (LongEnr characters; blanks beyond the end of the file).
  void LireFichier(std::int16_t C, std::int32_t E, std::string& T);
  // T = records E .. E + N - 1 one after the other, read from the disk at once (with the
  // records an update holds back, and blanks beyond the end of the file): for a reader that
  // goes through a whole file.
  void LireFichiers(std::int16_t C, std::int32_t E, std::int32_t N, std::string& T);
  // T stored as record E, blank-padded to LongEnr; a longer T is refused.
  void EcrireFichier(std::int16_t C, std::int32_t E, const std::string& T);

  std::int32_t LocFich(std::int16_t C) const;  // last record/block read or written, 0 if none
  std::int16_t LongEnr(std::int16_t C) const;  // record length (1024 for an index channel)
  std::int32_t NbEnr(std::int16_t C) const;    // file size / LongEnr (whole records)

  // Channel of a declared data or index file whose file name matches Nom case-insensitively
  // ("01ECRIT.DAT", "01Pc.Dab"); a name without extension, or the name given to Donnee,
  // finds a data file. 0 when none. The two numbers are accepted and not used.
  std::int16_t NoFichier(const std::string& Nom, std::int32_t = -1, std::int32_t = 0) const;
  // Declared index ("B") or data ("F") files, one row per file, each row a one-element list
  // holding the file name in upper case: "[[01ECRIT.DAT],[01PC.DAT]]", in channel order.
  std::string ListeFichOuv(const std::string& Genre, std::int32_t = 0) const;
  void ListeFichOuv(const std::string& Genre, std::string& L, bool) const;

  // Closes the file of a declared channel and keeps the declaration, so that the file can be
  // replaced on disk; RouvreFichier opens it again on the same channel. A channel closed this
  // way (or whose file was deleted, renamed or replaced through this service) also reopens
  // at its next read or write.
  void FermeFichier(std::int16_t C);
  void RouvreFichier(std::int16_t C);
  void VideFichier(std::int16_t C);    // the data file loses every record; stays open
  void LibereFichier(std::int16_t C);  // closes and forgets the declaration (= CloDonnee)

  // ---- Index files ------------------------------------------------------------------------
  // Declares an index file (not opened yet); C receives its channel (1..400).
  void DeclFichBA(const std::string& Nom, std::int16_t& C, const std::string& Chemin);
  void DeclFichBA(std::int16_t C);  // the second declaration call: nothing to do
  // Opens the index file on its channel, creating it empty when missing.
  void OuvFichBA(const std::string& Chemin, std::int16_t C);

  // B = block E (1024 bytes on an index channel, LongEnr on a data channel); NUL bytes beyond
  // the end of the file.
  void LireBloc(std::int16_t C, std::int32_t E, std::string& B);
  std::string LireBloc(std::int16_t C, std::int32_t E);
  // Block E of an index channel where it lies in memory (held back by an update, or in the
  // cache), counted as a read; nullptr when only the disk has it. Valid until the next call
  // of the service.
  static const char* PeekBloc(std::int16_t C, std::int32_t E);
  // The same, and whether its reader marked it checked (MarqueBlocVerifie) since its bytes
  // last changed.
  static const char* PeekBloc(std::int16_t C, std::int32_t E, bool& verifie);
  static bool BlocVerifie(std::int16_t C, std::int32_t E);
  // Marks block E, where it lies in memory, as checked by its reader (nothing when only the
  // disk has it).
  static void MarqueBlocVerifie(std::int16_t C, std::int32_t E);
  // Inside an update, block E of an index channel held back where it lies in memory, for the
  // caller to change in place at once (counted as a write; no flush comes before the next call
  // of the service); nullptr outside an update or when only the disk has the block.
  static char* ChangeBloc(std::int16_t C, std::int32_t E);
  void LireBloc(std::int16_t C, std::int32_t E, std::span<char> B);  // B.size() = unit
  // B stored as block E. On an index channel B must hold 1024 bytes; on a data channel it is
  // blank-padded to LongEnr. Writing past the end extends the file.
  // (A std::string, a literal or a byte span all pass as a string_view.)
  void EcrireBloc(std::int16_t C, std::int32_t E, std::string_view B);

  // ---- Text files -------------------------------------------------------------------------
  // Channel of a text file opened for reading; 0 when the file does not exist or cannot be
  // read, or is not a regular file (FinFichSeq(0) is true, LireFichSeq(0) gives an empty line).
  // A link found at the name (planted in a shared folder) is never followed: KyError naming
  // the file.
  std::int16_t OuvSeqI(const std::string& Nom);
  bool FinFichSeq(std::int16_t C) const;
  void LireFichSeq(std::int16_t C, std::string& Ligne);  // without its line end
  // Creates (or empties) a text file for writing; raises KyError when it cannot be created.
  // A link found at the name is refused (KyError naming the file), never followed; a file
  // created here is given the data files' mode (safe_files.h), an existing one keeps its own.
  void OuvseqO(const std::string& Nom, std::int16_t& C);
  // The same for a temporary name, later renamed over its target (RemplaceFichier): the file
  // is created new (O_EXCL) after a file left there by a run cut short is deleted, so the
  // channel writes only to a file it made; a link found there is refused and left alone.
  void OuvseqNouveau(const std::string& Nom, std::int16_t& C);
  void EcrireFichSeq(std::int16_t C, const std::string& Ligne);  // appends Ligne + CR LF

  // ---- Closing ----------------------------------------------------------------------------
  void CloDonnee(std::int16_t C);  // closes any channel; its number becomes free
  void FermeTout();                // closes every channel (anomaly road, end of run)
  void FermeCanaux();              // once per turn of the shell: every channel of the last program
  void FinCanaux(bool Interruption = false);  // end of the run: flushes and closes everything
  void FermeFichiers();                       // releases every channel (before chaining)
  // A clean state between two programs, or before another company's files are declared: every
  // channel of the last program closed, as FermeCanaux.
  void ReinitFichiers() { FermeCanaux(); }
  // Every record and index file open on a channel written through to the disk (fdatasync), so that
  // what an update wrote survives a power cut. Raises KyError naming the file on a failure.
  void SynchroDisque();

  // ---- Files and folders ------------------------------------------------------------------
  bool ExisteFichier(const std::string& Chemin) const;
  void TestFichier(const std::string& Chemin, bool& Trouve) const {
    Trouve = ExisteFichier(Chemin);
  }
  void FichierPresent(const std::string& Chemin, bool& Present) const {
    Present = ExisteFichier(Chemin);
  }
  bool ExisteRep(const std::string& Rep) const;
  // The name without its last extension and its point ("01ECRIT.DAT" -> "01ECRIT").
  static std::string NomSansExt(const std::string& Nom);
  void NomSansExt(const std::string& Nom, std::string& Resultat, const std::string& = {}) const {
    Resultat = NomSansExt(Nom);
  }

  // Files matching a mask ("dir/*.Da?", "*" and "?" match case-insensitively; a mask without
  // wildcard names one file), sorted by name. The first form gives "[name,name,...]"; the
  // second fills Liste with one row per file: "[name,DD/MM/YYYY,size,HH:MM:SS]" (the date and
  // time of its last change, its size in bytes). The flag changes nothing.
  std::string ListeFichiers(const std::string& Masque, std::int32_t = 0) const;
  void ListeFichiers(const std::string& Masque, std::string& Liste, bool Complet) const;

  // Copies a file, never leaving a half-written target (a temporary file renamed over it):
  //   CopieFichier(source path, target path)
  //   CopieFichier(folder, name or mask, target path or target folder, ok out)
  // With a target folder every matching file of the folder is copied into it, replacing a
  // file of the same name in any case. Returns false (and Ok false) when a copy failed or
  // nothing matched a name without wildcard; channels on a replaced file reopen it.
  bool CopieFichier(const std::string& Source, const std::string& Cible);
  bool CopieFichier(const std::string& Rep, const std::string& Masque, const std::string& Cible,
                    bool& Ok);
  bool CopieFichier(const std::string& Rep, const std::string& Masque, const std::string& Cible,
                    std::int32_t) {
    bool ok = false;
    return CopieFichier(Rep, Masque, Cible, ok);
  }
  // Deletes the folder with everything in it; false when it did not exist.
  bool SupRep(const std::string& Rep);
  // Deletes a file (any case); false when it did not exist. Its channel, if any, reopens a
  // new file at its next use.
  bool SupprimeFichier(const std::string& Chemin);
  // Renames a file; the new name keeps the caller's spelling (a change of case alone is a
  // rename). Refused with KyError when the source is missing or another file has the new
  // name. A channel on the file follows it.
  void RenommeFichier(const std::string& Ancien, const std::string& Nouveau);
  // Puts the file Source in the place of Cible in one atomic step (rename over it, in the same
  // folder, then the folder flushed to the disk): at any moment the path holds the whole old
  // file or the whole new one. Cible keeps its own spelling when it exists in another case.
  // Channels declared on Cible reopen the new file at their next use. The write-fault hook
  // sees the step as a write of size 0 at offset -3 on Cible. Raises KyError on a failure,
  // with both files as they were.
  void RemplaceFichier(const std::string& Source, const std::string& Cible);
  // The path on disk of a declared channel ("" when the channel is not declared).
  std::string CheminFichier(std::int16_t C) const;

  // ---- Observability and tests ------------------------------------------------------------
  struct Stats {
    std::uint64_t reads = 0;      // block/record reads that reached the disk
    std::uint64_t writes = 0;     // block/record writes
    std::uint64_t cacheHits = 0;  // block reads served by the cache (or held-back writes)
    std::uint64_t deferred = 0;   // writes held back in memory during an update
    // Of the units read-ahead windows brought: those asked for (or written) before they left,
    // and those that left unread (those still kept when the cache is emptied count in neither).
    std::uint64_t aheadRead = 0, aheadUnread = 0;
  };
  static Stats ChannelStats(std::int16_t C);
  static void ResetStats();
  // Keeps up to `blocks` recently used blocks (or records) per index (or data) channel, always
  // (0: none outside an update, the default). The cache never holds a write back: that is the
  // write-back's (below).
  static void SetBlockCache(std::size_t blocks);
  // With no cache set, each channel keeps up to `units` blocks, or records in as many bytes,
  // inside an update (kDefaultUpdateCache, 0: none), emptied when the update ends: the
  // company's files are then this process's alone.
  static void SetUpdateCache(std::size_t units);
  // Inside an update (or a read run) with no cache set, the clean units of all its channels
  // together take at most this many bytes less what the update holds back
  // (kUpdateCacheBytes by default; a channel still keeps at most its units above).
  static void SetUpdateCacheBytes(std::size_t bytes);
  static std::size_t BlockCache();
  // True while reads may be answered by a cache (one set, or the update's).
  static bool CacheOn();
  // Called before every write with the file's path, the byte offset (-1: appended) and the
  // size; returning true makes that write fail (nothing is written) as a disk error would, and
  // throwing stops the caller there, as a crash between two writes would. A flush of a file to
  // the disk is asked as a write of size 0 at offset -2, a rename (RemplaceFichier,
  // RenommeFichier, the end of a copy) as one at offset -3 on the new name. Setting it puts a
  // file layer in force (FileLayer.h) in place of any other; empty: the POSIX layer.
  using WriteFault =
      std::function<bool(const std::string& path, std::int64_t offset, std::size_t size)>;
  static void SetWriteFault(WriteFault fault);
  static int OpenChannelCount();  // channels now open (all kinds)

  // ---- Write-back during an update --------------------------------------------------------
  // Between BeginWriteBack and EndWriteBack (the outermost start and end notices of an updating
  // program) records and index blocks written stay in memory; reads and NbEnr see them. They
  // reach the disk, data files first, then index files (new blocks, the others, the header
  // last; units that follow one another on the disk in one write, unless a fault hook is set),
  // when the update ends, when more than the limit are held, at SynchroDisque, when
  // their channel closes or is reopened, and before any copy, deletion, rename or listing of
  // files. A flush that fails raises KyError and keeps what was not written for the next one.
  // Outside an update every write goes to the disk at once.
  static void BeginWriteBack();
  static void EndWriteBack();  // leaves the write-back, then flushes
  // What the update held back since its last commit (records and blocks in memory, units spilled
  // to the journal, the writes that go with the next flush) is dropped, as a stop of the process
  // drops it: none of it reaches the files. The journal the update left in its folder is then
  // finished as the next opening would finish it, so that the files hold what the last whole
  // commit left (when that fails, the next declaration of a file of the folder finishes it).
  // Channels stay open and read the files anew; the write-back goes on, or not, as before. For
  // the anomaly road and an update left by a fault; never throws.
  static void AbandonneMaj() noexcept;
  static void FlushWriteBack();
  static bool WriteBackActive();
  // A number that changes whenever blocks read before may differ from what the files now hold
  // for reasons other than this process's own writes: an update begun or ended, a channel
  // closed, reopened, detached or emptied, held-back writes dropped. The B-tree engine keeps,
  // for the length of an update, which nodes it has already checked, and forgets them all
  // when the number changes.
  static std::uint64_t Generation();
  // A number that changes whenever a channel is declared, closed or follows a renamed file, or
  // a data file is declared again under another name: until it changes, NoFichier gives the
  // same answers and a caller may keep them.
  static std::uint64_t DeclarationsVersion();
  // Units (records or blocks) written on the channel so far, held back or not; 0 for a channel
  // that is not open. With Generation and DeclarationsVersion unchanged, an unchanged count
  // means that nothing of the file changed through this service: inside an update, a caller
  // may keep what it found in an index for as long as the count stays.
  static std::uint64_t Changes(std::int16_t C);
  // The bytes the caches of every channel take in memory now, the units held back with them.
  static std::size_t CachedBytes();
  static std::size_t PendingWrites();  // records and blocks held back now
  static std::size_t PendingBytes();   // and their bytes
  // What an update holds back goes to the files once it passes kWriteBackBytes (64 MB, about
  // the leaves of the six movement indexes of a company of 10^6 movements; with the update's own
  // cache, three quarters of that cache's budget, kUpdateCacheBytes), or a number of units set by
  // SetWriteBackLimit (none by default: tests set small ones).
  static constexpr std::size_t kWriteBackBytes = std::size_t{64} << 20;
  static constexpr std::size_t kDefaultWriteBackLimit = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDefaultUpdateCache = 16384;
  // 32 MB: the records an update only writes go first when it is passed, so that what it reads
  // again (index blocks, accounts, totals) mostly stays; against 48 MB, a posting of 10^6
  // movements takes 5 to 10 % longer and holds a third less at its peak, within twice what a
  // posting of 10^5 holds.
  static constexpr std::size_t kUpdateCacheBytes = std::size_t{32} << 20;
  static void SetWriteBackLimit(std::size_t units);  // default kDefaultWriteBackLimit

 protected:
  const MemberTable& Members() const override;

 private:
  std::function<DossiersFichiers()> dossiers_;
};

}  // namespace ky

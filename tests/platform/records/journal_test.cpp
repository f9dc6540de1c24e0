// The journal of the flushes of an update: its bytes, the spills kept out of the files until a
// commit, and what the next declaration makes of a journal left by a stop: every commit whole,
// nothing after the last one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/records/FlushJournal.h"
#include "records_fixture.h"
#include "support/faulty_files.h"

namespace ky::testing {
namespace {

std::string U32(std::uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string U16(std::uint16_t v) { return std::string{char(v), char(v >> 8)}; }
std::string U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v)) + U32(v >> 32); }
std::uint32_t Crc(const std::string& s) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}
enum Kind : std::uint32_t { kSpill = 0, kCommit = 1, kSizes = 2 };
std::string Segment(std::uint32_t sequence, Kind kind, const std::string& body,
                    const char* magic = "KYJNLSG3") {
  std::string h = magic + U64(32 + body.size()) + U32(sequence) + U32(kind) + U32(Crc(body));
  return h + U32(Crc(h)) + body;
}
std::string Name(const std::string& path) {
  return U16(static_cast<std::uint16_t>(path.size())) + path;
}
// What identifies a file in a segment: its size, the count of its first bytes kept, those bytes.
std::string Identity(const std::string& bytes) {
  const std::string head = bytes.substr(0, 32);
  return U64(bytes.size()) + std::string(1, static_cast<char>(head.size())) + head;
}

// A file layer that may be called from several threads at once, as the system's own: the service
// then writes and syncs several files together. After k changes of files whose path holds
// `part` (writes, syncs of files and folders, removals), the next one kills the process, or
// fails once with EIO. It notes the threads that wrote or synced a file. Syncs are counted as
// changes but do not wait for the disk: a process killed leaves what it wrote in the system's
// cache.
class ThreadedCut : public FileLayer {
 public:
  enum class How { Kill, FailOnce };
  ThreadedCut(int k, How how, std::string part) : k_(k), how_(how), part_(std::move(part)) {}
  bool ManyThreads() const override { return true; }
  ssize_t WriteAt(int fd, const std::string& path, const char* data, std::size_t size,
                  std::int64_t offset) override {
    if (!Change(path, true)) return -1;
    return FileLayer::WriteAt(fd, path, data, size, offset);
  }
  ssize_t WriteVAt(int fd, const std::string& path, const iovec* parts, int count,
                   std::int64_t offset) override {
    if (!Change(path, true)) return -1;
    return FileLayer::WriteVAt(fd, path, parts, count, offset);
  }
  int Sync(int, const std::string& path) override { return Change(path, true) ? 0 : -1; }
  int SyncFolder(const std::string& folder) override { return Change(folder, false) ? 0 : -1; }
  int Unlink(const std::string& path) override {
    return Change(path, false) ? FileLayer::Unlink(path) : -1;
  }
  std::size_t WritingThreads() {
    const std::lock_guard<std::mutex> lock(m_);
    return writers_.size();
  }

 private:
  bool Change(const std::string& path, bool write) {
    if (write) {
      const std::lock_guard<std::mutex> lock(m_);
      writers_.insert(std::this_thread::get_id());
    }
    if (path.find(part_) == std::string::npos || changes_.fetch_add(1) != k_) return true;
    if (how_ == How::Kill) ::kill(::getpid(), SIGKILL);
    errno = EIO;
    return false;
  }
  const int k_;
  const How how_;
  const std::string part_;
  std::atomic<int> changes_{0};
  std::mutex m_;
  std::set<std::thread::id> writers_;
};

class JournalTest : public RecordsTest {
 protected:
  void TearDown() override {
    if (RecordFileService::WriteBackActive()) RecordFileService::EndWriteBack();
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    AvisJournalMaj();  // a journal a test left dropped is not told to the next one
    RecordsTest::TearDown();
  }
  // The data file 01A.Dat (records of 8) and the index 01A.Dab of the company folder.
  void Declare() {
    rf_.Donnee(true, "A", 8, data_, nullptr);
    rf_.DeclFichBA("01A.Dab", index_, Path("01/01A.Dab"));
    rf_.OuvFichBA(Path("01/01A.Dab"), index_);
  }
  std::string Record(int e) {
    std::string r;
    rf_.LireFichier(data_, e, r);
    return r;
  }
  std::string Journal() const { return ReadAll("01/Maj.Jnl"); }
  bool HasJournal() const { return std::filesystem::exists(Path("01/Maj.Jnl")); }
  static std::string Blk(char c) { return std::string(kBlockSize, c); }

  // The same, and a second data file 01B.Dat (records of 8).
  void DeclareTwo() {
    Declare();
    rf_.Donnee(true, "B", 8, second_, nullptr);
  }
  std::string AllFiles() const {
    return ReadAll("01/01A.Dat") + "|" + ReadAll("01/01B.Dat") + "|" + ReadAll("01/01A.Dab");
  }
  // An update of two commits over three files, each file's units in several writes.
  void LargeUpdate(const std::function<void()>& afterFirst) {
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= 5; ++e) rf_.EcrireFichier(data_, e, "A" + std::to_string(e));
    for (int e = 1; e <= 600; ++e) rf_.EcrireFichier(second_, e, "B" + std::to_string(e));
    for (int b = 2; b <= 600; ++b) rf_.EcrireBloc(index_, b, Blk(static_cast<char>('a' + b % 7)));
    RecordFileService::FlushWriteBack();
    afterFirst();
    for (int e = 6; e <= 600; ++e) rf_.EcrireFichier(data_, e, "C" + std::to_string(e));
    for (int b = 601; b <= 700; ++b) rf_.EcrireBloc(index_, b, Blk('n'));
    rf_.EcrireBloc(index_, 3, Blk('m'));
    rf_.EcrireFichier(second_, 17, "D17");
    RecordFileService::EndWriteBack();
  }

  std::int16_t data_ = 0, index_ = 0, second_ = 0;
};

// Units inside the files go to the journal; units past their ends go to the files beside it,
// after the files' sizes are in the journal, and the commit names them with their check.
TEST_F(JournalTest, ACommitIsOneSegmentWrittenBeforeTheFilesByteForByte) {
  Declare();
  rf_.EcrireFichier(data_, 1, "VIEUX");
  rf_.EcrireBloc(index_, 1, Blk('0'));
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 3, "TROIS");
  rf_.EcrireFichier(data_, 2, "DEUX");
  rf_.EcrireFichier(data_, 1, "UN");
  rf_.EcrireBloc(index_, 2, Blk('i'));
  rf_.EcrireBloc(index_, 1, Blk('h'));
  ScopedFiles files;
  RecordFileService::FlushWriteBack();
  const std::string dat = Path("01/01A.Dat"), dab = Path("01/01A.Dab");
  // The files named in the journal's folder, with their sizes and first bytes before the commit.
  // Sizes: before the commit, then after its units past the ends.
  const auto sized = [](const std::string& before, std::uint64_t end) {
    return Identity(before).substr(0, 8) + U64(end) + Identity(before).substr(8);
  };
  const std::string sizes =
      U32(2) + Name("01A.Dat") + sized("VIEUX   ", 24) + Name("01A.Dab") + sized(Blk('0'), 2048);
  const std::string body = U32(2) + Name("01A.Dat") + U32(8) + Identity("VIEUX   ") + U32(1) +
                           U32(2) + U32(2) + U32(Crc("DEUX    TROIS   ")) + Name("01A.Dab") +
                           U32(1024) + Identity(Blk('0')) + U32(1) + U32(2) + U32(1) +
                           U32(Crc(Blk('i'))) + U32(2) + U32(0) + U32(1) + "UN      " + U32(1) +
                           U32(1) + Blk('h') + U32(0);
  EXPECT_TRUE(Journal() == Segment(1, kSizes, sizes) + Segment(2, kCommit, body));
  // The sizes are on the disk before the first byte past a file's end, the commit before the
  // first byte inside a file.
  // Writes and syncs: the sizes and their sync (the journal new in its folder: the folder's);
  // records 2 and 3 (in one write) and block 2; the commit's body and header; its sync with the two
  // files'; record 1 and block 1.
  const std::string jnl = Path("01/Maj.Jnl");
  const std::vector<std::string> order = {
      jnl, jnl, std::filesystem::path(jnl).parent_path().string(),
      dat, dab, jnl,
      jnl, jnl, dat,
      dab, dat, dab};
  EXPECT_EQ(files->seen().changed, order);
  EXPECT_EQ(files->seen().syncs, 1 + 3);  // the sizes'; the commit's with the two files
  EXPECT_EQ(ReadAll("01/01A.Dat"), "UN      DEUX    TROIS   ");
  EXPECT_EQ(ReadAll("01/01A.Dab"), Blk('h') + Blk('i'));
  // The update's end syncs the files and removes the journal.
  RecordFileService::EndWriteBack();
  EXPECT_FALSE(HasJournal());
  EXPECT_EQ(files->seen().syncs, 1 + 3 + 2);
}

TEST_F(JournalTest, SpilledUnitsStayOutOfTheFilesUntilTheCommitAndAreReadFromTheJournal) {
  Declare();
  rf_.EcrireFichier(data_, 1, "AVANT");
  RecordFileService::SetWriteBackLimit(2);  // more than two units held back spill
  RecordFileService::BeginWriteBack();
  for (int e = 1; e <= 6; ++e) rf_.EcrireFichier(data_, e, "R" + std::to_string(e));
  EXPECT_LE(RecordFileService::PendingWrites(), 2u);
  EXPECT_EQ(ReadAll("01/01A.Dat"), "AVANT   ");  // the files as the last commit left them
  RecordFileService::SetBlockCache(0);  // the update's cache forgets: reads go to the journal
  RecordFileService::SetUpdateCache(0);
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(Record(e), "R" + std::to_string(e) + "      ");
  EXPECT_EQ(rf_.NbEnr(data_), 6);
  std::string all;
  rf_.LireFichiers(data_, 1, 7, all);
  EXPECT_EQ(all, "R1      R2      R3      R4      R5      R6              ");
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(ReadAll("01/01A.Dat"), "R1      R2      R3      R4      R5      R6      ");
  RecordFileService::EndWriteBack();
  RecordFileService::SetUpdateCache(RecordFileService::kDefaultUpdateCache);
  EXPECT_FALSE(HasJournal());
}

// A journal left by a stop, as the next declaration finds it: made from the segments of a real
// update (a commit of records 1 and 2, a spill of record 3, then a commit of records 3 and 4),
// then cut or damaged.
TEST_F(JournalTest, TheNextDeclarationReplaysEveryWholeCommitAndDropsWhatFollows) {
  Declare();
  for (int e = 1; e <= 4; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
  const std::string before = ReadAll("01/01A.Dat");
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "N1");
  rf_.EcrireFichier(data_, 2, "N2");
  RecordFileService::FlushWriteBack();
  const std::size_t first = Journal().size();
  const std::string afterFirst = ReadAll("01/01A.Dat");
  RecordFileService::SetWriteBackLimit(1);
  rf_.EcrireFichier(data_, 3, "N3");
  rf_.EcrireFichier(data_, 4, "N4");  // two held back: they spill
  const std::size_t spilled = Journal().size();
  ASSERT_GT(spilled, first);
  rf_.EcrireFichier(data_, 3, "M3");
  RecordFileService::FlushWriteBack();
  const std::string whole = Journal();
  const std::string afterSecond = ReadAll("01/01A.Dat");
  ASSERT_EQ(afterSecond, "N1      N2      M3      N4      ");
  RecordFileService::EndWriteBack();
  rf_.FermeTout();

  std::string damaged = whole;
  damaged[first + 40] ^= 0x20;  // a byte of the spill's body
  std::string renumbered = whole;
  renumbered[first + 16] = 7;  // the spill claims another number
  struct Case {
    const char* what;
    std::string journal;
    std::string files;  // as found after the declaration
  };
  const std::vector<Case> cases = {
      {"every segment whole", whole, afterSecond},
      {"the last commit cut by one byte", whole.substr(0, whole.size() - 1), afterFirst},
      {"the spill after the first commit, no commit after it", whole.substr(0, spilled),
       afterFirst},
      {"the first commit cut in its header", whole.substr(0, 20), before},
      {"the first commit alone", whole.substr(0, first), afterFirst},
      {"a spill that fails its check", damaged, afterFirst},
      {"a segment out of order", renumbered, afterFirst},
      {"an empty journal", "", before},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteAll("01/01A.Dat", before);
    WriteAll("01/Maj.Jnl", k.journal);
    Declare();
    EXPECT_EQ(ReadAll("01/01A.Dat"), k.files);
    EXPECT_FALSE(HasJournal());
    rf_.FermeTout();
  }
}

// A journal that is not whole (cut short by a stop, empty, garbage, a flipped byte) or that was
// written for other files is told once, naming the journal and its true cause; the files are
// left sound (the whole commits it kept replayed, nothing else) and the journal removed.
TEST_F(JournalTest, AJournalNotWholeIsToldOnceWithItsTrueCause) {
  Declare();
  for (int e = 1; e <= 4; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
  const std::string before = ReadAll("01/01A.Dat");
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "N1");
  rf_.EcrireFichier(data_, 2, "N2");
  RecordFileService::FlushWriteBack();
  const std::size_t first = Journal().size();
  const std::string afterFirst = ReadAll("01/01A.Dat");
  rf_.EcrireFichier(data_, 3, "N3");
  RecordFileService::FlushWriteBack();
  const std::string whole = Journal();
  RecordFileService::EndWriteBack();
  rf_.FermeTout();
  ASSERT_GT(whole.size(), first + 40);

  std::string flipped = whole;
  flipped[first + 40] ^= 0x20;  // a byte of the second commit's body
  std::string header = whole;
  header[first + 10] ^= 0x01;  // a byte of the second commit's header (its length)
  std::mt19937 draw(5);
  std::string garbage(300, '\0');
  for (char& c : garbage) c = static_cast<char>(draw() & 0xFF);
  const std::string larger = before + std::string(48, 'v');
  struct Case {
    const char* what;
    std::string journal, files;  // the journal and the data file found by the declaration
    std::string cause;           // in the notice
    std::string after;           // the data file after it
  };
  const std::vector<Case> cases = {
      {"cut short in its last commit", whole.substr(0, whole.size() - 1), before,
       "il est coup\xE9 : son segment 2 n'a pas \xE9t\xE9 \xE9"
       "crit en entier",
       afterFirst},
      {"cut short in a header", whole.substr(0, first + 20), before, "il est coup\xE9", afterFirst},
      {"cut short in its first bytes", whole.substr(0, 5), before, "il est coup\xE9", before},
      {"cut short before the header of its last commit",
       whole.substr(0, first) + std::string(whole.size() - first, '\0'), before,
       "il est coup\xE9 : son segment 2", afterFirst},
      {"empty", "", before, "il est vide", before},
      {"garbage", garbage, before, "ce n'est pas un journal de mise \xE0 jour", before},
      {"a flipped byte in a body", flipped, before,
       "il est endommag\xE9 : son segment 2 ne correspond pas \xE0 sa somme de contr\xF4le",
       afterFirst},
      {"a flipped byte in a header", header, before,
       "il est endommag\xE9 : l'en-t\xEAte de son segment 2 est faux", afterFirst},
      {"written for other files", whole, larger,
       "il a \xE9t\xE9 \xE9"
       "crit pour d'autres fichiers",
       larger},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AvisJournalMaj();
    WriteAll("01/01A.Dat", k.files);
    WriteAll("01/Maj.Jnl", k.journal);
    Declare();
    EXPECT_EQ(ReadAll("01/01A.Dat"), k.after);
    EXPECT_FALSE(HasJournal());
    const std::string notice = AvisJournalMaj();
    EXPECT_NE(notice.find(Path("01/Maj.Jnl")), std::string::npos) << notice;
    EXPECT_NE(notice.find(k.cause), std::string::npos) << notice;
    EXPECT_EQ(AvisJournalMaj(), "") << "told twice";
    rf_.FermeTout();
  }
}

// A take looks for the journal of a folder when its first file there is declared, not at every
// file: a journal left in the folder later in the same take is replayed by the next take.
TEST_F(JournalTest, ATakeLooksForTheJournalOfAFolderOnceAndTheNextTakeReplaysOneLeftSince) {
  Declare();
  for (int e = 1; e <= 4; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
  const std::string before = ReadAll("01/01A.Dat");
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "N1");
  rf_.EcrireFichier(data_, 2, "N2");
  RecordFileService::FlushWriteBack();
  const std::string whole = Journal();
  const std::string after = ReadAll("01/01A.Dat");
  ASSERT_NE(after, before);
  RecordFileService::EndWriteBack();
  rf_.FermeTout();

  WriteAll("01/01A.Dat", before);
  {
    const PriseFichiers prise;
    rf_.Donnee(true, "B", 8, second_, nullptr);  // the folder looked at: no journal
    WriteAll("01/Maj.Jnl", whole);
    Declare();
    EXPECT_TRUE(HasJournal());
    EXPECT_EQ(Record(1), "V1      ");
  }
  rf_.FermeTout();
  EXPECT_TRUE(HasJournal());
  {
    const PriseFichiers prise;
    Declare();
    EXPECT_FALSE(HasJournal());
    EXPECT_EQ(AvisJournalMaj(), "");
    EXPECT_EQ(ReadAll("01/01A.Dat"), after);
    EXPECT_EQ(Record(1), "N1      ");
  }
}

// A journal left by a stop in a commit that wrote past the files' ends, with the files as the
// stop left them: the commit holds only when its journal is whole and the units it wrote past
// the ends read back whole; else every file is cut back to its size before the update, and no
// byte it wrote past an end stays for a reader or a rebuild to take for a record or a block.
TEST_F(JournalTest, UnitsPastTheEndsHoldWithTheirCommitOrTheFilesAreCutBack) {
  Declare();
  for (int e = 1; e <= 2; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
  rf_.EcrireBloc(index_, 1, Blk('0'));
  const std::string beforeDat = ReadAll("01/01A.Dat"), beforeDab = ReadAll("01/01A.Dab");
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "N1");
  rf_.EcrireFichier(data_, 3, "N3");
  rf_.EcrireFichier(data_, 4, "N4");
  rf_.EcrireBloc(index_, 2, Blk('b'));
  rf_.EcrireBloc(index_, 1, Blk('h'));
  RecordFileService::FlushWriteBack();
  const std::string whole = Journal();
  const std::string afterDat = ReadAll("01/01A.Dat"), afterDab = ReadAll("01/01A.Dab");
  RecordFileService::EndWriteBack();
  rf_.FermeTout();
  ASSERT_EQ(afterDat, "N1      V2      N3      N4      ");
  ASSERT_EQ(afterDab, Blk('h') + Blk('b'));
  // The sizes segment, then the commit.
  std::size_t sizes = 0;
  for (int i = 7; i >= 0; --i) sizes = (sizes << 8) | static_cast<unsigned char>(whole[8 + i]);
  ASSERT_LT(sizes, whole.size());
  // The files once the units past their ends are written, the commit not yet.
  const std::string grownDat = beforeDat + afterDat.substr(beforeDat.size());
  const std::string grownDab = beforeDab + afterDab.substr(beforeDab.size());
  std::string tornDat = grownDat;
  tornDat.back() = 'X';
  std::string cutSpill = whole + "KYJNLSG2";
  struct Case {
    const char* what;
    std::string journal, dat, dab;
    bool after;  // the files found as after the update, else as before
  };
  const std::vector<Case> cases = {
      {"the sizes alone, nothing written past the ends", whole.substr(0, sizes), beforeDat,
       beforeDab, false},
      {"the sizes alone, the units past the ends written", whole.substr(0, sizes), grownDat,
       grownDab, false},
      {"the commit cut by one byte", whole.substr(0, whole.size() - 1), grownDat, grownDab, false},
      {"the commit whole, the units past the ends whole", whole, grownDat, grownDab, true},
      {"the commit whole, then a segment cut", cutSpill, grownDat, grownDab, true},
      {"the commit whole, a unit past the end torn", whole, tornDat, grownDab, false},
      {"the commit whole, a block past the end missing", whole, grownDat, beforeDab, false},
      {"the commit whole, the files in place already", whole, afterDat, afterDab, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteAll("01/01A.Dat", k.dat);
    WriteAll("01/01A.Dab", k.dab);
    WriteAll("01/Maj.Jnl", k.journal);
    Declare();
    EXPECT_EQ(ReadAll("01/01A.Dat"), k.after ? afterDat : beforeDat);
    EXPECT_TRUE(ReadAll("01/01A.Dab") == (k.after ? afterDab : beforeDab));
    EXPECT_FALSE(HasJournal());
    rf_.FermeTout();
  }
}

// Random writes inside and past the ends of a data file and an index, spilled on the way and
// committed now and then, read back between: every read and, at the end, every file as a plain
// model of the units says.
TEST_F(JournalTest, WritesInsideAndPastTheEndsSpilledAndCommittedReadBackAsWritten) {
  Declare();
  std::mt19937 gen(8);
  std::vector<std::string> dat, dab;  // the units, from 1
  for (int e = 1; e <= 20; ++e) {
    dat.push_back("I" + std::to_string(e) + std::string(8 - 1 - std::to_string(e).size(), ' '));
    rf_.EcrireFichier(data_, e, dat.back());
  }
  for (int b = 1; b <= 10; ++b) {
    dab.push_back(Blk(static_cast<char>('A' + b)));
    rf_.EcrireBloc(index_, b, dab.back());
  }
  RecordFileService::SetWriteBackLimit(7);
  RecordFileService::SetUpdateCache(4);
  ScopedFiles files;
  files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // one unit a write, never cut
  RecordFileService::BeginWriteBack();
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(gen); };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int what = pick(20);
    if (what <= 8) {
      // a record inside the file or just past its end
      const int e = pick(static_cast<int>(dat.size()) + 2);
      if (e > static_cast<int>(dat.size()))
        dat.resize(static_cast<std::size_t>(e), std::string(8, '\0'));
      std::string r = "R" + std::to_string(step);
      r.resize(8, ' ');
      dat[static_cast<std::size_t>(e - 1)] = r;
      rf_.EcrireFichier(data_, e, r);
    } else if (what <= 14) {
      const int b = pick(static_cast<int>(dab.size()) + 1);
      if (b > static_cast<int>(dab.size())) dab.resize(static_cast<std::size_t>(b));
      dab[static_cast<std::size_t>(b - 1)] = Blk(static_cast<char>('a' + step % 26));
      rf_.EcrireBloc(index_, b, dab[static_cast<std::size_t>(b - 1)]);
    } else if (what <= 18) {
      const int e = pick(static_cast<int>(dat.size()));
      std::string want = dat[static_cast<std::size_t>(e - 1)];
      ASSERT_EQ(Record(e), want) << "record " << e;
      const int b = pick(static_cast<int>(dab.size()));
      ASSERT_TRUE(rf_.LireBloc(index_, b) == dab[static_cast<std::size_t>(b - 1)]) << "block " << b;
    } else {
      RecordFileService::FlushWriteBack();
    }
  }
  RecordFileService::EndWriteBack();
  RecordFileService::SetUpdateCache(RecordFileService::kDefaultUpdateCache);
  std::string wantDat, wantDab;
  for (const std::string& r : dat) wantDat += r;
  for (const std::string& b : dab) wantDab += b.empty() ? std::string(kBlockSize, '\0') : b;
  EXPECT_EQ(ReadAll("01/01A.Dat"), wantDat);
  EXPECT_TRUE(ReadAll("01/01A.Dab") == wantDab);
  EXPECT_FALSE(HasJournal());
}

// The highest resident size of this process since `ResetPeak`, in bytes.
std::int64_t PeakBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// A long update (the closing of a large year) leaves a journal larger than the memory a process
// may take. Its replay holds one segment at a time, never the whole journal: a journal of 48 MB
// is replayed within a few MB of the process's size before it, and its commit is in the files.
TEST_F(JournalTest, AJournalIsReplayedASegmentAtATimeNeverHeldWhole) {
  constexpr int kBlocks = 48 * 1024;
  Declare();
  const auto blk = [](int b) { return Blk(static_cast<char>('a' + b % 23)); };
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    RecordFileService::SetWriteBackLimit(256);  // a spill every 256 blocks
    RecordFileService::BeginWriteBack();
    for (int b = 2; b <= kBlocks + 1; ++b) rf_.EcrireBloc(index_, b, blk(b));
    RecordFileService::FlushWriteBack();  // the commit closing the spills
    ::_exit(HasJournal() ? 0 : 1);        // stopped before the update's end
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(std::filesystem::file_size(Path("01/Maj.Jnl")), std::uintmax_t{kBlocks} * kBlockSize);
  rf_.FermeTout();

  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (!ResetPeak()) ::_exit(2);
    const std::int64_t before = PeakBytes();
    Declare();  // the journal replayed here
    const std::int64_t grown = PeakBytes() - before;
    ::_exit(HasJournal() ? 3 : grown < (std::int64_t{16} << 20) ? 0 : 4);
  }
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no peak to reset, 3: the journal left, 4: held whole";
  Declare();
  for (const int b : {2, 3, 1000, kBlocks + 1}) EXPECT_EQ(rf_.LireBloc(index_, b), blk(b)) << b;
}

// A journal left by a stop of a program that journaled every unit (its own layout) is still
// replayed: its commit whole, what follows dropped.
TEST_F(JournalTest, AJournalOfTheLayoutBeforeIsStillReplayed) {
  Declare();
  rf_.EcrireFichier(data_, 1, "V1");
  rf_.FermeTout();
  const std::string dat = Path("01/01A.Dat");
  const auto segment = [](std::uint32_t sequence, std::uint32_t kind, const std::string& body) {
    std::string h = "KYJNLSEG" + U64(32 + body.size()) + U32(sequence) + U32(kind) + U32(Crc(body));
    return h + U32(Crc(h)) + body;
  };
  const std::string commit = segment(1, 1,
                                     U32(1) + Name(dat) + U32(8) + U32(2) + U32(0) + U32(1) +
                                         "N1      " + U32(0) + U32(2) + "N2      " + U32(0));
  const std::string spill =
      segment(2, 0, U32(1) + Name(dat) + U32(8) + U32(1) + U32(0) + U32(3) + "N3      " + U32(0));
  WriteAll("01/Maj.Jnl", commit + spill);
  Declare();
  EXPECT_EQ(ReadAll("01/01A.Dat"), "N1      N2      ");
  EXPECT_FALSE(HasJournal());
}

// The trace lies in the company's folder, beside the journal that names it.
TEST_F(JournalTest, WritesGivenToTheNextCommitGoWithItOrNotAtAll) {
  WriteAll("01/01A.Dat", "AVANT   ");  // record 1 inside the file: in the journal
  Declare();
  WriteAll("01/trace.txt", "Ligne 1 en cours\r\n");
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "POSTE");
  EcritAvecFlush(Path("01/trace.txt"), 18, "Ligne 1 intégrée\r\n");
  EXPECT_EQ(ReadAll("01/trace.txt"), "Ligne 1 en cours\r\n");
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(ReadAll("01/trace.txt"), "Ligne 1 en cours\r\nLigne 1 intégrée\r\n");
  EXPECT_EQ(ReadAll("01/01A.Dat"), "POSTE   ");
  // The same commit left in its journal by a stop: the next declaration writes both.
  const std::string journal = Journal();
  RecordFileService::EndWriteBack();
  rf_.FermeTout();
  WriteAll("01/trace.txt", "Ligne 1 en cours\r\n");
  WriteAll("01/01A.Dat", "AVANT   ");
  WriteAll("01/Maj.Jnl", journal);
  Declare();
  EXPECT_EQ(ReadAll("01/trace.txt"), "Ligne 1 en cours\r\nLigne 1 intégrée\r\n");
  EXPECT_EQ(ReadAll("01/01A.Dat"), "POSTE   ");
}

// Writes given to the next commit past their bound (an eighth of the update's cache, here 1 KB)
// leave memory for the journal as held-back units spill: the file stays as it was until the
// commit, which writes them all in their order; a stop before the commit drops them, a stop after
// it finds them replayed from the journal, the spill's and the commit's together.
TEST_F(JournalTest, WritesPastTheirBoundSpillToTheJournalAndGoWithTheCommit) {
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(std::size_t{8} << 10);
  WriteAll("01/01A.Dat", "AVANT   ");
  Declare();
  const std::string head = "Ligne 0\r\n";
  WriteAll("01/trace.txt", head);
  std::string lines;
  const auto give = [&](int from, int to) {
    for (int n = from; n <= to; ++n) {
      const std::string l = "Ligne " + std::to_string(n) + std::string(290, '.') + "\r\n";
      EcritAvecFlush(Path("01/trace.txt"), static_cast<std::int64_t>(head.size() + lines.size()),
                     l);
      lines += l;
    }
  };
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "POSTE");
  give(1, 3);  // under the bound: in memory
  EXPECT_FALSE(HasJournal());
  give(4, 10);  // past it: spilled, the file untouched
  EXPECT_TRUE(HasJournal());
  const std::size_t spilled = Journal().size();
  EXPECT_GT(spilled, 3 * std::size_t{300});
  EXPECT_EQ(ReadAll("01/trace.txt"), head);
  // Dropped with the update's other work: the file and the record as the last commit left them.
  RecordFileService::AbandonneMaj();
  EXPECT_EQ(ReadAll("01/trace.txt"), head);
  EXPECT_EQ(ReadAll("01/01A.Dat"), "AVANT   ");
  EXPECT_FALSE(HasJournal());
  // Again, up to the commit.
  lines.clear();
  rf_.EcrireFichier(data_, 1, "POSTE");
  give(1, 10);
  EXPECT_EQ(ReadAll("01/trace.txt"), head);
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(ReadAll("01/trace.txt"), head + lines);
  EXPECT_EQ(ReadAll("01/01A.Dat"), "POSTE   ");
  // The journal of that commit left by a stop: the next declaration writes it all.
  const std::string journal = Journal();
  RecordFileService::EndWriteBack();
  rf_.FermeTout();
  WriteAll("01/trace.txt", head);
  WriteAll("01/01A.Dat", "AVANT   ");
  WriteAll("01/Maj.Jnl", journal);
  Declare();
  EXPECT_EQ(ReadAll("01/trace.txt"), head + lines);
  EXPECT_EQ(ReadAll("01/01A.Dat"), "POSTE   ");
  // Its spills alone, the commit never written: nothing.
  rf_.FermeTout();
  WriteAll("01/trace.txt", head);
  WriteAll("01/01A.Dat", "AVANT   ");
  WriteAll("01/Maj.Jnl", journal.substr(0, spilled));
  Declare();
  EXPECT_EQ(ReadAll("01/trace.txt"), head);
  EXPECT_EQ(ReadAll("01/01A.Dat"), "AVANT   ");
  EXPECT_FALSE(HasJournal());
}

// A commit of one write of `bytes` at byte 0 of the file named `name`, in the journal's layout
// (`magic`): the file as the journal says it found it is `found`.
std::string OneWrite(const std::string& name, const std::string& bytes,
                     const char* magic = "KYJNLSG3", const std::string& found = "INTACT") {
  const std::string id = std::string(magic) == "KYJNLSG3" ? Identity(found) : U64(found.size());
  return Segment(1, kCommit,
                 U32(1) + Name(name) + U32(0) + id + U32(0) + U32(0) + U32(0) + U32(1) + U32(0) +
                     U64(0) + U32(static_cast<std::uint32_t>(bytes.size())) + bytes,
                 magic);
}

// A journal found in the company's folder writes only there: a name that is absolute, holds
// "..", or goes through a link, and a journal that is a link, a FIFO or a folder, are refused
// with a message naming the journal, and nothing is written or removed, inside the folder or out.
TEST_F(JournalTest, AJournalLeavingItsFolderOrNoRegularFileIsRefusedAndNothingChanges) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const std::string outside = Path("victime.Dat");
  const std::vector<Case> cases = {
      {"absolute name", [&] { WriteAll("01/Maj.Jnl", OneWrite(outside, "PIRATE")); }},
      {"absolute path of the layout before",
       [&] { WriteAll("01/Maj.Jnl", OneWrite(outside, "PIRATE", "KYJNLSG2")); }},
      {"oldest layout, outside",
       [&] {
         WriteAll("01/Maj.Jnl", Segment(1, kCommit,
                                        U32(1) + Name(outside) + U32(8) + U32(1) + U32(0) + U32(1) +
                                            "PIRATE  " + U32(0),
                                        "KYJNLSEG"));
       }},
      {"name holding ..", [&] { WriteAll("01/Maj.Jnl", OneWrite("../victime.Dat", "PIRATE")); }},
      {"name through a link",
       [&] {
         fs::create_directory_symlink(dir_, Path("01/lien"));
         WriteAll("01/Maj.Jnl", OneWrite("lien/victime.Dat", "PIRATE"));
       }},
      {"file named a link",
       [&] {
         fs::create_symlink(outside, Path("01/01Lien.Dat"));
         WriteAll("01/Maj.Jnl", OneWrite("01Lien.Dat", "PIRATE"));
       }},
      {"file named a folder",
       [&] {
         fs::create_directory(Path("01/01Dossier.Dat"));
         WriteAll("01/Maj.Jnl", OneWrite("01Dossier.Dat", "PIRATE"));
       }},
      {"journal a link",
       [&] {
         // What it points to would write the company's own file.
         WriteAll("ailleurs.Jnl", OneWrite("01A.Dat", "PIRATE", "KYJNLSG3", "AVANT   "));
         fs::create_symlink(Path("ailleurs.Jnl"), Path("01/Maj.Jnl"));
       }},
      {"journal a FIFO", [&] { ASSERT_EQ(::mkfifo(Path("01/Maj.Jnl").c_str(), 0600), 0); }},
      {"journal a folder", [&] { fs::create_directory(Path("01/Maj.Jnl")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rf_.FermeTout();
    for (const char* name : {"01/Maj.Jnl", "01/lien", "01/01Lien.Dat", "01/01Dossier.Dat"}) {
      fs::remove_all(Path(name));
    }
    WriteAll("01/01A.Dat", "AVANT   ");
    WriteAll("victime.Dat", "INTACT");
    c.plant();
    const auto before = fs::symlink_status(Path("01/Maj.Jnl")).type();
    try {
      Declare();
      ADD_FAILURE() << "not refused";
    } catch (const KyError& e) {
      EXPECT_NE(e.Description().find("Journal de mise à jour refusé : "_cp + Path("01/Maj.Jnl")),
                std::string::npos)
          << e.Description();
    }
    EXPECT_EQ(ReadAll("victime.Dat"), "INTACT");
    EXPECT_EQ(ReadAll("01/01A.Dat"), "AVANT   ");
    EXPECT_EQ(fs::symlink_status(Path("01/Maj.Jnl")).type(), before);  // left for examination
  }
  rf_.FermeTout();
  for (const char* name : {"01/Maj.Jnl", "01/lien", "01/01Lien.Dat", "01/01Dossier.Dat"}) {
    fs::remove_all(Path(name));
  }
}

// A journal of the layout before, its paths inside its own folder, is still replayed there.
TEST_F(JournalTest, AJournalOfAbsolutePathsInsideItsFolderIsReplayed) {
  WriteAll("01/01A.Dat", "AVANT   ");
  WriteAll("01/Maj.Jnl", OneWrite(Path("01/01A.Dat"), "APRES   ", "KYJNLSG2", "AVANT   "));
  Declare();
  EXPECT_EQ(ReadAll("01/01A.Dat"), "APRES   ");
  EXPECT_FALSE(HasJournal());
}

// The journal names its files in its folder: a folder copied whole after a stop takes its
// journal along, and each folder's journal finishes its own files. A journal over files that are
// not those it was written for (a backup put back, a copy changed since) is dropped, nothing
// written, and the next notice says why.
TEST_F(JournalTest, AJournalFinishesTheFilesOfItsOwnFolderAndNoOthers) {
  namespace fs = std::filesystem;
  WriteAll("01/01A.Dat", std::string(32, 'v'));  // records 1 to 4
  Declare();
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 2, "DEUX");
  rf_.EcrireFichier(data_, 6, "SIX");
  rf_.EcrireBloc(index_, 1, Blk('h'));
  RecordFileService::FlushWriteBack();
  const std::string journal = Journal();
  const std::string after = ReadAll("01/01A.Dat") + ReadAll("01/01A.Dab");
  RecordFileService::EndWriteBack();
  rf_.FermeTout();
  // The stop came once the units past the ends were in the files (record 6, block 1), before
  // record 2 was: the files and the journal as it left them.
  std::string stopped = ReadAll("01/01A.Dat");
  stopped.replace(8, 8, std::string(8, 'v'));
  WriteAll("01/01A.Dat", stopped);
  WriteAll("01/Maj.Jnl", journal);
  // Copied whole: the copy's journal finishes the copy, the original's the original.
  fs::copy(Path("01"), Path("02"), fs::copy_options::recursive);
  RepriseJournalMaj(Path("02"));
  EXPECT_EQ(ReadAll("02/01A.Dat") + ReadAll("02/01A.Dab"), after);
  EXPECT_EQ(ReadAll("01/01A.Dat"), stopped);
  EXPECT_TRUE(HasJournal());
  Declare();
  EXPECT_EQ(ReadAll("01/01A.Dat") + ReadAll("01/01A.Dab"), after);
  EXPECT_FALSE(HasJournal());
  EXPECT_EQ(AvisJournalMaj(), "");
  // Over other files: an older state (smaller), one changed since (larger), one whose first
  // bytes no commit wrote differ: dropped, the files as they were.
  const std::vector<std::string> others = {std::string(16, 'v'), std::string(80, 'v'),
                                           "ww" + std::string(30, 'v')};
  for (const std::string& other : others) {
    rf_.FermeTout();
    WriteAll("01/01A.Dat", other);
    WriteAll("01/Maj.Jnl", journal);
    Declare();
    EXPECT_EQ(ReadAll("01/01A.Dat"), other);
    EXPECT_FALSE(HasJournal());
    const std::string notice = AvisJournalMaj();
    EXPECT_NE(notice.find("n'a pas été repris"_cp), std::string::npos) << notice;
    EXPECT_NE(notice.find(Path("01/01A.Dat")), std::string::npos) << notice;
    EXPECT_EQ(AvisJournalMaj(), "");
  }
}

// A file of an update outside the journal's folder goes through a journal of its own folder,
// for the commit alone: the company's journal names only its own files.
TEST_F(JournalTest, AFileOutsideTheFolderTakesAJournalOfItsOwnFolder) {
  Declare();
  WriteAll("commun.txt", "");
  DossierJournalMaj(Path("01"));
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(data_, 1, "UN");
  EcritAvecFlush(Path("commun.txt"), 0, "COMMUN");
  ScopedFiles files;
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(ReadAll("commun.txt"), "COMMUN");
  EXPECT_EQ(Journal().find(dir_ + "/"), std::string::npos);
  EXPECT_EQ(Journal().find("commun"), std::string::npos);
  // The outer journal was written and synced before the company's, then removed.
  const std::vector<std::string>& changed = files->seen().changed;
  const auto first = [&](const std::string& p) {
    return std::find(changed.begin(), changed.end(), p) - changed.begin();
  };
  EXPECT_LT(first(Path("Maj.Jnl")), first(Path("01/Maj.Jnl")));
  EXPECT_FALSE(std::filesystem::exists(Path("Maj.Jnl")));
  RecordFileService::EndWriteBack();
  DossierJournalMaj({});
}

// An update of two commits, the second with spills on the way, in a child process killed at
// each change of the disk in turn: after each kill the declaration leaves the files as before
// the update, after its first commit or after its second, exactly, and no journal behind.
TEST_F(JournalTest, AProcessKilledAtAnyChangeLeavesTheFilesAtACommit) {
  Declare();
  for (int e = 1; e <= 10; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
  for (int b = 1; b <= 4; ++b) rf_.EcrireBloc(index_, b, Blk(static_cast<char>('0' + b)));
  rf_.FermeTout();
  const std::string beforeDat = ReadAll("01/01A.Dat"), beforeDab = ReadAll("01/01A.Dab");
  const auto update = [this](const std::function<void()>& afterFirst) {
    Declare();
    RecordFileService::SetWriteBackLimit(4);
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= 5; ++e) rf_.EcrireFichier(data_, e, "A" + std::to_string(e));
    rf_.EcrireBloc(index_, 2, Blk('a'));
    RecordFileService::FlushWriteBack();
    afterFirst();
    for (int e = 6; e <= 11; ++e) rf_.EcrireFichier(data_, e, "B" + std::to_string(e));
    rf_.EcrireBloc(index_, 5, Blk('n'));
    rf_.EcrireBloc(index_, 3, Blk('b'));
    rf_.EcrireFichier(data_, 1, "B1");
    RecordFileService::EndWriteBack();
  };
  // The three states, from one run in this process.
  std::string firstDat, firstDab;
  update([&] {
    firstDat = ReadAll("01/01A.Dat");
    firstDab = ReadAll("01/01A.Dab");
  });
  rf_.FermeTout();
  const std::string secondDat = ReadAll("01/01A.Dat"), secondDab = ReadAll("01/01A.Dab");
  enum State { kBefore, kFirst, kSecond };
  int k = 0, last = kBefore;
  for (;; ++k) {
    SCOPED_TRACE("killed at change " + std::to_string(k + 1));
    WriteAll("01/01A.Dat", beforeDat);
    WriteAll("01/01A.Dab", beforeDab);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ScopedFiles files;
      files->CutAfter(k, FaultyFiles::Cut::Kill, "/01/");
      update([] {});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    Declare();  // a journal left behind is replayed or dropped here
    const std::string dat = ReadAll("01/01A.Dat"), dab = ReadAll("01/01A.Dab");
    int state = -1;
    if (dat == beforeDat && dab == beforeDab) state = kBefore;
    if (dat == firstDat && dab == firstDab) state = kFirst;
    if (dat == secondDat && dab == secondDab) state = kSecond;
    EXPECT_NE(state, -1) << "files torn between two commits";
    EXPECT_GE(state, last) << "a later kill found an earlier state";
    EXPECT_FALSE(HasJournal());
    rf_.FermeTout();
    if (state >= 0) last = state;
    if (WIFEXITED(status)) break;  // the update ended before its k-th change
    ASSERT_TRUE(WIFSIGNALED(status));
    if (HasFailure()) return;
  }
  EXPECT_EQ(last, kSecond);
  EXPECT_GT(k, 15);  // the journal, the files, their syncs and the journal's removal
}

// The same with a file layer that lets the service write and sync several files at once (the
// files' units written by several threads, their syncs together, the journal's folder synced
// while its segment is written): a kill at any change, whatever the order the threads took,
// leaves the files at a commit.
TEST_F(JournalTest, AProcessKilledWhileFilesAreWrittenTogetherLeavesTheFilesAtACommit) {
  DeclareTwo();
  for (int e = 1; e <= 10; ++e) {
    rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
    rf_.EcrireFichier(second_, e, "W" + std::to_string(e));
  }
  for (int b = 1; b <= 4; ++b) rf_.EcrireBloc(index_, b, Blk(static_cast<char>('0' + b)));
  rf_.FermeTout();
  const std::string beforeDat = ReadAll("01/01A.Dat"), beforeB = ReadAll("01/01B.Dat"),
                    beforeDab = ReadAll("01/01A.Dab");
  const std::string before = AllFiles();
  // The three states, from a run in this process through the same layer never cutting. The
  // caller's thread takes its share of the files too, and on a loaded machine it may take them
  // all before another thread starts: the run is made again until several threads wrote.
  std::string first;
  std::size_t threads = 0;
  for (int run = 0; run < 20 && threads < 2; ++run) {
    WriteAll("01/01A.Dat", beforeDat);
    WriteAll("01/01B.Dat", beforeB);
    WriteAll("01/01A.Dab", beforeDab);
    auto layer = std::make_shared<ThreadedCut>(-1, ThreadedCut::How::Kill, "/01/");
    const auto previous = SetFileLayer(layer);
    DeclareTwo();
    LargeUpdate([&] { first = AllFiles(); });
    SetFileLayer(previous);
    threads = layer->WritingThreads();
    rf_.FermeTout();
  }
  EXPECT_GT(threads, 1u);
  const std::string second = AllFiles();
  ASSERT_NE(first, before);
  ASSERT_NE(second, first);
  enum State { kBefore, kFirst, kSecond };
  int k = 0, last = kBefore;
  for (;; ++k) {
    SCOPED_TRACE("killed at change " + std::to_string(k + 1));
    WriteAll("01/01A.Dat", beforeDat);
    WriteAll("01/01B.Dat", beforeB);
    WriteAll("01/01A.Dab", beforeDab);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SetFileLayer(std::make_shared<ThreadedCut>(k, ThreadedCut::How::Kill, "/01/"));
      DeclareTwo();
      LargeUpdate([] {});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    DeclareTwo();  // a journal left behind is replayed or dropped here
    const std::string now = AllFiles();
    int state = -1;
    if (now == before) state = kBefore;
    if (now == first) state = kFirst;
    if (now == second) state = kSecond;
    EXPECT_NE(state, -1) << "files torn between two commits";
    EXPECT_GE(state, last) << "a later kill found an earlier state";
    EXPECT_FALSE(HasJournal());
    rf_.FermeTout();
    if (state >= 0) last = state;
    if (WIFEXITED(status)) break;  // the update ended before its k-th change
    ASSERT_TRUE(WIFSIGNALED(status));
    if (HasFailure()) return;
  }
  EXPECT_EQ(last, kSecond);
  EXPECT_GT(k, 15);  // the journal, the three files, their syncs and the journal's removal
}

// One file's write failing while the others are written at the same moment. Inside the files,
// once the journal holds the commit: the commit raises the error, the other files have their
// units, the failed file keeps its own held back (counted as such), and the next commit writes
// them. Past the files' ends, before the commit: every file is cut back to its size and keeps
// its units held back for the next commit.
TEST_F(JournalTest, AWriteFailingWhileFilesAreWrittenTogetherKeepsItsUnitsForTheNextCommit) {
  struct Case {
    const char* what;
    bool filled;          // the files hold 300 units before the update
    std::size_t pending;  // units still held back after the failure
  };
  const std::vector<Case> cases = {{"inside the files", true, 300},
                                   {"past their ends", false, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeclareTwo();
    for (std::int16_t d : {data_, second_}) rf_.VideFichier(d);
    WriteAll("01/01A.Dab", "");
    if (c.filled) {
      for (int e = 1; e <= 300; ++e) {
        rf_.EcrireFichier(data_, e, "P");
        rf_.EcrireFichier(second_, e, "P");
        rf_.EcrireBloc(index_, e, Blk('p'));
      }
    }
    const std::string before = AllFiles();
    auto layer = std::make_shared<ThreadedCut>(0, ThreadedCut::How::FailOnce, "01B.Dat");
    const auto previous = SetFileLayer(layer);
    struct Restore {
      std::shared_ptr<FileLayer> layer;
      ~Restore() { SetFileLayer(layer); }
    } restore{previous};
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= 300; ++e) rf_.EcrireFichier(data_, e, "A" + std::to_string(e));
    for (int e = 1; e <= 300; ++e) rf_.EcrireFichier(second_, e, "B" + std::to_string(e));
    for (int b = 1; b <= 300; ++b) rf_.EcrireBloc(index_, b, Blk(static_cast<char>('a' + b % 7)));
    EXPECT_THROW(RecordFileService::FlushWriteBack(), KyError);
    EXPECT_EQ(RecordFileService::PendingWrites(), c.pending);
    if (c.filled) {
      EXPECT_EQ(RecordFileService::PendingBytes(), 300u * 8);  // 01B.Dat's, the others written
      EXPECT_EQ(ReadAll("01/01A.Dat").substr(299 * 8), "A300    ");
      EXPECT_EQ(ReadAll("01/01A.Dab").substr(299 * kBlockSize), Blk('a' + 300 % 7));
      EXPECT_EQ(ReadAll("01/01B.Dat"), std::string(before).substr(300 * 8 + 1, 300 * 8));
    } else {
      EXPECT_EQ(RecordFileService::PendingBytes(), 600u * 8 + 300u * kBlockSize);
      EXPECT_EQ(AllFiles(), before);  // every file cut back
    }
    RecordFileService::EndWriteBack();
    EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
    EXPECT_EQ(RecordFileService::PendingBytes(), 0u);
    EXPECT_FALSE(HasJournal());
    const std::string b = ReadAll("01/01B.Dat");
    ASSERT_EQ(b.size(), 300u * 8);
    EXPECT_EQ(b.substr(0, 16), "B1      B2      ");
    EXPECT_EQ(b.substr(299 * 8), "B300    ");
    EXPECT_EQ(Record(300), "A300    ");
    EXPECT_EQ(ReadAll("01/01A.Dab").size(), 300u * kBlockSize);
    rf_.FermeTout();
  }
}

// An update of two commits, spilled on the way, that meets a read or a write the disk refuses at
// each point in turn and is then left as a fault leaves it (AbandonneMaj, then the write-back
// ended): what it held back since its last commit is dropped, never written, and the files hold
// the state before the update, after its first commit or after its second, exactly: at least the
// last commit that returned, never a part of the work that followed it. A fault that passes lets
// this process finish the journal at once; one that stays leaves it to the next declaration.
class JournalFault : public JournalTest {
 protected:
  enum State { kBefore, kFirst, kSecond };
  struct Fault {
    const char* what;
    std::function<std::shared_ptr<FileLayer>(int k)> layer;
    bool passes;  // the disk takes writes again once the fault is met
  };
  void SetUp() override {
    JournalTest::SetUp();
    Declare();
    for (int e = 1; e <= 10; ++e) rf_.EcrireFichier(data_, e, "V" + std::to_string(e));
    for (int b = 1; b <= 4; ++b) rf_.EcrireBloc(index_, b, Blk(static_cast<char>('0' + b)));
    rf_.FermeTout();
    dat_[kBefore] = ReadAll("01/01A.Dat");
    dab_[kBefore] = ReadAll("01/01A.Dab");
    // Reads inside the update reach the disk or the journal: no update cache.
    RecordFileService::SetUpdateCache(0);
    Update([&] {
      dat_[kFirst] = ReadAll("01/01A.Dat");
      dab_[kFirst] = ReadAll("01/01A.Dab");
    });
    rf_.FermeTout();
    dat_[kSecond] = ReadAll("01/01A.Dat");
    dab_[kSecond] = ReadAll("01/01A.Dab");
  }
  void TearDown() override {
    RecordFileService::SetUpdateCache(RecordFileService::kDefaultUpdateCache);
    JournalTest::TearDown();
  }
  // Two commits; the second spills (four units at most held back) and reads back what it wrote
  // and what the first wrote.
  void Update(const std::function<void()>& afterFirst) {
    Declare();
    RecordFileService::SetWriteBackLimit(4);
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= 5; ++e) rf_.EcrireFichier(data_, e, "A" + std::to_string(e));
    rf_.EcrireBloc(index_, 2, Blk('a'));
    RecordFileService::FlushWriteBack();
    afterFirst();
    for (int e = 6; e <= 11; ++e) {
      rf_.EcrireFichier(data_, e, "B" + std::to_string(e));
      EXPECT_EQ(Record(e - 4).substr(0, 1), e - 4 <= 5 ? "A" : "B");
    }
    rf_.EcrireBloc(index_, 5, Blk('n'));
    EXPECT_EQ(rf_.LireBloc(index_, 2), Blk('a'));
    rf_.EcrireBloc(index_, 3, Blk('b'));
    rf_.EcrireFichier(data_, 1, "B1");
    EXPECT_EQ(Record(7).substr(0, 2), "B7");
    RecordFileService::EndWriteBack();
  }
  int State() const {
    const std::string dat = ReadAll("01/01A.Dat"), dab = ReadAll("01/01A.Dab");
    for (int s = kBefore; s <= kSecond; ++s) {
      if (dat == dat_[s] && dab == dab_[s]) return s;
    }
    return -1;
  }
  void EveryPoint(const Fault& f) {
    SCOPED_TRACE(f.what);
    int faults = 0;
    for (int k = 0; k < 400; ++k) {
      SCOPED_TRACE("fault at " + std::to_string(k + 1));
      WriteAll("01/01A.Dat", dat_[kBefore]);
      WriteAll("01/01A.Dab", dab_[kBefore]);
      bool first = false, ended = false;
      {
        const std::shared_ptr<FileLayer> before = SetFileLayer(f.layer(k));
        try {
          Update([&] { first = true; });
          ended = true;
        } catch (const KyError&) {
          RecordFileService::AbandonneMaj();
          RecordFileService::EndWriteBack();  // nothing left to write
        }
        SetFileLayer(before);
      }
      if (ended) {
        EXPECT_EQ(State(), kSecond);
        EXPECT_FALSE(HasJournal());
        rf_.FermeTout();
        EXPECT_GT(faults, 8);
        return;
      }
      ++faults;
      EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
      if (f.passes) {
        // Finished at once: the files read as they are hold a commit, and no journal is left.
        const int now = State();
        EXPECT_NE(now, -1) << "files torn between two commits";
        EXPECT_GE(now, first ? kFirst : kBefore);
        EXPECT_FALSE(HasJournal());
        // The channels, still open, read the files anew.
        if (now == kFirst) {
          EXPECT_EQ(Record(1).substr(0, 2), "A1");
        }
      }
      rf_.FermeTout();
      Declare();  // a journal left behind is replayed or dropped here
      const int state = State();
      EXPECT_NE(state, -1) << "files torn between two commits";
      EXPECT_GE(state, first ? kFirst : kBefore);
      EXPECT_FALSE(HasJournal());
      rf_.FermeTout();
      if (HasFailure()) return;
    }
    ADD_FAILURE() << "the update never ended";
  }
  std::string dat_[3], dab_[3];
};

TEST_F(JournalFault, AWriteRefusedOnceDropsWhatFollowsTheLastCommit) {
  EveryPoint(
      {"a write refused once",
       [](int k) { return std::make_shared<ThreadedCut>(k, ThreadedCut::How::FailOnce, "/01/"); },
       true});
}

TEST_F(JournalFault, TheDiskGoneDropsWhatFollowsTheLastCommit) {
  EveryPoint({"every change refused from one on",
              [](int k) {
                auto l = std::make_shared<FaultyFiles>();
                l->CutAfter(k, FaultyFiles::Cut::Fail, "/01/");
                return l;
              },
              false});
}

TEST_F(JournalFault, AReadRefusedDropsWhatFollowsTheLastCommit) {
  EveryPoint({"a read refused",
              [](int k) {
                auto l = std::make_shared<FaultyFiles>();
                l->FailRead(k + 1, "/01/");
                return l;
              },
              true});
}

}  // namespace
}  // namespace ky::testing

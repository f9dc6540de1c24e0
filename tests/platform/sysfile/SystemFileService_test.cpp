/*
 * Runs the service against real files in a temporary folder and compares what lands on disk with
 * what the shared context shows. Separate KyDec objects see the same values, so the fixture
 * empties them before each test. StartRun writes the parameters and loads them with ActualiseEnt;
 * the company tests then work on the register, and the update tests bracket record writes with
 * Marquer and DeMarquer or with an UpdateNotices object. A new run is imitated by resetting the
 * process state and loading again.
 */
#include "platform/sysfile/SystemFileService.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/sysfile_internal.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and CP1252 bytes as they are stored. A file that cannot be opened
// gives an empty string, so an empty result does not prove that the file exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, so it is closed and its bytes are written out by the end of the
// statement; callers can read the file at once. An existing file is emptied first.
void Put(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// A program directory with its "Fich" folder and a files directory, in a temporary folder; the
// shared context and the service's process state as at the start of a run.
class SystemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ky_sysfile_XXXXXX";
    root_ = ::mkdtemp(tmpl);
    prog_ = root_ / "prog";
    data_ = root_ / "data";
    fs::create_directories(prog_ / "Fich");
    fs::create_directories(data_);
    KyDec kd;
    kd.DirProg() = prog_.string() + "/";
    kd.DirFich().clear();
    kd.DirFichSyst().clear();
    kd.DirEnt().clear();
    kd.Cp().clear();
    kd.MarqueRecons().clear();
    kd.Entreprise("", "", "", "", "", 0, 0, 0, "", "");
    ResetSystemFileState();
    SetPasswordHashCost(1, 8192);  // the cheapest argon2id: the tests check the behaviour
    SystemFileService::SetSignalHook(nullptr);
    sysfile::SetBeforeRenameHook(nullptr);
  }
  void TearDown() override {
    // Both hooks are static, and tests install lambdas that capture their locals by reference.
    // Removing them here, even after an assertion has cut a test short, keeps a later test from
    // calling into variables that are gone.
    sysfile::SetBeforeRenameHook(nullptr);
    SystemFileService::SetSignalHook(nullptr);
    // With an error code remove_all does not throw on a file system error, so a folder that
    // resists removal does not fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string KyWin() const { return (prog_ / "Fich" / "KYWin.dat").string(); }
  fs::path Register() const { return data_ / "KYEnt.dat"; }

  // Parameters naming the files directory, then loaded as at the start of a run.
  void StartRun(const std::string& ce = "") {
    SystemParameters p;
    p.ra = prog_.string() + "/";
    // Given without a final slash: the tests expect DirEnt as this path, a slash, the company code
    // and a slash, so loading has to complete it.
    p.rf = data_.string();
    p.ce = ce;
    svc_.EcrireParSyst(KyWin(), p);
    svc_.ActualiseEnt();
  }

  fs::path root_, prog_, data_;
  SystemFileService svc_;
  // Read by the write-fault lambda at each flush, so a test can make the disk refuse from one
  // update to the next without installing another hook.
  bool fail_flush_ = false;
};

// --- System parameters ---

TEST_F(SystemFileTest, ParametersRoundTripInTheirOrderAndTypes) {
  // 12.5 and 1.5 are exact in binary, so the floats can be compared with EXPECT_EQ after their
  // trip through text.
  const SystemParameters p{"/opt/ky/Cg/", "/srv/ky/data/", "01", 12.5f, 3, 10,
                           "WLM",         "Dubrec",        1.5f};
  svc_.EcrireParSyst(KyWin(), p);
  EXPECT_EQ(Slurp(KyWin()), "/opt/ky/Cg/\n/srv/ky/data/\n01\n12.5\n3\n10\nWLM\nDubrec\n1.5\n");
  SystemParameters q = svc_.LireParSyst(KyWin());
  EXPECT_EQ(q.ra, p.ra);
  EXPECT_EQ(q.rf, p.rf);
  EXPECT_EQ(q.ce, p.ce);
  EXPECT_EQ(q.tp, 12.5f);
  EXPECT_EQ(q.npiaa, 3);
  EXPECT_EQ(q.tas, 10);
  EXPECT_EQ(q.cas, "WLM");
  EXPECT_EQ(q.nas, "Dubrec");
  EXPECT_EQ(q.mgi, 1.5f);
  // An accented name stays CP1252 bytes.
  SystemParameters accented = p;
  accented.nas = "Société"_cp;
  svc_.EcrireParSyst(KyWin(), accented);
  EXPECT_EQ(svc_.LireParSyst(KyWin()).nas, "Société"_cp);
}

struct NumberCase {
  std::string tp, npiaa, mgi;
  float want_tp;
  std::int32_t want_npiaa;
  float want_mgi;
};

TEST_F(SystemFileTest, NumbersAreReadWithCommaOrPoint) {
  // Halves go to the even integer: "2,5" gives 2 and "3,5" gives 4. Text after a number is
  // dropped, so "2cm" gives 2, and text without a number gives 0. "1e39" is finite as a double but
  // above the largest float, about 3.4e38, and "1e99" does not fit 32 bits, so both give 0.
  const std::vector<NumberCase> cases = {
      {"12,5", "3", "1,5", 12.5f, 3, 1.5f},
      {"12.5", "3.0", "1.5", 12.5f, 3, 1.5f},
      {" 9", "2,5", "0,75", 9.f, 2, 0.75f},
      {"abc", "x", "", 0.f, 0, 0.f},
      {"-1", "3,5", "2cm", -1.f, 4, 2.f},
      // Not finite numbers are no numbers of this file.
      {"inf", "nan", "nan", 0.f, 0, 0.f},
      {"-INF", "inf", "infinity", 0.f, 0, 0.f},
      {"NaN(1)", "1e99", "1e39", 0.f, 0, 0.f},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.tp + " " + c.npiaa + " " + c.mgi);
    // The service writes "\n" alone, but files with "\r\n" must be read too; the carriage return
    // may not stay at the end of "a" or "01".
    Put(KyWin(),
        "a\r\nb\r\n01\r\n" + c.tp + "\r\n" + c.npiaa + "\r\n7\r\nC\r\nN\r\n" + c.mgi + "\r\n");
    SystemParameters q = svc_.LireParSyst(KyWin());
    EXPECT_EQ(q.ra, "a");
    EXPECT_EQ(q.ce, "01");
    EXPECT_EQ(q.tp, c.want_tp);
    EXPECT_EQ(q.npiaa, c.want_npiaa);
    EXPECT_EQ(q.tas, 7);
    EXPECT_EQ(q.mgi, c.want_mgi);
  }
  // The form's values by name, typed with a comma, are written with a point.
  ObjectRef ref = std::make_shared<SystemFileService>();
  // Some numbers arrive as text and one as a 64-bit integer, so the call by name has to convert
  // them to the types of the parameters before writing.
  CallByNameV(ref, "EcrireParSyst",
              {KyWin(), std::string("a"), std::string("b"), std::string("01"), std::string("12,5"),
               std::string("3"), std::int64_t{10}, std::string("QRT"), std::string("Gravelot"),
               std::string("1,5")});
  EXPECT_EQ(Slurp(KyWin()), "a\nb\n01\n12.5\n3\n10\nQRT\nGravelot\n1.5\n");
  std::vector<Value> args(10);
  args[0] = KyWin();
  // The same vector serves as input and output. Slot 0 is the path and slots 1 to 9 receive the
  // values in file order, so the fourth line, 12.5, comes back in slot 4.
  CallByNameV(ref, "LireParSyst", args, &args);
  EXPECT_EQ(AsText(args[3]), "01");
  EXPECT_EQ(AsDouble(args[4]), 12.5);
  EXPECT_EQ(AsLong(args[6]), 10);
  EXPECT_EQ(AsDouble(args[9]), 1.5);
}

TEST_F(SystemFileTest, AFileWithInfAndNanReadsThemAsZero) {
  const char* env = std::getenv("KY_SOURCE_DIR");
  // Without the variable, the source root is found by going up three levels from this file's own
  // folder, tests/platform/sysfile.
  const fs::path source =
      env != nullptr ? fs::path(env) : fs::path(__FILE__).parent_path() / "../../..";
  fs::copy_file(source / "tests/fixtures/hostile/kywin-inf-nan.dat", KyWin());
  SystemParameters q = svc_.LireParSyst(KyWin());
  // The neighbouring values are still read: a number that is not finite costs only its own value,
  // not the whole file.
  EXPECT_EQ(q.ce, "01");
  EXPECT_EQ(q.tp, 0.f);
  EXPECT_EQ(q.mgi, 0.f);
  EXPECT_EQ(q.npiaa, 1);
  EXPECT_EQ(q.tas, 2);
}

TEST_F(SystemFileTest, MissingFileOrLinesGiveTheDefaults) {
  // Nothing has been written yet, so the directories come from DirProg, as set by the fixture, and
  // the other values are empty or zero.
  SystemParameters q = svc_.LireParSyst(KyWin());
  EXPECT_EQ(q.ra, prog_.string() + "/");
  EXPECT_EQ(q.rf, prog_.string() + "/Fich/");
  EXPECT_EQ(q.ce, "");
  EXPECT_EQ(q.tp, 0.f);
  Put(KyWin(), "a\nb\n02");  // cut short, no final line end
  q = svc_.LireParSyst(KyWin());
  EXPECT_EQ(q.ce, "02");
  EXPECT_EQ(q.npiaa, 0);
  EXPECT_EQ(q.nas, "");
}

TEST_F(SystemFileTest, WritesReplaceTheFileWholeOrNotAtAll) {
  svc_.EcrireParSyst(KyWin(), SystemParameters{"old", "old", "01", 1, 1, 1, "", "", 1});
  const std::string before = Slurp(KyWin());
  // Just before the new file takes the place of the old one, the old one is still whole.
  std::string seen;
  // The hook is called with the path of the file being replaced, so it reads the content that
  // another program would see at that moment.
  sysfile::SetBeforeRenameHook([&](const std::string& path) { seen = Slurp(path); });
  svc_.EcrireParSyst(KyWin(), SystemParameters{"new", "new", "02", 2, 2, 2, "", "", 2});
  sysfile::SetBeforeRenameHook(nullptr);
  EXPECT_EQ(seen, before);
  EXPECT_EQ(svc_.LireParSyst(KyWin()).ra, "new");
  for (const auto& e : fs::directory_iterator(prog_ / "Fich")) {
    EXPECT_EQ(e.path().filename(), "KYWin.dat");  // no temporary file left
  }
  // A write that cannot be made raises and leaves nothing behind.
  Put(root_ / "plain", "x");
  try {
    // A regular file stands where a folder is needed, so the write fails whatever rights the user
    // has; a read-only folder would not stop root.
    svc_.EcrireParSyst((root_ / "plain" / "KYWin.dat").string(), SystemParameters{});
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrPathAccess);
  }
  EXPECT_EQ(Slurp(root_ / "plain"), "x");
}

TEST_F(SystemFileTest, StartOfRunLoadsTheParametersIntoTheSharedContext) {
  svc_.EcrireParSyst(KyWin(), SystemParameters{"x", data_.string() + "\\", "07", 11.5f, 4, 9, "COM",
                                               "Commun", 0.5f});
  svc_.ActualiseEnt();
  KyDec kd;
  // The backslash at the end of the stored directory is turned into a slash.
  EXPECT_EQ(kd.DirFich(), data_.string() + "/");
  // The "x" in the first line of the file plays no part here: the system folder stays "Fich" under
  // DirProg.
  EXPECT_EQ(kd.DirFichSyst(), prog_.string() + "/Fich/");
  EXPECT_EQ(kd.Cp(), "07");
  EXPECT_EQ(kd.TaillePolice(), 11.5f);
  EXPECT_EQ(kd.NbPageAvAttente(), 4);
  EXPECT_EQ(kd.TempsAttenteImp(), 9);
  EXPECT_EQ(kd.CodeAplSpecif(), "COM");
  EXPECT_EQ(kd.NomAplSpecif(), "Commun");
  EXPECT_EQ(kd.MargeGaucheImpCm(), 0.5f);
  EXPECT_FALSE(svc_.EntCourante(false));  // no record for 07
}

TEST_F(SystemFileTest, ACurrentCompanyThatIsNoCompanyCodeIsNotTaken) {
  // A code is used as a folder name and as the start of the mark's file name, so it must be two
  // characters, digits or capitals. "0/" has the right length but holds a separator, "a1" has a
  // small letter and "123" is too long; only "07" passes.
  for (const char* ce : {"..", "../x", "0/", "a1", "123", "07"}) {
    KyDec kd;
    // The context outlives a pass of the loop, so it is cleared to keep one code from being
    // mistaken for the next.
    kd.Cp().clear();
    ResetSystemFileState();
    StartRun(ce);
    const bool code = std::string(ce) == "07";
    EXPECT_EQ(kd.Cp(), code ? ce : "") << ce;
    EXPECT_EQ(kd.DirEnt(), code ? data_.string() + "/07/" : "") << ce;
    // Nor does the notice of an updating program name a path from it.
    svc_.Marquer();
    svc_.DeMarquer();
    // The walk covers the whole temporary folder because a name built from ".." would land outside
    // the files directory. For "07" DeMarquer has already removed the mark.
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      EXPECT_EQ(e.path().string().find("Recons"), std::string::npos) << ce << " " << e.path();
    }
  }
}

// --- Company records ---

TEST_F(SystemFileTest, WrittenCompanyIsLoadedByCodeAndByExactName) {
  StartRun();
  // The order is code, name, first further value, start, end and closing dates, password, then the
  // second and third further values.
  svc_.EcrireEnt("01", "Société Alpha"_cp, "N", "01/01/1997", "31/12/1997", "31/12/1996", "SECR",
                 "F", "1");
  svc_.EcrireEnt("02", "Beta", "N", "01/07/2024", "30/06/2025", "30/06/2024", "", "F", "1");
  EXPECT_EQ(svc_.ListeEnts(), "[01,02]");

  KyDec kd;
  kd.Cp() = "01";
  // The parameter file still holds an empty code. This second call keeps the one just set in the
  // context and loads its record.
  svc_.ActualiseEnt();
  EXPECT_TRUE(svc_.EntCourante(false));
  EXPECT_EQ(kd.DirEnt(), data_.string() + "/01/");
  EXPECT_EQ(kd.CodeEnt(), "01");
  EXPECT_EQ(kd.NomEnt(), "Société Alpha"_cp);
  EXPECT_EQ(kd.DateDebExer(), "01/01/1997");
  EXPECT_EQ(kd.DateFinExer(), "31/12/1997");
  EXPECT_EQ(kd.DateCloExer(), "31/12/1996");
  // Dates are also kept as day numbers in text, with day 0 on 30/12/1899. 01/01/1997 is 35431, and
  // 364 days later 31/12/1997 is 35795.
  EXPECT_EQ(kd.ODebExer(), "35431");
  EXPECT_EQ(kd.OFinExer(), "35795");
  EXPECT_EQ(kd.OCloExer(), "35430");
  // Taken now, because the search by name below makes another record the current one.
  const std::int32_t alpha = svc_.NoEnrEnt();

  // Blanks at the end do not count in the comparison, but a shortened name or another letter case
  // finds nothing.
  EXPECT_TRUE(svc_.RechNomEnt("Beta   "));
  EXPECT_EQ(kd.CodeEnt(), "02");
  EXPECT_EQ(kd.ODebExer(), "45474");
  EXPECT_FALSE(svc_.RechNomEnt("Bet"));
  EXPECT_FALSE(svc_.RechNomEnt("beta"));
  EXPECT_FALSE(svc_.ExisteEnt("03"));
  EXPECT_EQ(kd.CodeEnt(), "02");  // a failed lookup loads nothing

  EXPECT_TRUE(svc_.LireEntNo(alpha));
  EXPECT_EQ(kd.CodeEnt(), "01");
  EXPECT_FALSE(svc_.LireEntNo(999));
}

TEST_F(SystemFileTest, ReplacingARecordNeverLeavesTheFileWithoutIt) {
  StartRun();
  svc_.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  ASSERT_TRUE(svc_.ExisteEnt("01"));
  const std::int32_t no = svc_.NoEnrEnt();

  // The screen's save: removal, then the record written again with the values it shows.
  svc_.SupEnt(no);
  // SupEnt holds the removal back, so that an EcrireEnt that follows can replace the record in a
  // single exchange of the file. Removing it at once would leave a moment when a crash loses the
  // company.
  EXPECT_NE(Slurp(Register()).find("Alpha"), std::string::npos);  // still on disk
  std::string seen;
  sysfile::SetBeforeRenameHook([&](const std::string& path) { seen = Slurp(path); });
  // An empty further value means unchanged, while the sixth argument replaces the stored blocking
  // date.
  svc_.EcrireEnt("01", "Alpha Bis", "", "01/01/2025", "31/12/2025", "31/03/2025", "", "", "");
  sysfile::SetBeforeRenameHook(nullptr);
  EXPECT_NE(seen.find("Alpha"), std::string::npos);
  // The record keeps its number, so a number obtained before the save can still be used after it.
  EXPECT_EQ(svc_.NoEnrEnt(), no);

  // Values the screen does not show were kept.
  const std::vector<CompanyRecord> all = svc_.Entreprises();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "Alpha Bis");
  EXPECT_EQ(all[0].further1, "N");
  EXPECT_EQ(all[0].further2, "F");
  EXPECT_EQ(all[0].further3, "1");
  EXPECT_EQ(all[0].blocking, "31/03/2025");

  // A removal on its own is done by the next operation.
  svc_.SupEnt(no);
  // ExisteEnt is the next operation here: it carries out the pending removal before it looks, so
  // the record is not found.
  EXPECT_FALSE(svc_.ExisteEnt("01"));
  EXPECT_EQ(svc_.ListeEnts(), "[]");
}

TEST_F(SystemFileTest, PasswordsAreStoredOnlyAsHashesAndChecked) {
  StartRun();
  // The password has a blank at its end. "SECR" and "SECR  " both match below, so blanks at the
  // end do not count.
  svc_.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "SECR ", "F", "1");
  svc_.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  EXPECT_EQ(Slurp(Register()).find("SECR"), std::string::npos);

  KyDec kd;
  ASSERT_TRUE(svc_.ExisteEnt("01"));
  const std::string check = kd.MPEntreprise();
  EXPECT_TRUE(EstEmpreinteMotDePasse(check));
  EXPECT_TRUE(VerifMotDePasse(check, "SECR"));
  EXPECT_TRUE(VerifMotDePasse(check, "SECR  "));
  EXPECT_FALSE(VerifMotDePasse(check, "SECX"));
  EXPECT_FALSE(VerifMotDePasse(check, ""));
  ObjectRef ref = std::make_shared<SystemFileService>();
  EXPECT_TRUE(AsBool(CallByNameV(ref, "VerifMotDePasse", {check, std::string("SECR")})));

  ASSERT_TRUE(svc_.ExisteEnt("02"));
  // An empty password is stored as empty text and not as a hash. The check then accepts an empty
  // entry and still refuses "SECR".
  EXPECT_EQ(kd.MPEntreprise(), "");
  EXPECT_TRUE(VerifMotDePasse(kd.MPEntreprise(), ""));
  EXPECT_FALSE(VerifMotDePasse(kd.MPEntreprise(), "SECR"));

  // Rewriting a record with its check value keeps the password.
  svc_.EcrireEnt("01", "Alpha", "", "01/01/2025", "31/12/2025", "31/12/2024", check, "", "");
  ASSERT_TRUE(svc_.ExisteEnt("01"));
  // Equality shows that a value which is already a hash is stored as it stands. Hashing it again
  // would make "SECR" fail from the next save on.
  EXPECT_EQ(kd.MPEntreprise(), check);
}

TEST_F(SystemFileTest, BadValuesAndDamagedRecordsAreRefusedClearly) {
  StartRun();
  svc_.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "", "", "F", "1");
  const std::string before = Slurp(Register());
  for (const char* code : {"1", "0a", "../", "A-"}) {
    EXPECT_THROW(svc_.EcrireEnt(code, "X", "", "", "", "", "", "", ""), KyError) << code;
  }
  // The code is valid here, so the refusal comes from the date alone: February has no 31st.
  EXPECT_THROW(svc_.EcrireEnt("02", "X", "", "31/02/2025", "", "", "", "", ""), KyError);
  EXPECT_EQ(Slurp(Register()), before);

  Put(Register(), "KYEnt\t1\n1\t01\tAlpha\tN\t01/01/2025\n");
  try {
    svc_.ExisteEnt("01");
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), sysfile::kErrBadFormat);
    EXPECT_NE(e.Description().find("Ligne 2"), std::string::npos);
  }
  // A register that cannot be read is left as found, so its content can still be repaired by hand.
  EXPECT_EQ(Slurp(Register()), "KYEnt\t1\n1\t01\tAlpha\tN\t01/01/2025\n");
}

TEST_F(SystemFileTest, TextsWithTabsAndLineEndsRoundTrip) {
  StartRun();
  // The name holds a real tab and also a backslash followed by "t". The stored form has to tell
  // them apart, or the second would come back as a tab.
  svc_.EcrireEnt("0A", "Nom\tavec\\tout\r\n", "N", "", "", "", "", "F", "1");
  ASSERT_TRUE(svc_.ExisteEnt("0A"));
  EXPECT_EQ(KyDec().NomEnt(), "Nom\tavec\\tout\r\n");
  const std::string stored = Slurp(Register());
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2);  // header and one record
}

TEST_F(SystemFileTest, NewExerciseAndCurrentCompanyAreKept) {
  StartRun();
  svc_.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  KyDec kd;
  kd.Cp() = "01";
  // Writes the current code to the parameter file; up to here it was only in the context.
  svc_.ChangeEnt();
  svc_.ActualiseEnt();
  EXPECT_EQ(svc_.LireParSyst(KyWin()).ce, "01");  // the next run starts on company 01
  svc_.ExerciceEnt("01/01/2026", "31/12/2026");
  EXPECT_EQ(kd.DateDebExer(), "01/01/2026");
  // ExerciceEnt receives only the start and end dates, so the closing date and the further values
  // must survive the rewriting of the record.
  EXPECT_EQ(kd.DateCloExer(), "31/12/2024");
  EXPECT_EQ(svc_.Entreprises()[0].further1, "N");
}

// --- Start and end notices ---

TEST_F(SystemFileTest, NestedNoticesKeepTheOuterMark) {
  StartRun();
  KyDec kd;
  kd.Cp() = "01";
  svc_.ActualiseEnt();
  // The mark lies in the files directory itself, named by the company code, and not in the
  // company's own folder.
  const fs::path mark = data_ / "01Recons.txt";
  EXPECT_EQ(kd.MarqueRecons(), "");
  svc_.Marquer();
  EXPECT_EQ(kd.MarqueRecons(), "O");
  EXPECT_TRUE(fs::exists(mark));
  svc_.Marquer();  // a program called by the first one
  // The level goes from 2 to 1, which must change nothing visible; the file and the "O" go when it
  // reaches 0.
  svc_.DeMarquer();
  EXPECT_EQ(kd.MarqueRecons(), "O");
  EXPECT_TRUE(fs::exists(mark));
  svc_.DeMarquer();
  EXPECT_EQ(kd.MarqueRecons(), "");
  EXPECT_FALSE(fs::exists(mark));
  svc_.DeMarquer();  // one end notice too many changes nothing
  EXPECT_EQ(svc_.NiveauMarque(), 0);
}

TEST_F(SystemFileTest, AnUpdateCutShortIsSeenByTheNextRun) {
  StartRun("01");
  // The update runs in a child because SIGKILL cannot be caught: no destructor, handler or exit
  // hook runs, and only what Marquer has put on the disk remains. The parent keeps its own copy of
  // the memory, so its level does not move.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SystemFileService in_child;
    in_child.Marquer();
    ::raise(SIGKILL);  // the process dies in the middle of its update
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Makes sure the child died from the signal and did not reach _exit.
  ASSERT_TRUE(WIFSIGNALED(status));

  // The next run.
  ResetSystemFileState();
  KyDec kd;
  // The context is emptied so that the "O" expected below can only come from the file the child
  // left.
  kd.MarqueRecons().clear();
  kd.Cp().clear();
  kd.DirFich().clear();
  SystemFileService next;
  next.ActualiseEnt();
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_EQ(kd.MarqueRecons(), "O");
  // A complete update does not clear what the interrupted one left; the rebuild does.
  next.Marquer();
  next.DeMarquer();
  EXPECT_EQ(kd.MarqueRecons(), "O");
  next.FinRecons();
  EXPECT_EQ(kd.MarqueRecons(), "");
  // Loading again would bring the "O" back if FinRecons had cleared the context but left the file.
  next.ActualiseEnt();
  EXPECT_EQ(kd.MarqueRecons(), "");
}

TEST_F(SystemFileTest, TheMarkGoesOnlyOnceTheUpdateIsOnTheDisk) {
  StartRun("01");
  KyDec kd;
  RecordFileService rf;
  std::int16_t c = 0;
  // Records are 8 bytes long; shorter texts are padded with blanks and "ECRITURE" fills one
  // exactly.
  rf.Donnee(false, "Essai", 8, c, nullptr, {}, data_.string() + "/");
  rf.EcrireFichier(c, 1, "ECRITURE");
  std::vector<std::string> flushed;
  // A position of -2 announces a flush of the file and not a write of data. Returning true makes
  // the operation fail, so writes pass and flushes fail only while fail_flush_ is set.
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t at, std::size_t) {
    if (at == -2) flushed.push_back(fs::path(path).filename().string());
    return at == -2 && fail_flush_;
  });
  std::vector<std::string> shown;
  SystemFileService::SetSignalHook(
      [&](const std::string& text, const std::string&) { shown.push_back(text); });

  svc_.Marquer();
  svc_.DeMarquer();  // flushed, then the mark goes
  // The file was written before Marquer, yet it is flushed as well, and only once.
  EXPECT_EQ(flushed, std::vector<std::string>{"Essai.Dat"});
  EXPECT_EQ(kd.MarqueRecons(), "");
  EXPECT_TRUE(shown.empty());

  fail_flush_ = true;  // the disk refuses: the mark stays for the next start, and it is said
  svc_.Marquer();
  // Gives the second update something to flush, so that DeMarquer meets the refusal.
  rf.EcrireFichier(c, 2, "ECRITURE");
  svc_.DeMarquer();
  EXPECT_EQ(kd.MarqueRecons(), "O");
  EXPECT_TRUE(fs::exists(data_ / "01Recons.txt"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Essai.Dat"), std::string::npos) << shown[0];
  // The hook refers to locals of this test, so it is taken out before FermeTout and before they
  // go.
  RecordFileService::SetWriteFault({});
  rf.FermeTout();
}

// An update left by a failure drops what it held back since its last commit, as a stop of the
// process would, and leaves the mark; a nested program left by a failure that its caller catches
// leaves the mark too, and its caller's end writes the whole update.
TEST_F(SystemFileTest, AnUpdateLeftByAFailureDropsWhatFollowsItsLastCommit) {
  StartRun("01");
  KyDec kd;
  RecordFileService rf;
  std::int16_t c = 0;
  rf.Donnee(false, "Essai", 8, c, nullptr, {}, data_.string() + "/");
  rf.EcrireFichier(c, 1, "AVANT");
  // A type of its own, so the handlers below take only this throw and an error raised by the
  // service still fails the test.
  struct Faute {};
  try {
    // Its lifetime is the update: the constructor gives the start notice, and the destructor gives
    // the end notice or, when an exception is passing, abandons the update.
    UpdateNotices notices;
    rf.EcrireFichier(c, 1, "UN");
    rf.EcrireFichier(c, 2, "DEUX");
    RecordFileService::FlushWriteBack();  // a commit: the entry is whole
    rf.EcrireFichier(c, 3, "TROIS");      // the next one, cut short
    rf.EcrireFichier(c, 1, "UN-BIS");
    throw Faute{};
  } catch (const Faute&) {
  }
  EXPECT_FALSE(RecordFileService::WriteBackActive());
  EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
  // Two records of 8 bytes, as they stood at the commit: "UN" has replaced "AVANT", while "TROIS"
  // and "UN-BIS" were still held back and are dropped.
  EXPECT_EQ(Slurp(data_ / "Essai.Dat"), "UN      DEUX    ");
  std::string r;
  // Reading through the open file must agree with the disk. A leftover held write would show
  // "UN-BIS" here and a count of 3 below.
  rf.LireFichier(c, 1, r);
  EXPECT_EQ(r, "UN      ");
  EXPECT_EQ(rf.NbEnr(c), 2);
  EXPECT_EQ(kd.MarqueRecons(), "O");
  EXPECT_TRUE(fs::exists(data_ / "01Recons.txt"));
  rf.FermeTout();
  // Removed by hand, so that the mark found at the end can only come from the second part.
  fs::remove(data_ / "01Recons.txt");
  ResetSystemFileState();

  rf.Donnee(false, "Essai", 8, c, nullptr, {}, data_.string() + "/");
  {
    UpdateNotices outer;
    rf.EcrireFichier(c, 3, "TROIS");
    try {
      UpdateNotices inner;
      rf.EcrireFichier(c, 4, "QUATRE");
      throw Faute{};
    } catch (const Faute&) {
    }
    // The inner failure brings the level from 2 back to 1 but does not drop the held writes: they
    // belong to the outer update, which goes on and writes "QUATRE" with the rest.
    EXPECT_TRUE(RecordFileService::WriteBackActive());
    EXPECT_EQ(svc_.NiveauMarque(), 1);
    rf.EcrireFichier(c, 5, "CINQ");
  }
  EXPECT_EQ(svc_.NiveauMarque(), 0);
  EXPECT_EQ(Slurp(data_ / "Essai.Dat"), "UN      DEUX    TROIS   QUATRE  CINQ    ");
  EXPECT_EQ(kd.MarqueRecons(), "O");
  EXPECT_TRUE(fs::exists(data_ / "01Recons.txt"));
  rf.FermeTout();
}

// --- Non-fatal anomalies ---

TEST_F(SystemFileTest, AnomaliesAreAppendedToTheLogAndSignalled) {
  StartRun("01");
  std::vector<std::string> shown;
  SystemFileService::SetSignalHook(
      [&](const std::string& text, const std::string& tag) { shown.push_back(tag + ":" + text); });
  // The last argument decides whether the anomaly is shown: true logs "O" and calls the hook,
  // false logs "N" and stays silent.
  svc_.Anomalie("Compte 411 Inconnu", "EDTBUD", true);
  ObjectRef ref = std::make_shared<SystemFileService>();
  // The log has one line per anomaly, so the carriage return and the line feed each become a
  // blank, hence the two blanks expected below.
  CallByNameV(ref, "Anomalie", {std::string("Ligne\r\ncoupée"_cp), std::string("IntegCKy"), false});
  EXPECT_EQ(svc_.CheminAnomalies(), prog_.string() + "/Fich/Anomalies.txt");
  const std::string log = Slurp(svc_.CheminAnomalies());
  std::vector<std::string> lines;
  std::stringstream ss(log);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\t01\tEDTBUD\tO\tCompte 411 Inconnu"), std::string::npos);
  EXPECT_NE(lines[1].find("\tIntegCKy\tN\tLigne  coupée"_cp), std::string::npos);
  EXPECT_EQ(shown, (std::vector<std::string>{"EDTBUD:Compte 411 Inconnu"}));

  // A log that cannot be written: the anomaly is shown rather than lost, and the run goes on.
  KyDec().DirFichSyst() = (root_ / "plain").string() + "/";
  // A regular file where the log's folder should be makes opening the log fail.
  Put(root_ / "plain", "x");
  svc_.Anomalie("Perdue ?", "TAG", false);
  // This anomaly was sent with false, which alone would show nothing; the failed log is what makes
  // it appear.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("Perdue ?"), std::string::npos);
}

}  // namespace
}  // namespace ky

// The in-use marker: taken exclusively, released only by the process that made it, never
// named from a text that is not a valid code.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ent_fixture.h"

namespace ky::test {
namespace {

std::string Content(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line of a file of /proc.
std::string ProcLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Host() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// Field 22 of /proc/<pid>/stat: the process's start time in clock ticks since the boot.
std::string StartTimeOf(pid_t pid) {
  const std::string stat = ProcLine("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream after(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) after >> field;
  return field;
}

const std::string& BootId() {
  static const std::string id = ProcLine("/proc/sys/kernel/random/boot_id");
  return id;
}

// What a marker made by this process holds.
std::string MineMarker() {
  return Host() + "\n" + std::to_string(::getpid()) + "\n" + BootId() + "\n" +
         StartTimeOf(::getpid()) + "\n";
}

using CompanyInUse = CompanyTest;

TEST_F(CompanyInUse, TakingBWhileHoldingAMovesTheMarker) {
  Company("0A", "Alpha");
  Company("0B", "Beta");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("0A"));
  EXPECT_EQ(kd.Cp(), "0A");
  EXPECT_EQ(kd.NomEnt(), "Alpha");
  ASSERT_FALSE(BootId().empty());
  ASSERT_FALSE(StartTimeOf(::getpid()).empty());
  EXPECT_EQ(Content(data / "@0A.txt"), MineMarker());

  ASSERT_TRUE(ent.Blocage("0B"));
  EXPECT_FALSE(HasMarker("0A"));
  EXPECT_TRUE(HasMarker("0B"));
  EXPECT_EQ(kd.Cp(), "0B");
  // Its own company is never in use for this workstation; taking it again changes nothing.
  EXPECT_FALSE(ent.EntBloquee("0B", true));
  EXPECT_TRUE(ent.Blocage("0B "));
  EXPECT_TRUE(HasMarker("0B"));
  EXPECT_TRUE(messages->texts.empty());
}

TEST_F(CompanyInUse, ASecondProcessSeesTheCompanyInUseAndIsRefused) {
  Company("0A", "Alpha");
  Company("0B", "Beta");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("0B"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another workstation, even one whose remembered company is 0B.
    int code = 0;
    KyEnt other;
    if (!other.EntBloquee("0B", false)) code |= 1;
    if (other.Blocage("0B", false)) code |= 2;
    other.DeBlocage("0B");  // not its marker: left alone
    if (!fs::exists(data / "@0B.txt")) code |= 4;
    if (!other.Blocage("0A", false) || !fs::exists(data / "@0A.txt")) code |= 8;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's marker on 0A is another workstation's for this process.
  EXPECT_TRUE(ent.EntBloquee("0A", false));
  EXPECT_FALSE(ent.Blocage("0A", false));
  EXPECT_EQ(kd.Cp(), "0B");
  EXPECT_TRUE(HasMarker("0B"));
}

TEST_F(CompanyInUse, RefusalKeepsTheCompanyHeldAndShowsTheMessage) {
  Company("01", "Alpha");
  Company("02", "Beta");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("01"));
  ForeignMarker("02");
  EXPECT_TRUE(ent.EntBloquee("02", false));
  EXPECT_TRUE(messages->texts.empty());
  EXPECT_FALSE(ent.Blocage("02"));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_EQ(messages->texts[0],
            "Vérification de l'utilisation des entreprises|"_cp
            "L'entreprise @02@ est en cours d'utilisation sur un autre poste");
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_TRUE(HasMarker("01"));
  EXPECT_EQ(Content(data / "@02.txt"), "other-host\n4242\n");
}

// The id of a process that has ended (and been reaped).
pid_t DeadProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(CompanyInUse, AMarkerLeftByACrashOfThisHostMayBeTakenBackAfterAQuestion) {
  const std::string host = Host();
  const std::string dead = std::to_string(DeadProcess());
  // A live process unrelated to any company: the one that started this test.
  const std::string alive = std::to_string(::getppid());
  const std::string alive_start = StartTimeOf(::getppid());
  ASSERT_FALSE(alive_start.empty());
  const std::string wrong_start = std::to_string(std::stoull(alive_start) + 1);
  const std::string boot = BootId();
  const std::string other_boot = "00000000-0000-0000-0000-000000000000";
  const std::string mine = MineMarker();
  struct Case {
    std::string marker;  // what the marker holds
    std::string answer;  // the answer to the question, if one is asked
    bool asked;
    bool taken;
    std::string where;  // where the refusal says the company is used
  } cases[] = {
      // markers of the older form: host and process id alone
      {host + "\n" + dead + "\n", "Ok", true, true, ""},
      {host + "\n" + dead + "\n", "Annuler", true, false, ""},
      // still running here: another program of this computer, named
      {host + "\n" + alive + "\n", "Ok", false, false,
       "sur ce poste par un autre programme (processus " + alive + ")"},
      {"other-host\n" + dead + "\n", "Ok", false, false, "sur un autre poste"},
      {host + "\n" + dead + "x\n", "Ok", false, false, "sur un autre poste"},  // not understood
      // markers with the boot and the start time
      {host + "\n" + alive + "\n" + boot + "\n" + alive_start + "\n", "Ok", false, false,
       "sur ce poste par un autre programme (processus " + alive + ")"},
      // its number given again to another process, alive: the program that made it has stopped
      {host + "\n" + alive + "\n" + boot + "\n" + wrong_start + "\n", "Ok", true, true, ""},
      {host + "\n" + alive + "\n" + boot + "\n" + wrong_start + "\n", "Annuler", true, false, ""},
      // made before the last boot (a power cut): whatever runs under its number now
      {host + "\n" + alive + "\n" + other_boot + "\n" + alive_start + "\n", "Ok", true, true, ""},
      {host + "\n" + dead + "\n" + boot + "\n" + alive_start + "\n", "Ok", true, true, ""},
      // this very process's number, from another start of it: not this run's marker
      {host + "\n" + std::to_string(::getpid()) + "\n" + boot + "\n" + wrong_start + "\n", "Ok",
       true, true, ""},
      {"other-host\n" + alive + "\n" + other_boot + "\n" + wrong_start + "\n", "Ok", false, false,
       "sur un autre poste"},
  };
  Company("01", "Alpha");
  Company("02", "Beta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker + c.answer);
    KyEnt ent;
    ASSERT_TRUE(ent.Blocage("01"));
    std::ofstream(data / "@02.txt", std::ios::trunc) << c.marker;
    messages->texts.clear();
    messages->answer = c.answer;
    EXPECT_EQ(ent.Blocage("02"), c.taken);
    ASSERT_EQ(messages->texts.size(), 1u);
    const bool asked =
        messages->texts[0].find("s'est arrêté sans la libérer"_cp) != std::string::npos;
    EXPECT_EQ(asked, c.asked) << messages->texts[0];
    if (!c.where.empty()) {
      EXPECT_NE(messages->texts[0].find("est en cours d'utilisation " + c.where), std::string::npos)
          << messages->texts[0];
    }
    if (c.taken) {
      EXPECT_EQ(Content(data / "@02.txt"), mine);
      EXPECT_EQ(kd.Cp(), "02");
      EXPECT_FALSE(HasMarker("01"));
      ent.DeBlocage("02");
      EXPECT_FALSE(HasMarker("02"));
    } else {
      EXPECT_EQ(Content(data / "@02.txt"), c.marker);
      EXPECT_EQ(kd.Cp(), "01");
      ent.DeBlocage("01");
      fs::remove(data / "@02.txt");
    }
  }
  messages->answer = "Ok";
}

TEST_F(CompanyInUse, ReleasesOnlyItsOwnMarkerOfTheCurrentCompany) {
  Company("01", "Alpha");
  Company("02", "Beta");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("01"));
  ent.DeBlocage("02");  // not the current company
  ent.DeBlocage("0");
  EXPECT_TRUE(HasMarker("01"));
  ent.DeBlocage("01 \t");
  EXPECT_FALSE(HasMarker("01"));
  EXPECT_EQ(kd.Cp(), "01");  // the release does not clear the current company

  // A marker this process did not make stays, even for its current company.
  ForeignMarker("01");
  ent.DeBlocage("01");
  EXPECT_TRUE(HasMarker("01"));
  EXPECT_TRUE(ent.EntBloquee("01", false));
}

TEST_F(CompanyInUse, AMarkerReplacedBehindItsBackIsNoLongerOwned) {
  Company("01", "Alpha");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("01"));
  std::ofstream(data / "@01.txt", std::ios::trunc) << "other-host\n4242\n";
  EXPECT_TRUE(ent.EntBloquee("01", false));
  ent.DeBlocage("01");
  EXPECT_TRUE(HasMarker("01"));
}

TEST_F(CompanyInUse, FoundWhateverTheCaseOfItsName) {
  Company("0A", "Alpha");
  std::ofstream(data / "@0a.TXT") << "x\n";
  KyEnt ent;
  EXPECT_TRUE(ent.EntBloquee("0A", false));
  EXPECT_FALSE(ent.Blocage("0A", false));
}

TEST_F(CompanyInUse, NoPathFromATextThatIsNoCode) {
  KyEnt ent;
  kd.DirFich() = "/data/";
  EXPECT_EQ(ent.NomMarqueBlocage("0A  "), "/data/@0A.txt");
  kd.DirFich() = "/data";
  EXPECT_EQ(KyEnt::CheminMarqueur("0A"), "/data/@0A.txt");
  kd.DirFich() = "/data\\";
  EXPECT_EQ(KyEnt::CheminMarqueur("0A"), "/data/@0A.txt");
  for (const char* bad : {"..", "0/", "/0", "a1", "0", "012", "",
                          "\xC9"
                          "1",
                          "0 A"}) {
    EXPECT_EQ(ent.NomMarqueBlocage(bad), "") << bad;
    EXPECT_FALSE(ent.EntBloquee(bad, false)) << bad;
  }
  EXPECT_EQ(KyEnt::CodeSansFin(std::string("AB \x01\t", 5)), "AB");
}

TEST_F(CompanyInUse, TakingACompanyWithoutRecordEndsTheRun) {
  KyEnt ent;
  try {
    ent.Blocage("../../etc");
    FAIL() << "no anomaly";
  } catch (const RunEnded& e) {
    EXPECT_NE(e.message.find("../../etc Code Entreprise Inexistant "), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(data) || !fs::exists(data / "@..txt"));
  try {
    ent.Blocage("07");
    FAIL() << "no anomaly";
  } catch (const RunEnded& e) {
    EXPECT_NE(e.message.find("07 Code Entreprise Inexistant "), std::string::npos);
  }
  EXPECT_FALSE(HasMarker("07"));
}

TEST_F(CompanyInUse, ByNameAndTheReleaseNeverThrows) {
  Company("01", "Alpha");
  auto ent = std::make_shared<KyEnt>();
  EXPECT_TRUE(AsBool(CallByNameV(ent, "Blocage", {Value(std::string("01"))})));
  std::vector<Value> args{Value(std::string("01 "))};
  EXPECT_FALSE(AsBool(CallByName(ent, "EntBloquée"_cp, args)));
  EXPECT_NO_THROW(CallByName(ent, "Deblocage", args));
  EXPECT_FALSE(HasMarker("01"));
  EXPECT_EQ(AsText(args[0]), "01 ");  // the caller's code is left as it was

  kd.DirFich() = (dir / "missing" / "").string();
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {Value(std::string("01"))}));
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {}));
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {Value(std::int64_t{1})}));
}

}  // namespace
}  // namespace ky::test

// Printing through a real CUPS scheduler: a private cupsd (its own configuration, spool and
// port on the loopback) with a queue of the cups-pdf driver; a two-page report goes through
// the print-or-screen dialog and the output device to that queue, and the PDF the driver wrote
// is found and read back. Where the scheduler cannot start, the test fails and says why.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "shared/context/KyDec.h"
#include "support/noted_messages.h"
#include "support/temp_tree.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr char kQueue[] = "QuorvaneEssai";
constexpr char kPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs a program with fixed arguments (no shell), its output into `log`; returns its status.
int Spawn(const std::vector<std::string>& argv, const fs::path& log, bool wait,
          pid_t* out = nullptr) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  if (out != nullptr) *out = pid;
  if (!wait) return 0;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Waits a little for something outside the process (a server starting, a job printing).
void Pause() { ::poll(nullptr, 0, 50); }

// Where cups-pdf writes the documents of this user: the "Out" of its configuration, with
// ${HOME} replaced.
fs::path CupsPdfFolder() {
  std::string out = "${HOME}/PDF";
  std::ifstream conf("/etc/cups/cups-pdf.conf");
  for (std::string line; std::getline(conf, line);) {
    if (line.rfind("Out ", 0) == 0) out = line.substr(4);
  }
  const passwd* pw = ::getpwuid(::geteuid());
  const std::string home = pw != nullptr ? pw->pw_dir : "/root";
  const std::size_t at = out.find("${HOME}");
  if (at != std::string::npos) out.replace(at, 7, home);
  return out;
}

std::string Tool(const std::vector<std::string>& argv, const fs::path& dir) {
  const fs::path out = dir / "tool.txt";
  fs::remove(out);
  Spawn(argv, out, true);
  return testing::ReadFile(out);
}

class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::FreshTestDir("ky_cups");
    ::chmod(dir.c_str(), 0755);
    for (const char* d : {"root", "spool", "cache", "state", "log", "company"}) {
      fs::create_directories(dir / d);
      ::chmod((dir / d).c_str(), 0755);
    }
    fs::create_directories(dir / "tmp");
    ::chmod((dir / "tmp").c_str(), 01777);  // the filters run as another user
  }
  void TearDown() override {
    if (cupsd > 0) {
      ::kill(cupsd, SIGTERM);
      ::waitpid(cupsd, nullptr, 0);
    }
    print::PrinterService::Get().SetServer("");
    KyEdition::Reset();
    edition::DiscardModeDialog();
    KyDec().DllMessage() = nullptr;
    KyDec().DirEnt().clear();
    fs::remove_all(dir);
  }

  // Starts the private scheduler and adds the PDF queue; the reason when it cannot.
  std::string StartScheduler() {
    if (::access("/usr/sbin/cupsd", X_OK) != 0) {
      return "cupsd is not installed (scripts/install-deps.sh installs the package cups)";
    }
    if (::access(kPpd, R_OK) != 0) {
      return std::string("no cups-pdf driver at ") + kPpd +
             " (scripts/install-deps.sh installs printer-driver-cups-pdf)";
    }
    if (::geteuid() != 0) {
      return "the cups-pdf queue needs a scheduler started as root (its backend runs as root); "
             "run the tests as root, as .ci/run does";
    }
    port = FreePort();
    const std::string d = dir.string();
    testing::WriteFile(dir / "cupsd.conf",
                       "Listen 127.0.0.1:" + std::to_string(port) +
                           "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                           "DefaultAuthType None\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                           "</Policy>\n");
    testing::WriteFile(dir / "cups-files.conf",
                       "ServerRoot " + d + "/root\nRequestRoot " + d + "/spool\nCacheDir " + d +
                           "/cache\nStateDir " + d + "/state\nTempDir " + d + "/tmp\nAccessLog " +
                           d + "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                           "/log/page_log\nPrintcap " + d + "/printcap\nSystemGroup root\n");
    Spawn({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"},
          dir / "cupsd.out", false, &cupsd);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Accepts(port)) {
      int status = 0;
      if (::waitpid(cupsd, &status, WNOHANG) == cupsd) {
        cupsd = 0;
        return "cupsd stopped at once: " + testing::ReadFile(dir / "cupsd.out") +
               testing::ReadFile(dir / "log/error_log");
      }
      if (std::chrono::steady_clock::now() > until) return "cupsd did not listen within 20 s";
      Pause();
    }
    const std::string server = "127.0.0.1:" + std::to_string(port);
    if (Spawn({"lpadmin", "-h", server, "-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", kPpd},
              dir / "lpadmin.out", true) != 0) {
      return "lpadmin could not add the queue: " + testing::ReadFile(dir / "lpadmin.out");
    }
    print::PrinterService::Get().SetServer(server);
    return "";
  }

  // Waits until the job is completed; false when it stopped otherwise or took too long.
  bool JobDone(int id, std::string& why) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      cups_job_t* jobs = nullptr;
      int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
      ipp_jstate_t state = IPP_JSTATE_PENDING;
      for (int i = 0; i < n; ++i) {
        if (jobs[i].id == id) state = jobs[i].state;
      }
      cupsFreeJobs(n, jobs);
      if (state == IPP_JSTATE_COMPLETED) return true;
      if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED ||
          state == IPP_JSTATE_STOPPED) {
        why = "job " + std::to_string(id) + " ended in state " + std::to_string(state) + ": " +
              testing::ReadFile(dir / "log/error_log");
        return false;
      }
      Pause();
    }
    why = "job " + std::to_string(id) + " not done within 60 s";
    return false;
  }

  fs::path dir;
  int port = 0;
  pid_t cupsd = 0;
};

TEST_F(CupsPrinting, TwoPageReportReachesThePdfQueue) {
  const std::string why = StartScheduler();
  ASSERT_EQ(why, "") << "the CUPS scheduler could not be started";

  // The queue is listed with the pseudo-printer, with its paper.
  std::vector<print::Printer> all = print::PrinterService::Get().Printers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, kQueue);
  EXPECT_GT(all[0].PrintableHeight(false), 10000);
  EXPECT_TRUE(all[1].is_pdf_file);

  KyDec kd;
  MemoryScreen& screen = Display::Get().InstallMemoryScreen(100, 40);
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  auto messages = std::make_shared<testing::NotedMessages>();
  kd.DllMessage() = messages;
  kd.DirEnt() = (dir / "company").string() + "/";
  kd.NCE() = "Essai CUPS";
  kd.NbPageAvAttente() = 0;
  KyEdition::Reset();
  edition::DiscardModeDialog();

  KyEdition ed;
  std::string modes;
  screen.Type("IE");  // the printer, not the screen
  screen.Key(kd.CR());
  ed.ChoixModeEdition("Portrait", false, false, modes);
  ASSERT_EQ(modes, "[Imprimante]");
  ASSERT_EQ(ed.NomImprChoisie(), kQueue);

  ed.InitEdition("Imprimante", "Portrait");
  const int lines = ed.NombreLignesParPage() + 5;
  for (int i = 1; i <= lines; ++i) {
    bool page = false;
    std::int32_t n = 0;
    ed.NouvelleLigne(page, n);
    ed.PoliceEdition("Arial", 10, false);
    std::string text = "Ligne " + std::to_string(i);
    ed.EditionChaine(text, 0, false, 0, false, false);
  }
  ed.FinEdition(false);
  ASSERT_TRUE(messages->shown.empty()) << messages->shown.front();
  const int job = KyEdition::LastJob();
  ASSERT_GT(job, 0);
  EXPECT_TRUE(fs::is_empty(dir / "company/Editions"));  // the scheduler holds the document

  std::string failure;
  ASSERT_TRUE(JobDone(job, failure)) << failure;
  // cups-pdf names its file after the title and the job.
  fs::path written;
  const fs::path folder = CupsPdfFolder();
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find("job_" + std::to_string(job) + ".pdf") != std::string::npos &&
        name.find("Essai") != std::string::npos) {
      written = e.path();
    }
  }
  ASSERT_FALSE(written.empty()) << "no PDF of job " << job << " in " << folder;
  // The driver's own round trip through PostScript keeps the pages (not the text as text).
  EXPECT_EQ(testing::ReadFile(written).substr(0, 5), "%PDF-");
  const std::string info = Tool({"pdfinfo", written.string()}, dir);
  std::string pages;
  std::istringstream in(info);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_last_of(' ') + 1);
  }
  EXPECT_EQ(pages, "2") << info;
  fs::remove(written);

  // The scheduler gone, the next report stays on disk and the user is told where.
  ::kill(cupsd, SIGTERM);
  ::waitpid(cupsd, nullptr, 0);
  cupsd = 0;
  ed.SupEdition();
  ed.InitEdition("Imprimante", "Portrait");
  ed.EditionLigneTexte("Encore");
  ed.FinEdition(false);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
  const std::string kept = KyEdition::LastDocument();
  EXPECT_TRUE(fs::exists(kept)) << kept;
  EXPECT_NE(messages->noted[0].text.find(kept), std::string::npos) << messages->noted[0].text;
}

}  // namespace
}  // namespace ky

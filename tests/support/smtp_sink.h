// A real mail server on the loopback address for a test: tests/support/smtp_sink.py run by the
// system's Python with aiosmtpd (both installed by scripts/install-deps.sh), in one of its modes.
// The server ends with the object (its standard input is closed, then it is waited for); the
// messages it received are read back from its folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace ky::testing {

class SmtpSink {
 public:
  // mode: "accept", "refuse-rcpt", "greet-421" or "stall"; tls: offer and require STARTTLS with a
  // self-signed certificate (Certificate()); auth "user:password": require that login.
  SmtpSink(const std::filesystem::path& folder, const std::string& mode, bool tls = false,
           const std::string& auth = "")
      : folder_(folder) {
    std::filesystem::create_directories(folder_ / "recus");
    const char* src = std::getenv("KY_SOURCE_DIR");
    const std::string script =
        std::string(src != nullptr ? src : ".") + "/tests/support/smtp_sink.py";
    std::vector<std::string> argv = {"/usr/bin/python3",          script, "--mode", mode, "--out",
                                     (folder_ / "recus").string()};
    if (tls) {
      argv.push_back("--tls");
      argv.push_back(folder_.string());
    }
    if (!auth.empty()) {
      argv.push_back("--auth");
      argv.push_back(auth);
    }
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      // What the server says of the sessions goes to its folder, not into the test's output.
      const int log = ::open((folder_ / "serveur.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0) ::dup2(log, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    // The port, within a bounded time (the server generates its certificate first).
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char buf[64];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  }
  ~SmtpSink() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // 0 when the server could not start (Python or aiosmtpd missing).
  int Port() const { return port_; }
  std::string Url(const std::string& scheme = "smtp") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }
  std::filesystem::path Certificate() const { return folder_ / "cert.pem"; }
  // What the server wrote of message n (from 1): "env", "eml", "hdr" or "att".
  std::string Received(int n, const std::string& what) const {
    return ReadFile(folder_ / "recus" / (std::to_string(n) + "." + what));
  }
  int Count() const {
    int n = 0;
    while (std::filesystem::exists(folder_ / "recus" / (std::to_string(n + 1) + ".env"))) ++n;
    return n;
  }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace ky::testing

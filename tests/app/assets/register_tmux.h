// The fixed-assets register's launcher on a real pseudo-terminal, on the fixture's program and
// data directories; a test may run the ledger's launcher on the same directories in between
// (the two programs share the companies). What the register's screens need beyond the ledger's
// steps: the reports written to PDF files found by title.
// The test program defines KY_IMMO_EXE and KY_LEDGER_EXE.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/ledger_tmux.h"

namespace ky::testing {

class RegisterTmux : public LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyimmo"; }
  std::string Executable() const override { return ledger_ ? KY_LEDGER_EXE : KY_IMMO_EXE; }
  // The next runs are the ledger's (true) or the register's (false, the fixture's first).
  void RunLedger(bool ledger) { ledger_ = ledger; }

  // The PDF file of a report in the company's folder (named after the report's title, then the
  // date and time of the print): the first one found, or the latest one.
  std::filesystem::path Pdf(const std::string& prefix, bool latest = false) {
    std::filesystem::path found;
    for (const auto& e : std::filesystem::directory_iterator(Company() / "Editions")) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      if (!latest) return e.path();
      if (found.empty() || name > found.filename().string()) found = e.path();
    }
    return found;
  }

 private:
  bool ledger_ = false;
};

}  // namespace ky::testing

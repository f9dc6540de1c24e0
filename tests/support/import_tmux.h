// The imports and the integration in the ledger program on a real pseudo-terminal: the fixture
// of LedgerTmux on a terminal of 32 rows (the import screens' results need them), company 01
// created from a new run, journals written straight into its files between two runs, and the
// files read back whole to check what a run kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"

namespace ky::testing {

class ImportTmux : public LedgerTmux {
 protected:
  int Rows() const override { return 32; }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A new run of the program, company 01 "ESSAI" created there and chosen: the program waits on
  // its menu (its ledger parameters not filled yet).
  void NewCompany() {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  }

  // The journal `code` with the free columns `columns`, written straight into company 01's files
  // while the program is not running.
  void AddJournal(const std::string& code, const std::vector<std::string>& columns) {
    LedgerFiles f = Files();
    NouveauJournal(f.d(), code);
    for (const std::string& c : columns) NouvelleColonne(f.d(), code, c, false);
  }

  // After a run that posted a file and ended: the file is kept byte for byte, and neither the
  // interface buffer nor the company's rebuild mark is left behind.
  void PostedAndKept(const std::filesystem::path& file, const std::string& text) {
    EXPECT_EQ(ReadAll(file.string()), text);
    EXPECT_FALSE(std::filesystem::exists(Company() / "01TampCG.Dat"));
    EXPECT_FALSE(std::filesystem::exists(Data() / "01Recons.txt"));
  }
};

}  // namespace ky::testing

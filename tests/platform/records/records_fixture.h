// A temporary data directory for the record-file service tests; every channel is closed and the
// directory removed at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"

namespace ky::testing {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ky_records_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    kd_.DirFich() = dir_ + "/";
    kd_.DirFichSyst() = dir_ + "/Syst/";
    kd_.Cp() = "01";
    std::filesystem::create_directories(dir_ + "/01");
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    RecordFileService::SetBlockCache(0);
    rf_.FermeTout();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string ReadAll(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteAll(const std::string& rel, const std::string& bytes) const {
    std::ofstream out(Path(rel), std::ios::binary);
    out << bytes;
  }

  std::string dir_;
  KyDec kd_;
  RecordFileService rf_{DossiersFichiersCourants};
};

}  // namespace ky::testing

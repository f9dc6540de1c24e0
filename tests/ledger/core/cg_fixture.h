// A tiny company "01" in a temporary data directory, and an application object that owns the
// ledger's data layer and answers its codec members by name, as the ledger's public class does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "support/cg_company.h"

namespace ky::testing {

class CgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewCompanyDir("ky_ldata").string();
    app_ = std::make_shared<CgApp>();
    KyDec().DllApl() = app_;
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    rf_.FermeTout();
    KyDec().DllApl() = nullptr;
    std::filesystem::remove_all(dir_);
  }

  CgData& Data() { return app_->data; }
  CgBuffers& Buf() { return app_->data.buf; }

  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string ReadAll(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // `n` bytes of every value 0..255, drawn with a fixed seed.
  static std::string Bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(byte(gen));
    return s;
  }

  std::string dir_;
  std::shared_ptr<CgApp> app_;
  RecordFileService rf_{DossiersFichiersCourants};
};

}  // namespace ky::testing

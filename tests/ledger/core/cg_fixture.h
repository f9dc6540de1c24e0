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

namespace ky::testing {

class CgApp : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  CgData data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t, [](Object& self) -> CgData& { return static_cast<CgApp&>(self).data; });
      return t;
    }();
    return table;
  }
};

class CgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ky_ldata_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    KyDec kd;
    kd.DirFich() = dir_ + "/";
    kd.DirFichSyst() = dir_ + "/Syst/";
    kd.Cp() = "01";
    kd.DirEnt() = dir_ + "/01/";
    std::filesystem::create_directories(dir_ + "/01");
    app_ = std::make_shared<CgApp>();
    kd.DllApl() = app_;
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
  RecordFileService rf_;
};

}  // namespace ky::testing

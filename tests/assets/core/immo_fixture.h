// Company "01" of the register in a fresh temporary data directory, with an application object
// that owns the register's data layer and answers its codec members by name, as the register's
// public class does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assets/core/ImmoData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"

namespace ky::testing {

class ImmoApp : public Object {
 public:
  std::string_view ClassName() const override { return "KyImmo"; }
  ImmoData data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddImmoCodecMembers(
          t, [](Object& self) -> ImmoData& { return static_cast<ImmoApp&>(self).data; });
      return t;
    }();
    return table;
  }
};

class ImmoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewCompanyDir("ky_immo").string();
    app_ = std::make_shared<ImmoApp>();
    KyDec().DllApl() = app_;
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    RecordFileService().FermeTout();
    KyDec().DllApl() = nullptr;
    std::filesystem::remove_all(dir_);
  }

  ImmoData& Data() { return app_->data; }
  ImmoBuffers& Buf() { return app_->data.buf; }
  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string ReadAll(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Fit(const std::string& v, int w) { return KyNbCh::FCG(v, w, true); }

  std::string dir_;
  std::shared_ptr<ImmoApp> app_;
};

}  // namespace ky::testing

// A company "01" in a temporary data directory with the ledger's public class as the application
// object, its files declared, on the in-memory screen with scripted keys; the message box and
// the shell are stand-ins that note what they are asked.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ledger/app/KyCG.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"
#include "treebase/KyBa.h"
#include "ui/entry/entry_fixture.h"

namespace ky::testing {

namespace fs = std::filesystem;

// The shell's members that the ledger calls by name.
class NotedShell : public Object {
 public:
  std::string_view ClassName() const override { return "KyApplication"; }
  int init_appel_prog = 0;
  std::vector<std::string> editions;  // the fields the print question was asked at
  bool imprime = false;               // the answer to the print question

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedShell>("InitAppelProg", [](NotedShell& s, std::span<Value>) {
        ++s.init_appel_prog;
        return Value{};
      });
      m.Method<NotedShell>("DemandeEdition", [](NotedShell& s, std::span<Value> a) {
        s.editions.push_back(AsText(a[0]));
        a[1] = false;
        return Value(s.imprime);
      });
      return m;
    }();
    return table;
  }
};

class CgAppTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    dir = NewCompanyDir("ky_cgapp");
    ResetSystemFileState();
    cg = std::make_shared<KyCG>();
    kd.DllApl() = cg;
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    shell = std::make_shared<NotedShell>();
    kd.DllApplication() = shell;
    // The balance-sheet file proposed to a new company is found in the system directory.
    std::ofstream(dir / "Syst" / "BILAN.DAT") << "\n";
    cg->OuvCg();
  }
  void TearDown() override {
    SetEdtParCG(nullptr);
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllMessage() = nullptr;
    kd.DllApplication() = nullptr;
    kd.AbandonSaisie() = false;
    CgInterrupteurs() = CgSwitches{};
    ResetSystemFileState();
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }

  CgData& Data() { return KyCG::Donnees(); }

  // A parameter record written through the data layer from its used part (34 characters).
  std::int32_t Record(const std::string& used) {
    Data().FillFrom(CgFile::Parcg, used);
    return Data().Cree(CgFile::Parcg);
  }
  // The bytes of the parameter file on disk.
  std::string Disk() {
    std::ifstream in(dir / "01" / "01Parcg.Dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The record as stored, whole (128 characters) from its used part.
  static std::string Stored(const std::string& used) {
    std::string s = used;
    s.resize(128, ' ');
    return s;
  }
  // The keys of the Parcg index with their record numbers, "key=number" in key order.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    KyBa ba;
    std::string k;
    std::int32_t n = 0;
    std::int16_t err = 0;
    for (ba.Prem(Data().NBa(CgIndex::Parcg), k, n, err); err == 0;
         ba.Suiv(Data().NBa(CgIndex::Parcg), k, n, err)) {
      keys.push_back(k + "=" + std::to_string(n));
    }
    return keys;
  }

  fs::path dir;
  std::shared_ptr<KyCG> cg;
  std::shared_ptr<NotedMessages> messages;
  std::shared_ptr<NotedShell> shell;
};

}  // namespace ky::testing

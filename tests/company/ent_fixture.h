// A tiny installation in a temporary folder for the company tests: the data folder, the system
// parameters, a message object that records what it shows, the anomaly road turned into an
// exception, and a scripted stand-in for the entry engine.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "support/anomaly_capture.h"
#include "support/temp_tree.h"

namespace ky::test {

namespace fs = std::filesystem;

using testing::RunEnded;

// Records the messages shown through KyDec.DllMessage.
class FakeMessages : public Object {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }
  std::vector<std::string> texts;   // "title|text"
  std::deque<std::string> answers;  // answered first, one a message
  std::string answer = "Ok";        // then every message is answered with this button

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<FakeMessages>("Message", [](FakeMessages& f, std::span<Value> a) {
        f.texts.push_back(AsText(a[1]) + "|" + AsText(a[2]));
        std::string answer = f.answer;
        if (!f.answers.empty()) {
          answer = f.answers.front();
          f.answers.pop_front();
        }
        return Value(answer);
      });
      return m;
    }();
    return table;
  }
};

// One scripted edit: the field expected, the text typed (nothing: the value is kept) and the
// key that ends it. For SaiLON the text is "O" or "N".
struct Edit {
  std::string field;
  std::optional<std::string> text;
  std::int16_t key = 13;
};

// The entry engine as a script: each edit takes the next step (checking its field), the log
// keeps every call, and `shown` the last value shown or edited in each field. Once the script
// is used up every edit ends with an abandon (key 0).
class ScriptScreen : public EcranEnt {
 public:
  ScriptScreen(std::initializer_list<Edit> steps) : script(steps.begin(), steps.end()) {}
  explicit ScriptScreen(const std::vector<Edit>& steps) : script(steps.begin(), steps.end()) {}

  void EffaceEcran() override { log.push_back("EffaceEcran"); }
  void Titre(const std::string& t) override { log.push_back("Titre " + t); }
  void Mates(const std::string& l) override { log.push_back("Mates " + l); }
  void MesSD(const std::string& i, const std::string&, const std::string& mes, bool) override {
    log.push_back("MesSD " + i + " " + mes);
  }
  void MesSR(const std::string& i, const std::string&, const std::string& mes, bool,
             bool) override {
    log.push_back("MesSR " + i + " " + mes);
  }
  void MesAD(const std::string& i, const std::string&, const std::string& mes) override {
    log.push_back("MesAD " + i + " " + mes);
  }
  void MesBasEcran(const std::string&, const std::string& mes) override {
    log.push_back("Bas " + mes);
  }
  void AfficheCentre(std::int32_t l, const std::string&, const std::string& mes, bool) override {
    log.push_back("Centre " + std::to_string(l) + " " + mes);
  }
  std::int16_t NbLigne() override { return 30; }
  void MotifRefus(const std::string& motif) override { log.push_back("Motif " + motif); }

  void Sai(const std::string& i, std::string& val, std::int16_t& tr, const std::string&) override {
    Next(i, val, tr);
  }
  void SaiD(const std::string& i, std::string& val, std::int16_t& tr, std::int32_t& o,
            const std::string&) override {
    Next(i, val, tr);
    o = 0;
  }
  void SaisDon(const std::string& i, std::string& val, std::int16_t& tr, const std::string& ims,
               const std::string&) override {
    EXPECT_EQ(ims, "I") << i;  // password fields are masked
    Next(i, val, tr);
  }
  void SaiLON(bool& oui, std::int16_t& tr, const std::string&) override {
    std::string v = oui ? "O" : "N";
    Next("LON", v, tr);
    oui = v == "O";
  }
  void ConsDon(const std::string& i, const std::string& val) override { shown[i] = val; }
  std::string ConsEnt() override { return consent; }

  // The fields edited, in order ("CODE", "NOM", "LON"...).
  std::vector<std::string> edited;
  // The value each edit started from, in order.
  std::vector<std::string> offered;
  std::vector<std::string> log;
  std::map<std::string, std::string> shown;
  std::string consent;
  bool used_up() const { return script.empty(); }

 private:
  void Next(const std::string& field, std::string& val, std::int16_t& tr) {
    edited.push_back(field);
    offered.push_back(val);
    if (edited.size() > 500) throw RunEnded{"screen loops"};
    if (script.empty()) {
      tr = 0;
      KyDec().AbandonSaisie() = true;
      return;
    }
    Edit e = script.front();
    script.pop_front();
    EXPECT_EQ(e.field, field) << "edit #" << edited.size();
    if (e.text) val = *e.text;
    tr = e.key;
    shown[field] = val;
  }
  std::deque<Edit> script;
};

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    dir = testing::FreshTestDir("ky_company");
    fs::create_directories(dir / "Fich");
    ResetSystemFileState();
    kd.Cp().clear();
    kd.DirProg() = dir.string() + "/";
    SystemFileService().ChargeParSyst();
    data = fs::path(kd.DirFich());
    kd.Dat() = "15/03/2025";
    kd.AbandonSaisie() = false;
    kd.MemMenu("Comptabilité", "Ecrit", "Ecritures");
    messages = std::make_shared<FakeMessages>();
    kd.DllMessage() = messages;
    presenter = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter);
    SetExitOverride([this](int, bool) { throw RunEnded{presenter->message}; });
  }
  void TearDown() override {
    KyEnt().DeBlocage(kd.Cp());
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    kd.DllMessage() = nullptr;
    kd.DllEnt() = nullptr;
    kd.Cp().clear();
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    fs::remove_all(dir);
  }

  // Writes a company record directly through the system-file service.
  void Company(const std::string& code, const std::string& name, const std::string& password = "",
               const std::string& blocking = "31/12/2024", const std::string& f1 = "N",
               const std::string& f2 = "F", const std::string& f3 = "1") {
    SystemFileService().EcrireEnt(code, name, f1, "01/01/2025", "31/12/2025", blocking, password,
                                  f2, f3);
  }
  std::optional<CompanyRecord> Record(const std::string& code) {
    for (const CompanyRecord& r : SystemFileService().Entreprises()) {
      if (r.code == code) return r;
    }
    return std::nullopt;
  }
  // A marker as another workstation leaves it.
  void ForeignMarker(const std::string& code) {
    std::ofstream(data / ("@" + code + ".txt")) << "other-host\n4242\n";
  }
  bool HasMarker(const std::string& code) { return fs::exists(data / ("@" + code + ".txt")); }
  // A file of `size` bytes in company `code`'s folder, last changed on `date` at noon.
  void File(const std::string& code, const std::string& name, std::size_t size,
            const std::string& date) {
    fs::create_directories(data / code);
    const fs::path p = data / code / name;
    testing::WriteFile(p, std::string(size, 'x'));
    std::tm t{};
    t.tm_mday = std::stoi(date.substr(0, 2));
    t.tm_mon = std::stoi(date.substr(3, 2)) - 1;
    t.tm_year = std::stoi(date.substr(6, 4)) - 1900;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    utimbuf u{when, when};
    ASSERT_EQ(::utime(p.c_str(), &u), 0);
  }

  fs::path dir, data;
  KyDec kd;
  std::shared_ptr<FakeMessages> messages;
  std::shared_ptr<testing::CapturedAnomaly> presenter;
};

}  // namespace ky::test

// A whole run of the shell on the in-memory screen, with recording stand-ins for everything it
// calls by name: the application, the company object, the system utilities, the choice library,
// the record-file and system-file services, and the launcher's objects. Every call is written
// into one log, so that tests assert on the order of what happened.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/process.h"
#include "platform/dates/DateService.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "support/anomaly_capture.h"

namespace ky {

using testing::CapturedAnomaly;
using testing::Ended;

// A screen that waited too long for a key the script does not hold.
struct Stuck {};

// The in-memory screen, which stops the test rather than wait for ever.
class ScriptScreen : public MemoryScreen {
 public:
  using MemoryScreen::MemoryScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    auto e = MemoryScreen::Poll(timeout_ms);
    if (e) {
      idle_ = 0;
      before_event.push_back(Dump());  // what the user saw when pressing the key
    } else if (++idle_ > 5000) {
      throw Stuck{};
    }
    return e;
  }

  std::vector<std::string> before_event;

 private:
  int idle_ = 0;
};

using Log = std::vector<std::string>;

// An object whose members are added by the test; each call is logged as "Class.Member".
class Recorder : public Object {
 public:
  Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  std::string_view ClassName() const override { return name_; }
  // Adds a member that logs its call and then runs `body`.
  Recorder& On(const std::string& member, std::function<Value(std::span<Value>)> body = nullptr) {
    table_.Add(member, [this, member, body](Object&, std::span<Value> a) -> Value {
      log_.push_back(name_ + "." + member);
      return body ? body(a) : Value{};
    });
    return *this;
  }

 protected:
  const MemberTable& Members() const override { return table_; }

 private:
  std::string name_;
  Log& log_;
  MemberTable table_;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display::Get().InstallMemoryScreen(100, 40);
    auto s = std::make_unique<ScriptScreen>(100, 40);
    screen = s.get();
    Display::Get().Install(std::move(s));
    KyApplication::ResetState();
    DateService::SetToday(DateService().DateTexteNo("16/12/2026"));  // a Wednesday

    kd.Cp() = "01";
    kd.Dat().clear();
    kd.ProgAChainer().clear();
    kd.MarqueRecons().clear();
    kd.AbandonSaisie() = false;
    kd.Abandon() = false;
    kd.EditionEnCours() = false;
    kd.AppEnCours().clear();
    kd.DirEnt().clear();

    app = std::make_shared<Recorder>("Cg", log);
    app->On("OuvCg").On("LectParamCG");
    companies = std::make_shared<Recorder>("Ent", log);
    companies->On("ChoixEnT").On("DeBlocage", [this](std::span<Value> a) {
      log.back() += "(" + AsText(a[0]) + ")";
      return Value{};
    });
    records = std::make_shared<Recorder>("Fic", log);
    records->On("FermeCanaux").On("FermeTout").On("ExisteRep", [](std::span<Value>) {
      return Value(true);
    });
    records->On("FinCanaux", [this](std::span<Value> a) {
      log.back() += AsBool(a[0]) ? "(True)" : "(False)";
      return Value{};
    });
    sysfile = std::make_shared<Recorder>("Sys", log);
    sysfile->On("ActualiseEnt").On("SynchroSysteme").On("EntCourante", [this](std::span<Value>) {
      return Value(company_exists);
    });
    choice = std::make_shared<Recorder>("Choix", log);
    exe = std::make_shared<Recorder>("Exe", log);
    exe->On("PrevInstance", [this](std::span<Value>) { return Value(previous_instance); })
        .On("Path", [](std::span<Value>) { return Value(std::string("/opt/quorvane/bin")); })
        .On("Title", [](std::span<Value>) { return Value(std::string("Quorvane CG")); })
        .On("EXEName", [](std::span<Value>) { return Value(std::string("quorvane-cg")); });
    form = std::make_shared<Recorder>("Form", log);
    form->On("FinAppl");

    kd.DllEnt() = companies;
    kd.DllFic() = records;
    kd.DllChoix() = choice;
    kd.DllS() = nullptr;
    shell = std::make_shared<KyApplication>();
    kd.DllApplication() = shell;
    KyApplication::SetSystemFiles(sysfile);
    KyApplication::SetDates(nullptr);
    KyApplication::SetAnomalyWindowInstall([] {});
    KyApplication::SetMenu([this](std::string& p, std::string& mod) {
      log.push_back("Menu");
      if (menu.empty()) {
        p = "Sortir";
        return;
      }
      p = menu.front().first;
      mod = menu.front().second;
      menu.pop_front();
    });
    KyApplication::SetMessenger(
        [this](const std::string& type, const std::string& title, const std::string& text) {
          log.push_back("Message " + type + " " + title);
          messages.push_back(text);
          std::string a = answers.empty() ? "Ok" : answers.front();
          if (!answers.empty()) answers.pop_front();
          return a;
        });
    anomaly = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(anomaly);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
  }

  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    KyApplication::SetMenu(nullptr);
    KyApplication::SetMessenger(nullptr);
    KyApplication::SetSystemFiles(nullptr);
    KyApplication::SetAnomalyWindowInstall(nullptr);
    DateService::SetToday(std::nullopt);
    kd.DllEnt() = nullptr;
    kd.DllFic() = nullptr;
    kd.DllChoix() = nullptr;
    kd.DllS() = nullptr;
    kd.DllApl() = nullptr;
    kd.DllApplication() = nullptr;
    kd.FLancApp() = nullptr;
    kd.MarqueRecons().clear();
    kd.MajEnCours() = 0;
    kd.AbandonSaisie() = false;
  }

  // Runs the application (the date confirmed with the keys given) until it returns.
  void Run() { shell->Application(app, "Cg", "LectParamCG", exe, form, "", "[]"); }

  // The log from the first entry that starts with `from`.
  Log From(const std::string& from) {
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].rfind(from, 0) == 0) return Log(log.begin() + static_cast<long>(i), log.end());
    }
    return {};
  }
  // The log without the calls every turn makes.
  Log Calls() {
    Log out;
    for (const std::string& s : log) {
      if (s == "Sys.ActualiseEnt" || s == "Sys.SynchroSysteme" || s == "Sys.EntCourante" ||
          s == "Fic.ExisteRep" || s.rfind("Exe.", 0) == 0) {
        continue;
      }
      out.push_back(s);
    }
    return out;
  }

  KyDec kd;
  ScriptScreen* screen = nullptr;
  Log log;
  std::shared_ptr<Recorder> app, companies, records, sysfile, choice, exe, form;
  std::shared_ptr<KyApplication> shell;
  std::shared_ptr<CapturedAnomaly> anomaly;
  std::deque<std::pair<std::string, std::string>> menu;  // the menu's choices, in order
  std::deque<std::string> answers;                       // the answers to messages
  std::vector<std::string> messages;
  bool company_exists = true;
  bool previous_instance = false;
};

}  // namespace ky

/*
 * Takes KyAno from a reported anomaly to the end of the process, with the exit replaced by a throw
 * so that a test can look at what happened on the way. The fixture puts a recording presenter, a
 * launcher and a company object where the road looks for them, and Run catches the thrown end.
 * KyDec instances share their values, so what a test puts there reaches KyAno and has to be taken
 * out again afterwards.
 */
#include "shared/anomaly/KyAno.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/process.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

// The process end, caught so that the test can look at what happened before it.
struct Ended {
  int code;
  bool quick;
};

class RecordingPresenter : public AnomalyPresenter {
 public:
  bool Show(const std::string& message, const std::string& notice) override {
    this->message = message;
    this->notice = notice;
    KyDec kd;
    // released_company stays empty until DeBlocage runs, so with Cp at "01" the two match only if
    // that company was released before this call.
    marker_released_before_window = released_company == kd.Cp();
    return go_on;
  }
  std::string message, notice, released_company;
  // The answer of Show: true lets the road end through the launcher, false makes it stop at once.
  bool go_on = true;
  bool marker_released_before_window = false;
};

// FinAppl only counts and returns, so the road goes on to the exit override and a normal end shows
// as one call plus quick false.
class Launcher : public Object {
 public:
  std::string_view ClassName() const override { return "Launcher"; }
  int fin_appl_calls = 0;

 protected:
  const MemberTable& Members() const override {
    // Built once for the class and shared by its objects, which is why the handler gets the object
    // as a parameter and captures nothing.
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<Launcher>("FinAppl", [](Launcher& l, std::span<Value>) {
        ++l.fin_appl_calls;
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

class Companies : public Object {
 public:
  // The pointer is not owned: the fixture's shared_ptr keeps the presenter alive while this object
  // is in use.
  explicit Companies(RecordingPresenter* p) : presenter(p) {}
  std::string_view ClassName() const override { return "KyEnt"; }
  RecordingPresenter* presenter;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<Companies>("DeBlocage", [](Companies& c, std::span<Value> a) {
        c.presenter->released_company = AsText(a[0]);
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

class AnomalyRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter = std::make_shared<RecordingPresenter>();
    KyAno::SetPresenter(presenter);
    // The throw takes the place of an exit that does not return; it unwinds the road up to Run.
    SetExitOverride([](int code, bool quick) { throw Ended{code, quick}; });
    launcher = std::make_shared<Launcher>();
    kd.FLancApp() = launcher;
    kd.DllEnt() = std::make_shared<Companies>(presenter.get());
    kd.Cp() = "01";
    kd.MarqueRecons() = "";
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    kd.FLancApp() = nullptr;
    kd.DllEnt() = nullptr;
  }
  // Gives back how the process would have ended. A plain return is reported as a failure here,
  // because the empty Ended has quick false and would pass for a normal end.
  Ended Run(const std::function<void()>& f) {
    try {
      f();
    } catch (const Ended& e) {
      return e;
    }
    ADD_FAILURE() << "the road returned";
    return {};
  }

  KyDec kd;
  KyAno ano;
  std::shared_ptr<RecordingPresenter> presenter;
  std::shared_ptr<Launcher> launcher;
};

TEST_F(AnomalyRoad, NumberedAnomalyTextAndNormalEnd) {
  Ended e = Run([&] { ano.Ano(7); });
  EXPECT_EQ(presenter->message, "Une Anomalie No : 7 à été Constatée Dans le Module K.Y"_cp);
  EXPECT_EQ(presenter->notice, "Vous n'avez Pas à Reconstruire"_cp);
  EXPECT_TRUE(presenter->marker_released_before_window);
  EXPECT_EQ(launcher->fin_appl_calls, 1);
  EXPECT_FALSE(e.quick);
  // The place before the digits is a blank for a positive number and the minus sign for a negative
  // one: "No : 7" but "No :-3".
  EXPECT_EQ(KyAno::TexteAno(-3), "Une Anomalie No :-3 à été Constatée Dans le Module K.Y"_cp);
}

TEST_F(AnomalyRoad, MessageWithProcedureName) {
  Run([&] { ano.AnoCom("", "MKsd"); });
  EXPECT_EQ(presenter->message, "#~ Dans ~@MKsd@.");
  Run([&] { ano.AnoCom("Fichier absent", "OuvT"); });
  EXPECT_EQ(presenter->message, "Fichier absent#~ Dans ~@OuvT@.");
}

TEST_F(AnomalyRoad, RebuildNoticeOnlyForCapitalO) {
  struct Case {
    const char* mark;
    bool rebuild;
  } cases[] = {{"O", true}, {"o", false}, {"N", false}, {"", false}, {"O ", false}};
  // Only the exact text "O" counts, neither lower case nor a trailing blank. Each turn must reach
  // the presenter again, although the turn before was left by a throw.
  for (const auto& c : cases) {
    kd.MarqueRecons() = c.mark;
    Run([&] { ano.Ano(1); });
    EXPECT_EQ(presenter->notice,
              c.rebuild ? "Vous Allez Devoir Reconstruire" : "Vous n'avez Pas à Reconstruire"_cp)
        << c.mark;
  }
}

TEST_F(AnomalyRoad, CriticalSignStopsWithoutTheLauncher) {
  presenter->go_on = false;
  Ended e = Run([&] { ano.Ano(2); });
  EXPECT_TRUE(e.quick);
  EXPECT_EQ(launcher->fin_appl_calls, 0);
}

TEST_F(AnomalyRoad, SecondAnomalyOnTheRoadEndsAtOnce) {
  class Reentrant : public AnomalyPresenter {
   public:
    bool Show(const std::string&, const std::string&) override {
      // The inner call throws Ended through Show, so the return below is not reached and the first
      // anomaly never gets to the launcher.
      KyAno().Ano(9);  // a fault met while showing the first one
      return true;
    }
  };
  KyAno::SetPresenter(std::make_shared<Reentrant>());
  Ended e = Run([&] { ano.Ano(8); });
  EXPECT_TRUE(e.quick);
  EXPECT_EQ(e.code, 3);
  EXPECT_EQ(launcher->fin_appl_calls, 0);
}

TEST_F(AnomalyRoad, FailingReleaseDoesNotLeaveTheRoad) {
  kd.DllEnt() = std::make_shared<Launcher>();  // has no Deblocage: the call fails
  Ended e = Run([&] { ano.Ano(4); });
  EXPECT_FALSE(e.quick);
  // Counts the fixture's launcher only; the one put in DllEnt is another object with its own
  // count.
  EXPECT_EQ(launcher->fin_appl_calls, 1);
}

// The record-file service, as the road sees it: the calls it gets, in order.
class Files : public Object {
 public:
  explicit Files(std::vector<std::string>& calls) : calls(calls) {}
  std::string_view ClassName() const override { return "RecordFileService"; }
  std::vector<std::string>& calls;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      for (const char* name : {"AbandonneMaj", "FermeTout"}) {
        // The name is captured by value because the handler outlives the loop that makes it.
        m.Method<Files>(name, [name](Files& f, std::span<Value>) {
          f.calls.push_back(name);
          return Value{};
        });
      }
      return m;
    }();
    return t;
  }
};

// What an update held back since its last commit is dropped first, before any file is closed
// (which would write it): the road never writes half of an update.
TEST_F(AnomalyRoad, WhatAnUpdateHeldBackIsDroppedBeforeTheFilesAreClosed) {
  std::vector<std::string> calls;
  kd.DllFic() = std::make_shared<Files>(calls);
  Run([&] { ano.Ano(5); });
  // The service holds a reference to the local calls and TearDown does not clear DllFic, so it is
  // taken out here.
  kd.DllFic() = nullptr;
  // Only the first two calls are fixed: the files may be closed more than once, but the update is
  // dropped exactly once.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "AbandonneMaj");
  EXPECT_EQ(calls[1], "FermeTout");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AbandonneMaj"), 1);
}

}  // namespace
}  // namespace ky

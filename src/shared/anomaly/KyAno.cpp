// The anomaly road. Every outside call on the way is guarded: the road cannot be left by an
// error of the services it calls, and an anomaly raised while it runs ends the process at once.
// Only std::exception is caught, so that a replaced final exit (tests) still gets through.
#include "shared/anomaly/KyAno.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/process.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

class ErrorOutputPresenter : public AnomalyPresenter {
 public:
  bool Show(const std::string& message, const std::string& notice) override {
    std::string text;
    for (char c : message) {
      if (c != '@' && c != '~' && c != '#') text += c;  // the markup has no meaning here
    }
    std::fprintf(stderr, "%s\n%s\n", Cp1252ToUtf8(text).c_str(), Cp1252ToUtf8(notice).c_str());
    return true;
  }
};

std::shared_ptr<AnomalyPresenter>& Presenter() {
  static std::shared_ptr<AnomalyPresenter> presenter = std::make_shared<ErrorOutputPresenter>();
  return presenter;
}

bool& OnTheRoad() {
  static bool on_road = false;
  return on_road;
}

// Asks the record-file service to drop what the update under way held back since its last
// commit, as a stop of the process drops it: a fault met in the middle of an update never
// writes half of it. The rebuild mark stays on the disk.
void DropUpdate() {
  try {
    KyDec kd;
    if (kd.DllFic() && kd.DllFic()->HasMember("AbandonneMaj")) {
      CallByName(kd.DllFic(), "AbandonneMaj");
    }
  } catch (const std::exception&) {
  }
}

// Asks the record-file service to close every channel it holds.
void CloseAllFiles() {
  try {
    KyDec kd;
    if (kd.DllFic() && kd.DllFic()->HasMember("FermeTout")) {
      CallByName(kd.DllFic(), "FermeTout");
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string KyAno::TexteAno(std::int16_t e) {
  // The number is written as number text: a leading blank, or the minus sign.
  std::string n = e < 0 ? std::to_string(e) : " " + std::to_string(e);
  return "Une Anomalie No :" + n + " à été Constatée Dans le Module K.Y"_cp;
}

std::string KyAno::TexteAnoCom(const std::string& m, const std::string& p) {
  return m + "#~ Dans ~@" + p + "@.";
}

std::string KyAno::NoticeRecons(const std::string& marque_recons) {
  return marque_recons == "O" ? "Vous Allez Devoir Reconstruire"
                              : "Vous n'avez Pas à Reconstruire"_cp;
}

void KyAno::SetPresenter(std::shared_ptr<AnomalyPresenter> presenter) {
  Presenter() = presenter ? std::move(presenter) : std::make_shared<ErrorOutputPresenter>();
}

void KyAno::Ano(std::int16_t e) { AnoGest(TexteAno(e)); }

void KyAno::AnoCom(const std::string& m, const std::string& p) { AnoGest(TexteAnoCom(m, p)); }

void KyAno::AnoGest(std::string m) {
  if (OnTheRoad()) {
    // An anomaly raised by the road itself: nothing more can be trusted.
    QuickExit(3);
  }
  OnTheRoad() = true;
  // Only a replaced final exit (tests) can bring control back here: leave the road then.
  struct RoadGuard {
    ~RoadGuard() { OnTheRoad() = false; }
  } guard;
  KyDec kd;

  // 0. What the update under way held back goes, before anything else touches the files.
  DropUpdate();
  // 1. Release the company taken by this workstation.
  try {
    if (kd.DllEnt()) {
      std::vector<Value> args{Value(kd.Cp())};
      CallByName(kd.DllEnt(), "Deblocage", args);
    }
  } catch (const std::exception&) {
  }
  // 2. Close all open files.
  CloseAllFiles();
  // 3. The rebuild notice.
  std::string notice = NoticeRecons(kd.MarqueRecons());
  // 5. Show the window; it returns once closed, with the go-on flag.
  bool go_on = true;
  try {
    go_on = Presenter()->Show(m, notice);
  } catch (const std::exception&) {
  }
  // 6–7. The user asked to stop at once: nothing else runs.
  if (!go_on) QuickExit(2);
  // 8. The normal end of the application.
  FinApplication();
}

void KyAno::FinApplication() {
  CloseAllFiles();
  try {
    KyDec kd;
    if (kd.FLancApp()) CallByName(kd.FLancApp(), "FinAppl");
  } catch (const std::exception&) {
  }
  // The launcher's form ends the application; if it did not, we do.
  NormalExit(OnTheRoad() ? 1 : 0);
}

}  // namespace ky

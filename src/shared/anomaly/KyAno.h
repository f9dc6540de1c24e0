// The one road out of the application on an internal fault: drop what the update under way
// held back since its last commit (as a stop of the process would), release the company, close
// the files, show the anomaly window with the rebuild notice, end the application. The road never
// returns to its caller and never throws; a second anomaly met on the road ends the process at
// once (terminal restored).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ky {

// What shows the anomaly and tells what to do next. The screen library installs the real
// window; without one the anomaly is written on the error output.
class AnomalyPresenter {
 public:
  virtual ~AnomalyPresenter() = default;

  // Shows the anomaly (message with its markup, rebuild notice) modally, and returns when it has
  // been closed: true to end the application normally, false when the user asked to stop the
  // process at once (the critical sign).
  virtual bool Show(const std::string& message, const std::string& notice) = 0;
};

class KyAno {
 public:
  // "Une Anomalie No :" + TexteNb(E) + " à été Constatée Dans le Module K.Y".
  [[noreturn]] void Ano(std::int16_t e);
  // M + "#~ Dans ~@" + P + "@.".
  [[noreturn]] void AnoCom(const std::string& m, const std::string& p);
  // The road itself, with a message of the caller's own.
  [[noreturn]] void AnoGest(std::string m);
  // The normal end of the application: close all files, then FinAppl on the launcher's form.
  [[noreturn]] void FinApplication();

  // The texts of the road, for callers and tests.
  static std::string TexteAno(std::int16_t e);
  static std::string TexteAnoCom(const std::string& m, const std::string& p);
  static std::string NoticeRecons(const std::string& marque_recons);

  // Replaces the presenter (nullptr restores the error-output one).
  static void SetPresenter(std::shared_ptr<AnomalyPresenter> presenter);
};

}  // namespace ky

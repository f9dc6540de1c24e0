// Helpers of the number and text tests: byte texts written in hexadecimal, and a fixture that
// catches the anomaly road so that a test can look at the message and go on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/process.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing_numtext {

// "2C 01" -> the two bytes 0x2C 0x01.
inline std::string Bytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

// Thrown by the replaced process end; not a std::exception, so nothing on the road catches it.
struct Ended {
  int code;
};

class CapturingPresenter : public AnomalyPresenter {
 public:
  bool Show(const std::string& message, const std::string&) override {
    last = message;
    return true;
  }
  std::string last;
};

class NumtextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter_ = std::make_shared<CapturingPresenter>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
  }

  // Runs f, which must take the anomaly road; returns the anomaly text (empty when it did not).
  std::string Anomaly(const std::function<void()>& f) {
    presenter_->last.clear();
    try {
      f();
    } catch (const Ended&) {
      return presenter_->last;
    }
    ADD_FAILURE() << "no anomaly";
    return {};
  }

  KyNbCh nb;
  std::shared_ptr<CapturingPresenter> presenter_;
};

}  // namespace ky::testing_numtext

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
#include "support/anomaly_capture.h"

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

using testing::CapturedAnomaly;
using testing::Ended;

class NumtextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter_ = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
  }

  // Runs f, which must take the anomaly road; returns the anomaly text (empty when it did not).
  std::string Anomaly(const std::function<void()>& f) {
    presenter_->message.clear();
    try {
      f();
    } catch (const Ended&) {
      return presenter_->message;
    }
    ADD_FAILURE() << "no anomaly";
    return {};
  }

  KyNbCh nb;
  std::shared_ptr<CapturedAnomaly> presenter_;
};

}  // namespace ky::testing_numtext

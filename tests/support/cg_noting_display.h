// The ledger's display as a program reaches it for its message boxes: each box noted as
// "type|title|text", "Ok" given.
#pragma once

#include <string>
#include <vector>

#include "ledger/core/util/cg_display.h"

namespace ky::testing {

class NotingDisplay : public CgDisplay {
 public:
  std::string Message(const std::string& G, const std::string& T, const std::string& M) override {
    shown.push_back(G + "|" + T + "|" + M);
    return "Ok";
  }
  std::vector<std::string> shown;
};

}  // namespace ky::testing

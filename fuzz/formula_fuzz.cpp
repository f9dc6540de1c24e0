// The formula evaluator: any text is computed or refused with a message, never a crash; a result
// is a number text that computes to itself.
#include <string>

#include "fuzz/harness.h"
#include "platform/formula/FormulaEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size < 1 || size > 1024) return 0;
  const int decimals = data[0] % (FormulaEvaluator::kMaxDecimals + 1);
  const std::string text = fuzz::Text(data + 1, size - 1);
  std::string message;
  const std::optional<std::string> r = FormulaEvaluator::Evaluate(text, decimals, &message);
  if (!r) {
    KY_FUZZ_CHECK(!message.empty());
    return 0;
  }
  KY_FUZZ_CHECK(!r->empty());
  std::string again_message;
  const std::optional<std::string> again = FormulaEvaluator::Evaluate(*r, decimals, &again_message);
  KY_FUZZ_CHECK(again && *again == *r);
  FormulaEvaluator f;
  std::string analysed, result;
  bool ok = false;
  f.AnalyseFormule(text, analysed, ok);
  KY_FUZZ_CHECK(ok);
  f.CalculFormule(analysed, result, ok, decimals);
  KY_FUZZ_CHECK(ok && result == *r);
  return 0;
}

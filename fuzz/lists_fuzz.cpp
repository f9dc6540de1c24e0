// Bracket lists: any text is either a list every operation reads the same way, or refused with
// KyError before anything changes. Taking elements out always ends on "[]".
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/base/error.h"
#include "platform/lists/BracketListService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 4096) return 0;
  const std::string s = fuzz::Text(data, size);
  BracketListService ls;
  bool ok = false;
  const std::int32_t fault = ls.VerifList(s, ok);
  KY_FUZZ_CHECK(ok == ls.EstListe(s));
  KY_FUZZ_CHECK(ok == (fault == 0));
  const bool blank = s.find_first_not_of(' ') == std::string::npos;
  if (!ok && !blank) {
    bool refused = false;
    std::string l = s, x;
    try {
      ls.PremList(l, x);
    } catch (const KyError&) {
      refused = true;
    }
    KY_FUZZ_CHECK(refused && l == s);
    return 0;
  }
  const std::int32_t n = ls.NbListe(s);
  std::vector<std::string> values;
  for (std::int32_t i = 1; i <= n; ++i) values.push_back(ls.ProList(s, i));
  // Drained from the front, from the back, and element by element: n steps, then "[]".
  for (int way = 0; way < 3; ++way) {
    std::string l = s, x;
    std::vector<std::string> got;
    int steps = 0;
    while (ls.NbListe(l) > 0) {
      KY_FUZZ_CHECK(++steps <= n);
      if (way == 0) {
        ls.PremList(l, x);
        got.push_back(x);
      } else if (way == 1) {
        ls.ExtDerList(l, x);
        got.insert(got.begin(), x);
      } else {
        got.push_back(ls.ProList(l, 1));
        ls.SupList(l, 1);
      }
    }
    // Once more on the empty list, as a loop waiting for the text "[]" does.
    if (way == 0) ls.PremList(l, x);
    if (way == 1) ls.ExtDerList(l, x);
    if (way == 2) ls.SupList(l, 1);
    KY_FUZZ_CHECK(l == "[]");
    // A last empty element may go with the one before it: "[a,]" is "a" then the empty list.
    if (static_cast<std::int32_t>(got.size()) == n) KY_FUZZ_CHECK(got == values);
  }
  // Built again from its values, the list reads the same (an empty first value aside: one empty
  // element is the empty list).
  bool plain = true;
  for (const std::string& v : values) plain = plain && !v.empty();
  if (plain) {
    std::string rebuilt = "[]";
    for (const std::string& v : values) ls.AdjQList(rebuilt, v);
    KY_FUZZ_CHECK(ls.NbListe(rebuilt) == n);
    for (std::int32_t i = 1; i <= n; ++i) KY_FUZZ_CHECK(ls.ProList(rebuilt, i) == values[i - 1]);
  }
  std::string sorted = s;
  ls.TriList(sorted);
  KY_FUZZ_CHECK(ls.NbListe(sorted) == n);
  const std::string cut = ls.CoupeTexte(s, 7, 11);
  for (std::int32_t i = 1, m = ls.NbListe(cut); i <= m; ++i) {
    KY_FUZZ_CHECK(ls.ProList(cut, i).size() <= (i == 1 ? 7u : 11u));
  }
  return 0;
}

// Due dates of invoices and payments, the way French terms are written: "30J FM LE 10" is thirty
// days, then the end of that month, then the 10th that follows.
//
// The rule, step by step:
//  1. closing day J > 0 and the base date's day >= J: the base becomes the 1st of next month
//     (a document dated on or after the closing day counts in the next month);
//  2. the delay in days is added;
//  3. mode "FM": the end of that month;
//  4. day L > 0: after "FM", the L-th of the next month; otherwise the first date on or after
//     the current one whose day is L. A day beyond a month's end is that month's last day.
#include <algorithm>
#include <cstdlib>

#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"

namespace ky {
namespace {

// The whole number a record field holds as text; 0 when blank or not a number.
int Whole(const std::string& s) {
  const std::string t = Trim(s, kBlankAndNul);
  if (t.empty()) return 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
  }
  return t.size() > 6 ? 0 : std::atoi(t.c_str());
}

int LastDay(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

void NextMonth(int& y, int& m) {
  if (++m > 12) {
    m = 1;
    ++y;
  }
}

}  // namespace

std::string DateService::DateEcheance(const std::string& Base, const std::string& Delai,
                                      const std::string& Mode, const std::string& Le,
                                      const std::string& Arrete) const {
  const auto base = dates::Parse(Base, false);
  if (!base) return {};
  std::int32_t n = *base;
  const int j = Whole(Arrete), delai = Whole(Delai), le = Whole(Le);
  auto ymd = dates::FromDayNumber(n);
  if (!ymd) return {};
  if (j > 0 && ymd->d >= j) {
    int y = ymd->y, m = ymd->m;
    NextMonth(y, m);
    n = dates::DayNumber(y, m, 1).value_or(n);
  }
  n += delai;
  ymd = dates::FromDayNumber(n);
  if (!ymd) return {};
  int y = ymd->y, m = ymd->m, d = ymd->d;
  const bool finMois = Trim(Mode, kBlankAndNul) == "FM";
  if (finMois) d = LastDay(y, m);
  if (le > 0) {
    if (finMois || d > std::min(le, LastDay(y, m))) NextMonth(y, m);
    d = std::min(le, LastDay(y, m));
  }
  const auto r = dates::DayNumber(y, m, d);
  return r ? dates::Format(*r) : std::string();
}

}  // namespace ky

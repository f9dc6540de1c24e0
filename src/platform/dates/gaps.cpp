// Month arithmetic on day numbers: a date shifted by whole months, and the gap between two dates
// counted in months, then days.
#include <algorithm>
#include <chrono>

#include "platform/dates/DateService.h"

namespace ky {

namespace {

// The calendar of std::chrono settles leap years here: 2024 and 2 give 29. The month must lie in 1
// to 12.
int LastDay(int y, int m) {
  using namespace std::chrono;
  const year_month_day_last last{year{y} / month{static_cast<unsigned>(m)} / std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

}  // namespace

std::int32_t DateService::AjoutMois(std::int32_t No, std::int32_t NbMois) const {
  const auto ymd = dates::FromDayNumber(No);
  // 0 is tested apart because it stands for "no date", whatever the calendar answers for it.
  if (No == 0 || !ymd) return 0;
  // Months are counted from year 0, in 64 bits so that a large NbMois cannot overflow: 2023, month
  // 12, plus 2 is 24289, which splits back into year 2024, month 2.
  const std::int64_t months = static_cast<std::int64_t>(ymd->y) * 12 + (ymd->m - 1) + NbMois;
  if (months < 0) return 0;
  const int y = static_cast<int>(months / 12), m = static_cast<int>(months % 12) + 1;
  if (y < 1900 || y > 2999) return 0;
  const int last = LastDay(y, m);
  const int d = ymd->d == LastDay(ymd->y, ymd->m) ? last : std::min(ymd->d, last);
  return dates::DayNumber(y, m, d).value_or(0);
}

void DateService::EcartDates(const std::string& Debut, const std::string& Fin, std::int32_t& NbMois,
                             std::int32_t& NbJours) const {
  NbMois = 0;
  NbJours = 0;
  const auto a = dates::Parse(Debut, true);
  const auto b = dates::Parse(Fin, true);
  if (!a || !b) return;
  const bool back = *b < *a;
  const std::int32_t from = back ? *b : *a, to = back ? *a : *b;
  // Both numbers come from Parse, so they are taken as valid and dereferenced untested.
  const auto ya = *dates::FromDayNumber(from), yb = *dates::FromDayNumber(to);
  // A first guess from the calendar, then corrected by the shift itself.
  std::int32_t m = std::max(0, (yb.y - ya.y) * 12 + (yb.m - ya.m) - 1);
  while (m > 0 && AjoutMois(from, m) > to) --m;
  while (AjoutMois(from, m + 1) != 0 && AjoutMois(from, m + 1) <= to) ++m;
  // From 31/01/2024 to 01/03/2024, two months would reach 31/03, so m is 1 and the day left runs
  // from 29/02.
  const std::int32_t days = to - AjoutMois(from, m);
  NbMois = back ? -m : m;
  NbJours = back ? -days : days;
}

std::string DateService::DateAbregee(const std::string& Texte) const {
  const auto n = dates::Parse(Texte, true);
  if (!n) return Texte;
  return dates::Format(*n).substr(0, 5);
}

}  // namespace ky

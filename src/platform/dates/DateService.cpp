// The date service on <chrono> calendar types: date texts, day numbers, stored dates.
#include "platform/dates/DateService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"

namespace ky {

namespace dates {

namespace {

using namespace std::chrono;

// Converts dates between typed text, day numbers counted from 30/12/1899 and the 3 bytes stored in
// records. Parse and Unpack lead to a day number, Format and Pack lead away from it, and most
// DateService methods parse their text, compute on the number or its calendar parts, and format
// the result. Valid dates lie in the years 1900 to 2999, so 01/01/1900 is day 2 and 0 is free to
// mean "no date". The current day comes from the local clock unless SetToday has replaced it for
// the whole process.
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2999;

// Empty means that the clock is used.
std::optional<std::int32_t>& TodayOverride() {
  static std::optional<std::int32_t> today;
  return today;
}

std::int32_t Today() {
  if (TodayOverride()) return *TodayOverride();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return *DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// An empty text is not a number, which keeps std::stoi from ever receiving one here.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950. The count of digits decides, so
// "0049" stays 49 and DayNumber then refuses it.
int Widen(int yy, std::size_t digits) {
  if (digits > 2) return yy;
  return yy < 50 ? 2000 + yy : 1900 + yy;
}

// An empty part stays empty, so that callers can still tell it is missing.
std::string Pad2(const std::string& s) { return s.size() == 1 ? "0" + s : s; }

// The number written by the n characters of s from `at`, or -1 when one is not a digit.
int DigitsAt(std::string_view s, std::size_t at, std::size_t n) {
  // The caller must make sure that the n characters exist; Parse calls it on a view of exactly 10.
  int r = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    r = r * 10 + (s[i] - '0');
  }
  return r;
}

}  // namespace

std::optional<std::int32_t> DayNumber(int y, int m, int d) {
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // The month and day types hold only small values reliably, so the ranges are tested on the
  // integers themselves; ok() then refuses days that the month lacks, such as 31/04 or 29/02/2023.
  if (m < 1 || m > 12 || d < 1 || d > 31 || !ymd.ok()) return std::nullopt;
  return static_cast<std::int32_t>((sys_days{ymd} - kEpoch).count());
}

// Day 0 falls in 1899 and gives no date, which is how Format turns "no date" into an empty text.
std::optional<Ymd> FromDayNumber(std::int32_t n) {
  const year_month_day ymd{kEpoch + days{n}};
  const int y = static_cast<int>(ymd.year());
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  return Ymd{y, static_cast<int>(static_cast<unsigned>(ymd.month())),
             static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::optional<std::int32_t> Parse(const std::string& text, bool lenient) {
  // "DD/MM/YYYY" in digits, the form dates are stored and typed in, is read the same way by
  // both readings below: straight from its digits.
  if (const std::string_view v = TrimView(text, kBlankAndNul);
      v.size() == 10 && v[2] == '/' && v[5] == '/') {
    const int d = DigitsAt(v, 0, 2), m = DigitsAt(v, 3, 2), y = DigitsAt(v, 6, 4);
    // Ten characters made of digits and slashes are settled here: 31/02/2024 is refused without
    // trying another reading.
    if (d >= 0 && m >= 0 && y >= 0) return DayNumber(y, m, d);
  }
  const std::string t = Trim(text, kBlankAndNul);
  if (!lenient) {
    if (t.size() != 10 || t[2] != '/' || t[5] != '/') return std::nullopt;
    const std::string d = t.substr(0, 2), m = t.substr(3, 2), y = t.substr(6, 4);
    if (!AllDigits(d) || !AllDigits(m) || !AllDigits(y)) return std::nullopt;
    return DayNumber(std::stoi(y), std::stoi(m), std::stoi(d));
  }
  // Parts separated by "/", "-", "." or blanks, or one run of 4, 6 or 8 digits.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : t) {
    if (c == '/' || c == '-' || c == '.' || c == ' ') {
      // A separator needs something before it, so "/12/03" and "12//03" are refused, while one at
      // the very end, as in "12/03/", is accepted.
      if (cur.empty()) return std::nullopt;
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.size() == 1 && AllDigits(parts[0])) {
    const std::string s = parts[0];
    if (s.size() != 4 && s.size() != 6 && s.size() != 8) return std::nullopt;
    // The run is cut as day, month, then year: "0103" is 1 March without a year, "010324" and
    // "01032024" are both 01/03/2024.
    parts = {s.substr(0, 2), s.substr(2, 2)};
    if (s.size() > 4) parts.push_back(s.substr(4));
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  for (const auto& p : parts) {
    // Four digits at most also keep the std::stoi calls below within range.
    if (!AllDigits(p) || p.size() > 4) return std::nullopt;
  }
  // The day comes first and has at most two digits, so "2024-03-01" is not read as a date.
  if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
  int y;
  if (parts.size() == 3) {
    if (parts[2].size() != 2 && parts[2].size() != 4) return std::nullopt;
    y = Widen(std::stoi(parts[2]), parts[2].size());
  } else {
    // A date without a year takes the current one, so "29/02" is valid only when that year is a
    // leap year.
    y = FromDayNumber(Today())->y;
  }
  return DayNumber(y, std::stoi(parts[1]), std::stoi(parts[0]));
}

std::string Format(std::int32_t n) {
  auto ymd = FromDayNumber(n);
  if (!ymd) return {};
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", ymd->d, ymd->m, ymd->y);
  return b;
}

// Most significant byte first: 45000 (15/03/2023) gives the bytes 0, 175, 200.
std::string Pack(std::int32_t n) {
  std::string s(3, '\0');
  s[0] = static_cast<char>((n >> 16) & 0xFF);
  s[1] = static_cast<char>((n >> 8) & 0xFF);
  s[2] = static_cast<char>(n & 0xFF);
  return s;
}

std::int32_t Unpack(const std::string& stored) {
  if (stored.size() < 3) return 0;
  // Blanks and NULs are two ways to write an empty date. Read as a number, three blanks would give
  // 2105376, a day far beyond 2999, so no valid date is lost.
  if (stored.compare(0, 3, "   ") == 0 || stored.compare(0, 3, std::string(3, '\0')) == 0) {
    return 0;
  }
  const auto b = [&](int i) {
    return static_cast<std::int32_t>(static_cast<unsigned char>(stored[i]));
  };
  return (b(0) << 16) | (b(1) << 8) | b(2);
}

// An empty value gives the current day back to the clock.
void SetToday(std::optional<std::int32_t> n) { TodayOverride() = n; }
std::int32_t TodayNumber() { return Today(); }

std::string PadTwo(const std::string& s) { return Pad2(s); }

}  // namespace dates

namespace {

constexpr long kErrBadDate = 13;

// Monday is first, so the index is the value returned by ValeurDate less 1.
const char* const kWeekdays[] = {"Lundi",    "Mardi",  "Mercredi", "Jeudi",
                                 "Vendredi", "Samedi", "Dimanche"};

}  // namespace

std::string DateService::DateJour() const { return dates::Format(dates::TodayNumber()); }

void DateService::SetToday(std::optional<std::int32_t> dayNumber) { dates::SetToday(dayNumber); }

// A valid text is rewritten in full form, "1/3/24" becoming "01/03/2024"; an invalid one is left
// as typed, with No at 0.
void DateService::VerifDate(std::string& Texte, std::int32_t& No, bool& Ok) const {
  auto n = dates::Parse(Texte, true);
  Ok = n.has_value();
  No = n.value_or(0);
  if (Ok) Texte = dates::Format(*n);
}

bool DateService::DateValide(const std::string& Texte, std::int32_t) const {
  return dates::Parse(Texte, true).has_value();
}

// Gives 1 for Monday to 7 for Sunday, and 0 for an invalid date. Day 2 (01/01/1900) gives (2 + 5)
// % 7 + 1 = 1, a Monday.
std::int16_t DateService::ValeurDate(const std::string& Texte) const {
  auto n = dates::Parse(Texte, true);
  if (!n) return 0;
  // Day 0 (30/12/1899) was a Saturday.
  return static_cast<std::int16_t>((*n + 5) % 7 + 1);
}

std::string DateService::TexteValeurDate(std::int16_t Valeur) const {
  // This also covers the 0 that ValeurDate returns for an invalid date.
  if (Valeur < 1 || Valeur > 7) return {};
  return std::string("du ") + kWeekdays[Valeur - 1];
}

// Splits on "/" alone and does not check the date: "1/3" gives "01", "03" and an empty year.
void DateService::EclateDate(const std::string& Texte, std::string& Jour, std::string& Mois,
                             std::string& Annee) const {
  const std::string t = Trim(Texte, kBlankAndNul);
  std::vector<std::string> parts(1);
  for (char c : t) {
    if (c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  // Missing parts become empty and parts after the third are dropped.
  parts.resize(3);
  Jour = dates::PadTwo(parts[0]);
  Mois = dates::PadTwo(parts[1]);
  Annee = parts[2];
}

std::string DateService::ComposeDate(const std::string& Jour, const std::string& Mois,
                                     const std::string& Annee) const {
  return dates::PadTwo(Trim(Jour, kBlankAndNul)) + "/" + dates::PadTwo(Trim(Mois, kBlankAndNul)) +
         "/" + Trim(Annee, kBlankAndNul);
}

std::int32_t DateService::DateTexteNo(const std::string& Texte) const {
  return dates::Parse(Texte, true).value_or(0);
}

std::string DateService::DateNoTexte(std::int32_t No) const {
  // Low numbers, 0 among them, show as an empty text rather than as an error.
  if (No < dates::kFirstValidDay) return {};
  return dates::Format(No);
}

std::string DateService::DateTexteStock(const std::string& Texte) const {
  // An empty field is stored as blanks; only a text that holds something unreadable is an error.
  if (TrimView(Texte, kBlankAndNul).empty()) return "   ";
  auto n = dates::Parse(Texte, true);
  if (!n) throw KyError(kErrBadDate, "Date invalide : \"" + Texte + "\"", "DateTexteStock");
  return dates::Pack(*n);
}

void DateService::DateStockNo(const std::string& Stock, std::string& Texte,
                              std::int32_t& No) const {
  const std::int32_t n = dates::Unpack(Stock);
  if (n == 0) {
    Texte.clear();
    No = 0;
    return;
  }
  std::string t = dates::Format(n);
  // Tested before Texte and No are assigned, so a refused date leaves both unchanged.
  if (t.empty() || n < dates::kFirstValidDay) {
    throw KyError(kErrBadDate, "Date stockée invalide ("_cp + std::to_string(n) + ")"_cp,
                  "DateStockNo");
  }
  Texte = std::move(t);
  No = n;
}

std::string DateService::DateStockTexte(const std::string& Stock) const {
  std::string t;
  std::int32_t n = 0;
  DateStockNo(Stock, t, n);
  return t;
}

std::string DateService::DateCourte(const std::string& Texte) const {
  auto n = dates::Parse(Texte, true);
  if (!n) return Texte;
  const std::string t = dates::Format(*n);
  // Drops the century: "01/03/2024" is cut into "01/03/" and "24".
  return t.substr(0, 6) + t.substr(8, 2);
}

std::string DateService::DateAff(const std::string& Texte) const {
  auto n = dates::Parse(Texte, true);
  return n ? dates::Format(*n) : Texte;
}

void DateService::FinMois(const std::string& Texte, std::string& Resultat, std::int32_t& No) const {
  auto n = dates::Parse(Texte, true);
  if (!n) {
    Resultat.clear();
    No = 0;
    return;
  }
  auto ymd = *dates::FromDayNumber(*n);
  using namespace std::chrono;
  // The calendar finds the last day of the month, leap years included: 10/02/2024 gives
  // 29/02/2024.
  const year_month_day_last last{year{ymd.y} / month{static_cast<unsigned>(ymd.m)} /
                                 std::chrono::last};
  No = *dates::DayNumber(ymd.y, ymd.m, static_cast<int>(static_cast<unsigned>(last.day())));
  Resultat = dates::Format(No);
}

std::string DateService::FinMoisTexte(const std::string& Texte) const {
  std::string r;
  std::int32_t n = 0;
  FinMois(Texte, r, n);
  return r;
}

std::string DateService::DebutMois(const std::string& Texte) const {
  auto n = dates::Parse(Texte, true);
  if (!n) return {};
  // The formatted text has a fixed layout, so replacing its first two characters is enough:
  // 15/03/2024 gives 01/03/2024.
  return "01" + dates::Format(*n).substr(2);
}

void DateService::ConvDateTexte(const std::string& Texte, std::string& Resultat,
                                std::int32_t& No) const {
  std::string d, m, y;
  EclateDate(Texte, d, m, y);
  Resultat.clear();
  No = 0;
  // The day must be present but its value is not used: 31/02/2024 still gives the end of February,
  // 29/02/2024.
  if (d.empty() || m.empty() || y.size() != 4) return;
  // Parsing the first of the month checks the month and the year without depending on the day.
  auto first = dates::Parse("01/" + m + "/" + y, false);
  if (!first) return;
  FinMois(dates::Format(*first), Resultat, No);
}

void DateService::DecaleDateMois(const std::string& Texte, std::int32_t NbMois,
                                 std::string& Resultat, std::int32_t& No) const {
  Resultat.clear();
  No = 0;
  auto n = dates::Parse(Texte, true);
  if (!n) return;
  const dates::Ymd ymd = *dates::FromDayNumber(*n);
  // Counts months from year 0 so that a shift crosses years in either direction: 15/01/2024 less 1
  // month is 24287, which divides into year 2023 and month 12. The 64-bit sum cannot overflow.
  const std::int64_t months = static_cast<std::int64_t>(ymd.y) * 12 + (ymd.m - 1) + NbMois;
  const int y = static_cast<int>(months / 12), m = static_cast<int>(months % 12) + 1;
  if (months < 0) return;
  using namespace std::chrono;
  const year_month_day_last last{year{y} / month{static_cast<unsigned>(m)} / std::chrono::last};
  // A day that the target month lacks becomes its last day: 31/01/2024 plus 1 month gives
  // 29/02/2024.
  const int d = std::min(ymd.d, static_cast<int>(static_cast<unsigned>(last.day())));
  auto r = dates::DayNumber(y, m, d);
  // A result outside 1900 to 2999 leaves the empty text and the 0 set at the start.
  if (!r) return;
  No = *r;
  Resultat = dates::Format(*r);
}

void DateService::EclateDateNb(const std::string& Texte, std::int16_t& Jour, std::int16_t& Mois,
                               std::int16_t& Annee) const {
  std::string d, m, y;
  EclateDate(Texte, d, m, y);
  const auto num = [](const std::string& s) -> std::int16_t {
    // At most 4 digits, hence 9999, which fits in 16 bits; a part that is missing or not a number
    // gives 0.
    if (s.empty() || s.size() > 4) return 0;
    for (char c : s) {
      if (c < '0' || c > '9') return 0;
    }
    return static_cast<std::int16_t>(std::stoi(s));
  };
  Jour = num(d);
  Mois = num(m);
  Annee = num(y);
}

std::string DateService::ComposeDateNb(std::int32_t Jour, std::int32_t Mois,
                                       std::int32_t Annee) const {
  char b[32];
  // The parts are only laid out, not checked: 31, 2, 2024 gives "31/02/2024".
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", static_cast<int>(Jour), static_cast<int>(Mois),
                static_cast<int>(Annee));
  return b;
}

std::string DateService::LibJourNo(std::int32_t No) const {
  static const std::string months[] = {"Janvier",   "Février"_cp, "Mars",     "Avril",
                                       "Mai",       "Juin",       "Juillet",  "Août"_cp,
                                       "Septembre", "Octobre",    "Novembre", "Décembre"_cp};
  auto ymd = dates::FromDayNumber(No);
  // Tested before the tables are indexed: a date from 1900 on keeps both indexes in range.
  if (No < dates::kFirstValidDay || !ymd) return {};
  // 45000 gives (45000 + 5) % 7 = 2, hence "Mercredi 15 Mars 2023".
  return std::string(kWeekdays[(No + 5) % 7]) + " " + std::to_string(ymd->d) + " " +
         months[ymd->m - 1] + " " + std::to_string(ymd->y);
}

}  // namespace ky

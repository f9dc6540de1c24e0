// Date texts, day numbers and stored dates.
#include "platform/dates/DateService.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

// Checks the conversions between the three forms of a date: text as dd/mm/yyyy, a day number, and
// three stored bytes. The first test ties texts to literal day numbers; later tests use
// DateTexteNo to work out the numbers they expect, so a failure there can spread to them. Most
// tests call the service held by the fixture, while the last one reaches it by name. The current
// day is static state shared by all instances: a test that depends on it sets it first, and
// TearDown clears it so that it can't leak into the next test.
class DatesTest : public ::testing::Test {
 protected:
  void TearDown() override { DateService::SetToday(std::nullopt); }
  DateService ds_;
};

// 01/01/1900 is day 2, so day 1 is 31/12/1899 and 0 stays free to mean "no date".
TEST_F(DatesTest, DayNumbersCountFromTheEndOf1899) {
  struct Case {
    const char* text;
    std::int32_t no;
  } cases[] = {{"01/01/1900", 2},     {"01/01/1997", 35431}, {"29/02/2000", 36585},
               {"31/12/2024", 45657}, {"01/03/2024", 45352}, {"31/12/2999", 401768}};
  for (const Case& c : cases) {
    EXPECT_EQ(ds_.DateTexteNo(c.text), c.no) << c.text;
    EXPECT_EQ(ds_.DateNoTexte(c.no), c.text) << c.no;
  }
  EXPECT_EQ(ds_.DateTexteNo(""), 0);
  // A day the month lacks gives 0, the same as an empty text, so the number alone can't tell the
  // two apart.
  EXPECT_EQ(ds_.DateTexteNo("31/02/2024"), 0);
  EXPECT_EQ(ds_.DateNoTexte(0), "");
  EXPECT_EQ(ds_.DateNoTexte(-5), "");
}

TEST_F(DatesTest, StoredDatesAreThreeBytesMostSignificantFirst) {
  // 35431 = 0x008A67.
  EXPECT_EQ(ds_.DateTexteStock("01/01/1997"), std::string("\x00\x8A\x67", 3));
  // These are days 45656 to 45658, stored as 00 B2 58, 00 B2 59 and 00 B2 5A. With the high byte
  // first, plain string comparison follows the calendar.
  const std::string a = ds_.DateTexteStock("30/12/2024");
  const std::string b = ds_.DateTexteStock("31/12/2024");
  const std::string c = ds_.DateTexteStock("01/01/2025");
  ASSERT_EQ(b.size(), 3u);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  std::string text;
  std::int32_t no = -1;
  ds_.DateStockNo(b, text, no);
  EXPECT_EQ(text, "31/12/2024");
  EXPECT_EQ(no, 45657);
  EXPECT_EQ(ds_.DateStockTexte(c), "01/01/2025");
}

TEST_F(DatesTest, TheEmptyDateIsThreeBlanks) {
  EXPECT_EQ(ds_.DateTexteStock(""), "   ");
  EXPECT_EQ(ds_.DateTexteStock("   "), "   ");
  // Three NULs also read back as no date, though an empty date is written as blanks. Blanks can't
  // be mistaken for a day: 0x202020 is 2105376, far beyond 401768, the number of 31/12/2999.
  for (const std::string& stored : {std::string("   "), std::string(3, '\0')}) {
    std::string text = "x";
    std::int32_t no = -1;
    ds_.DateStockNo(stored, text, no);
    EXPECT_EQ(text, "");
    EXPECT_EQ(no, 0);
  }
}

TEST_F(DatesTest, BadDatesAreNeverStoredAndBadStoredDatesAreReported) {
  // Unlike DateTexteNo, which answers 0 for an impossible day, storing one throws, so it can't end
  // up as an empty date.
  EXPECT_THROW(ds_.DateTexteStock("30/02/2024"), KyError);
  EXPECT_THROW(ds_.DateTexteStock("abc"), KyError);
  std::string text;
  std::int32_t no = 0;
  EXPECT_THROW(ds_.DateStockNo("\xFF\xFF\xFF", text, no), KyError);
}

TEST_F(DatesTest, StoredOrderIsDateOrder) {
  // The fixed seed draws the same pairs on each run; the range runs from 01/01/1900 to 31/12/2999.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<std::int32_t> day(2, 401768);
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t x = day(rng), y = day(rng);
    const std::string sx = ds_.DateTexteStock(ds_.DateNoTexte(x));
    const std::string sy = ds_.DateTexteStock(ds_.DateNoTexte(y));
    // Comparing the two outcomes also covers equal draws, where both sides are false.
    ASSERT_EQ(x < y, sx < sy) << x << " " << y;
    ASSERT_EQ(ds_.DateTexteNo(ds_.DateStockTexte(sx)), x);
  }
}

TEST_F(DatesTest, VerifDateAcceptsRealDatesInTheUsualForms) {
  // "1.3" has no year and takes 2024 from this day, so the table needs it set.
  DateService::SetToday(ds_.DateTexteNo("15/06/2024"));
  struct Case {
    const char* typed;
    const char* normal;  // nullptr: refused
  } cases[] = {{"29/02/2024", "29/02/2024"},
               {"30/02/2024", nullptr},
               {"29/02/2023", nullptr},
               {"1/2/24", "01/02/2024"},
               {"01-02-1999", "01/02/1999"},
               {"010224", "01/02/2024"},
               {"01022024", "01/02/2024"},
               {"31/12/50", "31/12/1950"},
               {"1.3", "01/03/2024"},
               {"32/01/2024", nullptr},
               {"00/01/2024", nullptr},
               {"01/13/2024", nullptr},
               {"", nullptr},
               {"1/2/3/4", nullptr},
               {"01/01/1899", nullptr},
               {"aa/bb/cccc", nullptr},
               {"01/01/202", nullptr},
               {" 05/06/2024  ", "05/06/2024"},
               {"31/12/2999", "31/12/2999"},
               {"01/01/3000", nullptr},
               {"0a/02/2024", nullptr},
               {"01/02/-024", nullptr},
               {"01/ 2/2024", nullptr}};
  for (const Case& c : cases) {
    std::string text = c.typed;
    std::int32_t no = -1;
    bool ok = true;
    ds_.VerifDate(text, no, ok);
    EXPECT_EQ(ok, c.normal != nullptr) << c.typed;
    if (c.normal != nullptr) {
      EXPECT_EQ(text, c.normal);
      EXPECT_EQ(no, ds_.DateTexteNo(c.normal));
    } else {
      // A refused text is left exactly as typed, while the number is reset from -1 to 0.
      EXPECT_EQ(text, c.typed);
      EXPECT_EQ(no, 0);
    }
    EXPECT_EQ(ds_.DateValide(c.typed), c.normal != nullptr) << c.typed;
  }
}

TEST_F(DatesTest, MonthEndsAndParts) {
  struct Case {
    const char* date;
    const char* end;
  } cases[] = {{"10/02/2024", "29/02/2024"}, {"10/02/2023", "28/02/2023"},
               {"01/02/2000", "29/02/2000"}, {"01/02/1900", "28/02/1900"},
               {"31/12/2024", "31/12/2024"}, {"15/04/2024", "30/04/2024"}};
  // 1900 is not a leap year and 2000 is, since a century year must divide by 400.
  for (const Case& c : cases) {
    std::string end;
    std::int32_t no = 0;
    ds_.FinMois(c.date, end, no);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(no, ds_.DateTexteNo(c.end));
  }
  EXPECT_EQ(ds_.DebutMois("15/04/2024"), "01/04/2024");
  std::string d, m, y;
  ds_.EclateDate("05/03/2024", d, m, y);
  EXPECT_EQ(d + "|" + m + "|" + y, "05|03|2024");
  // Day and month are padded to two digits, but a two-digit year is not expanded.
  ds_.EclateDate("5/3/24", d, m, y);
  EXPECT_EQ(d + "|" + m + "|" + y, "05|03|24");
  EXPECT_EQ(ds_.ComposeDate("1", "2", "2024"), "01/02/2024");
}

TEST_F(DatesTest, DisplayFormsAndToday) {
  EXPECT_EQ(ds_.DateCourte("05/03/2024"), "05/03/24");
  EXPECT_EQ(ds_.DateEdition("05/03/2024"), "05/03/24");
  // A text that is not a date passes through unchanged.
  EXPECT_EQ(ds_.DateCourte("Aucune"), "Aucune");
  EXPECT_EQ(ds_.DateAff("5/3/2024"), "05/03/2024");
  DateService::SetToday(ds_.DateTexteNo("14/12/2026"));
  EXPECT_EQ(ds_.DateJour(), "14/12/2026");
  EXPECT_EQ(ds_.ValeurDate("14/12/2026"), 1);  // a Monday
  EXPECT_EQ(ds_.TexteValeurDate(ds_.ValeurDate("14/12/2026")), "du Lundi");
  // Days of the week run from 1 for Monday to 7 for Sunday, which leaves 0 for no day and an empty
  // label.
  EXPECT_EQ(ds_.ValeurDate("13/12/2026"), 7);
  EXPECT_EQ(ds_.TexteValeurDate(0), "");
}

TEST_F(DatesTest, MonthShiftsAndOtherForms) {
  struct Case {
    const char* date;
    int months;
    const char* shifted;
  } cases[] = {{"31/03/2024", -1, "29/02/2024"},
               {"29/02/2024", -12, "28/02/2023"},
               {"15/11/2024", 3, "15/02/2025"},
               {"31/01/2024", 13, "28/02/2025"},
               {"bad", 1, ""}};
  // A day beyond the target month's end is cut back to it: 31/01/2024 plus 13 months gives
  // 28/02/2025. An unreadable date gives an empty text and 0.
  for (const Case& c : cases) {
    std::string r;
    std::int32_t no = -1;
    ds_.DecaleDateMois(c.date, c.months, r, no);
    EXPECT_EQ(r, c.shifted) << c.date;
    EXPECT_EQ(no, ds_.DateTexteNo(c.shifted));
  }
  std::string end;
  std::int32_t no = 0;
  ds_.ConvDateTexte("29/02/2023", end, no);  // a day the month lacks still names the month
  EXPECT_EQ(end, "28/02/2023");
  EXPECT_EQ(no, ds_.DateTexteNo("28/02/2023"));
  std::int16_t j = 0, m = 0, y = 0;
  ds_.EclateDateNb("05/03/2024", j, m, y);
  EXPECT_EQ(j * 10000 + m * 100 + (y - 2000), 50324);
  EXPECT_EQ(ds_.ComposeDateNb(1, 3, 2024), "01/03/2024");
  EXPECT_EQ(ds_.LibJourNo(ds_.DateTexteNo("14/12/2026")), "Lundi 14 Décembre 2026"_cp);
  EXPECT_EQ(ds_.LibJourNo(0), "");
}

TEST_F(DatesTest, MonthsAddedAndGapsCountedInMonthsThenDays) {
  const struct {
    const char* from;
    int months;
    const char* to;
  } shifts[] = {
      {"15/01/2024", 1, "15/02/2024"},
      {"31/01/2024", 1, "29/02/2024"},
      {"29/02/2024", 1, "31/03/2024"},
      {"30/04/2024", 1, "31/05/2024"},
      {"30/01/2023", 1, "28/02/2023"},
      {"15/03/2024", -3, "15/12/2023"},
      {"31/12/2023", 14, "28/02/2025"},
      {"10/05/2024", 0, "10/05/2024"},
      {"15/06/2999", 7, ""},
      {"", 1, ""},
  };
  // The last day of a month goes to the last day of the target month, so 30/04 plus 1 gives 31/05.
  // A result after 31/12/2999 gives 0.
  for (const auto& c : shifts) {
    EXPECT_EQ(ds_.AjoutMois(ds_.DateTexteNo(c.from), c.months), ds_.DateTexteNo(c.to))
        << c.from << " + " << c.months;
  }

  const struct {
    const char* from;
    const char* to;
    int months, days;
  } gaps[] = {
      {"01/01/2024", "01/01/2024", 0, 0},   {"31/12/2023", "31/01/2024", 1, 0},
      {"31/01/2024", "29/02/2024", 1, 0},   {"31/01/2024", "28/02/2024", 0, 28},
      {"15/01/2024", "20/03/2024", 2, 5},   {"20/03/2024", "15/01/2024", -2, -5},
      {"01/01/2023", "31/12/2024", 23, 30}, {"pas une date", "01/01/2024", 0, 0},
  };
  // Whole months are counted first, then the days left over. From 31/01/2024, one month leads to
  // 29/02, so 28/02 is still 0 months and 28 days. Reversed dates negate both parts.
  for (const auto& g : gaps) {
    std::int32_t m = -99, d = -99;
    ds_.EcartDates(g.from, g.to, m, d);
    EXPECT_EQ(m, g.months) << g.from << " -> " << g.to;
    EXPECT_EQ(d, g.days) << g.from << " -> " << g.to;
  }
  // The next column end proposed at the same gap lands on the date the gap was measured to.
  std::int32_t m = 0, d = 0;
  // The gap is 2 months and 0 days, month end to month end, so two more months from 31/12/2024
  // give 28/02/2025.
  ds_.EcartDates("31/10/2024", "31/12/2024", m, d);
  EXPECT_EQ(ds_.TexteNoJour(ds_.AjoutMois(ds_.DateTexteNo("31/12/2024"), m) + d), "28/02/2025");

  EXPECT_EQ(ds_.DateAbregee("05/03/2024"), "05/03");
  EXPECT_EQ(ds_.DateAbregee("Aucune"), "Aucune");
}

TEST_F(DatesTest, CallsByNameGiveBackTheirArguments) {
  std::vector<Value> args{std::string("1/2/24"), std::int64_t{0}, false};
  ObjectRef ds = std::make_shared<DateService>();
  // The lower-case name still finds VerifDate. Passing the same vector as the output is what
  // brings the changed arguments back.
  CallByNameV(ds, "verifdate", args, &args);
  EXPECT_EQ(std::get<std::string>(args[0]), "01/02/2024");
  // 01/03/2024 is 45352, and 29 days earlier is 45323.
  EXPECT_EQ(std::get<std::int64_t>(args[1]), 45323);
  EXPECT_TRUE(std::get<bool>(args[2]));
  std::vector<Value> fin{std::string("10/02/2024"), std::string(), std::int64_t{0}};
  CallByNameV(ds, "FinMois", fin, &fin);
  EXPECT_EQ(std::get<std::string>(fin[1]), "29/02/2024");
}

}  // namespace
}  // namespace ky

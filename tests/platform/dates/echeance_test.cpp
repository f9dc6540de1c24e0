// Due dates from the terms of an account or a document nature, as a table of cases.
#include <gtest/gtest.h>

#include "platform/dates/DateService.h"

namespace ky {
namespace {

struct Cas {
  const char* base;
  const char* delai;
  const char* mode;
  const char* le;
  const char* arrete;
  const char* attendu;
};

TEST(DateEcheance, TermsTable) {
  const Cas cas[] = {
      {"15/03/2024", "30 ", "FM", "10", "0 ", "10/05/2024"},  // 14/04, 30/04, then the 10th
      {"15/03/2024", "30 ", "  ", "0 ", "0 ", "14/04/2024"},  // days only
      {"15/03/2024", "0  ", "FM", "0 ", "  ", "31/03/2024"},  // end of month
      {"15/03/2024", "30 ", "  ", "10", "  ", "10/05/2024"},  // 14/04 is past the 10th
      {"15/03/2024", "30 ", "  ", "20", "  ", "20/04/2024"},  // the 20th of the same month
      {"15/03/2024", "0  ", "  ", "15", "  ", "15/03/2024"},  // already the 15th
      {"31/01/2024", "0  ", "FM", "31", "  ", "29/02/2024"},  // the 31st of a short month
      {"15/01/2024", "0  ", "  ", "31", "  ", "31/01/2024"},
      {"10/04/2024", "0  ", "  ", "31", "  ", "30/04/2024"},
      {"25/03/2024", "10 ", "  ", "0 ", "25", "11/04/2024"},  // on the closing day: from 01/04
      {"24/03/2024", "10 ", "  ", "0 ", "25", "03/04/2024"},  // before it: from the date
      {"15/12/2024", "30 ", "FM", "10", "  ", "10/02/2025"},  // across the year
      {"15/03/2024", "abc", "  ", "  ", "  ", "15/03/2024"},  // not a number: 0
      {"        ", "30 ", "  ", "  ", "  ", ""},              // no base date
  };
  DateService ds;
  for (const Cas& c : cas) {
    EXPECT_EQ(ds.DateEcheance(c.base, c.delai, c.mode, c.le, c.arrete), c.attendu)
        << c.base << " " << c.delai << "J " << c.mode << " LE " << c.le << " / " << c.arrete;
  }
}

}  // namespace
}  // namespace ky

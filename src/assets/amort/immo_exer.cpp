// The exercise table: the current exercise and the 99 following ones, each twelve months long
// and ending on the last day of a month; and its choice list.
#include <chrono>

#include "assets/amort/immo_amort.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"

namespace ky {

std::int32_t JourCompose(int J, int M, int A) {
  // CalculeAmort relies on this 0: its walk back through earlier exercises stops there, when an
  // acquisition date is too old to reach.
  if (M < 1 || M > 12 || A < 1900 || A > 2999) return 0;
  using namespace std::chrono;
  const unsigned last = static_cast<unsigned>(
      year_month_day_last(year(A), month_day_last(month(static_cast<unsigned>(M)))).day());
  // J below 1 is tested first, since a negative J cast to unsigned would pass for a day beyond the
  // month's end. CalculeAmort asks for day 31 of whatever month closes the exercise: 31, 2, 2008
  // gives 29/02/2008.
  const int d = J < 1 ? 1 : (static_cast<unsigned>(J) > last ? static_cast<int>(last) : J);
  return dates::DayNumber(A, M, d).value_or(0);
}

TabExer ConsTabExer(const std::string& DateDebExer, const std::string& DateFinExer,
                    std::int32_t ODebExer, std::int32_t OFinExer) {
  DateService ds;
  TabExer t;
  Exercice& first = t.entrees[0];
  first.DateDeb = FitLeft(DateDebExer, 10);
  first.DateFin = FitLeft(DateFinExer, 10);
  first.ODeb = ODebExer;
  first.OFin = OFinExer;
  for (int i = 2; i <= TabExer::kNbExer; ++i) {
    const Exercice& prev = t(i - 1);
    Exercice& e = t.entrees[static_cast<std::size_t>(i - 1)];
    // The start follows from the previous day number, the end from the previous date text, so the
    // caller's OFinExer and DateFinExer must name the same day. After 31/12/2007, entry 2 starts
    // 01/01/2008 and its end is composed from 31, 12 and 2008.
    e.ODeb = prev.OFin + 1;
    e.DateDeb = FitLeft(ds.DateNoTexte(e.ODeb), 10);
    std::int16_t J = 0, M = 0, A = 0;
    ds.EclateDateNb(prev.DateFin, J, M, A);
    std::string fin;
    ds.ConvDateTexte(ds.ComposeDateNb(J, M, A + 1), fin, e.OFin);
    e.DateFin = FitLeft(fin, 10);
  }
  t.NoExer = 1;
  return t;
}

TabExer ConsTabExer() {
  KyDec kd;
  auto number = [](const std::string& s) {
    try {
      // stol throws on blank or non-numeric text; such a context value counts as day 0.
      return static_cast<std::int32_t>(std::stol(s));
    } catch (const std::exception&) {
      return std::int32_t{0};
    }
  };
  return ConsTabExer(kd.DateDebExer(), kd.DateFinExer(), number(kd.ODebExer()),
                     number(kd.OFinExer()));
}

std::int32_t ChoixExer(const TabExer& t) {
  BracketListService bl;
  std::string lignes = "[]";
  // Rows keep the table's order, so a row's position is its entry number, from 1 as in NoExer.
  for (const Exercice& e : t.entrees) bl.AdjQList(lignes, bl.Crelist({e.DateDeb, e.DateFin}));
  return immo::ChoixList("Selection de l'Exercice à Editer"_cp,
                         "[[G,10,Date Début],[G,10,Date Fin]]"_cp, lignes);
}

}  // namespace ky

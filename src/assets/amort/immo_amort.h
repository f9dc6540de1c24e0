// The exercise table of the register and the depreciation of one asset.
//
// The exercise table lists the company's current exercise and the 99 that follow it; the
// depreciation is always computed for one of its entries, the chosen exercise. Exercises before
// the current one are not in the table: the computation derives them, each a year before the
// next on the same day and month as the chosen exercise.
//
// The depreciation of an asset, for the chosen exercise, worked example (linear, 1000.00 at
// 20 %, acquired 01/07/2005, calendar exercises, chosen exercise 2007):
//   end of depreciation FinAmort = 30/06/2010 (five years after the acquisition, less a day);
//   first exercise 2005: 184 days held of 365, R = FA(100/20 - 184/365, 2) = 4.50, so N = 6
//   annuities; 2005 200 × 184/365 = 100.8219…, 2006 to 2009 200.00 each, 2010 the rest, 99.18;
//   CalculeAmort(…, 2007, recal) gives dot 200.00 and cum 300.82 (the rounded sum of 2005 and
//   2006). The chosen exercise's dotation is returned unrounded (100.8219… for 2005); bases,
//   annuities and the cumul of earlier exercises are rounded to the cent exercise by exercise.
//
// Declining depreciation: the rate is multiplied by the French coefficient of the duration
// (1.5 up to 4 years, 2.0 up to 6, 2.5 above, + 1.0 for acquisitions from 01/02/1996 to
// 31/01/1997, − 0.25 from 01/01/2001, so 1.25 / 1.75 / 2.25 today); the first year runs from
// the first day of the month of acquisition, counted in days; from the exercise K0 the rest is
// spread evenly over the remaining annuities. The rate, the duration and the coefficient are
// 4-byte reals, as stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ky {

// ---- Exercise table -------------------------------------------------------------------------

struct Exercice {
  std::string DateDeb;  // "DD/MM/YYYY"
  std::string DateFin;
  std::int32_t ODeb = 0;  // day numbers of the date service
  std::int32_t OFin = 0;
};

struct TabExer {
  static constexpr int kNbExer = 100;
  std::array<Exercice, kNbExer> entrees{};
  std::int16_t NoExer = 1;  // the chosen exercise, from 1

  const Exercice& operator()(int i) const { return entrees[static_cast<std::size_t>(i - 1)]; }
  const Exercice& Choisi() const { return (*this)(NoExer); }
};

// The table from the current exercise: entry 1 is that exercise; entry i (from 2) starts the
// day after entry i − 1 ends and ends on the last day of the month twelve months after it.
// NoExer is 1.
TabExer ConsTabExer(const std::string& DateDebExer, const std::string& DateFinExer,
                    std::int32_t ODebExer, std::int32_t OFinExer);
// The same from the current company's exercise of the shared context.
TabExer ConsTabExer();

// The choice list of the 100 exercises ("Selection de l'Exercice à Editer"): the entry chosen,
// 1 to 100, or 0 when none was.
std::int32_t ChoixExer(const TabExer& t);

// The day number of day J of month M of year A; a day the month does not have counts as its
// last day (29/02 of a common year is 28/02). 0 when the month or year is no date.
std::int32_t JourCompose(int J, int M, int A);

// ---- Depreciation ---------------------------------------------------------------------------

// One asset as the computation sees it: mode 'L' linear, 'D' declining ('E' is never computed:
// callers use the stored dotation), the acquisition value, the cumulated depreciation the caller
// knows (used without `recal`), the rate in percent as stored (4-byte real), the acquisition and
// disposal day numbers (disposal 0: not disposed of).
struct ActifAmort {
  char mode = 'L';
  double val = 0;
  double cum = 0;
  float taux = 0;
  std::int32_t acq = 0;
  std::int32_t ces = 0;
};

struct ResultatAmort {
  double dot = 0;       // depreciation of the chosen exercise, unrounded
  double cum = 0;       // with recal: the cumul of the exercises before the chosen one
  float tauxReel = 0;   // the annual rate applied (declining: times the coefficient)
  bool refuse = false;  // no computation possible (rate ≤ 0, no acquisition date): dot 0
};

// The last day of depreciation: the acquisition day (declining: the first of its month) plus
// Int(D) years less a day, plus Int(F × 365) days for the fraction F of the duration
// D = FA(100 / rate, 2). 0 for mode 'E' (not computed) or a rate ≤ 0.
std::int32_t FinAmort(char mode, float taux, std::int32_t acq);

// The depreciation of exercise `choisi`. With `recal` the cumul of the earlier exercises is
// recomputed (res.cum); without it the caller's cumul stands for them and the dotation never
// exceeds what remains of the value. Guards: a rate ≤ 0 or no acquisition date gives dot 0
// (refuse); an acquisition after the chosen exercise gives dot 0 and cumul 0; no annuity ever
// exceeds its base.
ResultatAmort CalculeAmort(const ActifAmort& a, const Exercice& choisi, bool recal);

// ---- The procedures as the programs call them, on field variables -------------------------

// FINAM(Mode, Taux, DateAcq, Fin): Taux packed (4 characters), DateAcq a date text. Mode "E"
// records the anomaly "FINAM Ne gère pas les Amortissements Exceptionnels" and leaves Fin.
void FINAM(const std::string& Mode, const std::string& Taux, const std::string& DateAcq,
           std::int32_t& Fin);
// CalAmort(Mode, Val, Cum, Recal, Taux, DateAcq, DateCes, Dot) for TabExer(NoExer): Val, Cum
// and Dot packed (8 characters), Taux packed (4), dates as texts (DateCes empty: not disposed).
// Dot receives the dotation; Cum the cumul when Recal. A refused computation records an anomaly.
void CalAmort(const TabExer& t, const std::string& Mode, const std::string& Val, std::string& Cum,
              bool Recal, const std::string& Taux, const std::string& DateAcq,
              const std::string& DateCes, std::string& Dot);
// The same for exercise `ex` of the table (the plan print and the report walk the table).
void CalAmortExer(const Exercice& ex, const std::string& Mode, const std::string& Val,
                  std::string& Cum, bool Recal, const std::string& Taux, const std::string& DateAcq,
                  const std::string& DateCes, std::string& Dot);
// The rate applied by the last CalAmort (declining: times the coefficient); the asset screen
// shows it.
float TauxReel();

}  // namespace ky

// The depreciation of one asset: the worked examples to the cent, the declining coefficients,
// the guards against data a screen should never have saved, and the property that every plan
// adds up to the depreciable value without a negative annuity.
#include "assets/amort/immo_amort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"

namespace ky {
namespace {

std::int32_t Day(const std::string& t) { return DateService().DateTexteNo(t); }

// The calendar year y as the chosen exercise.
Exercice Annee(int y) {
  const std::string deb = "01/01/" + std::to_string(y), fin = "31/12/" + std::to_string(y);
  return {deb, fin, Day(deb), Day(fin)};
}

ActifAmort Actif(char mode, double val, float taux, const std::string& acq,
                 const std::string& ces = "", double cum = 0) {
  return {mode, val, cum, taux, Day(acq), ces.empty() ? 0 : Day(ces)};
}

long Cents(double x) { return std::lround(x * 100); }

TEST(FinAmort, EndOfDepreciation) {
  const struct {
    char mode;
    float taux;
    const char* acq;
    const char* fin;
  } cases[] = {
      {'L', 20, "01/07/2005", "30/06/2010"},
      {'D', 20, "15/03/2005", "28/02/2010"},  // from the first day of the month
      {'L', 15, "01/01/2005", "01/09/2011"},  // 6 years less a day, + Int(0.67 × 365) days
      {'L', 20, "15/03/2005", "14/03/2010"},
      {'L', 20, "29/02/2004", "27/02/2009"},  // 29/02 counts as the last day of a common February
      {'L', 100, "10/05/2020", "09/05/2021"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateService().DateNoTexte(FinAmort(c.mode, c.taux, Day(c.acq))), c.fin)
        << c.mode << " " << c.taux << " " << c.acq;
  }
  EXPECT_EQ(FinAmort('E', 20, Day("01/01/2005")), 0);
  EXPECT_EQ(FinAmort('L', 0, Day("01/01/2005")), 0);
}

// The worked examples, exercise by exercise: the chosen exercise's dotation to the cent (the
// first one unrounded too), and with recal the cumul of the exercises before it.
TEST(CalculeAmort, WorkedExamples) {
  struct Row {
    const char* what;
    ActifAmort actif;
    int annee;
    bool recal;
    double dot;  // expected, to 1e-6 when `exact`, else to the cent
    double cum;  // with recal
    bool exact = false;
  };
  const ActifAmort l1000 = Actif('L', 1000, 20, "01/07/2005");
  const ActifAmort l1000c = Actif('L', 1000, 20, "01/07/2005", "31/03/2007");
  const ActifAmort d10000 = Actif('D', 10000, 20, "15/03/2005");
  const ActifAmort d1996 = Actif('D', 10000, 20, "15/06/1996");
  const ActifAmort l15 = Actif('L', 10000, 15, "01/01/2005");
  const ActifAmort l0315 = Actif('L', 1000, 20, "15/03/2005");
  const Row rows[] = {
      {"linear, first exercise", l1000, 2005, true, 200.0 * 184 / 365, 0, true},
      {"linear", l1000, 2006, true, 200.00, 100.82},
      {"linear", l1000, 2007, true, 200.00, 300.82},
      {"linear", l1000, 2009, true, 200.00, 700.82},
      {"linear, last annuity the rest", l1000, 2010, true, 99.18, 900.82},
      {"linear, depreciated out", l1000, 2011, true, 0, 1000.00},
      {"disposed inside the exercise", l1000c, 2007, true, 200.0 * 90 / 365, 300.82, true},
      {"disposed before the exercise", l1000c, 2008, true, 0, 1000.00},
      {"declining, from the 1st of the month", d10000, 2005, true, 3500.0 * 306 / 365, 0, true},
      {"declining", d10000, 2006, true, 2473.01, 2934.25},
      {"declining", d10000, 2007, true, 1607.46, 5407.26},
      {"declining, switched to 50 %", d10000, 2008, true, 1492.64, 7014.72},
      {"declining, last", d10000, 2009, true, 1492.64, 8507.36},
      {"declining, depreciated out", d10000, 2010, true, 0, 10000.00},
      {"declining 1996 window", d1996, 1996, true, 6000.0 * 214 / 366, 0, true},
      {"declining 1996 window", d1996, 1997, true, 3895.08, 3508.20},
      {"declining 1996 window", d1996, 1998, true, 1558.03, 7403.28},
      {"declining 1996 window", d1996, 1999, true, 623.21, 8961.31},
      {"declining 1996 window", d1996, 2000, true, 415.48, 9584.52},
      // Declining at 15 %: 6.67 years, 7 annuities, the rest spread evenly from the fifth (a
      // comparison of the rates would switch one year later, 650.15 instead).
      {"declining 15 %", Actif('D', 10000, 15, "01/01/2005"), 2008, true, 981.37, 7092.25},
      {"declining 15 %, switched", Actif('D', 10000, 15, "01/01/2005"), 2009, true, 642.13,
       8073.62},
      {"linear 15 %", l15, 2005, true, 1500.00, 0},
      {"linear 15 %", l15, 2010, true, 1500.00, 7500.00},
      {"linear 15 %, no prorata in the last", l15, 2011, true, 1000.00, 9000.00},
      {"linear mid-March", l0315, 2005, true, 160.00, 0},
      {"linear mid-March", l0315, 2008, true, 200.00, 560.00},
      {"linear mid-March", l0315, 2010, true, 40.00, 960.00},
      {"single-precision rate", Actif('D', 200, 14.29f, "01/01/2005"), 2005, true, 64.31, 0},
      {"single-precision rate", Actif('D', 10000, 14.29f, "01/01/2005"), 2005, true, 3215.25, 0},
      {"caller's cumul caps", Actif('L', 1000, 20, "01/07/2005", "", 950), 2010, false, 50.00, 0},
      {"caller's cumul above the value", Actif('L', 1000, 20, "01/07/2005", "", 1100), 2009, false,
       -100.00, 0},
  };
  for (const Row& r : rows) {
    const ResultatAmort res = CalculeAmort(r.actif, Annee(r.annee), r.recal);
    EXPECT_FALSE(res.refuse);
    if (r.exact) {
      EXPECT_NEAR(res.dot, r.dot, 1e-6) << r.what << " " << r.annee;
    } else {
      EXPECT_EQ(Cents(res.dot), Cents(r.dot)) << r.what << " " << r.annee << ": " << res.dot;
    }
    if (r.recal) {
      EXPECT_EQ(Cents(res.cum), Cents(r.cum)) << r.what << " " << r.annee;
    }
  }
}

// The declining rate: the coefficient of the duration, + 1.0 inside 01/02/1996 – 31/01/1997,
// − 0.25 from 01/01/2001 (bounds included).
TEST(CalculeAmort, DecliningCoefficients) {
  const struct {
    float taux;
    const char* acq;
    float taux_reel;
  } cases[] = {
      {20, "31/01/1996", 40},
      {20, "01/02/1996", 60},
      {20, "31/01/1997", 60},
      {20, "01/02/1997", 40},
      {20, "31/12/2000", 40},
      {20, "01/01/2001", 35},
      {25, "01/01/2005", 31.25f},              // 4 years: 1.25
      {16.67f, "01/01/2005", 1.75f * 16.67f},  // FA(5.9988, 2) = 6.00: 1.75
      {15, "01/01/2005", 33.75f},              // 6.67 years: 2.25
      {10, "01/01/2005", 22.5f},
      {33.33f, "01/01/2005", 1.25f * 33.33f},
  };
  for (const auto& c : cases) {
    const ResultatAmort r = CalculeAmort(Actif('D', 1000, c.taux, c.acq), Annee(2020), true);
    EXPECT_FLOAT_EQ(r.tauxReel, c.taux_reel) << c.taux << " " << c.acq;
  }
  // Linear: the rate as stored, rounded to the cent.
  EXPECT_FLOAT_EQ(CalculeAmort(Actif('L', 1000, 14.29f, "01/01/2005"), Annee(2005), true).tauxReel,
                  14.29f);
}

TEST(CalculeAmort, GuardsGiveSoundResults) {
  // No rate: nothing computed, no division.
  for (float taux : {0.0f, -5.0f}) {
    const ResultatAmort r = CalculeAmort(Actif('L', 1000, taux, "01/01/2005"), Annee(2006), true);
    EXPECT_TRUE(r.refuse);
    EXPECT_EQ(r.dot, 0);
  }
  // No acquisition date.
  EXPECT_TRUE(CalculeAmort(Actif('L', 1000, 20, ""), Annee(2006), true).refuse);
  // Acquired after the chosen exercise: nothing yet (never a negative dotation).
  for (char mode : {'L', 'D'}) {
    const ResultatAmort r = CalculeAmort(Actif(mode, 1000, 20, "15/09/2008"), Annee(2007), true);
    EXPECT_FALSE(r.refuse);
    EXPECT_EQ(r.dot, 0);
    EXPECT_EQ(r.cum, 0);
  }
  // A declining rate above 100 % once multiplied never takes more than the base, the cumul
  // recomputed included (the record screen recomputes it): 90 % is 112.5 % over a year.
  const ActifAmort d90 = Actif('D', 10000, 90, "01/01/2005");
  const ResultatAmort first = CalculeAmort(d90, Annee(2005), true);
  EXPECT_FLOAT_EQ(first.tauxReel, 112.5f);
  EXPECT_EQ(Cents(first.dot), 1000000);
  for (int y = 2006; y <= 2008; ++y) {
    const ResultatAmort r = CalculeAmort(d90, Annee(y), true);
    EXPECT_EQ(Cents(r.dot), 0) << y;
    EXPECT_EQ(Cents(r.cum), 1000000) << y;
  }
}

// Plans of every duration from 3 to 10 years, linear and declining, for random values and
// acquisition dates: each exercise's dotation, rounded to the cent as it is stored, is never
// negative, the dotations add up to the value, and the cumul recomputed for each exercise is
// the sum of the dotations before it.
TEST(CalculeAmort, EveryPlanAddsUpToTheValue) {
  std::mt19937 gen(20240086);
  std::uniform_int_distribution<long> cents(1, 200'000'000);
  std::uniform_int_distribution<int> day(Day("01/01/1995"), Day("31/12/2030"));
  for (int annees = 3; annees <= 10; ++annees) {
    const float taux = static_cast<float>(KyNbCh::FA(100.0 / annees, 2));
    for (char mode : {'L', 'D'}) {
      for (int round = 0; round < 40; ++round) {
        const double val = static_cast<double>(cents(gen)) / 100;
        const std::int32_t acq = day(gen);
        const std::string acq_text = DateService().DateNoTexte(acq);
        const int y0 = std::stoi(acq_text.substr(6));
        double cum = 0;
        int y = y0;
        for (; y < y0 + 15 && Cents(cum) < Cents(val); ++y) {
          ActifAmort a{mode, val, cum, taux, acq, 0};
          const ResultatAmort r = CalculeAmort(a, Annee(y), false);
          const ResultatAmort recal = CalculeAmort(a, Annee(y), true);
          ASSERT_EQ(Cents(recal.cum), Cents(cum))
              << mode << " " << taux << " " << val << " " << acq_text << " " << y;
          const double dot = KyNbCh::FA(r.dot, 2);
          ASSERT_GE(Cents(dot), 0)
              << mode << " " << taux << " " << val << " " << acq_text << " " << y;
          cum = KyNbCh::FA(cum + dot, 2);
        }
        EXPECT_EQ(Cents(cum), Cents(val)) << mode << " " << taux << " " << val << " " << acq_text;
        EXPECT_LE(y - y0, annees + 1) << mode << " " << taux << " " << acq_text;
        EXPECT_EQ(CalculeAmort({mode, val, cum, taux, acq, 0}, Annee(y), false).dot, 0);
      }
    }
  }
}

// The procedures on field variables, as the programs call them.
TEST(CalAmort, PackedFieldsAndAnomalies) {
  const std::filesystem::path dir = testing::NewCompanyDir("ky_calamort");  // the anomaly log
  std::vector<std::string> noted;
  SystemFileService::SetSignalHook(
      [&](const std::string& text, const std::string& tag) { noted.push_back(tag + ": " + text); });
  TabExer t = ConsTabExer("01/01/2007", "31/12/2007", Day("01/01/2007"), Day("31/12/2007"));
  std::string cum = KyNbCh::MKD(0), dot;
  CalAmort(t, "L", KyNbCh::MKD(1000), cum, true, KyNbCh::MKS(20), "01/07/2005", "", dot);
  EXPECT_EQ(KyNbCh::CVD(dot), 200.0);
  EXPECT_EQ(Cents(KyNbCh::CVD(cum)), 30082);
  // The chosen exercise is the table's NoExer.
  t.NoExer = 4;
  CalAmort(t, "L", KyNbCh::MKD(1000), cum, true, KyNbCh::MKS(20), "01/07/2005", "", dot);
  EXPECT_EQ(Cents(KyNbCh::CVD(dot)), 9918);
  t.NoExer = 1;
  CalAmort(t, "D", KyNbCh::MKD(10000), cum, true, KyNbCh::MKS(20), "15/03/2005", "", dot);
  EXPECT_FLOAT_EQ(TauxReel(), 35.0f);
  EXPECT_TRUE(noted.empty());

  // A rate of 0: Dot 0, an anomaly, the cumul left.
  cum = KyNbCh::MKD(123);
  CalAmort(t, "L", KyNbCh::MKD(1000), cum, true, KyNbCh::MKS(0), "01/07/2005", "", dot);
  EXPECT_EQ(KyNbCh::CVD(dot), 0.0);
  EXPECT_EQ(KyNbCh::CVD(cum), 123.0);
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].rfind("CalAmort: ", 0), 0u) << noted[0];

  // FINAM in mode E: the anomaly, and Fin as it was.
  std::int32_t fin = 77;
  FINAM("E", KyNbCh::MKS(20), "01/07/2005", fin);
  EXPECT_EQ(fin, 77);
  ASSERT_EQ(noted.size(), 2u);
  EXPECT_EQ(noted[1], "FINAM: FINAM Ne gère pas les Amortissements Exceptionnels"_cp);
  FINAM("L", KyNbCh::MKS(20), "01/07/2005", fin);
  EXPECT_EQ(DateService().DateNoTexte(fin), "30/06/2010");
  SystemFileService::SetSignalHook(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ky

// The depreciation of one asset: its end of depreciation, then a walk from the exercise of its
// acquisition to the chosen exercise, annuity after annuity, with a day prorata in the first
// exercise and in the exercise of its end or of its disposal.
//
// The rate, the duration and the coefficient are 4-byte reals, and the divisions between them
// are single-precision, as the stored rate is: a declining rate of 14.29 gives 2.25 × 14.29 =
// 32.1525002, and 64.31 (not 64.30) on a base of 200.
#include "assets/amort/immo_amort.h"

#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Int of the legacy language: the largest whole number not above x.
int Int(double x) { return static_cast<int>(std::floor(x)); }

double FA2(double x) { return KyNbCh::FA(x, 2); }

dates::Ymd Split(std::int32_t n) { return dates::FromDayNumber(n).value_or(dates::Ymd{}); }

// The declining coefficient of a duration, for an acquisition on day `acq`.
float Coefficient(float duree, std::int32_t acq) {
  static const std::int32_t hausse_deb = *dates::DayNumber(1996, 2, 1);
  static const std::int32_t hausse_fin = *dates::DayNumber(1997, 1, 31);
  static const std::int32_t baisse = *dates::DayNumber(2001, 1, 1);
  float coef = duree <= 4.0f ? 1.5f : (duree <= 6.0f ? 2.0f : 2.5f);
  if (hausse_deb <= acq && acq <= hausse_fin) coef += 1.0f;
  if (acq >= baisse) coef -= 0.25f;
  return coef;
}

float TauxReelCourant = 0;

}  // namespace

std::int32_t FinAmort(char mode, float taux, std::int32_t acq) {
  if (mode == 'E' || !(taux > 0.0f) || acq <= 0) return 0;
  const dates::Ymd ymd = Split(acq);
  const int J = mode == 'D' ? 1 : ymd.d;
  const float N = static_cast<float>(KyNbCh::FA(100.0f / taux, 2));
  const int annees = Int(N);
  std::int32_t fin = JourCompose(J, ymd.m, ymd.y + annees) - 1;
  // The fraction of a year, counted in days of 365 whatever the years.
  const double F = KyNbCh::FA(static_cast<double>(N) - annees, 3);
  if (!KyNbCh::Zero(F, 3)) fin += Int(F * 365);
  return fin;
}

ResultatAmort CalculeAmort(const ActifAmort& a, const Exercice& choisi, bool recal) {
  ResultatAmort r;
  // A rate of 0 or below has no duration, and without an acquisition date there is no first
  // exercise: nothing can be computed (data saved before these were checked).
  if (!(a.taux > 0.0f) || a.acq <= 0) {
    r.refuse = true;
    return r;
  }
  const bool degressif = a.mode == 'D';
  const std::int32_t fin = FinAmort(a.mode, a.taux, a.acq);
  // A disposal after the end of depreciation is ignored.
  std::int32_t ces = a.ces;
  if (ces != 0 && fin < ces) ces = 0;

  const float duree = static_cast<float>(KyNbCh::FA(100.0f / a.taux, 2));
  float taux_reel = static_cast<float>(KyNbCh::FA(a.taux, 2));
  float coef = 0;
  if (degressif) {
    coef = Coefficient(duree, a.acq);
    taux_reel = coef * taux_reel;
  }
  r.tauxReel = taux_reel;

  // An asset acquired after the chosen exercise has nothing in it yet.
  if (a.acq > choisi.OFin) return r;

  // The exercises back to the one that holds the acquisition, each a year before the next, on
  // the day and month the chosen exercise starts.
  const dates::Ymd debut = Split(choisi.ODeb);
  std::int32_t deb_ex = choisi.ODeb;
  std::int32_t fin_ex = choisi.OFin;
  int annee = debut.y;
  int K = 1;
  while (deb_ex > a.acq) {
    ++K;
    fin_ex = deb_ex - 1;
    --annee;
    deb_ex = JourCompose(debut.d, debut.m, annee);
    if (deb_ex == 0) break;  // before the first date there is: the acquisition is bad data
  }

  // The number of annuities.
  int N = 0, K0 = 0;
  if (degressif) {
    N = Int(static_cast<double>(duree) + 0.99);
    K0 = Int((coef - 1.0f) * static_cast<float>(N) / coef + 2.0f);
  } else {
    const double R = FA2(static_cast<double>(100.0f / taux_reel) -
                         static_cast<double>(fin_ex - a.acq + 1) / (fin_ex - deb_ex + 1));
    N = R == std::floor(R) ? Int(R) + 1 : Int(R) + 2;
  }

  double annuite = 0;
  double cumul = 0;
  if (K > N || (ces != 0 && ces <= choisi.ODeb)) {
    // Depreciated out, or disposed of before the chosen exercise.
    cumul = FA2(a.val);
  } else {
    const dates::Ymd fin_premier = Split(fin_ex);
    const int M2 = fin_premier.m;
    int A2 = fin_premier.y;
    const dates::Ymd acquis = Split(a.acq);
    for (int I = 1; I <= K; ++I) {
      const double base = (I == K && !recal) ? FA2(a.val - a.cum) : FA2(a.val - cumul);
      if (degressif) {
        const double taux = I < K0 ? static_cast<double>(taux_reel) : 100.0 / (N - I + 1);
        annuite = FA2(taux * base / 100);
      } else {
        annuite = I == N ? base : FA2(static_cast<double>(taux_reel) * a.val / 100);
      }
      if (ces != 0 && ces < deb_ex) {
        annuite = 0;  // disposed of in an earlier exercise
      } else {
        const std::int32_t fin_ref = (deb_ex <= fin && fin <= fin_ex) ? fin : fin_ex;
        const std::int32_t fin_det = (ces != 0 && deb_ex <= ces && ces <= fin_ex) ? ces : fin_ref;
        std::int32_t deb_det = deb_ex;
        if (I == 1) deb_det = degressif ? JourCompose(1, acquis.m, acquis.y) : a.acq;
        annuite = annuite * (fin_det - deb_det + 1) / (fin_ref - deb_ex + 1);
      }
      // No annuity takes more than what remains of its base (a declining rate above 100 % once
      // multiplied by its coefficient would).
      if (base >= 0 && annuite > base) annuite = base;
      if (I < K) cumul = FA2(annuite + cumul);
      deb_ex = fin_ex + 1;
      ++A2;
      fin_ex = JourCompose(31, M2, A2);
    }
  }
  r.dot = annuite;
  if (recal) {
    r.cum = cumul;
  } else if (a.val - a.cum < r.dot) {
    r.dot = FA2(a.val - a.cum);
  }
  return r;
}

void FINAM(const std::string& Mode, const std::string& Taux, const std::string& DateAcq,
           std::int32_t& Fin) {
  if (Mode == "E") {
    SystemFileService().Anomalie("FINAM Ne gère pas les Amortissements Exceptionnels"_cp, "FINAM",
                                 true);
    return;
  }
  const char mode = Mode.empty() ? ' ' : Mode[0];
  const std::int32_t fin = FinAmort(mode, KyNbCh::CVS(Taux), DateService().DateTexteNo(DateAcq));
  if (fin != 0) Fin = fin;
}

void CalAmort(const TabExer& t, const std::string& Mode, const std::string& Val, std::string& Cum,
              bool Recal, const std::string& Taux, const std::string& DateAcq,
              const std::string& DateCes, std::string& Dot) {
  CalAmortExer(t.Choisi(), Mode, Val, Cum, Recal, Taux, DateAcq, DateCes, Dot);
}

void CalAmortExer(const Exercice& ex, const std::string& Mode, const std::string& Val,
                  std::string& Cum, bool Recal, const std::string& Taux, const std::string& DateAcq,
                  const std::string& DateCes, std::string& Dot) {
  DateService ds;
  ActifAmort a;
  a.mode = Mode.empty() ? ' ' : Mode[0];
  if (a.mode == 'E') {
    std::int32_t ignore = 0;
    FINAM(Mode, Taux, DateAcq, ignore);
  }
  a.val = KyNbCh::CVD(Val);
  a.cum = KyNbCh::CVD(Cum);
  a.taux = KyNbCh::CVS(Taux);
  a.acq = ds.DateTexteNo(DateAcq);
  a.ces = ds.DateTexteNo(DateCes);
  const ResultatAmort r = CalculeAmort(a, ex, Recal);
  TauxReelCourant = r.tauxReel;
  if (r.refuse) {
    SystemFileService().Anomalie(
        "Calcul d'Amortissement Impossible : "_cp +
            (a.acq <= 0 ? "Date d'Acquisition Absente"_cp
                        : "Taux " + KyNbCh::ChaineNb(a.taux, 2) + " Non Positif"),
        "CalAmort", true);
    Dot = KyNbCh::MKD(0);
    return;
  }
  Dot = KyNbCh::MKD(r.dot);
  if (Recal) Cum = KyNbCh::MKD(r.cum);
}

float TauxReel() { return TauxReelCourant; }

}  // namespace ky

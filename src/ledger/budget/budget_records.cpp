// The split of a budget over the months and the budget records: the arithmetic of the entry
// screen's keys, and the keyed read, write and deletion of one budget.
//
// Budget record (256 bytes, 227 used):
//   offset  width  content
//        0     10  account or title number, blank-padded
//       10      2  analytic internal code, two raw bytes; two blanks for the general budget
//       12     15  annual amount, the text as typed, blank-padded
//       27    200  split: "[" twelve amount texts, January first, separated by "," "]",
//                  blank-padded
// Index Budget: number + internal code; index Budana: internal code + number.
#include <cmath>
#include <cstdlib>

#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

std::string Texte2(double x) {
  std::string t;
  KyNbCh::ChaiNum(KyNbCh::FA(x, 2), 2, t);
  return t;
}

std::int64_t Centimes(double x) { return std::llround(x * 100); }

std::string CleBudget(const std::string& compte, const std::string& interne) {
  return FitLeft(compte, 10) + (interne.size() == 2 ? interne : std::string("  "));
}

}  // namespace

double ValeurBudget(std::string_view texte) {
  std::string t;
  for (char c : texte) {
    if (c == ' ') continue;
    t += c == ',' ? '.' : c;
  }
  return std::strtod(t.c_str(), nullptr);
}

MoisBudget LitRepartition(const std::string& stocke) {
  std::string l(KyNbCh::FRD(stocke));
  if (l.empty() || l.back() != ']') l += "]";
  BracketListService listes;
  const std::int32_t n = listes.NbListe(l);
  MoisBudget mois;
  for (int m = 1; m <= 12; ++m) {
    if (m > n) {
      mois[m - 1] = "0";
    } else {
      listes.ElemListe(l, m, mois[m - 1]);
    }
  }
  return mois;
}

std::string TexteRepartition(const MoisBudget& mois) {
  std::string l = "[";
  for (std::size_t m = 0; m < mois.size(); ++m) {
    if (m > 0) l += ",";
    l += mois[m];
  }
  return l + "]";
}

double SommeMois(const MoisBudget& mois, int de, int a) {
  double s = 0;
  for (int m = de; m <= a; ++m) s = KyNbCh::FA(s + ValeurBudget(mois[m - 1]), 2);
  return s;
}

MoisBudget RepartitionDefaut(double annuel) {
  MoisBudget mois;
  const std::string douzieme = Texte2(annuel / 12);
  double s = 0;
  for (int m = 0; m < 11; ++m) {
    mois[m] = douzieme;
    s = KyNbCh::FA(s + ValeurBudget(douzieme), 2);
  }
  mois[11] = Texte2(annuel - s);
  return mois;
}

void RepartitReste(MoisBudget& mois, int m, double annuel) {
  double s = SommeMois(mois, 1, m - 1);
  const std::string part = Texte2((annuel - s) / (13 - m));
  for (int i = m; i <= 11; ++i) {
    mois[i - 1] = part;
    s = KyNbCh::FA(s + ValeurBudget(part), 2);
  }
  mois[11] = Texte2(annuel - s);
}

bool MontantPourcentage(double annuel, const std::string& p, double disponible,
                        std::string& texte) {
  std::string t = p;
  if (!KyNbCh::VerifNum(t, 6) || !KyNbCh::OccNb(t)) return false;
  const double pc = ValeurBudget(t);
  if (pc > 1000) return false;
  double montant = KyNbCh::FA(annuel * pc / 100, 2);
  // Within one unit of what the month may still take: that amount exactly, so that a rounded
  // percentage closes the year.
  if (std::llabs(Centimes(montant) - std::llabs(Centimes(disponible))) <= 100) {
    montant = disponible;
  }
  texte = Texte2(montant);
  return true;
}

bool LitBudget(CgData& d, const std::string& compte, const std::string& interne, std::int32_t& e,
               std::string& annuel, MoisBudget& mois) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Budget), CleBudget(compte, interne), d.NF(CgFile::Budget), trouve);
  if (!trouve) return false;
  e = RecordFileService().LocFich(d.NF(CgFile::Budget));
  annuel = std::string(KyNbCh::FRD(d.buf.MBA));
  mois = LitRepartition(d.buf.LMOISBUD);
  return true;
}

EnrBudStatut EnrBud(CgData& d, const std::string& compte, const std::string& interne,
                    const std::string& annuel, const MoisBudget& mois, std::int32_t* numero) {
  if (Centimes(SommeMois(mois)) != Centimes(KyNbCh::FA(ValeurBudget(annuel), 2))) {
    return EnrBudStatut::PasEquilibre;
  }
  const std::string liste = TexteRepartition(mois);
  if (liste.size() > kLargeurRepartition) return EnrBudStatut::TropLong;
  std::int32_t e = 0;
  std::string ancien;
  MoisBudget anciens;
  const bool existe = LitBudget(d, compte, interne, e, ancien, anciens);
  d.Blank(CgFile::Budget);
  d.buf.NCBUD = FitLeft(compte, 10);
  d.buf.CAIBUD = interne.size() == 2 ? interne : std::string("  ");
  d.buf.MBA = FitLeft(annuel, 15);
  d.buf.LMOISBUD = FitLeft(liste, kLargeurRepartition);
  e = existe ? d.Modifie(CgFile::Budget, e) : d.Cree(CgFile::Budget);
  if (numero != nullptr) *numero = e;
  return EnrBudStatut::Fait;
}

bool SupBud(CgData& d, const std::string& compte, const std::string& interne) {
  std::int32_t e = 0;
  std::string annuel;
  MoisBudget mois;
  if (!LitBudget(d, compte, interne, e, annuel, mois)) return false;
  d.Supprime(CgFile::Budget, e);
  return true;
}

}  // namespace ky

// The lines of the trial-balance exports and their writing (see exports.h).
//
// Bal.Txt, default format (positions from 1, no separator, no padding at the end):
//    1   8  the first 8 characters of the account number
//    9  35  the first 35 characters of the account name
//   44  16  A  with the prior year only: the prior-year balance, 0 for accounts of classes 6, 7
//   next 16  SD debit of the period (less the prior-year amount when A is not 0 and the prior
//            sense is "D")
//   next 16  SC credit of the period (less the prior-year amount when A is not 0 and the prior
//            sense is not "D")
//   next 16  SS balance of the period, debit less credit
//   next 16  T  with the prior year only: the prior-year balance, negative when its sense is "C"
//   91 characters, 123 with the prior year. Amounts: two decimals, "-" when negative, decimal
//   comma, right-justified in 16: "         -150,50".
//
// Bal.Txt, Quadratus format, 256 characters:
//    1   1  "M"
//    2   8  K: the first 8 characters of the account number, trimmed, "0" on the right to 8
//   10   5  "RB000"
//   15   6  the period's last day, DDMMYY
//   21   1  blank
//   22  20  the first 20 characters of the account name
//   42   1  "D" when the balance is 0 or more, "C" when negative
//   43   1  "+"
//   44  12  the absolute balance in cents, zeros on the left
//   56  52  blanks
//  108   3  "EUR"
//  111   6  blanks
//  117  30  the first 30 characters of the account name
//  147 110  blanks
//
// BalPlan.Txt (Quadratus format only), 454 characters:
//    1   1  "C"
//    2   8  K as above
//   10  30  the first 30 characters of the account name
//   40   7  the first 7 characters of the account name
//   47  52  "+000000000000" four times
//   99 356  blanks
//
// Both files: CP1252 (the ledger's own single-byte text, so that every column keeps its byte
// position), CR LF after every line.
#include <cmath>
#include <map>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "ledger/core/textexport/texte_export.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/yearend/exports/exports.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

std::int64_t Centimes(double x) { return std::llround(x * 100.0); }

// The text of an amount given in cents, "-" when negative, "." or "," before the cents.
std::string TexteCentimes(std::int64_t c, char virgule) {
  const bool negatif = c < 0;
  const std::uint64_t v =
      negatif ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
  std::string t = std::to_string(v / 100);
  t += virgule;
  t += static_cast<char>('0' + v % 100 / 10);
  t += static_cast<char>('0' + v % 10);
  return negatif ? "-" + t : t;
}

std::string MontantCentimes(std::int64_t c, const CompteExporte& compte) {
  const std::string t = TexteCentimes(c, ',');
  if (t.size() > 16) throw MontantTropGrand{std::string(KyNbCh::FRD(compte.NCPC))};
  return FitRight(t, 16);
}

std::string CleQuadratus(const CompteExporte& c) {
  std::string k(
      KyNbCh::FRD(std::string_view(c.NCPC).substr(0, std::min<std::size_t>(8, c.NCPC.size()))));
  k.resize(8, '0');
  return k;
}

}  // namespace

std::string MontantBal(double x) {
  const std::string t = TexteCentimes(Centimes(x), ',');
  return FitRight(t, 16);
}

std::string LigneBal(const CompteExporte& c, bool SAN1) {
  std::int64_t sd = Centimes(c.debit), sc = Centimes(c.credit);
  const std::int64_t ss = Centimes(c.solde);
  std::string l = FitLeft(c.NCPC, 8) + FitLeft(c.NOMPC, 35);
  if (!SAN1) return l + MontantCentimes(sd, c) + MontantCentimes(sc, c) + MontantCentimes(ss, c);
  const std::int64_t an1 = Centimes(c.SOLDEAN1);
  const std::int64_t t = c.SENSAN1 == "C" ? -an1 : an1;
  const std::int64_t a = !c.NCPC.empty() && (c.NCPC[0] == '6' || c.NCPC[0] == '7') ? 0 : t;
  if (a != 0) (c.SENSAN1 == "D" ? sd : sc) -= an1;
  return l + MontantCentimes(a, c) + MontantCentimes(sd, c) + MontantCentimes(sc, c) +
         MontantCentimes(ss, c) + MontantCentimes(t, c);
}

std::string LigneBalQuadratus(const CompteExporte& c, const std::string& DATF) {
  const std::int64_t ss = Centimes(c.solde);
  const std::uint64_t abs =
      ss < 0 ? 0 - static_cast<std::uint64_t>(ss) : static_cast<std::uint64_t>(ss);
  if (abs > 999999999999ULL) throw MontantTropGrand{std::string(KyNbCh::FRD(c.NCPC))};
  std::string cents = std::to_string(abs);
  cents.insert(0, 12 - cents.size(), '0');
  std::string j, m, a;
  DateService().EclateDate(DATF, j, m, a);
  const std::string jjmmaa = j + m + (a.size() >= 2 ? a.substr(a.size() - 2) : a);
  std::string l = "M" + CleQuadratus(c) + "RB000" + jjmmaa + " " + FitLeft(c.NOMPC, 20) +
                  (ss >= 0 ? "D" : "C") + "+" + cents + std::string(52, ' ') + "EUR" +
                  std::string(6, ' ') + FitLeft(c.NOMPC, 30);
  l.resize(256, ' ');
  return l;
}

std::string LignePlanQuadratus(const CompteExporte& c) {
  std::string l = "C" + CleQuadratus(c) + FitLeft(c.NOMPC, 30) + FitLeft(c.NOMPC, 7);
  for (int i = 0; i < 4; ++i) l += "+000000000000";
  l.resize(454, ' ');
  return l;
}

std::string CheminBal() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "Bal.Txt";
}
std::string CheminBalPlan() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "BalPlan.Txt";
}

ResultatExport ExporteBalance(CgData& d, const std::string& ListeBornages, const OptionsExport& o,
                              const std::function<void(const std::string&)>& Affiche) {
  // The period figures of every account of the selection, from the trial balance's account
  // figures.
  struct Chiffres {
    double debit = 0, credit = 0;
  };
  std::map<std::string, Chiffres> chiffres;
  {
    OptionsBalance ob;
    ob.ECS = true;  // every account moved, its balance zero or not
    ob.bornes = ListeBornages;
    const LectureGroupee lecture(d);
    ComptesBalance(d, ob, PeriodeBalance(o.DATD, o.DATF), SelectionAna(),
                   [&](const LigneCompte& l) {
                     if (!l.titre) chiffres[l.numero] = Chiffres{l.CumD, l.CumC};
                     return true;
                   });
  }

  ResultatExport r;
  const std::string donnees = KyDec().DirFich();
  FichierTexteExport bal(CheminBal(), donnees), plan(CheminBalPlan(), donnees);
  for (const BornageSelection& b : BornagesSelection(ListeBornages)) {
    if (b.comptes.empty()) continue;
    r.plageAvecComptes = true;
    for (const std::int32_t e : b.comptes) {
      d.Lire(CgFile::Pc, e);
      if (d.buf.CPTIT != "N") continue;
      CompteExporte c;
      c.NCPC = FitLeft(d.buf.NCPC, 10);
      c.NOMPC = FitLeft(d.buf.NOMPC, 40);
      c.SENSAN1 = d.buf.SENSAN1;
      c.SOLDEAN1 = KyNbCh::CVD(d.buf.SOLDEAN1);
      const auto it = chiffres.find(d.buf.NCPC);
      c.mouvement = it != chiffres.end();
      if (c.mouvement) {
        c.debit = it->second.debit;
        c.credit = it->second.credit;
      }
      c.solde = KyNbCh::FA(c.debit - c.credit, 2);
      if (!c.mouvement && !(o.SAN1 && !KyNbCh::Zero(c.SOLDEAN1, 2))) continue;
      const std::string ligne = o.FQ ? LigneBalQuadratus(c, o.DATF) : LigneBal(c, o.SAN1);
      if (Affiche) Affiche(ligne);
      bal.Ligne(ligne);
      if (o.FQ) {
        const std::string p = LignePlanQuadratus(c);
        if (Affiche) Affiche(p);
        plan.Ligne(p);
      }
      ++r.comptes;
      r.debit = KyNbCh::FA(r.debit + c.debit, 2);
      r.credit = KyNbCh::FA(r.credit + c.credit, 2);
      r.solde = KyNbCh::FA(r.solde + c.solde, 2);
    }
  }
  bal.Termine();
  plan.Termine();
  return r;
}

}  // namespace ky

// Company 01 with the posting helpers, plus what the period totals and the trial balance need
// around them: account flags, monthly totals and budgets written directly, an account made
// current, and the trial balance's operations collected.
#pragma once

#include <string>
#include <vector>

#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/posting/engine/posting_fixture.h"

namespace ky::testing {

class BalanceTest : public PostingTest {
 protected:
  // Reads account `number` into the Pc buffers; its record number.
  std::int32_t Current(const std::string& number) {
    KyBa ba;
    bool found = false;
    ba.LectCle(D().NBa(CgIndex::Pc), Fit(number, 10), D().NF(CgFile::Pc), found);
    EXPECT_TRUE(found) << number;
    return RecordFileService().LocFich(D().NF(CgFile::Pc));
  }
  // Changes fields of an account's record.
  template <typename F>
  void Change(const std::string& number, F&& f) {
    const std::int32_t e = Current(number);
    f(B());
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  void Analytic(const std::string& number) {
    Change(number, [](CgBuffers& b) { b.CPTANA = "O"; });
  }
  void Sense(const std::string& number, const std::string& s) {
    Change(number, [&](CgBuffers& b) { b.SENSCPT = s; });
  }
  // A monthly total written directly into Pcm (or Pch for past years).
  void Month(CgFile f, const std::string& account, const std::string& year,
             const std::string& month, const std::string& code, double debit, double credit) {
    D().Blank(f);
    B().NCPCM = Fit(account, 10);
    B().CAIPCM = Fit(code, 2);
    B().ANNEEPCM = year;
    B().MOISPCM = month;
    B().DEBITPCM = KyNbCh::MKD(debit);
    B().CREDITPCM = KyNbCh::MKD(credit);
    D().Cree(f);
  }
  // A budget of an account or title: its twelve months as a list text.
  void Budget(const std::string& number, const std::string& code, const std::string& months) {
    D().Blank(CgFile::Budget);
    B().NCBUD = Fit(number, 10);
    B().CAIBUD = Fit(code, 2);
    B().MBA = Fit("0", 15);
    B().LMOISBUD = Fit(months, 200);
    D().Cree(CgFile::Budget);
  }
  static std::int32_t No(const std::string& date) { return DateService().DateTexteNo(date); }

  // Totals of `number` over [d1, d2] (and [n1, n2] of the past year when given).
  CumulsCompte Totals(const std::string& number, const std::string& d1, const std::string& d2,
                      const std::string& codes = "", const std::string& n1 = "",
                      const std::string& n2 = "") {
    Current(number);
    PeriodeCumul p{No(d1), No(d2), n1.empty() ? 0 : No(n1), n2.empty() ? 0 : No(n2), !n1.empty()};
    return CumulsPeriode(D(), p, SelectionAna(!codes.empty(), codes));
  }

  // The whole chart as one range in number order (or another order and roots).
  std::string Range(const std::string& rd = "0", const std::string& rf = "9",
                    const std::string& mode = "C") {
    return SelectionBornes(D(), {LigneBornage{rd, rf, mode}}, OptionsBornes{});
  }
  // Every operation of a run, and the lines only, as "number|col=value ...".
  std::vector<OperationBalance> Run(const OptionsBalance& o) {
    std::vector<OperationBalance> ops;
    EditionBalance(D(), o, [&](const OperationBalance& op) {
      ops.push_back(op);
      return true;
    });
    return ops;
  }
  static std::string Show(const OperationBalance& op) {
    using G = OperationBalance::Genre;
    switch (op.genre) {
      case G::Blancs:
        return "blank*" + std::to_string(op.n);
      case G::Trait:
        return std::string("rule") + (op.double_ ? "" : "-");
      case G::Ligne:
      case G::SousTotal:
      case G::Total: {
        std::string s = op.genre == G::Ligne ? "" : (op.genre == G::Total ? "total:" : "sub:");
        for (const CelluleBalance& c : op.cellules) {
          if (c.col == "NOMPC" && op.genre == G::Ligne && !op.numero.empty()) continue;
          std::string v = c.genre == CelluleBalance::Genre::Texte
                              ? std::string(KyNbCh::FRD(c.texte))
                              : (c.col == "PE" ? c.texte : KyNbCh::ChaineNb(c.montant, 2));
          if (!s.empty() && s.back() != ':') s += " ";
          s += c.col + "=" + v + (c.genre == CelluleBalance::Genre::Affiche ? "'" : "");
        }
        return s;
      }
      default:
        return "";
    }
  }
  // The body's lines, rules and blanks in order (header and frame left out).
  std::vector<std::string> Body(const OptionsBalance& o) {
    std::vector<std::string> r;
    for (const OperationBalance& op : Run(o)) {
      const std::string s = Show(op);
      if (!s.empty()) r.push_back(s);
    }
    return r;
  }
  OptionsBalance Year2024() {
    OptionsBalance o;
    o.DATD = "01/01/2024";
    o.DATF = "31/12/2024";
    o.bornes = Range();
    return o;
  }
};

}  // namespace ky::testing

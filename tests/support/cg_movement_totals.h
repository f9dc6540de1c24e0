// The ledger's kept figures recomputed from its movement records alone, as a fork-and-kill test
// checks them after each kill: every account's debit, credit and balance (the account's own
// movements and, for a title account, those of every account its number begins), every monthly
// total by account, year, month and analytic code, and every entry balanced. The records are read
// in record order, without any index, so that a torn index cannot hide a torn total.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {

// What differs between the kept figures and the movements, one fault a line; "" when none.
inline std::string EcartsAuxMouvements(CgData& d) {
  RecordFileService rf;
  auto cents = [](std::string_view packed) {
    return std::llround(KyNbCh::CVD(std::string(packed)) * 100);
  };
  auto records = [&](CgFile f) {
    const std::int16_t nf = d.NF(f);
    std::string all;
    const std::int32_t n = rf.NbEnr(nf);
    if (n > 0) rf.LireFichiers(nf, 1, n, all);
    std::vector<std::string> r;
    const std::size_t len = static_cast<std::size_t>(rf.LongEnr(nf));
    for (std::size_t at = 0; at + len <= all.size(); at += len) r.push_back(all.substr(at, len));
    return r;
  };
  // The chart: each account's number, whether it is a title, and its kept totals.
  struct Kept {
    bool titre = false;
    std::int64_t debit = 0, credit = 0, solde = 0;
  };
  std::map<std::string, Kept> chart;  // by number, trailing blanks removed
  auto number = [](std::string_view field) {
    std::string n(field);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  };
  for (const std::string& r : records(CgFile::Pc)) {
    if (EstSupprime(r) || number(CgPlace::NCPC.Of(r)).empty()) continue;
    chart[number(CgPlace::NCPC.Of(r))] = {
        r[CgPlace::CPTIT.at()] == 'O', cents(CgPlace::TOTDPC.In(r)), cents(CgPlace::TOTCPC.In(r)),
        cents(CgPlace::SOLDEPC.In(r))};
  }
  // The owners of a movement on `account`: the account, then each title account it begins with.
  auto owners = [&](const std::string& account) {
    std::vector<std::string> o{account};
    for (std::string p = account; !p.empty();) {
      p.pop_back();
      while (!p.empty() && p.back() == ' ') p.pop_back();
      if (auto it = chart.find(p); !p.empty() && it != chart.end() && it->second.titre) {
        o.push_back(p);
      }
    }
    return o;
  };
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> accounts, months;
  std::map<std::string, std::int64_t> entries;  // journal + order number: debit - credit
  for (const std::string& r : records(CgFile::Ecrit)) {
    if (r[CgPlace::JALM.at()] != 'O') continue;  // deleted records and centralisation movements
    const std::int64_t c = cents(CgPlace::MTM.In(r));
    const bool debit = r[CgPlace::SENSM.at()] == 'D';
    entries[CgPlace::CODJAM.Of(r) + CgPlace::ORDM.Of(r)] += debit ? c : -c;
    std::string date;
    std::int32_t day = 0;
    DateService().DateStockNo(CgPlace::DATM.Of(r), date, day);
    const std::string yyyymm = date.substr(6, 4) + date.substr(3, 2);
    for (const std::string& o : owners(number(CgPlace::NCM.Of(r)))) {
      (debit ? accounts[o].first : accounts[o].second) += c;
      auto& m = months[o + "|" + yyyymm + "|" + CgPlace::CAIM.Of(r)];
      (debit ? m.first : m.second) += c;
    }
  }
  std::string faults;
  auto fault = [&](const std::string& f) { faults += f + "\n"; };
  for (const auto& [entry, balance] : entries) {
    if (balance != 0) {
      fault("entry " + number(entry.substr(0, CgPlace::CODJAM.size())) + " unbalanced by " +
            std::to_string(balance));
    }
  }
  for (const auto& [account, k] : chart) {
    const auto [debit, credit] = accounts.count(account) ? accounts[account] : std::pair{0L, 0L};
    if (k.debit != debit || k.credit != credit || k.solde != debit - credit) {
      fault("account " + account + " keeps " + std::to_string(k.debit) + "/" +
            std::to_string(k.credit) + "/" + std::to_string(k.solde) + ", its movements make " +
            std::to_string(debit) + "/" + std::to_string(credit));
    }
  }
  for (const auto& [account, totals] : accounts) {
    if (!chart.count(account)) fault("movements on account " + account + " missing from the chart");
  }
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> kept;
  for (const std::string& r : records(CgFile::Pcm)) {
    if (EstSupprime(r)) continue;
    kept[number(CgPlace::NCPCM.Of(r)) + "|" + CgPlace::ANNEEPCM.Of(r) + CgPlace::MOISPCM.Of(r) +
         "|" + CgPlace::CAIPCM.Of(r)] = {cents(CgPlace::DEBITPCM.In(r)),
                                         cents(CgPlace::CREDITPCM.In(r))};
  }
  for (const auto& [key, totals] : kept) {
    const auto made = months.count(key) ? months[key] : std::pair{0L, 0L};
    if (totals != made) {
      fault("monthly total " + key + " keeps " + std::to_string(totals.first) + "/" +
            std::to_string(totals.second) + ", its movements make " + std::to_string(made.first) +
            "/" + std::to_string(made.second));
    }
  }
  for (const auto& [key, totals] : months) {
    if (!kept.count(key) && (totals.first != 0 || totals.second != 0)) {
      fault("monthly total " + key + " missing");
    }
  }
  return faults;
}

}  // namespace ky::testing

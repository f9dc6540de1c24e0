// The automatic lettering written the plain way, one loop per method exactly as the rules read
// (quadratic), to compare the fast one with on random tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ledger/lettering/lettering.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {

// Letters the free lines of the caller's table in place, trying each enabled method in a fixed
// order. Every method takes only lines that pass Free and settles them through Letter, so a line
// taken by one method is out of reach of the next, and the order of the methods decides the
// result.
struct ReferenceLetAuto {
  TableLettrage& t;
  MethodesLettrage m;
  std::int32_t cour = 0;
  // Line indexes, not record numbers: these lines are neither lettered nor counted in a balance.
  std::vector<std::int32_t> exclus;
  ResultatLetAuto r;
  std::vector<std::pair<std::int32_t, std::int32_t>> events;  // (index, lettering date)

  bool Free(std::int32_t i) const {
    for (std::int32_t x : exclus) {
      if (x == i) return false;
    }
    return t[i].DATLETL == 0 && t[i].DATLETPL == 0;
  }
  // SommeSens in cents.
  static std::int64_t Add(std::int64_t s, const EltLet& x) { return s + x.Signe(); }
  void Letter(std::int32_t j, std::int32_t i) {
    t[j].DATLETL = t[i].DATL;
    r.Lettre = true;
    if (t[j].NOENRL == cour) r.MvtCourLettre = true;
    events.emplace_back(j, t[j].DATLETL);
  }
  static std::string Piece(const EltLet& x) { return std::string(KyNbCh::FRD(x.NOPL)); }

  bool ByKey(bool piece) {
    bool changed = false;
    const std::int32_t n = t.NbLet();
    for (std::int32_t i = n; i >= 1; --i) {
      if (!Free(i)) continue;
      if (piece ? Piece(t[i]).empty() : t[i].DATEVL == 0) continue;
      std::vector<std::int32_t> group{i};
      std::int64_t s = Add(0, t[i]);
      for (std::int32_t j = i - 1; j >= 1; --j) {
        if (!Free(j)) continue;
        if (piece ? Piece(t[j]) != Piece(t[i]) : t[j].DATEVL != t[i].DATEVL) continue;
        group.push_back(j);
        s = Add(s, t[j]);
      }
      if (s != 0) continue;
      for (std::int32_t j : group) Letter(j, i);
      changed = true;
    }
    return changed;
  }
  bool ZeroBalance() {
    bool changed = false;
    std::int64_t s = 0;
    std::int32_t p = 0;
    for (std::int32_t i = 1; i <= t.NbLet(); ++i) {
      if (!Free(i)) continue;
      s = Add(s, t[i]);
      if (s != 0) continue;
      for (std::int32_t j = p + 1; j <= i; ++j) {
        if (Free(j)) Letter(j, i);
      }
      changed = true;
      // The sum is already zero here, so only the start of the next group moves.
      p = i;
    }
    return changed;
  }
  bool SameAmount() {
    bool changed = false;
    for (std::int32_t i = 1; i <= t.NbLet(); ++i) {
      if (!Free(i) || t[i].SENSL != m.sensOppose) continue;
      for (std::int32_t j = 1; j <= t.NbLet(); ++j) {
        if (!Free(j) || j == i || t[j].SENSL == t[i].SENSL) continue;
        if (std::llround(t[j].MTL * 100) != std::llround(t[i].MTL * 100)) continue;
        const std::int32_t k = std::max(i, j);
        Letter(j, k);
        Letter(i, k);
        changed = true;
        // One partner only: the inner loop does not test line i again, so going on would pair it
        // twice.
        break;
      }
    }
    return changed;
  }
  bool AmountEqualsBalance() {
    bool changed = false;
    std::int64_t s = 0;
    for (std::int32_t k = 1; k <= t.NbLet(); ++k) {
      if (!Free(k)) continue;
      s = Add(s, t[k]);
      for (std::int32_t j = k + 1; j <= t.NbLet(); ++j) {
        if (!Free(j) || Add(0, t[j]) + s != 0) continue;
        Letter(j, j);
        for (std::int32_t x = 1; x <= k; ++x) {
          if (Free(x)) Letter(x, j);
        }
        changed = true;
        s = 0;
        break;
      }
    }
    return changed;
  }
  ResultatLetAuto Run() {
    if (t.NbLet() <= 1) return r;
    bool first = true, changed = true;
    while (changed) {
      changed = false;
      if (first && m.piece) changed |= ByKey(true);
      if (first && m.echVal) changed |= ByKey(false);
      if (m.soldeNul) changed |= ZeroBalance();
      if (first && m.mtIdent) changed |= SameAmount();
      if (m.mtEgalSolde) changed |= AmountEqualsBalance();
      // Later passes repeat the two balance methods alone, since lines just lettered leave the
      // running sum and may let it reach zero elsewhere. Each change uses up free lines, which
      // ends the loop.
      first = false;
    }
    return r;
  }
};

}  // namespace ky::testing

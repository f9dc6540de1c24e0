// Period totals of an account (CalCumCpt) and its budget over a period (CalBudCpt).
//
// Monthly total record (Pcm, and Pch for past years), 64 bytes, 34 used:
//   offset  width  field
//        0     10  account or title number, blank-padded
//       10      2  analytic internal code (two blanks when none)
//       12      4  year, digits
//       16      2  month, "01" to "12"
//       18      8  debit of the month, packed double
//       26      8  credit of the month, packed double
// Primary key: number + year + month + code, so an account's records come in month order.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

namespace pcm {
constexpr std::size_t kCode = 10, kYear = 12, kMonth = 16, kDebit = 18, kCredit = 26, kUsed = 34;
}

std::string RTrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// The record numbers of an index's keys that begin with prefix, in key order.
std::vector<std::int32_t> Homonymes(std::int16_t nba, const std::string& prefix) {
  KyBa ba;
  std::vector<std::int32_t> r;
  std::string key = prefix;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.RGen(nba, key, e, st);
  while (st != 51 && key.compare(0, prefix.size(), prefix) == 0) {
    r.push_back(e);
    ba.Suiv(nba, key, e, st);
  }
  return r;
}

// The day number of the first day of a month, by (year, month) text; cached for the run.
std::int32_t PremierJour(std::string_view year, std::string_view month) {
  int key = 0;
  for (char c : year) {
    if (c < '0' || c > '9') return 0;
    key = key * 10 + (c - '0');
  }
  int m = 0;
  for (char c : month) {
    if (c < '0' || c > '9') return 0;
    m = m * 10 + (c - '0');
  }
  key = key * 100 + m;
  static std::unordered_map<int, std::int32_t> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  DateService ds;
  const std::int32_t n =
      ds.DateTexteNo(ds.ComposeDate("01", std::string(month), std::string(year)));
  cache.emplace(key, n);
  return n;
}

struct Somme {
  double debit = 0, credit = 0;
  bool counted = false;
};

// Adds the monthly records of `ncpc` in [from, to] that pass the analytic selection. Leaves the
// file's buffers holding the last record read.
Somme Walk(CgData& d, CgFile file, CgIndex index, const std::string& ncpc, bool analytic,
           std::int32_t from, std::int32_t to, const SelectionAna& ana) {
  Somme s;
  // From the records read in memory when a whole-chart run holds them, else from the index.
  const std::vector<std::int32_t>* held = LectureGroupee::Comptes(file, ncpc);
  std::vector<std::int32_t> found;
  if (held == nullptr) found = Homonymes(d.NBa(index), ncpc);
  const std::vector<std::int32_t>& records = held != nullptr ? *held : found;
  if (records.empty()) return s;
  std::string rec;
  std::string_view r;
  for (std::int32_t e : records) {
    r = LectureGroupee::Vue(file, e);
    if (r.size() < pcm::kUsed) {
      LectureGroupee::Lit(d, file, e, rec);
      if (rec.size() < pcm::kUsed) rec.resize(pcm::kUsed, ' ');
      r = rec;
    }
    const std::int32_t day = PremierJour(r.substr(pcm::kYear, 4), r.substr(pcm::kMonth, 2));
    if (day < from || day > to) continue;
    if (ana.active && (!analytic || !ana.Contient(r.substr(pcm::kCode, 2)))) continue;
    const double debit = KyNbCh::CVD(r.substr(pcm::kDebit, 8));
    const double credit = KyNbCh::CVD(r.substr(pcm::kCredit, 8));
    if (KyNbCh::Zero(debit, 2) && KyNbCh::Zero(credit, 2)) continue;
    s.debit = KyNbCh::FA(s.debit + debit, 2);
    s.credit = KyNbCh::FA(s.credit + credit, 2);
    s.counted = true;
  }
  d.FillFrom(file, r);
  return s;
}

struct Instantane {
  std::int32_t unit = 0, count = 0;
  std::string bytes;
  // Monthly totals only: the record numbers in the order of the primary key (account, year,
  // month, code), by account, as the index gives them for a consistent file.
  std::unordered_map<std::string, std::vector<std::int32_t>> parCompte;
};

// The record numbers of every live monthly record, grouped by account in key order.
void Classe(Instantane& i) {
  auto at = [&](std::int32_t e) {
    return std::string_view(i.bytes).substr(static_cast<std::size_t>(e - 1) * i.unit, pcm::kUsed);
  };
  i.parCompte.reserve(static_cast<std::size_t>(i.count / 12 + 16));
  for (std::int32_t e = 1; e <= i.count; ++e) {
    const std::string_view r = at(e);
    if (r.substr(0, 5) == "*SUP*") continue;  // a deleted record
    i.parCompte[std::string(r.substr(0, 10))].push_back(e);
  }
  // Within an account: year and month, then the code (bytes unsigned), as the key orders them;
  // the eight bytes packed big-endian into one number compare in the same order.
  auto key = [&](std::int32_t e) {
    const std::string_view r = at(e);
    std::uint64_t k = 0;
    for (std::size_t b = pcm::kYear; b < pcm::kYear + 6; ++b)
      k = k << 8 | static_cast<unsigned char>(r[b]);
    for (std::size_t b = pcm::kCode; b < pcm::kCode + 2; ++b)
      k = k << 8 | static_cast<unsigned char>(r[b]);
    return k;
  };
  std::vector<std::pair<std::uint64_t, std::int32_t>> keyed;
  for (auto& [ncpc, records] : i.parCompte) {
    keyed.clear();
    for (std::int32_t e : records) keyed.emplace_back(key(e), e);
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t n = 0; n < keyed.size(); ++n) records[n] = keyed[n].second;
  }
}

constexpr std::size_t kMaxSnapshot = 64u << 20;  // bytes of one file kept in memory
int g_depth = 0;
std::vector<std::pair<CgFile, Instantane>> g_files;

double Packed(const std::string& field) { return field.size() >= 8 ? KyNbCh::CVD(field) : 0.0; }

}  // namespace

LectureGroupee::LectureGroupee(CgData& d) {
  if (g_depth++ > 0) return;
  RecordFileService rf;
  for (CgFile f : {CgFile::Pcm, CgFile::Pch, CgFile::Pc}) {
    const std::int16_t c = d.NF(f);
    if (c == 0) continue;
    Instantane i;
    i.unit = rf.LongEnr(c);
    i.count = rf.NbEnr(c);
    if (i.unit <= 0 || static_cast<std::size_t>(i.count) * i.unit > kMaxSnapshot) continue;
    rf.LireFichiers(c, 1, i.count, i.bytes);
    if (f != CgFile::Pc && i.unit >= static_cast<std::int32_t>(pcm::kUsed)) Classe(i);
    g_files.emplace_back(f, std::move(i));
  }
}

LectureGroupee::~LectureGroupee() {
  if (--g_depth == 0) g_files.clear();
}

const std::vector<std::int32_t>* LectureGroupee::Comptes(CgFile f, const std::string& ncpc) {
  static const std::vector<std::int32_t> none;
  for (const auto& [file, i] : g_files) {
    if (file != f || (i.parCompte.empty() && i.count > 0)) continue;
    auto it = i.parCompte.find(ncpc);
    return it == i.parCompte.end() ? &none : &it->second;
  }
  return nullptr;
}

std::string_view LectureGroupee::Vue(CgFile f, std::int32_t e) {
  for (const auto& [file, i] : g_files) {
    if (file != f || e < 1 || e > i.count) continue;
    return std::string_view(i.bytes).substr(static_cast<std::size_t>(e - 1) * i.unit,
                                            static_cast<std::size_t>(i.unit));
  }
  return {};
}

void LectureGroupee::Lit(CgData& d, CgFile f, std::int32_t e, std::string& record) {
  for (const auto& [file, i] : g_files) {
    if (file != f || e < 1 || e > i.count) continue;
    record.assign(i.bytes, static_cast<std::size_t>(e - 1) * i.unit,
                  static_cast<std::size_t>(i.unit));
    return;
  }
  RecordFileService().LireFichier(d.NF(f), e, record);
}

void LectureGroupee::Charge(CgData& d, CgFile f, std::int32_t e) {
  if (g_files.empty()) {
    d.Lire(f, e);
    return;
  }
  std::string r;
  Lit(d, f, e, r);
  d.FillFrom(f, r);
}

SelectionAna::SelectionAna(bool SelAna, const std::string& LCodesAna) : active(SelAna) {
  if (!SelAna) return;
  BracketListService l;
  std::string list = LCodesAna;
  const std::int32_t n = l.NbListe(list);
  codes.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string x;
    l.ElemListe(list, i, x);
    codes.push_back(std::move(x));
  }
  std::sort(codes.begin(), codes.end());
}

bool SelectionAna::Contient(std::string_view code) const {
  return std::binary_search(codes.begin(), codes.end(), code,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

CumulsCompte CumulsPeriode(CgData& d, const PeriodeCumul& p, const SelectionAna& ana) {
  CumulsCompte c;
  const std::string ncpc = d.buf.NCPC.substr(0, 10) +
                           std::string(d.buf.NCPC.size() < 10 ? 10 - d.buf.NCPC.size() : 0, ' ');
  const bool analytic = d.buf.CPTANA == "O";
  const Somme cur = Walk(d, CgFile::Pcm, CgIndex::Pcm, ncpc, analytic, p.NoDebPer, p.NoFinPer, ana);
  c.CumD = cur.debit;
  c.CumC = cur.credit;
  c.MvtPer = cur.counted;
  if (p.AvecN1) {
    const Somme prior =
        Walk(d, CgFile::Pch, CgIndex::Pch, ncpc, analytic, p.NoDebPerN1, p.NoFinPerN1, ana);
    c.MvtPer = c.MvtPer || prior.counted;
    c.SoldeN1 = KyNbCh::FA(prior.debit - prior.credit, 2);
  }
  c.SoldePer = KyNbCh::FA(c.CumD - c.CumC, 2);
  c.AN1NonNul = !KyNbCh::Zero(Packed(d.buf.SOLDEAN1), 2);
  return c;
}

void CalCumCpt(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer, bool SelAna,
               const std::string& LCodesAna, bool& MvtPer, double& CumD, double& CumC,
               double& SoldePer, double& SoldeN1, std::int32_t NoDebPerN1, std::int32_t NoFinPerN1,
               bool AvecN1, bool& AN1NonNul) {
  PeriodeCumul p{NoDebPer, NoFinPer, NoDebPerN1, NoFinPerN1, AvecN1};
  const CumulsCompte c = CumulsPeriode(d, p, SelectionAna(SelAna, LCodesAna));
  MvtPer = c.MvtPer;
  CumD = c.CumD;
  CumC = c.CumC;
  SoldePer = c.SoldePer;
  SoldeN1 = c.SoldeN1;
  AN1NonNul = c.AN1NonNul;
}

void CalBudCpt(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer, bool SelAna,
               const std::string& LCodesAna, const std::string& LMois, bool& MtNonNul, double& CumD,
               double& CumC, double& SoldePer, double& BudPer, double& BudPropre) {
  const SelectionAna ana(SelAna, LCodesAna);
  const CumulsCompte c = CumulsPeriode(d, PeriodeCumul{NoDebPer, NoFinPer, 0, 0, false}, ana);
  CumD = c.CumD;
  CumC = c.CumC;
  SoldePer = c.SoldePer;
  RecordFileService rf;
  const std::int32_t own = rf.LocFich(d.NF(CgFile::Pc));
  const bool title = d.buf.CPTIT == "O";
  const std::string ncpc = d.buf.NCPC;
  const std::string ownSense = d.buf.SENSCPT;
  const bool ownAnalytic = d.buf.CPTANA == "O";
  const std::string key = title ? RTrim(ncpc) : (ncpc + std::string(10, ' ')).substr(0, 10);
  BracketListService l;
  std::vector<int> months;
  {
    std::string lm = LMois;
    const std::int32_t n = l.NbListe(lm);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string x;
      l.ElemListe(lm, i, x);
      const int m = std::atoi(x.c_str());
      if (m >= 1 && m <= 12) months.push_back(m);
    }
  }
  BudPer = BudPropre = 0;
  const std::vector<std::int32_t> records = Homonymes(d.NBa(CgIndex::Budget), key);
  SystemFileService sfs;
  KyBa ba;
  bool reread = false;
  for (std::int32_t e : records) {
    d.Lire(CgFile::Budget, e);
    const std::string number = d.buf.NCBUD;
    const std::string code = d.buf.CAIBUD;
    std::string split = RTrim(d.buf.LMOISBUD);
    if (split.empty() || split.back() != ']') split += "]";
    const bool isOwn = RTrim(number) == RTrim(key);
    std::string sense = ownSense;
    bool analytic = ownAnalytic;
    if (!isOwn) {
      bool found = false;
      ba.LectCle(d.NBa(CgIndex::Pc), number, d.NF(CgFile::Pc), found);
      reread = true;
      if (!found) {
        // A budget whose account left the chart adds nothing.
        sfs.Anomalie(number + " Inconnu ", "EDTBALB", true);
        continue;
      }
      sense = d.buf.SENSCPT;
      analytic = d.buf.CPTANA == "O";
    }
    if (ana.active && analytic && !ana.Contient(code)) continue;
    if (sense != "D" && sense != "C") continue;
    for (int m : months) {
      std::string x;
      l.ElemListe(split, m, x);
      const double a = std::strtod(RTrim(x).c_str(), nullptr);
      BudPer = KyNbCh::FA(sense == "D" ? BudPer + a : BudPer - a, 2);
      if (isOwn) BudPropre = KyNbCh::FA(sense == "D" ? BudPropre + a : BudPropre - a, 2);
    }
  }
  if (reread && own > 0) d.Lire(CgFile::Pc, own);
  MtNonNul = !(CumD == 0 && CumC == 0 && BudPer == 0 && BudPropre == 0);
}

}  // namespace ky

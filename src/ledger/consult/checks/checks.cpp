#include "ledger/consult/checks/checks.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "ledger/core/CgData.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The places of the stored fields read here.
namespace ecrit {
constexpr layout::Place kJournal = CgPlace::CODJAM, kCode = CgPlace::CAIM, kAccount = CgPlace::NCM,
                        kDate = CgPlace::DATM, kOrder = CgPlace::ORDM, kMvt = CgPlace::NOMVTM,
                        kLetDate = CgPlace::DATLETM, kSense = CgPlace::SENSM,
                        kAmount = CgPlace::MTM;
}
namespace pc {
constexpr layout::Place kNumber = CgPlace::NCPC, kName = CgPlace::NOMPC, kTitle = CgPlace::CPTIT,
                        kLettrable = CgPlace::CPTLET, kMoved = CgPlace::MVTPC,
                        kDebit = CgPlace::TOTDPC, kCredit = CgPlace::TOTCPC;
}
namespace pcm {
constexpr layout::Place kDebit = CgPlace::DEBITPCM, kCredit = CgPlace::CREDITPCM;
}

// The places of the journal and of the order in a key of the movements' journal index.
struct EcrnoPlaces {
  layout::Place journal = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::CODJAM);
  layout::Place order = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::ORDM);
};

// A field's bytes in a record text that holds them.
std::string Bytes(const std::string& record, layout::Place f) {
  return record.substr(f.at(), f.size());
}

// Amounts are compared and summed in whole cents: a stored figure and the sum of its parts
// agree when they are the same number of cents.
std::int64_t Cents(std::string_view packed) { return std::llround(KyNbCh::CVD(packed) * 100.0); }

std::string Amount2(std::int64_t cents) {
  std::string x;
  KyNbCh::ChaiNum(static_cast<double>(cents) / 100.0, 2, x);
  return x;
}

// Walks the entries of an index whose key begins with a prefix, reading each record.
class PrefixWalk {
 public:
  PrefixWalk(std::int16_t nba, std::int16_t nf, std::string prefix)
      : nba_(nba), nf_(nf), prefix_(std::move(prefix)) {
    key_ = prefix_;
    ba_.RGen(nba_, key_, e_, st_);
    Load();
  }
  bool Found() const { return found_; }
  const std::string& Record() const { return record_; }
  const std::string& Key() const { return key_; }
  std::int32_t Number() const { return e_; }
  void Next() {
    ba_.Suiv(nba_, key_, e_, st_);
    Load();
  }

 private:
  void Load() {
    found_ = st_ != StatutBa::Absent && key_.compare(0, prefix_.size(), prefix_) == 0;
    if (found_) rf_.LireFichier(nf_, e_, record_);
  }
  KyBa ba_;
  RecordFileService rf_;
  std::int16_t nba_, nf_;
  std::string prefix_, key_, record_;
  std::int32_t e_ = 0;
  std::int16_t st_ = 0;
  bool found_ = false;
};

const std::string kCumulDebit =
    "Diff\xE9rence Cumul d\xE9"
    "bit avec le plan comptable sur le compte ";
const std::string kCumulCredit =
    "Diff\xE9rence Cumul cr\xE9"
    "dit avec le plan comptable sur le compte ";

// The stop of a check, with the figures behind it.
void Stop(CgCheckResult& r, std::string reason, const std::string& ncpc, std::int64_t kept,
          std::int64_t found, std::string detail) {
  r.fault = std::move(reason);
  r.account = ncpc;
  r.kept = kept;
  r.found = found;
  r.detail = std::move(detail);
}

// An account's kept debit or credit against the sum found in `source` ("des \xE9critures",
// "des totaux mensuels"); false (and the stop) when they differ by a cent or more.
bool SameCumul(CgCheckResult& r, const std::string& ncpc, bool debit, std::int64_t kept,
               std::int64_t found, const char* source) {
  if (kept == found) return true;
  Stop(r, (debit ? kCumulDebit : kCumulCredit) + ncpc, ncpc, kept, found,
       "Compte " + TrimBlanksEnd(ncpc) + " : cumul " +
           (debit ? "d\xE9"
                    "bit"
                  : "cr\xE9"
                    "dit") +
           " du plan comptable " + Amount2(kept) + ", total " + source + " " + Amount2(found) +
           ", \xE9"
           "cart " +
           Amount2(kept - found));
  return false;
}

// An account flagged as moved with nothing under it (`what`: "sans \xE9criture"...).
void Missing(CgCheckResult& r, std::string reason, const std::string& ncpc, const std::string& p,
             const char* what) {
  const std::int64_t d = Cents(pc::kDebit.In(p));
  const std::int64_t c = Cents(pc::kCredit.In(p));
  Stop(r, std::move(reason), ncpc, d, 0,
       "Compte " + TrimBlanksEnd(ncpc) +
           " : cumuls du plan comptable d\xE9"
           "bit " +
           Amount2(d) +
           ", cr\xE9"
           "dit " +
           Amount2(c) + ", " + what);
}

// The entries whose movements do not balance, in key order, one report line each; centralised
// movements (order 0) belong to no entry. `reprises`: each is the last entry of its journal.
// Returns the sum of their differences in cents (debit positive).
std::int64_t EcrituresNonEquilibrees(CgData& d, std::vector<std::string>& lines, bool& reprises) {
  static const EcrnoPlaces ecrno;
  std::map<std::string, std::string> derniere;  // journal -> its last entry (journal and order)
  std::vector<std::pair<std::string, std::int64_t>> ecarts;
  std::string entree;
  std::int64_t ecart = 0;
  auto ferme = [&] {
    if (!entree.empty() && ecart != 0) ecarts.emplace_back(entree, ecart);
    ecart = 0;
  };
  for (PrefixWalk mv(d.NBa(CgIndex::Ecrno), d.NF(CgFile::Ecrit), ""); mv.Found(); mv.Next()) {
    if (mv.Key().size() < ecrno.order.end()) continue;
    const std::string tete = mv.Key().substr(0, ecrno.order.end());
    if (tete != entree) {
      ferme();
      entree = tete;
    }
    if (UnpackOrdMvt(Bytes(tete, ecrno.order)) == 0) continue;
    derniere[Bytes(tete, ecrno.journal)] = tete;
    const std::string& m = mv.Record();
    if (m.size() < ecrit::kAmount.end()) continue;
    const std::int64_t cents = Cents(ecrit::kAmount.In(m));
    ecart += m[ecrit::kSense.at()] == 'D' ? cents : -cents;
  }
  ferme();
  std::int64_t total = 0;
  reprises = !ecarts.empty();
  for (const auto& [tete, e] : ecarts) {
    std::string ordre, mvt;
    DecodeOrdMvt(Bytes(tete, ecrno.order), "", ordre, mvt);
    lines.push_back("Ecriture " + ordre + " du Journal " + TrimBlanks(Bytes(tete, ecrno.journal)) +
                    " non Equilibr\xE9"
                    "e : Diff\xE9rence " +
                    (e > 0 ? "D\xE9"
                             "bitrice "
                           : "Cr\xE9"
                             "ditrice ") +
                    Amount2(std::llabs(e)));
    total += e;
    if (derniere[Bytes(tete, ecrno.journal)] != tete) reprises = false;
  }
  return total;
}

void GeneralFault(CgCheckResult& r, std::int64_t debit, std::int64_t credit) {
  if (debit == credit) return;
  Stop(
      r,
      "Diff\xE9rence de " + Amount2(debit - credit) + " dans la Balance G\xE9n\xE9rale des Comptes",
      "", 0, debit - credit,
      "Balance g\xE9n\xE9rale : d\xE9"
      "bit " +
          Amount2(debit) +
          ", cr\xE9"
          "dit " +
          Amount2(credit) +
          ", \xE9"
          "cart " +
          Amount2(debit - credit));
}

// The lettering groups of one account: in order of first appearance, found by day number.
struct Groups {
  std::vector<std::int64_t> balance;  // cents, debit positive
  std::unordered_map<std::int32_t, std::size_t> rank;
  void Add(std::int32_t day, bool debit, std::int64_t cents) {
    auto [it, fresh] = rank.try_emplace(day, balance.size());
    if (fresh) balance.push_back(0);
    balance[it->second] += debit ? cents : -cents;
  }
};

}  // namespace

std::string CodeGroupeLettrage(std::int64_t n) {
  std::string code;
  do {
    code.insert(code.begin(), static_cast<char>(64 + n % 26));
    n /= 26;
  } while (n > 0);
  return code;
}

void CumLet(std::int32_t DayNo, const std::string& Sens, double Amount, std::string& LDates,
            std::string& LCodes, std::string& LSoldes) {
  BracketListService l;
  const std::string k = std::to_string(DayNo);
  std::int32_t n = l.PosListe(LDates, k);
  if (n == 0) {
    l.AdjQList(LDates, k);
    n = l.NbListe(LDates);
    l.AdjQList(LSoldes, "0");
    l.AdjQList(LCodes, CodeGroupeLettrage(n));
  }
  std::string old;
  l.ElemListe(LSoldes, n, old);
  const double v = std::strtod(old.c_str(), nullptr) + (Sens == "D" ? Amount : -Amount);
  std::string x;
  KyNbCh::ChaiNum(KyNbCh::FA(v, 2), 2, x);
  l.RempList(LSoldes, n, x);
}

CgCheckResult VerifieEcritures(CgData& d, bool duplicates, const CgCheckProgress& progress) {
  CgCheckResult r;
  DateService dates;
  std::int64_t generalDebit = 0, generalCredit = 0;
  for (PrefixWalk acc(d.NBa(CgIndex::Pct), d.NF(CgFile::Pc), "N"); acc.Found(); acc.Next()) {
    const std::string& p = acc.Record();
    if (p.size() < pc::kCredit.end()) continue;
    const bool moved = p[pc::kMoved.at()] == 'O';
    const std::string ncpc = Bytes(p, pc::kNumber);
    const std::string nompc = Bytes(p, pc::kName);
    if (moved && progress) progress(ncpc, nompc);
    const bool lettrable = p[pc::kLettrable.at()] == 'O';
    std::int64_t debit = 0, credit = 0, lettered = 0;
    Groups groups;
    PrefixWalk mv(d.NBa(CgIndex::Ecrcpt), d.NF(CgFile::Ecrit), "O" + ncpc);
    if (!mv.Found()) {
      if (moved) {
        Missing(r,
                "Pas d'\xE9"
                "criture sur le compte " +
                    ncpc,
                ncpc, p,
                "sans \xE9"
                "criture");
        return r;
      }
      // An account never moved keeps nil totals: anything else was left by an update cut
      // short, which the flag alone would hide.
      if (!SameCumul(r, ncpc, true, Cents(pc::kDebit.In(p)), 0,
                     "des \xE9"
                     "critures") ||
          !SameCumul(r, ncpc, false, Cents(pc::kCredit.In(p)), 0,
                     "des \xE9"
                     "critures")) {
        return r;
      }
      continue;
    }
    // An account not flagged as moved that has movements is checked as a moved one: its totals
    // must be those of its movements (the general balance stays that of the moved accounts).
    std::string previous = mv.Record();
    while (mv.Found()) {
      const std::string& m = mv.Record();
      const bool isDebit = m[ecrit::kSense.at()] == 'D';
      const std::int64_t cents = Cents(ecrit::kAmount.In(m));
      (isDebit ? debit : credit) += cents;
      if (lettrable) {
        std::string letText, dateText;
        std::int32_t letDay = 0, day = 0;
        dates.DateStockNo(Bytes(m, ecrit::kLetDate), letText, letDay);
        if (letDay != 0) {
          dates.DateStockNo(Bytes(m, ecrit::kDate), dateText, day);
          if (letDay < day) {
            std::string ord, no;
            DecodeOrdMvt(Bytes(m, ecrit::kOrder), Bytes(m, ecrit::kMvt), ord, no);
            r.lines.push_back("Date Lettrage " + letText + " < Date Mvt " + dateText + "  Compte " +
                              TrimBlanksEnd(ncpc) + " " + TrimBlanksEnd(nompc) + " Ecrit " + ord +
                              "/" + no);
          }
          groups.Add(letDay, isDebit, cents);
          lettered += isDebit ? cents : -cents;
        }
      }
      mv.Next();
      if (duplicates && mv.Found()) {
        const std::string& n = mv.Record();
        auto same = [&](layout::Place f) {
          return n.compare(f.at(), f.size(), previous, f.at(), f.size()) == 0;
        };
        // The lines of one entry's analytic distribution (same entry, other analytic code) are
        // no movement posted twice.
        const bool repartition = same(ecrit::kOrder) && !same(ecrit::kCode);
        if (same(ecrit::kJournal) && same(ecrit::kAccount) && same(ecrit::kDate) &&
            same(ecrit::kSense) && same(ecrit::kAmount) && !repartition) {
          std::string ord, no;
          DecodeOrdMvt(Bytes(n, ecrit::kOrder), "", ord, no);
          r.doublons.push_back(r.lines.size());
          r.lines.push_back("Jal " + TrimBlanks(Bytes(n, ecrit::kJournal)) + " Cpt " +
                            TrimBlanks(Bytes(n, ecrit::kAccount)) + " Date " +
                            dates.DateStockTexte(Bytes(n, ecrit::kDate)) + " Ordre " + ord +
                            " Sens " + Bytes(n, ecrit::kSense) + " Mt " +
                            KyNbCh::ChaineNb(KyNbCh::CVD(ecrit::kAmount.In(n)), 2));
        } else {
          previous = n;
        }
      }
    }
    if (!SameCumul(r, ncpc, true, Cents(pc::kDebit.In(p)), debit,
                   "des \xE9"
                   "critures") ||
        !SameCumul(r, ncpc, false, Cents(pc::kCredit.In(p)), credit,
                   "des \xE9"
                   "critures")) {
      return r;
    }
    if (moved) {
      generalDebit += debit;
      generalCredit += credit;
    }
    if (lettered != 0) {
      r.lines.push_back("Solde Anormal des Lettr\xE9s de " + Amount2(std::llabs(lettered)) + " " +
                        (lettered < 0 ? "C" : "D") + " Compte " + ncpc + " " + nompc);
      for (std::size_t g = 0; g < groups.balance.size(); ++g) {
        if (groups.balance[g] == 0) continue;
        r.lines.push_back("Code Lettrage " +
                          KyNbCh::FCG(CodeGroupeLettrage(static_cast<std::int64_t>(g) + 1), 4) +
                          " Diff\xE9rence Solde " + KyNbCh::FCD(Amount2(groups.balance[g]), 15));
      }
    }
  }
  if (generalDebit != generalCredit) {
    bool reprises = false;
    const std::int64_t ecarts = EcrituresNonEquilibrees(d, r.lines, reprises);
    r.ecrituresReprises = reprises && ecarts == generalDebit - generalCredit;
  }
  GeneralFault(r, generalDebit, generalCredit);
  return r;
}

CgCheckResult VerifieTotauxMensuels(CgData& d, const CgCheckProgress& progress) {
  CgCheckResult r;
  std::int64_t generalDebit = 0, generalCredit = 0;
  for (PrefixWalk acc(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), ""); acc.Found(); acc.Next()) {
    const std::string& p = acc.Record();
    if (p.size() < pc::kCredit.end()) continue;
    const std::string ncpc = Bytes(p, pc::kNumber);
    if (progress) progress(ncpc, Bytes(p, pc::kName));
    std::int64_t debit = 0, credit = 0;
    // Only this account's own totals: the walk stops at the first key of another account, so
    // an account without totals never counts its successor's.
    PrefixWalk month(d.NBa(CgIndex::Pcm), d.NF(CgFile::Pcm), ncpc);
    if (!month.Found() && p[pc::kMoved.at()] == 'O') {
      Missing(r, "Pas de Total Mensuel sur le compte " + ncpc, ncpc, p, "sans total mensuel");
      return r;
    }
    for (; month.Found(); month.Next()) {
      debit += Cents(pcm::kDebit.In(month.Record()));
      credit += Cents(pcm::kCredit.In(month.Record()));
    }
    if (!SameCumul(r, ncpc, true, Cents(pc::kDebit.In(p)), debit, "des totaux mensuels") ||
        !SameCumul(r, ncpc, false, Cents(pc::kCredit.In(p)), credit, "des totaux mensuels")) {
      return r;
    }
    if (p[pc::kTitle.at()] == 'N') {
      generalDebit += debit;
      generalCredit += credit;
    }
  }
  GeneralFault(r, generalDebit, generalCredit);
  return r;
}

std::int64_t ReconstruitEcritp(CgData& d, const std::function<void(const std::string&)>& progress) {
  // An interruption leaves a partial index: the mark makes the next start offer the rebuild.
  UpdateNotices notices;
  KyBa ba;
  const std::int16_t nbp = d.NBa(CgIndex::Ecritp);
  ba.Tuer(nbp);
  std::int64_t walked = 0;
  for (PrefixWalk mv(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), "O"); mv.Found(); mv.Next()) {
    for (const std::string& key : CgData::Keys(CgIndex::Ecritp, mv.Record())) {
      ba.InsS(nbp, key, mv.Number());
    }
    ++walked;
    if (progress) progress(mv.Record());
  }
  return walked;
}

}  // namespace ky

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
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory_resource>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "platform/base/huge_pages.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/read_run.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The places of the monthly record's fields, as offsets from its first byte: the bulk reads
// below take them at fixed places.
namespace pcm {
constexpr std::size_t kAccount = CgPlace::NCPCM.at(), kCode = CgPlace::CAIPCM.at(),
                      kYear = CgPlace::ANNEEPCM.at(), kMonth = CgPlace::MOISPCM.at(),
                      kDebit = CgPlace::DEBITPCM.at(), kCredit = CgPlace::CREDITPCM.at(),
                      kUsed = CgPlace::CREDITPCM.end();
// The packing of an account number, a key and a month into integers below reads these widths.
static_assert(CgLargeur::NCPCM == 10 && CgLargeur::CAIPCM == 2 && CgLargeur::MOISPCM == 2);
static_assert(layout::Through(CgPlace::ANNEEPCM, CgPlace::MOISPCM).width == 6);
}  // namespace pcm

// The day number of the first day of a month, by (year, month) text; 0 when either is not
// digits. Kept for the years 1900-2299 in a table, others computed each time.
std::int32_t PremierJour(std::string_view year, std::string_view month) {
  int y = 0;
  for (char c : year) {
    if (c < '0' || c > '9') return 0;
    y = y * 10 + (c - '0');
  }
  int m = 0;
  for (char c : month) {
    if (c < '0' || c > '9') return 0;
    m = m * 10 + (c - '0');
  }
  auto compute = [&] {
    DateService ds;
    return ds.DateTexteNo(ds.ComposeDate("01", std::string(month), std::string(year)));
  };
  constexpr int kFrom = 1900, kYears = 400;
  if (y < kFrom || y >= kFrom + kYears || m > 99) return compute();
  // 0 is never the first day of a month of those years: it marks what is not computed yet. The
  // table is zero-filled by the system, its pages untouched until a year of theirs is met: a
  // process pays only for the years it reads.
  static std::int32_t* const cache = static_cast<std::int32_t*>(
      std::calloc(static_cast<std::size_t>(kYears) * 100, sizeof(std::int32_t)));
  if (cache == nullptr) return compute();
  std::int32_t& slot =
      cache[static_cast<std::size_t>(y - kFrom) * 100 + static_cast<std::size_t>(m)];
  if (slot == 0) slot = compute();
  return slot;
}

// KyNbCh::FA(y, 2) and KyNbCh::Zero(x, 2), inline for the inner loops: the same expressions,
// the floor taken by conversion to an integer where the value allows it.
inline double Plancher(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return std::floor(v);  // 2^52 and beyond
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1 : t;
}
inline double AuCent(double y) { return Plancher(100.0 * y + 0.5) / 100.0; }
inline bool NulAuCent(double x) { return Plancher(100.0 * x + 0.5) == 0.0; }

struct Somme {
  double debit = 0, credit = 0;
  bool counted = false;
};

// The totals of an account's records held in memory over [from, to] with no analytic selection
// (as the walk below adds them), and its last record in key order (empty when it has none);
// null when the file is not held.
const Somme* SommeTenue(CgFile file, std::string_view ncpc, std::int32_t from, std::int32_t to,
                        std::string_view& derniere);
// The last record in key order of an account whose records are held in memory.
std::string_view DerniereTenue(CgFile file, std::string_view ncpc);

// Adds the monthly records of `ncpc` in [from, to] that pass the analytic selection. Leaves the
// file's buffers holding the last record read.
Somme Walk(CgData& d, CgFile file, CgIndex index, const std::string& ncpc, bool analytic,
           std::int32_t from, std::int32_t to, const SelectionAna& ana) {
  Somme s;
  auto add = [&](double debit, double credit) {
    s.debit = AuCent(s.debit + debit);
    s.credit = AuCent(s.credit + credit);
    s.counted = true;
  };
  // From the totals of the whole chart, added at once, when a whole-chart run holds the file.
  if (!ana.active) {
    std::string_view derniere;
    if (const Somme* t = SommeTenue(file, ncpc, from, to, derniere)) {
      if (derniere.empty()) return s;
      d.FillFrom(file, derniere);
      return *t;
    }
  }
  // From the records decoded in memory when a whole-chart run holds them.
  const LectureGroupee::Mois* begin = nullptr;
  const LectureGroupee::Mois* end = nullptr;
  if (LectureGroupee::MoisCompte(file, ncpc, begin, end)) {
    if (begin == end) return s;
    for (const LectureGroupee::Mois* m = begin; m != end; ++m) {
      if (m->jour < from || m->jour > to) continue;
      if (ana.active && (!analytic || !ana.Contient(std::string_view(m->code, 2)))) continue;
      if (m->nul) continue;
      add(m->debit, m->credit);
    }
    d.FillFrom(file, DerniereTenue(file, ncpc));
    return s;
  }
  // Else through the index, record by record.
  const std::vector<std::int32_t> records = NumerosDePrefixe(d.NBa(index), ncpc);
  if (records.empty()) return s;
  std::string rec;
  for (std::int32_t e : records) {
    RecordFileService().LireFichier(d.NF(file), e, rec);
    if (rec.size() < pcm::kUsed) rec.resize(pcm::kUsed, ' ');
    const std::string_view r = rec;
    const std::int32_t day = PremierJour(CgPlace::ANNEEPCM.In(r), CgPlace::MOISPCM.In(r));
    if (day < from || day > to) continue;
    if (ana.active && (!analytic || !ana.Contient(CgPlace::CAIPCM.In(r)))) continue;
    const double debit = KyNbCh::CVD(CgPlace::DEBITPCM.In(r));
    const double credit = KyNbCh::CVD(CgPlace::CREDITPCM.In(r));
    if (KyNbCh::Zero(debit, 2) && KyNbCh::Zero(credit, 2)) continue;
    add(debit, credit);
  }
  d.FillFrom(file, rec);
  return s;
}

// The first eight bytes of a text as one number that orders as the bytes do.
std::uint64_t Gros(std::string_view b) {
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    k = k << 8 | (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
  }
  return k;
}
// Bytes 8 and 9 of an account number.
std::uint64_t Queue(std::string_view b) {
  auto at = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
  return static_cast<std::uint64_t>(at(8)) << 8 | at(9);
}

struct Compte {
  std::uint64_t gros = 0, queue = 0;  // the account number (10 bytes)
  std::uint32_t debut = 0, fin = 0;   // its records in `mois`
  // Its last record in key order (the last in the file among equal keys), whose bytes are kept.
  std::uint64_t cleDerniere = 0;
  std::int32_t derniere = 0;
  std::uint32_t nombre = 0;      // its records
  std::uint32_t irregulier = 0;  // not regular: where its keys begin in `cles`
  // Regular: every record of the same year and code, each of another month (1 to 12, bit m of
  // `masque`), so that a record's place in key order is the number of months before its own.
  std::uint64_t base = 0;  // the key less its month
  std::uint16_t masque = 0;
  std::uint16_t vus = 0;  // the months decoded by the pass in hand
  bool regulier = true;
};

// An account number (10 bytes) as two numbers.
struct NumeroCompte {
  std::uint64_t gros = 0, queue = 0;
  bool operator==(const NumeroCompte&) const = default;
  bool operator<(const NumeroCompte& o) const {
    return gros != o.gros ? gros < o.gros : queue < o.queue;
  }
};
struct HacheNumero {
  std::size_t operator()(const NumeroCompte& n) const {
    std::uint64_t h = n.gros * 0x9E3779B97F4A7C15ull ^ (n.queue + 0x632BE59BD9B4E019ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
};

// The storage of the files held in memory, in huge pages: a fresh process touches the few
// megabytes of a run in a few faults rather than one a page. Kept from one run to the next
// (cleared, not freed), so that a later run touches nothing new.
HugePageArena g_memoire;
std::pmr::memory_resource* Memoire() { return &g_memoire; }

// One file held in memory. The storage is kept from one run to the next (cleared, not freed),
// so that a run does not pay again for fresh pages.
struct Instantane {
  bool actif = false;
  CgFile file = CgFile::Pc;
  std::int32_t unit = 0, count = 0;
  // The chart: every record; monthly totals: none (read by slices).
  std::pmr::vector<char> bytes{Memoire()};
  bool entier = false;  // `bytes` holds the whole file
  // Monthly totals only: every live record decoded, grouped by account, each account's records
  // in the order of the primary key (year, month, code); the accounts, in the order first met in
  // the file, with their slice of records (the slices in number order), found by their number
  // through `cases`.
  bool mensuel = false;
  std::pmr::vector<LectureGroupee::Mois> mois{Memoire()};
  std::pmr::vector<Compte> comptes{Memoire()};
  // Open addressing: 1 + index in `comptes`, 0 when free.
  std::pmr::vector<std::uint32_t> cases{Memoire()};
  // The last record of each account (by index in `comptes`), in a row.
  std::pmr::vector<char> dernieres{Memoire()};
  // The keys (year, month and code) of the records of the accounts that are not regular, each
  // account's in a row, to put them in key order.
  std::pmr::vector<std::uint64_t> cles{Memoire()};
  // The layout above was made (and is tried again by the next run), for records of that length;
  // the live records it holds.
  bool disposee = false;
  std::int32_t uniteDisposee = 0;
  std::uint32_t vivants = 0;
  // Scratch.
  std::pmr::vector<std::uint32_t> ordreComptes{Memoire()};  // indexes in `comptes`, in number order
  // The first run's records in file order: each one's account (then its place in `mois`) and key.
  std::pmr::vector<std::uint32_t> places{Memoire()};
  std::pmr::vector<std::uint64_t> clesLues{Memoire()};
  // The totals of each account (by index in `comptes`) over the period last asked for.
  std::pmr::vector<Somme> sommes{Memoire()};
  bool sommesFaites = false;
  std::int32_t sommesDe = 0, sommesA = 0;
};

constexpr std::uint32_t kSupprime = 0xFFFFFFFFu;

// The index in `comptes` of an account number, added (with no record yet) when new.
std::uint32_t Identifiant(Instantane& i, const NumeroCompte& n) {
  std::size_t mask = i.cases.size() - 1;
  for (std::size_t h = HacheNumero()(n) & mask;; h = (h + 1) & mask) {
    const std::uint32_t c = i.cases[h];
    if (c == 0) {
      const auto id = static_cast<std::uint32_t>(i.comptes.size());
      i.comptes.push_back({n.gros, n.queue, 0, 0});
      i.cases[h] = id + 1;
      if (i.comptes.size() * 2 > i.cases.size()) {  // half full: twice as many places
        i.cases.assign(i.cases.size() * 2, 0);
        mask = i.cases.size() - 1;
        for (std::uint32_t k = 0; k < i.comptes.size(); ++k) {
          std::size_t g = HacheNumero()({i.comptes[k].gros, i.comptes[k].queue}) & mask;
          while (i.cases[g] != 0) g = (g + 1) & mask;
          i.cases[g] = k + 1;
        }
      }
      return id;
    }
    const Compte& x = i.comptes[c - 1];
    if (x.gros == n.gros && x.queue == n.queue) return c - 1;
  }
}

// The index in `comptes` of an account number; kSupprime when it has no record.
std::uint32_t Cherche(const Instantane& i, const NumeroCompte& n) {
  const std::size_t mask = i.cases.size() - 1;
  for (std::size_t h = HacheNumero()(n) & mask;; h = (h + 1) & mask) {
    const std::uint32_t c = i.cases[h];
    if (c == 0) return kSupprime;
    const Compte& x = i.comptes[c - 1];
    if (x.gros == n.gros && x.queue == n.queue) return c - 1;
  }
}

// The account number of a record (its ten bytes) as two numbers.
NumeroCompte NumeroDe(const char* r) {
  r += pcm::kAccount;
  std::uint64_t gros = 0;
  std::memcpy(&gros, r, 8);
  if constexpr (std::endian::native == std::endian::little) gros = __builtin_bswap64(gros);
  return {gros, static_cast<std::uint64_t>(static_cast<unsigned char>(r[8])) << 8 |
                    static_cast<unsigned char>(r[9])};
}

// The key of a monthly record (year, month and code, in the order of the key), and its month
// (1 to 12; 0 when the month is not one).
std::uint64_t CleDe(const char* r) {
  std::uint64_t ym = 0;
  for (std::size_t b = pcm::kYear; b < CgPlace::MOISPCM.end(); ++b) {
    ym = ym << 8 | static_cast<unsigned char>(r[b]);
  }
  return ym << 16 | static_cast<std::uint64_t>(static_cast<unsigned char>(r[pcm::kCode])) << 8 |
         static_cast<unsigned char>(r[pcm::kCode + 1]);
}
constexpr std::uint64_t kBitsMois = 0xFFFF0000ull;  // the month's two digits in a key
// The number of bits set in x, below 2^16.
std::uint32_t Bits(std::uint32_t x) {
  x = x - (x >> 1 & 0x5555u);
  x = (x & 0x3333u) + (x >> 2 & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}
unsigned MoisDe(const char* r) {
  const unsigned a = static_cast<unsigned char>(r[pcm::kMonth]) - '0';
  const unsigned b = static_cast<unsigned char>(r[pcm::kMonth + 1]) - '0';
  if (a > 9 || b > 9) return 0;
  const unsigned m = a * 10 + b;
  return m <= 12 ? m : 0;
}
// The month of a key (of a record whose month is one).
unsigned MoisDeCle(std::uint64_t cle) {
  return static_cast<unsigned>(((cle >> 24 & 0xFF) - '0') * 10 + ((cle >> 16 & 0xFF) - '0'));
}

// The records of a file read by slices of about kTranche bytes into one buffer, kept from one run
// to the next and shared by every reading: f(e, record) for each, in file order. Nothing of the
// file stays in memory but the slice: a fresh process does not pay for the pages of a copy of
// the whole file.
constexpr std::size_t kTranche = std::size_t{64} << 10;
std::string g_tranche;
template <class F>
void ParTranches(std::int16_t canal, std::int32_t count, std::int32_t unit, F f) {
  std::string& tranche = g_tranche;
  const std::int32_t par = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(kTranche / static_cast<std::size_t>(unit)));
  RecordFileService rf;
  for (std::int32_t e = 1; e <= count; e += par) {
    const std::int32_t n = std::min(par, count - e + 1);
    rf.LireFichiers(canal, e, n, tranche);
    for (std::int32_t k = 0; k < n; ++k) {
      f(e + k, tranche.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(unit));
    }
  }
}

// Decodes every live monthly record and groups them by account in key order. The first run (or
// one whose layout no longer holds) reads the file once, in its order (Saisit): it finds each
// record's account, counts the records of each and decodes each record at the end of `mois`,
// keeping its account and key beside it; each account is then given its slice of `mois`, the
// slices in number order, and the records are moved to their places: a regular account's record
// to its place in key order, another's to the next place, such a slice being put in key order
// last by insertion, which keeps records of equal keys in file order. The bytes of each account's
// last record in key order are kept. A later run tries the layout of the run before (kept with
// the storage), reading the file once again (Range): each record is decoded straight into its
// place, and the file is checked to hold exactly the records of the layout (each of a known
// account, each month of a regular account once, every place filled); when it does not, the
// file is read again as the first run reads it.

// The first day of a record's month, from a few (year, month) already met.
class PremiersJours {
 public:
  std::int32_t De(const char* r, std::uint64_t cle) {
    const std::uint64_t ym = cle >> 16;
    static_assert(kJours == 64);  // the top six bits of the product
    Jour& j = jours_[(ym * 0x9E3779B97F4A7C15ull) >> 58];
    if (!j.connu || j.ym != ym) {
      j = Jour{true, ym,
               PremierJour(std::string_view(r + pcm::kYear, CgPlace::ANNEEPCM.size()),
                           std::string_view(r + pcm::kMonth, CgPlace::MOISPCM.size()))};
    }
    return j.jour;
  }

 private:
  struct Jour {
    bool connu = false;
    std::uint64_t ym = 0;
    std::int32_t jour = 0;
  };
  static constexpr std::size_t kJours = 64;
  Jour jours_[kJours];
};

[[gnu::always_inline]] inline void Decode(const char* r, std::uint64_t cle, PremiersJours& jours,
                                          LectureGroupee::Mois& m) {
  m.jour = jours.De(r, cle);
  m.debit = LectureGroupee::Montant(r + pcm::kDebit);
  m.credit = LectureGroupee::Montant(r + pcm::kCredit);
  m.nul = NulAuCent(m.debit) && NulAuCent(m.credit);
  m.code[0] = r[pcm::kCode];
  m.code[1] = r[pcm::kCode + 1];
}

// The place of a regular account's record of month m, in its slice: the months before its own.
std::uint32_t PlaceReguliere(const Compte& c, unsigned m) {
  return c.debut + Bits(static_cast<std::uint32_t>(c.masque & ((1u << m) - 1)));
}

// The records of each account that is not regular, in key order (stable).
void TrieIrreguliers(Instantane& i) {
  LectureGroupee::Mois* const mois = i.mois.data();
  for (const Compte& c : i.comptes) {
    if (c.regulier) continue;
    LectureGroupee::Mois* b = mois + c.debut;
    std::uint64_t* k = i.cles.data() + c.irregulier;
    const std::uint32_t n = c.fin - c.debut;
    for (std::uint32_t x = 1; x < n; ++x) {
      if (!(k[x] < k[x - 1])) continue;
      const LectureGroupee::Mois m = b[x];
      const std::uint64_t cle = k[x];
      std::uint32_t y = x;
      for (; y > 0 && cle < k[y - 1]; --y) {
        b[y] = b[y - 1];
        k[y] = k[y - 1];
      }
      b[y] = m;
      k[y] = cle;
    }
  }
}

constexpr std::uint32_t kPlace = 0xFFFFFFFFu;  // a record already moved to its place

// `attendus`: about how many accounts the file holds (the chart's records), so that the table of
// accounts is taken once at its size rather than grown, each growth touching fresh pages.
void Saisit(Instantane& i, std::int16_t canal, std::size_t attendus) {
  i.disposee = false;
  const auto unit = static_cast<std::size_t>(i.unit);  // 34 bytes at least
  const auto count = static_cast<std::size_t>(i.count);
  const std::size_t prevus = std::min(attendus, count) + 1;
  i.comptes.clear();
  i.comptes.reserve(prevus);
  i.cases.assign(std::max<std::size_t>(i.cases.size(), 1024), 0);
  i.mois.resize(count);
  i.places.resize(count);
  i.clesLues.resize(count);
  i.dernieres.resize(prevus * unit);
  PremiersJours jours;
  std::uint32_t live = 0;
  ParTranches(canal, i.count, i.unit, [&](std::int32_t e, const char* r) {
    if (EstSupprime(std::string_view(r, pcm::kUsed))) return;
    const std::uint32_t id = Identifiant(i, NumeroDe(r));
    if ((id + 1) * unit > i.dernieres.size()) i.dernieres.resize(2 * (id + 1) * unit);
    Compte& c = i.comptes[id];
    const std::uint64_t cle = CleDe(r);
    const std::uint64_t sansMois = cle & ~kBitsMois;
    const unsigned m = MoisDe(r);
    if (c.nombre == 0) c.base = sansMois;
    if (m == 0 || sansMois != c.base || (c.masque >> m & 1u) != 0) {
      c.regulier = false;
    } else {
      c.masque = static_cast<std::uint16_t>(c.masque | 1u << m);
    }
    ++c.nombre;
    if (c.derniere == 0 || cle >= c.cleDerniere) {
      c.derniere = e;
      c.cleDerniere = cle;
      std::memcpy(i.dernieres.data() + id * unit, r, unit);
    }
    Decode(r, cle, jours, i.mois[live]);
    i.places[live] = id;
    i.clesLues[live] = cle;
    ++live;
  });
  // The slices in number order, as a walk over the chart asks for them.
  i.ordreComptes.resize(i.comptes.size());
  for (std::uint32_t a = 0; a < i.ordreComptes.size(); ++a) i.ordreComptes[a] = a;
  std::sort(i.ordreComptes.begin(), i.ordreComptes.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Compte& x = i.comptes[a];
    const Compte& y = i.comptes[b];
    return x.gros != y.gros ? x.gros < y.gros : x.queue < y.queue;
  });
  std::uint32_t debut = 0, irreguliers = 0;
  for (const std::uint32_t a : i.ordreComptes) {
    Compte& c = i.comptes[a];
    if (!c.regulier) {
      c.irregulier = irreguliers;
      irreguliers += c.nombre;
    }
    c.debut = debut;
    debut += c.nombre;
    c.fin = c.debut;  // the next place of an account that is not regular
  }
  // Each record's place, in file order, then each moved there along the cycles of the moves.
  i.cles.resize(irreguliers);
  for (std::uint32_t k = 0; k < live; ++k) {
    Compte& c = i.comptes[i.places[k]];
    const std::uint64_t cle = i.clesLues[k];
    if (c.regulier) {
      i.places[k] = PlaceReguliere(c, MoisDeCle(cle));
    } else {
      i.cles[c.irregulier + (c.fin - c.debut)] = cle;
      i.places[k] = c.fin++;
    }
  }
  for (Compte& c : i.comptes) c.fin = c.debut + c.nombre;
  LectureGroupee::Mois* const mois = i.mois.data();
  for (std::uint32_t k = 0; k < live; ++k) {
    if (i.places[k] == kPlace) continue;
    LectureGroupee::Mois porte = mois[k];
    std::uint32_t vers = i.places[k];
    i.places[k] = kPlace;
    while (vers != k) {
      std::swap(porte, mois[vers]);
      const std::uint32_t suivant = i.places[vers];
      i.places[vers] = kPlace;
      vers = suivant;
    }
    mois[k] = porte;
  }
  TrieIrreguliers(i);
  i.mois.resize(live);
  i.dernieres.resize(i.comptes.size() * unit);
  i.vivants = live;
  i.uniteDisposee = i.unit;
  i.disposee = true;
}

bool Range(Instantane& i, std::int16_t canal) {
  const auto unit = static_cast<std::size_t>(i.unit);  // 34 bytes at least
  for (Compte& c : i.comptes) {
    c.fin = c.regulier ? c.debut + c.nombre : c.debut;  // else the next place
    c.vus = 0;
    c.derniere = 0;
    c.cleDerniere = 0;
  }
  PremiersJours jours;
  std::uint32_t decodes = 0;
  bool coherent = true;
  ParTranches(canal, i.count, i.unit, [&](std::int32_t e, const char* r) {
    if (!coherent || EstSupprime(std::string_view(r, pcm::kUsed))) return;
    const std::uint32_t id = Cherche(i, NumeroDe(r));
    if (id == kSupprime) {
      coherent = false;
      return;
    }
    Compte& c = i.comptes[id];
    const unsigned mois = MoisDe(r);
    if (c.regulier ? mois == 0 || (c.masque >> mois & 1u) == 0 || (c.vus >> mois & 1u) != 0 ||
                         (CleDe(r) & ~kBitsMois) != c.base
                   : c.fin >= c.debut + c.nombre) {
      coherent = false;
      return;
    }
    ++decodes;
    if (c.regulier) c.vus = static_cast<std::uint16_t>(c.vus | 1u << mois);
    const std::uint32_t place = c.regulier ? PlaceReguliere(c, mois) : c.fin++;
    LectureGroupee::Mois& m = i.mois[place];
    const std::uint64_t cle = CleDe(r);
    if (!c.regulier) i.cles[c.irregulier + (place - c.debut)] = cle;
    if (c.derniere == 0 || cle >= c.cleDerniere) {
      c.derniere = e;
      c.cleDerniere = cle;
      std::memcpy(i.dernieres.data() + id * unit, r, unit);
    }
    Decode(r, cle, jours, m);
  });
  if (!coherent || decodes != i.vivants) return false;
  // Every place filled: no record of the layout is missing.
  for (const Compte& c : i.comptes) {
    if (c.regulier ? c.vus != c.masque : c.fin != c.debut + c.nombre) return false;
  }
  TrieIrreguliers(i);
  return true;
}

void Classe(Instantane& i, std::int16_t canal, std::size_t attendus) {
  i.mensuel = true;
  i.sommesFaites = false;
  if (i.disposee && i.uniteDisposee == i.unit && Range(i, canal)) return;
  Saisit(i, canal, attendus);
}

// The totals of every account over [from, to], with no analytic selection, each added as the
// walk adds them. Each addition waits on the one before it (rounded to the cent in between):
// four accounts are added side by side, their additions overlapping.
void Sommes(Instantane& i, std::int32_t from, std::int32_t to) {
  i.sommes.resize(i.comptes.size());
  const LectureGroupee::Mois* const mois = i.mois.data();
  constexpr std::size_t kCote = 4;
  const std::size_t n = i.ordreComptes.size();
  for (std::size_t k = 0; k < n; k += kCote) {
    const std::size_t lanes = std::min(kCote, n - k);
    const LectureGroupee::Mois* m[kCote] = {};
    const LectureGroupee::Mois* f[kCote] = {};
    Somme s[kCote];
    for (std::size_t l = 0; l < lanes; ++l) {
      const Compte& c = i.comptes[i.ordreComptes[k + l]];
      m[l] = mois + c.debut;
      f[l] = mois + c.fin;
    }
    for (bool encore = true; encore;) {
      encore = false;
      for (std::size_t l = 0; l < lanes; ++l) {
        if (m[l] == f[l]) continue;
        const LectureGroupee::Mois& x = *m[l]++;
        encore = encore || m[l] != f[l];
        if (x.jour < from || x.jour > to || x.nul) continue;
        s[l].debit = AuCent(s[l].debit + x.debit);
        s[l].credit = AuCent(s[l].credit + x.credit);
        s[l].counted = true;
      }
    }
    for (std::size_t l = 0; l < lanes; ++l) i.sommes[i.ordreComptes[k + l]] = s[l];
  }
  i.sommesFaites = true;
  i.sommesDe = from;
  i.sommesA = to;
}

constexpr std::size_t kMaxSnapshot = 64u << 20;  // bytes of one file kept in memory
// What the storage may have outgrown beyond as much again as it holds, before it is laid out anew.
constexpr std::size_t kMarge = std::size_t{256} << 10;
int g_depth = 0;
Instantane g_files[3];   // Pcm, Pch, Pc; those of the current run are `actif`
bool g_lecture = false;  // a run holds files

}  // namespace

LectureGroupee::LectureGroupee(CgData& d) {
  if (g_depth++ > 0) return;
  g_lecture = true;
  // The indexes the run searches (the chart's numbers and titles, the budgets) are read from
  // the disk once, at the moment the files below are.
  BeginReadRun();
  try {
    // What the storage outgrew, run after run, is not reused: past as much again as it holds,
    // everything is given back (each container of the storage freed, none keeping its memory)
    // and laid out anew by this run in the memory already touched.
    if (g_memoire.Taken() > 2 * g_memoire.Live() + kMarge) {
      for (Instantane& i : g_files) i = Instantane{};
      g_memoire.Release();
    }
    RecordFileService rf;
    const std::int16_t pc = d.NF(CgFile::Pc);
    const auto comptes = static_cast<std::size_t>(std::max(0, pc != 0 ? rf.NbEnr(pc) : 0));
    const CgFile files[] = {CgFile::Pcm, CgFile::Pch, CgFile::Pc};
    for (int n = 0; n < 3; ++n) {
      Instantane& i = g_files[n];
      i.actif = false;
      i.mensuel = false;
      i.file = files[n];
      const std::int16_t c = d.NF(i.file);
      if (c == 0) continue;
      i.unit = rf.LongEnr(c);
      i.count = rf.NbEnr(c);
      i.entier = false;
      if (i.unit <= 0 || static_cast<std::size_t>(i.count) * i.unit > kMaxSnapshot) continue;
      if (i.file == CgFile::Pc) {
        // By slices into the storage of the run (the record-file service reads into its own
        // texts).
        const auto unit = static_cast<std::size_t>(i.unit);
        i.bytes.resize(static_cast<std::size_t>(i.count) * unit);
        char* const to = i.bytes.data();
        ParTranches(c, i.count, i.unit, [&](std::int32_t e, const char* r) {
          std::memcpy(to + static_cast<std::size_t>(e - 1) * unit, r, unit);
        });
        i.entier = true;
      } else {
        if (i.unit < static_cast<std::int32_t>(pcm::kUsed)) continue;
        Classe(i, c, comptes);
      }
      i.actif = true;
    }
  } catch (...) {
    Fin();
    throw;
  }
}

LectureGroupee::~LectureGroupee() { Fin(); }

void LectureGroupee::Fin() {
  if (--g_depth > 0) return;
  g_lecture = false;
  for (Instantane& i : g_files) i.actif = false;
  EndReadRun();
}

namespace {

std::string_view Derniere(const Instantane& i, std::uint32_t id) {
  const auto unit = static_cast<std::size_t>(i.unit);
  return std::string_view(i.dernieres.data() + id * unit, unit);
}

const Somme* SommeTenue(CgFile file, std::string_view ncpc, std::int32_t from, std::int32_t to,
                        std::string_view& derniere) {
  static const Somme kAucune;
  for (Instantane& i : g_files) {
    if (!i.actif || i.file != file || !i.mensuel) continue;
    derniere = {};
    const std::uint32_t id = Cherche(i, NumeroCompte{Gros(ncpc), Queue(ncpc)});
    if (id == kSupprime || i.comptes[id].debut == i.comptes[id].fin) return &kAucune;
    if (!i.sommesFaites || i.sommesDe != from || i.sommesA != to) Sommes(i, from, to);
    derniere = Derniere(i, id);
    return &i.sommes[id];
  }
  return nullptr;
}

std::string_view DerniereTenue(CgFile file, std::string_view ncpc) {
  for (const Instantane& i : g_files) {
    if (!i.actif || i.file != file || !i.mensuel) continue;
    const std::uint32_t id = Cherche(i, NumeroCompte{Gros(ncpc), Queue(ncpc)});
    if (id != kSupprime) return Derniere(i, id);
  }
  return {};
}

}  // namespace

bool LectureGroupee::MoisCompte(CgFile f, std::string_view ncpc, const Mois*& begin,
                                const Mois*& end) {
  for (const Instantane& i : g_files) {
    if (!i.actif || i.file != f || !i.mensuel) continue;
    const std::uint32_t id = Cherche(i, NumeroCompte{Gros(ncpc), Queue(ncpc)});
    begin = end = i.mois.data();
    if (id != kSupprime) {
      begin = i.mois.data() + i.comptes[id].debut;
      end = i.mois.data() + i.comptes[id].fin;
    }
    return true;
  }
  return false;
}

std::size_t LectureGroupee::MemoirePrise() { return g_memoire.Taken(); }

double LectureGroupee::Montant(const char* packed) {
  // Seven bytes of mantissa, least significant first, the sign in the top bit of the seventh;
  // the eighth the exponent, biased by 129.
  std::uint64_t w = 0;
  std::memcpy(&w, packed, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  constexpr double kEchelle = 36028797018964000.0;  // the mantissa's scale (2^55 + 32)
  constexpr double kPlusPetit = 3.4E-38;            // below this, zero
  const auto x = static_cast<std::int64_t>(w >> 56);
  const double p = std::bit_cast<double>(static_cast<std::uint64_t>(x - 129 + 1023) << 52);
  double v = p * (static_cast<double>(w & 0x007FFFFFFFFFFFFFull) / kEchelle + 1);
  if ((w >> 55 & 1) != 0) v = -v;
  return std::fabs(v) <= kPlusPetit ? 0.0 : v;
}

std::string_view LectureGroupee::Vue(CgFile f, std::int32_t e) {
  for (const Instantane& i : g_files) {
    if (!i.actif || !i.entier || i.file != f || e < 1 || e > i.count) continue;
    return std::string_view(i.bytes.data() + static_cast<std::size_t>(e - 1) * i.unit,
                            static_cast<std::size_t>(i.unit));
  }
  return {};
}

void LectureGroupee::Lit(CgData& d, CgFile f, std::int32_t e, std::string& record) {
  for (const Instantane& i : g_files) {
    if (!i.actif || !i.entier || i.file != f || e < 1 || e > i.count) continue;
    record.assign(i.bytes.data() + static_cast<std::size_t>(e - 1) * i.unit,
                  static_cast<std::size_t>(i.unit));
    return;
  }
  RecordFileService().LireFichier(d.NF(f), e, record);
}

void LectureGroupee::Charge(CgData& d, CgFile f, std::int32_t e) {
  if (!g_lecture) {
    d.Lire(f, e);
    return;
  }
  const std::string_view held = Vue(f, e);
  if (!held.empty()) {
    d.FillFrom(f, held);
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

namespace {

// The day number of the exercise's first day (0 when the company has none).
std::int32_t DebutExercice() { return std::atoi(KyDec().ODebExer().c_str()); }

// The totals of an account or title from its number, analytic flag and prior-year opening
// balance, as its Pc fields hold them.
CumulsCompte Cumuls(CgData& d, std::string_view NCPC, std::string_view CPTANA,
                    std::string_view SOLDEAN1, const PeriodeCumul& p, const SelectionAna& ana) {
  CumulsCompte c;
  const std::string ncpc = FitLeft(NCPC, CgLargeur::NCPC);
  const bool analytic = CPTANA == "O";
  // Months before the exercise (a closed year, whose monthly totals left with the closing) are
  // read from the history when the exercise's file holds none of them for the account.
  Somme hist;
  if (const std::int32_t debExer = DebutExercice(); debExer > 0 && p.NoDebPer < debExer) {
    const std::int32_t finAvant = std::min(p.NoFinPer, debExer - 1);
    if (!Walk(d, CgFile::Pcm, CgIndex::Pcm, ncpc, analytic, p.NoDebPer, finAvant, ana).counted) {
      hist = Walk(d, CgFile::Pch, CgIndex::Pch, ncpc, analytic, p.NoDebPer, finAvant, ana);
    }
  }
  const Somme cur = Walk(d, CgFile::Pcm, CgIndex::Pcm, ncpc, analytic, p.NoDebPer, p.NoFinPer, ana);
  c.CumD = AuCent(cur.debit + hist.debit);
  c.CumC = AuCent(cur.credit + hist.credit);
  c.MvtPer = cur.counted || hist.counted;
  if (p.AvecN1) {
    const Somme prior =
        Walk(d, CgFile::Pch, CgIndex::Pch, ncpc, analytic, p.NoDebPerN1, p.NoFinPerN1, ana);
    c.MvtPer = c.MvtPer || prior.counted;
    c.SoldeN1 = KyNbCh::FA(prior.debit - prior.credit, 2);
  }
  c.SoldePer = KyNbCh::FA(c.CumD - c.CumC, 2);
  c.AN1NonNul = !KyNbCh::Zero(SOLDEAN1.size() >= 8 ? KyNbCh::CVD(SOLDEAN1) : 0.0, 2);
  return c;
}

// Where a field of the chart record lies, and its bytes in a record as the buffers take them.
struct PlaceChamp {
  std::size_t at = 0, width = 0;
  std::string_view Dans(std::string_view enr) const {
    if (at >= enr.size()) return {};
    return enr.substr(at, std::min(width, enr.size() - at));
  }
};
struct ChampsPc {
  PlaceChamp NCPC, NOMPC, CPTIT, CPTANA, SOLDEAN1;
};
const ChampsPc& Champs() {
  static const ChampsPc champs = [] {
    ChampsPc c;
    for (const CgField& f : CgDesc(CgFile::Pc).fields) {
      const PlaceChamp place{static_cast<std::size_t>(f.pos - 1),
                             static_cast<std::size_t>(f.width)};
      if (f.buffer == &CgBuffers::NCPC) c.NCPC = place;
      if (f.buffer == &CgBuffers::NOMPC) c.NOMPC = place;
      if (f.buffer == &CgBuffers::CPTIT) c.CPTIT = place;
      if (f.buffer == &CgBuffers::CPTANA) c.CPTANA = place;
      if (f.buffer == &CgBuffers::SOLDEAN1) c.SOLDEAN1 = place;
    }
    return c;
  }();
  return champs;
}

}  // namespace

std::string_view FichePc::NCPC() const { return Champs().NCPC.Dans(enr); }
std::string_view FichePc::NOMPC() const { return Champs().NOMPC.Dans(enr); }
std::string_view FichePc::CPTIT() const { return Champs().CPTIT.Dans(enr); }
std::string_view FichePc::CPTANA() const { return Champs().CPTANA.Dans(enr); }
std::string_view FichePc::SOLDEAN1() const { return Champs().SOLDEAN1.Dans(enr); }

CumulsCompte CumulsPeriode(CgData& d, const PeriodeCumul& p, const SelectionAna& ana) {
  return Cumuls(d, d.buf.NCPC, d.buf.CPTANA, d.buf.SOLDEAN1, p, ana);
}

CumulsCompte CumulsPeriode(CgData& d, const FichePc& pc, const PeriodeCumul& p,
                           const SelectionAna& ana) {
  return Cumuls(d, pc.NCPC(), pc.CPTANA(), pc.SOLDEAN1(), p, ana);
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
  const std::string key =
      title ? TrimBlanksEnd(ncpc)
            : (ncpc + std::string(CgLargeur::NCPC, ' ')).substr(0, CgLargeur::NCPC);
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
  const std::vector<std::int32_t> records = NumerosDePrefixe(d.NBa(CgIndex::Budget), key);
  SystemFileService sfs;
  KyBa ba;
  bool reread = false;
  for (std::int32_t e : records) {
    d.Lire(CgFile::Budget, e);
    const std::string number = d.buf.NCBUD;
    const std::string code = d.buf.CAIBUD;
    std::string split = TrimBlanksEnd(d.buf.LMOISBUD);
    if (split.empty() || split.back() != ']') split += "]";
    const bool isOwn = TrimBlanksEnd(number) == TrimBlanksEnd(key);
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
      const double a = std::strtod(TrimBlanksEnd(x).c_str(), nullptr);
      BudPer = KyNbCh::FA(sense == "D" ? BudPer + a : BudPer - a, 2);
      if (isOwn) BudPropre = KyNbCh::FA(sense == "D" ? BudPropre + a : BudPropre - a, 2);
    }
  }
  if (reread && own > 0) d.Lire(CgFile::Pc, own);
  MtNonNul = !(CumD == 0 && CumC == 0 && BudPer == 0 && BudPropre == 0);
}

std::vector<std::int32_t> NumerosDePrefixe(std::int16_t nba, const std::string& prefix) {
  KyBa ba;
  std::vector<std::int32_t> r;
  std::string key = prefix;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.RGen(nba, key, e, st);
  while (st != StatutBa::Absent && key.compare(0, prefix.size(), prefix) == 0) {
    r.push_back(e);
    ba.Suiv(nba, key, e, st);
  }
  return r;
}

}  // namespace ky

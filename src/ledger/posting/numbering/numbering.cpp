// Packing of order and movement numbers, the next free numbers of a journal, and the label lines
// of a movement.
#include "ledger/posting/numbering/numbering.h"

#include <cmath>
#include <unordered_map>

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

namespace {

constexpr std::int16_t kAnoDepassement = 53;

// The leading number of a text as the ordinary conversion reads it: blanks first, a sign, digits,
// one decimal point and its digits; 0 when there is none.
double LeadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
      v += (s[i] - '0') * scale;
  }
  return negative ? -v : v;
}

// Rounded to a whole number, halves to the even number.
std::int64_t Whole(const std::string& s) {
  const double r = std::nearbyint(LeadingNumber(s));
  if (r > 9.0e15) return static_cast<std::int64_t>(9.0e15);
  if (r < -9.0e15) return static_cast<std::int64_t>(-9.0e15);
  return static_cast<std::int64_t>(r);
}

// The packed value into a destination that keeps its own length.
void Place(const std::string& packed, std::string& dest) {
  if (!dest.empty()) dest = FitLeft(packed, dest.size());
}

std::string Journal6(const CgData& d) { return KyNbCh::FCG(d.buf.CODJA, CgLargeur::CODJA); }

// The last Ecrno key that begins with `prefix`, asked of the index; "" when none.
std::string SearchLastKeyWith(CgData& d, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  bool exist = false, infr = false;
  ba.RGenDCle(d.NBa(CgIndex::Ecrno), k, 0, exist, infr);
  return exist ? k : std::string();
}

constexpr std::size_t kJournal = CgLargeur::CODJAM, kOrder = CgLargeur::ORDM;

// The places of the order and of the movement number in a key of the movements' journal index.
struct EcrnoPlaces {
  layout::Place order = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::ORDM);
  layout::Place mvt = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::NOMVTM);
};
const EcrnoPlaces& Ecrno() {
  static const EcrnoPlaces places;
  return places;
}

// What CalOrdEcr keeps for the length of an update: the journal-order index it was kept for,
// what the record-file service said of it then, and each journal's highest key ("" when the
// journal has none).
struct KeptOrder {
  bool on = true;
  bool valid = false;
  std::int16_t tree = 0;
  std::uint64_t generation = 0, declarations = 0, changes = 0;
  std::unordered_map<std::string, std::string> last;

  void Forget() {
    valid = false;
    last.clear();
  }
  // True when what is kept answers for tree: the same update, channels and declarations, and no
  // unit of the index written since it was last told of. Otherwise everything is forgotten,
  // and kept again from now on when inside an update.
  bool Holds(std::int16_t t) {
    const bool inside = on && RecordFileService::WriteBackActive() && t != 0;
    if (inside && valid && tree == t && generation == RecordFileService::Generation() &&
        declarations == RecordFileService::DeclarationsVersion() &&
        changes == RecordFileService::Changes(t)) {
      return true;
    }
    Forget();
    if (!inside) return false;
    valid = true;
    tree = t;
    generation = RecordFileService::Generation();
    declarations = RecordFileService::DeclarationsVersion();
    changes = RecordFileService::Changes(t);
    return true;
  }
};

KeptOrder& Order() {
  static KeptOrder k;
  return k;
}

// The last Ecrno key that begins with `prefix` (a journal, or a journal and an order number);
// "" when none. Inside an update the journal's highest key is kept: it answers for the journal,
// and for an entry of the journal at or above its highest order number.
std::string LastKeyWith(CgData& d, const std::string& prefix) {
  const std::int16_t tree = d.NBa(CgIndex::Ecrno);
  KeptOrder& k = Order();
  if ((prefix.size() != kJournal && prefix.size() != kJournal + kOrder) || !k.Holds(tree)) {
    return SearchLastKeyWith(d, prefix);
  }
  auto [it, added] = k.last.try_emplace(prefix.substr(0, kJournal));
  if (added) it->second = SearchLastKeyWith(d, it->first);
  const std::string& last = it->second;
  if (prefix.size() == kJournal) return last;
  // Every key of the journal is at most its last one: an entry above it has no key, the last
  // entry's last key is the journal's.
  if (last.size() < prefix.size() || last.compare(0, prefix.size(), prefix) < 0) return {};
  if (last.compare(0, prefix.size(), prefix) == 0) return last;
  return SearchLastKeyWith(d, prefix);
}

}  // namespace

std::string PackOrdMvt(std::int64_t value, int width) {
  std::string r(static_cast<std::size_t>(width), '\0');
  for (int i = width - 1; i >= 0; --i) {
    r[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return r;
}

std::int64_t UnpackOrdMvt(const std::string& packed) {
  std::int64_t v = 0;
  for (char c : packed) v = v * 256 + static_cast<unsigned char>(c);
  return v;
}

void CodeOrdMvt(const std::string& Ordre, const std::string& Mvt, std::string& OrdreC,
                std::string& MvtC) {
  const std::int64_t o = Whole(Ordre);
  const std::int64_t m = Whole(Mvt);
  // Both checked before either destination changes.
  if (o < 0 || o > kOrdreMax || m < 0 || m > kMvtMax) KyAno().Ano(kAnoDepassement);
  Place(PackOrdMvt(o, 3), OrdreC);
  Place(PackOrdMvt(m, 2), MvtC);
}

void DecodeOrdMvt(const std::string& OrdreC, const std::string& MvtC, std::string& Ordre,
                  std::string& Mvt) {
  Ordre = std::to_string(UnpackOrdMvt(OrdreC));
  Mvt = std::to_string(UnpackOrdMvt(MvtC));
}

bool CalOrdEcr(CgData& d, std::string& Ordre, std::string& Mvt) {
  const std::string journal = Journal6(d);
  const std::int64_t asked = Whole(Ordre);
  if (asked == 0) {
    const std::string k = LastKeyWith(d, journal);
    const std::int64_t next = k.empty() ? 1 : UnpackOrdMvt(Ecrno().order.Of(k)) + 1;
    if (next > kOrdreMax) return false;
    Ordre = std::to_string(next);
    Mvt = "1";
    return true;
  }
  if (asked < 0 || asked > kOrdreMax) return false;
  const std::string k = LastKeyWith(d, journal + PackOrdMvt(asked, 3));
  if (k.empty()) {
    SystemFileService().Anomalie("No Ordre Ecriture " + Ordre + " Inconnu ", "CALORDECR", false);
    Mvt = "1";
    return true;
  }
  const std::int64_t next = UnpackOrdMvt(Ecrno().mvt.Of(k)) + 1;
  if (next > kMvtMax) return false;
  Mvt = std::to_string(next);
  return true;
}

void JournalOrderWatch(CgData& d) { Order().Holds(d.NBa(CgIndex::Ecrno)); }

void JournalOrderKeyAdded(const std::string& key) {
  KeptOrder& k = Order();
  if (!k.valid) return;
  const auto it = k.last.find(key.substr(0, kJournal));
  if (it != k.last.end() && key > it->second) it->second = key;
}

void JournalOrderKeyRemoved(const std::string& key) {
  KeptOrder& k = Order();
  if (!k.valid) return;
  // The journal's last key gone (or one of its kind: the index may hold a key more than once),
  // the index tells the next one.
  const auto it = k.last.find(key.substr(0, kJournal));
  if (it != k.last.end() && it->second == key) k.last.erase(it);
}

void JournalOrderTold(bool whole) {
  KeptOrder& k = Order();
  if (!k.valid) return;
  if (!whole) {
    k.Forget();
    return;
  }
  k.changes = RecordFileService::Changes(k.tree);
}

void KeepJournalOrder(bool on) {
  Order().on = on;
  Order().Forget();
}

std::string MessageNumeroPlein(const CgData& d, const std::string& Ordre) {
  std::string journal(KyNbCh::FRD(d.buf.CODJA));
  if (Whole(Ordre) == 0) {
    return "Journal " + journal + " Plein : plus de Numéro d'Ecriture Disponible"_cp;
  }
  return "Ecriture " + Ordre + " du Journal " + journal +
         " Pleine : plus de Numéro de Mouvement Disponible"_cp;
}

std::string ListeLibEcr(CgData& d) {
  RecordFileService rf;
  ChainService cs;
  BracketListService bl;
  std::string list = "[]";
  const std::int16_t lines = d.NF(CgFile::Libecr);
  std::string rec;
  for (std::int32_t l = cs.PremChaine(lines); l != 0; l = cs.SuivChaine(lines, l)) {
    rf.LireFichier(lines, l, rec);
    bl.AdjQList(list, KyNbCh::FRD(CgPlace::TEXTELIB.In(rec)));
  }
  return list;
}

}  // namespace ky

// Packing of order and movement numbers, the next free numbers of a journal, and the label lines
// of a movement.
#include "ledger/entry/numbering/numbering.h"

#include <cmath>

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

namespace {

// Raised by CodeOrdMvt when an order or movement number is out of range.
constexpr std::int16_t kAnoDepassement = 53;

// The leading number of a text as the ordinary conversion reads it: blanks first, a sign, digits,
// one decimal point and its digits; 0 when there is none.
double LeadingNumber(const std::string& s) {
  // Reading stops at the first character that does not fit, without an error: " -12.5x" gives
  // -12.5 and "x12" gives 0.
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
  // "2.5" gives 2 and "3.5" gives 4 in the default rounding mode.
  const double r = std::nearbyint(LeadingNumber(s));
  // Converting a double too big for 64 bits is undefined, so the value is held at a bound that is
  // still far above what three bytes can hold.
  if (r > 9.0e15) return static_cast<std::int64_t>(9.0e15);
  if (r < -9.0e15) return static_cast<std::int64_t>(-9.0e15);
  return static_cast<std::int64_t>(r);
}

// The packed value into a destination that keeps its own length.
void Place(const std::string& packed, std::string& dest) {
  // An empty destination stays empty, so callers must size it first, as Prepare does with 3 and 2
  // zero bytes.
  if (dest.empty()) return;
  const std::size_t n = dest.size();
  dest = packed.substr(0, n);
  dest.resize(n, ' ');
}

// The fixed width matters: CalOrdEcr cuts the order out of the key at offset 6 and the movement at
// offset 9.
std::string Journal6(const CgData& d) { return KyNbCh::FCG(d.buf.CODJA, CgLargeur::CODJA); }

// The last Ecrno key that begins with `prefix`; "" when none.
std::string LastKeyWith(CgData& d, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  bool exist = false, infr = false;
  ba.RGenDCle(d.NBa(CgIndex::Ecrno), k, 0, exist, infr);
  return exist ? k : std::string();
}

}  // namespace

// High byte first, so that keys compared byte by byte sort in numeric order: 300 on 2 bytes is 1
// then 44. Bytes beyond width are lost without notice, so the range must be checked before.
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
  // Without the unsigned cast, a byte of 200 would count as -56 where char is signed.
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

// With an order worth 0, finds the next entry of the journal, at movement 1; otherwise finds the
// next movement of the given entry. False means no usable number, and both texts are then left as
// they were.
bool CalOrdEcr(CgData& d, std::string& Ordre, std::string& Mvt) {
  const std::string journal = Journal6(d);
  const std::int64_t asked = Whole(Ordre);
  if (asked == 0) {
    const std::string k = LastKeyWith(d, journal);
    // Bytes 6 to 8 of the last key hold its order: 0, 1, 44 is 300, so the next is 301. An empty
    // journal starts at 1.
    const std::int64_t next = k.empty() ? 1 : UnpackOrdMvt(k.substr(6, 3)) + 1;
    if (next > kOrdreMax) return false;
    Ordre = std::to_string(next);
    Mvt = "1";
    return true;
  }
  if (asked < 0 || asked > kOrdreMax) return false;
  const std::string k = LastKeyWith(d, journal + PackOrdMvt(asked, 3));
  if (k.empty()) {
    // An unknown order is reported, yet the call still succeeds with movement 1.
    SystemFileService().Anomalie("No Ordre Ecriture " + Ordre + " Inconnu ", "CALORDECR", false);
    Mvt = "1";
    return true;
  }
  const std::int64_t next = UnpackOrdMvt(k.substr(9, 2)) + 1;
  if (next > kMvtMax) return false;
  Mvt = std::to_string(next);
  return true;
}

std::string MessageNumeroPlein(const CgData& d, const std::string& Ordre) {
  std::string journal(KyNbCh::FRD(d.buf.CODJA));
  // The same test as in CalOrdEcr: an order worth 0 asked for a new entry, so the journal is what
  // is full; otherwise it is the entry.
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
  // Record number 0 ends the chain, so a movement without labels gives "[]".
  for (std::int32_t l = cs.PremChaine(lines); l != 0; l = cs.SuivChaine(lines, l)) {
    rf.LireFichier(lines, l, rec);
    // The text is the 40 bytes after the first 6; substr throws on a record shorter than 6.
    bl.AdjQList(list, KyNbCh::FRD(std::string_view(rec).substr(6, 40)));
  }
  return list;
}

}  // namespace ky

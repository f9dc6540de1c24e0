// Order and movement numbers of journal entries.
//
// An entry is known in its journal by its order number (1 to 16777215), a movement in its entry
// by its movement number (1 to 65535). Entry variables and screens hold them as decimal texts;
// movement records and keys hold them packed: 3 characters (order) and 2 (movement), base 256,
// most significant first, so that byte order is number order. 0 is the packed zero (order 0 and
// movement 0 mark a centralisation movement).
//
// Also here: the next free numbers of the current journal (CalOrdEcr) and the label lines of the
// current movement (ListeLibEcr). They work on the ledger's data layer of the current company.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

inline constexpr std::int32_t kOrdreMax = 16777215;  // the highest order number
inline constexpr std::int32_t kMvtMax = 65535;       // the highest movement number

// Packs the order on 3 characters into OrdreC and the movement on 2 into MvtC. Each text is read
// as its leading number (blanks first allowed, 0 when it holds none) and rounded to a whole
// number, halves to the even number. Each packed value goes left-aligned into its destination,
// which keeps its length (cut, or followed by blanks); an empty destination stays empty. A value
// that does not fit (negative, or above the maximum) ends the run on the anomaly road (anomaly
// 53) before anything is written.
void CodeOrdMvt(const std::string& Ordre, const std::string& Mvt, std::string& OrdreC,
                std::string& MvtC);
// The decimal texts of two packed values (any length, first character most significant).
void DecodeOrdMvt(const std::string& OrdreC, const std::string& MvtC, std::string& Ordre,
                  std::string& Mvt);
// One packed value, and back (no range check: for keys built by the caller).
std::string PackOrdMvt(std::int64_t value, int width);
std::int64_t UnpackOrdMvt(const std::string& packed);

// The numbers of the next movement of the journal in the Ja buffers (CODJA):
//  - Ordre worth 0 (blank, "0", no number): a new entry, one above the journal's highest order
//    number ("1" for an empty journal), movement "1";
//  - otherwise the entry Ordre: Ordre unchanged, movement one above its highest;
//    an entry without movements records the anomaly "No Ordre Ecriture <Ordre> Inconnu "
//    (tag "CALORDECR") and gives movement "1".
// Returns false, Ordre and Mvt unchanged, when the number due does not fit (the journal holds
// order 16777215, or the entry movement 65535): nothing may then be posted, and the caller shows
// MessageNumeroPlein. Reads the Ecrno index only; the record buffers are left as they are.
bool CalOrdEcr(CgData& d, std::string& Ordre, std::string& Mvt);
// Inside an update CalOrdEcr keeps, for each journal it numbered, the highest key of the
// journal-order index (Ecrno) it found, so that the next number of the journal or of its last
// entry needs no search of the index. What it keeps holds while the index changes only through
// the posting and the deletion, which tell of every key they add or remove
// (JournalOrderKeyAdded, JournalOrderKeyRemoved) between JournalOrderWatch at their start and
// JournalOrderTold at their end (false: an exception left keys untold). Anything else written to
// the index, another update, a channel closed or declared again, and everything is forgotten.
void JournalOrderWatch(CgData& d);
void JournalOrderKeyAdded(const std::string& key);
void JournalOrderKeyRemoved(const std::string& key);
void JournalOrderTold(bool whole);
// False: every number is searched in the index, also inside an update (tests compare the two).
void KeepJournalOrder(bool on);

// The message for a refused number: "Journal <code> Plein : ..." or "Ecriture <n> Pleine : ...".
std::string MessageNumeroPlein(const CgData& d, const std::string& Ordre);

// The bracket list of the label lines of the movement last read or written on the Ecrit
// channel, in chain order, each text without its trailing filler; "[]" when it has none.
std::string ListeLibEcr(CgData& d);
inline void ListeLibEcr(CgData& d, std::string& Liste) { Liste = ListeLibEcr(d); }

}  // namespace ky

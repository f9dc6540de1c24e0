// The chain service: records of a line file chained under records of a header file.
//
// A header record holds the record numbers of its first and last lines; each line record
// holds the numbers of the line before and after it. Every link is 3 bytes, the record
// number in base 256, most significant byte first, at a position (from 1) that the
// declaration gives; 3 blanks or 3 NUL bytes are "no record". Files are named as the
// record-file service knows them ("01Ecrit", "01LibEcr": any case, extension optional).
//
// The current header record is the record last read or written on the header file's channel
// (LocFich); the walk goes from the line last read on the line channel. Declarations are
// process-wide: every ChainService object sees them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"

namespace ky {

class ChainService : public Object {
 public:
  std::string_view ClassName() const override { return "ChainService"; }

  // Declares a chain; declaring the same line file again replaces its chain.
  void Chainage(const std::string& Entete, std::int32_t LongEntete, std::int32_t PosPremiere,
                std::int32_t PosDerniere, const std::string& Ligne, std::int32_t LongLigne,
                std::int32_t PosPrecedente, std::int32_t PosSuivante);

  // First line of the current header record of the chain whose line file is on channel
  // CanalLigne; 0 when it has none. The line becomes the line channel's current record.
  std::int32_t PremChaine(std::int16_t CanalLigne);
  // The line after the line last read on the channel (or after line E when E > 0); 0 at the
  // end. The line given becomes the line channel's current record.
  std::int32_t SuivChaine(std::int16_t CanalLigne, std::int32_t E = 0);

  // ---- Changing a chain ----------------------------------------------------------------------
  // The pointer arguments below are the caller's field buffers of the links, passed by
  // reference: PremEnt/DernEnt the current header record's first and last lines, LienAr/LienAv
  // the line buffer's links to the line before and after it. The header record is the current
  // one of the chain's header channel (LocFich); its other bytes on disk are left as they are.

  // A pointer field set to "no record".
  static void NUL(std::string& Pointeur);
  static void RazPtrChaine(std::string& Pointeur) { NUL(Pointeur); }

  // Appends one line at the end of the current header record's chain, as a new record after
  // the last record of the line file, and returns its number. With DeTexte false the line is
  // the application's line buffers (EcrireEnr on the line channel), after LienAr and LienAv
  // have received its links; with DeTexte true it is Texte, whose link positions receive the
  // links. Writes, in this order: the new line, the forward link of the line that was last,
  // the header's links (on disk and in PremEnt/DernEnt). An interruption between two writes
  // leaves at worst a line that no chain reaches.
  std::int32_t AjoutChaine(std::int16_t CanalLigne, std::string& PremEnt, std::string& DernEnt,
                           std::string& LienAr, std::string& LienAv, bool DeTexte = false,
                           const std::string& Texte = {});
  std::int32_t AdjChaine(std::int16_t CanalLigne, std::string& PremEnt, std::string& DernEnt,
                         std::string& LienAr, std::string& LienAv, bool DeTexte = false,
                         const std::string& Texte = {}) {
    return AjoutChaine(CanalLigne, PremEnt, DernEnt, LienAr, LienAv, DeTexte, Texte);
  }
  // Frees every line of the chain whose first line is in PremEnt (the header record held in the
  // caller's buffers): each line record is marked "*SUP*"; PremEnt and DernEnt become "no
  // record". The header record on disk is not written (its caller deletes or rewrites it).
  // Freed line records are not given out again: the line file only grows, until a rebuild.
  void SupChaine(std::int16_t CanalLigne, std::string& PremEnt, std::string& DernEnt,
                 std::string& LienAr, std::string& LienAv);

  // Forgets every declaration (tests).
  static void Oublie();

 protected:
  const MemberTable& Members() const override;
};

// A link as stored in a record, and back (0 for blanks or NULs).
std::string PackLink(std::int32_t recordNumber);
std::int32_t UnpackLink(std::string_view link);

}  // namespace ky

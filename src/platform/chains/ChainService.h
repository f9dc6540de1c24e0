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

  // Forgets every declaration (tests).
  static void Oublie();

 protected:
  const MemberTable& Members() const override;
};

// A link as stored in a record, and back (0 for blanks or NULs).
std::string PackLink(std::int32_t recordNumber);
std::int32_t UnpackLink(std::string_view link);

}  // namespace ky

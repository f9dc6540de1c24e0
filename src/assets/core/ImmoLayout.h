// The register's record layouts as data: the field buffers of every record (one text variable
// per field, named as the field) and the description of each data file and index, all generated
// from the one table in immo_layout.inc.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

// How a field's bytes are to be understood. The codecs move every field as raw bytes; the
// encoding tells the programs, the dictionary and the tests what the bytes mean.
enum class ImmoEnc : std::uint8_t { Text, Flag, Double, Single, Date, NumText, List, Raw };

// One field buffer per field of every record. Between a read and a write a buffer holds the
// field's bytes; programs assign it by left-justifying a value to the field's width.
struct ImmoBuffers {
#define KY_FIELD(name, pos, width, enc) std::string name;
#include "assets/core/immo_layout.inc"
};

enum class ImmoFile : std::int8_t {
#define KY_FILE(name, length, read, write) name,
#include "assets/core/immo_layout.inc"
};

enum class ImmoIndex : std::int8_t {
#define KY_INDEX(name, nature, length, parts) name,
#include "assets/core/immo_layout.inc"
};

inline constexpr int kImmoFileCount = 0
#define KY_FILE(name, length, read, write) +1
#include "assets/core/immo_layout.inc"
    ;
inline constexpr int kImmoIndexCount = 0
#define KY_INDEX(name, nature, length, parts) +1
#include "assets/core/immo_layout.inc"
    ;

struct ImmoField {
  std::string_view name;
  int pos;    // from 1
  int width;  // bytes
  ImmoEnc enc;
  std::string ImmoBuffers::*buffer;
};

// A piece of a key: the record bytes at pos (from 1) for width bytes; for a list piece, one
// element of the list field at pos of `width` bytes, cut or padded to `element` bytes.
struct ImmoKeyPart {
  int pos;
  int width;
  int element = 0;  // not 0: a list piece
};

struct ImmoIndexDesc {
  ImmoIndex id;
  std::string_view name;
  bool primary;
  int keyLength;
  ImmoFile file;
  std::vector<ImmoKeyPart> parts;
};

struct ImmoFileDesc {
  ImmoFile id;
  std::string_view name;
  int length;  // declared record length
  int used;    // sum of the field widths
  std::string_view readMember;
  std::string_view writeMember;
  std::span<const ImmoField> fields;
  std::vector<ImmoIndex> indexes;  // in declaration order
  int primary = -1;                // the primary index
};

// The table, built once, in declaration order.
std::span<const ImmoFileDesc> ImmoFiles();
std::span<const ImmoIndexDesc> ImmoIndexes();
const ImmoFileDesc& ImmoDesc(ImmoFile f);
const ImmoIndexDesc& ImmoDesc(ImmoIndex i);
// The field of a file that holds buffer `b`.
const ImmoField& ImmoFieldOf(ImmoFile f, std::string ImmoBuffers::*b);

}  // namespace ky

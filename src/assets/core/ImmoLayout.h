// The register's record layouts as data: the field buffers of every record (one text variable
// per field, named as the field) and the description of each data file and index, all generated
// from the one table in immo_layout.inc.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/record_layout.h"

namespace ky {

// How a field's bytes are to be understood (the register uses no Base256).
using ImmoEnc = layout::Enc;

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

// The descriptions of the files, their fields and their indexes (the record-layout engine's).
using ImmoField = layout::Field<ImmoBuffers, std::string>;
// A piece of a key: the record bytes at pos (from 1) for width bytes; for a list piece, one
// element of the list field at pos of `width` bytes, cut or padded to `element` bytes.
using ImmoKeyPart = layout::KeyPart;
using ImmoIndexDesc = layout::IndexDesc<ImmoFile, ImmoIndex>;
using ImmoFileDesc = layout::FileDesc<ImmoFile, ImmoIndex, ImmoField>;
using ImmoTable = layout::Table<ImmoFile, ImmoIndex, ImmoBuffers, std::string>;

// The place of every field of the register's records, by the field's name.
struct ImmoPlace {
#define KY_FIELD(name, pos, width, enc) static constexpr layout::Place name{pos, width};
#include "assets/core/immo_layout.inc"
};

// The table, built once, in declaration order.
const ImmoTable& ImmoLayoutTable();
std::span<const ImmoFileDesc> ImmoFiles();
std::span<const ImmoIndexDesc> ImmoIndexes();
const ImmoFileDesc& ImmoDesc(ImmoFile f);
const ImmoIndexDesc& ImmoDesc(ImmoIndex i);
// The field of a file that holds buffer `b`.
const ImmoField& ImmoFieldOf(ImmoFile f, std::string ImmoBuffers::*b);

}  // namespace ky

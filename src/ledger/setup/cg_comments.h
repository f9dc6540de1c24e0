// The comment of an account: up to 12 lines of 80 characters, stored as one Compc record keyed
// by the account number. The text is the lines in order, each without its trailing blanks and
// followed by a line end (10), the whole blank-padded to the 960 characters of TEXTECOMPC.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace ky {

class CgData;

inline constexpr std::size_t kLignesCommentaire = 12;
inline constexpr std::size_t kLargeurCommentaire = 80;
inline constexpr std::size_t kTailleCommentaire = 960;

using LignesCommentaire = std::array<std::string, kLignesCommentaire>;

// The lines of a stored text: cut at each line end, what follows the last one dropped.
LignesCommentaire DecoupeCommentaire(const std::string& texte);
// The stored text of the lines (blank-padded to 960); nullopt when it does not fit.
std::optional<std::string> ComposeCommentaire(const LignesCommentaire& lignes);
// The line where editing starts: the one after the last line holding text (1 when all are
// empty, 12 when line 12 holds text).
std::size_t LigneDepartCommentaire(const LignesCommentaire& lignes);

// The comment screen of the account in the Pc buffers. Existe: the account has a comment, whose
// Compc record was just read (buffers and last record read on its channel). F1 saves, F10
// leaves, F5/F6 insert or delete a line, F9 (only when Existe) deletes the comment after a
// question. A comment too long for its record is refused with a message and stays on screen.
void EntComPC(CgData& d, bool& Existe);

}  // namespace ky

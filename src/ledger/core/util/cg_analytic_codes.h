// Reading the analytic codes (file Anal) by code text and by internal code: the reader every
// ledger program shares, from journal entry to the analytic programs (ledger/analytic).
#pragma once

#include <string>

namespace ky {

class CgData;

// Reads the code `code` (blank-filled to 30) into the Anal fields; the Ana cursor stays on it.
// Not found: the fields are unchanged and, when `signaler`, the non-fatal anomaly
// "<code> Code Analytique Inconnu" (LECTCANA) is recorded. Returns whether it was found.
bool LectCAna(CgData& d, const std::string& code, bool signaler);

// Reads the code of internal code `interne` into the Anal fields. Not found: with `signaler`
// the anomaly "Code Analytique Interne Inconnu < b1 b2>" (LectCIAna) is recorded and the fields
// are unchanged; without, the fields become "?" / "Inconnu" / "N" / "N" (the internal-code field
// is left as it was), which is how such a caller recognises an unknown code.
bool LectCIAna(CgData& d, const std::string& interne, bool signaler);

// " 0 1": each byte of an internal code as a blank and its decimal value (anomaly texts).
std::string RenduCodeInterne(const std::string& interne);

}  // namespace ky

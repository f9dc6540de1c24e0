// The menu programs around the ledger checks and the piece-number index rebuild.
#pragma once

namespace ky {

class CgData;

// The full check from the movements: asks whether to look for movements posted twice (up or
// page up leaves), shows each account walked, gives the report lines, and on a disagreement
// takes the anomaly road (it does not return).
void VerCg(CgData& d);
// The quick check from the monthly totals; no question, no report.
void VerCgM(CgData& d);
// Rebuilds the piece-number index after telling the user why and waiting for Enter.
void RecEcrP(CgData& d);

}  // namespace ky

// The copy of journal movements into the interface buffer, which the annual closing and the
// company addition share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// What the copy tells while it runs (nothing by default): the journal being copied.
class CopieSuivi {
 public:
  virtual ~CopieSuivi() = default;
  virtual void Journal(const std::string& /*codja*/, const std::string& /*nomja*/) {}
};

// A movement the buffer writer refused (a value that does not fit its zone): it would be lost,
// so the caller must not go on.
struct LigneRefusee {
  std::string compte, date, message, valeur;
};

struct CopieResultat {
  std::int32_t mouvements = 0;  // movements read (zero amounts included)
  std::int32_t lignes = 0;      // movement lines written (continuation lines not counted)
  std::vector<LigneRefusee> refus;
};

// Appends to the open interface buffer one line per journal movement dated D or later (every
// movement when D is empty), journal by journal in code order, each in date, order and movement
// order: journal, column, date, account, nature, pieces, every label, sense, amount, analytic code
// and title, due date, and the lettering date (or the partial-lettering date marked "P").
// Centralisation movements are not copied: the integration makes them again from the lines of
// a centralised column. With V the account's name is taken from the chart; an account missing
// from it is recorded as the anomaly "No de Compte <n> Inconnu " (tag RECHECRP) and written
// with an empty name. An analytic internal code that is unknown is recorded by the analytic
// service and written without code.
CopieResultat EcrVersTamp(CgData& d, const std::string& D, bool V, CopieSuivi& suivi);
CopieResultat EcrVersTamp(CgData& d, const std::string& D, bool V);

}  // namespace ky

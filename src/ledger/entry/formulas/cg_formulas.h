// The evaluation of a journal column's amount formula over the entry in progress: the totals of
// the entry's columns for COL<code>, the amount MT asked through a question (the amount field
// of the entry screen by default). The syntax and the arithmetic are the column's
// (ledger/core/journals/cg_column_formula.h).
#pragma once

#include <cstdint>
#include <string>

#include "ledger/core/journals/cg_column_formula.h"

namespace ky {

class CgData;

// The evaluation of a column's formula for the entry `ordre` of journal `code`.
struct ResultatFormule {
  std::string resultat;      // decimal text; "0" when incomplete
  bool complet = true;       // every operand had a value
  std::string expression;    // the formula with each operand replaced by its value
  std::int16_t touche = 13;  // the key that ended the MT amount (Enter when none was asked)
  std::string montantSaisi;  // the text typed for MT ("" when none)
};
// Asks the amount MT of a formula being evaluated.
class QuestionMT {
 public:
  virtual ~QuestionMT() = default;
  // The text typed for MT in `saisi` ("0" proposed) while `formule` is evaluated; returns the
  // key that ended it: 0, up arrow or page up give no amount (the result is then incomplete).
  // A text that is no amount of at most 2 decimals and 13 integer digits is asked again.
  virtual std::int16_t Demande(const std::string& formule, std::string& saisi) = 0;
};
// `euro`: the movement being entered is keyed in euros, so column totals take the keyed
// amounts. MT is asked through `question`; without one, in the field MTM of the current entry
// screen.
ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro, QuestionMT& question);
ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro = false);

}  // namespace ky

// Amount formulas of journal columns: a plain number, or operands and operators separated by
// blanks, evaluated strictly from left to right. Operands are numbers, MT (an amount typed when
// the formula is evaluated) and COL<code> (the total of a column of the entry in progress);
// operators are "-", "+", "*", "/", "\" (integer quotient) and "mod".
//
// Every step is computed exactly in decimal and rounded (halves towards plus infinity) to the
// largest count of decimals met so far; no binary floating point enters the arithmetic.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

// Whether `texte` is a plain number: an optional "-", digits with at most one "." and at most
// 20 decimals, once trailing filler and leading blanks are removed; the empty text counts. The
// trimmed text is given back in `nombre` (empty when it is not a number).
void EstNumFormule(const std::string& texte, bool& estNombre, std::string& nombre);

// Checks a formula of journal `code`'s columns. A formula that is not a plain number is given
// back as its tokens joined by single blanks. `message` is empty when valid, else the fault of
// the last bad token: "Nb Incorrect d'Arguments", "<token> : Opérateur Inconnu",
// "<column> : Colonne Inconnue", "<token> : Argument Incorrect". `jetons` receives the tokens
// as a bracket list.
void VerifFormule(CgData& d, const std::string& code, std::string& formule, bool& estNombre,
                  bool& valide, std::string& message, std::string& jetons);

// The evaluation of a column's formula for the entry `ordre` of journal `code`.
struct ResultatFormule {
  std::string resultat;    // decimal text; "0" when incomplete
  bool complet = true;     // every operand had a value
  std::string expression;  // the formula with each operand replaced by its value
  std::int16_t touche = 13;  // the key that ended the MT amount (Enter when none was asked)
  std::string montantSaisi;  // the text typed for MT ("" when none)
};
// `euro`: the movement being entered is keyed in euros, so column totals take the keyed
// amounts. MT is asked in the field MTM of the current entry screen.
ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro = false);

// The left-to-right evaluation of a value list [v1, op, v2, op, ...] at `nd` decimals (a
// running value; "/" and "\" by 0 or less give 0, as do "\" and "mod" by a divisor that rounds
// to 0).
std::string EvalueGaucheDroite(const std::string& valeurs, int nd);

}  // namespace ky

// The amount formula of a journal column: a plain number, or operands and operators separated
// by blanks, evaluated strictly from left to right. Operands are numbers, MT (an amount typed
// when the formula is evaluated) and COL<code> (the total of a column of the entry in
// progress); operators are "-", "+", "*", "/", "\" (integer quotient) and "mod".
//
// Here: the syntax, checked when a column is keyed, and the left-to-right arithmetic. Every step
// is computed exactly in decimal and rounded (halves towards plus infinity) to the largest count
// of decimals met so far; no binary floating point enters the arithmetic. The evaluation over
// the entry in progress is the entry's (ledger/entry/formulas).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The left-to-right evaluation of a value list [v1, op, v2, op, ...] at `nd` decimals (a
// running value; "/" and "\" by 0 or less give 0, as do "\" and "mod" by a divisor that rounds
// to 0).
std::string EvalueGaucheDroite(const std::string& valeurs, int nd);

// A formula's token: one of the operators; COL<code>, and the column code it names (right-
// justified on 2); MT, in any case.
bool EstOperateurFormule(const std::string& jeton);
bool EstColFormule(const std::string& jeton);
std::string ColonneFormule(const std::string& jeton);
bool EstMtFormule(const std::string& jeton);
// The tokens of a formula: the texts between blanks.
std::vector<std::string> JetonsFormule(const std::string& formule);
// A decimal text computed exactly at `nd` decimals (FormulaEvaluator); "0" when it cannot be.
std::string CalculeFormule(const std::string& expression, int nd);

}  // namespace ky

// The formula evaluator of number fields: an arithmetic expression typed in place of a number
// ("12+3", "100/6.55957", "(1250-50)*0.196") is computed exactly, on rational numbers, and the
// result is rounded once, at the end, to the decimals asked for.
//
// Syntax: numbers written with digits and "." as decimal point ("12", "12.5", ".5", "12."),
// the operators + - * / (also the CP1252 "×" 0xD7 and "÷" 0xF7), a unary + or - in front of a
// number or a parenthesis, parentheses nested at most 64 deep. Blanks are ignored. Nothing
// else: no exponents, no "," decimals, no names.
//
// Rounding: halves towards plus infinity (2.5 gives 3, -2.5 gives -2), as KyNbCh::FA rounds.
// Result text: an optional "-", the digits, "." and the decimals, never grouped; 2 decimals are
// always written in full, other counts lose their trailing zeros ("15.20" at 2, "15.2" at 3).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class FormulaEvaluator : public Object {
 public:
  // The largest count of decimals a result is rounded to.
  static constexpr int kMaxDecimals = 14;

  std::string_view ClassName() const override { return "FormulaEvaluator"; }

  // Checks Texte: Ok is true when it is an expression of the syntax above; Analyse then holds
  // the expression in the form CalculFormule takes (its text without blanks).
  void AnalyseFormule(const std::string& Texte, std::string& Analyse, bool& Ok);
  // Computes an analysed expression: Ok is true and Resultat holds the value rounded to
  // Decimales decimals (0 to 14) when it could be computed; otherwise Resultat is empty.
  void CalculFormule(const std::string& Analyse, std::string& Resultat, bool& Ok,
                     int Decimales = kMaxDecimals);

  // Why the last analysis or computation failed ("" after a success): "Formule incorrecte",
  // "Division par zéro", "Nombre trop grand".
  const std::string& Message() const { return message_; }

  // The same in one step, without an object: the result text, or nullopt with *message set.
  static std::optional<std::string> Evaluate(std::string_view text, int decimals,
                                             std::string* message = nullptr);

 protected:
  const MemberTable& Members() const override;

 private:
  std::string message_;
};

}  // namespace ky

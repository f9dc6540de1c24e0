// Typed entry of one value: shown in its display form, edited with the line editor, checked by
// its type (numbers with their limits, formulas and amounts in francs, dates, yes/no), asked
// again while it is invalid, put back when the user leaves it upward or downward with an
// invalid value, and finally turned into its stored form.
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/formula/FormulaEvaluator.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_numbers.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

// An amount typed in francs ends with "F": it becomes the formula of its value in euros.
constexpr const char* kFrancsToEuros = "/6.55957";
// More decimals than any number text has: the number check then looks at the syntax alone.
constexpr int kAnyDecimals = 10000;

// The root of LRacAutoNb that begins x, removed from it; "" when none does.
std::string RemoveRoot(const std::string& roots, std::string& x) {
  BracketListService lists;
  std::string rest = roots, root;
  while (lists.NbListe(rest) > 0) {
    lists.PremList(rest, root);
    if (KyNbCh::Racine(root, x)) {
      x = KyNbCh::SuprRac(x, root);
      return root;
    }
  }
  return {};
}

// Within the limits of a number kind, x being a valid number text.
bool WithinLimits(const std::string& kind, std::int16_t nd, const std::string& x) {
  const double v = std::fabs(entry::LeadingNumber(x));
  if (kind == "I") {
    // A 2-byte integer holds whole numbers only: a fraction would be dropped when it is stored.
    return v <= 32767 && v == std::floor(v);
  }
  if (kind == "S") return std::floor(v) < KyNbCh::Puis(10, 7 - nd);
  if (kind == "D") return std::floor(v) < KyNbCh::Puis(10, 15 - nd);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as French users type it: "," is the decimal separator as well as ".", and blanks
// between groups of digits ("1 500,50") are dropped. Other blanks stay, so that a padded value
// keeps its length.
std::string FrenchNumber(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ',') {
      out += '.';
    } else if (c == ' ' && !out.empty() && IsDigit(out.back())) {
      std::size_t j = i;
      while (j < typed.size() && typed[j] == ' ') ++j;
      if (j < typed.size() && IsDigit(typed[j])) {
        i = j - 1;  // the blanks inside the number go
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void KySaisie::SaisDon(const std::string& I, std::string& C, std::int16_t& TR,
                       const std::string& IMS, std::int32_t* O, const std::string& LRacAutoNb,
                       const std::string& Coul) {
  std::int16_t r = 0;
  RechRub(I, r);
  auto& st = entry::EntryState();
  const entry::FieldRecord f = st.TableRubriques[static_cast<std::size_t>(r)];
  const auto column = static_cast<std::int16_t>(entry::IntDiv(f.ColTexteRub, WinCol(1)));
  ModD(C, TrimBlanksEnd(f.TypeRub), f.LigneRub, column, f.ColTexteRub, f.LongRub, TR,
       entry::RoundLong(f.LargZoneRub), entry::RoundLong(f.ColZoneRub), IMS, O, LRacAutoNb, Coul);
  // The only place that writes the value of a field in the table.
  st.TableRubriques[static_cast<std::size_t>(r)].ValRub = C.substr(0, 100);
}

void KySaisie::ModD(std::string& M, const std::string& TYP, std::int16_t L, std::int16_t C,
                    float CT, std::int16_t LC, std::int16_t& TR, std::int32_t LzT, std::int32_t CzT,
                    const std::string& IMS, std::int32_t* ORDREDATE, const std::string& LRacAutoNb,
                    const std::string& Coul) {
  ModDT(M, TYP, WinLigne(L), C, CT, LC, TR, LzT, CzT, IMS, ORDREDATE, LRacAutoNb, Coul);
}

void KySaisie::ModDT(std::string& M, std::string TYP, float LT, std::int16_t C, float CT,
                     std::int16_t LC, std::int16_t& TR, std::int32_t LzT, std::int32_t CzT,
                     std::string IMS, std::int32_t* ORDREDATE, const std::string& LRacAutoNb,
                     const std::string& Coul, const ObjectRef& KyFSubst, float CaretX, float CaretY,
                     std::int16_t* Col) {
  KyDec kd;
  std::int32_t own_order = 0;
  std::int32_t& order = ORDREDATE != nullptr ? *ORDREDATE : own_order;
  std::int16_t own_col = 0;
  std::int16_t& col = Col != nullptr ? *Col : own_col;

  if (LzT == 0) LzT = entry::RoundLong(WinCol(static_cast<float>(LC + 2)));
  if (CzT == 0) CzT = entry::RoundLong(CT);
  std::int16_t nb = 0, nd = 0;
  DecodeType(M, TYP, nb, nd);
  const bool number = nb != 0;
  if (IMS == "F" && number) IMS = "Infini";
  const std::string tv = number ? "" : TYP == "D" ? "D" : TYP == "B" ? "B" : "C";
  kd.SaisieCorrecte() = false;
  const std::string orig = M;

  // Why the value typed last was refused: shown on the caret line while it is typed again.
  auto& st = entry::EntryState();
  struct Clear {
    std::string& refus;
    ~Clear() { refus.clear(); }
  } clear{st.RefusSaisie};
  for (;;) {
    Modif(LT, C, CT, LC, static_cast<float>(LzT), static_cast<float>(CzT), tv, M, TR, IMS, col,
          Coul, KyFSubst, CaretX, CaretY);
    order = 0;
    st.RefusSaisie.clear();
    std::string refus;
    // An abandoned editor leaves the value padded to its length.
    int length = 0;
    KyNbCh::LonVar(M, length);
    bool ok = true;
    if (number) {
      M = FrenchNumber(M);
      std::string x = M;
      if (!x.empty() && (x.back() == 'F' || x.back() == 'f')) {
        x.pop_back();
        x += kFrancsToEuros;
      }
      const std::string root = RemoveRoot(LRacAutoNb, x);
      ok = KyNbCh::VerifNum(x, nd);
      if (!ok) {
        refus = KyNbCh::VerifNum(x, kAnyDecimals)
                    ? (nd == 0 ? std::string("Nombre Entier sans Décimale"_cp)
                               : std::to_string(nd) + " Décimales au Plus"_cp)
                    : std::string("Nombre Incorrect");
      }
      // A plain number with too many decimals is refused as it is: only an expression goes to
      // the evaluator, whose result is rounded to the field's decimals.
      if (!ok && !KyNbCh::VerifNum(x, kAnyDecimals)) {
        FormulaEvaluator evaluator;
        std::string analysed, result;
        evaluator.AnalyseFormule(x, analysed, ok);
        // The result is rounded to what the field can hold, so that it passes the check when
        // the user confirms it.
        if (ok) evaluator.CalculFormule(analysed, result, ok, TYP == "I" ? 0 : nd);
        kd.SaisieCorrecte() = ok;
        if (ok) {
          // Shown for confirmation: the next pass checks it again.
          M = root + result;
          continue;
        }
      } else if (ok) {
        ok = WithinLimits(TYP, nd, x);
        if (!ok) refus = "Nombre Trop Grand";
      }
    } else if (TYP == "D") {
      if (!M.empty()) DateService().VerifDate(M, order, ok);
      if (!ok) refus = "Date Incorrecte";
    } else if (TYP == "B") {
      KyNbCh::MinMaj(M);
      ok = M == "OUI" || M == "NON";
    }
    kd.SaisieCorrecte() = ok;
    if (ok) break;
    st.RefusSaisie = refus;
    // Leaving upward or downward, or an abandoned entry, puts the value on entry back; any
    // other key asks again.
    if (EstRetour(TR) || EstAvance(TR) || EstAbandon(TR)) {
      M = orig;
      const ObjectRef surface = KyFSubst ? KyFSubst : entry::EntrySurface();
      ObjectRef saved = kd.KyF();
      kd.KyF() = surface;
      EffaceZoneSaisie(LT, static_cast<float>(CzT), static_cast<float>(LzT), -1);
      AfficheT(entry::RoundLong(LT), CT, "N", M.substr(0, static_cast<std::size_t>(LC)));
      kd.KyF() = saved;
      kd.SaisieCorrecte() = true;
      break;
    }
  }
  CodeType(M, TYP, nb);
}

}  // namespace ky

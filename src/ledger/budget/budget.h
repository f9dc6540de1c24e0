// Budgets: an annual amount per account or title, general or on one analytic code, split over
// the twelve calendar months; the entry screen that writes them, the listing of the budget file
// and the budget balance (real against budget over a period of whole months).
//
// A budget record (file Budget) holds the account or title number (10), the analytic internal
// code (2, two blanks for the general budget), the annual amount as typed (15) and the split, a
// bracket list of twelve amount texts, January first, blank-padded to 200. A budget is stored
// only when its twelve months add up to the annual amount to the cent.
//
// Worked example: an annual amount of 1000 split by default gives eleven months of 83.33 and
// 83.37 in December; the record's split reads
// "[83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.37]".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

class CgData;

// ---- The split of an annual amount over the months ----------------------------------------------

using MoisBudget = std::array<std::string, 12>;  // element 0 is January

inline constexpr std::size_t kLargeurRepartition = 200;  // the split's width in the record

// The value of an amount text: blanks ignored, "," or "." as decimal point; a text without
// digits is 0.
double ValeurBudget(std::string_view texte);
// The twelve texts of a stored split: trailing blanks removed, a "]" put back when a cut list
// lost it; months missing from a short list are "0", elements beyond twelve are ignored.
MoisBudget LitRepartition(const std::string& stocke);
// The bracket list of the twelve texts, as stored (before its blank padding).
std::string TexteRepartition(const MoisBudget& mois);
// The sum of months `de` to `a` (1..12), rounded to the cent after each addition.
double SommeMois(const MoisBudget& mois, int de = 1, int a = 12);
// The default split of the annual amount: months 1 to 11 get the twelfth to the cent, December
// what is left, so that the months always add up to the amount.
MoisBudget RepartitionDefaut(double annuel);
// The spread of what is left from month m (1..12): the months before m kept, months m to 11 get
// an equal share to the cent, December what is left. On December, December alone.
void RepartitReste(MoisBudget& mois, int m, double annuel);
// The amount of a percentage p of the annual amount (p at most 1000, up to 6 decimals): the
// amount to the cent, taken as `disponible` exactly when it is within one unit of its absolute
// value (compared in whole cents). False for a p that is no number or above 1000.
bool MontantPourcentage(double annuel, const std::string& p, double disponible, std::string& texte);

// ---- Budget records ---------------------------------------------------------------------------

// The budget of `compte` (number) and internal code `interne` ("" or two blanks: the general
// budget): true when stored, with its record number, annual amount text and split.
bool LitBudget(CgData& d, const std::string& compte, const std::string& interne, std::int32_t& e,
               std::string& annuel, MoisBudget& mois);

enum class EnrBudStatut {
  Fait,
  PasEquilibre,  // the months do not add up to the annual amount: nothing written
  TropLong,      // the split does not hold in its 200 characters: nothing written
};
// Writes the budget: an existing one rewritten in place (its keys do not change, so it never
// leaves the file, even for a moment), a new one created with its two keys. `numero` receives
// the record number. The caller runs it between the notices of an updating program.
EnrBudStatut EnrBud(CgData& d, const std::string& compte, const std::string& interne,
                    const std::string& annuel, const MoisBudget& mois,
                    std::int32_t* numero = nullptr);
// Deletes the budget with its two keys; false when there was none.
bool SupBud(CgData& d, const std::string& compte, const std::string& interne);

// ---- Programs ---------------------------------------------------------------------------------

// The screen "ENTREE DES BUDGETS", between the notices of an updating program.
void EntBud(CgData& d);
// The listing "EDITION DU FICHIER BUDGET".
void EdtBud(CgData& d);
// The report "EDITION DE LA BALANCE BUDGETAIRE".
void EdtBalB(CgData& d);

// ---- The budget balance, apart from its output ------------------------------------------------

// The calendar months of the period from DATD to DATF ("DD/MM/YYYY"), walked month by month: a
// calendar month comes again when the period spans it twice, so that the budget of a period
// longer than a year covers the same months as its real. As a bracket list of month numbers.
std::string MoisPeriode(const std::string& DATD, const std::string& DATF);

struct OptionsBalanceBudget {
  std::string DATD, DATF;  // first day of a month, last day of a month
  bool SANA = false;
  std::string LCodesAna = "[]";  // internal codes of the analytic selection
  bool CNM = false;              // accounts whose real and budget are zero printed too
  std::string bornes;            // the account ranges, as the range screen returns them
};

// One operation of the report, named after the report call that prints it.
struct OperationBudget {
  enum class Genre : std::uint8_t {
    Ligne,   // Elc of an account or title line, or of a title's own budget
    Blancs,  // Lvt(n)
    Trait,   // TraitCol under R, B, E, %E, after a page break when fewer than 2 lines are left
    Total,   // the closing total, after a page break when fewer than 6 lines are left
  };
  Genre genre = Genre::Ligne;
  std::string numero;         // NCPC (10) of an account or title line; "" for a title's own budget
  std::string nom;            // the name (35), or the label of a title's own budget
  bool titre = false;         // a title's line (bold)
  bool compte = false;        // R, B and E added into the totals
  bool r = false, b = false;  // R, B shown (not zero at 2 decimals)
  bool pe = false;            // %E shown (R not exactly 0)
  double R = 0, B = 0, E = 0, PE = 0;
  int n = 0;  // Blancs
};
using SortieBudget = std::function<bool(const OperationBudget&)>;  // false: abandon

// The body of the budget balance, range after range, the closing total last with the totals of
// R, B and E. Returns false when the sink abandons.
bool CorpsBalanceBudget(CgData& d, const OptionsBalanceBudget& o, const SortieBudget& sortie);

// ---- Budget against analytic results ----------------------------------------------------------

// One operation of the report "EDITION DES ECARTS BUDGETS/RESULTATS ANALYTIQUES": a section's
// start (its frame), a line of the analytic tree, an empty line after each root's tree, and the
// section's total, in which every internal code counts once.
struct OperationBudResA {
  enum class Genre : std::uint8_t { Section, Ligne, Blanc, Total };
  Genre genre = Genre::Ligne;
  std::string section;  // "CH" charges, "PR" products, "RES" result
  std::string ARB;      // a line: the code behind its indentation and its label (60)
  bool r = false, b = false, e = false, pe = false;  // the cells shown
  double R = 0, B = 0, E = 0, PE = 0;
};
using SortieBudResA = std::function<bool(const OperationBudResA&)>;  // false: abandon

// The three sections over the period from DATD to DATF ("DD/MM/YYYY", whole months): the real
// of each node of the analytic tree from the monthly totals of the accounts 6 and 7, its budget
// from the budgets on analytic codes of those accounts and titles (signed by the usual sense; a
// product's budget is its opposite), each covering the code and every code below it. Returns
// false when the sink abandons.
bool CorpsBudResA(CgData& d, const std::string& DATD, const std::string& DATF,
                  const SortieBudResA& sortie);
// The menu program (only for a company that keeps analytics and has codes).
void BudResA(CgData& d);

}  // namespace ky

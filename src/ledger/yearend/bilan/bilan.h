// The balance sheet and the income statement: the balance-sheet parameter file that describes
// the rubrics of a kind of company, the computation of the rubrics of a period into the rubric
// file Rubil, and the editions printed from Rubil (balance sheet, income statement and the
// intermediate management balances, in a summary or a detailed form).
//
// The road, in short:
//
//   parameter file (BILAN.DAT ...) --LitParametresBilan--> ParametresBilan
//   ParametresBilan + ledger --CalculeRubriques--> rubric records (in memory, listing lines to
//                                                  an observer)
//   rubric records --RubriquesDerivees--> + the thirteen derived rubrics
//                  --EcritRubil--> Rubil, marked complete only once every record is on disk
//   Rubil --EdtBil--> the editions (the summary one stores its management balances back)
//
// Account figures of a period come from the trial balance's account figures (ComptesBalance), the
// prior-year figures from each account's stored prior-year balance (SENSAN1, SOLDEAN1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/report/KyImp.h"

namespace ky {

class CgData;

// ---- The parameter file ---------------------------------------------------------------------
//
// A text file in the DOS character set, one line a record (columns from 1):
//    1-10  rubric code           11-62  label (the only columns converted from DOS)
//      63  rubric sense D / C     64-73  low bound of a range   74-83  high bound
//      84  sense filter D / C / L (blank: L)                     85  "*" one total for the range
//  86-145  title of the range total
// A line whose first character is "." ends the file. A line whose columns 1-63 are blank adds
// one range to the rubric above; any other line opens a rubric with its first range. A line
// blank up to column 85 holds no range at all: it is skipped with an anomaly (left in the file
// by mistake, it would otherwise add the whole chart to the rubric above).

struct PlageBilan {
  std::string bas, haut;   // bounds, trailing blanks removed
  char filtre = 'L';       // 'D', 'C', 'L' or the character as read
  char detail = ' ';       // '*': the range is summed into one line
  std::string titre;       // columns 86-145 as read
  std::int32_t ligne = 0;  // line of the file, from 1
};

struct RubriqueBilan {
  std::string code;     // columns 1-10, as read (blank-padded to 10)
  std::string libelle;  // columns 11-62 converted, trailing blanks removed
  char sens = ' ';      // column 63
  std::vector<PlageBilan> plages;
  std::int32_t ligne = 0;
};

struct ParametresBilan {
  std::vector<RubriqueBilan> rubriques;  // in file order
  std::vector<std::string> anomalies;    // the lines skipped, as recorded
};

// Parses the lines of a parameter file (each without its line end). The anomalies (tag
// "LECTBIL") are recorded in the result; the caller records them.
ParametresBilan LitParametresBilan(const std::vector<std::string>& lignes);

// The range part of a line (columns 64-145).
PlageBilan DecLigneBil(const std::string& ligne);

// The parameter file named FICPARBIL: a plain file name (no folder, no "..", no control
// character), found in the common data folder, else in the system folder. False with the
// message to show when the name is refused or the file is in neither folder.
bool CheminParametresBilan(const std::string& FICPARBIL, std::string& chemin, std::string& message);

// Reads the file through the record-file service and parses it; the anomalies are recorded.
ParametresBilan LitFichierParametresBilan(const std::string& chemin);

// ---- The rubric file Rubil ------------------------------------------------------------------
//
// Record (256 bytes, 110 used):
//    1-10  rubric code, blank-padded
//   11-20  sub-key: an account number, "*" (a range total) or byte E4 (the rubric's own total),
//          blank-padded; E4 sorts after digits, letters and "*", so a rubric's total comes
//          after its detail in key order
//   21-80  title (account name, range title or rubric label)
//   81-95  amount of the period, 96-110 prior-year amount: decimal text, "." point, 2 decimals
// Primary index Rubil on 1-20; equal keys are allowed.

inline constexpr char kSousCleTotalRub = '\xE4';

struct EnrRubil {
  std::string code;   // up to 10 characters
  std::string cle2;   // sub-key: account number, "*" or kSousCleTotalRub
  std::string titre;  // up to 60 characters
  double mt = 0, mtan1 = 0;
  bool Total() const { return !cle2.empty() && cle2[0] == kSousCleTotalRub; }
};

// The key of a rubric's total record.
std::string CleTotalRub(const std::string& code);

// Reads the total record of `code`: amounts of the period and of the prior year. Not found:
// both 0 and the anomaly "<code padded to 10> Inconnu " (tag "LECTRUB").
bool LectRub(CgData& d, const std::string& code, double& mt, double& mtan1);
// The same, with the rubric's title.
bool LectRub(CgData& d, const std::string& code, double& mt, double& mtan1, std::string& titre);

// Adds a total record.
void EcrRub(CgData& d, const std::string& code, const std::string& titre, double mt, double mtan1);

// Replaces the total record of `code` (or adds it), inside the notices of an updating program.
void RemplaceRub(CgData& d, const std::string& code, const std::string& titre, double mt,
                 double mtan1);

// The records of `code` in key order (its detail, range totals, then its total).
std::vector<EnrRubil> EnregistrementsRub(CgData& d, const std::string& code);

// The codes from De to A by alphanumeric successors, as a bracket list; with Paires False each
// code is followed by an empty element (no depreciation rubric). The expansion stops with the
// anomaly "Pas de Sucesseur à <code>" (tag "CALCR") when a code has no successor that sorts
// above it: it never loops.
void ListeRubBil(const std::string& De, const std::string& A, bool Paires, std::string& Liste);
// The codes from De to A appended to Liste (PlageRub of the derived rubrics).
void PlageRub(const std::string& De, const std::string& A, std::string& Liste);

// The sum of the rubrics of Liste (consumed), each sum rounded to the cent.
void SomListeRub(CgData& d, std::string& Liste, double& mt, double& mtan1);

// Rubil holds a whole computation: its last record went to the disk after every other one.
// False when no computation ended (never run, or cut off while writing).
bool RubilComplet(CgData& d, std::string* periode = nullptr);

// Every amount fits its 15 characters (a figure is never cut); else the message to show.
bool MontantsRubilValides(const std::vector<EnrRubil>& enr, std::string& message);

// Rubil replaced by `enr`, in their order (equal keys keep it), inside the notices of an
// updating program, then marked complete for the period.
void EcritRubil(CgData& d, const std::vector<EnrRubil>& enr, const std::string& DATD,
                const std::string& DATF);

// ---- The computation ------------------------------------------------------------------------

// One line of the computation's listing.
struct LigneCalculRub {
  enum class Genre { Compte, TotalPlage, TotalRubrique };
  Genre genre = Genre::Compte;
  std::string N;    // account number or rubric code
  std::string INT;  // account name, range title or rubric label
  double M = 0, MAN1 = 0;
};

// What the computation shows while it runs; it asks nothing. Ligne answers false to stop.
class SuiviCalculRub {
 public:
  virtual ~SuiviCalculRub() = default;
  virtual void Rubrique(const RubriqueBilan& /*r*/) {}
  virtual void Plage(const PlageBilan& /*p*/) {}
  virtual bool Ligne(const LigneCalculRub& /*l*/) { return true; }
};

// The rubrics of the parameter file over the period (first day of a month to last day of a
// month): one record per listed account, per range total and per rubric (a rubric where
// nothing counted still has its total, at zero). False when the observer stopped it.
bool CalculeRubriques(CgData& d, const ParametresBilan& p, const std::string& DATD,
                      const std::string& DATF, SuiviCalculRub& suivi, std::vector<EnrRubil>& enr);

// The derived rubrics, added to `enr` in this order: FL, HL, HM, DI and the management
// balances' components (SIGCAMV, SIGPV, SIGAC, SIGCP, SIGDAP, SIGPF, SIGCF, SIGPE, SIGCE). A
// code missing from `enr` adds nothing (anomaly of LectRub). A derived code that the parameter
// file also defines (DI: the result already posted to the result accounts) keeps one total
// record, under the file's label, holding the file's amounts plus the derived ones; the
// derived part is added as a range total "*" for the detailed edition.
void RubriquesDerivees(std::vector<EnrRubil>& enr);

// ---- The programs ---------------------------------------------------------------------------

// The computation of a period, its listing printed on the outputs asked (the print-or-screen
// choice unless `sortie` reuses the last one), then Rubil replaced. False with the message to
// show, Rubil unchanged, when the listing was abandoned or an amount does not fit its field.
bool CalculEtListeRubriques(CgData& d, const ParametresBilan& p, const std::string& DATD,
                            const std::string& DATF, SuiviCalculRub& suivi,
                            const OptionsEdition& sortie, std::string& message);

// CalRuBil·: the period screen, then the computation, its listing, and Rubil written once the
// listing is complete. Nothing is changed when the parameter file is missing, when the screen
// is left, or when the listing is abandoned.
void CalRuBil(CgData& d);

// EdtBil· (Detail False) and DetBil· (Detail True): the period screen, then the balance sheet,
// the income statement and, in the summary edition, the intermediate management balances.
void EdtBil(CgData& d, bool Detail);

// ---- Lines of the editions (into the report that EdtBil opened) ----------------------------

// Module state shared by the editions' lines.
struct EtatEditionBil {
  std::string VAR = "O";  // "O": variation columns
  double CaN = 0, CaN1 = 0;
  double SigN = 0, SigN1 = 0;
};
EtatEditionBil& EditionBil();

void EdSectionBil(CgData& d, bool Detail, const std::string& Titre, std::string Liste,
                  const std::string& OP, bool Bilan, bool Var);
void EdRubBil(CgData& d, bool Detail, int Niveau, const std::string& Code,
              const std::string& CodeAmort, bool Bilan, bool Var, bool& Edite);
void CumRubActif();
void EdResultatBil(bool Detail, int Niveau, const std::string& Titre, const std::string& OP);
void EdRubSig(CgData& d, const std::string& Code, const std::string& OP);
void EdSoldeSig(CgData& d, const std::string& Code, const std::string& Titre);
void EdPourcent(const std::string& Col, double Mt, double Base, bool Gras);
void EdVariation(double MtN, double MtN1, bool Cumul, bool Gras);

// A percentage that rounds to 1000 or more, either way, is not significant ("NS").
bool PourcentNonSignificatif(double p);

}  // namespace ky

// Ageing of accounts and due dates: the analysis of accounts by date (the amounts of a period
// spread over date columns, with "Antérieur" and "Postérieur"), the due-date schedule (each
// account's movements split at a reference due date, with the cash discounts merged into the
// movement they belong to) and the change of one movement's due/value date.
//
// The walks over one account work without a screen and hand what they find to an output, the
// printed report being one output among others; the menu programs put the options screens and
// the report writer around them.
//
// What a walk takes: the movements that count on their account (flag "O" of the account index
// Ecrcpt: journal movements and monthly centralisation movements), dated from DATD to DATF.
// On a letterable account a movement lettered inside that period is left out unless LET; in the
// analysis a movement partially lettered inside the period is gathered, with the others of its
// account, into one line (unless LET). Amounts are signed, debit positive, and every sum is
// rounded to the cent as it is made (SommeSens).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// ---- Analysis by date ---------------------------------------------------------------------------

// One column of the analysis: its first and last dates (texts and day numbers) and the signed
// total of the current account in it.
struct ColonneDate {
  std::string DateDeb, DateFin;
  std::int32_t NoDeb = 0, NoFin = 0;
  double Montant = 0;
};

// The columns: entry 0 "Antérieur" (everything before the analysis start date), entries 1 to
// NbColonnes the date columns, contiguous (each starts the day after the previous one ends),
// entry NbColonnes + 1 "Postérieur". DRA: "E" places a movement by its due/value date (its own
// date when it has none), "D" by its own date.
struct ColonnesAcd {
  std::vector<ColonneDate> Tab;
  std::int16_t NbColonnes = 0;
  std::string DRA = "E";

  // The columns of an analysis starting on day JourDebut whose date columns end on the days
  // Fins (strictly increasing, each after JourDebut - 1: checked by the options screen).
  static ColonnesAcd Cree(std::int32_t JourDebut, const std::vector<std::int32_t>& Fins,
                          const std::string& DRA);
  // Every amount back to 0.
  void Vide();
  // The index of the column of day Jour.
  std::int16_t Colonne(std::int32_t Jour) const;
  // The sum of the amounts of every column, to the cent.
  double Total() const;
};

// The reference day of the movement in the Ecrit buffers: its due/value date with DRA "E" when
// it has one, else its own date.
std::int32_t JourReference(const CgData& d, const std::string& DRA);
// Places the movement in the Ecrit buffers: Col its column, NoRef its reference day, and its
// signed amount added to the column.
void ColonneAcd(const CgData& d, ColonnesAcd& c, std::int16_t& Col, std::int32_t& NoRef);

// The options of one analysis.
struct OptionsAcd {
  std::string DATD, DATF;       // the period of movement dates
  std::string ListeAna = "[]";  // 2-character internal analytic codes; "[]" for every code
  bool LET = false;             // lettered movements too
  bool DETMVT = true;           // one line per movement
};

// One detail line of the analysis. When it is printed the Ecrit buffers hold the movement (for a
// movement merged with its discounts, the main movement; for the line of the partially lettered
// movements, the last of them with the line's amount, sense and reference date).
struct LigneAcd {
  std::int16_t Col = 0;
  std::int32_t NoRef = 0;              // the day that chose the column
  double Montant = 0;                  // signed, discounts included
  bool Partiel = false;                // the line of the partially lettered movements
  std::string DebPartiel, FinPartiel;  // their first and last reference dates (texts)
};

class SortieAcd {
 public:
  virtual ~SortieAcd() = default;
  virtual void Ligne(CgData& d, const LigneAcd& l) = 0;
};

// Analyses the account held in the Pc buffers: the columns' amounts are emptied then filled,
// and with o.DETMVT every detail line goes to s (which may be null). True when at least one
// movement was taken. A movement's "ESC" discounts of the same entry (same journal, order and
// dates, following it in the index) are merged into its detail line and counted in its column.
bool AnalyseCompte(CgData& d, const OptionsAcd& o, ColonnesAcd& c, SortieAcd* s);

// The label column's width of the report: 132 - 15 x (NbColonnes + 2) - 6, kept from 40 to 76
// with the detail, at most 51 without.
std::int32_t LargeurLibelleAcd(std::int16_t NbColonnes, bool DETMVT);
// The report's frame list and the list of its cumulated columns.
std::string CadreAcd(const ColonnesAcd& c, bool DETMVT, std::int32_t LargLib);

// The report of the ranges ListeBornages (as BornePc gives them) into a report it opens, titled
// "ANALYSE DES COMPTES PAR DATE DU <DATD> AU <DATF>". Codes / Developpes: the analytic
// selection printed in the header (empty: none). SP: a running-balance line under each account.
// PasChoixMode: the outputs chosen for the previous report, without asking.
void EdtAcdBornes(CgData& d, const std::string& ListeBornages, const OptionsAcd& o, ColonnesAcd& c,
                  bool SP, const std::string& Codes = "", const std::string& Developpes = "",
                  bool PasChoixMode = false);

// The menu program "ANALYSE DES COMPTES PAR DATE": the account ranges (moved accounts, no title
// accounts), the options with the table of date columns, then the report.
void EdtAcd(CgData& d);

// ---- Due-date schedule --------------------------------------------------------------------------

// One line of the schedule; the Ecrit buffers hold the movement (its nature kept when "ESC"
// discounts were merged into it).
struct LigneEch {
  double Brut = 0;      // the movement's signed amount
  double Escompte = 0;  // its merged discounts, signed
  double Net() const;
};

class SortieEch {
 public:
  virtual ~SortieEch() = default;
  virtual void Ligne(CgData& d, const LigneEch& l) = 0;
  // The user stopped the output: the walk ends at once.
  virtual bool Abandon() { return false; }
};

// The lines of the account held in the Pc buffers dated from day JourD to day JourF, due (on or
// before day JourRech, by due/value date or own date) when PartieEchue, else due after it. The
// "ESC" movements that follow a movement in the index, of the same journal and dates and of its
// entry or the next one, are merged into its line as its discount. Returns whether a line went
// to s.
bool EcheancierCompte(CgData& d, bool PartieEchue, std::int32_t JourD, std::int32_t JourF,
                      std::int32_t JourRech, bool LET, SortieEch& s);

// The text printed after "Adresse E-Mail : " for the account in the Pc buffers: the first line
// of its comment when it holds an "@", else one of the "****" messages.
std::string EMailCompc(CgData& d);

// The schedule of the ranges ListeBornages at the reference due date DATARECH into a report it
// opens.
void EdtEchBornes(CgData& d, const std::string& ListeBornages, const std::string& DATD,
                  const std::string& DATF, bool LET, const std::string& DATARECH,
                  bool PasChoixMode = false);

// The menu program "EDITION DE L'ECHEANCIER".
void EdtEch(CgData& d);

// ---- Change of a due/value date -----------------------------------------------------------------

// The movement of journal Journal (as typed), order Ordre and movement Mvt: its record number, 0
// when there is none. The Ecrit buffers then hold it.
std::int32_t TrouveMouvement(CgData& d, const std::string& Journal, std::int32_t Ordre,
                             std::int32_t Mvt);
// Rewrites the due/value date of movement record E (read into the Ecrit buffers) with the date
// text Date ("" for none), in place, inside the notices of an updating program. Nothing else of
// the record, no index and no total changes.
void ModifieEcheance(CgData& d, std::int32_t E, const std::string& Date);

// The menu program "MODIFICATION DATE ECHEANCE VALEUR": journal, order and movement numbers,
// the movement shown, its new due/value date; again until the journal is left blank.
void ModEV(CgData& d);

}  // namespace ky

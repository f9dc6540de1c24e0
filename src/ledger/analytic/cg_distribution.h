// Distribution keys and the distribution of a movement over analytic codes.
//
// A distribution key (file Cleana) spreads an amount over analytic codes: at most 40 lines, each
// an internal analytic code, a sense and a percentage text (at most 4 decimals), stored under a
// 10-character code: an account number (the account's own key) or the code of an independent
// key. A line in "D" adds its percentage, a line in "C" subtracts it; the key is complete when
// that signed total, rounded to 2 decimals after each line, is +100 for an implicit sense "D"
// and -100 for "C". Example: 120 D + 20 C completes a key of implicit sense D.
//
// Services of the keys (the names the other programs call them by):
//   TabCleAna()          the key being edited: entries 1..NbCleAna, at most 40 (entry 0 unused).
//   ChargeCleAna         loads a stored key into it; a line whose analytic code was deleted is
//                        deleted from the file and recorded as a non-fatal anomaly.
//   CadreCleAna, AffCleAna, AffLigneCleAna
//                        the grid "[[R,Rép,5],[C,Code Analytique,30],[S,S,1],[P,Pourcentage,12]]".
//   SaiCleAna            edits the table in the grid until the key is complete (100 % rule).
//   EnrCleAna            writes the table as new lines 001.. (the caller deleted the old ones).
//   SupCleAna            deletes a stored key.
//   RemplaceCleAna       the stored key replaced by the table, each line rewritten in place.
//   EntCleAna            the program of independent keys (menu EntCleAna); ChoixCleAna the list
//                        of stored keys.
//
// Services of the distribution of a movement (journal entry and its distribution grid):
//   TabRepAna()          the lines of the movement being entered (entries 1..NbRepAna).
//   InitRepAna           empties it when the entry of a journal begins.
//   ChargeRepAna         fills it from the lines of a key applied to the movement.
//   RepartitCle          the rule itself, on cents, without files.
//   SaiRepAna            the distribution grid, where the user corrects the table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// ---- The key being edited -------------------------------------------------------------------

inline constexpr std::int16_t kMaxLignesCle = 40;

struct LigneCleAna {
  std::string CodeIAna = "  ";                // internal analytic code; two blanks: empty
  std::string SensAna = " ";                  // "D" or "C"
  std::string PctAna = std::string(10, ' ');  // percentage text, left-aligned
};

struct TableCleAna {
  std::array<LigneCleAna, kMaxLignesCle + 1> lignes;  // entry 0 unused
  std::int16_t NbCleAna = 0;
  std::int16_t LigneCadreCle = 0;  // text line of the grid's frame (set by CadreCleAna)
  std::int16_t RangsCadreCle = 0;  // its number of rows
};

// The one table of the process, shared by the chart-of-accounts screen, the key program and
// the grid. The chart screen keeps it aside while a screen opened from it uses the grid.
TableCleAna& TabCleAna();
void MemCleAna();
void ResCleAna();

// A percentage text read as ten-thousandths (its leading decimal number, "," or "."; beyond 4
// decimals rounded half up): "33.3333" -> 333333, "12,5" -> 125000, "" -> 0.
std::int64_t PctDixMilliemes(const std::string& texte);

// What is left to distribute, in hundredths of a percent: MtSigne(100, SensImplicite) minus the
// signed total of the lines, the total rounded to 2 decimals after each line. 0: complete.
std::int64_t ResteCleAna(const TableCleAna& t, const std::string& SensImplicite);
// The status line of the grid: "A Répartir 100% Débiteur - Reste Au Crédit 40.00%" or
// "A Répartir 100% Créditeur - Totalement Réparti".
std::string StatutCleAna(std::int64_t reste, const std::string& SensImplicite);

// Loads the key Code (its first 10 characters, blank-padded) into the table. A line whose
// internal code is no longer in the analytic codes is deleted from the file and recorded as the
// non-fatal anomaly "Clé <code> Ligne <nnn> : Code Analytique Interne Inconnu < b1 b2>, Ligne
// Supprimée" (CHARGECLEANA); a key stored with more than 40 lines loads its first 40 and records
// "Clé <code> : Plus de 40 Lignes, les Suivantes sont Ignorées". The Cleana fields hold the
// last line read afterwards (its implicit sense SensRep).
void ChargeCleAna(CgData& d, const std::string& Code);
// Writes entries 1..NbCleAna as lines 001.. of Code with the implicit sense; deletes nothing.
void EnrCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite);
// Deletes every line of the key Code.
void SupCleAna(CgData& d, const std::string& Code);
// The key Code as the table holds it, inside the update mark: line n of the stored key is
// rewritten in place as entry n, lines beyond the table are deleted, new ones created. So a
// key is never absent from the file while it is replaced.
void RemplaceCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite);

// ---- The key grid -----------------------------------------------------------------------------

// Ligne (text line) and NbRangs in and out: 0 takes the value of the previous call (the row
// count of the table on screen for NbRangs). Draws the empty grid there.
void CadreCleAna(std::int16_t& Ligne, std::int16_t& NbRangs);
// The grid redrawn with key lines Premiere .. min(Premiere + rows - 1, Derniere).
void AffCleAna(CgData& d, std::int16_t Premiere, std::int16_t Derniere);
// Key line Ligne (empty or not) drawn on grid row Ligne - Premiere + 1.
void AffLigneCleAna(CgData& d, std::int16_t Premiere, std::int16_t Ligne);
// Edits the table in the grid. TR out: up arrow or page up when the user left from the code of
// line 1 (the table holds what was edited, complete or not); any other key once the key is
// complete (or empty under an implicit "D"). A 41st line is refused with a message at the
// bottom of the screen.
void SaiCleAna(CgData& d, const std::string& SensImplicite, std::int16_t& TR);

// ---- Independent keys -----------------------------------------------------------------------

// The screen "Entrée des Clés de Répartition Indépendante": keys created, changed and deleted by
// code until the user leaves the code field. Code in: proposed first; out: the last key written.
// An account number edits the account's own key, whose implicit sense must be the account's.
void EntCleAna(CgData& d, std::string& Code);
void EntCleAnaMenu(CgData& d);
// The list of stored keys, each code once, labelled with the account's name or
// "<Répartition Spécifique>"; Code out: the code chosen, "" for none. The chart-of-accounts
// record current before the call is read again before the return.
void ChoixCleAna(CgData& d, std::string& Code);

// The grid of the chart-of-accounts screen becomes this one (`data` gives the ledger's data).
void InstalleGrilleCleAna(std::function<CgData&()> data);

// ---- The distribution of a movement ---------------------------------------------------------

struct EntreeRepAna {
  std::string CodeIAna = "  ";
  std::string SensAna = " ";
  double MtAna = 0;  // in the currency of the base amount
};

struct TableRepAna {
  std::vector<EntreeRepAna> lignes = std::vector<EntreeRepAna>(3);  // 0..2 after InitRepAna
  std::int16_t NbRepAna = 0;
};
TableRepAna& TabRepAna();
// Bounds 0..2, no line.
void InitRepAna();
// Makes sure entry n exists: the bounds double (0..4, 0..8 ...) with the new entries blank.
void AgranditRepAna(std::int16_t n);

// One key line as the distribution reads it.
struct LigneCleRep {
  std::string code;  // internal analytic code
  std::string sens;  // "D" or "C"
  std::string pct;   // percentage text
};
// One distributed line, in cents.
struct LigneRepartie {
  std::string code;
  std::string sens;
  std::int64_t centimes = 0;  // never negative
};
// The key's lines applied to an amount of `base` cents (never negative) of sense `sensM` on an
// account of usual sense `sensCpt`. A line takes the key's sense when sensM = sensCpt, the other
// one otherwise ("L" accounts: always the other); its amount is P x base / 100 rounded half up
// to the cent. The last line takes what the lines before it leave when that is within 10 cents
// of its own amount and of its sense. A key that spreads exactly 100 % of the movement always
// distributes the whole amount: the cents its rounding still leaves over go one at a time to the
// lines, from the last one upwards. An incomplete key (90 %) leaves its part undistributed.
// `ajusteDerniere` false: the key's last line was dropped (its code was deleted), so no line
// takes the remainder.
std::vector<LigneRepartie> RepartitCle(const std::vector<LigneCleRep>& cle, std::int64_t base,
                                       const std::string& sensM, const std::string& sensCpt,
                                       bool ajusteDerniere = true);
// The company-currency cents of lines distributed on `base` cents keyed in euros in a company
// that keeps its books in francs: each line converted, then, when the lines total the keyed
// amount in the movement's sense `sensM`, the cents of the conversions spread (as above) so that
// the lines total `totalSociete`, the movement's own franc amount: the entry still balances.
std::vector<std::int64_t> RepartitSociete(const std::vector<LigneRepartie>& lignes,
                                          std::int64_t base, std::int64_t totalSociete,
                                          const std::string& sensM);

// The movement a key is applied to.
struct MouvementRep {
  std::string SENSM;    // "D" or "C"
  std::string DEVM;     // "E" when keyed in euros
  double MTDEVM = 0;    // the amount as keyed (euros)
  double MTECRM = 0;    // the amount in the company's currency
  std::string SENSCPT;  // the account's usual sense
};
// Replaces the table's lines by the key lines whose Cleana record numbers L lists (consumed:
// "[]" on return), applied to the movement. A line whose analytic code was deleted is deleted
// from the file (with the anomaly of ChargeCleAna) and adds nothing.
void ChargeRepAna(CgData& d, std::string& L, const MouvementRep& m);
// The same for the key Code (the Cleana lines of the code, in line order).
void ChargeRepAnaCle(CgData& d, const std::string& Code, const MouvementRep& m);

// The company-currency amounts of the table's lines 1..NbRepAna, for a movement keyed in
// euros in a company that keeps its books in francs (RepartitSociete on the table as it stands).
std::vector<double> MontantsSocieteRepAna(const MouvementRep& m);
// True when the table's lines total the movement's base amount in its sense, to the cent.
bool RepAnaComplete(const MouvementRep& m);

// ---- The distribution grid of an entry line ---------------------------------------------------

// What the table's lines 1..NbRepAna leave to distribute, in cents: the movement's base amount
// signed by its sense (a debit positive) minus each line signed by its own. 0: complete.
std::int64_t ResteRepAna(double base, const std::string& sens);
// A line's amount typed as a percentage (F2): `pct` hundredths of a percent of `base` cents,
// rounded half up to the cent; a result within one cent of the remainder `reste` (signed cents)
// and of its sense `sensLigne` takes the remainder. False for a percentage above 1000.
bool MontantPourcentage(std::int64_t pct, std::int64_t base, std::int64_t reste,
                        const std::string& sensLigne, std::int64_t& montant);

// Line Ligne of the table drawn on grid row Ligne - Premiere + 1: its rank, its code and label
// ("? Inconnu" for a code no longer on file), its sense, amount and share of the movement (none
// for a movement of 0; a number too wide for its cell shows as "*").
void AffLigneRepAna(CgData& d, std::int16_t Ligne, std::int16_t Premiere, double base,
                    const std::string& sens);
// The remainder (out) and the status line "A Répartir 100.00 Débiteur - Reste Au Débit 40.00"
// or "... - Totalement Réparti".
void AffResteRepAna(double base, const std::string& sens, double& reste);

// The grid "Répartition Analytique de <account> <name>" over the table, for a movement of sense
// `sens` and base amount `base` on the account whose chart record is current. TR in: the key that
// ended the movement; out: the key that ended the grid. Returns false when the user left from
// the code of the first line (TR up arrow or page up: nothing is to be posted); true once the
// lines distribute the whole movement to the cent (F1, an empty new line, or the line that
// completes it accepted): the table then holds the lines to post.
// In repeat mode no field is edited and the key that came in acts in every field, until a field
// refuses what it holds (a zero amount, a code not put on lines, an unknown code): from there the
// grid is edited by hand. A key that came in as F2, F5, F6, F8, F11 or F12 is never replayed.
bool SaiRepAna(CgData& d, const std::string& sens, double base, std::int16_t& TR, bool repetition);

// The grid journal entry calls: SaiRepAna unless replaced (an empty function: the grid is not
// there, and journal entry says so).
using GrilleRepAnaFn = std::function<bool(CgData& d, const std::string& sens, double base,
                                          std::int16_t& TR, bool repetition)>;
GrilleRepAnaFn& GrilleRepAna();

}  // namespace ky

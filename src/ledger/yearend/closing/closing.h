// The annual closing: the ledger of the current company turned into the opening of its next
// exercise; the copy of journal movements into the interface buffer that it shares with the
// company addition is in ledger/buffer/buffer_copy.h.
//
// How a closing goes, and what a stop at any moment leaves:
//
//   1. Preparation (PrepareClotAn). The dated folder beside the company is made with the mark
//      of the run in it (<code>Cloture.Marque), then the closing journal <company
//      folder><code>ClotAn.Jnl says "Preparation" and holds the same mark. The interface buffer
//      receives the opening lines of every account (one carry-forward balance, the open movements
//      one by one, one partial-lettering line) and the copy of every journal movement dated in the
//      new exercise; the buffer is then checked as the integration checks it. Nothing of the ledger
//      changes: a stop leaves the old exercise whole, and the next start removes the buffer.
//   2. The user confirms (the screen asks, the engine does not).
//   3. Switch (BasculeClotAn), inside the update mark. The dated folder beside the company
//      (<code>-Cloture-<closing date>-<date-time>) receives a copy of the chart with its totals
//      and of the buffer, then the journal says "Bascule"; the new exercise is handed to the
//      company record, the movements, labels and monthly totals are moved into the folder (one
//      rename each, nothing deleted), the files are declared again (empty), every account's
//      totals and flags are reset, and the journal says "Integration". A stop after "Bascule"
//      is finished by the next start (every step can be done again); a stop before it leaves
//      the old exercise whole.
//   4. The integration of the buffer (chained by the screen) posts the opening lines and the
//      copied entries into the empty files, rebuilding every total. Until it has run, each
//      program start says that the new exercise waits for it.
//
// Every account keeps its balance through a closing: the lettered movements settled before the
// closing date leave no line only when they balance each other; whatever does not (a group
// lettered with a movement after the closing date, damaged lettering) is carried as a balance,
// with an anomaly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/buffer/buffer_copy.h"
#include "ledger/interface/integration/cg_integration.h"

namespace ky {

class CgData;

// What the copy and the closing tell while they run (every member shows nothing by default), and
// the integration's observer for the check of the buffer.
class ClotSuivi : public IntegSuivi, public CopieSuivi {
 public:
  // The account being walked.
  virtual void Compte(const std::string& /*ncpc*/, const std::string& /*nompc*/) {}
};

// ---- Opening lines -----------------------------------------------------------------------------

// True when the label X is the origin text a closing gave a carried movement: "<journal of JL>
// du <DD/MM/><YYYY>" with DD/MM the day and month of D (the first day of a new exercise) or
// 01/01, a year of four digits from 1000, and nothing after it but blanks.
bool LibOrigine(const std::string& JL, const std::string& X, const std::string& D);

// The new exercise that follows a closing date: F the next day, L the day before the same day a
// year after F. False (F and L empty) when DATF is not the last day of its month.
bool NouvelExercice(const std::string& DATF, std::string& F, std::string& L);

// The journal of the opening lines must have a free column " 1": the lines name their account.
enum class JournalClot { Bon, ColonneInconnue, ColonneFixe };
JournalClot VerifieJournalClot(CgData& d, const std::string& CJ);

struct OuvertureResultat {
  std::int32_t comptes = 0;     // accounts walked, titles included
  std::int32_t mouvements = 0;  // movements read up to the closing date
  std::int32_t lignes = 0;      // opening lines written, the counterpart's lines included
  std::int32_t ecritures = 0;   // entries they are cut into (1 when no cut was needed)
  std::int32_t reports = 0;     // lines on the counterpart account (two at each cut)
  std::vector<LigneRefusee> refus;
};

// The movement number of an entry holds 1 to 65,535: the opening lines of a large year are cut
// into several entries of journal CJ, each of at most kLignesEcritureOuverture lines besides
// the two on the counterpart account that carry the running balance from one to the next. At a
// cut the entry is closed by a line on kCompteReport ("A NOUVEAU AU <F> - A REPORTER", the
// opposite of the balance of the lines written so far), and the next one opens with the
// opposite line ("A NOUVEAU AU <F> - REPORT"): each entry balances, the counterpart account
// ends at zero and every other account's opening balance is its closing balance. Nothing is
// added when the lines fit in one entry, nor at a cut where the balance is already zero; a
// ledger that does not balance leaves its last entry unbalanced, as it would leave the one
// entry. The counterpart account keeps its name in the chart, or is created by the
// integration with kNomCompteReport.
inline constexpr std::int32_t kLignesEcritureOuverture = 50000;
inline constexpr const char* kCompteReport = "890000";
inline constexpr const char* kNomCompteReport = "BILAN D'OUVERTURE";

// Writes into the open buffer the opening lines of every account that is not a title, from its
// movements up to DATF in the order of the index by account (the movements file read in record
// order and sorted on the disk), all in journal CJ, column " 1", dated F. Reads only.
// `parEcriture`: the lines of an entry before a cut (tests give fewer).
OuvertureResultat LignesOuverture(CgData& d, const std::string& DATF, const std::string& CJ,
                                  ClotSuivi& suivi,
                                  std::int32_t parEcriture = kLignesEcritureOuverture);

// ---- The closing -------------------------------------------------------------------------------

struct ClotParams {
  std::string DATF;  // closing date, the last day of a month
  std::string CJ;    // journal of the opening lines
};

struct ClotPreparation {
  enum Etat {
    Prete,          // the buffer is written and sound: the switch may follow
    TampEnAttente,  // a buffer not yet integrated is there: nothing was done
    EnCours,        // a closing is already under way (its journal is there): nothing was done
    Refusee,        // the buffer could not be written whole, or its check refused it: removed
  } etat = Refusee;
  std::string F, L;     // the new exercise
  std::string dossier;  // the dated folder the switch will make
  std::string tamp;     // the buffer
  OuvertureResultat ouverture;
  CopieResultat copie;
  IntegVerification verification;
  std::string message;  // Refusee: why, in one line
};

// Preparation: journal, buffer, check. Nothing of the ledger changes.
ClotPreparation PrepareClotAn(CgData& d, const ClotParams& p, ClotSuivi& suivi);
// The user gave up after the preparation: the buffer and the journal go, nothing else changed.
void AbandonneClotAn();
// The switch to the new exercise, after a preparation found ready; runs inside its own update
// mark. Returns the dated folder.
std::string BasculeClotAn(CgData& d);

// The whole closing without a question: preparation, then the switch when it is ready.
ClotPreparation ClotureAnnuelle(CgData& d, const ClotParams& p, ClotSuivi& suivi);

// ---- After a stop ------------------------------------------------------------------------------

struct ClotReprise {
  enum Etat {
    Aucune,    // no closing journal
    Annulee,   // a preparation was cut short: its buffer removed, the old exercise is whole
    Achevee,   // a switch was cut short: it has been finished now
    Attente,   // the new exercise waits for the integration of its buffer
    Terminee,  // the buffer has been integrated: the journal is removed
  } etat = Aucune;
  std::string DATF, F, L, dossier;
  std::string Message() const;  // what the user is told ("" for Aucune and Terminee)
};

// Looks at the closing journal of the current company and finishes or undoes what a stop left.
// Called before the company's files are declared for a program (it declares them itself when it
// has to reset the accounts). A journal that is not a regular file, has no mark, or whose folder
// is not one of the company's closing folders beside it (reached without a link) holding the
// journal's own mark (a past closing's folder, a missing one), is refused before any step:
// RecoveryRefused naming the journal and the cause, and no file touched. Without a journal, a
// closing folder holding nothing but its mark (a preparation stopped before its journal) goes.
ClotReprise RepriseClotAn(CgData& d);

// After an integration: when the closing journal waits for it and the buffer is gone, the
// closing is over and its journal goes. Nothing else is looked at or changed.
void FinIntegrationClotAn();

std::string CheminJournalClot();

// Tests: called before each step of the preparation and of the switch that changes a file
// (journal states, folder, copies, each move), with the step's name and the file concerned.
using EtapeClot = std::function<void(std::string_view etape, const std::string& fichier)>;
void SetEtapeClot(EtapeClot f);

// ---- The menu program --------------------------------------------------------------------------

// ClotAn·: the screen (closing date, journal of the opening lines), the preparation with its
// progress, the question, the switch, and the integration chained.
void ClotAn(CgData& d);

}  // namespace ky

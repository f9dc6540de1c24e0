// The programs that journal entry calls but that live elsewhere (consultations, listings,
// lettering, cash discount, analytic distribution, the choice and deletion of movements): each is
// a settable function. Until its program is installed, a hook says on the entry screen that the
// program is not there yet and changes nothing.
//
// The lettering library fills the two lettering steps (LettrageImmediat, LetMan); the other
// libraries fill theirs the same way, at start-up, through Hooks().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// One line of the analytic distribution of a movement: internal analytic code (2 characters,
// blank for none), sense and amount in the currency the movement was keyed in.
struct LigneRepAna {
  std::string code;
  std::string sens;
  double montant = 0;
  // The line's amount in the company's currency when the distribution gives it (a movement
  // keyed in euros in a company kept in francs: the lines' francs add up to the movement's);
  // otherwise the posting converts `montant`.
  std::optional<double> societe;
};

// What the immediate lettering of a posted movement reports.
enum class ResultatLettrage {
  Lettre,     // the movement was lettered with others
  NonLettre,  // it stays unlettered: the user is offered the manual lettering
};

struct SaisieHooks {
  // The analytic distribution of a movement on an analytic account (the grid, started on the
  // account's distribution key): the lines to post, or false when the grid was left upwards
  // (tr tells which key: up arrow or page up). Not installed, the movement posts whole on a
  // blank analytic code.
  std::function<bool(CgData&, const std::string& sens, double montant,
                     std::vector<LigneRepAna>& lignes, std::int16_t& tr)>
      RepartitionAna;
  // The distribution table emptied when the entry of a journal begins.
  std::function<void()> InitRepAna;
  // What the distribution leaves to be said once the entry screen is back (a program it calls
  // that is not there yet); shown, then emptied, by the entry.
  std::string MessageRepartition;
  // F1: the last movements of the journal (order of the entry in progress given).
  std::function<void(CgData&, const std::string& ordre)> ConsMvt;
  // F3: the consultation of an account.
  std::function<void(CgData&, std::string& compte)> ConsCpt;
  // F4: the listing of the entries keyed in the journal.
  std::function<void(CgData&)> ListeEcrSaisies;
  // F9: the result and trial-balance consultation.
  std::function<void(CgData&)> ConsBalSyn;
  // F10 (and the manual lettering offered after a movement left unlettered): the manual
  // lettering of an account.
  std::function<void(CgData&, const std::string& compte)> LetMan;
  // After a movement posted on a letterable column and account: the automatic lettering of the
  // account, given the record number of the movement just posted. The entry screen is saved
  // around it.
  std::function<ResultatLettrage(CgData&, const std::string& compte, std::int32_t noEnr)>
      LettrageImmediat;
  // When an entry of the purchase journal "ACH" balances: the cash-discount lines.
  std::function<void(CgData&)> GenEscompte;
  // F7 on the journal code: the search of an amount in every journal.
  std::function<void(CgData&, const std::string& montant)> RechMvtJournaux;
  // F6 on the journal code: the deletion of a range of entries of the journal.
  std::function<void(CgData&)> SupEcrMasse;
  // The account of a movement that carries the piece number `piece`, among the accounts the
  // column's ranges admit (the user chooses when there are several); "" when none.
  std::function<std::string(CgData&, const std::string& piece, const std::string& bornes)>
      RechCptPiece;
  // F5 in the column: a movement of the entry chosen (order "0": the user chooses the entry
  // first). Returns false when nothing was chosen; otherwise the chosen movement is the one
  // last read into the Ecrit buffers and `ordre` holds its entry.
  std::function<bool(CgData&, std::string& ordre)> ChoixMvt;
  // F6 in the column: the movements of the entry chosen for deletion, as a bracket list of
  // reduced record numbers ("[]" when none).
  std::function<std::string(CgData&, const std::string& ordre)> SelMvtSup;
};

// The hooks of the process; an empty function is a program not installed yet.
SaisieHooks& Hooks();

// The text a hook not installed shows: "Programme Absent dans Cg : <what>".
std::string MessageProgrammeAbsent(const std::string& quoi);
// That text shown on the entry screen, on the line above the last movement.
void ProgrammeAbsent(const std::string& quoi);

}  // namespace ky

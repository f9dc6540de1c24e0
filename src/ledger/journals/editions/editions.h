// The journal listings and the work on ranges of entries: the listing of one journal for a month
// or a range of entries (EdtJaMois), the journal editions month by month (EditJa), the listing of
// the entries keyed from journal entry (ListeEcrSaisies), the deletion of a range of entries
// (SupEcrMasse), the listing of the journals' structure (EdtSJa) and the journal totals by month
// (EdTotJa). The search of an amount in every journal is in ledger/consult/search.
//
// The listings print through the report writer (KyImp); the screen programs ask their values
// through the entry engine. The procedures without a screen (the month list of the editions, the
// deletion of a range, the printing of the totals of a period)
// are callable on their own, for the programs and their tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ledger/setup/cg_lists.h"

namespace ky {

class CgData;

// The choice lists the programs open are those of ledger/setup/cg_lists.h (Listes()).

// ---- The listing of one journal ------------------------------------------------------------
// Prints into the open report the movements of the journal in the Ja buffers:
//  - mode "D": the month `debut` ("MM/YYYY"), in date order;
//  - mode "O": the entries `debut` to `fin` (decimal texts), in entry order, from the first
//    entry at or after `debut`;
//  - mode "I": as "O", each movement listed also copied into the open interface buffer; the
//    mode becomes "O".
// Each entry: a header line (number, date, nature), then its movements (labels, pieces, due
// date, debit, credit); then the "CUMULS" line, and with `ventilation` the amounts by column and
// account. `regroupAna` merges the analytic lines of one account, date and column of an entry;
// `colonne` shows each movement's column beside its number. Nothing at all is printed for a
// month without movement. The account and analytic buffers and the report title are given back
// as they were.
void EdtJaMois(CgData& d, const std::string& titre, std::string& mode, const std::string& debut,
               const std::string& fin, bool regroupAna, bool ventilation, bool colonne);

// ---- Journal editions ------------------------------------------------------------------------
// The journals that hold movements, in code order, offered in a selection: the record numbers
// and codes of those chosen ("[]" both when none).
void SelJa(CgData& d, std::string& enrs, std::string& codes);
// The months ("MM/YYYY") in which the journals of record numbers `journaux` hold movements,
// each once, in calendar order.
std::vector<std::string> MoisJournaux(CgData& d, const std::vector<std::int32_t>& journaux);
// The title of a journal's listing for a month: "Journal VT : VENTES - Mois MARS 2024".
std::string TitreJournalMois(const std::string& codja, const std::string& nomja,
                             const std::string& mois);
// The menu program: journals, months, options, then the report.
void EditJa(CgData& d);

// ---- Entries keyed -----------------------------------------------------------------------------
// From journal entry (F4): the entries of the current journal between two numbers, the first
// proposed being the first entry keyed since the journal was opened; when the entry in progress
// is balanced, the listing may also copy the movements into the interface buffer (multisite).
void ListeEcrSaisies(CgData& d);

// ---- Deletion of a range of entries -------------------------------------------------------------
struct BilanSupMasse {
  std::int32_t mouvements = 0;       // movements deleted
  std::int32_t ecritures = 0;        // entries deleted
  std::vector<std::string> gardees;  // entries kept (dated in a closed period or outside the
                                     // exercise), their order numbers
};
// Deletes every movement of the entries `debut` to `fin` of the journal in the Ja buffers,
// through the deletion service, between the notices of an updating program. An entry one of
// whose movements is dated on or before the closing date, or outside the exercise, is kept
// whole and named in the result.
BilanSupMasse SupEcrPlage(CgData& d, std::int32_t debut, std::int32_t fin);
// What the deletion tells while it runs (the default: nothing); the entry screen shows each
// entry on its line 20.
class SuiviSupMasse {
 public:
  virtual ~SuiviSupMasse() = default;
  // The entry `ordre` is being deleted.
  virtual void Suppression(std::int64_t /*ordre*/) {}
};
BilanSupMasse SupEcrPlage(CgData& d, std::int32_t debut, std::int32_t fin, SuiviSupMasse& suivi);
// From journal entry (F6 on the journal code): the bounds asked, the confirmation, then the
// deletion; the entries kept are said on the screen.
void SupEcrMasse(CgData& d);

// ---- Structure of the journals ------------------------------------------------------------
void EdtSJa(CgData& d);

// ---- Journal totals by month -----------------------------------------------------------------
// Prints, into a report it opens, the totals of the period DATD..DATF (first and last days of
// months, "DD/MM/YYYY"): per journal and month, then per month for all journals.
void EdTotJaPeriode(CgData& d, const std::string& DATD, const std::string& DATF);
// The menu program: the period asked, then the report.
void EdTotJa(CgData& d);

}  // namespace ky

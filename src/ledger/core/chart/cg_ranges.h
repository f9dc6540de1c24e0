// Ranges of accounts: the rules of the range screen (options, the check of a range against the
// rows above it, the order of the rows), the selection of the accounts each range takes, and
// the bounded deletion of the accounts that were never moved, which works on that selection.
//
// The result of a selection (ListeBornages) is a bracket list with one element per range,
// [RD, RF, M, codes]: the roots as typed, the order mode ("C" numbers, "A" names, "T" title
// accounts only) and the reduced-number codes (KyNbCh::FRedNb) of the Pc record numbers of the
// accounts selected, in the order met.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

struct LigneBornage {
  std::string rd;    // start root, trailing blanks removed
  std::string rf;    // end root
  std::string mode;  // "C", "A" or "T"
};

struct OptionsBornes {
  bool mvt = false;        // only accounts that were moved
  bool sansTitre = false;  // no title accounts
};

// The option words of Options ("[MVT,¬TITRE]"), which is consumed ("[]" on return); an unknown
// word is recorded as a non-fatal anomaly and ignored.
OptionsBornes LitOptionsBornes(std::string& Options);

// The first of rows 1 .. i-1 (numbered from 1) that row i overlaps or nests into by root; 0 when
// none.
std::int32_t ConflitBornage(const std::vector<LigneBornage>& lignes, std::size_t i);

// Rows in ascending order of their start roots (a stable exchange sort, as the screen shows
// them after each row).
void TrieBornages(std::vector<LigneBornage>& lignes);

// The description shown for a mode ("" for an empty mode).
std::string DescriptionMode(const std::string& mode);

// The accounts of every row, in the row's order (the whole name index walked once for all the
// rows in name order; the number or title index from each row's start root).
std::string SelectionBornes(CgData& d, const std::vector<LigneBornage>& lignes,
                            const OptionsBornes& options);

// Deletes, among the accounts of a selection, every one that is not a title account and was
// never moved (SupPc, budgets and addresses with it), inside the start and end notices of an
// updating program. Returns the lines "Compte Supprimé <number> <name>" (fields as stored), each
// also handed to Affiche, when given, just before its account goes.
std::vector<std::string> SupprimeNonMouvementes(
    CgData& d, std::string ListeBornages,
    const std::function<void(const std::string&)>& Affiche = {});

// ---- Screens ----------------------------------------------------------------------------------

// The range screen: up to 13 ranges, then their selection into ListeBornages. TitrePgm is shown
// as the window title; Options is consumed. TR: the key that ended the last field; Up or Page
// Up on the first row's start root leave with "[]".
void BornePc(CgData& d, const std::string& TitrePgm, std::string& Options,
             std::string& ListeBornages, std::int16_t& TR);

// The range screen with which a listing or a batch program opens, and its way out: true with the
// selection in ListeBornages; false when the user left the screen (up on the first row's start
// root, the entry abandoned) or gave no range, and the program then leaves before asking anything
// else. Arguments as for BornePc; TR keeps the key that ended the screen.
bool BornesOuSortie(CgData& d, const std::string& TitrePgm, std::string& Options,
                    std::string& ListeBornages, std::int16_t& TR);

// The menu program "SUPPRESSION BORNEE DU PLAN COMPTABLE": a warning and a yes/no question, the
// range screen, then the deletion of the selected accounts never moved, each one listed.
void SupBPc(CgData& d);

}  // namespace ky

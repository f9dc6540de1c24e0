// The opening of a new exercise in the register: once the company's exercise dates have been
// moved to the new exercise, every asset takes the dotation of the closed exercise into its
// cumul and gets the dotation of the new one; the assets disposed of before the new exercise
// leave the register; the exceptional ones still to depreciate are listed for the user to type
// their new dotation.
//
// The opening is done once per exercise, and only for an exercise after the one the stored
// dotations belong to (it would add the same dotation to the cumul twice): the first day of the
// last exercise opened is kept in the company's register parameters, and an opening of that
// exercise again, or of an earlier one, is refused; so is the opening of an exercise on or
// before an asset's acquisition (an asset is entered for the exercise holding its acquisition
// or a later one, so its dotation is already that exercise's: the company's dates were not
// moved).
//
// Whole or not at all: before anything changes, the asset file, its three indexes and the
// parameters file are copied beside themselves (after the run's mark is written in
// <code>OuvImo.Marque) and a journal <code>OuvImo.txt holding that mark names the copies;
// the changes are made inside the notices of an updating program; the journal is removed once
// everything is on the disk, then the copies. A run cut short leaves the journal: the next
// program of the register (RepriseOuverture, before the files are declared) puts the copies
// back and says so, and the opening may be run again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/amort/immo_amort.h"
#include "print/report/KyImp.h"

namespace ky {

class ImmoData;

// An exceptional asset whose new dotation is to be typed.
struct ExceptionnelARenseigner {
  std::string CODNATI, NUMNATI, DATACQ;  // DATACQ stored (3 bytes)
  double cumul = 0;                      // its cumul at the start of the new exercise
};

struct ResultatOuverture {
  enum Etat {
    Ouvert,          // done
    DejaOuvert,      // this exercise was opened already: nothing changed
    Anterieure,      // an exercise after it was opened already: nothing changed
    SansParametres,  // no parameters record to keep the exercise opened: nothing changed
    DejaCalcule,     // an asset acquired on or after its first day: its dotations are already
                     // this exercise's, nothing changed
  } etat = Ouvert;
  std::int32_t dernier = 0;      // DejaOuvert, Anterieure: the first day of the last one opened
  std::string acquise;           // DejaCalcule: "nature:number" of the asset acquired last
  std::int32_t acquisition = 0;  // DejaCalcule: its acquisition day
  std::int32_t reportes = 0;     // assets carried over
  std::int32_t supprimes = 0;    // assets disposed of before the new exercise, removed
  std::vector<ExceptionnelARenseigner> exceptionnels;
};

// The first day of the last exercise opened, 0 when none is recorded.
std::int32_t DernierExerciceOuvert(ImmoData& d);

// Why the opening is refused when the new exercise, from `debut` (the company's exercise
// `debExer` to `finExer`, as shown), starts later than the day after the exercise the stored
// dotations belong to, taken as a year from `dernier`, its first day (the last one opened): the
// exercises between would never get their dotation added to the cumul, nor the assets ending in
// them their last dotation. Empty when it follows, or when `dernier` is 0 (no exercise opened:
// the other refusals then speak).
std::string TexteSaut(std::int32_t dernier, std::int32_t debut, const std::string& debExer,
                      const std::string& finExer);
// The same for exercise t(1), the company's current one, after the last one opened in `d`.
std::string TexteSaut(ImmoData& d, const TabExer& t);

// Whether exercise t(1) may be opened: etat Ouvert when it may, otherwise why not (nothing is
// changed).
ResultatOuverture ControleOuverture(ImmoData& d, const TabExer& t);

// Opens exercise t(1) (the company's current exercise), after ControleOuverture. Runs its own
// update notices.
ResultatOuverture OuvreExercice(ImmoData& d, const TabExer& t);

// The journal of an opening under way for the current company.
std::string CheminJournalOuverture();

// After a run cut short: the register as it was before that opening (files copied back, the
// journal, the copies and the run's mark removed). The message for the user, empty when there
// was nothing to do. Leftover copies without a journal (a run stopped before any change, or after
// the end) are removed. Called before the register's files are declared. A journal that is not a
// regular file, has no mark or not the one its run wrote beside it (<code>OuvImo.Marque), or
// names a file out of the company folder or through a link, is refused: RecoveryRefused naming
// the journal and the cause, and nothing copied back or removed.
std::string RepriseOuverture();

// "LISTE DES AMORTISSEMENTS EXCEPTIONNELS A RENSEIGNER": the exceptional assets of an opening,
// with their cumul and an empty column for the dotation to type (an empty list when none).
void EdtExceptionnels(const ResultatOuverture& r,
                      const OptionsEdition& options = {.NumPage = true});

// The menu program "OUVERTURE NOUVEL EXERCICE CALCUL AMORTISSEMENTS": the warning, the new
// exercise's dates confirmed, the opening, then "LISTE DES AMORTISSEMENTS EXCEPTIONNELS A
// RENSEIGNER".
void OuvNouvExer(ImmoData& d, const TabExer& t);

}  // namespace ky

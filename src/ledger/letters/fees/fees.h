// The programs of fee calls: the VAT codes and the service tariffs (entry screens with their
// listings), the fee call of a selection of accounts through the interface buffer, and the
// opening of a new fee-call period.
//
// How a fee call goes, and what a stop at any moment leaves: the call of every account is
// computed first (nothing written). The journal <company folder><code>AppCot.Jnl then names the
// accounts about to be called (after the mark of the run, written first in
// <code>AppCot.Marque); the buffer receives their movements; the accounts are recorded
// as called in Appcot; the buffer's end record is written; the journal goes, then its mark. The end
// record is the point of no return: a run stopped before it leaves a buffer without end (which the
// integration refuses), and the next call or opening removes that buffer and the accounts the
// journal names from Appcot (none of them was invoiced); a run stopped after it keeps both.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// A tariff code holds none of the characters that the account tariff lists cannot hold inside
// an element ("," "[" "]"), nor a control character.
bool CodeTarifValide(const std::string& code);

// "ENTREE DES TVA - Ecran Initial": Code is the code proposed first, and on return the code of
// the last VAT code saved (as stored), unchanged when none was. A code is saved only with a
// label, a rate greater than zero and an account of the chart that is not a title account,
// whether by Enter on its last field or by F1. Leaving the code field empty prints "EDITION DES
// TVA" when the file holds a code. The whole run is an update (start and end notices).
void EnTva(CgData& d, std::string& Code);

// "ENTREE DU TARIF DES PRESTATIONS": Code as for EnTva. A tariff is saved when its VAT code
// field is accepted, with a label, a revenue account of the chart that is not a title account,
// the analytic code that account asks for (none when it takes no analytics) and a VAT code on
// file or none. Leaving the code field empty prints "EDITION DU TARIF DES PRESTATIONS" when the
// file holds a tariff.
void EnTarif(CgData& d, std::string& Code);

// What a fee call did.
struct ResultatAppelCot {
  std::vector<std::string> comptes;    // accounts called, as stored
  std::int32_t lignes = 0;             // movements written to the buffer
  std::vector<std::string> anomalies;  // tariffs left out, "<code> Inconnu dans ..."
  std::string refus;                   // a movement the buffer refused: nothing was called
};

// The fee call of the accounts of a range selection (the list BornePc returns) dated DATF in
// journal CJ: every account with a tariff list that is not yet in Appcot is called and
// recorded. Runs inside the update mark; the buffer must not hold movements not yet integrated
// (the caller checks). Afficher, when given, receives each account called ("<NCPC> <NOMPC>").
// The buffer is closed in every case (with no movement when nobody was called).
ResultatAppelCot AppelCotisations(CgData& d, const std::string& DATF, const std::string& CJ,
                                  const std::string& selection,
                                  const std::function<void(const std::string&)>& Afficher = {});

// Finishes what a fee call or a period opening stopped by a crash left (see the top of this
// file). Nothing to do: returns at once. Called by both programs before anything else. Each run
// writes its mark (a call beside its journal, an opening in the folder it makes) before its
// journal, and the journal holds the same mark. A journal that is not a regular file, has no
// mark, or whose mark or folder is not its own (a past period's folder, a missing one, one that
// is not the company's beside it or is reached through a link) is refused: RecoveryRefused
// naming the journal and the cause, nothing touched.
void RepriseCotisations(CgData& d);

// The accounts called in the current period, as stored, in key order.
std::vector<std::string> ComptesAppeles(CgData& d);

// Empties the period: the files of Appcot are moved into a dated folder beside the company
// (<code>-AppCot-<date-time>), and declared again empty. Returns that folder.
std::string OuvrePeriodeCot(CgData& d);

// The address screen of the accounts in its returning mode: Cpt is the account proposed, and on
// return the account of the address just written or deleted, "" when the user left; `titre` is
// the window title the screen shows, the calling program's. Until the ledger has that screen,
// EnTarCpt says that the program is not installed.
using SaisieAdressePC = std::function<void(CgData& d, std::string& Cpt, const std::string& titre)>;
void SetSaiAdrPC(SaisieAdressePC f);

// "EDITION DES PRESTATIONS A FACTURER": each account returned by the address screen gets the
// selection of the tariffs with its list ticked; the list chosen is stored (a selection longer
// than the field holds is refused with a message; an account whose last address was just deleted
// loses its list). Cpt: the account proposed first, on return the account of the last list
// saved. Leaving the address screen asks whether to print the lists, in account-name order.
void EnTarCpt(CgData& d, std::string& Cpt);

// "CALCUL DES COTISATIONS": the date and the journal (which needs the columns 1, 2 and 3), the
// account ranges, the call, then the integration chained.
void CalCot(CgData& d);
// The opening of a new period, after the question.
void OuvCot(CgData& d);

}  // namespace ky

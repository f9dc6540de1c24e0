// The two account listings of the ledger and their one options screen: the account
// consultation (ConsCpt: one account at a time, on the screen, the printer or "Comptes.csv",
// then its comment) and the general ledger (EdtGL: ranges of accounts, a subtotal per range and
// the general total, or one whole ledger per analytic code). Both hand each account to the
// movement walker of the listing library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ledger/consult/listing/listing.h"

namespace ky {

class CgData;

// The answers of the options screen, in and out.
struct OptionsEdtCpt {
  std::string NoCpt;           // consultation: the account
  bool LET = false;            // lettered movements listed
  bool ELetr = false;          // lettering order
  bool MENS = false;           // monthly totals
  bool His = false;            // past years' monthly history first
  std::string DATDH, DATFH;    // history period
  std::string DATD, DATF;      // listing period
  bool SOLDANT = true;         // balance brought forward to DATD
  bool SOLDEPROG = true;       // running balance on each line
  bool SANA = false;           // restricted to analytic codes
  bool AnaSep = false;         // analytic code first in the order
  bool REGROUPANA = false;     // analytic lines of one movement merged
  std::string LSelAna = "[]";  // code texts selected
  std::string LNoAna = "[]";   // their Anal record numbers
  bool EPIECE = false;         // grouped by piece number
  bool EDTCOMPC = true;        // the account's comments
  std::int16_t TR = 0;         // the key that ended the screen
};

// What the listings keep from one run to the next (one process, no locking).
struct MemoireEdtCpt {
  bool SortExcel = false;        // the listing goes to Comptes.csv
  bool EDTSEPANA = false;        // general ledger: one ledger per analytic code
  bool EditionTitreCpt = false;  // general ledger: title accounts listed
  bool CPTPAGE = false;          // general ledger: one account a page
  bool MemEdtCompc = true;       // the last answer to the comments
  std::string MemSelAna = "[]";  // the last analytic selection
  // The open Comptes.csv (when SortExcel), created by the options screen and closed by the
  // program that lists.
  std::unique_ptr<FichierComptes> Excel;
};
MemoireEdtCpt& MemEdtCpt();

// The path of Comptes.csv of the current company.
std::string CheminComptes();

// The options screen. Consultation: the account field first (TR Up or Page Up, or an empty
// account: the caller gives up); general ledger: the options, then its three own fields.
// Otherwise every option is set, the consulted account is in the Pc buffers and, with
// SortExcel, Comptes.csv is open with its header line (when it cannot be created, a message says
// so and the screen is left as by Up).
void OptionEdtCpt(CgData& d, bool Consultation, OptionsEdtCpt& o);

// The account consultation, proposing NoCpt first; NoCpt is empty after each account listed.
void ConsCpt(CgData& d, std::string& NoCpt);

// ---- General ledger -------------------------------------------------------------------------

// The debit and credit added up by a ledger: per range, then in all.
struct TotauxGL {
  struct Tranche {
    std::string libelle;  // "Comptes de <first> à <last>"
    double debit = 0, credit = 0;
  };
  std::vector<Tranche> tranches;
  double debit = 0, credit = 0;
  bool abandon = false;
};

// One complete ledger of the ranges ListeBornages (as BornePc gives them) into the report that
// is open (s.Tableur() false) or into the spreadsheet file. LNoAna: the Anal record numbers of
// the one ledger (SANA); LSelAna receives the code texts they expand to.
TotauxGL EdtGLListe(CgData& d, SortieCpt& s, OptionsEdtCpt o, const std::string& ListeBornages,
                    bool EditionTitreCpt, bool CPTPAGE);

// One subtotal or total line in its own small frame, the balance with its sense letter.
void EdtTotalGL(const std::string& Libelle, double Debit, double Credit);

// The text of the SOLDE column: the balance formatted in 16, its first blank replaced by the
// sense letter when not zero.
std::string TexteSoldeGL(double Debit, double Credit);

// The menu program: ranges, options, then the ledger(s).
void EdtGL(CgData& d);

}  // namespace ky

// The trial balance written for tax-return software: <company folder><code>Bal.Txt, one
// fixed-width line per account with its debit, credit and balance of a period (and, on request,
// its prior-year balance), or in the fixed columns of the Quadratus format with the companion
// account list <code>BalPlan.Txt. The figures are those of the trial balance: the balance's body
// hands each account's line to a sink, from which they are taken.
//
// The byte layout of the lines is described at the top of exports_lignes.cpp. Both files are
// CP1252 text with CR LF line ends, written to a temporary name and put in place, complete, only
// once every line is written; the files of an earlier run stay until then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// An account as exported.
struct CompteExporte {
  std::string NCPC, NOMPC;                  // as stored (10 and 40 characters)
  double debit = 0, credit = 0, solde = 0;  // of the period (solde = debit - credit)
  bool mouvement = false;                   // moved in the period
  std::string SENSAN1;                      // prior-year sense, "D", "C" or blank
  double SOLDEAN1 = 0;                      // prior-year amount, positive
};

// An amount that does not fit its column (16 characters, or 12 digits of cents): the export
// stops with this error before a file is put in place.
struct MontantTropGrand {
  std::string compte;
};

// The lines, without their line end. LigneBal: 91 characters, 123 with the prior year.
std::string LigneBal(const CompteExporte& c, bool SAN1);
// The Quadratus lines: 256 and 454 characters. DATF is the period's last day.
std::string LigneBalQuadratus(const CompteExporte& c, const std::string& DATF);
std::string LignePlanQuadratus(const CompteExporte& c);
// The amount text of the default format: two decimals, a "-" when negative, a decimal comma,
// right-justified in 16.
std::string MontantBal(double x);

std::string CheminBal();      // <company folder><code>Bal.Txt
std::string CheminBalPlan();  // <company folder><code>BalPlan.Txt

struct OptionsExport {
  std::string DATD, DATF;  // first day of a month, last day of a month
  bool SAN1 = true;        // the prior-year balance too (default format), and the accounts that
                           // only have one
  bool FQ = false;         // Quadratus format
};

struct ResultatExport {
  std::int64_t comptes = 0;                 // accounts written
  bool plageAvecComptes = false;            // a range of the selection held accounts
  double debit = 0, credit = 0, solde = 0;  // sums of the period figures written
};

// Writes both files for the accounts of a selection (the range screen's list), in its order:
// the accounts moved in the period, and with SAN1 those with a prior-year balance. `Affiche`
// gets each line written. KyError (a file that cannot be written) or MontantTropGrand leave the
// earlier files as they were.
ResultatExport ExporteBalance(CgData& d, const std::string& ListeBornages, const OptionsExport& o,
                              const std::function<void(const std::string&)>& Affiche = {});

// The menu program "Sortie de la Balance Pour Logiciels de Liasse Fiscale": the accounts, the
// period and the options, the files, then the file's path on the clipboard and the message.
void SortAscBilan(CgData& d);

}  // namespace ky

// The first steps of the year-end and the accounts' prior-year balances: the history transfer
// (the exercise's monthly totals copied into the history file Pch, each account's balance of
// the period stored as its prior-year balance), the prior-year balances keyed or corrected by
// hand, and the transfer of the result (the management accounts brought to zero on the result
// account through the interface buffer, integrated at once).
//
// A prior-year balance is a sense SENSAN1 ("D", "C", blank when none) and a positive amount
// SOLDEAN1 (packed), on the account's own record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// ---- History transfer -----------------------------------------------------------------------

struct BilanHistorique {
  std::int32_t comptes = 0;    // accounts walked (title accounts included)
  std::int32_t copies = 0;     // monthly totals written into the history
  std::int32_t supprimes = 0;  // history records of the period with no monthly total left
};

// What the transfer shows while it runs: each account met.
using SuiviHistorique = std::function<void(const std::string& ncpc, const std::string& nompc)>;

// Copies every monthly total of the period (first day of a month to last day of a month, any
// length) whose debit or credit is not zero into the history, and stores each account's
// balance of those months as its prior-year balance. A month already in the history is
// rewritten in place, so that running it again changes no byte; a month of the period that the
// history holds and whose monthly total is gone or zero leaves the history. Inside the
// notices of an updating program.
BilanHistorique TransfertHistorique(CgData& d, const std::string& DATD, const std::string& DATF,
                                    const SuiviHistorique& suivi = {});

// CalHist·: the period screen, then the transfer.
void CalHist(CgData& d);

// ---- Prior-year balances --------------------------------------------------------------------

// Every account's prior-year balance emptied (blank sense, zero amount), title accounts too, in
// place, inside the notices of an updating program.
void SupprimeBalanceAn1(CgData& d, const SuiviHistorique& suivi = {});

// The prior-year balance of the account whose record is current stored in place: a negative
// amount is stored by its sense (the other sense, the amount positive). Inside the notices of
// an updating program.
void EnregistreAn1(CgData& d, std::int32_t e, const std::string& sens, double montant);

// RepAn1·: the optional deletion, the entry account by account, the optional listing.
void RepAn1(CgData& d);

// ---- Transfer of the result -----------------------------------------------------------------

struct OptionsViRes {
  std::string DATD, DATF;          // the period
  std::string RD = "6", RF = "7";  // roots of the first and last management accounts
  std::string CR = "120";          // the result account
  std::string CJ = "OD";           // journal of the lines, column " 1"
};

struct LigneViRes {
  std::string compte, nom;
  std::string libelle;
  std::string sens;
  double montant = 0;
};

// The lines of the transfer: one per non-title account from RD to RF whose balance of the
// period (as the trial balance computes it) is not zero, in the other sense, labelled "POUR
// SOLDE AU COMPTE DE RESULTAT"; then, when their total is not zero, the result account's line
// "RESULTAT DE L'EXERCICE" (debit for a loss, credit for a profit). The result account's name
// is read by exact key: ResultatConnu is false when it is not in the chart.
std::vector<LigneViRes> LignesViRes(CgData& d, const OptionsViRes& o, bool& ResultatConnu);

// The result account the screen proposes: the first account of the chart, in number order, that
// is not a title and whose number begins with 120 (120 itself in a chart of short numbers,
// 120000 in one of 6 digits); "" when the chart has none.
std::string CompteResultatPropose(CgData& d);

// The lines written into a new interface buffer of the company, all in journal CJ, column
// " 1", dated DATF. False with the message to show (the buffer deleted) when a line cannot be
// written.
bool EcritTampViRes(const OptionsViRes& o, const std::vector<LigneViRes>& lignes,
                    std::string& message);

// What follows the screen: the buffer of the company must hold no movement not yet integrated;
// the lines computed and, when the result account is in the chart, written into the buffer
// and integrated at once (the integration's own screen). Every refusal is said in a message.
void VireResultat(CgData& d, const OptionsViRes& o);

// ViRes·: the screen; the buffer of the company must hold no movement not yet integrated; the
// lines computed, written into the buffer and integrated at once. Nothing is written when the
// result account is missing from the chart.
void ViRes(CgData& d);

}  // namespace ky

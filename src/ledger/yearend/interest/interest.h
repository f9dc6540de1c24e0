// Interest on current accounts: the balance periods of an account, the interest they earn at an
// annual rate up to a calculation date, its posting through the interface buffer, its simulation
// as a report, and the company's default rate.
//
// Periods. An account's movements (lettered ones left out unless asked) are placed on their due
// or value date, or their date when they have none, up to a limit day. Everything up to the last
// interest posting of the account (journal "CALINT", or a first label line beginning "CALINT")
// becomes one item, the balance on that posting's day, carried from the next day on: the day of
// the posting was counted by the run that posted it. Items of one day are grouped; each period
// then holds the account's balance at the end of its first day.
//
// Interest. A period runs from its day to the day before the next period, the last one up to
// the calculation date included: no day is counted twice. Interest of a period is
// rate x balance / 100 x days / 365 (365 days whatever the year), negative for a credit balance;
// the account's total is rounded to the cent after each period.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// One item: while reading, a movement; in the result, the balance at the end of day NoJour.
struct PerInt {
  std::int32_t NoJour = 0;
  std::string Sens;  // "D", "C", or "Z" for a zero balance
  double Mt = 0;     // never negative, 2 decimals
  bool FlagInt = false;
};

// The periods of movement items read in the account's index order (the reading's result before
// sorting): sorted by day (equal days keep their order), carried over from the last interest
// posting, grouped by day, turned into running balances. Items all without a day give the
// anomaly "D=0" (tag "CALINT") and no period.
std::vector<PerInt> PeriodesInt(std::vector<PerInt> items);

// The periods of the account whose Pc record is in the buffers, from its movements up to day
// NoJourLimite included. An account without movements gives the anomaly "Pas d'Ecriture sur
// <number>" (tag "CONSCPT") and no period.
std::vector<PerInt> LectMvtInt(CgData& d, std::int32_t NoJourLimite, bool AvecLettres);

// One period as the computation sees it.
struct PeriodeCalculee {
  std::int32_t debut = 0;  // first day
  std::int32_t jours = 0;
  double capital = 0;   // the balance, negative for a credit
  double interets = 0;  // not rounded
};
struct InteretCompte {
  double total = 0;  // rounded to the cent after each period
  std::vector<PeriodeCalculee> periodes;
};
// The interest of the periods up to day JourCalcul at Taux percent a year.
InteretCompte CalculInteret(const std::vector<PerInt>& periodes, std::int32_t JourCalcul,
                            double Taux);

// The default rate: "" when the company has none.
std::string TauxParDefaut(CgData& d);
// 1 April of the year in which the exercise ends ("" when the company has no exercise).
std::string DateInteretParDefaut();

// ---- Posting ----------------------------------------------------------------------------------

// The interest of one account to post.
struct InteretAPoster {
  std::string NCPC, NOMPC;  // as stored
  std::string debut;        // date text of the first period
  double montant = 0;       // the account's total, positive on the debit side
};

// The interest of every account of a selection (the range screen's list) that is moved and no
// title account, up to DATC, accounts whose interest is zero at 2 decimals left out. `Affiche`
// is called with "Intérêts du <start> Au <DATC> : <amount>" for each account kept.
std::vector<InteretAPoster> CalculeInterets(
    CgData& d, const std::string& ListeBornages, const std::string& DATC, double Taux,
    const std::function<void(const std::string&)>& Affiche = {});

// Writes the buffer of the postings (journal CALINT: the account in column 1, dated and due
// DATC, 6615 or 7615 in column 2) and closes it; with a line refused it is dropped instead
// (AbandonTampCG: a buffer opened whole never appears). The buffer must have been opened. The label
// list of both lines is the account's name and "Intérêts du <start> Au <DATC>", built with the
// list service, so that a name holding "," "[" or "]" stays one label. Returns the first refusal
// of the buffer writer ("" when every line was written).
std::string EcritTampInterets(const std::vector<InteretAPoster>& postes, const std::string& DATC);

// ---- Menu programs ----------------------------------------------------------------------------

// "CALCUL D'INTERET SUR COMPTE COURANT": the accounts, the date and the rate, then the postings
// through the interface buffer, integrated at once. Nothing is computed while the company's
// buffer holds movements not yet integrated: the user is sent to the integration first.
void CalInt(CgData& d);
// "SIMULATION CALCUL D'INTERETS PARTIELS SUR COMPTE COURANT": the same interest as a report,
// with a closing date of the accounts apart from the calculation date, lettered movements on
// request, one line per account or one per period.
void SimInt(CgData& d);
// "TAUX D'INTERET S/CPT COURANT PAR DEFAUT": the company's default rate (record "CC" of Txint).
// Code receives "CC" when a rate is saved.
void TauxInt(CgData& d, std::string& Code);

}  // namespace ky

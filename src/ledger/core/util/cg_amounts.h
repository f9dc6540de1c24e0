// Amounts and accounts as every ledger program handles them: signed sums by sense, the sense of
// an amount and its label, an amount written with its sense, account numbers tested against
// bounds, the franc value of a euro amount and the label lines of a movement.
//
// An amount is a double with 2 decimals and its side a one-character sense, "D" (debit) or "C"
// (credit); balances are kept positive on the debit side. Only the procedures that say so round.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

class CgData;

// A + M when S is "D", A - M for any other sense, rounded to 2 decimals (halves upwards).
double SommeSens(double A, const std::string& S, double M);
// M unchanged when S is "D"; otherwise -M rounded to 2 decimals.
double MtSigne(double M, const std::string& S);
// "D" above zero, "C" below (exact test, no rounding); at zero "Z", or "" when ZeroVide.
std::string SensMt(double M, bool ZeroVide = false);
// "C" for "D", "D" for anything else.
std::string SensInverse(const std::string& S);
// "Débit" / "Crédit" / "".
std::string LibSens(const std::string& S);
// M with 2 decimals right-justified on `largeur` characters (digits grouped by three with
// blanks while room remains, when `groupes`), as KyNbCh::FormatNum writes it; an amount too wide
// for the place is written whole, wider, never refused. For traces and files whose amounts may be
// running totals beyond any bound.
std::string MontantCadre(double M, int largeur, bool groupes);
// M written with 2 decimals (KyNbCh::ChaiNum) holds in `largeur` characters, in plain digits (an
// amount beyond any bound is written in another form, "1D+17", which fits no column).
bool MontantTient(double M, int largeur);
// "D 1 234.50" / "C 1 234.50": the sense, a blank and the grouped amount with 2 decimals; the
// amount alone at zero.
std::string FormMtSens(double M);

// True when the account V (left-justified to the 10 characters of an account number) lies
// between the roots B1 and B2, each compared on its own length: "401" to "409" admits every
// account beginning with 401 to 409. Bounds in the wrong order are recorded as a non-fatal
// anomaly (tag "APPARTBORNES") and the test goes on.
bool AppartBornes(const std::string& V, const std::string& B1, const std::string& B2);
// R = V lies in one of the [from,to] pairs of the bounds list L ("[]": no restriction). L is
// consumed up to the pair that admits V: callers pass a copy.
void DansListeBornes(std::string& L, const std::string& V, bool& R);

// The amount of a packed field (8 bytes; a shorter text is 0), and an amount packed at 2
// decimals.
double Montant(const std::string& packed);
std::string Packe(double montant);
// The packed amount `packed` plus `v` (a negative `v` takes away), rounded to 2 decimals and
// packed: a kept total moved by one amount.
std::string PackeAjout(std::string_view packed, double v);

// ---- Amounts read and converted ----------------------------------------------------------------
//
// An amount is read, divided, converted and bounded in whole cents, so that no typed cent is lost
// to a binary fraction; it becomes a double (the nearest one to the cents) only to be packed or
// summed. Every program that reads an amount from a user or a file reads it here.

// 10^13 in cents: the bound of every amount, typed, read from a file or posted. An amount of 13
// integer digits is shown, printed and traced in full by every listing of the ledger.
inline constexpr std::int64_t kLimiteCentimes = 1'000'000'000'000'000;
// Shown or recorded when an amount has too many digits.
std::string MessageMontantTropGrand();

enum class LectureMontant { Ok, PasUnNombre, TropGrand };
// The two forms an amount is read in.
enum class FormeMontant {
  // As users type it: an optional sign, digits with "," or "." as the decimal separator, blanks
  // anywhere ("1 234,56", "1234.56", " -12,5 "); decimals beyond the second round the cents
  // half up (towards plus infinity, as FA does).
  Saisie,
  // As the interface buffer and the files of other programs write it: an optional "-", digits,
  // at most one "." and at most 2 decimals, blanks only around.
  Fichier,
};
// The cents of a text; TropGrand when the integer part has 14 digits or more (the largest
// amount has 13), or when the rounded cents reach kLimiteCentimes.
LectureMontant LitCentimes(std::string_view texte, std::int64_t& centimes,
                           FormeMontant forme = FormeMontant::Saisie);
// The same as a double of 2 decimals; false when the text is no amount or is too large.
bool LitMontant(std::string_view texte, double& montant, FormeMontant forme = FormeMontant::Saisie);
// Cents from a double already holding 2 decimals (a packed amount), and back.
std::int64_t Centimes(double montant);
double DeCentimes(std::int64_t centimes);
// True when |cents| stays below the bound.
inline bool DansLimite(std::int64_t centimes) {
  return centimes < kLimiteCentimes && centimes > -kLimiteCentimes;
}

// F12 on an amount: a price including VAT at the standard rate of 20 % taken back to its price
// without VAT, divided by 12/10.
inline constexpr std::int64_t kTvaNormaleTtc = 12;
inline constexpr std::int64_t kTvaNormaleHt = 10;
// Cents divided by 12/10, rounded half up.
std::int64_t CentimesHorsTaxe(std::int64_t centimes);

// The legal rate of the euro in francs, 6.55957, as a fraction: the conversion is exact.
inline constexpr std::int64_t kEuroFrancsNumerateur = 655957;
inline constexpr std::int64_t kEuroFrancsDenominateur = 100000;
// Cents of a euro amount in francs: |c| x 6.55957 rounded half up, sign kept.
std::int64_t CentimesEnFrancs(std::int64_t centimes);
// |M| x KyDec.Euro rounded to 2 decimals, with the sign of M; exact (CentimesEnFrancs) for an
// amount of whole cents at the legal rate.
double EuroEnFranc(double M);
// True when F is not, to the cent, the franc value of the euro amount E.
bool EcartEuro(double E, double F);

// The running balances of an entry after a movement of sense S and amount M (francs, or the
// company's currency) that was keyed in euros (Euro) for ME: the balance in francs takes M; the
// part keyed in euros takes ME, and when the two no longer agree to the cent (the conversion of
// each movement rounded apart) the euro part is the franc balance converted back.
void CumuleSoldes(double& Solde, double& SoldeEuro, const std::string& S, double M, bool Euro,
                  double ME);

// The label lines of the movement held in the Ecrit buffers (the record last read or written on
// its channel), for display or printing, as a bracket list: Labels when not empty, else the
// movement's chained label lines; a "Mouvt en €" line when it was keyed in euros in a company
// that does not keep its books in euros; the non-blank items of Extra (consumed) and Suffix
// after the first line; every line cut to at most W characters (0: 40, written back to W).
std::string LibellesMvt(CgData& d, std::string& Extra, std::string Labels, std::int32_t& W,
                        const std::string& Suffix);

}  // namespace ky

namespace ky {

// The spreadsheet output of the account listing: when SortExcel is on, the label lines of a
// movement are not printed but added, on one line, at the end of Ligne, the spreadsheet line
// being built.
struct SortieTableur {
  bool SortExcel = false;
  std::string Ligne;
};
SortieTableur& TableurListeCompte();

// The label lines of the current movement (LibellesMvt, or "*** Absence Anormale de Libelle ***"
// when it has none), as EdtLibelles prints them.
std::string LignesLibelles(CgData& d, std::string& Extra, std::string Labels, std::int32_t& W,
                           const std::string& Suffix);

// Prints the label lines of the current movement in column Col of the open report, one framed
// line each (bold when MG), or adds them to the spreadsheet line in spreadsheet mode. With Suite,
// a line that leaves fewer than 5 lines before LMax continues on the next page ("Suite Page
// suivante", a page feed, NbEntete - 1 blank lines, "Suite").
void EdtLibelles(CgData& d, bool MG, std::string Labels, std::int32_t& W, std::string& Extra,
                 const std::string& Suffix, const std::string& Col, bool Suite, std::int32_t LMax,
                 std::int32_t NbEntete);

}  // namespace ky

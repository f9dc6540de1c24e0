// The tax-audit entries file: every journal movement of the exercise up to a month's end, one
// text line each, in the eighteen columns the tax administration reads, written to
// <company folder><code>Fec<AAAAMMJJ>.Txt. The program reads the ledger and writes nothing else.
//
// What the file holds (the byte layout is described at the top of fec_lignes.cpp):
//  - the journal movements (centralised columns by their detail lines, never by the monthly
//    centralisation movements), entry by entry; an entry is the lines of one order number of a
//    journal, written whole when its date (that of its earliest line) lies between the first
//    day of the exercise and the date asked;
//  - entries in the order of their date, then journal code and order number; the lines of an
//    entry in the order of their movement numbers; every line of an entry carries the same entry
//    number, "<journal>-<order>", its date (EcritureDate, PieceDate and ValidDate) and its piece:
//    the piece its lines give (a line's first piece, else its second), the entry's number when
//    they give different ones, the entry's date (AAAAMMJJ) when none gives one;
//  - for each line the account's name (empty, with an anomaly, for an account missing from the
//    chart), its labels, its debit or credit, and its lettering when it was lettered
//    (wholly) on or before the date asked.
// Totals are kept in whole cents: a ledger of any size writes them right. An entry whose lines
// do not balance is written as it stands and named in an anomaly and in the final message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

class CgData;

// ---- One line -----------------------------------------------------------------------------------

// The values of a line as the ledger holds them (CP1252 texts), before they are cleaned and
// converted for the file.
struct LigneFec {
  std::string JournalCode, JournalLib, EcritureNum;
  std::int32_t EcritureDate = 0;  // day numbers; 0: no date
  std::string CompteNum, CompteLib;
  std::string PieceRef;
  std::int32_t PieceDate = 0;
  std::string EcritureLib;
  std::int64_t Debit = 0, Credit = 0;  // cents
  std::string EcritureLet;             // "" when not lettered
  std::int32_t DateLet = 0;            // 0 when not lettered
  std::int32_t ValidDate = 0;
};

// The header line and the text of a line (ISO-8859-15, without the line end); AjouteLigneFec
// appends that text to `out`.
const std::string& EnteteFec();
std::string TexteLigneFec(const LigneFec& l);
void AjouteLigneFec(std::string& out, const LigneFec& l);

// The mandatory columns of the legal layout that the line would leave empty, by their names
// ("CompteLib, EcritureLib"); "" when it has them all. Debit and Credit are always written.
std::string ColonnesVidesFec(const LigneFec& l);

// A day number as AAAAMMJJ ("" for 0).
std::string DateFec(std::int32_t jour);
// Cents as the file writes an amount: no sign, no grouping, a decimal comma ("1234,50", "0,00").
std::string MontantFec(std::int64_t centimes);
// A text value of the file: blanks and control characters removed at both ends, a control
// character inside (TAB, CR, LF...) becoming a blank. Still CP1252.
std::string ChampFec(std::string_view valeur);
// CP1252 text in ISO-8859-15: the characters both sets hold kept, the others written as the
// nearest text ("..." for the ellipsis, "'" for the curly quote), a byte with no meaning a blank.
std::string Iso885915(std::string_view cp1252);

// Cents with two decimals, "." as decimal point and a blank between groups of three digits,
// as the final message shows the totals ("1 234.50", "-0.05").
std::string TotalFec(std::int64_t centimes);

// ---- One entry ---------------------------------------------------------------------------------

// The piece every line of an entry carries, from the pieces its lines give (each a line's first
// piece, else its second, "" for none): the one they give, the entry's number `numero` when they
// give different ones, the entry's date (AAAAMMJJ) when none gives one.
std::string PieceEcritureFec(const std::vector<std::string_view>& pieces, const std::string& numero,
                             std::int32_t date);

// One movement of an entry as the ledger holds it.
struct MouvementLigneFec {
  std::string_view compte;                 // account number as stored
  const std::string* compteLib = nullptr;  // its name in the chart; nullptr: missing from it
  std::string_view libelle;                // its label lines joined
  bool debit = false;
  std::int64_t centimes = 0;      // the amount, without sign
  std::int32_t lettrage = 0;      // lettering date (day number), 0: not lettered
  std::int64_t rangLettrage = 0;  // the number of its lettering on its account ("A" is 1), 0: none
};

// The columns of a line that its movement gives, the entry's (journal, number, dates, piece)
// being already in `l`: the account and its name, the label (else the account's name, else the
// journal's), the amount on its side, the lettering code and date when lettered on or before
// day `jourFin`.
void ColonnesMouvementFec(LigneFec& l, const MouvementLigneFec& m, std::int32_t jourFin);

// ---- The file -----------------------------------------------------------------------------------

// <company folder><code>Fec<DATF as AAAAMMJJ>.Txt
std::string NomFichierFec(const std::string& DATF);

struct FecResultat {
  std::string fichier;                 // the file written, full path
  std::int64_t lignes = 0;             // movement lines
  std::int64_t ecritures = 0;          // entries
  std::int64_t debit = 0, credit = 0;  // cents
  // Debit less credit of the lines whose account begins with 0 to 5 or a letter: the profit
  // (positive) or loss of the period for a balanced ledger.
  std::int64_t resultat = 0;
  std::vector<std::string> desequilibrees;    // entry numbers of the entries that do not balance
  std::vector<std::string> comptesInconnus;   // accounts missing from the chart
  std::vector<std::string> journauxInconnus;  // journals missing from the journal file
  // The lines of the file that leave a mandatory column empty, each as "Ligne <n> (Ecriture
  // <number>, Compte <account>) : <columns>", the first kIncompletesGardees of them (each one is
  // an anomaly), and how many there are. A file with one is not a valid file.
  static constexpr std::size_t kIncompletesGardees = 20;
  std::vector<std::string> incompletes;
  std::int64_t nbIncompletes = 0;
  bool Conforme() const { return nbIncompletes == 0; }
  // "Cumuls Debit @...@ Credit @...@ Resultat @...@   Sortie sur Fichier :  @<file>", then the
  // entries that do not balance, when there are some, then the lines that leave a mandatory
  // column empty ("Fichier Non Conforme ..."), when there are some.
  std::string Message() const;
};

// What the writing shows while it runs; the default shows nothing.
class FecSuivi {
 public:
  virtual ~FecSuivi() = default;
  // n of N lines written.
  virtual void Avance(std::int64_t /*n*/, std::int64_t /*N*/) {}
};

// Writes the file of the entries dated DATD to DATF (date texts). The file appears whole at the
// end or not at all: on a failure (KyError, with the service's message) the earlier file of that
// name is as it was. Non-fatal anomalies: "No de Compte <account> Inconnu " (tag "RECHECRP")
// once per account missing from the chart, "Journal <code> Inconnu " (tag "FEC") once per
// journal missing, "Ecriture <number> du <date> Non Equilibrée : ..." (tag "FEC") per entry,
// "Ligne <n> (Ecriture <number>, Compte <account>) : Colonne(s) Obligatoire(s) Vide(s) : ..."
// (tag "FEC") per line that leaves a mandatory column empty.
FecResultat EcritFec(CgData& d, const std::string& DATD, const std::string& DATF, FecSuivi& suivi);

// The bytes each sort of the writing holds in memory before it writes a run to its temporary
// file (8 MB unless set); returns the value it replaces. The file written is the same whatever
// the value: tests give a few hundred bytes, so that every sort merges many runs.
std::size_t FecMemoireTri(std::size_t octets);

// The menu program: the closing date (the last day of a month inside the exercise, the end of
// the exercise proposed), the file written, then the totals and the file's name in a message.
void Fec(CgData& d);

}  // namespace ky

// Bank statements: the reading of a statement file exported by a bank (delimited text laid out
// as the bank's parameters say), the bank's keyword rules applied to each operation's label,
// the account name and VAT lookup, the table of operations the grid shows, its resume file and
// the movements it writes into the interface buffer. Everything here works without a screen:
// the chart of accounts and the rules come in through BanqueContexte, so that a test (or the
// benchmark) hands them in from memory.
//
// Example: a bank whose statements read
//     Date;Libellé;Débit;Crédit
//     12/03/24;PAIEMENT CB 120324 CARREFOUR;45,50;
// with ColDateBQ 1, ColLibBQ 2, two amount columns 3 (paid) and 4 (received) and the operations
// from line 2 gives one line dated 12/03/2024, labelled "PAIEMENT CB  CARREFOUR", 45.50 paid out
// ("Crédit" of the bank account). A file with one faulty line gives no line at all: every fault
// is told with its line number and nothing goes further.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/temp_file.h"

namespace ky {

class CgData;

// ---- A bank's parameters --------------------------------------------------------------------

// The IB record of one bank, as the statement reading uses it. Column numbers count from 1.
struct ParamsBanque {
  std::string CBQ;             // bank code, 6 characters blank-padded
  std::string NCBQ;            // the bank's ledger account, trimmed
  std::string TypFBQ = "CSV";  // trimmed
  std::string SepBQ = ";";     // as stored, trimmed: "T" stands for TAB
  std::int32_t NoLDebBQ = 0;   // first line of the operations (0 or 1: the first line)
  bool SLBQ = true;            // skip a line whose label is empty
  std::string SepMtBQ = ",";   // decimal separator of the amounts, "," or "."
  std::int32_t ColDateBQ = 0, ColDateValBQ = 0, ColLibBQ = 0, LibDetBQ = 0;
  bool FusLibDetBQ = true;  // a detailed label that starts with the label replaces it
  bool DCSepBQ = true;      // debits and credits in two columns
  bool DebNegBQ = true;     // debits written negative
  std::int32_t ColMtsOuDebBQ = 0, ColCredBQ = 0;
  bool CalTvaBQ = true;
  std::string NCTvaBSBQ, NCTvaImmoBQ;  // trimmed
  std::int64_t TNBQ = 0, TRBQ = 0;     // VAT rates in hundredths of a percent (20.00 % = 2000)
  std::int32_t NbLFinFichBQ = 0;       // lines dropped at the end of the file
  std::string RepFichBQ;               // trimmed
  // The operation's date taken from a reference in its label; the separator written inside that
  // date (none: digits only, a "/" is always allowed); whether it carries the year (else it is
  // day and month, of the year that puts it on or before the statement's date).
  bool DatExtLibBQ = true;
  std::string SepDatExtLibBQ;
  bool AnDatExtLibBQ = true;
  // A label naming a supplier (401) or customer (411) account of the chart gives that account to
  // a payment, resp. a receipt, that no rule gave an account.
  bool Rech401DebBQ = false, Rech411CredBQ = false;
};

// The parameters held in the IB buffers of `d` (the record last read).
ParamsBanque ParamsDuTampon(const CgData& d);

// The column separator: TAB for "T", else the stored text; empty when blank.
std::string SeparateurColonnes(const ParamsBanque& p);

// "" when a statement can be read with these parameters; otherwise what is wrong, in the
// words the user is told. A blank separator, a separator that is also the decimal separator, a
// missing date, label or amount column, or an empty bank account are refused.
std::string ControleParamsBanque(const ParamsBanque& p);
// Told when the separator is the decimal comma.
extern const std::string& kTexteIncompatibiliteBQ;

// ---- Keyword rules, chart lookup --------------------------------------------------------------

// One EIB record, trimmed.
struct RegleBQ {
  std::string NoEBQ;    // order number as stored (4 characters)
  std::string MotsEIB;  // keyword, trimmed
  bool SupMotsEIB = false;
  bool SupSuiteMotsEIB = false;
  std::string CNatDocEIB, NCEIB, LibSubEIB;  // trimmed
};

struct CompteBQ {
  bool trouve = false;
  std::string nom;      // NOMPC, 40 characters
  std::string codeTva;  // "TN", "TR" or anything else
};

// What the procedures here need of the ledger: the bank's rules in key order, the chart of
// accounts, the exercise and today's century.
struct BanqueContexte {
  ParamsBanque banque;
  std::vector<RegleBQ> regles;
  // The chart record of an account (trimmed number). The ledger's lookup records the anomaly
  // "<account> Inconnu " of an account it does not find.
  std::function<CompteBQ(const std::string&)> compte;
  // The accounts (trimmed number, trimmed name) whose number starts with a root, in key order.
  std::function<std::vector<std::pair<std::string, std::string>>(const std::string&)> comptesRacine;
  std::int32_t debutExer = 0, finExer = 0;  // day numbers of the exercise
  std::string siecle = "20";                // the century of today's date
};

// The context of the current company: the bank's parameters from the IB buffers, its rules
// from the EIB file, the chart from Pc (unknown accounts recorded under the tag `tag`).
BanqueContexte ContexteBanque(CgData& d, const std::string& tag = "CalNomPCetTva");
// The bank's rules (code blank-padded to 6) in key order.
std::vector<RegleBQ> ReglesBanque(CgData& d, const std::string& CBQ);

// Long digit runs (8 digits or more) removed from a label line; a text of at most one
// significant character becomes empty. S is rewritten and returned.
std::string& SupChiffresLongs(std::string& S);

// The keyword rules applied to the label lines Lib (in order; later rules see the changed text):
// keyword or what follows removed, substitute label, nature Doc and account NoCompte when still
// blank; with Nettoyer, long digit runs removed and lines left blank dropped. NomCompte gets the
// account's name (blank when the account is blank or unknown).
void MotsClesLibelle(const BanqueContexte& c, std::vector<std::string>& Lib, std::string& Doc,
                     std::string& NoCompte, std::string& NomCompte, bool Nettoyer);

// The VAT included in a gross amount for an account (cents), and the VAT account, when the bank
// computes VAT and the account carries a rate; false otherwise (no VAT).
bool CalculTvaBQ(const BanqueContexte& c, const std::string& NoCompte, const CompteBQ& cpt,
                 std::int64_t ttc, std::int64_t& tva, std::string& cptTva);

// A date found among the words of Lib (a word of 6 or 8 digits once its "/" and the bank's date
// separator are removed, or of 4 digits, day and month, when the bank's labels carry no year; a
// valid day lying in the exercise widened by 365 days on each side; the last word is never
// examined): the date text "DD/MM/YYYY", and the word cut out of Lib where it was found. "" when
// none, or when the bank does not take dates from labels. `dateReleve` is the statement's date
// of the line, which gives the year of a date without one.
std::string ExtDateLibelle(const BanqueContexte& c, std::string& Lib,
                           const std::string& dateReleve = "");
// The label line that marks an operation dated from its label: "Date Relevé DD/MM/YYYY". It is
// shown in the grid only: neither posted nor proposed to a keyword rule.
std::string MarqueDateLibelleBQ(const std::string& dateReleve);
// Whether a label line of the grid is that mark.
bool EstMarqueDateBQ(const std::string& libelle);

// A date column as the bank writes it, turned into "DD/MM/YYYY": "12/03/24", "12/03/2024",
// "120324", "12032024" and "2024-03-12". Any other text comes back as it is (not a date).
std::string FormDateBQ(std::string_view D);

// ---- The table of operations ----------------------------------------------------------------

// One operation of the statement, as the grid shows it. Amounts are cents; "Débit" is money
// received on the bank account, "Crédit" money paid out; exactly one of them is above 0.
struct LigneBQ {
  std::string date;                   // DD/MM/YYYY
  std::string dateVal;                // DD/MM/YYYY or empty
  std::string doc;                    // document nature or empty
  std::vector<std::string> libelles;  // the label lines
  std::int64_t debit = 0, credit = 0;
  std::string compte;             // counterpart account, trimmed, or empty
  std::string nomCompte;          // its name, trimmed
  std::int64_t tva = 0;           // VAT included, cents
  std::string cptTva;             // VAT account, trimmed, or empty
  std::int32_t ligneFichier = 0;  // line of the statement file (0: resumed)
  bool operator==(const LigneBQ&) const = default;
};

// The account of the chart a label names, for an operation no rule gave one: among the accounts
// of root "401" (money paid, when the bank asks so) or "411" (money received, likewise), the one
// whose name stands whole in the label (letter case ignored), the longest name when several do;
// "" when none does or two names of that length do.
std::string CompteParNomBQ(const BanqueContexte& c, const LigneBQ& L);

struct ErreurReleve {
  std::int32_t ligne = 0;  // line of the file, from 1; 0 for the whole file
  std::string message;
  std::string valeur;
  // "Ligne No <n> - <message> : ..<valeur>.." (the line part absent for the whole file)
  std::string Texte() const;
  // The same fault as one line of an error list on the screen (TexteErreurEcran).
  std::string TexteEcran() const;
};

struct LectureReleve {
  std::vector<LigneBQ> lignes;
  std::vector<ErreurReleve> erreurs;
  std::int32_t lignesFichier = 0;  // lines of the file
  bool Acceptee() const { return erreurs.empty(); }
};

// The text of a statement file in CP1252: a UTF-8 file (with or without its byte-order mark)
// decoded, characters CP1252 lacks written as their nearest letters; any other file taken as
// CP1252 already. The encoding is decided for the whole file (CodageTexteFichier); a file that
// mixes UTF-8 characters with other bytes is refused by LitReleve, never decoded.
std::string DecodeReleve(std::string_view brut);

// The whole statement read from its bytes: decoded, cut into lines (LF, CR LF or CR; a last line
// without its line end read like the others), lines NoLDebBQ to the last but NbLFinFichBQ cut
// into columns (fields between double quotes may hold the separator), each operation's dates,
// label, rules and amounts, then the operations ordered by their first label line (operations of
// equal labels in statement order) with their detailed labels under them, and the rules, names
// and VAT of every line. Blank lines and lines of no amount are passed over. A file that is
// empty, binary, or has a line with too few columns, an amount that is no number, or no valid
// date is refused whole: every fault is told and no line comes back.
LectureReleve LitReleve(const BanqueContexte& c, std::string_view brut);
// The same from a file; a file that cannot be read is refused with the reason.
LectureReleve LitFichierReleve(const BanqueContexte& c, const std::string& chemin);
// The same, the lines of an accepted statement handed to `sortie` one at a time in the table's
// order instead of kept in `lignes` (the table on disk takes them): while the statement is read
// the operations wait in a temporary file, memory keeping the label each is ordered by.
LectureReleve LitReleveVers(const BanqueContexte& c, std::string_view brut,
                            const std::function<void(LigneBQ&&)>& sortie);
LectureReleve LitFichierReleve(const BanqueContexte& c, const std::string& chemin,
                               const std::function<void(LigneBQ&&)>& sortie);
// The bytes the ordering of the operations by label holds in memory at most (8 MB), past which
// it sorts in runs on the disk; returns the bound it replaces (tests set a small one).
std::size_t MemoireTriReleve(std::size_t octets);

// The rules, names and VAT applied again to every line of the table (after a new rule).
void MotsClesLignes(const BanqueContexte& c, std::vector<LigneBQ>& table);

// The name and VAT of line L once its account is known (the account given, trimmed): an unknown
// account leaves the name and the VAT blank.
void CompteLigneBQ(const BanqueContexte& c, LigneBQ& L, const std::string& compte);

// Amounts as the grid shows them: 2 decimals, groups of three digits, right-justified in 15;
// blank for 0.
std::string MontantGrilleBQ(std::int64_t cents);

// The grid of the table: its header (ten columns, the account typed into "No Compte") and its
// data list, a line of ten cells per operation (labels joined by " / ", VAT as TvaGrilleBQ).
const std::string& EnteteGrilleBQ();
std::string ListeGrilleBQ(const std::vector<LigneBQ>& table);
// One line of that data list: the list of the ten cells of operation l.
std::string LigneGrilleBQ(const LigneBQ& l);
// Cents as "1234.50" (the VAT cells, and the amount an operation is searched by); "" for 0.
std::string TvaGrilleBQ(std::int64_t cents);
// The label lines of an operation joined by `sep`.
std::string LibellesBQ(const LigneBQ& l, const char* sep);

// A label line of the ledger holds 40 characters. Longer lines are cut to it before the grid
// (blanks left at the cut's end dropped), so that the grid shows what will be posted; the user
// is told how many were cut and the first one, whole and cut.
inline constexpr std::size_t kLargeurLibelleBQ = 40;
struct LibellesCoupesBQ {
  std::size_t nombre = 0;  // label lines cut
  std::string premier;     // the first one, whole
};
LibellesCoupesBQ CoupeLibellesBQ(std::vector<LigneBQ>& table);
// What the user is told of the labels cut; "" when none was.
std::string TexteLibellesCoupesBQ(const LibellesCoupesBQ& c);

// ---- The table on disk ------------------------------------------------------------------------

// The table of a statement kept out of memory: its lines written one after the other into a
// private temporary file (gone with the process), their places in a second one, so that a
// statement of a million lines holds the line in hand only. A line changed is written again at
// the end of the file and its place moved there.
class TableBQ {
 public:
  std::int32_t Nombre() const { return nombre_; }
  bool Vide() const { return nombre_ == 0; }
  // Line n, 1..Nombre().
  LigneBQ Ligne(std::int32_t n) const;
  void Remplace(std::int32_t n, const LigneBQ& l);
  void Ajoute(const LigneBQ& l);
  // The lines of `t`, in its order, in place of those held.
  void Prend(const std::vector<LigneBQ>& t);
  void Efface();
  // Every line, in order, handed to `f` in blocks of at most `bloc` lines and written back: the
  // rules applied again, the labels cut.
  void ParBlocs(const std::function<void(std::vector<LigneBQ>&)>& f, std::size_t bloc = 1024);

 private:
  struct Place {
    std::uint64_t debut = 0, taille = 0;
  };
  Place Ecrit(const LigneBQ& l);
  // Lines appended are written a block at a time: the bytes not yet written, and where they go.
  void EcritAttente() const;
  mutable TempFile donnees_, places_;
  mutable std::string donneesEnAttente_, placesEnAttente_;
  std::uint64_t tailleDonnees_ = 0;
  std::int32_t nombre_ = 0;
};

// The lines of a table one at a time, from memory or from the table on disk.
struct LignesBQ {
  std::int32_t nombre = 0;
  std::function<LigneBQ(std::int32_t)> ligne;  // 1..nombre
  static LignesBQ De(const std::vector<LigneBQ>& t);
  static LignesBQ De(const TableBQ& t);
};

// The labels of every line cut as CoupeLibellesBQ does, and the rules, names and VAT applied
// again as MotsClesLignes does, on the table on disk.
LibellesCoupesBQ CoupeLibellesBQ(TableBQ& table);
void MotsClesLignes(const BanqueContexte& c, TableBQ& table);

// ---- Resume file ------------------------------------------------------------------------------

// <company folder><code>MemNoCpt.Dat
std::string CheminMemNoCpt();
// One line per table line: the bracket list of its 10 fields (Date, Date Val, Doc, the label
// list, Débit, Crédit, No Compte, Nom du Compte, Tva, Cpt Tva), fixed fields blank-padded.
std::string TexteMemNoCpt(const std::vector<LigneBQ>& table);
// The line of that text for one table line, its line end included.
std::string TexteLigneMemNoCpt(const LigneBQ& L);
// The table back from that text; false (and `defaut` says which line) when a line is not such a
// list or holds no valid date.
bool LitTexteMemNoCpt(std::string_view texte, std::vector<LigneBQ>& table, std::string& defaut);
// The same taken a line at a time (without its line end), as a file read by blocks gives them:
// each line numbered from 1, blank ones counted and skipped.
class LecteurMemNoCpt {
 public:
  // False when the line is refused (`defaut` says which and why).
  bool Ligne(std::string ligne, std::string& defaut);
  std::vector<LigneBQ> lu;

 private:
  std::int32_t no_ = 0;
};

// ---- Movements of an operation ----------------------------------------------------------------

struct MouvementBQ {
  std::string compte;
  std::string nom;
  std::string sens;      // "D" or "C"
  std::int64_t montant;  // cents
};

// The entry of one operation: the counterpart (its VAT taken off), the card fees on "627810"
// when the second label line reads "BT <gross> COM <fees>" and the gross equals the operation's
// amount plus the fees, the VAT, then the bank. Movements of 0 are left out; the entry balances.
std::vector<MouvementBQ> MouvementsBQ(const ParamsBanque& p, const LigneBQ& L);

}  // namespace ky

// Imports of entry files written by other accounting software into the ledger of the current
// company. Every import reads and checks its whole file first, without a screen and without
// touching the ledger; a file with a fault is refused line by line (the line number, what is
// wrong, the value) and nothing changes. A sound file becomes the company's interface buffer,
// which the integration checks again and posts all or nothing. The imported file itself is never
// deleted nor changed: it stays byte for byte as it was, whatever the outcome.
//
// Example: a tax-audit entries file of two lines
//   JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|...
//   VT|Ventes|1|20240315|411|Clients|DUP001|Dupont|F12|20240315|Facture 12|120,50|0,00|...
//   VT|Ventes|1|20240315|706|Ventes||||F12|20240315|Facture 12|0,00|120,50|...
// gives two movements of the journal "Fec", column " D", dated 15/03/2024: 411DUP001 (named
// "Dupont") debited and 706 credited of 120.50, labelled "Facture 12" then "VT Ventes".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/value.h"
#include "shared/context/contexte_entreprise.h"

namespace ky {

class CgData;

// ---- Text of a foreign file -------------------------------------------------------------------

// How a foreign text file is encoded. A file is read as UTF-8 when it begins with the UTF-8 byte
// order mark, or when every byte of it reads as UTF-8; otherwise as ISO-8859-15 (a file of the
// tax administration's layout) or as CP1252 (the firms' own exports). A file that holds both
// valid UTF-8 characters and bytes that are not (CodageTexteFichier) is Mele: each line holding
// such a byte is refused, so that the file is never read with half of its labels garbled.
enum class EncodageImport { Utf8, Iso885915, Cp1252, Mele };
EncodageImport EncodageTexte(std::string_view contenu);

// One line of such a file in the system's text (CP1252). UTF-8: every character CP1252 holds is
// kept, except the capital and small a grave (both "A"), the small o circumflex ("o") and the
// right single quotation mark ("'"), which the ledger has always read so; a letter CP1252 lacks
// becomes its letter without accent, any other character "?". ISO-8859-15: the euro sign, the
// French ligatures and the letters with caron move to their CP1252 places. False, with the fault
// in `defaut` ("Caractère de Contrôle", "Caractère Non UTF-8", "Codage Mêlé"...) and its value,
// when the line holds a control character other than TAB or a byte that is no character of its
// encoding (for Mele: a byte that is no UTF-8); `texte` is then unspecified.
bool DecodeLigneImport(std::string_view ligne, EncodageImport e, std::string& texte,
                       std::string& defaut, std::string& valeur);

// ---- Tax-audit entries file --------------------------------------------------------------------

// One movement of the file, as it goes to the buffer.
struct MouvementFec {
  std::int32_t ligne = 0;  // its line in the file, from 1 (the header is line 1)
  std::size_t debut = 0;   // where that line begins in the text read
  std::string journal;     // JournalCode and EcritureNum, trimmed: its entry
  std::string ecriture;
  std::string date;            // DD/MM/YYYY
  std::string compte;          // at most 10 characters
  std::string nomCompte;       // at most 40
  std::string piece;           // at most 15
  std::string libelle;         // the entry's label, at most 40
  std::string libelleJournal;  // "<journal code> <journal name>", at most 40
  std::string sens;            // "D" or "C"
  std::int64_t centimes = 0;   // above 0
};

// At most this many faults are kept with their text; every one is counted.
inline constexpr std::size_t kErreursGardees = 1000;

struct LectureImport {
  EncodageImport encodage = EncodageImport::Utf8;
  char separateur = '\t';              // found in the header: TAB or "|"
  bool montantSens = false;            // the header names a column "Montant": amount and sense
  std::int32_t lignes = 0;             // lines of the file, the header included
  std::int32_t entrees = 0;            // entry lines (zero amounts included)
  std::int32_t mouvements = 0;         // movements (non-zero amounts)
  std::int64_t debit = 0, credit = 0;  // cents, each below the bound of every amount
  bool totalTropGrand = false;         // a side's total reached that bound: the file is refused
  std::vector<IntegErreur> erreurs;    // the first kErreursGardees faults, in line order
  // What is told without refusing the file (recorded as anomalies when it is imported).
  std::vector<std::string> remarques;
  std::int32_t nbErreurs = 0;  // every fault
  bool Acceptee() const { return nbErreurs == 0; }
};

// Reads the text of a file: the header (line 1) names its columns and gives the separator (TAB,
// else "|"); each further line is an entry of at least 13 fields, as many as the header's. What
// is checked, each fault given with its line: the encoding (above), the header ("JournalCode"
// first), the number of fields, the date (AAAAMMJJ), the amount (at most 13 integer digits and 2
// decimals, "," or "." as decimal point; a negative amount posts its absolute value on the other
// side), the sense ("D", "C", "+1" or "-1" in the amount-and-sense layout), a debit and a credit
// both on one line, the account (present, at most 10 characters once the auxiliary account is
// composed). In a file of "|" a TAB reads as a blank. Blank lines are skipped. `mouvement`, when
// given, receives every movement in file order; it is called for a file with faults too, so a
// caller writes only after a clean reading.
LectureImport LitFecTexte(std::string_view contenu,
                          const std::function<void(const MouvementFec&)>& mouvement = {});

// Reads the text as LitFecTexte does, line ends CR, LF, CR LF or CR CR LF, and checks its
// entries: the lines of one JournalCode and EcritureNum form an entry wherever they stand in the
// file, and each entry must balance; one that does not is a fault of its first line
// ("Différence de Balance sur l'Ecriture <number> du Journal <code>", the difference as value).
// The entries are checked once every line reads soundly. `mouvement`, when given and the file
// is sound, receives the movements entry by entry: the entries in the order of their first
// line's date, then of their first line, the lines of an entry in file order. The text is read
// twice and never copied: what is kept between (a few bytes a line) is sorted in runs of a
// bounded size, spilt to a private temporary file beyond it.
LectureImport LitFecEcritures(std::string_view contenu,
                              const std::function<void(const MouvementFec&)>& mouvement = {});

// ---- Any import through the buffer
// ---------------------------------------------------------------

// One movement of an imported file, as it goes to the buffer (EnrTampCG's arguments).
struct MouvementImport {
  std::int32_t ligne = 0;  // its line in the file, from 1
  std::string journal, colonne, date, compte, nomCompte, piece1, piece2;
  std::vector<std::string> libelles;  // the first on the movement, each further one a line
  std::string sens;                   // "D" or "C"
  std::int64_t centimes = 0;          // above 0
  std::string analytique, titreAnalytique, echeance;
  std::string indicateur = "N";  // INDM of the posted movement
  std::string nature;            // document nature
};

// A reading of a whole file, each movement handed to the function given (none: only checked).
using LectureMouvements =
    std::function<LectureImport(const std::function<void(const MouvementImport&)>&)>;

// ---- The import
// ----------------------------------------------------------------------------------

struct ImportResultat {
  enum Etat {
    Integre,     // posted
    Refuse,      // the file or its integration refused: nothing posted
    Vide,        // no movement in the file
    Impossible,  // not done: no file, no journal, a buffer left to integrate
  } etat = Impossible;
  LectureImport lecture;
  IntegResultat integration;   // when the integration ran
  std::string titre, message;  // what the user is told
};

// The journal the tax-audit entries are posted in, with its one column.
inline constexpr const char* kJournalFec = "Fec";
inline constexpr const char* kColonneFec = "D";

// Checks the journal "Fec", reads the whole file and, when it is sound, writes it as the company's
// interface buffer and integrates it through `integre` (IntegreTamp by default: no screen). The
// buffer is written only when the company's buffer holds no movement left to integrate, and is
// deleted again when its integration refuses it. Runs inside the caller's start and end notices of
// an updating program. The file is only read, once, into a private temporary copy that every
// later reading reads; whatever its size, the import holds a block, a line and bounded sort runs.
// `p` holds what the import asks of the integration (its translations, indicators, creations).
using IntegrationTamp =
    std::function<IntegResultat(const std::string& chemin, const IntegParams& p)>;
ImportResultat ImporteFec(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                          const IntegrationTamp& integre = {});

// What every import does once its file is read into memory: the file read and checked whole by
// `lit` (faults recorded as anomalies under `etiquette`, nothing written), then, when it is sound
// and holds a movement, read again into the company's buffer (written whole, never over a buffer
// that still holds movements), integrated, and the buffer deleted again when the integration
// refuses it.
ImportResultat ImporteParTampon(CgData& d, const std::string& chemin, const LectureMouvements& lit,
                                const std::string& etiquette, IntegSuivi& suivi,
                                const IntegrationTamp& integre);

// The menu program IntegFec·: the file chosen in the import folders, then its import, its faults
// or the integration shown on the screen.
void IntegFec(CgData& d);

// ---- Direct entries file Ecr.txt
// -------------------------------------------------------------------

// Reads an entries file of the firm's own export: each line twelve fields, each ended by ";"
// (what follows the twelfth is ignored): 1 account, 2 its name (for its creation), 3 date
// (DD/MM/YYYY), 4 journal code, 5 piece, 6 second piece, 7 label, 8 debit, 9 credit, 10 and 11
// not used, 12 due date. The journal and column come from JournalColonneEcr. Checked, each fault
// with its line: the text (CP1252, no control character), the fields, the date and due date, the
// amounts (",", "." decimal point, at most 13 integer digits and 2 decimals; a debit and a credit
// on one line refused; a negative amount on the other side), the account (present, at most 10
// characters), a journal outside the column table. Zero lines give no movement.
LectureImport LitEcrTexte(std::string_view contenu,
                          const std::function<void(const MouvementImport&)>& mouvement = {});
// The ledger's journal for the file's code (AN: " A-N"; B1: BNP; ODR, OD, CONT, PA: O.D; VE: VENT;
// any other code unchanged) and the column of the line by that journal, its account and its sense
// (" 1" to " 4"; "" for a journal outside the table).
void JournalColonneEcr(const std::string& code, const std::string& compte, const std::string& sens,
                       std::string& journal, std::string& colonne);
// The file Ecr.txt of the first import folder of `e` that holds one (any case); "" when none does.
std::string CheminEcr(const ContexteEntreprise& e);
// The file read and checked whole, then integrated through the buffer. The file stays.
ImportResultat ImporteEcr(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                          const IntegrationTamp& integre = {});
// The menu program IntegEcr·.
void IntegEcr(CgData& d);

// ---- Older interface buffer TamponCG.Dat
// -------------------------------------------------------------

// Reads the older buffer: lines of 147 characters up to a line of 147 NUL characters or an empty
// line (no line may follow it). Columns (from 1, width): 1,2 company code (that of the current
// company), 3,4 journal, 7,6 date JJMMAA, 13,2 column, 15,10 account, 25,25 its name, 50,35 label,
// 85,7 piece, 92,1 code ("0" debit, "1" credit, "2" by the amount's sign, "L" one more label for
// the movement before), 93,17 signed amount, 110,2 analytic code, 112,25 its title, 137,6 due
// date JJMMAA; a TAB reads as a blank. Two-digit years below 50 are in the 2000s. The amount is
// signed: "0" posts its value on the debit, "1" on the credit, each on the other side when
// negative; "2" by its sign, with the indicator INDM "O" (every other movement "N").
LectureImport LitTamponCGTexte(std::string_view contenu, const std::string& Cp,
                               const std::function<void(const MouvementImport&)>& mouvement = {});
// The company folder's "TamponCG.Dat" (found in any case).
std::string CheminTamponCG(const ContexteEntreprise& e);
// The file read and checked whole, integrated through the buffer, then deleted once posted. A
// run cut off is known at the next run (the journal <code>Integca.Jnl names the file): a posting
// cut short goes on where it stopped, with the same indicators; a file posted and not yet
// deleted is deleted, nothing posted twice. `sansCreation` (F6 at the confirmation): no account
// nor analytic code is created, one the ledger lacks refuses the file. `e` is the company whose
// ledger `d` has declared.
ImportResultat ImporteTamponCG(const ContexteEntreprise& e, CgData& d, IntegSuivi& suivi,
                               const IntegrationTamp& integre = {}, bool sansCreation = false);
// The buffer lines of the movements the reading hands on with the indicator "O", as the buffer
// writer numbers them (a movement, then one line per further label).
std::vector<std::int32_t> LignesIndicateurO(const LectureMouvements& lit);
// The menu program Integca·: the confirmation, then the import.
void Integca(CgData& d);

// ---- Invoice file Fact.txt -------------------------------------------------------------------

// Reads the sales invoices another accounting program exports: one record a line (LF or CR LF),
// its fields separated by TAB: 1 journal code ("VTE"; another code is told, and the record still
// goes to VTE), 2 invoice date (DD/MM/YYYY), 3 invoice number, 4 account, 5 not used, 6 label
// (also the account's name), 7 not used, 8 debit, 9 credit (fields after the ninth ignored).
// A record with a credit is a credit of it, else a debit of its debit; a negative amount posts its
// absolute value on the other side; a zero record gives no movement. Column " 1" for an account
// of 411, " 2" of 445, " 3" otherwise; nature "FACT". Checked, each fault with its line: the text
// (CP1252 or UTF-8, no control character), at least eight fields, the date, the amounts ("," ";"
// or "." decimal point, at most 13 integer digits and 2 decimals; a debit and a credit on one line
// refused), the account (present, at most 10 characters). Blank lines are skipped.
LectureImport LitFactTexte(std::string_view contenu,
                           const std::function<void(const MouvementImport&)>& mouvement = {});
// The file Fact.txt of the first import folder of `e` that holds one (any case); "" when none
// does.
std::string CheminFact(const ContexteEntreprise& e);
// The file read and checked whole, then integrated through the buffer. The file stays.
ImportResultat ImporteFact(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                           const IntegrationTamp& integre = {});
// The menu program IntegSorbex·.
void IntegSorbex(CgData& d);

// ---- Firm-specific exports: Pavlen and Tornik ---------------------------------------------------

// The fields of a Pavlen line: separated by ";" or ",", a field between double quotes kept whole
// (the quotes dropped, a doubled quote inside them one quote), each trimmed.
std::vector<std::string> ChampsPavlen(const std::string& ligne);
// Reads the delimited export of the Pavlen system: one movement a line, fields (from 1) 1 journal,
// 2 3 4 day, month and year, 5 account (when it is exactly "411": field 6, the customer's account),
// 7 not used, 8 piece, 9 second piece, 10 label (up to its first "/" also the account's name),
// 11 sense ("D" or "C"), 12 and 13 two amounts added ("." decimal point, or "," inside quotes),
// 14 15 16 due date (all three empty: none); fields after the sixteenth ignored. Days and months
// may have one digit, years two. Column " 1" for an account of 411, " 2" of 4457, " 3" otherwise.
// A zero line gives no movement; a negative amount goes to the other side. Checked, each fault
// with its line: the text (CP1252 or UTF-8, no control character), twelve fields at least, the
// journal (6 characters at most), the dates, the amounts (13 integer digits and 2 decimals at
// most), the sense, the account (present, 10 characters at most).
LectureImport LitPavlenTexte(std::string_view contenu,
                             const std::function<void(const MouvementImport&)>& mouvement = {});
// Reads the fixed-column export of the Tornik system, one movement a line (columns from 1,
// width): 1,6 journal ("ACH" posted in "ACS"), 7,10 date DD/MM/YYYY (one-digit day or month and
// two-digit year read too), 19,10 account, 75,15 piece, 115,30 label (in small letters), 145,1
// sense, 148,15 amount in hundredths (rounded half up to the cent), 233,10 due date; each zone
// trimmed, every other column ignored. A line "0" and blank lines are passed over. Column " 1"
// for an account of 411 or 401 (named by the label), " 2" of 445, " 3" otherwise (named "<Nom de
// Compte Inconnu>"). Checked, each fault with its line: the text, a line that stops before the
// end of its amount, the dates, the amount, the sense, the account.
LectureImport LitTornikTexte(std::string_view contenu,
                             const std::function<void(const MouvementImport&)>& mouvement = {});
// The file read and checked whole, then integrated through the buffer. The file stays.
ImportResultat ImportePavlen(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                             const IntegrationTamp& integre = {});
ImportResultat ImporteTornik(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                             const IntegrationTamp& integre = {});
// The menu programs IntPavlen· and IntTornik·: the file chosen in the import folders (the
// sub-folder "Interface_comptable", resp. "IM", of the folder chosen when it has one), then its
// import; leaving the list does nothing.
void IntPavlen(CgData& d);
void IntTornik(CgData& d);

// ---- Company addition ---------------------------------------------------------------------

// A section of AC.Txt: the translations of one company added, as the integration takes them.
struct SectionAddition {
  std::string code;
  std::string LJal = "[]";  // [[from,to],...]
  std::string LCol = "[]";  // one list of column pairs a journal pair: [[[1,2]],...]
};
struct ParamsAddition {
  std::vector<std::string> codes;  // the first copied onto the current company, the others added
  std::vector<SectionAddition> sections;
};
// AC.Txt: line 1 the codes separated by commas; then sections up to a line "...": a line with
// the company's code, for each journal a line "from,to" followed by its column lines "from,to"
// and a line ".", the section ended by "..". "" when read, else the line and what is wrong (a
// pair that is not two texts around one comma, a section or a journal left open at the end).
std::string LitParamsAddition(std::string_view texte, ParamsAddition& p);
// What forbids the addition into the company `cible` (its code and data folder) before anything
// is touched ("" when nothing): a code that names no company, the target itself, or twice; a
// section of a company not added, or two of one company; a company named, or the target, whose
// buffer holds movements not yet integrated (the target's own left by a cut addition apart).
std::string VerifieAddition(const ParamsAddition& p, const ContexteEntreprise& cible);
struct AdditionResultat {
  bool faite = false;
  std::string message;
  std::string dossierAvant;  // where the target as it was is kept
  std::vector<std::pair<std::string, IntegResultat>> integrations;
};
// The whole addition into the current company `cible`, without a question (see addition.cpp),
// `ent` the company library that declares each company in turn. Each integration runs inside its
// own start and end notices of an updating program.
AdditionResultat AdditionneEntreprises(const ContexteEntreprise& cible, const ObjectRef& ent,
                                       CgData& d, const ParamsAddition& p, IntegSuivi& suivi);
// The company folder's "AC.Txt".
std::string CheminParamsAddition(const ContexteEntreprise& e);
// The menu program AddCpt·: AC.Txt read and checked, the password of each company named asked
// (KyDec.DllEnt, member MotDePasseAutre: its own or the master password; one not given and
// nothing is done), the question, then the addition.
void AddCpt(CgData& d);

// The folders a user may import from: the folder of `e`, then those of DossiersInterface().
std::vector<std::string> DossiersImport(const ContexteEntreprise& e);
// True when `chemin` is a regular file (not a link) inside one of DossiersImport(e).
bool DansDossiersImport(const ContexteEntreprise& e, const std::string& chemin);

}  // namespace ky

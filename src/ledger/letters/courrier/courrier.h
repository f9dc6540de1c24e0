// The accounting letters: the accounts' postal addresses, the letter types with their templates
// and the template editor, the printing of one letter (on paper, on screen, or as a PDF file sent
// by e-mail), and the batch of letters over a selection of accounts, which may post one entry per
// letter through the interface buffer.
//
// How a batch that posts goes, and what a stop at any moment leaves: the buffer is opened at the
// first letter that posts, after <company folder><code>Courrier.Jnl says that a batch writes it;
// it is written under <code>TampCG.Cou, a name no other writer empties. Each account's two buffer
// lines and the letter marks of its movements reach the disk together (one commit of the update).
// At the end the buffer gets its end record and takes the place of <code>TampCG.Dat in one step,
// the journal goes and the integration is chained. A batch stopped before its end leaves every
// letter written whole and no buffer cut short; the next batch finds the journal, ends the buffer,
// puts it in place (once a buffer waiting there is integrated) and sends the user to the
// integration, so that no letter marked as sent is left without its entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// ---- Account addresses --------------------------------------------------------------------

// "ENTREE DU FICHIER ADRESSE DES COMPTES". Cpt: the account proposed first. Retour false (the
// menu's mode): one address after another until the account field is left; Cpt then "".
// Retour true: returns after one address saved or one deletion confirmed, with Cpt the account;
// Cpt "" when the user left. A changed address is deleted and written anew (its record number
// changes), in one commit. The Adrpc buffers hold the address saved or deleted last. `titre`:
// the window title, the address screen's own unless another program reaches its accounts here.
inline constexpr const char* kTitreAdresses =
    "ENTREE DU FICHIER ADRESSE DES COMPTES - Ecran Initial";
void SaiAdrPC(CgData& d, std::string& Cpt, bool Retour, const std::string& titre = kTitreAdresses);
// The menu program: the screen between the notices of an updating program.
void EntAdresPC(CgData& d);
// "EDITION DES ADRESSES DES COMPTES" for the accounts of a range selection.
void EdtAdrPC(CgData& d);

// ---- Letter types and their templates ------------------------------------------------------

// A letter type code (3) or order (1) that can be part of a template or mail file name: no
// folder separator, no ".", no control character.
bool CodeCourrierValide(const std::string& code);

// Writes lines 1 to NbLignesModele of the template table to the file `chemin`: a temporary file
// synced to the disk, then renamed over it. Raises KyError when it cannot be written (the old
// file is then as it was).
void EcritModele(const std::string& chemin);

// "DEFINITION DES COURRIERS COMPTABLES": the letter types (Cour) and their template files.
void EntCour(CgData& d);

// The template editor on the template table: Titre shown on its first line; Brut passed to the
// interpreter; TR receives the key that ended it (F1, Up, Page Up, F2, F3, or F4 after a test
// print). A line is checked by the interpreter before it can be left.
void EditModele(CgData& d, const std::string& Titre, bool Brut, std::int16_t& TR);

// ---- Letters ----------------------------------------------------------------------------------

// What happened to the e-mail of the last letter printed by ImpCour.
enum class EnvoiCourrier { Aucun, Envoye, NonEnvoye };

// Prints one letter from the template table: one report, a page feed at its end. With the
// letters sent by e-mail (Courrier().EnvoiPdf), the letter is a PDF file of the company's "Pdf/"
// folder, mailed when every line of it was correct. Brut: commands printed as written (test
// print); Signale: a faulty line recorded as an anomaly; ChoixMode: the print-or-screen dialog
// shown. Correct/Erreur: whether the last line interpreted was correct, its message. Copie: the
// copy number (part of the PDF file's name). Motif receives why a letter was not sent.
// Sorties: the outputs of the letter ("[Imprimante]"), made without asking; "" reuses those
// chosen last (or asks, with ChoixMode).
EnvoiCourrier ImpCour(CgData& d, bool Brut, bool Signale, bool ChoixMode, bool& Correct,
                      std::string& Erreur, int Copie = 1, std::string* Motif = nullptr,
                      const std::string& Sorties = {});

// One movement of a letter's posting written to the interface buffer (nothing for an amount of
// 0 at 2 decimals). Returns "" or the reason the buffer refused it.
std::string EnrTampCour(const std::string& Journal, const std::string& Compte,
                        const std::string& Colonne, const std::string& NomCompte,
                        const std::string& Piece, const std::string& Libelle, double Montant);

// The movements offered (record numbers, consumed) shown in a multiple selection; Choisis
// receives the record numbers of the lines chosen, in list order ("[]" for none).
void SelMvtCour(CgData& d, std::string& Offerts, std::string& Choisis);

// ---- The batch: what a letter cites and whether it goes, without a screen ---------------------

// The movements one account's letter cites.
struct SelectionCourrier {
  std::string mvts = "[]";  // their record numbers, a bracket list
  double debit = 0, credit = 0;
  std::int32_t echeance = 0;  // the latest due date (day number); 0 when none has one
  std::string ordre;          // the greatest order of the type already sent for one of them
  bool Vide() const { return mvts == "[]"; }
  double Solde() const;  // debit - credit, to the cent
};

// The movements of account `compte` a letter of the type in the Cour buffers cites, in date
// order: those dated within the run's bounds (Courrier().DATD to DATF), whose due date, when
// they have one, lies within DATEVD to DATEVF (0: no bound), in the type's journals (LJALCOUR,
// "[]" or empty: every journal); on an account whose movements are lettered (the Pc buffers'
// CPTLET "O"), a lettered one only with `LET`. Reads the Ecrit buffers.
SelectionCourrier SelectionCompte(CgData& d, const std::string& compte, bool LET);
// The movements `choisis` (record numbers, a bracket list) in that order, the orders already
// sent looked for under the letter type `type`.
SelectionCourrier SelectionChoisie(CgData& d, const std::string& choisis, const std::string& type);
// The selection becomes the letter's: Courrier().MvtsChoisis its movements and MontantCourrier
// its balance without sign, as text ("150.00").
void RetientSelection(const SelectionCourrier& s);

// Why an account gets no letter of the type.
enum class RefusCourrier {
  Aucun,
  SansMouvement,      // nothing selected: the account is passed over
  SoldeIncompatible,  // the type asks for a debit ("D") or credit ("C") balance; 0 is neither
};
RefusCourrier VerdictSelection(const SelectionCourrier& s, const std::string& tendance);

// The order of the letter when the batch manages it: the one after the greatest already sent,
// among the type's orders `ordres` (a bracket list in key order, `nb` of them); the last one
// once it was sent; the first when none was.
std::string OrdrePropose(const SelectionCourrier& s, const std::string& ordres, std::int32_t nb);

// What the letter of the order in the Cour buffers posts on the account, for a letter of
// `montant` (without sign): signed by the order's sense (a debit positive); 0 for none (a
// circular letter, an order that posts nothing, an amount of 0).
double MontantPoste(const CgData& d, bool circulaire, double montant);

// The work of the batch on the account in the Pc buffers (see the top of this file for the
// postings). TR out: F2 previous account, F10 end of the batch, F3 skipped, Enter after a letter.
void EditCourCpt(CgData& d, bool EDTAUTO, std::int16_t& TR, bool LET, std::int16_t NbEx,
                 bool GESTORD, const std::string& LOrdres, std::int32_t NbOrdres,
                 std::string& NomModele);

// "Courriers Comptables": the batch of letters from the menu: the account selection, the run's
// parameters, the outputs, then the batch; automatic, it runs EditionCourriers' work with the
// screen as its observer.
void EditCour(CgData& d);

// ---- The automatic batch, without a screen -----------------------------------------------------

// The run's parameters of a batch of letters (what the batch's screen asks).
struct ParametresCourriers {
  std::string comptes = "[]";       // the accounts: a range selection, as the range screen gives it
  std::string code;                 // the letter type
  std::int32_t DATD = 0, DATF = 0;  // the movements' dates, day numbers
  std::int32_t DATEVD = 0, DATEVF = 0;  // their due dates, day numbers (0: no bound)
  std::string dateCourrier;             // "DD/MM/YYYY": the letters' date, and their postings'
  std::string piece;      // the first piece number when the type manages them, "" otherwise
  bool LET = false;       // lettered movements cited
  bool GESTORD = false;   // each letter of the order after the greatest one sent
  std::int16_t nbEx = 1;  // copies of each letter
  bool envoiPdf = false;  // each letter a PDF file mailed to its account (the PDF printer)
  std::string sorties;    // the letters' outputs ("[Imprimante]"); "" those chosen last
};

// What the automatic batch shows and asks of each account. As it is, this class shows nothing
// and asks nothing: an account without address gets its letter with blank address lines, and
// the due date of a letter is the latest one of its movements.
class SuiviCourriers {
 public:
  // The answer for an account without address: print without one, one created (in the Adrpc
  // buffers), the account's letter gone over again, or no letter for the account.
  enum class Adresse { Vide, Creee, Redemandee, Abandon };
  virtual ~SuiviCourriers() = default;
  // The account in the Pc buffers starts.
  virtual void Compte(CgData& d) { (void)d; }
  // Its movements gathered (the letter's amount already retained).
  virtual void Selection(const SelectionCourrier& s) { (void)s; }
  // The selection's verdict against the type's tendency.
  virtual void Verdict(RefusCourrier r) { (void)r; }
  // The order of the letter; trouve: a record of the type, then in the Cour buffers.
  virtual void Ordre(CgData& d, const std::string& ordre, bool trouve) {
    (void)d, (void)ordre, (void)trouve;
  }
  virtual Adresse SansAdresse(CgData& d, const std::string& compte) {
    (void)d, (void)compte;
    return Adresse::Vide;
  }
  // The due/value date, when the type asks it: `date` proposed from day `echeance`, changed
  // in place; false when the user left (no letter for the account).
  virtual bool Echeance(std::int32_t echeance, std::string& date) {
    (void)echeance, (void)date;
    return true;
  }
};

// How a batch ended.
struct BilanCourriers {
  enum class Etat {
    Fait,
    IntegrationAvant,  // a buffer waits for the integration: it is chained, nothing printed
    TypeInconnu,       // the code names no letter type: nothing printed
  } etat = Etat::Fait;
  std::vector<std::string> envoyes;     // "account name" of each letter mailed
  std::vector<std::string> nonEnvoyes;  // the same of each one not mailed, with " : why"
  std::string refus;  // "account : why" of the posting refused; the letters after it unposted
  bool integration = false;  // letters posted: the buffer put in place and its integration chained
};

// The automatic batch: for each moved account of the selection that is no title, the letter of
// the type (the order after the greatest one sent with GESTORD, else the first), its copies, its
// posting and its marks, as the screen's automatic batch does; what it would ask goes to `suivi`.
// A batch stopped before its end is finished first (RepriseCourriers, whose RecoveryRefused goes
// up). Inside the start and end notices of an updating program.
BilanCourriers EditionCourriers(CgData& d, const ParametresCourriers& p, SuiviCourriers& suivi);

// Finishes what a batch stopped before its end left (see the top of this file); nothing to do:
// returns at once. True when a buffer waits for the integration: the batch's, ended and put in
// place, or one found in its place, integrated before the batch's can take it. Anything under
// the journal's name that is not a regular file, or a journal whose mark is not the one its
// batch wrote beside it (planted, copied, or written by an older build), is refused:
// RecoveryRefused naming it and the cause, nothing touched.
bool RepriseCourriers(CgData& d);

}  // namespace ky

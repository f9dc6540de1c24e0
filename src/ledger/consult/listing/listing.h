// Account listings: the walk over one account's movements (or monthly totals) that account
// consultation, the general ledger and the account extract of a letter share, with the balance
// brought forward, the lettering filter, the grouped orders (by piece number, by lettering code)
// and the lines they produce, printed or written to the spreadsheet file "Comptes.csv".
//
// The walker works without any screen: it reads the ledger of the current company (the caller
// has read the account into the Pc buffers) and hands every line to an output (SortieCpt). The
// spreadsheet output is FichierComptes; the printed listing goes through the report writer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ledger/core/textexport/texte_export.h"
#include "ledger/lettering/lettering.h"

namespace ky {

class CgData;

// The options of one account's listing, as the options screen leaves them.
struct OptionsMvtCpt {
  std::string Mode = "N";                  // "P": grouped by piece number
  bool MENS = false;                       // monthly totals (forced for a title account)
  bool His = false;                        // history months of past years first
  std::string DATDH, DATFH;                // history period "DD/MM/YYYY"
  std::string DATD, DATF;                  // listing period
  bool SOLDANT = false;                    // balance brought forward to DATD
  std::string LCodesAna = "[]";            // selected internal analytic codes, "[]" = all
  bool AnaSep = false;                     // one section per analytic code
  bool REGROUPANA = false;                 // merge the analytic lines of one entry
  bool LET = true;                         // list lettered movements
  bool ELetr = false;                      // grouped by lettering code
  bool EDTCOMPC = false;                   // account comments first
  bool SOLDEPROG = false;                  // running balance on each line
  bool Courrier = false;                   // account extract of a letter
  std::vector<std::int32_t> LMvtCourrier;  // the letter's Ecrit records, in order
  bool ControlePage = false;
  std::int32_t LigneLimite = 0, LigneReprise = 0;
};

// One listing line (a movement, a merged movement, a monthly total, a history month, a balance
// brought forward or the hidden partial-lettering line).
struct LigneCpt {
  bool Gras = false;
  bool Courrier = false;
  bool Regroupe = false;       // merges movements of different analytic codes
  std::string CodeAna = "  ";  // internal analytic code, blank when none
  std::string Ordre, Mvt;      // decimal texts, empty for lines that are no movement
  std::string Date;            // stored date (3 bytes)
  std::string Journal;
  std::string NatureDoc;
  std::string Piece1, Piece2;
  std::string Libelles = "[]";   // bracket list of label texts
  std::string Echeance = "   ";  // stored due date, blank when none
  std::string CodeLet;
  std::string Debit, Credit;   // packed amounts (KyNbCh::MKD)
  bool SOLDEPROG = false;      // sense and running balance shown on this line
  bool ColonnesSolde = false;  // the frame gets the balance columns anyway
  std::string DeviseSaisie;    // "E": keyed in euros
  std::string Sens = "Z";      // sense of the keyed amount, "Z" for no movement
  std::string MontantSaisi;    // keyed amount, packed
  // Page control of a letter's extract: a label line that leaves fewer than 5 lines before
  // LigneLimite continues on the next page at line LigneReprise.
  bool ControlePage = false;
  std::int32_t LigneLimite = 0, LigneReprise = 0;
};

// What the lines of one account add up, owned by the walker.
struct EtatCpt {
  double SoldeEuro = 0;
  bool MvtEuro = false;
  bool CadreOuvert = false;
  bool EDTCOMPC = false;
  double ColDebit = 0, ColCredit = 0;  // totals of the debit and credit columns
};

// The end of an account, as the total line shows it.
struct TotalCptLigne {
  double TotDebit = 0, TotCredit = 0, SoldeProg = 0;
  bool SOLDEPROG = false;
  std::string Euro;  // "( D 18,29 Solde Mvts en € )" or empty
};

// Where the lines go.
class SortieCpt {
 public:
  virtual ~SortieCpt() = default;
  // Spreadsheet output: no header, frames, empty lines or totals.
  virtual bool Tableur() const = 0;
  // An abandon was asked (by the user or the printing library).
  virtual bool Abandon() { return false; }
  // Opens the account (header, comments, frame) before its first line; false when abandoned.
  virtual bool OuvreCompte(CgData& d, const LigneCpt& l, const EtatCpt& e) = 0;
  // One line, after the running balance was updated.
  virtual void Ligne(CgData& d, const LigneCpt& l, double SoldeProg) = 0;
  virtual void LignesVides(int n) = 0;
  // Subtotal of an analytic section (only when more than one code is selected).
  virtual void SousTotal(CgData& d, const std::string& CodeAna, double TotalAna) = 0;
  virtual void Total(CgData& d, const TotalCptLigne& t) = 0;
  // The account is left (continuation line of the pages back to none).
  virtual void FinCompte() {}
  // The report lists several accounts one after the other: every account's table gets the
  // same columns, so that amounts stand at the same place from one account to the next.
  virtual void PlusieursComptes() {}
};

// ---- Spreadsheet file -------------------------------------------------------------------------

// The header line of "Comptes.csv" (CP1252).
const std::string& EnteteComptes();

// "Comptes.csv": French spreadsheet text, CP1252, CR LF, ";" between fields, "," decimals. A
// field holding ";", '"', CR or LF is quoted (inner quotes doubled); every line has 12 fields.
class FichierComptes : public SortieCpt {
 public:
  // Starts the file with its header, under a temporary name beside it; raises KyError when it
  // cannot be created. Ferme puts it in its place whole, in one step.
  // `dossierDonnees`: the data folder, in which the file is never written through a link.
  FichierComptes(const std::string& chemin, const std::string& dossierDonnees);
  ~FichierComptes() override;
  FichierComptes(const FichierComptes&) = delete;
  FichierComptes& operator=(const FichierComptes&) = delete;

  bool Tableur() const override { return true; }
  bool OuvreCompte(CgData&, const LigneCpt&, const EtatCpt&) override { return true; }
  void Ligne(CgData& d, const LigneCpt& l, double SoldeProg) override;
  void LignesVides(int) override {}
  void SousTotal(CgData&, const std::string&, double) override {}
  void Total(CgData&, const TotalCptLigne&) override {}
  void Ferme();
  // The last line written, without its line end.
  const std::string& DerniereLigne() const { return derniere_; }

 private:
  std::unique_ptr<FichierTexteExport> fichier_;
  std::string derniere_;
};

// The Comptes.csv line of l for the account in the Pc buffers.
std::string LigneTableur(CgData& d, const LigneCpt& l, double SoldeProg);
// A text field as the spreadsheet reads it back whole, as text (never a formula).
std::string ChampTableur(const std::string& v);

// ---- Printed listing --------------------------------------------------------------------------

// The listing through the report writer, into the report the caller has opened (its title and
// pages are the caller's). Each movement line is held until the next one comes, so that an
// account's last line goes to the next page with the total line when the total would stand
// there alone (a letter's extract, which keeps its own page control, is printed at once).
class ImprimeCpt : public SortieCpt {
 public:
  bool Tableur() const override { return false; }
  bool Abandon() override;
  bool OuvreCompte(CgData& d, const LigneCpt& l, const EtatCpt& e) override;
  void Ligne(CgData& d, const LigneCpt& l, double SoldeProg) override;
  void LignesVides(int n) override;
  void SousTotal(CgData& d, const std::string& CodeAna, double TotalAna) override;
  void Total(CgData& d, const TotalCptLigne& t) override;
  void FinCompte() override;
  void PlusieursComptes() override { memeCadre_ = true; }

 private:
  void Imprime(CgData& d, const LigneCpt& l, double SoldeProg);
  // Prints the line held back, if any.
  void Vide();

  bool colonneLet_ = false;
  bool memeCadre_ = false;      // one layout for every account of the report
  bool colonnesSolde_ = false;  // an account of the report had the balance columns
  struct Attente {
    CgData* d;
    LigneCpt l;
    double solde;
  };
  std::optional<Attente> attente_;
};

// ---- Line printer -----------------------------------------------------------------------------

// The "Ana Ech" column: "Regroupt", the analytic code's first 8 characters, or the short due
// date; analytic codes only when the company manages analytics (Parcg ANA "O").
std::string TexteAnaEch(CgData& d, const LigneCpt& l);
// The "Jal Ordre" text after the journal: " order-movement", or empty for zeros.
std::string TexteOrdre(const LigneCpt& l);

// Prints one line: opens the account on its first line, updates the running balance SoldeProg,
// the section balance TotalAna and the euro sums (adding the euro label to l.Libelles).
void EdtLigneCpt(CgData& d, SortieCpt& s, LigneCpt& l, double& SoldeProg, double& TotalAna,
                 EtatCpt& e);

// ---- Brought-forward balance and lettering filter ---------------------------------------------

// Whether analytic code CodeTeste passes the selection (account in the Pc buffers).
bool AnaRetenu(CgData& d, const std::string& CodeTeste, bool AnaSep, const std::string& LCodesAna,
               const std::string& CodeAna);

// Balance of the account in the Pc buffers brought forward to DATD, with its label list.
void CalSoldeAnt(CgData& d, bool MENS, const std::string& DATD, const std::string& DATF,
                 const std::string& LCodesAna, bool LET, bool AnaSep, const std::string& CodeAna,
                 double& SoldeAnt, std::string& LibSoldeAnt);

// The partially lettered movements hidden from a listing.
struct LettragePartiel {
  double Solde = 0;
  std::string Deb, Fin;  // first and last date texts
};

// The lettering filter of the movement in the Ecrit buffers: Retenu may become false, CodeLet
// receives the code shown ("A".., "/", "°" or empty). Codes number the lettering dates met in
// the order of first meeting (Codes).
void FiltreLettrage(CgData& d, bool& Retenu, bool MENS, bool Courrier, bool LET, std::int32_t J1,
                    std::int32_t J2, CodesLettrage& Codes, std::string& CodeLet,
                    LettragePartiel& partiel);

// ---- Walker -----------------------------------------------------------------------------------

// Groups of the grouped orders: a key per group in order of creation, found through a map, and
// the walk-ordered record numbers of each group.
class GroupesMvt {
 public:
  void Vide();
  // Files record e under key (key as the Part composes it, without the position).
  void Classe(const std::string& cle, std::int32_t e);
  // Groups in ascending byte order of their keys (then creation order).
  std::vector<const std::vector<std::int32_t>*> Ordonnes() const;
  std::size_t NbCles() const { return cles_.size(); }

 private:
  std::vector<std::string> cles_;
  std::vector<std::vector<std::int32_t>> enr_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The piece key of the movement in the Ecrit buffers (record e): 15 blanks, or the piece number
// that groups it (of two, the one shared with another movement of the account, the first when
// both or neither are).
std::string ClePiece(CgData& d, std::int32_t e);
void ClasseParPiece(CgData& d, std::int32_t e, GroupesMvt& g);
void ClasseParLettrage(const std::string& CodeLet, std::int32_t e, GroupesMvt& g);

// Lists the account held in the Pc buffers. o.MENS, o.LCodesAna, o.AnaSep and o.REGROUPANA may
// be changed (the caller resets them per account). TotDebit/TotCredit receive the column totals
// of the account when its total line is printed (not for the spreadsheet).
//
// With AnaSep (an analytic account, LCodesAna the selected internal codes), one section per code
// in list order: its brought-forward balance (SOLDANT) in bold at its head, its movements or
// monthly totals, and "Total <name>" with the section's balance when more than one code is
// selected; a code with neither a brought-forward balance nor anything in the period is skipped.
// The running balance goes on from section to section.
void EdtMvtCpt(CgData& d, SortieCpt& s, OptionsMvtCpt& o, bool& CadreOuvert, double& TotDebit,
               double& TotCredit);

}  // namespace ky

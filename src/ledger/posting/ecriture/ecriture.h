// The entry engine: the entry being built in a journal, the rules that decide whether a movement
// may go into it, and the one call that posts a movement into it. Journal entry, the cash
// discount, the integration of the interface buffer, the mass deletion of entries and the choice
// of a movement use it, and so does every program that posts; none keeps a rule of its own.
//
// A program that posts one entry of two movements in journal "VT", in short:
//
//   UpdateNotices notices;                     // every posting runs inside the update mark
//   VariablesMvt v;                            // the movement, as the posting service reads it
//   Ecriture ecr(d, v);
//   if (!ecr.Journal("VT")) return;            // unknown journal
//   v.DATM = "15/03/2024";
//   if (const Verdict r = VerdictDate(DateService().DateTexteNo(v.DATM)); r.Refuse()) {
//     tell(r.message);                          // "Date Hors Exercice", "Date Clôturée"
//     return;
//   }
//   v.NCM = "411000";                          // typed; a fixed column replaces it
//   if (const Verdict r = ecr.Colonne(" 1", v.NCM); r.Refuse()) { tell(r.message); return; }
//   v.SENSM = "D";
//   ecr.Montant(12000, false);                 // 120.00 in the company's currency
//   if (const Verdict r = ecr.Poste(); r.Refuse()) { tell(r.message); return; }  // full journal
//   ... the same for 706000 "C" 120.00: ecr.Equilibree() is then true, and the next Poste()
//   starts a new entry.
//
// The verdicts ask nothing and draw nothing: they read the ledger and say, with the message the
// user is shown, whether a value is accepted, accepted with a warning, or refused. The screen
// asks, calls, and shows the verdict; a batch program records it.
//
// What the engine leaves to its callers: the start and end notices of the update (around the
// whole program), the analytic distribution of a movement (one Poste per line), the lettering
// done after a posting, and the interface buffer.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/posting/engine/posting.h"

namespace ky {

class CgData;

// ---- Verdicts ---------------------------------------------------------------------------------

// Why a value is refused or warned of (Aucun: accepted without remark).
enum class Motif {
  Aucun,
  HorsExercice,    // the date lies outside the exercise
  Cloturee,        // the date lies on or before the closing date
  ChangementMois,  // another month than the movement shown: asked of a new entry
  MoisInterdit,    // another month inside an entry
  JournalInconnu,
  ColonneInconnue,
  ColonneSansCompte,  // a free column given no account
  CompteInconnu,
  CompteHorsColonne,  // outside the column's ranges
  CompteTitre,
  MontantNul,
  MontantTropGrand,
  MontantNegatif,  // posted only once the user confirms it
  SensContraire,   // against the column's sense: posted only once the user confirms it
  AlerteDepassee,  // the account's balance passes its alert threshold
  SousAlerte,      // the account keeps an alert threshold on that side, not passed
  Doublon,         // the same movement is already posted on that day
  NumeroPlein,     // the journal, or the entry, has no number left
  CumulTropGrand,  // a kept total of the account or its titles would reach 13 integer digits
};

struct Verdict {
  enum class Niveau { Accepte, Avertissement, Refus };
  Niveau niveau = Niveau::Accepte;
  Motif motif = Motif::Aucun;
  std::string message;  // what the user is shown; empty when accepted without remark

  bool Accepte() const { return niveau == Niveau::Accepte; }
  bool Refuse() const { return niveau == Niveau::Refus; }
  bool Avertit() const { return niveau == Niveau::Avertissement; }

  static Verdict Ok(Motif m = Motif::Aucun, std::string message = {});
  static Verdict Refus(Motif m, std::string message);
  static Verdict Avertissement(Motif m, std::string message);
};

// The date (day number, 0 for no date) against the open exercise: "Date Hors Exercice" outside
// it (unless horsExerciceAdmis: the entry forces a date past its end), "Date Clôturée" on or
// before the closing date.
Verdict VerdictDate(std::int32_t jour, bool horsExerciceAdmis = false);

// A movement dated in month `mois`/`an` ("MM", "YYYY") after the movement shown, dated in
// `moisDernier`/`anDernier` (both empty: none): the same month is accepted; another month warns
// "Changement de Mois ? " at the start of an entry, and is refused inside one ("Changement de
// Mois/Année Interdit") or when a movement taken back is keyed again.
Verdict VerdictMois(const std::string& mois, const std::string& an, const std::string& moisDernier,
                    const std::string& anDernier, bool enCours, bool reprise);

// The account a movement of column `colonne` (right-justified on 2) of journal `journal6` posts
// on. A fixed column replaces `compte` by its own account; a free column takes `compte`, which
// must lie in its ranges. The account must be in the chart and not a title account. Leaves the
// column in the Jac buffers and the account in the Pc buffers.
Verdict VerdictColonneCompte(CgData& d, const std::string& journal6, const std::string& colonne,
                             std::string& compte);
// The account alone against the ranges of a column (a bracket list, "[]" for any account):
// "Compte <n> Inconnu", "Compte Interdit dans cette Colonne", "On ne peut pas Mouvementer un
// Compte Titre". Leaves the account in the Pc buffers.
Verdict VerdictCompte(CgData& d, const std::string& compte, const std::string& bornes);

// An amount in cents keyed in euros (`euro`) or in the company's currency: 0 is refused
// (MontantNul, no message: the field asks again); 14 integer digits or more are refused, and so
// is a euro amount whose francs would have them (monnaieEuro: the company keeps its books in
// euros, nothing is converted); a negative amount warns "<motSens> Négatif ? ".
Verdict VerdictMontant(std::int64_t centimes, bool euro, bool monnaieEuro,
                       const std::string& motSens);

// The sense `sens` ("D" or "C") against the column's sense `scol` ("D", "C" or "L" either):
// against it, the user confirms ("Confirmez le Sens du Mouvement"), unless the entry already
// turned the column over (`inverse`) or the proposal was firm (`propose` not "?").
Verdict VerdictSens(const std::string& sens, const std::string& scol, bool inverse,
                    const std::string& propose);

// The account (Pc buffers) whose balance becomes `solde` after the movement: when it keeps an
// alert threshold on that side, AlerteDepassee ("Cote d'Alerte Dépassée 1000.00 Débit") past it
// and SousAlerte within it; otherwise accepted without remark.
Verdict VerdictAlerte(const CgData& d, double solde);

// The movement of the variables (account, date, sense, packed amount) in journal `journal6`
// whose duplicate check is on: a movement of the same journal, account, date, sense and amount
// already posted warns "Mouvement déjà existant sur ce compte Ordre @<n> @". Reads the journal
// into the Ja buffers, and the movements found into the Ecrit buffers.
Verdict VerdictDoublon(CgData& d, const std::string& journal6, const VariablesMvt& v);

// The sense proposed for a movement of a column of sense `scol` ("D", "C", "L"), of a document
// nature of sense `sensDoc` ("D", "C", "O" opposite to the column, "N" or "L" none) on an
// account of usual sense `sensCpt`, in an entry whose balance is `solde`; `balance`: the column
// takes the entry's balance (COLAUTO or SOLD); `inverse`: the entry turned the column over.
struct SensPropose {
  std::string sens;         // "D" or "C"
  bool provisoire = false;  // a guess the user confirms
};
SensPropose ProposeSens(const std::string& scol, const std::string& sensDoc,
                        const std::string& sensCpt, double solde, bool balance, bool inverse);

// ---- The entry being built ----------------------------------------------------------------

// How the movement posted next is numbered.
enum class Numerotation {
  // The next movement of the entry NOORDM; a new entry ("0") when the entry is balanced.
  Suite,
  // The next movement of the entry NOORDM, even when it is balanced (lines added to an entry
  // that was just balanced, such as its cash discount).
  MemeEcriture,
  // NOORDM and NOMVTM already hold the numbers (computed beforehand for the screen, or those of
  // a movement taken back).
  Donnee,
};

// The entry being built in one journal. It works on a set of movement variables `v`: their
// order and movement numbers (NOORDM, NOMVTM) and the entry's balances (SoldeEcriture, its part
// keyed in euros SoldeEcritureEuro) are the entry's; the other variables are the movement to
// post next. Journal entry passes the variables it shares with its screen (VarMvt()); a batch
// program passes its own.
class Ecriture {
 public:
  explicit Ecriture(CgData& d, VariablesMvt& v = VarMvt());

  // The journal of the entry, read into the Ja buffers; false when it is not in the ledger. The
  // code is compared and stored on 6 characters.
  bool Journal(const std::string& code);
  const std::string& CodeJournal() const { return journal_; }

  // The column of the next movement and its account (see VerdictColonneCompte): on acceptance
  // `compte` holds the account to post on, and v.NCM takes it.
  Verdict Colonne(const std::string& colonne, std::string& compte);
  // The column alone, for a caller that sets the account itself; false when unknown.
  bool ColonneSeule(const std::string& colonne);
  const std::string& NoColonne() const { return colonne_; }

  // The company keeps its books in euros: an amount keyed in euros is not converted.
  void MonnaieEuro(bool oui) { monnaieEuro_ = oui; }

  // The amount of the next movement, in cents, keyed in euros (`euro`) or in the company's
  // currency: MTECRM (the company's currency: the francs of a euro amount), MTDEVM and DEVM.
  void Montant(std::int64_t centimes, bool euro);
  // The same from a double of 2 decimals.
  void Montant(double montant, bool euro);

  // The numbers of the next movement into NOORDM and NOMVTM (a new entry when the entry is
  // balanced, or when `nouvelle`); refused (NumeroPlein, "Journal <code> Plein : ...") when
  // none is left, the variables unchanged.
  Verdict Numerote(Numerotation n = Numerotation::Suite);

  // Posts the movement of the variables into the entry: numbered as `n` says, EnrEcr in the
  // entry's journal and column (read again into the Ja and Jac buffers when another program
  // moved them), then the entry's balances with the euro correction. `e` receives the
  // movement's record number. Refused, nothing written, when no number is left, or when a kept
  // total of the account, of a title account or of a month would reach 13 integer digits
  // (CumulTropGrand, "Cumul du Compte <n> Trop Grand (13 Chiffres au Plus)").
  Verdict Poste(Numerotation n = Numerotation::Suite);
  Verdict Poste(std::int32_t& e, Numerotation n = Numerotation::Suite);

  // Deletes the movement read into the Ecrit buffers (SupEcr) and takes it off the entry's
  // balances.
  void Retire();

  // The entry's balance in the company's currency (debit positive) and its part keyed in euros.
  double Solde() const { return v_.SoldeEcriture; }
  double SoldeEuro() const { return v_.SoldeEcritureEuro; }
  // The balance is 0 to the cent: the entry is complete.
  bool Equilibree() const;
  // The balances of the entry NOORDM computed again from its movements on the disk, as they are
  // after movements were taken out of it or after a run cut short inside it. Returns the record
  // of its last movement, 0 when it has none (the balances are then 0). Reads the Ecrit buffers.
  std::int32_t SoldeDesMouvements();
  // The journal's last entry, when its movements do not balance (a run was cut short inside
  // it), becomes the entry being built: NOORDM takes its number and the balances its
  // difference, and the record of its last movement is returned. 0 when the journal is empty or
  // its last entry balances: nothing changes then.
  std::int32_t ReprendNonEquilibree();
  // The next posting starts a new entry; its balances start from 0.
  void Nouvelle();

  VariablesMvt& Variables() { return v_; }

 private:
  // The journal and the column back into the Ja and Jac buffers, as EnrEcr reads them.
  void Buffers();

  CgData& d_;
  VariablesMvt& v_;
  std::string journal_;  // 6 characters
  std::string colonne_;  // 2 characters, right-justified
  bool monnaieEuro_ = false;
};

}  // namespace ky

// Journal entry: the program "Entrée des Ecritures" (EntEcriture), its journal loop
// (SaiJournal), the driver of one journal (EntJournal), the field-by-field entry of one movement
// (SaiMvt), the proposals and running display of the entry (PropMvt, AffEcr, AffMvt) and the
// services the fields share (TouchesFonction, AffSoldeCpt, CalEcheance, PropSens, PropMontant).
//
// The movement being keyed is held in the variables shared with the posting service (VarMvt():
// NOORDM, NOMVTM, NCM, DATM, ..., SoldeEcriture), the rest of the entry state here (Etat()).
// Every finished movement is posted at once by EnrEcr, inside the start and end notices of the
// program, so a run cut short leaves the rebuild mark and every movement posted before it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/posting.h"

namespace ky {

class CgData;
class KySaisie;

// A journal used during the run: its code, the first entry written in it (packed order number)
// and whether one was written.
struct JaUtil {
  std::string CodeJa;
  std::string OrdDeb;
  bool EcrFaite = false;
};
inline constexpr std::size_t kMaxJaUtil = 50;

// The entry state besides the movement variables.
struct EtatSaisie {
  std::string NOCOLM;           // column of the movement, right-justified on 2 (" 1")
  std::int32_t EnrDerMvt = 0;   // record whose values PropMvt proposes; 0: the journal's last
  bool ModifMvt = false;        // a movement taken back is being keyed again
  std::int16_t LigneSolde = 0;  // line of the balance box
  std::string DatEcr, NatEcr, PieceEcr, Piece2Ecr;  // values of the entry in progress
  std::string NatDerMvt, EchDerMvt, LibDerMvt = "[]";
  std::string MoisDerMvt, AnDerMvt;  // month and year of the movement shown
  bool PropColT = true;
  bool ModeRepet = false;
  bool SensColInverse = false;
  bool DevDernier = false;   // the movement record last read was keyed in euros
  bool MonnaieEuro = false;  // the company keeps its books in euros (PARCG MONNAIECG "E")
  // Only the field loop uses these.
  std::string CptPrecCol, NatAvant, CptLibRappel;
  std::string MtBaseFormule, MtSaisiFormule, MtResFormule;
  // The movement taken back as it was (its values and column), posted again as it was when
  // the journal is left before it is confirmed (a closing request).
  std::string NOCOLRepris;
  VariablesMvt MvtRepris;
  // Journals used during the run (at most kMaxJaUtil), and the current one (index, -1 none).
  std::vector<JaUtil> TabJaUtil;
  int NoJaCour = -1;
};
EtatSaisie& Etat();

// What the field loop tells the driver of the journal on return, and where the driver has it
// start.
enum class ActionSaisie {
  Aucune,     // in: at the column; out: the movement is ready to be posted
  Montant,    // in: at the amount (the analytic grid was left upwards)
  FinEcr,     // out: the journal is left (empty column, abandon, closing request)
  DesEcr,     // out: a movement of the entry was taken back to be keyed again
  ProchSais,  // out: movements of the entry were deleted
};

// What the driver keeps for the journal being keyed, shared with the field loop.
struct JournalSaisi {
  std::string CODJA;  // the journal's code on 6 characters, and its name
  std::string NOMJA;
  bool VA = true;        // carry-over of date, nature, labels and pieces inside an entry
  std::int16_t TR = 13;  // the last key
  ActionSaisie ActionEcr = ActionSaisie::Aucune;
  std::string ListeColUtil = "[]";
  std::string ListeCptCol = "[]";
  std::string ListeCptCont = "[]";
  std::int32_t NoEnrMvt = 0;
  bool EchForcee = false;
  bool EchAnnulee = false;
};

// ---- The program ------------------------------------------------------------------------------

// The program of the menu: start and end notices of an updating program around everything, the
// interface buffer opened anew (kept, after the user's answer, when an earlier one still holds
// movements) and closed, the journal loop, and the multisite notice when movements were copied
// into the buffer.
void EntEcriture(CgData& d);
// The screen "Entrée des Ecritures" and its journal loop; returns when the journal code is
// left empty, upwards or with page up.
void SaiJournal(CgData& d);
// The entry of the journal in the Ja buffers until "FINECR".
void EntJournal(CgData& d, JournalSaisi& j);
// One movement, field by field, from the column (or the amount for "MTM") to the confirmation.
void SaiMvt(CgData& d, JournalSaisi& j);

// ---- Proposals and display ----------------------------------------------------------------------

// The entry state of a journal opened: balances 0, next entry number, first column of LORDCOL;
// or, when the journal's last entry does not balance (a run cut short inside it), that entry
// taken back as the entry in progress, said in a message. False when the journal has no entry
// number left (said on the screen).
bool InitEntJournal(CgData& d);
// The column proposed after a movement of `colonne` in the journal's order (Ja buffers): the
// next one inside an entry, the first one once it is balanced (a totals column "T" skipped when
// it is not proposed).
std::string ColonneSuivante(CgData& d, const std::string& colonne, bool equilibre);
// Proposals of a new movement from the last movement of the journal (or EnrDerMvt).
void PropMvt(CgData& d);
// The running display: balance box, last movement, column read, sense and amount proposals,
// values in the fields.
void AffEcr(CgData& d, bool VA);
// The box of the entry's balance above the key help; drawn again whenever the message line
// under it is cleared.
void AffBoiteSolde();
// The line of the movement held in the Ecrit buffers, on line NbLigne - 2.
void AffMvt(CgData& d);
// The text of the balance box for the entry's balances.
std::string TexteSolde(double solde, double soldeDev);

// ---- Field services
// -------------------------------------------------------------------------------

// F1, F3, F4, F9, F10: the consultation bound to the key; then the movement's account is read
// again into the Pc buffers.
void TouchesFonction(CgData& d, std::int16_t touche);
bool EstTouchesConsultation(std::int16_t touche);
// The account of the Pc buffers in NCM, "Solde du Compte " and the balance right of it, the
// name under it.
void AffSoldeCpt(CgData& d, double solde);
std::string TexteSoldeCpt(double solde);

// Memory of the due date last computed from an account's rule.
struct MemoireEcheance {
  std::string date, reception, delai, base, mode, jour;
};
// The due date DATEVM from the account's rule (Pc buffers), else from the nature's (DOCG
// buffers), else the movement date when none is typed. `reception` is the reception date asked
// when the account's rule counts from it; tr returns the key of that question (up arrow: the
// caller goes back, nothing computed).
void CalEcheance(CgData& d, std::int32_t noJour, std::string& reception, MemoireEcheance& m,
                 std::int16_t& tr);
// The text of a due-date rule ("30J FM LE 10 Fact").
std::string TexteRegleEcheance(const std::string& nbj, const std::string& mode,
                               const std::string& le, const std::string& suffixe);
// The sense proposed for the movement (Jac, DOCG and Pc buffers): "D" or "C" when firm and in
// agreement with SENSM (then set when empty), "?" when the user must confirm.
std::string PropSens(CgData& d);
// Shows a sense not yet accepted in the sense field: the "Mouvement DEBIT" or "CREDIT" under it,
// which names the sense accepted last, is taken away.
void AffSensPropose(const std::string& sens);
// The entry's balance proposed as the amount when the column takes it.
void PropMontant(CgData& d);

}  // namespace ky

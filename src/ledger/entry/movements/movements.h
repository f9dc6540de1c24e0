// The movements of the journal being keyed, reached from the entry screen:
//
//  - ConsMvt: the last movements of the journal in a list (F1 of the entry, F8 of the order
//    field), with the balance difference of the entry in progress;
//  - ChoixOrdEcr / ChoixEcr: the order number of an entry of the journal, with its checks (the
//    entry exists, lies in the exercise and is not closed);
//  - ChoixMvt: one movement of an entry, chosen in the list of its movements (F5, modification);
//  - SelMvtSup: the movements of an entry to delete (F6), chosen in a list, or as a range of
//    movement numbers for an entry of more than 300 movements;
//  - GenEscompte: the cash discount of a balanced entry of the purchase journal "ACH".
//
// The current journal is the one in the Ja buffers (CODJA). Every program here saves the entry
// screen and gives it back as it found it. Only GenEscompte writes: the others return numbers.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

// Above this many movements an entry is selected for deletion as a range of movement numbers.
inline constexpr std::int32_t kSelMvtListeMax = 300;

// The last movements of the journal. `ordre` is the entry in progress (the list does not depend
// on it). On a line chosen, ordreChoisi / mvtChoisi receive its numbers as decimal texts and the
// Ecrit buffers hold the movement; both become empty when the list is abandoned; both stay as
// they were when the journal has no movement or the user leaves before the list.
void ConsMvt(CgData& d, const std::string& ordre, std::string& ordreChoisi, std::string& mvtChoisi);

// The text shown with the list: "Pas de Différence de Balance" or
// "Différence de Balance Créditrice : 80.00".
std::string TexteDifferenceBalance(double solde);

// The order-number field of the current screen layout. `ordre`: the proposal in, the entry
// chosen out ("0" when the user gave up, unchanged when the journal has no movement); on
// success the Ecrit buffers hold the entry's first movement. `touche` receives the ending key.
void ChoixOrdEcr(CgData& d, const std::string& message, std::string& ordre, std::int16_t& touche);
// The same on a cleared surface titled "CHOIX DE L'ECRITURE".
void ChoixEcr(CgData& d, const std::string& message, std::string& ordre);

// One movement of the entry `ordre` ("0" or blank: the user chooses the entry first, the last
// one proposed). On a line chosen, `ordre` and `mvt` hold its numbers, the movement variables
// NOORDM / NOMVTM too, and the Ecrit buffers hold the movement. Both become empty when the list
// is abandoned or the movement chosen cannot be read again; both stay as they were when no entry
// was designated.
void ChoixMvt(CgData& d, const std::string& message, std::string& ordre, std::string& mvt);

// The movements of the entry `ordre` ("0" or empty: the user chooses the entry, which `ordre`
// then holds) chosen for `but` ("SUPPRESSION"): the bracket list of their reduced record numbers
// (KyNbCh::FRedNb) in movement order, "[]" when none. Nothing is written.
std::string SelMvtSup(CgData& d, const std::string& but, std::string& ordre);

// The cash discount of the entry just balanced (movement variables: NOORDM, SoldeEcriture), in
// the journal of the Ja buffers when its code is "ACH": the supplier of column "F" with discount
// terms, the discount on the columns of its terms and the VAT on it, after the user's yes; the
// discount movements of an earlier generation ("ESC") are deleted first. Nothing is asked, deleted
// or posted when the journal lacks one of the columns " F", "TE", " E", when "TE" or " E" gives no
// account, or when the supplier is not in the chart: a message says so.
void GenEscompte(CgData& d);

// What the cash discount asks and tells while it runs; the entry screen shows each on its
// line. The defaults show nothing and decline the discount.
class SuiviEscompte {
 public:
  virtual ~SuiviEscompte() = default;
  // The discount of `montant` (its VAT included, signed) is offered: true generates it.
  virtual bool Confirme(double /*montant*/) { return false; }
  // Nothing is generated, for this reason ("Colonne TE Absente du Journal").
  virtual void NonGenere(const std::string& /*raison*/) {}
  // A discount movement of an earlier generation was deleted.
  virtual void Supprime(const std::string& /*ordre*/, const std::string& /*mvt*/) {}
  // The generation stopped there: the entry has no movement number left.
  virtual void Arret(const std::string& /*message*/) {}
};
// The same rule, asking and telling through `suivi`.
void GenEscompte(CgData& d, SuiviEscompte& suivi);

// The discount of an entry from its totals (signed as SommeSens signs them: debit positive):
// D the discount, S the supplier lines, V the VAT lines. T is the VAT on the discount and X the
// discount with its VAT, both signed.
struct MontantsEscompte {
  double T = 0;
  double X = 0;
};
MontantsEscompte CalculEscompte(double D, double S, double V);

// The four programs installed in the journal entry's hooks (F1, F5, F6, the discount).
void InstalleMouvementsSaisie();

}  // namespace ky

// The fields of one movement between the column and the confirmation, as steps of the movement
// entry loop. Each step asks (or fills) its field and names the step that follows; the table of
// steps can be replaced field by field (Champs()), the loop itself staying as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ledger/entry/journal/journal.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {

class CgData;

enum class Etape {
  Colonne,
  Compte,
  Date,
  Nature,
  Echeance,
  Libelles,
  Piece1,
  Piece2,
  Sens,
  Montant,
  Ok,
  Fin,  // the loop returns; JournalSaisi::ActionEcr tells the driver what to do
};

// What one call of the movement loop works on.
struct SaisieMvt {
  SaisieMvt(CgData& donnees, JournalSaisi& journal) : d(donnees), j(journal) {}
  CgData& d;
  JournalSaisi& j;
  KySaisie ks;
  KyDec kd;
  std::int16_t tr = 13;     // the key that ended the last input (Enter at the start)
  std::string P;            // what PropSens answered on arrival at the sense
  std::int32_t noJour = 0;  // day number of the date typed
  std::string reception;    // reception date of CalEcheance
  MemoireEcheance memoire;
  bool formuleCalculee = false;  // a formula result was just put in the amount

  // The entry is in progress (its balance is not 0).
  bool EnCours() const;
  // Date, nature, labels and pieces take the entry's values without input.
  bool Report() const;
  // The loop ends: the journal is left (an abandoned entry, a closing request).
  Etape Abandon();
};

// One step per field; each returns the next.
struct ChampsMvt {
  std::function<Etape(SaisieMvt&)> Compte, Date, Nature, Echeance, Libelles, Piece1, Piece2, Sens,
      Montant;
};
// The steps in use: the ones of this library until another installs its own.
ChampsMvt& Champs();
// The steps of this library.
ChampsMvt ChampsDeBase();

// The amount typed in a number field ("1234.56", "-12.5"), whole cents; false when it is not
// a number.
bool LitMontant(const std::string& texte, double& montant);

}  // namespace ky

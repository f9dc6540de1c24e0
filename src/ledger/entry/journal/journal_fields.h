// The fields of one movement between the column and the confirmation, as steps of the movement
// entry loop. Each step asks (or fills) its field and names the step that follows; the table of
// steps can be replaced field by field (Champs()), the loop itself staying as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ledger/core/util/cg_amounts.h"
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
  std::string motSens;           // "DEBIT" or "CREDIT" once the sense is accepted in this call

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

// ---- Account search by piece number -----------------------------------------------------------

inline constexpr std::size_t kLongPiece = 15;       // width of a piece number
inline constexpr std::int32_t kMaxMvtPiece = 2000;  // more movements are not listed
inline constexpr int kLongNomCompte = 40;           // width of an account's name

// The lines of the choice of RechCptPiece: journal, order, account, name, sense, amount for each
// movement of a journal carrying `piece` as one of its piece numbers, in key order. nb receives
// the number of movements found; above kMaxMvtPiece the lines are "[]".
std::string LignesRechCptPiece(CgData& d, const std::string& piece, std::int32_t& nb);
// The width of the account names in that choice: 40 where the terminal has room for them,
// fewer on a smaller one (never fewer than 12), so that the amounts stand whole.
std::int32_t LargeurNomRechCptPiece(const std::string& lignes);
// Piece in: the piece number typed (at most 15 characters); out: the account of the movement
// chosen in the list (10 characters as stored), "" when none was found or chosen. Every movement
// found is listed, whatever the column's ranges (Bornes), which the account field checks after.
void RechCptPiece(CgData& d, std::string& Piece, const std::string& Bornes);

}  // namespace ky

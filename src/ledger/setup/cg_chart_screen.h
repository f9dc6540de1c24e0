// One run of the chart-of-accounts screen: the values it keeps across accounts and the steps of a
// cycle (the screen, the account number, the lookup, the deletion, the fields, the save).
#pragma once

#include <cstdint>
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"

namespace ky::cgchart {

class EcranPC {
 public:
  EcranPC(CgData& d, std::string& NumCpt, const std::string& NomCpt, bool RetourCreation,
          const EntPCSociete& societe);
  void Execute();

  // The fields of the entry, in their order, then the distribution grid.
  enum Champ : int {
    kNOMPC,
    kCPTIT,
    kCodeTva,
    kFS,
    kCPTLET,
    kLetPiecePc,
    kLetEchValPc,
    kLetSoldeNulPc,
    kLetMtIdentPc,
    kLetMtEgalSoldePc,
    kCPTANA,
    kCPTBUD,
    kSENSCPT,
    kDETCLOT,
    kNCONT,
    kALERTE,
    kSENSALERTE,
    kMTALERTE,
    kECHPCCAL,
    kECHPCNBJ,
    kECHPCMODE,
    kECHPCLE,
    kCALESC,
    kGrille,
  };

 private:
  enum class Suite { Enregistrer, Numero, Quitter };

  // cg_chart_screen.cpp
  void ValeursInitiales();
  void DessineEcran();
  bool SaisieNumero(std::int16_t& TR);
  void Recherche(bool suppression);
  bool Suppression();  // true: a new cycle; false: the account number again
  void Defauts();
  void Enregistre();
  void RetireLies(std::int32_t e);

  // cg_chart_fields.cpp
  Suite Champs();
  bool Saisi(int i) const;
  void Regle(int i);
  void Prepare(int i);
  void Avant(int i);
  void Entree(int i, std::int16_t& TR);
  bool Verifie(int i, bool saisi);
  // Why a value refused by Verifie is asked again (shown on the caret line); empty where
  // Verifie said it already (homonyms, discount terms).
  std::string Refus(int i) const;
  int Haut(int i) const;
  std::string& Valeur(int i);
  void Montre(int i);
  // Every value of the account on screen (all fields but the number and FS) and its grid.
  void MontreCompte();
  std::string OptionSociete(const CgChamp CgBuffers::*societe) const;

  CgData& d_;
  std::string& num_;
  const std::string nom_;
  const bool retour_;
  const EntPCSociete societe_;

  CgBuffers v_;               // the working values, in the Pc fields
  std::string ncpc_;          // the account-number field
  bool saiF_ = false;         // the first entry of the number starts with the given number
  std::int32_t dernier_ = 0;  // record saved last
  std::string fs_ = "O";      // "Fin de Saisie"
  bool trouve_ = false;       // the account exists
  std::int32_t e_ = 0;        // its record
  std::string calesc_;        // CALESC as typed, while it is asked again
  bool calescRefuse_ = false;
  std::string homonymes_;  // the accounts that bear the name typed, when it is refused
  // The screen's own update is the only one running (from the menu): each account saved or
  // deleted is committed at once. Opened from another updating program (the journal entry's
  // F5), the accounts reach the disk when the screen is left, with that program's records.
  bool seul_ = false;
  void Engage() const;
};

// Whether a new account may take this number: its class (a digit from 1 to 9), then digits or
// capital letters.
bool NumeroDeCompte(const std::string& numero);
// The Pc fields of `from` copied into `to`.
void CopiePc(const CgBuffers& from, CgBuffers& to);
// CALESC without its outer brackets, as shown and edited.
std::string SansCrochets(const std::string& calesc);

}  // namespace ky::cgchart

// The asset record screen's state and steps, shared by its two files: the identification and
// disposal fields (immo_screen.cpp), the analytic codes, the depreciation fields and the partial
// disposal (immo_screen_amort.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "assets/register/immo_register.h"

namespace ky {

class ImmoData;
struct TitresAna;

namespace immo {

// The screen's steps, each a field or a group of fields; every step returns the next.
enum class Pas {
  Nature,
  Ordre,
  DateAcq,
  Descriptions,
  DateCes,
  Client,
  MtCession,
  Compte,
  Cession,
  DebutAmort,
  Analytique,
  Code,
  Valeur,
  Mode,
  Taux,
  Calcul,
  Cumul,
  Dotation,
  Enregistre,
  NouvelleFiche,
  Fin,
};

class EcranImmo {
 public:
  EcranImmo(ImmoData& d, const TitresAna& titres, const TabExer& t, bool compta);
  // The whole program, from the period's confirmation to the user's leaving.
  void Execute();

 private:
  // immo_screen.cpp
  bool ConfirmePeriode();
  void NouvelleFiche();
  Pas SaisieNature();
  Pas SaisieOrdre();
  Pas SaisieDateAcq();
  Pas SaisieDescriptions();
  Pas SaisieDateCes();
  Pas SaisieClient();
  Pas SaisieMtCession();
  Pas SaisieCompte();
  // NOMFRN, DESCRI, REMIMO of `f` on the screen that shows them; the key that ended them.
  std::int16_t DescImo(FicheImmo& f);
  void Montre();  // the screen values shown without entry
  std::string ListeChamps() const;

  // immo_screen_amort.cpp
  Pas DebutAmort();
  Pas NormaliseCodes();
  Pas SaisieCode();
  Pas SaisieValeur();
  Pas SaisieMode();
  Pas SaisieTaux();
  Pas Calcul();
  Pas SaisieCumul();
  Pas SaisieDotation();
  Pas Enregistre();
  Pas SaisieCession();
  // One part of a partial disposal described on a screen of its own, which cannot be left; false
  // when the run is abandoned.
  bool EcranDescription(const std::string& titre, FicheImmo& f);
  // The card and plan of asset E on the output chosen at the start.
  void ImprimeFiche(std::int32_t E);
  // The field where a save must not go on from, or Pas::Enregistre when the values hold.
  Pas Controle();

  ImmoData& d_;
  const TitresAna& titres_;
  const TabExer& t_;
  bool compta_;

  FicheImmo f_;
  bool existe_ = false;
  std::int32_t E_ = 0;          // the asset on the screen, when it exists
  std::int32_t natureE_ = 0;    // its nature's record
  std::int32_t precedent_ = 0;  // the asset saved last
  std::int32_t oacq_ = 0, oces_ = 0;
  std::string vacedee_;  // the acquisition value disposed of (packed)
  int code_ = 1;         // the analytic code field being typed
  bool f12_ = false;     // the rate was confirmed with F12: earlier depreciation recomputed
};

// The field of the analytic code of title i ("1 " ... "9 ", "10").
std::string ChampCode(int i);

}  // namespace immo
}  // namespace ky

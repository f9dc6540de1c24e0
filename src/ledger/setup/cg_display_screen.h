// The display of the chart procedures on the real screen: the entry engine for the surface and
// the fields, the shared choice-list and message objects of the shared context (KyDec.DllChoix,
// KyDec.DllMessage) for the lists and the message box. The chart screen and the account
// consultation belong to other programs: they are reached through the two hooks, which the
// ledger sets; without them F5 saves nothing and F3 says the consultation is absent.
#pragma once

#include <functional>
#include <string>

#include "ledger/core/util/cg_display.h"

namespace ky {

class CgEcranSaisie : public CgDisplay {
 public:
  void EffaceEcran() override;
  void AffPos(std::int32_t L, std::int32_t C) override;
  void AffBloc(const std::string& C, const std::string& L, const std::string& E, bool EffAv,
               bool Agrand, bool MesCoul) override;
  void AfficheCentre(std::int32_t L, const std::string& Coul, const std::string& Mes,
                     bool EffAv) override;
  std::int32_t ChoixList(const std::string& T, const std::string& Entete,
                         const std::string& L) override;
  void Sai(const std::string& I, std::string& C, std::int16_t& TR) override;
  void ConsDon(const std::string& I, const std::string& C) override;
  void MesSR(const std::string& I, const std::string& Coul, const std::string& Mes,
             bool EffLigneEntiere, bool EffRien) override;
  void MotifRefus(const std::string& Motif) override;
  bool Confirme(const std::string& T, const std::string& M) override;
  void MemEcrSais() override;
  void ResEcrSais() override;
  void EntPC(std::string& NumCpt, std::string& NomCpt, bool RetourCreation) override;
  void ConsCpt(std::string& NCpt) override;
  std::string Message(const std::string& G, const std::string& T, const std::string& M) override;

  // The chart-of-accounts screen (NumCpt, NomCpt, RetourCreation) and the consultation (NCpt).
  std::function<void(std::string&, std::string&, bool)> entPC;
  std::function<void(std::string&)> consCpt;
};

// The one-line summary an updating program ends with, titled by the program: a message box of
// type "Information" when the run has its shared message object (KyDec.DllMessage), else the
// bottom line of the surface.
void ResumeFin(const std::string& titre, const std::string& resume);

}  // namespace ky

// The screen as the chart-of-accounts procedures see it: what they show while they work (a
// framed notice, a centred progress line, the clearing of the entry surface), the choice lists
// they open, the account-number field they edit and the screens they call (the chart screen,
// the account consultation). The procedures call the current display; the default one shows
// nothing and answers as a user who leaves at once (no choice, an abandoned field), so that the
// procedures run without a screen (batch use, tests). The ledger installs a display that works
// through the entry engine, the choice lists and the message box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ky {

class CgDisplay {
 public:
  virtual ~CgDisplay() = default;
  // Clears the entry surface without shrinking it.
  virtual void EffaceEcran() {}
  // Puts the output position at text line L, column C.
  virtual void AffPos(std::int32_t /*L*/, std::int32_t /*C*/) {}
  // A block of text lines L (a bracket list) at the output position in colour C; frame code E
  // ("N" no box, any other a raised box); EffAv erases the band first, Agrand grows the surface
  // when needed, MesCoul tells that the lines are lists of coloured segments.
  virtual void AffBloc(const std::string& /*C*/, const std::string& /*L*/, const std::string& /*E*/,
                       bool /*EffAv*/, bool /*Agrand*/, bool /*MesCoul*/) {}
  // Mes centred on text line L in colour Coul, the line erased first when EffAv.
  virtual void AfficheCentre(std::int32_t /*L*/, const std::string& /*Coul*/,
                             const std::string& /*Mes*/, bool /*EffAv*/) {}
  // A single-choice list titled T of the rows L (each a bracket list) under the header list
  // Entete ([[align,width,title],...]); the number of the row chosen, 0 when none.
  virtual std::int32_t ChoixList(const std::string& /*T*/, const std::string& /*Entete*/,
                                 const std::string& /*L*/) {
    return 0;
  }

  // Edits field I of the current screen; C in and out, TR the key that ended it (0 after an
  // abandon).
  virtual void Sai(const std::string& /*I*/, std::string& /*C*/, std::int16_t& TR) { TR = 0; }
  // Shows value C in field I.
  virtual void ConsDon(const std::string& /*I*/, const std::string& /*C*/) {}
  // Message Mes under field I in colour Coul.
  virtual void MesSR(const std::string& /*I*/, const std::string& /*Coul*/,
                     const std::string& /*Mes*/, bool /*EffLigneEntiere*/, bool /*EffRien*/) {}
  // Why the value of the next field entered is asked again (shown on its caret line).
  virtual void MotifRefus(const std::string& /*Motif*/) {}
  // Saves and restores the entry screen around another screen.
  virtual void MemEcrSais() {}
  virtual void ResEcrSais() {}
  // The chart-of-accounts screen; NumCpt receives the number of the last account saved there,
  // "" when none.
  virtual void EntPC(std::string& NumCpt, std::string& /*NomCpt*/, bool /*RetourCreation*/) {
    NumCpt.clear();
  }
  // The consultation of account NCpt (which it may change).
  virtual void ConsCpt(std::string& /*NCpt*/) {}
  // Question M under title T before a program changes data, the safe answer (Annuler) given the
  // focus; true when the user answered Ok. Without a screen nobody is asked.
  virtual bool Confirme(const std::string& /*T*/, const std::string& /*M*/) { return true; }
  // A message box of type G, title T, text M; "Ok" or "Annuler".
  virtual std::string Message(const std::string& /*G*/, const std::string& /*T*/,
                              const std::string& /*M*/) {
    return "Ok";
  }
};

// The display the procedures use now (never null).
CgDisplay& CgEcran();
// Installs a display; nullptr goes back to the one that shows nothing. Returns the previous one.
std::shared_ptr<CgDisplay> SetCgEcran(std::shared_ptr<CgDisplay> display);

}  // namespace ky

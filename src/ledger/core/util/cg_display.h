// What the chart-of-accounts procedures show while they work (a framed notice, a centred
// progress line, the clearing of the entry surface) and the choice lists they open. The procedures
// call the current display; the default one shows nothing, so that they run without a screen (batch
// use, tests). The ledger's screen programs install a display that draws on the entry surface.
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
  // A block of text lines (a bracket list) at the output position, in colour Coul, aligned as
  // Cadrage ("D" from the left); Efface erases the area first, Agrandit enlarges the surface
  // when needed, Cadre draws a frame.
  virtual void AffBloc(const std::string& /*Coul*/, const std::string& /*Liste*/,
                       const std::string& /*Cadrage*/, bool /*Efface*/, bool /*Agrandit*/,
                       bool /*Cadre*/) {}
  // Mes centred on text line L in colour Coul, the line erased first when EffAv.
  virtual void AfficheCentre(std::int32_t /*L*/, const std::string& /*Coul*/,
                             const std::string& /*Mes*/, bool /*EffAv*/) {}
  // A single-choice list titled T of the rows L (each a bracket list) under the header list
  // Entete ([[align,width,title],...]); the number of the row chosen, 0 when none.
  virtual std::int32_t ChoixList(const std::string& /*T*/, const std::string& /*Entete*/,
                                 const std::string& /*L*/) {
    return 0;
  }
};

// The display the procedures use now (never null).
CgDisplay& CgEcran();
// Installs a display; nullptr goes back to the one that shows nothing. Returns the previous one.
std::shared_ptr<CgDisplay> SetCgEcran(std::shared_ptr<CgDisplay> display);

}  // namespace ky

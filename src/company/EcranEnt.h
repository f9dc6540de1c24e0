// The entry-engine operations the company screens use. The screens are written against this
// interface so that their rules can be driven by a script of keys in tests; EcranSaisie is the
// one the programs use, on the entry engine of the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ky {

class EcranEnt {
 public:
  virtual ~EcranEnt() = default;

  virtual void EffaceEcran() = 0;
  virtual void Titre(const std::string& t) = 0;
  // Lays out the fields of a screen description list.
  virtual void Mates(const std::string& liste) = 0;

  // Messages under field `i` (MesSD, MesSR), right of it (MesAD), on the bottom line and centred
  // on line `l`, in the colour of letter `c`.
  virtual void MesSD(const std::string& i, const std::string& c, const std::string& mes,
                     bool eff_ligne) = 0;
  virtual void MesSR(const std::string& i, const std::string& c, const std::string& mes,
                     bool eff_ligne, bool eff_rien) = 0;
  virtual void MesAD(const std::string& i, const std::string& c, const std::string& mes) = 0;
  virtual void MesBasEcran(const std::string& c, const std::string& mes) = 0;
  virtual void AfficheCentre(std::int32_t l, const std::string& c, const std::string& mes,
                             bool eff_av) = 0;
  virtual std::int16_t NbLigne() = 0;
  // Why the next field entered is asked again, shown on its caret line while it is typed.
  virtual void MotifRefus(const std::string& /*motif*/) {}

  // Edits field `i` holding `val`; `tr` receives the key that ended the entry (0 after an
  // abandon). SaiD also gives the day number of the date typed; SaisDon with `ims` "I" shows
  // each character as a bullet.
  virtual void Sai(const std::string& i, std::string& val, std::int16_t& tr,
                   const std::string& coul) = 0;
  virtual void SaiD(const std::string& i, std::string& val, std::int16_t& tr, std::int32_t& o,
                    const std::string& coul) = 0;
  virtual void SaisDon(const std::string& i, std::string& val, std::int16_t& tr,
                       const std::string& ims, const std::string& coul) = 0;
  // A yes/no answer at the output position, preset from `oui`.
  virtual void SaiLON(bool& oui, std::int16_t& tr, const std::string& coul) = 0;
  // Shows `val` as the value of field `i` without editing it.
  virtual void ConsDon(const std::string& i, const std::string& val) = 0;

  // The company consultation list: the code chosen, or "" when none.
  virtual std::string ConsEnt() = 0;
};

// The company screens on the entry engine of the main window.
std::unique_ptr<EcranEnt> NouvelEcranSaisie();

}  // namespace ky

// What the ageing programs share among their own files: the walk over one account's movements
// in the account index, from a date on.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

// The account number padded to its 10 stored characters.
std::string Cadre10(const std::string& v);

// The movements that count on the account held in the Pc buffers (flag "O" of Ecrcpt), in key
// order (date, order, movement), from the first dated DATD or later.
class MarcheCompte {
 public:
  MarcheCompte(CgData& d, const std::string& DATD);
  // The walk stands on a movement of the account.
  bool Courant() const;
  void Suivant();
  // Reads the movement it stands on into the Ecrit buffers; its record number.
  std::int32_t Lit();

 private:
  CgData& d_;
  std::int16_t nba_;
  std::string prefixe_;
  std::string cle_;
  std::int32_t e_ = 0;
  std::int16_t st_ = 0;
};

}  // namespace ky

// What the passes of the integration share: the journal and column translations, the lookups
// of the ledger records a line names, and the reading of a buffer line by line past its end line.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/interface/buffer/cg_buffer.h"

namespace ky {

class CgData;

namespace integ {

// `code` translated by the pairs of LJal (compared without trailing blanks); k receives the
// position of the pair used, 0 when none. The result is left-justified in 6, never cut.
std::string TraduitJournal(const std::string& code, const std::string& LJal, std::int32_t& k);
// `colonne` translated by the pairs of the k-th element of LCol (k not 0), right-justified in 2.
std::string TraduitColonne(const std::string& colonne, const std::string& LCol, std::int32_t k);

// Exact-key reads into the record buffers; false when the key is absent (buffers unchanged).
bool LitJournal(CgData& d, const std::string& journal6);
bool LitColonne(CgData& d, const std::string& journal6, const std::string& colonne2);
bool LitCompte(CgData& d, const std::string& compte10);
bool LitAnalytique(CgData& d, const std::string& code30);
bool LitNature(CgData& d, const std::string& nature6);

// `t` cut or padded with blanks to n bytes.
std::string Cadre(const std::string& t, std::size_t n);
// Without trailing blanks and control bytes, nor leading blanks.
std::string Net(const std::string& t);
bool Blanc(const std::string& t);

// A buffer read as text lines, the lines after its end line included (they are faults).
class Lecteur {
 public:
  explicit Lecteur(const std::string& chemin);
  ~Lecteur();
  Lecteur(const Lecteur&) = delete;
  Lecteur& operator=(const Lecteur&) = delete;
  bool Ouvert() const { return canal_ != 0; }
  // The next line, parsed; false at the end of the file.
  bool Suivante(TampLigne& l);

 private:
  std::int16_t canal_ = 0;
  std::int32_t numero_ = 0;
};

}  // namespace integ
}  // namespace ky

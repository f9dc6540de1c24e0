// What the passes of the integration share: the journal and column translations, the lookups
// of the ledger records a line names, the buffer taken for the run and its reading line by line
// past its end line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/interface/buffer/cg_buffer.h"
#include "ledger/interface/integration/cg_integration.h"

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

// The buffer of a run, read once (cg_integ_buffer.cpp).
class TampPris {
 public:
  // Reads the regular file `chemin` (a symbolic link is not followed); false when it cannot be.
  bool Prend(const std::string& chemin);
  const std::string& Chemin() const { return chemin_; }
  const std::string& Texte() const { return texte_; }
  const std::string& Empreinte() const { return empreinte_; }

  enum class Fin {
    Supprime,     // the file taken is deleted
    Absent,       // nothing lies under its name any more
    Remplace,     // another file lies under its name: it stays
    NonSupprime,  // the file could not be deleted (its folder or the file refused): it stays
  };
  // Deletes the file taken if it still lies under its name as it was read. `raison` receives why
  // it could not be (NonSupprime), in the system's words.
  Fin Supprime(std::string& raison) const;

 private:
  std::string chemin_, texte_, empreinte_;
  unsigned long long dev_ = 0, ino_ = 0;
};

// The content check of bytes, as the trace keeps it (16 hexadecimal digits).
std::string EmpreinteTexte(std::string_view texte);

// A buffer in memory read as text lines (CR LF or LF), the lines after its end line included
// (they are faults).
class Lecteur {
 public:
  explicit Lecteur(const std::string& texte) : texte_(texte) {}
  // The next line, parsed; false at the end of the text.
  bool Suivante(TampLigne& l);

 private:
  const std::string& texte_;
  std::size_t pos_ = 0;
  std::int32_t numero_ = 0;
};

// The lines of a buffer before its end line.
std::int32_t CompteLignes(const std::string& texte);

// The verification of a buffer taken.
IntegVerification Verifie(CgData& d, const TampPris& tamp, const IntegParams& p, IntegSuivi& suivi);

}  // namespace integ
}  // namespace ky

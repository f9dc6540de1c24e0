// What the passes of the integration share: the journal and column translations, the lookups
// of the ledger records a line names, the buffer taken for the run and its reading line by line
// past its end line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/block_reader.h"
#include "platform/base/temp_file.h"

namespace ky {

class CgData;

namespace integ {

// `code` translated by the pairs of LJal (compared without trailing blanks); k receives the
// position of the pair used, 0 when none. The result is left-justified in 6, never cut.
std::string TraduitJournal(const std::string& code, const std::string& LJal, std::int32_t& k);
// `colonne` translated by the pairs of the k-th element of LCol (k not 0), right-justified in 2.
std::string TraduitColonne(const std::string& colonne, const std::string& LCol, std::int32_t k);

// The account of the difference line: a journal that the distribution shares leave unbalanced
// gets one movement on it, in its last free column.
inline constexpr char kCompteDifference[] = "106850";

// A movement line as the verification checks it and the posting posts it.
struct MouvementLu {
  std::string colonne;      // the number of its column in the journal; "" when unknown
  bool libre = false;       // its column is free: the line names its account
  std::string compte;       // the account posted to (trimmed); "" when the column is unknown
  bool montantLu = false;   // false: the amount is not a number
  double montant = 0;       // as read; 0 when not a number or beyond the bound
  bool partTrouvee = true;  // distribution: the account is in the table
  // What is posted: the amount, or in distribution mode its share, to the cent (the amount
  // itself when the account is not in the table). Its sign is the amount's.
  double poste = 0;
  std::string analytique;  // the inner code of its analytic code; "" when none or unknown
};

// The line has a fault of that kind.
bool ADefaut(const TampLigne& l, TampFaute faute);

// Interprets a movement line, its column record read into the record buffers when
// `colonneConnue` (an unknown column gives no account and no share).
MouvementLu LitMouvement(CgData& d, const TampLigne& l, const IntegParams& p, bool colonneConnue);

// Exact-key reads into the record buffers; false when the key is absent (buffers unchanged).
bool LitJournal(CgData& d, const std::string& journal6);
bool LitColonne(CgData& d, const std::string& journal6, const std::string& colonne2);
bool LitCompte(CgData& d, const std::string& compte10);
bool LitAnalytique(CgData& d, const std::string& code30);
bool LitNature(CgData& d, const std::string& nature6);

// The content check of bytes read a block at a time, as the trace keeps it (16 hexadecimal
// digits): the same for the same bytes however they are cut.
class Empreinte {
 public:
  void Ajoute(std::string_view octets);
  std::string Texte() const;

 private:
  std::uint64_t h_ = 1469598103934665603ULL;  // FNV-1a
};

// The content check of bytes, as the trace keeps it.
std::string EmpreinteTexte(std::string_view texte);

// The buffer of a run, read once a block at a time (cg_integ_buffer.cpp), never held whole.
class TampPris {
 public:
  TampPris() = default;
  ~TampPris();
  TampPris(const TampPris&) = delete;
  TampPris& operator=(const TampPris&) = delete;

  // Reads the regular file `chemin` (a symbolic link is not followed) once, a block at a time:
  // its fingerprint and its lines are counted on the way. With `copie`, its bytes also go to a
  // copy of this run alone (a file without a name in the company folder, gone when the run ends
  // however it ends), which the passes then read: what is posted is what was verified, whatever
  // is written under the buffer's name meanwhile. Without it, the passes read the file again.
  // False when it cannot be read, or copied (Raison() says why).
  bool Prend(const std::string& chemin, bool copie = true);
  const std::string& Chemin() const { return chemin_; }
  const std::string& Empreinte() const { return empreinte_; }
  // The lines before its end line (the count shown as "of N").
  std::int32_t Lignes() const { return lignes_; }
  // Why the copy could not be made ("" when the file itself could not be read).
  const std::string& Raison() const { return raison_; }
  // The descriptor the passes read, from its start (the copy, or the file).
  int Descripteur() const { return fd_; }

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
  void Libere();
  std::string chemin_, empreinte_, raison_;
  std::int32_t lignes_ = 0;
  TempFile copie_;  // the copy the passes read, when one is made
  int fd_ = -1;
  unsigned long long dev_ = 0, ino_ = 0;
};

// The bytes a reader of a buffer holds at most: a block read, and the part of one line kept (a
// line longer than that is a fault whose length is still told in full).
inline constexpr std::size_t kBlocTamp = 65536;
inline constexpr std::size_t kLigneTampGardee = 4096;

// A buffer taken read as text lines (CR LF or LF), the lines after its end line included (they
// are faults), a block at a time: never more than a block and one line in memory.
class Lecteur {
 public:
  explicit Lecteur(const TampPris& tamp)
      : lu_(tamp.Descripteur(), kBlocTamp), chemin_(tamp.Chemin()) {}
  // The next line, parsed; false at the end of the file. A read refused by the disk is a
  // KyError.
  bool Suivante(TampLigne& l);

 private:
  BlockReader lu_;
  std::string chemin_;  // the buffer's, for the fault that names it
  std::int32_t numero_ = 0;
};

// The most bytes of a buffer that its readers have held at once since the last call to
// RemetPicTamp (a block and a kept line each): bounded whatever the buffer's size.
std::size_t PicOctetsTamp();
void RemetPicTamp();

// The verification of a buffer taken.
IntegVerification Verifie(CgData& d, const TampPris& tamp, const IntegParams& p, IntegSuivi& suivi);

}  // namespace integ
}  // namespace ky

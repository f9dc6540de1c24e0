// A run's lines kept in order: each record its length (4 bytes) then its bytes, held in memory up
// to the bound, then appended to the temporary file in one write; read back through the
// platform's block reader, then from what is still held.
#include "assets/reports/immo_suite.h"

#include <algorithm>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"

namespace ky {
namespace {

constexpr std::size_t kBlocLecture = std::size_t{64} << 10;

}  // namespace

void SuiteEndommagee() {
  throw KyError(kErrDeviceIo, "Fichier temporaire endommagé"_cp, "FichierTemporaire");
}

void SuiteOctets::Ajoute(const std::string& r) {
  const auto n = static_cast<std::uint32_t>(r.size());
  tampon_.append(reinterpret_cast<const char*>(&n), sizeof n);
  tampon_.append(r);
  ++nombre_;
  if (tampon_.size() >= borne_) {
    fichier_.Append(tampon_.data(), tampon_.size());
    tampon_.clear();
  }
}

SuiteOctets::Lecteur::Lecteur(const SuiteOctets& s) : s_(s), restants_(s.nombre_) {
  // A block of the file at a time (the bound's size when it is smaller).
  if (s_.fichier_.Size() != 0)
    fichier_.emplace(s_.fichier_.Descriptor(), std::clamp<std::size_t>(s_.borne_, 1, kBlocLecture));
}

std::string_view SuiteOctets::Lecteur::Prend(std::size_t n) {
  std::string_view b;
  if (n == 0) return b;
  if (lu_ < s_.fichier_.Size()) {
    if (s_.fichier_.Size() - lu_ < n) SuiteEndommagee();
    if (!fichier_->NextBytes(n, b)) {
      if (fichier_->Error() != 0) TempFile::ReadFailed(fichier_->Error());
      SuiteEndommagee();
    }
    if (b.size() != n) SuiteEndommagee();
    lu_ += n;
    return b;
  }
  if (s_.tampon_.size() - memoire_ < n) SuiteEndommagee();
  b = std::string_view(s_.tampon_).substr(memoire_, n);
  memoire_ += n;
  return b;
}

bool SuiteOctets::Lecteur::Suivant(std::string& r) {
  if (restants_ == 0) return false;
  std::uint32_t n = 0;
  std::memcpy(&n, Prend(sizeof n).data(), sizeof n);
  r.assign(Prend(n));
  --restants_;
  return true;
}

}  // namespace ky

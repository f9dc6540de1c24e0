// A run's lines kept in order: each record its length (4 bytes) then its bytes, held in memory up
// to the bound, then appended to the temporary file in one write; read back through a block of
// the file at a time, then from what is still held.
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

SuiteOctets::Lecteur::Lecteur(const SuiteOctets& s) : s_(s), restants_(s.nombre_) {}

void SuiteOctets::Lecteur::Prend(std::size_t n) {
  if (bloc_.size() - pris_ >= n) return;
  bloc_.erase(0, pris_);
  pris_ = 0;
  // A block of the file at a time (the bound's size when it is smaller), then what is held.
  const std::size_t bloc = std::clamp<std::size_t>(s_.borne_, 1, kBlocLecture);
  while (bloc_.size() < n) {
    const std::size_t manque = n - bloc_.size();
    if (lu_ < s_.fichier_.Size()) {
      const std::size_t k = static_cast<std::size_t>(
          std::min<std::uint64_t>(s_.fichier_.Size() - lu_, std::max(manque, bloc)));
      const std::size_t deja = bloc_.size();
      bloc_.resize(deja + k);
      s_.fichier_.ReadAt(lu_, bloc_.data() + deja, k);
      lu_ += k;
    } else {
      if (s_.tampon_.size() - memoire_ < manque) SuiteEndommagee();
      bloc_.append(s_.tampon_, memoire_, manque);
      memoire_ += manque;
    }
  }
}

bool SuiteOctets::Lecteur::Suivant(std::string& r) {
  if (restants_ == 0) return false;
  std::uint32_t n = 0;
  Prend(sizeof n);
  std::memcpy(&n, bloc_.data() + pris_, sizeof n);
  pris_ += sizeof n;
  Prend(n);
  r.assign(bloc_, pris_, n);
  pris_ += n;
  --restants_;
  return true;
}

}  // namespace ky

// The answers of exact searches kept inside an update. The company's files are then this
// process's alone and the engine is the only writer of its trees, so an answer holds until the
// engine writes that tree again: posting looks up the same accounts, title accounts (most
// prefixes of a number are no title: misses are kept too) and monthly totals again and again.
// A tree's answers go at its first insertion, deletion, emptying, creation or opening, and every
// tree's when the record-file service reports that blocks may have changed behind the engine
// (an update begun or ended, a channel closed, reopened or emptied: its Generation).
#include <bit>
#include <cstring>

#include "platform/records/RecordFileService.h"
#include "treebase/btree.h"

namespace ky::treebase {

std::size_t Reponses::Hash(std::string_view key) {
  // Keys of at most kPlusLongue bytes, eight at a time, then mixed so that the low bits the
  // table uses depend on every byte.
  std::uint64_t h = key.size() * 0x9E3779B97F4A7C15ull;
  const char* p = key.data();
  std::size_t n = key.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = std::rotl((h ^ w) * 0xFF51AFD7ED558CCDull, 29);
  }
  if (n > 0) {
    // The last bytes: the key's last eight when it has them (the first of them hashed twice),
    // else one by one.
    std::uint64_t w = 0;
    if (key.size() >= 8) {
      std::memcpy(&w, key.data() + key.size() - 8, 8);
    } else {
      for (std::size_t i = 0; i < n; ++i) w = w << 8 | static_cast<unsigned char>(p[i]);
    }
    h = std::rotl((h ^ w) * 0xFF51AFD7ED558CCDull, 29);
  }
  h ^= h >> 32;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

void Reponses::Vide() {
  // A large table left mostly empty is let go; any other is kept, its entries freed at once by
  // a new mark (the old ones are wiped only when the marks come round again). A table of a tree
  // written now and then between many searches is kept up to kGarde entries: made again at
  // every write, it would cost more than the searches it spares.
  if (entrees_.size() > kGarde && nombre_ * 8 < entrees_.size()) {
    entrees_ = {};
  } else if (nombre_ != 0 && ++marque_ == 0) {
    std::fill(entrees_.begin(), entrees_.end(), Entree{});
    marque_ = 1;
  }
  nombre_ = 0;
}

const Reponses::Entree* Reponses::Cherche(std::string_view key) const {
  if (entrees_.empty()) return nullptr;
  const std::size_t mask = entrees_.size() - 1;
  for (std::size_t h = Hash(key) & mask;; h = (h + 1) & mask) {
    const Entree& x = entrees_[h];
    if (x.marque != marque_) return nullptr;
    if (x.longueur == key.size() + 1 && CompareN(x.cle, key.data(), key.size()) == 0) {
      return &x;
    }
  }
}

void Reponses::Pose(std::string_view key, std::int32_t e, std::uint32_t bloc, std::int32_t pos) {
  if (key.size() > kPlusLongue) return;
  if (nombre_ >= kMax) Vide();
  if (2 * (nombre_ + 1) > entrees_.size()) Agrandit();
  const std::size_t mask = entrees_.size() - 1;
  std::size_t h = Hash(key) & mask;
  while (entrees_[h].marque == marque_) h = (h + 1) & mask;
  Entree& x = entrees_[h];
  x.marque = marque_;
  x.longueur = static_cast<std::uint8_t>(key.size() + 1);
  std::memcpy(x.cle, key.data(), key.size());
  x.e = e;
  x.bloc = bloc;
  x.pos = pos;
  ++nombre_;
}

void Reponses::Agrandit() {
  std::vector<Entree> old = std::move(entrees_);
  const std::uint32_t vivante = marque_;
  entrees_.assign(std::max<std::size_t>(old.size() * 2, kPetite), Entree{});
  marque_ = 1;
  nombre_ = 0;
  for (const Entree& x : old) {
    if (x.marque == vivante) Pose(std::string_view(x.cle, x.longueur - 1u), x.e, x.bloc, x.pos);
  }
}

namespace {

// The key as the search compares it: cut or padded with blanks to the key length.
std::string_view Normale(const std::string& cle, int lc, std::string& tampon) {
  if (static_cast<int>(cle.size()) == lc) return cle;
  tampon.assign(cle, 0, std::min<std::size_t>(cle.size(), static_cast<std::size_t>(lc)));
  tampon.resize(static_cast<std::size_t>(lc), ' ');
  return tampon;
}

}  // namespace

bool Moteur::ReponseConnue(std::int16_t nf, const std::string& cle, std::int32_t& e,
                           std::int16_t& erba, std::string* rendue) {
  if (nf < 1 || nf > kMaxArbres || table_[nf].long_bloc == 0) return false;
  Reponses& r = reponses_[nf];
  if (r.Taille() == 0) return false;
  if (!RecordFileService::WriteBackActive() || RecordFileService::Generation() != r.generation) {
    r.Vide();
    return false;
  }
  thread_local std::string tampon;
  const std::string_view k = Normale(cle, table_[nf].h.lc, tampon);
  const Reponses::Entree* x = r.Cherche(k);
  if (x == nullptr) return false;
  e = x->e;
  erba = e == 0 ? StatutBa::Absent : StatutBa::Trouve;
  if (e != 0) {
    table_[nf].cur_bloc = x->bloc;
    table_[nf].cur_pos = x->pos;
  }
  if (rendue != nullptr && k.data() != rendue->data()) rendue->assign(k);
  return true;
}

void Moteur::RetientReponse(std::int16_t nf, const std::string& cle, std::int32_t e) {
  if (!RecordFileService::WriteBackActive()) return;
  Reponses& r = reponses_[nf];
  const std::uint64_t gen = RecordFileService::Generation();
  if (r.generation != gen) {
    r.Vide();
    r.generation = gen;
  }
  thread_local std::string tampon;
  r.Pose(Normale(cle, table_[nf].h.lc, tampon), e, table_[nf].cur_bloc, table_[nf].cur_pos);
}

void Moteur::OublieReponses(std::int16_t nf) {
  if (nf >= 1 && nf <= kMaxArbres && reponses_[nf].Taille() != 0) reponses_[nf].Vide();
}

}  // namespace ky::treebase

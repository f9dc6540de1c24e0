// The movements of a walk in record order, sorted into the order of an index in bounded memory.
#include <algorithm>
#include <cstring>
#include <queue>
#include <vector>

#include "ledger/buffer/buffer_records.h"
#include "ledger/core/CgKeys.h"
#include "platform/base/temp_file.h"

namespace ky::clot {

namespace {

// The bytes each run reads at a time while they are merged (less when there are many runs).
constexpr std::size_t kLectureFusion = std::size_t{64} << 10;
constexpr std::size_t kLecturesFusion = std::size_t{4} << 20;

std::size_t Octets(const MvtTrie& m) {
  return sizeof(MvtTrie) + m.cle.capacity() + m.enr.capacity() + m.libelles.capacity();
}

void Texte(std::string& o, const std::string& t) {
  const auto n = static_cast<std::uint32_t>(t.size());
  o.append(reinterpret_cast<const char*>(&n), sizeof n);
  o.append(t);
}

// A run of the temporary file, read a block at a time.
class Segment {
 public:
  Segment(const TempFile& f, std::uint64_t debut, std::uint64_t fin, std::size_t bloc)
      : f_(&f), debut_(debut), fin_(fin), taille_(bloc) {}

  bool Lit(MvtTrie& m) { return Texte(m.cle) && Texte(m.enr) && Texte(m.libelles); }

 private:
  bool Octets(char* o, std::size_t n) {
    while (n > 0) {
      if (pos_ == bloc_.size()) {
        if (debut_ >= fin_) return false;
        const std::size_t t =
            static_cast<std::size_t>(std::min<std::uint64_t>(taille_, fin_ - debut_));
        bloc_.resize(t);
        f_->ReadAt(debut_, bloc_.data(), t);
        debut_ += t;
        pos_ = 0;
      }
      const std::size_t k = std::min(n, bloc_.size() - pos_);
      std::memcpy(o, bloc_.data() + pos_, k);
      pos_ += k;
      o += k;
      n -= k;
    }
    return true;
  }
  bool Texte(std::string& t) {
    std::uint32_t n = 0;
    if (!Octets(reinterpret_cast<char*>(&n), sizeof n)) return false;
    t.resize(n);
    return Octets(t.data(), n);
  }

  const TempFile* f_;
  std::uint64_t debut_, fin_;
  std::size_t taille_;
  std::string bloc_;
  std::size_t pos_ = 0;
};

bool Avant(const MvtTrie& a, const MvtTrie& b) { return a.cle < b.cle; }

}  // namespace

std::string CleStockee(CgIndex i, std::string_view enr, std::int32_t e) {
  std::string cle;
  CgKeyInto(i, enr, cle);
  const auto n = static_cast<std::uint32_t>(e);
  cle.push_back(static_cast<char>((n >> 16) & 0xFF));
  cle.push_back(static_cast<char>((n >> 8) & 0xFF));
  cle.push_back(static_cast<char>(n & 0xFF));
  return cle;
}

struct TriMvt::Etat {
  std::vector<MvtTrie> run;
  std::size_t octets = 0;
  TempFile f;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
  bool lecture = false;
  // Reading: the run in memory alone, or the heads of the runs merged.
  std::size_t prochain = 0;
  std::vector<Segment> segments;
  std::vector<MvtTrie> tetes;
  std::vector<std::size_t> file;  // a heap of the segments whose head is waiting, least first

  void Deverse() {
    std::sort(run.begin(), run.end(), Avant);
    const std::uint64_t debut = f.Size();
    std::string o;
    for (const MvtTrie& m : run) {
      Texte(o, m.cle);
      Texte(o, m.enr);
      Texte(o, m.libelles);
      if (o.size() >= kLectureFusion) {
        f.Append(o.data(), o.size());
        o.clear();
      }
    }
    if (!o.empty()) f.Append(o.data(), o.size());
    runs.push_back({debut, f.Size()});
    run.clear();
    octets = 0;
  }

  bool Plus(std::size_t a, std::size_t b) const { return tetes[b].cle < tetes[a].cle; }

  void Commence() {
    lecture = true;
    if (runs.empty()) {
      std::sort(run.begin(), run.end(), Avant);
      return;
    }
    if (!run.empty()) Deverse();
    std::vector<MvtTrie>().swap(run);
    const std::size_t bloc =
        std::max<std::size_t>(4096, std::min(kLectureFusion, kLecturesFusion / runs.size()));
    for (const auto& [debut, fin] : runs) segments.emplace_back(f, debut, fin, bloc);
    tetes.resize(segments.size());
    const auto plus = [this](std::size_t a, std::size_t b) { return Plus(a, b); };
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (segments[i].Lit(tetes[i])) {
        file.push_back(i);
        std::push_heap(file.begin(), file.end(), plus);
      }
    }
  }
};

TriMvt::TriMvt(std::size_t borne) : e_(std::make_unique<Etat>()), borne_(borne) {}
TriMvt::~TriMvt() = default;

void TriMvt::Ajoute(MvtTrie m) {
  e_->octets += Octets(m);
  e_->run.push_back(std::move(m));
  if (e_->octets >= borne_) e_->Deverse();
}

bool TriMvt::Suivant(MvtTrie& m) {
  Etat& x = *e_;
  if (!x.lecture) x.Commence();
  if (x.runs.empty()) {
    if (x.prochain == x.run.size()) return false;
    m = std::move(x.run[x.prochain++]);
    return true;
  }
  if (x.file.empty()) return false;
  const auto plus = [&x](std::size_t a, std::size_t b) { return x.Plus(a, b); };
  std::pop_heap(x.file.begin(), x.file.end(), plus);
  const std::size_t i = x.file.back();
  x.file.pop_back();
  m = std::move(x.tetes[i]);
  if (x.segments[i].Lit(x.tetes[i])) {
    x.file.push_back(i);
    std::push_heap(x.file.begin(), x.file.end(), plus);
  }
  return true;
}

}  // namespace ky::clot

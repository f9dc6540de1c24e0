// The ".Dab" file format: header, node and free blocks, and the checked reads and writes of
// blocks through the record-file service.
//
// A ".Dab" file is a run of 1024-byte blocks numbered from 1 (block n at byte (n-1)*1024).
// Positions below are 1-based. N3 is a 3-byte number, most significant byte first
// (65536*c1 + 256*c2 + c3, 0 .. 16,777,215). MKS is the 4-byte base-256 real of Numtext and
// MKI the 2-byte integer, low byte first.
//
// Block 1, header
//   1-4     MKS   block length, always 1024 (00 00 00 8B); written, never read
//   5-8     MKS   key length Lc (1 .. 332)
//   9-10    MKI   pointer length, always 3 (03 00); written, never read
//   11      char  nature: "P" primary (owns record numbers), "S" secondary
//   12-15   MKS   order M = Int((Lc+1020)/(Lc+6)), lowered to even; at least 4
//   16-17   MKI   levels (0 for an empty tree)
//   18-21   MKS   keys in the tree
//   22-25   MKS   tree nodes in use (free and free-record blocks not counted)
//   26-29   MKS   root block (0 for an empty tree)
//   30-33   MKS   head of the free-node chain
//   34-37   MKS   head of the free-record list (0 when empty)
//   38-1024       NUL
//
// Tree node, with k = Lc + 6 and L = k*(M-1) + 3
//   k*i+1 .. k*i+3          N3   pointer Pi, i = 0 .. M-1 (0 = none; all 0 in a leaf)
//   k*(i-1)+4 .. k*i        key Ki, i = 1 .. M-1: Lc bytes of user key (blank-padded) + N3
//                           record number; ascending in key order
//   L+1 .. L+3              N3   NEA: 0 in a tree node, the chain link in a free block
//   L+4                     char nature: "R" root with children, "N" inner node, "U" root
//                                that is a leaf, "F" leaf; " " just allocated; NUL free
//   L+5 .. L+7              N3   NC: number of keys
//   L+8 .. 1024                  spaces
//   Slots beyond key NC and pointer NC hold NUL.
//
// Free block (free-node chain): NUL in 1..L, descriptor (NEA = next free block, nature NUL,
// NC 0), spaces. The chain ends at a never-used block, entirely NUL (NEA 0); taking it writes
// the next block as 1024 NUL bytes.
//
// Free-record block (primary trees): record numbers as N3 at 3*(i-1)+1, i = 1..NC, at most
// Int(L/3); descriptor NEA = next older block, nature NUL, NC; the last freed is number NC.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/btree.h"

namespace ky::treebase {

int OrdreArbre(int lc) {
  int m = (lc + 1020) / (lc + 6);
  if (m % 2 != 0) --m;
  return m;
}

void Cles::Largeur(std::size_t sk) {
  if (n_ == 0) sk_ = static_cast<int>(sk);
  // Keys of one node share their width; an overfull node still fits the buffer.
  if (static_cast<int>(sk) != sk_ || (n_ + 1) * sk_ > kCapCles) {
    throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  }
}

void Cles::Pose(int i, std::string_view k) {
  if (static_cast<int>(k.size()) != sk_ || i < 0 || i >= n_) {
    throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  }
  std::memcpy(buf_.data() + static_cast<std::ptrdiff_t>(i) * sk_, k.data(), k.size());
}

void Cles::Insere(int i, std::string_view k) {
  Largeur(k.size());
  char* at = buf_.data() + static_cast<std::ptrdiff_t>(i) * sk_;
  std::memmove(at + sk_, at, static_cast<size_t>((n_ - i) * sk_));
  std::memcpy(at, k.data(), k.size());
  ++n_;
}

void Cles::Retire(int i) {
  char* at = buf_.data() + static_cast<std::ptrdiff_t>(i) * sk_;
  std::memmove(at, at + sk_, static_cast<size_t>((n_ - i - 1) * sk_));
  --n_;
}

void Cles::Ajoute(const Cles& src, int from, int to) {
  if (to <= from) return;
  if (n_ == 0) sk_ = src.sk_;
  if (src.sk_ != sk_ || (n_ + to - from) * sk_ > kCapCles) {
    throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  }
  std::memcpy(buf_.data() + static_cast<std::ptrdiff_t>(n_) * sk_,
              src.buf_.data() + static_cast<std::ptrdiff_t>(from) * sk_,
              static_cast<size_t>((to - from) * sk_));
  n_ += to - from;
}

void Cles::Remplit(const char* p, int pas, int n, int sk) {
  if (n * sk > kCapCles) throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  sk_ = sk;
  n_ = n;
  for (int i = 0; i < n; ++i) {
    std::memcpy(buf_.data() + static_cast<std::ptrdiff_t>(i) * sk,
                p + static_cast<std::ptrdiff_t>(i) * pas, static_cast<size_t>(sk));
  }
}

Pointeurs& Pointeurs::operator=(std::initializer_list<std::uint32_t> l) {
  n_ = 0;
  for (std::uint32_t p : l) push_back(p);
  return *this;
}

void Pointeurs::Insere(int i, std::uint32_t p) {
  if (n_ >= kCapPtrs) throw ErreurArbre{0, "noeud trop plein", 0};
  std::memmove(v_.data() + i + 1, v_.data() + i, static_cast<size_t>(n_ - i) * sizeof p);
  v_[static_cast<size_t>(i)] = p;
  ++n_;
}

void Pointeurs::Retire(int i) {
  std::memmove(v_.data() + i, v_.data() + i + 1,
               static_cast<size_t>(n_ - i - 1) * sizeof(std::uint32_t));
  --n_;
}

void Pointeurs::Ajoute(const Pointeurs& src, int from, int to) {
  if (to <= from) return;
  if (n_ + to - from > kCapPtrs) throw ErreurArbre{0, "noeud trop plein", 0};
  std::memcpy(v_.data() + n_, src.v_.data() + from,
              static_cast<size_t>(to - from) * sizeof(std::uint32_t));
  n_ += to - from;
}

void Noeud::Insere(int i, std::string_view c, std::uint32_t p) {
  cles.Insere(i - 1, c);
  ptrs.Insere(i, p);
}

void Noeud::Supprime(int i) {
  cles.Retire(i - 1);
  ptrs.Retire(i);
}

Noeud Neuf(char nat) {
  Noeud n;
  n.nat = nat;
  n.ptrs.clear();
  return n;
}

void Tranche(const Noeud& n, int from, int to, Noeud& out) {
  out.cles.Ajoute(n.cles, from, to);
  out.ptrs.Ajoute(n.ptrs, from, to + 1);
}

Noeud DecodeNoeud(const Vue& v) {
  Noeud n;
  n.nea = Lit3(v.p + v.g->l);
  n.nat = v.nat;
  n.cles.Remplit(v.p + v.g->Cle(1), v.g->k, v.nc, v.g->Sk());
  n.ptrs.clear();
  for (int i = 0; i <= v.nc; ++i) n.ptrs.push_back(v.Ptr(i));
  return n;
}

void EncodeNoeud(const Geometrie& g, const Noeud& n, Tampon& out) { EncodeNoeud(g, n, out.data()); }

void EncodeNoeud(const Geometrie& g, const Noeud& n, char* out) {
  // Each byte written once: the keys and pointers, NUL up to the descriptor, the descriptor,
  // spaces.
  const int nc = n.Nc();
  Ecrit3(out + g.Ptr(0), n.ptrs[0]);
  for (int i = 1; i <= nc; ++i) {
    const std::string_view k = n.cles[i - 1];
    std::memcpy(out + g.Cle(i), k.data(), k.size());
    Ecrit3(out + g.Ptr(i), n.ptrs[i]);
  }
  const int fin = std::min(g.Ptr(nc) + 3, g.l);
  std::memset(out + fin, '\0', static_cast<std::size_t>(g.l - fin));
  Ecrit3(out + g.l, n.nea);
  out[g.l + 3] = n.nat;
  Ecrit3(out + g.l + 4, static_cast<std::uint32_t>(nc));
  std::memset(out + g.l + 7, ' ', static_cast<std::size_t>(kBloc - g.l - 7));
}

void EncodeLibre(const Geometrie& g, std::uint32_t nea, Tampon& out) {
  std::fill(out.begin(), out.begin() + g.l, '\0');
  std::fill(out.begin() + g.l, out.end(), ' ');
  Ecrit3(out.data() + g.l, nea);
  out[g.l + 3] = '\0';
  Ecrit3(out.data() + g.l + 4, 0);
}

void PackEntierS(std::uint32_t v, char* out) {
  if (v == 0) {
    std::fill(out, out + 4, '\0');
    return;
  }
  const int e = std::bit_width(v) - 1;  // 0 .. 23 below 2^24
  const std::uint32_t m = (v - (std::uint32_t{1} << e)) << (23 - e);
  out[0] = static_cast<char>(m & 0xFF);
  out[1] = static_cast<char>((m >> 8) & 0xFF);
  out[2] = static_cast<char>((m >> 16) & 0x7F);
  out[3] = static_cast<char>(e + 129);
}

namespace {

void PutS(char* t, int pos, std::int32_t v) {
  char* p = t + (pos - 1);
  if (v >= 0 && v < (1 << 24)) {
    // The header is written at every insertion and deletion: a whole number below 2^24 is
    // packed here directly, as MKS packs it (2^e * (1 + M / 2^23), exponent byte e + 129).
    PackEntierS(static_cast<std::uint32_t>(v), p);
    return;
  }
  KyNbCh nb;
  float f = static_cast<float>(v);
  std::string s = nb.MKS(f);
  std::copy(s.begin(), s.end(), p);
}

void PutI(char* t, int pos, std::int16_t v) {
  KyNbCh nb;
  std::string s = nb.MKI(v);
  std::copy(s.begin(), s.end(), t + (pos - 1));
}

// A header number: a whole value within 0 .. max, else false.
bool GetS(const Tampon& t, int pos, std::int32_t max, std::int32_t& v) {
  KyNbCh nb;
  std::string s(t.data() + (pos - 1), 4);
  float f = nb.CVS(s);
  if (!(f >= 0.0f) || f > static_cast<float>(max) ||
      f != static_cast<float>(static_cast<std::int32_t>(f))) {
    return false;
  }
  v = static_cast<std::int32_t>(f);
  return true;
}

}  // namespace

void EncodeEntete(const Entete& e, Tampon& t) {
  t.fill('\0');
  char* out = t.data();
  PutS(out, 1, kBloc);
  PutS(out, 5, e.lc);
  PutI(out, 9, 3);
  out[10] = e.nature;
  PutS(out, 12, e.ordre);
  PutI(out, 16, static_cast<std::int16_t>(e.niveaux));
  PutS(out, 18, e.cles);
  PutS(out, 22, e.noeuds);
  PutS(out, 26, e.racine);
  PutS(out, 30, e.tete_noeuds);
  PutS(out, 34, e.tete_enr);
}

void EncodeEnteteDiff(const Entete& old, const Entete& now, Tampon& out) {
  EncodeEnteteDiff(old, now, out.data());
}

void EncodeEnteteDiff(const Entete& old, const Entete& now, char* out) {
  if (now.lc != old.lc) PutS(out, 5, now.lc);
  out[10] = now.nature;
  if (now.ordre != old.ordre) PutS(out, 12, now.ordre);
  if (now.niveaux != old.niveaux) PutI(out, 16, static_cast<std::int16_t>(now.niveaux));
  if (now.cles != old.cles) PutS(out, 18, now.cles);
  if (now.noeuds != old.noeuds) PutS(out, 22, now.noeuds);
  if (now.racine != old.racine) PutS(out, 26, now.racine);
  if (now.tete_noeuds != old.tete_noeuds) PutS(out, 30, now.tete_noeuds);
  if (now.tete_enr != old.tete_enr) PutS(out, 34, now.tete_enr);
}

std::string DecodeEntete(const Tampon& b, std::int32_t nb_blocs, Entete& e) {
  if (!GetS(b, 5, kLcMax, e.lc) || e.lc < 1) return "longueur de clé invalide"_cp;
  e.nature = b[10];
  if (e.nature != 'P' && e.nature != 'S') return "nature du fichier invalide";
  if (!GetS(b, 12, 1024, e.ordre) || e.ordre != OrdreArbre(e.lc)) return "ordre invalide";
  KyNbCh nb;
  std::string lv(b.data() + 15, 2);
  e.niveaux = nb.CVI(lv);
  if (e.niveaux < 0 || e.niveaux > 64) return "nombre de niveaux invalide";
  if (!GetS(b, 18, kNoMax, e.cles) || !GetS(b, 22, kNoMax, e.noeuds)) return "compteurs invalides";
  if (!GetS(b, 26, nb_blocs, e.racine) || !GetS(b, 30, nb_blocs + 1, e.tete_noeuds) ||
      !GetS(b, 34, nb_blocs, e.tete_enr)) {
    return "bloc hors du fichier";
  }
  if (e.tete_noeuds < 2 || e.racine == 1 || e.tete_enr == 1) return "bloc hors du fichier";
  bool vide = e.racine == 0;
  if (vide != (e.niveaux == 0) || vide != (e.cles == 0) || vide != (e.noeuds == 0) ||
      e.noeuds < e.niveaux || (e.nature == 'S' && e.tete_enr != 0)) {
    return "compteurs incohérents"_cp;
  }
  return {};
}

// ---- blocks of the tree under way ----------------------------------------------------------

bool Moteur::MemoDe(std::uint32_t b) const {
  return memo_nf_ == nf_ && memo_bloc_ == b && memo_gen_ == RecordFileService::Generation();
}

bool Moteur::Lire(std::uint32_t b, Tampon& t) {
  ++lectures;
  bloc_tampon_ = b;
  if (MemoDe(b)) {
    if (&t != &memo_) t = memo_;
    return false;
  }
  memo_nf_ = 0;
  memo_sain_ = false;
  // A hinted leaf read from the service again (its disk, or its cache out of an update) is
  // found again by a descent.
  if (indices_[static_cast<std::size_t>(nf_)].feuille == b) OublieIndice(nf_);
  OublieRacineSi(b);
  Fic().LireBloc(nf_, static_cast<std::int32_t>(b), std::span<char>(t.data(), t.size()));
  // With the record-file service's cache on, reading the block again costs no more than the
  // copy of the memo would: only a walk's reads (into the memo itself) keep it then.
  if (&t != &memo_ && RecordFileService::CacheOn()) return true;
  memo_nf_ = nf_;
  memo_bloc_ = b;
  memo_gen_ = RecordFileService::Generation();
  if (&t != &memo_) memo_ = t;
  return true;
}

namespace {

std::size_t Place(std::uint64_t cle, std::size_t n) {
  return static_cast<std::size_t>((cle * 0x9E3779B97F4A7C15ull) >> 40) & (n - 1);
}

}  // namespace

bool Moteur::Sain(std::uint32_t b) {
  if (nb_sains_ == 0) return false;
  if (!RecordFileService::WriteBackActive() || RecordFileService::Generation() != sains_gen_) {
    OublieSains();
    return false;
  }
  const std::uint64_t cle = (static_cast<std::uint64_t>(nf_) << 32 | b) + 1;
  return sains_[Place(cle, kSains)] == cle;
}

void Moteur::MarqueSain(std::uint32_t b, bool du_service) {
  const bool maj = RecordFileService::WriteBackActive();
  // The service keeps the mark with its copy of the block for as long as its bytes stay as they
  // are, inside an update or not: a mark is a fact about those bytes. Inside an update the
  // files are this process's alone and every copy the engine holds is the service's; outside
  // one, only bytes just read from the service (or written through it) are known to be its copy.
  if (maj || du_service) RecordFileService::MarqueBlocVerifie(nf_, static_cast<std::int32_t>(b));
  if (!maj) return;
  const std::uint64_t gen = RecordFileService::Generation();
  if (gen != sains_gen_) {
    OublieSains();
    sains_gen_ = gen;
  }
  const std::uint64_t cle = (static_cast<std::uint64_t>(nf_) << 32 | b) + 1;
  std::uint64_t& s = sains_[Place(cle, kSains)];
  if (s == 0) ++nb_sains_;
  s = cle;
}

void Moteur::OublieSain(std::uint32_t b) {
  if (nb_sains_ == 0) return;
  const std::uint64_t cle = (static_cast<std::uint64_t>(nf_) << 32 | b) + 1;
  std::uint64_t& s = sains_[Place(cle, kSains)];
  if (s == cle) {
    s = 0;
    --nb_sains_;
  }
}

void Moteur::OublieSains() {
  if (nb_sains_ != 0) sains_.fill(0);
  nb_sains_ = 0;
}

void Moteur::Ecrire(std::uint32_t b, const Tampon& t) {
  ++ecritures;
  OublieSain(b);  // what the block will hold is not checked yet
  OublieRacineSi(b);
  memo_nf_ = 0;  // a failed write must not leave an image that is not on disk
  memo_sain_ = false;
  Fic().EcrireBloc(nf_, static_cast<std::int32_t>(b), std::string_view(t.data(), t.size()));
  w_.nb_blocs = std::max<std::int32_t>(w_.nb_blocs, static_cast<std::int32_t>(b));
  // With the record-file service's cache on (always inside an update: it holds the block
  // back), reading the block again costs no more than the copy of the memo would.
  if (RecordFileService::CacheOn() || RecordFileService::WriteBackActive()) return;
  memo_nf_ = nf_;
  memo_bloc_ = b;
  memo_gen_ = RecordFileService::Generation();
  memo_ = t;
}

char* Moteur::EcrireEnPlace(std::uint32_t b) {
  char* p = RecordFileService::ChangeBloc(nf_, static_cast<std::int32_t>(b));
  if (p == nullptr) return nullptr;
  ++ecritures;
  OublieSain(b);  // what the block will hold is not checked yet
  OublieRacineSi(b);
  if (memo_nf_ == nf_ && memo_bloc_ == b) {
    memo_nf_ = 0;
    memo_sain_ = false;
  }
  return p;
}

void Moteur::AdresseInvalide(std::uint32_t b) {
  if (b < 2 || b > static_cast<std::uint32_t>(w_.nb_blocs))
    Endommage("pointeur hors du fichier", b);
  Endommage("cycle dans l'arbre", b);
}

Vue Moteur::LireVue(std::uint32_t b, Tampon& t, int depth) {
  VerifieAdresse(b, depth);
  if (!MemoDe(b)) {
    // The service's copy carries its checked mark: a copy of it needs no check again.
    bool verifie = false;
    if (const char* p = RecordFileService::PeekBloc(nf_, static_cast<std::int32_t>(b), verifie)) {
      ++lectures;
      bloc_tampon_ = b;
      std::memcpy(t.data(), p, t.size());
      if (&t == &memo_) {
        memo_nf_ = nf_;
        memo_bloc_ = b;
        memo_gen_ = RecordFileService::Generation();
        memo_sain_ = verifie;
      }
      return Verifie(b, t.data(), depth, verifie, true);
    }
  }
  const bool du_service = Lire(b, t);
  return Verifie(b, t.data(), depth, false, du_service);
}

Vue Moteur::LireVueMemo(std::uint32_t b) {
  if (MemoDe(b)) {
    ++lectures;
    bloc_tampon_ = b;
    return Verifie(b, memo_.data(), 0);
  }
  return LireVue(b, memo_, 0);
}

Vue Moteur::LireVueDescente(std::uint32_t b, Tampon& t, int depth) {
  if (depth == 1) {
    // The root kept: checked when copied, and no write of the engine has changed it since.
    const Racine& r = racines_[static_cast<std::size_t>(nf_)];
    if (r.bloc == b && r.niveaux == w_.h.niveaux && r.gen == RecordFileService::Generation() &&
        RecordFileService::WriteBackActive()) {
      bloc_tampon_ = b;
      Vue v;
      v.p = r.t.data();
      v.g = &g_;
      v.nat = r.t[static_cast<std::size_t>(g_.l + 3)];
      v.nc = static_cast<int>(Lit3(r.t.data() + g_.l + 4));
      return v;
    }
  }
  VerifieAdresse(b, depth);
  const bool memo = MemoDe(b);
  bool verifie = false;
  if (const char* p =
          memo ? nullptr
               : RecordFileService::PeekBloc(nf_, static_cast<std::int32_t>(b), verifie)) {
    ++lectures;
    bloc_tampon_ = b;
    // The search that follows jumps about the block, each step waiting on the one before:
    // asked for all at once, its lines come from memory together.
#pragma GCC unroll 16
    for (std::size_t i = 0; i < kBloc; i += 64) __builtin_prefetch(p + i);
    const Vue v = Verifie(b, p, depth, verifie, true);
    if (depth == 1 && w_.h.niveaux >= 2 && RecordFileService::WriteBackActive()) {
      Racine& r = racines_[static_cast<std::size_t>(nf_)];
      std::memcpy(r.t.data(), p, kBloc);
      r.bloc = b;
      r.niveaux = w_.h.niveaux;
      r.gen = RecordFileService::Generation();
    }
    return v;
  }
  const bool du_service = Lire(b, t);
  return Verifie(b, t.data(), depth, false, du_service);
}

void Moteur::DescripteurInvalide(std::uint32_t b, const Vue& v) {
  if (v.nat != 'R' && v.nat != 'N' && v.nat != 'U' && v.nat != 'F') {
    Endommage("nature de noeud invalide", b);
  }
  if (v.nc < 1 || v.nc > g_.m - 1) Endommage("nombre de clés invalide"_cp, b);
  Endommage("niveau du noeud incohérent"_cp, b);
}

void Moteur::VerifieCles(std::uint32_t b, const Vue& v, bool du_service) {
  // The pointers of a leaf are never followed: only an inner node's are checked. A node
  // checked since it last changed keeps them (the file only grows meanwhile).
  if (!v.Feuille()) {
    for (int i = 0; i <= v.nc; ++i) {
      std::uint32_t p = v.Ptr(i);
      if (p < 2 || p > static_cast<std::uint32_t>(w_.nb_blocs) || p == b) {
        Endommage("pointeur hors du fichier", b);
      }
    }
  }
  // Keys strictly ascending, and no child named twice: a walk over a node that breaks either
  // would revisit or skip keys.
  const std::size_t sk = static_cast<std::size_t>(g_.Sk());
  for (int i = 2; i <= v.nc; ++i) {
    if (CompareN(v.p + g_.Cle(i - 1), v.p + g_.Cle(i), sk) >= 0) {
      Endommage("clés hors d'ordre"_cp, b);
    }
  }
  if (!v.Feuille()) {
    std::array<std::uint32_t, 512> vus{};  // open addressing; 0 is never a child
    for (int i = 0; i <= v.nc; ++i) {
      const std::uint32_t p = v.Ptr(i);
      std::uint32_t h = (p * 2654435761u) >> 23;
      while (vus[h] != 0) {
        if (vus[h] == p) Endommage("pointeur répété"_cp, b);
        h = (h + 1) & 511;
      }
      vus[h] = p;
    }
  }
  // After Lire, the memo is this block as read.
  if (MemoDe(b)) memo_sain_ = true;
  MarqueSain(b, du_service);
}

void Moteur::VerifiePas(const std::string& avant, const std::string& cle, std::int32_t e,
                        bool suivant, std::uint32_t b) {
  // The stored key reached, composed in place (a walk comes here at every change of leaf).
  std::array<char, kLcMax + 3> k;
  const std::size_t n = std::min<std::size_t>(cle.size(), static_cast<std::size_t>(g_.lc));
  std::memcpy(k.data(), cle.data(), n);
  std::memset(k.data() + n, ' ', static_cast<std::size_t>(g_.lc) - n);
  Ecrit3(k.data() + g_.lc, static_cast<std::uint32_t>(e));
  const int c = Compare(std::string_view(k.data(), static_cast<std::size_t>(g_.lc) + 3), avant);
  if (suivant ? c <= 0 : c >= 0) Endommage("clés hors d'ordre dans le parcours"_cp, b);
}

Noeud Moteur::LireNoeud(std::uint32_t b, int depth) {
  Tampon t;
  return DecodeNoeud(LireVue(b, t, depth));
}

void Moteur::EcrireNoeud(std::uint32_t b, const Noeud& n) {
  if (char* p = EcrireEnPlace(b)) {
    // Held back by the update: the node is packed where the service keeps the block.
    EncodeNoeud(g_, n, p);
  } else {
    Tampon t;
    EncodeNoeud(g_, n, t);
    Ecrire(b, t);
  }
  // The node is made of checked nodes' keys and pointers, in the order the engine keeps, and
  // of blocks it has just taken: reading it back would find what the check looks for.
  MarqueSain(b, true);
}

void DecaleEtPose(const Geometrie& g, char* p, int nc, int i, std::string_view sk,
                  std::uint32_t ptr) {
  const int from = g.Cle(i), end = g.Ptr(nc) + 3;
  std::memmove(p + from + g.k, p + from, static_cast<size_t>(end - from));
  std::memcpy(p + from, sk.data(), sk.size());
  Ecrit3(p + g.Ptr(i), ptr);
  Ecrit3(p + g.l + 4, static_cast<std::uint32_t>(nc + 1));
}

void Moteur::PoseClePere(const Pere& p, int i, std::string_view k) {
  if (static_cast<int>(k.size()) != g_.Sk())
    throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  if (p.decode) {
    Noeud n = p.n;
    n.cles.Pose(i - 1, k);
    EcrireNoeud(p.bloc, n);
    return;
  }
  char* q = EcrireEnPlace(p.bloc);
  if (q == nullptr) {
    Noeud n = DecodeNoeud(p.V(g_));
    n.cles.Pose(i - 1, k);
    EcrireNoeud(p.bloc, n);
    return;
  }
  // Only the key changes; the block held back is the one the father was read from.
  std::memcpy(q + g_.Cle(i), k.data(), k.size());
  // A separator between its two children's keys: the father is still in order.
  MarqueSain(p.bloc, true);
}

void Moteur::InserePere(const Pere& p, int i, std::string_view k, std::uint32_t ptr) {
  if (static_cast<int>(k.size()) != g_.Sk())
    throw ErreurArbre{0, "clé de largeur inattendue"_cp, 0};
  char* q = p.decode ? nullptr : EcrireEnPlace(p.bloc);
  if (q == nullptr) {
    Noeud n = p.decode ? p.n : DecodeNoeud(p.V(g_));
    n.Insere(i, k, ptr);
    EcrireNoeud(p.bloc, n);
    return;
  }
  DecaleEtPose(g_, q, p.nc, i, k, ptr);
  MarqueSain(p.bloc, true);
}

void Moteur::EcritDG() {
  // Inside an update the header block is held back where the record-file service keeps it:
  // when what it holds is known (the header this engine last wrote there, with nothing changed
  // behind it since), only the fields that change are packed again, in the block itself.
  EnteteEcrite& d = dg_ecrits_[static_cast<std::size_t>(nf_)];
  if (d.valide && d.gen == RecordFileService::Generation()) {
    if (char* p = EcrireEnPlace(1)) {
      EncodeEnteteDiff(d.h, w_.h, p);
      d.h = w_.h;
      return;
    }
  }
  d.valide = false;  // until the block is written whole below
  // Packing is costly and the header is written at every insertion and deletion, where
  // usually only the key count changes.
  if (dg_valide_) {
    EncodeEnteteDiff(dg_h_, w_.h, dg_t_);
  } else {
    EncodeEntete(w_.h, dg_t_);
    dg_valide_ = true;
  }
  dg_h_ = w_.h;
  Ecrire(1, dg_t_);
  d.h = w_.h;
  d.gen = RecordFileService::Generation();
  d.valide = true;
}

void Moteur::VerifieNo(std::int64_t x) {
  if (x < 0 || x > kNoMax + 1) Erreur(ErreurBa::NumeroHorsLimites);
  if (x == kNoMax + 1) Erreur(ErreurBa::NumeroTropGrand);
}

std::string Moteur::CleStockee(const std::string& user, std::int32_t e) {
  std::string s;
  CleStockee(user, e, s);
  return s;
}

void Moteur::CleStockee(std::string_view user, std::int32_t e, std::string& out) {
  VerifieNo(e);
  // Every byte written in place: a text kept from call to call is not filled first.
  const std::size_t lc = static_cast<std::size_t>(g_.lc);
  const std::size_t n = std::min(user.size(), lc);
  out.resize(lc + 3);
  std::memcpy(out.data(), user.data(), n);  // user never lies in out
  std::memset(out.data() + n, ' ', lc - n);
  Ecrit3(out.data() + lc, static_cast<std::uint32_t>(e));
}

void Moteur::Erreur(ErreurBa n) { throw ErreurArbre{static_cast<int>(n), {}, 0}; }

void Moteur::Endommage(const std::string& quoi, std::uint32_t b) {
  throw ErreurArbre{0, quoi, static_cast<std::int32_t>(b)};
}

}  // namespace ky::treebase

// The read side of the engine: exact and generic search, first and last key, next and
// previous key from the tree's cursor, and the climbs to a father, a successor or a
// predecessor that the walk, the insertion and the deletion share. No father pointers are
// stored: a climb descends again from the root, one block per level.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "treebase/btree.h"

namespace ky::treebase {

namespace {

struct Dic {
  bool trouve = false;
  int pos = 1;  // first key not less than the one sought: where it is, or would go
};

// The first eight bytes of a key as a number whose first byte weighs most: two keys compare
// as these numbers do when they differ there.
inline std::uint64_t Tete(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

// Binary search of the node on the first k.size() characters of its stored keys. Key b, once
// compared, is not below k: the search ends on it, and whether it equals k is already known.
// The keys of a node mostly differ within their first eight bytes: those of k are read once,
// and a key's rest is compared only when its head equals k's.
Dic RechDic(const Vue& v, std::string_view k) {
  const char* base = v.p + v.g->Cle(1);
  const std::ptrdiff_t pas = v.g->k;
  int a = 1, b = v.nc + 1;
  bool egale = false;  // key b equals k
  if (k.size() >= 8) {
    const std::uint64_t tk = Tete(k.data());
    const char* reste = k.data() + 8;
    const std::size_t n = k.size() - 8;
    while (a < b) {
      const int mid = (a + b) / 2;
      const char* p = base + (mid - 1) * pas;
      const std::uint64_t t = Tete(p);
      const int c = t < tk ? -1 : (t > tk ? 1 : CompareN(p + 8, reste, n));
      if (c < 0) {
        a = mid + 1;
      } else {
        b = mid;
        egale = c == 0;
      }
    }
  } else {
    while (a < b) {
      const int mid = (a + b) / 2;
      const int c = CompareN(base + (mid - 1) * pas, k.data(), k.size());
      if (c < 0) {
        a = mid + 1;
      } else {
        b = mid;
        egale = c == 0;
      }
    }
  }
  Dic d;
  d.pos = a;
  d.trouve = egale;  // b never compared (a = nc + 1): not found
  return d;
}

// Where k lies against the node's range: -1 below the first key, 1 above the last, 0 within.
int Appart(const Vue& v, std::string_view k) {
  if (Compare(v.Cle(1).substr(0, k.size()), k) > 0) return -1;
  if (Compare(v.Cle(v.nc).substr(0, k.size()), k) < 0) return 1;
  return 0;
}

}  // namespace

std::int32_t Moteur::EnrDe(const std::string& stored) const {
  return static_cast<std::int32_t>(Lit3(stored.data() + g_.lc));
}

namespace {

// A stored key copied eight bytes at a time: the key lies inside a block with at least its
// pointer and the node's descriptor after it, and the copy has room for the rounding.
inline void CopieCle(char* out, const char* p, int sk) {
  for (int i = 0; i < sk; i += 8) std::memcpy(out + i, p + i, 8);
}

}  // namespace

bool Moteur::DepuisIndice(std::string_view k, Resultat& r) {
  Indice& x = indices_[static_cast<std::size_t>(nf_)];
  if (x.niveaux != w_.h.niveaux || x.gen != RecordFileService::Generation() ||
      !RecordFileService::WriteBackActive()) {
    x.feuille = 0;
    return false;
  }
  // Where the service holds it only: a leaf that has to come from the disk again is read on the
  // road, as any other.
  const std::uint32_t b = x.feuille;
  VerifieAdresse(b, w_.h.niveaux);
  bool verifie = false;
  const char* p = RecordFileService::PeekBloc(nf_, static_cast<std::int32_t>(b), verifie);
  if (p == nullptr) {
    x.feuille = 0;
    return false;
  }
  ++lectures;
  bloc_tampon_ = b;
  const Vue v = Verifie(b, p, w_.h.niveaux, verifie, true);
  const std::size_t n = k.size();
  if (x.bas == Borne::Feuille && CompareN(p + g_.Cle(1), k.data(), n) >= 0) return false;
  if (x.haut == Borne::Feuille && CompareN(p + g_.Cle(v.nc), k.data(), n) <= 0) return false;
  const int depth = w_.h.niveaux;
  for (int i = 1; i < depth; ++i) {
    chemin_[static_cast<std::size_t>(i)] = x.chemin[static_cast<std::size_t>(i)];
  }
  RepondFeuille(b, v, k, depth, true, r);
  return true;
}

void Moteur::RepondFeuille(std::uint32_t b, const Vue& v, std::string_view k, int depth,
                           bool vueGardee, Resultat& r) {
  const Dic d = RechDic(v, k);
  if (d.trouve) {
    r.e = v.Enr(d.pos);
    w_.cur_bloc = b;
    w_.cur_pos = d.pos;
    return;
  }
  r.b = b;
  r.pos = d.pos;
  if (vueGardee) r.feuille = v;
  chemin_[static_cast<std::size_t>(depth)] = {b, d.pos};
  chemin_n_ = depth;
}

void Moteur::RetientIndice(std::uint32_t feuille, int depth, bool gauche, bool droite) {
  // The father's separators were copied on the way down when the father had them; a side
  // where the road always took the outer pointer is the tree's end.
  Indice& x = indices_[static_cast<std::size_t>(nf_)];
  const Etape pere = chemin_[static_cast<std::size_t>(depth - 1)];
  x.bas = pere.pos > 1 ? Borne::Separateur : (gauche ? Borne::Feuille : Borne::Fin);
  x.haut = x.haut_pere ? Borne::Separateur : (droite ? Borne::Feuille : Borne::Fin);
  x.feuille = feuille;
  x.gen = RecordFileService::Generation();
  x.niveaux = depth;
  for (int i = 1; i < depth; ++i) {
    x.chemin[static_cast<std::size_t>(i)] = chemin_[static_cast<std::size_t>(i)];
  }
}

Moteur::Resultat Moteur::SBA(std::string& cle, int lc) {
  lc = std::clamp(lc, 0, g_.Sk());
  if (static_cast<int>(cle.size()) > lc) cle.resize(lc);
  cle.resize(lc, ' ');
  Resultat r;
  if (w_.h.cles == 0) {
    r.pos = 1;
    return r;
  }
  std::string_view k = cle;
  // A key strictly inside the bounds of the leaf the last descent reached starts there.
  Indice& x = indices_[static_cast<std::size_t>(nf_)];
  if (x.feuille != 0 && DansBornes(x, k) && DepuisIndice(k, r)) return r;
  x.feuille = 0;  // taken again when this descent reaches a leaf, inside an update
  const int pere =
      w_.h.niveaux <= static_cast<int>(x.chemin.size()) && RecordFileService::WriteBackActive()
          ? w_.h.niveaux - 1
          : 0;
  bool gauche = false, droite = false;  // the road left the tree's first (last) pointer
  Tampon t;
  int depth = 1;
  std::uint32_t b = static_cast<std::uint32_t>(w_.h.racine);
  chemin_n_ = 0;
  Vue v = LireVueDescente(b, t, depth);
  // A key below a node's first key or above its last is where the binary search puts it (the
  // first or the last place): no test of the range first, whose two keys lie at both ends of
  // the block.
  for (;;) {
    if (v.Feuille()) {
      RepondFeuille(b, v, k, depth, v.p != t.data(), r);
      if (pere != 0) RetientIndice(b, depth, gauche, droite);
      return r;
    }
    Dic d = RechDic(v, k);
    if (!d.trouve) {
      chemin_[static_cast<std::size_t>(depth)] = {b, d.pos};
      if (depth == pere) {
        // The father's separators around the pointer followed: the leaf's nearest bounds.
        if (d.pos > 1) CopieCle(x.min.data(), v.p + g_.Cle(d.pos - 1), g_.Sk());
        x.haut_pere = d.pos <= v.nc;
        if (x.haut_pere) CopieCle(x.max.data(), v.p + g_.Cle(d.pos), g_.Sk());
      }
      gauche = gauche || d.pos > 1;
      droite = droite || d.pos <= v.nc;
      b = v.Ptr(d.pos - 1);
      v = LireVueDescente(b, t, ++depth);
      continue;
    }
    r.e = v.Enr(d.pos);
    w_.cur_bloc = b;
    w_.cur_pos = d.pos;
    if (lc == g_.Sk()) return r;
    // Equal keys may lie further left, down to the leaves: the first one in key order wins.
    b = v.Ptr(d.pos - 1);
    v = LireVueDescente(b, t, ++depth);
    for (;;) {
      d = RechDic(v, k);
      if (d.trouve) {
        r.e = v.Enr(d.pos);
        w_.cur_bloc = b;
        w_.cur_pos = d.pos;
      }
      if (v.Feuille()) return r;
      b = v.Ptr(d.pos - 1);
      v = LireVueDescente(b, t, ++depth);
    }
  }
}

bool Moteur::GBA(std::string& cle, int lc, std::int32_t& e) {
  lc = std::clamp(lc, 0, g_.lc);
  Resultat r = SBA(cle, lc);
  // The node is read where the record-file service holds it: only a key is taken from it.
  Tampon t;
  if (r.e != 0) {
    Vue v = LireVueDescente(w_.cur_bloc, t, 0);
    cle.assign(v.Cle(w_.cur_pos).substr(0, g_.lc));
    e = r.e;
    return true;
  }
  e = 0;
  if (r.b == 0) return false;
  if (bloc_tampon_ != r.b) Erreur(ErreurBa::FeuilleNonLueGenerique);
  Vue v = r.feuille.p != nullptr ? r.feuille : LireVueDescente(r.b, t, 0);
  if (r.pos <= v.nc) {
    cle.assign(v.Cle(r.pos).substr(0, g_.lc));
    e = v.Enr(r.pos);
    w_.cur_bloc = r.b;
    w_.cur_pos = r.pos;
    return false;
  }
  std::string k;
  std::int32_t ex = 0;
  std::uint32_t bloc = 0;
  int pos = 0;
  if (SucFinFeuille(std::string(v.Cle(v.nc)), r.b, k, ex, bloc, pos)) {
    cle = k;
    e = ex;
    w_.cur_bloc = bloc;
    w_.cur_pos = pos;
  }
  return false;
}

// The first (or last) key of the tree: down the leftmost (rightmost) pointers to a leaf.
void Moteur::Extremite(bool premiere, std::string& cle, std::int32_t& e) {
  if (w_.h.racine == 0) {
    e = 0;
    cle.clear();
    w_.cur_bloc = 0;
    w_.cur_pos = 0;
    return;
  }
  Tampon t;
  int depth = 1;
  std::uint32_t b = static_cast<std::uint32_t>(w_.h.racine);
  Vue v = LireVue(b, t, depth);
  while (!v.Feuille()) {
    // The child's outer key must lie beyond the father's: else the walk from it would miss
    // the keys of the subtree that ought to be there.
    std::string borne(v.Cle(premiere ? 1 : v.nc));
    std::uint32_t pere = b;
    b = v.Ptr(premiere ? 0 : v.nc);
    v = LireVue(b, t, ++depth);
    const int c = Compare(v.Cle(premiere ? 1 : v.nc), borne);
    if (premiere ? c >= 0 : c <= 0) Endommage("clés hors d'ordre dans le parcours"_cp, pere);
  }
  const int pos = premiere ? 1 : v.nc;
  cle.assign(v.Cle(pos).substr(0, g_.lc));
  e = v.Enr(pos);
  w_.cur_bloc = b;
  w_.cur_pos = pos;
}

void Moteur::FBA(std::string& cle, std::int32_t& e) { Extremite(true, cle, e); }

void Moteur::LBA(std::string& cle, std::int32_t& e) { Extremite(false, cle, e); }

void Moteur::NBa(std::string& cle, std::int32_t& e) {
  std::uint32_t c = w_.cur_bloc;
  int p = w_.cur_pos;
  if (c == 0) {
    e = 0;
    cle.clear();
    return;
  }
  if (c == static_cast<std::uint32_t>(w_.h.racine) && p == 0) {
    FBA(cle, e);
    return;
  }
  if (p == 0) Erreur(ErreurBa::CurseurSuivant);
  Vue v = LireVueMemo(c);  // used up before any other read
  if (p > v.nc) Endommage("curseur hors du noeud", c);
  std::uint32_t bloc = 0;
  int pos = 0;
  // Inside one leaf the node check has seen the keys in order; a step to another node is
  // checked against the key left.
  if (!v.Feuille()) {
    std::string avant(v.Cle(p));
    SuCleNoeud(v.Ptr(p), cle, e, bloc, pos);
    VerifiePas(avant, cle, e, true, bloc);
    VerifieChemin(cle, e, c, bloc);
  } else if (p != v.nc) {
    cle.assign(v.Cle(p + 1).substr(0, g_.lc));
    e = v.Enr(p + 1);
    bloc = c;
    pos = p + 1;
  } else {
    std::string avant(v.Cle(p));
    if (!SucFinFeuille(avant, c, cle, e, bloc, pos)) {
      e = 0;
      cle.clear();
    } else {
      VerifiePas(avant, cle, e, true, bloc);
    }
  }
  w_.cur_bloc = e == 0 ? 0 : bloc;
  w_.cur_pos = e == 0 ? 0 : pos;
}

bool Moteur::PasDansFeuille(std::int16_t nf, bool suivant, std::string& cle, std::int32_t& e,
                            std::int16_t& erba) {
  if (nf < 1 || nf > kMaxArbres || memo_nf_ != nf || !memo_sain_) return false;
  EtatArbre& st = table_[nf];
  if (st.long_bloc == 0 || st.cur_pos < 1 || memo_bloc_ != st.cur_bloc ||
      memo_gen_ != RecordFileService::Generation()) {
    return false;
  }
  // The node's places, as Geometrie gives them.
  const int lc = st.h.lc;
  const int k = lc + 6;
  const int l = k * (st.h.ordre - 1) + 3;
  const char* p = memo_.data();
  const char nat = p[l + 3];
  const int nc = static_cast<int>(Lit3(p + l + 4));
  const int pos = st.cur_pos + (suivant ? 1 : -1);
  if ((nat != 'U' && nat != 'F') || st.cur_pos > nc || pos < 1 || pos > nc) return false;
  const char* at = p + k * (pos - 1) + 3;  // key pos
  const auto ex = static_cast<std::int32_t>(Lit3(at + lc));
  if (ex == 0) return false;
  ++lectures;
  bloc_tampon_ = st.cur_bloc;
  st.cur_pos = pos;
  if (cle.size() == static_cast<std::size_t>(lc)) {
    std::memcpy(cle.data(), at, static_cast<std::size_t>(lc));  // the walk's key, in place
  } else {
    cle.assign(at, static_cast<std::size_t>(lc));
  }
  e = ex;
  erba = StatutBa::Trouve;
  return true;
}

void Moteur::PBA(std::string& cle, std::int32_t& e) {
  std::uint32_t c = w_.cur_bloc;
  int p = w_.cur_pos;
  if (c == 0) {
    LBA(cle, e);
    return;
  }
  if (c == static_cast<std::uint32_t>(w_.h.racine) && p == 0) {
    e = 0;
    cle.clear();
    return;
  }
  if (p == 0) Erreur(ErreurBa::CurseurPrecedent);
  Vue v = LireVueMemo(c);  // used up before any other read
  if (p > v.nc) Endommage("curseur hors du noeud", c);
  std::uint32_t bloc = 0;
  int pos = 0;
  if (!v.Feuille()) {
    std::string avant(v.Cle(p));
    PredCleNoeud(v.Ptr(p - 1), cle, e, bloc, pos);
    VerifiePas(avant, cle, e, false, bloc);
    VerifieChemin(cle, e, c, bloc);
  } else if (p != 1) {
    cle.assign(v.Cle(p - 1).substr(0, g_.lc));
    e = v.Enr(p - 1);
    bloc = c;
    pos = p - 1;
  } else {
    std::string avant(v.Cle(1));
    if (!PreDebFeuille(avant, c, cle, e, bloc, pos)) {
      e = 0;
      cle.clear();
      bloc = static_cast<std::uint32_t>(w_.h.racine);
      pos = 0;
    } else {
      VerifiePas(avant, cle, e, false, bloc);
    }
  }
  w_.cur_bloc = bloc;
  w_.cur_pos = pos;
}

void Moteur::SuCleNoeud(std::uint32_t b, std::string& cle, std::int32_t& ex, std::uint32_t& bloc,
                        int& p) {
  Tampon t;
  Vue v = LireVue(b, t);
  for (int pas = 0; !v.Feuille(); ++pas) {
    if (pas > w_.h.niveaux) Endommage("cycle dans l'arbre", b);
    b = v.Ptr(0);
    v = LireVue(b, t);
  }
  cle.assign(v.Cle(1).substr(0, g_.lc));
  ex = v.Enr(1);
  bloc = b;
  p = 1;
}

void Moteur::PredCleNoeud(std::uint32_t b, std::string& cle, std::int32_t& ex, std::uint32_t& bloc,
                          int& p) {
  Tampon t;
  Vue v = LireVue(b, t);
  for (int pas = 0; !v.Feuille(); ++pas) {
    if (pas > w_.h.niveaux) Endommage("cycle dans l'arbre", b);
    b = v.Ptr(v.nc);
    v = LireVue(b, t);
  }
  cle.assign(v.Cle(v.nc).substr(0, g_.lc));
  ex = v.Enr(v.nc);
  bloc = b;
  p = v.nc;
}

bool Moteur::SucFinFeuille(std::string k, std::uint32_t e, std::string& cle, std::int32_t& ex,
                           std::uint32_t& bloc, int& pos) {
  if (e == static_cast<std::uint32_t>(w_.h.racine)) return false;  // the only node ("U")
  for (int pas = 0; pas <= w_.h.niveaux; ++pas) {
    Pere p = ClePere(k, e, false);
    Vue v = p.V(g_);
    if (p.ppere == v.nc + 1) {
      if (p.bloc == static_cast<std::uint32_t>(w_.h.racine)) return false;
      k.assign(v.Cle(v.nc));
      e = p.bloc;
      continue;
    }
    cle.assign(v.Cle(p.ppere).substr(0, g_.lc));
    ex = v.Enr(p.ppere);
    bloc = p.bloc;
    pos = p.ppere;
    return true;
  }
  Endommage("cycle dans l'arbre", e);
}

bool Moteur::PreDebFeuille(std::string k, std::uint32_t e, std::string& cle, std::int32_t& ex,
                           std::uint32_t& bloc, int& pos) {
  if (e == static_cast<std::uint32_t>(w_.h.racine)) return false;
  for (int pas = 0; pas <= w_.h.niveaux; ++pas) {
    Pere p = ClePere(k, e, false);
    Vue v = p.V(g_);
    if (p.ppere == 1) {
      if (p.bloc == static_cast<std::uint32_t>(w_.h.racine)) return false;
      k.assign(v.Cle(1));
      e = p.bloc;
      continue;
    }
    cle.assign(v.Cle(p.ppere - 1).substr(0, g_.lc));
    ex = v.Enr(p.ppere - 1);
    bloc = p.bloc;
    pos = p.ppere - 1;
    return true;
  }
  Endommage("cycle dans l'arbre", e);
}

void Moteur::VerifieChemin(const std::string& cle, std::int32_t e, std::uint32_t via,
                           std::uint32_t feuille) {
  std::array<char, kLcMax + 3> stored;
  const std::size_t n = std::min<std::size_t>(cle.size(), static_cast<std::size_t>(g_.lc));
  std::memcpy(stored.data(), cle.data(), n);
  std::memset(stored.data() + n, ' ', static_cast<std::size_t>(g_.lc) - n);
  Ecrit3(stored.data() + g_.lc, static_cast<std::uint32_t>(e));
  const std::string_view k(stored.data(), static_cast<std::size_t>(g_.Sk()));
  Tampon t;
  int depth = 1;
  bool passe = false;
  std::uint32_t b = static_cast<std::uint32_t>(w_.h.racine);
  for (;;) {
    // Nothing of a node is kept once its child is chosen: read where the service holds it.
    Vue v = LireVueDescente(b, t, depth++);
    passe = passe || b == via;
    if (v.Feuille()) break;
    Dic d = RechDic(v, k);
    if (d.trouve) break;  // a leaf's key in an inner node: not the leaf reached
    b = v.Ptr(d.pos - 1);
  }
  if (!passe || b != feuille) Endommage("chemin incohérent dans le parcours"_cp, feuille);
}

Moteur::Pere Moteur::PereDe(std::string_view kf, std::uint32_t fils, int niveau) {
  if (niveau >= 2 && niveau <= chemin_n_ &&
      chemin_[static_cast<std::size_t>(niveau)].bloc == fils) {
    const Etape e = chemin_[static_cast<std::size_t>(niveau - 1)];
    Tampon t;
    const Vue v = LireVueDescente(e.bloc, t, niveau - 1);
    // The descent with kf would take that pointer: kf lies strictly between the keys around it.
    const std::size_t n = kf.size();
    if (!v.Feuille() && e.pos >= 1 && e.pos <= v.nc + 1 && v.Ptr(e.pos - 1) == fils &&
        n == static_cast<std::size_t>(g_.Sk()) &&
        (e.pos == 1 || CompareN(v.p + g_.Cle(e.pos - 1), kf.data(), n) < 0) &&
        (e.pos == v.nc + 1 || CompareN(v.p + g_.Cle(e.pos), kf.data(), n) > 0)) {
      Pere r;
      r.bloc = e.bloc;
      r.ppere = e.pos;
      std::memcpy(r.t.data(), v.p, r.t.size());
      r.nc = v.nc;
      r.nat = v.nat;
      r.decode = false;
      return r;
    }
  }
  return ClePere(kf, fils, false);
}

Moteur::Pere Moteur::ClePere(std::string_view kf, std::uint32_t fils, bool decode) {
  Tampon t;
  int depth = 1;
  std::uint32_t b = static_cast<std::uint32_t>(w_.h.racine);
  for (;;) {
    // Read where the service holds it; only the father found is copied.
    Vue v = LireVueDescente(b, t, depth++);
    if (v.Feuille()) Erreur(ErreurBa::PereIntrouvable);
    int ap = Appart(v, kf);
    int pp;
    if (ap == 0) {
      Dic d = RechDic(v, kf);
      if (d.trouve) Erreur(ErreurBa::CleFilsDansPere);
      pp = d.pos;
    } else {
      pp = ap < 0 ? 1 : v.nc + 1;
    }
    std::uint32_t child = v.Ptr(pp - 1);
    if (child == fils) {
      Pere r;
      r.bloc = b;
      r.ppere = pp;
      std::memcpy(r.t.data(), v.p, r.t.size());
      r.nc = v.nc;
      r.nat = v.nat;
      if (decode) r.n = DecodeNoeud(r.V(g_));
      r.decode = decode;
      return r;
    }
    b = child;
  }
}

}  // namespace ky::treebase

// Deletion of one entry. A key held in an inner node is first replaced by its successor from
// a leaf, so that keys only leave leaves; a node that falls below the minimum borrows through
// its father from the fuller sibling, or is merged with a sibling at the minimum; a root left
// without keys disappears and the tree loses a level.
#include <cstring>

#include "treebase/btree.h"

namespace ky::treebase {

void Moteur::DBA(std::string& cle, std::int32_t& e) {
  if (e == 0) Erreur(ErreurBa::SuppressionNumeroNul);
  // A deletion may empty a leaf, borrow through a father or merge two nodes: the last leaf
  // reached no longer bounds what it did.
  OublieIndice(nf_);
  const std::string sk = CleStockee(cle, e);
  // The entry is found and checked before anything is written: a refused deletion leaves the
  // file as it was (in particular the record number is not freed).
  std::string s = sk;
  if (SBA(s, g_.Sk()).e == 0) Erreur(ErreurBa::SuppressionAbsente);
  OublieIndice(nf_);
  std::uint32_t b = w_.cur_bloc;
  int q = w_.cur_pos;
  Tampon tb;
  Vue v = LireVue(b, tb);
  if (q < 1 || q > v.nc || v.Cle(q) != sk) Erreur(ErreurBa::SuppressionCurseur);
  const bool une_cle = w_.h.cles == 1;
  if (une_cle && q != 1) Erreur(ErreurBa::SuppressionCleUnique);
  if (w_.h.nature == 'P') SupEnr(e);

  bool pere_connu = false;
  bool decode = false;
  Pere pere;
  Noeud n;
  if (!v.Feuille()) {
    pere = RemplaceParSuccesseur(b, q, v.Ptr(q), n);
    pere_connu = true;
    decode = true;
  }
  const char nat = decode ? n.nat : v.nat;
  const int nc = decode ? n.Nc() : v.nc;
  if (nat != 'U' && nat != 'F') Erreur(ErreurBa::SuppressionHorsFeuille);

  bool vider = false;
  int avant = 0;
  if ((nat == 'U' && nc > 1) || (nat == 'F' && nc > g_.MinCles())) {
    if (decode) {
      n.Supprime(q);
      EcrireNoeud(b, n);
    } else {
      avant = RetireDeFeuille(b, q, nc, sk, tb);
    }
  } else {
    if (!decode) n = DecodeNoeud(v);
    vider = Reequilibre(b, std::move(n), q, pere_connu ? &pere : nullptr);
  }

  --w_.h.cles;
  if (une_cle || vider) CreeBA();
  PlaceApresSuppression(cle, e, sk, b, avant, tb);
}

Moteur::Pere Moteur::RemplaceParSuccesseur(std::uint32_t& b, int& q, std::uint32_t droite,
                                           Noeud& n) {
  // The successor, first key of the leftmost leaf of the right subtree, takes the key's place.
  std::string uk;
  std::int32_t ex = 0;
  std::uint32_t fb = 0;
  int fp = 0;
  SuCleNoeud(droite, uk, ex, fb, fp);
  Noeud feuille = LireNoeud(fb);
  std::string succ(feuille.cles.front());
  Pere pere = ClePere(succ, fb);
  n = LireNoeud(b);
  n.cles.Pose(q - 1, succ);
  EcrireNoeud(b, n);
  b = fb;
  n = std::move(feuille);
  q = 1;
  return pere;
}

int Moteur::RetireDeFeuille(std::uint32_t b, int q, int nc, const std::string& sk, Tampon& tb) {
  // The keys after q move one place left, in the block itself.
  char* p = tb.data();
  const int from = g_.Cle(q), end = g_.Ptr(nc) + 3;
  std::memmove(p + from, p + from + g_.k, static_cast<size_t>(end - from - g_.k));
  std::memset(p + end - g_.k, 0, static_cast<size_t>(g_.k));
  Ecrit3(p + g_.l + 4, static_cast<std::uint32_t>(nc - 1));
  Ecrire(b, tb);
  MarqueSain(b, true);  // a checked leaf less one key: still in order
  // Where the cursor goes (PlaceApresSuppression), found in the leaf itself when it can be: the
  // last key before q whose user key is below the deleted one.
  int avant = q - 1;
  while (avant >= 1 && std::memcmp(p + g_.Cle(avant), sk.data(), g_.lc) == 0) --avant;
  return avant;
}

bool Moteur::Reequilibre(std::uint32_t b, Noeud n, int q, const Pere* connu) {
  const int minc = g_.MinCles();
  for (;;) {
    if (n.EstRacine()) return RetireDeRacine(b, n, q);
    Pere p;
    if (connu != nullptr) {
      // The father was found before the successor took the deleted key's place.
      p.bloc = connu->bloc;
      p.ppere = connu->ppere;
      p.n = LireNoeud(connu->bloc);
      p.decode = true;
    } else {
      p = ClePere(n.cles.front(), b);
    }
    connu = nullptr;
    Frere f = RechFrere(p, 'G', n.EstFeuille());
    Noeud c = n;
    c.Supprime(q);  // M/2 - 2 keys
    if (f.n.Nc() > minc) {
      EmprunteAuFrere(b, c, p, f);
      return false;
    }
    const int cle_pere = FusionneAvecFrere(b, n, c, p, f);
    if (p.n.EstFeuille()) Erreur(ErreurBa::FusionPereFeuille);
    if ((p.n.nat == 'R' && p.n.Nc() > 1) || (p.n.nat == 'N' && p.n.Nc() > minc)) {
      p.n.Supprime(cle_pere);
      EcrireNoeud(p.bloc, p.n);
      return false;
    }
    // The father lost a key below the minimum: it is the node to rebalance one level up.
    b = p.bloc;
    n = std::move(p.n);
    q = cle_pere;
  }
}

bool Moteur::RetireDeRacine(std::uint32_t b, const Noeud& n, int q) {
  if (n.Nc() != 1) Erreur(ErreurBa::RacineTropPleine);
  if (q != 1) Erreur(ErreurBa::SuppressionRacine);
  if (n.nat == 'U') return true;
  // The root's two children were merged into its P0, which becomes the root.
  std::uint32_t nr = n.ptrs[0];
  SupNoeud(b);
  Noeud r = LireNoeud(nr);
  if (r.nat != 'N' && r.nat != 'F') Erreur(ErreurBa::NouvelleRacine);
  r.nat = r.nat == 'F' ? 'U' : 'R';
  EcrireNoeud(nr, r);
  --w_.h.noeuds;
  --w_.h.niveaux;
  w_.h.racine = static_cast<std::int32_t>(nr);
  return false;
}

void Moteur::EmprunteAuFrere(std::uint32_t b, const Noeud& c, Pere& p, const Frere& f) {
  // About half of the sibling's surplus comes over through the father.
  const int a = p.ppere;
  const int s_nc = f.n.Nc();
  const int t = (g_.m / 2 + s_nc - 2) / 2;
  Noeud sib = Neuf(f.n.nat), noeud = Neuf(c.nat);
  if (f.cote == 'D') {
    const int u = s_nc - t;
    Tranche(f.n, u, s_nc, sib);
    EcrireNoeud(f.bloc, sib);
    std::string sep(p.n.cles[a - 1]);
    p.n.cles.Pose(a - 1, f.n.cles[u - 1]);
    EcrireNoeud(p.bloc, p.n);
    Tranche(c, 0, c.Nc(), noeud);
    noeud.cles.push_back(sep);
    Tranche(f.n, 0, u - 1, noeud);
    EcrireNoeud(b, noeud);
  } else {
    Tranche(f.n, 0, t, sib);
    EcrireNoeud(f.bloc, sib);
    std::string sep(p.n.cles[a - 2]);
    p.n.cles.Pose(a - 2, f.n.cles[t]);
    EcrireNoeud(p.bloc, p.n);
    Tranche(f.n, t + 1, s_nc, noeud);
    noeud.cles.push_back(sep);
    Tranche(c, 0, c.Nc(), noeud);
    EcrireNoeud(b, noeud);
  }
}

int Moteur::FusionneAvecFrere(std::uint32_t b, const Noeud& n, const Noeud& c, const Pere& p,
                              const Frere& f) {
  // The node, the separator and the sibling become one node: the left-hand block survives.
  const int a = p.ppere;
  const int s_nc = f.n.Nc();
  if (s_nc != g_.MinCles()) Erreur(ErreurBa::FusionFrere);
  int cle_pere;
  if (f.cote == 'D') {
    Noeud fus = Neuf(n.nat);
    fus.nea = n.nea;
    Tranche(c, 0, c.Nc(), fus);
    fus.cles.push_back(p.n.cles[a - 1]);
    Tranche(f.n, 0, s_nc, fus);
    EcrireNoeud(b, fus);
    SupNoeud(f.bloc);
    cle_pere = a;
  } else {
    Noeud fus = Neuf(f.n.nat);
    fus.nea = f.n.nea;
    Tranche(f.n, 0, s_nc, fus);
    fus.cles.push_back(p.n.cles[a - 2]);
    Tranche(c, 0, c.Nc(), fus);
    EcrireNoeud(f.bloc, fus);
    SupNoeud(b);
    cle_pere = a - 1;
  }
  --w_.h.noeuds;
  return cle_pere;
}

void Moteur::PlaceApresSuppression(std::string& cle, std::int32_t& e, const std::string& sk,
                                   std::uint32_t b, int avant, const Tampon& tb) {
  // The cursor goes just before the first remaining entry not less than the deleted key.
  if (avant >= 1) {
    // Key `avant` of the leaf: every entry before it in key order lies before it, and the
    // one after it (in the leaf or beyond) is not less than the deleted key, so the search
    // and the step back below would end on it.
    const char* p = tb.data() + g_.Cle(avant);
    cle.assign(p, static_cast<std::size_t>(g_.lc));
    e = static_cast<std::int32_t>(Lit3(p + g_.lc));
    w_.cur_bloc = b;
    w_.cur_pos = avant;
    return;
  }
  std::string k = sk.substr(0, g_.lc);
  std::int32_t ge = 0;
  GBA(k, g_.lc, ge);
  if (ge == 0) {
    w_.cur_bloc = 0;
    w_.cur_pos = 0;
  }
  PBA(cle, e);
}

}  // namespace ky::treebase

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

  const int m = g_.m, minc = g_.MinCles();
  bool pere_connu = false;
  bool decode = false;
  Pere pere;
  Noeud n;
  if (!v.Feuille()) {
    // The successor, first key of the leftmost leaf of the right subtree, takes the key's place.
    std::string uk;
    std::int32_t ex = 0;
    std::uint32_t fb = 0;
    int fp = 0;
    SuCleNoeud(v.Ptr(q), uk, ex, fb, fp);
    Noeud feuille = LireNoeud(fb);
    std::string succ(feuille.cles.front());
    pere = ClePere(succ, fb);
    pere_connu = true;
    n = LireNoeud(b);
    n.cles.Pose(q - 1, succ);
    EcrireNoeud(b, n);
    b = fb;
    n = std::move(feuille);
    q = 1;
    decode = true;
  }
  const char nat = decode ? n.nat : v.nat;
  const int nc = decode ? n.Nc() : v.nc;
  if (nat != 'U' && nat != 'F') Erreur(ErreurBa::SuppressionHorsFeuille);

  bool vider = false;
  int avant = 0;
  if ((nat == 'U' && nc > 1) || (nat == 'F' && nc > minc)) {
    if (decode) {
      n.Supprime(q);
      EcrireNoeud(b, n);
    } else {
      // The keys after q move one place left, in the block itself.
      char* p = tb.data();
      const int from = g_.Cle(q), end = g_.Ptr(nc) + 3;
      std::memmove(p + from, p + from + g_.k, static_cast<size_t>(end - from - g_.k));
      std::memset(p + end - g_.k, 0, static_cast<size_t>(g_.k));
      Ecrit3(p + g_.l + 4, static_cast<std::uint32_t>(nc - 1));
      Ecrire(b, tb);
      MarqueSain(b, true);  // a checked leaf less one key: still in order
      // Where the cursor goes (below), found in the leaf itself when it can be: the last key
      // before q whose user key is below the deleted one.
      avant = q - 1;
      while (avant >= 1 && std::memcmp(p + g_.Cle(avant), sk.data(), g_.lc) == 0) --avant;
    }
  } else {
    if (!decode) n = DecodeNoeud(v);
    for (;;) {
      if (n.EstRacine()) {
        if (n.Nc() != 1) Erreur(ErreurBa::RacineTropPleine);
        if (q != 1) Erreur(ErreurBa::SuppressionRacine);
        if (n.nat == 'U') {
          vider = true;
          break;
        }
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
        break;
      }
      Pere p;
      if (pere_connu) {
        // The father was found before the successor took the deleted key's place.
        p.bloc = pere.bloc;
        p.ppere = pere.ppere;
        p.n = LireNoeud(pere.bloc);
        p.decode = true;
      } else {
        p = ClePere(n.cles.front(), b);
      }
      pere_connu = false;
      Frere f = RechFrere(p, 'G', n.EstFeuille());
      Noeud c = n;
      c.Supprime(q);  // M/2 - 2 keys
      const int a = p.ppere;
      const int s_nc = f.n.Nc();
      if (s_nc > minc) {
        // Borrowing: about half of the sibling's surplus comes over through the father.
        const int t = (m / 2 + s_nc - 2) / 2;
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
        break;
      }
      // Merge of the node, the separator and the sibling: the left-hand block survives.
      if (s_nc != minc) Erreur(ErreurBa::FusionFrere);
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
      if (p.n.EstFeuille()) Erreur(ErreurBa::FusionPereFeuille);
      if ((p.n.nat == 'R' && p.n.Nc() > 1) || (p.n.nat == 'N' && p.n.Nc() > minc)) {
        p.n.Supprime(cle_pere);
        EcrireNoeud(p.bloc, p.n);
        break;
      }
      b = p.bloc;
      n = std::move(p.n);
      q = cle_pere;
    }
  }

  --w_.h.cles;
  if (une_cle || vider) CreeBA();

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

// Insertion of one entry (user key + data-record number). A full node first shifts entries
// into a sibling that has room, through the father; only when the chosen sibling is full is
// the node split, its middle key going up one level. The tree's cursor ends on the new entry.
#include <cstring>

#include "platform/base/cp1252.h"
#include "treebase/btree.h"

namespace ky::treebase {

std::uint32_t Moteur::CreeNoeud() {
  std::uint32_t e = AllocNoeud();
  Noeud n;
  n.nat = ' ';
  Tampon t;
  EncodeNoeud(g_, n, t);
  Ecrire(e, t);
  return e;
}

Moteur::Frere Moteur::RechFrere(const Pere& p, char rempli, bool feuille) {
  int a = p.ppere;
  int ncf = p.Nc();
  // A sibling lies at the node's level: a leaf beside a leaf, an inner node beside an inner
  // node, never the node itself.
  auto vue = [&](std::uint32_t b, Tampon& t) {
    Vue v = LireVue(b, t);
    if (v.nat != (feuille ? 'F' : 'N') || b == p.Ptr(g_, a - 1)) {
      Endommage("frère de niveau incohérent"_cp, b);
    }
    return v;
  };
  auto lit = [&](std::uint32_t b) {
    Tampon t;
    return DecodeNoeud(vue(b, t));
  };
  Frere f;
  if (a == ncf + 1) {
    if (ncf == 0) Erreur(ErreurBa::PereSansCle);
    f.bloc = p.Ptr(g_, a - 2);
    f.cote = 'G';
    f.n = lit(f.bloc);
    return f;
  }
  if (a == 1) {
    f.bloc = p.Ptr(g_, a);
    f.cote = 'D';
    f.n = lit(f.bloc);
    return f;
  }
  // Both siblings are read and checked; only the one chosen is decoded.
  const std::uint32_t bg = p.Ptr(g_, a - 2), bd = p.Ptr(g_, a);
  Tampon tg, td;
  const Vue vg = vue(bg, tg), vd = vue(bd, td);
  const bool gauche = rempli == 'P' ? vg.nc < vd.nc : vg.nc > vd.nc;
  f.bloc = gauche ? bg : bd;
  f.cote = gauche ? 'G' : 'D';
  f.n = DecodeNoeud(gauche ? vg : vd);
  return f;
}

void Moteur::IBA(std::string& cle, std::int32_t& e, bool numero_donne) {
  // A primary tree refilled from its data file takes each record's own number: nothing is
  // allocated, the numbering state is the caller's to keep right.
  bool primaire = w_.h.nature == 'P' && !numero_donne;
  // The number a primary tree will give is only taken once the entry is known to be new, so
  // that a refused insertion leaves the file as it was.
  if (primaire) {
    e = ProchainEnr();
  } else if (e == 0) {
    Erreur(ErreurBa::NumeroNul);
  }
  CleStockee(cle, e, ins_cle_);
  const std::string& sk = ins_cle_;
  ins_cherche_.assign(sk);
  Resultat r = SBA(ins_cherche_, g_.Sk());
  if (r.e != 0) Erreur(ErreurBa::CleExistante);
  const int m = g_.m;
  bool place = false;
  if (w_.h.cles == 0) {
    if (primaire) AllocEnr();
    std::uint32_t b = CreeNoeud();
    Noeud n;
    n.nat = 'U';
    n.Insere(1, sk, 0);
    EcrireNoeud(b, n);
    w_.cur_bloc = b;
    w_.cur_pos = 1;
    w_.h.racine = static_cast<std::int32_t>(b);
    ++w_.h.noeuds;
    ++w_.h.niveaux;
    place = true;
  } else {
    if (bloc_tampon_ != r.b) Erreur(ErreurBa::FeuilleNonLue);
    if (primaire) AllocEnr();
    std::uint32_t b = r.b;
    Tampon tb;
    Vue v = LireVueDescente(b, tb, w_.h.niveaux);
    std::string k;  // the entry going up: the new key first, then each middle key
    std::uint32_t pd = 0;
    int q = r.pos;
    bool deborde = v.nc >= m - 1;
    Noeud n;
    if (!deborde) {
      // The leaf has room: the keys from q on move one place right, in the block itself,
      // where the record-file service holds it back when it can.
      const int nc = v.nc;
      char* p = EcrireEnPlace(b);
      if (p == nullptr) {
        LireVue(b, tb, w_.h.niveaux);
        p = tb.data();
      }
      DecaleEtPose(g_, p, nc, q, sk, 0);
      if (p == tb.data()) Ecrire(b, tb);
      // A checked leaf with a new key at the place its search found: still in order.
      MarqueSain(b, true);
      w_.cur_bloc = b;
      w_.cur_pos = q;
      place = true;
    } else {
      n = DecodeNoeud(v);
      k = sk;
    }
    // Overflow: the entry (k, pd) goes at q of the full node n, block b.
    while (deborde) {
      const int h = m / 2;
      Noeud c = n;
      c.Insere(q, k, pd);  // M keys: the overfull copy, never written
      if (n.EstRacine()) {
        // Split of the root: the right half takes the first new block, the new root the second.
        char moitie = n.nat == 'U' ? 'F' : 'N';
        std::uint32_t rb = CreeNoeud();
        Noeud droite = Neuf(moitie);
        Tranche(c, h, m, droite);
        EcrireNoeud(rb, droite);
        std::uint32_t nb = CreeNoeud();
        Noeud racine = Neuf('R');
        racine.cles.push_back(c.cles[h - 1]);
        racine.ptrs = {b, rb};
        EcrireNoeud(nb, racine);
        Noeud gauche = Neuf(moitie);
        Tranche(c, 0, h - 1, gauche);
        EcrireNoeud(b, gauche);
        if (!place) {
          w_.cur_bloc = q < h ? b : (q == h ? nb : rb);
          w_.cur_pos = q < h ? q : (q == h ? 1 : q - h);
          place = true;
        }
        w_.h.noeuds += 2;
        w_.h.racine = static_cast<std::int32_t>(nb);
        ++w_.h.niveaux;
        break;
      }
      // The father is read, not decoded: a rotation changes one of its keys, a split adds one,
      // both in place where the update holds its block.
      Pere p = ClePere(n.cles.front(), b, false);
      Frere f = RechFrere(p, 'P', n.EstFeuille());
      const int a = p.ppere;
      const int s_nc = f.n.Nc();
      if (s_nc < m - 1) {
        // Rotation through the father into the sibling that has room.
        const int tot = m + s_nc, keep = (tot + 1) / 2, give = tot / 2;
        Noeud sib = Neuf(f.n.nat), noeud = Neuf(c.nat);
        if (f.cote == 'D') {
          Tranche(c, keep + 1, m, sib);
          sib.cles.push_back(p.Cle(g_, a));
          Tranche(f.n, 0, s_nc, sib);
          EcrireNoeud(f.bloc, sib);
          PoseClePere(p, a, c.cles[keep]);
          Tranche(c, 0, keep, noeud);
          EcrireNoeud(b, noeud);
          if (!place) {
            w_.cur_bloc = q <= keep ? b : (q == keep + 1 ? p.bloc : f.bloc);
            w_.cur_pos = q <= keep ? q : (q == keep + 1 ? a : q - keep - 1);
          }
        } else {
          const int d = give - s_nc;
          Tranche(f.n, 0, s_nc, sib);
          sib.cles.push_back(p.Cle(g_, a - 1));
          Tranche(c, 0, d - 1, sib);
          EcrireNoeud(f.bloc, sib);
          PoseClePere(p, a - 1, c.cles[d - 1]);
          Tranche(c, d, m, noeud);
          EcrireNoeud(b, noeud);
          if (!place) {
            w_.cur_bloc = q < d ? f.bloc : (q == d ? p.bloc : b);
            w_.cur_pos = q < d ? s_nc + 1 + q : (q == d ? a - 1 : q - d);
          }
        }
        place = true;
        break;
      }
      // Split: the left half keeps h - 1 keys, the right half (a new block) h, the middle key
      // goes up to the father.
      std::uint32_t rb = CreeNoeud();
      Noeud droite = Neuf(c.nat);
      Tranche(c, h, m, droite);
      EcrireNoeud(rb, droite);
      Noeud gauche = Neuf(c.nat);
      Tranche(c, 0, h - 1, gauche);
      EcrireNoeud(b, gauche);
      std::string milieu(c.cles[h - 1]);
      bool pere_plein = p.Nc() == m - 1;
      if (!place) {
        if (q < h) {
          w_.cur_bloc = b;
          w_.cur_pos = q;
        } else if (q > h) {
          w_.cur_bloc = rb;
          w_.cur_pos = q - h;
        } else {
          w_.cur_bloc = pere_plein ? 0 : p.bloc;
          w_.cur_pos = pere_plein ? 0 : a;
        }
        place = true;
      }
      ++w_.h.noeuds;
      if (!pere_plein) {
        InserePere(p, a, milieu, rb);
        break;
      }
      b = p.bloc;
      n = DecodeNoeud(p.V(g_));
      k = std::move(milieu);
      pd = rb;
      q = a;
    }
  }
  ++w_.h.cles;
  if (w_.cur_bloc == 0) {
    ins_cherche_.assign(sk);
    if (SBA(ins_cherche_, g_.Sk()).e == 0) Erreur(ErreurBa::CleInsereeIntrouvable);
  }
  cle.assign(sk, 0, static_cast<std::size_t>(g_.lc));
}

}  // namespace ky::treebase

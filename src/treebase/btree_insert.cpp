// Insertion of one entry (user key + data-record number). A full node first shifts entries
// into a sibling that has room, through the father; only when the chosen sibling is full is
// the node split, its middle key going up one level. The tree's cursor ends on the new entry.
#include <array>
#include <cstring>

#include "platform/base/cp1252.h"
#include "treebase/btree.h"

namespace ky::treebase {

void Moteur::EcrireMorceaux(std::uint32_t b, char nat, std::initializer_list<Morceau> runs) {
  int len = 0;
  for (const Morceau& r : runs) len += r.n;
  const int nc = (len - 3) / g_.k;
  if (len < 3 || (len - 3) % g_.k != 0 || nc > g_.m - 1) {
    throw ErreurArbre{0, "noeud trop plein", 0};
  }
  Tampon t;
  char* out = EcrireEnPlace(b);
  const bool en_place = out != nullptr;
  if (!en_place) out = t.data();
  // The runs never lie in the block written: they are copies (the overfull node, the
  // sibling and the father as read).
  char* at = out;
  for (const Morceau& r : runs) {
    std::memcpy(at, r.p, static_cast<std::size_t>(r.n));
    at += r.n;
  }
  std::memset(out + len, '\0', static_cast<std::size_t>(g_.l - len));
  Ecrit3(out + g_.l, 0);
  out[g_.l + 3] = nat;
  Ecrit3(out + g_.l + 4, static_cast<std::uint32_t>(nc));
  std::memset(out + g_.l + 7, ' ', static_cast<std::size_t>(kBloc - g_.l - 7));
  if (!en_place) Ecrire(b, t);
  // Made of checked nodes' keys and pointers in the engine's order: what the check looks for.
  MarqueSain(b, true);
}

std::uint32_t Moteur::CreeNoeud() {
  std::uint32_t e = AllocNoeud();
  Noeud n;
  n.nat = ' ';
  Tampon t;
  EncodeNoeud(g_, n, t);
  Ecrire(e, t);
  return e;
}

Moteur::Frere Moteur::RechFrere(const Pere& p, char rempli, bool feuille, bool decode) {
  int a = p.ppere;
  int ncf = p.Nc();
  // A sibling lies at the node's level: a leaf beside a leaf, an inner node beside an inner
  // node, never the node itself. Read where the record-file service holds it when it can: only
  // the sibling chosen is copied.
  auto vue = [&](std::uint32_t b, Tampon& t) {
    Vue v = LireVueDescente(b, t, 0);
    if (v.nat != (feuille ? 'F' : 'N') || b == p.Ptr(g_, a - 1)) {
      Endommage("frère de niveau incohérent"_cp, b);
    }
    return v;
  };
  Frere f;
  auto garde = [&](const Vue& v) {
    f.nc = v.nc;
    f.nat = v.nat;
    if (decode) f.n = DecodeNoeud(v);
    if (v.p != f.t.data()) std::memcpy(f.t.data(), v.p, f.t.size());
  };
  if (a == ncf + 1 || a == 1) {
    if (a == ncf + 1 && ncf == 0) Erreur(ErreurBa::PereSansCle);
    f.bloc = a == 1 ? p.Ptr(g_, a) : p.Ptr(g_, a - 2);
    f.cote = a == 1 ? 'D' : 'G';
    garde(vue(f.bloc, f.t));
    return f;
  }
  // Both siblings are read and checked; only the one chosen is kept.
  const std::uint32_t bg = p.Ptr(g_, a - 2), bd = p.Ptr(g_, a);
  Tampon td;
  Vue vg = vue(bg, f.t);
  const Vue vd = vue(bd, td);
  // The right one read from the disk may have taken the left one's place in the service's
  // memory: the left one is then read again, into its own copy.
  if (vd.p == td.data() && vg.p != f.t.data()) vg = LireVue(bg, f.t);
  const bool gauche = rempli == 'P' ? vg.nc < vd.nc : vg.nc > vd.nc;
  f.bloc = gauche ? bg : bd;
  f.cote = gauche ? 'G' : 'D';
  garde(gauche ? vg : vd);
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
  if (w_.h.cles == 0) {
    PremiereCle(sk, primaire);
  } else {
    if (bloc_tampon_ != r.b) Erreur(ErreurBa::FeuilleNonLue);
    // Taking a number reads the file only when freed numbers wait in it: else the leaf the
    // search found is still where the service holds it, as checked.
    const bool feuille_lue = r.feuille.p != nullptr && (!primaire || w_.h.tete_enr == 0);
    if (primaire) AllocEnr();
    std::uint32_t b = r.b;
    Tampon tb;
    Vue v = feuille_lue ? r.feuille : LireVueDescente(b, tb, w_.h.niveaux);
    if (v.nc < g_.m - 1) {
      InsereDansFeuille(b, r.pos, v.nc, sk, tb);
    } else {
      Deborde(b, r.pos, v, sk);
    }
  }
  ++w_.h.cles;
  if (w_.cur_bloc == 0) {
    ins_cherche_.assign(sk);
    if (SBA(ins_cherche_, g_.Sk()).e == 0) Erreur(ErreurBa::CleInsereeIntrouvable);
  }
  cle.assign(sk, 0, static_cast<std::size_t>(g_.lc));
}

void Moteur::PremiereCle(const std::string& sk, bool primaire) {
  OublieIndice(nf_);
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
}

void Moteur::InsereDansFeuille(std::uint32_t b, int q, int nc, const std::string& sk, Tampon& tb) {
  // The leaf has room: the keys from q on move one place right, in the block itself, where the
  // record-file service holds it back when it can.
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
}

// The overfull node of an insertion as it climbs the tree. The nodes are handled as the bytes of
// their key-and-pointer areas (P0 K1 P1 ... Kn Pn): any run of keys with the pointers around
// them is one run of bytes, and a node is written from a few runs.
struct Moteur::Debord {
  Debord(const Geometrie& geometrie, std::size_t largeur) : g(geometrie), lk(largeur) {}
  const Geometrie& g;
  std::size_t lk;       // width of a stored key
  std::uint32_t b = 0;  // the full node
  int q = 0;            // where the entry going up goes in it
  int niveau = 0;       // its level
  Tampon nt;            // the full node, as read
  char nat = 0;
  std::array<char, kLcMax + 3> kbuf;       // the entry going up: the new key, then a middle key
  std::uint32_t pd = 0;                    // and its right pointer
  bool place = false;                      // the cursor is set
  std::array<char, kBloc + kLcMax + 6> c;  // the overfull node, M keys, as bytes

  // c made of the full node with the entry going up at q.
  void Remplit() {
    const int from = g.Cle(q), end = g.Ptr(g.m - 1) + 3;
    std::memcpy(c.data(), nt.data(), static_cast<std::size_t>(from));
    std::memcpy(c.data() + from, kbuf.data(), lk);
    Ecrit3(c.data() + from + lk, pd);
    std::memcpy(c.data() + from + g.k, nt.data() + from, static_cast<std::size_t>(end - from));
  }
  char* En(int i) { return c.data() + g.Ptr(i); }  // pointer i (from 0) of c
  Morceau Tranche(int from, int to) {              // keys [from, to) of c, pointers [from, to]
    return Morceau{En(from), g.Ptr(to) + 3 - g.Ptr(from)};
  }
  Morceau CleC(int i) {  // key i (from 0) of c
    return Morceau{c.data() + g.Cle(i + 1), static_cast<int>(lk)};
  }
};

void Moteur::Deborde(std::uint32_t b, int q, const Vue& v, const std::string& sk) {
  // Keys move between nodes: the leaf a search last reached may bound other keys now.
  OublieIndice(nf_);
  // Overflow: the entry (k, pd) goes at q of the full node b.
  Debord d{g_, sk.size()};
  std::memcpy(d.nt.data(), v.p, d.nt.size());
  d.nat = v.nat;
  std::memcpy(d.kbuf.data(), sk.data(), sk.size());
  d.b = b;
  d.q = q;
  d.niveau = w_.h.niveaux;
  for (;;) {
    d.Remplit();
    if (d.nat == 'U' || d.nat == 'R') {
      CoupeRacine(d);
      return;
    }
    // The father is read, not decoded: a rotation changes one of its keys, a split adds
    // one, both in place where the update holds its block.
    Pere p = PereDe(std::string_view(d.nt.data() + g_.Cle(1), d.lk), d.b, d.niveau);
    const bool feuille = d.nat == 'U' || d.nat == 'F';
    Frere f = RechFrere(p, 'P', feuille, false);
    if (f.nc < g_.m - 1) {
      TourneVersFrere(d, p, f);
      return;
    }
    if (!Coupe(d, p)) return;
  }
}

void Moteur::CoupeRacine(Debord& d) {
  // Split of the root: the right half takes the first new block, the new root the second.
  const int m = g_.m, h = m / 2, q = d.q;
  const std::uint32_t b = d.b;
  const char moitie = d.nat == 'U' ? 'F' : 'N';
  std::uint32_t rb = CreeNoeud();
  EcrireMorceaux(rb, moitie, {d.Tranche(h, m)});
  std::uint32_t nb = CreeNoeud();
  char pb[3], prb[3];
  Ecrit3(pb, b);
  Ecrit3(prb, rb);
  EcrireMorceaux(nb, 'R', {Morceau{pb, 3}, d.CleC(h - 1), Morceau{prb, 3}});
  EcrireMorceaux(b, moitie, {d.Tranche(0, h - 1)});
  if (!d.place) {
    w_.cur_bloc = q < h ? b : (q == h ? nb : rb);
    w_.cur_pos = q < h ? q : (q == h ? 1 : q - h);
    d.place = true;
  }
  w_.h.noeuds += 2;
  w_.h.racine = static_cast<std::int32_t>(nb);
  ++w_.h.niveaux;
}

void Moteur::TourneVersFrere(Debord& d, const Pere& p, const Frere& f) {
  // Rotation through the father into the sibling that has room.
  const int m = g_.m, q = d.q, a = p.ppere, s_nc = f.nc;
  const std::uint32_t b = d.b;
  const std::size_t lk = d.lk;
  const Morceau tout_f{f.t.data(), g_.Ptr(s_nc) + 3};
  const int tot = m + s_nc, keep = (tot + 1) / 2, give = tot / 2;
  if (f.cote == 'D') {
    EcrireMorceaux(f.bloc, f.nat,
                   {d.Tranche(keep + 1, m), Morceau{p.t.data() + g_.Cle(a), g_.Sk()}, tout_f});
    PoseClePere(p, a, std::string_view(d.CleC(keep).p, lk));
    EcrireMorceaux(b, d.nat, {d.Tranche(0, keep)});
    if (!d.place) {
      w_.cur_bloc = q <= keep ? b : (q == keep + 1 ? p.bloc : f.bloc);
      w_.cur_pos = q <= keep ? q : (q == keep + 1 ? a : q - keep - 1);
    }
  } else {
    const int dd = give - s_nc;
    EcrireMorceaux(f.bloc, f.nat,
                   {tout_f, Morceau{p.t.data() + g_.Cle(a - 1), g_.Sk()}, d.Tranche(0, dd - 1)});
    PoseClePere(p, a - 1, std::string_view(d.CleC(dd - 1).p, lk));
    EcrireMorceaux(b, d.nat, {d.Tranche(dd, m)});
    if (!d.place) {
      w_.cur_bloc = q < dd ? f.bloc : (q == dd ? p.bloc : b);
      w_.cur_pos = q < dd ? s_nc + 1 + q : (q == dd ? a - 1 : q - dd);
    }
  }
  d.place = true;
}

bool Moteur::Coupe(Debord& d, const Pere& p) {
  // Split: the left half keeps h - 1 keys, the right half (a new block) h, the middle key goes
  // up to the father.
  const int m = g_.m, h = m / 2, q = d.q, a = p.ppere;
  const std::uint32_t b = d.b;
  std::uint32_t rb = CreeNoeud();
  EcrireMorceaux(rb, d.nat, {d.Tranche(h, m)});
  EcrireMorceaux(b, d.nat, {d.Tranche(0, h - 1)});
  std::memcpy(d.kbuf.data(), d.CleC(h - 1).p, d.lk);  // the middle key
  const std::string_view milieu(d.kbuf.data(), d.lk);
  bool pere_plein = p.nc == m - 1;
  if (!d.place) {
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
    d.place = true;
  }
  ++w_.h.noeuds;
  if (!pere_plein) {
    InserePere(p, a, milieu, rb);
    return false;
  }
  // The father is full too: the middle key goes into it, with the new block on its right.
  d.b = p.bloc;
  d.nt = p.t;
  d.nat = p.nat;
  d.pd = rb;
  d.q = a;
  --d.niveau;
  return true;
}

}  // namespace ky::treebase

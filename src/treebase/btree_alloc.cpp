// The two allocators that live inside a ".Dab" file: the free-node chain (blocks for nodes and
// free-record blocks) and, in a primary tree, the stack of freed data-record numbers.
#include "platform/base/cp1252.h"
#include "treebase/btree.h"

namespace ky::treebase {

namespace {

bool Libre(const Tampon& t, const Geometrie& g) { return t[g.l + 3] == '\0'; }

}  // namespace

// Shows the next record number without taking it: the last one in the head block or, when none is
// free, cles + 1, since the numbers in use are then exactly 1 to cles.
std::int32_t Moteur::ProchainEnr() {
  if (w_.h.nature != 'P') Erreur(ErreurBa::AllocationSecondaire);
  std::uint32_t h = static_cast<std::uint32_t>(w_.h.tete_enr);
  if (h == 0) return w_.h.cles + 1;
  if (h < 2 || h > static_cast<std::uint32_t>(w_.nb_blocs))
    Endommage("pointeur hors du fichier", h);
  Tampon t;
  Lire(h, t);
  std::uint32_t nc = Lit3(t.data() + g_.l + 4);
  if (!Libre(t, g_) || nc < 1 || nc > static_cast<std::uint32_t>(g_.CapEnr())) {
    Endommage("bloc d'enregistrements libres invalide", h);
  }
  std::int32_t e = static_cast<std::int32_t>(Lit3(t.data() + 3 * (nc - 1)));
  if (e < 1) Endommage("bloc d'enregistrements libres invalide", h);
  return e;
}

// With an empty stack nothing is changed here: until cles goes up, another call returns the same
// number.
std::int32_t Moteur::AllocEnr() {
  std::int32_t e = ProchainEnr();  // checks the nature and the head block
  std::uint32_t h = static_cast<std::uint32_t>(w_.h.tete_enr);
  if (h == 0) return e;
  Tampon t;
  Lire(h, t);
  std::uint32_t nc = Lit3(t.data() + g_.l + 4) - 1;
  std::uint32_t nea = Lit3(t.data() + g_.l);
  if (nea == 1 || nea > static_cast<std::uint32_t>(w_.nb_blocs)) {
    Endommage("chaîne des enregistrements libres invalide"_cp, h);
  }
  Ecrit3(t.data() + g_.l + 4, nc);
  Ecrire(h, t);
  if (nc == 0) {
    w_.h.tete_enr = static_cast<std::int32_t>(nea);
    SupNoeud(h);
  }
  return e;
}

void Moteur::SupEnr(std::int32_t e) {
  if (w_.h.nature != 'P') Erreur(ErreurBa::LiberationSecondaire);
  if (e == 0) Erreur(ErreurBa::LiberationNumero);
  VerifieNo(e);
  std::uint32_t h = static_cast<std::uint32_t>(w_.h.tete_enr);
  Tampon t;
  std::uint32_t b = h;
  std::uint32_t nc = 0;
  if (h != 0) {
    if (h < 2 || h > static_cast<std::uint32_t>(w_.nb_blocs))
      Endommage("pointeur hors du fichier", h);
    Lire(h, t);
    nc = Lit3(t.data() + g_.l + 4);
    if (!Libre(t, g_) || nc > static_cast<std::uint32_t>(g_.CapEnr())) {
      Endommage("bloc d'enregistrements libres invalide", h);
    }
  }
  // No head block, or a full one: the new block links to the old head. With head 7 full and block
  // 12 allocated, 12 points to 7 and starts with one number.
  if (h == 0 || nc == static_cast<std::uint32_t>(g_.CapEnr())) {
    b = AllocNoeud();
    EncodeLibre(g_, h, t);
    nc = 0;
    w_.h.tete_enr = static_cast<std::int32_t>(b);
  }
  ++nc;
  Ecrit3(t.data() + 3 * (nc - 1), static_cast<std::uint32_t>(e));
  // AllocEnr lowers only the count, so numbers already given out may still lie after the new top.
  std::fill(t.begin() + 3 * nc, t.begin() + g_.l, '\0');
  Ecrit3(t.data() + g_.l + 4, nc);
  std::fill(t.begin() + g_.l + 7, t.end(), ' ');
  Ecrire(b, t);
}

std::uint32_t Moteur::AllocNoeud() {
  std::uint32_t e = static_cast<std::uint32_t>(w_.h.tete_noeuds);
  if (e < 2 || e > static_cast<std::uint32_t>(w_.nb_blocs) + 1)
    Endommage("pointeur hors du fichier", e);
  Tampon t;
  Lire(e, t);
  std::uint32_t nea = Lit3(t.data() + g_.l);
  // Taking a block that is not free would overwrite a live node or a list of free records.
  if (!Libre(t, g_) || nea == 1 || nea == e || nea > static_cast<std::uint32_t>(w_.nb_blocs)) {
    Endommage("chaîne des blocs libres invalide"_cp, e);
  }
  // A zero link marks the end of the chain. With head 10, block 10 is handed out, still to be
  // written by the caller, and 11 becomes the head, written as NULs so that the next call reads it
  // as free with no successor.
  if (nea == 0) {
    w_.h.tete_noeuds = static_cast<std::int32_t>(e + 1);
    Tampon z;
    z.fill('\0');
    Ecrire(e + 1, z);
  } else {
    w_.h.tete_noeuds = static_cast<std::int32_t>(nea);
  }
  return e;
}

// The freed block becomes the head, so it is the next one AllocNoeud hands out. Its link is
// encoded before tete_noeuds changes, or it would point to itself.
void Moteur::SupNoeud(std::uint32_t e) {
  Tampon t;
  EncodeLibre(g_, static_cast<std::uint32_t>(w_.h.tete_noeuds), t);
  Ecrire(e, t);
  w_.h.tete_noeuds = static_cast<std::int32_t>(e);
}

}  // namespace ky::treebase

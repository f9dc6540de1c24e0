// The full check of a tree: walks every node from the root, then both free lists, and accounts
// for every block of the file.
#include "treebase/btree_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "treebase/btree.h"

namespace ky::treebase {

namespace {

// Marks each block it reaches in role_, so that Run can end by looking for blocks that no walk has
// claimed. The order of the walks matters: Noeud gathers the record numbers that ListeEnr later
// joins to the free ones, and ChaineLibre finds the end up to which blocks must be accounted for.
// Each step returns an empty string or the first fault, and a fault stops the run.
class Verif {
 public:
  explicit Verif(std::int16_t nf)
      : nf_(nf), m_(Moteur::Instance()), w_(m_.Etat(nf)), g_(m_.Geo(nf)) {}

  std::string Run() {
    // Indexed by block number up to nb_blocs + 1, the furthest place where the free chain may end.
    role_.assign(static_cast<size_t>(w_.nb_blocs) + 2, 0);
    if (w_.h.racine == 0) {
      if (w_.h.niveaux != 0 || w_.h.cles != 0 || w_.h.noeuds != 0)
        return "arbre vide mais compteurs non nuls";
    } else {
      std::string f = Noeud(static_cast<std::uint32_t>(w_.h.racine), 1, std::nullopt, std::nullopt);
      if (!f.empty()) return f;
      if (cles_ != w_.h.cles)
        return "nombre de cles " + std::to_string(cles_) + " au lieu de " +
               std::to_string(w_.h.cles);
      if (noeuds_ != w_.h.noeuds)
        return "nombre de noeuds " + std::to_string(noeuds_) + " au lieu de " +
               std::to_string(w_.h.noeuds);
    }
    std::string f = ChaineLibre();
    if (!f.empty()) return f;
    f = ListeEnr();
    if (!f.empty()) return f;
    for (std::uint32_t b = 2; b < fin_; ++b) {
      if (role_[b] == 0) return "bloc " + std::to_string(b) + " ni dans l'arbre ni libre";
    }
    return {};
  }

 private:
  // Role 1 is the tree, 2 the free-node chain, 3 the free-record list. Refusing a block already
  // claimed is also what ends the walks when pointers form a cycle.
  std::string Prend(std::uint32_t b, int role) {
    if (b < 2 || b > static_cast<std::uint32_t>(w_.nb_blocs))
      return "bloc " + std::to_string(b) + " hors du fichier";
    if (role_[b] != 0) return "bloc " + std::to_string(b) + " atteint deux fois";
    role_[b] = role;
    return {};
  }

  // lo and hi are the separators on either side of this subtree, both exclusive; the root has
  // none.
  std::string Noeud(std::uint32_t b, int depth, std::optional<std::string> lo,
                    std::optional<std::string> hi) {
    std::string f = Prend(b, 1);
    if (!f.empty()) return f;
    Tampon t;
    m_.LireBlocBrut(nf_, b, t);
    std::string ici = "noeud " + std::to_string(b) + ": ";
    char nat = t[g_.l + 3];
    int nc = static_cast<int>(Lit3(t.data() + g_.l + 4));
    bool racine = depth == 1, feuille = depth == w_.h.niveaux;
    // The nature must follow from the depth, which forces all leaves onto the last level: with
    // niveaux = 3 the letters are R, N, F from the root down, with niveaux = 1 a lone U.
    char attendu = racine ? (feuille ? 'U' : 'R') : (feuille ? 'F' : 'N');
    if (nat != attendu) return ici + "nature " + std::string(1, nat) + " au lieu de " + attendu;
    if (Lit3(t.data() + g_.l) != 0) return ici + "NEA non nul";
    // Has to come before the loops below, which compute offsets from nc. Only the root may go
    // below the minimum, down to one key.
    if (nc > g_.m - 1 || nc < (racine ? 1 : g_.MinCles()))
      return ici + "nombre de cles " + std::to_string(nc);
    for (int i = g_.Ptr(nc) + 3; i < g_.l; ++i) {
      if (t[i] != '\0') return ici + "case libre non nulle";
    }
    for (int i = g_.l + 7; i < kBloc; ++i) {
      if (t[i] != ' ') return ici + "fin de bloc non blanche";
    }
    std::vector<std::string> cles;
    for (int i = 1; i <= nc; ++i) cles.emplace_back(t.data() + g_.Cle(i), g_.Sk());
    for (int i = 0; i < nc; ++i) {
      // A stored key includes its record number, so two entries with the same user key still
      // differ and the strict order can hold.
      if (i > 0 && !(cles[i - 1] < cles[i])) return ici + "cles hors d'ordre";
      if (lo && !(*lo < cles[i])) return ici + "cle sous la borne du pere";
      if (hi && !(cles[i] < *hi)) return ici + "cle au-dessus de la borne du pere";
      // Inner nodes hold entries of their own, not copies of leaf keys, so their numbers count
      // too.
      enr_.push_back(static_cast<std::int32_t>(Lit3(cles[i].data() + g_.lc)));
    }
    cles_ += nc;
    ++noeuds_;
    for (int i = 0; i <= nc; ++i) {
      std::uint32_t p = Lit3(t.data() + g_.Ptr(i));
      if (feuille) {
        if (p != 0) return ici + "pointeur non nul dans une feuille";
        continue;
      }
      // With two keys the three children lie in (lo, cles[0]), (cles[0], cles[1]) and (cles[1],
      // hi).
      std::optional<std::string> l = i == 0 ? lo : std::optional<std::string>(cles[i - 1]);
      std::optional<std::string> h = i == nc ? hi : std::optional<std::string>(cles[i]);
      f = Noeud(p, depth + 1, l, h);
      if (!f.empty()) return f;
    }
    return {};
  }

  std::string ChaineLibre() {
    std::uint32_t b = static_cast<std::uint32_t>(w_.h.tete_noeuds);
    Tampon t;
    for (;;) {
      // Tested before Prend, which would refuse this block as outside the file.
      if (b == static_cast<std::uint32_t>(w_.nb_blocs) + 1) {
        fin_ = b;  // never written yet: reads as NUL
        return {};
      }
      std::string f = Prend(b, 2);
      if (!f.empty()) return "chaine libre: " + f;
      m_.LireBlocBrut(nf_, b, t);
      std::uint32_t nea = Lit3(t.data() + g_.l);
      // The other form of the end: a block already written as NULs, as AllocNoeud leaves it.
      if (nea == 0) {
        if (std::any_of(t.begin(), t.end(), [](char c) { return c != '\0'; })) {
          return "fin de chaine " + std::to_string(b) + " non vierge";
        }
        fin_ = b;
        return {};
      }
      if (t[g_.l + 3] != '\0' || Lit3(t.data() + g_.l + 4) != 0 ||
          std::any_of(t.begin(), t.begin() + g_.l, [](char c) { return c != '\0'; }) ||
          std::any_of(t.begin() + g_.l + 7, t.end(), [](char c) { return c != ' '; })) {
        return "bloc libre " + std::to_string(b) + " mal forme";
      }
      b = nea;
    }
  }

  std::string ListeEnr() {
    std::uint32_t b = static_cast<std::uint32_t>(w_.h.tete_enr);
    if (w_.h.nature != 'P' && b != 0)
      return "liste d'enregistrements libres dans un arbre secondaire";
    Tampon t;
    std::vector<std::int32_t> libres;
    bool tete = true;
    while (b != 0) {
      std::string f = Prend(b, 3);
      if (!f.empty()) return "liste d'enregistrements libres: " + f;
      m_.LireBlocBrut(nf_, b, t);
      std::uint32_t nc = Lit3(t.data() + g_.l + 4);
      if (t[g_.l + 3] != '\0' || nc < 1 || nc > static_cast<std::uint32_t>(g_.CapEnr())) {
        return "bloc d'enregistrements libres " + std::to_string(b) + " mal forme";
      }
      // SupEnr adds a block only when the head is full and AllocEnr takes numbers only from the
      // head, so the blocks behind it stay full.
      if (!tete && nc != static_cast<std::uint32_t>(g_.CapEnr())) {
        return "bloc d'enregistrements libres " + std::to_string(b) + " non plein";
      }
      tete = false;
      for (std::uint32_t i = 0; i < nc; ++i)
        libres.push_back(static_cast<std::int32_t>(Lit3(t.data() + 3 * i)));
      b = Lit3(t.data() + g_.l);
    }
    if (w_.h.nature != 'P') return {};
    std::vector<std::int32_t> tous = enr_;
    tous.insert(tous.end(), libres.begin(), libres.end());
    std::sort(tous.begin(), tous.end());
    // Once sorted, the numbers must equal their ranks, so a hole, a duplicate or a zero shows at
    // the first mismatch: 1, 2, 2, 4 fails at rank 3. ProchainEnr relies on this rule when it
    // answers cles + 1.
    for (size_t i = 0; i < tous.size(); ++i) {
      if (tous[i] != static_cast<std::int32_t>(i + 1)) {
        return "numeros d'enregistrement: " + std::to_string(tous[i]) + " au rang " +
               std::to_string(i + 1);
      }
    }
    return {};
  }

  std::int16_t nf_;
  Moteur& m_;
  EtatArbre w_;
  Geometrie g_;
  std::vector<int> role_;
  std::vector<std::int32_t> enr_;
  std::int32_t cles_ = 0, noeuds_ = 0;
  std::uint32_t fin_ = 2;
};

}  // namespace

std::string VerifieArbre(std::int16_t nf) { return Verif(nf).Run(); }

}  // namespace ky::treebase

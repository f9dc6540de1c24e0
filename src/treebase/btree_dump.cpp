// The inside of an open tree as bracket lists, for the B-tree viewer: the header values, the
// two free lists and every node level by level. Only reads the file; a damaged tree is shown
// as it is (counts cut to the order, pointers outside the file or met twice not followed).
#include <algorithm>
#include <unordered_set>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "treebase/btree.h"

namespace ky {

namespace {

// Goes through double, which holds integers exactly up to 2^53, far above the header values, block
// numbers and three-byte record numbers passed here.
std::string Nb(std::int64_t x) { return KyNbCh::ChaineNb(static_cast<double>(x), 0); }

}  // namespace

// LDG holds its values by position: block size, key length, 3, nature, order, levels, keys, nodes,
// root. The key, number and status that Prem gives back are not used.
void KyBa::LectBAGlob(std::int16_t NFB, std::string& LDG, std::string& LNL, std::string& LDL) {
  std::string c;
  std::int32_t e = 0;
  std::int16_t st = 0;
  Prem(NFB, c, e, st);
  treebase::Moteur& m = treebase::Moteur::Instance();
  const treebase::EtatArbre& w = m.Etat(NFB);
  treebase::Geometrie g = m.Geo(NFB);
  BracketListService listes;
  LDG = "[]";
  for (std::int64_t x : {std::int64_t{treebase::kBloc}, std::int64_t{w.h.lc}, std::int64_t{3}}) {
    listes.AdjQList(LDG, Nb(x));
  }
  listes.AdjQList(LDG, std::string(1, w.h.nature));
  for (std::int64_t x : {w.h.ordre, w.h.niveaux, w.h.cles, w.h.noeuds, w.h.racine}) {
    listes.AdjQList(LDG, Nb(x));
  }
  // Both chains end at block 0; a chain longer than the file has a cycle and is cut there.
  const std::int64_t limite = std::int64_t{w.nb_blocs} + 2;
  treebase::Tampon t;
  LNL = "[]";
  std::uint32_t b = static_cast<std::uint32_t>(w.h.tete_noeuds);
  // In a sound file the end block of the chain is listed too: it reads as NUL, so its link is 0
  // and the loop stops after it.
  for (std::int64_t n = 0; b != 0 && n < limite; ++n) {
    listes.AdjQList(LNL, Nb(b));
    m.LireBlocBrut(NFB, b, t);
    b = treebase::Lit3(t.data() + g.l);
  }
  LDL = "[]";
  b = static_cast<std::uint32_t>(w.h.tete_enr);
  for (std::int64_t n = 0; b != 0 && n < limite; ++n) {
    m.LireBlocBrut(NFB, b, t);
    // A damaged count is cut to what a block can hold, so the loop below stays inside the data
    // area.
    std::uint32_t nc = std::min<std::uint32_t>(treebase::Lit3(t.data() + g.l + 4), g.CapEnr());
    std::string el = "Noeud No " + Nb(b) + " Nos Enregistrements : ";
    for (std::uint32_t i = 0; i < nc; ++i) el += " " + Nb(treebase::Lit3(t.data() + 3 * i));
    listes.AdjQList(LDL, el);
    b = treebase::Lit3(t.data() + g.l);
  }
}

// Walks the tree breadth first: niveau holds the blocks of one level, and their children are
// gathered into suivant. LN gets one list per node, made of a heading and a row in which pointers
// and entries alternate.
void KyBa::LectNoeudsBA(std::int16_t NFB, std::string& LN) {
  treebase::Moteur& m = treebase::Moteur::Instance();
  const treebase::EtatArbre& w = m.Etat(NFB);
  treebase::Geometrie g = m.Geo(NFB);
  BracketListService listes;
  LN = "[]";
  std::vector<std::uint32_t> niveau;
  if (w.h.racine != 0) niveau.push_back(static_cast<std::uint32_t>(w.h.racine));
  std::unordered_set<std::uint32_t> vus(niveau.begin(), niveau.end());
  treebase::Tampon t;
  while (!niveau.empty()) {
    std::vector<std::uint32_t> suivant;
    for (std::uint32_t b : niveau) {
      m.LireBlocBrut(NFB, b, t);
      char nat = t[g.l + 3];
      // Cut to the m - 1 keys a node can hold, which keeps the key and pointer offsets below
      // within the node.
      int nc = static_cast<int>(std::min<std::uint32_t>(treebase::Lit3(t.data() + g.l + 4),
                                                        static_cast<std::uint32_t>(g.m - 1)));
      std::string tete = "[Noeud" + KyNbCh::TexteNb(b) + " Nature " + std::string(1, nat) +
                         " Nb Clés"_cp + KyNbCh::TexteNb(nc) + "]";
      std::string ligne = "|" + KyNbCh::TexteNb(treebase::Lit3(t.data() + g.Ptr(0))) + " |";
      for (int i = 1; i <= nc; ++i) {
        std::string_view cle(t.data() + g.Cle(i), static_cast<size_t>(g.lc));
        cle = TrimEndView(cle, kBlank);
        std::string texte;
        for (char ch : cle) {
          auto u = static_cast<unsigned char>(ch);
          // Control bytes and 255 are written as ß, the decimal code and a blank, so byte 10 shows
          // as ß10.
          if (u < 32 || u == 255) {
            texte += "ß"_cp + std::to_string(u) + " ";
          } else {
            texte += ch;
          }
        }
        ligne += " " + texte + KyNbCh::TexteNb(treebase::Lit3(t.data() + g.Cle(i) + g.lc)) + " |" +
                 KyNbCh::TexteNb(treebase::Lit3(t.data() + g.Ptr(i))) + " |";
      }
      listes.AdjQList(tete, ligne);
      listes.AdjQList(LN, tete);
      for (int i = 0; i <= nc; ++i) {
        std::uint32_t p = treebase::Lit3(t.data() + g.Ptr(i));
        // The zero pointers of leaves fail the range test, so the nature need not be looked at.
        // The insertion succeeds only the first time a block is met, so the walk ends even when
        // damaged pointers form a cycle.
        if (p >= 2 && p <= static_cast<std::uint32_t>(w.nb_blocs) && vus.insert(p).second) {
          suivant.push_back(p);
        }
      }
    }
    niveau = std::move(suivant);
  }
}

}  // namespace ky

// The menu tree: nodes added from the menu list with their paths, keys, pictures and shortcuts,
// the current node and the groups kept open, and the pictures drawn for the tree.
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "shell/menu/Menu.h"
#include "shell/menu/menu_internal.h"
#include "ui/screen/KYAffichage.h"

namespace ky {

// The pointer itself is returned by reference: GestMenu puts a new list in it for each menu, and
// ArbreMenu then adds the shortcut pictures to that same list.
ImageListRef& ListeImagesMenu() {
  static ImageListRef images = std::make_shared<ImageList>();
  return images;
}

namespace menu {

// A control of that name but of another kind is removed and replaced, because ImageTexte needs a
// picture to draw in.
ControlRef UneImage() {
  ControlRef w = Display::Get().MainWindow();
  ControlRef p = w->Find("UneImage");
  if (!p || p->Kind() != ControlKind::kPicture) {
    if (p) w->Remove(*p);
    p = w->AddNew(ControlKind::kPicture, "UneImage");
    p->visible = false;
  }
  return p;
}

// The new element goes in just before the closing bracket, without reading the list again: "[a,b]"
// and "c" give "[a,b,c]".
void Ajoute(std::string& l, const std::string& x) {
  const std::string element = ListElementText(x);
  if (l == "[]" || l.empty()) {
    l = "[" + element + "]";
  } else {
    l.insert(l.size() - 1, "," + element);
  }
}

// Kept so that a double click in ClicArbreMenu can queue the same number again, this time followed
// by Enter.
std::string& DernierPropose() {
  static std::string number;
  return number;
}

void Propose(const std::string& number) {
  DernierPropose() = number;
  KySaisie().ClavierVirtuel(number, 0, true);
}

}  // namespace menu

PictureRef ImageTexte(const std::string& T, std::int32_t CouleurTexte, std::int32_t CouleurFond) {
  // The same picture serves again at the next menu: drawing one shows the screen.
  static std::map<std::tuple<std::string, std::int32_t, std::int32_t>, PictureRef> drawn;
  // Looking up a new combination creates an empty slot, and `kept` refers to that slot, so the
  // assignment at the end fills the cache.
  PictureRef& kept = drawn[{T, CouleurTexte, CouleurFond}];
  if (kept) return kept;
  ControlRef p = menu::UneImage();
  // Four cells wide ("WWWW"), one line high.
  p->width = KyNbCh::LargeurText(p->font, "WWWW");
  p->height = metrics::kTwipsPerRow;
  KYAffichage aff;
  aff.EffaceImage(*p);
  aff.Rectangle3DTexte(*p, CouleurFond, CouleurTexte, T, 0, 0, p->width, p->height, "", -1, "C");
  // A snapshot is needed because the next picture is drawn in the same control.
  kept = p->Snapshot();
  return kept;
}

// The position found in LChemins serves as the index in LCles, so the two lists must always grow
// together.
std::string CleArbre(const std::string& Chemin) {
  BracketListService bl;
  const EtatMenu& m = Menu();
  const std::int32_t pos = bl.PosListe(m.LChemins, Chemin);
  return pos == 0 ? std::string() : bl.ProList(m.LCles, pos);
}

// For "[0,2]" and "3" the path "[0,2,3]" is looked up, so text that is not a child's number is
// simply not found.
bool EstFils(const std::string& Chemin, const std::string& N) {
  BracketListService bl;
  if (N.empty()) return false;
  return bl.PosListe(Menu().LChemins, bl.ConvList(Chemin, N)) != 0;
}

// Each node enters the tree and the lists before its children, which need its key as their parent.
// LargMax and NbMax accumulate over the whole walk and must be initialised by the first caller,
// while the two counts are set afresh by each call.
void ArbreMenu(const std::string& L, const std::string& Chemin, const std::string& CleParent,
               std::int32_t& LargMax, std::int32_t Indent, std::int32_t& NbMax,
               std::int32_t& NbNoeuds, std::int32_t& NbGroupes) {
  BracketListService bl;
  KyDec kd;
  KYTreeView tv;
  EtatMenu& m = Menu();
  // Checked before the element is read: each level copies its subtree, and the recursion and
  // the tree view's own walks must stay shallow whatever the menu file holds.
  if (bl.NbList(Chemin) > kNiveauxMenu + 1) {
    KyAno().AnoCom("Menu Trop Profond : Plus de @"_cp + std::to_string(kNiveauxMenu) +
                       "@ Niveaux en @" + Chemin.substr(0, 80) + "@",
                   "ArbreMenu");
  }
  if (!bl.EstListe(L)) KyAno().AnoCom("Atome <@" + L + "@> Non Prévu"_cp, "ArbreMenu");

  const std::int32_t count = bl.NbList(L);
  const std::string label = bl.ProList(L, 1);
  const std::string second = bl.ProList(L, 2);
  const bool program = !second.empty() && second[0] == '@';
  // The program "@EntEnt" at "[0,1,1,1]" gets the key "[0,1,1,1,@EntEnt]". ActiveNoeud relies on
  // this form: the last element tells a program from a group, and dropping it gives back the path.
  const std::string key = bl.ConvList(Chemin, second);

  std::int32_t colour = kd.Noir();
  // The root and the first-level groups start expanded, deeper ones collapsed, unless a D
  // attribute says otherwise.
  bool expanded = bl.NbList(Chemin) <= 2;
  std::int32_t next = 3;
  if (next <= count && bl.ProList(L, next) == "#") {
    const std::string attributes = bl.ProList(L, next + 1);
    // With attributes present, the children or the shortcut start at element 5 instead of 3.
    next += 2;
    if (!bl.EstListe(attributes)) {
      KyAno().AnoCom("Atome <@" + attributes + "@> Non Prévu"_cp, "ArbreMenu");
    }
    for (std::int32_t i = 1, n = bl.NbList(attributes); i <= n; ++i) {
      const std::string pair = bl.ProList(attributes, i);
      if (!bl.EstListe(pair)) continue;
      const std::string name = bl.ProList(pair, 1);
      const std::string value = bl.ProList(pair, 2);
      if (name == "C") colour = KySaisie().Couleur(value);
      if (name == "D") expanded = value == "True";
    }
  }

  std::int32_t picture = program ? 2 : 1;
  if (program && next <= count) {
    const std::string shortcut = bl.ProList(L, next);
    if (!shortcut.empty()) {
      // A shortcut must be unique, since GestMenu finds its program by the shortcut's position in
      // the list.
      if (bl.AppList(m.LRaccourcis, shortcut)) {
        KyAno().AnoCom(
            "<@" + shortcut + "@> Pour Programme " + second + "@ Raccourci déja Existant"_cp,
            "ArbreMenu");
      }
      // These three lists are filled together so that one position gives the shortcut, its code
      // and its path.
      menu::Ajoute(m.LRaccourcis, shortcut);
      menu::Ajoute(m.LProgRacc, second);
      menu::Ajoute(m.LChemRacc, Chemin);
      ListeImagesMenu()->Add(ImageTexte(shortcut, kd.Marron(), kd.Blanc()));
      tv.LImageTreeView(ListeImagesMenu());
      // Two fixed pictures come first in the list, so the first shortcut has picture 3.
      picture = bl.NbList(m.LRaccourcis) + 2;
    }
  }

  // GestMenu cuts this text after the first " - " to get the program's title, so the separator
  // must stay the same in both places.
  const std::string text = bl.DerList(Chemin) + " - " + label;
  tv.AjoutNoeud(CleParent, key, text, picture, expanded, colour, !program);
  ControlRef tree = KYTreeView::Arbre();
  const std::int32_t width =
      tree ? KyNbCh::LargeurText(tree->font, text) : KyNbCh::LargeurText(text);
  LargMax = std::max(LargMax, width + Indent);
  menu::Ajoute(m.LChemins, Chemin);
  menu::Ajoute(m.LCles, key);

  NbNoeuds = 1;
  NbGroupes = 0;
  if (program) return;
  NbGroupes = 1;
  // A group of 6 elements whose children start at 5 has 6 - 5 + 1 = 2 children.
  NbMax = std::max(NbMax, count - next + 1);
  // Children are numbered from 1 wherever they start in the list; this number is the one typed in
  // the prompt.
  for (std::int32_t i = next, number = 1; i <= count; ++i, ++number) {
    std::int32_t n = 0, g = 0;
    ArbreMenu(bl.ProList(L, i), bl.ConvList(Chemin, std::to_string(number)), key, LargMax,
              Indent + static_cast<std::int32_t>(KYTreeView::kIndentation), NbMax, n, g);
    NbNoeuds += n;
    NbGroupes += g;
  }
}

void ActiveNoeud(const std::string& Cle, const std::string& Origine) {
  BracketListService bl;
  KYTreeView tv;
  EtatMenu& m = Menu();
  const std::string last = bl.DerList(Cle);
  const std::string path = bl.SansDer(Cle);
  const bool event = Origine == "Evenement";
  if (!last.empty() && last[0] == '@') {
    if (event) {
      // A clicked program is only proposed: its group becomes current and its number is queued, so
      // that Enter then chooses it through EstFils. Chosen in the prompt, its own path becomes
      // current, and GestMenu reads the code from its key.
      menu::Propose(bl.DerList(path));
      m.CheminCourant = bl.SansDer(path);
    } else {
      m.CheminCourant = path;
    }
    return;
  }

  tv.SelectionNoeud(Cle);
  // A click on a collapsed group does not enter it, so the other groups stay open.
  if (!event || tv.NoeudDev(Cle)) {
    // Groups opened before and lying outside the new one close again. A group is outside when
    // its path is not a leading part of the new key, element by element.
    std::int32_t i = 1;
    while (i <= bl.NbList(m.LOuverts)) {
      const std::string open = bl.ProList(m.LOuverts, i);
      std::string lead = bl.SansDer(open);
      // The closing bracket becomes a comma so that whole elements are compared: "[0,2,1," leads
      // "[0,2,1,3,1]" but not "[0,2,10,1]".
      lead.back() = ',';
      if (KyNbCh::Racine(lead, Cle)) {
        ++i;
      } else {
        tv.ReduitNoeud(open);
        // The index stays put here, because the next element moves into the freed position.
        bl.SupList(m.LOuverts, i);
      }
    }
  }
  if (Origine == "GestMenu") tv.DeveloppeNoeud(Cle);
  const bool open = tv.NoeudDev(Cle);
  // A first-level key such as "[0,2,1]" has three elements, so those groups are never listed and
  // never closed by the loop above.
  if (open && bl.NbList(Cle) > 3 && !bl.AppList(m.LOuverts, Cle)) bl.AdjQList(m.LOuverts, Cle);
  if (!event || open) {
    m.CheminCourant = path;
    menu::Propose(last);
  } else {
    // For a clicked group left collapsed, the parent becomes current and the group's own number is
    // proposed; Enter then opens it.
    m.CheminCourant = bl.SansDer(path);
    menu::Propose(bl.DerList(path));
  }
}

}  // namespace ky

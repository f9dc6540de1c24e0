// GestMenu: the menu drawn in the main window (the tree above, the prompt and the key help
// below) and the prompt's rules: function keys, arrows moving the tree's selection, the number of
// an entry of the current group, a shortcut.
#include <algorithm>
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "shell/menu/Menu.h"
#include "shell/menu/menu_internal.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/KYAffichage.h"

namespace ky {
namespace {

// Lines of the prompt area, counted from the surface's last line: the prompt 5 lines above it,
// one empty line, the key help.
constexpr int kPromptFromBottom = 5;

const std::string& KeyHelp() {
  return "F2 Quitter - F1 Entrée Entreprises - F8 Choix de l'Entreprise - Sauvegarde : F9 "
         "Interne"_cp;
}

ControlRef AsControl(const ObjectRef& o) { return std::dynamic_pointer_cast<Control>(o); }

// The main window's tree "Menu", inside the entry surface so that it moves with it.
ControlRef MenuTree() {
  ControlRef w = Display::Get().MainWindow();
  ControlRef tree = w->Find("Menu");
  if (!tree) tree = w->AddNew(ControlKind::kOther, "Menu");
  return tree;
}

void PlaceUnder(const ControlRef& tree, const ControlRef& surface) {
  if (tree->Parent() == surface.get()) return;
  if (Control* parent = tree->Parent()) parent->Remove(*tree);
  surface->Add(tree);
}

// The window's picture "DeplacementMenu" shown right of the prompt: how else to move in the menu.
// Made when the window has none.
ObjectRef MovesPicture() {
  ControlRef w = Display::Get().MainWindow();
  ControlRef p = w->Find("DeplacementMenu");
  if (!p) {
    const std::string& text = "(Flèches ou Souris)"_cp;
    p = w->AddNew(ControlKind::kPicture, "DeplacementMenu");
    p->visible = false;
    p->width = static_cast<double>(text.size()) * metrics::kTwipsPerColumn;
    p->height = metrics::kTwipsPerRow;
    p->Image().PutText(0, 0, text, TextStyle{static_cast<Rgb>(KyDec().GrisFonce())});
  }
  return p;
}

// The prompt: the field "NoChoix" of the entry engine, on line `line` of the surface.
struct Prompt {
  int line = 0;

  void Draw() {
    KySaisie ks;
    ks.AffPos(line, 1);
    std::string description = "[@NRedim,[NoChoix,No Choisi ou Raccourci,A,30,,C]]";
    ks.Mates(description);
    ks.ImageAD("NoChoix", MovesPicture());
  }

  // One edit of the field; TR receives the key that ended it (0 after an abandon).
  void Edit(std::string& text, std::int16_t& TR) { KySaisie().Sai("NoChoix", text, TR, true); }
};

// Lays the menu out: the surface sized for the tree, the prompt and the key help at its bottom,
// the tree filling the rest.
Prompt Layout(const ControlRef& surface, const ControlRef& tree, std::int32_t LargMax,
              std::int32_t NbMax, std::int32_t NbGroupes) {
  KyDec kd;
  KySaisie ks;
  KYAffichage aff;
  Display& d = Display::Get();
  const double line = ks.WinLigne(1);
  // The groups and the largest group, with the prompt area below them.
  double lines = NbGroupes + NbMax + 3 + kPromptFromBottom + 1;
  lines = std::min(lines, std::floor(0.8 * d.ScreenHeight() / line));
  lines = std::max(lines, 3.0 + 2.0 * NbMax);
  // The surface never grows past the window, whose first line shows the caption.
  lines = std::min(lines, std::floor(d.MainWindow()->ScaleHeight() / line));
  aff.Hauteur(*surface, lines * line, true);
  // Room for the tree's expand marks and pictures beside the widest text, and for the key help.
  const double marks = (KYTreeView::kMarkCells + 5) * static_cast<double>(metrics::kTwipsPerColumn);
  const double help = ks.LargeurTexte(KeyHelp()) + ks.WinCol(2);
  aff.Largeur(*surface, std::max(LargMax + marks, help), false);
  if (ControlRef bar = d.MainWindow()->Find("BarreOutils")) bar->visible = true;
  ks.Centrage(kd.KyF(), 0);
  ks.EffaceEcran();

  Prompt prompt;
  prompt.line = ks.NbLigne() - kPromptFromBottom;
  prompt.Draw();
  // One empty line, then the key help in a raised box.
  ks.AffPos(prompt.line + 1, 1);
  std::string keys = "[" + KeyHelp() + "]";
  ks.AffBloc("B", keys, "S", false, false, false);
  const double fin = surface->ScaleHeight() - ks.WinLigne(static_cast<float>(prompt.line - 1));
  aff.Redimension(*surface, 0, static_cast<std::int32_t>(std::max(0.0, fin)), *tree, 1);
  tree->visible = true;
  return prompt;
}

// An arrow moves the tree's selection; the node reached becomes current as a click makes it.
void MoveSelection(std::int16_t tr, const ControlRef& tree) {
  KyDec kd;
  KYTreeView tv;
  const int page = std::max(1, metrics::RowOf(tree->ScaleHeight()) - 1);
  int delta = 0;
  if (tr == kd.FB()) delta = 1;
  if (tr == kd.FH()) delta = -1;
  if (tr == kd.PB()) delta = page;
  if (tr == kd.PH()) delta = -page;
  const std::string key = tv.NoeudVoisin(delta);
  if (key.empty()) return;
  tv.SelectionNoeud(key);
  ActiveNoeud(key, "Evenement");
}

std::string Upper(std::string s) {
  KyNbCh::MinMaj(s);
  return s;
}

}  // namespace

void GestMenu(std::string& P, std::string& ModApp) {
  KyDec kd;
  KySaisie ks;
  KYAffichage aff;
  KYTreeView tv;
  BracketListService bl;
  EtatMenu& m = Menu();

  ControlRef surface = AsControl(kd.KyF());
  if (!surface) KyAno().AnoCom("Pas de Surface d'Affichage pour le Menu", "GestMenu");
  aff.ReduireFeuille(*surface);
  std::string joined;
  ChargeMenu(joined);

  // The image list: groups, programs without a shortcut, then one picture per shortcut.
  ControlRef une = menu::UneImage();
  KyNbCh::AffFont(une->font, surface->font);
  une->font.size *= 2;
  une->font.bold = true;
  ImageListRef& images = ListeImagesMenu();
  images = std::make_shared<ImageList>();
  images->Add(ImageTexte("Menu", kd.Blanc(), kd.Bleu()));
  images->Add(ImageTexte("Prog", kd.Magenta(), kd.Jaune()));
  ControlRef tree = MenuTree();
  tv.DefTreeView(tree, images);
  KyNbCh::AffFont(tree->font, surface->font);
  tree->font.bold = false;
  PlaceUnder(tree, surface);
  m.LChemins = m.LCles = m.LRaccourcis = m.LProgRacc = m.LChemRacc = "[]";

  const std::string whole = ListeMenu(joined);
  std::int32_t fault = 0;
  if (!IsWellFormedList(whole, &fault)) {
    const std::size_t from = static_cast<std::size_t>(std::max(0, fault - 40));
    KyAno().AnoCom("Erreur de Syntaxe dans le Menu @" + kd.NomApp() + ".Men@ vers <@" +
                       whole.substr(from, 60) + "@>",
                   "GestMenu");
  }
  std::int32_t LargMax = 0, NbMax = 0, NbNoeuds = 0, NbGroupes = 0;
  ArbreMenu(whole, "[0]", "", LargMax, static_cast<std::int32_t>(KYTreeView::kIndentation), NbMax,
            NbNoeuds, NbGroupes);
  tv.DeveloppeNoeud(CleArbre("[0]"));

  Prompt prompt = Layout(surface, tree, LargMax, NbMax, NbGroupes);

  // The menu opens on the group of the last choice, the application's first group at first.
  if (CleArbre(m.CheminCourant).empty()) m.CheminCourant = "[0,2]";
  if (CleArbre(m.CheminCourant).empty()) m.CheminCourant = "[0]";
  kd.AppEnCours() = "Menu";
  ActiveNoeud(CleArbre(m.CheminCourant), "GestMenu");
  tv.ArbreFocus();

  std::string text;
  for (;;) {
    std::int16_t TR = 0;
    prompt.Edit(text, TR);
    P.clear();
    // An abandoned entry (a close request) leaves the menu: never ask again, the flag stays set.
    if (EstAbandon(TR)) {
      P = "Sortir";
      return;
    }
    if (TR == kd.F2()) {
      P = "Sortir";
      return;
    }
    if (TR == kd.F1()) {
      P = "EntEnt";
      return;
    }
    if (TR == kd.F8() || (EstRetour(TR) && tv.NoeudRacine(tv.NoeudSelectionne()))) {
      P = "ChoixEnt";
      return;
    }
    if (TR == kd.F9()) {
      P = "SauvInt";
      return;
    }
    if (TR == kd.F10()) {
      P = "SauvDisq";
      return;
    }
    if (EstRetour(TR) || EstAvance(TR)) {
      MoveSelection(TR, tree);
      continue;
    }
    std::string typed = Trim(text);
    if (EstFils(m.CheminCourant, typed)) {
      ActiveNoeud(CleArbre(bl.ConvList(m.CheminCourant, typed)), "GestMenu");
      P = bl.DerList(CleArbre(m.CheminCourant));
      if (P.empty() || P[0] != '@') continue;  // a group became current
      break;
    }
    const std::int32_t shortcut = bl.PosListe(m.LRaccourcis, Upper(typed));
    if (!typed.empty() && shortcut != 0) {
      P = bl.ProList(m.LProgRacc, shortcut);
      m.CheminCourant = bl.ProList(m.LChemRacc, shortcut);
      break;
    }
    // Neither a number of the group shown nor a shortcut of the menu: said on the prompt.
    if (!typed.empty()) {
      KySaisie().MotifRefus("Choix " + typed +
                            " Inconnu : un No du Groupe Affich\xE9 ou un Raccourci du Menu");
    }
    text.clear();
  }

  // A program is chosen: "@code", or "@#Module#program" for a program of another module. Its
  // label is the program's title until the program names itself: a range or option screen never
  // shows the title of the program run before it.
  {
    const std::string texte = tv.TexteNoeud(CleArbre(m.CheminCourant));
    const std::size_t tiret = texte.find(" - ");
    kd.NCE() = tiret == std::string::npos ? texte : texte.substr(tiret + 3);
  }
  P.erase(0, 1);
  ModApp.clear();
  if (!P.empty() && P[0] == '#') {
    P.erase(0, 1);
    const std::size_t k = P.find('#');
    if (k == std::string::npos) {
      KyAno().AnoCom(
          "La Spécification du Nom du Module d'Appel Avant celui du Nom du Programme n'est Pas "
          "Séparée par un Dièse dans @ "_cp +
              P + "@",
          "GestMenu");
    }
    ModApp = P.substr(0, k);
    P = P.substr(k + 1);
  }
  // The next menu opens on the chosen program's group.
  std::string last;
  bl.ExtDerList(m.CheminCourant, last);
}

bool ClicArbreMenu(Control& target, double x, double y, int button, bool double_click) {
  KyDec kd;
  KYTreeView tv;
  ControlRef tree = KYTreeView::Arbre();
  if (!tree || &target != tree.get() || kd.AppEnCours() != "Menu") return false;
  if (button != 1) return true;
  std::string key;
  bool on_mark = false;
  if (!tv.NoeudSous(x, y, key, on_mark)) return true;
  if (on_mark && !double_click) {
    // The expand mark opens or closes the group, as the tree does by itself.
    if (tv.NoeudDev(key)) {
      tv.ReduitNoeud(key);
    } else {
      tv.DeveloppeNoeud(key);
    }
    return true;
  }
  tv.SelectionNoeud(key);
  ActiveNoeud(key, "Evenement");
  if (double_click) KySaisie().ClavierVirtuel(menu::DernierPropose(), kd.CR(), true);
  return true;
}

void MenuEvents::MouseDown(Control& target, double x, double y, int button, bool double_click) {
  if (ClicArbreMenu(target, x, y, button, double_click)) return;
  KySaisieEvents::MouseDown(target, x, y, button, double_click);
}

}  // namespace ky

// The shell's menu: the application's menu file and the system menu file read into one menu list,
// the menu tree drawn from it in the main window's tree "Menu", and the prompt that asks for a
// choice: the number of an entry of the current group, a shortcut, or a function key. Clicks in
// the tree are turned into the same typed input.
//
// Menu files (CP1252 text, read line by line):
//   line 1  the menu name (screen title, KyDec.NomMenu)
//   line 2  the application's main data file (KyDec.FichierPrincipal)
//   line 3  the name of that file (KyDec.NomFichierPrincipal)
//   line 4  ignored
//   line 5+ pieces of the menu list, each trimmed at both ends and joined with no separator.
//           A line beginning with "@code@" is kept (without its prefix) only when the code is
//           the firm-specific application code; "@@" always keeps it.
// The system menu file "../S/Menu/Systeme.Men" from the program directory has no header lines;
// its prefixed lines are always dropped.
//
// Menu elements (bracket lists):
//   group    [label, default number, optional "#" then [[C,colour],[D,True|False]], children...]
//   program  [label, "@"code or "@#Module#program", optional "#" then attributes, shortcut]
// A node's path is its position ("[0]" the root, "[0,2,1]" the first entry of the second group);
// its key is its path followed by its second element (default number or "@" code).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"
#include "platform/screen/control.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky {

// The menu state kept between two menus (bracket lists). CheminCourant is never reset: the menu
// comes back on the group of the last choice.
struct EtatMenu {
  std::string LChemins = "[]";     // the path of every node, parent before children
  std::string LCles = "[]";        // the key of every node, parallel to LChemins
  std::string LRaccourcis = "[]";  // every shortcut, in building order
  std::string LProgRacc = "[]";    // the "@" code of each shortcut's program
  std::string LChemRacc = "[]";    // the path of each shortcut's program entry
  std::string LOuverts = "[]";     // the keys of the expanded groups below the first level
  std::string CheminCourant;       // the path of the current node ("" before the first menu)
};
EtatMenu& Menu();

// Asks for a choice in the menu. P receives a program code without its "@" (and without its
// module), or one of "Sortir", "EntEnt", "ChoixEnt", "SauvInt", "SauvDisq"; ModApp receives the
// module named between two "#" ("" otherwise; unchanged when a function key made the choice).
// An abandoned entry (KyDec.AbandonSaisie set by a close request) returns "Sortir".
void GestMenu(std::string& P, std::string& ModApp);

// Reads both menu files; L receives the joined menu text (the application's elements then the
// system's). Empties LOuverts. A missing application menu file is an anomaly.
void ChargeMenu(std::string& L);
// Reads the remaining lines of the open text channel NF, appends each kept line to L, closes NF.
void LitLignesMenu(std::int16_t NF, std::string& L, const std::string& Code);
// The whole menu list for the joined menu text: the root group "Application <NomMenu>", the
// built-in group of company and system programs, then the joined elements.
std::string ListeMenu(const std::string& joined);
// The group appended when the system menu file does not exist (with its leading ",").
const std::string& GroupeSystemeImplicite();

// The deepest a menu may go below its root: a deeper element is an anomaly.
inline constexpr std::int32_t kNiveauxMenu = 20;

// Adds element L with path Chemin under the tree node CleParent and recurses into its children.
// LargMax keeps the widest node text plus its indentation, NbMax the largest number of children
// of one group; NbNoeuds and NbGroupes return the numbers of nodes and groups of the subtree.
void ArbreMenu(const std::string& L, const std::string& Chemin, const std::string& CleParent,
               std::int32_t& LargMax, std::int32_t Indent, std::int32_t& NbMax,
               std::int32_t& NbNoeuds, std::int32_t& NbGroupes);
// Makes the node of key Cle current. Origine: "GestMenu" (chosen in the prompt) or "Evenement"
// (a click in the tree).
void ActiveNoeud(const std::string& Cle, const std::string& Origine);
// The tree key of the node of that path; "" when there is none.
std::string CleArbre(const std::string& Chemin);
// True when the node of that path has a child numbered N.
bool EstFils(const std::string& Chemin, const std::string& N);
// The window's image list of the menu tree ("ListeImagesMenu"), rebuilt by every menu: 1 the
// groups' picture, 2 the programs' without a shortcut, then one picture per shortcut.
ImageListRef& ListeImagesMenu();
// A picture of T drawn in a box (one line, four cells), in CouleurTexte on CouleurFond.
PictureRef ImageTexte(const std::string& T, std::int32_t CouleurTexte, std::int32_t CouleurFond);

// A mouse button went down on `target` (the main window's events hand every click over): a click
// on a node of the menu tree makes it current ("Evenement") and puts its number in the prompt, a
// click on its expand mark expands or collapses it, a double click also queues Enter. Returns
// false when the click is not for the menu tree (not on it, or no menu on screen).
bool ClicArbreMenu(Control& target, double x, double y, int button, bool double_click);

// The main window's events while the menu is on screen: the entry engine's keys, and clicks in
// the menu tree. The shell may install it, or call ClicArbreMenu from its own events.
class MenuEvents : public KySaisieEvents {
 public:
  void MouseDown(Control& target, double x, double y, int button, bool double_click) override;
};

}  // namespace ky

// KYTreeView: the tree view of the character screen, one tree at a time (the shell's menu tree).
// The tree is drawn into a picture box, one node per line: its indentation, an expand mark ("+"
// collapsed, "-" expanded, nothing for a node without children), its picture from the image list,
// then its text in its colour, bold when asked. The selected node is shown in reverse video
// (in blue while the tree has the focus). The tree scrolls so that the selection stays visible.
//
// The tree state is process-wide: every KYTreeView object works on the tree chosen by the last
// DefTreeView, until SupTreeView. An operation naming a key that is not in the tree does nothing
// (NoeudDev, NoeudRacine and NoeudFeuille answer false).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

// The pictures of a tree, numbered from 1 (the window's image list).
class ImageList : public Object {
 public:
  std::string_view ClassName() const override { return "ImageList"; }
  // Adds a picture at the end; returns its number.
  std::int32_t Add(PictureRef picture);
  void Clear() { images_.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(images_.size()); }
  // Picture number n; nullptr outside 1..Count.
  PictureRef Image(std::int32_t n) const;

 private:
  std::vector<PictureRef> images_;
};
using ImageListRef = std::shared_ptr<ImageList>;

class KYTreeView : public Object {
 public:
  std::string_view ClassName() const override { return "KYTreeView"; }

  // Width of one level of indentation, in twips (three cells).
  static constexpr double kIndentation = 360;
  // Cells taken left of a node's picture by its expand mark and a blank.
  static constexpr int kMarkCells = 2;

  // T becomes the current tree with image list L; all its nodes are removed and T is hidden.
  // A control kept only for its properties cannot be drawn on: a picture box of the same name
  // takes its place in its parent (with its position and size), and T then refers to it.
  void DefTreeView(ControlRef& T, const ImageListRef& L);
  void LImageTreeView(const ImageListRef& L);
  // The current tree is forgotten and T is hidden.
  void SupTreeView(Control& T);
  // Gives the focus to the current tree.
  void ArbreFocus();

  // Adds node CleNoeud under the node CleNoeudPere (a root when that key is blank), with its
  // text, its picture number (0: none), its colour (red + 256 green + 65536 blue) and weight;
  // expanded when ArbreDeveloppe.
  void AjoutNoeud(const std::string& CleNoeudPere, const std::string& CleNoeud,
                  const std::string& Description, std::int32_t NoImage, bool ArbreDeveloppe,
                  std::int32_t Couleur, bool Gras);
  // Expands the ancestors of C and scrolls so that it shows.
  void NoeudVisible(const std::string& C);
  void SelectionNoeud(const std::string& C);
  void ReduitNoeud(const std::string& C);  // "RéduitNoeud"
  void DeveloppeNoeud(const std::string& C);
  bool NoeudDev(const std::string& C) const;
  // True when the text of N equals the text of its root node (a root node, or a node that bears
  // the same text as its root).
  bool NoeudRacine(const std::string& N) const;
  // True when N has no child.
  bool NoeudFeuille(const std::string& N) const;

  // ---- What the character screen adds ------------------------------------------------------
  // The key of the selected node; empty when none.
  std::string NoeudSelectionne() const;
  // The key of the node shown `delta` lines below (above, when negative) the selected one,
  // stopping at the first and last lines; the first line when nothing is selected; empty for
  // an empty tree.
  std::string NoeudVoisin(int delta) const;
  // The node drawn at (x, y), twips of the tree control's inner area: its key, and whether the
  // point is on its expand mark. False when no node is drawn there.
  bool NoeudSous(double x, double y, std::string& cle, bool& sur_marque) const;
  // The text of a node; empty for an unknown key.
  std::string TexteNoeud(const std::string& C) const;
  // Number of lines the tree shows when every expanded node is open (its drawn height).
  std::int32_t NbLignesVisibles() const;
  // Widest drawn line, in twips: indentation, mark, picture and text.
  double LargeurMax() const;
  // The current tree control; nullptr when none.
  static ControlRef Arbre();
  // Draws the current tree again (after its control was shown or changed size). A hidden tree
  // is not drawn: building a tree before showing it costs no drawing.
  void Dessine();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky

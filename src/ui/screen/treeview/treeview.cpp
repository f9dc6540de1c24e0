// The tree of KYTreeView: its nodes, their expansion and selection, and its drawing on the
// persistent image of the tree control.
#include <algorithm>
#include <unordered_map>

#include "platform/base/metrics.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky {
namespace {

// Red is in the low byte and blue in the high one, so 0x800000 is blue at 128 and not a red.
constexpr Rgb kSelectionBack = 0x800000;  // dark blue, the tree having the focus
constexpr Rgb kSelectionIdle = 0xC0C0C0;  // light grey, without the focus

// Parent and children are indexes into TreeState::nodes, not pointers, so they survive the vector
// growing. Nodes are appended and never removed singly, which keeps an index valid until Reset. A
// parent of -1 marks a root.
struct Node {
  std::string key;
  int parent = -1;
  std::vector<int> children;
  std::string text;
  std::int32_t image = 0;
  bool expanded = false;
  Rgb colour = kBlack;
  bool bold = false;
};

struct Line {
  int node;
  int level;
};

// The roots, the children, by_key and the selection all refer to positions in nodes, so they must
// change together. Removing or reordering one node would mean renumbering all of them.
struct TreeState {
  ControlRef control;
  ImageListRef images;
  std::vector<Node> nodes;
  std::vector<int> roots;
  std::unordered_map<std::string, int> by_key;
  int selected = -1;
  bool focus = false;
  int scroll = 0;  // first line drawn

  int Find(const std::string& key) const {
    auto it = by_key.find(key);
    return it == by_key.end() ? -1 : it->second;
  }
  // Leaves control and images alone: DefTreeView assigns new ones after the call, and SupTreeView
  // releases them itself.
  void Reset() {
    nodes.clear();
    roots.clear();
    by_key.clear();
    selected = -1;
    focus = false;
    scroll = 0;
  }
  // The nodes drawn, top to bottom: every root, and the children of every expanded node drawn.
  std::vector<Line> Lines() const {
    std::vector<Line> out;
    // A lambda cannot name itself, so it receives itself as self. The walk puts a parent before
    // its children, in order of addition: an expanded root A with children B and C, B being
    // collapsed over D, gives A at level 0, then B and C at level 1. D is left out. A parent must
    // exist before its child is added, so there are no cycles.
    auto walk = [&](auto& self, int n, int level) -> void {
      out.push_back({n, level});
      const Node& node = nodes[static_cast<std::size_t>(n)];
      if (!node.expanded) return;
      for (int c : node.children) self(self, c, level + 1);
    };
    for (int r : roots) walk(walk, r, 0);
    return out;
  }
  // Answers -1 for a node under a collapsed ancestor as well as for no match, so callers must test
  // before using the result as a line.
  int LineOf(const std::vector<Line>& lines, int node) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].node == node) return static_cast<int>(i);
    }
    return -1;
  }
};

TreeState& State() {
  static TreeState state;
  return state;
}

int IndentCells() { return metrics::ColumnOf(KYTreeView::kIndentation); }

// Cells taken by a node's picture and the blank after it.
int PictureCells(const TreeState& s, const Node& n) {
  if (!s.images) return 0;
  PictureRef p = s.images->Image(n.image);
  // A picture 4 columns wide takes 5 cells. Dessine advances by the same amount, and the two must
  // agree for LargeurMax to match what is drawn.
  return p ? p->cells.Columns() + 1 : 0;
}

}  // namespace

std::int32_t ImageList::Add(PictureRef picture) {
  // The count after the insertion is the picture's number, so the first one added gets 1.
  images_.push_back(std::move(picture));
  return Count();
}

PictureRef ImageList::Image(std::int32_t n) const {
  if (n < 1 || n > Count()) return nullptr;
  return images_[static_cast<std::size_t>(n - 1)];
}

void KYTreeView::DefTreeView(ControlRef& T, const ImageListRef& L) {
  TreeState& s = State();
  if (T && T->Kind() != ControlKind::kPicture && T->Kind() != ControlKind::kWindow) {
    auto pic = std::make_shared<Control>(ControlKind::kPicture, T->Name(), T->Index());
    pic->left = T->left;
    pic->top = T->top;
    pic->width = T->width;
    pic->height = T->height;
    pic->font = T->font;
    // The old control leaves the parent before the new one enters, so two controls of the same
    // name and index are not there together. T still holds the old one during the exchange and is
    // redirected afterwards.
    if (Control* parent = T->Parent()) {
      parent->Remove(*T);
      parent->Add(pic);
    }
    T = pic;
  }
  s.Reset();
  s.control = T;
  // The tree is already empty here, so a control that is still visible is merely blanked by the
  // drawing this triggers. It is hidden next, and nodes added from then on cost no drawing until
  // it is shown.
  LImageTreeView(L);
  if (T) {
    T->visible = false;
    T->ClearImage();
  }
}

void KYTreeView::LImageTreeView(const ImageListRef& L) {
  State().images = L;
  Dessine();
}

void KYTreeView::SupTreeView(Control& T) {
  TreeState& s = State();
  s.Reset();
  s.control.reset();
  s.images.reset();
  T.visible = false;
}

void KYTreeView::ArbreFocus() {
  // The flag stays set until Reset clears it, and it selects the colours of the selected line in
  // Dessine.
  State().focus = true;
  Dessine();
}

void KYTreeView::AjoutNoeud(const std::string& CleNoeudPere, const std::string& CleNoeud,
                            const std::string& Description, std::int32_t NoImage,
                            bool ArbreDeveloppe, std::int32_t Couleur, bool Gras) {
  TreeState& s = State();
  if (s.Find(CleNoeud) >= 0) return;  // a key names one node
  int parent = -1;
  // Blankness is judged on the result of FRD, but the lookup uses the key exactly as passed. An
  // unknown parent drops the node without an error, so parents must be added before their
  // children.
  if (!KyNbCh::FRD(CleNoeudPere).empty()) {
    parent = s.Find(CleNoeudPere);
    if (parent < 0) return;
  }
  Node n;
  n.key = CleNoeud;
  n.parent = parent;
  n.text = Description;
  n.image = NoImage;
  n.colour = Couleur;
  n.bold = Gras;
  // Taken before the insertion, the size is the index the node will get: with three nodes present,
  // the new one is number 3.
  const int id = static_cast<int>(s.nodes.size());
  s.nodes.push_back(std::move(n));
  s.by_key.emplace(CleNoeud, id);
  if (parent < 0) {
    s.roots.push_back(id);
  } else {
    // The parent is looked up by index after push_back, because a reference taken earlier could be
    // left dangling when the vector reallocates.
    s.nodes[static_cast<std::size_t>(parent)].children.push_back(id);
  }
  // Either branch draws once, since DeveloppeNoeud draws by itself. A node may be marked expanded
  // before it has children; they then show as soon as they are added.
  if (ArbreDeveloppe) {
    DeveloppeNoeud(CleNoeud);
  } else {
    Dessine();
  }
}

void KYTreeView::NoeudVisible(const std::string& C) {
  TreeState& s = State();
  int n = s.Find(C);
  if (n < 0) return;
  // The climb starts at the parent, so the node's own expansion is left as it was. Ancestors must
  // be open before Lines is computed, otherwise the node has no line to scroll to.
  for (int p = s.nodes[static_cast<std::size_t>(n)].parent; p >= 0;
       p = s.nodes[static_cast<std::size_t>(p)].parent) {
    s.nodes[static_cast<std::size_t>(p)].expanded = true;
  }
  // Scroll so that the node shows (the selection keeps its own place at the next drawing).
  std::vector<Line> lines = s.Lines();
  int line = s.LineOf(lines, n);
  int rows = s.control ? s.control->Image().Rows() : 0;
  if (line >= 0 && rows > 0) {
    if (line < s.scroll) s.scroll = line;
    if (line >= s.scroll + rows) s.scroll = line - rows + 1;
  }
  Dessine();
}

void KYTreeView::SelectionNoeud(const std::string& C) {
  TreeState& s = State();
  int n = s.Find(C);
  if (n < 0) return;
  s.selected = n;
  NoeudVisible(C);
}

void KYTreeView::ReduitNoeud(const std::string& C) {
  TreeState& s = State();
  int n = s.Find(C);
  if (n < 0) return;
  // Flags of the descendants are kept, so opening this node again restores the subtree as it was.
  s.nodes[static_cast<std::size_t>(n)].expanded = false;
  // A selection hidden by the collapse moves up to the collapsed node.
  for (int p = s.selected >= 0 ? s.nodes[static_cast<std::size_t>(s.selected)].parent : -1; p >= 0;
       p = s.nodes[static_cast<std::size_t>(p)].parent) {
    if (p == n) {
      s.selected = n;
      break;
    }
  }
  Dessine();
}

void KYTreeView::DeveloppeNoeud(const std::string& C) {
  TreeState& s = State();
  int n = s.Find(C);
  if (n < 0) return;
  s.nodes[static_cast<std::size_t>(n)].expanded = true;
  Dessine();
}

bool KYTreeView::NoeudDev(const std::string& C) const {
  const TreeState& s = State();
  int n = s.Find(C);
  return n >= 0 && s.nodes[static_cast<std::size_t>(n)].expanded;
}

bool KYTreeView::NoeudRacine(const std::string& N) const {
  const TreeState& s = State();
  int n = s.Find(N);
  if (n < 0) return false;
  int root = n;
  while (s.nodes[static_cast<std::size_t>(root)].parent >= 0) {
    root = s.nodes[static_cast<std::size_t>(root)].parent;
  }
  return s.nodes[static_cast<std::size_t>(root)].text == s.nodes[static_cast<std::size_t>(n)].text;
}

bool KYTreeView::NoeudFeuille(const std::string& N) const {
  const TreeState& s = State();
  int n = s.Find(N);
  return n >= 0 && s.nodes[static_cast<std::size_t>(n)].children.empty();
}

std::string KYTreeView::NoeudSelectionne() const {
  const TreeState& s = State();
  return s.selected >= 0 ? s.nodes[static_cast<std::size_t>(s.selected)].key : std::string();
}

std::string KYTreeView::NoeudVoisin(int delta) const {
  const TreeState& s = State();
  std::vector<Line> lines = s.Lines();
  if (lines.empty()) return {};
  int line = s.selected >= 0 ? s.LineOf(lines, s.selected) : -1;
  line = line < 0 ? 0 : std::clamp(line + delta, 0, static_cast<int>(lines.size()) - 1);
  return s.nodes[static_cast<std::size_t>(lines[static_cast<std::size_t>(line)].node)].key;
}

bool KYTreeView::NoeudSous(double x, double y, std::string& cle, bool& sur_marque) const {
  const TreeState& s = State();
  // Tested before the conversion, which cuts toward zero and would turn a point slightly outside
  // into row or column 0.
  if (x < 0 || y < 0) return false;
  const int row = static_cast<int>(y / metrics::kTwipsPerRow);
  const int col = static_cast<int>(x / metrics::kTwipsPerColumn);
  std::vector<Line> lines = s.Lines();
  const int line = s.scroll + row;
  if (line >= static_cast<int>(lines.size())) return false;
  const Line& l = lines[static_cast<std::size_t>(line)];
  const Node& n = s.nodes[static_cast<std::size_t>(l.node)];
  const int mark = l.level * IndentCells();
  // The indentation belongs to no node, but there is no limit on the right: a point past the end
  // of the text still finds the node. At level 2, with three cells per level, the mark area is
  // columns 6 and 7. The output arguments are written only when the answer is true.
  if (col < mark) return false;
  cle = n.key;
  sur_marque = col < mark + kMarkCells && !n.children.empty();
  return true;
}

std::string KYTreeView::TexteNoeud(const std::string& C) const {
  const TreeState& s = State();
  int n = s.Find(C);
  return n < 0 ? std::string() : s.nodes[static_cast<std::size_t>(n)].text;
}

std::int32_t KYTreeView::NbLignesVisibles() const {
  return static_cast<std::int32_t>(State().Lines().size());
}

double KYTreeView::LargeurMax() const {
  const TreeState& s = State();
  int widest = 0;
  for (const Line& l : s.Lines()) {
    const Node& n = s.nodes[static_cast<std::size_t>(l.node)];
    // One byte of text counts as one cell. A level 1 node with a 2-column picture and 10
    // characters takes 3 + 2 + 3 + 10 = 18 cells.
    widest = std::max(widest, l.level * IndentCells() + kMarkCells + PictureCells(s, n) +
                                  static_cast<int>(n.text.size()));
  }
  return widest * static_cast<double>(metrics::kTwipsPerColumn);
}

ControlRef KYTreeView::Arbre() { return State().control; }

void KYTreeView::Dessine() {
  TreeState& s = State();
  if (!s.control) return;
  Control& c = *s.control;
  // A hidden tree is drawn by the first operation after it is shown (ArbreFocus, Dessine).
  if (!c.visible) return;
  if (c.ScaleWidth() <= 0 || c.ScaleHeight() <= 0) {
    c.ClearImage();
    return;
  }
  CellBuffer& img = c.Image();
  // The whole image is cleared first, so rows below the last node and the remains of longer texts
  // do not persist.
  img.Clear(BlankCell(c.back_color));
  const int rows = img.Rows();
  std::vector<Line> lines = s.Lines();
  const int sel = s.selected >= 0 ? s.LineOf(lines, s.selected) : -1;
  // The selection has the last word on scrolling: a position set by NoeudVisible for another node
  // is changed here if it would put the selected line out of view.
  if (sel >= 0 && rows > 0) {
    if (sel < s.scroll) s.scroll = sel;
    if (sel >= s.scroll + rows) s.scroll = sel - rows + 1;
  }
  // Brings scroll back after a collapse has shortened the list: 12 lines in 10 rows allow at most
  // 2. The inner max keeps the upper bound from going below 0 when the lines all fit, as clamp
  // requires.
  s.scroll = std::clamp(s.scroll, 0, std::max(0, static_cast<int>(lines.size()) - rows));
  for (int row = 0; row < rows; ++row) {
    const int i = s.scroll + row;
    if (i >= static_cast<int>(lines.size())) break;
    const Line& l = lines[static_cast<std::size_t>(i)];
    const Node& n = s.nodes[static_cast<std::size_t>(l.node)];
    int col = l.level * IndentCells();
    if (!n.children.empty()) {
      img.PutText(col, row, n.expanded ? "-" : "+", TextStyle{kBlack, true});
    }
    // Added for leaves too, so that siblings with and without a mark line up.
    col += kMarkCells;
    if (s.images) {
      if (PictureRef p = s.images->Image(n.image)) {
        // Cropped to its first row, because a taller picture would run over the nodes below.
        img.Blit(p->cells.Crop(0, 0, p->cells.Columns(), 1), col, row);
        col += p->cells.Columns() + 1;
      }
    }
    const int start = col;
    img.PutText(col, row, n.text, TextStyle{n.colour, n.bold});
    if (i == sel) {
      const Rgb back = s.focus ? kSelectionBack : kSelectionIdle;
      // Starts at the text, so the mark and the picture keep their own colours. Get may give no
      // cell, hence the test. Without the focus only the background changes and the node's colour
      // remains.
      for (int k = start; k < start + static_cast<int>(n.text.size()); ++k) {
        if (Cell* cell = img.Get(k, row)) {
          cell->back = back;
          if (s.focus) cell->fore = kWhite;
        }
      }
    }
  }
}

}  // namespace ky

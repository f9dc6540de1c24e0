// Controls of the windows: a tree of named controls (control arrays carry an index), each with
// its position and size in twips of its parent's inner area, visibility, z-order (later children
// lie in front), caption, font, colours and, for picture boxes, a persistent image of cells that
// drawing writes into. Every control is an Object, so that it can be held in the shared context
// and its properties read and written by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/metrics.h"
#include "platform/base/object.h"
#include "platform/screen/cell_buffer.h"

namespace ky {

enum class ControlKind {
  kWindow,     // a top-level window: the main window or a dialog
  kPicture,    // a picture box: draws its persistent image, or its background colour
  kFrame,      // a container filled with its background colour
  kButton,     // a push button showing its caption
  kLabel,      // a caption on a background
  kScrollBar,  // a vertical scroll bar: Min, Max, Valeur
  kHighlight,  // a bar that shows the cells under it in reverse video
  kCaret,      // the caret: not drawn, it places the hardware cursor
  kImage,      // an image (icons, mark models): kept, not drawn
  kOther,      // a control kept for its properties (menu tree, toolbar, on-screen keyboard)
};

class Control;
using ControlRef = std::shared_ptr<Control>;
class EventSink;

// A picture crossing calls by name (Picture properties, clipboard, saved images, page store).
class Picture : public Object {
 public:
  Picture() = default;
  explicit Picture(CellBuffer cells) : cells(std::move(cells)) {}
  std::string_view ClassName() const override { return "Picture"; }
  // Width and height in twips.
  double Width() const { return cells.Columns() * metrics::kTwipsPerColumn; }
  double Height() const { return cells.Rows() * metrics::kTwipsPerRow; }
  CellBuffer cells;

 protected:
  const MemberTable& Members() const override;
};
using PictureRef = std::shared_ptr<Picture>;

class Control : public Object, public std::enable_shared_from_this<Control> {
 public:
  Control(ControlKind kind, std::string name, int index = -1);
  std::string_view ClassName() const override { return "Control"; }

  // --- Identity ---
  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // -1 outside a control array
  std::string Label() const;            // "Choix(1)", "KyP"
  Control* Parent() const { return parent_; }
  int Handle() const { return handle_; }  // window handle (hWnd), unique in the process

  // --- Tree ---
  // Adds a child in front of its siblings; returns it.
  ControlRef Add(ControlRef child);
  // Creates and adds a child.
  ControlRef AddNew(ControlKind kind, std::string name, int index = -1);
  // Removes a child (and its subtree); nothing when it is not a child.
  void Remove(const Control& child);
  const std::vector<ControlRef>& Children() const { return children_; }
  // The first control of that name (case-insensitive) and index in this subtree, self included;
  // index -1 matches a control outside an array. nullptr when there is none.
  ControlRef Find(std::string_view name, int index = -1) const;
  // Loads element `index` of a control array as a copy of element 0 (properties and image,
  // hidden, no children), next to it; an element already loaded is returned as it is.
  ControlRef Load(std::string_view name, int index);
  // Unloads an element loaded at run time (element 0 stays).
  void Unload(std::string_view name, int index);
  // 0 brings the control in front of its siblings, 1 sends it behind them.
  void ZOrder(int position = 0);
  // The top-level window this control belongs to.
  Control* Window();

  // --- Position and size, twips in the parent's inner area ---
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  // Room taken by borders and caption: where the inner area starts inside the control, and
  // the outer size minus the inner size.
  double border_left = 0;
  double border_top = 0;
  double border_width = 0;
  double border_height = 0;
  double ScaleWidth() const { return width - border_width; }
  double ScaleHeight() const { return height - border_height; }
  // Where the inner area of this control starts on the screen, in screen twips.
  double InnerScreenLeft() const;
  double InnerScreenTop() const;
  double ScreenLeft() const;
  double ScreenTop() const;
  // True when the control and all its ancestors are visible.
  bool Showing() const;

  // --- Appearance ---
  bool visible = true;
  bool enabled = true;
  std::string caption;  // CP1252
  Font font;
  Rgb back_color = kWhite;
  Rgb fore_color = kBlack;
  Rgb fill_color = kBlack;
  int draw_width = 1;
  bool auto_size = false;     // a picture set takes its own size (message zone)
  bool insert_caret = false;  // caret only: insert mode
  int window_state = 0;       // windows only: 0 normal, 1 minimised, 2 maximised
  bool has_focus = false;     // buttons only: the one Enter presses, drawn in reverse video
  // Shown on the screen since its image was last cleared (controls of the main window): a
  // surface the user has seen keeps its place when it grows.
  bool seen = false;
  // A child of the main window: its last `still_rows` rows (a form's function-key and status
  // lines) keep their place when the view moves sideways to a field past the screen's edge.
  int still_rows = 0;

  // --- Drawing surface (picture boxes, windows) ---
  double current_x = 0;  // drawing position, twips of the inner area
  double current_y = 0;
  // The persistent image, sized to the inner area in cells (created at first use; a resize
  // keeps the overlapping cells).
  CellBuffer& Image();
  bool HasImage() const { return has_image_; }
  // Drops the persistent image: the control shows its background colour again.
  void ClearImage();
  // Copy of the persistent image (the background colour when there is none).
  PictureRef Snapshot();
  // Puts a picture in the control: the image is cleared to the background colour, then the
  // picture is laid from the top-left corner (auto_size controls take its size first).
  void SetPicture(const Picture* picture);
  // Text measures in the control's font: 120 twips a character of the longest line, 150 a line.
  double TextWidth(std::string_view text) const;
  double TextHeight(std::string_view text = " ") const;

  // --- Other properties kept for the programs (Min, Max, Valeur, Interception, Icon…) ---
  Value Property(std::string_view name) const;
  void SetProperty(std::string_view name, Value value);

  // --- Events of a window ---
  // Receives the events while this window is the active one (dialogs run their own).
  std::shared_ptr<EventSink> sink;

 protected:
  const MemberTable& Members() const override;

 private:
  ControlKind kind_;
  std::string name_;
  int index_;
  int handle_;
  Control* parent_ = nullptr;
  std::vector<ControlRef> children_;
  CellBuffer image_;
  bool has_image_ = false;
  std::map<std::string, Value> properties_;  // folded names
};

// Cells covered by a span of twips: [ColumnOf(x), ColumnOf(x + w)).
struct CellRect {
  int c0 = 0;
  int r0 = 0;
  int c1 = 0;
  int r1 = 0;
  bool Contains(int c, int r) const { return c >= c0 && c < c1 && r >= r0 && r < r1; }
};
CellRect SnapRect(double x, double y, double w, double h);

// Creates a child of `parent` at that place (twips inside the parent), in the parent's back
// colour.
ControlRef PlaceChild(Control& parent, ControlKind kind, const std::string& name, double left,
                      double top, double width, double height);

// A blank cell of the given background.
inline Cell BlankCell(Rgb back) {
  Cell c;
  c.back = back;
  return c;
}

}  // namespace ky

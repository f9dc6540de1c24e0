// The control tree: identity, tree operations, geometry, the persistent image and measures.
#include "platform/screen/control.h"

#include <algorithm>
#include <atomic>

namespace ky {
namespace {

// Keeps the tree of controls, their places and the cell image each can carry. A parent shares
// ownership of its children, and each child points back to its parent; Add and Remove keep both
// sides in step. Positions are relative to the parent's inner area, so screen positions are summed
// up the chain. Image makes or resizes the cells on demand, and Snapshot and SetPicture go through
// it. Handles come from an atomic counter, so controls made on different threads do not share one.
int NextHandle() {
  static std::atomic<int> next{0x10000};
  return next.fetch_add(4);
}

bool SameName(std::string_view a, std::string_view b) { return FoldName(a) == FoldName(b); }

}  // namespace

CellRect SnapRect(double x, double y, double w, double h) {
  CellRect r;
  r.c0 = metrics::ColumnOf(x);
  r.r0 = metrics::RowOf(y);
  // Snaps the far edge itself, not the width, so touching controls leave no gap: one from 0, 180
  // wide, ends at column 2, where its neighbour at 180 begins. A negative width gives an empty
  // rectangle.
  r.c1 = std::max(r.c0, metrics::ColumnOf(x + w));
  r.r1 = std::max(r.r0, metrics::RowOf(y + h));
  return r;
}

Control::Control(ControlKind kind, std::string name, int index)
    : kind_(kind), name_(std::move(name)), index_(index), handle_(NextHandle()) {
  if (kind == ControlKind::kButton || kind == ControlKind::kFrame || kind == ControlKind::kWindow ||
      kind == ControlKind::kScrollBar) {
    back_color = 0xC0C0C0;  // light grey, as buttons and frames are
  }
}

std::string Control::Label() const {
  // A negative index means a control without an index; index 0 is shown, as "(0)".
  if (index_ < 0) return name_;
  return name_ + "(" + std::to_string(index_) + ")";
}

ControlRef Control::Add(ControlRef child) {
  // Leaves the old parent first, so that a control is never in two lists; the parameter keeps it
  // alive meanwhile. Adding it again to the same parent moves it to the end, in front.
  if (child->parent_ != nullptr) child->parent_->Remove(*child);
  child->parent_ = this;
  children_.push_back(child);
  return child;
}

ControlRef Control::AddNew(ControlKind kind, std::string name, int index) {
  return Add(std::make_shared<Control>(kind, std::move(name), index));
}

void Control::Remove(const Control& child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const ControlRef& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  (*it)->parent_ = nullptr;
  // May destroy the control that `child` refers to, so it must not be used after this.
  children_.erase(it);
}

ControlRef Control::Find(std::string_view name, int index) const {
  for (const ControlRef& c : children_) {
    // Searches depth first, each child before its own subtree; the control on which Find is called
    // is not tested.
    if (c->index_ == index && SameName(c->name_, name)) return c;
    if (ControlRef found = c->Find(name, index)) return found;
  }
  return nullptr;
}

ControlRef Control::Load(std::string_view name, int index) {
  if (ControlRef existing = Find(name, index)) return existing;
  // Element 0 serves as the model; without it nothing is made. The model's children are not
  // copied.
  ControlRef model = Find(name, 0);
  if (!model || model->parent_ == nullptr) return nullptr;
  auto copy = std::make_shared<Control>(model->kind_, model->name_, index);
  copy->left = model->left;
  copy->top = model->top;
  copy->width = model->width;
  copy->height = model->height;
  copy->border_left = model->border_left;
  copy->border_top = model->border_top;
  copy->border_width = model->border_width;
  copy->border_height = model->border_height;
  // The new element stays hidden until the caller shows it, whatever the model's state.
  copy->visible = false;
  copy->enabled = model->enabled;
  copy->caption = model->caption;
  copy->font = model->font;
  copy->back_color = model->back_color;
  copy->fore_color = model->fore_color;
  copy->fill_color = model->fill_color;
  copy->draw_width = model->draw_width;
  copy->auto_size = model->auto_size;
  copy->image_ = model->image_;
  copy->has_image_ = model->has_image_;
  copy->properties_ = model->properties_;
  // Added last among the model's siblings, so it is painted over them.
  return model->parent_->Add(copy);
}

void Control::Unload(std::string_view name, int index) {
  // Element 0 stays, since Load copies from it.
  if (index == 0) return;
  ControlRef element = Find(name, index);
  if (element && element->parent_ != nullptr) element->parent_->Remove(*element);
}

void Control::ZOrder(int position) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const ControlRef& c) { return c.get() == this; });
  if (it == siblings.end()) return;
  // This reference keeps the control alive while it is out of the list.
  ControlRef self = *it;
  siblings.erase(it);
  // Children are painted in list order, so position 1 goes to the back and any other value to the
  // front.
  if (position == 1) {
    siblings.insert(siblings.begin(), self);
  } else {
    siblings.push_back(self);
  }
}

Control* Control::Window() {
  Control* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return c;
}

double Control::ScreenLeft() const {
  // A parent at 240 with a border of 120 puts a child at 60 on 420.
  return parent_ == nullptr ? left : parent_->InnerScreenLeft() + left;
}
double Control::ScreenTop() const {
  return parent_ == nullptr ? top : parent_->InnerScreenTop() + top;
}
double Control::InnerScreenLeft() const { return ScreenLeft() + border_left; }
double Control::InnerScreenTop() const { return ScreenTop() + border_top; }

bool Control::Showing() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible) return false;
  }
  return true;
}

CellBuffer& Control::Image() {
  // Images are bounded so that a runaway size cannot take all memory; what lies beyond is not
  // kept (a page of a choice list is 64 rows, a printed page about 100).
  constexpr int kMaxColumns = 1024, kMaxRows = 4096;
  // Measured at each call, so a change of the control's size reaches the image at the next one;
  // pointers to cells must not be kept across calls.
  int columns = std::clamp(metrics::ColumnOf(ScaleWidth()), 0, kMaxColumns);
  int rows = std::clamp(metrics::RowOf(ScaleHeight()), 0, kMaxRows);
  if (!has_image_) {
    image_ = CellBuffer(columns, rows, BlankCell(back_color));
    has_image_ = true;
  } else if (image_.Columns() != columns || image_.Rows() != rows) {
    // Cells already there keep their old background; only the added ones take the current colour.
    image_.Resize(columns, rows, BlankCell(back_color));
  }
  return image_;
}

void Control::ClearImage() {
  seen = false;
  // The next call of Image starts again from blank cells in the current background.
  has_image_ = false;
  image_ = CellBuffer();
}

PictureRef Control::Snapshot() { return std::make_shared<Picture>(Image()); }

void Control::SetPicture(const Picture* picture) {
  if (picture != nullptr && auto_size) {
    // Must come before Image, which takes its size from the control; otherwise the picture would
    // be cut to the old size.
    width = picture->Width() + border_width;
    height = picture->Height() + border_height;
  }
  CellBuffer& image = Image();
  // Wipes the former image, which a smaller picture would leave showing at its edges; with no
  // picture this is all that happens.
  image.Clear(BlankCell(back_color));
  if (picture != nullptr) image.Blit(picture->cells, 0, 0);
}

double Control::TextWidth(std::string_view text) const { return metrics::TextWidth(text); }

double Control::TextHeight(std::string_view text) const { return metrics::TextHeight(text); }

Value Control::Property(std::string_view name) const {
  // Read and written under the folded name, so both sides must fold alike; an unknown name gives
  // an empty value.
  auto it = properties_.find(FoldName(name));
  return it == properties_.end() ? Value{} : it->second;
}

void Control::SetProperty(std::string_view name, Value value) {
  properties_[FoldName(name)] = std::move(value);
}

ControlRef PlaceChild(Control& parent, ControlKind kind, const std::string& name, double left,
                      double top, double width, double height) {
  ControlRef c = parent.AddNew(kind, name);
  c->left = left;
  c->top = top;
  c->width = width;
  c->height = height;
  // Replaces the grey that the constructor gives some kinds.
  c->back_color = parent.back_color;
  return c;
}

}  // namespace ky

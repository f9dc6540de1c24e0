// Members of controls and pictures called by name. A property read is a call without argument;
// a property write is the same call with the new value as its one argument.
#include <cmath>

#include "platform/screen/control.h"

namespace ky {
namespace {

using Getter = std::function<Value(Control&)>;
using Setter = std::function<void(Control&, const Value&)>;

// Registers one name for both directions: a call without argument goes to `get`, a call with one
// goes to `set` and returns an empty Value. Further arguments are ignored. Leaving out `set` makes
// the property read-only, so a write throws KyError rather than being dropped.
void Prop(MemberTable& t, std::string_view name, Getter get, Setter set = nullptr) {
  // The stored function outlives this call, so it captures an owned copy of the name, not the
  // view.
  std::string label(name);
  t.Add(name, [get, set, label](Object& self, std::span<Value> args) -> Value {
    // The cast is unchecked: these entries may only stand in a table that serves Control objects.
    auto& c = static_cast<Control&>(self);
    if (args.empty()) return get(c);
    if (!set) throw KyError(kErrBadArgument, "Property " + label + " is read-only", "Control");
    set(c, args[0]);
    return {};
  });
}

// `field` is a pointer to member, so one template serves double and narrower fields. Reads always
// give a double; writes convert back to the field's own type. `decltype(c.*field)` is a reference
// type, which is why the reference is stripped before the cast.
template <class Field>
void Number(MemberTable& t, std::string_view name, Field field) {
  Prop(
      t, name, [field](Control& c) -> Value { return static_cast<double>(c.*field); },
      [field](Control& c, const Value& v) {
        c.*field = static_cast<std::remove_reference_t<decltype(c.*field)>>(AsDouble(v));
      });
}

// Colours cross as 64-bit integers, not as doubles like the fields of Number.
template <class Field>
void Colour(MemberTable& t, std::string_view name, Field field) {
  Prop(
      t, name, [field](Control& c) -> Value { return static_cast<std::int64_t>(c.*field); },
      [field](Control& c, const Value& v) { c.*field = static_cast<Rgb>(AsLong(v)); });
}

template <class Field>
void Flag(MemberTable& t, std::string_view name, Field field) {
  Prop(
      t, name, [field](Control& c) -> Value { return c.*field; },
      [field](Control& c, const Value& v) { c.*field = AsBool(v); });
}

// A property kept in the control's bag.
void Kept(MemberTable& t, std::string_view name) {
  std::string key(name);
  Prop(
      t, name, [key](Control& c) -> Value { return c.Property(key); },
      [key](Control& c, const Value& v) { c.SetProperty(key, v); });
}

MemberTable MakeControlMembers() {
  MemberTable t;
  Number(t, "Left", &Control::left);
  Number(t, "Top", &Control::top);
  Number(t, "Width", &Control::width);
  Number(t, "Height", &Control::height);
  Number(t, "CurrentX", &Control::current_x);
  Number(t, "CurrentY", &Control::current_y);
  // Written out instead of using Number so that a read yields an integer.
  Prop(
      t, "DrawWidth", [](Control& c) -> Value { return std::int64_t{c.draw_width}; },
      [](Control& c, const Value& v) { c.draw_width = static_cast<int>(AsLong(v)); });
  Flag(t, "Visible", &Control::visible);
  Flag(t, "Enabled", &Control::enabled);
  Flag(t, "AutoSize", &Control::auto_size);
  Prop(
      t, "Caption", [](Control& c) -> Value { return c.caption; },
      [](Control& c, const Value& v) { c.caption = AsText(v); });
  Colour(t, "BackColor", &Control::back_color);
  Colour(t, "ForeColor", &Control::fore_color);
  Colour(t, "FillColor", &Control::fill_color);
  // Derived from the outer size and the borders, hence no setter: a width of 3000 with a
  // border_width of 120 reads as 2880.
  Prop(t, "ScaleWidth", [](Control& c) -> Value { return c.ScaleWidth(); });
  Prop(t, "ScaleHeight", [](Control& c) -> Value { return c.ScaleHeight(); });
  // Positions are counted from the inner area's own corner, so its origin is the constant 0.
  Prop(t, "ScaleTop", [](Control&) -> Value { return 0.0; });
  Prop(t, "ScaleLeft", [](Control&) -> Value { return 0.0; });
  Prop(t, "WindowState", [](Control& c) -> Value { return std::int64_t{c.window_state}; });
  Prop(t, "hWnd", [](Control& c) -> Value { return std::int64_t{c.Handle()}; });
  Prop(t, "Name", [](Control& c) -> Value { return c.Name(); });
  Prop(t, "Index", [](Control& c) -> Value { return std::int64_t{c.Index()}; });
  Prop(
      t, "FontName", [](Control& c) -> Value { return c.font.name; },
      [](Control& c, const Value& v) { c.font.name = AsText(v); });
  Prop(
      t, "FontSize", [](Control& c) -> Value { return static_cast<double>(c.font.size); },
      [](Control& c, const Value& v) { c.font.size = static_cast<float>(AsDouble(v)); });
  Prop(
      t, "FontBold", [](Control& c) -> Value { return c.font.bold; },
      [](Control& c, const Value& v) { c.font.bold = AsBool(v); });
  Prop(
      t, "FontItalic", [](Control& c) -> Value { return c.font.italic; },
      [](Control& c, const Value& v) { c.font.italic = AsBool(v); });
  Prop(
      t, "FontUnderline", [](Control& c) -> Value { return c.font.underline; },
      [](Control& c, const Value& v) { c.font.underline = AsBool(v); });
  // A read hands out a copy of the image, so drawing on that copy does not reach the control. On a
  // write, an object of another class makes the cast yield null, and SetPicture receives that
  // null.
  Prop(
      t, "Picture", [](Control& c) -> Value { return ObjectRef(c.Snapshot()); },
      [](Control& c, const Value& v) {
        auto pic = std::dynamic_pointer_cast<Picture>(AsObject(v));
        c.SetPicture(pic.get());
      });
  Prop(t, "Image", [](Control& c) -> Value { return ObjectRef(c.Snapshot()); });
  // These have no field behind them: each is stored under its own name, so writing Value leaves
  // Valeur as it was.
  for (std::string_view kept : {"Min", "Max", "Valeur", "Value", "Interception", "KeyPreview",
                                "BorderStyle", "Icon", "AutoRedraw", "Tag"}) {
    Kept(t, kept);
  }
  t.Method<Control>("TextWidth", [](Control& c, std::span<Value> a) -> Value {
    return c.TextWidth(a.empty() ? std::string() : AsText(a[0]));
  });
  // The default is a space, not an empty string as in TextWidth, so a call without argument
  // measures one line of text.
  t.Method<Control>("TextHeight", [](Control& c, std::span<Value> a) -> Value {
    return c.TextHeight(a.empty() ? std::string(" ") : AsText(a[0]));
  });
  t.Method<Control>("ZOrder", [](Control& c, std::span<Value> a) -> Value {
    c.ZOrder(a.empty() ? 0 : static_cast<int>(AsLong(a[0])));
    return {};
  });
  // Fills the persistent image with the back colour of this moment, creating the image if there
  // was none. A later BackColor write sets only the field and leaves these cells alone. The
  // drawing position returns to the top-left corner.
  t.Method<Control>("Cls", [](Control& c, std::span<Value>) -> Value {
    c.Image().Clear(BlankCell(c.back_color));
    c.current_x = 0;
    c.current_y = 0;
    return {};
  });
  // Controle(name[, index]): a control of this window by name.
  t.Method<Control>("Controle", [](Control& c, std::span<Value> a) -> Value {
    if (a.empty()) throw KyError(kErrBadArgument, "Controle needs a name", "Control");
    // Without an index, -1 asks for a control outside any array: Controle("Choix") does not find
    // element 1, Controle("Choix", 1) does.
    int index = a.size() > 1 ? static_cast<int>(AsLong(a[1])) : -1;
    ControlRef found = c.Find(AsText(a[0]), index);
    // A failed search throws, so callers never get an empty reference back.
    if (!found) {
      throw KyError(kErrBadArgument, "Control not found: " + AsText(a[0]), "Control");
    }
    return ObjectRef(found);
  });
  return t;
}

}  // namespace

const MemberTable& Control::Members() const {
  // Built once, on the first call, and shared by every control. This works because the entries
  // receive the control as a parameter and capture none.
  static const MemberTable table = MakeControlMembers();
  return table;
}

const MemberTable& Picture::Members() const {
  static const MemberTable table = [] {
    MemberTable t;
    // Both functions ignore their arguments, so passing a value neither resizes the picture nor
    // raises the read-only error that Prop gives.
    t.Method<Picture>("Width", [](Picture& p, std::span<Value>) -> Value { return p.Width(); });
    t.Method<Picture>("Height", [](Picture& p, std::span<Value>) -> Value { return p.Height(); });
    return t;
  }();
  return table;
}

}  // namespace ky

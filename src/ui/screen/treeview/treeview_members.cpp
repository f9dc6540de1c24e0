// Members of KYTreeView called by name. Controls and image lists arrive as object references;
// DefTreeView writes back the control it draws on when it had to put a picture box in its place.
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/value.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky {
namespace {

using K = KYTreeView;

// Returns a shared reference rather than a plain one, because DefTreeView keeps the control in the
// tree state after the call and may redirect the reference to a new picture box.
ControlRef ControlArg(std::span<Value> a, std::size_t i) {
  if (i >= a.size()) throw KyError(kErrBadArgument, "Argument manquant", "KYTreeView");
  auto c = std::dynamic_pointer_cast<Control>(AsObject(a[i]));
  if (!c) throw KyError(kErrBadArgument, "Contrôle attendu"_cp, "KYTreeView");
  return c;
}

// Unlike a control, a list may be absent: a missing argument or an object of another type gives
// nullptr, and the tree is drawn without pictures.
ImageListRef ImagesArg(std::span<Value> a, std::size_t i) {
  return i < a.size() ? std::dynamic_pointer_cast<ImageList>(AsObject(a[i])) : nullptr;
}

std::string T(std::span<Value> a, std::size_t i) {
  return i < a.size() ? AsText(a[i]) : std::string();
}

// A member taking one node key.
template <class F>
Member OnKey(F f) {
  // The callable is copied into the member, so it outlives this function. The cast is unchecked
  // and relies on the table being handed out by KYTreeView alone. A missing key becomes empty
  // text.
  return
      [f](Object& self, std::span<Value> a) -> Value { return f(static_cast<K&>(self), T(a, 0)); };
}

MemberTable MakeMembers() {
  MemberTable m;
  m.Method<K>("DefTreeView", [](K& k, std::span<Value> a) -> Value {
    ControlRef t = ControlArg(a, 0);
    k.DefTreeView(t, ImagesArg(a, 1));
    // Written back even when the control was not replaced. Position 0 exists at this point, since
    // ControlArg would have thrown otherwise.
    a[0] = ObjectRef(t);
    return {};
  });
  m.Method<K>("LImageTreeView", [](K& k, std::span<Value> a) -> Value {
    k.LImageTreeView(ImagesArg(a, 0));
    return {};
  });
  m.Method<K>("SupTreeView", [](K& k, std::span<Value> a) -> Value {
    // The temporary reference lasts until the statement ends, so the control stays alive while
    // SupTreeView drops its own reference and then hides it.
    k.SupTreeView(*ControlArg(a, 0));
    return {};
  });
  m.Method<K>("ArbreFocus", [](K& k, std::span<Value>) -> Value {
    k.ArbreFocus();
    return {};
  });
  m.Method<K>("AjoutNoeud", [](K& k, std::span<Value> a) -> Value {
    // Omitted trailing arguments mean no picture, collapsed, black and not bold.
    k.AjoutNoeud(
        T(a, 0), T(a, 1), T(a, 2), a.size() > 3 ? static_cast<std::int32_t>(AsLong(a[3])) : 0,
        a.size() > 4 && AsBool(a[4]), a.size() > 5 ? static_cast<std::int32_t>(AsLong(a[5])) : 0,
        a.size() > 6 && AsBool(a[6]));
    return {};
  });
  m.Add("NoeudVisible", OnKey([](K& k, const std::string& c) -> Value {
          k.NoeudVisible(c);
          return {};
        }));
  m.Add("SelectionNoeud", OnKey([](K& k, const std::string& c) -> Value {
          k.SelectionNoeud(c);
          return {};
        }));
  // Stored once and registered under both spellings, so the two names behave alike.
  auto reduit = OnKey([](K& k, const std::string& c) -> Value {
    k.ReduitNoeud(c);
    return {};
  });
  m.Add("RéduitNoeud"_cp, reduit);
  m.Add("ReduitNoeud", reduit);
  m.Add("DeveloppeNoeud", OnKey([](K& k, const std::string& c) -> Value {
          k.DeveloppeNoeud(c);
          return {};
        }));
  m.Add("NoeudDev", OnKey([](K& k, const std::string& c) -> Value { return k.NoeudDev(c); }));
  m.Add("NoeudRacine", OnKey([](K& k, const std::string& c) -> Value { return k.NoeudRacine(c); }));
  m.Add("NoeudFeuille",
        OnKey([](K& k, const std::string& c) -> Value { return k.NoeudFeuille(c); }));
  return m;
}

}  // namespace

const MemberTable& KYTreeView::Members() const {
  // Created on first use and shared, as the tree state itself is; the members hold no data of a
  // particular object.
  static const MemberTable members = MakeMembers();
  return members;
}

}  // namespace ky

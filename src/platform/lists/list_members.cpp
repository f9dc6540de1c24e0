// The members of the list service called by name (Numtext takes its code lists apart with
// "PreList" on the shared context's list service). Arguments given by reference are written back;
// where a member has a procedure form and a function form the result is also returned.
#include <span>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"

namespace ky {
namespace {

using Args = std::span<Value>;
using Svc = BracketListService;

// The error number raised by Need, the one check on the count of arguments that the handlers below
// share.
constexpr long kErrArgumentCount = 450;

// Runs before a handler touches a[0], since indexing a span past its end is undefined. It tests
// for too few arguments, not for too many: a call may pass more than n, and several handlers use
// the surplus as optional output places.
void Need(Args a, std::size_t n, const char* name) {
  if (a.size() < n) {
    throw KyError(kErrArgumentCount, "Nombre d'arguments incorrect"_cp,
                  std::string("BracketListService.") + name);
  }
}

// A missing argument reads as "", which lets TriList ask for its companion without testing the
// count first.
std::string Text(Args a, std::size_t i) { return i < a.size() ? AsText(a[i]) : std::string(); }
std::int64_t Long(Args a, std::size_t i) { return i < a.size() ? AsLong(a[i]) : 0; }
// Widens the service's 32-bit counts and positions to the 64-bit integer that these handlers store
// in a Value.
Value Count(std::int32_t n) { return Value(std::int64_t{n}); }

// Lists built: elements added, filtered, converted, made, joined.
void AddBuilding(MemberTable& t) {
  // The pattern of the handlers that change a list: work on a local copy, then write it back to
  // a[0]. When the service raises an error on a damaged list, the write is not reached and the
  // caller's argument keeps its text.
  t.Method<Svc>("AdjQList", [](Svc& s, Args a) {
    Need(a, 2, "AdjQList");
    std::string l = Text(a, 0);
    s.AdjQList(l, Text(a, 1));
    a[0] = l;
    return Value{};
  });
  t.Method<Svc>("AdjTList", [](Svc& s, Args a) {
    Need(a, 2, "AdjTList");
    return Value(s.AdjTList(Text(a, 0), Text(a, 1)));
  });
  // Gives the new list twice, in a[0] and as the result, whereas AdjTList above leaves a[0] alone.
  t.Method<Svc>("FiltreList", [](Svc& s, Args a) {
    Need(a, 2, "FiltreList");
    std::string l = Text(a, 0);
    s.FiltreList(l, Text(a, 1));
    a[0] = l;
    return Value(l);
  });
  t.Method<Svc>("ConvList", [](Svc& s, Args a) {
    Need(a, 2, "ConvList");
    return Value(s.ConvList(Text(a, 0), Text(a, 1)));
  });
  // The service's Crelist takes an initializer_list, whose length is fixed when compiling, so the
  // join is done again here for a count known at the call. Both must keep writing elements through
  // ListElementText. No argument gives "[]".
  t.Method<Svc>("Crelist", [](Svc&, Args a) {
    std::string out = "[";
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i != 0) out += ',';
      out += ListElementText(AsText(a[i]));
    }
    return Value(out + "]");
  });
  t.Method<Svc>("ConcList", [](Svc& s, Args a) {
    Need(a, 2, "ConcList");
    return Value(s.ConcList(Text(a, 0), Text(a, 1)));
  });
}

// Elements taken out of a list, or read at a place.
void AddTaking(MemberTable& t) {
  // Three names share this handler. The inner lambda keeps the name pointer by value, which stays
  // valid because the names passed are string literals.
  auto take_first = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 1, name);
      std::string l = Text(a, 0);
      std::string x = s.PreList(l);
      a[0] = l;
      // The element goes to the second argument when there is one, so the procedure form (l, x)
      // and the function form (l) work through the same entry.
      if (a.size() > 1) a[1] = x;
      return Value(x);
    };
  };
  t.Method<Svc>("PremList", take_first("PremList"));
  t.Method<Svc>("PreList", take_first("PreList"));
  t.Method<Svc>("ExtraitList", take_first("ExtraitList"));
  t.Method<Svc>("ExtDerList", [](Svc& s, Args a) {
    Need(a, 1, "ExtDerList");
    std::string l = Text(a, 0), x;
    s.ExtDerList(l, x);
    a[0] = l;
    if (a.size() > 1) a[1] = x;
    return Value(x);
  });
  // Reads element n through ProList, which gives "" for a place outside the list. The list itself
  // is not written back; a third argument, if passed, receives the element too.
  auto element = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 2, name);
      std::string x = s.ProList(Text(a, 0), Long(a, 1));
      if (a.size() > 2) a[2] = x;
      return Value(x);
    };
  };
  t.Method<Svc>("ElemListe", element("ElemListe"));
  t.Method<Svc>("ProList", element("ProList"));
  t.Method<Svc>("DerList", [](Svc& s, Args a) {
    Need(a, 1, "DerList");
    return Value(s.DerList(Text(a, 0)));
  });
  t.Method<Svc>("SansDer", [](Svc& s, Args a) {
    Need(a, 1, "SansDer");
    return Value(s.SansDer(Text(a, 0)));
  });
}

// Elements replaced, removed, sorted.
void AddChanging(MemberTable& t) {
  // The position is checked by the service, which raises an error for one outside the list; a[0]
  // is then left as it was.
  t.Method<Svc>("RempList", [](Svc& s, Args a) {
    Need(a, 3, "RempList");
    std::string l = Text(a, 0);
    s.RempList(l, Long(a, 1), Text(a, 2));
    a[0] = l;
    return Value{};
  });
  t.Method<Svc>("RempSousList", [](Svc& s, Args a) {
    Need(a, 4, "RempSousList");
    std::string l = Text(a, 0);
    s.RempSousList(l, Long(a, 1), Long(a, 2), Text(a, 3));
    a[0] = l;
    return Value{};
  });
  t.Method<Svc>("SupList", [](Svc& s, Args a) {
    Need(a, 2, "SupList");
    std::string l = Text(a, 0);
    s.SupList(l, Long(a, 1));
    a[0] = l;
    return Value{};
  });
  // The table has one entry for both C++ overloads. Without a second argument the companion is "",
  // which the service passes over, so the list is sorted alone.
  t.Method<Svc>("TriList", [](Svc& s, Args a) {
    Need(a, 1, "TriList");
    std::string l = Text(a, 0), p = Text(a, 1);
    s.TriList(l, p);
    a[0] = l;
    // Written back when the argument already holds a text. A companion of another type was turned
    // into text for the call and keeps its own type here.
    if (a.size() > 1 && std::holds_alternative<std::string>(a[1])) a[1] = p;
    return Value{};
  });
}

// Questions on a list: its count of elements, where one lies, whether it is a list.
void AddQuestions(MemberTable& t) {
  // The count is returned and, when a second place is passed, stored there as well.
  auto count = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 1, name);
      std::int32_t n = s.NbListe(Text(a, 0));
      if (a.size() > 1) a[1] = std::int64_t{n};
      return Count(n);
    };
  };
  t.Method<Svc>("NbListe", count("NbListe"));
  t.Method<Svc>("NbList", count("NbList"));
  auto position = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 2, name);
      return Count(s.PosListe(Text(a, 0), Text(a, 1)));
    };
  };
  t.Method<Svc>("PosListe", position("PosListe"));
  t.Method<Svc>("PosList", position("PosList"));
  auto member = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 2, name);
      return Value(s.DansList(Text(a, 0), Text(a, 1)));
    };
  };
  t.Method<Svc>("DansList", member("DansList"));
  t.Method<Svc>("AppList", member("AppList"));
  // Returns the position of the fault, so 0 means a good list; the yes or no answer goes to a[1].
  // A damaged text is an answer here, not an error.
  t.Method<Svc>("VerifList", [](Svc& s, Args a) {
    Need(a, 2, "VerifList");
    bool ok = false;
    std::int32_t fault = s.VerifList(Text(a, 0), ok);
    a[1] = ok;
    if (a.size() > 2) a[2] = std::int64_t{fault};
    return Count(fault);
  });
  t.Method<Svc>("EstListe", [](Svc& s, Args a) {
    Need(a, 1, "EstListe");
    return Value(s.EstListe(Text(a, 0)));
  });
  t.Method<Svc>("TestListe", [](Svc& s, Args a) {
    Need(a, 2, "TestListe");
    bool is_list = false;
    s.TestListe(Text(a, 0), is_list);
    a[1] = is_list;
    return Value(is_list);
  });
}

// Texts cut out of a list or made ready for one.
void AddTexts(MemberTable& t) {
  // All three arguments are required because the third receives the position found, 0 when no
  // character of the list occurs in the text.
  t.Method<Svc>("PremCarList", [](Svc& s, Args a) {
    Need(a, 3, "PremCarList");
    std::int32_t n = 0;
    std::string c = s.PremCarList(Text(a, 0), Text(a, 1), n);
    a[2] = std::int64_t{n};
    return Value(c);
  });
  // The two lengths are the limit of the first line and that of the following ones, in this order.
  auto cut = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 3, name);
      return Value(s.CoupeTexte(Text(a, 0), Long(a, 1), Long(a, 2)));
    };
  };
  t.Method<Svc>("CoupeTexte", cut("CoupeTexte"));
  t.Method<Svc>("DecoupeList", cut("DecoupeList"));
  t.Method<Svc>("TexteListe", [](Svc& s, Args a) {
    Need(a, 1, "TexteListe");
    return Value(s.TexteListe(Text(a, 0)));
  });
  // The text is changed in a copy, then both stored in a[0] and returned, so a call may be used as
  // a statement or within an expression.
  auto clean = [](const char* name) {
    return [name](Svc& s, Args a) {
      Need(a, 1, name);
      std::string text = Text(a, 0);
      s.NettList(text);
      a[0] = text;
      return Value(text);
    };
  };
  t.Method<Svc>("NettList", clean("NettList"));
  t.Method<Svc>("NetList", clean("NetList"));
  t.Method<Svc>("ProtegeList", [](Svc& s, Args a) {
    Need(a, 1, "ProtegeList");
    std::string text = Text(a, 0);
    s.ProtegeList(text);
    a[0] = text;
    return Value(text);
  });
  // Program codes are kept as they are chosen: the code given by reference is left unchanged.
  t.Method<Svc>("ConvNom", [](Svc&, Args a) {
    Need(a, 2, "ConvNom");
    return Value(Text(a, 1));
  });
}

}  // namespace

const MemberTable& BracketListService::Members() const {
  // A function-local static: the table is built once, at the first call, and shared by every
  // service object. This works because the handlers hold no object of their own and receive the
  // service as their first parameter.
  static const MemberTable table = [] {
    MemberTable t;
    AddBuilding(t);
    AddTaking(t);
    AddChanging(t);
    AddQuestions(t);
    AddTexts(t);
    return t;
  }();
  return table;
}

}  // namespace ky

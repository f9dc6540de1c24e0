// The members of KyS, in the order of its dispatch slots.
#include "system/kys/KyS.h"

#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"

namespace ky {

// Hands the dictionary a shared reference to this object for its codecs. shared_from_this throws
// when no shared_ptr owns the object, and one static instance then serves in its place.
void KyS::OuvS() {
  ObjectRef self;
  try {
    self = shared_from_this();
  } catch (const std::bad_weak_ptr&) {
    // An object not held by a shared reference: its codecs are the dictionary's own.
    static const ObjectRef own = std::make_shared<KyS>();
    self = own;
  }
  Dictionnaire::Get().OuvS(self);
}

// The name is normalised in place by MinMaj before the comparison with capitals. Nothing here sets
// DeclarationSeule back to false.
void KyS::AvantOuv(const std::string& programme) {
  std::string p = programme;
  KyNbCh::MinMaj(p);
  if (p == "RECONSBA") KyBa::DeclarationSeule(true);
}

// Built once, on the first call, and shared by all instances: the lambdas capture no object and
// receive the one concerned as their first argument.
const MemberTable& KyS::Members() const {
  static const MemberTable table = [] {
    MemberTable t;
    t.Method<KyS>("InstanceKyS", [](KyS& s, std::span<Value>) -> Value {
      // An object without a shared owner cannot give a reference to itself, so the caller gets an
      // empty value instead of an exception.
      try {
        return Value(ObjectRef(s.shared_from_this()));
      } catch (const std::bad_weak_ptr&) {
        return {};
      }
    });
    // The dictionary is common to every company: a company copy has nothing to adapt.
    t.Method<KyS>("ModifEntParam", [](KyS&, std::span<Value>) -> Value { return {}; });
    t.Method<KyS>("OuvS", [](KyS& s, std::span<Value>) -> Value {
      s.OuvS();
      return {};
    });
    // The codec members enter the table at this point; since members follow the dispatch slots,
    // moving this call would shift the ones after it.
    AddDictCodecMembers(t);
    t.Method<KyS>("AvantOuv", [](KyS& s, std::span<Value> a) -> Value {
      s.AvantOuv(a.empty() ? std::string() : AsText(a[0]));
      return {};
    });
    t.Method<KyS>("RepriseRecons", [](KyS&, std::span<Value>) -> Value {
      return Value(static_cast<std::int64_t>(RepriseReconsEntreprise()));
    });
    // The dot closing this name and several below is part of the member name, and a call must
    // spell it the same way.
    t.Method<KyS>("ReConsBA·"_cp, [](KyS&, std::span<Value>) -> Value {
      ReConsBA();
      return {};
    });
    t.Method<KyS>("EntFic·"_cp, [](KyS&, std::span<Value>) -> Value {
      EntFic();
      return {};
    });
    t.Method<KyS>("EdtLFic·"_cp, [](KyS&, std::span<Value>) -> Value {
      // Receives the list EdtListeFic hands back, which is dropped since this menu entry returns
      // nothing.
      std::string l;
      EdtListeFic(true, l);
      return {};
    });
    t.Method<KyS>("FicApp·"_cp, [](KyS&, std::span<Value>) -> Value {
      EdtFicApp();
      return {};
    });
    t.Method<KyS>("EntDom·"_cp, [](KyS&, std::span<Value>) -> Value {
      std::string code;
      std::int16_t tr = 0;
      EntDomaine(code, tr);
      return {};
    });
    t.Method<KyS>("EdtDom·"_cp, [](KyS&, std::span<Value>) -> Value {
      EdtDomaine();
      return {};
    });
    t.Method<KyS>("LectBA·"_cp, [](KyS&, std::span<Value>) -> Value {
      LectBAChoix();
      return {};
    });
    // The declarations of a file, from the file description program.
    t.Method<KyS>("DéclarationFichier"_cp, [](KyS&, std::span<Value> a) -> Value {
      const std::string nom = a.empty() ? std::string() : AsText(a[0]);
      // Captures nom by reference, which holds because Genere runs the generation before it
      // returns. GenPs needs no such wrapping here, as it calls Genere itself after its dialogue.
      Genere("Déclarations du Fichier "_cp + std::string(KyNbCh::FRD(nom)),
             [&] { DeclarationFichier(nom); });
      return {};
    });
    t.Method<KyS>("GenPS·"_cp, [](KyS&, std::span<Value>) -> Value {
      GenPs();
      return {};
    });
    t.Method<KyS>("GenPE·"_cp, [](KyS&, std::span<Value>) -> Value {
      GenPe();
      return {};
    });
    // Does nothing when called, but keeps its name and its place among the slots.
    t.Method<KyS>("Util·"_cp, [](KyS&, std::span<Value>) -> Value { return {}; });
    return t;
  }();
  return table;
}

}  // namespace ky

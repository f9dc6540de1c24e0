// The shared objects of a run. The company library keeps one object of each shared class, made
// on first use and kept until the process ends, and stores each, as its Instance… member
// answers, in the shared context where every library finds it.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "company/KyEnt.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "ui/choice/KyChoix.h"
#include "ui/screen/KYAffichage.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

// One shared class: the slot of the shared context it fills, the member that gives the object
// itself (empty when the class has none) and the library's own object (nullptr for the company
// object, which is this one, and for a class above this library, made by the launcher's maker
// `lanceur`).
struct Partage {
  std::string_view slot;
  std::string_view instance;
  std::function<ObjectRef()> objet;
  std::function<ObjectRef()> KyEnt::ClassesLanceur::*lanceur = nullptr;
};

template <class T>
ObjectRef Propre() {
  static const ObjectRef objet = std::make_shared<T>();
  return objet;
}

ObjectRef PropreEnt() { return Propre<KyEnt>(); }

// The shared record-file service: its declarations resolve in the folders of the shared context
// as they are at each one.
ObjectRef PropreFichiers() {
  static const ObjectRef objet = std::make_shared<RecordFileService>(DossiersFichiersCourants);
  return objet;
}

KyEnt::ClassesLanceur& Lanceur() {
  static KyEnt::ClassesLanceur classes;
  return classes;
}

// What makes the object of a shared class; empty for the company object and for a class the
// launcher has given no maker for.
std::function<ObjectRef()> Fabrique(const Partage& p) {
  return p.lanceur ? Lanceur().*p.lanceur : p.objet;
}

const std::vector<Partage>& Partages() {
  static const std::vector<Partage> table = {
      {"DllApplication", "InstanceKyApplication", nullptr, &KyEnt::ClassesLanceur::application},
      {"DllChoix", "InstanceKyChoix", Propre<KyChoix>},
      {"DllImp", "InstanceKyImp", Propre<KyImp>},
      {"DllEcran", "InstanceKyEcran", Propre<KYAffichage>},
      {"DllMessage", "InstanceKyMessage", Propre<KyMessage>},
      {"DllEnt", "InstanceKyEnt", nullptr},  // this object
      {"DllFic", "", PropreFichiers},
      {"DllListe", "", Propre<BracketListService>},
      {"DllS", "InstanceKyS", nullptr, &KyEnt::ClassesLanceur::systeme},
  };
  return table;
}

ObjectRef& Slot(std::string_view name) {
  KyDec kd;
  if (name == "DllApplication") return kd.DllApplication();
  if (name == "DllChoix") return kd.DllChoix();
  if (name == "DllImp") return kd.DllImp();
  if (name == "DllEcran") return kd.DllEcran();
  if (name == "DllMessage") return kd.DllMessage();
  if (name == "DllEnt") return kd.DllEnt();
  if (name == "DllFic") return kd.DllFic();
  if (name == "DllListe") return kd.DllListe();
  return kd.DllS();
}

// The object as it answers its Instance… member, or itself when it has none.
ObjectRef Instance(const ObjectRef& objet, std::string_view membre) {
  if (membre.empty() || !objet->HasMember(membre)) return objet;
  ObjectRef reponse = AsObject(CallByName(objet, membre));
  return reponse ? reponse : objet;
}

}  // namespace

ObjectRef KyEnt::InstanceKyEnt() {
  ObjectRef self = weak_from_this().lock();
  // An object not held by a shared reference answers with the library's own KyEnt.
  return self ? self : PropreEnt();
}

void KyEnt::InstalleClassesLanceur(ClassesLanceur classes) { Lanceur() = std::move(classes); }

void KyEnt::InstanceDllsKy() {
  for (const Partage& p : Partages()) {
    ObjectRef objet;
    if (p.slot == "DllEnt") {
      objet = InstanceKyEnt();
    } else if (const std::function<ObjectRef()> fabrique = Fabrique(p)) {
      objet = Instance(fabrique(), p.instance);
    }
    if (objet) Slot(p.slot) = objet;
  }
}

std::string KyEnt::ClassesAbsentes() {
  std::string out;
  for (const Partage& p : Partages()) {
    if (Fabrique(p) || p.slot == "DllEnt") continue;
    if (!out.empty()) out += ",";
    out += p.slot;
  }
  return out;
}

}  // namespace ky

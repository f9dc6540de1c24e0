// The chart procedures' display on the entry engine, the choice lists and the message box.
#include "ledger/setup/cg_display_screen.h"

#include <memory>
#include <vector>

#include "platform/base/value.h"
#include "shared/context/KyDec.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

// The shared object of the run, or one of the library's own when none is stored yet.
template <typename T>
ObjectRef Shared(ObjectRef stored) {
  // The stored object comes first, so that the callers of a run work with the same one; a new T is
  // built only when the reference is empty, and it lives just for the call.
  return stored ? stored : std::make_shared<T>();
}

}  // namespace

// This class keeps no entry engine: each method makes a KySaisie for its own call. Nothing that
// must last from one call to the next, such as the screen kept by MemEcrSais for ResEcrSais, can
// therefore be left to a member of that temporary object.
void CgEcranSaisie::EffaceEcran() { KySaisie().EffaceEcran(false); }

void CgEcranSaisie::AffPos(std::int32_t L, std::int32_t C) { KySaisie().AffPos(L, C); }

void CgEcranSaisie::AffBloc(const std::string& C, const std::string& L, const std::string& E,
                            bool EffAv, bool Agrand, bool MesCoul) {
  std::string lignes = L;  // the engine consumes its list
  KySaisie().AffBloc(C, lignes, E, EffAv, Agrand, MesCoul);
}

void CgEcranSaisie::AfficheCentre(std::int32_t L, const std::string& Coul, const std::string& Mes,
                                  bool EffAv) {
  KySaisie().AfficheCentre(L, Coul, Mes, EffAv);
}

std::int32_t CgEcranSaisie::ChoixList(const std::string& T, const std::string& Entete,
                                      const std::string& L) {
  // The called member answers through its arguments: the fourth, 0 at the start, is read back as
  // the choice. It must stay at index 3, and it remains 0 when the member writes nothing there.
  std::vector<Value> args{Value(T), Value(Entete), Value(L), Value(std::int64_t{0}), Value(false)};
  CallByName(Shared<KyChoix>(KyDec().DllChoix()), "ChoixList", args);
  return static_cast<std::int32_t>(AsLong(args[3]));
}

void CgEcranSaisie::Sai(const std::string& I, std::string& C, std::int16_t& TR) {
  KySaisie().Sai(I, C, TR, false, "[]", "B");
}

void CgEcranSaisie::ConsDon(const std::string& I, const std::string& C) {
  KySaisie().ConsDon(I, C);
}

void CgEcranSaisie::MesSR(const std::string& I, const std::string& Coul, const std::string& Mes,
                          bool EffLigneEntiere, bool EffRien) {
  KySaisie().MesSR(I, Coul, Mes, EffLigneEntiere, EffRien);
}

void CgEcranSaisie::MotifRefus(const std::string& Motif) { KySaisie().MotifRefus(Motif); }

void CgEcranSaisie::MemEcrSais() { KySaisie().MemEcrSais(); }

void CgEcranSaisie::ResEcrSais() { KySaisie().ResEcrSais(); }

void CgEcranSaisie::EntPC(std::string& NumCpt, std::string& NomCpt, bool RetourCreation) {
  if (entPC) {
    entPC(NumCpt, NomCpt, RetourCreation);
  } else {
    // Without the hook the number comes back empty, so no account is reported as entered; NomCpt
    // is left as it was given.
    NumCpt.clear();
  }
}

void CgEcranSaisie::ConsCpt(std::string& NCpt) {
  // Tested first because calling an empty std::function throws std::bad_function_call.
  if (consCpt) {
    consCpt(NCpt);
  } else {
    // Not installed in this program: said, never silently ignored.
    KySaisie().MesBasEcran("I", "Programme Absent dans Cg : Consultation des Comptes");
  }
}

std::string CgEcranSaisie::Message(const std::string& G, const std::string& T,
                                   const std::string& M) {
  std::vector<Value> args{Value(G), Value(T), Value(M), Value(std::string()),
                          Value(std::int64_t{0})};
  // Here the answer is the value the call returns, not an argument changed by it as in ChoixList.
  return AsText(CallByName(Shared<KyMessage>(KyDec().DllMessage()), "Message", args));
}

bool CgEcranSaisie::Confirme(const std::string& T, const std::string& M) {
  std::vector<Value> args{Value(std::string("Avertissement")), Value(T), Value(M),
                          Value(std::string("Annuler")), Value(std::int64_t{0})};
  // Only the exact text "Ok" counts as a yes; any other answer, an empty one included, is a
  // refusal.
  return AsText(CallByName(Shared<KyMessage>(KyDec().DllMessage()), "Message", args)) == "Ok";
}

void ResumeFin(const std::string& titre, const std::string& resume) {
  // The stored object is used as it is, without the replacement that Shared would build: with none
  // stored, the summary goes to the bottom line, and the title is not shown.
  if (ObjectRef boite = KyDec().DllMessage()) {
    std::vector<Value> args{Value(std::string("Information")), Value(titre), Value(resume),
                            Value(std::string()), Value(std::int64_t{0})};
    CallByName(boite, "Message", args);
  } else {
    KySaisie().MesBasEcran("B", resume);
  }
}

}  // namespace ky

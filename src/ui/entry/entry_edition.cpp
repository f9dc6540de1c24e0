// The screen side of the output device, served by the entry engine: the page count and the help
// of the bottom line on the entry surface, the keys typed during an output, the pause, the
// message box, and the one field through which a finished screen output is browsed.
#include "ui/entry/entry_edition.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/screen/display.h"
#include "print/output/KyEdition.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::entry {
namespace {

// What the engine keeps of the program state when no shell keeps it.
struct Gardee {
  std::string app_en_cours;
  ObjectRef surface;
};

std::vector<Gardee>& Gardees() {
  static std::vector<Gardee> gardees;
  return gardees;
}

bool ShellHas(const char* member) {
  KyDec kd;
  return kd.DllApplication() && kd.DllApplication()->HasMember(member);
}

Control& FenetrePrincipale() {
  KyDec kd;
  if (auto* c = dynamic_cast<Control*>(kd.FApp().get())) return *c;
  return *Display::Get().MainWindow();
}

class EcranSaisie : public EcranEdition {
 public:
  void SauveFenetre() override { SauveFenetreProgramme(); }
  void RendFenetre() override { RendFenetreProgramme(); }
  void Titre(const std::string& titre) override { KySaisie().Titre(titre); }
  void PositionDebut() override { KySaisie().AffPos(1, 1); }
  void Compteur(const std::string& C, const std::string& texte) override {
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 3, C, texte);
  }
  void MessageBas(const std::string& texte) override { KySaisie().MesBasEcran("I", texte); }
  char ToucheTapee() override {
    KyDec kd;
    KySaisie ks;
    std::string typed;
    if (!ks.ListeClavierVirtuel().empty()) {
      bool got = false;
      ks.ScanClavier(typed, got);  // a queued key is replayed first, as the engine does
    } else {
      Display::Get().PumpOnce(0);
      if (!kd.AbandonSaisie() && ks.ToucheEnAttente() != 0 && ks.EstCaractere() &&
          ks.ToucheEnAttente() <= 255) {
        typed = std::string(1, static_cast<char>(static_cast<unsigned char>(ks.ToucheEnAttente())));
        ks.ModifClavier(0, false);
      }
    }
    return typed.size() == 1 ? typed[0] : '\0';
  }
  void Pause() override { KySaisie().MessageAttente(); }
  void VideClavier() override { KySaisie().VideClavierVirtuel(); }
  std::string Message(const std::string& type, const std::string& titre, const std::string& texte,
                      std::int32_t delai) override {
    return AsText(CallByNameV(std::make_shared<KyMessage>(), "Message",
                              {Value(type), Value(titre), Value(texte), Value(std::string()),
                               Value(std::int64_t{delai})}));
  }
  void Parcours(const std::string& aide,
                const std::function<void(std::int16_t key)>& touche) override {
    KyDec kd;
    KySaisie ks;
    ks.EffaceEcran(false);
    ks.AffPos(ks.NbLigne() - 2, 1);
    // The field is centred when its help fits to its right; on a narrower screen it goes to the
    // left edge so that the help is never cut.
    const int centre = (ks.NbCol() - 37) / 2 + 37;
    std::string fields = centre + 2 + static_cast<int>(aide.size()) <= ks.NbCol()
                             ? "[@NReDim,[Options,Options,A,30,,C]]"
                             : "[@NReDim,[Options,Options,A,30]]";
    ks.Mates(fields);
    ks.MesAD("Options", "B", aide);
    BrowseKeysEndField browse_keys;
    for (;;) {
      std::string typed;
      std::int16_t key = 0;
      ks.Sai("Options", typed, key, false, "[]", "B");
      if (kd.AbandonSaisie() || EstAbandon(key) || key == kd.CR()) break;
      touche(key);
    }
  }
};

}  // namespace

void SauveFenetreProgramme() {
  KyDec kd;
  if (ShellHas("EmpileFeuilleAppl")) {
    CallByName(kd.DllApplication(), "EmpileFeuilleAppl");
    return;
  }
  KySaisie().MemEcrSais();
  Gardees().push_back({kd.AppEnCours(), kd.KyF()});
}

void RendFenetreProgramme() {
  KyDec kd;
  if (ShellHas("DepileFeuilleAppl")) {
    CallByName(kd.DllApplication(), "DepileFeuilleAppl");
    return;
  }
  if (!Gardees().empty()) {
    kd.KyF() = Gardees().back().surface;
    kd.AppEnCours() = Gardees().back().app_en_cours;
    Gardees().pop_back();
  }
  KySaisie ks;
  ks.ResEcrSais();
  ks.VideClavierVirtuel();
  Control& main = FenetrePrincipale();
  ControlRef icone = main.Find("IconeAppl");
  if (!icone) {
    throw KyError(kErrBadArgument, "Contrôle"_cp + " IconeAppl absent", "KyChoix");
  }
  main.SetProperty("Icon", icone->Property("Picture"));
}

void BrancheEdition() {
  if (KyEdition::Ecran() == nullptr) KyEdition::SetEcran(std::make_shared<EcranSaisie>());
}

}  // namespace ky::entry

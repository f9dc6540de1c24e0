// The one storage behind every KyDec object, beside the slots it has from RunState.
#include "shared/context/KyDec.h"

#include <cmath>

namespace ky {
namespace {

// A value belongs here, and not in KyDec as a member, because KyDec objects are made and dropped
// freely: a member would be lost with its object.
struct SharedState {
  ObjectRef flanc_app, dll_apl, dll_application, dll_choix, dll_imp, dll_ecran, dll_message,
      dll_ent, dll_fic, dll_liste, dll_s, fapp, kyf;
  std::string nom_app, lfich_commun;
  float pos_x = 0, pos_y = 0;
  // Kept as doubles so that rounding happens only when TPx or TPy reads them; 15 stands until
  // SetScreenTwipsPerPixel is called.
  double twips_x = 15, twips_y = 15;
  bool clavier_auto = false, saisie_correcte = false, remonte_autorise = false;
  std::string dat;
  std::string app_en_cours, prog_a_chainer;
  std::string nom_menu, fichier_principal, nom_fichier_principal;
  std::string faide;
  bool abandon = false, edition_en_cours = false, abandon_saisie = false;
  std::int16_t nli = 0, li = 0;
  std::string nce, lment;
};

// Built at the first call, so a static initialiser elsewhere can already use a KyDec whatever the
// order of construction.
SharedState& S() {
  static SharedState state;
  return state;
}

}  // namespace

// The reference leads to static storage, not to the KyDec object, so it outlives a temporary such
// as KyDec() and a write through it shows in every other KyDec.
ObjectRef& KyDec::FLancApp() { return S().flanc_app; }
ObjectRef& KyDec::DllApl() { return S().dll_apl; }
ObjectRef& KyDec::DllApplication() { return S().dll_application; }
ObjectRef& KyDec::DllChoix() { return S().dll_choix; }
ObjectRef& KyDec::DllImp() { return S().dll_imp; }
ObjectRef& KyDec::DllEcran() { return S().dll_ecran; }
ObjectRef& KyDec::DllMessage() { return S().dll_message; }
ObjectRef& KyDec::DllEnt() { return S().dll_ent; }
ObjectRef& KyDec::DllFic() { return S().dll_fic; }
ObjectRef& KyDec::DllListe() { return S().dll_liste; }
ObjectRef& KyDec::DllS() { return S().dll_s; }
ObjectRef& KyDec::FApp() { return S().fapp; }
ObjectRef& KyDec::KyF() { return S().kyf; }

std::string& KyDec::NomApp() { return S().nom_app; }
std::string& KyDec::LFichCommun() { return S().lfich_commun; }

// The cast alone would cut 15.9 to 15; nearbyint first gives 16, and in the default rounding mode
// 14.5 gives 14 and 15.5 gives 16.
std::int16_t KyDec::TPx() const { return static_cast<std::int16_t>(std::nearbyint(S().twips_x)); }
std::int16_t KyDec::TPy() const { return static_cast<std::int16_t>(std::nearbyint(S().twips_y)); }
float& KyDec::PosX() { return S().pos_x; }
float& KyDec::PosY() { return S().pos_y; }

bool& KyDec::ClavierAuto() { return S().clavier_auto; }
bool& KyDec::SaisieCorrecte() { return S().saisie_correcte; }
bool& KyDec::RemonteAutorise() { return S().remonte_autorise; }

std::string& KyDec::Dat() { return S().dat; }
// Goes through a RunState object because this member hides the base one of the same name: a plain
// ODebExer() would call itself without end.
std::string KyDec::ODebExer() const { return std::to_string(RunState().ODebExer()); }
std::string KyDec::OFinExer() const { return std::to_string(RunState().OFinExer()); }
std::string KyDec::OCloExer() const { return std::to_string(RunState().OCloExer()); }

std::string& KyDec::AppEnCours() { return S().app_en_cours; }
std::string& KyDec::ProgAChainer() { return S().prog_a_chainer; }

// Const references: the three menu values change only through MemMenu, which replaces them
// together.
const std::string& KyDec::NomMenu() const { return S().nom_menu; }
const std::string& KyDec::FichierPrincipal() const { return S().fichier_principal; }
const std::string& KyDec::NomFichierPrincipal() const { return S().nom_fichier_principal; }
void KyDec::MemMenu(const std::string& n, const std::string& fp, const std::string& nfp) {
  S().nom_menu = n;
  S().fichier_principal = fp;
  S().nom_fichier_principal = nfp;
}

std::string& KyDec::FAide() { return S().faide; }
// Nothing here clears this flag after a read: it keeps its value until a caller writes it.
bool& KyDec::Abandon() { return S().abandon; }
bool& KyDec::EditionEnCours() { return S().edition_en_cours; }
std::int16_t& KyDec::NLI() { return S().nli; }
std::int16_t& KyDec::LI() { return S().li; }
std::string& KyDec::NCE() { return S().nce; }
std::string& KyDec::LMEnt() { return S().lment; }
bool& KyDec::AbandonSaisie() { return S().abandon_saisie; }

void SetScreenTwipsPerPixel(double x, double y) {
  S().twips_x = x;
  S().twips_y = y;
}

}  // namespace ky

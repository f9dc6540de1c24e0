// The one storage behind every KyDec object.
#include "shared/context/KyDec.h"

#include <cmath>

namespace ky {
namespace {

struct SharedState {
  ObjectRef flanc_app, dll_apl, dll_application, dll_choix, dll_imp, dll_ecran, dll_message,
      dll_ent, dll_fic, dll_liste, dll_s, fapp, kyf;
  std::string nom_app, lfich_commun;
  float taille_police = 0, pos_x = 0, pos_y = 0;
  double twips_x = 15, twips_y = 15;
  bool clavier_auto = false, saisie_correcte = false, remonte_autorise = false;
  std::string marque_recons;
  std::int32_t maj_en_cours = 0;
  std::string dir_prog, dir_fich_syst, dir_fich, dir_ent, dat, cp;
  std::string code_ent, nom_ent, date_deb_exer, date_fin_exer, date_clo_exer, mp_entreprise,
      fich_edit;
  std::int32_t odeb_exer = 0, ofin_exer = 0, oclo_exer = 0;
  std::string app_en_cours, prog_a_chainer, code_apl_specif, nom_apl_specif;
  std::string nom_menu, fichier_principal, nom_fichier_principal;
  std::string faide;
  std::int32_t nb_page_av_attente = 0, temps_attente_imp = 0;
  float marge_gauche_imp_cm = 0;
  bool abandon = false, edition_en_cours = false, abandon_saisie = false;
  std::int16_t nli = 0, li = 0;
  std::string nce, lment;
};

SharedState& S() {
  static SharedState state;
  return state;
}

}  // namespace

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

float& KyDec::TaillePolice() { return S().taille_police; }
std::int16_t KyDec::TPx() const { return static_cast<std::int16_t>(std::nearbyint(S().twips_x)); }
std::int16_t KyDec::TPy() const { return static_cast<std::int16_t>(std::nearbyint(S().twips_y)); }
float& KyDec::PosX() { return S().pos_x; }
float& KyDec::PosY() { return S().pos_y; }

bool& KyDec::ClavierAuto() { return S().clavier_auto; }
bool& KyDec::SaisieCorrecte() { return S().saisie_correcte; }
bool& KyDec::RemonteAutorise() { return S().remonte_autorise; }
std::string& KyDec::MarqueRecons() { return S().marque_recons; }
std::int32_t& KyDec::MajEnCours() { return S().maj_en_cours; }

std::string& KyDec::DirProg() { return S().dir_prog; }
std::string& KyDec::DirFichSyst() { return S().dir_fich_syst; }
std::string& KyDec::DirFich() { return S().dir_fich; }
std::string& KyDec::DirEnt() { return S().dir_ent; }
std::string& KyDec::Dat() { return S().dat; }
std::string& KyDec::Cp() { return S().cp; }

const std::string& KyDec::CodeEnt() const { return S().code_ent; }
const std::string& KyDec::NomEnt() const { return S().nom_ent; }
const std::string& KyDec::DateDebExer() const { return S().date_deb_exer; }
const std::string& KyDec::DateFinExer() const { return S().date_fin_exer; }
const std::string& KyDec::DateCloExer() const { return S().date_clo_exer; }
std::string KyDec::ODebExer() const { return std::to_string(S().odeb_exer); }
std::string KyDec::OFinExer() const { return std::to_string(S().ofin_exer); }
std::string KyDec::OCloExer() const { return std::to_string(S().oclo_exer); }
const std::string& KyDec::MPEntreprise() const { return S().mp_entreprise; }
std::string& KyDec::FichEdit() { return S().fich_edit; }

void KyDec::Entreprise(const std::string& cc, const std::string& n, const std::string& d,
                       const std::string& f, const std::string& c, std::int32_t od,
                       std::int32_t of, std::int32_t oc, const std::string& e,
                       const std::string& mp) {
  SharedState& s = S();
  s.code_ent = cc;
  s.nom_ent = n;
  s.date_deb_exer = d;
  s.date_fin_exer = f;
  s.date_clo_exer = c;
  s.odeb_exer = od;
  s.ofin_exer = of;
  s.oclo_exer = oc;
  s.fich_edit = e;
  s.mp_entreprise = mp;
}

std::string& KyDec::AppEnCours() { return S().app_en_cours; }
std::string& KyDec::ProgAChainer() { return S().prog_a_chainer; }
std::string& KyDec::CodeAplSpecif() { return S().code_apl_specif; }
std::string& KyDec::NomAplSpecif() { return S().nom_apl_specif; }

const std::string& KyDec::NomMenu() const { return S().nom_menu; }
const std::string& KyDec::FichierPrincipal() const { return S().fichier_principal; }
const std::string& KyDec::NomFichierPrincipal() const { return S().nom_fichier_principal; }
void KyDec::MemMenu(const std::string& n, const std::string& fp, const std::string& nfp) {
  S().nom_menu = n;
  S().fichier_principal = fp;
  S().nom_fichier_principal = nfp;
}

std::string& KyDec::FAide() { return S().faide; }
std::int32_t& KyDec::NbPageAvAttente() { return S().nb_page_av_attente; }
std::int32_t& KyDec::TempsAttenteImp() { return S().temps_attente_imp; }
float& KyDec::MargeGaucheImpCm() { return S().marge_gauche_imp_cm; }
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

// The one storage behind every RunState object.
#include "platform/base/run_state.h"

namespace ky {
namespace {

// Keeps one process-wide set of run values in a single heap object and hands out references into
// it. Each accessor goes through S(), which builds the object on first use, so it makes no
// difference which RunState object is asked: a write through one is seen through the others. The
// current company's values come back read-only and are replaced together by Entreprise, except
// fich_edit, which can also be written alone. Nothing here locks, so threads that share these
// values must arrange their own order of access.
struct Slots {
  std::string dir_prog, dir_fich_syst, dir_fich, dir_ent, cp;
  float taille_police = 0;
  std::int32_t nb_page_av_attente = 0, temps_attente_imp = 0;
  std::string code_apl_specif, nom_apl_specif;
  float marge_gauche_imp_cm = 0;
  std::string code_ent, nom_ent, date_deb_exer, date_fin_exer, date_clo_exer, mp_entreprise,
      fich_edit;
  std::int32_t odeb_exer = 0, ofin_exer = 0, oclo_exer = 0;
  std::string marque_recons;
  std::int32_t maj_en_cours = 0;
};

// Never destroyed: objects of the shared context read these slots until the process ends,
// whichever order the statics go in.
Slots& S() {
  // Built on demand, so a static initialiser in another source file may call in before main. Only
  // the pointer is static, and it has no destructor to run at exit.
  static Slots* const slots = new Slots;
  return *slots;
}

}  // namespace

std::string& RunState::DirProg() { return S().dir_prog; }
std::string& RunState::DirFichSyst() { return S().dir_fich_syst; }
std::string& RunState::DirFich() { return S().dir_fich; }
std::string& RunState::DirEnt() { return S().dir_ent; }
std::string& RunState::Cp() { return S().cp; }

float& RunState::TaillePolice() { return S().taille_police; }
std::int32_t& RunState::NbPageAvAttente() { return S().nb_page_av_attente; }
std::int32_t& RunState::TempsAttenteImp() { return S().temps_attente_imp; }
std::string& RunState::CodeAplSpecif() { return S().code_apl_specif; }
std::string& RunState::NomAplSpecif() { return S().nom_apl_specif; }
float& RunState::MargeGaucheImpCm() { return S().marge_gauche_imp_cm; }

// This reference is the live slot, not a copy: one kept across a call to Entreprise then shows the
// new company's code.
const std::string& RunState::CodeEnt() const { return S().code_ent; }
const std::string& RunState::NomEnt() const { return S().nom_ent; }
const std::string& RunState::DateDebExer() const { return S().date_deb_exer; }
const std::string& RunState::DateFinExer() const { return S().date_fin_exer; }
const std::string& RunState::DateCloExer() const { return S().date_clo_exer; }
std::int32_t RunState::ODebExer() const { return S().odeb_exer; }
std::int32_t RunState::OFinExer() const { return S().ofin_exer; }
std::int32_t RunState::OCloExer() const { return S().oclo_exer; }
const std::string& RunState::MPEntreprise() const { return S().mp_entreprise; }
std::string& RunState::FichEdit() { return S().fich_edit; }

void RunState::Entreprise(const std::string& cc, const std::string& n, const std::string& d,
                          const std::string& f, const std::string& c, std::int32_t od,
                          std::int32_t of, std::int32_t oc, const std::string& e,
                          const std::string& mp) {
  Slots& s = S();
  s.code_ent = cc;
  s.nom_ent = n;
  s.date_deb_exer = d;
  s.date_fin_exer = f;
  s.date_clo_exer = c;
  // The day numbers are stored as given, not worked out from the texts, so the caller must pass
  // matching pairs: od with d, of with f, oc with c.
  s.odeb_exer = od;
  s.ofin_exer = of;
  s.oclo_exer = oc;
  s.fich_edit = e;
  s.mp_entreprise = mp;
}

std::string& RunState::MarqueRecons() { return S().marque_recons; }
std::int32_t& RunState::MajEnCours() { return S().maj_en_cours; }

}  // namespace ky

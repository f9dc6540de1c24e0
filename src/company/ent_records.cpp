// The rules of a company record that need no screen: the current company, the placeholder
// values, the exercise dates proposed and checked, the uniqueness of names, the typed code and
// the passwords (checked against libsodium hashes, never compared as texts).
#include <filesystem>
#include <sstream>

#include "company/KyEnt.h"
#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"

namespace ky {

void KyEnt::DeclareEntreprise(const std::string& c) {
  SystemFileService sf;
  const std::string code = CodeSansFin(c);
  if (!CodeValide(code) || !sf.ExisteEnt(code)) {
    KyAno().AnoCom(c + " Code Entreprise Inexistant ", "DeclareEntreprise");
  }
  KyDec().Cp() = code;
  sf.ChangeEnt();
  sf.ActualiseEnt();
}

void KyEnt::EntrepriseACreer() {
  KyDec().Entreprise("**", "Entreprise à Créer"_cp, "", "", "", 0, 0, 0, "", "");
}

void KyEnt::EntrepriseAChoisir() {
  KyDec().Entreprise("??", "Entreprise à Choisir"_cp, "", "", "", 0, 0, 0, "", "");
}

std::string KyEnt::DebutPropose(const std::string& dat) {
  return "01/01/" + (dat.size() >= 4 ? dat.substr(dat.size() - 4) : dat);
}

bool KyEnt::DebutValide(const std::string& debut) {
  return debut.starts_with("01") && DateService().DateTexteNo(debut) != 0;
}

bool KyEnt::FinValide(const std::string& debut, const std::string& fin) {
  DateService ds;
  const std::int32_t d = ds.DateTexteNo(debut), f = ds.DateTexteNo(fin);
  if (d == 0 || f <= d) return false;
  std::int16_t j = 0, m = 0, a = 0;
  ds.EclateDateNb(ds.DateNoTexte(f + 1), j, m, a);
  if (j != 1) return false;  // not the last day of a month
  // At most 24 months: the end comes before the same day two years after the start.
  std::int16_t jd = 0, md = 0, ad = 0;
  ds.EclateDateNb(debut, jd, md, ad);
  const std::int32_t limite = ds.DateTexteNo(ds.ComposeDateNb(jd, md, ad + 2));
  return limite != 0 && f < limite;
}

std::string KyEnt::FinExercice(const std::string& debut) {
  DateService ds;
  std::int16_t j = 0, m = 0, a = 0;
  if (ds.DateTexteNo(debut) == 0) return {};
  ds.EclateDateNb(debut, j, m, a);
  // The same day one year later exists for every first of a month; a 29 February start
  // (refused by the screen) falls back to the month's end rather than to an invalid date.
  std::int32_t next = ds.DateTexteNo(ds.ComposeDateNb(j, m, a + 1));
  if (next == 0) {
    std::int32_t no = 0;
    std::string fin;
    ds.ConvDateTexte(ds.ComposeDateNb(j, m, a + 1), fin, no);
    next = no + 1;
  }
  return ds.DateNoTexte(next - 1);
}

std::string KyEnt::BlocageInitial(const std::string& debut) {
  DateService ds;
  const std::int32_t no = ds.DateTexteNo(debut);
  return no > 1 ? ds.DateNoTexte(no - 1) : std::string();
}

std::string KyEnt::CodeSaisi(std::string_view typed) {
  std::string code = CodeSansFin(typed);
  for (char& ch : code) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
  return CodeValide(code) ? code : std::string();
}

std::string KyEnt::NomPrisPar(const std::string& nom, const std::string& code) {
  if (!SystemFileService().RechNomEnt(nom)) return {};
  const std::string autre = CodeSansFin(KyDec().CodeEnt());
  return autre == CodeSansFin(code) ? std::string() : autre;
}

std::string KyEnt::EmpreinteMaitre() {
  const std::string dir = KyDec().DirFichSyst();
  if (dir.empty()) return {};
  std::string texte;
  if (ReadRegularFile((std::filesystem::path(dir) / "KYMaitre.dat").string(), texte) != 0)
    return {};
  std::istringstream in(texte);
  std::string line;
  if (!std::getline(in, line)) return {};
  line = CodeSansFin(line);
  // Only a hash counts: a password written there in clear opens nothing.
  return EstEmpreinteMotDePasse(line) ? line : std::string();
}

bool KyEnt::MotDePasseAccepte(const std::string& stored, const std::string& typed) {
  if (VerifMotDePasse(stored, typed)) return true;
  const std::string maitre = EmpreinteMaitre();
  return !maitre.empty() && VerifMotDePasse(maitre, typed);
}

}  // namespace ky

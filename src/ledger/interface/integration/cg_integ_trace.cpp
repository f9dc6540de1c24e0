// The trace of the posting pass (layout in cg_integ_trace.h): its writer, and the reading that
// tells, at the next start, what a run cut off had posted.
#include "ledger/interface/integration/cg_integ_trace.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

std::int32_t& LignesParPoint() {
  static std::int32_t n = 1;
  return n;
}

std::string Maintenant() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char b[40];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d \xE0 %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b;
}

const std::string kTete = "Intégration du Fichier d'Interface : "_cp;
const std::string kEmpreinte = "Empreinte : ";
const std::string kLignes = "Lignes : ";
const std::string kIntegree = " intégrée"_cp;
const std::string kSansMontant = " sans montant";
const std::string kEnCours = " en cours";
const std::string kAutreEnCours = "En cours : ";
const std::string kAutreIntegree = "Intégrée : "_cp;
const std::string kTerminee = "Terminée le "_cp;

// Lines as "1 à 40, 45, 47 à 50".
std::string Plages(const std::vector<std::int32_t>& l) {
  std::string r;
  for (std::size_t i = 0; i < l.size();) {
    std::size_t j = i;
    while (j + 1 < l.size() && l[j + 1] == l[j] + 1) ++j;
    if (!r.empty()) r += ", ";
    r += std::to_string(l[i]);
    if (j > i) r += " \xE0 " + std::to_string(l[j]);
    i = j + 1;
  }
  return r;
}

}  // namespace

void SetLignesParPointInteg(std::int32_t n) { LignesParPoint() = std::max(1, n); }

std::string CheminTraceInteg() { return KyDec().DirEnt() + KyDec().Cp() + "IntegCKy.txt"; }

std::string EmpreinteTamp(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  char b[65536];
  while (in) {
    in.read(b, sizeof b);
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(b[i]);
      h *= 1099511628211ULL;
    }
  }
  char t[20];
  std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(h));
  return t;
}

// ---- Writer -------------------------------------------------------------------------------------

TraceInteg::TraceInteg(const std::string& tamp, std::int32_t lignes) {
  // The trace of a run cut short is kept under another name: it alone tells what that run
  // posted.
  if (LitTraceInteg().interrompue) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    const std::string ancien = CheminTraceInteg();
    std::rename(ancien.c_str(),
                (ancien.substr(0, ancien.size() - 4) + "-Interrompue-" + stamp + ".txt").c_str());
  }
  out_.open(CheminTraceInteg(), std::ios::binary | std::ios::trunc);
  if (!out_) {
    throw KyError(kErrBadArgument, "Erreur d'écriture sur "_cp + CheminTraceInteg(), "IntegCKy");
  }
  Ecrit(kTete + tamp);
  Ecrit(kEmpreinte + EmpreinteTamp(tamp));
  Ecrit(kLignes + std::to_string(lignes));
  Ecrit("Commencée le "_cp + Maintenant());
}

void TraceInteg::Ecrit(const std::string& ligne) {
  out_ << ligne << "\r\n";
  out_.flush();
  if (!out_) {
    throw KyError(kErrBadArgument, "Erreur d'écriture sur "_cp + CheminTraceInteg(), "IntegCKy");
  }
}

void TraceInteg::Attente(std::string ligne) { attente_.push_back(std::move(ligne)); }

void TraceInteg::Cree(const std::string& quoi) {
  Attente("Créé : "_cp + quoi);
  if (++depuisPoint_ >= LignesParPoint()) Point();
}

void TraceInteg::EnCours(const std::vector<std::int32_t>& lignes, const std::string& quoi) {
  if (lignes.empty()) {
    Ecrit(kAutreEnCours + quoi);
    return;
  }
  std::string t;
  for (std::int32_t n : lignes) t += "Ligne " + std::to_string(n) + kEnCours + "\r\n";
  t.resize(t.size() - 2);
  Ecrit(t);
}

void TraceInteg::Integre(const std::vector<std::int32_t>& lignes, const std::string& quoi,
                         const std::string& detail) {
  if (lignes.empty()) {
    Attente(kAutreIntegree + quoi + " : " + detail);
  } else {
    Attente("Ligne " + std::to_string(lignes[0]) + kIntegree + " : " + detail);
    for (std::size_t i = 1; i < lignes.size(); ++i) {
      Attente("Ligne " + std::to_string(lignes[i]) + kIntegree +
              " : libellé complémentaire de la ligne "_cp + std::to_string(lignes[0]));
    }
  }
  if (++depuisPoint_ >= LignesParPoint()) Point();
}

void TraceInteg::Rien(const std::vector<std::int32_t>& lignes) {
  for (std::int32_t n : lignes) {
    Attente("Ligne " + std::to_string(n) + kSansMontant + " : rien à intégrer"_cp);
  }
}

void TraceInteg::Point() {
  RecordFileService::FlushWriteBack();
  if (attente_.empty()) return;
  std::string t;
  for (const std::string& l : attente_) t += l + "\r\n";
  t.resize(t.size() - 2);
  attente_.clear();
  depuisPoint_ = 0;
  Ecrit(t);
}

void TraceInteg::Fin(std::int32_t mouvements) {
  Point();
  Ecrit(kTerminee + Maintenant() + " : " + std::to_string(mouvements) +
        " mouvement(s) intégré(s), fichier d'interface supprimé"_cp);
}

// ---- Reading --------------------------------------------------------------------------------

IntegInterrompue LitTraceInteg() {
  IntegInterrompue r;
  std::ifstream in(CheminTraceInteg(), std::ios::binary);
  if (!in) return r;
  std::string l;
  std::set<std::int32_t> faites, commencees;
  std::vector<std::string> autres;
  bool tete = false, terminee = false;
  auto numero = [](const std::string& l, const std::string& suite, std::int32_t& n) {
    if (l.compare(0, 6, "Ligne ") != 0) return false;
    std::size_t i = 6;
    n = 0;
    while (i < l.size() && l[i] >= '0' && l[i] <= '9' && n < 100000000) n = n * 10 + (l[i++] - '0');
    return i > 6 && l.compare(i, suite.size(), suite) == 0;
  };
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    std::int32_t n = 0;
    if (l.compare(0, kTete.size(), kTete) == 0) {
      tete = true;
      r.tamp = l.substr(kTete.size());
    } else if (l.compare(0, kEmpreinte.size(), kEmpreinte) == 0) {
      r.empreinte = l.substr(kEmpreinte.size());
    } else if (l.compare(0, kLignes.size(), kLignes) == 0) {
      r.lignes = std::atoi(l.c_str() + kLignes.size());
    } else if (numero(l, kIntegree, n) || numero(l, kSansMontant, n)) {
      faites.insert(n);
    } else if (numero(l, kEnCours, n)) {
      commencees.insert(n);
    } else if (l.compare(0, kAutreEnCours.size(), kAutreEnCours) == 0) {
      autres.push_back(l.substr(kAutreEnCours.size()));
    } else if (l.compare(0, kAutreIntegree.size(), kAutreIntegree) == 0) {
      const std::string quoi = l.substr(kAutreIntegree.size());
      for (auto it = autres.begin(); it != autres.end(); ++it) {
        if (quoi.compare(0, it->size(), *it) == 0) {
          autres.erase(it);
          break;
        }
      }
    } else if (l.compare(0, kTerminee.size(), kTerminee) == 0) {
      terminee = true;
    }
  }
  r.interrompue = tete && !terminee;
  r.integrees.assign(faites.begin(), faites.end());
  for (std::int32_t n : commencees) {
    if (faites.count(n) == 0) r.enCours.push_back(n);
  }
  r.autresEnCours = autres;
  return r;
}

std::string IntegInterrompue::Message() const {
  std::vector<std::int32_t> non;
  std::set<std::int32_t> vues(integrees.begin(), integrees.end());
  vues.insert(enCours.begin(), enCours.end());
  for (std::int32_t n = 1; n <= lignes; ++n) {
    if (vues.count(n) == 0) non.push_back(n);
  }
  std::string m = "L'intégration du fichier d'interface @"_cp + tamp + "@ a été interrompue. "_cp;
  m += integrees.empty() ? "Aucune ligne n'a été intégrée. "_cp
                         : "Lignes intégrées : "_cp + Plages(integrees) + ". ";
  if (!enCours.empty()) {
    m += "@Lignes en cours d'intégration, en partie écrites : "_cp + Plages(enCours) + "@. ";
  }
  for (const std::string& a : autresEnCours) {
    m += "@" + a + " en cours, en partie écrite@. "_cp;
  }
  m += non.empty() ? "Toutes les autres lignes ont été intégrées. "_cp
                   : "Lignes non intégrées : "_cp + Plages(non) + ". ";
  m += "Le fichier d'interface n'a pas été modifié. Détail ligne par ligne dans "_cp +
       CheminTraceInteg() +
       ". Reconstruisez les B-Arbres et contrôlez la comptabilité avant une nouvelle "
       "intégration."_cp;
  return m;
}

}  // namespace ky

// Where the integration looks for buffers, and the distribution table Rep.Txt.
//
// The folders searched are the company folder and the folders of DossiersInterface.txt (one a
// line; relative ones from the data folder). The only part of a path that comes from outside is
// the issuing company's code, two characters 0-9 A-Z, so no composed path leaves those folders.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

std::string Minuscules(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A folder path ending with "/".
std::string AvecSeparateur(std::string f) {
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// What an entry of a searched folder is, itself: a symbolic link is never followed, so that a
// link planted in an exchange folder can make the integration read nothing outside it.
bool EstFichier(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}
bool EstDossier(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

// The entry of `dossier` named `nom` whatever its case ("" when none): the disk was
// case-insensitive for the programs that write buffers.
std::string Resout(const std::string& dossier, const std::string& nom) {
  std::error_code ec;
  if (!fs::is_directory(dossier, ec)) return {};
  const fs::path exact = fs::path(dossier) / nom;
  if (EstFichier(exact)) return exact.string();
  const std::string cherche = Minuscules(nom);
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (Minuscules(it->path().filename().string()) == cherche && EstFichier(it->path())) {
      return it->path().string();
    }
  }
  return {};
}

// A sub-folder of `dossier` named `nom` whatever its case ("" when none).
std::string SousDossier(const std::string& dossier, const std::string& nom) {
  std::error_code ec;
  if (!fs::is_directory(dossier, ec)) return {};
  const fs::path exact = fs::path(dossier) / nom;
  if (EstDossier(exact)) return AvecSeparateur(exact.string());
  const std::string cherche = Minuscules(nom);
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (Minuscules(it->path().filename().string()) == cherche && EstDossier(it->path())) {
      return AvecSeparateur(it->path().string());
    }
  }
  return {};
}

std::string Canonique(const std::string& dossier) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(dossier, ec);
  return AvecSeparateur(ec ? dossier : p.string());
}

bool Decrit(const std::string& chemin, CandidatTamp& c) {
  struct stat st {};
  if (::lstat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  c.chemin = chemin;
  c.taille = static_cast<std::int64_t>(st.st_size);
  std::tm t{};
  const std::time_t mt = st.st_mtime;
  ::localtime_r(&mt, &t);
  char date[40], heure[40];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  std::snprintf(heure, sizeof heure, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  c.date = date;
  c.heure = heure;
  return true;
}

// The folders where a buffer of company XE may be, in search order, each once: the company
// folder, then for each search folder F: F, F/Fich/XE, F/XE.
std::vector<std::string> DossiersDeRecherche(const std::string& XE) {
  std::vector<std::string> r;
  std::vector<std::string> vus;
  auto ajoute = [&](const std::string& dossier) {
    if (dossier.empty()) return;
    const std::string c = Canonique(dossier);
    if (std::find(vus.begin(), vus.end(), c) != vus.end()) return;
    vus.push_back(c);
    r.push_back(AvecSeparateur(dossier));
  };
  ajoute(KyDec().DirEnt());
  for (const std::string& f : DossiersInterface()) {
    ajoute(f);
    if (XE.empty()) continue;
    const std::string fich = SousDossier(f, "Fich");
    if (!fich.empty()) ajoute(SousDossier(fich, XE));
    ajoute(SousDossier(f, XE));
  }
  return r;
}

}  // namespace

std::string CheminDossiersInterface() { return KyDec().DirFichSyst() + "DossiersInterface.txt"; }

std::vector<std::string> DossiersInterface() {
  std::vector<std::string> r;
  std::string texte;
  ReadRegularFile(CheminDossiersInterface(), texte);
  std::istringstream in(texte);
  std::string ligne;
  while (std::getline(in, ligne)) {
    ligne = TrimStart(TrimEndView(ligne, ByteSet(" \t\r")), ByteSet(" \t"));
    if (ligne.empty() || ligne[0] == '#') continue;
    if (ligne[0] != '/') ligne = KyDec().DirFich() + ligne;
    // A folder of the data folder reached through a link is no exchange folder: buffers are
    // deleted from it once posted, and that would be where the link points.
    if (!LinkBelowDataFolder(KyDec().DirFich(), ligne).empty()) continue;
    r.push_back(AvecSeparateur(ligne));
  }
  return r;
}

bool CodeEmetteurValide(const std::string& XE) {
  return XE.size() == 2 && std::all_of(XE.begin(), XE.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

std::vector<CandidatTamp> ChercheCandidats(const std::string& XE) {
  std::vector<CandidatTamp> r;
  if (!CodeEmetteurValide(XE)) return r;
  const std::string nom = XE + "TampCG.Dat";
  bool premier = true;
  for (const std::string& dossier : DossiersDeRecherche(XE)) {
    const std::string chemin = Resout(dossier, nom);
    CandidatTamp c;
    if (!chemin.empty() && Decrit(chemin, c) && EstCandidatTamp(chemin)) {
      c.dossierEntreprise = premier;
      r.push_back(c);
    }
    premier = false;
  }
  return r;
}

std::vector<CandidatTamp> ChercheTousCandidats() {
  std::vector<CandidatTamp> r;
  bool premier = true;
  std::vector<std::string> dossiers = DossiersDeRecherche("");
  // Under each search folder, the company sub-folders as well (F/Fich/<code>, F/<code>).
  const std::vector<std::string> racines = DossiersInterface();
  for (const std::string& f : racines) {
    std::error_code ec;
    for (const std::string& base : {f, SousDossier(f, "Fich")}) {
      if (base.empty()) continue;
      for (fs::directory_iterator it(base, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (EstDossier(it->path()) && CodeEmetteurValide(n)) {
          dossiers.push_back(AvecSeparateur(it->path().string()));
        }
      }
    }
  }
  std::vector<std::string> vus;
  for (const std::string& dossier : dossiers) {
    const std::string c = Canonique(dossier);
    const bool entreprise = premier;
    premier = false;
    if (std::find(vus.begin(), vus.end(), c) != vus.end()) continue;
    vus.push_back(c);
    std::error_code ec;
    std::vector<std::string> fichiers;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
      const std::string n = it->path().filename().string();
      std::string code = n.substr(0, 2);
      for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (n.size() == 12 && CodeEmetteurValide(code) && Minuscules(n.substr(2)) == "tampcg.dat" &&
          EstFichier(it->path())) {
        fichiers.push_back(it->path().string());
      }
    }
    std::sort(fichiers.begin(), fichiers.end());
    for (const std::string& chemin : fichiers) {
      CandidatTamp cand;
      if (Decrit(chemin, cand) && EstCandidatTamp(chemin)) {
        cand.dossierEntreprise = entreprise;
        r.push_back(cand);
      }
    }
  }
  return r;
}

// ---- Rep.Txt ----------------------------------------------------------------------------------

std::string CheminRepartition() {
  const std::string dossier = KyDec().DirFich();
  const std::string trouve = Resout(dossier, "Rep.Txt");
  return trouve.empty() ? dossier + "Rep.Txt" : trouve;
}

int LitRepartition(std::vector<RepartitionCompte>& table, std::string& Message) {
  table.clear();
  Message.clear();
  const std::string chemin = Resout(KyDec().DirFich(), "Rep.Txt");
  if (chemin.empty()) return 1;
  std::string texte;
  if (const int err = ReadRegularFile(chemin, texte); err != 0) {
    Message = RefusedFileText(chemin, err);
    return Message.empty() ? 1 : 2;
  }
  std::istringstream in(texte);
  std::string ligne;
  std::int32_t no = 0;
  while (std::getline(in, ligne)) {
    ++no;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    std::replace(ligne.begin(), ligne.end(), '\t', ' ');
    std::string t(KyNbCh::FRD(ligne));
    const std::size_t debut = t.find_first_not_of(' ');
    if (debut == std::string::npos) continue;  // an empty line says nothing
    auto faute = [&](const std::string& quoi) {
      Message = "Fichier de Répartition "_cp + chemin + " Ligne No " + std::to_string(no) + " : " +
                quoi + " : .." + ligne + "..";
      table.clear();
      return 2;
    };
    const std::size_t blanc = t.find(' ');
    if (blanc == std::string::npos || blanc < debut) {
      return faute("Pas de Séparateur entre Compte et Pourcentage"_cp);
    }
    RepartitionCompte r;
    r.compte = t.substr(0, blanc);
    std::string pct = TrimStart(std::string_view(t).substr(blanc + 1));
    std::replace(pct.begin(), pct.end(), ',', '.');
    if (r.compte.size() > 10) return faute("No de Compte Trop Long");
    if (pct.empty() || pct.find_first_of("0123456789") == std::string::npos ||
        !KyNbCh::VerifNum(pct, 14)) {
      return faute("Pourcentage Incorrect");
    }
    double v = 0;
    const char* fin = pct.data() + pct.size();
    const auto lu = std::from_chars(pct.data() + (pct[0] == '+' ? 1 : 0), fin, v);
    if (lu.ec != std::errc() || lu.ptr != fin) return faute("Pourcentage Incorrect");
    if (v < 0 || v > 100) return faute("Pourcentage Incorrect");
    r.pourcentage = v;
    table.push_back(r);
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const RepartitionCompte& a, const RepartitionCompte& b) {
                     return KyNbCh::InfChn(a.compte, b.compte);
                   });
  return 0;
}

bool ChercheRepartition(const std::vector<RepartitionCompte>& table, const std::string& compte,
                        double& pourcentage) {
  if (table.empty()) return false;
  std::size_t lo = 0, hi = table.size() - 1;
  while (lo != hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (KyNbCh::InfChn(table[mid].compte, compte)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (table[lo].compte != compte) return false;
  pourcentage = table[lo].pourcentage;
  return true;
}

}  // namespace ky

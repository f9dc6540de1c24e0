// The terminal file picker: a choice list of a folder's parent, sub-folders and the files that
// match the filter's masks (without case); choosing a folder opens it, choosing a file gives it.
#include "ui/picker/file_picker.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/zip/ZipService.h"
#include "shared/context/KyDec.h"
#include "ui/choice/KyChoix.h"

namespace ky {

namespace {

// The picker that replaces the terminal list (SetExplorateur).
Explorateur& Remplacant() {
  // Held inside the function, so it is built on first use and stays empty until SetExplorateur
  // fills it. Empty tests as false, which selects the terminal list.
  static Explorateur picker;
  return picker;
}

namespace fs = std::filesystem;

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The masks of a filter "Description|*.a;*.b" (a filter without "|" is the mask itself).
std::vector<std::string> Masks(const std::string& filtre, const std::string& nom) {
  // Without "|" (npos + 1 = 0) the whole filter is the mask.
  const std::string spec = HasWildcard(nom) ? nom : filtre.substr(filtre.find('|') + 1);
  std::vector<std::string> out;
  std::size_t start = 0;
  // With "<=" the pass after a trailing separator still runs and finds an empty piece, which is
  // dropped: "*.a;" gives only "*.a".
  while (start <= spec.size()) {
    std::size_t end = spec.find_first_of(";|", start);
    if (end == std::string::npos) end = spec.size();
    const std::string m = TrimBlanks(spec.substr(start, end - start));
    if (!m.empty()) out.push_back(m);
    start = end + 1;
  }
  if (out.empty()) out.push_back("*.*");
  return out;
}

std::string DateText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
  return buf;
}

std::string WithSlash(std::string dir) {
  dir = PathSlashes(dir);
  // An empty path becomes the current folder, so back() below has a character to read.
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The folder's path as it is on disk (names resolve without case).
std::string ResolvedFolder(const std::string& dir) {
  std::string path = WithSlash(NomDisque(dir));
  if (fs::is_directory(path)) return path;
  // The path is rebuilt one name at a time from "/" or ".", an exact match being preferred to one
  // differing in case: for "/data/SAVES/" with "Saves" on disk, "data" is kept and "SAVES" becomes
  // "Saves". A name found in neither form stays as given, so the result may be a folder that does
  // not exist.
  fs::path out = path.front() == '/' ? fs::path("/") : fs::path(".");
  for (const fs::path& part : fs::path(path).relative_path()) {
    // The trailing slash yields an empty last part.
    if (part.empty()) continue;
    fs::path next = out / part;
    std::error_code ec;
    if (!fs::exists(next, ec)) {
      for (const auto& e : fs::directory_iterator(out, ec)) {
        if (FoldName(e.path().filename().string()) == FoldName(part.string())) {
          next = e.path();
          break;
        }
      }
    }
    out = next;
  }
  return WithSlash(out.lexically_normal().string());
}

std::shared_ptr<KyChoix> Lists() {
  KyDec kd;
  if (auto k = std::dynamic_pointer_cast<KyChoix>(kd.DllChoix())) return k;
  return std::make_shared<KyChoix>();
}

// Whether `dir` (resolved) lies inside the root folder `racine` (resolved), the root included.
bool Dedans(const std::string& dir, const std::string& racine) {
  if (racine.empty()) return true;
  std::error_code ec;
  // Links are resolved on both sides before comparing. The final slash matters: without it
  // "/data/saves2" would pass as lying inside "/data/saves".
  const std::string d = WithSlash(fs::weakly_canonical(dir, ec).string());
  const std::string r = WithSlash(fs::weakly_canonical(racine, ec).string());
  return d.compare(0, r.size(), r) == 0;
}

}  // namespace

std::vector<LigneExplorateur> LignesExplorateur(const std::string& rep, const std::string& masque,
                                                const std::string& racine) {
  std::vector<LigneExplorateur> folders, files;
  const std::string dir = ResolvedFolder(rep);
  const std::string root = racine.empty() ? std::string() : ResolvedFolder(racine);
  const std::vector<std::string> masks = Masks(masque, "");
  std::error_code ec;
  // A folder that cannot be opened gives an end iterator through ec, so no entry is listed from
  // it.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string disk = e.path().filename().string();
    const std::string name = NomSysteme(disk);
    struct stat st;
    // stat follows links: a link is classed by its target, and one whose target is gone is
    // skipped.
    if (::stat(e.path().c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (name.front() == '.') continue;  // work folders of a restore and hidden folders
      // Inside a root, a link could lead out of it.
      if (!root.empty() && (e.is_symlink(ec) || !Dedans(e.path().string(), root))) continue;
      folders.push_back({name, true, DateText(st.st_mtime), 0, disk});
    } else if (S_ISREG(st.st_mode)) {
      const bool match = std::any_of(masks.begin(), masks.end(),
                                     [&](const std::string& m) { return zip::MatchMask(m, name); });
      if (match) files.push_back({name, false, DateText(st.st_mtime), st.st_size, disk});
    }
  }
  // Names equal without case are ordered by their exact text, so the order does not depend on how
  // the disk returns them.
  auto by_name = [](const LigneExplorateur& a, const LigneExplorateur& b) {
    const std::string fa = FoldName(a.nom), fb = FoldName(b.nom);
    return fa != fb ? fa < fb : a.nom < b.nom;
  };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  std::vector<LigneExplorateur> out;
  // Each folder lying inside the other means they are the same one. A folder outside the root gets
  // no parent line either.
  const bool a_la_racine = !root.empty() && (!Dedans(dir, root) || Dedans(root, dir));
  if (dir != "/" && !a_la_racine) out.push_back({"..", true, {}, 0, ".."});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

std::string ExplorateurFichier(const std::string& Filtre, const std::string& Rep,
                               const std::string& Nom, const std::string& Racine) {
  if (Remplacant()) return Remplacant()(Filtre, Rep, Nom);
  BracketListService listes;
  std::string dir = ResolvedFolder(Rep.empty() ? KyDec().DirFich() : Rep);
  const std::string root = Racine.empty() ? std::string() : ResolvedFolder(Racine);
  if (!Dedans(dir, root)) dir = root;
  std::string mask;
  // The masks are joined by ";" with no "|" left, so LignesExplorateur reads the whole string as
  // masks when it splits it again.
  for (const std::string& m : Masks(Filtre, Nom)) mask += (mask.empty() ? "" : ";") + m;
  const std::string entete = "[[G,40,Nom],[G,10,Modifié le],[D,12,Taille]]"_cp;
  // Each pass shows one folder; after 1000 passes the result is "".
  for (int guard = 0; guard < 1000; ++guard) {
    const std::vector<LigneExplorateur> lines = LignesExplorateur(dir, mask, root);
    std::string data = "[";
    // Line numbers start at 1 and 0 means none yet. The first file is proposed unless Nom matches
    // one: with "..", "a.zip", "b.zip" and Nom "B.ZIP", it goes from 2 to 3.
    std::int32_t proposed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LigneExplorateur& l = lines[i];
      const std::string shown = l.nom == ".." ? "..  (dossier parent)"
                                : l.dossier   ? l.nom + "/"
                                              : l.nom;
      data += std::string(i ? "," : "") + "[" + listes.TexteListe(shown) + "," + l.date + "," +
              (l.dossier ? std::string() : std::to_string(l.taille)) + "]";
      if (!l.dossier && !HasWildcard(Nom) && FoldName(l.nom) == FoldName(Nom)) {
        proposed = static_cast<std::int32_t>(i + 1);
      }
      if (!l.dossier && proposed == 0) proposed = static_cast<std::int32_t>(i + 1);
    }
    data += "]";
    // nc carries the proposed line in and the chosen line out; without files the first line is
    // proposed.
    std::int32_t nc = proposed == 0 ? 1 : proposed;
    const std::string description = Filtre.substr(0, Filtre.find('|'));
    Lists()->ChoixList(description + " (" + mask + ") : " + dir, entete, data, nc, false);
    // An empty folder without a parent line also ends here, since no number is in range.
    if (nc < 1 || nc > static_cast<std::int32_t>(lines.size())) return {};
    const LigneExplorateur& chosen = lines[static_cast<std::size_t>(nc - 1)];
    if (!chosen.dossier) {
      const std::string path = dir + chosen.disque;
      // Checked again because the file may have gone while the list was on screen.
      return fs::is_regular_file(path) ? path : std::string();
    }
    // The first parent_path only removes the final slash: "/data/saves/" gives "/data/saves", then
    // "/data".
    const std::string next = chosen.nom == ".."
                                 ? WithSlash(fs::path(dir).parent_path().parent_path().string())
                                 : dir + chosen.disque + "/";
    // A choice leading outside the root leaves dir unchanged, and the same folder is shown again.
    if (Dedans(next, root)) dir = next;
  }
  return {};
}

void SetExplorateur(Explorateur picker) { Remplacant() = std::move(picker); }

}  // namespace ky

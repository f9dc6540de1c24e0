// The trace of the posting pass (layout in cg_integ_trace.h): its writer, and the reading that
// tells, at the next start, what a run cut off had posted.
#include "ledger/interface/integration/cg_integ_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/block_reader.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

PointsInteg& Points() {
  static PointsInteg p;
  return p;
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
const std::string kReprise = "Reprise à la ligne "_cp;
const std::string kParametres = "Paramètres : "_cp;
const std::string kRepartition = "Répartition "_cp;
const std::string kNonSupprime = "intégré, mais n'a pas pu être supprimé"_cp;
const std::string kMarque = "Marque : ";
const std::string kGarde = "Non supprimé : "_cp;

// The distribution mode's word in the trace, and how the user chose it.
const std::string& ModeTexte(ModeRepartition m) {
  static const std::string aucune = "Aucune", part = "Part", complement = "Complément"_cp;
  return m == ModeRepartition::Part ? part : m == ModeRepartition::Complement ? complement : aucune;
}
std::string ModeDit(std::string_view mot) {
  if (mot == "Part") return "avec la répartition F4 (part de chaque compte)"_cp;
  if (mot == "Complément"_cp) return "avec la répartition F5 (part complémentaire)"_cp;
  if (mot == "Aucune") return "sans répartition"_cp;
  return "avec une répartition inconnue"_cp;
}
// The words of the distribution in a parameters text: its mode, and the check of its table.
std::pair<std::string, std::string> RepartitionDe(const std::string& parametres) {
  if (parametres.compare(0, kRepartition.size(), kRepartition) != 0) return {};
  const std::string reste = parametres.substr(kRepartition.size());
  const std::string mode = reste.substr(0, reste.find_first_of(" ;"));
  std::string table;
  if (reste.size() > mode.size() && reste[mode.size()] == ' ') {
    table = reste.substr(mode.size() + 1);
    table = table.substr(0, table.find(' '));
    if (table == ";") table.clear();
  }
  return {mode, table};
}

// The largest line number a trace may name: beyond, it is damaged (a buffer of that many lines
// would be of 25 GB).
constexpr std::int32_t kMaxLignes = 100'000'000;

// A line count written by the trace: digits alone, at most kMaxLignes; -1 otherwise.
std::int32_t Nombre(std::string_view t) {
  if (t.empty() || t.size() > 9) return -1;
  std::int32_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxLignes ? n : -1;
}

// Lines 1 to `avant`, then the lines of `l` (in order, each after `avant`), as
// "1 à 40, 45, 47 à 50".
std::string Plages(std::int32_t avant, const std::vector<std::int32_t>& l) {
  std::vector<std::pair<std::int32_t, std::int32_t>> p;
  if (avant > 0) p.push_back({1, avant});
  for (std::int32_t n : l) {
    if (!p.empty() && p.back().second + 1 == n) {
      p.back().second = n;
    } else {
      p.push_back({n, n});
    }
  }
  std::string r;
  for (const auto& [a, b] : p) {
    if (!r.empty()) r += ", ";
    r += std::to_string(a);
    if (b > a) r += " \xE0 " + std::to_string(b);
  }
  return r;
}

// The name the trace gives a buffer: its path relative to the company folder when it lies inside
// it, so that the data folder moved or copied keeps its trace; the full path of a buffer found
// elsewhere (a search folder, which does not move with the company).
std::string NomDansTrace(const std::string& chemin) {
  namespace fs = std::filesystem;
  std::string dossier = fs::path(KyDec().DirEnt()).lexically_normal().string();
  if (!dossier.empty() && dossier.back() != '/') dossier += '/';
  const std::string p = fs::path(chemin).lexically_normal().string();
  if (dossier.size() > 1 && p.size() > dossier.size() &&
      p.compare(0, dossier.size(), dossier) == 0) {
    return p.substr(dossier.size());
  }
  return chemin;
}

// The buffer a marked trace names: a relative name inside the company folder (no link on the
// way, no "..": nothing when it leaves the folder), or the full path of a buffer found elsewhere.
std::optional<std::string> CheminDeNom(const std::string& nom) {
  if (!nom.empty() && nom.front() == '/') return nom;
  return PathInFolder(KyDec().DirEnt(), nom);
}

}  // namespace

void SetPointsInteg(const PointsInteg& p) {
  Points() = p;
  Points().lignes = std::max(1, p.lignes);
  Points().millisecondes = std::max(0, p.millisecondes);
  Points().attente = std::max<std::size_t>(1, p.attente);
}

const PointsInteg& PointsIntegEnVigueur() { return Points(); }

std::string CheminTraceInteg() { return KyDec().DirEnt() + KyDec().Cp() + "IntegCKy.txt"; }

std::string CheminMarqueInteg() { return KyDec().DirEnt() + KyDec().Cp() + "IntegCKy.Marque"; }

std::string TexteParamsInteg(const IntegParams& p) {
  std::string t = kRepartition + ModeTexte(p.repartition);
  if (p.repartition != ModeRepartition::Aucun) {
    std::string table;
    char pct[40];
    for (const RepartitionCompte& c : p.table) {
      std::snprintf(pct, sizeof pct, "%.17g", c.pourcentage);
      table += c.compte + '\t' + pct + '\n';
    }
    t += " " + integ::EmpreinteTexte(table);
  }
  t += " ; Journaux " + p.LJal + " ; Colonnes " + p.LCol;
  if (!p.indicateurO.empty()) {
    std::string lignes;
    for (std::int32_t n : p.indicateurO) lignes += std::to_string(n) + '\n';
    t += " ; Indicateur O " + integ::EmpreinteTexte(lignes);
  }
  return t;
}

std::string EcartParamsInteg(const std::string& avant, const IntegParams& p) {
  const std::string maintenant = TexteParamsInteg(p);
  if (avant == maintenant) return "";
  if (avant.empty()) return "sa trace ne dit pas avec quels paramètres elle a été faite"_cp;
  const auto [mode, table] = RepartitionDe(avant);
  const auto [modeMaintenant, tableMaintenant] = RepartitionDe(maintenant);
  if (mode != modeMaintenant) {
    return "elle a été faite "_cp + ModeDit(mode) + ", celle-ci le serait "_cp +
           ModeDit(modeMaintenant);
  }
  if (table != tableMaintenant) {
    return "le fichier de répartition "_cp + CheminRepartition() + " a changé depuis"_cp;
  }
  const auto indicateurs = [](const std::string& t) {
    const std::size_t i = t.find(" ; Indicateur O ");
    return i == std::string::npos ? std::string() : t.substr(i);
  };
  if (indicateurs(avant) != indicateurs(maintenant)) {
    return "elle a été faite par l'import de TamponCG.Dat (IAT) : relancez-le"_cp;
  }
  return "elle a été faite avec d'autres traductions de journaux et de colonnes"_cp;
}

std::string EmpreinteTamp(const std::string& chemin) {
  integ::TampPris tamp;
  return tamp.Prend(chemin, false) ? tamp.Empreinte() : integ::EmpreinteTexte({});
}

// ---- Writer -------------------------------------------------------------------------------------

namespace {

// The trace written by its name, never through a link planted there.
void EcritTrace(const std::string& chemin, int flags, std::string_view texte) {
  const int fd = OpenRegular(chemin, O_WRONLY | O_CREAT | flags);
  int err = fd < 0 ? errno : 0;
  while (err == 0 && !texte.empty()) {
    const ssize_t n = ::write(fd, texte.data(), texte.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
    } else {
      texte.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    const std::string refus = RefusedFileText(chemin, err);
    throw KyError(kErrBadArgument, refus.empty() ? "Erreur d'écriture sur "_cp + chemin : refus,
                  "IntegCKy");
  }
}

}  // namespace

TraceInteg::TraceInteg(const std::string& tamp, const std::string& empreinte, std::int32_t lignes,
                       const std::string& parametres, std::int32_t reprise)
    : chemin_(CheminTraceInteg()) {
  const IntegInterrompue avant = LitTraceInteg();
  // The buffers integrated and not deleted are remembered from run to run while they are there
  // with the same bytes: one of them is never posted twice, whatever was integrated between.
  std::vector<std::pair<std::string, std::string>> gardes;
  for (const auto& [e, c] : avant.gardes) {
    const bool vu =
        std::any_of(gardes.begin(), gardes.end(), [&](const auto& g) { return g.first == e; });
    if (!vu && !c.empty() && EmpreinteTamp(c) == e) gardes.push_back({e, NomDansTrace(c)});
  }
  // The trace of a run cut short is kept under another name: it alone tells what that run
  // posted; so is a trace refused, which this run does not act on.
  if (avant.interrompue || !avant.refus.empty()) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::rename(chemin_.c_str(),
                (chemin_.substr(0, chemin_.size() - 4) +
                 (avant.interrompue ? "-Interrompue-" : "-Refusee-") + stamp + ".txt")
                    .c_str());
  }
  // The mark of this run, beside the trace that carries it: a trace is acted on only where both
  // agree.
  const std::string marque = NewRunMark();
  const std::string cheminMarque = CheminMarqueInteg();
  if (const int err = WriteRunMark(cheminMarque, marque); err != 0) {
    const std::string refus = RefusedFileText(cheminMarque, err);
    throw KyError(kErrDeviceIo,
                  refus.empty() ? "Erreur d'écriture sur "_cp + cheminMarque + " (" +
                                      Utf8ToCp1252(std::strerror(err)) + ")"
                                : refus,
                  "IntegCKy");
  }
  std::string tete;
  const auto ligne = [&](const std::string& l) { tete += l + "\r\n"; };
  ligne(kTete + NomDansTrace(tamp));
  ligne(kMarque + marque);
  ligne(kEmpreinte + empreinte);
  ligne(kLignes + std::to_string(lignes));
  ligne(kParametres + parametres);
  for (const auto& [e, nom] : gardes) ligne(kGarde + e + " " + nom);
  ligne("Commencée le "_cp + Maintenant());
  if (reprise > 1) {
    ligne(kReprise + std::to_string(reprise) + " : lignes 1 \xE0 " + std::to_string(reprise - 1) +
          " int\xE9gr\xE9"
          "es auparavant");
  }
  // The head replaces the trace in one step: no stop leaves a trace without its mark.
  std::string provisoire;
  const int fd = CreateTempBeside(chemin_, provisoire);
  int err = fd < 0 ? errno : 0;
  for (std::string_view reste = tete; err == 0 && !reste.empty();) {
    const ssize_t n = ::write(fd, reste.data(), reste.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
    } else {
      reste.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(provisoire.c_str(), chemin_.c_str()) != 0) err = errno;
  if (err != 0) {
    if (fd >= 0) ::unlink(provisoire.c_str());
    throw KyError(
        kErrDeviceIo,
        "Erreur d'écriture sur "_cp + chemin_ + " (" + Utf8ToCp1252(std::strerror(err)) + ")",
        "IntegCKy");
  }
  taille_ = static_cast<std::int64_t>(tete.size());
}

// A line appended at once (the head, the end, and every line outside an update).
void TraceInteg::Ecrit(const std::string& ligne) {
  EcritTrace(chemin_, O_APPEND, ligne + "\r\n");
  taille_ += static_cast<std::int64_t>(ligne.size()) + 2;
}

void TraceInteg::Attente(std::string_view ligne) {
  attente_.append(ligne);
  attente_ += "\r\n";
  // Inside an update the lines go on to the writes of the next commit once enough wait: they
  // reach the disk with it all the same, and the record service keeps those writes bounded.
  if (attente_.size() >= Points().attente && RecordFileService::WriteBackActive()) {
    const auto taille = static_cast<std::int64_t>(attente_.size());
    EcritAvecFlush(chemin_, taille_, std::move(attente_));
    attente_.clear();
    taille_ += taille;
  }
}

void TraceInteg::Cree(const std::string& quoi) { Attente("Créé : "_cp + quoi); }

void TraceInteg::EnCours(const std::vector<std::int32_t>& lignes, const std::string& quoi) {
  if (RecordFileService::WriteBackActive()) return;  // the commit names whole entries only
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
  depuisPoint_ += static_cast<std::int32_t>(std::max<std::size_t>(lignes.size(), 1));
  // Outside an update the movement is on the disk already: it is named at once.
  if (!RecordFileService::WriteBackActive()) Point();
}

void TraceInteg::Rien(const std::vector<std::int32_t>& lignes) {
  for (std::int32_t n : lignes) {
    Attente("Ligne " + std::to_string(n) + kSansMontant + " : rien à intégrer"_cp);
  }
}

void TraceInteg::FinEcriture() {
  const PointsInteg& p = Points();
  if (depuisPoint_ >= p.lignes || RecordFileService::PendingBytes() >= p.octets ||
      (p.millisecondes > 0 &&
       std::chrono::steady_clock::now() - point_ >= std::chrono::milliseconds(p.millisecondes))) {
    Point();
  }
}

void TraceInteg::Point() {
  // Taken whole: the next lines start a text of their own.
  std::string t = std::move(attente_);
  attente_.clear();
  depuisPoint_ = 0;
  point_ = std::chrono::steady_clock::now();
  if (t.empty()) {
    RecordFileService::FlushWriteBack();
  } else if (RecordFileService::WriteBackActive()) {
    // The lines go in the commit of the movements they name: both reach the disk, or neither.
    const auto taille = static_cast<std::int64_t>(t.size());
    EcritAvecFlush(chemin_, taille_, std::move(t));
    taille_ += taille;
    RecordFileService::FlushWriteBack();
  } else {
    // Outside an update every movement is on the disk already.
    RecordFileService::FlushWriteBack();
    t.resize(t.size() - 2);
    Ecrit(t);
  }
}

void TraceInteg::Fin(std::int32_t mouvements, bool supprime, const std::string& nonSupprime) {
  Point();
  Ecrit(kTerminee + Maintenant() + " : " + std::to_string(mouvements) +
        " mouvement(s) intégré(s), fichier d'interface "_cp +
        (!nonSupprime.empty() ? kNonSupprime + " : " + nonSupprime
         : supprime           ? "supprimé"_cp
                              : "conservé : un autre a été écrit sous son nom"_cp));
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

// The lines of the trace read a block at a time: the trace of a large buffer is never held
// whole. A line is kept up to 64 KB (the trace writes none that long).
class LignesTrace {
 public:
  LignesTrace() = default;
  ~LignesTrace() {
    if (fd_ >= 0) ::close(fd_);
  }
  LignesTrace(const LignesTrace&) = delete;
  LignesTrace& operator=(const LignesTrace&) = delete;
  // 0, or the errno of the failure (ELOOP, EINVAL as OpenRegular).
  int Ouvre(const std::string& chemin) {
    fd_ = OpenRegular(chemin, O_RDONLY);
    if (fd_ < 0) return errno;
    lu_.emplace(fd_);
    return 0;
  }
  bool Suivante(std::string& l) {
    BlockReader::Line ligne;
    if (!lu_ || !lu_->NextLine(ligne, BlockReader::Ends::Lf, kLigne)) return false;
    l.assign(ligne.text);
    return true;
  }
  // The whole file was read (no read refused).
  bool Lue() const { return lu_ && lu_->Error() == 0; }

 private:
  static constexpr std::size_t kLigne = 65536;
  int fd_ = -1;
  std::optional<BlockReader> lu_;
};

}  // namespace

namespace {

// What the lines of a trace name besides the fields of IntegInterrompue.
struct LignesNommees {
  // The lines named, in the order of the trace, then sorted: four bytes a line of the buffer.
  std::vector<std::int32_t> faites, commencees;
  std::vector<std::string> autres;
  std::vector<std::pair<std::string, std::string>> gardes;  // fingerprint, name as written
  bool tete = false, terminee = false, supprime = false;
};

// A line "Ligne <n><suite>": its number n, bounded.
bool NumeroLigne(const std::string& l, const std::string& suite, std::int32_t& n) {
  if (l.compare(0, 6, "Ligne ") != 0) return false;
  std::size_t i = 6;
  n = 0;
  while (i < l.size() && l[i] >= '0' && l[i] <= '9' && n <= kMaxLignes) {
    n = n * 10 + (l[i++] - '0');
  }
  return i > 6 && n <= kMaxLignes && l.compare(i, suite.size(), suite) == 0;
}

bool Commence(const std::string& l, const std::string& debut) {
  return l.compare(0, debut.size(), debut) == 0;
}

// One line of the trace (without its line end) taken into r and t.
void LitLigneTrace(const std::string& l, IntegInterrompue& r, LignesNommees& t) {
  std::int32_t n = 0;
  if (Commence(l, kTete)) {
    t.tete = true;
    r.nom = l.substr(kTete.size());
  } else if (Commence(l, kMarque)) {
    r.marque = l.substr(kMarque.size());
  } else if (Commence(l, kGarde)) {
    const std::string reste = l.substr(kGarde.size());
    const std::size_t blanc = reste.find(' ');
    if (blanc != std::string::npos && blanc > 0) {
      t.gardes.push_back({reste.substr(0, blanc), reste.substr(blanc + 1)});
    }
  } else if (Commence(l, kParametres)) {
    r.parametres = l.substr(kParametres.size());
  } else if (Commence(l, kEmpreinte)) {
    r.empreinte = l.substr(kEmpreinte.size());
  } else if (Commence(l, kLignes)) {
    r.lignes = Nombre(std::string_view(l).substr(kLignes.size()));
    if (r.lignes < 0) {
      r.defaut = "nombre de lignes illisible : " + l.substr(kLignes.size(), 20);
      r.lignes = 0;
    }
  } else if (NumeroLigne(l, kIntegree, n) || NumeroLigne(l, kSansMontant, n)) {
    t.faites.push_back(n);
  } else if (NumeroLigne(l, kEnCours, n)) {
    t.commencees.push_back(n);
  } else if (Commence(l, kAutreEnCours)) {
    t.autres.push_back(l.substr(kAutreEnCours.size()));
  } else if (Commence(l, kAutreIntegree)) {
    const std::string quoi = l.substr(kAutreIntegree.size());
    for (auto it = t.autres.begin(); it != t.autres.end(); ++it) {
      if (quoi.compare(0, it->size(), *it) == 0) {
        t.autres.erase(it);
        break;
      }
    }
  } else if (Commence(l, kTerminee)) {
    t.terminee = true;
    r.nonSupprime = l.find(kNonSupprime) != std::string::npos;
    t.supprime = !r.nonSupprime;
  } else if (Commence(l, kReprise)) {
    const std::string_view suite = std::string_view(l).substr(kReprise.size());
    const std::int32_t reprise = Nombre(suite.substr(0, suite.find(' ')));
    if (reprise < 1) {
      r.defaut = "ligne de reprise illisible : " + l.substr(kReprise.size(), 20);
    } else {
      r.anterieures = reprise - 1;
    }
  }
}

// The buffer a trace may be acted on for, or why it may not (r.refus). Acted on only when made
// by a run on this company in this folder: its mark is the one beside it. A trace of an older
// version, without a mark, named its buffer by a full path: it is read where that file name
// still names, in the company folder, the buffer it read.
std::optional<std::string> TampDeLaTrace(IntegInterrompue& r, const LignesNommees& t) {
  std::optional<std::string> chemin;
  if (t.tete && !r.marque.empty()) {
    if (!IsRunMark(r.marque) || !RunMarkMatches(CheminMarqueInteg(), r.marque)) {
      r.refus =
          "elle n'a pas été faite par une intégration de cette entreprise dans ce dossier "
          "(sa marque n'est pas celle de "_cp +
          CheminMarqueInteg() + ")";
    } else if (!(chemin = CheminDeNom(r.nom))) {
      r.refus = "elle nomme un fichier d'interface hors du dossier de l'entreprise : "_cp + r.nom;
    }
  } else if (t.tete) {
    const std::size_t barre = r.nom.rfind('/');
    if (r.nom.empty() || r.nom.front() != '/' || !t.gardes.empty()) {
      r.refus = "elle ne porte pas la marque de l'intégration qui l'a faite"_cp;
    } else {
      chemin = PathInFolder(KyDec().DirEnt(), r.nom.substr(barre + 1));
      if ((r.interrompue || r.nonSupprime) && (!chemin || EmpreinteTamp(*chemin) != r.empreinte)) {
        r.refus = "elle a été écrite par une version antérieure, et son fichier d'interface "_cp +
                  r.nom + " n'est plus dans le dossier de l'entreprise tel qu'elle l'a lu"_cp;
      }
    }
  }
  return chemin;
}

// The numbers of an interrupted run checked against the buffer the trace names, when it is
// still the one that run read, and against the count the trace gives; then where it may go on.
void ControleInterrompue(IntegInterrompue& r, const LignesNommees& t) {
  integ::TampPris tamp;
  const bool memeTamp =
      r.refus.empty() && tamp.Prend(r.tamp, false) && tamp.Empreinte() == r.empreinte;
  if (r.defaut.empty() && memeTamp) {
    const std::int32_t n = tamp.Lignes();
    if (n != r.lignes) {
      r.defaut = "le fichier d'interface a "_cp + std::to_string(n) +
                 " lignes, la trace en annonce " + std::to_string(r.lignes);
    }
  }
  const std::int32_t plusGrande = std::max({r.anterieures, t.faites.empty() ? 0 : t.faites.back(),
                                            t.commencees.empty() ? 0 : t.commencees.back()});
  if (r.defaut.empty() && plusGrande > r.lignes) {
    r.defaut = "la ligne " + std::to_string(plusGrande) + " est au-delà des "_cp +
               std::to_string(r.lignes) + " lignes annoncées"_cp;
  }
  // The run can go on at the first line not posted when every line before it was, none after
  // it, and none was left in part: the lines of a commit are named with it.
  if (r.defaut.empty() && memeTamp && r.enCours.empty() && r.autresEnCours.empty()) {
    std::int32_t suivante = r.anterieures + 1;
    for (std::int32_t n : r.integrees) {
      if (n > r.anterieures && n != suivante++) return;
    }
    r.reprise = suivante;
  }
}

}  // namespace

IntegInterrompue LitTraceInteg() {
  IntegInterrompue r;
  // A commit of the last run left in the records journal goes to the trace and the files first:
  // they then tell the same.
  RepriseJournalMaj(KyDec().DirEnt());
  LignesTrace in;
  if (const int err = in.Ouvre(CheminTraceInteg()); err != 0) {
    const std::string refus = RefusedFileText(CheminTraceInteg(), err);
    if (!refus.empty()) throw KyError(kErrBadArgument, refus, "IntegCKy");
    return r;
  }
  LignesNommees t;
  for (std::string l; in.Suivante(l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    LitLigneTrace(l, r, t);
  }
  if (!in.Lue()) return IntegInterrompue{};
  const auto ordonne = [](std::vector<std::int32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  ordonne(t.faites);
  ordonne(t.commencees);
  r.interrompue = t.tete && !t.terminee;
  r.integrees = t.faites;
  for (std::int32_t n : t.commencees) {
    if (!std::binary_search(t.faites.begin(), t.faites.end(), n)) r.enCours.push_back(n);
  }
  r.autresEnCours = t.autres;
  const std::optional<std::string> chemin = TampDeLaTrace(r, t);
  r.tamp = chemin ? *chemin : r.nom;
  // The buffers integrated and not deleted, still refused even when the trace is: a refusal
  // never leads to posting twice.
  for (const auto& [e, nom] : t.gardes) {
    r.gardes.push_back({e, r.marque.empty() ? std::string() : CheminDeNom(nom).value_or("")});
  }
  if (t.terminee && r.nonSupprime) r.gardes.push_back({r.empreinte, chemin.value_or("")});
  if (t.terminee && t.supprime) {
    std::erase_if(r.gardes, [&](const auto& g) { return g.first == r.empreinte; });
  }
  if (r.interrompue) ControleInterrompue(r, t);
  return r;
}

bool IntegInterrompue::DejaIntegre(const std::string& e) const {
  return !e.empty() &&
         std::any_of(gardes.begin(), gardes.end(), [&](const auto& g) { return g.first == e; });
}

std::string IntegInterrompue::MessageRefus() const {
  return "La trace d'intégration @"_cp + CheminTraceInteg() + "@ n'est pas prise en compte : "_cp +
         refus +
         ". @Rien n'a été modifié.@ Aucune intégration ne reprendra d'après elle ; contrôlez la "
         "comptabilité avant d'intégrer à nouveau le fichier d'interface qu'elle nomme."_cp;
}

std::string IntegInterrompue::Message() const {
  std::string m = "L'intégration du fichier d'interface @"_cp + tamp + "@ a été interrompue. "_cp;
  if (!defaut.empty()) {
    m += "@Sa trace est endommagée : "_cp + defaut + "@. ";
  }
  m += integrees.empty() && anterieures == 0
           ? "Aucune ligne n'a été intégrée. "_cp
           : "Lignes intégrées : "_cp + Plages(anterieures, integrees) + ". ";
  if (!enCours.empty()) {
    m += "@Lignes en cours d'intégration, en partie écrites : "_cp + Plages(0, enCours) + "@. ";
  }
  for (const std::string& a : autresEnCours) {
    m += "@" + a + " en cours, en partie écrite@. "_cp;
  }
  // The lines named nowhere, as ranges between those named: never one by one.
  std::vector<std::int32_t> vues(integrees);
  vues.insert(vues.end(), enCours.begin(), enCours.end());
  std::sort(vues.begin(), vues.end());
  std::string non;
  std::int32_t suivante = anterieures + 1;
  auto manque = [&](std::int32_t a, std::int32_t b) {
    if (a > b) return;
    if (!non.empty()) non += ", ";
    non += std::to_string(a);
    if (b > a) non += " \xE0 " + std::to_string(b);
  };
  for (std::int32_t n : vues) {
    if (n > lignes) break;
    manque(suivante, n - 1);
    suivante = std::max(suivante, n + 1);
  }
  manque(suivante, lignes);
  m += non.empty() ? "Toutes les autres lignes ont été intégrées. "_cp
                   : "Lignes non intégrées : "_cp + non + ". ";
  m += "Le fichier d'interface n'a pas été modifié. Détail ligne par ligne dans "_cp +
       CheminTraceInteg() + ". ";
  if (reprise > lignes) {
    m += "@L'intégration de ce fichier peut être terminée@ : aucune ligne ne sera intégrée deux "
         "fois."_cp;
  } else if (reprise > 0) {
    m += "@L'intégration de ce fichier peut reprendre à la ligne "_cp + std::to_string(reprise) +
         "@ : aucune ligne ne sera intégrée deux fois."_cp;
  } else {
    m += "Reconstruisez les B-Arbres et contrôlez la comptabilité avant une nouvelle "
         "intégration."_cp;
  }
  // A resume posts with the distribution of the run cut short: the user is told which it was.
  if (reprise > 0 && !RepartitionDe(parametres).first.empty()) {
    m += " Elle avait été lancée "_cp + ModeDit(RepartitionDe(parametres).first) + ".";
  }
  return m;
}

}  // namespace ky

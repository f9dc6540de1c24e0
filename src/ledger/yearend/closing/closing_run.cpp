// The closing run: its journal, the preparation of the buffer, the switch to the new exercise,
// and what the next start does after a stop (see closing.h for the order of the steps).
//
// The closing journal <company folder><code>ClotAn.Jnl is a text file of lines "name=value",
// replaced whole at each change (temporary file, synced, renamed over it):
//   Etat     Preparation | Bascule | Integration
//   DATF     closing date          F, L    first and last day of the new exercise
//   CJ       journal of the opening lines
//   Dossier  the name of the dated folder beside the company that receives the old exercise's
//            files ("<code>-Cloture-...")
//   Marque   the mark of the run: the preparation makes the folder and writes this mark in it
//            ("<code>Cloture.Marque") before the journal names the folder
// The journal may have been planted, restored or left by a copy of the folder: it is read only
// when it is a regular file, and acted on only when its folder is one of this company's closing
// folders, beside it, reached without a link, and holding the journal's own mark. Anything else
// (a past closing's folder, a missing one, a journal without a mark) is refused before any file
// is touched. When the closing is over its journal goes, then the mark of its folder: a journal
// naming that folder afterwards is refused.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "ledger/buffer/buffer_records.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/dates/DateService.h"
#include "platform/records/FlushJournal.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr long kErrIo = 57;  // the disk refused a write

EtapeClot& Hook() {
  static EtapeClot f;
  return f;
}
void Etape(std::string_view etape, const std::string& fichier) {
  if (Hook()) Hook()(etape, fichier);
}

// ---- The journal ------------------------------------------------------------------------------

struct Jnl {
  std::string etat, DATF, F, L, CJ, dossier, marque;
};

[[noreturn]] void JournalRefuse(const std::string& pourquoi) {
  throw RecoveryRefused("Journal de Clôture Refusé : "_cp + CheminJournalClot() + " - " + pourquoi +
                            ". Aucun fichier n'a été modifié."_cp,
                        "ClotAn");
}

// The mark a closing leaves in its folder.
std::string NomMarque() { return KyDec().Cp() + "Cloture.Marque"; }

// The closing folder named by the journal, as a path: a name of this company's closing folders
// ("<code>-Cloture-..."), beside the company and not a link. The full path that journals wrote
// before is taken when it names that same place.
std::string DossierDuJournal(const std::string& valeur) {
  const std::optional<std::string> chemin =
      FolderBesideCompany(KyDec().DirEnt(), valeur, KyDec().Cp() + "-Cloture-");
  if (!chemin) JournalRefuse("Dossier Hors de la Place des Clôtures : "_cp + valeur);
  return *chemin;
}

// The journal as it stands; false when there is none. A journal that is not a regular file, or
// whose folder is not one of the company's closing folders, is refused.
bool LitJournal(Jnl& j) {
  std::string texte;
  if (!ReadRegular(CheminJournalClot(), texte, 64 * 1024)) {
    if (errno == ENOENT) return false;
    JournalRefuse(UnreadableRecoveryCause(errno));
  }
  std::map<std::string, std::string> v;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    std::string l = texte.substr(debut, fin - debut);
    debut = fin + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t k = l.find('=');
    if (k != std::string::npos) v[l.substr(0, k)] = l.substr(k + 1);
  }
  j = {v["Etat"], v["DATF"], v["F"], v["L"], v["CJ"], v["Dossier"], v["Marque"]};
  if (j.etat != "Preparation" && j.etat != "Bascule" && j.etat != "Integration") {
    JournalRefuse("Etat Illisible"_cp);
  }
  if (!IsRunMark(j.marque)) {
    JournalRefuse(
        "Journal Sans Marque de la Clôture qui l'a Ecrit (Version Antérieure ou "
        "Fichier Déposé)"_cp);
  }
  const std::string nom = j.dossier;
  j.dossier = DossierDuJournal(nom);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(j.dossier, ec))) {
    JournalRefuse("Dossier de la Clôture Absent : "_cp + nom);
  }
  if (!RunMarkMatches(JoinPath(j.dossier, NomMarque()), j.marque)) {
    JournalRefuse("Le Dossier "_cp + nom + " n'a pas été créé par cette Clôture"_cp);
  }
  return true;
}

void SyncFichier(const std::string& chemin, int flags) {
  const int fd = ::open(chemin.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
void SyncDossier(const std::string& dossier) { SyncFichier(dossier, O_RDONLY | O_DIRECTORY); }

void EcritJournal(const Jnl& j) {
  Etape("journal", j.etat);
  const std::string chemin = CheminJournalClot();
  const std::string tmp = chemin + ".tmp";
  const std::string texte =
      "Etat=" + j.etat + "\r\nDATF=" + j.DATF + "\r\nF=" + j.F + "\r\nL=" + j.L + "\r\nCJ=" + j.CJ +
      "\r\nDossier=" + fs::path(j.dossier).filename().string() + "\r\nMarque=" + j.marque + "\r\n";
  const int fd = OpenRegular(tmp, O_WRONLY | O_CREAT | O_TRUNC);
  bool ecrit = fd >= 0;
  for (std::size_t fait = 0; ecrit && fait < texte.size();) {
    const ssize_t n = Files().WriteAt(fd, tmp, texte.data() + fait, texte.size() - fait,
                                      static_cast<std::int64_t>(fait));
    if (n < 0 && errno == EINTR) continue;
    ecrit = n > 0;
    if (ecrit) fait += static_cast<std::size_t>(n);
  }
  if (ecrit) ecrit = Files().Sync(fd, tmp) == 0;
  if (fd >= 0) Files().Close(fd);
  if (!ecrit) {
    throw KyError(kErrIo, "Impossible d'écrire le journal de clôture "_cp + tmp, "ClotAn");
  }
  RecordFileService().RemplaceFichier(tmp, chemin);
}

void SupprimeJournal() {
  RecordFileService().SupprimeFichier(CheminJournalClot());
  SyncDossier(KyDec().DirEnt());
}

// The closing is over: its journal goes, then the mark of its folder (the folder keeps the old
// exercise; no journal can act on it any more).
void TermineCloture(const Jnl& j) {
  SupprimeJournal();
  RecordFileService().SupprimeFichier(JoinPath(j.dossier, NomMarque()));
  SyncDossier(j.dossier);
}

// ---- Files
// ---------------------------------------------------------------------------------------

// The folder beside the company for a closing on DATF:
// <code>-Cloture-<YYYYMMDD>-<date-time of the run>.

std::string DossierClot(const std::string& DATF) {
  KyDec kd;
  const fs::path entreprise(WithoutTrailingSeparators(kd.DirEnt()));
  std::string jour, mois, annee;
  DateService().EclateDate(DATF, jour, mois, annee);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  const std::string base = kd.Cp() + "-Cloture-" + annee + mois + jour + "-" + stamp;
  for (int n = 1;; ++n) {
    const fs::path p = entreprise.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (!fs::exists(p, ec)) return p.string();
  }
}

// The files of the old exercise that the switch moves: each data file with its indexes, named
// as the declaration names them.
std::vector<std::string> FichiersDeplaces() {
  const std::string cp = KyDec().Cp();
  std::vector<std::string> r;
  for (CgFile f : {CgFile::Ecrit, CgFile::Libecr, CgFile::Pcm}) {
    const CgFileDesc& desc = CgDesc(f);
    r.push_back(cp + std::string(desc.name) + ".Dat");
    for (CgIndex i : desc.indexes) r.push_back(cp + std::string(CgDesc(i).name) + ".Dab");
  }
  return r;
}

// The chart with its totals, copied into the folder before its totals are reset.
std::vector<std::string> FichiersCopies() {
  const std::string cp = KyDec().Cp();
  const CgFileDesc& desc = CgDesc(CgFile::Pc);
  std::vector<std::string> r{cp + std::string(desc.name) + ".Dat"};
  for (CgIndex i : desc.indexes) r.push_back(cp + std::string(CgDesc(i).name) + ".Dab");
  return r;
}

std::string NomTamp() { return KyDec().Cp() + "TampCG.Dat"; }

void Copie(const std::string& source, const std::string& cible) {
  RecordFileService rf;
  if (!rf.ExisteFichier(source)) return;
  Etape("copie", cible);
  if (!rf.CopieFichier(source, cible)) {
    throw KyError(kErrIo, "Impossible de copier "_cp + source + " dans " + cible, "ClotAn");
  }
}

// Every account: lettered flag "O", moved flag "N", debit, credit and balance zero; the record
// rewritten in place (no key changes).
void RemetComptes(CgData& d) {
  const clot::PlacesPc& c = clot::Pc();
  const std::string zero = KyNbCh::MKD(0);
  RecordFileService rf;
  for (clot::Parcours pc(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), ""); pc.Trouve(); pc.Suivant()) {
    std::string enr = pc.Enr();
    enr.replace(c.lettre.pos, 1, "O");
    enr.replace(c.mouvemente.pos, 1, "N");
    for (const clot::Place& p : {c.debit, c.credit, c.solde}) enr.replace(p.pos, p.width, zero);
    if (enr != pc.Enr()) rf.EcrireFichier(d.NF(CgFile::Pc), pc.Numero(), enr);
  }
}

// The files of the closing folder that the switch reads or writes: none of them may be a link
// (it would lead the company's files out of their place, or another file in).
void SansLienDans(const std::string& dossier) {
  std::vector<std::string> noms = FichiersDeplaces();
  noms.push_back(NomTamp());
  for (const std::string& nom : noms) {
    if (IsLink(JoinPath(dossier, nom))) JournalRefuse("Lien dans le Dossier "_cp + dossier);
  }
}

// The switch from the journal's "Bascule" on; every step may be done again after a stop.
void Acheve(CgData& d, Jnl& j) {
  KyDec kd;
  RecordFileService rf;
  SansLienDans(j.dossier);
  SystemFileService().ExerciceEnt(j.F, j.L);
  rf.FermeFichiers();
  // The buffer is the new exercise: it must be there.
  const std::string tamp = kd.DirEnt() + NomTamp();
  if (!rf.ExisteFichier(tamp)) Copie(j.dossier + "/" + NomTamp(), tamp);
  for (const std::string& nom : FichiersDeplaces()) {
    const std::string cible = j.dossier + "/" + nom;
    if (rf.ExisteFichier(cible)) {
      // Already moved. A file of that name in the company folder was made by the declaration
      // of a switch cut short, and never used (no program runs before the switch is finished),
      // perhaps without its first block: it goes, the declaration below makes it anew.
      rf.SupprimeFichier(kd.DirEnt() + nom);
      continue;
    }
    if (!rf.ExisteFichier(kd.DirEnt() + nom)) continue;
    Etape("deplacement", nom);
    rf.RenommeFichier(kd.DirEnt() + nom, cible);
  }
  SyncDossier(j.dossier);
  SyncDossier(WithoutTrailingSeparators(kd.DirEnt()));
  d.DeclareFichiersCg();
  RemetComptes(d);
  rf.SynchroDisque();
  j.etat = "Integration";
  EcritJournal(j);
}

// The preparation reads the whole ledger and writes nothing but its own buffer: it keeps what it
// reads in memory and holds its writes back as an update does, without the rebuild mark (no
// ledger file changes; a stop leaves only a buffer that the next start removes).
class LectureRetenue {
 public:
  LectureRetenue() : mienne_(!RecordFileService::WriteBackActive()) {
    if (mienne_) RecordFileService::BeginWriteBack();
  }
  ~LectureRetenue() noexcept(false) {
    if (!mienne_) return;
    if (std::uncaught_exceptions() != pending_) {
      LeaveWriteBack();
      return;
    }
    RecordFileService::EndWriteBack();
  }
  LectureRetenue(const LectureRetenue&) = delete;
  LectureRetenue& operator=(const LectureRetenue&) = delete;

 private:
  bool mienne_;
  int pending_ = std::uncaught_exceptions();
};

}  // namespace

std::string CheminJournalClot() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "ClotAn.Jnl";
}

void SetEtapeClot(EtapeClot f) { Hook() = std::move(f); }

ClotPreparation PrepareClotAn(CgData& d, const ClotParams& p, ClotSuivi& suivi) {
  ClotPreparation r;
  r.tamp = CheminTampCG();
  RecordFileService rf;
  if (rf.ExisteFichier(CheminJournalClot())) {
    r.etat = ClotPreparation::EnCours;
    r.message = "Une Clôture est déjà en cours : "_cp + CheminJournalClot();
    return r;
  }
  if (EstCandidatTamp(r.tamp)) {
    r.etat = ClotPreparation::TampEnAttente;
    r.message = "Fichier d'Interface Non Intégré : "_cp + r.tamp;
    return r;
  }
  if (!NouvelExercice(p.DATF, r.F, r.L)) {
    r.message = "Date de Clôture Incorrecte : "_cp + p.DATF;
    return r;
  }
  switch (VerifieJournalClot(d, p.CJ)) {
    case JournalClot::ColonneInconnue:
      r.message = "Colonne 1 Inconnue";
      return r;
    case JournalClot::ColonneFixe:
      r.message = "Colonne 1 du Journal Non Libre";
      return r;
    case JournalClot::Bon:
      break;
  }
  // The folder and the mark of this run, before the journal names them.
  r.dossier = DossierClot(p.DATF);
  const std::string marque = NewRunMark();
  Etape("dossier", r.dossier);
  std::error_code ec;
  if (!MakeDataFolders(KyDec().DirFich(), r.dossier, ec)) {
    r.message = "Impossible de Créer le Dossier "_cp + r.dossier + " : " + ec.message();
    return r;
  }
  Etape("marque", r.dossier);
  if (const int err = WriteRunMark(JoinPath(r.dossier, NomMarque()), marque); err != 0) {
    fs::remove(r.dossier, ec);
    r.message = "Impossible d'Ecrire dans le Dossier "_cp + r.dossier + " : " +
                std::error_code(err, std::generic_category()).message();
    return r;
  }
  EcritJournal({"Preparation", p.DATF, r.F, r.L, p.CJ, r.dossier, marque});
  Etape("tampon", r.tamp);
  {
    LectureRetenue lecture;
    // Written whole under a name of its own, then put in place in one step.
    OuvTampCGEntier();
    r.ouverture = LignesOuverture(d, p.DATF, p.CJ, suivi);
    r.copie = EcrVersTamp(d, r.F, true, suivi);
    CloTampCG();
  }
  SyncFichier(r.tamp, O_RDONLY);
  std::vector<LigneRefusee> refus = r.ouverture.refus;
  refus.insert(refus.end(), r.copie.refus.begin(), r.copie.refus.end());
  if (!refus.empty()) {
    AbandonneClotAn();
    const LigneRefusee& x = refus.front();
    r.message = "Mouvement Refusé dans le Fichier d'Interface - "_cp + x.message + " : .." +
                x.valeur + ".. Compte " + x.compte + " Du " + x.date;
    return r;
  }
  {
    LectureRetenue lecture;
    IntegParams ouverture;
    ouverture.exerciceNeuf = true;  // posted into the new exercise's empty files
    r.verification = VerifieTamp(d, r.tamp, ouverture, suivi);
  }
  if (!r.verification.Acceptee()) {
    AbandonneClotAn();
    r.message = "Fichier d'Interface de la Clôture Refusé : "_cp +
                std::to_string(r.verification.NbBloquantes()) + " Erreur(s) Bloquante(s)"_cp;
    return r;
  }
  r.etat = ClotPreparation::Prete;
  return r;
}

void AbandonneClotAn() {
  Jnl j;
  if (!LitJournal(j) || j.etat != "Preparation") return;
  RecordFileService rf;
  // Before the switch the folder holds only the copies made for it (and the temporary of a copy
  // cut short): a folder holding anything else (the files of a closing that went through) is
  // not this closing's, and stays.
  std::vector<std::string> copies;
  if (!j.dossier.empty() && fs::is_directory(fs::symlink_status(j.dossier))) {
    std::set<std::string> siennes;
    for (const std::string& nom : FichiersCopies()) siennes.insert(nom);
    siennes.insert(NomTamp());
    siennes.insert(NomMarque());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(j.dossier, ec)) {
      const std::string nom = e.path().filename().string();
      std::error_code ec2;
      // A hidden file is the temporary of a copy cut short.
      const bool sienne = siennes.count(nom) != 0 || nom.starts_with(".");
      if (!sienne || !e.is_regular_file(ec2) || e.is_symlink(ec2)) {
        JournalRefuse("Le Dossier "_cp + j.dossier + " contient " + nom);
      }
      copies.push_back(nom);
    }
  }
  rf.SupprimeFichier(CheminTampCG());
  rf.SupprimeFichier(CheminTampCGProvisoire());  // a buffer never put in place
  for (const std::string& nom : copies) rf.SupprimeFichier(JoinPath(j.dossier, nom));
  if (!j.dossier.empty() && fs::is_directory(fs::symlink_status(j.dossier))) {
    std::error_code ec;
    fs::remove(j.dossier, ec);
  }
  SupprimeJournal();
}

std::string BasculeClotAn(CgData& d) {
  Jnl j;
  if (!LitJournal(j) || j.etat != "Preparation") {
    throw KyError(kErrBadArgument, "Aucune Clôture Préparée"_cp, "ClotAn");
  }
  KyDec kd;
  RecordFileService rf;
  UpdateNotices notices;
  // The folder with the mark of this run was made by the preparation (the journal was read
  // only because it holds that mark).
  for (const std::string& nom : FichiersCopies()) Copie(kd.DirEnt() + nom, j.dossier + "/" + nom);
  Copie(kd.DirEnt() + NomTamp(), j.dossier + "/" + NomTamp());
  SyncDossier(j.dossier);
  SyncDossier(WithoutTrailingSeparators(fs::path(j.dossier).parent_path().string()));
  j.etat = "Bascule";
  EcritJournal(j);
  Acheve(d, j);
  return j.dossier;
}

ClotPreparation ClotureAnnuelle(CgData& d, const ClotParams& p, ClotSuivi& suivi) {
  ClotPreparation r = PrepareClotAn(d, p, suivi);
  if (r.etat == ClotPreparation::Prete) BasculeClotAn(d);
  return r;
}

std::string ClotReprise::Message() const {
  const std::string exercice = "du " + F + " au " + L;
  switch (etat) {
    case Annulee:
      return "La Clôture de l'Exercice au @"_cp + DATF +
             "@ a été interrompue avant tout changement : l'exercice est resté tel qu'il "
             "était. Vous pouvez relancer la Clôture."_cp;
    case Achevee:
      return "La Clôture de l'Exercice au @"_cp + DATF +
             "@ a été interrompue pendant le passage au nouvel exercice ; ce passage vient "
             "d'être achevé. L'ancien exercice est conservé dans @"_cp +
             dossier + "@. Les écritures d'ouverture du nouvel exercice ("_cp + exercice +
             ") attendent leur intégration : lancez l'Intégration (menu ITI)."_cp;
    case Attente:
      return "Les écritures d'ouverture du nouvel exercice ("_cp + exercice +
             ") attendent leur intégration : lancez l'Intégration (menu ITI). L'ancien "
             "exercice est conservé dans @"_cp +
             dossier + "@.";
    case Aucune:
    case Terminee:
      break;
  }
  return {};
}

void FinIntegrationClotAn() {
  Jnl j;
  try {
    if (!LitJournal(j)) return;
  } catch (const KyError&) {
    return;  // a journal refused stays for the next start, which says why
  }
  if (j.etat == "Integration" && !EstCandidatTamp(CheminTampCG())) TermineCloture(j);
}

ClotReprise RepriseClotAn(CgData& d) {
  ClotReprise r;
  // The last update's own journal first: its whole commits reach the files (or its cut tail is
  // dropped) before the closing looks at them or puts the old ones back.
  RepriseJournalMaj(KyDec().DirEnt());
  // A journal cut while it was replaced: the one in place (if any) holds.
  RecordFileService().SupprimeFichier(CheminJournalClot() + ".tmp");
  Jnl j;
  if (!LitJournal(j)) {
    // A preparation stopped after making its folder and its mark, before its journal named
    // them: nothing else is in that folder, it goes.
    RemoveFoldersHoldingOnlyTheirMark(
        fs::path(WithoutTrailingSeparators(KyDec().DirEnt())).parent_path().string(),
        KyDec().Cp() + "-Cloture-", NomMarque());
    return r;
  }
  r.DATF = j.DATF;
  r.F = j.F;
  r.L = j.L;
  r.dossier = j.dossier;
  if (j.etat == "Preparation") {
    AbandonneClotAn();
    r.etat = ClotReprise::Annulee;
  } else if (j.etat == "Bascule") {
    UpdateNotices notices;
    Acheve(d, j);
    r.etat = ClotReprise::Achevee;
  } else if (EstCandidatTamp(CheminTampCG())) {
    r.etat = ClotReprise::Attente;
  } else {
    TermineCloture(j);
    r.etat = ClotReprise::Terminee;
  }
  return r;
}

}  // namespace ky

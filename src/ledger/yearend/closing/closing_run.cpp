// The closing run: its journal, the preparation of the buffer, the switch to the new exercise,
// and what the next start does after a stop (see closing.h for the order of the steps).
//
// The closing journal <company folder><code>ClotAn.Jnl is a text file of lines "name=value",
// replaced whole at each change (temporary file, synced, renamed over it):
//   Etat     Preparation | Bascule | Integration
//   DATF     closing date          F, L    first and last day of the new exercise
//   CJ       journal of the opening lines
//   Dossier  the dated folder beside the company that receives the old exercise's files
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "ledger/interface/buffer/cg_buffer.h"
#include "ledger/yearend/closing/closing.h"
#include "ledger/yearend/closing/closing_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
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
  std::string etat, DATF, F, L, CJ, dossier;
};

bool LitJournal(Jnl& j) {
  std::ifstream in(CheminJournalClot(), std::ios::binary);
  if (!in) return false;
  std::map<std::string, std::string> v;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t k = l.find('=');
    if (k != std::string::npos) v[l.substr(0, k)] = l.substr(k + 1);
  }
  j = {v["Etat"], v["DATF"], v["F"], v["L"], v["CJ"], v["Dossier"]};
  if (j.etat != "Preparation" && j.etat != "Bascule" && j.etat != "Integration") {
    throw KyError(kErrBadArgument, "Journal de Clôture Illisible : "_cp + CheminJournalClot(),
                  "ClotAn");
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
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << "Etat=" << j.etat << "\r\nDATF=" << j.DATF << "\r\nF=" << j.F << "\r\nL=" << j.L
        << "\r\nCJ=" << j.CJ << "\r\nDossier=" << j.dossier << "\r\n";
    out.flush();
    if (!out) {
      throw KyError(kErrIo, "Impossible d'écrire le journal de clôture "_cp + tmp, "ClotAn");
    }
  }
  SyncFichier(tmp, O_WRONLY);
  RecordFileService().RemplaceFichier(tmp, chemin);
}

void SupprimeJournal() {
  RecordFileService().SupprimeFichier(CheminJournalClot());
  SyncDossier(KyDec().DirEnt());
}

// ---- Files
// ---------------------------------------------------------------------------------------

// The company folder without its last separator, and the folder beside it for a closing on
// DATF: <code>-Cloture-<YYYYMMDD>-<date-time of the run>.
std::string SansSeparateur(std::string d) {
  while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  return d;
}

std::string DossierClot(const std::string& DATF) {
  KyDec kd;
  const fs::path entreprise(SansSeparateur(kd.DirEnt()));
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

// The switch from the journal's "Bascule" on; every step may be done again after a stop.
void Acheve(CgData& d, Jnl& j) {
  KyDec kd;
  RecordFileService rf;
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
  SyncDossier(SansSeparateur(kd.DirEnt()));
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
  r.dossier = DossierClot(p.DATF);
  EcritJournal({"Preparation", p.DATF, r.F, r.L, p.CJ, r.dossier});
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
  rf.SupprimeFichier(CheminTampCG());
  rf.SupprimeFichier(CheminTampCGProvisoire());  // a buffer never put in place
  if (!j.dossier.empty()) rf.SupRep(j.dossier);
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
  Etape("dossier", j.dossier);
  std::error_code ec;
  fs::create_directories(j.dossier, ec);
  if (ec) {
    throw KyError(kErrIo, "Impossible de Créer le Dossier "_cp + j.dossier + " : " + ec.message(),
                  "ClotAn");
  }
  for (const std::string& nom : FichiersCopies()) Copie(kd.DirEnt() + nom, j.dossier + "/" + nom);
  Copie(kd.DirEnt() + NomTamp(), j.dossier + "/" + NomTamp());
  SyncDossier(j.dossier);
  SyncDossier(SansSeparateur(fs::path(j.dossier).parent_path().string()));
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
  if (LitJournal(j) && j.etat == "Integration" && !EstCandidatTamp(CheminTampCG())) {
    SupprimeJournal();
  }
}

ClotReprise RepriseClotAn(CgData& d) {
  ClotReprise r;
  // The last update's own journal first: its whole commits reach the files (or its cut tail is
  // dropped) before the closing looks at them or puts the old ones back.
  RepriseJournalMaj(KyDec().DirEnt());
  // A journal cut while it was replaced: the one in place (if any) holds.
  RecordFileService().SupprimeFichier(CheminJournalClot() + ".tmp");
  Jnl j;
  if (!LitJournal(j)) return r;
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
    SupprimeJournal();
    r.etat = ClotReprise::Terminee;
  }
  return r;
}

}  // namespace ky

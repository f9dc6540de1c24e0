// The statement's table written into the interface buffer and integrated, with the resume file
// moved along so that a run cut at any step is understood at the next start (bank_post.h).
#include "ledger/interface/bank/bank_post.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/FileLayer.h"
#include "platform/base/block_reader.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"

namespace ky {

namespace {
// The bytes of the resume file read at a time.
constexpr std::size_t kBlocMemNoCpt = std::size_t{64} << 10;
}  // namespace

std::string CheminTampBanque() { return CheminTampCGSous(kExtBanque); }

std::string CheminMemNoCptEnCours() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "MemNoCpt.Int";
}

void EcritMemNoCpt(const std::vector<LigneBQ>& table) { EcritMemNoCpt(LignesBQ::De(table)); }

void EcritMemNoCpt(const LignesBQ& table) {
  RecordFileService rf;
  const std::string chemin = CheminMemNoCpt();
  const std::string temp = chemin + ".Tmp";
  // Written as WriteNewFile does (a file of its own, synced), a block of lines at a time.
  FileLayer& files = Files();
  const int fd = CreateNew(temp);
  int err = fd < 0 ? errno : 0;
  std::string bloc;
  for (std::int32_t n = 1; err == 0 && n <= table.nombre; ++n) {
    bloc += TexteLigneMemNoCpt(table.ligne(n));
    if (bloc.size() < (1u << 20) && n != table.nombre) continue;
    for (std::size_t fait = 0; err == 0 && fait < bloc.size();) {
      const ssize_t k = files.WriteAt(fd, temp, bloc.data() + fait, bloc.size() - fait, -1);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        err = k < 0 ? errno : ENOSPC;
      } else {
        fait += static_cast<std::size_t>(k);
      }
    }
    bloc.clear();
  }
  if (fd >= 0) {
    if (err == 0 && files.Sync(fd, temp) != 0) err = errno;
    if (files.Close(fd) != 0 && err == 0) err = errno;
    if (err != 0) files.Unlink(temp);
  }
  if (err != 0) {
    const std::string refus = RefusedFileText(temp, err);
    throw KyError(57, refus.empty() ? "Ecriture Impossible : " + temp : refus);
  }
  rf.RemplaceFichier(temp, chemin);
}

bool LitMemNoCpt(std::vector<LigneBQ>& table, std::string& defaut) {
  const std::string chemin = CheminMemNoCpt();
  // Read by blocks, each line taken as it ends: the file is never held whole. A line refused
  // stops the reading of lines, not of the file: a read that fails further on is what is said.
  const int fd = OpenRegular(chemin, O_RDONLY);
  int err = fd < 0 ? errno : 0;
  LecteurMemNoCpt lecteur;
  std::string faute;
  if (fd >= 0) {
    BlockReader lu(fd, chemin, kBlocMemNoCpt);
    for (BlockReader::Line l; faute.empty() && lu.NextLine(l);) {
      lecteur.Ligne(std::string(l.text), faute);  // a line refused says why in faute
    }
    if (!lu.ReadToEnd()) err = lu.Error();
    Files().Close(fd);
  }
  if (err != 0) {
    defaut = RefusedFileText(chemin, err);
    if (defaut.empty()) defaut = "Fichier de Reprise Absent";
    return false;
  }
  if (!faute.empty()) {
    defaut = faute;
    return false;
  }
  table = std::move(lecteur.lu);
  return true;
}

EtatBanque RepriseBanque() {
  RecordFileService rf;
  const std::string tamp = CheminTampCG();
  const std::string enCours = CheminMemNoCptEnCours();
  if (rf.ExisteFichier(enCours)) {
    // Cut while the buffer was written under its own name (or, by an earlier version, in place
    // and left without its end record): nothing of it was posted.
    const bool coupe =
        rf.ExisteFichier(tamp) ? !TampCGComplet(tamp) : rf.ExisteFichier(CheminTampBanque());
    if (coupe && !LitTraceInteg().interrompue) {
      std::string nom = rf.ExisteFichier(tamp) ? tamp : CheminTampBanque();
      SupTampCG(nom);
      rf.RemplaceFichier(enCours, CheminMemNoCpt());
      return EtatBanque::TableRendue;
    }
    if (EstCandidatTamp(tamp)) return EtatBanque::AIntegrer;
    rf.SupprimeFichier(enCours);  // the statement was integrated
    return EtatBanque::Libre;
  }
  return EstCandidatTamp(tamp) ? EtatBanque::AIntegrer : EtatBanque::Libre;
}

ResultatBanque IntegreTable(CgData& d, const ParamsBanque& p, const std::string& journal,
                            const std::vector<LigneBQ>& table, IntegSuivi& suivi) {
  return IntegreTable(d, p, journal, LignesBQ::De(table), suivi);
}

ResultatBanque IntegreTable(CgData& d, const ParamsBanque& p, const std::string& journal,
                            const LignesBQ& table, IntegSuivi& suivi) {
  RecordFileService rf;
  ResultatBanque r;
  if (RepriseBanque() != EtatBanque::Libre) {
    r.message = "Le Fichier d'Interface @"_cp + CheminTampCG() +
                "@ contient des Ecritures non Intégrées : Intégrez-le d'abord"_cp;
    return r;
  }
  for (std::int32_t n = 1; n <= table.nombre; ++n) {
    const LigneBQ L = table.ligne(n);
    if (L.compte.empty() || !EstDateTamp(L.date) || (L.debit > 0) == (L.credit > 0)) {
      r.message = "Ligne sans Compte, sans Date ou sans Montant : rien n'est Intégré"_cp;
      return r;
    }
  }
  // 1: the buffer begun under its own name, so that a stop before the table is marked as on its
  // way leaves nothing a resume could take for the statement's buffer.
  SetConfirmeRemplacementTamp([](const std::string&) { return false; });
  const bool ouvert = OuvTampCGEntierPrive(kExtBanque);
  SetConfirmeRemplacementTamp(nullptr);
  if (!ouvert) {
    EcritMemNoCpt(table);
    r.message = "Fichier d'Interface non Intégré Présent"_cp;
    return r;
  }
  // 2 and 3: the table kept, then marked as on its way.
  EcritMemNoCpt(table);
  rf.RemplaceFichier(CheminMemNoCpt(), CheminMemNoCptEnCours());
  // 4: the buffer, whole, put in place in one step; a refused line drops it.
  const std::string colonne = "D ";
  std::string refus;
  for (std::int32_t n = 1; n <= table.nombre; ++n) {
    const LigneBQ L = table.ligne(n);
    const std::vector<MouvementBQ> mvts = MouvementsBQ(p, L);
    std::string labels = "[]";
    BracketListService bl;
    // The statement's label lines; the mark of a date taken from the label stays in the grid.
    for (const std::string& l : L.libelles) {
      if (!Trim(l).empty() && !EstMarqueDateBQ(l)) bl.AdjQList(labels, l);
    }
    for (std::size_t k = 0; k < mvts.size(); ++k) {
      const MouvementBQ& m = mvts[k];
      std::string LL = labels;
      const TampEnrStatut s =
          EnrTampCG(journal, colonne, L.date, m.compte, m.nom, L.doc, "", "", LL, m.sens,
                    DeCentimes(m.montant), "", "", L.dateVal, "", " ");
      if (!s.Ok() && refus.empty()) refus = s.message + " : " + s.valeur;
    }
  }
  if (!refus.empty()) {
    AbandonTampCG();
    rf.RemplaceFichier(CheminMemNoCptEnCours(), CheminMemNoCpt());
    r.etat = ResultatBanque::Refuse;
    r.message = "Mouvement Refusé dans le Fichier d'Interface : "_cp + refus;
    return r;
  }
  CloTampCG();
  // 5: the integration.
  IntegParams ip;
  ip.gestionAna = CgInterrupteurs().GestionAna;
  ip.gestionBud = CgInterrupteurs().GestionBud;
  r.integration = IntegreTamp(d, CheminTampCG(), ip, suivi);
  // 6: what it left.
  if (r.integration.etat == IntegResultat::Integre && !rf.ExisteFichier(CheminTampCG())) {
    rf.SupprimeFichier(CheminMemNoCptEnCours());
    r.etat = ResultatBanque::Integre;
    r.message = r.integration.message;
    return r;
  }
  if (r.integration.arretSurFaute || LitTraceInteg().interrompue) {
    r.etat = ResultatBanque::Interrompu;
    r.message = r.integration.message;
    return r;
  }
  std::string nom = CheminTampCG();
  SupTampCG(nom);
  rf.RemplaceFichier(CheminMemNoCptEnCours(), CheminMemNoCpt());
  r.etat = ResultatBanque::Refuse;
  r.message = r.integration.message;
  return r;
}

}  // namespace ky

// The fee call of a selection of accounts through the interface buffer, the opening of a new
// period, and what a stop of either leaves finished by the next run (the order of the writes is
// described at the top of fees.h).
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/CgLayout.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/letters/fees/cotisations.h"
#include "ledger/letters/fees/fees.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/object.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// <company folder><code>AppCot.Jnl: "Marque=<the run's mark>", then the accounts of a call
// under way, one a line. The call writes its mark in <company folder><code>AppCot.Marque
// before the journal.
std::string JournalAppel() { return KyDec().DirEnt() + KyDec().Cp() + "AppCot.Jnl"; }
std::string MarqueAppel() { return KyDec().DirEnt() + KyDec().Cp() + "AppCot.Marque"; }
// <company folder><code>OuvCot.Jnl: the name of the folder beside the company receiving the
// files of the period being closed ("<code>-AppCot-..."), then the run's mark. The opening
// makes that folder and writes its mark there ("<code>OuvCot.Marque") before the journal.
std::string JournalOuverture() { return KyDec().DirEnt() + KyDec().Cp() + "OuvCot.Jnl"; }
std::string NomMarqueOuverture() { return KyDec().Cp() + "OuvCot.Marque"; }

constexpr const char* kPrefixeMarque = "Marque=";

// Both journals may have been planted, restored or left by a copy of the folder: each is read
// only when it is a regular file, and acted on only when the file or folder it acts on holds
// its own mark (the folder one of the company's, beside it and reached without a link).
// Anything else (a past period's folder, a missing one, a journal without a mark) is refused
// before any file is touched.
[[noreturn]] void JournalRefuse(const std::string& chemin, const std::string& pourquoi) {
  throw RecoveryRefused("Journal des Cotisations Refusé : "_cp + chemin + " - " + pourquoi +
                            ". Aucun fichier n'a été modifié."_cp,
                        "CalCot");
}

[[noreturn]] void SansMarque(const std::string& chemin) {
  JournalRefuse(chemin,
                "Journal Sans Marque du Traitement qui l'a Ecrit (Version Antérieure ou Fichier "
                "Déposé)"_cp);
}

// A small text file put in place whole (a temporary file renamed over it).
void EcritJournal(const std::string& chemin, const std::vector<std::string>& lignes) {
  RecordFileService rf;
  const std::string tmp = chemin + ".tmp";
  std::int16_t c = 0;
  rf.OuvseqNouveau(tmp, c);
  for (const std::string& l : lignes) rf.EcrireFichSeq(c, l);
  rf.CloDonnee(c);
  rf.RemplaceFichier(tmp, chemin);
}

// The lines of a journal, or nothing when there is none.
std::optional<std::vector<std::string>> LitJournal(const std::string& chemin) {
  std::string texte;
  if (!ReadRegular(chemin, texte, 1 << 20)) {
    if (errno == ENOENT) return std::nullopt;
    JournalRefuse(chemin, UnreadableRecoveryCause(errno));
  }
  std::vector<std::string> lignes;
  for (const std::string& l : RecoveryFileLines(texte)) {
    if (!TrimEnd(l).empty()) lignes.push_back(l);
  }
  return lignes;
}

bool Appele(CgData& d, const std::string& ncpc) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Appcot), FitLeft(ncpc, 10), d.NF(CgFile::Appcot), trouve);
  return trouve;
}

// The files of Appcot, named as the declaration names them.
std::vector<std::string> FichiersAppcot() {
  const std::string cp = KyDec().Cp();
  const CgFileDesc& desc = CgDesc(CgFile::Appcot);
  std::vector<std::string> r{cp + std::string(desc.name) + ".Dat"};
  for (CgIndex i : desc.indexes) r.push_back(cp + std::string(CgDesc(i).name) + ".Dab");
  return r;
}

// The folder named by the opening's journal, as a path: a name of this company's period
// folders ("<code>-AppCot-..."), beside the company and not a link, holding the mark `marque`.
std::string DossierDuJournal(const std::string& valeur, const std::string& marque) {
  const std::optional<std::string> chemin =
      FolderBesideCompany(KyDec().DirEnt(), valeur, KyDec().Cp() + "-AppCot-");
  if (!chemin) {
    JournalRefuse(JournalOuverture(), "Dossier Hors de la Place des Périodes : "_cp + valeur);
  }
  if (!IsRunMark(marque)) SansMarque(JournalOuverture());
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(*chemin, ec))) {
    JournalRefuse(JournalOuverture(), "Dossier de la Période Absent : "_cp + valeur);
  }
  if (!RunMarkMatches(JoinPath(*chemin, NomMarqueOuverture()), marque)) {
    JournalRefuse(JournalOuverture(),
                  "Le Dossier "_cp + valeur + " n'a pas été créé par cette Ouverture"_cp);
  }
  for (const std::string& f : FichiersAppcot()) {
    if (IsLink(JoinPath(*chemin, f))) JournalRefuse(JournalOuverture(), "Lien dans "_cp + *chemin);
  }
  return *chemin;
}

std::string DossierPeriode() {
  KyDec kd;
  const fs::path entreprise(WithoutTrailingSeparators(kd.DirEnt()));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  const std::string base = kd.Cp() + "-AppCot-" + stamp;
  for (int n = 1;; ++n) {
    const fs::path p = entreprise.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (!fs::exists(p, ec)) return p.string();
  }
}

// The files of the period moved into the folder: every step can be done again after a stop. A
// file already in the folder whose name is in the company folder too was made there by a
// declaration after the stop: it goes.
void AcheveOuverture(CgData& d, const std::string& dossier) {
  KyDec kd;
  RecordFileService rf;
  rf.FermeFichiers();
  std::error_code ec;
  if (!MakeDataFolders(kd.DirFich(), dossier, ec)) {
    throw KyError(kErrPathAccess,
                  "Impossible de Créer le Dossier "_cp + dossier + " : " + ec.message(), "OuvCot");
  }
  for (const std::string& nom : FichiersAppcot()) {
    const std::string ici = kd.DirEnt() + nom, la = dossier + "/" + nom;
    if (rf.ExisteFichier(la)) {
      rf.SupprimeFichier(ici);
    } else if (rf.ExisteFichier(ici)) {
      rf.RenommeFichier(ici, la);
    }
  }
  d.DeclareFichiersCg();
  rf.SynchroDisque();
  // The journal, then the mark: no journal can act on that folder any more.
  rf.SupprimeFichier(JournalOuverture());
  rf.SupprimeFichier(JoinPath(dossier, NomMarqueOuverture()));
}

// The accounts of the call's journal, after its mark line, when the mark beside it is the
// journal's own.
std::vector<std::string> ComptesDuJournal(const std::vector<std::string>& lignes) {
  if (lignes.empty() || lignes.front().rfind(kPrefixeMarque, 0) != 0) SansMarque(JournalAppel());
  const std::string marque = lignes.front().substr(std::string_view(kPrefixeMarque).size());
  if (!IsRunMark(marque)) SansMarque(JournalAppel());
  if (!RunMarkMatches(MarqueAppel(), marque)) {
    JournalRefuse(JournalAppel(),
                  "La Marque "_cp + MarqueAppel() + " n'est pas celle de cet Appel"_cp);
  }
  return {lignes.begin() + 1, lignes.end()};
}

// The end of a call: its journal, then its mark.
void FinAppel() {
  RecordFileService rf;
  rf.SupprimeFichier(JournalAppel());
  rf.SupprimeFichier(MarqueAppel());
}

}  // namespace

std::vector<std::string> ComptesAppeles(CgData& d) {
  std::vector<std::string> r;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  for (ba.PremCle(d.NBa(CgIndex::Appcot), d.NF(CgFile::Appcot), trouve, cle); trouve;
       ba.SuivCle(d.NBa(CgIndex::Appcot), d.NF(CgFile::Appcot), trouve, cle)) {
    r.push_back(d.buf.NCAPPCOT);
  }
  return r;
}

void RepriseCotisations(CgData& d) {
  RecordFileService rf;
  // Both journals read, and checked, before anything is done for either.
  const std::optional<std::vector<std::string>> appel = LitJournal(JournalAppel()),
                                                ouverture = LitJournal(JournalOuverture());
  std::vector<std::string> comptes;
  if (appel) comptes = ComptesDuJournal(*appel);
  std::string dossier;
  if (ouverture) {
    if (ouverture->size() < 2) SansMarque(JournalOuverture());
    dossier = DossierDuJournal((*ouverture)[0], (*ouverture)[1]);
  }
  // What a run left before its journal: a call's mark, an opening's folder holding only its
  // mark.
  if (!appel) rf.SupprimeFichier(MarqueAppel());
  if (!ouverture) {
    RemoveFoldersHoldingOnlyTheirMark(
        fs::path(WithoutTrailingSeparators(KyDec().DirEnt())).parent_path().string(),
        KyDec().Cp() + "-AppCot-", NomMarqueOuverture());
  }
  if (!appel && !ouverture) return;
  UpdateNotices notices;
  if (appel) {
    const std::string tamp = CheminTampCG();
    if (rf.ExisteFichier(CheminTampCGProvisoire()) ||
        (rf.ExisteFichier(tamp) && !TampCGComplet(tamp))) {
      // Stopped before the buffer was put in place (or, written by an earlier version, before
      // its end record): nobody was invoiced, nobody stays called.
      if (rf.ExisteFichier(CheminTampCGProvisoire())) {
        rf.SupprimeFichier(CheminTampCGProvisoire());
      } else {
        rf.SupprimeFichier(tamp);
      }
      for (const std::string& ncpc : comptes) {
        if (!Appele(d, ncpc)) continue;
        d.Supprime(CgFile::Appcot, rf.LocFich(d.NF(CgFile::Appcot)));
      }
    }
    RecordFileService::FlushWriteBack();
    FinAppel();
  }
  if (ouverture) AcheveOuverture(d, dossier);
}

ResultatAppelCot AppelCotisations(CgData& d, const std::string& DATF, const std::string& CJ,
                                  const std::string& selection,
                                  const std::function<void(const std::string&)>& Afficher) {
  ResultatAppelCot r;
  BracketListService bl;
  KyBa ba;
  RecordFileService rf;
  // The calls, computed before anything is written.
  std::vector<AppelCompte> appels;
  std::set<std::string> vus;
  for (const BornageSelection& b : BornagesSelection(selection)) {
    for (const std::int32_t e : b.comptes) {
      d.Lire(CgFile::Pc, e);
      const std::string ncpc = d.buf.NCPC, nompc = d.buf.NOMPC;
      if (vus.count(ncpc) != 0 || Appele(d, ncpc)) continue;
      bool trouve = false;
      ba.LectCle(d.NBa(CgIndex::Tarcpt), FitLeft(ncpc, 10), d.NF(CgFile::Tarcpt), trouve);
      if (!trouve) continue;
      vus.insert(ncpc);
      if (Afficher) Afficher(ncpc + " " + nompc);
      AppelCompte a = CalCotCompte(d, d.buf.LTARCPT);
      r.anomalies.insert(r.anomalies.end(), a.anomalies.begin(), a.anomalies.end());
      r.comptes.push_back(ncpc);
      appels.push_back(std::move(a));
    }
  }

  // Nobody to call: no buffer is written, nothing is left to integrate.
  if (appels.empty()) return r;
  if (!r.comptes.empty()) {
    const std::string marque = NewRunMark();
    if (const int err = WriteRunMark(MarqueAppel(), marque); err != 0) {
      throw KyError(kErrPathAccess,
                    "Impossible d'Ecrire "_cp + MarqueAppel() + " : " +
                        std::error_code(err, std::generic_category()).message(),
                    "CalCot");
    }
    std::vector<std::string> lignes{kPrefixeMarque + marque};
    lignes.insert(lignes.end(), r.comptes.begin(), r.comptes.end());
    EcritJournal(JournalAppel(), lignes);
  }
  // Written whole under a name of its own, put in place once the accounts are marked as called.
  if (!OuvTampCGEntier()) {
    FinAppel();
    r.refus = "Fichier d'Interface Conservé"_cp;
    r.comptes.clear();
    return r;
  }
  for (const AppelCompte& a : appels) {
    for (const LigneCot& l : a.lignes) {
      std::string ll = l.LL;
      const TampEnrStatut s =
          EnrTampCG(CJ, l.C, DATF, l.N, l.NC, "", "", "", ll, l.S, l.M, l.A, l.NA, "", "", " ");
      if (s.code == TampEnrStatut::Ecrit) ++r.lignes;
      if (!s.Ok()) {
        // A call short of a line would not balance: nothing is called.
        AbandonTampCG();
        FinAppel();
        r.refus = s.message + " : " + s.valeur;
        r.comptes.clear();
        r.lignes = 0;
        return r;
      }
    }
  }
  RecordFileService::FlushWriteBack();
  for (const std::string& ncpc : r.comptes) {
    if (Appele(d, ncpc)) continue;
    d.Blank(CgFile::Appcot);
    d.buf.NCAPPCOT = FitLeft(ncpc, 10);
    d.Cree(CgFile::Appcot);
  }
  RecordFileService::FlushWriteBack();
  CloTampCG();
  RecordFileService::FlushWriteBack();
  rf.SynchroDisque();
  if (!r.comptes.empty()) FinAppel();
  return r;
}

std::string OuvrePeriodeCot(CgData& d) {
  // The folder and the mark of this run, before the journal names them.
  const std::string dossier = DossierPeriode();
  const std::string marque = NewRunMark();
  std::error_code ec;
  if (!MakeDataFolders(KyDec().DirFich(), dossier, ec)) {
    throw KyError(kErrPathAccess,
                  "Impossible de Créer le Dossier "_cp + dossier + " : " + ec.message(), "OuvCot");
  }
  if (const int err = WriteRunMark(JoinPath(dossier, NomMarqueOuverture()), marque); err != 0) {
    fs::remove(dossier, ec);
    throw KyError(kErrPathAccess,
                  "Impossible d'Ecrire dans le Dossier "_cp + dossier + " : " +
                      std::error_code(err, std::generic_category()).message(),
                  "OuvCot");
  }
  EcritJournal(JournalOuverture(), {fs::path(dossier).filename().string(), marque});
  AcheveOuverture(d, dossier);
  return dossier;
}

namespace {

// The resume before a program: a journal refused is said in one box under `titre`, and the
// program goes no further (false).
bool RepriseAvecMessage(CgData& d, const std::string& titre) {
  try {
    RepriseCotisations(d);
  } catch (const RecoveryRefused& e) {
    BoiteMessage("Critique", titre, e.Description(), "Ok");
    return false;
  }
  return true;
}

// The screen and the call; true when the integration is to be chained.
bool CalCotEcran(CgData& d) {
  KyDec kd;
  KySaisie s;
  UpdateNotices notices;
  kd.NCE() = "CALCUL DES COTISATIONS";
  if (!RepriseAvecMessage(d, kd.NCE())) return false;
  // A buffer that still holds entries is never replaced: it is integrated first, or, answered
  // Annuler, the program leaves with nothing done and nothing chained.
  if (EstCandidatTamp(CheminTampCG())) {
    return IntegrerTampAvant(kd.NCE(), "l'Appel de Cotisations");
  }
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs = "[[DATF,DATE DU CALCUL,D],[CJ,CODE DU JOURNAL,A,6]]";
  s.Mates(champs);
  // The first of the customer, VAT and revenue columns (" 1", " 2", " 3") that journal `cj`
  // lacks; "" when it has them all.
  const auto colonneManquante = [&d](const std::string& cj) -> std::string {
    for (const char* n : {" 1", " 2", " 3"}) {
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Jac), FitLeft(cj, 6) + n, d.NF(CgFile::Jac), trouve);
      if (!trouve) return n;
    }
    return {};
  };
  std::string DATF = kd.Dat(), CJ;
  s.ConsDon("DATF", DATF);
  std::int16_t tr = 0;
  bool propose = false;
  for (int champ = 0; champ < 2;) {
    // The journal COT is proposed, once the date is given, only when it can take the calls:
    // else nothing is.
    if (champ == 1 && !propose) {
      propose = true;
      if (colonneManquante("COT").empty()) CJ = "COT";
      s.ConsDon("CJ", CJ);
    }
    if (champ == 0) {
      s.MesAD("DATF", "N", "Flèche en Haut Retour au Menu"_cp);
      std::int32_t no = 0;
      s.SaiD("DATF", DATF, tr, no, "B");
      if (EstSortie(tr) || kd.AbandonSaisie()) return false;
      champ = 1;
      continue;
    }
    s.MesAD("CJ", "N", "F8 Consultation");
    s.Sai("CJ", CJ, tr, false, "[]", "B");
    if (EstAbandon(tr) || kd.AbandonSaisie()) return false;
    if (EstRetour(tr)) {
      champ = 0;
      continue;
    }
    if (tr == kd.F8()) {
      const std::string choisi = ChoixJa(d);
      if (choisi.empty()) continue;
      CJ = TrimEnd(choisi);
      s.ConsDon("CJ", CJ);
    }
    // The customer, VAT and revenue columns.
    const std::string manque = colonneManquante(CJ);
    if (!manque.empty()) {
      s.MesSD("CJ", "B", "Colonne" + manque + " Inconnue");
      bool journal = false;
      KyBa().LectCle(d.NBa(CgIndex::Ja), FitLeft(CJ, 6), d.NF(CgFile::Ja), journal);
      s.MotifRefus(
          TrimEnd(CJ).empty() ? std::string("Code du Journal Obligatoire (F8 Consultation)")
          : !journal ? "Journal " + TrimEnd(CJ) + " Inconnu (F8 Consultation, Raccourci JA)"
                     : "Journal " + TrimEnd(CJ) +
                           " : Colonnes 1 Client, 2 TVA et 3 Produit Attendues "
                           "(Raccourci JA)");
      continue;
    }
    s.MesSD("CJ", "B", "");
    champ = 2;
  }
  s.AffSL(1);
  std::string options = "[]", selection = "[]";
  if (!BornesOuSortie(d, kd.NCE(), options, selection, tr)) return false;
  const ResultatAppelCot r = AppelCotisations(d, DATF, CJ, selection, [&s](const std::string& m) {
    s.EffaceLigne(20, 1);
    s.AfficheCentre(20, "B", m, true);
  });
  s.EffaceLigne(20, 1);  // the progress goes: the box that follows stands alone
  if (!r.refus.empty()) {
    BoiteMessage("Critique", kd.NCE(),
                 "Mouvement Refusé dans le Fichier d'Interface : "_cp + r.refus +
                     " - Aucun Compte n'est Appelé"_cp,
                 "Ok");
    return false;
  }
  if (r.comptes.empty()) {
    BoiteMessage("Information", kd.NCE(),
                 "Aucun Compte à Appeler dans la Sélection (sans Tarif, ou déjà Appelé dans cette "
                 "Période) : rien n'est écrit et l'Intégration n'est pas lancée."_cp,
                 "Ok");
    return false;
  }
  std::string texte = std::to_string(r.comptes.size()) + " Compte(s) Appelé(s), "_cp +
                      std::to_string(r.lignes) + " Mouvement(s) dans le Fichier d'Interface."_cp;
  if (!r.anomalies.empty()) {
    texte += " @Tarifs non Appelés@ :"_cp;
    for (std::size_t i = 0; i < r.anomalies.size() && i < 5; ++i) texte += " " + r.anomalies[i];
    if (r.anomalies.size() > 5) texte += " ...";
    texte += " (Liste dans " + SystemFileService().CheminAnomalies() + ").";
  }
  if (!r.comptes.empty()) {
    texte +=
        " L'Intégration va être lancée : menez-la à son terme, les comptes appelés ne le seront "
        "plus dans cette période."_cp;
  }
  BoiteMessage("Information", kd.NCE(), texte, "Ok");
  return true;
}

}  // namespace

void CalCot(CgData& d) {
  if (!CalCotEcran(d)) return;
  RecordFileService().FermeFichiers();
  KyDec().ProgAChainer() = "IntegCKy";
}

void OuvCot(CgData& d) {
  KySaisie s;
  const std::string titre = "Ouverture Nouvelle Période d'Appel de Cotisation"_cp;
  if (!RepriseAvecMessage(d, titre)) return;
  const std::string r = BoiteMessage(
      "Avertissement", titre,
      "@Attention@ :  Si vous Cliquez sur Ok Nous allons @supprimer@ le fichier qui contient la "
      "liste des comptes dont l'appel de cotisation a été effectué. Ainsi le prochain appel de "
      "cotisation concernera tous les comptes sélectionnés. Un Message vous indiquera que ce "
      "fichier a bien été supprimé et que la nouvelle période est bien ouverte. @Pour ne pas "
      "Ouvrir une Nouvelle Période Cliquez sur Annuler@ .Dans tous les cas nous vous conseillons "
      "fortement d'effectuer une  @Sauvegarde@  avant."_cp,
      "Annuler");
  if (r != "Ok") return;
  std::string dossier;
  {
    UpdateNotices notices;
    dossier = OuvrePeriodeCot(d);
  }
  s.EffaceEcran(false);
  s.DimensionFeuille(6, 80);
  s.Titre(titre);
  // Above the prompt of the wait (two lines from the bottom), the folder on a line of its own.
  const std::int32_t n = s.NbLigne();
  s.AfficheCentre(n - 6, "I", "Fichier Supprimé - Nouvelle Période Ouverte"_cp, true);
  s.AfficheCentre(n - 5, "B", "Ancienne Liste dans :", true);
  s.AfficheCentre(n - 4, "B", dossier, true);
  s.Attente();
}

}  // namespace ky

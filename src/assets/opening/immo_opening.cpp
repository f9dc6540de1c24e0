// The opening of a new exercise without a screen: the guard of the last exercise opened, the
// copies and the journal that make the run whole or undone, the pass over every asset.
#include "assets/opening/immo_opening.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const char* const kCopie = ".ouv";  // a file's copy: its own path followed by this

// The parameters record of the current company, read into the buffers; 0 when there is none.
std::int32_t LitParametres(ImmoData& d) {
  return d.Trouve(ImmoIndex::Parimo, FitLeft(KyDec().Cp(), 2));
}

// The company folder without its last separator.
std::string Dossier() { return WithoutTrailingSeparators(KyDec().DirEnt()); }

// The files an opening changes, by their names in the company folder: the assets with their
// three indexes, and the parameters.
std::vector<std::string> FichiersOuverture(ImmoData& d) {
  RecordFileService rf;
  std::vector<std::string> noms;
  for (const std::string& chemin :
       {rf.CheminFichier(d.NF(ImmoFile::Immo)), rf.CheminFichier(d.NBa(ImmoIndex::Immo)),
        rf.CheminFichier(d.NBa(ImmoIndex::Immoa)), rf.CheminFichier(d.NBa(ImmoIndex::Immon)),
        rf.CheminFichier(d.NF(ImmoFile::Parimo))}) {
    const std::filesystem::path p(chemin);
    std::error_code ec;
    if (!std::filesystem::equivalent(p.parent_path(), Dossier(), ec)) {
      throw KyError(kErrBadArgument,
                    "Ouverture Impossible : "_cp + chemin +
                        " n'est pas dans le Dossier de l'Entreprise "_cp + KyDec().DirEnt(),
                    "OuvImo");
    }
    noms.push_back(p.filename().string());
  }
  return noms;
}

// The journal's lines: "Marque=<the run's mark>", the first day of the exercise, then the files
// copied. The run writes its mark in <company folder><code>OuvImo.Marque before it makes the
// copies and the journal; the journal is acted on only when that mark is its own.
struct Journal {
  std::string marque;
  std::string exercice;               // the first day of the exercise being opened
  std::vector<std::string> fichiers;  // paths in the company folder
};

constexpr const char* kPrefixeMarque = "Marque=";

std::string CheminMarque() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "OuvImo.Marque";
}

// The journal written whole under its name (a temporary file replaced over it); it names its
// files relative to the company folder that holds it.
void EcritJournal(const Journal& j) {
  RecordFileService rf;
  const std::string chemin = CheminJournalOuverture();
  const std::string travail = chemin + ".tmp";
  std::int16_t c = 0;
  rf.OuvseqNouveau(travail, c);
  rf.EcrireFichSeq(c, kPrefixeMarque + j.marque);
  rf.EcrireFichSeq(c, j.exercice);
  for (const std::string& f : j.fichiers) {
    rf.EcrireFichSeq(c, std::filesystem::path(f).filename().string());
  }
  rf.CloDonnee(c);
  rf.RemplaceFichier(travail, chemin);
}

[[noreturn]] void JournalRefuse(const std::string& pourquoi) {
  throw RecoveryRefused("Journal d'Ouverture Refusé : "_cp + CheminJournalOuverture() + " - " +
                            pourquoi + ". Aucun fichier n'a été modifié."_cp,
                        "OuvImo");
}

// A file of the journal as a path of the company folder, its copy beside it, neither through
// a link. The full path that journals wrote before is taken when it is in that folder.
std::string FichierDuJournal(const std::string& ligne) {
  const std::string dossier = Dossier();
  std::string nom = ligne;
  if (!ligne.empty() && (ligne.front() == '/' || ligne.front() == '\\')) {
    std::string parent;
    SplitPath(PathSlashes(ligne), parent, nom);
    if (WithoutTrailingSeparators(parent) != dossier) nom.clear();
  }
  std::optional<std::string> chemin;
  if (nom.find_first_of("/\\") == std::string::npos) chemin = PathInFolder(dossier, nom);
  if (!chemin || !PathInFolder(dossier, nom + kCopie)) {
    JournalRefuse("Fichier Hors du Dossier de l'Entreprise : "_cp + ligne);
  }
  return *chemin;
}

// The journal as it stands; false when there is none. A journal that is not a regular file, or
// that names a file out of the company folder, is refused.
bool LitJournal(Journal& j) {
  std::string texte;
  if (!ReadRegular(CheminJournalOuverture(), texte, 64 * 1024)) {
    if (errno == ENOENT) return false;
    JournalRefuse(UnreadableRecoveryCause(errno));
  }
  int numero = 0;
  for (std::size_t debut = 0; debut < texte.size(); ++numero) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    std::string ligne = texte.substr(debut, fin - debut);
    debut = fin + 1;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    if (numero == 0) {
      if (ligne.rfind(kPrefixeMarque, 0) == 0) {
        j.marque = ligne.substr(std::string_view(kPrefixeMarque).size());
      }
      if (!IsRunMark(j.marque)) {
        JournalRefuse(
            "Journal Sans Marque de l'Ouverture qui l'a Ecrit (Version Antérieure ou "
            "Fichier Déposé)"_cp);
      }
      if (!RunMarkMatches(CheminMarque(), j.marque)) {
        JournalRefuse("La Marque "_cp + CheminMarque() + " n'est pas celle de cette Ouverture"_cp);
      }
    } else if (numero == 1) {
      j.exercice = ligne;
    } else if (!ligne.empty()) {
      j.fichiers.push_back(FichierDuJournal(ligne));
    }
  }
  if (numero == 0) JournalRefuse("Journal Vide"_cp);
  return true;
}

// Copies left by a run that never changed anything, or that ended: removed.
void SupprimeCopies(const std::string& dossier) {
  RecordFileService rf;
  BracketListService bl;
  std::string liste = rf.ListeFichiers(dossier + "*" + kCopie);
  std::string nom;
  while (bl.NbListe(liste) > 0) {
    bl.PremList(liste, nom);
    rf.SupprimeFichier(dossier + nom);
  }
}

}  // namespace

std::string CheminJournalOuverture() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "OuvImo.txt";
}

std::string TexteSaut(std::int32_t dernier, std::int32_t debut, const std::string& debExer,
                      const std::string& finExer) {
  DateService ds;
  if (dernier == 0 || debut <= dernier) return {};
  const std::string premier = ds.DateNoTexte(dernier);
  std::int16_t J = 0, M = 0, A = 0;
  ds.EclateDateNb(premier, J, M, A);
  const std::int32_t jourSuivant = JourCompose(J, M, A + 1);
  if (jourSuivant == 0 || debut <= jourSuivant) return {};
  const std::string suivant = ds.DateNoTexte(jourSuivant);
  return "Les Dotations des Immobilisations sont celles de l'Exercice commençant le @"_cp +
         premier + "@ : l'Exercice suivant commence au plus tard le @"_cp + suivant +
         "@, et l'Exercice du "_cp + debExer + " au " + finExer +
         " laisserait sans Dotation reportée les Exercices entre eux. Rien n'a été changé. "
         "Ouvrez les Exercices un à un : portez d'abord les Dates de l'Entreprise sur l'Exercice "
         "qui suit le @"_cp +
         premier +
         "@ (Entrée Entreprise, Raccourci @ EE @), ouvrez-le (Raccourci @ ONE @), puis passez au "
         "suivant."_cp;
}

std::string TexteSaut(ImmoData& d, const TabExer& t) {
  KyDec kd;
  return TexteSaut(DernierExerciceOuvert(d), t(1).ODeb, kd.DateDebExer(), kd.DateFinExer());
}

std::int32_t DernierExerciceOuvert(ImmoData& d) {
  const std::int32_t e = LitParametres(d);
  if (e == 0) return 0;
  d.Lire(ImmoFile::Parimo, e);
  std::string texte;
  std::int32_t jour = 0;
  DateService().DateStockNo(d.buf.DEBEXOUV, texte, jour);
  return jour;
}

ResultatOuverture ControleOuverture(ImmoData& d, const TabExer& t) {
  ResultatOuverture r;
  const std::int32_t debut = t(1).ODeb;
  if (LitParametres(d) == 0) {
    r.etat = ResultatOuverture::SansParametres;
    return r;
  }
  const std::int32_t dernier = DernierExerciceOuvert(d);
  if (dernier != 0 && debut <= dernier) {
    r.etat = debut == dernier ? ResultatOuverture::DejaOuvert : ResultatOuverture::Anterieure;
    r.dernier = dernier;
    return r;
  }
  // An asset is entered for the exercise holding its acquisition, or a later one: one acquired
  // on or after the first day of the exercise to open already carries that exercise's dotation
  // (the company's dates were not moved since), which the opening would add to its cumul.
  KyBa ba;
  DateService ds;
  std::string k, texte;
  std::int32_t e = 0, jour = 0;
  std::int16_t err = 0;
  const std::int16_t index = d.NBa(ImmoIndex::Immo);
  for (ba.Prem(index, k, e, err); err == 0; ba.Suiv(index, k, e, err)) {
    d.Lire(ImmoFile::Immo, e);
    ds.DateStockNo(d.buf.DATACQ, texte, jour);
    if (jour >= debut && jour > r.acquisition) {
      r.etat = ResultatOuverture::DejaCalcule;
      r.acquisition = jour;
      r.acquise = TrimEnd(d.buf.CODNATI) + ":" + TrimEnd(d.buf.NUMNATI);
    }
  }
  return r;
}

ResultatOuverture OuvreExercice(ImmoData& d, const TabExer& t) {
  ResultatOuverture r = ControleOuverture(d, t);
  if (r.etat != ResultatOuverture::Ouvert) return r;
  RecordFileService rf;
  DateService ds;
  const std::int32_t debut = t(1).ODeb;
  const std::int32_t parametres = LitParametres(d);

  // What the run changes, copied beside itself, then named in the journal: from then on a run
  // cut short is undone at the next start.
  rf.SynchroDisque();
  Journal j{NewRunMark(), t(1).DateDeb, {}};
  for (const std::string& nom : FichiersOuverture(d))
    j.fichiers.push_back(JoinPath(Dossier(), nom));
  if (const int err = WriteRunMark(CheminMarque(), j.marque); err != 0) {
    throw KyError(kErrPathAccess,
                  "Impossible d'Ecrire "_cp + CheminMarque() + " : " +
                      std::error_code(err, std::generic_category()).message(),
                  "OuvImo");
  }
  for (const std::string& f : j.fichiers) rf.CopieFichier(f, f + kCopie);
  EcritJournal(j);

  std::vector<std::int32_t> actifs;
  {
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t err = 0;
    const std::int16_t immo = d.NBa(ImmoIndex::Immo);
    for (ba.Prem(immo, k, e, err); err == 0; ba.Suiv(immo, k, e, err)) actifs.push_back(e);
  }
  {
    UpdateNotices notices;
    for (std::int32_t E : actifs) {
      d.Lire(ImmoFile::Immo, E);
      std::string acq, ces;
      std::int32_t oacq = 0, oces = 0;
      ds.DateStockNo(d.buf.DATACQ, acq, oacq);
      ds.DateStockNo(d.buf.DATCES, ces, oces);
      // Disposed of before the new exercise: out of the register.
      if (oces != 0 && oces < debut) {
        SupImo(d, E);
        ++r.supprimes;
        continue;
      }
      double C = KyNbCh::FA(KyNbCh::CVD(d.buf.CUMAMO) + KyNbCh::CVD(d.buf.DOTAMO), 2);
      std::string D = d.buf.DOTAMO;
      if (TrimEnd(d.buf.MODAMO) == "E") {
        // The same exceptional dotation goes on, at most what is left; the user confirms it.
        const double V = KyNbCh::FA(KyNbCh::CVD(d.buf.VALACQ) - C, 2);
        if (V < KyNbCh::CVD(D)) D = KyNbCh::MKD(V);
        if (!KyNbCh::Zero(V, 2)) {
          r.exceptionnels.push_back({d.buf.CODNATI, d.buf.NUMNATI, d.buf.DATACQ, C});
        }
      } else {
        std::string cum = KyNbCh::MKD(C);
        TabExer nouvel = t;
        nouvel.NoExer = 1;
        CalAmort(nouvel, d.buf.MODAMO, d.buf.VALACQ, cum, false, d.buf.TAUX, acq, ces, D);
      }
      d.buf.CUMAMO = KyNbCh::MKD(C);
      d.buf.DOTAMO = D;
      d.Ecrire(ImmoFile::Immo, E);
      ++r.reportes;
    }
    // The exercise opened, kept with the rest.
    d.Lire(ImmoFile::Parimo, parametres);
    d.buf.DEBEXOUV = ds.DateTexteStock(t(1).DateDeb);
    d.Ecrire(ImmoFile::Parimo, parametres);
  }
  rf.SynchroDisque();
  // Everything is on the disk: the journal goes, then the copies and the mark.
  rf.SupprimeFichier(CheminJournalOuverture());
  for (const std::string& f : j.fichiers) rf.SupprimeFichier(f + kCopie);
  rf.SupprimeFichier(CheminMarque());
  return r;
}

std::string RepriseOuverture() {
  RecordFileService rf;
  KyDec kd;
  // The last update's own journal first: its whole commits reach the files (or its cut tail is
  // dropped) before the opening looks at them or puts the old ones back.
  RepriseJournalMaj(kd.DirEnt());
  Journal j;
  if (!LitJournal(j)) {
    SupprimeCopies(kd.DirEnt());
    rf.SupprimeFichier(CheminMarque());
    return {};
  }
  // Each file back whole (a copy put over it in one step), then the journal, then the copies.
  for (const std::string& f : j.fichiers) {
    if (rf.ExisteFichier(f + kCopie)) rf.CopieFichier(f + kCopie, f);
  }
  rf.SupprimeFichier(CheminJournalOuverture());
  for (const std::string& f : j.fichiers) rf.SupprimeFichier(f + kCopie);
  rf.SupprimeFichier(CheminMarque());
  SystemFileService().Anomalie("Ouverture de l'Exercice du "_cp + j.exercice +
                                   " Interrompue : Immobilisations Remises en "
                                   "l'Etat d'Avant l'Ouverture"_cp,
                               "OuvImo", true);
  return "L'Ouverture de l'Exercice commençant le "_cp + j.exercice +
         " a été interrompue. Les Immobilisations ont été remises dans leur état d'avant "
         "l'Ouverture : relancez le programme d'Ouverture (Raccourci @ ONE @)."_cp;
}

}  // namespace ky

// The opening of a new exercise without a screen: the guard of the last exercise opened, the
// copies and the journal that make the run whole or undone, the pass over every asset.
#include "assets/opening/immo_opening.h"

#include <utility>

#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/records/FlushJournal.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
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
  return d.Trouve(ImmoIndex::Parimo, immo::Cadre(KyDec().Cp(), 2));
}

// The files an opening changes: the assets with their three indexes, and the parameters.
std::vector<std::string> FichiersOuverture(ImmoData& d) {
  RecordFileService rf;
  return {rf.CheminFichier(d.NF(ImmoFile::Immo)), rf.CheminFichier(d.NBa(ImmoIndex::Immo)),
          rf.CheminFichier(d.NBa(ImmoIndex::Immoa)), rf.CheminFichier(d.NBa(ImmoIndex::Immon)),
          rf.CheminFichier(d.NF(ImmoFile::Parimo))};
}

struct Journal {
  std::string exercice;  // the first day of the exercise being opened
  std::vector<std::string> fichiers;
};

// The journal written whole under its name (a temporary file replaced over it).
void EcritJournal(const Journal& j) {
  RecordFileService rf;
  const std::string chemin = CheminJournalOuverture();
  const std::string travail = chemin + ".tmp";
  std::int16_t c = 0;
  rf.OuvseqNouveau(travail, c);
  rf.EcrireFichSeq(c, j.exercice);
  for (const std::string& f : j.fichiers) rf.EcrireFichSeq(c, f);
  rf.CloDonnee(c);
  rf.RemplaceFichier(travail, chemin);
}

bool LitJournal(Journal& j) {
  RecordFileService rf;
  const std::string chemin = CheminJournalOuverture();
  if (!rf.ExisteFichier(chemin)) return false;
  const std::int16_t c = rf.OuvSeqI(chemin);
  std::string ligne;
  bool premiere = true;
  while (!rf.FinFichSeq(c)) {
    rf.LireFichSeq(c, ligne);
    if (premiere) {
      j.exercice = ligne;
      premiere = false;
    } else if (!ligne.empty()) {
      j.fichiers.push_back(ligne);
    }
  }
  rf.CloDonnee(c);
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

std::int32_t DernierExerciceOuvert(ImmoData& d) {
  const std::int32_t e = LitParametres(d);
  if (e == 0) return 0;
  d.Lire(ImmoFile::Parimo, e);
  std::string texte;
  std::int32_t jour = 0;
  DateService().DateStockNo(d.buf.DEBEXOUV, texte, jour);
  return jour;
}

ResultatOuverture OuvreExercice(ImmoData& d, const TabExer& t) {
  ResultatOuverture r;
  RecordFileService rf;
  DateService ds;
  const std::int32_t debut = t(1).ODeb;
  const std::int32_t parametres = LitParametres(d);
  if (parametres == 0) {
    r.etat = ResultatOuverture::SansParametres;
    return r;
  }
  const std::int32_t dernier = DernierExerciceOuvert(d);
  if (dernier != 0 && debut <= dernier) {
    r.etat = debut == dernier ? ResultatOuverture::DejaOuvert : ResultatOuverture::Anterieure;
    return r;
  }

  // What the run changes, copied beside itself, then named in the journal: from then on a run
  // cut short is undone at the next start.
  rf.SynchroDisque();
  Journal j{t(1).DateDeb, FichiersOuverture(d)};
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
      if (immo::Net(d.buf.MODAMO) == "E") {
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
  // Everything is on the disk: the journal goes, then the copies.
  rf.SupprimeFichier(CheminJournalOuverture());
  for (const std::string& f : j.fichiers) rf.SupprimeFichier(f + kCopie);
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
    return {};
  }
  // Each file back whole (a copy put over it in one step), then the journal, then the copies.
  for (const std::string& f : j.fichiers) {
    if (rf.ExisteFichier(f + kCopie)) rf.CopieFichier(f + kCopie, f);
  }
  rf.SupprimeFichier(CheminJournalOuverture());
  for (const std::string& f : j.fichiers) rf.SupprimeFichier(f + kCopie);
  SystemFileService().Anomalie("Ouverture de l'Exercice du "_cp + j.exercice +
                                   " Interrompue : Immobilisations Remises en "
                                   "l'Etat d'Avant l'Ouverture"_cp,
                               "OuvImo", true);
  return "L'Ouverture de l'Exercice commençant le "_cp + j.exercice +
         " a été interrompue. Les Immobilisations ont été remises dans leur état d'avant "
         "l'Ouverture : relancez le programme d'Ouverture (Raccourci @ ONE @)."_cp;
}

}  // namespace ky

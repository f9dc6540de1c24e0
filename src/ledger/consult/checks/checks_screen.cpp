#include "ledger/consult/checks/checks_screen.h"

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/value.h"
#include "platform/dates/DateService.h"
#include "print/report/KyImp.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const std::string kFaux = "@Le Contr\xF4le de Compta est Faux@. Motif de l'Erreur : @";

// What was looked at, said when nothing was found: the moved accounts for the full check,
// every account and title for the monthly totals.
std::string Controles(std::int32_t comptes, bool mouvementes) {
  return std::to_string(comptes) + (mouvementes ? " Comptes Mouvement\xE9s Contr\xF4l\xE9s"
                                                : " Comptes et Titres Contr\xF4l\xE9s");
}

// The heading of the movements met twice.
const std::string kTitreDoublons =
    "Mouvements Peut-Etre Saisis Deux Fois (M\xEAme Journal, Compte, Date, Sens et Montant) :";

// The reason of a stop, then what to do, as two sentences.
std::string Motif(const std::string& fault) {
  return fault.empty() || fault.back() == ' ' ? fault : fault + ". ";
}

// The report of the full check: opened once the question is answered (print-or-screen
// choice, page numbers, portrait), titled with the company line; each finding a free line, or
// one line that says the check found nothing.
// Before a stop, the figures behind it are printed too, and the report is closed, so that what
// was found before the stop is printed and nothing is lost with it.
void Rapport(const CgCheckResult& r, std::int32_t comptes) {
  KyImp imp;
  if (r.lines.empty() && r.fault.empty()) {
    imp.EdtLS("Contr\xF4le termin\xE9 : aucune anomalie", "PS", false, 0, "Arial");
    imp.EdtLS(Controles(comptes, true), "PS", false, 0, "Arial");
  }
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    // The movements met twice come under a heading that says what their lines mean.
    if (!r.doublons.empty() && i == r.doublons.front())
      imp.EdtLS(kTitreDoublons, "PS", true, 0, "Arial");
    imp.EdtLS(r.lines[i], "PS", false, 0, "Arial");
  }
  if (!r.detail.empty()) imp.EdtLS(r.detail, "PS", false, 0, "Arial");
  imp.CloEdt(false);
}

}  // namespace

void VerCg(CgData& d) {
  KySaisie s;
  KyDec kd;
  s.EffaceEcran(false);
  s.Titre("CONTROLE DE COMPTABILITE");
  s.DimensionFeuille(12, 80);
  s.Aff("I",
        "Voulez vous v\xE9rifier les Ecritures pass\xE9"
        "es plusieurs fois");
  bool duplicates = false;
  std::int16_t tr = 0;
  s.SaiLON(duplicates, tr, "B");
  if (EstRetour(tr)) return;
  kd.NCE() = "CONTROLE DE COMPTABILITE";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre("Contr\xF4le de Comptabilit\xE9 G\xE9n\xE9rale", "G", true);
  const std::int32_t line = s.NbLigne() - 2;
  std::int32_t comptes = 0;
  const CgCheckResult r =
      VerifieEcritures(d, duplicates, [&](const std::string& ncpc, const std::string& nompc) {
        ++comptes;
        s.AfficheCentre(line, "N", ncpc + " " + nompc, true);
      });
  Rapport(r, comptes);
  if (!r.fault.empty() && r.ecrituresReprises) {
    // Entries left unbalanced by a run cut short: journal entry takes each back when its
    // journal is opened. Nothing needs restoring, and the run goes on.
    const std::string texte =
        "Le Contr\xF4le de Compta a trouv\xE9 des Ecritures non Equilibr\xE9"
        "es (voir "
        "l'\xE9"
        "dition). Ouvrez leur Journal dans l'Entr\xE9"
        "e des Ecritures : chacune y "
        "est reprise pour \xEAtre Equilibr\xE9"
        "e, ou Supprim\xE9"
        "e (F6).";
    if (ObjectRef boite = kd.DllMessage()) {
      std::vector<Value> args{Value(std::string("Avertissement")),
                              Value(std::string("Contr\xF4le de Comptabilit\xE9")), Value(texte),
                              Value(std::string()), Value(std::int64_t{0})};
      CallByName(boite, "Message", args);
    } else {
      s.AfficheCentre(s.NbLigne() - 4, "I", texte, true);
      s.Attente();
    }
    return;
  }
  if (!r.fault.empty()) {
    KyAno().AnoCom(kFaux + Motif(r.fault) +
                       "@Vous devez reconstruire avec votre pr\xE9"
                       "c\xE9"
                       "dent jeu de "
                       "sauvegarde. @Contactez nous@ pour en savoir Plus",
                   "VerCg");
  }
}

void VerCgM(CgData& d) {
  KySaisie s;
  KyDec kd;
  const std::string title = "CONTROLE DES TOTAUX MENSUELS DES COMPTES ET TITRES";
  kd.NCE() = title;
  s.EffaceEcran(false);
  s.DimensionFeuille(10, 80);
  s.Titre(title);
  std::int32_t comptes = 0;
  const CgCheckResult r =
      VerifieTotauxMensuels(d, [&](const std::string& ncpc, const std::string& nompc) {
        ++comptes;
        s.AfficheCentre(2, "N", ncpc + " " + nompc, true);
      });
  if (r.fault.empty()) {
    // A check that found nothing says so, with what it looked at.
    const std::string texte =
        "Contr\xF4le termin\xE9 : aucune anomalie. @" + Controles(comptes, false) + "@.";
    if (ObjectRef boite = kd.DllMessage()) {
      // The box's own title, short enough to stand inside its top border: the screen's, after
      // "Message Quorvane : ", would run over the border's corners.
      std::vector<Value> args{Value(std::string("Information")),
                              Value("Vérification des Totaux Mensuels"_cp), Value(texte),
                              Value(std::string()), Value(std::int64_t{0})};
      CallByName(boite, "Message", args);
    } else {
      s.AfficheCentre(4, "N", texte, true);
      s.Attente();
    }
  }
  if (!r.fault.empty()) {
    // No report here: the figures behind the stop stay on the surface under the anomaly.
    s.AfficheCentre(4, "N", r.detail, true);
    KyAno().AnoCom(kFaux + Motif(r.fault) +
                       "@Vous devez Lancer un Contr\xF4le de Comptabilit\xE9 Traditionnel. Si cela "
                       "a d\xE9j\xE0 \xE9t\xE9 fait @Contactez nous@ pour en savoir Plus",
                   "VerCgM");
  }
}

namespace {

// What the rebuild of the piece index did, in one line.
void ResumeRecEcrP(std::int64_t n) {
  const std::string texte =
      "B-Arbre ECRITP.DAB Reconstruit sur " + std::to_string(n) + " Mouvement(s) de Journal";
  if (ObjectRef boite = KyDec().DllMessage()) {
    std::vector<Value> args{Value(std::string("Information")),
                            Value(std::string("RECONSTRUCTION DU B-ARBRE ECRITP.DAB")),
                            Value(texte), Value(std::string()), Value(std::int64_t{0})};
    CallByName(boite, "Message", args);
  } else {
    KySaisie().MesBasEcran("B", texte);
  }
}

}  // namespace

void RecEcrP(CgData& d) {
  std::string key = "O";
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().RGen(d.NBa(CgIndex::Ecrit), key, e, st);
  if (st == StatutBa::Absent || key.compare(0, 1, "O") != 0) {
    // No journal movement: no screen, but no key of the index may outlive its record, and the
    // user is told the index was rebuilt empty.
    ResumeRecEcrP(ReconstruitEcritp(d));
    return;
  }
  KySaisie s;
  s.EffaceEcran(false);
  s.Titre("RECONSTRUCTION DU B-ARBRE ECRITP.DAB");
  std::string bloc =
      "[Nous allons reconstruire le B-Arbre ECRITP.DAB,cela est Obligatoire suite \xE0 une "
      "Reconstruction des B-Arbres]";
  s.AffBloc("N", bloc, "S", false, true, false);
  s.Attente();
  DateService dates;
  const std::int64_t n = ReconstruitEcritp(d, [&](const std::string& m) {
    s.AfficheCentre(5, "N",
                    CgPlace::CODJAM.Of(m) + " " + CgPlace::NCM.Of(m) + " " +
                        dates.DateStockTexte(CgPlace::DATM.Of(m)),
                    true);
  });
  ResumeRecEcrP(n);
}

}  // namespace ky

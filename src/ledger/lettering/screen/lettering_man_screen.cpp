// The manual lettering program: the account (or the next one to letter), whether lettered
// movements are to be changed or their lettering cancelled, the period; then the list, and the
// write-back inside the notices of an updating program.
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_refusals.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr const char* kChamps =
    "[@COL1,[N,NO OU NOM DU COMPTE,A,40],[MODLET,MODIFICATION DU LETTRAGE,B,,S3],"
    "[ANULET,ANNULATION DU LETTRAGE,B,,ML],[DATD,DATE DE DEBUT,D],[DATF,DATE DE FIN,D,,ML]]";

bool Commence(const std::string& k, const std::string& prefix) {
  return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

// The name of the account proposed, "" when none: it stays under the account field while the
// field waits.
std::string& NomPropose() {
  static std::string nom;
  return nom;
}

// The account field's second help line, under the first (the chart's keys, which fill a line of
// the narrowest terminal): the name of the account proposed, then the key that proposes the next
// one; the longest name and the key stand whole on 100 columns. Cleared when the field is left.
void AffProposition(bool champ) {
  KySaisie ks;
  std::int32_t ligne = 0, colonne = 0;
  ks.PosAffRub("N", ligne, colonne);
  const auto l = static_cast<std::int16_t>(ligne + 2);
  ks.EffaceLigneColT(l, ks.WinCol(static_cast<float>(colonne)));
  if (!champ) return;
  std::string proposition;
  if (!NomPropose().empty()) proposition = "Compte Propos\xE9 : " + NomPropose() + " - ";
  ks.AfficheColT(l, ks.WinCol(static_cast<float>(colonne)), "N", proposition);
  ks.AfficheColT(l, ks.WinCol(static_cast<float>(colonne + proposition.size())), "B",
                 "F4 Compte Suivant Lettrable");
}

// The next account to letter after the Pct key `cle` (which moves to it): letterable, moved,
// and not both balanced and up to date. "" after the last ordinary account. Its number stands in
// the account field, its name under it.
std::string Prochain(CgData& d, std::string& cle) {
  KyBa ba;
  std::string k = cle;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.RGen(d.NBa(CgIndex::Pct), k, e, st);
  if (st != StatutBa::Absent && k == cle) ba.Suiv(d.NBa(CgIndex::Pct), k, e, st);
  for (; st != StatutBa::Absent && Commence(k, "N"); ba.Suiv(d.NBa(CgIndex::Pct), k, e, st)) {
    cle = k;
    d.Lire(CgFile::Pc, e);
    const CgBuffers& b = d.buf;
    if (b.CPTLET != "O" || b.MVTPC != "O") continue;
    if (KyNbCh::Zero(KyNbCh::CVD(b.SOLDEPC)) && b.LETFAITPC == "O") continue;
    NomPropose() = TrimEnd(b.NOMPC);
    AffProposition(true);
    return FitLeft(b.NCPC, 10);
  }
  NomPropose().clear();
  AffProposition(true);
  return "";
}

// F3 on a question: the account consultation, when the ledger has one.
void Consultation(std::string& cpt) {
  KySaisie ks;
  auto* ecran = dynamic_cast<CgEcranSaisie*>(&CgEcran());
  if (ecran == nullptr || !ecran->consCpt) {
    ks.MesBasEcran("I", "Consultation du Compte non disponible dans cette version");
    return;
  }
  ks.MemEcrSais();
  ecran->consCpt(cpt);
  ks.ResEcrSais();
}

// The period, the list and the write-back of the account in the Pc buffers.
void LettreCompteManuel(CgData& d, bool modlet, bool anulet, std::int32_t deb, std::int32_t fin) {
  TableLettrage& t = TabLet();
  LetLect(d, t, modlet, anulet, deb, fin);
  // The table as loaded: an abandoned list gives it back, so that only the cancellation asked
  // on the screen is written, never the marks of the abandoned list.
  const std::vector<EltLet> charge = t.elements;
  bool modifie = false;
  ChoixLettrage(d, t.SoldePartiel, modifie);
  if (!modifie) t.elements = charge;
  if (modifie || anulet) {
    UpdateNotices notices;
    EcrLettrage(d, t);
  }
  t.Vide();
}

}  // namespace

void LetMan(CgData& d, std::string& Cpt) {
  KyDec kd;
  KySaisie ks;
  DateService ds;
  bool donne = !TrimEnd(Cpt).empty();
  NomPropose().clear();
  std::string cle = "N";  // the next-account search starts before the first ordinary account

  for (;;) {
    ks.EffaceEcran(false);
    ks.Titre("LETTRAGE MANUEL D'UN COMPTE");
    std::string champs = kChamps;
    ks.Mates(champs);
    std::int32_t ligneTotaux = 0;
    ks.PosAff(ligneTotaux);
    if (!donne) Cpt = Prochain(d, cle);

    bool modlet = false, anulet = false;
    std::string datd, datf;
    std::int32_t nod = 0, nof = 0;
    enum class Etape { Compte, Modlet, Anulet, Datd, Datf, Fin } etape = Etape::Compte;
    while (etape != Etape::Fin) {
      std::int16_t tr = 0;
      switch (etape) {
        case Etape::Compte: {
          bool choisi = false;
          std::string nom;
          AffProposition(true);
          SaiPC(d, "N", Cpt, true, tr, "", true, choisi, nom);
          if (kd.AbandonSaisie() || EstAbandon(tr) || TrimEnd(Cpt).empty() || EstRetour(tr)) {
            return;
          }
          if (tr == kd.F4()) {
            donne = false;
            Cpt = Prochain(d, cle);
            continue;
          }
          const CgBuffers& b = d.buf;
          // The account taken stands in the field: the name of the one proposed goes.
          NomPropose().clear();
          AffProposition(false);
          ks.ConsDon("N", (TrimEnd(b.NCPC) + " " + TrimEnd(b.NOMPC)).substr(0, 40));
          if (!AffCumulCpt(d, ligneTotaux)) continue;  // never moved: the box says so
          if (b.CPTIT == "O" || b.CPTLET == "N") continue;
          bool trouve = false;
          KyBa().LectCle(d.NBa(CgIndex::Pct), "N" + FitLeft(b.NCPC, 10), 0, trouve);
          if (!trouve) {
            SystemFileService().Anomalie(b.NCPC + " Inconnu dans PCT.DAB", "LETMAN", false);
          }
          cle = "N" + FitLeft(b.NCPC, 10);
          nod = DateMouvement(d, b.NCPC, false);
          nof = DateMouvement(d, b.NCPC, true);
          if (nod == 0 || nof == 0) {
            SystemFileService().Anomalie("Pas d'Ecriture sur " + TrimEnd(b.NCPC), "CONSCPT", false);
            // No movement to propose dates from: the exercise.
            nod = static_cast<std::int32_t>(std::atol(kd.ODebExer().c_str()));
            nof = static_cast<std::int32_t>(std::atol(kd.OFinExer().c_str()));
          }
          datd = nod != 0 ? ds.DateNoTexte(nod) : "";
          datf = nof != 0 ? ds.DateNoTexte(nof) : "";
          etape = Etape::Modlet;
          break;
        }
        case Etape::Modlet:
          ks.MesSD("MODLET", "B", "F3 Consultation du Compte");
          ks.SaisL("MODLET", modlet, tr, "B");
          if (tr == kd.F3()) {
            Consultation(Cpt);
            continue;
          }
          if (kd.AbandonSaisie() || EstAbandon(tr)) return;
          if (EstRetour(tr)) {
            etape = Etape::Compte;
            continue;
          }
          etape = Etape::Anulet;
          break;
        case Etape::Anulet:
          if (!modlet) {
            anulet = false;
            ks.ConsDon("ANULET", "N");
          } else {
            ks.MesSD("ANULET", "B", "F3 Consultation du Compte");
            ks.SaisL("ANULET", anulet, tr, "B");
            if (tr == kd.F3()) {
              Consultation(Cpt);
              continue;
            }
            if (kd.AbandonSaisie() || EstAbandon(tr)) return;
            if (tr == kd.FH()) {
              etape = Etape::Modlet;
              continue;
            }
            if (tr == kd.PH()) {
              etape = Etape::Compte;
              continue;
            }
          }
          ks.MesSD("DATD", "N", "Date de Début et Fin des Mouvements à Lettrer"_cp);
          etape = Etape::Datd;
          break;
        case Etape::Datd:
          ks.SaiD("DATD", datd, tr, nod, "B");
          if (kd.AbandonSaisie() || EstAbandon(tr)) return;
          if (EstRetour(tr)) {
            etape = tr == kd.FH() ? Etape::Modlet : Etape::Compte;
            continue;
          }
          etape = Etape::Datf;
          break;
        case Etape::Datf:
          ks.SaiD("DATF", datf, tr, nof, "B");
          if (kd.AbandonSaisie() || EstAbandon(tr)) return;
          if (EstRetour(tr)) {
            etape = tr == kd.FH() ? Etape::Datd : Etape::Compte;
            continue;
          }
          if (nod > nof) {  // the end before the start: asked again
            ks.MotifRefus(kMotifFinAvantDebut);
            continue;
          }
          etape = Etape::Fin;
          break;
        case Etape::Fin:
          break;
      }
    }
    LettreCompteManuel(d, modlet, anulet, nod, nof);
    if (donne) return;
  }
}

}  // namespace ky

// The record screen loop of the register's reference files, and the print of a whole file.
#include "assets/refs/immo_fiche.h"

#include "assets/core/ImmoData.h"
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky::immo {
namespace {

// The fresh screen of a record: title, fields, the deletion hint, the record saved last.
void Dessine(ImmoData& d, const EcranFiche& e, std::int32_t precedent) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre(e.titre);
  std::string champs = e.champs;
  ks.Mates(champs);
  if (!e.champTexte.empty()) {
    float y = 0, x = 0;
    ks.PosAD(e.champTexte, y, x);
    // The widest text expected must fit right of the field: with 40 columns reserved, the sheet
    // grows only when fewer than 40 remain after x.
    if (x + ks.WinCol(e.largeurTexte) > ks.WinCol(ks.NbCol())) {
      ks.ElargitFeuille(x + ks.WinCol(e.largeurTexte));
    }
  }
  ks.MesSD(e.champMarque, "B", "Suppression : Confirmez par F6", false);
  // Zero means that nothing was saved yet or that the last change was a deletion. The record is
  // read again because e.precedent builds its text from d.buf.
  if (precedent != 0) {
    RecordFileService().LireEnr(d.NF(e.fichier), precedent);
    ks.MesBasEcran("B", "Enregistrement Précédent "_cp + e.precedent(d));
  }
}

}  // namespace

// Each turn asks the key, looks it up, then deletes or takes the other fields and saves. The
// callbacks share d.buf with the file reads, so the record's number is kept in num and the record
// is read again before it is judged or changed.
void BoucleFiches(ImmoData& d, const EcranFiche& e) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  bool imprime = false;
  {
    UpdateNotices notices;
    std::int32_t precedent = 0;
    if (e.debutProgramme) e.debutProgramme();
    bool nouvelle = true;
    for (;;) {
      // Set at the start and after a save or a deletion only: going back to the key, or a refused
      // deletion, keeps the screen and the values typed.
      if (nouvelle) {
        if (e.debutFiche) e.debutFiche();
        Dessine(d, e, precedent);
        nouvelle = false;
      }
      std::string cle;
      std::int16_t tr = 0;
      const FinCle fin = e.cles(cle, tr);
      if (fin == FinCle::Abandon) break;
      // The only exit that asks for the closing print; an abandon, at the key or in the other
      // fields, leaves without it.
      if (fin == FinCle::Fin) {
        imprime = true;
        break;
      }
      bool trouve = false;
      KyBa().LectCle(d.NBa(e.arbre), cle, d.NF(e.fichier), trouve);
      const std::int32_t num = trouve ? rf.LocFich(d.NF(e.fichier)) : 0;
      const bool f6 = tr == kd.F6();
      if (trouve) {
        e.montre(d);
        ks.MesAD(e.champMarque, "I", f6 ? "SUPPRESSION" : "MODIFICATION");
      } else {
        ks.MesAD(e.champMarque, "B", "Création"_cp);
      }
      // F6 on a key that is not found deletes nothing and goes on as a creation.
      if (f6 && trouve) {
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (!oui || t != kd.CR()) continue;  // back to the key, nothing changed
        if (e.refusSuppression) {
          rf.LireEnr(d.NF(e.fichier), num);
          const std::string refus = e.refusSuppression(d);
          if (!refus.empty()) {
            ks.MesBasEcran("I", refus);
            continue;
          }
        }
        d.Supprime(e.fichier, num);
        RecordFileService::FlushWriteBack();  // on the disk before the next record
        // The record shown as the last one saved may be the one just deleted, so Dessine must not
        // read it again.
        precedent = 0;
        nouvelle = true;
        continue;
      }
      ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
      const Suite s = e.autres();
      if (s == Suite::Fin) break;
      if (s == Suite::Cle) continue;
      // The save: a record found is replaced where it is, so that its key is never missing.
      if (trouve) rf.LireEnr(d.NF(e.fichier), num);
      // Written over the stored record just read when there is one, so that the fields the screen
      // does not hold keep their values.
      e.remplit(d);
      precedent = trouve ? d.Modifie(e.fichier, num) : d.Cree(e.fichier);
      RecordFileService::FlushWriteBack();  // on the disk before the next record
      nouvelle = true;
    }
  }
  if (imprime && !kd.AbandonSaisie()) EditionFiches(d, e);
}

// Serves both the end of BoucleFiches and the prints called directly, such as EdtNature; of the
// callbacks it uses only e.ligne, so no entry values need to be set up first.
void EditionFiches(ImmoData& d, const EcranFiche& e) {
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(e.arbre), d.NF(e.fichier), trouve, cle);
  if (!trouve) return;
  KyDec kd;
  KyImp imp;
  kd.NCE() = e.titreEdition;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(e.cadre);
  bool abandon = kd.Abandon();
  while (trouve && !abandon) {
    // A false from e.ligne stops the print at once; otherwise the user's abandon is tested after
    // each record.
    abandon = !e.ligne(d, imp) || kd.Abandon();
    if (abandon) break;
    imp.Lvt(1);
    ba.SuivCle(d.NBa(e.arbre), d.NF(e.fichier), trouve, cle);
  }
  // The frame is finished only when every record was printed, but the report is closed in both
  // cases.
  if (!abandon) imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

}  // namespace ky::immo

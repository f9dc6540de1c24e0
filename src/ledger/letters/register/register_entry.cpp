// The entry screen of the documents-and-payments register.
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/letters/register/register.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The widths 10, 30, 15 and 15 are those the fields are fitted to when the record is written;
// change both together.
const char* const kChamps =
    "[[NODOC,NO DU DOCUMENT,A,10],[NOMTIERS,NOM DU TIERS,A,30],"
    "[MTDOC,MONTANT DU DOCUMENT,N2,15],[MTREG,MONTANT DU REGLEMENT,N2,15]]";

}  // namespace

double ValeurMontant(const std::string& texte) { return std::strtod(texte.c_str(), nullptr); }

double SoldeDocument(const std::string& MTDOC, const std::string& MTREG) {
  // The rounding removes the residue of binary subtraction: 0.30 less 0.10 comes out just under
  // 0.2 and is brought back to 0.20. A payment above the amount gives a negative balance.
  return KyNbCh::FA(ValeurMontant(MTDOC) - ValeurMontant(MTREG), 2);
}

void EntReglt(CgData& d, std::string& NoDoc) {
  KyDec kd;
  KySaisie s;
  KyBa ba;
  RecordFileService rf;
  UpdateNotices notices;
  const std::int16_t nba = d.NBa(CgIndex::Reglt), nf = d.NF(CgFile::Reglt);
  std::string propose = NoDoc;
  std::int32_t sauve = 0;  // the record saved last in this run, 0: none
  std::string tiers, montant, reglement;
  // Used on the document number only, where a backward key leaves the screen; in the fields after
  // it, the same keys move back instead.
  const auto quitte = [&](std::int16_t tr) { return EstRetour(tr) || kd.AbandonSaisie(); };
  for (;;) {
    // A new document.
    tiers.clear();
    montant = reglement = "0";
    s.EffaceEcran(false);
    s.Titre("ENTREE DES DOCUMENTS - Ecran Initial");
    std::string champs = kChamps;
    s.Mates(champs);
    s.MesSD("NODOC", "B", "Suppression : Confirmez par F6", false);
    // Names the document just saved by reading it back from its record, which is why the number
    // must be reset once a record is deleted.
    if (sauve != 0) {
      d.Lire(CgFile::Reglt, sauve);
      s.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(d.buf.NODOC, 10));
    }
    std::string no = propose;
    for (bool suivant = false; !suivant;) {
      std::int16_t tr = 0;
      s.Sai("NODOC", no, tr, false, "[]", "B");
      if (KyNbCh::FRD(no).empty() || quitte(tr)) return;
      const std::string cle = FitLeft(no, 10);
      bool trouve = false;
      // The key must be padded to its 10 characters, as it is stored. When it is not found, the
      // three values keep what they held, so going back to correct a new number does not lose what
      // was typed.
      ba.LectCle(nba, cle, nf, trouve);
      std::int32_t e = 0;
      if (trouve) {
        // The record number is taken right after the read by key, while this record is the file's
        // current one; the deletion and the rewriting below both rely on it. The values shown
        // replace any edits not saved.
        e = rf.LocFich(nf);
        tiers = std::string(KyNbCh::FRD(d.buf.NOMTIERS));
        montant = std::string(KyNbCh::FRD(d.buf.MTDOC));
        reglement = std::string(KyNbCh::FRD(d.buf.MTREG));
        s.ConsDon("NOMTIERS", tiers);
        s.ConsDon("MTDOC", montant);
        s.ConsDon("MTREG", reglement);
        s.MesAD("NODOC", "I", tr == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
      } else {
        s.MesAD("NODOC", "B", "Création"_cp);
      }
      // F6 on a number not on file deletes nothing and goes on as a creation.
      if (tr == kd.F6() && trouve) {
        bool oui = false;
        std::int16_t confirme = 0;
        s.SaiLON(oui, confirme, "B");
        if (oui && confirme == kd.CR()) {
          d.Supprime(CgFile::Reglt, e);
          RecordFileService::FlushWriteBack();
          // The record saved last may be the one just deleted, so it is no longer read for the
          // bottom line. The deleted number is proposed again, whereas a save proposes none.
          sauve = 0;
          propose = no;
          suivant = true;
        }
        // After a deletion this ends the inner loop and the screen is laid out again; after a
        // refusal the number is asked again.
        continue;
      }
      s.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
      int champ = 0;
      bool enregistre = false, retour = false;
      while (!enregistre && !retour) {
        std::int16_t t = 0;
        switch (champ) {
          case 0:
            s.Sai("NOMTIERS", tiers, t, false, "[]", "B");
            break;
          case 1:
            s.Sai("MTDOC", montant, t, false, "[]", "B");
            break;
          default:
            s.Sai("MTREG", reglement, t, false, "[]", "B");
            break;
        }
        if (kd.AbandonSaisie()) return;
        // Page Up from any field, or Up from the first, goes back to the number without writing
        // anything.
        if (t == kd.PH() || (t == kd.FH() && champ == 0)) {
          retour = true;
        } else if (t == kd.FH()) {
          // Cannot go below 0, since Up on the first field was taken by the test above.
          --champ;
        } else if (t == kd.F1() || champ == 2) {
          // F1 saves from any field with the values as they stand; on the payment, any key not
          // handled above saves too.
          enregistre = true;
        } else {
          ++champ;
        }
      }
      if (retour) continue;
      // The buffers may still hold the record read by key, so they are blanked before the fields
      // are set.
      d.Blank(CgFile::Reglt);
      d.buf.NODOC = cle;
      d.buf.NOMTIERS = FitLeft(tiers, 30);
      d.buf.MTDOC = FitLeft(montant, 15);
      d.buf.MTREG = FitLeft(reglement, 15);
      // An existing document is rewritten in its own record e; otherwise a record is created. The
      // number returned feeds the bottom line of the next screen.
      sauve = trouve ? d.Modifie(CgFile::Reglt, e) : d.Cree(CgFile::Reglt);
      RecordFileService::FlushWriteBack();
      NoDoc = cle;
      propose.clear();
      suivant = true;
    }
  }
}

}  // namespace ky

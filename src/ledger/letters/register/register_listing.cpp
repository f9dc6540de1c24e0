// The listing of the documents-and-payments register.
#include "ledger/core/CgData.h"
#include "ledger/letters/register/register.h"
#include "platform/base/cp1252.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The amount columns MTDOC, MTREG and SOLDE are named again in the last list and in the closing
// calls of the report, so a renamed column must be changed in all of them.
const char* const kCadre =
    "[PS,1,[[NODOC,NO DU DOCUMENT,A,10,G,[A,E]],[NOMTIERS,NOM DU TIERS,A,30,G,[A,E]],"
    "[MTDOC,MONTANT DU DOCUMENT,M,15,2,D,[A,E]],[MTREG,MONTANT DU REGLEMENT,M,15,2,D,[A,E]],"
    "[SOLDE,SOLDE,M,15,2,D,[A,E]]],[MTDOC,MTREG,SOLDE]]";

}  // namespace

void EdtReglt(CgData& d) {
  KyDec kd;
  KySaisie s;
  KyBa ba;
  KyImp imp;
  const std::int16_t nba = d.NBa(CgIndex::Reglt), nf = d.NF(CgFile::Reglt);
  bool trouve = false;
  std::string cle;
  // Read before the screen is touched, so an empty register shows nothing. This record stays in
  // the buffers until the loop prints it: a read of the same file in between would lose it.
  ba.PremCle(nba, nf, trouve, cle);
  if (!trouve) return;

  kd.NCE() = "EDITION DES DOCUMENTS ET REGLEMENTS";
  s.EffaceEcran(false);
  s.Titre("EDITION DES REGLEMENTS");
  std::string champs = "[[REGLE,EDITION DES FACTURES REGLEES,B]]";
  s.Mates(champs);
  std::string regle = "N";
  std::int16_t tr = 0;
  s.Sai("REGLE", regle, tr, false, "[]", "B");
  if (EstRetour(tr) || kd.AbandonSaisie()) return;
  // Only "O" includes the settled documents; the answer starts at "N", so Enter alone leaves them
  // out.
  const bool toutes = regle == "O";

  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  imp.EdtLS(toutes ? "Edition des Factures Réglées"_cp : "Pas d'Edition des Factures Réglées"_cp,
            "PD", false, 0, "Arial");
  imp.CadrEdt(kCadre);
  bool interrompue = kd.Abandon();
  // The record read first is in the buffers; each next key reads its own.
  while (trouve && !interrompue) {
    const double solde = SoldeDocument(d.buf.MTDOC, d.buf.MTREG);
    // Tested to the cent: 1500.50 paid 1500.50 is left out unless all are asked, while 1500.50
    // paid 1500.49 leaves 0.01 and is printed.
    if (toutes || !KyNbCh::Zero(solde, 2)) {
      imp.ACol("NODOC", std::string(KyNbCh::FRD(d.buf.NODOC)), "@", false, 0, true, false);
      imp.ACol("NOMTIERS", std::string(KyNbCh::FRD(d.buf.NOMTIERS)), "@", false, 0, true, false);
      imp.ACol("MTDOC", std::string(KyNbCh::FRD(d.buf.MTDOC)), "@", false, 0, true, false);
      imp.ACol("MTREG", std::string(KyNbCh::FRD(d.buf.MTREG)), "@", false, 0, true, false);
      // The balance is not stored in the record: it is passed as a number, where the other columns
      // pass their stored text.
      imp.AColM("SOLDE", solde, "@", false, 0);
      imp.Elc();
      if (kd.Abandon()) {
        interrompue = true;
        break;
      }
      imp.Lvt(1);
    }
    // Outside the test, so that a document left out still moves on to the next key; inside it, the
    // loop would stay on that document for ever.
    ba.SuivCle(nba, nf, trouve, cle);
  }
  // An interrupted listing gets no totals, as they would cover only part of the documents, but the
  // report opened above is still ended and closed.
  if (!interrompue) {
    imp.EdtFinCadre("[MTDOC,MTREG,SOLDE]", true);
    imp.EdTotal("[[[NOMTIERS,Totaux]],[[MTDOC,1],[MTREG,1],[SOLDE,1]]]", "+", true, 0);
    imp.EdtFinCol("[MTDOC,MTREG,SOLDE]");
  }
  imp.EdtFin(false);
  imp.CloEdt(false);
}

}  // namespace ky

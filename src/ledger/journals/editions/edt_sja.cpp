// EdtSJa: the structure of every journal, its settings in one framed line, then its columns in
// the journal's own order with the ranges of a free column and the amount formula. A formula
// stored as "N[]..." or "O[]..." (a list left there by older versions) is blanked in the file.
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const char* const kCadreJournal =
    "[PS,1,[[VA, VENTILATION AUTOMATIQUE ,B,C],[@NUMERO DE PIECES,[NBPIECES, NOMBRE ,N,1,0,D],"
    "[LNPINC, NOS INCREMENTES ,A,7,C]],[@NATURE DE DOCUMENT,[NATDOCJA,A SAISIR,B,C],"
    "[CODNATDOCJA,IMPLICITE,A,6,G]],[JALTRES,JAL TRESORERIE,B,C]],[]]";

const char* const kCadreColonnes =
    "[PS,1,[[NOCOL,No,A,2,G],[@COMPTE,[NCJAC,NUMERO,A,10,G],"
    "[NOM,NOM ou INTITULE COLONNE LIBRE,A,40,G]],[COLCENT,CENT,B,C],[SCOL,SENS,A,1,G],"
    "[SOLD,SOLDE,B,C],[SEV,ECH/VAL,B,C],[LIBCOMPL,LIB,B,C],[COLAUTO,CONT,B,C],"
    "[@LETTRAGE,[COLETTRABLE,IMMEDIAT,B,C]]],[]]";

std::string Drapeau(const std::string& v) { return TrimBlanksEnd(v).empty() ? "N" : v; }

// The piece numbers incremented, as the user reads them: "1,2" for the stored list "[1,2]".
std::string Incrementes(const std::string& stocke) {
  BracketListService listes;
  const std::string l = TrimBlanksEnd(stocke);
  if (!listes.EstListe(l)) return l;
  std::string r;
  const std::int32_t n = listes.NbListe(l);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    listes.ElemListe(l, i, no);
    if (i > 1) r += ',';
    r += TrimBlanksEnd(no);
  }
  return r;
}

// The lines of one journal; false when the user abandoned.
bool EdtJournal(CgData& d, KyImp& imp) {
  KyDec kd;
  KyBa ba;
  BracketListService listes;
  const CgBuffers& b = d.buf;
  const std::string codja = b.CODJA;
  // The journal's heading, its settings and its columns' heads with one column go on one page:
  // never a heading at the foot of a page and its columns on the next.
  const std::int32_t ensemble =
      1 + imp.LignesCadre(kCadreJournal) + 2 + imp.LignesCadre(kCadreColonnes) + 1;
  if (kd.LI() != 0 && kd.LI() + ensemble > kd.NLI()) imp.SautPage();
  imp.EdtLS("Journal : " + TrimBlanksEnd(codja) + " " + TrimBlanksEnd(b.NOMJA), "PD", false, 0,
            "Arial");
  imp.CadrEdt(kCadreJournal);
  if (kd.Abandon()) return false;
  imp.ACol("VA", Drapeau(b.VA));
  const std::string nb = TrimBlanksEnd(b.NBPIECES);
  imp.ACol("NBPIECES", nb.empty() ? "0" : nb);
  imp.ACol("LNPINC", nb.empty() || nb == "0" ? "" : Incrementes(b.LNPINC));
  imp.ACol("NATDOCJA", Drapeau(b.NATDOCJA));
  imp.ACol("CODNATDOCJA", b.CODNATDOCJA);
  imp.ACol("JALTRES", Drapeau(b.JALTRES));
  imp.Elc();
  if (kd.Abandon()) return false;
  imp.EdtFinCadre("[]", true);
  imp.CadrEdt(kCadreColonnes);
  if (kd.Abandon()) return false;
  const std::string ordre = TrimBlanksEnd(b.LORDCOL);
  const std::int32_t n = listes.EstListe(ordre) ? listes.NbListe(ordre) : 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    listes.ElemListe(ordre, i, no);
    const std::string cle = codja + KyNbCh::FCD(TrimBlanksEnd(no), 2);
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Jac), cle, d.NF(CgFile::Jac), trouve);
    if (!trouve) {
      // The line shows the number alone: never the fields of another column.
      SystemFileService().Anomalie("Colonne Inconnue : " + cle, "AFFJAC", false);
      imp.ACol("NOCOL", KyNbCh::FCD(TrimBlanksEnd(no), 2));
      imp.ACol("NOM", "Inconnue");
      imp.Elc();
      if (kd.Abandon()) return false;
      continue;
    }
    const bool libre = d.buf.COLIB == "O";
    // The column's own fields, before the account read below fills the Pc buffers.
    const std::string nocol = d.buf.NOCOL, nomcolib = d.buf.NOMCOLIB, ncjac = d.buf.NCJAC;
    const std::string bornes = TrimBlanksEnd(d.buf.LBORNESJAC),
                      formule = TrimBlanksEnd(d.buf.FORMT);
    const std::string colcent = d.buf.COLCENT, scol = d.buf.SCOL, sold = d.buf.SOLD,
                      sev = d.buf.SEV, libcompl = d.buf.LIBCOMPL, colauto = d.buf.COLAUTO,
                      colettrable = d.buf.COLETTRABLE;
    imp.ACol("NOCOL", nocol);
    if (libre) {
      imp.ACol("NCJAC", "LIBRE");
      imp.ACol("NOM", TrimBlanksEnd(nomcolib));
    } else {
      bool compte = false;
      ba.LectCle(d.NBa(CgIndex::Pc), ncjac, d.NF(CgFile::Pc), compte);
      if (!compte) {
        SystemFileService().Anomalie("Compte " + TrimBlanksEnd(ncjac) + " Inconnu", "CONSJAC",
                                     false);
        imp.ACol("NCJAC", ncjac);
        imp.ACol("NOM", "Inconnu");
      } else {
        imp.ACol("NCJAC", d.buf.NCPC);
        imp.ACol("NOM", TrimBlanksEnd(d.buf.NOMPC));
      }
    }
    imp.ACol("COLCENT", colcent);
    imp.ACol("SCOL", scol);
    imp.ACol("SOLD", sold);
    imp.ACol("SEV", sev);
    imp.ACol("LIBCOMPL", libcompl);
    imp.ACol("COLAUTO", colauto);
    imp.ACol("COLETTRABLE", colettrable);
    imp.Elc();
    if (kd.Abandon()) return false;
    if (libre && listes.EstListe(bornes)) {
      const std::int32_t nb = listes.NbListe(bornes);
      for (std::int32_t j = 1; j <= nb; ++j) {
        std::string paire, de, a;
        listes.ElemListe(bornes, j, paire);
        listes.ElemListe(paire, 1, de);
        listes.ElemListe(paire, 2, a);
        imp.ACol("NOM",
                 "Limité De "_cp + KyNbCh::FCG(de, 10, true) + " à "_cp + KyNbCh::FCG(a, 10, true));
        imp.Elc();
        if (kd.Abandon()) return false;
      }
    }
    if (formule.empty()) continue;
    if (formule.compare(0, 3, "N[]") == 0 || formule.compare(0, 3, "O[]") == 0) {
      // Only the column just found is rewritten, between the notices of an updating program.
      UpdateNotices notices;
      ba.LectCle(d.NBa(CgIndex::Jac), cle, d.NF(CgFile::Jac), trouve);
      if (trouve) {
        d.buf.FORMT = std::string(100, ' ');
        const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Jac));
        if (e != 0) d.Ecrire(CgFile::Jac, e);
      }
      continue;
    }
    imp.ACol("NOM", TrimBlanksEnd(formule.substr(0, 40)));
    imp.Elc();
    if (kd.Abandon()) return false;
  }
  imp.EdtFinCadre("[]", true);
  if (kd.LI() + 11 > kd.NLI()) {
    imp.SautPage();
  } else {
    imp.SautLigne(2);
  }
  return true;
}

}  // namespace

void EdtSJa(CgData& d) {
  KyDec kd;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(CgIndex::Ja), d.NF(CgFile::Ja), trouve, cle);
  kd.NCE() = "EDITION STRUCTURE JOURNAUX AUXILIAIRES";
  if (!trouve) {
    CgEcran().Message("Information", kd.NCE(),
                      "Rien \xE0 Editer : aucun Journal Auxiliaire (Raccourci @ JA @).");
    return;
  }
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  while (trouve) {
    if (!EdtJournal(d, imp)) break;
    // The journal's record again, then the next one: the column reads moved nothing of the
    // journal index, but the buffers must hold the journal whose successor is wanted.
    ba.LectCle(d.NBa(CgIndex::Ja), cle, d.NF(CgFile::Ja), trouve);
    if (!trouve) break;
    ba.SuivCle(d.NBa(CgIndex::Ja), d.NF(CgFile::Ja), trouve, cle);
  }
  imp.CloEdt(false);
}

}  // namespace ky

// The asset list: the stored values of every asset in key order, with the totals of the cumul
// at the start of the exercise and of the exercise's dotation; and the register's export to a
// spreadsheet file.
#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/tableur.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// A value that is no bracket list comes back as it stands, trimmed; a blank one counts as the
// empty list and gives "".
std::string CodesAnalyse(const std::string& lcana) {
  std::string l = TrimEnd(lcana);
  if (l.empty()) l = "[]";
  BracketListService bl;
  if (!bl.EstListe(l)) return TrimEnd(lcana);
  std::string out, x;
  while (bl.NbListe(l) > 0) {
    // PremList takes the first code off l as well as giving it in x: the loop ends only because l
    // gets shorter. l is a copy, so the caller's list stays whole.
    bl.PremList(l, x);
    out += FitLeft(x, 6) + " ";
  }
  return TrimEnd(out);
}

// Walks the asset index from the first key to the last, each read filling d.buf. Abandon is asked
// after each printed line and stops the walk, but the report is still closed.
void ListImo(ImmoData& d) {
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(ImmoIndex::Immo), d.NF(ImmoFile::Immo), trouve, cle);
  if (!trouve) return;
  KyDec kd;
  KyImp imp;
  kd.NCE() = "LISTE DES IMMOBILISATIONS";
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(
      "[PS,1,[[CODNATI,NATURE,A,6,G],[NUMNATI,ORDRE,A,5,D],[DATACQ,ACQUISITION,D,C],"
      "[CD,Cumul Debut,M,12,2,D],[D,Dotation,M,12,2,D],[NOMFRN,DESCRIPTION,A,30,G],"
      "[DATCES,CESSION,D,C],[LCANA,ANALYSE,A,40,G]],[CD,D]]");
  bool abandon = kd.Abandon();
  while (trouve && !abandon) {
    // A reference, not a copy: SuivCle refills these variables, so everything printed for an
    // asset, its text lines included, must come before the next read.
    const ImmoBuffers& b = d.buf;
    imp.ACol("CODNATI", b.CODNATI);
    imp.ACol("NUMNATI", b.NUMNATI);
    imp.ACol("DATACQ", b.DATACQ);
    imp.AColM("CD", KyNbCh::CVD(b.CUMAMO));
    imp.AColM("D", KyNbCh::CVD(b.DOTAMO));
    imp.ACol("NOMFRN", b.NOMFRN);
    imp.ACol("DATCES", b.DATCES);
    imp.ACol("LCANA", CodesAnalyse(b.LCANA));
    imp.Elc();
    abandon = kd.Abandon();
    // Description and remark each take a line of their own under the supplier's name, in the same
    // column; a blank one takes none. After an abandon the one still to come is skipped.
    for (const std::string* texte : {&b.DESCRI, &b.REMIMO}) {
      if (abandon || TrimEnd(*texte).empty()) continue;
      imp.ACol("NOMFRN", *texte);
      imp.Elc();
      abandon = kd.Abandon();
    }
    if (abandon) break;
    imp.Lvt(1);
    ba.SuivCle(d.NBa(ImmoIndex::Immo), d.NF(ImmoFile::Immo), trouve, cle);
  }
  // An abandoned list gets no totals, since they would cover only the assets printed so far.
  if (!abandon) {
    imp.EdtFinCadre("[CD,D]", true);
    imp.EdTotal("[[[CODNATI,Total]],[[CD,1],[D,1]]]", "+", true, 0);
    imp.EdtFinCol("[CD,D]");
  }
  imp.CloEdt(false);
}

// The sixteen titles stand in the order of valeurs in LigneExcel; a column added, moved or removed
// in one must be changed in the other too, or values fall under the wrong titles.
const std::string& EnteteExcel() {
  static const std::string entete =
      "Code Nature;No d'Ordre;Date d'Acquisition;Fournisseur;Description;Remarque;Valeur "
      "d'Acquisition;Mode;Taux;Cumul Début;Date Cession;Client Cession;Dotation Exercice;Codes "
      "Ana;Mt Cession;Cpt Tresorerie"_cp;
  return entete;
}

std::string LigneExcel(const ImmoData& d) {
  const ImmoBuffers& b = d.buf;
  DateService ds;
  // Texts as text cells (never read as a formula), amounts and dates as numbers.
  const auto texte = [](const std::string& v) { return CelluleTexteTableur(v); };
  const auto nombre = [](const std::string& v) { return CelluleTableur(v); };
  // CVD unpacks the 8-character amounts and CVS the 4-character rate; the two are not
  // interchangeable.
  const std::string valeurs[] = {
      texte(b.CODNATI),
      texte(b.NUMNATI),
      nombre(ds.DateStockTexte(b.DATACQ)),
      texte(b.NOMFRN),
      texte(b.DESCRI),
      texte(b.REMIMO),
      nombre(KyNbCh::NbExcel(KyNbCh::CVD(b.VALACQ), 2)),
      texte(b.MODAMO),
      nombre(KyNbCh::NbExcel(KyNbCh::CVS(b.TAUX), 2)),
      nombre(KyNbCh::NbExcel(KyNbCh::CVD(b.CUMAMO), 2)),
      nombre(ds.DateStockTexte(b.DATCES)),
      texte(b.NOMCLT),
      nombre(KyNbCh::NbExcel(KyNbCh::CVD(b.DOTAMO), 2)),
      texte(b.LCANA),
      nombre(KyNbCh::NbExcel(KyNbCh::CVD(b.MTCESS), 2)),
      texte(b.NCTRES),
  };
  std::string ligne;
  // The separator goes before each value but the first, so the line does not end with an empty
  // seventeenth cell.
  for (std::size_t i = 0; i < std::size(valeurs); ++i) {
    if (i != 0) ligne += ';';
    ligne += valeurs[i];
  }
  return ligne;
}

// The lines go to a .tmp file that takes the final name at the end. Only a failure to create that
// work file is caught and told to the user, and an earlier export is then left as it was; a later
// error goes to the caller.
void SortieExcel(ImmoData& d) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  const std::string nom = kd.DirEnt() + kd.Cp() + "Immo.csv";
  const std::string travail = nom + ".tmp";
  std::int16_t canal = 0;
  try {
    rf.OuvseqNouveau(travail, canal);
  } catch (const KyError&) {
    immo::Message("Information", "Sortie pour Excel",
                  "Problème : le Fichier @"_cp + nom + "@ ne peut pas être créé"_cp);
    return;
  }
  rf.EcrireFichSeq(canal, EnteteExcel());
  immo::Message("Information", "Sortie pour Excel",
                "Le Fichier @" + nom + "@ va être généré pour Exportation sous Excel"_cp);
  ks.DimensionFeuille(40, 80);
  ks.EffaceEcran(false);
  KyBa ba;
  bool trouve = false;
  std::string cle;
  std::int64_t lignes = 0;
  // An empty register still gives a file, with the header line alone, and the closing message
  // counts 0.
  for (ba.PremCle(d.NBa(ImmoIndex::Immo), d.NF(ImmoFile::Immo), trouve, cle); trouve;
       ba.SuivCle(d.NBa(ImmoIndex::Immo), d.NF(ImmoFile::Immo), trouve, cle)) {
    const std::string ligne = LigneExcel(d);
    ks.AffL(ligne);
    rf.EcrireFichSeq(canal, ligne);
    ++lignes;
  }
  // Whole, then under its name: a reader never sees half a file.
  rf.CloDonnee(canal);
  rf.RemplaceFichier(travail, nom);
  // The amounts keep the fixed number form of the reports: the user is told what a spreadsheet
  // needs to compute with them, on a cleared screen (no line written stands beside the box).
  ks.EffaceEcran(false);
  immo::Message("Information", "Sortie pour Excel",
                std::to_string(lignes) + " Immobilisation(s) dans le Fichier @"_cp + nom +
                    "@. Les Montants y sont sur 15 Caractères avec un Blanc entre les Milliers : "
                    "Remplacez ces Blancs dans le Tableur pour en faire des Nombres."_cp);
}

}  // namespace ky

// RechMvtJournaux: every movement of every journal whose stored amount equals a given amount,
// found by one walk over the movements (no index holds amounts), shown in a choice list; the
// account of the line chosen is returned.
#include "ledger/consult/search/rech_montant.h"

#include <memory>
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_analytic_codes.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/setup/cg_lists.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const std::string& kEntete =
    "[[G,6,Jal,NF],[D,7,Ordre,,RF,B],[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],"
    "[G,10,No Compte,NF],[G,40,Libellé],[G,8,Ech/Val,NF],[G,6,Anal,NF],[D,12,Débit,NF],"
    "[D,12,Crédit,NF]]"_cp;

// The amount sought in whole cents; false for a text that is no number of at most 2 decimals,
// or a negative one (stored amounts carry no sign: their sense is apart).
bool Centimes(const std::string& texte, std::int64_t& c) {
  std::string t = TrimBlanksEnd(std::string(KyNbCh::FRD(texte)));
  for (char& ch : t) {
    if (ch == ',') ch = '.';
  }
  if (t.empty() || !KyNbCh::VerifNum(t, 2)) return false;
  const double v = std::atof(t.c_str());
  if (v < 0) return false;
  c = static_cast<std::int64_t>(KyNbCh::FA(v * 100, 0));
  return true;
}

std::int64_t CentimesDe(double v) { return static_cast<std::int64_t>(KyNbCh::FA(v * 100, 0)); }

// The line of the movement in the buffers.
std::string Ligne(CgData& d) {
  DateService ds;
  BracketListService listes;
  const CgBuffers& b = d.buf;
  std::string ordre, mvt;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
  std::string date, echeance;
  std::int32_t no = 0;
  ds.DateStockNo(b.DATM, date, no);
  ds.DateStockNo(b.DATEVM, echeance, no);
  const double mt = KyNbCh::CVD(b.MTM);
  std::string montant;
  KyNbCh::FormNum(mt, 2, 13, true, montant);
  const std::string sens = b.SENSM;
  const std::string compte = b.NCM;
  const std::string colonne = b.NOCOLM;
  const std::string journal = b.CODJAM;
  const std::string interne = b.CAIM;
  std::string extra = listes.Crelist({EscapeListText(TrimBlanksEnd(b.CODNATM)),
                                      EscapeListText(TrimBlanksEnd(b.NOPM)),
                                      EscapeListText(TrimBlanksEnd(b.ANOPM))});
  std::int32_t largeur = 40;
  const std::string libelles = LibellesMvt(d, extra, "", largeur, "");
  std::string libelle;
  listes.ElemListe(libelles, 1, libelle);
  std::string ana = "      ";
  if (!TrimBlanksEnd(interne).empty() && LectCIAna(d, interne, true))
    ana = KyNbCh::FCG(d.buf.CACG, 6, true);
  return listes.Crelist({EscapeListText(journal), ordre, KyNbCh::FCD(mvt, 5),
                         EscapeListText(colonne), ds.DateAff(date), EscapeListText(compte),
                         EscapeListText(libelle), ds.DateAffCourte(echeance), EscapeListText(ana),
                         sens == "D" ? montant : "", sens == "D" ? "" : montant});
}

}  // namespace

std::string LignesRechMontant(CgData& d, const std::string& montant) {
  KyBa ba;
  KySaisie ks;
  DateService ds;
  BracketListService listes;
  std::string lignes = "[]";
  std::int64_t cherche = 0;
  if (!Centimes(montant, cherche)) return lignes;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), trouve, cle);
  std::int32_t vus = 0;
  while (trouve) {
    // The progress: the journal and date being read (every 256 movements, not each one).
    if ((vus++ & 255) == 0) {
      std::string date;
      std::int32_t no = 0;
      ds.DateStockNo(d.buf.DATM, date, no);
      ks.AfficheCentre(5, "Bleu", "Journal " + d.buf.CODJAM + " " + date, true);
    }
    if (CentimesDe(KyNbCh::CVD(d.buf.MTM)) == cherche) {
      const std::string l = Ligne(d);
      listes.AdjQList(lignes, l);
      ks.AfficheCentre(7, "B", "Adjonction de " + l, true);
    }
    ba.SuivCle(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), trouve, cle);
  }
  return lignes;
}

void RechMvtJournaux(CgData& d, const std::string& montant, std::string& compte) {
  KySaisie ks;
  KyDec kd;
  BracketListService listes;
  ks.MemEcrSais();
  ks.EffaceEcran(false);
  kd.NCE() = "Recherche de " + montant + " Dans tous les Journaux";
  ks.Titre(kd.NCE());
  const std::string lignes = LignesRechMontant(d, montant);
  // On a narrow terminal the due date goes under the date, the analytic code under the account,
  // the movement under the order and the column under the journal, the labels wrapped: the
  // amounts stand whole. The line chosen is read in the lines as made.
  std::string entete = kEntete, montrees = lignes;
  ListeALEcran(entete, montrees, 7, {{5, 8}, {6, 9}, {2, 3}, {1, 4}});
  const std::int32_t n = ChoixListes(kd.NCE(), entete, montrees);
  compte.clear();
  if (n >= 1 && n <= listes.NbListe(lignes)) {
    std::string ligne;
    listes.ElemListe(lignes, n, ligne);
    listes.ElemListe(ligne, 6, compte);
  }
  ks.ResEcrSais();
}

}  // namespace ky

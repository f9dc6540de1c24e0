// The cash discount of a balanced purchase entry: the supplier's terms (its account's list of
// discountable columns and rates), the discount on those columns, the VAT on the discount in
// the proportion of the entry's VAT, and three movements of nature "ESC" that replace the ones
// of an earlier generation.
#include <cmath>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/entry/movements/movements_internal.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/entry/posting/posting.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using mvt::Net;
using mvt::Sans;
using mvt::Valeur;

namespace {

// A rate as typed in the terms ("2", "1.5", "1,5"); false when it is not a number.
bool LitTaux(const std::string& texte, double& taux) {
  const std::string t = Sans(texte);
  std::int64_t entier = 0, echelle = 1;
  bool point = false, chiffre = false;
  std::size_t i = 0;
  const bool negatif = !t.empty() && t[0] == '-';
  if (negatif) ++i;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' || c == ',') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (entier > 100000000000LL) return false;
      entier = entier * 10 + (c - '0');
      if (point) echelle *= 10;
      chiffre = true;
    } else {
      return false;
    }
  }
  if (!chiffre) return false;
  taux = static_cast<double>(entier) / static_cast<double>(echelle);
  if (negatif) taux = -taux;
  return true;
}

bool LitCompte(CgData& d, const std::string& compte) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(Net(compte), 10, true), d.NF(CgFile::Pc), trouve);
  return trouve;
}

bool ATermes(const std::string& calesc) {
  const std::string t = Sans(calesc);
  return !t.empty() && t != "[]";
}

// A generated column: it exists and gives the account to post on (`libre` for a free column,
// none when it is empty). Otherwise the reason, for the message.
bool CompteColonne(CgData& d, const std::string& codja, const std::string& col,
                   const std::string& libre, std::string& compte, std::string& raison) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), codja + col, d.NF(CgFile::Jac), trouve);
  if (!trouve) {
    SystemFileService().Anomalie(
        "Col <" + col + "> Inconnu dans Génération de l'Escompte"_cp, "ENTECR", true);
    raison = "Colonne " + Sans(col) + " Absente du Journal";
    return false;
  }
  compte = Net(d.buf.COLIB) == "O" ? libre : Net(d.buf.NCJAC);
  if (compte.empty()) {
    raison = "Colonne " + Sans(col) + " Libre sans Compte";
    return false;
  }
  if (!LitCompte(d, compte)) {
    raison = "Compte " + compte + " Inconnu";
    return false;
  }
  if (Net(d.buf.CPTIT) == "O") {
    raison = "Compte " + compte + " Titre";
    return false;
  }
  return true;
}

struct Genere {
  std::string col, compte, sens, echeance, libelles;
  double montant = 0;
};

}  // namespace

MontantsEscompte CalculEscompte(double D, double S, double V) {
  const double Dp = -D, Sp = -S, Vp = -V;
  MontantsEscompte r;
  r.T = KyNbCh::Zero(Sp + Vp, 2) ? 0 : -KyNbCh::FA(Vp / (Sp + Vp) * Dp, 2);
  if (r.T == 0) r.T = 0;  // no negative zero
  r.X = KyNbCh::FA(-(Dp + r.T), 2);
  return r;
}

void GenEscompte(CgData& d) {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  RecordFileService rf;
  DateService ds;
  VariablesMvt& v = VarMvt();
  const std::string codja = mvt::CodeJa(d);
  if (Net(codja) != "ACH") return;
  const std::int64_t o = Valeur(v.NOORDM);
  if (o < 1 || o > kOrdreMax) return;
  std::string liste;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrno), codja + mvt::OrdrePacke(o), liste, false);
  std::vector<std::int32_t> enr;
  {
    std::string x;
    for (std::int32_t i = 1, n = bl.NbListe(liste); i <= n; ++i) {
      bl.ElemListe(liste, i, x);
      enr.push_back(static_cast<std::int32_t>(Valeur(x)));
    }
  }
  // The supplier: the first account of column "F" with discount terms.
  std::string fournisseur;
  for (std::int32_t e : enr) {
    rf.LireEnr(d.NF(CgFile::Ecrit), e);
    if (Sans(d.buf.NOCOLM) != "F") continue;
    const std::string compte = Net(d.buf.NCM);
    if (!LitCompte(d, compte)) {
      SystemFileService().Anomalie(compte + " Compte Inconnu pour Calcul Escompte ", "ENTECR",
                                   false);
      continue;
    }
    if (ATermes(d.buf.CALESC)) {
      fournisseur = compte;
      break;
    }
  }
  if (fournisseur.empty()) return;
  if (!LitCompte(d, fournisseur)) {
    SystemFileService().Anomalie(fournisseur + " Compte Inconnu pour Calcul Escompte ", "ENTECR",
                                 false);
    return;
  }
  const std::string nom = Net(d.buf.NOMPC);
  std::string termes = Sans(d.buf.CALESC);
  if (!bl.EstListe(termes)) return;
  std::string colonnes = "[]", taux = "[]";
  {
    std::string x;
    for (std::int32_t i = 1, n = bl.NbListe(termes); i <= n; ++i) {
      bl.ElemListe(termes, i, x);
      bl.AdjQList(i % 2 == 1 ? colonnes : taux, Sans(x));
    }
  }
  // Totals of the entry.
  double D = 0, S = 0, V = 0;
  std::string libEsc = "[]", libF = "[]";
  std::string datm, echF, echT, nop, anop;
  std::vector<std::int32_t> anciens;
  for (std::int32_t e : enr) {
    rf.LireEnr(d.NF(CgFile::Ecrit), e);
    const CgBuffers& b = d.buf;
    if (Sans(b.CODNATM) == "ESC") {
      anciens.push_back(e);
      continue;
    }
    const std::string col = Sans(b.NOCOLM);
    const std::string sens = b.SENSM;
    const double mt = KyNbCh::CVD(b.MTM);
    if (col == "F") {
      S = SommeSens(S, sens, mt);
      datm = ds.DateStockTexte(b.DATM);
      echF = ds.DateStockTexte(b.DATEVM);
      nop = Net(b.NOPM);
      anop = Net(b.ANOPM);
      libF = ListeLibEcr(d);
    } else if (col == "T" || col == "TS") {
      V = SommeSens(V, sens, mt);
      echT = ds.DateStockTexte(b.DATEVM);
    } else if (const std::int32_t p = bl.PosListe(colonnes, col); p != 0 && !col.empty()) {
      std::string t;
      bl.ElemListe(taux, p, t);
      double r = 0;
      if (!LitTaux(t, r)) continue;
      std::string signe;
      KyNbCh::ChaiNum(MtSigne(mt, sens), 2, signe);
      bl.AdjQList(libEsc, "Escompte -" + Net(t) + "% Sur " + signe + " HT");
      D = SommeSens(D, sens, mt * r / 100);
    }
  }
  const MontantsEscompte m = CalculEscompte(D, S, V);
  if (KyNbCh::Zero(m.X, 2)) return;

  // The movements to post, their columns and accounts checked before anything is asked.
  std::vector<Genere> generes;
  generes.push_back({" F", "", SensMt(m.X), echF, bl.ConcList(libF, libEsc), std::fabs(m.X)});
  if (!KyNbCh::Zero(m.T, 2)) {
    generes.push_back({"TE", "", SensMt(m.T), echT, "[TVA Sur Escompte]", std::fabs(m.T)});
  }
  if (!KyNbCh::Zero(D, 2)) {
    generes.push_back({" E", "", SensMt(-D), "", bl.Crelist({nom}), std::fabs(D)});
  }
  for (Genere& g : generes) {
    std::string raison;
    // Only the supplier's column may be free: the VAT and the discount need their accounts.
    const std::string libre = g.col == " F" ? fournisseur : "";
    if (!CompteColonne(d, codja, g.col, libre, g.compte, raison)) {
      ks.AfficheCentre(ks.NbLigne() - 4, "I", "Escompte non Généré : "_cp + raison, true);
      return;
    }
  }

  const std::int32_t ligne = Etat().LigneSolde;
  std::string question;
  KyNbCh::ChaiNum(m.X, 2, question);
  ks.AfficheCentre(ligne, "S", "Génération Automatique de l'Escompte de "_cp + question, true);
  bool oui = true;
  std::int16_t tr = kd.CR();
  ks.SaiLON(oui, tr, "B");
  ks.EffaceLigne(static_cast<std::int16_t>(ligne), 1);
  if (!oui || tr == 0 || tr == kd.FH() || tr == kd.PH()) return;

  // The discount movements of an earlier generation go first.
  const std::string ordre = v.NOORDM;
  for (std::int32_t e : anciens) {
    rf.LireEnr(d.NF(CgFile::Ecrit), e);
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, v.NOORDM, v.NOMVTM);
    SupEcr(d, v);
    ks.AfficheCentre(6, "B", "Suppression Mouvement " + v.NOORDM + "/" + v.NOMVTM, true);
  }
  v.NOORDM = ordre;

  bool ja = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), codja, d.NF(CgFile::Ja), ja);
  for (const Genere& g : generes) {
    v.CODANAM.clear();
    v.DATLETM.clear();
    v.DATLETPM.clear();
    v.CODNATM = "ESC";
    v.INDM = "N";
    v.DATM = datm;
    v.NOPM = nop;
    v.ANOPM = anop;
    // Company-currency amounts only: nothing of the last movement keyed in euros is carried.
    v.DEVM.clear();
    v.MTDEVM = Packe(0);
    v.DATEVM = g.echeance;
    v.NCM = g.compte;
    v.MTECRM = Packe(g.montant);
    v.SENSM = g.sens;
    v.LLIBM = g.libelles;
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Jac), codja + g.col, d.NF(CgFile::Jac), trouve);
    if (!CalOrdEcr(d, v.NOORDM, v.NOMVTM)) {
      ks.AfficheCentre(ks.NbLigne() - 4, "I", MessageNumeroPlein(d, v.NOORDM), true);
      return;
    }
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    v.SoldeEcriture = SommeSens(v.SoldeEcriture, v.SENSM, g.montant);
    v.NOORDM = ordre;
  }
}

}  // namespace ky

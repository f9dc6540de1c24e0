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
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using mvt::Valeur;

namespace {

// A rate as typed in the terms ("2", "1.5", "1,5"); false when it is not a number.
bool LitTaux(const std::string& texte, double& taux) {
  const std::string t = Trim(texte);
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

bool ATermes(const std::string& calesc) {
  const std::string t = Trim(calesc);
  return !t.empty() && t != "[]";
}

bool LitCompte(CgData& d, const std::string& compte) {
  return VerdictCompte(d, compte, "[]").motif != Motif::CompteInconnu;
}

struct Genere {
  std::string col, compte, sens, echeance, libelles;
  double montant = 0;
};

// The discount on the entry screen: the question on the balance line, the rest above the last
// movement.
class SuiviEscompteEcran : public SuiviEscompte {
 public:
  bool Confirme(double montant) override {
    KyDec kd;
    KySaisie ks;
    const std::int32_t ligne = Etat().LigneSolde;
    std::string question;
    KyNbCh::ChaiNum(montant, 2, question);
    ks.AfficheCentre(ligne, "S", "Génération Automatique de l'Escompte de "_cp + question, true);
    bool oui = true;
    std::int16_t tr = kd.CR();
    ks.SaiLON(oui, tr, "B");
    ks.EffaceLigne(static_cast<std::int16_t>(ligne), 1);
    return oui && !EstSortie(tr);
  }
  void NonGenere(const std::string& raison) override {
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 4, "I", "Escompte non Généré : "_cp + raison, true);
  }
  void Supprime(const std::string& ordre, const std::string& mvt) override {
    KySaisie().AfficheCentre(6, "B", "Suppression Mouvement " + ordre + "/" + mvt, true);
  }
  void Arret(const std::string& message) override {
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 4, "I", message, true);
  }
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
  SuiviEscompteEcran ecran;
  GenEscompte(d, ecran);
}

void GenEscompte(CgData& d, SuiviEscompte& suivi) {
  BracketListService bl;
  RecordFileService rf;
  DateService ds;
  VariablesMvt& v = VarMvt();
  const std::string codja = mvt::CodeJa(d);
  if (TrimEnd(codja) != "ACH") return;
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
    if (Trim(d.buf.NOCOLM) != "F") continue;
    const std::string compte = TrimEnd(d.buf.NCM);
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
  const std::string nom = TrimEnd(d.buf.NOMPC);
  std::string termes = Trim(d.buf.CALESC);
  if (!bl.EstListe(termes)) return;
  std::string colonnes = "[]", taux = "[]";
  {
    std::string x;
    for (std::int32_t i = 1, n = bl.NbListe(termes); i <= n; ++i) {
      bl.ElemListe(termes, i, x);
      bl.AdjQList(i % 2 == 1 ? colonnes : taux, Trim(x));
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
    if (Trim(b.CODNATM) == "ESC") {
      anciens.push_back(e);
      continue;
    }
    const std::string col = Trim(b.NOCOLM);
    const std::string sens = b.SENSM;
    const double mt = KyNbCh::CVD(b.MTM);
    if (col == "F") {
      S = SommeSens(S, sens, mt);
      datm = ds.DateStockTexte(b.DATM);
      echF = ds.DateStockTexte(b.DATEVM);
      nop = TrimEnd(b.NOPM);
      anop = TrimEnd(b.ANOPM);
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
      bl.AdjQList(libEsc, "Escompte -" + TrimEnd(t) + "% Sur " + signe + " HT");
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
    // Only the supplier's column may be free: the VAT and the discount need their accounts.
    g.compte = g.col == " F" ? fournisseur : "";
    const Verdict r = VerdictColonneCompte(d, codja, g.col, g.compte);
    if (r.Refuse()) {
      if (r.motif == Motif::ColonneInconnue) {
        SystemFileService().Anomalie("Col <" + g.col + "> Inconnu dans Génération de l'Escompte"_cp,
                                     "ENTECR", true);
      }
      suivi.NonGenere(r.message);
      return;
    }
  }
  if (!suivi.Confirme(m.X)) return;

  // The discount movements of an earlier generation go first.
  Ecriture ecr(d, v);
  ecr.Journal(codja);
  const std::string ordre = v.NOORDM;
  for (std::int32_t e : anciens) {
    rf.LireEnr(d.NF(CgFile::Ecrit), e);
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, v.NOORDM, v.NOMVTM);
    ecr.Retire();
    suivi.Supprime(v.NOORDM, v.NOMVTM);
  }
  v.NOORDM = ordre;

  // The new ones are added to the entry just balanced.
  for (const Genere& g : generes) {
    v.CODANAM.clear();
    v.DATLETM.clear();
    v.DATLETPM.clear();
    v.CODNATM = "ESC";
    v.INDM = "N";
    v.DATM = datm;
    v.NOPM = nop;
    v.ANOPM = anop;
    v.DATEVM = g.echeance;
    v.NCM = g.compte;
    v.SENSM = g.sens;
    v.LLIBM = g.libelles;
    // Company-currency amounts only: nothing of the last movement keyed in euros is carried.
    ecr.Montant(g.montant, false);
    ecr.ColonneSeule(g.col);
    if (const Verdict r = ecr.Poste(Numerotation::MemeEcriture); r.Refuse()) {
      suivi.Arret(r.message);
      return;
    }
  }
}

}  // namespace ky

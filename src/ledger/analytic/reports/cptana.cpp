// The analytic accounts: the movements of each code of a selection and of all it regroups, in
// date order with the code's running balance, the code's totals, then the totals of them all.
#include <cmath>

#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/reports/ana_period.h"
#include "ledger/analytic/reports/ana_reports.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using namespace cgana;

const char* const kNom = "EDITION DES COMPTES ANALYTIQUES";
constexpr int kLargeur = 13;       // the amount columns of a code
constexpr int kLargeurTotal = 14;  // those of the grand total
constexpr int kLargeurSolde = 16;  // the balance text

// The label column holds the movement's account name, then its label lines with its document
// nature and pieces: its heading names nothing else (no analytic nor due-date column is printed).
std::string CadreCode() {
  return "[PS,1,[[DATM,DATE,A,10,G],[JAL,CPT/JAL,A,12,G],[LIB,LIBELLE DE L'ECRITURE,A,40,G],"
         "[D,MT DEBIT,M,13,2,D],[C,MT CREDIT,M,13,2,D],[S,SOLDE,A,16,D]],[D,C]]";
}
const char* const kCadreTotal =
    "[MS,1,[[T,Libell\xE9,A,33,G],[D,MT DEBIT,M,14,2,D],[C,MT CREDIT,M,14,2,D],"
    "[S,SOLDE,A,16,D]],[]]";

bool Loge(double x, int largeur) { return MontantTient(x, largeur); }

// An amount printed and added to its column's totals; one too wide for the column is printed
// whole in plain digits rather than stopping the report.
void Compte(KyImp& imp, const std::string& col, double x, int largeur) {
  if (Loge(x, largeur)) {
    imp.AColM(col, x);
    return;
  }
  imp.AffColTexte(col, MontantCadre(x, largeur, true));
  imp.CumCol(col, KyNbCh::ChaineNb(x, 2), "+");
}

void Texte(KyImp& imp, const std::string& col, const std::string& t, std::size_t largeur) {
  if (t.size() <= largeur) {
    imp.ACol(col, t);
  } else {
    imp.AffColTexte(col, t);
  }
}

// The movement of the Ecrit buffers when it is one of internal code I that counts on its
// account; its day number in `jour`.
bool MouvementDe(CgData& d, const std::string& I, std::int32_t& jour) {
  if (d.buf.CPTM != "O" || d.buf.CAIM != I) return false;
  std::string texte;
  DateService().DateStockNo(d.buf.DATM, texte, jour);
  return true;
}

// The code totals of the frame: a total too wide for its column written out as a text.
std::string LigneCumuls(KyImp& imp, const std::string& solde) {
  BracketListService bl;
  std::string textes = "[]", totaux = "[]";
  bl.AdjQList(textes, bl.Crelist({"LIB", "CUMULS"}));
  bl.AdjQList(textes, bl.Crelist({"S", " " + solde}));
  for (const char* col : {"D", "C"}) {
    const double t = imp.LecTotal(col, 1);
    if (Loge(t, kLargeur)) {
      bl.AdjQList(totaux, bl.Crelist({col, "1"}));
    } else {
      bl.AdjQList(textes, bl.Crelist({col, MontantCadre(t, kLargeur, true)}));
    }
  }
  return bl.Crelist({textes, totaux});
}

}  // namespace

std::string TexteSoldeAna(double solde) {
  std::string x = MontantCadre(std::fabs(solde), kLargeurSolde, true);
  if (KyNbCh::Zero(solde)) return x;
  if (!x.empty() && x[0] == ' ') {
    x[0] = SensMt(solde)[0];
    return x;
  }
  // No blank left for the sense: the digits give up their groups (or the text its width),
  // never the sense.
  return SensMt(solde) + MontantCadre(std::fabs(solde), kLargeurSolde - 1, true);
}

void ImprimeCptAna(CgData& d, const std::string& DATD, const std::string& DATF,
                   const std::string& numeros, const std::string& Sorties) {
  KyDec kd;
  KyImp imp;
  KyBa ba;
  DateService ds;
  BracketListService bl;
  RecordFileService rf;
  kd.NCE() = kNom;
  imp.OuvEdt(kd.NCE(), {.NumPage = true, .Sorties = Sorties});
  imp.EdTitre(kd.NCE() + " DU " + DATD + " AU " + DATF, "G", true);

  // The selection header.
  std::string selectionnes = "[]";
  for (std::int32_t e : Numeros(numeros)) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    if (!EstSupprime(d.buf.CACG)) bl.AdjQList(selectionnes, TrimEnd(d.buf.CACG));
  }
  std::string selection = numeros, codes, internes;
  DevListeAna(d, selection, codes, internes);
  for (const LigneSelAna& l : EdtSelAna(d, "S\xE9lection Analytique ", selectionnes, codes)) {
    if (l.blanche) {
      imp.SautLigne(1);
    } else {
      imp.EdtLS(l.texte, l.mode, false, 0, "Arial");
    }
  }

  const std::int32_t noF = ds.DateTexteNo(DATF);
  const std::string debut = ds.DateTexteStock(DATD);
  const std::string cadre = CadreCode();
  double totD = 0, totC = 0;
  while (bl.NbListe(internes) > 0) {
    const std::string I = bl.PreList(internes);
    std::string cle = "O" + I + debut;
    bool trouve = false, suivante = false;
    std::int32_t jour = 0;
    ba.RGenCle(d.NBa(CgIndex::Ecrana), cle, d.NF(CgFile::Ecrit), trouve, suivante);
    bool mvt = (trouve || suivante) && MouvementDe(d, I, jour);
    double solde = 0;
    bool entete = false;
    while (mvt && jour <= noF) {
      if (!entete) {
        if (kd.LI() + 13 > kd.NLI()) imp.SautPage();
        LectCIAna(d, I, true);
        imp.EdtLS("Code Analytique " + TrimEnd(d.buf.CACG) + " " + TrimEnd(d.buf.NACG), "PD", false,
                  0, "Arial");
        imp.CadrEdt(cadre);
        entete = true;
      }
      // The movement's account; one missing from the chart shows the movement's own number.
      bool connu = false;
      ba.LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(d.buf.NCM, 10), d.NF(CgFile::Pc), connu);
      std::string numero = d.buf.NCPC, nom = d.buf.NOMPC;
      if (!connu) {
        SystemFileService().Anomalie(TrimEnd(d.buf.NCM) + " Inconnu dans PC.DAT", "CPTANA", true);
        numero = d.buf.NCM;
        nom.clear();
      }
      Texte(imp, "JAL", TrimEnd(numero), 12);
      Texte(imp, "LIB", TrimEnd(nom), 40);
      imp.ACol("DATM", ds.DateStockTexte(d.buf.DATM));
      const double montant = KyNbCh::CVD(d.buf.MTM);
      const double debit = d.buf.SENSM == "D" ? montant : 0;
      const double credit = d.buf.SENSM == "D" ? 0 : montant;
      if (!KyNbCh::Zero(debit)) Compte(imp, "D", debit, kLargeur);
      if (!KyNbCh::Zero(credit)) Compte(imp, "C", credit, kLargeur);
      solde = KyNbCh::FA(solde + debit - credit);
      Texte(imp, "S", TexteSoldeAna(solde), kLargeurSolde);
      imp.Elc();
      if (kd.Abandon()) {
        imp.CloEdt(false);
        return;
      }
      std::string ordre, numMvt;
      DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, numMvt);
      std::string jal = TrimEnd(d.buf.CODJAM);
      if (ordre != "0" || numMvt != "0") jal += " " + ordre + "-" + numMvt;
      imp.ACol("JAL", jal.substr(0, 12));
      std::string extra =
          bl.Crelist({TrimEnd(d.buf.CODNATM), TrimEnd(d.buf.NOPM), TrimEnd(d.buf.ANOPM)});
      std::int32_t w = 40;
      EdtLibelles(d, false, ListeLibEcr(d), w, extra, "", "LIB", false, 0, 0);
      ba.SuivCle(d.NBa(CgIndex::Ecrana), d.NF(CgFile::Ecrit), trouve, cle);
      mvt = trouve && MouvementDe(d, I, jour);
    }
    if (!entete) continue;
    totD = KyNbCh::FA(totD + imp.LecTotal("D", 1));
    totC = KyNbCh::FA(totC + imp.LecTotal("C", 1));
    imp.Lvt(1);
    imp.EdtFinCadre("[D,C]", true);
    if (kd.LI() + 3 > kd.NLI()) imp.SautPage();
    imp.EdTotal(LigneCumuls(imp, TexteSoldeAna(solde)), "+");
    imp.EdtFinCol("[D,C]");
    imp.SautLigne(1);
  }

  imp.CadrEdt(kCadreTotal);
  imp.ACol("T", std::string("Total Comptes Analytiques").substr(0, 33));
  Compte(imp, "D", totD, kLargeurTotal);
  Compte(imp, "C", totC, kLargeurTotal);
  Texte(imp, "S", TexteSoldeAna(KyNbCh::FA(totD - totC)), kLargeurSolde);
  imp.Elc();
  imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

void cptana(CgData& d) {
  PeriodeAna p;
  bool surFin = false;
  for (;;) {
    if (!SaisiePeriodeAna(kNom, p, surFin)) return;
    std::string codes = "[]", numeros = "[]";
    SelArbAna(d, TitreSelAna(), codes, numeros);
    if (BracketListService().NbListe(numeros) > 0) {
      ImprimeCptAna(d, p.DATD, p.DATF, numeros);
      return;
    }
    surFin = true;
  }
}

}  // namespace ky

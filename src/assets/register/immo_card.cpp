// The card of one asset and its depreciation plan, into a report the caller has opened: the
// header lines that identify the asset, the depreciation of earlier exercises, one framed row
// per exercise from the current one until the asset is depreciated, disposed of or past its end
// of depreciation, and the total; every card ends its page.
#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

void EDTPA(ImmoData& d, const TabExer& t) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  const ImmoBuffers a = d.buf;  // the asset; the nature's lookup reads into other variables
  std::string acq, ces;
  std::int32_t oacq = 0, oces = 0;
  ds.DateStockNo(a.DATACQ, acq, oacq);
  ds.DateStockNo(a.DATCES, ces, oces);
  const std::string mode = TrimEnd(a.MODAMO);
  const double valeur = KyNbCh::CVD(a.VALACQ);

  // The last day the plan may reach.
  std::int32_t fin = 0;
  if (mode == "E") {
    fin = t(TabExer::kNbExer).OFin;
  } else {
    FINAM(a.MODAMO, a.TAUX, acq, fin);
  }
  std::int32_t limite = (oces != 0 && oces <= fin) ? oces : fin;
  double cumul = KyNbCh::CVD(a.CUMAMO);
  double dot = KyNbCh::CVD(a.DOTAMO);

  // The nature: an unknown code is recorded and printed without a label.
  bool trouve = false;
  KyBa().LectCle(d.NBa(ImmoIndex::Nature), a.CODNATI, d.NF(ImmoFile::Nature), trouve);
  std::string libelle = trouve ? d.buf.LIBNAT : std::string(30, ' ');
  if (!trouve) {
    SystemFileService().Anomalie("Code Nature Inconnu <" + TrimEnd(a.CODNATI) + ">", "EDTPA", true);
  }
  imp.EdtLS("Nature : " + a.CODNATI + " " + libelle, "MS", false, 0, "Arial");
  imp.EdtLS("Ordre  : " + a.NUMNATI + " - Date Acquisition : " + acq + " - Fournisseur " + a.NOMFRN,
            "MS", false, 0, "Arial");
  if (!ces.empty()) {
    imp.EdtLS(std::string(16, ' ') + "Date De Cession  : " + ces + " - Client " +
                  TrimEnd(a.NOMCLT) +
                  " - Mt Cession : " + KyNbCh::ChaineNb(KyNbCh::CVD(a.MTCESS), 2),
              "MS", false, 0, "Arial");
  }
  if (!TrimEnd(a.DESCRI).empty()) imp.EdtLS(TrimEnd(a.DESCRI), "MS", false, 0, "Arial");
  if (!TrimEnd(a.REMIMO).empty()) imp.EdtLS(TrimEnd(a.REMIMO), "MS", false, 0, "Arial");
  imp.CadrEdt(
      "[PS,1,[[EXER,EXERCICE,A,24,G],[VALACQ,Valeur,M,12,2,D,[A]],[TAUX,Taux,M,6,2,D,[A]],"
      "[MODAMO,M,A,1,G],[VNCAN,VNC Debut,M,12,2,D,[A]],[TA,Taux,M,6,2,D,[A]],"
      "[DOTAMO,Dotation,M,12,2,D],[CUMFIN,Cumul Fin,M,12,2,D,[A]],[VNC,VNC Fin,M,12,2,D,[A]]],"
      "[DOTAMO]]");
  if (!KyNbCh::Zero(cumul, 2)) {
    imp.ACol("EXER", "Antérieur"_cp);
    imp.AColM("DOTAMO", cumul);
    imp.Elc();
  }
  int n = 1;
  bool premier = true;
  while (limite >= t(n).ODeb && !KyNbCh::Zero(valeur - cumul, 2)) {
    if (premier) {
      imp.AColM("VALACQ", valeur);
      imp.AColM("TAUX", KyNbCh::CVS(a.TAUX));
      imp.ACol("MODAMO", a.MODAMO);
      premier = false;
    }
    imp.ACol("EXER", t(n).DateDeb + " Au " + t(n).DateFin);
    imp.AColM("VNCAN", valeur - cumul);
    const double base = mode == "D" ? valeur - cumul : valeur;
    if (!KyNbCh::Zero(base, 2)) imp.AColM("TA", KyNbCh::FA(dot * 100 / base, 2));
    imp.AColM("DOTAMO", dot);
    imp.AColM("CUMFIN", cumul + dot);
    imp.AColM("VNC", valeur - (cumul + dot));
    imp.Elc();
    if (kd.Abandon()) return;
    // The table holds a hundred exercises: a plan longer than that is cut, and said.
    if (n == TabExer::kNbExer) {
      SystemFileService().Anomalie("Plan d'Amortissement Arrêté au 100ème Exercice : "_cp +
                                       TrimEnd(a.CODNATI) + ":" + TrimEnd(a.NUMNATI),
                                   "EDTPA", true);
      break;
    }
    ++n;
    cumul = KyNbCh::FA(cumul + dot, 2);
    if (mode == "E") {
      dot = std::min(dot, KyNbCh::FA(valeur - cumul, 2));
    } else {
      std::string cum = KyNbCh::MKD(cumul), d8;
      CalAmortExer(t(n), a.MODAMO, a.VALACQ, cum, false, a.TAUX, acq, ces, d8);
      dot = KyNbCh::CVD(d8);
    }
    if (KyNbCh::Zero(dot, 2)) limite = t(n).ODeb - 1;
  }
  if (kd.LI() + 3 > kd.NLI()) imp.SautPage();
  imp.EdtFinCadre("[DOTAMO]", true);
  imp.EdTotal("[[[EXER, TOTAL]],[[DOTAMO,1]]]", "", true, 0);
  imp.EdtFinCol("[DOTAMO]");
  imp.SautPage();
  d.buf = a;  // the asset's variables as the caller left them
}

}  // namespace ky

// The figures of one asset for the period of a report: the stored cumul and dotation carried to
// the chosen exercise, the end of its depreciation or its disposal, the dotation of the exercise
// spread by days into the part before the period and the part inside it; and the detail lines of
// a section with what they add to the totals by mode, the disposals' rows and the dotations of
// each nature.
#include <algorithm>

#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

void Anomalie(const std::string& texte) { SystemFileService().Anomalie(texte, "EDTIMO.IMO", true); }

int IndiceMode(const std::string& mode) {
  if (mode == "L") return 0;
  if (mode == "D") return 1;
  if (mode == "E") return 2;
  return -1;
}

}  // namespace

ChiffresActif ChiffresPeriode(const ImmoBuffers& a, const BornesEdition& b, const TabExer& t,
                              Section s) {
  DateService ds;
  ChiffresActif c;
  const std::string mode = immo::Net(a.MODAMO);
  std::string acq, ces;
  ds.DateStockNo(a.DATACQ, acq, c.Acq);
  ds.DateStockNo(a.DATCES, ces, c.Ces);
  c.VAL = KyNbCh::CVD(a.VALACQ);

  // From the current exercise (what the record holds) to the chosen one.
  c.CumExer = KyNbCh::CVD(a.CUMAMO);
  c.DOT = KyNbCh::CVD(a.DOTAMO);
  for (int n = 2; n <= t.NoExer; ++n) {
    c.CumExer = KyNbCh::FA(c.CumExer + c.DOT, 2);
    if (mode == "E") {
      c.DOT = std::min(KyNbCh::FA(c.VAL - c.CumExer, 2), c.DOT);
    } else {
      std::string cum = KyNbCh::MKD(c.CumExer), dot;
      CalAmortExer(t(n), a.MODAMO, a.VALACQ, cum, false, a.TAUX, acq, ces, dot);
      c.DOT = KyNbCh::CVD(dot);
    }
  }

  const Exercice& ex = t.Choisi();
  if (mode == "L" || mode == "D") {
    FINAM(a.MODAMO, a.TAUX, acq, c.FinAm);
  } else {
    c.FinAm = ex.OFin;
  }

  // The end of the asset's life for the period.
  if (c.Ces != 0 && c.Ces <= c.FinAm) {
    c.Fin = c.Ces;
    c.Avant = c.Ces < b.ODATDEB;
  } else if (c.FinAm < b.ODATDEB) {
    c.Fin = c.Ces;
    c.Avant = true;
  } else {
    c.Fin = c.FinAm;
  }

  // The days over which the dotation is spread, and those of the period.
  std::int32_t exDeb = ex.ODeb, exFin = ex.OFin, perDeb = b.ODATDEB, perFin = b.ODATFIN;
  if (c.Acq >= exDeb) {
    if (c.Acq <= b.ODATDEB) {
      exDeb = c.Acq;
    } else if (c.Acq <= b.ODATFIN) {
      exDeb = perDeb = c.Acq;
    } else {
      Anomalie("Cas non Prévu s/Acquisition"_cp);
    }
  }
  if (c.Fin != 0 && c.Fin <= exFin) {
    if (c.Fin >= b.ODATFIN) {
      exFin = c.Fin;
    } else if (c.Fin >= b.ODATDEB) {
      exFin = perFin = c.Fin;
    } else if (c.Fin >= ex.ODeb) {
      perFin = c.Fin;
    } else {
      Anomalie("Cas non Prévu s/Cession"_cp);
    }
  }
  const std::int32_t jours = exFin - exDeb + 1;
  if (c.Avant) {
    c.DotAnt = c.DOT;
  } else if (jours > 0) {
    c.DotAnt = KyNbCh::FA(static_cast<double>(perDeb - exDeb) * c.DOT / jours, 2);
    c.DotBorn = KyNbCh::FA(static_cast<double>(perFin - perDeb + 1) * c.DOT / jours, 2);
  }
  if (s == Section::A) c.CumExer = 0;  // an acquisition of the period has no earlier cumul
  c.CumFin = KyNbCh::FA(c.DotAnt + c.CumExer + c.DotBorn, 2);
  c.VNC = KyNbCh::FA(c.VAL - c.CumFin, 2);
  return c;
}

bool EditionImmo::LitNature(const std::string& code) {
  bool trouve = false;
  KyBa().LectCle(d_.NBa(ImmoIndex::Nature), immo::Cadre(code, 6), d_.NF(ImmoFile::Nature), trouve);
  // An unknown nature gives no account, so that nothing is posted to another nature's.
  if (!trouve) d_.Blank(ImmoFile::Nature);
  return trouve;
}

void EditionImmo::EdtImoPer(const std::vector<std::int32_t>& L, Section s) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  for (std::int32_t E : L) {
    d_.Lire(ImmoFile::Immo, E);
    const ImmoBuffers a = d_.buf;
    const ChiffresActif c = ChiffresPeriode(a, b_, t_, s);

    if (!b_.RecapSeule) {
      std::string date;
      std::int32_t no = 0;
      ds.DateStockNo(s == Section::C ? a.DATCES : a.DATACQ, date, no);
      imp.ACol("NOMFRN", "Ordre : " + a.NUMNATI + " - Date : " + date);
      imp.AColM("VALACQ", c.VAL);
      imp.AColM("TAUX", KyNbCh::CVS(a.TAUX));
      imp.ACol("MODAMO", a.MODAMO);
      if (s == Section::AN) imp.AColM("CUMAMO", c.DotAnt + c.CumExer);
      if (s != Section::C) imp.AColM("DOTAMO", c.DotBorn);
      imp.AColM("CUMFIN", c.CumFin);
      imp.AColM("VNC", c.VNC);
      imp.Elc();
      if (kd.Abandon()) return;
      std::vector<const std::string*> lignes{s == Section::C ? &a.NOMCLT : &a.NOMFRN};
      if (!immo::Net(a.DESCRI).empty()) lignes.push_back(&a.DESCRI);
      if (!immo::Net(a.REMIMO).empty()) lignes.push_back(&a.REMIMO);
      for (const std::string* l : lignes) {
        imp.ACol("NOMFRN", *l);
        imp.Elc();
        if (kd.Abandon()) return;
      }
      imp.Lvt(1);
      if (kd.Abandon()) return;
    }

    // The totals by mode; a mode that is none of the three reaches no row.
    const int m = IndiceMode(immo::Net(a.MODAMO));
    if (m < 0) {
      Anomalie("Cas non Prévu s/Mode Amortissement"_cp);
    } else {
      TotMode& r = TabTot[1][static_cast<std::size_t>(m)];
      if (s == Section::C) {
        r.ValAmo = KyNbCh::FA(r.ValAmo - c.VAL, 2);
        r.CumCes = KyNbCh::FA(r.CumCes + c.CumFin, 2);
      } else {
        r.ValAmo = KyNbCh::FA(r.ValAmo + c.VAL, 2);
        r.CumDeb = KyNbCh::FA(r.CumDeb + c.CumExer + c.DotAnt, 2);
        r.DotPer = KyNbCh::FA(r.DotPer + c.DotBorn, 2);
      }
    }

    if (s == Section::C) {
      if (c.Ces < b_.ODATDEB || c.Ces > b_.ODATFIN) continue;
      std::string acq, ces;
      std::int32_t no = 0;
      ds.DateStockNo(a.DATACQ, acq, no);
      ds.DateStockNo(a.DATCES, ces, no);
      const double prix = KyNbCh::CVD(a.MTCESS);
      LCession.push_back({immo::Net(a.CODNATI), acq, immo::Net(a.NUMNATI), immo::Net(a.NOMFRN),
                          immo::Net(a.DESCRI), immo::Net(a.REMIMO), immo::Net(a.NOMCLT), ces, c.VNC,
                          KyNbCh::FA(prix, 2)});
      if (!LitNature(a.CODNATI)) {
        Anomalie("Code Nature Inconnu pour Compta " + a.CODNATI);
      }
      BracketListService bl;
      const bool vendu = !KyNbCh::Zero(prix, 2);
      std::string LC = bl.Crelist(
          {vendu ? "Cession à "_cp + immo::Net(a.NOMCLT) : std::string("Sortie sans Cession")});
      for (const std::string* l : {&a.NOMFRN, &a.DESCRI, &a.REMIMO}) {
        if (!immo::Net(*l).empty()) bl.AdjQList(LC, immo::Net(*l));
      }
      if (compta_) {
        const ImmoBuffers& n = d_.buf;
        const std::string amo = n.NCIAMO, mat = n.NCIMAT, vnc = n.NCIVNC, prod = n.NCIPROD;
        AdjEcr(amo, LC, "D", c.CumFin, "");
        AdjEcr(mat, LC, "C", c.CumFin, "");
        AdjEcr(vnc, LC, "D", c.VNC, "");
        AdjEcr(mat, LC, "C", c.VNC, "");
        if (vendu) {
          const std::string tres =
              immo::Net(a.NCTRES).empty() ? immo::Cadre("No Ct Omis", 10) : a.NCTRES;
          AdjEcr(tres, LC, "D", prix, immo::Net(a.NOMCLT));
          AdjEcr(prod, LC, "C", prix, "");
        }
      }
    } else if (compta_) {
      if (!LitNature(a.CODNATI)) {
        Anomalie("Code Nature Inconnu pour Compta " + a.CODNATI);
      }
      const std::string code = immo::Net(a.CODNATI);
      auto it = std::find_if(TabDot.begin(), TabDot.end(),
                             [&](const LigneDotation& l) { return l.nature == code; });
      if (it == TabDot.end()) {
        TabDot.push_back({code, d_.buf.NCIDOT, d_.buf.NCIAMO, 0});
        it = TabDot.end() - 1;
      }
      it->montant = KyNbCh::FA(it->montant + c.DotBorn, 2);
    }
  }
}

}  // namespace ky

// The balance periods of an account and the interest they earn (see interest.h).
#include <algorithm>
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The first label line of the movement in the Ecrit buffers, without its trailing blanks.
std::string PremierLibelle(CgData& d) {
  // The link is checked against the record count of Libecr before the read: zero, a negative value
  // or a number past the last record gives an empty text. LectMvtInt then finds no "CALINT" in it,
  // so a movement without a label line can still be recognised by its journal.
  const std::int32_t l = UnpackLink(d.buf.PREMLIBM);
  RecordFileService rf;
  const std::int16_t c = d.NF(CgFile::Libecr);
  if (l <= 0 || l > rf.NbEnr(c)) return {};
  std::string r;
  rf.LireFichier(c, l, r);
  return std::string(KyNbCh::FRD(CgPlace::TEXTELIB.In(r)));
}

}  // namespace

std::vector<PerInt> PeriodesInt(std::vector<PerInt> items) {
  if (items.empty()) return {};
  // The search for the last posting goes by position, so equal days must keep the reading's order:
  // a movement read before the posting on the same day is folded into the balance, one read after
  // it is not. Day 0 sorts first.
  std::stable_sort(items.begin(), items.end(),
                   [](const PerInt& a, const PerInt& b) { return a.NoJour < b.NoJour; });

  // Everything up to the last interest posting becomes the balance of that day, carried from the
  // next day on; a movement of the posting's day placed after it joins that item.
  std::size_t k = items.size();
  // Walks back from the end so that the first flagged item met is the last posting. k stays at
  // items.size() when there is none, and the items then pass unchanged to the grouping.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].FlagInt) {
      k = i;
      break;
    }
  }
  if (k < items.size()) {
    double somme = 0;
    for (std::size_t i = 0; i <= k; ++i) somme = SommeSens(somme, items[i].Sens, items[i].Mt);
    PerInt report;
    // The carried balance starts the day after the posting. With D 1000 on day 50 and a D 20
    // posting on day 90, one item remains: D 1020 on day 91.
    report.NoJour = items[k].NoJour + 1;
    report.Sens = SensMt(somme);
    report.Mt = std::fabs(somme);
    std::vector<PerInt> reste{report};
    for (std::size_t i = k + 1; i < items.size(); ++i) {
      reste.push_back(items[i]);
      // A movement of day 90 placed after that posting is raised to day 91. Left on day 90 it
      // would follow an item of a later day, and the grouping below, which compares only with the
      // last day kept, needs ascending days.
      reste.back().NoJour = std::max(reste.back().NoJour, report.NoJour);
    }
    items = std::move(reste);
  }

  // One item a day, each holding the day's signed sum; items without a day are left out.
  std::vector<PerInt> jours;
  std::vector<double> sommes;
  for (const PerInt& it : items) {
    if (it.NoJour == 0) continue;
    // jours and sommes grow together: sommes[i] is the signed sum of the day in jours[i]. The Sens
    // and Mt copied from the day's first item are provisional and are overwritten by the running
    // balances.
    if (jours.empty() || jours.back().NoJour != it.NoJour) {
      jours.push_back(it);
      sommes.push_back(SommeSens(0, it.Sens, it.Mt));
    } else {
      sommes.back() = SommeSens(sommes.back(), it.Sens, it.Mt);
    }
  }
  if (jours.empty()) {
    SystemFileService().Anomalie("D=0", "CALINT", true);
    return {};
  }

  // Running balances.
  double solde = 0;
  for (std::size_t i = 0; i < jours.size(); ++i) {
    // The balance is rounded at each step so that binary residues do not build up. Daily sums of
    // 1000 and -1500 give D 1000, then C 500. A day that brings the balance to zero stays in the
    // list, because its date ends the period before it.
    solde = i == 0 ? KyNbCh::FA(sommes[0], 2) : KyNbCh::FA(solde + sommes[i], 2);
    jours[i].Sens = SensMt(solde);
    jours[i].Mt = std::fabs(solde);
    jours[i].FlagInt = false;
  }
  return jours;
}

std::vector<PerInt> LectMvtInt(CgData& d, std::int32_t NoJourLimite, bool AvecLettres) {
  const std::string compte = FitLeft(d.buf.NCPC, 10);
  const std::string prefixe = "O" + compte;
  KyBa ba;
  std::string k = prefixe;
  std::int32_t e = 0;
  std::int16_t st = 0;
  std::vector<PerInt> items;
  bool vu = false;
  // Keys of one account are neighbours in the index, so the walk stops at the first key without
  // the prefix or when the index has no further key. The number is fitted to 10 characters in the
  // prefix to keep longer numbers that begin the same way out of the walk.
  for (ba.RGen(d.NBa(CgIndex::Ecrcpt), k, e, st);
       st != StatutBa::Absent && k.compare(0, prefixe.size(), prefixe) == 0;
       ba.Suiv(d.NBa(CgIndex::Ecrcpt), k, e, st)) {
    d.Lire(CgFile::Ecrit, e);
    // Set before the filters: the anomaly is for an account with no movement at all. One whose
    // movements are all lettered or past the limit gives an empty list without a message.
    vu = true;
    if (!AvecLettres && dates::Unpack(d.buf.DATLETM) != 0) continue;
    std::int32_t jour = dates::Unpack(d.buf.DATEVM);
    if (jour == 0) jour = dates::Unpack(d.buf.DATM);
    if (jour > NoJourLimite) continue;
    PerInt it;
    it.NoJour = jour;
    it.Sens = d.buf.SENSM;
    it.Mt = KyNbCh::FA(KyNbCh::CVD(d.buf.MTM), 2);
    // PremierLibelle takes its link from the Ecrit buffers, so this must run while they still hold
    // the movement read above.
    it.FlagInt =
        PremierLibelle(d).compare(0, 6, "CALINT") == 0 || KyNbCh::FRD(d.buf.CODJAM) == "CALINT";
    items.push_back(std::move(it));
  }
  if (!vu) {
    SystemFileService().Anomalie("Pas d'Ecriture sur " + std::string(KyNbCh::FRD(compte)),
                                 "CONSCPT", false);
  }
  return PeriodesInt(std::move(items));
}

InteretCompte CalculInteret(const std::vector<PerInt>& periodes, std::int32_t JourCalcul,
                            double Taux) {
  InteretCompte r;
  for (std::size_t i = 0; i < periodes.size(); ++i) {
    const PerInt& p = periodes[i];
    // Only the last period is bounded by JourCalcul, so the movements must have been read up to a
    // day no later than it; both callers see to this.
    const std::int32_t fin = i + 1 < periodes.size() ? periodes[i + 1].NoJour - 1 : JourCalcul;
    PeriodeCalculee c;
    c.debut = p.NoJour;
    // With periods on days 100 and 110 and a calculation on day 120, the first counts 10 days and
    // the second 11. A posting on the calculation day itself carries its balance to the next day,
    // which gives 0 days here.
    c.jours = std::max(0, fin - p.NoJour + 1);
    const bool credit = p.Sens == "C";
    c.capital = credit ? -p.Mt : p.Mt;
    // 1000 at 5 percent for 10 days gives 50 x 10 / 365 = 1.3699. The period keeps that figure
    // while the total becomes 1.37, so the unrounded periods need not add up exactly to the total.
    c.interets = Taux * p.Mt / 100 * c.jours / 365;
    if (credit) c.interets = -c.interets;
    r.total = KyNbCh::FA(r.total + c.interets, 2);
    r.periodes.push_back(c);
  }
  return r;
}

std::string TauxParDefaut(CgData& d) {
  bool trouve = false;
  // LectCle fills the Txint buffers, so TAUXINT is read from them only when the key was found.
  KyBa().LectCle(d.NBa(CgIndex::Txint), "CC", d.NF(CgFile::Txint), trouve);
  return trouve ? std::string(KyNbCh::FRD(d.buf.TAUXINT)) : std::string();
}

std::string DateInteretParDefaut() {
  DateService ds;
  std::string j, m, a;
  const std::string fin = KyDec().DateFinExer();
  if (fin.empty()) return {};
  ds.EclateDate(fin, j, m, a);
  return ds.ComposeDate("01", "04", a);
}

}  // namespace ky

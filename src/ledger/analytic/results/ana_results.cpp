// The analytic figures of a period: the monthly totals of the exercise are read once, in record
// order, and summed by internal code; a code's figures are then the sums of the internal codes
// of its expansion.
#include "ledger/analytic/results/ana_results.h"

#include <algorithm>
#include <map>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr std::int32_t kParLecture = 4096;  // monthly totals read from the disk at once
constexpr char kInconnu = '?';              // an account missing from the chart

}  // namespace

double MontantsAna::Solde() const { return KyNbCh::FA(CH - PR); }

ResultatsAna::ResultatsAna(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer,
                           const std::string& tagAnomalie)
    : d_(d) {
  RecordFileService rf;
  DateService ds;
  KyBa ba;
  const std::int16_t nf = d.NF(CgFile::Pcm);
  const std::int32_t n = rf.NbEnr(nf);
  // Per account number as stored: '6' or '7' counted, 0 not (title, other class), kInconnu.
  std::map<std::string, char, std::less<>> classes;
  std::map<std::string, std::int32_t, std::less<>> jours;  // year + month: first day's number
  std::string bloc;
  for (std::int32_t e = 1; e <= n; e += kParLecture) {
    // Record numbers start at 1 and the last block is shorter: with 5000 records the reads are
    // 4096 from record 1, then 904 from record 4097.
    const std::int32_t nb = std::min(kParLecture, n - e + 1);
    rf.LireFichiers(nf, e, nb, bloc);
    const std::size_t len = static_cast<std::size_t>(rf.LongEnr(nf));
    for (std::size_t at = 0; at + len <= bloc.size(); at += len) {
      const std::string_view r = std::string_view(bloc).substr(at, len);
      if (EstSupprime(r)) continue;
      d.FillFrom(CgFile::Pcm, r);
      const double debit = KyNbCh::CVD(d.buf.DEBITPCM), credit = KyNbCh::CVD(d.buf.CREDITPCM);
      if (KyNbCh::Zero(debit) && KyNbCh::Zero(credit)) continue;
      const std::string mois = d.buf.ANNEEPCM + d.buf.MOISPCM;
      auto j = jours.find(mois);
      // The first day of a month is converted to a day number once, then found again by year and
      // month.
      if (j == jours.end()) {
        j = jours.emplace(mois, ds.DateTexteNo(ds.ComposeDate("01", d.buf.MOISPCM, d.buf.ANNEEPCM)))
                .first;
      }
      // A month counts whole or not at all, by its first day: a period from 15 March to 30 April
      // leaves March out and takes all of April. A day number of 0 is refused whatever the bounds.
      if (j->second == 0 || j->second < NoDebPer || j->second > NoFinPer) continue;
      const std::string compte = d.buf.NCPCM;
      const std::string interne = d.buf.CAIPCM;
      auto c = classes.find(compte);
      if (c == classes.end()) {
        const std::size_t p = compte.find_first_not_of(' ');
        const char classe = p == std::string::npos ? ' ' : compte[p];
        char retenu = 0;
        // Only accounts in 6 or 7 are looked up in the chart, once per account, so a missing
        // account of another class is passed over without an anomaly.
        if (classe == '6' || classe == '7') {
          bool trouve = false;
          std::string cle = compte;
          cle.resize(10, ' ');
          ba.LectCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve);
          retenu = !trouve ? kInconnu : (d.buf.CPTIT == "O" ? 0 : classe);
        }
        c = classes.emplace(compte, retenu).first;
      }
      // This test stays outside the lookup so that an account already classed as missing is still
      // reported for its other totals in the period.
      if (c->second == kInconnu) {
        SystemFileService().Anomalie(TrimBlanksEnd(compte) + " Inconnu ", tagAnomalie, true);
        continue;
      }
      if (c->second == 0) continue;
      // The entry is created only after every test has passed, so an internal code without a
      // counted total has none.
      MontantsAna& m = parInterne_[interne];
      if (c->second == '6') {
        m.CH = KyNbCh::FA(m.CH + debit - credit);
      } else {
        m.PR = KyNbCh::FA(m.PR + credit - debit);
      }
      // Set even when the sums come back to zero, which keeps "counted, nil" distinct from
      // "nothing counted".
      m.compte = true;
    }
  }
}

MontantsAna ResultatsAna::Interne(const std::string& interne) const {
  const auto i = parInterne_.find(interne);
  return i == parInterne_.end() ? MontantsAna{} : i->second;
}

// The record number becomes a one-element list, 12 giving "[12]", which is expanded into internal
// codes; the loop then takes them off the front until the list is empty.
MontantsAna ResultatsAna::Code(std::int32_t numero, std::vector<std::string>* internes) {
  if (internes != nullptr) internes->clear();
  std::string selection = "[" + std::to_string(numero) + "]", codes, liste;
  DevListeAna(d_, selection, codes, liste);
  BracketListService listes;
  MontantsAna total;
  while (listes.NbListe(liste) > 0) {
    const std::string i = listes.PreList(liste);
    // Recorded before the test below, so the caller also receives the codes that have no figures.
    if (internes != nullptr) internes->push_back(i);
    const MontantsAna m = Interne(i);
    if (!m.compte) continue;
    total.CH = KyNbCh::FA(total.CH + m.CH);
    total.PR = KyNbCh::FA(total.PR + m.PR);
    total.compte = true;
  }
  return total;
}

MontantsAna ResultatsAna::Code(const std::string& code, std::vector<std::string>* internes) {
  if (!LectCAna(d_, code, false)) {
    if (internes != nullptr) internes->clear();
    return {};
  }
  // The record number is that of the code just read by LectCAna, so nothing may move the Anal file
  // between the two calls.
  return Code(RecordFileService().LocFich(d_.NF(CgFile::Anal)), internes);
}

}  // namespace ky

// The bound of the kept totals, checked before a posting writes.
#include "ledger/posting/engine/totals_bound.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/engine/posting_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

namespace {

// The cents of the packed double at a field of a record; none past the bound. A record too
// short to hold it holds zero there (the rest of a record is blank once written).
std::optional<std::int64_t> CentimesA(const std::string& rec, posting::Place at) {
  // Returning zero rather than none matters: none would mark the whole account as out of bound and
  // refuse its postings.
  if (rec.size() < at.at + at.width) return 0;
  return CentimesSousBorne(KyNbCh::CVD(std::string_view(rec).substr(at.at, at.width)));
}

std::string Lu(CgData& d, CgFile f, std::int32_t e) {
  std::string rec;
  RecordFileService().LireFichier(d.NF(f), e, rec);
  return rec;
}

// The sum, when it stays below the bound.
bool Somme(std::int64_t a, std::int64_t b, std::int64_t& r) {
  r = a + b;  // each below 10^15 in magnitude: no overflow
  return DansLimite(r);
}

}  // namespace

std::optional<std::int64_t> CentimesSousBorne(double valeur) {
  // Tested before the conversion to cents, so that what reaches Centimes stays under 10^15 cents,
  // far inside 64 bits.
  if (!(std::fabs(valeur) < 1e13)) return std::nullopt;  // NaN compares false
  const std::int64_t c = Centimes(valeur);
  // Rounding can still reach the bound: 9999999999999.998 passes the first test but rounds to
  // 10^15 cents, which is refused here.
  if (!DansLimite(c)) return std::nullopt;
  return c;
}

std::string MessageCumulTropGrand(const std::string& compte) {
  return "Cumul du Compte " + Trim(compte) + " Trop Grand (13 Chiffres au Plus)";
}

std::optional<MouvementCumule> MouvementDe(const VariablesMvt& v) {
  // "DD/MM/YYYY": the month and year where the posting takes them.
  if (v.DATM.size() != 10 || v.DATM[2] != '/' || v.DATM[5] != '/') return std::nullopt;
  MouvementCumule m;
  m.compte = FitLeft(v.NCM, CgLargeur::NCM);
  // "03/07/2024" gives the year "2024" from offset 6 and the month "07" from offset 3.
  m.annee = v.DATM.substr(6, 4);
  m.mois = v.DATM.substr(3, 2);
  m.code = FitLeft(v.CODANAM, CgLargeur::CAIM);
  // A sense other than exactly "D" is counted as a credit.
  m.debit = v.SENSM == "D";
  m.montant = v.MTECRM.empty() ? 0 : KyNbCh::CVD(FitLeft(v.MTECRM, CgLargeur::MTM));
  return m;
}

CumulsPrevus::Cumul& CumulsPrevus::Compte(std::int32_t record, const std::string& numero) {
  auto [it, nouveau] = comptes_.try_emplace(numero);
  // The stored record is read only when the account is first met; later calls return the running
  // total, so earlier movements of the run stay counted. Record 0 means the account is not in the
  // chart, and its total keeps the zeros of the new entry.
  if (!nouveau || record == 0 || depuisZero_) return it->second;
  const posting::TotalsPlaces& at = posting::Places();
  const std::string rec = Lu(d_, CgFile::Pc, record);
  const auto debit = CentimesA(rec, at.debit), credit = CentimesA(rec, at.credit),
             solde = CentimesA(rec, at.balance);
  if (!debit || !credit || !solde) {
    // The mark stays for the life of the object, so each later movement touching this account is
    // refused, even one taken off.
    it->second.horsBorne = true;
  } else {
    it->second = {*debit, *credit, *solde, false};
  }
  return it->second;
}

CumulsPrevus::Cumul& CumulsPrevus::Mois(const std::string& cle) {
  auto [it, nouveau] = mois_.try_emplace(cle);
  if (!nouveau || depuisZero_) return it->second;
  const std::int32_t m =
      lookups_ != nullptr ? lookups_->Monthly(cle) : posting::Find(d_, CgIndex::Pcm, cle);
  if (m != 0) {
    const posting::TotalsPlaces& at = posting::Places();
    const std::string rec = Lu(d_, CgFile::Pcm, m);
    const auto debit = CentimesA(rec, at.monthDebit), credit = CentimesA(rec, at.monthCredit);
    if (!debit || !credit) {
      it->second.horsBorne = true;
    } else {
      // A monthly total has no balance of its own; solde stays 0 and is not used.
      it->second = {*debit, *credit, 0, false};
    }
  }
  return it->second;
}

std::string CumulsPrevus::Ajoute(const MouvementCumule& m, bool retire) {
  const std::string compte = FitLeft(m.compte, CgLargeur::NCPC);
  const auto montant = CentimesSousBorne(m.montant);
  if (!montant) return MessageCumulTropGrand(compte);
  // Taking off subtracts from the movement's own side instead of adding to the other: removing a
  // debit of 50.00 takes a debit of 200.00 down to 150.00.
  const std::int64_t signe = retire ? -*montant : *montant;
  const std::string suite = FitLeft(m.annee, CgLargeur::ANNEEPCM) +
                            FitLeft(m.mois, CgLargeur::MOISPCM) + FitLeft(m.code, CgLargeur::CAIM);

  // The account, then its title accounts, longest prefix first: each with its month.
  struct Change {
    // Points into comptes_ or mois_; a std::map keeps its elements in place while others are
    // inserted, so the pointer holds until the final loop.
    Cumul* total;
    Cumul nouveau;
  };
  std::vector<Change> changes;
  std::vector<std::pair<std::int32_t, std::string>> comptes;
  comptes.emplace_back(
      lookups_ != nullptr ? lookups_->Account(compte) : posting::Find(d_, CgIndex::Pc, compte),
      compte);
  const std::vector<std::int32_t> titres =
      lookups_ != nullptr ? lookups_->Titles(compte) : posting::TitlesOf(d_, compte);
  for (const std::int32_t t : titres) {
    const posting::Place at = posting::Places().number;
    const std::string rec = Lu(d_, CgFile::Pc, t);
    comptes.emplace_back(
        t,
        FitLeft(rec.size() > at.at ? rec.substr(at.at, at.width) : std::string(), CgLargeur::NCPC));
  }
  for (const auto& [record, numero] : comptes) {
    Cumul& c = Compte(record, numero);
    // Worked on as a copy, so a refusal at a later title account leaves the totals already
    // examined unchanged.
    Cumul n = c;
    Cumul& cm = Mois(numero + suite);
    Cumul nm = cm;
    std::int64_t& cote = m.debit ? n.debit : n.credit;
    std::int64_t& coteMois = m.debit ? nm.debit : nm.credit;
    // The balance is debit minus credit: a credit of 30.00 adds 3000 cents to the credit and takes
    // 3000 from the balance.
    if (c.horsBorne || cm.horsBorne || !Somme(cote, signe, cote) ||
        !Somme(n.solde, m.debit ? signe : -signe, n.solde) || !Somme(coteMois, signe, coteMois)) {
      return MessageCumulTropGrand(numero);
    }
    changes.push_back({&c, n});
    changes.push_back({&cm, nm});
  }
  // Reached only when the account and all its title accounts have passed, so the movement counts
  // everywhere or nowhere.
  for (const Change& c : changes) *c.total = c.nouveau;
  return {};
}

std::string VerifieCumuls(CgData& d, const VariablesMvt& v) {
  const std::optional<MouvementCumule> m = MouvementDe(v);
  if (!m) return {};
  posting::TotalsLookups lookups(d);
  // A new CumulsPrevus for each call starts from the stored totals, so movements checked earlier
  // but not yet posted are not counted.
  return CumulsPrevus(d, &lookups).Ajoute(*m);
}

}  // namespace ky

// The distribution of a movement over analytic codes: the table of the movement being entered,
// and a key applied to an amount, reckoned in whole cents so that the result never depends on
// how an amount falls between two binary fractions.
#include <cstdlib>

#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "treebase/KyBa.h"

namespace ky {
namespace cgana {
std::vector<std::int32_t> LignesStockees(CgData& d, const std::string& code);
bool CodeInterneExiste(CgData& d, const std::string& interne);
void SupprimeLigneMorte(CgData& d, std::int32_t e);

namespace {

std::int64_t Signe(std::int64_t centimes, const std::string& sens) {
  return sens == "D" ? centimes : -centimes;
}

// p ten-thousandths of a percent of `base` cents, halves upwards.
std::int64_t Part(std::int64_t p, std::int64_t base) {
  const __int128 x = static_cast<__int128>(p) * base;
  __int128 q = (x + 500'000) / 1'000'000;
  if ((x + 500'000) % 1'000'000 != 0 && x + 500'000 < 0) --q;
  return static_cast<std::int64_t>(q);
}

// The cents still owed (`ecart`, signed) given one at a time to the lines, from the last
// upwards: a line of the owed side grows, a line of the other side shrinks (never below 0).
template <class Sens, class Montant>
void Etale(std::size_t n, std::int64_t ecart, Sens sens, Montant montant) {
  for (int tour = 0; ecart != 0 && tour < 1'000'000; ++tour) {
    bool bouge = false;
    for (std::size_t k = n; k-- > 0 && ecart != 0;) {
      std::int64_t& m = montant(k);
      const bool debit = sens(k) == "D";
      if ((ecart > 0) == debit) {
        ++m;
      } else if (m > 0) {
        --m;
      } else {
        continue;
      }
      ecart += ecart > 0 ? -1 : 1;
      bouge = true;
    }
    if (!bouge) return;
  }
}

}  // namespace
}  // namespace cgana

using namespace cgana;

std::vector<LigneRepartie> RepartitCle(const std::vector<LigneCleRep>& cle, std::int64_t base,
                                       const std::string& sensM, const std::string& sensCpt,
                                       bool ajusteDerniere) {
  std::vector<LigneRepartie> out;
  out.reserve(cle.size());
  std::int64_t cumul = 0, pcts = 0;
  for (std::size_t i = 0; i < cle.size(); ++i) {
    const LigneCleRep& l = cle[i];
    LigneRepartie r;
    r.code = l.code;
    r.sens = sensM == sensCpt ? l.sens : SensInverse(l.sens);
    std::int64_t p = PctDixMilliemes(l.pct);
    if (p < 0) {
      // A negative percentage is the other sense: amounts from a key are never negative.
      p = -p;
      r.sens = SensInverse(r.sens);
    }
    if (r.sens != "D") r.sens = "C";
    pcts += r.sens == "D" ? p : -p;
    r.centimes = Part(p, base);
    if (i + 1 < cle.size() || !ajusteDerniere) {
      cumul += Signe(r.centimes, r.sens);
    } else {
      // The last line takes what the others leave when it is its own amount to 10 cents.
      const std::int64_t reste = Signe(base, sensM) - cumul;
      const std::string sensReste = reste > 0 ? "D" : reste < 0 ? "C" : "Z";
      if (std::llabs(r.centimes - std::llabs(reste)) <= 10 && sensReste == r.sens) {
        r.centimes = std::llabs(reste);
      }
    }
    out.push_back(std::move(r));
  }
  // A key of exactly 100 % in the movement's sense leaves no cent over, however many lines.
  if (pcts == Signe(1'000'000, sensM) && !out.empty()) {
    std::int64_t total = 0;
    for (const LigneRepartie& r : out) total += Signe(r.centimes, r.sens);
    Etale(
        out.size(), Signe(base, sensM) - total,
        [&](std::size_t k) -> const std::string& { return out[k].sens; },
        [&](std::size_t k) -> std::int64_t& { return out[k].centimes; });
  }
  return out;
}

std::vector<std::int64_t> RepartitSociete(const std::vector<LigneRepartie>& lignes,
                                          std::int64_t base, std::int64_t totalSociete,
                                          const std::string& sensM) {
  std::vector<std::int64_t> out;
  out.reserve(lignes.size());
  std::int64_t total = 0, totalFrancs = 0;
  for (const LigneRepartie& l : lignes) {
    out.push_back(CentimesEnFrancs(l.centimes));
    total += Signe(l.centimes, l.sens);
    totalFrancs += Signe(out.back(), l.sens);
  }
  if (total == Signe(base, sensM) && !lignes.empty()) {
    Etale(
        lignes.size(), Signe(totalSociete, sensM) - totalFrancs,
        [&](std::size_t k) -> const std::string& { return lignes[k].sens; },
        [&](std::size_t k) -> std::int64_t& { return out[k]; });
  }
  return out;
}

// ---- The table of the movement being entered ---------------------------------------------------

TableRepAna& TabRepAna() {
  static TableRepAna t;
  return t;
}

void InitRepAna() {
  TableRepAna& t = TabRepAna();
  t.lignes.assign(3, EntreeRepAna{});
  t.NbRepAna = 0;
}

void AgranditRepAna(std::int16_t n) {
  std::vector<EntreeRepAna>& l = TabRepAna().lignes;
  std::size_t borne = l.empty() ? 0 : l.size() - 1;
  if (borne < 2) borne = 2;
  while (static_cast<std::size_t>(n) + 1 > borne) borne *= 2;
  l.resize(borne + 1);  // the new entries are blank
}

namespace {

// The base of the distribution: the amount as keyed in euros, or in the company's currency.
double Base(const MouvementRep& m) { return m.DEVM == "E" ? m.MTDEVM : m.MTECRM; }

void Remplit(const std::vector<LigneRepartie>& r, bool negatif) {
  TableRepAna& t = TabRepAna();
  t.NbRepAna = 0;
  for (const LigneRepartie& l : r) {
    const std::int16_t n = static_cast<std::int16_t>(t.NbRepAna + 1);
    AgranditRepAna(n);
    EntreeRepAna& e = t.lignes[static_cast<std::size_t>(n)];
    e.CodeIAna = l.code;
    e.SensAna = l.sens;
    e.MtAna = DeCentimes(negatif ? -l.centimes : l.centimes);
    t.NbRepAna = n;
  }
  AgranditRepAna(t.NbRepAna);
}

}  // namespace

void ChargeRepAna(CgData& d, std::string& L, const MouvementRep& m) {
  BracketListService listes;
  RecordFileService rf;
  std::vector<LigneCleRep> cle;
  bool derniereGardee = true;
  while (listes.NbListe(L) > 0) {
    const std::vector<std::int32_t> e = Numeros("[" + listes.PreList(L) + "]");
    if (e.empty()) continue;
    rf.LireEnr(d.NF(CgFile::Cleana), e.front());
    if (!CodeInterneExiste(d, d.buf.CAICLE)) {
      SupprimeLigneMorte(d, e.front());
      derniereGardee = false;
      continue;
    }
    cle.push_back({d.buf.CAICLE, d.buf.SENSLIGCLE, d.buf.PCTCLE});
    derniereGardee = true;
  }
  L = "[]";
  // A negative amount is distributed as its opposite, then every line made negative again.
  const std::int64_t base = Centimes(Base(m));
  const std::vector<LigneRepartie> r =
      RepartitCle(cle, std::llabs(base), m.SENSM, m.SENSCPT, derniereGardee);
  Remplit(r, base < 0);
}

void ChargeRepAnaCle(CgData& d, const std::string& Code, const MouvementRep& m) {
  std::string l = "[]";
  BracketListService listes;
  for (std::int32_t e : LignesStockees(d, Code)) listes.AdjQList(l, std::to_string(e));
  ChargeRepAna(d, l, m);
}

bool RepAnaComplete(const MouvementRep& m) {
  const TableRepAna& t = TabRepAna();
  std::int64_t total = 0;
  for (std::int16_t i = 1; i <= t.NbRepAna; ++i) {
    const EntreeRepAna& e = t.lignes[static_cast<std::size_t>(i)];
    total += Signe(Centimes(e.MtAna), e.SensAna);
  }
  return total == Signe(Centimes(Base(m)), m.SENSM);
}

std::vector<double> MontantsSocieteRepAna(const MouvementRep& m) {
  const TableRepAna& t = TabRepAna();
  std::vector<LigneRepartie> lignes;
  bool negatif = false;
  for (std::int16_t i = 1; i <= t.NbRepAna; ++i) {
    const EntreeRepAna& e = t.lignes[static_cast<std::size_t>(i)];
    const std::int64_t c = Centimes(e.MtAna);
    negatif = negatif || c < 0;
    lignes.push_back({e.CodeIAna, e.SensAna, std::llabs(c)});
  }
  const std::int64_t base = std::llabs(Centimes(Base(m))), societe = std::llabs(Centimes(m.MTECRM));
  std::vector<double> out;
  for (std::int64_t c : RepartitSociete(lignes, base, societe, m.SENSM)) {
    out.push_back(DeCentimes(negatif ? -c : c));
  }
  return out;
}

}  // namespace ky

// Distribution keys in the file and in memory: the table of the key being edited, its load,
// write, replacement and deletion, and the 100 % rule on percentages.
//
// A Cleana record (32 bytes, 27 used):
//   1:10  key code (account number or independent key code), blank-padded
//  11:3   line number 001..040, zero-padded; numbered again from 001 at every write
//  14:2   internal analytic code (two raw bytes)
//  16:1   sense "D" or "C"
//  17:10  percentage text, left-aligned ("60", "33.3333")
//  27:1   implicit sense of the key, the same in every line
// Index Cleana: key code (10) + line number (3), so a prefix search on the padded code finds the
// lines of one key in line order, and never those of a longer code (411 / 4110).
#include <cstdlib>
#include <vector>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace cgana {

inline constexpr std::size_t kCodeCle = 10;
inline constexpr std::size_t kPct = 10;

// The records of the key `code` (padded), in line order.
std::vector<std::int32_t> LignesStockees(CgData& d, const std::string& code) {
  return layout::RecordsByPrefix(d.NBa(CgIndex::Cleana), FitLeft(code, kCodeCle));
}

bool CodeInterneExiste(CgData& d, const std::string& interne) {
  if (interne.size() != 2 || interne == "  ") return false;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Anai), interne, 0, trouve);
  return trouve;
}

// The line read last (in the Cleana fields) deleted, recorded as an anomaly: its analytic code
// no longer exists, so the key no longer totals what it did.
void SupprimeLigneMorte(CgData& d, std::int32_t e) {
  const std::string code = TrimEnd(d.buf.NCLES), ligne = d.buf.NOLIGCLE, interne = d.buf.CAICLE;
  {
    UpdateNotices notices;
    d.Supprime(CgFile::Cleana, e);
  }
  SystemFileService().Anomalie("Clé "_cp + code + " Ligne " + ligne +
                                   " : Code Analytique Interne Inconnu <" +
                                   RenduCodeInterne(interne) + ">, Ligne Supprimée"_cp,
                               "CHARGECLEANA", false);
}

namespace {

std::vector<TableCleAna>& Gardees() {
  static std::vector<TableCleAna> g;
  return g;
}

// Rounds ten-thousandths to whole hundredths, halves upwards.
std::int64_t ArrondiCentiemes(std::int64_t x) {
  std::int64_t q = (x + 50) / 100;
  if ((x + 50) % 100 != 0 && x + 50 < 0) --q;
  return q * 100;
}

void EcritLigne(CgData& d, const std::string& code, std::int16_t n, const LigneCleAna& x,
                const std::string& implicite) {
  d.Blank(CgFile::Cleana);
  d.buf.NCLES = FitLeft(code, kCodeCle);
  d.buf.NOLIGCLE = KyNbCh::FZeroDev(n, 3);
  d.buf.CAICLE = x.CodeIAna;
  d.buf.SENSLIGCLE = x.SensAna;
  d.buf.PCTCLE = FitLeft(x.PctAna, kPct);
  d.buf.SensRep = implicite;
}

}  // namespace
}  // namespace cgana

using namespace cgana;

TableCleAna& TabCleAna() {
  static TableCleAna t;
  return t;
}

void MemCleAna() { Gardees().push_back(TabCleAna()); }

void ResCleAna() {
  if (Gardees().empty()) return;
  TableCleAna& t = TabCleAna();
  const std::int16_t ligne = t.LigneCadreCle, rangs = t.RangsCadreCle;
  t = Gardees().back();
  Gardees().pop_back();
  // The frame stays where the screen now draws it.
  t.LigneCadreCle = ligne;
  t.RangsCadreCle = rangs;
}

std::int64_t PctDixMilliemes(const std::string& texte) {
  std::size_t i = 0;
  while (i < texte.size() && texte[i] == ' ') ++i;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
  std::int64_t entier = 0, fraction = 0;
  int decimales = 0;
  bool chiffre = false, cinqOuPlus = false;
  for (; i < texte.size() && texte[i] >= '0' && texte[i] <= '9'; ++i) {
    if (entier < 100'000'000'000) entier = entier * 10 + (texte[i] - '0');
    chiffre = true;
  }
  if (i < texte.size() && (texte[i] == '.' || texte[i] == ',')) {
    for (++i; i < texte.size() && texte[i] >= '0' && texte[i] <= '9'; ++i) {
      chiffre = true;
      if (decimales < 4) {
        fraction = fraction * 10 + (texte[i] - '0');
        ++decimales;
      } else if (decimales == 4) {
        cinqOuPlus = texte[i] >= '5';
        ++decimales;
      }
    }
  }
  if (!chiffre) return 0;
  for (int k = std::min(decimales, 4); k < 4; ++k) fraction *= 10;
  std::int64_t v = entier * 10000 + fraction;
  if (negatif) {
    // Halves towards plus infinity: -0.00005 becomes 0.
    v = -v;
  } else if (cinqOuPlus) {
    ++v;
  }
  return v;
}

std::int64_t ResteCleAna(const TableCleAna& t, const std::string& SensImplicite) {
  std::int64_t somme = 0;
  for (std::int16_t i = 1; i <= t.NbCleAna && i <= kMaxLignesCle; ++i) {
    const LigneCleAna& x = t.lignes[static_cast<std::size_t>(i)];
    const std::int64_t p = PctDixMilliemes(x.PctAna);
    somme = ArrondiCentiemes(x.SensAna == "D" ? somme + p : somme - p);
  }
  const std::int64_t cent = SensImplicite == "D" ? 1'000'000 : -1'000'000;
  return (cent - somme) / 100;
}

std::string StatutCleAna(std::int64_t reste, const std::string& SensImplicite) {
  std::string s = "A Répartir 100% "_cp + LibSens(SensImplicite) + "eur - ";
  if (reste == 0) return s + "Totalement Réparti"_cp;
  std::string pct;
  KyNbCh::ChaiNum(DeCentimes(std::llabs(reste)), 2, pct);
  return s + "Reste Au " + LibSens(reste > 0 ? "D" : "C") + " " + pct + "%";
}

void ChargeCleAna(CgData& d, const std::string& Code) {
  TableCleAna& t = TabCleAna();
  t.NbCleAna = 0;
  for (std::size_t i = 0; i < t.lignes.size(); ++i) t.lignes[i] = LigneCleAna{};
  RecordFileService rf;
  bool signale = false;
  for (std::int32_t e : LignesStockees(d, Code)) {
    rf.LireEnr(d.NF(CgFile::Cleana), e);
    if (!CodeInterneExiste(d, d.buf.CAICLE)) {
      SupprimeLigneMorte(d, e);
      continue;
    }
    if (t.NbCleAna >= kMaxLignesCle) {
      // Never written by these services: a damaged or foreign file. The lines past the 40th
      // stay in the file until the key is written again.
      if (!signale) {
        SystemFileService().Anomalie("Clé "_cp + TrimEnd(FitLeft(Code, kCodeCle)) +
                                         " : Plus de 40 Lignes, les Suivantes sont "
                                         "Ignorées"_cp,
                                     "CHARGECLEANA", false);
        signale = true;
      }
      continue;
    }
    LigneCleAna& x = t.lignes[static_cast<std::size_t>(++t.NbCleAna)];
    x.CodeIAna = d.buf.CAICLE;
    x.SensAna = d.buf.SENSLIGCLE;
    x.PctAna = FitLeft(d.buf.PCTCLE, kPct);
  }
}

void EnrCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite) {
  const TableCleAna& t = TabCleAna();
  for (std::int16_t n = 1; n <= t.NbCleAna && n <= kMaxLignesCle; ++n) {
    EcritLigne(d, Code, n, t.lignes[static_cast<std::size_t>(n)], SensImplicite);
    d.Cree(CgFile::Cleana);
  }
}

void SupCleAna(CgData& d, const std::string& Code) {
  for (std::int32_t e : LignesStockees(d, Code)) d.Supprime(CgFile::Cleana, e);
}

void RemplaceCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite) {
  UpdateNotices notices;
  const TableCleAna& t = TabCleAna();
  RecordFileService rf;
  // Stored lines by line number; a number out of order or repeated (a damaged file) is
  // deleted like a line beyond the table.
  std::vector<std::int32_t> stockees = LignesStockees(d, Code);
  std::vector<std::int32_t> parLigne(static_cast<std::size_t>(kMaxLignesCle) + 1, 0);
  std::vector<std::int32_t> enTrop;
  for (std::int32_t e : stockees) {
    rf.LireEnr(d.NF(CgFile::Cleana), e);
    const std::string no = d.buf.NOLIGCLE;
    int n = 0;
    if (no.size() == 3 && no.find_first_not_of("0123456789") == std::string::npos) {
      n = std::stoi(no);
    }
    if (n >= 1 && n <= t.NbCleAna && n <= kMaxLignesCle &&
        parLigne[static_cast<std::size_t>(n)] == 0) {
      parLigne[static_cast<std::size_t>(n)] = e;
    } else {
      enTrop.push_back(e);
    }
  }
  for (std::int16_t n = 1; n <= t.NbCleAna && n <= kMaxLignesCle; ++n) {
    EcritLigne(d, Code, n, t.lignes[static_cast<std::size_t>(n)], SensImplicite);
    const std::int32_t e = parLigne[static_cast<std::size_t>(n)];
    if (e != 0) {
      d.ModifieEnPlace(CgFile::Cleana, e);
    } else {
      d.Cree(CgFile::Cleana);
    }
  }
  for (std::int32_t e : enTrop) d.Supprime(CgFile::Cleana, e);
}

}  // namespace ky

// The lettering table: loading an account's movements (LetLect), writing their lettering back
// (EcrLettrage), and the codes that stand for lettering dates.
//
// The movement record (Ecrit, 128 bytes) as lettering reads it, offsets from 0:
//   20  3  movement date (stored day number, base 256, most significant first)
//   28  3  lettering date, 3 blanks when not lettered
//   34  3  due or value date
//   49  1  sense "D" / "C"
//   51  8  amount (MKD)
//   59 15  first piece number
//   89  3  partial-lettering date, 3 blanks when none
// The account index Ecrcpt holds "O" + account (10) + date (3) + order (3) + movement (2): the
// movements that count on the account, in date order.
#include <cmath>
#include <unordered_set>

#include "ledger/core/CgData.h"
#include "ledger/lettering/lettering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The places of the movement's fields read and written here.
constexpr layout::Place kDate = CgPlace::DATM, kLet = CgPlace::DATLETM, kEch = CgPlace::DATEVM,
                        kSens = CgPlace::SENSM, kMt = CgPlace::MTM, kPiece = CgPlace::NOPM,
                        kLetP = CgPlace::DATLETPM;
const std::string kVide(kLet.size(), ' ');

// A record too short to hold the field gives 0, which the callers read as no date.
std::int32_t Jour(const std::string& rec, layout::Place date) {
  return rec.size() >= date.end() ? dates::Unpack(rec.substr(date.at(), date.size())) : 0;
}

bool Commence(const std::string& k, const std::string& prefix) {
  return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

void PasDEcriture(const std::string& ncpc) {
  SystemFileService().Anomalie("Pas d'Ecriture sur " + std::string(KyNbCh::FRD(ncpc)), "LETLECT",
                               false);
}

}  // namespace

std::int32_t DateMouvement(CgData& d, const std::string& ncpc, bool derniere) {
  // The account is fitted to its full width, so that a short number does not also match the longer
  // ones that begin with it.
  const std::string prefix = "O" + FitLeft(ncpc, CgLargeur::NCPC);
  KyBa ba;
  std::string k = prefix;
  if (!derniere) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    // The search from the bare prefix may land on the next account's first key when this one has
    // no movement; the prefix test turns that into 0.
    ba.RGen(d.NBa(CgIndex::Ecrcpt), k, e, st);
    if (st == StatutBa::Absent || !Commence(k, prefix)) return 0;
  } else {
    bool exist = false, infr = false;
    ba.RGenDCle(d.NBa(CgIndex::Ecrcpt), k, 0, exist, infr);
    if (!exist || !Commence(k, prefix)) return 0;
  }
  return dates::Unpack(k.substr(prefix.size(), CgLargeur::DATM));
}

std::int64_t EltLet::Signe() const {
  // Rounded rather than cut, since 0.29 * 100 falls just under 29 in binary. A credit of 12.34
  // gives -1234, and a sense other than "D" counts as credit.
  const auto c = static_cast<std::int64_t>(std::llround(MTL * 100.0));
  return SENSL == "D" ? c : -c;
}

std::string CodeRangLettrage(std::int64_t n) {
  std::string c;
  while (n > 0) {
    const std::int64_t q = n / 26;
    c.insert(c.begin(), static_cast<char>(64 + (n - 26 * q)));
    n = q;
  }
  return c;
}

std::string CodesLettrage::Code(std::int32_t D) {
  // A known date keeps its rank and a new one takes the next: dates asked for in the order X, Y, X
  // give A, B, A. The letters thus depend on the order of the calls, which RenumeroteCodes fixes.
  auto [it, nouveau] = position_.emplace(D, static_cast<std::int64_t>(ordre_.size()) + 1);
  if (nouveau) ordre_.push_back(D);
  return CodeRangLettrage(it->second);
}

void CodesLettrage::Vide() {
  // Both go together, because a new rank is taken from the size of the ordered list.
  ordre_.clear();
  position_.clear();
}

void CodeLettrage(std::int32_t D, std::string& L, std::string& C) {
  BracketListService bl;
  const std::string cle = std::to_string(D);
  std::int32_t n = bl.PosListe(L, cle);
  if (n == 0) {
    // A new date is added at the end of the caller's list, so its rank is the new length. The
    // caller must pass the same list again to get the same letters.
    bl.AdjQList(L, cle);
    n = bl.NbListe(L);
  }
  C = CodeRangLettrage(n);
}

bool TableLettrage::DansPlus(std::int32_t i) const {
  for (std::int32_t x : ListePlus) {
    if (x == i) return true;
  }
  return false;
}

bool TableLettrage::DansJustif(std::int32_t i) const {
  for (std::int32_t x : ListeJustif) {
    if (x == i) return true;
  }
  return false;
}

// The account number and its record number are not reset here; LetLect sets both right after its
// call.
void TableLettrage::Vide() {
  elements.clear();
  lettrageLu.clear();
  SoldePartiel = 0;
  ListePlus.clear();
  ListeJustif.clear();
  lettresNonChargees.clear();
}

TableLettrage& TabLet() {
  static TableLettrage t;
  return t;
}

void LetLect(CgData& d, TableLettrage& t, bool ModLet, bool AnuLet, std::int32_t& DateDeb,
             std::int32_t& DateFin) {
  const std::string ncpc = FitLeft(d.buf.NCPC, CgLargeur::NCPC);
  const std::string prefix = "O" + ncpc;
  t.Vide();
  t.compte = ncpc;
  {
    KyBa ba;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Lect(d.NBa(CgIndex::Pc), ncpc, e, st);
    // 0 stands for an account not found, and EcrLettrage then leaves the account record alone.
    t.noEnrPc = st == 0 ? e : 0;
  }
  // A bound given as 0 is replaced by the account's first or last movement date, and the caller
  // gets the dates found.
  if (DateDeb == 0) {
    DateDeb = DateMouvement(d, ncpc, false);
    if (DateDeb == 0) PasDEcriture(ncpc);
  }
  if (DateFin == 0) {
    DateFin = DateMouvement(d, ncpc, true);
    if (DateFin == 0) PasDEcriture(ncpc);
  }
  if (DateDeb == 0 || DateFin == 0) return;  // no movement: the table stays empty

  auto dansPeriode = [&](std::int32_t j) { return j >= DateDeb && j <= DateFin; };
  KyBa ba;
  RecordFileService rf;
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  // The index is in date order inside the account: the walk starts at the first date of the
  // period and stops after its last.
  std::string k = prefix + dates::Pack(DateDeb);
  std::int32_t e = 0;
  std::int16_t st = 0;
  t.elements.reserve(100);
  for (ba.RGen(d.NBa(CgIndex::Ecrcpt), k, e, st); st != StatutBa::Absent && Commence(k, prefix);
       ba.Suiv(d.NBa(CgIndex::Ecrcpt), k, e, st)) {
    if (dates::Unpack(k.substr(prefix.size(), CgLargeur::DATM)) > DateFin) break;
    std::string rec;
    rf.LireFichier(nf, e, rec);
    // The partial date is the furthest field read, so this one length test covers the others.
    if (rec.size() < kLetP.end()) continue;
    const std::int32_t dj = Jour(rec, kDate);
    if (!dansPeriode(dj)) continue;
    std::int32_t l = Jour(rec, kLet);
    std::int32_t p = Jour(rec, kLetP);
    // The date as read, before AnuLet may clear it; it goes to lettrageLu beside the element.
    const std::int32_t lu = l;
    if (l != 0) {
      if (dansPeriode(l) && !ModLet) {
        // The line is left out but still uses up a letter on the list. It is noted with the index
        // the next loaded element will take: after two elements, 3.
        t.lettresNonChargees.emplace_back(static_cast<std::int32_t>(t.elements.size()) + 1, l);
      }
      // A line lettered on a date outside the period stays out even when ModLet is set.
      if (!dansPeriode(l) || !ModLet) continue;
      // Cleared in the table only; the record changes when EcrLettrage finds that its date differs
      // from the element's.
      if (AnuLet) l = 0;
    }
    const double mt = KyNbCh::FA(KyNbCh::CVD(kMt.In(rec)), 2);
    const std::string sens = rec.substr(kSens.at(), kSens.size());
    if (p != 0) {
      if (!dansPeriode(p)) continue;
      if (!ModLet) {
        // Without ModLet, partial lines are summed instead of loaded: a debit of 100.00 and a
        // credit of 30.00 leave 70.00. Those partially lettered outside the period are not
        // counted.
        t.SoldePartiel = KyNbCh::FA(t.SoldePartiel + (sens == "D" ? mt : -mt), 2);
        continue;
      }
      if (AnuLet) p = 0;
    }
    EltLet x;
    x.NOENRL = e;
    x.DATL = dj;
    x.DATEVL = Jour(rec, kEch);
    x.NOPL = rec.substr(kPiece.at(), kPiece.size());
    x.SENSL = sens;
    x.MTL = mt;
    x.DATLETL = l;
    x.DATLETPL = p;
    t.elements.push_back(std::move(x));
    // Pushed along with the element, so that both vectors keep the same indexes.
    t.lettrageLu.push_back(lu);
  }
  t.elements.shrink_to_fit();
}

void EcrLettrage(CgData& d, TableLettrage& t) {
  RecordFileService rf;
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  std::unordered_set<std::int32_t> rompus;  // lettering dates of groups that lost a member
  std::unordered_set<std::int32_t> charges;
  for (const EltLet& x : t.elements) {
    // Noted before any skip, so the second pass leaves every loaded movement alone.
    charges.insert(x.NOENRL);
    std::string rec;
    rf.LireFichier(nf, x.NOENRL, rec);
    if (rec.size() < kLetP.end() || EstSupprime(rec)) continue;
    const std::int32_t avant = Jour(rec, kLet);
    // A line that lost its lettering or moved to another date breaks its old group.
    if (avant != 0 && avant != x.DATLETL) rompus.insert(avant);
    const std::string let = x.DATLETL != 0 ? dates::Pack(x.DATLETL) : kVide;
    // Full lettering wins: the partial date is blanked on a lettered line.
    const std::string partiel = x.DATLETPL != 0 && x.DATLETL == 0 ? dates::Pack(x.DATLETPL) : kVide;
    // A record that already holds both values is not written again.
    if (rec.compare(kLet.at(), kLet.size(), let) == 0 &&
        rec.compare(kLetP.at(), kLetP.size(), partiel) == 0)
      continue;
    rec.replace(kLet.at(), kLet.size(), let);
    rec.replace(kLetP.at(), kLetP.size(), partiel);
    rf.EcrireFichier(nf, x.NOENRL, rec);
  }
  if (!rompus.empty()) {
    // A group is every movement of the account with its date: the members that were not loaded
    // (dated outside the period) leave the group with the others.
    KyBa ba;
    const std::string prefix = "O" + t.compte;
    std::string k = prefix;
    std::int32_t e = 0;
    std::int16_t st = 0;
    // The walk covers the whole account, without date bounds. Blanking the lettering date does not
    // disturb it, as that date is not part of the index key.
    for (ba.RGen(d.NBa(CgIndex::Ecrcpt), k, e, st); st != StatutBa::Absent && Commence(k, prefix);
         ba.Suiv(d.NBa(CgIndex::Ecrcpt), k, e, st)) {
      // Loaded lines already hold their final state; one lettered again on a broken group's date
      // would otherwise be blanked.
      if (charges.count(e) != 0) continue;
      std::string rec;
      rf.LireFichier(nf, e, rec);
      if (rec.size() < kLetP.end() || rompus.count(Jour(rec, kLet)) == 0) continue;
      rec.replace(kLet.at(), kLet.size(), kVide);
      rf.EcrireFichier(nf, e, rec);
    }
  }
  if (t.noEnrPc != 0) {
    std::string pc;
    rf.LireFichier(d.NF(CgFile::Pc), t.noEnrPc, pc);
    constexpr layout::Place number = CgPlace::NCPC, lettered = CgPlace::LETFAITPC;
    // The record must still carry this account's number before its flag is set.
    if (pc.size() > lettered.at() && pc.compare(number.at(), number.size(), t.compte) == 0) {
      if (pc[lettered.at()] != 'O') {
        pc[lettered.at()] = 'O';
        rf.EcrireFichier(d.NF(CgFile::Pc), t.noEnrPc, pc);
      }
      // The buffers may hold another account by now, and follow only when they show this one.
      if (FitLeft(d.buf.NCPC, CgLargeur::NCPC) == t.compte) d.buf.LETFAITPC = "O";
    }
  }
}

void RenumeroteCodes(TableLettrage& t) {
  t.ListeCodesLet.Vide();
  std::size_t h = 0;
  const auto& hors = t.lettresNonChargees;
  // One turn past the last element takes in the left-out lines noted after it. A left-out line
  // noted at index 1 gets its letter before element 1, so A goes to its date and B to that of
  // element 1 if it differs.
  for (std::int32_t i = 1; i <= t.NbLet() + 1; ++i) {
    for (; h < hors.size() && hors[h].first <= i; ++h) t.ListeCodesLet.Code(hors[h].second);
    if (i <= t.NbLet() && t[i].DATLETL != 0) t.ListeCodesLet.Code(t[i].DATLETL);
  }
}

std::string CodeAffLet(TableLettrage& t, std::int32_t I) {
  const EltLet& x = t[I];
  std::string c;
  if (x.DATLETL != 0) {
    c = t.ListeCodesLet.Code(x.DATLETL);
  } else if (x.DATLETPL != 0) {
    c = "/";
  }
  // The tests run from weakest to strongest: "*" replaces "+", and either replaces the letters or
  // "/".
  if (t.DansPlus(I)) c = "+";
  if (t.DansJustif(I)) c = "*";
  return c;
}

}  // namespace ky

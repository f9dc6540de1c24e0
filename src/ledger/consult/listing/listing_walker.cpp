// The walk over one account's movements or monthly totals, its brought-forward balance, its
// lettering filter and its grouped orders.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "ledger/consult/listing/listing.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Lists one account's movements or monthly totals as printed or spreadsheet lines. Run settles the
// options, then goes through the history months, the brought-forward balance, the walk, the
// grouped orders, the partial lettering line and the total, and a user's abandon skips the steps
// left. Walk reads records through an index, or from the letter's list, into the CgData buffers;
// it prints them at once or files them in GroupesMvt for Groupes to print. Those buffers are
// shared and overwritten by each read, so values needed later are copied first. The account's own
// record must already be in them when Run starts.
const std::string kZero = KyNbCh::MKD(0);
const std::string kDateVide(CgPlace::DATM.size(), ' ');

bool Blanc(std::string_view v) { return KyNbCh::FRD(v).empty(); }

// Analytic codes are two raw bytes: only blanks mean "no code".
bool SansCode(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

// A field's bytes in a record (or key) text that holds them.
std::string Bytes(const std::string& text, layout::Place f) {
  // substr throws when the field starts past the end of the text and gives a short field when the
  // text ends inside it, so the raw-record readers below test the length first.
  return text.substr(f.at(), f.size());
}

// Whether a movement record is one of the account's (blank-padded to its width).
bool DuCompte(const std::string& rec, const std::string& compte) {
  constexpr layout::Place ncm = CgPlace::NCM;
  // The length test comes first because compare throws on a record that ends before the field. A
  // compte not padded to the full width never matches, since the lengths differ.
  return rec.size() >= ncm.end() && rec.compare(ncm.at(), ncm.size(), compte) == 0;
}

bool Commence(const std::string& k, const std::string& prefix) {
  return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

// A result of 0 is treated as "no date" by the lettering tests below.
std::int32_t Jour(const std::string& stored) { return dates::Unpack(stored); }

// Last day of a month given by its "YYYY" and "MM" texts.
std::int32_t FinDuMois(const std::string& annee, const std::string& mois) {
  const int y = std::atoi(annee.c_str()), m = std::atoi(mois.c_str());
  // Takes the first day of the next month and steps back one day, which handles month lengths and
  // leap years. Month 12 of 2023 becomes 1 January 2024, less one day: 31 December 2023. The
  // result is 0 when no day number can be made.
  const int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
  const auto n = dates::DayNumber(ny, nm, 1);
  return n ? *n - 1 : 0;
}

// "YYYY" + "MM" of a date text.
std::string AnneeMois(const std::string& date) {
  const auto n = dates::Parse(date, false);
  // With an empty result the start keys built from it shrink to their bare prefix, so the walk
  // begins at the first month held for the account.
  if (!n) return {};
  const auto ymd = dates::FromDayNumber(*n);
  if (!ymd) return {};
  std::string r = std::to_string(ymd->y);
  r.resize(4, '0');
  r += (ymd->m < 10 ? "0" : "") + std::to_string(ymd->m);
  return r;
}

// A position in an index, the keys sharing a prefix (the account).
struct Curseur {
  Curseur(std::int16_t nba, std::string prefix) : nba_(nba), prefix_(std::move(prefix)) {}
  bool Debut(const std::string& cle) {
    // k is both the key sought and the key found: RGen and Suiv overwrite it, along with the
    // record number e.
    k = cle;
    ba_.RGen(nba_, k, e, st_);
    return Ok();
  }
  bool Suiv() {
    ba_.Suiv(nba_, k, e, st_);
    return Ok();
  }
  // Moving through the index runs on into the next account's keys, so the prefix test is what ends
  // a walk, besides the end of the index.
  bool Ok() const { return st_ != StatutBa::Absent && Commence(k, prefix_); }
  // The keys that belong to the walk from now on.
  void Prefixe(std::string p) { prefix_ = std::move(p); }
  // Key and record number last reached. In the letter extract Walk sets e itself from the list and
  // the index is not used.
  std::string k;
  std::int32_t e = 0;

 private:
  KyBa ba_;
  std::int16_t nba_;
  std::string prefix_;
  std::int16_t st_ = 0;
};

// The line of the movement in the Ecrit buffers, amounts put in their columns.
LigneCpt LigneMouvement(CgData& d) {
  const CgBuffers& b = d.buf;
  LigneCpt l;
  l.CodeAna = b.CAIM;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, l.Ordre, l.Mvt);
  l.Date = b.DATM;
  l.Journal = b.CODJAM;
  l.NatureDoc = b.CODNATM;
  l.Piece1 = b.NOPM;
  l.Piece2 = b.ANOPM;
  l.Libelles = ListeLibEcr(d);
  l.Echeance = b.DATEVM;
  // The stored amount goes unchanged into one column and a packed zero into the other; a side
  // other than "D" counts as credit.
  const bool debit = b.SENSM == "D";
  l.Debit = debit ? b.MTM : kZero;
  l.Credit = debit ? kZero : b.MTM;
  l.DeviseSaisie = b.DEVM;
  l.Sens = b.SENSM;
  l.MontantSaisi = b.MTDEVM;
  return l;
}

// A line dated `jour` carrying a signed amount (debit positive).
LigneCpt LigneSolde(std::int32_t jour, double solde, const std::string& libelles) {
  LigneCpt l;
  l.Gras = true;
  l.Date = dates::Pack(jour);
  // One column takes the absolute amount and the other zero: a balance of -250.00 gives debit 0
  // and credit 250.00.
  l.Debit = KyNbCh::MKD(solde > 0 ? solde : 0);
  l.Credit = KyNbCh::MKD(solde < 0 ? -solde : 0);
  l.Libelles = libelles;
  return l;
}

// Holds the state of one account's listing. Methods that return false mean the user abandoned, and
// Run then prints nothing more for the account.
class Parcours {
 public:
  Parcours(CgData& d, SortieCpt& s, OptionsMvtCpt& o) : d_(d), s_(s), o_(o) {}

  void Run(bool& CadreOuvert, double& TotDebit, double& TotCredit);

 private:
  bool Abandon() { return s_.Abandon(); }
  // The caller chooses which balances the line goes with: the account's or a group's for solde,
  // the section's or a throwaway variable for section.
  void Imprime(LigneCpt& l, double& solde, double& section) {
    l.Courrier = o_.Courrier;
    l.ControlePage = o_.ControlePage;
    l.LigneLimite = o_.LigneLimite;
    l.LigneReprise = o_.LigneReprise;
    EdtLigneCpt(d_, s_, l, solde, section, e_);
  }
  bool Historique();
  bool Walk();
  // Analytic sections: opens the next section of the selection (its brought-forward line, the
  // cursor on its first record); true when positioned on a record of the section.
  bool CodeAnaSuivant(Curseur& c, const std::function<bool(bool)>& lit);
  // Closes the current section: its subtotal when it printed lines and more than one code is
  // selected.
  void SousTotalAna();
  bool Groupes();
  // The line of the movements partially lettered in the period, when their balance is not nil.
  void LignePartiel();
  void TotalCpt(double& TotDebit, double& TotCredit);

  CgData& d_;
  SortieCpt& s_;
  // The caller's own options, held by reference: Run may change MENS, LCodesAna, AnaSep and
  // REGROUPANA, and the changes remain after the call.
  OptionsMvtCpt& o_;
  BracketListService bl_;
  DateService ds_;
  // Handed to EdtLigneCpt with each line; TotalCpt reads the column totals and the euro balance
  // back from it.
  EtatCpt e_;
  std::string compte_;
  bool piece_ = false;
  double soldeProg_ = 0, totalAna_ = 0;
  // sectionAna_ says that the open section has printed a line, so its subtotal is still due.
  bool anaSep_ = false, sectionAna_ = false;
  std::string lCodes_ = "[]", codeAna_ = "  ";  // codes still to open, the current one
  std::int32_t nbCodesAna_ = 0;
  // First and last day of the period as day numbers, both included.
  std::int32_t j1_ = 0, j2_ = 0;
  // Filled by FiltreLettrage as the walk drops partially lettered movements, then printed by
  // LignePartiel.
  LettragePartiel partiel_;
  CodesLettrage codes_;
  GroupesMvt groupes_;
};

// Prints one line for each history month kept, from the month of DATDH on. These lines start the
// running balance from zero.
bool Parcours::Historique() {
  const std::int32_t h1 = ds_.DateTexteNo(o_.DATDH), h2 = ds_.DateTexteNo(o_.DATFH);
  soldeProg_ = 0;
  e_.SoldeEuro = 0;
  e_.MvtEuro = false;
  Curseur c(d_.NBa(CgIndex::Pch), compte_);
  const bool tous = o_.LCodesAna == "[]" || d_.buf.CPTANA != "O";
  for (bool ok = c.Debut(compte_ + AnneeMois(o_.DATDH)); ok; ok = c.Suiv()) {
    d_.Lire(CgFile::Pch, c.e);
    const CgBuffers& b = d_.buf;
    const std::int32_t fin = FinDuMois(b.ANNEEPCM, b.MOISPCM);
    // A month is judged by its last day. With a range from 15/01 to 15/03, January (31/01) is kept
    // whole and March (31/03) is left out.
    if (fin < h1 || fin > h2) continue;
    if (!tous && !bl_.DansList(o_.LCodesAna, b.CAIPCM)) continue;
    LigneCpt l;
    l.CodeAna = b.CAIPCM;
    l.Date = dates::Pack(fin);
    l.Debit = b.DEBITPCM;
    l.Credit = b.CREDITPCM;
    l.Libelles = "[Total Mensuel Historique " + b.MOISPCM + "/" + b.ANNEEPCM + "]";
    l.SOLDEPROG = o_.SOLDEPROG;
    double scratch = 0;
    Imprime(l, soldeProg_, scratch);
    if (Abandon()) return false;
  }
  // A blank line sets the history apart from what follows, but only if something was printed; a
  // spreadsheet gets none.
  if (e_.CadreOuvert && !s_.Tableur()) s_.LignesVides(1);
  return true;
}

// Goes through the records in index order, printing or filing those kept. Returns true when the
// records run out, even if there were none, and false on abandon.
bool Parcours::Walk() {
  const std::int16_t nf = d_.NF(CgFile::Ecrit);
  RecordFileService rf;
  const bool groupe = piece_ || o_.ELetr;
  // With sections by code, the index prefix already holds the code, so the list test is not
  // needed.
  const bool tous = d_.buf.CPTANA != "O" || o_.LCodesAna == "[]" || o_.AnaSep;
  std::size_t suivant = 0;  // letter extract: next record of the list
  const std::string prefixe = o_.MENS ? compte_ : "O" + compte_;
  // The Pcma and Ecrca keys put the analytic code before the account, so one section's records are
  // contiguous; Pcm and Ecrcpt put the account first.
  const CgIndex index = anaSep_ ? (o_.MENS ? CgIndex::Pcma : CgIndex::Ecrca)
                                : (o_.MENS ? CgIndex::Pcm : CgIndex::Ecrcpt);
  Curseur c(d_.NBa(index), prefixe);
  std::int32_t jour = 0;

  // Reads the current record into the buffers; false when the walk is over.
  const std::function<bool(bool)> lit = [&](bool ok) {
    // Takes the cursor's result, so that moving and reading go together as lit(c.Suiv()). It sets
    // jour along with the buffers, because the loop tests the date before using the record.
    if (!ok) return false;
    if (o_.MENS) {
      d_.Lire(CgFile::Pcm, c.e);
      jour = FinDuMois(d_.buf.ANNEEPCM, d_.buf.MOISPCM);
    } else {
      d_.Lire(CgFile::Ecrit, c.e);
      jour = Jour(d_.buf.DATM);
    }
    return true;
  };
  auto courrier = [&]() {
    if (suivant >= o_.LMvtCourrier.size()) return false;
    c.e = o_.LMvtCourrier[suivant++];
    std::string rec;
    rf.LireFichier(nf, c.e, rec);
    // The raw record is checked before the buffers are touched. The first record of another
    // account, or one too short, ends the extract instead of being skipped.
    if (!DuCompte(rec, compte_)) return false;
    return lit(true);
  };
  bool trouve = false;
  groupes_.Vide();
  codes_.Vide();
  // The start key sets the lower end of the period, so the loop tests only the upper end. For
  // monthly totals, a start of 15/03 begins with the whole of March, while an end of 15/03 stops
  // before it, as March is dated 31/03. The letter's list has no date test.
  if (o_.Courrier)
    trouve = courrier();
  else if (anaSep_)
    trouve = CodeAnaSuivant(c, lit);
  else if (o_.MENS)
    trouve = lit(c.Debut(compte_ + AnneeMois(o_.DATD)));
  else
    trouve = lit(c.Debut(prefixe + dates::Pack(j1_)));
  bool avance = true;  // whether the next record is still to be reached
  while (trouve) {
    avance = true;
    if (!o_.Courrier && jour > j2_) {
      // Keys are in date order within the prefix, so nothing after this record can fall back
      // inside the period.
      if (!anaSep_) break;
      // The rest of this code lies after the period: the next section.
      SousTotalAna();
      trouve = CodeAnaSuivant(c, lit);
      continue;
    }
    const CgBuffers& b = d_.buf;
    bool retenu = tous || bl_.DansList(o_.LCodesAna, o_.MENS ? b.CAIPCM : b.CAIM);
    // Drops a month without activity. One whose debit and credit are equal but not nil is still
    // printed.
    if (retenu && o_.MENS && b.DEBITPCM == kZero && b.CREDITPCM == kZero) retenu = false;
    std::string codeLet;
    // Besides clearing retenu, this may add the movement to partiel_, so it must run once per
    // record during the walk.
    FiltreLettrage(d_, retenu, o_.MENS, o_.Courrier, o_.LET, j1_, j2_, codes_, codeLet, partiel_);
    if (groupe) {
      if (retenu) {
        // The buffers must still hold record c.e here, because the document key is built from
        // them.
        if (piece_)
          ClasseParPiece(d_, c.e, groupes_);
        else
          ClasseParLettrage(codeLet, c.e, groupes_);
      }
    } else if (retenu) {
      // Movements without an analytic code are not merged, nor are those of a letter extract.
      const bool fusion = o_.REGROUPANA && !o_.Courrier && !SansCode(o_.MENS ? b.CAIPCM : b.CAIM);
      LigneCpt l;
      if (!o_.MENS) {
        l = LigneMouvement(d_);
        l.CodeLet = codeLet;
        if (fusion) {
          // b refers to the buffers that lit overwrites, so the group's identity and side are
          // copied before reading on.
          const std::string premier = b.CAIM, date = b.DATM, ordre = b.ORDM;
          const std::string sens = b.SENSM;
          double debit = KyNbCh::CVD(l.Debit), credit = KyNbCh::CVD(l.Credit);
          bool regroupe = false;
          // Merges the following records that share the date and order. Debits of 100 under code
          // "01" and 50 under "02" make one line of 150, marked Regroupe; with the same code twice
          // the amounts are added without the mark. trouve keeps the last read's result for the
          // outer loop.
          while ((trouve = lit(c.Suiv())) && d_.buf.DATM == date && d_.buf.ORDM == ordre) {
            const double mt = KyNbCh::CVD(d_.buf.MTM);
            if (d_.buf.SENSM == "D")
              debit = KyNbCh::FA(debit + mt, 2);
            else
              credit = KyNbCh::FA(credit + mt, 2);
            if (d_.buf.CAIM != premier) regroupe = true;
            // The descriptive fields end up being those of the last movement merged.
            l.CodeAna = d_.buf.CAIM;
            l.Journal = d_.buf.CODJAM;
            l.NatureDoc = d_.buf.CODNATM;
            l.Piece1 = d_.buf.NOPM;
            l.Piece2 = d_.buf.ANOPM;
            l.Echeance = d_.buf.DATEVM;
            l.DeviseSaisie = d_.buf.DEVM;
            l.MontantSaisi = d_.buf.MTDEVM;
          }
          avance = false;  // the cursor already stands on the record after the group
          l.Debit = KyNbCh::MKD(debit);
          l.Credit = KyNbCh::MKD(credit);
          l.Regroupe = regroupe;
          l.Sens = sens;
          // Across several codes, one movement's currency, side and entered amount would not
          // describe the merged line, so they are blanked.
          if (regroupe) {
            l.DeviseSaisie.clear();
            l.Sens = "Z";
            l.MontantSaisi = kZero;
          }
        }
      } else {
        const std::string annee = b.ANNEEPCM, mois = b.MOISPCM, premier = b.CAIPCM;
        l.CodeAna = premier;
        l.Date = dates::Pack(jour);
        l.Libelles = "[Total Mensuel " + mois + "/" + annee + "]";
        double debit = KyNbCh::CVD(b.DEBITPCM), credit = KyNbCh::CVD(b.CREDITPCM);
        if (fusion) {
          bool regroupe = false;
          // Same merging for monthly totals: one line per year and month, with debits and credits
          // added separately and the last code shown.
          while ((trouve = lit(c.Suiv())) && d_.buf.ANNEEPCM == annee && d_.buf.MOISPCM == mois) {
            debit = KyNbCh::FA(debit + KyNbCh::CVD(d_.buf.DEBITPCM), 2);
            credit = KyNbCh::FA(credit + KyNbCh::CVD(d_.buf.CREDITPCM), 2);
            if (d_.buf.CAIPCM != premier) regroupe = true;
            l.CodeAna = d_.buf.CAIPCM;
          }
          avance = false;
          l.Regroupe = regroupe;
        }
        l.Debit = KyNbCh::MKD(debit);
        l.Credit = KyNbCh::MKD(credit);
      }
      l.SOLDEPROG = o_.SOLDEPROG;
      Imprime(l, soldeProg_, totalAna_);
      if (Abandon()) return false;
      if (anaSep_) sectionAna_ = true;
    }
    // Skipped after a merge: moving again would lose the record already read.
    if (avance) trouve = o_.Courrier ? courrier() : lit(c.Suiv());
    // Running out of records ends one section, not the walk, which goes on while CodeAnaSuivant
    // finds another code.
    if (!trouve && anaSep_) {
      // The last record of this code: the next section.
      SousTotalAna();
      trouve = CodeAnaSuivant(c, lit);
    }
  }
  return true;
}

// Takes codes off lCodes_ until one has a record or a brought-forward balance. False means the
// list is used up.
bool Parcours::CodeAnaSuivant(Curseur& c, const std::function<bool(bool)>& lit) {
  for (;;) {
    bool trouve = false;
    double solde = 0;
    std::string lib;
    while (lCodes_ != "[]" && !trouve && KyNbCh::Zero(solde, 2)) {
      // PremList takes the first code off the list; the loop ends because lCodes_ shrinks to "[]".
      bl_.PremList(lCodes_, codeAna_);
      if (o_.SOLDANT) {
        CalSoldeAnt(d_, o_.MENS, o_.DATD, o_.DATF, "[]", o_.LET, true, codeAna_, solde, lib);
      }
      // The records of the section: the code's keys of this account.
      const std::string prefixe = o_.MENS ? codeAna_ + compte_ : "O" + codeAna_ + compte_;
      // The code is part of the key prefix, so the cursor must be given the new prefix before it
      // is placed, or Ok would refuse the section's first key.
      c.Prefixe(prefixe);
      // The section's first record is read after the balance is worked out, and Walk uses it from
      // the buffers on return.
      trouve = lit(c.Debut(prefixe + (o_.MENS ? AnneeMois(o_.DATD) : dates::Pack(j1_))));
    }
    totalAna_ = 0;
    sectionAna_ = false;
    // Without a balance to print, either a record was found or no codes are left, and trouve tells
    // which.
    if (KyNbCh::Zero(solde, 2)) return trouve;
    LigneCpt l = LigneSolde(j1_ - 1, solde, lib);
    l.CodeAna = codeAna_;
    l.SOLDEPROG = o_.SOLDEPROG;
    Imprime(l, soldeProg_, totalAna_);
    sectionAna_ = true;
    if (trouve) return true;
    // A code with a brought-forward balance and nothing in the period: its line and subtotal.
    SousTotalAna();
  }
}

void Parcours::SousTotalAna() {
  // The flag is cleared after each call, so a repeated call, such as the one in TotalCpt, does not
  // print the subtotal twice.
  if (sectionAna_ && !s_.Tableur() && nbCodesAna_ > 1) s_.SousTotal(d_, codeAna_, totalAna_);
  sectionAna_ = false;
}

// Prints the filed movements group by group, reading each record again by its number. Each group
// has its own balance, so soldeProg_ is left alone.
bool Parcours::Groupes() {
  const auto ordre = groupes_.Ordonnes();
  // Forgets the codes given during the walk, so that they are given afresh as the sorted groups
  // are read.
  codes_.Vide();
  for (std::size_t g = 0; g < ordre.size(); ++g) {
    const auto& enr = *ordre[g];
    double solde = 0;
    for (std::size_t i = 0; i < enr.size(); ++i) {
      d_.Lire(CgFile::Ecrit, enr[i]);
      bool retenu = true;
      std::string codeLet;
      // Called again for the code to show. Movements that would feed partiel_ were dropped in the
      // walk and never filed, so nothing is added twice.
      FiltreLettrage(d_, retenu, false, false, o_.LET, j1_, j2_, codes_, codeLet, partiel_);
      LigneCpt l = LigneMouvement(d_);
      l.CodeAna = "  ";
      l.CodeLet = codeLet;
      // The running balance is asked for on the group's last line only, where it is the balance of
      // the whole group.
      l.SOLDEPROG = i + 1 == enr.size();
      l.ColonnesSolde = true;
      l.DeviseSaisie.clear();
      l.Sens = "Z";
      l.MontantSaisi = kZero;
      double scratch = 0;
      Imprime(l, solde, scratch);
      if (Abandon()) return false;
    }
    if (g + 1 < ordre.size() && !s_.Tableur()) s_.LignesVides(2);
  }
  return true;
}

void Parcours::LignePartiel() {
  // Also covers the case where no movement was partially lettered: the balance is nil and the
  // dates are still empty.
  if (!KyNbCh::Zero(partiel_.Solde, 2)) {
    LigneCpt l = LigneSolde(ds_.DateTexteNo(partiel_.Fin), partiel_.Solde,
                            "[LETTRAGE PARTIEL DU " + ds_.DateCourte(partiel_.Deb) + " AU " +
                                ds_.DateCourte(partiel_.Fin) + "]");
    l.SOLDEPROG = o_.SOLDEPROG;
    double scratch = 0;
    Imprime(l, soldeProg_, scratch);
  }
}

void Parcours::TotalCpt(double& TotDebit, double& TotCredit) {
  // When no line was printed there is no total, and the caller's totals keep the zeros set by Run.
  if (!e_.CadreOuvert) return;
  if (anaSep_) SousTotalAna();
  TotDebit = e_.ColDebit;
  TotCredit = e_.ColCredit;
  // Worked out from the column totals, not from the running balance, which the grouped orders do
  // not update.
  soldeProg_ = KyNbCh::FA(TotDebit - TotCredit, 2);
  TotalCptLigne t;
  t.TotDebit = TotDebit;
  t.TotCredit = TotCredit;
  t.SoldeProg = soldeProg_;
  t.SOLDEPROG = o_.SOLDEPROG;
  if (e_.MvtEuro) {
    std::string e;
    KyNbCh::FormNum(std::fabs(e_.SoldeEuro), 2, 16, true, e);
    // A nil euro balance has no side, so its number stands without a debit or credit mark.
    if (e_.SoldeEuro != 0) {
      e = SensMt(e_.SoldeEuro) + " " + TrimStart(e);
    }
    t.Euro = "( " + e + " Solde Mvts en € )"_cp;
  }
  s_.Total(d_, t);
}

void Parcours::Run(bool& CadreOuvert, double& TotDebit, double& TotCredit) {
  CadreOuvert = false;
  TotDebit = TotCredit = 0;
  e_ = EtatCpt{};
  e_.EDTCOMPC = o_.EDTCOMPC;
  piece_ = o_.Mode == "P";
  // Padded to the key width, since it serves as a key prefix and is compared with whole fields.
  compte_ = FitLeft(d_.buf.NCPC, CgLargeur::NCPC);
  const bool titre = d_.buf.CPTIT == "O";
  bool fini = false;
  // An account with this flag is listed by monthly totals only. The grouped orders need movements,
  // so with them nothing is printed for it.
  if (titre) {
    if (o_.ELetr || piece_) fini = true;
    o_.MENS = true;
  }
  if (!fini) {
    // Analytic selection, sections and merging survive only for an account whose CPTANA is not "N"
    // and outside the grouped orders. This must come before the options are copied into the
    // members below.
    if (!(d_.buf.CPTANA != "N" && !piece_ && !o_.ELetr)) {
      o_.LCodesAna = "[]";
      o_.AnaSep = false;
      o_.REGROUPANA = false;
    }
    anaSep_ = o_.AnaSep;
    lCodes_ = o_.LCodesAna;
    nbCodesAna_ = bl_.NbListe(o_.LCodesAna);
    codeAna_ = "  ";
    sectionAna_ = false;
    j1_ = ds_.DateTexteNo(o_.DATD);
    j2_ = ds_.DateTexteNo(o_.DATF);
    // Sections by analytic code have no history months and bring forward each code's balance
    // at the head of its section.
    if (!anaSep_ && o_.His && !Historique()) fini = true;
  }
  if (!fini && !anaSep_ && o_.SOLDANT) {
    double solde = 0;
    std::string lib;
    CalSoldeAnt(d_, o_.MENS, o_.DATD, o_.DATF, o_.LCodesAna, o_.LET, o_.AnaSep, "  ", solde, lib);
    if (!KyNbCh::Zero(solde, 2)) {
      // The running balance restarts from the brought-forward amount instead of adding it to what
      // Historique left.
      soldeProg_ = 0;
      e_.SoldeEuro = 0;
      e_.MvtEuro = false;
      LigneCpt l = LigneSolde(j1_ - 1, solde, lib);
      l.ColonnesSolde = piece_;
      l.SOLDEPROG = o_.SOLDEPROG;
      double scratch = 0;
      Imprime(l, soldeProg_, scratch);
    }
  }
  if (!fini && !Walk()) fini = true;
  if (!fini && (piece_ || o_.ELetr) && !Groupes()) fini = true;
  // The partially lettered movements make one line, in the spreadsheet too: without it the
  // balances of its last lines would not be the account's.
  if (!fini) LignePartiel();
  // A spreadsheet gets no total line, so TotDebit and TotCredit stay 0 there.
  if (!fini && !s_.Tableur()) TotalCpt(TotDebit, TotCredit);
  CadreOuvert = e_.CadreOuvert;
  // Reached on every path, abandon included, so the output is told that the account is finished.
  s_.FinCompte();
}

}  // namespace

// ---- Brought-forward balance and lettering filter ---------------------------------------------

bool AnaRetenu(CgData& d, const std::string& CodeTeste, bool AnaSep, const std::string& LCodesAna,
               const std::string& CodeAna) {
  // An account without analytic codes keeps everything. With sections, the single code decides and
  // the list is ignored.
  if (d.buf.CPTANA != "O") return true;
  if (AnaSep) return CodeTeste == CodeAna;
  if (LCodesAna == "[]") return true;
  return BracketListService().DansList(LCodesAna, CodeTeste);
}

// Balance before DATD, debit positive, for the account in the buffers. An account with lettering,
// when lettered items are left out, is summed movement by movement; otherwise monthly totals cover
// the full months and movements the rest. For 15/03, the totals run up to February and the
// movements from 1 to 14 March.
void CalSoldeAnt(CgData& d, bool MENS, const std::string& DATD, const std::string& DATF,
                 const std::string& LCodesAna, bool LET, bool AnaSep, const std::string& CodeAna,
                 double& SoldeAnt, std::string& LibSoldeAnt) {
  DateService ds;
  SoldeAnt = 0;
  LibSoldeAnt = "[]";
  const std::int32_t j1 = ds.DateTexteNo(DATD), j2 = ds.DateTexteNo(DATF);
  // Monthly listings get a nil balance and the empty list "[]" as label.
  if (MENS) return;
  const std::string compte = FitLeft(d.buf.NCPC, CgLargeur::NCPC);
  const std::string prefixe = "O" + compte;
  // The movement's date in a key of the account index.
  static const layout::Place dateCle = CgDesc(CgIndex::Ecrcpt).KeyPlace(CgPlace::DATM);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  RecordFileService rf;
  std::string rec;
  // Movements from the raw records: the buffers keep the account's state.
  auto ajoute = [&](std::int32_t e, bool nonLettres) {
    rf.LireFichier(nf, e, rec);
    if (rec.size() < CgPlace::DATLETPM.end()) return;
    if (!AnaRetenu(d, Bytes(rec, CgPlace::CAIM), AnaSep, LCodesAna, CodeAna)) return;
    if (nonLettres) {
      const std::int32_t l = Jour(Bytes(rec, CgPlace::DATLETM));
      // Lettered within the period: left out of the balance. A movement lettered before or after
      // the period still counts as open.
      if (l != 0 && l >= j1 && l <= j2) return;
    }
    SoldeAnt = SommeSens(SoldeAnt, Bytes(rec, CgPlace::SENSM), KyNbCh::CVD(CgPlace::MTM.In(rec)));
  };
  if (d.buf.CPTLET == "O" && !LET) {
    Curseur c(d.NBa(CgIndex::Ecrcpt), prefixe);
    for (bool ok = c.Debut(prefixe); ok; ok = c.Suiv()) {
      // The date follows the account in the key, so the first movement on or after the start ends
      // the sum.
      if (Jour(Bytes(c.k, dateCle)) >= j1) break;
      ajoute(c.e, true);
    }
    LibSoldeAnt = "[SOLDE ANTERIEUR AU " + DATD + ",DES MOUVEMENTS NON LETTRES]";
    return;
  }
  {
    Curseur c(d.NBa(CgIndex::Pcm), compte);
    const std::int16_t nm = d.NF(CgFile::Pcm);
    for (bool ok = c.Debut(compte); ok; ok = c.Suiv()) {
      rf.LireFichier(nm, c.e, rec);
      if (rec.size() < CgPlace::CREDITPCM.end()) break;
      // Stops at the month holding the start date: its last day is on or after j1, and its total
      // would include later movements.
      if (FinDuMois(Bytes(rec, CgPlace::ANNEEPCM), Bytes(rec, CgPlace::MOISPCM)) >= j1) break;
      if (!AnaRetenu(d, Bytes(rec, CgPlace::CAIPCM), AnaSep, LCodesAna, CodeAna)) continue;
      SoldeAnt = KyNbCh::FA(KyNbCh::CVD(CgPlace::DEBITPCM.In(rec)) + SoldeAnt -
                                KyNbCh::CVD(CgPlace::CREDITPCM.In(rec)),
                            2);
    }
  }
  {
    Curseur c(d.NBa(CgIndex::Ecrcpt), prefixe);
    const auto ymd = dates::FromDayNumber(j1);
    const auto debut = ymd ? dates::DayNumber(ymd->y, ymd->m, 1) : std::nullopt;
    // Starts at the first of the month, where the monthly totals stopped. If the period itself
    // starts on the 1st, the loop ends at once.
    for (bool ok = c.Debut(prefixe + dates::Pack(debut ? *debut : j1)); ok; ok = c.Suiv()) {
      if (Jour(Bytes(c.k, dateCle)) >= j1) break;
      ajoute(c.e, false);
    }
  }
  LibSoldeAnt = "[SOLDE ANTERIEUR AU " + DATD + "]";
}

// Decides whether a movement stays and which mark it shows. With LET false, those lettered or
// partially lettered in the period are dropped, the latter being summed in partiel; with LET true
// they stay, with their code or "/".
void FiltreLettrage(CgData& d, bool& Retenu, bool MENS, bool Courrier, bool LET, std::int32_t J1,
                    std::int32_t J2, CodesLettrage& Codes, std::string& CodeLet,
                    LettragePartiel& partiel) {
  CodeLet.clear();
  // A movement already refused stops here, so the partial balance does not take in codes outside
  // the selection.
  if (d.buf.CPTLET != "O" || !Retenu || MENS || Courrier) return;
  const CgBuffers& b = d.buf;
  std::int32_t l = Jour(b.DATLETM);
  if (l < J1 || l > J2) {
    // Lettered, but outside the period: shown with this mark and otherwise handled as open.
    if (l != 0) CodeLet = "°"_cp;
    l = 0;
  }
  if (!LET && l > 0) Retenu = false;
  if (Retenu && l > 0) CodeLet = Codes.Code(l);
  // A mark already set settles the matter, so partial lettering is looked at only for movements
  // without one.
  if (!CodeLet.empty()) return;
  std::int32_t p = Jour(b.DATLETPM);
  if (p < J1 || p > J2) p = 0;
  if (!LET && p > 0) {
    Retenu = false;
    partiel.Solde = SommeSens(partiel.Solde, b.SENSM, KyNbCh::CVD(b.MTM));
    partiel.Fin = DateService().DateStockTexte(b.DATM);
    // Deb keeps the first movement date met and Fin the latest one met, in walk order.
    if (partiel.Deb.empty()) partiel.Deb = partiel.Fin;
  }
  if (Retenu && p > 0) CodeLet = "/";
}

// ---- Grouped orders ---------------------------------------------------------------------------

void GroupesMvt::Vide() {
  cles_.clear();
  enr_.clear();
  index_.clear();
}

void GroupesMvt::Classe(const std::string& cle, std::int32_t e) {
  // cles_ and enr_ grow together, and index_ gives a key's position in both. A new key gets the
  // current size, the position it is about to fill; a known key keeps its old one.
  auto [it, nouveau] = index_.try_emplace(cle, cles_.size());
  if (nouveau) {
    cles_.push_back(cle);
    enr_.emplace_back();
  }
  enr_[it->second].push_back(e);
}

// Sorts positions, not the groups themselves. The pointers returned lead into enr_, so they hold
// only until the next Classe or Vide. Within a group, records keep the order in which they were
// filed.
std::vector<const std::vector<std::int32_t>*> GroupesMvt::Ordonnes() const {
  std::vector<std::size_t> ordre(cles_.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  // Keys compared byte by byte as unsigned characters (std::string's own order).
  std::stable_sort(ordre.begin(), ordre.end(),
                   [this](std::size_t a, std::size_t b) { return cles_[a] < cles_[b]; });
  std::vector<const std::vector<std::int32_t>*> r;
  r.reserve(ordre.size());
  for (std::size_t i : ordre) r.push_back(&enr_[i]);
  return r;
}

// Chooses which of a movement's two document numbers it is grouped under. The buffers must hold
// record e.
std::string ClePiece(CgData& d, std::int32_t e) {
  const std::string p1 = FitLeft(d.buf.NOPM, CgLargeur::NOPM),
                    p2 = FitLeft(d.buf.ANOPM, CgLargeur::ANOPM);
  const std::string compte = FitLeft(d.buf.NCM, CgLargeur::NCM);
  const bool b1 = Blanc(p1), b2 = Blanc(p2);
  // Movements without a document number share one blank key, which sorts ahead of letters and
  // digits.
  if (b1 && b2) return std::string(15, ' ');
  if (b2) return p1;
  if (b1) return p2;
  // Both: the one shared with another movement of the same account.
  KyBa ba;
  RecordFileService rf;
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  auto partage = [&](const std::string& p) {
    std::string liste;
    ba.ListeHomonymeCle(d.NBa(CgIndex::Ecritp), "O" + p, liste, false);
    BracketListService bl;
    std::string rec, x;
    while (liste != "[]") {
      bl.PremList(liste, x);
      const std::int32_t n = std::atoi(x.c_str());
      // The movement finds itself under its own number, which does not make the number shared.
      if (n == e) continue;
      rf.LireFichier(nf, n, rec);
      if (DuCompte(rec, compte)) return true;
    }
    return false;
  };
  // The second number wins only when it is shared and the first is not. If both or neither are
  // shared, the first is kept.
  if (!partage(p1) && partage(p2)) return p2;
  return p1;
}

void ClasseParPiece(CgData& d, std::int32_t e, GroupesMvt& g) { g.Classe(ClePiece(d, e), e); }

void ClasseParLettrage(const std::string& CodeLet, std::int32_t e, GroupesMvt& g) {
  const std::string code(KyNbCh::FRD(CodeLet));
  // Byte 255 sorts the unlettered movements after every code.
  g.Classe(code.empty() ? std::string(1, static_cast<char>(0xFF)) : FitLeft(code, 4), e);
}

void EdtMvtCpt(CgData& d, SortieCpt& s, OptionsMvtCpt& o, bool& CadreOuvert, double& TotDebit,
               double& TotCredit) {
  // A new Parcours for each call, so balances, codes and groups do not carry over from one account
  // to the next.
  Parcours(d, s, o).Run(CadreOuvert, TotDebit, TotCredit);
}

}  // namespace ky

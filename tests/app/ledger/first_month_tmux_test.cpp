// A bookkeeper's first month in the ledger program on a real pseudo-terminal of 100 × 30 cells,
// from a fresh data directory: the company and its exercise, the ledger parameters, a chart with
// its title accounts, the journals VT, AC and BQ (fixed columns, a VAT formula), three sales,
// two purchases and a bank entry paying the first sale by its piece number, which letters it;
// the customers' account consulted, the sales journal and the trial balance printed to PDF;
// the tax-audit entries file written and read back; an internal backup, one more sale, the backup
// restored; the ledger's own checks, then every total the ledger keeps compared with the totals
// this test computes from what it typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"

namespace {

namespace fs = std::filesystem;
using Cents = std::int64_t;
using ky::CgPlace;
namespace layout = ky::layout;

// The VAT rate of the journals' formulas, in percent: every amount below gives a VAT in whole
// cents, so that no rounding rule is involved.
constexpr Cents kTva = 20;
Cents Vat(Cents ht) { return ht * kTva / 100; }

// "1200.00", as an amount field and a formula show it; "1 200.00" as the balance box does.
std::string Plain(Cents c) {
  std::string s = std::to_string(c / 100) + ".";
  const Cents r = c % 100;
  return s + (r < 10 ? "0" : "") + std::to_string(r);
}
std::string Grouped(Cents c) {
  std::string whole = std::to_string(c / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<std::size_t>(at), " ");
  }
  const Cents r = c % 100;
  return whole + "." + (r < 10 ? "0" : "") + std::to_string(r);
}

// The stored day number of a date of January 2026 (days since 30/12/1899).
std::int32_t DayOfJanuary(int day) {
  using namespace std::chrono;
  return (sys_days(year(2026) / January / day) - sys_days(year(1899) / December / 30)).count();
}

// One movement as the bookkeeper typed it.
struct Typed {
  std::string journal, account, sense;
  int day;  // of January 2026
  Cents amount;
  std::string piece, label;
};

// An invoice of a journal of three columns: the third party's total, the net amount on the
// fixed account, the VAT by the formula on the VAT account.
struct Invoice {
  int day;
  std::string label, piece;  // piece empty: the one the journal proposes
  Cents ht;
};

class FirstMonthTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kymonth"; }

  // The accounts and their titles; every title totals the accounts its number starts.
  struct Account {
    const char* number;
    const char* name;
    char kind;  // T title, L letterable (sense follows), A ordinary
    const char* sense;
  };
  static const std::vector<Account>& Chart() {
    static const std::vector<Account> chart = {
        {"1", "CAPITAUX", 'T', ""},
        {"10", "CAPITAL ET RESERVES", 'T', ""},
        {"101000", "CAPITAL", 'A', ""},
        {"4", "TIERS", 'T', ""},
        {"40", "FOURNISSEURS ET COMPTES RATTACHES", 'T', ""},
        {"401000", "FOURNISSEURS", 'L', "C"},
        {"41", "CLIENTS ET COMPTES RATTACHES", 'T', ""},
        {"411000", "CLIENTS", 'L', "D"},
        {"44", "ETAT", 'T', ""},
        {"445660", "TVA DEDUCTIBLE", 'A', ""},
        {"445710", "TVA COLLECTEE", 'A', ""},
        {"5", "FINANCIERS", 'T', ""},
        {"51", "BANQUES", 'T', ""},
        {"512000", "BANQUE", 'A', ""},
        {"6", "CHARGES", 'T', ""},
        {"60", "ACHATS", 'T', ""},
        {"607000", "ACHATS DE MARCHANDISES", 'A', ""},
        {"7", "PRODUITS", 'T', ""},
        {"70", "VENTES", 'T', ""},
        {"706000", "PRESTATIONS DE SERVICES", 'A', ""},
    };
    return chart;
  }

  // The cursor of the pane on row `row` (from 0), column `column` when not negative.
  bool WaitCursor(int row, int column = -1) {
    return WaitUntil([&] {
      const std::string at = Format("#{cursor_y} #{cursor_x}");
      const std::string want =
          std::to_string(row) + (column < 0 ? " " : " " + std::to_string(column));
      return column < 0 ? at.rfind(want, 0) == 0 : at == want;
    });
  }
  // Escape empties the field that waits. A key sent right after it would make Alt+key with
  // it: the caret's move back to the field's start is awaited first (two seconds at most: it
  // does not move when it stood there already). The caret may still be moving from the key
  // before (a list redrawing its line), so the move counts only once the terminal's escape
  // delay has surely passed and the caret stands still.
  void Clear() {
    const std::string before = Format("#{cursor_x}");
    Send("Escape");
    const auto sent = std::chrono::steady_clock::now();
    const auto limit = sent + std::chrono::seconds(2);
    std::string was = before;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      const std::string now = Format("#{cursor_x}");
      const auto t = std::chrono::steady_clock::now();
      if (t >= limit) return;
      if (now != before && now == was && t - sent >= std::chrono::milliseconds(150)) return;
      was = now;
    }
  }
  // The cursor on the row of the screen that holds `label`: its field waits for a key.
  bool WaitCursorOn(const std::string& label) {
    return WaitUntil([&] {
      std::istringstream screen(Capture());
      std::string line;
      int row = 0;
      while (std::getline(screen, line) && line.find(label) == std::string::npos) ++row;
      std::istringstream at(Format("#{cursor_y}"));
      int y = -1;
      at >> y;
      return y == row;
    });
  }
  // Rows of the entry screen's fields; the sense and the amount share a row, the sense close
  // after its label, the amount further right (the screen is centred in the terminal).
  static constexpr int kLabelRow = 16, kPieceRow = 18, kAmountRow = 20;
  enum class OnRow { Sense, Amount };
  bool WaitOnSenseRow(OnRow field) {
    return WaitUntil([&] {
      std::istringstream screen(Capture());
      std::string line;
      for (int i = 0; i <= kAmountRow && std::getline(screen, line);) ++i;
      const std::size_t label = line.find("SENS MOUVEMENT");
      std::istringstream at(Format("#{cursor_y} #{cursor_x}"));
      int y = -1, x = -1;
      at >> y >> x;
      if (label == std::string::npos || y != kAmountRow) return false;
      const int offset = x - static_cast<int>(label);
      return field == OnRow::Sense ? offset > 20 && offset < 35 : offset > 45 && offset < 60;
    });
  }

  // ---- Step 1: the company, its exercise, the ledger parameters ----------------------------
  void CompanyAndParameters() {
    Start();
    // The working date: the last day of the month, so that every entry of January is typed.
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("31012026"));
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
    ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter", false));
  }

  // ---- Step 2: the chart of accounts -----------------------------------------------------------
  void ChartOfAccounts() {
    ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
    ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
    for (const Account& a : Chart()) {
      if (a.kind == 'T') {
        ASSERT_NO_FATAL_FAILURE(CreateTitle(a.number, a.name));
      } else if (a.kind == 'L') {
        ASSERT_NO_FATAL_FAILURE(CreateLetterable(a.number, a.name, a.sense));
      } else {
        ASSERT_NO_FATAL_FAILURE(CreateAccount(a.number, a.name));
      }
    }
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }

  // ---- Step 3: the journals
  // ---------------------------------------------------------------------- The journal's head:
  // name, automatic distribution, one piece number incremented, no document nature; its columns
  // come next.
  void JournalHead(const std::string& code, const std::string& name) {
    ASSERT_TRUE(Fill("CODE DU JOURNAL", code)) << last_;
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    ASSERT_TRUE(Fill("NOM DU JOURNAL", name)) << last_;
    // Automatic distribution OUI, one piece number, the first one incremented.
    for (const char* label :
         {"VENTILATION AUTOMATIQUE", "NB DE NOS DE PIECE A SAISIR", "NOS DE PIECE A INCREMENTER"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(Fill("NATURE DE DOCUMENT A SAISIR", "", "N")) << last_;  // no document nature
    ASSERT_TRUE(WaitFor("DEFINITION DES COLONNES D'UN JOURNAL")) << last_;
  }
  // A free column on the account ranges [from, to] (pairs), usual sense `sense`.
  void FreeColumn(const std::string& code, const std::string& number, const std::string& title,
                  const std::vector<std::string>& ranges, const std::string& sense,
                  bool lettering) {
    ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;  // the number proposed,
    ASSERT_TRUE(Fill("COLONNE LIBRE", "")) << last_;      // free
    ASSERT_TRUE(Fill("INTITULE", title)) << last_;
    // The ranges, a start and an end root on each line; the labels repeat from line to line.
    std::vector<std::string> lines_before;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      ASSERT_TRUE(Fill(i % 2 == 0 ? "LIMITEE DE LA RACINE" : "A LA RACINE", ranges[i], "Enter",
                       lines_before))
          << last_;
      if (i % 2 == 1) lines_before.push_back("A LA RACINE");
    }
    // No further range.
    ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "", "Enter", lines_before)) << last_;
    ASSERT_TRUE(Fill("COLONNE CENTRALISEE", "")) << last_;  // not centralised
    ASSERT_TRUE(Fill("SENS HABITUEL DE LA COLONNE", sense)) << last_;
    // Balance proposed, due date, labels, automatic counterpart: NON.
    for (const char* label :
         {"SOLDE DE L'ECRITURE A PROPOSER", "SAISIE D'UNE DATE D'ECHEANCE/VALEUR",
          "LIBELLES COMPLEMENTAIRES", "COLONNE DE CONTREPARTIE AUTOMATIQUE"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    // Immediate lettering of letterable accounts, or NON.
    ASSERT_TRUE(Fill("LETTRAGE IMMEDIAT DES COMPTES", "", lettering ? "O" : "Enter")) << last_;
    ASSERT_TRUE(Fill("FORMULE DE CALCUL DU MONTANT", "")) << last_;  // no formula: saved
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code +
                        std::string(6 - code.size(), ' ') + " " + number))
        << last_;
  }
  // A fixed column on `account`, usual sense `sense`, with an amount formula or none.
  void FixedColumn(const std::string& code, const std::string& number, const std::string& account,
                   const std::string& name, const std::string& sense, bool balance,
                   const std::string& formula) {
    ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;   // the number proposed
    ASSERT_TRUE(Fill("COLONNE LIBRE", "", "N")) << last_;  // fixed
    ASSERT_TRUE(Fill("NUMERO DE COMPTE", account)) << last_;
    ASSERT_TRUE(WaitFor(name)) << last_;
    ASSERT_TRUE(Fill("COLONNE CENTRALISEE", "")) << last_;  // not centralised
    ASSERT_TRUE(Fill("SENS HABITUEL DE LA COLONNE", sense)) << last_;
    // The entry's balance proposed as amount, or NON.
    ASSERT_TRUE(Fill("SOLDE DE L'ECRITURE A PROPOSER", "", balance ? "O" : "Enter")) << last_;
    // Due date, labels, automatic counterpart, lettering: NON.
    for (const char* label :
         {"SAISIE D'UNE DATE D'ECHEANCE/VALEUR", "LIBELLES COMPLEMENTAIRES",
          "COLONNE DE CONTREPARTIE AUTOMATIQUE", "LETTRAGE IMMEDIAT DES COMPTES"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(Fill("FORMULE DE CALCUL DU MONTANT", formula)) << last_;
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code +
                        std::string(6 - code.size(), ' ') + " " + number))
        << last_;
  }
  // The journal's end: the normal order of its columns, no treasury question changed.
  void JournalEnd(const std::string& code, const std::string& order) {
    ASSERT_TRUE(SendUntil("Up", "Ordre Normal " + order)) << last_;
    // Order, treasury, duplicates: saved.
    for (const char* label :
         {"ORDRE DES COLONNES", "JOURNAL DE TRESORERIE", "CONTROLE DES ECRITURES PASSEES"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code)) << last_;
  }
  void Journals() {
    ASSERT_TRUE(SendUntil("J A Enter", "CREATION DES JOURNAUX AUXILIAIRES")) << last_;
    static_assert(kTva == 20, "the formula below is a VAT of 20 %");
    const std::string vat = "COL2 * 0.2";
    // Sales: the customer free on 411 in debit, sales and VAT fixed in credit.
    ASSERT_NO_FATAL_FAILURE(JournalHead("VT", "VENTES"));
    ASSERT_NO_FATAL_FAILURE(FreeColumn("VT", "1", "CLIENTS", {"411", "411"}, "D", false));
    ASSERT_NO_FATAL_FAILURE(
        FixedColumn("VT", "2", "706000", "PRESTATIONS DE SERVICES", "C", false, ""));
    ASSERT_NO_FATAL_FAILURE(FixedColumn("VT", "3", "445710", "TVA COLLECTEE", "C", false, vat));
    ASSERT_NO_FATAL_FAILURE(JournalEnd("VT", "1,2,3"));
    // Purchases: the supplier free on 401 in credit, purchases and VAT fixed in debit.
    ASSERT_NO_FATAL_FAILURE(JournalHead("AC", "ACHATS"));
    ASSERT_NO_FATAL_FAILURE(FreeColumn("AC", "1", "FOURNISSEURS", {"401", "401"}, "C", false));
    ASSERT_NO_FATAL_FAILURE(
        FixedColumn("AC", "2", "607000", "ACHATS DE MARCHANDISES", "D", false, ""));
    ASSERT_NO_FATAL_FAILURE(FixedColumn("AC", "3", "445660", "TVA DEDUCTIBLE", "D", false, vat));
    ASSERT_NO_FATAL_FAILURE(JournalEnd("AC", "1,2,3"));
    // Bank: customers and suppliers in a free column lettered at once, the bank fixed with
    // the entry's balance proposed.
    ASSERT_NO_FATAL_FAILURE(JournalHead("BQ", "BANQUE"));
    ASSERT_NO_FATAL_FAILURE(
        FreeColumn("BQ", "1", "TIERS", {"401", "401", "411", "411"}, "L", true));
    ASSERT_NO_FATAL_FAILURE(FixedColumn("BQ", "2", "512000", "BANQUE", "L", true, ""));
    ASSERT_NO_FATAL_FAILURE(JournalEnd("BQ", "1,2"));
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }

  // ---- Step 4: the entries ---------------------------------------------------------------------
  // The journal chosen on the entry screen, up to its first free movement.
  void OpenJournal(const std::string& code) {
    ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
    ASSERT_TRUE(WaitCursorOn("CODE DU JOURNAL")) << Capture();
    Clear();  // the journal proposed goes
    Type(code);
    ASSERT_TRUE(Key("Enter", "Mouvement 1")) << last_;
  }
  void LeaveJournal() {
    Send("Up");  // balanced: the journal is left
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }
  // The movement of a free column: the account, the date, the label and (when given) the piece
  // typed, the sense typed when the column has none, then the amount.
  void FreeMovement(const std::string& account, int day, const std::string& label,
                    const std::string& piece, const std::string& sense, bool typeSense,
                    Cents amount) {
    ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;  // column 1, proposed
    Type(account);
    ASSERT_TRUE(Key("Enter", "Solde")) << last_;
    Type((day < 10 ? "0" : "") + std::to_string(day) + "012026");
    Send("Enter");
    ASSERT_TRUE(WaitCursor(kLabelRow)) << Capture();
    Clear();  // the label proposed (the account's name) goes
    Type(label);
    Send("Enter");
    ASSERT_TRUE(WaitCursor(kPieceRow)) << Capture();
    if (!piece.empty()) {
      Clear();
      Type(piece);
    }
    Send("Enter");
    if (typeSense) {
      ASSERT_TRUE(WaitOnSenseRow(OnRow::Sense)) << Capture();
      Type(sense);
      Send("Enter");
    }
    ASSERT_TRUE(WaitOnSenseRow(OnRow::Amount)) << Capture();
    Type(Plain(amount));
    Send("Enter");  // the amount
    Send("Enter");  // OK
    const std::string box = std::string(sense == "D" ? "D\u00e9bitrice" : "Cr\u00e9ditrice");
    ASSERT_TRUE(WaitFor("Diff\u00e9rence de Balance " + box + " : " + Grouped(amount))) << last_;
  }
  // An invoice in a journal of three columns; the typed movements are kept.
  void EnterInvoice(const std::string& journal, const std::string& account, const Invoice& inv,
                    bool sale) {
    const Cents vat = Vat(inv.ht), ttc = inv.ht + Vat(inv.ht);
    const std::string third = sale ? "D" : "C", other = sale ? "C" : "D";
    ASSERT_NO_FATAL_FAILURE(
        FreeMovement(account, inv.day, inv.label, inv.piece, third, false, ttc));
    // Column 2: account, date, label and piece carried; the net amount typed.
    ASSERT_TRUE(Key("Enter", "Mouvement 2")) << last_;
    ASSERT_TRUE(WaitOnSenseRow(OnRow::Amount)) << Capture();
    Type(Plain(inv.ht));
    Send("Enter");
    Send("Enter");
    const std::string box = sale ? "D\u00e9bitrice" : "Cr\u00e9ditrice";
    ASSERT_TRUE(WaitFor("Diff\u00e9rence de Balance " + box + " : " + Grouped(vat))) << last_;
    // Column 3: the formula gives the VAT; its amount and OK as proposed.
    ASSERT_TRUE(Key("Enter", Plain(inv.ht) + " * 0.2")) << last_;
    ASSERT_TRUE(WaitOnSenseRow(OnRow::Amount)) << Capture();
    Send("Enter");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Pas de Diff\u00e9rence de Balance")) << last_;
    ASSERT_TRUE(WaitFor("Mouvement 1")) << last_;
    const std::string piece = inv.piece.empty() ? proposed_[journal] : inv.piece;
    proposed_[journal] = Next(piece);
    const std::string fixed = sale ? "706000" : "607000", tva = sale ? "445710" : "445660";
    typed_.push_back({journal, account, third, inv.day, ttc, piece, inv.label});
    typed_.push_back({journal, fixed, other, inv.day, inv.ht, piece, inv.label});
    typed_.push_back({journal, tva, other, inv.day, vat, piece, inv.label});
  }
  // "F001" → "F002": the piece number the journal proposes for its next entry.
  static std::string Next(std::string piece) {
    for (std::size_t i = piece.size(); i-- > 0;) {
      if (piece[i] < '0' || piece[i] > '9') break;
      if (piece[i] != '9') {
        ++piece[i];
        return piece;
      }
      piece[i] = '0';
    }
    return piece;
  }

  void Entries() {
    ASSERT_NO_FATAL_FAILURE(OpenJournal("VT"));
    for (const Invoice& i : sales_) {
      ASSERT_NO_FATAL_FAILURE(EnterInvoice("VT", "411000", i, true));
    }
    ASSERT_NO_FATAL_FAILURE(LeaveJournal());
    ASSERT_NO_FATAL_FAILURE(OpenJournal("AC"));
    for (const Invoice& i : purchases_) {
      ASSERT_NO_FATAL_FAILURE(EnterInvoice("AC", "401000", i, false));
    }
    ASSERT_NO_FATAL_FAILURE(LeaveJournal());
    // The bank: the first sale paid, with its piece number; the payment letters it at once.
    const Invoice& paid = sales_.front();
    const Cents amount = paid.ht + Vat(paid.ht);
    ASSERT_NO_FATAL_FAILURE(OpenJournal("BQ"));
    ASSERT_NO_FATAL_FAILURE(
        FreeMovement("411000", 20, "REGLEMENT DURAND", paid.piece, "C", true, amount));
    ASSERT_TRUE(Key("Enter", "Mouvement 2")) << last_;
    // The bank's amount is the entry's balance, proposed; its sense too.
    ASSERT_TRUE(WaitOnSenseRow(OnRow::Amount)) << Capture();
    ASSERT_TRUE(WaitFor(Plain(amount))) << last_;
    Send("Enter");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Pas de Diff\u00e9rence de Balance")) << last_;
    ASSERT_TRUE(WaitFor("Ordre Ecriture 2 / Mouvement 1")) << last_;
    typed_.push_back({"BQ", "411000", "C", 20, amount, paid.piece, "REGLEMENT DURAND"});
    typed_.push_back({"BQ", "512000", "D", 20, amount, paid.piece, "REGLEMENT DURAND"});
    ASSERT_NO_FATAL_FAILURE(LeaveJournal());
  }

  // ---- Step 5: the customers' account consulted (F3) ---------------------------------------
  // From journal entry, F3 on the account typed: 411000 with its lettered movements, its totals
  // and its running balance, every figure computed from typed_.
  void ConsultCustomers() {
    Cents debit = 0, credit = 0;
    std::vector<Cents> running;
    for (const Typed& t : typed_) {
      if (t.account != "411000") continue;
      (t.sense == "D" ? debit : credit) += t.amount;
      running.push_back(debit - credit);
    }
    ASSERT_NO_FATAL_FAILURE(OpenJournal("BQ"));
    ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;
    Type("411000");
    ASSERT_TRUE(Key("F3", "NO OU NOM DU COMPTE")) << last_;
    // The account proposed: its kept totals shown under the options.
    ASSERT_TRUE(Key("Enter", "Cumul : D\u00e9bit " + Grouped(debit) + " Cr\u00e9dit " +
                                 Grouped(credit) + " - Solde " + Grouped(debit - credit) +
                                 " D\u00e9bit"))
        << last_;
    ASSERT_TRUE(WaitCursorOn("MOUVEMENTS LETTRES")) << Capture();
    Type("O");  // the lettered movements too
    ASSERT_TRUE(Key("Enter", "EDITION ORDRE DES LETTRAGES NON")) << last_;
    ASSERT_TRUE(Key("F1", "Ecran")) << last_;      // every later option as proposed
    ASSERT_TRUE(Key("Enter", "CUMULS")) << last_;  // on the screen
    for (const Typed& t : typed_) {
      if (t.account == "411000") {
        EXPECT_TRUE(WaitFor(t.label)) << t.label << "\n" << last_;
      }
    }
    ASSERT_TRUE(WaitFor("Entr\u00e9e : Fin")) << last_;  // the help is not cut
    // The amounts and the running balance lie to the right: the side arrows bring them in.
    Send("Right");
    Send("Right");
    ASSERT_TRUE(WaitFor(Grouped(running.back()))) << last_;
    for (Cents r : running) EXPECT_TRUE(WaitFor(Grouped(r))) << Grouped(r) << "\n" << last_;
    EXPECT_TRUE(WaitFor(Grouped(debit))) << last_;
    EXPECT_TRUE(WaitFor(Grouped(credit))) << last_;
    // The invoice paid and its payment share the lettering code A.
    const auto lettered = [](const std::string& screen) {
      std::size_t n = 0;
      for (std::size_t at = screen.find(" A  "); at != std::string::npos;
           at = screen.find(" A  ", at + 1)) {
        ++n;
      }
      return n;
    };
    EXPECT_TRUE(WaitScreen([&](const std::string& screen) { return lettered(screen) == 2u; }))
        << lettered(last_) << "\n"
        << last_;
    ASSERT_TRUE(Key("Enter", "Voulez Vous Cr\u00e9er un Commentaire")) << last_;
    Send("N");
    // The second pass starts empty; Enter on it ends the consultation.
    ASSERT_TRUE(WaitUntil([&] {
      last_ = Capture();
      return last_.find("Commentaire") == std::string::npos &&
             last_.find("NO OU NOM DU COMPTE") != std::string::npos;
    })) << last_;
    ASSERT_TRUE(WaitCursorOn("NO OU NOM DU COMPTE")) << Capture();
    Send("Enter");  // no other account: back to journal entry, on the account field
    ASSERT_TRUE(WaitFor("Racine No & F7")) << last_;
    Send("Up");  // the column
    ASSERT_NO_FATAL_FAILURE(LeaveJournal());
  }

  // ---- Step 6: the sales journal of the month printed to PDF -------------------------------
  // Journal VT, January 2026, printed to "PDF (fichier)" and read back with pdftotext.
  void PrintSalesJournal() {
    ASSERT_TRUE(SendUntil("E J Enter", "Sélection des Journaux")) << last_;
    ASSERT_TRUE(WaitFor("(Suivant F11) 1")) << last_;
    Clear();
    Type("3");  // VT, the third journal by code
    ASSERT_TRUE(Key("Enter", " *   3  VT")) << last_;
    Clear();
    ASSERT_TRUE(Key("Enter", "SELECTION DES MOIS A EDITER")) << last_;
    ASSERT_TRUE(WaitFor("01/2026")) << last_;
    ASSERT_TRUE(WaitFor("(Suivant F11) 1")) << last_;
    ASSERT_TRUE(Key("Enter", " *   1  01/2026")) << last_;
    Clear();
    ASSERT_TRUE(Key("Enter", "EDITION DE LA PAGE DE GARDE")) << last_;
    Enter(3);                                     // the options as proposed
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the printer: "PDF (fichier)"
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

    fs::path pdf;
    for (const auto& e : fs::directory_iterator(Company() / "Editions")) {
      if (e.path().extension() == ".pdf") pdf = e.path();
    }
    ASSERT_FALSE(pdf.empty());
    const std::string text = ky::testing::RunPdfTool({"pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_NE(text.find("Journal VT : VENTES - Mois JANVIER 2026"), std::string::npos) << text;
    Cents debit = 0, credit = 0;
    for (const Typed& t : typed_) {
      if (t.journal != "VT") continue;
      (t.sense == "D" ? debit : credit) += t.amount;
      EXPECT_NE(text.find(t.label), std::string::npos) << t.label;
      EXPECT_NE(text.find(Grouped(t.amount)), std::string::npos) << Grouped(t.amount);
    }
    EXPECT_EQ(debit, credit);
    // The entries' total, then the breakdown by column and account with its own total.
    std::size_t cumuls = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("CUMULS") == std::string::npos) continue;
      ++cumuls;
      const std::size_t first = line.find(Grouped(debit));
      ASSERT_NE(first, std::string::npos) << line;  // debit and credit, equal
      EXPECT_NE(line.find(Grouped(credit), first + 1), std::string::npos) << line;
    }
    EXPECT_EQ(cumuls, 2u) << text;
  }

  // ---- Step 7: the trial balance of the exercise printed to PDF ----------------------------
  // The columns of the balance's frame as the PDF's text places them: where each heading starts
  // and ends; NOM stands on the line of the group headings, the others on the line below.
  struct Column {
    std::size_t from, to;
  };
  static std::vector<Column> Columns(const std::string& text) {
    std::vector<Column> columns;
    std::size_t nom = std::string::npos;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (nom == std::string::npos && line.find("TITRES") != std::string::npos) {
        nom = line.find(" NOM ");
        if (nom != std::string::npos) ++nom;
        continue;
      }
      if (nom == std::string::npos) continue;
      std::size_t at = 0;
      for (const char* h : {"TITRE", "COMPTE", "DEBIT", "CREDIT", "DEBIT", "CREDIT"}) {
        at = line.find(h, at);
        if (at == std::string::npos) break;
        columns.push_back({at, at + std::strlen(h)});
        at += std::strlen(h);
      }
      if (columns.size() == 6) {
        columns.insert(columns.begin() + 2, Column{nom, nom + 3});
        return columns;
      }
      columns.clear();
    }
    return {};
  }
  // The fields of a framed line of the PDF's text, trimmed: the words of a text column start
  // under its heading, the amounts end under theirs (right aligned); none when the line has no
  // amount, or words where the amounts stand.
  static std::vector<std::string> Cells(const std::string& line, const std::vector<Column>& cols) {
    if (cols.size() != 7) return {};
    std::vector<std::string> cells(7);
    bool amounts = false;
    // Fields are separated by two blanks or more.
    for (std::size_t i = line.find_first_not_of(' '); i != std::string::npos;) {
      std::size_t end = line.find("  ", i);
      if (end == std::string::npos) end = line.size();
      const std::string field = line.substr(i, end - i);
      std::size_t k = 0;
      if (end <= cols[3].from) {  // a text: the last heading it starts under, or after
        for (std::size_t c = 0; c < 3; ++c) {
          if (i + 2 >= cols[c].from) k = c;
        }
      } else {  // an amount: the heading it ends nearest to
        k = 3;
        for (std::size_t c = 3; c < 7; ++c) {
          const auto d = [&](std::size_t x) { return x > end ? x - end : end - x; };
          if (d(cols[c].to) < d(cols[k].to)) k = c;
        }
        // Headings and the page's header line hold words there: not a line of the frame.
        if (field.find_first_not_of("0123456789 .-") != std::string::npos) return {};
        amounts = true;
      }
      cells[k] = cells[k].empty() ? field : cells[k] + " " + field;
      i = line.find_first_not_of(' ', end);
    }
    if (!amounts) return {};
    return cells;
  }
  // Menu BAL, every option as proposed, the whole chart as one range, to "PDF (fichier)" alone;
  // then the menu must come back whole. The PDF read back: each moved account's line with its
  // debit and credit totals and its balance, each moved title's footer, and the balance's total,
  // every figure computed from typed_.
  void PrintTrialBalance() {
    ASSERT_TRUE(SendUntil("B A L Enter", "LONGUEUR DES Nos DE TITRE")) << last_;
    ASSERT_TRUE(WaitFor("01/01/2026")) << last_;  // the exercise proposed
    // Each field as proposed, once its help shows that it waits.
    for (const char* help : {"D\u00e9but de Mois", "Fin de Mois", "0 Pas d'Edition des Titres",
                             "NON Pas d'Edition des Comptes dont le Solde est Nul",
                             "OUI Si Transfert en Historique"}) {
      ASSERT_TRUE(WaitFor(help)) << last_;
      Send("Enter");
    }
    // The account ranges: the first one as proposed (the whole chart by number), no second.
    for (const char* help : {"Racine de D\u00e9but - Choix", "Racine de Fin - Choix",
                             "Edition : C Ordre des Nos", "Racine de D\u00e9but - Fin : Rien"}) {
      ASSERT_TRUE(WaitFor(help)) << last_;
      Send("Enter");
    }
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the printer: "PDF (fichier)"
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    // The menu whole: nothing of the report left over its top rows.
    ASSERT_TRUE(WaitFor("- Menu 0 - Application Comptabilit\u00e9 G\u00e9n\u00e9rale")) << last_;

    fs::path pdf;
    for (const auto& e : fs::directory_iterator(Company() / "Editions")) {
      if (e.path().filename().string().rfind("Edition_de_la_Balance_des_Comptes", 0) == 0) {
        pdf = e.path();
      }
    }
    ASSERT_FALSE(pdf.empty());
    const std::string text = ky::testing::RunPdfTool({"pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_NE(text.find("Edition de la Balance des Comptes DU 01/01/2026 AU 31/12/2026"),
              std::string::npos)
        << text;

    // What each account and title must show: its debit and credit totals, its balance on the
    // side it leans; the total of the balance adds the accounts' debit and credit balances.
    struct Line {
      Cents debit = 0, credit = 0;
      int seen = 0;
    };
    std::map<std::string, Line> accounts, titles;
    for (const Typed& t : typed_) {
      (t.sense == "D" ? accounts[t.account].debit : accounts[t.account].credit) += t.amount;
      for (const Account& a : Chart()) {
        if (a.kind == 'T' && t.account.rfind(a.number, 0) == 0) {
          (t.sense == "D" ? titles[a.number].debit : titles[a.number].credit) += t.amount;
        }
      }
    }
    const auto shown = [](Cents c) { return c == 0 ? std::string() : Grouped(c); };
    Cents debit = 0, credit = 0, debitBalances = 0, creditBalances = 0;
    for (const auto& [number, a] : accounts) {
      debit += a.debit;
      credit += a.credit;
      (a.debit > a.credit ? debitBalances : creditBalances) += std::abs(a.debit - a.credit);
    }
    int totals = 0;
    const std::vector<Column> columns = Columns(text);
    ASSERT_EQ(columns.size(), 7u) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> c = Cells(line, columns);
      // The page's header lines, the frame's headings and rules.
      if (c.size() < 7 || c[3] == "DEBIT") continue;
      // TITRE, COMPTE, NOM, then DEBIT and CREDIT of the totals, DEBIT and CREDIT of the balance.
      if (!c[1].empty()) {
        SCOPED_TRACE("account " + c[1] + "\n" + line);
        ASSERT_EQ(accounts.count(c[1]), 1u);
        Line& a = accounts[c[1]];
        ++a.seen;
        EXPECT_EQ(c[3], shown(a.debit));
        EXPECT_EQ(c[4], shown(a.credit));
        EXPECT_EQ(c[5], shown(a.debit > a.credit ? a.debit - a.credit : 0));
        EXPECT_EQ(c[6], shown(a.credit > a.debit ? a.credit - a.debit : 0));
      } else if (!c[0].empty()) {
        SCOPED_TRACE("title " + c[0] + "\n" + line);
        ASSERT_EQ(titles.count(c[0]), 1u);
        Line& t = titles[c[0]];
        ++t.seen;
        EXPECT_EQ(c[3], shown(t.debit));
        EXPECT_EQ(c[4], shown(t.credit));
      } else if (c[2] == "TOTAL DE LA BALANCE") {
        ++totals;
        EXPECT_EQ(c[3], Grouped(debit)) << line;
        EXPECT_EQ(c[4], Grouped(credit)) << line;
        EXPECT_EQ(c[5], Grouped(debitBalances)) << line;
        EXPECT_EQ(c[6], Grouped(creditBalances)) << line;
      }
    }
    EXPECT_EQ(debit, credit);
    EXPECT_EQ(debitBalances, creditBalances);
    EXPECT_EQ(totals, 1) << text;
    // Every moved account and title once; the unmoved ones (capital) not at all.
    for (const auto& [number, a] : accounts) EXPECT_EQ(a.seen, 1) << number << "\n" << text;
    for (const auto& [number, t] : titles) EXPECT_EQ(t.seen, 1) << number << "\n" << text;
  }

  // ---- Step 8: the tax-audit entries file ---------------------------------------------------
  // From the menu (FEC), the end of the exercise proposed; the file read back: the header and
  // one line of eighteen columns per movement typed, in the order of the entries' dates, every
  // entry balanced, its totals those of the movements, the sale paid and its payment lettered.
  void TaxAuditFile() {
    ASSERT_TRUE(SendUntil("F E C Enter", "Date de Fin de l'Exercice")) << last_;
    ASSERT_TRUE(WaitFor("31/12/2026")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "Cumuls Debit")) << last_;
    Cents debit = 0, credit = 0;
    for (const Typed& t : typed_) (t.sense == "D" ? debit : credit) += t.amount;
    EXPECT_TRUE(WaitFor("Cumuls Debit " + Grouped(debit))) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

    std::ifstream in(Company() / "01Fec20261231.Txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      std::vector<std::string> cells(1);
      for (char c : text.substr(at, end - at)) {
        if (c == '\t') {
          cells.emplace_back();
        } else {
          cells.back() += c;
        }
      }
      ASSERT_EQ(cells.size(), 18u) << text.substr(at, end - at);
      rows.push_back(cells);
      at = end + 2;
    }
    ASSERT_EQ(rows.size(), typed_.size() + 1);
    EXPECT_EQ(rows[0][0], "JournalCode");
    EXPECT_EQ(rows[0][17], "Idevise");
    const auto cents = [](const std::string& amount) {
      const std::size_t comma = amount.find(',');
      return std::stoll(amount.substr(0, comma)) * 100 + std::stoll(amount.substr(comma + 1));
    };
    // Each line is a movement typed, once; the lines of an entry share its number and balance.
    std::vector<bool> used(typed_.size());
    std::map<std::string, Cents> entries;
    Cents fileDebit = 0, fileCredit = 0;
    std::string lastDate;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string>& c = rows[r];
      SCOPED_TRACE("line " + std::to_string(r + 1));
      EXPECT_GE(c[3], lastDate);  // in the order of the entries' dates
      lastDate = c[3];
      const Cents d = cents(c[11]), k = cents(c[12]);
      fileDebit += d;
      fileCredit += k;
      entries[c[2]] += d - k;
      bool found = false;
      for (std::size_t i = 0; i < typed_.size() && !found; ++i) {
        const Typed& t = typed_[i];
        char date[9];
        std::snprintf(date, sizeof date, "202601%02d", t.day);
        if (used[i] || c[0] != t.journal || c[4] != t.account || c[3] != date || c[8] != t.piece ||
            c[10] != t.label || (t.sense == "D" ? d : k) != t.amount ||
            (t.sense == "D" ? k : d) != 0) {
          continue;
        }
        found = used[i] = true;
        const bool lettered = t.account == "411000" && t.piece == sales_.front().piece;
        EXPECT_EQ(c[13], lettered ? "A" : "");
        EXPECT_EQ(c[14], lettered ? "20260120" : "");
        EXPECT_EQ(c[2].rfind(t.journal + "-", 0), 0u);
      }
      EXPECT_TRUE(found) << c[0] << " " << c[4] << " " << c[3] << " " << c[11] << " " << c[12];
      for (const Account& a : Chart()) {
        if (a.number == c[4]) {
          EXPECT_EQ(c[5], a.name);
        }
      }
    }
    EXPECT_EQ(fileDebit, debit);
    EXPECT_EQ(fileCredit, credit);
    EXPECT_EQ(entries.size(), sales_.size() + purchases_.size() + 1);
    for (const auto& [number, balance] : entries) EXPECT_EQ(balance, 0) << number;
  }

  // ---- Step 9: backup, one more entry, restore ---------------------------------------------
  // The company's files (name → bytes), its backups apart.
  std::map<std::string, std::string> CompanyFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(Company())) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }
  // Enter on a message box showing `text`, until the box is gone and the menu waits.
  void CloseBox(const std::string& text) {
    ASSERT_TRUE(SendUntilDone("Enter", [&] {
      last_ = Capture();
      return last_.find(text) == std::string::npos && last_.find("F2 Quitter") != std::string::npos;
    })) << last_;
  }
  void BackupEntryRestore() {
    ASSERT_TRUE(SendUntil("F9", "Nom de la Sauvegarde Interne")) << last_;
    ASSERT_TRUE(WaitFor("2026_01.31")) << last_;  // the name proposed: the working date
    Send("Enter");
    // The archive takes its name once complete.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Company() / "Sauv" / "012026_01.31.Zip"); }));
    // The backup says where it went; Enter closes its box.
    ASSERT_TRUE(WaitFor("Sauvegarde Interne Effectu\u00e9e")) << last_;
    ASSERT_NO_FATAL_FAILURE(CloseBox("Effectu\u00e9e"));
    const std::map<std::string, std::string> saved = CompanyFiles();

    // One more sale, on the disk at once.
    ASSERT_NO_FATAL_FAILURE(OpenJournal("VT"));
    const std::size_t kept = typed_.size();
    const std::string proposed = proposed_["VT"];
    ASSERT_NO_FATAL_FAILURE(EnterInvoice("VT", "411000", {26, "FACTURE LEROY", "", 80000}, true));
    ASSERT_NO_FATAL_FAILURE(LeaveJournal());
    ASSERT_FALSE(CompanyFiles() == saved);
    typed_.resize(kept);
    proposed_["VT"] = proposed;

    // The backup restored: chosen in the list of the backups, the warning accepted.
    ASSERT_TRUE(SendUntil("R S I Enter", "Sauvegardes (*.zip)")) << last_;
    ASSERT_TRUE(WaitFor("/01/Sauv/")) << last_;
    // Set up, the list waits on its first line, the backup: the company's backup folder has no
    // parent line, since the list never leaves it.
    ASSERT_TRUE(WaitFor("(Suivant F11) 1")) << last_;
    EXPECT_TRUE(WaitFor("1  012026_01.31.Zip")) << last_;
    EXPECT_TRUE(WaitGone("dossier parent")) << last_;
    Type("1");
    ASSERT_TRUE(Key("Enter", "Ecras\u00e9s")) << last_;
    EXPECT_TRUE(WaitFor("012026_01.31.Zip")) << last_;
    // The warning proposes "Annuler": Up takes "Ok", Enter presses it (the ledger has no
    // common files to offer back after).
    Send("Up");
    Send("Enter");
    // The end of the restore names the backup put back; Enter closes its box.
    ASSERT_TRUE(WaitFor("sont ceux de la")) << last_;
    EXPECT_TRUE(WaitFor("012026_01.31.Zip")) << last_;
    ASSERT_NO_FATAL_FAILURE(CloseBox("sont ceux de la"));
    const std::map<std::string, std::string> restored = CompanyFiles();
    for (const auto& [name, bytes] : saved) {
      EXPECT_TRUE(restored.count(name) == 1 && restored.at(name) == bytes) << name;
    }
    for (const auto& [name, bytes] : restored) EXPECT_EQ(saved.count(name), 1u) << name;
  }

  // ---- Step 10: the ledger's checks, the end, every kept total -----------------------------
  void ChecksAndTotals() {
    // The full check, movements posted twice looked for too.
    ASSERT_TRUE(SendUntil("V C Enter", "plusieurs fois")) << last_;
    Send("O");
    // Its report on the screen: a sound ledger has no finding to show.
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
    Send("Enter");
    bool menu = false;
    ASSERT_TRUE(WaitUntil([&] {
      last_ = Capture();
      menu = last_.find("F2 Quitter") != std::string::npos;
      return menu || last_.find("Entr\u00e9e : Fin") != std::string::npos ||
             last_.find("Ok") != std::string::npos;
    })) << last_;
    if (!menu) {
      ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    }
    // The monthly check says that it found nothing and what it looked at; Enter closes its box.
    ASSERT_TRUE(SendUntil("V C M Enter", "aucune anomalie")) << last_;
    ASSERT_TRUE(SendUntilDone("Enter", [&] {
      last_ = Capture();
      return last_.find("aucune anomalie") == std::string::npos &&
             last_.find("F2 Quitter") != std::string::npos;
    })) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
    EXPECT_FALSE(fs::exists(Data() / "01Recons.txt"));
    ExpectKeptTotals();
  }
  void ExpectKeptTotals();
  void Run();

  std::vector<Typed> typed_;
  std::map<std::string, std::string> proposed_;  // journal → piece number proposed next
  const std::vector<Invoice> sales_ = {{5, "FACTURE DURAND", "F001", 100000},
                                       {12, "FACTURE MARTIN", "", 250000},
                                       {19, "FACTURE PETIT", "", 35050}};
  const std::vector<Invoice> purchases_ = {{8, "FACTURE GROSSISTE", "A101", 40000},
                                           {15, "FACTURE PAPETERIE", "", 12540}};
};

// Reads the records of a data file of company 01, its deleted ones left out.
std::vector<std::string> Records(const fs::path& file, std::size_t length) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> out;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    if (bytes.compare(at, 5, "*SUP*") != 0) out.push_back(bytes.substr(at, length));
  }
  return out;
}
std::string Trim(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}
Cents Amount(const std::string& record, ky::layout::Place field) {
  return std::llround(ky::KyNbCh::CVD(field.In(record)) * 100);
}
std::int32_t Day(const std::string& record, ky::layout::Place field) {
  const std::string_view d = field.In(record);
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
  if (d == "   ") return 0;
  return (b(0) << 16) | (b(1) << 8) | b(2);
}
// The record length of a data file of the ledger.
std::size_t Length(ky::CgFile f) { return static_cast<std::size_t>(ky::CgDesc(f).length); }

void FirstMonthTmux::ExpectKeptTotals() {
  struct Totals {
    Cents debit = 0, credit = 0;
  };
  // What the ledger must keep, from the movements typed: each account and every title its
  // number starts, for the exercise and for January 2026.
  std::map<std::string, Totals> expected;
  for (const Account& a : Chart()) expected[a.number];
  for (const Typed& t : typed_) {
    for (const Account& a : Chart()) {
      const std::string n = a.number;
      if (t.account == n || (a.kind == 'T' && t.account.rfind(n, 0) == 0)) {
        (t.sense == "D" ? expected[n].debit : expected[n].credit) += t.amount;
      }
    }
  }

  // The movements, one record each, as typed; the sale paid and its payment lettered together
  // on the payment's date, nothing else lettered.
  const std::vector<std::string> ecrit =
      Records(Company() / "01Ecrit.Dat", Length(ky::CgFile::Ecrit));
  ASSERT_EQ(ecrit.size(), typed_.size());
  const std::string paidPiece = sales_.front().piece;
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    const Typed& t = typed_[i];
    const std::string& r = ecrit[i];
    SCOPED_TRACE("movement " + std::to_string(i + 1) + " " + t.journal + " " + t.account);
    EXPECT_EQ(Trim(CgPlace::CODJAM.Of(r)), t.journal);
    EXPECT_EQ(Trim(CgPlace::NCM.Of(r)), t.account);
    EXPECT_EQ(Day(r, CgPlace::DATM), DayOfJanuary(t.day));
    EXPECT_EQ(CgPlace::SENSM.Of(r), t.sense);
    EXPECT_EQ(Amount(r, CgPlace::MTM), t.amount);
    EXPECT_EQ(Trim(CgPlace::NOPM.Of(r)), t.piece);
    const bool lettered = t.account == "411000" && t.piece == paidPiece;
    EXPECT_EQ(Day(r, CgPlace::DATLETM), lettered ? DayOfJanuary(20) : 0);
  }

  // The accounts' kept debit, credit and balance.
  const std::vector<std::string> pc = Records(Company() / "01Pc.Dat", Length(ky::CgFile::Pc));
  ASSERT_EQ(pc.size(), Chart().size());
  for (const std::string& r : pc) {
    const std::string n = Trim(CgPlace::NCPC.Of(r));
    SCOPED_TRACE("account " + n);
    ASSERT_EQ(expected.count(n), 1u);
    const Totals& e = expected[n];
    EXPECT_EQ(Amount(r, CgPlace::TOTDPC), e.debit);
    EXPECT_EQ(Amount(r, CgPlace::TOTCPC), e.credit);
    EXPECT_EQ(Amount(r, CgPlace::SOLDEPC), e.debit - e.credit);
    EXPECT_EQ(CgPlace::MVTPC.Of(r), e.debit + e.credit != 0 ? "O" : "N");  // moved
  }

  // The monthly totals: January 2026 alone, for every moved account and title.
  std::map<std::string, Totals> monthly;
  for (const std::string& r : Records(Company() / "01Pcm.Dat", Length(ky::CgFile::Pcm))) {
    EXPECT_EQ(layout::Through(CgPlace::ANNEEPCM, CgPlace::MOISPCM).Of(r), "202601")
        << CgPlace::NCPCM.Of(r);
    Totals& m = monthly[Trim(CgPlace::NCPCM.Of(r))];
    m.debit += Amount(r, CgPlace::DEBITPCM);
    m.credit += Amount(r, CgPlace::CREDITPCM);
  }
  for (const auto& [n, e] : expected) {
    SCOPED_TRACE("monthly totals of " + n);
    if (e.debit + e.credit == 0) {
      EXPECT_EQ(monthly.count(n), 0u);
      continue;
    }
    ASSERT_EQ(monthly.count(n), 1u);
    EXPECT_EQ(monthly[n].debit, e.debit);
    EXPECT_EQ(monthly[n].credit, e.credit);
  }
  // The whole ledger balances, and each class total is the sum of its accounts.
  Cents debit = 0, credit = 0;
  for (const Typed& t : typed_) (t.sense == "D" ? debit : credit) += t.amount;
  EXPECT_EQ(debit, credit);

  // The ledger's own checks, run again here on the files left.
  ky::testing::LedgerFiles f = Files();
  EXPECT_EQ(ky::VerifieEcritures(f.d(), true).fault, "");
  EXPECT_EQ(ky::VerifieTotauxMensuels(f.d()).fault, "");
}

void FirstMonthTmux::Run() {
  ASSERT_NO_FATAL_FAILURE(CompanyAndParameters());
  ASSERT_NO_FATAL_FAILURE(ChartOfAccounts());
  ASSERT_NO_FATAL_FAILURE(Journals());
  ASSERT_NO_FATAL_FAILURE(Entries());
  ASSERT_NO_FATAL_FAILURE(ConsultCustomers());
  ASSERT_NO_FATAL_FAILURE(PrintSalesJournal());
  ASSERT_NO_FATAL_FAILURE(PrintTrialBalance());
  ASSERT_NO_FATAL_FAILURE(TaxAuditFile());
  ASSERT_NO_FATAL_FAILURE(BackupEntryRestore());
  ASSERT_NO_FATAL_FAILURE(ChecksAndTotals());
}

// The month with one more sale after its backup, the backup restored, then its checks and
// totals: the company's files are those of the backup and the ledger is as before that sale.
TEST_F(FirstMonthTmux, ABookkeepersFirstMonth) { Run(); }

}  // namespace

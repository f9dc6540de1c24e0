// Screens that stay whole and still while in use, in the ledger program at 100 x 30, on a company
// with analytics whose codes, accounts, journals and a first sale are written into its files
// between two runs: journal entry's status line, balance box and day under the date around the
// analytic grid and a change of journal; the account consultation's form around a listing
// browsed on the screen; the tax-audit entries file's form while its date is refused; the manual
// lettering's partial line in millions.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"

namespace {

using namespace ky;
using ky::testing::CI;
using ky::testing::Fit;

class WholeTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kywhole"; }

  static std::string Year() {
    const std::time_t now = std::time(nullptr);
    return std::to_string(std::localtime(&now)->tm_year + 1900);
  }

  void Account(CgData& d, const std::string& number, const std::string& name, bool title,
               bool analytic, bool letterable = false) {
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(number, 10);
    d.buf.NOMPC = Fit(name, 40);
    d.buf.CPTIT = title ? "O" : "N";
    d.buf.CPTANA = analytic ? "O" : "N";
    d.buf.SENSCPT = "D";
    d.buf.CPTLET = letterable ? "O" : "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.CALESC = Fit("[]", 20);
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  void Journal(CgData& d, const std::string& code, const std::string& name,
               const std::string& columns = "[1,2]") {
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit(code, 6);
    d.buf.NOMJA = Fit(name, 40);
    d.buf.VA = "O";
    d.buf.NBPIECES = "1";
    d.buf.LNPINC = Fit("[1]", 7);
    d.buf.LORDCOL = Fit(columns, 60);
    d.buf.NATDOCJA = "O";
    d.buf.CODNATDOCJA = Fit("FA", 6);
    d.buf.JALTRES = d.buf.DOUBLON = "N";
    d.Cree(CgFile::Ja);
  }
  void Column(CgData& d, const std::string& journal, const std::string& col, bool free,
              const std::string& account, const std::string& bounds, const std::string& sense) {
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit(journal, 6);
    d.buf.NOCOL = KyNbCh::FCD(col, 2);
    d.buf.COLIB = free ? "O" : "N";
    d.buf.NOMCOLIB = Fit(free ? "COMPTES" : "", 30);
    d.buf.LBORNESJAC = Fit(bounds, 40);
    d.buf.NCJAC = Fit(account, 10);
    d.buf.SCOL = sense;
    d.buf.COLCENT = d.buf.SOLD = d.buf.SEV = d.buf.LIBCOMPL = d.buf.COLAUTO = d.buf.COLETTRABLE =
        "N";
    d.buf.FORMT = Fit("", 100);
    d.Cree(CgFile::Jac);
  }
  struct Mvt {
    const char *account, *sense;
    double amount;
    const char *label, *piece, *date;
  };
  void Entry(CgData& d, const std::string& journal, const std::vector<Mvt>& moves) {
    ky::testing::ChoisitColonne(d, journal, " 1");
    std::string ordre = "0";
    for (const Mvt& m : moves) {
      VariablesMvt v;
      v.NOORDM = ordre;
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      ordre = v.NOORDM;
      v.NCM = m.account;
      v.DATM = m.date;
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.LLIBM = std::string("[") + m.label + "]";
      v.NOPM = m.piece;
      v.CODNATM = "FA";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }

  // Analytic codes R{A, B}, the key of 607000 (A 60 %, B 40 %), the nature FA, the journals AC
  // (purchases: column 1 free on the charges, column 2 fixed on the bank) and VT (sales), a sale
  // of the 5th of January and a purchase of the 20th; written while the program is not running.
  void Ledger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    ky::testing::AnalyticFiles codes(d);
    codes.Code("R", CI(0, 1), "O", "N", "REGION");
    codes.Code("A", CI(0, 2), "N", "O", "ATELIER");
    codes.Code("B", CI(0, 3), "N", "O", "BUREAU");
    codes.Lien(CI(0, 1), "A");
    codes.Lien(CI(0, 1), "B");
    for (const char* t : {"4", "5", "6", "7"})
      Account(d, t, std::string("CLASSE ") + t, true, false);
    Account(d, "411000", "CLIENTS", false, false, true);
    Account(d, "512000", "BANQUE", false, false);
    Account(d, "607000", "ACHATS", false, true);
    Account(d, "706000", "PRESTATIONS", false, false);
    codes.LigneCle("607000", "001", CI(0, 2), "D", "60");
    codes.LigneCle("607000", "002", CI(0, 3), "D", "40");
    d.Blank(CgFile::DOCG);
    d.buf.CODOCG = Fit("FA", 6);
    d.buf.NOMDOCG = Fit("FACTURE", 30);
    d.buf.SENSDOCG = "N";
    d.buf.ECHDOCNBJ = "   ";
    d.buf.ECHDOCMODE = d.buf.ECHDOCLE = d.buf.ECHDOCJA = "  ";
    d.Cree(CgFile::DOCG);
    Journal(d, "AC", "ACHATS");
    Column(d, "AC", "1", true, "", "[[6,6]]", "D");
    Column(d, "AC", "2", false, "512000", "[]", "C");
    Journal(d, "VT", "VENTES");
    Column(d, "VT", "1", true, "", "[[4,4]]", "D");
    Column(d, "VT", "2", true, "", "[[7,7]]", "C");
    Journal(d, "OD", "OPERATIONS DIVERSES", "[1]");
    Column(d, "OD", "1", true, "", "[[1,7]]", "L");
    const std::string y = Year();
    Entry(d, "VT",
          {{"411000", "D", 1200, "VENTE ATELIER", "V001", ("05/01/" + y).c_str()},
           {"706000", "C", 1200, "VENTE ATELIER", "V001", ("05/01/" + y).c_str()}});
  }

  // The screen's row that shows `text`, "" when none does.
  std::string Row(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = last_.rfind('\n', at) + 1;  // npos + 1: the first row
    return last_.substr(begin, last_.find('\n', at) - begin);
  }
  // The number of the screen's row that shows `text`, -1 when none does.
  long RowNumber(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return -1;
    return static_cast<long>(
        std::count(last_.begin(), last_.begin() + static_cast<long>(at), '\n'));
  }
  // The row under the one that shows `text`, "" when none does.
  std::string Below(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = last_.find('\n', at);
    if (begin == std::string::npos) return "";
    return last_.substr(begin + 1, last_.find('\n', begin + 1) - begin - 1);
  }
  // Up sent until the caret stands in the field of `label` (each Up goes back one field).
  bool UpTo(const std::string& label) {
    return SendUntilDone("Up", [&] {
      last_ = Capture();
      const std::size_t at = last_.find(label);
      if (at == std::string::npos) return false;
      const long row = std::count(last_.begin(), last_.begin() + static_cast<long>(at), '\n');
      const std::string caret = Format("#{cursor_y}");
      return caret == std::to_string(row);
    });
  }
  // Polls the screen until every text of `rows` shows on its row: what a screen moves or draws
  // again may come after the caret has landed.
  bool WaitRowNumbers(const std::vector<std::pair<std::string, long>>& rows) {
    return WaitScreen([&](const std::string&) {
      for (const auto& [text, row] : rows) {
        if (RowNumber(text) != row) return false;
      }
      return true;
    });
  }
  // Journal entry's caret in the amount field, right of the sense on the same row.
  bool AtAmount() { return CaretOn("MONTANT", {"SENS MOUVEMENT (D/C)"}); }

  // The company 01 with analytics, its ledger parameters saved, and the ledger above.
  void Company() {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI", "0101" + Year()));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
    ASSERT_NO_FATAL_FAILURE(FillParameters("C A Enter"));
    ASSERT_TRUE(WaitFor("ENTREE DES CODES ANALYTIQUES")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
    Ledger();
  }
};

// Journal entry: a movement of the one-column journal OD on 607000 distributed in the analytic
// grid; back in the entry, the status line stands whole where it stood before the grid (no
// letter of another copy left beside it) and the balance box shows the entry's balance; once the
// entry balanced, the journal VT chosen shows under its proposed date that date's day, not the
// day of the date OD proposed.
TEST_F(WholeTmux, JournalEntryStatusLineBalanceAndDay) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "OD")) << last_;
  ASSERT_TRUE(WaitFor("Ordre Ecriture 1 / Mouvement 1")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM COMPTE OU PIECE", "607000")) << last_;
  ASSERT_TRUE(CaretOn("DATE DU MOUVEMENT")) << last_;
  // The status line is drawn after the caret lands: wait for the date field's own.
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  const std::string status = Row("Curseur 001");
  ASSERT_FALSE(status.empty()) << last_;
  for (const char* label :
       {"DATE DU MOUVEMENT", "CODE NATURE DE DOCUMENT", "LIBELLE DE L'ECRITURE"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(Fill("NUMERO DE PIECE", "F1")) << last_;
  ASSERT_TRUE(Fill("SENS MOUVEMENT (D/C)", "D")) << last_;
  ASSERT_TRUE(AtAmount()) << last_;
  Type("100");
  Send("Enter");
  ASSERT_TRUE(CaretOn("O.K")) << last_;
  ASSERT_TRUE(Key("Enter", "R\u00e9partition Analytique de 607000 ACHATS")) << last_;
  ASSERT_TRUE(WaitFor("Totalement R\u00e9parti")) << last_;
  ASSERT_TRUE(Key("F1", "Ordre Ecriture 1 / Mouvement 3")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM COMPTE OU PIECE")) << last_;
  ASSERT_TRUE(WaitFor("Diff\u00e9rence de Balance D\u00e9bitrice : 100.00")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) { return Row("Curseur 001") == status; }))
      << status << "\n"
      << last_;

  // The bank for the whole amount (the date, nature, label and piece carried): the entry
  // balances.
  ASSERT_TRUE(Fill("NO OU NOM COMPTE OU PIECE", "512000")) << last_;
  ASSERT_TRUE(Fill("SENS MOUVEMENT (D/C)", "C")) << last_;
  ASSERT_TRUE(AtAmount()) << last_;
  Type("100");
  Send("Enter");
  ASSERT_TRUE(CaretOn("O.K")) << last_;
  ASSERT_TRUE(Key("Enter", "Pas de Diff\u00e9rence de Balance")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM COMPTE OU PIECE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) { return Row("Curseur 001") == status; }))
      << status << "\n"
      << last_;
  // The working date proposed in OD, its day under it (drawn with the date, after the order).
  ASSERT_TRUE(WaitFor("Ordre Ecriture 2 / Mouvement 1")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return Below("DATE DU MOUVEMENT").find(" " + Year()) != std::string::npos;
  })) << last_;
  const std::string today = Below("DATE DU MOUVEMENT");
  ASSERT_TRUE(UpTo("CODE DU JOURNAL")) << last_;

  // VT proposes the date of its last movement, the 5th of January, with its own day.
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(WaitFor("VENTES")) << last_;
  ASSERT_TRUE(WaitFor("05/01/" + Year())) << last_;
  ASSERT_TRUE(CaretOn("NO DE COLONNE")) << last_;
  ASSERT_TRUE(WaitFor(" 5 Janvier " + Year())) << last_;  // drawn after the caret lands
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return Below("DATE DU MOUVEMENT").find(" 5 Janvier " + Year()) != std::string::npos;
  })) << last_;
  const std::string day = Below("DATE DU MOUVEMENT");
  EXPECT_NE(day.find(" 5 Janvier " + Year()), std::string::npos) << last_;
  if (today.find(" 5 Janvier ") == std::string::npos) {
    EXPECT_NE(day, today) << last_;
  }
  ASSERT_TRUE(UpTo("CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// The tax-audit entries file's form: a closing date refused, first not a month's end, then outside
// the exercise, says why on the caret line, "Fin de Mois" stays under the field, and the form
// stands where it stood (the reason under the field ran past the right edge and moved it left).
TEST_F(WholeTmux, TaxAuditFileFormStaysInPlaceWhileItsDateIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("F E C Enter", "Date de Fin de l'Exercice")) << last_;
  const std::string label = "Date de Fin de l'Exercice";
  // The cell where `text` begins on its row, -1 when the screen does not show it.
  const auto cell = [](const std::string& screen, const std::string& text) -> long {
    const std::size_t at = screen.find(text);
    if (at == std::string::npos) return -1;
    const std::size_t begin = screen.rfind('\n', at) + 1;  // npos + 1: the first row
    return std::count_if(screen.begin() + static_cast<long>(begin),
                         screen.begin() + static_cast<long>(at),
                         [](char c) { return (c & 0xC0) != 0x80; });
  };
  ASSERT_TRUE(WaitFor("31/12/" + Year())) << last_;
  long place = -1, hint = -1;
  ASSERT_TRUE(WaitScreen([&](const std::string& screen) {
    place = cell(screen, label);
    hint = cell(screen, "Fin de Mois");
    return place >= 0 && hint >= 0;
  })) << last_;
  const std::string previous = std::to_string(std::stoi(Year()) - 1);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"1503" + Year(), "Date de Fin Incorrecte : le Dernier Jour d'un Mois - Curseur"},
      {"3112" + previous,
       "Date Hors de l'Exercice du 01/01/" + Year() + " au 31/12/" + Year() + " - Curseur"}};
  for (const auto& [typed, reason] : refused) {
    ASSERT_TRUE(Fill(label, typed)) << last_;
    ASSERT_TRUE(WaitFor(reason)) << typed << "\n" << last_;
    EXPECT_TRUE(WaitScreen([&](const std::string& screen) {
      return cell(screen, reason) >= 0 && cell(screen, label) == place &&
             cell(screen, "Fin de Mois") == hint;
    })) << typed
        << " " << place << " " << hint << "\n"
        << last_;
  }
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// Manual lettering at 100 x 30: a movement marked partially lettered ("/") with the modification
// is left out of the list without it, and the line under the list that counts it keeps its three
// amounts whole, in millions, the note that it is not listed said in fewer words.
TEST_F(WholeTmux, LetteringPartialLineWholeInMillions) {
  ASSERT_NO_FATAL_FAILURE(Company());
  {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    const std::string day = "06/01/" + Year();
    Entry(d, "VT",
          {{"411000", "D", 8888889.87, "VENTE MATERIEL", "V002", day.c_str()},
           {"706000", "C", 8888889.87, "VENTE MATERIEL", "V002", day.c_str()}});
  }
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  // With the modification: the sale of the 5th (1 200.00, the list's first line) marked "/".
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(Fill("MODIFICATION DU LETTRAGE", "", "O")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(WaitFor("VENTE MATERIEL")) << last_;
  Type("/");
  Send("Enter");
  ASSERT_TRUE(WaitScreen([&](const std::string&) {
    return Row("VT 1-1").find(" / ") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("F1", "NO OU NOM DU COMPTE")) << last_;
  // Without it: the line is not listed, and counted whole under the list.
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  EXPECT_TRUE(
      WaitFor("Let Partiel (Non List\u00e9) D 1 200.00 + Non Let Partiel D 8 888 889.87 = "
              "Solde D 8 890 089.87"))
      << last_;
  EXPECT_TRUE(WaitScreen([](const std::string& screen) {
    return screen.find("VT 2-1") != std::string::npos && screen.find("VT 1-1") == std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("F10", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// Account consultation: the options form stands on the same rows before the consultation, under
// the question about the account's comment once the listing is browsed, and after it.
TEST_F(WholeTmux, AccountConsultationFormStaysInPlace) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("C C Enter", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE")) << last_;
  // The options are drawn with the form, maybe after the caret lands.
  ASSERT_TRUE(WaitFor("EDITION PAR NO DE PIECE")) << last_;
  const long numero = RowNumber("NO OU NOM DU COMPTE");
  const long options = RowNumber("EDITION PAR NO DE PIECE");
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(WaitFor("Cumul : D\u00e9bit 1 200.00")) << last_;
  ASSERT_TRUE(CaretOn("MOUVEMENTS LETTRES")) << last_;
  EXPECT_TRUE(WaitRowNumbers({{"NO OU NOM DU COMPTE", numero}})) << numero << "\n" << last_;
  Send("F1");  // every other option as proposed
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
  ASSERT_TRUE(Key("Enter", "Entr\u00e9e : Fin")) << last_;
  ASSERT_TRUE(WaitFor("VENTE ATELIER")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Voulez Vous Cr\u00e9er un Commentaire")) << last_;
  EXPECT_TRUE(
      WaitRowNumbers({{"NO OU NOM DU COMPTE", numero}, {"EDITION PAR NO DE PIECE", options}}))
      << numero << " " << options << "\n"
      << last_;
  Send("N");
  ASSERT_TRUE(WaitFor("F1 Accepter toutes les Options")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE")) << last_;
  EXPECT_TRUE(
      WaitRowNumbers({{"NO OU NOM DU COMPTE", numero}, {"EDITION PAR NO DE PIECE", options}}))
      << numero << " " << options << "\n"
      << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// The balance export at 100 x 30 with the prior-year balance (its lines of 123 characters) on
// 23 accounts: once the files are written, the last lines stand whole above the message's box,
// each with every amount of its line in the file; the box's text is whole and nothing of the
// form or of a line stands beside it.
TEST_F(WholeTmux, BalanceExportLinesAndMessageWhole) {
  ASSERT_NO_FATAL_FAILURE(Company());
  {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    const std::string day = "05/01/" + Year();
    for (int i = 1; i <= 20; ++i) {
      const std::string n = "4010" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      Account(d, n, "FOURNISSEUR NUMERO " + std::to_string(i), false, false);
      Entry(d, "OD",
            {{n.c_str(), "C", 1000.0 * i + 0.25, "ACHAT", "A1", day.c_str()},
             {"607000", "D", 1000.0 * i + 0.25, "ACHAT", "A1", day.c_str()}});
    }
  }
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("E X B Enter", "Racine D\u00e9but")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  // The range proposed, from class 4 to the last account, in the order of the numbers; the
  // period, the prior-year balance and the default format as proposed.
  ASSERT_TRUE(SendUntil("Enter", "Date de Debut")) << last_;
  for (const char* label : {"Date de Debut", "Date de Fin", "Solde An-1", "Format Quadratus"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  const std::string path = (Data() / "01" / "01Bal.Txt").string();
  ASSERT_TRUE(WaitForBoxed("Sortie des Fichiers " + path + " (Ctrl+V)")) << last_;
  // The file's lines: 20 suppliers, 411000, 607000 and 706000, 123 characters each.
  std::vector<std::string> lines;
  {
    std::ifstream in(Data() / "01" / "01Bal.Txt", std::ios::binary);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  ASSERT_EQ(lines.size(), 23u);
  ASSERT_EQ(lines.back().size(), 123u);
  // Rows of the screen, the title first.
  std::vector<std::string> rows;
  {
    std::istringstream in(last_);
    for (std::string r; std::getline(in, r);) rows.push_back(r);
  }
  long box = -1;  // the box's top row
  for (std::size_t n = 0; n < rows.size() && box < 0; ++n) {
    if (rows[n].find("\u2554") != std::string::npos) box = static_cast<long>(n);
  }
  ASSERT_GT(box, 0) << last_;
  // The last lines written, each on a row above the box with its account and every amount of
  // its line in the file (the amounts from column 44 on).
  for (std::size_t k = lines.size() - 3; k < lines.size(); ++k) {
    const std::string account = lines[k].substr(0, 6);
    const long at = RowNumber(" " + account + " ");
    ASSERT_GE(at, 1) << account << "\n" << last_;
    EXPECT_LT(at, box) << account << "\n" << last_;
    const std::string amounts = ky::testing::WithoutBlanks(lines[k].substr(43));
    const std::string shown = ky::testing::WithoutBlanks(Row(" " + account + " "));
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), amounts.size())), amounts)
        << account << "\n"
        << last_;
  }
  // From the box's top to its bottom, nothing left or right of its frame.
  for (std::size_t n = static_cast<std::size_t>(box); n < rows.size(); ++n) {
    const std::string& row = rows[n];
    std::size_t first = std::string::npos, last = std::string::npos, width = 0;
    for (const char* side : {"\u2551", "\u2554", "\u255a"}) first = std::min(first, row.find(side));
    for (const char* side : {"\u2551", "\u2557", "\u255d"}) {
      const std::size_t r = row.rfind(side);
      if (r != std::string::npos && (last == std::string::npos || r > last)) {
        last = r;
        width = std::string(side).size();
      }
    }
    if (first == std::string::npos || last == std::string::npos) break;  // under the box
    const std::string outside = row.substr(0, first) + row.substr(last + width);
    EXPECT_EQ(outside.find_first_not_of(' '), std::string::npos) << n << ": " << row << "\n"
                                                                 << last_;
  }
  EXPECT_EQ(last_.find("Format Quadratus"), std::string::npos) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace

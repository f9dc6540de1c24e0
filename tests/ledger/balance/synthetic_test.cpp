// The synthetic balance of journal entry's F9: its rows, result row and sums computed from title
// accounts of chosen numbers and balances, then the list shown on the in-memory screen.
#include <map>

#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/balance/balance_synthetic.h"
#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "ui/choice/KyChoix.h"

namespace ky::testing {
namespace {

std::string Pad(const std::string& v, std::size_t w) {
  std::string s = v.substr(0, w);
  s.resize(w, ' ');
  return s;
}

// A chart account: its number, whether it is a title, its balance and its name.
void Compte(CgData& d, const std::string& numero, bool titre, double solde,
            const std::string& nom = "") {
  d.Blank(CgFile::Pc);
  d.buf.NCPC = Pad(numero, 10);
  d.buf.NOMPC = Pad(nom.empty() ? "NOM " + numero : nom, 40);
  d.buf.CPTIT = titre ? "O" : "N";
  d.buf.SENSCPT = "D";
  d.buf.SOLDEPC = Packe(solde);
  d.buf.TOTDPC = d.buf.TOTCPC = Packe(0);
  d.Cree(CgFile::Pc);
}

class SyntheticBalance : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
};

struct Cas {
  const char* nom;
  std::vector<std::pair<std::string, double>> titres;
  // Rows as "number|debit|credit|result", texts trimmed.
  std::vector<std::string> lignes;
  std::int32_t ligneResultat;
};

std::string Net(const std::string& s) {
  return std::string(KyNbCh::FRD(s.substr(
      s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '))));
}

TEST_F(SyntheticBalance, TopTitlesTheResultRowAndTheOverallSum) {
  const Cas cas[] = {
      {"titles under others are not shown; the result after the balance-sheet classes",
       {{"1", 1000},
        {"10", 400},
        {"101", 400},
        {"2", -250.5},
        {"6", 300},
        {"60", 300},
        {"7", -2000}},
       {"1|1 000.00||", "2||250.50|749.50", "6|300.00||", "7||2 000.00|-950.50"},
       2},
      {"titles 4 and 6: the row of 4 carries the result",
       {{"4", -10}, {"6", 10}},
       {"4||10.00|-10.00", "6|10.00||0.00"},
       1},
      {"titles of class 6 and above only: no result row",
       {{"6", 5}, {"7", -7}},
       {"6|5.00||", "7||7.00|-2.00"},
       0},
      {"titles of the balance sheet only: the last row carries the sum",
       {{"1", 3}, {"5", 4}},
       {"1|3.00||", "5|4.00||7.00"},
       0},
      {"a zero balance leaves both columns empty",
       {{"1", 0}, {"2", 12.34}},
       {"1|||", "2|12.34||12.34"},
       0},
      {"no title at all", {}, {}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RecordFileService().FermeTout();
    std::filesystem::remove_all(Path("01"));
    std::filesystem::create_directories(Path("01"));
    Data().DeclareFichiersCg();
    Compte(Data(), "401000", false, 99);  // an ordinary account is never shown
    for (const auto& [n, s] : c.titres) Compte(Data(), n, true, s);
    const BalanceSynthetique b = CalBalSyn(Data());
    std::vector<std::string> lignes;
    for (const auto& l : b.lignes) {
      EXPECT_EQ(l[0].size(), 10u);
      EXPECT_EQ(l[1], Pad("NOM " + Net(l[0]), 40));
      lignes.push_back(Net(l[0]) + "|" + Net(l[2]) + "|" + Net(l[3]) + "|" + Net(l[4]));
    }
    EXPECT_EQ(lignes, c.lignes);
    EXPECT_EQ(b.ligneResultat, c.ligneResultat);
  }
}

TEST_F(SyntheticBalance, AnAmountTooWideForItsColumnIsShownWhole) {
  Compte(Data(), "1", true, 123456789012.34);
  const BalanceSynthetique b = CalBalSyn(Data());
  ASSERT_EQ(b.lignes.size(), 1u);
  EXPECT_EQ(Net(b.lignes[0][2]), "123456789012.34");
}

// At the edge of the 14 characters of a column: grouped by three while every group fits, else
// plain digits, never a figure with some groups joined; the result column keeps its sign.
TEST_F(SyntheticBalance, AmountsAtTheEdgeOfTheirColumnAreGroupedWholeOrNotAtAll) {
  const struct {
    double solde;
    const char* montant;  // debit or credit: the absolute value
    const char* resultat;
  } cas[] = {
      {99999999.99, " 99 999 999.99", " 99 999 999.99"},
      {-99999999.99, " 99 999 999.99", "-99 999 999.99"},
      {999999999.99, "999 999 999.99", "999 999 999.99"},
      {-864197532.25, "864 197 532.25", " -864197532.25"},
      {1000000000, " 1000000000.00", " 1000000000.00"},
      {-1000000000, " 1000000000.00", "-1000000000.00"},
      {12345678901.23, "12345678901.23", "12345678901.23"},
      {-12345678901.23, "12345678901.23", "-12345678901.23"},
      {123456789012.34, "123456789012.34", "123456789012.34"},
      {0.01, "          0.01", "          0.01"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.solde);
    RecordFileService().FermeTout();
    std::filesystem::remove_all(Path("01"));
    std::filesystem::create_directories(Path("01"));
    Data().DeclareFichiersCg();
    Compte(Data(), "1", true, c.solde);
    const BalanceSynthetique b = CalBalSyn(Data());
    ASSERT_EQ(b.lignes.size(), 1u);
    EXPECT_EQ(b.lignes[0][c.solde > 0 ? 2 : 3], c.montant);
    EXPECT_EQ(b.lignes[0][c.solde > 0 ? 3 : 2], "");
    EXPECT_EQ(b.lignes[0][4], c.resultat);
  }
}

// The list on a terminal of the width and height the test names; the rows shown while the list
// waits are kept.
class SyntheticBalanceScreen : public EntryKeysTest {
 protected:
  void Open(int columns, int rows) {
    auto s = std::make_unique<SeenScreen>(columns, rows);
    seen = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = seen;
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    dir = NewCompanyDir("ky_balsyn");
    ResetSystemFileState();
    kd.AppEnCours() = "Prog";
    app = std::make_shared<CgApp>();
    kd.DllApl() = app;
    kd.DllChoix() = std::make_shared<KyChoix>();
    app->data.DeclareFichiersCg();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllChoix() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    std::filesystem::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  // Opens the list, keeps its rows as it waits, then leaves it with Esc.
  void Consult(bool top = false) {
    if (top) seen->steps.push_back({true, [](SeenScreen& s) { s.Key(kPgUp); }});
    seen->steps.push_back({true, [this](SeenScreen& s) {
                             for (int r = 0; r < s.Rows(); ++r) shown.push_back(s.RowBytes(r));
                             s.Key(27);
                           }});
    kd.AbandonSaisie() = false;
    ConsBalSyn(app->data);
  }
  // Where `text` ends in `row` (converted to the screen's characters), or 0 when absent; its
  // last occurrence when `last`.
  static std::size_t End(const std::string& row, const std::string& text, bool last = false) {
    const std::string t = Utf8ToCp1252(text);
    const std::size_t at = last ? row.rfind(t) : row.find(t);
    return at == std::string::npos ? 0 : at + t.size();
  }
  // True when the rows round row `r` show `lines` one under the other, starting in one column.
  bool Whole(int r, const std::vector<std::string>& lines) const {
    for (int first = std::max(0, r - 2); first <= r; ++first) {
      if (static_cast<std::size_t>(first) + lines.size() > shown.size()) break;
      const std::size_t at = shown[first].find(lines[0]);
      bool ok = at != std::string::npos;
      for (std::size_t i = 1; ok && i < lines.size(); ++i) {
        ok = shown[first + i].compare(at, lines[i].size(), lines[i]) == 0;
      }
      if (ok) return true;
    }
    return false;
  }
  // The first row shown that holds `text`, or -1.
  int Row(const std::string& text) const {
    for (std::size_t r = 0; r < shown.size(); ++r) {
      if (shown[r].find(text) != std::string::npos) return static_cast<int>(r);
    }
    return -1;
  }
  std::filesystem::path dir;
  std::shared_ptr<CgApp> app;
  SeenScreen* seen = nullptr;
  std::vector<std::string> shown;
};

const char* const kTitres[] = {"No Titre", "Nom du Titre", "Débit", "Crédit", "Résultat et Solde"};

TEST_F(SyntheticBalanceScreen, OnAWideTerminalTheColumnsKeepTheirStoredWidths) {
  Open(180, 50);
  Compte(app->data, "1", true, 1500);
  Compte(app->data, "7", true, -400.25);
  Consult();
  EXPECT_TRUE(seen->Seen("Consultation du Résultat et de la Balance Synthétique"_cp));
  const int titres = Row("No Titre");
  ASSERT_GE(titres, 0);
  for (const char* t : kTitres) EXPECT_NE(End(shown[titres], t), 0u) << t;
  // Every row shows its cells as they are read: the number, the name and the debit side by side
  // at their stored widths, each amount ending under the end of its column's title.
  for (const auto& l : CalBalSyn(app->data).lignes) {
    SCOPED_TRACE(l[0]);
    const std::string debit = l[2].empty() ? std::string(14, ' ') : l[2];
    const int r = Row(l[0] + "   " + l[1] + "    " + debit);
    ASSERT_GE(r, 0);
    for (int c = 2; c < 5; ++c) {
      if (!l[c].empty()) {
        EXPECT_EQ(End(shown[r], l[c], c == 4), End(shown[titres], kTitres[c]));
      }
    }
  }
}

TEST_F(SyntheticBalanceScreen, OnTheSmallestTerminalEveryColumnAndAmountIsShown) {
  Open(100, 30);
  // Names as long as the field, amounts as wide as their column, and more titles than the list
  // shows at once (its scroll bar takes a column too); it opens on row 2, the result row.
  Compte(app->data, "1", true, 123456789.25, "COMPTES DE CAPITAUX PROPRES ET ASSIMILES");
  Compte(app->data, "2", true, -987654321.5, "COMPTES D'IMMOBILISATIONS CORPORELLES ET");
  for (int n = 60; n < 90; ++n) Compte(app->data, std::to_string(n), true, 0);
  Consult(true);
  const int titres = Row("No Titre");
  ASSERT_GE(titres, 0);
  for (const char* t : kTitres) EXPECT_NE(End(shown[titres], t), 0u) << t;
  // Each amount ends under the end of its column's title, and the name is whole over the rows
  // it takes.
  const int un = Row("123 456 789.25");
  ASSERT_GE(un, 0);
  EXPECT_EQ(End(shown[un], "123 456 789.25"), End(shown[titres], "Débit"));
  EXPECT_TRUE(Whole(un, {"COMPTES DE CAPITAUX", "PROPRES ET ASSIMILES"}));
  const int deux = Row("987 654 321.50");
  ASSERT_GE(deux, 0);
  EXPECT_EQ(End(shown[deux], "987 654 321.50"), End(shown[titres], "Crédit"));
  EXPECT_EQ(End(shown[deux], "532.25"), End(shown[titres], "Résultat et Solde"));
  // The result, too wide for its groups, in plain digits.
  EXPECT_NE(shown[deux].find(" -864197532.25"), std::string::npos) << shown[deux];
  EXPECT_TRUE(Whole(deux, {"COMPTES", "D'IMMOBILISATIONS", "CORPORELLES ET"}));
  // The last column ends inside the terminal, the scroll bar after it.
  EXPECT_LT(End(shown[titres], "Résultat et Solde"), 98u);
}

}  // namespace
}  // namespace ky::testing

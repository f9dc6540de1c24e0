// The budgets in the ledger program on a real pseudo-terminal: a company created through its
// screens, a chart and one month of movements written into its files between two runs, the
// budgets of two accounts typed on the budget screen (shortcut SB, one on an analytic code), then
// the budget balance of that month (shortcut BB) and the budget against the analytic results
// (shortcut BRA) printed to the PDF pseudo-printer and read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/tmux_session.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

const std::string kCodeX("\x00\x01", 2);  // the internal code of the analytic code X

std::string PdfText(const fs::path& pdf) {
  const fs::path out = pdf.string() + ".txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string p = pdf.string(), o = out.string();
    ::execlp("pdftotext", "pdftotext", "-layout", p.c_str(), o.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An amount as the report prints it: two decimals, digits grouped by three.
std::string Printed(double x) {
  std::string t;
  KyNbCh::FormNum(x, 2, 20, true, t);
  return t.substr(t.find_first_not_of(' '));
}

class BudgetTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kybud"; }

  // The chart (two accounts that carry budgets, of usual senses debit and credit, and the bank,
  // which carries none)
  // and the movements of March 2026, written while the program is not running.
  void PostLedger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (auto [n, sense, budget] :
         {std::tuple<const char*, const char*, const char*>{"601000", "D", "O"},
          {"706000", "C", "O"},
          {"512000", "D", "N"}}) {
      ky::testing::NouveauCompte(d, n, false);
      std::string cle = n;
      cle.resize(10, ' ');
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve);
      ASSERT_TRUE(trouve) << n;
      d.buf.CPTBUD = budget;
      d.buf.SENSCPT = sense;
      d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
    }
    // The charge account is analytic: its movement carries the code X.
    {
      std::string cle = "601000";
      cle.resize(10, ' ');
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve);
      ASSERT_TRUE(trouve);
      d.buf.CPTANA = "O";
      d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
      d.Blank(CgFile::Anal);
      d.buf.CACG = "X" + std::string(29, ' ');
      d.buf.NACG = "ATELIER" + std::string(33, ' ');
      d.buf.CAICG = kCodeX;
      d.buf.CAREG = "N";
      d.buf.CAM = "O";
      d.Cree(CgFile::Anal);
    }
    ky::testing::NouveauJournal(d, "VT");
    ky::testing::NouvelleColonne(d, "VT", " 1", false);
    ky::testing::ChoisitColonne(d, "VT", " 1");
    struct M {
      const char *account, *sense;
      double amount;
    } moves[] = {{"601000", "D", 350.25},
                 {"512000", "C", 350.25},
                 {"512000", "D", 1200},
                 {"706000", "C", 1200}};
    for (const M& m : moves) {
      VariablesMvt v;
      v.NOORDM = "0";
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      v.NCM = m.account;
      v.DATM = "10/03/2026";
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.CODNATM = "FAC";
      if (std::string(m.account) == "601000") v.CODANAM = kCodeX;
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }

  // On the budget screen: the account, its analytic code when it is analytic, the annual amount
  // split by default, saved with F1 from January.
  void TypeBudget(const std::string& account, const std::string& code, const std::string& amount) {
    ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE OU TITRE")) << last_;
    Type(account);
    Send("Enter");
    if (!code.empty()) {
      ASSERT_TRUE(CaretOn("CODE ANALYTIQUE")) << last_;
      Type(code);
      Send("Enter");
    }
    ASSERT_TRUE(CaretOn("MT BUDGET ANNUEL")) << last_;
    Type(amount);
    Send("Enter");
    ASSERT_TRUE(WaitFor("F1 FIN - % et F2")) << last_;  // the months add up: F1 saves
    ASSERT_TRUE(Key("F1", "Enregistrement Pr\u00e9c\u00e9dent " + account)) << last_;
  }
};

TEST_F(BudgetTmux, BudgetsTypedThenTheBudgetBalanceAndTheAnalyticComparisonAsPdf) {
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  FillParameters("P C Enter");
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  PostLedger();

  // The two budgets, then back to the menu (up from the account).
  ToTheMenu();
  ASSERT_TRUE(SendUntil("S B Enter", "ENTREE DES BUDGETS")) << last_;
  TypeBudget("601000", "X", "1200");
  TypeBudget("706000", "", "2400");
  ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE OU TITRE")) << last_;
  ASSERT_TRUE(Key("Up", "No Choisi ou Raccourci")) << last_;

  // The budget balance of March: the whole chart as one range, then the period.
  ASSERT_TRUE(SendUntil("B B Enter", "Racine de D\u00e9but")) << last_;
  // The first range as proposed and no second one: each cell of the grid once its message shows.
  for (const char* said_under :
       {"Racine de D\u00e9but - ", "Racine de Fin - ", "Edition : C Ordre des Nos", "Fin : Rien"}) {
    ASSERT_TRUE(WaitFor(said_under)) << last_;
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("DATE DE DEBUT")) << last_;
  Type("01032026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("DATE DE FIN")) << last_;
  Type("31032026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("SELECTIONS ANALYTIQUE")) << last_;
  Send("N");  // a yes/no field ends with its letter
  ASSERT_TRUE(CaretOn("EDITION DES COMPTES NON MOUVEMENTES")) << last_;
  Send("N");
  ChooseOutput(true);
  Send("Enter");
  ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(WaitFor("No Choisi ou Raccourci")) << last_;

  // The budget against the analytic results of March.
  ASSERT_TRUE(SendUntil("B R A Enter", "DATE DE DEBUT")) << last_;
  ASSERT_TRUE(CaretOn("DATE DE DEBUT")) << last_;
  Type("01032026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("DATE DE FIN")) << last_;
  Type("31032026");
  Send("Enter");
  ChooseOutput(true);
  Send("Enter");
  ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(WaitFor("No Choisi ou Raccourci")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  std::string text, resa;
  for (const auto& e : fs::directory_iterator(root_ / "data" / "01" / "Editions")) {
    if (e.path().extension() != ".pdf") continue;
    const std::string t = PdfText(e.path());
    (t.find("ECARTS BUDGETS") != std::string::npos ? resa : text) = t;
  }
  ASSERT_FALSE(text.empty());
  ASSERT_FALSE(resa.empty());
  // Against the analytic results: the code X holds the charge and its budget.
  {
    const double r = 350.25, b = KyNbCh::FA(1200.0 / 12, 2), e = KyNbCh::FA(r - b, 2);
    const std::string pe = Printed(KyNbCh::FA(e * 100 / r, 2));
    std::istringstream in(resa);
    std::string line;
    while (std::getline(in, line) && line.find("X ATELIER") == std::string::npos) {
    }
    std::size_t at = 0;
    for (const std::string& v : {Printed(r), Printed(b), Printed(e), pe}) {
      const std::size_t p = line.find(v, at);
      EXPECT_NE(p, std::string::npos) << v << "\n" << resa;
      if (p != std::string::npos) at = p + v.size();
    }
    EXPECT_NE(resa.find("TOTAL DES RESULTATS"), std::string::npos) << resa;
  }
  EXPECT_NE(text.find("EDITION DE LA BALANCE BUDGETAIRE DU 01/03/2026 AU 31/03/2026"),
            std::string::npos)
      << text;
  // Each account's line: the real of March, a twelfth of the annual budget signed by the
  // usual sense, the difference and its percentage of the real, in this order.
  struct Attendu {
    const char* compte;
    double reel, annuel;
  } attendus[] = {{"601000", 350.25, 1200}, {"706000", -1200, -2400}};
  double totalR = 0, totalB = 0;
  for (const Attendu& a : attendus) {
    const double b = KyNbCh::FA(a.annuel / 12, 2), e = KyNbCh::FA(a.reel - b, 2);
    const double pe = KyNbCh::FA(e * 100 / a.reel, 2);
    totalR = KyNbCh::FA(totalR + a.reel, 2);
    totalB = KyNbCh::FA(totalB + b, 2);
    std::istringstream in(text);
    std::string line;
    const std::string nom = std::string("Compte ") + a.compte;
    while (std::getline(in, line) && line.find(nom) == std::string::npos) {
    }
    std::size_t at = line.find(nom);
    ASSERT_NE(at, std::string::npos) << a.compte << "\n" << text;
    for (const std::string& v : {Printed(a.reel), Printed(b), Printed(e), Printed(pe)}) {
      const std::size_t p = line.find(v, at);
      EXPECT_NE(p, std::string::npos) << a.compte << " " << v << "\n" << text;
      if (p != std::string::npos) at = p + v.size();
    }
  }
  std::istringstream in(text);
  std::string total;
  while (std::getline(in, total) && total.find("TOTAL DE LA BALANCE") == std::string::npos) {
  }
  for (const std::string& v :
       {Printed(totalR), Printed(totalB), Printed(KyNbCh::FA(totalR - totalB, 2))}) {
    EXPECT_NE(total.find(v), std::string::npos) << v << "\n" << text;
  }
}

}  // namespace

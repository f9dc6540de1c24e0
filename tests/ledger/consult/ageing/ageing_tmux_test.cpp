// The three ageing programs in the ledger program on a real pseudo-terminal: a company created
// through its screens and a month of sales and a payment written into its files between two
// runs; then the due-date schedule (ECH) and the analysis by date (ACD) from the menu, printed
// to the PDF pseudo-printer and read back, and the change of a due date (MEV) typed on the
// terminal, checked in the movements file, by the ledger checks and by the schedule printed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class AgeingTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyage"; }

  // Two customers and March's sales: F001 due on 10/03 and paid in part on 12/03, F002 due on
  // 15/04, F003 of the second customer due on 30/04. The record number of each movement by
  // its piece ("REG" for the payment).
  void Ledger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "5", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"411100", "411200"}) ky::testing::NouveauCompte(d, a, false, true);
    for (const char* a : {"512000", "706000"}) ky::testing::NouveauCompte(d, a, false);
    for (const char* j : {"BQ", "VT"}) {
      ky::testing::NouveauJournal(d, j);
      ky::testing::NouvelleColonne(d, j, " 1", false);
    }
    struct M {
      const char *journal, *account, *date, *due, *sense;
      double amount;
      const char *nature, *piece;
      bool next;  // a further movement of the journal's last entry
    };
    std::string order = "0";
    for (const M& m : std::initializer_list<M>{
             {"VT", "411100", "02/03/2026", "10/03/2026", "D", 1200, "FAC", "F001", false},
             {"VT", "706000", "02/03/2026", "", "C", 1200, "FAC", "F001", true},
             {"VT", "411100", "05/03/2026", "15/04/2026", "D", 300, "FAC", "F002", false},
             {"VT", "706000", "05/03/2026", "", "C", 300, "FAC", "F002", true},
             {"VT", "411200", "20/03/2026", "30/04/2026", "D", 80, "FAC", "F003", false},
             {"VT", "706000", "20/03/2026", "", "C", 80, "FAC", "F003", true},
             {"BQ", "512000", "12/03/2026", "", "D", 500, "REG", "", false},
             {"BQ", "411100", "12/03/2026", "12/03/2026", "C", 500, "REG", "", true},
         }) {
      ASSERT_TRUE(ky::testing::ChoisitColonne(d, m.journal, " 1"));
      VariablesMvt v;
      v.NOORDM = m.next ? order : "0";
      ASSERT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
      order = v.NOORDM;
      v.NCM = m.account;
      v.DATM = m.date;
      v.DATEVM = m.due;
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.CODNATM = m.nature;
      v.NOPM = m.piece;
      v.DEVM = " ";
      v.MTDEVM = KyNbCh::MKD(0);
      v.LLIBM = std::string("[") + (*m.piece ? m.piece : "Paiement") + " " + m.account + "]";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
      if (std::string(m.account).rfind("411", 0) == 0) records_[*m.piece ? m.piece : "REG"] = e;
    }
  }

  // The ledger checks of the kept totals against the movements.
  std::string Faults() {
    ky::testing::LedgerFiles f = Files();
    return VerifieEcritures(f.d(), false).fault + VerifieTotauxMensuels(f.d()).fault;
  }

  // Every file of the company folder, by name, as it is on the disk.
  std::map<std::string, std::string> CompanyFiles() {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(Company())) {
      if (e.is_regular_file()) r[e.path().filename().string()] = ky::testing::ReadFile(e.path());
    }
    return r;
  }

  // The PDF documents of the company.
  std::set<fs::path> Documents() {
    std::set<fs::path> r;
    const fs::path folder = Company() / "Editions";
    if (!fs::exists(folder)) return r;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().extension() == ".pdf") r.insert(e.path());
    }
    return r;
  }
  // The lines of the one document printed since `before`, blanks removed (UTF-8).
  std::vector<std::string> NewDocumentLines(const std::set<fs::path>& before) {
    std::vector<fs::path> added;
    for (const fs::path& p : Documents()) {
      if (!before.count(p)) added.push_back(p);
    }
    EXPECT_EQ(added.size(), 1u);
    std::vector<std::string> lines;
    if (added.size() != 1) return lines;
    std::istringstream in(ky::testing::PdfText(added[0].string()));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // `lines` holds `expected` one after the other, from the line equal to its first.
  static void ExpectBlock(const std::vector<std::string>& lines,
                          const std::vector<std::string>& expected) {
    const std::string all = ::testing::PrintToString(lines);
    const auto debut = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(debut, lines.end()) << all;
    ASSERT_GE(lines.end() - debut, static_cast<long>(expected.size())) << all;
    EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(expected.size())), expected)
        << all;
  }

  // On the range screen of a report: the customers' range 411 to 411 in number order.
  void CustomersRange() {
    ASSERT_TRUE(WaitFor("Racine de D\u00e9but")) << last_;
    Type("411");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Racine de Fin")) << last_;
    Type("411");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Edition : C Ordre des Nos")) << last_;
    Type("C");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Fin : Rien")) << last_;  // the second row's start root
    Send("Enter");
  }
  // The report printed to the PDF pseudo-printer, then back to the menu.
  void ToPdf() {
    ChooseOutput(true);
    Send("Enter");
    ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }
  // The due-date schedule of the customers at 31/03/2026 over the exercise; its PDF's lines.
  std::vector<std::string> Schedule() {
    const auto before = Documents();
    EXPECT_TRUE(SendUntil("E C H Enter", "EDITION DE L'ECHEANCIER")) << last_;
    CustomersRange();
    EXPECT_TRUE(WaitFor("DATE DE DEBUT")) << last_;
    EXPECT_TRUE(WaitFor("01/01/2026")) << last_;
    EXPECT_TRUE(Fill("DATE DE DEBUT", "")) << last_;  // the exercise's start
    EXPECT_TRUE(Fill("DATE DE FIN", "")) << last_;    // and end
    EXPECT_TRUE(WaitFor("NON Pas d'Edition des Mouvements Lettr\u00e9s")) << last_;
    EXPECT_TRUE(Fill("MOUVEMENTS LETTRES", "")) << last_;  // lettered movements: no
    EXPECT_TRUE(Fill("DATE D'ECHEANCE", "31032026")) << last_;
    EXPECT_TRUE(Fill("O.K", "")) << last_;
    ToPdf();
    return NewDocumentLines(before);
  }

  std::map<std::string, std::int32_t> records_;
};

TEST_F(AgeingTmux, ScheduleAnalysisAndChangeOfADueDateFromTheMenu) {
  // Company 01, exercise 2026, its ledger parameters; then its ledger written on the disk.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15032026"));
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter", false));
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  ASSERT_NO_FATAL_FAILURE(Ledger());
  ASSERT_EQ(Faults(), "");

  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15032026"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));

  // The schedule: F002 falls due after the 31st, in the commitments.
  ExpectBlock(Schedule(), {
                              "411100Compte411100",
                              "AdresseE-Mail:****Commentaireinexistant****",
                              "DATEJALORDREDOC&PIECESECHEANCEBRUTTTCESCOMPTENETTTC",
                              "02/03/26VT1-1FACF00110/03/261200.001200.00",
                              "12/03/26BQ1-2REG12/03/26-500.00-500.00",
                              "Total\u00e9ch\u00e9ance700.000.00700.00",
                              "05/03/26VT2-1FACF00215/04/26300.00300.00",
                              "TOTALENGAGEMENT1000.000.001000.00",
                              "411200Compte411200",
                              "AdresseE-Mail:****Commentaireinexistant****",
                              "DATEJALORDREDOC&PIECESECHEANCEBRUTTTCESCOMPTENETTTC",
                              "20/03/26VT3-1FACF00330/04/2680.0080.00",
                              "TOTALENGAGEMENT80.000.0080.00",
                              "TotalG\u00e9n\u00e9ralEch\u00e9ance700.00",
                              "TotalG\u00e9n\u00e9ralEngagement1080.00",
                          });

  // The analysis by date: the exercise, no lettered movements, the detail, placed by due date
  // from 01/03/2026 with the running balances, the three monthly columns proposed.
  {
    const auto before = Documents();
    ASSERT_TRUE(SendUntil("A C D Enter", "ANALYSE DES COMPTES PAR DATE")) << last_;
    ASSERT_NO_FATAL_FAILURE(CustomersRange());
    ASSERT_TRUE(WaitFor("DATE DE DEBUT")) << last_;
    ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
    // The column of the first label: the screen stays in place while its hints come and go.
    const auto colonne = [this] {
      const std::size_t at = last_.find("DATE DE DEBUT");
      return at == std::string::npos ? std::string::npos : at - (last_.rfind('\n', at) + 1);
    };
    const std::size_t place = colonne();
    ASSERT_NE(place, std::string::npos) << last_;
    ASSERT_TRUE(Fill("DATE DE DEBUT", "")) << last_;  // the exercise's start
    ASSERT_TRUE(Fill("DATE DE FIN", "")) << last_;    // and end
    ASSERT_TRUE(WaitFor("NON Pas d'Edition des Mouvements Lettr\u00e9s")) << last_;
    ASSERT_TRUE(Fill("MOUVEMENTS LETTRES", "")) << last_;  // lettered movements: no
    ASSERT_TRUE(WaitFor("OUI Orientation Paysage Recommand\u00e9")) << last_;
    EXPECT_TRUE(WaitScreen([&](const std::string&) { return colonne() == place; })) << place << "\n"
                                                                                    << last_;
    ASSERT_TRUE(Fill("DETAIL DES MOUVEMENTS", "")) << last_;  // detail: yes
    ASSERT_TRUE(WaitFor("E Classement sur la Date d'Ech\u00e9ance/Valeur - D Date du Mouvement"))
        << last_;
    EXPECT_TRUE(WaitScreen([&](const std::string&) { return colonne() == place; })) << place << "\n"
                                                                                    << last_;
    ASSERT_TRUE(Fill("DATE DE REFERENCE DE L'ANALYSE", "")) << last_;  // by due date
    ASSERT_TRUE(WaitFor("Nb Max Colonnes 3")) << last_;
    // From 01/03/2026, the month of the working date.
    ASSERT_TRUE(Fill("DATE DE DEBUT DE L'ANALYSE", "")) << last_;
    ASSERT_TRUE(CaretOn("EDITION DES SOLDES PROGRESSIFS")) << last_;
    Type("O");  // running balances
    // Each date in its cell of the table, right of the column's number.
    ASSERT_TRUE(WaitFor("01 31/03/2026")) << last_;
    Send("Enter");  // 31/03/2026 proposed
    ASSERT_TRUE(WaitFor("1 Mois 0 Jours")) << last_;
    ASSERT_TRUE(WaitFor("02 30/04/2026")) << last_;
    Send("Enter");  // 30/04/2026, at the same gap
    ASSERT_TRUE(WaitFor("03 31/05/2026")) << last_;
    Send("Enter");  // 31/05/2026, the last column with the detail
    ASSERT_TRUE(WaitFor("01 31/03/2026  02 30/04/2026  03 31/05/2026  04")) << last_;
    Send("Enter");  // O.K
    ASSERT_NO_FATAL_FAILURE(ToPdf());
    const std::vector<std::string> lines = NewDocumentLines(before);
    ExpectBlock(lines, {"ANALYSEDESCOMPTESPARDATEDU01/01/2026AU31/12/2026", "Entreprise:01-ESSAI"});
    ExpectBlock(lines, {
                           "F001411100VT1FAC02/03F00110/03/261200.00",
                           "F002411100VT2FAC05/03F00215/04/26300.00",
                           "Paiement411100BQ1REG12/03/26-500.00",
                           "411100Compte411100700.00300.00",
                           "SoldeCumul\u00e9700.001000.001000.00",
                           "F003411200VT3FAC20/03F00330/04/2680.00",
                           "411200Compte41120080.00",
                           "SoldeCumul\u00e980.0080.00",
                           "De411\u00e04110.00700.00380.000.000.00",
                           "SoldeCumul\u00e9700.001080.001080.00",
                       });
  }

  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The change of F002's due date to 25/03/2026 in a new run: the movement found by its
  // journal, order and movement numbers, shown, its date typed; Up on the journal then leaves.
  const std::map<std::string, std::string> before = CompanyFiles();
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15032026"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_TRUE(SendUntil("M E V Enter", "MODIFICATION DATE ECHEANCE VALEUR")) << last_;
  ASSERT_TRUE(WaitFor("CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(Fill("NUMERO D'ORDRE DE L'ECRITURE", "2")) << last_;
  ASSERT_TRUE(Fill("NUMERO D'ORDRE DU MOUVEMENT", "1")) << last_;
  ASSERT_TRUE(WaitFor("Compte 411100")) << last_;  // the movement's line
  ASSERT_TRUE(WaitFor("15/04/2026")) << last_;
  ASSERT_TRUE(CaretOn("DATE ECHEANCE/VALEUR")) << last_;
  Type("25032026");
  Send("Enter");
  // The date written, the screen is drawn again without the movement's line.
  ASSERT_TRUE(WaitUntil([this] {
    last_ = Capture();
    return last_.find("CODE DU JOURNAL") != std::string::npos &&
           last_.find("Compte 411100") == std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // F002 is now due before the 31st: among the due movements, in the order of their dates.
  ExpectBlock(Schedule(), {
                              "411100Compte411100",
                              "AdresseE-Mail:****Commentaireinexistant****",
                              "DATEJALORDREDOC&PIECESECHEANCEBRUTTTCESCOMPTENETTTC",
                              "02/03/26VT1-1FACF00110/03/261200.001200.00",
                              "05/03/26VT2-1FACF00225/03/26300.00300.00",
                              "12/03/26BQ1-2REG12/03/26-500.00-500.00",
                              "Total\u00e9ch\u00e9ance1000.000.001000.00",
                              "TOTALENGAGEMENT1000.000.001000.00",
                          });
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // On the disk: only F002's due date changed in the movements file, every other file of the
  // company as it was, no rebuild mark, and the kept totals agree with the movements.
  const std::map<std::string, std::string> after = CompanyFiles();
  const std::string ecrit = "01Ecrit.Dat";
  ASSERT_TRUE(before.count(ecrit)) << "no movements file";
  std::string expected = before.at(ecrit);
  // The movement's due/value date, at its place in its record.
  const auto longueur = static_cast<std::size_t>(CgDesc(CgFile::Ecrit).length);
  expected.replace(
      static_cast<std::size_t>(records_.at("F002") - 1) * longueur + CgPlace::DATEVM.at(),
      CgPlace::DATEVM.size(), DateService().DateTexteStock("25/03/2026"));
  EXPECT_EQ(after.at(ecrit), expected);
  for (const auto& [name, bytes] : before) {
    if (name != ecrit && name.find("Editions") == std::string::npos) {
      EXPECT_EQ(after.count(name) ? after.at(name) : "(gone)", bytes) << name;
    }
  }
  EXPECT_FALSE(fs::exists(Data() / "01Recons.txt"));
  EXPECT_EQ(Faults(), "");
}

}  // namespace

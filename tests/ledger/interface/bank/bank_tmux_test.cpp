// A bank statement in the ledger program on a real pseudo-terminal: the bank's parameters typed
// on their screen, a statement of 40 lines (card payments with and without a date in their label,
// a receipt bearing VAT, a card remittance with its commission) read, two keyword rules typed
// from the grid (F8 on a line) giving their accounts, the one line left typed, then validated: the
// bank account's kept totals are the statement's and the ledger's checks find nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/cg_movement_totals.h"
#include "support/ledger_tmux.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class BankTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kybank"; }
  // The parameters screen is 40 lines high: its last line tells the bank saved.
  int Rows() const override { return 42; }
  // The smallest terminal's width: the parameters screen lays its fields out on 190 columns and
  // the grid's ten columns are 180 characters wide; both move sideways to the field typed into.

  // Company 01's files opened in this process while the program is not running.
  template <class F>
  void Files(F f) {
    ky::testing::LedgerFiles files = LedgerTmux::Files();
    f(files.d());
  }
  static void Compte(CgData& d, const std::string& n, const std::string& nom,
                     const std::string& tva = "") {
    ky::testing::NouveauCompte(d, n, false);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit(n, 10), d.NF(CgFile::Pc), trouve);
    const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Pc));
    d.buf.NOMPC.Pose(nom);
    d.buf.CodeTva.Pose(tva);
    d.ModifieEnPlace(CgFile::Pc, e);
  }
  // F8 on the grid's line: the rules screen with the line's label proposed as the keyword, its
  // first `garde` characters kept and the `coupe` after them deleted, the rule's account typed and
  // saved; back to the grid.
  void Regle(int garde, int coupe, const std::string& compte, const std::string& ordre) {
    // The grid waits once its help lines are shown (keys typed before are thrown away).
    ASSERT_TRUE(WaitFor("F9 Consultation Cpt")) << last_;
    ASSERT_TRUE(Key("F8", "Saisie des Mots Cl\u00e9s - Ecran Initial")) << last_;
    ASSERT_TRUE(Fill("Code Banque", "")) << last_;  // the bank, BQ1
    ASSERT_TRUE(CaretOn("No Ordre")) << last_;
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("Mot Cl\u00e9 du Libell")) << last_;
    Send("Home");
    for (int i = 0; i < garde; ++i) Send("Right");
    for (int i = 0; i < coupe; ++i) Send("DC");
    Send("Enter");
    // Occurrences and the rest kept; no nature.
    for (const char* label :
         {"Supprimer ses Occurences", "Supprimer la Suite", "Code Nature de Document"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(Fill("No de Compte (Rien", compte)) << last_;
    ASSERT_TRUE(CaretOn("Libell\u00e9 de Substitution")) << last_;
    ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1   " + ordre)) << last_;
    ASSERT_TRUE(Key("Up", "F9 Consultation Cpt")) << last_;
  }
  // The parameters' fields after the bank account, in the order they are asked once the values
  // before are typed: the label of each and what is typed ("" keeps the value proposed).
  static const std::vector<std::pair<std::string, std::string>>& ChampsParametres() {
    static const std::vector<std::pair<std::string, std::string>> champs = {
        {"Type de Fichier", ""},                         // CSV
        {"Separateur (T si Tab)", ""},                   // ";"
        {"No de Ligne de Debut des Operations", "2"},    // the operations from line 2
        {"Rechercher les Noms des 401", ""},             // names
        {"Rechercher les Noms des 411", ""},             // names
        {"Saut de Ligne si Libelle Vide", ""},           // skip empty labels
        {"Separateur des decimales", ""},                // decimal comma
        {"No de Colonne de la Date (Par Defaut)", "1"},  // date column
        {"Date a Extraire dans Libell", ""},             // date in the label,
        {"Separateur Date a Extraire", ""},              // its separator
        {"Pr\u00e9sente dans le Libell", ""},            // and year as proposed
        {"No de Colonne de la Date de Valeur", "2"},     // value date
        {"No de Colonne du Libell", "3"},                // label
        {"No Colonne Libelle Detaill", "6"},             // detailed label;
        {"Fusionner le Libelle", ""},                    // merge it;
        {"Colonnes Debit Credit Separ", ""},             // two amount columns,
        {"Debits Not", ""},                              // debits negative
        {"No de Colonne Montants ou du Debit", "4"},
        {"No de Colonne Credit", "5"},
        {"Calculer la Tva", ""},  // VAT computed
        {"No Compte Tva sur Biens", "445660"},
        {"No Compte Tva sur Immo", "445620"},
        {"Taux de Tva Normal", "20"},
        {"Taux de Tva Reduit", "5.5"},      // reduced rate;
        {"Nb de lignes a Supprimer", ""}};  // no line dropped at the end
    return champs;
  }
  // From the menu, the ledger parameters, then the bank BQ1's parameters typed and saved, its
  // statements in the folder "releves"; back to the menu.
  void Parametres() {
    FillParameters("P I B Enter");
    ASSERT_TRUE(WaitFor("Param\u00e8tres des Int\u00e9grations Bancaires")) << last_;
    ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
    Type("BQ1");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("No de Compte de la Banque")) << last_;
    Type("512000");
    ASSERT_TRUE(Key("Enter", "Banque")) << last_;
    // Each field once the caret waits on it, on the screen's line that shows its label (the
    // fields past the 100th column too, such as the separator of a date in the label): what is
    // typed ("" keeps the value proposed).
    for (const auto& [label, text] : ChampsParametres()) {
      ASSERT_TRUE(Fill(label, text)) << last_;
    }
    ASSERT_TRUE(CaretOn("Chemin du Fichier Banque")) << last_;
    Type((Data() / "releves").string());
    ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }
  // The chart, the bank's journal IBQ1 with its column D.
  void Ledger() {
    Files([](CgData& d) {
      Compte(d, "512000", "Banque");
      Compte(d, "606100", "Fournitures", "TN");
      Compte(d, "706000", "Prestations", "TN");
      for (const char* a : {"411000", "445660", "445620", "445710", "627810"}) {
        Compte(d, a, std::string("Compte ") + a);
      }
      ky::testing::NouveauJournal(d, "IBQ1");
      ky::testing::NouvelleColonne(d, "IBQ1", " D", false);
    });
  }
  // 38 card payments (every other one with the date of the payment, 01/03/2026, in its label, a
  // day or more before the statement's date), a receipt of 1200.00 and a
  // card remittance of 987.50; returns the cents paid and received.
  std::pair<std::int64_t, std::int64_t> Statement() {
    fs::create_directories(Data() / "releves");
    std::ofstream out(Data() / "releves" / "releve.csv", std::ios::binary);
    out << "Date;Date Valeur;Libell\xC3\xA9;D\xC3\xA9"
           "bit;Cr\xC3\xA9"
           "dit;D\xC3\xA9tail\r\n";
    std::int64_t paye = 0;
    for (int i = 1; i <= 38; ++i) {
      const std::string jour = (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1);
      const std::int64_t c = 1000 + 137 * i;
      paye += c;
      out << jour << "/03/2026;" << jour << "/03/2026;PAIEMENT CB " << (i % 2 ? "010326 " : "")
          << "STATION " << i << ";" << c / 100 << "," << (c % 100 < 10 ? "0" : "") << c % 100
          << ";;\r\n";
    }
    out << "20/03/2026;20/03/2026;VIR CLIENT DUPONT;;1 200,00;\r\n";
    out << "21/03/2026;21/03/2026;REMISE CB;;987,50;BT 1000,00 COM 12,50\r\n";
    return {paye, 120000 + 98750};
  }
};

TEST_F(BankTmux, ParametresReleveGrilleEtValidation) {
  Start();
  ToCompanyChoice("25032026");
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Ledger();
  // Not a structured binding: the lambda below captures them (clang 14 cannot).
  const std::pair<std::int64_t, std::int64_t> releve = Statement();
  const std::int64_t paye = releve.first, recu = releve.second;

  // The bank's parameters.
  ToTheMenu();
  ASSERT_NO_FATAL_FAILURE(Parametres());

  // The statement: the bank proposed, the file chosen, the grid.
  ASSERT_TRUE(SendUntil("I B Enter", "Code de la Banque")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Vous allez indiquer l'emplacement du Fichier CSV")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "releve.csv")) << last_;
  // The choice never climbs above the bank's folder: no ".." line, the statement is line 1.
  EXPECT_TRUE(WaitGone(" .. ")) << last_;
  Type("1");
  ASSERT_TRUE(Key("Enter", "Integration Bancaire Journal : IBQ1")) << last_;
  // The two keyword rules typed from the grid: "PAIEMENT CB" from line 1's label, "VIR CLIENT"
  // from the last line's (the operations are ordered by label).
  Regle(11, 10, "606100", "0010");
  ASSERT_TRUE(WaitFor("606100")) << last_;
  // The account typed into on 100 columns: the grid moved sideways, the line numbers and the
  // dates kept at the left, the end of the label, the amount and the account shown with the
  // caret in the account under its title.
  ASSERT_TRUE(CaretOn("11.37")) << last_;
  {
    // Screen columns: UTF-8 bytes that start a character.
    auto colonnes = [](const std::string& t, std::size_t n) {
      return std::count_if(t.begin(), t.begin() + static_cast<long>(n),
                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    // The line and its title may be drawn after the caret lands: wait for both, the line's
    // dates, label and account in place, before reading them.
    EXPECT_TRUE(WaitScreen([&](const std::string& screen) {
      const std::size_t titre = screen.find(" No Compte");
      const std::size_t ligne = screen.find("11.37");
      if (titre == std::string::npos || ligne == std::string::npos) return false;
      const std::size_t debut = screen.rfind('\n', titre) + 1;
      const std::size_t debut1 = screen.rfind('\n', ligne) + 1;
      const std::string rang = screen.substr(debut, titre - debut);
      const std::string rang1 = screen.substr(debut1, screen.find('\n', ligne) - debut1);
      const std::size_t compte = rang1.find(" 606100");
      return rang.find(" Date ") != std::string::npos &&
             rang.find(" Date Val ") != std::string::npos &&
             rang1.find(" 1  01/03/2026   02/03/2026 ") != std::string::npos &&
             rang1.find("lev\u00e9 02/03/2026 ") != std::string::npos &&
             compte != std::string::npos && colonnes(rang1, compte) == colonnes(rang, rang.size());
    })) << last_;
    const std::size_t titre = last_.find(" No Compte");
    ASSERT_NE(titre, std::string::npos) << last_;
    const std::size_t debut = last_.rfind('\n', titre) + 1;
    const std::size_t ligne = last_.find("11.37");
    const std::size_t debut1 = last_.rfind('\n', ligne) + 1;
    const std::string rang = last_.substr(debut, titre - debut);
    const std::string rang1 = last_.substr(debut1, last_.find('\n', ligne) - debut1);
    EXPECT_NE(rang.find(" Date "), std::string::npos) << last_;
    EXPECT_NE(rang.find(" Date Val "), std::string::npos) << last_;
    EXPECT_NE(rang1.find(" 1  01/03/2026   02/03/2026 "), std::string::npos) << last_;
    EXPECT_NE(rang1.find("lev\u00e9 02/03/2026 "), std::string::npos) << last_;
    const long x = colonnes(rang, rang.size());
    EXPECT_EQ(colonnes(rang1, rang1.find(" 606100")), x) << last_;
    const long caret = std::stol(Format("#{cursor_x}"));
    EXPECT_GT(caret, x);
    EXPECT_LT(caret, x + 11);
  }
  // Right past the account's text moves the grid on to the account's name, the dates kept;
  // Left from the account's first character moves it back, then on to the whole label. The
  // account typed stays.
  Send("End");
  Send("Right");
  ASSERT_TRUE(WaitFor(" Nom du Compte")) << last_;
  EXPECT_TRUE(WaitFor(" 1  01/03/2026   02/03/2026 ")) << last_;
  EXPECT_TRUE(WaitGone(" D\u00e9bit ")) << last_;
  Send("Home");
  Send("Left");
  ASSERT_TRUE(WaitFor(" D\u00e9bit ")) << last_;
  EXPECT_TRUE(WaitGone(" Nom du Compte")) << last_;
  Send("Left");
  ASSERT_TRUE(WaitFor(" 1  01/03/2026   02/03/2026  ")) << last_;
  ASSERT_TRUE(WaitFor(" Libell\u00e9 ")) << last_;
  // The date taken from the label marked under it, with the statement's date it replaced.
  EXPECT_TRUE(
      WaitFor(" 1  01/03/2026   02/03/2026    PAIEMENT CB STATION 1 / Date Relev\u00e9 "
              "02/03/2026 "))
      << last_;
  Send("End");
  Send("Right");
  ASSERT_TRUE(CaretOn("11.37")) << last_;
  // The caret can land before the pane has drawn the whole row: wait for the row itself.
  EXPECT_TRUE(WaitFor("11.37  606100")) << last_;
  Type("40");
  ASSERT_TRUE(WaitFor("Curseur 003")) << last_;
  Send("F12");
  // The last line, its account typed into at the right: Left shows its label.
  ASSERT_TRUE(CaretOn("1 200.00")) << last_;
  Send("Left");
  ASSERT_TRUE(WaitFor("VIR CLIENT DUPONT")) << last_;
  EXPECT_TRUE(WaitFor(">  40  20/03/2026   20/03/2026    VIR CLIENT DUPONT")) << last_;
  Regle(10, 7, "706000", "0020");
  EXPECT_TRUE(WaitFor("1 200.00                    706000")) << last_;
  EXPECT_TRUE(CaretOn("1 200.00")) << last_;
  // Validated: the grid comes back on the remittance, the one line without an account.
  ASSERT_TRUE(Key("F1", ">  39  21/03/2026")) << last_;
  ASSERT_TRUE(CaretOn("987.50")) << last_;
  Type("411000");
  Send("Enter");
  ASSERT_TRUE(SendUntil("F1", "Le Relev\u00e9 est Int\u00e9gr\u00e9")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  EXPECT_FALSE(fs::exists(Company() / "01MemNoCpt.Dat"));
  EXPECT_FALSE(fs::exists(Company() / "01TampCG.Dat"));
  Files([&](CgData& d) {
    // The date of the label in place of the statement's: the payment of 11.37 (statement date
    // 02/03/2026, label "PAIEMENT CB 010326 STATION 1") posted on 01/03/2026, that of 12.74
    // (no date in its label) on the statement's date, 03/03/2026.
    std::map<std::int64_t, std::string> dates;
    RecordFileService rf;
    const std::int16_t nf = d.NF(CgFile::Ecrit);
    for (std::int32_t e = 1; e <= rf.NbEnr(nf); ++e) {
      std::string r;
      rf.LireFichier(nf, e, r);
      if (r[CgPlace::JALM.at()] != 'O' || CgPlace::NCM.Of(r) != ky::testing::Fit("512000", 10))
        continue;
      std::string date;
      std::int32_t jour = 0;
      DateService().DateStockNo(CgPlace::DATM.Of(r), date, jour);
      dates[std::llround(KyNbCh::CVD(CgPlace::MTM.Of(r)) * 100)] = date;
    }
    EXPECT_EQ(dates[1137], "01/03/2026");
    EXPECT_EQ(dates[1274], "03/03/2026");
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit("512000", 10), d.NF(CgFile::Pc), trouve);
    ASSERT_TRUE(trouve);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTDPC) * 100), recu);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTCPC) * 100), paye);
    EXPECT_EQ(ky::testing::EcartsAuxMouvements(d), "");
    EXPECT_EQ(VerifieEcritures(d, false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(d).fault, "");
  });
}

// On the smallest terminal, 100 x 30, a statement whose label runs past the 40 characters a ledger
// label holds: a message says so before the grid, which shows the label cut as it will be posted
// and the operation's dates at its left while its account is typed; the label posted is the one
// shown.
TEST_F(BankTmux, LibelleDePlusDe40CaracteresAnnonceEtDatesVuesSur100x30) {
  Start();
  ToCompanyChoice("25032026");
  CreateCompany("01", "MENUISERIE");
  ChooseCompany("01");
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Ledger();
  {
    fs::create_directories(Data() / "releves");
    std::ofstream out(Data() / "releves" / "releve.csv", std::ios::binary);
    out << "Date;Date Valeur;Libell\xC3\xA9;D\xC3\xA9"
           "bit;Cr\xC3\xA9"
           "dit;D\xC3\xA9tail\r\n";
    out << "05/03/2026;06/03/2026;VIR SEPA RECU SCI LES TILLEULS SOLDE F2504;;2 400,00;\r\n";
  }
  ToTheMenu();
  ASSERT_NO_FATAL_FAILURE(Parametres());
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  Start(kColumns, kRows);
  ToCompanyChoice();
  ChooseCompany();
  ASSERT_TRUE(SendUntil("I B Enter", "Code de la Banque")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Vous allez indiquer l'emplacement du Fichier CSV")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "releve.csv")) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(
      WaitForBoxed("1 Libell\u00e9 a plus de 40 Caract\u00e8res : il est coup\u00e9 \u00e0 40"))
      << last_;
  EXPECT_TRUE(
      WaitForBoxed("Il s'agit de VIR SEPA RECU SCI LES TILLEULS SOLDE F2504, int\u00e9gr\u00e9 "
                   "VIR SEPA RECU SCI LES TILLEULS SOLDE F25."))
      << last_;
  ASSERT_TRUE(SendUntil("Enter", "Integration Bancaire Journal : IBQ1")) << last_;
  // The account typed into: the line's number and dates at the left, beside the amount.
  ASSERT_TRUE(CaretOn("2 400.00")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string& screen) {
    const std::size_t ligne = screen.find("2 400.00");
    const std::size_t titre = screen.find(" No Compte");
    if (ligne == std::string::npos || titre == std::string::npos) return false;
    const std::size_t debut = screen.rfind('\n', ligne) + 1;
    const std::size_t debut1 = screen.rfind('\n', titre) + 1;
    const std::string rang = screen.substr(debut, ligne - debut);
    const std::string entete = screen.substr(debut1, titre - debut1);
    return rang.find("  1  05/03/2026   06/03/2026 ") != std::string::npos &&
           entete.find(" Date ") != std::string::npos &&
           entete.find(" Date Val ") != std::string::npos;
  })) << last_;
  // Left from the account's first character: the label, cut at 40, the dates still there.
  Send("Home");
  Send("Left");
  EXPECT_TRUE(
      WaitFor("  1  05/03/2026   06/03/2026         VIR SEPA RECU SCI LES TILLEULS SOLDE F25 "))
      << last_;
  EXPECT_TRUE(WaitGone("F2504")) << last_;
  Send("End");
  Send("Right");
  ASSERT_TRUE(CaretOn("2 400.00")) << last_;
  Type("411000");
  Send("Enter");
  ASSERT_TRUE(SendUntilDone("F1", [&] {
    last_ = Capture();
    return ky::testing::BoxedText(last_).find(ky::testing::WithoutBlanks(
               "Le Relev\u00e9 est Int\u00e9gr\u00e9")) != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  // The label lines posted: the one shown, cut at 40.
  std::ifstream in(Company() / "01Libecr.Dat", std::ios::binary);
  const std::string libelles((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  EXPECT_NE(libelles.find("VIR SEPA RECU SCI LES TILLEULS SOLDE F25"), std::string::npos);
  EXPECT_EQ(libelles.find("F2504"), std::string::npos);
}

// The banks' parameters, 40 lines high, on a terminal of 24 lines: the form moves up by whole
// lines as the caret goes down its fields, and back down as it goes up; the title stays on the
// first line, the status line on the last and the function-key line above it.
TEST_F(BankTmux, ParametresSurUnTerminalDe24Lignes) {
  Start();
  ToCompanyChoice("25032026");
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Ledger();
  // The ledger's parameters filled on a terminal of the usual height.
  ToTheMenu();
  FillParameters("P I B Enter");
  ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  constexpr std::size_t kLignes = 24;
  Start(Columns(), static_cast<int>(kLignes));
  ASSERT_TRUE(WaitFor("Taille du Terminal")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Confirmez la Date du ")) << last_;
  ToCompanyChoice();
  ChooseCompany();
  ASSERT_TRUE(SendUntil("P I B Enter", "Param\u00e8tres des Int\u00e9grations Bancaires")) << last_;
  // The screen's lines as last captured.
  const auto lignes = [&] {
    std::vector<std::string> r;
    std::istringstream in(last_);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  };
  // The caption on the first line, the status line on the last, whatever the field (waited
  // for: the status line is drawn once the field waits).
  const auto immobiles = [&](const std::string& champ) {
    const bool vu = WaitUntil([&] {
      last_ = Capture();
      const std::vector<std::string> l = lignes();
      return l.size() >= kLignes &&
             l[0].find("Param\u00e8tres des Int\u00e9grations Bancaires") != std::string::npos &&
             l[kLignes - 1].find("Curseur 0") != std::string::npos;
    });
    EXPECT_TRUE(vu) << champ << "\n" << last_;
  };
  ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
  immobiles("Code de la Banque");
  Type("BQ1");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("No de Compte de la Banque")) << last_;
  Type("512000");
  Send("Enter");
  // Down every field: each one waits in sight, under the caption and above the still lines.
  for (const auto& [label, text] : ChampsParametres()) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    immobiles(label);
    const long ligne = std::stol(Format("#{cursor_y}"));
    EXPECT_GT(ligne, 0) << label;
    EXPECT_LT(ligne, static_cast<long>(kLignes) - 2) << label << "\n" << last_;
    if (!text.empty()) Type(text);
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("Chemin du Fichier Banque")) << last_;
  immobiles("Chemin du Fichier Banque");
  // The form has moved up: its first fields are out of sight.
  EXPECT_TRUE(WaitGone("Code de la Banque")) << last_;
  // Back up to the bank account, field by field.
  const std::vector<std::pair<std::string, std::string>>& champs = ChampsParametres();
  for (auto it = champs.rbegin(); it != champs.rend(); ++it) {
    Send("Up");
    ASSERT_TRUE(CaretOn(it->first)) << last_;
    immobiles(it->first);
  }
  Send("Up");
  ASSERT_TRUE(CaretOn("No de Compte de la Banque")) << last_;
  immobiles("No de Compte de la Banque");
  // Down again to the path, saved: the bank recorded, told on the function-key line.
  Send("Enter");
  for (const auto& [label, text] : champs) {
    (void)text;
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(CaretOn("Chemin du Fichier Banque")) << last_;
  Type((Data() / "releves").string());
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1")) << last_;
  ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
  immobiles("Code de la Banque");
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    const std::vector<std::string> l = lignes();
    return l.size() >= kLignes &&
           l[kLignes - 2].find("Enregistrement Pr\u00e9c\u00e9dent BQ1") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Files([&](CgData& d) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::IB), ky::testing::Fit("BQ1", 6), d.NF(CgFile::IB), trouve);
    ASSERT_TRUE(trouve);
    EXPECT_EQ(Trim(d.buf.NCBQ), "512000");
    EXPECT_EQ(Trim(d.buf.ColCredBQ), "5");
  });
}

}  // namespace

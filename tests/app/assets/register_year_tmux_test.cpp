// A year of the fixed-assets register on a real pseudo-terminal, across the register's and the
// ledger's programs on the same directories: the register's parameters, chart and nature, four
// assets typed (linear, declining, exceptional, one sold during the year); the depreciation
// report of the exercise with its gains on disposals and its entries written for the ledger;
// in the ledger, the entries integrated and the exercise closed; back in the register, the new
// exercise opened (then refused a second time) and the card of each asset printed with the plan
// of the new exercise. Every figure below is worked out by hand from what is typed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/assets/register_tmux.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/pdf_text.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// A report's text with its blanks and frame bars taken out, line by line: the columns of a line
// then read as one word ("01/01/2027Au31/12/20271000.0020.00L600.00…").
std::vector<std::string> Compact(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string c;
    for (char ch : line) {
      if (ch != ' ' && ch != '|') c += ch;
    }
    out.push_back(c);
  }
  return out;
}
bool HasLine(const std::vector<std::string>& lines, const std::string& compact) {
  for (const std::string& l : lines) {
    if (l.find(compact) != std::string::npos) return true;
  }
  return false;
}

// The message that names the PDF file of a report (the name itself may be cut over two lines).
const char* const kSaved = "L'\u00e9dition est enregistr\u00e9e dans le fichier";

// An asset as typed on the asset screen. Amounts as typed; the cumul and the dotation the screen
// shows once mode and rate are known.
struct Typed {
  const char* acquired;     // DDMMYYYY
  const char* description;  // also the card's third line
  const char* sold;         // DDMMYYYY, "" when kept
  const char* value;
  const char* mode;
  const char* rate;      // "" when not asked (mode E)
  const char* cumul;     // shown, "" when not asked (acquired during the exercise)
  const char* dotation;  // shown; typed for mode E
};

// Exercise 2026. 00001: 20 % linear on 1 000 since 2025, 200 a year. 00002: declining on five
// years, 20 % × 1.75 = 35 % of 10 000. 00003: exceptional, 1 000 typed. 00004: 20 % linear on
// 2 000 since 2025, sold on 30/06/2026 for 1 500: 2 000 × 20 % × 181 / 365 = 198.36 this year.
const Typed kAssets[] = {
    {"01012025", "TOUR A METAUX", "", "1000", "L", "20", "200.00", "200.00"},
    {"01012026", "PRESSE", "", "10000", "D", "20", "", "3500.00"},
    {"01012026", "LOGICIEL", "", "5000", "E", "", "", "1000"},
    {"01012025", "CAMION", "30062026", "2000", "L", "20", "400.00", "198.36"},
};

class RegisterYearTmux : public RegisterTmux {
 protected:
  const char* Prefix() const override { return "kyyear"; }

  // Each account's balance in cents, debit positive, read from company 01's ledger files while
  // no program runs.
  std::map<std::string, std::int64_t> Balances() {
    LedgerFiles f = Files();
    CgData& d = f.d();
    std::map<std::string, std::int64_t> out;
    KyBa ba;
    RecordFileService rf;
    std::string k, rec;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.Prem(d.NBa(CgIndex::Pc), k, e, st); st != 51; ba.Suiv(d.NBa(CgIndex::Pc), k, e, st)) {
      rf.LireFichier(d.NF(CgFile::Pc), e, rec);
      if (rec[CgPlace::CPTIT.at()] != 'N') continue;  // a title account
      std::string number = CgPlace::NCPC.Of(rec).substr(0, 6);
      number.erase(number.find_last_not_of(' ') + 1);
      out[number] = std::llround(KyNbCh::CVD(CgPlace::SOLDEPC.Of(rec)) * 100);
    }
    return out;
  }

  // Sends `keys` until the screen shows one of `texts` (at once when it shows one already).
  bool SendUntilShown(const std::string& keys, std::initializer_list<const char*> texts) {
    const auto shown = [&] {
      last_ = Capture();
      for (const char* t : texts) {
        if (last_.find(t) != std::string::npos) return true;
      }
      return false;
    };
    return shown() || SendUntilDone(keys, shown);
  }

  // ---- The register, exercise 2026 -------------------------------------------------------------
  void ParametersChartAndNature() {
    // The first program of the company asks for its parameters: no analytic titles, posted to
    // the ledger; their print, then the chart asked for.
    ASSERT_TRUE(SendUntil("P C I Enter", "LISTE DES INTITULES ANALYTIQUES")) << last_;
    ASSERT_TRUE(WaitFor("Curseur")) << last_;
    ASSERT_TRUE(Fill("LISTE DES INTITULES ANALYTIQUES", "")) << last_;
    ASSERT_TRUE(Fill("GESTION COMPTABILITE DES IMMOBILISATIONS", "")) << last_;
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
    const std::pair<const char*, const char*> accounts[] = {
        {"2154", "MATERIEL INDUSTRIEL"}, {"28154", "AMORT MATERIEL INDUSTRIEL"},
        {"68112", "DOTATIONS"},          {"6752", "VNC DES CESSIONS"},
        {"7752", "PRODUITS DE CESSION"}, {"462", "CREANCES SUR CESSIONS"}};
    for (const auto& [number, name] : accounts) {
      ASSERT_TRUE(WaitFor("Curseur")) << last_;
      ASSERT_TRUE(CaretOn("NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
      Type(number);
      ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
      ASSERT_TRUE(CaretOn("NOM DU COMPTE DE COMPTABILITE GENERALE")) << last_;
      Type(name);
      ASSERT_TRUE(Key("Enter", std::string("Enregistrement Pr\u00e9c\u00e9dent ") + number))
          << last_;
    }
    ASSERT_TRUE(CaretOn("NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
    Send("Enter");  // an empty number: the chart printed, then the menu
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

    // The nature: its accounts proposed from the asset's account, taken as proposed.
    ASSERT_TRUE(SendUntil("N I Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
    ASSERT_TRUE(WaitFor("Curseur")) << last_;
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    Type("MAT");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(Fill("INTITULE DE LA NATURE", "MATERIEL INDUSTRIEL")) << last_;
    ASSERT_TRUE(CaretOn("No DE CPT DE L'IMMOBILISATION")) << last_;
    Type("2154");
    ASSERT_TRUE(Key("Enter", "28154")) << last_;
    ASSERT_TRUE(Fill("No DE CPT D'AMORTISSEMENT", "")) << last_;
    ASSERT_TRUE(WaitFor("68112")) << last_;
    ASSERT_TRUE(Fill("No DE CPT DE DOTATION", "")) << last_;
    ASSERT_TRUE(Fill("No DE CPT DE VNC", "")) << last_;
    ASSERT_TRUE(CaretOn("No DE CPT DE PRODUIT CESSION")) << last_;
    ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT")) << last_;
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    Send("Enter");  // an empty code: the natures printed, then the menu
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }

  void Assets() {
    ASSERT_TRUE(SendUntil("S I Enter", "Choix du Mode d'Edition")) << last_;
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the cards, on every save
    ASSERT_TRUE(Key("Enter", "La P\u00e9riode d'Amortissement est 01/01/2026 au 31/12/2026"))
        << last_;
    ASSERT_TRUE(Key("Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
    int n = 0;
    for (const Typed& a : kAssets) {
      const std::string number = "0000" + std::to_string(++n);
      SCOPED_TRACE(number);
      ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
      if (n == 1) Type("MAT");
      ASSERT_TRUE(Key("Enter", number)) << last_;  // the nature's next number proposed
      ASSERT_TRUE(CaretOn("NUMERO D'ORDRE DANS LA NATURE")) << last_;
      ASSERT_TRUE(Key("Enter", "CREATION")) << last_;
      ASSERT_TRUE(Fill("DATE D'ACQUISITION", a.acquired)) << last_;
      ASSERT_TRUE(Fill("NOM DU FOURNISSEUR", "")) << last_;
      ASSERT_TRUE(Fill("DESCRIPTION DE L'IMMOBILISATION", a.description)) << last_;
      ASSERT_TRUE(Fill("REMARQUE", "")) << last_;  // no remark
      ASSERT_TRUE(CaretOn("DATE DE CESSION")) << last_;
      if (*a.sold != 0) {
        Type(a.sold);
        Send("Enter");
        ASSERT_TRUE(CaretOn("NOM DU CLIENT")) << last_;
        Type("ACHETEUR");
        Send("Enter");
        ASSERT_TRUE(CaretOn("MONTANT DE LA CESSION")) << last_;
        Type("1500");
        Send("Enter");
        ASSERT_TRUE(CaretOn("No CPT DE CREANCE OU TRESORERIE")) << last_;
        ASSERT_TRUE(WaitFor("TRESORERIE 462")) << last_;  // proposed
      }
      Send("Enter");
      ASSERT_TRUE(CaretOn("VALEUR AMORTISSABLE")) << last_;
      Type(a.value);
      Send("Enter");
      ASSERT_TRUE(CaretOn("MODE D'AMORTISSEMENT")) << last_;
      Type(a.mode);
      Send("Enter");
      if (*a.rate != 0) {
        ASSERT_TRUE(CaretOn("TAUX AMORTISSEMENT LINEAIRE")) << last_;
        Type(a.rate);
        Send("Enter");
      }
      if (*a.cumul != 0) {
        ASSERT_TRUE(CaretOn("CUMUL AMORTISSEMENTS ANTERIEURS")) << last_;
        ASSERT_TRUE(WaitFor(std::string("CUMUL AMORTISSEMENTS ANTERIEURS ") + a.cumul)) << last_;
        Send("Enter");
      }
      ASSERT_TRUE(CaretOn("DOTATION DE L'EXERCICE")) << last_;
      if (*a.mode == 'E') {
        Type(a.dotation);
      } else {
        ASSERT_TRUE(WaitFor(std::string("DOTATION DE L'EXERCICE          ") + a.dotation)) << last_;
      }
      ASSERT_TRUE(Key("Enter", kSaved)) << last_;  // saved: its card
      ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT   :" + number))
          << last_;
    }
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }

  // "TA": the exercise proposed, its whole dotation, the one group; the report to the PDF file
  // and the entries into the ledger's interface buffer.
  void DepreciationReport() {
    ASSERT_TRUE(SendUntil("T A Enter", "Selection de l'Exercice")) << last_;
    ASSERT_TRUE(WaitFor("1  01/01/2026   31/12/2026")) << last_;
    ASSERT_TRUE(Key("Enter", "DATE DE DEBUT DE LA DOTATION 01/01/2026")) << last_;
    ASSERT_TRUE(CaretOn("DATE DE DEBUT DE LA DOTATION")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE FIN DE LA DOTATION")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE DEBUT D'ACQUISITION")) << last_;  // from the oldest
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE FIN D'ACQUISITION")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("RECAPITULATION SEULE")) << last_;
    Send("N");  // the whole report
    ASSERT_TRUE(WaitFor("Selection des Immobilisations")) << last_;
    ASSERT_TRUE(WaitFor("1  MAT")) << last_;
    ASSERT_TRUE(Key("Enter", "*   1  MAT")) << last_;  // the group selected
    Send("Enter");                                     // nothing more: Ok
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", "01TampCG.Dat d'Interface")) << last_;
    // The notice names the ledger's program by its shortcut, and no other system.
    EXPECT_TRUE(WaitForBoxed("ou plus simplement utilisez le raccourci : ITI")) << last_;
    EXPECT_EQ(last_.find("Windows"), std::string::npos) << last_;
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }

  // ---- The ledger: the entries integrated, the exercise closed ------------------------------
  void LedgerIntegrationAndClosing() {
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15012027"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany());
    // The journal of the entries, OD: one free column for every account.
    ASSERT_NO_FATAL_FAILURE(FillParameters("J A Enter", false));
    ASSERT_TRUE(WaitFor("CREATION DES JOURNAUX AUXILIAIRES")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    ASSERT_TRUE(CaretOn("CODE DU JOURNAL")) << last_;
    Type("OD");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    // Its name, automatic distribution, one piece number, incremented; no document nature.
    ASSERT_TRUE(Fill("NOM DU JOURNAL", "OPERATIONS DIVERSES")) << last_;
    for (const char* label :
         {"VENTILATION AUTOMATIQUE", "NB DE NOS DE PIECE A SAISIR", "NOS DE PIECE A INCREMENTER"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(Fill("NATURE DE DOCUMENT A SAISIR", "", "N")) << last_;
    ASSERT_TRUE(WaitFor("DEFINITION DES COLONNES D'UN JOURNAL")) << last_;
    ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;  // column 1,
    ASSERT_TRUE(Fill("COLONNE LIBRE", "")) << last_;      // free
    ASSERT_TRUE(Fill("INTITULE", "COMPTE")) << last_;
    ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "1")) << last_;
    ASSERT_TRUE(Fill("A LA RACINE", "9")) << last_;
    // No further range, not centralised, either sense.
    ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "", "Enter", {"A LA RACINE"})) << last_;
    ASSERT_TRUE(Fill("COLONNE CENTRALISEE", "")) << last_;
    ASSERT_TRUE(Fill("SENS HABITUEL DE LA COLONNE", "L")) << last_;
    // Balance, due date, labels, counterpart, lettering, formula: none.
    for (const char* label :
         {"SOLDE DE L'ECRITURE A PROPOSER", "SAISIE D'UNE DATE D'ECHEANCE/VALEUR",
          "LIBELLES COMPLEMENTAIRES", "COLONNE DE CONTREPARTIE AUTOMATIQUE",
          "LETTRAGE IMMEDIAT DES COMPTES", "FORMULE DE CALCUL DU MONTANT"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent OD     1")) << last_;
    ASSERT_TRUE(SendUntil("Up", "Ordre Normal 1")) << last_;
    for (const char* label :
         {"ORDRE DES COLONNES", "JOURNAL DE TRESORERIE", "CONTROLE DES ECRITURES PASSEES"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent OD")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

    // The register's buffer integrated: its eight movements, the accounts created.
    ASSERT_TRUE(SendUntil("I T I Enter", "CHOIX DU FICHIER D'INTEGRATION")) << last_;
    ASSERT_TRUE(CaretOn("CODE DE L'ENTREPRISE EMETTRICE DE L'INTEGRATION 01")) << last_;
    ASSERT_TRUE(Key("Enter", "Int\u00e9gration Termin\u00e9e : 8 Mouvement(s)")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

    // The closing of 2026 into journal OD, then its own buffer integrated.
    ASSERT_TRUE(SendUntil("C L O Enter", "CLOTURE ANNUELLE DES COMPTES")) << last_;
    ASSERT_TRUE(WaitFor("31/12/2026")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "Nouvel Exercice du 01/01/2027 Au 31/12/2027")) << last_;
    // Enter on the journal until the preparation shows (a key sent again once it runs would
    // answer the question that follows), then "Ok" taken in place of "Annuler".
    ASSERT_TRUE(SendUntilShown("Enter", {"Compte ", "rification Ligne", "Cliquez"})) << last_;
    ASSERT_TRUE(WaitFor("Cliquez")) << last_;
    Send("Up");
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cl\u00f4ture termin\u00e9e")) << last_;
    Send("Enter");
    ASSERT_TRUE(WaitFor("CHOIX DU FICHIER D'INTEGRATION")) << last_;
    ASSERT_TRUE(SendUntilShown("Enter", {"Ligne No "})) << last_;
    ASSERT_TRUE(WaitFor("Int\u00e9gration Termin\u00e9e : ")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  }

  // ---- The register, exercise 2027 -----------------------------------------------------------
  void Opening() {
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15012027"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany());
    ASSERT_TRUE(SendUntil("O N E Enter", "Ouverture nouvel exercice")) << last_;
    // The warning says that a second opening is refused, not that it would add twice.
    EXPECT_TRUE(WaitForBoxed("une seconde ouverture du m\u00eame Exercice est refus\u00e9e"))
        << last_;
    EXPECT_EQ(BoxedText(last_).find("doubler"), std::string::npos) << last_;
    // One Enter each: the dates' answer is No unless typed, and Enter on the menu runs the
    // program again.
    ASSERT_TRUE(Key("Enter", "LES NOUVELLES DATES D'EXERCICE SONT : 01/01/2027 AU 31/12/2027"))
        << last_;
    ASSERT_TRUE(CaretOn("Est-ce Correct ? NON")) << last_;
    Send("O");                                    // the yes ends the answer: the opening runs
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the exceptional assets to complete
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    // Then what was done.
    ASSERT_TRUE(SendUntil("Enter", "Exercice du 01/01/2027 au 31/12/2027")) << last_;
    for (const char* fait :
         {"3 Immobilisations report\u00e9es", "1 c\u00e9d\u00e9e avant", "1 Amortissement"}) {
      EXPECT_TRUE(WaitFor(fait)) << fait << "\n" << last_;
    }
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

    // Opened once: a second run says so and changes nothing.
    const Tree before = TreeOf(Company());
    ASSERT_TRUE(SendUntil("O N E Enter", "Ouverture nouvel exercice")) << last_;
    ASSERT_TRUE(Key("Enter", "est d\u00e9j\u00e0 ouvert")) << last_;
    EXPECT_TRUE(WaitFor("01/01/2027")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    EXPECT_EQ(TreeOf(Company()), before);
  }

  // "FPA": the cards of the new exercise's assets.
  void Cards() {
    ASSERT_TRUE(SendUntil("F P A Enter", "Selection de l'Exercice")) << last_;
    ASSERT_TRUE(WaitFor("1  01/01/2027   31/12/2027")) << last_;
    ASSERT_TRUE(Key("Enter", "DATES DE BORNAGE DES ACQUISITIONS")) << last_;
    ASSERT_TRUE(CaretOn("DATE DE DEBUT D'ACQUISITION")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE FIN D'ACQUISITION")) << last_;
    Send("Enter");
    ASSERT_TRUE(WaitFor("Selection des Immobilisations")) << last_;
    ASSERT_TRUE(WaitFor("1  MAT")) << last_;
    ASSERT_TRUE(Key("Enter", "*   1  MAT")) << last_;
    Send("Enter");
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSaved)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  }
};

TEST_F(RegisterYearTmux, AssetsDepreciatedPostedClosedAndCarriedIntoTheNextExercise) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("31122026"));
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(ParametersChartAndNature());
  ASSERT_NO_FATAL_FAILURE(Assets());
  ASSERT_NO_FATAL_FAILURE(DepreciationReport());
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The report: the year's dotations, the disposal, and the entries written for the ledger.
  const fs::path report = Pdf("IMMOBILISATIONS_AMORTISSEMENTS_DU_01_01_2026_AU_31_12_2026_");
  ASSERT_FALSE(report.empty());
  const std::vector<std::string> tableau = Compact(PdfText(report.string()));
  for (const char* line : {
           // brought forward: value, rate, mode, cumul at the start, dotation, cumul, book value
           "Ordre:00001-Date:01/01/20251000.0020.00L200.00200.00400.00600.00",
           "Ordre:00004-Date:01/01/20252000.0020.00L400.00198.36598.361401.64",
           "TOTALANOUVEAU3000.00600.00",
           // acquired during the year
           "Ordre:00002-Date:01/01/202610000.0020.00D3500.003500.006500.00",
           "Ordre:00003-Date:01/01/20265000.000.00E1000.001000.004000.00",
           "TOTALANOUVEAU+ACQUISITION18000.004898.365498.3612501.64",
           // the sale: its book value, the price, the gain
           "MAT01/01/25Ordre:000041401.6430/06/261500.0098.36",
           // the entries: the year's dotation, then the sale
           "68112Dotationdu01/01/2026au31/12/20264898.36",
           "28154Dotationdu01/01/2026au31/12/20264898.36",
           "28154CessionàACHETEUR598.36",
           "6752CessionàACHETEUR1401.64",
           "462CessionàACHETEUR1500.00",
           "7752CessionàACHETEUR1500.00",
       }) {
    EXPECT_TRUE(HasLine(tableau, line)) << line << "\n" << PdfText(report.string());
  }
  // No page holds only its page line (the disposals' page, the entries' page and the end).
  {
    const std::string text = PdfText(report.string());
    std::size_t debut = 0;
    for (int page = 1; debut < text.size(); ++page) {
      std::size_t fin = text.find('\f', debut);
      if (fin == std::string::npos) fin = text.size();
      std::istringstream in(text.substr(debut, fin - debut));
      int lignes = 0;
      for (std::string l; std::getline(in, l);) lignes += l.find_first_not_of(' ') != l.npos;
      if (fin < text.size() || lignes > 0) {
        EXPECT_GT(lignes, 1) << "page " << page << "\n" << text;
      }
      debut = fin + 1;
    }
  }
  EXPECT_TRUE(fs::exists(Company() / "01TampCG.Dat"));

  RunLedger(true);
  Start();
  ASSERT_NO_FATAL_FAILURE(LedgerIntegrationAndClosing());
  EXPECT_FALSE(fs::exists(Company() / "01TampCG.Dat"));
  {
    // Each account carried into 2027 with the balance of the register's entries.
    EXPECT_EQ(Balances(), (std::map<std::string, std::int64_t>{{"2154", -200000},
                                                               {"28154", -430000},
                                                               {"462", 150000},
                                                               {"6752", 140164},
                                                               {"68112", 489836},
                                                               {"7752", -150000}}));
    bool found = false;
    for (const CompanyRecord& c : SystemFileService().Entreprises()) {
      if (c.code != "01") continue;
      found = true;
      EXPECT_EQ(c.start, "01/01/2027");
      EXPECT_EQ(c.end, "31/12/2027");
    }
    EXPECT_TRUE(found);
  }

  RunLedger(false);
  Start();
  ASSERT_NO_FATAL_FAILURE(Opening());
  // The exceptional asset still to depreciate, with its cumul, for its dotation to be typed.
  const fs::path liste = Pdf("LISTE_DES_AMORTISSEMENTS_EXCEPTIONNELS_A_RENSEIGNER_");
  ASSERT_FALSE(liste.empty());
  const std::vector<std::string> exceptionnels = Compact(PdfText(liste.string()));
  EXPECT_TRUE(HasLine(exceptionnels, "MAT301/01/261000.00")) << PdfText(liste.string());
  ASSERT_NO_FATAL_FAILURE(Cards());

  // The cards of the new exercise: the sold asset is gone; each other one carries this year's
  // dotation into its cumul and has next year's as its plan says.
  const fs::path cards = Pdf("FICHE_DES_IMMOBILISATIONS_ET_PLAN_D_AMORTISSEMENT_", true);
  ASSERT_FALSE(cards.empty());
  const std::string text = PdfText(cards.string());
  const std::vector<std::string> fiches = Compact(text);
  std::vector<std::string> orders;
  for (const std::string& l : fiches) {
    if (l.rfind("Ordre:", 0) == 0) orders.push_back(l.substr(6, 5));
  }
  EXPECT_EQ(orders, (std::vector<std::string>{"00001", "00002", "00003"})) << text;
  for (const char* line : {
           // earlier exercises; then 2027: value, rate, mode, book value at the start, rate
           // applied, dotation, cumul and book value at the end
           "Antérieur400.00",
           "01/01/2027Au31/12/20271000.0020.00L600.0020.00200.00600.00400.00",
           "Antérieur3500.00",
           "01/01/2027Au31/12/202710000.0020.00D6500.0035.002275.005775.004225.00",
           "Antérieur1000.00",
           "01/01/2027Au31/12/20275000.000.00E4000.0020.001000.002000.003000.00",
       }) {
    EXPECT_TRUE(HasLine(fiches, line)) << line << "\n" << text;
  }
}

}  // namespace
}  // namespace ky::testing

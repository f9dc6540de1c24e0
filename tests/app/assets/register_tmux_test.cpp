// The fixed-assets register's launcher on a real pseudo-terminal, on a fresh program directory
// and data directory: the working date, a company created from the company choice, the
// register's parameters screen on that new company, its menu, the exercise opening left, the end
// of the run, and a second run that finds what was saved.
#include "app/assets/register_tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/pdf_text.h"
#include "support/temp_tree.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(RegisterTmux, NewCompanyParametersMenuAndProgramsNotBuilt) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  EXPECT_TRUE(WaitFor("Logiciel Immo - Quorvane")) << last_;
  EXPECT_TRUE(WaitFor("Immobilisations")) << last_;  // under the logo
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_TRUE(WaitFor("Fichiers de Base")) << last_;
  EXPECT_TRUE(WaitFor("Application Immobilisations")) << last_;

  // The first program of a new company: its parameters screen, in creation.
  ASSERT_TRUE(SendUntil("P I Enter", "LISTE DES INTITULES ANALYTIQUES")) << last_;
  EXPECT_TRUE(WaitFor("ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(WaitFor("Curseur")) << last_;  // the titles wait
  ASSERT_TRUE(CaretOn("LISTE DES INTITULES ANALYTIQUES")) << last_;
  Type("[Section,Chantier]");  // over the "[]" proposed
  Send("Enter");
  ASSERT_TRUE(CaretOn("GESTION COMPTABILITE DES IMMOBILISATIONS")) << last_;
  Send("Enter");                                // posted to the ledger: OUI
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the printer: "PDF (fichier)"
  ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
  // The program asked for comes then: the same screen, on the record just saved.
  ASSERT_TRUE(SendUntil("Enter", "MODIFICATION")) << last_;
  EXPECT_TRUE(WaitFor("[Section,Chantier]")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(fs::exists(Company() / "01Parimo.Dat"));
  EXPECT_TRUE(fs::exists(Company() / "01Immoa.Dab"));

  // The opening of a new exercise: its warning, then its dates not confirmed (the yes/no field
  // ends with its letter: an Enter after it would run the program again from the menu); it says
  // nothing was done, the menu comes back and nothing is changed.
  const Tree before = TreeOf(Company());
  ASSERT_TRUE(SendUntil("O N E Enter", "Ouverture nouvel exercice")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Est-ce Correct ? NON")) << last_;
  ASSERT_TRUE(SendUntil("N", "Dates non confirm\u00e9es")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  EXPECT_EQ(TreeOf(Company()), before);
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_FALSE(fs::exists(Data() / "@01.txt"));

  // The next run finds the parameters: the screen opens on them at once.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("P I Enter", "MODIFICATION")) << last_;
  EXPECT_TRUE(WaitFor("[Section,Chantier]")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// The reference files typed from the menu: the parameters with two analytic titles, the chart of
// the accounts, two natures with their accounts, codes of each title; their prints to the PDF
// file and to the screen; a second run finds them.
TEST_F(RegisterTmux, ReferenceFilesFromTheMenuAndFoundOnTheNextRun) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));

  // The parameters: two titles, posted to the ledger.
  ASSERT_TRUE(SendUntil("P I Enter", "LISTE DES INTITULES ANALYTIQUES")) << last_;
  ASSERT_TRUE(WaitFor("Curseur")) << last_;
  ASSERT_TRUE(CaretOn("LISTE DES INTITULES ANALYTIQUES")) << last_;
  Type("[Section,Chantier]");
  Send("Enter");
  ASSERT_TRUE(CaretOn("GESTION COMPTABILITE DES IMMOBILISATIONS")) << last_;
  Send("Enter");
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "MODIFICATION")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The chart: seven accounts, then its print to the PDF file.
  ASSERT_TRUE(SendUntil("P C I Enter", "NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
  const std::pair<const char*, const char*> accounts[] = {
      {"2154", "MATERIEL ET OUTILLAGE INDUSTRIELS"},
      {"28154", "AMORT MATERIEL INDUSTRIEL"},
      {"2183", "MATERIEL DE BUREAU"},
      {"28183", "AMORT MATERIEL DE BUREAU"},
      {"68112", "DOTATIONS"},
      {"6752", "VNC DES CESSIONS"},
      {"7752", "PRODUITS DE CESSION"}};
  for (const auto& [number, name] : accounts) {
    ASSERT_TRUE(WaitFor("Curseur")) << last_;
    ASSERT_TRUE(CaretOn("NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
    Type(number);
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("NOM DU COMPTE DE COMPTABILITE GENERALE")) << last_;
    Type(name);
    ASSERT_TRUE(Key("Enter", std::string("Enregistrement Pr\u00e9c\u00e9dent ") + number)) << last_;
  }
  ASSERT_TRUE(CaretOn("NUMERO COMPTE DE COMPTABILITE GENERALE")) << last_;
  Send("Enter");  // an empty number: the chart printed
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  const fs::path pdf = Pdf("EDITION_DU_PLAN_COMPTABLE_IMMOBILISATION_");
  ASSERT_FALSE(pdf.empty());
  const std::string chart = ky::testing::RunPdfTool({"pdftotext", "-layout", pdf.string(), "-"});
  EXPECT_NE(chart.find("EDITION DU PLAN COMPTABLE IMMOBILISATION"), std::string::npos) << chart;
  EXPECT_NE(chart.find("AMORT MATERIEL DE BUREAU"), std::string::npos) << chart;

  // Two natures: the depreciation account proposed from the asset's, the others as proposed.
  ASSERT_NO_FATAL_FAILURE(NewNatureTyped());
  Send("Enter");
  ASSERT_TRUE(CaretOn("No DE CPT DE L'IMMOBILISATION")) << last_;
  // Where the screen stands at 100 columns before any account's name is shown beside its number.
  const auto place = [&](const std::string& label) {
    std::size_t row = 0, start = 0;
    for (std::size_t end; (end = last_.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::size_t at = last_.substr(start, end - start).find(label);
      if (at != std::string::npos) return std::make_pair(row, at);
      ++row;
    }
    return std::make_pair(std::size_t{0}, std::string::npos);
  };
  const auto before = place("INTITULE DE LA NATURE");
  ASSERT_NE(before.second, std::string::npos) << last_;
  // Still there once the screen has drawn what comes after the caret.
  const auto in_place = [&] {
    return WaitScreen([&](const std::string&) { return place("INTITULE DE LA NATURE") == before; });
  };
  Type("2154");
  ASSERT_TRUE(Key("Enter", "28154")) << last_;  // proposed
  // The account's name is shown beside its number and the screen has not moved.
  EXPECT_TRUE(in_place()) << last_;
  ASSERT_TRUE(CaretOn("No DE CPT D'AMORTISSEMENT")) << last_;
  // An account the register's chart does not hold (28154 made 2815400) is refused with its
  // reason; the account proposed, typed back, is taken.
  Send("End");
  Type("00");
  Send("Enter");
  EXPECT_TRUE(WaitFor("Inconnu au Plan des Immobilisations (Raccourci PCI)")) << last_;
  EXPECT_TRUE(in_place()) << last_;  // the reason shown whole, the screen still
  ASSERT_TRUE(CaretOn("No DE CPT D'AMORTISSEMENT")) << last_;
  Send("Home");
  for (int i = 0; i < 5; ++i) Send("Right");
  Send("C-End");  // Ctrl+End: the value from the caret goes (the reason still names it)
  ASSERT_TRUE(WaitScreen([](const std::string& screen) {
    const std::size_t at = screen.find("No DE CPT D'AMORTISSEMENT");
    if (at == std::string::npos) return false;
    const std::string row = screen.substr(at, screen.find('\n', at) - at);
    return row.find("28154") != std::string::npos && row.find("2815400") == std::string::npos;
  })) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("68112")) << last_;
  ASSERT_TRUE(CaretOn("No DE CPT DE DOTATION")) << last_;
  EXPECT_TRUE(WaitFor("AMORT MATERIEL INDUSTRIEL")) << last_;
  EXPECT_TRUE(in_place()) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("No DE CPT DE VNC")) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("No DE CPT DE PRODUIT CESSION")) << last_;
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT")) << last_;
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  Type("BUR");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE DE LA NATURE")) << last_;
  Type("MATERIEL DE BUREAU");
  Send("Enter");
  ASSERT_TRUE(CaretOn("No DE CPT DE L'IMMOBILISATION")) << last_;
  Type("2183");  // over the account carried from the nature before
  ASSERT_TRUE(Key("Enter", "MATERIEL DE BUREAU")) << last_;
  ASSERT_TRUE(WaitFor("28154")) << last_;  // the depreciation account carried, not proposed
  ASSERT_TRUE(CaretOn("No DE CPT D'AMORTISSEMENT")) << last_;
  Type("28183");
  Send("Enter");
  // The other accounts as proposed.
  for (const char* label : {"No DE CPT DE DOTATION", "No DE CPT DE VNC"}) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("No DE CPT DE PRODUIT CESSION")) << last_;
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BUR")) << last_;
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  Send("Enter");  // an empty code: the natures on the screen
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
  ASSERT_TRUE(Key("Enter", "Entr\u00e9e : Fin")) << last_;  // the preview
  EXPECT_TRUE(WaitFor("EDITION DES NATURES D'IMMOBILISATION")) << last_;
  EXPECT_TRUE(WaitFor("28183        \u2502 AMORT MATERIEL D")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

  // The codes: the type proposed is the last title's; one code of each title.
  ASSERT_TRUE(SendUntil("C A I Enter", "TYPE D'ANALYSE")) << last_;
  ASSERT_TRUE(WaitFor("1 : Section - 2 : Chantier")) << last_;
  ASSERT_TRUE(CaretOn("TYPE D'ANALYSE")) << last_;
  Send("Enter");  // 2, Chantier
  ASSERT_TRUE(CaretOn("CODE", {"TYPE D'ANALYSE"})) << last_;
  Type("C1");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE")) << last_;
  Type("CHANTIER NORD");
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent 2 C1")) << last_;
  ASSERT_TRUE(CaretOn("TYPE D'ANALYSE")) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(CaretOn("CODE", {"TYPE D'ANALYSE"})) << last_;
  Type("S1");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE")) << last_;
  Type("ATELIER");
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent 1 S1")) << last_;
  ASSERT_TRUE(CaretOn("TYPE D'ANALYSE")) << last_;
  Send("Up");  // up on the type: the codes printed
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
  ASSERT_TRUE(Key("Enter", "Entr\u00e9e : Fin")) << last_;
  EXPECT_TRUE(WaitFor("CHANTIER NORD")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The next run finds them.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("N I Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
  ASSERT_TRUE(WaitFor("Curseur")) << last_;
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  Type("BUR");
  ASSERT_TRUE(Key("Enter", "MODIFICATION")) << last_;
  EXPECT_TRUE(WaitFor("MATERIEL DE BUREAU")) << last_;
  EXPECT_TRUE(WaitFor("28183")) << last_;
  EXPECT_TRUE(WaitFor("7752")) << last_;
  // Back to the code, emptied: the natures printed on the screen, then the menu.
  Send("PageUp");
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  ASSERT_TRUE(SendUntilDone("C-End", [&] {  // Ctrl+End: the value from the caret goes
    last_ = Capture();
    return last_.find("CODE NATURE DE L'IMMOBILISATION BUR") == std::string::npos;
  })) << last_;
  ASSERT_TRUE(Key("Enter", "Choix du Mode d'Edition")) << last_;
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
  ASSERT_TRUE(Key("Enter", "Entr\u00e9e : Fin")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// Three assets typed from the menu (linear, declining, not depreciated), the first disposed of
// in part; the card of each, printed on every save to the PDF file, read back.
TEST_F(RegisterTmux, AssetsTheirCardsAndAPartialDisposal) {
  ASSERT_NO_FATAL_FAILURE(CompanyWithANature());

  // The assets: the cards' output chosen once, the period confirmed.
  ASSERT_TRUE(SendUntil("S I Enter", "Choix du Mode d'Edition")) << last_;
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", "EST-CE BIEN LA PERIODE CONSIDEREE")) << last_;
  ASSERT_TRUE(Key("Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
  struct Asset {
    const char* acq;
    const char* value;
    const char* mode;
    const char* rate;  // "" for none
    bool cumul;        // acquired before the exercise: its cumul is asked
  };
  const Asset assets[] = {{"01072024", "1000", "L", "20", true},
                          {"15032025", "10000", "D", "20", true},
                          {"01012026", "5000", "E", "", false}};
  int n = 0;
  for (const Asset& a : assets) {
    ++n;
    SCOPED_TRACE(a.mode);
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    if (n == 1) Type("MAT");
    ASSERT_TRUE(Key("Enter", "0000" + std::to_string(n))) << last_;  // the number proposed
    ASSERT_TRUE(CaretOn("NUMERO D'ORDRE DANS LA NATURE")) << last_;
    ASSERT_TRUE(Key("Enter", "CREATION")) << last_;
    ASSERT_TRUE(CaretOn("DATE D'ACQUISITION")) << last_;
    Type(a.acq);
    Send("Enter");
    // The supplier, the description and the remark as proposed.
    for (const char* label :
         {"NOM DU FOURNISSEUR", "DESCRIPTION DE L'IMMOBILISATION", "REMARQUE"}) {
      ASSERT_TRUE(CaretOn(label)) << last_;
      Send("Enter");
    }
    ASSERT_TRUE(CaretOn("DATE DE CESSION")) << last_;
    Send("Enter");  // not disposed of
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
    if (a.cumul) {
      ASSERT_TRUE(CaretOn("CUMUL AMORTISSEMENTS ANTERIEURS")) << last_;
      Send("Enter");
    }
    ASSERT_TRUE(CaretOn("DOTATION DE L'EXERCICE")) << last_;
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;  // saved: its card
    ASSERT_TRUE(
        SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT   :0000" + std::to_string(n)))
        << last_;
  }
  // The first asset sold in part: a quarter of its value.
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("NUMERO D'ORDRE DANS LA NATURE")) << last_;
  Type("00001");
  ASSERT_TRUE(Key("Enter", "MODIFICATION")) << last_;
  // The acquisition date, the supplier, the description and the remark as they stand.
  for (const char* label : {"DATE D'ACQUISITION", "NOM DU FOURNISSEUR",
                            "DESCRIPTION DE L'IMMOBILISATION", "REMARQUE"}) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("DATE DE CESSION")) << last_;
  Type("30062026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("NOM DU CLIENT")) << last_;
  Type("ACHETEUR");
  Send("Enter");
  ASSERT_TRUE(CaretOn("MONTANT DE LA CESSION")) << last_;
  Type("500");
  Send("Enter");
  ASSERT_TRUE(CaretOn("VALEUR D'ACQUISITION CEDEE")) << last_;
  Type("250");
  ASSERT_TRUE(Key("Enter", "L'Immo va \u00eatre scind\u00e9e")) << last_;
  // The descriptions of the two parts, each confirmed as proposed.
  for (const char* title : {"DESCRIPTION DE LA PARTIE CEDEE DE 250.00 A 500.00",
                            "DESCRIPTION DE LA PARTIE NON CEDEE DE 750.00"}) {
    ASSERT_TRUE(Key("Enter", title)) << last_;
    ASSERT_TRUE(CaretOn("NOM DU FOURNISSEUR")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("DESCRIPTION DE L'IMMOBILISATION")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("REMARQUE")) << last_;
  }
  ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;  // the sold part's card
  ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT   :00004")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The cards read back: one PDF each, the totals of their plans.
  std::map<std::string, std::string> cards;  // order number → the card's text
  for (const auto& e : fs::directory_iterator(Company() / "Editions")) {
    if (e.path().filename().string().rfind("FICHE_DES_IMMOBILISATIONS", 0) != 0) continue;
    const std::string text = RunPdfTool({"pdftotext", "-layout", e.path().string(), "-"});
    const std::size_t at = text.find("Ordre");
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t num = text.find("0000", at);
    ASSERT_NE(num, std::string::npos) << text;
    cards[text.substr(num, 5) + (text.find("Date De Cession") != std::string::npos ? "C" : "")] =
        text;
  }
  ASSERT_EQ(cards.size(), 5u);
  auto total = [](const std::string& text) {
    const std::size_t at = text.rfind("TOTAL");
    std::string rest = text.substr(at + 5);
    std::string compact;
    for (char c : rest) {
      if (c == '\n') break;
      if (c != ' ' && c != '|') compact += c;
    }
    return compact;
  };
  EXPECT_EQ(total(cards["00001"]), "1000.00") << cards["00001"];
  EXPECT_EQ(total(cards["00002"]), "10000.00") << cards["00002"];
  EXPECT_EQ(total(cards["00003"]), "0.00") << cards["00003"];
  EXPECT_EQ(total(cards["00004"]), "750.00") << cards["00004"];
  EXPECT_NE(cards["00001C"].find("30/06/2026 - Client ACHETEUR"), std::string::npos)
      << cards["00001C"];
}

// The asset screen at 100 x 30: an asset saved, its card printed to the PDF file; the message
// that names the file stands over the asset's screen, whose values above and under the box stay
// whole (no empty frame of the print hides them); after Ok, the next asset's screen.
TEST_F(RegisterTmux, AssetFormWholeAroundTheCardsMessage) {
  ASSERT_NO_FATAL_FAILURE(CompanyWithANature());

  ASSERT_TRUE(SendUntil("S I Enter", "Choix du Mode d'Edition")) << last_;
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", "EST-CE BIEN LA PERIODE CONSIDEREE")) << last_;
  ASSERT_TRUE(Key("Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  Type("MAT");
  ASSERT_TRUE(Key("Enter", "00001")) << last_;
  ASSERT_TRUE(CaretOn("NUMERO D'ORDRE DANS LA NATURE")) << last_;
  ASSERT_TRUE(Key("Enter", "CREATION")) << last_;
  ASSERT_TRUE(CaretOn("DATE D'ACQUISITION")) << last_;
  Type("01032026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("NOM DU FOURNISSEUR")) << last_;
  Type("MACHINES SA");
  Send("Enter");
  for (const char* label : {"DESCRIPTION DE L'IMMOBILISATION", "REMARQUE", "DATE DE CESSION"}) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("VALEUR AMORTISSABLE")) << last_;
  Type("6000");
  Send("Enter");
  ASSERT_TRUE(CaretOn("MODE D'AMORTISSEMENT")) << last_;
  Type("L");
  Send("Enter");
  ASSERT_TRUE(CaretOn("TAUX AMORTISSEMENT LINEAIRE")) << last_;
  Type("20");
  Send("Enter");
  ASSERT_TRUE(CaretOn("DOTATION DE L'EXERCICE")) << last_;
  ASSERT_TRUE(WaitFor("1006.03")) << last_;
  Send("Enter");  // saved: its card printed
  ASSERT_TRUE(WaitForBoxed("L'\u00e9dition est enregistr\u00e9e dans le fichier")) << last_;
  // The asset's values above and under the box, whole while the message waits.
  for (const char* row :
       {"CODE NATURE DE L'IMMOBILISATION MAT     MATERIEL INDUSTRIEL",
        "NUMERO D'ORDRE DANS LA NATURE   00001",
        "DATE D'ACQUISITION              01/03/2026   NOM DU FOURNISSEUR "
        "MACHINES SA",
        "TAUX AMORTISSEMENT LINEAIRE     20", "DOTATION DE L'EXERCICE          1006.03"}) {
    ASSERT_TRUE(WaitFor(row)) << row << "\n" << last_;
  }
  ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT   :00001")) << last_;
  ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
}  // namespace ky::testing

// The analytic code entry, the pickers and the listings typed on the in-memory screen, then the
// codes and links checked in the company's files; the listings read back from their PDF
// document and from the screen preview.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "ledger/analytic/analytic_screen_fixture.h"

namespace ky::testing {
namespace {

// ---- Code entry ---------------------------------------------------------------------------------

TEST_F(AnalyticScreen, SimpleCodesThenARegroupingOfThem) {
  for (const char* c : {"A", "B"}) {
    scripted->Type(c);
    scripted->Key(kEnter);
    Field(std::string("CODE ") + c);
    scripted->Key(kEnter);  // regrouping: NON; may be put on lines: OUI without entry
  }
  scripted->Type("R");
  scripted->Key(kEnter);
  Field("REGROUPEMENT");
  scripted->Type("O");    // a regrouping: a yes/no field ends with its letter
  scripted->Key(kEnter);  // may be put on lines: NON as proposed
  Select({1, 2});
  const std::string saved = Entry();
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_EQ(saved, Pad("R", 30));
  EXPECT_TRUE(seen->Seen("Création"_cp));
  EXPECT_TRUE(seen->Seen("Enregistrement Précédent B"_cp));
  EXPECT_TRUE(OnScreen("Enregistrement Précédent R"_cp));

  CgBuffers b;
  ASSERT_TRUE(Code("A", b));
  EXPECT_EQ(b.NACG, Pad("CODE A", 40));
  EXPECT_EQ(b.CAICG, CI(0, 1));
  EXPECT_EQ(b.CAREG, "N");
  EXPECT_EQ(b.CAM, "O");
  ASSERT_TRUE(Code("B", b));
  EXPECT_EQ(b.CAICG, CI(0, 2));
  ASSERT_TRUE(Code("R", b));
  EXPECT_EQ(b.CAICG, CI(0, 3));
  EXPECT_EQ(b.CAREG, "O");
  EXPECT_EQ(b.CAM, "N");
  EXPECT_EQ(Files().Cles(CgIndex::Anar),
            (std::vector<std::string>{CI(0, 3) + Pad("A", 30), CI(0, 3) + Pad("B", 30)}));
  EXPECT_EQ(Files().Cles(CgIndex::Anaf),
            (std::vector<std::string>{Pad("A", 30) + CI(0, 3), Pad("B", 30) + CI(0, 3)}));
  EXPECT_NE(kd.MarqueRecons(), "O");
}

TEST_F(AnalyticScreen, ARegroupingWithoutMembersGoesBackToTheRegroupingFlag) {
  Files().Code("A", CI(0, 1));
  scripted->Type("R");
  scripted->Key(kEnter);
  Field("REGROUPEMENT");
  scripted->Type("O");
  scripted->Key(kEnter);
  Select({});     // nothing chosen: back to the regrouping flag
  After("N", 0);  // a simple code after all: saved
  Entry();
  CgBuffers b;
  ASSERT_TRUE(Code("R", b));
  EXPECT_EQ(b.CAREG, "N");
  EXPECT_EQ(b.CAM, "O");
  EXPECT_EQ(Files().Cles(CgIndex::Anar), std::vector<std::string>{});
}

TEST_F(AnalyticScreen, UpAndPageUpGoBackAndAProposedCodeIsGivenBackPadded) {
  // Label: up goes back to the code; regrouping flag: page up too; then the code saved.
  scripted->Key(kEnter);
  scripted->Key(kUp);
  scripted->Key(kEnter);
  Field("NOUVEAU CODE");
  scripted->Key(kPgUp);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  const std::string code = Entry("NOUVEAU");
  EXPECT_EQ(code, Pad("NOUVEAU", 30));
  CgBuffers b;
  ASSERT_TRUE(Code("NOUVEAU", b));
  EXPECT_EQ(b.NACG, Pad("NOUVEAU CODE", 40));
}

TEST_F(AnalyticScreen, DeletionIsRefusedForMovedOrBudgetedCodesAndAskedOtherwise) {
  Files().Code("M", CI(0, 1));
  Files().Mouvement(CI(0, 1));
  Files().Code("G", CI(0, 2));
  Files().Budget("401", CI(0, 2));
  Files().Code("D", CI(0, 3));
  Files().Code("R", CI(0, 4), "O", "N");
  Files().Lien(CI(0, 4), "D");
  Files().Lien(CI(0, 4), "M");
  scripted->Type("M");
  scripted->Key(kF6);
  Field("G", kF6);
  Field("D", kF6);
  scripted->Key(kEnter);  // the question: NON as proposed
  Field("D", kF6);
  scripted->Type("O");  // yes: the answer ends with its letter, as Enter
  Entry();
  EXPECT_TRUE(seen->Seen("Code Mouvementé"_cp));
  EXPECT_TRUE(seen->Seen("Code Budgété sur Compte 401"_cp));
  EXPECT_TRUE(seen->Seen("SUPPRESSION"));
  CgBuffers b;
  EXPECT_TRUE(Code("M", b));
  EXPECT_TRUE(Code("G", b));
  EXPECT_FALSE(Code("D", b));
  EXPECT_EQ(Files().Cles(CgIndex::Anar), (std::vector<std::string>{CI(0, 4) + Pad("M", 30)}));
  // The deleted code stays proposed on the new screen.
  EXPECT_TRUE(OnScreen("D "));
}

TEST_F(AnalyticScreen, SaturationRefusesTheCreationWithAMessage) {
  Files().Code("DERNIER", CI(255, 255));
  scripted->Type("NOUVEAU");
  scripted->Key(kF6);  // F6 on a new code is a creation
  Field("NOUVEAU CODE");
  scripted->Key(kEnter);
  Entry();
  EXPECT_TRUE(seen->Seen("Création"_cp));
  EXPECT_TRUE(seen->Seen("Plus de Code Interne Disponible : Création Impossible"_cp));
  CgBuffers b;
  EXPECT_FALSE(Code("NOUVEAU", b));
  EXPECT_EQ(Files().Cles(CgIndex::Anai), std::vector<std::string>{CI(255, 255)});
}

TEST_F(AnalyticScreen, MayBePutOnLinesIsAskedOnlyOfARegroupingWithoutMovements) {
  Files().Code("A", CI(0, 1));
  Files().Code("R", CI(0, 2), "O", "N");
  Files().Code("M", CI(0, 3), "O", "N");
  Files().Lien(CI(0, 2), "A");
  Files().Lien(CI(0, 3), "A");
  Files().Mouvement(CI(0, 3));
  // R: changed to OUI; up from it goes back to the regrouping flag, kept.
  scripted->Type("R");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // label
  scripted->Key(kEnter);  // still a regrouping
  scripted->Type("O");    // may be put on lines: OUI
  Select({});             // the members as they are
  // M carries a movement: OUI without being asked.
  seen->steps.push_back({false, [](SeenScreen& s) {
                           s.Type("M");
                           s.Key(kEnter);
                           s.Key(kEnter);  // label
                           s.Key(kEnter);  // still a regrouping; then the members
                         }});
  Select({});
  Entry();
  EXPECT_TRUE(seen->Seen("Sélection du Regroupement de M"_cp));
  CgBuffers b;
  ASSERT_TRUE(Code("R", b));
  EXPECT_EQ(b.CAM, "O");
  ASSERT_TRUE(Code("M", b));
  EXPECT_EQ(b.CAM, "O");
  EXPECT_EQ(b.CAICG, CI(0, 3));
  EXPECT_EQ(Files().Cles(CgIndex::Anar),
            (std::vector<std::string>{CI(0, 2) + Pad("A", 30), CI(0, 3) + Pad("A", 30)}));
}

// A plain code made a regrouping is proposed as not put on lines (NON), as a new regrouping is.
TEST_F(AnalyticScreen, ACodeMadeARegroupingIsProposedNotPutOnLines) {
  Files().Code("A", CI(0, 1));
  Files().Code("P", CI(0, 2));  // plain, may be put on lines, never moved
  scripted->Type("P");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // label
  scripted->Type("O");    // now a regrouping
  scripted->Key(kEnter);  // may be put on lines: as proposed
  Select({1});
  Entry();
  CgBuffers b;
  ASSERT_TRUE(Code("P", b));
  EXPECT_EQ(b.CAREG, "O");
  EXPECT_EQ(b.CAM, "N");
}

TEST_F(AnalyticScreen, MembersOfferNeitherTheRegroupingNorAnyRegroupingAboveIt) {
  // T{R}, R{A}, and a damaged link A{T} that makes a cycle; B is free.
  Files().Code("A", CI(0, 1), "O", "N", "LIB A");
  Files().Code("B", CI(0, 2), "N", "O", "LIB B");
  Files().Code("R", CI(0, 3), "O", "N", "LIB R");
  Files().Code("T", CI(0, 4), "O", "N", "LIB T");
  Files().Lien(CI(0, 4), "R");
  Files().Lien(CI(0, 3), "A");
  Files().Lien(CI(0, 1), "T");
  std::string membres = "[]";
  InList("", kF10);
  Run([&] { SelectEntAna(Data(), "Membres", "R", CI(0, 3), membres); });
  EXPECT_EQ(membres, "[]");  // abandoned: unchanged
  EXPECT_TRUE(seen->Seen("LIB B"));
  EXPECT_FALSE(seen->Seen("LIB A"));
  EXPECT_FALSE(seen->Seen("LIB R"));
  EXPECT_FALSE(seen->Seen("LIB T"));

  // Without the cycle, A is offered and shown selected as R's member; B added.
  seen->rows.clear();
  membres = "[A]";
  SupAna(Data(), "T");
  Select({2});
  Run([&] { SelectEntAna(Data(), "Membres", "R", CI(0, 3), membres); });
  EXPECT_TRUE(seen->Seen("LIB A"));
  EXPECT_EQ(membres, "[A,B]");
}

// ---- Pickers ------------------------------------------------------------------------------------

TEST_F(AnalyticScreen, SingleChoiceOffersTheCodesThatMayBePutOnLines) {
  Files().Code("A", CI(0, 1), "N", "O", "LIB A");
  Files().Code("R", CI(0, 2), "O", "N", "LIB R");
  Files().Code("S", CI(0, 3), "O", "O", "LIB S");
  InList("2", kEnter);
  std::string choisi;
  Run([&] { choisi = ChoixCodeAna(Data()); });
  EXPECT_EQ(choisi, Pad("S", 30));
  EXPECT_TRUE(seen->Seen("Choix du Code Analytique"));
  EXPECT_FALSE(seen->Seen("LIB R"));
  EXPECT_TRUE(seen->Seen("OUI"));
  InList("", kEsc);
  Run([&] { choisi = ChoixCodeAna(Data()); });
  EXPECT_EQ(choisi, "");
}

TEST_F(AnalyticScreen, TreeSelectionShowsMembersUnderEachRegroupingAndReturnsEachCodeOnce) {
  const std::int32_t a = Files().Code("A", CI(0, 1), "O", "N", "LIB A");
  const std::int32_t a1 = Files().Code("A1", CI(0, 2), "N", "O", "LIB A1");
  Files().Code("A2", CI(0, 3), "N", "O", "LIB A2");
  const std::int32_t b = Files().Code("B", CI(0, 4), "N", "O", "LIB B");
  Files().Code("C", CI(0, 5), "O", "N", "LIB C");
  Files().Lien(CI(0, 1), "A1");
  Files().Lien(CI(0, 1), "A2");
  Files().Lien(CI(0, 5), "A1");
  // Lines: A, A1, A2, B, C, A1.
  Select({2, 6, 1});
  std::string codes = "[]", numeros;
  Run([&] { SelArbAna(Data(), TitreSelAna(), codes, numeros); });
  EXPECT_TRUE(seen->Seen("Codes Analytiques à Editer"_cp));
  EXPECT_TRUE(seen->Seen("A LIB A"));
  EXPECT_TRUE(seen->Seen("   A1 LIB A1"));
  EXPECT_TRUE(seen->Seen("   A2 LIB A2"));
  EXPECT_EQ(Elements(codes), (std::vector<std::string>{"A", "A1"}));
  EXPECT_EQ(Elements(numeros), (std::vector<std::string>{std::to_string(a), std::to_string(a1)}));

  // The report option in one call: B1 selected under A... here A, expanded to A, A1, A2.
  Select({1});
  SelectionArbAna sel;
  bool choisi = false;
  Run([&] { choisi = ChoixSelectionAna(Data(), TitreSelAna(), sel); });
  EXPECT_TRUE(choisi);
  EXPECT_EQ(sel.codes, "[A]");
  EXPECT_EQ(sel.numeros, "[" + std::to_string(a) + "]");
  EXPECT_EQ(Elements(sel.developpes), (std::vector<std::string>{"A", "A1", "A2"}));
  EXPECT_EQ(Elements(sel.internes), (std::vector<std::string>{CI(0, 1), CI(0, 2), CI(0, 3)}));
  // A report that kept only the code texts finds their records again.
  EXPECT_EQ(NumerosCodesAna(Data(), "[B,GONE,A]"),
            "[" + std::to_string(b) + "," + std::to_string(a) + "]");
  InList("", kF10);
  Run([&] { choisi = ChoixSelectionAna(Data(), TitreSelAna(), sel); });
  EXPECT_TRUE(choisi);  // an abandon keeps the codes shown selected
  sel.codes = "[]";
  InList("", kF10);
  Run([&] { choisi = ChoixSelectionAna(Data(), TitreSelAna(), sel); });
  EXPECT_FALSE(choisi);
  EXPECT_EQ(sel.internes, "[]");

  // Pre-selected codes, one gone: an abandon gives back those still in the tree.
  codes = "[B,GONE]";
  InList("", kF10);
  Run([&] { SelArbAna(Data(), TitreSelAna(), codes, numeros); });
  EXPECT_EQ(codes, "[B]");
  EXPECT_EQ(numeros, "[" + std::to_string(b) + "]");
}

// ---- Listings -----------------------------------------------------------------------------------

// The listings printed through the report writer: the only printer is the PDF pseudo-printer,
// the messages (where the document went) are noted, the screen preview is the real one.
namespace fs = std::filesystem;

class AnalyticListing : public AnalyticScreen {
 protected:
  void SetUp() override {
    AnalyticScreen::SetUp();
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    kd.Abandon() = false;
    preview::InstallScreenPreview();
  }
  void TearDown() override {
    kd.DllMessage() = nullptr;
    kd.Abandon() = false;
    print::PrinterService::Get().SetSource(nullptr);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    AnalyticScreen::TearDown();
  }
  // R{A, X} with X's code and label at full length, and a code S in no regrouping carrying a
  // movement.
  static constexpr const char* kLong = "Atelier de montage et finition, site Est";  // 40
  void Codes() {
    Files().Code("R", CI(0, 1), "O", "N", "LIB R");
    Files().Code("A", CI(0, 2), "N", "O", "LIB A");
    Files().Code(std::string(30, 'X'), CI(0, 3), "N", "O", kLong);
    Files().Code("S", CI(0, 4), "N", "N", "LIB S");
    Files().Lien(CI(0, 1), std::string(30, 'X'));
    Files().Lien(CI(0, 1), "A");
    Files().Mouvement(CI(0, 4));
  }
  fs::path Editions() { return fs::path(kd.DirEnt()) / "Editions"; }
  // Runs `listing` printed on the PDF pseudo-printer only; returns the non-empty lines of the
  // document, blanks removed (CP1252), and removes the document.
  template <class F>
  std::vector<std::string> Printed(F listing) {
    scripted->Type("IE");  // the printer ticked, the screen unticked
    scripted->Key(kEnter);
    Run(listing);
    std::vector<fs::path> documents;
    if (fs::exists(Editions())) {
      for (const auto& e : fs::directory_iterator(Editions())) documents.push_back(e.path());
    }
    EXPECT_EQ(documents.size(), 1u);
    if (documents.size() != 1) return {};
    std::vector<std::string> lines = PdfLines(documents[0]);
    fs::remove(documents[0]);
    return lines;
  }
  // The non-empty lines of a PDF document, blanks removed (CP1252).
  static std::vector<std::string> PdfLines(const fs::path& document) {
    std::vector<std::string> lines;
    std::istringstream in(Utf8ToCp1252(PdfText(document.string())));
    for (std::string line; std::getline(in, line);) {
      std::erase_if(line, [](char c) { return c == ' ' || c == '\f'; });
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // Runs `listing` on the screen only, browsed in the preview until Enter.
  template <class F>
  void Browsed(F listing) {
    scripted->Key(kEnter);  // the dialog as proposed: the screen only
    seen->steps.push_back(
        {false, [](SeenScreen& s) { s.Key(kEnter); }, "Défilement - Entrée : Fin"_cp});
    Run(listing);
    EXPECT_TRUE(seen->steps.empty());  // the preview was browsed, then left
  }
  // The last row seen on the screen that shows `text` ("" when none).
  std::string Row(const std::string& text) const {
    std::string found;
    for (const std::string& r : seen->rows) {
      if (r.find(text) != std::string::npos) found = r;
    }
    return found;
  }
  std::shared_ptr<NotedMessages> messages;
};

// Nothing is opened for an empty file, and each listing says there is nothing to print.
TEST_F(AnalyticListing, NothingIsOpenedForAnEmptyFile) {
  auto display = std::make_shared<NotingDisplay>();
  const auto before = SetCgEcran(display);
  scripted->Type("IE");
  scripted->Key(kEnter);
  Run([&] { EdtAna(Data()); });
  Run([&] { EdtAnaR(Data()); });
  SetCgEcran(before);
  EXPECT_FALSE(fs::exists(Editions()));
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_EQ(display->shown,
            (std::vector<std::string>{
                "Information|EDITION DES CODES ANALYTIQUES|Rien \xE0 Editer : aucun Code "
                "Analytique (Raccourci @ CA @).",
                "Information|EDITION DES ARBORESCENCES DE CODES ANALYTIQUES|Rien \xE0 Editer : "
                "aucun Code Analytique (Raccourci @ CA @)."}));
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticListing, CodeListingPrintedOnThePdfPrinter) {
  Codes();
  const std::vector<std::string> lines = Printed([&] { EdtAna(Data()); });
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("Editions/EDITION_DES_CODES_ANALYTIQUES_"), std::string::npos)
      << messages->shown[0];
  const std::string x30(30, 'X');
  const std::vector<std::string> attendu = {
      "EDITIONDESCODESANALYTIQUES",
      "Entreprise:01-",
      "CODEANALYTIQUEREGROUPEDANS",  // the group's title beside the plain column's header
      "CODEANALYTIQUEINTITULEANALYTIQUEREGAFFMVT",
      "ALIBANONOUINONRLIBR",  // in one regrouping
      "RLIBROUINONNON",       // in none: REGDANS empty
      "SLIBSNONNONOUI",       // carries a movement, may not be put on entry lines
      x30 + "Atelierdemontageetfinition,siteEstNONOUINONRLIBR",
  };
  ASSERT_GE(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatEDITIONDESCODESANALYTIQUESAu", 0), 0u) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + attendu.size()),
            attendu)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticListing, CodeInTwoRegroupingsTakesASecondLineWithTheRegroupingOnly) {
  Files().Code("R", CI(0, 1), "O", "N", "LIB R");
  Files().Code("T", CI(0, 2), "O", "N", "SECTEUR DE PRODUCTION DU GRAND ATELIER");
  Files().Code("A", CI(0, 3), "N", "O", "LIB A");
  Files().Lien(CI(0, 1), "A");
  Files().Lien(CI(0, 2), "A");
  const std::vector<std::string> lines = Printed([&] { EdtAna(Data()); });
  const auto a = std::find(lines.begin(), lines.end(), "ALIBANONOUINONRLIBR");
  ASSERT_NE(a, lines.end()) << ::testing::PrintToString(lines);
  ASSERT_NE(a + 1, lines.end());
  EXPECT_EQ(a[1], "TSECTEURDEPRODUCTIONDUGRA");  // cut at 30
}

TEST_F(AnalyticListing, TreeListingPrintedOnThePdfPrinter) {
  Codes();
  const std::vector<std::string> lines = Printed([&] { EdtAnaR(Data()); });
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("Editions/EDITION_DES_ARBORESCENCES_DE_CODES_ANALYTIQUES_"),
            std::string::npos)
      << messages->shown[0];
  // R, then its members in code order (X's line cut at 60); S alone. A flag prints OUI or
  // nothing.
  const std::vector<std::string> attendu = {
      "EDITIONDESARBORESCENCESDECODESANALYTIQUES",
      "Entreprise:01-",
      "ARBORESCENCEREGAFFMVT",
      "RLIBROUI",
      "ALIBAOUI",
      std::string(30, 'X') + "Atelierdemontageetfini" + "OUI",  // 3 + 30 + 1 + 26 = 60
      "SLIBSOUI",
  };
  ASSERT_GE(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + attendu.size()),
            attendu)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
}

TEST_F(AnalyticListing, AnAbandonStopsTheListingBeforeTheNextCode) {
  Codes();
  scripted->Type("IE");
  scripted->Key(kEnter);
  scripted->Type("A");  // typed once the dialog is gone: seen before the first code
  std::vector<std::string> lines;
  Run([&] { EdtAna(Data()); });
  ASSERT_TRUE(fs::exists(Editions()));
  for (const auto& e : fs::directory_iterator(Editions())) {
    for (const std::string& l : PdfLines(e.path())) lines.push_back(l);
  }
  const std::string all = ::testing::PrintToString(lines);
  EXPECT_NE(all.find("***EDITIONINTERROMPUE***"), std::string::npos) << all;
  EXPECT_EQ(all.find("LIBA"), std::string::npos) << all;
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticListing, TreeListingBrowsedOnTheScreen) {
  Codes();
  Browsed([&] { EdtAnaR(Data()); });
  // Each flag shows under its header (a centred value may sit one cell off its header's
  // centre): REG on R, AFF on its members, MVT on S.
  const std::string header = Row("ARBORESCENCE ");
  ASSERT_FALSE(header.empty());
  const std::string r = Row("R LIB R"), a = Row("   A LIB A"), s = Row("S LIB S");
  EXPECT_EQ(r.find("R LIB R"), header.find("ARBORESCENCE")) << r;
  EXPECT_EQ(a.find("   A LIB A"), header.find("ARBORESCENCE")) << a;  // indented by 3
  auto under = [&](const std::string& row, const char* title) {
    const std::size_t at = row.find("OUI"), h = header.find(title);
    return at != std::string::npos && at == row.rfind("OUI") && h != std::string::npos &&
           at + 1 >= h && at <= h + 1;
  };
  EXPECT_TRUE(under(r, "REG")) << r << "\n" << header;
  EXPECT_TRUE(under(a, "AFF")) << a << "\n" << header;
  EXPECT_TRUE(under(s, "MVT")) << s << "\n" << header;
  EXPECT_FALSE(Row(std::string(30, 'X') + " Atelier de montage et fini ").empty());
  EXPECT_TRUE(messages->shown.empty());  // no document written
  EXPECT_FALSE(fs::exists(Editions()));
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticListing, CodeListingBrowsedOnTheScreen) {
  Codes();
  Browsed([&] { EdtAna(Data()); });
  // The frame is wider than the preview's page: the code and its label show.
  const std::string header = Row("CODE ANALYTIQUE   ");
  ASSERT_FALSE(header.empty());
  const std::string r = Row("R   ");
  EXPECT_EQ(r.find("R   "), header.find("CODE ANALYTIQUE")) << r;
  EXPECT_EQ(r.find("LIB R"), header.find("INTITULE ANALYTIQUE")) << r;
  EXPECT_FALSE(
      Row(std::string(30, 'X') + "            Atelier de montage et finition, site Est").empty());
  EXPECT_TRUE(seen->Seen("EDITION DES CODES ANALYTIQUES"));
  EXPECT_FALSE(kd.EditionEnCours());
}

}  // namespace
}  // namespace ky::testing

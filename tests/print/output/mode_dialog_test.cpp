// The print-or-screen dialog driven by keys on the in-memory screen: the outputs returned, the
// printer options offered in each orientation, the letters, and what the device keeps.
#include <gtest/gtest.h>

#include "platform/base/cp1252.h"
#include "print/output/edition_fixture.h"

namespace ky {
namespace {

class ModeDialogTest : public EditionTest {
 protected:
  std::string Choose(const std::string& orientation, bool no_margin = false,
                     bool no_duplex = false) {
    std::string modes;
    ed.ChoixModeEdition(orientation, no_margin, no_duplex, modes);
    return modes;
  }
  ControlRef Box(const std::string& name) {
    ControlRef w = edition::ModeDialogWindow();
    return w ? w->Find(name) : nullptr;
  }
  bool TickedBox(const std::string& name) { return edition::Ticked(*Box(name)); }
};

TEST_F(ModeDialogTest, OutputsReturnedInOrder) {
  struct Case {
    const char* keys;
    const char* modes;
  };
  const Case cases[] = {
      {"I", "[Imprimante,Ecran]"},  // printer ticked, screen left ticked
      {"IE", "[Imprimante]"},
      {"", "[Ecran]"},
      {"ie", "[Imprimante]"},  // the letters in either case
  };
  for (const Case& c : cases) {
    edition::DiscardModeDialog();
    screen->Type(c.keys);
    screen->Key(kd.CR());
    EXPECT_EQ(Choose("Portrait"), c.modes) << c.keys;
  }
}

TEST_F(ModeDialogTest, ShownAsATerminalForm) {
  screen->Type("I");
  screen->Key(kd.CR());
  Choose("Portrait");
  // The dialog is kept hidden after OK: shown again as it was left.
  Display::Get().Open(edition::ModeDialogWindow());
  edition::ModeDialogWindow()->visible = true;
  Display::Get().Refresh();
  for (const char* text :
       {"Choix du Mode d'Edition - Système K-Y", "[X] Imprimante", "[X] Ecran",
        "[X] Fond des Entêtes Grisé", "[X] Marge Gauche pour Perforation",
        "[X] Impression Recto/Verso", "Raccourcis Clavier : I,G,P,R,E", "Imprimante : Bureau"}) {
    EXPECT_TRUE(OnScreen(Utf8ToCp1252(text))) << text << "\n" << screen->Dump();
  }
  // The printer's field holds its name alone and ends inside the dialog's frame.
  const ControlRef liste = Box("ListeImprimantes");
  const ControlRef w = edition::ModeDialogWindow();
  EXPECT_FALSE(OnScreen("<Bureau")) << screen->Dump();
  EXPECT_LE(liste->left + liste->width, w->ScaleWidth() + 1e-6);
  Display::Get().Close(*edition::ModeDialogWindow());
}

TEST_F(ModeDialogTest, PortraitDefaultsTickMarginAndDuplex) {
  screen->Type("I");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante,Ecran]");
  EXPECT_TRUE(TickedBox("MargeGaucheImp"));
  EXPECT_TRUE(TickedBox("ImpRectoVerso"));
  EXPECT_TRUE(TickedBox("FondEntête"_cp));
  EXPECT_TRUE(ed.EtatMargeGaucheImp());
  EXPECT_TRUE(ed.FondEnteteColore());
  EXPECT_EQ(ed.NomImprChoisie(), "Bureau");  // the system's default printer
}

TEST_F(ModeDialogTest, LandscapeDisablesAndUnticksTheMargin) {
  screen->Type("I");
  screen->Type("P");  // the letter of a disabled box changes nothing
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Paysage"), "[Imprimante,Ecran]");
  EXPECT_FALSE(Box("MargeGaucheImp")->enabled);
  EXPECT_FALSE(TickedBox("MargeGaucheImp"));
  EXPECT_FALSE(Box("RacMargeGaucheImp")->visible);
  EXPECT_FALSE(ed.EtatMargeGaucheImp());
  ed.InitEdition("Imprimante", "Paysage");
  EXPECT_EQ(KyEdition::RectoVersoEnCours(), print::Sides::kShortEdge);
}

TEST_F(ModeDialogTest, LettersOfBoxesTheCallerForbadeDoNothing) {
  screen->Type("IPR");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait", true, true), "[Imprimante,Ecran]");
  EXPECT_FALSE(TickedBox("MargeGaucheImp"));
  EXPECT_FALSE(TickedBox("ImpRectoVerso"));
  EXPECT_FALSE(Box("ImpRectoVerso")->enabled);
  EXPECT_FALSE(Box("RacImpRectoVerso")->visible);
  EXPECT_FALSE(Box("RacMargeGaucheImp")->visible);
  EXPECT_FALSE(ed.EtatMargeGaucheImp());
  ed.InitEdition("Imprimante", "Portrait");
  EXPECT_EQ(KyEdition::RectoVersoEnCours(), print::Sides::kOneSided);
}

TEST_F(ModeDialogTest, LettersWorkOnlyWhileThePrinterIsTicked) {
  screen->Type("G");  // printer unticked: nothing
  screen->Type("I");
  screen->Type("G");  // now the header background is unticked
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante,Ecran]");
  EXPECT_FALSE(ed.FondEnteteColore());
}

TEST_F(ModeDialogTest, MarginUntickedByTheUserStaysUnticked) {
  // Tick the printer, go to the margin box and untick it there, then the printer twice.
  screen->Type("I");
  for (int i = 0; i < 2; ++i) screen->Key(9, kShift);  // OK → duplex → margin
  screen->Key(' ');
  screen->Type("II");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante,Ecran]");
  EXPECT_FALSE(TickedBox("MargeGaucheImp"));
  EXPECT_TRUE(TickedBox("ImpRectoVerso"));
  EXPECT_FALSE(ed.EtatMargeGaucheImp());
}

TEST_F(ModeDialogTest, NothingTickedKeepsTheDialogWithTheScreenTicked) {
  screen->Type("E");
  screen->Key(kd.CR());  // refused: the screen box is ticked again
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Ecran]");
  EXPECT_EQ(screen->Pending(), 0u);
}

TEST_F(ModeDialogTest, PrinterUntickedMeansGreyHeadersAndNoMargin) {
  ed.MargeGaucheImpression(true);
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Ecran]");
  EXPECT_TRUE(ed.FondEnteteColore());
  EXPECT_FALSE(ed.EtatMargeGaucheImp());
}

TEST_F(ModeDialogTest, ThePrinterListChoosesThePrinter) {
  screen->Type("I");
  for (int i = 0; i < 4; ++i) screen->Key(9, kShift);  // back to the list
  screen->Key(kd.FB());
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante,Ecran]");
  EXPECT_EQ(ed.NomImprChoisie(), "Atelier");
  EXPECT_EQ(AsText(Box("ListeImprimantes")->Property("Text")), "Atelier");
  // The next showing starts on the printer set up last.
  ed.InitEdition("Imprimante", "Portrait");
  screen->Key(kd.CR());
  Choose("Portrait");
  EXPECT_EQ(ed.NomImprChoisie(), "Atelier");
}

TEST_F(ModeDialogTest, TheBoxesKeepTheLastChoiceButEscCancelsAndStartsAfresh) {
  screen->Type("IE");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante]");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Imprimante]");  // kept from the last showing
  screen->Key(kd.Esc());  // cancels, as the close box: no output, and the dialog forgotten
  EXPECT_EQ(Choose("Portrait"), "[]");
  EXPECT_EQ(edition::ModeDialogWindow(), nullptr);
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Ecran]");  // first-showing states again
}

TEST_F(ModeDialogTest, WithoutAnyPrinterOnlyTheScreenCanBeChosen) {
  printers.clear();
  print::PrinterService::Get().SetPdfPrinter(false);
  screen->Type("I");
  screen->Key(kd.CR());
  EXPECT_EQ(Choose("Portrait"), "[Ecran]");
  EXPECT_FALSE(Box("Imprimante")->enabled);
  EXPECT_EQ(ed.NomImprChoisie(), "");
}

TEST_F(ModeDialogTest, ByName) {
  ObjectRef e = std::make_shared<KyEdition>();
  screen->Type("I");
  screen->Key(kd.CR());
  std::vector<Value> out;
  CallByNameV(e, "ChoixModeEdition",
              {Value(std::string("Portrait")), Value(false), Value(false), Value(std::string())},
              &out);
  EXPECT_EQ(AsText(out[3]), "[Imprimante,Ecran]");
  EXPECT_EQ(AsText(CallByNameV(e, "NomImprChoisie", {})), "Bureau");
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

TEST_F(ModeDialogTest, ClicksTickTheBoxesAndPressOk) {
  screen->Key(kd.CR());
  Choose("Portrait");  // builds and places the dialog, kept for the next showing
  ControlRef w = edition::ModeDialogWindow();
  auto cell = [](const ControlRef& c) {
    return std::pair<int, int>{metrics::ColumnOf(c->ScreenLeft()), metrics::RowOf(c->ScreenTop())};
  };
  const auto printer = cell(w->Find("Imprimante"));
  const auto screen_box = cell(w->Find("Ecran"));
  const auto ok = cell(w->Find("OK"));
  screen->Click(printer.first + 1, printer.second);
  screen->Click(screen_box.first + 5, screen_box.second);
  screen->Click(ok.first + 3, ok.second);
  EXPECT_EQ(Choose("Portrait"), "[Imprimante]");
  EXPECT_EQ(screen->Pending(), 0u);
}

}  // namespace
}  // namespace ky

// The text grid, placed text, erasing, colours, rules, window layout and title of the entry
// engine, checked on the in-memory screen.
#include <tuple>

#include "platform/base/cp1252.h"
#include "platform/screen/services.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

using EntryGridTest = EntryTest;

TEST_F(EntryGridTest, ConversionsRoundAsTheGridSays) {
  EXPECT_EQ(ks.HauteurTexte(), 150);
  EXPECT_FLOAT_EQ(ks.WinLigne(1), 240);
  EXPECT_FLOAT_EQ(ks.WinCol(1), 120);
  struct Case {
    float units;
    int expected;
  };
  // A half line goes up.
  for (auto [pitches, line] : {Case{1.5f, 2}, Case{2.5f, 3}, Case{1.49f, 1}, Case{0, 0}}) {
    EXPECT_EQ(ks.LigneWin(pitches * 240), line) << pitches;
  }
  // A half column goes to the even neighbour.
  for (auto [cols, col] : {Case{2.5f, 2}, Case{3.5f, 4}, Case{2.6f, 3}, Case{0.5f, 0}}) {
    EXPECT_EQ(ks.ColWin(cols * 120), col) << cols;
  }
}

TEST_F(EntryGridTest, LineCountRoundsTheSurfaceHeight) {
  for (auto [pitches, lines] : {std::pair{25.4, 25}, std::pair{25.5, 26}}) {
    kyp->height = pitches * 240;
    EXPECT_EQ(ks.NbLigne(), lines) << pitches;
  }
  kyp->width = 84 * 120;
  EXPECT_EQ(ks.NbCol(), 84);
}

TEST_F(EntryGridTest, OutputPositionGoesToColumnOneUnlessTold) {
  ks.AffPos(7);
  EXPECT_FLOAT_EQ(kd.PosX(), 120);
  EXPECT_FLOAT_EQ(kd.PosY(), 7 * 240);
  ks.AffPos(7, 0);
  EXPECT_FLOAT_EQ(kd.PosX(), 0);
  ks.AffPos(12, 33);
  std::int32_t l = 0, c = 0;
  ks.PosAff(l, c);
  EXPECT_EQ(std::tie(l, c), std::make_tuple(12, 33));
  EXPECT_DOUBLE_EQ(kyp->current_x, 33 * 120);
  EXPECT_DOUBLE_EQ(kyp->current_y, 12 * 240);
}

using EntryTitleTest = EntryTest;

TEST_F(EntryTitleTest, CaptionJoinsDateSourceAndCompanyOnTheCaptionRow) {
  kd.Dat() = "31/01/1997";
  kd.Cp() = "01";
  kd.Entreprise("01", "ACME  ", "", "", "", 0, 0, 0, "", "");
  TitleTextSource::SetTexteTitre("T");
  ks.Titre("SAISIE");
  EXPECT_EQ(main->caption, "SAISIE au 31/01/1997 - T -  Code Ent 01 : ACME");
  Display::Get().Refresh();
  EXPECT_NE(screen->RowText(0).find("SAISIE au 31/01/1997 - T -  Code Ent 01 : ACME"),
            std::string::npos)
      << screen->RowText(0);

  TitleTextSource::SetTexteTitre("");
  ks.Titre("X");
  EXPECT_EQ(main->caption, "X au 31/01/1997 -  -  Code Ent 01 : ACME");

  // Another company's values read (or the new company's placeholder) leave the current company
  // named; without a current company the caption says so.
  kd.Entreprise("**", "Entreprise à Créer"_cp, "", "", "", 0, 0, 0, "", "");
  ks.Titre("X");
  EXPECT_EQ(main->caption, "X au 31/01/1997 -  -  Code Ent 01 : ACME");
  kd.Entreprise("05", "AUTRE", "", "", "", 0, 0, 0, "", "");
  ks.Titre("X");
  EXPECT_EQ(main->caption, "X au 31/01/1997 -  -  Code Ent 01 : ACME");
  kd.Cp().clear();
  kd.Entreprise("??", "Entreprise à Choisir"_cp, "", "", "", 0, 0, 0, "", "");
  ks.Titre("X");
  EXPECT_EQ(main->caption, "X au 31/01/1997 -  -  Aucune Entreprise en Cours");
}

// At start-up the company of the last run is current before its values are read (the company
// choice holds "Entreprise à Choisir"): the caption takes its name from the register.
TEST_F(EntryTitleTest, CurrentCompanyNamedFromTheRegisterBeforeItsValuesAreRead) {
  kd.Dat() = "31/01/1997";
  TitleTextSource::SetTexteTitre("");
  kd.Entreprise("??", "Entreprise à Choisir"_cp, "", "", "", 0, 0, 0, "", "");
  struct Case {
    std::string code, caption;
  };
  const std::vector<Case> cases = {
      {"07", "X au 31/01/1997 -  -  Code Ent 07 : BOULANGERIE DU PORT"},
      {"08", "X au 31/01/1997 -  -  Code Ent 08"},  // a code the register does not know
  };
  KySaisie::SetNomEntreprise([](const std::string& code) {
    return code == "07" ? std::string("BOULANGERIE DU PORT   ") : std::string();
  });
  for (const Case& c : cases) {
    kd.Cp() = c.code;
    ks.Titre("X");
    EXPECT_EQ(main->caption, c.caption) << c.code;
  }
  KySaisie::SetNomEntreprise(nullptr);
  kd.Cp().clear();
}

using EntryPlacedTextTest = EntryTest;

TEST_F(EntryPlacedTextTest, AffWritesInTheCodesColoursAndMovesRight) {
  ks.AffPos(3, 5);
  ks.Aff("I", "ABC");
  EXPECT_EQ(Line(3, 5, 3), "ABC");
  EXPECT_EQ(CellOf(3, 5).fore, kd.Jaune());
  EXPECT_EQ(CellOf(3, 7).back, kd.Bleu());
  EXPECT_EQ(CellOf(3, 8).back, kWhite);  // only the text's own cells
  EXPECT_FLOAT_EQ(kd.PosX(), 8 * 120);
  ks.Aff("N", "DE");
  EXPECT_EQ(Line(3, 5, 5), "ABCDE");
  EXPECT_EQ(CellOf(3, 8).fore, kd.Noir());
  EXPECT_EQ(CellOf(3, 8).back, kWhite);
}

TEST_F(EntryPlacedTextTest, AffWidensANarrowSurfaceAndNeverCutsTheText) {
  ks.DimensionFeuille(10, 10);  // 14 columns
  ASSERT_EQ(ks.NbCol(), 14);
  ks.Affiche(2, 10, "N", "ABCDEFGHIJ");
  EXPECT_GE(ks.NbCol(), 20);
  EXPECT_EQ(ks.NbLigne(), 10);
  EXPECT_EQ(Line(2, 10, 10), "ABCDEFGHIJ");
}

TEST_F(EntryPlacedTextTest, AfficheCentreCentresAndGivesTheEnd) {
  ks.DimensionFeuille(10, 16);  // 20 columns
  std::int32_t col_fin = -5;
  ks.AfficheCentre(4, "N", "ABCD", true, &col_fin);
  EXPECT_EQ(Line(4, 0, 20), "        ABCD        ");
  EXPECT_EQ(col_fin, 12 * 120);
  // An empty text only erases the line; the end column is left alone.
  col_fin = -5;
  ks.AfficheCentre(4, "N", "", true, &col_fin);
  EXPECT_EQ(Line(4, 0, 20), std::string(20, ' '));
  EXPECT_EQ(col_fin, -5);
}

TEST_F(EntryPlacedTextTest, AfficheCentreCutsOnlyAFullWidthSurfaceAndOnlyItsOwnCopy) {
  const std::string caller(120, 'X');
  ks.AfficheCentre(2, "N", caller);
  EXPECT_EQ(caller.size(), 120u);
  // The surface grew as far as the screen allows; the text was cut to what it holds.
  EXPECT_EQ(ks.NbCol(), 100);
  EXPECT_EQ(Line(2, 0, 100), std::string(100, 'X'));
}

TEST_F(EntryPlacedTextTest, BottomMessageGoesOnTheLineAboveTheLastAndKeepsThePosition) {
  ks.DimensionFeuille(20, 16);
  ks.AffPos(5, 7);
  ks.MesBasEcran("N", "FIN");
  EXPECT_EQ(Line(18, 0, 20), "         FIN        ");  // 8.5 columns in: the cell is 9
  EXPECT_EQ(Line(19, 0, 20), std::string(20, ' '));
  std::int32_t l = 0, c = 0;
  ks.PosAff(l, c);
  EXPECT_EQ(std::tie(l, c), std::make_tuple(5, 7));
}

TEST_F(EntryPlacedTextTest, AffLigPagesWhenTheNextLineIsPastTheLast) {
  ks.DimensionFeuille(10, 16);
  ks.Affiche(3, 1, "N", "OLD");
  ks.AffPos(9, 1);  // line NbLigne - 1 is the last one written on
  std::int32_t l = 0;
  ks.AffLig("N", "LAST", l);
  EXPECT_EQ(Line(9, 1, 4), "LAST");
  EXPECT_EQ(l, 10);
  ks.AffLig("N", "NEW", l);
  EXPECT_EQ(Line(3, 1, 3), "   ");  // cleared
  EXPECT_EQ(Line(9, 1, 4), "    ");
  EXPECT_EQ(Line(1, 1, 3), "NEW");
  EXPECT_EQ(l, 2);
}

TEST_F(EntryPlacedTextTest, AffLigInTheMiddleOfALineEndsThatLine) {
  ks.Affiche(6, 2, "N", "NEXT");
  ks.Affiche(5, 1, "N", "AB");
  ks.Aff("N", "CD");
  std::int32_t l = 0;
  ks.AffLig("N", "", l);
  EXPECT_EQ(Line(5, 1, 4), "ABCD");
  EXPECT_EQ(Line(6, 1, 5), "     ");  // the following line is erased
  EXPECT_EQ(l, 6);
  std::int32_t pl = 0, pc = 0;
  ks.PosAff(pl, pc);
  EXPECT_EQ(std::tie(pl, pc), std::make_tuple(6, 1));
  ks.AffSL(0);
  ks.PosAff(pl, pc);
  EXPECT_EQ(pl, 6);
}

using EntryColourTest = EntryTest;

TEST_F(EntryColourTest, CodesGiveTextAndBackgroundColours) {
  struct Case {
    std::string code;
    std::int32_t fore, back;
  };
  const Case cases[] = {
      {"N", kd.Noir(), -1},
      {"B", kd.Magenta(), -1},
      {"I", kd.Jaune(), kd.Bleu()},
      {"S", kd.Jaune(), kd.Magenta()},
      {"R", kd.Blanc(), kd.Bleu()},
      {"Blanc", kd.Blanc(), -1},
      {"GrisTresClair", kd.GrisTresClair(), -1},
      {"GrisClair", kd.GrisClair(), -1},
      {"Gris", kd.Gris(), -1},
      {"GrisFoncé"_cp, kd.GrisFonce(), -1},
      {"Bleu", kd.Bleu(), -1},
      {"Rouge", kd.Rouge(), -1},
      {"Marron", kd.Marron(), -1},
      {"Jaune", kd.Jaune(), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ks.Couleur(c.code), c.fore) << c.code;
    EXPECT_EQ(ks.CouleurFond(c.code), c.back) << c.code;
  }
  EXPECT_EQ(ks.CouleurFond(""), -1);
  EXPECT_EQ(ks.CouleurFond("i"), -1);
}

TEST_F(EntryColourTest, UnknownCodeIsAnAnomaly) {
  for (const std::string code : {"i", "", "GrisFonce"}) {
    anomaly->message.clear();
    EXPECT_THROW(ks.Couleur(code), Ended) << code;
    EXPECT_EQ(anomaly->message, code + " Code Couleur Inconnu#~ Dans ~@Couleur@.");
  }
}

TEST_F(EntryColourTest, RulesAreSingleOrDouble) {
  ks.TraceColonne(3, 10, 8, "D");
  ks.TraceColonne(3, 20, 5, "S");
  for (int line = 3; line < 8; ++line) {
    const Cell& d = CellOf(line, 10);
    EXPECT_TRUE(d.lines & kLineDouble) << line;
    EXPECT_NE(d.lines & (kLineUp | kLineDown), 0) << line;
    EXPECT_EQ(d.fore, kd.Noir());
  }
  EXPECT_EQ(CellOf(8, 10).lines, 0);
  EXPECT_EQ(CellOf(2, 10).lines, 0);
  EXPECT_EQ(CellOf(3, 20).lines & kLineDouble, 0);
  EXPECT_NE(CellOf(4, 20).lines, 0);
  EXPECT_EQ(CellOf(5, 20).lines, 0);
  EXPECT_EQ(Utf8Of(GlyphOf(CellOf(4, 10))), "║");
  EXPECT_EQ(Utf8Of(GlyphOf(CellOf(4, 20))), "│");
}

TEST_F(EntryColourTest, UnknownRuleModeIsAnAnomalyAndDrawsNothing) {
  EXPECT_THROW(ks.TraceColonne(3, 10, 8, "X"), Ended);
  EXPECT_EQ(anomaly->message, "Code de Tracé de Colonne <@X@> Inconnu #~ Dans ~@TraceColonne@."_cp);
  EXPECT_EQ(CellOf(4, 10).lines, 0);
}

using EntryEraseTest = EntryTest;

TEST_F(EntryEraseTest, LinesAreErasedFromColumnOne) {
  for (int line = 2; line <= 6; ++line) ks.Affiche(line, 0, "N", "ABCDEFGH");
  ks.EffaceLignes(4, 3);
  for (int line = 2; line <= 6; ++line) EXPECT_EQ(Line(line, 0, 8), "ABCDEFGH") << line;
  ks.EffaceLigne(5);
  EXPECT_EQ(Line(5, 0, 8), "A       ");
  ks.EffaceLignes(2, 3);
  EXPECT_EQ(Line(2, 0, 8), "A       ");
  EXPECT_EQ(Line(3, 0, 8), "A       ");
  EXPECT_EQ(Line(4, 0, 8), "ABCDEFGH");
  ks.EffaceLigneColT(6, 4 * 120);
  EXPECT_EQ(Line(6, 0, 8), "ABCD    ");
}

TEST_F(EntryEraseTest, ValueBoxTakesTheColourAroundOrTheOneGiven) {
  // A value box of 5 characters (7 cells) at column 10, line 4; its text starts 0.6 column in.
  const float czt = 10 * 120, lzt = 7 * 120, lt = 4 * 240;
  kyp->Image().FillRect(9, 4, 18, 5, kd.GrisClair());
  ks.AfficheT(static_cast<std::int32_t>(lt), czt + 72, "I", "HELLO");
  EXPECT_EQ(Line(4, 11, 5), "HELLO");
  ks.EffaceZoneSaisie(lt, czt, lzt);
  // The colour found just inside the corner is the blue under the written text; the pixel
  // insets snap to the box's own cells.
  EXPECT_EQ(Line(4, 10, 7), "       ");
  for (int c = 10; c < 17; ++c) EXPECT_EQ(CellOf(4, c).back, kd.Bleu()) << c;
  EXPECT_EQ(CellOf(4, 9).back, kd.GrisClair());
  EXPECT_EQ(CellOf(4, 17).back, kd.GrisClair());
  ks.EffaceZoneSaisie(lt, czt, lzt, kd.Blanc());
  for (int c = 10; c < 17; ++c) EXPECT_EQ(CellOf(4, c).back, kd.Blanc()) << c;
  EXPECT_EQ(CellOf(3, 11).back, kWhite);
  EXPECT_EQ(CellOf(5, 11).back, kWhite);
}

TEST_F(EntryEraseTest, SubstituteSurfaceIsDrawnOnInstead) {
  auto other = main->AddNew(ControlKind::kPicture, "Other");
  other->width = 20 * 120;
  other->height = 5 * 240;
  other->Image().FillRect(0, 0, 20, 5, kd.Rouge());
  ks.Affiche(1, 1, "N", "KEEP");
  ks.EffaceZoneSaisie(240, 0, 8 * 120, kd.Blanc(), other);
  EXPECT_EQ(other->Image().At(2, 1).back, kd.Blanc());
  EXPECT_EQ(other->Image().At(2, 2).back, kd.Rouge());
  EXPECT_EQ(kyp->Image().RowBytes(1).substr(1, 4), "KEEP");
}

using EntryWindowTest = EntryTest;

TEST_F(EntryWindowTest, DimensionFeuilleSizesInLinesAndColumnsWithMargins) {
  ks.DimensionFeuille(20);
  EXPECT_EQ(ks.NbLigne(), 20);
  EXPECT_EQ(ks.NbCol(), 84);
  EXPECT_DOUBLE_EQ(kyp->ScaleHeight(), 20 * 240);
  EXPECT_DOUBLE_EQ(kyp->ScaleWidth(), 84 * 120);
  ks.DimensionFeuille(12, -1);
  EXPECT_EQ(ks.NbLigne(), 12);
  EXPECT_EQ(ks.NbCol(), 84);
  // Growing only: a smaller request changes nothing.
  ks.DimensionFeuilleLT(5, ks.WinCol(10), true);
  EXPECT_EQ(ks.NbLigne(), 12);
  EXPECT_EQ(ks.NbCol(), 84);
}

TEST_F(EntryWindowTest, SurfaceIsCentredInTheMaximisedWindow) {
  ks.DimensionFeuille(19, 80);  // 84 × 19 in a client area of 100 × 39
  EXPECT_DOUBLE_EQ(kyp->left, (100 - 84) * 120 / 2.0);
  EXPECT_DOUBLE_EQ(kyp->top, (39 - 19) * 240 / 2.0);
  EXPECT_DOUBLE_EQ(main->width, 100 * 120);  // the window itself is left alone
  ks.Affiche(1, 1, "N", "X");
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowBytes(1 + 10 + 1).substr(8 + 1, 1), "X");
}

TEST_F(EntryWindowTest, LargerSurfaceKeepsItsFirstLineAndColumnOnScreen) {
  ks.DimensionFeuille(60, 10);
  EXPECT_DOUBLE_EQ(kyp->top, 0);
  EXPECT_GE(kyp->left, 0);
}

// Counts the resize events of a normal-state window; each one centres another surface, which
// must not move while the outer centring runs.
class ResizeProbe : public KySaisieEvents {
 public:
  explicit ResizeProbe(ControlRef other) : other_(std::move(other)) {}
  void Resize() override {
    ++resizes;
    KySaisie().Centrage(other_);
  }
  int resizes = 0;

 private:
  ControlRef other_;
};

TEST_F(EntryWindowTest, CentrageGrowsANormalWindowAndIgnoresNestedCalls) {
  auto other = main->AddNew(ControlKind::kPicture, "Other");
  other->width = 10 * 120;
  other->height = 2 * 240;
  auto probe = std::make_shared<ResizeProbe>(other);
  Display::Get().SetSink(probe);
  main->window_state = 0;
  main->width = 50 * 120;
  main->height = 10 * 240;  // inner 50 × 9
  kyp->width = 60 * 120;
  kyp->height = 20 * 240;
  ks.Centrage(kyp);
  EXPECT_EQ(probe->resizes, 2);
  EXPECT_DOUBLE_EQ(other->left, 0);  // the nested calls did nothing
  EXPECT_DOUBLE_EQ(other->top, 0);
  EXPECT_DOUBLE_EQ(main->width, 60 * 120);
  EXPECT_DOUBLE_EQ(main->height, 240 + 20 * 240 + 15 * 15);
  // Outside a running centring, the same call does its work.
  ks.Centrage(other);
  EXPECT_DOUBLE_EQ(other->left, (60 - 10) * 120 / 2.0);
}

TEST_F(EntryWindowTest, EffaceEcranClearsAndStartsAtLineOneColumnOne) {
  ks.Affiche(4, 2, "I", "TEXT");
  ks.AffPos(9, 9);
  ks.EffaceEcran();
  EXPECT_EQ(Line(4, 2, 4), "    ");
  EXPECT_EQ(CellOf(4, 2).back, kWhite);
  std::int32_t l = 0, c = 0;
  ks.PosAff(l, c);
  EXPECT_EQ(std::tie(l, c), std::make_tuple(1, 1));
  EXPECT_GT(kyp->width, 0);
  ks.EffaceEcran(true);
  EXPECT_DOUBLE_EQ(kyp->width, 0);
  EXPECT_DOUBLE_EQ(kyp->height, 0);
}

TEST_F(EntryWindowTest, InitKyFTakesTheFontSizeOrTheDefault) {
  kd.TaillePolice() = 0;
  ks.InitKyF();
  EXPECT_TRUE(kyp->font.bold);
  EXPECT_FLOAT_EQ(kyp->font.size, 8);  // 100 columns are 800 pixels
  EXPECT_TRUE(AsBool(main->Property("KeyPreview")));
  EXPECT_EQ(AsLong(main->Property("BorderStyle")), 2);
  kd.TaillePolice() = 10;
  ks.InitKyF();
  EXPECT_FLOAT_EQ(kyp->font.size, 10);
}

TEST_F(EntryWindowTest, EspaceFeuilleMakesRoomUnderTheCurrentLine) {
  ks.DimensionFeuille(10, 16);
  const double left = kyp->left;
  ks.AffPos(4);
  EXPECT_EQ(ks.EspaceFeuille(10 * 120, 3 * 240), 4);
  EXPECT_EQ(ks.NbLigne(), 10);  // it fits: nothing moves
  EXPECT_DOUBLE_EQ(kyp->left, left);
  EXPECT_EQ(ks.EspaceFeuille(30 * 120, 8 * 240), 4);
  EXPECT_EQ(ks.NbLigne(), 12);
  EXPECT_EQ(ks.NbCol(), 30);
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// The smallest terminal the programs take: 100 × 30, a caption row above 29 rows.
class EntrySmallestWindowTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    screen = &Display::Get().InstallMemoryScreen(100, 30);
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  }
  // The screen's rows, one string each.
  std::vector<std::string> Rows() {
    Display::Get().Refresh();
    std::vector<std::string> rows;
    for (int r = 0; r < screen->Rows(); ++r) rows.push_back(screen->RowBytes(r));
    return rows;
  }
};

TEST_F(EntrySmallestWindowTest, TextsEndingInTheLastCellOfEveryRowMoveNothing) {
  // Screens of one column or one line less than the window, or as large as it: a text whose
  // last character falls in the surface's last cell, on every line down to the last one, keeps
  // the surface where it stands and every cell where it was drawn.
  struct Case {
    std::int16_t lines, columns;  // as the programs ask: columns plus a margin of two each side
  } cases[] = {{28, 95}, {29, 96}, {27, 94}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.columns));
    ks.EffaceEcran(true);
    ks.DimensionFeuille(c.lines, c.columns);
    const double left = kyp->left, top = kyp->top, width = kyp->width, height = kyp->height;
    const int lines = ks.NbLigne(), columns = ks.NbCol();
    ks.Affiche(0, 0, "N", "PREMIERE");
    Rows();  // the screen is seen
    for (int l = 0; l < lines; ++l) {
      const std::string text = "L" + std::to_string(l) + "|";
      ks.AfficheT(static_cast<std::int32_t>(ks.WinLigne(static_cast<float>(l))),
                  ks.WinCol(static_cast<float>(columns - static_cast<int>(text.size()))), "N",
                  text);
    }
    EXPECT_DOUBLE_EQ(kyp->left, left);
    EXPECT_DOUBLE_EQ(kyp->top, top);
    EXPECT_DOUBLE_EQ(kyp->width, width);
    EXPECT_DOUBLE_EQ(kyp->height, height);
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[static_cast<std::size_t>(Row(0))].substr(static_cast<std::size_t>(Col(0)), 8),
              "PREMIERE");
    for (int l = 0; l < lines; ++l) {
      const std::string text = "L" + std::to_string(l) + "|";
      const std::string& row = rows[static_cast<std::size_t>(Row(l))];
      EXPECT_EQ(row.substr(static_cast<std::size_t>(Col(columns) - static_cast<int>(text.size())),
                           text.size()),
                text)
          << "line " << l;
    }
  }
}

TEST_F(EntrySmallestWindowTest, ASurfaceSeenKeepsItsPlaceWhenItGrows) {
  // Laid out, the surface is centred on whole cells; once shown, a block that needs more room
  // or a text wider than the surface makes it grow where it stands, moving it only as far as
  // the window's edges ask.
  ks.DimensionFeuille(16, 80);  // 84 × 16 in 100 × 29
  EXPECT_DOUBLE_EQ(kyp->left, 8 * 120);
  EXPECT_DOUBLE_EQ(kyp->top, 6 * 240);  // 6.5 rows of margin: the half row goes below
  ks.Affiche(1, 1, "N", "REPERE");
  Rows();  // the screen is seen
  ks.AffPos(14);
  ks.EspaceFeuille(ks.WinCol(90), ks.WinLigne(6));  // 20 lines: two more than centred room
  EXPECT_EQ(ks.NbLigne(), 20);
  EXPECT_DOUBLE_EQ(kyp->top, 6 * 240);
  EXPECT_DOUBLE_EQ(kyp->left, 8 * 120);
  ks.Affiche(3, 80, "N", std::string(12, 'W'));  // past the right edge
  EXPECT_GT(kyp->width, 92 * 120);
  EXPECT_DOUBLE_EQ(kyp->left, 100 * 120 - kyp->width);  // moved left just enough
  EXPECT_EQ(Line(1, 1, 6), "REPERE");
  // Taller than the window: its first line stays on screen.
  ks.AffPos(18);
  ks.EspaceFeuille(ks.WinCol(10), ks.WinLigne(20));
  EXPECT_DOUBLE_EQ(kyp->top, 0);
  // A new screen is laid out and centred afresh.
  ks.EffaceEcran(true);
  ks.DimensionFeuille(16, 80);
  EXPECT_DOUBLE_EQ(kyp->left, 8 * 120);
  EXPECT_DOUBLE_EQ(kyp->top, 6 * 240);
}

}  // namespace
}  // namespace ky

// Saved screens, tables on screen, blocks of lines and coloured messages, waiting prompts and
// the message zone.
#include "platform/base/cp1252.h"
#include "ui/entry/entry_fixture.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

class EntrySavedTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    entry::EntryState().NbEcransSauves = 0;
    entry::EntryState().EtatTab = {};
    ks.EffaceEcran();
  }
  entry::State& St() { return entry::EntryState(); }
  // What a saved screen is made of.
  struct Look {
    std::string caption;
    double wl, wt, ww, wh, sl, st, sw, sh;
    CellBuffer cells;
    bool operator==(const Look&) const = default;
  };
  Look Now() {
    return {main->caption, main->left, main->top,  main->width, main->height,
            kyp->left,     kyp->top,   kyp->width, kyp->height, kyp->Snapshot()->cells};
  }
  std::string Fields(int n, const std::string& prefix) {
    std::string l = "[";
    for (int i = 1; i <= n; ++i) {
      l += "[" + prefix + std::to_string(i) + ",L" + std::to_string(i) + ",A,3" +
           (i == 1 ? ",1" : ",ML") + "]" + (i < n ? "," : "");
    }
    return l + "]";
  }
};

TEST_F(EntrySavedTest, ResEcrGivesBackCaptionGeometryAndPicture) {
  main->window_state = 0;
  main->caption = "Avant";
  ks.DimensionFeuille(12, 40);
  ks.Affiche(2, 3, "N", "Premier");
  const Look before = Now();
  ks.MemEcr();
  main->caption = "Pendant";
  ks.EffaceEcran();
  ks.DimensionFeuille(20, 70);
  ks.Affiche(5, 5, "R", "Second");
  main->left += 240;
  ASSERT_NE(Now(), before);
  ks.ResEcr();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(Line(2, 3, 7), "Premier");
}

TEST_F(EntrySavedTest, AMaximisedWindowKeepsItsSizeAndTheStackStaysBalanced) {
  ks.DimensionFeuille(10, 30);
  const double sw = kyp->width, sh = kyp->height;
  ks.MemEcr();
  ks.DimensionFeuille(15, 50);
  ks.MemEcr();
  const double ww = main->width, wh = main->height;
  ks.DimensionFeuille(20, 60);
  main->width -= 120;  // changed while maximised: kept by the restore
  ks.ResEcr();
  EXPECT_EQ(main->width, ww - 120);
  EXPECT_EQ(main->height, wh);
  ks.ResEcr();
  EXPECT_EQ(kyp->width, sw);
  EXPECT_EQ(kyp->height, sh);
}

TEST_F(EntrySavedTest, FiveSavedEntryScreensAndNoMore) {
  for (int i = 0; i < 5; ++i) ks.MemEcrSais();
  EXPECT_EQ(St().NbEcransSauves, 5);
  EXPECT_THROW(ks.MemEcrSais(), Ended);
  EXPECT_EQ(anomaly->message,
            "Matrice de Sauvegarde @sES()@ des Ecrans de Saisie est @ Saturée @ - @5  "
            "Mémorisations on déjà été Effectuées#~ Dans ~@MemEcrSais@."_cp);
  EXPECT_EQ(St().NbEcransSauves, 5);
  for (int i = 0; i < 5; ++i) ks.ResEcrSais();
  EXPECT_EQ(St().NbEcransSauves, 0);
  EXPECT_THROW(ks.ResEcrSais(), Ended);
  EXPECT_EQ(anomaly->message,
            "Matrice de Sauvegarde @sES()@ des Ecrans de Saisie est @Vide@ Aucune Restitution "
            "n'est Possible#~ Dans ~@ResEcrSais@.");
}

TEST_F(EntrySavedTest, EachSavedScreenGetsItsOwnFieldsAndTableBack) {
  // Screen A: 12 fields and a table of two columns.
  std::string a = Fields(12, "A");
  ks.Mates(a);
  ks.AffPos(5, 1);
  std::string ta = "[[X,Un,4],[Y,Deux,6]]";
  ks.AffTab(3, ta);
  const std::int16_t ax = ks.CTab("X"), ay = ks.CTab("Y"), al = ks.LTab(1);
  const auto a7 = St().TableRubriques[7];
  ks.MemEcrSais();
  // Screen B: 30 fields and another table, saved in its turn.
  ks.EffaceEcran();
  std::string b = Fields(30, "B");
  ks.Mates(b);
  ks.AffPos(9, 1);
  std::string tb = "[[Z,Trois,20]]";
  ks.AffTab(5, tb);
  const std::int16_t bz = ks.CTab("Z"), bl = ks.LTab(1);
  ks.MemEcrSais();
  // Screen C draws a third table.
  ks.EffaceEcran();
  std::string tc = "[[W,Quatre,2]]";
  ks.AffTab(1, tc);

  ks.ResEcrSais();
  EXPECT_EQ(St().NbRub, 30);
  EXPECT_EQ(ks.CTab("Z"), bz);
  EXPECT_EQ(ks.LTab(1), bl);
  EXPECT_EQ(ks.NLTab(), 5);

  ks.ResEcrSais();
  EXPECT_EQ(St().NbRub, 12);
  EXPECT_EQ(St().TableRubriques[7].NomRub, a7.NomRub);
  EXPECT_EQ(St().TableRubriques[7].ColLibRub, a7.ColLibRub);
  EXPECT_EQ(St().TableRubriques[12].NomRub, "A12");
  EXPECT_EQ(ks.CTab("X"), ax);
  EXPECT_EQ(ks.CTab("Y"), ay);
  EXPECT_EQ(ks.LTab(1), al);
  EXPECT_EQ(ks.NLTab(), 3);
}

// A surface that grew after it was shown keeps a place that is not the centred one (one line
// higher, to stay inside the window): a list opened over it and closed gives the screen back at
// that place, not centred again a line lower or higher. A window resized meanwhile centres it.
TEST_F(EntrySavedTest, AScreenComesBackWhereItStoodUnlessTheWindowWasResized) {
  ks.DimensionFeuille(20, 60);
  const double centred_top = kyp->top, centred_left = kyp->left;
  kyp->top = centred_top + 240;  // where a growth left it
  kyp->left = centred_left + 120;
  const double top = kyp->top, left = kyp->left;
  ks.MemEcrSais();
  ks.EffaceEcran();
  ks.DimensionFeuille(10, 30);  // the list, centred in its turn
  ks.ResEcrSais();
  EXPECT_EQ(kyp->top, top);
  EXPECT_EQ(kyp->left, left);

  ks.MemEcrSais();
  ks.EffaceEcran();
  ks.DimensionFeuille(10, 30);
  main->height += 2 * 240;  // the terminal grew by two lines meanwhile
  ks.ResEcrSais();
  EXPECT_EQ(kyp->top, centred_top + 240);  // centred in the taller window
  EXPECT_EQ(kyp->left, centred_left);
}

// A screen taller than the terminal scrolls to keep the caret in sight. The next screen drawn
// (the same form, for the next record) is shown from its top, not scrolled as the one before
// was; a list opened over the tall screen and closed gives it back scrolled as it was.
TEST_F(EntrySavedTest, ANewScreenStartsAtItsTopAndOneGivenBackKeepsItsScroll) {
  // A field waits on `line`: the caret shows there, and goes once the key is typed.
  const auto caret_on = [&](int line) {
    entry::PlaceCaret(ks.WinCol(2), ks.WinLigne(static_cast<float>(line)), 120, false, true);
    Display::Get().Refresh();
    entry::HideCaret();
  };
  ks.DimensionFeuille(60, 60);  // taller than the 40 rows of the screen
  ks.Affiche(1, 2, "N", "Premier champ");
  caret_on(55);  // the last field: the screen scrolled down
  ASSERT_FALSE(OnScreen("Premier champ"));
  const Display::View scrolled = Display::Get().CurrentView();

  ks.MemEcrSais();
  ks.EffaceEcran();
  ks.DimensionFeuille(10, 30);
  caret_on(2);
  ks.ResEcrSais();  // shown again before its field waits again
  EXPECT_FALSE(OnScreen("Premier champ"));
  EXPECT_EQ(Display::Get().CurrentView(), scrolled);

  ks.EffaceEcran();
  ks.DimensionFeuille(60, 60);
  ks.Affiche(1, 2, "N", "Premier champ");
  caret_on(2);
  EXPECT_TRUE(OnScreen("Premier champ"));
}

TEST_F(EntrySavedTest, SavedScreensAndBlocksByName) {
  std::string a = Fields(3, "A");
  ks.Mates(a);
  ks.CallByName("MemEcrSais");
  std::string b = Fields(5, "B");
  ks.Mates(b);
  std::vector<Value> block{Value(std::string("N")), Value(std::string("[Fin]")),
                           Value(std::string("S"))};
  ks.CallByName("affbloc", block);
  EXPECT_EQ(AsText(block[1]), "[]");
  ks.CallByName("ResEcrSais");
  EXPECT_EQ(St().NbRub, 3);
  EXPECT_EQ(St().NbEcransSauves, 0);
}

TEST_F(EntrySavedTest, TableGeometryAndLookups) {
  kd.PosY() = 0;  // line 0: the header goes on line 1
  std::string cols =
      "[[ 1,DATE FIN,12],[ 2,DATE FIN,12],[ 3,DATE FIN,12],[ 4,DATE FIN,12],"
      "[ 5,DATE FIN,12]]";
  ks.AffTab(4, cols);
  EXPECT_EQ(cols, "[]");
  // 2 + 5 x 15 = 77 characters; the surface grew to hold them.
  EXPECT_GE(ks.NbCol(), 78);
  const int k1 = (ks.NbCol() - 77) / 2 + 2;
  EXPECT_EQ(ks.CTab(" 1"), k1);
  EXPECT_EQ(ks.CTab(" 5"), k1 + 60);
  EXPECT_EQ(ks.LTab(1), 2);
  EXPECT_EQ(ks.LTab(ks.NLTab()), 5);
  EXPECT_EQ(Line(1, k1, 9), " DATE FIN");
  EXPECT_EQ(CellOf(1, k1).fore, kd.Jaune());
  EXPECT_THROW(ks.CTab("1"), Ended);
  EXPECT_EQ(anomaly->message, "Identif Inconnu 1#~ Dans ~@RECHIDENTAB@.");

  // A title longer than its width widens its column.
  ks.EffaceEcran();
  std::string one = "[[A,Titre tres long,3],[B,X,2]]";
  ks.AffTab(0, one);
  EXPECT_EQ(ks.CTab("B") - ks.CTab("A"), 15 + 3);
  EXPECT_EQ(ks.NLTab(), 0);

  // Wider than any surface can be.
  ks.EffaceEcran();
  std::string wide = "[";
  for (int i = 0; i < 10; ++i)
    wide += std::string(i ? "," : "") + "[C" + std::to_string(i) + ",T,12]";
  wide += "]";
  EXPECT_THROW(ks.AffTab(1, wide), Ended);
  EXPECT_EQ(anomaly->message, "Tableau Trop Large : 152#~ Dans ~@AFFTAB@.");
}

TEST_F(EntrySavedTest, BlocksOfLinesAreCentredAndLeftAligned) {
  ks.DimensionFeuille(20, 60);
  ks.AffPos(3, 1);
  std::string lines = "[Ligne un,Deux   ]";
  ks.AffBloc("N", lines, "S");
  EXPECT_EQ(lines, "[]");
  // Trailing blanks are written but not measured: the block is 8 characters wide.
  const int x0 =
      metrics::ColumnOf(static_cast<double>(static_cast<long>(kyp->ScaleWidth() - 960) / 2));
  EXPECT_EQ(Line(4, x0, 8), "Ligne un");
  EXPECT_EQ(Line(5, x0, 8), "Deux    ");
  EXPECT_EQ(CellOf(4, x0).back, kd.GrisTresClair());

  const auto before = kyp->Snapshot()->cells;
  for (std::string none : {"[]", "[] ", " [] "}) {  // blanks around the empty list: no lines
    ks.AffBloc("N", none, "N", false, false);
    EXPECT_EQ(kyp->Snapshot()->cells, before);
  }

  // Without growing, lines past the bottom are not shown and the surface keeps its size.
  const double h = kyp->ScaleHeight();
  ks.AffPos(18, 1);
  std::string tall = "[a,b,c,d,e,f]";
  ks.AffBloc("N", tall, "N", false, false);
  EXPECT_EQ(kyp->ScaleHeight(), h);

  struct Bad {
    std::string list;
    std::string message;
  };
  const Bad bad[] = {
      {"[a,b",
       "Erreur de Syntaxe Liste : @ 5ème Caractère :@[a,b@ ** Correct jusque là ** "
       "@@** Incorrect à partir de là **@#~ Dans ~@AffBloc@."_cp},
      {"x[a]",
       "Erreur de Syntaxe Liste : @ 1er Caractère :@@ ** Correct jusque là ** "
       "@x[a]@** Incorrect à partir de là **@#~ Dans ~@AffBloc@."_cp},
  };
  for (const Bad& b : bad) {
    std::string l = b.list;
    EXPECT_THROW(ks.AffBloc("N", l, "S"), Ended);
    EXPECT_EQ(anomaly->message, b.message);
  }
}

TEST_F(EntrySavedTest, ColouredMessagesMeasureAndWriteTheirSegments) {
  const std::pair<const char*, float> sizes[] = {{"G", 2}, {"S", 1.4f}, {"L", 1.1f},
                                                 {"g", 1}, {"", 1},     {"X", 1}};
  for (const auto& [code, factor] : sizes) EXPECT_EQ(KySaisie::TailleMesCoul(code), factor);

  ks.DimensionFeuille(10, 60);
  const std::string lm = "[[B,Total :],[N, 12.50,G],[Rouge,!]]";
  EXPECT_EQ(ks.LongMesCoul(lm), 14 * 120);
  const float size = kyp->font.size;
  ks.AffMesCoul(2, lm);
  const int x =
      metrics::ColumnOf(static_cast<double>(static_cast<long>(kyp->ScaleWidth() - 1680) / 2));
  EXPECT_EQ(Line(2, x, 14), "Total : 12.50!");
  EXPECT_EQ(CellOf(2, x).fore, kd.Magenta());
  EXPECT_EQ(CellOf(2, x + 8).fore, kd.Noir());
  EXPECT_EQ(CellOf(2, x + 13).fore, kd.Rouge());
  EXPECT_EQ(kyp->font.size, size);
  // From the left edge when told so.
  ks.AffMesCoul(3, lm, true, 0);
  EXPECT_EQ(Line(3, 0, 7), "Total :");
  // Lines of coloured messages in a block.
  std::string block = "[[[B,Un]],[[N,Deux],[R,Trois]]]";
  ks.AffPos(4, 1);
  ks.AffBloc("N", block, "N", true, true, true);
  const int bx =
      metrics::ColumnOf(static_cast<double>(static_cast<long>(kyp->ScaleWidth() - 9 * 120) / 2));
  EXPECT_EQ(Line(5, bx, 2), "Un");
  EXPECT_EQ(Line(6, bx, 9), "DeuxTrois");
}

TEST_F(EntrySavedTest, AttenteWaitsForAKeyAndLeavesTheScreenAsItWas) {
  ks.DimensionFeuille(25, 60);
  ks.Affiche(23, 2, "N", "Sous le message");
  const Look before = Now();
  scripted->Key(13);
  ks.Attente();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(Now(), before);
  // The entry waited on line 23, one character after the prompt's end.
  ASSERT_FALSE(scripted->carets.empty());
  const CaretState caret = scripted->carets.back();
  EXPECT_TRUE(caret.visible);
  // The block needs four lines more than it has under line 22: the surface grew by two lines
  // during the wait where it stood, so that line 23 stayed on its row.
  EXPECT_EQ(caret.row, Row(23));
  const int prompt = static_cast<int>("Veuillez Taper sur Entrée pour Continuer"_cp.size());
  const int x0 = metrics::ColumnOf(
      static_cast<double>(static_cast<long>(kyp->ScaleWidth() - prompt * 120) / 2));
  EXPECT_EQ(caret.column, Col(x0 + prompt + 1));

  // An abandoned wait restores the screen too.
  ks.Attente();
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_EQ(Now(), before);
}

TEST_F(EntrySavedTest, MessageAttenteWaitsForTheAnswer) {
  scripted->Key(13);
  ks.MessageAttente();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(scripted->timeouts.empty());
}

TEST_F(EntrySavedTest, MessageZoneUnderTheSurface) {
  ControlRef zone = main->Find("ZoneMessage");
  ASSERT_TRUE(zone);
  ks.DimensionFeuille(10, 40);
  const double top = kyp->top, left = kyp->left, wh = main->height;
  auto pic = std::make_shared<Picture>(CellBuffer(20, 2, Cell{'*', kd.Noir(), kd.Blanc()}));
  zone->width = pic->Width();
  zone->height = pic->Height();
  ks.AfficheZoneMessage(pic);
  EXPECT_TRUE(zone->visible);
  EXPECT_EQ(kyp->top, top);
  EXPECT_EQ(kyp->left, left);
  EXPECT_EQ(main->height, wh);
  EXPECT_EQ(zone->top, kyp->top + kyp->height);
  EXPECT_EQ(zone->left, kyp->left + (kyp->width - zone->width) / 2);
  EXPECT_EQ(zone->Image().At(0, 0).ch, '*');
  ks.EffaceZoneMessage();
  EXPECT_FALSE(zone->visible);
  ks.EffaceZoneMessage();
  EXPECT_FALSE(zone->visible);
}

}  // namespace
}  // namespace ky

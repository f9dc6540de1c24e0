// The output device: pages and lines, the printer pause, the pause and abandon keys, texts,
// widening, rules and bands, the end of an output and the screen's page grid.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/base/cp1252.h"
#include "print/output/edition_fixture.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

TEST_F(EditionTest, FirstLineOpensPageOneAndEveryLinesPerPageOpensTheNext) {
  ed.InitEdition("Imprimante", "Portrait");
  ASSERT_EQ(ed.NombreLignesParPage(), 64);
  struct Case {
    int line;
    bool opens;
    int page;
  };
  const Case cases[] = {{1, true, 1},  {2, false, 1},   {64, false, 1},
                        {65, true, 2}, {128, false, 2}, {129, true, 3}};
  // `done` carries on from one case to the next, so the cases must stay in ascending order.
  // `opened` and `page` hold the answer of the last line asked for, the one the case names.
  int done = 0;
  for (const Case& c : cases) {
    bool opened = false;
    std::int32_t page = 0;
    while (done < c.line) {
      opened = Line(&page);
      ++done;
    }
    EXPECT_EQ(opened, c.opens) << "line " << c.line;
    EXPECT_EQ(page, c.page) << "line " << c.line;
  }
  EXPECT_EQ(kd.LI(), 1);  // the current line counts from the top of page 3
  // Three pages were opened but only two calls are recorded: the first page comes with the surface
  // itself, and the call marks the passage to a later page.
  EXPECT_EQ(Calls("NouvellePage").size(), 2u);
}

TEST_F(EditionTest, MovingUpOneLineKeepsThePageUntilTheBoundaryIsPassedAgain) {
  ed.InitEdition("Imprimante", "Portrait");
  for (int i = 0; i < 64; ++i) Line();
  ed.RemonteeLigne();
  std::int32_t page = 0;
  EXPECT_FALSE(Line(&page));
  EXPECT_EQ(page, 1);
  std::string t = "x";
  ed.EditionChaine(t, 0, false, 0, false, false);
  EXPECT_EQ(Calls("Texte").back(), "Texte 0,15120 \"x\"");  // line 64 again: 63 × 240
  EXPECT_TRUE(Line(&page));
  EXPECT_EQ(page, 2);
}

TEST_F(EditionTest, PrinterPausesWhenEveryNthPageOpens) {
  struct Case {
    const char* mode;
    int every;
    std::vector<int> pauses;
  };
  const Case cases[] = {
      {"Imprimante", 5, {5, 10, 15}}, {"Imprimante", 0, {}},
      {"Imprimante", -2, {}},         {"Ecran", 5, {}},
      {"Imprimante", 7, {7, 14}},
  };
  // Only the second callback is filled, the one that browses the finished pages, so that the
  // "Ecran" case runs with a preview in place. The five cases share it.
  KyEdition::SetPreview({nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr});
  for (const Case& c : cases) {
    messages->shown.clear();
    kd.NbPageAvAttente() = c.every;
    kd.TempsAttenteImp() = 2;
    ed.InitEdition(c.mode, "Portrait");
    std::vector<int> pauses;
    // 1,024 lines open pages 1 to 16. A pause shows as a message added during the very call that
    // opens the page, so `page` is the page just opened: every 5 gives 5, 10 and 15, every 7 gives
    // 7 and 14. Zero, a negative count and the screen give no pause.
    for (int i = 0; i < 16 * 64; ++i) {
      const std::size_t before = messages->shown.size();
      std::int32_t page = 0;
      Line(&page);
      if (messages->shown.size() != before) pauses.push_back(page);
    }
    EXPECT_EQ(pauses, c.pauses) << c.mode << " " << c.every;
    if (!c.pauses.empty()) {
      // The 2 seconds come from TempsAttenteImp and the page count from NbPageAvAttente. Only the
      // first message of the case is compared.
      EXPECT_EQ(messages->shown.front(),
                "Attente|Impression Avec Temporisation|Mise en Attente de@ 2 Secondes @après "
                "Edition de @ "_cp +
                    std::to_string(c.every) + " Pages@");
    }
    // The output is ended before the next case starts its own, whose pages must be numbered from 1
    // again for the expected lists to hold.
    ed.SupEdition();
  }
}

TEST_F(EditionTest, PauseAndAbandonKeysDuringOutput) {
  ed.InitEdition("Imprimante", "Portrait");
  Line();
  EXPECT_TRUE(OnScreen("P : Pause - A : Abandon"));

  screen->Type("x");  // any other character is dropped
  Line();
  EXPECT_FALSE(kd.Abandon());
  EXPECT_EQ(ks.ToucheEnAttente(), 0);

  // Both keys are queued before the line is asked for, because that call returns only once the
  // pause is confirmed. Nothing pending afterwards shows that the line consumed the confirmation
  // as well as the "p".
  screen->Type("p");  // waits until the user confirms
  screen->Key(kd.CR());
  Line();
  EXPECT_EQ(screen->Pending(), 0u);
  EXPECT_FALSE(kd.Abandon());
  ASSERT_NE(KyMessage::Window(), nullptr);

  // Unlike an ordinary character, which is dropped, a special key is handed over as the pending
  // key and marked as not being a character. ModifClavier then clears it so that it does not
  // remain for the keys tried next.
  screen->Key(kd.FB());  // an arrow stays pending for the entry engine
  Line();
  EXPECT_EQ(ks.ToucheEnAttente(), kd.FB());
  EXPECT_FALSE(ks.EstCaractere());
  ks.ModifClavier(0, false);

  for (const char* key : {"a", "A"}) {
    // The flag stays set once a key has raised it; without this reset the "A" would pass on the
    // strength of the "a" before it.
    kd.Abandon() = false;
    screen->Type(key);
    Line();
    EXPECT_TRUE(kd.Abandon()) << key;
  }
  // The device itself goes on.
  std::int32_t page = 0;
  // Abandoning only raises the flag. NouvelleLigne still counts lines and gives the page, so a
  // caller that wants to stop must read kd.Abandon() itself.
  Line(&page);
  EXPECT_EQ(page, 1);
}

TEST_F(EditionTest, TextsContinueAfterThePreviousOneAndTakeTheMargin) {
  kd.MargeGaucheImpCm() = 1.5f;  // 850 twips, the whole part of 850.5
  ed.InitEdition("Imprimante", "Portrait");
  // The margin is switched on before the line is opened, since a new line takes its starting
  // position from it.
  ed.MargeGaucheImpression(true);
  Line();
  std::string a = "abc", b = "de", c = "f";
  // With 120 twips a character, "abc" starts at the margin, 850, and ends at 850 + 360 = 1210. A
  // position of -1 means "go on from there", so "de" starts at 1210. An explicit position is
  // counted from the margin: 1000 + 850 = 1850.
  ed.EditionChaine(a, 0, true, 255, true, false);
  ed.EditionChaine(b, -1, false, 0, false, true);
  ed.EditionChaine(c, 1000, false, 0, false, false);
  EXPECT_EQ(Calls("Texte"), (std::vector<std::string>{"Texte 850,0 \"abc\"", "Texte 1210,0 \"de\"",
                                                      "Texte 1850,0 \"f\""}));
  // The colour is the one left by the last text, not the 255 of the first. The width is 4 × 120 =
  // 480 and leaves the margin out.
  EXPECT_EQ(ed.CouleurEdition(), 0);
  EXPECT_EQ(ed.LargeurEdition("abcd"), 480);
  // Each text sets bold, colour, underline and italic in that order, kept for later texts.
  const auto& calls = recorded->calls;
  auto at = std::find(calls.begin(), calls.end(), "Texte 850,0 \"abc\"");
  // Guards the step back of four calls below, which would otherwise run before the start of the
  // list.
  ASSERT_GE(at - calls.begin(), 4);
  EXPECT_EQ(std::vector<std::string>(at - 4, at),
            (std::vector<std::string>{"Gras 1", "Couleur 255", "Souligne 1", "Italique 0"}));
  // Without the margin a new line starts at 0.
  ed.MargeGaucheImpression(false);
  Line();
  std::string d = "g";
  ed.EditionChaine(d, -1, false, 0, false, false);
  EXPECT_EQ(Calls("Texte").back(), "Texte 0,240 \"g\"");
  EXPECT_FALSE(ed.EtatMargeGaucheImp());
}

TEST_F(EditionTest, OutputWidensByFivePercentPastItsWidth) {
  ed.InitEdition("Imprimante", "Portrait");
  ASSERT_EQ(ed.LargeurMaxEdition(), 10000);
  Line();
  // Ten characters of 120 twips at x: the text ends at x + 1,199.
  struct Case {
    float x;
    std::int32_t width;
  };
  // The width reached is kept from case to case, so the order matters. The last text ends at
  // 11,199, past the original 10,000 but within the 12,809 already reached, and changes nothing.
  const Case cases[] = {
      {8801, 10000},   // ends at 10,000: no change
      {9801, 11550},   // ends 1,000 past: 11,000 × 1.05
      {11000, 12809},  // 12,199 × 1.05 = 12,808.95: the 5 % again
      {10000, 12809},
  };
  for (const Case& c : cases) {
    std::string t = "abcdefghij";
    ed.EditionChaine(t, c.x, false, 0, false, false);
    EXPECT_EQ(ed.LargeurMaxEdition(), c.width) << c.x;
  }
  // Halves go to the even neighbour: 12,810 × 1.05 = 13,450.5 → 13,450.
  ed.EditionTrace("LigneSimple", 0, 12810, -1, "H", 0);
  EXPECT_EQ(ed.LargeurMaxEdition(), 13450);
}

TEST_F(EditionTest, RulesAndBandsOnThePrinter) {
  // The figures below depend on this value: a horizontal rule ends 15 past its given end (1000
  // gives 1015), and the second rule of a double one is shifted left by half of it, 7.5.
  ASSERT_EQ(kd.TPy(), 15);
  ed.InitEdition("Imprimante", "Portrait");
  Line();
  struct Case {
    const char* kind;
    float p, ps;
    std::int32_t back;
    const char* pl;
    std::vector<std::string> calls;
  };
  // On the printer everything is lifted by 45 twips. For a line of 240, the top is -45, the middle
  // 120 - 45 = 75, and a column of 3 lines ends at 3 × 240 - 45 = 675. An unknown place such as
  // "Z" is drawn like "H". A band adds 7.5 above and below, giving -52.5 and 202.5. A back colour
  // of -1 or an unknown kind draws nothing.
  const Case cases[] = {
      {"LigneSimple", 100, 1000, 0, "H", {"Ligne 100,-45 1015,-45 c5 e1"}},
      {"LigneSimple", 100, 1000, 0, "M", {"Ligne 100,75 1015,75 c5 e1"}},
      {"LigneSimple", 100, 1000, 0, "Z", {"Ligne 100,-45 1015,-45 c5 e1"}},
      {"LigneDouble",
       100,
       1000,
       0,
       "B",
       {"Ligne 100,162 1015,162 c5 e1", "Ligne 92.5,180 1007.5,180 c5 e1"}},
      {"ColonneDouble", 500, 3, 0, "", {"Epaisseur 3", "Ligne 500,-45 500,675 c5 e3"}},
      // The width of the last column rule stays for the rules after it.
      {"LigneSimple", 100, 1000, 0, "B", {"Ligne 100,150 1015,150 c5 e3"}},
      {"ColonneSimple", 500, 1, 0, "", {"Epaisseur 1", "Ligne 500,-45 500,195 c5 e1"}},
      {"CoulFond",
       0,
       2000,
       12632256,
       "",
       {"Style 5", "Rectangle 0,-52.5 2000,202.5 c12632256", "Style 0"}},
      {"CoulFond", 0, 2000, -1, "", {}},
      {"Autre", 0, 2000, 0, "H", {}},
  };
  for (const Case& c : cases) {
    // The surface keeps the calls of all the cases, so only those added after this mark belong to
    // the current one.
    const std::size_t before = recorded->calls.size();
    ed.EditionTrace(c.kind, c.p, c.ps, c.back, c.pl, 5);
    std::vector<std::string> got(recorded->calls.begin() + static_cast<long>(before),
                                 recorded->calls.end());
    EXPECT_EQ(got, c.calls) << c.kind << " " << c.pl;
  }
}

TEST_F(EditionTest, RulesOnTheScreenHaveNoLiftAndAWiderGap) {
  // The fixture's factory records a screen output only with this flag, and it is asked for a
  // surface when the first page opens, so the flag must be set before the first line.
  record_screen = true;
  ed.InitEdition("Ecran", "Portrait");
  const int h = ks.HauteurTexte();
  Line();
  ed.EditionTrace("LigneDouble", 100, 1000, 0, "B", 5);
  // The lower rule lies 15 above the foot of the line and the upper one 24 higher; on the printer
  // that gap is 18 (162 and 180). Both rules start at the same x here, without the printer's shift
  // to the left.
  const std::string y1 = std::to_string(h - 15 - 24), y2 = std::to_string(h - 15);
  EXPECT_EQ(Calls("Ligne"),
            (std::vector<std::string>{"Ligne 100," + y1 + " 1015," + y1 + " c5 e1",
                                      "Ligne 100," + y2 + " 1015," + y2 + " c5 e1"}));
  ed.EditionTrace("CoulFond", 0, 600, 255, "", 0);
  EXPECT_EQ(Calls("Rectangle").back(), "Rectangle 0,0 600," + std::to_string(h) + " c255");
  EXPECT_TRUE(Calls("Style").empty());
}

TEST_F(EditionTest, NothingPrintedGivesItsMessageUnlessTheCallerSaysSo) {
  ed.InitEdition("Imprimante", "Portrait");
  // True says the caller deals with an empty output itself, so nothing is drawn. With false,
  // FinEdition opens a page of its own to carry the message and then closes the document.
  ed.FinEdition(true);
  EXPECT_EQ(recorded, nullptr);  // no page was opened
  EXPECT_TRUE(messages->shown.empty());

  ed.InitEdition("Imprimante", "Portrait");
  ed.FinEdition(false);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(Calls("Texte"),
            (std::vector<std::string>{
                "Texte 1,0 \"" +
                "Rien n'a été Edité.  Si vous désirez des explications complémentaires "
                "Contactez Quorvane "_cp +
                "\""}));
  EXPECT_EQ(recorded->calls.back(), "FinDocument");
  EXPECT_EQ(Calls("Police").front(), "Police Arial 9");
}

TEST_F(EditionTest, PageCountShownOnTheEntrySurface) {
  ed.InitEdition("Imprimante", "Portrait");
  // The 65th line opens page 2. The printer shows the page being output, whereas the screen output
  // further down shows the last page completed, hence 1 after the same number of lines.
  for (int i = 0; i < 65; ++i) Line();
  EXPECT_TRUE(OnScreen("Page No 2"));
  ed.SupEdition();

  bool browsed = false;
  std::vector<int> stored;
  int frames = 0;
  KyEdition::SetPreview({[&](std::int32_t n, const CellBuffer&) { stored.push_back(n); },
                         [&] { browsed = true; }, nullptr, [&] { ++frames; }, nullptr, nullptr,
                         nullptr});
  ed.InitEdition("Ecran", "Portrait");
  for (int i = 0; i < 65; ++i) Line();
  EXPECT_TRUE(OnScreen("Page Calculée 1"_cp));
  EXPECT_EQ(stored, std::vector<int>{1});
  // The last page has no following line to complete it, so FinEdition stores it before it starts
  // the browsing. The stored pages outlive FinEdition and are dropped by SupEdition.
  ed.FinEdition(false);
  EXPECT_EQ(stored, (std::vector<int>{1, 2}));
  EXPECT_TRUE(browsed);
  EXPECT_EQ(frames, 1);  // the preview's frame is placed when page 1 opens
  EXPECT_EQ(KyEdition::StoredPages().size(), 2u);
  ed.SupEdition();
  EXPECT_TRUE(KyEdition::StoredPages().empty());
  EXPECT_EQ(KyEdition::Surface(), nullptr);
}

TEST_F(EditionTest, ScreenPagesAreCellGrids) {
  ed.InitEdition("Ecran", "Portrait");
  const int h = ks.HauteurTexte();
  Line();
  std::string total = "Total";
  ed.EditionChaine(total, 1200, true, 255, false, false);
  Line();
  // A cell is 120 twips wide, so a band from 0 to 1200 covers columns 0 to 9 and leaves column 10
  // white. The rule ends at 1185 + 15 = 1200, with the band.
  ed.EditionTrace("CoulFond", 0, 1200, kd.GrisClair(), "", 0);
  ed.EditionTrace("LigneSimple", 0, 1185, -1, "M", 0);
  Line();
  ed.EditionTrace("ColonneDouble", 600, 1, 0, "", 0);
  ed.FinEdition(false);
  ASSERT_EQ(KyEdition::StoredPages().size(), 1u);
  const CellBuffer& page = KyEdition::StoredPages()[0];
  EXPECT_EQ(page.Rows(), 64);
  EXPECT_EQ(page.RowBytes(0).substr(10, 5), "Total");
  EXPECT_TRUE(page.At(10, 0).bold);
  EXPECT_EQ(page.At(10, 0).fore, 255);
  EXPECT_EQ(page.At(0, 1).back, kd.GrisClair());
  EXPECT_EQ(page.At(9, 1).back, kd.GrisClair());
  EXPECT_EQ(page.At(10, 1).back, kWhite);
  // The mask ignores any other line bits of the cell. The column at 600 falls in column 5 (600 /
  // 120) and, being one line high, leaves the row above with its horizontal rule alone.
  EXPECT_EQ(page.At(5, 2).lines & (kLineUp | kLineDown | kLineDouble),
            kLineUp | kLineDown | kLineDouble);
  EXPECT_EQ(page.At(5, 1).lines, kLineLeft | kLineRight);  // the rule through the band
  (void)h;
  // Without a preview the user is told the pages cannot be browsed yet.
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  EXPECT_NE(messages->noted[0].text.find("@1@ page"), std::string::npos);
}

TEST_F(EditionTest, AnotherModeKeepsTheLineHeightAndDrawsLikeTheScreen) {
  record_screen = true;
  ed.InitEdition("Imprimante", "Portrait");
  ed.SupEdition();
  ed.InitEdition("Autre", "Portrait");
  Line();
  Line();
  std::string t = "x";
  ed.EditionChaine(t, 0, false, 0, false, false);
  EXPECT_EQ(Calls("Texte").back(), "Texte 0,240 \"x\"");
  for (int i = 0; i < 63; ++i) Line();
  EXPECT_TRUE(OnScreen("Page Calculée 1"_cp));
}

TEST_F(EditionTest, PicturesWidenTheOutputByTheirWidthInTwips) {
  ed.InitEdition("Imprimante", "Portrait");
  Line();
  auto picture = std::make_shared<Picture>(CellBuffer(10, 2));  // 1,200 twips wide
  ed.EditionImage(picture, 9000);
  EXPECT_EQ(Calls("Image"), std::vector<std::string>{"Image 9000,0 10x2"});
  EXPECT_EQ(ed.LargeurMaxEdition(), 10710);  // 10,200 × 1.05
  // A picture box gives its image; the text position does not move.
  ControlRef box = PlaceChild(*main, ControlKind::kPicture, "Essai", 0, 0, 240, 240);
  ed.EditionImage(box, 0);
  EXPECT_EQ(Calls("Image").back(), "Image 0,0 2x1");
  std::string t = "x";
  ed.EditionChaine(t, -1, false, 0, false, false);
  EXPECT_EQ(Calls("Texte").back(), "Texte 0,0 \"x\"");
}

TEST_F(EditionTest, DrawingBeforeTheFirstLineIsAFault) {
  ed.InitEdition("Imprimante", "Portrait");
  std::string t = "x";
  // The surface exists only once a line has opened a page, so a caller must ask for a line before
  // it draws anything.
  EXPECT_THROW(ed.EditionChaine(t, 0, false, 0, false, false), KyError);
}

TEST_F(EditionTest, MembersByName) {
  // This is another object than the fixture's `ed`, yet its calls are still recorded, because the
  // surface factory is set on the class.
  ObjectRef e = std::make_shared<KyEdition>();
  CallByNameV(e, "InitEdition", {Value(std::string("Imprimante")), Value(std::string("Portrait"))});
  std::vector<Value> out;
  // `out` receives the arguments as the call leaves them, which is how a caller by name gets back
  // the "page opened" flag and the page number. Names match without regard to case, as the
  // lower-case one below shows.
  CallByNameV(e, "NouvelleLigne", {Value(false), Value(std::int64_t{0})}, &out);
  EXPECT_EQ(out[0], Value(true));
  EXPECT_EQ(out[1], Value(std::int64_t{1}));
  CallByNameV(e, "EditionTracé"_cp,
              {Value(std::string("ColonneDouble")), Value(0.0), Value(3.0), Value(std::int64_t{0}),
               Value(std::string("")), Value(std::int64_t{0})});
  EXPECT_EQ(AsLong(CallByNameV(e, "nombrelignesparpage", {})), 64);
  EXPECT_EQ(AsBool(CallByNameV(e, "FondEntêteColoré"_cp, {})), false);
  EXPECT_EQ(Calls("Epaisseur"), std::vector<std::string>{"Epaisseur 3"});
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// A screen that notes how long each pass may wait for a key.
class WaitNotingScreen : public MemoryScreen {
 public:
  using MemoryScreen::MemoryScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    // Noted before the poll is passed on, so the list holds the timeout asked for, whether or not
    // a key was there.
    waits.push_back(timeout_ms);
    return MemoryScreen::Poll(timeout_ms);
  }
  std::vector<int> waits;
};

TEST_F(EditionTest, ALineNeverWaitsForTheKeyboard) {
  auto owned = std::make_unique<WaitNotingScreen>(100, 40);
  // The display takes ownership of the screen; this pointer is for reading the notes while it
  // stays installed. The fixture's `screen` still refers to the earlier one, so OnScreen is of no
  // use in this test.
  WaitNotingScreen* noting = owned.get();
  Display::Get().Install(std::move(owned));
  ed.InitEdition("Imprimante", "Portrait");
  for (int i = 0; i < 3; ++i) Line();
  // Three lines give exactly three polls, with a timeout of 0, so a line looks for a key once and
  // does not slow the output down.
  EXPECT_EQ(noting->waits, (std::vector<int>{0, 0, 0}));
  noting->Type("a");  // a key typed meanwhile is still seen
  Line();
  EXPECT_TRUE(kd.Abandon());
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// The device's calls as a report makes them, for the report library's tests.
TEST_F(EditionTest, CallLogNotesEveryMemberInOrder) {
  std::vector<std::string> log;
  KyEdition::SetCallLog([&](const std::string& call) { log.push_back(call); });
  ed.InitEdition("Imprimante", "Portrait");
  ed.NombreLignesParPage();
  Line();
  ed.PoliceEdition("Arial", 7.2f, false);
  std::string header = "No Page 1";
  ed.EditionChaine(header, 72, false, 0, false, false);
  ed.EditionTrace("CoulFond", 0, 100, -1, "", 0);
  ed.RemonteeLigne();
  ed.FinEdition(true);
  ed.SupEdition();
  // The log function is held by the class and refers to the local `log`, so it must be removed
  // before the test returns.
  KyEdition::SetCallLog(nullptr);
  // Setting a text's style goes through the device's own members, so one EditionChaine is followed
  // by four style calls in the log. The empty place of the band leaves two spaces before its last
  // 0.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "InitEdition Imprimante Portrait", "NombreLignesParPage", "NouvelleLigne",
                     "PoliceEdition Arial 7.2 0", "EditionChaine No Page 1 72 0 0 0 0",
                     "EditionGras 0", "EditionCouleur 0", "EditionSouligné 0"_cp,
                     "EditionItalique 0", "EditionTracé CoulFond 0 100 -1  0"_cp,
                     "RemontéeLigne"_cp, "FinEdition 1", "SupEdition"}));
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// A screen that counts the frames it is shown.
class ShowCountingScreen : public MemoryScreen {
 public:
  using MemoryScreen::MemoryScreen;
  void Show(const Frame& frame) override {
    ++shows;
    MemoryScreen::Show(frame);
  }
  int shows = 0;
};

TEST_F(EditionTest, TheScreenIsPaintedAtMostEveryFiftyMillisecondsWhileLinesAreOutput) {
  auto owned = std::make_unique<ShowCountingScreen>(100, 40);
  ShowCountingScreen* counting = owned.get();
  Display::Get().Install(std::move(owned));
  screen = counting;  // the fixture's screen was replaced
  ed.InitEdition("Imprimante", "Portrait");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 64 * 40; ++i) Line();  // forty pages, each with its count on the screen
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  // One painting is allowed for each full 50 ms, plus two: a run of 120 ms may paint 4 times. The
  // count starts when the screen is installed, so paintings made by InitEdition are included. It
  // must be checked before OnScreen, which refreshes the display.
  EXPECT_LE(counting->shows, 2 + ms / 50) << ms << " ms";
  // What was written meanwhile is there at the next painting.
  EXPECT_TRUE(OnScreen("Page No 40"));
  ed.SupEdition();
}

TEST_F(EditionTest, StoredPagesComeBackCellForCell) {
  CellBuffer first(30, 4);
  first.PutText(2, 1, "Total", TextStyle{255, true, false, true});
  first.AddLines(5, 2, kLineLeft | kLineRight | kLineDouble, 0x00FF00);
  first.FillRect(0, 3, 30, 4, 0xC0C0C0);
  CellBuffer second(12, 2);
  // The length is given so that exactly five bytes are taken, two of them above 0x7F, which must
  // come back unchanged. The space also ends the hexadecimal escape before "ok".
  second.PutText(0, 0, std::string("\x80\xE9 ok", 5), TextStyle{});
  KyEdition::Pages pages;
  // Pages are stored under their number, from 1, but read by index, from 0.
  pages.Store(1, first);
  pages.Store(2, second);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.Columns(), 30);
  // Each read back from the file, in any order, then the first stored again.
  EXPECT_EQ(pages[0], first);
  EXPECT_EQ(pages[1], second);
  EXPECT_EQ(pages[0], first);
  // Replacing page 1 by a smaller one must leave page 2 readable, and the count of pages as it
  // was.
  pages.Store(1, second);
  EXPECT_EQ(pages[0], second);
  EXPECT_EQ(pages[1], second);
  EXPECT_EQ(pages[2], CellBuffer());  // past the last page
  pages.clear();
  EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace ky

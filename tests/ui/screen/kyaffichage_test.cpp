#include "ui/screen/KYAffichage.h"

#include <gtest/gtest.h>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

class KYAffichageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(40, 12);
    surface = std::make_shared<Control>(ControlKind::kPicture, "KyP");
    surface->width = 20 * 120;
    surface->height = 6 * 240;
    surface->back_color = kd.Blanc();
  }
  std::string Row(int r) { return surface->Image().RowBytes(r); }
  const Cell& At(int c, int r) { return surface->Image().At(c, r); }

  KyDec kd;
  MemoryScreen* screen = nullptr;
  ControlRef surface;
  std::shared_ptr<KYAffichage> ecran = std::make_shared<KYAffichage>();
};

TEST(TextMetrics, FixedCellMeasuresAndColours) {
  Font arial;
  EXPECT_EQ(KyNbCh::LargeurText(arial, ""), 0);
  EXPECT_EQ(KyNbCh::LargeurTextTheor(arial, 10), 1200);
  EXPECT_EQ(KyNbCh::LargeurText(arial, "WWWWWWWWWW"), 1200);
  EXPECT_EQ(KyNbCh::HauteurText(arial), 150);
  int r = 0, g = 0, b = 0;
  KyNbCh::CalRGB(1193046, r, g, b);
  EXPECT_EQ(r, 86);
  EXPECT_EQ(g, 52);
  EXPECT_EQ(b, 18);
  EXPECT_EQ(KyNbCh::InversionCoul(0), 16777215);
  EXPECT_EQ(KyNbCh::InversionCoul(16777215), 0);
  // Controls measure as the metrics do.
  Control c(ControlKind::kPicture, "KyP");
  EXPECT_EQ(c.TextWidth("WWWWWWWWWW"), KyNbCh::LargeurText(c.font, "WWWWWWWWWW"));
  EXPECT_EQ(c.TextHeight(), KyNbCh::HauteurText(c.font));
}

TEST_F(KYAffichageTest, DefaultFontSizeFollowsTheScreenWidth) {
  struct Case {
    double pixels;
    float size;
  } cases[] = {{640, 8},  {800, 8},  {801, 9},   {1024, 9},
               {1152, 9}, {1200, 9}, {1280, 10}, {1600, 10}};
  for (const Case& c : cases) EXPECT_EQ(KYAffichage::TaillePolicePour(c.pixels), c.size);
  // A screen of n columns is 8 n pixels wide.
  EXPECT_EQ(ecran->TaillePoliceImplicite(), 8);  // 40 columns
  Display::Get().InstallMemoryScreen(128, 40);
  EXPECT_EQ(ecran->TaillePoliceImplicite(), 9);
  Display::Get().InstallMemoryScreen(160, 40);
  EXPECT_EQ(ecran->TaillePoliceImplicite(), 10);
}

TEST_F(KYAffichageTest, AffMesWritesInColourAndMovesThePosition) {
  surface->fore_color = kd.Bleu();
  screen->Type("z");  // typed ahead: stays for the next wait
  ecran->AffMes(*surface, 2 * 120, 240 + 45, "Cl\xE9", kd.Rouge());
  EXPECT_EQ(Row(1).substr(0, 6), "  Cl\xE9 ");
  EXPECT_EQ(At(2, 1).fore, kd.Rouge());
  EXPECT_EQ(At(2, 1).back, kd.Blanc());
  EXPECT_EQ(surface->fore_color, kd.Bleu());
  EXPECT_EQ(kd.PosX(), 2 * 120 + 360);
  EXPECT_EQ(kd.PosY(), 285);
  EXPECT_EQ(screen->Pending(), 1u);
  EXPECT_EQ(screen->ShowCount(), 1);  // the frame was shown
}

TEST_F(KYAffichageTest, EffaceTakesTheColourFoundInTheBox) {
  Rgb coul = -1;
  surface->Image().PutText(0, 0, "xxxxxxxx", {});
  ecran->Efface(*surface, 0, 0, 4 * 120, 240, coul);
  EXPECT_EQ(coul, 16777215);
  EXPECT_EQ(Row(0), "    xxxx            ");
  EXPECT_EQ(At(0, 0).back, kd.Blanc());

  ecran->RectangleCouleur(*surface, 0, 480, 10 * 120, 720, kd.Jaune());
  coul = -1;
  ecran->Efface(*surface, 120, 480, 3 * 120, 720, coul);
  EXPECT_EQ(coul, kd.Jaune());
  coul = kd.Vert();
  ecran->Efface(*surface, 0, 480, 120, 720, coul);
  EXPECT_EQ(At(0, 2).back, kd.Vert());
  EXPECT_EQ(At(1, 2).back, kd.Jaune());
  ecran->RectangleCouleur(*surface, 0, 480, 10 * 120, 720, -1);  // no fill
  EXPECT_EQ(At(0, 2).back, kd.Vert());
}

TEST_F(KYAffichageTest, FramedBoxesFillTheSameCellsWithOrWithoutFrame) {
  // A box of 6 cells by 1 row at column 2, row 1.
  ecran->Rectangle3DTexte(*surface, kd.Cyan(), 0, "", 240, 240, 720, 240, "S", 0, "G");
  CellBuffer simple = surface->Image();
  surface->ClearImage();
  ecran->Rectangle3DTexte(*surface, kd.Cyan(), 0, "", 240, 240, 720, 240, "", 0, "G");
  EXPECT_EQ(surface->Image(), simple);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(At(c, 1).back, c >= 2 && c < 8 ? kd.Cyan() : kd.Blanc()) << c;
  }
  EXPECT_EQ(At(2, 0).back, kd.Blanc());
  EXPECT_EQ(At(2, 2).back, kd.Blanc());

  // A field's label box starts three pixels above its line and is one line high less three
  // pixels: its own row still takes the colour.
  surface->ClearImage();
  ecran->Rectangle3DTexte(*surface, kd.Bleu(), kd.Jaune(), "DATE", 3 * 240 - 45, 120, 720, 240 - 45,
                          "3D", 0, "G");
  for (int c = 1; c < 7; ++c) {
    EXPECT_EQ(At(c, 3).back, kd.Bleu()) << c;
    EXPECT_EQ(At(c, 3).lines, 0) << c;  // no piece of the frame left on the row
  }
  EXPECT_EQ(At(1, 2).back, kd.Blanc());
  EXPECT_EQ(At(1, 4).back, kd.Blanc());

  // Not filled: the frame shows, sunken for "3D" (grey above and left, white below and right).
  surface->ClearImage();
  ecran->Rectangle3DTexte(*surface, -1, 0, "", 240, 240, 720, 720, "3D", 0, "G");
  EXPECT_EQ(surface->Image().RowText(1).substr(2, 3), "\u250C");
  EXPECT_EQ(At(3, 1).fore, kd.Gris());
  EXPECT_EQ(At(7, 2).fore, kd.Blanc());
  EXPECT_EQ(surface->Image().RowText(2).substr(2, 3), "\u2502");
  EXPECT_EQ(surface->draw_width, 1);
}

TEST_F(KYAffichageTest, TextIsAlignedInItsBox) {
  // Box of 10 cells from column 2 on row 1; "abc" is 360 twips wide.
  struct Case {
    const char* alig;
    int column;
  } cases[] = {
      {"G", 3},  // 4 pixels in: half a cell, snapped to the next cell
      {"D", 9},  // 4 pixels left of the right edge: ends on the box's last cell
      {"C", 6},  // (1200 - 360) \ 2 = 420: 3.5 cells in
      {"S", 2},  // the left edge itself
  };
  for (const Case& c : cases) {
    surface->ClearImage();
    ecran->texteRect(*surface, kd.Rouge(), "abc", 240, 240, 1200, 240, c.alig);
    EXPECT_EQ(Row(1).find("abc"), static_cast<std::size_t>(c.column)) << c.alig;
    EXPECT_EQ(At(c.column, 1).fore, kd.Rouge());
  }
  // Lines cut at carriage returns, one row each, the block centred in the box's height.
  surface->ClearImage();
  ecran->texteRect(*surface, 0, "un\rdeux\r\ntrois", 0, 0, 1200, 5 * 240, "S");
  EXPECT_EQ(Row(1).substr(0, 5), "un   ");
  EXPECT_EQ(Row(2).substr(0, 5), "deux ");
  EXPECT_EQ(Row(3).substr(0, 5), "trois");
  // A framed text box: filled, text in the box's colour.
  surface->ClearImage();
  ecran->Rectangle3DTexte(*surface, kd.Jaune(), kd.Bleu(), "Ok", 4 * 240, 0, 6 * 120, 240, "3D", 0,
                          "C");
  EXPECT_EQ(Row(4).substr(0, 6), "  Ok  ");
  EXPECT_EQ(At(2, 4).back, kd.Jaune());
  EXPECT_EQ(At(2, 4).fore, kd.Bleu());
}

TEST_F(KYAffichageTest, LinesAndFramesAreBoxDrawing) {
  ecran->Rectangle(*surface, 2, 0, 0, 4 * 120, 3 * 240, kd.Noir());
  EXPECT_EQ(surface->draw_width, 2);
  EXPECT_EQ(surface->Image().RowText(0).substr(0, 12), "\u250C\u2500\u2500\u2510");
  EXPECT_EQ(surface->Image().RowText(1).substr(0, 8), "\u2502  \u2502");
  EXPECT_EQ(surface->Image().RowText(2).substr(0, 12), "\u2514\u2500\u2500\u2518");
  ecran->LigneHorizontale(*surface, 4 * 240, 0, 5 * 120, kd.Rouge());
  EXPECT_EQ(surface->Image().RowText(4).substr(0, 15), "\u2500\u2500\u2500\u2500\u2500");
  EXPECT_EQ(At(0, 4).fore, kd.Rouge());
  ecran->LigneVerticale(*surface, 20 * 120 - 15, 0, 2 * 240, kd.Noir());  // the last pixel
  EXPECT_EQ(surface->Image().RowText(0).substr(surface->Image().RowText(0).size() - 3), "\u2502");
}

TEST_F(KYAffichageTest, SavedImagesComeBackLastSavedFirst) {
  ControlRef a = surface;
  auto b = std::make_shared<Control>(ControlKind::kPicture, "B");
  auto c = std::make_shared<Control>(ControlKind::kPicture, "C");
  for (auto& [ctl, text] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}}) {
    ctl->width = 240;
    ctl->height = 240;
    ctl->Image().PutText(0, 0, text, {});
    ecran->EmpileImage(*ctl);
  }
  EXPECT_EQ(ecran->ImagesEmpilees(), 3u);
  auto target = std::make_shared<Control>(ControlKind::kPicture, "T");
  target->width = 240;
  target->height = 240;
  std::string order;
  for (int i = 0; i < 3; ++i) {
    ecran->DepileImage(*target);
    order += target->Image().RowBytes(0).substr(0, 1);
  }
  EXPECT_EQ(order, "CBA");
  ecran->DepileImage(*target);  // nothing saved: unchanged
  EXPECT_EQ(target->Image().RowBytes(0).substr(0, 1), "A");

  ecran->MemImage(*b);
  b->Image().PutText(0, 0, "x", {});
  ASSERT_NE(ecran->ResImage(), nullptr);
  EXPECT_EQ(ecran->ResImage()->cells.RowBytes(0).substr(0, 1), "B");
  EXPECT_EQ(ecran->ImagesEmpilees(), 0u);
}

TEST_F(KYAffichageTest, WindowsAreSizedAndCentred) {
  ControlRef main = Display::Get().MainWindow();
  double left = main->left, width = main->width;
  ecran->CentrageFeuille(*main);  // maximised: nothing moves
  EXPECT_EQ(main->left, left);

  ControlRef dlg = BuildDialog("D", "Dialogue", 1200, 960, 0, 0);
  ecran->CentrageFeuille(*dlg);
  EXPECT_EQ(dlg->left, (40 * 120 - 1200) / 2.0);
  EXPECT_EQ(dlg->top, (12 * 240 - 960) / 2.0);
  // Larger than the screen: its caption and first lines stay in sight.
  ControlRef big = BuildDialog("G", "Grand", 40 * 120 + 600, 12 * 240 + 480, 0, 0);
  ecran->CentrageFeuille(*big);
  EXPECT_EQ(big->left, 0);
  EXPECT_EQ(big->top, 0);

  ecran->Largeur(*dlg, 100000, false);  // never wider than the screen
  EXPECT_EQ(dlg->width, 40 * 120);
  ecran->Largeur(*dlg, 1000, true);  // only grows
  EXPECT_EQ(dlg->width, 40 * 120);
  ecran->Largeur(*dlg, 1000, false);
  EXPECT_EQ(dlg->width, 1000 + 240);
  EXPECT_EQ(dlg->ScaleWidth(), 1000);
  ecran->Hauteur(*dlg, 100000, false);  // no bound in height
  EXPECT_EQ(dlg->ScaleHeight(), 100000);
  ecran->Hauteur(*dlg, 500, true);
  EXPECT_EQ(dlg->ScaleHeight(), 100000);
  EXPECT_EQ(main->width, width);

  auto child = std::make_shared<Control>(ControlKind::kPicture, "C");
  ecran->Redimension(*main, 240, 480, *child, 10);
  EXPECT_EQ(child->left, 4800 * 10 / 100.0);
  EXPECT_EQ(child->top, main->ScaleHeight() * 10 / 100 + 240);
  EXPECT_EQ(child->width, 80 * 4800 / 100.0);
  EXPECT_EQ(child->height, 80 * (main->ScaleHeight() - 720) / 100);

  surface->Image().PutText(0, 0, "x", {});
  kd.PosX() = 77;
  ecran->ReduireFeuille(*surface);
  EXPECT_EQ(surface->width, 0);
  EXPECT_FALSE(surface->HasImage());
  EXPECT_EQ(kd.PosX(), 0);
}

TEST_F(KYAffichageTest, FermerFeuilleAsksTheActiveWindowToClose) {
  struct Closing : EventSink {
    void CloseRequest() override { ++closes; }
    int closes = 0;
  };
  auto sink = std::make_shared<Closing>();
  ControlRef dlg = BuildDialog("D", "Dialogue", 1200, 960, 4800, 2880);
  dlg->sink = sink;
  Display::Get().Open(dlg);
  ecran->FermerFeuille(*dlg);
  EXPECT_EQ(sink->closes, 1);
  EXPECT_TRUE(AsBool(dlg->Property("KeyPreview")));
  Display::Get().Close(*dlg);
}

TEST_F(KYAffichageTest, MembersByName) {
  ObjectRef k = ecran;
  ObjectRef s = surface;
  EXPECT_EQ(AsObject(CallByNameV(k, "InstanceKyEcran", {})), k);
  std::vector<Value> written;
  CallByNameV(k, "Efface", {s, 0.0, 0.0, 240.0, 240.0, std::int64_t{-1}}, &written);
  EXPECT_EQ(AsLong(written[5]), 16777215);
  CallByNameV(k, "texteRect",
              {s, std::int64_t{0}, std::string("Ok"), 0.0, 0.0, 480.0, 240.0, std::string("S")});
  EXPECT_EQ(Row(0).substr(0, 2), "Ok");
  CallByNameV(k, "centragefeuille", {ObjectRef(Display::Get().MainWindow())});
  CallByNameV(k, "RéduireFeuille"_cp, {s});
  EXPECT_EQ(surface->width, 0);
  EXPECT_THROW(CallByNameV(k, "EffaceImage", {std::string("pas une fenêtre")}), KyError);
}

TEST_F(KYAffichageTest, DrawingOnTheMainSurfaceReachesTheScreen) {
  ControlRef main = Display::Get().MainWindow();
  main->caption = "Saisie";
  ControlRef kyp = main->Find("KyP");
  kyp->left = 2 * 120;
  kyp->width = 30 * 120;
  kyp->height = 8 * 240;
  ecran->Rectangle3DTexte(*kyp, kd.Blanc(), kd.Noir(), "Compte", 240 - 45, 120 * 10.4, 8 * 120, 240,
                          "3D", 0, "G");
  Display::Get().PumpOnce();
  // The box is drawn three pixels above line 1: it snaps onto row 1 of the surface, screen
  // row 2; its left edge at 10.4 columns snaps to column 10, the text one cell in.
  EXPECT_EQ(screen->RowText(0).substr(0, 7), " Saisie");
  EXPECT_EQ(screen->RowBytes(2).substr(12, 8), " Compte ");
  EXPECT_EQ(screen->CellAt(13, 2).fore, kd.Noir());
}

}  // namespace
}  // namespace ky

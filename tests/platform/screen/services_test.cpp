/*
 * Exercises the clipboard, the active-window helper, the page store and the title text through
 * static calls. What they hold outlives a test, so the clipboard and page tests empty their store
 * first and the title test puts the starting title back.
 */
#include "platform/screen/services.h"

#include <gtest/gtest.h>

#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"

namespace ky {
namespace {

TEST(Services, ClipboardKeepsTextAndPicture) {
  Clipboard::Clear();
  EXPECT_EQ(Clipboard::GetText(), "");
  EXPECT_EQ(Clipboard::GetPicture(), nullptr);
  Clipboard::SetText("Cl\xE9");
  EXPECT_EQ(Clipboard::GetText(), "Cl\xE9");
}

TEST(Services, WindowHelperCopiesAndTestsTheActiveWindow) {
  Display& d = Display::Get();
  d.InstallMemoryScreen(20, 8);
  d.MainWindow()->caption = "Main";
  EXPECT_EQ(WindowHelper::FenetreActive(), d.MainWindow()->Handle());
  WindowHelper::CopieFenetre("F");
  ASSERT_NE(Clipboard::GetPicture(), nullptr);
  EXPECT_EQ(Clipboard::GetPicture()->cells.Columns(), 20);
  // The caption starts one column in, so the first five bytes are a blank followed by "Main".
  EXPECT_EQ(Clipboard::GetPicture()->cells.RowBytes(0).substr(0, 5), " Main");

  // Sizes count 120 units to a column and 240 to a row, which gives the 8 by 4 cells checked
  // below.
  ControlRef dlg =
      BuildDialog("Ano", "Anomalie", 8 * 120, 4 * 240, d.ScreenWidth(), d.ScreenHeight());
  d.Open(dlg);
  EXPECT_EQ(WindowHelper::FenetreActive(), dlg->Handle());
  EXPECT_TRUE(WindowHelper::TestFenetre(dlg->Handle()));
  WindowHelper::CopieFenetre("F");
  EXPECT_EQ(Clipboard::GetPicture()->cells.Columns(), 8);
  EXPECT_EQ(Clipboard::GetPicture()->cells.Rows(), 4);
  d.Close(*dlg);
  EXPECT_FALSE(WindowHelper::TestFenetre(dlg->Handle()));
  EXPECT_FALSE(WindowHelper::TestFenetre(0));
}

TEST(Services, PageStoreGivesBackImagesUntilEmptied) {
  ScrollBarHelper::VidePages();
  Control page(ControlKind::kPicture, "Choix", 0);
  page.width = 480;
  page.height = 480;
  page.Image().PutText(0, 0, "p1", {});
  ScrollBarHelper::StockePage(page, 1);
  page.Image().PutText(0, 0, "p2", {});
  ScrollBarHelper::StockePage(page, 2);
  page.Image().PutText(0, 0, "p3", {});
  ScrollBarHelper::StockePage(page, 2);  // replaces page 2
  EXPECT_EQ(ScrollBarHelper::Count(), 2u);

  Control other(ControlKind::kPicture, "Choix", 1);
  other.width = 480;
  other.height = 240;
  ASSERT_TRUE(ScrollBarHelper::RestituePage(other, 1));
  // A width of 480 makes 480 / 120 = 4 columns, so "p1" comes back padded to four bytes, although
  // this control has one row and the stored page had two.
  EXPECT_EQ(other.Image().RowBytes(0), "p1  ");
  ASSERT_TRUE(ScrollBarHelper::RestituePage(other, 2));
  EXPECT_EQ(other.Image().RowBytes(0), "p3  ");
  ScrollBarHelper::VidePages();
  EXPECT_FALSE(ScrollBarHelper::RestituePage(other, 1));
  // A failed restore leaves the image as it was.
  EXPECT_EQ(other.Image().RowBytes(0), "p3  ");
}

TEST(Services, TitleTextSource) {
  EXPECT_EQ(TitleTextSource::TexteTitre(), "Quorvane");
  TitleTextSource::SetTexteTitre("Essai");
  EXPECT_EQ(TitleTextSource::TexteTitre(), "Essai");
  TitleTextSource::SetTexteTitre("Quorvane");
}

}  // namespace
}  // namespace ky

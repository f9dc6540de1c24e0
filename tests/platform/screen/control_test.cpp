/*
 * Checks the control tree and the measures that tie it to the character screen, where a column is
 * 120 units wide and a row 240 high. Most tests build a main window, look controls up by name and
 * index, change their fields and read back sizes, parents or image cells. Others use standalone
 * controls. The same properties are also reached by name through CallByNameV, with values passed
 * as Value.
 */
#include "platform/screen/control.h"

#include <gtest/gtest.h>

#include "platform/screen/main_window.h"

namespace ky {
namespace {

TEST(Control, MeasuresTextOnTheCellGrid) {
  Control c(ControlKind::kPicture, "KyP");
  EXPECT_EQ(c.TextWidth(""), 0);
  EXPECT_EQ(c.TextWidth("WWWWWWWWWW"), 1200);
  EXPECT_EQ(c.TextWidth("T"), 120);
  EXPECT_EQ(c.TextHeight(), 150);
  // Both "\r\n" and a lone "\r" end a line, so this is three lines of 150. The width below is that
  // of the longest line, "bcd": 3 * 120 = 360.
  EXPECT_EQ(c.TextHeight("a\r\nbcd\rxy"), 450);
  EXPECT_EQ(c.TextWidth("a\r\nbcd\rxy"), 360);
  c.font.bold = true;
  c.font.size = 14;
  EXPECT_EQ(c.TextWidth("abc"), 360);  // fonts change no measure
}

TEST(Control, MainWindowHoldsTheNamedControls) {
  ControlRef w = BuildMainWindow(100, 40);
  EXPECT_EQ(w->Name(), "Feuille_Application");
  EXPECT_EQ(w->window_state, 2);
  EXPECT_EQ(w->width, 12000);
  EXPECT_EQ(w->height, 9600);
  EXPECT_EQ(w->ScaleWidth(), 12000);
  // 40 rows * 240 = 9600, less one caption row of 240.
  EXPECT_EQ(w->ScaleHeight(), 9360);  // the caption row is not inner area
  for (const char* name :
       {"KyP", "Caret", "ZoneMessage", "CChoix", "SelectImage", "SelectSPImage", "ChoixB", "OkChx",
        "AbandonChx", "Menu", "BarreOutils", "ClavierKY", "IconeChoix", "IconeAppl"}) {
    EXPECT_NE(w->Find(name), nullptr) << name;
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(w->Find("Choix", i), nullptr);
    EXPECT_EQ(w->Find("SurSel", i)->Parent(), w->Find("Choix", i).get());
  }
  EXPECT_NE(w->Find("SP", 0), nullptr);
  EXPECT_EQ(w->Find("kyp"), w->Find("KyP"));  // names match case-insensitively
  EXPECT_EQ(w->Find("Caret")->Parent(), w->Find("KyP").get());
  EXPECT_EQ(w->Find("Choix"), nullptr);  // an array element needs its index
  EXPECT_EQ(w->Find("CChoix")->caption, "Cadre de Choix");
  EXPECT_FALSE(w->Find("CChoix")->visible);
}

TEST(Control, ArrayElementsLoadAsCopiesOfTheModel) {
  ControlRef w = BuildMainWindow(100, 40);
  ControlRef model = w->Find("SP", 0);
  // Set before Load so that the copy can be seen to take its position from element 0.
  model->top = 480;
  ControlRef sp3 = w->Load("SP", 3);
  ASSERT_NE(sp3, nullptr);
  EXPECT_EQ(sp3->Index(), 3);
  EXPECT_EQ(sp3->Label(), "SP(3)");
  EXPECT_EQ(sp3->Parent(), model->Parent());
  EXPECT_EQ(sp3->top, 480);
  EXPECT_FALSE(sp3->visible);
  EXPECT_EQ(sp3->Image().At(0, 0).ch, '*');
  // Loading an index that already exists returns the same control, not a second copy.
  EXPECT_EQ(w->Load("SP", 3), sp3);
  w->Unload("SP", 3);
  EXPECT_EQ(w->Find("SP", 3), nullptr);
  w->Unload("SP", 0);
  EXPECT_NE(w->Find("SP", 0), nullptr);  // the model stays
}

TEST(Control, ZOrderMovesAmongSiblings) {
  Control parent(ControlKind::kFrame, "F");
  ControlRef a = parent.AddNew(ControlKind::kPicture, "A");
  ControlRef b = parent.AddNew(ControlKind::kPicture, "B");
  ControlRef c = parent.AddNew(ControlKind::kPicture, "C");
  // ZOrder(0) moves the control to the end of its parent's children and ZOrder(1) to the start.
  // After both calls the order is A, B, C again, which leaves C at index 2.
  a->ZOrder(0);
  EXPECT_EQ(parent.Children().back(), a);
  a->ZOrder(1);
  EXPECT_EQ(parent.Children().front(), a);
  EXPECT_EQ(parent.Children()[2], c);
}

TEST(Control, ImageFollowsTheInnerSize) {
  Control p(ControlKind::kPicture, "P");
  p.width = 600;
  p.height = 480;
  p.back_color = 0x00FFFF;
  CellBuffer& image = p.Image();
  // 600 / 120 gives 5 columns and 480 / 240 gives 2 rows.
  EXPECT_EQ(image.Columns(), 5);
  EXPECT_EQ(image.Rows(), 2);
  EXPECT_EQ(image.At(0, 0).back, 0x00FFFF);
  image.PutText(0, 0, "hello", {});
  // Doubling the height gives 4 rows at the next Image() call, and the text already drawn stays in
  // row 0.
  p.height = 960;
  EXPECT_EQ(p.Image().Rows(), 4);
  EXPECT_EQ(p.Image().RowBytes(0), "hello");

  Control zone(ControlKind::kPicture, "ZoneMessage");
  zone.auto_size = true;
  Picture pic(CellBuffer(7, 3));
  // With auto_size on, the control takes the picture's size: 7 columns * 120 = 840 and 3 rows *
  // 240 = 720.
  zone.SetPicture(&pic);
  EXPECT_EQ(zone.width, 840);
  EXPECT_EQ(zone.height, 720);
}

TEST(Control, PropertiesByName) {
  ControlRef w = BuildMainWindow(90, 30);
  ObjectRef kyp = w->Find("KyP");
  // An argument writes the property and an empty list reads it back; the name matches in any case.
  CallByNameV(kyp, "Left", {Value{360.0}});
  EXPECT_EQ(AsDouble(CallByNameV(kyp, "left", {})), 360);
  CallByNameV(kyp, "Visible", {Value{false}});
  EXPECT_FALSE(AsBool(CallByNameV(kyp, "Visible", {})));
  EXPECT_EQ(AsDouble(CallByNameV(kyp, "TextWidth", {Value{std::string("abcd")}})), 480);
  EXPECT_EQ(AsDouble(CallByNameV(kyp, "TextHeight", {})), 150);
  EXPECT_EQ(AsLong(CallByNameV(w, "WindowState", {})), 2);
  // The window state can be read by name, but writing it throws.
  EXPECT_THROW(CallByNameV(w, "WindowState", {Value{std::int64_t{0}}}), KyError);

  ObjectRef bar = AsObject(CallByNameV(w, "Controle", {Value{std::string("ChoixB")}}));
  CallByNameV(bar, "Max", {Value{std::int64_t{250}}});
  EXPECT_EQ(AsLong(CallByNameV(bar, "max", {})), 250);
  // The second argument is the array index, needed to reach one element of Choix.
  ObjectRef page =
      AsObject(CallByNameV(w, "Controle", {Value{std::string("Choix")}, Value{std::int64_t{1}}}));
  EXPECT_EQ(AsLong(CallByNameV(page, "Index", {})), 1);
  // An unknown name throws here, whereas Find returns null for a control it does not have.
  EXPECT_THROW(CallByNameV(w, "Controle", {Value{std::string("Nowhere")}}), KyError);

  // A picture read from one control and written into another carries its cells.
  w->Find("Choix", 0)->width = 240;
  // Two columns by one row, just enough for "ok".
  w->Find("Choix", 0)->height = 240;
  w->Find("Choix", 0)->Image().PutText(0, 0, "ok", {});
  Value pic = CallByNameV(w->Find("Choix", 0), "Picture", {});
  ControlRef other = w->Find("Choix", 1);
  other->width = 480;
  other->height = 240;
  CallByNameV(other, "Picture", {pic});
  // The target is 480 / 120 = 4 columns wide, so the two-cell picture is followed by two blanks.
  EXPECT_EQ(other->Image().RowBytes(0), "ok  ");
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

TEST(Control, RunawaySizesKeepImagesBounded) {
  Control p(ControlKind::kPicture, "P");
  // Unbounded, this would ask for over 8 million columns (1e9 / 120) and 4 million rows; the image
  // stops at 1024 by 4096.
  p.width = 1e9;
  p.height = 1e9;
  EXPECT_EQ(p.Image().Columns(), 1024);
  EXPECT_EQ(p.Image().Rows(), 4096);
  // A negative width gives an image of no columns, not a negative count.
  p.width = -500;
  EXPECT_EQ(p.Image().Columns(), 0);
}

}  // namespace
}  // namespace ky

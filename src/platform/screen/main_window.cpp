// The controls of the main window and the frame of dialogs.
#include "platform/screen/main_window.h"

namespace ky {
namespace {

// Builds the control trees of the main window and of the dialogs, in twips, from a cell size of
// one column by one row. BuildMainWindow sizes the window through FitMainWindow, then hangs the
// children under it, nearly all hidden, so that a fresh window shows just its caption and the
// entry surface. BuildDialog gives an empty framed window, which its caller fills and opens.
constexpr double kCol = metrics::kTwipsPerColumn;
constexpr double kRow = metrics::kTwipsPerRow;
constexpr Rgb kLightGrey = 0xC0C0C0;

// Hands back the same control, so that the call can wrap AddNew and the result still be
// configured.
ControlRef Hidden(ControlRef c) {
  c->visible = false;
  return c;
}

// A one-cell picture showing a character (current-line images and selection marks).
void OneCellPicture(Control& c, unsigned char ch) {
  c.width = kCol;
  c.height = kRow;
  c.Image().At(0, 0).ch = ch;
}

}  // namespace

void FitMainWindow(Control& window, int columns, int rows) {
  window.left = 0;
  window.top = 0;
  window.width = columns * kCol;
  window.height = rows * kRow;
}

ControlRef BuildMainWindow(int columns, int rows) {
  auto w = std::make_shared<Control>(ControlKind::kWindow, "Feuille_Application");
  w->window_state = 2;
  w->border_top = kRow;
  // The caption row is the whole border, so the top offset and the total border height are both
  // one row: 40 rows leave 39 inside.
  w->border_height = kRow;
  w->back_color = kLightGrey;
  w->SetProperty("KeyPreview", true);
  w->SetProperty("BorderStyle", std::int64_t{2});
  FitMainWindow(*w, columns, rows);

  // KyP copies the inner size once, so the borders and the outer size must be set before this.
  // FitMainWindow changes the window alone, not KyP.
  ControlRef kyp = w->AddNew(ControlKind::kPicture, "KyP");
  kyp->width = w->ScaleWidth();
  kyp->height = w->ScaleHeight();
  ControlRef caret = Hidden(kyp->AddNew(ControlKind::kCaret, "Caret"));
  caret->width = kCol;
  caret->height = kRow;

  ControlRef zone = Hidden(w->AddNew(ControlKind::kPicture, "ZoneMessage"));
  zone->auto_size = true;

  ControlRef frame = Hidden(w->AddNew(ControlKind::kFrame, "CChoix"));
  frame->caption = "Cadre de Choix";
  // Page and highlight bar share an index and are hidden separately from the frame: showing CChoix
  // alone shows neither page.
  for (int i = 0; i < 2; ++i) {
    ControlRef page = frame->AddNew(ControlKind::kPicture, "Choix", i);
    page->AddNew(ControlKind::kHighlight, "SurSel", i)->visible = false;
    page->visible = false;
  }
  OneCellPicture(*Hidden(frame->AddNew(ControlKind::kPicture, "SelectImage")), '>');
  OneCellPicture(*Hidden(frame->AddNew(ControlKind::kPicture, "SelectSPImage")), 0xBB);  // »
  OneCellPicture(*Hidden(frame->AddNew(ControlKind::kPicture, "SP", 0)), '*');
  ControlRef bar = Hidden(frame->AddNew(ControlKind::kScrollBar, "ChoixB"));
  bar->width = kCol;
  // Min, Max and Valeur all at 1 make a range of one position, with nothing to scroll until a list
  // sets its own.
  bar->SetProperty("Min", std::int64_t{1});
  bar->SetProperty("Max", std::int64_t{1});
  bar->SetProperty("Valeur", std::int64_t{1});

  for (const char* name : {"OkChx", "AbandonChx"}) {
    ControlRef b = Hidden(w->AddNew(ControlKind::kButton, name));
    b->height = kRow;
  }
  w->Find("OkChx")->caption = "Ok";
  w->Find("AbandonChx")->caption = "Abandon";

  Hidden(w->AddNew(ControlKind::kOther, "Menu"));
  Hidden(w->AddNew(ControlKind::kOther, "BarreOutils"));
  Hidden(w->AddNew(ControlKind::kOther, "ClavierKY"))->SetProperty("Interception", false);
  Hidden(w->AddNew(ControlKind::kImage, "IconeChoix"));
  Hidden(w->AddNew(ControlKind::kImage, "IconeAppl"));
  return w;
}

ControlRef BuildDialog(std::string name, std::string caption, double width, double height,
                       double screen_width, double screen_height) {
  auto d = std::make_shared<Control>(ControlKind::kWindow, std::move(name));
  d->caption = std::move(caption);
  d->border_left = kCol;
  d->border_top = kRow;
  // Width and height count both sides, while left and top count one: a dialog of 60 by 10 cells
  // keeps 58 by 8 inside.
  d->border_width = 2 * kCol;
  d->border_height = 2 * kRow;
  d->width = width;
  d->height = height;
  // Half of the room left over: 60 columns on a screen of 100 start at column 20.
  d->left = (screen_width - width) / 2;
  d->top = (screen_height - height) / 2;
  return d;
}

}  // namespace ky

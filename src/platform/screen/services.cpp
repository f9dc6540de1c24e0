// Clipboard, window helper, title text source and page image store.
#include "platform/screen/services.h"

#include "platform/screen/display.h"

namespace ky {
namespace {

// Keeps the process-wide state behind the static service classes: one clipboard, one title text
// and one map of page images. Each lives in a function-local static, built at first use, so
// callers do not depend on the order of static initialisation. The window helper keeps nothing and
// asks the Display each time.
struct ClipboardState {
  std::string text;
  PictureRef picture;
};

ClipboardState& Clip() {
  static ClipboardState state;
  return state;
}

std::string& Title() {
  static std::string title = "Quorvane";
  return title;
}

std::map<std::int32_t, CellBuffer>& Pages() {
  static std::map<std::int32_t, CellBuffer> pages;
  return pages;
}

}  // namespace

void Clipboard::SetText(std::string text) { Clip().text = std::move(text); }
std::string Clipboard::GetText() { return Clip().text; }
void Clipboard::SetPicture(PictureRef picture) { Clip().picture = std::move(picture); }
PictureRef Clipboard::GetPicture() { return Clip().picture; }
void Clipboard::Clear() { Clip() = ClipboardState{}; }

void WindowHelper::CopieFenetre(const std::string& what) {
  if (what != "F") return;
  Display& d = Display::Get();
  Control& w = d.ActiveWindow();
  // Composes a new frame instead of reusing the last one shown, so changes not yet painted are in
  // the copy. The window's twips are then snapped to cells to cut its rectangle out of the whole
  // screen.
  Frame frame = d.Compose();
  CellRect r = SnapRect(w.ScreenLeft(), w.ScreenTop(), w.width, w.height);
  Clipboard::SetPicture(std::make_shared<Picture>(frame.cells.Crop(r.c0, r.r0, r.c1, r.r1)));
}

bool WindowHelper::TestFenetre(std::int64_t handle) {
  Control* w = Display::Get().WindowOf(static_cast<int>(handle));
  return w != nullptr && w->visible;
}

std::int64_t WindowHelper::FenetreActive() { return Display::Get().ActiveWindow().Handle(); }

std::string TitleTextSource::TexteTitre() { return Title(); }
void TitleTextSource::SetTexteTitre(std::string text) { Title() = std::move(text); }

void ScrollBarHelper::StockePage(Control& picture, std::int32_t page) {
  // Indexing creates the entry when the number is new and overwrites it otherwise.
  Pages()[page] = picture.Image();
}

bool ScrollBarHelper::RestituePage(Control& picture, std::int32_t page) {
  auto it = Pages().find(page);
  if (it == Pages().end()) return false;
  // The picture is built from the stored cells and the entry stays in the map, so the same page
  // can be put back again.
  Picture image(it->second);
  picture.SetPicture(&image);
  return true;
}

void ScrollBarHelper::OubliePage(std::int32_t page) { Pages().erase(page); }

void ScrollBarHelper::VidePages() { Pages().clear(); }
std::size_t ScrollBarHelper::Count() { return Pages().size(); }

}  // namespace ky

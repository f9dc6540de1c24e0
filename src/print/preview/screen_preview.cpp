// The screen preview: the frame of two page pictures and a scroll bar laid over the main window,
// the pages shown while they are computed, and the browsing of the report once it is complete.
#include "print/preview/screen_preview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/screen/display.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"
#include "print/output/page_grid.h"
#include "shared/context/KyDec.h"

namespace ky::preview {
namespace {

constexpr double kCol = metrics::kTwipsPerColumn;
constexpr double kRow = metrics::kTwipsPerRow;  // one report line on the screen

struct PreviewState {
  std::int32_t page_affichee = 0;
  std::int64_t loads = 0;
  std::int32_t colonne = 0;  // the first page column shown (0: the left edge)
};

PreviewState& Ps() {
  static PreviewState state;
  return state;
}

struct Controls {
  ControlRef frame;  // CImp
  ControlRef upper;  // Imp(0)
  ControlRef lower;  // Imp(1)
  ControlRef bar;    // Bimp
};

// The preview's controls of the main window, made the first time they are needed.
Controls Frame() {
  Controls c;
  auto main = std::dynamic_pointer_cast<Control>(KyDec().FApp());
  if (!main) return c;
  c.frame = main->Find("CImp");
  if (!c.frame) {
    c.frame = main->AddNew(ControlKind::kFrame, "CImp");
    c.frame->visible = false;
    for (int i = 0; i < 2; ++i) c.frame->AddNew(ControlKind::kPicture, "Imp", i)->visible = false;
    ControlRef bar = c.frame->AddNew(ControlKind::kScrollBar, "Bimp");
    bar->visible = false;
    bar->width = kCol;
    for (const char* p : {"Min", "Max", "Valeur"}) bar->SetProperty(p, std::int64_t{1});
  }
  c.upper = c.frame->Find("Imp", 0);
  c.lower = c.frame->Find("Imp", 1);
  c.bar = c.frame->Find("Bimp");
  if (!c.upper || !c.lower || !c.bar) return Controls{};
  return c;
}

Control* EntrySurface() { return dynamic_cast<Control*>(KyDec().KyF().get()); }

std::int32_t Prop(const Control& c, const char* name) {
  return static_cast<std::int32_t>(AsLong(c.Property(name)));
}

// The lines the frame holds.
std::int32_t FrameRows(const Controls& c) {
  return static_cast<std::int32_t>(std::floor(c.frame->height / kRow + 1e-9));
}

// The width in twips of the output's pages on the screen: one column per cell of the page grid.
double PageWidth() {
  auto& st = edition::State();
  int columns = 0;
  if (auto* grid = dynamic_cast<edition::PageGridSurface*>(st.SurfaceEdt.get())) {
    columns = grid->Page().Columns();
  }
  columns = std::max(columns, st.pages.Columns());
  if (columns == 0) return st.LargeurMax;
  return columns * kCol;
}

void Paint() { Display::Get().Refresh(); }

// The columns of the pages the frame shows.
std::int32_t VisibleColumns(const Controls& c) {
  return static_cast<std::int32_t>(std::lround((c.frame->width - c.bar->width) / kCol));
}

std::int32_t PageColumns() { return static_cast<std::int32_t>(std::lround(PageWidth() / kCol)); }

// Pictures as wide as the pages, shifted left by the columns scrolled past.
void PlacePictures(const Controls& c) {
  const double w = std::max(PageWidth(), c.frame->width - c.bar->width);
  const std::int32_t most = std::max(0, PageColumns() - VisibleColumns(c));
  Ps().colonne = std::clamp(Ps().colonne, 0, most);
  for (const ControlRef& picture : {c.upper, c.lower}) {
    picture->width = w;
    picture->left = -Ps().colonne * kCol;
  }
}

// The frame is as wide as the pages, at most 95 % of the screen with its scroll bar, and is
// centred on the entry surface; wider pages are scrolled sideways with the side arrows.
void AjusteCadre() {
  Controls c = Frame();
  Control* surface = EntrySurface();
  if (!c.frame || surface == nullptr) return;
  const double screen = Display::Get().ScreenWidth();
  double w = std::min(PageWidth(), std::round(0.95 * screen - c.bar->width));
  w = std::max(kCol, std::floor(w / kCol) * kCol);
  c.frame->width = w + c.bar->width;
  c.frame->left =
      std::max(0.0, std::floor((surface->ScaleWidth() - c.frame->width) / 2 / kCol) * kCol);
  c.bar->left = c.frame->width - c.bar->width;
  PlacePictures(c);
}

void MontrePage(int n) {
  Controls c = Frame();
  if (!c.frame) return;
  ControlRef picture = n == 0 ? c.upper : c.lower;
  picture->top = 0;
  picture->left = -Ps().colonne * kCol;
  picture->visible = true;
  picture->ZOrder(0);
  c.bar->ZOrder(0);
  Paint();
}

// The page size of the output in progress, given to both pictures.
void SizePictures(const Controls& c) {
  const double height = edition::State().LignesParPage * kRow;
  c.upper->height = height;
  c.lower->height = height;
}

// The first page of an output places the frame over the upper part of the entry surface.
void FirstPage() {
  Controls c = Frame();
  Control* surface = EntrySurface();
  if (!c.frame || surface == nullptr) return;
  Ps() = PreviewState{};
  c.frame->top = 0;
  c.frame->left = 0;
  c.frame->height = std::max(kRow, std::floor(0.9 * surface->ScaleHeight() / kRow) * kRow);
  c.bar->top = 0;
  c.bar->height = c.frame->height;
  c.bar->visible = false;
  c.frame->visible = true;
  c.frame->ZOrder(0);
  SizePictures(c);
  AjusteCadre();
  c.lower->visible = false;
  c.lower->ClearImage();
  MontrePage(0);
  c.upper->ClearImage();
}

// A finished page stays in front of the one being computed.
void PageStored(std::int32_t, const CellBuffer& image) {
  Controls c = Frame();
  if (!c.frame) return;
  c.lower->visible = false;
  // The page drawn may be wider than the output said when it opened: the frame follows it.
  AjusteCadre();
  Picture picture(image);
  c.lower->SetPicture(&picture);
  MontrePage(1);
}

// Loads a stored page into a picture.
void ResPage(Control& picture, std::int32_t page) {
  const auto& pages = edition::State().pages;
  if (page < 1 || static_cast<std::size_t>(page) > pages.size()) return;
  Picture p(pages[static_cast<std::size_t>(page - 1)]);
  picture.SetPicture(&p);
  ++Ps().loads;
}

void Defilement() {
  Controls c = Frame();
  auto& st = edition::State();
  if (!c.frame || st.LignesParPage <= 0 || st.NbLignesEdt <= 0) return;
  const std::int32_t lo = Prop(*c.bar, "Min");
  const std::int32_t hi = Prop(*c.bar, "Max");
  const std::int32_t valeur = Prop(*c.bar, "Valeur");
  const double span = static_cast<double>(hi) - lo + 1;
  if (span <= 0) return;
  auto line = static_cast<std::int32_t>(
      std::nearbyint(static_cast<double>(st.NbLignesEdt) * valeur / span));  // halves to even
  line = std::clamp(line, 1, st.NbLignesEdt);
  const std::int32_t page = (line - 1) / st.LignesParPage + 1;
  const std::int32_t k = line - (page - 1) * st.LignesParPage;
  PlacePictures(c);  // the pictures' size bounds the pages loaded into them
  if (page != Ps().page_affichee) {
    c.upper->visible = false;
    c.lower->visible = false;
    ResPage(*c.upper, page);
    if (page < st.NbPagesEdt) ResPage(*c.lower, page + 1);
    c.upper->visible = true;
    c.lower->visible = true;
    Ps().page_affichee = page;
  }
  double offset = std::round(static_cast<double>(k - 1) / st.LignesParPage * c.upper->height);
  if (page == st.NbPagesEdt)
    offset = std::round(std::min(offset, c.upper->height - c.frame->height));
  offset = std::round(offset / kRow) * kRow;  // whole rows on the screen
  c.upper->top = -offset;
  c.lower->top = c.upper->top + c.upper->height;
  c.lower->ZOrder(0);
  c.upper->ZOrder(0);
  c.bar->ZOrder(0);
  Paint();
}

void VariationBarreDefilement(std::int32_t n, const std::string& u) {
  Controls c = Frame();
  if (!c.frame) return;
  std::int32_t step = 0;
  if (u == "L") {
    step = 1;
  } else if (u == "P") {
    step = FrameRows(c);
  } else if (u == "T") {  // the whole report: to its first or last line
    step = std::numeric_limits<std::int32_t>::max() / 2;
  }
  if (step == 0) return;
  const std::int32_t lo = Prop(*c.bar, "Min");
  const std::int32_t hi = Prop(*c.bar, "Max");
  const std::int32_t valeur = Prop(*c.bar, "Valeur");
  std::int64_t v = static_cast<std::int64_t>(valeur) + static_cast<std::int64_t>(n) * step;
  v = std::clamp<std::int64_t>(v, lo, std::max(lo, hi));
  if (v == valeur) return;
  c.bar->SetProperty("Valeur", v);
  Defilement();
}

// Side scrolling of pages wider than the frame: half a frame at a time, never past an edge.
void DefilementLateral(std::int32_t n) {
  Controls c = Frame();
  if (!c.frame) return;
  const std::int32_t before = Ps().colonne;
  Ps().colonne += n * std::max(1, VisibleColumns(c) / 2);
  PlacePictures(c);
  if (Ps().colonne != before) Paint();
}

// The end of the screen output: the user browses the report from its first line.
void Browse() {
  Controls c = Frame();
  auto& st = edition::State();
  KyDec kd;
  if (!c.frame) {
    edition::NoPreview();
    return;
  }
  const std::int32_t lines = std::max<std::int32_t>(1, st.NbLignesEdt);
  c.bar->SetProperty("Min", std::int64_t{1});
  c.bar->SetProperty("Max", std::int64_t{lines});
  c.bar->SetProperty("IncrementSurFleche", std::int64_t{1});
  c.bar->SetProperty("IncrementSurFond", std::int64_t{std::min(FrameRows(c), lines)});
  SizePictures(c);
  AjusteCadre();  // as wide as the widest page, within the screen
  MontrePage(0);
  c.bar->visible = true;
  c.bar->SetProperty("Valeur", std::int64_t{1});
  Ps().page_affichee = 0;
  Defilement();
  if (auto main = std::dynamic_pointer_cast<Control>(kd.FApp())) {
    main->SetProperty("BorderStyle", std::int64_t{2});
  }

  EcranEdition* ecran = KyEdition::Ecran();
  if (ecran == nullptr) return;
  ecran->Parcours("Flèches, Pages Haut et Bas : Défilement - Entrée : Fin"_cp,
                  [](std::int16_t key) {
                    KyDec keys;
                    if (key == keys.FH()) {
                      VariationBarreDefilement(-1, "L");
                    } else if (key == keys.PH()) {
                      VariationBarreDefilement(-1, "P");
                    } else if (key == keys.FB()) {
                      VariationBarreDefilement(1, "L");
                    } else if (key == keys.PB()) {
                      VariationBarreDefilement(1, "P");
                    } else if (key == 36) {  // Home
                      VariationBarreDefilement(-1, "T");
                    } else if (key == 35) {  // End
                      VariationBarreDefilement(1, "T");
                    } else if (key == 37) {  // left arrow
                      DefilementLateral(-1);
                    } else if (key == 39) {  // right arrow
                      DefilementLateral(1);
                    }
                  });
}

void Discard() {
  Controls c = Frame();
  Ps() = PreviewState{};
  if (!c.frame) return;
  c.frame->visible = false;
  c.bar->visible = false;
  c.upper->ClearImage();
  c.lower->ClearImage();
}

}  // namespace

void InstallScreenPreview() {
  KyEdition::Preview p;
  p.page_stored = PageStored;
  p.browse = Browse;
  p.adjust_frame = AjusteCadre;
  p.first_page = FirstPage;
  p.scroll = Defilement;
  p.vary = VariationBarreDefilement;
  p.discard = Discard;
  KyEdition::SetPreview(std::move(p));
}

ViewState View() {
  ViewState v;
  Controls c = Frame();
  v.page_affichee = Ps().page_affichee;
  v.loads = Ps().loads;
  if (!c.frame) return v;
  v.valeur = Prop(*c.bar, "Valeur");
  v.min = Prop(*c.bar, "Min");
  v.max = Prop(*c.bar, "Max");
  v.top_row = static_cast<std::int32_t>(std::lround(c.upper->top / kRow));
  v.first_column = Ps().colonne;
  v.frame_columns = VisibleColumns(c);
  v.frame_rows = FrameRows(c);
  return v;
}

}  // namespace ky::preview

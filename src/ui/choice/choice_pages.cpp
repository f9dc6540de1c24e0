// The page memory of a list and the display of its window of lines. The lines are laid out once,
// at set-up, into pages of at most 1024 pixels in height; a page is drawn into the upper picture
// when it is first shown and its image kept by the page image store while it stays near the
// window (a list of a million lines keeps a few images, not a million lines of them; a list
// whose lines are given on demand keeps the cells of those pages only). Showing a
// part of the list loads one page into the upper picture and the next one into the lower
// picture, and shifts both inside the list frame.
#include <algorithm>
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/screen/services.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {

double RoundEven(double x) { return std::nearbyint(x); }

// Records page P: its height and the line that closes it.
void MemPage(std::int32_t P, double H, std::int32_t L) {
  Matrix& m = Mat();
  if (P > m.NbPagesMat) {
    m.NbPagesMat = P;
    m.TabPageMat.resize(static_cast<std::size_t>(P) + 1);
  }
  PageMat& page = m.TabPageMat[P];
  page.Haut = static_cast<float>(H);
  page.Bas = page.Haut + (P >= 2 ? m.TabPageMat[P - 1].Bas : 0.0);
  page.LigFin = L;
  page.NbLig = L - (P >= 2 ? m.TabPageMat[P - 1].LigFin : 0);
}

// The first and the last line drawn on page P: those whose tops lie on it.
std::pair<std::int32_t, std::int32_t> LignesPage(std::int32_t P) {
  Matrix& m = Mat();
  const std::int32_t debut = P >= 2 ? m.TabPageMat[P - 1].LigFin : 1;
  const std::int32_t fin = P < m.NbPagesMat ? m.TabPageMat[P].LigFin - 1 : m.NbLigMat;
  return {debut, fin};
}

// Page P's image in the store: drawn into the upper picture from the cells when it has none.
void DessinePage(std::int32_t P) {
  Matrix& m = Mat();
  if (m.PagesGardees.count(P) != 0) return;
  Control& upper = Ctl("Choix", 0);
  upper.height = m.HautMaxPage;
  ClearPicture(upper);
  const auto [debut, fin] = LignesPage(P);
  for (std::int32_t n = debut; n <= fin; ++n) DessineLigne(n, m.TabLigMat[n].HautPage);
  ScrollBarHelper::StockePage(upper, P);
  m.PagesGardees.insert(P);
}

// The images of pages P and P + 1 in the store; those of pages away from them dropped.
void GardePages(std::int32_t P) {
  Matrix& m = Mat();
  for (auto it = m.PagesGardees.begin(); it != m.PagesGardees.end();) {
    if (*it < P - 1 || *it > P + 2) {
      ScrollBarHelper::OubliePage(*it);
      it = m.PagesGardees.erase(it);
    } else {
      ++it;
    }
  }
  if (m.ADemande) {
    // The cells of lines given on demand: those of the same pages only.
    const std::int32_t debut = LignesPage(std::max(1, P - 1)).first;
    const std::int32_t fin = LignesPage(std::min(m.NbPagesMat, P + 2)).second;
    m.Rangees.erase(m.Rangees.begin(), m.Rangees.lower_bound(debut));
    m.Rangees.erase(m.Rangees.upper_bound(fin), m.Rangees.end());
  }
  DessinePage(P);
  if (P != m.NbPagesMat) DessinePage(P + 1);
}

// Loads page P into picture I, which takes the page's height.
void ChargePage(std::int16_t I, std::int32_t P) {
  Matrix& m = Mat();
  Control& pic = Ctl("Choix", I);
  pic.height = m.HautMaxPage;
  ScrollBarHelper::RestituePage(pic, P);
  pic.height = m.TabPageMat[P].Haut;
}

void ReduitEcart(double& A, double B, double& D) {
  if (B < A) {
    D = A - B;
    A = B;
  } else {
    D = 0;
  }
}

}  // namespace

double BasLigne(std::int32_t N) {
  Matrix& m = Mat();
  if (N < 0 || N > m.NbLigMat) return 0;
  return m.TabLigMat[N].Bas;
}

void MemPagesMat(float& H, const std::string& T) {
  KyDec kd;
  KySaisie ks;
  Matrix& m = Mat();
  m.HautMaxPage = kd.TPy() * 1024;
  FrameOnSurface();

  // Columns: widths, lefts of the title boxes on the entry surface and of the cells in the page
  // pictures.
  Control* surface = Surface();
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) {
    ColMat& col = m.TabColMat[c];
    col.LargAff = std::max(col.LargMaxTexte, ks.LargeurTexte(col.Titre)) + m.MargeX;
    col.GaucheTitre =
        c == 1 ? m.MargeX + m.LargSel : m.TabColMat[c - 1].GaucheTitre + m.TabColMat[c - 1].LargAff;
    col.GaucheCel = col.GaucheTitre - (m.MargeX + m.LargSel);
  }

  // Line bottoms, counted from the top of line 1.
  double total = 0;
  for (std::int32_t n = 1; n <= m.NbLigMat; ++n) {
    total += m.TabLigMat[n].Haut;
    m.TabLigMat[n].Bas = total;
  }
  m.HautFen = static_cast<float>(std::min(static_cast<double>(H), total));
  H = m.HautFen;

  const double largeur = LargeurMat();
  Control& frame = Ctl("CChoix");
  frame.top = m.HautTitre;
  frame.left = m.MargeX;
  frame.width = largeur + m.LargSel;
  frame.height = m.HautFen;
  for (const char* name : {"SelectImage", "SelectSPImage"}) {
    Control& img = Ctl(name);
    img.left = 0;
    img.ZOrder(0);
    img.visible = false;
  }
  for (int i = 0; i < 2; ++i) {
    Control& bar = Ctl("SurSel", i);
    bar.left = 0;
    bar.width = largeur;
    bar.visible = false;
    Control& pic = Ctl("Choix", i);
    pic.top = 0;
    pic.left = m.LargSel;
    pic.width = frame.width - m.LargSel;
  }
  Control& scroll = Ctl("ChoixB");
  if (static_cast<float>(total) <= m.HautFen) {
    m.NbPagesMat = 1;
    scroll.visible = false;
  } else {
    const auto t = static_cast<std::int64_t>(RoundEven(total));
    m.NbPagesMat = static_cast<std::int32_t>(t / m.HautMaxPage + (t % m.HautMaxPage != 0 ? 1 : 0));
    frame.width += scroll.width;
    scroll.SetProperty("Min", std::int64_t{1});
    scroll.SetProperty("Max", std::int64_t{m.NbLigMat});
    scroll.top = 0;
    scroll.height = frame.height;
    scroll.visible = true;
  }
  // A grid wider than the screen: the frame takes the room there is, its scroll bar inside, and
  // shows the part of the pages that the caret's column needs (MontreColonneMat). Other lists
  // are cut at the screen's edge.
  if (surface != nullptr && List().ModeChoix == "G") {
    const double place = surface->ScaleWidth() - m.MargeX;
    if (largeur + m.LargSel > place) frame.width = std::max<double>(place, m.LargSel + m.MargeX);
  }
  scroll.left = frame.width - scroll.width;
  m.LargFen = frame.width - m.LargSel - (scroll.visible ? scroll.width : 0);
  m.DecalX = 0;
  // The line numbers and the leading columns marked fixed, when the grid is wider than its
  // window and they leave room for the others.
  m.LargFixe = 0;
  if (List().ModeChoix == "G" && largeur > m.LargFen) {
    std::int32_t c = 2;
    while (c <= m.NbColMat && m.TabColMat[c].Fixe) ++c;
    if (c > 2 && c <= m.NbColMat && m.TabColMat[c].GaucheCel < m.LargFen / 2) {
      m.LargFixe = m.TabColMat[c].GaucheCel;
    }
  }
  for (int i = 0; i < 2; ++i) {
    Ctl("Choix", i).SetProperty("DecalageImage", std::int64_t{0});
    Ctl("Choix", i).SetProperty("ColonnesFixes", std::int64_t{metrics::ColumnOf(m.LargFixe)});
  }
  AffTitresMat();

  Control& upper = Ctl("Choix", 0);
  upper.height = m.HautMaxPage;
  m.PageEnCours = 1;
  m.TabPageMat.assign(static_cast<std::size_t>(m.NbPagesMat) + 1, PageMat{});
  double y = 0;
  if (!T.empty()) ProgressOpen("Mémorisation des Pages de la Matrice K-Y"_cp, m.NbLigMat, T);
  for (std::int32_t n = 1; n <= m.NbLigMat; ++n) {
    if (static_cast<double>(m.TabLigMat[n].Haut) + y > m.HautMaxPage) {
      MemPage(m.PageEnCours, y, n);
      ++m.PageEnCours;
      y = 0;
    }
    m.TabLigMat[n].HautPage = y;
    y += m.TabLigMat[n].Haut;
    if (!T.empty()) ProgressStep();
  }
  MemPage(m.PageEnCours, y, m.NbLigMat);
  if (!T.empty()) ProgressClose();
  for (std::int32_t p : m.PagesGardees) ScrollBarHelper::OubliePage(p);
  m.PagesGardees.clear();
  m.PagesFaites = true;
  frame.visible = true;
  m.PageChargee = 0;
}

void AffTitresMat() {
  Matrix& m = Mat();
  Control* surface = Surface();
  if (surface == nullptr) return;
  // The title boxes drawn whole on a row of their own, then the part that faces the frame's
  // window of the pages copied onto the surface.
  const double gauche = m.MargeX + m.LargSel;
  const int c0 = metrics::ColumnOf(gauche);
  const int rangs = std::max(1, metrics::RowOf(m.HautTitre));
  Control rang(ControlKind::kPicture, "TitresChoix");
  rang.width = gauche + LargeurMat();
  rang.height = m.HautTitre;
  rang.back_color = surface->back_color;
  rang.font = surface->font;
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) {
    const ColMat& col = m.TabColMat[c];
    BoxText(rang, col.CoulFondTitre, col.CoulTexteTitre, col.Titre, 0, col.GaucheTitre, col.LargAff,
            m.HautTitre, col.Alignement);
  }
  const int d = metrics::ColumnOf(m.DecalX);
  const int n = metrics::ColumnOf(gauche + m.LargFen) - c0;
  const int f = std::min(n, metrics::ColumnOf(m.LargFixe));
  CellBuffer& cells = surface->Image();
  cells.FillRect(c0, 0, c0 + n, rangs, surface->back_color);
  if (f > 0) cells.Blit(rang.Image().Crop(c0, 0, c0 + f, rangs), c0, 0);
  cells.Blit(rang.Image().Crop(c0 + f + d, 0, c0 + d + n, rangs), c0 + f, 0);
}

namespace {

// Moves the pages sideways to D (whole columns), their titles following.
void DecaleMat(double d) {
  Matrix& m = Mat();
  if (d == m.DecalX) return;
  m.DecalX = d;
  for (int i = 0; i < 2; ++i) {
    Ctl("Choix", i).SetProperty("DecalageImage", std::int64_t{metrics::ColumnOf(d)});
  }
  AffTitresMat();
  Repaint();
}

}  // namespace

void MontreColonneMat(std::int32_t C) {
  Matrix& m = Mat();
  if (!m.ValidCol(C) || m.LargFen <= 0) return;
  const ColMat& col = m.TabColMat[C];
  if (col.Fixe || (C == 1 && m.LargFixe > 0)) return;
  const double pas = metrics::kTwipsPerColumn;
  double d = m.DecalX;
  // The column's right edge inside the window, then its left edge beside the fixed columns
  // (which wins when the column is wider than the window); whole columns.
  if (col.GaucheCel + col.LargAff - d > m.LargFen) {
    d = std::ceil((col.GaucheCel + col.LargAff - m.LargFen) / pas) * pas;
  }
  if (col.GaucheCel - m.LargFixe < d) d = std::floor((col.GaucheCel - m.LargFixe) / pas) * pas;
  DecaleMat(std::max(0.0, d));
}

void DefileColonnesMat(std::int32_t C, int Sens) {
  Matrix& m = Mat();
  if (!m.ValidCol(C) || m.LargFen <= 0) return;
  const ColMat& col = m.TabColMat[C];
  const double pas = metrics::kTwipsPerColumn;
  const double fin = std::max(0.0, LargeurMat() - m.LargFen);
  // As far as the pages go to the left, the column typed into leaving the window on the right
  // (the next cell brings it back); to the right, never under the fixed columns.
  double haut = fin;
  const double bas = 0;
  if (!col.Fixe && !(C == 1 && m.LargFixe > 0)) {
    haut = std::min(haut, std::floor((col.GaucheCel - m.LargFixe) / pas) * pas);
  }
  if (bas > haut) return;
  // Half the moving part of the window at a time.
  const double demi = std::max(1.0, std::floor((m.LargFen - m.LargFixe) / 2 / pas)) * pas;
  const double d = std::clamp(m.DecalX + Sens * demi, bas, haut);
  DecaleMat(d);
}

void DessineLigne(std::int32_t N, double Y) {
  Matrix& m = Mat();
  Control& upper = Ctl("Choix", 0);
  LigMat& line = m.TabLigMat[N];
  // As the line was laid out, whatever the application wrote into it since.
  const auto haut = m.HautDessin.find(N);
  const float hauteur = haut == m.HautDessin.end() ? line.Haut : haut->second;
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) {
    const ColMat& col = m.TabColMat[c];
    const auto avant = m.CelDessin.empty()
                           ? m.CelDessin.end()
                           : m.CelDessin.find(static_cast<std::size_t>(N) *
                                                  static_cast<std::size_t>(m.NbColMat + 1) +
                                              static_cast<std::size_t>(c));
    const std::string& text = avant == m.CelDessin.end() ? m.Cel(N, c) : avant->second;
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    BoxText(upper, blank ? 0xFFFFFF : col.CoulFond, col.CoulTexte, text, Y, col.GaucheCel,
            col.LargAff, hauteur, col.Alignement);
  }
  line.HautPage = Y;
}

std::int32_t PageChoix(std::int32_t L) {
  Matrix& m = Mat();
  // Closing lines never decrease from one page to the next.
  auto first = m.TabPageMat.begin() + 1;
  auto last = m.TabPageMat.begin() + (m.NbPagesMat + 1);
  auto it = std::lower_bound(first, last, L,
                             [](const PageMat& p, std::int32_t l) { return p.LigFin < l; });
  if (m.NbPagesMat < 1 || it == last) {
    KyAno().AnoCom("No de Page Non Trouvé pour le No de Ligne @"_cp + Num(L), "PageChoix");
  }
  return static_cast<std::int32_t>(it - m.TabPageMat.begin());
}

std::int32_t LargeurMat() {
  Matrix& m = Mat();
  double w = 0;
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) w = RoundEven(w + m.TabColMat[c].LargAff);
  return static_cast<std::int32_t>(w);
}

double HautLignes(std::int32_t A, std::int32_t B) {
  Matrix& m = Mat();
  if (A > B) return 0;
  return BasLigne(B) - BasLigne(A) + (m.ValidLine(A) ? m.TabLigMat[A].Haut : 0.0);
}

std::int32_t RechLigneY(std::int32_t A, std::int32_t B, double Y) {
  if (B < 1) return 1;
  std::int32_t lo = A, hi = B;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (Y > BasLigne(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const std::int32_t L = lo;
  const double bl = BasLigne(L);
  if (Y > bl) {
    if (L >= B) return L;
    return std::abs(BasLigne(L + 1) - Y) < std::abs(bl - Y) ? L + 1 : L;
  }
  if (Y == bl) return L;
  const double p = L > 1 ? BasLigne(L - 1) : 0.0;
  return std::abs(bl - Y) < std::abs(Y - p) ? L : L - 1;
}

std::int32_t LigneApres(std::int32_t N, float D) {
  Matrix& m = Mat();
  const double top = BasLigne(N) - (m.ValidLine(N) ? m.TabLigMat[N].Haut : 0.0f);
  return RechLigneY(N, m.NbLigMat, top + D);
}

std::int32_t LigneAvant(std::int32_t N, float H) {
  return std::min(N, RechLigneY(1, N, BasLigne(N) - H) + 1);
}

void AffPageMat() {
  Matrix& m = Mat();
  std::int32_t P = PageChoix(m.PremLigFen);
  if (P == m.NbPagesMat && P != 1 && m.TabPageMat[P].Haut < m.HautFen) {
    // A last page shorter than the window: the window ends with the list.
    m.DernLigFen = m.NbLigMat;
    --P;
    m.PremLigFen = LigneAvant(m.DernLigFen, m.HautFen);
    if (static_cast<float>(HautLignes(m.PremLigFen, m.DernLigFen)) > m.HautFen) ++m.PremLigFen;
  }
  Control& upper = Ctl("Choix", 0);
  Control& lower = Ctl("Choix", 1);
  if (P != m.PageChargee) {
    upper.visible = false;
    lower.visible = false;
    GardePages(P);
    ChargePage(0, P);
    if (P != m.NbPagesMat) ChargePage(1, P + 1);
    upper.visible = true;
    lower.visible = true;
    m.PageChargee = P;
  }
  double off = 0;
  if (m.PremLigFen > 1) {
    off = BasLigne(m.PremLigFen - 1) - (P > 1 ? m.TabPageMat[P - 1].Bas : 0.0);
  }
  m.DecalFen = 0;
  if (P + 1 == m.NbPagesMat) {
    ReduitEcart(off, upper.height + lower.height - m.HautFen, m.DecalFen);
  } else if (P == m.NbPagesMat) {
    ReduitEcart(off, upper.height - m.HautFen, m.DecalFen);
  }
  upper.top = -off;
  lower.top = upper.top + upper.height;
  lower.ZOrder(0);
  upper.ZOrder(0);
  // The pages run under the scroll bar when they are moved sideways: the bar stays in front.
  Ctl("ChoixB").ZOrder(0);
  AffMarquesSel();
  AffCelModifMat();
  Repaint();
}

void PosLigneMat(std::int32_t N, float& Y, std::int16_t& I) {
  Matrix& m = Mat();
  const auto top = [&](std::int32_t n) {
    return m.ValidLine(n) ? m.TabLigMat[n].Bas - m.TabLigMat[n].Haut : 0.0;
  };
  Y = static_cast<float>(top(N) - top(m.PremLigFen) + m.DecalFen);
  I = Y >= Ctl("Choix", 1).top ? 1 : 0;
}

}  // namespace ky::choice

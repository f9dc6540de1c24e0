// The list screen set-up: the program's screen is put aside, the list's title goes into the
// window's caption, the caller's lists are checked and loaded into the matrix, the lines are
// drawn into page images, the entry surface is sized round the list frame, and the answer field,
// help lines, message lines and the two list buttons are placed under the list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/KyChoix.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {

std::string NotAHeaderList(const std::string& l) {
  std::string out = "@";
  out += l;
  out += "@ N'est pas une Liste d'Entête Valide sous KY Windows"_cp;
  return out;
}

// The twips width of N character columns, written as a whole number.
std::string ColumnsWidth(double n) {
  KySaisie ks;
  return Num(static_cast<std::int64_t>(std::nearbyint(ks.WinCol(static_cast<float>(n)))));
}

}  // namespace

void DebutChoix() {
  KyDec kd;
  SaveMainWindow();
  Control& w = MainWin();
  w.SetProperty("Icon", Ctl("IconeChoix").Property("Picture"));
  kd.AppEnCours() = "Choix";
}

bool InitEcrList(const std::string& Genre, const std::string& TexteOk,
                 const std::string& TexteAband, const std::string& LEC, const std::string& LibChoix,
                 const std::string& AideCons, const std::string& T, const std::string& Entete,
                 const std::string& L, std::int16_t NbLigEnPlus, const std::string& LMes,
                 bool Fus) {
  KyDec kd;
  KySaisie ks;
  BracketListService ls;
  ListSettings& s = List();
  Matrix& m = Mat();

  if (Control* surface = Surface()) surface->visible = false;
  s.GenreChoix = Genre;
  DebutChoix();
  if (Control* surface = Surface()) ShrinkSurface(*surface);
  if (!ls.EstListe(Entete)) KyAno().AnoCom(NotAHeaderList(Entete), "InitEcrList");
  MainWin().caption = T;

  // The caller's widths in character columns become twips.
  std::string header = "[]";
  {
    std::string rest = Entete;
    const std::int32_t n = ls.NbList(rest);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string column = ls.PreList(rest);
      if (!ls.EstListe(column)) KyAno().AnoCom(NotAHeaderList(Entete), "InitEcrList");
      ls.RempList(column, 2, ColumnsWidth(std::strtod(ls.ProList(column, 2).c_str(), nullptr)));
      ls.AdjQList(header, column);
    }
  }

  const std::int32_t r = NbLigEnPlus + ls.NbList(LMes);
  const auto reserve =
      static_cast<std::int32_t>(std::nearbyint(ks.WinLigne(static_cast<float>(r + 5))));
  float dispo = static_cast<float>(0.8 * Display::Get().ScreenHeight() - reserve);
  const std::int32_t count = s.Source         ? std::max(0, s.NbSource)
                             : ls.EstListe(L) ? ls.NbListe(L)
                                              : 0;
  if (Control* surface = Surface()) {
    SetInnerHeight(*surface, dispo);
    SetInnerWidth(*surface, Display::Get().ScreenWidth());
  }

  // The line-number column in front, as wide as the count has digits.
  const std::string number_column =
      ls.Crelist({"D", ColumnsWidth(static_cast<double>(Num(count).size())), "No", "NF"});
  header = ls.AdjTList(header, number_column);
  InitMat(header, kd.GrisTresClair(), kd.Bleu(), count);

  ProgressOpen("Affectation de la Liste dans la Matrice K-Y", count, T);
  RemplitMat(L, Fus, LEC);
  if (s.RepChoix.empty() && s.ModeChoix != "R") {
    s.RepChoix = s.ModeChoix == "D" ? "1" : s.ModeChoix == "F" ? Num(count) : "0";
  }
  MemPagesMat(dispo, T);
  ProgressClose();

  if (Control* surface = Surface()) {
    SetInnerHeight(*surface, dispo + m.HautTitre + reserve);
    SetInnerWidth(*surface, Ctl("CChoix").width + 2 * m.MargeX);
    ks.Centrage(kd.KyF(), 0);
  }
  const auto nb_ligne = static_cast<std::int32_t>(ks.NbLigne());
  const std::int32_t ligne_champ = nb_ligne - (r + 4);
  ks.AffPos(ligne_champ, 1);

  const bool grid = s.ModeChoix == "G";
  if (count > 0) {
    if (!grid) {
      std::string fields = "[@NReDim,[NoChoix," + EscapeListText(LibChoix) + ",A,20,,C]]";
      ks.Mates(fields);
    }
    std::string help = "Souris, Flèches et Pages Haut ou Bas : Pagination"_cp;
    if (!AideCons.empty()) help += " - " + AideCons;
    ks.AfficheCentre(nb_ligne - (grid ? r + 4 : r + 3), "B", help);
    if (grid) {
      ks.AfficheCentre(nb_ligne - (r + 3), "Bleu",
                       "No de Ligne et F12 - Recherche et F3 (Suivant F11)");
    }
    std::string messages = LMes;
    const std::int32_t n = ls.NbList(messages);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string message = ls.PreList(messages);
      const std::string where = ls.ProList(message, 1);
      const std::string colour = ls.ProList(message, 2);
      const std::string text = ls.ProList(message, 3);
      const std::int32_t line = nb_ligne + i - (n + 3);
      if (where == "C") {
        ks.AfficheCentre(line, colour, text);
      } else {
        ks.Affiche(line, static_cast<std::int16_t>(std::strtol(where.c_str(), nullptr, 10)), colour,
                   text);
      }
    }

    Control& ok = Ctl("OkChx");
    Control& abandon = Ctl("AbandonChx");
    ok.caption = TexteOk;
    abandon.caption = TexteAband;
    const double w = std::max(1.15 * KyNbCh::LargeurText(ok.font, TexteOk),
                              1.15 * KyNbCh::LargeurText(abandon.font, TexteAband));
    ok.width = w;
    abandon.width = w;
    Control& win = MainWin();
    ok.top = win.ScaleHeight() - (ok.height + 15.0 * kd.TPy());
    abandon.top = ok.top;
    ok.left = win.ScaleWidth() - (ok.width + abandon.width + 10.0 * kd.TPx());
    abandon.left = ok.left + ok.width + 5.0 * kd.TPx();
    ok.visible = true;
    abandon.visible = true;

    // A start line beyond the list (a stale number of the caller) starts on the last line, and
    // the field proposes that line rather than a number it would refuse.
    const double start = std::strtod(s.RepChoix.c_str(), nullptr);
    const std::int32_t first =
        start >= 1 ? static_cast<std::int32_t>(std::min<double>(std::floor(start), count)) : 1;
    if (start > count) s.RepChoix = Num(first);
    AffLigneMat(first, !grid, false, false);
  }
  ks.VideClavier();
  if (Control* surface = Surface()) surface->visible = true;
  if (count == 0) {
    s.RepChoix = "0";
    ks.AfficheCentre(ligne_champ, "R", "Rien à Choisir"_cp);
    Repaint();
    WaitForEnter();
    return true;
  }
  Repaint();
  return false;
}

}  // namespace ky::choice

namespace ky {

std::int32_t LargeurLibreListe(const std::vector<std::int32_t>& autres, std::int32_t lignes) {
  constexpr std::int32_t kCadre = 3;  // margin and selection mark on the left, scroll bar
  constexpr std::int32_t kBords = 3;  // a blank on each side of the texts, the margin after
  const auto chiffres = static_cast<std::int32_t>(std::to_string(std::max(lignes, 0)).size());
  std::int32_t reste =
      Display::Get().Columns() - kCadre - (std::max(chiffres, 2) + kBords) - kBords;
  for (const std::int32_t w : autres) reste -= w + kBords;
  return reste;
}

namespace {

// The width a cell's value takes on the screen, blanks around it left out: the longest of its
// rows when the value is a list of rows.
std::int32_t LargeurCellule(const std::string& v) {
  const std::string t = choice::TexteCellule(v);
  std::int32_t w = 0;
  std::size_t debut = 0;
  while (debut <= t.size()) {
    std::size_t fin = t.find('\r', debut);
    if (fin == std::string::npos) fin = t.size();
    w = std::max(w, static_cast<std::int32_t>(fin - debut) - 2);  // the blank on each side
    debut = fin + 1;
  }
  return std::max(w, 0);
}

}  // namespace

void ListeALEcran(std::string& entete, std::string& lignes, std::int32_t libelle,
                  const std::vector<std::pair<std::int32_t, std::int32_t>>& dessous) {
  constexpr std::int32_t kLibelleMin = 12, kLibelleAssez = 20;
  BracketListService bl;
  const std::int32_t nc = bl.NbListe(entete);
  if (libelle < 1 || libelle > nc) return;
  const auto k = [](std::int32_t c) { return static_cast<std::size_t>(c - 1); };
  // Each column's widest text, at least its title's; the labels' longest text apart.
  std::vector<std::int32_t> larg(k(nc) + 1, 0);
  for (std::int32_t c = 1; c <= nc; ++c) {
    larg[k(c)] = static_cast<std::int32_t>(bl.ProList(bl.ProList(entete, c), 3).size());
  }
  const std::int32_t declaree = static_cast<std::int32_t>(
      std::strtol(bl.ProList(bl.ProList(entete, libelle), 2).c_str(), nullptr, 10));
  std::int32_t libelles = 0;
  std::vector<std::vector<std::string>> cel;
  for (std::int32_t n = 1, fin = bl.NbListe(lignes); n <= fin; ++n) {
    const std::string ligne = bl.ProList(lignes, n);
    std::vector<std::string> x(k(nc) + 1);
    for (std::int32_t c = 1; c <= nc; ++c) {
      bl.ElemListe(ligne, c, x[k(c)]);
      const std::int32_t w = LargeurCellule(x[k(c)]);
      if (c == libelle) {
        libelles = std::max(libelles, w);
      } else {
        larg[k(c)] = std::max(larg[k(c)], w);
      }
    }
    cel.push_back(std::move(x));
  }
  const auto lignesN = static_cast<std::int32_t>(cel.size());
  std::vector<bool> garde(k(nc) + 1, true);
  const auto place = [&] {
    std::vector<std::int32_t> autres;
    for (std::int32_t c = 1; c <= nc; ++c) {
      if (c != libelle && garde[k(c)]) autres.push_back(larg[k(c)]);
    }
    return LargeurLibreListe(autres, lignesN);
  };
  const std::int32_t voulu = std::min(libelles, declaree > 0 ? declaree : libelles);
  if (place() >= voulu) return;
  for (const auto& [haut, bas] : dessous) {
    if (place() >= std::min(voulu, kLibelleAssez)) break;
    if (haut < 1 || bas < 1 || haut > nc || bas > nc || haut == bas || haut == libelle ||
        bas == libelle || !garde[k(haut)] || !garde[k(bas)]) {
      continue;
    }
    for (std::vector<std::string>& x : cel) {
      const std::string h = TrimBlanks(x[k(haut)]);
      const std::string b = TrimBlanks(x[k(bas)]);
      if (!b.empty()) x[k(haut)] = bl.Crelist({h, b});
    }
    larg[k(haut)] = std::max(larg[k(haut)], larg[k(bas)]);
    garde[k(bas)] = false;
  }
  const std::int32_t w =
      std::clamp(place(), kLibelleMin, std::max(kLibelleMin, declaree > 0 ? declaree : voulu));
  std::string e = "[]";
  for (std::int32_t c = 1; c <= nc; ++c) {
    if (!garde[k(c)]) continue;
    std::string col = bl.ProList(entete, c);
    if (c == libelle) bl.RempList(col, 2, std::to_string(w));
    bl.AdjQList(e, col);
  }
  std::string l = "[]";
  for (std::vector<std::string>& x : cel) {
    std::string ligne = "[]";
    for (std::int32_t c = 1; c <= nc; ++c) {
      if (!garde[k(c)]) continue;
      if (c == libelle) {
        // The label on as many rows as it needs, each at most `w` characters; a label of several
        // rows (a list) has each of its rows cut so.
        std::string reste = TrimBlanks(x[k(c)]);
        if (!reste.starts_with('[') || !bl.EstListe(reste)) reste = bl.Crelist({reste});
        std::string rangs = "[]";
        while (bl.NbListe(reste) > 0) {
          std::string morceaux = bl.DecoupeList(TrimBlanksEnd(bl.PreList(reste)), w, w);
          while (bl.NbListe(morceaux) > 0) bl.AdjQList(rangs, bl.PreList(morceaux));
        }
        bl.AdjQList(ligne, bl.NbListe(rangs) > 1 ? rangs : bl.ProList(rangs, 1));
      } else {
        bl.AdjQList(ligne, x[k(c)]);
      }
    }
    bl.AdjQList(l, ligne);
  }
  entete = std::move(e);
  lignes = std::move(l);
}

}  // namespace ky

// The choice loop: the answer read in the field NoChoix (or, in a grid, in the current cell), the
// search of the lines for a text, and the keys that move the current line, accept a line or a
// range, mark all or none, abandon or end the list. The end of every list gives the main window
// back. The main window's clicks, double clicks, buttons and scroll bar become a current line or
// keys typed on the virtual keyboard.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/lists/list_scan.h"
#include "platform/screen/services.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::choice {
namespace {

double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

bool IsLine(const std::string& s) {
  if (s.empty()) return false;
  const double v = Val(s);
  return v >= 1 && v <= Mat().NbLigMat && v == std::floor(v);
}

std::string Upper(std::string s) {
  KyNbCh::MinMaj(s);
  return s;
}

// The texts of the caller's data lines, as written in its list (brackets and commas included),
// cut once at the first search; asked of the caller one at a time for lines given on demand.
class DataLines {
 public:
  explicit DataLines(const std::string& l) : l_(l) {}
  std::string_view Line(std::int32_t n) {
    Matrix& m = Mat();
    if (m.ADemande) {
      held_ = m.ValidLine(n) ? m.Source(n) : std::string();
      return held_;
    }
    if (!scanned_) {
      scanned_ = true;
      if (!lists::IsBlank(l_)) {
        lists::Scan scan = lists::ScanList(l_);
        if (scan.ok) spans_ = std::move(scan.elements);
      }
    }
    if (n < 1 || static_cast<std::size_t>(n) > spans_.size()) return {};
    const lists::Span& s = spans_[static_cast<std::size_t>(n - 1)];
    return std::string_view(l_).substr(s.begin, s.end - s.begin);
  }

 private:
  const std::string& l_;
  std::string held_;
  bool scanned_ = false;
  std::vector<lists::Span> spans_;
};

// Searches the lines for one of the terms, from the line after the last one found, wrapping
// once to line 1; 0 when no line holds a term.
std::int32_t Search(DataLines& lines, const std::vector<std::string>& terms,
                    std::int32_t dern_trouve) {
  const std::int32_t count = Mat().NbLigMat;
  std::int32_t n = dern_trouve + 1;
  std::int32_t e = count;
  if (n > e) {
    n = 1;
    e = dern_trouve - 1;
  }
  bool wrapped = false;
  while (n <= e) {
    // The line as written in the list, its escape bytes left out so that a text such as
    // "DUPONT, Jean" is found as the user sees it.
    std::string text;
    for (char ch : lines.Line(n)) {
      if (ch != kListEscape) text += ch;
    }
    KyNbCh::MinMaj(text);
    for (const std::string& t : terms) {
      if (text.find(t) != std::string::npos) return n;
    }
    if (++n > count && !wrapped) {
      n = 1;
      e = dern_trouve - 1;
      wrapped = true;
    }
  }
  return 0;
}

// How the reading of an answer ended.
enum class Lecture {
  Reponse,    // an answer, a key that moves, F10 (abandon)
  Recherche,  // F3 (search for the text typed) or F11 (search again)
  Refaite,    // the application asked for the grid to be rebuilt
};

// The answer read in the field NoChoix (in a grid, in the current cell): a line number, or a
// range "first-second" whose second number goes to `Second`; what is not a number is asked
// again.
Lecture LitReponse(bool grid, std::string& Second, std::int16_t& TR, std::string& MesRetour) {
  KyDec kd;
  ListSettings& s = List();
  for (;;) {
    if (grid) {
      SaiCelluleChoix(s.RepChoix, TR, MesRetour);
      // The application asked for the grid to be rebuilt: it ends at once, whatever a list the
      // application opened meanwhile left in the one list state (an empty one leaves no line,
      // which would otherwise read as an abandon).
      if (!MesRetour.empty() && !kd.AbandonSaisie()) return Lecture::Refaite;
    } else {
      KySaisie().Sai("NoChoix", s.RepChoix, TR, false, "[]", "B");
    }
    if (kd.AbandonSaisie()) TR = kd.F10();
    // An abandon is taken at once, whatever the field holds: the entry would otherwise end
    // at once again on the same text, for ever.
    if (TR == kd.F10()) return Lecture::Reponse;
    if (TR == kd.F3() || TR == kd.F11()) return Lecture::Recherche;
    const std::size_t dash = s.RepChoix.find('-');
    if (dash != std::string::npos) {
      Second = s.RepChoix.substr(dash + 1);
      s.RepChoix.resize(dash);
    } else {
      Second = s.RepChoix;
    }
    if (!KyNbCh::VerifNum(s.RepChoix, 0)) continue;
    if (!KyNbCh::VerifNum(Second, 0)) continue;
    if (Val(s.RepChoix) == 0) s.RepChoix.clear();
    return Lecture::Reponse;
  }
}

// The search of the lines: the texts searched (as a list, for the message) and the terms in
// capitals, and the line last found.
struct Recherche {
  std::string liste;
  std::vector<std::string> termes;
  std::int32_t dernTrouve = 0;

  bool Vide() const { return liste.empty() || liste == "[]"; }

  // F3: the text typed becomes the search, with the number as shown in the list when it is one.
  void Nouvelle(const std::string& rep) {
    BracketListService ls;
    const std::string first(KyNbCh::FRD(rep));
    liste = ls.Crelist({first});
    termes.assign(1, Upper(first));
    dernTrouve = 0;
    if (rep.empty()) return;
    std::string copy = rep;
    const int nd = KyNbCh::NbDec(copy);
    // FormatNum writes at most nine decimals; a longer number is searched as typed only.
    if (nd <= 9 && KyNbCh::VerifNum(copy, nd)) {
      const std::string shown = TrimStart(KyNbCh::FormatNum(Val(rep), nd, 60, true));
      if (shown != first) {
        ls.AdjQList(liste, shown);
        termes.push_back(Upper(shown));
      }
    }
  }

  // The next line that holds a term becomes the current one; none found is said.
  void Suivante(DataLines& lines, bool surl) {
    ListSettings& s = List();
    const std::int32_t found = Search(lines, termes, dernTrouve);
    if (found != 0) {
      s.RepChoix = Num(found);
      dernTrouve = found;
      AffLigneMat(found, surl, true, false);
      return;
    }
    BracketListService ls;
    std::string text;
    std::string term = liste;
    const std::int32_t n = ls.NbList(term);
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i > 1) text += " Ou ";
      text += "@ " + ls.PreList(term) + " @";
    }
    text += " Non Trouvé"_cp;
    std::string focus;
    KyMessage().Message("Information", "Recherche sur Choix ou Selection", text, focus, 0);
    s.RepChoix = Num(Mat().LigneCour);
  }
};

// The key that ended the answer: the first rule that applies decides. True when the loop ends,
// Fin and Aband then set; false when an answer is read again. `avis`: the notice of the first
// line is shown (up once more on line 1 abandons the list).
bool Touche(std::int16_t TR, bool grid, const std::string& Second, const Recherche& r, bool& avis,
            bool& Fin, bool& Aband) {
  KyDec kd;
  ListSettings& s = List();
  Matrix& m = Mat();
  const bool surl = !grid;
  const std::int32_t cur = m.LigneCour;
  const std::int32_t last = m.NbLigMat;
  if (EstRetour(TR) && cur == 1) {
    if (avis) {
      Fin = true;
      Aband = true;
      HideFirstLineNotice();
      return true;
    }
    avis = true;
    ShowFirstLineNotice();
    return false;
  }
  if (TR == kd.PB() && cur == 1 && avis) {
    AffLigneMat(last, surl, true, false);
    avis = false;
    HideFirstLineNotice();
    return false;
  }
  if (avis) HideFirstLineNotice();
  avis = false;
  if (EstAvance(TR) && cur == last) return false;
  if (TR == kd.FH() || TR == kd.FB()) {
    AffLigneMat(TR == kd.FH() ? cur - 1 : cur + 1, surl, true, false);
    return false;
  }
  if (TR == kd.PH() || TR == kd.PB()) {
    AffLigneMat(LignePageMat(TR == kd.PB() ? "B" : "H"), surl, true, false);
    return false;
  }
  if (TR == kd.F10()) {
    Fin = true;
    Aband = true;
    return true;
  }
  // F4 and F6 are for the selection list's marking; in a choice list they validate the line
  // like Enter, with the same check of the number.
  if ((TR == kd.F4() || TR == kd.F6()) && !grid && s.GenreChoix != "C") return true;
  if (TR == kd.F3() && r.Vide()) return false;
  if (s.RepChoix.empty()) {
    Fin = true;
    Aband = s.GenreChoix == "C";
    return true;
  }
  if (!grid) return IsLine(s.RepChoix) && IsLine(Second);
  if (TR == kd.F12()) {
    if (IsLine(s.RepChoix)) {
      AffLigneMat(static_cast<std::int32_t>(Val(s.RepChoix)), false, true, false);
    } else {
      s.RepChoix.clear();
    }
    return false;
  }
  if (TR == kd.F1()) {
    Fin = true;
    return true;
  }
  return false;
}

}  // namespace

void BoucleChoix(const std::string& L, bool& Fin, bool& Aband, std::string& Second,
                 std::int16_t& TR, std::string& MesRetour) {
  KyDec kd;
  ListSettings& s = List();
  DataLines lines(L);
  Aband = false;
  Recherche r;
  bool avis = false;
  for (;;) {
    const bool grid = s.ModeChoix == "G";
    // Reading, until an answer is accepted or a search key is pressed.
    const Lecture lu = LitReponse(grid, Second, TR, MesRetour);
    if (lu == Lecture::Refaite) {
      Fin = true;
      return;
    }
    if (lu == Lecture::Recherche) {
      if (TR == kd.F3()) r.Nouvelle(s.RepChoix);
      if (!r.Vide()) r.Suivante(lines, !grid);
    }
    if (Touche(TR, grid, Second, r, avis, Fin, Aband)) return;
  }
}

void FinChoix() {
  KyDec kd;
  KySaisie().VideClavierVirtuel();
  DechargeMarques();
  for (const char* name : {"CChoix", "OkChx", "AbandonChx"}) Ctl(name).visible = false;
  ScrollBarHelper::VidePages();
  // Lines given on demand were for this list only.
  List().Source = nullptr;
  List().NbSource = 0;
  Mat().Rangees.clear();
  kd.AbandonSaisie() = false;
  RestoreMainWindow();
  Repaint();
}

void DefilementChoix() {
  const Value v = Ctl("ChoixB").Property("Valeur");
  const auto n = static_cast<std::int32_t>(std::nearbyint(AsDouble(v)));
  ChoixLigneSouris(n, List().ModeChoix != "G", true);
}

void ChoixSouris(std::int16_t Index, float Y) {
  Matrix& m = Mat();
  const auto h = [&](std::int32_t n) -> double { return m.ValidLine(n) ? m.TabLigMat[n].Haut : 0; };
  Control& upper = Ctl("Choix", 0);
  const double t0 = upper.top;
  const double h0 = upper.height;
  std::int32_t n = 0;
  // The walks stop at the last line: a click below the lines finds no line.
  if (Index == 1) {
    n = m.PremLigFen;
    double a = h(n) + m.DecalFen - t0;
    while (static_cast<float>(a) <= h0 && n <= m.NbLigMat) a += h(++n);
    a = h(n);
    while (static_cast<float>(a) < Y && n <= m.NbLigMat) a += h(++n);
  } else if (Index == 0) {
    if (Y <= static_cast<float>(m.DecalFen - t0)) {
      n = m.PremLigFen - 1;
    } else {
      n = m.PremLigFen;
      double a = h(n) + m.DecalFen - t0;
      while (static_cast<float>(a) < Y && n <= m.NbLigMat) a += h(++n);
    }
  }
  ChoixLigneSouris(n, List().ModeChoix != "G", false);
}

void BoutonChoix(const std::string& B, bool V) {
  KyDec kd;
  KySaisie ks;
  ListSettings& s = List();
  if (B != "Ok") {
    ks.ClavierVirtuelToucheFonction(kd.F10());
  } else if (s.GenreChoix == "S") {
    if (!V) ks.ClavierVirtuel("0", kd.CR(), true);
  } else if (s.ModeChoix != "G" || V) {
    ks.ClavierVirtuel(s.RepChoix, kd.F12(), true);
  } else {
    ks.ClavierVirtuelToucheFonction(kd.F1());
  }
}

}  // namespace ky::choice

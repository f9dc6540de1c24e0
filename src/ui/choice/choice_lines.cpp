// The current line: how a line becomes current and how the window of lines moves to show it
// (one line at a time at the edges, by half a window or a whole window on jumps), the lines a
// page key leads to, the selection marks beside the selected lines, and lines picked with the
// mouse or the scroll bar.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shared/context/KyDec.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {

void AffLigneMat(std::int32_t N, bool Surl, bool Champ, bool SansBarre) {
  Matrix& m = Mat();
  ListSettings& s = List();
  // A line outside the list is never made current (a stale number or a stray click).
  if (!m.ValidLine(N)) return;
  if (Champ) s.RepChoix = Num(N);
  if (N < m.PremLigFen || N > m.DernLigFen) {
    const float half = m.HautFen / 2;
    const double M = static_cast<double>(static_cast<std::int64_t>(std::nearbyint(m.HautFen)) / 2);
    if (N > m.DernLigFen) {
      if (N == m.DernLigFen + 1 && m.LigneCourPrec == m.DernLigFen) {
        m.DernLigFen = N;  // one line down from the last visible line
      } else {
        const float h = BasLigne(N) > M ? half : m.HautFen;
        m.DernLigFen = LigneApres(N, h);
        // The last line the caller asks for (the window of a list shown again) ends the window
        // only when the line jumped to stays in it: a jump further down shows that line.
        if (m.ValidLine(s.DLigneAff) && s.DLigneAff >= N &&
            LigneAvant(s.DLigneAff, m.HautFen) <= N) {
          m.DernLigFen = s.DLigneAff;
        }
      }
      m.PremLigFen = LigneAvant(m.DernLigFen, m.HautFen);
      if (static_cast<float>(HautLignes(m.PremLigFen, m.DernLigFen)) > m.HautFen) {
        if (m.PremLigFen < N) {
          ++m.PremLigFen;
        } else {
          --m.DernLigFen;
        }
      }
    } else {
      if (N == m.PremLigFen - 1 && m.LigneCourPrec == m.PremLigFen) {
        m.PremLigFen = N;  // one line up from the first visible line
      } else {
        const float h = m.HautFen - BasLigne(N) > M ? half : m.HautFen;
        m.PremLigFen = LigneAvant(N, h);
      }
      m.DernLigFen = LigneApres(m.PremLigFen, m.HautFen);
      if (static_cast<float>(HautLignes(m.PremLigFen, m.DernLigFen)) > m.HautFen) {
        if (m.DernLigFen > N) {
          --m.DernLigFen;
        } else {
          ++m.PremLigFen;
        }
      }
    }
    AffPageMat();
  }
  m.LigneCour = N;
  if (!SansBarre) Ctl("ChoixB").SetProperty("Valeur", std::int64_t{N});
  float y = 0;
  std::int16_t i = 0;
  PosLigneMat(N, y, i);
  const LigMat& line = m.TabLigMat[N];
  Control& plain = Ctl("SelectImage");
  Control& marked = Ctl("SelectSPImage");
  Control& image = line.Sel ? marked : plain;
  (line.Sel ? plain : marked).visible = false;
  image.top = y + MilieuBoite(line.Haut, m.HautSel);
  image.visible = true;
  if (Surl) {
    Control& bar0 = Ctl("SurSel", 0);
    Control& bar1 = Ctl("SurSel", 1);
    bar0.visible = false;
    bar1.visible = false;
    Control& bar = i == 1 ? bar1 : bar0;
    bar.top = y - Ctl("Choix", i).top;
    bar.height = line.Haut;
    bar.visible = true;
  }
  m.LigneCourPrec = m.LigneCour;
}

std::int32_t LignePageMat(const std::string& S) {
  Matrix& m = Mat();
  if (S == "B") return std::min(LigneApres(m.LigneCour, m.HautFen), m.NbLigMat);
  return std::max<std::int32_t>(1, LigneAvant(m.LigneCour, m.HautFen));
}

void AffMarquesSel() {
  Matrix& m = Mat();
  Control& w = MainWin();
  for (std::int32_t k = 1; k <= m.NbMarques; ++k) {
    if (ControlRef mark = w.Find("SP", k)) mark->visible = false;
  }
  std::int32_t k = 1;
  const std::int32_t from = std::max<std::int32_t>(m.PremLigFen - 1, 1);
  const std::int32_t to = std::min<std::int32_t>(m.DernLigFen + 1, m.NbLigMat);
  for (std::int32_t n = from; n <= to; ++n) {
    if (!m.TabLigMat[n].Sel) continue;
    if (k > m.NbMarques) {
      w.Load("SP", m.NbMarques + 1);
      ++m.NbMarques;
    }
    ControlRef mark = w.Find("SP", k);
    if (!mark) break;
    float y = 0;
    std::int16_t i = 0;
    PosLigneMat(n, y, i);
    mark->top = y + MilieuBoite(m.TabLigMat[n].Haut, m.HautSel);
    mark->visible = true;
    ++k;
  }
}

void DechargeMarques() {
  Matrix& m = Mat();
  Control& w = MainWin();
  for (std::int32_t k = 1; k <= m.NbMarques; ++k) w.Unload("SP", k);
  m.NbMarques = 0;
}

void ChoixLigneSouris(std::int32_t N, bool Surl, bool Defil) {
  Matrix& m = Mat();
  ListSettings& s = List();
  // A click beside the lines picks nothing.
  if (!m.ValidLine(N)) return;
  const double v = std::strtod(s.RepChoix.c_str(), nullptr);
  const bool other = v != N;
  const bool act = (s.GenreChoix == "C" && other) || (s.GenreChoix == "S" && other && Defil) ||
                   (s.GenreChoix == "S" && !Defil);
  if (!act) return;
  s.RepChoix = Num(N);
  if (s.GenreChoix == "S" && !Defil) InverseSelPlage(N, N);
  AffLigneMat(N, Surl, true, Defil);
  KySaisie ks;
  KyDec kd;
  if (Surl) {
    ks.ClavierVirtuel(s.RepChoix, 0, true);
  } else {
    // In a grid the number goes into the cell being edited followed by F12, which the cell
    // turns into a move to that line (the entry engine never keeps a control byte typed into a
    // field, so the number cannot carry a marker of its own).
    ks.ClavierVirtuel(s.RepChoix, kd.F12(), true);
  }
}

}  // namespace ky::choice

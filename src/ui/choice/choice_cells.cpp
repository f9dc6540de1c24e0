// The application's access to single cells of the list on screen: a column found by its title,
// a cell read, the place of a cell's text inside its page picture, a cell written, and the
// written cells redrawn over the stored page images each time the window is shown.
#include <algorithm>
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {}  // namespace

std::int16_t RechNoColMat(const std::string& T) {
  Matrix& m = Mat();
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) {
    if (TrimBlanks(m.TabColMat[c].Titre) == T) return static_cast<std::int16_t>(c);
  }
  KyAno().AnoCom("<@" + T + "@> Non Trouvée"_cp, "RechNoColMat");
}

std::string LireCelMat(std::int32_t N, std::int32_t C) {
  Matrix& m = Mat();
  if (!m.ValidLine(N) || !m.ValidCol(C)) return {};
  return TrimBlanks(m.Cel(N, C));
}

void PosCelMat(const std::string& NomCol, std::int32_t N, std::int16_t& C, std::string& Contenu,
               float& Y, float& X, float& L, std::int16_t& I) {
  KyDec kd;
  KySaisie ks;
  Matrix& m = Mat();
  if (!NomCol.empty()) C = RechNoColMat(NomCol);
  Contenu = LireCelMat(N, C);
  float unused = 0;
  PosLigneMat(N, unused, I);
  if (!m.ValidLine(N) || !m.ValidCol(C)) {
    X = Y = L = 0;
    return;
  }
  const ColMat& col = m.TabColMat[C];
  const LigMat& line = m.TabLigMat[N];
  X = col.GaucheCel + 7.0f * kd.TPx();
  L = col.LargAff - 9.0f * kd.TPx();
  Y = static_cast<float>(line.HautPage + MilieuBoite(line.Haut, ks.HauteurTexte()));
}

void EcrireCelMat(std::int32_t N, std::int32_t C, const std::string& M) {
  Matrix& m = Mat();
  if (!m.ValidLine(N) || !m.ValidCol(C)) return;
  if (m.PagesFaites) {  // the first value drawn stays for a page drawn again
    m.CelDessin.emplace(static_cast<std::size_t>(N) * static_cast<std::size_t>(m.NbColMat + 1) +
                            static_cast<std::size_t>(C),
                        m.Cel(N, C));
    m.HautDessin.emplace(N, m.TabLigMat[N].Haut);
  }
  AffecteCelMat(N, C, M, false);
  m.TabLigMat[N].ColModif = static_cast<std::int16_t>(C);
}

void AffCelModifMat() {
  KyDec kd;
  KySaisie ks;
  Matrix& m = Mat();
  // The entry engine draws into the page pictures for a while; the surface always comes back.
  struct Restore {
    ObjectRef saved = KyDec().KyF();
    ~Restore() { KyDec().KyF() = saved; }
  } restore;
  const std::int32_t from = std::max<std::int32_t>(m.PremLigFen, 1);
  const std::int32_t to = std::min(m.DernLigFen, m.NbLigMat);
  for (std::int32_t n = from; n <= to; ++n) {
    std::int16_t c = m.TabLigMat[n].ColModif;
    if (c == 0) continue;
    std::string contenu;
    float y = 0, x = 0, l = 0;
    std::int16_t i = 0;
    PosCelMat("", n, c, contenu, y, x, l, i);
    ObjectRef picture = MainWin().Find("Choix", i);
    kd.KyF() = picture;
    ks.EffaceZoneSaisie(y, x - 2.0f * kd.TPx(), l, -1, picture);
    // A value wider than its column is written whole over the cells to its right, but never
    // past the picture's edge: a wider text would make the entry engine grow and move the
    // page picture, breaking the layout of the list.
    const double room = picture ? static_cast<Control&>(*picture).ScaleWidth() - x - kd.TPx() : 0;
    const auto fits = static_cast<std::size_t>(std::max(0.0, room) / ks.LargeurTexte("T"));
    if (contenu.size() > fits) contenu.resize(fits);
    if (!contenu.empty()) {
      ks.AfficheT(static_cast<std::int32_t>(std::nearbyint(y)), x, "N", contenu);
    }
  }
}

}  // namespace ky::choice

// Grid mode: one column of the list, named by NomCol, is typed into line by line; the
// application takes part through its procedures called by name on KyDec.DllApl: ProcAv before a
// cell is edited, ProcAp after it, which may refuse the value, ask for the list to be rebuilt or
// act on the function keys.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {

constexpr char kLineJump = '\x01';  // in front of a line number typed with F12 or by a click

// What was typed into a cell when a side arrow ended it to move the grid sideways: given back to
// the same cell's next edit, which goes on from it (the application has not seen it yet).
struct EnCours {
  std::int32_t line = 0;
  std::int16_t col = 0;
  std::string text;
};
EnCours& Tape() {
  static EnCours e;
  return e;
}

}  // namespace

void SaiCelluleChoix(std::string& RepChoix, std::int16_t& TR, std::string& MesRetour) {
  KyDec kd;
  KySaisie ks;
  ListSettings& s = List();
  Matrix& m = Mat();
  const std::int32_t line = m.LigneCour;

  std::int16_t c = 0;
  std::string v;
  float y = 0, x = 0, w = 0;
  std::int16_t i = 0;
  PosCelMat(s.NomCol, line, c, v, y, x, w, i);
  // The cell typed into is on the screen, however wide the list, save when a side arrow has
  // just moved the grid away from it.
  EnCours& tape = Tape();
  const bool defile = tape.line == line && tape.col == c;
  if (!defile) MontreColonneMat(c);
  const double n = std::strtod(RepChoix.c_str(), nullptr);

  if (!s.ProcAv.empty()) {
    std::vector<Value> args{n, v, std::int64_t{TR}};
    std::vector<Value> written;
    CallByNameV(kd.DllApl(), s.ProcAv, args, &written);
    v = AsText(written[1]);
    TR = static_cast<std::int16_t>(AsLong(written[2]));
  }
  const std::string before = v;
  EcrireCelMat(line, c, v);
  if (defile) v = tape.text;
  tape = EnCours{};

  ObjectRef picture = MainWin().Find("Choix", i);
  Control& frame = Ctl("CChoix");
  // The cell's column on the screen (the pages may be moved sideways, not the fixed columns)
  // bounds what is shown of it.
  const double decal = m.TabColMat[c].Fixe ? 0.0 : m.DecalX;
  {
    // The side arrows at the cell's edges move the grid sideways.
    EdgeArrowsEndField fleches;
    ks.ModDT(v, "A", y, static_cast<std::int16_t>(ks.ColWin(x - static_cast<float>(decal))), x,
             static_cast<std::int16_t>(ks.ColWin(w)), TR,
             static_cast<std::int32_t>(std::nearbyint(w)), 0, "F", nullptr, "[]", "B", picture,
             static_cast<float>(frame.left + kd.TPx() - decal),
             static_cast<float>(frame.top + kd.TPy()));
  }
  if (TR == kd.FG() || TR == kd.FD()) {
    DefileColonnesMat(c, TR == kd.FD() ? 1 : -1);
    tape = EnCours{line, c, v};
    TR = 0;  // the same cell is edited again, from what was typed
    return;
  }
  if (TR == kd.F12()) v.insert(v.begin(), kLineJump);
  if (TR == kd.CR()) TR = kd.FB();
  MesRetour.clear();

  if (!v.empty() && v.front() == kLineJump) {
    AffCelModifMat();
    RepChoix = v.substr(1);
    TR = kd.F12();
    return;
  }
  if (TR == kd.F3()) {
    ks.EffaceZoneSaisie(y, x - 2.0f * kd.TPx(), w, -1, picture);
    RepChoix = v;
    return;
  }
  const std::string_view typed = KyNbCh::FRD(v);
  const bool call = typed != KyNbCh::FRD(before) || typed.empty() || TR == kd.F2() ||
                    (TR >= kd.F4() && TR <= kd.F10());
  if (!call) return;

  std::vector<Value> args{n, v, std::int64_t{TR}, std::int64_t{m.DernLigFen}};
  std::vector<Value> written;
  CallByNameV(kd.DllApl(), s.ProcAp, args, &written);
  v = AsText(written[1]);
  TR = static_cast<std::int16_t>(AsLong(written[2]));
  m.DernLigFen = static_cast<std::int32_t>(AsLong(written[3]));

  if (TR == kTrReSaisie) {
    TR = 0;  // the value is dropped: the same cell is edited again
    return;
  }
  if (EstReCalcul(TR)) {
    MesRetour = TR == kTrReCalcul ? "ReCalcul" : "ReCalculAvecRed";
    TR = kd.F1();
    return;
  }
  if (TR == kd.F1()) return;
  EcrireCelMat(line, c, v);
  AffCelModifMat();
}

}  // namespace ky::choice

// List display and coloured messages: a block of lines centred on the surface, in a raised grey
// box or without one; lines of coloured segments measured and written one after another; a
// marked-up message block.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/control.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_numbers.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_surface.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

// One segment of a coloured message list.
struct Segment {
  // The size code stays empty when the segment has only colour and text; sized tells that case
  // apart from a code that was given.
  std::string colour, text, size;
  bool sized = false;
};

// Works on its own copy because PremList takes each element off the list it reads. Every element
// is itself a list, opened the same way: colour, then text, and a third element only if one is
// left.
std::vector<Segment> Segments(std::string lm) {
  BracketListService lists;
  std::vector<Segment> out;
  std::string e;
  while (lists.NbListe(lm) > 0) {
    lists.PremList(lm, e);
    Segment s;
    lists.PremList(e, s.colour);
    lists.PremList(e, s.text);
    if (lists.NbListe(e) > 0) {
      lists.PremList(e, s.size);
      s.sized = true;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Runs f with the surface's font scaled for the segment, and puts the size back.
template <class F>
void WithSize(const Segment& s, F f) {
  const ObjectRef surface = entry::EntrySurface();
  // The factor applies to the size found here, not to a fixed one: with a font of 10, code "S"
  // draws at 14 and the next segment starts from 10 again.
  const float s0 = entry::FontSize(surface);
  if (s.sized) entry::SetFontSize(surface, KySaisie::TailleMesCoul(s.size) * s0);
  f();
  entry::SetFontSize(surface, s0);
}

// The engine's own message object, kept for the process.
KyMessage& Messages() {
  static const std::shared_ptr<KyMessage> m = std::make_shared<KyMessage>();
  return *m;
}

}  // namespace

void KySaisie::AffBloc(const std::string& C, std::string& L, const std::string& E, bool EffAv,
                       bool Agrand, bool MesCoul) {
  KyDec kd;
  std::int32_t p = 0;
  // p is the 1-based position of the first wrong character, so p - 1 characters are shown as
  // correct and the rest as incorrect.
  if (!IsWellFormedList(L, &p)) {
    // "1er", then "2ème", "3ème"...
    KyAno().AnoCom("Erreur de Syntaxe Liste : @ "_cp +
                       (p == 1 ? std::string("1er") : std::to_string(p) + "ème"_cp) +
                       " Caractère :@"_cp + L.substr(0, static_cast<std::size_t>(p - 1)) +
                       "@ ** Correct jusque là ** @"_cp +
                       L.substr(std::min(static_cast<std::size_t>(p - 1), L.size())) +
                       "@** Incorrect à partir de là **@"_cp,
                   "AffBloc");
  }
  BracketListService lists;
  std::vector<std::string> lines;
  std::int32_t w = 0;
  while (lists.NbListe(L) > 0) {
    std::string line;
    lists.PremList(L, line);
    const std::string trimmed = TrimBlanksEnd(line);
    // Trailing blanks don't count in the width, so they don't push the block off centre; the line
    // itself is kept and drawn with them.
    const std::int32_t width =
        MesCoul ? LongMesCoul(trimmed) : entry::RoundLong(LargeurTexte(trimmed));
    w = std::max(w, width);
    lines.push_back(std::move(line));
  }
  const auto n = static_cast<std::int32_t>(lines.size());
  const std::int32_t g = E == "N" ? 0 : entry::RoundLong(WinCol(4));
  std::int32_t r = 0;
  // Either way r is the line just above the block: text goes on lines r + 1 to r + n.
  if (Agrand) {
    r = EspaceFeuille(w + g, entry::RoundLong(WinLigne(static_cast<float>(n + 4))));
  } else {
    PosAff(r);
  }
  const ObjectRef s = entry::EntrySurface();
  // One left edge for the whole block, set by its widest line: on a surface 9000 wide with w =
  // 3000, every line starts at 3000.
  const auto x0 = static_cast<float>(entry::IntDiv(entry::ScaleWidth(s) - w, 2));
  const double top = static_cast<double>(WinLigne(static_cast<float>(r + 1))) - 4.0 * kd.TPy();
  if (EffAv) {
    EffaceLignes(static_cast<std::int16_t>(r + 1), static_cast<std::int16_t>(r + n));
    // Starts at top, a little above line r + 1, so the strip over the first line is cleared too.
    entry::RectangleCouleur(s, 0, top, entry::ScaleWidth(s),
                            WinLigne(static_cast<float>(r + n + 1)), entry::BackColor(s));
  }
  // Drawn before the text, which would otherwise be covered by the box.
  if (E != "N") {
    entry::Rectangle3D(s, kd.GrisTresClair(), top, x0 - WinCol(1), WinCol(2) + w,
                       WinLigne(static_cast<float>(n)));
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (MesCoul) {
      // EffAv is false here because erasing the line would wipe the box just drawn, and x0 is
      // passed so that the line isn't centred on its own.
      AffMesCoul(r + i, line, false, x0);
    } else {
      AfficheColT(r + i, x0, C, line);
    }
  }
}

void KySaisie::AffMesCoul(std::int32_t L, std::string LM, bool EffAv, float C) {
  if (EffAv) EffaceLigne(static_cast<std::int16_t>(L), 1);
  const double x = C == -1 ? static_cast<double>(entry::IntDiv(
                                 entry::ScaleWidth(entry::EntrySurface()) - LongMesCoul(LM), 2))
                           : static_cast<double>(C);
  // The position is set once; each segment then continues where the one before ended.
  AffPosT(entry::RoundLong(WinLigne(static_cast<float>(L))), entry::RoundLong(x));
  for (const Segment& s : Segments(LM)) {
    WithSize(s, [&] { Aff(s.colour, s.text); });
  }
}

// An unknown or empty code gives 1, the surface's normal size.
float KySaisie::TailleMesCoul(const std::string& A) {
  if (A == "G") return 2.0f;
  if (A == "S") return 1.4f;
  if (A == "L") return 1.1f;
  return 1.0f;
}

std::int32_t KySaisie::LongMesCoul(std::string LM) {
  std::int32_t w = 0;
  for (const Segment& s : Segments(LM)) {
    // Measured at the size the segment is drawn with, and rounded to a whole number after each
    // one.
    WithSize(s, [&] { w = entry::RoundLong(LargeurTexte(s.text) + w); });
  }
  return w;
}

void KySaisie::AfficheBlocMes(const std::string& M, std::int32_t L) {
  const ObjectRef s = entry::EntrySurface();
  const bool bold = entry::FontBold(s);
  entry::SetFontBold(s, false);
  AffPos(L - 1, 1);
  // If the surface isn't a Control no message is drawn, but the output position has still moved
  // and the bold setting is still put back.
  if (auto* c = dynamic_cast<Control*>(s.get())) {
    std::int32_t n = L;
    Messages().AfficheBlocMessage(*c, M, n);
  }
  entry::SetFontBold(s, bold);
}

}  // namespace ky

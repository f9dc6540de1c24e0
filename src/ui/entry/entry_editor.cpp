// The line editor of one field: draws the value in the field's window, shows the caret under the
// current character, reads one key at a time and applies it, and returns with the key that ends
// the field. It knows three value kinds: dates ("D"), yes/no answers ("B"), anything else.
#include <algorithm>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

constexpr char kNeverDrawn = '\x01';  // a value starting with it is never drawn by the editor
constexpr char kCutMarker = '\x16';   // ends a value too long for its field
constexpr char kBullet = '\x95';      // "•": one per character of a hidden value

// A byte that may be stored in a field: control bytes never are.
bool Storable(unsigned char c) { return c >= 32 && c != 127; }

// The position shown beside "Curseur": three digits; a long field's positions from 1000 on
// are shown in full rather than ending the application.
std::string CaretNumber(int p) {
  return p <= 999 ? KyNbCh::FZeroDev(p, 3) : KyNbCh::TexteNbEntier(p).substr(1);
}

// Runs f with the entry surface replaced by `subst` when there is one.
template <class F>
void OnSurface(const ObjectRef& subst, F f) {
  if (!subst) {
    f();
    return;
  }
  KyDec kd;
  ObjectRef saved = kd.KyF();
  kd.KyF() = subst;
  struct Back {
    ObjectRef& slot;
    ObjectRef saved;
    ~Back() { slot = saved; }
  } back{kd.KyF(), saved};
  f();
}

// One call of the editor.
class LineEditor {
 public:
  LineEditor(KySaisie& ks, float lt, int c, float ct, float lzt, float czt, const std::string& tv,
             std::string& ch, std::int16_t& tr, const std::string& ims, const std::string& coul,
             const ObjectRef& subst, float caret_x, float caret_y)
      : ks_(ks),
        lt_(lt),
        c_(c),
        ct_(ct),
        lzt_(lzt),
        czt_(czt),
        tv_(tv),
        ch_(ch),
        tr_(tr),
        ims_(ims),
        coul_(coul),
        subst_(subst),
        caret_x_(caret_x),
        caret_y_(caret_y) {}

  void Run(int lcm, std::int16_t& col);

 private:
  bool Clears() const { return ims_ != "E" && ims_ != "P"; }
  std::string Shown() const {
    if (ims_ == "I") return std::string(TrimBlanks(ch_).size(), kBullet);
    return ch_;
  }
  void EraseBox(std::int32_t colour) {
    OnSurface(subst_, [&] { ks_.EffaceZoneSaisie(lt_, czt_, lzt_, colour); });
  }
  void Draw();
  // The text drawn for `text` at the value's place: blanks that pad it past its box (or past the
  // surface's right edge) are left out, so that they neither wipe what stands to the right of
  // the box nor widen the surface at each pass.
  std::string Fitted(std::string text) const;
  // The status line "Curseur nnn" on the surface's last line, centred on a whole cell; it is
  // erased first only when its length or its place changes. When the surface grew since it was
  // drawn, the line stands elsewhere: the copy left at the old place is taken away first.
  void DrawStatus();
  enum class Coupe { Aucune, ApresRefus, AuBlanc };
  std::vector<std::string> StatusLines(const std::string& refus, const std::string& caret,
                                       double room, Coupe coupe);
  void ShowCaretAndRead(std::string& r, std::int16_t& code);
  void ApplyChar(const std::string& r);
  void ApplyKey(int k);
  void WordRight();
  void WordLeft();
  char At(int q) const { return ch_[static_cast<std::size_t>(q - 1)]; }
  bool Word(int q) const { return ks_.FnMot(static_cast<unsigned char>(At(q))); }

  KySaisie& ks_;
  float lt_;
  int c_;
  float ct_, lzt_, czt_;
  const std::string& tv_;
  std::string& ch_;
  std::int16_t& tr_;
  const std::string& ims_;
  const std::string& coul_;
  const ObjectRef& subst_;
  float caret_x_, caret_y_;
  int lmax_ = 0, colmax_ = 0, width_ = 0, off_ = 0, p_ = 1, u_ = 0;
  bool first_ = true, finished_ = false;
  bool past_end_ = false;           // the last position was just written: the caret stands past it
  std::size_t status_length_ = 11;  // "Curseur 001"
};

void LineEditor::Run(int lcm, std::int16_t& col) {
  KyDec kd;
  auto& st = entry::EntryState();
  tr_ = 0;
  if (ims_ == "Infini") {
    lmax_ = 1000;
    colmax_ = std::min(c_ + 1000, static_cast<int>(ks_.NbCol()));
  } else {
    lmax_ = std::max(lcm, 0);
    colmax_ = ks_.NbCol();
  }
  ch_ = TrimEnd(ch_);
  u_ = static_cast<int>(ch_.size());
  if (col > lmax_) col = static_cast<std::int16_t>(lmax_);
  if (u_ > lmax_) {
    // Too long for the field: cut, with a marker in the last place. A field of no length keeps
    // nothing.
    ch_ =
        lmax_ > 0 ? ch_.substr(0, static_cast<std::size_t>(lmax_ - 1)) + kCutMarker : std::string();
    u_ = lmax_;
  }
  ch_ = FitLeft(ch_, lmax_);
  width_ = c_ + lmax_ - 1 > colmax_ ? colmax_ + 1 - c_ : lmax_;
  if (width_ < 0) width_ = 0;
  off_ = 0;
  first_ = true;
  finished_ = lmax_ == 0;
  if (ims_ == "V" || ims_ == "R") {
    p_ = std::min(u_ + 1, lmax_);
  } else if (ims_ == "E") {
    p_ = std::max<int>(col, 1);
  } else {
    p_ = 1;
  }
  if (p_ < 1) p_ = 1;

  while (!finished_) {
    // Keep the caret inside the window of the field.
    if (c_ + p_ - 1 - off_ > colmax_) {
      off_ = c_ + p_ - (colmax_ + 1);
    } else if (p_ - 1 - off_ < 0) {
      off_ = c_ + p_ - 1 > colmax_ ? c_ + p_ - (colmax_ + 1) : 0;
    }
    DrawStatus();
    if (!subst_) entry::KeepLineVisible(lt_);
    Draw();
    if (tv_ == "D" && (p_ == 3 || p_ == 6)) {
      ApplyChar("/");  // the date separators come by themselves
    } else {
      std::string r;
      std::int16_t code = 0;
      ShowCaretAndRead(r, code);
      entry::HideCaret();
      st.CaretVisible = false;
      if (kd.AbandonSaisie()) return;  // the value stays as it is, not drawn again
      if (code == 0) {
        ApplyChar(r);
      } else {
        ApplyKey(code);
      }
    }
    // Keys replayed from the virtual keyboard never use up the first-key state.
    first_ = kd.ClavierAuto();
  }

  if (ims_ != "I" && (ch_.empty() || ch_[0] != kNeverDrawn)) {
    EraseBox(coul_ != "B" ? kd.Blanc() : -1);
    OnSurface(subst_, [&] {
      ks_.AfficheT(entry::RoundLong(lt_), ct_, "N",
                   Fitted(ch_.substr(0, static_cast<std::size_t>(width_))));
    });
  }
  ch_ = TrimEnd(ch_);
  col = static_cast<std::int16_t>(p_);
  ++st.SaisiesFinies;
}

// The status on one line, or on two cut where it reads best within `room` twips: after the
// refusal (the " - Curseur" part alone on the caret's line), or else at the last blank that lets
// the first line fit; the " - Curseur" part is never cut. Empty when two lines do not hold it.
std::vector<std::string> LineEditor::StatusLines(const std::string& refus, const std::string& caret,
                                                 double room, Coupe coupe) {
  const std::string whole = refus.empty() ? caret : refus + " - " + caret;
  const std::string tail = "- " + caret;
  auto fits = [&](const std::string& t) { return ks_.LargeurTexte(t) <= room; };
  switch (coupe) {
    case Coupe::Aucune:
      if (fits(whole)) return {whole};
      return {};
    case Coupe::ApresRefus:
      if (!refus.empty() && fits(refus) && fits(tail)) return {refus, tail};
      return {};
    case Coupe::AuBlanc:
      for (std::size_t at = refus.rfind(' '); !refus.empty() && at != std::string::npos && at > 0;
           at = refus.rfind(' ', at - 1)) {
        const std::string first = refus.substr(0, at);
        const std::string second = refus.substr(at + 1) + " " + tail;
        if (fits(first)) {
          if (fits(second)) return {first, second};
          break;  // a shorter first line only makes the second longer
        }
      }
      return {};
  }
  return {};
}

void LineEditor::DrawStatus() {
  KyDec kd;
  auto& st = entry::EntryState();
  const ObjectRef s = entry::EntrySurface();
  const std::string caret = "Curseur " + CaretNumber(p_);
  const std::int32_t line = ks_.NbLigne() - 1;
  // The status stays inside the surface as it is laid out and never moves it: a refusal wider
  // than the surface is given the room free at its right (the surface grows into it, its left
  // edge and everything drawn on it staying), or else is wrapped onto the line above the
  // caret's (the bottom message line), which is given back what it showed once the refusal
  // goes, unless something else was drawn there since. The wrapped line keeps the surface's
  // first cell free, as a line erased from its first column leaves it.
  const double cell = ks_.WinCol(1);
  const double room = std::min(entry::ScaleWidth(s), entry::ShownWidth(s));
  const double margins = entry::OuterWidth(s) - entry::ScaleWidth(s);
  const double most =
      entry::ScaleWidth(s) > entry::ShownWidth(s)
          ? room
          : std::max(room, entry::WindowScaleWidth() - entry::SurfaceLeft(s) - margins);
  // A message shown under a field on the line above since the last field was left goes with this
  // refusal: it is not covered, and the refusal stays on one line as it comes.
  const bool libre =
      line > 1 && std::none_of(st.MessagesSous.begin(), st.MessagesSous.end(), [&](const auto& m) {
        return m.surface == s.get() && m.ligne == line - 1 && m.saisies == st.SaisiesFinies;
      });
  std::vector<std::string> lines;
  for (Coupe coupe : {Coupe::Aucune, Coupe::ApresRefus, Coupe::AuBlanc}) {
    if (coupe != Coupe::Aucune && !libre) break;
    const double free = coupe == Coupe::Aucune ? 0 : cell;
    lines = StatusLines(st.RefusSaisie, caret, room - free, coupe);
    if (!lines.empty()) break;
    // The narrowest growth that holds it, a cell at a time.
    double wanted = 0;
    for (double w = most; w > room && !StatusLines(st.RefusSaisie, caret, w - free, coupe).empty();
         w -= cell) {
      wanted = w;
    }
    if (wanted > room) {
      ks_.ElargitFeuille(static_cast<float>(wanted - ks_.WinCol(4)));
      lines = StatusLines(st.RefusSaisie, caret,
                          std::min(entry::ScaleWidth(s), entry::ShownWidth(s)) - free, coupe);
      if (!lines.empty()) break;
    }
  }
  // Too long for two lines of the widest surface the window holds: on one line, as it comes.
  if (lines.empty()) {
    lines = {st.RefusSaisie.empty() ? caret : st.RefusSaisie + " - " + caret};
  }
  const std::string status = lines.back();
  auto centred = [&](const std::string& text) {
    std::int64_t c =
        std::max<std::int64_t>(entry::IntDiv(entry::ShownWidth(s) - ks_.LargeurTexte(text), 2), 0);
    return static_cast<float>(c - c % metrics::kTwipsPerColumn);
  };
  if (st.StatutSurface == s.get()) {
    for (const auto& l : st.StatutLignes) {
      const double y = ks_.WinLigne(static_cast<float>(l.ligne));
      if (entry::ShowsText(s, l.x, y, l.texte)) entry::RestoreLine(s, l.avant, y);
    }
  }
  st.StatutSurface = s.get();
  st.StatutLignes.clear();
  for (std::int32_t k = 0; k + 1 < static_cast<std::int32_t>(lines.size()); ++k) {
    const std::int32_t l = line - static_cast<std::int32_t>(lines.size()) + 1 + k;
    const std::string& text = lines[static_cast<std::size_t>(k)];
    const double y = ks_.WinLigne(static_cast<float>(l));
    const float at = std::max(centred(text), ks_.WinCol(1));
    st.StatutLignes.push_back({l, at, text, entry::SaveLine(s, y)});
    ks_.EffaceLigne(static_cast<std::int16_t>(l), 1);
    ks_.AfficheColT(l, at, "N", text);
  }
  // On a whole cell, as AfficheCentre draws it below: a surface widened by one cell (a text right
  // of a field running past its edge) leaves the line where it stood.
  const float x = centred(status);
  // Drawn elsewhere before (another surface, line or centre), the line is erased whole: a copy
  // of it may stand there, drawn by another screen and restored with this one's image.
  const bool moved = st.CurseurSurface != s.get() || st.CurseurLigne != line || st.CurseurX != x;
  if (st.CurseurSurface == s.get() && (st.CurseurLigne != line || st.CurseurX != x)) {
    const double y = ks_.WinLigne(static_cast<float>(st.CurseurLigne));
    if (entry::ShowsText(s, st.CurseurX, y, st.CurseurTexte)) {
      std::int32_t around = -1;
      entry::Efface(s, st.CurseurX, y, st.CurseurX + ks_.LargeurTexte(st.CurseurTexte),
                    y + ks_.HauteurTexte() - kd.TPy(), around);
    }
  }
  ks_.AfficheCentre(line, "N", status, moved || status.size() != status_length_, nullptr, true);
  status_length_ = status.size();
  st.CurseurSurface = s.get();
  st.CurseurLigne = line;
  st.CurseurX = x;
  st.CurseurTexte = status;
}

std::string LineEditor::Fitted(std::string text) const {
  double right = czt_ + lzt_;
  OnSurface(subst_, [&] {
    right = std::min(right, entry::ScaleWidth(entry::EntrySurface()) - KyDec().TPx());
  });
  while (!text.empty() && text.back() == ' ' && ct_ + ks_.LargeurTexte(text) > right) {
    text.pop_back();
  }
  return text;
}

void LineEditor::Draw() {
  if (!ch_.empty() && ch_[0] == kNeverDrawn) return;
  const std::string shown = Shown();
  const std::size_t from = std::min(static_cast<std::size_t>(off_), shown.size());
  const std::string window = Fitted(shown.substr(from, static_cast<std::size_t>(width_)));
  EraseBox(-1);
  OnSurface(subst_, [&] { ks_.AfficheT(entry::RoundLong(lt_), ct_, coul_, window); });
}

void LineEditor::ShowCaretAndRead(std::string& r, std::int16_t& code) {
  auto& st = entry::EntryState();
  // The character Ctrl+R hands back: the one left of the caret, or under it at position 1.
  r = std::string(1, p_ > 1 ? At(p_ - 1) : At(p_));
  const std::string shown = Shown();
  const std::size_t from = std::min(static_cast<std::size_t>(off_), shown.size());
  const std::size_t left = static_cast<std::size_t>(std::max(p_ - 1 - off_, 0));
  double x = ct_ + ks_.LargeurTexte(shown.substr(from, left));
  double y = lt_;
  st.PosCaretX = entry::RoundLong(x);
  st.PosCaretY = entry::RoundLong(lt_ + 0.85 * ks_.HauteurTexte());
  if (subst_) {
    x += entry::SurfaceLeft(subst_) + caret_x_;
    y += entry::SurfaceTop(subst_) + caret_y_;
  }
  const char under = At(p_) == ' ' ? 'A' : At(p_);
  st.DernierCaretX = st.PosCaretX;
  st.CaretVisible = true;
  entry::PlaceCaret(x, y, ks_.LargeurTexte(std::string(1, under)), st.ModeInsertion, true);
  st.CaractereRepete = false;
  ks_.Saisie(r, code);
  // A character repeated by Ctrl+R edits the value: it never replaces the value proposed.
  if (code == 0 && st.CaractereRepete) first_ = false;
}

void LineEditor::ApplyChar(const std::string& r) {
  if (r.empty() || !Storable(static_cast<unsigned char>(r[0]))) return;
  // A yes/no answer takes O or N alone: any other character is refused with the bell.
  if (tv_ == "B" && std::string_view("OoNn").find(r[0]) == std::string_view::npos) {
    Display::Get().GetScreen().Beep();
    return;
  }
  const bool insert = KySaisie::ModeInsertion();
  // The first character typed replaces the value proposed, as the keyboard help says, where
  // the caret starts on it, and in mode "R" (SaiProp) from after it; mode "V" (SaiF) continues
  // after the value.
  if (Clears() && first_ && (p_ == 1 || ims_ == "R") && tv_ != "D") {
    ch_.assign(static_cast<std::size_t>(lmax_), ' ');
    p_ = 1;
    u_ = 0;
    EraseBox(-1);
  }
  // A value that fills its field takes no more: a character typed once the last position is
  // written is refused with the bell, never written over the last one (the user would keep a
  // value other than the one typed). A hidden value (a password), which the user cannot see,
  // refuses any character once full, also in insert mode.
  const bool full = ch_.find_last_not_of(' ') + 1 >= static_cast<std::size_t>(lmax_);
  if (past_end_ || (ims_ == "I" && full && (p_ >= lmax_ || (insert && tv_ != "D" && tv_ != "B")))) {
    Display::Get().GetScreen().Beep();
    return;
  }
  const auto at = static_cast<std::size_t>(p_ - 1);
  if (tv_ != "D" && tv_ != "B" && insert) {
    ch_ = ch_.substr(0, at) + r[0] + ch_.substr(at, static_cast<std::size_t>(lmax_ - p_));
    if (u_ < lmax_) ++u_;
  } else {
    ch_[at] = r[0];
  }
  if (u_ < p_) u_ = p_;
  if (tv_ == "B" && p_ == 1) {
    if (r[0] == 'O' || r[0] == 'o' || r[0] == 'N' || r[0] == 'n') {
      ch_ = (r[0] == 'O' || r[0] == 'o') ? "OUI" : "NON";
      tr_ = KyDec().CR();
      finished_ = true;
      return;
    }
  }
  if (p_ >= lmax_) {
    past_end_ = tv_ != "B";
    return;
  }
  p_ = tv_ == "B" ? 1 : p_ + 1;
}

void LineEditor::ApplyKey(int k) {
  KyDec kd;
  past_end_ = false;
  const bool date = tv_ == "D";
  switch (k) {
    case 2067: {  // Ctrl+C: never for a hidden value, which is neither copied nor shown
      if (ims_ == "I") return;
      const std::string rest = ch_.substr(static_cast<std::size_t>(p_ - 1));
      ks_.Ctrl_C(TrimBlanks(rest));
      entry::ShowMessage("Information", "Presse Papier",
                         "@" + rest + "@ est dans le Presse Papier");
      return;
    }
    case 2086: {  // Ctrl+V
      std::string s;
      try {
        s = entry::ClipboardText();
      } catch (...) {
        s.clear();
      }
      for (char& c : s) {
        if (!Storable(static_cast<unsigned char>(c))) c = ' ';
      }
      const auto at = static_cast<std::size_t>(p_ - 1);
      if (KySaisie::ModeInsertion()) {
        ch_ = ch_.substr(0, at) + s + ch_.substr(at);
      } else {
        const std::size_t n = std::min(s.size(), ch_.size() - at);
        ch_.replace(at, n, s.substr(0, n));
      }
      if (static_cast<int>(ch_.size()) > lmax_) ch_.resize(static_cast<std::size_t>(lmax_));
      u_ = static_cast<int>(ch_.size());
      return;
    }
    case 27:  // Escape
      ch_.assign(static_cast<std::size_t>(lmax_), ' ');
      EraseBox(-1);
      p_ = 1;
      u_ = 1;
      return;
    case 37:
    case 8:  // left arrow, Backspace (which deletes nothing)
      if (k == 37 && entry::EntryState().BrowseKeysEndField) break;
      if (k == 37 && entry::EntryState().EdgeArrowsEndField && p_ == 1) break;
      if (p_ > 1) --p_;
      if (date && (p_ == 3 || p_ == 6)) --p_;
      return;
    case 39:  // right arrow
      if (entry::EntryState().BrowseKeysEndField) break;
      if (entry::EntryState().EdgeArrowsEndField &&
          p_ > static_cast<int>(ch_.find_last_not_of(' ') + 1)) {
        break;
      }
      if (p_ < lmax_) ++p_;
      if (date && (p_ == 3 || p_ == 6)) ++p_;
      return;
    case 45:  // Insert
      if (!KySaisie::ModeInsertion()) {
        if (!date) KySaisie::SetModeInsertion(true);
      } else {
        KySaisie::SetModeInsertion(false);
      }
      return;
    case 46:  // Delete
      if (!date || p_ >= 7) {
        const auto at = static_cast<std::size_t>(p_ - 1);
        ch_ = ch_.substr(0, at) + ch_.substr(at + 1) + " ";
        if (u_ >= 2) --u_;
      }
      return;
    case 36:  // Home
      if (entry::EntryState().BrowseKeysEndField) break;
      p_ = 1;
      return;
    case 35:  // End
      if (entry::EntryState().BrowseKeysEndField) break;
      p_ = u_ >= lmax_ ? u_ : u_ + 1;
      return;
    case 2035:  // Ctrl+End: the rest of the value goes
      ch_ = FitLeft(ch_.substr(0, static_cast<std::size_t>(p_ - 1)), lmax_);
      ks_.FormatDate(ch_, tv_);
      u_ = p_ - 1;
      return;
    case 9:  // Tab
      p_ = lmax_ - p_ + 1 < 8 ? lmax_ : p_ + 7;
      return;
    case 1009:  // Shift+Tab
      p_ = p_ >= 8 ? p_ - 7 : 1;
      return;
    case 2039:
      WordRight();
      return;
    case 2037:
      WordLeft();
      return;
    case 4067:  // Alt+C: the keyboard help
      entry::ShowHelp("CLAVIER");
      return;
    case 4065:  // Alt+A: the help of the current screen
      entry::ShowHelp(kd.FAide());
      return;
    default:
      break;
  }
  if ((k >= kd.F1() && k <= kd.F12()) || k == kd.CR() || k == kd.FH() || k == kd.FB() ||
      k == kd.PH() || k == kd.PB() ||
      ((k == 35 || k == 36 || k == 37 || k == 39) && entry::EntryState().BrowseKeysEndField) ||
      ((k == 37 || k == 39) && entry::EntryState().EdgeArrowsEndField)) {
    tr_ = static_cast<std::int16_t>(k);
    finished_ = true;
  }
}

void LineEditor::WordRight() {
  const std::string t = TrimBlanksEnd(ch_);
  const int e = std::max(static_cast<int>(t.size()), p_);
  int q = p_;
  while (q <= e && Word(q)) ++q;
  int r = q;
  while (r <= e && !Word(r)) ++r;
  if (q <= e && r <= e) p_ = r;
}

void LineEditor::WordLeft() {
  int q = p_ >= 2 && Word(p_) && !Word(p_ - 1) ? p_ - 1 : p_;
  while (q >= 1 && !Word(q)) --q;
  int r = q;
  while (r >= 1 && Word(r)) --r;
  if (q != 0) p_ = r + 1;
}

}  // namespace

void KySaisie::Modif(float LT, std::int16_t C, float CT, std::int16_t LCM, float LzT, float CzT,
                     const std::string& TV, std::string& CH, std::int16_t& TR,
                     const std::string& IMS, std::int16_t& Col, const std::string& Coul,
                     const ObjectRef& KyFSubst, float CaretX, float CaretY) {
  LineEditor editor(*this, LT, C, CT, LzT, CzT, TV, CH, TR, IMS, Coul, KyFSubst, CaretX, CaretY);
  editor.Run(LCM, Col);
}

void KySaisie::Modif(float LT, std::int16_t C, float CT, std::int16_t LCM, float LzT, float CzT,
                     const std::string& TV, std::string& CH, std::int16_t& TR,
                     const std::string& IMS) {
  std::int16_t col = 0;
  Modif(LT, C, CT, LCM, LzT, CzT, TV, CH, TR, IMS, col);
}

bool KySaisie::FnMot(std::int16_t X) {
  return (X >= 48 && X <= 57) || (X >= 65 && X <= 90) || (X >= 97 && X <= 122);
}

void KySaisie::FormatDate(std::string& CH, const std::string& TV) {
  if (TV != "D") return;
  if (CH.size() >= 3) CH[2] = '/';
  if (CH.size() >= 6) CH[5] = '/';
}

void KySaisie::Ctrl_C(const std::string& C) { entry::ClipboardSetText(C); }

bool KySaisie::ModeInsertion() { return entry::EntryState().ModeInsertion; }

void KySaisie::SetModeInsertion(bool on) { entry::EntryState().ModeInsertion = on; }

BrowseKeysEndField::BrowseKeysEndField() : kept_(entry::EntryState().BrowseKeysEndField) {
  entry::EntryState().BrowseKeysEndField = true;
}
BrowseKeysEndField::~BrowseKeysEndField() { entry::EntryState().BrowseKeysEndField = kept_; }

EdgeArrowsEndField::EdgeArrowsEndField() : kept_(entry::EntryState().EdgeArrowsEndField) {
  entry::EntryState().EdgeArrowsEndField = true;
}
EdgeArrowsEndField::~EdgeArrowsEndField() { entry::EntryState().EdgeArrowsEndField = kept_; }

HelpTopic::HelpTopic(const std::string& topic) : kept_(KyDec().FAide()) { KyDec().FAide() = topic; }
HelpTopic::~HelpTopic() { KyDec().FAide() = kept_; }

}  // namespace ky

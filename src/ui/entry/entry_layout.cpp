// The screen description: the field-description list read into the field table, the layout of
// every field (its line, label box and value box), the sizing of the surface, and the drawing of
// each field's label box and empty value box.
#include <algorithm>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_numbers.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

using entry::LeadingNumber;
using entry::ToInt16;

// The placement code of a PLACE element.
std::int16_t PlacementCode(const std::string& e, bool& same_line) {
  same_line = false;
  if (e == "ML") {
    same_line = true;
    return 0;
  }
  if (!e.empty() && e[0] == 'S') return ToInt16(-LeadingNumber(std::string_view(e).substr(1)));
  if (KyNbCh::FRD(std::string_view(e)).empty()) return -2;
  return ToInt16(LeadingNumber(e));
}

// The length of a value: a leading number, never negative.
std::int16_t Length(const std::string& e) {
  return std::max<std::int16_t>(ToInt16(LeadingNumber(e)), 0);
}

}  // namespace

void KySaisie::Mates(std::string& L) {
  KyDec kd;
  auto& st = entry::EntryState();
  BracketListService lists;
  kd.RemonteAutorise() = false;
  st.NbRub = 0;
  std::int16_t default_column = 0;
  std::string default_colour;
  bool resize = true;

  std::string e;
  while (lists.NbListe(L) > 0) {
    lists.PremList(L, e);
    if (!e.empty() && e[0] == '@') {
      const std::string d = e.substr(1);
      if (d.starts_with("COL")) {
        default_column = ToInt16(LeadingNumber(std::string_view(d).substr(3)));
      } else if (d.starts_with("COUL")) {
        default_colour = d.substr(4);
      } else if (d.size() >= 6 && FoldName(d.substr(0, 6)) == FoldName("NReDim")) {
        resize = false;
      } else {
        KyAno().AnoCom("Commande @" + d + "@ Inconnue @", "MATES");
      }
      continue;
    }
    if (st.NbRub >= entry::kMaxFields) {
      // The table holds 40 fields: the caller learns it, and nothing is laid out.
      throw KyError(
          9,
          "L'indice n'appartient pas à la sélection"_cp + " : un écran a au plus 40 rubriques"_cp,
          "Mates");
    }
    entry::FieldRecord& r = st.TableRubriques[static_cast<std::size_t>(st.NbRub) + 1];
    r = entry::FieldRecord{};
    r.CoulRub = default_colour.substr(0, 1);
    r.LigneRub = -2;
    r.ColLibRub = default_column != 0 ? WinCol(default_column) : 0;
    std::string x;
    lists.PremList(e, x);
    r.NomRub = x.substr(0, 30);
    lists.PremList(e, x);
    r.LibRub = x.substr(0, 80);
    lists.PremList(e, x);
    r.TypeRub = x.substr(0, 3);
    for (int k = 0; k < 4 && lists.NbListe(e) > 0; ++k) {
      lists.PremList(e, x);
      switch (k) {
        case 0:
          r.LongRub = Length(x);
          break;
        case 1: {
          bool same_line = false;
          r.LigneRub = PlacementCode(x, same_line);
          if (same_line) r.ColLibRub = 0;
          break;
        }
        case 2:
          r.ColLibRub = x == "C" ? -1.0f : WinCol(static_cast<float>(LeadingNumber(x)));
          break;
        default:
          r.LargLibRub = WinCol(static_cast<float>(LeadingNumber(x)));
          break;
      }
    }
    if (lists.NbListe(e) > 0) {
      lists.PremList(e, x);
      r.CoulRub = x.substr(0, 1);
    }
    ++st.NbRub;
  }
  EcrSais(resize);
}

void KySaisie::EcrSais(bool ReDimFeuille) {
  auto& st = entry::EntryState();
  auto& t = st.TableRubriques;
  const int n = st.NbRub;
  // Whether field i is on the line of field i - 1, once both lines are known.
  std::vector<bool> same(static_cast<std::size_t>(n) + 1, false);
  auto at = [&](int i) -> entry::FieldRecord& { return t[static_cast<std::size_t>(i)]; };

  std::int32_t widest = 0;
  for (int i = 1; i <= n; ++i) {
    entry::FieldRecord& r = at(i);
    r.CoulRub = TrimBlanksEnd(r.CoulRub);
    if (r.CoulRub.empty()) r.CoulRub = "I";
    const std::string type = TrimBlanksEnd(r.TypeRub);
    if (type == "B") r.LongRub = 3;
    if (type == "D") r.LongRub = 10;
    r.LargTexteRub = WinCol(r.LongRub);
    r.LargZoneRub = WinCol(2) + r.LargTexteRub;
    if (r.LigneRub <= 0) {
      if (i == 1) {
        std::int32_t line = 0;
        PosAff(line);
        r.LigneRub = static_cast<std::int16_t>(line);
      } else {
        r.LigneRub = static_cast<std::int16_t>(at(i - 1).LigneRub - r.LigneRub);
      }
    }
    same[static_cast<std::size_t>(i)] = i > 1 && r.LigneRub == at(i - 1).LigneRub;
    if (r.LargLibRub == 0 && !same[static_cast<std::size_t>(i)]) {
      widest = std::max(widest, entry::RoundLong(LargeurTexte(TrimBlanksEnd(r.LibRub))));
    }
  }
  for (int i = 1; i <= n; ++i) {
    entry::FieldRecord& r = at(i);
    if (r.LargLibRub != 0) continue;
    const float label = same[static_cast<std::size_t>(i)] ? LargeurTexte(TrimBlanksEnd(r.LibRub))
                                                          : static_cast<float>(widest);
    r.LargLibRub = label + WinCol(1);
  }
  float right = 0;
  const double outer = entry::OuterWidth(entry::EntrySurface());
  for (int i = 1; i <= n; ++i) {
    entry::FieldRecord& r = at(i);
    if (r.ColLibRub == 0) {
      if (same[static_cast<std::size_t>(i)]) {
        const entry::FieldRecord& p = at(i - 1);
        r.ColLibRub = p.ColZoneRub + p.LargZoneRub + WinCol(1);
      } else {
        r.ColLibRub = WinCol(1);
      }
    } else if (r.ColLibRub == -1) {
      const double free = outer - (static_cast<double>(WinCol(1)) + r.LargLibRub + r.LargZoneRub);
      r.ColLibRub = static_cast<float>(
          std::max<std::int64_t>(entry::IntDiv(static_cast<double>(entry::RoundLong(free)), 2), 1));
    }
    r.ColZoneRub = r.ColLibRub + r.LargLibRub + WinCol(0.4f);
    r.ColTexteRub = r.ColZoneRub + WinCol(0.6f);
    right = std::max(right, r.ColZoneRub + r.LargZoneRub);
  }
  const std::int16_t last_line = at(n).LigneRub;  // record 0 (line 0) when there is no field
  if (ReDimFeuille) {
    DimensionFeuilleLT(static_cast<std::int16_t>(last_line + 3), right, false);
  } else {
    DimensionFeuilleLT(last_line, right, true);
  }
  for (int i = 1; i <= n; ++i) GenereControl(static_cast<std::int16_t>(i));
}

void KySaisie::GenereControl(std::int16_t I) {
  KyDec kd;
  if (I < 1 || I > entry::kMaxFields) return;
  const entry::FieldRecord& r = entry::EntryState().TableRubriques[static_cast<std::size_t>(I)];
  ObjectRef s = entry::EntrySurface();
  // The boxes start three pixels above the text line and end three pixels before the next.
  const double y = static_cast<double>(WinLigne(r.LigneRub)) - 3.0 * kd.TPy();
  const double h = static_cast<double>(WinLigne(1)) - 3.0 * kd.TPy();
  // A label box is one text line high: on the character grid its frame has no cells of its own
  // and would be drawn through the label's line. A box filled with its colour covers it; one
  // with no background colour is drawn without it.
  const std::int32_t fond = CouleurFond(r.CoulRub);
  entry::Rectangle3DTexte(s, fond, Couleur(r.CoulRub), TrimBlanksEnd(r.LibRub), y, r.ColLibRub,
                          r.LargLibRub, h, fond == -1 ? "" : "3D", 0, "G");
  entry::Rectangle3D(s, kd.Blanc(), y, r.ColZoneRub, r.LargZoneRub, h);
}

}  // namespace ky

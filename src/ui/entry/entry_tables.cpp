// Tables on screen: a blue header row of column titles and empty white rows, centred on the
// entry surface; the geometry of the table drawn last answers where a column's values and a
// row's line are.
#include <algorithm>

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

// Draws a table in two passes and records its geometry in the shared EtatTab: the first pass
// measures the columns, because centring needs the total width, and the second draws each column's
// header and empty rows. CTab, LTab and NLTab then answer from that record, so a table must have
// been drawn, or given back by ResEcrSais, before they are used. The caller's list is used up and
// comes back as "[]".
void KySaisie::AffTab(std::int32_t NL, std::string& L, float MB) {
  KyDec kd;
  BracketListService lists;
  entry::TableState t;
  t.NbLig = static_cast<std::int16_t>(std::clamp<std::int32_t>(NL, 0, 32767));
  const std::int32_t n = lists.NbListe(L);
  std::int32_t width = n == 0 ? 0 : 2;
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string e, id, title, w;
    lists.ElemListe(L, i, e);
    lists.PremList(e, id);
    lists.PremList(e, title);
    lists.PremList(e, w);
    entry::TableColumn c;
    c.Ident = id.substr(0, 20);
    c.Titre = title.substr(0, 50);
    // The title's length is the least width: "Montant" with "5" gives 7, and a width without a
    // number reads as 0, leaving the title to decide.
    c.W = std::max<std::int16_t>(entry::ToInt16(entry::LeadingNumber(w)),
                                 static_cast<std::int16_t>(TrimBlanksEnd(c.Titre).size()));
    // Widths 7 and 10 make 2 + 10 + 13 = 25 columns in total.
    width += c.W + 3;
    t.Colonnes.push_back(std::move(c));
  }

  std::int32_t r = 0;
  PosAff(r);
  if (r == 0) AffPos(1, 1);
  EspaceFeuille(entry::RoundLong(WinCol(static_cast<float>(width + 2))),
                entry::RoundLong(WinLigne(static_cast<float>(NL + 3)) * 1.1 + MB));
  // Checked before anything is drawn and before L or EtatTab changes.
  if (width > NbCol() - 1) {
    KyAno().AnoCom("Tableau Trop Large :" + KyNbCh::TexteNbEntier(width), "AFFTAB");
  }
  // With 80 columns and a width of 25, k is 27, then 29 once the 2 is added; the box starts one
  // column further left, which keeps the values off its edge.
  std::int32_t k = (NbCol() - width) / 2;
  if (k == 0) k = 1;
  k += 2;
  // Read again because r may still be 0 here: AffPos(1, 1) moves the position without updating it.
  PosAff(r);
  // Half the line height left over by the text; boxes are raised by it so that the text sits in
  // their middle.
  const auto dy = static_cast<double>(entry::IntDiv(WinLigne(1) - HauteurTexte(), 2));
  const double shift = entry::RoundLong(WinCol(1));
  const ObjectRef s = entry::EntrySurface();
  for (entry::TableColumn& c : t.Colonnes) {
    c.K = static_cast<std::int16_t>(k);
    std::string dropped;
    lists.PremList(L, dropped);
    const double x = WinCol(static_cast<float>(k)) - shift;
    const double w = WinCol(static_cast<float>(c.W + 3));
    entry::Rectangle3DTexte(s, kd.Bleu(), kd.Jaune(), " " + TrimBlanksEnd(c.Titre),
                            WinLigne(static_cast<float>(r)) - dy, x, w, WinLigne(1), "3D", 0, "G");
    for (std::int32_t row = 1; row <= NL; ++row) {
      entry::Rectangle3D(s, kd.Blanc(), WinLigne(static_cast<float>(r + row)) - dy, x, w,
                         WinLigne(1));
    }
    k += c.W + 3;
  }
  L = "[]";
  t.LigneRef = r + 2;
  entry::EntryState().EtatTab = std::move(t);
}

std::int16_t KySaisie::NLTab() { return entry::EntryState().EtatTab.NbLig; }

std::int16_t KySaisie::CTab(const std::string& I) {
  std::int16_t r = 0;
  RechIdenTab(I, r);
  return entry::EntryState().EtatTab.Colonnes[static_cast<std::size_t>(r - 1)].K;
}

std::int16_t KySaisie::LTab(std::int32_t L) {
  return static_cast<std::int16_t>(entry::EntryState().EtatTab.LigneRef + L - 2);
}

// Sets R to a column number counted from 1, the first match winning among duplicates. Both sides
// pass through FRD, so they are compared in the same form.
void KySaisie::RechIdenTab(const std::string& I, std::int16_t& R) {
  const auto& cols = entry::EntryState().EtatTab.Colonnes;
  const std::string_view wanted = KyNbCh::FRD(std::string_view(I));
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (KyNbCh::FRD(std::string_view(cols[i].Ident)) == wanted) {
      R = static_cast<std::int16_t>(i + 1);
      return;
    }
  }
  KyAno().AnoCom("Identif Inconnu " + I, "RECHIDENTAB");
}

}  // namespace ky

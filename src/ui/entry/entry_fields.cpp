// Field display and side messages: a field found by its name, its value shown in its box, and
// texts or pictures placed to the right of a field or on the line below it.
#include "platform/base/text_fit.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_numbers.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

// The record of field I; a name that is not in the table ends the application.
const entry::FieldRecord& Field(KySaisie& ks, const std::string& I) {
  std::int16_t r = 0;
  ks.RechRub(I, r);
  return entry::EntryState().TableRubriques[static_cast<std::size_t>(r)];
}

// X just right of the field's value box, one column further.
float RightOf(KySaisie& ks, const entry::FieldRecord& f) {
  return f.ColZoneRub + f.LargZoneRub + ks.WinCol(1);
}

// Erases line L of the surface from x on, and further left over a message shown below a field
// that x would cut; then notes the message drawn from `debut` (text `Mes`).
void EraseBelowAndNote(KySaisie& ks, std::int16_t L, float x, bool efface, float debut,
                       const std::string& Mes) {
  auto& notes = entry::EntryState().MessagesSous;
  const void* s = entry::EntrySurface().get();
  if (efface) {
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& m : notes) {
        if (m.surface == s && m.ligne == L && m.debut < x && m.fin > x) {
          x = m.debut;
          moved = true;
        }
      }
    }
    std::erase_if(notes,
                  [&](const auto& m) { return m.surface == s && m.ligne == L && m.debut >= x; });
    ks.EffaceLigneColT(L, x);
  }
  if (!Mes.empty()) {
    notes.push_back({s, L, debut, debut + ks.LargeurTexte(Mes), entry::EntryState().SaisiesFinies});
  }
}

}  // namespace

void KySaisie::RechRub(const std::string& I, std::int16_t& R) {
  const auto& st = entry::EntryState();
  for (int r = 1; r <= st.NbRub && r <= entry::kMaxFields; ++r) {
    if (TrimBlanksEnd(st.TableRubriques[static_cast<std::size_t>(r)].NomRub) == I) {
      R = static_cast<std::int16_t>(r);
      return;
    }
  }
  KyAno().AnoCom("Code Rubrique Inconnu @<" + I + ">@", "RechRub");
}

void KySaisie::ConsDon(const std::string& I, const std::string& C) {
  const entry::FieldRecord& f = Field(*this, I);
  AffDon(f.LigneRub, f.ColTexteRub, f.LargZoneRub, f.ColZoneRub, C, TrimBlanksEnd(f.TypeRub));
}

void KySaisie::AffDon(std::int16_t L, float CT, float LzT, float CzT, std::string C,
                      std::string T) {
  std::int16_t nb = 0, nd = 0;
  DecodeType(C, T, nb, nd);
  EffaceZoneSaisie(WinLigne(L), CzT, LzT, -1);
  // Shown whole, even when longer than the field.
  AfficheColT(L, CT, "N", C);
}

void KySaisie::PosAD(const std::string& I, float& Y, float& X) {
  const entry::FieldRecord& f = Field(*this, I);
  Y = WinLigne(f.LigneRub);
  X = RightOf(*this, f);
}

void KySaisie::MesAD(const std::string& I, const std::string& C, const std::string& Mes) {
  const entry::FieldRecord& f = Field(*this, I);
  const float x = RightOf(*this, f);
  EffaceLigneColT(f.LigneRub, x - WinCol(0.5f));
  AfficheColT(f.LigneRub, x, C, Mes);
}

void KySaisie::ImageAD(const std::string& I, const ObjectRef& C) {
  KyDec kd;
  const entry::FieldRecord& f = Field(*this, I);
  const double x = entry::RoundEven(RightOf(*this, f));
  EffaceLigneColT(f.LigneRub, static_cast<float>(x));
  double w = 0, h = 0;
  if (!entry::PictureSize(C, w, h)) return;
  ObjectRef s = entry::EntrySurface();
  if (x + w > entry::ScaleWidth(s)) ElargitFeuille(static_cast<float>(x + w + kd.TPx()));
  entry::PaintPicture(s, C, x, WinLigne(f.LigneRub));
}

void KySaisie::MesSD(const std::string& I, const std::string& C, const std::string& Mes,
                     bool EffLigneEntiere) {
  const entry::FieldRecord& f = Field(*this, I);
  const auto below = static_cast<std::int16_t>(f.LigneRub + 1);
  EraseBelowAndNote(*this, below, EffLigneEntiere ? WinCol(1) : f.ColLibRub, true, f.ColZoneRub,
                    Mes);
  AfficheColT(below, f.ColZoneRub, C, Mes);
}

void KySaisie::ImageSD(const std::string& I, const ObjectRef& C) {
  const entry::FieldRecord& f = Field(*this, I);
  const auto below = static_cast<std::int16_t>(f.LigneRub + 1);
  EffaceLigne(below, 1);
  entry::ShowControlAt(C, f.ColZoneRub, WinLigne(below));
}

void KySaisie::MesSR(const std::string& I, const std::string& C, const std::string& Mes,
                     bool EffLigneEntiere, bool EffRien) {
  const entry::FieldRecord& f = Field(*this, I);
  const auto below = static_cast<std::int16_t>(f.LigneRub + 1);
  EraseBelowAndNote(*this, below, EffLigneEntiere ? WinCol(1) : f.ColLibRub, !EffRien, f.ColLibRub,
                    Mes);
  AfficheColT(below, f.ColLibRub, C, Mes);
}

void KySaisie::PosAffRub(const std::string& I, std::int32_t& L, std::int32_t& C) {
  const entry::FieldRecord& f = Field(*this, I);
  L = f.LigneRub;
  C = ColWin(f.ColLibRub);
}

}  // namespace ky

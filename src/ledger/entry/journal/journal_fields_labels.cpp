// The label lines of a movement (the account's name proposed, the previous labels recalled) and
// its two piece numbers (carried inside an entry, incremented by F2).
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// Fills the bracket list v.LLIBM line by line: i is the line being typed, n follows the length of
// the list, `fin` ends the typing and `recommence` goes back to the proposal. A typed line enters
// the list only after the key tests, so up or page up drops what was just typed on it. Unless the
// labels are carried, the first one must not be blank.
Etape ChampLibelles(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  BracketListService bl;
  std::string premiere;
  if (m.Report()) {
    v.LLIBM = e.LibDerMvt;
    bl.ElemListe(v.LLIBM, 1, premiere);
    ks.ConsDon("LIBM", premiere);
    return champs::Passe(m, Etape::Nature, Etape::Piece1);
  }
  champs::LitColonne(m);
  const bool uneLigne = TrimEnd(d.buf.LIBCOMPL) != "O";
  // Repetition recalls the previous label once: a blank one (no movement before in the journal)
  // is asked, never recalled again and again.
  bool reprise = e.ModeRepet;
  for (;;) {  // the labels start again
    // Labels are kept only for the account they were settled or recalled for; with another account
    // the list is emptied, which makes n 0 below and brings that account's name as the proposal.
    if (!e.ModifMvt && TrimEnd(v.NCM) != TrimEnd(e.CptLibRappel)) {
      v.LLIBM = "[]";
      e.CptLibRappel.clear();
    }
    std::int32_t n = bl.NbListe(v.LLIBM);
    if (n == 0 && !e.ModifMvt) {
      champs::LitCompte(d, v.NCM);
      bl.AdjQList(v.LLIBM, TrimEnd(d.buf.NOMPC));
      n = 1;
    }
    std::int32_t i = 1;
    bool fin = false, recommence = false;
    while (!fin) {
      ks.MesSD(
          "LIBM", "N",
          i == 1 ? "F2 Rappel du Libellé Précédent"_cp : "Libellé No"_cp + " " + std::to_string(i));
      std::string t;
      if (i <= n) bl.ElemListe(v.LLIBM, i, t);
      if (reprise) {
        // Acts as if F2 had been typed, so the recall below serves both cases. With `fin` already
        // set, a filled first label ends the loop after one turn, and the trim at the end then
        // leaves that label alone.
        m.tr = kd.F2();
        fin = true;
        reprise = false;
      } else if (i == 1 && KyDec().Cp() != "QZ") {
        // The label proposed (the account's name, or the entry's label) with the caret after
        // it: the first character typed replaces it, a caret key first keeps it to be completed.
        ks.SaiProp("LIBM", t, m.tr, "B");
      } else {
        ks.Sai("LIBM", t, m.tr, false, "[]", "B");
      }
      if (EstAbandon(m.tr)) return m.Abandon();
      bl.NettList(t);
      if (i == 1 && m.tr == kd.F2()) {
        v.LLIBM = e.LibDerMvt;
        // Must be set before the restart: otherwise the account test at the top of the loop would
        // empty the list just recalled.
        e.CptLibRappel = v.NCM;
        if (!e.ModeRepet) {
          recommence = true;
          break;
        }
        t.clear();
        bl.ElemListe(v.LLIBM, 1, t);
        n = bl.NbListe(v.LLIBM);
      }
      if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(d, m.tr);
        recommence = true;
        break;
      }
      if (m.tr == kd.FH()) {
        if (i == 1) return Etape::Nature;
        --i;
        continue;
      }
      if (m.tr == kd.PH()) {
        if (i == 1) return Etape::Colonne;
        i = 1;
        continue;
      }
      if (TrimEnd(t).empty()) {
        if (i == 1) {
          recommence = true;
          break;
        }
        fin = true;
        continue;
      }
      if (i <= n) {
        bl.RempList(v.LLIBM, i, TrimEnd(t));
      } else {
        bl.AdjQList(v.LLIBM, TrimEnd(t));
        ++n;
      }
      ++i;
      if (uneLigne) fin = true;
    }
    if (recommence) continue;
    while (bl.NbListe(v.LLIBM) > i - 1) bl.SupList(v.LLIBM, bl.NbListe(v.LLIBM));
    e.CptLibRappel = v.NCM;
    premiere.clear();
    bl.ElemListe(v.LLIBM, 1, premiere);
    ks.ConsDon("LIBM", premiere);
    return Etape::Piece1;
  }
}

// Handles both piece numbers: k selects the field, the variable, and the steps before and after.
// `piece` is a reference, so each assignment changes the movement itself.
Etape ChampPiece(SaisieMvt& m, int k) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  const char* champ = k == 1 ? "NOPM" : "ANOPM";
  std::string& piece = k == 1 ? v.NOPM : v.ANOPM;
  const Etape haut = k == 1 ? Etape::Libelles : Etape::Piece1;
  const Etape suite = k == 1 ? Etape::Piece2 : Etape::Sens;
  champs::LitJournal(m);
  // Tested before the carry, so an entry's number is never put in a field the journal does not
  // use. With "1" the first number is asked and the second cleared; a blank counts as 0 and clears
  // both.
  if (std::atoi(TrimEnd(d.buf.NBPIECES).c_str()) < k) {
    piece.clear();
    ks.ConsDon(champ, "");
    return champs::Passe(m, haut, suite);
  }
  if (m.Report()) {
    piece = k == 1 ? e.PieceEcr : e.Piece2Ecr;
    ks.ConsDon(champ, piece);
    return champs::Passe(m, haut, suite);
  }
  for (;;) {
    ks.MesSD(champ, "N", "F2 Incrémentation"_cp);
    // In repetition a blank number is passed without a question, while one already filled is still
    // asked.
    if (e.ModeRepet && TrimEnd(piece).empty()) {
      m.tr = kd.CR();
    } else {
      ks.Sai(champ, piece, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
    }
    piece = TrimEnd(piece);
    if (m.tr == kd.F2()) {
      std::string s;
      bool echec = false;
      KyNbCh::SucAlphaChn(piece, s, echec);
      // A failed increment, or a result longer than 15 characters, leaves the number as it was.
      // Outside repetition the field is asked again, so F2 can be pressed several times; in
      // repetition it moves on at once.
      if (!echec && s.size() <= 15) piece = s;
      ks.ConsDon(champ, piece);
      if (!e.ModeRepet) continue;
    } else if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(d, m.tr);
      continue;
    }
    return champs::Passe(m, haut, suite);
  }
}

}  // namespace ky

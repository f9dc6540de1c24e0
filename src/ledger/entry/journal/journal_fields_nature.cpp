// The document nature of a movement (proposed by the journal, chosen, created) and its due or
// value date (from the account's rule, the nature's, or typed).
#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// Settles the nature code in passes: take it from the entry, the journal or the keyboard, look it
// up, and start again when it is too long, unknown or left unchosen. The lookup also fills the
// DOCG buffers, which the new proposal of the sense then relies on.
Etape ChampNature(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  // Repetition takes the previous nature once: one refused now (deleted since, its creation
  // declined) is asked, never taken again and again.
  bool reprise = e.ModeRepet;
  for (;;) {
    // Blanked at each pass, so that values left by a nature read earlier do not remain when this
    // pass reads none.
    d.buf.ECHDOCNBJ = "   ";
    d.buf.ECHDOCMODE = "  ";
    d.buf.ECHDOCLE = "  ";
    d.buf.ECHDOCJA = "  ";
    champs::LitJournal(m);
    if (TrimEnd(d.buf.NATDOCJA) != "O") {
      v.CODNATM.clear();
      ks.ConsDon("CODNATM", "");
      return champs::Passe(m, Etape::Date, Etape::Echeance);
    }
    // Taken before any proposal, so that a blank code filled by the journal's default counts as a
    // change of nature further down.
    e.NatAvant = v.CODNATM;
    if (m.Report()) {
      v.CODNATM = e.NatEcr;
      ks.ConsDon("CODNATM", v.CODNATM);
    } else {
      if (TrimEnd(v.CODNATM).empty()) {
        // The journal's own nature comes first, the entry's only when the journal has none.
        v.CODNATM = TrimEnd(d.buf.CODNATDOCJA).empty() ? e.NatEcr : TrimEnd(d.buf.CODNATDOCJA);
      }
      ks.MesSD("CODNATM", "N", "F8 Choix par Consultation - F2 Précédent : "_cp + e.NatDerMvt);
      if (reprise) {
        m.tr = kd.F2();
        reprise = false;
      } else {
        ks.Sai("CODNATM", v.CODNATM, m.tr, false, "[]", "B");
        if (EstAbandon(m.tr)) return m.Abandon();
      }
      if (m.tr == kd.F2()) {
        v.CODNATM = e.NatDerMvt;
        ks.ConsDon("CODNATM", v.CODNATM);
      } else if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(d, m.tr);
        // In repetition the code goes on to the lookup after the consultation instead of being
        // asked again.
        if (!e.ModeRepet) continue;
      } else if (m.tr == kd.F8()) {
        std::string c = v.CODNATM;
        ChoixDocG(d, c);
        // The choice works on a copy, so giving it up leaves the code of the movement as it was.
        if (TrimEnd(c).empty()) continue;
        v.CODNATM = TrimEnd(c);
        ks.ConsDon("CODNATM", v.CODNATM);
      } else if (m.tr == kd.FH()) {
        return Etape::Date;
      } else if (m.tr == kd.PH()) {
        return Etape::Colonne;
      }
    }
    v.CODNATM = TrimEnd(v.CODNATM);
    if (!v.CODNATM.empty()) {
      if (v.CODNATM.size() > 6) continue;
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::DOCG), FitLeft(v.CODNATM, CgLargeur::CODOCG),
                     d.NF(CgFile::DOCG), trouve);
      if (!trouve) {
        ks.MesSD("CODNATM", "B", "Inconnu, Voulez vous le Créer ? "_cp);
        bool oui = true;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (EstAbandon(t)) return m.Abandon();
        if (oui && !EstRetour(t)) {
          std::string c = v.CODNATM;
          ks.MemEcrSais();
          EntDocG(d, c);
          ks.ResEcrSais();
        }
        // A carried nature is not typed, so another pass would bring back the same code and, if
        // still unknown, the same question; control goes to the column instead, created or not.
        if (m.Report()) return Etape::Colonne;
        continue;
      }
      ks.MesSR("CODNATM", "N", TrimEnd(d.buf.NOMDOCG));
      if (TrimEnd(v.CODNATM) != TrimEnd(e.NatAvant)) {
        // Another nature may propose another sense.
        const std::string sens = v.SENSM;
        const bool inverse = e.SensColInverse;
        // The sense and the turned column are cleared so that PropSens starts afresh. On "?" both
        // are put back: a former "D" stays "D". If "C" comes out instead, it is shown and the
        // amount is proposed again, since it depended on the old sense.
        v.SENSM.clear();
        e.SensColInverse = false;
        champs::LitColonne(m);
        champs::LitCompte(d, v.NCM);
        if (PropSens(d) == "?") {
          v.SENSM = sens;
          e.SensColInverse = inverse;
          AffSensPropose(v.SENSM);
        } else if (v.SENSM != sens) {
          AffSensPropose(v.SENSM);
          PropMontant(d);
        }
      }
    } else {
      // Without a nature, the sense of one read earlier must not weigh on the proposal.
      d.buf.SENSDOCG = "L";
    }
    return champs::Passe(m, Etape::Date, Etape::Echeance);
  }
}

Etape ChampEcheance(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  champs::LitColonne(m);
  // A cancelled date is always skipped. Otherwise a column with SEV "O" asks for it, and any other
  // column only when it was forced by F2 on the date field and no entry is under way.
  if (m.j.EchAnnulee || (TrimEnd(d.buf.SEV) != "O" && (!m.j.EchForcee || m.EnCours()))) {
    v.DATEVM.clear();
    ks.ConsDon("DATEVM", "");
    ks.MesAD("DATEVM", "N", "");
    return champs::Passe(m, Etape::Nature, Etape::Libelles);
  }
  for (;;) {
    ks.MesSR("DATEVM", "N", "F2 Annul - F5 Précéd - F12 Mouvt"_cp);
    champs::LitCompte(d, v.NCM);
    if (!TrimEnd(v.CODNATM).empty()) champs::LitNature(m);
    std::int16_t t = kd.CR();
    // Needs m.noJour, set by the date step, and the account and nature read just before. It can
    // end on a key of its own, returned in t, which is obeyed before the field is asked.
    CalEcheance(d, m.noJour, m.reception, m.memoire, t);
    if (EstAbandon(t)) return m.Abandon();
    if (t == kd.FH()) return Etape::Nature;
    if (t == kd.PH()) return Etape::Colonne;
    ks.ConsDon("DATEVM", v.DATEVM);
    // In repetition the computed date is accepted as if by Enter, without a question.
    m.tr = kd.CR();
    if (!e.ModeRepet) {
      ks.Sai("DATEVM", v.DATEVM, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
    }
    if (m.tr == kd.F5()) {
      v.DATEVM = e.EchDerMvt;
      ks.ConsDon("DATEVM", v.DATEVM);
    } else if (m.tr == kd.F12()) {
      v.DATEVM = v.DATM;
      ks.ConsDon("DATEVM", v.DATEVM);
    } else if (m.tr == kd.F2()) {
      // Both flags change together, the reverse of F2 on the date field. They are held in m.j, so
      // the skip test at the top finds them at the next call.
      m.j.EchAnnulee = true;
      m.j.EchForcee = false;
      v.DATEVM.clear();
      ks.ConsDon("DATEVM", "");
    } else if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(d, m.tr);
      continue;
    }
    return champs::Passe(m, Etape::Nature, Etape::Libelles);
  }
}

}  // namespace ky

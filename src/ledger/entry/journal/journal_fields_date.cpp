// The date field of a movement: carried inside an entry, or typed and judged by the engine
// against the exercise, the closing and the month of the movement shown.
#include "ledger/core/CgData.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "ui/entry/KySaisie.h"

namespace ky {

Etape ChampDate(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  DateService ds;
  // Under the date, the day of the date the field shows, never that of a date shown before nor
  // the note of a change of month left by another line.
  const auto jourSous = [&] {
    ks.MesSR("DATM", "N", ds.DateValide(v.DATM) ? ds.LibJourNo(ds.DateTexteNo(v.DATM)) : "");
  };
  if (m.Report()) {
    v.DATM = e.DatEcr;
    ks.ConsDon("DATM", v.DATM);
    m.noJour = ds.DateTexteNo(v.DATM);
    jourSous();
    return champs::Passe(m, Etape::Compte, Etape::Nature);
  }
  jourSous();
  // Repetition takes the date of the line before as it stands, once: a date the checks refuse
  // (one forced outside the exercise or into another month by F12 on the line before) is asked,
  // never taken again and again.
  bool reprise = e.ModeRepet && m.EnCours();
  for (;;) {
    if (!m.j.EchForcee && m.j.EchAnnulee) {
      ks.MesSD("DATM", "N", "F2 Saisie d'une Date d'Echéance/Valeur"_cp);
    }
    if (reprise && ds.DateValide(v.DATM)) {
      m.tr = kd.CR();
    } else {
      std::int32_t no = 0;
      ks.SaiD("DATM", v.DATM, m.tr, no, "B");
      if (EstAbandon(m.tr)) return m.Abandon();
    }
    if (m.tr == kd.F2()) {
      m.j.EchAnnulee = false;
      m.j.EchForcee = true;
    }
    if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(m.d, m.tr);
      continue;
    }
    if (m.tr == kd.FH()) return e.ModeRepet ? Etape::Colonne : Etape::Compte;
    if (m.tr == kd.PH()) return Etape::Colonne;
    const std::int32_t n = ds.DateValide(v.DATM) ? ds.DateTexteNo(v.DATM) : 0;
    m.noJour = n;
    // F12 forces a date outside the exercise, never one in the closed period. A date refused
    // says why on the caret line while it is typed again, where the engine gives its own
    // reasons: the reason shown is always the last one.
    if (const Verdict r = VerdictDate(n, m.tr == kd.F12()); r.Refuse()) {
      ks.MesSR("DATM", "N", "");  // no day under a date refused
      ks.MotifRefus(r.message);
      reprise = false;
      continue;
    }
    std::string jour, mois, an;
    ds.EclateDate(v.DATM, jour, mois, an);
    std::string note;  // what stays under the date beside its day
    const Verdict r = VerdictMois(mois, an, e.MoisDerMvt, e.AnDerMvt, m.EnCours(), e.ModifMvt);
    if (r.Accepte()) {
      ks.MesSD("DATM", "B", "");
    } else if (r.Avertit()) {
      note = r.message;
      v.DATEVM.clear();
    } else if (m.tr != kd.F12()) {
      // Refused, unless F12 keeps another month inside the entry.
      ks.MesSR("DATM", "N", "");
      ks.MotifRefus(r.message);
      reprise = false;
      continue;
    }
    // The day's text is written from the label and clears the rest of the line: the note of a
    // change of month follows the day on that line, so that both are seen.
    ks.MesSR("DATM", "N", ds.LibJourNo(n) + (note.empty() ? "" : "  " + note));
    return Etape::Nature;
  }
}

}  // namespace ky

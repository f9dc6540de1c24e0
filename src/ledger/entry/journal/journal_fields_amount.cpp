// The sense and the amount of a movement. The sense is proposed, typed or confirmed against the
// column's; the amount is typed (",", "." and blanks between groups; "E" for euros), computed by
// the column's formula, taken from the entry's balance (F2) or without VAT (F12). The engine
// judges the sense, the amount, the account's alert threshold and a movement already posted.
#include <cmath>
#include <optional>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/formulas/cg_formulas.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/totals_bound.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The amount as shown in the field: 2 decimals.
std::string TexteCentimes(std::int64_t c) {
  std::string t;
  KyNbCh::ChaiNum(DeCentimes(c), 2, t);
  return t;
}

// A yes-or-no question on the current field; true on yes confirmed by Enter or the letter.
// `abandon` tells that the journal is being left.
bool Confirme(SaisieMvt& m, bool parDefaut, bool& abandon) {
  bool oui = parDefaut;
  std::int16_t t = 0;
  m.ks.SaiLON(oui, t, "B");
  abandon = EstAbandon(t);
  return oui && !EstRetour(t);
}

}  // namespace

Etape ChampSens(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  champs::LitColonne(m);
  const std::string scol = TrimEnd(d.buf.SCOL);
  const bool centralise = TrimEnd(d.buf.COLCENT) == "O";
  bool demande = true;
  if (m.tr != kd.FH()) {
    champs::LitCompte(d, v.NCM);
    champs::LitNature(m);
    champs::LitColonne(m);
    m.P = PropSens(d);
    demande = m.P == "?" || e.ModifMvt;
  }
  std::string s = v.SENSM;
  for (;;) {
    if (demande) {
      ks.Sai("SENSM", s, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
      if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(d, m.tr);
        continue;
      }
      if (m.tr == kd.FH()) return Etape::Piece2;
      if (m.tr == kd.PH()) return Etape::Colonne;
    }
    demande = true;
    KyNbCh::MinMaj(s);
    s = TrimEnd(s);
    if (s != "D" && s != "C") {
      ks.MotifRefus("Sens Incorrect : D ou C");
      continue;
    }
    const Verdict r = VerdictSens(s, scol, e.SensColInverse, m.P);
    if (r.Avertit()) {
      ks.MesSR("SENSM", "B", r.message);
      bool abandon = false;
      const bool oui = Confirme(m, false, abandon);
      if (abandon) return m.Abandon();
      if (!oui) {
        e.SensColInverse = false;
        continue;
      }
    }
    // Against the column, confirmed or firmly proposed: the column is turned over for the entry.
    if (r.motif == Motif::SensContraire) e.SensColInverse = true;
    v.SENSM = s;
    ks.ConsDon("SENSM", s);
    m.motSens = s == "D" ? "DEBIT" : "CREDIT";
    ks.MesSR("SENSM", "N",
             "Mouvement " + m.motSens + (centralise ? " Centralisé"_cp : std::string()));
    m.tr = kd.CR();
    return Etape::Montant;
  }
}

namespace {

// The column's formula, computed when the movement has no amount yet: the amount it gives, or
// the step the key that ended it leads to.
std::optional<Etape> MontantFormule(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  const std::string formule = TrimEnd(d.buf.FORMT);
  if (formule.empty() || Montant(v.MTDEVM) != 0 || Montant(v.MTECRM) != 0) return std::nullopt;
  const ResultatFormule r = CalFormule(d, TrimEnd(m.j.CODJA), v.NOORDM, formule, v.DEVM == "E");
  champs::LitColonne(m);
  if (EstAbandon(r.touche)) return m.Abandon();
  if (r.touche == m.kd.FH()) return Etape::Sens;
  if (r.touche == m.kd.PH()) return Etape::Colonne;
  if (!r.complet) return std::nullopt;
  e.MtSaisiFormule = r.montantSaisi;
  std::int64_t saisi = 0;
  if (LitCentimes(r.montantSaisi, saisi) == LectureMontant::Ok && saisi != 0) {
    e.MtBaseFormule = r.montantSaisi;
    e.MtResFormule = r.resultat;
  }
  m.ks.MesSR("MTM", "N", r.expression);
  // The line computed after an MT line of the same entry makes up the MT amount when the
  // two rounded results miss it by one cent.
  std::int64_t res = 0, base = 0, prec = 0;
  LitCentimes(r.resultat, res);
  if (m.EnCours() && LitCentimes(e.MtBaseFormule, base) == LectureMontant::Ok && base != 0 &&
      LitCentimes(e.MtResFormule, prec) == LectureMontant::Ok) {
    const std::int64_t ecart = base - prec - res;
    if (ecart == 1 || ecart == -1) res = base - prec;
  }
  (v.DEVM == "E" ? v.MTDEVM : v.MTECRM) = Packe(DeCentimes(res));
  m.formuleCalculee = true;
  return std::nullopt;
}

// The amount typed, starting from `centimes` (which it becomes): "E" or "F" first names the
// currency, F12 takes the amount without VAT; an amount too large, or one that would carry a
// kept total past its digits, is asked again. The step to go to when the entry is abandoned.
std::optional<Etape> SaisitMontant(SaisieMvt& m, std::int64_t& centimes) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  const KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  std::string texte = TexteCentimes(centimes);
  for (;;) {
    ks.Sai("MTM", texte, m.tr, false, "[E,e,F,f]", "B");
    if (EstAbandon(m.tr)) return m.Abandon();
    KyNbCh::MinMaj(texte);
    texte = Trim(texte);
    if (!texte.empty() && (texte[0] == 'E' || texte[0] == 'F')) {
      v.DEVM = texte[0] == 'E' ? "E" : "";
      texte = Trim(texte.substr(1));
      ks.ConsDon("DEVM", v.DEVM);
      ks.ConsDon("MTM", texte);
    }
    std::int64_t c = 0;
    const LectureMontant l = LitCentimes(texte, c);
    if (l == LectureMontant::PasUnNombre) {
      // Nothing to read: Enter asks again; a key that leaves or acts keeps the amount.
      if (m.tr == kd.CR()) continue;
      c = centimes;
    }
    if (l == LectureMontant::Ok && m.tr == kd.F12()) {
      c = CentimesHorsTaxe(c);
      texte = TexteCentimes(c);
      ks.ConsDon("MTM", texte);
    }
    const Verdict r = VerdictMontant(c, v.DEVM == "E", e.MonnaieEuro, m.motSens);
    if (l == LectureMontant::TropGrand || r.motif == Motif::MontantTropGrand) {
      ks.MesSD("MTM", "B", MessageMontantTropGrand());
      texte = TexteCentimes(centimes);
      continue;
    }
    // A kept total of the account, of one of its title accounts or of their month would
    // reach 13 integer digits: said, and the amount asked again.
    if (l == LectureMontant::Ok) {
      VariablesMvt w = v;
      w.MTECRM =
          Packe(v.DEVM == "E" && !e.MonnaieEuro ? EuroEnFranc(DeCentimes(c)) : DeCentimes(c));
      if (const std::string cumul = VerifieCumuls(m.d, w); !cumul.empty()) {
        ks.MesSR("MTM", "B", cumul);  // under the field's name: the whole text in view
        texte = TexteCentimes(centimes);
        continue;
      }
    }
    centimes = c;
    return std::nullopt;
  }
}

// The amount typed stored: in euros, also in the company's currency when that is the franc.
void RangeMontant(SaisieMvt& m, std::int64_t centimes) {
  VariablesMvt& v = VarMvt();
  v.MTECRM = Packe(DeCentimes(centimes));
  if (v.DEVM != "E") {
    m.ks.MesSR("MTM", "N", "  ");
    v.MTDEVM = Packe(0);
    return;
  }
  v.MTDEVM = v.MTECRM;
  if (Etat().MonnaieEuro) {
    // A company that keeps its books in euros stores the euro amount as it was typed.
    m.ks.MesSR("MTM", "N", "  ");
  } else {
    v.MTECRM = Packe(EuroEnFranc(DeCentimes(centimes)));
    m.ks.MesSR("MTM", "N", TexteCentimes(Centimes(Montant(v.MTECRM))) + " Fr");
  }
}

// The amount settled, judged: nullopt asks it again; otherwise the step that follows. The
// account's balance before the movement is `soldeCpt`.
std::optional<Etape> JugeMontant(SaisieMvt& m, double soldeCpt) {
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KySaisie& ks = m.ks;
  const double mt = Montant(v.MTECRM);
  // The amount posted in the company's currency: 0 asks again, a negative one is confirmed.
  const Verdict r = VerdictMontant(Centimes(mt), false, true, m.motSens);
  if (r.motif == Motif::MontantNul) {
    v.MTECRM = v.MTDEVM = Packe(0);
    return std::nullopt;
  }
  if (r.motif == Motif::MontantNegatif) {
    ks.MesSR("MTM", "B", r.message);
    bool abandon = false;
    const bool oui = Confirme(m, false, abandon);
    if (abandon) return m.Abandon();
    if (!oui) return std::nullopt;
  }
  // The same for an amount not typed (the entry's balance by F2, or proposed by the column).
  if (const std::string cumul = VerifieCumuls(d, v); !cumul.empty()) {
    ks.MesSR("MTM", "B", cumul);
    return std::nullopt;
  }
  // The account's alert threshold.
  champs::LitCompte(d, v.NCM);
  const double nb = SommeSens(soldeCpt, v.SENSM, mt);
  AffSoldeCpt(d, nb);
  if (const Verdict a = VerdictAlerte(d, nb); a.motif == Motif::AlerteDepassee) {
    ks.MesSR("MTM", "B", a.message);
  } else if (a.motif == Motif::SousAlerte) {
    ks.MesSR("MTM", "B", "  ");
  }
  // A movement passed twice is told, and posted all the same.
  if (const Verdict dbl = VerdictDoublon(d, m.j.CODJA, v); dbl.Avertit()) {
    CgEcran().Message("Information", "Gestion des Mouvements passés plusieurs fois"_cp,
                      dbl.message);
  }
  m.tr = m.kd.CR();
  return Etape::Ok;
}

}  // namespace

Etape ChampMontant(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  for (;;) {  // the amount start
    champs::LitCompte(d, v.NCM);
    const double soldeCpt = Montant(d.buf.SOLDEPC);
    AffSoldeCpt(d, soldeCpt);
    champs::LitColonne(m);
    PropMontant(d);
    m.formuleCalculee = false;
    if (const std::optional<Etape> suite = MontantFormule(m)) return *suite;
    const bool contraire = m.EnCours() && TrimEnd(v.SENSM) != SensMt(v.SoldeEcriture);
    bool saisir = true;
    if (TrimEnd(d.buf.COLAUTO) == "O" && contraire && !e.ModifMvt &&
        v.MTECRM == Packe(std::fabs(v.SoldeEcriture))) {
      if (v.DEVM == "E") v.MTECRM = v.MTDEVM;
      ks.ConsDon("MTM", TexteCentimes(Centimes(Montant(v.MTECRM))));
      if (Montant(v.MTECRM) != 0) {
        saisir = false;
        m.tr = kd.CR();
      }
    }
    if (saisir) {
      std::int64_t centimes = Centimes(Montant(v.DEVM == "E" ? v.MTDEVM : v.MTECRM));
      if (contraire && v.MTECRM != Packe(std::fabs(v.SoldeEcriture)) && !m.formuleCalculee) {
        ks.MesSD("MTM", "N", "F2 Solde de l'Ecriture");
      }
      if (const std::optional<Etape> suite = SaisitMontant(m, centimes)) return *suite;
      RangeMontant(m, centimes);
    }
    if (m.tr == kd.F2() && contraire) {
      v.MTECRM = Packe(std::fabs(v.SoldeEcriture));
      if (v.DEVM == "E") v.MTDEVM = Packe(std::fabs(v.SoldeEcritureEuro));
      ks.ConsDon("MTM", TexteCentimes(Centimes(Montant(v.DEVM == "E" ? v.MTDEVM : v.MTECRM))));
    }
    if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(d, m.tr);
      continue;
    }
    if (m.tr == kd.FH()) {
      KyNbCh::MinMaj(v.DEVM);
      return e.ModeRepet ? Etape::Colonne : Etape::Sens;
    }
    if (m.tr == kd.PH()) return Etape::Colonne;
    if (const std::optional<Etape> suite = JugeMontant(m, soldeCpt)) return *suite;
  }
}

}  // namespace ky

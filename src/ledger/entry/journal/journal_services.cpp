// Services that the fields of the entry screen share: the consultation keys, the account and its
// balance beside the account field, the due date from the account's or the nature's rule, the
// sense and the balancing amount proposed for a movement. Also the hooks of the programs the
// entry calls.
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

int Valeur(const std::string& s) {
  const std::string t = Trim(s);
  if (t.empty() || t.size() > 6) return 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
  }
  return std::stoi(t);
}

}  // namespace

SaisieHooks& Hooks() {
  static SaisieHooks hooks;
  return hooks;
}

std::string MessageProgrammeAbsent(const std::string& quoi) {
  return "Programme Absent dans Cg : " + quoi;
}

void ProgrammeAbsent(const std::string& quoi) {
  KySaisie ks;
  ks.AfficheCentre(ks.NbLigne() - 4, "I", MessageProgrammeAbsent(quoi), true);
}

EtatSaisie& Etat() {
  static EtatSaisie etat;
  return etat;
}

bool EstTouchesConsultation(std::int16_t t) {
  KyDec kd;
  return t == kd.F1() || t == kd.F3() || t == kd.F4() || t == kd.F9() || t == kd.F10();
}

void TouchesFonction(CgData& d, std::int16_t touche) {
  KyDec kd;
  KySaisie ks;
  VariablesMvt& v = VarMvt();
  SaisieHooks& h = Hooks();
  if (touche == kd.F1()) {
    if (h.ConsMvt) {
      h.ConsMvt(d, v.NOORDM);
    } else {
      ProgrammeAbsent("Consultation des Mouvements du Journal");
    }
  } else if (touche == kd.F3()) {
    if (h.ConsCpt) {
      ks.MemEcrSais();
      std::string compte = v.NCM;
      h.ConsCpt(d, compte);
      ks.ResEcrSais();
    } else {
      ProgrammeAbsent("Consultation des Comptes");
    }
  } else if (touche == kd.F4()) {
    if (h.ListeEcrSaisies) {
      h.ListeEcrSaisies(d);
    } else {
      ProgrammeAbsent("Edition des Ecritures Saisies");
    }
  } else if (touche == kd.F9()) {
    if (h.ConsBalSyn) {
      h.ConsBalSyn(d);
    } else {
      ProgrammeAbsent("Consultation du Résultat et de la Balance"_cp);
    }
  } else if (touche == kd.F10()) {
    if (h.LetMan) {
      ks.MemEcrSais();
      h.LetMan(d, v.NCM);
      ks.ResEcrSais();
    } else {
      ProgrammeAbsent("Lettrage Manuel");
    }
  }
  // Consultations read other accounts: the movement's own comes back into the buffers.
  if (!TrimEnd(v.NCM).empty()) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(TrimEnd(v.NCM), CgLargeur::NCPC), d.NF(CgFile::Pc),
                   trouve);
  }
}

std::string TexteSoldeCpt(double solde) {
  // Wide enough for any balance (14 digits and more, grouped), so that no balance is too long.
  return Trim(KyNbCh::FormatNum(std::fabs(solde), 2, 24, true) + " " +
              LibSens(SensMt(solde, true)));
}

void AffSoldeCpt(CgData& d, double solde) {
  KySaisie ks;
  ks.ConsDon("NCM", TrimEnd(d.buf.NCPC));
  const std::string texte = TexteSoldeCpt(solde);
  ks.MesAD("NCM", "I", "Solde du Compte ");
  std::int32_t l = 0, c = 0;
  ks.PosAff(l, c);
  // A balance that would pass the surface's right edge would lose digits: the label is then
  // shortened so that the whole figure and its sense are seen.
  if (c + 1 + static_cast<std::int32_t>(texte.size()) > ks.NbCol()) {
    ks.MesAD("NCM", "I", "Solde ");
    ks.PosAff(l, c);
  }
  ks.Affiche(l, static_cast<std::int16_t>(c + 1), "B", texte);
  ks.MesSD("NCM", "B", TrimEnd(d.buf.NOMPC));
}

std::string TexteRegleEcheance(const std::string& nbj, const std::string& mode,
                               const std::string& le, const std::string& suffixe) {
  std::string t;
  if (Valeur(nbj) != 0) t = Trim(nbj) + "J";
  if (!TrimEnd(mode).empty()) t += " " + TrimEnd(mode);
  if (Valeur(le) != 0) t += " LE " + TrimEnd(Trim(le));
  return t + suffixe;
}

void CalEcheance(CgData& d, std::int32_t noJour, std::string& reception, MemoireEcheance& m,
                 std::int16_t& tr) {
  KyDec kd;
  KySaisie ks;
  DateService ds;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  if (!TrimEnd(b.ECHPCCAL).empty()) {
    const bool recept = TrimEnd(b.ECHPCCAL) == "R";
    ks.MesAD("DATEVM", "B",
             TexteRegleEcheance(b.ECHPCNBJ, b.ECHPCMODE, b.ECHPCLE, recept ? " Recept" : " Fact"));
    std::string base = v.DATM;
    if (recept) {
      if (TrimEnd(reception).empty()) reception = v.DATM;
      for (;;) {
        std::int32_t no = 0;
        ks.SaiD("DATRECEPT", reception, tr, no, "B");
        if (EstAbandon(tr) || tr == kd.FH()) return;
        if (EstTouchesConsultation(tr)) {
          TouchesFonction(d, tr);
          continue;
        }
        if (ds.DateTexteNo(reception) < noJour) continue;  // received before the movement
        break;
      }
      base = reception;
    } else {
      ks.ConsDon("DATRECEPT", "");
    }
    if (v.DATM == m.date && b.ECHPCMODE == m.mode && b.ECHPCNBJ == m.delai && b.ECHPCLE == m.jour &&
        b.ECHPCCAL == m.base && reception == m.reception && !TrimEnd(v.DATEVM).empty()) {
      return;  // the due date in place, computed or typed, stays
    }
    m = MemoireEcheance{v.DATM, reception, b.ECHPCNBJ, b.ECHPCCAL, b.ECHPCMODE, b.ECHPCLE};
    v.DATEVM = ds.DateEcheance(base, b.ECHPCNBJ, b.ECHPCMODE, b.ECHPCLE, "");
    return;
  }
  if (!TrimEnd(b.ECHDOCNBJ).empty() || !TrimEnd(b.ECHDOCMODE).empty() ||
      !TrimEnd(b.ECHDOCLE).empty() || !TrimEnd(b.ECHDOCJA).empty()) {
    std::string suffixe;
    if (Valeur(b.ECHDOCJA) != 0) suffixe = " Arrêté le "_cp + b.ECHDOCJA;
    ks.MesAD("DATEVM", "B", TexteRegleEcheance(b.ECHDOCNBJ, b.ECHDOCMODE, b.ECHDOCLE, suffixe));
    v.DATEVM = ds.DateEcheance(v.DATM, b.ECHDOCNBJ, b.ECHDOCMODE, b.ECHDOCLE, b.ECHDOCJA);
    return;
  }
  if (TrimEnd(v.DATEVM).empty()) v.DATEVM = v.DATM;
}

std::string PropSens(CgData& d) {
  KySaisie ks;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  const SensPropose p =
      ProposeSens(TrimEnd(b.SCOL), TrimEnd(b.SENSDOCG), TrimEnd(b.SENSCPT), v.SoldeEcriture,
                  TrimEnd(b.COLAUTO) == "O" || TrimEnd(b.SOLD) == "O", Etat().SensColInverse);
  std::string r;
  if (p.provisoire) {
    if (TrimEnd(v.SENSM).empty()) v.SENSM = p.sens;
    r = "?";
  } else if (TrimEnd(v.SENSM).empty()) {
    v.SENSM = p.sens;
    r = p.sens;
  } else {
    r = TrimEnd(v.SENSM) == p.sens ? p.sens : "?";
  }
  AffSensPropose(v.SENSM);
  return r;
}

void AffSensPropose(const std::string& sens) {
  KySaisie ks;
  ks.ConsDon("SENSM", sens);
  // Blanks over the longest message only ("Mouvement CREDIT Centralisé"): the rest of the line
  // holds the amount's own message.
  ks.MesSR("SENSM", "N", std::string(27, ' '), false, true);
}

void PropMontant(CgData& d) {
  KySaisie ks;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  if (Montant(v.MTECRM) == 0 && !KyNbCh::Zero(v.SoldeEcriture, 2) &&
      (TrimEnd(b.COLAUTO) == "O" || TrimEnd(b.SOLD) == "O") &&
      SensMt(v.SoldeEcriture) != TrimEnd(v.SENSM)) {
    v.MTECRM = Packe(std::fabs(v.SoldeEcriture));
    if (v.DEVM == "E") v.MTDEVM = Packe(std::fabs(v.SoldeEcritureEuro));
  }
  std::string t;
  KyNbCh::ChaiNum(Montant(v.MTECRM), 2, t);
  ks.ConsDon("MTM", t);
}

}  // namespace ky

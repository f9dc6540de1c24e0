// Services that the fields of the entry screen share: the consultation keys, the account and its
// balance beside the account field, the due date from the account's or the nature's rule, the
// sense and the balancing amount proposed for a movement. Also the hooks of the programs the
// entry calls.
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/posting/posting.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

std::string Net(std::string_view s) { return std::string(KyNbCh::FRD(s)); }

std::string Sans(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return Net(s.substr(a));
}

int Valeur(const std::string& s) {
  const std::string t = Sans(s);
  if (t.empty() || t.size() > 6) return 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
  }
  return std::stoi(t);
}

// A program the entry calls and that is not installed: said on the line above the last movement.
void Absent(const std::string& quoi) {
  KySaisie ks;
  ks.AfficheCentre(ks.NbLigne() - 4, "I", MessageProgrammeAbsent(quoi), true);
}

}  // namespace

SaisieHooks& Hooks() {
  static SaisieHooks hooks;
  return hooks;
}

std::string MessageProgrammeAbsent(const std::string& quoi) {
  return "Programme Absent dans Cg : " + quoi;
}

EtatSaisie& Etat() {
  static EtatSaisie etat;
  return etat;
}

double Montant(const std::string& packed) {
  if (packed.size() < 8) return 0;
  return KyNbCh::CVD(packed);
}

std::string Packe(double montant) { return KyNbCh::MKD(KyNbCh::FA(montant, 2)); }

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
      Absent("Consultation des Mouvements du Journal");
    }
  } else if (touche == kd.F3()) {
    if (h.ConsCpt) {
      ks.MemEcrSais();
      std::string compte = v.NCM;
      h.ConsCpt(d, compte);
      ks.ResEcrSais();
    } else {
      Absent("Consultation des Comptes");
    }
  } else if (touche == kd.F4()) {
    if (h.ListeEcrSaisies) {
      h.ListeEcrSaisies(d);
    } else {
      Absent("Edition des Ecritures Saisies");
    }
  } else if (touche == kd.F9()) {
    if (h.ConsBalSyn) {
      h.ConsBalSyn(d);
    } else {
      Absent("Consultation du Résultat et de la Balance"_cp);
    }
  } else if (touche == kd.F10()) {
    if (h.LetMan) {
      ks.MemEcrSais();
      h.LetMan(d, v.NCM);
      ks.ResEcrSais();
    } else {
      Absent("Lettrage Manuel");
    }
  }
  // Consultations read other accounts: the movement's own comes back into the buffers.
  if (!Net(v.NCM).empty()) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(Net(v.NCM), 10, true), d.NF(CgFile::Pc), trouve);
  }
}

std::string TexteSoldeCpt(double solde) {
  // Wide enough for any balance (14 digits and more, grouped), so that no balance is too long.
  return Sans(KyNbCh::FormatNum(std::fabs(solde), 2, 24, true) + " " +
              LibSens(SensMt(solde, true)));
}

void AffSoldeCpt(CgData& d, double solde) {
  KySaisie ks;
  ks.ConsDon("NCM", Net(d.buf.NCPC));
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
  ks.MesSD("NCM", "B", Net(d.buf.NOMPC));
}

std::string TexteRegleEcheance(const std::string& nbj, const std::string& mode,
                               const std::string& le, const std::string& suffixe) {
  std::string t;
  if (Valeur(nbj) != 0) t = Sans(nbj) + "J";
  if (!Net(mode).empty()) t += " " + Net(mode);
  if (Valeur(le) != 0) t += " LE " + Net(Sans(le));
  return t + suffixe;
}

void CalEcheance(CgData& d, std::int32_t noJour, std::string& reception, MemoireEcheance& m,
                 std::int16_t& tr) {
  KyDec kd;
  KySaisie ks;
  DateService ds;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  if (!Net(b.ECHPCCAL).empty()) {
    const bool recept = Net(b.ECHPCCAL) == "R";
    ks.MesAD("DATEVM", "B",
             TexteRegleEcheance(b.ECHPCNBJ, b.ECHPCMODE, b.ECHPCLE, recept ? " Recept" : " Fact"));
    std::string base = v.DATM;
    if (recept) {
      if (Net(reception).empty()) reception = v.DATM;
      for (;;) {
        std::int32_t no = 0;
        ks.SaiD("DATRECEPT", reception, tr, no, "B");
        if (tr == 0 || tr == kd.FH()) return;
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
        b.ECHPCCAL == m.base && reception == m.reception && !Net(v.DATEVM).empty()) {
      return;  // the due date in place, computed or typed, stays
    }
    m = MemoireEcheance{v.DATM, reception, b.ECHPCNBJ, b.ECHPCCAL, b.ECHPCMODE, b.ECHPCLE};
    v.DATEVM = ds.DateEcheance(base, b.ECHPCNBJ, b.ECHPCMODE, b.ECHPCLE, "");
    return;
  }
  if (!Net(b.ECHDOCNBJ).empty() || !Net(b.ECHDOCMODE).empty() || !Net(b.ECHDOCLE).empty() ||
      !Net(b.ECHDOCJA).empty()) {
    std::string suffixe;
    if (Valeur(b.ECHDOCJA) != 0) suffixe = " Arrêté le "_cp + b.ECHDOCJA;
    ks.MesAD("DATEVM", "B", TexteRegleEcheance(b.ECHDOCNBJ, b.ECHDOCMODE, b.ECHDOCLE, suffixe));
    v.DATEVM = ds.DateEcheance(v.DATM, b.ECHDOCNBJ, b.ECHDOCMODE, b.ECHDOCLE, b.ECHDOCJA);
    return;
  }
  if (Net(v.DATEVM).empty()) v.DATEVM = v.DATM;
}

std::string PropSens(CgData& d) {
  KySaisie ks;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  const std::string scol = Net(b.SCOL);
  const std::string sensDoc = Net(b.SENSDOCG);
  const std::string sensCpt = Net(b.SENSCPT);
  const bool enCours = !KyNbCh::Zero(v.SoldeEcriture, 2);
  std::string s;
  bool provisoire = false;
  if (scol != "L") {
    if (Etat().SensColInverse) {
      s = SensInverse(scol);
    } else if (enCours) {
      s = scol;
    } else if (sensDoc == "N" || sensDoc == "L" || sensDoc == scol) {
      s = scol;
    } else if (sensDoc == "O") {
      s = SensInverse(scol);
    } else {
      s = sensDoc;
    }
  } else if (enCours && (Net(b.COLAUTO) == "O" || Net(b.SOLD) == "O")) {
    s = SensInverse(SensMt(v.SoldeEcriture));
  } else if (sensDoc == "C" || sensDoc == "D") {
    s = sensDoc;
  } else if (sensDoc == "O") {
    provisoire = true;
    s = sensCpt == "L" ? "C" : SensInverse(sensCpt);
  } else {
    provisoire = true;
    s = sensCpt == "L" || sensCpt.empty() ? "D" : sensCpt;
  }
  std::string r;
  if (provisoire) {
    if (Net(v.SENSM).empty()) v.SENSM = s;
    r = "?";
  } else if (Net(v.SENSM).empty()) {
    v.SENSM = s;
    r = s;
  } else {
    r = Net(v.SENSM) == s ? s : "?";
  }
  ks.ConsDon("SENSM", v.SENSM);
  return r;
}

void PropMontant(CgData& d) {
  KySaisie ks;
  VariablesMvt& v = VarMvt();
  const CgBuffers& b = d.buf;
  if (Montant(v.MTECRM) == 0 && !KyNbCh::Zero(v.SoldeEcriture, 2) &&
      (Net(b.COLAUTO) == "O" || Net(b.SOLD) == "O") && SensMt(v.SoldeEcriture) != Net(v.SENSM)) {
    v.MTECRM = Packe(std::fabs(v.SoldeEcriture));
    if (v.DEVM == "E") v.MTDEVM = Packe(std::fabs(v.SoldeEcritureEuro));
  }
  std::string t;
  KyNbCh::ChaiNum(Montant(v.MTECRM), 2, t);
  ks.ConsDon("MTM", t);
}

}  // namespace ky

// The fields of a movement between the column and the confirmation: account, date, document
// nature, due date, label lines, piece numbers, sense and amount. Each step asks its field (or
// fills it from the entry in progress), checks it and names the step that follows.
#include "ledger/entry/journal/journal_fields.h"

#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/formulas/cg_formulas.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/posting/posting.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

std::string Net(std::string_view s) { return std::string(KyNbCh::FRD(s)); }

std::string Sans(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return Net(s.substr(a));
}

void Absent(const std::string& quoi) {
  KySaisie ks;
  ks.AfficheCentre(ks.NbLigne() - 4, "I", MessageProgrammeAbsent(quoi), true);
}

bool LitCompte(CgData& d, const std::string& compte) {
  const std::string n = Net(compte);
  if (n.empty() || n.size() > 10) return false;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(n, 10, true), d.NF(CgFile::Pc), trouve);
  return trouve;
}

bool DansBornes(const std::string& bornes, const std::string& compte) {
  std::string l = Net(bornes);
  if (l.empty()) l = "[]";
  bool r = false;
  DansListeBornes(l, KyNbCh::FCG(Net(compte), 10, true), r);
  return r;
}

// Where a key that arrived at a skipped field leads: up, page up, or on.
Etape Passe(SaisieMvt& m, Etape haut, Etape suite) {
  if (m.tr == m.kd.FH()) return haut;
  if (m.tr == m.kd.PH()) return Etape::Colonne;
  return suite;
}

// ---- Account ------------------------------------------------------------------------------------

// A text that looks like an account number: under 10 characters, more than a fifth of them
// leading digits.
bool CommeUnNumero(const std::string& t) {
  if (t.empty() || t.size() >= 10) return false;
  std::size_t n = 0;
  while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
  return static_cast<double>(n) / static_cast<double>(t.size()) > 0.2;
}

Etape Compte(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  BracketListService bl;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  const bool libre = Net(d.buf.COLIB) == "O";
  const std::string bornes = Net(d.buf.LBORNESJAC).empty() ? "[]" : Net(d.buf.LBORNESJAC);
  if (!libre) {
    // A fixed column takes its account; one missing from the chart or a title account is never
    // posted to: back to the column.
    v.NCM = Net(d.buf.NCJAC);
    if (m.tr == kd.FH() || m.tr == kd.PH()) return Etape::Colonne;
    const bool existe = LitCompte(d, v.NCM);
    if (!existe || Net(d.buf.CPTIT) == "O") {
      ks.AfficheCentre(ks.NbLigne() - 4, "I",
                       "Compte " + v.NCM +
                           (existe ? " : Compte Titre dans la Colonne"
                                   : " de la Colonne Inconnu dans le Plan Comptable"),
                       true);
      m.tr = kd.FH();
      return Etape::Colonne;
    }
    ks.MesAD("NCM", "N", "");
    AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
    return Etape::Date;
  }
  std::string aide = "Racine No & F7 - F5 Plan Comptable - Rech Adr & F8 - Pièce & F6"_cp;
  e.CptPrecCol.clear();
  const std::int32_t p = bl.PosListe(m.j.ListeColUtil, Sans(e.NOCOLM));
  if (p != 0) {
    bl.ElemListe(m.j.ListeCptCol, p, e.CptPrecCol);
    aide += " - F2 Cpt Précédent"_cp;
  }
  {
    std::string l = m.j.ListeCptCont;
    while (bl.NbListe(l) > 0) {
      const std::string c = bl.PreList(l);
      if (DansBornes(bornes, c)) {
        v.NCM = c;
        break;
      }
    }
  }
  std::string message = aide;
  for (;;) {
    std::string ncm = v.NCM;
    ks.ConsDon("NCM", ncm);
    ks.MesAD("NCM", "N", "");
    ks.MesSD("NCM", "B", message);
    message = aide;
    if (e.ModeRepet && !e.CptPrecCol.empty()) {
      m.tr = kd.F2();
    } else {
      ks.Sai("NCM", ncm, m.tr, false, "[]", "B");
      if (m.tr == 0) return m.Abandon();
    }
    if (EstTouchesConsultation(m.tr)) {
      // The account typed is the one consulted (F3) or lettered (F10), and stays in the field.
      v.NCM = Net(ncm);
      TouchesFonction(d, m.tr);
      continue;
    }
    if (m.tr == kd.F2() && !e.CptPrecCol.empty()) {
      ncm = e.CptPrecCol;
      ks.ConsDon("NCM", ncm);
      m.tr = kd.CR();
    }
    if (m.tr == kd.FH() || m.tr == kd.PH()) {
      v.NCM = Net(ncm);
      return Etape::Colonne;
    }
    if (m.tr == kd.F7() || m.tr == kd.F8()) {
      std::string r = Net(ncm);
      if (m.tr == kd.F7()) {
        ChoixCptRacine(d, "N", r, bornes);
      } else {
        ChoixCptAdr(d, r, bornes);
      }
      if (Net(r).empty()) continue;
      ncm = Net(r);
    } else if (m.tr == kd.F5()) {
      std::string num = KyNbCh::VerifNum(Net(ncm), 0) ? Net(ncm) : std::string(), nom;
      ks.MemEcrSais();
      CgEcran().EntPC(num, nom, false);
      ks.ResEcrSais();
      if (Net(num).empty()) continue;
      ncm = Net(num);
    }
    ncm = Net(ncm);
    v.NCM = ncm;
    if (ncm.empty()) continue;
    bool existe = m.tr != kd.F6() && LitCompte(d, ncm);
    if (!existe && ncm.size() <= 15) {
      // Search by piece number.
      if (Hooks().RechCptPiece) {
        const std::string c = Net(Hooks().RechCptPiece(d, ncm, bornes));
        if (!c.empty()) {
          if (std::atoi(Net(d.buf.NBPIECES).c_str()) >= 1 &&
              !bl.DansList(Sans(d.buf.LNPINC), "1") && Net(d.buf.JALTRES) == "O") {
            v.NOPM = ncm.substr(0, 15);
            ks.ConsDon("NOPM", v.NOPM);
          }
          ncm = c;
          existe = LitCompte(d, ncm);
        }
      } else {
        Absent("Recherche par No de Pièce"_cp);
        if (m.tr == kd.F6()) continue;
      }
    }
    if (!existe) {
      // Search by name, then the creation offer.
      std::string cle = ncm;
      bool nom = false, sup = false;
      KyBa().RGenCle(d.NBa(CgIndex::Pca), cle, 0, nom, sup);
      std::string r;
      if (nom) {
        r = ncm;
        ChoixCptRacine(d, "A", r, bornes);
        if (Net(r).empty()) continue;
      } else {
        std::string num, nomCpt;
        if (CommeUnNumero(ncm)) {
          num = ncm;
        } else {
          nomCpt = ncm;
          std::string b = bornes, paire, bas;
          if (bl.NbListe(b) > 0) {
            bl.ElemListe(b, 1, paire);
            bl.ElemListe(paire, 1, bas);
            num = Net(bas);
          }
        }
        ks.MesSD("NCM", "N", "Inconnu, Voulez vous le Créer ? "_cp);
        bool oui = true;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (t == 0) return m.Abandon();
        if (!oui || t == kd.FH() || t == kd.PH()) continue;
        ks.MemEcrSais();
        CgEcran().EntPC(num, nomCpt, true);
        ks.ResEcrSais();
        if (Net(num).empty()) continue;
        r = num;
      }
      ncm = Net(r);
      existe = LitCompte(d, ncm);
    }
    v.NCM = ncm;
    // Never an account missing from the chart.
    if (!existe) {
      message = "Compte Inconnu";
      continue;
    }
    if (!DansBornes(bornes, ncm)) {
      message = "Compte Interdit dans cette Colonne";
      continue;
    }
    if (Net(d.buf.CPTIT) == "O") {
      message = "On ne peut pas Mouvementer un Compte Titre";
      continue;
    }
    ks.MesSD("NCM", "B", "");
    AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
    return Etape::Date;
  }
}

// ---- Date ---------------------------------------------------------------------------------------

std::int32_t Jour(const std::string& o) { return o.empty() ? 0 : std::atoi(o.c_str()); }

Etape Date(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  DateService ds;
  if (m.Report()) {
    v.DATM = e.DatEcr;
    ks.ConsDon("DATM", v.DATM);
    m.noJour = ds.DateTexteNo(v.DATM);
    return Passe(m, Etape::Compte, Etape::Nature);
  }
  for (;;) {
    if (!m.j.EchForcee && m.j.EchAnnulee) {
      ks.MesSD("DATM", "N", "F2 Saisie d'une Date d'Echéance/Valeur"_cp);
    }
    if (e.ModeRepet && m.EnCours() && ds.DateValide(v.DATM)) {
      m.tr = kd.CR();
    } else {
      std::int32_t no = 0;
      ks.SaiD("DATM", v.DATM, m.tr, no, "B");
      if (m.tr == 0) return m.Abandon();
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
    if ((n < Jour(kd.ODebExer()) || n > Jour(kd.OFinExer())) && m.tr != kd.F12()) {
      ks.MesSD("DATM", "B", "Date Hors Exercice");
      continue;
    }
    if (n <= Jour(kd.OCloExer())) {
      ks.MesSD("DATM", "B", "Date Clôturée"_cp);
      continue;
    }
    std::string jour, mois, an;
    ds.EclateDate(v.DATM, jour, mois, an);
    if ((Net(e.MoisDerMvt).empty() && Net(e.AnDerMvt).empty()) ||
        (mois == e.MoisDerMvt && an == e.AnDerMvt)) {
      ks.MesSD("DATM", "B", "");
    } else if (!m.EnCours() && !e.ModifMvt) {
      ks.MesSD("DATM", "N", "Changement de Mois ? ");
      v.DATEVM.clear();
    } else {
      ks.MesSD("DATM", "B", "Changement de Mois/Année Interdit"_cp);
      if (m.tr != kd.F12()) continue;
    }
    ks.MesSR("DATM", "N", ds.LibJourNo(n));
    return Etape::Nature;
  }
}

// ---- Document nature -----------------------------------------------------------------------

Etape Nature(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  for (;;) {
    d.buf.ECHDOCNBJ = "   ";
    d.buf.ECHDOCMODE = "  ";
    d.buf.ECHDOCLE = "  ";
    d.buf.ECHDOCJA = "  ";
    bool ja = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), m.j.CODJA, d.NF(CgFile::Ja), ja);
    if (Net(d.buf.NATDOCJA) != "O") {
      v.CODNATM.clear();
      ks.ConsDon("CODNATM", "");
      return Passe(m, Etape::Date, Etape::Echeance);
    }
    e.NatAvant = v.CODNATM;
    if (m.Report()) {
      v.CODNATM = e.NatEcr;
      ks.ConsDon("CODNATM", v.CODNATM);
    } else {
      if (Net(v.CODNATM).empty()) {
        v.CODNATM = Net(d.buf.CODNATDOCJA).empty() ? e.NatEcr : Net(d.buf.CODNATDOCJA);
      }
      ks.MesSD("CODNATM", "N", "F8 Choix par Consultation - F2 Précédent : "_cp + e.NatDerMvt);
      if (e.ModeRepet) {
        m.tr = kd.F2();
      } else {
        ks.Sai("CODNATM", v.CODNATM, m.tr, false, "[]", "B");
        if (m.tr == 0) return m.Abandon();
      }
      if (m.tr == kd.F2()) {
        v.CODNATM = e.NatDerMvt;
        ks.ConsDon("CODNATM", v.CODNATM);
      } else if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(d, m.tr);
        if (!e.ModeRepet) continue;
      } else if (m.tr == kd.F8()) {
        std::string c = v.CODNATM;
        ChoixDocG(d, c);
        if (Net(c).empty()) continue;
        v.CODNATM = Net(c);
        ks.ConsDon("CODNATM", v.CODNATM);
      } else if (m.tr == kd.FH()) {
        return Etape::Date;
      } else if (m.tr == kd.PH()) {
        return Etape::Colonne;
      }
    }
    v.CODNATM = Net(v.CODNATM);
    if (!v.CODNATM.empty()) {
      if (v.CODNATM.size() > 6) continue;
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::DOCG), KyNbCh::FCG(v.CODNATM, 6, true), d.NF(CgFile::DOCG),
                     trouve);
      if (!trouve) {
        ks.MesSD("CODNATM", "B", "Inconnu, Voulez vous le Créer ? "_cp);
        bool oui = true;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (t == 0) return m.Abandon();
        if (oui && t != kd.FH() && t != kd.PH()) {
          std::string c = v.CODNATM;
          ks.MemEcrSais();
          EntDocG(d, c);
          ks.ResEcrSais();
        }
        if (m.Report()) return Etape::Colonne;
        continue;
      }
      ks.MesSR("CODNATM", "N", Net(d.buf.NOMDOCG));
      if (Net(v.CODNATM) != Net(e.NatAvant)) {
        // Another nature may propose another sense.
        const std::string sens = v.SENSM;
        const bool inverse = e.SensColInverse;
        v.SENSM.clear();
        e.SensColInverse = false;
        KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
        LitCompte(d, v.NCM);
        if (PropSens(d) == "?") {
          v.SENSM = sens;
          e.SensColInverse = inverse;
          ks.ConsDon("SENSM", v.SENSM);
        } else if (v.SENSM != sens) {
          ks.ConsDon("SENSM", v.SENSM);
          PropMontant(d);
        }
      }
    } else {
      d.buf.SENSDOCG = "L";
    }
    return Passe(m, Etape::Date, Etape::Echeance);
  }
}

// ---- Due date -----------------------------------------------------------------------------------

Etape Echeance(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  if (m.j.EchAnnulee || (Net(d.buf.SEV) != "O" && (!m.j.EchForcee || m.EnCours()))) {
    v.DATEVM.clear();
    ks.ConsDon("DATEVM", "");
    ks.MesAD("DATEVM", "N", "");
    return Passe(m, Etape::Nature, Etape::Libelles);
  }
  for (;;) {
    ks.MesSR("DATEVM", "N", "F2 Annul - F5 Précéd - F12 Mouvt"_cp);
    LitCompte(d, v.NCM);
    if (!Net(v.CODNATM).empty()) {
      KyBa().LectCle(d.NBa(CgIndex::DOCG), KyNbCh::FCG(Net(v.CODNATM), 6, true), d.NF(CgFile::DOCG),
                     trouve);
    }
    std::int16_t t = kd.CR();
    CalEcheance(d, m.noJour, m.reception, m.memoire, t);
    if (t == 0) return m.Abandon();
    if (t == kd.FH()) return Etape::Nature;
    if (t == kd.PH()) return Etape::Colonne;
    ks.ConsDon("DATEVM", v.DATEVM);
    m.tr = kd.CR();
    if (!e.ModeRepet) {
      ks.Sai("DATEVM", v.DATEVM, m.tr, false, "[]", "B");
      if (m.tr == 0) return m.Abandon();
    }
    if (m.tr == kd.F5()) {
      v.DATEVM = e.EchDerMvt;
      ks.ConsDon("DATEVM", v.DATEVM);
    } else if (m.tr == kd.F12()) {
      v.DATEVM = v.DATM;
      ks.ConsDon("DATEVM", v.DATEVM);
    } else if (m.tr == kd.F2()) {
      m.j.EchAnnulee = true;
      m.j.EchForcee = false;
      v.DATEVM.clear();
      ks.ConsDon("DATEVM", "");
    } else if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(d, m.tr);
      continue;
    }
    return Passe(m, Etape::Nature, Etape::Libelles);
  }
}

// ---- Labels -------------------------------------------------------------------------------------

Etape Libelles(SaisieMvt& m) {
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
    return Passe(m, Etape::Nature, Etape::Piece1);
  }
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  const bool uneLigne = Net(d.buf.LIBCOMPL) != "O";
  for (;;) {  // the labels start again
    if (!e.ModifMvt && Net(v.NCM) != Net(e.CptLibRappel)) {
      v.LLIBM = "[]";
      e.CptLibRappel.clear();
    }
    std::int32_t n = bl.NbListe(v.LLIBM);
    if (n == 0) {
      LitCompte(d, v.NCM);
      bl.AdjQList(v.LLIBM, Net(d.buf.NOMPC));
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
      if (e.ModeRepet) {
        m.tr = kd.F2();
        fin = true;
      } else if (i == 1 && KyDec().Cp() != "QZ") {
        ks.SaiF("LIBM", t, m.tr, "B");
      } else {
        ks.Sai("LIBM", t, m.tr, false, "[]", "B");
      }
      if (m.tr == 0) return m.Abandon();
      bl.NettList(t);
      if (i == 1 && m.tr == kd.F2()) {
        v.LLIBM = e.LibDerMvt;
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
      if (Net(t).empty()) {
        if (i == 1) {
          recommence = true;
          break;
        }
        fin = true;
        continue;
      }
      if (i <= n) {
        bl.RempList(v.LLIBM, i, Net(t));
      } else {
        bl.AdjQList(v.LLIBM, Net(t));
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

// ---- Piece numbers ------------------------------------------------------------------------------

Etape Piece(SaisieMvt& m, int k) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  const char* champ = k == 1 ? "NOPM" : "ANOPM";
  std::string& piece = k == 1 ? v.NOPM : v.ANOPM;
  const Etape haut = k == 1 ? Etape::Libelles : Etape::Piece1;
  const Etape suite = k == 1 ? Etape::Piece2 : Etape::Sens;
  bool ja = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), m.j.CODJA, d.NF(CgFile::Ja), ja);
  if (std::atoi(Net(d.buf.NBPIECES).c_str()) < k) {
    piece.clear();
    ks.ConsDon(champ, "");
    return Passe(m, haut, suite);
  }
  if (m.Report()) {
    piece = k == 1 ? e.PieceEcr : e.Piece2Ecr;
    ks.ConsDon(champ, piece);
    return Passe(m, haut, suite);
  }
  for (;;) {
    ks.MesSD(champ, "N", "F2 Incrémentation"_cp);
    if (e.ModeRepet && Net(piece).empty()) {
      m.tr = kd.CR();
    } else {
      ks.Sai(champ, piece, m.tr, false, "[]", "B");
      if (m.tr == 0) return m.Abandon();
    }
    piece = Net(piece);
    if (m.tr == kd.F2()) {
      std::string s;
      bool echec = false;
      KyNbCh::SucAlphaChn(piece, s, echec);
      if (!echec && s.size() <= 15) piece = s;
      ks.ConsDon(champ, piece);
      if (!e.ModeRepet) continue;
    } else if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(d, m.tr);
      continue;
    }
    return Passe(m, haut, suite);
  }
}

// ---- Sense --------------------------------------------------------------------------------------

Etape Sens(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  const std::string scol = Net(d.buf.SCOL);
  const bool centralise = Net(d.buf.COLCENT) == "O";
  bool demande = true;
  if (m.tr != kd.FH()) {
    LitCompte(d, v.NCM);
    if (!Net(v.CODNATM).empty()) {
      KyBa().LectCle(d.NBa(CgIndex::DOCG), KyNbCh::FCG(Net(v.CODNATM), 6, true), d.NF(CgFile::DOCG),
                     trouve);
    } else {
      d.buf.SENSDOCG = "L";
    }
    KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
    m.P = PropSens(d);
    demande = m.P == "?" || e.ModifMvt;
  }
  std::string s = v.SENSM;
  for (;;) {
    if (demande) {
      ks.Sai("SENSM", s, m.tr, false, "[]", "B");
      if (m.tr == 0) return m.Abandon();
      if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(d, m.tr);
        continue;
      }
      if (m.tr == kd.FH()) return Etape::Piece2;
      if (m.tr == kd.PH()) return Etape::Colonne;
    }
    demande = true;
    KyNbCh::MinMaj(s);
    s = Net(s);
    if (s != "D" && s != "C") continue;
    if (!(s == scol || scol == "L" || e.SensColInverse)) {
      if (m.P != "?") {
        e.SensColInverse = true;
      } else {
        ks.MesSR("SENSM", "B", "Confirmez le Sens du Mouvement");
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (t == 0) return m.Abandon();
        if (!(oui && t != kd.FH() && t != kd.PH())) {
          e.SensColInverse = false;
          continue;
        }
        e.SensColInverse = true;
      }
    }
    v.SENSM = s;
    ks.ConsDon("SENSM", s);
    ks.MesSR("SENSM", "N",
             std::string("Mouvement ") + (s == "D" ? "DEBIT" : "CREDIT") +
                 (centralise ? " Centralisé"_cp : std::string()));
    m.tr = kd.CR();
    return Etape::Montant;
  }
}

// ---- Amount ------------------------------------------------------------------------------------

Etape MontantChamp(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  const std::string mot = v.SENSM == "D" ? "DEBIT" : v.SENSM == "C" ? "CREDIT" : "";
  for (;;) {  // the amount start
    bool trouve = false;
    LitCompte(d, v.NCM);
    const double soldeCpt = Montant(d.buf.SOLDEPC);
    AffSoldeCpt(d, soldeCpt);
    KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
    PropMontant(d);
    m.formuleCalculee = false;
    const std::string formule = Net(d.buf.FORMT);
    if (!formule.empty() && Montant(v.MTDEVM) == 0 && Montant(v.MTECRM) == 0) {
      const ResultatFormule r = CalFormule(d, Net(m.j.CODJA), v.NOORDM, formule, v.DEVM == "E");
      KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
      if (r.touche == kd.FH()) return Etape::Sens;
      if (r.touche == kd.PH()) return Etape::Colonne;
      if (r.complet) {
        e.MtSaisiFormule = r.montantSaisi;
        double saisi = 0;
        if (LitMontant(r.montantSaisi, saisi) && saisi != 0) {
          e.MtBaseFormule = r.montantSaisi;
          e.MtResFormule = r.resultat;
        }
        ks.MesSR("MTM", "N", r.expression);
        double res = 0, base = 0, prec = 0;
        LitMontant(r.resultat, res);
        res = KyNbCh::FA(res, 2);
        if (m.EnCours() && LitMontant(e.MtBaseFormule, base) && base != 0 &&
            LitMontant(e.MtResFormule, prec)) {
          const double ecart = KyNbCh::FA(base - prec - res, 2);
          if (std::llround(std::fabs(ecart) * 100) == 1) res = KyNbCh::FA(base - prec, 2);
        }
        (v.DEVM == "E" ? v.MTDEVM : v.MTECRM) = Packe(res);
        m.formuleCalculee = true;
      }
    }
    const bool enCours = m.EnCours();
    const bool contraire = enCours && Net(v.SENSM) != SensMt(v.SoldeEcriture);
    bool saisir = true;
    if (Net(d.buf.COLAUTO) == "O" && contraire && !e.ModifMvt &&
        v.MTECRM == Packe(std::fabs(v.SoldeEcriture))) {
      if (v.DEVM == "E") v.MTECRM = v.MTDEVM;
      std::string t;
      KyNbCh::ChaiNum(Montant(v.MTECRM), 2, t);
      ks.ConsDon("MTM", t);
      if (Montant(v.MTECRM) != 0) {
        saisir = false;
        m.tr = kd.CR();
      }
    }
    double montant = Montant(v.DEVM == "E" ? v.MTDEVM : v.MTECRM);
    if (saisir) {
      if (contraire && v.MTECRM != Packe(std::fabs(v.SoldeEcriture)) && !m.formuleCalculee) {
        ks.MesSD("MTM", "N", "F2 Solde de l'Ecriture");
      }
      bool lu = false;
      while (!lu) {
        std::string texte;
        KyNbCh::ChaiNum(montant, 2, texte);
        ks.Sai("MTM", texte, m.tr, false, "[E,e,F,f]", "B");
        if (m.tr == 0) return m.Abandon();
        KyNbCh::MinMaj(texte);
        texte = Sans(texte);
        if (!texte.empty() && (texte[0] == 'E' || texte[0] == 'F')) {
          v.DEVM = texte[0] == 'E' ? "E" : "";
          texte = Sans(texte.substr(1));
          ks.ConsDon("DEVM", v.DEVM);
          ks.ConsDon("MTM", texte);
        }
        double a = 0;
        if (!LitMontant(texte, a)) continue;
        if (m.tr == kd.F12()) {
          a = KyNbCh::FA(a / 1.2, 2);
          std::string t;
          KyNbCh::ChaiNum(a, 2, t);
          ks.ConsDon("MTM", t);
        }
        // 14 integer digits or more are refused, in the company's currency too.
        const double limite = KyNbCh::Puis(10, 13);
        if (std::floor(std::fabs(a)) >= limite ||
            (v.DEVM == "E" && std::floor(std::fabs(EuroEnFranc(a))) >= limite)) {
          montant = a;
          continue;
        }
        montant = a;
        lu = true;
      }
    }
    if (saisir) {
      v.MTECRM = Packe(montant);
      if (v.DEVM == "E") {
        v.MTDEVM = v.MTECRM;
        if (e.MonnaieEuro) {
          ks.MesSR("MTM", "N", "  ");
        } else {
          v.MTECRM = Packe(EuroEnFranc(montant));
          std::string t;
          KyNbCh::ChaiNum(Montant(v.MTECRM), 2, t);
          ks.MesSR("MTM", "N", t + " Fr");
        }
      } else {
        ks.MesSR("MTM", "N", "  ");
        v.MTDEVM = Packe(0);
      }
    }
    if (m.tr == kd.F2() && contraire) {
      v.MTECRM = Packe(std::fabs(v.SoldeEcriture));
      if (v.DEVM == "E") v.MTDEVM = Packe(std::fabs(v.SoldeEcritureEuro));
      std::string t;
      KyNbCh::ChaiNum(Montant(v.DEVM == "E" ? v.MTDEVM : v.MTECRM), 2, t);
      ks.ConsDon("MTM", t);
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
    const double mt = Montant(v.MTECRM);
    if (KyNbCh::Zero(mt, 2)) {
      v.MTECRM = v.MTDEVM = Packe(0);
      continue;
    }
    if (mt < 0) {
      ks.MesSR("MTM", "B", mot + " Négatif ? "_cp);
      bool oui = false;
      std::int16_t t = 0;
      ks.SaiLON(oui, t, "B");
      if (t == 0) return m.Abandon();
      if (!(oui && t != kd.FH() && t != kd.PH())) continue;
    }
    // The account's alert threshold.
    LitCompte(d, v.NCM);
    const double nb = SommeSens(soldeCpt, v.SENSM, mt);
    AffSoldeCpt(d, nb);
    if (Net(d.buf.ALERTE) == "O" && SensMt(nb) == Net(d.buf.SENSALERTE)) {
      const double seuil = Montant(d.buf.MTALERTE);
      if (std::fabs(nb) > seuil) {
        std::string t;
        KyNbCh::ChaiNum(seuil, 2, t);
        ks.MesSR("MTM", "B",
                 "Cote d'Alerte Dépassée "_cp + t + " " + LibSens(Net(d.buf.SENSALERTE)));
      } else {
        ks.MesSR("MTM", "B", "  ");
      }
    }
    m.tr = kd.CR();
    return Etape::Ok;
  }
}

}  // namespace

bool LitMontant(const std::string& texte, double& montant) {
  std::string t = Sans(texte);
  bool negatif = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negatif = t[0] == '-';
    t = t.substr(1);
  }
  if (t.empty()) return false;
  const std::size_t point = t.find('.');
  std::string entiers = t.substr(0, point);
  std::string decimales = point == std::string::npos ? "" : t.substr(point + 1);
  if (entiers.empty() && decimales.empty()) return false;
  for (char c : entiers + decimales) {
    if (c < '0' || c > '9') return false;
  }
  if (entiers.size() > 15) return false;
  // Whole cents, the third decimal rounded half up; no binary fraction enters the reading.
  long long cents = entiers.empty() ? 0 : std::stoll(entiers) * 100;
  decimales.resize(std::max<std::size_t>(decimales.size(), 3), '0');
  cents += (decimales[0] - '0') * 10 + (decimales[1] - '0');
  if (decimales[2] >= '5') ++cents;
  montant = static_cast<double>(negatif ? -cents : cents) / 100.0;
  return true;
}

ChampsMvt ChampsDeBase() {
  ChampsMvt c;
  c.Compte = Compte;
  c.Date = Date;
  c.Nature = Nature;
  c.Echeance = Echeance;
  c.Libelles = Libelles;
  c.Piece1 = [](SaisieMvt& m) { return Piece(m, 1); };
  c.Piece2 = [](SaisieMvt& m) { return Piece(m, 2); };
  c.Sens = Sens;
  c.Montant = MontantChamp;
  return c;
}

}  // namespace ky

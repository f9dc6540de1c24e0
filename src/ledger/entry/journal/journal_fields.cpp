// The fields of a movement between the column and the confirmation: account, date, document
// nature, due date, label lines, piece numbers, sense and amount. Each step asks its field (or
// fills it from the entry in progress), checks it and names the step that follows.
#include "ledger/entry/journal/journal_fields.h"

#include <algorithm>
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/formulas/cg_formulas.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/entry/posting/posting.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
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
  SystemFileService sf;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  const bool libre = Net(d.buf.COLIB) == "O";
  const bool nonLibre = Net(d.buf.COLIB) == "N";
  const std::string bornes = Net(d.buf.LBORNESJAC).empty() ? "[]" : Net(d.buf.LBORNESJAC);
  if (!libre) {
    // A fixed column takes its account without input. One missing from the chart, or a title
    // account, is never posted to: the anomaly is recorded and the column is asked again.
    v.NCM = Net(d.buf.NCJAC);
    if (m.tr == kd.FH() || m.tr == kd.PH()) return Etape::Colonne;
    const bool existe = LitCompte(d, v.NCM);
    if (!existe || Net(d.buf.CPTIT) == "O") {
      if (nonLibre) {
        sf.Anomalie(
            existe ? "COMPTE TITRE DANS COLONNE NON LIBRE" : "COMPTE SUPPRIME COLONNE NON LIBRE",
            "ENTECR", false);
      }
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
  // The counterpart proposal: the first account of the entry's list that the column admits.
  const auto propose = [&] {
    std::string l = m.j.ListeCptCont;
    while (bl.NbListe(l) > 0) {
      const std::string c = bl.PreList(l);
      if (DansBornes(bornes, c)) {
        v.NCM = c;
        break;
      }
    }
  };
  propose();
  // `message` empty: the field starts again (with the proposal); otherwise it is asked again
  // with that message in place of the help.
  std::string message;
  for (;;) {
    if (message.empty()) propose();
    std::string ncm = v.NCM;
    ks.ConsDon("NCM", ncm);
    ks.MesAD("NCM", "N", "");
    ks.MesSD("NCM", "B", message.empty() ? aide : message);
    message.clear();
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
    // Direct lookup: an account number has at most 10 characters; F6 asks for the piece search.
    bool existe = m.tr != kd.F6() && LitCompte(d, ncm);
    bool parPiece = false;
    if (!existe && ncm.size() <= kLongPiece) {
      std::string c = ncm;
      if (Hooks().RechCptPiece) {
        c = Hooks().RechCptPiece(d, ncm, bornes);
      } else {
        RechCptPiece(d, c, bornes);
      }
      c = Net(c);
      if (!c.empty()) {
        parPiece = true;
        // A treasury journal keying one piece number that it does not increment takes the
        // piece number searched as the movement's.
        bool ja = false;
        KyBa().LectCle(d.NBa(CgIndex::Ja), m.j.CODJA, d.NF(CgFile::Ja), ja);
        if (std::atoi(Net(d.buf.NBPIECES).c_str()) >= 1 && !bl.DansList(Sans(d.buf.LNPINC), "1") &&
            Net(d.buf.JALTRES) == "O") {
          v.NOPM = ncm;
          ks.ConsDon("NOPM", v.NOPM);
        }
        ncm = c;
        v.NCM = ncm;
        existe = LitCompte(d, ncm);
        if (!existe) {
          sf.Anomalie("No de Compte " + ncm + " Inconnu Suite à Recherche Par Pièce "_cp,
                      "SAISIECR", false);
        }
      }
    }
    if (!existe && !parPiece) {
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
      v.NCM = ncm;
      existe = LitCompte(d, ncm);
      if (!existe) sf.Anomalie("No de Compte " + ncm + " Inconnu ", "SAISIECR", false);
    }
    // Never an account missing from the chart.
    if (!existe) {
      message = "Compte " + ncm + " Inconnu";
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
    std::string note;  // what stays under the date beside its day
    if ((Net(e.MoisDerMvt).empty() && Net(e.AnDerMvt).empty()) ||
        (mois == e.MoisDerMvt && an == e.AnDerMvt)) {
      ks.MesSD("DATM", "B", "");
    } else if (!m.EnCours() && !e.ModifMvt) {
      note = "Changement de Mois ? ";
      v.DATEVM.clear();
    } else {
      ks.MesSD("DATM", "B", "Changement de Mois/Année Interdit"_cp);
      if (m.tr != kd.F12()) continue;
    }
    // The day's text is written from the label and clears the rest of the line: the note of a
    // change of month comes after it, so that it is seen.
    ks.MesSR("DATM", "N", ds.LibJourNo(n));
    if (!note.empty()) ks.MesSD("DATM", "N", note);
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
    if (n == 0 && !e.ModifMvt) {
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
    m.motSens = s == "D" ? "DEBIT" : "CREDIT";
    ks.MesSR("SENSM", "N",
             "Mouvement " + m.motSens + (centralise ? " Centralisé"_cp : std::string()));
    m.tr = kd.CR();
    return Etape::Montant;
  }
}

// ---- Amount ------------------------------------------------------------------------------------

// The movements already posted on the movement's account and date, in a journal with the
// duplicate check: the first one of the same journal, sense and packed amount is named in an
// information box. It only warns.
void Doublon(SaisieMvt& m) {
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  BracketListService bl;
  const std::string date = DateService().DateTexteStock(v.DATM);
  std::string enr;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrcpt), "O" + KyNbCh::FCG(Net(v.NCM), 10, true) + date,
                          enr, false);
  while (bl.NbListe(enr) > 0) {
    d.Lire(CgFile::Ecrit, std::atoi(bl.PreList(enr).c_str()));
    if (Net(d.buf.CODJAM) == Net(m.j.CODJA) && Net(d.buf.NCM) == Net(v.NCM) && d.buf.DATM == date &&
        d.buf.SENSM == v.SENSM && d.buf.MTM == v.MTECRM) {
      std::string ordre, mvt;
      DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, mvt);
      CgEcran().Message("Information", "Gestion des Mouvements passés plusieurs fois"_cp,
                        "Mouvement déjà existant sur ce compte Ordre @"_cp + ordre + " @");
      return;
    }
  }
}

// The amount as shown in the field: 2 decimals.
std::string TexteCentimes(std::int64_t c) {
  std::string t;
  KyNbCh::ChaiNum(DeCentimes(c), 2, t);
  return t;
}

Etape MontantChamp(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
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
      if (r.touche == 0) return m.Abandon();
      if (r.touche == kd.FH()) return Etape::Sens;
      if (r.touche == kd.PH()) return Etape::Colonne;
      if (r.complet) {
        e.MtSaisiFormule = r.montantSaisi;
        std::int64_t saisi = 0;
        if (LitCentimes(r.montantSaisi, saisi) == LectureMontant::Ok && saisi != 0) {
          e.MtBaseFormule = r.montantSaisi;
          e.MtResFormule = r.resultat;
        }
        ks.MesSR("MTM", "N", r.expression);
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
      }
    }
    const bool enCours = m.EnCours();
    const bool contraire = enCours && Net(v.SENSM) != SensMt(v.SoldeEcriture);
    bool saisir = true;
    if (Net(d.buf.COLAUTO) == "O" && contraire && !e.ModifMvt &&
        v.MTECRM == Packe(std::fabs(v.SoldeEcriture))) {
      if (v.DEVM == "E") v.MTECRM = v.MTDEVM;
      ks.ConsDon("MTM", TexteCentimes(Centimes(Montant(v.MTECRM))));
      if (Montant(v.MTECRM) != 0) {
        saisir = false;
        m.tr = kd.CR();
      }
    }
    std::int64_t centimes = Centimes(Montant(v.DEVM == "E" ? v.MTDEVM : v.MTECRM));
    if (saisir) {
      if (contraire && v.MTECRM != Packe(std::fabs(v.SoldeEcriture)) && !m.formuleCalculee) {
        ks.MesSD("MTM", "N", "F2 Solde de l'Ecriture");
      }
      std::string texte = TexteCentimes(centimes);
      for (;;) {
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
        // 14 integer digits or more are refused, in the company's currency too.
        const bool converti = v.DEVM == "E" && !e.MonnaieEuro;
        if (l == LectureMontant::TropGrand || c >= kLimiteCentimes || c <= -kLimiteCentimes ||
            (converti &&
             std::fabs(EuroEnFranc(DeCentimes(c))) >= static_cast<double>(kLimiteCentimes) / 100)) {
          ks.MesSD("MTM", "B", MessageMontantTropGrand());
          texte = TexteCentimes(centimes);
          continue;
        }
        centimes = c;
        break;
      }
    }
    if (saisir) {
      v.MTECRM = Packe(DeCentimes(centimes));
      if (v.DEVM == "E") {
        v.MTDEVM = v.MTECRM;
        if (e.MonnaieEuro) {
          // A company that keeps its books in euros stores the euro amount as it was typed.
          ks.MesSR("MTM", "N", "  ");
        } else {
          v.MTECRM = Packe(EuroEnFranc(DeCentimes(centimes)));
          ks.MesSR("MTM", "N", TexteCentimes(Centimes(Montant(v.MTECRM))) + " Fr");
        }
      } else {
        ks.MesSR("MTM", "N", "  ");
        v.MTDEVM = Packe(0);
      }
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
    const double mt = Montant(v.MTECRM);
    if (KyNbCh::Zero(mt, 2)) {
      v.MTECRM = v.MTDEVM = Packe(0);
      continue;
    }
    if (mt < 0) {
      ks.MesSR("MTM", "B", m.motSens + " Négatif ? "_cp);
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
    // Movements passed twice.
    bool ja = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), m.j.CODJA, d.NF(CgFile::Ja), ja);
    if (ja && Net(d.buf.DOUBLON) == "O") Doublon(m);
    m.tr = kd.CR();
    return Etape::Ok;
  }
}

}  // namespace

LectureMontant LitCentimes(const std::string& texte, std::int64_t& centimes) {
  // Blanks go wherever they are (between groups of digits, around the sign); "," is a decimal
  // point.
  std::string t;
  for (char c : texte) {
    if (c == ' ') continue;
    t += c == ',' ? '.' : c;
  }
  bool negatif = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negatif = t[0] == '-';
    t.erase(0, 1);
  }
  const std::size_t point = t.find('.');
  std::string entiers = t.substr(0, point);
  std::string decimales = point == std::string::npos ? "" : t.substr(point + 1);
  if (entiers.empty() && decimales.empty()) return LectureMontant::PasUnNombre;
  for (char c : entiers + decimales) {
    if (c < '0' || c > '9') return LectureMontant::PasUnNombre;
  }
  const std::size_t zeros = entiers.find_first_not_of('0');
  entiers = zeros == std::string::npos ? "" : entiers.substr(zeros);
  if (entiers.size() >= 14) return LectureMontant::TropGrand;
  // At most 13 digits: the cents hold in 64 bits with room to spare.
  std::int64_t c = 0;
  for (char ch : entiers) c = c * 10 + (ch - '0');
  decimales.resize(std::max<std::size_t>(decimales.size(), 3), '0');
  c = c * 100 + (decimales[0] - '0') * 10 + (decimales[1] - '0');
  // The rest beyond the cent rounds halves towards plus infinity.
  const bool reste = decimales.find_first_not_of('0', 3) != std::string::npos;
  const bool demi = decimales[2] == '5' && !reste;
  const bool plusQueDemi = decimales[2] > '5' || (decimales[2] == '5' && reste);
  if (negatif) {
    if (plusQueDemi) ++c;
    c = -c;
  } else if (plusQueDemi || demi) {
    ++c;
  }
  if (c >= kLimiteCentimes) return LectureMontant::TropGrand;
  centimes = c;
  return LectureMontant::Ok;
}

bool LitMontant(const std::string& texte, double& montant) {
  std::int64_t c = 0;
  if (LitCentimes(texte, c) != LectureMontant::Ok) return false;
  montant = DeCentimes(c);
  return true;
}

namespace {
// a / b rounded half towards plus infinity, b > 0.
std::int64_t DivArrondie(std::int64_t a, std::int64_t b) {
  const std::int64_t n = 2 * a + b;
  const std::int64_t d = 2 * b;
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}
}  // namespace

std::int64_t CentimesHorsTaxe(std::int64_t centimes) { return DivArrondie(centimes * 10, 12); }

std::int64_t CentimesEnFrancs(std::int64_t centimes) {
  // 6.55957 = 655957 / 100000, the cents split so that no product leaves 64 bits.
  const std::int64_t a = centimes < 0 ? -centimes : centimes;
  const std::int64_t f = a / 100000 * 655957 + DivArrondie(a % 100000 * 655957, 100000);
  return centimes < 0 ? -f : f;
}

std::int64_t Centimes(double montant) { return std::llround(montant * 100); }

double DeCentimes(std::int64_t centimes) { return static_cast<double>(centimes) / 100.0; }

std::string MessageMontantTropGrand() { return "Montant Trop Grand (13 Chiffres au Plus)"; }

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

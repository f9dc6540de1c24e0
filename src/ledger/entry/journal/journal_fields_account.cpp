// The account field of a movement: the column's own account, or an account typed as a number,
// a root, the start of a name or a piece number whose movements give it; its creation offered;
// then the engine's verdict on the account for the column.
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The account proposed by a column's ranges: whether the account lies in them.
bool DansBornes(const std::string& bornes, const std::string& compte) {
  std::string l = TrimEnd(bornes);
  if (l.empty()) l = "[]";
  bool r = false;
  DansListeBornes(l, FitLeft(TrimEnd(compte), CgLargeur::NCPC), r);
  return r;
}

// A text that looks like an account number: under 10 characters, more than a fifth of them
// leading digits.
bool CommeUnNumero(const std::string& t) {
  if (t.empty() || t.size() >= 10) return false;
  std::size_t n = 0;
  while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
  return static_cast<double>(n) / static_cast<double>(t.size()) > 0.2;
}

// A fixed column takes its account without input. One missing from the chart, or a title
// account, is never posted to: the anomaly is recorded and the column is asked again.
Etape CompteDeColonne(SaisieMvt& m) {
  CgData& d = m.d;
  VariablesMvt& v = VarMvt();
  const bool nonLibre = TrimEnd(d.buf.COLIB) == "N";
  v.NCM = TrimEnd(d.buf.NCJAC);
  if (EstRetour(m.tr)) return Etape::Colonne;
  std::string compte;
  const Verdict r = VerdictColonneCompte(d, m.j.CODJA, Etat().NOCOLM, compte);
  v.NCM = compte;
  if (r.Refuse()) {
    if (nonLibre && (r.motif == Motif::CompteTitre || r.motif == Motif::CompteInconnu)) {
      SystemFileService().Anomalie(r.motif == Motif::CompteTitre
                                       ? "COMPTE TITRE DANS COLONNE NON LIBRE"
                                       : "COMPTE SUPPRIME COLONNE NON LIBRE",
                                   "ENTECR", false);
    }
    m.ks.AfficheCentre(m.ks.NbLigne() - 4, "I", r.message, true);
    m.tr = m.kd.FH();
    return Etape::Colonne;
  }
  m.ks.MesAD("NCM", "N", "");
  AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
  return Etape::Date;
}

// The counterpart proposal: the first account of the entry's list that the column admits.
void ProposeContrepartie(SaisieMvt& m, const std::string& bornes) {
  BracketListService bl;
  std::string l = m.j.ListeCptCont;
  while (bl.NbListe(l) > 0) {
    const std::string c = bl.PreList(l);
    if (DansBornes(bornes, c)) {
      VarMvt().NCM = c;
      break;
    }
  }
}

// How a step of the account's search ends: the account in hand goes on to its checks, the field
// is asked again, or the entry is abandoned.
enum class Issue { Suite, Redemande, Abandon };

// F7 (a root), F8 (an address) and F5 (the chart) give the account from a list.
Issue ParListe(SaisieMvt& m, std::string& ncm, const std::string& bornes) {
  const KyDec& kd = m.kd;
  if (m.tr == kd.F7() || m.tr == kd.F8()) {
    std::string r = TrimEnd(ncm);
    if (m.tr == kd.F7()) {
      ChoixCptRacine(m.d, "N", r, bornes);
    } else {
      ChoixCptAdr(m.d, r, bornes);
    }
    if (TrimEnd(r).empty()) return Issue::Redemande;
    ncm = TrimEnd(r);
  } else if (m.tr == kd.F5()) {
    std::string num = KyNbCh::VerifNum(TrimEnd(ncm), 0) ? TrimEnd(ncm) : std::string(), nom;
    m.ks.MemEcrSais();
    CgEcran().EntPC(num, nom, false);
    m.ks.ResEcrSais();
    if (TrimEnd(num).empty()) return Issue::Redemande;
    ncm = TrimEnd(num);
  }
  return Issue::Suite;
}

// A text of a piece number's length not found as an account: the account of the movements of
// that piece; false when the search gives none. `existe`: whether that account is in the chart.
bool ParPiece(SaisieMvt& m, std::string& ncm, const std::string& bornes, bool& existe) {
  CgData& d = m.d;
  VariablesMvt& v = VarMvt();
  std::string c = ncm;
  if (Hooks().RechCptPiece) {
    c = Hooks().RechCptPiece(d, ncm, bornes);
  } else {
    RechCptPiece(d, c, bornes);
  }
  c = TrimEnd(c);
  if (c.empty()) return false;
  // A treasury journal keying one piece number that it does not increment takes the piece
  // number searched as the movement's.
  champs::LitJournal(m);
  if (std::atoi(TrimEnd(d.buf.NBPIECES).c_str()) >= 1 &&
      !BracketListService().DansList(Trim(d.buf.LNPINC), "1") && TrimEnd(d.buf.JALTRES) == "O") {
    v.NOPM = ncm;
    m.ks.ConsDon("NOPM", v.NOPM);
  }
  ncm = c;
  v.NCM = ncm;
  existe = champs::LitCompte(d, ncm);
  if (!existe) {
    SystemFileService().Anomalie("No de Compte " + ncm + " Inconnu Suite à Recherche Par Pièce "_cp,
                                 "SAISIECR", false);
  }
  return true;
}

// The creation of an account unknown by number and name, offered: typed as a number it is the
// number proposed, else it is the name and the column's first range gives the number.
Issue Creation(SaisieMvt& m, const std::string& ncm, const std::string& bornes, std::string& r) {
  BracketListService bl;
  std::string num, nomCpt;
  if (CommeUnNumero(ncm)) {
    num = ncm;
  } else {
    nomCpt = ncm;
    std::string b = bornes, paire, bas;
    if (bl.NbListe(b) > 0) {
      bl.ElemListe(b, 1, paire);
      bl.ElemListe(paire, 1, bas);
      num = TrimEnd(bas);
    }
  }
  m.ks.MesSD("NCM", "N", "Inconnu, Voulez vous le Créer ? "_cp);
  bool oui = true;
  std::int16_t t = 0;
  m.ks.SaiLON(oui, t, "B");
  if (EstAbandon(t)) return Issue::Abandon;
  if (!oui || EstRetour(t)) return Issue::Redemande;
  m.ks.MemEcrSais();
  CgEcran().EntPC(num, nomCpt, true);
  m.ks.ResEcrSais();
  if (TrimEnd(num).empty()) return Issue::Redemande;
  r = num;
  return Issue::Suite;
}

// An account found neither by number nor by piece: searched by name, else its creation offered.
Issue ParNom(SaisieMvt& m, std::string& ncm, const std::string& bornes) {
  CgData& d = m.d;
  std::string cle = ncm;
  bool nom = false, sup = false;
  KyBa().RGenCle(d.NBa(CgIndex::Pca), cle, 0, nom, sup);
  std::string r;
  if (nom) {
    r = ncm;
    ChoixCptRacine(d, "A", r, bornes);
    if (TrimEnd(r).empty()) return Issue::Redemande;
  } else if (const Issue i = Creation(m, ncm, bornes, r); i != Issue::Suite) {
    return i;
  }
  ncm = TrimEnd(r);
  VarMvt().NCM = ncm;
  if (!champs::LitCompte(d, ncm)) {
    SystemFileService().Anomalie("No de Compte " + ncm + " Inconnu ", "SAISIECR", false);
  }
  return Issue::Suite;
}

}  // namespace

Etape ChampCompte(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  BracketListService bl;
  champs::LitColonne(m);
  if (TrimEnd(d.buf.COLIB) != "O") return CompteDeColonne(m);
  const std::string bornes = TrimEnd(d.buf.LBORNESJAC).empty() ? "[]" : TrimEnd(d.buf.LBORNESJAC);
  std::string aide = "Racine No & F7 - F5 Plan Comptable - Rech Adr & F8 - Pièce & F6"_cp;
  e.CptPrecCol.clear();
  const std::int32_t p = bl.PosListe(m.j.ListeColUtil, Trim(e.NOCOLM));
  if (p != 0) {
    bl.ElemListe(m.j.ListeCptCol, p, e.CptPrecCol);
    aide += " - F2 Cpt Précédent"_cp;
  }
  ProposeContrepartie(m, bornes);
  // `message` empty: the field starts again (with the proposal); otherwise it is asked again
  // with that message in place of the help.
  std::string message;
  // Repetition takes the column's previous account once: one the checks refuse now (deleted
  // from the chart, made a title account, out of the column's ranges since) is asked, never
  // taken again and again.
  bool reprise = e.ModeRepet && !e.CptPrecCol.empty();
  for (;;) {
    if (message.empty()) ProposeContrepartie(m, bornes);
    std::string ncm = v.NCM;
    ks.ConsDon("NCM", ncm);
    ks.MesAD("NCM", "N", "");
    ks.MesSD("NCM", "B", message.empty() ? aide : message);
    message.clear();
    if (reprise) {
      m.tr = kd.F2();
      reprise = false;
    } else {
      ks.Sai("NCM", ncm, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
    }
    if (EstTouchesConsultation(m.tr)) {
      // The account typed is the one consulted (F3) or lettered (F10), and stays in the field.
      v.NCM = TrimEnd(ncm);
      TouchesFonction(d, m.tr);
      continue;
    }
    if (m.tr == kd.F2() && !e.CptPrecCol.empty()) {
      ncm = e.CptPrecCol;
      ks.ConsDon("NCM", ncm);
      m.tr = kd.CR();
    }
    if (EstRetour(m.tr)) {
      v.NCM = TrimEnd(ncm);
      return Etape::Colonne;
    }
    if (ParListe(m, ncm, bornes) == Issue::Redemande) continue;
    ncm = TrimEnd(ncm);
    v.NCM = ncm;
    if (ncm.empty()) continue;
    // Direct lookup: an account number has at most 10 characters; F6 asks for the piece search.
    bool existe = m.tr != kd.F6() && champs::LitCompte(d, ncm);
    const bool parPiece = !existe && ncm.size() <= kLongPiece && ParPiece(m, ncm, bornes, existe);
    if (!existe && !parPiece) {
      const Issue i = ParNom(m, ncm, bornes);
      if (i == Issue::Abandon) return m.Abandon();
      if (i == Issue::Redemande) continue;
    }
    // Never an account missing from the chart, outside the column's ranges or a title account.
    if (const Verdict r = VerdictCompte(d, ncm, bornes); r.Refuse()) {
      message = r.message;
      continue;
    }
    ks.MesSD("NCM", "B", "");
    AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
    return Etape::Date;
  }
}

}  // namespace ky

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

}  // namespace

Etape ChampCompte(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  CgData& d = m.d;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  BracketListService bl;
  SystemFileService sf;
  champs::LitColonne(m);
  const bool libre = TrimEnd(d.buf.COLIB) == "O";
  const bool nonLibre = TrimEnd(d.buf.COLIB) == "N";
  const std::string bornes = TrimEnd(d.buf.LBORNESJAC).empty() ? "[]" : TrimEnd(d.buf.LBORNESJAC);
  if (!libre) {
    // A fixed column takes its account without input. One missing from the chart, or a title
    // account, is never posted to: the anomaly is recorded and the column is asked again.
    v.NCM = TrimEnd(d.buf.NCJAC);
    if (EstRetour(m.tr)) return Etape::Colonne;
    std::string compte;
    const Verdict r = VerdictColonneCompte(d, m.j.CODJA, e.NOCOLM, compte);
    v.NCM = compte;
    if (r.Refuse()) {
      if (nonLibre && (r.motif == Motif::CompteTitre || r.motif == Motif::CompteInconnu)) {
        sf.Anomalie(r.motif == Motif::CompteTitre ? "COMPTE TITRE DANS COLONNE NON LIBRE"
                                                  : "COMPTE SUPPRIME COLONNE NON LIBRE",
                    "ENTECR", false);
      }
      ks.AfficheCentre(ks.NbLigne() - 4, "I", r.message, true);
      m.tr = kd.FH();
      return Etape::Colonne;
    }
    ks.MesAD("NCM", "N", "");
    AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
    return Etape::Date;
  }
  std::string aide = "Racine No & F7 - F5 Plan Comptable - Rech Adr & F8 - Pièce & F6"_cp;
  e.CptPrecCol.clear();
  const std::int32_t p = bl.PosListe(m.j.ListeColUtil, Trim(e.NOCOLM));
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
  // Repetition takes the column's previous account once: one the checks refuse now (deleted
  // from the chart, made a title account, out of the column's ranges since) is asked, never
  // taken again and again.
  bool reprise = e.ModeRepet && !e.CptPrecCol.empty();
  for (;;) {
    if (message.empty()) propose();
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
    if (m.tr == kd.F7() || m.tr == kd.F8()) {
      std::string r = TrimEnd(ncm);
      if (m.tr == kd.F7()) {
        ChoixCptRacine(d, "N", r, bornes);
      } else {
        ChoixCptAdr(d, r, bornes);
      }
      if (TrimEnd(r).empty()) continue;
      ncm = TrimEnd(r);
    } else if (m.tr == kd.F5()) {
      std::string num = KyNbCh::VerifNum(TrimEnd(ncm), 0) ? TrimEnd(ncm) : std::string(), nom;
      ks.MemEcrSais();
      CgEcran().EntPC(num, nom, false);
      ks.ResEcrSais();
      if (TrimEnd(num).empty()) continue;
      ncm = TrimEnd(num);
    }
    ncm = TrimEnd(ncm);
    v.NCM = ncm;
    if (ncm.empty()) continue;
    // Direct lookup: an account number has at most 10 characters; F6 asks for the piece search.
    bool existe = m.tr != kd.F6() && champs::LitCompte(d, ncm);
    bool parPiece = false;
    if (!existe && ncm.size() <= kLongPiece) {
      std::string c = ncm;
      if (Hooks().RechCptPiece) {
        c = Hooks().RechCptPiece(d, ncm, bornes);
      } else {
        RechCptPiece(d, c, bornes);
      }
      c = TrimEnd(c);
      if (!c.empty()) {
        parPiece = true;
        // A treasury journal keying one piece number that it does not increment takes the
        // piece number searched as the movement's.
        champs::LitJournal(m);
        if (std::atoi(TrimEnd(d.buf.NBPIECES).c_str()) >= 1 &&
            !bl.DansList(Trim(d.buf.LNPINC), "1") && TrimEnd(d.buf.JALTRES) == "O") {
          v.NOPM = ncm;
          ks.ConsDon("NOPM", v.NOPM);
        }
        ncm = c;
        v.NCM = ncm;
        existe = champs::LitCompte(d, ncm);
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
        if (TrimEnd(r).empty()) continue;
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
            num = TrimEnd(bas);
          }
        }
        ks.MesSD("NCM", "N", "Inconnu, Voulez vous le Créer ? "_cp);
        bool oui = true;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (EstAbandon(t)) return m.Abandon();
        if (!oui || EstRetour(t)) continue;
        ks.MemEcrSais();
        CgEcran().EntPC(num, nomCpt, true);
        ks.ResEcrSais();
        if (TrimEnd(num).empty()) continue;
        r = num;
      }
      ncm = TrimEnd(r);
      v.NCM = ncm;
      existe = champs::LitCompte(d, ncm);
      if (!existe) sf.Anomalie("No de Compte " + ncm + " Inconnu ", "SAISIECR", false);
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

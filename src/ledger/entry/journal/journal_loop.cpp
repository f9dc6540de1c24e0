// The movement entry loop: the fields of one movement as steps, from the column to the
// confirmation. The column field (with its keys: carry-over, repetition mode, column screens,
// modification and deletion of movements) and the confirmation belong to the loop; the fields
// in between are the steps of Champs().
#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Leaving is refused while the entry is not balanced: its lines are posted and the ledger
// would keep an unbalanced entry.
std::string MessageDesequilibre() {
  return "Ecriture non Equilibrée : Equilibrez-la ou Supprimez ses Mouvements (F6)"_cp;
}

std::string MessageModification() {
  return "Mouvement en Modification : Validez-le avant de Quitter"_cp;
}

// F5: a movement taken back for modification. True when one was (ActionSaisie::DesEcr).
bool Modification(SaisieMvt& m, const std::string& ordre) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  if (!Hooks().ChoixMvt) {
    ProgrammeAbsent("Choix d'un Mouvement");
    return false;
  }
  std::string o = ordre;
  if (!Hooks().ChoixMvt(m.d, o) || Trim(o).empty() || Trim(o) == "0") return false;
  e.ModifMvt = true;
  e.NOCOLM = m.d.buf.NOCOLM;
  {
    // The entry's running balances stay as they are: the deletion below updates them.
    VariablesMvt lu = MouvementLu(m.d);
    lu.SoldeEcriture = v.SoldeEcriture;
    lu.SoldeEcritureEuro = v.SoldeEcritureEuro;
    v = std::move(lu);
  }
  e.EnrDerMvt = RecordFileService().LocFich(m.d.NF(CgFile::Ecrit));
  Ecriture ecr(m.d, v);
  ecr.Retire();
  // The balance of what the entry keeps, as after a deletion.
  ecr.SoldeDesMouvements();
  v.DATLETM.clear();
  v.DATLETPM.clear();
  e.MvtRepris = v;
  e.NOCOLRepris = e.NOCOLM;
  m.j.ActionEcr = ActionSaisie::DesEcr;
  return true;
}

// F6: movements of the entry deleted. True when some were (ActionSaisie::ProchSais).
bool Suppression(SaisieMvt& m, const std::string& ordre) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  if (!Hooks().SelMvtSup) {
    ProgrammeAbsent("Suppression de Mouvements");
    return false;
  }
  std::string liste = Hooks().SelMvtSup(m.d, ordre);
  BracketListService bl;
  if (bl.NbListe(liste) == 0) return false;
  RecordFileService rf;
  Ecriture ecr(m.d, v);
  bool toutEuro = true;
  std::string ordreC;
  while (bl.NbListe(liste) > 0) {
    const std::int32_t n = KyNbCh::FRecNb(bl.PreList(liste));
    rf.LireEnr(m.d.NF(CgFile::Ecrit), n);
    const CgBuffers& b = m.d.buf;
    if (TrimEnd(b.DEVM) != "E") toutEuro = false;
    DecodeOrdMvt(b.ORDM, b.NOMVTM, v.NOORDM, v.NOMVTM);
    ordreC = b.ORDM;
    ecr.Retire();
    m.ks.AfficheCentre(6, "B", "Suppression Mouvement " + v.NOORDM + "/" + v.NOMVTM, true);
  }
  m.ks.EffaceLigne(6, 1);
  // The entry's balance is that of the movements it keeps, whatever it was before (an entry
  // left unbalanced by a run cut short, taken back, has no balance of its own to subtract from).
  std::string mv;
  DecodeOrdMvt(ordreC, "", v.NOORDM, mv);
  const std::int32_t dernier = ecr.SoldeDesMouvements();
  if (!KyNbCh::Zero(v.SoldeEcriture, 2)) {
    m.j.NoEnrMvt = dernier;
    e.NOCOLM = m.d.buf.NOCOLM;
    if (toutEuro) v.DEVM = "E";
  } else {
    m.j.NoEnrMvt = 0;
  }
  e.SensColInverse = false;
  m.j.ActionEcr = ActionSaisie::ProchSais;
  return true;
}

Etape Colonne(SaisieMvt& m) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  BracketListService bl;
  KyDec& kd = m.kd;
  KySaisie& ks = m.ks;
  // Repetition keeps the column of an entry in progress once: one refused (gone from the
  // journal) is asked, never kept again and again.
  bool reprise = true;
  for (;;) {
    bool ja = false;
    KyBa().LectCle(m.d.NBa(CgIndex::Ja), m.j.CODJA, m.d.NF(CgFile::Ja), ja);
    const std::string ordre = Trim(m.d.buf.LORDCOL);
    bool unique = false;
    if (bl.NbListe(ordre) == 1) {
      std::string c;
      bl.ElemListe(ordre, 1, c);
      unique = Trim(c) == Trim(e.NOCOLM);
    } else {
      m.tr = kd.CR();
    }
    std::string aide = "Col : F8 Choix, F7 Modif - Ecr : F11";
    if (e.ModeRepet) aide += " Annulation";
    aide += " Répétition"_cp;
    if (!e.ModifMvt) aide += m.j.VA ? ", F2 Vent Non Auto" : ", F2 Vent Auto";
    if (m.EnCours() && !e.ModifMvt) aide += ", F5 Modif, F6 Sup";
    // Under the label: right of it the help would run past a 100-column screen.
    ks.MesSR("NOCOLM", "N", aide);
    const std::string ancienne = KyNbCh::FCD(Trim(e.NOCOLM).substr(0, 2), 2);
    std::string col = Trim(e.NOCOLM);
    const bool haut = EstRetour(m.tr);
    if (!haut && unique) {
      ks.ConsDon("NOCOLM", col);
    } else if (haut || !(reprise && m.EnCours() && e.ModeRepet)) {
      ks.Sai("NOCOLM", col, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
    }
    reprise = false;
    KyNbCh::MinMaj(col);
    col = Trim(col);
    if ((col.empty() && m.tr == kd.CR()) || EstRetour(m.tr) || col == "@") {
      // A movement taken back is deleted until it is confirmed again: it cannot be left
      // either, even when the rest of its entry balances.
      if (!m.EnCours() && !e.ModifMvt) {
        m.j.ActionEcr = ActionSaisie::FinEcr;
        return Etape::Fin;
      }
      ks.AfficheCentre(ks.NbLigne() - 4, "I",
                       e.ModifMvt ? MessageModification() : MessageDesequilibre(), true);
      m.tr = kd.FH();
      continue;
    }
    // The message line cleared runs through the balance box: the box is drawn again, so that it
    // stays in sight while the movement is typed, the column asked or not.
    ks.EffaceLigne(static_cast<std::int16_t>(ks.NbLigne() - 4));
    AffBoiteSolde();
    if (col.empty()) col = Trim(ancienne);
    if (m.tr == kd.F2() && !e.ModifMvt) {
      m.j.VA = !m.j.VA;
      m.tr = kd.FH();
      continue;
    }
    if (m.tr == kd.F12()) e.PropColT = !e.PropColT;
    if (m.tr == kd.F11()) e.ModeRepet = !e.ModeRepet;
    if (m.tr == kd.F11() || m.tr == kd.F12()) {
      ks.MesSR("CODJA", "Bleu"_cp, e.ModeRepet ? "Mode Répétition"_cp : std::string(36, ' '), false,
               true);
    }
    if (m.tr == kd.F5() || m.tr == kd.F6()) {
      const bool f5 = m.tr == kd.F5();
      m.tr = kd.FH();
      if (e.ModifMvt) continue;
      const std::string entree = m.EnCours() ? v.NOORDM : "0";
      if (f5 ? Modification(m, entree) : Suppression(m, entree)) return Etape::Fin;
      continue;
    }
    if (EstTouchesConsultation(m.tr)) {
      TouchesFonction(m.d, m.tr);
      m.tr = kd.FH();
      continue;
    }
    if (m.tr == kd.F7()) {
      ks.MemEcrSais();
      EntJac(m.d, TrimEnd(m.j.CODJA), m.j.NOMJA, col, true);
      ks.ResEcrSais();
      m.tr = kd.FH();
      continue;
    }
    if (m.tr == kd.F8()) {
      ks.MemEcrSais();
      const std::string c = ChoixColJa(m.d, TrimEnd(m.j.CODJA), m.j.NOMJA);
      ks.ResEcrSais();
      if (c.empty()) {
        m.tr = kd.FH();
        continue;
      }
      col = Trim(c);
      ks.ConsDon("NOCOLM", col);
    }
    // A column the journal does not have is asked again, saying which ones it has; the column
    // proposed stays the one before.
    const auto refuse = [&] {
      std::string colonnes;
      for (std::int32_t i = 1; i <= bl.NbListe(ordre); ++i) {
        std::string c;
        bl.ElemListe(ordre, i, c);
        colonnes += (colonnes.empty() ? "" : ", ") + Trim(c);
      }
      ks.MotifRefus("Colonne " + col + " Inconnue au Journal " + Trim(m.j.CODJA) + " : " +
                    colonnes + " (F8 Choix)");
      e.NOCOLM = ancienne;
      m.tr = kd.FH();
    };
    if (col.size() > 2) {
      refuse();
      continue;
    }
    e.NOCOLM = KyNbCh::FCD(col, 2);
    bool trouve = false;
    KyBa().LectCle(m.d.NBa(CgIndex::Jac), m.j.CODJA + e.NOCOLM, m.d.NF(CgFile::Jac), trouve);
    if (!trouve) {
      refuse();
      continue;
    }
    if (TrimEnd(m.d.buf.COLIB) == "O") {
      ks.MesSD("NOCOLM", "N", "Colonne Libre : " + TrimEnd(m.d.buf.NOMCOLIB));
    } else {
      ks.MesSD("NOCOLM", "N", "");
    }
    if (e.NOCOLM != ancienne) {
      v.NCM.clear();
      v.SENSM.clear();
      if (!e.ModifMvt) v.MTECRM = v.MTDEVM = Packe(0);
    }
    return Etape::Compte;
  }
}

Etape Ok(SaisieMvt& m) {
  KyDec& kd = m.kd;
  std::string reponse = "O";
  if (!Etat().ModeRepet) {
    for (;;) {
      m.ks.Sai("OK", reponse, m.tr, false, "[]", "B");
      if (EstAbandon(m.tr)) return m.Abandon();
      if (EstTouchesConsultation(m.tr)) {
        TouchesFonction(m.d, m.tr);
        continue;
      }
      break;
    }
  }
  if (m.tr == kd.FH() || TrimEnd(reponse) == "N") return Etape::Montant;
  if (m.tr == kd.PH()) return Etape::Colonne;
  return Etape::Fin;
}

}  // namespace

bool SaisieMvt::EnCours() const { return !KyNbCh::Zero(VarMvt().SoldeEcriture, 2); }

bool SaisieMvt::Report() const { return j.VA && !Etat().ModifMvt && EnCours(); }

Etape SaisieMvt::Abandon() {
  j.ActionEcr = ActionSaisie::FinEcr;
  return Etape::Fin;
}

ChampsMvt& Champs() {
  static ChampsMvt champs = ChampsDeBase();
  return champs;
}

void SaiMvt(CgData& d, JournalSaisi& j) {
  SaisieMvt m(d, j);
  ChampsMvt& c = Champs();
  Etape etape = Etape::Colonne;
  if (j.ActionEcr == ActionSaisie::Montant) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(TrimEnd(VarMvt().NCM), CgLargeur::NCPC),
                   d.NF(CgFile::Pc), trouve);
    AffSoldeCpt(d, Montant(d.buf.SOLDEPC));
    etape = Etape::Montant;
  }
  while (etape != Etape::Fin) {
    switch (etape) {
      case Etape::Colonne:
        etape = Colonne(m);
        break;
      case Etape::Compte:
        etape = c.Compte(m);
        break;
      case Etape::Date:
        etape = c.Date(m);
        break;
      case Etape::Nature:
        etape = c.Nature(m);
        break;
      case Etape::Echeance:
        etape = c.Echeance(m);
        break;
      case Etape::Libelles:
        etape = c.Libelles(m);
        break;
      case Etape::Piece1:
        etape = c.Piece1(m);
        break;
      case Etape::Piece2:
        etape = c.Piece2(m);
        break;
      case Etape::Sens:
        etape = c.Sens(m);
        break;
      case Etape::Montant:
        etape = c.Montant(m);
        break;
      case Etape::Ok:
        etape = Ok(m);
        break;
      case Etape::Fin:
        break;
    }
  }
}

}  // namespace ky

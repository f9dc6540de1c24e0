// The entry of one journal: movement after movement, the proposals and display, the fields, then
// the posting of the finished movement line by line (its analytic distribution), the running
// balances of the entry, the immediate lettering, the cash discount of a balanced purchase entry
// and the column proposed next.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The journal and the column of the movement back in their buffers, as the posting reads them.
void LitJournalColonne(CgData& d, const JournalSaisi& j) {
  KyBa ba;
  bool trouve = false;
  ba.LectCle(d.NBa(CgIndex::Ja), j.CODJA, d.NF(CgFile::Ja), trouve);
  ba.LectCle(d.NBa(CgIndex::Jac), j.CODJA + Etat().NOCOLM, d.NF(CgFile::Jac), trouve);
}

enum class Suite { Poste, Champs, ChampsMontant };

// The lines of the movement to post; Champs/ChampsMontant when the distribution grid was left
// upwards (nothing posted).
Suite Repartition(CgData& d, JournalSaisi& j, std::vector<LigneRepAna>& lignes) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  const double montant = v.DEVM == "E" ? Montant(v.MTDEVM) : Montant(v.MTECRM);
  champs::LitCompte(d, v.NCM);
  const bool analytique = TrimEnd(d.buf.CPTANA) == "O" && CgInterrupteurs().GestionAna;
  lignes.clear();
  if (analytique && e.ModifMvt) {
    // A movement taken back keeps its analytic code. Without one it still posts whole: it was
    // deleted when it was taken back.
    lignes.push_back({v.CODANAM, v.SENSM, montant, std::nullopt});
  } else if (analytique && Hooks().RepartitionAna) {
    KySaisie ks;
    ks.MemEcrSais();
    std::int16_t tr = j.TR;
    const bool ok = Hooks().RepartitionAna(d, v.SENSM, montant, lignes, tr);
    ks.ResEcrSais();
    if (!Hooks().MessageRepartition.empty()) {
      ProgrammeAbsent(Hooks().MessageRepartition);
      Hooks().MessageRepartition.clear();
    }
    j.TR = tr;
    if (!ok) return tr == KyDec().FH() ? Suite::ChampsMontant : Suite::Champs;
  } else {
    lignes.push_back({analytique ? v.CODANAM : std::string(), v.SENSM, montant, std::nullopt});
  }
  return Suite::Poste;
}

void Reprend(CgData& d, JournalSaisi& j);

// The variables of line l of the movement, as the engine posts it: its code, sense and amount;
// false for a line of no amount, which is not posted.
bool PrepareLigne(VariablesMvt& v, Ecriture& ecr, const LigneRepAna& l, bool euro) {
  if (KyNbCh::Zero(l.montant, 2)) return false;
  v.CODANAM = l.code;
  v.SENSM = l.sens;
  ecr.Montant(l.montant, euro);
  if (euro && l.societe) v.MTECRM = Packe(*l.societe);
  return true;
}

// The refusal message when the lines of the movement, posted one after the other, would take a
// kept total to the bound; "" when they may all be posted.
std::string CumulsDesLignes(CgData& d, const VariablesMvt& v,
                            const std::vector<LigneRepAna>& lignes, bool euro, bool monnaieEuro) {
  VariablesMvt w = v;
  Ecriture ecr(d, w);
  ecr.MonnaieEuro(monnaieEuro);
  CumulsPrevus cumuls(d);
  for (const LigneRepAna& l : lignes) {
    if (!PrepareLigne(w, ecr, l, euro)) continue;
    const std::optional<MouvementCumule> m = MouvementDe(w);
    if (!m) continue;
    if (std::string message = cumuls.Ajoute(*m); !message.empty()) return message;
  }
  return {};
}

// The movement of the variables posted as its lines: all of them, or none when one of them
// would take a kept total to the bound (a movement taken back is then posted again as it was).
void Poste(CgData& d, JournalSaisi& j, const std::vector<LigneRepAna>& lignes) {
  KyDec kd;
  KySaisie ks;
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  BracketListService bl;
  if (const std::string m = CumulsDesLignes(d, v, lignes, v.DEVM == "E", e.MonnaieEuro);
      !m.empty()) {
    ks.AfficheCentre(ks.NbLigne() - 4, "I", m, true);
    SystemFileService().Anomalie(m, "ENTECR", false);
    if (e.ModifMvt) Reprend(d, j);
    return;
  }
  // Columns used and their last accounts; counterparts of the entry.
  const std::string col = Trim(e.NOCOLM);
  const std::int32_t p = bl.PosListe(j.ListeColUtil, col);
  if (p == 0) {
    bl.AdjQList(j.ListeColUtil, col);
    bl.AdjQList(j.ListeCptCol, TrimEnd(v.NCM));
  } else {
    bl.RempList(j.ListeCptCol, p, TrimEnd(v.NCM));
  }
  if (champs::LitCompte(d, v.NCM) && !TrimEnd(d.buf.NCONT).empty()) {
    bl.AdjQList(j.ListeCptCont, TrimEnd(d.buf.NCONT));
  }
  if (e.NoJaCour >= 0 && !e.ModifMvt) {
    JaUtil& ja = e.TabJaUtil[static_cast<std::size_t>(e.NoJaCour)];
    if (!ja.EcrFaite) {
      std::string o(3, ' '), m;
      CodeOrdMvt(v.NOORDM, "0", o, m);
      ja.OrdDeb = o;
      ja.EcrFaite = true;
    }
  }
  // Each line is posted into the entry by the engine: the first under the numbers shown on the
  // screen, the next ones under the numbers that follow; the numbers of the next movement are
  // then shown.
  const bool euro = v.DEVM == "E";
  Ecriture ecr(d, v);
  ecr.MonnaieEuro(e.MonnaieEuro);
  ecr.Journal(j.CODJA);
  ecr.ColonneSeule(e.NOCOLM);
  Numerotation n = Numerotation::Donnee;
  for (const LigneRepAna& l : lignes) {
    if (!PrepareLigne(v, ecr, l, euro)) continue;
    if (const Verdict r = ecr.Poste(j.NoEnrMvt, n); r.Refuse()) {
      ks.AfficheCentre(ks.NbLigne() - 4, "I", r.message, true);
      SystemFileService().Anomalie(r.message, "ENTECR", false);
      break;
    }
    n = Numerotation::MemeEcriture;
  }
  if (const Verdict r = ecr.Numerote(Numerotation::MemeEcriture); r.Refuse()) {
    ks.AfficheCentre(ks.NbLigne() - 4, "I", r.message, true);
  }
  const std::string ordre = v.NOORDM;
  if (!champs::LitCompte(d, v.NCM)) {
    SystemFileService().Anomalie(v.NCM + " Inconnu ", "ENTECR", false);
    return;
  }
  // Immediate lettering on a letterable column and account.
  LitJournalColonne(d, j);
  if (TrimEnd(d.buf.COLETTRABLE) == "O" && TrimEnd(d.buf.CPTLET) == "O") {
    if (!Hooks().LettrageImmediat) {
      ProgrammeAbsent("Lettrage Immédiat"_cp);
    } else {
      ks.MemEcrSais();
      const ResultatLettrage r = Hooks().LettrageImmediat(d, TrimEnd(v.NCM), j.NoEnrMvt);
      if (r == ResultatLettrage::NonLettre) {
        std::int32_t lg = 0;
        ks.PosAff(lg);
        // The answer is asked right of the question, on its line: never on the key help below.
        ks.EffaceLigne(static_cast<std::int16_t>(lg + 2), 1);
        ks.AffPos(lg + 2, 1);
        ks.Aff("I", "Le Mouvement n'a pas été lettré - Désirez-vous passer en Lettrage Manuel"_cp);
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (oui && t == kd.CR()) {
          if (Hooks().LetMan) {
            Hooks().LetMan(d, TrimEnd(v.NCM));
          } else {
            ProgrammeAbsent("Lettrage Manuel");
          }
        }
      }
      ks.ResEcrSais();
    }
  }
  v.NOORDM = ordre;
}

// After a movement (posted, or deletions): discount, proposals source, numbers, next column.
void Cloture(CgData& d, JournalSaisi& j) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  BracketListService bl;
  LitJournalColonne(d, j);
  const bool equilibre = KyNbCh::Zero(v.SoldeEcriture, 2);
  if (equilibre && TrimEnd(j.CODJA) == "ACH") {
    if (Hooks().GenEscompte) {
      Hooks().GenEscompte(d);
      LitJournalColonne(d, j);
    } else {
      ProgrammeAbsent("Génération de l'Escompte"_cp);
    }
  }
  e.EnrDerMvt = equilibre && !e.ModifMvt ? 0 : j.NoEnrMvt;
  // A balanced entry is complete: the next movement starts a new one.
  Ecriture ecr(d, v);
  ecr.Journal(j.CODJA);
  if (const Verdict r = ecr.Numerote(Numerotation::Suite); r.Refuse()) {
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 4, "I", r.message, true);
  }
  if (equilibre) v.SoldeEcritureEuro = 0;
  if (!equilibre && e.ModifMvt) {
    std::string o(3, ' '), m;
    CodeOrdMvt(v.NOORDM, "0", o, m);
    std::string cle = j.CODJA + o;
    bool existe = false, infr = false;
    KyBa().RGenDCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), existe, infr);
    if (!existe) {
      SystemFileService().Anomalie("Ecriture " + v.NOORDM + " Inexistante", "ENTECR", false);
    } else {
      e.NOCOLM = d.buf.NOCOLM;
    }
    LitJournalColonne(d, j);
  }
  e.NOCOLM = ColonneSuivante(d, e.NOCOLM, equilibre);
  e.ModifMvt = false;
}

// The journal left (a closing request) while a movement taken back was not confirmed again:
// it is posted again as it was, under its own number, so that nothing is lost.
void Reprend(CgData& d, JournalSaisi& j) {
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  const double solde = v.SoldeEcriture, soldeDev = v.SoldeEcritureEuro;
  v = e.MvtRepris;
  v.SoldeEcriture = solde;
  v.SoldeEcritureEuro = soldeDev;
  e.NOCOLM = e.NOCOLRepris;
  const double montant = v.DEVM == "E" ? Montant(v.MTDEVM) : Montant(v.MTECRM);
  Poste(d, j, {{v.CODANAM, v.SENSM, montant, std::nullopt}});
  e.ModifMvt = false;
  RecordFileService::FlushWriteBack();
}

}  // namespace

void EntJournal(CgData& d, JournalSaisi& j) {
  VariablesMvt& v = VarMvt();
  j.ListeColUtil = j.ListeCptCol = j.ListeCptCont = "[]";
  j.NoEnrMvt = 0;
  j.EchForcee = j.EchAnnulee = false;
  if (!InitEntJournal(d)) return;
  if (Hooks().InitRepAna) Hooks().InitRepAna();
  bool proposer = true;
  for (;;) {
    // An entry goes to the disk once it balances, in one commit with everything changed since
    // the last one (movements posted, taken back, deleted): a run cut short keeps every whole
    // entry, never part of one, with the rebuild mark of the update.
    if (KyNbCh::Zero(v.SoldeEcriture, 2)) RecordFileService::FlushWriteBack();
    LitJournalColonne(d, j);
    if (proposer) PropMvt(d);
    proposer = true;
    AffEcr(d, j.VA);
    if (KyNbCh::Zero(v.SoldeEcriture, 2)) j.ListeCptCont = "[]";
    j.ActionEcr = ActionSaisie::Aucune;
    bool postable = false;
    for (;;) {
      SaiMvt(d, j);
      if (j.ActionEcr == ActionSaisie::FinEcr || j.ActionEcr == ActionSaisie::DesEcr ||
          j.ActionEcr == ActionSaisie::ProchSais) {
        break;
      }
      std::vector<LigneRepAna> lignes;
      const Suite s = Repartition(d, j, lignes);
      if (s == Suite::ChampsMontant) {
        j.ActionEcr = ActionSaisie::Montant;
        continue;
      }
      if (s == Suite::Champs) continue;
      Poste(d, j, lignes);
      postable = true;
      break;
    }
    if (j.ActionEcr == ActionSaisie::FinEcr) {
      if (Etat().ModifMvt) Reprend(d, j);
      return;
    }
    if (j.ActionEcr == ActionSaisie::DesEcr) {
      proposer = false;
      continue;
    }
    (void)postable;
    Cloture(d, j);
  }
}

}  // namespace ky

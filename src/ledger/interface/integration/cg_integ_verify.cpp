// The verification pass of the integration: every line of the buffer checked against the
// ledger, the accounts and analytic codes it lacks listed for creation, one integration error per
// fault. The pass writes nothing to the ledger, so that a refused file leaves it as it was.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/screen/message/markup.h"

namespace ky {
namespace integ {

std::string TraduitJournal(const std::string& code, const std::string& LJal, std::int32_t& k) {
  BracketListService bl;
  k = 0;
  std::string r = code;
  const std::string cherche(KyNbCh::FRD(code));
  const std::int32_t n = LJal.empty() ? 0 : bl.NbListe(LJal);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string paire;
    bl.ElemListe(LJal, i, paire);
    if (bl.NbListe(paire) < 2) continue;
    std::string de, vers;
    bl.ElemListe(paire, 1, de);
    bl.ElemListe(paire, 2, vers);
    if (std::string(KyNbCh::FRD(de)) == cherche) {
      k = i;
      r = vers;
      break;
    }
  }
  return KyNbCh::FCG(r, CgLargeur::CODJA);
}

std::string TraduitColonne(const std::string& colonne, const std::string& LCol, std::int32_t k) {
  if (k == 0) return colonne;
  BracketListService bl;
  std::string paires;
  if (LCol.empty() || k > bl.NbListe(LCol)) return colonne;
  bl.ElemListe(LCol, k, paires);
  const std::string cherche = Trim(colonne);
  const std::int32_t n = bl.NbListe(paires);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string paire, de, vers;
    bl.ElemListe(paires, i, paire);
    if (bl.NbListe(paire) < 2) continue;
    bl.ElemListe(paire, 1, de);
    bl.ElemListe(paire, 2, vers);
    if (std::string(KyNbCh::FRD(de)) == cherche) return KyNbCh::FCD(vers, 2);
  }
  return colonne;
}

namespace {
bool Lit(CgData& d, CgIndex i, CgFile f, const std::string& cle) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(i), cle, d.NF(f), trouve);
  return trouve;
}
}  // namespace

bool LitJournal(CgData& d, const std::string& journal6) {
  return Lit(d, CgIndex::Ja, CgFile::Ja, FitLeft(journal6, CgLargeur::CODJA));
}
bool LitColonne(CgData& d, const std::string& journal6, const std::string& colonne2) {
  return Lit(d, CgIndex::Jac, CgFile::Jac,
             FitLeft(journal6, CgLargeur::CODJAC) + FitLeft(colonne2, CgLargeur::NOCOL));
}
bool LitCompte(CgData& d, const std::string& compte10) {
  return Lit(d, CgIndex::Pc, CgFile::Pc, FitLeft(compte10, CgLargeur::NCPC));
}
bool LitAnalytique(CgData& d, const std::string& code30) {
  return Lit(d, CgIndex::Ana, CgFile::Anal, FitLeft(code30, CgLargeur::CACG));
}
bool LitNature(CgData& d, const std::string& nature6) {
  return Lit(d, CgIndex::DOCG, CgFile::DOCG, FitLeft(nature6, CgLargeur::CODOCG));
}

bool ADefaut(const TampLigne& l, TampFaute faute) {
  return std::any_of(l.defauts.begin(), l.defauts.end(),
                     [faute](const TampDefaut& f) { return f.faute == faute; });
}

namespace {
// The amount of a movement line; false when it is no amount. An amount beyond the bound is
// told by the reader's own fault (blocking): it reads as 0 here.
bool MontantLu(const TampLigne& l, double& montant) {
  for (const TampDefaut& f : l.defauts) {
    if (f.faute == TampFaute::MontantTropGrand) {
      montant = 0;
      return true;
    }
    if (f.faute == TampFaute::Montant) {
      // The reader refuses 0 as well: tell a zero from a text that is not a number.
      std::string t = Trim(l.montantTexte);
      if (!t.empty() && t.find_first_of("0123456789") != std::string::npos &&
          KyNbCh::VerifNum(t, 2)) {
        montant = 0;
        return true;
      }
      return false;
    }
  }
  montant = l.montant;
  return true;
}
}  // namespace

MouvementLu LitMouvement(CgData& d, const TampLigne& l, const IntegParams& p, bool colonneConnue) {
  MouvementLu m;
  if (colonneConnue) {
    m.colonne = d.buf.NOCOL;
    m.libre = d.buf.COLIB == "O";
    m.compte = Trim(m.libre ? l.compte : d.buf.NCJAC);
  }
  m.montantLu = MontantLu(l, m.montant);
  m.poste = m.montant;
  if (p.repartition != ModeRepartition::Aucun && colonneConnue) {
    double pct = 0;
    m.partTrouvee = ChercheRepartition(p.table, m.compte, pct);
    if (m.partTrouvee) {
      const double x = p.repartition == ModeRepartition::Part ? pct : 100 - pct;
      m.poste = KyNbCh::FA(m.montant * x / 100, 2);
    }
  }
  if (!TrimEnd(l.analytique).empty() && LitAnalytique(d, l.analytique)) {
    m.analytique = d.buf.CAICG;
  }
  return m;
}

}  // namespace integ

std::string IntegErreur::Texte() const {
  return "Erreur d'Intégration - Ligne No "_cp + std::to_string(ligne) + " - " + message + " : .." +
         valeur + ".. Dans : " + texte;
}

std::string IntegErreur::TexteEcran() const { return TexteErreurEcran(ligne, message, valeur); }

std::string TexteErreurEcran(std::int32_t ligne, const std::string& message,
                             const std::string& valeur) {
  std::string t = ligne > 0 ? "Ligne " + std::to_string(ligne) + " : " : "";
  t += message::StripMarkup(message);
  if (!valeur.empty()) {
    const std::string v = TrimEnd(valeur);
    t += " : " + (v.empty() ? std::string("(vide)") : v);
  }
  return t;
}

std::int32_t IntegVerification::NbBloquantes() const {
  return static_cast<std::int32_t>(std::count_if(erreurs.begin(), erreurs.end(),
                                                 [](const IntegErreur& e) { return e.bloquante; }));
}

std::int32_t CompteLignesTamp(const std::string& chemin) {
  integ::TampPris tamp;
  return tamp.Prend(chemin, false) ? tamp.Lignes() : 0;
}

namespace {

// A buffer that cannot be read: the run stops before anything.
IntegErreur ErreurIllisible(const std::string& chemin) {
  IntegErreur e;
  e.ligne = 0;
  e.message = "Fichier d'Interface Illisible";
  e.valeur = chemin;
  e.bloquante = true;
  SystemFileService().Anomalie(e.Texte(), "IntegCKy", true);
  return e;
}

// The open exercise as a refused date names it: "Exercice du 01/01/2025 au 31/12/2025", and for
// a date in its closed part ", Clôturé au 31/12/2024".
std::string TexteExercice(Motif motif) {
  KyDec kd;
  DateService ds;
  const auto texte = [&](const std::string& o) {
    return ds.DateNoTexte(o.empty() ? 0 : static_cast<std::int32_t>(std::atol(o.c_str())));
  };
  std::string t = "Exercice du " + texte(kd.ODebExer()) + " au " + texte(kd.OFinExer());
  if (motif == Motif::Cloturee) t += ", Clôturé au "_cp + texte(kd.OCloExer());
  return t;
}

std::string TexteMontant(double v) {
  std::string t;
  KyNbCh::ChaiNum(v, 2, t);
  return t;
}

class Verification {
 public:
  Verification(CgData& d, const IntegParams& p, IntegSuivi& suivi, IntegVerification& r)
      : d_(d), p_(p), suivi_(suivi), r_(r) {}

  void Fichier(const integ::TampPris& tamp) {
    integ::Lecteur lecteur(tamp);
    const std::int32_t total = tamp.Lignes();
    RecordFileService rf;
    std::int16_t trace = 0;
    if (p_.trace) {
      const std::string nom = KyDec().DirEnt() + KyDec().Cp() + "VerBalTampCg.dat";
      rf.SupprimeFichier(nom);
      rf.OuvseqO(nom, trace);
    }
    TampLigne l;
    std::string derniere;
    bool fin = false, apresFin = false;
    std::int32_t derniereNo = 0;
    while (lecteur.Suivante(l)) {
      if (fin) {  // what follows the end line must be end lines too
        if (l.genre != TampGenre::Fin && !apresFin) {
          apresFin = true;
          Erreur(l.numero, "Données Après la Ligne de Fin"_cp, "", l.texte, true);
        }
        continue;
      }
      if (l.genre == TampGenre::Fin) {
        JournalFini(l.numero, l.texte);
        fin = true;
        continue;
      }
      derniere = l.texte;
      derniereNo = l.numero;
      r_.lignes = l.numero;
      suivi_.Ligne(IntegSuivi::Passe::Verification, l.numero, total, l);
      if (l.genre == TampGenre::Suite) {
        Suite(l);
      } else {
        Mouvement(l);
        if (trace != 0) {
          // The zones up to the amount, then the running balance.
          std::string t =
              FitLeft(l.texte, kTampLongDonnee).substr(0, Place(TampZone::Montant).end());
          rf.EcrireFichSeq(trace, t + MontantCadre(solde_, 15, true));
        }
      }
    }
    if (trace != 0) rf.CloDonnee(trace);
    if (!fin) Erreur(derniereNo, "Pas Ligne de Fin", "", derniere, true);
    NommeComptesSansNom();
    suivi_.FinPasse(IntegSuivi::Passe::Verification);
  }

 private:
  bool Repartition() const { return p_.repartition != ModeRepartition::Aucun; }

  void Erreur(std::int32_t ligne, std::string message, std::string valeur, const std::string& texte,
              bool bloquante) {
    IntegErreur e;
    e.ligne = ligne;
    e.message = std::move(message);
    e.valeur = std::move(valeur);
    e.texte = texte;
    e.bloquante = bloquante;
    SystemFileService().Anomalie(e.Texte(), "IntegCKy", true);
    r_.erreurs.push_back(std::move(e));
  }

  // Faults the reader found that the checks below do not name.
  void DefautsLecteur(const TampLigne& l) {
    for (const TampDefaut& f : l.defauts) {
      if (f.faute == TampFaute::LigneTropLongue || f.faute == TampFaute::DateLettrage ||
          f.faute == TampFaute::MontantTropGrand) {
        Erreur(l.numero, f.message, f.valeur, l.texte, true);
      }
    }
  }

  void Suite(const TampLigne& l) {
    DefautsLecteur(l);
    if (!dejaMouvement_) {
      Erreur(l.numero, "Libellé Complémentaire en 1ère Ligne"_cp, "L", l.texte, true);
    } else if (TrimEnd(l.libelle).empty()) {
      Erreur(l.numero, "Libellé Inexistant"_cp, l.libelle, l.texte, false);
    }
  }

  // In distribution mode, a journal left unbalanced by the shares gets a difference line on
  // the difference account in its last free column: both must exist before anything is posted.
  // The difference line adds to the kept totals of that account as any movement does: it is dated
  // as the journal's last line and takes what the lines posted by this run leave unbalanced.
  void LigneDifference(std::int32_t ligne, const std::string& texte) {
    if (!Repartition() || !journalVu_ || KyNbCh::Zero(soldeReparti_, 2)) return;
    if (colonneLibre_.empty()) {
      Erreur(ligne, "Journal " + journal_ + " Ne possede pas de colonne Libre mouvementée"_cp, "",
             texte, true);
    }
    const std::string compte = integ::kCompteDifference;
    if (!compteDifference_) {
      compteDifference_ = integ::LitCompte(d_, compte) && d_.buf.CPTIT != "O";
      if (!compteDifference_) {
        Erreur(ligne, "Compte " + compte + " de Différence de Balance Inconnu ou Titre"_cp, compte,
               texte, true);
      }
    }
    if (compteDifference_ && !colonneLibre_.empty() && !KyNbCh::Zero(soldeDifference_, 2)) {
      Cumule(ligne, compte, texte, compte, dateDifference_, "", -soldeDifference_);
    }
  }

  // The current journal is over, at a change of journal or at the buffer's end line: its
  // difference line, its entry left open, then the running balance, which must be back to 0
  // (the balance is never reset: a journal left unbalanced is told again at every end).
  void JournalFini(std::int32_t ligne, const std::string& texte) {
    LigneDifference(ligne, texte);
    FinEcritures(ligne, texte);
    if (!KyNbCh::Zero(solde_, 2)) {
      Erreur(ligne,
             "Différence de Balance sur Journal "_cp + journal_ + " De " + TexteMontant(solde_), "",
             texte, !Repartition());
    }
  }

  void Mouvement(const TampLigne& l) {
    ++r_.mouvements;
    DefautsLecteur(l);
    dejaMouvement_ = true;
    // 1-2. Change of journal.
    if (!journalVu_ || l.journal != journalLu_) {
      JournalFini(l.numero, l.texte);
      journalVu_ = true;
      journalLu_ = l.journal;
      journal_ = integ::TraduitJournal(l.journal, p_.LJal, k_);
      journalConnu_ = integ::LitJournal(d_, journal_);
      codeJournal_ = journalConnu_ ? d_.buf.CODJA : journal_;
      colonneLibre_.clear();
      soldeReparti_ = soldeDifference_ = 0;
      dateDifference_.clear();
      if (!journalConnu_) Erreur(l.numero, "Code Journal Inconnu", journal_, l.texte, true);
      if (journalConnu_ && numeros_.count(codeJournal_) == 0) {
        // The next entry number of the journal (one past the highest when it is full).
        std::string ordre = "0", mvt;
        numeros_[codeJournal_] =
            CalOrdEcr(d_, ordre, mvt) ? std::stoll(ordre) : std::int64_t{kOrdreMax} + 1;
      }
    }
    // 3. Change of month.
    const std::string mois = l.date.size() >= 10 ? l.date.substr(3, 7) : l.date;
    if (mois != mois_) {
      if (!KyNbCh::Zero(solde_, 2) && !mois_.empty()) {
        Erreur(l.numero, "Différence de Balance Pour "_cp + mois_ + " De " + TexteMontant(solde_),
               "", l.texte, !Repartition());
      }
      mois_ = mois;
    }
    // 4-5. Dates.
    if (!EstDateTamp(l.date)) {
      Erreur(l.numero, "Date Incorrecte", l.date, l.texte, true);
    } else if (!p_.exerciceNeuf && KyDec().OFinExer() != "0") {
      // The rule of journal entry: nothing outside the open exercise, nothing in its closed part.
      // (The opening entries of a closing are dated in the exercise not open yet; with no
      // exercise taken there is none to check against.)
      if (const Verdict v = VerdictDate(DateService().DateTexteNo(l.date)); v.Refuse()) {
        Erreur(l.numero, v.message + " : " + TexteExercice(v.motif), l.date, l.texte, true);
      }
    }
    if (!TrimEnd(l.echeance).empty() && !EstDateTamp(l.echeance)) {
      Erreur(l.numero, "Date Echéance/Valeur Incorrecte"_cp, l.echeance, l.texte, true);
    }
    // 6. Column.
    bool colonneConnue = false;
    if (journalConnu_) {
      const std::string col = integ::TraduitColonne(l.colonne, p_.LCol, k_);
      colonneConnue = integ::LitColonne(d_, codeJournal_, col);
      if (!colonneConnue) {
        Erreur(l.numero, "No de Colonne du Journal " + journal_ + " Inconnue", col, l.texte, true);
      }
    }
    const integ::MouvementLu m = integ::LitMouvement(d_, l, p_, colonneConnue);
    if (m.libre) colonneLibre_ = m.colonne;
    // 7. Document nature.
    if (!TrimEnd(l.nature).empty() && !integ::LitNature(d_, l.nature)) {
      Erreur(l.numero, "Code Nature de Document " + l.nature + " Inconnu", l.nature, l.texte,
             false);
    }
    // 8-10. Account of a free column.
    if (colonneConnue && m.libre) Compte(l);
    // 11. Label.
    if (TrimEnd(l.libelle).empty())
      Erreur(l.numero, "Libellé Inexistant"_cp, l.libelle, l.texte, false);
    // 12. Sense.
    if (l.sens != "D" && l.sens != "C") {
      Erreur(l.numero, "Code Mouvement Incorrect", l.sens, l.texte, true);
    }
    // 13-14. Amount and running balance.
    const double montant = m.montant;
    const bool lu = m.montantLu;
    if (!integ::ADefaut(l, TampFaute::MontantTropGrand) && (!lu || KyNbCh::Zero(montant, 2))) {
      // A zero amount posts nothing: it is told, not refused.
      Erreur(l.numero, "Montant Nul ou Incorrect", l.montantTexte, l.texte, !lu);
    }
    if (lu && (l.sens == "D" || l.sens == "C")) Totalise(l, montant);
    solde_ = KyNbCh::FA(l.sens == "D" ? solde_ + montant : solde_ - montant, 2);
    const double poste = m.poste;  // what the posting pass posts
    if (Repartition() && colonneConnue) {
      if (!m.partTrouvee) {
        Erreur(l.numero, m.compte + " Non Trouvé dans le fichier de Repartition"_cp, m.compte,
               l.texte, true);
      } else {
        soldeReparti_ =
            KyNbCh::FA(l.sens == "D" ? soldeReparti_ + poste : soldeReparti_ - poste, 2);
        if (l.numero >= p_.reprise) {
          soldeDifference_ =
              KyNbCh::FA(l.sens == "D" ? soldeDifference_ + poste : soldeDifference_ - poste, 2);
        }
      }
    }
    if (l.numero >= p_.reprise) dateDifference_ = l.date;
    // Lines before a resume were posted by the run cut short, in entries of their own.
    if (journalConnu_ && lu && !KyNbCh::Zero(poste, 2) && l.numero >= p_.reprise) {
      MouvementPoste(l.numero, l.texte, l.sens == "D" ? poste : -poste);
    }
    // 15-16. Analytic code.
    if (!TrimEnd(l.analytique).empty()) Analytique(l);
    if (journalConnu_ && lu && colonneConnue && !KyNbCh::Zero(poste, 2) && l.numero >= p_.reprise &&
        !cumulTropGrand_ && !totalTropGrand_) {
      Cumule(l.numero, l.montantTexte, l.texte, m.compte, l.date, m.analytique,
             l.sens == "D" ? poste : -poste);
    }
  }

  // The kept totals the posting pass will leave, movement after movement (a debit of `debit`
  // on the account at the date "DD/MM/YYYY", a credit when negative, as a negative amount is
  // posted as its opposite in the other sense): the line that would take a total of its account,
  // of a title account or of one of their months to the bound refuses the file, told once,
  // before anything is posted.
  void Cumule(std::int32_t ligne, const std::string& zone, const std::string& texte,
              const std::string& compte, const std::string& date, const std::string& code,
              double debit) {
    if (cumulTropGrand_ || totalTropGrand_ || compte.empty() || !EstDateTamp(date)) return;
    const MouvementCumule m{compte, date.substr(6, 4), date.substr(3, 2),
                            code,   debit > 0,         std::fabs(debit)};
    if (std::string message = cumuls_.Ajoute(m); !message.empty()) {
      cumulTropGrand_ = true;
      Erreur(ligne, message, zone, texte, true);
    }
  }

  // The file's totals of debits and credits, in cents, each kept below the bound of every amount:
  // the journal and account totals it makes are then shown in full by every listing, and the
  // balances above, summed in doubles, stay exact to the cent. The movement that would take a
  // total to the bound refuses the file, told once.
  void Totalise(const TampLigne& l, double montant) {
    if (totalTropGrand_ || cumulTropGrand_) return;
    std::int64_t& total = l.sens == "D" ? totalDebit_ : totalCredit_;
    std::int64_t somme = 0;
    if (!__builtin_add_overflow(total, Centimes(montant), &somme) && DansLimite(somme)) {
      total = somme;
      return;
    }
    totalTropGrand_ = true;
    Erreur(l.numero,
           l.sens == "D" ? "Total des Débits Trop Grand (13 Chiffres au Plus)"_cp
                         : "Total des Crédits Trop Grand (13 Chiffres au Plus)"_cp,
           l.montantTexte, l.texte, true);
  }

  // The entries as the posting pass numbers them: a new one at the first movement posted after
  // the last one balanced. An entry of more movements than a number can hold, or more entries
  // than the journal has numbers left, is refused here, before anything is posted: the posting
  // would stop inside the file.
  void MouvementPoste(std::int32_t ligne, const std::string& texte, double montant) {
    if (ParDebuts() && (!debutVu_ || std::binary_search(p_.debutsEcriture.begin(),
                                                        p_.debutsEcriture.end(), ligne))) {
      EcritureDonneeFinie();
      debutVu_ = true;
      debutLigne_ = ligne;
      debutTexte_ = texte;
    }
    if (mvtsEcriture_ == 0) {
      std::int64_t& suivant = numeros_[codeJournal_];
      if (suivant > kOrdreMax && !journalPlein_.count(codeJournal_)) {
        journalPlein_.insert(codeJournal_);
        Erreur(ligne,
               "Journal " + Trim(codeJournal_) + " Plein : plus de Numéro d'Ecriture Disponible"_cp,
               "", texte, true);
      }
      ++suivant;
    }
    if (++mvtsEcriture_ == std::int64_t{kMvtMax} + 1) {
      Erreur(ligne,
             "Ecriture du Journal " + Trim(codeJournal_) + " de Plus de " +
                 std::to_string(kMvtMax) + " Mouvements",
             "", texte, true);
    }
    soldeEcriture_ = KyNbCh::FA(soldeEcriture_ + montant, 2);
    if (!ParDebuts() && KyNbCh::Zero(soldeEcriture_, 2)) mvtsEcriture_ = 0;
  }
  bool ParDebuts() const { return !p_.debutsEcriture.empty(); }
  // An entry the buffer's first lines give is over: it must balance, wherever its running
  // balance came back to 0 on the way.
  void EcritureDonneeFinie() {
    if (mvtsEcriture_ > 0 && !KyNbCh::Zero(soldeEcriture_, 2)) {
      Erreur(debutLigne_,
             "Différence de Balance sur l'Ecriture du Journal "_cp + Trim(codeJournal_) + " De " +
                 TexteMontant(soldeEcriture_),
             "", debutTexte_, true);
    }
    mvtsEcriture_ = 0;
    soldeEcriture_ = 0;
  }
  // The journal ends: in distribution mode its entry left open gets the difference line.
  void FinEcritures(std::int32_t ligne, const std::string& texte) {
    if (ParDebuts()) EcritureDonneeFinie();
    if (mvtsEcriture_ > 0 && Repartition() && journalConnu_) {
      MouvementPoste(ligne, texte, -soldeEcriture_);
    }
    mvtsEcriture_ = 0;
    soldeEcriture_ = 0;
  }

  void Compte(const TampLigne& l) {
    if (TrimEnd(l.compte).empty()) {
      Erreur(l.numero, "No Compte Manquant ", "", l.texte, true);
      return;
    }
    const std::string numero = FitLeft(l.compte, CgLargeur::NCPC);
    if (aCreer_.count(numero) != 0) {  // created before this line is posted
      // named by the first line that gives it a name
      if (auto it = sansNom_.find(numero); it != sansNom_.end() && !TrimEnd(l.nomCompte).empty()) {
        r_.comptes[it->second.rang].nom = l.nomCompte;
        sansNom_.erase(it);
      }
      return;
    }
    if (!integ::LitCompte(d_, numero)) {
      if (p_.sansCreation) {
        Erreur(l.numero, "Cpt " + std::string(KyNbCh::FRD(l.compte)) + " Inconnu sur PC.DAT",
               l.compte, l.texte, true);
        return;
      }
      if (TrimEnd(l.nomCompte).empty()) sansNom_[numero] = {r_.comptes.size(), l.numero, l.texte};
      aCreer_.insert(numero);
      r_.comptes.push_back({numero, l.nomCompte});
      suivi_.Creation("Création de "_cp + l.compte + " " + l.nomCompte);
      return;
    }
    if (d_.buf.CPTIT == "O") {
      Erreur(l.numero, "No de Compte titre interdit", d_.buf.NCPC, l.texte, true);
    }
  }

  // No account is created without a name: one that no line names takes the run's, as told.
  void NommeComptesSansNom() {
    const std::string nom =
        p_.nomCompteCree.empty() ? "Compte créé par l'intégration"_cp : p_.nomCompteCree;
    std::vector<std::pair<std::string, SansNom>> restants(sansNom_.begin(), sansNom_.end());
    std::sort(restants.begin(), restants.end(),
              [](const auto& a, const auto& b) { return a.second.rang < b.second.rang; });
    for (const auto& [numero, x] : restants) {
      CompteACreer& c = r_.comptes[x.rang];
      c.nom = nom;
      suivi_.Creation("Création de "_cp + TrimEnd(numero) + " " + nom);
      Erreur(x.ligne,
             "Nom de Compte Manquant Pour la Création de "_cp + TrimEnd(numero) +
                 " : Compte Nommé "_cp + nom,
             "", x.texte, false);
    }
    sansNom_.clear();
  }

  void Analytique(const TampLigne& l) {
    const std::string code = FitLeft(l.analytique, CgLargeur::CACG);
    if (anaACreer_.count(code) != 0) return;
    if (!integ::LitAnalytique(d_, code)) {
      if (p_.sansCreation) {
        Erreur(l.numero, "CODE ANALYSE INCONNU", l.analytique, l.texte, true);
        return;
      }
      if (TrimEnd(l.titreAnalytique).empty()) {
        Erreur(l.numero, "Intitulé Analytique Manquant Pour la Création de "_cp + l.analytique, "",
               l.texte, false);
      }
      anaACreer_.insert(code);
      r_.analytiques.push_back({code, l.titreAnalytique});
      suivi_.Creation("Création de "_cp + l.analytique + " " + l.titreAnalytique);
      return;
    }
    if (d_.buf.CAM == "N") {
      Erreur(l.numero, "Code Analytique de Regroupement Non Mouvementable : " + l.analytique, "",
             l.texte, true);
    }
  }

  CgData& d_;
  const IntegParams& p_;
  IntegSuivi& suivi_;
  IntegVerification& r_;

  bool journalVu_ = false, journalConnu_ = false, dejaMouvement_ = false, compteDifference_ = false;
  std::string journalLu_, journal_, codeJournal_, mois_, colonneLibre_;
  std::int32_t k_ = 0;
  double solde_ = 0, soldeReparti_ = 0;
  // The difference line the posting pass will add on the difference account at the journal's end:
  // the balance of the shares it posts (the lines from the resumption on) and the date of its last
  // line.
  double soldeDifference_ = 0;
  std::string dateDifference_;
  std::int64_t totalDebit_ = 0, totalCredit_ = 0;
  bool totalTropGrand_ = false;
  CumulsPrevus cumuls_{d_, nullptr, p_.exerciceNeuf};
  bool cumulTropGrand_ = false;
  std::set<std::string> aCreer_, anaACreer_;
  // The accounts to create that no line has named yet: their place in r_.comptes, the first
  // line.
  struct SansNom {
    std::size_t rang = 0;
    std::int32_t ligne = 0;
    std::string texte;
  };
  std::map<std::string, SansNom> sansNom_;
  // The entries as they will be numbered: the next number of each journal, the movements and
  // the balance of the entry in hand.
  std::map<std::string, std::int64_t> numeros_;
  std::set<std::string> journalPlein_;
  std::int64_t mvtsEcriture_ = 0;
  double soldeEcriture_ = 0;
  // The entries the buffer's first lines give: one was begun, and its first line.
  bool debutVu_ = false;
  std::int32_t debutLigne_ = 0;
  std::string debutTexte_;
};

}  // namespace

namespace integ {

IntegVerification Verifie(CgData& d, const TampPris& tamp, const IntegParams& p,
                          IntegSuivi& suivi) {
  IntegVerification r;
  Verification(d, p, suivi, r).Fichier(tamp);
  return r;
}

}  // namespace integ

IntegVerification VerifieTamp(CgData& d, const std::string& chemin, const IntegParams& p,
                              IntegSuivi& suivi) {
  // Nothing is posted: the file itself is read again by the pass, a block at a time.
  integ::TampPris tamp;
  if (!tamp.Prend(chemin, false)) {
    IntegVerification r;
    r.erreurs.push_back(ErreurIllisible(chemin));
    return r;
  }
  return integ::Verifie(d, tamp, p, suivi);
}

}  // namespace ky

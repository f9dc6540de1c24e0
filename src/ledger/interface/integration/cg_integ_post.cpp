// The posting pass of the integration and the whole run of one file: verification, creations,
// posting through EnrEcr, then the buffer deleted. Each entry reaches the disk whole, in one
// commit with the trace lines that name its movements, so that a run cut off can tell which
// lines were posted and go on at the next.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integ_trace.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

class Integration {
 public:
  Integration(CgData& d, const IntegParams& p, IntegSuivi& suivi, TraceInteg& trace,
              IntegResultat& r)
      : d_(d), p_(p), suivi_(suivi), trace_(trace), r_(r) {}

  // False when a movement could not be numbered (full journal): the pass stops there. Lines
  // before `reprise` were posted by a run cut short: they and their further label lines are
  // passed over.
  bool Passe(const integ::TampPris& tamp, std::int32_t total, std::int32_t reprise) {
    integ::Lecteur lecteur(tamp);
    TampLigne l;
    bool enMain = lecteur.Suivante(l);
    while (enMain) {
      if (l.genre == TampGenre::Fin) break;
      if (l.genre == TampGenre::Suite) {  // refused by the verification; never posted alone
        enMain = lecteur.Suivante(l);
        continue;
      }
      if (l.numero < reprise) {
        while ((enMain = lecteur.Suivante(l)) && l.genre == TampGenre::Suite) {
        }
        continue;
      }
      suivi_.Ligne(IntegSuivi::Passe::Integration, l.numero, total, l);
      if (!journalVu_ || l.journal != journalLu_) {
        if (!Difference()) return false;
        journalVu_ = true;
        journalLu_ = l.journal;
        journal_ = integ::TraduitJournal(l.journal, p_.LJal, k_);
        ecr_.Journal(journal_);  // found: the verification checked it
        colonneLibre_.clear();
      }
      VariablesMvt& v = v_;
      v.DATM = l.date;
      v.DATEVM = TrimEnd(l.echeance).empty() ? "" : std::string(KyNbCh::FRD(l.echeance));
      const std::string col = integ::TraduitColonne(l.colonne, p_.LCol, k_);
      ecr_.ColonneSeule(col);  // found: the verification checked it
      const integ::MouvementLu m = integ::LitMouvement(d_, l, p_, true);
      if (m.libre) colonneLibre_ = m.colonne;
      v.NCM = m.compte;
      const std::string lettrage(KyNbCh::FRD(l.dateLettrage));
      if (l.marquePartiel == "P") {
        v.DATLETPM = lettrage;
        v.DATLETM.clear();
      } else {
        v.DATLETM = lettrage;
        v.DATLETPM.clear();
      }
      v.CODNATM = l.nature;
      v.INDM =
          std::binary_search(p_.indicateurO.begin(), p_.indicateurO.end(), l.numero) ? "O" : "N";
      std::string sens = l.sens;
      double montant = m.poste;  // its share is in the table: the verification checked it
      // A negative amount is posted as its opposite: same balances, a positive amount stored.
      if (montant < 0) {
        montant = -montant;
        sens = sens == "D" ? "C" : "D";
      }
      v.SENSM = sens;
      ecr_.Montant(montant, false);
      v.CODANAM = m.analytique;
      v.NOPM = l.piece1;
      v.ANOPM = l.piece2;
      BracketListService bl;
      v.LLIBM = "[]";
      bl.AdjQList(v.LLIBM, KyNbCh::FRD(l.libelle));
      std::vector<std::int32_t> lignes{l.numero};
      while ((enMain = lecteur.Suivante(l)) && l.genre == TampGenre::Suite) {
        const std::string lib(KyNbCh::FRD(l.libelle));
        bl.AdjQList(v.LLIBM, lib);
        suivi_.Complement(lib);
        lignes.push_back(l.numero);
      }
      if (KyNbCh::Zero(montant, 2)) {
        trace_.Rien(lignes);
        continue;
      }
      // Entries given by the file: one begins at each of its first lines, never elsewhere.
      if (ParDebuts() &&
          (!unPoste_ || std::binary_search(p_.debutsEcriture.begin(), p_.debutsEcriture.end(),
                                           lignes.front()))) {
        if (enCours_) FinEcriture();
        ecr_.Nouvelle();
      }
      if (!Poste(lignes, "")) return false;
    }
    return Difference();
  }

 private:
  bool ParDebuts() const { return !p_.debutsEcriture.empty(); }

  // Numbers and posts the movement of the variables into the entry (a new entry once the last
  // one balanced); the trace names it in the commit that puts its entry on the disk.
  bool Poste(const std::vector<std::int32_t>& lignes, const std::string& quoi) {
    VariablesMvt& v = v_;
    const Numerotation n = ParDebuts() ? Numerotation::MemeEcriture : Numerotation::Suite;
    if (const Verdict r = ecr_.Numerote(n); r.Refuse()) {
      r_.message = r.message;
      return false;
    }
    const std::string detail = std::string(d_.buf.CODJA) + " " + v.DATM + " " +
                               FitLeft(v.NCM, CgLargeur::NCM) + " " + v.SENSM + " " +
                               MontantCadre(KyNbCh::CVD(v.MTECRM), 15, false) + " - Ecriture " +
                               v.NOORDM + " Mouvement " + v.NOMVTM;
    trace_.EnCours(lignes, quoi);
    std::int32_t e = 0;
    if (const Verdict r = ecr_.Poste(e, Numerotation::Donnee); r.Refuse()) {
      r_.message = r.message;
      return false;
    }
    ++r_.mouvements;
    trace_.Integre(lignes, quoi, detail);
    enCours_ = unPoste_ = true;
    if (!ParDebuts() && ecr_.Equilibree()) FinEcriture();
    return true;
  }

  // An entry is complete (its balance is back to 0, or the next one begins): it may go to the
  // disk.
  void FinEcriture() {
    trace_.FinEcriture();
    enCours_ = false;
  }

  // The difference line of the journal left unbalanced by the distribution shares: on the
  // difference account,
  // in the journal's last free column, next movement of the current entry.
  bool Difference() {
    if (p_.repartition == ModeRepartition::Aucun || !journalVu_ || ecr_.Equilibree()) {
      return true;
    }
    VariablesMvt& v = v_;
    ecr_.ColonneSeule(colonneLibre_);  // there is one: checked before
    v.NCM = integ::kCompteDifference;
    v.INDM = "N";
    v.LLIBM = "[]";
    BracketListService().AdjQList(v.LLIBM, "Difference Balance " + journal_);
    v.SENSM = ecr_.Solde() > 0 ? "C" : "D";
    ecr_.Montant(std::fabs(ecr_.Solde()), false);
    v.NOPM.clear();
    v.ANOPM.clear();
    v.CODANAM.clear();
    v.DATLETM.clear();
    v.DATLETPM.clear();
    return Poste({}, "Différence de Balance du Journal "_cp + journal_);
  }

  CgData& d_;
  const IntegParams& p_;
  IntegSuivi& suivi_;
  TraceInteg& trace_;
  IntegResultat& r_;
  VariablesMvt v_ = [] {
    VariablesMvt v;
    v.INDM = "N";
    v.DEVM = " ";
    v.MTDEVM = KyNbCh::MKD(0);
    return v;
  }();
  Ecriture ecr_{d_, v_};
  bool journalVu_ = false;
  bool enCours_ = false;  // movements posted since the last entry was complete
  bool unPoste_ = false;  // a movement was posted by this run
  std::string journalLu_, journal_, colonneLibre_;
  std::int32_t k_ = 0;
};

// The file a fault of the disk names, as the record service words it ("Erreur de lecture sur
// <path> (<why>)", or "d'écriture"); "" when the fault names none.
std::string FichierEnFaute(const KyError& e) {
  const std::string& t = e.Description();
  for (const std::string& debut :
       {std::string("Erreur de lecture sur "), "Erreur d'écriture sur "_cp}) {
    if (t.compare(0, debut.size(), debut) != 0) continue;
    std::string f = t.substr(debut.size());
    if (const std::size_t i = f.rfind(" ("); i != std::string::npos && f.back() == ')') f.resize(i);
    return f;
  }
  return {};
}

}  // namespace

IntegResultat IntegreTamp(CgData& d, const std::string& chemin, const IntegParams& p,
                          IntegSuivi& suivi) {
  IntegResultat r;
  // The buffer is read once, into a copy of this run: the verification and the posting read
  // the same bytes, whatever is written under its name meanwhile.
  integ::TampPris tamp;
  if (!tamp.Prend(chemin)) {
    if (tamp.Raison().empty()) r.verification = VerifieTamp(d, chemin, p, suivi);
    r.etat = IntegResultat::Refuse;
    r.message = "Fichier d'Interface Illisible : "_cp + chemin;
    r.detail = tamp.Raison().empty() ? "Rien n'a été intégré."_cp
                                     : tamp.Raison() + ". Rien n'a été intégré."_cp;
    return r;
  }
  // A resume goes on only where the run cut short left this very buffer, with its parameters:
  // otherwise lines would be posted twice, or posted otherwise than the first ones.
  if (p.reprise > 1) {
    const IntegInterrompue avant = LitTraceInteg();
    std::string pourquoi;
    if (!avant.interrompue || avant.empreinte != tamp.Empreinte() || avant.reprise != p.reprise) {
      pourquoi = "la trace de l'intégration interrompue ne la permet pas à la ligne "_cp +
                 std::to_string(p.reprise);
    } else {
      pourquoi = EcartParamsInteg(avant.parametres, p);
    }
    if (!pourquoi.empty()) {
      r.etat = IntegResultat::Refuse;
      r.message = "Reprise de l'Intégration Impossible : "_cp + pourquoi + ".";
      r.detail = "Rien n'a été intégré, le fichier est conservé : "_cp + chemin;
      return r;
    }
  }
  // A buffer integrated whole that could not be deleted is not posted a second time unless the
  // user said so.
  if (p.reprise <= 1 && !p.encore) {
    const IntegInterrompue avant = LitTraceInteg();
    if (avant.DejaIntegre(tamp.Empreinte())) {
      r.etat = IntegResultat::Refuse;
      r.message = "Fichier d'Interface Déjà Intégré : "_cp + chemin;
      r.detail = "Il a été intégré, mais n'a pas pu être supprimé (voir "_cp + CheminTraceInteg() +
                 ") : supprimez-le. Rien n'a été intégré une seconde fois."_cp;
      return r;
    }
  }
  try {
    r.verification = integ::Verifie(d, tamp, p, suivi);
  } catch (const KyError& e) {
    // The copy of the run, or a file of the ledger, could not be read: nothing was posted. The
    // title names the file that failed.
    const std::string fichier = FichierEnFaute(e);
    r.etat = IntegResultat::Refuse;
    r.message = fichier.empty() || e.Source() == "IntegCKy"
                    ? "Fichier d'Interface Illisible : "_cp + chemin
                    : "Fichier Illisible : "_cp + fichier;
    r.detail = e.Description() + ". Rien n'a été intégré."_cp;
    return r;
  }
  const IntegVerification& v = r.verification;
  if (!v.Acceptee()) {
    r.etat = IntegResultat::Refuse;
    r.message = "Fichier d'Interface Non Intégré : "_cp + std::to_string(v.NbBloquantes()) +
                " Erreur(s) Bloquante(s)."_cp;
    r.detail = "Rien n'a été intégré, le fichier est conservé : "_cp + chemin;
    return r;
  }
  const std::int32_t total = v.lignes;
  try {
    const std::int32_t reprise = std::max(p.reprise, 1);
    TraceInteg trace(chemin, tamp.Empreinte(), total, TexteParamsInteg(p), reprise);
    for (const CompteACreer& c : v.comptes) {
      suivi.Creation("Création de "_cp + c.numero + " " + c.nom);
      CreeCompteInteg(d, c.numero, c.nom, p.gestionAna, p.gestionBud);
      trace.Cree("Compte " + c.numero + " " + c.nom);
    }
    for (const AnalytiqueACreer& a : v.analytiques) {
      suivi.Creation("Création de "_cp + a.code + " " + a.titre);
      CreeAnalytiqueInteg(d, a.code, a.titre);
      trace.Cree("Code Analytique " + std::string(KyNbCh::FRD(a.code)) + " " + a.titre);
    }
    trace.Point();
    Integration passe(d, p, suivi, trace, r);
    const bool complete = passe.Passe(tamp, total, reprise);
    suivi.FinPasse(IntegSuivi::Passe::Integration);
    trace.Point();
    if (!complete) {
      // Stopped on a journal full of entries: what was posted stays, and the trace (without its
      // end) says which lines, as after an interruption; the file is kept.
      r.etat = IntegResultat::Refuse;
      r.detail = "Intégration arrêtée, le fichier est conservé : "_cp + chemin +
                 ". Détail dans "_cp + CheminTraceInteg();
      return r;
    }
    // Only the file that was read goes; one written anew under its name stays.
    std::string raison;
    const integ::TampPris::Fin fin = tamp.Supprime(raison);
    trace.Fin(r.mouvements, fin == integ::TampPris::Fin::Supprime,
              fin == integ::TampPris::Fin::NonSupprime ? raison : std::string());
    r.etat = IntegResultat::Integre;
    r.message =
        "Intégration Terminée : "_cp + std::to_string(r.mouvements) + " Mouvement(s) Intégré(s)"_cp;
    if (fin == integ::TampPris::Fin::NonSupprime) {
      r.detail = "Le fichier d'interface "_cp + chemin +
                 " a été intégré, mais n'a pas pu être supprimé : "_cp + raison +
                 ". Supprimez-le : il ne sera pas intégré une seconde fois."_cp;
      SystemFileService().Anomalie(r.detail, "IntegCKy", false);
    } else if (fin == integ::TampPris::Fin::Remplace) {
      r.detail =
          "Un nouveau fichier d'interface a été écrit pendant l'intégration : il est "
          "conservé pour la prochaine : "_cp +
          chemin;
    }
  } catch (const KyError& e) {
    // A fault met on the way (a file that cannot be read or written): what was held back since
    // the last commit is dropped, as a stop drops it, so that the files hold whole entries only,
    // exactly those the trace names; the rebuild mark stays, and the buffer is kept.
    RecordFileService::AbandonneMaj();
    try {
      SystemFileService().PoseMarqueRecons();
    } catch (const KyError&) {
      // the caller's update leaves its own mark
    }
    SystemFileService().Anomalie(e.Description() + " (" + e.Source() + ")", "IntegCKy", false);
    r.etat = IntegResultat::Refuse;
    r.arretSurFaute = true;
    // Both lines name the file that failed.
    const std::string fichier = FichierEnFaute(e);
    r.message = "Intégration Arrêtée : "_cp + e.Description();
    r.detail = (fichier.empty() ? std::string() : "Fichier en faute : "_cp + fichier + ". ") +
               "Le fichier d'interface est conservé : "_cp + chemin + ". Détail dans "_cp +
               CheminTraceInteg();
  }
  return r;
}

}  // namespace ky

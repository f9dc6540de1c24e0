// The menu program IntegCKy·: the choice of the buffer (issuing company's code, candidates,
// keys deciding how the passes run), then the verification and posting passes with their
// progress on the screen, then what came of it.
#include <algorithm>
#include <chrono>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/markup.h"

namespace ky {
namespace {

// The progress of the passes: line n of N and the line itself. Drawing every line would cost
// more than checking it, so the screen is redrawn at most every 50 ms, and once more at the
// end of each pass so that what stays on the screen is exact.
class SuiviEcran : public IntegSuivi {
 public:
  explicit SuiviEcran(KySaisie& s) : s_(s) {}

  void Ligne(Passe, std::int32_t n, std::int32_t N, const TampLigne& l) override {
    n_ = n;
    N_ = N;
    texte_ = l.texte;
    suite_ = l.genre == TampGenre::Suite;
    if (!suite_) complement_.clear();  // the further labels shown are those of the line in hand
    Peut();
  }
  void Complement(const std::string& libelle) override {
    complement_ = "Libellé Complémentaire "_cp + libelle;
    Peut();
  }
  void Creation(const std::string& texte) override {
    creation_ = texte;
    Peut();
  }
  void FinPasse(Passe) override { Montre(); }

  // Draws the state now.
  void Montre() {
    dernier_ = std::chrono::steady_clock::now();
    s_.AfficheCentre(2, "N", "Ligne No " + std::to_string(n_) + " / " + std::to_string(N_), true);
    std::string t = texte_;
    t.resize(kTampLongDonnee, ' ');
    if (suite_) {
      for (int i = 3; i <= 6; ++i) s_.EffaceLigne(static_cast<std::int16_t>(i));
      s_.AfficheCentre(7, "N", "Libellé Complémentaire "_cp + Place(TampZone::Libelle).Of(t), true);
    } else {
      // The zones from the journal to the nature, from the first piece to the label, from the
      // sense to the analytic title (as much as the screen shows), the due date.
      const auto zones = [&t](TampZone a, TampZone b) {
        return layout::Through(Place(a), Place(b)).Of(t);
      };
      s_.AfficheCentre(3, "N", zones(TampZone::Journal, TampZone::Nature), true);
      s_.AfficheCentre(4, "N", zones(TampZone::Piece1, TampZone::Libelle), true);
      s_.AfficheCentre(5, "N", zones(TampZone::Sens, TampZone::TitreAnalytique).substr(0, 79),
                       true);
      s_.AfficheCentre(6, "N", Place(TampZone::Echeance).Of(t), true);
      if (complement_.empty()) {
        s_.EffaceLigne(7);
      } else {
        s_.AfficheCentre(7, "N", complement_, true);
      }
    }
    if (!creation_.empty()) s_.AfficheCentre(8, "N", creation_, true);
    Display::Get().Refresh();
  }

 private:
  void Peut() {
    if (std::chrono::steady_clock::now() - dernier_ >= std::chrono::milliseconds(50)) Montre();
  }

  KySaisie& s_;
  std::chrono::steady_clock::time_point dernier_{};
  std::int32_t n_ = 0, N_ = 0;
  std::string texte_, complement_, creation_;
  bool suite_ = false;
};

// The errors found, on the screen, with what came of the run; then a key.
void Bilan(KySaisie& s, const IntegResultat& r) {
  constexpr std::size_t kMontrees = 10;
  const std::vector<IntegErreur>& e = r.verification.erreurs;
  BracketListService bl;
  std::string bloc = "[]";
  auto ligne = [&](std::string t) {
    // Lines longer than the screen go on, cut, on the next ones; the list draws no markup.
    constexpr std::size_t kLargeur = 90;
    t = message::StripMarkup(t);
    do {
      bl.AdjQList(bloc, t.substr(0, kLargeur));
      t.erase(0, std::min(t.size(), kLargeur));
    } while (!t.empty());
  };
  ligne(r.message);
  if (!r.detail.empty()) ligne(r.detail);
  if (!e.empty()) {
    ligne(std::to_string(e.size()) + " Erreur(s) d'Intégration, dont "_cp +
          std::to_string(r.verification.NbBloquantes()) +
          " Bloquante(s), liste complète dans :"_cp);
    ligne(SystemFileService().CheminAnomalies());
    for (std::size_t i = 0; i < std::min(kMontrees, e.size()); ++i) {
      const std::string t = (e[i].bloquante ? "* " : "  ") + e[i].TexteEcran();
      bl.AdjQList(bloc, t.substr(0, 90));
    }
    if (e.size() > kMontrees) bl.AdjQList(bloc, "...");
  }
  if (!r.remarques.empty()) {
    ligne(std::to_string(r.remarques.size()) +
          " Remarque(s), le Fichier Int\xE9gr\xE9 Quand M\xEAme, liste compl\xE8te dans :");
    ligne(SystemFileService().CheminAnomalies());
    for (std::size_t i = 0; i < std::min(kMontrees, r.remarques.size()); ++i) {
      std::string t = "  " + message::StripMarkup(r.remarques[i]);
      std::replace(t.begin(), t.end(), '\t', ' ');
      bl.AdjQList(bloc, t.substr(0, 90));
    }
    if (r.remarques.size() > kMontrees) bl.AdjQList(bloc, "...");
  }
  // The progress lines above stay as the passes left them.
  s.Titre(r.etat == IntegResultat::Integre ? "INTEGRATION DANS LA COMPTA K-Y"
                                           : "FICHIER D'INTERFACE NON INTEGRE");
  s.EffaceLignes(10, static_cast<std::int16_t>(s.NbLigne()));
  s.AffPos(10, 1);
  s.AffBloc("N", bloc, "S", false, true, false);
  s.Attente();
}

// A run cut short goes on only with the parameters it posted with: when they differ, the user
// is told which they were, and false comes back (nothing is posted).
bool ReprendAvec(const IntegInterrompue& avant, const IntegParams& p) {
  const std::string ecart = EcartParamsInteg(avant.parametres, p);
  if (ecart.empty()) return true;
  BoiteMessage("Avertissement", "Reprise de l'Intégration"_cp,
               "L'intégration de ce fichier d'interface a été interrompue. Elle ne peut reprendre "
               "qu'avec les paramètres de l'intégration interrompue : "_cp +
                   ecart + ". @Rien n'a été intégré.@"_cp,
               "Ok");
  return false;
}

// The same file as the run cut short, which cannot go on where it stopped: integrating it again
// would post its first lines twice. True only when the user says so.
bool IntegreEncore() {
  const std::string r = BoiteMessage(
      "Avertissement", "Intégration Interrompue"_cp,
      "Ce fichier d'interface a déjà été intégré en partie lors de l'intégration "
      "interrompue (voir "_cp +
          CheminTraceInteg() +
          "). @L'intégrer à nouveau posterait une seconde fois les lignes déjà "
          "intégrées.@ Cliquez sur @ Ok@ pour l'intégrer quand même, sur @ Annuler@ pour "
          "y renoncer."_cp,
      "Annuler");
  return r == "Ok";
}

// The file that the last complete run integrated, but could not delete: integrating it again
// would post every line a second time. True only when the user says so.
bool IntegreDejaIntegre(const std::string& chemin) {
  const std::string r = BoiteMessage(
      "Avertissement", "Fichier d'Interface Déjà Intégré"_cp,
      "Ce fichier d'interface ("_cp + chemin +
          ") a déjà été intégré, mais n'a pas pu être supprimé (voir "_cp + CheminTraceInteg() +
          "). @L'intégrer à nouveau posterait une seconde fois toutes ses lignes.@ "
          "Cliquez sur @ Ok@ pour l'intégrer quand même, sur @ Annuler@ pour y renoncer "
          "(supprimez-le)."_cp,
      "Annuler");
  return r == "Ok";
}

// True when the file may be integrated: not one that the traces remember as integrated and not
// deleted (whatever was integrated since), or the user said to integrate it again (p.encore).
bool PasDejaIntegre(const IntegInterrompue& avant, const std::string& chemin, IntegParams& p) {
  if (!avant.DejaIntegre(EmpreinteTamp(chemin))) return true;
  if (!IntegreDejaIntegre(chemin)) return false;
  p.encore = true;
  return true;
}

// The choice screen. False when the user leaves it (up, page up, F10: the file stays).
bool Choix(CgData& d, std::string& NomFich, IntegParams& p, const IntegInterrompue& avant) {
  (void)d;
  KyDec kd;
  KySaisie s;
  std::string XE = kd.Cp();
  for (;;) {
    s.EffaceEcran(false);
    s.Titre("CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y");
    std::string description = "[[XE,CODE DE L'ENTREPRISE EMETTRICE DE L'INTEGRATION,A,2]]";
    s.Mates(description);
    BracketListService bl;
    std::string aide = "[]";
    for (const std::string& l :
         {"Vous devez Indiquer le Code de l'Entreprise ayant généré"_cp,
          "le fichier d'interface. Ce Code peut être différent de "_cp + kd.Cp(),
          "Si vous êtes en Intégration Multisite et que vous échangez"_cp,
          "des Ecritures d'une entreprise à l'autre."_cp,
          "Laissez la valeur par défaut ("_cp + kd.Cp() + ") en cas de doute"_cp, std::string(),
          "Confirmez par F12 Pour Obtenir une Trace de la Vérification"_cp,
          "de la Balance dans " + kd.DirEnt() + kd.Cp() + "VerBalTampCg.dat"}) {
      bl.AdjQList(aide, l);
    }
    s.AffSL(2);
    s.AffBloc("N", aide, "S", false, true, false);
    s.ConsDon("XE", XE);
    for (;;) {
      s.MesSD("XE", "B", "Code et F8 Recherche Manuelle du Fichier");
      std::int16_t tr = 0;
      s.Sai("XE", XE, tr, false, "[]", "B");
      KyNbCh::MinMaj(XE);
      XE = std::string(KyNbCh::FRD(XE));
      if (EstSortie(tr) || tr == kd.F10()) return false;
      if (!CodeEmetteurValide(XE)) {
        s.MesSD("XE", "B", "Code Entreprise Incorrect : 2 Caractères 0-9 ou A-Z"_cp);
        s.Attente();
        continue;
      }
      p.repartition = ModeRepartition::Aucun;
      p.table.clear();
      p.trace = tr == kd.F12();
      if (tr == kd.F4() || tr == kd.F5()) {
        std::string message;
        const int st = LitRepartition(p.table, message);
        if (st == 2) {
          s.MesBasEcran("B", message);
          s.Attente();
          continue;
        }
        if (st == 0) {
          p.repartition = tr == kd.F4() ? ModeRepartition::Part : ModeRepartition::Complement;
        }
      }
      const std::vector<CandidatTamp> c =
          tr == kd.F8() ? ChercheTousCandidats() : ChercheCandidats(XE);
      if (c.empty()) {
        s.MesSD("XE", "B", "Fichier d'Interface Inconnu ou Vide");
        s.Attente();
        continue;
      }
      std::size_t choisi = 0;
      if (c.size() == 1 && c[0].dossierEntreprise && tr != kd.F8()) {
        choisi = 1;
      } else {
        std::string lignes = "[]";
        for (const CandidatTamp& x : c) {
          std::string ligne = "[]";
          bl.AdjQList(ligne, x.chemin);
          bl.AdjQList(ligne, std::to_string(x.taille));
          bl.AdjQList(ligne, x.date);
          bl.AdjQList(ligne, x.heure);
          bl.AdjQList(lignes, ligne);
        }
        const std::int32_t n = CgEcran().ChoixList(
            "Choix de l'Interface à Intégrer"_cp,
            "[[G,51,Chemin du Fichier],[D,13,Taille],[G,10,Date],[G,8,Heure]]", lignes);
        if (n <= 0 || static_cast<std::size_t>(n) > c.size()) break;  // the screen again
        choisi = static_cast<std::size_t>(n);
      }
      NomFich = c[choisi - 1].chemin;
      if (avant.interrompue && !avant.empreinte.empty() &&
          EmpreinteTamp(NomFich) == avant.empreinte && avant.reprise > 0 &&
          !ReprendAvec(avant, p)) {
        NomFich.clear();
        continue;
      }
      if (avant.interrompue && !avant.empreinte.empty() &&
          EmpreinteTamp(NomFich) == avant.empreinte && avant.reprise > 0) {
        // Every line before the first one not posted was, and none after: the run goes on there.
        const std::string suite =
            avant.reprise > avant.lignes
                ? "Toutes ses lignes ont été intégrées : il reste à terminer l'intégration."_cp
                : "Ses lignes 1 à "_cp + std::to_string(avant.reprise - 1) +
                      " ont été intégrées. L'intégration reprend à la ligne "_cp +
                      std::to_string(avant.reprise) + "."_cp;
        const std::string r = BoiteMessage(
            "Avertissement", "Reprise de l'Intégration"_cp,
            "L'intégration de ce fichier d'interface a été interrompue. "_cp + suite +
                " @Aucune ligne ne sera intégrée deux fois.@ Cliquez sur @ Ok@ pour reprendre, "
                "sur @ Annuler@ pour y renoncer."_cp,
            "Ok");
        if (r != "Ok") {
          NomFich.clear();
          continue;
        }
        p.reprise = avant.reprise;
        return true;
      }
      if (avant.interrompue && !avant.empreinte.empty() &&
          EmpreinteTamp(NomFich) == avant.empreinte && !IntegreEncore()) {
        NomFich.clear();
        continue;
      }
      if (!PasDejaIntegre(avant, NomFich, p)) {
        NomFich.clear();
        continue;
      }
      return true;
    }
  }
}

}  // namespace

IntegResultat IntegreTampEcran(CgData& d, const std::string& NomFich, const IntegParams& p) {
  KySaisie s;
  s.EffaceEcran(false);
  s.DimensionFeuille(20, 80);
  s.Titre("Vérification de Validité de TampCG.Dat Pour Compta K-Y"_cp);
  SuiviEcran suivi(s);
  struct Titres : IntegSuivi {
    SuiviEcran& e;
    KySaisie& s;
    bool integration = false;
    Titres(SuiviEcran& e, KySaisie& s) : e(e), s(s) {}
    void Ligne(Passe passe, std::int32_t n, std::int32_t N, const TampLigne& l) override {
      if (passe == Passe::Integration && !integration) {
        integration = true;
        s.EffaceEcran(false);
        s.Titre("INTEGRATION DANS LA COMPTA K-Y");
      }
      e.Ligne(passe, n, N, l);
    }
    void Complement(const std::string& t) override { e.Complement(t); }
    void Creation(const std::string& t) override { e.Creation(t); }
    void FinPasse(Passe passe) override { e.FinPasse(passe); }
  } titres(suivi, s);
  // The passes run between the notices of an updating program; the choice before and the
  // result after change nothing, so that a run left there leaves no rebuild mark.
  IntegResultat r;
  struct ArretSurFaute {};
  try {
    UpdateNotices notices;
    r = IntegreTamp(d, NomFich, p, titres);
    // Stopped on a fault of the files: the update is left as an interrupted one, so that the
    // rebuild mark stays.
    if (r.arretSurFaute) throw ArretSurFaute{};
  } catch (const ArretSurFaute&) {
  }
  return r;
}

void BilanIntegEcran(const IntegResultat& r) {
  KySaisie s;
  Bilan(s, r);
}

void IntegCKy(CgData& d, std::string& NomFich, const std::string& LJal, const std::string& LCol) {
  const IntegInterrompue avant = LitTraceInteg();
  if (!avant.refus.empty()) {
    BoiteMessage("Avertissement", "Trace d'Intégration Refusée"_cp, avant.MessageRefus(), "Ok");
  } else if (avant.interrompue) {
    BoiteMessage("Avertissement", "Intégration Interrompue"_cp, avant.Message(), "Ok");
  }
  IntegParams p;
  p.LJal = LJal.empty() ? "[]" : LJal;
  p.LCol = LCol.empty() ? "[]" : LCol;
  p.gestionAna = CgInterrupteurs().GestionAna;
  p.gestionBud = CgInterrupteurs().GestionBud;
  if (NomFich.empty()) {
    if (!Choix(d, NomFich, p, avant)) return;
  } else if (avant.interrompue && !avant.empreinte.empty() &&
             EmpreinteTamp(NomFich) == avant.empreinte) {
    // A file named by the caller that a run cut short had begun: it goes on where that run
    // stopped (the message above said so), with that run's parameters; otherwise it is posted
    // again from its first line only when the user says so.
    if (avant.reprise > 0) {
      if (!ReprendAvec(avant, p)) return;
      p.reprise = avant.reprise;
    } else if (!IntegreEncore()) {
      return;
    }
  } else if (!PasDejaIntegre(avant, NomFich, p)) {
    return;
  }

  BilanIntegEcran(IntegreTampEcran(d, NomFich, p));
}

}  // namespace ky

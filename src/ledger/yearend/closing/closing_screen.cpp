// The menu program ClotAn·: the closing date and the journal of the opening lines, the
// preparation with its progress, the question before anything changes, the switch, then the
// integration of the new exercise chained.
#include <chrono>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// A message box of the shared message library; "" when there is none to ask (nothing is then
// confirmed).
std::string Boite(const std::string& type, const std::string& texte, const std::string& focus) {
  return BoiteMessage(type, "Clôture Annuelle"_cp, texte, focus);
}

// The progress of the preparation: the account walked on the line three above the bottom, the
// journal copied on the next one, then in its place the line of the buffer checked. Drawn at
// most every 50 ms, and at the end of the check.
class SuiviEcranClot : public ClotSuivi {
 public:
  explicit SuiviEcranClot(KySaisie& s) : s_(s) {}
  void Compte(const std::string& ncpc, const std::string& nompc) override {
    compte_ = ncpc + " " + nompc;
    Peut();
  }
  void Journal(const std::string& codja, const std::string& nomja) override {
    journal_ = codja + " " + nomja;
    Peut();
  }
  void Ligne(Passe, std::int32_t n, std::int32_t N, const TampLigne&) override {
    journal_ = "Vérification Ligne No "_cp + std::to_string(n) + " / " + std::to_string(N);
    Peut();
  }
  void FinPasse(Passe) override { Montre(); }

 private:
  void Peut() {
    if (std::chrono::steady_clock::now() - dernier_ >= std::chrono::milliseconds(50)) Montre();
  }
  void Montre() {
    dernier_ = std::chrono::steady_clock::now();
    const std::int32_t n = s_.NbLigne();
    if (!compte_.empty()) s_.AfficheCentre(n - 3, "B", compte_, true);
    if (!journal_.empty()) s_.AfficheCentre(n - 2, "B", journal_, true);
    Display::Get().Refresh();
  }
  KySaisie& s_;
  std::chrono::steady_clock::time_point dernier_{};
  std::string compte_, journal_;
};

// Why a preparation was refused, on the screen, then a key.
void Refus(KySaisie& s, const ClotPreparation& r) {
  BracketListService bl;
  std::string bloc = "[]";
  bl.AdjQList(bloc, r.message.substr(0, 90));
  const std::vector<IntegErreur>& e = r.verification.erreurs;
  for (std::size_t i = 0; i < e.size() && i < 10; ++i) {
    if (!e[i].bloquante) continue;
    const std::string t = "* " + e[i].TexteEcran();
    bl.AdjQList(bloc, t.substr(0, 90));
  }
  if (!e.empty())
    bl.AdjQList(bloc, "Liste complète dans : "_cp + SystemFileService().CheminAnomalies());
  bl.AdjQList(bloc, "La Clôture est abandonnée : rien n'a été changé."_cp);
  s.EffaceLignes(4, static_cast<std::int16_t>(s.NbLigne()));
  s.AffPos(5, 1);
  s.AffBloc("B", bloc, "S", false, true, false);
  s.Attente();
}

}  // namespace

void ClotAn(CgData& d) {
  KyDec kd;
  KySaisie s;
  // A buffer that still holds entries (another program's, or a closing's opening lines) is never
  // replaced: it is integrated first.
  // Answered Annuler, the closing leaves with nothing done and nothing chained.
  if (EstCandidatTamp(CheminTampCG())) {
    if (IntegrerTampAvant("Clôture Annuelle"_cp, "la Clôture"_cp)) {
      kd.ProgAChainer() = "IntegCKy";
    }
    return;
  }
  HelpTopic aide("CLOTURE");
  kd.NCE() = "CLOTURE ANNUELLE DES COMPTES";
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs = "[[DATF,DATE DE CLOTURE,D],[CJ,CODE DU JOURNAL A NOUVEAU,A,6]]";
  s.Mates(champs);
  s.DimensionFeuille(20, 80);
  // Once the surface has its size: its bottom line is the one kept for this hint.
  s.MesBasEcran("B", "ALT + A Aide pour les Procédures de Clôture Annuelle"_cp);
  std::string DATF = kd.DateFinExer(), CJ = "OD", F, L;
  s.ConsDon("DATF", DATF);
  s.ConsDon("CJ", CJ);
  std::int16_t tr = 0;
  bool indications = true;  // the hints of the journal field; an error message stays instead
  for (int champ = 0; champ < 2;) {
    if (champ == 0) {
      s.MesSD("DATF", "N", "Fin de Mois");
      s.MesAD("DATF", "N", "Flèche ou Page en Haut : Retour au Menu"_cp);
      std::int32_t no = 0;
      s.SaiD("DATF", DATF, tr, no, "B");
      if (EstSortie(tr)) return;
      if (!NouvelExercice(DATF, F, L)) continue;
      s.MesSD("DATF", "B", "Nouvel Exercice du " + F + " Au " + L);
      champ = 1;
      indications = true;
      continue;
    }
    if (indications) {
      s.MesAD("CJ", "N", "F8 Consultation");
      s.MesSD("CJ", "N", "Journal d'OD à 1 Colonne (No 1 Obligatoire)"_cp);
    }
    s.Sai("CJ", CJ, tr, false, "[]", "B");
    if (EstAbandon(tr)) return;
    if (EstRetour(tr)) {
      champ = 0;
      continue;
    }
    if (tr == kd.F8()) {
      const std::string choisi = ChoixJa(d);
      if (choisi.empty()) continue;
      CJ = choisi;
      s.ConsDon("CJ", CJ);
    }
    indications = false;
    switch (VerifieJournalClot(d, CJ)) {
      case JournalClot::ColonneInconnue:
        s.MesSD("CJ", "B", "Colonne 1 Inconnue", true);
        break;
      case JournalClot::ColonneFixe:
        s.MesSD("CJ", "B", "Colonne 1 Non Libre : chaque ligne d'A Nouveau porte son compte", true);
        break;
      case JournalClot::Bon:
        s.MesSD("CJ", "N", "", true);
        champ = 2;
        break;
    }
  }

  SuiviEcranClot suivi(s);
  const ClotPreparation r = PrepareClotAn(d, {DATF, CJ}, suivi);
  if (r.etat != ClotPreparation::Prete) {
    Refus(s, r);
    return;
  }
  // A comma after the folder stays inside its bold piece: the lines of a box break only at
  // blanks, and a path that fills a line would leave the comma to begin the next one.
  const std::string question =
      "La Clôture de l'exercice au @"_cp + DATF +
      "@ remplace les mouvements, les libellés et les cumuls mensuels de l'entreprise par "
      "le nouvel exercice du "_cp +
      F + " au " + L + " : " + std::to_string(r.ouverture.lignes) + " ligne(s) d'A Nouveau et " +
      std::to_string(r.copie.lignes) +
      " mouvement(s) du nouvel exercice, à intégrer ensuite. Les fichiers de l'exercice clos "
      "seront conservés dans @"_cp +
      r.dossier +
      ",@ qu'aucun programme n'ouvre : imprimez d'abord ce qui doit être gardé (journaux, grand "
      "livre, balance, bilan), écrivez le FEC et faites une sauvegarde (F9). Cliquez sur @ Ok@ "
      "pour clôturer, sur @ Annuler@ pour abandonner."_cp;
  if (Boite("Avertissement", question, "Annuler") != "Ok") {
    AbandonneClotAn();
    Boite("Information", "La Clôture est abandonnée : rien n'a été changé."_cp, "Ok");
    return;
  }
  const std::string dossier = BasculeClotAn(d);
  Boite("Information",
        "Clôture terminée. Les fichiers de l'exercice clos sont conservés dans @"_cp + dossier +
            "@. L'Intégration des écritures du nouvel exercice va être lancée."_cp,
        "Ok");
  kd.ProgAChainer() = "IntegCKy";
}

}  // namespace ky

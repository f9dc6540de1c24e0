// The company choice screen: the user types a company code or name, then its password, and the
// company is taken for this workstation unless another one holds it. Up, Page Up and an abandon
// leave the screen from the first field (the shell then ends the run) and leave the password
// field back to the first field, without accepting what was typed.
#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const std::string kChamps = "[[CNE,CODE OU NOM DE L'ENTREPRISE,A,25],[MPE,MOT DE PASSE,A,4]]";

const std::string kInconnue = "Aucune Entreprise de ce Code ou de ce Nom - F8 Consultation";
const std::string kMotRefuse = "Mot de Passe Incorrect";

enum class Etape { Ecran, Choix, MotDePasse, Prise };

}  // namespace

void KyEnt::ChoixEnT() { ChoixEnT(*NouvelEcranSaisie()); }

void KyEnt::ChoixEnT(EcranEnt& e) {
  KyDec kd;
  HelpTopic aide("CHOIXENT");
  SystemFileService sf;
  std::string cne, mpe, refus;
  std::int16_t tr = 0;
  Etape etape = Etape::Ecran;

  for (;;) {
    switch (etape) {
      case Etape::Ecran:
        e.EffaceEcran();
        // At start-up the choice comes before the menu is read: no menu to name yet.
        e.Titre(kd.NomMenu().empty() ? std::string("CHOIX DE L'ENTREPRISE")
                                     : "CHOIX DE L'ENTREPRISE - Menu : " + kd.NomMenu());
        e.Mates(kChamps);
        cne = kd.NomEnt();  // the company whose values are held is proposed
        mpe.clear();
        etape = Etape::Choix;
        break;

      case Etape::Choix: {
        // The help under the field, or why the text typed last was refused.
        if (refus.empty()) {
          e.MesSR("CNE", "B", "F1 Entrée des Entreprises - F8 Choix par Consultation"_cp, false,
                  false);
        } else {
          e.MesSR("CNE", "I", refus, false, false);
        }
        e.Sai("CNE", cne, tr, "B");
        refus.clear();
        if (EstSortie(tr)) {
          kd.AbandonSaisie() = true;
          return;
        }
        if (tr == kd.F8()) {
          const std::string choisi = e.ConsEnt();
          if (choisi.empty()) break;
          cne = choisi;
          e.ConsDon("CNE", cne);
        } else if (tr == kd.F1()) {
          EntEnt(e);
          etape = Etape::Ecran;
          break;
        }
        const std::string texte(KyNbCh::FRD(cne));
        if (texte.size() < 2) break;
        // Two characters are first a code (in capitals), then a name as typed.
        bool trouve = false;
        const std::string code = CodeSaisi(texte);
        if (texte.size() == 2 && !code.empty()) trouve = sf.ExisteEnt(code);
        if (!trouve) trouve = sf.RechNomEnt(cne);
        if (!trouve) {
          refus = kInconnue;  // the text names no company, by code or by whole name
          break;
        }
        etape = Etape::MotDePasse;
        break;
      }

      case Etape::MotDePasse: {
        const std::string stored = kd.MPEntreprise();
        if (stored.empty()) {
          mpe.clear();
          etape = Etape::Prise;
          break;
        }
        // A password typed earlier on this screen that opens this company too is not asked again.
        if (!mpe.empty() && VerifMotDePasse(stored, mpe)) {
          etape = Etape::Prise;
          break;
        }
        for (;;) {
          e.SaisDon("MPE", mpe, tr, "I", "B");
          KyNbCh::MinMaj(mpe);
          if (EstSortie(tr)) {
            etape = Etape::Choix;
            break;
          }
          if (MotDePasseAccepte(stored, mpe)) {
            etape = Etape::Prise;
            break;
          }
          e.MesSR("MPE", "I", kMotRefuse, false, false);
        }
        e.MesSR("MPE", "B", "", false, false);
        break;
      }

      case Etape::Prise: {
        cne = kd.NomEnt();
        e.ConsDon("CNE", cne);
        const std::string code = kd.CodeEnt();
        // The take says when another program holds the company, and offers it back when that
        // program was of this computer and has stopped without releasing it.
        if (!Blocage(code, true)) {
          etape = Etape::Choix;
          break;
        }
        ent::RepriseReconstruction(code);
        ent::ProposeReconsIndex(code);
        return;
      }
    }
  }
}

}  // namespace ky

// The screen "ENTREE DES CODES ANALYTIQUES": one code at a time is looked up by its code text,
// then created, changed or deleted, until the user leaves the code field.
#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace cgana {
namespace {

// Built once on the first call. Each draw works on its own copy, because the list is passed on as
// a variable and this one is shared.
const std::string& Description() {
  static const std::string list =
      "[@COL1,[CACG,CODE ANALYTIQUE,A,30],[NACG,INTITULE ANALYTIQUE,A,40],"
      "[CAREG,CODE DE REGROUPEMENT,B],[CAM,PEUT ON MOUVEMENTER CE CODE,B]]";
  return list;
}

// Each turn of Execute draws a blank form, then Cycle reads a code, Recherche loads it, and
// Suppression or Champs acts on it. The record buffers in d_ are refilled by later reads, so what
// the screen needs is kept in the members.
class EcranAna {
 public:
  EcranAna(CgData& d, std::string& code) : d_(d), resultat_(code) {}

  // The caller's string is both the code first proposed and the result. It is emptied at once and
  // filled again only by a successful save, so a user who leaves without saving hands back an
  // empty string.
  void Execute() {
    UpdateNotices notices;
    code_ = resultat_;
    resultat_.clear();
    for (;;) {
      Dessine();
      if (Cycle() == Suite::Quitter) return;
    }
  }

 private:
  enum class Suite { NouvelEcran, Quitter };

  // Resets everything about the code on screen except code_ itself, which is how a deleted code is
  // still proposed on the next form.
  void Dessine() {
    KySaisie ks;
    libelle_.clear();
    interne_.clear();
    careg_ = "N";
    cam_.clear();
    membres_ = "[]";
    existe_ = mouvemente_ = false;
    ks.EffaceEcran(false);
    ks.Titre("ENTREE DES CODES ANALYTIQUES");
    std::string champs = Description();
    ks.Mates(champs);
    ks.MesSD("CACG", "B", "Suppression : Confirmez par F6");
    // The last saved record is read again rather than remembered, and its message is skipped if it
    // has since been deleted.
    if (dernier_ != 0) {
      std::string rec;
      RecordFileService().LireFichier(d_.NF(CgFile::Anal), dernier_, rec);
      if (!EstSupprime(rec)) {
        d_.FillFrom(CgFile::Anal, rec);
        ks.MesBasEcran("B", "Enregistrement Précédent "_cp + TrimEnd(d_.buf.CACG));
      }
    }
  }

  // The code looked up; its values shown when it exists.
  void Recherche(bool suppression) {
    KySaisie ks;
    existe_ = LectCAna(d_, code_, false);
    if (!existe_) {
      mouvemente_ = false;
      ks.MesAD("CACG", "B", "Création"_cp);
      return;
    }
    e_ = RecordFileService().LocFich(d_.NF(CgFile::Anal));
    libelle_ = TrimEnd(d_.buf.NACG);
    interne_ = d_.buf.CAICG;
    // Any stored value other than O counts as no regrouping, and any value other than N counts as
    // open to movements, so a blank CAM reads as O.
    careg_ = d_.buf.CAREG == "O" ? "O" : "N";
    cam_ = d_.buf.CAM == "N" ? "N" : "O";
    mouvemente_ = CodeMouvemente(d_, interne_);
    BracketListService listes;
    RecordFileService rf;
    membres_ = "[]";
    for (std::int32_t l : layout::RecordsByPrefix(d_.NBa(CgIndex::Anar), interne_)) {
      rf.LireEnr(d_.NF(CgFile::Anar), l);
      listes.AdjQList(membres_, TrimEnd(d_.buf.CACGMEMB));
    }
    ks.ConsDon("NACG", libelle_);
    ks.ConsDon("CAREG", careg_);
    ks.ConsDon("CAM", cam_);
    ks.MesAD("CACG", "I", suppression ? "SUPPRESSION" : "MODIFICATION");
  }

  // F6 on an existing code: true when it was deleted.
  bool Suppression() {
    KySaisie ks;
    KyDec kd;
    // An empty text means the deletion is allowed; otherwise it is the reason shown to the user.
    const std::string refus = SupAnaRefus(d_, interne_);
    if (!refus.empty()) {
      if (mouvemente_) {
        ks.MesAD("CACG", "B", refus);
      } else {
        ks.MesSD("CACG", "B", refus);
      }
      return false;
    }
    bool oui = false;
    std::int16_t tr = 0;
    ks.SaiLON(oui, tr, "B");
    // Both a yes and the Enter key are needed; a yes left by another key deletes nothing.
    if (tr != kd.CR() || !oui) return false;
    SupAna(d_, code_);
    // Forgets the last saved record, so the next form does not announce it as the previous one.
    dernier_ = 0;
    return true;
  }

  Suite Cycle() {
    KySaisie ks;
    KyDec kd;
    for (;;) {
      std::int16_t tr = 0;
      ks.Sai("CACG", code_, tr, false, "[]", "B");
      if (EstAbandon(tr) || tr == kd.FH()) return Suite::Quitter;
      if (tr == kd.PH()) continue;
      code_ = TrimStart(code_);
      if (TrimEnd(code_).empty()) return Suite::Quitter;
      code_ = TrimEnd(code_);
      const bool f6 = tr == kd.F6();
      Recherche(f6);
      // F6 on an unknown code has nothing to delete and goes on as a creation.
      if (f6 && existe_) {
        if (Suppression()) return Suite::NouvelEcran;  // the deleted code stays proposed
        continue;
      }
      ks.MesBasEcran("B", "Flèche et Page Haut Pour Remontée"_cp);
      switch (Champs()) {
        case Fin::Quitter:
          return Suite::Quitter;
        case Fin::Code:
          continue;
        case Fin::Enregistre:
          code_.clear();
          return Suite::NouvelEcran;
      }
    }
  }

  enum class Fin { Code, Enregistre, Quitter };

  // A small state machine: i is 0 for the title, 1 for the regrouping, 2 for the movement answer,
  // and beyond that the save. A break moves to the step just set, while continue asks the same
  // field again.
  Fin Champs() {
    KySaisie ks;
    KyDec kd;
    int i = 0;
    std::string avant;  // the regrouping answer before it was typed
    for (;;) {
      std::int16_t tr = 0;
      switch (i) {
        case 0:
          ks.Sai("NACG", libelle_, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Fin::Quitter;
          if (EstRetour(tr)) return Fin::Code;
          if (TrimEnd(libelle_).empty()) continue;
          i = 1;
          break;
        case 1:
          ks.MesSD("CAREG", "N", "OUI Regroupement d'autres Codes Analytiques");
          avant = careg_;
          ks.Sai("CAREG", careg_, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Fin::Quitter;
          if (tr == kd.PH()) return Fin::Code;
          if (tr == kd.FH()) {
            i = 0;
            break;
          }
          // A code that becomes a regrouping is proposed as not moved in entry, and the
          // other way round; an answer left as it was keeps the movement answer as it was.
          if (cam_.empty() || careg_ != avant) cam_ = careg_ == "O" ? "N" : "O";
          i = 2;
          break;
        case 2:
          ks.MesSD("CAM", "N", "NON Affectation Interdite en Saisie d'Ecritures");
          // The question is put only for a regrouping without movements. Otherwise O is forced: a
          // code with movements turned into a regrouping is first proposed N above, then set back
          // to O here.
          if (careg_ == "O" && !mouvemente_) {
            ks.Sai("CAM", cam_, tr, false, "[]", "B");
            if (EstAbandon(tr)) return Fin::Quitter;
            if (tr == kd.PH()) return Fin::Code;
            if (tr == kd.FH()) {
              i = 1;
              break;
            }
          } else {
            cam_ = "O";
            ks.ConsDon("CAM", cam_);
          }
          i = 3;
          break;
        default: {
          // A new code gets its internal code before the members are chosen, since the selection
          // below takes it as an argument.
          if (!existe_ && !AllocCIAna(d_, interne_)) {
            ks.MesBasEcran("B", "Plus de Code Interne Disponible : Création Impossible"_cp);
            return Fin::Code;
          }
          // A code that is no longer a regrouping is saved with an empty list, whatever members
          // were read for it.
          if (careg_ != "O") {
            membres_ = "[]";
          } else {
            SelectEntAna(d_, "Sélection du Regroupement de "_cp + code_, code_, interne_, membres_);
            // A regrouping is not saved without members: an empty selection leads back to the
            // regrouping question, where N can be answered.
            if (BracketListService().NbListe(membres_) == 0) {
              i = 1;
              break;
            }
          }
          std::int32_t e = 0;
          if (EnrAna(d_, code_, libelle_, careg_, cam_, membres_, &e) != 0) {
            ks.MesBasEcran("B", "Plus de Code Interne Disponible : Création Impossible"_cp);
            return Fin::Code;
          }
          dernier_ = e;
          // Fitted to the 30 characters of the key; a later save in the same session replaces it,
          // so the caller gets the last one.
          resultat_ = FitLeft(code_, kCode);
          return Fin::Enregistre;
        }
      }
    }
  }

  CgData& d_;
  // Refers to the caller's string, which must outlive this object.
  std::string& resultat_;
  std::string code_;
  std::int32_t dernier_ = 0;  // record saved last; 0 none
  // The code on screen.
  std::string libelle_, interne_, careg_, cam_, membres_;
  bool existe_ = false, mouvemente_ = false;
  std::int32_t e_ = 0;
};

}  // namespace
}  // namespace cgana

void EntAna(CgData& d, std::string& code) { cgana::EcranAna(d, code).Execute(); }

// Starts with no code proposed and drops the result, as no caller waits for it.
void EntAnaMenu(CgData& d) {
  std::string code;
  EntAna(d, code);
}

}  // namespace ky

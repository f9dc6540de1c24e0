// The column screen "DEFINITION DES COLONNES D'UN JOURNAL - Ecran Initial": one column of a
// journal after another, created, modified or deleted.
#include <array>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_column_formula.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/journals/cg_journals_internal.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using namespace cgjournals;

namespace {

// The names in this list are the handles that later display and entry calls use for each field, so
// a renamed field must change here and at those calls together. RD1 to RF3 are also built from a
// pair number, as "RD" plus k + 1.
const std::string& Description() {
  static const std::string list =
      "[[CODJAC,CODE JOURNAL,A,6],[NOCOL,NUMERO DE COLONNE,A,2,S1],[COLIB,COLONNE LIBRE,B],"
      "[NOMCOLIB,INTITULE,A,30,ML],[RD1,LIMITEE DE LA RACINE,A,10],[RF1,A LA RACINE,A,10,ML],"
      "[RD2,LIMITEE DE LA RACINE,A,10,S1],[RF2,A LA RACINE,A,10,ML],"
      "[RD3,LIMITEE DE LA RACINE,A,10,S1],[RF3,A LA RACINE,A,10,ML],"
      "[NCJAC,NUMERO DE COMPTE,A,10],[COLCENT,COLONNE CENTRALISEE,B],"
      "[SCOL,SENS HABITUEL DE LA COLONNE,A,1],[SOLD,SOLDE DE L'ECRITURE A PROPOSER,B,,ML],"
      "[SEV,SAISIE D'UNE DATE D'ECHEANCE/VALEUR,B],[LIBCOMPL,LIBELLES COMPLEMENTAIRES,B],"
      "[COLAUTO,COLONNE DE CONTREPARTIE AUTOMATIQUE,B],"
      "[COLETTRABLE,LETTRAGE IMMEDIAT DES COMPTES,B],"
      "[FORMT,FORMULE DE CALCUL DU MONTANT,A,50]]";
  return list;
}

const char* const kChoixCompte = "Choix : Racine de No & F7, Racine de Nom & F8";

// The help topic of the screen, the caller's put back however the screen is left.
class Aide {
 public:
  // The old topic is copied in the initializer, before the body overwrites it through the
  // reference that FAide() returns. Reversing the two would make the destructor put "JAC" back
  // instead of the caller's topic.
  explicit Aide(const char* sujet) : gardee_(KyDec().FAide()) { KyDec().FAide() = sujet; }
  ~Aide() { KyDec().FAide() = gardee_; }
  // A copy would restore the topic a second time, at the end of its own lifetime, so copying is
  // ruled out.
  Aide(const Aide&) = delete;
  Aide& operator=(const Aide&) = delete;

 private:
  std::string gardee_;
};

// Working values of the column on screen, apart from its number. The initial values are what a new
// column proposes: free ("O"), no ranges ("[]"), either sense ("L") and the other choices at "N".
// Assigning a fresh Colonne is how a new cycle starts.
struct Colonne {
  std::string COLIB = "O";
  std::string NOMCOLIB;
  std::string LBORNEJAC = "[]";
  std::string NCJAC;
  std::string COLCENT = "N";
  std::string SCOL = "L";
  std::string SOLD = "N";
  std::string SEV = "N";
  std::string LIBCOMPL = "N";
  std::string COLAUTO = "N";
  std::string COLETTRABLE = "N";
  std::string FORMT;
};

// The yes/no options after the sense, each with its help line (none for SOLD). The long help
// lines of this screen start under the labels, so that they fit a 100-column screen.
struct Option {
  const char* nom;
  // A pointer to member rather than a value, so that one shared table serves whichever Colonne is
  // being edited, read as v_.*o.valeur.
  std::string Colonne::*valeur;
  std::string aide;
};
// The array order is the order in which Champs asks the options, one index at a time. A new option
// needs its row here, its field in Colonne and in Description, and its lines in Recherche and
// Enregistre.
const std::array<Option, 5>& Options() {
  static const std::array<Option, 5> options = {{
      {"SOLD", &Colonne::SOLD, ""},
      {"SEV", &Colonne::SEV, "OUI Pour Analyse Compte Par Date (Ex Echéancier) et Autres."_cp},
      {"LIBCOMPL", &Colonne::LIBCOMPL, "OUI Plusieurs Lignes de Libellé - NON Un Seul Libellé"_cp},
      {"COLAUTO", &Colonne::COLAUTO, "OUI Solde de l'Ecriture Automatiquement Enregistré"_cp},
      {"COLETTRABLE", &Colonne::COLETTRABLE,
       "Faut-il systématiquement passer en Lettrage pour les cpts Lettrables"_cp},
  }};
  return options;
}

// A comma or a bracket is punctuation in the bracket lists. Inside a root it would split the
// stored ranges in the wrong places when LitPaires reads them back, so such a value is refused at
// entry.
bool ContientSeparateur(const std::string& v) {
  return v.find_first_of(",[]") != std::string::npos;
}

// What a step asks of its caller. Numero goes back to the column number and Fin leaves the screen.
// Enregistre from Champs means save, but from Bornes and CompteFixe it means just that the step is
// over, and their enArriere flag then tells which way to go.
enum class Suite { Numero, Enregistre, Fin };

// Runs the column screen for one journal. Execute loops over the number (SaisieNumero), the lookup
// (Recherche), then either a deletion or the fields (Champs) and the save (Enregistre). These
// steps pass their results through members: nocol_, then trouve_ and e_, then v_, so their order
// matters. Lookups go through the shared buffers of d_, which is why the column's values are
// copied into v_ before editing.
class EcranJac {
 public:
  EcranJac(CgData& d, const std::string& code, const std::string& nom, bool mouvements, bool engage)
      : d_(d), code_(code), nom_(nom), mouvements_(mouvements), engage_(engage) {}

  // The number given is offered as the first value and can be changed. The loop ends when
  // SaisieNumero returns false or when Champs returns Fin; in the latter case what was typed since
  // the last save is dropped.
  void Execute(const std::string& colonne) {
    Aide aide("JAC");
    nocol_ = TrimStart(colonne);
    bool nouvelle = true;
    for (;;) {
      // The values are reset and the screen redrawn at the start and after a save or a deletion.
      // Going back to the number skips this, so the screen is not cleared.
      if (nouvelle) {
        v_ = Colonne{};
        Dessine();
        nouvelle = false;
      }
      ks_.ConsDon("CODJAC", code_);
      ks_.MesAD("CODJAC", "N", nom_);
      std::int16_t tr = 0;
      if (!SaisieNumero(tr)) return;
      Recherche(tr == kd_.F6());
      // F6 deletes an existing column of a journal without movements. In the other cases the key
      // is treated like an ordinary entry and the fields follow, which agrees with the
      // MODIFICATION or Création label set by Recherche.
      if (tr == kd_.F6() && trouve_ && !mouvements_) {
        bool oui = false;
        std::int16_t t = 0;
        ks_.SaiLON(oui, t, "B");
        // Both a yes and the CR key are needed. Any other answer leaves the record alone and asks
        // for the number again.
        if (oui && t == kd_.CR()) {
          d_.Supprime(CgFile::Jac, e_);
          Engage();
          // Dessine rereads the record numbered precedent_. It is forgotten here because it may be
          // the very record just deleted.
          precedent_ = 0;
          nouvelle = true;
        }
        continue;
      }
      const Suite s = Champs();
      if (s == Suite::Fin) return;
      // Neither saved nor redrawn: the next pass asks for the number, and Recherche runs again
      // before the fields.
      if (s == Suite::Numero) continue;
      Enregistre();
      nouvelle = true;
    }
  }

 private:
  void Dessine() {
    ks_.EffaceEcran(false);
    ks_.Titre("DEFINITION DES COLONNES D'UN JOURNAL - Ecran Initial");
    std::string description = Description();
    ks_.Mates(description);
    ks_.MesBasEcran("B", "Aide : ALT+A");
    // Zero means nothing has been saved since the screen opened or since the last deletion. The
    // read replaces the column fields of d_.buf, which does no harm here because Recherche reads
    // the file again before they are used.
    if (precedent_ != 0) {
      RecordFileService().LireEnr(d_.NF(CgFile::Jac), precedent_);
      ks_.MesBasEcran("B", "Enregistrement Précédent "_cp + d_.buf.CODJAC + d_.buf.NOCOL);
    }
  }

  // The column number; false when the screen is left.
  bool SaisieNumero(std::int16_t& tr) {
    for (;;) {
      ks_.MesSD(
          "NOCOL", "B",
          mouvements_ ? "F8 Choix par Consultation" : "F6 Suppression - F8 Choix par Consultation");
      ks_.Sai("NOCOL", nocol_, tr, false, "[]", "B");
      KyNbCh::MinMaj(nocol_);
      BracketListService().NettList(nocol_);
      nocol_ = Trim(nocol_);
      // F8 is handled before the exit test, so pressing it on an empty number opens the choice
      // instead of leaving the screen. A choice made is turned into a CR, so the caller sees it as
      // a typed number; no choice asks again.
      if (tr == kd_.F8()) {
        const std::string c = ChoixColJa(d_, code_, nom_);
        if (c.empty()) continue;
        nocol_ = TrimStart(c);
        ks_.ConsDon("NOCOL", nocol_);
        tr = kd_.CR();
      }
      // An empty number leaves the screen just as an exit key does. Enregistre relies on this when
      // it has no next number to propose.
      if (EstSortie(tr) || nocol_.empty()) return false;
      if (ContientSeparateur(nocol_)) continue;
      return true;
    }
  }

  // Looks up the column typed and sets trouve_ and e_, on which the locking, the deletion and the
  // choice between replacing and creating depend. It must therefore run after each entry of the
  // number.
  void Recherche(bool f6) {
    // The key joins two fixed-width parts, the journal code and the column number. Both must be
    // brought to their field widths, or the lookup would miss a stored column.
    const std::string cle =
        FitLeft(code_, CgLargeur::CODJAC) + KyNbCh::FCD(nocol_, CgLargeur::NOCOL);
    KyBa().LectCle(d_.NBa(CgIndex::Jac), cle, d_.NF(CgFile::Jac), trouve_);
    e_ = trouve_ ? RecordFileService().LocFich(d_.NF(CgFile::Jac)) : 0;
    // A column may have fewer than three pairs, or none, so the range fields are emptied first.
    // Otherwise the roots of the column shown before would stay beside the new one.
    for (const char* f : {"RD1", "RF1", "RD2", "RF2", "RD3", "RF3"}) ks_.ConsDon(f, "");
    if (trouve_) {
      const CgBuffers& b = d_.buf;
      v_.COLIB = TrimEnd(b.COLIB);
      v_.NOMCOLIB = TrimEnd(b.NOMCOLIB);
      v_.LBORNEJAC = TrimEnd(b.LBORNESJAC);
      // A blank stored field becomes an empty list, so that the later code has a list to work on.
      if (v_.LBORNEJAC.empty()) v_.LBORNEJAC = "[]";
      v_.NCJAC = TrimEnd(b.NCJAC);
      v_.COLCENT = TrimEnd(b.COLCENT);
      v_.SCOL = TrimEnd(b.SCOL);
      v_.SOLD = TrimEnd(b.SOLD);
      v_.SEV = TrimEnd(b.SEV);
      v_.LIBCOMPL = TrimEnd(b.LIBCOMPL);
      v_.COLAUTO = TrimEnd(b.COLAUTO);
      v_.COLETTRABLE = TrimEnd(b.COLETTRABLE);
      v_.FORMT = TrimEnd(b.FORMT);
      ks_.ConsDon("COLIB", v_.COLIB);
      ks_.ConsDon("NOMCOLIB", v_.NOMCOLIB);
      ks_.ConsDon("NCJAC", v_.NCJAC);
      ks_.ConsDon("COLCENT", v_.COLCENT);
      ks_.ConsDon("SCOL", v_.SCOL);
      for (const Option& o : Options()) ks_.ConsDon(o.nom, v_.*o.valeur);
      ks_.ConsDon("FORMT", v_.FORMT);
      if (v_.COLIB == "O") {
        LitPaires();
        for (std::size_t k = 0; k < paires_.size(); ++k) {
          ks_.ConsDon("RD" + std::to_string(k + 1), paires_[k].first);
          ks_.ConsDon("RF" + std::to_string(k + 1), paires_[k].second);
        }
      }
      ks_.MesAD("NOCOL", "I", f6 && !mouvements_ ? "SUPPRESSION" : "MODIFICATION");
    } else {
      ks_.MesAD("NOCOL", "B", "Création"_cp);
    }
    NomCompte();
  }

  // Beside a fixed column's account, what typing it shows: its name, or why it cannot be
  // taken; nothing for a free column or no account.
  void NomCompte() {
    // Existing fixed columns alone get a text here. The empty message in the other cases wipes the
    // name left by an earlier column.
    if (!trouve_ || v_.COLIB == "O" || v_.NCJAC.empty()) {
      ks_.MesAD("NCJAC", "B", "");
      return;
    }
    bool trouve = false;
    KyBa().LectCle(d_.NBa(CgIndex::Pc), FitLeft(v_.NCJAC, CgLargeur::NCPC), d_.NF(CgFile::Pc),
                   trouve);
    if (!trouve) {
      ks_.MesAD("NCJAC", "N", "Inconnu");
    } else if (d_.buf.CPTIT == "O") {
      ks_.MesAD("NCJAC", "N", "Compte Titre");
    } else {
      ks_.MesAD("NCJAC", "B", d_.buf.NOMPC);
    }
  }

  // Splits v_.LBORNEJAC into paires_. With [[40,41],[60,65]], slot 0 gets 40 and 41, slot 1 gets
  // 60 and 65, and slot 2 stays empty. Pairs beyond the third are not read, and text that is not a
  // list leaves the three slots empty.
  void LitPaires() {
    BracketListService listes;
    paires_ = {};
    std::string l = v_.LBORNEJAC;
    if (!listes.EstListe(l)) return;
    for (std::size_t k = 0; k < paires_.size() && listes.NbListe(l) > 0; ++k) {
      std::string p = listes.PreList(l);
      // An element that is not itself a list is passed over, but k still advances, so its slot
      // stays empty.
      if (!listes.EstListe(p)) continue;
      paires_[k].first = listes.ProList(p, 1);
      paires_[k].second = listes.ProList(p, 2);
    }
  }

  // True for an existing column of a journal with movements. COLIB, NCJAC and COLCENT are then
  // displayed without being asked; the title, the ranges, the sense, the options and the formula
  // can still be changed.
  bool Verrouille() const { return trouve_ && mouvements_; }

  // The fields after the number. Each step names the next one.
  enum Etape { kColib, kNomColib, kBornes, kNcjac, kColcent, kScol, kOptions, kFormt };

  // A small state machine: each case asks one field, or one group, and sets etape to the next.
  // Leaving etape unchanged asks the same field again, which is how a refused value is handled. FH
  // steps back, PH returns to the column number, and F1 saves early from COLCENT onwards, up to
  // the options.
  Suite Champs() {
    Etape etape = kColib;
    std::size_t option = 0;
    // True when a field is reached by going back. A locked field has no entry to stop on, so
    // without this flag it would send the user straight forward again; with it, the move back ends
    // at the column number.
    bool enArriere = false;
    for (;;) {
      std::int16_t tr = 0;
      switch (etape) {
        case kColib: {
          ks_.MesSR("COLIB", "B",
                    "OUI Le No de Compte est variable dans cette Colonne - NON Compte Fixe");
          if (Verrouille()) {
            ks_.ConsDon("COLIB", v_.COLIB);
            if (enArriere) return Suite::Numero;
          } else {
            ks_.Sai("COLIB", v_.COLIB, tr, false, "[]", "B");
            if (EstAbandon(tr)) return Suite::Fin;
            if (EstRetour(tr)) return Suite::Numero;
          }
          enArriere = false;
          if (v_.COLIB == "O") {
            etape = kNomColib;
          } else {
            // A fixed column has neither title nor ranges, so those of a free column are dropped
            // as soon as the answer is no. The reverse is done after kBornes, where the account is
            // cleared.
            v_.NOMCOLIB.clear();
            ks_.ConsDon("NOMCOLIB", "");
            v_.LBORNEJAC = "[]";
            for (const char* f : {"RD1", "RF1", "RD2", "RF2", "RD3", "RF3"}) ks_.ConsDon(f, "");
            etape = kNcjac;
          }
          break;
        }
        case kNomColib:
          ks_.Sai("NOMCOLIB", v_.NOMCOLIB, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.FH()) {
            etape = kColib;
            enArriere = true;
          } else if (tr == kd_.PH()) {
            // An empty title matches none of these branches, so etape stays at kNomColib and the
            // title is asked again.
            return Suite::Numero;
          } else if (!TrimEnd(v_.NOMCOLIB).empty()) {
            etape = kBornes;
          }
          break;
        case kBornes: {
          // Bornes returns either Fin or Enregistre. The direction comes back in enArriere, which
          // kColib needs on a move back.
          const Suite s = Bornes(enArriere);
          if (s == Suite::Fin) return s;
          if (enArriere) {
            etape = kColib;
          } else {
            v_.NCJAC.clear();
            ks_.ConsDon("NCJAC", "");
            etape = kColcent;
          }
          break;
        }
        case kNcjac: {
          bool retourNumero = false;
          const Suite s = CompteFixe(enArriere, retourNumero);
          if (s == Suite::Fin) return s;
          if (retourNumero) return Suite::Numero;
          etape = enArriere ? kColib : kColcent;
          break;
        }
        case kColcent:
          ks_.MesBasEcran("B", "F1 Enregistrement - Aide : ALT+A");
          ks_.MesSR("COLCENT", "B",
                    "OUI Détail sur Journal, Total Mensuel sur le Compte - NON Détail Partout"_cp);
          if (Verrouille()) {
            ks_.ConsDon("COLCENT", v_.COLCENT);
            if (enArriere) return Suite::Numero;
            enArriere = false;
            etape = kScol;
            break;
          }
          ks_.Sai("COLCENT", v_.COLCENT, tr, false, "[]", "B");
          ks_.MesSR("COLCENT", "B", "");  // the help of both answers goes with the field
          if (EstAbandon(tr)) return Suite::Fin;
          enArriere = false;
          if (tr == kd_.FH()) {
            etape = kColib;
            enArriere = true;
          } else if (tr == kd_.PH()) {
            return Suite::Numero;
          } else if (tr == kd_.F1() && SensValide()) {
            return Suite::Enregistre;
          } else {
            etape = kScol;
          }
          break;
        case kScol: {
          ks_.MesSR("SCOL", "B",
                    "D (Débit) ou C (Crédit) Pour Sens le Plus Fréquent - L Indifférent"_cp);
          ks_.Sai("SCOL", v_.SCOL, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Suite::Fin;
          enArriere = false;
          if (tr == kd_.FH()) {
            etape = kColcent;
            // Needed when COLCENT is locked: its case then goes back to the number instead of
            // coming straight back here.
            enArriere = true;
            break;
          }
          if (tr == kd_.PH()) return Suite::Numero;
          KyNbCh::MinMaj(v_.SCOL);
          ks_.ConsDon("SCOL", v_.SCOL);
          // Tested before F1, so that F1 cannot save a sense other than D, C or L.
          if (!SensValide()) break;
          if (tr == kd_.F1()) return Suite::Enregistre;
          etape = kOptions;
          // The options start again from the first one, whatever index an earlier pass left.
          option = 0;
          break;
        }
        case kOptions: {
          const Option& o = Options()[option];
          if (!o.aide.empty()) ks_.MesSR(o.nom, "B", o.aide);
          ks_.Sai(o.nom, v_.*o.valeur, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.FH()) {
            if (option == 0) {
              etape = kScol;
            } else {
              --option;
            }
          } else if (tr == kd_.PH()) {
            return Suite::Numero;
          } else if (tr == kd_.F1()) {
            // The increment comes first: after the fifth option, index 4, option becomes 5, equals
            // the size, and the formula follows. Until then etape stays at kOptions and the next
            // index is asked.
            return Suite::Enregistre;
          } else if (++option == Options().size()) {
            etape = kFormt;
          }
          break;
        }
        case kFormt: {
          ks_.MesSD("FORMT", "B", "Expression Arithmétique pour calcul du Montant"_cp);
          ks_.Sai("FORMT", v_.FORMT, tr, false, "[]", "B");
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.FH()) {
            etape = kOptions;
            // The index was left at 5, one past the end, when the formula was reached. It must
            // return to 4 before kOptions reads the table again.
            option = Options().size() - 1;
            break;
          }
          if (tr == kd_.PH()) return Suite::Numero;
          // VerifFormule works on copies, so v_.FORMT stays exactly as typed. Only valide and
          // message are used here; the other results are ignored.
          std::string code = code_, formule = v_.FORMT, message, jetons;
          bool nombre = false, valide = false;
          VerifFormule(d_, code, formule, nombre, valide, message, jetons);
          if (!valide) {
            ks_.MotifRefus("Formule Refusée : "_cp + message);  // said while typed again
            break;
          }
          return Suite::Enregistre;
        }
      }
    }
  }

  bool SensValide() const { return v_.SCOL == "D" || v_.SCOL == "C" || v_.SCOL == "L"; }

  // The ranges of a free column. enArriere out: the user went back to COLIB.
  Suite Bornes(bool& enArriere) {
    LitPaires();
    ks_.MesSD("RD3", "B", kChoixCompte);
    // Editing is done on a copy. paires_ and v_.LBORNEJAC change when the whole list is accepted,
    // so going back to COLIB leaves the earlier ranges in force.
    std::array<std::pair<std::string, std::string>, 3> p = paires_;
    std::size_t k = 0;
    bool superieure = false;  // editing the upper root of pair k
    // How many leading pairs make up the list. It is set when a lower root is left empty or when
    // the third pair is complete.
    std::size_t gardees = 0;
    enArriere = false;
    for (;;) {
      const std::string rd = "RD" + std::to_string(k + 1);
      const std::string rf = "RF" + std::to_string(k + 1);
      std::string& val = superieure ? p[k].second : p[k].first;
      const std::string champ = superieure ? rf : rd;
      std::int16_t tr = 0;
      ks_.Sai(champ, val, tr, false, "[]", "B");
      if (EstAbandon(tr)) return Suite::Fin;
      val = TrimEnd(val);
      if (EstRetour(tr)) {
        // Going back moves from an upper root to its lower one, whichever return key is used. From
        // a lower root, FH goes to the lower root of the pair before, and another return key goes
        // to the first pair. From the very first root, the step hands control back.
        if (superieure) {
          superieure = false;
        } else if (k == 0) {
          enArriere = true;
          return Suite::Enregistre;
        } else if (tr == kd_.FH()) {
          --k;
        } else {
          k = 0;
        }
        continue;
      }
      if (tr == kd_.F7() || tr == kd_.F8()) {
        std::string racine = val;
        ks_.MemEcrSais();
        ChoixCptRacine(d_, tr == kd_.F7() ? "N" : "A", racine, "[]");
        ks_.ResEcrSais();
        // Nothing chosen: the same root is asked again with its value kept. A chosen root goes on
        // through the same checks as a typed one.
        if (racine.empty()) continue;
        val = TrimEnd(racine);
        ks_.ConsDon(champ, val);
      }
      if (ContientSeparateur(val)) {
        ks_.MesSD("RD3", "B", "Caractères , [ ] Interdits dans une Racine"_cp);
        continue;
      }
      if (!superieure) {
        // An empty lower root ends the list at the pairs before it. Left empty at RD1, it gives
        // gardees = 0, so the column is stored with "[]", no ranges.
        if (val.empty()) {
          gardees = k;
        } else {
          superieure = true;
          continue;
        }
      } else {
        // The upper root must not be below the lower one (an empty one always is).
        if (val.empty() || KyNbCh::InfChn(val, p[k].first)) {
          ks_.MotifRefus("Racine de Fin Incorrecte : Égale ou Après la Racine de Début "_cp +
                         p[k].first);
          continue;
        }
        superieure = false;
        // k runs from 0 to 2. After the third upper root it becomes 3, the loop stops asking, and
        // the three pairs are kept.
        if (++k < p.size()) continue;
        gardees = p.size();
      }
      // The list ends: the pairs kept, which must fit the stored field.
      std::vector<std::pair<std::string, std::string>> kept(p.begin(), p.begin() + gardees);
      std::string liste;
      // Nothing has been stored yet at this point. The entry starts again at RD1 with the typed
      // roots still in p, so they can be shortened.
      if (!ListeBornes(kept, liste)) {
        ks_.MesSD("RD3", "B", "Limites Trop Longues : 40 Caractères au Plus"_cp);
        k = 0;
        superieure = false;
        continue;
      }
      // Clears the pairs after the end of the list. If RD2 is emptied while RD3 still holds a
      // root, gardees is 1 and slots 1 and 2 are wiped, on screen too, so that what is shown
      // matches what is kept.
      for (std::size_t j = gardees; j < p.size(); ++j) {
        p[j] = {};
        ks_.ConsDon("RD" + std::to_string(j + 1), "");
        ks_.ConsDon("RF" + std::to_string(j + 1), "");
      }
      paires_ = p;
      v_.LBORNEJAC = liste;
      ks_.MesBasEcran("N", "");
      return Suite::Enregistre;
    }
  }

  // The account of a fixed column; retourNumero when the column number must be asked again.
  Suite CompteFixe(bool& enArriere, bool& retourNumero) {
    enArriere = false;
    // Goes round until the account exists and is not a title account. When the column is locked
    // nothing is asked, so each refusal below must return; a continue would loop forever on the
    // same account.
    for (;;) {
      ks_.MesSD("NCJAC", "B", kChoixCompte);
      if (!Verrouille()) {
        std::int16_t tr = 0;
        ks_.Sai("NCJAC", v_.NCJAC, tr, false, "[]", "B");
        if (EstAbandon(tr)) return Suite::Fin;
        if (tr == kd_.FH()) {
          enArriere = true;
          return Suite::Enregistre;
        }
        if (tr == kd_.PH()) {
          retourNumero = true;
          return Suite::Numero;
        }
        if (tr == kd_.F7() || tr == kd_.F8()) {
          std::string racine = v_.NCJAC;
          // The screen and its entry state are put aside while another screen runs over them, and
          // put back afterwards. The creation of an account below is framed in the same way.
          ks_.MemEcrSais();
          ChoixCptRacine(d_, tr == kd_.F7() ? "N" : "A", racine, "[]");
          ks_.ResEcrSais();
          if (racine.empty()) continue;
          v_.NCJAC = TrimEnd(racine);
          ks_.ConsDon("NCJAC", v_.NCJAC);
        }
      } else {
        ks_.ConsDon("NCJAC", v_.NCJAC);
      }
      bool trouve = false;
      KyBa().LectCle(d_.NBa(CgIndex::Pc), FitLeft(v_.NCJAC, CgLargeur::NCPC), d_.NF(CgFile::Pc),
                     trouve);
      if (!trouve) {
        if (Verrouille()) {
          // The account cannot be changed here: back to the column number.
          ks_.MesAD("NCJAC", "N", "Inconnu");
          retourNumero = true;
          return Suite::Numero;
        }
        ks_.MesSD("NCJAC", "I", "Inconnu, Voulez vous le Créer ? "_cp);
        bool oui = true;
        std::int16_t t = 0;
        ks_.SaiLON(oui, t, "B");
        if (EstAbandon(t)) return Suite::Fin;
        // The account is created from copies, and the loop then asks NCJAC again with the typed
        // number still in place. The lookup that follows decides whether the account now exists,
        // so a creation given up is refused like any unknown number.
        if (oui && !EstRetour(t)) {
          std::string num = TrimEnd(v_.NCJAC), nom;
          ks_.MemEcrSais();
          CgEcran().EntPC(num, nom, true);
          ks_.ResEcrSais();
        }
        continue;
      }
      if (d_.buf.CPTIT == "O") {
        ks_.MesAD("NCJAC", "N", "Compte Titre");
        if (Verrouille()) {
          retourNumero = true;
          return Suite::Numero;
        }
        continue;
      }
      ks_.MesAD("NCJAC", "B", d_.buf.NOMPC);
      return Suite::Enregistre;
    }
  }

  void Enregistre() {
    RecordFileService rf;
    if (trouve_) rf.LireEnr(d_.NF(CgFile::Jac), e_);
    // The buffer still holds values from earlier reads. Blanking it first keeps them out of the
    // record to be written.
    d_.Blank(CgFile::Jac);
    CgBuffers& b = d_.buf;
    b.CODJAC.Pose(code_);
    b.NOCOL = KyNbCh::FCD(nocol_, 2);
    b.COLIB.Pose(v_.COLIB);
    // The stored record is either free or fixed, never a mix: a free column gets its title and
    // ranges with no account, a fixed one gets its account with an empty title and "[]".
    b.NOMCOLIB.Pose(v_.COLIB == "O" ? v_.NOMCOLIB : "");
    b.LBORNESJAC.Pose(v_.COLIB == "O" ? v_.LBORNEJAC : "[]");
    b.NCJAC.Pose(v_.COLIB == "O" ? "" : v_.NCJAC);
    b.COLCENT.Pose(v_.COLCENT);
    b.SCOL.Pose(v_.SCOL);
    b.SOLD.Pose(v_.SOLD);
    b.SEV.Pose(v_.SEV);
    b.LIBCOMPL.Pose(v_.LIBCOMPL);
    b.COLAUTO.Pose(v_.COLAUTO);
    b.COLETTRABLE.Pose(v_.COLETTRABLE);
    b.FORMT.Pose(v_.FORMT);
    // Copied before the write, so that the next number is worked out from the one saved, whatever
    // the file calls do to the buffer.
    const std::string sauve = b.NOCOL;
    // A column that exists is replaced where it is: its key never goes missing.
    precedent_ = trouve_ ? d_.Modifie(CgFile::Jac, e_) : d_.Cree(CgFile::Jac);
    // On the disk, whole, before "Enregistrement Précédent" names it.
    Engage();
    std::string suivant;
    bool echec = false;
    KyNbCh::SucAlphaChn(sauve, suivant, echec);
    // Proposes the number after the one saved. If there is none, the field is left empty, and
    // validating it as it stands leaves the screen.
    nocol_ = echec ? std::string() : TrimStart(suivant);
  }

  // Each column saved or deleted is committed at once when the caller's update is the screen's
  // own (the journal screen from the menu); inside another updating program (the journal
  // entry), that program's commits take it, beside its own records.
  void Engage() const {
    if (engage_) RecordFileService::FlushWriteBack();
  }

  // Held by reference: the caller's CgData must outlive the screen, and its buffers are
  // overwritten by the lookups made here.
  CgData& d_;
  std::string code_, nom_;
  // Given by the caller and not checked again during the screen. It forbids deletion and, on an
  // existing column, locks the three fields named by Verrouille.
  bool mouvements_;
  bool engage_;
  KyDec kd_;
  KySaisie ks_;
  std::string nocol_;
  Colonne v_;
  std::array<std::pair<std::string, std::string>, 3> paires_{};
  bool trouve_ = false;
  // Record number of the column found, and 0 when trouve_ is false. Deletion and replacement use
  // it after testing trouve_.
  std::int32_t e_ = 0;
  std::int32_t precedent_ = 0;
};

}  // namespace

// Builds the stored form of the ranges, each pair becoming a small list inside the main one. On
// refusal it returns false and leaves liste untouched, so the caller keeps its previous value.
bool ListeBornes(const std::vector<std::pair<std::string, std::string>>& paires,
                 std::string& liste) {
  BracketListService listes;
  std::string l = "[]";
  for (const auto& [de, a] : paires) listes.AdjQList(l, listes.Crelist({TrimEnd(de), TrimEnd(a)}));
  // The fields accept roots of 10 characters, so three full pairs already make 60 before any
  // bracket or comma. The limit can therefore be reached with ordinary entries, and the caller
  // must handle false.
  if (l.size() > 40) return false;
  liste = l;
  return true;
}

// The screen object lives for this one call, so the previous record and the proposed number do not
// carry over to the next opening.
void EntJac(CgData& d, const std::string& code, const std::string& nom, const std::string& colonne,
            bool mouvements, bool engage) {
  EcranJac(d, code, nom, mouvements, engage).Execute(colonne);
}

}  // namespace ky

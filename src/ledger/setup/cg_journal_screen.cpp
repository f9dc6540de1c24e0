// The journal screen "CREATION DES JOURNAUX AUXILIAIRES": one journal after another, created,
// modified or deleted, its columns defined on the column screen; on leaving, the columns of codes
// that are not journals are deleted.
#include <optional>
#include <set>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/journals/cg_journals_internal.h"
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

using namespace cgjournals;

namespace {

// Runs the form that creates, modifies and deletes journals. Execute asks a code, Recherche loads
// the journal into v_ or marks it as new, Champs walks the fields as a small state machine, and
// Enregistre writes the record. The columns are separate records made by their own screen while
// the fields are still being asked, so they can exist before their journal does; that is why
// Orphelines runs on leaving. The buffers of CgData are shared by all these reads, so what must
// last is copied into the members of EcranJa.
const std::string& Description() {
  static const std::string list =
      "[[CODJA,CODE DU JOURNAL,A,6],[NOMJA,NOM DU JOURNAL,A,40],"
      "[VA,VENTILATION AUTOMATIQUE,B],[NBPIECES,NB DE NOS DE PIECE A SAISIR,N0,1],"
      "[LNPINC,NOS DE PIECE A INCREMENTER,A,7,ML],[NATDOCJA,NATURE DE DOCUMENT A SAISIR,B],"
      "[CODNATDOCJA,CODE DOCUMENT COURANT,A,6,ML],@COULB,"
      "[SAICOL,Entrée des Colonnes du Journal,B],@COULI,[LORDCOL,ORDRE DES COLONNES,A,60],"
      "[JALTRES,JOURNAL DE TRESORERIE,B],[DOUBLON,CONTROLE DES ECRITURES PASSEES 2 FOIS,B]]"_cp;
  return list;
}

// Sets the shared help code to "JA" while the screen runs and puts the former one back on
// destruction, so that an early exit or an exception restores it too.
class Aide {
 public:
  Aide() : gardee_(KyDec().FAide()) { KyDec().FAide() = "JA"; }
  ~Aide() { KyDec().FAide() = gardee_; }
  Aide(const Aide&) = delete;
  Aide& operator=(const Aide&) = delete;

 private:
  std::string gardee_;
};

// The values being typed, as text, with the defaults of a new journal. The two lists keep their
// brackets here, "[]" being the empty list, and lose them only for display. SAICOL is the answer
// to the column question and is not written to the record.
struct Journal {
  std::string NOMJA;
  std::string VA = "O";
  std::string NBPIECES = "1";
  std::string LNPINC = "[]";
  std::string NATDOCJA = "O";
  std::string CODNATDOCJA;
  std::string LORDCOL = "[]";
  std::string JALTRES = "O";
  std::string DOUBLON = "O";
  std::string SAICOL;
};

std::string SansCrochets(const std::string& liste) {
  std::string s = Trim(liste);
  // Only one outer pair goes: "[1,2]" gives "1,2" and "[]" gives an empty text. The size test also
  // keeps front() and back() away from an empty string, where they are undefined.
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

// Every column record of journal `code`, deleted with its key.
void SupprimeColonnes(CgData& d, const std::string& code) {
  // The range is evaluated once, before the first deletion, so the loop does not search an index
  // it is changing.
  for (std::int32_t e : Numeros(ListeColJa(d, code))) d.Supprime(CgFile::Jac, e);
}

// The column numbers of journal `code` without their leading blank, in column order.
std::string OrdreNormal(CgData& d, const std::string& code) {
  BracketListService listes;
  RecordFileService rf;
  std::string l = "[]";
  for (std::int32_t e : Numeros(ListeColJa(d, code))) {
    // Each read replaces the Jac buffers, which hold the last column of the journal once the loop
    // ends.
    rf.LireEnr(d.NF(CgFile::Jac), e);
    listes.AdjQList(l, Trim(d.buf.NOCOL));
  }
  return l;
}

std::string MessageNotation(std::int32_t position) {
  return "Erreur de notation au " +
         (position == 1 ? std::string("1er") : std::to_string(position) + "ème"_cp) +
         " Caractère"_cp;
}

// What follows a step. Code goes back to the journal code and Fin leaves the screen. Enregistre
// from Champs means that the record can be written, but from Nature and Colonnes it only means
// that the fields go on at the step they put in etape.
enum class Suite { Code, Enregistre, Fin };

class EcranJa {
 public:
  explicit EcranJa(CgData& d) : d_(d) {}

  void Execute(const std::string& code) {
    // The screen updates files: it runs between the notices of an updating program, its own
    // unless it was opened from one (the journal entry), whose notices then stand.
    seul_ = SystemFileService().NiveauMarque() == 0;
    // Declared at this level so that the notices stay open until the end of Execute, the deletions
    // of Orphelines included.
    std::optional<UpdateNotices> notices;
    if (seul_) notices.emplace();
    Aide aide;
    code_ = code;
    // True only when a blank form is wanted. After a return from the fields to the code it stays
    // false, so the values already typed remain in v_ and on the screen.
    bool nouveau = true;
    for (;;) {
      if (nouveau) {
        v_ = Journal{};
        Dessine();
        nouveau = false;
      }
      std::int16_t tr = 0;
      ks_.Sai("CODJA", code_, tr, false, "[]", "B");
      if (tr == kd_.F8()) {
        // The journal chosen in the list of journals.
        const std::string choisi = ChoixJa(d_);
        if (choisi.empty()) continue;
        code_ = TrimEnd(choisi);
        ks_.ConsDon("CODJA", code_);
        // A code picked in the list then goes through the same tests as a code typed and
        // validated.
        tr = kd_.CR();
      }
      // An empty code is a normal way out, like the up arrow. All the exits of the loop are
      // breaks, so that Orphelines still runs after them.
      if (EstAbandon(tr) || tr == kd_.FH() || TrimEnd(code_).empty()) break;
      if (tr == kd_.PH()) continue;
      const bool f6 = tr == kd_.F6();
      Recherche(f6);
      // Deletion is offered only for a journal that exists and has no entries.
      if (f6 && trouve_ && !mouvements_) {
        bool oui = false;
        std::int16_t t = 0;
        ks_.SaiLON(oui, t, "B");
        // Both the yes and the validating key are needed; otherwise the code is asked again with
        // the form left as it is.
        if (oui && t == kd_.CR()) {
          d_.Supprime(CgFile::Ja, e_);
          SupprimeColonnes(d_, code_);
          // Comes after the journal and its columns are both deleted, so that one commit takes the
          // two together.
          Engage();
          // The last journal saved may be the one just deleted, and Dessine would read its record
          // again.
          precedent_ = 0;
          nouveau = true;
        }
        continue;
      }
      const Suite s = Champs();
      if (s == Suite::Fin) break;
      if (s == Suite::Code) continue;
      Enregistre();
      code_.clear();
      nouveau = true;
    }
    Orphelines();
  }

 private:
  void Dessine() {
    ks_.EffaceEcran(false);
    ks_.Titre("CREATION DES JOURNAUX AUXILIAIRES");
    // Mates takes a list it may change, so it gets a copy and the static one stays whole for the
    // next journal.
    std::string description = Description();
    ks_.Mates(description);
    ks_.AfficheCentre(23, "B", "Aide : ALT+A");
    ks_.MesSD("CODJA", "B", "Suppression : Confirmez par F6");
    if (precedent_ != 0) {
      // Only the record number is kept, so the code is read again here. This replaces the Ja
      // buffers, which is why Dessine runs before Recherche and not between it and the use of its
      // values.
      RecordFileService().LireEnr(d_.NF(CgFile::Ja), precedent_);
      ks_.MesBasEcran("B", "Enregistrement Précédent "_cp + d_.buf.CODJA);
    }
  }

  void Recherche(bool f6) {
    // The key is the code brought to its full width, as the index holds it. When it is found, the
    // record is loaded into the buffers through the data channel.
    KyBa().LectCle(d_.NBa(CgIndex::Ja), FitLeft(code_, CgLargeur::CODJA), d_.NF(CgFile::Ja),
                   trouve_);
    // Asked right after the read, while the last record read on the Ja channel is still this
    // journal.
    e_ = trouve_ ? RecordFileService().LocFich(d_.NF(CgFile::Ja)) : 0;
    mouvements_ = trouve_ && JournalMouvemente(d_, code_);
    if (trouve_) {
      const CgBuffers& b = d_.buf;
      v_.NOMJA = TrimEnd(b.NOMJA);
      v_.VA = TrimEnd(b.VA);
      v_.NBPIECES = TrimEnd(b.NBPIECES);
      v_.LNPINC = Trim(b.LNPINC);
      v_.NATDOCJA = TrimEnd(b.NATDOCJA);
      v_.CODNATDOCJA = TrimEnd(b.CODNATDOCJA);
      v_.LORDCOL = Trim(b.LORDCOL);
      // Anything but "O", a blank field included, counts as "N".
      v_.JALTRES = TrimEnd(b.JALTRES) == "O" ? "O" : "N";
      v_.DOUBLON = TrimEnd(b.DOUBLON) == "O" ? "O" : "N";
      // A blank field becomes "[]", the only form of the empty list that the later comparisons
      // recognise.
      if (v_.LNPINC.empty()) v_.LNPINC = "[]";
      if (v_.LORDCOL.empty()) v_.LORDCOL = "[]";
      ks_.ConsDon("NOMJA", v_.NOMJA);
      ks_.ConsDon("VA", v_.VA);
      ks_.ConsDon("NBPIECES", v_.NBPIECES);
      ks_.ConsDon("LNPINC", SansCrochets(v_.LNPINC));
      ks_.ConsDon("NATDOCJA", v_.NATDOCJA);
      ks_.ConsDon("CODNATDOCJA", v_.CODNATDOCJA);
      ks_.ConsDon("LORDCOL", SansCrochets(v_.LORDCOL));
      ks_.ConsDon("JALTRES", v_.JALTRES);
      ks_.ConsDon("DOUBLON", v_.DOUBLON);
      v_.SAICOL = ListeColJa(d_, code_) == "[]" ? "O" : "N";
      ks_.ConsDon("SAICOL", v_.SAICOL);
      ks_.MesAD("CODJA", "I", f6 ? "SUPPRESSION" : "MODIFICATION");
    } else {
      ks_.MesAD("CODJA", "B", "Création"_cp);
    }
  }

  // The field to ask next. The order is the usual way forward, but some steps are skipped and the
  // up arrow does not always lead to the step just before: from kNatdoc it goes to kNbPieces.
  enum Etape {
    kNom,
    kVa,
    kNbPieces,
    kLnpinc,
    kNatdoc,
    kCodnat,
    kSaicol,
    kLordcol,
    kJaltres,
    kDoublon
  };

  // Asks field I from V; the key that ended it.
  std::int16_t Saisie(const char* I, std::string& V) {
    std::int16_t tr = 0;
    ks_.Sai(I, V, tr, false, "[]", "B");
    return tr;
  }

  // Each case asks one field, then chooses the next step; a break that leaves etape unchanged asks
  // the same field again, which is how a refused value is handled. An abandon gives Fin, Page Up
  // gives Code, and the only way to Enregistre is to validate the last field.
  Suite Champs() {
    ks_.MesBasEcran("B", "Flèche et Page Haut Pour Remontée"_cp);
    Etape etape = kNom;
    // True while an error message stands under LORDCOL: the next pass then neither writes the
    // normal order over it nor puts the normal order in place of an empty list.
    bool ordreAffiche = false;
    for (;;) {
      std::int16_t tr = 0;
      switch (etape) {
        case kNom:
          if (TrimEnd(v_.NOMJA).empty()) v_.NOMJA = TrimEnd(code_);
          tr = Saisie("NOMJA", v_.NOMJA);
          if (EstAbandon(tr)) return Suite::Fin;
          if (EstRetour(tr)) return Suite::Code;
          if (!TrimEnd(v_.NOMJA).empty()) etape = kVa;
          break;
        case kVa:
          // Under the label: right of it the help would run past a 100-column screen.
          ks_.MesSR("VA", "N",
                    "OUI : Date, Libellé et Nos de Pièce Identiques dans chaque Colonne"_cp);
          tr = Saisie("VA", v_.VA);
          ks_.MesSR("VA", "N", "");  // the help goes with its field
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          etape = tr == kd_.FH() ? kNom : kNbPieces;
          break;
        case kNbPieces: {
          tr = Saisie("NBPIECES", v_.NBPIECES);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          if (tr == kd_.FH()) {
            etape = kVa;
            break;
          }
          v_.NBPIECES = Trim(v_.NBPIECES);
          // Only 0, 1 or 2 gets past this point, and PiecesValides relies on it when it converts
          // the text to a number.
          if (v_.NBPIECES != "0" && v_.NBPIECES != "1" && v_.NBPIECES != "2") break;
          // With no piece number to enter there is nothing to increment: the list is emptied and
          // its field skipped.
          if (v_.NBPIECES == "0") {
            v_.LNPINC = "[]";
            ks_.ConsDon("LNPINC", "");
            etape = kNatdoc;
          } else {
            etape = kLnpinc;
          }
          break;
        }
        case kLnpinc: {
          std::string texte = SansCrochets(v_.LNPINC);
          // The proposal for an empty list is the number of pieces itself: "2" when two are
          // entered.
          if (texte.empty()) texte = v_.NBPIECES;
          tr = Saisie("LNPINC", texte);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          if (tr == kd_.FH()) {
            etape = kNbPieces;
            break;
          }
          const std::string liste = "[" + Trim(texte) + "]";
          // Kept before the checks, so that a refused list is shown again for correction instead
          // of being lost.
          v_.LNPINC = liste;
          if (!Notation("LNPINC", liste)) break;
          if (!PiecesValides(liste)) break;
          // The size includes the two brackets added above, which leaves five characters for what
          // is typed.
          if (liste.size() > 7) {
            ks_.MesSD("LNPINC", "B", "Liste Trop Longue : 7 Caractères au Plus"_cp);
            break;
          }
          etape = kNatdoc;
          break;
        }
        case kNatdoc:
          tr = Saisie("NATDOCJA", v_.NATDOCJA);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          if (tr == kd_.FH()) {
            etape = kNbPieces;
          } else if (v_.NATDOCJA == "O") {
            etape = kCodnat;
          } else {
            // A code typed earlier must not stay once the journal no longer asks for a document
            // nature.
            v_.CODNATDOCJA.clear();
            ks_.ConsDon("CODNATDOCJA", "");
            etape = kSaicol;
          }
          break;
        case kCodnat: {
          const Suite s = Nature(etape);
          // Here Enregistre only means that etape holds the next step, so the loop goes on.
          if (s != Suite::Enregistre) return s;
          break;
        }
        case kSaicol: {
          const Suite s = Colonnes(etape);
          if (s != Suite::Enregistre) return s;
          ordreAffiche = false;
          break;
        }
        case kLordcol: {
          // Read again at each pass, since the column screen may have added or deleted columns in
          // the meantime.
          const std::string normal = OrdreNormal(d_, code_);
          if (!ordreAffiche) {
            ks_.MesSD("LORDCOL", "B", "Ordre Normal " + SansCrochets(normal));  // as it is typed
            if (v_.LORDCOL == "[]") v_.LORDCOL = normal;
          }
          std::string texte = SansCrochets(v_.LORDCOL);
          tr = Saisie("LORDCOL", texte);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          if (tr == kd_.FH()) {
            etape = kNatdoc;
            ordreAffiche = false;
            break;
          }
          const std::string liste = "[" + Trim(texte) + "]";
          v_.LORDCOL = liste;
          if (!Notation("LORDCOL", liste)) {
            ordreAffiche = true;
            break;
          }
          ordreAffiche = false;
          // No message of its own: ordreAffiche is false here, so the next pass shows the normal
          // order again, which tells what is allowed.
          if (!OrdreValide(liste, normal)) break;
          // The brackets count: 58 typed characters make a list of 60 and pass, 59 make 61 and are
          // refused.
          if (liste.size() > 60) {
            ks_.MesSD("LORDCOL", "B", "Ordre Trop Long : 60 Caractères au Plus"_cp);
            ordreAffiche = true;
            break;
          }
          etape = kJaltres;
          break;
        }
        case kJaltres:
          tr = Saisie("JALTRES", v_.JALTRES);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          etape = tr == kd_.FH() ? kLordcol : kDoublon;
          break;
        case kDoublon:
          tr = Saisie("DOUBLON", v_.DOUBLON);
          if (EstAbandon(tr)) return Suite::Fin;
          if (tr == kd_.PH()) return Suite::Code;
          if (tr == kd_.FH()) {
            etape = kJaltres;
            break;
          }
          return Suite::Enregistre;
      }
    }
  }

  // The notation of a list typed in field I; the message under it when it is not a list.
  bool Notation(const char* I, const std::string& liste) {
    bool ok = false;
    const std::int32_t position = BracketListService().VerifList(liste, ok);
    if (!ok) {
      ks_.MesSD(I, "B", MessageNotation(position));
      return false;
    }
    // Removes the message of an earlier refusal, now that the list is well formed.
    ks_.MesSD(I, "B", "");
    return true;
  }

  // At most NBPIECES elements, each a whole number from 1 to NBPIECES.
  bool PiecesValides(const std::string& liste) {
    BracketListService listes;
    const std::int32_t n = std::stoi(v_.NBPIECES);
    if (listes.NbListe(liste) > n) return false;
    // PreList takes the first element off the list it is given, so the loop works on a copy and
    // ends when that copy is empty.
    std::string l = liste;
    while (listes.NbListe(l) > 0) {
      std::string x = listes.PreList(l);
      bool nombre = false;
      KyNbCh::VerNum(x, 0, nombre);
      if (!nombre || Trim(x).empty()) return false;
      const std::string t = Trim(x);
      // Three characters at most keep std::stoi within the range of an int. With NBPIECES at 2,
      // "[1,2]" passes, "[3]" fails on its value and "[1,2,1]" on its count.
      if (t.size() > 3 || t[0] == '-') return false;
      const int v = std::stoi(t);
      if (v < 1 || v > n) return false;
    }
    return true;
  }

  // Accepts a list no longer than the normal order whose elements all belong to it. With a normal
  // order of [1,2,3], [3,1] passes, so columns may be left out, and [4] is refused.
  bool OrdreValide(const std::string& liste, const std::string& normal) {
    BracketListService listes;
    if (listes.NbListe(liste) > listes.NbListe(normal)) return false;
    std::string l = liste;
    while (listes.NbListe(l) > 0) {
      if (!listes.DansList(normal, listes.PreList(l))) return false;
    }
    return true;
  }

  // The proposed document nature; etape moves on when it is accepted.
  Suite Nature(Etape& etape) {
    for (;;) {
      ks_.MesSR("CODNATDOCJA", "N", "");  // the question of a code typed before goes
      ks_.MesSD("CODNATDOCJA", "B", "F8 Choix par Consultation");
      std::int16_t tr = Saisie("CODNATDOCJA", v_.CODNATDOCJA);
      if (EstAbandon(tr)) return Suite::Fin;
      if (tr == kd_.PH()) return Suite::Code;
      if (tr == kd_.FH()) {
        // LNPINC was skipped when no piece number is entered, so the way back skips it too.
        etape = v_.NBPIECES == "0" ? kNatdoc : kLnpinc;
        return Suite::Enregistre;
      }
      // A code picked in the list goes on to the check below, like a typed one; an empty choice
      // asks the field again.
      if (tr == kd_.F8()) {
        std::string c;
        ChoixDocG(d_, c);
        if (c.empty()) continue;
        v_.CODNATDOCJA = TrimEnd(c);
        ks_.ConsDon("CODNATDOCJA", v_.CODNATDOCJA);
      }
      v_.CODNATDOCJA = TrimEnd(v_.CODNATDOCJA);
      // The code is optional: left empty, the journal has no proposed document and no lookup is
      // made.
      if (v_.CODNATDOCJA.empty()) {
        etape = kSaicol;
        return Suite::Enregistre;
      }
      bool trouve = false;
      KyBa().LectCle(d_.NBa(CgIndex::DOCG), FitLeft(v_.CODNATDOCJA, CgLargeur::CODOCG),
                     d_.NF(CgFile::DOCG), trouve);
      if (trouve) {
        ks_.MesSR("CODNATDOCJA", "N", "");
        ks_.MesSD("CODNATDOCJA", "N", d_.buf.NOMDOCG);
        etape = kSaicol;
        return Suite::Enregistre;
      }
      // Under the label, not beside the value: the answer after it stays inside 100 columns and
      // the screen never moves sideways.
      ks_.MesSR("CODNATDOCJA", "B", "Inconnu, Voulez vous le Créer ? "_cp);
      bool oui = true;
      std::int16_t t = 0;
      ks_.SaiLON(oui, t, "B");
      if (EstAbandon(t)) return Suite::Fin;
      if (oui && !EstRetour(t)) {
        // The creation screen works on a copy, so the code typed here stays in the field. The loop
        // then asks it again, and the lookup finds it if it was created.
        std::string c = v_.CODNATDOCJA;
        // The other screen draws over this form; the saved screen is put back after it.
        ks_.MemEcrSais();
        EntDocG(d_, c);
        ks_.ResEcrSais();
      }
    }
  }

  // The question of the columns and the column screen; etape moves on.
  Suite Colonnes(Etape& etape) {
    // A journal without columns is not asked the question: the column screen opens at once.
    if (ListeColJa(d_, code_) == "[]") {
      v_.SAICOL = "O";
      ks_.ConsDon("SAICOL", v_.SAICOL);
    } else {
      v_.SAICOL = "N";
      ks_.MesSD("SAICOL", "N", "OUI Pour : Créer, Ajouter, Modifier des Colonnes du Journal"_cp);
      const std::int16_t tr = Saisie("SAICOL", v_.SAICOL);
      if (EstAbandon(tr)) return Suite::Fin;
      if (tr == kd_.PH()) return Suite::Code;
      if (tr == kd_.FH()) {
        if (v_.NATDOCJA == "O") etape = kCodnat;
        return Suite::Enregistre;
      }
    }
    if (v_.SAICOL == "O") {
      // The column to open on: the first of the order loaded or typed for an existing journal, so
      // "[3,1,2]" opens on 3, and column 1 in the other cases. PreList shortens its list, hence
      // the copy.
      std::string premiere = "1";
      if (trouve_ && v_.LORDCOL != "[]") {
        std::string l = v_.LORDCOL;
        premiere = BracketListService().PreList(l);
      }
      ks_.MemEcrSais();
      EntJac(d_, code_, v_.NOMJA, premiere, mouvements_, seul_);
      ks_.ResEcrSais();
      // An abandon in the column screen also ends this one, through the shared flag.
      if (KyDec().AbandonSaisie()) return Suite::Fin;
    }
    // A journal cannot be saved without a column.
    etape = ListeColJa(d_, code_) == "[]" ? kNatdoc : kLordcol;
    return Suite::Enregistre;
  }

  void Enregistre() {
    RecordFileService rf;
    if (trouve_) rf.LireEnr(d_.NF(CgFile::Ja), e_);
    // The buffers may hold another record read since the search, so they are blanked and each
    // field is set again from v_.
    d_.Blank(CgFile::Ja);
    CgBuffers& b = d_.buf;
    b.CODJA.Pose(code_);
    b.NOMJA.Pose(v_.NOMJA);
    b.VA.Pose(v_.VA);
    b.NBPIECES.Pose(v_.NBPIECES);
    b.LNPINC.Pose(v_.LNPINC);
    b.LORDCOL.Pose(v_.LORDCOL);
    b.NATDOCJA.Pose(v_.NATDOCJA);
    // The code is written only with a nature of "O", whatever v_ still holds.
    b.CODNATDOCJA.Pose(v_.NATDOCJA == "O" ? v_.CODNATDOCJA : "");
    b.JALTRES.Pose(v_.JALTRES);
    b.DOUBLON.Pose(v_.DOUBLON);
    // A journal that exists is replaced where it is: its code never goes missing from the file.
    precedent_ = trouve_ ? d_.Modifie(CgFile::Ja, e_) : d_.Cree(CgFile::Ja);
    // The journal and its columns on the disk, whole, before "Enregistrement Précédent" names
    // it.
    Engage();
  }

  // The screen's own update is the only one running (from the menu): each journal saved or
  // deleted is committed at once. Opened from another updating program (the journal entry),
  // that program's commits take it, beside its own records.
  void Engage() const {
    if (seul_) RecordFileService::FlushWriteBack();
  }

  // The columns of codes that are not journals, deleted.
  void Orphelines() {
    KyBa ba;
    const std::int16_t nba = d_.NBa(CgIndex::Jac);
    std::set<std::string> codes;
    // Where the journal code lies inside a column key; the codes are read from the index alone,
    // without reading a column record.
    static const layout::Place journal = CgDesc(CgIndex::Jac).KeyPlace(CgPlace::CODJAC);
    std::string cle;
    std::int32_t n = 0;
    std::int16_t err = 0;
    // An empty index gives an error at once, and neither loop then has anything to do.
    ba.Prem(nba, cle, n, err);
    while (err == 0) {
      // The set keeps each code once however many columns it has. Nothing is deleted during the
      // walk, so the tree does not change while Suiv moves through it.
      codes.insert(journal.Of(cle));
      ba.Suiv(nba, cle, n, err);
    }
    for (const std::string& c : codes) {
      bool trouve = false;
      ba.LectCle(d_.NBa(CgIndex::Ja), c, 0, trouve);
      if (!trouve) SupprimeColonnes(d_, c);
    }
  }

  CgData& d_;
  KyDec kd_;
  KySaisie ks_;
  std::string code_;
  // Filled by Recherche when the journal exists, then changed by the fields; a code that is not
  // found keeps what was there.
  Journal v_;
  // Set by Recherche together with mouvements_ and e_; the three are valid only for the code last
  // searched.
  bool trouve_ = false;
  bool mouvements_ = false;
  std::int32_t e_ = 0;
  // Record number of the journal last saved, 0 when there is none to name at the bottom of the
  // form.
  std::int32_t precedent_ = 0;
  bool seul_ = false;
};

}  // namespace

bool JournalMouvemente(CgData& d, const std::string& code) {
  // The code is padded to its full width because the search is on the beginning of the key:
  // without the blanks, "AC" would also match the entries of "ACH".
  std::string cle = "O" + FitLeft(code, CgLargeur::CODJA);
  bool trouve = false, suivante = false;
  KyBa().RGenCle(d.NBa(CgIndex::Ecrit), cle, 0, trouve, suivante);
  return trouve;
}

// A new object for each call, so nothing remains of an earlier use of the screen.
void EntJa(CgData& d, const std::string& code) { EcranJa(d).Execute(code); }

}  // namespace ky

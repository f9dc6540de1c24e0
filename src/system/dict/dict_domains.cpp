// Definition domains: the entry screen of the Dom records (code, name, definition file) and
// their listing, each domain followed by the lines of its definition file "<FDD>.DOM". The
// definition files are read from the system files folder only, and a name that is not a plain
// file name (a path, a dot) is never opened: stored data cannot lead the listing elsewhere.
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// True when the operator wants out of the step, either by a back key in tr or by an abandon, which
// is read from the context and not from the key.
bool Quitte(std::int16_t tr) {
  KyDec kd;
  return EstRetour(tr) || kd.AbandonSaisie();
}

}  // namespace

// Trailing blanks are dropped first, because the stored name is padded to 8 characters. A name
// that is all blanks is refused, and so is a blank inside one. The length is not checked here.
bool NomDefinitionValide(const std::string& fdd) {
  const std::string t = TrimEnd(fdd);
  if (t.empty()) return false;
  for (char c : t) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Joins the parts without checking the name, so a caller must have NomDefinitionValide accept fdd
// before it opens the result.
std::string CheminDefinition(const std::string& fdd) {
  return KyDec().DirFichSyst() + TrimEnd(fdd) + ".DOM";
}

// Code is only the value proposed on each new screen and is never written back. TR carries the
// last key out, and ChampDomaine reads it to tell a return by a back key from one after which it
// looks the code up again. Saving or deleting does not leave: the screen starts afresh until the
// code is left blank, a back key is pressed on it, or the entry is abandoned.
void EntDomaine(std::string& Code, std::int16_t& TR) {
  KyDec kd;
  KySaisie ks;
  KyBa ba;
  RecordFileService rf;
  Dictionnaire& d = Dictionnaire::Get();
  std::int32_t E = 0;
  for (;;) {
    // Step 1: the screen.
    std::string nom, fichier;
    ks.EffaceEcran(false);
    ks.Titre("ENTREE DES DEFINITIONS DE DOMAINE - Ecran Initial");
    std::string champs =
        "[[CODOM,CODE DU DOMAINE DE DEFINITION,A,20],[NOMDOM,NOM DU DOMAINE,A,40],"
        "[FDD,NOM FICHIER DE DEFINITION (.DOM),A,8]]";
    ks.Mates(champs);
    ks.MesSD("CODOM", "B", "Suppression : Confirmez par F6", false);
    // E is the record saved on the previous screen, 0 on the first one or after a deletion. It is
    // read again so that its code can be recalled at the bottom.
    if (E != 0) {
      rf.LireEnr(d.NFDom, E);
      ks.MesBasEcran("B", "Enregistrement Précédent "_cp + TrimEnd(d.c.CODOM));
    }
    enum class Etape { Code, Nom, Fichier } etape = Etape::Code;
    std::string code;
    // F is the record being modified, and 0 means that the code is new. The deletion and the
    // choice between Modifie and Cree both rest on it.
    std::int32_t F = 0;
    bool suivante = false;
    while (!suivante) {
      switch (etape) {
        case Etape::Code: {
          code = Code;
          ks.Sai("CODOM", code, TR, false, "[]", "B");
          if (Quitte(TR) || TrimEnd(code).empty()) return;
          code = TrimEnd(code);
          bool trouve = false;
          // The key is padded to 20, the width with which CODOM is stored below.
          ba.LectCle(d.NBaDom, FitLeft(code, 20), d.NFDom, trouve);
          if (trouve) {
            F = rf.LocFich(d.NFDom);
            nom = TrimEnd(d.c.NOMDOM);
            fichier = TrimEnd(d.c.FDD);
            ks.ConsDon("NOMDOM", nom);
            ks.ConsDon("FDD", fichier);
            ks.MesAD("CODOM", "I", TR == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
          } else {
            // An earlier pass through this step may have found a record, and keeping its number
            // would turn this creation into a modification of it.
            F = 0;
            ks.MesAD("CODOM", "B", "Création"_cp);
          }
          // F6 on an unknown code has nothing to delete and goes on to the name as a creation.
          if (TR == kd.F6() && F != 0) {
            bool oui = false;
            ks.SaiLON(oui, TR, "B");
            if (kd.AbandonSaisie()) return;
            if (TR == kd.CR() && oui) {
              MajDictionnaire maj;
              d.Supprime(DictFile::Dom, F);
              // The record recalled at the bottom may be the one just deleted, so the next screen
              // must not read it.
              E = 0;
              suivante = true;
            }
            break;  // not confirmed: the code again
          }
          etape = Etape::Nom;
          break;
        }
        case Etape::Nom:
          ks.Sai("NOMDOM", nom, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          etape = EstRetour(TR) ? Etape::Code : Etape::Fichier;
          break;
        case Etape::Fichier:
          ks.Sai("FDD", fichier, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Nom;
          } else if (TR == kd.PH()) {
            // Page Up skips the name and returns to the code, where F-Home goes back one field
            // only. A file name that is not valid changes no step, so the same field is asked
            // again.
            etape = Etape::Code;
          } else if (NomDefinitionValide(fichier)) {
            MajDictionnaire maj;
            // The record buffer is filled only here, once all three fields are accepted, each
            // fitted to its width: 20, 40 and 8.
            d.c.CODOM = FitLeft(code, 20);
            d.c.NOMDOM = FitLeft(TrimEnd(nom), 40);
            d.c.FDD = FitLeft(TrimEnd(fichier), 8);
            E = F != 0 ? d.Modifie(DictFile::Dom, F) : d.Cree(DictFile::Dom);
            suivante = true;
          }
          break;
      }
    }
  }
}

// Walks the domains in the order of their index. With no domain at all it returns before the
// report is opened, so no empty listing comes out.
void EdtDomaine() {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  RecordFileService rf;
  Dictionnaire& d = Dictionnaire::Get();
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBaDom, d.NFDom, trouve, cle);
  if (!trouve) return;
  kd.NCE() = "EDITION DES DOMAINES DE DEFINITION";
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", false);
  imp.CadrEdt(
      "[PS,1,[[CODOM,CODE DOMAINE,A,40,G,[A,E]],[NOMDOM,NOM ET DEFINITION DU DOMAINE,A,80,G,[A]],"
      "[FDD,FICHIER,A,20,G,[A,E]]],[]]");
  // An abandon right after the frame still closes the report.
  if (!kd.Abandon()) {
    for (; trouve; ba.SuivCle(d.NBaDom, d.NFDom, trouve, cle)) {
      const std::string nom = TrimEnd(d.c.FDD) + ".DOM";
      imp.ACol("CODOM", KyNbCh::AsciiAnsi(d.c.CODOM));
      imp.ACol("NOMDOM", KyNbCh::AsciiAnsi(d.c.NOMDOM));
      imp.ACol("FDD", KyNbCh::AsciiAnsi(nom));
      imp.Elc();
      imp.Lvt(1);
      const std::string chemin = CheminDefinition(d.c.FDD);
      // The name is tested before the disk is touched, and the && keeps a refused name from
      // reaching even the existence test.
      if (NomDefinitionValide(d.c.FDD) && rf.ExisteFichier(chemin)) {
        const std::int16_t nf = rf.OuvSeqI(chemin);
        while (!rf.FinFichSeq(nf)) {
          std::string ligne;
          rf.LireFichSeq(nf, ligne);
          // The definition lines go under the domain's name in the same column, as read, without
          // the conversion applied to the record's fields.
          imp.ACol("NOMDOM", ligne);
          imp.Elc();
        }
        rf.CloDonnee(nf);
      } else {
        // A refused name and a missing file give the same mark, and the listing goes on with the
        // next domain.
        imp.ACol("FDD", "Inconnu", "@", true);
        imp.Elc();
      }
      imp.Lvt(2);
    }
    imp.EdtFinCadre("[]", true);
  }
  imp.CloEdt(false);
}

}  // namespace ky

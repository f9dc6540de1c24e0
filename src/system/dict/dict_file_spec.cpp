// The file description program: the file screen (name, per-company flag, record length), the
// field-line screen, the save of the whole description inside the update mark, then the
// sequence B-tree tables, chainings, generated declarations and the print of the file's
// description. The declarations come from the system class by name; a build without them
// says so.
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

// Blank text, more than five characters or a character other than a digit gives -1, so std::stoi
// gets nothing it could throw on. "120  " gives 120 and "12 4" gives -1, which the length loop of
// EntFic then refuses.
int Valeur(const std::string& s) {
  const std::string t = TrimEnd(s);
  if (t.empty() || t.size() > 5) return -1;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stoi(t);
}

// The message box of the context is used when there is one, otherwise a local KyMessage. Both are
// called by member name with the same five arguments.
void Message(const std::string& g, const std::string& t, const std::string& m) {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  CallByNameV(box, "Message",
              {Value(g), Value(t), Value(m), Value(std::string()), Value(std::int64_t{0})});
}

// The generated declarations of a file, from the system class when it has them.
void Declarations(const std::string& nomfic) {
  KyDec kd;
  const std::string& membre = "DéclarationFichier"_cp;
  if (kd.DllS() && kd.DllS()->HasMember(membre)) {
    CallByNameV(kd.DllS(), membre, {Value(nomfic)});
    return;
  }
  Message("Information", "Programme Absent dans S",
          "Génération des Déclarations du Fichier "_cp + TrimEnd(nomfic));
}

// Tells EntFic what to do with the name field on its next pass: NomGarde leaves the name typed
// there, NouvellePasse makes it start again with an empty name and the flag at "O".
enum class Issue { NomGarde, NouvellePasse };

// The sequence after a save, from step `depuis` (1 trees, 2 chainings, 3 declarations, 4 print).
Issue Sequence(int depuis) {
  // The steps run forward from the one asked for, and each sets the next in etape. The one way
  // back is from the chainings to the trees.
  KyDec kd;
  KySaisie ks;
  Dictionnaire& d = Dictionnaire::Get();
  int etape = depuis;
  std::int16_t TR = 0;
  for (;;) {
    // Tested before each step because the declarations step makes no test of its own: an abandon
    // during it is caught here, before the print question appears.
    if (kd.AbandonSaisie()) return Issue::NomGarde;
    switch (etape) {
      case 1:
        EntBa(TR);
        if (EstRetour(TR) || kd.AbandonSaisie()) return Issue::NomGarde;
        etape = 2;
        break;
      case 2:
        EntChain(TR);
        if (kd.AbandonSaisie() || TR == kd.PH()) return Issue::NomGarde;
        // The FH key goes back to the trees. Another key that is neither PH nor an abandon goes on
        // to the declarations.
        etape = TR == kd.FH() ? 1 : 3;
        break;
      case 3:
        Declarations(d.c.NOMFIC);
        etape = 4;
        break;
      case 4: {
        const std::string nomfic = d.c.NOMFIC;
        ks.DimensionFeuille(3, 40);
        ks.EffaceEcran(false);
        ks.Titre("CHOIX EDITION DU FICHIER " + nomfic);
        ks.Aff("I", "EDITION DES SPECIFICATIONS DU FICHIER");
        bool oui = true;
        ks.SaiLON(oui, TR, "B");
        if (kd.AbandonSaisie() || EstRetour(TR)) return Issue::NomGarde;
        if (oui) {
          // EdtFic prints the file whose record is in the shared fields, so that record is read
          // again by name just before. The argument true makes EdtFic open and close a report of
          // its own.
          d.LitFic(TrimEnd(nomfic));
          EdtFic(true);
        }
        return Issue::NouvellePasse;
      }
    }
  }
}

}  // namespace

MajDictionnaire::MajDictionnaire() {
  // The journal folder is set when the mark level is exactly 1. At another level the constructor
  // leaves the folder as it stands.
  if (SystemFileService().NiveauMarque() != 1) return;
  std::string dossier, nom;
  SplitPath(RecordFileService().CheminFichier(Dictionnaire::Get().NFFic), dossier, nom);
  DossierJournalMaj(dossier);
}

// F is the record to rewrite, or 0 to create one, and the record's number is returned. The stored
// lines are not compared with the table: they are freed and chained again from it, so t must hold
// the complete description before the call.
std::int32_t EcritSpecification(const std::string& nom, const std::string& dfe,
                                const std::string& longenr, std::int32_t F, TableLignes& t) {
  Dictionnaire& d = Dictionnaire::Get();
  RecordFileService rf;
  ChainService cs;
  MajDictionnaire maj;
  // The record read (the current one of its channel, the lines' header) frees its lines.
  if (F != 0) {
    // The read comes before the new values are set, for two reasons: SupChaine needs the stored
    // ends of the chain, and a later read would overwrite the name, length and flag typed by the
    // user.
    rf.LireEnr(d.NFFic, F);
    cs.SupChaine(d.NFLfic, d.c.PremLfic, d.c.DernLfic, d.c.LfAr, d.c.LfAv);
  }
  d.c.NOMFIC = FitLeft(nom, 6);
  d.c.LONGENR = FitLeft(longenr, 5);
  d.c.DFE = FitLeft(dfe, 1);
  // The ends are emptied before the header is written, so the record no longer points at the freed
  // lines and the first AdjChaine starts a new chain.
  ChainService::RazPtrChaine(d.c.PremLfic);
  ChainService::RazPtrChaine(d.c.DernLfic);
  const std::int32_t E = F != 0 ? d.Modifie(DictFile::Fic, F) : d.Cree(DictFile::Fic);
  // Each turn loads one table line into the shared Lfic fields, then chains it. Going from 1
  // upwards hands the lines over in the order of the table, on which the field positions depend.
  for (int n = 1; n <= t.NbLignes; ++n) {
    t.LigneVersLfic(n);
    cs.AdjChaine(d.NFLfic, d.c.PremLfic, d.c.DernLfic, d.c.LfAr, d.c.LfAv);
  }
  return E;
}

void SupprimeSpecification(std::int32_t F) {
  Dictionnaire& d = Dictionnaire::Get();
  RecordFileService rf;
  MajDictionnaire maj;
  // The lines go before the header, because the ends of their chain are known from the header
  // record alone.
  rf.LireEnr(d.NFFic, F);
  ChainService().SupChaine(d.NFLfic, d.c.PremLfic, d.c.DernLfic, d.c.LfAr, d.c.LfAv);
  d.Supprime(DictFile::Fic, F);
}

// Three loops are nested: a pass over the whole screen, the name field, then the field lines with
// the record length. The table, flag and length are declared outside them, so they outlive a pass
// and can be taken up for the next file.
void EntFic() {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  Dictionnaire& d = Dictionnaire::Get();
  TableLignes table;
  int totalDefaut = 30;
  std::string nom, dfe = "O", longenr;
  std::int32_t dernier = 0;
  bool nouvelle = true;
  for (;;) {
    if (nouvelle) {
      nom.clear();
      dfe = "O";
      nouvelle = false;
    }
    ks.EffaceEcran(false);
    ks.Titre("ENTREE DE SPECIFICATIONS DE TYPE FICHIER");
    std::string champs =
        "[[NOMFIC,NOM DU FICHIER,A,6],[DFE,DEPENDANCE PAR ENTREPRISE,B],"
        "[LONGENR,LONGUEUR DE L'ENREGISTREMENT,N0,5]]";
    ks.Mates(champs);
    ks.MesSD("NOMFIC", "B", "Suppression : Confirmez par F6", false);
    // A save sets dernier to its record number and a deletion puts it back to 0, so the number of
    // a removed record is not read here.
    if (dernier != 0) {
      rf.LireEnr(d.NFFic, dernier);
      ks.MesBasEcran("B", "Enregistrement Précédent "_cp + d.c.NOMFIC);
    }
    std::int16_t TR = 0;
    // The name, until a sound one.
    std::int32_t F = 0;
    bool passe = true;
    while (passe) {
      ks.Sai("NOMFIC", nom, TR, false, "[]", "B");
      nom = TrimEnd(nom);
      if (kd.AbandonSaisie() || nom.empty() || EstRetour(TR)) return;
      if (!NomFichierValide(nom)) continue;
      // F decides the rest of the pass: a record number means modification or deletion, 0 means
      // creation.
      F = d.LitFic(nom) ? rf.LocFich(d.NFFic) : 0;
      if (F != 0) {
        dfe = d.c.DFE == "O" ? "O" : "N";
        longenr = TrimEnd(d.c.LONGENR);
        ks.ConsDon("DFE", dfe);
        ks.ConsDon("LONGENR", longenr);
        ks.MesAD("NOMFIC", "I", TR == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
        // F6 on the name of a described file asks for its deletion. It takes both a yes and the CR
        // key; another answer goes back to the name field with the name kept.
        if (TR == kd.F6()) {
          bool oui = false;
          ks.SaiLON(oui, TR, "B");
          if (kd.AbandonSaisie()) return;
          if (TR != kd.CR() || !oui) continue;
          SupprimeSpecification(F);
          dernier = 0;
          nouvelle = true;
          passe = false;
          continue;
        }
      } else {
        ks.MesAD("NOMFIC", "B", "Création"_cp);
      }
      std::string options =
          F != 0 ? "[A la Rubrique DEPENDANCE Options :,- F2 : Aller à la Saisie des B-Arbres,"
                   "- F3 : Aller à la Saisie des Chainage,- F4 : Aller à la Génération des "
                   "Déclarations de "_cp +
                       nom + ",- F5 : Aller à l'Edition du Fichier]"_cp
                 : "[A la Rubrique DEPENDANCE Options :,- F1 : Conserver les Derniers Champs]"_cp;
      ks.AffPos(ks.NbLigne() - 2, 1);
      ks.AffBloc("N", options, "S", true, true, false);
      // The per-company flag.
      ks.Sai("DFE", dfe, TR, false, "[]", "B");
      if (kd.AbandonSaisie()) return;
      if (EstRetour(TR)) continue;
      dfe = dfe == "O" ? "O" : "N";
      // The offset turns the key into a step of Sequence: F2 gives 1 (trees), F3 gives 2, F4 gives
      // 3 and F5 gives 4. This relies on the four key codes being consecutive. The flag just typed
      // is not saved on this path.
      if (F != 0 && TR >= kd.F2() && TR <= kd.F5()) {
        d.LitFic(nom);
        if (Sequence(TR - kd.F2() + 1) == Issue::NouvellePasse) nouvelle = true;
        passe = false;
        continue;
      }
      // F1 keeps the lines left in the table by the previous file. Without it the table is
      // emptied, then filled from the stored description if there is one.
      if (TR != kd.F1()) table.NbLignes = 0;
      if (F != 0) {
        // ChargeLignes starts from the chain head in the shared fields, so the file's record must
        // be the one read last.
        d.LitFic(nom);
        if (TR != kd.F1()) table.ChargeLignes();
      }
      // The field lines, then the record length, until the save.
      bool enregistre = false;
      for (;;) {
        ks.MemEcrSais();
        if (!EcranLignes(table, nom, totalDefaut)) {
          ks.ResEcrSais();
          break;
        }
        ks.ResEcrSais();
        const std::int32_t P = table.CalFinLigne(table.NbLignes);
        const std::int32_t propose = LongueurProposee(P);
        // A creation gets the proposed length after each visit to the lines. For an existing file
        // the stored length stands while it covers the lines: with P = 130, a stored 200 is kept
        // and a stored 120 is replaced.
        if (F == 0 || Valeur(longenr) < P) longenr = std::to_string(propose);
        ks.MesSD("LONGENR", "N", "Longueur Réelle"_cp + " " + std::to_string(P), false);
        bool retour = false;
        for (;;) {
          ks.Sai("LONGENR", longenr, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (EstRetour(TR)) {
            retour = true;
            break;
          }
          longenr = TrimEnd(longenr);
          // The length must cover the lines and be at least 1: with no lines P is 0, and "0" is
          // still refused. Unreadable text counts as -1 and is asked again.
          if (Valeur(longenr) >= P && Valeur(longenr) >= 1) break;
        }
        // Back to the line screen, with the lines still in the table and nothing written yet.
        if (retour) continue;
        dernier = EcritSpecification(nom, dfe, longenr, F, table);
        enregistre = true;
        break;
      }
      if (kd.AbandonSaisie()) return;
      if (!enregistre) continue;  // back to the name field
      if (Sequence(1) == Issue::NouvellePasse) nouvelle = true;
      passe = false;
    }
  }
}

}  // namespace ky

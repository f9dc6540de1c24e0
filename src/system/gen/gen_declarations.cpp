// The file declarations generator: from the dictionary's description of one data file, the
// text that declares and opens the file, its B-trees and its chainings, its two record codecs
// and its public variables, in the applications' own language.
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Turns the dictionary's description of one data file into an opening procedure for the file, its
// trees and its chainings, a pair of procedures that read and write a record, and one Public line.
// DeclarationFichier empties the text, then calls the other generators in that order. They share
// the dictionary's current record, which LitFic fills and Champs and Arbres rely on, so each
// generator loads its own file first. The lines go to the single TexteGenere, where the column of
// a line depends on the lines before it.
std::string FRD(std::string_view s) { return std::string(KyNbCh::FRD(s)); }
const std::string Q = "\"";

// Reads the Fic record of `nom`; a file the dictionary does not describe stops the generation.
void LitFic(const std::string& nom, const std::string& origine) {
  if (!Dictionnaire::Get().LitFic(FRD(nom))) {
    throw ArretGeneration("@ " + nom + "@ Inconnu ", origine);
  }
}

// The field lines of the Fic record read last, in chain order, each read into the variables.
std::vector<std::pair<std::string, int>> Champs() {
  Dictionnaire& d = Dictionnaire::Get();
  std::vector<std::pair<std::string, int>> out;
  // No line is left out by type: the codecs add up these widths to place the fields, so a missing
  // line would shift those after it.
  for (const DictLigne& l : d.Lignes()) out.emplace_back(l.variable, l.longueur);
  return out;
}

// Works on NOMFIC of the current record, so a LitFic of the wanted file must come first.
std::vector<DictArbre> Arbres() {
  Dictionnaire& d = Dictionnaire::Get();
  return d.Arbres(d.c.NOMFIC);
}

}  // namespace

void DeclarationOuvFich_BArbre(const std::string& NomFic) {
  TexteGenere& g = TexteGenere::Get();
  Dictionnaire& d = Dictionnaire::Get();
  KyDec kd;
  g.GenRem("Ouverture Fichier et B-Arbres " + kd.NomApp(), -1, "");
  LitFic(NomFic, "DéclarationOuvFich_BArbre"_cp);
  const std::string nom = FRD(d.c.NOMFIC);
  // Only "O" gives True; the same flag goes into the Donnee call and the B_Arbre calls.
  const std::string F = d.c.DFE == "O" ? "True" : "False";
  g.GenRem(nom + ".dat", -1, "");
  g.GenRem("Ouverture du Fichier " + nom + ".dat", -1, "");
  g.GenInst("Call Donnee(" + F + "," + Q + nom + Q + "," + FRD(d.c.LONGENR) + "," + nom +
            "D%,DllApl)");
  g.GenRem("Initialisation des Variables du Fichier", -1, "");
  // Each variable starts as blanks of its full width, the width the codecs count on when they join
  // and cut the record.
  for (const auto& [var, largeur] : Champs()) {
    g.GenInst(var + " = Space(" + std::to_string(largeur) + ")");
  }
  for (const DictArbre& a : Arbres()) {
    g.GenRem("Ouverture du B-Arbre " + a.nom + ".dab", -1, "");
    // A tree CLIP of nature P with a key of 6 gives Call B_Arbre(False,"CLIP",6,"P",CLIPT%).
    g.GenInst("Call B_Arbre(" + F + "," + Q + a.nom + Q + "," + std::to_string(a.longCle) + "," +
              Q + std::string(1, a.nature) + Q + "," + a.nom + "T%)");
  }
}

// Premier turns true once the common heading is written, so a caller that passes the same variable
// for several files gets it once. A file without chainings leaves the text and Premier unchanged.
void DeclarationChainage(const std::string& NomFic, bool& Premier) {
  TexteGenere& g = TexteGenere::Get();
  Dictionnaire& d = Dictionnaire::Get();
  KyDec kd;
  LitFic(NomFic, "DéclarationChainage"_cp);
  const std::string nom = FRD(NomFic);
  for (const DictChainage& ch : d.Chainages()) {
    if (ch.entete != nom && ch.ligne != nom) continue;
    g.GenLigneVide();
    if (!Premier) {
      g.GenRem("Chainage des Fichiers " + kd.NomApp(), -1, "");
      Premier = true;
    }
    g.GenRem("Chainage de " + ch.ligne + ".dat" + " - Entête : "_cp + ch.entete + ".dat", -1, "");
    if (!d.LitFic(ch.entete)) {
      throw ArretGeneration("@ " + ch.entete + "@ Fichier Entête de Chainage Inconnu "_cp,
                            "DéclarationFichier"_cp);
    }
    // Taken before the next LitFic, which replaces the header's record with the line file's. atoi
    // makes a plain number of the stored text: "0128" gives 128.
    const std::string lh = std::to_string(std::atoi(FRD(d.c.LONGENR).c_str()));
    if (!d.LitFic(ch.ligne)) {
      throw ArretGeneration("@ " + ch.ligne + "@ Fichier Ligne de Chainage Inconnu ",
                            "DéclarationFichier"_cp);
    }
    const std::string ll = std::to_string(std::atoi(FRD(d.c.LONGENR).c_str()));
    g.GenInst("Call Chainage(CP + " + Q + ch.entete + Q + "," + lh + "," + std::to_string(ch.ppe) +
              "," + std::to_string(ch.pde) + ",CP + " + Q + ch.ligne + Q + "," + ll + "," +
              std::to_string(ch.pnea) + "," + std::to_string(ch.pnes) + ")");
  }
}

void DeclarationLectEcrFich(const std::string& NomFic) {
  TexteGenere& g = TexteGenere::Get();
  Dictionnaire& d = Dictionnaire::Get();
  LitFic(NomFic, "DéclarationLectEcrFich"_cp);
  const std::string nom = FRD(d.c.NOMFIC);
  const auto champs = Champs();
  g.GenRem(nom + ".dat", -1, "");
  g.GenRem("Lecture", -1, "");
  g.GenInst("Sub Lire" + nom + "(E as Long)");
  g.GenRem("Déclaration"_cp, -1, "");
  g.GenInst("Dim T as String");
  g.GenRem("Lecture du Fichier", -1, "");
  g.GenInst("Call LireFichier(" + nom + "D%,E,T)");
  g.GenRem("Distribution dans les Variables", -1, "");
  int p = 1;
  for (const auto& [var, largeur] : champs) {
    // Mid counts from 1: widths 6, 20 and 8 give Mid(T,1,6), Mid(T,7,20) and Mid(T,27,8).
    g.GenInst(var + " = Mid(T," + std::to_string(p) + "," + std::to_string(largeur) + ")");
    p += largeur;
  }
  g.GenInst("End Sub");
  // After End Sub the derived column would be 0. The last line without identification is that End
  // Sub, at column 12 when called from DeclarationFichier, so 12 - 4 = 8 puts this comment level
  // with "Lecture".
  g.GenRem("Ecriture", g.RechDecalId("") - 4, "");
  g.GenInst("Sub Ecrire" + nom + "(E as Long)");
  g.GenRem("Déclaration"_cp, -1, "");
  g.GenInst("Dim T as String");
  g.GenRem("Constitution de l'Enregistrement", -1, "");
  std::string v;
  // Same order as the Mid calls above, so the record is joined exactly where the reading procedure
  // cuts it.
  for (const auto& [var, largeur] : champs) v += (v.empty() ? "" : " + ") + var;
  g.GenInst("T = " + v);
  g.GenRem("Ecriture du Fichier", -1, "");
  g.GenInst("Call EcrireFichier(" + nom + "D%,E,T)");
  g.GenInst("End Sub");
  g.GenLigneVide();
}

void DeclarationVarFich(const std::string& NomFic) {
  TexteGenere& g = TexteGenere::Get();
  Dictionnaire& d = Dictionnaire::Get();
  LitFic(NomFic, "DéclarationVarFich"_cp);
  const std::string nom = FRD(d.c.NOMFIC);
  g.GenRem("Fichier " + nom + ".dat", -1, "");
  std::string D;
  // These are the channel variables that the opening procedure writes with a % suffix; the names
  // must stay the same in both places.
  for (const DictArbre& a : Arbres()) D += (D.empty() ? "" : ", ") + a.nom + "T As Integer";
  D += (D.empty() ? "" : ", ") + nom + "D As Integer";
  for (const auto& [var, largeur] : Champs()) D += ", " + var + " As String";
  g.GenInst("Public " + D);
}

void DeclarationFichier(const std::string& NomFic) {
  TexteGenere& g = TexteGenere::Get();
  KyDec kd;
  g.InitGenCode();
  g.GenBandeau("Ouverture des Fichiers et B-Arbres", "=", "");
  g.GenInst("Sub Ouv" + kd.NomApp());
  DeclarationOuvFich_BArbre(NomFic);
  bool premier = false;
  DeclarationChainage(NomFic, premier);
  g.GenInst("End Sub");
  g.GenLigneVide();
  g.GenBandeau("Lecture/Ecriture des Fichiers", "=", "");
  DeclarationLectEcrFich(NomFic);
  g.GenBandeau("Déclaration des Variables des Fichiers"_cp, "=", "");
  DeclarationVarFich(NomFic);
  // Leaves the file's own Fic record as the current one on return.
  LitFic(NomFic, "DéclarationFichier"_cp);
}

}  // namespace ky

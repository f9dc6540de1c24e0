// Reading of the menu files: the application's menu file with its four header lines, the system
// menu file or, without it, the built-in system group, and the whole menu list built around them.
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "shell/menu/Menu.h"

namespace ky {
namespace {

// An absent menu part (no line, or the empty list) adds nothing to the menu.
bool Absent(const std::string& part) { return part.empty() || part == "[]"; }

}  // namespace

// The state is made on the first call and lives until the program ends. It is handed out by
// reference, so what ArbreMenu and ActiveNoeud write in it is what the next GestMenu finds.
EtatMenu& Menu() {
  static EtatMenu state;
  return state;
}

// The leading comma lets ChargeMenu append the group straight after other elements; when the group
// stands alone, the comma is cut off with substr(1).
const std::string& GroupeSystemeImplicite() {
  return ",[Système K-Y,1,#,[[C,GrisFoncé],[D,False]],[RECONSTRUCTION DES B-ARBRES ET "
         "COMPACTAGE DES FICHIERS,@#Schemor#reconsba,RBA],"
         "[DESCRIPTION DES FICHIERS,@#Schemor#entfic,SF],"
         "[EDITION LISTE DES FICHIERS SPECIFIES,@#Schemor#edtlfic,ELF],"
         "[EDITION DES SPECIFICATIONS DE TOUS LES FICHIERS,@#Schemor#ficapp,ESF],"
         "[DOMAINES DE DEFINITION,@#Schemor#entdom,DD],"
         "[EDITION DES DOMAINES DE DEFINITION,@#Schemor#edtdom,EDD],"
         "[LECTURE D'UN B-ARBRE,@#Schemor#lectba,LBA],"
         "[GENERATION DE PROGRAMME DE SAISIE,@#Schemor#genps,GPS],"
         "[GENERATION DE PROGRAMME D'EDITION OU CSV,@#Schemor#genpe,GPE]]"_cp;
}

// L is not emptied first, and reading starts wherever the channel stands, so the caller must
// already have read past header lines.
void LitLignesMenu(std::int16_t NF, std::string& L, const std::string& Code) {
  RecordFileService rf;
  const std::string_view wanted = KyNbCh::FRD(Code);
  while (!rf.FinFichSeq(NF)) {
    std::string line;
    rf.LireFichSeq(NF, line);
    // Without its trailing filler, nor the blanks, tabs and control bytes that indent it.
    std::string t = TrimStart(TrimEndView(line), kBlankAndControls);
    if (!t.empty() && t[0] == '@') {
      // "@code@ content": the content stays only for the firm-specific application named.
      const std::size_t k = t.find('@', 1);
      // With "@@[X]" k is 1 and the code is empty, so the line stays. With "@ABC" and no second
      // "@" the code is the whole rest, and the line adds nothing even when it matches.
      const std::string code = t.substr(1, k == std::string::npos ? std::string::npos : k - 1);
      if (!code.empty() && KyNbCh::FRD(code) != wanted) continue;
      t = k == std::string::npos
              ? std::string()
              : TrimStart(TrimEndView(std::string_view(t).substr(k + 1)), kBlankAndControls);
    }
    // An element may be cut over several lines: "[Edition," then "@Edt,E]" give
    // "[Edition,@Edt,E]". The commas between elements must therefore be in the file itself.
    L += t;
  }
  if (NF != 0) rf.CloDonnee(NF);
}

void ChargeMenu(std::string& L) {
  KyDec kd;
  RecordFileService rf;
  const std::string path = kd.DirProg() + "Menu/" + kd.NomApp() + ".Men";
  const std::int16_t nf = rf.ExisteFichier(path) ? rf.OuvSeqI(path) : 0;
  if (nf == 0) {
    KyAno().AnoCom("Fichier Menu @" + path + "@ Inexistant ou Illisible", "ChargeMenu");
  }
  std::string header[4];
  // These four reads must come before LitLignesMenu, which takes every remaining line as menu
  // content; the fourth is read only to move past it.
  for (std::string& h : header) {
    rf.LireFichSeq(nf, h);
    h = std::string(KyNbCh::FRD(h));
  }
  KySaisie().Titre(header[0]);
  kd.MemMenu(header[0], header[1], header[2]);

  L.clear();
  LitLignesMenu(nf, L, kd.CodeAplSpecif());
  // The application named "S" gets neither the system menu file nor the built-in group.
  if (KyNbCh::FRD(kd.NomApp()) != "S") {
    const std::string system = kd.DirProg() + "../S/Menu/Systeme.Men";
    const std::int16_t ns = rf.ExisteFichier(system) ? rf.OuvSeqI(system) : 0;
    if (ns != 0) {
      std::string s;
      LitLignesMenu(ns, s, "");
      // The comma is added only between two present parts, since a stray one would put an empty
      // element in the list.
      if (!Absent(s)) L = Absent(L) ? s : L + "," + s;
    } else {
      const std::string& group = GroupeSystemeImplicite();
      L = Absent(L) ? group.substr(1) : L + group;
    }
  }
  // The kept keys contain node positions in the previous tree, which GestMenu is about to build
  // anew.
  Menu().LOuverts = "[]";
}

std::string ListeMenu(const std::string& joined) {
  KyDec kd;
  // The name is escaped so that a comma or bracket in it can't alter the list. The root's default
  // number is 2 because the built-in group is child 1, which makes the first joined element
  // "[0,2]", where GestMenu first opens.
  std::string l = "[Application " + EscapeListText(kd.NomMenu()) +
                  ",2,[Gestion des Entreprises et Paramètres Système,1,#,[[C,Bleu],[D,True]],"
                  "[Gestion des Entreprises,1,[Entrée et Modification des Entreprises,@EntEnt,EE],"
                  "[Choix Entreprise,@ChoixEnt,CE],[Edition Liste Entreprise,@ListEnt,LE],"
                  "[Duplication sur une Autre Entreprise,@DupEnt,DE]],"
                  "[Modification des Paramètres du Système,@EntPar,P],"
                  "[Gestion des Fichiers,1,[Gestion des Sauvegardes Internes,@GestSauvInt,GSI],"
                  "[Reconstruction d'une Sauvegarde Interne,@RecSauvInt,RSI]]]"_cp;
  if (!Absent(joined)) l += "," + joined;
  return l + "]";
}

}  // namespace ky

// The B-tree viewer: one of the indexes the running application declared, chosen from a list,
// printed from the inside (its header values, its free nodes, its free record numbers, then
// every node with its pointers and keys). It changes nothing. The engine's dump checks what
// it reads, so a damaged index ends on the anomaly road instead of looping.
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {

std::vector<std::string> CoupeTexteNoeud(std::string K) {
  std::vector<std::string> out;
  while (!K.empty()) {
    std::size_t c = K.size();
    if (K.size() > 150) {
      const std::size_t bar = K.rfind('|', 149);
      c = bar == std::string::npos ? 150 : bar + 1;
    }
    out.push_back(K.substr(0, c));
    K.erase(0, c);
  }
  return out;
}

void EdtBA(std::string& Nom) {
  KyDec kd;
  KyImp imp;
  KyBa ba;
  BracketListService bl;
  const std::int16_t nba = RecordFileService().NoFichier(Nom, -1, 0);
  std::string ldg, lnl, ldl;
  ba.LectBAGlob(nba, ldg, lnl, ldl);
  imp.CadrEdt("[PS,1,[[R,Donnée Globale,A,30,G],[D,Valeur,A,20,G]],[]]"_cp);
  if (kd.Abandon()) return;
  std::string libelles =
      "[Longueur d'un Noeud,Longueur d'une Clé,Longueur d'un Pointeur,Nature de la Table,"
      "Ordre du B-Arbre,Nombre de Niveaux,Nombre de Clés,Nombre de Noeuds,Adresse Racine]"_cp;
  for (std::int64_t i = 1; i <= bl.NbListe(libelles); ++i) {
    imp.ACol("R", bl.ProList(libelles, i));
    imp.ACol("D", bl.ProList(ldg, i));
    imp.Elc();
    if (kd.Abandon()) return;
  }
  imp.EdtFinCadre("[]", true);
  if (kd.Abandon()) return;
  imp.EdtLS("Liste des Noeuds Libres : " + lnl, "PS");
  if (kd.Abandon()) return;
  imp.EdtLS("Liste des Nos Enregistrements Fichier de Données Libres Car Supprimés :"_cp, "PS");
  if (kd.Abandon()) return;
  for (std::int64_t i = 1; i <= bl.NbListe(ldl); ++i) {
    imp.EdtLS(bl.ProList(ldl, i), "PS");
    if (kd.Abandon()) return;
  }
  std::string ln;
  ba.LectNoeudsBA(nba, ln);
  for (std::int64_t i = 1, n = bl.NbListe(ln); i <= n; ++i) {
    const std::string noeud = bl.ProList(ln, i);
    imp.SautLigne(1);
    imp.EdtLS(bl.ProList(noeud, 1), "PS", true);
    for (const std::string& l : CoupeTexteNoeud(bl.ProList(noeud, 2))) imp.EdtLS(l, "PS");
  }
}

void LectBAChoix() {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("Lecture d'un B-Arbre");
  std::string arbres;
  RecordFileService().ListeFichOuv("B", arbres, false);
  const ObjectRef choix = kd.DllChoix() ? kd.DllChoix() : std::make_shared<KyChoix>();
  std::vector<Value> written;
  CallByNameV(choix, "ChoixList",
              {Value("Choix du B-Arbre à Lire"_cp), Value(std::string("[[G,40,B-Arbres Ouverts]]")),
               Value(arbres), Value(std::int64_t{0}), Value(false)},
              &written);
  const std::int64_t n = written.size() > 3 ? AsLong(written[3]) : 0;
  BracketListService bl;
  if (n <= 0 || n > bl.NbListe(arbres)) return;
  std::string nom = bl.ProList(bl.ProList(arbres, n), 1);
  kd.NCE() = "Lecture du B-Arbre : " + nom;
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  EdtBA(nom);
  imp.CloEdt(false);
}

}  // namespace ky

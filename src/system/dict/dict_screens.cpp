// The dictionary's entry screens for the B-tree tables of a data file (Ba records) and for the
// chainings of a line file under a header file (Chain records). Each works record by record on
// the name typed in its first field: an existing record is shown for modification (for deletion
// after F6 and a confirmation), a new name starts a creation. The checks are those of
// dict_rules.cpp; nothing is written before every field of the record is valid, and a modified
// record keeps its number.
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "system/dict/dict_specification.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// A position typed in a numeric field: its value, 0 for an empty or non-numeric text.
int Valeur(const std::string& s) {
  const std::string t = TrimEnd(s, kBlankAndControls);
  if (t.empty() || t.size() > 5) return 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
  }
  return std::atoi(t.c_str());
}

// The record of `key` in tree `nba`: its number, read into the field variables of `f`; 0 when
// the tree does not hold the key.
std::int32_t Cherche(Dictionnaire& d, DictFile f, std::int16_t nba, const std::string& key) {
  std::int32_t e = 0;
  std::int16_t statut = 0;
  KyBa().Lect(nba, key, e, statut);
  if (statut != 0 || e == 0) return 0;
  d.Lire(f, e);
  return e;
}

// Writes the field variables of `f` as record `e` (0: a new record), keyed by the engine: the
// record's number afterwards (a changed primary key may move it).
std::int32_t Enregistre(Dictionnaire& d, DictFile f, std::int32_t e) {
  MajDictionnaire maj;
  return e != 0 ? d.Modifie(f, e) : d.Cree(f);
}

bool Quitte(std::int16_t tr) {
  KyDec kd;
  return EstRetour(tr) || kd.AbandonSaisie();
}

// The mode of the record found right of the first field; true when the user confirmed a
// deletion (F6, then yes with Enter).
bool Mode(KySaisie& ks, const std::string& champ, bool existe, std::int16_t& TR) {
  KyDec kd;
  if (!existe) {
    ks.MesAD(champ, "B", "Création"_cp);
    return false;
  }
  const bool suppression = TR == kd.F6();
  ks.MesAD(champ, "I", suppression ? "SUPPRESSION" : "MODIFICATION");
  if (!suppression) return false;
  bool oui = false;
  ks.SaiLON(oui, TR, "B");
  return TR == kd.CR() && oui && !kd.AbandonSaisie();
}

}  // namespace

void EntBa(std::int16_t& TR) {
  KyDec kd;
  KySaisie ks;
  Dictionnaire& d = Dictionnaire::Get();
  const std::string champs =
      "[[NOMT,NOM DE LA TABLE B-ARBRE,A,6],[NOMD,NOM DU FICHIER DE DONNEE,A,6],"
      "[NATT,NATURE DU B-ARBRE,A,1],[LCLE,LISTE DES VARIABLES,A,100],"
      "[LONGCLE,LONGUEUR DE LA CLE,N0,5]]";
  enum class Etape { Nom, Fichier, Nature, Cle };
  for (;;) {
    std::string wnomt = TrimEnd(d.c.NOMFIC, kBlankAndControls), wnomd = wnomt, wnatt = "P", wlcle,
                wlong;
    ks.EffaceEcran(false);
    ks.Titre("SAISIE DES TABLES B-ARBRES ");
    std::string l = champs;
    ks.Mates(l);
    ks.MesSD("NOMT", "B", "Suppression : Confirmez par F6", false);
    ks.MesSD("NATT", "N", "(P : Primaire - S : Secondaire)", false);
    ks.MesSD("LCLE", "N", "[[Var1,Pd,Pf],...] (Pd=_,Pf=_ si Deb,Fin)", false);
    std::int32_t E = 0;
    std::vector<DictLigne> lignes;
    Etape etape = Etape::Nom;
    bool suivante = false;
    while (!suivante) {
      switch (etape) {
        case Etape::Nom: {
          ks.Sai("NOMT", wnomt, TR, false, "[]", "B");
          if (Quitte(TR) || TrimEnd(wnomt, kBlankAndControls).empty()) return;
          wnomt = TrimEnd(wnomt, kBlankAndControls);
          E = Cherche(d, DictFile::Ba, d.NBaBa, FitLeft(wnomt, 6));
          if (E != 0) {
            wnomd = TrimEnd(d.c.NOMD, kBlankAndControls);
            wnatt = TrimEnd(d.c.NATT, kBlankAndControls);
            wlong = TrimEnd(d.c.LONGCLE, kBlankAndControls);
            wlcle = TrimEnd(d.c.LCLE, kBlankAndControls);
            ks.ConsDon("NOMD", wnomd);
            ks.ConsDon("NATT", wnatt);
            ks.ConsDon("LONGCLE", wlong);
            ks.ConsDon("LCLE", wlcle);
          }
          const bool f6 = TR == kd.F6() && E != 0;
          if (Mode(ks, "NOMT", E != 0, TR)) {
            MajDictionnaire maj;
            d.Supprime(DictFile::Ba, E);
            suivante = true;
          } else if (!f6) {
            etape = Etape::Fichier;
          }
          break;
        }
        case Etape::Fichier:
          ks.Sai("NOMD", wnomd, TR, false, "[]", "B");
          if (Quitte(TR)) {
            if (kd.AbandonSaisie()) return;
            etape = Etape::Nom;
          } else if (d.LitFic(TrimEnd(wnomd, kBlankAndControls))) {
            wnomd = TrimEnd(wnomd, kBlankAndControls);
            lignes = d.Lignes();
            etape = Etape::Nature;
          }
          break;
        case Etape::Nature:
          ks.Sai("NATT", wnatt, TR, false, "[]", "B");
          KyNbCh::MinMaj(wnatt);
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Fichier;
          } else if (TR == kd.PH()) {
            etape = Etape::Nom;
          } else if (wnatt == "P" || wnatt == "S") {
            ks.MesAD("NATT", "N", wnatt == "P" ? "Primaire" : "Secondaire");
            if (wlcle.empty() && E == 0) wlcle = ProposeCle(lignes);
            etape = Etape::Cle;
          }
          break;
        case Etape::Cle: {
          ks.Sai("LCLE", wlcle, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Nature;
            break;
          }
          if (TR == kd.PH()) {
            etape = Etape::Nom;
            break;
          }
          wlcle = TrimEnd(wlcle, kBlankAndControls);
          int longueur = 0;
          const std::string faute = VerifieCle(wlcle, lignes, wnatt == "P", longueur);
          if (faute == "[]") break;  // an empty key: asked again
          if (!faute.empty()) {
            ks.MesSD("LCLE", "B", faute, false);
            break;
          }
          wlong = std::to_string(longueur);
          ks.ConsDon("LONGCLE", wlong);
          d.c.NOMT = FitLeft(wnomt, 6);
          d.c.NOMD = FitLeft(wnomd, 6);
          d.c.NATT = FitLeft(wnatt, 1);
          d.c.LONGCLE = FitLeft(wlong, 5);
          d.c.LCLE = FitLeft(wlcle, 100);
          Enregistre(d, DictFile::Ba, E);
          suivante = true;
          break;
        }
      }
    }
  }
}

void EntChain(std::int16_t& TR) {
  KyDec kd;
  KySaisie ks;
  Dictionnaire& d = Dictionnaire::Get();
  const std::string champs =
      "[[CHAINL,NOM DU FICHIER LIGNE (CHAINE),A,6],"
      "[PNEA,POSITION POINTEUR CHAINAGE ARRIERE FICHIER LIGNE,N0,5],"
      "[PNES,POSITION POINTEUR CHAINAGE AVANT   FICHIER LIGNE,N0,5],"
      "[CHAINE,NOM DU FICHIER ENTETE,A,6],"
      "[PPE,POSITION POINTEUR PREMIER CHAINE   FICHIER ENTETE,N0,5],"
      "[PDE,POSITION POINTEUR DERNIER CHAINE   FICHIER ENTETE,N0,5]]";
  enum class Etape { Ligne, Arriere, Avant, Entete, Premier, Dernier };
  const std::string inconnu = "Fichier Inconnu ou Supprimé"_cp;
  for (;;) {
    std::string chainl = TrimEnd(d.c.NOMFIC, kBlankAndControls), chaine = chainl, pnea, pnes, ppe,
                pde;
    ks.EffaceEcran(false);
    ks.Titre("SAISIE DES CHAINAGES DE FICHIERS ");
    std::string l = champs;
    ks.Mates(l);
    ks.MesSD("CHAINL", "B", "Suppression: Confirmez par F6", false);
    std::int32_t E = 0;
    int ltot = 0;
    Etape etape = Etape::Ligne;
    bool suivante = false;
    // A position: inside the record; with `avant` the second pointer of a pair, which must come
    // after the first without overlapping it (both are 3-character record numbers).
    const auto accepte = [&ltot](int v, int premier, bool second) {
      if (v <= 0 || v > ltot) return false;
      return !second || PointeursValides(premier, v, ltot);
    };
    while (!suivante) {
      switch (etape) {
        case Etape::Ligne: {
          ks.Sai("CHAINL", chainl, TR, false, "[]", "B");
          if (Quitte(TR) || TrimEnd(chainl, kBlankAndControls).empty()) return;
          chainl = TrimEnd(chainl, kBlankAndControls);
          E = Cherche(d, DictFile::Chain, d.NBaChain, FitLeft(chainl, 6));
          if (E != 0) {
            chaine = TrimEnd(d.c.CHAINE, kBlankAndControls);
            pnea = TrimEnd(d.c.PNEA, kBlankAndControls);
            pnes = TrimEnd(d.c.PNES, kBlankAndControls);
            ppe = TrimEnd(d.c.PPE, kBlankAndControls);
            pde = TrimEnd(d.c.PDE, kBlankAndControls);
            ks.ConsDon("PNEA", pnea);
            ks.ConsDon("PNES", pnes);
            ks.ConsDon("CHAINE", chaine);
            ks.ConsDon("PPE", ppe);
            ks.ConsDon("PDE", pde);
          }
          const bool f6 = TR == kd.F6() && E != 0;
          if (Mode(ks, "CHAINL", E != 0, TR)) {
            {
              MajDictionnaire maj;
              d.Supprime(DictFile::Chain, E);
            }
            suivante = true;
            break;
          }
          if (f6) break;  // not confirmed: nothing changed, the name again
          if (!d.LitFic(chainl)) {
            ks.MesSD("CHAINL", "B", inconnu, false);
            break;
          }
          PosChainDef(d.Lignes(), E != 0, pnea, pnes, ltot);
          etape = Etape::Arriere;
          break;
        }
        case Etape::Arriere:
          ks.Sai("PNEA", pnea, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (EstRetour(TR)) {
            etape = Etape::Ligne;
          } else if (accepte(Valeur(pnea), 0, false)) {
            etape = Etape::Avant;
          }
          break;
        case Etape::Avant:
          ks.Sai("PNES", pnes, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Arriere;
          } else if (TR == kd.PH()) {
            etape = Etape::Ligne;
          } else if (accepte(Valeur(pnes), Valeur(pnea), true)) {
            etape = Etape::Entete;
          }
          break;
        case Etape::Entete:
          ks.Sai("CHAINE", chaine, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Arriere;
          } else if (TR == kd.PH()) {
            etape = Etape::Ligne;
          } else if (!d.LitFic(TrimEnd(chaine, kBlankAndControls))) {
            ks.MesSD("CHAINE", "B", inconnu, false);
          } else {
            chaine = TrimEnd(chaine, kBlankAndControls);
            PosChainDef(d.Lignes(), E != 0, ppe, pde, ltot);
            etape = Etape::Premier;
          }
          break;
        case Etape::Premier:
          ks.Sai("PPE", ppe, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (EstRetour(TR)) {
            etape = Etape::Ligne;
          } else if (accepte(Valeur(ppe), 0, false)) {
            etape = Etape::Dernier;
          }
          break;
        case Etape::Dernier:
          ks.Sai("PDE", pde, TR, false, "[]", "B");
          if (kd.AbandonSaisie()) return;
          if (TR == kd.FH()) {
            etape = Etape::Premier;
          } else if (TR == kd.PH()) {
            etape = Etape::Ligne;
          } else if (accepte(Valeur(pde), Valeur(ppe), true)) {
            d.c.CHAINL = FitLeft(chainl, 6);
            d.c.PNEA = FitLeft(TrimEnd(pnea), 5);
            d.c.PNES = FitLeft(TrimEnd(pnes), 5);
            d.c.CHAINE = FitLeft(chaine, 6);
            d.c.PPE = FitLeft(TrimEnd(ppe), 5);
            d.c.PDE = FitLeft(TrimEnd(pde), 5);
            Enregistre(d, DictFile::Chain, E);
            suivante = true;
          }
          break;
      }
    }
  }
}

}  // namespace ky

// What the entry-program and listing generators read of a file's description: its fields in
// chain order, its primary and secondary trees, the parts of its primary key, and the screens
// of at most 35 fields that the entry program shows (the key parts first).
#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr std::size_t kChampsParEcran = 35;

std::string FRD(std::string_view s) { return std::string(KyNbCh::FRD(s)); }

char Lettre(const std::string& s, char defaut) { return s.empty() ? defaut : s[0]; }

// The fields of the Fic record read last, in chain order.
void ListeChamps(AnalyseFichier& a) {
  Dictionnaire& d = Dictionnaire::Get();
  ChainService cs;
  RecordFileService rf;
  const std::int32_t n = rf.NbEnr(d.NFLfic);
  for (std::int32_t e = cs.PremChaine(d.NFLfic); e != 0; e = cs.SuivChaine(d.NFLfic, e)) {
    // A chain that loops or leaves the file is a damaged dictionary, not an endless text.
    if (e < 0 || e > n || a.lignes.count(e) != 0) {
      throw ArretGeneration("@ " + a.nfic + "@ Chaînage des Lignes Endommagé "_cp, "ListeChamps");
    }
    d.Lire(DictFile::Lfic, e);
    LigneGen l;
    l.lf1 = FRD(d.c.LF1);
    l.lf2 = Lettre(d.c.LF2, 'A');
    l.lf3 = KyNbCh::CVI(d.c.LF3);
    l.lf4 = KyNbCh::CVI(d.c.LF4);
    l.lf5 = FRD(d.c.LF5);
    l.lf7 = Lettre(d.c.LF7, 'U');
    l.fmt = Lettre(d.c.LfFmt, 'A');
    l.longueur = KyNbCh::CVI(d.c.LfLong);
    a.allF.push_back({l.lf5, "_", "_", e});
    a.lignes.emplace(e, std::move(l));
  }
}

// The primary tree and the secondary ones, in name order.
void ListeBArbres(AnalyseFichier& a) {
  for (const DictArbre& t : Dictionnaire::Get().Arbres(a.nfic)) {
    if (t.nature == 'P') {
      if (!a.prim.empty()) throw ArretGeneration("Plusieurs Table Primaire", "GenPs");
      a.prim = t.nom;
    } else {
      a.listSec.push_back(t.nom);
    }
  }
  if (a.prim.empty()) {
    throw ArretGeneration("@ " + a.nfic + "@ Sans B-Arbre Primaire ", "GenPs");
  }
  a.dVar = a.nfic + "D%";
  a.tVar = a.prim + "T%";
}

// The screens: the key parts, then the other fields, 35 a screen.
void Ecrans(AnalyseFichier& a) {
  std::vector<ElemChamp> ecran = a.keyTrip;
  std::size_t compte = ecran.size();
  if (compte >= kChampsParEcran) {
    a.tropDeCles = true;
    compte = kChampsParEcran - 1;
  }
  bool premier = true;
  for (const ElemChamp& c : a.nonCle) {
    if (compte >= kChampsParEcran) {
      a.ecrans.push_back(std::move(ecran));
      ecran.clear();
      compte = 0;
      premier = false;
    }
    ecran.push_back(c);
    if (premier) a.ecr1NC.push_back(c);
    ++compte;
  }
  a.ecrans.push_back(std::move(ecran));
}

}  // namespace

const LigneGen& AnalyseFichier::Ligne(std::int32_t e) const {
  const auto it = lignes.find(e);
  if (it == lignes.end()) {
    throw ArretGeneration("@" + std::to_string(e) + "@ Ligne de Champ Inconnue ", "LireEnr");
  }
  return it->second;
}

std::vector<ElemChamp> LisTrip(const std::string& nomArbre, const AnalyseFichier& a) {
  Dictionnaire& d = Dictionnaire::Get();
  BracketListService bl;
  bool trouve = false;
  KyBa().LectCle(d.NBaBa, KyNbCh::FCG(nomArbre, 6, true), d.NFBa, trouve);
  if (!trouve) throw ArretGeneration(nomArbre + "Non Trouvé dans Fichier B-Arbre"_cp, "LisTrip");
  std::string lcle = FRD(d.c.LCLE);
  bool sain = false;
  bl.VerifList(lcle, sain);
  if (!sain) throw ArretGeneration("@" + lcle + "@ Liste Clé Incorrecte "_cp, "LisTrip");
  std::vector<ElemChamp> trip;
  while (bl.NbListe(lcle) > 0) {
    std::string el;
    bl.PremList(lcle, el);
    const std::string v = bl.ProList(el, 1);
    if (std::any_of(trip.begin(), trip.end(), [&](const ElemChamp& t) { return t.v == v; })) {
      continue;
    }
    const auto f =
        std::find_if(a.allF.begin(), a.allF.end(), [&](const ElemChamp& c) { return c.v == v; });
    if (f == a.allF.end()) {
      throw ArretGeneration((a.allF.empty() ? std::string() : a.allF.back().v) + "<>" + v,
                            "LisTrip");
    }
    trip.push_back({v, bl.ProList(el, 2), bl.ProList(el, 3), f->e});
  }
  return trip;
}

AnalyseFichier AnalyseGen(const std::string& nfic, bool cles) {
  AnalyseFichier a;
  a.nfic = FRD(nfic);
  Dictionnaire& d = Dictionnaire::Get();
  if (!d.LitFic(a.nfic)) throw ArretGeneration("@ " + a.nfic + "@ Inconnu ", "GenPs");
  ListeChamps(a);
  ListeBArbres(a);
  if (!cles) return a;
  a.keyTrip = LisTrip(a.prim, a);
  if (a.keyTrip.empty()) {
    throw ArretGeneration("@ " + a.prim + "@ Clé Primaire Vide "_cp, "LisTrip");
  }
  for (const ElemChamp& c : a.allF) {
    if (std::find(a.keyTrip.begin(), a.keyTrip.end(), c) == a.keyTrip.end()) {
      a.nonCle.push_back(c);
    }
  }
  Ecrans(a);
  // The calling screen finds the file's own record again.
  d.LitFic(a.nfic);
  return a;
}

}  // namespace ky

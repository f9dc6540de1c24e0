// The keyed access interface: argument checks, the tree operation through the dispatcher, and
// the reading or writing of the data record through the record-file service once the tree's
// state is stored.
#include "treebase/KyBa.h"

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/paths.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/btree.h"

namespace ky {

namespace {

// Turns each keyed request into a letter-coded tree operation on one shared engine, and afterwards
// reads or writes the matching data record when a data channel is given. The bare operations check
// their arguments, then call the engine directly or through BA; the keyed ones call the bare ones
// and act on the record only once the tree has answered. B_Arbre has to give a tree its number
// before the other calls can name it. Stepping calls depend on the cursor left by an earlier
// search or step on the same tree.
treebase::Moteur& M() { return treebase::Moteur::Instance(); }

[[noreturn]] void Anomalie(AnomalieBa n) {
  KyAno ano;
  ano.Ano(static_cast<std::int16_t>(n));
}

// Record E of data file NFd becomes a deleted record: the mark, then blanks.
void MarqueSupprime(std::int16_t NFd, std::int32_t E) {
  RecordFileService& fic = M().Fic();
  std::string t(kMarqueSup);
  // The max keeps the mark whole even if the record length is shorter than it. With a length of
  // 20, the five characters of "*SUP*" are followed by 15 blanks.
  t.resize(std::max<std::size_t>(t.size(), static_cast<std::size_t>(fic.LongEnr(NFd))), ' ');
  fic.EcrireFichier(NFd, E, t);
}

// An empty folder gives the bare name, and a folder already ending in either slash gets no second
// one.
std::string Joint(const std::string& rep, const std::string& nom) {
  if (rep.empty() || rep.back() == '/' || rep.back() == '\\') return rep + nom;
  return rep + "/" + nom;
}

}  // namespace

void KyBa::BA(const std::string& Fonct, std::int16_t eNF, std::string& eC, std::int32_t& eNEC,
              std::int16_t eL, const std::string& eNAT, const std::string& eNOMT,
              std::int16_t& ErBa) {
  M().BA(Fonct, eNF, eC, eNEC, eL, eNAT, eNOMT, ErBa);
}

void KyBa::Erreur(std::int16_t E) {
  KyDec kd;
  // The mark must be set before AnoGest, which does not come back here.
  kd.MarqueRecons() = "O";
  KyAno ano;
  ano.AnoGest("Erreur Sur le B-Arbre No :@" + KyNbCh::TexteNb(E) + "@");
}

// ---- Opening ------------------------------------------------------------------------------

void KyBa::B_Arbre(bool E, std::string F, std::int16_t Lc, const std::string& N, std::int16_t& NF,
                   std::string& PrefEnt, bool S, std::int16_t NFd) {
  KyDec kd;
  // PrefEnt is also an output: the caller gets the default code back, even when E is false and the
  // path does not use it.
  if (PrefEnt.empty()) PrefEnt = kd.Cp();
  if (E) {
    // The company's index lives in its own folder: a prefix must name no other folder.
    if (PrefEnt.empty()) {
      throw KyError(kErrBadArgument, "Code entreprise vide pour " + F, "B_Arbre");
    }
    records::CheckPlainName(PrefEnt, "Code entreprise");
  }
  // With E true, PrefEnt "01", F "CLI" and folder "/d", the path is "/d/01/01CLI.Dab"; with E
  // false it is "/d/CLI.Dab".
  std::string nom = (E ? PrefEnt + F : F) + ".Dab";
  std::string rep = S ? kd.DirFichSyst() : kd.DirFich();
  if (E) rep = Joint(rep, PrefEnt);
  std::string chemin = Joint(rep, nom);
  RecordFileService& fic = M().Fic();
  // This call fills NF, which the next one takes, so their order matters.
  fic.DeclFichBA(nom, NF, chemin);
  fic.DeclFichBA(NF);
  // NF is already set at this point, but no file has been looked for or created.
  if (DeclarationSeule()) return;
  if (fic.ExisteFichier(chemin)) {
    // Opened by its first operation: a program that never reads a damaged index (the rebuild,
    // which empties it) is not stopped by it.
    if (NF == 0) Anomalie(AnomalieBa::Ouverture);
    // An empty N is passed as a blank nature here, whereas Cre refuses it. Lc and N matter only if
    // Tuer has to make the file anew.
    M().Declare(NF, chemin, Lc, N.empty() ? ' ' : N[0]);
  } else if (NFd != 0 && fic.NbEnr(NFd) > 0) {
    if (NF == 0) Anomalie(AnomalieBa::Ouverture);
    M().Declare(NF, chemin, Lc, N.empty() ? ' ' : N[0], true);
  } else {
    Cre(NF, Lc, N, chemin);
  }
}

// The path is built by the same rule as in B_Arbre, and the two must stay in step. PrefEnt is left
// unchanged here, so the default code goes into a local copy. Channel 0 is ruled out first, so
// NbEnr is not asked about it.
bool KyBa::IndexPerdu(bool E, const std::string& F, const std::string& PrefEnt, bool S,
                      std::int16_t NFd) {
  KyDec kd;
  const std::string pref = PrefEnt.empty() ? kd.Cp() : PrefEnt;
  std::string rep = S ? kd.DirFichSyst() : kd.DirFich();
  if (E) rep = Joint(rep, pref);
  RecordFileService& fic = M().Fic();
  return NFd != 0 && !fic.ExisteFichier(Joint(rep, (E ? pref + F : F) + ".Dab")) &&
         fic.NbEnr(NFd) > 0;
}

void KyBa::OuvT(std::int16_t NBa, const std::string& N) {
  if (NBa == 0 || N.empty()) Anomalie(AnomalieBa::Ouverture);
  std::string c;
  std::int32_t e = 0;
  std::int16_t st = 0;
  BA("O", NBa, c, e, 0, {}, N, st);
}

void KyBa::Cre(std::int16_t NBa, std::int16_t Lc, const std::string& NATURE,
               const std::string& NOMTABLE) {
  // Only the lower limit of the key length is tested here; too long a key is left to the engine,
  // which reports tree error 14.
  if ((NATURE != "P" && NATURE != "S") || NBa == 0 || Lc < 1 || NOMTABLE.empty())
    Anomalie(AnomalieBa::Creation);
  std::string c;
  std::int32_t e = 0;
  std::int16_t st = 0;
  BA("C", NBa, c, e, Lc, NATURE, NOMTABLE, st);
}

namespace {
// One flag for the whole process, false until it is set; it stays as set until the next call
// changes it.
bool& DeclSeule() {
  static bool oui = false;
  return oui;
}
}  // namespace

void KyBa::DeclarationSeule(bool oui) { DeclSeule() = oui; }
bool KyBa::DeclarationSeule() { return DeclSeule(); }

void KyBa::InsNo(std::int16_t NBa, const std::string& Cle, std::int32_t E) {
  // E is checked here, unlike in Ins, because this operation allocates nothing and the caller's
  // number is stored as given.
  if (NBa == 0 || Cle.empty() || E < 1) Anomalie(AnomalieBa::Insertion);
  std::int16_t st = 0;
  M().BA('J', NBa, Cle, E, st);
}

void KyBa::Tuer(std::int16_t NBa) {
  std::string c;
  std::int32_t e = 0;
  std::int16_t st = 0;
  BA("T", NBa, c, e, 0, {}, {}, st);
}

// ---- Bare tree operations -----------------------------------------------------------------

void KyBa::Ins(std::int16_t NBa, const std::string& Cle, std::int32_t& NoEnr) {
  if (NBa == 0 || Cle.empty()) Anomalie(AnomalieBa::Insertion);
  std::int16_t st = 0;
  M().BA('I', NBa, Cle, NoEnr, st);
}

void KyBa::Lect(std::int16_t NBa, const std::string& Cle, std::int32_t& NoEnr,
                std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Lecture);
  // An empty key is answered as not found instead of raising an anomaly, and NoEnr keeps its old
  // value.
  if (Cle.empty()) {
    Erreurs = StatutBa::Absent;
    return;
  }
  M().BA('S', NBa, Cle, NoEnr, Erreurs);  // inside an update, answered from what was kept
}

void KyBa::RGen(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Generique);
  // Cle is both prefix and result, so its length is passed separately: "AB" gives 2, whatever key
  // then replaces it.
  BA("G", NBa, Cle, NoEnr, static_cast<std::int16_t>(Cle.size()), {}, {}, Erreurs);
}

void KyBa::Prem(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Premiere);
  BA("F", NBa, Cle, NoEnr, 0, {}, {}, Erreurs);
}

void KyBa::Dern(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Derniere);
  BA("L", NBa, Cle, NoEnr, 0, {}, {}, Erreurs);
}

void KyBa::Suiv(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Suivante);
  // A true return means the step is complete, with key, number and status filled in; otherwise the
  // dispatcher does it.
  if (M().PasDansFeuille(NBa, true, Cle, NoEnr, Erreurs)) return;  // a walk inside one leaf
  BA("N", NBa, Cle, NoEnr, 0, {}, {}, Erreurs);
}

void KyBa::Prec(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs) {
  if (NBa == 0) Anomalie(AnomalieBa::Precedente);
  if (M().PasDansFeuille(NBa, false, Cle, NoEnr, Erreurs)) return;
  BA("P", NBa, Cle, NoEnr, 0, {}, {}, Erreurs);
}

void KyBa::Sup(std::int16_t NBa, const std::string& Cle, std::int32_t E) {
  if (NBa == 0 || Cle.empty()) Anomalie(AnomalieBa::Suppression);
  std::int16_t st = 0;
  M().BA('D', NBa, Cle, E, st);
}

// ---- Keyed operations with the data file ------------------------------------------------------

void KyBa::InsP(std::int16_t NBa, const std::string& Cle, std::int16_t NFd, std::int32_t& E) {
  // The insertion comes first because a primary tree chooses E, and the record is written under
  // that number.
  Ins(NBa, Cle, E);
  if (NFd != 0) M().Fic().EcrireEnr(NFd, E);
}

void KyBa::InsS(std::int16_t NBa, const std::string& Cle, std::int32_t E) { Ins(NBa, Cle, E); }

void KyBa::SupP(std::int16_t NBa, const std::string& Cle, std::int32_t E, std::int16_t NFd) {
  // If the entry is missing, the run ends here and the data record is not marked.
  Sup(NBa, Cle, E);
  if (NFd != 0) {
    MarqueSupprime(NFd, E);
  }
}

void KyBa::SupS(std::int16_t NBa, const std::string& Cle, std::int32_t E) { Sup(NBa, Cle, E); }

void KyBa::ModifP(std::int16_t NBa, const std::string& AncCle, const std::string& NouvCle,
                  std::int16_t NFd, std::int32_t& E) {
  // Ins may change E, so the old number is kept for the comparison below. If record 7 is the only
  // entry, its deletion empties the tree, the insertion returns 1, record 1 is written and then 7
  // is marked. If E comes back unchanged, nothing is marked.
  std::int32_t ancien = E;
  if (AncCle != NouvCle) {
    // The number freed by the deletion is the last freed: the insertion takes it back, unless
    // the deletion emptied the tree.
    Sup(NBa, AncCle, E);
    Ins(NBa, NouvCle, E);
  }
  if (NFd == 0) return;
  M().Fic().EcrireEnr(NFd, E);
  if (E != ancien) MarqueSupprime(NFd, ancien);
}

void KyBa::ModifS(std::int16_t NBa, const std::string& AncCle, const std::string& NouvCle,
                  std::int32_t E) {
  if (AncCle == NouvCle) return;
  Sup(NBa, AncCle, E);
  Ins(NBa, NouvCle, E);
}

void KyBa::LectCle(std::int16_t NBa, const std::string& Cle, std::int16_t NFd, bool& Trouv) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  Lect(NBa, Cle, e, st);
  Trouv = st == StatutBa::Trouve;
  if (Trouv && NFd != 0) M().Fic().LireEnr(NFd, e);
}

namespace {

// Shared ending of the four cursor moves. Not found empties the key, so a caller never takes a
// stale one for a result; the record is read only on success.
void Fin(std::int16_t st, std::int32_t e, std::int16_t NFd, bool& Trouv, std::string& Cle) {
  Trouv = st == StatutBa::Trouve;
  if (st == StatutBa::Absent) Cle.clear();
  if (Trouv && NFd != 0) treebase::Moteur::Instance().Fic().LireEnr(NFd, e);
}

}  // namespace

void KyBa::PremCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  Prem(NBa, Cle, e, st);
  Fin(st, e, NFd, Trouv, Cle);
}

void KyBa::DernCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  Dern(NBa, Cle, e, st);
  Fin(st, e, NFd, Trouv, Cle);
}

void KyBa::SuivCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  Suiv(NBa, Cle, e, st);
  Fin(st, e, NFd, Trouv, Cle);
}

void KyBa::PreCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  Prec(NBa, Cle, e, st);
  Fin(st, e, NFd, Trouv, Cle);
}

void KyBa::RGenCle(std::int16_t NBa, std::string& Cle, std::int16_t NFd, bool& Trouv, bool& Supr) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  RGen(NBa, Cle, e, st);
  Trouv = st == StatutBa::Trouve;
  Supr = st == StatutBa::Suivante;
  // Both outcomes read the record, since in either case the cursor stands on a real entry. That is
  // why Fin, which accepts only Trouve, is not used here.
  if ((Trouv || Supr) && NFd != 0) M().Fic().LireEnr(NFd, e);
}

void KyBa::RGenDCle(std::int16_t NBa, std::string& Cle, std::int16_t NFd, bool& Exist, bool& Infr) {
  std::string s;
  KyNbCh::SuChn(Cle, s);
  bool trouve = false;
  std::string k;
  if (s.size() == Cle.size()) {
    bool t = false, u = false;
    // This search only positions the cursor, so channel 0 is passed and no record is read. If a
    // key at or after s exists, the entry wanted is the one just before it; if none does, it is
    // the last of the tree.
    RGenCle(NBa, s, 0, t, u);
    if (t || u) {
      PreCle(NBa, NFd, trouve, k);
    } else {
      DernCle(NBa, NFd, trouve, k);
    }
  } else {
    DernCle(NBa, NFd, trouve, k);
  }
  if (trouve) {
    // For Cle "AB", reaching "AB7" sets Exist, while reaching "AA9" sets Infr. When no entry is
    // reached, both are false and Cle is unchanged.
    Exist = k.compare(0, Cle.size(), Cle) == 0 && k.size() >= Cle.size();
    Infr = !Exist;
    Cle = k;
  } else {
    Exist = false;
    Infr = false;
  }
}

void KyBa::ListeHomonymeCle(std::int16_t NBa, const std::string& Cle, std::string& LEnr, bool Red) {
  BracketListService listes;
  LEnr = "[]";
  // The searches overwrite their key argument, so a copy walks the tree while Cle stays the prefix
  // to compare with.
  std::string k = Cle;
  std::int32_t e = 0;
  std::int16_t st = 0;
  RGen(NBa, k, e, st);
  // Suiv reports success for any following key, so the prefix must be tested at each turn. With
  // keys "AB1", "AB2" and "AC1", the prefix "AB" lists two numbers and stops at the third key. A
  // first search that lands on a greater key leaves the list as "[]".
  while (st == StatutBa::Trouve && k.size() >= Cle.size() && k.compare(0, Cle.size(), Cle) == 0) {
    listes.AdjQList(LEnr, Red ? KyNbCh::FRedNb(e) : KyNbCh::ChaineNb(e, 0));
    Suiv(NBa, k, e, st);
  }
}

void KyBa::ListeHomonymeCleR(std::int16_t NBa, const std::string& Cle, std::string& LEnr) {
  ListeHomonymeCle(NBa, Cle, LEnr, true);
}

std::uint64_t KyBa::LecturesBlocs() { return M().lectures; }
std::uint64_t KyBa::EcrituresBlocs() { return M().ecritures; }

}  // namespace ky

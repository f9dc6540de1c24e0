// The field-line screen of the file description: one screen per line of the in-memory table,
// its fields asked in a fixed order with the rules of dict_field_rules.cpp, and the keys that
// walk, add, insert, delete, duplicate and choose lines. Nothing reaches the dictionary files
// before the save of the file screen.
#include <optional>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

std::string Num(std::int32_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

char Lettre(const std::string& s) { return s.empty() ? ' ' : s[0]; }

void CopieLigne(TableLignes& t, int de, int vers) {
  for (int c = 1; c <= TableLignes::kColonnes; ++c) t.Cell(vers, c) = t.Cell(de, c);
}

ObjectRef Choix() {
  KyDec kd;
  return kd.DllChoix() ? kd.DllChoix() : std::make_shared<KyChoix>();
}

enum class Suite { Complete, Nom };

// The steps of the fields after a line's name, 1 to 8; after the last, the line is complete.
// A step returns the step that follows, itself when its field is asked again, kNom to go back
// to the name field.
constexpr int kNom = -1;
constexpr int kComplete = 9;

// Up (F-Home) goes back to step `vers`, Page Up to the name field; 0 for any other key.
int Retour(std::int16_t TR, int vers) {
  KyDec kd;
  if (TR == kd.PH()) return kNom;
  return TR == kd.FH() ? vers : 0;
}

int ChampType(KySaisie& ks, TableLignes& t, int i, std::int16_t& TR) {
  ks.Sai("LF2", t.Cell(i, 2), TR, false, "[]", "B");
  if (EstRetour(TR)) return kNom;
  t.Cell(i, 2) = TrimEnd(t.Cell(i, 2));
  if (RangType(t.Cell(i, 2)) == 0) return 1;
  ks.MesAD("LF2", "N", NomType(t.Cell(i, 2)));
  return 2;
}

// The decimals, asked for the amounts and numbers only.
int ChampDecimales(KySaisie& ks, TableLignes& t, int i, char type, std::int16_t& TR) {
  if (type != 'M' && type != 'N') {
    t.Cell(i, 4) = KyNbCh::MKI(0);
    return 3;
  }
  ks.Sai("LF4", t.Cell(i, 4), TR, false, "[]", "B");
  if (const int r = Retour(TR, 1); r != 0) return r;
  const int v = KyNbCh::CVI(t.Cell(i, 4));
  return v >= 0 && v <= 15 ? 3 : 2;
}

// The total of characters: imposed by the type, else proposed and asked; the last one accepted
// becomes the next line's proposal.
int ChampTotal(KySaisie& ks, TableLignes& t, int i, char type, int dec, int& totalDefaut,
               std::int16_t& TR) {
  const int impose = TotalImpose(type);
  if (impose != 0) {
    t.Cell(i, 3) = KyNbCh::MKI(static_cast<std::int16_t>(impose));
    ks.ConsDon("LF3", t.Cell(i, 3));
    return 4;
  }
  if (KyNbCh::CVI(t.Cell(i, 3)) == 0) {
    const int def = (type == 'M' || type == 'N') ? (dec == 0 ? 5 : 15) : totalDefaut;
    t.Cell(i, 3) = KyNbCh::MKI(static_cast<std::int16_t>(def));
  }
  ks.ConsDon("LF3", t.Cell(i, 3));
  ks.Sai("LF3", t.Cell(i, 3), TR, false, "[]", "B");
  if (const int r = Retour(TR, 1); r != 0) return r;
  if (!TotalAccepte(type, dec, KyNbCh::CVI(t.Cell(i, 3)))) return 3;
  totalDefaut = KyNbCh::CVI(t.Cell(i, 3));
  return 4;
}

// The internal format, after the question of a short integer when it arises, and the field's
// end position shown.
int ChampFormat(KySaisie& ks, TableLignes& t, int i, char type, int dec, std::int32_t debut,
                std::int16_t& TR) {
  KyDec kd;
  const int total = KyNbCh::CVI(t.Cell(i, 3));
  bool court = true;
  if (QuestionEntierCourt(type, dec, total)) {
    ks.MesAD("LF3", "I", "|n|<32767");
    court = !(t.Cell(i, 8) == "S" && KyNbCh::CVI(t.Cell(i, 9)) == 4);
    ks.SaiLON(court, TR, "B");
    if (TR == kd.FH()) return 3;
    if (TR == kd.PH() || kd.AbandonSaisie()) return kNom;
  }
  const FormatInterne f = CalculeFormat(type, dec, total, court);
  t.Cell(i, 8) = std::string(1, f.format);
  t.Cell(i, 9) = KyNbCh::MKI(static_cast<std::int16_t>(f.largeur));
  ks.MesAD("LF3", "B", "Format Interne : " + t.Cell(i, 8) + std::to_string(f.largeur));
  std::string fin;
  KyNbCh::ChaiNum(debut + f.largeur - 1, 0, fin);
  ks.ConsDon("PF", fin);
  return 5;
}

int ChampVariable(KySaisie& ks, TableLignes& t, int i, std::int16_t& TR) {
  ks.Sai("LF5", t.Cell(i, 5), TR, false, "[]", "B");
  if (const int r = Retour(TR, 1); r != 0) return r;
  t.Cell(i, 5) = TrimEnd(t.Cell(i, 5));
  return VariableValide(t.Cell(i, 5)) ? 6 : 5;
}

int ChampExemple(KySaisie& ks, TableLignes& t, int i, char type, int dec, std::int16_t& TR) {
  const std::string def = ExempleDefaut(type, dec, KyNbCh::CVI(t.Cell(i, 3)), Lettre(t.Cell(i, 8)),
                                        TrimEnd(t.Cell(i, 1)));
  if (TrimEnd(t.Cell(i, 6)).empty()) {
    t.Cell(i, 6) = def;
    ks.MesSD("LF6", "N", "", false);
  } else {
    ks.MesSD("LF6", "B", "Ex Implicite : " + def, false);
  }
  ks.Sai("LF6", t.Cell(i, 6), TR, false, "[]", "B");
  if (const int r = Retour(TR, 5); r != 0) return r;
  return 7;
}

// The domain code: empty for the primitive domain, else a domain of the dictionary; an unknown
// code opens the domain entry on it.
int ChampDomaine(KySaisie& ks, TableLignes& t, int i, char type, int dec, std::int16_t& TR) {
  KyDec kd;
  const std::string impl = DomaineImplicite(type, dec, Lettre(t.Cell(i, 8)));
  if (TrimEnd(t.Cell(i, 10)).empty() && i > t.NbLignes) {
    t.Cell(i, 10) = impl;
  } else {
    ks.MesSD("LF10", "N", "Domaine Implicite : " + (impl.empty() ? "Prédéfini"_cp : impl), false);
  }
  ks.Sai("LF10", t.Cell(i, 10), TR, false, "[]", "B");
  if (const int r = Retour(TR, 6); r != 0) return r;
  t.Cell(i, 10) = TrimEnd(t.Cell(i, 10));
  if (t.Cell(i, 10).empty()) {
    ks.MesSD("LF10", "B", "Domaine Prédéfini Primitif"_cp, false);
    return 8;
  }
  Dictionnaire& d = Dictionnaire::Get();
  KyBa ba;
  bool trouve = false;
  for (;;) {
    ba.LectCle(d.NBaDom, KyNbCh::FCG(t.Cell(i, 10), 20, true), d.NFDom, trouve);
    if (trouve) break;
    ks.MemEcrSais();
    std::string code = t.Cell(i, 10);
    std::int16_t tr = 0;
    EntDomaine(code, tr);
    ks.ResEcrSais();
    if (kd.AbandonSaisie()) return kNom;
    if (EstRetour(tr)) break;
  }
  if (!trouve) return 7;  // the code asked again
  ks.MesSD("LF10", "B", TrimEnd(d.c.NOMDOM), false);
  return 8;
}

int ChampModification(KySaisie& ks, TableLignes& t, int i, char type, std::int16_t& TR) {
  if (TrimEnd(t.Cell(i, 7)).empty()) t.Cell(i, 7) = std::string(1, ModificationDefaut(type));
  ks.Sai("LF7", t.Cell(i, 7), TR, false, "[]", "B");
  if (const int r = Retour(TR, 7); r != 0) return r;
  std::string m = TrimEnd(t.Cell(i, 7));
  KyNbCh::MinMaj(m);
  t.Cell(i, 7) = m;
  if (NomModification(m).empty()) return 8;
  ks.MesAD("LF7", "N", NomModification(m));
  return kComplete;
}

// The fields of line i after its name, steps 1 to 8. Nom: back to the name field.
Suite AutresChamps(TableLignes& t, int i, std::int32_t debut, int& totalDefaut) {
  KyDec kd;
  KySaisie ks;
  std::int16_t TR = 0;
  int etape = 1;
  while (etape != kComplete) {
    if (kd.AbandonSaisie() || etape == kNom) return Suite::Nom;
    const char type = Lettre(t.Cell(i, 2));
    const int dec = KyNbCh::CVI(t.Cell(i, 4));
    switch (etape) {
      case 1:
        etape = ChampType(ks, t, i, TR);
        break;
      case 2:
        etape = ChampDecimales(ks, t, i, type, TR);
        break;
      case 3:
        etape = ChampTotal(ks, t, i, type, dec, totalDefaut, TR);
        break;
      case 4:
        etape = ChampFormat(ks, t, i, type, dec, debut, TR);
        break;
      case 5:
        etape = ChampVariable(ks, t, i, TR);
        break;
      case 6:
        etape = ChampExemple(ks, t, i, type, dec, TR);
        break;
      case 7:
        etape = ChampDomaine(ks, t, i, type, dec, TR);
        break;
      default:
        etape = ChampModification(ks, t, i, type, TR);
        break;
    }
  }
  return Suite::Complete;
}

// Where the line screen stands: the line shown, whether it is to be set up afresh (a new line
// initialised), and the mode shown beside its name.
struct Position {
  int i = 1;
  bool initialise = true;
  std::string mode;
};

// The screen of line i, its first field at `debut`, the previous line recalled at the bottom.
void DessineLigne(KySaisie& ks, TableLignes& t, const std::string& nomFic, std::int32_t debut,
                  Position& p) {
  const int i = p.i;
  ks.EffaceEcran(false);
  ks.Titre("Champ No" + Num(i) + "/" + Num(t.NbLignes) + " - Position :" + Num(debut) +
           " - Fichier : " + nomFic + ".DAT");
  std::string champs =
      "[[LF1,NOM DE LA RUBRIQUE,A,40,,1],[LF2,TYPE DE LA RUBRIQUE,A,1,,1],"
      "[LF4,NB DE DECIMALES,I0,2,,1],[LF3,NB TOTAL DE CARACTERES,I0,5,,1],"
      "[LF5,NOM DE LA VARIABLE,A,20,,1],[LF6,EXEMPLE DE DONNEE,A,40,,1],"
      "[LF10,CODE DOMAINE DEFINITION,A,20,,1],[LF7,TYPE DE MODIFICATION,A,1,,1],"
      "[PF,Position de Fin,N0,5,,1]]";
  ks.Mates(champs);
  ks.MesAD("LF1", "I", p.mode);
  p.mode.clear();
  ks.MesSR("LF1", "N",
           "(F1 Enr - F2 Suiv - F3 Choix - F4 Adj - F5 Ins Après - F6 Sup - F7 Dup Après)"_cp,
           false, false);
  ks.MesSD("LF2", "N", "(A,M,N,D,E,B,L)", false);
  ks.MesSD("LF5", "N", "$ de Fin Implicite", false);
  ks.MesSD("LF7", "N", "(U,R,A,S)", false);
  ks.MesSD("LF10", "N", "Rien si Domaine Primitif", false);
  if (i > 1) {
    const int pr = i - 1;
    std::string prec = "Champs Précédent : "_cp + TrimEnd(t.Cell(pr, 1)) + " " +
                       TrimEnd(t.Cell(pr, 5)) + " " + t.Cell(pr, 2) +
                       Num(KyNbCh::CVI(t.Cell(pr, 3)));
    if (t.Cell(pr, 2) == "M" || t.Cell(pr, 2) == "N") {
      prec += "." + std::to_string(KyNbCh::CVI(t.Cell(pr, 4)));
    }
    ks.MesBasEcran("N", prec);
  }
}

// F3: a line chosen in the list of the lines.
void ChoisitLigne(TableLignes& t, const std::string& nomFic, Position& p) {
  std::string entete, donnees;
  t.ListeLignes(entete, donnees);
  std::vector<Value> w;
  CallByNameV(Choix(), "ChoixList",
              {Value("CHOIX D'UN CHAMP - Fichier : " + nomFic), Value(entete), Value(donnees),
               Value(std::int64_t{0}), Value(false)},
              &w);
  const std::int64_t nc = w.size() > 3 ? AsLong(w[3]) : 0;
  if (nc >= 1 && nc <= t.NbLignes) p.i = static_cast<int>(nc);
  p.mode = "Modif Choix";
}

// F6: line i deleted, the lines after it moved up.
void SupprimeLigne(TableLignes& t, Position& p) {
  for (int k = p.i + 1; k <= t.NbLignes + 1; ++k) CopieLigne(t, k, k - 1);
  --t.NbLignes;
  p.mode = "Pred Sup";
  if (p.i > t.NbLignes) InitLigne(t, p.i);
}

// F7: the lines selected in the list copied after line i, in the order of the selection.
void DupliqueLignes(KySaisie& ks, TableLignes& t, const std::string& nomFic, Position& p) {
  BracketListService bl;
  std::string entete, donnees;
  t.ListeLignes(entete, donnees);
  std::vector<Value> w;
  CallByNameV(Choix(), "SelectList",
              {Value("DUPLICATION DE CHAMPS - Fichier : " + nomFic), Value(entete), Value(donnees),
               Value(std::string("[]")), Value(false)},
              &w);
  std::string sel = w.size() > 3 ? AsText(w[3]) : std::string("[]");
  const int o = p.i;
  int dd = 0;
  const int montre = (bl.NbListe(sel) > 0 && o <= t.NbLignes) ? o + 1 : o;
  while (bl.NbListe(sel) > 0) {
    std::string x;
    bl.PremList(sel, x);
    const int X = static_cast<int>(AsLong(Value(x)));
    std::string op;
    if (!t.InsLigne(p.i, op)) {
      ks.MesBasEcran("B", op);
      break;
    }
    ++dd;
    const int source = X <= o ? X : X + dd;
    if (source >= 1 && source <= t.NbLignes) CopieLigne(t, source, p.i);
  }
  p.i = montre;
  p.mode = "Modif Dupli";
}

// What the screen does next after a key.
enum class Apres { Suite, Enregistre, Abandon };

// The name of line i left empty: on the first line, nothing; after the last, the lines are
// done; inside, the name comes back and the lines from this one on go when confirmed.
Apres NomVide(KySaisie& ks, TableLignes& t, const std::string& ancien, std::int16_t TR,
              Position& p) {
  KyDec kd;
  if (p.i == 1) {
    p.initialise = p.i > t.NbLignes;
    return Apres::Suite;
  }
  if (p.i > t.NbLignes) return Apres::Enregistre;
  t.Cell(p.i, 1) = ancien;
  ks.MesSD("LF1", "B", "Suppression des Champs Restants : ", false);
  bool oui = false;
  ks.SaiLON(oui, TR, "B");
  if (kd.AbandonSaisie()) return Apres::Abandon;
  if (TR == kd.CR() && oui) {
    t.NbLignes = p.i - 1;
    return Apres::Enregistre;
  }
  return Apres::Suite;
}

// The keys of the name field that move through the lines or change them (Up, Page Up, F1 to
// F7); nullopt for a key that goes on to the line's fields.
std::optional<Apres> ToucheLigne(KySaisie& ks, TableLignes& t, const std::string& nomFic,
                                 std::int16_t TR, Position& p) {
  KyDec kd;
  if (EstRetour(TR)) {
    if (p.i == 1) return Apres::Abandon;
    if (TR == kd.FH()) {
      --p.i;
      p.mode = "Modification";
    } else {
      p.i = 1;
      p.mode = "Modif Premier";
    }
    return Apres::Suite;
  }
  if (TR == kd.F1() && t.NbLignes >= 1) return Apres::Enregistre;
  if (TR == kd.F2() && p.i <= t.NbLignes) {
    ++p.i;
    p.mode = "Modif Suiv";
    if (p.i > t.NbLignes) p.initialise = true;
  } else if (TR == kd.F3() && t.NbLignes > 0) {
    ChoisitLigne(t, nomFic, p);
  } else if (TR == kd.F4()) {
    p.i = t.NbLignes + 1;
    p.initialise = true;
  } else if (TR == kd.F5()) {
    std::string op;
    if (t.InsLigne(p.i, op)) {
      p.mode = op;
    } else {
      ks.MesBasEcran("B", op);
    }
  } else if (TR == kd.F6() && p.i <= t.NbLignes) {
    SupprimeLigne(t, p);
  } else if (TR == kd.F7() && t.NbLignes > 0) {
    DupliqueLignes(ks, t, nomFic, p);
  } else {
    return std::nullopt;
  }
  return Apres::Suite;
}

}  // namespace

void InitLigne(TableLignes& t, int n) {
  for (int c : {1, 2, 5, 6, 7, 8, 10}) t.Cell(n, c).clear();
  for (int c : {3, 4, 9}) t.Cell(n, c) = KyNbCh::MKI(0);
  t.Cell(n, 2) = "A";
  t.Cell(n, 4) = KyNbCh::MKI(2);
}

bool EcranLignes(TableLignes& t, const std::string& nomFic, int& totalDefaut) {
  KyDec kd;
  KySaisie ks;
  Position p;
  for (;;) {
    if (kd.AbandonSaisie()) return false;
    if (p.initialise) {
      if (p.i > t.NbLignes) {
        InitLigne(t, p.i);
        p.mode = "Adjonction";
      } else {
        p.mode = "Modification";
      }
      p.initialise = false;
    }
    const std::int32_t debut = t.CalFinLigne(p.i - 1) + 1;
    DessineLigne(ks, t, nomFic, debut, p);
    const std::string ancien = t.Cell(p.i, 1);
    std::int16_t TR = 0;
    ks.Sai("LF1", t.Cell(p.i, 1), TR, false, "[]", "B");
    if (kd.AbandonSaisie()) return false;
    t.Cell(p.i, 1) = TrimEnd(t.Cell(p.i, 1));
    Apres apres = Apres::Suite;
    if (const std::optional<Apres> a = ToucheLigne(ks, t, nomFic, TR, p)) {
      apres = *a;
    } else if (t.Cell(p.i, 1).empty()) {
      apres = NomVide(ks, t, ancien, TR, p);
    } else if (AutresChamps(t, p.i, debut, totalDefaut) == Suite::Complete) {
      if (p.i > t.NbLignes) t.NbLignes = p.i;
      ++p.i;
      p.initialise = true;
    }
    if (apres != Apres::Suite) return apres == Apres::Enregistre;
  }
}

}  // namespace ky

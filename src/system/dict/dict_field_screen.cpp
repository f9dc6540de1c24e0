// The field-line screen of the file description: one screen per line of the in-memory table,
// its fields asked in a fixed order with the rules of dict_field_rules.cpp, and the keys that
// walk, add, insert, delete, duplicate and choose lines. Nothing reaches the dictionary files
// before the save of the file screen.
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

// The fields of line i after its name, steps 1 to 8. Nom: back to the name field.
Suite AutresChamps(TableLignes& t, int i, std::int32_t debut, int& totalDefaut) {
  KyDec kd;
  KySaisie ks;
  KyBa ba;
  Dictionnaire& d = Dictionnaire::Get();
  std::int16_t TR = 0;
  int etape = 1;
  const auto retour = [&](int vers) {
    if (TR == kd.PH()) return -1;
    return TR == kd.FH() ? vers : 0;
  };
  for (;;) {
    if (kd.AbandonSaisie()) return Suite::Nom;
    const char type = Lettre(t.Cell(i, 2));
    const int dec = KyNbCh::CVI(t.Cell(i, 4));
    switch (etape) {
      case 1: {
        ks.Sai("LF2", t.Cell(i, 2), TR, false, "[]", "B");
        if (EstRetour(TR)) return Suite::Nom;
        t.Cell(i, 2) = TrimEnd(t.Cell(i, 2));
        if (RangType(t.Cell(i, 2)) == 0) break;
        ks.MesAD("LF2", "N", NomType(t.Cell(i, 2)));
        etape = 2;
        break;
      }
      case 2: {
        if (type != 'M' && type != 'N') {
          t.Cell(i, 4) = KyNbCh::MKI(0);
          etape = 3;
          break;
        }
        ks.Sai("LF4", t.Cell(i, 4), TR, false, "[]", "B");
        if (const int r = retour(1); r != 0) {
          if (r < 0) return Suite::Nom;
          etape = r;
          break;
        }
        const int v = KyNbCh::CVI(t.Cell(i, 4));
        if (v >= 0 && v <= 15) etape = 3;
        break;
      }
      case 3: {
        const int impose = TotalImpose(type);
        if (impose != 0) {
          t.Cell(i, 3) = KyNbCh::MKI(static_cast<std::int16_t>(impose));
          ks.ConsDon("LF3", t.Cell(i, 3));
        } else {
          if (KyNbCh::CVI(t.Cell(i, 3)) == 0) {
            const int def = (type == 'M' || type == 'N') ? (dec == 0 ? 5 : 15) : totalDefaut;
            t.Cell(i, 3) = KyNbCh::MKI(static_cast<std::int16_t>(def));
          }
          ks.ConsDon("LF3", t.Cell(i, 3));
          ks.Sai("LF3", t.Cell(i, 3), TR, false, "[]", "B");
          if (const int r = retour(1); r != 0) {
            if (r < 0) return Suite::Nom;
            etape = r;
            break;
          }
          if (!TotalAccepte(type, dec, KyNbCh::CVI(t.Cell(i, 3)))) break;
          totalDefaut = KyNbCh::CVI(t.Cell(i, 3));
        }
        etape = 4;
        break;
      }
      case 4: {
        const int total = KyNbCh::CVI(t.Cell(i, 3));
        bool court = true;
        if (QuestionEntierCourt(type, dec, total)) {
          ks.MesAD("LF3", "I", "|n|<32767");
          court = !(t.Cell(i, 8) == "S" && KyNbCh::CVI(t.Cell(i, 9)) == 4);
          ks.SaiLON(court, TR, "B");
          if (TR == kd.FH()) {
            etape = 3;
            break;
          }
          if (TR == kd.PH() || kd.AbandonSaisie()) return Suite::Nom;
        }
        const FormatInterne f = CalculeFormat(type, dec, total, court);
        t.Cell(i, 8) = std::string(1, f.format);
        t.Cell(i, 9) = KyNbCh::MKI(static_cast<std::int16_t>(f.largeur));
        ks.MesAD("LF3", "B", "Format Interne : " + t.Cell(i, 8) + std::to_string(f.largeur));
        std::string fin;
        KyNbCh::ChaiNum(debut + f.largeur - 1, 0, fin);
        ks.ConsDon("PF", fin);
        etape = 5;
        break;
      }
      case 5: {
        ks.Sai("LF5", t.Cell(i, 5), TR, false, "[]", "B");
        if (const int r = retour(1); r != 0) {
          if (r < 0) return Suite::Nom;
          etape = r;
          break;
        }
        t.Cell(i, 5) = TrimEnd(t.Cell(i, 5));
        if (VariableValide(t.Cell(i, 5))) etape = 6;
        break;
      }
      case 6: {
        const std::string def = ExempleDefaut(type, dec, KyNbCh::CVI(t.Cell(i, 3)),
                                              Lettre(t.Cell(i, 8)), TrimEnd(t.Cell(i, 1)));
        if (TrimEnd(t.Cell(i, 6)).empty()) {
          t.Cell(i, 6) = def;
          ks.MesSD("LF6", "N", "", false);
        } else {
          ks.MesSD("LF6", "B", "Ex Implicite : " + def, false);
        }
        ks.Sai("LF6", t.Cell(i, 6), TR, false, "[]", "B");
        if (const int r = retour(5); r != 0) {
          if (r < 0) return Suite::Nom;
          etape = r;
          break;
        }
        etape = 7;
        break;
      }
      case 7: {
        const std::string impl = DomaineImplicite(type, dec, Lettre(t.Cell(i, 8)));
        if (TrimEnd(t.Cell(i, 10)).empty() && i > t.NbLignes) {
          t.Cell(i, 10) = impl;
        } else {
          ks.MesSD("LF10", "N", "Domaine Implicite : " + (impl.empty() ? "Prédéfini"_cp : impl),
                   false);
        }
        ks.Sai("LF10", t.Cell(i, 10), TR, false, "[]", "B");
        if (const int r = retour(6); r != 0) {
          if (r < 0) return Suite::Nom;
          etape = r;
          break;
        }
        t.Cell(i, 10) = TrimEnd(t.Cell(i, 10));
        if (t.Cell(i, 10).empty()) {
          ks.MesSD("LF10", "B", "Domaine Prédéfini Primitif"_cp, false);
          etape = 8;
          break;
        }
        bool trouve = false;
        for (;;) {
          ba.LectCle(d.NBaDom, KyNbCh::FCG(t.Cell(i, 10), 20, true), d.NFDom, trouve);
          if (trouve) break;
          ks.MemEcrSais();
          std::string code = t.Cell(i, 10);
          std::int16_t tr = 0;
          EntDomaine(code, tr);
          ks.ResEcrSais();
          if (kd.AbandonSaisie()) return Suite::Nom;
          if (EstRetour(tr)) break;
        }
        if (!trouve) break;  // the code asked again
        ks.MesSD("LF10", "B", TrimEnd(d.c.NOMDOM), false);
        etape = 8;
        break;
      }
      case 8: {
        if (TrimEnd(t.Cell(i, 7)).empty()) t.Cell(i, 7) = std::string(1, ModificationDefaut(type));
        ks.Sai("LF7", t.Cell(i, 7), TR, false, "[]", "B");
        if (const int r = retour(7); r != 0) {
          if (r < 0) return Suite::Nom;
          etape = r;
          break;
        }
        std::string m = TrimEnd(t.Cell(i, 7));
        KyNbCh::MinMaj(m);
        t.Cell(i, 7) = m;
        if (NomModification(m).empty()) break;
        ks.MesAD("LF7", "N", NomModification(m));
        return Suite::Complete;
      }
    }
  }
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
  BracketListService bl;
  int i = 1;
  bool initialise = true;
  std::string mode;
  for (;;) {
    if (kd.AbandonSaisie()) return false;
    if (initialise) {
      if (i > t.NbLignes) {
        InitLigne(t, i);
        mode = "Adjonction";
      } else {
        mode = "Modification";
      }
      initialise = false;
    }
    const std::int32_t debut = t.CalFinLigne(i - 1) + 1;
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
    ks.MesAD("LF1", "I", mode);
    mode.clear();
    ks.MesSR("LF1", "N",
             "(F1 Enr - F2 Suiv - F3 Choix - F4 Adj - F5 Ins Après - F6 Sup - F7 Dup Après)"_cp,
             false, false);
    ks.MesSD("LF2", "N", "(A,M,N,D,E,B,L)", false);
    ks.MesSD("LF5", "N", "$ de Fin Implicite", false);
    ks.MesSD("LF7", "N", "(U,R,A,S)", false);
    ks.MesSD("LF10", "N", "Rien si Domaine Primitif", false);
    if (i > 1) {
      const int p = i - 1;
      std::string prec = "Champs Précédent : "_cp + TrimEnd(t.Cell(p, 1)) + " " +
                         TrimEnd(t.Cell(p, 5)) + " " + t.Cell(p, 2) +
                         Num(KyNbCh::CVI(t.Cell(p, 3)));
      if (t.Cell(p, 2) == "M" || t.Cell(p, 2) == "N") {
        prec += "." + std::to_string(KyNbCh::CVI(t.Cell(p, 4)));
      }
      ks.MesBasEcran("N", prec);
    }
    const std::string ancien = t.Cell(i, 1);
    std::int16_t TR = 0;
    ks.Sai("LF1", t.Cell(i, 1), TR, false, "[]", "B");
    if (kd.AbandonSaisie()) return false;
    t.Cell(i, 1) = TrimEnd(t.Cell(i, 1));
    const bool vide = t.Cell(i, 1).empty();
    if (EstRetour(TR)) {
      if (i == 1) return false;
      if (TR == kd.FH()) {
        --i;
        mode = "Modification";
      } else {
        i = 1;
        mode = "Modif Premier";
      }
      continue;
    }
    if (TR == kd.F1() && t.NbLignes >= 1) return true;
    if (TR == kd.F2() && i <= t.NbLignes) {
      ++i;
      mode = "Modif Suiv";
      if (i > t.NbLignes) initialise = true;
      continue;
    }
    if (TR == kd.F3() && t.NbLignes > 0) {
      std::string entete, donnees;
      t.ListeLignes(entete, donnees);
      std::vector<Value> w;
      CallByNameV(Choix(), "ChoixList",
                  {Value("CHOIX D'UN CHAMP - Fichier : " + nomFic), Value(entete), Value(donnees),
                   Value(std::int64_t{0}), Value(false)},
                  &w);
      const std::int64_t nc = w.size() > 3 ? AsLong(w[3]) : 0;
      if (nc >= 1 && nc <= t.NbLignes) i = static_cast<int>(nc);
      mode = "Modif Choix";
      continue;
    }
    if (TR == kd.F4()) {
      i = t.NbLignes + 1;
      initialise = true;
      continue;
    }
    if (TR == kd.F5()) {
      std::string op;
      if (t.InsLigne(i, op)) {
        mode = op;
      } else {
        ks.MesBasEcran("B", op);
      }
      continue;
    }
    if (TR == kd.F6() && i <= t.NbLignes) {
      for (int k = i + 1; k <= t.NbLignes + 1; ++k) CopieLigne(t, k, k - 1);
      --t.NbLignes;
      mode = "Pred Sup";
      if (i > t.NbLignes) InitLigne(t, i);
      continue;
    }
    if (TR == kd.F7() && t.NbLignes > 0) {
      std::string entete, donnees;
      t.ListeLignes(entete, donnees);
      std::vector<Value> w;
      CallByNameV(Choix(), "SelectList",
                  {Value("DUPLICATION DE CHAMPS - Fichier : " + nomFic), Value(entete),
                   Value(donnees), Value(std::string("[]")), Value(false)},
                  &w);
      std::string sel = w.size() > 3 ? AsText(w[3]) : std::string("[]");
      const int o = i;
      int dd = 0;
      const int montre = (bl.NbListe(sel) > 0 && o <= t.NbLignes) ? o + 1 : o;
      while (bl.NbListe(sel) > 0) {
        std::string x;
        bl.PremList(sel, x);
        const int X = static_cast<int>(AsLong(Value(x)));
        std::string op;
        if (!t.InsLigne(i, op)) {
          ks.MesBasEcran("B", op);
          break;
        }
        ++dd;
        const int source = X <= o ? X : X + dd;
        if (source >= 1 && source <= t.NbLignes) CopieLigne(t, source, i);
      }
      i = montre;
      mode = "Modif Dupli";
      continue;
    }
    if (vide) {
      if (i == 1) {
        initialise = i > t.NbLignes;
        continue;
      }
      if (i > t.NbLignes) return true;
      t.Cell(i, 1) = ancien;
      ks.MesSD("LF1", "B", "Suppression des Champs Restants : ", false);
      bool oui = false;
      ks.SaiLON(oui, TR, "B");
      if (kd.AbandonSaisie()) return false;
      if (TR == kd.CR() && oui) {
        t.NbLignes = i - 1;
        return true;
      }
      continue;
    }
    if (AutresChamps(t, i, debut, totalDefaut) == Suite::Complete) {
      if (i > t.NbLignes) t.NbLignes = i;
      ++i;
      initialise = true;
    }
  }
}

}  // namespace ky

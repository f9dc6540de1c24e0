// The entry-program generator on small dictionaries: the whole text for one file against its
// golden lines, the screens of 35 fields, the key computations, the consultation's columns,
// a dictionary that cannot give a program (a message, no end of the application), and the
// parameter screen driven by keys on the in-memory screen up to the viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "system/kys/KyS.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr int kEnter = 13, kEsc = 27, kUp = 38, kPgUp = 33;

std::string Titre(const std::string& t) {
  std::string p = t.substr(0, 40);
  p.resize(40, ' ');
  return "Rem =" + std::string(33, ' ') + p + " =";
}

DictLigne Texte(const std::string& nom, const std::string& var, int n) {
  return {nom, 'A', n, 0, var, 'A', n};
}

class Generateurs : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    dir = testing::NewCompanyDir("ky_genps");
    kd.NomApp() = "Cg";
    messages = std::make_shared<testing::NotedMessages>();
    kd.DllMessage() = messages;
    kys = std::make_shared<KyS>();
    kys->OuvS();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    ChainService::Oublie();
    kd.DllMessage() = nullptr;
    kd.AbandonSaisie() = false;
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  // The field `var` of file `nom` gets the modification type `m` (U R A S).
  void Modification(const std::string& nom, const std::string& var, char m) {
    Dictionnaire& d = Dictionnaire::Get();
    ASSERT_TRUE(d.LitFic(nom));
    ChainService cs;
    for (std::int32_t e = cs.PremChaine(d.NFLfic); e != 0; e = cs.SuivChaine(d.NFLfic, e)) {
      d.Lire(DictFile::Lfic, e);
      if (std::string(KyNbCh::FRD(d.c.LF5)) == var) {
        d.c.LF7 = std::string(1, m);
        d.Ecrire(DictFile::Lfic, e);
        return;
      }
    }
    FAIL() << var;
  }
  // The file Ecrit: a key of two fields, a shown-only field, a system field, an amount and a
  // number as wide, a yes/no field, a record number, and a secondary tree on part of the label.
  void Ecrit() {
    DictFichier f;
    f.nom = "Ecrit";
    f.longEnr = 64;
    f.lignes = {Texte("Code", "CODE", 6),
                {"Date", 'D', 3, 0, "DATE", 'A', 3},
                Texte("Libellé"_cp, "LIB", 30),
                {"Montant", 'M', 15, 2, "MT", 'D', 8},
                {"Quantité;Nb"_cp, 'N', 15, 0, "QTE", 'A', 15},
                {"Lettré"_cp, 'B', 1, 0, "LET", 'A', 1},
                {"Suivant", 'E', 3, 0, "AV", 'A', 3},
                Texte("Total", "TOT", 4),
                Texte("Marque", "SYS", 2)};
    f.arbres = {{"ECRA", 'P', 9, "[[CODE,_,_],[DATE,_,_]]"},
                {"ECRB", 'S', 16, "[[LIB,_,10],[CODE,_,_]]"}};
    Dictionnaire::Get().EcritFichier(f);
    Modification("Ecrit", "TOT", 'A');
    Modification("Ecrit", "SYS", 'S');
  }
  std::vector<std::string> Genere(const std::string& nfic) {
    TexteGenere::Get().InitGenCode();
    GenProgrammeSaisie(ParamsPsDefaut(nfic), AnalyseGen(nfic));
    return TexteGenere::Get().Lignes();
  }
  static bool Contient(const std::vector<std::string>& t, const std::string& s) {
    return std::any_of(t.begin(), t.end(),
                       [&](const std::string& l) { return l.find(s) != std::string::npos; });
  }
  static long Compte(const std::vector<std::string>& t, const std::string& s) {
    return std::count_if(t.begin(), t.end(),
                         [&](const std::string& l) { return l.find(s) != std::string::npos; });
  }

  fs::path dir;
  std::shared_ptr<KyS> kys;
  std::shared_ptr<testing::NotedMessages> messages;
};

// The golden text of a generation, kept beside this test in UTF-8.
std::vector<std::string> Golden(const std::string& name) {
  const char* env = std::getenv("KY_SOURCE_DIR");
  const fs::path source =
      env != nullptr ? fs::path(env) / "tests/system/gen" : fs::path(__FILE__).parent_path();
  std::ifstream in(source / "golden" / name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(Utf8ToCp1252(l));
  return lines;
}

void ExpectGolden(const std::vector<std::string>& got, const std::string& name) {
  const std::vector<std::string> want = Golden(name);
  ASSERT_FALSE(want.empty()) << name;
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    EXPECT_EQ(i < got.size() ? got[i] : "(none)", i < want.size() ? want[i] : "(none)")
        << name << " line " << i;
  }
}

TEST_F(Generateurs, TheEntryProgramOfAFileIsItsGoldenLines) {
  Ecrit();
  const std::vector<std::string> t = Genere("Ecrit");
  ExpectGolden(t, "EntEcrit.txt");
  // The calling screen finds its file's record again.
  EXPECT_EQ(Dictionnaire::Get().c.NOMFIC, "Ecrit ");
}

TEST_F(Generateurs, TheListingAndCsvProgramsOfAFileAreTheirGoldenLines) {
  Ecrit();
  const AnalyseFichier a = AnalyseGen("Ecrit", false);
  for (const auto& [csv, golden] : {std::pair{false, "EdtEcrit.txt"}, {true, "CsvEcrit.txt"}}) {
    TexteGenere::Get().InitGenCode();
    GenProgrammeEdition({"Ecrit", "CsvEcrit", csv}, a);
    ExpectGolden(TexteGenere::Get().Lignes(), golden);
  }
}

// A file of `cles` key fields and `autres` other fields, all texts of 4 characters.
void Large(int cles, int autres) {
  DictFichier f;
  f.nom = "Large";
  f.longEnr = 512;
  std::string lcle;
  for (int i = 0; i < cles; ++i) {
    f.lignes.push_back(Texte("Cle " + std::to_string(i), "K" + std::to_string(i), 4));
    lcle += (lcle.empty() ? "" : ",") + std::string("[K") + std::to_string(i) + ",_,_]";
  }
  for (int i = 0; i < autres; ++i) {
    f.lignes.push_back(Texte("Champ " + std::to_string(i), "C" + std::to_string(i), 4));
  }
  f.arbres = {{"LARA", 'P', 4 * cles, "[" + lcle + "]"}};
  Dictionnaire::Get().EcritFichier(f);
}

TEST_F(Generateurs, ThirtyFiveFieldsAScreenTheKeyFirst) {
  struct Cas {
    int cles, autres;
    std::vector<std::size_t> ecrans;
  };
  const Cas cases[] = {{10, 60, {35, 35}}, {10, 61, {35, 35, 1}}, {3, 0, {3}}, {2, 33, {35}}};
  for (const Cas& c : cases) {
    SCOPED_TRACE(std::to_string(c.cles) + " + " + std::to_string(c.autres));
    Large(c.cles, c.autres);
    const AnalyseFichier a = AnalyseGen("Large");
    std::vector<std::size_t> tailles;
    for (const auto& e : a.ecrans) tailles.push_back(e.size());
    EXPECT_EQ(tailles, c.ecrans);
    EXPECT_EQ(a.ecr1NC.size(), c.ecrans[0] - static_cast<std::size_t>(c.cles));
    const std::vector<std::string> t = Genere("Large");
    const std::size_t n = c.ecrans.size();
    EXPECT_TRUE(Contient(t, n > 1 ? "MultEcr=Vrai" : "MultEcr=Faux"));
    // Every non-key field but those of the last screen goes on with F2.
    EXPECT_EQ(Compte(t, "Else If TR=F2 Then Goto "),
              n > 1 ? c.autres - static_cast<long>(c.ecrans.back()) : 0);
    // No jump anywhere to an empty label.
    for (const std::string& l : t) {
      EXPECT_FALSE(l.ends_with("Goto ") || l.find("Goto  ") != std::string::npos) << l;
    }
    for (std::size_t e = 2; e <= n; ++e) {
      const std::string no = std::to_string(e);
      EXPECT_TRUE(Contient(t, "DesEcrLe" + no + ":")) << no;
      EXPECT_TRUE(Contient(t,
                           "Call Titre(\"Entr\xE9"
                           "e Du Fichier Large - No " +
                               no + "\")"));
      EXPECT_TRUE(Contient(t, "Rem Saisie Ecran No " + no));
    }
    EXPECT_FALSE(Contient(t, "DesEcrLe" + std::to_string(n + 1) + ":"));
    if (n >= 2) {
      // F2 on the first screen saves it, then the second screen; its first field goes back
      // up to the first screen.
      EXPECT_TRUE(Contient(t, "If TR=F1 Then Goto EnrLe Else If TR=F2 Then Goto MemEcrLe1"));
      EXPECT_TRUE(Contient(t, "If TR=FH Then Goto DesEcrLe1 Else If TR=PH Then Goto DesEcrLe1"));
      EXPECT_TRUE(Contient(t,
                           "F1 Enregistrement - F2 Ecran Suivant - Fl\xEA"
                           "che"));
    }
    if (n == 3) {
      EXPECT_TRUE(Contient(t, "Else If TR=F2 Then Goto DesEcrLe3"));
    }
    if (c.autres == 0) {
      EXPECT_FALSE(Contient(t, "Rem Saut \xE0 la Rubrique Hors Cl\xE9"));
    }
  }
}

TEST_F(Generateurs, KeysAreComputedFromTheirPartsEachVariableOnce) {
  struct Cas {
    const char* lcle;
    const char* ligne;
  };
  const Cas cases[] = {
      {"[[CODE,_,_],[DATE,1,3]]", "Cle$=CODE$+MID$(DATE$,1,3)"},
      {"[[NOM,_,5]]", "Cle$=MID$(NOM$,1,5)"},
      {"[[NOM,3,_]]", "Cle$=MID$(NOM$,3,28)"},
      {"[[NOM,_,_],[CODE,2,4],[NOM,1,2]]", "Cle$=NOM$+MID$(CODE$,2,3)"},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.lcle);
    DictFichier f;
    f.nom = "Cles";
    f.longEnr = 64;
    f.lignes = {Texte("Code", "CODE", 6), Texte("Date", "DATE", 8), Texte("Nom", "NOM", 30)};
    f.arbres = {{"CLEA", 'P', 10, c.lcle}};
    Dictionnaire::Get().EcritFichier(f);
    const AnalyseFichier a = AnalyseGen("Cles");
    const std::vector<std::string> t = Genere("Cles");
    EXPECT_EQ(Compte(t, c.ligne), 3) << "read, written, deleted";
    // A field the key uses in part is also among the other fields, declared once.
    for (const ElemChamp& k : a.keyTrip) {
      const bool entier = k.pd == "_" && k.pf == "_";
      EXPECT_EQ(std::count_if(a.nonCle.begin(), a.nonCle.end(),
                              [&](const ElemChamp& x) { return x.v == k.v; }),
                entier ? 0 : 1)
          << k.v;
    }
    const auto dim = std::find_if(t.begin(), t.end(), [](const std::string& l) {
      return l.find("Dim xCODE$") != std::string::npos || l.find("Dim xNOM$") != std::string::npos;
    });
    ASSERT_NE(dim, t.end());
    for (const char* v : {"xCODE$", "xDATE$", "xNOM$"}) {
      EXPECT_EQ(Compte({*dim}, v), 1) << *dim;
    }
  }
}

TEST_F(Generateurs, ASecondaryTreeAddsItsInsertionAndDeletion) {
  Ecrit();
  const std::vector<std::string> avec = Genere("Ecrit");
  EXPECT_EQ(Compte(avec, "Call InsS(ECRBT%,Cle$,DERNENR&)"), 1);
  EXPECT_EQ(Compte(avec, "Call SupS(ECRBT%,Cle$,EnrMod&)"), 1);
  // Without it, neither.
  DictFichier f;
  f.nom = "Seul";
  f.longEnr = 16;
  f.lignes = {Texte("Code", "CODE", 6)};
  f.arbres = {{"SEUA", 'P', 6, "[[CODE,_,_]]"}};
  Dictionnaire::Get().EcritFichier(f);
  const std::vector<std::string> sans = Genere("Seul");
  EXPECT_FALSE(Contient(sans, "Call InsS("));
  EXPECT_FALSE(Contient(sans, "Call SupS("));
  EXPECT_TRUE(Contient(sans, "Call InsP(SEUAT%,Cle$,SeulD%,DernEnr&)"));
}

TEST_F(Generateurs, ListingColumnsTotalsAndCsvHeader) {
  struct Cas {
    std::vector<DictLigne> lignes;
    std::vector<std::string> attendues, absentes;
  };
  const Cas cases[] = {
      // No number: the frame closes on the empty list and no totals are written.
      {{Texte("Code", "CODE", 6), {"Date", 'D', 3, 0, "DATE", 'A', 3}},
       {"CALL EDTFINCADRE(\"[]\")",
        "Call Cadredt(\"[PS,1,[[CODE,Code,A,6,G],[DATE,Date,D,C]],[]]\")"},
       {"CALL EDTOTAL(", "CALL EDTFINCOL(", "Rem Totaux des Colonnes"}},
      // Two numbers as wide: the first is the widest; an amount in 4 bytes becomes a double.
      {{Texte("Code", "CODE", 6),
        {"Prix", 'M', 9, 2, "PX", 'S', 4},
        {"Total", 'M', 15, 2, "TT", 'D', 8},
        {"Autre", 'N', 15, 0, "AU", 'A', 15}},
       {"CALL EDTOTAL(\"[[[TT,Totaux]],[[PX,1],[TT,1],[AU,1]]]\",\"+\")",
        "Call AColM(\"PX\",CDBL(CVS(PX$)))", "Call AColM(\"TT\",CVD(TT$))"},
       {}},
      // A record number has no column but its line.
      {{Texte("Code", "CODE", 6), {"Suite", 'E', 3, 0, "SU", 'A', 3}},
       {"Call ACol(\"SU\",SU$)", "[[CODE,Code,A,6,G]],[]]"},
       {"[SU,"}},
  };
  for (const Cas& c : cases) {
    DictFichier f;
    f.nom = "Edt";
    f.longEnr = 64;
    f.lignes = c.lignes;
    f.arbres = {{"EDTA", 'P', 6, "[[CODE,_,_]]"}};
    Dictionnaire::Get().EcritFichier(f);
    TexteGenere::Get().InitGenCode();
    GenProgrammeEdition({"Edt", "CsvEdt", false}, AnalyseGen("Edt", false));
    const std::vector<std::string> t = TexteGenere::Get().Lignes();
    for (const std::string& s : c.attendues) EXPECT_TRUE(Contient(t, s)) << s;
    for (const std::string& s : c.absentes) EXPECT_FALSE(Contient(t, s)) << s;
  }
}

TEST_F(Generateurs, ADictionaryThatCannotGiveAProgramStopsWithItsMessage) {
  Ecrit();
  struct Cas {
    const char* fichier;
    std::vector<DictArbre> arbres;
    const char* message;
  };
  const Cas cases[] = {
      {"Absent", {}, "@ Absent@ Inconnu "},
      {"Nu", {}, "@ Nu@ Sans B-Arbre Primaire "},
      {"Deux",
       {{"DEUA", 'P', 6, "[[CODE,_,_]]"}, {"DEUB", 'P', 6, "[[CODE,_,_]]"}},
       "Plusieurs Table Primaire"},
      {"Faux", {{"FAUA", 'P', 6, "[[NOM,_,_]]"}}, "CODE<>NOM"},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.fichier);
    if (std::string(c.fichier) != "Absent") {
      DictFichier f;
      f.nom = c.fichier;
      f.longEnr = 16;
      f.lignes = {Texte("Code", "CODE", 6)};
      f.arbres = c.arbres;
      Dictionnaire::Get().EcritFichier(f);
    }
    try {
      AnalyseGen(c.fichier);
      ADD_FAILURE() << "no stop";
    } catch (const ArretGeneration& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A secondary tree the dictionary no longer has: the text stops where it was, with the
  // message, and the application goes on.
  const AnalyseFichier a = AnalyseGen("Ecrit");
  AnalyseFichier manque = a;
  manque.listSec = {"ECRZ"};
  scripted->Key(kEsc);
  EXPECT_FALSE(ky::Genere("X", [&] { GenProgrammeSaisie(ParamsPsDefaut("Ecrit"), manque); }));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("ECRZNon Trouv\xE9 dans Fichier B-Arbre"), std::string::npos)
      << messages->shown[0];
  EXPECT_TRUE(Contient(TexteGenere::Get().Lignes(), "Call InsP(ECRAT%"));
  EXPECT_TRUE(anomaly->message.empty());
}

// The menu programs: their parameter screens on the in-memory screen, then the viewer.
TEST_F(Generateurs, EntryProgramParametersThenTheViewer) {
  Ecrit();
  TexteGenere::Get().InitGenCode();
  TexteGenere::Get().GenInst("Avant");
  // An empty name: nothing generated.
  scripted->Key(kEnter);
  GenPs();
  EXPECT_EQ(TexteGenere::Get().Lignes().back(), "Avant");
  // An unknown file is asked again. The procedure proposed is typed over, Up on the title
  // goes back to it, Page Up on the suffix back to the file, where another file is chosen:
  // what was typed stays, nothing is proposed again.
  DictFichier autre;
  autre.nom = "Autre";
  autre.longEnr = 16;
  autre.lignes = {Texte("Code", "CODE", 6)};
  autre.arbres = {{"AUTA", 'P', 6, "[[CODE,_,_]]"}};
  Dictionnaire::Get().EcritFichier(autre);
  kd.AbandonSaisie() = false;
  scripted->Type("Zzzzz");
  scripted->Key(kEnter);
  scripted->Type("Ecrit");  // over the name refused
  scripted->Key(kEnter);
  scripted->Type("Ab");  // in place of EntEcrit
  scripted->Key(kEnter);
  scripted->Key(kUp);  // on the title: back to the procedure
  scripted->Type("Xy");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // the title
  scripted->Key(kPgUp);   // on the suffix: back to the file
  scripted->Type("Autre");
  Enters(4);
  // The script runs out in the viewer, which stays drawn.
  GenPs();
  EXPECT_TRUE(messages->shown.empty());
  const std::vector<std::string>& t = TexteGenere::Get().Lignes();
  ASSERT_GT(t.size(), 10u);
  EXPECT_EQ(t[2], Titre("Entr\xE9"
                        "e Du Fichier Ecrit"));
  EXPECT_EQ(t[10], "    Sub Xy(Code$)");
  EXPECT_TRUE(Contient(t, "DebSaisEt:"));
  EXPECT_TRUE(Contient(t, "Sub ConsAutre(Code$)"));
  EXPECT_TRUE(OnScreen("G\xE9n\xE9ration de Code - Programme de Saisie Autre"));
  EXPECT_TRUE(OnScreen("Sub Xy(Code$)"));
}

// A file the dictionary does not describe is asked again, saying so on the caret line.
TEST_F(Generateurs, AnUnknownFileSaysWhy) {
  Ecrit();
  scripted->Type("ZZZ");
  scripted->Key(kEnter);
  GenPs();  // abandoned on the file asked again
  EXPECT_TRUE(
      OnScreen("Fichier ZZZ Inconnu des Fichiers Sp\xE9"
               "cifi\xE9s (Raccourci SF) - Curseur"));
}

TEST_F(Generateurs, ListingProgramParametersThenTheViewer) {
  Ecrit();
  scripted->Type("Ecrit");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // CsvEcrit
  scripted->Type("O");    // a CSV file
  scripted->Key(kEnter);
  GenPe();
  const std::vector<std::string>& t = TexteGenere::Get().Lignes();
  EXPECT_TRUE(Contient(t, "Sortie du Fichier Ecrit au Format Csv"));
  EXPECT_TRUE(Contient(t, "    Sub CsvEcrit"));
  EXPECT_TRUE(OnScreen("G\xE9n\xE9ration de Code - Sortie Csv Ecrit"));
  // A file without a primary tree: the message, no viewer.
  DictFichier f;
  f.nom = "Nu";
  f.longEnr = 16;
  f.lignes = {Texte("Code", "CODE", 6)};
  Dictionnaire::Get().EcritFichier(f);
  kd.AbandonSaisie() = false;
  TexteGenere::Get().InitGenCode();
  scripted->Type("Nu");
  Enters(3);
  GenPe();
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("@ Nu@ Sans B-Arbre Primaire "), std::string::npos);
  EXPECT_EQ(TexteGenere::Get().Lignes().size(), 1u);
  EXPECT_TRUE(anomaly->message.empty());
}

}  // namespace
}  // namespace ky

// The generated-text engine (indentation from the lines before, banners, the line table), the
// file declarations generator on a small dictionary (the whole text against its golden lines),
// a generation stopped by the dictionary, and the viewer with its save key on the in-memory
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"
#include "support/temp_tree.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "system/kys/KyS.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// Key codes the tests queue on the scripted keyboard: Escape leaves the viewer, F2 saves the text,
// End goes to its last lines.
constexpr int kEsc = 27, kF2 = 113, kEnd = 35;

// Counts the leading blanks of a line. A line that is empty or all blanks gives 0, because the
// search then returns npos, which must not be turned into a column.
int Retrait(const std::string& l) {
  const std::size_t b = l.find_first_not_of(' ');
  return b == std::string::npos ? 0 : static_cast<int>(b);
}

// Builds an expected line from its column and its text, so that the tables below show the
// indentation as a number. The column must not be negative: the cast to an unsigned size would ask
// for an enormous string.
std::string L(int retrait, const std::string& texte) {
  return std::string(static_cast<std::size_t>(retrait), ' ') + texte;
}

// A rule of a banner: 4 characters of "Rem " and 76 of the fill make 80.
std::string Trait(char c) { return "Rem " + std::string(76, c); }
// The title line between two rules. The title is cut or padded to 40 characters, so the line is 5
// + 33 + 40 + 2 = 80 wide and the title starts at offset 38.
std::string Titre(const std::string& t) {
  std::string p = t.substr(0, 40);
  p.resize(40, ' ');
  return "Rem =" + std::string(33, ' ') + p + " =";
}

// Each line's column comes from the lines recorded before it. A remark sits 4 under its Sub and an
// instruction 4 under its remark. Inside a block the remark moves right by the length of the
// opening word and its blank: 8 + 3 = 11 under "If ", 8 + 6 = 14 under "While ". The closing line
// returns to the column of its opener.
TEST(TexteGenere, IndentationFollowsTheLinesBefore) {
  TexteGenere& g = TexteGenere::Get();
  g.InitGenCode();
  g.GenInst("Sub EntClient");
  g.GenRem("Marquage", -1, "");
  g.GenInst("Call Marquer");
  g.GenRem("Initialisation Avant Saisie", -1, "");
  g.GenInst("DernEnr&=0");
  g.GenInst("Ecrm=Faux");
  g.GenInst("If Ecrm Then");
  g.GenRem("Ecriture", -1, "");
  g.GenInst("Call Ecrire");
  g.GenInst("End If");
  // Once the If is closed, the remark goes back to column 4, that of the remarks before the block,
  // and not to 11.
  g.GenRem("Suite", -1, "");
  g.GenInst("If A Then B=1");  // a one-line If is an instruction
  g.GenInst("C=2");
  g.GenInst("FinCl:");  // a label: column 0, not recorded
  // Column 8 again shows that the label at column 0 did not become the reference for the next
  // line.
  g.GenInst("D=3");
  g.GenLigneVide();  // not recorded either
  g.GenInst("E=4");
  g.GenInst("While Exist");
  g.GenRem("Suivant", -1, "");
  g.GenInst("Call SuivCle");
  g.GenInst("Wend");
  g.GenInst("End Sub");
  const std::vector<std::pair<std::string, int>> want = {
      {"", 0},
      {"Sub EntClient", 0},
      {"Rem Marquage", 4},
      {"Call Marquer", 8},
      {"Rem Initialisation Avant Saisie", 4},
      {"DernEnr&=0", 8},
      {"Ecrm=Faux", 8},
      {"If Ecrm Then", 8},
      {"Rem Ecriture", 11},
      {"Call Ecrire", 15},
      {"End If", 8},
      {"Rem Suite", 4},
      {"If A Then B=1", 8},
      {"C=2", 8},
      {"FinCl:", 0},
      {"D=3", 8},
      {"", 0},
      {"E=4", 8},
      {"While Exist", 8},
      {"Rem Suivant", 14},
      {"Call SuivCle", 18},
      {"Wend", 8},
      {"End Sub", 0},
  };
  // The sizes are asserted first, since the loop indexes both lists with the same counter.
  ASSERT_EQ(g.Lignes().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(g.Lignes()[i], L(want[i].second, want[i].first)) << i;
  }
  // 23 lines are in the text, of which 20 are recorded for the search of earlier columns.
  EXPECT_EQ(g.Enregistrees(), want.size() - 3);  // the first, the label and the empty line
  // InitGenCode leaves one empty line at the head, so the text opens with CR LF: 2 characters plus
  // the 13 of the Sub line make the 15 compared.
  EXPECT_EQ(g.Texte().substr(0, 15), "\r\nSub EntClient");
}

// Prefix matching has side effects that these cases fix: "Format$(x)" counts as FOR and "ElseIf"
// as ELSE. An If with something after Then opens no block and is a plain instruction, and a final
// colon makes a label even of a remark.
TEST(TexteGenere, TypesArePrefixesOfTheTrimmedUpperCaseLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"  if x then", "IF"}, {"IF X THEN Y", "Inst"}, {"Format$(x)", "FOR"},
      {"ElseIf", "ELSE"},    {"End If", "END IF"},    {"Exit Sub", "EXIT SUB"},
      {"Fin:", "Etiquette"}, {"Rem x:", "Etiquette"}, {"Next I", "NEXT"},
      {"wend", "WEND"},      {"Sub X", "SUB"},        {"Call X", "Inst"},
  };
  for (const auto& [ligne, type] : cases) EXPECT_EQ(TexteGenere::TypeInst(ligne), type) << ligne;
}

TEST(TexteGenere, BannersAreEightyCharactersAndTheTableGrows) {
  TexteGenere& g = TexteGenere::Get();
  g.InitGenCode();
  g.GenBandeau("Un titre bien plus long que les quarante caracteres permis", "*", "-");
  // The empty first line, then the upper rule, the title and the lower rule.
  ASSERT_EQ(g.Lignes().size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(g.Lignes()[i].size(), 80u) << i;
  EXPECT_EQ(g.Lignes()[1], Trait('*'));
  EXPECT_EQ(g.Lignes()[2].substr(4, 1), "*");
  EXPECT_EQ(g.Lignes()[2].substr(38, 40), "Un titre bien plus long que les quarante");
  EXPECT_EQ(g.Lignes()[3], Trait('-'));
  g.GenInst("X=1");  // after a rule: column 4
  EXPECT_EQ(Retrait(g.Lignes().back()), 4);
  for (int i = 0; i < 45; ++i) g.GenInst("Y=" + std::to_string(i));
  // 3 banner lines, the instruction X=1 and the 45 of the loop make 49; the empty first line is
  // not counted.
  EXPECT_EQ(g.Enregistrees(), 49u);
  EXPECT_EQ(g.DecalPrec(), 4);
  EXPECT_EQ(g.TypeInstPrec(), "Inst");
  // The bracketed list gives one remark per element, set between two empty remarks, so this header
  // is exactly the eight lines taken from the tail.
  g.GenEntete("Titre", "[Premier,Second]");
  const std::vector<std::string> tail(g.Lignes().end() - 8, g.Lignes().end());
  EXPECT_EQ(tail, (std::vector<std::string>{Trait('='), Titre("Titre"), Trait('-'), "Rem ",
                                            "Rem Premier", "Rem Second", "Rem ", Trait('=')}));
}

// An Else takes the column of an If recorded earlier. With only a Sub before it the backward
// search finds none and throws, rather than choosing a column.
TEST(TexteGenere, AnElseWithoutIfStopsTheGeneration) {
  TexteGenere& g = TexteGenere::Get();
  g.InitGenCode();
  g.GenInst("Sub X");
  // Caught by hand because both the message and the name of the routine that stopped are checked.
  try {
    g.GenInst("Else");
    FAIL() << "no stop";
  } catch (const ArretGeneration& e) {
    EXPECT_EQ(std::string(e.what()), "@IF@ Type Instruction non Retrouvé "_cp);
    EXPECT_EQ(e.origine, "RechDecalPrecedent");
  }
  EXPECT_THROW(g.RechDecalId("Absent"), ArretGeneration);
}

// Describes two chained files in a fresh company folder. CLI is the header, with three fields and
// two trees; CLIL holds the lines, with two link fields and no tree. The tests generate
// declarations from these descriptions and read the messages through the shared pointer kept here.
class Declarations : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    dir = testing::NewCompanyDir("ky_gen");
    // This name ends up in the generated text, as in "Sub OuvCg".
    kd.NomApp() = "Cg";
    messages = std::make_shared<testing::NotedMessages>();
    kd.DllMessage() = messages;
    kys = std::make_shared<KyS>();
    kys->OuvS();
    Dictionnaire& d = Dictionnaire::Get();
    DictFichier cli;
    cli.nom = "CLI";
    cli.longEnr = 32;
    // The last number of a field is its width in the record, and the one the text uses: MT shows
    // 15 digits but takes 8 bytes. The three fields fill bytes 1 to 17 of the 32.
    cli.lignes = {{"Code", 'A', 6, 0, "CODE", 'A', 6},
                  {"Quantite", 'N', 3, 0, "QTE", 'A', 3},
                  {"Montant", 'M', 15, 2, "MT", 'D', 8}};
    // The key length is the sum of its parts: 3 for QTE and 6 for CODE give the 9 of CLIB.
    cli.arbres = {{"CLIA", 'P', 6, "[[CODE,_,_]]"}, {"CLIB", 'S', 9, "[[QTE,_,_],[CODE,_,_]]"}};
    d.EcritFichier(cli);
    DictFichier ligne;
    ligne.nom = "CLIL";
    ligne.longEnr = 16;
    ligne.parEntreprise = false;
    ligne.lignes = {{"Arriere", 'E', 3, 0, "AR", 'A', 3}, {"Avant", 'E', 3, 0, "AV", 'A', 3}};
    d.EcritFichier(ligne);
    // Positions count from 1. The links of a line are at 1 and 4, those of the header at 18 and
    // 21, just after the 17 bytes of declared fields.
    d.EcritChainage({"CLIL", 1, 4, "CLI", 18, 21});
  }
  // The record files are closed before their folder is removed, and the base class is torn down
  // last, the reverse of SetUp.
  void TearDown() override {
    RecordFileService().FermeTout();
    ChainService::Oublie();
    kd.DllMessage() = nullptr;
    kd.AbandonSaisie() = false;
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  fs::path dir;
  std::shared_ptr<KyS> kys;
  std::shared_ptr<testing::NotedMessages> messages;
};

TEST_F(Declarations, TheWholeTextOfAFileIsItsGoldenLines) {
  TexteGenere& g = TexteGenere::Get();
  DeclarationFichier("CLI   ");
  // The Mid positions are running sums of the widths: 1, then 1 + 6 = 7, then 7 + 3 = 10. The
  // Chainage call names the header file first, while the dictionary entry names the line file
  // first.
  const std::vector<std::string> want = {
      "",
      Trait('='),
      Titre("Ouverture des Fichiers et B-Arbres"),
      Trait('='),
      L(4, "Sub OuvCg"),
      L(8, "Rem Ouverture Fichier et B-Arbres Cg"),
      L(12, "Rem CLI.dat"),
      L(16, "Rem Ouverture du Fichier CLI.dat"),
      L(20, "Call Donnee(True,\"CLI\",32,CLID%,DllApl)"),
      L(16, "Rem Initialisation des Variables du Fichier"),
      L(20, "CODE = Space(6)"),
      L(20, "QTE = Space(3)"),
      L(20, "MT = Space(8)"),
      L(16, "Rem Ouverture du B-Arbre CLIA.dab"),
      L(20, "Call B_Arbre(True,\"CLIA\",6,\"P\",CLIAT%)"),
      L(16, "Rem Ouverture du B-Arbre CLIB.dab"),
      L(20, "Call B_Arbre(True,\"CLIB\",9,\"S\",CLIBT%)"),
      "",
      L(16, "Rem Chainage des Fichiers Cg"),
      L(20, "Rem Chainage de CLIL.dat - Entête : CLI.dat"_cp),
      L(24, "Call Chainage(CP + \"CLI\",32,18,21,CP + \"CLIL\",16,1,4)"),
      L(4, "End Sub"),
      "",
      Trait('='),
      Titre("Lecture/Ecriture des Fichiers"),
      Trait('='),
      L(4, "Rem CLI.dat"),
      L(8, "Rem Lecture"),
      L(12, "Sub LireCLI(E as Long)"),
      L(16, "Rem Déclaration"_cp),
      L(20, "Dim T as String"),
      L(16, "Rem Lecture du Fichier"),
      L(20, "Call LireFichier(CLID%,E,T)"),
      L(16, "Rem Distribution dans les Variables"),
      L(20, "CODE = Mid(T,1,6)"),
      L(20, "QTE = Mid(T,7,3)"),
      L(20, "MT = Mid(T,10,8)"),
      L(12, "End Sub"),
      L(8, "Rem Ecriture"),
      L(12, "Sub EcrireCLI(E as Long)"),
      L(16, "Rem Déclaration"_cp),
      L(20, "Dim T as String"),
      L(16, "Rem Constitution de l'Enregistrement"),
      L(20, "T = CODE + QTE + MT"),
      L(16, "Rem Ecriture du Fichier"),
      L(20, "Call EcrireFichier(CLID%,E,T)"),
      L(12, "End Sub"),
      "",
      Trait('='),
      Titre("Déclaration des Variables des Fichiers"_cp),
      Trait('='),
      L(4, "Rem Fichier CLI.dat"),
      L(8,
        "Public CLIAT As Integer, CLIBT As Integer, CLID As Integer, CODE As String, "
        "QTE As String, MT As String"),
  };
  EXPECT_EQ(g.Lignes(), want);
  // The calling screen finds its own file's record again.
  EXPECT_EQ(Dictionnaire::Get().c.NOMFIC, "CLI   ");

  // The line file: not per company, no tree; its chaining named from the other side.
  DeclarationFichier("CLIL");
  // A reference to the current text, taken after the second generation: each DeclarationFichier
  // starts the text afresh, so index 8 counts from the new first line.
  const std::vector<std::string>& l = g.Lignes();
  EXPECT_EQ(l[8], L(20, "Call Donnee(False,\"CLIL\",16,CLILD%,DllApl)"));
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.find("B_Arbre") != s.npos; }),
            0);
  EXPECT_EQ(l.back(), L(8, "Public CLILD As Integer, AR As String, AV As String"));
}

TEST_F(Declarations, AFileOrChainingTheDictionaryLacksStopsWithAMessage) {
  // An unknown file: the message, then the viewer on what was written (left with Escape).
  scripted->Key(kEsc);
  // A stopped generation returns false but still opens the viewer, which is why Escape is queued
  // beforehand.
  EXPECT_FALSE(Genere("X", [] { DeclarationFichier("NOFILE"); }));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("@ NOFILE@ Inconnu "), std::string::npos) << messages->shown[0];
  // A chaining whose header is not described.
  Dictionnaire::Get().EcritChainage({"CLI", 1, 4, "ABSENT", 1, 4});
  // The second run opens the viewer again and needs its own Escape.
  scripted->Key(kEsc);
  EXPECT_FALSE(Genere("X", [] { DeclarationFichier("CLI"); }));
  // The messages add up over the test, so the new one is at index 1.
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_NE(messages->shown[1].find("@ ABSENT@ Fichier Entête de Chainage Inconnu "_cp),
            std::string::npos)
      << messages->shown[1];
  // What was written before the stop is kept.
  EXPECT_FALSE(TexteGenere::Get().Lignes().empty());
}

TEST_F(Declarations, TheViewerScrollsToTheEndAndSavesTheTextWhole) {
  constexpr int kRight = 39;
  // The keys are queued before the viewer opens and are used in this order: to the end, save, move
  // right, leave.
  scripted->Key(kEnd);
  scripted->Key(kF2);
  scripted->Key(kRight);  // long lines move left by ten columns
  scripted->Key(kEsc);
  EXPECT_TRUE(Genere("CLI", [] { DeclarationFichier("CLI"); }));
  // Brings the in-memory screen up to date before its rows are read.
  Display::Get().Refresh();
  std::string all;
  for (int r = 0; r < 40; ++r) all += screen->RowBytes(r) + "\n";
  // Ten columns in: "Public" at column 8 shows from its third letter.
  EXPECT_NE(all.find(" blic CLIAT As Integer, CLIBT As Integer, CLID As Integer, CODE As String"),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("Sub OuvCg"), std::string::npos) << all;  // scrolled past
  EXPECT_NE(all.find("Texte Enregistré dans "_cp), std::string::npos) << all;
  const std::string saved = testing::ReadFile(kd.DirFichSyst() + "GenCode.txt");
  // The file holds every line from the first column, whatever part was on screen, plus a CR LF
  // after the last line, which Texte() does not add.
  EXPECT_EQ(saved, TexteGenere::Get().Texte() + "\r\n");
  EXPECT_FALSE(fs::exists(kd.DirFichSyst() + "GenCode.txt.tmp"));
}

}  // namespace
}  // namespace ky

// Frames of reports: the list parsed into columns, widths, positions and totals, the header
// lines as trace records, the options, and the faults of a list.
#include <gtest/gtest.h>

#include "platform/base/cp1252.h"
#include "print/report/report_fixture.h"
#include "print/report/report_traces.h"

namespace ky {
namespace {

using report::Cadre;

class ReportFrame : public ReportTest {
 protected:
  void Analyse(const std::string& l) {
    bool gras = false;
    report::AnalyseCadre(l, 0, 0, gras);
    EXPECT_TRUE(gras);
  }
  std::string Columns() const {
    std::string out;
    for (const report::ColonneCadre& c : Cadre().Colonnes) {
      out += c.Id + ":" + std::to_string(c.Pos) + "/" + std::to_string(c.Larg) + "/" +
             std::to_string(c.NoTotal) + " ";
    }
    return out;
  }
  static std::string T(const std::string& body) { return body; }
  static std::vector<std::string> Entete() { return report::LignesEnteteTexte(); }
};

const char kJal[] =
    "[MS,1,[[JAL,JAL,A,6,G],[NJAL,MOIS/NOM DU JOURNAL,A,39,G],[N,NB MVT,M,7,0,D],"
    "[D,MT DEBIT,M,13,2,D],[C,MT CREDIT,M,13,2,D]],[N,D,C]]";

TEST_F(ReportFrame, ColumnsWidthsPositionsAndTotals) {
  Analyse(kJal);
  EXPECT_EQ(Columns(), "JAL:1/9/0 NJAL:10/51/0 N:61/10/1 D:71/16/2 C:87/16/3 ");
  EXPECT_EQ(report::BornesTexte(), "[1,10,61,71,87,103]");
  EXPECT_EQ(Cadre().ModeCadre, "MS");
  EXPECT_EQ(Cadre().LignesEntete.size(), 4u);  // top border, texts, rule line, model line
  EXPECT_EQ(report::TotauxTexte(2), "[0]");
  EXPECT_EQ(Cadre().Colonnes[1].Marge, 12);
  EXPECT_EQ(Cadre().Colonnes[2].Dec, "0");
  struct Case {
    const char* frame;
    const char* columns;
  };
  const Case cases[] = {
      // A text column 33 wide: its gap is 12.
      {"[PS,16,[[NOM,NOM,A,33,G]],[]]", "NOM:16/45/0 "},
      // A value 5 wide under a 10-cell header: 12 wide, then the gap of 3.
      {"[PS,1,[[X,ABCDEFGHIJ,A,5,G]],[]]", "X:1/15/0 "},
      // Dates 8 wide, yes/no 3 wide (a 7-cell header widens it to 8.4: 11).
      {"[PS,1,[[DT,DATE,D,G],[OK,REPONSE,B,C]],[]]", "DT:1/11/0 OK:12/11/0 "},
  };
  for (const Case& c : cases) {
    Analyse(c.frame);
    EXPECT_EQ(Columns(), c.columns) << c.frame;
  }
}

TEST_F(ReportFrame, HeaderLinesOfOneColumnByteForByte) {
  Analyse("[PS,1,[[A,AB,A,5,G]],[]]");
  EXPECT_EQ(Cadre().ListeCellules, "[[$C@$,8],[$GAB$,8]]");
  EXPECT_EQ(Entete(),
            (std::vector<std::string>{
                T("[[],[[LigneDouble,1,9,B]],[]]"),
                T("[[[CoulFond,1,9,16777215]],[[ColonneSimple,1,1],[ColonneSimple,9,1]],"
                  "[[\x01"
                  "AB,G,1,9,G,0]]]"),
                T("[[],[[ColonneSimple,1,1],[LigneSimple,1,9,H],[ColonneSimple,9,1]],[]]"),
                T("[[],[[ColonneSimple,1,1],[ColonneSimple,9,1]],[]]"),
            }));
  // The trace builders on their own.
  report::Traces s;
  EXPECT_EQ(report::TexteTraces(s), T("[[],[],[]]"));
  report::TraceColonne(s, 10, 1);
  EXPECT_EQ(report::TexteTraces(s), T("[[],[[ColonneSimple,10,1]],[]]"));
  report::TexteTrace(s, "a,b", 3, false, 255);  // a comma in a text stays a text
  EXPECT_EQ(report::TexteTraces(s), T("[[],[[ColonneSimple,10,1]],[[a\x1F,b,3,M,255]]]"));
}

TEST_F(ReportFrame, GroupsMakeHeaderLevelsWhateverDigitsTheirHeadersHold) {
  Analyse(
      "[PS,30,[[NOMFIC,Fichier Donnée,A,6,G],[DFE,Entreprise,B,C],[@B-Arbres,[NAT,Nature,A,10,"
      "G],[BA,Fichier,A,10,G]],[@Chainage,[NF,Nature,A,6,G],[@Dépendance,[CHN,Nature,A,10,G],"
      "[CHF,Fichier,A,10,G]]]],[]]"_cp);
  // Three levels, an underline line after the first two, the rule line and the model line.
  EXPECT_EQ(Cadre().LignesEntete.size(), 8u);
  EXPECT_EQ(Cadre().Colonnes.front().Pos, 30);
  EXPECT_EQ(report::BornesTexte(), "[30,50,65,78,91,101,114,127]");
  EXPECT_NE(Entete()[1].find("\x01"
                             "B-Arbres,C,65,91,G,0"),
            std::string::npos);
  EXPECT_NE(Entete()[3].find("\x01"
                             "Dépendance,C,101,127,G,0"_cp),
            std::string::npos);
  // The underline under a group title, at the foot of the line.
  EXPECT_NE(Entete()[2].find("[LigneSimple,65,91,B]"), std::string::npos);
  // Digits and an underscore in headers are not widths.
  Analyse("[PS,1,[[@CUMULS,[A1,MONTANT AN-1,M,13,2,D],[A2,NO_2,M,13,2,D]]],[]]");
  EXPECT_EQ(Cadre().ListeCellules,
            "[[$C@$,33],[[$C@CUMULS$,33],[$DMONTANT AN-1$,17],[$DNO_2$,16]]]");
}

// The lines a frame's header would take, asked while another frame is in force: the count of
// the header declared, and the frame in force unchanged (its columns, totals and header).
TEST_F(ReportFrame, TheLinesOfAHeaderAreCountedWithoutTouchingTheFrameInForce) {
  Analyse(kJal);
  const std::string cellules = Cadre().ListeCellules, bornes = report::BornesTexte();
  const std::vector<std::string> entete = Entete();
  const struct {
    const char* frame;
    std::int32_t lines;
  } cases[] = {
      {kJal, 4},
      {"[PS,1,[[A,AB,A,5,G]],[],[1]]", 3},
      {"[PS,30,[[NOMFIC,Fichier,A,6,G],[@B-Arbres,[NAT,Nature,A,10,G],[@Dep,[CHN,Nature,A,10,"
       "G]]]],[]]",
       8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imp.LignesCadre(c.frame), c.lines) << c.frame;
    EXPECT_EQ(Cadre().ListeCellules, cellules);
    EXPECT_EQ(report::BornesTexte(), bornes);
    EXPECT_EQ(Entete(), entete);
    EXPECT_EQ(Cadre().Colonnes[2].NoTotal, 1);
  }
}

TEST_F(ReportFrame, OptionsWithoutRulesWithoutHeaderAndDeletedLines) {
  Analyse("[PS,1,[[A,AB,A,5,G]],[],[S]]");
  EXPECT_TRUE(Cadre().SansCadre);
  for (const std::string& line : Entete()) {
    EXPECT_EQ(line.find("Colonne"), std::string::npos) << line;
    EXPECT_EQ(line.find("CoulFond"), std::string::npos) << line;
  }
  EXPECT_NE(Entete()[1].find("AB"), std::string::npos);
  Analyse("[PS,1,[[A,AB,A,5,G]],[],[1]]");  // the top border line is gone
  EXPECT_EQ(Cadre().LignesEntete.size(), 3u);
  EXPECT_NE(Entete()[0].find("AB"), std::string::npos);
  // "C": declared without printing the header; otherwise the header is printed at once.
  Answer("");
  imp.OuvEdt("Essai");
  imp.CadrEdt("[PS,1,[[A,AB,A,5,G]],[],[C]]");
  EXPECT_EQ(report::ListeSorties(), "[]");
  imp.CadrEdt("[PS,1,[[A,AB,A,5,G]],[]]");
  EXPECT_EQ(report::ListeSorties(), "[[6,,1],[7,,1],[8,,1]]");
  EXPECT_EQ(kd.LI(), 3);
  imp.EdtFin();
}

TEST_F(ReportFrame, FaultsOfAFrameEndTheRun) {
  struct Case {
    const char* frame;
    std::string message;
  };
  const std::string twentyone = [] {
    std::string cols;
    for (int i = 1; i <= 21; ++i)
      cols += (i > 1 ? "," : "") + ("[C" + std::to_string(i) + ",H,A,2,G]");
    return "[PS,1,[" + cols + "],[]]";
  }();
  const Case cases[] = {
      {"[PS,1,[[A,AB,A,5,G]]]", "73"},
      {"[PS,1,[[A,AB,A,5,G]],[]",
       "Erreur de Syntaxe Liste : @24ème Caractère :@[PS,1,[[A,AB,A,5,G]],[]"
       "@ ** Correct jusque là ** @@** Incorrect à partir de là **@"},
      {"[PS,1,[[A,AB,A,5,X]],[]]", "@X@ Code de Cadrage Incorrect Extrait de @$XAB$@"},
      {"[PS,1,[[A,AB,A,5,G]],[B]]", "<B> Identificateur Inconnu dans CADREDT"},
      {twentyone.c_str(), "70"},
  };
  for (const Case& c : cases) {
    const std::string m = EndsWith([&] { Analyse(c.frame); });
    EXPECT_NE(m.find(Utf8ToCp1252(c.message)), std::string::npos) << c.frame << "\n" << m;
  }
}

}  // namespace
}  // namespace ky

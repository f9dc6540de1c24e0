// The matrix of a list: columns read from the header, cells as drawn, merging, selection marks.
#include <gtest/gtest.h>

#include "choice_fixture.h"
#include "platform/base/cp1252.h"

namespace ky {
namespace {

using choice::Mat;

// Builds small lists from bracketed header and data text and checks the shared matrix that
// results, from column options to drawn rows and selection marks. Some tests call choice::InitMat
// directly and read the columns through Mat(); the others go through the fixture's Open, which
// puts a line number column first, so their own columns start at 2. Mat() and List() are shared
// state, so each test sets up its list before reading them.
class ChoiceMatrixTest : public ChoiceTest {};

TEST_F(ChoiceMatrixTest, HeaderElementsGiveEachColumnItsOptions) {
  KySaisie ks;
  // Elements are positional: alignment, width, title, NF, RF, text colour, background colour. The
  // empty fourth element of Ordre keeps RF in fifth place; elements left off the end take
  // defaults.
  choice::InitMat("[[D,7,Ordre,,RF,B],[G,6,Jal,NF],[C,10,Date]]", kd.GrisTresClair(), kd.Bleu(), 0);
  auto& m = Mat();
  ASSERT_EQ(m.NbColMat, 3);
  const auto& ordre = m.TabColMat[1];
  EXPECT_EQ(ordre.Alignement, "D");
  EXPECT_FLOAT_EQ(ordre.LargDeclaree, 7);
  EXPECT_EQ(ordre.Titre, " Ordre ");
  EXPECT_TRUE(ordre.PeutBlanchir);
  EXPECT_TRUE(ordre.CleRupture);
  EXPECT_EQ(ordre.CoulTexte, ks.Couleur("B"));
  EXPECT_EQ(ordre.CoulFond, kd.Blanc());
  EXPECT_EQ(ordre.CoulFondTitre, kd.GrisTresClair());
  EXPECT_EQ(ordre.CoulTexteTitre, kd.Bleu());

  const auto& jal = m.TabColMat[2];
  EXPECT_EQ(jal.Alignement, "G");
  EXPECT_FALSE(jal.PeutBlanchir);
  EXPECT_FALSE(jal.CleRupture);
  EXPECT_EQ(jal.CoulTexte, kd.Noir());

  const auto& date = m.TabColMat[3];
  EXPECT_TRUE(date.PeutBlanchir);
  EXPECT_FALSE(date.CleRupture);
  EXPECT_EQ(date.Alignement, "C");
}

TEST_F(ChoiceMatrixTest, OptionsAreComparedExactly) {
  // Lower-case nf and rf count as absent, so column 1 keeps the default flags.
  choice::InitMat("[[G,1,A,nf,rf],[G,1,B,NF,RF,Rouge,Jaune]]", 0, 0, 0);
  auto& m = Mat();
  EXPECT_TRUE(m.TabColMat[1].PeutBlanchir);
  EXPECT_FALSE(m.TabColMat[1].CleRupture);
  EXPECT_FALSE(m.TabColMat[2].PeutBlanchir);
  EXPECT_TRUE(m.TabColMat[2].CleRupture);
  EXPECT_EQ(m.TabColMat[2].CoulTexte, kd.Rouge());
  EXPECT_EQ(m.TabColMat[2].CoulFond, kd.Jaune());
}

TEST_F(ChoiceMatrixTest, MergeBlanksRepeatsInsideAGroupOnly) {
  // Columns: No, a group key, a column that may blank.
  Open("[[G,3,K,,RF],[G,3,V]]", "[[A,1],[A,1],[B,1]]", true);
  KyChoix k;
  EXPECT_EQ(k.ContenuMat(1, 2), "A");
  EXPECT_EQ(k.ContenuMat(1, 3), "1");
  EXPECT_EQ(k.ContenuMat(2, 1), "2");
  EXPECT_EQ(k.ContenuMat(2, 2), "");
  EXPECT_EQ(k.ContenuMat(2, 3), "");
  EXPECT_EQ(k.ContenuMat(3, 1), "3");
  EXPECT_EQ(k.ContenuMat(3, 2), "B");
  // V is 1 on all three lines, but the key changes from A to B here, so the value shows again.
  EXPECT_EQ(k.ContenuMat(3, 3), "1");
  // As shown: line 2 holds its number only.
  EXPECT_EQ(WindowRow(1, 12), "   2        ");
  EXPECT_EQ(WindowRow(2, 12), "   3  B   1 ");
}

TEST_F(ChoiceMatrixTest, WithoutGroupKeyARunShowsOnceAndNfColumnsAlways) {
  Open("[[G,3,V],[G,3,W,NF]]", "[[x,y],[x,y],[z,y],[z,y]]", true);
  KyChoix k;
  const char* v[] = {"x", "", "z", ""};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(k.ContenuMat(n, 2), v[n - 1]) << n;
    EXPECT_EQ(k.ContenuMat(n, 3), "y") << n;
  }
}

TEST_F(ChoiceMatrixTest, CellsKeepTheValueWithOneBlankEachSide) {
  // The blanks around x belong to the value and come on top of the added ones; the nested list
  // becomes one cell of two lines joined by \r.
  Open("[[G,3,V],[G,3,W]]", "[[ x ,[a,b]],[u,v]]");
  auto& m = Mat();
  EXPECT_EQ(m.Cel(1, 2), "  x  ");
  EXPECT_EQ(m.Cel(1, 3), " a \r b ");
  EXPECT_EQ(m.Cel(2, 1), " 2 ");
  // A one-line line is one row; the two-line cell makes its line two rows tall.
  EXPECT_FLOAT_EQ(m.TabLigMat[2].Haut, metrics::kTwipsPerRow);
  EXPECT_FLOAT_EQ(m.TabLigMat[1].Haut, 2 * metrics::kTwipsPerRow);
  // ContenuMat strips the value's own blanks as well as the added ones, unlike Cel.
  EXPECT_EQ(KyChoix().ContenuMat(1, 2), "x");
  // Both lines of the cell are drawn, one row each; line 2 follows under them.
  EXPECT_EQ(WindowRow(0, 15), "   1   x    a  ");
  EXPECT_EQ(WindowRow(1, 15), "            b  ");
  EXPECT_EQ(WindowRow(2, 15), "   2  u     v  ");
}

TEST_F(ChoiceMatrixTest, SelectionMarks) {
  Open("[[G,3,V]]", "[[a],[b],[c],[d],[e],[f],[g],[h],[i],[j]]");
  EXPECT_EQ(choice::ListeSel(), "[]");
  choice::MarqueSel(10, "S", true);
  choice::MarqueSel(3, "S", true);
  choice::MarqueSel(5, "s", true);  // lower case changes nothing
  // Marks come back in line order, not in the order they were set.
  EXPECT_EQ(choice::ListeSel(), "[3,10]");
  choice::MarqueSel(3, "I", false);
  choice::MarqueSel(10, "D", false);
  EXPECT_EQ(choice::ListeSel(), "[]");

  choice::List().RepChoix = "4";
  choice::InverseSelPlage(10, 10);  // the last line: the field is left alone
  EXPECT_EQ(choice::List().RepChoix, "4");
  // After the range is inverted, the field moves to the line following it, here 5.
  choice::InverseSelPlage(2, 4);
  EXPECT_EQ(choice::List().RepChoix, "5");
  choice::InverseSelPlage(4, 2);  // nothing
  EXPECT_EQ(choice::ListeSel(), "[2,3,4,10]");
}

TEST_F(ChoiceMatrixTest, PreselectionMarksOnlyLinesOfTheList) {
  // Only 2 is kept: 7 is past the third line, 3 has a leading blank and abc is no number.
  Open("[[G,3,V]]", "[[a],[b],[c]]", false, "[2,7, 3,abc]");
  EXPECT_EQ(choice::ListeSel(), "[2]");
}

TEST_F(ChoiceMatrixTest, DataLineThatIsNotAListEndsOnTheAnomalyRoad) {
  // InitMat is called directly, so the header must name the number column itself.
  std::string header = "[[D,0,No,NF],[G,3,V]]";
  choice::InitMat(header, 0, 0, 2);
  EXPECT_THROW(choice::RemplitMat("[[a],oops]", false, "[]"), Ended);
  EXPECT_NE(anomaly->message.find("@oops@ N'est pas une Liste de Données Valide"_cp),
            std::string::npos)
      << anomaly->message;
}

TEST_F(ChoiceMatrixTest, ExtraElementsHaveNoCell) {
  Open("[[G,3,V]]", "[[a,b,c]]");
  EXPECT_EQ(KyChoix().ContenuMat(1, 2), "a");
  // The header gives b and c no column, so reading there yields an empty string.
  EXPECT_EQ(KyChoix().ContenuMat(1, 3), "");
}

}  // namespace
}  // namespace ky

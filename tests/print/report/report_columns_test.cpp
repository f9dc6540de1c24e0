// Values put into the columns of a frame, running totals by level and their carries, total
// lines, empty framed lines, titles, and the header printed again when a page starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/cp1252.h"
#include "print/report/report_fixture.h"

namespace ky {
namespace {

class ReportColumns : public ReportTest {
 protected:
  // A printer whose page holds `lines` lines.
  void PageOf(int lines) {
    printers = {TestPrinter("Petit", 10000, 240.0 * (lines + 1), 0, false, true)};
  }
  void Open(const std::string& frame) {
    Answer("I");  // printer then screen
    imp.OuvEdt("Essai");
    imp.CadrEdt(frame);
  }
  // The texts of the line under construction.
  std::vector<std::string> Pending() const {
    std::vector<std::string> out;
    const auto& st = report::Lignes();
    for (const report::ElemEd& e : st.LignesMem[st.NoLigneMem]) {
      if (e.genre != report::GenreElem::Traces) out.push_back(e.D);
    }
    return out;
  }
  std::string Total(const std::string& id) {
    return report::TotauxTexte(report::Cadre().Colonnes[report::RechIdent(id) - 1].NoTotal);
  }
};

const char kFrame[] =
    "[PS,1,[[LIB,LIBELLE,A,10,G],[OK,OK,B,C],[Q,QTE,N,6,?,D],[D,DEBIT,M,10,2,D],"
    "[C,CREDIT,M,10,2,D],[DT,DATE,D,G]],[Q,D,C]]";

TEST_F(ReportColumns, ValuesBlanksAndDecimals) {
  Open(kFrame);
  imp.ACol("OK", "O");
  EXPECT_EQ(Pending(), std::vector<std::string>{"OUI"});
  imp.ACol("OK", "X");
  imp.AColMnNul("D", 0.004);  // zero at two decimals: nothing, no total
  imp.AColNDV("C", "0");      // nothing either, unless asked
  EXPECT_EQ((std::vector<std::string>{"OUI", ""}), Pending());
  EXPECT_EQ(Total("D"), "[0]");
  EXPECT_EQ(Total("C"), "[0]");
  imp.AColNDV("C", "0", true);
  EXPECT_EQ(Pending().back(), "      0.00");
  imp.ACol("Q", "1.5");
  imp.ACol("Q", "2.25");
  EXPECT_EQ(Total("Q"), "[3.75]");
  EXPECT_EQ(Pending().back(), "  2.25");
  imp.AColM("D", 1234.5);
  EXPECT_EQ(Pending().back(), "  1 234.50");
  imp.ACol("DT", std::string("\x00\xB5\x33", 3));  // day 46387: 31/12/2026
  EXPECT_EQ(Pending().back(), "31/12/26");
  // "@" takes the frame's mode and the column's position; another mode, the column's position
  // kept by the frame's mode.
  const auto& items = report::Lignes().LignesMem[report::Lignes().NoLigneMem];
  EXPECT_EQ(items.back().M, "PS");
  EXPECT_EQ(items.back().PosAbs, -1);
  imp.ACol("LIB", "x", "GS");
  EXPECT_EQ(items.back().PosAbs, -2);
  // A text too long for its column ends the run.
  const std::string m = EndsWith([&] { imp.ACol("LIB", "ABCDEFGHIJK"); });
  EXPECT_NE(m.find("Dépassement de Zone"_cp), std::string::npos) << m;
}

TEST_F(ReportColumns, LevelsCarriedAndRead) {
  Open(kFrame);
  imp.AColM("D", 10);
  imp.AColM("D", 5);
  imp.CumTotal("D", 1, "+");
  EXPECT_EQ(imp.LecTotal("D", 1), 0);
  EXPECT_EQ(imp.LecTotal("D", 2), 15);
  imp.AColM("D", 7);
  imp.CumTotal("D", 1, "+");
  EXPECT_EQ(imp.LecTotal("D", 2), 22);
  EXPECT_EQ(Total("D"), "[0,22.00]");  // an emptied level is "0"
  EXPECT_EQ(imp.LecTotal("D", 5), 0);  // a level beyond the list
  imp.CumCol("D", "2.5", "-");
  EXPECT_EQ(imp.LecTotal("D", 1), -2.5);
  // A column without total: nothing kept, 0 read.
  imp.CumTotal("LIB", 1, "+");
  imp.AColM("LIB", 3);
  EXPECT_EQ(imp.LecTotal("LIB", 1), 0);
  // An unknown identifier ends the run.
  EXPECT_NE(EndsWith([&] { imp.AColM("ZZ", 1); }).find("<ZZ> Identificateur Inconnu"),
            std::string::npos);
}

TEST_F(ReportColumns, TotalLinesInsideAndOutsideTheFrame) {
  Open("[PS,1,[[LIB,LIBELLE,A,10,G],[D,DEBIT,M,10,2,D],[C,CREDIT,M,10,2,D]],[D,C]]");
  imp.AColM("D", 100.1);
  imp.AColM("C", 0.2);
  imp.Elc();
  imp.EdtFinCadre("[D,C]");
  calls.clear();
  imp.EdTotal("[[[LIB,CUMULS]],[[D,1],[C,1]]]", "+");
  // The label in its column, the totals between their own column rules, then carried.
  const std::vector<std::string> out = CallsOf({"EditionChaine", "EditionTracé"_cp});
  auto has = [&](const std::string& prefix) {
    return std::any_of(out.begin(), out.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("EditionChaine CUMULS 216 1 "));  // column 1 + 2, bold
  EXPECT_TRUE(has("EditionChaine     100.10 "));
  EXPECT_TRUE(has("EditionChaine       0.20 "));
  EXPECT_EQ(std::count_if(out.begin(), out.end(),
                          [](const std::string& c) {
                            return c.rfind("EditionTracé ColonneSimple"_cp, 0) == 0;
                          }),
            4);
  EXPECT_EQ(imp.LecTotal("D", 1), 0);
  EXPECT_EQ(imp.LecTotal("D", 2), 100.1);
  imp.EdtFin();
}

TEST_F(ReportColumns, AFullPageGetsTheHeaderBeforeThePendingValues) {
  PageOf(10);
  record_screen = true;
  Open("[PS,1,[[LIB,LIBELLE,A,10,G]],[]]");
  EXPECT_EQ(kd.NLI(), 10);
  EXPECT_EQ(kd.LI(), 3);
  for (int i = 0; i < 7; ++i) {
    imp.ACol("LIB", "L" + std::to_string(i));
    imp.Elc();
  }
  EXPECT_EQ(kd.LI(), 10);
  imp.ACol("LIB", "SUITE");
  imp.Elc();
  EXPECT_EQ(kd.LI(), 4);
  imp.Lvt(1);
  EXPECT_EQ(kd.LI(), 5);
  // On the new page: the header's three lines, then the pending value on the fourth.
  const std::vector<std::string>& rec = recorded->calls;
  const auto page = std::find(rec.begin(), rec.end(), "NouvellePage");
  ASSERT_NE(page, rec.end());
  const auto header = std::find_if(page, rec.end(), [](const std::string& c) {
    return c.rfind("Texte", 0) == 0 && c.find("LIBELLE") != std::string::npos;
  });
  const auto suite = std::find_if(page, rec.end(), [](const std::string& c) {
    return c.rfind("Texte", 0) == 0 && c.find("SUITE") != std::string::npos;
  });
  ASSERT_NE(header, rec.end());
  ASSERT_NE(suite, rec.end());
  EXPECT_LT(header, suite);
  EXPECT_NE(suite->find(",720 "), std::string::npos) << *suite;  // the fourth line: 3 × 240
  imp.EdtFin();
}

TEST_F(ReportColumns, TitlesAndLinesWithoutFrame) {
  record_screen = true;
  Open("[PS,1,[[LIB,LIBELLE,A,10,G]],[]]");
  imp.EdtSansCadre();
  calls.clear();
  const std::int16_t li = kd.LI();
  imp.Lvt(3);
  EXPECT_EQ(kd.LI(), li + 3);
  EXPECT_TRUE(CallsOf({"EditionTracé"_cp}).empty());
  calls.clear();
  imp.EdTitre("  BILAN  ");
  const std::vector<std::string> texts = CallsOf({"EditionChaine"});
  ASSERT_EQ(texts.size(), 4u);  // the title, a blank line, the company, a blank line
  EXPECT_EQ(texts[0].rfind("EditionChaine BILAN ", 0), 0u);
  EXPECT_EQ(texts[2].rfind("EditionChaine Entreprise : 01-SOCIETE ESSAI ", 0), 0u);
  EXPECT_NE(EndsWith([&] { imp.EdTitre("X", "Z"); }).find("38"), std::string::npos);
  // Absolute positions: a position before the printable area stays at its edge.
  imp.EdtAbsCM("bord", "PS", 0.0f);
  imp.EdtAbsCME("cm", "PS", 1.6f);
  const std::vector<std::string> abs = CallsOf({"EditionChaine"});
  EXPECT_EQ(abs[abs.size() - 2], "EditionChaine bord 0 0 0 0 0");
  EXPECT_EQ(abs.back(), "EditionChaine cm 567 0 0 0 0");
  imp.EdtFin();
}

}  // namespace
}  // namespace ky

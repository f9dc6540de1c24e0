// The structure of the journals and the journal totals by month, printed on the PDF
// pseudo-printer and read back.
#include "ledger/journals/editions/editions_fixture.h"
#include "support/cg_noting_display.h"

namespace ky::testing {
namespace {

class StructureTotalsTest : public EditionsTest {};

TEST_F(StructureTotalsTest, NoJournalNothingPrintedNoDialog) {
  // Remove the fixture's journal.
  Courant("VT");
  Data().Supprime(CgFile::Ja, RecordFileService().LocFich(Data().NF(CgFile::Ja)));
  auto display = std::make_shared<NotingDisplay>();
  const auto before = SetCgEcran(display);
  EdtSJa(Data());
  SetCgEcran(before);
  EXPECT_EQ(display->shown,
            std::vector<std::string>{"Information|EDITION STRUCTURE JOURNAUX AUXILIAIRES|Rien \xE0 "
                                     "Editer : aucun Journal Auxiliaire (Raccourci @ JA @)."});
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  EXPECT_EQ(edition::ModeDialogWindow(), nullptr);
}

TEST_F(StructureTotalsTest, JournalsAndTheirColumns) {
  // Journal AB: no piece numbers (its stored list is not shown), no treasury flag, columns in
  // the order 3 then 1, a free column with two ranges, a long formula, an old formula to clear.
  CgData& d = Data();
  d.Blank(CgFile::Ja);
  d.buf.CODJA = Fit("AB", 6);
  d.buf.NOMJA = Fit("ACHATS BIENS", 40);
  d.buf.VA = "N";
  d.buf.NBPIECES = "0";
  d.buf.LNPINC = Fit("[1]", 7);
  d.buf.LORDCOL = Fit("[3,1,2,4]", 60);
  d.buf.NATDOCJA = "N";
  d.buf.CODNATDOCJA = Fit("", 6);
  d.buf.JALTRES = " ";
  d.buf.DOUBLON = "N";
  d.Cree(CgFile::Ja);
  Colonne("AB", "1", true, "", "C", "", "[[401,409],[411,411]]");
  Colonne("AB", "3", false, "607000", "D",
          "COL1 * 0.196 + COL1 * 0.055 + COL1 * 0.021 + COL1 * 0.1");
  const std::int32_t vieille = Colonne("AB", "2", false, "999999", "D", "N[]O[]");
  SurImprimante();
  EdtSJa(Data());
  const auto lines = PdfLines();
  const std::size_t ab = Find(lines, "Journal:ABACHATSBIENS");
  ASSERT_LT(ab, lines.size()) << ::testing::PrintToString(lines);
  const std::size_t vt = Find(lines, "Journal:VTVENTES");
  ASSERT_LT(ab, vt);  // code order
  const std::vector<std::string> attendu = {
      // VA N, NBPIECES 0 and its stored list not shown, A SAISIR N, JALTRES blank shown N.
      "NON0NONNON",
      "NoCOMPTECENTSENSSOLDEECH/VALLIBCONTLETTRAGE",
      "NUMERONOMouINTITULECOLONNELIBREIMMEDIAT",
      // Column 3 before column 1, its formula cut to 40 characters.
      "3607000COMPTE607000NONDNONNONNONNONNON",
      "COL1*0.196+COL1*0.055+COL1*0.0",
      "1LIBRECLIENTSNONCNONNONNONNONNON",
      "LimitéDe401à409"_cp,
      "LimitéDe411à411"_cp,
      // An account missing from the chart; the old formula is not shown.
      "2999999InconnuNONDNONNONNONNONNON",
      // A column of the order that does not exist: its number alone, never another column.
      "4Inconnue",
  };
  ASSERT_EQ(vt - ab, attendu.size() + 3) << ::testing::PrintToString(lines);
  // VT increments its piece number 1: the number is shown, not the stored list "[1]".
  ASSERT_LT(vt + 3, lines.size());
  EXPECT_EQ(lines[vt + 3], "OUI11OUIFANON") << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(ab + 3),
                                     lines.begin() + static_cast<std::ptrdiff_t>(vt)),
            attendu);
  EXPECT_NE(Anomalies().find("Colonne Inconnue : AB     4"), std::string::npos) << Anomalies();
  EXPECT_NE(Anomalies().find("Compte 999999 Inconnu"), std::string::npos);
  // The old formula was blanked in the file, between the notices of an updating program.
  EXPECT_EQ(CgPlace::FORMT.Of(Stored(CgFile::Jac, vieille)), std::string(100, ' '));
  EXPECT_TRUE(kd.MarqueRecons().empty() || kd.MarqueRecons() == "N");
}

// However many columns the journals have, a journal's heading is never left at the foot of a
// page with its columns on the next: each page's last journal has its columns' heads and its
// first column on the same page.
TEST_F(StructureTotalsTest, AJournalsHeadingStaysWithItsColumns) {
  for (int j = 0; j < 24; ++j) {
    const std::string code = "J" + KyNbCh::FZeroDev(j, 2);
    std::string ordre = "[";
    const int n = 1 + (j * 7) % 5;
    for (int c = 1; c <= n; ++c) {
      ordre += (c > 1 ? "," : "") + std::to_string(c);
      Colonne(code, std::to_string(c), true, "", "C");
    }
    Journal(code, ordre + "]", "");
  }
  SurImprimante();
  EdtSJa(Data());
  const auto lines = PdfLines();
  ASSERT_GT(pages, 2);
  std::vector<std::vector<std::string>> parPage(1);
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '\f') {
      parPage.emplace_back();
      parPage.back().push_back(l.substr(1));
    } else {
      parPage.back().push_back(l);
    }
  }
  int journaux = 0;
  for (std::size_t p = 0; p < parPage.size(); ++p) {
    const std::vector<std::string>& page = parPage[p];
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (page[i].rfind("Journal:", 0) != 0) continue;
      ++journaux;
      std::size_t k = i + 1;
      while (k < page.size() && page[k].find("NUMERONOMouINTITULE") == std::string::npos) ++k;
      EXPECT_LT(k + 1, page.size()) << "page " << p + 1 << " " << page[i] << "\n"
                                    << ::testing::PrintToString(page);
    }
  }
  EXPECT_EQ(journaux, 25);  // the fixture's VT too
}

class TotalsTest : public StructureTotalsTest {
 protected:
  std::vector<std::string> Totaux(const std::string& debut, const std::string& fin) {
    SurImprimante();
    kd.NCE() = "EDITION DU TOTAL DES JOURNAUX AUXILIAIRES";
    EdTotJaPeriode(Data(), debut, fin);
    return PdfLines();
  }
};

TEST_F(TotalsTest, PeriodAskedInWholeMonths) {
  Vente("31/01/2024", 10, 2, "1");
  Field("15012024");  // not the first of a month: asked again
  Field("01012024");
  Field("30012024");  // not the last day of its month: asked again
  Field("31012024");
  SurImprimante();
  EdTotJa(Data());
  EXPECT_FALSE(scripted->ran_out);
  const auto lines = PdfLines();
  EXPECT_LT(Find(lines, "EDITIONDUTOTALDESJOURNAUXAUXILIAIRESDU01/01/2024AU31/01/2024"),
            lines.size())
      << ::testing::PrintToString(lines);
  // Up on the start date: no report.
  scripted->Key(kUp);
  EdTotJa(Data());
  EXPECT_TRUE(PdfLines().empty());
}

// A date of the period refused says why on the caret line, as on every period screen.
TEST_F(TotalsTest, EveryRefusedDateSaysWhy) {
  const struct {
    std::vector<std::string> dates;
    const char* motif;
  } cas[] = {
      {{"15012024"},
       "Date de D\xE9"
       "but Incorrecte : le Premier d'un Mois - Curseur"},
      {{"01012024", "30012024"}, "Date de Fin Incorrecte : le Dernier Jour d'un Mois - Curseur"},
      {{"01022024", "31012024"},
       "Date de Fin avant la Date de D\xE9"
       "but - Curseur"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = c.motif;
    watching->seen = false;
    for (const std::string& d : c.dates) Field(d);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdTotJa(Data());
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_TRUE(PdfLines().empty());
}

TEST_F(TotalsTest, MonthsJournalsAndGeneralTotals) {
  Journal("AC", "[1,2]", "FA");
  Colonne("AC", "1", true, "", "C");
  Colonne("AC", "2", false, "607000", "D", "", "[]", "ONNNNN");  // centralised
  Vente("01/12/2023", 10, 2, "1");
  Vente("31/01/2024", 100, 20, "2");
  Vente("01/02/2024", 1000, 200, "3");  // the day after the end: not counted
  std::string o = "0";
  Poste("AC", o, {"1", "401000", "15/01/2024", "C", 50});
  Poste("AC", o, {"2", "607000", "15/01/2024", "D", 50});
  o = "0";
  Poste("AC", o, {"1", "401000", "16/12/2023", "C", 0});  // zero amounts: no line
  Poste("AC", o, {"2", "607000", "16/12/2023", "D", 0});
  const auto lines = Totaux("01/12/2023", "31/01/2024");
  const std::vector<std::string> attendu = {
      "AC2024JANVIER250.0050.00",
      "TOTALJOURNALAC250.0050.00",
      "VT2023DECEMBRE312.0012.00",
      "VT2024JANVIER3120.00120.00",
      "TOTALVENTES6132.00132.00",
      "TOTALGENERAL8182.00182.00",
      "TOTALGENERALPARMOISDU01/12/2023AU31/01/2024",
      "2023DECEMBRE312.0012.00",
      "2024JANVIER5170.00170.00",
      "TOTALGENERAL8182.00182.00",
  };
  EXPECT_EQ(EnOrdre(lines, attendu), attendu) << ::testing::PrintToString(lines);
}

// More months than the hundred of a fixed table: 120 months, each with one sale.
TEST_F(TotalsTest, TenYearsOfMonths) {
  DateService ds;
  kd.Entreprise("01", "ESSAI", "01/01/2015", "31/12/2024", "31/12/2014",
                ds.DateTexteNo("01/01/2015"), ds.DateTexteNo("31/12/2024"),
                ds.DateTexteNo("31/12/2014"), "", "");
  for (int an = 2015; an <= 2024; ++an) {
    for (int m = 1; m <= 12; ++m) {
      Vente("10/" + KyNbCh::FZeroDev(m, 2) + "/" + std::to_string(an), 1, 0, "x");
    }
  }
  const auto lines = Totaux("01/01/2015", "31/12/2024");
  // Three movements a month (the VAT line at zero included), a debit and a credit of 1.00.
  EXPECT_EQ(Count(lines, "TOTALGENERAL360120.00120.00"), 2u) << ::testing::PrintToString(lines);
  const std::size_t section = FindPrefix(lines, "TOTALGENERALPARMOIS");
  ASSERT_LT(section, lines.size());
  std::size_t mois = 0;
  for (std::size_t i = section; i < lines.size(); ++i) {
    if (lines[i].size() > 4 && lines[i].rfind("20", 0) == 0) ++mois;
  }
  EXPECT_EQ(mois, 120u);
  EXPECT_LT(Find(lines, "2015JANVIER31.001.00", section),
            Find(lines, "2024DECEMBRE31.001.00", section));
  EXPECT_LT(Find(lines, "2024DECEMBRE31.001.00", section), lines.size());
}

}  // namespace
}  // namespace ky::testing

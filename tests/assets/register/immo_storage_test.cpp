// The register's storage procedures, the card and plan of an asset, the asset list and the
// export: assets written through EnrImo, read back from the files, the prints from the PDF
// pseudo-printer and the export file byte for byte.
#include <fstream>

#include "assets/register/immo_register_fixture.h"
#include "print/report/KyImp.h"

namespace ky::testing {
namespace {

using StorageTest = RegisterTest;

TEST_F(StorageTest, OrderNumbersAndTheNatureCounter) {
  // The proposal follows the counter: 00013 after 12, 00001 for a new nature.
  Data().Lire(ImmoFile::Nature, NatureE("MAT"));
  EXPECT_EQ(NumImo(Data()), "00013");
  Data().Lire(ImmoFile::Nature, NatureE("BUR"));
  EXPECT_EQ(NumImo(Data()), "00001");
  // A save raises the counter, never lowers it; a number typed "7" stays "7" in the key.
  Save(Actif("MAT", "00020", "01/07/2005", "L", 1000, 20, 300.82, 200));
  EXPECT_EQ(Counter("MAT"), "00020");
  Save(Actif("MAT", "00005", "01/07/2005", "L", 1000, 20, 300.82, 200));
  EXPECT_EQ(Counter("MAT"), "00020");
  Save(Actif("mat", "7", "01/07/2005", "L", 1000, 20, 300.82, 200));
  EXPECT_NE(AssetE("MAT", "7    "), 0);
  EXPECT_EQ(AssetE("MAT", "00007"), 0);
  Data().Lire(ImmoFile::Nature, NatureE("MAT"));
  EXPECT_EQ(NumImo(Data()), "00021");
  // A counter behind a number typed by hand: the first free number; none left above 99998.
  Save(Actif("BUR", "00001", "01/01/2007", "L", 500, 20, 0, 100));
  Save(Actif("BUR", "00002", "01/01/2007", "L", 500, 20, 0, 100));
  Data().Lire(ImmoFile::Nature, NatureE("BUR"));
  Data().buf.NUMNAT = "0    ";
  EXPECT_EQ(NumImo(Data()), "00003");
  Data().buf.NUMNAT = "99998";
  EXPECT_EQ(NumImo(Data()), "99999");
  Save(Actif("BUR", "99999", "01/01/2007", "L", 500, 20, 0, 100));
  Data().Lire(ImmoFile::Nature, NatureE("BUR"));
  EXPECT_EQ(Data().buf.NUMNAT, "99999");
  EXPECT_EQ(NumImo(Data()), "");
}

TEST_F(StorageTest, SaveReplaceAndRemoveKeepTheKeysInStep) {
  const std::int32_t e =
      Save(Actif("MAT", "00020", "01/07/2005", "L", 1000, 20, 300.82, 200, "[AB,?]"));
  EXPECT_EQ(Keys(ImmoIndex::Immoa), (std::vector<std::string>{"?     " + D("01/07/2005") + "=1",
                                                              "AB    " + D("01/07/2005") + "=1"}));
  // A new acquisition date: the keys move, the record keeps its number; the reserved byte is a
  // blank and the stored bytes of the other fields are the screen's.
  FicheImmo f = Actif("MAT", "00020", "02/07/2005", "L", 1000, 20, 300.82, 200, "[AB,?]");
  f.NOMFRN = "FOURNISSEUR";
  EXPECT_EQ(Save(f, e), e);
  EXPECT_EQ(Keys(ImmoIndex::Immoa), (std::vector<std::string>{"?     " + D("02/07/2005") + "=1",
                                                              "AB    " + D("02/07/2005") + "=1"}));
  EXPECT_EQ(Keys(ImmoIndex::Immon), std::vector<std::string>{"MAT   " + D("02/07/2005") + "=1"});
  const auto a = Asset("MAT", "00020");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->NOMFRN, Fit("FOURNISSEUR", 30));
  EXPECT_EQ(a->RESIMO, " ");
  EXPECT_EQ(a->DATCES, "   ");
  EXPECT_EQ(a->LCANA, Fit("[AB,?]", 40));
  SupImo(Data(), e);
  EXPECT_TRUE(Keys(ImmoIndex::Immo).empty());
  EXPECT_TRUE(Keys(ImmoIndex::Immoa).empty());
  EXPECT_TRUE(Keys(ImmoIndex::Immon).empty());
  // A code list that does not fit its 40 characters is refused before anything is written.
  EXPECT_THROW(Save(Actif("MAT", "00021", "01/07/2005", "L", 1000, 20, 0, 0,
                          "[ABCDEF,ABCDEF,ABCDEF,ABCDEF,ABCDEF,ABCDEF]")),
               KyError);
  EXPECT_TRUE(Keys(ImmoIndex::Immo).empty());
}

// ---- Card and plan -------------------------------------------------------------------------

class CardTest : public RegisterTest {
 protected:
  // The card of asset E printed alone to the PDF pseudo-printer; its lines.
  std::vector<std::string> Card(std::int32_t E) {
    fs::remove_all(fs::path(kd.DirEnt()) / "Editions");
    PrinterOnly();
    Run([&] {
      KyImp imp;
      kd.NCE() = "FICHE";
      imp.OuvEdt(kd.NCE(), {.NumPage = true});
      Data().Lire(ImmoFile::Immo, E);
      EDTPA(Data(), etat.exer);
      imp.CloEdt(false);
    });
    const auto p = Printed();
    return p.empty() ? std::vector<std::string>{} : p.back();
  }
  // The lines of the plan's frame: from its header to the total.
  static std::vector<std::string> Rows(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
      if (l.rfind("EXERCICE", 0) == 0) {
        in = true;
        continue;
      }
      if (in && l != "\f") out.push_back(l);
    }
    return out;
  }
};

TEST_F(CardTest, LinearPlanFromTheCurrentExercise) {
  FicheImmo f = Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200);
  f.NOMFRN = "MACHINES SA";
  f.DESCRI = "TOUR";
  const auto lines = Card(Save(f));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Nature:MATMATERIELINDUSTRIEL"), lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Ordre:00001-DateAcquisition:01/07/2005-FournisseurMACHINESSA"),
            lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_EQ(Rows(lines), (std::vector<std::string>{
                             "Antérieur300.82"_cp,
                             "01/01/2007Au31/12/20071000.0020.00L699.1820.00200.00500.82499.18",
                             "01/01/2008Au31/12/2008499.1820.00200.00700.82299.18",
                             "01/01/2009Au31/12/2009299.1820.00200.00900.8299.18",
                             "01/01/2010Au31/12/201099.189.9299.181000.000.00", "TOTAL1000.00"}))
      << ::testing::PrintToString(lines);
}

TEST_F(CardTest, ExceptionalDepreciatedDisposedAndOverlongPlans) {
  struct Case {
    const char* what;
    FicheImmo f;
    std::size_t rows;  // plan rows (the "Antérieur" row and the total apart)
    bool anterieur;
    const char* total;
  };
  FicheImmo cede = Actif("MAT", "00003", "01/07/2005", "L", 1000, 20, 300.82, 0);
  cede.DATCES = "31/12/2006";
  const Case cases[] = {
      {"exceptional, the stored dotation repeated, capped",
       Actif("MAT", "00001", "01/01/2005", "E", 1000, 0, 0, 300), 4, false, "TOTAL1000.00"},
      {"exceptional with no dotation", Actif("MAT", "00002", "01/01/2005", "E", 1000, 0, 0, 0), 1,
       false, "TOTAL0.00"},
      {"disposed of before the exercise", cede, 0, true, "TOTAL300.82"},
      {"already depreciated", Actif("MAT", "00004", "01/01/2000", "L", 1000, 20, 1000, 0), 0, true,
       "TOTAL1000.00"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows = Rows(Card(Save(c.f)));
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows.size(), c.rows + (c.anterieur ? 1 : 0) + 1)
        << c.what << ::testing::PrintToString(rows);
    EXPECT_EQ(rows.back(), c.total) << c.what << ::testing::PrintToString(rows);
  }
  // A plan that would need more than the hundred exercises of the table stops at the last one.
  std::vector<std::string> noted;
  SystemFileService::SetSignalHook(
      [&](const std::string& text, const std::string& tag) { noted.push_back(tag + " " + text); });
  const std::vector<std::string> rows =
      Rows(Card(Save(Actif("MAT", "00005", "01/01/2005", "E", 1000, 0, 0, 1))));
  SystemFileService::SetSignalHook(nullptr);
  std::vector<std::string> other;
  std::size_t plan = 0;
  for (const std::string& r : rows) {
    if (r.find("Au31/12/") != std::string::npos) {
      ++plan;
    } else {
      other.push_back(r);
    }
  }
  EXPECT_EQ(plan, 100u);  // 2007 to 2106
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other.back(), "TOTAL100.00");
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].rfind("EDTPA Plan d'Amortissement Arrêté au 100ème Exercice"_cp, 0), 0u);
}

// ---- Asset list
// ----------------------------------------------------------------------------------

TEST_F(StorageTest, AssetListShowsTheStoredValuesAndTheirTotals) {
  Run([&] { ListImo(Data()); });
  EXPECT_TRUE(Documents().empty());  // no asset: no report
  FicheImmo f = Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[AB,CDE,F]");
  f.NOMFRN = "MACHINES SA";
  f.DESCRI = "TOUR";
  Save(f);
  FicheImmo g = Actif("BUR", "00001", "01/01/2007", "L", 500, 20, 0, 100);
  g.DATCES = "30/06/2007";
  Save(g);
  PrinterOnly();
  Run([&] { ListImo(Data()); });
  const auto p = Printed();
  ASSERT_EQ(p.size(), 1u);
  const std::vector<std::string>& lines = p[0];
  auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("LISTEDESIMMOBILISATIONS"));
  EXPECT_TRUE(has("BUR0000101/01/070.00100.0030/06/07")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("MAT0000101/07/05300.82200.00MACHINESSAABCDEF"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("TOUR"));
  EXPECT_TRUE(has("Total300.82300.00")) << ::testing::PrintToString(lines);
}

TEST(CodesAnalyse, EachCodeInSixAndABlank) {
  const struct {
    const char* lcana;
    const char* colonne;
  } cases[] = {{"[AB,CDE,F]", "AB     CDE    F"}, {"", ""}, {"[]", ""}, {"[?,X1]", "?      X1"}};
  for (const auto& c : cases) EXPECT_EQ(CodesAnalyse(KyNbCh::FCG(c.lcana, 40)), c.colonne);
}

// ---- Export -----------------------------------------------------------------------------------

// Texts that a spreadsheet would evaluate are written as text; a negative amount stays a number.
TEST_F(StorageTest, ExportFileNeverHoldsAFormula) {
  const std::string path = kd.DirEnt() + kd.Cp() + "Immo.csv";
  FicheImmo f = Actif("MAT", "00001", "01/07/2005", "L", 1234.5, 20, 300.82, 200, "[AB]");
  f.NOMFRN = "@SUM(1+1)";
  f.DESCRI = "=HYPERLINK(\"http://x\";\"Voir\")";
  f.REMIMO = "-2+3";
  f.NOMCLT = "+33 1 40";
  f.MTCESS = KyNbCh::MKD(-500);
  Save(f);
  Run([&] { SortieExcel(Data()); });
  std::ifstream in(path, std::ios::binary);
  const std::string texte(std::istreambuf_iterator<char>(in), {});
  const std::string negatif = KyNbCh::NbExcel(-500, 2);
  ASSERT_EQ(Trim(negatif).substr(0, 1), "-");
  const std::string ligne = "MAT   ;00001;01/07/2005;'@SUM(1+1)" + std::string(21, ' ') +
                            ";\"'=HYPERLINK(\"\"http://x\"\";\"\"Voir\"\") \";'-2+3" +
                            std::string(26, ' ') +
                            ";       1 234,50;L;          20,00;         300,82;;'+33 1 40" +
                            std::string(22, ' ') + ";         200,00;" + KyNbCh::FCG("[AB]", 40) +
                            ";" + negatif + ";" + std::string(10, ' ') + "\r\n";
  ASSERT_GE(texte.size(), ligne.size());
  EXPECT_EQ(texte.substr(texte.size() - ligne.size()), ligne);
}

TEST_F(StorageTest, ExportFileByteForByte) {
  const std::string path = kd.DirEnt() + kd.Cp() + "Immo.csv";
  Run([&] { SortieExcel(Data()); });
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string header =
      "Code Nature;No d'Ordre;Date d'Acquisition;Fournisseur;Description;Remarque;Valeur "
      "d'Acquisition;Mode;Taux;Cumul Début;Date Cession;Client Cession;Dotation Exercice;Codes "
      "Ana;Mt Cession;Cpt Tresorerie\r\n"_cp;
  EXPECT_EQ(read(), header);  // an empty register: the header only
  FicheImmo f = Actif("MAT", "00001", "01/07/2005", "L", 1234.5, 20, 300.82, 200, "[AB]");
  f.NOMFRN = "DUPONT; FILS";  // the separator inside a text: the value between quotes
  Save(f);
  FicheImmo g = Actif("BUR", "7", "01/01/2007", "D", 1000000, 12.5f, 0, 281250);
  g.DATCES = "30/06/2007";
  g.NOMCLT = "ACHETEUR \"A\"";
  g.MTCESS = KyNbCh::MKD(500);
  g.NCTRES = "462";
  Save(g);
  Run([&] { SortieExcel(Data()); });
  const std::string expected =
      header + "BUR   ;7    ;01/01/2007;" + std::string(30, ' ') + ";" + std::string(30, ' ') +
      ";" + std::string(30, ' ') +
      ";   1 000 000,00;D;          12,50;           0,00;30/06/2007;" +
      "\"ACHETEUR \"\"A\"\"                  \";     281 250,00;" + KyNbCh::FCG("[]", 40) +
      ";         500,00;462       \r\n" +
      "MAT   ;00001;01/07/2005;\"DUPONT; FILS                  \";" + std::string(30, ' ') + ";" +
      std::string(30, ' ') + ";       1 234,50;L;          20,00;         300,82;;" +
      std::string(30, ' ') + ";         200,00;" + KyNbCh::FCG("[AB]", 40) + ";           0,00;" +
      std::string(10, ' ') + "\r\n";
  EXPECT_EQ(read(), expected);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // Told before, then after with how many assets and what the amounts need in a spreadsheet.
  ASSERT_GE(messages->shown.size(), 2u);
  EXPECT_EQ(messages->shown[messages->shown.size() - 2],
            "Information|Sortie pour Excel|Le Fichier @" + path +
                "@ va être généré pour Exportation sous Excel"_cp);
  EXPECT_EQ(messages->shown.back(),
            "Information|Sortie pour Excel|2 Immobilisation(s) dans le Fichier @" + path +
                "@. Les Montants y sont sur 15 Caractères avec un Blanc entre les Milliers : "
                "Remplacez ces Blancs dans le Tableur pour en faire des Nombres."_cp);
}

}  // namespace
}  // namespace ky::testing

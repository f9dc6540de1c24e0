// The company's register parameters typed on the in-memory screen, the record stored, and its
// print read back from the PDF pseudo-printer; the analytic titles list built from them.
#include "assets/params/immo_params.h"

#include <vector>

#include "assets/immo_screen_fixture.h"

namespace ky::testing {
namespace {

class ParamsTest : public ImmoScreenTest {
 protected:
  std::optional<ImmoBuffers> Params() { return Read(ImmoFile::Parimo, ImmoIndex::Parimo, "01"); }
  void Save(const std::string& titres, const std::string& compta) {
    Data().Blank(ImmoFile::Parimo);
    Data().buf.CEIMO = "01";
    Data().buf.LINTANA = Fit(titres, 100);
    Data().buf.COMPTA = compta;
    ASSERT_EQ(Data().Cree(ImmoFile::Parimo), 1);
  }
  bool saved = false;
  void RunScreen() {
    Run([&] { saved = EntParImmo(Data()); });
  }
};

TEST_F(ParamsTest, NewCompanySavesTheProposedValuesAndPrintsThem) {
  watching->watch = {"Création"_cp, "ENTREE DES PARAMETRES DE L'ENTREPRISE - Ecran Initial",
                     "Suppression : Confirmez par F6", "F1 Enregistrement - Flèche"_cp};
  scripted->Key(kEnter);  // the titles as proposed: []
  scripted->Key(kEnter);  // posted to the ledger: OUI
  PrinterOnly();
  RunScreen();
  EXPECT_TRUE(saved);
  for (const std::string& w : {"Création"_cp, "Suppression : Confirmez par F6"_cp}) {
    EXPECT_TRUE(watching->Seen(w)) << w;
  }
  EXPECT_TRUE(watching->Seen("ENTREE DES PARAMETRES DE L'ENTREPRISE - Ecran Initial"));
  EXPECT_TRUE(watching->Seen("F1 Enregistrement - Flèche"_cp));
  const auto p = Params();
  ASSERT_TRUE(p.has_value());
  // The exercise opened last: blank, none yet.
  EXPECT_EQ(Data().RecordOf(ImmoFile::Parimo), "01" + Fit("[]", 100) + "O" + std::string(3, ' '));
  EXPECT_NE(kd.MarqueRecons(), "O");
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  const std::vector<std::string> lines = PdfLines(docs[0]);
  for (const char* row :
       {"EDITIONDESPARAMETRESDEL'ENTREPRISE", "CODEENTREPRISE01", "LISTEDESINTITULESANALYTIQUES[]",
        "GESTIONCOMPTABILITEDESIMMOBILISATIONSOUI"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
  }
}

TEST_F(ParamsTest, TitlesListIsCheckedWhateverKeyEndsIt) {
  watching->watch = {"Erreur de notation au 18ème Caractère"_cp, "Pas Plus de 5 Intitul"};
  Field("[Section,Chantier");        // no closing bracket: asked again
  Field("[A,B,C,D,E,F]", kF1);       // six titles: refused, F1 or not
  Field("[Section,Chantier]", kF1);  // saved at once, the posting flag as proposed
  PrinterOnly();
  RunScreen();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(watching->Seen("Erreur de notation au 18ème Caractère"_cp));
  EXPECT_TRUE(watching->Seen("Pas Plus de 5 Intitul"));
  const auto p = Params();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->LINTANA, Fit("[Section,Chantier]", 100));
  EXPECT_EQ(p->COMPTA, "O");
  const TitresAna t = ConsLTitAna(p->LINTANA);
  EXPECT_EQ(t.NBTITANA, 2);
  EXPECT_EQ(t.MTITANA, "1 : Section - 2 : Chantier");
}

TEST_F(ParamsTest, UpOnTheTitlesLeavesWithoutSavingOrPrinting) {
  for (int key : {kUp, kPgUp}) {
    scripted->Key(key);
    RunScreen();
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_FALSE(saved);
  }
  EXPECT_FALSE(Params().has_value());
  EXPECT_TRUE(Documents().empty());
  EXPECT_NE(kd.MarqueRecons(), "O");
}

TEST_F(ParamsTest, ExistingRecordIsModifiedInPlaceAndPageUpRereadsIt) {
  Save("[Section]", "N");
  watching->watch = {"MODIFICATION"};
  Field("[Chantier]");
  scripted->Key(kPgUp);   // on the posting flag: back to the record, what was typed dropped
  scripted->Key(kEnter);  // the stored titles
  scripted->Key(kUp);     // the posting flag: up goes back to the titles
  Field("[Section,Zone]");
  scripted->Key(kEnter);  // the stored flag, NON
  PrinterOnly();
  RunScreen();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(watching->Seen("MODIFICATION"));
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().Lect(Data().NBa(ImmoIndex::Parimo), "01", e, status);
  EXPECT_EQ(e, 1);  // the company keeps record 1
  const auto p = Params();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->LINTANA, Fit("[Section,Zone]", 100));
  EXPECT_EQ(p->COMPTA, "N");
  EXPECT_EQ(RecordFileService().NbEnr(Data().NF(ImmoFile::Parimo)), 1);
}

TEST(ConsLTitAna, TitlesCountAndLegend) {
  const struct {
    const char* stored;
    const char* liste;
    std::int32_t nb;
    const char* legende;
  } cases[] = {
      {"", "[]", 0, ""},
      {"[]", "[]", 0, ""},
      {"[Section,Chantier]", "[Section,Chantier]", 2, "1 : Section - 2 : Chantier"},
      {"[Zone ]   ", "[Zone ]", 1, "1 : Zone"},
      {"[Section,Chantier", "[]", 0, ""},  // saved unchecked long ago: taken as none
  };
  for (const auto& c : cases) {
    std::string stored = c.stored;
    stored.resize(100, ' ');
    const TitresAna t = ConsLTitAna(stored);
    EXPECT_EQ(t.LTITANA, c.liste) << c.stored;
    EXPECT_EQ(t.NBTITANA, c.nb) << c.stored;
    EXPECT_EQ(t.MTITANA, c.legende) << c.stored;
  }
}

}  // namespace
}  // namespace ky::testing

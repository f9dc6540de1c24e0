// The register's reference screens typed on the in-memory screen: the fixed-asset chart, the
// natures and the analytic codes; the records stored, the prints read back from the PDF
// pseudo-printer, and the choice list of the codes of one title.
#include "assets/refs/immo_refs.h"

#include <span>
#include <vector>

#include "assets/immo_screen_fixture.h"
#include "assets/params/immo_params.h"

namespace ky::testing {
namespace {

class RefsTest : public ImmoScreenTest {
 protected:
  std::int32_t Account(const std::string& n, const std::string& name) {
    Data().Blank(ImmoFile::Pcimo);
    Data().buf.NOCPTCG = Fit(n, 10);
    Data().buf.NOMCPTCG = Fit(name, 40);
    return Data().Cree(ImmoFile::Pcimo);
  }
  std::int32_t Nature(const std::string& code, const std::string& label, const std::string& numnat,
                      const std::vector<std::string>& comptes) {
    Data().Blank(ImmoFile::Nature);
    Data().buf.CODNAT = Fit(code, 6);
    Data().buf.LIBNAT = Fit(label, 30);
    Data().buf.NUMNAT = Fit(numnat, 5);
    std::string ImmoBuffers::*b[] = {&ImmoBuffers::NCIMAT, &ImmoBuffers::NCIAMO,
                                     &ImmoBuffers::NCIDOT, &ImmoBuffers::NCIVNC,
                                     &ImmoBuffers::NCIPROD};
    for (std::size_t i = 0; i < comptes.size(); ++i) Data().buf.*b[i] = Fit(comptes[i], 10);
    return Data().Cree(ImmoFile::Nature);
  }
  std::int32_t Code(const std::string& type, const std::string& code, const std::string& name) {
    Data().Blank(ImmoFile::Anaimo);
    Data().buf.TYPANA = Fit(type, 2);
    Data().buf.CODEANA = Fit(code, 6);
    Data().buf.NOMANA = Fit(name, 30);
    return Data().Cree(ImmoFile::Anaimo);
  }
  void Chart() {
    for (const char* n : {"2154", "28154", "2182", "28182", "68112", "6752", "7752", "462"}) {
      Account(n, std::string("COMPTE ") + n);
    }
  }
  std::optional<ImmoBuffers> Pcimo(const std::string& n) {
    return Read(ImmoFile::Pcimo, ImmoIndex::Pcimo, Fit(n, 10));
  }
  std::optional<ImmoBuffers> Nat(const std::string& c) {
    return Read(ImmoFile::Nature, ImmoIndex::Nature, Fit(c, 6));
  }
  std::int32_t Number(ImmoIndex i, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(i), key, e, status);
    return status == 0 ? e : 0;
  }
  std::vector<std::string> PrintedLines() {
    const auto docs = Documents();
    return docs.empty() ? std::vector<std::string>{} : PdfLines(docs.back());
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
};

// ---- The fixed-asset chart ----------------------------------------------------------------------

TEST_F(RefsTest, ChartNewAccountAndItsPrint) {
  watching->watch = {"Création"_cp, "Enregistrement Précédent 2154"_cp};
  Field("2154");
  scripted->Key(kF1);  // F1 on the empty name: saved with an empty name
  Field("2182");
  Field("MATERIEL DE BUREAU");
  scripted->Key(kUp);  // up and page up on the number ask it again
  scripted->Key(kPgUp);
  scripted->Key(kEnter);  // an empty number: the print, then the end
  PrinterOnly();
  Run([&] { EntPcimo(Data()); });
  EXPECT_TRUE(watching->Seen("Création"_cp));
  EXPECT_TRUE(watching->Seen("Enregistrement Précédent 2154"_cp));
  ASSERT_TRUE(Pcimo("2154").has_value());
  EXPECT_EQ(Pcimo("2154")->NOMCPTCG, Fit("", 40));
  EXPECT_EQ(Pcimo("2182")->NOMCPTCG, Fit("MATERIEL DE BUREAU", 40));
  EXPECT_NE(kd.MarqueRecons(), "O");
  const auto lines = PrintedLines();
  EXPECT_TRUE(Has(lines, "EDITIONDUPLANCOMPTABLEIMMOBILISATION"));
  EXPECT_TRUE(Has(lines, "2182MATERIELDEBUREAU")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "2154")) << ::testing::PrintToString(lines);
}

TEST_F(RefsTest, ChartEmptyFileEndsWithoutReport) {
  scripted->Key(kEnter);
  Run([&] { EntPcimo(Data()); });
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_TRUE(Documents().empty());
}

TEST_F(RefsTest, ChartModificationKeepsTheRecordNumber) {
  Account("2154", "MATERIEL");
  Account("2182", "BUREAU");
  watching->watch = {"MODIFICATION"};
  Field("2154");
  Field("MATERIEL INDUSTRIEL");
  scripted->Key(kUp);  // the next number waits: leave by the script's end
  Run([&] { EntPcimo(Data()); });
  EXPECT_TRUE(watching->Seen("MODIFICATION"));
  EXPECT_EQ(Number(ImmoIndex::Pcimo, Fit("2154", 10)), 1);
  EXPECT_EQ(Pcimo("2154")->NOMCPTCG, Fit("MATERIEL INDUSTRIEL", 40));
  EXPECT_EQ(Pcimo("2182")->NOMCPTCG, Fit("BUREAU", 40));
}

TEST_F(RefsTest, ChartDeletionOnYesEndedWithEnterOnly) {
  Account("2154", "MATERIEL");
  watching->watch = {"SUPPRESSION"};
  Field("2154", kF6);
  scripted->Type("N");  // no: nothing changed, the number asked again
  Field("2154", kF6);
  scripted->Type("O");  // yes: deleted, a fresh screen
  Run([&] { EntPcimo(Data()); });
  EXPECT_TRUE(watching->Seen("SUPPRESSION"));
  EXPECT_FALSE(Pcimo("2154").has_value());
  EXPECT_EQ(Dump().find("Enregistrement Pr\xE9"), std::string::npos) << Dump();
}

// ---- The natures ----------------------------------------------------------------------------

TEST_F(RefsTest, NaturesProposeTheirAccountsAndCarryThemOver) {
  Chart();
  watching->watch = {"68112", "28154"};
  Field("mat");  // any case: stored as typed
  Field("MATERIEL");
  Field("2154");          // the asset account, found in the chart
  scripted->Key(kEnter);  // the depreciation account proposed: 28154
  Enters(3);              // 68112, 6752, 7752 as proposed: saved
  Field("OUT");
  Field("OUTILLAGE");
  Enters(5);  // the five accounts of the nature before
  scripted->Key(kUp);
  Run([&] { EntNature(Data(), true); });
  EXPECT_TRUE(watching->Seen("68112"));
  EXPECT_TRUE(watching->Seen("28154"));
  for (const char* code : {"mat", "OUT"}) {
    const auto n = Nat(code);
    ASSERT_TRUE(n.has_value()) << code;
    EXPECT_EQ(n->NUMNAT, Fit("0", 5));
    EXPECT_EQ(n->NCIMAT, Fit("2154", 10));
    EXPECT_EQ(n->NCIAMO, Fit("28154", 10));
    EXPECT_EQ(n->NCIDOT, Fit("68112", 10));
    EXPECT_EQ(n->NCIVNC, Fit("6752", 10));
    EXPECT_EQ(n->NCIPROD, Fit("7752", 10));
  }
  EXPECT_EQ(Nat("OUT")->LIBNAT, Fit("OUTILLAGE", 30));
}

// A chart of 6-digit accounts: each proposal is an account of the chart (the depreciation
// account 2815400 made from 215400 is 281540 there), saved by Enter alone; an account the chart
// lacks is proposed as nothing.
TEST_F(RefsTest, NaturesProposeOnlyAccountsOfTheChart) {
  for (const char* n : {"215400", "281540", "681120", "675200"}) {
    Account(n, std::string("COMPTE ") + n);
  }
  Field("MAT");
  Field("MATERIEL");
  Field("215400");
  Enters(3);  // 281540, 681120, 675200 as proposed
  watching->watch = {"Compte Obligatoire (F1 Enregistre la Nature sans lui) - Curseur"};
  scripted->Key(kEnter);  // nothing proposed for the disposal proceeds: asked, with the reason
  scripted->Key(kF1);     // saved without it
  scripted->Key(kUp);
  Run([&] { EntNature(Data(), true); });
  EXPECT_TRUE(watching->Seen("Compte Obligatoire (F1 Enregistre la Nature sans lui) - Curseur"))
      << Dump();
  const auto n = Nat("MAT");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NCIAMO, Fit("281540", 10));
  EXPECT_EQ(n->NCIDOT, Fit("681120", 10));
  EXPECT_EQ(n->NCIVNC, Fit("675200", 10));
  EXPECT_EQ(n->NCIPROD, Fit("", 10));
}

// The depreciation account is an account 28 and the dotation account a class 6 one: an asset
// account or a depreciation account typed there is refused, saying why, and asked again.
TEST_F(RefsTest, NatureAccountsOfTheWrongClassAreRefusedSayingWhy) {
  Chart();
  Field("MAT");
  Field("MATERIEL");
  Field("2154");
  Field("2154");  // the asset account as the depreciation account: refused
  Field("28154");
  Field("28154");  // the depreciation account as the dotation account: refused
  Field("68112");
  Enters(2);  // 6752, 7752: saved
  scripted->Key(kUp);
  const std::vector<std::string> motifs = {
      "Compte 2154 Refus\xE9 : le Compte d'Amortissement est un Compte 28 - Curseur",
      "Compte 28154 Refus\xE9 : le Compte de Dotation est un Compte de Charge (Classe 6) - "
      "Curseur"};
  watching->watch = motifs;
  Run([&] { EntNature(Data(), true); });
  for (const std::string& m : motifs) EXPECT_TRUE(watching->Seen(m)) << m << Dump();
  const auto n = Nat("MAT");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NCIMAT, Fit("2154", 10));
  EXPECT_EQ(n->NCIAMO, Fit("28154", 10));
  EXPECT_EQ(n->NCIDOT, Fit("68112", 10));
}

TEST_F(RefsTest, NatureAccountMissingFromTheChartIsAskedAgainButF1SavesIt) {
  Chart();
  Field("MAT");
  Field("MATERIEL");
  Field("999999");  // not in the chart: asked again, the reason on the caret line
  const std::string motif =
      "Compte 999999 Inconnu au Plan des Immobilisations (Raccourci PCI) - Curseur";
  watching->watch = {motif};
  Field("999999", kF1);
  scripted->Key(kUp);
  Run([&] { EntNature(Data(), true); });
  EXPECT_TRUE(watching->Seen(motif)) << Dump();
  const auto n = Nat("MAT");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NCIMAT, Fit("999999", 10));
  EXPECT_EQ(n->NCIAMO, Fit("", 10));  // never reached
}

TEST_F(RefsTest, NaturesWithoutPostingStopAfterTheOrderNumberAndPrintNoAccounts) {
  Nature("OUT", "OUTILLAGE", "00012", {"2154", "28154", "", "", ""});
  Field("MAT");
  Field("MATERIEL");  // saved at once
  Field("OUT");
  Field("OUTILLAGE ATELIER");  // modified: its number and order number kept
  scripted->Key(kEnter);       // an empty code: the print
  PrinterOnly();
  Run([&] { EntNature(Data(), false); });
  ASSERT_TRUE(Nat("MAT").has_value());
  EXPECT_EQ(Nat("MAT")->NCIDOT, Fit("68112", 10));  // the accounts it held
  EXPECT_EQ(Number(ImmoIndex::Nature, Fit("OUT", 6)), 1);
  EXPECT_EQ(Nat("OUT")->NUMNAT, Fit("00012", 5));
  EXPECT_EQ(Nat("OUT")->LIBNAT, Fit("OUTILLAGE ATELIER", 30));
  const auto lines = PrintedLines();
  EXPECT_TRUE(Has(lines, "EDITIONDESNATURESD'IMMOBILISATION"));
  // One line per nature, no account line.
  const std::vector<std::string> body(lines.begin() + 5, lines.end());
  EXPECT_EQ(body, (std::vector<std::string>{"MATMATERIEL0", "OUTOUTILLAGEATELIER12", "\f"}))
      << ::testing::PrintToString(lines);
}

TEST_F(RefsTest, NaturesPrintOneLinePerAccountAndNameTheUnknownOnes) {
  Chart();
  Nature("MAT", "MATERIEL", "00003", {"2154", "28154", "68112", "", "7999"});
  Nature("VID", "SANS COMPTES", "0", {});
  scripted->Key(kEnter);
  PrinterOnly();
  Run([&] { EntNature(Data(), true); });
  const auto lines = PrintedLines();
  ASSERT_GE(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[3], "NATURECOMPTABILITEGENERALE");
  // The first account line carries the nature's columns; an account missing from the chart is
  // named so; a nature without accounts is printed all the same.
  const std::vector<std::string> body(lines.begin() + 5, lines.end());
  EXPECT_EQ(body, (std::vector<std::string>{"MATMATERIEL32154COMPTE2154", "28154COMPTE28154",
                                            "68112COMPTE68112", "7999***InconnuàCréer***"_cp,
                                            "VIDSANSCOMPTES0", "\f"}))
      << ::testing::PrintToString(lines);
}

TEST_F(RefsTest, ANatureThatHasAssetsCannotBeDeleted) {
  Nature("MAT", "MATERIEL", "00001", {});
  Nature("OUT", "OUTILLAGE", "0", {});
  Data().Blank(ImmoFile::Immo);
  Data().buf.CODNATI = Fit("MAT", 6);
  Data().buf.NUMNATI = "00001";
  Data().buf.DATACQ = DateService().DateTexteStock("01/07/2005");
  Data().buf.LCANA = Fit("[]", 40);
  Data().Cree(ImmoFile::Immo);
  watching->watch = {"Suppression Impossible : la Nature MAT a des Immobilisations"};
  Field("MAT", kF6);
  scripted->Type("O");  // refused: the code asked again
  Field("OUT", kF6);
  scripted->Type("O");  // no asset: deleted
  Run([&] { EntNature(Data(), false); });
  EXPECT_TRUE(watching->Seen("Suppression Impossible : la Nature MAT a des Immobilisations"));
  EXPECT_TRUE(Nat("MAT").has_value());
  EXPECT_FALSE(Nat("OUT").has_value());
}

// ---- The analytic codes -----------------------------------------------------------------------

TEST_F(RefsTest, CodesWithoutTitlesOnlySaySo) {
  Run([&] { EntAnaimo(Data(), ConsLTitAna("[]")); });
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0],
            "Simple|Saisie des Codes Analyse|La Liste des Intitulés Analytique est @Vide@ dans "
            "les Paramètres de l'Entreprise. Il n'y a donc pas lieu de saisir de Codes "
            "Analytique associés aux Intitulés"_cp);
  EXPECT_TRUE(Documents().empty());
}

TEST_F(RefsTest, CodesByTypeAndTheirPrintGroupedByTitle) {
  const TitresAna t = ConsLTitAna("[Section,Chantier]");
  watching->watch = {"1 : Section - 2 : Chantier", "Chantier",
                     "Les Caractères , [ ] ne Peuvent Figurer dans un Code"_cp};
  // The type proposed is the last title's, 2.
  scripted->Key(kEnter);
  Field("C1");
  Field("CHANTIER NORD");
  Field("3");  // outside the titles: asked again
  Field("0");
  Field("01");   // type 1
  Field("S,1");  // the notation of lists is refused in a code
  Field("S1");
  Field("ATELIER");
  scripted->Key(kEnter);  // type 1 kept
  Field("S2");
  Field("BUREAU");
  Field("2");
  Field("C2");
  Field("CHANTIER SUD");
  Field("", kEnter);  // an empty type: the print
  PrinterOnly();
  Run([&] { EntAnaimo(Data(), t); });
  EXPECT_TRUE(watching->Seen("1 : Section - 2 : Chantier"));
  EXPECT_TRUE(watching->Seen("Les Caractères , [ ] ne Peuvent Figurer dans un Code"_cp));
  for (const char* key : {"1 S1    ", "1 S2    ", "2 C1    ", "2 C2    "}) {
    EXPECT_NE(Number(ImmoIndex::Anaimo, key), 0) << key;
  }
  EXPECT_EQ(Number(ImmoIndex::Anaimo, "3 "), 0);
  // The title of a type on the first line of its group only; one empty line after each code,
  // three more between groups.
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  std::vector<std::string> lines;
  {
    std::istringstream in(Utf8ToCp1252(PdfText(docs[0].string())));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      lines.push_back(line);
    }
  }
  auto at = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) - lines.begin();
  };
  const auto s1 = at("SectionS1ATELIER"), s2 = at("S2BUREAU"), c1 = at("ChantierC1CHANTIERNORD"),
             c2 = at("C2CHANTIERSUD");
  ASSERT_LT(c2, static_cast<long>(lines.size())) << ::testing::PrintToString(lines);
  EXPECT_EQ(s2 - s1, 2);
  EXPECT_EQ(c1 - s2, 5);
  EXPECT_EQ(c2 - c1, 2);
}

// The choice list as a stand-in: what it was given, and the line it answers.
class NotedChoix : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::string titre, entete, lignes;
  std::int64_t reponse = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedChoix>("ChoixList", [](NotedChoix& c, std::span<Value> a) {
        c.titre = AsText(a[0]);
        c.entete = AsText(a[1]);
        c.lignes = AsText(a[2]);
        a[3] = c.reponse;
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

TEST_F(RefsTest, ChoiceOfTheCodesOfOneType) {
  Code("1", "S1", "ATELIER");
  Code("10", "X1", "DIXIEME");
  Code("2", "C1", "CHANTIER NORD");
  Code("1", "S2", "BUREAU");
  auto choix = std::make_shared<NotedChoix>();
  kd.DllChoix() = choix;
  choix->reponse = 2;
  EXPECT_EQ(ChoixAnaI(Data(), "1 ", "Section"), "S2    ");
  EXPECT_EQ(choix->titre, "Choix du Code Section");
  EXPECT_EQ(choix->entete, "[[G,6,Code],[G,30,Intitulé]]"_cp);
  EXPECT_EQ(choix->lignes,
            "[[S1    ," + Fit("ATELIER", 30) + "],[S2    ," + Fit("BUREAU", 30) + "]]");
  choix->reponse = 0;
  EXPECT_EQ(ChoixAnaI(Data(), "1 ", "Section"), "");
}

}  // namespace
}  // namespace ky::testing

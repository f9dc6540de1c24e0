// The document-nature screen typed on the in-memory screen, its choice list and its listing.
#include <algorithm>
#include <sstream>

#include "ledger/core/journals/cg_journals_fixture.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "platform/print/printers.h"
#include "print/output/mode_dialog.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

// The shell's print question, answered from the test.
class PrintQuestion : public Object {
 public:
  std::string_view ClassName() const override { return "KyApplication"; }
  int asked = 0;
  std::string field;
  bool answer = false;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.Method<PrintQuestion>("DemandeEdition", [](PrintQuestion& q, std::span<Value> a) -> Value {
        ++q.asked;
        q.field = AsText(a[0]);
        return q.answer;
      });
      return t;
    }();
    return table;
  }
};

std::string NoBlank(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

class NaturesTest : public JournalsTest {
 protected:
  void SetUp() override {
    JournalsTest::SetUp();
    edition::DiscardModeDialog();  // the print choice's boxes as at its first showing
    question = std::make_shared<PrintQuestion>();
    kd.DllApplication() = question;
  }
  void TearDown() override {
    kd.DllApplication() = nullptr;
    JournalsTest::TearDown();
  }
  std::string Run(std::string code = "") {
    RunScreen([&] { EntDocG(Data(), code); });
    return code;
  }
  std::shared_ptr<PrintQuestion> question;
};

TEST_F(NaturesTest, EmptyCodeOrUpArrowEndsWithThePrintQuestion) {
  for (int key : {kEnter, kUp}) {
    question->asked = 0;
    scripted->Key(key);
    Run();
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_EQ(question->asked, 1);
    EXPECT_EQ(question->field, "CODOCG");
  }
  EXPECT_TRUE(OnScreen("ENTREE DES NATURES DE DOCUMENT"));
  EXPECT_TRUE(OnScreen("Suppression : Confirmez par F6"));
  EXPECT_TRUE(OnScreen("- L Libre"));
  EXPECT_NE(kd.MarqueRecons(), "O");
}

TEST_F(NaturesTest, NewNatureTakesTheProposedValues) {
  scripted->Type("FA");
  scripted->Key(kEnter);
  watching->watch = "Création"_cp;
  Field("FACTURE");
  Enters(5);  // sense N, delay 0, mode blank, day 0, closing day 0: saved
  scripted->Key(kUp);
  const std::string code = Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(code, "FA    ");
  const auto n = DocG("FA");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NOMDOCG, Fit("FACTURE", 30));
  EXPECT_EQ(n->SENSDOCG, "N");
  EXPECT_EQ(Trim(n->ECHDOCNBJ), "0");
  EXPECT_EQ(Trim(n->ECHDOCMODE), "");
  EXPECT_EQ(Trim(n->ECHDOCLE), "0");
  EXPECT_EQ(Trim(n->ECHDOCJA), "0");
  EXPECT_TRUE(OnScreen("Enregistrement Précédent FA"_cp));
}

TEST_F(NaturesTest, SenseOutsideTheFiveLettersIsAskedAgainEvenOnF1) {
  scripted->Type("AV");
  scripted->Key(kEnter);
  Field("AVOIR");
  Field("X");       // refused
  Field("Z", kF1);  // refused, F1 or not
  Field("o", kF1);  // O, saved at once
  scripted->Key(kUp);
  Run();
  const auto n = DocG("AV");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->SENSDOCG, "O");
}

TEST_F(NaturesTest, F1OnABlankNameAsksTheNameAgain) {
  scripted->Type("RG");
  scripted->Key(kEnter);
  scripted->Key(kF1);  // blank name: not saved
  Field("REGLEMENT", kF1);
  scripted->Key(kUp);
  Run();
  const auto n = DocG("RG");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NOMDOCG, Fit("REGLEMENT", 30));
}

// Every value refused is asked again with the field and what it expects on the caret line: a
// day of the month above 31 is refused as the chart refuses it, and the nature is not saved.
TEST_F(NaturesTest, EveryRefusalSaysWhy) {
  struct Cas {
    std::vector<std::string> champs;  // from the name on
    const char* motif;
  };
  const Cas cas[] = {
      {{""}, "Nature de Document Obligatoire"},
      {{"ECHEANCE", "X"}, "Sens Incorrect : D, C, N, O ou L"},
      {{"ECHEANCE", "D", "30", "XX"}, "Mode Incorrect : FM ou Rien"},
      {{"ECHEANCE", "D", "30", "FM", "45"}, "Jour Incorrect : de 0 à 31 ou Rien"},
      {{"ECHEANCE", "D", "30", "FM", "10", "32"}, "Jour Arrêté Incorrect : de 0 à 31 ou Rien"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = Utf8ToCp1252(c.motif) + " - Curseur";
    watching->seen = false;
    scripted->Type("EC");
    scripted->Key(kEnter);
    for (const std::string& v : c.champs) Field(v);
    Run();
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_FALSE(DocG("EC").has_value());
  }
}

TEST_F(NaturesTest, DueDateFieldsAreStoredAsTyped) {
  scripted->Type("EC");
  scripted->Key(kEnter);
  Field("ECHEANCE");
  Field("d");
  Field("30");
  Field("FM");
  Field("10");
  Field("25");
  scripted->Key(kUp);
  Run();
  const auto n = DocG("EC");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->SENSDOCG, "D");
  EXPECT_EQ(Trim(n->ECHDOCNBJ), "30");
  EXPECT_EQ(n->ECHDOCMODE, "FM");
  EXPECT_EQ(Trim(n->ECHDOCLE), "10");
  EXPECT_EQ(Trim(n->ECHDOCJA), "25");
}

TEST_F(NaturesTest, F6DeletesOnYesOnlyAndProposesTheCodeAgain) {
  Nature("FA", "FACTURE", "D");
  scripted->Type("FA");
  scripted->Key(kF6);
  watching->watch = "SUPPRESSION";
  scripted->Type("N");  // no: kept
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(DocG("FA").has_value());

  scripted->Type("FA");
  scripted->Key(kF6);
  scripted->Type("O");    // yes: deleted, the code proposed again
  scripted->Key(kEnter);  // the same code: a new nature now
  Run();
  EXPECT_FALSE(DocG("FA").has_value());
  EXPECT_TRUE(OnScreen("Création"_cp));
}

TEST_F(NaturesTest, ModificationKeepsTheCodeAndTheOtherNatures) {
  Nature("AV", "AVOIR", "C");
  Nature("FA", "FACTURE", "D");
  scripted->Type("FA");
  scripted->Key(kEnter);
  watching->watch = "MODIFICATION";
  Field("FACTURE CLIENT");
  Field("N", kF1);
  scripted->Key(kUp);
  Run();
  EXPECT_TRUE(watching->seen);
  const auto n = DocG("FA");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NOMDOCG, Fit("FACTURE CLIENT", 30));
  EXPECT_EQ(n->SENSDOCG, "N");
  EXPECT_EQ(DocG("AV")->NOMDOCG, Fit("AVOIR", 30));
}

TEST_F(NaturesTest, PageUpKeepsTheValuesShownForTheNextCode) {
  scripted->Type("A1");
  scripted->Key(kEnter);
  Field("PREMIERE");
  Field("C");
  scripted->Key(kPgUp);  // back to the code, nothing saved
  Field("A2");
  Enters(6);  // the name and sense of A1 proposed for A2
  scripted->Key(kUp);
  Run();
  EXPECT_FALSE(DocG("A1").has_value());
  const auto n = DocG("A2");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->NOMDOCG, Fit("PREMIERE", 30));
  EXPECT_EQ(n->SENSDOCG, "C");
}

TEST_F(NaturesTest, CalledWithAnUnknownCodeReturnsTheSavedCode) {
  scripted->Key(kEnter);  // the code proposed
  Field("NOTE");
  Enters(5);
  scripted->Key(kUp);
  EXPECT_EQ(Run("ND"), "ND    ");
  std::string unchanged = Run("ZZ");  // the script ran out: nothing saved
  EXPECT_EQ(unchanged, "ZZ");
}

TEST_F(NaturesTest, ChoiceListRowsAndAbandon) {
  auto display = std::make_shared<RecordingDisplay>();
  SetCgEcran(display);
  Nature("FA", "FACTURE", "D");
  Nature("AV", "AVOIR", "C");
  std::string c = "XX";
  display->answer = 2;
  ChoixDocG(Data(), c);
  EXPECT_EQ(c, "FA    ");
  EXPECT_EQ(
      display->Count("Liste Choix de la Nature de Document [[G,6,Code],[G,30,Nature de "
                     "Document],[C,1,Sens],[D,3,Ech Nb J],[G,2,Mode],[D,2,Le],[D,2,Arrêt]]"_cp),
      1);
  EXPECT_EQ(display->rows, "[[AV    ," + Fit("AVOIR", 30) + ",C,0  ,  ,0 ,0 ],[FA    ," +
                               Fit("FACTURE", 30) + ",D,0  ,  ,0 ,0 ]]");
  display->answer = 0;
  ChoixDocG(Data(), c);
  EXPECT_EQ(c, "");
}

// The listing's messages stand on a screen cleared of the natures' lines: the record saved
// last, named at the bottom, does not stay behind the choice of the output.
TEST_F(NaturesTest, TheListingsMessagesDoNotShowTheScreensLinesBehindThem) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  question->answer = true;
  Nature("FA", "FACTURE", "D");
  auto messages = std::make_shared<NotedMessages>();
  kd.DllMessage() = messages;
  scripted->Type("FA");
  scripted->Key(kEnter);
  Field("FACTURE CLIENT");
  Field("N", kF1);        // saved: the code asked again, FA named as the record before
  scripted->Key(kEnter);  // the code left empty: the print question, answered yes
  scripted->Type("IE");   // the printer only
  scripted->Key(kEnter);
  watching->record = true;
  Run();
  watching->record = false;
  kd.DllMessage() = nullptr;
  print::PrinterService::Get().SetSource(nullptr);
  const int precedent = watching->FrameWith("Enregistrement Précédent FA"_cp);
  ASSERT_GE(precedent, 0);
  const int choix = watching->FrameWith("Choix du Mode d'Edition"_cp, precedent);
  ASSERT_GE(choix, 0);
  for (int i = choix; i < static_cast<int>(watching->frames.size()); ++i) {
    const std::string& vu = watching->frames[static_cast<std::size_t>(i)];
    EXPECT_EQ(vu.find("Enregistrement Précédent"_cp), std::string::npos) << vu;
    EXPECT_EQ(vu.find("Suppression : Confirmez par F6"), std::string::npos) << vu;
  }
  EXPECT_EQ(messages->shown.size(), 1u);  // where the document went
}

// The listing printed on the PDF pseudo-printer: its text read back from the document.
TEST_F(NaturesTest, ListingIsPrintedThroughTheReportWriterOnYes) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  question->answer = true;
  scripted->Key(kEnter);
  Run();  // no nature: no report opened
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  Nature("OP", "OPPOSE", "O");
  Nature("AV", "AVOIR", "C");
  Nature("ZZ", "BIZARRE", "X");
  Nature("FA", "FACTURE", "D", "30", "FM", "10");
  Nature("TR", "TRAITE", "C", "60", "", "0", "25");
  auto messages = std::make_shared<NotedMessages>();
  kd.DllMessage() = messages;
  scripted->Key(kEnter);  // the code left empty: the print question, answered yes
  scripted->Type("IE");   // the printer only
  scripted->Key(kEnter);
  Run();
  kd.DllMessage() = nullptr;
  print::PrinterService::Get().SetSource(nullptr);
  ASSERT_EQ(messages->shown.size(), 1u);  // where the document went
  EXPECT_NE(messages->shown[0].find("Editions/EDITION_DES_NATURES_DE_DOCUMENTS_"),
            std::string::npos);
  std::vector<fs::path> documents;
  for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()) / "Editions")) {
    documents.push_back(e.path());
  }
  ASSERT_EQ(documents.size(), 1u);
  std::vector<std::string> lines;
  {
    std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
  }
  const std::vector<std::string> attendu = {
      "EDITIONDESNATURESDEDOCUMENTS",
      "Entreprise:01-" + NoBlank(kd.NomEnt()),
      "IdentificationduDocumentSENSECHEANCE",  // the group's title beside the plain headers
      "CODENATURE",
      "AVAVOIRCCrédit"_cp,
      "FAFACTUREDDébit30JoursFMle10"_cp,  // the due-date rule as typed
      "OPOPPOSEOSensOpposéColonneduJournal"_cp,
      "TRTRAITECCrédit60JoursArrêté25"_cp,
      "ZZBIZARREXInconnu",
  };
  ASSERT_GE(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatEDITIONDESNATURESDEDOCUMENTSAu", 0), 0u) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + attendu.size()),
            attendu);
  EXPECT_NE(Anomalies().find("ENTDOCG\tN\tX Inconnu"), std::string::npos) << Anomalies();
}

}  // namespace
}  // namespace ky::testing

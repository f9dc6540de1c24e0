// The system parameters form: its conversions and lookups as tables, then the form typed on the
// in-memory screen in its focus order, its warnings, and the end of the application after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/backup/Sauvegardes.h"
#include "shell/backup/screen_steps.h"
#include "shell/params/ParamSysteme.h"
#include "support/anomaly_capture.h"
#include "support/noted_messages.h"

namespace ky::test {
namespace {

namespace fs = std::filesystem;

TEST(ParamValues, NumbersReadWithCommaOrPoint) {
  struct Case {
    const char* text;
    float single;
    std::int32_t whole;
  } cases[] = {
      {"1,5", 1.5f, 2},  {"1.5", 1.5f, 2}, {"2,5", 2.5f, 2},      {"3.5", 3.5f, 4},
      {"12abc", 12, 12}, {"", 0, 0},       {"abc", 0, 0},         {" -2,25", -2.25f, -2},
      {"7", 7, 7},       {"10,", 10, 10},  {"0,75 cm", 0.75f, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NombreSingle(c.text), c.single) << c.text;
    EXPECT_EQ(NombreLong(c.text), c.whole) << c.text;
  }
  EXPECT_EQ(TexteNombre(1.5f), "1,5");
  EXPECT_EQ(TexteNombre(12.0f), "12");
  EXPECT_EQ(TexteNombre(0.0f), "0");
  EXPECT_EQ(TexteNombre(NombreSingle(TexteNombre(0.3f))), "0,3");  // shown and read back exactly
}

TEST(ParamValues, SpecificApplicationsWhateverTheCase) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"wlm", "Dubrec"},    {"WLM", "Dubrec"}, {"VEK", "Quorvane"}, {"vek", "Quorvane"},
               {"qrt ", "Gravelot"}, {"Com", "Commun"}, {"XYZ", "garde"},    {"", "garde"}};
  for (const Case& c : cases) EXPECT_EQ(NomAplSpecif(c.code, "garde"), c.name) << c.code;
}

TEST(ParamValues, FilesDirectoryAndFontSample) {
  EXPECT_EQ(AvecSeparateurFinal("/srv/ky/Fich"), "/srv/ky/Fich/");
  EXPECT_EQ(AvecSeparateurFinal("/srv/ky/Fich/"), "/srv/ky/Fich/");
  EXPECT_EQ(AvecSeparateurFinal("C:\\Ky\\Fich\\"), "C:\\Ky\\Fich\\");
  float size = -1;
  EXPECT_TRUE(TaillePoliceValide("12", size));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(TaillePoliceValide("9,5", size));
  EXPECT_EQ(size, 9.5f);
  for (const char* bad : {"0", "25", "20", "-3", "x"}) {
    EXPECT_FALSE(TaillePoliceValide(bad, size)) << bad;
  }
}

using testing::Ended;
using testing::NotedMessages;

// The company object: notes the releases.
class FakeCompanies : public Object {
 public:
  std::string_view ClassName() const override { return "KyEnt"; }
  std::vector<std::string> released;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<FakeCompanies>("DeBlocage", [](FakeCompanies& f, std::span<Value> a) {
        f.released.push_back(AsText(a[0]));
        return Value();
      });
      return m;
    }();
    return table;
  }
};

class ParamFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kyp_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Fich");
    fs::create_directories(root / "Data");
    ResetSystemFileState();
    kd.DirProg() = root.string() + "/";
    SystemParameters p;
    p.ra = root.string() + "/";
    p.rf = (root / "Data").string() + "/";
    p.ce = "01";
    p.tp = 9;
    p.npiaa = 5;
    p.tas = 30;
    p.cas = "QRT";
    p.nas = "Gravelot local";
    p.mgi = 0.5f;
    SystemFileService().EcrireParSyst(CheminParSyst(), p);
    kd.DirFich() = p.rf;
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    SetExplorateur(nullptr);
    screen = InstallStepScreen();
    SetExitOverride([](int code, bool) { throw Ended{code}; });
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    SetExplorateur(nullptr);
    kd.DllMessage() = nullptr;
    kd.DllEnt() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    fs::remove_all(root);
  }
  SystemParameters Stored() { return SystemFileService().LireParSyst(CheminParSyst()); }
  // Keys for the stops from RA up to (not including) `stop`, keeping every value.
  void Step(const std::string& typed, int key) { screen->Answer(typed, key); }

  fs::path root;
  KyDec kd;
  std::shared_ptr<NotedMessages> messages;
  StepScreen* screen = nullptr;
};

TEST_F(ParamFormTest, ShowsTheValuesAndLabelsThenSavesInTheFocusOrder) {
  std::string first_screen, last_screen;
  screen->before_step = [&] {
    if (first_screen.empty()) first_screen = screen->All();
    last_screen = screen->All();
  };
  const std::string data = (root / "Data").string();
  Step("", kd.CR());     // RA kept
  Step("02", kd.CR());   // CE
  Step(data, kd.CR());   // RF without its final separator
  Step("", 9);           // Parcourir: Tab
  Step("12", kd.CR());   // TP
  Step("", 9);           // Enregistrement: Tab
  Step("", 9);           // Abandon: Tab
  Step("", kd.CR());     // ExPolice
  Step("3", kd.CR());    // NPIAA
  Step("10", kd.CR());   // TAS
  Step("wlm", kd.CR());  // CAS
  Step("", kd.CR());     // NAS: the name of the code typed
  Step("1,5", kd.F1());  // MGI, then F1 saves
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_FALSE(screen->ran_out);
  EXPECT_TRUE(messages->shown.empty()) << messages->shown[0];

  for (const std::string& label : std::vector<std::string>{
           "Code Entreprise en Cours", "Répertoire de l'Application"_cp,
           "Répertoire des Fichiers"_cp, "Recherche des KyWin.dat",
           "Taille d'Affichage de la Police", "Nombre de Pages Imprimante Avant Attente",
           "Temps d'attente en Secondes",
           "Marge Gauche en Impression pour Perforation en Centimètres"_cp,
           "Code et Nom de l'Application Spécifique"_cp, "[QRT,WLM,COM,Vek]", "Enregistrement",
           "Abandon", "Est la Taille Nominale", "0,5", "Gravelot local"}) {
    EXPECT_NE(first_screen.find(label), std::string::npos) << Cp1252ToUtf8(label) << "\n"
                                                           << Cp1252ToUtf8(first_screen);
  }
  EXPECT_NE(last_screen.find("(taille 12)"), std::string::npos);
  EXPECT_NE(last_screen.find("Dubrec"), std::string::npos);

  const SystemParameters p = Stored();
  EXPECT_EQ(p.ra, root.string() + "/");
  EXPECT_EQ(p.ce, "02");
  EXPECT_EQ(p.rf, data + "/");
  EXPECT_EQ(p.tp, 12);
  EXPECT_EQ(p.npiaa, 3);
  EXPECT_EQ(p.tas, 10);
  EXPECT_EQ(p.cas, "wlm");
  EXPECT_EQ(p.nas, "Dubrec");
  EXPECT_EQ(p.mgi, 1.5f);
}

TEST_F(ParamFormTest, SampleKeepsItsSizeForAnOutOfRangeSize) {
  std::string after;
  screen->before_step = [&] { after = screen->All(); };
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", 9);
  Step("25", kd.CR());
  Step("", kd.F1());
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_NE(after.find("(taille 9)"), std::string::npos);
  EXPECT_EQ(Stored().tp, 25);  // the form checks no value
}

TEST_F(ParamFormTest, MissingFilesDirectoryIsToldAndKept) {
  Step("", kd.CR());
  Step("", kd.CR());
  Step((root / "Nulle").string(), kd.CR());
  Step("", kd.F1());
  EXPECT_TRUE(FeuilleParametre());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0],
            "Information|Avertissement|Le Répertoire des Fichiers @ "_cp + root.string() +
                "/Nulle/@ N'existe Pas. L'Application risque de ne pas Fonctionner");
  EXPECT_EQ(Stored().rf, root.string() + "/Nulle/");
}

TEST_F(ParamFormTest, AbandonAsksAndOkSavesAllTheSame) {
  for (const char* answer : {"Annuler", "Ok"}) {
    messages->shown.clear();
    messages->answers = {answer};
    kd.AbandonSaisie() = false;
    Step("", kd.CR());    // RA
    Step("07", kd.PH());  // CE typed, then back to the first stop
    Step("", kd.FH());    // RA, up: the last stop (MGI)
    Step("", kd.FH());    // MGI, up: NAS
    Step("", kd.CR());    // NAS
    Step("", kd.CR());    // MGI, the next stop: RA again
    Step("", kd.CR());    // RA
    Step("", kd.CR());    // CE
    Step("", kd.CR());    // RF
    Step("", 9);          // Parcourir
    Step("", kd.CR());    // TP
    Step("", 9);          // Enregistrement
    Step("", kd.CR());    // Abandon pressed
    EXPECT_EQ(FeuilleParametre(), std::string(answer) == "Ok");
    EXPECT_FALSE(screen->ran_out);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].starts_with(
        "Avertissement|Enregistrement des Paramètres non effectuée|"_cp));
    EXPECT_EQ(Stored().ce, std::string(answer) == "Ok" ? "07" : "01") << answer;
  }
}

TEST_F(ParamFormTest, EnregistrementSavesWithoutAskingAndCloseRequestAsks) {
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", 9);        // Parcourir
  Step("", kd.CR());  // TP
  Step("", kd.CR());  // Enregistrement pressed
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_TRUE(messages->shown.empty());

  messages->answers = {"Annuler"};
  // Nothing scripted: the screen abandons the wait as a close request does.
  EXPECT_FALSE(FeuilleParametre());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_TRUE(messages->shown[0].starts_with("Avertissement|"));
}

TEST_F(ParamFormTest, ParcourirTakesTheChosenFilesFolder) {
  fs::create_directories(root / "Autre");
  std::ofstream(root / "Autre" / "KYWin.dat") << "x\n";
  SetExplorateur([&](const std::string& f, const std::string& r, const std::string& n) {
    EXPECT_EQ(f, "Tous Fichiers|*.*");
    EXPECT_EQ(r, kd.DirFich());
    EXPECT_EQ(n, "KyWin.Dat");
    return (root / "Autre" / "KYWin.dat").string();
  });
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", kd.CR());  // Parcourir pressed
  Step("", kd.F1());  // back on Parcourir after the list
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_EQ(Stored().rf, (root / "Autre").string() + "/");
}

TEST_F(ParamFormTest, ApplicationEndsAfterTheFormInEveryCase) {
  auto companies = std::make_shared<FakeCompanies>();
  kd.DllEnt() = companies;
  kd.Cp() = "01";
  for (const char* answer : {"Annuler", "Ok"}) {
    messages->answers = {answer};
    EXPECT_THROW(EntPar(), Ended) << answer;
  }
  kd.AbandonSaisie() = false;
  screen->ran_out = false;
  Step("", kd.F1());
  EXPECT_THROW(EntPar(), Ended);
  EXPECT_FALSE(screen->ran_out);
  EXPECT_EQ(companies->released, (std::vector<std::string>{"01", "01", "01"}));
  kd.Cp().clear();
}

}  // namespace
}  // namespace ky::test

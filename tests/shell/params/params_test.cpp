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
  Step("02", kd.CR());   // CE
  Step("", kd.CR());     // RA kept
  Step(data, kd.CR());   // RF without its final separator
  Step("", 9);           // Parcourir: Tab
  Step("12", kd.CR());   // TP
  Step("", kd.CR());     // ExPolice
  Step("3", kd.CR());    // NPIAA
  Step("10", kd.CR());   // TAS
  Step("1,5", kd.CR());  // MGI
  Step("wlm", kd.CR());  // CAS
  Step("", kd.CR());     // NAS: the name of the code typed
  Step("", kd.CR());     // Enregistrement pressed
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
    messages->noted.clear();
    messages->answers = {answer};
    kd.AbandonSaisie() = false;
    Step("", kd.CR());    // CE
    Step("", kd.PH());    // RA, back to the first stop
    Step("07", kd.FH());  // CE typed, up: the last stop (Abandon)
    Step("", 9);          // Abandon, the next stop: CE again
    Step("", kd.FH());    // CE, up: Abandon
    Step("", kd.FH());    // Abandon, up: Enregistrement
    Step("", 9);          // Enregistrement
    Step("", kd.CR());    // Abandon pressed
    EXPECT_EQ(FeuilleParametre(), std::string(answer) == "Ok");
    EXPECT_FALSE(screen->ran_out);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].starts_with(
        "Avertissement|Enregistrement des Paramètres non effectué|"_cp));
    // Enter on the question abandons: "Annuler" has the focus.
    ASSERT_EQ(messages->noted.size(), 1u);
    EXPECT_EQ(messages->noted[0].focus, "Annuler");
    EXPECT_EQ(Stored().ce, std::string(answer) == "Ok" ? "07" : "01") << answer;
  }
}

TEST_F(ParamFormTest, EnregistrementSavesWithoutAskingAndCloseRequestAsks) {
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", kd.CR());
  Step("", 9);                                                // Parcourir
  for (int field = 0; field < 7; ++field) Step("", kd.CR());  // TP to NAS
  Step("", kd.CR());                                          // Enregistrement pressed
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_TRUE(messages->shown.empty());

  messages->answers = {"Annuler"};
  // Nothing scripted: the screen abandons the wait as a close request does.
  EXPECT_FALSE(FeuilleParametre());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_TRUE(messages->shown[0].starts_with("Avertissement|"));
}

// The focus goes down the form as it stands on screen, the two buttons last, and the terminal's
// cursor stands on the focused stop: on a button, on the first letter of its caption.
TEST_F(ParamFormTest, FocusFollowsTheScreenAndTheCursorStandsOnIt) {
  std::vector<CaretState> carets;
  std::vector<std::string> screens;
  screen->before_step = [&] {
    screens.push_back(screen->All());
    carets.push_back(screen->Caret());
  };
  for (int stop = 0; stop < 12; ++stop) Step("", stop == 3 || stop == 11 ? 9 : kd.CR());
  Step("", 27);  // Esc on Abandon
  messages->answers = {"Annuler"};
  EXPECT_FALSE(FeuilleParametre());
  ASSERT_EQ(carets.size(), 13u);
  const auto row = [&](std::size_t i) {
    std::string r;
    std::size_t at = 0;
    for (int n = 0; n < carets[i].row; ++n) at = screens[i].find('\n', at) + 1;
    r = screens[i].substr(at, screens[i].find('\n', at) - at);
    return r;
  };
  const auto under = [&](std::size_t i) { return row(i).substr(carets[i].column); };
  for (std::size_t i = 0; i < carets.size(); ++i) {
    EXPECT_TRUE(carets[i].visible) << i;
    if (i > 0) {
      EXPECT_TRUE(carets[i].row > carets[i - 1].row ||
                  (carets[i].row == carets[i - 1].row && carets[i].column > carets[i - 1].column))
          << "stop " << i << " is above or left of the stop before it";
    }
  }
  EXPECT_NE(row(0).find("Code Entreprise en Cours"), std::string::npos) << row(0);
  EXPECT_TRUE(under(3).starts_with("Recherche des KyWin.dat")) << under(3);
  EXPECT_NE(row(4).find("Taille d'Affichage de la Police"), std::string::npos) << row(4);
  EXPECT_TRUE(under(5).starts_with("Système K-Y"_cp)) << under(5);
  EXPECT_NE(row(6).find("Nombre de Pages"), std::string::npos) << row(6);
  EXPECT_NE(row(8).find("Marge Gauche"), std::string::npos) << row(8);
  EXPECT_NE(row(9).find("Application Spécifique"_cp), std::string::npos) << row(9);
  EXPECT_TRUE(under(11).starts_with("Enregistrement <")) << under(11);
  EXPECT_TRUE(under(12).starts_with("Abandon <")) << under(12);
}

// The application directory must exist: typed wrong it is told and typed again, and the values
// are not saved with it.
TEST_F(ParamFormTest, ApplicationDirectoryMustExist) {
  // The field emptied (Esc), then typed.
  const auto retype = [&](const std::string& text, int key) {
    screen->steps.push_back([text, key](StepScreen& s) {
      s.Key(27);
      s.Type(text);
      s.Key(key);
    });
  };
  Step("", kd.CR());                           // CE
  retype("qq", kd.CR());                       // RA: told, typed again
  retype((root / "Nulle").string(), kd.F1());  // F1 does not save it either
  retype(root.string(), kd.F1());              // an existing folder: saved
  EXPECT_TRUE(FeuilleParametre());
  EXPECT_FALSE(screen->ran_out);
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_EQ(messages->shown[0],
            "Information|Avertissement|Le Répertoire de l'Application @ qq/@ N'existe Pas. "
            "Tapez le Répertoire où l'Application est Installée"_cp);
  EXPECT_EQ(Stored().ra, root.string() + "/");

  // Page Up does not leave it wrong either; closed with "Ok" while it is wrong: told again,
  // nothing written, and the form closes.
  messages->shown.clear();
  messages->answers = {"Ok"};
  kd.AbandonSaisie() = false;
  Step("", kd.CR());
  retype("zz", kd.PH());
  EXPECT_FALSE(FeuilleParametre());
  ASSERT_EQ(messages->shown.size(), 3u);
  EXPECT_TRUE(messages->shown[1].starts_with("Avertissement|")) << messages->shown[1];
  EXPECT_EQ(messages->shown[2], messages->shown[0]);
  EXPECT_EQ(Stored().ra, root.string() + "/");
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

// The program "Reconstruction des B-Arbres" on the in-memory screen: the files offered, the
// choice of none, and a run after an interrupted update that removes the company's mark.
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "platform/screen/services.h"
#include "recons_fixture.h"
#include "support/noted_messages.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

using testing::Pad;

// The selection list as a stand-in: notes what it was given and answers from the test.
class FakeChoix : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::string title, list, mode, preselected, answer = "[]";
  int calls = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<FakeChoix>("SelectListe", [](FakeChoix& f, std::span<Value> a) -> Value {
        ++f.calls;
        f.title = AsText(a[0]);
        f.list = AsText(a[2]);
        f.mode = AsText(a[3]);
        f.preselected = AsText(a[4]);
        a[4] = Value(f.answer == "all" ? f.preselected : f.answer);
        return {};
      });
      return m;
    }();
    return t;
  }
};

class ReconsProgram : public testing::ReconsTest {
 protected:
  void SetUp() override {
    ReconsTest::SetUp();
    screen_ = &Display::Get().InstallMemoryScreen(100, 40);
    kd_.FApp() = Display::Get().MainWindow();
    kd_.KyF() = Display::Get().MainWindow()->Find("KyP");
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    kd_.DllMessage() = messages_;
    kd_.DllChoix() = choix_;
    DictLigne code;
    code.nom = code.variable = "CODE";
    code.total = code.longueur = 6;
    Dictionnaire::Get().EcritFichier({"ART", true, 16, {code}, {{"ART", 'P', 6, "[[CODE,_,_]]"}}});
    nf_ = Declare("Art", 16);
    art_ = Tree("Art", 6, "P");
    std::int16_t ent = 0;
    rf_.Donnee(false, "ENT", 64, ent, nullptr);  // the companies' file: never offered
    rf_.EcrireFichier(nf_, 1, "*SUP*");
    rf_.EcrireFichier(nf_, 2, "B2");
  }
  void TearDown() override {
    // Every text shown, on the screen or in a message, in its characters (no "Ã©" for "é").
    EXPECT_EQ(screen_->Utf8Shown(), "");
    for (const std::string& m : messages_->shown) {
      EXPECT_EQ(FindUtf8InCp1252(m), std::string::npos) << m;
    }
    kd_.DllMessage() = nullptr;
    kd_.DllChoix() = nullptr;
    ReconsTest::TearDown();
  }
  bool OnScreen(const std::string& text) {
    Display::Get().Refresh();
    for (int r = 0; r < 40; ++r) {
      if (screen_->RowBytes(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Mark() const { return dir_ + "/01Recons.txt"; }

  KyDec kd_;
  MemoryScreen* screen_ = nullptr;
  std::shared_ptr<testing::NotedMessages> messages_ = std::make_shared<testing::NotedMessages>();
  std::shared_ptr<FakeChoix> choix_ = std::make_shared<FakeChoix>();
  std::int16_t nf_ = 0, art_ = 0;
};

TEST_F(ReconsProgram, ChoosingNothingReturnsWithoutNotice) {
  ReConsBA();
  EXPECT_EQ(choix_->calls, 1);
  EXPECT_EQ(choix_->list, "[[01ART.DAT]]");  // neither ENT.DAT nor the dictionary
  EXPECT_EQ(choix_->mode, "N");
  EXPECT_TRUE(messages_->shown.empty());
  EXPECT_EQ(Records(nf_).size(), 2u);
}

TEST_F(ReconsProgram, AfterAnInterruptedUpdateEveryFileIsOfferedAndTheMarkGoes) {
  WriteAll("01Recons.txt", "O autre 1\n");
  kd_.MarqueRecons() = "O";
  choix_->answer = "all";
  ReConsBA();
  EXPECT_EQ(choix_->mode, "S");
  EXPECT_EQ(choix_->preselected, "[1]");
  EXPECT_EQ(Records(nf_), (std::vector<std::string>{Pad("B2", 16)}));
  ASSERT_EQ(messages_->noted.size(), 1u);
  EXPECT_EQ(messages_->noted[0].title, "Travaux post-reconstruction");
  // The ledger's program named as its menu names it, with its shortcut.
  EXPECT_NE(
      messages_->noted[0].text.find("Reconstruction de l'Index des Pièces, raccourci @RIP@"_cp),
      std::string::npos);
  EXPECT_TRUE(OnScreen("Liste des B-Arbres : [ART]"));
  EXPECT_TRUE(OnScreen("Enregistrement No 1 / 1"));
  EXPECT_FALSE(std::filesystem::exists(Mark()));
  EXPECT_NE(kd_.MarqueRecons(), "O");
}

TEST_F(ReconsProgram, AFileRefusedKeepsTheMarkAndIsNamed) {
  WriteAll("01Recons.txt", "O autre 1\n");
  kd_.MarqueRecons() = "O";
  DictLigne code;
  code.nom = code.variable = "CODE";
  code.total = code.longueur = 6;
  Dictionnaire::Get().EcritFichier({"ART", true, 32, {code}, {}});  // not its declared length
  choix_->answer = "all";
  ReConsBA();
  ASSERT_EQ(messages_->noted.size(), 2u);
  EXPECT_EQ(messages_->noted[0].title, "Fichiers Non Reconstruits");
  EXPECT_NE(messages_->noted[0].text.find("01ART.DAT"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Mark()));
  EXPECT_EQ(Records(nf_).size(), 2u);
}

// Both screens of the program carry the header line of every screen (title, working date, the
// company in use), the list of files too, whose title is the window's caption; at 100 columns
// their titles stand whole.
TEST_F(ReconsProgram, BothScreensCarryTheHeaderLine) {
  kd_.Dat() = "16/12/2026";
  kd_.Cp() = "01";
  kd_.Entreprise("01", "BOULANGERIE", "", "", "", 0, 0, 0, "", "");
  TitleTextSource::SetTexteTitre("Quorvane");
  choix_->answer = "[1]";
  ReConsBA();
  TitleTextSource::SetTexteTitre("");
  EXPECT_EQ(
      choix_->title,
      "Choix des Fichiers dont les B-Arbres sont à Reconstruire au 16/12/2026 - Quorvane - "_cp +
          " Code Ent 01 : BOULANGERIE");
  // The rebuild's screen: the caption row drops the program's name to keep the title whole.
  Display::Get().Refresh();
  EXPECT_EQ(choix_->calls, 1);
  std::string row = screen_->RowBytes(0);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  EXPECT_EQ(row,
            " Reconstruction des B-Arbres des Fichiers Sélectionnés au 16/12/2026 -  Code Ent "_cp +
                "01 : BOULANGERIE");
  EXPECT_TRUE(OnScreen("Liste des B-Arbres : [ART]"));
}

}  // namespace
}  // namespace ky

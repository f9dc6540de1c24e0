// The backup-name screen and the file picker typed on the in-memory screen.
#include "backup_fixture.h"
#include "screen_steps.h"
#include "ui/choice/KyChoix.h"

namespace ky::test {
namespace {

// A choice list is on screen and waits for the user.
bool ListOnScreen() {
  KyDec kd;
  auto* surface = dynamic_cast<Control*>(kd.KyF().get());
  return kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible;
}

class BackupScreenTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    SetEcranNomSauvegarde(nullptr);
    SetExplorateur(nullptr);
    screen = InstallStepScreen();
    kd.AppEnCours() = "Prog";
    kd.DllChoix() = std::make_shared<KyChoix>();
  }
  void TearDown() override {
    kd.DllChoix() = nullptr;
    kd.AbandonSaisie() = false;
    BackupTest::TearDown();
  }
  StepScreen* screen = nullptr;
};

TEST_F(BackupScreenTest, NameScreenProposesTheDayAndAsksAgainForAnUnsafeName) {
  std::string first_screen;
  screen->before_step = [&] {
    if (first_screen.empty()) first_screen = screen->All();
  };
  screen->Answer("../autre", kd.CR());
  std::string after_refusal;
  screen->steps.push_back([&](StepScreen& s) {
    after_refusal = s.All();
    s.Type("Bilan 2026");
    s.Key(kd.CR());
  });
  SauvInt(nullptr);
  EXPECT_FALSE(screen->ran_out);
  EXPECT_NE(first_screen.find("Nom de la Sauvegarde Interne"), std::string::npos) << first_screen;
  EXPECT_NE(first_screen.find("2026_12.13"), std::string::npos) << first_screen;
  EXPECT_NE(first_screen.find("Nom Automatique (Ann"), std::string::npos) << first_screen;
  EXPECT_NE(after_refusal.find("Nom de Sauvegarde Refus"), std::string::npos) << after_refusal;
  EXPECT_TRUE(fs::exists(InternalArchive("Bilan 2026")));
  EXPECT_EQ(FilesOf(ent / "Sauv").size(), 1u);
  EXPECT_FALSE(fs::exists(ent / "autre.Zip"));
}

TEST_F(BackupScreenTest, UpArrowOnTheNameScreenMakesNoInternalBackup) {
  screen->Answer("", kd.FH());
  SauvInt(nullptr);
  EXPECT_FALSE(screen->ran_out);
  EXPECT_TRUE(fs::exists(ent / "01Fich.Zip"));
  EXPECT_TRUE(FilesOf(ent / "Sauv").empty());
}

// The line under the screen, where each backup says where it went: the entry surface's
// next-to-last line, read from its own cells (it may lie below the visible rows here).
std::string BottomLineText() {
  auto* surface = dynamic_cast<Control*>(KyDec().KyF().get());
  if (surface == nullptr) return {};
  return surface->Image().RowBytes(static_cast<int>(KySaisie().NbLigne()) - 2);
}

// True when the bottom line says `text`, as far as its width lets it (a long path is cut).
bool BottomLineSays(const std::string& text) {
  const std::string line = BottomLineText();
  const std::size_t room = std::min(text.size(), line.size());
  return room > 40 && line.find(text.substr(0, room)) != std::string::npos;
}

TEST_F(BackupScreenTest, EachBackupSaysWhereItWent) {
  SauvDisq();
  EXPECT_TRUE(
      BottomLineSays("Fichiers Communs Sauvegardés dans "_cp + (ent / "01Fich.Zip").string()))
      << BottomLineText();
  screen->Answer("Bilan", kd.CR());
  SauvInt(nullptr);
  EXPECT_TRUE(BottomLineSays("Sauvegarde Interne Effectuée : "_cp +
                             (ent / "Sauv" / "01Bilan.Zip").string()))
      << BottomLineText();
}

TEST_F(BackupScreenTest, PickerOpensFoldersAndGivesTheChosenFile) {
  Write(ent / "Sauv" / "012026_12.13.Zip", "a");
  Write(ent / "Sauv" / "notes.txt", "b");
  fs::create_directories(ent / "Sauv" / "Ancien");
  Write(ent / "Sauv" / "Ancien" / "01vieux.ZIP", "c");
  screen->ready = ListOnScreen;
  std::string first_list;
  screen->steps.push_back([&](StepScreen& s) {
    first_list = s.All();
    s.Type("1");  // Ancien/ (the backup folder has no parent line)
    s.Key(kd.CR());
  });
  screen->Answer("2", kd.CR());  // 01vieux.ZIP, under the parent line
  const std::string chosen = GestSauvInt();
  EXPECT_FALSE(screen->ran_out);
  EXPECT_EQ(chosen, ent.string() + "/Sauv/Ancien/01vieux.ZIP");
  EXPECT_NE(first_list.find("012026_12.13.Zip"), std::string::npos) << first_list;
  EXPECT_NE(first_list.find("Ancien/"), std::string::npos);
  EXPECT_EQ(first_list.find("notes.txt"), std::string::npos);
  EXPECT_EQ(kd.AppEnCours(), "Prog");
}

// The list of backups never leaves the company's backup folder: no parent line there, none
// reached by a link, and the parent line of a sub-folder leads back to it.
TEST_F(BackupScreenTest, PickerStaysInsideTheBackupFolder) {
  Write(ent / "Sauv" / "012026_12.13.Zip", "a");
  fs::create_directories(ent / "Sauv" / "Ancien");
  fs::create_directory_symlink(root, ent / "Sauv" / "Dehors");
  screen->ready = ListOnScreen;
  std::vector<std::string> lists;
  for (const char* line : {"1", "1", "0"}) {  // Ancien/, its parent line, leave
    screen->steps.push_back([&lists, line](StepScreen& s) {
      lists.push_back(s.All());
      s.Type(line);
      s.Key(KyDec().CR());
    });
  }
  EXPECT_EQ(GestSauvInt(), "");
  EXPECT_FALSE(screen->ran_out);
  ASSERT_EQ(lists.size(), 3u);
  const std::string parent = "(dossier parent)";
  EXPECT_EQ(lists[0].find(parent), std::string::npos) << lists[0];
  EXPECT_EQ(lists[0].find("Dehors"), std::string::npos) << lists[0];
  EXPECT_NE(lists[1].find(parent), std::string::npos) << lists[1];
  EXPECT_EQ(lists[2].find(parent), std::string::npos) << lists[2];
  EXPECT_NE(lists[2].find("012026_12.13.Zip"), std::string::npos) << lists[2];
}

// On the smallest terminal accepted, the list of backups shows its column header and its "No
// Choisi" prompt, and the cursor waits on that prompt.
TEST_F(BackupScreenTest, PickerFitsTheSmallestTerminal) {
  screen = InstallStepScreen(Display::kMinColumns, Display::kMinRows);
  Write(ent / "Sauv" / "012026_12.13.Zip", "a");
  screen->ready = ListOnScreen;
  std::string list;
  CaretState caret;
  screen->steps.push_back([&](StepScreen& s) {
    list = s.All();
    caret = s.Caret();
    s.Type("0");
    s.Key(kd.CR());
  });
  EXPECT_EQ(GestSauvInt(), "");
  EXPECT_FALSE(screen->ran_out);
  EXPECT_NE(list.find("Modifié le"_cp), std::string::npos) << list;
  EXPECT_NE(list.find("012026_12.13.Zip"), std::string::npos) << list;
  EXPECT_NE(list.find("No Choisi"), std::string::npos) << list;
  ASSERT_TRUE(caret.visible);
  std::size_t at = 0;
  for (int r = 0; r < caret.row; ++r) at = list.find('\n', at) + 1;
  const std::string row = list.substr(at, list.find('\n', at) - at);
  EXPECT_NE(row.find("No Choisi"), std::string::npos) << row << "\n" << list;
}

TEST_F(BackupScreenTest, PickerLeftWithoutChoiceGivesNothing) {
  Write(ent / "Sauv" / "012026_12.13.Zip", "a");
  screen->ready = ListOnScreen;
  screen->Answer("0", kd.CR());
  EXPECT_EQ(GestSauvInt(), "");
  EXPECT_FALSE(screen->ran_out);
}

}  // namespace
}  // namespace ky::test

// The trial-balance exports on the in-memory screen: the accounts, the period and the options
// typed, the files complete before the message that names them, the path on the clipboard;
// leaving the screens touches no file.
#include "ledger/yearend/exports/exports.h"
#include "ledger/yearend/yearend_screen.h"
#include "platform/screen/services.h"

namespace ky::testing {
namespace {

class ExportEcran : public YearEndScreen {
 protected:
  void SetUp() override {
    YearEndScreen::SetUp();
    Journal("OD");
    Compte("411000", "CLIENTS");
    Compte("706000", "VENTES");
    Mouvement("OD", "411000", "10/01/2024", "D", 100);
    Mouvement("OD", "706000", "10/01/2024", "C", 100);
    Clipboard::Clear();
  }
  // The range screen: the accounts from 4 to 7, in number order.
  void LaPlage() {
    Field("4");
    Field("7");
    Field("C");
    Field("");
  }
  fs::path Bal() const { return dir / "01" / "01Bal.Txt"; }
  fs::path Plan() const { return dir / "01" / "01BalPlan.Txt"; }
};

TEST_F(ExportEcran, FilesCompleteThenTheMessageAndTheClipboard) {
  LaPlage();
  Field("15012024");  // refused: a period starts on the first of a month
  Field("01012024");
  scripted->Key(kEnter);  // the end of the exercise
  scripted->Type("N");    // no prior year
  scripted->Type("N");    // default format
  Prepare();
  SortAscBilan(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_NE(Dump().find("706000  VENTES "), std::string::npos) << Dump();  // the last line shown
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].text, "Sortie des Fichiers " + Bal().string() + " (Ctrl+V)");
  EXPECT_EQ(Clipboard::GetText(), Bal().string());
  const std::string bal = Octets(Bal());
  EXPECT_EQ(bal.size(), 2 * (91u + 2));
  EXPECT_EQ(bal.substr(0, 8), "411000  ");
  EXPECT_EQ(Octets(Plan()), "");

  // Quadratus: both files named, the account list's path on the clipboard.
  messages->noted.clear();
  LaPlage();
  for (int i = 0; i < 2; ++i) scripted->Key(kEnter);
  scripted->Type("O");
  scripted->Type("O");
  Prepare();
  SortAscBilan(Data());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].text,
            "Sortie des Fichiers " + Bal().string() + " Et " + Plan().string() + "  (Ctrl+V)");
  EXPECT_EQ(Clipboard::GetText(), Plan().string());
  EXPECT_EQ(Octets(Plan()).size(), 2 * (454u + 2));
}

TEST_F(ExportEcran, LeavingTheScreensTouchesNoFile) {
  std::ofstream(Bal(), std::ios::binary) << "ANCIEN\r\n";
  // Up on the start date goes back to the accounts; Up there leaves.
  LaPlage();
  scripted->Key(kUp);
  scripted->Key(kUp);
  Prepare();
  SortAscBilan(Data());
  EXPECT_FALSE(scripted->ran_out) << Dump();
  EXPECT_EQ(Octets(Bal()), "ANCIEN\r\n");
  EXPECT_FALSE(fs::exists(Plan()));
  EXPECT_TRUE(messages->noted.empty());
}

}  // namespace
}  // namespace ky::testing

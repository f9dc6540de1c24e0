// The menu program IntAdr· end to end on the in-memory screen: the question of the creations
// answered with scripted keys, then the rows on the screen, the addresses, the chart and the file
// checked.
#include <deque>
#include <variant>

#include "import_fixture.h"
#include "ledger/interface/imports/adresses.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/screen/memory_screen.h"
#include "support/cg_screen_fixture.h"
#include "ui/entry/KySaisie.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// Each step of the script (a text typed or a key) is given once the program waits for input;
// when the script has run out the wait is abandoned, so that a test never spins.
class AdrScreenBackEnd : public MemoryScreen {
 public:
  AdrScreenBackEnd() : MemoryScreen(100, 40) {}
  // A step is fed only when neither the screen nor the virtual keyboard list holds input, so one
  // step can't overtake the keys of the step before it. The base Poll then delivers what was just
  // queued.
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (!script.empty()) {
        // A string is typed as text; an int is a key code, such as 13 or 38.
        if (const auto* t = std::get_if<std::string>(&script.front())) {
          Type(*t);
        } else {
          Key(std::get<int>(script.front()));
        }
        // Removed only after use: t points into the front element.
        script.pop_front();
      } else {
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  std::deque<std::variant<std::string, int>> script;
  bool ran_out = false;
};

// Builds a line of 266 characters, with zero-based field starts at 10, 50 and 236. Each replace
// swaps as many characters as it inserts, so the length holds as long as the text fits. Nothing is
// cut: a company name over 40 characters would run into the street.
std::string Ligne(const std::string& compte, const std::string& societe, const std::string& rue,
                  const std::string& nom) {
  std::string r(266, ' ');
  r.replace(0, compte.size(), compte);
  r.replace(10, societe.size(), societe);
  r.replace(50, rue.size(), rue);
  r.replace(236, nom.size(), nom);
  return r;
}

// Drives IntAdr with the scripted keys, then checks the stored records as well as the screen, so
// that a right message over wrong data still fails.
class AdressesScreen : public CgScreenTest<ImportTest, AdrScreenBackEnd> {
 protected:
  std::string Chemin() { return dir_ + "/01/01AdrGc.Dat"; }
  // The script must hold every key the run waits for: one wait too many sets ran_out, which fails
  // the test. With an empty script, this proves that the run asks for nothing.
  void Run() {
    IntAdr(D());
    EXPECT_FALSE(screen_->ran_out) << Screen();
  }
  // "<absent>" tells a missing account from one stored with a blank name, which gives "".
  std::string Nom(const std::string& compte) {
    const std::int32_t e = Find(CgIndex::Pc, FitLeft(compte, 10));
    return e == 0 ? "<absent>" : TrimEnd(CgPlace::NOMPC.Of(Stored(CgFile::Pc, e)));
  }
  std::string Societe(const std::string& compte) {
    // The key is the account on 10 characters then the address code on 5, so only address 1 is
    // looked up.
    const std::int32_t e = Find(CgIndex::Adrpc, FitLeft(compte, 10) + "1    ");
    return e == 0 ? "<absent>" : TrimEnd(CgPlace::CRSOC.Of(Stored(CgFile::Adrpc, e)));
  }
};

// One account already in the chart, one line without account and one unknown account: a rename, a
// line set aside and a creation.
const std::string kTexte = Ligne("41100001", "DUPONT SA", "12 RUE HAUTE", "DUPONT") + "\r\n" +
                           Ligne("", "SANS COMPTE", "", "") + "\r\n" +
                           Ligne("41255555", "NOUVEAU SARL", "1 PLACE", "NOUVEAU") + "\r\n";

TEST_F(AdressesScreen, CreationsAcceptedThenTheResultAndTheLineSetAside) {
  std::ofstream(Chemin(), std::ios::binary) << kTexte;
  screen_->script = {13, 13};  // "O" proposed, then the result
  Run();
  EXPECT_TRUE(OnScreen("INTEGRATION DANS LE FICHIER ADRESSE DE COMPTA KY")) << Screen();
  EXPECT_TRUE(OnScreen("CREATION DE TOUS LES CLIENTS INCONNUS DANS LE PLAN COMPTABLE")) << Screen();
  // The literal is split after \xE9 because the "e" that follows is a hex digit and would be taken
  // into the escape.
  EXPECT_TRUE(
      OnScreen("2 Adresse(s) Int\xE9gr\xE9"
               "e(s) dont 0 Recr\xE9\xE9"
               "e(s)"))
      << Screen();
  EXPECT_TRUE(OnScreen("1 Compte(s) Renomm\xE9(s), 1 Compte(s) Cr\xE9\xE9(s)")) << Screen();
  EXPECT_TRUE(
      OnScreen("1 Ligne(s) Ignor\xE9"
               "e(s)"))
      << Screen();
  EXPECT_TRUE(
      OnScreen("Ligne 2 : Num\xE9ro de Compte Absent, Ligne Ignor\xE9"
               "e : SANS COMPTE"))
      << Screen();
  // The progress lines of the last line imported.
  EXPECT_TRUE(
      OnScreen("Cr\xE9"
               "ation Adresse 41255555  NOUVEAU SARL"))
      << Screen();
  EXPECT_TRUE(
      OnScreen("Cr\xE9"
               "ation de 41255555   NOUVEAU"))
      << Screen();
  EXPECT_EQ(Societe("41100001"), "DUPONT SA");
  EXPECT_EQ(Nom("41100001"), "DUPONT");
  EXPECT_EQ(Nom("41255555"), "NOUVEAU");
  EXPECT_EQ(ReadAll(Chemin()), kTexte);
  EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));
}

TEST_F(AdressesScreen, NoCreationAnsweredAddressesStillStored) {
  std::ofstream(Chemin(), std::ios::binary) << kTexte;
  // "N" typed over the proposed answer, 13 to validate it, 13 to leave the result.
  screen_->script = {std::string("N"), 13, 13};
  Run();
  EXPECT_TRUE(OnScreen("0 Compte(s) Cr\xE9\xE9(s)")) << Screen();
  // The address is stored even though its account is not in the chart.
  EXPECT_EQ(Societe("41255555"), "NOUVEAU SARL");
  EXPECT_EQ(Nom("41255555"), "<absent>");
}

TEST_F(AdressesScreen, AFaultyFileShownLineByLineNothingChanged) {
  const std::map<std::string, std::string> avant = DataFiles();
  const std::string texte = kTexte + "41100002  BINAIRE\x01\r\n" + "41100003\tTAB\r\n";
  std::ofstream(Chemin(), std::ios::binary) << texte;
  screen_->script = {13};  // the result, shown without the question
  Run();
  EXPECT_FALSE(OnScreen("CREATION DE TOUS LES CLIENTS")) << Screen();
  EXPECT_TRUE(
      OnScreen("2 Ligne(s) Erron\xE9"
               "e(s) dans le Fichier"))
      << Screen();
  EXPECT_TRUE(
      OnScreen("Ligne 4 : Caract\xE8re de Contr\xF4le dans la Ligne : Octet 01 en "
               "Position 18"))
      << Screen();
  EXPECT_TRUE(
      OnScreen("Ligne 5 : Caract\xE8re de Contr\xF4le dans la Ligne : Tabulation en "
               "Position 9"))
      << Screen();
  std::map<std::string, std::string> apres = DataFiles();
  // The snapshot was taken before the address file was written, so its entry must go before the
  // two are compared.
  apres.erase("01AdrGc.Dat");
  EXPECT_TRUE(apres == avant);
  EXPECT_EQ(ReadAll(Chemin()), texte);
}

TEST_F(AdressesScreen, LeftAtTheQuestionOrWithoutFileNothingChanges) {
  const std::map<std::string, std::string> avant = DataFiles();
  // No file: said before any question.
  Run();
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0], "Information|Echec de l'integration|Le Fichier @" + dir_ +
                                     "/01/01AdrGc.Dat@ est Introuvable. Rien n'a \xE9t\xE9 "
                                     "modifi\xE9.");
  EXPECT_TRUE(DataFiles() == avant);

  // Up on the question ends the run.
  std::ofstream(Chemin(), std::ios::binary) << kTexte;
  screen_->script = {38};
  Run();
  EXPECT_EQ(Societe("41100001"), "<absent>");
  // Still the chart's own name, not the DUPONT of the file: leaving at the question renames
  // nothing either.
  EXPECT_EQ(Nom("41100001"), "Compte 41100001");
  EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));
}

}  // namespace
}  // namespace ky::testing

// The company screens on the real entry engine, typed on the in-memory screen: a first company
// is created from the choice screen and taken.
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_fixture.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The engine's screen, with a note of every field edit and the key that ended it.
class Noted : public EcranEnt {
 public:
  Noted() : e_(NouvelEcranSaisie()) {}
  void EffaceEcran() override { e_->EffaceEcran(); }
  void Titre(const std::string& t) override { e_->Titre(t); }
  void Mates(const std::string& l) override { e_->Mates(l); }
  void MesSD(const std::string& i, const std::string& c, const std::string& m, bool e) override {
    e_->MesSD(i, c, m, e);
  }
  void MesSR(const std::string& i, const std::string& c, const std::string& m, bool e,
             bool r) override {
    e_->MesSR(i, c, m, e, r);
  }
  void MesAD(const std::string& i, const std::string& c, const std::string& m) override {
    e_->MesAD(i, c, m);
  }
  void MesBasEcran(const std::string& c, const std::string& m) override { e_->MesBasEcran(c, m); }
  void AfficheCentre(std::int32_t l, const std::string& c, const std::string& m, bool e) override {
    e_->AfficheCentre(l, c, m, e);
  }
  std::int16_t NbLigne() override { return e_->NbLigne(); }
  void MotifRefus(const std::string& m) override { e_->MotifRefus(m); }
  void Sai(const std::string& i, std::string& v, std::int16_t& tr, const std::string& c) override {
    Snap();
    e_->Sai(i, v, tr, c);
    Note(i, v, tr);
  }
  void SaiD(const std::string& i, std::string& v, std::int16_t& tr, std::int32_t& o,
            const std::string& c) override {
    e_->SaiD(i, v, tr, o, c);
    Note(i, v, tr);
  }
  void SaisDon(const std::string& i, std::string& v, std::int16_t& tr, const std::string& ims,
               const std::string& c) override {
    Snap();
    e_->SaisDon(i, v, tr, ims, c);
    Note(i, v, tr);
  }
  void SaiLON(bool& oui, std::int16_t& tr, const std::string& c) override {
    e_->SaiLON(oui, tr, c);
    Note("LON", oui ? "O" : "N", tr);
  }
  void ConsDon(const std::string& i, const std::string& v) override { e_->ConsDon(i, v); }
  std::string ConsEnt() override { return e_->ConsEnt(); }
  std::string notes;
  // The screen's rows as each edit of Sai and SaisDon starts, when `screen` is set.
  MemoryScreen* screen = nullptr;
  std::vector<std::string> before;

 private:
  void Snap() {
    if (screen == nullptr) return;
    Display::Get().Refresh();
    before.push_back(screen->Dump());
  }
  void Note(const std::string& i, const std::string& v, std::int16_t tr) {
    notes += i + "=" + v + "/" + std::to_string(tr) + " ";
  }
  std::unique_ptr<EcranEnt> e_;
};

class CompanyOnTheEngine : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    dir = fs::temp_directory_path() / ("ky_company_engine_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Fich");
    ResetSystemFileState();
    kd.Cp().clear();
    kd.DirProg() = dir.string() + "/";
    SystemFileService().ChargeParSyst();
    kd.Dat() = "15/03/2025";
    kd.MemMenu("Comptabilité"_cp, "Ecrit", "Ecritures");
    KyEnt::EntrepriseAChoisir();
  }
  void TearDown() override {
    KyEnt().DeBlocage(kd.Cp());
    kd.Cp().clear();
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  bool OnScreen(const std::string& text) {
    for (int l = 1; l <= ks.NbLigne(); ++l) {
      if (Line(l).find(text) != std::string::npos) return true;
    }
    return false;
  }
  fs::path dir;
};

TEST_F(CompanyOnTheEngine, FirstCompanyCreatedThenTaken) {
  // Choice screen: F1 opens the company entry screen.
  scripted->Key(112);
  // Entry screen: code, name, the proposed dates kept, no old password, a new one.
  scripted->Type("01");
  scripted->Key(13);
  scripted->Type("Alpha");
  scripted->Key(13);
  scripted->Key(13);
  scripted->Key(13);
  scripted->Key(13);
  scripted->Type("abcd");
  scripted->Key(13);
  // Back on the entry screen: leave it; the choice screen proposes the company: take it with
  // its password.
  scripted->Key(38);
  scripted->Key(13);
  scripted->Type("abcd");
  scripted->Key(13);
  Noted screen;
  screen.screen = scripted;
  KyEnt().ChoixEnT(screen);
  EXPECT_FALSE(scripted->ran_out) << screen.notes;
  EXPECT_FALSE(kd.AbandonSaisie());
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  // Saved, the new company became the one the run works on, and the entry screen said so.
  EXPECT_TRUE(std::any_of(screen.before.begin(), screen.before.end(), [](const std::string& s) {
    return s.find("L'Entreprise 01 Alpha est maintenant l'Entreprise en Cours") !=
           std::string::npos;
  })) << screen.notes;
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_EQ(kd.NomEnt(), "Alpha");
  EXPECT_EQ(kd.DateFinExer(), "31/12/2025");
  EXPECT_EQ(kd.DateCloExer(), "31/12/2024");
  EXPECT_TRUE(fs::exists(fs::path(kd.DirFich()) / "@01.txt"));
  EXPECT_TRUE(VerifMotDePasse(kd.MPEntreprise(), "ABCD"));
  EXPECT_TRUE(OnScreen("CODE OU NOM DE L'ENTREPRISE"));
}

// A company whose folder is a link to a folder elsewhere is refused by the choice with a
// message box: no marker, nothing written where the link points, no company in use.
TEST_F(CompanyOnTheEngine, ACompanyFolderThatIsALinkIsRefused) {
  SystemFileService sf;
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  const fs::path data(kd.DirFich());
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(data);
  fs::create_symlink(elsewhere, data / "02");
  std::vector<std::string> boxes;
  KyMessage::SetPass([&] {
    Display::Get().Refresh();
    boxes.push_back(scripted->Dump());
    Display::Get().PumpOnce();
  });
  scripted->Type("02");
  scripted->Key(13);
  scripted->Key(13);  // the message box's Ok
  scripted->Key(38);  // the choice left
  Noted choice;
  choice.screen = scripted;
  KyEnt().ChoixEnT(choice);
  KyMessage::SetPass(nullptr);
  EXPECT_FALSE(scripted->ran_out) << choice.notes;
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  ASSERT_FALSE(boxes.empty()) << choice.notes;
  EXPECT_NE(boxes.front().find("Choix de l'Entreprise"), std::string::npos) << boxes.front();
  EXPECT_NE(boxes.front().find("L'entreprise 02 ne peut pas"), std::string::npos) << boxes.front();
  EXPECT_NE(boxes.front().find("est un lien"), std::string::npos) << boxes.front();
  EXPECT_TRUE(kd.AbandonSaisie());
  EXPECT_TRUE(kd.Cp().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "@02.txt")));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(data / "02"));
}

// What the user typed wrong is said under the field while it is asked again: a text that names
// no company, a wrong password on the choice, and on the deletion of a protected company.
TEST_F(CompanyOnTheEngine, RefusalsSayWhyWhileTheFieldIsAskedAgain) {
  SystemFileService sf;
  sf.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "SECR", "F", "1");
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "BETA", "F", "1");
  const std::string inconnue = "Aucune Entreprise de ce Code ou de ce Nom";
  const std::string refuse = "Mot de Passe Incorrect";
  const std::string pour_supprimer = "Mot de Passe de l'Entreprise à Supprimer";  // as shown
  // The choice: an unknown code, then a name prefix, then the code; a wrong password, then the
  // right one.
  for (const char* t : {"99", "Alph", "01"}) {
    scripted->Type(t);
    scripted->Key(13);
  }
  scripted->Type("xxxx");
  scripted->Key(13);
  scripted->Type("secr");
  scripted->Key(13);
  Noted choice;
  choice.screen = scripted;
  KyEnt().ChoixEnT(choice);
  ASSERT_EQ(kd.Cp(), "01") << choice.notes;
  ASSERT_EQ(choice.before.size(), 5u) << choice.notes;
  EXPECT_EQ(choice.before[0].find(inconnue), std::string::npos);
  EXPECT_NE(choice.before[1].find(inconnue), std::string::npos) << choice.before[1];
  EXPECT_NE(choice.before[2].find(inconnue), std::string::npos) << choice.before[2];
  EXPECT_EQ(choice.before[3].find(refuse), std::string::npos);
  EXPECT_NE(choice.before[4].find(refuse), std::string::npos) << choice.before[4];

  // The deletion of Beta: confirmed, the field says which password it wants, then that a wrong
  // one is refused; the right one deletes.
  scripted->Type("02");
  scripted->Key(kd.F6());
  scripted->Type("O");  // a yes/no answer ends on its letter
  scripted->Type("yyyy");
  scripted->Key(13);
  scripted->Type("beta");
  scripted->Key(13);
  scripted->Key(13);  // the files stay
  scripted->Key(38);  // the entry screen is left
  Noted entry;
  entry.screen = scripted;
  KyEnt().EntEnt(entry);
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_FALSE(sf.ExisteEnt("02")) << entry.notes;
  ASSERT_EQ(entry.before.size(), 4u) << entry.notes;  // code, password twice, code
  EXPECT_NE(entry.before[1].find(pour_supprimer), std::string::npos) << entry.before[1];
  EXPECT_EQ(entry.before[1].find(refuse), std::string::npos);
  EXPECT_NE(entry.before[2].find(refuse), std::string::npos) << entry.before[2];
  EXPECT_EQ(entry.before[3].find(refuse), std::string::npos) << entry.before[3];
}

// The company screen's header names the company this workstation works on, whatever company
// the screen reads or deletes meanwhile, and names none once that company itself is deleted.
TEST_F(CompanyOnTheEngine, HeaderNamesTheCompanyInUseUntilItIsDeleted) {
  SystemFileService sf;
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  sf.EcrireEnt("33", "Boulangerie", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  KyEnt ent;
  ent.DeclareEntreprise("33");
  ASSERT_TRUE(ent.Blocage("33"));
  // As the shell does at start-up: until the current company's own values are read, the header
  // takes its name from the register.
  KySaisie::SetNomEntreprise([](const std::string& code) {
    for (const CompanyRecord& r : SystemFileService().Entreprises()) {
      if (r.code == code) return r.name;
    }
    return std::string();
  });
  // Beta deleted, then the company in use; then the screen is left.
  for (const char* code : {"02", "33"}) {
    scripted->Type(code);
    scripted->Key(kd.F6());
    scripted->Type("O");
  }
  scripted->Key(38);
  Noted entry;
  entry.screen = scripted;
  ent.EntEnt(entry);
  EXPECT_FALSE(scripted->ran_out) << entry.notes;
  EXPECT_FALSE(sf.ExisteEnt("02"));
  EXPECT_FALSE(sf.ExisteEnt("33"));
  ASSERT_EQ(entry.before.size(), 3u) << entry.notes;
  const auto header = [](const std::string& dump) {
    std::string row = dump.substr(0, dump.find('\n'));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  };
  const std::string expected[] = {"Code Ent 33 : Boulangerie", "Code Ent 33 : Boulangerie",
                                  "Aucune Entreprise en Cours"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string row = header(entry.before[i]);
    EXPECT_NE(row.find("ENTREE DES ENTREPRISES"), std::string::npos) << i << ": " << row;
    EXPECT_TRUE(row.ends_with(expected[i])) << i << ": " << row;
  }
  KySaisie::SetNomEntreprise(nullptr);
}

// Another company's password changed while this workstation works on 01: the change is saved,
// 01 stays the current company (and the only one held), nothing says otherwise.
TEST_F(CompanyOnTheEngine, ChangingAnotherCompanyKeepsTheCurrentOne) {
  SystemFileService sf;
  sf.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "BETA", "F", "1");
  KyEnt ent;
  ent.DeclareEntreprise("01");
  ASSERT_TRUE(ent.Blocage("01"));
  scripted->Type("02");
  scripted->Key(13);
  for (int i = 0; i < 3; ++i) scripted->Key(13);  // name, start date, blocking date kept
  scripted->Type("beta");
  scripted->Key(13);
  scripted->Type("gama");
  scripted->Key(13);
  scripted->Key(38);
  Noted entry;
  entry.screen = scripted;
  ent.EntEnt(entry);
  EXPECT_FALSE(scripted->ran_out) << entry.notes;
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_TRUE(fs::exists(fs::path(kd.DirFich()) / "@01.txt"));
  EXPECT_FALSE(fs::exists(fs::path(kd.DirFich()) / "@02.txt"));
  EXPECT_EQ(entry.notes.find("maintenant l'Entreprise en Cours"), std::string::npos) << entry.notes;
  ASSERT_TRUE(sf.ExisteEnt("02"));
  EXPECT_TRUE(VerifMotDePasse(kd.MPEntreprise(), "GAMA"));
  sf.ActualiseEnt();
  EXPECT_EQ(kd.NomEnt(), "Alpha");
}

// The screen's rows at every wait for a key, on the smallest terminal.
class Rows30 : public ScriptedScreen {
 public:
  Rows30() : ScriptedScreen(100, 30) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    std::vector<std::string> rows;
    for (int r = 0; r < Rows(); ++r) rows.push_back(RowBytes(r));
    if (seen.empty() || seen.back() != rows) seen.push_back(rows);
    if (getenv("KY_LIVE")) {
      for (const auto& r : rows) std::cerr << r << "\n";
    }
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::vector<std::vector<std::string>> seen;
};

// The words of the screen's rows from the one holding `from`, blanks between them made one: a
// text wrapped on several rows reads whole in it.
std::string WordsFrom(const std::vector<std::string>& rows, const std::string& from) {
  std::string all;
  bool in = false;
  for (const std::string& r : rows) {
    in = in || r.find(from) != std::string::npos;
    if (!in) continue;
    for (std::size_t at = 0; at < r.size();) {
      const std::size_t b = r.find_first_not_of(' ', at);
      if (b == std::string::npos) break;
      const std::size_t e = std::min(r.find(' ', b), r.size());
      all += (all.empty() ? "" : " ") + r.substr(b, e - b);
      at = e;
    }
  }
  return all;
}

// The copy's screen never moves sideways for a refusal: one wider than its few columns is
// wrapped whole under the field; the confirmation is shown whole with its answer.
TEST_F(CompanyOnTheEngine, TheCopyScreenStaysInPlaceAndShowsItsTextsWhole) {
  auto s = std::make_unique<Rows30>();
  Rows30* vu = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = vu;
  SystemFileService sf;
  sf.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  fs::create_directories(fs::path(kd.DirFich()) / "01");
  fs::create_directories(fs::path(kd.DirFich()) / "02");
  KyEnt ent;
  ent.DeclareEntreprise("01");
  for (const char* code : {"ZZ", "01", "02"}) {
    scripted->Type(code);
    scripted->Key(13);
  }
  scripted->Type("N");  // the overwriting not confirmed: the code is asked again
  scripted->Key(38);
  Noted copie;
  copie.screen = scripted;
  ent.DupEnt(copie);
  EXPECT_FALSE(scripted->ran_out) << copie.notes;
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(copie.notes,
            "CodeEntDup=ZZ/13 CodeEntDup=01/13 CodeEntDup=02/13 LON=N/13 "
            "CodeEntDup=02/38 ");

  const std::string label = "CODE ENTREPRISE CIBLE";
  const std::vector<std::string> texts = {
      "Entreprise Cible ZZ Inconnue : Aucun Dossier (Cr\xE9"
      "ez-la par Raccourci EE) - Curseur 001",
      "Entreprise Cible 01 : c'est l'Entreprise en Cours, une Autre Entreprise Attendue - Curseur "
      "001",
      "Confirmez l'Ecrasement de l'Entreprise 02 par l'Entreprise 01 NON"};
  std::vector<bool> found(texts.size(), false);
  // The label's row and column while the refusals come and go: the question asked after them,
  // wider than the screen's few columns, may make room for itself.
  std::optional<std::pair<std::size_t, std::size_t>> place;
  bool question = false;
  for (const auto& rows : vu->seen) {
    question = question || WordsFrom(rows, "").find("Confirmez") != std::string::npos;
    for (std::size_t r = 0; r < rows.size() && !question; ++r) {
      const std::size_t c = rows[r].find(label);
      if (c == std::string::npos) continue;
      if (!place) place = {r, c};
      EXPECT_EQ(std::make_pair(r, c), *place) << WordsFrom(rows, "");
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (WordsFrom(rows, label).find(texts[k]) != std::string::npos) found[k] = true;
    }
  }
  ASSERT_TRUE(place);
  for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_TRUE(found[k]) << texts[k];
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// Keys for a choice list are queued once the list waits with nothing left to replay.
class ListScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KyDec().AppEnCours() == "Choix" && !list_keys.empty()) {
      // While the list is being set up nothing is typed yet.
      auto* surface = dynamic_cast<Control*>(KyDec().KyF().get());
      if (surface == nullptr || !surface->visible) return MemoryScreen::Poll(timeout_ms);
      if (caption.empty()) caption = Display::Get().MainWindow()->caption;
      Type(list_keys.front().first);
      Key(list_keys.front().second);
      list_keys.pop_front();
    }
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::deque<std::pair<std::string, int>> list_keys;
  std::string caption;
};

TEST_F(CompanyOnTheEngine, F8OnTheChoiceOpensTheListOfCompanies) {
  auto s = std::make_unique<ListScreen>(100, 40);
  ListScreen* list = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = list;
  SystemFileService sf;
  sf.EcrireEnt("01", "Alpha", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  sf.EcrireEnt("02", "Beta", "N", "01/01/2025", "31/12/2025", "31/12/2024", "", "F", "1");
  kd.DllEnt() = std::make_shared<KyEnt>();
  kd.DllChoix() = std::make_shared<KyChoix>();
  kd.Cp() = "01";  // the list opens on the current company's line
  scripted->Key(kd.F8());
  list->list_keys.push_back({"2", 13});  // the second line of the list: Beta
  Noted screen;
  KyEnt().ChoixEnT(screen);
  EXPECT_FALSE(scripted->ran_out) << screen.notes;
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(kd.Cp(), "02");
  EXPECT_EQ(kd.NomEnt(), "Beta");
  EXPECT_EQ(list->caption, "Liste des Entreprises");
  kd.DllEnt() = nullptr;
  kd.DllChoix() = nullptr;
}

}  // namespace
}  // namespace ky

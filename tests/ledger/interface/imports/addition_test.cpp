// The company addition: AC.Txt read, what is refused before anything is touched, company 01 made
// the copy of 02 plus the movements of 03 (its journal translated) and 04, the companies added
// left as they were, and the addition killed at every write then started again.
#include <sodium.h>

#include <deque>
#include <variant>

#include "company/KyEnt.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/interface/imports/import_fixture.h"
#include "ledger/interface/imports/imports.h"
#include "platform/base/text_fit.h"
#include "support/cg_movement_totals.h"
#include "support/cg_screen_fixture.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

TEST(ParamsAddition, LinesSectionsAndFaults) {
  ParamsAddition p;
  ASSERT_EQ(LitParamsAddition("02, 03,04\r\n03\r\nVE,AC\r\n1,1\r\n2,3\r\n.\r\nOD,VT\r\n.\r\n..\r\n"
                              "...\r\nignored\r\n",
                              p),
            "");
  EXPECT_EQ(p.codes, (std::vector<std::string>{"02", "03", "04"}));
  ASSERT_EQ(p.sections.size(), 1u);
  EXPECT_EQ(p.sections[0].code, "03");
  EXPECT_EQ(p.sections[0].LJal, "[[VE,AC],[OD,VT]]");
  EXPECT_EQ(p.sections[0].LCol, "[[[1,1],[2,3]],[]]");
  ASSERT_EQ(LitParamsAddition("02\n", p), "");  // one code, no section, no "..."
  EXPECT_EQ(p.codes, std::vector<std::string>{"02"});
  EXPECT_TRUE(p.sections.empty());

  const struct {
    std::string texte, faute;
  } cas[] = {
      {"", "Ligne 1 de AC.Txt : Aucun Code Entreprise"},
      {"02,03\n03\nVE\n.\n..\n...\n", "Ligne 3 de AC.Txt : Traduction de Journal Incorrecte : VE"},
      {"02,03\n03\nVE,AC\n1,[2]\n.\n..\n", "Ligne 4 de AC.Txt : Traduction de Colonne Incorrecte"},
      {"02,03\n03\nVE,AC\n1,1\n", "Ligne \".\" Manquante"},
      {"02,03\n03\nVE,AC\n.\n",
       "Ligne 2 de AC.Txt : Section 03 Non Termin\xE9"
       "e"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_NE(LitParamsAddition(c.texte, p).find(c.faute), std::string::npos)
        << LitParamsAddition(c.texte, p);
  }
}

// The ledger's application object with the member the company copy calls on it.
class AppAddition : public CgApp {
 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t, [](Object& self) -> CgData& { return static_cast<CgApp&>(self).data; });
      AddCgRebuildMembers(t);
      t.Method<AppAddition>("ModifEntParam", [](AppAddition& a, std::span<Value> v) {
        ModifEntParam(a.data, AsText(v[0]));
        return Value{};
      });
      return t;
    }();
    return table;
  }
};

class Addition : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    rf_.FermeTout();
    app_ = std::make_shared<AppAddition>();
    KyDec().DllApl() = app_;
    KyDec().DllEnt() = std::make_shared<KyEnt>();
    // The system parameters name the data folder: taking a company reads them.
    KyDec().DirProg() = dir_ + "/";
    fs::create_directories(dir_ + "/Fich");
    SystemFileService sf;
    SystemParameters sp;
    sp.rf = dir_ + "/";
    sp.ce = "01";
    sf.EcrireParSyst(dir_ + "/Fich/KYWin.dat", sp);
    sf.ChargeParSyst();
    for (const char* c : {"01", "02", "03", "04"}) {
      sf.EcrireEnt(c, std::string("Entreprise ") + c, "N", "01/01/2024", "31/12/2024", "31/12/2023",
                   "", "F", "1");
    }
    // 01 has a movement of its own, which the copy of 02 replaces.
    D().DeclareFichiersCg();
    Use("VT", " 1");
    Entree("41100002", "512", 7);
    // 02 and 04 post in VT, 03 in its journal VE.
    for (const char* c : {"02", "03", "04"}) {
      Dans(c, [&] {
        Chart();
        if (std::string(c) == "03") {
          Journal("VE");
          Column("VE", " 1", false);
          Use("VE", " 1");
        } else {
          Use("VT", " 1");
        }
        Entree("41100001", "512", std::string(c) == "02" ? 100 : std::string(c) == "03" ? 30 : 4);
      });
    }
    D().DeclareFichiersCg();
  }
  void TearDown() override {
    KyDec().DllEnt() = nullptr;
    ImportTest::TearDown();
  }
  // Runs `f` with company `c` current (its folder made), then 01 again.
  void Dans(const std::string& c, const std::function<void()>& f) {
    rf_.FermeTout();
    KyDec kd;
    fs::create_directories(dir_ + "/" + c);
    kd.Cp() = c;
    kd.DirEnt() = dir_ + "/" + c + "/";
    D().DeclareFichiersCg();
    {
      UpdateNotices notices;
      f();
    }
    rf_.FermeTout();
    kd.Cp() = "01";
    kd.DirEnt() = dir_ + "/01/";
    D().DeclareFichiersCg();
  }
  void Entree(const std::string& debit, const std::string& credit, double montant) {
    const std::int32_t e = Post(Mvt(debit, "15/03/2024", "D", montant));
    Post(Mvt(credit, "15/03/2024", "C", montant, OrderOf(e)));
  }
  std::string OrderOf(std::int32_t e) { return std::to_string(Read(e).order); }
  std::map<std::string, std::string> Folder(const std::string& c) {
    rf_.FermeTout();
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(dir_ + "/" + c)) {
      r[e.path().filename().string()] = ReadAll(e.path().string());
    }
    D().DeclareFichiersCg();
    return r;
  }
  AdditionResultat Additionne(const std::string& ac) {
    ParamsAddition p;
    EXPECT_EQ(LitParamsAddition(ac, p), "");
    IntegSuivi rien;
    return AdditionneEntreprises(ContexteEntrepriseCourant(), KyDec().DllEnt(), D(), p, rien);
  }
  double Montant(const std::string& journal, std::size_t i) {
    return Read(Movements(journal).at(i)).amount;
  }
  static constexpr const char* kAC = "02,03,04\r\n03\r\nVE,AC\r\n1,1\r\n.\r\n..\r\n...\r\n";
};

TEST_F(Addition, TheCopyOfTheFirstPlusTheOthersTranslated) {
  const auto avant02 = Folder("02"), avant03 = Folder("03"), avant04 = Folder("04");
  const auto avant01 = Folder("01");
  const AdditionResultat r = Additionne(kAC);
  ASSERT_TRUE(r.faite) << r.message;
  EXPECT_EQ(KyDec().Cp(), "01");
  // 02's entry and 04's in VT, 03's translated from VE into AC; 01's own entry gone.
  ASSERT_EQ(Movements("VT").size(), 4u);
  EXPECT_EQ(Montant("VT", 0), 100.0);
  EXPECT_EQ(Montant("VT", 2), 4.0);
  ASSERT_EQ(Movements("AC").size(), 2u);
  EXPECT_EQ(Montant("AC", 0), 30.0);
  EXPECT_EQ(Read(Movements("AC")[0]).col, " 1");
  EXPECT_TRUE(Movements("VE").empty());
  LedgerAgrees();
  // The companies added are as they were, no buffer left anywhere.
  EXPECT_TRUE(Folder("02") == avant02);
  EXPECT_TRUE(Folder("03") == avant03);
  EXPECT_TRUE(Folder("04") == avant04);
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_FALSE(fs::exists(dir_ + "/01/01AddCpt.Jnl"));
  // 01 as it was is kept aside.
  ASSERT_FALSE(r.dossierAvant.empty());
  for (const auto& [nom, octets] : avant01) {
    EXPECT_EQ(ReadAll(r.dossierAvant + "/" + nom), octets) << nom;
  }
}

TEST_F(Addition, RefusedBeforeAnythingIsTouched) {
  // A pending buffer of a company added stays its own.
  Dans("03", [&] {
    std::string ll = "[]";
    ASSERT_TRUE(OuvTampCG());
    EnrTampCG("VE", "1", "16/03/2024", "41100001", "", "", "", "", ll, "D", 5, "", "", "", "", " ");
    CloTampCG();
  });
  const std::string tampon03 = ReadAll(dir_ + "/03/03TampCG.Dat");
  const auto avant01 = Folder("01");
  const struct {
    std::string ac, dit;
  } cas[] = {
      {"02,99\n", "Code Entreprise 99 Inexistant"},
      {"02,01\n", "est l'Entreprise Courante"},
      {"02,04,02\n", "Code Entreprise 02 Nomm\xE9 Deux Fois"},
      {"02,04\n03\nVE,AC\n.\n..\n...\n", "La Section 03 de AC.Txt"},
      {kAC, "Le Tampon d'Interface de l'Entreprise 03 contient des Mouvements non Int\xE9gr\xE9s"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ac);
    const AdditionResultat r = Additionne(c.ac);
    EXPECT_FALSE(r.faite);
    EXPECT_NE(r.message.find(c.dit), std::string::npos) << r.message;
    EXPECT_TRUE(Folder("01") == avant01);
    EXPECT_EQ(ReadAll(dir_ + "/03/03TampCG.Dat"), tampon03);
  }
}

// A journal of the addition is taken as a cut run's only when the folder it names is the
// company's kept-aside folder holding the journal's mark. Any other is refused before anything is
// touched (starting again would replace the company's buffer without the check of its pending
// movements): every file of every company, the folder named and KYEnt.dat stay byte for byte.
TEST_F(Addition, AJournalNamingAFolderItsRunDidNotMakeIsRefused) {
  // 01 holds a buffer not yet integrated; a past addition's folder is kept beside it.
  std::string ll = "[]";
  ASSERT_TRUE(OuvTampCG());
  EnrTampCG("VT", "1", "16/03/2024", "41100001", "", "", "", "", ll, "D", 5, "", "", "", "", " ");
  CloTampCG();
  const std::string past = "01.Avant-Addition-20240101-000000";
  fs::create_directories(dir_ + "/" + past);
  std::ofstream(dir_ + "/" + past + "/01Ecrit.Dat", std::ios::binary) << "ancien";
  fs::create_directories(dir_ + "/02.Avant-Addition-20240101-000000");
  const std::string mark = "0123456789abcdef0123456789abcdef";
  std::ofstream(dir_ + "/02.Avant-Addition-20240101-000000/02Addition.Marque") << mark << "\n";
  const struct {
    const char* what;
    std::string journal;
    const char* folderMark;  // what the past folder's 01Addition.Marque holds (nullptr: none)
    const char* cause;
  } cases[] = {
      {"no mark (an older build)", "02,03,04\r\n", nullptr, "Sans Marque"},
      {"a past addition's folder", "02,03,04\r\nDossier=" + past + "\r\nMarque=" + mark + "\r\n",
       nullptr, "pas \xE9t\xE9 cr\xE9\xE9"},
      {"a past addition's folder of another mark",
       "02,03,04\r\nDossier=" + past + "\r\nMarque=" + mark + "\r\n",
       "fedcba9876543210fedcba9876543210", "pas \xE9t\xE9 cr\xE9\xE9"},
      {"a missing folder",
       "02,03,04\r\nDossier=01.Avant-Addition-20250101-000000\r\nMarque=" + mark + "\r\n", nullptr,
       "Absent"},
      {"another company's folder",
       "02,03,04\r\nDossier=02.Avant-Addition-20240101-000000\r\nMarque=" + mark + "\r\n", nullptr,
       "Hors de la Place"},
  };
  const std::string jnl = dir_ + "/01/01AddCpt.Jnl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(jnl, std::ios::binary | std::ios::trunc) << c.journal;
    fs::remove(dir_ + "/" + past + "/01Addition.Marque");
    if (c.folderMark != nullptr) {
      std::ofstream(dir_ + "/" + past + "/01Addition.Marque", std::ios::binary) << c.folderMark;
    }
    rf_.FermeTout();
    const Tree before = TreeNoFollow(dir_);
    ASSERT_TRUE(before.count("KYEnt.dat"));
    ParamsAddition p;
    ASSERT_EQ(LitParamsAddition(kAC, p), "");
    EXPECT_NE(VerifieAddition(p, ContexteEntrepriseCourant()).find(c.cause), std::string::npos);
    const AdditionResultat r = Additionne(kAC);
    EXPECT_FALSE(r.faite);
    EXPECT_EQ(r.message.rfind("Journal de l'Addition Refus\xE9 : " + jnl + " - ", 0), 0u)
        << r.message;
    EXPECT_NE(r.message.find(c.cause), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    rf_.FermeTout();
    EXPECT_EQ(TreeNoFollow(dir_), before);
    D().DeclareFichiersCg();
  }
}

TEST_F(Addition, KilledAtEveryStepThenStartedAgain) {
  // One company added, translated: every step of the run is met once (each further company adds
  // the same steps again). The run makes some five hundred changes, most of them the copy's
  // files one after another: it is stopped at each step's first and last change (the run's
  // journal, the copy's files and its renames, each company's reading, the buffer put in place,
  // each commit of the integration and its trace) and at a fixed sample of the others.
  const std::string ac = "02,03\r\n03\r\nVE,AC\r\n1,1\r\n.\r\n..\r\n...\r\n";
  KilledAtEveryChange([&] { return Additionne(ac).faite; },
                      [&] {
                        // The program started again takes the company back from the process killed,
                        // which held it while it copied (the user answers Ok to the question of the
                        // take-back).
                        fs::remove(KyEnt::CheminMarqueur("01"));
                        const AdditionResultat r = Additionne(ac);
                        EXPECT_TRUE(r.faite) << r.message;
                        EXPECT_EQ(Movements("VT").size(), 2u);
                        EXPECT_EQ(Movements("AC").size(), 2u);
                      },
                      {.marks = {"AddCpt.Jnl", "Maj.Jnl", "TampCG", "IntegCKy"}});
}

// Each step of the script (a text typed or a key) is given once the program waits for input;
// when the script has run out the wait is abandoned, so that a test never spins.
class AdditionBackEnd : public MemoryScreen {
 public:
  AdditionBackEnd() : MemoryScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      // What the screen shows while the program waits.
      Display::Get().Refresh();
      std::string rows;
      for (int row = 0; row < Rows(); ++row) rows += RowBytes(row) + "\n";
      seen.push_back(rows);
      if (!script.empty()) {
        if (const auto* t = std::get_if<std::string>(&script.front())) {
          Type(*t);
        } else {
          Key(std::get<int>(script.front()));
        }
        script.pop_front();
      } else {
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  bool Saw(const std::string& text) const {
    for (const std::string& s : seen) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::deque<std::variant<std::string, int>> script;
  std::vector<std::string> seen;
  bool ran_out = false;
};

// The menu program AddCpt on the in-memory screen: a company named in AC.Txt that has a password
// is read only with it (or the master password), asked before the question and before anything
// is touched.
class AdditionScreen : public CgScreenTest<Addition, AdditionBackEnd> {
 protected:
  void SetUp() override {
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    CgScreenTest::SetUp();
    SystemFileService().EcrireEnt("02", "Entreprise 02", "N", "01/01/2024", "31/12/2024",
                                  "31/12/2023", "SECR", "F", "1");
    std::ofstream(KyDec().DirFichSyst() + "KYMaitre.dat") << HashMotDePasse("MAIT") << "\n";
    std::ofstream(dir_ + "/01/AC.Txt", std::ios::binary) << "02,04\r\n";
  }
  void Run() {
    screen_->ran_out = false;
    screen_->seen.clear();
    KyDec().AbandonSaisie() = false;
    messages_->shown.clear();
    AddCpt(D());
    KyDec().AbandonSaisie() = false;
    EXPECT_EQ(KyDec().Cp(), "01");
    D().DeclareFichiersCg();
  }
  std::vector<std::string> Avants() {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().starts_with("01.Avant")) r.push_back(e.path().string());
    }
    return r;
  }
};

TEST_F(AdditionScreen, AProtectedCompanyIsAddedOnlyWithItsPassword) {
  const auto avant01 = Folder("01");
  const std::string refus =
      "Probleme|Addition Comptable|Mot de Passe de l'Entreprise 02 Non Donn\xE9 : Rien n'est "
      "Modifi\xE9";
  // A wrong password is said and asked again; left, nothing is asked further nor touched.
  screen_->script = {std::string("XXXX"), 13, std::string("ABCD"), 13};
  Run();
  EXPECT_TRUE(screen_->ran_out);
  EXPECT_TRUE(screen_->Saw("MOT DE PASSE DE L'ENTREPRISE LUE")) << Screen();
  EXPECT_TRUE(screen_->Saw("Mot de Passe Incorrect")) << Screen();
  EXPECT_EQ(messages_->shown, std::vector<std::string>{refus});
  EXPECT_TRUE(Folder("01") == avant01);
  EXPECT_TRUE(Avants().empty());
  ASSERT_EQ(Movements("VT").size(), 2u);  // 01's own entry only
  EXPECT_EQ(Montant("VT", 0), 7.0);

  // Up on the field leaves it the same way.
  screen_->script = {std::string("SECR"), 38};
  Run();
  EXPECT_EQ(messages_->shown, std::vector<std::string>{refus});
  EXPECT_TRUE(Folder("01") == avant01);

  // The right one: the question, then 01 is the copy of 02 plus 04 (04 has no password).
  screen_->script = {std::string("secr"), 13};
  Run();
  EXPECT_FALSE(screen_->ran_out);
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_NE(messages_->shown[0].find("Les Codes Entreprise 02,04 Vont"), std::string::npos);
  EXPECT_NE(messages_->shown[1].find("Addition Termin\xE9"
                                     "e : l'Entreprise 01 est la Copie de 02 Plus 04."),
            std::string::npos)
      << messages_->shown[1];
  ASSERT_EQ(Movements("VT").size(), 4u);
  EXPECT_EQ(Montant("VT", 0), 100.0);
  EXPECT_EQ(Montant("VT", 2), 4.0);
}

TEST_F(AdditionScreen, TheMasterPasswordOpensEveryCompany) {
  SystemFileService().EcrireEnt("04", "Entreprise 04", "N", "01/01/2024", "31/12/2024",
                                "31/12/2023", "QUAT", "F", "1");
  // 02's own password does not open 04; the master password does.
  screen_->script = {std::string("SECR"), 13, std::string("SECR"), 13, std::string("MAIT"), 13};
  Run();
  EXPECT_FALSE(screen_->ran_out);
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_NE(messages_->shown[1].find("est la Copie de 02 Plus 04."), std::string::npos)
      << messages_->shown[1];
}

// Without the company library's password member nothing is read.
TEST_F(AdditionScreen, WithoutThePasswordCheckNothingIsRead) {
  const auto avant01 = Folder("01");
  KyDec().DllEnt() = std::make_shared<NotedMessages>();  // an object without the member
  Run();
  EXPECT_EQ(messages_->shown,
            std::vector<std::string>{"Probleme|Addition Comptable|Les Mots de Passe des "
                                     "Entreprises ne Peuvent \xEAtre V\xE9rifi\xE9s : Rien n'est "
                                     "Modifi\xE9"});
  EXPECT_TRUE(Folder("01") == avant01);
}

}  // namespace
}  // namespace ky::testing

// The program copying another company's chart, end to end on the in-memory screen: the source
// chosen in the company list (a stand-in for the company library), the range screen typed on the
// source's chart, then the accounts in the target's files and the update notices.
#include <sodium.h>

#include <deque>

#include "company/KyEnt.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/setup/cg_duplicate.h"
#include "platform/base/cp1252.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

// The company library as DuPc calls it: the consultation answers from a script, the declaration
// makes the company current, the password is asked by the library's own member.
class FakeEnt : public Object {
 public:
  std::string_view ClassName() const override { return "KyEnt"; }
  std::deque<std::string> answers;
  std::vector<std::string> declared;
  std::vector<std::string> asked;    // the companies whose password was asked
  std::vector<std::string> offered;  // what each consultation was told not to propose
  std::vector<int> levels;           // the update level at each declaration
  std::string root;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<FakeEnt>("ConsEnt", [](FakeEnt& f, std::span<Value> a) {
        f.offered.push_back(AsText(a[0]));
        std::string code;
        if (!f.answers.empty()) {
          code = f.answers.front();
          f.answers.pop_front();
        }
        a[0] = Value(code);
        return Value{};
      });
      m.Method<FakeEnt>("MotDePasseAutre", [](FakeEnt& f, std::span<Value> a) {
        f.asked.push_back(AsText(a[0]));
        return Value(KyEnt().MotDePasseAutre(AsText(a[0])));
      });
      m.Method<FakeEnt>("DeclareEntreprise", [](FakeEnt& f, std::span<Value> a) {
        KyDec kd;
        kd.Cp() = AsText(a[0]);
        kd.DirEnt() = f.root + kd.Cp() + "/";
        f.declared.push_back(kd.Cp());
        f.levels.push_back(SystemFileService().NiveauMarque());
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

// The ledger's display, noting the lines centred on the screen.
class NotingDisplay : public CgEcranSaisie {
 public:
  void AfficheCentre(std::int32_t L, const std::string& Coul, const std::string& Mes,
                     bool EffAv) override {
    centred.push_back(std::to_string(L) + " " + Coul + " " + Mes);
    CgEcranSaisie::AfficheCentre(L, Coul, Mes, EffAv);
  }
  std::vector<std::string> centred;
};

class DuPcScreen : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    // The companies' records: 02 and 03 without a password.
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    for (const char* c : {"01", "02", "03"}) {
      SystemFileService().EcrireEnt(c, std::string("Entreprise ") + c, "N", "01/01/2024",
                                    "31/12/2024", "31/12/2023", "", "F", "1");
    }
    ent = std::make_shared<FakeEnt>();
    ent->root = kd.DirFich();
    kd.DllEnt() = ent;
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    display = std::make_shared<NotingDisplay>();
    SetCgEcran(display);
    Comptes().Account("401", false);
    Comptes().Account("6", true);
    Comptes().Account("601", false, true, 40, 0);
    Comptes().Monthly("601", "03", 0, 40, 0);
    // The source 02, with another chart.
    Declare("02");
    Comptes().Account("40", true);
    Comptes().Account("401", false);
    Comptes().Account("402", false, true, 10, 0);
    Comptes().Account("60", true);
    Declare("01");
  }
  void TearDown() override {
    kd.DllEnt() = nullptr;
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }
  void Declare(const std::string& code) {
    fs::create_directories(dir / code);
    kd.Cp() = code;
    kd.DirEnt() = (dir / code).string() + "/";
    Data().DeclareFichiersCg();
  }
  // Runs the program; the numbers of the target's accounts afterwards.
  std::vector<std::string> Run(const EntPCSociete& societe = {}) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    DuPc(Data(), societe);
    EXPECT_EQ(kd.Cp(), "01");
    EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
    EXPECT_FALSE(fs::exists(dir / "01Recons.txt"));
    Declare("01");
    std::vector<std::string> r;
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.Prem(Data().NBa(CgIndex::Pc), k, e, st); st != 51;
         ba.Suiv(Data().NBa(CgIndex::Pc), k, e, st)) {
      r.push_back(std::string(KyNbCh::FRD(k)));
    }
    return r;
  }

  std::shared_ptr<FakeEnt> ent;
  std::shared_ptr<NotedMessages> messages;
  std::shared_ptr<NotingDisplay> display;
  // The copy lines shown.
  std::vector<std::string> Copies() {
    std::vector<std::string> r;
    for (const std::string& l : display->centred) {
      if (l.find("Duplication de") != std::string::npos) r.push_back(l);
    }
    return r;
  }
};

TEST_F(DuPcScreen, TargetChosenAsSourceIsRefusedThenTheRangesAreCopied) {
  ent->answers = {"01", "02"};
  Enters(3);  // the first range as proposed: the whole source chart, by number
  Field("");  // no second range
  EXPECT_EQ(Run(), (std::vector<std::string>{"40", "401", "402", "6", "60", "601"}));
  EXPECT_FALSE(scripted->ran_out) << Dump();
  EXPECT_EQ(Copies(), (std::vector<std::string>{
                          "13 I Duplication de " + Fit("40", 10) + " " + Fit("COMPTE 40", 40),
                          "13 I Duplication de " + Fit("402", 10) + " " + Fit("COMPTE 402", 40),
                          "13 I Duplication de " + Fit("60", 10) + " " + Fit("COMPTE 60", 40)}));
  // The window names the target again.
  EXPECT_NE(Display::Get().MainWindow()->caption.find("Code Ent 01"), std::string::npos)
      << Display::Get().MainWindow()->caption;
  EXPECT_EQ(messages->shown,
            (std::vector<std::string>{"Simple|DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE|"
                                      "L'entreprise Source que vous avez choisie est "
                                      "l'entreprise cible de la duplication",
                                      "Information|DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE|"
                                      "3 Compte(s) Copi\xE9(s) de l'Entreprise 02 sur "
                                      "l'Entreprise 01"}));
  EXPECT_EQ(ent->declared, (std::vector<std::string>{"02", "01"}));
  // The list of the companies never proposes the target (it stands on another company).
  EXPECT_EQ(ent->offered, (std::vector<std::string>{"01", "01"}));
  EXPECT_EQ(ent->levels, (std::vector<int>{1, 1}));  // inside the update notices
  // The target's own 401 kept; 402 copied without its totals; 60 gets 601's.
  EXPECT_EQ(Compte("401")->NOMPC, Fit("COMPTE 401", 40));
  EXPECT_EQ(Compte("402")->MVTPC, "N");
  EXPECT_EQ(KyNbCh::CVD(Compte("402")->TOTDPC), 0);
  EXPECT_EQ(Compte("60")->MVTPC, "O");
  EXPECT_EQ(KyNbCh::CVD(Compte("60")->TOTDPC), 40);
  EXPECT_EQ(Compte("40")->MVTPC, "N");

  // The same ranges again: every account is there already, nothing is shown or written.
  ent->answers = {"02"};
  Enters(3);
  Field("");
  display->centred.clear();
  EXPECT_EQ(Run().size(), 6u);
  EXPECT_FALSE(scripted->ran_out) << Dump();
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(messages->shown.back(),
            "Information|DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE|Aucun Compte Copi\xE9 : "
            "l'Entreprise 01 a d\xE9j\xE0 tous les Comptes Choisis");
}

TEST_F(DuPcScreen, LeftWithoutSourceOrRangesCopiesNothing) {
  // No company chosen.
  EXPECT_EQ(Run().size(), 3u);
  EXPECT_TRUE(ent->declared.empty());
  // Up on the first range: the target is current again, nothing copied.
  ent->answers = {"02"};
  scripted->Key(kUp);
  EXPECT_EQ(Run().size(), 3u);
  EXPECT_EQ(ent->declared, (std::vector<std::string>{"02", "01"}));
}

// A source protected by a password is read only with it, or the master password: a wrong one is
// said and asked again; the field left, nothing of the source is read and it is chosen again.
TEST_F(DuPcScreen, AProtectedSourceIsReadOnlyWithItsPassword) {
  SystemFileService().EcrireEnt("02", "Entreprise 02", "N", "01/01/2024", "31/12/2024",
                                "31/12/2023", "SECR", "F", "1");
  fs::create_directories(kd.DirFichSyst());
  std::ofstream(kd.DirFichSyst() + "KYMaitre.dat") << HashMotDePasse("MAIT") << "\n";
  const std::string refus =
      "Simple|DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE|Mot de Passe de l'Entreprise 02 Non "
      "Donn\xE9 : son Plan Comptable n'est pas Lu";
  // Wrong, then the field left with Up: nothing read, the source asked again (none given).
  ent->answers = {"02"};
  Field("XXXX");
  Field("SECR", kUp);
  EXPECT_EQ(Run().size(), 3u);
  EXPECT_FALSE(scripted->ran_out) << Dump();
  EXPECT_EQ(ent->asked, std::vector<std::string>{"02"});
  EXPECT_TRUE(ent->declared.empty()) << "the source's files were never declared";
  EXPECT_EQ(messages->shown, std::vector<std::string>{refus});
  EXPECT_TRUE(Copies().empty());

  // Wrong, then abandoned.
  ent->answers = {"02"};
  Field("ABCD");
  messages->shown.clear();
  EXPECT_EQ(Run().size(), 3u);
  EXPECT_TRUE(ent->declared.empty());
  EXPECT_EQ(messages->shown, std::vector<std::string>{refus});

  // Its own password, then the master password: the chart is copied.
  for (const char* mot : {"secr", "MAIT"}) {
    SCOPED_TRACE(mot);
    ent->answers = {"02"};
    ent->declared.clear();
    messages->shown.clear();
    Field("WXYZ");
    Field(mot);
    Enters(3);
    Field("");
    const std::vector<std::string> comptes = Run();
    EXPECT_FALSE(scripted->ran_out) << Dump();
    EXPECT_EQ(comptes, (std::vector<std::string>{"40", "401", "402", "6", "60", "601"}));
    EXPECT_EQ(ent->declared, (std::vector<std::string>{"02", "01"}));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].rfind("Information|DUPLICATION DU PLAN COMPTABLE AUTRE "
                                       "ENTREPRISE|",
                                       0),
              0u)
        << messages->shown[0];
  }
  EXPECT_EQ(ent->asked, (std::vector<std::string>{"02", "02", "02", "02"}));
  EXPECT_EQ(Compte("402")->MVTPC, "N");  // copied from 02
}

TEST_F(DuPcScreen, WithoutTheCompanyListTheProgramSaysSo) {
  kd.DllEnt() = nullptr;
  EXPECT_EQ(Run().size(), 3u);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("pas installée"_cp), std::string::npos);
}

}  // namespace
}  // namespace ky::testing

// The statement run typed on the in-memory screen: the bank proposed, the statement chosen, the
// grid abandoned, which keeps the table; the next run answered "O" takes up the same table without
// reading the statement again; the grid validated by F1, and its keys F2, F7, F8 and F9.
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/bank_post.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

// The ledger as the choice list calls it back: the codecs and the grid's three procedures.
class BankApp : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  CgData data;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t,
                        [](Object& self) -> CgData& { return static_cast<BankApp&>(self).data; });
      AddBanqueMembers(t);
      return t;
    }();
    return table;
  }
};

// The shell's file picker: it gives the statement.
class Picker : public Object {
 public:
  std::string_view ClassName() const override { return "KyApplication"; }
  std::string chemin;
  int appels = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.Method<Picker>("ExplorateurFichier", [](Picker& p, std::span<Value>) -> Value {
        ++p.appels;
        return Value(p.chemin);
      });
      return t;
    }();
    return table;
  }
};

// The screen of the run: the keys of each step are typed only once a list waits for the user.
// A list throws away what was typed before it opened (a key meant for the screen before never
// answers it), so keys typed ahead of the grid would be lost.
class GridScreen : public WatchingScreen {
 public:
  using Step = std::function<void(GridScreen&)>;
  GridScreen() : WatchingScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty() && !steps.empty()) {
      if (Ready()) {
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*this);
        attente = 0;
      } else if (++attente < 10000) {
        return MemoryScreen::Poll(timeout_ms);  // a list being set up: not yet its keys
      }
    }
    return WatchingScreen::Poll(timeout_ms);
  }
  static bool Ready() {
    KyDec kd;
    auto* surface = dynamic_cast<Control*>(kd.KyF().get());
    return kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible;
  }
  std::deque<Step> steps;
  int attente = 0;  // passes without keys while steps wait; bounded, so a test never spins
};

class BankRunTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    auto s = std::make_unique<GridScreen>();
    grid = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching = grid;
    bank = std::make_shared<BankApp>();
    kd.DllApl() = bank;
    D().DeclareFichiersCg();
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    picker = std::make_shared<Picker>();
    kd.DllApplication() = picker;
    for (const char* a : {"512000", "606100", "411000", "445660"}) Compte(a);
    D().Blank(CgFile::Ja);
    D().buf.CODJA = Fit("IBQ1", 6);
    D().buf.NOMJA = Fit("Banque 1", 40);
    D().Cree(CgFile::Ja);
    D().Blank(CgFile::Jac);
    D().buf.CODJAC = Fit("IBQ1", 6);
    D().buf.NOCOL = " D";
    D().buf.COLIB = "O";
    D().buf.COLCENT = "N";
    D().Cree(CgFile::Jac);
    // The bank: date, label, paid, received; no VAT.
    D().Blank(CgFile::IB);
    CgBuffers& b = D().buf;
    b.CBQ.Pose("BQ1");
    b.NCBQ.Pose("512000");
    b.TypFBQ.Pose("CSV");
    b.SepBQ.Pose(";");
    b.SepMtBQ.Pose(",");
    b.ColDateBQ.Pose("1");
    b.ColLibBQ.Pose("2");
    b.ColMtsOuDebBQ.Pose("3");
    b.ColCredBQ.Pose("4");
    b.DCSepBQ = b.DebNegBQ = b.SLBQ = "O";
    b.CalTvaBQ = b.FusLibDetBQ = "N";
    D().Cree(CgFile::IB);
    Regle("0010", "ACHAT", "606100");
    picker->chemin = dir.string() + "/releve.csv";
    std::ofstream(picker->chemin, std::ios::binary)
        << "05/03/2024;ZZZ FRAIS;12,00;\n04/03/2024;REMISE;;300,00\n03/03/2024;ACHAT "
           "BUREAU;45,50;\n";
  }
  void TearDown() override {
    kd.DllMessage() = nullptr;
    kd.DllApplication() = nullptr;
    ChartScreenTest::TearDown();
  }
  CgData& D() { return bank->data; }
  void Regle(const std::string& no, const std::string& mot, const std::string& compte) {
    D().Blank(CgFile::EIB);
    D().buf.CBEBQ.Pose("BQ1");
    D().buf.NoEBQ.Pose(no);
    D().buf.MotsEIB.Pose(mot);
    D().buf.SupMotsEIB = D().buf.SupSuiteMotsEIB = "N";
    D().buf.NCEIB.Pose(compte);
    D().Cree(CgFile::EIB);
  }
  // Keys typed once a list waits (the grid, or a list a grid key opened).
  void QuandListe(std::initializer_list<int> keys, const std::string& texte = "") {
    std::vector<int> k(keys);
    grid->steps.push_back([k, texte](GridScreen& s) {
      if (!texte.empty()) s.Type(texte);
      for (int key : k) s.Key(key);
    });
  }
  // The accounts of the kept table, line by line.
  std::vector<std::string> ComptesGardes() {
    BracketListService bl;
    std::vector<std::string> r;
    std::istringstream in(Lit(CheminMemNoCpt()));
    for (std::string ligne; std::getline(in, ligne);) {
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      std::string c;
      bl.ElemListe(ligne, 7, c);
      r.push_back(Trim(c));
    }
    return r;
  }
  void Compte(const std::string& n) {
    CgBuffers& b = D().buf;
    D().Blank(CgFile::Pc);
    b.NCPC = Fit(n, 10);
    b.NOMPC = Fit("Compte " + n, 40);
    b.CPTIT = "N";
    b.LETFAITPC = b.MVTPC = "N";
    b.TOTDPC = b.TOTCPC = b.SOLDEPC = b.MTALERTE = b.SOLDEAN1 = KyNbCh::MKD(0);
    D().Cree(CgFile::Pc);
  }
  void Run() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    IntegBanque(D());
  }
  static std::string Lit(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::pair<std::int64_t, std::int64_t> Banque() {  // the bank's kept debit and credit, cents
    bool trouve = false;
    KyBa().LectCle(D().NBa(CgIndex::Pc), Fit("512000", 10), D().NF(CgFile::Pc), trouve);
    return {std::llround(KyNbCh::CVD(D().buf.TOTDPC) * 100),
            std::llround(KyNbCh::CVD(D().buf.TOTCPC) * 100)};
  }
  std::shared_ptr<BankApp> bank;
  std::shared_ptr<NotedMessages> messages;
  std::shared_ptr<Picker> picker;
  GridScreen* grid = nullptr;
};

TEST_F(BankRunTest, F1ValideLaGrilleDesSonOuverture) {
  Regle("0020", "REMISE", "411000");
  Regle("0030", "FRAIS", "606100");
  scripted->Key(kEnter);  // the only bank
  QuandListe({kF1});
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{30000, 5750}));
}

TEST_F(BankRunTest, F1AvecUneLigneSansCompteRouvreLaGrilleSurElle) {
  Regle("0020", "REMISE", "411000");
  scripted->Key(kEnter);
  QuandListe({kF1});
  QuandListe({kF10});  // the grid back: on ZZZ FRAIS, line 3
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(ComptesGardes(), (std::vector<std::string>{"606100", "411000", ""}));
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

// Each key on line 2 (REMISE, no account; line 1 ACHAT has 606100), then the grid abandoned: the
// kept table tells what the key gave the line.
TEST_F(BankRunTest, ToucheDeLaGrilleSurUneLigne) {
  struct Cas {
    const char* nom;
    std::vector<std::vector<int>> etapes;  // the keys of each list in turn
    std::string tape;                      // typed in line 2's cell before its key
    std::vector<std::string> comptes;
  };
  const std::vector<Cas> cas = {
      // The account of the line above, and down to line 3.
      {"F2", {{kEnter, kF2, kF10}}, "", {"606100", "606100", ""}},
      // An account typed and kept: the grid goes down.
      {"Entree", {{kEnter, kEnter, kF10}}, "411000", {"606100", "411000", ""}},
      // An account not in the chart is cleared from the cell.
      {"Inconnu", {{kEnter, kEnter, kF10}}, "999999", {"606100", "", ""}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::filesystem::remove(CheminMemNoCpt());
    scripted->Key(kEnter);
    for (std::size_t i = 0; i < c.etapes.size(); ++i) {
      const std::vector<int> k = c.etapes[i];
      const std::string t = i == 0 ? c.tape : "";
      grid->steps.push_back([k, t](GridScreen& s) {
        for (std::size_t j = 0; j < k.size(); ++j) {
          if (j == 1 && !t.empty()) s.Type(t);  // line 2's cell, after Enter on line 1
          s.Key(k[j]);
        }
      });
    }
    Run();
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_TRUE(grid->steps.empty());
    EXPECT_EQ(ComptesGardes(), c.comptes);
    grid->steps.clear();
  }
}

// F8 opens the keyword rules with the line's label proposed; the rule saved applies at once.
TEST_F(BankRunTest, F8SaisitUneRegleQuiSAppliqueALaGrille) {
  scripted->Key(kEnter);
  grid->steps.push_back([](GridScreen& s) {
    s.Key(kEnter);                              // line 1 unchanged
    s.Key(kF8);                                 // on REMISE
    s.Key(kEnter);                              // the bank, BQ1
    s.Key(kEnter);                              // the order number proposed, 0020
    for (int i = 0; i < 4; ++i) s.Key(kEnter);  // "REMISE" proposed, N, N, no nature
    s.Type("411000");
    s.Key(kEnter);
    s.Key(kEnter);  // no substitute label: saved
    s.Key(kUp);     // out of the rules
  });
  QuandListe({kF10});
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(ComptesGardes(), (std::vector<std::string>{"606100", "411000", ""}));
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(D().NBa(CgIndex::EIB), Fit("BQ1", 6) + "0020", e, st);
  ASSERT_EQ(st, 0);
  D().Lire(CgFile::EIB, e);
  EXPECT_EQ(Trim(D().buf.MotsEIB), "REMISE");
  EXPECT_EQ(Trim(D().buf.NCEIB), "411000");
}

TEST_F(BankRunTest, AbandonPuisRepriseDeLaMemeTable) {
  scripted->Key(kEnter);  // the only bank, proposed
  scripted->Key(kF10);    // the grid abandoned
  Run();
  EXPECT_EQ(picker->appels, 1);
  ASSERT_TRUE(std::filesystem::exists(CheminMemNoCpt()));
  const std::string table = Lit(CheminMemNoCpt());
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
  EXPECT_EQ(table.find("[03/03/2024"), 0u);  // ordered by label: ACHAT, REMISE, ZZZ
  EXPECT_NE(table.find("606100"), std::string::npos);

  // Taken up: the statement is not read again (it is gone), the same table comes back.
  std::filesystem::remove(picker->chemin);
  scripted->Key(kEnter);  // the bank
  scripted->Key(kEnter);  // "O": the earlier table
  scripted->Key(kF10);
  Run();
  EXPECT_EQ(picker->appels, 1);
  EXPECT_EQ(Lit(CheminMemNoCpt()), table);
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

}  // namespace
}  // namespace ky::testing

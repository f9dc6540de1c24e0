// The statement run typed on the in-memory screen: the bank proposed, the statement chosen, the
// grid abandoned, which keeps the table; the next run answered "O" takes up the same table without
// reading the statement again; the grid validated by F1, and its keys F2, F5, F7, F8 and F9.
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/bank_duplicates.h"
#include "ledger/interface/bank/bank_post.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_movement_totals.h"
#include "support/noted_messages.h"
#include "support/real_message_box.h"

namespace ky::testing {
namespace {

constexpr int kF9 = 120;

// The ledger as the choice list calls it back: the codecs and the grid's three procedures, whose
// cells and keys are noted: the line and cell before the entry, the cell and key after it.
class BankApp : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  CgData data;
  struct Appel {
    std::int32_t ligne;
    std::string cellule;      // after the call
    std::int64_t touche;      // after the call
    std::int64_t entree = 0;  // the key the procedure was given
  };
  std::vector<Appel> avant, apres;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      AddCgCodecMembers(t,
                        [](Object& self) -> CgData& { return static_cast<BankApp&>(self).data; });
      AddBanqueMembers(t);
      const Member av = *t.Find("ProcIBAv");
      t.Add("ProcIBAv", [av](Object& self, std::span<Value> a) -> Value {
        Value v = av(self, a);
        static_cast<BankApp&>(self).avant.push_back(
            {static_cast<std::int32_t>(AsDouble(a[0])), AsText(a[1]), AsLong(a[2])});
        return v;
      });
      const Member ap = *t.Find("ProcIBAp");
      t.Add("ProcIBAp", [ap](Object& self, std::span<Value> a) -> Value {
        const std::int64_t entree = AsLong(a[2]);
        Value v = ap(self, a);
        static_cast<BankApp&>(self).apres.push_back(
            {static_cast<std::int32_t>(AsDouble(a[0])), AsText(a[1]), AsLong(a[2]), entree});
        return v;
      });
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
  std::string racine;  // the folder the choice cannot leave
  int appels = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.Method<Picker>("ExplorateurFichier", [](Picker& p, std::span<Value> a) -> Value {
        ++p.appels;
        p.racine = a.size() > 3 ? AsText(a[3]) : std::string();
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
    noBanque = D().Cree(CgFile::IB);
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
  std::int32_t noBanque = 0;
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

// The keys that leave the grid for another screen and rebuild it ("ReCalcul", the procedure's
// key -1): F5 creates the account typed, F7 takes the account of a movement of the same amount
// (none picked: the cell and the line lose their account), F9 consults the line's account and
// leaves it as it was. The grid comes back on the same line, its cell holding what the key gave.
TEST_F(BankRunTest, ToucheQuiQuitteLaGrillePuisLaReconstruit) {
  struct Etape {
    std::string tape;  // typed before the last key
    std::vector<int> touches;
  };
  struct Cas {
    const char* nom;
    bool remise_postee;         // a movement of 300.00 on 411000 already in the journals
    int touche;                 // the key tried
    std::vector<Etape> etapes;  // the keys of each list in turn
    std::int32_t ligne;
    std::string cellule;  // what the procedure leaves in the cell
    std::vector<std::string> comptes;
    std::vector<std::string> consultes;  // the accounts the consultation was given
  };
  const std::vector<Cas> cas = {
      // Line 2 (REMISE 300.00): the movements of 300.00 listed, the counterpart's chosen.
      {"F7 choisi",
       true,
       kF7,
       {{"", {kEnter, kF7}}, {"1", {kEnter}}, {"", {kF10}}},
       2,
       "411000",
       {"606100", "411000", ""},
       {}},
      // Line 1 (ACHAT 45.50, 606100): no movement of 45.50, "Rien à Choisir".
      {"F7 rien", false, kF7, {{"", {kF7}}, {"", {kEnter}}, {"", {kF10}}}, 1, "", {"", "", ""}, {}},
      // Line 1: the consultation is given 606100 and hands nothing back.
      {"F9", false, kF9, {{"", {kF9}}, {"", {kF10}}}, 1, "606100", {"606100", "", ""}, {"606100"}},
      // Line 2: 627000 typed, F5, the account created on the chart screen, which is left.
      {"F5",
       false,
       kF5,
       {{"627000", {kEnter, kF5}}, {"", {kF10}}},
       2,
       "627000",
       {"606100", "627000", ""},
       {}},
  };
  SetCgEcran(EcranCgAvecEntPC([this]() -> CgData& { return D(); }));
  std::vector<std::string> consultes;
  bool grille_cachee = false;
  if (auto* ecran = dynamic_cast<CgEcranSaisie*>(&CgEcran())) {
    ecran->consCpt = [&](std::string& compte) {
      consultes.push_back(compte);
      grille_cachee = !Display::Get().MainWindow()->Find("CChoix")->Showing();
      compte.clear();  // as after an account listed
    };
  }
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::filesystem::remove(CheminMemNoCpt());
    bank->avant.clear();
    bank->apres.clear();
    consultes.clear();
    if (c.remise_postee) {
      std::vector<LigneBQ> t(1);
      t[0] = {"01/03/2024", "", "", {"REMISE"}, 30000, 0, "411000", "", 0, "", 1};
      ParamsBanque p;
      p.CBQ = "BQ1   ";
      p.NCBQ = "512000";
      UpdateNotices notices;
      IntegSuivi rien;
      ASSERT_EQ(IntegreTable(D(), p, "IBQ1", t, rien).etat, ResultatBanque::Integre);
    }
    scripted->Key(kEnter);
    for (std::size_t i = 0; i < c.etapes.size(); ++i) {
      const Etape e = c.etapes[i];
      const bool f5 = i == 0 && c.touche == kF5;
      grid->steps.push_back([e, f5](GridScreen& s) {
        for (std::size_t j = 0; j < e.touches.size(); ++j) {
          if (j + 1 == e.touches.size() && !e.tape.empty()) s.Type(e.tape);
          s.Key(e.touches[j]);
        }
        if (f5) {  // the chart screen: the account typed opened, named, saved, then left
          s.Key(kEnter);
          s.Key(kEsc);
          s.Type("FRAIS BANCAIRES");
          for (int n = 0; n < 4; ++n) s.Key(kEnter);
          s.Key(kUp);
        }
      });
    }
    Run();
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_TRUE(grid->steps.empty());
    EXPECT_EQ(ComptesGardes(), c.comptes);
    // The procedure's answer to the key: the cell, and the grid rebuilt.
    const auto a = std::find_if(bank->apres.begin(), bank->apres.end(),
                                [&](const BankApp::Appel& x) { return x.entree == c.touche; });
    ASSERT_NE(a, bank->apres.end());
    EXPECT_EQ(a->ligne, c.ligne);
    EXPECT_EQ(Trim(a->cellule), c.cellule);
    EXPECT_EQ(a->touche, -1);
    // The grid shown again on that line, the cell holding the line's account.
    ASSERT_FALSE(bank->avant.empty());
    EXPECT_EQ(bank->avant.back().ligne, c.ligne);
    EXPECT_EQ(Trim(bank->avant.back().cellule), c.cellule);
    EXPECT_EQ(consultes, c.consultes);
    grid->steps.clear();
  }
  bool cree = false;
  KyBa().LectCle(D().NBa(CgIndex::Pc), Fit("627000", 10), D().NF(CgFile::Pc), cree);
  EXPECT_TRUE(cree);
  EXPECT_EQ(TrimEnd(D().buf.NOMPC), "FRAIS BANCAIRES");
  EXPECT_TRUE(grille_cachee);
}

// F8 on an operation of two label lines (the detailed label apart): the keyword proposed is the
// two lines joined by a comma, as the rule saved unchanged keeps it.
TEST_F(BankRunTest, F8ProposeLesLignesDuLibelleJointes) {
  bool trouve = false;
  KyBa().LectCle(D().NBa(CgIndex::IB), Fit("BQ1", 6), D().NF(CgFile::IB), trouve);
  ASSERT_TRUE(trouve);
  D().buf.LibDetBQ.Pose("5");
  D().ModifieEnPlace(CgFile::IB, RecordFileService().LocFich(D().NF(CgFile::IB)));
  std::ofstream(picker->chemin, std::ios::binary)
      << "03/03/2024;ACHAT BUREAU;45,50;;\n06/03/2024;CB 050324 LECLERC;10,00;;PARIS\n";
  scripted->Key(kEnter);
  // The date taken from the label (in a 2024 exercise) is marked in the grid, but not proposed
  // as a keyword.
  struct Exercice {
    KyDec k;
    std::string c = k.CodeEnt(), n = k.NomEnt(), d = k.DateDebExer(), f = k.DateFinExer(),
                cl = k.DateCloExer(), mp = k.MPEntreprise();
    std::int32_t od = std::atoi(k.ODebExer().c_str()), of = std::atoi(k.OFinExer().c_str()),
                 oc = std::atoi(k.OCloExer().c_str());
    Exercice() {
      DateService ds;
      k.Entreprise(c, n, "01/01/2024", "31/12/2024", "31/12/2023", ds.DateTexteNo("01/01/2024"),
                   ds.DateTexteNo("31/12/2024"), ds.DateTexteNo("31/12/2023"), "", mp);
    }
    ~Exercice() { k.Entreprise(c, n, d, f, cl, od, of, oc, "", mp); }
  } exercice;
  grid->watch = "CB LECLERC,PARIS";
  grid->steps.push_back([](GridScreen& s) {
    s.Key(kEnter);                              // line 1 unchanged
    s.Key(kF8);                                 // on CB LECLERC / PARIS
    s.Key(kEnter);                              // the bank, BQ1
    s.Key(kEnter);                              // the order number proposed, 0020
    for (int i = 0; i < 4; ++i) s.Key(kEnter);  // the keyword proposed, N, N, no nature
    s.Type("606100");
    s.Key(kEnter);
    s.Key(kEnter);  // no substitute label: saved
    s.Key(kUp);     // out of the rules
  });
  QuandListe({kF10});
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_TRUE(grid->seen);
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(D().NBa(CgIndex::EIB), Fit("BQ1", 6) + "0020", e, st);
  ASSERT_EQ(st, 0);
  D().Lire(CgFile::EIB, e);
  EXPECT_EQ(Trim(D().buf.MotsEIB), "CB LECLERC,PARIS");
  const std::string garde = Lit(CheminMemNoCpt());
  EXPECT_NE(garde.find("[05/03/2024,"), std::string::npos) << garde;
  EXPECT_NE(garde.find("Date Relev\xE9 06/03/2024"), std::string::npos) << garde;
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

// The statement must be a plain file of the bank's folder: one beside it, or a link inside it
// leading out, is refused with a message, nothing read, kept or posted; the picker is told the
// folder it cannot leave.
TEST_F(BankRunTest, ReleveHorsDuDossierDeLaBanqueRefuse) {
  const std::string dossier = dir.string() + "/Releves";
  std::filesystem::create_directories(dossier);
  D().Lire(CgFile::IB, noBanque);
  D().buf.RepFichBQ.Pose(dossier);
  D().ModifieEnPlace(CgFile::IB, noBanque);
  const std::string lien = dossier + "/lien.csv";
  std::filesystem::create_symlink(picker->chemin, lien);
  const std::string releve = Lit(picker->chemin);
  for (const std::string& choisi : {picker->chemin, lien}) {
    SCOPED_TRACE(choisi);
    picker->chemin = choisi;
    messages->noted.clear();
    scripted->Key(kEnter);  // the only bank
    Run();
    EXPECT_EQ(picker->racine, dossier);
    ASSERT_FALSE(messages->noted.empty());
    EXPECT_EQ(messages->noted.back().title, "Choix du Fichier");
    EXPECT_EQ(messages->noted.back().text, "Le Fichier @" + choisi +
                                               "@ n'est pas dans le Dossier @" + dossier +
                                               "@ des Paramètres de la Banque"_cp);
    EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
    EXPECT_FALSE(std::filesystem::exists(CheminTampCG()));
    EXPECT_EQ(Lit(choisi), releve);
  }
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

// Label lines past the 40 characters a ledger label holds: cut to them (blanks at the cut
// dropped), 40 or fewer kept whole; the first one cut named whole and cut.
TEST(BankLabels, CutAt40AndTheFirstNamed) {
  const std::string l40(40, 'A'), l41 = l40 + "B", blancs = std::string(38, 'C') + "  DD";
  std::vector<LigneBQ> table(2);
  table[0].libelles = {l40, "VIR SEPA RECU SCI LES TILLEULS SOLDE F2504"};
  table[1].libelles = {"COURT", blancs, l41};
  const LibellesCoupesBQ c = CoupeLibellesBQ(table);
  EXPECT_EQ(c.nombre, 3u);
  EXPECT_EQ(c.premier, "VIR SEPA RECU SCI LES TILLEULS SOLDE F2504");
  EXPECT_EQ(table[0].libelles,
            (std::vector<std::string>{l40, "VIR SEPA RECU SCI LES TILLEULS SOLDE F25"}));
  EXPECT_EQ(table[1].libelles, (std::vector<std::string>{"COURT", std::string(38, 'C'), l40}));
  EXPECT_EQ(TexteLibellesCoupesBQ(c),
            "3 Libellés ont plus de 40 Caractères : ils sont coupés à 40, la largeur d'un Libellé "
            "en Comptabilité, et la Grille les montre tels qu'ils seront Intégrés. Le premier : "
            "@VIR SEPA RECU SCI LES TILLEULS SOLDE F2504@, intégré @VIR SEPA RECU SCI LES "
            "TILLEULS SOLDE F25@."_cp);
  // Nothing left to cut: nothing said.
  const LibellesCoupesBQ encore = CoupeLibellesBQ(table);
  EXPECT_EQ(encore.nombre, 0u);
  EXPECT_EQ(TexteLibellesCoupesBQ(encore), "");
  EXPECT_EQ(TexteLibellesCoupesBQ({1, l41}).rfind("1 Libellé a plus de 40 Caractères : il est "
                                                  "coupé à 40"_cp,
                                                  0),
            0u);
}

// A label of 42 characters in the statement: the user is told before the grid, which shows it
// cut as it is kept and posted; the table taken up later is not told again.
TEST_F(BankRunTest, LibelleTropLongMontreCoupeAvantLaGrille) {
  std::ofstream(picker->chemin, std::ios::binary)
      << "05/03/2024;VIR SEPA RECU SCI LES TILLEULS SOLDE F2504;;812,00\n03/03/2024;ACHAT "
         "BUREAU;45,50;\n";
  scripted->Key(kEnter);  // the only bank
  std::size_t avantGrille = 0;
  bool montreCoupe = false, montreEntier = false;
  grid->steps.push_back([&](GridScreen& s) {
    avantGrille = messages->noted.size();
    for (int r = 0; r < 40; ++r) {
      const std::string row = s.RowBytes(r);
      montreCoupe |= row.find("TILLEULS SOLDE F25") != std::string::npos;
      montreEntier |= row.find("F2504") != std::string::npos;
    }
    s.Key(kF10);  // abandoned: the table kept
  });
  Run();
  ASSERT_EQ(avantGrille, 2u);  // the file's choice, then the labels
  EXPECT_EQ(messages->noted[1].title, "Libellés Coupés"_cp);
  EXPECT_EQ(messages->noted[1].text.rfind("1 Libellé a plus de 40 Caractères"_cp, 0), 0u);
  EXPECT_NE(messages->noted[1].text.find("@VIR SEPA RECU SCI LES TILLEULS SOLDE F2504@"),
            std::string::npos);
  EXPECT_TRUE(montreCoupe) << Dump();
  EXPECT_FALSE(montreEntier) << Dump();
  const std::string table = Lit(CheminMemNoCpt());
  EXPECT_NE(table.find("VIR SEPA RECU SCI LES TILLEULS SOLDE F25]"), std::string::npos) << table;
  EXPECT_EQ(table.find("F2504"), std::string::npos) << table;

  // Taken up: already cut, nothing more to say.
  messages->noted.clear();
  scripted->Key(kEnter);  // the bank
  scripted->Key(kEnter);  // "O": the earlier table
  QuandListe({kF10});
  Run();
  for (const NotedMessage& m : messages->noted) EXPECT_NE(m.title, "Libellés Coupés"_cp);
  EXPECT_EQ(Lit(CheminMemNoCpt()), table);
}

// A statement whose received amounts total past the bound of every amount, then one whose
// received and paid amounts are equal only once their sums wrap past 2^64: refused and shown,
// nothing kept for a resumption, the ledger's files byte for byte as they were.
TEST_F(BankRunTest, TotauxAuDelaDeLaBorneRefusesRienNEstEcrit) {
  const auto fichiers = [&] {
    RecordFileService().FermeTout();
    std::map<std::string, std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.path().extension() == ".Dat") r[e.path().string()] = Lit(e.path().string());
    }
    D().DeclareFichiersCg();
    return r;
  };
  const std::string limite = "9999999999999,99";
  std::string tourne;  // 18447 limit receipts and a cent pass 2^64 by as much as one payment
  for (int i = 0; i < 18'447; ++i) tourne += "01/03/2024;REMISE;;" + limite + "\n";
  tourne += "01/03/2024;REMISE;;0,01\n02/03/2024;ACHAT;2559262904299,38;\n";
  const std::map<std::string, std::string> avant = fichiers();
  grid->record = true;
  for (const std::string& releve :
       {"01/03/2024;REMISE;;" + limite + "\n02/03/2024;REMISE;;" + limite + "\n", tourne}) {
    std::ofstream(picker->chemin, std::ios::binary | std::ios::trunc) << releve;
    scripted->Key(kEnter);  // the only bank
    scripted->Key(kEnter);  // the refusal seen
    Run();
    EXPECT_FALSE(scripted->ran_out);
    // What was shown when the key that ends the refusal was read.
    ASSERT_FALSE(grid->frames.empty());
    const std::string vu = grid->frames.back();
    EXPECT_NE(vu.find("Relev\xE9 Refus\xE9 : rien n'est Int\xE9gr\xE9 - 1 Erreur(s)"),
              std::string::npos)
        << vu;
    EXPECT_NE(vu.find("Ligne 2 : Total des D\xE9"
                      "bits Trop Grand (13 Chiffres au Plus) : " +
                      limite),
              std::string::npos)
        << vu;
    EXPECT_EQ(vu.find(".."), std::string::npos) << vu;  // no delimiter around the value
    EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
    EXPECT_FALSE(std::filesystem::exists(CheminTampCG()));
    EXPECT_EQ(Lit(picker->chemin), releve);
    EXPECT_TRUE(fichiers() == avant);
  }
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

// A statement of more lines than a grid page and than any count a fixed table would hold goes
// through the grid and the integration whole: every operation posted, the bank's kept totals
// and the counterparts' those of the statement, every kept figure made by the movements.
TEST_F(BankRunTest, LongReleveIntegreEntier) {
  Regle("0020", "REMISE", "411000");
  constexpr int kLignes = 10'007;
  std::int64_t paye = 0, recu = 0;
  {
    std::ofstream out(picker->chemin, std::ios::binary);
    for (int i = 1; i <= kLignes; ++i) {
      const std::int64_t c = 100 + (i * 7919) % 500'000;  // cents
      const std::string montant =
          std::to_string(c / 100) + "," + std::to_string(c % 100 / 10) + std::to_string(c % 10);
      out << (i % 28 + 1 < 10 ? "0" : "") << i % 28 + 1 << "/03/2024;";
      if (i % 5 == 0) {
        out << "REMISE " << i << ";;" << montant << "\n";
        recu += c;
      } else {
        out << "ACHAT " << i << ";" << montant << ";\n";
        paye += c;
      }
    }
  }
  scripted->Key(kEnter);  // the only bank
  QuandListe({kF1});      // every line has its account: validated at once
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{recu, paye}));
  auto totaux = [&](const std::string& compte) {
    bool trouve = false;
    KyBa().LectCle(D().NBa(CgIndex::Pc), Fit(compte, 10), D().NF(CgFile::Pc), trouve);
    return std::pair<std::int64_t, std::int64_t>{std::llround(KyNbCh::CVD(D().buf.TOTDPC) * 100),
                                                 std::llround(KyNbCh::CVD(D().buf.TOTCPC) * 100)};
  };
  EXPECT_EQ(totaux("606100"), (std::pair<std::int64_t, std::int64_t>{paye, 0}));
  EXPECT_EQ(totaux("411000"), (std::pair<std::int64_t, std::int64_t>{0, recu}));
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
}

// A rule typed from the grid (F8) shows the grid again on the window it had; a line's number then
// typed in the cell with F12 goes to that line, shown with the caret on it, below that window.
TEST_F(BankRunTest, F12ApresUneRegleMontreLaLigne) {
  {
    std::ofstream out(picker->chemin, std::ios::binary);
    for (int i = 1; i <= 39; ++i) {
      out << "05/03/2024;ACHAT " << (i < 10 ? "0" : "") << i
          << " PAIEMENT CB STATION LONGUE XXXXXXXX;1,00;\n";
    }
    out << "05/03/2024;ZZZ DERNIERE;2,00;\n";
  }
  scripted->Key(kEnter);  // the only bank
  grid->steps.push_back([](GridScreen& s) {
    s.Key(kF8);                                 // on line 1
    s.Key(kEnter);                              // the bank, BQ1
    s.Key(kEnter);                              // the order number proposed
    for (int i = 0; i < 4; ++i) s.Key(kEnter);  // keyword, N, N, no nature
    s.Type("606100");
    s.Key(kEnter);
    s.Key(kEnter);  // no substitute label: saved
    s.Key(kUp);     // out of the rules
  });
  grid->steps.push_back([](GridScreen& s) {
    s.Type("40");
    s.Key(123);  // F12
  });
  int ligne = -1, caret = -2;
  grid->steps.push_back([&](GridScreen& s) {
    for (int r = 0; r < s.Rows(); ++r) {
      // The grid keeps the line numbers and dates fixed and scrolls the label aside while the
      // account is typed: the line is found by its number and its amount.
      const std::string row = s.RowBytes(r);
      if (row.find(" 40  05/03/2024") != std::string::npos &&
          row.find("2.00") != std::string::npos) {
        ligne = r;
      }
    }
    caret = s.Caret().row;
    s.Key(kF10);
  });
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_NE(ligne, -1);
  EXPECT_EQ(caret, ligne);
}

// A buffer not integrated: the box offers to launch the integration; Right, then Enter, takes
// Annuler, and the run leaves with no statement read, nothing posted or kept, nothing chained.
TEST_F(BankRunTest, TamponEnAttenteAnnuleAuClavierRienNEstFait) {
  ASSERT_TRUE(OuvTampCG());
  std::string ll = "[IMPORT]";
  ASSERT_TRUE(EnrTampCG("IBQ1", " D", "15/03/2024", "512000", "REMISE", "", "", "", ll, "D", 10, "",
                        "", "", "", " ")
                  .Ok());
  CloTampCG();
  const std::string avant = Lit(CheminTampCG());
  kd.ProgAChainer().clear();
  {
    RealMessageBox box(*scripted);
    scripted->Key(KyDec().FD());
    scripted->Key(kEnter);
    Run();
    EXPECT_TRUE(box.Shown("Message Quorvane : Intégrations Bancaires"_cp));
  }
  EXPECT_EQ(kd.ProgAChainer(), "");
  EXPECT_EQ(Lit(CheminTampCG()), avant);
  EXPECT_EQ(picker->appels, 0);
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// A statement integrated, then the same file or one that overlaps it chosen again: the second run
// names what the journal holds already, Annuler proposed, before the grid; answered Annuler it
// posts nothing and keeps nothing. The first file's fingerprint is noted once it is posted.
TEST_F(BankRunTest, ReleveDejaIntegreNommeAvantLaGrille) {
  struct Cas {
    const char* nom;
    std::string second;      // the second file; empty: the same file again
    bool fichierReconnu;     // named as the same file
    std::size_t operations;  // operations named as already in the journal
  };
  const std::vector<Cas> cas = {
      {"MemeFichier", "", true, 3},
      // A later statement that starts again on two of the first one's operations.
      {"Chevauchement",
       "04/03/2024;REMISE;;300,00\n03/03/2024;ACHAT BUREAU;45,50;\n06/03/2024;ACHAT "
       "PAPIER;9,90;\n",
       false, 2},
  };
  Regle("0020", "REMISE", "411000");
  Regle("0030", "FRAIS", "606100");
  scripted->Key(kEnter);
  QuandListe({kF1});
  Run();
  ASSERT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{30000, 5750}));
  const std::string premier = picker->chemin;
  const std::string liste = Lit(CheminRelevesIntegres());
  EXPECT_NE(liste.find("IBQ1;"), std::string::npos) << liste;
  EXPECT_NE(liste.find(";releve.csv\n"), std::string::npos) << liste;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    picker->chemin = premier;
    if (!c.second.empty()) {
      picker->chemin = dir.string() + "/releve2.csv";
      std::ofstream(picker->chemin, std::ios::binary) << c.second;
    }
    messages->noted.clear();
    messages->answers = {"Ok", "Annuler"};  // the file's box, then the question
    scripted->Key(kEnter);
    Run();
    EXPECT_FALSE(scripted->ran_out);
    const NotedMessage* question = nullptr;
    for (const NotedMessage& m : messages->noted) {
      if (m.title == "Relevé déjà Intégré"_cp) question = &m;
    }
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->focus, "Annuler");
    EXPECT_EQ(question->text.find("Ce Relevé a déjà été Intégré"_cp) != std::string::npos,
              c.fichierReconnu)
        << question->text;
    std::size_t nommees = 0;
    for (std::size_t p = 0; (p = question->text.find("(Ordre ", p)) != std::string::npos; ++p) {
      ++nommees;
    }
    EXPECT_EQ(nommees, c.operations) << question->text;
    EXPECT_NE(question->text.find("03/03/2024 ACHAT BUREAU 45.50"), std::string::npos)
        << question->text;
    // Nothing posted, nothing kept for a resumption.
    EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{30000, 5750}));
    EXPECT_FALSE(std::filesystem::exists(CheminMemNoCpt()));
  }
}

}  // namespace
}  // namespace ky::testing

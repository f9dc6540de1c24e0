// The statement run typed on the in-memory screen: the bank proposed, the statement chosen, the
// grid abandoned, which keeps the table; the next run answered "O" takes up the same table without
// reading the statement again.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/bank_post.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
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

class BankRunTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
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
    D().Blank(CgFile::EIB);
    D().buf.CBEBQ.Pose("BQ1");
    D().buf.NoEBQ.Pose("0010");
    D().buf.MotsEIB.Pose("ACHAT");
    D().buf.SupMotsEIB = D().buf.SupSuiteMotsEIB = "N";
    D().buf.NCEIB.Pose("606100");
    D().Cree(CgFile::EIB);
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
};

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

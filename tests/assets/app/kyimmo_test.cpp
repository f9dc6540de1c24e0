// The register's public class: its members by name, the parameter reader before every program
// (the parameters screen forced on a new company, the titles and the exercise table), and the
// repair of a copied company's parameters.
#include <fstream>
#include <span>

#include "assets/immo_screen_fixture.h"
#include "assets/opening/immo_opening.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// The shell's member the parameter reader calls before it forces the parameters screen.
class NotedShell : public Object {
 public:
  std::string_view ClassName() const override { return "KyApplication"; }
  int init_appel_prog = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedShell>("InitAppelProg", [](NotedShell& s, std::span<Value>) {
        ++s.init_appel_prog;
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

class KyImmoTest : public ImmoScreenTest {
 protected:
  void SetUp() override {
    ImmoScreenTest::SetUp();
    shell = std::make_shared<NotedShell>();
    kd.DllApplication() = shell;
  }
  void Parameters(const std::string& code, const std::string& titres, const std::string& compta) {
    Data().Blank(ImmoFile::Parimo);
    Data().buf.CEIMO = code;
    Data().buf.LINTANA = Fit(titres, 100);
    Data().buf.COMPTA = compta;
    Data().Cree(ImmoFile::Parimo);
  }
  std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::shared_ptr<NotedShell> shell;
};

TEST_F(KyImmoTest, MembersByName) {
  ObjectRef o = immo;
  for (const char* m : {"AppImmo", "LectParamImmo", "ModifEntParam", "OuvImmo"}) {
    EXPECT_TRUE(o->HasMember(m)) << m;
  }
  for (const ImmoFileDesc& f : ImmoFiles()) {
    EXPECT_TRUE(o->HasMember(f.readMember)) << f.readMember;
    EXPECT_TRUE(o->HasMember(f.writeMember)) << f.writeMember;
  }
  // Names match whatever their case, as late binding did.
  EXPECT_TRUE(o->HasMember("lectparamimmo"));
  EXPECT_TRUE(o->HasMember("EntPar·"_cp));
  EXPECT_TRUE(o->HasMember("ENTPARIMMO·"_cp));
  // The menu programs.
  for (const char* p : {"EntPCI", "EntNat", "EntAnaI", "EntImo", "ListImo", "ImmoExcel", "EditImo",
                        "EdtPImo", "OuvImo"}) {
    EXPECT_TRUE(o->HasMember(std::string(p) + "\xB7")) << p;
  }
}

TEST_F(KyImmoTest, ParameterReaderSetsTheTitlesAndTheExerciseTable) {
  Parameters("01", "[Section,Chantier]", "O");
  KyImmo::Etat().exer.NoExer = 5;  // left by an earlier program
  immo->OuvImmo();
  CallByNameV(immo, "LectParamImmo", {});
  EXPECT_EQ(shell->init_appel_prog, 0);
  const ImmoEtat& e = KyImmo::Etat();
  EXPECT_EQ(e.titres.NBTITANA, 2);
  EXPECT_EQ(e.titres.MTITANA, "1 : Section - 2 : Chantier");
  EXPECT_TRUE(e.compta);
  EXPECT_EQ(e.exer.NoExer, 1);
  EXPECT_EQ(e.exer(1).DateDeb, "01/01/2007");
  EXPECT_EQ(e.exer(2).DateFin, "31/12/2008");
}

// An opening's journal whose mark beside it is not its own (planted, or left by another run) is
// said in one box naming it, never through the anomaly window; no program of the register runs
// and nothing changes. Once it is dealt with, programs run again.
TEST_F(KyImmoTest, ARefusedOpeningJournalIsOneBoxAndNoProgramRuns) {
  Parameters("01", "[Section]", "O");
  RecordFileService().FermeTout();
  const fs::path company = dir / "01";
  const std::string jnl = CheminJournalOuverture();
  std::ofstream(company / "01Immo.Dat.ouv", std::ios::binary) << "remplacement";
  std::ofstream(company / "01OuvImo.Marque", std::ios::binary)
      << "fedcba9876543210fedcba9876543210\n";
  std::ofstream(jnl, std::ios::binary)
      << "Marque=0123456789abcdef0123456789abcdef\r\n01/01/2008\r\n01Immo.Dat\r\n";
  const std::string assets = Bytes(company / "01Immo.Dat");
  messages->noted.clear();
  immo->OuvImmo();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Critique");
  EXPECT_EQ(messages->noted[0].text.rfind("Journal d'Ouverture Refus\xE9 : " + jnl, 0), 0u)
      << messages->noted[0].text;
  EXPECT_NE(messages->noted[0].text.find("n'est pas celle de cette Ouverture"), std::string::npos);
  CallByNameV(immo, "LectParamImmo", {});
  CallByNameV(immo, "ListImo\xB7", {});  // does not run: no screen waits for a key
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(shell->init_appel_prog, 0);
  EXPECT_EQ(messages->noted.size(), 1u);
  RecordFileService().FermeTout();
  EXPECT_EQ(Bytes(company / "01Immo.Dat"), assets);
  EXPECT_EQ(Bytes(company / "01Immo.Dat.ouv"), "remplacement");
  EXPECT_TRUE(fs::exists(jnl));
  fs::remove(jnl);
  immo->OuvImmo();
  EXPECT_EQ(messages->noted.size(), 1u);
  EXPECT_FALSE(KyImmo::Etat().repriseRefusee);
  EXPECT_FALSE(fs::exists(company / "01Immo.Dat.ouv"));
}

// A company without parameters: the screen first, then the program runs, saved or not.
TEST_F(KyImmoTest, NewCompanyGetsTheParametersScreenFirst) {
  scripted->Key(kEnter);
  scripted->Type("N");  // not posted to the ledger: a yes/no field ends with its letter
  PrinterOnly();
  Run([&] { CallByNameV(immo, "LectParamImmo", {}); });
  EXPECT_EQ(shell->init_appel_prog, 1);
  EXPECT_FALSE(KyImmo::Etat().compta);
  EXPECT_EQ(KyImmo::Etat().titres.LTITANA, "[]");
  const auto p = Read(ImmoFile::Parimo, ImmoIndex::Parimo, "01");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->COMPTA, "N");
  // Left without a save, the next program asks again.
  immo->OuvImmo();
  RecordFileService().VideFichier(Data().NF(ImmoFile::Parimo));
  KyBa().Tuer(Data().NBa(ImmoIndex::Parimo));
  scripted->Key(kUp);
  Run([&] { CallByNameV(immo, "LectParamImmo", {}); });
  EXPECT_EQ(shell->init_appel_prog, 2);
  EXPECT_FALSE(KyImmo::Etat().compta);
  EXPECT_EQ(KyImmo::Etat().exer(1).DateFin, "31/12/2007");
}

// After a company copy the copy's parameters take its code and key; the source is untouched.
TEST_F(KyImmoTest, CopiedCompanyParametersTakeTheNewCode) {
  Parameters("01", "[Section]", "O");
  RecordFileService().FermeTout();
  fs::create_directories(dir / "02");
  for (const auto& f : fs::directory_iterator(dir / "01")) {
    fs::copy_file(f.path(), dir / "02" / ("02" + f.path().filename().string().substr(2)));
  }
  const std::string source = Bytes(dir / "01" / "01Parimo.Dat");
  kd.Cp() = "02";
  kd.DirEnt() = (dir / "02").string() + "/";
  CallByNameV(immo, "ModifEntParam", {Value(std::string("02"))});
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().Lect(Data().NBa(ImmoIndex::Parimo), "02", e, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(e, 1);
  KyBa().Lect(Data().NBa(ImmoIndex::Parimo), "01", e, status);
  EXPECT_NE(status, 0);
  Data().Lire(ImmoFile::Parimo, 1);
  // The last exercise opened, blank: none yet.
  EXPECT_EQ(Data().RecordOf(ImmoFile::Parimo), "02" + Fit("[Section]", 100) + "O" + "   ");
  EXPECT_EQ(RecordFileService().NbEnr(Data().NF(ImmoFile::Parimo)), 1);
  RecordFileService().FermeTout();
  EXPECT_EQ(Bytes(dir / "01" / "01Parimo.Dat"), source);
  EXPECT_NE(kd.MarqueRecons(), "O");

  // A copy without parameters is left without them (its parameters screen comes at its first
  // program), never given a record of garbage.
  fs::create_directories(dir / "03");
  kd.Cp() = "03";
  kd.DirEnt() = (dir / "03").string() + "/";
  CallByNameV(immo, "ModifEntParam", {Value(std::string("03"))});
  EXPECT_EQ(RecordFileService().NbEnr(Data().NF(ImmoFile::Parimo)), 0);
}

}  // namespace
}  // namespace ky::testing

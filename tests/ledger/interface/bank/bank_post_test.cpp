// A statement's table posted through the interface buffer and the integration: the entries
// posted, the resume file kept until they are, a refused buffer giving the table back, and a run
// killed at every write of the disk, which never leaves a buffer cut short, after which the next
// start and the integration leave the statement posted exactly once with every kept total made by
// the movements.
#include "ledger/interface/bank/bank_post.h"

#include <filesystem>
#include <fstream>
#include <numeric>

#include "ledger/interface/integration/integ_fixture.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/text_fit.h"
#include "support/cg_buffer_state.h"
#include "support/cg_movement_totals.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class BankPostTest : public IntegTest {
 protected:
  void SetUp() override {
    IntegTest::SetUp();
    for (const char* a : {"627810", "445710", "706000"}) Account(a, false);
    Journal("IBQ1");
    Column("IBQ1", " D", false);
    p_.CBQ = "BQ1   ";
    p_.NCBQ = "512";
  }

  // A receipt with VAT, a payment, a card remittance with its commission.
  static std::vector<LigneBQ> Table() {
    std::vector<LigneBQ> t(3);
    t[0] = {"05/03/2024", "", "", {"HONORAIRES DUPONT"}, 12000, 0, "706000", "", 2000, "445710", 1};
    t[1] = {"07/03/2024", "08/03/2024", "", {"CB FOURNITURES"}, 0, 4550, "60100000", "", 0, "", 2};
    t[2] = {
        "09/03/2024", "", "", {"REMISE CB", "BT 1000,00 COM 12,50"}, 98750, 0, "41100002", "", 0,
        "",           3};
    return t;
  }
  // Bank account 512: debit and credit kept, in cents.
  std::pair<std::int64_t, std::int64_t> Banque() {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(D().NBa(CgIndex::Pc), Fit("512", 10), e, st);
    if (st != 0) return {-1, -1};
    const std::string r = Stored(CgFile::Pc, e);
    return {std::llround(KyNbCh::CVD(CgPlace::TOTDPC.Of(r)) * 100),
            std::llround(KyNbCh::CVD(CgPlace::TOTCPC.Of(r)) * 100)};
  }
  ResultatBanque Poste(const std::vector<LigneBQ>& t) {
    UpdateNotices notices;
    IntegSuivi none;
    return IntegreTable(D(), p_, "IBQ1", t, none);
  }
  // Posted exactly once: 8 movements (3 + 2 + 3), the bank's totals those of the statement.
  void PosteUneFois() {
    EXPECT_EQ(Movements("IBQ1").size(), 8u);
    EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{12000 + 98750, 4550}));
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    LedgerAgrees();
  }
  ParamsBanque p_;
};

TEST_F(BankPostTest, TablePosteeEtFichierDeRepriseEfface) {
  const ResultatBanque r = Poste(Table());
  ASSERT_EQ(r.etat, ResultatBanque::Integre)
      << r.message << " " << r.integration.detail << " "
      << (r.integration.verification.erreurs.empty()
              ? ""
              : r.integration.verification.erreurs[0].Texte());
  PosteUneFois();
  EXPECT_FALSE(fs::exists(CheminMemNoCpt()));
  EXPECT_FALSE(fs::exists(CheminMemNoCptEnCours()));
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_EQ(RepriseBanque(), EtatBanque::Libre);
  // The fees and the VAT on their accounts, each movement on its side.
  std::map<std::string, std::string> vu;
  for (std::int32_t e : Movements("IBQ1")) {
    const Posted m = Read(e);
    vu[Trim(m.account) + " " + m.sense] += std::to_string(std::llround(m.amount * 100)) + ";";
  }
  EXPECT_EQ(vu, (std::map<std::string, std::string>{{"706000 C", "10000;"},
                                                    {"445710 C", "2000;"},
                                                    {"512 D", "12000;98750;"},
                                                    {"60100000 D", "4550;"},
                                                    {"512 C", "4550;"},
                                                    {"41100002 C", "100000;"},
                                                    {"627810 D", "1250;"}}));
}

// The mark of a date taken from the label is a line of the grid only: the movements posted carry
// the statement's label lines, never the mark.
TEST_F(BankPostTest, LaMarqueDUneDateTireeDuLibelleNEstPasPostee) {
  std::vector<LigneBQ> t = Table();
  t[1].libelles = {"CB FOURNITURES", MarqueDateLibelleBQ("09/03/2024")};
  t[2].libelles.push_back(MarqueDateLibelleBQ("10/03/2024"));
  const ResultatBanque r = Poste(t);
  ASSERT_EQ(r.etat, ResultatBanque::Integre) << r.message;
  PosteUneFois();
  std::map<std::string, std::string> libelles;  // account and sense: the label lines
  for (std::int32_t e : Movements("IBQ1")) {
    const Posted m = Read(e);
    D().Lire(CgFile::Ecrit, e);
    libelles[Trim(m.account) + " " + m.sense] = ListeLibEcr(D());
  }
  EXPECT_EQ(libelles.at("60100000 D"), "[CB FOURNITURES]");
  EXPECT_EQ(libelles.at("512 C"), "[CB FOURNITURES]");
  EXPECT_EQ(libelles.at("41100002 C"), libelles.at("627810 D"));
  for (const auto& [compte, l] : libelles) {
    EXPECT_EQ(l.find("Date Relev\xE9"), std::string::npos) << compte << " " << l;
  }
}

// A statement stopped after its integration removed the buffer but before it removed its
// table, then another program stopped while it wrote its own buffer under the common temporary
// name: the statement is posted, its table is not handed back to be posted again.
TEST_F(BankPostTest, UnTamponProvisoireDUnAutreProgrammeNeRendPasLaTable) {
  ASSERT_EQ(Poste(Table()).etat, ResultatBanque::Integre);
  EcritMemNoCpt(Table());
  fs::rename(CheminMemNoCpt(), CheminMemNoCptEnCours());
  {  // the other program's buffer, cut before its end
    std::ofstream autre(CheminTampCGProvisoire(), std::ios::binary);
    autre << std::string(40, 'X');
  }
  EXPECT_EQ(RepriseBanque(), EtatBanque::Libre);
  EXPECT_FALSE(fs::exists(CheminMemNoCptEnCours()));
  EXPECT_FALSE(fs::exists(CheminMemNoCpt()));
  PosteUneFois();
}

TEST_F(BankPostTest, BufferRefuseRendLaTable) {
  std::vector<LigneBQ> t = Table();
  t[1].compte = "411";  // a title account: the integration refuses the whole buffer
  const ResultatBanque r = Poste(t);
  EXPECT_EQ(r.etat, ResultatBanque::Refuse);
  EXPECT_TRUE(Movements("IBQ1").empty());
  EXPECT_EQ(Banque(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_FALSE(fs::exists(CheminMemNoCptEnCours()));
  std::vector<LigneBQ> lu;
  std::string defaut;
  ASSERT_TRUE(LitMemNoCpt(lu, defaut)) << defaut;
  ASSERT_EQ(lu.size(), 3u);
  EXPECT_EQ(lu[1].compte, "411");
  // Corrected, it goes through.
  lu[1].compte = "60100000";
  ASSERT_EQ(Poste(lu).etat, ResultatBanque::Integre);
  PosteUneFois();
}

// A statement line dated outside the exercise or in its closed part: the whole statement is
// refused before anything is posted, its lines named, the table given back.
TEST_F(BankPostTest, DatesHorsExerciceOuClotureesRefusentLeReleve) {
  ExerciceClos2025();
  std::vector<LigneBQ> t = Table();
  for (LigneBQ& l : t) l.date = "15/06/2025";
  t[1].dateVal.clear();
  for (const DateExercice& c : kDatesExercice) {
    if (*c.message == '\0') continue;  // posted below
    SCOPED_TRACE(c.date);
    std::vector<LigneBQ> x = t;
    x[1].date = c.date;  // the payment: its two movements
    // The ledger's files, the statement's table apart (it is given back).
    const auto grand = [&] {
      std::map<std::string, std::string> f = DataFiles();
      f.erase("01MemNoCpt.Dat");
      return f;
    };
    const std::map<std::string, std::string> avant = grand();
    const ResultatBanque r = Poste(x);
    EXPECT_EQ(r.etat, ResultatBanque::Refuse);
    const std::vector<IntegErreur>& erreurs = r.integration.verification.erreurs;
    ASSERT_EQ(erreurs.size(), 2u) << r.message;
    for (const IntegErreur& e : erreurs) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.valeur, c.date);
      EXPECT_NE(e.ligne, 0);
    }
    EXPECT_TRUE(Movements("IBQ1").empty());
    EXPECT_TRUE(grand() == avant);
    std::vector<LigneBQ> lu;
    std::string defaut;
    ASSERT_TRUE(LitMemNoCpt(lu, defaut)) << defaut;
    ASSERT_EQ(lu.size(), 3u);
    EXPECT_EQ(lu[1].date, c.date);
  }
  std::vector<LigneBQ> x = t;
  x[1].date = "01/04/2025";  // the first day open
  ASSERT_EQ(Poste(x).etat, ResultatBanque::Integre);
  PosteUneFois();
}

TEST_F(BankPostTest, LignesIncompletesOuTamponEnAttente) {
  std::vector<LigneBQ> t = Table();
  t[0].compte.clear();
  EXPECT_EQ(Poste(t).etat, ResultatBanque::Bloque);
  t = Table();
  t[2].date = "//";
  EXPECT_EQ(Poste(t).etat, ResultatBanque::Bloque);
  EXPECT_FALSE(fs::exists(CheminMemNoCpt()));
  // Another program's buffer waits for its integration: nothing is written over it.
  L l;
  const std::string autre = Buffer({Movement(l), EndLine()});
  const std::string avant = ReadAll(autre);
  EXPECT_EQ(RepriseBanque(), EtatBanque::AIntegrer);
  EXPECT_EQ(Poste(Table()).etat, ResultatBanque::Bloque);
  EXPECT_EQ(ReadAll(autre), avant);
  EXPECT_TRUE(Movements("IBQ1").empty());
}

TEST_F(BankPostTest, TueeAChaqueEcriturePuisReprise) {
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/template";
  fs::copy(company, copy, fs::copy_options::recursive);
  auto fresh = [&] {
    rf_.FermeTout();
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
    fs::remove(dir_ + "/01Recons.txt");
    fs::remove(CheminTraceInteg());
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    D().DeclareFichiersCg();
  };
  const std::vector<LigneBQ> table = Table();
  const auto poste = [&] {
    D().DeclareFichiersCg();
    Poste(table);
  };
  // The writes of a whole run; stopped at every one of a short run, at the shared sampler's
  // points of a longer one.
  fresh();
  const int ecritures = WritesOfAWholeRun(poste);
  int tuees = 0;
  for (const int k : KillPointsFrom1(ecritures, 1)) {
    SCOPED_TRACE("stopped at write " + std::to_string(k) + " of " + std::to_string(ecritures));
    fresh();
    if (RunStoppedAtWrite(k, poste)) continue;  // it ended a write or two before the count
    ++tuees;
    // The buffer is written under a name of its own: none, or the whole one, is ever seen.
    EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
    // The next start.
    D().DeclareFichiersCg();
    switch (RepriseBanque()) {
      case EtatBanque::AIntegrer: {
        // The integration program goes on where the run stopped, or posts the buffer whole.
        const IntegInterrompue i = LitTraceInteg();
        IntegParams ip;
        if (i.interrompue) {
          ASSERT_GT(i.reprise, 0) << i.Message();
          ip.reprise = i.reprise;
        }
        UpdateNotices notices;
        IntegSuivi none;
        const IntegResultat r = IntegreTamp(D(), CheminTampCG(), ip, none);
        ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
        ASSERT_EQ(RepriseBanque(), EtatBanque::Libre);
        break;
      }
      case EtatBanque::TableRendue:
      case EtatBanque::Libre: {
        if (Movements("IBQ1").size() == 8u) break;  // stopped once all was done
        EXPECT_TRUE(Movements("IBQ1").empty());
        EXPECT_EQ(EcartsAuxMouvements(D()), "");
        std::vector<LigneBQ> lu;
        std::string defaut;
        if (fs::exists(CheminMemNoCpt())) {
          ASSERT_TRUE(LitMemNoCpt(lu, defaut)) << defaut;
          for (LigneBQ& l : lu) l.ligneFichier = 0;
          std::vector<LigneBQ> attendu = table;
          for (LigneBQ& l : attendu) {
            l.ligneFichier = 0;
            l.nomCompte.clear();
          }
          EXPECT_EQ(lu, attendu);
        } else {
          lu = table;  // stopped before the table was kept: the statement is read again
        }
        ASSERT_EQ(Poste(lu).etat, ResultatBanque::Integre);
        break;
      }
    }
    PosteUneFois();
    EXPECT_FALSE(fs::exists(CheminTampCG()));
    EXPECT_FALSE(fs::exists(CheminMemNoCptEnCours()));
    EXPECT_FALSE(fs::exists(CheminMemNoCpt()));
    EXPECT_FALSE(fs::exists(CheminTampBanque()));
  }
  fresh();
  EXPECT_TRUE(RunStoppedAtWrite(ecritures + 1, poste));
  EXPECT_GT(tuees, 20);
}

// Killed at points of its run, then the whole data folder moved to another place before the next
// start: there the integration goes on where its trace says it stopped (or the statement is
// posted again when nothing of it was), and the statement is posted exactly once.
TEST_F(BankPostTest, TueePuisDossierDeDonneesDeplaceRepriseDansSonNouveauLieu) {
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/template";
  const std::string ailleurs = dir_ + "-ailleurs";
  fs::copy(company, copy, fs::copy_options::recursive);
  const auto ouvre = [&](const std::string& data) {
    rf_.FermeTout();
    KyDec kd;
    kd.DirFich() = data + "/";
    kd.DirEnt() = data + "/01/";
    D().DeclareFichiersCg();
  };
  auto fresh = [&] {
    rf_.FermeTout();
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
    fs::remove(dir_ + "/01Recons.txt");
    fs::remove(CheminTraceInteg());
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    D().DeclareFichiersCg();
  };
  const std::vector<LigneBQ> table = Table();
  const auto poste = [&] {
    D().DeclareFichiersCg();
    Poste(table);
  };
  fresh();
  const int ecritures = WritesOfAWholeRun(poste);
  int reprises = 0;
  for (const int k : KillPointsFrom1(ecritures, 4, {}, 16)) {
    SCOPED_TRACE("stopped at write " + std::to_string(k) + " of " + std::to_string(ecritures));
    fresh();
    if (RunStoppedAtWrite(k, poste)) continue;
    rf_.FermeTout();
    fs::remove_all(ailleurs);
    fs::rename(dir_, ailleurs);
    ouvre(ailleurs);
    if (RepriseBanque() == EtatBanque::AIntegrer) {
      const IntegInterrompue i = LitTraceInteg();
      IntegParams ip;
      if (i.interrompue) {
        EXPECT_EQ(i.refus, "");
        EXPECT_GT(i.reprise, 0) << i.Message();
        ip.reprise = i.reprise;
        reprises += i.reprise > 1 ? 1 : 0;
      }
      UpdateNotices notices;
      IntegSuivi none;
      const IntegResultat r = IntegreTamp(D(), CheminTampCG(), ip, none);
      EXPECT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
    } else if (Movements("IBQ1").empty()) {
      std::vector<LigneBQ> lu = table;
      std::string defaut;
      if (fs::exists(CheminMemNoCpt())) {
        EXPECT_TRUE(LitMemNoCpt(lu, defaut)) << defaut;
      }
      EXPECT_EQ(Poste(lu).etat, ResultatBanque::Integre);
    }
    PosteUneFois();
    EXPECT_FALSE(fs::exists(CheminTampCG()));
    rf_.FermeTout();
    fs::rename(ailleurs, dir_);
    ouvre(dir_);
  }
  EXPECT_GT(reprises, 0) << "no kill left lines to resume";
}

// The table kept on disk gives its lines back byte for byte, a line changed in place among the
// others; the resume file written from it a block at a time is the text of the same table in
// memory, and it posts the same entries.
TEST_F(BankPostTest, TableSurDisqueRelueEcriteEtPostee) {
  std::vector<LigneBQ> memoire = Table();
  TableBQ disque;
  disque.Prend(memoire);
  ASSERT_EQ(disque.Nombre(), 3);
  for (std::int32_t n = 1; n <= 3; ++n) EXPECT_EQ(disque.Ligne(n), memoire[n - 1]) << n;
  EXPECT_EQ(disque.Ligne(0), LigneBQ{});
  EXPECT_EQ(disque.Ligne(4), LigneBQ{});

  LigneBQ change = memoire[1];
  change.compte = "606100";
  change.libelles = {"", "CB FOURNITURES \xE9t\xE9", ""};
  disque.Remplace(2, change);
  memoire[1] = change;
  for (std::int32_t n = 1; n <= 3; ++n) EXPECT_EQ(disque.Ligne(n), memoire[n - 1]) << n;
  EcritMemNoCpt(LignesBQ::De(disque));
  std::ifstream in(CheminMemNoCpt(), std::ios::binary);
  const std::string ecrit{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(ecrit, TexteMemNoCpt(memoire));
  fs::remove(CheminMemNoCpt());

  disque.Prend(Table());
  const ResultatBanque r = [&] {
    UpdateNotices notices;
    IntegSuivi none;
    return IntegreTable(D(), p_, "IBQ1", LignesBQ::De(disque), none);
  }();
  ASSERT_EQ(r.etat, ResultatBanque::Integre) << r.message;
  PosteUneFois();
  EXPECT_FALSE(fs::exists(CheminMemNoCpt()));
}

// The rules and the cut of the labels run on the table on disk a block at a time give the lines
// the same passes give the table in memory, whatever the block's edges.
TEST(TableBQDisque, ParBlocsCommeEnMemoire) {
  BanqueContexte c;
  c.banque.NCBQ = "512";
  c.banque.CalTvaBQ = false;
  RegleBQ r;
  r.NoEBQ = "0010";
  r.MotsEIB = "FOURNITURES";
  r.NCEIB = "606100";
  c.regles.push_back(r);
  c.compte = [](const std::string& no) {
    return no == "606100" ? CompteBQ{true, "Achats", ""} : CompteBQ{};
  };
  const std::string l40(40, 'A'), l41 = std::string(38, 'B') + " CX";
  std::vector<LigneBQ> memoire;
  for (int i = 0; i < 5; ++i) {
    LigneBQ l;
    l.date = "0" + std::to_string(i + 1) + "/03/2024";
    l.debit = 100 * (i + 1);
    memoire.push_back(l);
  }
  memoire[0].libelles = {"CB FOURNITURES BUREAU"};
  memoire[1].libelles = {l40, l41};
  memoire[2].libelles = {};
  memoire[3].libelles = {""};
  memoire[4].libelles = {l41 + "Z", "FOURNITURES"};
  for (const std::size_t bloc : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{9}}) {
    SCOPED_TRACE(bloc);
    TableBQ disque;
    disque.Prend(memoire);
    std::vector<std::size_t> tailles;
    disque.ParBlocs(
        [&](std::vector<LigneBQ>& b) {
          tailles.push_back(b.size());
          MotsClesLignes(c, b);
        },
        bloc);
    EXPECT_EQ(std::accumulate(tailles.begin(), tailles.end(), std::size_t{0}), 5u);
    EXPECT_EQ(tailles.size(), (5 + bloc - 1) / bloc);
    std::vector<LigneBQ> attendu = memoire;
    MotsClesLignes(c, attendu);
    const LibellesCoupesBQ coupes = CoupeLibellesBQ(disque);
    const LibellesCoupesBQ coupesAttendus = CoupeLibellesBQ(attendu);
    EXPECT_EQ(coupes.nombre, coupesAttendus.nombre);
    EXPECT_EQ(coupes.premier, coupesAttendus.premier);
    EXPECT_EQ(coupes.nombre, 2u);
    ASSERT_EQ(disque.Nombre(), 5);
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(disque.Ligne(n), attendu[n - 1]) << n;
  }
}

// The resume file of a long statement is read back by bounded blocks, its lines cut anywhere
// between two reads; a line refused far in the file, or a read that fails, is said as before.
TEST_F(BankPostTest, LongFichierDeRepriseReluParBlocs) {
  std::vector<LigneBQ> t;
  for (int i = 0; i < 4000; ++i) {
    LigneBQ l = Table()[static_cast<std::size_t>(i % 3)];
    l.libelles.push_back("OPERATION " + std::to_string(i) +
                         std::string(static_cast<std::size_t>(i % 37), 'x'));
    l.ligneFichier = 0;
    t.push_back(l);
  }
  EcritMemNoCpt(t);
  const auto taille = static_cast<std::size_t>(fs::file_size(CheminMemNoCpt()));
  ASSERT_GT(taille, std::size_t{3} << 16);
  for (const std::size_t parLecture : {std::size_t{0}, std::size_t{7}, std::size_t{4093}}) {
    SCOPED_TRACE(parLecture);
    ScopedFiles files;
    files->ShortReads(parLecture);
    std::vector<LigneBQ> lu;
    std::string defaut;
    ASSERT_TRUE(LitMemNoCpt(lu, defaut)) << defaut;
    EXPECT_EQ(lu, t);
  }
  // A line refused at the end of the file names its number; the table given stays as it was.
  {
    std::ofstream f(CheminMemNoCpt(), std::ios::binary | std::ios::app);
    f << "[pas une ligne]\r\n";
  }
  std::vector<LigneBQ> lu(1);
  std::string defaut;
  EXPECT_FALSE(LitMemNoCpt(lu, defaut));
  EXPECT_EQ(defaut, "Ligne No 4001 - Ligne Illisible");
  EXPECT_EQ(lu.size(), 1u);
  // A read that fails is what is said (as for a file that cannot be read at all).
  ScopedFiles files;
  files->FailRead(3, "MemNoCpt");
  EXPECT_FALSE(LitMemNoCpt(lu, defaut));
  EXPECT_EQ(defaut, "Fichier de Reprise Absent");
  EXPECT_EQ(lu.size(), 1u);
}

}  // namespace
}  // namespace ky::testing

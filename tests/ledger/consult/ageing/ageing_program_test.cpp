// The three ageing programs as the user runs them on the in-memory screen: the change of a due
// date (screen, stored bytes, indexes and the ledger checks after it, the schedule before and
// after), the due-date schedule and the analysis by date printed on the PDF pseudo-printer and
// read back.
#include <fstream>
#include <iterator>

#include "ledger/consult/ageing/ageing_fixture.h"
#include "ledger/consult/checks/checks.h"

namespace ky::testing {
namespace {

class AgeingProgram : public AgeingTest {
 protected:
  // Every file of the company, by name, as it is on the disk.
  std::map<std::string, std::string> Files() {
    RecordFileService().SynchroDisque();
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()))) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      r[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return r;
  }
  // The due part of the schedule of the account at 15/03/2024: the net amounts of its lines.
  std::vector<double> Due(const std::string& account, bool echue) {
    struct Net : SortieEch {
      void Ligne(CgData&, const LigneEch& l) override { v.push_back(l.Net()); }
      std::vector<double> v;
    } s;
    Take(account);
    EcheancierCompte(Data(), echue, Day("01/01/2024"), Day("31/12/2024"), Day("15/03/2024"), false,
                     s);
    return s.v;
  }
  void RunModEV() {
    Start();
    ModEV(Data());
    EXPECT_FALSE(scripted->ran_out) << Dump();
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  }
};

TEST_F(AgeingProgram, ModEVRewritesOnlyTheDueDate) {
  Account("411A", true);
  Account("706", false);
  Post({"411A", "VT", "01/03/2024", "10/03/2024", "D", 120});
  const std::int32_t e2 =
      Post({"706", "VT", "01/03/2024", "10/03/2024", "C", 120, "FAC", "", "", "", "  ", true});
  const std::int32_t e1 = 1;
  EXPECT_EQ(Due("411A", true), std::vector<double>{120});
  const auto before = Files();

  // Order 1, movement 1: the up arrow on the date goes back to the movement number, the order
  // number kept; movement 2 is chosen there and gets the new date.
  Field("VT");
  Field("1");
  Field("1");
  scripted->Key(kUp);
  Field("2");
  Field("20032024");
  Field("");
  RunModEV();
  auto after = Files();
  const std::string ecrit = "01Ecrit.Dat";
  for (const auto& [name, bytes] : before) {
    if (name != ecrit) {
      EXPECT_EQ(after[name], bytes) << name;
    }
  }
  std::string expected = before.at(ecrit);
  expected.replace(static_cast<std::size_t>(e2 - 1) * 128 + 34, 3, dates::Pack(Day("20/03/2024")));
  EXPECT_EQ(after.at(ecrit), expected);
  EXPECT_FALSE(fs::exists(dir / "01Recons.txt")) << "the mark of the update is cleared";
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  EXPECT_EQ(VerifieEcritures(Data(), true).fault, "");
  EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");

  // The customer's movement moves from the due part of the schedule to the commitment part.
  Field("VT");
  Field("1");
  Field("1");
  Field("20032024");
  Field("");
  RunModEV();
  EXPECT_EQ(Due("411A", true), std::vector<double>{});
  EXPECT_EQ(Due("411A", false), std::vector<double>{120});
  EXPECT_EQ(VerifieEcritures(Data(), true).fault, "");
  EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  Data().Lire(CgFile::Ecrit, e1);
  EXPECT_EQ(DateService().DateStockTexte(Data().buf.DATEVM), "20/03/2024");

  // An emptied date stores the empty date; the journal's code may be typed in small letters.
  Field("vt");
  Field("1");
  Field("1");
  Field("");
  Field("");
  RunModEV();
  Data().Lire(CgFile::Ecrit, e1);
  EXPECT_EQ(Data().buf.DATEVM, "   ");
  EXPECT_EQ(Due("411A", true), std::vector<double>{120}) << "placed by its own date again";
}

// The change saved, the fresh screen says which movement took which date.
TEST_F(AgeingProgram, ModEVSaysWhatItSaved) {
  Account("411A", true);
  Post({"411A", "VT", "01/03/2024", "10/03/2024", "D", 120});
  struct Case {
    const char* date;
    const char* said;
  };
  const Case cases[] = {
      {"20032024",
       "Mouvement 1 de l'Ecriture 1 du Journal VT Enregistr\xE9 : Ech\xE9"
       "ance/Valeur 20/03/2024"},
      {"",
       "Mouvement 1 de l'Ecriture 1 du Journal VT Enregistr\xE9 : Ech\xE9"
       "ance/Valeur Aucune"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Field("VT");
    Field("1");
    Field("1");
    Field(c.date);
    watching->watch = c.said;
    watching->seen = false;
    Field("");
    RunModEV();
    EXPECT_TRUE(watching->seen) << Dump();
  }
}

TEST_F(AgeingProgram, ModEVRefusesNumbersThatNameNoMovement) {
  Account("411A", true);
  Post({"411A", "VT", "01/03/2024", "10/03/2024", "D", 120});
  const auto before = Files();
  const struct {
    const char* field;  // typed in the order field, then in the movement field
    const char* order;
    const char* mvt;
    const char* message;
  } cases[] = {
      {"order 0", "0", "1", "Numéro d'Ordre de l'Ecriture de 1 à 16777215"},
      {"order not a number", "1x", "1", "Numéro d'Ordre de l'Ecriture de 1 à 16777215"},
      {"movement 0", "1", "0", "Numéro d'Ordre du Mouvement de 1 à 65535"},
      {"movement too high", "1", "70000", "Numéro d'Ordre du Mouvement de 1 à 65535"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.field);
    watching->watch = Utf8ToCp1252(k.message);
    watching->seen = false;
    Field("VT");
    Field(k.order);
    if (std::string(k.order) != "1") Field("1");
    Field(k.mvt);
    if (std::string(k.mvt) != "1") Field("1");
    // Order 1 movement 1 was reached: leave it with the up arrows, then end.
    scripted->Key(kPgUp);
    Field("");
    RunModEV();
    EXPECT_TRUE(watching->seen);
  }
  // A journal that does not exist is refused at once, saying so, before any number is asked.
  watching->watch = "Journal ZZ Inconnu (Raccourci JA) - Curseur";
  watching->seen = false;
  Field("ZZ");
  Field("");
  RunModEV();
  EXPECT_TRUE(watching->seen) << Dump();
  // A journal, order and movement that name no movement: said, back to the journal, nothing
  // written.
  watching->watch = "Aucun Mouvement 1 dans l'Ecriture 9 du Journal VT";
  watching->seen = false;
  Field("VT");
  Field("9");
  Field("1");
  Field("BQ");
  Field("1");
  Field("1");
  Field("");
  RunModEV();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

TEST_F(AgeingProgram, ScheduleReport) {
  Account("411A", true);
  Account("411B", true);
  Account("411C", true);  // only lettered movements: nothing printed
  Account("512", false);
  Data().Blank(CgFile::Compc);
  Data().buf.NCCOMPC = Fit("411A", 10);
  Data().buf.TEXTECOMPC = "compta@client-a.fr\n";
  Data().Cree(CgFile::Compc);
  Post({"411A", "VT", "01/03/2024", "10/03/2024", "D", 1200, "FAC", "", "", "F001"});
  Post({"411A", "VT", "05/03/2024", "15/03/2024", "D", 300, "FAC", "", "", "F002"});
  Post({"411A", "BQ", "12/03/2024", "12/03/2024", "C", 294, "REG"});
  Post({"411A", "BQ", "12/03/2024", "12/03/2024", "C", 6, "ESC", "", "", "", "  ", true});
  Post({"411A", "VT", "20/03/2024", "30/04/2024", "D", 50, "FAC", "", "", "F003"});
  Post({"411B", "VT", "20/03/2024", "30/04/2024", "D", 80, "AV"});
  Post({"411C", "VT", "01/03/2024", "", "D", 10, "FAC", "02/03/2024"});
  Ranges({{"411", "411", "C"}});
  Field("01012024");
  Field("31122024");
  scripted->Key(kEnter);  // lettered movements: no
  Field("15032024");
  scripted->Key(kEnter);  // O.K
  Printer();
  Start();
  try {
    EdtEch(Data());
  } catch (const Ended&) {
    FAIL() << anomaly->message;
  }
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(kd.NCE(), "EDITION DE L'ECHEANCIER");
  const std::vector<std::string> lines = PdfLines();
  // Each line: date, journal order-movement, nature and pieces, due date, gross, discount, net.
  ExpectBlock(lines, {
                         "EDITIONDEL'ECHEANCIERAU15/03/2024",
                         "Entreprise:01-",
                         "411ACompte411A",
                         "AdresseE-Mail:compta@client-a.fr",
                         "DATEJALORDREDOC&PIECESECHEANCEBRUTTTCESCOMPTENETTTC",
                         "01/03/24VT1-1FACF00110/03/241200.001200.00",
                         "05/03/24VT2-1FACF00215/03/24300.00300.00",
                         "12/03/24BQ1-1REG12/03/24-294.00-6.00-300.00",
                         "Totaléchéance1206.00-6.001200.00"_cp,
                         "20/03/24VT3-1FACF00330/04/2450.0050.00",
                         "TOTALENGAGEMENT1256.00-6.001250.00",
                         "411BCompte411B",
                         "AdresseE-Mail:****Commentaireinexistant****",
                         "DATEJALORDREDOC&PIECESECHEANCEBRUTTTCESCOMPTENETTTC",
                         "20/03/24VT4-1AV30/04/2480.0080.00",
                         "TOTALENGAGEMENT80.000.0080.00",
                         "TotalGénéralEchéance1200.00"_cp,
                         "TotalGénéralEngagement1330.00"_cp,
                     });
  EXPECT_EQ(::testing::PrintToString(lines).find("411C"), std::string::npos);
}

TEST_F(AgeingProgram, AnalysisReport) {
  Account("411A", true);
  Account("411B", true);
  Account("512", false);
  Post({"411A", "VT", "15/02/2024", "15/02/2024", "D", 500, "FAC", "", "", "F000"});
  Post({"411A", "VT", "10/03/2024", "10/04/2024", "D", 1200, "FAC", "", "", "F001"});
  Post({"411A", "BQ", "12/03/2024", "", "C", 294, "REG"});
  Post({"411A", "BQ", "12/03/2024", "", "C", 6, "ESC", "", "", "", "  ", true});
  Post({"411A", "VT", "20/03/2024", "20/07/2024", "D", 50, "FAC", "", "", "F003"});
  Post({"411A", "VT", "05/03/2024", "", "D", 100, "FAC", "", "20/03/2024", "F004"});
  Post({"411A", "BQ", "18/03/2024", "", "C", 40, "REG", "", "20/03/2024"});
  Post({"411B", "VT", "01/05/2024", "15/05/2024", "D", 80, "AV"});
  Post({"512", "BQ", "12/03/2024", "", "D", 294, "REG"});
  kd.Dat() = "15/03/2024";
  Ranges({{"411", "411", "C"}, {"512", "512", "C"}});
  Field("01012024");
  Field("30062024");
  scripted->Key(kEnter);  // lettered movements: no
  scripted->Key(kEnter);  // detail: yes
  scripted->Key(kEnter);  // by due date
  Field("01032024");
  scripted->Type("O");    // running balances
  scripted->Key(kEnter);  // column 1 proposed: 31/03/2024
  scripted->Key(kEnter);  // column 2 proposed at the same gap: 30/04/2024
  scripted->Key(kEnter);  // column 3: 31/05/2024, the last one with the detail
  scripted->Key(kEnter);  // O.K
  Printer();
  Start();
  try {
    EdtAcd(Data());
  } catch (const Ended&) {
    FAIL() << anomaly->message;
  }
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(kd.NCE(), "ANALYSE DES COMPTES PAR DATE");
  // Columns: before 01/03, March, April, May, after. The payment and its discount make one
  // line; the two partially lettered movements one line at the date of the last; the running
  // balance skips the empty May.
  ExpectBlock(PdfLines(), {
                              "ANALYSEDESCOMPTESPARDATEDU01/01/2024AU30/06/2024",
                              "Entreprise:01-",
                              "LibellédeL'EcritureDateRéfMontantsParDates"_cp,
                              "AntérieurDu01/03/24Du01/04/24Du01/05/24Postérieur"_cp,
                              "Au31/03/24Au30/04/24Au31/05/24SoldeduCpt",
                              "Libelle411AVT1FACF00015/02/24500.00",
                              "Libelle411AVT2FAC10/03F00110/04/241200.00",
                              "Libelle411ABQ1REG12/03/24-300.00",
                              "Libelle411AVT3FAC20/03F00320/07/2450.00",
                              "LETTRAGEPARTIELDU05/03/24AU18/03/2418/03/2460.00",
                              "411ACompte411A500.00-240.001200.0050.00",
                              "SoldeCumulé260.001460.001510.00"_cp,
                              "Libelle411BVT5AV01/0515/05/2480.00",
                              "411BCompte411B80.00",
                              "SoldeCumulé80.0080.00"_cp,
                              "De411à411500.00-240.001200.0080.0050.00"_cp,
                              "SoldeCumulé260.001460.001540.001590.00"_cp,
                              "Libelle512BQ3REG12/03/24294.00",
                              "512Compte512294.00",
                              "SoldeCumulé294.00294.00"_cp,
                              "De512à5120.00294.000.000.000.00"_cp,
                              "SoldeCumulé294.00294.00"_cp,
                              "TOTALGENERAL500.0054.001200.0080.0050.00",
                              "SoldeCumulé554.001754.001834.001884.00"_cp,
                          });
}

// The moves back and the refusals of the analysis's options: each script ends on the three
// date columns of March, April and May (or two, when the third is left empty), every key read
// where it was meant for, and a refused column end says why.
struct CasOptionsAcd {
  const char* nom;
  // The keys from the reference date on (the dates, lettered movements and detail answered).
  // A text typed in a field cleared first, then a key; kSans: the key alone; key 0: the text
  // alone (a yes/no field is answered by its letter).
  std::vector<std::pair<std::string, int>> touches;
  const char* dit;                    // shown on the way ("" none)
  const char* ecran;                  // on the options as they are left
  std::vector<std::string> colonnes;  // the two lines of the columns' heads
};

void PrintTo(const CasOptionsAcd& c, std::ostream* os) { *os << c.nom; }

class AgeingAnalysisOptions : public AgeingProgram,
                              public ::testing::WithParamInterface<CasOptionsAcd> {};

constexpr const char* kSans = "\x01";  // the key alone, the field's text kept

const std::vector<std::string> kTroisMois = {"AntérieurDu01/03/24Du01/04/24Du01/05/24Postérieur"_cp,
                                             "Au31/03/24Au30/04/24Au31/05/24SoldeduCpt"};

TEST_P(AgeingAnalysisOptions, EndOnTheColumnsMeant) {
  const CasOptionsAcd& c = GetParam();
  Account("411A", true);
  Post({"411A", "VT", "15/02/2024", "15/02/2024", "D", 500, "FAC", "", "", "F000"});
  kd.Dat() = "15/03/2024";
  Ranges({{"411", "411", "C"}});
  Field("01012024");
  Field("30062024");
  scripted->Key(kEnter);  // lettered movements: no
  scripted->Key(kEnter);  // detail: yes, three columns at most
  for (const auto& [texte, touche] : c.touches) {
    if (texte == kSans) {
      scripted->Key(touche);
    } else if (touche == 0) {
      scripted->Type(texte);
    } else {
      Field(texte, touche);
    }
  }
  Printer();
  watching->watch = c.dit;
  watching->seen = false;
  Start();
  EdtAcd(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_NE(Dump().find(c.ecran), std::string::npos) << Dump();
  if (*c.dit != '\0') {
    EXPECT_TRUE(watching->seen) << c.dit;
  }
  ExpectBlock(PdfLines(), c.colonnes);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AgeingAnalysisOptions,
    ::testing::Values(
        CasOptionsAcd{"every proposal taken",
                      {{"E", kEnter},
                       {"01032024", kEnter},
                       {"O", 0},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter}},
                      "",
                      "MOUVEMENTS LETTRES             NON",
                      kTroisMois},
        CasOptionsAcd{"up from the reference date goes back to the lettered movements",
                      {{kSans, kUp},
                       {"O", 0},
                       {kSans, kEnter},
                       {"E", kEnter},
                       {"01032024", kEnter},
                       {"O", 0},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter}},
                      "",
                      "MOUVEMENTS LETTRES             OUI",
                      kTroisMois},
        CasOptionsAcd{"up from the second column goes back to the first",
                      {{"E", kEnter},
                       {"01032024", kEnter},
                       {"O", 0},
                       {kSans, kEnter},
                       {kSans, kUp},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter}},
                      "",
                      "01 31/03/2024  02 30/04/2024  03 31/05/2024",
                      kTroisMois},
        CasOptionsAcd{"a column ending before the one before it is asked again",
                      {{"E", kEnter},
                       {"01032024", kEnter},
                       {"O", 0},
                       {kSans, kEnter},
                       {"15032024", kEnter},
                       {"30042024", kEnter},
                       {kSans, kEnter},
                       {kSans, kEnter}},
                      "Fin de Colonne Incorrecte : apr\xE8s 31/03/2024",
                      "01 31/03/2024  02 30/04/2024  03 31/05/2024",
                      kTroisMois},
        CasOptionsAcd{"by movement date a column past the end of the analysis is asked again",
                      {{"D", kEnter},
                       {"01032024", kEnter},
                       {"O", 0},
                       {"31072024", kEnter},
                       {"31032024", kEnter},
                       {"30042024", kEnter},
                       {"31052024", kEnter},
                       {kSans, kEnter}},
                      "Fin de Colonne Incorrecte : au Plus Tard le 30/06/2024",
                      "DATE DE REFERENCE DE L'ANALYSE D",
                      kTroisMois},
        CasOptionsAcd{
            "an empty third column ends the columns at two",
            {{"E", kEnter},
             {"01032024", kEnter},
             {"O", 0},
             {kSans, kEnter},
             {kSans, kEnter},
             {"", kEnter},
             {kSans, kEnter}},
            "",
            "01 31/03/2024  02 30/04/2024  03             04",
            {"AntérieurDu01/03/24Du01/04/24Postérieur"_cp, "Au31/03/24Au30/04/24SoldeduCpt"}}));

// On the smallest terminal, the help of a field never stays cut under the next field's (the
// lettered movements' help ran across the detail's), and the options' summary reads as one text.
TEST_F(AgeingProgram, AnalysisOptionsShowWholeHelpsOnTheSmallestTerminal) {
  auto small = std::make_unique<WatchingScreen>(100, 30);
  watching = small.get();
  Display::Get().Install(std::move(small));
  screen = scripted = watching;
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  Account("411A", true);
  Ranges({{"411", "411", "C"}});
  Field("01012024");
  Field("30062024");
  Field("O");  // lettered movements: the detail's help is drawn on the same line
  Field("O");
  Field("E");
  Start();
  EdtAcd(Data());
  const std::string all = Dump();
  EXPECT_EQ(all.find("NON Pa"), std::string::npos) << all;
  EXPECT_NE(all.find("OUI Orientation Paysage Recommandé"_cp), std::string::npos) << all;
  EXPECT_NE(all.find("Orientation Portrait - Détail Mvts - Nb Max Colonnes 3"_cp),
            std::string::npos)
      << all;
  std::size_t statuses = 0;
  for (std::size_t at = all.find("Curseur"); at != std::string::npos;
       at = all.find("Curseur", at + 1)) {
    ++statuses;
  }
  EXPECT_EQ(statuses, 1u) << all;
}

}  // namespace
}  // namespace ky::testing

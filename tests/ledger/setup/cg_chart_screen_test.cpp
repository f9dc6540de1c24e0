// The chart-of-accounts screen typed on the in-memory screen, then the accounts checked in the
// company's files.
#include "ledger/core/chart/cg_chart_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

// ---- The next free number (F10) --------------------------------------------------------------

struct SuccessorCase {
  const char* name;
  std::vector<std::string> accounts;
  std::string root;
  std::string shown;  // in the field, or the message after it
};

void PrintTo(const SuccessorCase& c, std::ostream* os) { *os << c.name; }

class ChartF10 : public ChartScreenTest, public ::testing::WithParamInterface<SuccessorCase> {};

TEST_P(ChartF10, ProposesTheNextNumberOrSaysWhyNot) {
  const SuccessorCase& c = GetParam();
  for (const std::string& a : c.accounts) Comptes().Account(a, false);
  scripted->Type(c.root);
  scripted->Key(kF10);
  Run();
  EXPECT_TRUE(OnScreen(c.shown)) << Dump();
  EXPECT_TRUE(scripted->ran_out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartF10,
    ::testing::Values(
        SuccessorCase{"AfterTheLastOfTheRoot", {"411", "412", "413", "414", "415"}, "41", "416"},
        SuccessorCase{"NotHeldInsideTheRoot", {"411", "419"}, "41", "420"},
        SuccessorCase{"NoSuccessor", {"999"}, "9", "Pas de Successeur dans ce format"},
        SuccessorCase{"UnknownRoot", {"411"}, "5", "Racine Inconnue"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartScreenTest, F7AndF8WithOneAccountOfTheRootOpenIt) {
  Comptes().Account("4011", false);
  for (const auto& [typed, key] : {std::pair<std::string, int>{"401", kF7}, {"COMPTE", kF8}}) {
    scripted->Type(typed);
    scripted->Key(key);
    watching->watch = "MODIFICATION";
    watching->seen = false;
    Run();
    EXPECT_TRUE(watching->seen) << typed;
    EXPECT_TRUE(OnScreen("COMPTE 4011")) << Dump();
  }
}

// ---- Creation ---------------------------------------------------------------------------------

TEST_F(ChartScreenTest, NewAccountsTakeTheDefaultsOfTheirNumber) {
  // 607000: name, title (NON), VAT code (TN), end of entry (OUI): saved.
  scripted->Type("607000");
  scripted->Key(kEnter);
  Field("ACHATS");
  Enters(3);
  // 401000: the screen starts again with an empty number; the name proposed is the last one.
  scripted->Type("401000");
  scripted->Key(kEnter);
  Field("FOURNISSEURS");
  Enters(3);
  const std::string num = Run({false, true});
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_EQ(num, "401000    ");

  const auto achats = Compte("607000");
  ASSERT_TRUE(achats.has_value());
  EXPECT_EQ(achats->NOMPC, Fit("ACHATS", 40));
  EXPECT_EQ(achats->CPTIT, "N");
  EXPECT_EQ(achats->CodeTva, "TN");
  EXPECT_EQ(achats->SENSCPT, "D");
  EXPECT_EQ(achats->CPTLET, "N");
  EXPECT_EQ(achats->CPTBUD, "O");
  EXPECT_EQ(achats->CPTANA, "N");  // proposed, then forced off: no analytics in this company
  EXPECT_EQ(achats->MVTPC, "N");
  EXPECT_EQ(achats->LETFAITPC, "O");
  EXPECT_EQ(achats->TOTDPC, std::string(8, '\0'));
  EXPECT_EQ(achats->CALESC, Fit("[]", 30));

  const auto fournisseurs = Compte("401000");
  ASSERT_TRUE(fournisseurs.has_value());
  EXPECT_EQ(fournisseurs->NOMPC, Fit("FOURNISSEURS", 40));
  EXPECT_EQ(fournisseurs->SENSCPT, "C");
  EXPECT_EQ(fournisseurs->CPTLET, "O");
  EXPECT_EQ(fournisseurs->DETCLOT, "O");  // a lettered account keeps its detail
  EXPECT_EQ(fournisseurs->CodeTva, "  ");
  // Its keys: name and title flag + number.
  const std::int32_t e = Numero("401000");
  EXPECT_TRUE(Cle(CgIndex::Pca, Fit("FOURNISSEURS", 40), e));
  EXPECT_TRUE(Cle(CgIndex::Pct, "N" + Fit("401000", 10), e));
  EXPECT_EQ(kd.FAide(), "MENU");
  EXPECT_NE(kd.MarqueRecons(), "O");
}

TEST_F(ChartScreenTest, BlankSenseIsRefusedUntilTyped) {
  scripted->Type("512000");
  scripted->Key(kEnter);
  Field("BANQUE");
  scripted->Key(kEnter);  // title: NON
  scripted->Key(kF2);     // VAT code: F2 passes over the fields down to the sense
  scripted->Key(kEnter);  // blank sense: asked again
  Field("X");             // not a sense
  Field("l");             // L
  Enters(4);              // closing detail, counterpart, alert, due date
  Field("");              // cash discount
  Run();
  EXPECT_TRUE(scripted->ran_out);
  const auto banque = Compte("512000");
  ASSERT_TRUE(banque.has_value()) << Dump();
  EXPECT_EQ(banque->SENSCPT, "L");
  EXPECT_EQ(banque->CodeTva, "  ");
}

TEST_F(ChartScreenTest, CashDiscountSettingsAreCheckedAndStoredAsAList) {
  scripted->Type("401100");
  scripted->Key(kEnter);
  Field("DUPONT");
  Enters(2);            // title, VAT code
  scripted->Type("N");  // end of entry: NON (a yes/no field ends on its letter)
  // Lettering and its five options, sense, counterpart, alert (NON: no sense nor amount), due
  // date (none: no days, mode nor day).
  Enters(1 + 5 + 1 + 1 + 1 + 1);
  Field("M,2.555");  // three decimals: asked again
  Field("m,10");
  Run();
  const auto dupont = Compte("401100");
  ASSERT_TRUE(dupont.has_value()) << Dump();
  EXPECT_EQ(dupont->CALESC, Fit("[M,10]", 30));
}

TEST_F(ChartScreenTest, F1OnTheNameStopsAtTheVatCodeWhichSavesAtOnce) {
  scripted->Type("411200");
  scripted->Key(kEnter);
  Field("CLIENT MARTIN", kF1);  // title passed over, VAT code entered
  Field("TR", kF1);             // saved without the other fields
  Run();
  EXPECT_TRUE(scripted->ran_out);
  const auto martin = Compte("411200");
  ASSERT_TRUE(martin.has_value()) << Dump();
  EXPECT_EQ(martin->CodeTva, "TR");
  EXPECT_EQ(martin->CPTIT, "N");
  EXPECT_EQ(martin->SENSCPT, "D");
}

// A value asked again says why on the caret line, while it is typed again.
TEST_F(ChartScreenTest, ARefusedValueSaysWhyWhileItIsAskedAgain) {
  struct Case {
    const char* typed;  // into the VAT code, then into the sense
    const char* why;
  } cases[] = {{"XX", "Code Tva Inconnu : TN, TR ou Rien"}, {"X", "Sens Incorrect : D, C ou L"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    scripted->Type("512000");
    scripted->Key(kEnter);
    Field("BANQUE");
    scripted->Key(kEnter);  // title: NON
    if (std::string(c.typed).size() == 2) {
      Field(c.typed);  // the VAT code refused
    } else {
      scripted->Key(kF2);  // down to the sense
      Field(c.typed);
    }
    watching->watch = c.why;
    watching->seen = false;
    Run();
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_FALSE(Compte("512000").has_value());
  }
}

// A new account starts with an empty name, also right after another account was looked at; its
// number starts with its class.
TEST_F(ChartScreenTest, ANewAccountHasItsOwnNumberAndAnEmptyName) {
  Comptes().Account("4011", false);
  scripted->Type("4011");
  scripted->Key(kEnter);
  scripted->Key(kPgUp);  // back to the number, the first account still shown
  Field("4015");
  Run();
  EXPECT_FALSE(OnScreen("COMPTE 4011")) << Dump();
  for (const char* wrong : {"N", "0601", "4a1"}) {
    SCOPED_TRACE(wrong);
    scripted->Type(wrong);
    scripted->Key(kEnter);
    watching->watch = "No de Compte Incorrect";
    watching->seen = false;
    Run();
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_FALSE(OnScreen("Création"_cp)) << Dump();
  }
  EXPECT_FALSE(Compte("N").has_value());
}

// The homonym warning waits for a key: the key that answers it does not go into the name.
TEST_F(ChartScreenTest, TheHomonymWarningWaitsForAKey) {
  Comptes().Account("401", false);
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("COMPTE 401");
  scripted->Type("Z");  // read by the warning
  watching->watch = "Homonyme dans Compte(s) 401";
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_FALSE(OnScreen("ZOMPTE")) << Dump();
  EXPECT_FALSE(OnScreen("COMPTE 401Z")) << Dump();
  EXPECT_FALSE(Compte("403000").has_value());
}

TEST_F(ChartScreenTest, ANameUsedByAnotherAccountIsRefused) {
  Comptes().Account("401", false);  // named "COMPTE 401"
  const std::int32_t own = Comptes().Account("402", false);
  // A new account with that name is refused until renamed.
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("COMPTE 401");
  scripted->Key(kEnter);  // the homonym warning read
  Field("COMPTE 403");
  Enters(3);
  // An existing account keeps its own name.
  scripted->Type("402");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Enters(3);
  Run();
  EXPECT_TRUE(Compte("403000").has_value()) << Dump();
  EXPECT_EQ(Compte("403000")->NOMPC, Fit("COMPTE 403", 40));
  EXPECT_EQ(Numero("402"), own);
  EXPECT_TRUE(Cle(CgIndex::Pca, Fit("COMPTE 402", 40), own));
}

// The name asked again after the warning says why: it must differ from the other account's.
TEST_F(ChartScreenTest, ANameRefusedAsAnotherAccountsSaysItMustDiffer) {
  Comptes().Account("401", false);
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("COMPTE 401");
  scripted->Key(kEnter);  // the homonym warning read
  watching->watch =
      "Nom D\xE9j\xE0 Port\xE9 par le(s) Compte(s) 401 : Saisissez un Nom Diff\xE9rent";
  Run();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_FALSE(Compte("403000").has_value());
}

TEST_F(ChartScreenTest, HomonymsOfAnAccountLeftAreNoLongerShown) {
  Comptes().Account("401", false);
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("COMPTE 401");    // refused, the homonym shown
  scripted->Key(kEnter);  // the warning read
  scripted->Key(kUp);     // back to the number, for another account
  watching->watch = "Homonyme dans Compte(s) 401";
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_FALSE(OnScreen("Homonyme")) << Dump();
  // Nor the name refused, nor the proposals of the creation given up.
  EXPECT_FALSE(OnScreen("COMPTE 401")) << Dump();
  EXPECT_FALSE(
      OnScreen("Cr\xE9"
               "ation"))
      << Dump();
}

// Up on the name goes back to the number, as the helps say: a new account is not created, an
// account changed keeps its name, and the number typed next is the one saved.
TEST_F(ChartScreenTest, UpOnTheNameGoesBackToTheNumber) {
  Comptes().Account("401", false);
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("FOURNISSEUR A", kUp);  // nothing saved
  Field("401");
  Field("AUTRE NOM", kUp);  // the account keeps its name
  Field("404000");
  Field("FOURNISSEUR B", kF1);
  Field("", kF1);  // the VAT code: saved
  Run();
  EXPECT_FALSE(Compte("403000").has_value()) << Dump();
  EXPECT_EQ(Compte("401")->NOMPC, Fit("COMPTE 401", 40));
  ASSERT_TRUE(Compte("404000").has_value()) << Dump();
  EXPECT_EQ(Compte("404000")->NOMPC, Fit("FOURNISSEUR B", 40));
}

TEST_F(ChartScreenTest, HomonymsAreListedByNumber) {
  Comptes().Account("401", false);
  scripted->Type("403000");
  scripted->Key(kEnter);
  Field("COMPTE 401");
  Run();
  EXPECT_TRUE(OnScreen("Homonyme dans Compte(s) 401")) << Dump();
  EXPECT_FALSE(Compte("403000").has_value());
}

// ---- Modification -----------------------------------------------------------------------------

TEST_F(ChartScreenTest, AChangedAccountKeepsItsRecordAndMovesItsKeys) {
  const std::int32_t e = Comptes().Account("4011", false, true, 100, 30);
  Comptes().KeyLine("4011", "001");  // a distribution key line, kept as it is
  scripted->Type("4011");
  scripted->Key(kEnter);
  Field("DURAND");
  scripted->Key(kEnter);  // title: only shown for a moved account; the VAT code comes next
  Enters(2);              // VAT code, end of entry
  Run();
  EXPECT_EQ(Numero("4011"), e);
  const auto durand = Compte("4011");
  ASSERT_TRUE(durand.has_value());
  EXPECT_EQ(durand->NOMPC, Fit("DURAND", 40));
  EXPECT_EQ(KyNbCh::CVD(durand->TOTDPC), 100);  // totals carried unchanged
  EXPECT_EQ(durand->MVTPC, "O");
  EXPECT_TRUE(Cle(CgIndex::Pca, Fit("DURAND", 40), e));
  EXPECT_FALSE(Cle(CgIndex::Pca, Fit("COMPTE 4011", 40), e));
  EXPECT_TRUE(Cle(CgIndex::Pct, "N" + Fit("4011", 10), e));
}

TEST_F(ChartScreenTest, PageUpOnAFieldWritesNothing) {
  const std::int32_t e = Comptes().Account("4011", false);
  const std::string before = Stored(CgFile::Pc, e);
  scripted->Type("4011");
  scripted->Key(kEnter);
  Field("AUTRE NOM", kPgUp);
  Run();
  EXPECT_EQ(Stored(CgFile::Pc, e), before);
}

TEST_F(ChartScreenTest, ANewTitleTakesTheTotalsOfItsAccounts) {
  Comptes().Account("4011", false, true, 100, 30);
  Comptes().Monthly("4011", "03", 0, 100, 30);
  Comptes().Account("4012", false);
  scripted->Type("40");
  scripted->Key(kEnter);
  Field("FOURNISSEURS");
  Enters(2);            // title: OUI as proposed, VAT code
  scripted->Type("O");  // end of entry (proposed NON for a new title)
  // Saved again: its monthly totals are rebuilt, not added twice.
  scripted->Type("40");
  scripted->Key(kEnter);
  Enters(2);  // name, VAT code (the title flag of a moved account is only shown)
  scripted->Type("O");
  Run();
  EXPECT_EQ(scripted->Pending(), 0u);
  const auto titre = Compte("40");
  ASSERT_TRUE(titre.has_value()) << Dump();
  EXPECT_EQ(titre->CPTIT, "O");
  EXPECT_EQ(KyNbCh::CVD(titre->TOTDPC), 100);
  EXPECT_EQ(KyNbCh::CVD(titre->TOTCPC), 30);
  EXPECT_EQ(titre->MVTPC, "O");
  std::string l;
  KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Pcm), Fit("40", 10), l, false);
  BracketListService listes;
  ASSERT_EQ(listes.NbListe(l), 1) << l;
  std::string e;
  listes.ElemListe(l, 1, e);
  Data().Lire(CgFile::Pcm, std::stoi(e));
  EXPECT_EQ(KyNbCh::CVD(Data().buf.DEBITPCM), 100);
  EXPECT_EQ(KyNbCh::CVD(Data().buf.CREDITPCM), 30);
}

TEST_F(ChartScreenTest, CompanyQvGivesTheNormalRateToAnExpenseAccountWhenOpened) {
  Comptes().Account("6011", false);
  kd.Cp() = "QV";
  scripted->Type("6011");
  scripted->Key(kEnter);
  Enters(4);  // name, title, VAT code (now TN), end of entry
  Run();
  EXPECT_EQ(Compte("6011")->CodeTva, "TN");
}

// ---- Deletion ---------------------------------------------------------------------------------

TEST_F(ChartScreenTest, F6RefusesAMovedOrdinaryAccount) {
  const std::int32_t e = Comptes().Account("4011", false, true, 10, 0);
  scripted->Type("4011");
  scripted->Key(kF6);
  scripted->Key(kEnter);  // the wait after the message
  watching->watch = "Impossible : Compte Mouvementé"_cp;
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Numero("4011"), e);
}

TEST_F(ChartScreenTest, F6DeletesAnUnmovedAccountWithItsKeys) {
  const std::int32_t e = Comptes().Account("4012", false);
  const std::int32_t adr = Comptes().Address("4012", "A");
  scripted->Type("4012");
  scripted->Key(kF6);
  scripted->Type("O");  // yes
  Run();
  EXPECT_EQ(Numero("4012"), 0);
  EXPECT_EQ(Stored(CgFile::Pc, e).substr(0, 5), "*SUP*");
  EXPECT_FALSE(Cle(CgIndex::Pca, Fit("COMPTE 4012", 40), e));
  EXPECT_FALSE(Cle(CgIndex::Pct, "N" + Fit("4012", 10), e));
  EXPECT_EQ(Stored(CgFile::Adrpc, adr).substr(0, 5), "*SUP*");
}

// The confirmation shows the account it deletes, not the one opened before it; so does the
// refusal of a moved account.
TEST_F(ChartScreenTest, F6ShowsTheAccountItAsksAbout) {
  struct Case {
    const char *before, *deleted;
    bool moved;
  } cases[] = {{"411221", "411220", false}, {"411231", "411230", true}};
  for (const Case& c : cases) {
    Comptes().Account(c.before, false);
    Comptes().Account(c.deleted, false, c.moved, 10, 0);
    scripted->Type(c.before);
    scripted->Key(kEnter);
    scripted->Key(kPgUp);  // back to the number, the values of the first account still shown
    Field(c.deleted, kF6);
    // The question names the account beside the mode, its answer right of it.
    watching->watch = c.moved
                          ? std::string("Impossible")
                          : "SUPPRESSION du Compte " + std::string(c.deleted) + " - Confirmez :";
    watching->seen = false;
    Run();  // the script runs out at the question (or at the wait after the refusal)
    EXPECT_TRUE(watching->seen) << watching->watch << "\n" << Dump();
    // Nothing redraws the values after the question: they are those it was asked with.
    const std::string dump = Dump();
    EXPECT_TRUE(OnScreen("COMPTE " + std::string(c.deleted))) << dump;
    EXPECT_FALSE(OnScreen("COMPTE " + std::string(c.before))) << dump;
    EXPECT_NE(Numero(c.deleted), 0);
  }
}

// On the smallest terminal the screen accepts (100 columns), the widest line of the screen shows
// whole, its last yes/no box included.
TEST_F(ChartScreenTest, TheWidestLineFitsTheSmallestTerminal) {
  ASSERT_EQ(screen->Columns(), Display::kMinColumns);
  Comptes().Account("4011", false);
  scripted->Type("4011");
  scripted->Key(kEnter);
  Run();
  std::string row;
  for (int r = 0; r < 40 && row.empty(); ++r) {
    if (screen->RowBytes(r).find("Montant Egal") != std::string::npos) row = screen->RowBytes(r);
  }
  const std::size_t at = row.find("Montant Egal à un Solde"_cp);
  ASSERT_NE(at, std::string::npos) << Dump();
  const std::string after = row.substr(at + std::string("Montant Egal à un Solde"_cp).size());
  EXPECT_TRUE(after.find("OUI") != std::string::npos || after.find("NON") != std::string::npos)
      << row;
}

TEST_F(ChartScreenTest, F6AnsweredNoKeepsTheAccount) {
  const std::int32_t e = Comptes().Account("4012", false);
  scripted->Type("4012");
  scripted->Key(kF6);
  scripted->Type("N");
  Run();
  EXPECT_EQ(Numero("4012"), e);
}

// ---- Distribution keys ------------------------------------------------------------------------

TEST_F(ChartScreenTest, WithAnalyticsTheGridSaysItIsNotAvailableAndKeepsTheKey) {
  const std::int32_t e = Comptes().Account("6071", false);
  Data().Lire(CgFile::Pc, e);
  Data().buf.CPTANA = "O";
  Data().buf.SENSCPT = "D";
  Data().buf.CPTLET = Data().buf.CPTBUD = Data().buf.ALERTE = "N";
  Data().ModifieEnPlace(CgFile::Pc, e);
  Comptes().KeyLine("6071", "001");
  Comptes().KeyLine("6071", "003");
  const std::string line1 = Stored(CgFile::Cleana, 1), line2 = Stored(CgFile::Cleana, 2);
  scripted->Type("6071");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // name
  scripted->Key(kEnter);  // title
  scripted->Key(kEnter);  // VAT code
  scripted->Type("N");    // end of entry: NON
  scripted->Key(kF1);     // lettering: F1 passes over the rest down to the grid
  scripted->Key(kEnter);  // the grid's notice
  watching->watch = "non Disponibles";
  Run({true, true});
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Compte("6071")->CPTANA, "O");
  // The key's two lines, numbered again from 001, otherwise unchanged.
  std::string l;
  KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Cleana), Fit("6071", 10), l, false);
  BracketListService listes;
  ASSERT_EQ(listes.NbListe(l), 2);
  std::string first, second;
  listes.ElemListe(l, 1, first);
  listes.ElemListe(l, 2, second);
  EXPECT_EQ(layout::Through(CgPlace::NCLES, CgPlace::NOLIGCLE)
                .Of(Stored(CgFile::Cleana, std::stoi(first))),
            Fit("6071", 10) + "001");
  EXPECT_EQ(Stored(CgFile::Cleana, std::stoi(second)),
            Fit("6071", 10) + "002" + line2.substr(CgPlace::CAICLE.at()));
  EXPECT_EQ(CgPlace::NOLIGCLE.Of(line1), "001");
}

// The message box answers from a list, then "Ok".
class AnsweringDisplay : public CgEcranSaisie {
 public:
  std::string Message(const std::string&, const std::string& t, const std::string&) override {
    asked.push_back(t);
    if (answers.empty()) return "Ok";
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::string> answers, asked;
};

TEST_F(ChartScreenTest, CancellingTheGridNoticeGoesBackToTheFieldBefore) {
  auto display = std::make_shared<AnsweringDisplay>();
  display->answers = {"Annuler"};
  SetCgEcran(display);
  scripted->Type("6072");
  scripted->Key(kEnter);
  Field("FRAIS");
  Enters(2);             // title, VAT code
  scripted->Type("N");   // end of entry: NON
  scripted->Key(kF1);    // lettering: down to the grid, whose notice is cancelled
  Field("M,2", kEnter);  // the cash discount again, then the grid once more
  Run({true, true});
  EXPECT_EQ(display->asked.size(), 2u);
  const auto frais = Compte("6072");
  ASSERT_TRUE(frais.has_value()) << Dump();
  EXPECT_EQ(frais->CALESC, Fit("[M,2]", 30));
  EXPECT_EQ(frais->CPTANA, "O");
}

TEST_F(ChartScreenTest, AnAccountCreatedByF5OnTheCounterpartLeavesTheKeyOfTheFirst) {
  SetCgEcran(EcranCgAvecEntPC([this]() -> CgData& { return Data(); }));
  const std::int32_t e = Comptes().Account("6071", false);
  Data().Lire(CgFile::Pc, e);
  Data().buf.CPTANA = "O";
  Data().buf.SENSCPT = "D";
  Data().buf.CPTLET = Data().buf.CPTBUD = Data().buf.ALERTE = "N";
  Data().ModifieEnPlace(CgFile::Pc, e);
  Comptes().KeyLine("6071", "001");
  Comptes().KeyLine("6071", "002");
  scripted->Type("6071");
  scripted->Key(kEnter);
  Enters(3);            // name, title, VAT code
  scripted->Type("N");  // end of entry: NON
  Enters(5);            // lettering, analytics, budget, sense, closing detail
  scripted->Key(kF5);   // counterpart: the chart screen again
  scripted->Type("6099");
  scripted->Key(kEnter);
  Field("AUTRES ACHATS");
  Enters(3);              // saved there
  scripted->Key(kUp);     // and left: the counterpart is 6099
  Enters(3);              // alert, due date, cash discount
  scripted->Key(kEnter);  // the grid's notice
  Run({true, true});
  EXPECT_EQ(scripted->Pending(), 0u);
  ASSERT_TRUE(Compte("6099").has_value()) << Dump();
  EXPECT_EQ(Compte("6071")->NCONT, Fit("6099", 10));
  std::string l;
  KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Cleana), Fit("6071", 10), l, false);
  EXPECT_EQ(BracketListService().NbListe(l), 2);
}

// ---- Ending after a creation ------------------------------------------------------------------

TEST_F(ChartScreenTest, RetourCreationEndsOnlyAfterANewOrdinaryAccount) {
  Comptes().Account("4011", false);
  scripted->Type("4011");  // a modification: the screen goes on
  scripted->Key(kEnter);
  Enters(4);
  scripted->Type("60");  // a title: the screen goes on
  scripted->Key(kEnter);
  Field("ACHATS");
  Enters(2);
  scripted->Key(kEnter);  // end of entry (proposed NON for a new title)
  // Lettering, sense, closing detail, counterpart, alert, due date, cash discount.
  Enters(7);
  scripted->Type("601000");
  scripted->Key(kEnter);
  Field("MATIERES");
  Enters(2);
  scripted->Type("O");    // end of entry: kept NON from the title, answered OUI
  scripted->Type("999");  // never read: the screen has ended
  const std::string num = Run({}, "", true);
  EXPECT_EQ(num, "601000    ") << Dump();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_GT(scripted->Pending(), 0u);
  EXPECT_TRUE(Compte("60").has_value());
  EXPECT_EQ(Compte("60")->CPTIT, "O");
}

TEST_F(ChartScreenTest, AGivenNumberIsTypedAlready) {
  scripted->Key(kEnter);  // opens 455000
  Field("ASSOCIES");
  Enters(3);
  const std::string num = Run({}, "455000");
  EXPECT_EQ(num, "455000    ");
  EXPECT_TRUE(Compte("455000").has_value());
}

TEST_F(ChartScreenTest, F5OfTheAccountEntryOpensTheScreen) {
  auto ecran = std::make_shared<CgEcranSaisie>();
  BrancheEntPC(
      *ecran, [this]() -> CgData& { return Data(); }, [] { return EntPCSociete{}; });
  SetCgEcran(ecran);
  scripted->Type("470000");
  scripted->Key(kEnter);
  Field("ATTENTE");
  Enters(3);
  std::string num, nom;
  CgEcran().EntPC(num, nom, false);
  EXPECT_EQ(num, "470000    ");
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// A wide screen that keeps what was shown at each wait for a key.
class FramesScreen : public WatchingScreen {
 public:
  using WatchingScreen::WatchingScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    std::string all;
    for (int r = 0; r < Rows(); ++r) all += RowBytes(r) + "\n";
    frames.push_back(std::move(all));
    return WatchingScreen::Poll(timeout_ms);
  }
  std::vector<std::string> frames;
};

// Where `text` starts in the frame: its column, or -1.
int ColumnOf(const std::string& frame, const std::string& text) {
  const std::size_t at = frame.find(text);
  if (at == std::string::npos) return -1;
  return static_cast<int>(at - (frame.rfind('\n', at) + 1));
}

TEST_F(ChartScreenTest, RefusedAmountsAndTheDueDateFieldsKeepTheScreenInPlace) {
  // On a wide terminal the screen is centred, with room on either side.
  auto s = std::make_unique<FramesScreen>(200, 50);
  FramesScreen& wide = *s;
  watching = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = watching;
  scripted->Type("401100");
  scripted->Key(kEnter);
  Field("DUPONT");
  Enters(2);                                // title, VAT code
  scripted->Type("N");                      // end of entry: NON
  Enters(1 + 5 + 1 + 1);                    // lettering and its options, sense, counterpart
  scripted->Type("O");                      // alert: OUI
  Enters(1);                                // its sense
  for (int i = 0; i < 3; ++i) Field("zz");  // no amount: asked again, three times
  Field("100");
  scripted->Type("F");  // due date from the invoice
  scripted->Key(kEnter);
  Field("30");
  Field("FM");
  Field("10");
  scripted->Key(kF1);  // saved from the cash discount
  Run();
  ASSERT_GT(wide.frames.size(), 10u);
  const int label = ColumnOf(wide.frames.front(), "NUMERO DE COMPTE");
  ASSERT_GE(label, 0);
  for (std::size_t f = 0; f < wide.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const std::string& frame = wide.frames[f];
    EXPECT_EQ(ColumnOf(frame, "NUMERO DE COMPTE"), label) << frame;
    EXPECT_EQ(frame.find("CurCur"), std::string::npos) << frame;
  }
  // Once the due date is typed, the labels right of its values are still there, and the help
  // line under them holds the help of the last field alone.
  const std::string& last = wide.frames[wide.frames.size() - 2];
  EXPECT_NE(last.find("NB DE JOURS 30    DECOMPTE  FM   LE 10"), std::string::npos) << last;
  const int help = ColumnOf(last, "Jour ou Rien");
  ASSERT_GE(help, 0) << last;
  const std::size_t row = last.find("Jour ou Rien");
  const std::size_t begin = last.rfind('\n', row) + 1;
  std::string line = last.substr(begin, last.find('\n', row) - begin);
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(line, "Jour ou Rien") << last;
  const auto dupont = Compte("401100");
  ASSERT_TRUE(dupont.has_value());
  EXPECT_EQ(dupont->ECHPCNBJ, "30 ");
  EXPECT_EQ(dupont->ECHPCMODE, "FM");
}

}  // namespace
}  // namespace ky::testing

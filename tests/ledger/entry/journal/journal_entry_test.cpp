// Journal entry typed on the in-memory screen: a sales entry of three lines posted end to end and
// checked byte for byte in the files, the refusal to leave an unbalanced entry, the fixed lines
// of the screen on a small and a large terminal, and the hooks of programs still to come.
#include "ledger/consult/checks/checks.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/journal_fixture.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/totals_bound.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

std::string Packed(double v) { return KyNbCh::MKD(v); }

std::string Order(int n) { return KyNbCh::CNA(n, 3); }
std::string Mvt(int n) { return KyNbCh::CNA(n, 2); }

class EntryScenario : public JournalEntryTest {
 protected:
  // The reference sale: 1196.00 to the customer, 1000.00 of sales, 196.00 of VAT by the
  // column's formula; the screen's rows seen on the way are noted.
  void ScriptSale() {
    Field("VT");            // journal
    scripted->Key(kEnter);  // column 1 proposed
    Field("411000");        // account
    Field("15032024");      // date
    scripted->Key(kEnter);  // nature FA proposed
    scripted->Key(kEnter);  // label: the account's name
    Field("F001");          // piece; the sense D is firm and filled
    Field("1196");          // amount
    scripted->Key(kEnter);  // OK
    scripted->Key(kEnter);  // column 2; account fixed; date ... pieces carried; sense C
    Field("1000");
    scripted->Key(kEnter);  // OK
    scripted->Key(kEnter);  // column 3
    scripted->Key(kEnter);  // amount 196 by the formula
    scripted->Key(kEnter);  // OK: the entry is balanced
  }
};

// A journal opened, an entry posted and the journal left: no interface buffer is created for
// it, and a buffer waiting from another program is left byte for byte, with no question asked.
TEST_F(EntryScenario, AJournalOpenedCreatesNoBufferAndLeavesAWaitingOneAlone) {
  int questions = 0;
  SetConfirmeRemplacementTamp([&](const std::string&) {
    ++questions;
    return true;
  });
  ScriptSale();
  scripted->Key(kUp);  // balanced: the journal ends
  scripted->Key(kUp);  // the program ends
  RunEntry();
  ASSERT_FALSE(scripted->ran_out) << Screen();
  ASSERT_EQ(Mouvements().size(), 3u);
  EXPECT_FALSE(fs::exists(CheminTampCG()));

  // A buffer of three movements and its end line, waiting for its integration.
  std::string waiting;
  for (int i = 0; i < 3; ++i) waiting += std::string(253, static_cast<char>('A' + i)) + "\r\n";
  waiting += std::string(253, ' ') + "\r\n";
  {
    std::ofstream out(CheminTampCG(), std::ios::binary);
    out << waiting;
  }
  Field("VT");
  scripted->Key(kUp);  // from the column: the journal ends
  scripted->Key(kUp);  // the program ends
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  std::ifstream in(CheminTampCG(), std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, waiting);
  EXPECT_EQ(questions, 0);
}

TEST_F(EntryScenario, ASaleOfThreeLinesIsPostedToTheByte) {
  ScriptSale();
  watching->watch = "1000.00 * 0.196";
  scripted->Key(kUp);  // balanced: the journal ends
  scripted->Key(kUp);  // the program ends
  RunEntry();
  ASSERT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen) << "the formula's expression under the amount";

  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 3u);
  const char* comptes[] = {"411000", "706000", "445710"};
  const char* cols[] = {" 1", " 2", " 3"};
  const char* sens[] = {"D", "C", "C"};
  const double montants[] = {1196, 1000, 196};
  DateService ds;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string& r = m[static_cast<std::size_t>(i)];
    EXPECT_EQ(CgPlace::JALM.Of(r), "O");
    EXPECT_EQ(CgPlace::CPTM.Of(r), "O");
    EXPECT_EQ(CgPlace::CODJAM.Of(r), "VT    ");
    EXPECT_EQ(CgPlace::NCM.Of(r), Fit(comptes[i], 10));
    EXPECT_EQ(CgPlace::DATM.Of(r), ds.DateTexteStock("15/03/2024"));
    EXPECT_EQ(CgPlace::ORDM.Of(r), Order(1));
    EXPECT_EQ(CgPlace::NOMVTM.Of(r), Mvt(i + 1));
    EXPECT_EQ(CgPlace::NOCOLM.Of(r), cols[i]);
    EXPECT_EQ(CgPlace::CODNATM.Of(r), "FA    ");
    EXPECT_EQ(CgPlace::SENSM.Of(r), sens[i]);
    EXPECT_EQ(CgPlace::INDM.Of(r), "N");
    EXPECT_EQ(CgPlace::MTM.Of(r), Packed(montants[i]));
    EXPECT_EQ(CgPlace::NOPM.Of(r), Fit("F001", 15));
    EXPECT_EQ(CgPlace::ANOPM.Of(r), Fit("", 15));
    EXPECT_EQ(CgPlace::DEVM.Of(r), " ");
    EXPECT_EQ(CgPlace::MTDEVM.Of(r), std::string(8, '\0'));
  }
  // Keys of the journal index and of the piece-number index.
  const std::string date = DateService().DateTexteStock("15/03/2024");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Cle(CgIndex::Ecrno, "VT    " + Order(1) + Mvt(i + 1), i + 1));
    EXPECT_TRUE(
        Cle(CgIndex::Ecrcpt, "O" + Fit(comptes[i], 10) + date + Order(1) + Mvt(i + 1), i + 1));
    EXPECT_TRUE(Cle(CgIndex::Ecrit, "OVT    " + date + Order(1) + Mvt(i + 1), i + 1));
  }
  EXPECT_TRUE(Cle(CgIndex::Ecritp, "O" + Fit("F001", 15) + "VT    " + date + Order(1) + Mvt(1), 1));

  // Totals of the accounts and of their title accounts, and the month's totals.
  EXPECT_DOUBLE_EQ(Solde("411000"), 1196);
  EXPECT_DOUBLE_EQ(Solde("706000"), -1000);
  EXPECT_DOUBLE_EQ(Solde("445710"), -196);
  for (const char* t : {"411", "41"}) EXPECT_DOUBLE_EQ(Solde(t), 1196) << t;
  for (const char* t : {"706", "70", "7"}) EXPECT_DOUBLE_EQ(Solde(t), -1000) << t;
  for (const char* t : {"4457", "445", "44"}) EXPECT_DOUBLE_EQ(Solde(t), -196) << t;
  EXPECT_DOUBLE_EQ(Solde("4"), 1000);
  EXPECT_EQ(Compte("411000")->LETFAITPC, "N");
  EXPECT_EQ(Compte("411000")->MVTPC, "O");
  EXPECT_EQ(Mois("411000", "2024", "03"), (std::pair<double, double>{1196, 0}));
  EXPECT_EQ(Mois("706000", "2024", "03"), (std::pair<double, double>{0, 1000}));
  EXPECT_EQ(Mois("4", "2024", "03"), (std::pair<double, double>{1196, 196}));

  // One label line per movement: the account's name.
  // (the carry-over of the entry gives the first line's label to the others).
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(CgPlace::TEXTELIB.Of(Stored(CgFile::Libecr, i)), Fit("COMPTE 411000", 40)) << i;
  }
  // The journal chosen is kept for the next run.
  bool trouve = false;
  KyBa().LectCle(Data().NBa(CgIndex::Parcg), "01", Data().NF(CgFile::Parcg), trouve);
  EXPECT_EQ(Data().buf.JALPARCG, "VT    ");
  // Nothing was transmitted to other sites: no interface buffer.
  EXPECT_FALSE(std::filesystem::exists(dir / "01" / "01TampCG.Dat"));
  // The program's notices ended: no rebuild mark.
  EXPECT_FALSE(std::filesystem::exists(dir / "01Recons.txt"));
  EXPECT_EQ(kd.MajEnCours(), 0);
}

TEST_F(EntryScenario, AfterTheEntryTheNextIsProposed) {
  ScriptSale();
  RunEntry();  // the script runs out on the column of the next entry
  const std::string s = Screen();
  EXPECT_NE(s.find("Pas de Différence de Balance"_cp), std::string::npos) << s;
  EXPECT_NE(s.find("Ordre Ecriture 2 / Mouvement 1"), std::string::npos) << s;
  EXPECT_EQ(VarMvt().NOPM, "F002");
  EXPECT_EQ(Etat().NOCOLM, " 1");
  // The last movement's line.
  EXPECT_NE(s.find("Ordre 1/3"), std::string::npos) << s;
}

TEST_F(EntryScenario, TheBalanceBoxFollowsTheEntry) {
  JusquAuMontant();
  Field("1234.5");
  scripted->Key(kEnter);
  RunEntry();
  const std::string s = Screen();
  EXPECT_NE(s.find("Différence de Balance Débitrice : 1 234.50"_cp), std::string::npos) << s;
  EXPECT_NE(s.find("Ordre Ecriture 1 / Mouvement 2"), std::string::npos) << s;
}

// A journal of one free column asks no column: the balance box is there all the same while the
// next line is typed, on the smallest terminal as on a large one.
TEST_F(EntryScenario, TheBalanceBoxOfAJournalOfOneColumn) {
  for (auto [c, r] : {std::pair{100, 30}, std::pair{200, 50}}) {
    SCOPED_TRACE(std::to_string(c) + "x" + std::to_string(r));
    Screen(c, r);
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
    Journal("OD" + std::to_string(c), "[1]", "");
    Colonne("OD" + std::to_string(c), "1", true, "", "L", "", "[[1,7]]");
    Field("OD" + std::to_string(c));
    scripted->Key(kEnter);
    Field("411000");
    Field("15032024");
    Enters(1);  // the label
    Field("P1");
    Field("D");
    Field("250");
    scripted->Key(kEnter);  // OK
    RunEntry();
    const std::string s = Screen();
    EXPECT_NE(s.find("Ordre Ecriture 1 / Mouvement 2"), std::string::npos) << s;
    EXPECT_NE(s.find("Différence de Balance Débitrice : 250.00"_cp), std::string::npos) << s;
  }
}

TEST_F(EntryScenario, AnUnbalancedEntryCannotBeLeft) {
  JusquAuMontant();
  Field("1196");
  scripted->Key(kEnter);  // posted: 1196.00 debit
  watching->watch = "Ecriture non Equilibrée"_cp;
  scripted->Key(kUp);    // refused
  Field("@");            // refused too
  scripted->Key(kPgUp);  // refused
  Field("");             // an empty column: refused
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_TRUE(scripted->ran_out) << "the program went on asking the column";
  EXPECT_EQ(Mouvements().size(), 1u);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 1196);
}

// A sense other than D or C is asked again, saying which it takes; D then goes on to the amount.
TEST_F(EntryScenario, ASenseOtherThanDOrCIsRefusedSayingWhy) {
  for (const char* typed : {"X", "2"}) {
    SCOPED_TRACE(typed);
    TearDown();
    SetUp();
    JusquAuMontant();
    scripted->Key(kUp);  // from the amount back to the sense
    watching->watch = "Sens Incorrect : D ou C - Curseur";
    Field(typed);
    Field("D");
    Field("1196");
    scripted->Key(kEnter);
    RunEntry();
    EXPECT_TRUE(watching->seen) << Screen();
    const std::vector<std::string> m = Mouvements();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(CgPlace::SENSM.Of(m[0]), "D");
  }
}

TEST_F(EntryScenario, AnAmountTypedTheFrenchWayKeepsEveryCent) {
  JusquAuMontant();
  Field("1 234,56");
  scripted->Key(kEnter);
  RunEntry();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), Packed(1234.56));
  EXPECT_DOUBLE_EQ(Solde("411000"), 1234.56);
}

// An amount that would take a kept total of the account (or of a title account, or of their
// month) to 13 integer digits is refused with the account named and asked again; the amount that
// lands just under the bound is posted to the cent.
TEST_F(EntryScenario, AnAmountTakingAKeptTotalToTheBoundIsAskedAgain) {
  {
    // 9 999 999 999 999.98 on 411000 and 706000 already.
    VariablesMvt v;
    Ecriture ecr(Data(), v);
    ASSERT_TRUE(ecr.Journal("VT"));
    v.DATM = "14/03/2024";
    v.LLIBM = "[Report]";
    for (const char* col : {" 1", " 2"}) {
      std::string compte = "411000";
      ASSERT_TRUE(ecr.Colonne(col, compte).Accepte()) << col;
      v.SENSM = col[1] == '1' ? "D" : "C";
      ecr.Montant(kLimiteCentimes - 2, false);
      ASSERT_TRUE(ecr.Poste().Accepte()) << col;
    }
    RecordFileService::FlushWriteBack();
  }
  JusquAuMontant();
  watching->watch = MessageCumulTropGrand("411000");
  Field("0,02");  // refused: asked again
  Field("0,01");
  scripted->Key(kEnter);  // posted: 411000 at 9 999 999 999 999.99
  scripted->Key(kEnter);  // column 2
  Field("0,01");
  scripted->Key(kEnter);  // balanced
  scripted->Key(kUp);
  scripted->Key(kUp);
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  ASSERT_FALSE(scripted->ran_out) << Screen();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(CgPlace::MTM.Of(m[2]), Packed(0.01));
  EXPECT_EQ(CgPlace::MTM.Of(m[3]), Packed(0.01));
  const double max = DeCentimes(kLimiteCentimes - 1);
  for (const char* c : {"411000", "411", "41"}) EXPECT_EQ(Solde(c), max) << c;
  EXPECT_EQ(Solde("706000"), -max);
  EXPECT_EQ(Mois("411000", "2024", "03"), (std::pair<double, double>{max, 0}));
  EXPECT_EQ(EcartsAuxMouvements(Data()), "");
  EXPECT_EQ(VerifieEcritures(Data(), false).fault, "");
  EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
}

TEST_F(EntryScenario, AnAmountInEurosInAFrancCompany) {
  JusquAuMontant();
  watching->watch = "655.96 Fr";
  Field("E100");
  scripted->Key(kEnter);
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(CgPlace::DEVM.Of(m[0]), "E");
  EXPECT_EQ(CgPlace::MTDEVM.Of(m[0]), Packed(100));
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), Packed(655.96));
  EXPECT_NE(Screen().find(" - € 100.00"_cp), std::string::npos) << Screen();
}

TEST_F(EntryScenario, InAEuroCompanyAnAmountInEurosIsNotConverted) {
  Parametres("E");
  JusquAuMontant();
  Field("E100");
  scripted->Key(kEnter);
  RunEntry();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(CgPlace::DEVM.Of(m[0]), "E");
  EXPECT_EQ(CgPlace::MTDEVM.Of(m[0]), Packed(100));
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), Packed(100));
}

struct RefusCase {
  const char* name;
  std::vector<std::string> keys;  // typed in turn: a text and Enter, or "<F12>" for F12 alone
  const char* message;
};
void PrintTo(const RefusCase& c, std::ostream* os) { *os << c.name; }

class EntryRefusals : public EntryScenario, public ::testing::WithParamInterface<RefusCase> {};

TEST_P(EntryRefusals, TheFieldIsAskedAgainWithItsMessage) {
  const RefusCase& c = GetParam();
  Field("VT");
  scripted->Key(kEnter);
  for (const std::string& k : c.keys) {
    if (k == "<F12>") {
      scripted->Key(kF12);
    } else if (k == "<ENTER>") {
      scripted->Key(kEnter);
    } else {
      Field(k);
    }
  }
  watching->watch = Utf8ToCp1252(c.message);
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_TRUE(Mouvements().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EntryRefusals,
    ::testing::Values(
        RefusCase{"OutOfColumnRanges", {"401000"}, "Compte Interdit dans cette Colonne"},
        RefusCase{"TitleAccount", {"411"}, "On ne peut pas Mouvementer un Compte Titre"},
        RefusCase{"ClosedDate", {"411000", "31122023", "<F12>"}, "Date Clôturée"},
        RefusCase{"AfterTheExercise", {"411000", "01012025"}, "Date Hors Exercice"},
        RefusCase{"NegativeAmount",
                  {"411000", "15032024", "<ENTER>", "<ENTER>", "F001", "-50"},
                  "DEBIT Négatif ? "}),
    [](const ::testing::TestParamInfo<RefusCase>& i) { return std::string(i.param.name); });

TEST_F(EntryScenario, F12AcceptsADateOutsideTheExerciseButNotAClosedOne) {
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  scripted->Key(kEsc);
  scripted->Type("01012025");
  scripted->Key(kF12);
  watching->watch = "Mercredi 1 Janvier 2025";
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
}

TEST_F(EntryScenario, HooksNotInstalledSaySoAndChangeNothing) {
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  scripted->Key(kF3);  // account consultation
  watching->watch = "Programme Absent dans Cg : Consultation des Comptes";
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();

  // Once installed, the hook runs with the movement's account.
  std::string vu;
  Hooks().ConsCpt = [&](CgData&, std::string& c) { vu = c; };
  Hooks().ConsBalSyn = [&](CgData&) { vu += "+F9"; };
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  scripted->Key(kF3);
  scripted->Key(kF9);
  RunEntry();
  EXPECT_EQ(vu, "411000+F9");
}

// A movement the immediate lettering could not letter: the question and its answer stand on
// one line, above the key help. The next column proposes the credit: the debit's message of the
// movement before does not stay under it.
TEST_F(EntryScenario, TheLetteringQuestionAndTheSenseProposedOnTheSmallestTerminal) {
  Screen(100, 30);
  CgData& d = Data();
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(d.NBa(CgIndex::Pc), Fit("411000", 10), e, st);
  ASSERT_EQ(st, 0);
  d.Lire(CgFile::Pc, e);
  d.buf.CPTLET = "O";
  d.ModifieEnPlace(CgFile::Pc, e);
  Journal("VL", "[1,2]", "FA");
  Colonne("VL", "1", true, "", "D", "", "[[411,411]]", "NNNNNO");
  Colonne("VL", "2", false, "706000", "C");
  std::string lettre;
  Hooks().LettrageImmediat = [&](CgData&, const std::string& c, std::int32_t) {
    lettre = c;
    return ResultatLettrage::NonLettre;
  };
  Field("VL");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("F001");
  Field("100");
  scripted->Key(kEnter);  // OK: posted, then the question
  watching->watch = "Lettrage Manuel NON";
  scripted->Key(kEnter);  // NON
  RunEntry();
  EXPECT_EQ(lettre, "411000");
  EXPECT_TRUE(watching->seen) << Screen();
  const int aide = RowOf("Cons : F1 Mvt - F3 Cpt - F9 Rés - F4 Edit Ecrit - F10 Lettrage"_cp);
  ASSERT_GE(aide, 0) << Screen();
  EXPECT_EQ(Screen().find("NON"), std::string::npos) << Screen();
  const int sens = RowOf("SENS MOUVEMENT (D/C)      C");
  ASSERT_GE(sens, 0) << Screen();
  EXPECT_EQ(screen->RowBytes(sens + 1).find("Mouvement DEBIT"), std::string::npos) << Screen();
}

TEST_F(EntryScenario, TheFixedLinesOnTheSmallestAndALargeTerminal) {
  for (auto [c, r] : {std::pair{100, 30}, std::pair{200, 50}}) {
    SCOPED_TRACE(std::to_string(c) + "x" + std::to_string(r));
    Screen(c, r);
    ScriptSale();
    RunEntry();
    const int aide = RowOf("Cons : F1 Mvt - F3 Cpt - F9 Rés - F4 Edit Ecrit - F10 Lettrage"_cp);
    const int solde = RowOf("Pas de Différence de Balance"_cp);
    const int mvt = RowOf(r == 30 ? "Ordre 1/3" : "Ordre 2/3");
    EXPECT_GE(aide, 0) << Screen();
    EXPECT_GE(solde, 0) << Screen();
    EXPECT_GE(mvt, 0) << Screen();
    // The balance box, the key help, then the last movement, in that order from the top.
    EXPECT_LT(solde, aide);
    EXPECT_LT(aide, mvt);
    EXPECT_NE(Screen().find("Entrée des Ecritures"_cp), std::string::npos);
    // The next run proposes the journal chosen: its movements continue.
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
  }
}

// Notes the rows of each screen the program waits on.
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

// The help topic Alt+A shows at each wait for a key.
class TopicsScreen : public WatchingScreen {
 public:
  using WatchingScreen::WatchingScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    topics.push_back(KyDec().FAide());
    return WatchingScreen::Poll(timeout_ms);
  }
  std::vector<std::string> topics;
};

// Alt+A tells of the journal entry from its first field, the journal's code, on; the caller's
// topic is back once the entry is left.
TEST_F(EntryScenario, HelpOfTheJournalEntryFromTheJournalsCode) {
  auto s = std::make_unique<TopicsScreen>(100, 30);
  TopicsScreen& topics = *s;
  watching = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = watching;
  rows_ = 30;
  kyp = Display::Get().MainWindow()->Find("KyP");
  kd.KyF() = kyp;
  kd.FAide() = "MENU";
  Field("VT");
  scripted->Key(kEnter);
  RunEntry();
  ASSERT_FALSE(topics.topics.empty());
  for (const std::string& t : topics.topics) EXPECT_EQ(t, "ENTECR");
  EXPECT_EQ(kd.FAide(), "MENU");
}

TEST_F(EntryScenario, SixEntriesOnTheSmallestTerminalKeepTheScreenInPlace) {
  // The account field's help reaches the last column of a 100-column terminal: the screen
  // stays where it was laid out, and no line is left twice.
  auto s = std::make_unique<FramesScreen>(100, 30);
  FramesScreen& frames = *s;
  watching = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = watching;
  rows_ = 30;
  kyp = Display::Get().MainWindow()->Find("KyP");
  kd.KyF() = kyp;
  Field("VT");
  for (int e = 0; e < 6; ++e) {
    scripted->Key(kEnter);                // column 1
    Field(e == 5 ? "411200" : "411000");  // the sixth: an account to create, refused
    if (e == 5) break;
    if (e == 0) {
      Field("15032024");
    } else {
      scripted->Key(kEnter);  // the date carried
    }
    for (int i = 0; i < 3; ++i) scripted->Key(kEnter);  // nature, label, piece
    Field("1196");
    scripted->Key(kEnter);  // OK
    scripted->Key(kEnter);  // column 2
    Field("1000");
    for (int i = 0; i < 4; ++i) scripted->Key(kEnter);  // OK, column 3 and its amount, OK
  }
  RunEntry();
  ASSERT_EQ(Mouvements().size(), 15u) << Screen();
  ASSERT_GT(frames.frames.size(), 20u);
  const auto column_of = [](const std::string& frame, const std::string& text) {
    const std::size_t at = frame.find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at - (frame.rfind('\n', at) + 1));
  };
  const auto row_of = [](const std::string& frame, const std::string& text) {
    const std::size_t at = frame.find(text);
    return at == std::string::npos
               ? -1
               : static_cast<int>(std::count(frame.begin(), frame.begin() + at, '\n'));
  };
  const std::string& first = frames.frames.front();
  const int label = column_of(first, "NO DE COLONNE");
  const int line = row_of(first, "NO DE COLONNE");
  ASSERT_GE(label, 0) << first;
  for (std::size_t f = 0; f < frames.frames.size(); ++f) {
    const std::string& frame = frames.frames[f];
    SCOPED_TRACE("frame " + std::to_string(f) + "\n" + frame);
    EXPECT_EQ(column_of(frame, "NO DE COLONNE"), label);
    EXPECT_EQ(row_of(frame, "NO DE COLONNE"), line);
    const std::size_t status = frame.find("Curseur");
    ASSERT_NE(status, std::string::npos);
    EXPECT_EQ(frame.find("Curseur", status + 1), std::string::npos);
    EXPECT_EQ(frame.find("CCurseur"), std::string::npos);
  }
}

TEST_F(EntryScenario, FiftyJournalsAtOnceAndTheFiftyFirstRefused) {
  for (int i = 1; i <= 51; ++i) {
    const std::string code = "J" + std::to_string(i);
    Journal(code, "[1]", "");
    Colonne(code, "1", true, "", "L");
  }
  for (int i = 1; i <= 51; ++i) {
    Field("J" + std::to_string(i));
    scripted->Key(kUp);  // the account: back to the single column
    scripted->Key(kUp);  // the column, balanced: back to the journals
  }
  watching->watch = "Nb de Journaux Utilisés en Même Temps Saturé"_cp;
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_EQ(Etat().TabJaUtil.size(), kMaxJaUtil);
  EXPECT_NE(Anomalies().find("CHOIXJAL"), std::string::npos);
}

}  // namespace
}  // namespace ky::testing

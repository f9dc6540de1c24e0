// Deletion of an account with what hangs on it, rebuild of a title's totals, the totals line of
// an account and the lettering-option rule, on a tiny company in a temporary directory.
#include "ledger/core/util/cg_accounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using testing::Chart;
using testing::Fit;

// Small charts are built with the Chart helper, an account function is run on them, and the
// outcome is read from the stored records, the index keys and the recorded display calls. For
// deletions the record texts are copied beforehand, since Gone is given the old text as well as
// the record number. CgTitleTotals adds a fixed chart, a call of CalCumulTitre and readers that
// turn amounts into whole cents. The list tests set the display's `answer` first and then look at
// the account number left in the argument.
class CgAccounts : public testing::CgUtilTest {};
class CgAccountLists : public testing::CgChartWithNames {};

TEST_F(CgAccounts, DeletingAnOrdinaryAccountRemovesBudgetsAddressesAndKeyLinesOnly) {
  Chart c(Data());
  // The arguments after the number are the title flag, the moved flag, then total debit and
  // credit.
  const std::int32_t pc = c.Account("401", false, true, 100, 0);
  const std::int32_t neighbour = c.Account("4010", false);
  const std::int32_t budgets[] = {c.Budget("401", 1), c.Budget("401", 2)};
  const std::int32_t address = c.Address("401", "FACT");
  const std::int32_t keyLines[] = {c.KeyLine("401", "001"), c.KeyLine("401", "002")};
  const std::int32_t month = c.Monthly("401", "01", 0, 100, 0);
  const std::int32_t comment = c.Comment("401");
  const std::int32_t movement = c.Movement("401");
  // What belongs to 4010, whose number begins with 401, stays.
  const std::int32_t otherBudget = c.Budget("4010", 1);
  const std::int32_t otherAddress = c.Address("4010", "FACT");
  const std::int32_t otherLine = c.KeyLine("4010", "001");

  // The key pairs the file with the record number, because a number alone can occur in several
  // files.
  std::map<std::pair<CgFile, std::int32_t>, std::string> before;
  for (auto [f, e] : {std::pair{CgFile::Pc, pc},
                      {CgFile::Budget, budgets[0]},
                      {CgFile::Budget, budgets[1]},
                      {CgFile::Adrpc, address},
                      {CgFile::Cleana, keyLines[0]},
                      {CgFile::Cleana, keyLines[1]}}) {
    // The text must be taken now: once SupPc has run, the live record is no longer there to copy.
    before[{f, e}] = Stored(f, e);
  }

  Data().Lire(CgFile::Pc, pc);
  SupPc(Data(), pc, false);

  for (const auto& [fe, rec] : before) {
    EXPECT_TRUE(Gone(fe.first, fe.second, rec)) << CgDesc(fe.first).name << " " << fe.second;
  }
  // Monthly totals, comments and movements of an ordinary account outlive the deletion of its
  // chart record.
  EXPECT_TRUE(Live(CgFile::Pcm, month));
  EXPECT_TRUE(Live(CgFile::Compc, comment));
  EXPECT_TRUE(Live(CgFile::Ecrit, movement));
  EXPECT_TRUE(Live(CgFile::Pc, neighbour));
  EXPECT_TRUE(Live(CgFile::Budget, otherBudget));
  EXPECT_TRUE(Live(CgFile::Adrpc, otherAddress));
  EXPECT_TRUE(Live(CgFile::Cleana, otherLine));
  EXPECT_TRUE(display_->calls.empty());  // an ordinary account shows nothing
}

TEST_F(CgAccounts, RewritingATitleRemovesItsMonthlyTotalsAndKeepsBudgetsAndAddresses) {
  Chart c(Data());
  const std::int32_t title = c.Account("40", true, true, 100, 30);
  // The two months add up to the title's own 100 debit and 30 credit; the second carries analytic
  // code 7, so lines with and without a code must both go.
  const std::int32_t months[] = {c.Monthly("40", "01", 0, 60, 0), c.Monthly("40", "02", 7, 40, 30)};
  // 401 lies under title 40 and its number begins with 40, yet its monthly totals must stay.
  const std::int32_t sub = c.Monthly("401", "01", 0, 60, 0);
  const std::int32_t budget = c.Budget("40", 1);
  const std::int32_t address = c.Address("40", "SIEGE");
  const std::int32_t line = c.KeyLine("40", "001");
  const std::string titleRec = Stored(CgFile::Pc, title);
  const std::string monthRecs[] = {Stored(CgFile::Pcm, months[0]), Stored(CgFile::Pcm, months[1])};
  const std::string lineRec = Stored(CgFile::Cleana, line);

  Data().Lire(CgFile::Pc, title);
  // With true the account is being rewritten, so budgets and addresses are kept for the new
  // record. The key line and, for a title, the monthly totals go all the same.
  SupPc(Data(), title, true);

  EXPECT_TRUE(Gone(CgFile::Pc, title, titleRec));
  EXPECT_TRUE(Gone(CgFile::Pcm, months[0], monthRecs[0]));
  EXPECT_TRUE(Gone(CgFile::Pcm, months[1], monthRecs[1]));
  EXPECT_TRUE(Gone(CgFile::Cleana, line, lineRec));
  EXPECT_TRUE(Live(CgFile::Pcm, sub));
  EXPECT_TRUE(Live(CgFile::Budget, budget));
  EXPECT_TRUE(Live(CgFile::Adrpc, address));
  const std::vector<std::string> shown = {
      "Efface", "Pos 1,1",
      "Bloc N [Modification ou Suppression Titre ===> Suppression des Cumuls Mensuels]", "Efface"};
  EXPECT_EQ(display_->calls, shown);
}

TEST_F(CgAccounts, ANumberThatIsNoLiveAccountIsRefusedBeforeAnythingChanges) {
  Chart c(Data());
  const std::int32_t pc = c.Account("401", false);
  const std::int32_t budget = c.Budget("401", 1);
  // Two accounts take records 1 and 2, which makes 3 the first number past the chart.
  c.Account("402", false);
  // A record number past the chart, then a deleted account: nothing of 401 may go.
  EXPECT_THROW(SupPc(Data(), 3, false), KyError);
  // The number stays within the file after this, but its record is no longer live, which is the
  // second case to refuse.
  Data().Supprime(CgFile::Pc, pc);
  EXPECT_THROW(SupPc(Data(), pc, false), KyError);
  // The surviving budget shows that the account is checked before its dependent records are
  // deleted.
  EXPECT_TRUE(Live(CgFile::Budget, budget));
}

// Title 40 over 401 (moved) and 402 (never moved); 41 lies outside the title.
class CgTitleTotals : public CgAccounts {
 protected:
  // The title is created first and takes record 1, so 401 is record 2; the test of a wrong record
  // relies on this order. The months of 401 add up to its totals: 60 + 40 = 100 debit and 10 + 20
  // = 30 credit.
  void Build(CgData& d) {
    Chart c(d);
    title_ = c.Account("40", true);
    c.Account("401", false, true, 100, 30);
    c.Account("402", false);
    c.Account("41", false, true, 500, 0);
    c.Monthly("401", "01", 0, 60, 0);
    c.Monthly("401", "02", 0, 40, 10);
    // Same month as the line above but analytic code 3, so 401 has three monthly totals over two
    // months.
    c.Monthly("401", "02", 3, 0, 20);
    c.Monthly("402", "01", 0, 999, 0);  // not counted: 402 was never moved
    c.Monthly("41", "01", 0, 500, 0);
  }
  // The channels and trees come from `d`, while the first argument stays the current company's
  // data. With another company's `d` the two differ.
  void Run(CgData& d, const std::string& flag = "O") {
    CalCumulTitre(Data(), title_, d.NBa(CgIndex::Pct), d.NF(CgFile::Pc), d.NBa(CgIndex::Pcm),
                  d.NF(CgFile::Pcm), d.NBa(CgIndex::Pcma), "40", flag);
  }
  // The monthly totals of an account: (year+month+analytic code) -> (debit, credit) in cents,
  // each checked to be keyed in both indexes.
  std::map<std::string, std::pair<long long, long long>> Months(CgData& d, const std::string& n) {
    std::map<std::string, std::pair<long long, long long>> m;
    std::string l;
    // Fills `l` with the record numbers filed under the account number, padded to the ten
    // characters of the key.
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Pcm), Fit(n, 10), l, false);
    BracketListService listes;
    while (listes.NbListe(l) > 0) {
      // PreList takes the first number off `l`, which is what brings the loop to its end.
      const std::int32_t e = std::stoi(listes.PreList(l));
      const std::string rec = Stored(CgFile::Pcm, e, &d);
      EXPECT_TRUE(Keyed(CgFile::Pcm, e, rec, &d)) << n << " record " << e;
      // Decoding overwrites the buffers of `d` at each turn, so the values are copied into the map
      // before the next record.
      d.FillFrom(CgFile::Pcm, rec);
      // Amounts are rounded to whole cents so that maps can be compared exactly, without
      // floating-point noise.
      m[d.buf.ANNEEPCM + d.buf.MOISPCM + d.buf.CAIPCM] = {
          std::llround(KyNbCh::CVD(d.buf.DEBITPCM) * 100),
          std::llround(KyNbCh::CVD(d.buf.CREDITPCM) * 100)};
    }
    return m;
  }
  void ExpectTitle(CgData& d, long long debit, long long credit, long long balance,
                   const std::string& moved) {
    // The title is read back from its stored record, not from whatever the calculation left in the
    // buffers.
    d.FillFrom(CgFile::Pc, Stored(CgFile::Pc, title_, &d));
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTDPC) * 100), debit);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTCPC) * 100), credit);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.SOLDEPC) * 100), balance);
    EXPECT_EQ(d.buf.MVTPC, moved);
  }

  std::int32_t title_ = 0;
};

TEST_F(CgTitleTotals, TitleGetsTheTotalsAndMonthlyTotalsOfItsMovedAccounts) {
  Build(Data());
  Run(Data());
  // Only 401 counts: 100.00 and 30.00 leave a balance of 70.00. The 999 of 402 or the 500 of 41
  // would show up here at once.
  ExpectTitle(Data(), 10000, 3000, 7000, "O");
  EXPECT_EQ(Months(Data(), "40"), Months(Data(), "401"));
  // January without a code, February without a code and February with code 3; the analytic split
  // is kept, not merged by month.
  EXPECT_EQ(Months(Data(), "40").size(), 3u);
  // The heading counts both accounts under the title, 401 and 402, but a progress line appears
  // only for 401, the one that was moved.
  const std::vector<std::string> shown = {
      "Efface", "Pos 1,1",
      "Bloc N [Nouveau Titre ===> Reconstitution du Cumul Mensuel,et Cumul Total du Titre 40,,"
      "        Sur 2 Comptes à Calculer]"_cp,
      "Centre 4 B           Compte 401        A Totaliser 1    ", "Efface"};
  EXPECT_EQ(display_->calls, shown);
}

TEST_F(CgTitleTotals, ExistingMonthlyTotalsOfTheTitleAreAddedInto) {
  Build(Data());
  // January of the title already holds 5 before the run; the 60 of 401 is added to it, giving
  // 65.00, or 6500 cents.
  Chart(Data()).Monthly("40", "01", 0, 5, 0);
  Run(Data());
  // The key is year, month and a two-character analytic code, blank when there is none. A missing
  // entry would read as zero and fail the comparison.
  EXPECT_EQ(Months(Data(), "40")["202601  "], std::make_pair(6500LL, 0LL));
}

TEST_F(CgTitleTotals, TitleWithoutMovedAccountIsUnmoved) {
  Chart c(Data());
  // The title starts with totals of 5 and marked as moved, so the run must reset them rather than
  // leave them alone.
  title_ = c.Account("40", true, true, 5, 5);
  c.Account("402", false);
  Run(Data());
  ExpectTitle(Data(), 0, 0, 0, "N");
  EXPECT_TRUE(Months(Data(), "40").empty());
}

TEST_F(CgTitleTotals, NothingHappensWhenTheWorkingFlagIsNotTitle) {
  Build(Data());
  // Whole files are compared, so even a record rewritten with a different unused byte would be
  // noticed.
  const std::string pc = ReadAll("01/01Pc.Dat");
  const std::string pcm = ReadAll("01/01Pcm.Dat");
  Run(Data(), "N");
  EXPECT_EQ(ReadAll("01/01Pc.Dat"), pc);
  EXPECT_EQ(ReadAll("01/01Pcm.Dat"), pcm);
  EXPECT_TRUE(display_->calls.empty());
}

TEST_F(CgTitleTotals, ARecordThatIsNotTheTitleIsRefused) {
  Build(Data());
  const std::string pc = ReadAll("01/01Pc.Dat");
  title_ = 2;  // 401
  EXPECT_THROW(Run(Data()), KyError);
  // The refusal comes before any write to the chart: the file is byte for byte what it was.
  EXPECT_EQ(ReadAll("01/01Pc.Dat"), pc);
}

// The chart of another company, declared with its own application object, is worked on through
// the channels and trees given; the current company's channels stay as they were.
TEST_F(CgTitleTotals, WorksOnTheChannelsGivenAndLeavesTheCurrentOnesAlone) {
  KyDec kd;
  auto other = std::make_shared<testing::CgApp>();
  // The directory has to exist before the files of company 02 are declared in it.
  std::filesystem::create_directories(dir_ + "/02");
  // Company 02 is made current only while its files are declared and filled.
  kd.DllApl() = other;
  kd.Cp() = "02";
  kd.DirEnt() = dir_ + "/02/";
  other->data.DeclareFichiersCg();
  Build(other->data);
  // Company 01 is current again before the run, so a function that used the current channels
  // instead of those given would change 01's files.
  kd.DllApl() = app_;
  kd.Cp() = "01";
  kd.DirEnt() = dir_ + "/01/";

  // Channel numbers and file contents are both noted: the first would reveal swapped channels, the
  // second a write to the wrong company.
  const std::int16_t pc = Data().NF(CgFile::Pc);
  const std::int16_t pcm = Data().NF(CgFile::Pcm);
  const std::string ownPc = ReadAll("01/01Pc.Dat");
  Run(other->data);
  EXPECT_EQ(Data().NF(CgFile::Pc), pc);
  EXPECT_EQ(Data().NF(CgFile::Pcm), pcm);
  EXPECT_EQ(ReadAll("01/01Pc.Dat"), ownPc);
  ExpectTitle(other->data, 10000, 3000, 7000, "O");
  // Both sides are read through the other company's data, whose title must have received the
  // months of its own 401.
  EXPECT_EQ(Months(other->data, "40"), Months(other->data, "401"));
}

TEST_F(CgAccounts, TotalsLineOfAnAccount) {
  Chart c(Data());
  // 1234.50 debit less 2000 credit is -765.50, which the line shows as 765.50 followed by the
  // side, Crédit.
  c.Account("401", false, true, 1234.5, 2000);
  // No Lire comes between: the line is made from the account still in the buffers after its
  // creation. The argument 5 leads to position 6,1, one row further down.
  EXPECT_TRUE(AffCumulCpt(Data(), 5));
  EXPECT_EQ(LigneCumulCpt(Data()),
            "Cumul : Débit 1 234.50 Crédit 2 000.00 - Solde 765.50 Crédit"_cp);
  const std::vector<std::string> shown = {"Pos 6,1", "Bloc B [" + LigneCumulCpt(Data()) + "]"};
  EXPECT_EQ(display_->calls, shown);
  c.Account("402", false);
  // An account never moved returns false and gets a message in place of the totals.
  EXPECT_FALSE(AffCumulCpt(Data(), 5));
  EXPECT_EQ(display_->calls.back(), "Bloc B [Aucun Mouvement sur ce Compte]");
}

// A small chart for the lists: 401 DUPONT (two addresses), 4011 DURAND, 411 DUPUIS.

TEST_F(CgAccountLists, RootRowsInKeyOrderWithTheTownOfTheFirstAddress) {
  // "N" searches by number: root 40 takes 401 and 4011 but not 411. Of the two addresses of 401
  // only the first gives the town, and an account without an address has it blank.
  EXPECT_EQ(
      LignesCptRacine(Data(), "N", "40", "[]"),
      "[" + Row("401", "DUPONT", "75012 PARIS DOUZIEME") + "," + Row("4011", "DURAND", "") + "]");
  // "A" searches by name, and the blanks after the root are ignored; DURAND does not begin with
  // DUP and is left out.
  EXPECT_EQ(LignesCptRacine(Data(), "A", "DUP  ", "[]"),
            "[" + Row("401", "DUPONT", "75012 PARIS DOUZIEME") + "," +
                Row("411", "DUPUIS", "69001 LYON") + "]");
  // The last argument restricts the account numbers: 401 matches the name but lies outside 410 to
  // 419.
  EXPECT_EQ(LignesCptRacine(Data(), "A", "DUP", "[[410,419]]"),
            "[" + Row("411", "DUPUIS", "69001 LYON") + "]");
}

TEST_F(CgAccountLists, OneRowIsTakenAtOnceSeveralAreListedNoneGivesNothing) {
  // The argument carries the root in and the chosen account out, padded to ten characters. As 4011
  // is the only match, no list is shown.
  std::string r = "4011";
  ChoixCptRacine(Data(), "N", r, "[]");
  EXPECT_EQ(r, Fit("4011", 10));
  EXPECT_TRUE(display_->calls.empty());

  // No match empties the argument, so the caller is not left with the root as if it were an
  // account.
  r = "XYZ";
  ChoixCptRacine(Data(), "A", r, "[]");
  EXPECT_EQ(r, "");
  EXPECT_TRUE(display_->calls.empty());

  display_->answer = 2;
  // The trailing blank is dropped: root 4 matches all three accounts, and answer 2 takes the
  // second in key order, 4011.
  r = "4 ";
  ChoixCptRacine(Data(), "N", r, "[]");
  EXPECT_EQ(r, Fit("4011", 10));
  ASSERT_EQ(display_->calls.size(), 1u);
  EXPECT_EQ(display_->calls[0],
            "Liste CHOIX DU COMPTE DE RACINE «4» "_cp
            "[[G,10,No Compte],[G,40,Nom du Compte],[G,20,Code Postal et Ville],[C,1,Titre],"
            "[C,1,Let],[C,1,Mvt],[C,1,Ana],[C,1,Bud],[C,1,Det Clo],[C,1,Sens]]");

  display_->answer = 0;  // the list left without a choice
  r = "4";
  ChoixCptRacine(Data(), "N", r, "[]");
  EXPECT_EQ(r, "");

  // The list by name says so: it never carries the title of the list by number.
  r = "DUP";
  ChoixCptRacine(Data(), "A", r, "[]");
  EXPECT_TRUE(display_->calls.back().starts_with("Liste CHOIX DU COMPTE PAR LE NOM «DUP» "_cp))
      << display_->calls.back();
}

TEST_F(CgAccountLists, AddressSearchIsCaseSensitiveAndAlwaysListed) {
  // A single address matches, but unlike the search by root it is still listed and has to be
  // chosen.
  display_->answer = 1;
  std::string t = "RUE";
  ChoixCptAdr(Data(), t, "[]");
  EXPECT_EQ(t, Fit("401", 10));
  EXPECT_EQ(display_->rows, "[[" + Fit("401", 10) + "," + Fit("DUPONT", 40) + ",12 RUE HAUTE]]");
  EXPECT_EQ(display_->calls.back(),
            "Liste CHOIX DU COMPTE - RECH ADRESSE DE «RUE» "_cp
            "[[G,10,No Compte],[G,40,Nom du Compte],[G,30,Occurence dans Adresse]]");

  EXPECT_EQ(LignesCptAdr(Data(), "LYON", "[]"),
            "[[" + Fit("411", 10) + "," + Fit("DUPUIS", 40) + ",69001 LYON]]");
  // Lower-case "lyon" does not find the address line written LYON.
  EXPECT_EQ(LignesCptAdr(Data(), "lyon", "[]"), "[]");
  // The empty text: every address with a non-empty line, its first line given.
  EXPECT_EQ(LignesCptAdr(Data(), "", "[]"), "[[" + Fit("401", 10) + "," + Fit("DUPONT", 40) +
                                                ",12 RUE HAUTE],[" + Fit("411", 10) + "," +
                                                Fit("DUPUIS", 40) + ",3 place du marche]]");

  // The number of calls is noted because earlier lists are already recorded; an unchanged count
  // proves that an empty result shows none.
  const std::size_t shown = display_->calls.size();
  t = "NULLE PART";
  ChoixCptAdr(Data(), t, "[]");
  EXPECT_EQ(t, "");
  EXPECT_EQ(display_->calls.size(), shown);
}

TEST(CgLettering, OwnOptionThenTheCompanysThenYes) {
  // The account's own option wins over the company's; the company's counts only when the account's
  // is blank.
  EXPECT_EQ(OptionLetCpt("N", "O"), "N");
  EXPECT_EQ(OptionLetCpt(" ", "N"), "N");
  // With neither set the answer is yes, and an empty string counts as blank just as a space does.
  EXPECT_EQ(OptionLetCpt(" ", " "), "O");
  EXPECT_EQ(OptionLetCpt("", ""), "O");
}

}  // namespace
}  // namespace ky

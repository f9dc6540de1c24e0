// The range screen and the bounded deletion program, end to end on the in-memory screen: keys
// typed into the cells, then the rows shown, the selection returned and the chart on disk.
#include <functional>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/chart/cg_ranges.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

class RangesScreenTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    Chart c(Data());
    c.Account("40", true, true);
    c.Account("401", false, true);
    c.Account("4011", false, false);
    c.Account("411", false, false);
    c.Account("512", false, true);
    c.Account("6", true, false);
    c.Account("6061", false, false);
  }

  // Runs the screen; the rows of the result as "RD-RF M: accounts".
  std::vector<std::string> Ranges(std::string options = "[]") {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    std::string liste;
    tr = 0;
    BornePc(Data(), "ESSAI", options, liste, tr);
    EXPECT_EQ(options, "[]");
    EXPECT_FALSE(scripted->ran_out) << Dump();
    BracketListService bl;
    std::vector<std::string> rows;
    while (bl.NbListe(liste) > 0) {
      std::string el, rd, rfin, m, codes;
      bl.PremList(liste, el);
      bl.PremList(el, rd);
      bl.PremList(el, rfin);
      bl.PremList(el, m);
      bl.PremList(el, codes);
      std::string row = rd + "-" + rfin + " " + m + ":";
      while (bl.NbListe(codes) > 0) {
        std::string code;
        bl.PremList(codes, code);
        row += " " +
               std::string(KyNbCh::FRD(CgPlace::NCPC.Of(Stored(CgFile::Pc, KyNbCh::FRecNb(code)))));
      }
      rows.push_back(row);
    }
    return rows;
  }
  // One row typed: start root, end root, mode.
  void Row(const std::string& rd, const std::string& rfin, const std::string& m) {
    Field(rd);
    Field(rfin);
    Field(m);
  }

  std::int16_t tr = 0;
};

TEST_F(RangesScreenTest, DefaultRowThenEmptyStartRootTakesTheWholeChart) {
  Enters(3);  // row 1 as proposed: 40 to 6061, mode C
  Field("");  // row 2: empty start root ends the entry
  EXPECT_EQ(Ranges(), std::vector<std::string>{"40-6061 C: 40 401 4011 411 512 6 6061"});
  EXPECT_TRUE(OnScreen(" 1ère"_cp)) << Dump();
  EXPECT_TRUE(OnScreen("Ordre Numéros de Comptes"_cp));
}

TEST_F(RangesScreenTest, UpOnTheFirstStartRootLeavesWithNothing) {
  scripted->Key(kUp);
  EXPECT_TRUE(Ranges().empty());
  EXPECT_EQ(tr, kUp);
}

TEST_F(RangesScreenTest, RowsAreSortedAndEachSelectsInItsOrder) {
  Row("6", "7", "a");  // lower case taken as A
  Row("4", "5", "C");
  Field("");
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"4-5 C: 40 401 4011 411 512", "6-7 A: 6061"}));
  EXPECT_TRUE(OnScreen(" 2ème"_cp)) << Dump();
  EXPECT_TRUE(OnScreen("Ordre des Noms de Compte"));
}

TEST_F(RangesScreenTest, ARangeInsideARowAboveIsAskedAgain) {
  Row("401", "409", "C");
  Field("40");
  Field("40");  // 40 is a root of 401 and 409: the start root is asked again
  watching->watch = "Ce Bornage est déjà inclus, en tout ou partie, à la ligne No 1"_cp;
  Row("5", "5", "C");
  Field("");
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"401-409 C: 401 4011", "5-5 C: 512"}));
  EXPECT_TRUE(watching->seen) << Dump();
}

// Every value refused is asked again with the reason on the caret line.
TEST_F(RangesScreenTest, EndRootBelowStartAndBadModesAreAskedAgainSayingWhy) {
  watching->record = true;
  Field("");  // no first start root: asked again
  Field("5");
  Field("4");  // below the start root: asked again
  Field("");   // empty: asked again
  Field("6");
  Field("T");  // refused with the option that excludes title accounts
  Field("X");  // never a mode
  Field("C");
  Field("");
  EXPECT_EQ(Ranges("[MVT,¬TITRE]"_cp), std::vector<std::string>{"5-6 C: 512"});
  for (const char* motif :
       {"Racine de Début Obligatoire sur la 1ère Ligne - Curseur",
        "Racine de Fin Incorrecte : Égale ou Après la Racine de Début 5 - Curseur",
        "Mode Incorrect : C ou A - Curseur"}) {
    EXPECT_GE(watching->FrameWith(Utf8ToCp1252(motif)), 0) << motif;
  }
}

TEST_F(RangesScreenTest, BoundedDeletionConfirmedDeletesTheUnmovedAccounts) {
  scripted->Type("O");  // ETES VOUS SUR: a yes/no field ends as its letter is typed
  Field("40");
  Field("6061");
  Field("C");
  Field("");
  kd.AbandonSaisie() = false;
  SupBPc(Data());
  EXPECT_FALSE(scripted->ran_out) << Dump();
  for (const auto& [n, stays] : std::vector<std::pair<std::string, bool>>{{"40", true},
                                                                          {"401", true},
                                                                          {"4011", false},
                                                                          {"411", false},
                                                                          {"512", true},
                                                                          {"6", true},
                                                                          {"6061", false}}) {
    EXPECT_EQ(Numero(n) != 0, stays) << n;
  }
  EXPECT_TRUE(OnScreen("Compte Supprimé 4011       COMPTE 4011"_cp)) << Dump();
  EXPECT_TRUE(OnScreen("Compte Supprimé 6061"_cp)) << Dump();
  EXPECT_FALSE(OnScreen("Compte Supprimé 401 "_cp));
  EXPECT_TRUE(OnScreen("3 Compte(s) Non Mouvementé(s) Supprimé(s)"_cp)) << Dump();
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

TEST_F(RangesScreenTest, BoundedDeletionAnsweredNoEndsAtOnce) {
  scripted->Type("N");
  kd.AbandonSaisie() = false;
  SupBPc(Data());
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(OnScreen("Racine"));
  for (const char* n : {"40", "401", "4011", "411", "512", "6", "6061"}) {
    EXPECT_NE(Numero(n), 0) << n;
  }
}

// The way a program opens on the range screen: it goes on only with ranges given, and leaves
// on any way out of the screen, even after rows were typed.
TEST_F(RangesScreenTest, ProgramGoesOnOnlyWithRangesGiven) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    bool goes_on;
    bool abandoned;  // the script runs out, which abandons the entry
  };
  const std::vector<Case> cases = {
      {"whole chart",
       [this] {
         Enters(3);
         Field("");
       },
       true, false},
      {"up on the first start root", [this] { scripted->Key(kUp); }, false, false},
      {"page up on the first start root", [this] { scripted->Key(kPgUp); }, false, false},
      {"abandoned in the first row", [this] { Field("4"); }, false, true},
      {"abandoned after a whole row", [this] { Row("4", "5", "C"); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    c.keys();
    std::string options = "[]", liste = "[]";
    tr = 0;
    EXPECT_EQ(BornesOuSortie(Data(), "ESSAI", options, liste, tr), c.goes_on) << liste;
    EXPECT_EQ(scripted->ran_out, c.abandoned) << Dump();
    EXPECT_EQ(options, "[]");
    if (c.goes_on) {
      EXPECT_NE(liste, "[]");
    }
  }
}

}  // namespace
}  // namespace ky::testing

// The lettering table on a posted ledger: what LetLect loads for a period and its options, what
// EcrLettrage writes back, the lettering of the accounts of a selection and the immediate
// lettering after a posting.
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/lettering/lettering_fixture.h"

namespace ky::testing {
namespace {

struct Loaded {
  std::int32_t e;
  std::string let, partial;  // date texts, "" for none
  bool operator==(const Loaded&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Loaded& l) {
  return o << "{" << l.e << "," << l.let << "," << l.partial << "}";
}

class LetLectTest : public LetteringTest {
 protected:
  std::vector<Loaded> Load(bool modlet, bool anulet, std::int32_t& deb, std::int32_t& fin) {
    Account("41100010");
    LetLect(D(), TabLet(), modlet, anulet, deb, fin);
    std::vector<Loaded> r;
    DateService ds;
    for (const EltLet& x : TabLet().elements) {
      r.push_back({x.NOENRL, x.DATLETL ? ds.DateNoTexte(x.DATLETL) : "",
                   x.DATLETPL ? ds.DateNoTexte(x.DATLETPL) : ""});
    }
    return r;
  }
};

TEST_F(LetLectTest, PeriodAndOptionsDecideWhatIsLoaded) {
  const std::int32_t m1 = P("41100010", "10/01/2024", "D", 100, "F1");
  const std::int32_t m2 = P("41100010", "15/01/2024", "C", 100, "", "20/01/2024");
  const std::int32_t m3 = P("41100010", "20/01/2024", "D", 50, "", "20/01/2024");
  const std::int32_t m4 = P("41100010", "05/02/2024", "D", 30, "", "10/06/2024");
  const std::int32_t m5 = P("41100010", "10/02/2024", "C", 40.004);
  const std::int32_t m6 = P("41100010", "15/02/2024", "C", 25);
  const std::int32_t m7 = P("41100010", "10/05/2024", "D", 70);
  P("41100011", "10/01/2024", "D", 1);
  SetDates(m5, "", "12/02/2024");
  SetDates(m6, "", "15/06/2024");
  struct Case {
    bool modlet, anulet;
    const char* deb;
    const char* fin;
    std::vector<Loaded> loaded;
    double partial;
  };
  const std::vector<Case> cases = {
      // Lettered or partial inside the period: left out, partial ones counted.
      {false, false, "01/01/2024", "31/03/2024", {{m1, "", ""}}, -40},
      // With the modification option: loaded with their dates.
      {true,
       false,
       "01/01/2024",
       "31/03/2024",
       {{m1, "", ""}, {m2, "20/01/2024", ""}, {m3, "20/01/2024", ""}, {m5, "", "12/02/2024"}},
       0},
      // With the cancellation: loaded as neither lettered nor partial.
      {true,
       true,
       "01/01/2024",
       "31/03/2024",
       {{m1, "", ""}, {m2, "", ""}, {m3, "", ""}, {m5, "", ""}},
       0},
      // A period of one day.
      {true, false, "20/01/2024", "20/01/2024", {{m3, "20/01/2024", ""}}, 0},
      // Lettering after the period (m4) and partial after it (m6) are never loaded.
      {true, true, "01/02/2024", "31/03/2024", {{m5, "", ""}}, 0},
  };
  for (const Case& c : cases) {
    std::int32_t deb = Day(c.deb), fin = Day(c.fin);
    EXPECT_EQ(Load(c.modlet, c.anulet, deb, fin), c.loaded) << c.deb << " " << c.modlet;
    EXPECT_DOUBLE_EQ(TabLet().SoldePartiel, c.partial) << c.deb << " " << c.modlet;
    EXPECT_EQ(deb, Day(c.deb));
  }
  // Bounds 0: the first and last movement dates, given back.
  std::int32_t deb = 0, fin = 0;
  EXPECT_EQ(Load(false, false, deb, fin), (std::vector<Loaded>{{m1, "", ""}, {m7, "", ""}}));
  EXPECT_EQ(deb, Day("10/01/2024"));
  EXPECT_EQ(fin, Day("10/05/2024"));
  // The fields of an element.
  const EltLet& x = TabLet()[1];
  EXPECT_EQ(x.DATL, Day("10/01/2024"));
  EXPECT_EQ(x.NOPL, Fit("F1", 15));
  EXPECT_EQ(x.SENSL, "D");
  EXPECT_EQ(x.MTL, 100);
  EXPECT_EQ(x.DATEVL, 0);
  EXPECT_EQ(x.NOLIGL, 0);
  (void)m4;
  (void)m6;
}

TEST_F(LetLectTest, AccountWithoutMovementsKeepsItsBoundsAndAnEmptyTable) {
  std::int32_t deb = 0, fin = 0;
  Account("41100011");
  TabLet().elements.push_back({});
  LetLect(D(), TabLet(), false, false, deb, fin);
  EXPECT_EQ(TabLet().NbLet(), 0);
  EXPECT_EQ(deb, 0);
  EXPECT_EQ(fin, 0);
  const std::string log = AnomalyLog();
  const std::string line = "Pas d'Ecriture sur 41100011";
  const auto first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << log;  // once per bound
  EXPECT_NE(log.find("LETLECT"), std::string::npos);
}

TEST_F(LetLectTest, CentralisedDetailLinesAreNeverLoaded) {
  Use("VT", " 2");
  P("41100010", "10/01/2024", "D", 100);
  P("41100010", "12/01/2024", "D", 50);
  std::int32_t deb = 0, fin = 0;
  const std::vector<Loaded> l = Load(false, false, deb, fin);
  ASSERT_EQ(l.size(), 1u);  // the month's centralisation movement only
  EXPECT_EQ(TabLet()[1].MTL, 150);
}

TEST_F(LetteringTest, WritingBackSetsTheDatesClearsThePartialAndMarksTheAccount) {
  const std::int32_t a = P("41100010", "10/01/2024", "D", 100, "F1");
  const std::int32_t b = P("41100010", "15/01/2024", "C", 100, "F1");
  const std::int32_t c = P("41100010", "16/01/2024", "C", 5);
  SetDates(b, "", "15/01/2024");
  Account("41100010");
  EXPECT_EQ(Pc("41100010").lettered, "N");
  std::int32_t deb = 0, fin = 0;
  LetLect(D(), TabLet(), true, false, deb, fin);
  ASSERT_EQ(TabLet().NbLet(), 3);
  TabLet()[1].DATLETL = TabLet()[2].DATLETL = Day("15/01/2024");
  TabLet()[3].DATLETPL = Day("16/01/2024");
  const std::string before = Stored(CgFile::Ecrit, a);
  EcrLettrage(D(), TabLet());
  EXPECT_EQ(Let(a), "15/01/2024");
  EXPECT_EQ(Let(b), "15/01/2024");
  EXPECT_EQ(Partial(b), "");  // lettered: the partial mark goes
  EXPECT_EQ(Let(c), "");
  EXPECT_EQ(Partial(c), "16/01/2024");
  EXPECT_EQ(Pc("41100010").lettered, "O");
  // Only the two dates changed in the record.
  std::string after = Stored(CgFile::Ecrit, a);
  after.replace(CgPlace::DATLETM.at(), CgPlace::DATLETM.size(), CgPlace::DATLETM.Of(before));
  EXPECT_EQ(after, before);
  ExpectSound();
}

TEST_F(LetteringTest, UnletteringPartOfAGroupUnlettersTheMembersOutsideThePeriod) {
  // A group lettered on 20/02 whose invoice is dated in January, before the period loaded.
  const std::int32_t a = P("41100010", "10/01/2024", "D", 100, "", "20/02/2024");
  const std::int32_t b = P("41100010", "20/02/2024", "C", 100, "", "20/02/2024");
  const std::int32_t c = P("41100010", "21/02/2024", "D", 30, "", "22/02/2024");
  const std::int32_t e = P("41100010", "22/02/2024", "C", 30, "", "22/02/2024");
  ExpectSound();
  Account("41100010");
  std::int32_t deb = Day("01/02/2024"), fin = Day("29/02/2024");
  LetLect(D(), TabLet(), true, true, deb, fin);  // the lettering of February cancelled
  ASSERT_EQ(TabLet().NbLet(), 3);
  EcrLettrage(D(), TabLet());
  for (std::int32_t x : {a, b, c, e}) EXPECT_EQ(Let(x), "") << x;
  ExpectSound();
}

TEST_F(LetteringTest, AutomaticLetteringOfTheAccountsOfARangeScreen) {
  P("41100010", "10/01/2024", "D", 100, "F1");
  const std::int32_t pay = P("41100010", "15/01/2024", "C", 100, "F1");
  P("41100011", "10/01/2024", "D", 70);  // nothing to letter
  P("41100001", "10/01/2024", "D", 20);  // not letterable
  P("41100001", "11/01/2024", "C", 20);
  auto selection = [&] {
    std::string options = "[MVT,\xACTITRE]";
    OptionsBornes o = LitOptionsBornes(options);
    return SelectionBornes(D(), {{"4", "5", "C"}}, o);
  };
  std::vector<std::string> seen;
  auto note = [&](const std::string& n) { seen.push_back(std::string(KyNbCh::FRD(n))); };
  EXPECT_EQ(LetAutoComptes(D(), selection(), false, {}, note), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"41100010", "41100011"}));
  EXPECT_EQ(Let(pay), "15/01/2024");
  EXPECT_EQ(Pc("41100010").lettered, "O");
  EXPECT_EQ(Pc("41100011").lettered, "O");  // up to date although nothing was lettered
  EXPECT_EQ(Pc("41100001").lettered, "N");
  // Up to date: skipped, unless asked again.
  seen.clear();
  EXPECT_EQ(LetAutoComptes(D(), selection(), false, {}, note), 0);
  EXPECT_EQ(LetAutoComptes(D(), selection(), true, {}, note), 2);
  // A posting makes the account to be lettered again.
  P("41100011", "12/01/2024", "C", 70);
  EXPECT_EQ(Pc("41100011").lettered, "N");
  seen.clear();
  EXPECT_EQ(LetAutoComptes(D(), selection(), false, {}, note), 1);
  EXPECT_EQ(seen, std::vector<std::string>{"41100011"});
  ExpectSound();
}

TEST_F(LetteringTest, AWriteRefusedStopsTheLetteringAndKeepsTheRebuildMark) {
  std::vector<std::int32_t> mv;
  for (int i = 0; i < 6; ++i) {
    const std::string piece = "F" + std::to_string(i / 2);
    mv.push_back(
        P("41100010", "1" + std::to_string(i) + "/01/2024", i % 2 ? "C" : "D", 10 + i / 2, piece));
  }
  std::string options = "[MVT]";
  const std::string selection =
      SelectionBornes(D(), {{"41100010", "41100010", "C"}}, LitOptionsBornes(options));
  bool completed = false;
  int stopped = 0;
  for (int stop_at = 1; !completed && stop_at < 100; ++stop_at) {
    SCOPED_TRACE("write " + std::to_string(stop_at));
    for (std::int32_t e : mv) SetDates(e, "", "");
    KyDec().MarqueRecons().clear();
    int writes = 0;
    try {
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        return size != 0 && ++writes == stop_at;
      });
      LetAutoComptes(D(), selection, true);
      completed = true;
    } catch (const KyError&) {
      ++stopped;
    }
    RecordFileService::SetWriteFault({});
    TabLet().Vide();
    if (!completed) {
      EXPECT_EQ(KyDec().MarqueRecons(), "O");
    }
    // Each movement is as it was or lettered with its pair's date, never anything else.
    for (std::size_t i = 0; i < mv.size(); ++i) {
      const std::string l = Let(mv[i]);
      const std::string pair = "1" + std::to_string(i | 1) + "/01/2024";
      EXPECT_TRUE(l.empty() || l == pair) << i << " " << l;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(stopped, 0);
  ExpectSound();
}

TEST_F(LetteringTest, ImmediateLetteringAfterAPosting) {
  const std::int32_t inv = P("41100010", "15/03/2024", "D", 1196, "F001");
  ResultatImmediat r = LettrageImmediat(D(), "41100010", "O", inv);
  EXPECT_TRUE(r.fait);
  EXPECT_FALSE(r.mvtLettre);  // alone: the entry offers the manual lettering
  TabLet().Vide();
  const std::int32_t pay = P("41100010", "20/03/2024", "C", 1196, "F001");
  r = LettrageImmediat(D(), "41100010", "O", pay);
  EXPECT_TRUE(r.fait);
  EXPECT_TRUE(r.mvtLettre);
  TabLet().Vide();
  EXPECT_EQ(Let(inv), "20/03/2024");
  EXPECT_EQ(Let(pay), "20/03/2024");
  // A column or an account that is not letterable: nothing runs.
  const std::int32_t x = P("41100010", "21/03/2024", "D", 5, "F9");
  const std::int32_t y = P("41100010", "22/03/2024", "C", 5, "F9");
  EXPECT_FALSE(LettrageImmediat(D(), "41100010", "N", y).fait);
  EXPECT_FALSE(LettrageImmediat(D(), "41100001", "O", y).fait);
  EXPECT_FALSE(LettrageImmediat(D(), "49999999", "O", y).fait);
  EXPECT_EQ(Let(x), "");
  ExpectSound();
}

}  // namespace
}  // namespace ky::testing

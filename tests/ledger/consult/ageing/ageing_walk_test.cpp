// The walks of the ageing programs over one account, on movements posted through the posting
// service: where the analysis by date places each movement, what it leaves out, gathers or
// merges; which part of the schedule a movement belongs to and which discounts join its line;
// the e-mail line of a statement.
#include "ledger/consult/ageing/ageing_fixture.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

// One detail line as the walk handed it over, kept for comparison with the expected ones. The two
// dates are filled only for a line that gathers partially lettered movements and are empty
// otherwise. The defaulted equality compares all five members, so a wrong date fails a case just
// as a wrong amount does.
struct Noted {
  std::int16_t col;
  double amount;
  bool partial;
  std::string from, to;
  bool operator==(const Noted&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failed comparison would show the raw bytes of the lines.
void PrintTo(const Noted& n, std::ostream* os) {
  *os << "{col " << n.col << ", " << n.amount << (n.partial ? ", partial " : "") << n.from << " "
      << n.to << "}";
}

class NoteAcd : public SortieAcd {
 public:
  // Copies the values out during the call and appends them, so the order in which the walk emits
  // its lines is part of what the tests check.
  void Ligne(CgData&, const LigneAcd& l) override {
    lines.push_back({l.Col, l.Montant, l.Partiel, l.DebPartiel, l.FinPartiel});
  }
  std::vector<Noted> lines;
};

class AgeingWalk : public AgeingTest {
 protected:
  // Columns from 01/03/2024: March, April, May; "Postérieur" is column 4.
  ColonnesAcd Columns(const std::string& dra = "E") {
    // Three end dates give five columns: 0 holds what lies before the start, 1 to 3 the months,
    // and 4 what lies after the last end. The expected arrays below rely on this count of five.
    return ColonnesAcd::Cree(Day("01/03/2024"),
                             {Day("31/03/2024"), Day("30/04/2024"), Day("31/05/2024")}, dra);
  }
};

TEST_F(AgeingWalk, ColumnsAreContiguousFromTheDayBeforeTheStart) {
  const ColonnesAcd c = Columns();
  ASSERT_EQ(c.Tab.size(), 5u);
  // Column 0 has no start of its own to check. Its end is derived from the start of the analysis,
  // 01/03/2024 minus one day.
  EXPECT_EQ(c.Tab[0].DateFin, "29/02/2024");  // a leap year
  EXPECT_EQ(c.Tab[1].DateDeb, "01/03/2024");
  EXPECT_EQ(c.Tab[2].DateDeb, "01/04/2024");
  EXPECT_EQ(c.Tab[3].DateDeb, "01/05/2024");
  EXPECT_EQ(c.Tab[3].DateFin, "31/05/2024");
  // Both ends of a column belong to it: 31/03 is still column 1 and 01/04 already column 2. Days
  // far outside fall into the two outer columns, so a lookup gives an index that exists in the
  // table.
  const struct {
    const char* day;
    std::int16_t col;
  } cases[] = {{"01/01/2000", 0}, {"29/02/2024", 0}, {"01/03/2024", 1}, {"31/03/2024", 1},
               {"01/04/2024", 2}, {"31/05/2024", 3}, {"01/06/2024", 4}, {"01/01/2030", 4}};
  for (const auto& k : cases) EXPECT_EQ(c.Colonne(Day(k.day)), k.col) << k.day;
  // The width shrinks as columns are added, but not by a constant step: with true it loses 10 and
  // then 15. With false, one and three columns both give 51, and the fourth and fifth take 15
  // each, 51 to 36 to 21.
  EXPECT_EQ(LargeurLibelleAcd(1, true), 76);
  EXPECT_EQ(LargeurLibelleAcd(2, true), 66);
  EXPECT_EQ(LargeurLibelleAcd(3, true), 51);
  EXPECT_EQ(LargeurLibelleAcd(1, false), 51);
  EXPECT_EQ(LargeurLibelleAcd(3, false), 51);
  EXPECT_EQ(LargeurLibelleAcd(4, false), 36);
  EXPECT_EQ(LargeurLibelleAcd(5, false), 21);
}

TEST_F(AgeingWalk, EachMovementInItsColumnOrLeftOut) {
  // Period 01/01/2024 - 30/06/2024. Each case is an account of its own.
  using M = Mvt;
  // The account is left empty in the movements and filled in by the loop below. The totals are
  // expected with and without detail, the lines only with it.
  const struct Case {
    const char* what;
    std::vector<M> mvts;
    // False leaves out a movement lettered by the end of the period. One lettered on 10/07/2024,
    // after the end on 30/06, still counts as open and is shown.
    bool LET;
    // E places a movement by its due date, or by its own date when it has none; D uses its own
    // date alone. A movement of 15/02 due 10/04 thus goes to column 2 with E and to column 0 with
    // D.
    std::string DRA;
    std::array<double, 5> cols;
    // Listed in the order of emission. In the partially lettered case, 100 and -30 become one line
    // of 70 in column 2, where the last of them, 10/04, falls. It comes after the ordinary line of
    // 1, although that one is dated later, and the column totals 71.
    std::vector<Noted> lines;
  } cases[] = {
      {"no due date: placed by its own date",
       {{"", "VT", "15/03/2024", "", "D", 100}},
       false,
       "E",
       {0, 100, 0, 0, 0},
       {{1, 100, false, "", ""}}},
      {"due date chooses the column",
       {{"", "VT", "15/02/2024", "10/04/2024", "D", 100}},
       false,
       "E",
       {0, 0, 100, 0, 0},
       {{2, 100, false, "", ""}}},
      {"by movement date, the due date is not looked at",
       {{"", "VT", "15/02/2024", "10/04/2024", "C", 100}},
       false,
       "D",
       {-100, 0, 0, 0, 0},
       {{0, -100, false, "", ""}}},
      {"due after DATF: after the last column",
       {{"", "VT", "15/03/2024", "15/01/2025", "D", 7}},
       false,
       "E",
       {0, 0, 0, 0, 7},
       {{4, 7, false, "", ""}}},
      {"dated after DATF: not taken",
       {{"", "VT", "10/07/2024", "", "D", 7}},
       false,
       "E",
       {0, 0, 0, 0, 0},
       {}},
      {"lettered in the period, without lettered movements: left out",
       {{"", "VT", "15/03/2024", "", "D", 5, "FAC", "20/03/2024"}},
       false,
       "E",
       {0, 0, 0, 0, 0},
       {}},
      {"lettered in the period, with lettered movements: shown",
       {{"", "VT", "15/03/2024", "", "D", 5, "FAC", "20/03/2024"}},
       true,
       "E",
       {0, 5, 0, 0, 0},
       {{1, 5, false, "", ""}}},
      {"lettered after DATF: shown",
       {{"", "VT", "15/03/2024", "", "D", 5, "FAC", "10/07/2024"}},
       false,
       "E",
       {0, 5, 0, 0, 0},
       {{1, 5, false, "", ""}}},
      {"partially lettered: one line in the column of the last",
       {{"", "VT", "15/03/2024", "", "D", 100, "FAC", "", "20/04/2024"},
        {"", "BQ", "10/04/2024", "", "C", 30, "REG", "", "20/04/2024"},
        {"", "VT", "12/04/2024", "", "D", 1}},
       false,
       "E",
       {0, 0, 71, 0, 0},
       {{2, 1, false, "", ""}, {2, 70, true, "15/03/2024", "10/04/2024"}}},
      {"partially lettered, with lettered movements: one by one",
       {{"", "VT", "15/03/2024", "", "D", 100, "FAC", "", "20/04/2024"},
        {"", "BQ", "10/04/2024", "", "C", 30, "REG", "", "20/04/2024"}},
       true,
       "E",
       {0, 100, -30, 0, 0},
       {{1, 100, false, "", ""}, {2, -30, false, "", ""}}},
      {"a payment and its discount of the same entry: one line",
       {{"", "BQ", "15/03/2024", "", "C", 98, "REG"},
        {"", "BQ", "15/03/2024", "", "C", 2, "ESC", "", "", "", "  ", true}},
       false,
       "E",
       {0, -100, 0, 0, 0},
       {{1, -100, false, "", ""}}},
      {"a discount of another entry: a line of its own",
       {{"", "BQ", "15/03/2024", "", "C", 98, "REG"}, {"", "BQ", "15/03/2024", "", "C", 2, "ESC"}},
       false,
       "E",
       {0, -100, 0, 0, 0},
       {{1, -98, false, "", ""}, {1, -2, false, "", ""}}},
  };
  int i = 0;
  for (const Case& k : cases) {
    // An account for each case, 411A1, 411A2 and so on, keeps the movements of one case out of the
    // totals of the next.
    const std::string n = "411A" + std::to_string(++i);
    Account(n, true);
    // Taken by copy, because the table is const and the account has to be set before posting.
    for (M m : k.mvts) {
      m.account = n;
      Post(m);
    }
    // The second pass proves that dropping the detail changes neither the column totals nor the
    // result, only the lines.
    for (bool detail : {true, false}) {
      Take(n);
      // The movement's own date decides whether it is in this period. One dated 10/07 is dropped,
      // while one dated 15/03 and due 15/01/2025 is kept and goes to column 4.
      OptionsAcd o{"01/01/2024", "30/06/2024", "[]", k.LET, detail};
      ColonnesAcd c = Columns(k.DRA);
      NoteAcd s;
      const bool taken = AnalyseCompte(Data(), o, c, &s);
      SCOPED_TRACE(std::string(k.what) + (detail ? " (detail)" : " (no detail)"));
      // The result is false when nothing was retained for the account. It is expected to be the
      // same without detail, although no line is emitted then.
      EXPECT_EQ(taken, !k.lines.empty());
      for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(c.Tab[j].Montant, k.cols[j]) << j;
      EXPECT_EQ(s.lines, detail ? k.lines : std::vector<Noted>{});
    }
  }
}

TEST_F(AgeingWalk, AnalyticSelectionFiltersOnlyAnalyticAccounts) {
  // The lengths are given because the codes begin with a zero byte; built from the literal alone,
  // both strings would be empty and equal.
  const std::string a("\x00\x01", 2), b("\x00\x02", 2);
  Account("622", false, true);
  Account("623", false, false);
  for (const char* n : {"622", "623"}) {
    Post({n, "VT", "15/03/2024", "", "D", 10, "FAC", "", "", "", a});
    Post({n, "VT", "16/03/2024", "", "D", 1, "FAC", "", "", "", b});
  }
  // Only the first code is selected. The same options object serves the three walks below, so a
  // walk that altered it would show up in the last one.
  OptionsAcd o{"01/01/2024", "30/06/2024", BracketListService().Crelist({a}), false, true};
  const struct {
    const char* account;
    double march;
  } cases[] = {{"622", 10}, {"623", 11}, {"622", 10}};  // the filter stays after 623
  // 622 is analytic and keeps only the 10 of the selected code. 623 is not, so the selection is
  // ignored and 10 + 1 = 11 is expected.
  for (const auto& k : cases) {
    Take(k.account);
    ColonnesAcd c = Columns();
    NoteAcd s;
    EXPECT_TRUE(AnalyseCompte(Data(), o, c, &s));
    EXPECT_EQ(c.Tab[1].Montant, k.march) << k.account;
  }
}

class NoteEch : public SortieEch {
 public:
  // The nature is not in the line but read from the record buffer, which must therefore still hold
  // the line's main movement. For a payment merged with its discount, the expected REG checks that
  // the buffer is back on the payment.
  void Ligne(CgData& d, const LigneEch& l) override {
    lines.push_back({std::string(KyNbCh::FRD(d.buf.CODNATM)), l.Brut, l.Escompte, l.Net()});
  }
  struct Line {
    std::string nature;
    double brut, esc, net;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
};
void PrintTo(const NoteEch::Line& l, std::ostream* os) {
  *os << "{" << l.nature << " " << l.brut << " " << l.esc << " " << l.net << "}";
}

TEST_F(AgeingWalk, ScheduleSplitsAtTheReferenceDateAndMergesDiscounts) {
  // Period 01/01/2024 - 30/06/2024, reference due date 15/03/2024.
  using M = Mvt;
  using L = NoteEch::Line;
  // The discount keeps its sign and is added to the gross: a credit of 98 with a debit discount of
  // 2 nets to -98 + 2 = -96, with a credit one to -100. Unlike the analysis by date, the schedule
  // also merges a discount from the following entry, provided the dates agree; a different due
  // date keeps it apart even within one entry.
  const struct Case {
    const char* what;
    std::vector<M> mvts;
    std::vector<L> due, after;
  } cases[] = {
      {"due on the reference date: due part",
       {{"", "VT", "01/03/2024", "15/03/2024", "D", 10}},
       {{"FAC", 10, 0, 10}},
       {}},
      {"due the day after: commitment part",
       {{"", "VT", "01/03/2024", "16/03/2024", "D", 10}},
       {},
       {{"FAC", 10, 0, 10}}},
      {"no due date: by its own date",
       {{"", "VT", "20/03/2024", "", "C", 4}},
       {},
       {{"FAC", -4, 0, -4}}},
      {"lettered in the period: left out",
       {{"", "VT", "01/03/2024", "", "D", 10, "FAC", "20/03/2024"}},
       {},
       {}},
      {"lettered after the period: shown",
       {{"", "VT", "01/03/2024", "", "D", 10, "FAC", "20/07/2024"}},
       {{"FAC", 10, 0, 10}},
       {}},
      {"discount of the same entry",
       {{"", "BQ", "01/03/2024", "20/03/2024", "C", 98, "REG"},
        {"", "BQ", "01/03/2024", "20/03/2024", "D", 2, "ESC", "", "", "", "  ", true}},
       {},
       {{"REG", -98, 2, -96}}},
      {"discount in the next entry with the same dates",
       {{"", "BQ", "01/03/2024", "01/03/2024", "C", 98, "REG"},
        {"", "BQ", "01/03/2024", "01/03/2024", "C", 2, "ESC"}},
       {{"REG", -98, -2, -100}},
       {}},
      {"discount with another due date: a line of its own",
       {{"", "BQ", "01/03/2024", "01/03/2024", "C", 98, "REG"},
        {"", "BQ", "01/03/2024", "02/03/2024", "C", 2, "ESC", "", "", "", "  ", true}},
       {{"REG", -98, 0, -98}, {"ESC", -2, 0, -2}},
       {}},
  };
  int i = 0;
  for (const Case& k : cases) {
    const std::string n = "401B" + std::to_string(++i);
    Account(n, true);
    for (M m : k.mvts) {
      m.account = n;
      Post(m);
    }
    SCOPED_TRACE(k.what);
    // The two parts are walked separately over the same account, which is taken again each time.
    // Checking both lists shows that a movement appears in one part and not also in the other.
    for (bool echue : {true, false}) {
      Take(n);
      NoteEch s;
      const bool printed = EcheancierCompte(Data(), echue, Day("01/01/2024"), Day("30/06/2024"),
                                            Day("15/03/2024"), false, s);
      EXPECT_EQ(s.lines, echue ? k.due : k.after) << echue;
      EXPECT_EQ(printed, !s.lines.empty());
    }
  }
  // A discount two entries further on is not merged: an entry of another account stands between.
  Account("401Z", true);
  Account("401Y", true);
  Post({"401Z", "BQ", "01/03/2024", "01/03/2024", "C", 50, "REG"});
  // This posting uses up the entry number between the payment and its discount, so the two are no
  // longer neighbours.
  Post({"401Y", "BQ", "01/03/2024", "01/03/2024", "C", 1, "REG"});
  Post({"401Z", "BQ", "01/03/2024", "01/03/2024", "C", 5, "ESC"});
  Take("401Z");
  NoteEch s;
  EcheancierCompte(Data(), true, Day("01/01/2024"), Day("30/06/2024"), Day("15/03/2024"), false, s);
  // The dates agree and both lines are due, so the distance between the entries is the only thing
  // that prevents a single line of -55.
  EXPECT_EQ(s.lines, (std::vector<L>{{"REG", -50, 0, -50}, {"ESC", -5, 0, -5}}));
}

TEST_F(AgeingWalk, MailAddressIsTheFirstLineOfTheComment) {
  // Only the first line is considered: an address on the second does not help, and the message
  // quotes the first. A carriage return before the line feed must not remain in the result.
  const struct {
    const char* account;
    const char* comment;  // nullptr: no comment record
    std::string shown;
  } cases[] = {
      {"411M1", "compta@client.fr\nTel 01 02\n", "compta@client.fr"},
      {"411M2", "compta@client.fr\r\nTel\r\n", "compta@client.fr"},
      {"411M3", "Tel 01 02\ncompta@client.fr\n",
       "**** Tel 01 02 N'est pas une Adresse E-Mail Correcte (Pas de @) ****"},
      {"411M4", "", "**** Commentaire Vide (Pas d'Adresse E-Mail) ****"},
      {"411M5", nullptr, "**** Commentaire inexistant ****"},
  };
  for (const auto& k : cases) {
    Account(k.account);
    // An empty text still creates a record, whereas a null pointer creates none. That is what
    // separates the empty comment from the absent one, each with its own message.
    if (k.comment != nullptr) {
      Data().Blank(CgFile::Compc);
      Data().buf.NCCOMPC = Fit(k.account, 10);
      Data().buf.TEXTECOMPC = k.comment;
      Data().Cree(CgFile::Compc);
    }
    // The call below receives no account number, so it depends on the account made current here.
    Take(k.account);
    EXPECT_EQ(EMailCompc(Data()), k.shown) << k.account;
  }
}

}  // namespace
}  // namespace ky::testing

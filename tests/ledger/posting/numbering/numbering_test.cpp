// Order and movement numbers: packed forms, the next free numbers of a journal, label lines.
#include "ledger/posting/numbering/numbering.h"

#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::Fit;
using testing::RoadEnded;

class Numbering : public testing::PostingTest {
 protected:
  // An Ecrno key for order o, movement m of journal j (no record behind it: numbering reads keys).
  void Key(const std::string& j, std::int64_t o, std::int64_t m) {
    KyBa().InsS(D().NBa(CgIndex::Ecrno), Fit(j, 6) + PackOrdMvt(o, 3) + PackOrdMvt(m, 2), 1);
  }
  void Journal(const std::string& j) { B().CODJA = Fit(j, 6); }
  std::pair<std::string, std::string> Next(std::string ord) {
    std::string mvt = "?";
    EXPECT_TRUE(CalOrdEcr(D(), ord, mvt));
    return {ord, mvt};
  }
};

TEST_F(Numbering, PackedFormsAreBase256MostSignificantFirstInTheirDestination) {
  const struct {
    std::string ord, mvt;
    std::size_t ordWidth, mvtWidth;
    std::string ordPacked, mvtPacked;
  } cases[] = {
      {"1", "1", 3, 2, std::string("\0\0\x01", 3), std::string("\0\x01", 2)},
      {"258", "300", 3, 2, std::string("\0\x01\x02", 3), std::string("\x01\x2C", 2)},
      {"16777215", "65535", 3, 2, "\xFF\xFF\xFF", "\xFF\xFF"},
      {"0", "", 3, 0, std::string(3, '\0'), ""},  // an empty destination stays empty
      {"2.5", "3.5", 3, 2, std::string("\0\0\x02", 3), std::string("\0\x04", 2)},  // half to even
      {" 12 abc", "abc", 3, 2, std::string("\0\0\x0C", 3), std::string(2, '\0')},
      {"258", "7", 5, 1, std::string("\0\x01\x02  ", 5), std::string("\0", 1)},  // pad or cut
  };
  for (const auto& c : cases) {
    std::string o(c.ordWidth, '?'), m(c.mvtWidth, '?');
    CodeOrdMvt(c.ord, c.mvt, o, m);
    EXPECT_EQ(o, c.ordPacked) << c.ord;
    EXPECT_EQ(m, c.mvtPacked) << c.mvt;
  }
  std::string o, m;
  DecodeOrdMvt(std::string(3, '\0'), std::string(2, '\0'), o, m);
  EXPECT_EQ(o + "/" + m, "0/0");
  DecodeOrdMvt("   ", "  ", o, m);  // blanks are no entry number
  EXPECT_EQ(o + "/" + m, "2105376/8224");
  DecodeOrdMvt(std::string("\0\x01\x02", 3), "\x01\x2C", o, m);
  EXPECT_EQ(o + "/" + m, "258/300");
}

TEST_F(Numbering, ANumberThatDoesNotFitStopsTheRunBeforeAnythingIsWritten) {
  for (const auto& [ord, mvt] : std::vector<std::pair<std::string, std::string>>{
           {"16777216", "1"}, {"1", "65536"}, {"-1", "1"}}) {
    std::string o(3, 'x'), m(2, 'x');
    EXPECT_THROW(CodeOrdMvt(ord, mvt, o, m), RoadEnded) << ord << "/" << mvt;
    EXPECT_EQ(o + m, "xxxxx");
    EXPECT_NE(presenter_->message.find("53"), std::string::npos);
  }
}

TEST_F(Numbering, NextNumbersComeFromTheHighestKeysOfTheJournal) {
  Journal("VT");
  EXPECT_EQ(Next("0"), std::make_pair(std::string("1"), std::string("1")));  // empty journal
  for (int o = 1; o <= 41; ++o) Key("VT", o, 1);
  Key("VT2", 90, 1);  // another journal whose code begins the same way
  for (const char* asked : {"0", "", "abc", "  "}) {
    EXPECT_EQ(Next(asked), std::make_pair(std::string("42"), std::string("1"))) << asked;
  }
  Key("VT", 12, 2);
  Key("VT", 12, 5);
  EXPECT_EQ(Next("12"), std::make_pair(std::string("12"), std::string("6")));
  Journal("VT2");
  EXPECT_EQ(Next("0").first, "91");
  Journal("AC");
  EXPECT_EQ(Next("").first, "1");

  // An entry without movements: the anomaly, and movement 1.
  Journal("VT");
  EXPECT_EQ(Next("77"), std::make_pair(std::string("77"), std::string("1")));
  const std::string log = AnomalyLog();
  EXPECT_NE(log.find("CALORDECR\tN\tNo Ordre Ecriture 77 Inconnu "), std::string::npos) << log;
}

TEST_F(Numbering, AFullJournalOrEntryIsRefusedWithoutChangingTheNumbers) {
  Journal("VT");
  Key("VT", kOrdreMax, 1);
  std::string ord = "0", mvt = "x";
  EXPECT_FALSE(CalOrdEcr(D(), ord, mvt));
  EXPECT_EQ(ord + mvt, "0x");
  EXPECT_EQ(MessageNumeroPlein(D(), ord),
            "Journal VT Plein : plus de Numéro d'Ecriture Disponible"_cp);
  Key("VT", 5, kMvtMax);
  ord = "5";
  EXPECT_FALSE(CalOrdEcr(D(), ord, mvt));
  EXPECT_EQ(ord + mvt, "5x");
  EXPECT_EQ(MessageNumeroPlein(D(), ord),
            "Ecriture 5 du Journal VT Pleine : plus de Numéro de Mouvement Disponible"_cp);
  ord = "16777216";  // typed beyond the range: no such entry can exist
  EXPECT_FALSE(CalOrdEcr(D(), ord, mvt));
}

TEST_F(Numbering, NumbersFreedAtTheTopAreGivenAgainHolesAreNot) {
  Chart();
  Use("VT", " 1");
  std::vector<std::int32_t> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(Post({"41100001", "05/03/2024", "D", 10.0 + i}));
  }
  Delete(entries[1]);  // entry 2: a hole
  EXPECT_EQ(Next("0").first, "4");
  Delete(entries[2]);  // entry 3, the highest: entry 1 is now the top
  EXPECT_EQ(Next("0").first, "2");
}

// Inside an update the journal's highest key is kept from one number to the next: every change
// of the index, told by the posting and the deletion or made behind their back, gives the
// numbers the index gives.
TEST_F(Numbering, InsideAnUpdateNumbersFollowEveryChangeOfTheIndex) {
  Chart();
  const auto post = [&](const std::string& order) {
    Use("VT", " 1");
    return Post({"41100001", "05/03/2024", "D", 1, order});
  };
  const auto next = [&](const std::string& journal, const std::string& order) {
    Journal(journal);
    const auto [o, m] = Next(order);
    return o + "/" + m;
  };
  {
    UpdateNotices notices;
    for (int i = 0; i < 3; ++i) post("0");
    const std::int32_t second = post("3");
    EXPECT_EQ(next("VT", "0"), "4/1");
    EXPECT_EQ(next("VT", "3"), "3/3");
    EXPECT_EQ(next("VT", "2"), "2/2");  // below the last entry
    EXPECT_EQ(next("VT", "9"), "9/1");  // above it: no such entry
    // The last entry's last movement deleted, then its first one: the top goes down.
    Delete(second);
    EXPECT_EQ(next("VT", "3"), "3/2");
    Delete(post("0"));
    EXPECT_EQ(next("VT", "0"), "4/1");
    // Keys written to the index behind the posting's back.
    Key("VT", 40, 1);
    EXPECT_EQ(next("VT", "0"), "41/1");
    EXPECT_EQ(next("VT", "40"), "40/2");
    Key("VT", 40, 7);
    EXPECT_EQ(next("VT", "40"), "40/8");
    post("0");
    post("41");
    EXPECT_EQ(next("VT", "41"), "41/3");
    EXPECT_EQ(next("VT2", "0"), "1/1");
    Key("VT2", 90, 1);
    EXPECT_EQ(next("VT2", "0"), "91/1");
    EXPECT_EQ(next("VT", "0"), "42/1");
  }
  Key("VT", 50, 1);  // between two updates
  UpdateNotices notices;
  EXPECT_EQ(next("VT", "0"), "51/1");
  EXPECT_EQ(next("VT2", "90"), "90/2");
}

TEST_F(Numbering, LabelLinesOfTheCurrentMovementInChainOrder) {
  Chart();
  Use("VT", " 1");
  const std::int32_t none = Post({"41100001", "05/03/2024", "D", 1});
  Mvt m{"41100001", "05/03/2024", "D", 2};
  m.labels = "[Ligne 1,   ,Ligne 3 avec un texte bien plus long que quarante caractères]"_cp;
  const std::int32_t three = Post(m);
  EXPECT_EQ(Labels(none), "[]");
  EXPECT_EQ(Labels(three), "[Ligne 1,,Ligne 3 avec un texte bien plus long que]");
  std::string l;
  D().Lire(CgFile::Ecrit, none);
  ListeLibEcr(D(), l);
  EXPECT_EQ(l, "[]");
}

}  // namespace
}  // namespace ky

// Keys composed from records, byte for byte: the movement indexes (with the piece-number one
// that holds none, one or two keys per movement), the monthly totals and the accounts.
#include <gtest/gtest.h>

#include "ledger/core/CgData.h"
#include "platform/dates/DateService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

using namespace std::string_literals;

// Pads with blanks, or cuts, to exactly `w` bytes, so expected keys have the width of their
// fields: `Fit("AC", 6)` is "AC" and four blanks. The argument is taken by value and the caller's
// string stays as it was.
std::string Fit(std::string v, std::size_t w) {
  v.resize(w, ' ');
  return v;
}

// A movement of journal "AC", account 401DUPONT, order 12, movement 2, analytic internal code
// 00 01, on the date and with the two piece numbers given.
std::string Movement(const std::string& piece1, const std::string& piece2,
                     const std::string& date = "01/01/2000") {
  CgData d;
  CgBuffers& b = d.buf;
  b.JALM = "O";
  b.CPTM = "O";
  b.CODJAM = Fit("AC", 6);
  // The length is given because the code begins with a NUL: built from the literal alone, the
  // string would stop there and be empty.
  b.CAIM = std::string("\x00\x01", 2);
  b.NCM = Fit("401DUPONT", 10);
  b.DATM = DateService().DateTexteStock(date);
  b.ORDM = KyNbCh::CNA(12, 3);
  b.NOMVTM = KyNbCh::CNA(2, 2);
  b.NOPM = Fit(piece1, 15);
  b.ANOPM = Fit(piece2, 15);
  return d.RecordOf(CgFile::Ecrit);
}

// Composes each expected key by hand from the same parts as the record. The second piece number is
// left blank so that Ecritp too gives a single key, which lets one loop check all six indexes.
TEST(CgKeys, MovementIndexesComposeTheirPartsInOrder) {
  const std::string rec = Movement("F001", "");
  const std::string date = DateService().DateTexteStock("01/01/2000"), ord = KyNbCh::CNA(12, 3),
                    mvt = KyNbCh::CNA(2, 2), ana("\x00\x01", 2);
  struct Case {
    CgIndex index;
    std::string key;
  };
  // Ecrana stops at the date, so two movements with the same code and day share a key there. Ecrno
  // carries neither the leading "O" nor the date.
  const Case cases[] = {
      {CgIndex::Ecrit, "O" + Fit("AC", 6) + date + ord + mvt},
      {CgIndex::Ecrana, "O" + ana + date},
      {CgIndex::Ecrca, "O" + ana + Fit("401DUPONT", 10) + date + ord + mvt},
      {CgIndex::Ecrcpt, "O" + Fit("401DUPONT", 10) + date + ord + mvt},
      {CgIndex::Ecrno, Fit("AC", 6) + ord + mvt},
      {CgIndex::Ecritp, "O" + Fit("F001", 15) + Fit("AC", 6) + date + ord + mvt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CgDesc(c.index).name));
    auto keys = CgData::Keys(c.index, rec);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], c.key);
    EXPECT_EQ(keys[0].size(), static_cast<std::size_t>(CgDesc(c.index).keyLength));
  }
}

// Only the date differs between two neighbours, so it alone decides the comparison. The dates are
// chosen so that their written form would sort wrongly: as text "31/12/1999" comes after
// "01/01/2000", and "02/01/2000" after "01/02/2001". The stored form must put the earlier day
// first.
TEST(CgKeys, MovementsOfAnAccountSortByDateInsideTheirKeys) {
  const std::string dates[] = {"31/12/1999", "01/01/2000", "02/01/2000", "01/02/2001"};
  for (std::size_t n = 1; n < std::size(dates); ++n) {
    EXPECT_LT(CgData::Keys(CgIndex::Ecrcpt, Movement("", "", dates[n - 1]))[0],
              CgData::Keys(CgIndex::Ecrcpt, Movement("", "", dates[n]))[0])
        << dates[n];
  }
}

TEST(CgKeys, PieceNumberIndexHoldsOneKeyPerDistinctNonBlankPieceNumber) {
  struct Case {
    std::string first, second;
    std::vector<std::string> pieces;
  };
  // Keys come out in the order first piece, then second. In the last case the two fields differ
  // byte for byte, one having two NULs after "F001", yet they count as one piece number, and the
  // key keeps the bytes of the first.
  const Case cases[] = {
      {"", "", {}},
      {"F001", "", {"F001"}},
      {"F001", "F001", {"F001"}},
      {"F001", "CHQ 77", {"F001", "CHQ 77"}},
      {"", "CHQ 77", {"CHQ 77"}},
      {std::string("F001\0\0", 6), "F001", {std::string("F001\0\0", 6)}},  // same once trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + "/" + c.second);
    auto keys = CgData::Keys(CgIndex::Ecritp, Movement(c.first, c.second));
    // Must stop the test on a mismatch, since the loop below indexes `c.pieces` by key number.
    ASSERT_EQ(keys.size(), c.pieces.size());
    const layout::Place piece = CgDesc(CgIndex::Ecritp).ComposedPlace();
    for (std::size_t n = 0; n < keys.size(); ++n) {
      EXPECT_EQ(piece.Of(keys[n]), Fit(c.pieces[n], 15));
      // 30 bytes: 1 for the flag, 15 for the piece number, 6 for the journal, 3 for the date, 3
      // for the order and 2 for the movement.
      EXPECT_EQ(keys[n].size(), 30u);
    }
  }
}

TEST(CgKeys, MonthlyTotalsPutTheAnalyticCodeLastOrFirst) {
  CgData d;
  d.buf.NCPCM = Fit("6061", 10);
  // The `s` suffix keeps the final NUL; a plain literal would give a code of one byte.
  d.buf.CAIPCM = "\xFF\x00"s;
  d.buf.ANNEEPCM = "2024";
  d.buf.MOISPCM = "07";
  // Pch uses the same buffers as Pcm, so filling them once serves the records of both files.
  for (CgFile f : {CgFile::Pcm, CgFile::Pch}) {
    const std::string rec = d.RecordOf(f);
    const CgIndex primary = f == CgFile::Pcm ? CgIndex::Pcm : CgIndex::Pch;
    const CgIndex by_code = f == CgFile::Pcm ? CgIndex::Pcma : CgIndex::Pcha;
    EXPECT_EQ(CgData::Keys(primary, rec)[0], Fit("6061", 10) + "2024" + "07" + "\xFF\x00"s);
    EXPECT_EQ(CgData::Keys(by_code, rec)[0], "\xFF\x00"s + Fit("6061", 10) + "2024" + "07");
  }
}

// The title flag leads the Pct key, which groups accounts by flag and then sorts them by number
// inside each group.
TEST(CgKeys, AccountsByNumberByNameAndByTitleFlag) {
  CgData d;
  d.buf.NCPC = Fit("401", 10);
  d.buf.NOMPC = Fit("FOURNISSEURS", 40);
  d.buf.CPTIT = "O";
  const std::string rec = d.RecordOf(CgFile::Pc);
  EXPECT_EQ(CgData::Keys(CgIndex::Pc, rec)[0], Fit("401", 10));
  EXPECT_EQ(CgData::Keys(CgIndex::Pca, rec)[0], Fit("FOURNISSEURS", 40));
  EXPECT_EQ(CgData::Keys(CgIndex::Pct, rec)[0], "O" + Fit("401", 10));
}

}  // namespace
}  // namespace ky

// The record-layout engine on a small table of its own: the table built and checked, the codec
// byte for byte (short records included), the keys of each kind of part, the codec members.
#include "layout/record_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace ky::layout {
namespace {

// Checks a record-layout engine against a 30-byte record whose four fields are held as strings in
// this struct. Sample() declares files, fields and indexes, and the tests read the resulting
// descriptions. Those descriptions drive the rest: field places cut or pad record bytes, the codec
// moves bytes between buffers and record, and key parts turn a record into index keys. SplitList
// and the codec members are tested without a table. No state passes between tests, since those
// needing the sample build their own.
struct Bufs {
  std::string CODE, NOM, MT, LISTE;
};
enum class F : int { Art, Copie };
enum class I : int { Code, Nom, Liste };
using T = Table<F, I, Bufs, std::string>;

// Order matters: fields and indexes go to the file added last, and Finish() closes the table. Each
// key length must equal the sum of its parts: Nom takes 6 + 4 = 10, and Liste takes 4 bytes of
// CODE plus 3 per list element, so 7.
T Sample() {
  T t;
  t.AddFile(F::Art, "Art", 64, "LireArt", "EcrireArt");
  t.AddField("CODE", 1, 4, Enc::Text, &Bufs::CODE);
  t.AddField("NOM", 5, 6, Enc::Text, &Bufs::NOM);
  t.AddField("MT", 11, 8, Enc::Double, &Bufs::MT);
  t.AddField("LISTE", 19, 12, Enc::List, &Bufs::LISTE);
  t.AddIndex(I::Code, "Code", 'P', 4, "1:4");
  t.AddIndex(I::Nom, "Nom", 'S', 10, "5:6+1:4");
  t.AddFile(F::Copie, "Copie", 64, "LireCopie", "EcrireCopie");
  t.Shares(F::Art);
  t.AddIndex(I::Liste, "Liste", 'S', 7, "1:4+L19:12:3");
  t.Finish();
  return t;
}

TEST(RecordLayoutTable, DescribesFilesFieldsAndIndexesAsAdded) {
  const T t = Sample();
  const auto& art = t.Desc(F::Art);
  EXPECT_EQ(art.used, 30);
  EXPECT_EQ(art.primary, static_cast<int>(I::Code));
  // Two, not three: Liste was added after Copie, so it belongs to Copie even though both files
  // share the same fields.
  ASSERT_EQ(art.indexes.size(), 2u);
  EXPECT_EQ(art.PlaceOf("MT"), (Place{11, 8}));
  EXPECT_THROW(art.PlaceOf("AUTRE"), std::logic_error);
  // A file sharing another's layout has its very fields and no primary of its own.
  const auto& copie = t.Desc(F::Copie);
  EXPECT_EQ(copie.fields.data(), art.fields.data());
  EXPECT_EQ(copie.used, 30);
  EXPECT_EQ(copie.primary, -1);
  EXPECT_EQ(t.FindFile("cOpIe"), &copie);
  EXPECT_EQ(t.FindIndex("NOM"), &t.Desc(I::Nom));
  // An unknown index name gives null, whereas PlaceOf throws on an unknown field, so callers of
  // FindIndex must test the result.
  EXPECT_EQ(t.FindIndex("Absent"), nullptr);
  EXPECT_EQ(&t.FieldOf(F::Art, &Bufs::NOM), &art.fields[1]);
  const auto& liste = t.Desc(I::Liste);
  ASSERT_EQ(liste.parts.size(), 2u);
  EXPECT_EQ(liste.parts[1].element, 3);
  EXPECT_FALSE(liste.byPieceNumber);
}

TEST(RecordLayoutTable, RefusesAnUnsoundTable) {
  // Each row spoils one value of an otherwise sound table. With length 9, for example, NOM at 5
  // for 6 bytes ends at byte 10, one past the record.
  struct Case {
    const char* what;
    int secondPos, secondWidth, length, keyLength;
    const char* parts;
  } cases[] = {
      {"a gap between fields", 6, 6, 64, 4, "1:4"},
      {"an overlap", 4, 6, 64, 4, "1:4"},
      {"a record longer than its length", 5, 6, 9, 4, "1:4"},
      {"a key length not its parts'", 5, 6, 64, 5, "1:4"},
      {"a malformed part", 5, 6, 64, 4, "1-4"},
      {"a list part without element", 5, 6, 64, 4, "L1:4"},
      {"a zero width", 5, 6, 64, 4, "1:0"},
  };
  for (const Case& c : cases) {
    T t;
    t.AddFile(F::Art, "Art", c.length, "LireArt", "EcrireArt");
    t.AddField("CODE", 1, 4, Enc::Text, &Bufs::CODE);
    t.AddField("NOM", c.secondPos, c.secondWidth, Enc::Text, &Bufs::NOM);
    // Only AddIndex and Finish are inside the expectation. A gap or overlap must therefore be
    // refused there, because an exception from AddField would escape and fail the test.
    EXPECT_THROW(
        {
          t.AddIndex(I::Code, "Code", 'P', c.keyLength, c.parts);
          t.Finish();
        },
        std::logic_error)
        << c.what;
  }
}

TEST(RecordLayoutPlace, GivesTheFieldsBytesInARecord) {
  EXPECT_EQ((Place{3, 4}.Padded("ABCDE")), "CDE ");
  EXPECT_EQ((Place{9, 2}.Padded("ABCDE")), "  ");
  constexpr Place mt{11, 8};
  // Positions count from 1 while at() is a zero-based offset: 11 gives 10, and end() is exclusive,
  // 10 + 8 = 18.
  static_assert(mt.at() == 10 && mt.size() == 8 && mt.end() == 18);
  EXPECT_EQ(mt.In("0123456789ABCDEFGHIJ"), "ABCDEFGH");
  EXPECT_EQ(mt.In("0123456789ABC"), "ABC");
  EXPECT_EQ(mt.In("0123"), "");
}

TEST(RecordLayoutPlace, GivesARunOfFieldsAndAFieldsPlaceInAKey) {
  const T t = Sample();
  const auto& art = t.Desc(F::Art);
  // The run goes from the first field's start to the last one's end: bytes 5 to 18, so a width of
  // 14.
  static_assert(Through(Place{5, 6}, Place{11, 8}) == Place{5, 14});
  EXPECT_EQ(Through(art.PlaceOf("NOM"), art.PlaceOf("MT")).In("CODENOMTRO12345678"),
            "NOMTRO12345678");
  // The key of Nom is NOM then CODE: CODE's bytes come after NOM's six.
  const auto& nom = t.Desc(I::Nom);
  EXPECT_EQ(nom.KeyPlace(art.PlaceOf("CODE")), (Place{7, 4}));
  EXPECT_EQ(nom.KeyPlace(Place{6, 2}), (Place{2, 2}));  // a part of a field
  EXPECT_THROW(nom.KeyPlace(art.PlaceOf("MT")), std::logic_error);
  // A list field has no place in a key, which holds the bytes of one element rather than those of
  // the field.
  EXPECT_THROW(t.Desc(I::Liste).KeyPlace(art.PlaceOf("LISTE")), std::logic_error);
}

TEST(RecordLayoutPlace, GivesThePlaceOfTheLayersOwnPieceInAKey) {
  struct Case {
    std::vector<KeyPart> parts;
    Place want;
  };
  // After bytes parts and after list parts, whose key bytes are their element's from `from` on.
  const Case cases[] = {
      {ParseKeyParts("piece+1:4", 5), {1, 5}},
      {ParseKeyParts("1:4+piece+5:2", 5), {5, 5}},
      {ParseKeyParts("1:4+L19:12:3+piece", 5), {8, 5}},
      {{KeyPart{19, 12, 6, 2}, KeyPart{0, 5}}, {5, 5}},
  };
  // The piece starts after the key widths of the parts before it. In case 2 that is 4 + 3 = 7,
  // hence position 8; in case 3 an element of 6 taken from offset 2 leaves 4 bytes, hence position
  // 5.
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const IndexDesc<F, I> ix{I::Code, "Piece", false, 0, F::Art, cases[n].parts, true};
    EXPECT_EQ(ix.ComposedPlace(), cases[n].want) << "case " << n;
  }
  EXPECT_THROW(Sample().Desc(I::Nom).ComposedPlace(), std::logic_error);
}

TEST(RecordLayoutCodec, PutsEachBufferAtItsPlaceAndBack) {
  const T t = Sample();
  const auto fields = t.Desc(F::Art).fields;
  Bufs b;
  Blank(b, fields);
  EXPECT_EQ(b.NOM, "      ");
  b.CODE = "AB";                // short: padded
  b.NOM = "NOMTROPLONG";        // long: cut
  b.MT = std::string(8, '\0');  // binary bytes kept
  b.LISTE = "[X,Y]";
  // Deliberately longer than 30 bytes: RecordInto must replace the whole string, or the old tail
  // would survive.
  std::string rec = "reused room that is longer than the record";
  RecordInto(b, fields, 30, rec);
  EXPECT_EQ(rec, std::string("AB  NOMTRO") + std::string(8, '\0') + "[X,Y]       ");

  Bufs back;
  FillFrom(back, fields, rec);
  EXPECT_EQ(back.CODE, "AB  ");
  EXPECT_EQ(back.NOM, "NOMTRO");
  EXPECT_EQ(back.MT, std::string(8, '\0'));
  EXPECT_EQ(back.LISTE, "[X,Y]       ");
}

TEST(RecordLayoutCodec, ReadsAShortRecordKeepingOrPaddingWhatIsThere) {
  const T t = Sample();
  const auto fields = t.Desc(F::Art).fields;
  Bufs keep, pad;
  // Six bytes cover CODE and only two of NOM. By default the buffer stays at those two bytes;
  // Short::Pad brings every field to full width, with blanks even for the binary MT.
  FillFrom(keep, fields, "ABCDNO");
  FillFrom(pad, fields, "ABCDNO", Short::Pad);
  EXPECT_EQ(keep.CODE, "ABCD");
  EXPECT_EQ(keep.NOM, "NO");
  EXPECT_EQ(keep.MT, "");
  EXPECT_EQ(pad.NOM, "NO    ");
  EXPECT_EQ(pad.MT, "        ");
  EXPECT_EQ(pad.LISTE, std::string(12, ' '));
}

TEST(RecordLayoutKeys, ComposesBytesPartsInOrderWithTheLayersOwnPiece) {
  const T t = Sample();
  std::string key = "old room";
  ComposeKey(t.Desc(I::Nom).parts, "ABCDNOM", {}, key);
  EXPECT_EQ(key, "NOM   ABCD");
  const std::vector<KeyPart> withPiece = ParseKeyParts("piece+1:2", 5);
  ASSERT_EQ(withPiece.size(), 2u);
  // Position 0 marks the piece supplied by the caller, which cannot clash with a field because
  // record positions start at 1.
  EXPECT_EQ(withPiece[0].pos, 0);
  ComposeKey(withPiece, "ABCD", "P12", key);
  // The piece goes in as given: "P12" stays three bytes although the part was parsed with a width
  // of 5.
  EXPECT_EQ(key, "P12AB");
}

TEST(RecordLayoutKeys, GivesOneKeyPerDistinctListElement) {
  const T t = Sample();
  const auto& parts = t.Desc(I::Liste).parts;
  // These 18 bytes come before LISTE, so the 12-byte list appended by each case starts at position
  // 19.
  const std::string head = "AB  NOMTRO" + std::string(8, '\0');
  struct Case {
    std::string list;
    std::vector<std::string> keys;
  } cases[] = {
      {"[X,YYYY,X]  ", {"AB  X  ", "AB  YYY"}}, {"            ", {}}, {"[]          ", {}},
      {"[A,[B,C]]   ", {"AB  A  ", "AB  [B,"}}, {"pas liste   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(parts, head + c.list), c.keys) << c.list;
  // Without a list part there is exactly one key, and a record too short for CODE is padded with
  // blanks.
  EXPECT_EQ(KeysOf(t.Desc(I::Code).parts, "AB"), std::vector<std::string>{"AB  "});
}

TEST(RecordLayoutKeys, TakesAListElementFromItsFirstByteAndCountsTheCutOnes) {
  // Elements cut or padded to 4 bytes, of which the bytes from the second on, after two bytes.
  const std::vector<KeyPart> parts{{1, 2}, {3, 12, 4, 1}};
  // The element is first brought to 4 bytes and then read from offset 1, leaving 3 bytes in the
  // key.
  EXPECT_EQ(parts[1].KeyWidth(), 3);
  // VWXYZ is cut to VWXY and gives WXY, counting as one cut. WXYZ fits exactly and counts as none,
  // and Q gives three blanks, which still make a key.
  struct Case {
    std::string record;
    std::vector<std::string> keys;
    int cut;
  } cases[] = {
      {"AB[WXYZ,Q]   ", {"ABXYZ", "AB   "}, 0},
      {"AB[VWXYZ,QR] ", {"ABWXY", "ABR  "}, 1},
      {"AB[LONGER,LO", {}, 0},  // no closing bracket: no list, no key
      {"AB", {}, 0},
  };
  for (const Case& c : cases) {
    int cut = 0;
    EXPECT_EQ(KeysOf(parts, c.record, &cut), c.keys) << c.record;
    EXPECT_EQ(cut, c.cut) << c.record;
  }
}

// Brackets must balance and close on the last byte, so even a trailing blank means the text is no
// list. Empty items between commas are kept, but "[]" has none.
TEST(RecordLayoutKeys, SplitsAListAtTheCommasOfItsFirstLevel) {
  struct Case {
    std::string text;
    bool list;
    std::vector<std::string> items;
  } cases[] = {
      {"[]", true, {}},
      {"[a]", true, {"a"}},
      {"[a,,b]", true, {"a", "", "b"}},
      {"[[V,1,_],[W,_,3]]", true, {"[V,1,_]", "[W,_,3]"}},
      {"[a,b]]", false, {}},
      {"[[a,b]", false, {}},
      {"a,b", false, {}},
      {"[a] ", false, {}},
  };
  for (const Case& c : cases) {
    // Starts with an old item to show that the output is emptied even when the text is refused.
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(SplitList(c.text, out), c.list) << c.text;
    EXPECT_EQ(out, c.items) << c.text;
  }
}

TEST(RecordLayoutMembers, CallTheCodecWithOneRecordNumber) {
  MemberTable table;
  std::int32_t read = 0, written = 0;
  AddCodecMembers(
      table, "LireArt", "EcrireArt", [&](Object&, std::int32_t e) { read = e; },
      [&](Object&, std::int32_t e) { written = e; });
  struct Self : Object {
    std::string_view ClassName() const override { return "Self"; }
  } self;
  Value args[2] = {Value(std::int64_t{7}), Value(std::int64_t{8})};
  (*table.Find("lireart"))(self, std::span<Value>(args, 1));
  (*table.Find("EcrireArt"))(self, std::span<Value>(args + 1, 1));
  EXPECT_EQ(read, 7);
  EXPECT_EQ(written, 8);
  // Exactly one argument is accepted; a second one raises KyError instead of being ignored.
  EXPECT_THROW((*table.Find("LireArt"))(self, std::span<Value>(args, 2)), KyError);
}

}  // namespace
}  // namespace ky::layout

// The interface buffer: the file its writer leaves (byte for byte), what the writer refuses,
// the replacement of an earlier buffer, and the reader's view of good and bad lines.
#include "ledger/buffer/cg_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR, LF and NUL as they are in the file. A file that cannot be opened gives an
// empty string rather than an error, so callers check the size or the content afterwards.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary destroyed at the end of the statement, so the
// bytes are flushed and the file closed before the next call reads it.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Looks under KY_SOURCE_DIR, or under the current directory when the variable is not set. From the
// wrong directory the result is an empty string, which shows up as a size or content mismatch in
// the test.
std::string Fixture(const std::string& name) {
  const char* src = std::getenv("KY_SOURCE_DIR");
  return ReadAll(fs::path(src ? src : ".") / "tests/ledger/buffer/fixtures" / name);
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// One record of 253 data bytes: the given zones at their places, blanks elsewhere.
std::string Record(std::initializer_list<std::pair<TampZone, std::string>> zones) {
  // The result starts as blanks and keeps its 253 bytes as long as the given texts end within the
  // record. Texts are not cut to their zones: one that is too long would overwrite the zone after
  // it.
  std::string r = Blanks(kTampLongDonnee);
  // Zone positions count from 1 and string offsets from 0, hence the -1. Replacing exactly
  // t.size() bytes leaves everything behind the text in place.
  for (const auto& [z, t] : zones) r.replace(Place(z).pos - 1, t.size(), t);
  return r;
}

// Gives the writer a company directory and a message box that notes its questions and can be given
// answers, and knows where the buffer file must appear. The tests call the free writer functions,
// whose open buffer and counter are shared state, and then look at the file itself.
class BufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = std::make_shared<NotedMessages>();
    KyDec().DllMessage() = messages;
    path = company.dir + "/01/01TampCG.Dat";
  }
  // The confirmation callback and the message box outlive the test object. Left in place, the
  // callback that accepts a replacement would also answer for the tests that follow.
  void TearDown() override {
    SetConfirmeRemplacementTamp(nullptr);
    KyDec().DllMessage() = nullptr;
  }

  // A movement with every zone given; the tests change one argument at a time.
  struct Mvt {
    // The fields stand in the order of the EnrTampCG arguments. These defaults make a valid
    // movement with one label, so it takes one record, and a test's result depends only on the
    // field it changes.
    std::string cj = "VTE", c = "1", d = "15/03/2024", n = "41100001", nc = "CLIENT", cnd = "FA",
                p1 = "F1", p2 = "", ll = "[Facture]", s = "D";
    double m = 10;
    std::string a = "", na = "", e = "", dl = "", mlp = " ";
  };
  // Takes the movement by non-const reference because the writer changes the label list: it comes
  // back as "[]" after a successful write and untouched otherwise.
  TampEnrStatut Enr(Mvt& v) {
    return EnrTampCG(v.cj, v.c, v.d, v.n, v.nc, v.cnd, v.p1, v.p2, v.ll, v.s, v.m, v.a, v.na, v.e,
                     v.dl, v.mlp);
  }
  // The records of the file (CR LF checked and removed).
  std::vector<std::string> Records() {
    const std::string all = ReadAll(path);
    // The size must be a multiple of 255. A partial record at the end is reported here and then
    // left out by the loop, which takes only whole records.
    EXPECT_EQ(all.size() % kTampLongEnr, 0u);
    std::vector<std::string> r;
    for (std::size_t i = 0; i + kTampLongEnr <= all.size(); i += kTampLongEnr) {
      EXPECT_EQ(all.substr(i + kTampLongDonnee, 2), "\r\n");
      r.push_back(all.substr(i, kTampLongDonnee));
    }
    return r;
  }

  // Built with the test object, before SetUp runs, which needs its directory to make the path.
  CgCompany company{"ky_buffer"};
  std::shared_ptr<NotedMessages> messages;
  std::string path;
};

// ---- Writer -----------------------------------------------------------------------------------

TEST_F(BufferTest, WriterTwoMovementsMatchTheFixtureByteForByte) {
  ASSERT_TRUE(OuvTampCG());
  // The counter is in records, not movements, and starts again at 0 when a buffer is opened.
  EXPECT_EQ(CompteurTampCG(), 0);
  std::string ll = "[Facture 1,Livraison du 14/03]";
  EXPECT_EQ(EnrTampCG("VTE", "1", "15/03/2024", "41100001", "CLIENT DUPONT", "FA", "F2024-001", "",
                      ll, "D", 1234.5, "", "", "15/04/2024", "", " ")
                .code,
            TampEnrStatut::Ecrit);
  // The writer has used up both labels, one per record: the first in the movement itself, the
  // second in a continuation record.
  EXPECT_EQ(ll, "[]");
  ll = "[Vente,Détail]"_cp;
  EXPECT_EQ(
      EnrTampCG("VTE", " 1 ", "15/03/2024", "706000", "VENTES DE PRODUITS", "FA", "F2024-001",
                "BL-77", ll, "C", 1234.5, "SECTION A", "Section à Paris"_cp, "", "20/03/2024", "P")
          .code,
      TampEnrStatut::Ecrit);
  // Two movements with two labels each make 2 x 2 = 4 records. Closing adds the end record, which
  // brings the counter to 5.
  EXPECT_EQ(CompteurTampCG(), 4);
  CloTampCG();
  EXPECT_EQ(CompteurTampCG(), 5);
  EXPECT_FALSE(TampCGOuvert());
  const std::string written = ReadAll(path);
  ASSERT_EQ(written.size(), 5u * 255u);
  EXPECT_EQ(written, Fixture("two_movements.dat"));
  // The end record starts at byte 4 x 255 = 1020 and holds 253 NUL bytes, followed by CR LF like
  // the others.
  EXPECT_EQ(written.substr(4 * 255), std::string(253, '\0') + "\r\n");
}

// A buffer written whole goes straight to its own file, record by record: inside an
// update nothing of it is held back (the update would hold the whole buffer in memory), and its
// bytes are those of the buffer written in place.
TEST_F(BufferTest, WholeBufferHoldsNothingBackAndWritesTheSameBytes) {
  // Writes the same 1500 movements in one of the modes and returns the file's bytes with the
  // highest number of bytes held back. The buffer is closed before the update ends, so its closing
  // also happens inside the update.
  const auto write = [&](bool whole, bool update) {
    if (update) RecordFileService::BeginWriteBack();
    EXPECT_TRUE(whole ? OuvTampCGEntier() : OuvTampCG());
    std::size_t held = 0;
    for (int i = 0; i < 1500; ++i) {
      std::string ll = "[Facture " + std::to_string(i) + ",Suite]";
      // The amount is 1 + i, so none is zero; a zero amount would write no record and upset the
      // count below.
      EXPECT_EQ(
          EnrTampCG("VTE", "1", "15/03/2024", "411" + std::to_string(10000 + i), "CLIENT", "FA",
                    "F" + std::to_string(i), "", ll, i % 2 ? "C" : "D", 1 + i, "", "", "", "", " ")
              .code,
          TampEnrStatut::Ecrit);
      // Measured after each movement, while the update is still open, because the peak during
      // writing is what matters and not what remains at the end.
      held = std::max(held, RecordFileService::PendingBytes());
    }
    if (whole) {
      EXPECT_FALSE(fs::exists(path));  // in place only once whole
    }
    CloTampCG();
    if (update) RecordFileService::EndWriteBack();
    // 1500 movements of two labels give 3000 records, and the end record makes 3001.
    EXPECT_EQ(CompteurTampCG(), 3001);
    EXPECT_FALSE(fs::exists(CheminTampCGProvisoire()));
    std::string bytes = ReadAll(path);
    // The next run must find no file here: a whole buffer is checked to be absent from its place
    // while it is written, and this one would be taken for it.
    fs::remove(path);
    return std::make_pair(bytes, held);
  };
  // The run in place, outside an update, is the reference that both whole runs are compared with.
  // Its own size and end record are checked first, so that equal but wrong files cannot pass.
  const auto [inPlace, inPlaceHeld] = write(false, false);
  ASSERT_EQ(inPlace.size(), 3001u * 255u);
  EXPECT_EQ(inPlace.substr(3000 * 255), std::string(253, '\0') + "\r\n");
  for (bool update : {false, true}) {
    SCOPED_TRACE(update ? "inside an update" : "outside");
    const auto [whole, held] = write(true, update);
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(whole, inPlace);
  }
}

TEST_F(BufferTest, WriterZonesAndLabelLines) {
  struct Case {
    const char* what;
    void (*set)(Mvt&);
    std::vector<std::string> records;  // data bytes of each record written
  };
  // Builds the record expected for the default movement, then puts the changed zones over it. The
  // label is a separate argument because its default is blank here, while the other zones start
  // with the default texts.
  auto movement = [](std::initializer_list<std::pair<TampZone, std::string>> extra,
                     const std::string& label) {
    // Column and amount are aligned to the right (" 1", and 12 blanks before "10.00" to fill 17
    // bytes); the texts are aligned to the left.
    std::string r = Record({{TampZone::Journal, "VTE"},
                            {TampZone::Date, "15/03/2024"},
                            {TampZone::Colonne, " 1"},
                            {TampZone::Compte, "41100001"},
                            {TampZone::NomCompte, "CLIENT"},
                            {TampZone::Nature, "FA"},
                            {TampZone::Piece1, "F1"},
                            {TampZone::Sens, "D"},
                            {TampZone::Montant, "            10.00"}});
    r.replace(Place(TampZone::Libelle).pos - 1, label.size(), label);
    for (const auto& [z, t] : extra) {
      // The zone is blanked over its full width before the new text goes in. Without this, "X Y"
      // over "CLIENT" would leave "X YENT".
      r.replace(Place(z).pos - 1, Place(z).width, Blanks(Place(z).width));
      r.replace(Place(z).pos - 1, t.size(), t);
    }
    return r;
  };
  // A continuation record carries only its label and the code "L"; the zones of the movement are
  // not repeated.
  auto suite = [](const std::string& label) {
    return Record({{TampZone::Libelle, label}, {TampZone::Sens, "L"}});
  };
  // The amounts mark the limits of the zone: 0.005 is rounded to 0.01, and -9999999999999.99 takes
  // exactly 17 characters, sign included. An empty label list still gives one record, since the
  // movement has to be written.
  const std::vector<Case> cases = {
      {"no label: one record, blank label", [](Mvt& v) { v.ll = "[]"; }, {movement({}, "")}},
      {"three labels: two continuation records",
       [](Mvt& v) { v.ll = "[a,b,c]"; },
       {movement({}, "a"), suite("b"), suite("c")}},
      {"column 1", [](Mvt& v) { v.c = "1"; }, {movement({}, "Facture")}},
      {"column with blanks around", [](Mvt& v) { v.c = " 1 "; }, {movement({}, "Facture")}},
      {"column of two",
       [](Mvt& v) { v.c = "12"; },
       {movement({{TampZone::Colonne, "12"}}, "Facture")}},
      {"negative amount",
       [](Mvt& v) { v.m = -1234.5; },
       {movement({{TampZone::Montant, "         -1234.50"}}, "Facture")}},
      {"amount rounded half up",
       [](Mvt& v) { v.m = 0.005; },
       {movement({{TampZone::Montant, "             0.01"}}, "Facture")}},
      {"largest amount",
       [](Mvt& v) { v.m = -9999999999999.99; },
       {movement({{TampZone::Montant, "-9999999999999.99"}}, "Facture")}},
      {"long label and name cut to 40",
       [](Mvt& v) {
         // One label of 45 characters: the excess is dropped, not carried over to a continuation
         // record.
         v.ll = "[" + std::string(40, 'L') + "12345]";
         v.nc = std::string(40, 'N') + "1234567890";
       },
       {movement({{TampZone::NomCompte, std::string(40, 'N')}}, std::string(40, 'L'))}},
      {"journal, nature and pieces cut to their zones",
       [](Mvt& v) {
         // Journal, nature and piece texts are cut silently to 6 and 15 bytes. An account or an
         // analytic code that is too long is refused instead, as the test of refusals checks.
         v.cj = "JOURNAL";
         v.cnd = "NATURE1";
         v.p1 = std::string(15, '1') + "x";
         v.p2 = std::string(15, '2') + "y";
       },
       {movement({{TampZone::Journal, "JOURNA"},
                  {TampZone::Nature, "NATURE"},
                  {TampZone::Piece1, std::string(15, '1')},
                  {TampZone::Piece2, std::string(15, '2')}},
                 "Facture")}},
      {"account and analytic code of full width",
       [](Mvt& v) {
         // Exactly at the limits of 10 and 30 characters; one character more is a refusal.
         v.n = "4110000001";
         v.a = std::string(30, 'A');
       },
       {movement({{TampZone::Compte, "4110000001"}, {TampZone::Analytique, std::string(30, 'A')}},
                 "Facture")}},
      {"due and lettering dates lose trailing filler",
       [](Mvt& v) {
         // The tab goes as well as the blanks, and what remains must be a date of 10 characters.
         v.e = "15/04/2024 \t";
         v.dl = "16/04/2024   ";
         v.mlp = "P";
       },
       {movement({{TampZone::Echeance, "15/04/2024"},
                  {TampZone::DateLettrage, "16/04/2024"},
                  {TampZone::MarquePartiel, "P"}},
                 "Facture")}},
      {"CR, LF and NUL inside texts become blanks",
       [](Mvt& v) {
         // The length 10 is given explicitly because the text contains a NUL, where a plain C
         // string would end. Each control byte becomes one blank, so CR LF leaves two ("a  b") and
         // the record keeps its length and its single line end.
         v.ll = std::string("[a\r\nb,c\0d]", 10);
         v.nc = "X\nY";
       },
       {movement({{TampZone::NomCompte, "X Y"}}, "a  b"), suite("c d")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OuvTampCG());
    Mvt v;
    c.set(v);
    EXPECT_EQ(Enr(v).code, TampEnrStatut::Ecrit);
    EXPECT_EQ(v.ll, "[]");
    // Read before closing, so the end record is not counted yet; it is added to the expected
    // records further down.
    EXPECT_EQ(CompteurTampCG(), static_cast<std::int32_t>(c.records.size()));
    CloTampCG();
    std::vector<std::string> expected = c.records;
    expected.push_back(std::string(253, '\0'));
    EXPECT_EQ(Records(), expected);
  }
}

TEST_F(BufferTest, WriterZeroAmountWritesNothingAndKeepsTheLabels) {
  ASSERT_TRUE(OuvTampCG());
  // These amounts round to 0.00, in either sign. The result is Nul, distinct from a refusal, and
  // the labels stay in the list because no record has taken them.
  for (double m : {0.0, 0.004, -0.004}) {
    Mvt v;
    v.m = m;
    v.ll = "[a,b]";
    EXPECT_EQ(Enr(v).code, TampEnrStatut::Nul) << m;
    EXPECT_EQ(v.ll, "[a,b]");
  }
  EXPECT_EQ(CompteurTampCG(), 0);
  CloTampCG();
  EXPECT_EQ(CompteurTampCG(), 1);
  EXPECT_EQ(Records(), std::vector<std::string>{std::string(253, '\0')});
}

TEST_F(BufferTest, WriterRefusesWhatDoesNotFitItsZone) {
  struct Case {
    void (*set)(Mvt&);
    const char* message;
  };
  // The movement's date is required, whereas the due and lettering dates may be empty but not
  // malformed ("//"). "L" is refused as a movement code because it marks a continuation record.
  // 1e13 has 14 digits before the point, one more than the largest amount accepted.
  const std::vector<Case> cases = {
      {[](Mvt& v) { v.n = "41100000012"; }, "No de Compte Trop Long"},
      {[](Mvt& v) { v.a = std::string(31, 'A'); }, "Code Analytique Trop Long"},
      {[](Mvt& v) { v.c = "123"; }, "No de Colonne du Journal Incorrect"},
      {[](Mvt& v) { v.d = "1/3/2024"; }, "Date Incorrecte"},
      {[](Mvt& v) { v.d = "31/02/2024"; }, "Date Incorrecte"},
      {[](Mvt& v) { v.d = "2024-03-15"; }, "Date Incorrecte"},
      {[](Mvt& v) { v.d = ""; }, "Date Incorrecte"},
      {[](Mvt& v) { v.e = "//"; }, "Date Echéance/Valeur Incorrecte"},
      {[](Mvt& v) { v.dl = "32/01/2024"; }, "Date de Lettrage Incorrecte"},
      {[](Mvt& v) { v.s = "+1"; }, "Code Mouvement Incorrect"},
      {[](Mvt& v) { v.s = ""; }, "Code Mouvement Incorrect"},
      {[](Mvt& v) { v.s = "L"; }, "Code Mouvement Incorrect"},
      {[](Mvt& v) { v.m = 1e13; }, "Montant Incorrect"},
      {[](Mvt& v) { v.m = std::nan(""); }, "Montant Incorrect"},
  };
  ASSERT_TRUE(OuvTampCG());
  for (const Case& c : cases) {
    Mvt v;
    v.ll = "[a,b]";
    c.set(v);
    const TampEnrStatut s = Enr(v);
    EXPECT_EQ(s.code, TampEnrStatut::Refuse) << c.message;
    // The writer gives its messages in CP1252 while the table holds UTF-8, so the accented
    // "Echéance" would not compare equal without the conversion.
    EXPECT_EQ(s.message, Utf8ToCp1252(c.message));
    EXPECT_EQ(v.ll, "[a,b]") << c.message;
  }
  // Refused movements leave no partial record behind: the check comes before anything is written.
  EXPECT_EQ(CompteurTampCG(), 0);
  Mvt good;
  EXPECT_TRUE(Enr(good).Ok());  // a refusal leaves the buffer usable
  CloTampCG();
  // The one accepted movement and the end record.
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(BufferTest, WriterWithoutOpenBufferIsAnError) {
  Mvt v;
  // Calling out of order throws, unlike bad data, which comes back as a status the caller can
  // read.
  EXPECT_THROW(Enr(v), KyError);
  EXPECT_THROW(CloTampCG(), KyError);
}

// ---- An earlier buffer ------------------------------------------------------------------------

TEST_F(BufferTest, EarlierBufferWithMovementsIsReplacedOnlyAfterConfirmation) {
  const std::string earlier = Fixture("two_movements.dat");
  WriteAll(path, earlier);

  // Refusing makes the opening fail, with no buffer open and the earlier file unchanged to the
  // byte.
  messages->answers = {"Annuler"};
  EXPECT_FALSE(OuvTampCG());
  EXPECT_FALSE(TampCGOuvert());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Avertissement");
  // The focus is on the answer that keeps the file, and the text names the file at stake.
  EXPECT_EQ(messages->noted[0].focus, "Annuler");
  EXPECT_NE(messages->noted[0].text.find(path), std::string::npos);
  EXPECT_EQ(ReadAll(path), earlier);

  messages->answers = {"Ok"};
  EXPECT_TRUE(OuvTampCG());
  EXPECT_EQ(messages->noted.size(), 2u);
  CloTampCG();
  // After "Ok" the old content is gone: closing with no movement written leaves the end record
  // alone.
  EXPECT_EQ(Records(), std::vector<std::string>{std::string(253, '\0')});
}

TEST_F(BufferTest, EarlierBufferWithoutMovementsIsReplacedWithoutQuestion) {
  const std::string after = "VTE   leftover after the end\r\n";
  // In each case the first line is missing or is an end line (NUL, blank or empty). What follows
  // an end line is not data, so the "VTE" leftover does not count as a movement and raises no
  // question.
  for (const std::string& earlier : {std::string(), std::string(253, '\0') + "\r\n" + after,
                                     Blanks(253) + "\r\n" + after, "\r\n" + after}) {
    WriteAll(path, earlier);
    EXPECT_TRUE(OuvTampCG());
    CloTampCG();
    EXPECT_EQ(Records().size(), 1u);
  }
  EXPECT_TRUE(messages->noted.empty());
}

TEST_F(BufferTest, EarlierBufferIsKeptWhenNobodyCanAnswer) {
  const std::string earlier = Fixture("two_movements.dat");
  WriteAll(path, earlier);
  // With no message box and no callback there is nobody to ask, and the opening fails rather than
  // replace the movements.
  KyDec().DllMessage() = nullptr;
  EXPECT_FALSE(OuvTampCG());
  EXPECT_EQ(ReadAll(path), earlier);
  // A batch caller decides by itself.
  SetConfirmeRemplacementTamp([](const std::string&) { return true; });
  // The callback answers in place of the message box, which is still absent here.
  EXPECT_TRUE(OuvTampCG());
  CloTampCG();
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(BufferTest, DeletionOfABuffer) {
  std::string name;
  // The name is filled in even when there is no file to delete, so the caller can still mention
  // it.
  EXPECT_FALSE(SupTampCG(name));
  EXPECT_EQ(name, path);
  WriteAll(path, "x");
  EXPECT_TRUE(SupTampCG(name));
  EXPECT_FALSE(fs::exists(path));
}

// Every way of writing the buffer leaves it for the owner and the group only, whatever the
// umask: a buffer made 0644 would be readable by every account of the computer once in place,
// and so would its temporary while it is written.
TEST_F(BufferTest, BufferAndItsTemporaryAre0660UnderUmask022) {
  struct Case {
    const char* what;
    bool (*open)();
    const char* temporary;  // the extension of the name written before the rename, if any
  };
  const Case cases[] = {
      {"in place", [] { return OuvTampCG(); }, nullptr},
      {"whole, by its temporary", [] { return OuvTampCGEntier(); }, ".Tmp"},
      {"over several commits", [] { return OuvTampCGEntierSous(".Tm2"); }, ".Tm2"},
  };
  // Returns 01 when the file is missing, a value that cannot equal 0660, so a missing file fails
  // the comparison. lstat looks at the name itself and does not follow a link.
  const auto mode = [](const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 01;
  };
  // The umask belongs to the process, so it is put back at the end. Under 022 a creation mode of
  // 0660 yields only 0640, so the expected group write bit has to be set apart from creation.
  const mode_t old = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each way of opening must create its file anew, since a file that already exists keeps its
    // mode when it is reopened.
    fs::remove(path);
    ASSERT_TRUE(c.open());
    Mvt v;
    EXPECT_EQ(Enr(v).code, TampEnrStatut::Ecrit);
    if (c.temporary) {
      // Looked at between the write and the close, the only time the temporary exists under its
      // own name with data in it.
      EXPECT_EQ(mode(CheminTampCGSous(c.temporary)), 0660u);
    }
    CloTampCG();
    EXPECT_EQ(mode(path), 0660u);
  }
  ::umask(old);
}

// ---- Reader -----------------------------------------------------------------------------------

TEST(BufferReader, EndLines) {
  struct Case {
    std::string line;
    bool end;
  };
  // A line ends the data when its first 253 bytes, after padding with blanks, are all blanks or
  // all NUL. A mixture does not count: 252 NUL bytes padded to 253 end with a blank and are not an
  // end line.
  const std::vector<Case> cases = {
      {"", true},
      {Blanks(253), true},
      {std::string(253, '\0'), true},
      {Blanks(10), true},                // trailing blanks dropped by another writer
      {Blanks(253) + "trailing", true},  // only the first 253 bytes count
      {std::string(252, '\0'), false},   // padded with blanks: not all NUL
      {std::string(252, '\0') + " ", false},
      {"VTE", false},
      {Blanks(252) + "P", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EstFinTamp(c.line), c.end) << c.line.size();
    // The quick test and the full parser must agree on each of these lines.
    EXPECT_EQ(LireLigneTamp(c.line, 1).genre == TampGenre::Fin, c.end);
  }
}

TEST(BufferReader, FixtureLinesParsed) {
  const std::string all = Fixture("two_movements.dat");
  ASSERT_EQ(all.size(), 5u * 255u);
  // The step is 255 bytes but the view takes 253, leaving CR LF out. The views point into the
  // fixture string, which must stay alive while they are used.
  auto line = [&all](int i) { return std::string_view(all).substr(i * 255, 253); };

  // Text zones come back at full width with their blanks, not trimmed, so code that compares them
  // with a short text must allow for the padding.
  const TampLigne a = LireLigneTamp(line(0), 1);
  EXPECT_EQ(a.genre, TampGenre::Mouvement);
  EXPECT_TRUE(a.Correcte());
  EXPECT_EQ(a.journal, "VTE   ");
  EXPECT_EQ(a.date, "15/03/2024");
  EXPECT_EQ(a.colonne, " 1");
  EXPECT_EQ(a.compte, "41100001  ");
  EXPECT_EQ(a.nomCompte, "CLIENT DUPONT" + Blanks(27));
  EXPECT_EQ(a.nature, "FA    ");
  EXPECT_EQ(a.piece1, "F2024-001      ");
  EXPECT_EQ(a.piece2, Blanks(15));
  EXPECT_EQ(a.libelle, "Facture 1" + Blanks(31));
  EXPECT_EQ(a.sens, "D");
  EXPECT_EQ(a.montantTexte, "          1234.50");
  // 1234.5 has an exact binary value, so plain equality is enough here.
  EXPECT_EQ(a.montant, 1234.5);
  EXPECT_EQ(a.analytique, Blanks(30));
  EXPECT_EQ(a.echeance, "15/04/2024");
  EXPECT_EQ(a.dateLettrage, Blanks(10));
  EXPECT_EQ(a.marquePartiel, " ");

  const TampLigne b = LireLigneTamp(line(1), 2);
  EXPECT_EQ(b.genre, TampGenre::Suite);
  EXPECT_TRUE(b.Correcte());
  EXPECT_EQ(b.libelle, "Livraison du 14/03" + Blanks(22));

  const TampLigne c = LireLigneTamp(line(2), 3);
  EXPECT_TRUE(c.Correcte());
  EXPECT_EQ(c.sens, "C");
  EXPECT_EQ(c.piece2, "BL-77" + Blanks(10));
  EXPECT_EQ(c.analytique, "SECTION A" + Blanks(21));
  // 15 characters and 25 blanks fill the 40 bytes only because the accented letter is a single
  // byte in CP1252.
  EXPECT_EQ(c.titreAnalytique, "Section à Paris"_cp + Blanks(25));
  EXPECT_EQ(c.dateLettrage, "20/03/2024");
  EXPECT_EQ(c.marquePartiel, "P");

  EXPECT_EQ(LireLigneTamp(line(4), 5).genre, TampGenre::Fin);
}

TEST(BufferReader, ShortLinesArePaddedAndColumnsAndYearsNormalised) {
  const std::string base = Record({{TampZone::Journal, "OD"},
                                   {TampZone::Date, "01/02/2024"},
                                   {TampZone::Colonne, " 1"},
                                   {TampZone::Compte, "512"},
                                   {TampZone::Libelle, "Banque"},
                                   {TampZone::Sens, "C"},
                                   {TampZone::Montant, "-5"}});
  struct Case {
    TampZone zone;
    std::string value;  // written into the zone
    std::string date, echeance, colonne;
  };
  // A single column digit moves to the right ("1 " gives " 1") and a blank column stays blank.
  // Two-digit years are completed in either century: 45 gives 2045 and 95 gives 1995, while 1949
  // in full is kept. The reader also accepts "1/2/2024", a short form the writer refuses.
  const std::vector<Case> cases = {
      {TampZone::Colonne, "1 ", "01/02/2024", Blanks(10), " 1"},
      {TampZone::Colonne, "1", "01/02/2024", Blanks(10), " 1"},
      {TampZone::Colonne, "  ", "01/02/2024", Blanks(10), "  "},
      {TampZone::Echeance, "01/02/45", "01/02/2024", "01/02/2045", " 1"},
      {TampZone::Echeance, "01/02/95", "01/02/2024", "01/02/1995", " 1"},
      {TampZone::Echeance, "01/02/1949", "01/02/2024", "01/02/1949", " 1"},
      {TampZone::Date, "1/2/24", "01/02/2024", Blanks(10), " 1"},
      {TampZone::Date, "1/2/2024", "01/02/2024", Blanks(10), " 1"},
  };
  for (const Case& c : cases) {
    std::string l = base;
    const TampPlace p = Place(c.zone);
    l.replace(p.pos - 1, p.width, Blanks(p.width));
    l.replace(p.pos - 1, c.value.size(), c.value);
    // Drops the trailing blanks, as a writer that does not fill its records would; the parser has
    // to pad the line before it cuts out the zones.
    const std::string shortLine = l.substr(0, l.find_last_not_of(' ') + 1);
    const TampLigne r = LireLigneTamp(shortLine, 7);
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(r.Correcte()) << (r.defauts.empty() ? "" : r.defauts[0].message);
    EXPECT_EQ(r.numero, 7);
    // The text is kept as received, without padding or correction; only the zones below are
    // normalised.
    EXPECT_EQ(r.texte, shortLine);
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.echeance, c.echeance);
    EXPECT_EQ(r.colonne, c.colonne);
    EXPECT_EQ(r.montant, -5);
    EXPECT_EQ(r.marquePartiel, " ");
  }
}

TEST(BufferReader, BadLinesGiveFaultsNeverAnAnomaly) {
  const std::string base = Record({{TampZone::Journal, "OD"},
                                   {TampZone::Date, "01/02/2024"},
                                   {TampZone::Colonne, " 1"},
                                   {TampZone::Compte, "512"},
                                   {TampZone::Libelle, "Banque"},
                                   {TampZone::Sens, "D"},
                                   {TampZone::Montant, "12.50"}});
  struct Case {
    TampZone zone;
    std::string value;
    std::vector<TampDefaut> faults;
  };
  // A fault holds the message and the zone as it stood, at full width: "12.345" comes with 11
  // blanks to make 17. The amount takes a point and at most two decimals, so a comma, an inner
  // blank or an exponent is a fault, and so is zero.
  const std::vector<Case> cases = {
      {TampZone::Montant, "12.345", {{"Montant Nul ou Incorrect", "12.345" + Blanks(11)}}},
      {TampZone::Montant, "0.00", {{"Montant Nul ou Incorrect", "0.00" + Blanks(13)}}},
      {TampZone::Montant, "0.004", {{"Montant Nul ou Incorrect", "0.004" + Blanks(12)}}},
      {TampZone::Montant, "12,50", {{"Montant Nul ou Incorrect", "12,50" + Blanks(12)}}},
      {TampZone::Montant, "-", {{"Montant Nul ou Incorrect", "-" + Blanks(16)}}},
      {TampZone::Montant, ".", {{"Montant Nul ou Incorrect", "." + Blanks(16)}}},
      {TampZone::Montant, "", {{"Montant Nul ou Incorrect", Blanks(17)}}},
      {TampZone::Montant, "1 2", {{"Montant Nul ou Incorrect", "1 2" + Blanks(14)}}},
      {TampZone::Montant, "1e5", {{"Montant Nul ou Incorrect", "1e5" + Blanks(14)}}},
      {TampZone::Date, "32/01/2024", {{"Date Incorrecte", "32/01/2024"}}},
      {TampZone::Date, "", {{"Date Incorrecte", Blanks(10)}}},
      {TampZone::Date, "2024-02-01", {{"Date Incorrecte", "2024-02-01"}}},
      {TampZone::Echeance, "//", {{"Date Echéance/Valeur Incorrecte"_cp, "//" + Blanks(8)}}},
      {TampZone::DateLettrage, "30/02/2024", {{"Date de Lettrage Incorrecte", "30/02/2024"}}},
      {TampZone::Sens, "X", {{"Code Mouvement Incorrect", "X"}}},
      {TampZone::Sens, " ", {{"Code Mouvement Incorrect", " "}}},
  };
  for (const Case& c : cases) {
    std::string l = base;
    const TampPlace p = Place(c.zone);
    l.replace(p.pos - 1, p.width, Blanks(p.width));
    l.replace(p.pos - 1, c.value.size(), c.value);
    const TampLigne r = LireLigneTamp(l, 3);
    // A faulty zone does not change the kind of line: even with an unknown code it remains a
    // movement. The list is compared whole, so one bad zone must not bring a second fault.
    EXPECT_EQ(r.genre, TampGenre::Mouvement);
    EXPECT_EQ(r.defauts, c.faults) << c.value;
  }
  // A line too long is reported with its length; its zones still read.
  const TampLigne longue = LireLigneTamp(base + "XY", 4);
  // 253 bytes and the two extra ones make 255, the length reported.
  EXPECT_EQ(longue.defauts, (std::vector<TampDefaut>{{"Ligne Trop Longue", "255"}}));
  EXPECT_EQ(longue.montant, 12.5);
  const TampLigne suite =
      LireLigneTamp(Record({{TampZone::Libelle, "x"}, {TampZone::Sens, "L"}}) + "!", 5);
  EXPECT_EQ(suite.genre, TampGenre::Suite);
  EXPECT_EQ(suite.defauts, (std::vector<TampDefaut>{{"Ligne Trop Longue", "254"}}));
}

TEST_F(BufferTest, ReaderStopsAtTheEndLine) {
  const std::string mvt = Fixture("two_movements.dat").substr(0, 255);
  struct Case {
    const char* what;
    std::string file;
    int lines;  // lines given, end line included
    bool endSeen;
  };
  // The end line is given to the caller and counted, hence 5 for four records and their end.
  // Reaching the end of the file without one gives the same lines but leaves FinVue false, which
  // tells a truncated buffer from a complete one. Lines may end in CR LF, LF alone or nothing.
  const std::vector<Case> cases = {
      {"written by the writer", Fixture("two_movements.dat"), 5, true},
      {"no end line", mvt + mvt, 2, false},
      {"no end line, last line without line end", mvt + mvt.substr(0, 253), 2, false},
      {"LF only", mvt.substr(0, 253) + "\n" + "\n" + "VTE after\n", 2, true},
      {"empty line ends the data", mvt + "\r\n" + mvt, 2, true},
      {"blank line ends the data", mvt + "    \r\n" + mvt, 2, true},
      {"empty file", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(path, c.file);
    LecteurTamp r;
    ASSERT_TRUE(r.Ouvre(path));
    TampLigne l;
    int n = 0;
    while (r.Suivante(l)) {
      ++n;
      // Line numbers start at 1 and include the end line.
      EXPECT_EQ(l.numero, n);
      EXPECT_TRUE(l.Correcte());
    }
    EXPECT_EQ(n, c.lines);
    EXPECT_EQ(r.NbLignes(), c.lines);
    EXPECT_EQ(r.FinVue(), c.endSeen);
    // Reading on after the end keeps returning false and does not go on to the lines behind the
    // end line.
    EXPECT_FALSE(r.Suivante(l));
  }
  LecteurTamp missing;
  EXPECT_FALSE(missing.Ouvre(path + ".absent"));
  TampLigne l;
  // A reader whose opening failed can still be asked for a line; it answers false and does not
  // throw.
  EXPECT_FALSE(missing.Suivante(l));
}

TEST_F(BufferTest, CandidateTest) {
  // A missing file is simply not a candidate. For the files below, the first line decides: an end
  // line there means no, even with "VTE" behind it, and a line of three bytes is enough for yes.
  EXPECT_FALSE(EstCandidatTamp(path));
  for (const auto& [bytes, candidate] :
       std::vector<std::pair<std::string, bool>>{{"", false},
                                                 {"\r\nVTE\r\n", false},
                                                 {Blanks(253) + "\r\n", false},
                                                 {Fixture("two_movements.dat"), true},
                                                 {"VTE", true}}) {
    WriteAll(path, bytes);
    EXPECT_EQ(EstCandidatTamp(path), candidate) << bytes.size();
  }
}

}  // namespace
}  // namespace ky::testing

// The block reader: the same lines and records whatever the size of its blocks (a line cut
// across two reads, a CR at a block's end before its LF), the last line without an end, an
// empty file, lines kept in part with their whole length, a failed read told, bounded memory.
#include "platform/base/block_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/faulty_files.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

using Ends = BlockReader::Ends;

// A line copied out of the reader, so that a whole reading can be compared after the reader has
// moved on. `start` is the byte offset in the file; `length` counts the whole line, even when
// `text` holds only its kept beginning.
struct Lu {
  std::string text;
  std::uint64_t start = 0, length = 0;
  bool operator==(const Lu&) const = default;
};
// Lets a failed comparison print the lines themselves rather than their raw bytes.
std::ostream& operator<<(std::ostream& o, const Lu& l) {
  return o << "{\"" << l.text << "\" at " << l.start << ", " << l.length << "}";
}

class BlockReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestDir("ky_block_reader"); }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    std::filesystem::remove_all(dir_);
  }
  // The file of these bytes, open for reading.
  int File(const std::string& bytes) {
    // Tests call this once per case, so the former descriptor is closed first. The fixture owns
    // the one returned, which holds until the next call or TearDown.
    if (fd_ >= 0) ::close(fd_);
    path_ = (dir_ / "lines.txt").string();
    // The stream is a temporary, destroyed at the end of the statement: the bytes are flushed
    // before the file is opened for reading.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    return fd_;
  }
  // Reads until NextLine gives false, which happens at a failed read as well as at the end of the
  // file; Error() tells the two apart.
  static std::vector<Lu> Lines(BlockReader& r, Ends ends, std::size_t keep = BlockReader::kWhole) {
    std::vector<Lu> v;
    for (BlockReader::Line l; r.NextLine(l, ends, keep);) {
      v.push_back({std::string(l.text), l.start, l.length});
    }
    return v;
  }
  std::filesystem::path dir_;
  std::string path_;
  // -1 while no file is open.
  int fd_ = -1;
};

// Every case read with blocks of these sizes, directly and through the file layer.
const std::size_t kBlocks[] = {1, 2, 3, 4, 7, BlockReader::kBlock};

TEST_F(BlockReaderTest, LinesAreTheSameWhereverTheBlocksEnd) {
  struct Case {
    std::string bytes;
    Ends ends;
    std::vector<Lu> lines;
  };
  // Under AnyCr, CR CR LF is one end, but CR CR without LF is two. In "ab\r\r\r\ncd" the first CR
  // ends "ab", the CR CR LF from byte 3 ends an empty line, and "cd" starts at 6. LF CR is two
  // ends as well.
  const Case cases[] = {
      {"", Ends::Lf, {}},
      {"", Ends::AnyCr, {}},
      {"a", Ends::Lf, {{"a", 0, 1}}},
      {"a\n", Ends::Lf, {{"a", 0, 1}}},
      {"ab\ncd", Ends::Lf, {{"ab", 0, 2}, {"cd", 3, 2}}},
      {"\n\n", Ends::Lf, {{"", 0, 0}, {"", 1, 0}}},
      {"a\r\nb\r", Ends::Lf, {{"a\r", 0, 2}, {"b\r", 3, 2}}},
      {"a\r\nb\r", Ends::CrLf, {{"a", 0, 1}, {"b", 3, 1}}},
      {"a\r\r\n", Ends::CrLf, {{"a\r", 0, 2}}},
      {"\r\n\r\n", Ends::CrLf, {{"", 0, 0}, {"", 2, 0}}},
      {"a\rb\n", Ends::CrLf, {{"a\rb", 0, 3}}},
      {"a\rb\nc\r\nd\r\r\ne",
       Ends::AnyCr,
       {{"a", 0, 1}, {"b", 2, 1}, {"c", 4, 1}, {"d", 7, 1}, {"e", 11, 1}}},
      {"a\r\r", Ends::AnyCr, {{"a", 0, 1}, {"", 2, 0}}},
      {"a\r\rb", Ends::AnyCr, {{"a", 0, 1}, {"", 2, 0}, {"b", 3, 1}}},
      {"\r\n\r\n", Ends::AnyCr, {{"", 0, 0}, {"", 2, 0}}},
      {"a\n\rb", Ends::AnyCr, {{"a", 0, 1}, {"", 2, 0}, {"b", 3, 1}}},
      {"ab\r\r\r\ncd", Ends::AnyCr, {{"ab", 0, 2}, {"", 3, 0}, {"cd", 6, 2}}},
  };
  for (const Case& c : cases) {
    const int fd = File(c.bytes);
    for (std::size_t block : kBlocks) {
      SCOPED_TRACE(::testing::Message() << "\"" << c.bytes << "\" in blocks of " << block);
      // Every reader of a case shares the descriptor, so each must begin at byte 0 wherever the
      // one before stopped.
      BlockReader direct(fd, block);
      EXPECT_EQ(Lines(direct, c.ends), c.lines);
      EXPECT_EQ(direct.Error(), 0);
      BlockReader layered(fd, path_, block);
      EXPECT_EQ(Lines(layered, c.ends), c.lines);
    }
  }
}

TEST_F(BlockReaderTest, ALongLineKeepsItsStartAndTellsItsWholeLength) {
  struct Case {
    std::string bytes;
    Ends ends;
    std::vector<Lu> lines;
  };
  // With 4 bytes kept, the CR of "abcd\r\n" falls beyond the kept text and must still be judged:
  // under CrLf it belongs to the end and the length is 4, under Lf it belongs to the line and the
  // length is 5.
  const Case cases[] = {
      {"abcdefgh\nab\r\nabcd\r\n", Ends::CrLf, {{"abcd", 0, 8}, {"ab", 9, 2}, {"abcd", 13, 4}}},
      {"abcde\r\nabcd\r", Ends::CrLf, {{"abcd", 0, 5}, {"abcd", 7, 4}}},
      {"abcd\r\n", Ends::Lf, {{"abcd", 0, 5}}},
      {"abcdefghij", Ends::Lf, {{"abcd", 0, 10}}},
      {"abcdefghij\rxy", Ends::AnyCr, {{"abcd", 0, 10}, {"xy", 11, 2}}},
  };
  for (const Case& c : cases) {
    const int fd = File(c.bytes);
    for (std::size_t block : kBlocks) {
      SCOPED_TRACE(::testing::Message() << "\"" << c.bytes << "\" in blocks of " << block);
      BlockReader r(fd, block);
      EXPECT_EQ(Lines(r, c.ends, 4), c.lines);
    }
  }
}

// Random texts of a, b, CR and LF (a fixed seed): every block size gives the lines that a block
// holding the whole text gives, in each way of ending them.
TEST_F(BlockReaderTest, RandomTextsCutAnywhereGiveTheLinesOfTheWholeText) {
  std::mt19937 alea(20261217);
  for (int essai = 0; essai < 40; ++essai) {
    std::string t(std::uniform_int_distribution<std::size_t>(0, 300)(alea), ' ');
    // The bounds 0 to 3 pick one of the four characters and never the literal's closing NUL.
    for (char& c : t) c = "ab\r\n"[std::uniform_int_distribution<int>(0, 3)(alea)];
    const int fd = File(t);
    for (Ends ends : {Ends::Lf, Ends::CrLf, Ends::AnyCr}) {
      for (std::size_t keep : {BlockReader::kWhole, std::size_t{3}}) {
        // One byte more than the text, so that the block size is not zero when the text drawn is
        // empty.
        BlockReader entier(fd, t.size() + 1);
        const std::vector<Lu> attendu = Lines(entier, ends, keep);
        for (std::size_t block : {1, 2, 3, 5, 8, 13}) {
          SCOPED_TRACE(::testing::Message() << "try " << essai << ", blocks of " << block);
          BlockReader r(fd, block);
          ASSERT_EQ(Lines(r, ends, keep), attendu);
        }
      }
    }
  }
}

TEST_F(BlockReaderTest, RecordsOfAFixedSizeTheLastOneShort) {
  const int fd = File("abcdefgh");
  for (std::size_t block : kBlocks) {
    SCOPED_TRACE(block);
    BlockReader r(fd, block);
    std::vector<std::string> v;
    for (std::string_view b; r.NextBytes(3, b);) v.emplace_back(b);
    EXPECT_EQ(v, (std::vector<std::string>{"abc", "def", "gh"}));
  }
}

TEST_F(BlockReaderTest, ALineIsReadAgainFromWhereItBegins) {
  const int fd = File("one\r\ntwo\rthree\n");
  for (std::size_t block : kBlocks) {
    SCOPED_TRACE(block);
    BlockReader r(fd, block);
    const std::vector<Lu> lignes = Lines(r, Ends::AnyCr);
    ASSERT_EQ(lignes.size(), 3u);
    // The starts are 0, 5 and 9, visited as 5, 0, 9, 5: back from the end of the file, back again,
    // forward over a line, then back.
    for (const Lu& l : {lignes[1], lignes[0], lignes[2], lignes[1]}) {
      r.Seek(l.start);
      BlockReader::Line lu;
      ASSERT_TRUE(r.NextLine(lu, Ends::AnyCr));
      EXPECT_EQ(lu.text, l.text);
      EXPECT_EQ(lu.start, l.start);
    }
  }
}

TEST_F(BlockReaderTest, AFailedReadIsToldAndShortReadsChangeNothing) {
  const int fd = File("one\ntwo\nthree\nfour\n");
  {
    testing::ScopedFiles files;
    // Blocks of 4 put "one\n" and "two\n" in the first two reads. The third fails, and nothing of
    // "three" may come out as a line.
    files->FailRead(3, "lines.txt");
    BlockReader r(fd, path_, 4);
    EXPECT_EQ(Lines(r, Ends::Lf), (std::vector<Lu>{{"one", 0, 3}, {"two", 4, 3}}));
    EXPECT_EQ(r.Error(), EIO);
    EXPECT_FALSE(r.ReadToEnd());
  }
  {
    testing::ScopedFiles files;
    // Here the first line is read before the fault, so it is ReadToEnd itself that meets the
    // failure and must report it.
    files->FailRead(4, "lines.txt");
    BlockReader r(fd, path_, 4);
    BlockReader::Line l;
    ASSERT_TRUE(r.NextLine(l));
    EXPECT_FALSE(r.ReadToEnd());
    EXPECT_EQ(r.Error(), EIO);
  }
  {
    testing::ScopedFiles files;
    // A read giving fewer bytes than asked must not be taken for the end of the file.
    files->ShortReads(1);
    BlockReader r(fd, path_);
    EXPECT_EQ(Lines(r, Ends::Lf).size(), 4u);
    EXPECT_TRUE(r.ReadToEnd());
    EXPECT_EQ(r.Error(), 0);
  }
}

TEST_F(BlockReaderTest, MemoryHeldIsABlockAndWhatIsKeptOfTheLine) {
  std::string t;
  for (int i = 0; i < 20000; ++i) t += "line " + std::to_string(i) + "\r\n";
  t += std::string(1 << 20, 'x') + "\n" + "end";
  const int fd = File(t);
  constexpr std::size_t kBloc = 4096;
  BlockReader r(fd, kBloc);
  std::size_t pic = 0, n = 0;
  for (BlockReader::Line l; r.NextLine(l, Ends::CrLf, 100); ++n) {
    pic = std::max(pic, r.Held());
    // `n` counts from 0 and moves after the body, so 20000 is the line of 1,048,576 bytes that
    // follows the 20,000 short ones. "end" makes the total 20,002.
    if (n == 20000) {
      EXPECT_EQ(l.length, 1u << 20);
      EXPECT_EQ(l.text, std::string(100, 'x'));
    }
  }
  EXPECT_EQ(n, 20002u);
  // 8,320 bytes at most, measured after each line: the long line cannot have been held whole.
  EXPECT_LE(pic, 2 * kBloc + 128);
  // Read by whole blocks, a short last one included: never more than a block.
  BlockReader blocs(fd, kBloc);
  std::uint64_t lus = 0;
  for (std::string_view b; blocs.NextBytes(kBloc, b);) {
    lus += b.size();
    EXPECT_LE(blocs.Held(), kBloc + 64);
  }
  // The sizes add up to the whole text, so the short last block was neither lost nor padded.
  EXPECT_EQ(lus, t.size());
}

}  // namespace
}  // namespace ky

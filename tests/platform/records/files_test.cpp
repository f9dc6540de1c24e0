// Text files, names in any case, masks, listings, copies, renames and deletions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "platform/base/cp1252.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/paths.h"
#include "records_fixture.h"

namespace ky::testing {
namespace {

// Exercises the record service on real files: text channels, name lookup, masks, listings, copies,
// renames and deletions. Tests put files on disk with WriteAll or through the service, call it
// with a name often spelled in another case, then compare exact bytes or a listing string.
// ReadLines drains a text channel to its end and closes it, so its caller must not use that
// channel again. Write faults and the open-channel count belong to the service class, not to one
// object, so a test that sets a fault clears it before going on.
std::vector<std::string> ReadLines(RecordFileService& rf, std::int16_t c) {
  std::vector<std::string> lines;
  // The end is tested before each read, so an empty file gives no lines instead of one empty line.
  while (!rf.FinFichSeq(c)) {
    std::string l;
    rf.LireFichSeq(c, l);
    lines.push_back(l);
  }
  rf.CloDonnee(c);
  return lines;
}

TEST_F(RecordsTest, TextFilesReadCrLfAndLfAlike) {
  using Lines = std::vector<std::string>;
  // A last line without a line end still counts. A 0x1A after the last line end adds no line,
  // while one inside a line stays in it. That case joins two literals because "\x1Ab" would be
  // read as one longer hex escape.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {{"a\r\nb\r\n", {"a", "b"}},
               {"a\nb\n", {"a", "b"}},
               {"a\nb", {"a", "b"}},
               {"a\r\n\r\nb\n", {"a", "", "b"}},
               {"x\r\ny\r\n\x1A", {"x", "y"}},
               {std::string("a\x1A") + "b\n", {std::string("a\x1A") + "b"}},
               {"", {}},
               {"été"_cp + "\n", {"été"_cp}}};
  for (const Case& k : cases) {
    WriteAll("t.txt", k.bytes);
    std::int16_t c = rf_.OuvSeqI(Path("T.TXT"));
    // Channel 0 is a failed open. ReadLines would return no lines from it, and the empty-file case
    // would pass for the wrong reason.
    ASSERT_NE(c, 0);
    EXPECT_EQ(ReadLines(rf_, c), k.lines);
  }
}

TEST_F(RecordsTest, AMissingTextFileIsAStatusNotACrash) {
  std::int16_t c = rf_.OuvSeqI(Path("absent.txt"));
  EXPECT_EQ(c, 0);
  // Channel 0 counts as already at its end, so a loop like the one in ReadLines stops at once
  // after a failed open.
  EXPECT_TRUE(rf_.FinFichSeq(c));
  // Starts non-empty, so the check proves that the read clears it.
  std::string l = "x";
  rf_.LireFichSeq(c, l);
  EXPECT_EQ(l, "");
  rf_.CloDonnee(c);
  EXPECT_EQ(rf_.OuvSeqI(Path("01")), 0);  // a folder is no text file
}

TEST_F(RecordsTest, TextFilesAreWrittenLineByLine) {
  std::int16_t c = 0;
  rf_.OuvseqO(Path("01/Export.txt"), c);
  rf_.EcrireFichSeq(c, "Compte;Libellé"_cp);
  rf_.EcrireFichSeq(c, "");
  rf_.EcrireFichSeq(c, "411000;Client");
  rf_.CloDonnee(c);
  EXPECT_EQ(ReadAll("01/Export.txt"), "Compte;Libellé"_cp + "\r\n\r\n411000;Client\r\n");
  // Writing again empties the file first.
  rf_.OuvseqO(Path("01/EXPORT.TXT"), c);
  rf_.EcrireFichSeq(c, "1");
  rf_.FermeCanaux();
  // Read under the first spelling: had EXPORT.TXT made a second file, the three old lines would
  // still be here.
  EXPECT_EQ(ReadAll("01/Export.txt"), "1\r\n");
  // Opening for output throws when the folder is missing, whereas OuvSeqI answers a missing file
  // with channel 0.
  EXPECT_THROW(rf_.OuvseqO(Path("nofolder/x.txt"), c), KyError);
}

TEST_F(RecordsTest, ALineThatCannotBeWrittenIsReported) {
  std::int16_t c = 0;
  rf_.OuvseqO(Path("01/out.txt"), c);
  rf_.EcrireFichSeq(c, "line");
  EXPECT_EQ(ReadAll("01/out.txt"), "line\r\n");  // on disk before the file is closed
  // Returning true makes the write fail; the path test limits this to out.txt.
  RecordFileService::SetWriteFault(
      [](const std::string& p, std::int64_t, std::size_t) { return p.ends_with("out.txt"); });
  EXPECT_THROW(rf_.EcrireFichSeq(c, "lost"), KyError);
  // Cleared before the close, so that only the one write meets the fault.
  RecordFileService::SetWriteFault({});
  rf_.CloDonnee(c);
  EXPECT_EQ(ReadAll("01/out.txt"), "line\r\n");
  EXPECT_EQ(RecordFileService::OpenChannelCount(), 0);
}

TEST_F(RecordsTest, NamesResolveWhateverTheirCase) {
  std::int16_t c = 0;
  rf_.Donnee(true, "Ecrit", 16, c, nullptr);
  rf_.EcrireFichier(c, 1, "data");
  EXPECT_TRUE(rf_.ExisteFichier(Path("01/01ECRIT.DAT")));
  // Backslashes separate folders as slashes do.
  EXPECT_TRUE(rf_.ExisteFichier(dir_ + "\\01\\01ecrit.dat"));
  EXPECT_FALSE(rf_.ExisteFichier(Path("01/01ECRIT.DAB")));
  EXPECT_TRUE(rf_.ExisteRep(Path("01")));
  EXPECT_FALSE(rf_.ExisteRep(Path("01/01Ecrit.Dat")));
  EXPECT_EQ(rf_.ListeFichiers(Path("01/*.dat")), "[01Ecrit.Dat]");
  EXPECT_EQ(rf_.ListeFichiers(Path("01/*.DA?")), "[01Ecrit.Dat]");
  EXPECT_EQ(rf_.ListeFichiers(Path("01/02*.dat")), "[]");
  std::int16_t in = rf_.OuvSeqI(Path("01/01ECRIT.DAT"));
  // The record is 16 bytes with no line end: "data" and 12 spaces, read as one line of text.
  EXPECT_EQ(ReadLines(rf_, in), std::vector<std::string>{"data" + std::string(12, ' ')});
  rf_.FermeTout();
  // The target name already resolves to a file, but to the source itself, so this is not refused
  // as renaming onto another file is.
  rf_.RenommeFichier(Path("01/01ECRIT.dat"), Path("01/01ECRIT.DAT"));  // case alone
  EXPECT_EQ(rf_.ListeFichiers(Path("01/*")), "[01ECRIT.DAT]");
  rf_.RenommeFichier(Path("01/01ecrit.dat"), Path("01/02Ecrit.Dat"));
  EXPECT_EQ(rf_.ListeFichiers(Path("01/*")), "[02Ecrit.Dat]");
  EXPECT_TRUE(rf_.SupprimeFichier(Path("01/02ECRIT.DAT")));
  EXPECT_FALSE(rf_.SupprimeFichier(Path("01/02ECRIT.DAT")));
  EXPECT_EQ(rf_.ListeFichiers(Path("01/*")), "[]");
}

// A take remembers the folders it finds: each path resolves as it would without the take, and a
// folder removed then made again in another case is found anew.
TEST_F(RecordsTest, ATakeResolvesEachPathAsWithoutOneAndForgetsARemovedFolder) {
  std::filesystem::create_directories(Path("Sous/Dossier"));
  WriteAll("Sous/Dossier/F.txt", "x");
  const std::vector<std::string> paths = {"Sous/Dossier/F.txt",
                                          "SOUS/dossier/f.TXT",
                                          "sous/DOSSIER/",
                                          "Sous/Autre/F.txt",
                                          "Sous/Dossier/Nouveau.txt",
                                          "sous/./Dossier/../Dossier/f.txt",
                                          "SOUS"};
  // Taken before any take exists, these are the answers the take must reproduce, for missing files
  // and folders too.
  std::vector<std::string> without;
  for (const std::string& p : paths) without.push_back(records::Resolve(Path(p)));
  // Ties one answer to a known path; otherwise two equally wrong resolutions would still agree.
  EXPECT_EQ(without[1], Path("Sous/Dossier/F.txt"));
  {
    const PriseFichiers prise;
    // The second round asks for folders the first has already found.
    for (int twice = 0; twice < 2; ++twice) {
      for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(records::Resolve(Path(paths[i])), without[i]);
      }
    }
    EXPECT_TRUE(rf_.SupRep(Path("SOUS")));
    std::filesystem::create_directories(Path("sous/DOSSIER"));
    WriteAll("sous/DOSSIER/f.txt", "y");
    // A remembered "Sous/Dossier" would give a path that no longer exists under that spelling.
    EXPECT_EQ(records::Resolve(Path("Sous/Dossier/F.txt")), Path("sous/DOSSIER/f.txt"));
  }
  EXPECT_EQ(records::Resolve(Path("Sous/Dossier/F.txt")), Path("sous/DOSSIER/f.txt"));
}

TEST_F(RecordsTest, RenamingOntoAnotherFileOrFromNothingIsRefused) {
  WriteAll("01/A.Dat", "a");
  WriteAll("01/B.Dat", "b");
  EXPECT_THROW(rf_.RenommeFichier(Path("01/a.dat"), Path("01/b.DAT")), KyError);
  EXPECT_THROW(rf_.RenommeFichier(Path("01/none.dat"), Path("01/c.dat")), KyError);
  // One comparison shows that both files kept their contents.
  EXPECT_EQ(ReadAll("01/A.Dat") + ReadAll("01/B.Dat"), "ab");
}

TEST_F(RecordsTest, TheDetailedListingGivesDateSizeAndTime) {
  WriteAll("01/01Pc.Dat", std::string(300, 'x'));
  WriteAll("01/01Ja.Dab", std::string(2048, 'y'));
  WriteAll("01/readme.txt", "z");
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the listing shows
  // 05/03/2024, day first.
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  // Lets mktime decide whether daylight saving applies, so 14:07:09 holds as local time in
  // whatever zone the test runs.
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  for (const char* f : {"01/01Pc.Dat", "01/01Ja.Dab"}) {
    struct timespec ts[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(f).c_str(), ts, 0), 0);
  }
  std::string l;
  rf_.ListeFichiers(Path("01") + "\\*.Da?", l, true);
  // Rows come in name order, not in the order the files were written, and readme.txt falls outside
  // the mask.
  EXPECT_EQ(l, "[[01Ja.Dab,05/03/2024,2048,14:07:09],[01Pc.Dat,05/03/2024,300,14:07:09]]");
  // The row carries the spelling on disk, not the one asked for.
  rf_.ListeFichiers(Path("01/01PC.DAT"), l, false);  // one file named
  EXPECT_EQ(l, "[[01Pc.Dat,05/03/2024,300,14:07:09]]");
}

TEST_F(RecordsTest, CopiesReplaceFilesOfTheSameNameInAnyCase) {
  std::filesystem::create_directories(Path("02"));
  WriteAll("01/01Ecrit.Dat", "new data");
  WriteAll("01/01Pc.Dab", "new index");
  WriteAll("01/01Note.txt", "not copied");
  WriteAll("02/01ECRIT.DAT", "old");
  EXPECT_TRUE(rf_.CopieFichier(Path("01"), "01*.Da?", Path("02"), 0));
  // The replaced file keeps its own spelling, 01ECRIT.DAT, while the new one takes the source's.
  // 01Note.txt does not match the mask.
  EXPECT_EQ(rf_.ListeFichiers(Path("02/*")), "[01ECRIT.DAT,01Pc.Dab]");
  EXPECT_EQ(ReadAll("02/01ECRIT.DAT"), "new data");
  EXPECT_EQ(ReadAll("02/01Pc.Dab"), "new index");
  // Two-argument form: one file to a path.
  EXPECT_TRUE(rf_.CopieFichier(Path("01/01note.TXT"), Path("02/Note.txt")));
  EXPECT_EQ(ReadAll("02/Note.txt"), "not copied");
  // A failing copy leaves the target whole and says so.
  RecordFileService::SetWriteFault([](const std::string& p, std::int64_t, std::size_t) {
    return p.find("/02/") != std::string::npos;
  });
  // Starts true, so the false checked below must come from the call.
  bool ok = true;
  EXPECT_FALSE(rf_.CopieFichier(Path("01"), "01Ecrit.Dat", Path("02/01ecrit.dat"), ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadAll("02/01ECRIT.DAT"), "new data");
  // The failed copy leaves no extra file in the target folder either.
  EXPECT_EQ(rf_.ListeFichiers(Path("02/*")), "[01ECRIT.DAT,01Pc.Dab,Note.txt]");
  RecordFileService::SetWriteFault({});
  // The fault is cleared first, so this false can only come from the absent source.
  EXPECT_FALSE(rf_.CopieFichier(Path("01"), "absent.dat", Path("02/x.dat"), ok));
}

TEST_F(RecordsTest, SupRepDeletesTheFolderWithItsFiles) {
  std::filesystem::create_directories(Path("03/Sauv"));
  WriteAll("03/03Ecrit.Dat", "x");
  WriteAll("03/Sauv/a.zip", "y");
  std::int16_t c = 0;
  kd_.Cp() = "03";
  // The channel is declared before the folder is deleted, so NbEnr below meets a channel whose
  // file has gone.
  rf_.Donnee(true, "Ecrit", 8, c, nullptr);
  EXPECT_TRUE(rf_.SupRep(Path("03")));
  EXPECT_FALSE(rf_.ExisteRep(Path("03")));
  EXPECT_FALSE(rf_.SupRep(Path("03")));
  EXPECT_THROW(rf_.NbEnr(c), KyError);  // its folder is gone: a clear error
}

TEST_F(RecordsTest, CallsByNameWriteBackTheirByReferenceArguments) {
  ObjectRef rf = std::make_shared<RecordFileService>(DossiersFichiersCourants);
  // The channel is the fourth argument. It starts at 0 and is read back from d[3], because the
  // call is also given the address of the list.
  std::vector<Value> d{true,    std::string("Pc"), std::int64_t{8}, std::int64_t{0},
                       Value{}, std::string(),     std::string(),   std::string(),
                       false};
  // The method is found although its name is given in lower case.
  CallByNameV(rf, "donnee", d, &d);
  const std::int64_t pc = AsLong(d[3]);
  EXPECT_GE(pc, kFirstDataChannel);
  std::vector<Value> o{Path("01/a.txt"), std::int64_t{0}};
  CallByNameV(rf, "OuvseqO", o, &o);
  // No list is passed for write-back here, since the arguments are only read.
  CallByNameV(rf, "EcrireFichSeq", {o[1], std::string("hello")});
  CallByNameV(rf, "CloDonnee", {o[1]});
  const Value in = CallByNameV(rf, "OuvSeqI", {Path("01/A.TXT")});
  EXPECT_FALSE(AsBool(CallByNameV(rf, "FinFichSeq", {in})));
  std::vector<Value> l{in, std::string()};
  CallByNameV(rf, "LireFichSeq", l, &l);
  EXPECT_EQ(AsText(l[1]), "hello");
  EXPECT_TRUE(AsBool(CallByNameV(rf, "FinFichSeq", {in})));
  EXPECT_EQ(AsText(CallByNameV(rf, "ListeFichiers", {Path("01/*.txt"), std::int64_t{0}})),
            "[a.txt]");
  // With a text second argument and a third one, the call fills rows[1] with detailed rows; the
  // two-argument call above returned plain names.
  std::vector<Value> rows{Path("01/*.txt"), std::string(), true};
  CallByNameV(rf, "ListeFichiers", rows, &rows);
  EXPECT_TRUE(AsText(rows[1]).starts_with("[[a.txt,"));
  std::vector<Value> cp{Path("01"), std::string("A.txt"), Path("01/b.txt"), false};
  CallByNameV(rf, "CopieFichier", cp, &cp);
  EXPECT_TRUE(AsBool(cp[3]));
  EXPECT_EQ(ReadAll("01/b.txt"), "hello\r\n");
  std::vector<Value> f{std::string("F"), Value{}, true};
  CallByNameV(rf, "ListeFichOuv", f, &f);
  // Only the data file is listed, although the text channel in `in` has not been passed to
  // CloDonnee.
  EXPECT_EQ(AsText(f[1]), "[[01PC.DAT]]");
  // Closes the remaining channels without being given their numbers, and the count falls to 0.
  CallByNameV(rf, "FermeCanaux", {});
  EXPECT_EQ(RecordFileService::OpenChannelCount(), 0);
}

// The cut is at the last dot, so "a.b.c" gives "a.b", and a dot in a folder name does not count:
// "dir.x/Fic" stays whole.
TEST(RecordNames, NomSansExt) {
  EXPECT_EQ(RecordFileService::NomSansExt("01ECRIT.DAT"), "01ECRIT");
  EXPECT_EQ(RecordFileService::NomSansExt("Fic"), "Fic");
  EXPECT_EQ(RecordFileService::NomSansExt("a.b.c"), "a.b");
  EXPECT_EQ(RecordFileService::NomSansExt("dir.x/Fic"), "dir.x/Fic");
}

}  // namespace
}  // namespace ky::testing

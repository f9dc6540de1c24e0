// Data files: records at their offsets, declarations, the application's codecs, channels.
#include <dirent.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/cp1252.h"
#include "records_fixture.h"

namespace ky::testing {
namespace {

// An application whose codec pair for "Ecrit" keeps the record text in one field.
class FakeAppl : public Object {
 public:
  std::string_view ClassName() const override { return "FakeAppl"; }
  RecordFileService rf;
  std::int16_t channel = 0;
  std::string field;       // the record as the codecs see it
  std::int64_t lastE = 0;  // the record number they were called with

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<FakeAppl>("LireECRIT", [](FakeAppl& a, std::span<Value> args) -> Value {
        a.lastE = AsLong(args[0]);
        a.rf.LireFichier(a.channel, static_cast<std::int32_t>(a.lastE), a.field);
        return {};
      });
      m.Method<FakeAppl>("EcrireEcrit", [](FakeAppl& a, std::span<Value> args) -> Value {
        a.lastE = AsLong(args[0]);
        a.rf.EcrireFichier(a.channel, static_cast<std::int32_t>(a.lastE), a.field);
        return {};
      });
      return m;
    }();
    return t;
  }
};

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

TEST_F(RecordsTest, RecordELivesAtItsOffset) {
  std::int16_t c = 0;
  rf_.Donnee(true, "Ecrit", 128, c, nullptr, "", "", "", false);
  EXPECT_GE(c, kFirstDataChannel);
  EXPECT_EQ(ReadAll("01/01Ecrit.Dat"), "");  // created empty
  rf_.EcrireFichier(c, 3, "abc");
  rf_.EcrireFichier(c, 1, std::string(128, 'x'));
  const std::string all = ReadAll("01/01Ecrit.Dat");
  ASSERT_EQ(all.size(), 384u);
  EXPECT_EQ(all.substr(0, 128), std::string(128, 'x'));
  EXPECT_EQ(all.substr(256), "abc" + std::string(125, ' '));
  EXPECT_EQ(rf_.NbEnr(c), 3);
  EXPECT_EQ(rf_.LongEnr(c), 128);
  EXPECT_EQ(rf_.LocFich(c), 1);
  std::string t;
  rf_.LireFichier(c, 3, t);
  EXPECT_EQ(t, "abc" + std::string(125, ' '));
  EXPECT_EQ(rf_.LocFich(c), 3);
  rf_.LireFichier(c, 9, t);  // beyond the end: a blank record, nothing written
  EXPECT_EQ(t, std::string(128, ' '));
  EXPECT_EQ(rf_.LocFich(c), 9);
  EXPECT_EQ(rf_.NbEnr(c), 3);
  // A partial record at the end does not count.
  WriteAll("01/01Ecrit.Dat", all + "zz");
  EXPECT_EQ(rf_.NbEnr(c), 3);
}

TEST_F(RecordsTest, SeveralRecordsReadAtOnceAsOneByOne) {
  std::int16_t c = 0;
  rf_.Donnee(true, "Pcm", 8, c, nullptr, "", "", "", false);
  rf_.EcrireFichier(c, 1, "un");
  rf_.EcrireFichier(c, 2, "deux");
  rf_.EcrireFichier(c, 3, "trois");
  std::string t;
  rf_.LireFichiers(c, 2, 3, t);  // the last one beyond the end: blanks
  EXPECT_EQ(t, "deux    trois           ");
  EXPECT_EQ(rf_.LocFich(c), 4);
  // Inside an update, the records held back are those read, beyond the end of the file too.
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(c, 2, "DEUX");
  rf_.EcrireFichier(c, 5, "cinq");
  rf_.LireFichiers(c, 1, 5, t);
  std::string one, all;
  for (std::int32_t e = 1; e <= 5; ++e) {
    rf_.LireFichier(c, e, one);
    all += one;
  }
  EXPECT_EQ(t, all);
  EXPECT_EQ(t.substr(8, 8), "DEUX    ");
  EXPECT_EQ(t.substr(24, 8), std::string(8, '\0'));  // below a record held back further on
  EXPECT_EQ(t.substr(32), "cinq    ");
  RecordFileService::EndWriteBack();
  rf_.LireFichiers(c, 1, 0, t);
  EXPECT_EQ(t, "");
}

TEST_F(RecordsTest, ARecordTooLongOrAWriteThatFailsLeavesTheFileAsItWas) {
  std::int16_t c = 0;
  rf_.Donnee(true, "Ja", 16, c, nullptr);
  rf_.EcrireFichier(c, 1, "AAAA");
  const std::string before = ReadAll("01/01Ja.Dat");
  EXPECT_THROW(rf_.EcrireFichier(c, 1, std::string(17, 'B')), KyError);
  RecordFileService::SetWriteFault(
      [](const std::string&, std::int64_t, std::size_t) { return true; });
  EXPECT_THROW(rf_.EcrireFichier(c, 2, "CCCC"), KyError);
  EXPECT_THROW(rf_.EcrireBloc(c, 1, "*SUP*"), KyError);
  EXPECT_EQ(ReadAll("01/01Ja.Dat"), before);
  RecordFileService::SetWriteFault({});
  // On a data channel a block is one record, blank-padded (the "*SUP*" mark of a deletion).
  rf_.EcrireBloc(c, 1, "*SUP*");
  EXPECT_EQ(ReadAll("01/01Ja.Dat"), "*SUP*" + std::string(11, ' '));
}

TEST_F(RecordsTest, CodecsOfTheDeclaringApplicationAreCalledByName) {
  auto appl = std::make_shared<FakeAppl>();
  rf_.Donnee(true, "Ecrit", 8, appl->channel, appl);
  appl->field = "ABCD";
  rf_.EcrireEnr(appl->channel, 2);
  EXPECT_EQ(appl->lastE, 2);
  EXPECT_EQ(ReadAll("01/01Ecrit.Dat").substr(8), "ABCD    ");
  appl->field.clear();
  rf_.LireEnr(appl->channel, 2);
  EXPECT_EQ(appl->field, "ABCD    ");
  EXPECT_EQ(rf_.LocFich(appl->channel), 2);
  // Through the member table, as the B-tree engine calls it.
  ObjectRef rf = std::make_shared<RecordFileService>();
  CallByNameV(rf, "EcrireEnr", {std::int64_t{appl->channel}, std::int64_t{1}});
  std::vector<Value> out{std::int64_t{appl->channel}, std::int64_t{1}, std::string()};
  CallByNameV(rf, "LireFichier", out, &out);
  EXPECT_EQ(std::get<std::string>(out[2]), "ABCD    ");
  // A file declared without an application has no codecs to call.
  std::int16_t bare = 0;
  rf_.Donnee(true, "TampCG", 255, bare, nullptr);
  EXPECT_THROW(rf_.LireEnr(bare, 1), KyError);
}

// An application without codecs.
class MuteAppl : public Object {
 public:
  std::string_view ClassName() const override { return "MuteAppl"; }
};

long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const KyError& e) {
    return e.Number();
  }
  return 0;
}

TEST_F(RecordsTest, TheCodecsCalledAreThoseOfTheApplicationTheChannelNamesNow) {
  // The same file declared again and again, each time for another application or under
  // another spelling of its name: each read and write reaches the codec of the declaration in
  // force, never one found for an earlier one.
  auto a = std::make_shared<FakeAppl>();
  auto b = std::make_shared<FakeAppl>();
  std::int16_t c = 0;
  rf_.Donnee(true, "Ecrit", 8, c, a);
  a->channel = b->channel = c;
  a->field = "AAAA";
  rf_.EcrireEnr(c, 1);
  rf_.Donnee(true, "Ecrit", 8, c, b);
  b->field = "BBBB";
  rf_.EcrireEnr(c, 2);
  EXPECT_EQ(a->lastE, 1);
  EXPECT_EQ(b->lastE, 2);
  EXPECT_EQ(ReadAll("01/01Ecrit.Dat"), "AAAA    BBBB    ");
  rf_.Donnee(true, "ECRIT", 8, c, b);  // the members' names match whatever their case
  rf_.LireEnr(c, 1);
  EXPECT_EQ(b->field, "AAAA    ");
  EXPECT_EQ(a->field, "AAAA");
  // The application gone, then one without codecs: refused as by a call by name.
  b.reset();
  EXPECT_EQ(ErrorOf([&] { rf_.LireEnr(c, 1); }), kErrNoObject);
  auto mute = std::make_shared<MuteAppl>();
  rf_.Donnee(true, "Ecrit", 8, c, mute);
  EXPECT_EQ(ErrorOf([&] { rf_.LireEnr(c, 1); }), kErrMemberNotFound);
  EXPECT_EQ(ErrorOf([&] { rf_.EcrireEnr(c, 1); }), kErrMemberNotFound);
  rf_.Donnee(true, "Ecrit", 8, c, a);
  rf_.LireEnr(c, 2);
  EXPECT_EQ(a->field, "BBBB    ");
  EXPECT_EQ(a->lastE, 2);
}

// An application whose codecs the test gives, and may give again, while the file is open.
class LateAppl : public Object {
 public:
  std::string_view ClassName() const override { return "LateAppl"; }
  void Codec(const std::string& member, std::function<void(std::int32_t)> body) {
    table_.Add(member, [body](Object&, std::span<Value> args) -> Value {
      body(static_cast<std::int32_t>(AsLong(args[0])));
      return {};
    });
  }

 protected:
  const MemberTable& Members() const override { return table_; }

 private:
  MemberTable table_;
};

TEST_F(RecordsTest, ACodecGivenAgainIsTheOneCalledFromThen) {
  auto appl = std::make_shared<LateAppl>();
  std::int16_t c = 0;
  rf_.Donnee(true, "Ecrit", 8, c, appl);
  std::vector<std::string> calls;
  const auto codec = [&](std::string who) {
    return [&calls, who](std::int32_t e) { calls.push_back(who + std::to_string(e)); };
  };
  EXPECT_EQ(ErrorOf([&] { rf_.LireEnr(c, 1); }), kErrMemberNotFound);
  appl->Codec("LireEcrit", codec("a"));
  appl->Codec("EcrireEcrit", codec("w"));
  rf_.LireEnr(c, 1);
  rf_.LireEnr(c, 2);
  rf_.EcrireEnr(c, 3);
  appl->Codec("LIREECRIT", codec("b"));  // the same member, another body
  rf_.LireEnr(c, 4);
  rf_.EcrireEnr(c, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "w3", "b4", "w5"}));
  EXPECT_EQ(rf_.LocFich(c), 5);
}

TEST_F(RecordsTest, DeclaringTheSamePathAgainGivesTheSameChannel) {
  std::int16_t a = 0, b = 0, d = 0;
  rf_.Donnee(true, "Ecrit", 128, a, nullptr);
  rf_.Donnee(true, "ECRIT", 128, b, nullptr);
  EXPECT_EQ(a, b);
  kd_.DirFich() = dir_ + "\\";  // a composed "\" is a separator
  rf_.Donnee(true, "ecrit", 128, d, nullptr);
  EXPECT_EQ(a, d);
  std::int16_t other = 0;
  EXPECT_THROW(rf_.Donnee(true, "Ecrit", 64, other, nullptr), KyError);
}

TEST_F(RecordsTest, ChannelsStayFewAcrossManyProgramStarts) {
  for (int start = 0; start < 30; ++start) {
    for (int f = 0; f < 28; ++f) {
      std::int16_t c = 0;
      rf_.Donnee(true, "F" + std::to_string(f), 64, c, nullptr);
      ASSERT_GE(c, kFirstDataChannel);
      ASSERT_LT(c, kFirstDataChannel + 28);
      for (int i = 0; i < (f < 10 ? 2 : 1); ++i) {
        std::int16_t t = 0;
        const std::string name = "01I" + std::to_string(f) + "_" + std::to_string(i) + ".Dab";
        rf_.DeclFichBA(name, t, Path("01/" + name));
        rf_.DeclFichBA(t);
        rf_.OuvFichBA(Path("01/" + name), t);
        ASSERT_GE(t, kFirstIndexChannel);
        ASSERT_LE(t, 38);
      }
    }
    if (start % 2 == 0) rf_.FermeCanaux();  // the shell's turn
  }
}

TEST_F(RecordsTest, CloseAllLeavesNoDescriptorOpen) {
  const int before = OpenDescriptors();
  for (int f = 0; f < 20; ++f) {
    std::int16_t c = 0, t = 0;
    rf_.Donnee(true, "F" + std::to_string(f), 32, c, nullptr);
    rf_.DeclFichBA("X" + std::to_string(f) + ".Dab", t, Path("01/X" + std::to_string(f) + ".Dab"));
    rf_.OuvFichBA(Path("01/X" + std::to_string(f) + ".Dab"), t);
  }
  std::int16_t out = 0;
  rf_.OuvseqO(Path("01/out.txt"), out);
  WriteAll("in.txt", "a\n");
  EXPECT_NE(rf_.OuvSeqI(Path("in.txt")), 0);
  EXPECT_GT(OpenDescriptors(), before + 40);
  EXPECT_EQ(RecordFileService::OpenChannelCount(), 42);
  // The anomaly road reaches it by name through the shared context.
  kd_.DllFic() = std::make_shared<RecordFileService>();
  CallByName(kd_.DllFic(), "FermeTout");
  kd_.DllFic().reset();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(RecordFileService::OpenChannelCount(), 0);
}

TEST_F(RecordsTest, NamesThatLeaveTheirFolderAreRefused) {
  std::int16_t c = 0;
  struct Case {
    const char* cp;
    const char* name;
  } cases[] = {{"..", "Ecrit"}, {"0/1", "Ecrit"}, {"01", "../Ecrit"},
               {"01", "a\\b"},  {"01", ".."},     {"", "Ecrit"}};
  for (const Case& k : cases) {
    kd_.Cp() = k.cp;
    EXPECT_THROW(rf_.Donnee(true, k.name, 16, c, nullptr), KyError) << k.cp << " " << k.name;
  }
  kd_.Cp() = "01";
  EXPECT_THROW(rf_.DeclFichBA("../x.Dab", c, Path("x.Dab")), KyError);
  EXPECT_EQ(RecordFileService::OpenChannelCount(), 0);
}

TEST_F(RecordsTest, NoFichierAndTheListOfDeclaredFiles) {
  std::int16_t e = 0, p = 0, t = 0, common = 0;
  rf_.Donnee(true, "Ecrit", 128, e, nullptr);
  rf_.Donnee(true, "Pc", 256, p, nullptr);
  rf_.Donnee(false, "Ent", 64, common, nullptr);
  rf_.DeclFichBA("01Pc.Dab", t, Path("01/01Pc.Dab"));
  EXPECT_EQ(rf_.NoFichier("01ECRIT.DAT", -1, 0), e);
  EXPECT_EQ(rf_.NoFichier("01Ecrit"), e);
  EXPECT_EQ(rf_.NoFichier("Ecrit"), e);
  EXPECT_EQ(rf_.NoFichier("01pc.dab"), t);
  EXPECT_EQ(rf_.NoFichier("01Pc"), p);
  EXPECT_EQ(rf_.NoFichier("ENT.DAT"), common);
  EXPECT_EQ(rf_.NoFichier("Nothing"), 0);
  EXPECT_EQ(rf_.ListeFichOuv("F"), "[[01ECRIT.DAT],[01PC.DAT],[ENT.DAT]]");
  std::string l;
  rf_.ListeFichOuv("B", l, false);
  EXPECT_EQ(l, "[[01PC.DAB]]");
  EXPECT_TRUE(rf_.ExisteFichier(Path("ENT.DAT")));
}

TEST_F(RecordsTest, AFileReplacedOnDiskIsFoundAgain) {
  std::int16_t c = 0, tmp = 0;
  rf_.Donnee(true, "Ecrit", 4, c, nullptr);
  for (int e = 1; e <= 4; ++e) rf_.EcrireFichier(c, e, std::to_string(e));
  // Compaction: live records into a work file, copied over the data file.
  rf_.Donnee(true, "Temp", 4, tmp, nullptr);
  rf_.EcrireFichier(tmp, 1, "2");
  rf_.EcrireFichier(tmp, 2, "4");
  rf_.FermeFichier(c);
  bool ok = false;
  EXPECT_TRUE(rf_.CopieFichier(Path("01"), "01Temp.Dat", Path("01/01ECRIT.DAT"), ok));
  EXPECT_TRUE(ok);
  rf_.RouvreFichier(c);
  rf_.LibereFichier(tmp);
  EXPECT_EQ(rf_.NbEnr(c), 2);
  std::string t;
  rf_.LireFichier(c, 2, t);
  EXPECT_EQ(t, "4   ");
  // Deleted behind a declaration: the next declaration starts a new file.
  EXPECT_TRUE(rf_.SupprimeFichier(Path("01/01ecrit.dat")));
  std::int16_t again = 0;
  rf_.Donnee(true, "Ecrit", 4, again, nullptr);
  EXPECT_EQ(again, c);
  EXPECT_EQ(rf_.NbEnr(c), 0);
  rf_.EcrireFichier(c, 1, "new");
  EXPECT_EQ(ReadAll("01/01Ecrit.Dat"), "new ");
  rf_.VideFichier(c);
  EXPECT_EQ(rf_.NbEnr(c), 0);
  EXPECT_EQ(ReadAll("01/01Ecrit.Dat"), "");
}

// Companies side by side in one process, each through a service given its own folders (the same
// code under two data folders, and a second company beside one of them): each reads and writes
// its own files, and the folders of the shared context, not changed between, are never used. A
// service given no folders reaches the same files when the declaration names them.
TEST_F(RecordsTest, EachServiceWorksInTheFoldersItIsGiven) {
  namespace fs = std::filesystem;
  const struct {
    std::string racine, code, texte, fichier;
  } societes[] = {
      {"A", "01", "de A 01", "A/01/01Ecrit.Dat"},
      {"B", "01", "de B 01", "B/01/01Ecrit.Dat"},
      {"B", "02", "de B 02", "B/02/02Ecrit.Dat"},
  };
  std::vector<std::unique_ptr<RecordFileService>> services;
  std::vector<std::int16_t> ecrit, param;
  for (const auto& s : societes) {
    fs::create_directories(Path(s.racine + "/" + s.code));
    fs::create_directories(Path(s.racine + "/Syst"));
    services.push_back(std::make_unique<RecordFileService>(
        DossiersFichiers{Path(s.racine) + "/Syst/", Path(s.racine) + "/", s.code}));
    std::int16_t c = 0, p = 0;
    services.back()->Donnee(true, "Ecrit", 16, c, nullptr);
    services.back()->Donnee(false, "Param", 8, p, nullptr, {}, {}, {}, true);
    ecrit.push_back(c);
    param.push_back(p);
  }
  // A file of each company's own folder, a system file of each data folder's.
  EXPECT_NE(ecrit[0], ecrit[1]);
  EXPECT_NE(ecrit[1], ecrit[2]);
  EXPECT_NE(param[0], param[1]);
  EXPECT_EQ(param[1], param[2]);
  for (std::size_t i = 0; i < services.size(); ++i) {
    services[i]->EcrireFichier(ecrit[i], 1, societes[i].texte);
  }
  for (std::size_t i = 0; i < services.size(); ++i) {
    SCOPED_TRACE(societes[i].fichier);
    std::string t;
    services[i]->LireFichier(ecrit[i], 1, t);
    EXPECT_EQ(t, societes[i].texte + std::string(16 - societes[i].texte.size(), ' '));
    EXPECT_EQ(ReadAll(societes[i].fichier), t);
  }
  EXPECT_TRUE(fs::exists(Path("A/Syst/Param.Dat")));
  EXPECT_TRUE(fs::exists(Path("B/Syst/Param.Dat")));
  // The shared context's folders were not looked at.
  EXPECT_EQ(kd_.DirFich(), dir_ + "/");
  EXPECT_TRUE(fs::is_empty(Path("01")));
  EXPECT_FALSE(fs::exists(Path("Syst")));
  // With no folders the declaration names its own: the same file, the same channel.
  std::int16_t c = 0;
  RecordFileService().Donnee(true, "Ecrit", 16, c, nullptr, "02", Path("B/02/"));
  EXPECT_EQ(c, ecrit[2]);
}

}  // namespace
}  // namespace ky::testing

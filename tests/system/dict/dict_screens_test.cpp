// The dictionary's B-tree tables and chaining screens, end to end on the in-memory screen over
// the ledger's dictionary: keys typed into the fields, then the messages seen and the Ba and
// Chain records on disk.
#include <set>

#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "support/cg_company.h"
#include "system/dict/Dictionnaire.h"
#include "system/kys/KyS.h"
#include "treebase/KyBa.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr int kEnter = 13, kEsc = 27, kUp = 38, kF6 = 117;

// The scripted screen that notes, at each wait, which of the watched texts are on the screen.
class SeeingScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    for (const std::string& w : watch) {
      for (int r = 0; r < 40; ++r) {
        if (RowBytes(r).find(w) != std::string::npos) seen.insert(w);
      }
    }
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::vector<std::string> watch;
  std::set<std::string> seen;
};

class DictScreens : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<SeeingScreen>(100, 40);
    seeing = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = seeing;
    dir = testing::NewCompanyDir("ky_dict_screens");
    kys = std::make_shared<KyS>();
    kys->OuvS();
  }
  void TearDown() override {
    // Every text shown reached the screen in its characters (no "Ã©" for "é").
    EXPECT_EQ(seeing->Utf8Shown(), "");
    RecordFileService().FermeTout();
    ChainService::Oublie();
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  Dictionnaire& D() { return Dictionnaire::Get(); }
  // Types `text` into the field that waits (emptied first) and ends it with `key`.
  void Field(const std::string& text, int key = kEnter) {
    scripted->Key(kEsc);
    scripted->Type(text);
    scripted->Key(key);
  }
  void Run(void (*screen_program)(std::int16_t&)) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    std::int16_t tr = 0;
    screen_program(tr);
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_EQ(tr, kUp);
  }
  // The record of `key` in tree `nba` (0 when missing), read into the field variables.
  std::int32_t Record(DictFile f, std::int16_t nba, const std::string& key) {
    std::string k = key;
    k.resize(6, ' ');
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(nba, k, e, st);
    if (st != 0) return 0;
    D().Lire(f, e);
    return e;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  fs::path dir;
  std::shared_ptr<KyS> kys;
  SeeingScreen* seeing = nullptr;
};

TEST_F(DictScreens, NewTreeWithItsKeyCheckedThenSaved) {
  ASSERT_TRUE(D().LitFic("PC"));  // the file being specified
  seeing->watch = {"Création"_cp,
                   "[[NCPC,_,_],[NOMPC,_,_]",
                   "NCPC-0 Erreur",
                   "NCPC-4 Erreur",
                   "NCPX Inconnue",
                   "Faux Avant [[NOMPC,_,_]]",
                   "Erreur de Syntaxe 12eme Car"};
  Field("PCX");
  scripted->Key(kEnter);  // the data file proposed: PC
  Field("s");             // secondary
  for (const char* faute : {"[[NCPC,0,5]]", "[[NCPC,5,9]", "[[NCPC,_,_],NOMPC,[NOMPC,_,_]]",
                            "[[NCPC,5,4]]", "[[NCPX,_,_]]", "[]"}) {
    Field(faute);
  }
  Field("[[NCPC,1,5],[NOMPC,_,_]]");
  scripted->Key(kUp);  // the next table: leave
  Run(EntBa);
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  ASSERT_NE(Record(DictFile::Ba, D().NBaBa, "PCX"), 0);
  EXPECT_EQ(Trim(D().c.NOMD), "PC");
  EXPECT_EQ(D().c.NATT, "S");
  EXPECT_EQ(Trim(D().c.LONGCLE), "45");
  EXPECT_EQ(Trim(D().c.LCLE), "[[NCPC,1,5],[NOMPC,_,_]]");
}

TEST_F(DictScreens, ModifiedTreeKeepsItsRecordAndDeletionNeedsAYes) {
  ASSERT_TRUE(D().LitFic("PC"));
  const std::int32_t e = Record(DictFile::Ba, D().NBaBa, "PCA");
  ASSERT_NE(e, 0);
  Field("PCA");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Field("[[NOMPC,1,20]]");
  // F6 on another table, then "no": nothing changes.
  Field("PCT", kF6);
  scripted->Type("N");  // a yes/no field ends as its letter is typed
  scripted->Key(kUp);
  Run(EntBa);
  EXPECT_EQ(Record(DictFile::Ba, D().NBaBa, "PCA"), e);
  EXPECT_EQ(Trim(D().c.LONGCLE), "20");
  EXPECT_EQ(Trim(D().c.LCLE), "[[NOMPC,1,20]]");
  ASSERT_NE(Record(DictFile::Ba, D().NBaBa, "PCT"), 0);

  Field("PCT", kF6);
  scripted->Type("O");
  scripted->Key(kUp);
  Run(EntBa);
  EXPECT_EQ(Record(DictFile::Ba, D().NBaBa, "PCT"), 0);
}

TEST_F(DictScreens, ChainingShownSavedInPlaceDeletedAndCreatedWithProposedPointers) {
  const std::int32_t e = Record(DictFile::Chain, D().NBaChain, "LIBECR");
  ASSERT_NE(e, 0);
  const std::string stored = D().RecordOf(DictFile::Chain);
  ASSERT_TRUE(D().LitFic("LIBECR"));
  seeing->watch = {"Fichier Inconnu ou Supprimé"_cp, "MODIFICATION", "SUPPRESSION"};
  Field("ZZZ");  // no such file
  Field("LIBECR");
  // Up on the header file goes back to the back pointer; up on the first-line pointer back to
  // the line file.
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kUp);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kUp);
  // Then through every field as stored: saved again in place.
  for (int i = 0; i < 6; ++i) scripted->Key(kEnter);
  // The chaining of LREP deleted, then created anew: pointers proposed from the E fields.
  Field("LREP", kF6);
  scripted->Type("O");
  Field("LREP");
  scripted->Key(kEnter);  // 1
  Field("2");             // overlaps the back pointer: asked again
  scripted->Key(kEnter);  // still refused
  Field("4");
  Field("RELREP");
  scripted->Key(kEnter);  // 25
  scripted->Key(kEnter);  // 28
  scripted->Key(kUp);
  Run(EntChain);
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  EXPECT_EQ(Record(DictFile::Chain, D().NBaChain, "LIBECR"), e);
  EXPECT_EQ(D().RecordOf(DictFile::Chain), stored);
  ASSERT_NE(Record(DictFile::Chain, D().NBaChain, "LREP"), 0);
  EXPECT_EQ(D().RecordOf(DictFile::Chain), "LREP  1    4    RELREP25   28   ");
}

}  // namespace
}  // namespace ky

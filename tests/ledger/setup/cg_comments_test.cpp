// The comment of an account typed on the in-memory screen, then read back from the Compc file.
#include "ledger/setup/cg_comments.h"

#include "ledger/core/chart/cg_chart_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"

namespace ky::testing {
namespace {

constexpr int kF9 = 120, kEnd = 35, kPgDn = 34;

std::string Texte(const std::string& lignes) {
  std::string t = lignes;
  t.resize(kTailleCommentaire, ' ');
  return t;
}

class CommentsTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    Comptes().Account("411", false);
  }
  // The account in the Pc buffers, its comment read when it has one; runs the screen.
  bool Run() {
    Data().Lire(CgFile::Pc, Numero("411"));
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(CgIndex::Compc), Fit("411", 10), e, status);
    bool existe = status == 0;
    if (existe) Data().Lire(CgFile::Compc, e);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntComPC(Data(), existe);
    EXPECT_FALSE(scripted->ran_out) << Dump();
    return existe;
  }
  // The stored text, nullopt when the account has no comment.
  std::optional<std::string> Stocke() {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(CgIndex::Compc), Fit("411", 10), e, status);
    if (status != 0) return std::nullopt;
    Data().Lire(CgFile::Compc, e);
    return Data().buf.TEXTECOMPC;
  }
  void Existant(const std::string& lignes) {
    Data().Blank(CgFile::Compc);
    Data().buf.NCCOMPC = Fit("411", 10);
    Data().buf.TEXTECOMPC = Texte(lignes);
    Data().Cree(CgFile::Compc);
  }
};

TEST(CommentText, CutComposeAndStartLine) {
  LignesCommentaire l = DecoupeCommentaire(Texte("l1\n\nl3\n" + std::string(9, '\n')));
  EXPECT_EQ(l[0], "l1");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "l3");
  EXPECT_EQ(LigneDepartCommentaire(l), 4u);
  EXPECT_EQ(ComposeCommentaire(l), Texte("l1\n\nl3\n" + std::string(9, '\n')));
  EXPECT_EQ(DecoupeCommentaire(Texte("a\nreste"))[0], "a");  // after the last line end: dropped
  EXPECT_EQ(DecoupeCommentaire(Texte("reste"))[0], "");
  // A line keeps its leading blanks; composing drops its trailing ones.
  EXPECT_EQ(DecoupeCommentaire(Texte("  retrait\n"))[0], "  retrait");
  EXPECT_EQ(ComposeCommentaire(LignesCommentaire{"  retrait  "}),
            Texte("  retrait\n" + std::string(11, '\n')));
  EXPECT_EQ(LigneDepartCommentaire(LignesCommentaire{}), 1u);
  l[11] = "fin";
  EXPECT_EQ(LigneDepartCommentaire(l), 12u);
  // 12 full lines and their line ends do not fit in 960 characters.
  LignesCommentaire pleines;
  pleines.fill(std::string(80, 'x'));
  EXPECT_EQ(ComposeCommentaire(pleines), std::nullopt);
  pleines.fill(std::string(79, 'x'));
  EXPECT_EQ(ComposeCommentaire(pleines)->size(), 960u);
  EXPECT_EQ(ComposeCommentaire(pleines)->back(), '\n');
}

TEST_F(CommentsTest, EmptySaveStoresTwelveLineEnds) {
  scripted->Key(kF1);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Stocke(), Texte(std::string(12, '\n')));
  EXPECT_TRUE(OnScreen("CREATION DE COMMENTAIRES COMPTE 411 COMPTE 411"));
  EXPECT_TRUE(OnScreen("F1 Enregist - F10 Abandon - F5 Insert Ligne - F6 Suppres Ligne"));
  EXPECT_FALSE(OnScreen("F9 Suppression"));
  EXPECT_NE(kd.MarqueRecons(), "O");  // the end notice was sent
}

TEST_F(CommentsTest, LinesOneAndThreeThenReloadedEditingStartsOnLineFour) {
  scripted->Type("l1   ");  // trailing blanks are not stored
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Type("l3");
  scripted->Key(kF1);
  Run();
  EXPECT_EQ(Stocke(), Texte("l1\n\nl3\n" + std::string(9, '\n')));
  scripted->Type("l4");
  scripted->Key(kF1);
  EXPECT_TRUE(Run());
  EXPECT_TRUE(OnScreen("MODIFICATION DE COMMENTAIRES COMPTE 411"));
  EXPECT_TRUE(OnScreen(" - F9 Suppression"));
  EXPECT_EQ(Stocke(), Texte("l1\n\nl3\nl4\n" + std::string(8, '\n')));
}

TEST_F(CommentsTest, InsertAndDeleteLines) {
  std::string douze;
  for (int i = 1; i <= 12; ++i) douze += "L" + std::to_string(i) + "\n";
  Existant(douze);
  scripted->Key(kF5);    // on line 12: nothing
  scripted->Key(kPgUp);  // line 1
  scripted->Key(kF5);    // every line down, L12 lost
  scripted->Key(kF1);
  Run();
  std::string attendu = "\n";
  for (int i = 1; i <= 11; ++i) attendu += "L" + std::to_string(i) + "\n";
  EXPECT_EQ(Stocke(), Texte(attendu));
  scripted->Key(kF6);  // line 12 (holds L11): emptied
  scripted->Key(kPgUp);
  scripted->Key(kF6);  // line 1 deleted: the others up
  scripted->Key(kF1);
  Run();
  attendu.clear();
  for (int i = 1; i <= 10; ++i) attendu += "L" + std::to_string(i) + "\n";
  EXPECT_EQ(Stocke(), Texte(attendu + "\n\n"));
}

TEST_F(CommentsTest, F9OnlyWhenTheCommentExistsAndAfterYes) {
  scripted->Key(kF9);  // ignored: no comment yet
  scripted->Type("x");
  scripted->Key(kF10);  // leaves without writing
  Run();
  EXPECT_EQ(Stocke(), std::nullopt);
  Existant("a\n" + std::string(11, '\n'));
  watching->watch = "Confirmez Vous la Suppression du Commentaire";
  scripted->Key(kF9);
  scripted->Type("N");  // no: the comment stays
  scripted->Key(kF10);
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Stocke(), Texte("a\n" + std::string(11, '\n')));
  scripted->Key(kF9);
  scripted->Type("O");
  Run();
  EXPECT_EQ(Stocke(), std::nullopt);
}

// Twelve lines that use the whole record: one more character is refused, nothing is cut.
TEST_F(CommentsTest, OverflowIsRefusedWithAMessage) {
  std::string plein;
  for (int i = 0; i < 12; ++i) plein += std::string(79, static_cast<char>('a' + i)) + "\n";
  Existant(plein);
  watching->watch = "Commentaire trop long";
  scripted->Key(kPgDn);
  scripted->Key(kEnd);
  scripted->Type("Z");
  scripted->Key(kF1);  // refused
  scripted->Key(kF10);
  Run();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Stocke(), Texte(plein));
}

}  // namespace
}  // namespace ky::testing

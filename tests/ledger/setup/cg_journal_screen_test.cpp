// The journal screen typed on the in-memory screen (with the column screen it opens), then the
// journal and column records checked.
#include "ledger/core/journals/cg_journals_fixture.h"

namespace ky::testing {
namespace {

class JournalScreenTest : public JournalsTest {
 protected:
  void Run(const std::string& code = "") {
    RunScreen([&] { EntJa(Data(), code); });
  }
  // On the column screen: a free column with the number proposed, then the screen left.
  void FreeColumn(const std::string& titre) {
    scripted->Key(kEnter);  // number
    scripted->Key(kEnter);  // free
    Field(titre);
    Field("");  // no range
    Enters(8);  // centralised, sense, five options, formula: saved
  }
};

TEST_F(JournalScreenTest, NewJournalWithTwoColumnsIsSaved) {
  Comptes().Account("706000", false);
  Field("VT");
  watching->watch = "Création"_cp;
  scripted->Key(kEnter);  // name: the code proposed
  scripted->Key(kEnter);  // VA: OUI
  scripted->Key(kEnter);  // one piece number
  scripted->Key(kEnter);  // to increment: 1 proposed
  scripted->Type("N");    // no document nature: straight to the columns
  FreeColumn("CLIENTS");  // column 1
  scripted->Key(kEnter);  // column 2
  scripted->Type("N");    // fixed
  Field("706000");
  scripted->Key(kF1);
  scripted->Key(kUp);     // leaves the column screen
  scripted->Key(kEnter);  // column order: the normal one
  Enters(2);              // treasury, duplicates: saved
  scripted->Key(kUp);     // leaves
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_FALSE(scripted->ran_out);
  const auto j = Ja("VT");
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->NOMJA, Fit("VT", 40));
  EXPECT_EQ(j->VA, "O");
  EXPECT_EQ(j->NBPIECES, "1");
  EXPECT_EQ(j->LNPINC, "[1]    ");
  EXPECT_EQ(j->LORDCOL, Fit("[1,2]", 60));
  EXPECT_EQ(j->NATDOCJA, "N");
  EXPECT_EQ(j->CODNATDOCJA, Fit("", 6));
  EXPECT_EQ(j->JALTRES + j->DOUBLON, "OO");
  EXPECT_EQ(Jac("VT", "1")->NOMCOLIB, Fit("CLIENTS", 30));
  EXPECT_EQ(Jac("VT", "2")->NCJAC, Fit("706000", 10));
  EXPECT_EQ(kd.FAide(), "MENU");
}

TEST_F(JournalScreenTest, NewJournalProposalsAndTheColumnScreenOpensByItself) {
  Field("AC");
  Field("ACHATS");
  watching->watch = "DEFINITION DES COLONNES D'UN JOURNAL";
  Enters(4);              // VA, pieces, increment, nature: OUI
  scripted->Key(kEnter);  // blank nature code accepted
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(scripted->ran_out);
}

TEST_F(JournalScreenTest, WithoutColumnsNothingIsSavedAndOrphanColumnsGo) {
  Column("OLD", "1", true, "", "ORPHELINE");
  Field("VT");
  Enters(4);
  scripted->Type("N");    // no nature: the column screen
  scripted->Key(kUp);     // left without a column: back to the nature question
  scripted->Type("N");    // asked again, then the column screen again
  FreeColumn("CLIENTS");  // a column for VT
  scripted->Key(kUp);
  scripted->Key(kPgUp);  // back to the code from the column order
  scripted->Key(kUp);    // leaves: VT never saved
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_FALSE(Ja("VT").has_value());
  EXPECT_EQ(ListeColJa(Data(), "VT"), "[]");
  EXPECT_EQ(ListeColJa(Data(), "OLD"), "[]");
}

TEST_F(JournalScreenTest, DeletionOnlyOnYesAndWithoutMovements) {
  Journal("BQ");
  Column("BQ", "1", true, "", "BANQUE");
  Journal("VT");
  Column("VT", "1", true, "", "CLIENTS");
  Movement("VT", 1, 1);

  // With movements: shown as a deletion, handled as a modification.
  Field("VT", kF6);
  watching->watch = "SUPPRESSION";
  Field("VENTES FRANCE");
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(Ja("VT").has_value());

  // Without: NON keeps it.
  Field("BQ", kF6);
  scripted->Type("N");
  scripted->Key(kUp);
  Run();
  EXPECT_TRUE(Ja("BQ").has_value());

  // OUI deletes the journal and its columns.
  Field("BQ", kF6);
  scripted->Type("O");
  Run();
  EXPECT_FALSE(Ja("BQ").has_value());
  EXPECT_EQ(ListeColJa(Data(), "BQ"), "[]");
  EXPECT_NE(ListeColJa(Data(), "VT"), "[]");
}

struct PiecesCase {
  const char* name;
  const char* initial;  // LNPINC of the journal on file
  const char* nbpieces;
  std::vector<std::string> typed;  // the texts typed in the list field, in turn
  const char* stored;
  std::string shown;  // a text seen on the way ("" for none)
};
void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.name; }

class JournalPieces : public JournalScreenTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(JournalPieces, PieceNumbersToIncrement) {
  const PiecesCase& c = GetParam();
  Journal("VT", "[]", "O", c.initial);
  Column("VT", "1", true, "", "CLIENTS");
  Field("VT");
  Enters(2);  // name, VA
  Field(c.nbpieces);
  for (const std::string& t : c.typed) {
    if (t == "=") {
      scripted->Key(kEnter);  // the proposal
    } else {
      Field(t);
    }
  }
  scripted->Type("N");  // nature
  Enters(4);            // columns NON, order, treasury, duplicates: saved
  watching->watch = c.shown;
  Run();
  if (!c.shown.empty()) {
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_EQ(Ja("VT")->LNPINC, Fit(c.stored, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalPieces,
    ::testing::Values(
        PiecesCase{"NoPieceNumber", "[1]", "0", {}, "[]", ""},
        PiecesCase{"TwoProposesTwo", "[]", "2", {"="}, "[2]", ""},
        PiecesCase{"OneProposesOne", "[]", "1", {"="}, "[1]", ""},
        PiecesCase{
            "OutOfRangeAndTooManyRefused", "[1]", "2", {"1,3", "1,2,1", "0", "2,1"}, "[2,1]", ""},
        PiecesCase{"RepeatsAccepted", "[1]", "2", {"1,1"}, "[1,1]", ""},
        PiecesCase{"BadNotation",
                   "[1]",
                   "1",
                   {"1]", "1"},
                   "[1]",
                   "Erreur de notation au 4ème"_cp},  // the line is cut by the screen's width
        PiecesCase{"TooLongForItsField", "[1]", "2", {"001,002", "1"}, "[1]", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalScreenTest, ColumnOrderNormalPartialOrRefused) {
  Journal("VT");
  for (const char* c : {"10", "1", "2"}) Column("VT", c, true, "", "COLONNE");
  Field("VT");
  Enters(4);            // name, VA, pieces, increment
  scripted->Type("N");  // nature
  scripted->Type("N");  // columns: NON
  watching->watch = "Ordre Normal 1,2,10";
  Field("2,5");   // no column 5: refused
  Field("10,1");  // partial order: accepted
  Enters(2);
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Ja("VT")->LORDCOL, Fit("[10,1]", 60));
}

TEST_F(JournalScreenTest, EmptyOrderBecomesTheNormalOneAndBlankFlagsReadNo) {
  const std::int32_t e = Journal("VT", "[]", " ");
  for (const char* c : {"10", "1", "2"}) Column("VT", c, true, "", "COLONNE");
  Field("VT");
  Enters(4);
  scripted->Type("N");
  scripted->Type("N");
  Enters(3);  // order, treasury, duplicates
  Run();
  const auto j = Ja("VT");
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->LORDCOL, Fit("[1,2,10]", 60));
  EXPECT_EQ(j->JALTRES + j->DOUBLON, "NN");
  (void)e;
  EXPECT_TRUE(OnScreen("Enregistrement Précédent VT"_cp));
}

TEST_F(JournalScreenTest, ColumnOrderThatDoesNotFitItsFieldIsRefused) {
  Journal("VT");
  for (int c = 1; c <= 25; ++c) Column("VT", std::to_string(c), true, "", "COLONNE");
  Field("VT");
  Enters(4);
  scripted->Type("N");
  scripted->Type("N");
  scripted->Key(kEnter);  // the normal order, 67 characters: refused
  watching->watch = "Ordre Trop Long";
  Field("25,1");
  Enters(2);
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Ja("VT")->LORDCOL, Fit("[25,1]", 60));
}

TEST_F(JournalScreenTest, NatureCodeIsCheckedAndItsNameShown) {
  Journal("VT");
  Column("VT", "1", true, "", "CLIENTS");
  Nature("FA", "FACTURE CLIENT", "N");
  Field("VT");
  Enters(4);
  scripted->Type("O");  // nature: OUI
  Field("XX");          // unknown: the creation question
  scripted->Type("N");  // not created: asked again
  watching->watch = "FACTURE CLIENT";
  Field("FA");
  scripted->Type("N");  // columns: NON
  Enters(3);
  watching->record = true;
  Run();
  watching->record = false;
  EXPECT_TRUE(watching->seen);
  // While the creation is asked the screen stands still (every label whole) and the help of
  // the earlier field VA is gone.
  const int question = watching->FrameWith("Voulez vous le Cr");
  ASSERT_GE(question, 0);
  const std::string& ecran = watching->frames[static_cast<std::size_t>(question)];
  EXPECT_NE(ecran.find("NATURE DE DOCUMENT A SAISIR"), std::string::npos) << ecran;
  EXPECT_NE(ecran.find("NOS DE PIECE A INCREMENTER"), std::string::npos) << ecran;
  EXPECT_EQ(ecran.find("OUI : Date, Libell"), std::string::npos) << ecran;
  const auto j = Ja("VT");
  EXPECT_EQ(j->NATDOCJA, "O");
  EXPECT_EQ(j->CODNATDOCJA, Fit("FA", 6));
}

}  // namespace
}  // namespace ky::testing

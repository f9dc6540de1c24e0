// The analytic code services without a screen: internal codes, reading codes, the regrouping
// walk and the expansion of a selection (damaged trees included), the selection header, the
// save and deletion of codes and the lines of the two listings.
#include <set>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/core/cg_fixture.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// The tests run the analytic code services on real records and check them through return values,
// the shared record buffer, the recorded anomalies and the index keys. Each test starts from a
// reset file state, then writes codes and links either directly through Files() or through EnrAna.
// A link names the regrouping by its internal code but the member by its code text, so the
// expected keys mix both forms. The read functions leave their result in Data().buf, so a check on
// that buffer must come before the next read.
class AnalyticStore : public CgTest {
 protected:
  // The base fixture comes first because Data() is used here; the file state is reset before the
  // files are declared, so that no declaration is lost.
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
  // A new helper over the same Data() at each call, so a test must not count on anything kept in
  // the helper itself.
  AnalyticFiles Files() { return AnalyticFiles(Data()); }

  // R{A, B{B1}}; R is record 1, A 2, B 3, B1 4.
  void Arbre() {
    // The order of creation matters: it gives the record numbers that DevListeAna takes as its
    // selection. The links come after the codes, but Lien does not need the member to exist, as
    // the damaged tree test shows.
    Files().Code("R", CI(0, 1), "O", "N");
    Files().Code("A", CI(0, 2));
    Files().Code("B", CI(0, 3), "O", "N");
    Files().Code("B1", CI(0, 4));
    Files().Lien(CI(0, 1), "A");
    Files().Lien(CI(0, 1), "B");
    Files().Lien(CI(0, 3), "B1");
  }
};

// ---- Internal codes -----------------------------------------------------------------------------

struct SuccessorCase {
  // An empty last stands for "no code given yet" and leads to the first code.
  std::string last, next;
};

TEST(AnalyticInternalCodes, SuccessorsSkipTheReservedBytes) {
  // The bytes 44, 91 and 93 (comma and brackets) would break a list text such as [A,B], so neither
  // byte of a code may take them: 43/255 goes to 45/0. Byte 32 is skipped here only where both
  // bytes would be 32.
  const SuccessorCase cases[] = {
      {"", CI(0, 1)},           {CI(0, 1), CI(0, 2)},     {CI(0, 43), CI(0, 45)},
      {CI(0, 90), CI(0, 92)},   {CI(0, 92), CI(0, 94)},   {CI(0, 255), CI(1, 0)},
      {CI(32, 31), CI(32, 33)}, {CI(43, 255), CI(45, 0)}, {CI(255, 254), CI(255, 255)},
  };
  for (const SuccessorCase& c : cases) {
    std::string next;
    ASSERT_TRUE(CodeInterneSuivant(c.last, next)) << RenduCodeInterne(c.last);
    EXPECT_EQ(next, c.next) << RenduCodeInterne(c.last);
  }
  std::string next;
  EXPECT_FALSE(CodeInterneSuivant(CI(255, 255), next));
}

// The total comes from the exclusions: 256 - 3 = 253 values for each byte, 253 x 253 = 64009
// pairs, less 0/0 and 32/32, which leaves 64007. A change to the reserved bytes changes this
// number.
TEST(AnalyticInternalCodes, EverySixtyFourThousandAndSevenCodesAreGivenOnceAndInOrder) {
  std::string code, next;
  int n = 0;
  while (CodeInterneSuivant(code, next)) {
    ASSERT_FALSE(CodeInterneExclu(next)) << RenduCodeInterne(next);
    // std::string compares its characters as unsigned bytes, so codes with bytes from 128 up still
    // sort after the lower ones. The allocation relies on this order, since it continues from the
    // highest code.
    ASSERT_TRUE(code.empty() || code < next);
    code = next;
    ++n;
  }
  EXPECT_EQ(n, 64007);
  EXPECT_EQ(code, CI(255, 255));
}

TEST_F(AnalyticStore, AllocationFollowsTheHighestCodeAndReusesItOnceDeleted) {
  std::string interne;
  // Asking for a code does not reserve it: A, saved next, still receives 0/1, which is why C ends
  // up with 0/3.
  ASSERT_TRUE(AllocCIAna(Data(), interne));
  EXPECT_EQ(interne, CI(0, 1));
  ASSERT_EQ(EnrAna(Data(), "A", "ALPHA", "N", "O", "[]"), 0);
  ASSERT_EQ(EnrAna(Data(), "B", "BETA", "N", "O", "[]"), 0);
  ASSERT_EQ(EnrAna(Data(), "C", "GAMMA", "N", "O", "[]"), 0);
  ASSERT_TRUE(LectCAna(Data(), "C", false));
  EXPECT_EQ(Data().buf.CAICG, CI(0, 3));
  // The highest code deleted: its internal code goes to the next one; a lower one would not.
  SupAna(Data(), "C");
  ASSERT_TRUE(AllocCIAna(Data(), interne));
  EXPECT_EQ(interne, CI(0, 3));
  // A held 0/1, but the highest code left is B's 0/2, so the answer stays 0/3 and the gap is not
  // filled.
  SupAna(Data(), "A");
  ASSERT_TRUE(AllocCIAna(Data(), interne));
  EXPECT_EQ(interne, CI(0, 3));
}

TEST_F(AnalyticStore, SaturationIsRefusedAndNothingIsStored) {
  // A single record is enough to saturate the file, because allocation looks only at the highest
  // code and not at the free ones below it.
  Files().Code("DERNIER", CI(255, 255));
  // A value that is not empty beforehand shows that a refusal clears the output.
  std::string interne = "xx";
  EXPECT_FALSE(AllocCIAna(Data(), interne));
  EXPECT_EQ(interne, "");
  EXPECT_NE(AnomaliesNotees().find("Saturation du Fichier des Code Analyse"), std::string::npos);
  // EnrAna passes the refusal on as a result other than 0 and writes no record, so the index keeps
  // its single key.
  EXPECT_EQ(EnrAna(Data(), "NOUVEAU", "NOUVEAU", "N", "O", "[]"), 1);
  EXPECT_FALSE(LectCAna(Data(), "NOUVEAU", false));
  EXPECT_EQ(Files().Cles(CgIndex::Anai).size(), 1u);
}

// ---- Reading codes ------------------------------------------------------------------------------

TEST_F(AnalyticStore, UnknownInternalCodeWithAndWithoutReport) {
  Files().Code("A", CI(0, 2));
  ASSERT_TRUE(LectCIAna(Data(), CI(0, 2), false));
  EXPECT_EQ(Data().buf.CACG, Pad("A", 30));

  // Without report: the unknown code's fields, nothing recorded.
  EXPECT_FALSE(LectCIAna(Data(), CI(0, 1), false));
  EXPECT_EQ(Data().buf.CACG, Pad("?", 30));
  EXPECT_EQ(Data().buf.NACG, Pad("Inconnu", 40));
  EXPECT_EQ(Data().buf.CAREG, "N");
  EXPECT_EQ(Data().buf.CAM, "N");
  EXPECT_EQ(Data().buf.CAICG, CI(0, 2));  // left as it was
  EXPECT_EQ(AnomaliesNotees(), "");

  // With report: the anomaly, and the fields of the code read before.
  ASSERT_TRUE(LectCIAna(Data(), CI(0, 2), false));
  EXPECT_FALSE(LectCIAna(Data(), CI(0, 1), true));
  EXPECT_EQ(Data().buf.CACG, Pad("A", 30));
  const std::string log = AnomaliesNotees();
  EXPECT_NE(log.find("Code Analytique Interne Inconnu < 0 1>"), std::string::npos) << log;
  EXPECT_NE(log.find("LectCIAna"), std::string::npos) << log;

  EXPECT_FALSE(LectCAna(Data(), "ZZ", true));
  EXPECT_NE(AnomaliesNotees().find("<ZZ> Code Analytique Inconnu"), std::string::npos);
  // An empty code counts as not found, just like an unknown one.
  EXPECT_FALSE(LectCAna(Data(), "", false));
}

// ---- The tree -----------------------------------------------------------------------------------

TEST_F(AnalyticStore, WalkIndentsTheSecondLevelByTheStepAndDeeperOnesByThree) {
  Files().Code("R", CI(0, 1), "O", "N");
  Files().Code("A", CI(0, 2), "O", "N");
  Files().Code("A1", CI(0, 3), "O", "N");
  Files().Code("A2", CI(0, 4), "O", "N");
  Files().Code("A3", CI(0, 5));
  Files().Code("Z", CI(0, 6));
  // Z is linked before A, yet the walk lists A first: members come in the order of their codes,
  // not of their creation.
  Files().Lien(CI(0, 1), "Z");
  Files().Lien(CI(0, 1), "A");
  Files().Lien(CI(0, 2), "A1");
  Files().Lien(CI(0, 3), "A2");
  Files().Lien(CI(0, 4), "A3");
  EXPECT_EQ(Elements(ArbAna(Data(), CI(0, 1))),
            (std::vector<std::string>{"A", "   A1", "      A2", "         A3", "Z"}));
  // The two numbers are the indent of the first level and the step to the second: A at 5, A1 at 5
  // + 5 = 10, then three more for each level, A2 at 13 and A3 at 16.
  EXPECT_EQ(Elements(ArbAna(Data(), CI(0, 1), 5, 5)),
            (std::vector<std::string>{std::string(5, ' ') + "A", std::string(10, ' ') + "A1",
                                      std::string(13, ' ') + "A2", std::string(16, ' ') + "A3",
                                      std::string(5, ' ') + "Z"}));
  // A code without members gives an empty list, not an empty string.
  EXPECT_EQ(ArbAna(Data(), CI(0, 6)), "[]");
}

TEST_F(AnalyticStore, ExpansionListsEachCodeOnceAtItsFirstPlace) {
  Arbre();
  // The selection holds record numbers, not codes. It is passed by reference and used up, so it
  // must be filled again before each call.
  std::string sel = "[1]", codes, internes;
  DevListeAna(Data(), sel, codes, internes);
  EXPECT_EQ(sel, "[]");
  EXPECT_EQ(Elements(codes), (std::vector<std::string>{"R", "A", "B", "B1"}));
  EXPECT_EQ(Elements(internes), (std::vector<std::string>{CI(0, 1), CI(0, 2), CI(0, 3), CI(0, 4)}));

  // B1 selected first, then R, whose tree holds it again: listed once, first.
  sel = "[4,1]";
  DevListeAna(Data(), sel, codes, internes);
  EXPECT_EQ(Elements(codes), (std::vector<std::string>{"B1", "R", "A", "B"}));
  sel = "[2]";
  DevListeAna(Data(), sel, codes, internes);
  EXPECT_EQ(codes, "[A]");
  // Both outputs still hold the previous result here; an empty selection must replace it and not
  // add to it.
  sel = "[]";
  DevListeAna(Data(), sel, codes, internes);
  EXPECT_EQ(codes, "[]");
  EXPECT_EQ(internes, "[]");
}

TEST_F(AnalyticStore, DamagedTreesEndWithAnAnomalyAndNeverDescendThroughAnotherCode) {
  // R{GHOST, A}, GHOST has no record; A{B}, B{A}: a cycle below R.
  Files().Code("R", CI(0, 1), "O", "N");
  Files().Code("A", CI(0, 2), "O", "N");
  Files().Code("B", CI(0, 3), "O", "N");
  Files().Lien(CI(0, 1), "GHOST");
  Files().Lien(CI(0, 1), "A");
  Files().Lien(CI(0, 2), "B");
  Files().Lien(CI(0, 3), "A");
  // A is printed again where the cycle closes, so that the damage shows, but it is not opened a
  // second time. GHOST is printed too, at its place in code order, although it has no record.
  EXPECT_EQ(Elements(ArbAna(Data(), CI(0, 1))),
            (std::vector<std::string>{"A", "   B", "      A", "GHOST"}));
  const std::string log = AnomaliesNotees();
  EXPECT_NE(log.find("<GHOST> Code Analytique Inconnu"), std::string::npos) << log;
  EXPECT_NE(log.find("Boucle dans les Regroupements Analytiques : A"), std::string::npos) << log;

  std::string sel = "[1]", codes, internes;
  DevListeAna(Data(), sel, codes, internes);
  // Unlike the walk, the expansion leaves GHOST out, as it has no internal code to give, and keeps
  // A only once. The two lists stay in step, entry for entry.
  EXPECT_EQ(Elements(codes), (std::vector<std::string>{"R", "A", "B"}));
  EXPECT_EQ(Elements(internes), (std::vector<std::string>{CI(0, 1), CI(0, 2), CI(0, 3)}));

  // A code that is its own member.
  Files().Lien(CI(0, 3), "B");
  // B now holds A and itself. Under A the root B is met again and not opened; then B appears as
  // its own member, again without being opened.
  EXPECT_EQ(Elements(ArbAna(Data(), CI(0, 3))), (std::vector<std::string>{"A", "   B", "B"}));
}

TEST_F(AnalyticStore, ADeepChainIsWalkedToItsEnd) {
  // 600 regroupings each holding the next: the walk keeps no frame per level.
  constexpr int kDepth = 600;
  std::string interne, precedent;
  for (int i = 0; i < kDepth; ++i) {
    // The successor function supplies the codes because 600 of them pass over reserved bytes; an
    // empty precedent gives the root C0 the code 0/1.
    ASSERT_TRUE(CodeInterneSuivant(precedent, interne));
    Files().Code("C" + std::to_string(i), interne, "O", "N");
    if (i > 0) Files().Lien(precedent, "C" + std::to_string(i));
    precedent = interne;
  }
  const std::vector<std::string> l = Elements(ArbAna(Data(), CI(0, 1), 0, 1));
  // The root is not part of its own walk, hence 599 lines for 600 codes.
  ASSERT_EQ(l.size(), static_cast<std::size_t>(kDepth - 1));
  // C1 stands at 0 and C2 at the step of 1; the 597 levels from C3 to C599 add three each, so the
  // last line has 1 + 3 x 597 = 1792 spaces.
  EXPECT_EQ(l.back(), std::string(1 + 3 * (kDepth - 3), ' ') + "C" + std::to_string(kDepth - 1));
  EXPECT_EQ(AnomaliesNotees(), "");
}

// ---- The selection header
// -------------------------------------------------------------------------

TEST_F(AnalyticStore, SelectionHeaderOfOneCodeOfSeveralAndOfALongExpansion) {
  Arbre();
  const std::string prefixe = "Sélection Analytique "_cp;
  // The first list is what was selected, the second its expansion. A single code with nothing
  // added is shown with its label, and an empty line closes the header.
  std::vector<LigneSelAna> l = EdtSelAna(Data(), prefixe, "[A]", "[A]");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].texte, prefixe + "A : LIBELLE A");
  EXPECT_EQ(l[0].mode, "PD");
  EXPECT_TRUE(l[1].blanche);

  // Only the codes that the expansion adds are listed under the title, here B1; A and B already
  // stand in the first line.
  l = EdtSelAna(Data(), prefixe, "[A,B]", "[A,B,B1]");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].texte, prefixe + "[A,B]");
  EXPECT_EQ(l[1].texte, "Codes Regroupés : "_cp);
  EXPECT_EQ(l[2].texte, "[B1]");
  EXPECT_EQ(l[2].mode, "PS");

  // 13 codes of 22 characters: a list text of 300 characters, on lines of 130, 130 and 40.
  std::string developpes = "[R";
  // The 300 characters are 13 x 22 = 286 for the codes, 12 commas and 2 brackets. R is selected
  // and therefore not counted.
  for (int i = 0; i < 13; ++i)
    developpes += "," + std::string(21, 'C') + static_cast<char>('A' + i);
  developpes += "]";
  l = EdtSelAna(Data(), prefixe, "[R]", developpes);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[1].texte, "Codes Regroupés : "_cp);
  EXPECT_EQ(l[2].texte.size(), 130u);
  EXPECT_EQ(l[3].texte.size(), 130u);
  EXPECT_EQ(l[4].texte.size(), 40u);
  // Dropping the first three characters, "[R,", leaves the added codes. The cuts fall at fixed
  // widths, even inside a code, so the pieces joined together must give the text back unchanged.
  EXPECT_EQ(l[2].texte + l[3].texte + l[4].texte, "[" + developpes.substr(3));
  EXPECT_EQ(AnomaliesNotees(), "");

  // A selected code has to be in its own expansion; X is not, and this is recorded as an anomaly.
  l = EdtSelAna(Data(), prefixe, "[A,X]", "[A]");
  EXPECT_NE(AnomaliesNotees().find("X Non Trouvé dans [A]"_cp), std::string::npos);
}

// ---- Saving and deleting
// --------------------------------------------------------------------------

TEST_F(AnalyticStore, SavingARegroupingReplacesItsOwnLinksOnlyAndKeepsItsRecord) {
  Arbre();
  ASSERT_TRUE(LectCAna(Data(), "B", false));
  // The record number is noted right after the read, while B is the current record, to prove that
  // the save rewrites it in place.
  const std::int32_t e = RecordFileService().LocFich(Data().NF(CgFile::Anal));
  // B now regroups A instead of B1: one link goes, one comes; R{A,B} is untouched.
  std::int32_t numero = 0;
  ASSERT_EQ(EnrAna(Data(), "B", "BETA", "O", "N", "[A]", &numero), 0);
  EXPECT_EQ(numero, e);
  // Anar keys put the regrouping's internal code before the member's code; Anaf keys hold the same
  // links the other way round. Both must change together.
  EXPECT_EQ(Files().Cles(CgIndex::Anar),
            (std::vector<std::string>{CI(0, 1) + Pad("A", 30), CI(0, 1) + Pad("B", 30),
                                      CI(0, 3) + Pad("A", 30)}));
  ASSERT_TRUE(LectCAna(Data(), "B", false));
  EXPECT_EQ(Data().buf.NACG, Pad("BETA", 40));
  EXPECT_EQ(Data().buf.CAICG, CI(0, 3));
  // Turned into a simple code: its members go, the link where it is a member stays.
  ASSERT_EQ(EnrAna(Data(), "B", "BETA", "N", "O", "[A]"), 0);
  EXPECT_EQ(Files().Cles(CgIndex::Anaf),
            (std::vector<std::string>{Pad("A", 30) + CI(0, 1), Pad("B", 30) + CI(0, 1)}));
}

TEST_F(AnalyticStore, DeletionRemovesTheCodeFromEveryRegroupingUnlessSomethingHoldsIt) {
  Arbre();
  Files().Code("S", CI(0, 5), "O", "N");
  Files().Lien(CI(0, 5), "A");
  Files().Code("M", CI(0, 6));
  Files().Mouvement(CI(0, 6));
  Files().Code("G", CI(0, 7));
  Files().Budget("401", CI(0, 7));
  EXPECT_EQ(SupAnaRefus(Data(), CI(0, 6)), "Code Mouvementé"_cp);
  EXPECT_EQ(SupAnaRefus(Data(), CI(0, 7)), "Code Budgété sur Compte 401"_cp);
  // Being a member of R and S is no reason to refuse: the deletion removes those links itself.
  EXPECT_EQ(SupAnaRefus(Data(), CI(0, 2)), "");
  // Past years' totals and tariffs hold internal codes too: a later code could inherit them.
  Data().buf.NCPCM = Pad("601", 10);
  Data().buf.CAIPCM = CI(0, 4);
  Data().buf.ANNEEPCM = "2024";
  Data().buf.MOISPCM = "01";
  Data().buf.DEBITPCM = Data().buf.CREDITPCM = std::string(8, '\0');
  Data().Cree(CgFile::Pch);
  EXPECT_EQ(SupAnaRefus(Data(), CI(0, 4)), "Code Utilisé dans l'Historique"_cp);
  Data().buf.CODTAR = Pad("T1", 10);
  Data().buf.CAITAR = CI(0, 5);
  Data().Cree(CgFile::Tarif);
  EXPECT_EQ(SupAnaRefus(Data(), CI(0, 5)), "Code Utilisé par le Tarif T1"_cp);
  // Its distribution-key lines go with the code; the others stay.
  for (const auto& [line, interne] :
       {std::pair<std::string, std::string>{"001", CI(0, 2)}, {"002", CI(0, 3)}}) {
    // The two lines differ by number and code, so the key left after the deletion tells which one
    // went.
    Data().buf.NCLES = Pad("601", 10);
    Data().buf.NOLIGCLE = line;
    Data().buf.CAICLE = interne;
    Data().buf.SENSLIGCLE = "D";
    Data().buf.PCTCLE = Pad("50", 10);
    Data().buf.SensRep = "D";
    Data().Cree(CgFile::Cleana);
  }

  SupAna(Data(), "A");
  EXPECT_FALSE(LectCAna(Data(), "A", false));
  EXPECT_EQ(Files().Cles(CgIndex::Cleana), (std::vector<std::string>{Pad("601", 10) + "002"}));
  // Both links to A are gone, in R and in S, while B in R and B1 in B remain.
  EXPECT_EQ(Files().Cles(CgIndex::Anaf),
            (std::vector<std::string>{Pad("B", 30) + CI(0, 1), Pad("B1", 30) + CI(0, 3)}));
  // A regrouping deleted takes its own links along.
  SupAna(Data(), "B");
  // B leaves R as a member and takes its own link to B1 along, so no link remains. B1's record
  // stays, as the next check shows with 0/4.
  EXPECT_EQ(Files().Cles(CgIndex::Anar), std::vector<std::string>{});
  EXPECT_EQ(Files().Cles(CgIndex::Anai),
            (std::vector<std::string>{CI(0, 1), CI(0, 4), CI(0, 5), CI(0, 6), CI(0, 7)}));
  EXPECT_TRUE(CodeMouvemente(Data(), CI(0, 6)));
  EXPECT_TRUE(CodeMouvemente(Data(), CI(0, 6), true));
  // G has only a budget: that blocks its deletion but does not count as a movement.
  EXPECT_FALSE(CodeMouvemente(Data(), CI(0, 7)));
}

// ---- Listings
// -------------------------------------------------------------------------------------

TEST_F(AnalyticStore, CodeListingGivesOneLineForEachRegroupingThatHoldsACode) {
  EXPECT_TRUE(LignesEdtAna(Data()).empty());
  Arbre();
  Files().Code("S", CI(0, 5), "O", "O", "SECTEUR DE PRODUCTION DU GRAND ATELIER");
  Files().Lien(CI(0, 5), "A");
  Files().Mouvement(CI(0, 2));
  const std::vector<LigneEdtAna> l = LignesEdtAna(Data());
  // Codes in code order: A (two lines), B, B1, R, S; an empty line after each.
  ASSERT_EQ(l.size(), 11u);
  // A line with a code is the first of its group; further regroupings of the same code leave the
  // other columns empty, as l[1] shows.
  EXPECT_EQ(l[0].CACG, Pad("A", 30));
  EXPECT_EQ(l[0].REG, "N");
  EXPECT_EQ(l[0].CAM, "O");
  EXPECT_EQ(l[0].CAMOUVEMENTE, "O");
  EXPECT_EQ(l[0].REGDANS, "R LIBELLE R");
  EXPECT_EQ(l[1].CACG, "");
  EXPECT_EQ(l[1].CAMOUVEMENTE, "");
  EXPECT_EQ(l[1].REGDANS, "S SECTEUR DE PRODUCTION DU GRA");  // cut at 30
  EXPECT_TRUE(l[2].vide);
  EXPECT_EQ(l[3].CACG, Pad("B", 30));
  EXPECT_EQ(l[3].REG, "O");
  EXPECT_EQ(l[3].CAM, "N");
  EXPECT_EQ(l[7].CACG, Pad("R", 30));
  EXPECT_EQ(l[7].REGDANS, "");
}

TEST_F(AnalyticStore, TreeListingPrintsAMemberUnderEachRegroupingAndNeverAsATop) {
  EXPECT_TRUE(LignesEdtAnaR(Data()).empty());
  Arbre();
  // A top whose code and label make more than 60 characters: cut there.
  const std::string s20(20, 'S');
  // 20 characters of code, a space and 40 of label make 61, so the label loses its last L.
  Files().Code(s20, CI(0, 5), "O", "O", std::string(40, 'L'));
  Files().Lien(CI(0, 5), "B1");
  Files().Mouvement(CI(0, 4));
  const std::vector<LigneEdtAnaR> l = LignesEdtAnaR(Data());
  std::vector<std::string> arb;
  // The dash marks the empty line that closes each tree, so one comparison checks both texts and
  // separators.
  for (const LigneEdtAnaR& x : l) arb.push_back(x.vide ? "-" : x.ARB);
  EXPECT_EQ(arb, (std::vector<std::string>{
                     "R LIBELLE R", "   A LIBELLE A", "   B LIBELLE B", "      B1 LIBELLE B1", "-",
                     s20 + " " + std::string(39, 'L'), "   B1 LIBELLE B1", "-"}));
  EXPECT_EQ(l[0].REG, "O");
  // Here a flag that is not set is left empty, whereas the code listing prints N.
  EXPECT_EQ(l[0].CAM, "");
  EXPECT_EQ(l[1].REG, "");
  EXPECT_EQ(l[1].CAM, "O");
  EXPECT_EQ(l[3].CAMOUVEMENTE, "O");
  EXPECT_EQ(l[1].CAMOUVEMENTE, "");
}

}  // namespace
}  // namespace ky::testing

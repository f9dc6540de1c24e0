// F5 and F6 of the journal entry with the real choice and selection programs, typed end to end
// on the in-memory screen, and the selection of an entry's movements for deletion.
#include "ledger/entry/movements/movements_fixture.h"

namespace ky::testing {
namespace {

class EntryMovements : public MovementsTest {
 protected:
  // The first movement of entry 1 of OD, typed: 411000 debit `montant`.
  void PremierMouvement(const std::string& montant) {
    Field("OD");
    scripted->Key(kEnter);  // column 1
    Field("411000");
    Field("15032024");
    Enters(2);
    Field("D");
    Field(montant);
    scripted->Key(kEnter);  // OK: posted
  }
  // The second, in column 2 (date, labels and pieces carried): 706000 credit `montant`.
  void Contrepartie(const std::string& montant) {
    ThenKey(kEnter);
    Then("706000");
    Then("C");
    Then(montant);
    ThenKey(kEnter);
  }
  void Quitte() {
    ThenKey(kUp);  // the column, the entry balanced: the journal is left
    ThenKey(kUp);  // the journal code: the program ends
  }
};

TEST_F(EntryMovements, F5TakesBackAMovementAndItsNewValueIsKeptAsIfTypedSo) {
  PremierMouvement("100");
  scripted->Key(kF5);  // the movements of entry 1
  InList("1");
  watching->watch = "Mouvement en Modification : Validez-le avant de Quitter"_cp;
  ThenKey(kUp);  // the entry balances without it, but it cannot be left
  ThenKey(kF6);  // nor can another be taken back or deleted meanwhile: the column again
  ThenKey(kF5);
  ThenKey(kEnter);
  for (int i = 0; i < 5; ++i) ThenKey(kEnter);  // account, date, labels, piece, sense
  Then("120");
  ThenKey(kEnter);  // OK: posted again
  Contrepartie("120");
  Quitte();
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  const std::vector<Lu> attendu = {{1, 1, "411000", "D", "", 120}, {1, 2, "706000", "C", "", 120}};
  EXPECT_EQ(Lus("OD"), attendu);
  EXPECT_DOUBLE_EQ(Solde("411000"), 120);
  EXPECT_DOUBLE_EQ(Solde("411"), 120);
  EXPECT_DOUBLE_EQ(Solde("706000"), -120);
  EXPECT_EQ(Mois("411000", "2024", "03"), (std::pair<double, double>{120, 0}));
  EXPECT_EQ(Mois("4", "2024", "03"), (std::pair<double, double>{120, 0}));
  EXPECT_EQ(Mois("706000", "2024", "03"), (std::pair<double, double>{0, 120}));
  TotauxCoherents();
}

TEST_F(EntryMovements, F6DeletesALineOfABalancedEntryWhichIsThenToBalanceAgain) {
  PremierMouvement("1000");
  scripted->Key(kEnter);  // column 2
  Field("706000");
  Field("C");
  Field("1000");
  scripted->Key(kEnter);  // entry 1 balanced
  scripted->Key(kF6);     // no entry in progress: the entry is asked, the last one proposed
  ThenKey(kEnter);        // entry 1
  InList("2");            // its line 2
  InList("");             // the selection validated
  ThenKey(kUp);           // entry 1 is in progress again: it cannot be left
  Contrepartie("1000");
  Quitte();
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  const std::vector<Lu> attendu = {{1, 1, "411000", "D", "", 1000},
                                   {1, 2, "706000", "C", "", 1000}};
  EXPECT_EQ(Lus("OD"), attendu);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
  TotauxCoherents();
}

TEST_F(EntryMovements, F6DeletingTheWholeEntryInProgressLeavesNothing) {
  PremierMouvement("100");
  scripted->Key(kF6);  // the entry in progress: its list at once
  InList("1");
  InList("");
  Quitte();
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(Mouvements("OD").empty());
  EXPECT_DOUBLE_EQ(Solde("411000"), 0);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
  TotauxCoherents();
}

TEST_F(EntryMovements, SelectionOfAnEntryAbandonedDeletesNothing) {
  std::string o = Poste("OD", "1", "0", "411000", "D", 10);
  Poste("OD", "2", o, "706000", "C", 10);
  Courant("OD");
  InList("0");  // the list abandoned
  std::string ordre = "1";
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), "[]");
  ThenKey(kUp);  // the entry not chosen
  ordre = "0";
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), "[]");
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(Mouvements("OD").size(), 2u);
}

// An entry of `n` movements on 411000, except movements `de` to `a` on 512000.
class LargeEntry : public MovementsTest {
 protected:
  std::vector<std::int32_t> Entree(int n, int de, int a) {
    std::vector<std::int32_t> e;
    std::string o = "0";
    for (int i = 1; i <= n; ++i) {
      e.push_back(Poste("OD", "1", o, i >= de && i <= a ? "512000" : "411000", "D", 1));
    }
    Courant("OD");
    return e;
  }
  std::string Liste(const std::vector<std::int32_t>& e, int de, int a) {
    std::string l = "[]";
    BracketListService bl;
    for (int i = de; i <= a; ++i)
      bl.AdjQList(l, KyNbCh::FRedNb(e[static_cast<std::size_t>(i - 1)]));
    return l;
  }
};

TEST_F(LargeEntry, ThreeHundredMovementsAreChosenInTheList) {
  const std::vector<std::int32_t> e = Entree(300, 0, 0);
  watching->watch = "Sélection du Mouvement de l'Ecriture No 1 Pour SUPPRESSION"_cp;
  InList("299-300");
  InList("");
  std::string ordre = "1";
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), Liste(e, 299, 300));
  EXPECT_TRUE(watching->seen) << Screen();
}

TEST_F(LargeEntry, AboveThreeHundredARangeIsTypedOrComputedFromAnAccount) {
  const std::vector<std::int32_t> e = Entree(301, 10, 12);
  std::string ordre = "1";
  // A blank account: the bounds typed; the last one below the first is asked again.
  Then("");
  Then("5");
  Then("4");
  Then("7");
  ThenKey(kEnter);  // OK proposed "N": the last bound again
  ThenKey(kEnter);
  Answer("O");
  watching->watch = "SELECTION DES MOUVEMENTS - Ecriture No 1";
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), Liste(e, 5, 7));
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_FALSE(scripted->ran_out) << Screen();

  // 512000: its run in the entry gives the bounds.
  Then("512000");
  ThenKey(kEnter);
  ThenKey(kEnter);
  Answer("O");
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), Liste(e, 10, 12));

  // 411000 in two runs (1..9 and 13..301): the first only.
  Then("411000");
  ThenKey(kEnter);
  ThenKey(kEnter);
  Answer("O");
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), Liste(e, 1, 9));

  // An account absent from the entry: the account again, which Up leaves.
  Then("401000");
  ThenKey(kUp);
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), "[]");
  EXPECT_FALSE(scripted->ran_out) << Screen();

  Then("");
  Then("8");
  Then("8");  // one movement
  Answer("O");
  EXPECT_EQ(SelMvtSup(Data(), "SUPPRESSION", ordre), Liste(e, 8, 8));
}

}  // namespace
}  // namespace ky::testing

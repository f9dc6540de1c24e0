// What a letter of the batch cites and whether it goes, without a screen: the movements of an
// account the run's bounds and the type select, the movements the user chose, the verdict on
// the balance's sense, the order proposed and the amount posted.
#include "ledger/letters/courrier/courrier_fixture.h"

namespace ky::testing {
namespace {

// Calls the selection functions directly and checks what each one returns, with no batch run
// around them. The run's bounds live in Courrier() and the type and account records in the shared
// Data() buffers, so a test sets both before it calls SelectionCompte or MontantPoste.
// SelectionCompte and SelectionChoisie give a SelectionCourrier; VerdictSelection and OrdrePropose
// need nothing but such a selection, so their tests fill one by hand. RetientSelection copies a
// selection back into Courrier().
class SelectionLot : public LotCourriers {
 protected:
  // The bounds are set after the base set-up, so that they replace whatever it left in Courrier().
  void SetUp() override {
    LotCourriers::SetUp();
    Courrier().DATD = Jour("01/01/2024");
    Courrier().DATF = Jour("31/12/2024");
  }
  static std::int32_t Jour(const std::string& date) { return DateService().DateTexteNo(date); }
  // The type's order read into the Cour buffers, the account into the Pc buffers.
  void Lit(const std::string& compte, const std::string& cle = "REL1") {
    // A failed ASSERT leaves this helper and not the test that called it; the key goes in the
    // trace to tell which type was not found.
    bool trouve = false;
    KyBa().LectCle(Data().NBa(CgIndex::Cour), cle, Data().NF(CgFile::Cour), trouve);
    ASSERT_TRUE(trouve) << cle;
    ASSERT_TRUE(Prend(compte)) << compte;
  }
  // Built with BracketListService, so that the expected text has the same form as the lists it is
  // compared with.
  std::string Liste(std::initializer_list<std::int32_t> e) {
    std::string l = "[]";
    for (const std::int32_t n : e) BracketListService().AdjQList(l, std::to_string(n));
    return l;
  }
  // Amounts are compared as whole cents, which keeps binary fractions out of the equality: -150.0
  // gives -15000.
  static long Cents(double v) { return std::lround(v * 100); }
};

// e1 (15/01, 120.00, due 15/02), e2 (20/01, 30.00, sent [AV 1]), e3 (22/01, 500.00, lettered)
// on 411DUP, whose movements are lettered; e4 (10/01, 50.00) on 411MAR; type REL in VT only.
TEST_F(SelectionLot, TheAccountsMovementsWithinTheRunsBoundsAndTheTypesJournals) {
  // An empty fin stands for 31/12/2024 and an empty echeanceDebut for no lower bound on due dates.
  // With lettered movements included, 120 + 30 + 500 gives 65000 cents. From 16/02, e1 (due 15/02)
  // drops out while e2, which has no due date, stays.
  struct Cas {
    const char* nom;
    std::string compte, fin, echeanceDebut, journaux;
    bool let;
    std::vector<int> mvts;  // among 1 to 4
    long debit;
    std::string echeance;  // the latest due date
  } cas[] = {
      {"the exercise", "411DUP", "", "", "[VT]", false, {1, 2}, 15000, "15/02/2024"},
      {"lettered ones too", "411DUP", "", "", "[VT]", true, {1, 2, 3}, 65000, "15/02/2024"},
      {"up to the 19th", "411DUP", "19/01/2024", "", "[VT]", false, {1}, 12000, "15/02/2024"},
      {"due from 16/02", "411DUP", "", "16/02/2024", "[VT]", false, {2}, 3000, ""},
      {"another journal only", "411DUP", "", "", "[OD]", false, {}, 0, ""},
      {"every journal", "411DUP", "", "", "[]", false, {1, 2}, 15000, "15/02/2024"},
      {"an account not lettered", "411MAR", "", "", "[VT]", false, {4}, 5000, ""},
  };
  // Index 0 is a filler, so that the numbers 1 to 4 of a case index the movements directly.
  const std::int32_t e[] = {0, e1, e2, e3, e4};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Both bounds are written again for each case, since Courrier() keeps those of the case
    // before.
    Courrier().DATF = Jour(c.fin.empty() ? "31/12/2024" : c.fin);
    Courrier().DATEVD = c.echeanceDebut.empty() ? 0 : Jour(c.echeanceDebut);
    Lit(c.compte);
    // Must follow Lit, which reads the type's record and would put its own journals back over this
    // list.
    Data().buf.LJALCOUR = Fit(c.journaux, 40);
    const SelectionCourrier s = SelectionCompte(Data(), c.compte, c.let);
    std::string want = "[]";
    for (const int n : c.mvts) BracketListService().AdjQList(want, std::to_string(e[n]));
    EXPECT_EQ(s.mvts, want);
    EXPECT_EQ(s.Vide(), c.mvts.empty());
    EXPECT_EQ(Cents(s.debit), c.debit);
    EXPECT_EQ(Cents(s.credit), 0);
    EXPECT_EQ(s.echeance, c.echeance.empty() ? 0 : Jour(c.echeance));
    // Still empty when e2 is selected: its mark [AV 1] belongs to another type than REL.
    EXPECT_EQ(s.ordre, "");
  }
}

TEST_F(SelectionLot, TheMovementsChosenKeepTheirOrderAndTheGreatestOrderSent) {
  // The record is read before its mark is changed, so that writing it back keeps its other fields.
  Data().Lire(CgFile::Ecrit, e1);
  Data().buf.LCOURM = Fit("[REL2,AV 3]", 20);
  Data().Ecrire(CgFile::Ecrit, e1);
  Data().Lire(CgFile::Ecrit, e2);
  Data().buf.LCOURM = Fit("[REL1]", 20);
  Data().Ecrire(CgFile::Ecrit, e2);
  const std::int32_t avoir = Facture("VT", "411DUP", "25/01/2024", "C", 45);
  // The list is deliberately out of entry order, so a selection that sorted it would fail. Debits
  // are 120 + 30, the credit is 45, and the balance is 105.
  const SelectionCourrier s = SelectionChoisie(Data(), Liste({avoir, e2, e1}), "REL");
  EXPECT_EQ(s.mvts, Liste({avoir, e2, e1}));
  EXPECT_EQ(Cents(s.debit), 15000);
  EXPECT_EQ(Cents(s.credit), 4500);
  EXPECT_EQ(Cents(s.Solde()), 10500);
  EXPECT_EQ(s.ordre, "2");  // "AV 3" is another type's
  EXPECT_EQ(s.echeance, Jour("15/02/2024"));

  RetientSelection(s);
  EXPECT_EQ(Courrier().MvtsChoisis, s.mvts);
  EXPECT_EQ(Courrier().MontantCourrier, "105.00");
  // A credit balance is the letter's amount without its sign.
  RetientSelection(SelectionChoisie(Data(), Liste({avoir}), "REL"));
  EXPECT_EQ(Courrier().MontantCourrier, "45.00");
  EXPECT_EQ(SelectionChoisie(Data(), "[]", "REL").mvts, "[]");
}

TEST_F(SelectionLot, TheBalanceMustHaveTheTypesTendency) {
  // No movement is read for a verdict: "[1]" just makes the list non-empty, and vide keeps its
  // list as constructed.
  SelectionCourrier debit, credit, nul, vide;
  debit.mvts = credit.mvts = nul.mvts = "[1]";
  debit.debit = 150;
  credit.credit = 20;
  nul.debit = nul.credit = 40;
  struct Cas {
    const SelectionCourrier* s;
    const char* tendance;
    RefusCourrier refus;
  } cas[] = {
      {&debit, "D", RefusCourrier::Aucun},
      {&debit, "C", RefusCourrier::SoldeIncompatible},
      {&credit, "C", RefusCourrier::Aucun},
      {&credit, "D", RefusCourrier::SoldeIncompatible},
      {&nul, "D", RefusCourrier::SoldeIncompatible},  // 0 is neither a debit nor a credit
      {&nul, "C", RefusCourrier::SoldeIncompatible},
      {&nul, "L", RefusCourrier::Aucun},
      {&debit, "L", RefusCourrier::Aucun},
      {&vide, "L", RefusCourrier::SansMouvement},
      {&vide, "D", RefusCourrier::SansMouvement},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.tendance) + " " + std::to_string(c.s->Solde()));
    // The lack of movements is judged before the sense: vide also has a balance of 0, yet with "D"
    // it gives SansMouvement and not SoldeIncompatible.
    EXPECT_EQ(VerdictSelection(*c.s, c.tendance), c.refus);
  }
}

TEST_F(SelectionLot, TheOrderFollowsTheGreatestOneSent) {
  // The next order is found by its place in the list, not by adding 1, since orders may be
  // letters: after "A" in [A,B] comes "B". With nothing sent, the first of the list is proposed.
  struct Cas {
    const char* envoye;
    const char* ordres;
    std::int32_t nb;
    const char* propose;
  } cas[] = {
      {"", "[1,2,3]", 3, "1"},  {"1", "[1,2,3]", 3, "2"}, {"2", "[1,2,3]", 3, "3"},
      {"3", "[1,2,3]", 3, "3"},  // the last one is sent again
      {"1", "[1]", 1, "1"},     {"", "[A,B]", 2, "A"},    {"A", "[A,B]", 2, "B"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.envoye) + " " + c.ordres);
    SelectionCourrier s;
    s.ordre = c.envoye;
    EXPECT_EQ(OrdrePropose(s, c.ordres, c.nb), c.propose);
  }
}

TEST_F(SelectionLot, TheAmountPostedFollowsTheOrdersSense) {
  struct Cas {
    const char* nom;
    const char* poste;
    const char* sens;
    bool circulaire;
    double montant;
    // In cents and signed: a debit order gives a positive amount, a credit order a negative one.
    long attendu;
  } cas[] = {
      {"a debit", "O", "D", false, 150, 15000},
      {"a credit", "O", "C", false, 150, -15000},
      {"an order that does not post", "N", "D", false, 150, 0},
      {"a circular letter", "O", "D", true, 150, 0},
      {"an amount of 0", "O", "D", false, 0.004, 0},
  };
  // One read is enough, as each case overwrites the two fields of the order that it varies.
  Lit("411DUP");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Data().buf.CPTCOUR = c.poste;
    Data().buf.SENSCPTCOUR = c.sens;
    EXPECT_EQ(Cents(MontantPoste(Data(), c.circulaire, c.montant)), c.attendu);
  }
}

}  // namespace
}  // namespace ky::testing

// The entry engine: its verdicts as tables of cases, then the entry itself (numbering, posting,
// balances with the euro correction, deletion) on a small company.
#include "ledger/posting/ecriture/ecriture.h"

#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "platform/base/text_fit.h"

namespace ky::testing {
namespace {

// Turns a date into the day number the verdicts compare. Zero is not a day: the date cases use it
// for a missing date.
std::int32_t No(const std::string& date) { return DateService().DateTexteNo(date); }

// The exercise 2024, closed up to 31/03/2024.
void Exercice2024() {
  // The dates are given as text and again as day numbers, and the two must agree. They are held
  // behind KyDec for the whole program, so any test that depends on the exercise has to call this
  // first.
  KyDec().Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/03/2024", No("01/01/2024"),
                     No("31/12/2024"), No("31/03/2024"), "", "");
}

const char* NomNiveau(Verdict::Niveau n) {
  // The switch has no default, so a compiler can warn when a level is added without its name here.
  switch (n) {
    case Verdict::Niveau::Accepte:
      return "accepte";
    case Verdict::Niveau::Avertissement:
      return "avertit";
    case Verdict::Niveau::Refus:
      return "refuse";
  }
  return "?";
}

// What a case expects of a verdict.
struct Attendu {
  Verdict::Niveau niveau;
  Motif motif;
  std::string message;
};

void Compare(const Verdict& r, const Attendu& a, const std::string& cas) {
  // One side is made a std::string so that the texts are compared and not their addresses. The
  // level appears as a word and the reason as a number because a scoped enum has no printed form
  // of its own.
  EXPECT_EQ(NomNiveau(r.niveau), std::string(NomNiveau(a.niveau))) << cas;
  EXPECT_EQ(static_cast<int>(r.motif), static_cast<int>(a.motif)) << cas;
  EXPECT_EQ(r.message, a.message) << cas;
}

constexpr auto kOk = Verdict::Niveau::Accepte;
constexpr auto kAvert = Verdict::Niveau::Avertissement;
constexpr auto kRefus = Verdict::Niveau::Refus;

TEST(Verdicts, DateAgainstTheExerciseAndItsClosing) {
  Exercice2024();
  struct Cas {
    std::string date;  // "" : no date
    bool force;        // F12: past the exercise
    Attendu attendu;
  };
  const std::string hors = "Date Hors Exercice", close = "Date Clôturée"_cp;
  // The closing day itself is closed, so 31/03/2024 is refused and 01/04/2024 is the first open
  // day. Both ends of the exercise are tested from each side. 31/12/2023 changes its reason when
  // forced: F12 lifts the exercise check, and the closing check then refuses the date.
  const Cas cas[] = {
      {"", false, {kRefus, Motif::HorsExercice, hors}},
      {"31/12/2023", false, {kRefus, Motif::HorsExercice, hors}},
      {"31/03/2024", false, {kRefus, Motif::Cloturee, close}},
      {"01/04/2024", false, {kOk, Motif::Aucun, ""}},
      {"31/12/2024", false, {kOk, Motif::Aucun, ""}},
      {"01/01/2025", false, {kRefus, Motif::HorsExercice, hors}},
      {"01/01/2025", true, {kOk, Motif::Aucun, ""}},
      // Forced past the exercise, a date is never put back in the closed period.
      {"31/12/2023", true, {kRefus, Motif::Cloturee, close}},
  };
  for (const Cas& c : cas) {
    // An empty date becomes 0 instead of being converted, and 0 must be refused as outside the
    // exercise.
    Compare(VerdictDate(c.date.empty() ? 0 : No(c.date), c.force), c.attendu,
            c.date + (c.force ? " F12" : ""));
  }
}

TEST(Verdicts, MonthOfTheMovementAgainstTheOneShown) {
  struct Cas {
    std::string mois, an, moisDer, anDer;
    bool enCours, reprise;
    Attendu attendu;
  };
  const std::string interdit = "Changement de Mois/Année Interdit"_cp;
  // With no earlier month there is nothing to compare, so the movement passes. The year counts as
  // much as the month: 03/2025 after 03/2024 is a change. A change is only a question when both
  // flags are false; either enCours or reprise turns it into a refusal.
  const Cas cas[] = {
      {"03", "2024", "", "", false, false, {kOk, Motif::Aucun, ""}},
      {"03", "2024", "03", "2024", true, false, {kOk, Motif::Aucun, ""}},
      {"04",
       "2024",
       "03",
       "2024",
       false,
       false,
       {kAvert, Motif::ChangementMois, "Changement de Mois ? "}},
      {"03",
       "2025",
       "03",
       "2024",
       false,
       false,
       {kAvert, Motif::ChangementMois, "Changement de Mois ? "}},
      {"04", "2024", "03", "2024", true, false, {kRefus, Motif::MoisInterdit, interdit}},
      {"04", "2024", "03", "2024", false, true, {kRefus, Motif::MoisInterdit, interdit}},
  };
  for (const Cas& c : cas) {
    Compare(VerdictMois(c.mois, c.an, c.moisDer, c.anDer, c.enCours, c.reprise), c.attendu,
            c.mois + "/" + c.an + " after " + c.moisDer + "/" + c.anDer);
  }
}

TEST(Verdicts, AmountWithinItsBound) {
  struct Cas {
    std::int64_t centimes;
    bool euro, monnaieEuro;
    Attendu attendu;
  };
  const std::string trop = MessageMontantTropGrand();
  // The bound itself is refused and one cent less is accepted. It applies to the size of the
  // amount, so the large negative one is refused and not merely questioned like -1250. In euros,
  // 200'000'000'000'000 cents are 2,000,000,000,000 EUR, or about 13,119,140,000,000 F, which has
  // 14 digits; half of that stays at 13 digits and passes.
  const Cas cas[] = {
      {0, false, false, {kRefus, Motif::MontantNul, ""}},
      {1, false, false, {kOk, Motif::Aucun, ""}},
      {-1250, false, false, {kAvert, Motif::MontantNegatif, "DEBIT N\xE9gatif ? "}},
      {kLimiteCentimes - 1, false, false, {kOk, Motif::Aucun, ""}},
      {kLimiteCentimes, false, false, {kRefus, Motif::MontantTropGrand, trop}},
      {-kLimiteCentimes, false, false, {kRefus, Motif::MontantTropGrand, trop}},
      // Euros whose francs reach 14 digits, unless the books are kept in euros.
      {200'000'000'000'000, true, false, {kRefus, Motif::MontantTropGrand, trop}},
      {200'000'000'000'000, true, true, {kOk, Motif::Aucun, ""}},
      {100'000'000'000'000, true, false, {kOk, Motif::Aucun, ""}},
  };
  for (const Cas& c : cas) {
    Compare(VerdictMontant(c.centimes, c.euro, c.monnaieEuro, "DEBIT"), c.attendu,
            std::to_string(c.centimes) + (c.euro ? " E" : ""));
  }
}

TEST(Verdicts, SenseAgainstTheColumn) {
  struct Cas {
    std::string sens, scol;
    bool inverse;
    std::string propose;
    Attendu attendu;
  };
  // A column "L" takes either sense. In a "D" column a credit passes when the column is turned
  // over or when the credit is the sense proposed. In the latter case the verdict is accepted but
  // still carries SensContraire, so the reason must not be read as a sign of refusal.
  const Cas cas[] = {
      {"D", "D", false, "?", {kOk, Motif::Aucun, ""}},
      {"C", "L", false, "?", {kOk, Motif::Aucun, ""}},
      {"C", "D", true, "?", {kOk, Motif::Aucun, ""}},
      {"C", "D", false, "C", {kOk, Motif::SensContraire, ""}},
      {"C", "D", false, "?", {kAvert, Motif::SensContraire, "Confirmez le Sens du Mouvement"}},
  };
  for (const Cas& c : cas) {
    Compare(VerdictSens(c.sens, c.scol, c.inverse, c.propose), c.attendu,
            c.sens + " in " + c.scol + " proposed " + c.propose);
  }
}

TEST(Verdicts, SenseProposed) {
  struct Cas {
    std::string scol, sensDoc, sensCpt;
    double solde;
    bool balance, inverse;
    std::string sens;
    bool provisoire;
  };
  // The rows show which source wins. A "D" column decides unless the nature says otherwise, and
  // the nature gives way once the entry has a balance. In an "L" column, balancing comes first:
  // -50 is an excess of credit, so a debit is proposed. After that come the nature and the
  // account. provisoire marks a sense that was only guessed from the account or from nothing.
  const Cas cas[] = {
      {"D", "L", "C", 0, false, false, "D", false},    // the column's
      {"D", "O", "C", 0, false, false, "C", false},    // the nature opposite to it
      {"D", "C", "L", 0, false, false, "C", false},    // the nature's own
      {"D", "C", "L", 100, false, false, "D", false},  // inside an entry: the column's
      {"D", "L", "L", 0, false, true, "C", false},     // the column turned over
      {"L", "L", "C", -50, true, false, "D", false},   // balances the entry
      {"L", "D", "C", 0, false, false, "D", false},    // the nature's
      {"L", "O", "C", 0, false, false, "D", true},     // opposite to the account: a guess
      {"L", "O", "L", 0, false, false, "C", true},
      {"L", "L", "C", 0, false, false, "C", true},  // the account's usual sense
      {"L", "N", "", 0, false, false, "D", true},
  };
  for (const Cas& c : cas) {
    const SensPropose p = ProposeSens(c.scol, c.sensDoc, c.sensCpt, c.solde, c.balance, c.inverse);
    EXPECT_EQ(p.sens, c.sens) << c.scol << c.sensDoc << c.sensCpt << " " << c.solde;
    EXPECT_EQ(p.provisoire, c.provisoire) << c.scol << c.sensDoc << c.sensCpt << " " << c.solde;
  }
}

// ---- Verdicts that read the ledger --------------------------------------------------------

class EcritureTest : public PostingTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the exercise, the chart and the columns are all set on
    // the company it opens.
    PostingTest::SetUp();
    Exercice2024();
    Chart();
    // A fixed column on 512, one on the title 411, one on an account gone from the chart; a
    // free column limited to 411.
    Fixe("VT", " 3", "512");
    Fixe("VT", " 4", "411");
    Fixe("VT", " 5", "99999");
    Column("VT", " 6", false);
    Bornes("VT", " 6", "[[411,411]]");
  }
  void Fixe(const std::string& journal, const std::string& col, const std::string& compte) {
    Column(journal, col, false);
    // The column is read into the buffers before being changed. ModifieEnPlace writes the record
    // from the buffers, so without this read it would store whatever they held before.
    ASSERT_TRUE(ChoisitColonne(D(), journal, col));
    B().COLIB = "N";
    // The account is padded to the 10 characters of its field, and the record is found by its key:
    // the journal on 6 characters, then the column on 2.
    B().NCJAC = Fit(compte, 10);
    D().ModifieEnPlace(CgFile::Jac, Find(CgIndex::Jac, Fit(journal, 6) + col));
  }
  void Bornes(const std::string& journal, const std::string& col, const std::string& bornes) {
    ASSERT_TRUE(ChoisitColonne(D(), journal, col));
    // The bounds are a list of [first,last] pairs. [[411,411]] admits 41100002 and refuses 512, so
    // a bound covers the accounts that begin with it.
    B().LBORNESJAC = Fit(bornes, 40);
    D().ModifieEnPlace(CgFile::Jac, Find(CgIndex::Jac, Fit(journal, 6) + col));
  }
};

TEST_F(EcritureTest, ColumnAndAccount) {
  struct Cas {
    std::string colonne, compte;
    Attendu attendu;
    std::string retenu;  // the account to post on, when accepted
  };
  // The reason depends on where the account came from. A title account typed in a free column and
  // one fixed by the column share the same Motif but not the message, and the same holds for
  // unknown accounts. Column " 5" points to 99999, which is not in the chart, so the fault is the
  // column's and not the user's.
  const Cas cas[] = {
      {" 1", "41100001", {kOk, Motif::Aucun, ""}, "41100001"},
      {" 1", "41199999", {kRefus, Motif::CompteInconnu, "Compte 41199999 Inconnu"}, ""},
      {" 1", "411", {kRefus, Motif::CompteTitre, "On ne peut pas Mouvementer un Compte Titre"}, ""},
      {" 1", "", {kRefus, Motif::ColonneSansCompte, "Colonne 1 Libre sans Compte"}, ""},
      {" 6", "41100002", {kOk, Motif::Aucun, ""}, "41100002"},
      {" 6", "512", {kRefus, Motif::CompteHorsColonne, "Compte Interdit dans cette Colonne"}, ""},
      // A fixed column posts on its own account, whatever is typed.
      {" 3", "41100001", {kOk, Motif::Aucun, ""}, "512"},
      {" 4", "", {kRefus, Motif::CompteTitre, "Compte 411 : Compte Titre dans la Colonne"}, ""},
      {" 5",
       "",
       {kRefus, Motif::CompteInconnu, "Compte 99999 de la Colonne Inconnu dans le Plan Comptable"},
       ""},
      {"TE", "512", {kRefus, Motif::ColonneInconnue, "Colonne TE Absente du Journal"}, ""},
  };
  for (const Cas& c : cas) {
    // VerdictColonneCompte may replace the account it is given, as column " 3" does by turning
    // 41100001 into 512. It therefore works on a copy, and the table keeps what was typed.
    std::string compte = c.compte;
    const Verdict r = VerdictColonneCompte(D(), "VT", c.colonne, compte);
    Compare(r, c.attendu, c.colonne + " " + c.compte);
    if (r.Accepte()) {
      EXPECT_EQ(compte, c.retenu) << c.colonne;
      EXPECT_EQ(TrimEnd(B().NCPC), c.retenu) << "the account is in the buffers";
    }
  }
}

TEST_F(EcritureTest, AlertThresholdOnItsSide) {
  ASSERT_NE(Find(CgIndex::Pc, Fit("512", 10)), 0);
  // VerdictAlerte takes only the balance and reads the account from the buffers, so the account
  // must be current. The loop changes its alert fields in the buffers alone; nothing is written to
  // the chart.
  D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit("512", 10)));
  struct Cas {
    std::string alerte, sens;
    double solde;
    Attendu attendu;
  };
  // Credit balances are negative. With a threshold of 1000 on the credit side, -1000 is still
  // accepted, with the reason SousAlerte, and -1000.01 gives the warning. A debit balance of 500
  // is on the other side and is not compared with the threshold at all.
  const Cas cas[] = {
      {"N", "C", -2000, {kOk, Motif::Aucun, ""}},
      {"O", "C", 500, {kOk, Motif::Aucun, ""}},  // on the other side
      {"O", "C", -1000, {kOk, Motif::SousAlerte, ""}},
      {"O",
       "C",
       -1000.01,
       {kAvert, Motif::AlerteDepassee, "Cote d'Alerte Dépassée 1000.00 Crédit"_cp}},
      {"O", "D", 1500, {kAvert, Motif::AlerteDepassee, "Cote d'Alerte Dépassée 1000.00 Débit"_cp}},
  };
  for (const Cas& c : cas) {
    B().ALERTE = c.alerte;
    B().SENSALERTE = c.sens;
    B().MTALERTE = KyNbCh::MKD(1000);
    Compare(VerdictAlerte(D(), c.solde), c.attendu, c.alerte + c.sens + std::to_string(c.solde));
  }
}

TEST_F(EcritureTest, DuplicateOnlyInAJournalThatChecks) {
  Use("VT", " 1");
  Post({"41100001", "15/04/2024", "D", 120});
  VariablesMvt v;
  v.NCM = "41100001";
  v.DATM = "15/04/2024";
  v.SENSM = "D";
  v.MTECRM = KyNbCh::MKD(120);
  // The movement already exists at this point, so acceptance here comes from the journal's setting
  // and not from a lack of duplicates.
  EXPECT_TRUE(VerdictDoublon(D(), "VT", v).Accepte()) << "the journal does not check";
  // Choosing the column also loads its journal, and it is the journal record, not the column, that
  // is changed and written back.
  ASSERT_TRUE(ChoisitColonne(D(), "VT", " 1"));
  B().DOUBLON = "O";
  D().ModifieEnPlace(CgFile::Ja, Find(CgIndex::Ja, Fit("VT", 6)));
  Compare(VerdictDoublon(D(), "VT", v),
          {kAvert, Motif::Doublon, "Mouvement déjà existant sur ce compte Ordre @1 @"_cp}, "same");
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one braced list.
  for (auto change : {+[](VariablesMvt& x) { x.SENSM = "C"; },
                      +[](VariablesMvt& x) { x.MTECRM = KyNbCh::MKD(120.01); },
                      +[](VariablesMvt& x) { x.DATM = "16/04/2024"; }}) {
    // Each change starts from the original movement, so a single differing field, even one
    // centime, is shown to be enough to make it distinct.
    VariablesMvt autre = v;
    change(autre);
    EXPECT_TRUE(VerdictDoublon(D(), "VT", autre).Accepte());
  }
  EXPECT_TRUE(VerdictDoublon(D(), "AC", v).Accepte()) << "another journal";
}

// ---- The entry --------------------------------------------------------------------------------

class EntryEngine : public EcritureTest {
 protected:
  // A movement of the variables: account, date, sense and amount in cents.
  void Mouvement(Ecriture& ecr, const std::string& compte, const std::string& sens,
                 std::int64_t centimes, bool euro = false) {
    // These are the variables handed to the Ecriture when it was built, so the tests can read or
    // preset them directly. Colonne comes first and sets the account, then Montant fills the
    // amount and currency fields. Nothing is posted until Poste is called.
    VariablesMvt& v = ecr.Variables();
    std::string c = compte;
    ASSERT_FALSE(ecr.Colonne(" 1", c).Refuse()) << compte;
    v.DATM = "15/04/2024";
    v.SENSM = sens;
    ecr.Montant(centimes, euro);
  }
  // Order/movement numbers of the Ecrit record e.
  std::string Numeros(std::int32_t e) {
    // Reading the record replaces the movement held in the buffers, and the order and movement
    // numbers are then decoded from their stored form.
    D().Lire(CgFile::Ecrit, e);
    std::string o, m;
    DecodeOrdMvt(B().ORDM, B().NOMVTM, o, m);
    return o + "/" + m;
  }
};

TEST_F(EntryEngine, EntriesFollowEachOtherOnceBalanced) {
  VariablesMvt v;
  // The Ecriture keeps working on v after construction, so v must be declared first and outlive
  // it.
  Ecriture ecr(D(), v);
  ASSERT_TRUE(ecr.Journal("VT"));
  ASSERT_FALSE(ecr.Journal("ZZ")) << "an unknown journal";
  // The journal is chosen again after the failed attempt, so the test does not depend on what an
  // unknown journal leaves behind.
  ASSERT_TRUE(ecr.Journal("VT"));
  std::vector<std::string> numeros;
  const std::pair<const char*, const char*> lignes[] = {
      {"41100001", "D"}, {"60100000", "C"}, {"41100002", "D"}, {"512", "C"}};
  // Each pair of lines balances at 120.00. The balance reaching zero is what makes the next line
  // open a new order and restart its movements at 1.
  for (const auto& [compte, sens] : lignes) {
    Mouvement(ecr, compte, sens, 12000);
    std::int32_t e = 0;
    ASSERT_TRUE(ecr.Poste(e).Accepte());
    numeros.push_back(Numeros(e));
  }
  EXPECT_EQ(numeros, (std::vector<std::string>{"1/1", "1/2", "2/1", "2/2"}));
  EXPECT_TRUE(ecr.Equilibree());
  // Lines added to the entry just balanced stay in it.
  Mouvement(ecr, "41100001", "D", 500);
  std::int32_t e = 0;
  // The entry is balanced, so default numbering would open order 3. MemeEcriture keeps order 2
  // instead and gives movement 3, leaving 5.00 to balance.
  ASSERT_TRUE(ecr.Poste(e, Numerotation::MemeEcriture).Accepte());
  EXPECT_EQ(Numeros(e), "2/3");
  EXPECT_DOUBLE_EQ(ecr.Solde(), 5);
  // Numbers given: the movement keeps them.
  v.NOORDM = "7";
  v.NOMVTM = "4";
  Mouvement(ecr, "512", "C", 500);
  ASSERT_TRUE(ecr.Poste(e, Numerotation::Donnee).Accepte());
  EXPECT_EQ(Numeros(e), "7/4");
  // The credit of 5.00 was numbered 7/4, outside order 2, yet it brings the balance back to zero:
  // the running balance follows what is posted, whatever its number.
  EXPECT_TRUE(ecr.Equilibree());
  // The title account 4 adds up the two customer accounts beneath it: 120 and 5 on 41100001, 120
  // on 41100002. The lines on 512 and 60100000 belong to other classes.
  EXPECT_DOUBLE_EQ(Pc("4").balance, 120 + 120 + 5);
}

TEST_F(EntryEngine, EuroAmountsAndTheirBalance) {
  VariablesMvt v;
  Ecriture ecr(D(), v);
  ASSERT_TRUE(ecr.Journal("VT"));
  // Keyed in euros: the francs of the amount posted, the euros kept beside them.
  Mouvement(ecr, "41100001", "D", 3333, true);
  EXPECT_EQ(v.DEVM, "E");
  EXPECT_EQ(v.MTDEVM, KyNbCh::MKD(33.33));
  EXPECT_EQ(v.MTECRM, KyNbCh::MKD(218.63));  // 33.33 x 6.55957 = 218.6304681
  // A company that keeps its books in euros stores the euro amount as it is.
  ecr.MonnaieEuro(true);
  Mouvement(ecr, "41100001", "D", 3333, true);
  EXPECT_EQ(v.MTECRM, KyNbCh::MKD(33.33));
  ecr.MonnaieEuro(false);
  // In the company's currency nothing of the euros stays.
  Mouvement(ecr, "41100001", "D", 3333);
  EXPECT_EQ(v.DEVM, "");
  EXPECT_EQ(v.MTDEVM, KyNbCh::MKD(0));
  EXPECT_EQ(v.MTECRM, KyNbCh::MKD(33.33));
  // Eight lines of 0.01 EUR, 0.07 F each: 0.56 F, which is 0.09 EUR and no longer 0.08 EUR
  // (0.52 F). The euro part of the balance follows the francs once the two disagree.
  for (int i = 0; i < 8; ++i) {
    Mouvement(ecr, "41100001", "D", 1, true);
    ASSERT_TRUE(ecr.Poste().Accepte());
  }
  // The three movements prepared earlier were never posted, so the balance comes from the eight
  // lines alone.
  EXPECT_DOUBLE_EQ(ecr.Solde(), 0.56);
  EXPECT_DOUBLE_EQ(ecr.SoldeEuro(), 0.09);
  EXPECT_DOUBLE_EQ(Pc("41100001").balance, 0.56);
}

TEST_F(EntryEngine, AMovementTakenOutLeavesTheBalance) {
  VariablesMvt v;
  Ecriture ecr(D(), v);
  ASSERT_TRUE(ecr.Journal("VT"));
  Mouvement(ecr, "41100001", "D", 12000);
  std::int32_t e = 0;
  ASSERT_TRUE(ecr.Poste(e).Accepte());
  Mouvement(ecr, "512", "C", 2000);
  ASSERT_TRUE(ecr.Poste().Accepte());
  EXPECT_DOUBLE_EQ(ecr.Solde(), 100);
  // Retire acts on the movement in the buffers. The last one posted was the credit on 512, so the
  // debit has to be read back first or the wrong movement would be taken out.
  D().Lire(CgFile::Ecrit, e);
  ecr.Retire();
  // 100 less the debit of 120 leaves -20, the credit on 512 alone, and the customer account
  // returns to zero in the chart as well.
  EXPECT_DOUBLE_EQ(ecr.Solde(), -20);
  EXPECT_DOUBLE_EQ(Pc("41100001").balance, 0);
}

TEST_F(EntryEngine, NothingPostedWhenTheColumnIsGoneOrTheJournalFull) {
  VariablesMvt v;
  Ecriture ecr(D(), v);
  ASSERT_TRUE(ecr.Journal("VT"));
  Mouvement(ecr, "41100001", "D", 100);
  // The column is deleted after Mouvement has accepted it, so Poste must check it again in the
  // file and not trust the earlier verdict.
  D().Supprime(CgFile::Jac, Find(CgIndex::Jac, Fit("VT", 6) + " 1"));
  B().CODJAC = Fit("AC", 6);  // another program read another column meanwhile
  Compare(ecr.Poste(), {kRefus, Motif::ColonneInconnue, "Colonne 1 Absente du Journal"}, "gone");
  // A refused posting must not touch the running balance.
  EXPECT_TRUE(ecr.Equilibree());
  // A journal whose last entry holds the highest order number.
  ASSERT_TRUE(ecr.Journal("AC"));
  std::string c = "512";
  ASSERT_FALSE(ecr.Colonne(" 1", c).Refuse());
  // The highest order number is given by hand, which avoids posting every entry up to it.
  v.NOORDM = std::to_string(kOrdreMax);
  v.NOMVTM = "1";
  ASSERT_TRUE(ecr.Poste(Numerotation::Donnee).Accepte());
  // The line just posted is not balanced, so without Nouvelle the next one would join the same
  // order. A new entry needs an order above kOrdreMax, which does not exist.
  ecr.Nouvelle();
  const Verdict r = ecr.Poste();
  EXPECT_TRUE(r.Refuse());
  EXPECT_EQ(r.motif, Motif::NumeroPlein);
  EXPECT_NE(r.message.find("Plein"), std::string::npos) << r.message;
  // Only the first movement may be found under the journal AC: the refusal has to come before
  // anything is written.
  EXPECT_EQ(WithPrefix(CgIndex::Ecrno, Fit("AC", 6)).size(), 1u);
}

}  // namespace
}  // namespace ky::testing

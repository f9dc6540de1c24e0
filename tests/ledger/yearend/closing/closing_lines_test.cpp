// The opening lines of a new exercise, account by account; the new exercise's dates; the origin
// label of a carried movement.
#include "ledger/yearend/closing/closing_fixture.h"

namespace ky::testing {
namespace {

TEST(NouvelExercice, FollowsAClosingDateThatEndsAMonth) {
  struct Case {
    std::string DATF, F, L;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{
           {"31/12/2024", "01/01/2025", "31/12/2025", true},
           {"29/02/2024", "01/03/2024", "28/02/2025", true},
           {"30/06/2024", "01/07/2024", "30/06/2025", true},
           {"31/01/2023", "01/02/2023", "31/01/2024", true},
           {"15/12/2024", "", "", false},
           {"28/02/2024", "", "", false},  // 2024 is a leap year
           {"31/12/2999", "", "", false},  // no day after
           {"", "", "", false},
       }) {
    SCOPED_TRACE(c.DATF);
    std::string F = "x", L = "x";
    EXPECT_EQ(NouvelExercice(c.DATF, F, L), c.ok);
    EXPECT_EQ(F, c.F);
    EXPECT_EQ(L, c.L);
  }
}

TEST(LibOrigine, OnlyTheTextAClosingGives) {
  const std::string JL = "[OD,VE]", F = "01/04/2024";
  struct Case {
    std::string label;
    bool origin;
  };
  for (const Case& c : std::vector<Case>{
           {"OD du 01/01/2024", true},
           {"VE du 01/04/2023", true},
           {"OD du 01/01/2024   ", true},
           {"Client du 01/01/2024", false},  // no such journal
           {"OD du 01/01/2024 bis", false},  // text after the year
           {"VE du 15/03/2023", false},      // neither the day and month of F nor 1 January
           {"OD du 01/01/0999", false},
           {"OD du 01/01/20", false},
           {"OD du 01/01/20x4", false},
           {"OD  du 01/01/2024", false},
           {"Facture OD du 01/01/2024", false},
       }) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LibOrigine(JL, c.label, F), c.origin);
  }
}

class OpeningTest : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
  }
  // The opening lines of a closing on 31/12/2024 in journal OD, account by account.
  std::map<std::string, std::vector<Line>> Opening(
      OuvertureResultat* out = nullptr, std::int32_t parEcriture = kLignesEcritureOuverture) {
    fs::remove(Tamp());  // the one an earlier call wrote
    EXPECT_TRUE(OuvTampCG());
    ClotSuivi none;
    const OuvertureResultat r = LignesOuverture(D(), "31/12/2024", "OD", none, parEcriture);
    CloTampCG();
    EXPECT_TRUE(r.refus.empty());
    if (out) *out = r;
    std::map<std::string, std::vector<Line>> byAccount;
    for (const Line& l : Parsed(Tamp())) {
      EXPECT_EQ(Trim(l.l.journal), "OD");
      EXPECT_EQ(l.l.colonne, " 1");
      EXPECT_EQ(l.l.date, "01/01/2025");
      EXPECT_EQ(Trim(l.l.analytique), "");
      byAccount[Trim(l.l.compte)].push_back(l);
    }
    return byAccount;
  }
  static std::string Text(const Line& l) {
    std::string t = Trim(l.l.libelle) + "|" + l.l.sens + "|" +
                    Trim(l.l.montantTexte.substr(l.l.montantTexte.find_first_not_of(" "))) + "|" +
                    Trim(l.l.dateLettrage) + "|" + Trim(l.l.marquePartiel);
    for (const std::string& m : l.more) t += "|+" + m;
    return t;
  }
  std::vector<std::string> Texts(const std::string& account) {
    std::vector<std::string> r;
    for (const Line& l : lines_[account]) r.push_back(Text(l));
    return r;
  }
  std::map<std::string, std::vector<Line>> lines_;
};

TEST_F(OpeningTest, OneBalanceLinePerOrdinaryAccountAndNoneAtZero) {
  Put({"OD", "60100000", "10/12/2024", "D", 100});
  Put({"OD", "60100000", "12/12/2024", "C", 40});
  Put({"OD", "51200000", "31/12/2024", "D", 25});  // dated the closing day: taken
  Put({"OD", "51200000", "31/12/2024", "C", 25});
  Put({"OD", "70600000", "01/01/2025", "C", 99});  // dated in the new exercise: not carried
  OuvertureResultat r;
  lines_ = Opening(&r);
  EXPECT_EQ(Texts("60100000"), (std::vector<std::string>{"A NOUVEAU AU 01/01/2025|D|60.00||"}));
  EXPECT_EQ(lines_.count("51200000"), 0u);
  EXPECT_EQ(lines_.count("70600000"), 0u);
  EXPECT_EQ(r.mouvements, 4);
  EXPECT_EQ(r.lignes, 1);
  EXPECT_EQ(r.comptes, 16);
  // The balance line byte for byte: name, no nature, pieces, due date or analytic code.
  const std::vector<std::string> raw = Lines(Tamp());
  std::string l = "OD    01/01/2025 160100000  Compte 60100000" + std::string(25, ' ') +
                  std::string(36, ' ') + "A NOUVEAU AU 01/01/2025" + std::string(17, ' ') + "D" +
                  std::string(12, ' ') + "60.00" + std::string(91, ' ');
  EXPECT_EQ(raw[0], l);
}

TEST_F(OpeningTest, DetailAccountCarriesEveryMovementAndNoBalance) {
  Put({"VT", "44571000", "05/12/2024", "C", 200, "", "", "", "F1", "", Libs({"TVA F1"})});
  Put({"OD", "44571000", "06/12/2024", "D", 50});
  lines_ = Opening();
  EXPECT_EQ(Texts("44571000"), (std::vector<std::string>{"VT du 05/12/2024|C|200.00|||+TVA F1",
                                                         "OD du 06/12/2024|D|50.00||"}));
  EXPECT_EQ(Trim(lines_["44571000"][0].l.piece1), "F1");
  EXPECT_EQ(Trim(lines_["44571000"][0].l.nature), "FAC");
}

TEST_F(OpeningTest, LettrableAccountByLetteringState) {
  const std::string A = "41100001";
  Put({"VT", A, "01/12/2024", "D", 100, "20/12/2024"});  // lettered before: settled
  Put({"BQ", A, "20/12/2024", "C", 100, "20/12/2024"});
  Put({"VT", A, "02/12/2024", "D", 70, "15/01/2025", "", "31/12/2024"});  // lettered after
  Put({"VT", A, "03/12/2024", "D", 30});                                  // unlettered
  Put({"VT", A, "04/12/2024", "D", 80, "", "10/01/2025"});                // partly lettered after
  Put({"VT", A, "05/12/2024", "D", 500, "", "21/12/2024"});               // partly lettered before
  Put({"BQ", A, "21/12/2024", "C", 120, "", "21/12/2024"});
  Put({"BQ", A, "28/12/2024", "C", 80, "", "28/12/2024"});
  lines_ = Opening();
  EXPECT_EQ(Texts(A), (std::vector<std::string>{
                          "VT du 02/12/2024|D|70.00|15/01/2025|",
                          "VT du 03/12/2024|D|30.00||",
                          "VT du 04/12/2024|D|80.00|10/01/2025|P",
                          "LETTRAGE PARTIEL DU 05/12/24 AU 28/12/24|D|300.00|01/01/2025|P",
                      }));
  EXPECT_EQ(lines_[A][0].l.echeance, "31/12/2024");
  EXPECT_EQ(Trim(lines_[A][3].l.libelle).size(), 40u);  // fills the label exactly
  EXPECT_EQ(AnomalyLog().find("CLOTAN"), std::string::npos);
}

TEST_F(OpeningTest, SettledMovementsThatDoNotBalanceKeepTheirBalance) {
  // Lettered together before the closing date, though one of them falls after it.
  Put({"VT", "41100002", "10/12/2024", "D", 100, "20/12/2024"});
  Put({"BQ", "41100002", "02/01/2025", "C", 100, "20/12/2024"});
  Put({"VT", "41100002", "11/12/2024", "D", 7});
  lines_ = Opening();
  EXPECT_EQ(Texts("41100002"), (std::vector<std::string>{"VT du 11/12/2024|D|7.00||",
                                                         "A NOUVEAU AU 01/01/2025|D|100.00||"}));
  EXPECT_NE(AnomalyLog().find("Mouvements Lettrés Non Soldés sur le Compte 41100002"_cp),
            std::string::npos);
}

TEST_F(OpeningTest, TitleAccountsGiveNoLine) {
  Put({"OD", "4", "10/12/2024", "D", 100});  // a title moved by mistake
  lines_ = Opening();
  EXPECT_EQ(lines_.count("4"), 0u);
}

TEST_F(OpeningTest, OriginLabels) {
  // F is 01/01/2025: a line an earlier closing gave keeps its own labels without a new origin;
  // with none left it gets its own; other labels follow the origin text.
  const std::string A = "41100001";
  Put({"OD", A, "01/01/2024", "D", 1, "", "", "", "", "", Libs({"OD du 01/01/2024", "Reste"})});
  Put({"OD", A, "01/01/2024", "D", 2, "", "", "", "", "", Libs({"OD du 01/01/2024"})});
  Put({"VT", A, "15/03/2024", "D", 3, "", "", "", "", "",
       Libs({"Client du 01/01/2024", "VT du 15/03/2023", "OD du 01/01/2024 bis"})});
  Put({"VT", A, "16/03/2024", "D", 4, "", "", "", "", "", Libs({"Virgule, [et] crochets"})});
  lines_ = Opening();
  EXPECT_EQ(Texts(A),
            (std::vector<std::string>{
                "Reste|D|1.00||",
                "OD du 01/01/2024|D|2.00||",
                "VT du 15/03/2024|D|3.00|||+Client du 01/01/2024|+VT du 15/03/2023|+OD du "
                "01/01/2024 bis",
                "VT du 16/03/2024|D|4.00|||+Virgule, [et] crochets",
            }));
}

// The movements and their labels are read from their files many at a time, in record order,
// whatever the order by account they are carried in: no read per movement (which, on a ledger
// larger than the cache, made the closing of a large year slower by the movement).
TEST_F(OpeningTest, MovementsAndLabelsReadManyAtATime) {
  const char* comptes[] = {"44571000", "41100001", "60100000", "41100002"};
  std::vector<std::string> attendu44;
  for (int i = 0; i < 900; ++i) {
    const std::string jour = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "/12/2024";
    const std::string libelle = "PIECE " + std::to_string(i);
    Put({"OD", comptes[i % 4], jour, i % 2 == 0 ? "D" : "C", 1.0 + i, "", "", "", "", "",
         Libs({libelle})});
  }
  RecordFileService::ResetStats();
  OuvertureResultat r;
  lines_ = Opening(&r);
  EXPECT_EQ(r.mouvements, 900);
  // The detail account and the lettrable ones, movement by movement, in date order, each with
  // its label; the ordinary one as its balance.
  for (const char* c : {"44571000", "41100001", "41100002"}) {
    ASSERT_EQ(lines_[c].size(), 225u) << c;
    for (std::size_t k = 1; k < lines_[c].size(); ++k) {
      const std::string& a = lines_[c][k - 1].l.libelle;
      const std::string& b = lines_[c][k].l.libelle;
      EXPECT_LE(a.substr(9, 2), b.substr(9, 2)) << c << " " << k;  // "OD du DD/12/2024"
    }
  }
  EXPECT_EQ(lines_["60100000"].size(), 1u);
  EXPECT_EQ(Texts("44571000")[0], "OD du 01/12/2024|D|1.00|||+PIECE 0");
  const auto lectures = [&](CgFile f) { return RecordFileService::ChannelStats(D().NF(f)).reads; };
  EXPECT_LE(lectures(CgFile::Ecrit), 4u);
  EXPECT_LE(lectures(CgFile::Libecr), 4u);
}

// A large year's opening is cut into entries through the counterpart account: taking its lines
// out gives back, byte for byte, the lines of the uncut opening; each entry balances and holds at
// most the lines asked besides the counterpart's; the counterpart ends at zero.
TEST_F(OpeningTest, CutIntoBalancedEntriesThroughTheCounterpartAccount) {
  // Nine lines: seven open invoices of the customer (one with a further label), the balance of
  // the bank and of the sales.
  const double amounts[] = {10.01, 20.02, 30.03, 40.04, 50.05, 60.06, 70.07};
  double total = 0;
  for (double a : amounts) {
    Put({"VT", "41100001", "05/12/2024", "D", a, "", "", "", "", "", Libs({"Facture", "Suite"})});
    total += a;
  }
  Put({"VT", "70600000", "05/12/2024", "C", total, "", "", "", "", "", "[]", " 1", true});
  Put({"BQ", "51200000", "06/12/2024", "D", 5});
  Put({"BQ", "60100000", "06/12/2024", "C", 5, "", "", "", "", "", "[]", " 1", true});
  OuvertureResultat one;
  Opening(&one);
  EXPECT_EQ(one.lignes, 10);
  EXPECT_EQ(one.ecritures, 1);
  EXPECT_EQ(one.reports, 0);
  const std::vector<std::string> uncut = Lines(Tamp());

  struct Case {
    std::int32_t parEcriture;
    std::int32_t ecritures, reports;
  };
  for (const Case& c : std::vector<Case>{
           {10, 1, 0},  // fits: nothing added
           {9, 2, 2},
           {4, 3, 4},
           {1, 10, 18},
       }) {
    SCOPED_TRACE(c.parEcriture);
    OuvertureResultat r;
    Opening(&r, c.parEcriture);
    EXPECT_EQ(r.ecritures, c.ecritures);
    EXPECT_EQ(r.reports, c.reports);
    EXPECT_EQ(r.lignes, one.lignes + c.reports);
    std::vector<std::string> others;
    std::int64_t solde = 0, compteReport = 0;
    std::int32_t dansEcriture = 0, ecritures = 1;
    std::int32_t n = 0;
    for (const std::string& t : Lines(Tamp())) {
      const TampLigne l = LireLigneTamp(t, ++n);
      if (l.genre != TampGenre::Mouvement || Trim(l.compte) != kCompteReport) {
        others.push_back(t);
        if (l.genre != TampGenre::Mouvement) continue;
        ++dansEcriture;
        EXPECT_LE(dansEcriture, c.parEcriture);
      }
      const std::int64_t cents = std::llround(l.montant * 100) * (l.sens == "D" ? 1 : -1);
      solde += cents;
      if (Trim(l.compte) != kCompteReport) continue;
      compteReport += cents;
      // The closing line of an entry, then the opening line of the next.
      const std::string libelle = Trim(l.libelle);
      EXPECT_EQ(Trim(l.nomCompte), kNomCompteReport);
      EXPECT_EQ(Trim(l.journal) + l.colonne + l.date, "OD 101/01/2025");
      if (libelle == "A NOUVEAU AU 01/01/2025 - A REPORTER") {
        EXPECT_EQ(solde, 0) << "the entry balances";
        ++ecritures;
        dansEcriture = 0;
      } else {
        EXPECT_EQ(libelle, "A NOUVEAU AU 01/01/2025 - REPORT");
      }
    }
    EXPECT_EQ(solde, 0);
    EXPECT_EQ(compteReport, 0);
    EXPECT_EQ(ecritures, c.ecritures);
    EXPECT_EQ(others, uncut);
  }

  // The counterpart lines byte for byte: after four invoices their 100.10 debit is carried.
  Opening(nullptr, 4);
  std::vector<std::string> reports;
  for (const std::string& t : Lines(Tamp())) {
    if (t.compare(Place(TampZone::Compte).at(), 6, "890000") == 0) reports.push_back(t);
  }
  ASSERT_EQ(reports.size(), 4u);
  const std::string head =
      "OD    01/01/2025 1890000    BILAN D'OUVERTURE" + std::string(23 + 36, ' ');
  EXPECT_EQ(reports[0], head + "A NOUVEAU AU 01/01/2025 - A REPORTER    C" + std::string(11, ' ') +
                            "100.10" + std::string(91, ' '));
  EXPECT_EQ(reports[1], head + "A NOUVEAU AU 01/01/2025 - REPORT" + std::string(8, ' ') + "D" +
                            std::string(11, ' ') + "100.10" + std::string(91, ' '));
}

// Cut where the balance is already zero, the entry ends with no counterpart line; a ledger that
// does not balance leaves its last entry unbalanced, as the integration must see it; the
// counterpart keeps the name the chart gives it.
TEST_F(OpeningTest, CutsAddNothingAtZeroAndHideNoDifference) {
  Account("890000", false);
  Put({"OD", "51200000", "05/12/2024", "D", 30});
  Put({"OD", "60100000", "05/12/2024", "C", 30, "", "", "", "", "", "[]", " 1", true});
  Put({"OD", "70600000", "05/12/2024", "C", 1});  // unbalanced
  OuvertureResultat r;
  lines_ = Opening(&r, 2);
  EXPECT_EQ(r.ecritures, 2);
  EXPECT_EQ(r.reports, 0);
  EXPECT_EQ(lines_.count("890000"), 0u);

  Put({"OD", "41100002", "06/12/2024", "D", 7});
  lines_ = Opening(&r, 1);
  EXPECT_EQ(r.ecritures, 4);
  EXPECT_EQ(Texts("890000"), (std::vector<std::string>{
                                 "A NOUVEAU AU 01/01/2025 - A REPORTER|C|7.00||",
                                 "A NOUVEAU AU 01/01/2025 - REPORT|D|7.00||",
                                 "A NOUVEAU AU 01/01/2025 - A REPORTER|C|37.00||",
                                 "A NOUVEAU AU 01/01/2025 - REPORT|D|37.00||",
                                 "A NOUVEAU AU 01/01/2025 - A REPORTER|C|7.00||",
                                 "A NOUVEAU AU 01/01/2025 - REPORT|D|7.00||",
                             }));
  EXPECT_EQ(Trim(lines_["890000"][0].l.nomCompte), "Compte 890000");
  double solde = 0;
  for (const auto& [compte, lignes] : lines_) {
    for (const Line& l : lignes) solde += l.l.sens == "D" ? l.l.montant : -l.l.montant;
  }
  EXPECT_NEAR(solde, 6, 0.001);
}

}  // namespace
}  // namespace ky::testing

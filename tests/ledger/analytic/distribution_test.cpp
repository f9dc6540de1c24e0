// Distribution keys without a screen: the 100 % rule, the load of a stored key (dead lines,
// more than 40 lines), its write and replacement, and a key applied to a movement's amount, on
// tables of cases and on random keys (fixed seed) in euro and franc companies.
#include <algorithm>
#include <filesystem>
#include <random>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

// Debit counts as positive and every other sense as negative, so split lines of mixed senses can
// be summed and compared with the movement as one signed total.
std::int64_t Signe(std::int64_t c, const std::string& s) { return s == "D" ? c : -c; }

// ---- The 100 % rule ---------------------------------------------------------------------------

struct RegleCas {
  std::string implicite;
  std::vector<std::pair<std::string, std::string>> lignes;  // sense, percentage
  // Positive means still to be put on the debit side, negative on the credit side. Under an
  // implicit credit the count starts at -10000, so a line of 100 D moves it away from zero, to
  // -20000.
  std::int64_t reste;                                       // hundredths of a percent
  std::string statut;
};

// Rounding to a hundredth after each line shows in the 33.3333 case: 100 - 33.3333 gives 66.67,
// then 33.34, and 33.34 - 33.3334 = 0.0066 rounds to 0.01. Rounding once at the end would give 0
// and let the key pass as complete.
TEST(DistributionKeyRule, RemainderIsRoundedAfterEachLine) {
  const RegleCas cas[] = {
      {"D", {{"D", "60"}, {"D", "40"}}, 0, "A Répartir 100% Débiteur - Totalement Réparti"},
      {"D", {{"D", "120"}, {"C", "20"}}, 0, "A Répartir 100% Débiteur - Totalement Réparti"},
      {"C", {{"C", "100"}}, 0, "A Répartir 100% Créditeur - Totalement Réparti"},
      {"C", {{"D", "100"}}, -20000, "A Répartir 100% Créditeur - Reste Au Crédit 200.00%"},
      {"D", {{"D", "60"}}, 4000, "A Répartir 100% Débiteur - Reste Au Débit 40.00%"},
      {"D",
       {{"D", "33.3333"}, {"D", "33.3333"}, {"D", "33.3334"}},
       1,
       "A Répartir 100% Débiteur - Reste Au Débit 0.01%"},
      {"D", {{"D", "33.33"}, {"D", "33.33"}, {"D", "33.34"}}, 0, ""},
      {"D", {{"D", "12,5"}, {"D", "87.5"}}, 0, ""},
      {"D", {}, 10000, "A Répartir 100% Débiteur - Reste Au Débit 100.00%"},
      {"C", {}, -10000, "A Répartir 100% Créditeur - Reste Au Crédit 100.00%"},
      {"D", {{"D", "110"}}, -1000, "A Répartir 100% Débiteur - Reste Au Crédit 10.00%"},
  };
  for (const RegleCas& c : cas) {
    TableCleAna t;
    for (const auto& [sens, pct] : c.lignes) {
      // The count is incremented before it is used as an index: lines run from 1 to NbCleAna and
      // entry 0 stays unused.
      LigneCleAna& x = t.lignes[static_cast<std::size_t>(++t.NbCleAna)];
      x.CodeIAna = CI(0, 1);
      x.SensAna = sens;
      x.PctAna = Pad(pct, 10);
    }
    const std::int64_t r = ResteCleAna(t, c.implicite);
    EXPECT_EQ(r, c.reste) << c.statut;
    // An empty status means that the case checks the remainder alone.
    if (!c.statut.empty()) {
      // The expected texts are UTF-8 in this source while the status comes back in code page 1252,
      // so they are converted before the comparison.
      EXPECT_EQ(StatutCleAna(r, c.implicite), Utf8ToCp1252(c.statut));
    }
  }
}

// Values are in ten-thousandths of a percent, so 60 reads as 600000. The fifth decimal rounds half
// up (0.00005 gives 1, 0.00004 gives 0), a comma works as a point, and text without a leading
// number counts as 0.
TEST(DistributionKeyRule, PercentageTextsAreReadExactly) {
  const std::pair<std::string, std::int64_t> cas[] = {
      {"60", 600000},   {"33.3333", 333333}, {"12,5", 125000}, {"  7.25  ", 72500},
      {"0.00005", 1},   {"0.00004", 0},      {"", 0},          {"abc", 0},
      {"-10", -100000}, {"1000", 10000000},  {"5%", 50000},    {".5", 5000},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(PctDixMilliemes(texte), attendu) << texte;
}

// ---- A key applied to an amount ----------------------------------------------------------------

struct RepCas {
  const char* nom;
  std::vector<LigneCleRep> cle;
  std::int64_t base;
  std::string sensM, sensCpt;
  // False when the key's real last line was dropped: the line that is now last must keep its own
  // computed share.
  bool ajuste;
  // Sense and centimes of each line, in key order. Left empty, it makes the loop check only the
  // signed total and that no amount is negative.
  std::vector<std::pair<std::string, std::int64_t>> attendu;
};

// The last line absorbs only a small gap. On 20.00, 49.5 % and 50 % give 990 and 1000, 10 cents
// short, and the last becomes 1010; with 49.45 % the first is 989, the gap is 11 and the last
// stays at 1000. In the 0.05 % case the signed total stays at 9995, because the last line is a
// credit.
TEST(DistributionOfAnAmount, KeyLinesTakeTheirShareAndTheLastOneTheRemainder) {
  const std::string a = CI(0, 1), b = CI(0, 2), c = CI(0, 3);
  const RepCas cas[] = {
      {"thirds on 100.00",
       {{a, "D", "33.33"}, {b, "D", "33.33"}, {c, "D", "33.34"}},
       10000,
       "D",
       "D",
       true,
       {{"D", 3333}, {"D", 3333}, {"D", 3334}}},
      {"three 33.33 % on 10.00: the last takes the remainder",
       {{a, "D", "33.33"}, {b, "D", "33.33"}, {c, "D", "33.33"}},
       1000,
       "D",
       "D",
       true,
       {{"D", 333}, {"D", 333}, {"D", 334}}},
      {"a 90 % key leaves 10.00",
       {{a, "D", "50"}, {b, "D", "40"}},
       10000,
       "D",
       "D",
       true,
       {{"D", 5000}, {"D", 4000}}},
      {"a remainder 10 cents away is taken",
       {{a, "D", "49.5"}, {b, "D", "50"}},
       2000,
       "D",
       "D",
       true,
       {{"D", 990}, {"D", 1010}}},
      {"a remainder 11 cents away is not",
       {{a, "D", "49.45"}, {b, "D", "50"}},
       2000,
       "D",
       "D",
       true,
       {{"D", 989}, {"D", 1000}}},
      {"a remainder of the other sense is never taken",
       {{a, "D", "100"}, {b, "C", "0.05"}},
       10000,
       "D",
       "D",
       true,
       {{"D", 10000}, {"C", 5}}},
      {"a movement against the account's sense inverts every line",
       {{a, "D", "120"}, {b, "C", "20"}},
       10000,
       "C",
       "D",
       true,
       {{"C", 12000}, {"D", 2000}}},
      {"an account of sense L inverts a debit",
       {{a, "D", "60"}, {b, "D", "40"}},
       10000,
       "D",
       "L",
       true,
       {{"C", 6000}, {"C", 4000}}},
      {"an account of sense L inverts a credit",
       {{a, "D", "60"}, {b, "D", "40"}},
       10000,
       "C",
       "L",
       true,
       {{"C", 6000}, {"C", 4000}}},
      {"the last line dropped: no line takes the remainder",
       {{a, "D", "33.33"}, {b, "D", "33.33"}},
       1000,
       "D",
       "D",
       false,
       {{"D", 333}, {"D", 333}}},
      {"a zero movement gives zero lines",
       {{a, "D", "60"}, {b, "D", "40"}},
       0,
       "D",
       "D",
       true,
       {{"D", 0}, {"D", 0}}},
      {"forty lines of 2.5 % on 0.20 leave no cent over",
       std::vector<LigneCleRep>(40, LigneCleRep{a, "D", "2.5"}),
       20,
       "D",
       "D",
       true,
       {}},
  };
  for (const RepCas& k : cas) {
    SCOPED_TRACE(k.nom);
    const std::vector<LigneRepartie> r = RepartitCle(k.cle, k.base, k.sensM, k.sensCpt, k.ajuste);
    // Fatal on a mismatch, since the loop below indexes the key and the expected lines with the
    // positions of the result.
    ASSERT_EQ(r.size(), k.cle.size());
    // The forty-line case comes here: 2.5 % of 20 centimes is half a centime, so rounding every
    // line up would hand out 40. Which lines get a centime is left open; the total and the absence
    // of negative amounts are not.
    if (k.attendu.empty()) {
      std::int64_t total = 0;
      for (const LigneRepartie& l : r) {
        EXPECT_GE(l.centimes, 0);
        total += Signe(l.centimes, l.sens);
      }
      EXPECT_EQ(total, Signe(k.base, k.sensM));
      continue;
    }
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].code, k.cle[i].code) << i;
      EXPECT_EQ(r[i].sens, k.attendu[i].first) << i;
      EXPECT_EQ(r[i].centimes, k.attendu[i].second) << i;
    }
  }
}

// The text of p ten-thousandths of a percent, as the grid writes it ("12.5", "60").
std::string PctTexte(std::int64_t p) {
  std::string t = std::to_string(p / 10000);
  // Adding 10000 and cutting the leading 1 keeps the zeros after the point: for p = 500, 10500
  // becomes "0500", then "05" once trimmed, and the result is "0.05" rather than "0.5".
  std::string f = std::to_string(10000 + p % 10000).substr(1);
  while (!f.empty() && f.back() == '0') f.pop_back();
  return f.empty() ? t : t + "." + f;
}

// Random keys of 1 to 40 lines that spread exactly 100 % in the account's sense (some lines of
// the other sense), on amounts from 0.00 to 10^10, for movements of either sense: the lines
// never hold a negative amount and total the movement to the cent. In a company that keeps its
// books in francs, the franc amounts of lines keyed in euros total the movement's franc amount.
TEST(DistributionOfAnAmount, NoCentIsLeftOrGivenTwiceOnRandomKeys) {
  // The fixed seed repeats the same cases from run to run with a given standard library, so the
  // case number in a failure message is enough to find it again. Adding or removing a draw shifts
  // all the cases after it.
  std::mt19937_64 rng(20261215);
  auto tire = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  for (int tour = 0; tour < 4000; ++tour) {
    SCOPED_TRACE("case " + std::to_string(tour));
    const int n = static_cast<int>(tire(1, 40));
    const std::string sM = tire(0, 1) == 0 ? "D" : "C", sC = tire(0, 1) == 0 ? "D" : "C";
    std::vector<LigneCleRep> cle;
    // 100 % in ten-thousandths of a percent. Each line drawn is subtracted with its sign and the
    // last line takes exactly what is left, so the key always closes at 100 %.
    std::int64_t reste = 1'000'000;
    for (int i = 0; i + 1 < n; ++i) {
      // About one line in five goes against the account's sense, for up to 30 %. The others draw
      // up to 200 % / n, which averages near 100 % over the key, so the remainder ends on either
      // side of zero.
      std::int64_t p = tire(0, 4) == 0 ? -tire(1, 300'000) : tire(1, 2'000'000 / n);
      // The remainder of a negative number is negative in C++, so this cuts toward zero on both
      // sides: -123456 becomes -120000. Anything below one percent becomes 0, which the next line
      // replaces with the smallest step, 0.0001 %.
      if (tire(0, 3) == 0) p -= p % 10'000;  // whole percents too
      if (p == 0) p = 1;
      reste -= p;
      // The sign of p turns into the sense; the percentage text itself is never negative.
      cle.push_back({CI(0, 1 + i), p < 0 ? SensInverse(sC) : sC, PctTexte(std::llabs(p))});
    }
    if (reste == 0) continue;  // the last line would be 0 %: the grid refuses it
    cle.push_back({CI(1, 1), reste < 0 ? SensInverse(sC) : sC, PctTexte(std::llabs(reste))});
    // Half the amounts are 1.00 or less, where there may be fewer centimes than lines and rounding
    // matters most.
    const std::int64_t base = tire(0, 1) == 0 ? tire(0, 100) : tire(0, 1'000'000'000'000);
    const std::vector<LigneRepartie> r = RepartitCle(cle, base, sM, sC);
    ASSERT_EQ(r.size(), cle.size());
    std::int64_t total = 0;
    for (const LigneRepartie& l : r) {
      // Checked line by line because a negative amount could be offset by another line and leave
      // the total right.
      ASSERT_GE(l.centimes, 0);
      ASSERT_TRUE(l.sens == "D" || l.sens == "C");
      total += Signe(l.centimes, l.sens);
    }
    ASSERT_EQ(total, Signe(base, sM)) << "base " << base << ", " << n << " lines";
    // A company in euros posts these amounts; one in francs converts each line.
    const std::int64_t francs = CentimesEnFrancs(base);
    // The movement is converted once, as a whole. Lines converted and rounded one by one could
    // drift from that figure, so the split receives both totals and has to make the lines meet the
    // franc one.
    const std::vector<std::int64_t> f = RepartitSociete(r, base, francs, sM);
    ASSERT_EQ(f.size(), r.size());
    std::int64_t totalFrancs = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      ASSERT_GE(f[i], 0);
      totalFrancs += Signe(f[i], r[i].sens);
    }
    ASSERT_EQ(totalFrancs, Signe(francs, sM)) << "base " << base << ", " << n << " lines";
  }
}

// ---- Stored keys --------------------------------------------------------------------------------

class StoredKeys : public CgTest {
 protected:
  // The file state is reset before the company's files are declared, so nothing carries over from
  // an earlier test. Codes 1 to 3 exist; tests use CI(0, 9) as a code that is in no file.
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
    Files().Code("A", CI(0, 1));
    Files().Code("B", CI(0, 2));
    Files().Code("C", CI(0, 3));
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
  AnalyticFiles Files() { return AnalyticFiles(Data()); }
  // The table's lines as "code sense percentage" with the internal code's second byte.
  static std::vector<std::string> Table() {
    std::vector<std::string> out;
    const TableCleAna& t = TabCleAna();
    for (std::int16_t i = 1; i <= t.NbCleAna; ++i) {
      const LigneCleAna& x = t.lignes[static_cast<std::size_t>(i)];
      // Through unsigned char, a byte above 127 prints as its positive value instead of a negative
      // number.
      out.push_back(std::to_string(static_cast<unsigned char>(x.CodeIAna[1])) + " " + x.SensAna +
                    " " + x.PctAna);
    }
    return out;
  }
  // Builds a stored line in field order: key code on 10, line number, internal code, sense,
  // percentage on 10, implicit sense. The padding counts, as the tests compare whole strings.
  static std::string Ligne(const std::string& code, const std::string& no, int b,
                           const std::string& sens, const std::string& pct,
                           const std::string& implicite = "D") {
    return Pad(code, 10) + no + CI(0, b) + sens + Pad(pct, 10) + implicite;
  }
};

TEST_F(StoredKeys, ADeadLineIsDroppedWithAnAnomalyAndTheNextWriteNumbersAgain) {
  Files().LigneCle("601", "001", CI(0, 1), "D", "50");
  Files().LigneCle("601", "002", CI(0, 9), "D", "20");  // no such code
  Files().LigneCle("601", "003", CI(0, 2), "D", "30");
  Files().LigneCle("6011", "001", CI(0, 3), "C", "100", "C");
  // Loading also writes: a line whose code is unknown is deleted from the file during the load,
  // before any replacement is asked for.
  ChargeCleAna(Data(), "601");
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 50        ", "2 D 30        "}));
  EXPECT_NE(AnomaliesNotees().find(Utf8ToCp1252(
                "Clé 601 Ligne 002 : Code Analytique Interne Inconnu < 0 9>, Ligne Supprimée")),
            std::string::npos);
  // The dead line left the file at once; the key of 6011 is another key.
  EXPECT_EQ(Files().LignesCle(),
            (std::vector<std::string>{Ligne("601", "001", 1, "D", "50"),
                                      Ligne("601", "003", 2, "D", "30"),
                                      Ligne("6011", "001", 3, "C", "100", "C")}));
  // Line numbers come from the position in the table, so the line stored as 003 becomes 002 and
  // the old number does not survive.
  RemplaceCleAna(Data(), "601", "D");
  EXPECT_EQ(Files().LignesCle(),
            (std::vector<std::string>{Ligne("601", "001", 1, "D", "50"),
                                      Ligne("601", "002", 2, "D", "30"),
                                      Ligne("6011", "001", 3, "C", "100", "C")}));
  ChargeCleAna(Data(), "6011");
  EXPECT_EQ(Table(), (std::vector<std::string>{"3 C 100       "}));
  EXPECT_EQ(Data().buf.SensRep, "C");  // the implicit sense of the last line read
}

TEST_F(StoredKeys, AKeyOfMoreThanFortyLinesLoadsFortyAndSaysSo) {
  for (int i = 1; i <= 42; ++i) {
    // The first forty lines make 40 x 2.5 = 100 % and the last two carry 1 % each, so a remainder
    // of 0 below proves that neither of these was loaded.
    Files().LigneCle("K1", KyNbCh::FZeroDev(i, 3), CI(0, 1 + i % 3), "D", i <= 40 ? "2.5" : "1");
  }
  ChargeCleAna(Data(), "K1");
  EXPECT_EQ(TabCleAna().NbCleAna, 40);
  EXPECT_EQ(ResteCleAna(TabCleAna(), "D"), 0);
  EXPECT_NE(AnomaliesNotees().find("K1 : Plus de 40 Lignes"), std::string::npos);
  // Written again, the key holds the forty lines loaded.
  RemplaceCleAna(Data(), "K1", "D");
  EXPECT_EQ(Files().LignesCle().size(), 40u);
  EXPECT_EQ(Files().LignesCle().back(), Ligne("K1", "040", 1 + 40 % 3, "D", "2.5"));
}

TEST_F(StoredKeys, ReplacingAKeyRewritesItsLinesAndDeletesTheOnesBeyond) {
  for (int i = 1; i <= 3; ++i) Files().LigneCle("K2", KyNbCh::FZeroDev(i, 3), CI(0, i), "D", "1");
  TableCleAna& t = TabCleAna();
  // The table is shared by the whole program, so it is cleared before being filled by hand.
  t = TableCleAna{};
  t.NbCleAna = 2;
  t.lignes[1] = {CI(0, 3), "D", Pad("70", 10)};
  t.lignes[2] = {CI(0, 1), "C", Pad("30", 10)};
  RemplaceCleAna(Data(), "K2", "C");
  EXPECT_EQ(Files().LignesCle(), (std::vector<std::string>{Ligne("K2", "001", 3, "D", "70", "C"),
                                                           Ligne("K2", "002", 1, "C", "30", "C")}));
  // Empty: the key is gone; written from nothing again with EnrCleAna.
  t.NbCleAna = 0;
  RemplaceCleAna(Data(), "K2", "D");
  EXPECT_TRUE(Files().LignesCle().empty());
  // Only the count was set to 0 above; entry 1 still holds its code and its 70 %, so raising the
  // count brings the line back.
  t.NbCleAna = 1;
  EnrCleAna(Data(), "K2", "D");
  EXPECT_EQ(Files().LignesCle(), std::vector<std::string>{Ligne("K2", "001", 3, "D", "70")});
  SupCleAna(Data(), "K2");
  EXPECT_TRUE(Files().LignesCle().empty());
}

// Stopped before each of its writes, a replacement leaves every stored line of the key as it
// was or as it was to become, and the rebuild mark on.
TEST_F(StoredKeys, AReplacementStoppedAtEveryWriteLeavesOldOrNewLines) {
  for (int i = 1; i <= 3; ++i) Files().LigneCle("K3", KyNbCh::FZeroDev(i, 3), CI(0, i), "D", "1");
  Files().LigneCle("K4", "001", CI(0, 1), "D", "100");
  // Everything is closed before the folder is copied, so that the copy holds the complete starting
  // state that each stopped run is restored from.
  RecordFileService().FermeTout();
  const std::filesystem::path societe = std::filesystem::path(Path("01")),
                              copie = std::filesystem::path(Path("copie"));
  std::filesystem::copy(societe, copie);
  const std::vector<std::string> avant = {
      Ligne("K3", "001", 1, "D", "1"), Ligne("K3", "002", 2, "D", "1"),
      Ligne("K3", "003", 3, "D", "1"), Ligne("K4", "001", 1, "D", "100")};
  // Three lines are stored: two make the replacement delete a line, four make it add one.
  for (int taille : {2, 4}) {
    SCOPED_TRACE(std::to_string(taille) + " lines");
    std::vector<std::string> apres;
    auto table = [&] {
      TableCleAna& t = TabCleAna();
      t = TableCleAna{};
      t.NbCleAna = static_cast<std::int16_t>(taille);
      for (int i = 1; i <= taille; ++i) {
        t.lignes[static_cast<std::size_t>(i)] = {CI(0, 1 + i % 3), "C",
                                                 Pad(std::to_string(100 / taille), 10)};
      }
    };
    for (int i = 1; i <= taille; ++i) {
      apres.push_back(
          Ligne("K3", KyNbCh::FZeroDev(i, 3), 1 + i % 3, "C", std::to_string(100 / taille), "C"));
    }
    int k = 1;
    // Each turn stops one write later than the turn before, from a fresh copy, until the
    // replacement runs to its end.
    for (;; ++k) {
      std::filesystem::remove_all(societe);
      std::filesystem::copy(copie, societe);
      // Removed beforehand so that a mark found after the run can only have been set by that run.
      std::filesystem::remove(Path("01Recons.txt"));
      ResetSystemFileState();
      RecordFileService::SetWriteBackLimit(1);
      const bool fini = RunStoppedAtWrite(k, [&] {
        Data().DeclareFichiersCg();
        table();
        RemplaceCleAna(Data(), "K3", "C");
      });
      RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
      // The live records of the data file, read without any index.
      const std::string tout = ReadAll("01/01Cleana.Dat");
      const auto longueur = static_cast<std::size_t>(CgDesc(CgFile::Cleana).length);
      // Records have a fixed length; an incomplete one at the end of the file is not read.
      for (std::size_t at = 0; at + longueur <= tout.size(); at += longueur) {
        const std::string enr = tout.substr(at, longueur);
        if (EstSupprime(enr)) continue;
        const std::string r = layout::Through(CgPlace::NCLES, CgPlace::SensRep).Of(enr);
        // The old lines include the one of K4, so this also requires the neighbouring key to stay
        // intact.
        const bool connu = std::find(avant.begin(), avant.end(), r) != avant.end() ||
                           std::find(apres.begin(), apres.end(), r) != apres.end();
        EXPECT_TRUE(connu) << "stopped at write " << k << ": " << r;
      }
      // Leaves before the mark is checked: the mark is required only after a run that was cut
      // short.
      if (fini) break;
      EXPECT_TRUE(std::filesystem::exists(Path("01Recons.txt"))) << "stopped at write " << k;
    }
    // k is the first run that finished, so at least three stops really took place. Without this, a
    // stop that never fired would end the loop at once and the test would pass having checked
    // nothing.
    EXPECT_GT(k, 3);
    Data().DeclareFichiersCg();
    std::vector<std::string> attendu = apres;
    attendu.push_back(avant.back());
    EXPECT_EQ(Files().LignesCle(), attendu);
    RecordFileService().FermeTout();
  }
  // The loop ends with the files closed; they are declared again before the fixture's teardown.
  Data().DeclareFichiersCg();
}

// ---- The table of a movement --------------------------------------------------------------------

TEST_F(StoredKeys, TheTableOfAMovementComesFromTheAccountsKey) {
  Files().LigneCle("601", "001", CI(0, 1), "D", "33.33");
  Files().LigneCle("601", "002", CI(0, 2), "D", "33.33");
  Files().LigneCle("601", "003", CI(0, 3), "D", "33.33");
  InitRepAna();
  EXPECT_EQ(TabRepAna().lignes.size(), 3u);
  MouvementRep m{"D", "", 0, 10.00, "D"};
  ChargeRepAnaCle(Data(), "601", m);
  const TableRepAna& t = TabRepAna();
  ASSERT_EQ(t.NbRepAna, 3);
  // Three lines need entries 1 to 3 plus a blank entry 4, more than the three entries of a fresh
  // table, so it grew to five.
  EXPECT_EQ(t.lignes.size(), 5u);  // 0..4: always one entry past the last line
  EXPECT_DOUBLE_EQ(t.lignes[1].MtAna, 3.33);
  EXPECT_DOUBLE_EQ(t.lignes[3].MtAna, 3.34);
  EXPECT_EQ(t.lignes[4].CodeIAna, "  ");
  EXPECT_TRUE(RepAnaComplete(m));
  // Keyed in euros: the lines share the keyed amount; a franc company's amounts add up.
  m = MouvementRep{"C", "E", 100.00, 655.96, "D"};
  ChargeRepAnaCle(Data(), "601", m);
  EXPECT_EQ(t.lignes[1].SensAna, "C");
  EXPECT_DOUBLE_EQ(t.lignes[1].MtAna, 33.33);
  EXPECT_DOUBLE_EQ(t.lignes[3].MtAna, 33.34);
  const std::vector<double> francs = MontantsSocieteRepAna(m);
  ASSERT_EQ(francs.size(), 3u);
  // Added as whole centimes, since a sum of doubles might miss 655.96 by a rounding error.
  EXPECT_EQ(Centimes(francs[0]) + Centimes(francs[1]) + Centimes(francs[2]), 65596);
}

TEST_F(StoredKeys, ADeadLastLineLeavesTheLineBeforeAsComputed) {
  Files().LigneCle("601", "001", CI(0, 1), "D", "33.33");
  Files().LigneCle("601", "002", CI(0, 2), "D", "33.33");
  Files().LigneCle("601", "003", CI(0, 9), "D", "33.34");
  InitRepAna();
  ChargeRepAnaCle(Data(), "601", MouvementRep{"D", "", 0, 10.00, "D"});
  const TableRepAna& t = TabRepAna();
  ASSERT_EQ(t.NbRepAna, 2);
  EXPECT_DOUBLE_EQ(t.lignes[2].MtAna, 3.33);
  EXPECT_EQ(Files().LignesCle().size(), 2u);
  EXPECT_NE(AnomaliesNotees().find("Ligne 003"), std::string::npos);
}

TEST_F(StoredKeys, TheTableGrowsByDoublingWithBlankEntries) {
  InitRepAna();
  TableRepAna& t = TabRepAna();
  // Sizes go 3, 5, 9, 17: a doubling number of lines plus the unused entry 0. A step comes as soon
  // as the blank entry after the last line no longer fits, so 2 lines already need 5 entries and 8
  // need 17.
  const std::pair<int, std::size_t> cas[] = {{1, 3}, {2, 5}, {3, 5}, {4, 9}, {7, 9}, {8, 17}};
  for (const auto& [n, taille] : cas) {
    for (int i = 1; i <= n; ++i) Files().LigneCle("K", KyNbCh::FZeroDev(i, 3), CI(0, 2), "C", "10");
    InitRepAna();
    ChargeRepAnaCle(Data(), "K", MouvementRep{"D", "", 0, 1.00, "D"});
    // The key is deleted on each turn because the next one writes its lines again from number 001.
    // The table in memory keeps what was loaded and is checked after the deletion.
    SupCleAna(Data(), "K");
    EXPECT_EQ(t.NbRepAna, n);
    EXPECT_EQ(t.lignes.size(), taille) << n;
    for (std::size_t i = static_cast<std::size_t>(n) + 1; i < t.lignes.size(); ++i) {
      EXPECT_EQ(t.lignes[i].CodeIAna, "  ") << n << " " << i;
      EXPECT_EQ(t.lignes[i].MtAna, 0) << n << " " << i;
    }
  }
}

}  // namespace
}  // namespace ky::testing

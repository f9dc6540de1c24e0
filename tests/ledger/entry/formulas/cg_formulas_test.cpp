// Column amount formulas: the check, the left-to-right evaluation, the column totals of an entry
// read from the movement file, and the amount asked on the entry screen for MT.
#include "ledger/entry/formulas/cg_formulas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/entry_fixture.h"

namespace ky::testing {
namespace {

// Cuts, then pads with blanks. "VT" and "VT2" both become six characters long, which keeps the two
// journals distinct as fixed-width codes.
std::string Fit(const std::string& v, std::size_t w) {
  std::string s = v.substr(0, w);
  s.resize(w, ' ');
  return s;
}

// The column code is stored as given, on two characters: column 1 is " 1", with its blank in
// front.
void Colonne(CgData& d, const std::string& code, const std::string& col) {
  d.Blank(CgFile::Jac);
  d.buf.CODJAC = Fit(code, 6);
  d.buf.NOCOL = col;
  d.Cree(CgFile::Jac);
}

// A movement of entry `ordre` of journal `code`.
void Mouvement(CgData& d, const std::string& code, std::int32_t ordre, std::int32_t mvt,
               const std::string& col, const std::string& sens, double mt, double mtdev = 0) {
  // Account and date are constant, so the entries are told apart by journal, order number and
  // column. mt and mtdev are stored side by side so that a test can tell which of them a formula
  // has read.
  d.Blank(CgFile::Ecrit);
  d.buf.JALM = "O";
  d.buf.CPTM = "O";
  d.buf.CODJAM = Fit(code, 6);
  d.buf.NCM = Fit("411000", 10);
  d.buf.DATM = KyNbCh::CNA(45000, 3);
  d.buf.ORDM = KyNbCh::CNA(ordre, 3);
  d.buf.NOMVTM = KyNbCh::CNA(mvt, 2);
  d.buf.NOCOLM = col;
  d.buf.SENSM = sens;
  d.buf.MTM = KyNbCh::MKD(mt);
  d.buf.MTDEVM = KyNbCh::MKD(mtdev);
  d.Cree(CgFile::Ecrit);
}

class FormulaTest : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
    // Column 5 exists under VT2 alone, whose code begins with VT. A lookup that ignored the
    // padding of the code would wrongly accept COL5 in a VT formula.
    Colonne(Data(), "VT", " 1");
    Colonne(Data(), "VT", " 2");
    Colonne(Data(), "VT", "TS");
    Colonne(Data(), "VT2", " 5");
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
  // A missing file reads as an empty string.
  std::string Anomalies() {
    std::ifstream in(SystemFileService().CheminAnomalies());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct CheckCase {
  const char* formule;
  bool valide;
  bool nombre;
  const char* message;
  const char* reecrite;
};

TEST_F(FormulaTest, CheckGivesTheMessageOfTheLastFault) {
  // Arguments and operators alternate, separated by blanks. "COL 1 * 0.196" is four tokens and so
  // has the wrong count, while "10 + +" has three and fails on its last argument. Runs of blanks
  // shrink to one in an expression, but a plain number keeps its leading blanks. Lower case is
  // accepted for mt and col; MOD in capitals is refused.
  const CheckCase cases[] = {
      {"", true, true, "", ""},
      {"   12.50", true, true, "", "   12.50"},
      {"-3", true, true, "", "-3"},
      {"10  *   COL1", true, false, "", "10 * COL1"},
      {"mt / 3 + 1", true, false, "", "mt / 3 + 1"},
      {"COLTS - col2 mod 7 \\ 2", true, false, "", "COLTS - col2 mod 7 \\ 2"},
      {"10 x 2", false, false, "x : Op\xE9rateur Inconnu", "10 x 2"},
      {"10 x 2 y 3", false, false, "y : Op\xE9rateur Inconnu", "10 x 2 y 3"},
      {"10 +", false, false, "Nb Incorrect d'Arguments", "10 +"},
      {"10 + ABC", false, false, "ABC : Argument Incorrect", "10 + ABC"},
      {"10 + +", false, false, "+ : Argument Incorrect", "10 + +"},
      {"COL 1 * 0.196", false, false, "Nb Incorrect d'Arguments", "COL 1 * 0.196"},
      {"COL5 * 2", false, false, " 5 : Colonne Inconnue", "COL5 * 2"},  // column of VT2 only
      {"1.123456789012345678901 + 1", false, false, "1.123456789012345678901 : Argument Incorrect",
       "1.123456789012345678901 + 1"},
      {"10 MOD 3", false, false, "MOD : Op\xE9rateur Inconnu", "10 MOD 3"},
  };
  for (const CheckCase& c : cases) {
    // The formula is passed by reference and may be rewritten, so each case starts from a fresh
    // copy.
    std::string f = c.formule, message, jetons;
    bool nombre = false, valide = false;
    VerifFormule(Data(), "VT", f, nombre, valide, message, jetons);
    EXPECT_EQ(valide, c.valide) << c.formule;
    EXPECT_EQ(nombre, c.nombre) << c.formule;
    EXPECT_EQ(message, c.message) << c.formule;
    EXPECT_EQ(f, c.reecrite) << c.formule;
  }
}

// A final point and outer blanks are allowed, a comma is not. The last two rows differ by a single
// zero and mark the longest text accepted for this number.
TEST_F(FormulaTest, NumberRule) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"  7", true},
      {"7  ", true},
      {"-0.5", true},
      {"5.", true},
      {"1.2.3", false},
      {"--1", false},
      {"1-", false},
      {"-", false},
      {"1,5", false},
      {"1.00000000000000000000", true},
      {"1.000000000000000000000", false},
  };
  for (const auto& [texte, attendu] : cases) {
    bool nombre = false;
    std::string n;
    EstNumFormule(texte, nombre, n);
    EXPECT_EQ(nombre, attendu) << texte;
  }
}

TEST_F(FormulaTest, EvaluatesLeftToRightWithoutPrecedence) {
  const std::pair<const char*, const char*> cases[] = {
      {"2 * 3", "6"},
      {"10 / 4", "2.50"},
      {"10 - 4 * 2", "12"},
      {"7 \\ 2", "3"},
      {"-7 \\ 2", "-3"},
      {"7 mod 2", "1"},
      {"-7 mod 2", "-1"},
      {"10 / 0", "0.00"},
      {"10 / -2 + 5", "5.00"},  // the running value starts again from 0
      {"10 \\ 0", "0"},
      {"10 \\ 0.3", "0"},  // the divisor rounds to 0
      {"10 mod 0.2", "0"},
      {"10 mod 0", "0"},
      {"7.5 \\ 2", "4"},      // 7.5 rounds to 8 (halves to even)
      {"6.5 \\ 2", "3"},      // 6.5 rounds to 6
      {"0.1 + 0.2", "0.3"},   // exact in decimal
      {"1 / 3 * 3", "0.99"},  // rounded at each step
      {"0.005 * 1", "0.005"},
      {"2.5 * 0.5", "1.3"},                // 1.25 at one decimal, half up
      {"99999999999999999999 \\ 1", "0"},  // beyond 64 bits: no fault
  };
  for (const auto& [formule, attendu] : cases) {
    const ResultatFormule r = CalFormule(Data(), "VT", "1", formule);
    EXPECT_EQ(r.resultat, attendu) << formule;
    EXPECT_TRUE(r.complet) << formule;
    // 13 is the Enter key, returned here although no amount was asked.
    EXPECT_EQ(r.touche, 13) << formule;
    EXPECT_EQ(r.expression, formule) << formule;
  }
}

// The text comes back untouched, leading blanks included, and an empty formula gives an empty
// result, not a zero.
TEST_F(FormulaTest, PlainNumberIsTheFormulaItself) {
  for (const char* f : {"", "  12.50"}) {
    const ResultatFormule r = CalFormule(Data(), "VT", "1", f);
    EXPECT_EQ(r.resultat, f);
    EXPECT_EQ(r.expression, f);
    EXPECT_TRUE(r.complet);
  }
}

TEST_F(FormulaTest, ColumnTotalsOfTheEntryInProgress) {
  // Entry 7 of VT: column 1 holds 1200.00 debit and 200.00 credit; column 2 a credit of 300.
  // Entry 8 and journal VT2 hold other movements of the same column codes.
  Mouvement(Data(), "VT", 7, 1, " 1", "D", 1200.00, 100.00);
  Mouvement(Data(), "VT", 7, 2, " 1", "C", 200.00, 30.00);
  Mouvement(Data(), "VT", 7, 3, " 2", "C", 300.00);
  Mouvement(Data(), "VT", 8, 1, " 1", "D", 5000.00);
  Mouvement(Data(), "VT2", 7, 1, " 1", "D", 7000.00);

  // 1200.00 less 200.00 gives 1000.00 for column 1. The 5000.00 of entry 8 and the 7000.00 of VT2
  // would show in this total if the journal or the order number were ignored.
  ResultatFormule r = CalFormule(Data(), "VT", "7", "COL1 * 0.196");
  EXPECT_EQ(r.expression, "1000.00 * 0.196");
  EXPECT_EQ(r.resultat, "196");
  EXPECT_TRUE(r.complet);

  // A credit balance counts as a positive value.
  r = CalFormule(Data(), "VT", "7", "COL2 + col1");
  EXPECT_EQ(r.expression, "300.00 + 1000.00");
  EXPECT_EQ(r.resultat, "1300.00");

  // Keyed in euros: the keyed amounts.
  r = CalFormule(Data(), "VT", "7", "COL1 * 1", true);
  EXPECT_EQ(r.resultat, "70.00");

  // A column without movement in the entry: incomplete, the token kept.
  r = CalFormule(Data(), "VT", "7", "COLTS * 0.196");
  EXPECT_FALSE(r.complet);
  EXPECT_EQ(r.resultat, "0");
  EXPECT_EQ(r.expression, "COLTS * 0.196");
  r = CalFormule(Data(), "VT", "9", "COL1 * 0.196");
  EXPECT_FALSE(r.complet);
  EXPECT_EQ(r.expression, "COL1 * 0.196");
}

TEST_F(FormulaTest, InvalidFormulaIsRecordedAndEvaluatedAnyway) {
  // The caller gets a result, not an exception: the fault shows in complet and in the anomaly
  // file, and the faulty token stays in the expression.
  const ResultatFormule r = CalFormule(Data(), "VT", "1", "10 + ABC");
  EXPECT_FALSE(r.complet);
  EXPECT_EQ(r.resultat, "0");
  EXPECT_EQ(r.expression, "10 + ABC");
  const std::string a = Anomalies();
  EXPECT_NE(a.find("ARGCAL"), std::string::npos) << a;
  EXPECT_NE(a.find("10 + ABC Syntaxiquement Incorrect"), std::string::npos) << a;
}

// ---- MT, asked on the entry screen ----------------------------------------------------------

class FormulaMtTest : public EntryKeysTest {
 protected:
  // The application object is installed and its files declared before a formula runs. Mates then
  // describes the field used to ask for MT.
  void SetUp() override {
    EntryKeysTest::SetUp();
    dir = NewCompanyDir("ky_formula");
    app = std::make_shared<CgApp>();
    kd.DllApl() = app;
    app->data.DeclareFichiersCg();
    std::string champs = "[[MTM,MONTANT,A,20]]";
    ks.Mates(champs);
  }
  void TearDown() override {
    // The files are closed before their directory is removed, since an open file can block the
    // deletion. The application and the abandon flag are reset as well, so the next test does not
    // inherit them.
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.AbandonSaisie() = false;
    std::filesystem::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  // Queues one attempt: Escape (27), the text, then the closing key. The script is read during
  // CalFormule, so the attempts a formula needs must be queued beforehand.
  void Amount(const std::string& t, int key = 13) {
    scripted->Key(27);
    scripted->Type(t);
    scripted->Key(key);
  }
  std::filesystem::path dir;
  std::shared_ptr<CgApp> app;
};

TEST_F(FormulaMtTest, AmountIsAskedForEachMtUntilItHasTwoDecimalsAtMost) {
  Amount("12.345");  // refused: three decimals
  Amount("100");
  // 12.345 is refused and the question is put again, which uses up the second attempt: 100 / 3 is
  // 33.33, plus 1 is 34.33. The expression shows the amount with two decimals, while montantSaisi
  // keeps it as typed.
  ResultatFormule r = CalFormule(app->data, "VT", "1", "MT / 3 + 1");
  EXPECT_EQ(r.resultat, "34.33");
  EXPECT_EQ(r.expression, "100.00 / 3 + 1");
  EXPECT_EQ(r.montantSaisi, "100");
  EXPECT_TRUE(OnScreen("MT / 3 + 1"));

  Amount("2");
  Amount("3.5");
  // Each MT is a separate question, so two amounts are queued: 2 + 3.5 gives 5.50.
  r = CalFormule(app->data, "VT", "1", "MT + MT");
  EXPECT_EQ(r.resultat, "5.50");

  Amount("1 500,5");
  // The question accepts a blank between thousands and a decimal comma, which a number written
  // inside a formula may not have.
  r = CalFormule(app->data, "VT", "1", "MT * 2");
  EXPECT_EQ(r.resultat, "3001.00");
  EXPECT_EQ(r.montantSaisi, "1 500,5");

  Amount("12,3,4");          // refused
  Amount("10000000000000");  // 10^13: refused
  Amount("9999999999999.99");
  r = CalFormule(app->data, "VT", "1", "MT * 1");
  EXPECT_EQ(r.resultat, "9999999999999.99");
  // False means the questions never asked for more keys than were queued.
  EXPECT_FALSE(scripted->ran_out);
}

TEST_F(FormulaMtTest, UpArrowLeavesMtUnresolvedAndGivesTheKeyBack) {
  // With the up arrow (38) as the sole key, no amount is given. The key comes back in touche so
  // that the caller can act on it, and MT stays in the expression as a token.
  scripted->Key(38);
  const ResultatFormule r = CalFormule(app->data, "VT", "1", "MT + 10");
  EXPECT_FALSE(r.complet);
  EXPECT_EQ(r.resultat, "0");
  EXPECT_EQ(r.touche, 38);
  EXPECT_EQ(r.expression, "MT + 10");
}

}  // namespace
}  // namespace ky::testing

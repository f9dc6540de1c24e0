// The services of the entry screen called on their own: the account's balance beside its field,
// the due date from the account's or the nature's rule, the sense and the balancing amount
// proposed, the balance box; then the program's frame: notices, the journal proposed again, the
// keys of the journal code, the proposals of a new movement and the multisite notice.
#include "ledger/entry/journal/journal_fixture.h"

namespace ky::testing {
namespace {

class EntryServices : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    std::string l =
        "[[NCM,COMPTE,A,40],[DATM,DATE,D],[DATRECEPT,RECEPT,D,,ML],[DATEVM,ECHEANCE,D,,ML],"
        "[SENSM,SENS,A,1],[MTM,MONTANT,N2,15,ML]]";
    ks.EffaceEcran(false);
    ks.DimensionFeuille(21, 95);
    ks.Mates(l);
  }
  // The account's rule in the Pc buffers, the nature's in the DOCG buffers.
  void RegleCompte(const std::string& cal, const std::string& nbj, const std::string& mode,
                   const std::string& le) {
    CgBuffers& b = Data().buf;
    b.ECHPCCAL = cal;
    b.ECHPCNBJ = Fit(nbj, 3);
    b.ECHPCMODE = Fit(mode, 2);
    b.ECHPCLE = Fit(le, 2);
  }
  void RegleNature(const std::string& nbj, const std::string& mode, const std::string& le,
                   const std::string& ja) {
    CgBuffers& b = Data().buf;
    b.ECHDOCNBJ = Fit(nbj, 3);
    b.ECHDOCMODE = Fit(mode, 2);
    b.ECHDOCLE = Fit(le, 2);
    b.ECHDOCJA = Fit(ja, 2);
  }
  std::string Echeance(const std::string& date, MemoireEcheance& m, std::string& reception) {
    VarMvt().DATM = date;
    std::int16_t tr = 13;
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    CalEcheance(Data(), DateService().DateTexteNo(date), reception, m, tr);
    return VarMvt().DATEVM;
  }
};

TEST_F(EntryServices, AccountBalanceBesideTheAccount) {
  EXPECT_EQ(TexteSoldeCpt(0), "0.00");
  EXPECT_EQ(TexteSoldeCpt(-1234.5), "1 234.50 Crédit"_cp);
  EXPECT_EQ(TexteSoldeCpt(0.01), "0.01 Débit"_cp);
  Compte("411000");
  AffSoldeCpt(Data(), 0);
  const std::string s = Screen();
  EXPECT_NE(s.find("Solde du Compte  0.00 "), std::string::npos) << s;
  EXPECT_NE(s.find("COMPTE 411000"), std::string::npos) << s;
  // A large balance is seen whole, with its sense, inside the surface.
  AffSoldeCpt(Data(), -123456789.25);
  EXPECT_NE(Screen().find(" 123 456 789.25 Crédit"_cp), std::string::npos) << Screen();
}

TEST_F(EntryServices, TheBalanceBoxText) {
  EXPECT_EQ(TexteSolde(0, 0), "Pas de Différence de Balance"_cp);
  EXPECT_EQ(TexteSolde(0.004, 0), "Pas de Différence de Balance"_cp);
  EXPECT_EQ(TexteSolde(1234.5, 0), "Différence de Balance Débitrice : 1 234.50"_cp);
  EXPECT_EQ(TexteSolde(-80, 0), "Différence de Balance Créditrice : 80.00"_cp);
  EXPECT_EQ(TexteSolde(655.96, 100), "Différence de Balance Débitrice : 655.96 - € 100.00"_cp);
  EXPECT_EQ(TexteRegleEcheance("30 ", "FM", "10", " Fact"), "30J FM LE 10 Fact");
  EXPECT_EQ(TexteRegleEcheance("0  ", "  ", "0 ", " Recept"), " Recept");
}

TEST_F(EntryServices, DueDateFromTheAccountRuleKeptUntilItsDataChange) {
  Compte("411000");
  RegleCompte("F", "30", "FM", "10");
  RegleNature("60", "", "", "");  // the account's rule wins
  MemoireEcheance m;
  std::string recept;
  VarMvt().DATEVM.clear();
  EXPECT_EQ(Echeance("15/03/2024", m, recept), "10/05/2024");
  EXPECT_NE(Screen().find("30J FM LE 10 Fact"), std::string::npos) << Screen();
  // A due date typed in between stays while nothing changes...
  VarMvt().DATEVM = "20/05/2024";
  EXPECT_EQ(Echeance("15/03/2024", m, recept), "20/05/2024");
  // ...and is computed again when the date changes.
  EXPECT_EQ(Echeance("16/04/2024", m, recept), "10/06/2024");
}

TEST_F(EntryServices, DueDateFromTheReceptionDate) {
  Compte("411000");
  RegleCompte("R", "10", "", "");
  MemoireEcheance m;
  std::string recept;
  // The reception date proposed is the movement's date; one before it is asked again.
  scripted->Key(kEnter);
  EXPECT_EQ(Echeance("15/03/2024", m, recept), "25/03/2024");
  EXPECT_EQ(recept, "15/03/2024");
  m = MemoireEcheance{};
  recept.clear();
  Field("10032024");  // before the movement: asked again
  Field("20032024");
  EXPECT_EQ(Echeance("15/03/2024", m, recept), "30/03/2024");
  EXPECT_FALSE(scripted->ran_out);
  // Up arrow: nothing computed.
  m = MemoireEcheance{};
  VarMvt().DATEVM.clear();
  scripted->Key(kUp);
  std::int16_t tr = 13;
  VarMvt().DATM = "15/03/2024";
  CalEcheance(Data(), DateService().DateTexteNo("15/03/2024"), recept, m, tr);
  EXPECT_EQ(tr, kUp);
  EXPECT_EQ(VarMvt().DATEVM, "");
}

TEST_F(EntryServices, DueDateFromTheNatureOrTheMovementDate) {
  Compte("411000");
  RegleCompte(" ", "", "", "");
  RegleNature("30", "FM", "", "25");
  MemoireEcheance m;
  std::string recept;
  VarMvt().DATEVM = "01/01/2030";  // the nature's rule is applied every time
  EXPECT_EQ(Echeance("26/03/2024", m, recept), "31/05/2024");
  EXPECT_NE(Screen().find("30J FM Arrêté le 25"_cp), std::string::npos) << Screen();
  RegleNature("", "", "", "");
  VarMvt().DATEVM.clear();
  EXPECT_EQ(Echeance("26/03/2024", m, recept), "26/03/2024");
  VarMvt().DATEVM = "01/04/2024";
  EXPECT_EQ(Echeance("26/03/2024", m, recept), "01/04/2024");
}

struct SensCase {
  const char* name;
  const char* scol;
  const char* sensDoc;
  const char* sensCpt;
  bool inverse;
  double solde;
  const char* options;  // SOLD, COLAUTO
  const char* sensm;    // SENSM before
  const char* result;
  const char* sensmAfter;
};
void PrintTo(const SensCase& c, std::ostream* os) { *os << c.name; }

class EntrySens : public EntryServices, public ::testing::WithParamInterface<SensCase> {};

TEST_P(EntrySens, SenseProposed) {
  const SensCase& c = GetParam();
  CgBuffers& b = Data().buf;
  b.SCOL = c.scol;
  b.SENSDOCG = c.sensDoc;
  b.SENSCPT = c.sensCpt;
  b.SOLD = std::string(1, c.options[0]);
  b.COLAUTO = std::string(1, c.options[1]);
  Etat().SensColInverse = c.inverse;
  VarMvt().SoldeEcriture = c.solde;
  VarMvt().SENSM = c.sensm;
  EXPECT_EQ(PropSens(Data()), c.result);
  EXPECT_EQ(VarMvt().SENSM, c.sensmAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntrySens,
    ::testing::Values(
        SensCase{"ColumnSenseInsideAnEntry", "C", "D", "D", false, 10, "NN", "", "C", "C"},
        SensCase{"AgainstTheColumnWhenInverse", "C", "N", "D", true, 10, "NN", "", "D", "D"},
        SensCase{"FirstLineNatureN", "D", "N", "C", false, 0, "NN", "", "D", "D"},
        SensCase{"FirstLineNatureOpposite", "D", "O", "C", false, 0, "NN", "", "C", "C"},
        SensCase{"FirstLineNatureOwnSense", "D", "C", "L", false, 0, "NN", "", "C", "C"},
        SensCase{"FreeColumnNatureOAccountD", "L", "O", "D", false, 0, "NN", "", "?", "C"},
        SensCase{"FreeColumnNatureOAccountL", "L", "O", "L", false, 0, "NN", "", "?", "C"},
        SensCase{"FreeColumnAccountSense", "L", "N", "C", false, 0, "NN", "", "?", "C"},
        SensCase{"FreeColumnAccountFree", "L", "N", "L", false, 0, "NN", "", "?", "D"},
        SensCase{"FreeColumnNatureD", "L", "D", "C", false, 0, "NN", "", "D", "D"},
        SensCase{"CounterpartBalancesTheEntry", "L", "D", "D", false, 150, "NO", "", "C", "C"},
        SensCase{"KeptAgainstAFirmProposal", "C", "N", "L", false, 10, "NN", "D", "?", "D"},
        SensCase{"AgreeingWithAFirmProposal", "C", "N", "L", false, 10, "NN", "C", "C", "C"},
        SensCase{"TentativeKeepsATypedSense", "L", "N", "C", false, 0, "NN", "D", "?", "D"}),
    [](const ::testing::TestParamInfo<SensCase>& i) { return std::string(i.param.name); });

TEST_F(EntryServices, BalancingAmountProposed) {
  CgBuffers& b = Data().buf;
  VariablesMvt& v = VarMvt();
  struct Cas {
    const char* options;  // SOLD, COLAUTO
    double solde;
    const char* sens;
    double deja;
    double attendu;
  };
  const Cas cas[] = {
      {"NO", 150, "C", 0, 150},   // counterpart column, credit against a debit difference
      {"ON", -150, "D", 0, 150},  // a column that proposes the balance
      {"NO", 150, "D", 0, 0},     // the sense does not reduce the difference
      {"NO", 150, "", 0, 150},    // sense not known yet
      {"NO", 150, "C", 20, 20},   // an amount already keyed
      {"NN", 150, "C", 0, 0},     // the column proposes nothing
      {"NO", 0, "C", 0, 0},       // no entry in progress
  };
  for (const Cas& c : cas) {
    b.SOLD = std::string(1, c.options[0]);
    b.COLAUTO = std::string(1, c.options[1]);
    v.SoldeEcriture = c.solde;
    v.SENSM = c.sens;
    v.MTECRM = KyNbCh::MKD(c.deja);
    v.DEVM.clear();
    PropMontant(Data());
    EXPECT_EQ(v.MTECRM, KyNbCh::MKD(c.attendu)) << c.options << " " << c.solde << c.sens;
  }
  // In euros, the euro balance goes with it.
  b.SOLD = "O";
  v.SoldeEcriture = 655.96;
  v.SoldeEcritureEuro = 100;
  v.SENSM = "C";
  v.MTECRM = v.MTDEVM = KyNbCh::MKD(0);
  v.DEVM = "E";
  PropMontant(Data());
  EXPECT_EQ(v.MTECRM, KyNbCh::MKD(655.96));
  EXPECT_EQ(v.MTDEVM, KyNbCh::MKD(100));
}

// ---- The program's frame
// --------------------------------------------------------------------------

TEST_F(JournalEntryTest, NoticesAroundTheRunAndTheJournalProposedNextTime) {
  std::int32_t pendant = -1;
  Hooks().ConsBalSyn = [&](CgData&) { pendant = kd.MajEnCours(); };
  Field("VT", kF9);       // a consultation key on the journal code
  scripted->Key(kEnter);  // the journal
  scripted->Key(kUp);     // the column, balanced: back to the journal code
  scripted->Key(kUp);     // the end
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(pendant, 1);
  EXPECT_EQ(kd.MajEnCours(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "01Recons.txt"));

  // Next run: VT is proposed; Enter opens it.
  scripted->Key(kEnter);
  watching->watch = "Ordre Ecriture 1 / Mouvement 1";
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_NE(Screen().find("VENTES"), std::string::npos);
}

TEST_F(JournalEntryTest, KeysOfTheJournalCode) {
  std::string cherche;
  int masse = 0;
  Hooks().RechMvtJournaux = [&](CgData&, const std::string& m) { cherche = m; };
  Hooks().SupEcrMasse = [&](CgData&) { ++masse; };
  Field("VT");
  scripted->Key(kUp);    // the column: back to the code, which keeps VT
  Field("12.345", kF7);  // three decimals: asked again
  Field("12.34", kF7);   // searched; the code comes back
  Field("VT", kF6);      // the mass deletion, then the journal opens
  RunEntry();
  EXPECT_EQ(cherche, "12.34");
  EXPECT_EQ(masse, 1);
  EXPECT_NE(Screen().find("Ordre Ecriture 1 / Mouvement 1"), std::string::npos) << Screen();
}

TEST_F(JournalEntryTest, AnUnknownJournalOffersItsCreation) {
  Field("AC");
  scripted->Key(kEnter);  // "Inconnu, Voulez vous le Créer ? ": yes, the journal screen
  watching->watch = "CREATION DES JOURNAUX AUXILIAIRES";
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
}

TEST_F(JournalEntryTest, AnEmptyJournalProposesTheWorkingDateAndItsNature) {
  Data().DeclareFichiersCg();
  bool trouve = false;
  KyBa().LectCle(Data().NBa(CgIndex::Ja), "VT    ", Data().NF(CgFile::Ja), trouve);
  ASSERT_TRUE(trouve);
  Etat() = EtatSaisie{};
  VarMvt().SoldeEcriture = 0;
  PropMvt(Data());
  EXPECT_EQ(VarMvt().DATM, "15/03/2024");
  EXPECT_EQ(VarMvt().CODNATM, "FA");
  EXPECT_EQ(VarMvt().NOPM, "");
  EXPECT_EQ(VarMvt().LLIBM, "[]");
  EXPECT_EQ(VarMvt().INDM, "N");
  EXPECT_EQ(VarMvt().MTECRM, std::string(8, '\0'));
}

TEST_F(JournalEntryTest, MovementsCopiedIntoTheBufferBringTheMultisiteNotice) {
  Hooks().ListeEcrSaisies = [](CgData&) {
    // The listing opens the buffer when it transmits.
    if (!TampCGOuvert()) {
      ASSERT_TRUE(OuvTampCG());
    }
    std::string ll = "[VENTE]";
    EnrTampCG("VT", " 1", "15/03/2024", "411000", "CLIENT", "FA", "F001", "", ll, "D", 10, "", "",
              "", "", "");
  };
  Field("VT", kF4);
  scripted->Key(kUp);  // the end
  watching->watch = "d'Intégration Multisite est dans :"_cp;
  scripted->Key(kEnter);  // the notice waits for Enter
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(CompteurTampCG(), 2);  // the movement, then the end record
}

}  // namespace
}  // namespace ky::testing

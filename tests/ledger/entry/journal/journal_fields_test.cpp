// The fields of a movement typed on the in-memory screen: amounts as French users type them, in
// euros, divided by 1.2, too large, zero or negative; the account resolved by number, name or
// piece number, offered for creation, refused out of the column's ranges, as a title account or
// missing from the chart; the date against the exercise, the closing date and the month shown;
// the duplicate warning.
#include <functional>
#include <tuple>

#include "ledger/entry/journal/journal_fixture.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/setup/cg_display_screen.h"

namespace ky::testing {
namespace {

// The entry screen with the chart screen, the choice lists and the message box replaced by
// recorders: what they were asked is kept, and they answer as each test says.
class EcranEnregistreur : public CgEcranSaisie {
 public:
  void EntPC(std::string& num, std::string& nom, bool creation) override {
    entpc.emplace_back(num, nom, creation);
    num = entpcRend;
  }
  std::int32_t ChoixList(const std::string& t, const std::string& entete,
                         const std::string& l) override {
    titres.push_back(t);
    entetes.push_back(entete);
    listes.push_back(l);
    return choix;
  }
  std::string Message(const std::string& g, const std::string& t, const std::string& m) override {
    messages.push_back(g + "|" + t + "|" + m);
    return "Ok";
  }
  std::vector<std::tuple<std::string, std::string, bool>> entpc;
  std::string entpcRend;
  std::vector<std::string> titres, entetes, listes, messages;
  std::int32_t choix = 1;
};

class EntryFields : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    ecran = std::make_shared<EcranEnregistreur>();
    SetCgEcran(ecran);
  }

  // Posts a movement of the sales journal directly, in a former balanced entry.
  void Poste(const std::string& compte, const std::string& sens, double montant,
             const std::string& piece, const std::string& piece2 = "",
             const std::string& date = "10/03/2024", const std::string& journal = "VT",
             const std::string& col = "1", const std::string& nature = "") {
    CgData& d = Data();
    bool t = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), Fit(journal, 6), d.NF(CgFile::Ja), t);
    ASSERT_TRUE(t);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit(journal, 6) + KyNbCh::FCD(col, 2), d.NF(CgFile::Jac),
                   t);
    ASSERT_TRUE(t);
    VariablesMvt v;
    v.NOORDM = "0";
    ASSERT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    v.NCM = compte;
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(montant);
    v.NOPM = piece;
    v.ANOPM = piece2;
    v.LLIBM = "[ANCIEN]";
    v.CODNATM = nature;
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    // The former entry balanced by a movement without piece (on 706000 in the sales journal,
    // 512000 elsewhere): an entry left unbalanced would be taken back when the journal opens.
    const bool ventes = Fit(journal, 6) == Fit("VT", 6);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit(journal, 6) + KyNbCh::FCD(ventes ? "2" : col, 2),
                   d.NF(CgFile::Jac), t);
    ASSERT_TRUE(t);
    ASSERT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    v.NCM = ventes ? "706000" : "512000";
    v.SENSM = sens == "D" ? "C" : "D";
    v.NOPM.clear();
    v.ANOPM.clear();
    v.LLIBM = "[ANCIEN]";
    EnrEcr(d, v, e);
  }

  std::shared_ptr<EcranEnregistreur> ecran;
};

struct MontantCas {
  const char* name;
  // Texts ended by Enter; "<F12>" ends the previous one with F12; "<O>", "<N>" answer yes, no.
  std::vector<std::string> touches;
  double montant;  // amount posted in the company's currency
  const char* devise;
  double montantDevise;
};
void PrintTo(const MontantCas& c, std::ostream* os) { *os << c.name; }

class EntryAmounts : public EntryFields, public ::testing::WithParamInterface<MontantCas> {};

TEST_P(EntryAmounts, PostedToTheCent) {
  const MontantCas& c = GetParam();
  JusquAuMontant();
  for (std::size_t i = 0; i < c.touches.size(); ++i) {
    const bool f12 = i + 1 < c.touches.size() && c.touches[i + 1] == "<F12>";
    if (c.touches[i] == "<F12>") continue;
    if (c.touches[i] == "<O>" || c.touches[i] == "<N>") {
      scripted->Type(c.touches[i].substr(1, 1));  // a yes/no answer ends with its letter
      continue;
    }
    Field(c.touches[i], f12 ? kF12 : kEnter);
  }
  scripted->Key(kEnter);  // OK
  RunEntry();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u) << Screen();
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(c.montant));
  EXPECT_EQ(CgPlace::DEVM.Of(m[0]), c.devise);
  EXPECT_EQ(CgPlace::MTDEVM.Of(m[0]), KyNbCh::MKD(c.montantDevise));
  EXPECT_DOUBLE_EQ(Solde("411000"), c.montant);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, EntryAmounts,
    ::testing::Values(MontantCas{"Grouped", {"1 234,56"}, 1234.56, " ", 0},
                      MontantCas{"Point", {"1234.56"}, 1234.56, " ", 0},
                      MontantCas{"OneDecimal", {"1234,5"}, 1234.5, " ", 0},
                      MontantCas{"ThirteenDigits", {"9999999999999,99"}, 9999999999999.99, " ", 0},
                      MontantCas{"Euros", {"E100"}, 655.96, "E", 100},
                      MontantCas{"EurosOnTheHalfCent", {"E11500"}, 75435.06, "E", 11500},
                      MontantCas{"Francs", {"F100"}, 100, " ", 0},
                      MontantCas{"WithoutVat", {"120", "<F12>"}, 100, " ", 0},
                      MontantCas{"WithoutVatRounded", {"100", "<F12>"}, 83.33, " ", 0},
                      MontantCas{"ZeroAskedAgain", {"0", "50"}, 50, " ", 0},
                      MontantCas{
                          "FourteenDigitsAskedAgain", {"12345678901234", "1234"}, 1234, " ", 0},
                      MontantCas{"EurosTooLargeInFrancs", {"E9999999999999", "E10"}, 65.6, "E", 10},
                      MontantCas{"NegativeNotConfirmed", {"-50", "<N>", "50"}, 50, " ", 0},
                      MontantCas{"NegativeConfirmed", {"-50", "<O>"}, -50, " ", 0}),
    [](const ::testing::TestParamInfo<MontantCas>& i) { return std::string(i.param.name); });

// An amount refused is asked again with its reason on the caret line.
class EntryAmountRefused
    : public EntryFields,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(EntryAmountRefused, SaysWhyWhileItIsAskedAgain) {
  const auto& [typed, reason] = GetParam();
  watching->watch = std::string(reason) + " - Curseur";
  JusquAuMontant();
  Field(typed);
  Field("12");
  scripted->Key(kEnter);  // OK
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u) << Screen();
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(12));
}

INSTANTIATE_TEST_SUITE_P(Typed, EntryAmountRefused,
                         ::testing::Values(std::pair{"12,345",
                                                     "2 D\xE9"
                                                     "cimales au Plus"},
                                           std::pair{"12a", "Nombre Incorrect"},
                                           std::pair{"12,3.4", "Nombre Incorrect"}));

TEST_F(EntryFields, TooManyDigitsSaySo) {
  JusquAuMontant();
  watching->watch = MessageMontantTropGrand();
  Field("12345678901234");
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_TRUE(Mouvements().empty());
}

TEST_F(EntryFields, NegativeAmountAsksWithTheSenseWord) {
  JusquAuMontant();
  watching->watch = "DEBIT Négatif ? "_cp;
  Field("-50");
  scripted->Type("N");
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_TRUE(Mouvements().empty());
  EXPECT_TRUE(scripted->ran_out);
}

TEST_F(EntryFields, DuplicateMovementShowsTheFirstOrder) {
  CgData& d = Data();
  bool t = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), Fit("VT", 6), d.NF(CgFile::Ja), t);
  d.buf.DOUBLON = "O";
  d.ModifieEnPlace(CgFile::Ja, RecordFileService().LocFich(d.NF(CgFile::Ja)));
  Poste("411000", "D", 1196, "X1", "", "15/03/2024");
  Poste("411000", "D", 50, "X2", "", "15/03/2024");
  JusquAuMontant();
  Field("50");
  RunEntry();
  ASSERT_EQ(ecran->messages.size(), 1u) << Screen();
  EXPECT_EQ(ecran->messages[0],
            "Information|Gestion des Mouvements passés plusieurs fois|"
            "Mouvement déjà existant sur ce compte Ordre @2 @"_cp);
  // Another amount, or another date: no warning.
  ecran->messages.clear();
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  JusquAuMontant();
  Field("51");
  RunEntry();
  EXPECT_TRUE(ecran->messages.empty());
}

TEST_F(EntryFields, AlertThresholdPassedAndCleared) {
  CgData& d = Data();
  Poste("411000", "D", 4900, "X1");
  bool t = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), Fit("411000", 10), d.NF(CgFile::Pc), t);
  d.buf.ALERTE = "O";
  d.buf.SENSALERTE = "D";
  d.buf.MTALERTE = KyNbCh::MKD(5000);
  d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
  JusquAuMontant();
  Field("200");
  RunEntry();
  EXPECT_GE(RowOf("Cote d'Alerte Dépassée 5000.00 Débit"_cp), 0) << Screen();
}

// ---- Nature, due date, labels, piece numbers ----------------------------------------------------

TEST_F(EntryFields, PieceIncrementedByF2AndTheSecondNeverAsked) {
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);          // nature, label
  Field("123", kF2);  // 124, asked again
  watching->watch = "124";
  scripted->Key(kEnter);  // the sense is firm: on to the amount
  Field("10");
  scripted->Key(kEnter);  // OK
  RunEntry();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 1u) << Screen();
  EXPECT_EQ(CgPlace::NOPM.Of(m[0]), Fit("124", 15));
  EXPECT_EQ(CgPlace::ANOPM.Of(m[0]), Fit("", 15));
}

TEST_F(EntryFields, UnknownNatureOffersItsCreation) {
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  watching->watch = "Inconnu, Voulez vous le Créer ? "_cp;
  Field("XX");
  scripted->Type("N");  // not created: the nature is asked again
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_GE(RowOf("F8 Choix par Consultation"), 0) << Screen();
  EXPECT_TRUE(Mouvements().empty());
}

TEST_F(EntryFields, LabelLinesTypedRecalledAndCut) {
  Journal("LB", "[1]", "", "N");
  Colonne("LB", "1", true, "", "L", "", "[]", "NNNONN");  // several label lines
  Field("LB");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  scripted->Key(kEnter);  // line 1: the account's name
  Field("SECONDE");
  Field("TROISIEME");
  Field("");              // an empty line ends the labels
  scripted->Key(kEnter);  // piece
  Field("D");
  Field("10");
  scripted->Key(kEnter);  // OK: posted with three lines
  scripted->Key(kEnter);  // the column again (one column)
  Field("411000");
  Field("15032024");
  scripted->Key(kF2);     // line 1: the three lines of the movement before
  scripted->Key(kEnter);  // line 1 kept
  Field("");              // line 2 emptied: the labels end at one line
  scripted->Key(kEnter);  // piece
  Field("C");
  Field("10");
  scripted->Key(kEnter);  // OK
  RunEntry();
  ASSERT_EQ(Mouvements("LB").size(), 2u) << Screen();
  const char* lignes[] = {"COMPTE 411000", "SECONDE", "TROISIEME", "COMPTE 411000"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CgPlace::TEXTELIB.Of(Stored(CgFile::Libecr, i + 1)), Fit(lignes[i], 40)) << i;
  }
  std::string encore;
  RecordFileService().LireFichier(Data().NF(CgFile::Libecr), 5, encore);
  EXPECT_TRUE(KyNbCh::FRD(encore).empty()) << "a fifth label line: " << encore;
}

// The first label line proposes the account's name with the caret after it. As in every field,
// the first character typed replaces it; a caret key first keeps it to be completed; a full
// line refuses more with the bell.
struct LibelleCas {
  const char* name;
  std::vector<int> keys;  // before the text
  std::string typed;
  std::string stored;
};
void PrintTo(const LibelleCas& c, std::ostream* os) { *os << c.name; }

class EntryLabel : public EntryFields, public ::testing::WithParamInterface<LibelleCas> {};

TEST_P(EntryLabel, TheProposedNameIsReplacedByTheFirstCharacterOrCompleted) {
  const LibelleCas& c = GetParam();
  Field("VT");
  scripted->Key(kEnter);  // column 1
  Field("411000");
  Field("15032024");
  scripted->Key(kEnter);  // nature FA
  for (int k : c.keys) scripted->Key(k);
  scripted->Type(c.typed);
  scripted->Key(kEnter);
  Field("F001");
  Field("10");
  scripted->Key(kEnter);  // OK
  RunEntry();
  ASSERT_EQ(Mouvements().size(), 1u) << Screen();
  EXPECT_EQ(CgPlace::TEXTELIB.Of(Stored(CgFile::Libecr, 1)), Fit(c.stored, 40)) << Screen();
}

INSTANTIATE_TEST_SUITE_P(
    FirstLine, EntryLabel,
    ::testing::Values(
        LibelleCas{"Replaced", {}, "FACTURE PAIN", "FACTURE PAIN"},
        LibelleCas{"Kept", {}, "", "COMPTE 411000"},
        LibelleCas{"CompletedAfterEnd", {35}, " F12", "COMPTE 411000 F12"},
        LibelleCas{"CorrectedAfterBackspace", {8}, "1", "COMPTE 411001"},
        LibelleCas{"FullLineRefusesMore", {}, std::string(40, 'X') + "YZ", std::string(40, 'X')}),
    [](const ::testing::TestParamInfo<LibelleCas>& i) { return std::string(i.param.name); });

TEST_F(EntryFields, DueDateF12TakesTheMovementDateAndF2CancelsIt) {
  Journal("EC", "[1]", "", "N");
  Colonne("EC", "1", true, "", "L", "", "[]", "NNONNN");  // the column asks a due date
  Field("EC");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Field("", kF12);  // due date: the movement's date
  Enters(2);        // label, piece
  Field("D");
  Field("10");
  scripted->Key(kEnter);  // posted
  scripted->Key(kEnter);  // column
  Field("411000");
  Field("16032024");
  scripted->Key(kF2);  // no due date, and none asked any more in this journal
  Enters(2);
  Field("C");
  Field("10");
  scripted->Key(kEnter);  // posted: the entry is balanced
  scripted->Key(kEnter);  // column
  Field("411000");
  Field("17032024");
  Enters(2);  // label, piece: the due date is not asked any more
  Field("D");
  Field("10");
  scripted->Key(kEnter);
  RunEntry();
  const std::vector<std::string> m = Mouvements("EC");
  ASSERT_EQ(m.size(), 3u) << Screen();
  EXPECT_EQ(CgPlace::DATEVM.Of(m[0]), DateService().DateTexteStock("15/03/2024"));
  EXPECT_EQ(CgPlace::DATEVM.Of(m[1]), "   ");
  EXPECT_EQ(CgPlace::DATEVM.Of(m[2]), "   ");
}

TEST_F(EntryFields, APieceOfFifteenCharactersIsSearchedNeverReadAsAnAccount) {
  Poste("411000", "D", 5, "ABCDEFGHIJKLMNO");
  Field("VT");
  scripted->Key(kEnter);
  Field("ABCDEFGHIJKLMNO");
  RunEntry();
  ASSERT_EQ(ecran->listes.size(), 1u) << Screen();
  EXPECT_EQ(VarMvt().NCM, "411000");
}

TEST_F(EntryFields, F2InTheDateAsksTheDueDateOnTheFirstLineOnly) {
  Journal("EF", "[1]", "", "N");
  Colonne("EF", "1", true, "", "L");  // the column asks no due date
  Field("EF");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024", kF2);  // the due date will be asked
  Field("20032024");       // the due date
  Enters(2);
  Field("D");
  Field("10");
  scripted->Key(kEnter);  // posted: the entry is open
  scripted->Key(kEnter);  // column
  Field("512000");
  Field("15032024");
  Enters(2);  // label, piece: no due date inside the entry
  Field("C");
  Field("10");
  scripted->Key(kEnter);
  RunEntry();
  const std::vector<std::string> m = Mouvements("EF");
  ASSERT_EQ(m.size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::DATEVM.Of(m[0]), DateService().DateTexteStock("20/03/2024"));
  EXPECT_EQ(CgPlace::DATEVM.Of(m[1]), "   ");
}

// ---- Sense and amount ---------------------------------------------------------------------------

TEST_F(EntryFields, F2FillsTheEntryBalance) {
  JusquAuMontant();
  Field("1196");
  scripted->Key(kEnter);  // OK
  scripted->Key(kEnter);  // column 2: 706000, carried
  watching->watch = "F2 Solde de l'Ecriture";
  scripted->Key(kF2);
  scripted->Key(kEnter);  // OK: balanced
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  const std::vector<std::string> m = Mouvements();
  ASSERT_EQ(m.size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::MTM.Of(m[1]), KyNbCh::MKD(1196));
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
}

TEST_F(EntryFields, CounterpartColumnTakesTheBalanceWithoutInput) {
  Journal("AU", "[1,2]", "");
  Colonne("AU", "1", true, "", "D", "", "[[411,411]]");
  Colonne("AU", "2", false, "706000", "C", "", "[]", "NNNNON");  // automatic counterpart
  Field("AU");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);  // label, piece; the sense D is firm
  Field("500,25");
  scripted->Key(kEnter);  // OK
  scripted->Key(kEnter);  // column 2: everything carried, the amount too
  scripted->Key(kEnter);  // OK
  RunEntry();
  const std::vector<std::string> m = Mouvements("AU");
  ASSERT_EQ(m.size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::SENSM.Of(m[1]), "C");
  EXPECT_EQ(CgPlace::MTM.Of(m[1]), KyNbCh::MKD(500.25));
  EXPECT_DOUBLE_EQ(Solde("706000"), -500.25);
}

TEST_F(EntryFields, FormulaLineCorrectedByOneCentToMakeUpTheMtAmount) {
  // Line 1: MT x 0.8361 with MT = 100.00 gives 83.61; line 2's formula gives the rest, to the
  // cent when it misses by one.
  const std::pair<const char*, double> cas[] = {
      {"16.38", 16.39}, {"16.40", 16.39}, {"16.37", 16.37}};
  int n = 0;
  for (auto [formule, attendu] : cas) {
    SCOPED_TRACE(formule);
    const std::string code = "FM" + std::to_string(++n);
    Journal(code, "[1,2]", "");
    Colonne(code, "1", true, "", "D", "MT * 0.8361");
    Colonne(code, "2", true, "", "D", formule);
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
    Field(code);
    scripted->Key(kEnter);
    Field("607000");
    Field("15032024");
    Enters(2);              // label, piece; the sense D is firm
    Field("100");           // MT
    scripted->Key(kEnter);  // 83.61 proposed
    scripted->Key(kEnter);  // OK
    scripted->Key(kEnter);  // column 2
    Field("512000");        // date, label, piece carried; sense firm
    scripted->Key(kEnter);  // the formula's result
    scripted->Key(kEnter);  // OK
    RunEntry();
    const std::vector<std::string> m = Mouvements(code);
    ASSERT_EQ(m.size(), 2u) << Screen();
    EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(83.61));
    EXPECT_EQ(CgPlace::MTM.Of(m[1]), KyNbCh::MKD(attendu));
  }
}

// ---- Account ------------------------------------------------------------------------------------

TEST_F(EntryFields, CreationOfferedWithTheTextAsNumberOrName) {
  struct Cas {
    const char* texte;
    const char* numero;
    const char* nom;
  };
  // Column 1 of the sales journal admits [411,411]: a name gets 411 as its number.
  const Cas cas[] = {{"411999", "411999", ""},
                     {"4110A", "4110A", ""},
                     {"ABC", "411", "ABC"},
                     {"ABCDEFGHIJ", "411", "ABCDEFGHIJ"},
                     {"4ABCDEFGHI", "411", "4ABCDEFGHI"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    ecran->entpc.clear();
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
    Field("VT");
    scripted->Key(kEnter);
    watching->seen = false;
    watching->watch = "Inconnu, Voulez vous le Créer ? "_cp;
    Field(c.texte);
    scripted->Key(kEnter);  // yes
    RunEntry();
    EXPECT_TRUE(watching->seen) << Screen();
    ASSERT_EQ(ecran->entpc.size(), 1u);
    EXPECT_EQ(ecran->entpc[0], std::make_tuple(std::string(c.numero), std::string(c.nom), true));
  }
}

TEST_F(EntryFields, AccountCreatedIsTakenAndTheAnswerNoAsksAgain) {
  Field("VT");
  scripted->Key(kEnter);
  Field("411777");
  scripted->Type("N");  // no creation: the field is asked again
  Field("411777");
  scripted->Key(kEnter);  // yes
  ecran->entpcRend = "411777";
  RunEntry();
  ASSERT_EQ(ecran->entpc.size(), 1u);
  // The chart screen said it made the account, but the chart lacks it: refused, anomaly noted.
  EXPECT_NE(Anomalies().find("No de Compte 411777 Inconnu"), std::string::npos);
  EXPECT_GE(RowOf("Compte 411777 Inconnu"), 0) << Screen();

  Comptes().Account("411777", false);
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  ecran->entpc.clear();
  Field("VT");
  scripted->Key(kEnter);
  Field("ZZZ");
  scripted->Key(kEnter);
  RunEntry();
  EXPECT_EQ(VarMvt().NCM, "411777");
  EXPECT_GE(RowOf("Solde du Compte"), 0) << Screen();
}

TEST_F(EntryFields, NameSearchFindsTheAccount) {
  CgData& d = Data();
  bool t = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), Fit("411000", 10), d.NF(CgFile::Pc), t);
  Field("VT");
  scripted->Key(kEnter);
  Field("COMPTE 4110");
  RunEntry();
  EXPECT_TRUE(ecran->entpc.empty());
  EXPECT_EQ(VarMvt().NCM, "411000");
  EXPECT_GE(RowOf("Solde du Compte"), 0) << Screen();
}

TEST_F(EntryFields, FixedColumnWithoutAValidAccountGoesBackToTheColumn) {
  Journal("OD", "[1,2]", "");
  Colonne("OD", "1", false, "999999", "L");
  Colonne("OD", "2", false, "706", "L");
  for (const char* col : {"1", "2"}) {
    Field("OD");
    Field(col);
    RunEntry();
    EXPECT_EQ(Etat().NOCOLM, KyNbCh::FCD(col, 2));
    EXPECT_TRUE(Mouvements("OD").empty());
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
  }
  EXPECT_NE(Anomalies().find("COMPTE SUPPRIME COLONNE NON LIBRE"), std::string::npos);
  EXPECT_NE(Anomalies().find("COMPTE TITRE DANS COLONNE NON LIBRE"), std::string::npos);
}

// ---- Account search by piece number -------------------------------------------------------------

TEST_F(EntryFields, PieceSearchListsTheMovementsAndTakesTheAccountChosen) {
  Poste("411000", "D", 1234.5, "F001");
  Poste("411000", "C", 10, "AV01", "F001");  // by its second piece number
  Poste("411000", "D", 20, "F0011");         // F001 is only a prefix of it
  Field("VT");
  scripted->Key(kEnter);
  Field("F001");
  RunEntry();
  ASSERT_EQ(ecran->listes.size(), 1u);
  EXPECT_EQ(ecran->titres[0], "CHOIX DU COMPTE PAR RECHERCHE No PIECE «F001»"_cp);
  // On 100 columns the names take the 37 the other columns leave, so that the amounts stand
  // whole.
  EXPECT_EQ(ecran->entetes[0],
            "[[G,6,Jal, , RF],[D,7,Ordre],[G,10,No Compte],[G,37,Nom du Compte],[C,1,Sens],"
            "[D,12,Montant]]");
  BracketListService bl;
  ASSERT_EQ(bl.NbListe(ecran->listes[0]), 2);
  std::string l;
  bl.ElemListe(ecran->listes[0], 1, l);
  EXPECT_EQ(l, bl.Crelist({"VT    ", "1", Fit("411000", 10), Fit("COMPTE 411000", 37), "D",
                           "    1 234.50"}));
  bl.ElemListe(ecran->listes[0], 2, l);
  EXPECT_EQ(l, bl.Crelist({"VT    ", "2", Fit("411000", 10), Fit("COMPTE 411000", 37), "C",
                           "       10.00"}));
  EXPECT_EQ(VarMvt().NCM, "411000");
  EXPECT_GE(RowOf("Solde  1 244.50 D"), 0) << Screen();  // the account's balance beside it
  // Nothing chosen: the text goes on to the name search and the creation offer.
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  ecran->choix = 0;
  Field("VT");
  scripted->Key(kEnter);
  Field("F001");
  RunEntry();
  EXPECT_EQ(ecran->entpc.size(), 0u);
  EXPECT_GE(RowOf("Inconnu, Voulez vous le Créer ? "_cp), 0) << Screen();
}

TEST_F(EntryFields, F6SearchesAnAccountNumberAsAPiece) {
  // A bank journal keying one piece number it does not increment.
  Journal("BQ", "[1]", "");
  Colonne("BQ", "1", true, "", "L");
  CgData& d = Data();
  bool t = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), Fit("BQ", 6), d.NF(CgFile::Ja), t);
  d.buf.JALTRES = "O";
  d.buf.LNPINC = Fit("[]", 7);
  d.ModifieEnPlace(CgFile::Ja, RecordFileService().LocFich(d.NF(CgFile::Ja)));
  Poste("706000", "C", 100, "411000", "", "10/03/2024", "BQ");
  Field("BQ");
  Field("411000", kF6);
  RunEntry();
  ASSERT_EQ(ecran->listes.size(), 1u);
  EXPECT_EQ(VarMvt().NCM, "706000");
  EXPECT_EQ(VarMvt().NOPM, "411000");  // the piece searched becomes the movement's
  // A plain Enter finds the account itself, without a list.
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  Field("BQ");
  Field("411000");
  RunEntry();
  EXPECT_EQ(ecran->listes.size(), 1u);
  EXPECT_EQ(VarMvt().NCM, "411000");
}

TEST_F(EntryFields, PieceSearchOfAMovementWhoseAccountIsGone) {
  Poste("411555", "D", 10, "G1");  // an account missing from the chart
  Field("VT");
  scripted->Key(kEnter);
  Field("G1");
  RunEntry();
  ASSERT_EQ(ecran->listes.size(), 1u);
  std::string l, nom;
  BracketListService bl;
  bl.ElemListe(ecran->listes[0], 1, l);
  bl.ElemListe(l, 4, nom);
  EXPECT_EQ(KyNbCh::FRD(nom), "Inconnu");
  EXPECT_NE(Anomalies().find("RECHECRP"), std::string::npos);
  EXPECT_NE(Anomalies().find("No de Compte 411555 Inconnu Suite à Recherche Par Pièce"_cp),
            std::string::npos);
  EXPECT_GE(RowOf("Compte 411555 Inconnu"), 0) << Screen();
  EXPECT_TRUE(Mouvements().size() == 2u);  // the former entry's, nothing more
}

TEST_F(EntryFields, PieceSearchListsAtMost2000Movements) {
  // The keys alone: every one points to the same movement.
  Poste("411000", "D", 10, "P");
  CgData& d = Data();
  const std::string date = DateService().DateTexteStock("10/03/2024");
  for (int o = 2; o <= 2000; ++o) {
    KyBa().InsS(d.NBa(CgIndex::Ecritp),
                "O" + Fit("P", 15) + "VT    " + date + PackOrdMvt(o, 3) + PackOrdMvt(1, 2), 1);
  }
  std::int32_t nb = 0;
  EXPECT_EQ(BracketListService().NbListe(LignesRechCptPiece(d, "P", nb)), 2000);
  KyBa().InsS(d.NBa(CgIndex::Ecritp),
              "O" + Fit("P", 15) + "VT    " + date + PackOrdMvt(2001, 3) + PackOrdMvt(1, 2), 1);
  EXPECT_EQ(LignesRechCptPiece(d, "P", nb), "[]");
  EXPECT_EQ(nb, 2001);
  // Centralisation lines ("N") are never found.
  KyBa().InsS(d.NBa(CgIndex::Ecritp),
              "N" + Fit("Q", 15) + "VT    " + date + PackOrdMvt(1, 3) + PackOrdMvt(1, 2), 1);
  EXPECT_EQ(LignesRechCptPiece(d, "Q", nb), "[]");
  EXPECT_EQ(nb, 0);
  // Too many to list: nothing is chosen, and the screen says why.
  std::string piece = "P";
  RechCptPiece(d, piece, "[]");
  EXPECT_EQ(piece, "");
  EXPECT_TRUE(ecran->listes.empty());
  EXPECT_GE(RowOf("Plus de 2000 Mouvements pour la Pièce P"_cp), 0) << Screen();
}

// ---- Date
// ----------------------------------------------------------------------------------------

struct DateCas {
  const char* date;
  int touche;
  const char* message;  // "" when accepted
};
void PrintTo(const DateCas& c, std::ostream* os) { *os << c.date << "/" << c.touche; }

class EntryDates : public EntryFields, public ::testing::WithParamInterface<DateCas> {};

TEST_P(EntryDates, AgainstTheExerciseAndTheClosing) {
  const DateCas& c = GetParam();
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  Field(c.date, c.touche);
  RunEntry();
  const std::string s = Screen();
  // The help of the nature tells that the date was accepted.
  const bool nature = s.find("F8 Choix par Consultation - F2 Pr"_cp) != std::string::npos;
  if (*c.message) {
    EXPECT_NE(s.find(Utf8ToCp1252(c.message)), std::string::npos) << s;
    EXPECT_FALSE(nature) << s;
  } else {
    EXPECT_TRUE(nature) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, EntryDates,
                         ::testing::Values(DateCas{"31122023", kEnter, "Date Hors Exercice"},
                                           DateCas{"31122023", kF12, "Date Clôturée"},
                                           DateCas{"15062023", kF12, "Date Clôturée"},
                                           DateCas{"01012024", kEnter, ""},
                                           DateCas{"31122024", kEnter, ""},
                                           DateCas{"01012025", kEnter, "Date Hors Exercice"},
                                           DateCas{"01012025", kF12, ""}));

// Dates refused one after the other: while the next is typed, the screen gives the last
// reason alone, whoever refused the date (the exercise, the closing, or the engine for a day
// that does not exist). A date taken shows its weekday, and another date taken after going
// back shows its own weekday in place of the first's.
TEST_F(EntryFields, ADateRefusedAgainShowsTheLastReasonOnlyAndTheWeekdayFollowsTheDate) {
  Screen(100, 30);
  watching->record = true;
  Field("VT");
  scripted->Key(kEnter);
  Field("411000");
  Field("01012025");        // outside the exercise
  Field("31122023", kF12);  // forced outside, but closed
  Field("31022024");        // no such day
  Field("01012025");        // outside the exercise again
  Field("15032024");        // taken: a Friday
  scripted->Key(kUp);       // from the nature back to the date
  Field("18032024");        // a Monday
  RunEntry();
  const char* const reasons[] = {"Date Hors Exercice", "Date Clôturée", "Date Incorrecte",
                                 "Date Hors Exercice"};
  int at = -1;
  for (std::size_t i = 0; i < std::size(reasons); ++i) {
    SCOPED_TRACE(i);
    at = watching->FrameWith(Utf8ToCp1252(reasons[i]), at + 1);
    ASSERT_GE(at, 0);
    if (i > 0) {
      const std::string& seen = watching->frames[static_cast<std::size_t>(at)];
      EXPECT_EQ(seen.find(Utf8ToCp1252(reasons[i - 1])), std::string::npos) << seen;
    }
  }
  const int vendredi = watching->FrameWith("Vendredi", at + 1);
  ASSERT_GE(vendredi, 0);
  EXPECT_EQ(watching->frames[static_cast<std::size_t>(vendredi)].find("Date Hors Exercice"),
            std::string::npos)
      << watching->frames[static_cast<std::size_t>(vendredi)];
  // The second date taken, on the nature field.
  const std::string fin = Screen();
  EXPECT_NE(fin.find("Lundi 18 Mars 2024"), std::string::npos) << fin;
  EXPECT_EQ(fin.find("Vendredi"), std::string::npos) << fin;
  EXPECT_EQ(VarMvt().DATM, "18/03/2024");
}

TEST_F(EntryFields, AnotherMonthInsideAnEntryOnlyWithF12) {
  Journal("OD", "[1,2]", "", "N");  // no carry-over: the date is asked on every line
  Colonne("OD", "1", true, "", "L");
  Colonne("OD", "2", true, "", "L");
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // posted: the entry is open
  scripted->Key(kEnter);  // column 2
  Field("512000");
  Field("15042024");        // refused
  Field("15042024", kF12);  // accepted
  Enters(2);
  Field("C");
  Field("100");
  scripted->Key(kEnter);  // posted: the entry is balanced
  watching->watch = "Changement de Mois/Année Interdit"_cp;
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  ASSERT_EQ(Mouvements("OD").size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::DATM.Of(Mouvements("OD")[1]), DateService().DateTexteStock("15/04/2024"));
  // A new entry in another month than the movement shown is only told of it.
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  watching->seen = false;
  watching->watch = "Changement de Mois ? ";
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15052024");
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_EQ(VarMvt().DATEVM, "");
  EXPECT_EQ(VarMvt().DATM, "15/05/2024");
}

TEST_F(EntryFields, RepetitionAsksADateTheChecksRefuseInsteadOfTakingItAgain) {
  Journal("OD", "[1,2]", "", "N");  // no carry-over: the date is asked on every line
  Colonne("OD", "1", true, "", "L");
  Colonne("OD", "2", true, "", "L");
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("01012025", kF12);  // forced outside the exercise
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // posted: the entry is open
  Field("2", kF11);       // repetition from the next line on
  Field("512000");        // the date of the line before is refused: it is asked
  watching->watch = "Date Hors Exercice";
  RunEntry();  // the script runs out on the date field, which waits
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_EQ(Mouvements("OD").size(), 1u) << Screen();
}

// Repetition fills the account, the nature and the label from the movement before; when what it
// carries is refused now, the field is asked (and what is typed there posted) instead of taking
// the same value again and again.
TEST_F(EntryFields, RepetitionAsksAFieldWhoseCarriedValueIsRefused) {
  struct Cas {
    const char* nom;
    bool nature;  // the journal asks the document nature FA
    // The data changed when the field of the second movement starts (nullptr: nothing).
    std::function<void()> change;
    std::function<Etape(SaisieMvt&)> ChampsMvt::*champ;
    const char* refus;  // shown when the carried value is refused
    // Typed once the field is asked, up to the end of the second movement.
    std::vector<std::string> touches;
    const char* compte;  // the account of the second movement posted
  };
  const auto oui_non = [](const std::string& r) { return "<" + r + ">"; };
  const Cas cas[] = {
      {"account deleted from the chart",
       false,
       [this] { Data().Supprime(CgFile::Pc, Numero("411000")); },
       &ChampsMvt::Compte,
       "Inconnu, Voulez vous le Cr",
       {oui_non("N"), "512000", "C", "100"},
       "512000"},
      {"account made a title account",
       false,
       [this] {
         Compte("411000");
         Data().buf.CPTIT = "O";
         Data().ModifieEnPlace(CgFile::Pc, Numero("411000"));
       },
       &ChampsMvt::Compte,
       "On ne peut pas Mouvementer un Compte Titre",
       {"512000", "C", "100"},
       "512000"},
      {"account out of the column's ranges since",
       false,
       [this] {
         CgData& d = Data();
         bool trouve = false;
         KyBa().LectCle(d.NBa(CgIndex::Jac), Fit("OD", 6) + " 1", d.NF(CgFile::Jac), trouve);
         ASSERT_TRUE(trouve);
         d.buf.LBORNESJAC = Fit("[[512,512]]", 40);
         d.ModifieEnPlace(CgFile::Jac, RecordFileService().LocFich(d.NF(CgFile::Jac)));
       },
       &ChampsMvt::Compte,
       "Compte Interdit dans cette Colonne",
       {"512000", "C", "100"},
       "512000"},
      {"nature deleted since",
       true,
       [this] {
         CgData& d = Data();
         bool trouve = false;
         KyBa().LectCle(d.NBa(CgIndex::DOCG), Fit("FA", 6), d.NF(CgFile::DOCG), trouve);
         ASSERT_TRUE(trouve);
         d.Supprime(CgFile::DOCG, RecordFileService().LocFich(d.NF(CgFile::DOCG)));
       },
       &ChampsMvt::Nature,
       "Inconnu, Voulez vous le Cr",
       {oui_non("N"), "", "C", "100"},
       "411000"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TearDown();
    SetUp();
    Journal("OD", "[1,2]", c.nature ? "FA" : "", "N");
    Colonne("OD", "1", true, "", "L");
    Colonne("OD", "2", true, "", "L");
    // An entry before, balanced: the nature of its last movement is the one carried.
    if (c.nature) Poste("401000", "D", 10, "", "", "10/03/2024", "OD", "1", "FA");
    int appels = 0;
    const std::function<Etape(SaisieMvt&)> base = Champs().*c.champ;
    Champs().*c.champ = [&](SaisieMvt& m) {
      if (++appels == 2) c.change();
      return base(m);
    };
    Field("OD");
    scripted->Key(kEnter);
    Field("411000");
    Field("15032024");
    Enters(c.nature ? 3 : 2);  // the nature, the label, the piece
    Field("D");
    Field("100");
    scripted->Key(kEnter);  // posted: the entry is open
    Field("1", kF11);       // repetition from the next line on, in the same column
    for (const std::string& t : c.touches) {
      if (t.size() == 3 && t[0] == '<') {
        scripted->Type(t.substr(1, 1));  // a yes/no answer ends with its letter
      } else {
        Field(t);
      }
    }
    watching->watch = Utf8ToCp1252(c.refus);
    RunEntry();
    EXPECT_TRUE(watching->seen) << Screen();
    const std::vector<std::string> m = Mouvements("OD");
    ASSERT_EQ(m.size(), c.nature ? 4u : 2u) << Screen();
    EXPECT_EQ(CgPlace::NCM.Of(m.back()), Fit(c.compte, 10));
    EXPECT_EQ(CgPlace::SENSM.Of(m.back()), "C");
    EXPECT_TRUE(KyNbCh::Zero(VarMvt().SoldeEcriture, 2)) << Screen();
  }
}

// Repetition asked on the first line of a journal without a movement: there is no label to
// recall, and the label is asked (the account's name proposed) instead of recalled for ever.
TEST_F(EntryFields, RepetitionAsksTheLabelWhenThereIsNoneToRecall) {
  Journal("OD", "[1,2]", "", "N");
  Colonne("OD", "1", true, "", "L");
  Colonne("OD", "2", true, "", "L");
  Field("OD");
  Field("1", kF11);
  Field("411000");
  Field("15032024");
  Field("LOYER");  // the label; a blank piece is not asked
  Field("D");
  Field("100");
  RunEntry();
  ASSERT_EQ(Mouvements("OD").size(), 1u) << Screen();
  EXPECT_EQ(Etat().LibDerMvt, "[LOYER]");
}

// The next column of the order carried in repetition but gone from the journal: it is asked.
TEST_F(EntryFields, RepetitionAsksAColumnGoneFromTheJournal) {
  Journal("OD", "[1,2]", "", "N");  // column 2 is named in the order only
  Colonne("OD", "1", true, "", "L");
  Field("OD");
  Field("1", kF11);
  Field("411000");
  Field("15032024");
  Field("LOYER");
  Field("D");
  Field("100");  // posted: the entry is open, column 2 proposed
  Field("1");    // column 2 refused: the column is asked
  Field("C");    // account, date, label carried
  Field("100");  // posted: the entry balances
  RunEntry();
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::NOCOLM.Of(m[1]), " 1");
  EXPECT_EQ(CgPlace::SENSM.Of(m[1]), "C");
  EXPECT_TRUE(KyNbCh::Zero(VarMvt().SoldeEcriture, 2));
}

}  // namespace
}  // namespace ky::testing

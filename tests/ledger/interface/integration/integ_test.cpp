// The integration of a buffer without its screen: the verification pass and its exact error
// texts, the creations, the posting pass (entries, labels, columns, distribution) and the rule
// that a file with a blocking fault changes nothing and stays where it was.
#include <random>

#include "ledger/interface/integration/integ_fixture.h"
#include "ledger/posting/engine/totals_bound.h"

using namespace std::string_literals;

namespace ky::testing {
namespace {

using Passe = IntegSuivi::Passe;

TEST_F(IntegTest, VerificationErrorsWithTheirExactTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> messages;  // every error, in order
  };
  L d, c;
  c.sense = "C";
  L april = d;
  april.date = "02/04/2024";
  L aprilC = april;
  aprilC.sense = "C";
  L ac = d;
  ac.journal = "AC";
  L acC = ac;
  acC.sense = "C";
  acC.amount = "90.00";
  L vtC = c;
  vtC.amount = "90.00";
  L x = d, bad = d, zero = d, date = d, due = d, nat = d, col = d, jal = d, title = d, blank = d;
  x.sense = "X";
  bad.amount = "12.345";
  zero.amount = "0.00";
  date.date = "32/03/2024";
  due.due = "45/01/2024";
  nat.nature = "ZZZ";
  col.col = " 7";
  jal.journal = "ZZ";
  title.account = "411";
  blank.account = "";
  blank.label = "";
  const std::vector<Case> cases = {
      {"one unbalanced line",
       {Movement(d), EndLine()},
       {"Différence de Balance sur Journal VT     De 100.00"_cp}},
      {"two journals 10.00 short each",
       {Movement(d), Movement(vtC), Movement(ac), Movement(acC), EndLine()},
       {"Différence de Balance sur Journal VT     De 10.00"_cp,
        "Différence de Balance sur Journal AC     De 20.00"_cp}},
      {"a month that does not balance",
       {Movement(d), Movement(aprilC), EndLine()},
       {"Différence de Balance Pour 03/2024 De 100.00"_cp}},
      {"continuation first",
       {Continuation("suite"), Movement(d), Movement(c), EndLine()},
       {"Libellé Complémentaire en 1ère Ligne"_cp}},
      {"three decimals",
       {Movement(bad), Movement(c), EndLine()},
       {"Montant Nul ou Incorrect", "Différence de Balance sur Journal VT     De -100.00"_cp}},
      {"sense X subtracts",
       {Movement(x), Movement(c), EndLine()},
       {"Code Mouvement Incorrect", "Différence de Balance sur Journal VT     De -200.00"_cp}},
      {"bad dates",
       {Movement(date), Movement(due), Movement(c), EndLine()},
       {"Date Incorrecte", "Date Echéance/Valeur Incorrecte"_cp,
        "Différence de Balance sur Journal VT     De 100.00"_cp}},
      {"unknown nature, column, journal",
       {Movement(nat), Movement(c), Movement(col), Movement(c), Movement(jal), EndLine()},
       {"Code Nature de Document ZZZ    Inconnu", "No de Colonne du Journal VT     Inconnue",
        "Code Journal Inconnu", "Différence de Balance sur Journal ZZ     De 100.00"_cp}},
      {"title account, blank account and label",
       {Movement(title), Movement(blank), Movement(c), Movement(c), EndLine()},
       {"No de Compte titre interdit", "No Compte Manquant ", "Libellé Inexistant"_cp}},
      {"no end line", {Movement(d), Movement(c)}, {"Pas Ligne de Fin"}},
      {"a line after the end line",
       {Movement(d), Movement(c), EndLine(), Movement(d)},
       {"Données Après la Ligne de Fin"_cp}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = Buffer(k.lines);
    const std::string before = ReadAll(path);
    const IntegResultat r = Run(path);
    EXPECT_EQ(Messages(r.verification), k.messages);
    // Every one of them is blocking but the nature and the blank label: nothing posted, the
    // file kept byte for byte.
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_TRUE(Movements("VT").empty());
    EXPECT_TRUE(Movements("AC").empty());
    EXPECT_EQ(ReadAll(path), before);
  }
}

TEST_F(IntegTest, VerificationErrorLineAsRecorded) {
  L d, c, bad;
  c.sense = "C";
  bad.date = "32/03/2024";
  bad.sense = "C";
  const std::string path = Buffer({Movement(d), Continuation("suite"), Movement(bad), EndLine()});
  const IntegResultat r = Run(path);
  ASSERT_EQ(r.verification.erreurs.size(), 1u);
  const std::string expected =
      "Erreur d'Intégration - Ligne No 3 - Date Incorrecte : ..32/03/2024.. Dans : "_cp +
      Movement(bad);
  EXPECT_EQ(r.verification.erreurs[0].Texte(), expected);
  EXPECT_NE(AnomalyLog().find("IntegCKy"), std::string::npos);
  EXPECT_NE(AnomalyLog().find(expected), std::string::npos);
  EXPECT_EQ(r.verification.erreurs[0].TexteEcran(), "Ligne 3 : Date Incorrecte : 32/03/2024");
}

// On the screen a fault shows its value as it is, and no markup: the error lists draw none.
TEST(IntegErrorOnScreen, ValueShownAsItIsAndMarkupLeftOut) {
  const struct {
    std::int32_t ligne;
    std::string message, valeur, vu;
  } cases[] = {
      {12, "Code Journal Inconnu", "99    ", "Ligne 12 : Code Journal Inconnu : 99"},
      {0, "Autres Lignes en Erreur", "99000", "Autres Lignes en Erreur : 99000"},
      {4, "Compte @401@ sans Nom", "", "Ligne 4 : Compte 401 sans Nom"},
      {7, "Journal Absent", "   ", "Ligne 7 : Journal Absent : (vide)"},
      {2, "Adresse", "a@b.fr", "Ligne 2 : Adresse : a@b.fr"},  // the value is data, kept whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vu);
    EXPECT_EQ(TexteErreurEcran(c.ligne, c.message, c.valeur), c.vu);
  }
}

TEST_F(IntegTest, MinorErrorsAreToldAndTheFilePosted) {
  L d, c;
  c.sense = "C";
  d.nature = "ZZZ";
  c.label = "";
  L z = d;
  z.amount = "0.00";
  z.nature = "";
  const std::string path = Buffer({Movement(d), Movement(z), Movement(c), EndLine()});
  const IntegResultat r = Run(path);
  EXPECT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(r.verification.NbBloquantes(), 0);
  EXPECT_EQ(Messages(r.verification),
            (std::vector<std::string>{"Code Nature de Document ZZZ    Inconnu",
                                      "Montant Nul ou Incorrect", "Libellé Inexistant"_cp}));
  EXPECT_EQ(Movements("VT").size(), 2u);  // the zero line posts nothing
  EXPECT_FALSE(std::filesystem::exists(path));
  LedgerAgrees();
}

TEST_F(IntegTest, TwoBalancedEntriesNumberedInTurn) {
  L a, b, c;
  b.account = "60100000";
  b.amount = "40.00";
  c.account = "512";
  c.sense = "C";
  c.amount = "140.00";
  a.amount = "100.00";
  const std::string path =
      Buffer({Movement(a), Continuation("deux"), Continuation("trois"), Movement(b), Movement(c),
              Movement(a), Movement(b), Movement(c), EndLine()});
  const IntegResultat r = Run(path);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(r.mouvements, 6);
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Read(m[i]).order, i < 3 ? 1 : 2);
    EXPECT_EQ(Read(m[i]).mvt, static_cast<std::int64_t>(i % 3 + 1));
  }
  EXPECT_EQ(Labels(m[0]), "[Facture,deux,trois]");
  EXPECT_EQ(Labels(m[1]), "[Facture]");
  EXPECT_EQ(Pc("41100001").debit, 200.0);
  EXPECT_EQ(Pc("41").debit, 200.0);
  EXPECT_EQ(Pc("512").credit, 280.0);
  // Movements keyed in the company currency.
  const std::string rec = Stored(CgFile::Ecrit, m[0]);
  EXPECT_EQ(CgPlace::INDM.Of(rec), "N");
  EXPECT_EQ(CgPlace::DEVM.Of(rec), " ");
  EXPECT_EQ(CgPlace::MTDEVM.Of(rec), KyNbCh::MKD(0));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/01Recons.txt"));
  LedgerAgrees();
}

// An entry or a journal that would run out of numbers is refused by the verification, before
// anything is posted: a posting stopped there would leave the file in part.
TEST_F(IntegTest, NumbersRunningOutAreRefusedBeforeAnythingIsPosted) {
  L d, c;
  c.account = "512";
  c.sense = "C";
  // Journal VT holds entry 16777214: one number is left.
  Use("VT", " 1");
  Post(Mvt("41100001", "15/03/2024", "D", 10, std::to_string(kOrdreMax - 1)));
  Post(Mvt("512", "15/03/2024", "C", 10, std::to_string(kOrdreMax - 1)));
  const std::string deux = Buffer({Movement(d), Movement(c), Movement(d), Movement(c), EndLine()});
  IntegResultat r = Run(deux);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  ASSERT_EQ(r.verification.erreurs.size(), 1u) << Messages(r.verification)[0];
  EXPECT_EQ(r.verification.erreurs[0].ligne, 3);
  EXPECT_EQ(r.verification.erreurs[0].message,
            "Journal VT Plein : plus de Numéro d'Ecriture Disponible"_cp);
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(deux));
  // One entry fits; the other journal is not concerned.
  L e = d, f = c;
  e.journal = f.journal = "AC";
  r = Run(Buffer({Movement(d), Movement(c), Movement(e), Movement(f), EndLine()}));
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Read(Movements("VT").back()).order, kOrdreMax);
  EXPECT_EQ(Read(Movements("AC").back()).order, 1);
  LedgerAgrees();

  // An entry of one movement more than a number holds: the last line is refused. The entry of
  // as many as a number holds passes the verification.
  std::vector<std::string> lignes(kMvtMax, Movement(e));
  f.amount = std::to_string(kMvtMax) + "00.00";
  lignes.push_back(Movement(f));
  lignes.push_back(EndLine());
  r = Run(Buffer(lignes));
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  ASSERT_EQ(r.verification.erreurs.size(), 1u) << Messages(r.verification)[0];
  EXPECT_EQ(r.verification.erreurs[0].ligne, kMvtMax + 1);
  EXPECT_EQ(r.verification.erreurs[0].message,
            "Ecriture du Journal AC de Plus de 65535 Mouvements");
  EXPECT_EQ(Movements("AC").size(), 2u);
  lignes.erase(lignes.begin());
  f.amount = std::to_string(kMvtMax - 1) + "00.00";
  lignes[lignes.size() - 2] = Movement(f);
  IntegSuivi none;
  const IntegVerification v = VerifieTamp(D(), Buffer(lignes), IntegParams{}, none);
  EXPECT_TRUE(v.erreurs.empty()) << v.erreurs[0].Texte();
}

TEST_F(IntegTest, FixedColumnPostsOnItsOwnAccount) {
  D().Blank(CgFile::Jac);
  B().CODJAC = Fit("VT", 6);
  B().NOCOL = " 3";
  B().COLIB = "N";
  B().NCJAC = Fit("512", 10);
  B().COLCENT = "N";
  D().Cree(CgFile::Jac);
  L a, b;
  b.col = " 3";
  b.account = "99999999";  // ignored in a fixed column, never created
  b.sense = "C";
  const std::string path = Buffer({Movement(a), Movement(b), EndLine()});
  const IntegResultat r = Run(path);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_TRUE(r.verification.comptes.empty());
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(Read(m[1]).account, Fit("512", 10));
  EXPECT_EQ(Pc("512").credit, 100.0);
}

TEST_F(IntegTest, NegativeAmountPostedOnTheOtherSide) {
  L a, b;
  a.amount = "-25.00";
  a.sense = "C";  // a credit of -25 is a debit of 25
  b.account = "512";
  b.amount = "25.00";
  b.sense = "C";
  const IntegResultat r = Run(Buffer({Movement(a), Movement(b), EndLine()}));
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(Read(m[0]).sense, "D");
  EXPECT_EQ(Read(m[0]).amount, 25.0);
  LedgerAgrees();
}

TEST_F(IntegTest, MissingAccountsCreatedOnlyWhenTheFileIsPosted) {
  // 41500001 is under the title 41 (no 415); 70600000 has no title; 41100009 lacks its name.
  ASSERT_NE(Find(CgIndex::Pc, Fit("41", 10)), 0);
  D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit("41", 10)));
  B().CPTLET = "O";
  B().SENSCPT = "D";
  B().NCONT = Fit("512", 10);
  B().ZONE1PC = "ZZ1   ";
  D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("41", 10)));
  L a, b, c, n;
  a.account = "41500001";
  a.name = "Client 415";
  b.account = "70600000";
  b.name = "Ventes";
  b.sense = "C";
  c.account = "512";
  c.sense = "C";
  c.amount = "0.00";  // zero: posts nothing, not refused
  n.account = "41100009";
  n.name = "";
  L nC = n;
  nC.account = "512";
  nC.sense = "C";

  // Refused file: nothing created.
  L bad = a;
  bad.sense = "X";
  const std::string path = Buffer({Movement(bad), Movement(b), EndLine()});
  EXPECT_EQ(Run(path).etat, IntegResultat::Refuse);
  EXPECT_EQ(Find(CgIndex::Pc, Fit("41500001", 10)), 0);

  IntegParams p;
  p.gestionAna = true;
  const IntegResultat r =
      Run(Buffer({Movement(a), Movement(b), Movement(c), Movement(n), Movement(nC), EndLine()}), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Messages(r.verification),
            (std::vector<std::string>{"Montant Nul ou Incorrect",
                                      "Nom de Compte Manquant Pour la Création de 41100009 : "
                                      "Compte Nommé Compte créé par l'intégration"_cp}));
  auto pc = [&](const char* acc) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(acc, 10));
    EXPECT_NE(e, 0) << acc;
    if (e != 0) D().Lire(CgFile::Pc, e);
    return B();
  };
  const CgBuffers t = pc("41500001");
  EXPECT_EQ(t.NOMPC, Fit("Client 415", 40));
  EXPECT_EQ(t.CPTIT, "N");
  EXPECT_EQ(t.CPTLET, "O");
  EXPECT_EQ(t.SENSCPT, "D");
  EXPECT_EQ(t.NCONT, Fit("512", 10));
  EXPECT_EQ(t.ZONE1PC, "ZZ1   ");
  EXPECT_EQ(t.MVTPC, "O");  // moved by the posting
  EXPECT_NE(Find(CgIndex::Pca, Fit("Client 415", 40)), 0);
  const CgBuffers v = pc("70600000");
  EXPECT_EQ(v.CPTANA, "O");
  EXPECT_EQ(v.SENSCPT, "C");
  EXPECT_EQ(v.CPTLET, "N");
  EXPECT_EQ(pc("41100009").NOMPC, Fit("Compte créé par l'intégration"_cp, 40));  // never nameless
  // Without analytics a class 7 account is not analytic.
  CreeCompteInteg(D(), Fit("70700000", 10), "Autres", false, false);
  EXPECT_EQ(pc("70700000").CPTANA, "N");
  EXPECT_EQ(pc("70700000").SENSCPT, "C");
  LedgerAgrees();
}

TEST_F(IntegTest, AnalyticCodesCreatedWithTheNextInternalCode) {
  L a, b;
  a.account = "60100000";
  a.ana = "ATELIER";
  a.anaTitle = "Atelier";
  b.account = "512";
  b.sense = "C";
  b.ana = "BUREAU";  // no title: created, told
  const IntegResultat r = Run(Buffer({Movement(a), Movement(b), EndLine()}));
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Messages(r.verification),
            (std::vector<std::string>{"Intitulé Analytique Manquant Pour la Création de "_cp +
                                      Fit("BUREAU", 30)}));
  const std::int32_t e1 = Find(CgIndex::Ana, Fit("ATELIER", 30));
  const std::int32_t e2 = Find(CgIndex::Ana, Fit("BUREAU", 30));
  ASSERT_NE(e1, 0);
  ASSERT_NE(e2, 0);
  EXPECT_EQ(layout::Through(CgPlace::CAICG, CgPlace::CAM).Of(Stored(CgFile::Anal, e1)),
            std::string("\x00\x01NO", 4));
  EXPECT_EQ(CgPlace::CAICG.Of(Stored(CgFile::Anal, e2)), std::string("\x00\x02", 2));
  EXPECT_EQ(Read(Movements("VT")[0]).account, Fit("60100000", 10));
  EXPECT_EQ(CgPlace::CAIM.Of(Stored(CgFile::Ecrit, Movements("VT")[0])),
            std::string("\x00\x01", 2));
  // The successors skip the list marks and the two blanks.
  for (auto [last, next] : std::vector<std::pair<std::string, std::string>>{
           {std::string("\x00\x2B", 2), std::string("\x00\x2D", 2)},     // "+" -> skip "," -> "-"
           {std::string("\x00\x5A", 2), std::string("\x00\x5C", 2)},     // "[" skipped
           {std::string("\x20\x1F", 2), std::string("\x20\x21", 2)}}) {  // "  " skipped
    D().Blank(CgFile::Anal);
    B().CACG = Fit("X" + std::to_string(static_cast<unsigned char>(last[1])), 30);
    B().CAICG = last;
    B().CAM = "O";
    D().Cree(CgFile::Anal);
    ASSERT_TRUE(CreeAnalytiqueInteg(D(), "NOUVEAU" + std::to_string(next[1]), "t"));
    EXPECT_EQ(B().CAICG, next);
  }
  // A postable code only.
  D().Blank(CgFile::Anal);
  B().CACG = Fit("REGROUP", 30);
  B().CAICG = std::string("\x7F\x01", 2);
  B().CAM = "N";
  D().Cree(CgFile::Anal);
  a.ana = "REGROUP";
  const IntegResultat r2 = Run(Buffer({Movement(a), Movement(b), EndLine()}));
  EXPECT_EQ(r2.etat, IntegResultat::Refuse);
  EXPECT_EQ(Messages(r2.verification),
            (std::vector<std::string>{"Code Analytique de Regroupement Non Mouvementable : " +
                                      Fit("REGROUP", 30)}));
}

TEST_F(IntegTest, DueDateWithTwoDigitYearIsWidened) {
  L a, b;
  a.due = "01/02/45";
  b.sense = "C";
  b.account = "512";
  const IntegResultat r = Run(Buffer({Movement(a), Movement(b), EndLine()}));
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(CgPlace::DATEVM.Of(Stored(CgFile::Ecrit, Movements("VT")[0])), Stock("01/02/2045"));
}

TEST_F(IntegTest, TraceOfTheBalanceCheck) {
  L a, b;
  b.sense = "C";
  b.account = "512";
  b.amount = "1234567.80";
  a.amount = "1234567.80";
  IntegParams p;
  p.trace = true;
  const IntegResultat r = Run(Buffer({Movement(a), Continuation("x"), Movement(b), EndLine()}), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  const std::string t = ReadAll(dir_ + "/01/01VerBalTampCg.dat");
  // Each line's zones up to its amount, then the running balance.
  const std::size_t zones = Place(TampZone::Montant).end();
  EXPECT_EQ(t, Movement(a).substr(0, zones) + "   1 234 567.80\r\n" + Movement(b).substr(0, zones) +
                   "           0.00\r\n");
}

TEST_F(IntegTest, DistributionSharesAndTheDifferenceLine) {
  Account("106850", false);
  struct Case {
    ModeRepartition mode;
    double pct;
    double posted;
  };
  for (const Case& k :
       {Case{ModeRepartition::Part, 40, 40.00}, Case{ModeRepartition::Complement, 40, 60.00},
        Case{ModeRepartition::Part, 0, 0}}) {
    SCOPED_TRACE(k.pct);
    L a, b;
    b.account = "512";
    b.sense = "C";
    IntegParams p;
    p.repartition = k.mode;
    p.table = {{"41100001", k.pct}, {"512", 100}};
    const std::size_t before = Movements("VT").size();
    const IntegResultat r = Run(Buffer({Movement(a), Movement(b), EndLine()}), p);
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
    const std::vector<std::int32_t> m = Movements("VT");
    const std::int32_t first = m[before];
    if (k.posted == 0) {
      EXPECT_EQ(Read(first).account, Fit("512", 10));
    } else {
      EXPECT_EQ(Read(first).amount, k.posted);
    }
  }
  LedgerAgrees();
}

TEST_F(IntegTest, DistributionThirdsBalancedOn106850) {
  Account("106850", false);
  L d;
  d.amount = "10.00";
  L c;
  c.account = "41100002";
  c.sense = "C";
  c.amount = "30.00";
  IntegParams p;
  p.repartition = ModeRepartition::Part;
  p.table = {{"41100001", 33.33}, {"41100002", 33.33}};
  const IntegResultat r =
      Run(Buffer({Movement(d), Movement(d), Movement(d), Movement(c), EndLine()}), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(m[i]).amount, 3.33);
  EXPECT_EQ(Read(m[3]).amount, 10.00);
  const Posted last = Read(m[4]);
  EXPECT_EQ(last.account, Fit("106850", 10));
  EXPECT_EQ(last.sense, "D");
  EXPECT_EQ(last.amount, 0.01);
  EXPECT_EQ(last.order, 1);
  EXPECT_EQ(last.mvt, 5);
  EXPECT_EQ(last.col, " 1");
  EXPECT_EQ(Labels(m[4]), "[Difference Balance VT]");
  EXPECT_EQ(CgPlace::TEXTELIB.Of(Stored(CgFile::Libecr, 5)), Fit("Difference Balance VT    ", 40));
  LedgerAgrees();
}

// Each journal ends the same way, at the change of journal as at the end line: in distribution
// mode it needs its own difference line, on 106850, labelled with its own code, after its last
// movement; without 106850 each journal's end is refused at its own line.
TEST_F(IntegTest, DistributionDifferenceLineOfEachJournalAtItsEnd) {
  IntegParams p;
  p.repartition = ModeRepartition::Part;
  p.table = {{"41100001", 33.33}, {"41100002", 33.33}};
  std::vector<std::string> lignes;
  for (const char* j : {"VT", "AC"}) {
    L d;
    d.journal = j;
    d.amount = "10.00";
    L c = d;
    c.account = "41100002";
    c.sense = "C";
    c.amount = "30.00";
    for (const L& l : {d, d, d, c}) lignes.push_back(Movement(l));
  }
  lignes.push_back(EndLine());
  // VT ends at the first line of AC (line 5), AC at the end line (line 9).
  IntegResultat r = Run(Buffer(lignes), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  std::vector<std::pair<std::int32_t, std::string>> erreurs;
  for (const IntegErreur& e : r.verification.erreurs) erreurs.push_back({e.ligne, e.message});
  const std::string inconnu = "Compte 106850 de Différence de Balance Inconnu ou Titre"_cp;
  EXPECT_EQ(erreurs,
            (std::vector<std::pair<std::int32_t, std::string>>{{5, inconnu}, {9, inconnu}}));
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_TRUE(Movements("AC").empty());

  Account("106850", false);
  r = Run(Buffer(lignes), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  for (const char* j : {"VT", "AC"}) {
    SCOPED_TRACE(j);
    const std::vector<std::int32_t> m = Movements(j);
    ASSERT_EQ(m.size(), 5u);
    const Posted last = Read(m[4]);
    EXPECT_EQ(last.account, Fit("106850", 10));
    EXPECT_EQ(last.sense, "D");
    EXPECT_EQ(last.amount, 0.01);
    EXPECT_EQ(last.mvt, 5);
    EXPECT_EQ(Labels(m[4]), std::string("[Difference Balance ") + j + "]");
  }
  LedgerAgrees();
}

TEST_F(IntegTest, DistributionRefusedBeforeAnythingIsPosted) {
  L d, c;
  d.amount = "10.00";
  c.account = "41100002";
  c.sense = "C";
  c.amount = "10.00";
  IntegParams p;
  p.repartition = ModeRepartition::Part;
  // An account missing from the table.
  p.table = {{"41100001", 50}};
  IntegResultat r = Run(Buffer({Movement(d), Movement(c), EndLine()}), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_EQ(
      Messages(r.verification),
      (std::vector<std::string>{"41100002 Non Trouvé dans le fichier de Repartition"_cp,
                                "Compte 106850 de Différence de Balance Inconnu ou Titre"_cp}));
  // A difference line needed and no 106850 in the chart.
  p.table = {{"41100001", 50}, {"41100002", 40}};
  r = Run(Buffer({Movement(d), Movement(c), EndLine()}), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_EQ(
      Messages(r.verification),
      (std::vector<std::string>{"Compte 106850 de Différence de Balance Inconnu ou Titre"_cp}));
  // A journal needing one that has no free column moved.
  Account("106850", false);
  D().Blank(CgFile::Jac);
  B().CODJAC = Fit("VT", 6);
  B().NOCOL = " 3";
  B().COLIB = "N";
  B().NCJAC = Fit("41100001", 10);
  B().COLCENT = "N";
  D().Cree(CgFile::Jac);
  D().Blank(CgFile::Jac);
  B().CODJAC = Fit("VT", 6);
  B().NOCOL = " 4";
  B().COLIB = "N";
  B().NCJAC = Fit("41100002", 10);
  B().COLCENT = "N";
  D().Cree(CgFile::Jac);
  d.col = " 3";
  c.col = " 4";
  r = Run(Buffer({Movement(d), Movement(c), EndLine()}), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_EQ(
      Messages(r.verification),
      (std::vector<std::string>{"Journal VT     Ne possede pas de colonne Libre mouvementée"_cp}));
  EXPECT_TRUE(Movements("VT").empty());
}

// The difference line on 106850 adds to its kept totals as any movement: a file whose difference
// would take one of them to the bound is refused whole by the verification, on the line that
// ends the journal, nothing posted (the posting pass would otherwise stop on the difference line
// with the journal's shares posted and unbalanced).
TEST_F(IntegTest, ADifferenceLineTakingATotalOf106850ToTheBoundRefusesTheFile) {
  Account("106850", false);
  IntegParams p;
  p.repartition = ModeRepartition::Part;
  p.table = {{"41100001", 100}, {"512", 0}, {"60100000", 100}};  // in key order
  // 512's shares are nothing: each debit comes back as a credit of 106850.
  IntegResultat r = Run(Buffer({Movement("41100001", "D", "9999999999999.99"),
                                Movement("512", "C", "9999999999999.99"), EndLine()}),
                        p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Pc("106850").credit, 9999999999999.99);
  const std::size_t before = Movements("VT").size();
  const std::vector<std::string> buffer = {Movement("60100000", "D", "0.01"),
                                           Movement("512", "C", "0.01"), EndLine()};
  r = Run(Buffer(buffer), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_EQ(Messages(r.verification), std::vector<std::string>{MessageCumulTropGrand("106850")});
  ASSERT_EQ(r.verification.erreurs.size(), 1u);
  EXPECT_EQ(r.verification.erreurs[0].ligne, 3);  // the end line, where the journal ends
  EXPECT_EQ(Movements("VT").size(), before);
  EXPECT_EQ(Pc("60100000").debit, 0);
  // The other way round, a debit difference within the bound is posted.
  r = Run(Buffer({Movement("512", "D", "0.01"), Movement("60100000", "C", "0.01"), EndLine()}), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Pc("106850").debit, 0.01);
  LedgerAgrees();
}

TEST_F(IntegTest, TranslatedJournalAndColumn) {
  L a, b;
  a.journal = "VE";
  a.col = " 9";
  b.journal = "VE";
  b.col = " 9";
  b.account = "512";
  b.sense = "C";
  IntegParams p;
  p.LJal = "[[VE,VT]]";
  p.LCol = "[[[9,1]]]";
  const IntegResultat r = Run(Buffer({Movement(a), Movement(b), EndLine()}), p);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(Read(m[0]).col, " 1");
}

TEST_F(IntegTest, ProgressReachesTheLastLineOfEachPass) {
  struct Seen : IntegSuivi {
    std::vector<std::string> events;
    void Ligne(Passe p, std::int32_t n, std::int32_t N, const TampLigne&) override {
      last[p == Passe::Verification ? 0 : 1] = std::to_string(n) + "/" + std::to_string(N);
    }
    void FinPasse(Passe p) override {
      events.push_back((p == Passe::Verification ? "V " : "I ") +
                       last[p == Passe::Verification ? 0 : 1]);
    }
    std::string last[2];
  } seen;
  L a, b;
  b.account = "512";
  b.sense = "C";
  const std::string path = Buffer({Movement(a), Continuation("x"), Movement(b), EndLine()});
  EXPECT_EQ(CompteLignesTamp(path), 3);
  EXPECT_EQ(IntegreTamp(D(), path, {}, seen).etat, IntegResultat::Integre);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"V 3/3", "I 3/3"}));
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// Damaged buffers (bytes changed, lines cut, dropped or repeated, fixed seed): whatever the
// damage, the file is either refused with nothing posted and kept byte for byte, or posted whole
// with the kept totals agreeing with the movements.
TEST_F(IntegTest, DamagedBuffersAreRefusedWholeOrPostedWhole) {
  std::mt19937 gen(51);
  L a, b, c;
  a.amount = "12.50";
  b.account = "60100000";
  b.amount = "7.50";
  c.account = "512";
  c.sense = "C";
  c.amount = "20.00";
  const std::vector<std::string> good = {Movement(a), Continuation("deux"), Movement(b),
                                         Movement(c), EndLine()};
  const std::string bytes = " \x00\xFF\r\n/-.,0123456789DCLXVT"s;
  int refused = 0, posted = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> lines = good;
    const int damages = 1 + static_cast<int>(gen() % 3);
    for (int k = 0; k < damages; ++k) {
      std::string& l = lines[gen() % lines.size()];
      switch (gen() % 4) {
        case 0:
          if (!l.empty()) l[gen() % l.size()] = bytes[gen() % bytes.size()];
          break;
        case 1:
          l.resize(gen() % (l.size() + 1));
          break;
        case 2:
          lines.erase(lines.begin() + static_cast<long>(gen() % lines.size()));
          break;
        default:
          lines.insert(lines.begin() + static_cast<long>(gen() % lines.size()), l);
          break;
      }
      if (lines.empty()) lines.push_back(EndLine());
    }
    const std::string path = Buffer(lines);
    const std::string before = ReadAll(path);
    const std::size_t was = Movements("VT").size();
    const IntegResultat r = Run(path);
    if (r.etat == IntegResultat::Refuse) {
      ++refused;
      EXPECT_EQ(Movements("VT").size(), was) << round;
      EXPECT_EQ(ReadAll(path), before) << round;
    } else {
      ++posted;
      EXPECT_EQ(r.etat, IntegResultat::Integre) << round;
      EXPECT_FALSE(std::filesystem::exists(path)) << round;
    }
  }
  EXPECT_GT(refused, 10);
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

TEST_F(IntegTest, TraceOfARunCutShortIsKeptAsideByTheNextRun) {
  std::ofstream(CheminTraceInteg(), std::ios::binary)
      << "Int\xE9gration du Fichier d'Interface : /ailleurs/01TampCG.Dat\r\nLignes : 4\r\n"
         "Ligne 1 en cours\r\n";
  L a, b;
  b.account = "512";
  b.sense = "C";
  ASSERT_EQ(Run(Buffer({Movement(a), Movement(b), EndLine()})).etat, IntegResultat::Integre);
  EXPECT_FALSE(LitTraceInteg().interrompue);
  int kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/01")) {
    const std::string n = e.path().filename().string();
    if (n.rfind("01IntegCKy-Interrompue-", 0) == 0) {
      ++kept;
      EXPECT_NE(ReadAll(e.path().string()).find("Ligne 1 en cours"), std::string::npos);
    }
  }
  EXPECT_EQ(kept, 1);
  const std::string trace = ReadAll(CheminTraceInteg());
  EXPECT_NE(trace.find("Ligne 1 int\xE9gr\xE9"
                       "e : VT     15/03/2024 41100001   D"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("Termin\xE9"
                       "e le "),
            std::string::npos);
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// A line dated outside the exercise or in its closed part refuses the whole buffer before
// anything is written, naming the line and the exercise in the words of journal entry.
TEST_F(IntegTest, DatesOutsideTheExerciseOrClosedRefuseTheBuffer) {
  ExerciceClos2025();
  std::size_t posted = 0;
  for (const DateExercice& c : kDatesExercice) {
    SCOPED_TRACE(c.date);
    L ok, a, b;
    ok.date = "15/06/2025";
    ok.account = "41100002";
    L okC = ok;
    okC.account = "512";
    okC.sense = "C";
    a.date = b.date = c.date;
    b.account = "512";
    b.sense = "C";
    const std::map<std::string, std::string> avant = DataFiles();
    const std::string path = Buffer(
        {Movement(ok), Movement(okC), Movement(a), Continuation("Suite"), Movement(b), EndLine()});
    const IntegResultat r = Run(path);
    if (*c.message == '\0') {  // the open days come last
      ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
      EXPECT_EQ(Movements("VT").size(), posted += 4);
      LedgerAgrees();
      continue;
    }
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    ASSERT_EQ(r.verification.erreurs.size(), 2u) << r.message;
    for (int k = 0; k < 2; ++k) {
      const IntegErreur& e = r.verification.erreurs[static_cast<std::size_t>(k)];
      EXPECT_EQ(e.ligne, k == 0 ? 3 : 5);  // the two lines of that date, not the label line
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.valeur, c.date);
      EXPECT_TRUE(e.bloquante);
    }
    EXPECT_TRUE(Movements("VT").empty());
    EXPECT_TRUE(DataFiles() == avant);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
  }
}

// The entries the buffer's first lines give are posted whole, one order number each, wherever
// their running balance comes back to 0; one that does not balance refuses the buffer.
TEST_F(IntegTest, EntriesGivenByTheirFirstLinesArePostedWhole) {
  const auto ligne = [](const char* compte, const char* sens, const char* montant) {
    return Movement(compte, sens, montant);
  };
  // A transfer and its fee as one entry (lines 1-5, a label line among them), then a sale.
  const std::vector<std::string> lignes = {
      ligne("512", "D", "100.00"),     ligne("60100000", "C", "100.00"),
      Continuation("Virement"),        ligne("60100000", "D", "5.00"),
      ligne("512", "C", "5.00"),       ligne("41100001", "D", "30.00"),
      ligne("60100000", "C", "30.00"), EndLine()};
  const struct {
    const char* quoi;
    std::vector<std::int32_t> debuts;
    std::vector<std::int64_t> ordres;  // of each movement posted
  } cas[] = {
      {"by their balance", {}, {1, 1, 2, 2, 3, 3}},
      {"given by the file", {1, 6}, {1, 1, 1, 1, 2, 2}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    rf_.FermeTout();
    std::filesystem::remove_all(dir_ + "/01");
    std::filesystem::create_directories(dir_ + "/01");
    D().DeclareFichiersCg();
    Chart();
    IntegParams p;
    p.debutsEcriture = c.debuts;
    const IntegResultat r = Run(Buffer(lignes), p);
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
    std::vector<std::int64_t> ordres;
    for (std::int32_t e : Movements("VT")) ordres.push_back(Read(e).order);
    EXPECT_EQ(ordres, c.ordres);
    LedgerAgrees();
  }
  // Entries given as lines 1-4 and 5-7: neither balances.
  IntegParams p;
  p.debutsEcriture = {1, 5};
  const std::map<std::string, std::string> avant = DataFiles();
  const IntegResultat r = Run(Buffer(lignes), p);
  EXPECT_EQ(r.etat, IntegResultat::Refuse);
  EXPECT_EQ(
      Messages(r.verification),
      (std::vector<std::string>{"Diff\xE9rence de Balance sur l'Ecriture du Journal VT De 5.00",
                                "Diff\xE9rence de Balance sur l'Ecriture du Journal VT De -5.00"}));
  EXPECT_TRUE(DataFiles() == avant);
}

}  // namespace
}  // namespace ky::testing

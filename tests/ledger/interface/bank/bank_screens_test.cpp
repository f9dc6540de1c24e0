// The banks' parameters and their keyword rules typed on the in-memory screen, then the records
// read back from the files.
#include "ledger/interface/bank/screen/bank_screens.h"

#include <functional>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

// The screen's display with its choice lists answered from the test.
struct ListesRepondues : CgEcranSaisie {
  std::vector<std::int32_t> reponses;  // the lines chosen, in turn (0: none)
  std::vector<std::string> titres;
  std::int32_t ChoixList(const std::string& T, const std::string&, const std::string&) override {
    titres.push_back(T);
    if (reponses.empty()) return 0;
    const std::int32_t r = reponses.front();
    reponses.erase(reponses.begin());
    return r;
  }
};

class BankScreenTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    listes = std::make_shared<ListesRepondues>();
    SetCgEcran(listes);
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    for (const char* a : {"512000", "445660", "445620", "606100"}) {
      CgBuffers& b = Data().buf;
      Data().Blank(CgFile::Pc);
      b.NCPC = Fit(a, 10);
      b.NOMPC = Fit(std::string("Compte ") + a, 40);
      b.CPTIT = "N";
      b.LETFAITPC = b.MVTPC = "N";
      b.TOTDPC = b.TOTCPC = b.SOLDEPC = b.MTALERTE = b.SOLDEAN1 = KyNbCh::MKD(0);
      Data().Cree(CgFile::Pc);
    }
  }
  void TearDown() override {
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }
  void RunPIB() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    PIB(Data());
  }
  std::string RunEIB(std::string code, const std::string& mot) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntEIB(Data(), code, mot);
    return code;
  }
  std::optional<CgBuffers> Banque(const std::string& code) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::IB), Fit(code, 6), e, st);
    if (st != 0) return std::nullopt;
    Data().Lire(CgFile::IB, e);
    return Data().buf;
  }
  std::optional<CgBuffers> Regle(const std::string& code, const std::string& no) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::EIB), Fit(code, 6) + Fit(no, 4), e, st);
    if (st != 0) return std::nullopt;
    Data().Lire(CgFile::EIB, e);
    return Data().buf;
  }
  std::vector<std::string> Ordres(const std::string& code) {
    std::vector<std::string> r;
    KyBa ba;
    std::string k = Fit(code, 6);
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.RGen(Data().NBa(CgIndex::EIB), k, e, st);
    while (st == 0 && k.compare(0, 6, Fit(code, 6)) == 0) {
      r.push_back(k.substr(6));
      ba.Suiv(Data().NBa(CgIndex::EIB), k, e, st);
    }
    return r;
  }
  void NouvelleRegle(const std::string& code, const std::string& no, const std::string& mot) {
    Data().Blank(CgFile::EIB);
    Data().buf.CBEBQ.Pose(code);
    Data().buf.NoEBQ.Pose(no);
    Data().buf.MotsEIB.Pose(mot);
    Data().buf.SupMotsEIB = "N";
    Data().buf.SupSuiteMotsEIB = "N";
    Data().Cree(CgFile::EIB);
  }
  std::shared_ptr<NotedMessages> messages;
  std::shared_ptr<ListesRepondues> listes;
};

// ---- Bank parameters --------------------------------------------------------------------------

TEST_F(BankScreenTest, PremiereBanqueEnregistreeAvecLesValeursProposees) {
  watching->watch = "Création"_cp;
  Field("BQ1");
  Field("512000");
  scripted->Key(kF1);  // on the file type: saved
  RunPIB();
  EXPECT_TRUE(watching->seen);
  const auto b = Banque("BQ1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->NCBQ, Fit("512000", 10));
  EXPECT_EQ(b->TypFBQ, Fit("CSV", 10));
  EXPECT_EQ(b->SepBQ, Fit(";", 4));
  EXPECT_EQ(b->SepMtBQ, ",");
  for (const CgChamp* f :
       {&b->Rech401DebBQ, &b->Rech411CredBQ, &b->SLBQ, &b->DatExtLibBQ, &b->AnDatExtLibBQ,
        &b->LibMultBQ, &b->FusLibDetBQ, &b->LibModifBQ, &b->DCSepBQ, &b->DebNegBQ, &b->CalTvaBQ}) {
    EXPECT_EQ(*f, "O");
  }
  for (const CgChamp* f : {&b->NoLDebBQ, &b->ColDateBQ, &b->ColDateValBQ, &b->ColLibBQ,
                           &b->LibDetBQ, &b->ColMtsOuDebBQ, &b->ColCredBQ, &b->NbLFinFichBQ}) {
    EXPECT_EQ(Trim(*f), "0");
  }
  EXPECT_TRUE(OnScreen("Enregistrement Précédent BQ1   "_cp));
  EXPECT_TRUE(OnScreen("Paramètres des Intégrations Bancaires - Ecran Initial"_cp));
  // The code field empty again, for the next bank.
  const std::string ecran = Dump();
  const std::size_t champ = ecran.find("Code de la Banque");
  ASSERT_NE(champ, std::string::npos) << ecran;
  EXPECT_EQ(ecran.substr(champ, ecran.find('\n', champ) - champ).find("BQ1"), std::string::npos)
      << ecran;
  EXPECT_NE(kd.MarqueRecons(), "O");
}

// A bank shown for modification shows beside its account what typing the account shows: its
// name ("Inconnu" for an account the chart has no more).
TEST_F(BankScreenTest, EnModificationLeNomDuCompteEstAffiche) {
  Field("BQ1");
  Field("512000");
  scripted->Key(kF1);
  RunPIB();
  ASSERT_TRUE(Banque("BQ1"));
  Data().buf.CBQ.Pose("BQ2");
  Data().buf.NCBQ.Pose("999999");
  Data().Cree(CgFile::IB);
  const auto ligne = [&] {
    const std::string ecran = Dump();
    const std::size_t champ = ecran.find("No de Compte de la Banque");
    return champ == std::string::npos ? std::string()
                                      : ecran.substr(champ, ecran.find('\n', champ) - champ);
  };
  const struct {
    const char* code;
    const char* montre;
  } cas[] = {{"BQ1", "512000      Compte 512000"}, {"BQ2", "999999      Inconnu"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.code);
    Field(c.code);
    RunPIB();
    EXPECT_NE(ligne().find(c.montre), std::string::npos) << Dump();
  }
}

TEST_F(BankScreenTest, ColonnesLettresEtChampsConditionnels) {
  Field("BQ2");
  Field("512000");
  Enters(7);              // file type to the decimal separator, as proposed
  scripted->Key(kEnter);  // the date column holds 0: asked again
  Field("2");
  scripted->Type("N");  // no date in the label: its two fields are passed
  listes->reponses = {3};
  scripted->Key(kF8);  // value date: the letters A to Z, C chosen; on to the label column
  Field("4");
  scripted->Key(kEnter);  // no detailed label (0 allowed): the merge is passed
  scripted->Type("N");    // one amount column: debits negative, no credit column
  Field("5");
  scripted->Type("N");  // no VAT
  Enters(2);            // lines at the end, path: saved
  watching->record = true;
  RunPIB();
  watching->record = false;
  // A field's help leaves with it: on the decimal separator, the file type's is gone.
  const int sepMt = watching->FrameWith("(. ou ,)");
  ASSERT_GE(sepMt, 0);
  EXPECT_EQ(watching->frames[static_cast<std::size_t>(sepMt)].find("CSV, TXT, TAB"),
            std::string::npos)
      << watching->frames[static_cast<std::size_t>(sepMt)];
  const auto b = Banque("BQ2");
  ASSERT_TRUE(b) << Dump();
  EXPECT_EQ(Trim(b->ColDateBQ), "2");
  EXPECT_EQ(b->DatExtLibBQ, "N");
  EXPECT_EQ(Trim(b->ColDateValBQ), "3");
  EXPECT_EQ(Trim(b->ColLibBQ), "4");
  EXPECT_EQ(b->FusLibDetBQ, "N");
  EXPECT_EQ(b->DCSepBQ, "N");
  EXPECT_EQ(b->DebNegBQ, "O");
  EXPECT_EQ(Trim(b->ColMtsOuDebBQ), "5");
  EXPECT_EQ(Trim(b->ColCredBQ), "");
  EXPECT_EQ(b->CalTvaBQ, "N");
  EXPECT_EQ(listes->titres, std::vector<std::string>{"Consultation No Ordre Alphabet"});
}

TEST_F(BankScreenTest, DateDuLibelleNonPuisFlecheHautSurLaDateDeValeur) {
  Field("BQ3");
  Field("512000");
  Enters(7);
  Field("2");
  scripted->Type("N");  // no date in the label: its separator and year are passed, unchanged
  scripted->Key(kUp);   // from the value date back to that question
  scripted->Type("O");
  scripted->Key(kF1);  // on the separator of the date: saved
  RunPIB();
  const auto b = Banque("BQ3");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->DatExtLibBQ, "O");
  EXPECT_EQ(Trim(b->SepDatExtLibBQ), "");
  EXPECT_EQ(b->AnDatExtLibBQ, "O");
}

TEST_F(BankScreenTest, SeparateursEtCompteRefusesALEnregistrement) {
  struct Cas {
    std::string sep, dec;
    bool enregistre;
    std::string message;  // the box shown, "" when none
  };
  const std::vector<Cas> cas = {
      {";", ",", true, ""},
      {",", ".", true, ""},
      {",", ",", false,
       "Information|Incompatibilit\xE9|Le @Separateur de Donn\xE9"
       "es@ est le meme que celui des @D\xE9"
       "cimales@ cela pose un Probleme. Veuillez r\xE9importer un fichier en "
       "changeant l'un des deux parametres et modifiez le parametrage. Si cela "
       "n'est pas possible veuillez contacter Quorvane"},
      {" ", ",", false, ""},
  };
  int n = 0;
  for (const Cas& k : cas) {
    const std::string code = "S" + std::to_string(++n);
    messages->shown.clear();
    Field(code);
    Field("512000");
    scripted->Key(kEnter);  // file type
    Field(k.sep);
    Enters(4);
    Field(k.dec, kF1);
    RunPIB();
    EXPECT_EQ(Banque(code).has_value(), k.enregistre) << k.sep << k.dec;
    EXPECT_EQ(messages->shown.empty() ? "" : messages->shown.front(), k.message);
  }
  // F1 on the bank account left empty: refused, the account asked again.
  Field("S9");
  scripted->Key(kEsc);
  scripted->Key(kF1);
  RunPIB();
  EXPECT_FALSE(Banque("S9").has_value());
  EXPECT_TRUE(OnScreen("No de Compte de la Banque Obligatoire")) << Dump();
}

// Every value refused is asked again with the field and what it expects on the caret line; a
// column that cannot be 0 is proposed empty, not as 0.
TEST_F(BankScreenTest, ChaqueRefusDitPourquoi) {
  struct Cas {
    std::function<void()> touches;
    const char* motif;
  };
  const Cas cas[] = {
      {[&] { Field(""); }, "No de Compte de la Banque Obligatoire"},
      {[&] {
         Field("512000");
         Enters(6);
         Field("x");
       },
       "Séparateur des Décimales Incorrect : . ou ,"},
      {[&] {
         Field("512000");
         Enters(7);
         scripted->Key(kEnter);  // the date column, proposed empty
       },
       "No de Colonne Obligatoire : de 1 à 99 - F8 Choix par Lettre"},
      {[&] {
         Field("512000");
         Enters(7);
         Field("2");
         scripted->Type("N");  // no date in the label
         Field("0");           // the value date
       },
       "No de Colonne Obligatoire : de 1 à 99 - F8 Choix par Lettre"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = Utf8ToCp1252(c.motif) + " - Curseur";
    watching->seen = false;
    Field("BQ9");
    c.touches();
    RunPIB();
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_FALSE(Banque("BQ9").has_value());
  }
}

TEST_F(BankScreenTest, SuppressionConfirmeeOuNon) {
  Field("BQ1");
  Field("512000");
  scripted->Key(kF1);
  RunPIB();
  ASSERT_TRUE(Banque("BQ1"));
  for (const char* reponse : {"N", "O"}) {
    Field("BQ1", kF6);
    scripted->Type(reponse);  // the yes/no question
    scripted->Key(kEnter);
    RunPIB();
    EXPECT_EQ(Banque("BQ1").has_value(), std::string(reponse) == "N") << reponse;
  }
}

// ---- Keyword rules ----------------------------------------------------------------------------

TEST_F(BankScreenTest, NumerosDOrdreProposes) {
  struct Cas {
    std::vector<std::string> avant;
    std::string propose;
  };
  const std::vector<Cas> cas = {
      {{}, "0010"},
      {{"0010", "0020"}, "0030"},
      {{"0010", "5"}, "0015"},     // typed by hand: sorts after "0010"
      {{"0010", "9995"}, "0020"},  // no 4-digit number after 9995: the first free one
      {{"-5"}, "0010"},            // a negative number left in the file: no number after it
  };
  int n = 0;
  for (const Cas& k : cas) {
    const std::string code = "B" + std::to_string(++n);
    for (const std::string& no : k.avant) NouvelleRegle(code, no, "X");
    Field(code);
    scripted->Key(kEnter);  // the order number proposed
    Field("MOT", kF1);
    RunEIB(code, "");
    EXPECT_TRUE(Regle(code, k.propose).has_value()) << code << " " << k.propose;
  }
}

// An order number that is not a whole number of at most 4 digits is asked again, even against up
// arrow and page up; a negative number among them, since the next proposal is counted from it.
TEST_F(BankScreenTest, NumerosDOrdreRefuses) {
  struct Cas {
    std::string tape;
    int touche;
  };
  const std::vector<Cas> cas = {
      {"-5", kEnter},  {"-5", kUp},    {"-5", kPgUp}, {"-0010", kEnter}, {"1.5", kEnter},
      {"1,5", kEnter}, {"A1", kEnter}, {"-", kEnter}, {"", kEnter},      {"+5", kEnter},
  };
  int n = 0;
  for (const Cas& k : cas) {
    const std::string code = "R" + std::to_string(++n);
    Field(code);
    Field(k.tape, k.touche);  // held on the order number
    Field("7");
    Field("MOT", kF1);
    RunEIB(code, "");
    EXPECT_EQ(Ordres(code), std::vector<std::string>{"7   "}) << k.tape << " " << k.touche;
  }
}

TEST_F(BankScreenTest, RegleEnregistreeModifieeSupprimee) {
  // A keyword of 60 characters keeps its first 40; the rule is saved under another bank than the
  // caller's, which gets that code back.
  const std::string mot(60, 'K');
  Field("BQ9");
  Field("5");
  scripted->Key(kEnter);  // the keyword given by the caller
  scripted->Type("O");    // its occurrences removed (a yes/no field ends with its letter)
  Enters(2);              // what follows kept; no nature
  Field("606100");        // the account, its name shown
  Field("CARBURANT");     // substitute label: saved
  const std::string rendu = RunEIB("BQ1", mot);
  EXPECT_EQ(rendu, "BQ9   ");
  auto r = Regle("BQ9", "5");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->NoEBQ, "5   ");
  EXPECT_EQ(r->MotsEIB, std::string(40, 'K'));
  EXPECT_EQ(r->SupMotsEIB, "O");
  EXPECT_EQ(r->SupSuiteMotsEIB, "N");
  EXPECT_EQ(Trim(r->NCEIB), "606100");
  EXPECT_EQ(Trim(r->LibSubEIB), "CARBURANT");
  EXPECT_TRUE(OnScreen("Enregistrement Précédent BQ9   5   "_cp));

  // Deleted with F6 and yes: the screen starts again with the caller's keyword.
  Field("BQ9");
  Field("5", kF6);
  scripted->Type("O");  // the yes/no question
  scripted->Key(kEnter);
  RunEIB("BQ9", "PROPOSE");
  EXPECT_FALSE(Regle("BQ9", "5").has_value());
  EXPECT_TRUE(OnScreen("PROPOSE"));
  EXPECT_EQ(Ordres("BQ9"), std::vector<std::string>{});
}

}  // namespace
}  // namespace ky::testing

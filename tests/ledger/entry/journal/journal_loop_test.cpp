// The movement loop and the driver on the in-memory screen: the column proposed next, the
// column "T", the repetition mode, the confirmation, the analytic distribution through its hook,
// and the modification and deletion of movements through theirs.
#include "ledger/entry/journal/journal_fixture.h"

namespace ky::testing {
namespace {

class EntryLoop : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    Journal("OD", "[1,T,2]", "");
    Colonne("OD", "1", true, "", "L");
    Colonne("OD", "T", true, "", "L");
    Colonne("OD", "2", true, "", "L");
  }
};

TEST_F(EntryLoop, NextColumnFollowsTheOrderAndSkipsTWhenAsked) {
  Field("OD");
  scripted->Key(kEnter);  // column 1
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // OK
  RunEntry();
  EXPECT_EQ(Etat().NOCOLM, " T");  // the entry is open: the column after 1

  // F12 in the column: T is not proposed any more. The open entry is taken back (said in a
  // message).
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  Field("OD");
  scripted->Key(kEnter);  // the message
  Field("1", kF12);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);
  RunEntry();
  EXPECT_EQ(Etat().NOCOLM, " 2");
}

// A column the journal does not have is asked again, saying which ones it has, with the column
// of before proposed; nothing typed after it is taken for the column.
TEST_F(EntryLoop, AnUnknownColumnSaysWhichTheJournalHas) {
  Journal("OD1", "[1]", "");
  Colonne("OD1", "1", true, "", "L");
  struct Cas {
    const char* journal;
    bool unique;  // one column: shown, not asked, until Up comes back to it
    const char* typed;
    const char* motif;
  };
  const Cas cas[] = {
      {"OD1", true, "BQ", "Colonne BQ Inconnue au Journal OD1 : 1 (F8 Choix) - Curseur"},
      {"OD", false, "9", "Colonne 9 Inconnue au Journal OD : 1, T, 2 (F8 Choix) - Curseur"},
      {"OD", false, "BQ", "Colonne BQ Inconnue au Journal OD : 1, T, 2 (F8 Choix) - Curseur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.typed);
    watching->watch = c.motif;
    watching->seen = false;
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
    Field(c.journal);
    if (c.unique) scripted->Key(kUp);  // from the account back to the column
    Field(c.typed);
    RunEntry();
    EXPECT_TRUE(watching->seen) << Screen();
    EXPECT_EQ(Etat().NOCOLM, " 1");
  }
}

TEST_F(EntryLoop, AfterTheLastColumnTheFirstComesBack) {
  Journal("BQ", "[1,2]", "");
  Colonne("BQ", "1", true, "", "L");
  Colonne("BQ", "2", true, "", "L");
  Field("BQ");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // column 2; date and piece carried
  Field("512000");        // date, label and piece carried
  Field("C");
  Field("40");
  scripted->Key(kEnter);
  RunEntry();
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 60);
  EXPECT_EQ(Etat().NOCOLM, " 1");
  EXPECT_EQ(Mouvements("BQ").size(), 2u);
}

TEST_F(EntryLoop, RepetitionModeIsShownUnderTheJournalAndEraseAgain) {
  Field("OD");
  watching->watch = "Mode Répétition"_cp;
  Field("1", kF11);
  scripted->Key(kUp);  // the account: back to the column
  Field("1", kF11);    // F11 again: the notice goes
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_FALSE(Etat().ModeRepet);
  EXPECT_EQ(RowOf("Mode Répétition"_cp), -1) << Screen();
}

TEST_F(EntryLoop, NoInTheConfirmationGoesBackToTheAmount) {
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  Field("N");  // OK: no
  watching->watch = "MONTANT  100.00";
  RunEntry();
  EXPECT_TRUE(Mouvements("OD").empty());
  EXPECT_TRUE(watching->seen) << Screen();
}

TEST_F(EntryLoop, AnAnalyticAccountIsPostedAsItsDistributionLines) {
  CgInterrupteurs().GestionAna = true;
  CgData& d = Data();
  Compte("607000");
  d.buf.CPTANA = "O";
  d.ModifieEnPlace(CgFile::Pc, Numero("607000"));
  int appels = 0;
  Hooks().RepartitionAna = [&](CgData&, const std::string& sens, double montant,
                               std::vector<LigneRepAna>& lignes, std::int16_t& tr) {
    if (++appels == 1) {
      tr = kUp;  // the grid left upwards: nothing posted, back to the amount
      return false;
    }
    lignes = {{std::string("\0\1", 2), sens, KyNbCh::FA(montant * 0.6, 2), std::nullopt},
              {std::string("\0\2", 2), sens, KyNbCh::FA(montant * 0.4, 2), std::nullopt},
              {std::string("\0\3", 2), sens, 0, std::nullopt}};
    return true;
  };
  Field("OD");
  scripted->Key(kEnter);
  Field("607000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // OK: the grid, left upwards
  scripted->Key(kEnter);  // the amount again
  scripted->Key(kEnter);  // OK: the grid distributes
  RunEntry();
  EXPECT_EQ(appels, 2);
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(CgPlace::CAIM.Of(m[0]), std::string("\0\1", 2));
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(60));
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[0]), KyNbCh::CNA(1, 2));
  EXPECT_EQ(CgPlace::CAIM.Of(m[1]), std::string("\0\2", 2));
  EXPECT_EQ(CgPlace::MTM.Of(m[1]), KyNbCh::MKD(40));
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[1]), KyNbCh::CNA(2, 2));
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 100);
  EXPECT_DOUBLE_EQ(Solde("607000"), 100);
}

TEST_F(EntryLoop, F6DeletesTheMovementsChosenAndTheEntryBalancesAgain) {
  Hooks().SelMvtSup = [&](CgData&, const std::string& ordre) {
    EXPECT_EQ(ordre, "1");
    return "[" + KyNbCh::FRedNb(1) + "]";
  };
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // posted: the entry is open
  scripted->Key(kF6);     // in the column
  scripted->Key(kUp);     // balanced again: the journal can be left
  scripted->Key(kUp);
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(Mouvements("OD").empty());
  EXPECT_DOUBLE_EQ(Solde("411000"), 0);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
}

TEST_F(EntryLoop, F5TakesAMovementBackAndPostsItAgainUnderItsNumber) {
  Hooks().ChoixMvt = [&](CgData& d, std::string& ordre) {
    RecordFileService().LireEnr(d.NF(CgFile::Ecrit), 1);
    ordre = "1";
    return true;
  };
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // posted
  scripted->Key(kF5);     // taken back
  watching->watch = "Mouvement en Modification : Validez-le avant de Quitter"_cp;
  scripted->Key(kUp);     // its entry balances without it, but it cannot be left
  scripted->Key(kEnter);  // its column
  Enters(5);  // account, date, label, piece as they were; the sense, asked in a modification
  Field("120");
  scripted->Key(kEnter);  // OK
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_NE(Screen().find("Ordre 1/1"), std::string::npos) << Screen();
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(CgPlace::ORDM.Of(m[0]), KyNbCh::CNA(1, 3));
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[0]), KyNbCh::CNA(1, 2));
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(120));
  EXPECT_DOUBLE_EQ(Solde("411000"), 120);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 120);
  EXPECT_FALSE(Etat().ModifMvt);
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

TEST_F(EntryLoop, AMovementTakenBackAndLeftUnconfirmedIsPostedAgainAsItWas) {
  Hooks().ChoixMvt = [&](CgData& d, std::string& ordre) {
    RecordFileService().LireEnr(d.NF(CgFile::Ecrit), 1);
    ordre = "1";
    return true;
  };
  Field("OD");
  scripted->Key(kEnter);
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // posted
  scripted->Key(kF5);     // taken back
  scripted->Key(kEnter);  // its column
  Enters(5);
  Field("999");  // changed, then the run is abandoned before the confirmation
  RunEntry();
  EXPECT_TRUE(scripted->ran_out);
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[0]), KyNbCh::CNA(1, 2));
  EXPECT_EQ(CgPlace::MTM.Of(m[0]), KyNbCh::MKD(100));
  EXPECT_DOUBLE_EQ(Solde("411000"), 100);
  EXPECT_FALSE(Etat().ModifMvt);
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// A run cut short inside an entry leaves its first movements posted and the entry unbalanced.
// The next run that opens the journal takes that entry back, says so, and shows its difference
// computed from its movements: the next movement goes into it, or F6 deletes its movements and
// the journal can then be left.
class EntryTakenBack : public EntryLoop {
 protected:
  // The first run: one movement of 100.00 on 411000, then the run ends (cut short).
  void Cut() {
    Field("OD");
    scripted->Key(kEnter);
    Field("411000");
    Field("15032024");
    Enters(2);
    Field("D");
    Field("100");
    scripted->Key(kEnter);  // OK: posted
    RunEntry();
    ASSERT_EQ(Mouvements("OD").size(), 1u) << Screen();
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
  }
  // The second run opens the journal: the message waits for a key.
  void Reopen() {
    watching->watch = "L'Ecriture 1 du Journal OD n'est pas Equilibr"_cp;
    Field("OD");
    scripted->Key(kEnter);  // the message read
  }
};

TEST_F(EntryTakenBack, TheNextMovementBalancesTheEntryCutShort) {
  ASSERT_NO_FATAL_FAILURE(Cut());
  Reopen();
  Field("2");
  Field("512000");  // date, label and piece carried from the entry
  Field("C");
  Field("100");
  scripted->Key(kEnter);  // OK
  scripted->Key(kUp);     // balanced: the journal can be left
  scripted->Key(kUp);
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 2u) << Screen();
  EXPECT_EQ(CgPlace::ORDM.Of(m[1]), KyNbCh::CNA(1, 3));  // in the entry cut short
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[1]), KyNbCh::CNA(2, 2));
  EXPECT_EQ(CgPlace::MTM.Of(m[1]), KyNbCh::MKD(100));
  EXPECT_DOUBLE_EQ(Solde("512000"), -100);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
}

TEST_F(EntryTakenBack, F6DeletesTheMovementsOfTheEntryCutShortAndTheJournalIsLeft) {
  ASSERT_NO_FATAL_FAILURE(Cut());
  Hooks().SelMvtSup = [&](CgData&, const std::string& ordre) {
    EXPECT_EQ(ordre, "1");  // the movements of the entry taken back are offered
    return "[" + KyNbCh::FRedNb(1) + "]";
  };
  Reopen();
  scripted->Key(kF6);  // in the column
  scripted->Key(kUp);  // balanced: the journal can be left
  scripted->Key(kUp);
  RunEntry();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(Mouvements("OD").empty());
  EXPECT_DOUBLE_EQ(Solde("411000"), 0);
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
}

TEST_F(EntryTakenBack, ABalancedJournalOpensANewEntryWithoutAWord) {
  ASSERT_NO_FATAL_FAILURE(Cut());
  Reopen();
  Field("2");
  Field("512000");
  Field("C");
  Field("100");
  scripted->Key(kEnter);  // OK: the entry balances
  RunEntry();
  Etat() = EtatSaisie{};
  VarMvt() = VariablesMvt{};
  watching->watch = "n'est pas Equilibr"_cp;
  watching->seen = false;
  Field("OD");
  Field("1");
  Field("411000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("10");
  scripted->Key(kEnter);
  RunEntry();
  EXPECT_FALSE(watching->seen) << Screen();
  const std::vector<std::string> m = Mouvements("OD");
  ASSERT_EQ(m.size(), 3u) << Screen();
  EXPECT_EQ(CgPlace::ORDM.Of(m[2]), KyNbCh::CNA(2, 3));
  EXPECT_EQ(CgPlace::NOMVTM.Of(m[2]), KyNbCh::CNA(1, 2));
}

}  // namespace
}  // namespace ky::testing

// The history transfer, the prior-year balances and the transfer of the result as the user runs
// them on the in-memory screen: periods and values typed (and refused), the listing printed on
// the PDF printer and read back, the transfer integrated through the integration's own screen;
// and the trial balance of the next year showing, as prior year, what the programs stored.
#include "ledger/balance/balance.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/journals/editions/editions_fixture.h"
#include "ledger/yearend/history/history.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class AnneeEcran : public EditionsTest {
 protected:
  void SetUp() override {
    EditionsTest::SetUp();
    Journal("OD", "[1]", "");
    Colonne("OD", "1", true, "", "D");
    kd.NbPageAvAttente() = 0;
    // Sales of 1,200.00 (tax 235.20) in March, a purchase of 500.00 in April, paid in May.
    Vente("15/03/2024", 1200, 235.2, "1");
    Ecriture("20/04/2024", "607000", "401000", 500);
    Ecriture("20/05/2024", "401000", "512000", 500);
    Ecriture("10/01/2025", "512000", "706000", 80);  // the next exercise
  }
  void Ecriture(const std::string& date, const std::string& debit, const std::string& credit,
                double montant) {
    std::string o = "0";
    Poste("OD", o, {"1", debit, date, "D", montant});
    Poste("OD", o, {"1", credit, date, "C", montant});
  }
  // Prior-year balance of an account: "C 150.00", "" when none.
  std::string An1(const std::string& n) {
    const std::optional<CgBuffers> c = Compte(n);
    if (!c) return "?";
    if (c->SENSAN1 == " ") return KyNbCh::Zero(KyNbCh::CVD(c->SOLDEAN1), 2) ? "" : "?";
    std::string t;
    KyNbCh::ChaiNum(KyNbCh::CVD(c->SOLDEAN1), 2, t);
    return c->SENSAN1 + " " + t;
  }
  void Lance(void (*programme)(CgData&)) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    programme(Data());
  }
};

TEST_F(AnneeEcran, TheHistoryAsksWholeMonthsThenStoresTheYearsBalances) {
  scripted->Key(kUp);  // leaves at once: nothing changes, nothing said
  Lance(CalHist);
  EXPECT_EQ(An1("411000"), "");
  EXPECT_TRUE(messages->shown.empty());
  Field("02012024");  // not the first of a month
  Field("01012024");
  Field("30122024");  // not the last of a month
  Field("31122024");
  watching->watch = "Flèche ou Page en Haut Retour au Menu"_cp;
  Lance(CalHist);
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(An1("411000"), "D 1435.20");
  EXPECT_EQ(An1("706000"), "C 1200.00");  // January 2025 left out
  EXPECT_EQ(An1("512000"), "C 500.00");
  EXPECT_EQ(An1("401000"), "");
  EXPECT_EQ(An1("4"), "D 1200.00");  // title accounts too
  // The end is said, with what was done and the next step of the closing.
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find(
                "Information|TRANSFERT EN HISTORIQUE DE L'ANNEE A CLOTURER|Historique du "
                "01/01/2024 au 31/12/2024 Calculé : "_cp),
            std::string::npos)
      << messages->shown[0];
  EXPECT_NE(messages->shown[0].find("Etape Suivante : Virement du Résultat (Raccourci VR)"_cp),
            std::string::npos);
}

TEST_F(AnneeEcran, PriorYearBalancesDeletedKeyedThenListed) {
  for (const char* c : {"401000", "411000"}) {
    const std::int32_t e = Numero(c);
    Compte(c);
    Data().buf.SENSAN1 = "D";
    Data().buf.SOLDEAN1 = KyNbCh::MKD(5);
    Data().ModifieEnPlace(CgFile::Pc, e);
  }
  // Deleted after "OUI" and F6.
  scripted->Type("O");
  scripted->Key(kF6);
  // 401000 proposed first: its usual sense is blank, so the sense is asked; an amount typed
  // negative goes to the other sense.
  scripted->Key(kEnter);
  Field("c");
  Field("-1200,50");
  // 411000 proposed next; its usual sense set: straight to the amount.
  scripted->Key(kEnter);
  Field("300");
  // Then up on the next account: the end question, and the listing on the PDF printer.
  scripted->Key(kUp);
  scripted->Type("O");
  SurImprimante();
  Compte("411000");
  Data().buf.SENSCPT = "D";
  Data().ModifieEnPlace(CgFile::Pc, Numero("411000"));
  watching->watch = "Enregistrement Précédent 401000     D 1200.50"_cp;
  Lance(RepAn1);
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(An1("401000"), "D 1200.50");
  EXPECT_EQ(An1("411000"), "D 300.00");
  const std::vector<std::string> lignes = PdfLines();
  const std::vector<std::string> attendu = {"EDITIONDELABALANCEAN-1", "401000COMPTE4010001200.50",
                                            "411000COMPTE411000300.00",
                                            "TOTALDELABALANCE1500.500.00", "SOLDE1500.50"};
  EXPECT_EQ(EnOrdre(lignes, attendu), attendu) << ::testing::PrintToString(lignes);
}

TEST_F(AnneeEcran, WithoutBothConfirmationsNothingIsDeleted) {
  const std::int32_t e = Numero("411000");
  Compte("411000");
  Data().buf.SENSAN1 = "C";
  Data().buf.SOLDEAN1 = KyNbCh::MKD(7);
  Data().ModifieEnPlace(CgFile::Pc, e);
  for (int essai = 0; essai < 2; ++essai) {
    if (essai == 0) {
      scripted->Key(kEnter);  // "NON" kept
    } else {
      scripted->Type("O");
      scripted->Key(kEnter);  // Enter, not F6, on the confirmation
    }
    scripted->Key(kUp);   // the entry left at once
    scripted->Type("N");  // no listing
    Lance(RepAn1);
    EXPECT_EQ(An1("411000"), "C 7.00") << essai;
  }
}

TEST_F(AnneeEcran, TheResultIsTransferredAndIntegrated) {
  Comptes().Account("120", false);
  Journal("XX", "[2]", "");
  Enters(4);  // the period and the roots as proposed
  Field("");  // a blank result account becomes 120
  scripted->Key(kEnter);
  Field("XX");  // no column 1: asked again
  Field("OD");
  scripted->Key(kEnter);  // the integration: the company's own buffer
  scripted->Key(kEnter);  // its result read
  watching->watch = "Colonne 1 Inconnue";
  Lance(ViRes);
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  // The management accounts at zero for 2024 (January 2025 left as it was), the result on 120.
  EXPECT_EQ(Solde("607000"), 0);
  EXPECT_EQ(Solde("706000"), -80);
  EXPECT_EQ(Solde("120"), -700);
  EXPECT_EQ(VerifieEcritures(Data(), false).fault, "");
  EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
}

// The transfer's roots and result account refused say why on the caret line.
TEST_F(AnneeEcran, TheTransfersRefusalsSayWhy) {
  Comptes().Account("120", false);
  Comptes().Account("12", true);
  const struct {
    std::vector<std::string> champs;  // after the period, each ended by Enter ("" keeps it)
    const char* motif;
  } cas[] = {
      {{"99"}, "Racine de Début 99 Inconnue au Plan Comptable"},
      {{"7", "6"}, "Racine de Fin Incorrecte : Égale ou Après la Racine de Début 7"},
      {{"", "", "12"}, "Compte 12 : Compte de Titre, un Compte Mouvementable Attendu"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = Utf8ToCp1252(c.motif) + " - Curseur";
    watching->seen = false;
    Enters(2);  // the period
    for (const std::string& v : c.champs) {
      if (v.empty()) {
        scripted->Key(kEnter);
      } else {
        Field(v);
      }
    }
    Lance(ViRes);
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_EQ(Solde("120"), 0);
}

// What the history and the prior-year balances stored is what the next year's trial balance
// and the prior-year listing show.
TEST_F(AnneeEcran, TheNextYearsTrialBalanceShowsWhatWasStored) {
  Enters(2);
  Lance(CalHist);
  scripted->Key(kEnter);  // no deletion
  scripted->Key(kUp);     // no entry
  scripted->Type("O");
  SurImprimante();
  Lance(RepAn1);
  const std::vector<std::string> liste = PdfLines();
  OptionsBalance o;
  o.DATD = "01/01/2025";
  o.DATF = "31/12/2025";
  o.BC = true;
  o.LNT = 0;
  o.bornes = SelectionBornes(Data(), {LigneBornage{"1", "7", "C"}}, OptionsBornes{false, true});
  int comptes = 0;
  EditionBalance(Data(), o, [&](const OperationBalance& op) {
    if (op.genre != OperationBalance::Genre::Ligne || op.numero.empty() || op.titre) return true;
    const std::string n(KyNbCh::FRD(op.numero));
    std::string an1;
    for (const char* col : {"SDA", "SCA"}) {
      if (const CelluleBalance* c = op.Cellule(col)) {
        KyNbCh::ChaiNum(c->montant, 2, an1);
        an1 = std::string(col == std::string("SDA") ? "D " : "C ") + an1;
      }
    }
    EXPECT_EQ(an1, An1(n)) << n;
    if (!an1.empty()) {
      ++comptes;
      EXPECT_LT(FindPrefix(liste, n + "COMPTE" + n + an1.substr(2)), liste.size()) << n;
    }
    return true;
  });
  EXPECT_EQ(comptes, 5);  // 411000, 445710, 512000, 607000, 706000
  // Debit and credit balances equal: no "SOLDE" line under the total.
  EXPECT_LT(FindPrefix(liste, "TOTALDELABALANCE1935.201935.20"), liste.size());
  EXPECT_EQ(FindPrefix(liste, "SOLDE"), liste.size());
}

TEST_F(AnneeEcran, ThePriorYearListingInTheScreenPreview) {
  Enters(2);
  Lance(CalHist);
  preview::InstallScreenPreview();
  scripted->Key(kEnter);  // no deletion
  scripted->Key(kUp);     // no entry
  scripted->Type("O");
  edition::DiscardModeDialog();
  scripted->Key(kEnter);  // the screen
  edition_screen->leave_on = "TOTAL DE LA BALANCE";
  Lance(RepAn1);
  ASSERT_TRUE(edition_screen->left) << Dump();
  const std::string& rows = edition_screen->shown;
  for (const char* t : {"EDITION DE LA BALANCE AN-1", "411000", "1 435.20", "706000"}) {
    EXPECT_NE(rows.find(t), std::string::npos) << t << "\n" << rows;
  }
}

}  // namespace
}  // namespace ky::testing

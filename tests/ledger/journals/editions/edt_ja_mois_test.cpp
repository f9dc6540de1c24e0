// The listing of one journal (by month or by range of entries) and the journal editions: the
// lines of a report printed on the PDF pseudo-printer and read back, the months offered, the
// copy into the interface buffer, and the listing shown in the screen preview.
#include "ledger/journals/editions/editions_fixture.h"

namespace ky::testing {
namespace {

class EdtJaMoisTest : public EditionsTest {
 protected:
  std::vector<std::string> Liste(const std::string& mode, const std::string& debut,
                                 const std::string& fin = "", bool ventilation = false,
                                 bool colonne = false, bool regroupe = false) {
    return Imprime([&] {
      Courant("VT");
      std::string m = mode;
      EdtJaMois(Data(), "Journal VT", m, debut, fin, regroupe, ventilation, colonne);
      if (mode == "I") {
        EXPECT_EQ(m, "O");
      }
    });
  }
};

TEST_F(EdtJaMoisTest, EntryHeaderThenItsMovements) {
  std::string o = "0";
  Poste("VT", o,
        {"1", "411000", "05/03/2024", "D", 120, "[Facture 12,Client Dupont]", "P12", "BL7"});
  Poste("VT", o, {"2", "706000", "05/03/2024", "C", 100, "[Ventes]", "P12"});
  Poste("VT", o, {"3", "445710", "06/03/2024", "C", 20, "[TVA]", "P13", "", "AV"});
  o = "0";
  Poste("VT", o, {"1", "411000", "07/03/2024", "D", 50, "[]"});
  Poste("VT", o, {"2", "706000", "07/03/2024", "C", 50, "[]"});
  const auto lines = Liste("D", "03/2024");
  const std::vector<std::string> attendu = {
      "JournalVT",
      "CompteDate/AnaOrdreDoc/PièceLIBELLEDEL'ECRITUREEch/ValMouvement"_cp,
      "DEBITCREDIT",
      "05/03/241FA",
      // Two label lines, two pieces; the nature shown by the header is not repeated.
      "4110001P12Facture12120.00",
      "BL7ClientDupont",
      // The same piece 1 is not shown again.
      "7060002Ventes100.00",
      // Another date, another nature: the nature first, the piece on the next line.
      "44571006/03/243AVTVA20.00",
      "P13",
      "07/03/242FA",
      "411000150.00",
      "706000250.00",
      "CUMULS170.00170.00",
  };
  const std::size_t debut = Find(lines, "JournalVT");
  ASSERT_LT(debut + attendu.size(), lines.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(debut),
                                     lines.begin() + static_cast<std::ptrdiff_t>(debut) +
                                         static_cast<std::ptrdiff_t>(attendu.size())),
            attendu)
      << ::testing::PrintToString(lines);
}

// Analytic lines of one account, date and column: each shows its code under the entry's date, or
// merged into one line ("S" when the codes differ) with the regrouping.
TEST_F(EdtJaMoisTest, AnalyticCodesAndTheirRegrouping) {
  CgData& d = Data();
  const std::string internes[] = {std::string("\0\x01", 2), std::string("\0\x02", 2)};
  const char* const codes[] = {"MKTG", "VENTE"};
  for (int i = 0; i < 2; ++i) {
    d.Blank(CgFile::Anal);
    d.buf.CACG = Fit(codes[i], 30);
    d.buf.NACG = Fit(std::string("Code ") + codes[i], 40);
    d.buf.CAICG = internes[i];
    d.buf.CAREG = "N";
    d.buf.CAM = "N";
    d.Cree(CgFile::Anal);
  }
  std::string o = "0";
  Poste("VT", o, {"1", "411000", "05/03/2024", "D", 100, "[Ligne 1]", "", "", "FA", internes[0]});
  Poste("VT", o, {"1", "411000", "05/03/2024", "D", 50, "[Ligne 2]", "", "", "FA", internes[1]});
  Poste("VT", o, {"1", "411000", "05/03/2024", "C", 30, "[Ligne 3]", "", "", "FA", internes[0]});
  Poste("VT", o, {"2", "706000", "05/03/2024", "C", 120, "[Ventes]"});
  const auto detail = Liste("D", "03/2024");
  EXPECT_EQ(
      EnOrdre(detail, {"05/03/241FA", "411000MKTG1Ligne1100.00", "411000VENTE2Ligne250.00",
                       "411000MKTG3Ligne330.00", "7060004Ventes120.00"}),
      (std::vector<std::string>{"05/03/241FA", "411000MKTG1Ligne1100.00", "411000VENTE2Ligne250.00",
                                "411000MKTG3Ligne330.00", "7060004Ventes120.00"}))
      << ::testing::PrintToString(detail);
  const auto groupe = Liste("D", "03/2024", "", true, false, true);
  const std::vector<std::string> attendu = {"05/03/241FA", "411000S3Ligne3150.0030.00",
                                            "7060004Ventes120.00", "CUMULS150.00150.00",
                                            "1411000COMPTE411000150.0030.00D120.00"};
  EXPECT_EQ(EnOrdre(groupe, attendu), attendu) << ::testing::PrintToString(groupe);
}

TEST_F(EdtJaMoisTest, MonthStopsAtTheNextMonthAndTheNextJournal) {
  Journal("VU", "[1]", "FA");
  Colonne("VU", "1", true, "", "D");
  Vente("29/02/2024", 10, 2, "A");
  Vente("01/03/2024", 100, 20, "B");
  Vente("31/03/2024", 200, 40, "C");
  Vente("01/04/2024", 300, 60, "D");
  std::string o = "0";
  Poste("VU", o, {"1", "411000", "15/03/2024", "D", 999, "[Autre journal]"});
  const auto lines = Liste("D", "03/2024");
  EXPECT_EQ(Count(lines, "CUMULS360.00360.00"), 1u) << ::testing::PrintToString(lines);
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("FactureA"), std::string::npos) << l;
    EXPECT_EQ(l.find("FactureD"), std::string::npos) << l;
    EXPECT_EQ(l.find("999"), std::string::npos) << l;
  }
  // A month without movement prints nothing at all: no report line, not even the title.
  const auto vide = Liste("D", "06/2024");
  EXPECT_EQ(Find(vide, "JournalVT"), vide.size());
}

TEST_F(EdtJaMoisTest, RangeOfEntriesFromTheFirstOneThatExists) {
  for (int i = 1; i <= 15; ++i) Vente("10/03/2024", i, 0.5, std::to_string(i));
  // Entry 12 deleted: the range 12..14 still lists 13 and 14.
  std::string list;
  KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Ecrno), Fit("VT", 6) + PackOrdMvt(12, 3), list,
                          false);
  BracketListService bl;
  while (bl.NbListe(list) > 0) {
    Data().Lire(CgFile::Ecrit, std::stoi(bl.PreList(list)));
    SupEcr(Data());
  }
  const auto lines = Liste("O", "12", "14");
  EXPECT_EQ(Find(lines, "10/03/2412FA"), lines.size());
  EXPECT_LT(Find(lines, "10/03/2413FA"), lines.size()) << ::testing::PrintToString(lines);
  EXPECT_LT(Find(lines, "10/03/2414FA"), lines.size());
  EXPECT_EQ(Find(lines, "10/03/2415FA"), lines.size());
  EXPECT_EQ(Count(lines, "CUMULS28.0028.00"), 1u) << ::testing::PrintToString(lines);
  // A range of no entry: the heading, the frame and zero totals.
  const auto rien = Liste("O", "40", "50");
  EXPECT_LT(Find(rien, "JournalVT"), rien.size());
  EXPECT_LT(FindPrefix(rien, "CUMULS"), rien.size());
}

TEST_F(EdtJaMoisTest, ColumnOptionAndBreakdownByColumn) {
  Vente("05/03/2024", 100, 19.6, "1");
  Vente("06/03/2024", 50, 9.8, "2");
  const auto lines = Liste("D", "03/2024", "", true, true);
  EXPECT_LT(FindPrefix(lines, "CompteDate/AnaOrdColDoc/Pièce"_cp), lines.size())
      << ::testing::PrintToString(lines);
  // The column beside the movement number: " 1", a blank, then 1 right-justified on 5.
  EXPECT_LT(Find(lines, "411000111Facture1119.60"), lines.size())
      << ::testing::PrintToString(lines);
  ASSERT_LT(FindPrefix(lines, "Ventilation"), lines.size()) << ::testing::PrintToString(lines);
  const std::size_t v = FindPrefix(lines, "VentilationdesComptesParColonneduJournalVT");
  ASSERT_LT(v, lines.size()) << ::testing::PrintToString(lines);
  const std::vector<std::string> attendu = {
      "1411000COMPTE411000179.40D179.40",
      // The free column's sub-total: its name, its totals and its balance.
      "1TOTALCLIENTS179.400.00D179.40",
      // Fixed columns: no sub-total.
      "2706000COMPTE706000150.00C150.00",
      "3445710COMPTE44571029.40C29.40",
      // Balanced: no sense letter.
      "CUMULS179.40179.400.00",
  };
  EXPECT_EQ(
      EnOrdre(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(v), lines.end()),
              attendu),
      attendu)
      << ::testing::PrintToString(lines);
}

TEST_F(EdtJaMoisTest, CopyModeWritesEveryMovementButZeroAmounts) {
  Vente("05/03/2024", 100, 20, "1");
  std::string o = "0";
  Poste("VT", o, {"1", "411000", "06/03/2024", "D", 0, "[Rien]"});
  ASSERT_TRUE(OuvTampCG());
  Liste("I", "1", "2");
  CloTampCG();
  // Three movements and the end record; the movement of zero is not written.
  EXPECT_EQ(CompteurTampCG(), 4);
  std::ifstream in(CheminTampCG(), std::ios::binary);
  const std::string tampon((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(tampon.find("411000"), std::string::npos);
  EXPECT_NE(tampon.find("Facture 1"), std::string::npos);
  EXPECT_EQ(tampon.find("Rien"), std::string::npos);
}

TEST_F(EdtJaMoisTest, AccountBufferGivenBack) {
  Vente("05/03/2024", 100, 20, "1");
  ASSERT_TRUE(Compte("512000"));  // the record in hand before the listing
  const std::string avant = Data().buf.NCPC;
  Liste("D", "03/2024", "", true);
  EXPECT_EQ(Data().buf.NCPC, avant);
}

// A month of 1,000 sales entries asked on the printer and on the screen: every entry's header and
// lines in the PDF document, the totals equal to what was posted, on several pages; then the
// same report browsed in the screen preview.
TEST_F(EdtJaMoisTest, ThousandEntriesOfAMonthOnThePdfPrinterAndTheScreen) {
  preview::InstallScreenPreview();
  double ttc = 0, ht = 0, tva = 0;
  for (int i = 1; i <= 1000; ++i) {
    const double h = 10 + (i % 97) + (i % 7) * 0.01;
    const double t = KyNbCh::FA(h * 0.2, 2);
    Vente(KyNbCh::FZeroDev(1 + i % 28, 2) + "/03/2024", h, t, std::to_string(i));
    ttc = KyNbCh::FA(ttc + KyNbCh::FA(h + t, 2), 2);
    ht = KyNbCh::FA(ht + h, 2);
    tva = KyNbCh::FA(tva + t, 2);
  }
  std::vector<std::string> lines;
  selections = {"[1]", "[1]"};
  Enters(3);  // the options as proposed: the breakdown, no column, no cover page
  edition::DiscardModeDialog();
  scripted->Type("I");  // the printer besides the screen
  scripted->Key(kEnter);
  edition_screen->leave_on = "Journal VT : VENTES - Mois MARS 2024";
  // The first page shows in the frame while the others are computed: it is read there, and the
  // browsing at the end is left by the end of the script.
  EditJa(Data());
  ASSERT_TRUE(edition_screen->left) << Dump();
  EXPECT_NE(edition_screen->shown.find("01/03/24"), std::string::npos) << edition_screen->shown;
  EXPECT_NE(edition_screen->shown.find("411000"), std::string::npos) << edition_screen->shown;
  lines = PdfLines();
  ASSERT_GT(lines.size(), 4000u);
  EXPECT_EQ(Count(lines, "JournalVT:VENTES-MoisMARS2024"), 1u);
  std::size_t entetes = 0;
  for (const std::string& l : lines) {
    if (l.rfind("CompteDate/AnaOrdre", 0) == 0) ++entetes;
  }
  EXPECT_GT(entetes, 30u);  // the frame's header again on every page
  std::size_t ecritures = 0;
  for (int i = 1; i <= 1000; ++i) {
    if (FindPrefix(lines, KyNbCh::FZeroDev(1 + i % 28, 2) + "/03/24" + std::to_string(i) + "FA") <
        lines.size()) {
      ++ecritures;
    }
  }
  EXPECT_EQ(ecritures, 1000u);
  // The listing's totals, then the breakdown's with its balance at zero.
  const std::string cumuls = "CUMULS" + KyNbCh::ChaineNb(ttc, 2) + KyNbCh::ChaineNb(ttc, 2);
  EXPECT_EQ(Count(lines, cumuls), 1u) << cumuls;
  EXPECT_EQ(Count(lines, cumuls + "0.00"), 1u) << cumuls;
  EXPECT_LT(
      Find(lines, "1TOTALCLIENTS" + KyNbCh::ChaineNb(ttc, 2) + "0.00D" + KyNbCh::ChaineNb(ttc, 2)),
      lines.size());
  EXPECT_LT(
      Find(lines, "2706000COMPTE706000" + KyNbCh::ChaineNb(ht, 2) + "C" + KyNbCh::ChaineNb(ht, 2)),
      lines.size())
      << KyNbCh::ChaineNb(ht, 2);
  EXPECT_GT(pages, 30);
}

TEST_F(EdtJaMoisTest, ShownInTheScreenPreview) {
  preview::InstallScreenPreview();
  Vente("05/03/2024", 100, 20, "1");
  scripted->Key(kEnter);  // the dialog: the screen
  edition_screen->leave_on = "CUMULS";
  KyImp imp;
  imp.OuvEdt("ESSAI", {.NumPage = true});
  Courant("VT");
  std::string m = "D";
  EdtJaMois(Data(), "Journal VT", m, "03/2024", "", false, false, false);
  imp.EdtFin(false);
  ASSERT_TRUE(edition_screen->left) << Dump();
  const std::string& rows = edition_screen->shown;
  EXPECT_NE(rows.find("Journal VT"), std::string::npos) << rows;
  EXPECT_NE(rows.find("411000"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Facture 1"), std::string::npos) << rows;
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
}

// ---- Journal editions ---------------------------------------------------------------------------

TEST_F(EdtJaMoisTest, MonthsOfferedOnceInCalendarOrder) {
  Journal("A", "[1]", "FA");
  Colonne("A", "1", true, "", "D");
  Journal("B", "[1]", "FA");
  Colonne("B", "1", true, "", "D");
  Journal("C", "[1]", "FA");  // never moved
  std::string o = "0";
  Poste("A", o, {"1", "411000", "10/01/2024", "D", 1});
  o = "0";
  Poste("A", o, {"1", "411000", "10/03/2024", "D", 1});
  o = "0";
  Poste("B", o, {"1", "411000", "10/02/2024", "D", 1});
  o = "0";
  Poste("B", o, {"1", "411000", "10/11/2023", "D", 1});
  std::string enrs, codes;
  selections = {"[1,2]"};
  SelJa(Data(), enrs, codes);
  ASSERT_EQ(shown_lists.size(), 1u);
  // Only the journals holding movements (VT has none): A and B.
  EXPECT_EQ(shown_lists[0],
            "Sélection des Journaux Auxiliaires [[G,6,Code],[G,40,Nom du Journal]] "_cp
            "[[A     ,JOURNAL A                               ],"
            "[B     ,JOURNAL B                               ]]");
  EXPECT_EQ(codes, "[A     ,B     ]");
  BracketListService bl;
  std::vector<std::int32_t> js;
  for (std::string l = enrs; bl.NbListe(l) > 0;) js.push_back(std::stoi(bl.PreList(l)));
  EXPECT_EQ(MoisJournaux(Data(), js),
            (std::vector<std::string>{"11/2023", "01/2024", "02/2024", "03/2024"}));
  EXPECT_EQ(TitreJournalMois(Fit("VT", 6), Fit("VENTES", 40), "03/2024"),
            "Journal VT : VENTES - Mois MARS 2024");
}

TEST_F(EdtJaMoisTest, EditionsOfTwoMonthsAndACoverPage) {
  Vente("05/01/2024", 100, 20, "1");
  Vente("05/03/2024", 200, 40, "2");
  selections = {"[1]", "[1,2]"};
  // Options: analytics off, so the breakdown first: no; column: no; cover page: yes.
  Reponse("N");
  Reponse("N");
  Reponse("O");
  SurImprimante();
  EditJa(Data());
  EXPECT_FALSE(scripted->ran_out);
  const auto lines = PdfLines();
  EXPECT_EQ(messages->shown.size(), 1u) << ::testing::PrintToString(messages->shown) << Dump();
  ASSERT_EQ(shown_lists.size(), 2u);
  EXPECT_EQ(shown_lists[1],
            "SELECTION DES MOIS A EDITER [[G,7,Mois/Année]] [[01/2024],[03/2024]]"_cp);
  const std::size_t garde = FindPrefix(lines, "EditionJournauxAuxiliaires");
  const std::size_t janvier = Find(lines, "JournalVT:VENTES-MoisJANVIER2024");
  const std::size_t mars = Find(lines, "JournalVT:VENTES-MoisMARS2024");
  EXPECT_LT(garde, janvier) << ::testing::PrintToString(lines);
  EXPECT_LT(janvier, mars);
  EXPECT_LT(mars, lines.size());
  EXPECT_EQ(FindPrefix(lines, "Ventilation"), lines.size());
}

TEST_F(EdtJaMoisTest, NothingChosenOpensNoReport) {
  Vente("05/01/2024", 100, 20, "1");
  selections = {"[]"};
  EditJa(Data());
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  EXPECT_TRUE(messages->shown.empty());
}

}  // namespace
}  // namespace ky::testing

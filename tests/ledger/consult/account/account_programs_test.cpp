// The account consultation and the general ledger end to end on the in-memory screen: options
// typed, the report printed to PDF (read back) or the movements written to Comptes.csv. The
// general ledger of a generated company lists, for every account, the debit, credit and balance
// its kept totals hold.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "ledger/consult/account/account_fixture.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"

namespace ky::testing {
namespace {

// The lines, one a line.
std::string Joint(const std::vector<std::string>& lines) {
  std::string r;
  for (const std::string& l : lines) r += l + "\n";
  return r;
}

class ConsultationTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    NouveauCpt("411DUP", false, "O");
    NouveauCpt("706", false, "N");
    Poste("411DUP", "05/02/2024", "D", 1500.5, "[Facture 12]");
    Poste("706", "05/02/2024", "C", 1500.5, "[Facture 12]");
    Poste("411DUP", "20/03/2024", "C", 300, "[Reglement]");
  }
  std::string Run(std::string compte) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    ConsCpt(Data(), compte);
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
    EXPECT_FALSE(scripted->ran_out) << Dump();
    return compte;
  }
};

TEST_F(ConsultationTest, AccountGivenIsListedThenTheCommentThenAnEmptyAccountEnds) {
  scripted->Key(kEnter);  // the account given
  scripted->Key(kF1Key);  // LET: every default
  scripted->Type("IE");   // the PDF pseudo-printer only
  scripted->Key(kEnter);
  reacting->When("Voulez Vous Créer un Commentaire"_cp, [this] { scripted->Type("O"); });
  reacting->When("CREATION DE COMMENTAIRES COMPTE 411DUP", [this] {
    scripted->Type("Bon client");
    scripted->Key(kF1Key);  // the comment saved
  });
  // Second pass: the account field is empty, Enter ends.
  reacting->When("NO OU NOM DU COMPTE", [this] { scripted->Key(kEnter); });
  EXPECT_EQ(Run("411DUP"), "");
  EXPECT_TRUE(reacting->reactions.empty());
  const std::vector<std::string> lines = Pdf();
  const std::string all = ::testing::PrintToString(lines);
  const std::vector<std::string> attendu = {
      "Compte411DUPCOMPTE411DUP",
      "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchLetMouvementSolde",
      "DEBITCREDITSSOLDE",
      "05/02/24VT1-1Facture121500.50D1500.50",
      "20/03/24VT3-1Reglement300.00D1200.50",
      "CUMULS1500.50300.00D1200.50",
  };
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_NE(debut, lines.end()) << all;
  ASSERT_GE(lines.end() - debut, static_cast<long>(attendu.size())) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(attendu.size())), attendu)
      << all;
  bool trouve = false;
  KyBa().LectCle(Data().NBa(CgIndex::Compc), Fit("411DUP", 10), Data().NF(CgFile::Compc), trouve);
  ASSERT_TRUE(trouve);
  EXPECT_EQ(Data().buf.TEXTECOMPC.substr(0, 11), "Bon client\n");
}

// After a closing: an account moved only in the closed year is listed with its history's months
// and their totals, not refused.
TEST_F(ConsultationTest, AccountWithOnlyHistoryIsListedFromTheHistory) {
  NouveauCpt("445", false, "N");
  const struct {
    const char* mois;
    double debit, credit;
  } historique[] = {{"03", 250, 0}, {"11", 0, 100.5}};
  for (const auto& h : historique) {
    CgData& d = Data();
    d.Blank(CgFile::Pch);
    d.buf.NCPCM = Fit("445", 10);
    d.buf.CAIPCM = "  ";
    d.buf.ANNEEPCM = "2023";
    d.buf.MOISPCM = h.mois;
    d.buf.DEBITPCM = KyNbCh::MKD(h.debit);
    d.buf.CREDITPCM = KyNbCh::MKD(h.credit);
    d.Cree(CgFile::Pch);
  }
  scripted->Key(kEnter);  // the account given: taken, the history proposed
  scripted->Key(kF1Key);  // every default
  scripted->Type("IE");   // the PDF pseudo-printer only
  scripted->Key(kEnter);
  reacting->When("Voulez Vous Créer un Commentaire"_cp, [this] { scripted->Type("N"); });
  reacting->When("NO OU NOM DU COMPTE", [this] { scripted->Key(kEnter); });
  EXPECT_EQ(Run("445"), "");
  const std::string all = Joint(Pdf());
  EXPECT_NE(all.find("Compte445COMPTE445"), std::string::npos) << all;
  EXPECT_NE(all.find("250.00"), std::string::npos) << all;
  EXPECT_NE(all.find("100.50"), std::string::npos) << all;
  EXPECT_NE(all.find("149.50"), std::string::npos) << all;
}

// An account the chart does not hold is asked again, saying so; an empty one then ends.
TEST_F(ConsultationTest, AnUnknownAccountSaysWhy) {
  watching->watch = "Compte 999999 Inconnu au Plan Comptable (F7 Choix par Racine) - Curseur";
  Field("999999");
  Field("");
  EXPECT_EQ(Run(""), "");
  EXPECT_TRUE(watching->seen) << Dump();
}

TEST_F(ConsultationTest, SpreadsheetWritesTheAccountWithoutReportNorCommentQuestion) {
  scripted->Key(kEnter);
  Enters(1);              // LET: no (ELetr, MENS and the history passed over)
  Enters(2);              // DATD, DATF: its movements
  Enters(3);              // SOLDANT, SOLDEPROG, EPIECE
  scripted->Type("O");    // SortExcel
  scripted->Key(kUpKey);  // second pass: up arrow on the account leaves
  EXPECT_EQ(Run("411DUP"), "");
  EXPECT_TRUE(KyEdition::LastDocument().empty());
  EXPECT_EQ(Lire(CheminComptes()),
            "No Cpt;Nom Cpt;Date;Jal;Ordre;Ana/Ech;Let;Mvt Debit;Mvt Crédit;Sens Solde;"_cp
            "Solde;Libellés Ecriture\r\n"_cp
            "411DUP;COMPTE 411DUP;05/02/2024;VT; 1-1;;;       1 500,50;;D;       1 500,50;"
            "Facture 12\r\n"
            "411DUP;COMPTE 411DUP;20/03/2024;VT; 3-1;;;;         300,00;D;       1 200,50;"
            "Reglement\r\n");
  EXPECT_FALSE(MemEdtCpt().Excel);
}

TEST_F(ConsultationTest, EdtTotalGLPutsTheSenseInPlaceOfTheFirstBlank) {
  const std::vector<std::tuple<double, double, std::string>> cas = {
      {1500.5, 300, "D       1 200.50"},
      {300, 1500.5, "C       1 200.50"},
      {10, 10, "            0.00"},
  };
  for (const auto& [d, c, texte] : cas) EXPECT_EQ(TexteSoldeGL(d, c), texte) << d << " " << c;
}

// A generated company: title accounts over three levels, letterable and plain accounts, every
// movement posted through the posting service.
class GeneralLedgerTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    for (const char* t : {"4", "41", "411", "6", "60", "7", "70"}) NouveauCpt(t, true);
    comptes = {"401100", "401200", "411001", "411002", "411003",
               "512000", "601000", "602000", "706000", "707000"};
    for (const std::string& c : comptes)
      NouveauCpt(c, false, c.compare(0, 2, "41") == 0 ? "O" : "N");
    NouveauCpt("999000", false, "N");  // never moved
    std::mt19937 alea(20240);
    std::uniform_int_distribution<int> cpt(0, static_cast<int>(comptes.size()) - 1);
    std::uniform_int_distribution<int> cents(1, 500000), jour(1, 28), mois(1, 12);
    for (int i = 0; i < 70; ++i) {
      const std::string a = comptes[static_cast<std::size_t>(cpt(alea))];
      std::string b = comptes[static_cast<std::size_t>(cpt(alea))];
      if (b == a) b = "512000";
      if (b == a) b = "601000";
      char date[11];
      std::snprintf(date, sizeof date, "%02d/%02d/2024", jour(alea), mois(alea));
      const double mt = cents(alea) / 100.0;
      Poste(a, date, "D", mt, "[Piece " + std::to_string(i) + "]");
      Poste(b, date, "C", mt, "[Piece " + std::to_string(i) + "]");
    }
  }
  std::string Tout() {
    return SelectionBornes(Data(), {LigneBornage{"0", "9", "C"}}, OptionsBornes{true, false});
  }
  OptionsEdtCpt Options() {
    OptionsEdtCpt o;
    o.LET = true;
    o.DATD = "01/01/2024";
    o.DATF = "31/12/2024";
    o.SOLDANT = o.SOLDEPROG = true;
    o.EDTCOMPC = false;
    return o;
  }
  std::vector<std::string> comptes;
};

TEST_F(GeneralLedgerTest, EveryAccountListedWithItsKeptTotalsInPdf) {
  // The kept totals agree with the movements to begin with.
  ASSERT_EQ(VerifieEcritures(Data(), false).fault, "");
  ASSERT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  const TotauxGL t = EdtGLListe(Data(), s, Options(), Tout(), false, false);
  imp.CloEdt(false);
  const std::vector<std::string> lines = Pdf();
  const std::string all = Joint(lines);
  double debit = 0, credit = 0;
  for (const std::string& c : comptes) {
    const CgBuffers b = Lit(c);
    const double td = KyNbCh::CVD(b.TOTDPC), tc = KyNbCh::CVD(b.TOTCPC);
    debit = KyNbCh::FA(debit + td, 2);
    credit = KyNbCh::FA(credit + tc, 2);
    const double solde = KyNbCh::FA(td - tc, 2);
    EXPECT_EQ(KyNbCh::CVD(b.SOLDEPC), solde) << c;
    const auto tete = std::find(lines.begin(), lines.end(), "Compte" + c + "COMPTE" + c);
    ASSERT_NE(tete, lines.end()) << c << all;
    const auto cumuls = std::find_if(
        tete, lines.end(), [](const std::string& l) { return l.compare(0, 6, "CUMULS") == 0; });
    ASSERT_NE(cumuls, lines.end()) << c;
    EXPECT_EQ(*cumuls, "CUMULS" + Nb(td) + Nb(tc) + (solde == 0 ? "" : SensMt(solde)) + Nb(solde))
        << c;
  }
  // No title account, no account never moved.
  EXPECT_EQ(all.find("\nTitre"), std::string::npos) << all;
  EXPECT_EQ(all.find("999000"), std::string::npos);
  // The range and the whole ledger: every debit equals every credit.
  ASSERT_EQ(t.tranches.size(), 1u);
  EXPECT_EQ(t.tranches[0].debit, debit);
  EXPECT_EQ(t.tranches[0].credit, credit);
  EXPECT_EQ(t.debit, debit);
  EXPECT_EQ(debit, credit);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Comptesde0à9"_cp + Nb(debit) + Nb(credit) + "0.00"),
      lines.end())
      << all;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TOTALGENERAL" + Nb(debit) + Nb(credit) + "0.00"),
            lines.end())
      << all;
  EXPECT_NE(all.find("GrandLivredesComptesDU01/01/2024AU31/12/2024"), std::string::npos);
  EXPECT_NE(all.find("Editionde0à9-ORDRENOSDECOMPTES"_cp), std::string::npos) << all;
}

TEST_F(GeneralLedgerTest, TitlesOnlyRangeAddsEachTopTitleOnce) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  OptionsEdtCpt o = Options();
  const std::string titres =
      SelectionBornes(Data(), {LigneBornage{"4", "4", "T"}}, OptionsBornes{true, false});
  const TotauxGL t = EdtGLListe(Data(), s, o, titres, false, false);
  imp.CloEdt(false);
  // 4, 41 and 411 are listed; only 4 is added (the others lie under it).
  const CgBuffers b = Lit("4");
  ASSERT_EQ(t.tranches.size(), 1u);
  EXPECT_EQ(t.tranches[0].debit, KyNbCh::CVD(b.TOTDPC));
  EXPECT_EQ(t.tranches[0].credit, KyNbCh::CVD(b.TOTCPC));
  const std::string all = Joint(Pdf());
  for (const char* n : {"Titre4COMPTE4", "Titre41COMPTE41", "Titre411COMPTE411"}) {
    EXPECT_NE(all.find(n), std::string::npos) << n << all;
  }
  EXPECT_NE(all.find("TITRESSEULEMENT"), std::string::npos);
}

TEST_F(GeneralLedgerTest, SpreadsheetLinesAddUpToTheKeptTotalsOfEveryAccount) {
  MemEdtCpt().Excel = std::make_unique<FichierComptes>(CheminComptes(), KyDec().DirFich());
  EdtGLListe(Data(), *MemEdtCpt().Excel, Options(), Tout(), false, false);
  MemEdtCpt().Excel->Ferme();
  MemEdtCpt().Excel.reset();
  std::istringstream in(Lire(CheminComptes()));
  std::string ligne;
  std::getline(in, ligne);  // header
  struct Somme {
    double debit = 0, credit = 0, solde = 0;
  };
  std::map<std::string, Somme> sommes;
  auto montant = [](std::string v) {
    v.erase(std::remove(v.begin(), v.end(), ' '), v.end());
    std::replace(v.begin(), v.end(), ',', '.');
    return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
  };
  while (std::getline(in, ligne)) {
    ASSERT_FALSE(ligne.empty());
    ASSERT_EQ(ligne.back(), '\r');
    ligne.pop_back();
    std::vector<std::string> champs;
    std::size_t debut = 0;
    for (std::size_t p; (p = ligne.find(';', debut)) != std::string::npos; debut = p + 1) {
      champs.push_back(ligne.substr(debut, p - debut));
    }
    champs.push_back(ligne.substr(debut));
    ASSERT_EQ(champs.size(), 12u) << ligne;
    Somme& s = sommes[champs[0]];
    s.debit = KyNbCh::FA(s.debit + montant(champs[7]), 2);
    s.credit = KyNbCh::FA(s.credit + montant(champs[8]), 2);
    s.solde = (champs[9] == "C" ? -1 : 1) * montant(champs[10]);
  }
  EXPECT_EQ(sommes.size(), comptes.size());
  for (const std::string& c : comptes) {
    const CgBuffers b = Lit(c);
    const Somme& s = sommes[c];
    EXPECT_EQ(s.debit, KyNbCh::CVD(b.TOTDPC)) << c;
    EXPECT_EQ(s.credit, KyNbCh::CVD(b.TOTCPC)) << c;
    EXPECT_EQ(s.solde, KyNbCh::CVD(b.SOLDEPC)) << c;  // the running balance of its last line
  }
}

TEST_F(GeneralLedgerTest, OneAccountAPageAndTitlesOnTheOptionsLine) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  OptionsEdtCpt o = Options();
  o.LET = false;
  EdtGLListe(Data(), s, o,
             SelectionBornes(Data(), {LigneBornage{"5", "6", "C"}}, OptionsBornes{true, false}),
             false, true);
  imp.CloEdt(false);
  const std::string doc = Utf8ToCp1252(PdfText(KyEdition::LastDocument()));
  EXPECT_NE(doc.find("Pas d'Edition des Ecritures Lettrées - Pas d'Edition des Titres"_cp),
            std::string::npos);
  // The title over the first account, a page for each account (512000, 601000, 602000), then
  // the subtotal and the total on pages of their own.
  std::size_t pages = 1;
  for (char ch : doc) pages += ch == '\f';
  EXPECT_GE(pages, 1u + 3u + 2u);
}

TEST_F(GeneralLedgerTest, TitlesListedOnRequestAreNeverAddedInARangeByNumber) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  const TotauxGL t =
      EdtGLListe(Data(), s, Options(),
                 SelectionBornes(Data(), {LigneBornage{"4", "4", "C"}}, OptionsBornes{true, false}),
                 true, false);
  imp.CloEdt(false);
  const std::string all = Joint(Pdf());
  EXPECT_NE(all.find("\nTitre4COMPTE4\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\nTitre411COMPTE411\n"), std::string::npos);
  // The options line is left out when it would be empty.
  EXPECT_EQ(all.find("Pasd'Edition"), std::string::npos);
  double debit = 0;
  for (const std::string& c : comptes) {
    if (c[0] == '4') debit = KyNbCh::FA(debit + KyNbCh::CVD(Lit(c).TOTDPC), 2);
  }
  ASSERT_EQ(t.tranches.size(), 1u);
  EXPECT_EQ(t.tranches[0].debit, debit);
  EXPECT_EQ(t.debit, debit);
  // The title of the accounts added holds the same.
  EXPECT_EQ(KyNbCh::CVD(Lit("4").TOTDPC), debit);
}

TEST_F(GeneralLedgerTest, MenuProgramRangesOptionsThenTheReport) {
  Field("6");  // the accounts of classes 6 and 7, by number
  Field("7");
  Enters(1);
  Field("");              // no second range
  scripted->Key(kF1Key);  // LET: every option as proposed
  scripted->Type("IE");   // the PDF pseudo-printer
  scripted->Key(kEnter);
  kd.AbandonSaisie() = false;
  EdtGL(Data());
  const std::string all = Joint(Pdf());
  EXPECT_NE(all.find("GrandLivredesComptesDU01/01/2024AU31/12/2024"), std::string::npos) << all;
  EXPECT_NE(all.find("Compte706000COMPTE706000"), std::string::npos);
  EXPECT_NE(all.find("\nTOTALGENERAL"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(CheminComptes()));
}

TEST_F(GeneralLedgerTest, PieceOrderPrintsEachGroupsBalanceWhateverTheRunningBalanceOption) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  OptionsEdtCpt o = Options();
  o.EPIECE = true;
  o.SOLDEPROG = false;
  o.MENS = true;  // the walker gets no monthly totals in the piece order
  EdtGLListe(
      Data(), s, o,
      SelectionBornes(Data(), {LigneBornage{"512000", "512000", "C"}}, OptionsBornes{true, false}),
      false, false);
  imp.CloEdt(false);
  const std::string all = Joint(Pdf());
  EXPECT_NE(
      all.find("TotalisationMensuelle-Pasd'EditiondesTitres-Editiondansl'OrdredesNosdePièces"_cp),
      std::string::npos)
      << all;
  EXPECT_EQ(all.find("TotalMensuel"), std::string::npos);
  EXPECT_NE(all.find("Piece"), std::string::npos);
  EXPECT_NE(all.find("DEBITCREDITSSOLDE"), std::string::npos);  // the balance columns
}

// The report's pages as laid out (UTF-8), one text a page.
std::vector<std::string> Pages() {
  std::vector<std::string> pages(1);
  for (char c : PdfText(KyEdition::LastDocument())) {
    if (c == '\f') {
      pages.emplace_back();
    } else {
      pages.back() += c;
    }
  }
  return pages;
}

// Lettered and plain accounts side by side: every account's table has the same columns (the
// amounts stand at one place through the whole report), and the first page holds accounts
// under the title, not the title alone.
TEST_F(GeneralLedgerTest, OneColumnLayoutForEveryAccountFromTheFirstPage) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  EdtGLListe(Data(), s, Options(), Tout(), false, false);
  imp.CloEdt(false);
  const std::vector<std::string> pages = Pages();
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("Grand Livre des Comptes DU 01/01/2024"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Compte 401100"), std::string::npos) << pages[0];
  // The title over the debit and credit columns stands at one place on every account's table.
  const std::string boxes = RunPdfTool({"pdftotext", "-bbox", KyEdition::LastDocument(), "-"});
  std::vector<std::string> lefts;
  const std::regex word("<word xMin=\"([0-9.]+)\"[^>]*>Mouvement</word>");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it) {
    lefts.push_back((*it)[1]);
  }
  ASSERT_GE(lefts.size(), comptes.size()) << boxes.substr(0, 2000);
  for (const std::string& x : lefts) EXPECT_EQ(x, lefts[0]);
  // Every table has the lettering column, the plain accounts' included.
  const std::string all = Joint(Pdf());
  for (const char* plain : {"512000", "601000", "706000"}) {
    const std::size_t at = all.find("Compte" + std::string(plain) + "COMPTE");
    ASSERT_NE(at, std::string::npos) << plain;
    const std::size_t head = all.find("LIBELLEDEL'ECRITURE", at);
    ASSERT_NE(head, std::string::npos) << plain;
    EXPECT_NE(all.substr(head, 40).find("AnaEchLet"), std::string::npos) << all.substr(head, 80);
  }
}

// An account whose last line fills its page: that line goes over with the total, so that the
// total line never stands alone under the next page's heading. The period grows one day at a
// time (one movement a day) until the total first falls on the second page.
TEST_F(GeneralLedgerTest, TotalLineNeverStandsAloneOnAPage) {
  NouveauCpt("530000", false, "N");
  DateService ds;
  const std::int32_t debut = ds.DateTexteNo("01/01/2024");
  for (int i = 0; i < 150; ++i) Poste("530000", ds.DateNoTexte(debut + i), "D", 10 + i);
  const std::string bornes =
      SelectionBornes(Data(), {LigneBornage{"530000", "530000", "C"}}, OptionsBornes{true, false});
  // The pages of the listing up to the day `jours` after the first.
  auto Edition = [&](int jours) {
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    scripted->Type("IE");
    scripted->Key(kEnter);
    kd.NCE() = "Grand Livre des Comptes";
    KyImp imp;
    imp.OuvEdt(kd.NCE(), {.NumPage = true});
    ImprimeCpt s;
    OptionsEdtCpt o = Options();
    o.DATF = ds.DateNoTexte(debut + jours);
    EdtGLListe(Data(), s, o, bornes, false, false);
    imp.CloEdt(false);
    return Pages();
  };
  auto PageDuTotal = [](const std::vector<std::string>& pages) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (pages[p].find("CUMULS") != std::string::npos) return p;
    }
    return pages.size();
  };
  // The first period whose total is on the second page, by halving.
  int bas = 0, haut = 149;
  ASSERT_EQ(PageDuTotal(Edition(bas)), 0u);
  ASSERT_GE(PageDuTotal(Edition(haut)), 1u) << "the listing no longer takes two pages";
  while (haut - bas > 1) {
    const int milieu = (bas + haut) / 2;
    (PageDuTotal(Edition(milieu)) == 0 ? bas : haut) = milieu;
  }
  const std::vector<std::string> pages = Edition(haut);
  ASSERT_EQ(PageDuTotal(pages), 1u);
  const std::string& page = pages[1];
  const std::size_t total = page.find("CUMULS");
  const std::string avant = page.substr(0, total);
  EXPECT_NE(avant.find("LIBELLE DE L'ECRITURE"), std::string::npos) << page;
  EXPECT_NE(avant.find(ds.DateCourte(ds.DateNoTexte(debut + haut))), std::string::npos) << page;
}

TEST_F(ConsultationTest, LedgerPerAnalyticCodeListsOnlyThatCodesMovements) {
  CgInterrupteurs().GestionAna = true;
  CgData& d = Data();
  NouveauCpt("706ANA", false, "N", true);
  std::vector<std::int32_t> codes;
  for (int i = 1; i <= 2; ++i) {
    d.Blank(CgFile::Anal);
    d.buf.CACG = Fit("VENTES" + std::to_string(i), 30);
    d.buf.NACG = Fit("Ventes " + std::to_string(i), 40);
    d.buf.CAICG = std::string{'\0', static_cast<char>(i)};
    d.buf.CAREG = "N";
    d.buf.CAM = "O";
    codes.push_back(d.Cree(CgFile::Anal));
  }
  for (int i = 1; i <= 2; ++i) {
    ChoisitColonne(d, "VT", " 1");
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(d, v.NOORDM, v.NOMVTM);
    v.NCM = "706ANA";
    v.DATM = "10/04/2024";
    v.SENSM = "C";
    v.MTECRM = KyNbCh::MKD(100.0 * i);
    v.LLIBM = "[Vente " + std::to_string(i) + "]";
    v.CODNATM = "FAC";
    v.CODANAM = std::string{'\0', static_cast<char>(i)};
    std::int32_t e = 0;
    EnrEcr(d, v, e);
  }
  const std::string bornes =
      SelectionBornes(d, {LigneBornage{"706ANA", "706ANA", "C"}}, OptionsBornes{true, false});
  // One ledger a code in one report, as the ledger with one ledger per analytic code runs them.
  scripted->Type("IE");
  scripted->Key(kEnter);
  kd.NCE() = "Grand Livre des Comptes";
  KyImp imp;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  ImprimeCpt s;
  for (int i = 1; i <= 2; ++i) {
    OptionsEdtCpt o;
    o.LET = true;
    o.DATD = "01/01/2024";
    o.DATF = "31/12/2024";
    o.EDTCOMPC = false;
    o.SANA = true;
    o.LNoAna = "[" + std::to_string(codes[static_cast<std::size_t>(i - 1)]) + "]";
    const TotauxGL t = EdtGLListe(d, s, o, bornes, false, false);
    EXPECT_EQ(t.credit, 100.0 * i);
    EXPECT_EQ(t.debit, 0);
  }
  imp.CloEdt(false);
  const std::string all = Joint(Pdf());
  const std::size_t second = all.find("SélectionAnalytiqueVENTES2:Ventes2"_cp);
  ASSERT_NE(second, std::string::npos) << all;
  const std::string premier = all.substr(0, second), suivant = all.substr(second);
  EXPECT_NE(premier.find("SélectionAnalytiqueVENTES1:Ventes1"_cp), std::string::npos) << all;
  EXPECT_NE(premier.find("Vente1100.00C100.00"), std::string::npos) << all;
  EXPECT_EQ(premier.find("Vente2"), std::string::npos) << all;
  EXPECT_NE(suivant.find("Vente2200.00C200.00"), std::string::npos) << all;
  EXPECT_EQ(suivant.find("Vente1"), std::string::npos) << all;
  EXPECT_NE(suivant.find("TOTALGENERAL0.00200.00C200.00"), std::string::npos) << all;
  CgInterrupteurs().GestionAna = false;
}

}  // namespace
}  // namespace ky::testing

// The rubric computation and the balance-sheet editions as the user runs them on the in-memory
// screen: periods typed (and refused), the parameter file shipped for the standard chart, the
// listings printed on the PDF printer and read back, or browsed in the screen preview; and a
// company on the standard chart whose balance sheet balances after a year of entries.
#include <cmath>
#include <random>
#include <regex>

#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/journals/editions/editions_fixture.h"
#include "ledger/yearend/bilan/bilan.h"
#include "support/temp_tree.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// The accounts of a small company on the standard chart, besides those of the fixture.
const char* const kPlanStandard[] = {
    "101300", "106100", "110000", "120000", "164000", "205000", "215400", "218300", "281540",
    "281830", "275000", "370000", "404000", "421000", "431000", "445660", "455000", "467000",
    "486000", "491000", "530000", "601000", "603700", "606100", "613200", "622600", "626000",
    "635100", "641000", "645000", "661100", "671200", "681120", "695000", "701000", "707000",
    "708500", "740000", "758000", "762000", "771800", "781500"};

class BilanEcran : public EditionsTest {
 protected:
  void SetUp() override {
    EditionsTest::SetUp();
    fs::copy_file(SourceDir() / "Fich" / "BILAN.DAT", fs::path(kd.DirFichSyst()) / "BILAN.DAT");
    Journal("OD", "[1]", "");
    Colonne("OD", "1", true, "", "D");
    kd.NbPageAvAttente() = 0;
  }
  static fs::path SourceDir() {
    const char* s = std::getenv("KY_SOURCE_DIR");
    return s != nullptr ? fs::path(s) : fs::path(".");
  }

  void Ecriture(const std::string& date, const std::string& debit, const std::string& credit,
                double montant) {
    std::string o = "0";
    Poste("OD", o, {"1", debit, date, "D", montant});
    Poste("OD", o, {"1", credit, date, "C", montant});
  }
  void An1(const std::string& n, const std::string& sens, double montant) {
    const std::optional<CgBuffers> c = Compte(n);
    ASSERT_TRUE(c) << n;
    Data().buf.SENSAN1 = sens;
    Data().buf.SOLDEAN1 = KyNbCh::MKD(montant);
    Data().ModifieEnPlace(CgFile::Pc, Numero(n));
  }

  // The computation run on the screen for 2024, printed on the PDF printer.
  std::vector<std::string> CalculDesRubriques() {
    Field("01012024");
    Field("31122024");
    SurImprimante();
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    CalRuBil(Data());
    return PdfLines();
  }
  // An edition of 2024 printed on the PDF printer, with the variations or not.
  std::vector<std::string> Edition(bool detail, const std::string& var = "O") {
    Field("01012024");
    Field("31122024");
    scripted->Type(var);
    SurImprimante();
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdtBil(Data(), detail);
    return PdfLines();
  }

  // The amounts of a line read back without its blanks: each has two decimals.
  static std::vector<double> Montants(const std::string& ligne, std::size_t depuis) {
    std::vector<double> r;
    static const std::regex montant("-?[0-9]+\\.[0-9][0-9]");
    const std::string reste = ligne.substr(depuis);
    for (std::sregex_iterator it(reste.begin(), reste.end(), montant), fin; it != fin; ++it) {
      r.push_back(std::strtod(it->str().c_str(), nullptr));
    }
    return r;
  }
  // The amounts of the first line that begins with `libelle`.
  std::vector<double> Ligne(const std::vector<std::string>& lignes, const std::string& libelle) {
    const std::size_t i = FindPrefix(lignes, libelle);
    if (i == lignes.size()) {
      ADD_FAILURE() << "no line " << libelle;
      return {};
    }
    return Montants(lignes[i], libelle.size());
  }
  // The lines holding `texte` (a page's first line begins with a form feed).
  static std::size_t Contient(const std::vector<std::string>& lignes, const std::string& texte) {
    return static_cast<std::size_t>(
        std::count_if(lignes.begin(), lignes.end(),
                      [&](const std::string& l) { return l.find(texte) != std::string::npos; }));
  }
  double Rub(const std::string& code, bool an1 = false) {
    double n = 0, n1 = 0;
    LectRub(Data(), code, n, n1);
    return an1 ? n1 : n;
  }
};

// A year of entries on the standard chart: the balance sheet balances, to the cent, in the
// rubric file and on the printed pages; the income statement's result is that of classes 6
// and 7 in the trial balance, and so are the management balances' net result.
TEST_F(BilanEcran, AStandardChartCompanyGetsABalancedBalanceSheet) {
  for (const char* c : kPlanStandard) Comptes().Account(c, false);
  std::vector<std::string> comptes(std::begin(kPlanStandard), std::end(kPlanStandard));
  for (const char* c : {"411000", "706000", "445710", "401000", "607000", "512000"})
    comptes.push_back(c);
  std::mt19937 gen(7402);
  std::uniform_int_distribution<std::size_t> compte(0, comptes.size() - 1);
  std::uniform_int_distribution<int> jour(1, 28), mois(1, 12), centimes(1, 2500000);
  for (int i = 0; i < 150; ++i) {
    const std::string d = comptes[compte(gen)];
    std::string c = comptes[compte(gen)];
    while (c == d) c = comptes[compte(gen)];
    Ecriture(KyNbCh::FZeroDev(jour(gen), 2) + "/" + KyNbCh::FZeroDev(mois(gen), 2) + "/2024", d, c,
             centimes(gen) / 100.0);
  }
  // The prior year, balanced.
  An1("101300", "C", 15000);
  An1("512000", "D", 9000);
  An1("215400", "D", 7000);
  An1("281540", "C", 1000);

  const std::vector<std::string> listing = CalculDesRubriques();
  ASSERT_FALSE(listing.empty()) << Dump();
  EXPECT_LT(Find(listing, "CALCULDESRUBRIQUESDUBILANDU01/01/2024AU31/12/2024"), listing.size());
  ASSERT_TRUE(RubilComplet(Data()));
  EXPECT_EQ(Anomalies().find("LECTRUB"), std::string::npos) << Anomalies();

  // Net assets and liabilities from the rubric file.
  BracketListService l;
  auto somme = [&](const std::string& liste, bool an1, bool paires) {
    double s = 0;
    const std::int32_t n = l.NbListe(liste);
    for (std::int32_t i = 1; i <= n; i += paires ? 2 : 1) {
      s += Rub(l.ProList(liste, i), an1) - (paires ? Rub(l.ProList(liste, i + 1), an1) : 0);
    }
    return KyNbCh::FA(s, 2);
  };
  auto liste = [&](const std::string& de, const std::string& a, bool paires) {
    std::string r;
    ListeRubBil(de, a, paires, r);
    if (!paires) {  // without the empty depreciation codes
      std::string sans = "[]";
      for (std::int32_t i = 1; i <= l.NbListe(r); i += 2) l.AdjQList(sans, l.ProList(r, i));
      r = sans;
    }
    return r;
  };
  for (bool an1 : {false, true}) {
    const double actif = KyNbCh::FA(somme("[AA,CF,CH,CL,CM,CN]", an1, false) +
                                        somme(liste("AB", "BI", true), an1, true) +
                                        somme(liste("BL", "CE", true), an1, true),
                                    2);
    const double passif = KyNbCh::FA(somme(liste("DA", "DK", false), an1, false) +
                                         somme("[DM,DN,DP,DQ,ED]", an1, false) +
                                         somme(liste("DS", "EB", false), an1, false),
                                     2);
    EXPECT_EQ(actif, passif) << (an1 ? "prior year" : "year");
    EXPECT_NE(actif, 0);
  }

  // The result of classes 6 and 7 in the trial balance, credit positive.
  OptionsBalance o;
  o.DATD = "01/01/2024";
  o.DATF = "31/12/2024";
  o.LNT = 0;
  o.bornes = SelectionBornes(Data(), {LigneBornage{"6", "7", "C"}}, OptionsBornes{false, true});
  double resultat = 0;
  EditionBalance(Data(), o, [&](const OperationBalance& op) {
    if (op.genre == OperationBalance::Genre::Ligne && !op.numero.empty()) {
      if (const CelluleBalance* c = op.Cellule("SD")) resultat -= c->montant;
      if (const CelluleBalance* c = op.Cellule("SC")) resultat += c->montant;
    }
    return true;
  });
  resultat = KyNbCh::FA(resultat, 2);
  EXPECT_EQ(KyNbCh::FA(Rub("HL") - Rub("HM"), 2), resultat);

  // The summary edition: its four parts, the grand totals equal, the net result of the income
  // statement and of the management balances that of classes 6 and 7.
  const std::vector<std::string> pages = Edition(false);
  const std::vector<std::string> titres = {"BILANACTIFDU01/01/2024AU31/12/2024",
                                           "BILANPASSIFDU01/01/2024AU31/12/2024",
                                           "COMPTEDERESULTATDU01/01/2024AU31/12/2024",
                                           "SOLDESINTERMEDIAIRESDEGESTIONDU01/01/2024AU31/12/2024"};
  std::size_t avant = 0;
  for (const std::string& t : titres) {
    EXPECT_EQ(Contient(pages, t), 1u) << t;
    const std::size_t ici = FindPrefix(pages, "\f" + t) < pages.size() ? FindPrefix(pages, "\f" + t)
                                                                       : FindPrefix(pages, t);
    EXPECT_GE(ici, avant) << t;
    avant = ici;
  }
  const std::vector<double> actif = Ligne(pages, "TOTALGENERALACTIF");
  const std::vector<double> passif = Ligne(pages, "TOTALGENERALPASSIF");
  ASSERT_EQ(actif.size(), 4u);  // gross, depreciation, net, prior year
  ASSERT_EQ(passif.size(), 2u);
  EXPECT_EQ(actif[2], passif[0]);
  EXPECT_EQ(actif[3], passif[1]);
  EXPECT_EQ(actif[3], 15000);
  const std::vector<double> net = Ligne(pages, "RESULTATNET");
  ASSERT_FALSE(net.empty());
  EXPECT_EQ(net[0], resultat);
  EXPECT_EQ(Rub("SIGRN"), resultat);
  EXPECT_EQ(Ligne(pages, "RESULTATNETDEL'EXERCICE")[0], resultat);
}

// ---- A small company ------------------------------------------------------------------------

// A sale of 1,200.00 to a customer who paid 1,000.00, a purchase of 500.00 not paid.
class BilanPetit : public BilanEcran {
 protected:
  void SetUp() override {
    BilanEcran::SetUp();
    Ecriture("15/03/2024", "411000", "706000", 1200);
    Ecriture("20/04/2024", "607000", "401000", 500);
    Ecriture("30/04/2024", "512000", "411000", 1000);
    An1("512000", "D", 300);
    An1("401000", "C", 300);
  }
  // Rubil as stored, every record.
  std::vector<std::string> Rubil() {
    std::vector<std::string> r;
    KyBa ba;
    std::string cle;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(Data().NBa(CgIndex::Rubil), cle, e, st);
    while (st == 0) {
      r.push_back(Stored(CgFile::Rubil, e));
      ba.Suiv(Data().NBa(CgIndex::Rubil), cle, e, st);
    }
    return r;
  }
};

TEST_F(BilanPetit, TheComputationAsksWholeMonthsThenListsAndWritesRubil) {
  Field("02012024");  // not the first of a month
  Field("01012024");
  Field("30122024");  // not the last day of a month
  Field("31122023");  // before the start
  Field("31122024");
  SurImprimante();
  scripted->ran_out = false;
  CalRuBil(Data());
  const std::vector<std::string> lignes = PdfLines();
  ASSERT_FALSE(lignes.empty()) << Dump();
  EXPECT_LT(Find(lignes, "CALCULDESRUBRIQUESDUBILANDU01/01/2024AU31/12/2024"), lignes.size());
  // The accounts of a rubric, its total (label converted from the DOS character set); the
  // prior-year amounts in their column.
  const std::vector<std::string> attendu = {
      "CPTETRUBINTITULEMONTANTMONTANTAN-1",
      "411000COMPTE411000200.00",
      "BXClientsetcomptesrattach\xE9s200.00",
      "512000COMPTE5120001000.00300.00",
      "CFDisponibilit\xE9s1000.00300.00",
      "401000COMPTE401000500.00300.00",
      "DXDettesfournisseursetcomptesrattach\xE9s500.00300.00"};
  EXPECT_EQ(EnOrdre(lignes, attendu), attendu);
  ASSERT_TRUE(RubilComplet(Data()));
  EXPECT_EQ(Rub("BX"), 200);
  EXPECT_EQ(Rub("FI"), 1200);
  EXPECT_EQ(Rub("DI"), 700);  // sales 1,200.00 less purchases 500.00
  EXPECT_EQ(Rub("CF", true), 300);
}

TEST_F(BilanPetit, NothingChangesWithoutTheParameterFileOrWhenTheUserLeaves) {
  CalculDesRubriques();
  ASSERT_TRUE(RubilComplet(Data()));
  const std::vector<std::string> avant = Rubil();
  Ecriture("10/05/2024", "512000", "706000", 50);
  messages->shown.clear();  // where the PDF document went

  // No parameter file: said at once, before any question.
  Data().buf.FICPARBIL = Fit("ABSENT.DAT", 12);
  CalRuBil(Data());
  ASSERT_EQ(messages->shown.size(), 1u) << ::testing::PrintToString(messages->shown);
  EXPECT_EQ(messages->shown[0],
            "Critique|CALCUL DES RUBRIQUES DU BILAN|Fichier Param\xE8tre du Bilan ABSENT.DAT "
            "Introuvable");
  EXPECT_EQ(Rubil(), avant);
  Data().buf.FICPARBIL = Fit("BILAN.DAT", 12);

  // Up on the first date.
  scripted->Key(kUp);
  CalRuBil(Data());
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(Rubil(), avant);

  // The listing abandoned on the screen: the computation is not kept.
  preview::InstallScreenPreview();
  Field("01012024");
  Field("31122024");
  edition::DiscardModeDialog();
  scripted->Key(kEnter);                                       // the screen
  scripted->Type("a");                                         // abandon while the pages are made
  edition_screen->leave_on = "CALCUL DES RUBRIQUES DU BILAN";  // the preview left with Enter
  scripted->ran_out = false;
  CalRuBil(Data());
  EXPECT_TRUE(edition_screen->left);
  ASSERT_EQ(messages->shown.size(), 2u) << Dump();
  EXPECT_EQ(messages->shown[1],
            "Information|CALCUL DES RUBRIQUES DU BILAN|Edition Abandonn\xE9"
            "e : @Rubriques du "
            "Bilan Inchang\xE9"
            "es@");
  EXPECT_EQ(Rubil(), avant);
  EXPECT_TRUE(RubilComplet(Data()));
  kd.Abandon() = false;
}

TEST_F(BilanPetit, TheEditionsNeedAWholeComputation) {
  for (bool detail : {false, true}) {
    EdtBil(Data(), detail);
    ASSERT_EQ(messages->shown.size(), detail ? 2u : 1u);
    EXPECT_EQ(messages->shown.back(),
              std::string("Information|") +
                  (detail ? "EDITION DU DETAIL DU BILAN" : "EDITION DU BILAN") +
                  "|Les Rubriques du Bilan ne sont pas Calcul\xE9"
                  "es, ou leur Calcul a \xE9t\xE9 "
                  "Interrompu : @Lancez le Calcul des Rubriques du Bilan (RB)@");
  }
  EXPECT_TRUE(PdfLines().empty());
}

TEST_F(BilanPetit, TheDetailedEditionListsTheAccountsOfEachRubricOnThreePages) {
  CalculDesRubriques();
  const std::vector<std::string> lignes = Edition(true);
  for (const char* t :
       {"DETAILBILANACTIFDU01/01/2024AU31/12/2024", "DETAILBILANPASSIFDU01/01/2024AU31/12/2024",
        "DETAILCOMPTEDERESULTATDU01/01/2024AU31/12/2024"}) {
    EXPECT_EQ(Contient(lignes, t), 1u) << t;
  }
  EXPECT_EQ(FindPrefix(lignes, "SOLDESINTERMEDIAIRES"), lignes.size());
  // The account under its rubric, in lower case, then the rubric's total in capitals; nothing of
  // the rubrics and sections where nothing counted.
  const std::vector<std::string> attendu = {"411000compte411000200.00200.00",
                                            "CLIENTSETCOMPTESRATTACH\xC9S200.00200.00"};
  EXPECT_EQ(EnOrdre(lignes, attendu), attendu);
  EXPECT_EQ(FindPrefix(lignes, "Fondscommercial"), lignes.size());
  EXPECT_EQ(FindPrefix(lignes, "FONDSCOMMERCIAL"), lignes.size());
  EXPECT_EQ(FindPrefix(lignes, "PROVISIONSPOURRISQUESETCHARGES"), lignes.size());
  // The result: the sales and purchases of the period; the result account has nothing.
  const std::vector<double> net = Ligne(lignes, "RESULTATNET");
  ASSERT_FALSE(net.empty());
  EXPECT_EQ(net[0], 700);
}

TEST_F(BilanPetit, WithoutVariationsAndUnderTheAssociationRegime) {
  CalculDesRubriques();
  Data().buf.REGASS = "O";
  const std::vector<std::string> lignes = Edition(false, "N");
  EXPECT_LT(Find(lignes, "FONDSPROPRES"), lignes.size());
  EXPECT_EQ(Find(lignes, "CAPITAUXPROPRES"), lignes.size());
  EXPECT_EQ(FindPrefix(lignes, "RUBRIQUEEXERCICEEXERPRECEDENTVARIATION"), lignes.size());
  EXPECT_LT(FindPrefix(lignes, "RUBRIQUEEXERCICEEXERPRECEDENT"), lignes.size());
  // Without the variation columns, only the two exercises on the result line.
  EXPECT_EQ(Ligne(lignes, "RESULTATNET"), (std::vector<double>{700, 0}));
}

TEST_F(BilanPetit, TheManagementBalancesAreStoredOnceEachEditionAfterEdition) {
  CalculDesRubriques();
  Edition(false);
  auto sig = [&] {
    std::vector<std::string> r;
    for (const std::string& e : Rubil()) {
      if (e.compare(0, 3, "SIG") == 0) r.push_back(e);
    }
    return r;
  };
  const std::vector<std::string> premiere = sig();
  // Each balance once (replaced, not added), with its amounts: the margin on goods nothing
  // sold, the net result that of the income statement; a balance of zero stored as zeros.
  auto total = [&](const std::string& code) {
    return std::count_if(premiere.begin(), premiere.end(), [&](const std::string& r) {
      return r.compare(0, 11, Fit(code, 10) + "\xE4") == 0;
    });
  };
  for (const char* code :
       {"SIGMC", "SIGPRE", "SIGMB", "SIGVA", "SIGEBE", "SIGRE", "SIGRC", "SIGREX", "SIGRN"})
    EXPECT_EQ(total(code), 1) << code;
  Edition(false);
  EXPECT_EQ(sig(), premiere);
  EXPECT_EQ(Rub("SIGMC"), -500);
  EXPECT_EQ(Rub("SIGRN"), 700);
  double n = 1, n1 = 1;
  LectRub(Data(), "SIGREX", n, n1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(n1, 0);
}

// The cells that divide: a base of zero gives no percentage, a quotient that rounds to 1000 % or
// more shows "NS".
TEST_F(BilanPetit, PercentagesAndVariations) {
  EditionBil().VAR = "O";
  const std::vector<std::string> lignes = Imprime([&] {
    KyImp imp;
    imp.CadrEdt(
        "[PS,1,[[R,RUBRIQUE,A,10,G],[%CA,% CA,M,4,0,D],[N,MONTANT,M,13,2,D],"
        "[NAN1,MONTANT,M,13,2,D],[VAN1,MONTANT,M,13,2,D],[%VAN1,%,M,6,0,D]],[N,NAN1,VAN1]]");
    struct Pourcent {
      const char* r;
      double mt, base;
    };
    for (const Pourcent& p : {Pourcent{"A", 9994, 1000},
                              {"B", 10000, 1000},
                              {"C", -9996, 1000},
                              {"D", 5, 0},
                              {"E", -9994, 1000}}) {
      imp.ACol("R", p.r);
      EdPourcent("%CA", p.mt, p.base, false);
      imp.Elc();
    }
    struct Variation {
      const char* r;
      double n, n1;
    };
    for (const Variation& v : {Variation{"F", 150, 0},
                               {"G", 0, 0},
                               {"H", 300, 100},
                               {"I", 2100, 100},
                               {"J", -50, 100}}) {
      imp.ACol("R", v.r);
      EdVariation(v.n, v.n1, true, false);
      imp.Elc();
    }
    // A result whose previous total is zero: no percentage.
    imp.AColM("N", 100);
    EdResultatBil(false, 1, "RESULTAT", "+");
  });
  const std::vector<std::string> attendu = {"A999",
                                            "BNS",
                                            "CNS",
                                            "D",
                                            "E-999",
                                            "F150.00",
                                            "G",
                                            "H200.00200",
                                            "I2000.00NS",
                                            "J-150.00-150",
                                            "RESULTAT100.000.002200.00"};
  EXPECT_EQ(EnOrdre(lignes, attendu), attendu);
}

// The balance sheet and the income statement on paper: every heading of their frames lies
// between the rules of its column with half a cell of air at least on each side (the bold
// capitals of "AMORT PROVIS" and "EXER PRECEDENT" are wider than their characters' count), its
// words on one line. The boxes of the words are pdftotext's, the rules those of the page drawn
// again as SVG by pdftocairo.
TEST_F(BilanPetit, EveryHeadingLiesBetweenTheRulesOfItsColumn) {
  CalculDesRubriques();
  Field("01012024");
  Field("31122024");
  scripted->Type("O");
  SurImprimante();
  kd.AbandonSaisie() = false;
  scripted->ran_out = false;
  EdtBil(Data(), false);
  fs::path document;
  for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()) / "Editions")) {
    if (document.empty() || fs::last_write_time(e.path()) > fs::last_write_time(document)) {
      document = e.path();
    }
  }
  ASSERT_FALSE(document.empty());
  // Page 1: the assets (a group over three columns, then the prior year); page 2: the
  // liabilities; the income statement follows.
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string p = std::to_string(page);
    const std::string svg =
        RunPdfTool({"pdftocairo", "-svg", "-f", p, "-l", p, document.string(), "-"});
    const std::string box =
        RunPdfTool({"pdftotext", "-bbox", "-f", p, "-l", p, document.string(), "-"});
    // The vertical rules: segments "M x y L x y'" of one x of the page's paths (the glyphs'
    // outlines come before, among the definitions).
    std::vector<double> rules;
    static const std::regex ligne("M ([0-9.]+) ([0-9.]+) L ([0-9.]+) ([0-9.]+)");
    const std::size_t defs = svg.find("</defs>");
    ASSERT_NE(defs, std::string::npos);
    for (std::sregex_iterator it(svg.begin() + static_cast<long>(defs), svg.end(), ligne), fin;
         it != fin; ++it) {
      const double x1 = std::stod((*it)[1]), x2 = std::stod((*it)[3]);
      if (std::fabs(x1 - x2) < 0.01 && std::fabs(std::stod((*it)[2]) - std::stod((*it)[4])) > 1) {
        rules.push_back(x1);
      }
    }
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end(),
                            [](double a, double b) { return std::fabs(a - b) < 0.01; }),
                rules.end());
    ASSERT_GE(rules.size(), 3u);
    struct Mot {
      double x1, y1, x2, y2;
      std::string texte;
    };
    std::vector<Mot> mots;
    static const std::regex mot(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)"
        "</word>");
    for (std::sregex_iterator it(box.begin(), box.end(), mot), fin; it != fin; ++it) {
      mots.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                      std::stod((*it)[4]), (*it)[5]});
    }
    const double air = 3.6 * 0.5;  // half a cell of the mode's 72 twips
    int vus = 0;
    for (const char* entete :
         {"RUBRIQUE", "BRUT", "AMORT PROVIS", "NET", "EXERCICE", "EXER PRECEDENT"}) {
      // The heading's words, one after the other on one line.
      const std::string e = entete;
      const std::size_t blanc = e.find(' ');
      const std::string premier = e.substr(0, blanc);
      // Two words of one text: on one line, a blank apart.
      const auto suivi = [&](std::size_t i) {
        return i + 1 < mots.size() && std::fabs(mots[i + 1].y2 - mots[i].y2) < 0.01 &&
               mots[i + 1].x1 - mots[i].x2 < 5;
      };
      for (std::size_t i = 0; i < mots.size(); ++i) {
        if (mots[i].texte != premier) continue;
        Mot m = mots[i];
        if (blanc != std::string::npos) {
          if (!suivi(i) || mots[i + 1].texte != e.substr(blanc + 1) || suivi(i + 1)) continue;
          m.x2 = mots[i + 1].x2;
        } else if (suivi(i)) {
          continue;  // the first word of a longer title ("EXERCICE DU ...")
        }
        ++vus;
        const double milieu = (m.x1 + m.x2) / 2;
        const auto droite = std::upper_bound(rules.begin(), rules.end(), milieu);
        ASSERT_NE(droite, rules.begin()) << entete;
        ASSERT_NE(droite, rules.end()) << entete;
        EXPECT_GE(m.x1 - *(droite - 1), air) << entete << ": " << *(droite - 1) << " | " << m.x1
                                             << " - " << m.x2 << " | " << *droite;
        EXPECT_GE(*droite - m.x2, air) << entete << ": " << *(droite - 1) << " | " << m.x1 << " - "
                                       << m.x2 << " | " << *droite;
      }
    }
    EXPECT_GE(vus, 3);
  }
}

}  // namespace
}  // namespace ky::testing

// The reports by group: the figures of an asset for a period, the sort into groups through the
// work index, the depreciation report with its recapitulations by mode and level, the gains and
// losses on disposal, the entries written into the interface buffer, and the cards.
#include <regex>

#include "assets/reports/immo_reports_fixture.h"
#include "platform/base/text_fit.h"
#include "print/output/KyEdition.h"
#include "ui/entry/entry_edition.h"
#include "ui/entry/entry_state.h"

namespace ky::testing {
namespace {

class Reports : public ReportTest {
 protected:
  // The notices about the interface buffer.
  std::vector<NotedMessage> Integration() const {
    std::vector<NotedMessage> out;
    for (const NotedMessage& m : messages->noted) {
      if (m.title == "Intégration sous Compta K-Y"_cp) out.push_back(m);
    }
    return out;
  }
  // A sold or scrapped asset: FicheImmo with its disposal.
  static FicheImmo Cede(FicheImmo f, const std::string& date, double prix,
                        const std::string& client = "", const std::string& compte = "") {
    f.DATCES = date;
    f.MTCESS = KyNbCh::MKD(prix);
    f.NOMCLT = client;
    f.NCTRES = compte;
    return f;
  }
};

// ---- Period figures -------------------------------------------------------------------------

TEST_F(Reports, PeriodFiguresSplitTheDotationByDays) {
  // Linear 1000.00 at 20 % acquired 01/07/2005: 300.82 before 2007, 200.00 in 2007.
  const std::int32_t lin = Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  // The same, disposed of on 30/06/2007: 181 days of 2007.
  const std::int32_t cede = Save(
      Cede(Actif("MAT", "00002", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 0));
  // Depreciated up to 28/02/2007.
  const std::int32_t fini = Save(Actif("MAT", "00003", "01/03/2002", "L", 1000, 20, 967.67, 32.33));
  // Acquired in 2007: 275 days.
  const std::int32_t neuf = Save(Actif("BUR", "00001", "01/04/2007", "L", 1200, 20, 0, 180.82));
  // Exceptional: 800.00 before, 150.00 a year.
  const std::int32_t exc = Save(Actif("BUR", "00002", "01/01/2003", "E", 1000, 0, 800, 150));

  struct Case {
    const char* name;
    std::int32_t E;
    int exercice;
    const char *deb, *fin;
    Section s;
    double cumExer, dot, dotAnt, dotBorn, cumFin;
  };
  const Case cases[] = {
      {"whole exercise", lin, 1, "", "", Section::AN, 300.82, 200, 0, 200, 500.82},
      {"first half", lin, 1, "", "30/06/2007", Section::AN, 300.82, 200, 0, 99.18, 400.00},
      {"second half", lin, 1, "01/07/2007", "", Section::AN, 300.82, 200, 99.18, 100.82, 500.82},
      {"disposed of in the period", cede, 1, "", "", Section::AN, 300.82, 99.18, 0, 99.18, 400},
      {"the same among the disposals", cede, 1, "", "", Section::C, 300.82, 99.18, 0, 99.18, 400},
      {"depreciated before the period", fini, 1, "01/07/2007", "", Section::AN, 967.67, 32.33,
       32.33, 0, 1000},
      {"acquired in the period", neuf, 1, "", "", Section::A, 0, 180.82, 0, 180.82, 180.82},
      {"next exercise", lin, 2, "", "", Section::AN, 500.82, 200, 0, 200, 700.82},
      {"exceptional the next exercise", exc, 2, "", "", Section::AN, 950, 50, 0, 50, 1000},
      {"exceptional once depreciated", exc, 3, "", "", Section::AN, 1000, 0, 0, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    etat.exer.NoExer = static_cast<std::int16_t>(c.exercice);
    const ChiffresActif f = Figures(c.E, Bornes(c.deb, c.fin), c.s);
    EXPECT_EQ(std::lround(f.CumExer * 100), std::lround(c.cumExer * 100));
    EXPECT_EQ(std::lround(f.DOT * 100), std::lround(c.dot * 100));
    EXPECT_EQ(std::lround(f.DotAnt * 100), std::lround(c.dotAnt * 100));
    EXPECT_EQ(std::lround(f.DotBorn * 100), std::lround(c.dotBorn * 100));
    EXPECT_EQ(std::lround(f.CumFin * 100), std::lround(c.cumFin * 100));
    EXPECT_EQ(std::lround(f.VNC * 100), std::lround((f.VAL - c.cumFin) * 100));
  }
  EXPECT_TRUE(anomaly == nullptr || anomaly->message.empty());
}

// ---- Sort and groups -----------------------------------------------------------------------

TEST_F(Reports, GroupsFollowThePeriodAndTheAcquisitionRange) {
  const std::int32_t avant = Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  const std::int32_t cedeDans = Save(
      Cede(Actif("MAT", "00002", "01/02/2006", "L", 1000, 20, 183.56, 99.18), "30/08/2007", 0));
  const std::int32_t acquis = Save(Actif("MAT", "00003", "01/09/2007", "L", 600, 20, 0, 40));
  Save(Cede(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 50), "15/05/2007", 0));

  const BornesEdition b = Bornes("01/07/2007");
  EXPECT_EQ(LongueurCleTri(b), 14);
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  // BUR holds only an asset disposed of before the period: not offered.
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].G, "MAT   ");
  EXPECT_EQ(g[0].ANouv, (std::vector<std::int32_t>{avant, cedeDans}));
  EXPECT_EQ(g[0].Acq, (std::vector<std::int32_t>{acquis}));
  EXPECT_EQ(g[0].Ces, (std::vector<std::int32_t>{cedeDans}));

  // The cards: every asset acquired in the range, disposed of or not, by nature.
  BornesEdition cartes = b;
  cartes.DATDEBA = "01/01/2006";
  cartes.ODATDEBA = Day("01/01/2006");
  const std::vector<GroupeImmo> c = TriGroupes(Data(), cartes, false, etat.exer);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].Acq, (std::vector<std::int32_t>{cedeDans, acquis}));
  EXPECT_FALSE(fs::exists(CheminTri()));
}

TEST_F(Reports, SortKeysFollowThePrioritiesOfTheCriteria) {
  Parametres("[Section,Chantier]", "O");
  const std::int32_t a = Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 0, 0, "[S1,C2]"));
  const std::int32_t b1 = Save(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 0, 0, "[S1,C2]"));
  const std::int32_t c = Save(Actif("BUR", "00002", "01/07/2005", "L", 1000, 20, 0, 0, "[S2]"));
  BornesEdition b = Bornes();
  b.TabCrit = {3, 1};  // the second title first, then the nature
  EXPECT_EQ(LongueurCleTri(b), 20);
  Data().Lire(ImmoFile::Immo, a);
  EXPECT_EQ(CleTri(Data().buf, b), "C2    MAT   " + D("01/07/2005") + "00001");

  // The title alone: equal keys (same code, date and number) are both kept.
  b.TabCrit = {2};
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].G, "S1    ");
  std::vector<std::int32_t> s1 = g[0].ANouv;
  std::sort(s1.begin(), s1.end());
  EXPECT_EQ(s1, (std::vector<std::int32_t>{a, b1}));
  EXPECT_EQ(g[1].ANouv, (std::vector<std::int32_t>{c}));
}

TEST_F(Reports, AWorkIndexLeftByARunCutShortIsMadeAnew) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  {
    std::ofstream old(CheminTri(), std::ios::binary);
    old << std::string(3000, 'x');  // another key length, or no tree at all
  }
  const std::vector<GroupeImmo> g = TriGroupes(Data(), Bornes(), true, etat.exer);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].ANouv.size(), 1u);
  EXPECT_FALSE(fs::exists(CheminTri()));
}

// ---- The depreciation report ----------------------------------------------------------------

TEST_F(Reports, OneBlockPerNatureThenTheGeneralRecapitulation) {
  Nature("INF", "INFORMATIQUE", "0");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Save(Actif("BUR", "00001", "01/01/2006", "D", 5000, 20, 1750, 1137.5));
  Save(Actif("INF", "00001", "01/01/2006", "E", 900, 0, 300, 300));
  Report(Bornes());
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "IMMOBILISATIONS AMORTISSEMENTS DU 01/01/2007 AU 31/12/2007"));
  EXPECT_TRUE(Has(lines, "Classement Par : NATURE"));
  EXPECT_EQ(Count(lines, "Ventilation Par Mode d'Amortissement"), 3);
  ASSERT_EQ(recaps.size(), 4u);
  EXPECT_EQ(recaps[3].niveau, 2);
  EXPECT_EQ(recaps[3].titre, "TOTAL GENERAL");
  // BUR (declining), INF (exceptional), MAT (linear): the general total holds the three.
  EXPECT_EQ(std::lround(recaps[3].totaux[0].DotPer * 100), 20000);
  EXPECT_EQ(std::lround(recaps[3].totaux[1].DotPer * 100), 113750);
  EXPECT_EQ(std::lround(recaps[3].totaux[2].DotPer * 100), 30000);
  EXPECT_EQ(std::lround(recaps[3].totaux[0].VNC() * 100), 49918);
  // A mode without assets prints its line of zeros.
  EXPECT_EQ(recaps[0].totaux[0].ValAmo, 0);
  EXPECT_EQ(Count(lines, "TOTAL LINEAIRE"), 4);
  EXPECT_TRUE(Has(lines, "NATURE : BUR MATERIEL DE BUREAU"));
  EXPECT_TRUE(Has(lines, "A NOUVEAU"));
  EXPECT_TRUE(Has(lines, "TOTAL A NOUVEAU+ACQUISITION"));
}

TEST_F(Reports, OneGroupHasNoGeneralRecapitulation) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Report(Bornes());
  ASSERT_EQ(recaps.size(), 1u);
  EXPECT_EQ(recaps[0].titre, "Ventilation Par Mode d'Amortissement");
}

TEST_F(Reports, EachLevelOfTheCriteriaIsRecapitulatedWhenItChanges) {
  Parametres("[Section]", "O");
  Code("1", "S1", "ATELIER");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S1]"));
  Save(Actif("MAT", "00002", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S2]"));
  Save(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[]"));
  BornesEdition b = Bornes();
  b.TabCrit = {1, 2};
  Report(b);
  std::vector<std::string> titres;
  for (const Recap& r : recaps) titres.push_back(std::to_string(r.niveau) + " " + r.titre);
  EXPECT_EQ(titres, (std::vector<std::string>{
                        "1 Ventilation Par Mode d'Amortissement",
                        "2 Total - NATURE : BUR MATERIEL DE BUREAU",
                        "1 Ventilation Par Mode d'Amortissement",
                        "1 Ventilation Par Mode d'Amortissement",
                        "2 Total - NATURE : MAT MATERIEL INDUSTRIEL",
                        "3 TOTAL GENERAL",
                    }));
  EXPECT_EQ(std::lround(recaps[4].totaux[0].ValAmo * 100), 200000);
  EXPECT_EQ(std::lround(recaps[5].totaux[0].ValAmo * 100), 300000);
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "Section : <Omis> <Non Renseigné>"_cp));
  EXPECT_TRUE(Has(lines, "Section : S1 ATELIER"));
  EXPECT_TRUE(Has(lines, "Classement Par : NATURE, Section"));
}

TEST_F(Reports, RecapitulationsOnlyLeaveOutTheAssets) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  BornesEdition b = Bornes();
  b.RecapSeule = true;
  Report(b);
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "NATURE : MAT MATERIEL INDUSTRIEL"));
  EXPECT_TRUE(Has(lines, "Ventilation Par Mode d'Amortissement"));
  EXPECT_FALSE(Has(lines, "A NOUVEAU"));
  EXPECT_FALSE(Has(lines, "Ordre : 00001"));
  EXPECT_FALSE(Has(lines, "TOTAL A NOUVEAU+ACQUISITION"));
}

// ---- Gains and losses -------------------------------------------------------------------------

TEST_F(Reports, GainsAndLossesOfTheDisposalsOfThePeriod) {
  Save(Cede(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 800,
            "COMPAGNIE GENERALE DES MACHINES", "512"));
  Save(Cede(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 0));
  Report(Bornes());
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "EDITION DES PLUS OU MOINS VALUES DE CESSION"));
  // The line of the client cut at 30 characters.
  EXPECT_TRUE(Has(lines, "Cédée à COMPAGNIE GENERALE DES"_cp));
  EXPECT_FALSE(Has(lines, "Cédée à COMPAGNIE GENERALE DES M"_cp));
  // Sold 800.00 with a book value of 600.00; scrapped with the same value.
  EXPECT_TRUE(Has(lines, "MAT 01/07/05 Ordre :00001 600.00 30/06/07 800.00 200.00"));
  EXPECT_TRUE(Has(lines, "BUR 01/07/05 Ordre :00001 600.00 30/06/07 0.00 600.00"));
}

TEST_F(Reports, NoDisposalNoGainsAndLosses) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Report(Bornes());
  EXPECT_FALSE(Has(LastPrinted(), "PLUS OU MOINS VALUES"));
}

// Whatever sections a run has (one group or several, disposals or none, entries or none), no
// page of the report holds only its page line: a section with nothing to print takes no page.
TEST_F(Reports, NoPageHoldsOnlyItsPageLine) {
  const struct {
    const char* what;
    bool cession, natures, compta;
    int pages;
  } cases[] = {
      {"one group, no disposal, entries", false, false, true, 2},
      {"one group, no disposal, no entries", false, false, false, 1},
      {"a disposal, entries", true, false, true, 3},
      {"two groups and the general recapitulation, entries", false, true, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& p : Documents()) fs::remove(p);
    fs::remove(BufferPath());
    std::vector<GroupeImmo> groupes;
    Save(c.cession ? Cede(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18),
                          "30/06/2007", 800, "DUPONT", "512")
                   : Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200),
         AssetE("MAT", "00001"));
    if (c.natures) Save(Actif("BUR", "00001", "01/01/2006", "L", 500, 20, 100, 100));
    etat.compta = c.compta;
    Report(Bornes());
    const std::vector<fs::path> docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    const std::string text = PdfText(docs[0].string());
    std::size_t debut = 0;
    int page = 0;
    while (debut <= text.size()) {
      std::size_t fin = text.find('\f', debut);
      if (fin == std::string::npos) fin = text.size();
      std::istringstream in(text.substr(debut, fin - debut));
      int lignes = 0;
      for (std::string l; std::getline(in, l);) lignes += l.find_first_not_of(' ') != l.npos;
      if (fin < text.size() || lignes > 0) {
        ++page;
        EXPECT_GT(lignes, 1) << "page " << page << "\n" << text;
      }
      debut = fin + 1;
    }
    EXPECT_EQ(PdfInfo(docs[0].string(), "Pages"), std::to_string(c.pages)) << text;
  }
}

// ---- Entries into the interface buffer ------------------------------------------------------

TEST_F(Reports, OneDotationEntryPerNature) {
  Save(Actif("MAT", "00001", "01/01/2005", "L", 6000, 20, 2400, 1200));
  Save(Actif("BUR", "00001", "01/01/2006", "L", 1752.50, 20, 350.50, 350.50));
  EXPECT_EQ(Report(Bornes()), EtatTampon::Ecrit);
  const std::vector<TampLigne> l = BufferLines();
  ASSERT_EQ(l.size(), 5u);
  struct Want {
    const char* compte;
    const char* sens;
    double montant;
  };
  const Want want[] = {
      {"68112", "D", 350.50}, {"28154", "C", 350.50}, {"68112", "D", 1200}, {"28154", "C", 1200}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(l[static_cast<std::size_t>(i)].Correcte());
    EXPECT_EQ(l[static_cast<std::size_t>(i)].journal, "OD    ");
    EXPECT_EQ(l[static_cast<std::size_t>(i)].colonne, " 1");
    EXPECT_EQ(l[static_cast<std::size_t>(i)].date, "31/12/2007");
    EXPECT_EQ(l[static_cast<std::size_t>(i)].compte, Fit(want[i].compte, 10));
    EXPECT_EQ(l[static_cast<std::size_t>(i)].sens, want[i].sens);
    EXPECT_EQ(std::lround(l[static_cast<std::size_t>(i)].montant * 100),
              std::lround(want[i].montant * 100));
    EXPECT_EQ(l[static_cast<std::size_t>(i)].libelle,
              Fit("Dotation du 01/01/2007 au 31/12/2007", 40));
  }
  EXPECT_EQ(l[4].genre, TampGenre::Fin);
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "ECRITURES DE COMPTABILITE GENERALE Au 31/12/2007"));
  EXPECT_TRUE(Has(lines, "TOTAL 1550.50 1550.50"));
  const auto notices = Integration();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].type, "Simple");
  EXPECT_NE(notices[0].text.find("01TampCG.Dat"), std::string::npos);
  // It names the ledger's program as its menu does, and no platform.
  EXPECT_EQ(notices[0].text.substr(notices[0].text.find("@. Pour")),
            "@. Pour Enregistrer les Ecritures dans le Journal @OD@ sous Compta K-Y, dans "
            "~Imports et Interfaces~, lancez ~Intégration du Tampon d'Interface~, ou plus "
            "simplement utilisez le raccourci : @ITI@"_cp);
}

TEST_F(Reports, ASaleGivesSixEntriesAfterTheDotations) {
  FicheImmo f = Cede(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18),
                     "30/06/2007", 800, "DUPONT", "512");
  f.NOMFRN = "MACHINES SA";
  Save(f);
  Save(Cede(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 0));
  Report(Bornes());
  std::vector<std::string> got;
  for (const TampLigne& t : BufferLines()) {
    if (t.genre == TampGenre::Mouvement) {
      got.push_back(TrimEnd(t.compte) + " " + t.sens + " " + KyNbCh::ChaineNb(t.montant, 2) + " " +
                    TrimEnd(t.libelle));
    } else if (t.genre == TampGenre::Suite) {
      got.push_back("  " + TrimEnd(t.libelle));
    }
  }
  const std::string dot = "Dotation du 01/01/2007 au 31/12/2007";
  EXPECT_EQ(got, (std::vector<std::string>{
                     "68112 D 99.18 " + dot, "28154 C 99.18 " + dot, "68112 D 99.18 " + dot,
                     "28154 C 99.18 " + dot,
                     // The scrapped asset (BUR comes first in the report).
                     "28154 D 400.00 Sortie sans Cession", "2154 C 400.00 Sortie sans Cession",
                     "6752 D 600.00 Sortie sans Cession", "2154 C 600.00 Sortie sans Cession",
                     // The sale: four entries of its value, two of its price.
                     "28154 D 400.00 Cession à DUPONT"_cp, "  MACHINES SA",
                     "2154 C 400.00 Cession à DUPONT"_cp, "  MACHINES SA",
                     "6752 D 600.00 Cession à DUPONT"_cp, "  MACHINES SA",
                     "2154 C 600.00 Cession à DUPONT"_cp, "  MACHINES SA",
                     "512 D 800.00 Cession à DUPONT"_cp, "  MACHINES SA",
                     "7752 C 800.00 Cession à DUPONT"_cp, "  MACHINES SA"}));
}

// The figures and the entries come from one computation that prints nothing and writes no buffer:
// the report prints them and the posting writes them.
TEST_F(Reports, ThePeriodIsComputedApartFromItsReport) {
  Save(Cede(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 800,
            "DUPONT", "512"));
  Save(Actif("BUR", "00001", "01/01/2006", "L", 1752.50, 20, 350.50, 350.50));
  const BornesEdition b = Bornes();
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  const PeriodeImmo p = CalculePeriode(Data(), etat.exer, b, g, true);
  EXPECT_TRUE(Printed().empty());
  EXPECT_FALSE(fs::exists(BufferPath()));

  // Each asset's figures, section by section, are those of ChiffresPeriode.
  ASSERT_EQ(p.groupes.size(), g.size());
  for (std::size_t i = 0; i < g.size(); ++i) {
    const std::pair<const std::vector<std::int32_t>*, const std::vector<ChiffresActif>*>
        sections[] = {{&g[i].ANouv, &p.groupes[i].ANouv},
                      {&g[i].Acq, &p.groupes[i].Acq},
                      {&g[i].Ces, &p.groupes[i].Ces}};
    for (std::size_t k = 0; k < 3; ++k) {
      const auto [L, chiffres] = sections[k];
      ASSERT_EQ(chiffres->size(), L->size());
      for (std::size_t j = 0; j < L->size(); ++j) {
        SCOPED_TRACE(::testing::Message() << "group " << i << " section " << k << " asset " << j);
        const ChiffresActif want = Figures((*L)[j], b, static_cast<Section>(k));
        const ChiffresActif& got = (*chiffres)[j];
        EXPECT_EQ(std::lround(got.VAL * 100), std::lround(want.VAL * 100));
        EXPECT_EQ(std::lround(got.DotBorn * 100), std::lround(want.DotBorn * 100));
        EXPECT_EQ(std::lround(got.CumFin * 100), std::lround(want.CumFin * 100));
        EXPECT_EQ(std::lround(got.VNC * 100), std::lround(want.VNC * 100));
      }
    }
  }

  // The dotations of the natures in the order met, then the sale.
  std::vector<std::string> got;
  for (const LigneEcriture& l : p.ecritures) {
    got.push_back(l.compte + " " + l.sens + " " + KyNbCh::ChaineNb(l.montant, 2));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"68112 D 350.50", "28154 C 350.50", "68112 D 99.18",
                                           "28154 C 99.18", "28154 D 400.00", "2154 C 400.00",
                                           "6752 D 600.00", "2154 C 600.00", "512 D 800.00",
                                           "7752 C 800.00"}));
  ASSERT_EQ(p.dotations.size(), 2u);
  EXPECT_EQ(p.dotations[0].nature, "BUR");
  ASSERT_EQ(p.cessions.size(), 1u);
  EXPECT_EQ(p.cessions[0].NOMCLT, "DUPONT");
  EXPECT_EQ(std::lround(p.cessions[0].VNC * 100), 60000);

  // A company that does not post its assets gets its disposals and no entry.
  const PeriodeImmo q = CalculePeriode(Data(), etat.exer, b, g, false);
  EXPECT_TRUE(q.ecritures.empty());
  EXPECT_TRUE(q.dotations.empty());
  EXPECT_EQ(q.cessions.size(), 1u);
}

// A run's figures, disposals and entries read back from the temporary file give the report and
// the buffer they give held in memory: a bound of one byte sends each line to the file alone, one
// of 300 bytes cuts lines across the blocks read back.
TEST_F(Reports, TheReportIsTheSameWhateverTheLinesHeldInMemory) {
  for (int i = 1; i <= 9; ++i) {
    const std::string num = KyNbCh::FZeroDev(i, 5);
    for (const char* nat : {"MAT", "BUR"}) {
      FicheImmo f = Actif(nat, num, "01/0" + std::to_string(i) + "/2005", i % 3 == 0 ? "D" : "L",
                          1000 + 10 * i, 20, 300.82, 199.18 + i);
      f.NOMFRN = "FOURNISSEUR " + num;
      if (i % 4 == 1) f = Cede(f, "30/06/2007", i == 1 ? 0 : 100 * i, "CLIENT " + num, "512");
      Save(f);
    }
    Save(Actif("MAT", KyNbCh::FZeroDev(20 + i, 5), "01/03/2007", "L", 500 + i, 20, 0, 80));
  }
  const BornesEdition b = Bornes();
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  auto run = [&](std::size_t borne) {
    fs::remove(BufferPath());
    for (const fs::path& d : Documents()) fs::remove(d);
    report::Imp().ModesDemandes = "[Imprimante]";
    EXPECT_EQ(EditionAmortissements(Data(), etat.exer, etat.titres, true, b, g,
                                    {.NumPage = true, .PasChoixMode = true}, {}, borne),
              EtatTampon::Ecrit);
    // The time printed in the page headings.
    std::vector<std::string> lignes = LastPrinted();
    static const std::regex heure("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    for (std::string& l : lignes) l = std::regex_replace(l, heure, "hh:mm:ss");
    return std::pair{lignes, BufferBytes()};
  };
  const auto enMemoire = run(kBorneSuite);
  ASSERT_TRUE(Has(enMemoire.first, "EDITION DES PLUS OU MOINS VALUES DE CESSION"));
  // Four sales of six entry lines, two assets scrapped of four.
  ASSERT_EQ(Count(enMemoire.first, "Cession à CLIENT"_cp), 24);
  ASSERT_EQ(Count(enMemoire.first, "Sortie sans Cession"), 8);
  ASSERT_GT(BufferLines().size(), 40u);
  for (std::size_t borne : {std::size_t{1}, std::size_t{300}}) {
    SCOPED_TRACE(borne);
    const auto r = run(borne);
    EXPECT_EQ(r.first, enMemoire.first);
    EXPECT_TRUE(r.second == enMemoire.second);
  }
}

TEST_F(Reports, NothingIsPostedWhenTheCompanyDoesNotPostItsAssets) {
  Parametres("[]", "N");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  EXPECT_EQ(Report(Bornes()), EtatTampon::SansObjet);
  EXPECT_FALSE(fs::exists(BufferPath()));
  EXPECT_FALSE(Has(LastPrinted(), "ECRITURES DE COMPTABILITE"));
  EXPECT_TRUE(Integration().empty());
}

TEST_F(Reports, ABufferNotIntegratedIsKeptAndOneCutShortIsReplaced) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  // Another program's entries, whole (end record): kept byte for byte, nothing written.
  const std::string movement = "VT    15/03/2007 141100001" + std::string(228, ' ');
  const std::string whole = movement + "\r\n" + std::string(253, '\0') + "\r\n";
  {
    std::ofstream out(BufferPath(), std::ios::binary);
    out << whole;
  }
  EXPECT_EQ(Report(Bornes()), EtatTampon::Conserve);
  EXPECT_EQ(BufferBytes(), whole);
  ASSERT_EQ(Integration().size(), 1u);
  EXPECT_EQ(Integration()[0].type, "Avertissement");
  EXPECT_NE(Integration()[0].text.find("(raccourci @ ITI@)"), std::string::npos);
  EXPECT_TRUE(Has(LastPrinted(), "ECRITURES DE COMPTABILITE GENERALE Au 31/12/2007"));

  // A file without its end record cannot be integrated: it is replaced.
  {
    std::ofstream out(BufferPath(), std::ios::binary | std::ios::trunc);
    out << movement << "\r\n";
  }
  EXPECT_EQ(Report(Bornes()), EtatTampon::Ecrit);
  const std::vector<TampLigne> l = BufferLines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(TrimEnd(l[0].compte), "68112");
  EXPECT_EQ(l[2].genre, TampGenre::Fin);
}

TEST_F(Reports, AnAbandonedReportPostsNothing) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Save(Cede(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 0));
  const BornesEdition b = Bornes();
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  report::Imp().ModesDemandes = "[Imprimante]";
  // The user abandons while the first group prints.
  const EtatTampon etatTampon = EditionAmortissements(
      Data(), etat.exer, etat.titres, true, b, g, {.NumPage = true, .PasChoixMode = true},
      [&](int, const std::string&, const TotNiveau&) { kd.Abandon() = true; });
  EXPECT_EQ(etatTampon, EtatTampon::SansObjet);
  EXPECT_FALSE(fs::exists(BufferPath()));
  EXPECT_TRUE(Integration().empty());
  EXPECT_FALSE(Has(LastPrinted(), "PLUS OU MOINS VALUES"));
}

// A batch program has no entry screen when the report opens; the entry engine's first use while
// it prints (the entries written) plugs its screen in. The report's end gives back no window it
// did not save: it ends as it would on a screen, the saved screens untouched.
TEST_F(Reports, AReportOpenedWithoutAScreenGivesNoWindowBack) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Save(Cede(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 99.18), "30/06/2007", 0));
  const BornesEdition b = Bornes();
  const std::vector<GroupeImmo> g = TriGroupes(Data(), b, true, etat.exer);
  const int sauves = entry::EntryState().NbEcransSauves;
  KyEdition::SetEcran(nullptr);
  report::Imp().ModesDemandes = "[Imprimante]";
  int recaps = 0;
  const EtatTampon etatTampon = EditionAmortissements(
      Data(), etat.exer, etat.titres, true, b, g, {.NumPage = true, .PasChoixMode = true},
      [&](int, const std::string&, const TotNiveau&) {
        ++recaps;
        entry::BrancheEdition();  // the screen comes up while the report prints
      });
  EXPECT_GT(recaps, 0);
  ASSERT_NE(KyEdition::Ecran(), nullptr);
  EXPECT_EQ(etatTampon, EtatTampon::Ecrit);
  EXPECT_EQ(entry::EntryState().NbEcransSauves, sauves);
  EXPECT_TRUE(Has(LastPrinted(), "PLUS OU MOINS VALUES"));
  // The next report, opened with the screen there, saves the window and gives it back.
  fs::remove(BufferPath());
  EXPECT_EQ(Report(b), EtatTampon::Ecrit);
  EXPECT_EQ(entry::EntryState().NbEcransSauves, sauves);
}

// ---- Cards -------------------------------------------------------------------------------------

TEST_F(Reports, CardsOfTheChosenGroupsInTheirOrder) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  Save(Actif("BUR", "00001", "01/01/2006", "L", 500, 20, 100, 100));
  Save(Actif("BUR", "00002", "01/01/2004", "L", 800, 20, 480, 160));
  BornesEdition b = Bornes();
  std::vector<GroupeImmo> g = TriGroupes(Data(), b, false, etat.exer);
  ASSERT_EQ(g.size(), 2u);
  std::swap(g[0], g[1]);  // chosen MAT first
  report::Imp().ModesDemandes = "[Imprimante]";
  EdtFiches(Data(), etat.exer, g, {.NumPage = true, .PasChoixMode = true});
  KyImp().CloEdt(false);
  std::vector<std::string> ordres;
  for (const std::string& l : LastPrinted()) {
    if (l.rfind("Nature:", 0) == 0) ordres.push_back(l.substr(7, 3));
    if (l.rfind("Ordre:", 0) == 0) ordres.back() += l.substr(6, 5);
  }
  EXPECT_EQ(ordres, (std::vector<std::string>{"MAT00001", "BUR00002", "BUR00001"}));
  // Each card ends its page, and nothing follows the last one: three cards, three pages.
  std::vector<fs::path> docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(PdfInfo(docs[0].string(), "Pages"), "3");

  // No group chosen: an empty report.
  EdtFiches(Data(), etat.exer, {}, {.NumPage = true, .PasChoixMode = true});
  KyImp().CloEdt(false);
}

}  // namespace
}  // namespace ky::testing

// Account listings on ledgers posted through the posting service: what the walker lists, in
// which order and with which balances, and the Comptes.csv file byte for byte.
#include "ledger/consult/listing/listing.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "ledger/posting/engine/posting_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"

namespace ky {
namespace {

using testing::Fit;
using testing::NouveauCompte;

// One line as the listing received it.
struct Vu {
  std::string date, jal, ordre, ana, let, labels;
  double debit = 0, credit = 0, solde = 0;
  bool soldeAffiche = false, gras = false, regroupe = false;
};

// An output that keeps what it receives.
class Memoire : public SortieCpt {
 public:
  bool Tableur() const override { return false; }
  bool OuvreCompte(CgData&, const LigneCpt&, const EtatCpt&) override {
    ++ouvertures;
    return true;
  }
  void Ligne(CgData& d, const LigneCpt& l, double SoldeProg) override {
    Vu v;
    v.date = DateService().DateStockTexte(l.Date);
    v.jal = std::string(KyNbCh::FRD(l.Journal)) + TexteOrdre(l);
    v.ordre = TexteOrdre(l);
    v.ana = TexteAnaEch(d, l);
    v.let = l.CodeLet;
    v.labels = l.Libelles;
    v.debit = KyNbCh::CVD(l.Debit);
    v.credit = KyNbCh::CVD(l.Credit);
    v.solde = SoldeProg;
    v.soldeAffiche = l.SOLDEPROG;
    v.gras = l.Gras;
    v.regroupe = l.Regroupe;
    lignes.push_back(v);
    if (abandonApres > 0 && lignes.size() >= abandonApres) abandon = true;
  }
  void LignesVides(int n) override { lignes.push_back(Vu{"", "", "", "", "", std::to_string(n)}); }
  // A section's subtotal, kept among the lines: "Total" in the journal column.
  void SousTotal(CgData&, const std::string& code, double total) override {
    Vu v;
    v.jal = "Total";
    v.ana = code;
    v.solde = total;
    lignes.push_back(v);
  }
  void Total(CgData&, const TotalCptLigne& t) override { totaux.push_back(t); }
  bool Abandon() override { return abandon; }
  void FinCompte() override { ++fins; }

  std::vector<Vu> lignes;
  std::vector<TotalCptLigne> totaux;
  int ouvertures = 0, fins = 0;
  std::size_t abandonApres = 0;
  bool abandon = false;
};

class AccountListing : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    Chart();
    Compte("411DUP", "DUPONT SA", true);
    Use("VT", " 1");
  }
  // An ordinary account of that name, letterable or not.
  void Compte(const std::string& n, const std::string& nom, bool lettrable) {
    NouveauCompte(D(), n, false, lettrable);
    B().NOMPC = Fit(nom, 40);
    const std::int32_t e = Find(CgIndex::Pc, Fit(n, 10));
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  // Posts a movement with the dates posting takes beyond the fixture's.
  std::int32_t Poste(Mvt m, const std::string& partielle = "", const std::string& ech = "") {
    VariablesMvt v;
    v.NOORDM = m.order;
    EXPECT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
    v.NCM = m.account;
    v.DATM = m.date;
    v.SENSM = m.sense;
    v.MTECRM = KyNbCh::MKD(m.amount);
    v.DATLETM = m.let;
    v.DATLETPM = partielle;
    v.DATEVM = ech;
    v.NOPM = m.piece1;
    v.ANOPM = m.piece2;
    v.LLIBM = m.labels;
    v.CODANAM = m.code;
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(D(), v, e);
    return e;
  }
  // Reads the account into the Pc buffers, as the callers do.
  void Prend(const std::string& n) { D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit(n, 10))); }
  OptionsMvtCpt Periode(const std::string& d1, const std::string& d2) {
    OptionsMvtCpt o;
    o.DATD = d1;
    o.DATF = d2;
    o.SOLDEPROG = true;
    return o;
  }
  Memoire Liste(const std::string& n, OptionsMvtCpt o) {
    Prend(n);
    Memoire m;
    bool cadre = false;
    EdtMvtCpt(D(), m, o, cadre, totD_, totC_);
    EXPECT_EQ(cadre, !m.lignes.empty());
    return m;
  }
  static std::string Colonne(const Memoire& m, std::string Vu::*champ) {
    std::string r;
    for (const Vu& v : m.lignes) r += (v.*champ).empty() ? "." : v.*champ, r += '|';
    return r;
  }
  double totD_ = 0, totC_ = 0;
};

TEST_F(AccountListing, DateOrderWithRunningBalanceAndTotals) {
  Mvt a{"41100001", "05/03/2024", "D", 100};
  a.labels = "[Facture 12,Suite]";
  Poste(a);
  Poste({"41100001", "20/03/2024", "C", 30});
  Poste({"41100001", "02/04/2024", "D", 1});  // after the period
  Poste({"41100002", "10/03/2024", "D", 7});  // another account
  Memoire m = Liste("41100001", Periode("01/03/2024", "31/03/2024"));
  ASSERT_EQ(m.lignes.size(), 2u);
  EXPECT_EQ(m.lignes[0].date, "05/03/2024");
  EXPECT_EQ(m.lignes[0].jal, "VT 1-1");
  EXPECT_EQ(m.lignes[0].labels, "[Facture 12,Suite]");
  EXPECT_EQ(m.lignes[0].solde, 100);
  EXPECT_EQ(m.lignes[1].credit, 30);
  EXPECT_EQ(m.lignes[1].solde, 70);
  ASSERT_EQ(m.totaux.size(), 1u);
  EXPECT_EQ(m.totaux[0].TotDebit, 100);
  EXPECT_EQ(m.totaux[0].TotCredit, 30);
  EXPECT_EQ(m.totaux[0].SoldeProg, 70);
  EXPECT_EQ(totD_, 100);
  EXPECT_EQ(m.ouvertures, 1);
  EXPECT_EQ(m.fins, 1);

  // An account with nothing to list prints nothing, not even its header.
  Memoire vide = Liste("60100000", Periode("01/03/2024", "31/03/2024"));
  EXPECT_TRUE(vide.lignes.empty());
  EXPECT_TRUE(vide.totaux.empty());
  EXPECT_EQ(vide.ouvertures, 0);
}

TEST_F(AccountListing, BalanceBroughtForwardFromMonthlyTotalsThenMovements) {
  Poste({"41100001", "10/01/2024", "D", 500});
  Poste({"41100001", "20/02/2024", "C", 120.5});
  Poste({"41100001", "03/03/2024", "D", 10});  // before the 15th
  Poste({"41100001", "16/03/2024", "D", 1});
  struct Case {
    std::string datd;
    double brought;
    std::size_t lines;
  } cases[] = {{"01/03/2024", 379.5, 3}, {"15/03/2024", 389.5, 2}, {"01/01/2024", 0, 4}};
  for (const Case& c : cases) {
    OptionsMvtCpt o = Periode(c.datd, "31/03/2024");
    o.SOLDANT = true;
    Memoire m = Liste("41100001", o);
    ASSERT_EQ(m.lignes.size(), c.lines) << c.datd;
    if (c.brought != 0) {
      EXPECT_TRUE(m.lignes[0].gras);
      EXPECT_EQ(m.lignes[0].debit, c.brought) << c.datd;
      EXPECT_EQ(m.lignes[0].date, DateService().TexteNoJour(DateService().DateTexteNo(c.datd) - 1));
      EXPECT_EQ(m.lignes[0].labels, "[SOLDE ANTERIEUR AU " + c.datd + "]");
    }
    EXPECT_EQ(m.lignes.back().solde, 390.5) << c.datd;
  }
}

TEST_F(AccountListing, LetteringFilterCodesAndPartialLettering) {
  // Lettered within the period on two dates, after the period, partially, and not at all.
  auto mvt = [](const char* date, const char* sense, double amt, const char* let) {
    Mvt m{"411DUP", date, sense, amt};
    m.let = let;
    return m;
  };
  Poste(mvt("02/03/2024", "D", 100, "25/03/2024"));
  Poste(mvt("03/03/2024", "D", 40, "10/03/2024"));
  Poste(mvt("04/03/2024", "C", 100, "25/03/2024"));
  Poste(mvt("05/03/2024", "D", 9, "10/04/2024"));      // lettered after DATF
  Poste(mvt("06/03/2024", "D", 5, ""), "20/03/2024");  // partially lettered
  Poste(mvt("07/03/2024", "C", 2, ""), "21/03/2024");
  Poste(mvt("08/03/2024", "D", 1, ""));
  Poste(mvt("09/03/2024", "C", 40, "10/03/2024"));

  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  Memoire avec = Liste("411DUP", o);
  EXPECT_EQ(Colonne(avec, &Vu::let), "A|B|A|°|/|/|.|B|"_cp);

  o.LET = false;
  Memoire sans = Liste("411DUP", o);
  // Lettered after the period still shows; the partial ones are hidden and summed at the end.
  ASSERT_EQ(sans.lignes.size(), 3u);
  EXPECT_EQ(Colonne(sans, &Vu::let), "°|.|.|"_cp);  // the last is the partial-lettering line
  const Vu& partiel = sans.lignes.back();
  EXPECT_TRUE(partiel.gras);
  EXPECT_EQ(partiel.debit, 3);
  EXPECT_EQ(partiel.date, "07/03/2024");
  EXPECT_EQ(partiel.labels, "[LETTRAGE PARTIEL DU " + DateService().DateCourte("06/03/2024") +
                                " AU " + DateService().DateCourte("07/03/2024") + "]");
  // The partial-lettering line has no "/": it is the hidden sum's own line.
  EXPECT_EQ(partiel.let, "");

  // LET off: a movement before DATD lettered after DATF counts in the brought-forward balance,
  // one lettered within the period does not.
  Poste(mvt("20/02/2024", "D", 70, "05/04/2024"));
  Poste(mvt("21/02/2024", "D", 80, "05/03/2024"));
  o.SOLDANT = true;
  Memoire report = Liste("411DUP", o);
  ASSERT_FALSE(report.lignes.empty());
  EXPECT_EQ(report.lignes[0].debit, 70);
  EXPECT_EQ(report.lignes[0].labels, "[SOLDE ANTERIEUR AU 01/03/2024,DES MOUVEMENTS NON LETTRES]");
}

TEST_F(AccountListing, PieceOrderGroupsByPieceWithEachGroupsBalance) {
  auto mvt = [](const char* date, double amt, const char* p1, const char* p2) {
    Mvt m{"411DUP", date, "D", amt};
    m.piece1 = p1;
    m.piece2 = p2;
    return m;
  };
  Poste(mvt("01/03/2024", 1, "F2", ""));
  Poste(mvt("02/03/2024", 2, "", ""));
  Poste(mvt("03/03/2024", 4, "F1", ""));
  Poste(mvt("04/03/2024", 8, "R9", "F2"));   // shares F2 only: joins F2
  Poste(mvt("05/03/2024", 16, "F1", "Z5"));  // neither shared... F1 is: joins F1
  Poste(mvt("06/03/2024", 32, "Q1", "Q2"));  // none shared: its first
  Poste(mvt("07/03/2024", 64, "", ""));
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  o.Mode = "P";
  Memoire m = Liste("411DUP", o);
  std::string amounts, shown;
  for (const Vu& v : m.lignes) {
    amounts += v.date.empty() ? "|" : std::to_string(static_cast<int>(v.debit)) + " ";
    if (v.soldeAffiche) shown += std::to_string(static_cast<int>(v.solde)) + " ";
  }
  // Blank pieces first, then F1, F2, Q1, each separated by two empty lines.
  EXPECT_EQ(amounts, "2 64 |4 16 |1 8 |32 ");
  EXPECT_EQ(shown, "66 20 9 32 ");
  EXPECT_EQ(m.lignes[2].labels, "2");
  EXPECT_EQ(m.totaux.at(0).SoldeProg, 127);

  // A title account prints nothing in piece mode or lettering order.
  o.Mode = "P";
  EXPECT_TRUE(Liste("411", o).lignes.empty());
}

TEST_F(AccountListing, LetteringOrderPartialFirstThenCodesThenOutsideThenUnlettered) {
  auto mvt = [](const char* date, double amt, const char* let) {
    Mvt m{"411DUP", date, "D", amt};
    m.let = let;
    return m;
  };
  Poste(mvt("01/03/2024", 1, ""));
  Poste(mvt("02/03/2024", 2, "20/03/2024"));
  Poste(mvt("03/03/2024", 4, "10/04/2024"));
  Poste(mvt("04/03/2024", 8, "10/03/2024"));
  Poste(mvt("05/03/2024", 16, ""), "11/03/2024");
  Poste(mvt("06/03/2024", 32, "20/03/2024"));
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  o.ELetr = true;
  Memoire m = Liste("411DUP", o);
  std::string r;
  for (const Vu& v : m.lignes)
    r += v.date.empty() ? "| " : std::to_string(static_cast<int>(v.debit)) + v.let + " ";
  // "/" group, then the codes in the walk's order (A = 20/03, B = 10/03), renumbered as printed,
  // then "°", then the unlettered.
  EXPECT_EQ(r, "16/ | 2A 32A | 8B | 4° | 1 "_cp);
}

TEST_F(AccountListing, MonthlyTotalsAndTitleAccounts) {
  Poste({"41100001", "10/01/2024", "D", 5});
  Poste({"41100001", "10/03/2024", "D", 100});
  Poste({"41100001", "20/03/2024", "C", 40});
  Poste({"41100002", "21/04/2024", "D", 3});
  Poste({"41100001", "21/05/2024", "D", 1});
  OptionsMvtCpt o = Periode("15/03/2024", "30/04/2024");
  o.MENS = true;
  o.SOLDANT = true;  // no brought-forward balance in monthly mode
  Memoire m = Liste("41100001", o);
  ASSERT_EQ(m.lignes.size(), 1u);  // March whole; April has no total
  EXPECT_EQ(m.lignes[0].date, "31/03/2024");
  EXPECT_EQ(m.lignes[0].labels, "[Total Mensuel 03/2024]");
  EXPECT_EQ(m.lignes[0].debit, 100);
  EXPECT_EQ(m.lignes[0].credit, 40);

  // A title account is listed as monthly totals whatever MENS says.
  OptionsMvtCpt t = Periode("01/03/2024", "30/04/2024");
  Memoire titre = Liste("411", t);
  EXPECT_EQ(Colonne(titre, &Vu::date), "31/03/2024|30/04/2024|");
  EXPECT_EQ(titre.lignes[1].solde, 63);
}

// A month whose total went back to zero (its movements deleted) is not listed.
TEST_F(AccountListing, MonthlyTotalsSkipAMonthBackAtZero) {
  Poste({"41100001", "10/03/2024", "D", 10});
  Delete(Poste({"41100001", "05/04/2024", "D", 5}));
  Poste({"41100001", "05/05/2024", "C", 2});
  ASSERT_TRUE(Pcm("41100001", "2024", "04").found);
  OptionsMvtCpt o = Periode("01/03/2024", "31/05/2024");
  o.MENS = true;
  Memoire m = Liste("41100001", o);
  EXPECT_EQ(Colonne(m, &Vu::date), "31/03/2024|31/05/2024|");
  EXPECT_EQ(m.lignes.at(1).solde, 8);
}

TEST_F(AccountListing, HistoryMonthsThenTheBroughtForwardBalanceRestartsTheRunningBalance) {
  auto historique = [this](const char* annee, const char* mois, double debit, double credit) {
    D().Blank(CgFile::Pch);
    B().NCPCM = Fit("41100001", 10);
    B().CAIPCM = "  ";
    B().ANNEEPCM = annee;
    B().MOISPCM = mois;
    B().DEBITPCM = KyNbCh::MKD(debit);
    B().CREDITPCM = KyNbCh::MKD(credit);
    D().Cree(CgFile::Pch);
  };
  historique("2022", "12", 50, 0);  // before the history period
  historique("2023", "01", 10, 0);
  historique("2023", "02", 0, 4);
  Poste({"41100001", "10/02/2024", "D", 100});
  Poste({"41100001", "10/03/2024", "D", 1});
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  o.His = true;
  o.DATDH = "01/01/2023";
  o.DATFH = "31/12/2023";
  o.SOLDANT = true;
  Memoire m = Liste("41100001", o);
  EXPECT_EQ(Colonne(m, &Vu::date), "31/01/2023|28/02/2023|.|29/02/2024|10/03/2024|");
  EXPECT_EQ(m.lignes[0].labels, "[Total Mensuel Historique 01/2023]");
  EXPECT_EQ(m.lignes[1].solde, 6);
  EXPECT_EQ(m.lignes[3].solde, 100);  // restarted at the brought-forward amount
  EXPECT_EQ(m.lignes[4].solde, 101);
  // All lines share one frame and one set of column totals.
  EXPECT_EQ(m.ouvertures, 1);
  EXPECT_EQ(m.totaux.at(0).TotDebit, 111);
  EXPECT_EQ(m.totaux.at(0).SoldeProg, 107);

  // Without a brought-forward balance the movements go on from the history months.
  o.SOLDANT = false;
  Memoire suite = Liste("41100001", o);
  EXPECT_EQ(suite.lignes.back().solde, 7);
}

TEST_F(AccountListing, RegroupedAnalyticLinesOfOneEntry) {
  const std::string c1("\0\x01", 2), c2("\0\x02", 2);
  B().ANA = "O";
  Prend("60100000");
  B().CPTANA = "O";
  D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("60100000", 10)));
  Mvt a{"60100000", "05/03/2024", "D", 10};
  a.code = c1;
  a.labels = "[Premier]";
  Poste(a);
  Mvt b{"60100000", "05/03/2024", "C", 3, "1"};  // same entry
  b.code = c2;
  Poste(b);
  Mvt c{"60100000", "06/03/2024", "D", 1};
  c.code = c1;
  Poste(c);
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  o.REGROUPANA = true;
  Memoire m = Liste("60100000", o);
  ASSERT_EQ(m.lignes.size(), 2u) << Colonne(m, &Vu::jal) << Colonne(m, &Vu::ana);
  EXPECT_TRUE(m.lignes[0].regroupe);
  EXPECT_EQ(m.lignes[0].ana, "Regroupt");
  EXPECT_EQ(m.lignes[0].debit, 10);
  EXPECT_EQ(m.lignes[0].credit, 3);
  EXPECT_EQ(m.lignes[0].labels, "[Premier]");
  EXPECT_EQ(m.lignes[0].ordre, " 1-1");
  EXPECT_FALSE(m.lignes[1].regroupe);
  EXPECT_EQ(m.lignes[1].solde, 8);
}

TEST_F(AccountListing, LetterExtractListsTheGivenRecordsUntilAnotherAccount) {
  const std::int32_t e1 = Poste({"41100001", "05/03/2024", "D", 1});
  const std::int32_t e2 = Poste({"41100001", "01/01/2023", "D", 2});  // outside any period
  const std::int32_t e3 = Poste({"41100002", "05/03/2024", "D", 4});
  const std::int32_t e4 = Poste({"41100001", "06/03/2024", "D", 8});
  OptionsMvtCpt o;
  o.Courrier = o.SOLDEPROG = o.ControlePage = true;
  o.LMvtCourrier = {e2, e1, e3, e4};
  Memoire m = Liste("41100001", o);
  EXPECT_EQ(Colonne(m, &Vu::date), "01/01/2023|05/03/2024|");
}

TEST_F(AccountListing, AnAbandonStopsTheAccountWithoutTotals) {
  for (int i = 1; i <= 5; ++i) Poste({"41100001", "0" + std::to_string(i) + "/03/2024", "D", 1});
  Prend("41100001");
  Memoire m;
  m.abandonApres = 2;
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  bool cadre = false;
  double d = 0, c = 0;
  EdtMvtCpt(D(), m, o, cadre, d, c);
  EXPECT_EQ(m.lignes.size(), 2u);
  EXPECT_TRUE(m.totaux.empty());
  EXPECT_EQ(m.fins, 1);
}

// Sections by analytic code, codes in the order of the selection: each code's brought-forward
// balance at the head of its section, its movements, then its subtotal; a code with only a
// brought-forward balance gets its line and subtotal, a code with neither is skipped, and a code
// that is not selected is not listed.
TEST_F(AccountListing, SectionsByAnalyticCode) {
  const std::string c1("\0\x01", 2), c2("\0\x02", 2), c3("\0\x03", 2), c4("\0\x04", 2),
      c5("\0\x05", 2);
  B().ANA = "O";
  Prend("60100000");
  B().CPTANA = "O";
  D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("60100000", 10)));
  auto mvt = [](const char* date, const char* sense, double amt, const std::string& code) {
    Mvt m{"60100000", date, sense, amt};
    m.code = code;
    return m;
  };
  Poste(mvt("10/02/2024", "D", 50, c1));
  Poste(mvt("05/03/2024", "D", 10, c1));
  Poste(mvt("20/03/2024", "C", 3, c1));
  Poste(mvt("10/04/2024", "D", 99, c1));  // after the period
  Poste(mvt("15/02/2024", "D", 7, c2));   // brought forward only
  Poste(mvt("06/03/2024", "D", 1, c4));
  Poste(mvt("07/03/2024", "D", 1000, c5));  // not selected
  BracketListService bl;
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  o.SOLDANT = true;
  o.AnaSep = true;
  o.LCodesAna = bl.Crelist({c4, c1, c3, c2});
  Memoire m = Liste("60100000", o);
  // The subtotals carry their code, in the order of the selection.
  std::string codes;
  for (const Vu& v : m.lignes)
    if (v.jal == "Total") codes += std::to_string(static_cast<int>(v.ana[1]));
  EXPECT_EQ(codes, "412");
  std::string r;
  for (const Vu& v : m.lignes)
    r += v.jal == "Total"
             ? "T" + std::to_string(static_cast<int>(v.solde)) + " "
             : (v.gras ? "*" : "") + std::to_string(static_cast<int>(v.debit - v.credit)) + "=" +
                   std::to_string(static_cast<int>(v.solde)) + " ";
  EXPECT_EQ(r, "1=1 T1 *50=51 10=61 -3=58 T57 *7=65 T7 ");
  ASSERT_EQ(m.totaux.size(), 1u);
  EXPECT_EQ(m.totaux[0].TotDebit, 68);
  EXPECT_EQ(m.totaux[0].TotCredit, 3);
  EXPECT_EQ(m.totaux[0].SoldeProg, 65);
  EXPECT_EQ(m.ouvertures, 1);

  // One code selected: its section without subtotal.
  o = Periode("01/03/2024", "31/03/2024");
  o.SOLDANT = true;
  o.AnaSep = true;
  o.LCodesAna = bl.Crelist({c1});
  Memoire un = Liste("60100000", o);
  r.clear();
  for (const Vu& v : un.lignes) r += std::to_string(static_cast<int>(v.debit - v.credit)) + " ";
  EXPECT_EQ(r, "50 10 -3 ");

  // Monthly totals by section: the months of each code in the period, no brought-forward line.
  o = Periode("01/03/2024", "31/03/2024");
  o.MENS = o.SOLDANT = o.AnaSep = true;
  o.LCodesAna = bl.Crelist({c1, c4});
  Memoire mois = Liste("60100000", o);
  r.clear();
  for (const Vu& v : mois.lignes)
    r += v.jal == "Total" ? "T" + std::to_string(static_cast<int>(v.solde)) + " "
                          : v.date + ":" + std::to_string(static_cast<int>(v.debit)) + "/" +
                                std::to_string(static_cast<int>(v.credit)) + " ";
  EXPECT_EQ(r, "31/03/2024:10/3 T7 31/03/2024:1/0 T1 ");

  // A non-analytic account is listed without sections.
  Poste({"41100001", "05/03/2024", "D", 4});
  Prend("41100001");
  B().CPTANA = "N";
  D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("41100001", 10)));
  o = Periode("01/03/2024", "31/03/2024");
  o.AnaSep = true;
  o.LCodesAna = bl.Crelist({c1, c2});
  Memoire simple = Liste("41100001", o);
  ASSERT_EQ(simple.lignes.size(), 1u);
  EXPECT_EQ(simple.lignes[0].debit, 4);
}

// Merged analytic lines in monthly mode: the totals of one month under several codes on one line.
TEST_F(AccountListing, RegroupedMonthlyTotals) {
  const std::string c1("\0\x01", 2), c2("\0\x02", 2);
  B().ANA = "O";
  Prend("60100000");
  B().CPTANA = "O";
  D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("60100000", 10)));
  for (const auto& [date, sens, mt, code] :
       std::vector<std::tuple<const char*, const char*, double, std::string>>{
           {"05/03/2024", "D", 10, c1}, {"06/03/2024", "C", 4, c2}, {"07/04/2024", "D", 2, c1}}) {
    Mvt m{"60100000", date, sens, mt};
    m.code = code;
    Poste(m);
  }
  OptionsMvtCpt o = Periode("01/03/2024", "30/04/2024");
  o.MENS = o.REGROUPANA = true;
  Memoire m = Liste("60100000", o);
  ASSERT_EQ(m.lignes.size(), 2u);
  EXPECT_EQ(m.lignes[0].labels, "[Total Mensuel 03/2024]");
  EXPECT_TRUE(m.lignes[0].regroupe);
  EXPECT_EQ(m.lignes[0].ana, "Regroupt");
  EXPECT_EQ(m.lignes[0].debit, 10);
  EXPECT_EQ(m.lignes[0].credit, 4);
  EXPECT_FALSE(m.lignes[1].regroupe);
  EXPECT_EQ(m.lignes[1].solde, 8);

  // "Regroupt" only when the company manages analytics: otherwise the due date (none here).
  B().ANA = "N";
  Memoire sans = Liste("60100000", o);
  EXPECT_TRUE(sans.lignes.at(0).regroupe);
  EXPECT_EQ(sans.lignes.at(0).ana, "");
}

// ---- Comptes.csv ------------------------------------------------------------------------------

std::string Contenu(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AccountListing, ComptesCsvByteForByte) {
  Compte("411X", "DUPONT; \"FILS\"", true);
  Mvt a{"411X", "15/03/2024", "D", 120};
  a.labels = "[Facture 12,réglé]"_cp;
  a.let = "20/03/2024";
  Poste(a);
  Mvt b{"411X", "20/03/2024", "C", 1500.5};
  b.labels = "[Avoir; n° 3]"_cp;
  Poste(b, "", "30/04/2024");
  const std::string chemin = dir_ + "/01Comptes.csv";
  for (bool soldeProg : {true, false}) {
    {
      FichierComptes f(chemin, dir_ + "/");
      OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
      o.SOLDEPROG = soldeProg;
      Prend("411X");
      bool cadre = false;
      double d = 0, c = 0;
      EdtMvtCpt(D(), f, o, cadre, d, c);
      EXPECT_TRUE(cadre);
      EXPECT_EQ(d, 0);  // no total line in a spreadsheet
    }
    const std::string nom = "\"DUPONT; \"\"FILS\"\"\"";
    const std::string attendu =
        "No Cpt;Nom Cpt;Date;Jal;Ordre;Ana/Ech;Let;Mvt Debit;Mvt Crédit;Sens Solde;Solde;"_cp +
        "Libellés Ecriture\r\n"_cp + "411X;" + nom +
        ";15/03/2024;VT; 1-1;;A;         120,00;;D;         120,00;"
        "Facture 12 réglé\r\n"_cp +
        "411X;" + nom + ";20/03/2024;VT; 2-1;" + DateService().DateCourte("30/04/2024") +
        ";;;       1 500,50;C;       1 380,50;\"Avoir; n° 3\"\r\n"_cp;
    EXPECT_EQ(Contenu(chemin), attendu) << soldeProg;
  }
}

// The movements partially lettered are hidden in one line, which the spreadsheet gets as the
// listing prints it: its last balance is the account's.
TEST_F(AccountListing, ComptesCsvHoldsThePartialLetteringLine) {
  Mvt a{"411DUP", "05/03/2024", "D", 100};
  Poste(a, "20/03/2024");
  Mvt b{"411DUP", "06/03/2024", "C", 40};
  Poste(b, "20/03/2024");
  Poste({"411DUP", "07/03/2024", "D", 10});
  const std::string chemin = dir_ + "/01Comptes.csv";
  {
    FichierComptes f(chemin, dir_ + "/");
    OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
    o.LET = false;
    Prend("411DUP");
    bool cadre = false;
    double d = 0, c = 0;
    EdtMvtCpt(D(), f, o, cadre, d, c);
  }
  const DateService ds;
  const std::string attendu =
      "No Cpt;Nom Cpt;Date;Jal;Ordre;Ana/Ech;Let;Mvt Debit;Mvt Crédit;Sens Solde;Solde;"_cp +
      "Libellés Ecriture\r\n"_cp +
      "411DUP;DUPONT SA;07/03/2024;VT; 3-1;;;          10,00;;D;          10,00;\r\n" +
      "411DUP;DUPONT SA;06/03/2024;;;;;          60,00;;D;          70,00;LETTRAGE PARTIEL "
      "DU " +
      ds.DateCourte("05/03/2024") + " AU " + ds.DateCourte("06/03/2024") + "\r\n";
  EXPECT_EQ(Contenu(chemin), attendu);
}

TEST(ComptesCsvFields, QuotedOnlyWhenNeeded) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      // What a spreadsheet would take for a formula reads as text.
      {"=1+1", "'=1+1"},
      {"+33 1 40", "'+33 1 40"},
      {"-5", "'-5"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"=HYPERLINK(\"http://x\";\"Voir\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"Voir\"\")\""},
      {"\t=1", "'\t=1"},
      {"A=B-C", "A=B-C"},
      {" =1", " =1"}};
  for (const auto& c : cases) EXPECT_EQ(ChampTableur(c.in), c.out) << c.in;
}

// Names and labels that a spreadsheet would evaluate are written as text; the amounts stay
// numbers.
TEST_F(AccountListing, ComptesCsvNeverHoldsAFormula) {
  const struct {
    const char *nom, *libelle, *cellNom, *cellLibelle;
  } cas[] = {
      {"=HYPERLINK(\"http://x\";\"Voir\")", "@SUM(1+1)",
       "\"'=HYPERLINK(\"\"http://x\"\";\"\"Voir\"\")\"", "'@SUM(1+1)"},
      {"+DUPONT", "-10", "'+DUPONT", "'-10"},
      {"DUPONT", "Facture", "DUPONT", "Facture"},
  };
  const std::string chemin = dir_ + "/01Comptes.csv";
  int i = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string compte = "411F" + std::to_string(++i);
    Compte(compte, c.nom, false);
    Mvt m{compte, "15/03/2024", "C", 1234.5};
    m.labels = std::string("[") + c.libelle + "]";
    Poste(m);
    FichierComptes f(chemin, dir_ + "/");
    OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
    Prend(compte);
    bool cadre = false;
    double d = 0, cr = 0;
    EdtMvtCpt(D(), f, o, cadre, d, cr);
    EXPECT_EQ(f.DerniereLigne(), compte + ";" + c.cellNom + ";15/03/2024;VT; " + std::to_string(i) +
                                     "-1;;;;       1 234,50;C;       1 234,50;" + c.cellLibelle);
  }
}

// A zero running balance leaves the sense field empty and writes the zero amount; a line without
// order and movement numbers shows the journal alone.
TEST_F(AccountListing, ComptesCsvZeroBalanceAndLinesWithoutNumbers) {
  Poste({"41100001", "05/03/2024", "D", 10});
  Poste({"41100001", "06/03/2024", "C", 10});
  const std::string chemin = dir_ + "/01Comptes.csv";
  FichierComptes f(chemin, dir_ + "/");
  OptionsMvtCpt o = Periode("01/03/2024", "31/03/2024");
  Prend("41100001");
  bool cadre = false;
  double d = 0, c = 0;
  EdtMvtCpt(D(), f, o, cadre, d, c);
  EXPECT_EQ(f.DerniereLigne(),
            "41100001;Compte 41100001;06/03/2024;VT; 2-1;;;;          10,00;;           0,00;");
  const struct {
    const char *ordre, *mvt, *texte;
  } cases[] = {{"12", "1", " 12-1"}, {"0", "0", ""}, {"", "", ""}, {"0", "3", " 0-3"}};
  for (const auto& k : cases) {
    LigneCpt l;
    l.Ordre = k.ordre;
    l.Mvt = k.mvt;
    EXPECT_EQ(TexteOrdre(l), k.texte) << k.ordre << "-" << k.mvt;
  }
}

// The spreadsheet and the exports are written under a temporary name, then renamed: a link
// planted at the temporary name is refused (naming it), one planted at the file's own name is
// replaced; the file the link points to is never written.
TEST_F(AccountListing, ExportsNeverWriteThroughAPlantedLink) {
  const std::string autre = dir_ + "/secret.txt";
  const std::string chemin = dir_ + "/01Comptes.csv";
  auto plante = [&](const std::string& lien) {
    std::filesystem::remove(lien);
    std::ofstream(autre, std::ios::binary) << "secret";
    std::filesystem::create_symlink(autre, lien);
  };
  const struct {
    const char* quoi;
    std::function<void(const std::string&)> ecrit;
  } cas[] = {
      {"Comptes.csv",
       [](const std::string& c) {
         FichierComptes f(c, {});
         f.Ferme();
       }},
      {"export",
       [](const std::string& c) {
         FichierTexteExport f(c, {});
         f.Ligne("ligne");
         f.Termine();
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    plante(chemin + ".tmp");
    try {
      c.ecrit(chemin);
      ADD_FAILURE() << "written through the link";
    } catch (const KyError& e) {
      EXPECT_NE(e.Description().find(chemin + ".tmp est un lien"), std::string::npos)
          << e.Description();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(chemin + ".tmp"));
    std::filesystem::remove(chemin + ".tmp");

    plante(chemin);
    c.ecrit(chemin);
    EXPECT_FALSE(std::filesystem::is_symlink(chemin));
    EXPECT_FALSE(std::filesystem::exists(chemin + ".tmp"));
    std::ifstream in(autre, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
  }
}

// Nor in a folder of the data reached through a link: a company folder that is a link to a
// folder elsewhere is refused, naming it, before any line.
TEST_F(AccountListing, ExportsNeverWriteInAFolderReachedThroughALink) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(dir_) / "data";
  const fs::path ailleurs = fs::path(dir_) / "ailleurs";
  fs::create_directories(data);
  fs::create_directories(ailleurs);
  fs::create_symlink(ailleurs, data / "02");
  const std::string chemin = (data / "02" / "02Bal.Txt").string();
  try {
    FichierTexteExport f(chemin, data.string() + "/");
    f.Ligne("ligne");
    f.Termine();
    ADD_FAILURE() << "written through the link";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Description(), "Le dossier " + (data / "02").string() + " est un lien : refusé"_cp);
  }
  EXPECT_TRUE(fs::is_empty(ailleurs));
}

TEST_F(AccountListing, ComptesCsvThatCannotBeCreatedRaises) {
  EXPECT_THROW(FichierComptes(dir_ + "/absent/folder/01Comptes.csv", dir_ + "/"), KyError);
}

}  // namespace
}  // namespace ky

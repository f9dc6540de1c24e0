// On a generated register of a thousand assets (fixed seed): the groups hold exactly the assets
// the selection rules give; every recapitulation, at every level and for every mode, holds the
// sums of the figures of its assets, its book value is what the assets kept are still worth;
// and the entries of the period (more than a thousand lines) balance.
#include <map>
#include <random>

#include "assets/reports/immo_reports_fixture.h"

namespace ky::testing {
namespace {

// Checks the depreciation report against figures recomputed asset by asset over a random but
// repeatable register. Generate fills the register; the test then derives the groups from the raw
// dates, compares them with those of TriGroupes, and adds up ChiffresPeriode in whole cents. Next
// it prints the report, which fills recaps, and walks these level by level, carrying the expected
// sums upwards. The interface buffer is read back last.
class RecapProperty : public ReportTest {
 protected:
  void Generate(int n) {
    // "O" makes the company post its assets; with "N" no buffer would be written and the entries
    // at the end could not be checked.
    Parametres("[Section,Chantier]", "O");
    Nature("INF", "INFORMATIQUE", "0");
    // Every draw moves the generator on, and some are made only in certain branches, so adding or
    // reordering one changes all the assets that follow.
    std::mt19937 gen(20071);
    const char* natures[] = {"MAT", "BUR", "INF"};
    const char* codes[] = {"[]", "[S1]", "[S2,C1]", "[S1,C2]", "[?,C1]", "[S3]"};
    const float taux[] = {10, 12.5f, 20, 25, 33.33f};
    const std::int32_t debut = Day("01/01/2000"), fin = Day("31/12/2007");
    std::map<std::string, int> numeros;
    DateService ds;
    UpdateNotices notices;
    for (int i = 0; i < n; ++i) {
      const std::string nat = natures[gen() % 3];
      const int mode = static_cast<int>(gen() % 10);  // 5 linear, 3 declining, 2 exceptional
      const double val = static_cast<double>(10000 + gen() % 9990000) / 100;
      const std::int32_t acq = debut + static_cast<std::int32_t>(gen() % (fin - debut + 1));
      std::int32_t ces = 0;
      // Half of them disposed of, most in 2007.
      if (gen() % 2 == 0) {
        // Never earlier than the acquisition, so the disposal cannot precede it and the modulo
        // below is at least 1.
        const std::int32_t de = gen() % 4 == 0 ? acq : std::max(acq, Day("01/04/2007"));
        ces = de + static_cast<std::int32_t>(gen() % (fin - de + 1));
      }
      FicheImmo f =
          Actif(nat, KyNbCh::FZeroDev(++numeros[nat], 5), "", "L", val, 0, 0, 0, codes[gen() % 6]);
      f.DATACQ = ds.DateNoTexte(acq);
      if (ces != 0) {
        f.DATCES = ds.DateNoTexte(ces);
        if (gen() % 2 == 0) {
          f.MTCESS = KyNbCh::MKD(static_cast<double>(gen() % 1000000) / 100);
          f.NOMCLT = "CLIENT";
          f.NCTRES = "512";
        }
      }
      if (mode < 8) {
        ActifAmort a;
        a.mode = mode < 5 ? 'L' : 'D';
        a.val = val;
        a.taux = taux[gen() % 5];
        a.acq = acq;
        a.ces = ces;
        const ResultatAmort r = CalculeAmort(a, etat.exer(1), true);
        f.MODAMO = std::string(1, a.mode);
        f.TAUX = KyNbCh::MKS(a.taux);
        f.CUMAMO = KyNbCh::MKD(r.cum);
        f.DOTAMO = KyNbCh::MKD(r.dot);
      } else {
        // At most 79 % is already depreciated and at most 49 % of the rest is added: on 1000.00,
        // 790.00 then 102.90, so the value is never exceeded.
        const double cum = acq >= etat.exer(1).ODeb ? 0 : KyNbCh::FA(val * (gen() % 80) / 100, 2);
        f.MODAMO = "E";
        f.CUMAMO = KyNbCh::MKD(cum);
        f.DOTAMO = KyNbCh::MKD(KyNbCh::FA((val - cum) * (gen() % 50) / 100, 2));
      }
      Save(f);
    }
  }
};

using Sommes = std::array<std::array<long, 4>, 3>;  // mode, then ValAmo CumDeb DotPer CumCes

// Whole cents, so that sums over many assets compare exactly, without the drift of added doubles.
long C(double x) { return std::lround(x * 100); }

TEST_F(RecapProperty, EveryRecapitulationAddsUpFromItsAssets) {
  Generate(1000);
  BornesEdition b = Bornes("01/04/2007", "30/09/2007");
  b.TabCrit = {2, 1};  // the section, then the nature
  b.RecapSeule = true;
  // Two codes of six characters, as in "S1    MAT   "; the date and number that follow in the key
  // would split the group.
  const std::size_t lg = 12;

  // The groups the rules give, from every asset.
  struct Attendu {
    std::vector<std::int32_t> an, a, c;
  };
  std::map<std::string, Attendu> attendus;
  DateService ds;
  {
    KyBa ba;
    std::string k, texte;
    std::int32_t e = 0, acq = 0, ces = 0;
    std::int16_t err = 0;
    std::vector<std::int32_t> tous;
    for (ba.Prem(Data().NBa(ImmoIndex::Immo), k, e, err); err == 0;
         ba.Suiv(Data().NBa(ImmoIndex::Immo), k, e, err)) {
      tous.push_back(e);
    }
    // The walk stops on any error, not just at the end of the index; the count shows that it went
    // through.
    ASSERT_EQ(tous.size(), 1000u);
    for (std::int32_t x : tous) {
      Data().Lire(ImmoFile::Immo, x);
      ds.DateStockNo(Data().buf.DATACQ, texte, acq);
      ds.DateStockNo(Data().buf.DATCES, texte, ces);
      // Bounds are inclusive: a disposal on 01/04/2007 stays in, one on 31/03/2007 drops out. A
      // zero date means not disposed of.
      if (acq > b.ODATFIN || (ces != 0 && ces < b.ODATDEB)) continue;
      Attendu& g = attendus[CleTri(Data().buf, b).substr(0, lg)];
      (acq < b.ODATDEB ? g.an : g.a).push_back(x);
      // Comes on top of the list above: an asset acquired in May and sold in August is in both a
      // and c. One sold after the period counts as kept.
      if (ces != 0 && ces <= b.ODATFIN) g.c.push_back(x);
    }
  }
  const std::vector<GroupeImmo> groupes = TriGroupes(Data(), b, true, etat.exer);
  ASSERT_EQ(groupes.size(), attendus.size());
  // Order inside a group is not compared, but a missing or repeated asset still shows.
  auto trie = [](std::vector<std::int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<Sommes> parGroupe;
  std::vector<std::array<long, 3>> vncGardes;  // what the assets kept are worth, by mode
  std::size_t gi = 0;
  for (const auto& [cle, att] : attendus) {
    SCOPED_TRACE("group " + cle);
    ASSERT_EQ(groupes[gi].G, cle);
    EXPECT_EQ(trie(groupes[gi].ANouv), trie(att.an));
    EXPECT_EQ(trie(groupes[gi].Acq), trie(att.a));
    EXPECT_EQ(trie(groupes[gi].Ces), trie(att.c));
    Sommes s{};
    std::array<long, 3> vnc{};
    // Reads the record buffer, so the asset must have been read just before.
    auto mode = [&] {
      const std::string m = Data().buf.MODAMO;
      return m == "L" ? 0 : m == "D" ? 1 : 2;
    };
    for (const auto& [liste, sec] : {std::pair{&att.an, Section::AN}, {&att.a, Section::A}}) {
      for (std::int32_t x : *liste) {
        Data().Lire(ImmoFile::Immo, x);
        const ChiffresActif f = ChiffresPeriode(Data().buf, b, etat.exer, sec);
        const int m = mode();
        s[m][0] += C(f.VAL);
        // Accumulated at the start of the period: 300.82 before the exercise plus 99.18 before the
        // period gives 400.00.
        s[m][1] += C(f.CumExer) + C(f.DotAnt);
        s[m][2] += C(f.DotBorn);
        if (std::find(att.c.begin(), att.c.end(), x) == att.c.end()) vnc[m] += C(f.VNC);
      }
    }
    for (std::int32_t x : att.c) {
      Data().Lire(ImmoFile::Immo, x);
      const ChiffresActif f = ChiffresPeriode(Data().buf, b, etat.exer, Section::C);
      // Cancels the value added above: 1000.00 less 1000.00, while the 400.00 accumulated goes to
      // CumCes, so a disposed asset leaves no book value.
      s[mode()][0] -= C(f.VAL);
      s[mode()][3] += C(f.CumFin);
    }
    parGroupe.push_back(s);
    vncGardes.push_back(vnc);
    ++gi;
  }

  // With false the groups just checked are printed as they are, not sorted again.
  Report(b, groupes, false);
  // Level 1 is each group; level k the sums since the last recapitulation of level k; the
  // general one everything.
  std::vector<Sommes> cumul(5, Sommes{});
  std::vector<std::array<long, 3>> vncCumul(5, std::array<long, 3>{});
  std::size_t g = 0;
  int generaux = 0;
  for (const Recap& r : recaps) {
    SCOPED_TRACE(std::to_string(r.niveau) + " " + r.titre);
    const auto n = static_cast<std::size_t>(r.niveau);
    ASSERT_GE(n, 1u);
    // Also keeps the index n + 1 used below within the five elements.
    ASSERT_LE(n, 3u);
    Sommes attendu = cumul[n];
    std::array<long, 3> vnc = vncCumul[n];
    if (n == 1) {
      ASSERT_LT(g, parGroupe.size());
      attendu = parGroupe[g];
      vnc = vncGardes[g];
      ++g;
    }
    for (std::size_t m = 0; m < 3; ++m) {
      const TotMode& t = r.totaux[m];
      EXPECT_EQ(C(t.ValAmo), attendu[m][0]) << m;
      EXPECT_EQ(C(t.CumDeb), attendu[m][1]) << m;
      EXPECT_EQ(C(t.DotPer), attendu[m][2]) << m;
      EXPECT_EQ(C(t.CumCes), attendu[m][3]) << m;
      EXPECT_EQ(C(t.CF()), attendu[m][2] + attendu[m][1] - attendu[m][3]) << m;
      EXPECT_EQ(C(t.VNC()), vnc[m]) << m;
      // Feeds the next level: the natures of a section add up in cumul[2], the sections in
      // cumul[3].
      for (std::size_t i = 0; i < 4; ++i) cumul[n + 1][m][i] += attendu[m][i];
      vncCumul[n + 1][m] += vnc[m];
    }
    // Cleared once compared, so the next section starts from zero.
    cumul[n] = Sommes{};
    vncCumul[n] = {};
    generaux += n == 3;
  }
  EXPECT_EQ(g, parGroupe.size());
  EXPECT_EQ(generaux, 1);

  // The entries: dotations and disposals, more than a thousand lines, balanced.
  long debit = 0, credit = 0;
  int mouvements = 0;
  for (const TampLigne& l : BufferLines()) {
    if (l.genre != TampGenre::Mouvement) continue;
    ++mouvements;
    (l.sens == "D" ? debit : credit) += C(l.montant);
  }
  // Without this an empty or unreadable buffer would balance at 0 = 0.
  EXPECT_GT(mouvements, 1000);
  EXPECT_EQ(debit, credit);
}

}  // namespace
}  // namespace ky::testing

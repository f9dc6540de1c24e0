// Lettering never changes an amount or a kept total: random postings on two letterable
// accounts, then random lettering runs (automatic, manual marks on random periods with and
// without the cancellation, unlettering of a group by the posting service), each checked
// against the ledger's own check (every account re-added, every lettering group balanced, no
// lettering date before its movement) and against a copy of every figure taken before.
#include <random>

#include "ledger/lettering/lettering_fixture.h"

namespace ky::testing {
namespace {

class LetteringProperty : public LetteringTest {
 protected:
  // Every record of the file with the bytes lettering may change blanked out.
  std::vector<std::string> Snapshot(CgFile f, std::initializer_list<std::pair<int, int>> masks) {
    std::vector<std::string> r;
    const std::int16_t c = D().NF(f);
    for (std::int32_t e = 1; e <= rf_.NbEnr(c); ++e) {
      std::string t;
      rf_.LireFichier(c, e, t);
      for (auto [at, n] : masks) {
        if (static_cast<int>(t.size()) >= at + n) t.replace(at, n, std::string(n, '.'));
      }
      r.push_back(t);
    }
    return r;
  }
  struct Figures {
    std::vector<std::string> ecrit, pc, pcm;
    bool operator==(const Figures&) const = default;
  };
  Figures Take() {
    return {Snapshot(CgFile::Ecrit, {{28, 3}, {89, 3}}), Snapshot(CgFile::Pc, {{52, 1}}),
            Snapshot(CgFile::Pcm, {})};
  }
};

TEST_F(LetteringProperty, LetteringKeepsEveryAmountAndTotalAndBalancesEveryGroup) {
  std::mt19937 rng(4512);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* accounts[] = {"41100010", "41100011"};
  const double amounts[] = {10, 20, 30, 45.5, 100, 0.01};
  const char* pieces[] = {"", "", "F1", "F2", "F3"};
  std::vector<std::int32_t> movements;
  for (int i = 0; i < 60; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/2024", 1 + pick(28), 1 + pick(6));
    movements.push_back(
        P(accounts[pick(2)], date, pick(2) ? "D" : "C", amounts[pick(6)], pieces[pick(5)]));
  }
  const Figures before = Take();
  ExpectSound();
  DateService ds;
  int lettered = 0, unlettered = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Account(accounts[pick(2)]);
    TableLettrage& t = TabLet();
    const int kind = pick(4);
    if (kind == 0) {
      std::int32_t deb = 0, fin = 0;
      LetLect(D(), t, false, false, deb, fin);
      if (LetAuto(t, MethodesDuCompte(D()), 0, {}).Lettre) EcrLettrage(D(), t);
    } else if (kind == 3) {
      // The posting service unletters the group of a lettered movement.
      const std::int32_t e = movements[static_cast<std::size_t>(pick(60))];
      D().Lire(CgFile::Ecrit, e);
      unlettered += Let(e) != "";
      DelettreGroupe(D());
    } else {
      // Manual lettering on a random period, marks typed on random lines, each settled as the
      // list settles it when the cursor reaches the next cell.
      std::int32_t deb = ds.DateTexteNo("01/0" + std::to_string(1 + pick(3)) + "/2024");
      std::int32_t fin = ds.DateTexteNo("28/0" + std::to_string(3 + pick(4)) + "/2024");
      const bool modlet = pick(2) == 0, anulet = modlet && pick(3) == 0;
      LetLect(D(), t, modlet, anulet, deb, fin);
      ListeLettrage& l = EtatListe();
      l.methodes = MethodesDuCompte(D());
      OuvreListe(t, l);
      TotauxListe(t, l);
      for (int k = 0; k < 12 && t.NbLet() > 0; ++k) {
        const std::int32_t i = 1 + pick(t.NbLet());
        l.CodeAvant = CodeAffLet(t, i);
        const char* marks[] = {"+", "+", "+", "*", "/", "-", ""};
        MarqueLigne(t, l, i, marks[pick(7)]);
        LetPlus(t, l);
        LetJustif(t, l);
        if (pick(15) == 0) {
          LetAutoListe(t, l);
          TotauxListe(t, l);
        } else if (pick(20) == 0) {
          ToutPartiel(t, l);
          TotauxListe(t, l);
        }
      }
      if (l.ModifManuelle || l.ModifAuto || anulet) EcrLettrage(D(), t);
    }
    t.Vide();
    for (std::int32_t e : movements) lettered += Let(e) != "";
    EXPECT_TRUE(Take() == before);
    ExpectSound();
    if (HasFailure()) break;
  }
  EXPECT_GT(lettered, 100);  // the runs did letter
  EXPECT_GT(unlettered, 0);
}

}  // namespace
}  // namespace ky::testing

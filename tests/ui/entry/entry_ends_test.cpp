// What ends a field, as a screen reads it: each key that can end a field typed into a real field
// on the in-memory screen, and the abandon, then the ending key read through the named codes.
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

class EntryEndsTest : public EntryKeysTest {
 protected:
  // Edits a field of five characters with the keys already scripted; the ending key.
  std::int16_t End() {
    const float lt = ks.WinLigne(4);
    const float ct = ks.WinCol(10);
    std::string value = "AB";
    std::int16_t tr = -1;
    ks.Modif(lt, 10, ct, 5, ks.WinCol(7), ct - ks.WinCol(0.6f), "C", value, tr, "F");
    return tr;
  }
};

TEST_F(EntryEndsTest, EveryEndingKeyReadsAsItsNamedCode) {
  struct Case {
    const char* name;
    int key;  // 0: no key, the script runs out and the wait is abandoned
    bool abandon, retour, avance, fonction, validation;
  };
  const Case cases[] = {
      {"Enter", 13, false, false, false, false, true},
      {"up arrow", 38, false, true, false, false, false},
      {"page up", 33, false, true, false, false, false},
      {"down arrow", 40, false, false, true, false, false},
      {"page down", 34, false, false, true, false, false},
      {"F1", 112, false, false, false, true, false},
      {"F10", 121, false, false, false, true, false},
      {"F12", 123, false, false, false, true, false},
      {"abandon", 0, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    if (c.key != 0) scripted->Key(c.key);
    const std::int16_t tr = End();
    if (c.key != 0) {
      EXPECT_EQ(tr, c.key) << c.name;
    }
    EXPECT_EQ(EstAbandon(tr), c.abandon) << c.name;
    EXPECT_EQ(EstRetour(tr), c.retour) << c.name;
    EXPECT_EQ(EstSortie(tr), c.retour || c.abandon) << c.name;
    EXPECT_EQ(EstAvance(tr), c.avance) << c.name;
    EXPECT_EQ(EstToucheFonction(tr), c.fonction) << c.name;
    EXPECT_EQ(EstValidation(tr), c.validation) << c.name;
    EXPECT_FALSE(EstReCalcul(tr)) << c.name;
  }
  kd.AbandonSaisie() = false;
}

TEST_F(EntryEndsTest, TheChoiceGridAnswersAreNoKeyAndKeepTheirValues) {
  // The after-cell hooks of the applications answer with these values: they must not move.
  static_assert(kTrReCalcul == -1 && kTrReSaisie == -2 && kTrReCalculAvecRed == -3);
  static_assert(kTrAbandon == 0);
  struct Case {
    std::int16_t tr;
    bool recalcul;
  };
  for (const Case& c :
       {Case{kTrReCalcul, true}, Case{kTrReCalculAvecRed, true}, Case{kTrReSaisie, false}}) {
    EXPECT_EQ(EstReCalcul(c.tr), c.recalcul) << c.tr;
    EXPECT_FALSE(EstAbandon(c.tr) || EstRetour(c.tr) || EstAvance(c.tr) ||
                 EstToucheFonction(c.tr) || EstValidation(c.tr))
        << c.tr;
  }
  // Keys just outside the ranges read as none of them.
  for (std::int16_t k : {KyDec::F13(), KyDec::FG(), KyDec::FD(), KyDec::Esc(), KyDec::BS()}) {
    EXPECT_FALSE(EstAbandon(k) || EstRetour(k) || EstAvance(k) || EstToucheFonction(k) ||
                 EstValidation(k) || EstReCalcul(k))
        << k;
  }
}

}  // namespace
}  // namespace ky

// The journal entry's company 01 with the movement programs installed in its hooks, on an
// in-memory screen that plays the keys typed into a choice list only once the list is on the
// screen (a list empties the keyboard as it opens). Movements can also be posted directly.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ledger/consult/checks/checks.h"
#include "ledger/entry/journal/journal_fixture.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/posting/numbering/numbering.h"
#include "ui/choice/KyChoix.h"

namespace ky::testing {

// Keys queued at the start play first; then the steps, one at a time when the program waits
// with nothing left to replay, a list step only once a list is on the screen.
class StepScreen : public WatchingScreen {
 public:
  struct Step {
    bool list;
    std::string text;
    int key;
    std::function<void()> before;  // run just before the keys are typed
  };
  StepScreen(int columns, int rows) : WatchingScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!watch.empty() && !seen) {
      for (int r = 0; r < 40 && !seen; ++r) seen = RowBytes(r).find(watch) != std::string::npos;
    }
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty() || ++idle > 1000) {  // run out, or a list that never came
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if (!steps.front().list || ListReady()) {
        idle = 0;
        const Step s = steps.front();
        steps.pop_front();
        if (s.before) s.before();
        if (!s.text.empty()) {
          if (!s.list) Key(27);  // the field emptied first
          Type(s.text);
        }
        if (s.key != 0) Key(s.key);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  // The list waits for its answer: its field shows the caret.
  bool ListReady() { return KyDec().AppEnCours() == "Choix" && Shown().caret.visible; }
  std::deque<Step> steps;
  int idle = 0;
};

// A stored movement: order/movement, account, sense, nature and amount.
struct Lu {
  std::int64_t ordre, mvt;
  std::string compte, sens, nature;
  double montant;
  bool operator==(const Lu&) const = default;
};
inline void PrintTo(const Lu& l, std::ostream* os) {
  *os << l.ordre << "/" << l.mvt << " " << l.compte << " " << l.sens << " " << l.montant << " "
      << l.nature;
}

class MovementsTest : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    auto s = std::make_unique<StepScreen>(100, 40);
    steps = s.get();
    watching = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching;
    rows_ = 40;
    main = Display::Get().MainWindow();
    kd.FApp() = main;
    kyp = main->Find("KyP");
    kd.KyF() = kyp;
    InstalleMouvementsSaisie();
    Journal("OD", "[1,2]", "");
    Colonne("OD", "1", true, "", "L");
    Colonne("OD", "2", true, "", "L");
  }

  // After the keys queued: a field typed then `key`; an answer typed in a list then `key`.
  void Then(const std::string& text, int key = kEnter) {
    steps->steps.push_back({false, text, key, {}});
  }
  void ThenKey(int key) { steps->steps.push_back({false, "", key, {}}); }
  // A yes/no field answered by its letter, which ends it.
  void Answer(const std::string& letter) { steps->steps.push_back({false, letter, 0, {}}); }
  void InList(const std::string& text, int key = kEnter, std::function<void()> before = {}) {
    steps->steps.push_back({true, text, key, std::move(before)});
  }

  // Posts a movement in journal `ja`, column `col` (the entry `ordre`, "0" for a new one);
  // returns its record number, and the entry's order in `ordre`.
  std::int32_t Poste(const std::string& ja, const std::string& col, std::string& ordre,
                     const std::string& compte, const std::string& sens, double montant,
                     const std::string& date = "15/03/2024", const std::string& nature = "FA") {
    CgData& d = Data();
    bool journal = false, colonne = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), Fit(ja, 6), d.NF(CgFile::Ja), journal);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit(ja, 6) + KyNbCh::FCD(col, 2), d.NF(CgFile::Jac),
                   colonne);
    EXPECT_TRUE(journal && colonne) << ja << " " << col;
    VariablesMvt v;
    v.NOORDM = ordre;
    EXPECT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    v.NCM = compte;
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(montant);
    v.CODNATM = nature;
    v.LLIBM = "[Libelle " + compte + "]";
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    ordre = v.NOORDM;
    return e;
  }
  std::string Poste(const std::string& ja, const std::string& col, const std::string& ordre,
                    const std::string& compte, const std::string& sens, double montant) {
    std::string o = ordre;
    Poste(ja, col, o, compte, sens, montant);
    return o;
  }
  // The journal `ja` in the Ja buffers, as the entry screen holds it.
  void Courant(const std::string& ja) {
    bool trouve = false;
    KyBa().LectCle(Data().NBa(CgIndex::Ja), Fit(ja, 6), Data().NF(CgFile::Ja), trouve);
    ASSERT_TRUE(trouve);
  }
  // The entry screen's layout, for the programs called directly.
  void Ecran() {
    KySaisie ks;
    ks.EffaceEcran(false);
    ks.DimensionFeuille(21, 95);
    std::string l = "[[CODJA,Journal,A,6],[NOCOLM,Colonne,A,2]]";
    ks.Mates(l);
  }

  // Order/movement, account, sense, nature and amount of the stored movements of `ja`.
  std::vector<Lu> Lus(const std::string& ja, bool nature = false) {
    std::vector<Lu> r;
    for (const std::string& m : Mouvements(ja)) {
      r.push_back({UnpackOrdMvt(CgPlace::ORDM.Of(m)), UnpackOrdMvt(CgPlace::NOMVTM.Of(m)),
                   std::string(KyNbCh::FRD(CgPlace::NCM.In(m))), CgPlace::SENSM.Of(m),
                   nature ? std::string(KyNbCh::FRD(CgPlace::CODNATM.In(m))) : "",
                   KyNbCh::CVD(CgPlace::MTM.Of(m))});
    }
    return r;
  }
  // Every kept total agrees with the movements.
  void TotauxCoherents() {
    const CgCheckResult a = VerifieEcritures(Data(), false);
    EXPECT_EQ(a.fault, "");
    const CgCheckResult b = VerifieTotauxMensuels(Data());
    EXPECT_EQ(b.fault, "");
  }

  StepScreen* steps = nullptr;
};

}  // namespace ky::testing

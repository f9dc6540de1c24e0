// The exercise table: the following exercises of twelve months each whatever the length of the
// current one, and the choice of an exercise in the list of the hundred.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "assets/amort/immo_amort.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

std::int32_t Day(const std::string& t) { return DateService().DateTexteNo(t); }

// Passes each bound twice, as text and as the day number derived from it, so the two forms agree
// on entry.
TabExer Table(const std::string& deb, const std::string& fin) {
  return ConsTabExer(deb, fin, Day(deb), Day(fin));
}

// Entry 2 starts the day after the first exercise ends and closes at the end of the same month one
// year on. A first exercise ending 15/06/2004 gives 16/06/2004 to 30/06/2005, and from entry 3 on
// the exercises start on the first of a month.
TEST(ConsTabExer, FollowingExercisesAreTwelveMonthsEndingAtAMonthEnd) {
  const struct {
    const char* deb;
    const char* fin;
    // Entries count from 1, the current exercise, so the computed ones start at 2.
    int entree;
    const char* entree_deb;
    const char* entree_fin;
  } cases[] = {
      {"01/01/2003", "31/12/2003", 2, "01/01/2004", "31/12/2004"},
      {"01/01/2003", "31/12/2003", 100, "01/01/2102", "31/12/2102"},
      {"01/01/2003", "30/06/2004", 2, "01/07/2004", "30/06/2005"},  // 18 months first
      {"01/07/2003", "31/12/2003", 2, "01/01/2004", "31/12/2004"},  // 6 months first
      {"16/06/2003", "15/06/2004", 2, "16/06/2004", "30/06/2005"},
      {"16/06/2003", "15/06/2004", 3, "01/07/2005", "30/06/2006"},
      {"01/03/2003", "29/02/2004", 2, "01/03/2004", "28/02/2005"},
      {"01/03/2003", "29/02/2004", 5, "01/03/2007", "29/02/2008"},
  };
  for (const auto& c : cases) {
    const TabExer t = Table(c.deb, c.fin);
    EXPECT_EQ(t(c.entree).DateDeb, c.entree_deb) << c.deb << " entry " << c.entree;
    EXPECT_EQ(t(c.entree).DateFin, c.entree_fin) << c.deb << " entry " << c.entree;
  }
  const TabExer t = Table("16/06/2003", "15/06/2004");
  EXPECT_EQ(t(1).DateDeb, "16/06/2003");
  EXPECT_EQ(t(1).OFin, Day("15/06/2004"));
  // Starts at 2 because each entry is compared with the one before: no gap or overlap in days, and
  // the day numbers must match the texts.
  for (int i = 2; i <= TabExer::kNbExer; ++i) {
    EXPECT_EQ(t(i).ODeb, t(i - 1).OFin + 1) << i;
    EXPECT_EQ(t(i).ODeb, Day(t(i).DateDeb)) << i;
    EXPECT_EQ(t(i).OFin, Day(t(i).DateFin)) << i;
  }
  EXPECT_EQ(t.NoExer, 1);
}

TEST(ConsTabExer, FromTheCurrentCompany) {
  KyDec kd;
  // Must come before ConsTabExer(), which takes no dates and finds them in the current company.
  kd.Entreprise("01", "ESSAI", "01/01/2026", "31/12/2026", "", Day("01/01/2026"), Day("31/12/2026"),
                0, "", "");
  const TabExer t = ConsTabExer();
  EXPECT_EQ(t(1).DateDeb, "01/01/2026");
  EXPECT_EQ(t(1).ODeb, Day("01/01/2026"));
  EXPECT_EQ(t(2).DateFin, "31/12/2027");
  EXPECT_EQ(t.NoExer, 1);
}

// The choice list as a stand-in: what it was given, and the line it answers.
class NotedChoix : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::string titre, entete, lignes;
  std::int64_t reponse = 0;

 protected:
  const MemberTable& Members() const override {
    // Built once and shared by all instances, so the handler receives its object as a parameter
    // instead of capturing it.
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedChoix>("ChoixList", [](NotedChoix& c, std::span<Value> a) {
        c.titre = AsText(a[0]);
        c.entete = AsText(a[1]);
        c.lignes = AsText(a[2]);
        // The chosen line goes back through the fourth argument; the return value stays empty.
        a[3] = c.reponse;
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

TEST(ChoixExer, TheHundredExercisesAndTheLineChosen) {
  KyDec kd;
  auto choix = std::make_shared<NotedChoix>();
  kd.DllChoix() = choix;
  const TabExer t = Table("01/01/2003", "31/12/2003");
  choix->reponse = 3;
  EXPECT_EQ(ChoixExer(t), 3);
  EXPECT_EQ(choix->titre, "Selection de l'Exercice à Editer"_cp);
  EXPECT_EQ(choix->entete, "[[G,10,Date Début],[G,10,Date Fin]]"_cp);
  BracketListService bl;
  ASSERT_EQ(bl.NbListe(choix->lignes), 100);
  EXPECT_EQ(bl.ProList(choix->lignes, 1), "[01/01/2003,31/12/2003]");
  EXPECT_EQ(bl.ProList(choix->lignes, 100), "[01/01/2102,31/12/2102]");
  // 0 matches no entry and must come back unchanged.
  choix->reponse = 0;
  EXPECT_EQ(ChoixExer(t), 0);
  // ChoixExer reaches this slot without being given kd, so the test empties it before leaving.
  kd.DllChoix() = nullptr;
}

}  // namespace
}  // namespace ky

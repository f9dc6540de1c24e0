// The life of a report: the device calls of a report printed then shown on the screen, the
// outputs replayed from memory, the end of a report, abandon and the choice reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "platform/base/cp1252.h"
#include "print/report/report_fixture.h"
#include "ui/entry/entry_state.h"

namespace ky {
namespace {

class ReportLife : public ReportTest {
 protected:
  // The top-level device calls, the page header's text (it holds the time) as "<entete n>".
  std::vector<std::string> Golden() const {
    static const std::regex header(
        "^EditionChaine No Page (\\d+) - Etat Essai Au 14/12/2026 A "
        "\\d\\d:\\d\\d:\\d\\d - Ent 01:SOCIETE ESSAI (.*)$");
    std::vector<std::string> out;
    for (std::string c :
         CallsOf({"ChoixModeEdition", "InitEdition", "NombreLignesParPage", "NouvelleLigne",
                  "PoliceEdition", "EditionChaine", "EditionImage", "FinEdition", "SupEdition"})) {
      std::smatch m;
      if (std::regex_match(c, m, header))
        c = "EditionChaine <entete " + m[1].str() + "> " + m[2].str();
      out.push_back(c);
    }
    return out;
  }
  // One text in a 10-cell zone at column 5, mode GS.
  void OneLine(const std::string& text) {
    imp.Ed(text, "A", 10, "0", 5, "G", "GS");
    imp.Edt();
  }
};

TEST_F(ReportLife, OneLinePrintedThenShownOnTheScreen) {
  Screen(120);  // 960 pixels: the screen scale is 1.0 in portrait
  record_screen = true;
  Answer("I");  // printer, and the screen left ticked
  imp.OuvEdt("Essai", {.NumPage = true});
  EXPECT_EQ(Golden(),
            (std::vector<std::string>{"ChoixModeEdition Portrait 0 0",
                                      "InitEdition Imprimante Portrait", "NombreLignesParPage"}));
  EXPECT_EQ(report::ListeSorties(), "[]");  // the blank line is stored, not output
  OneLine("Bonjour");
  EXPECT_EQ(report::ListeSorties(), "[[2,,1]]");
  imp.EdtFin();
  EXPECT_EQ(Golden(), (std::vector<std::string>{
                          "ChoixModeEdition Portrait 0 0",
                          "InitEdition Imprimante Portrait",
                          "NombreLignesParPage",
                          "NouvelleLigne",
                          "PoliceEdition Arial 7.2 0",
                          "EditionChaine <entete 1> 72 0 0 0 0",
                          "NouvelleLigne",
                          "NouvelleLigne",
                          "PoliceEdition Arial 10.08 0",
                          "EditionChaine Bonjour 575 0 0 0 0",
                          "FinEdition 0",
                          "InitEdition Ecran Portrait",
                          "NouvelleLigne",
                          "PoliceEdition Arial 9 0",
                          "EditionChaine <entete 1> 90 0 0 0 0",
                          "NouvelleLigne",
                          "NouvelleLigne",
                          "PoliceEdition Arial 12.96 0",
                          "EditionChaine Bonjour 720 0 0 0 0",
                          "FinEdition 0",
                          "SupEdition",
                      }));
  EXPECT_FALSE(kd.EditionEnCours());
  EXPECT_TRUE(imp.ModeImpChoisi());
}

TEST_F(ReportLife, ScreenOnlyIsNotReplayedAndUnemittedItemsAreLost) {
  record_screen = true;
  Answer("");  // the screen only
  imp.OuvEdt("Essai");
  EXPECT_TRUE(kd.EditionEnCours());
  EXPECT_EQ(kd.AppEnCours(), "Imp");
  OneLine("Vu");
  imp.Ed("Jamais", "A", 10, "0", 5, "G", "GS");  // never emitted
  imp.EdtFin();
  EXPECT_EQ(CallsOf({"InitEdition"}), std::vector<std::string>{"InitEdition Ecran Portrait"});
  const std::vector<std::string> texts = CallsOf({"EditionChaine"});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("EditionChaine Vu ", 0), 0u);
  EXPECT_FALSE(imp.ModeImpChoisi());
  // Ending again, or closing, does nothing more but clear the flag.
  calls.clear();
  kd.EditionEnCours() = true;
  imp.CloEdt();
  imp.EdtFin();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(ReportLife, TheReplayRepeatsBlankLinesAndPageFeeds) {
  record_screen = true;
  Answer("I");
  imp.OuvEdt(-1, 0, 10, "Essai");  // 10 lines a page, whatever the device says
  EXPECT_EQ(kd.NLI(), 10);
  OneLine("Un");
  imp.SautLigne(2);
  OneLine("Deux");
  imp.SautPage();
  OneLine("Trois");
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[1,,2],[3,,1],[1,,6],[4,,1]]");
  imp.EdtFin();
  // Both outputs: the same 11 new lines, the same texts.
  const std::vector<std::string> all = CallsOf({"InitEdition", "NouvelleLigne", "EditionChaine"});
  std::vector<std::string> first(
      all.begin() + 1, std::find(all.begin() + 1, all.end(), "InitEdition Ecran Portrait"));
  std::vector<std::string> second(
      std::find(all.begin(), all.end(), "InitEdition Ecran Portrait") + 1, all.end());
  EXPECT_EQ(std::count(first.begin(), first.end(), "NouvelleLigne"), 11);
  EXPECT_EQ(std::count(second.begin(), second.end(), "NouvelleLigne"), 11);
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const std::string& c) { return c.rfind("EditionChaine", 0) == 0; }),
            std::count_if(first.begin(), first.end(),
                          [](const std::string& c) { return c.rfind("EditionChaine", 0) == 0; }));
  EXPECT_EQ(KyEdition::StoredPages().size(), 0u);  // dropped by the end of the report
}

TEST_F(ReportLife, AnAbandonPrintsTheInterruptionOnceAndTheScreenShowsWhatWasRecorded) {
  record_screen = true;
  Answer("I");
  imp.OuvEdt("Essai");
  OneLine("Un");
  screen->Type("A");  // typed while the first line was output: seen at the next line
  OneLine("Deux");
  EXPECT_TRUE(kd.Abandon());
  OneLine("Trois");  // the program has not looked yet: nothing is recorded
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[3,,1]]");
  imp.EdtFin();
  const std::vector<std::string> out = CallsOf({"InitEdition", "EditionChaine", "EditionImage"});
  ASSERT_EQ(out.size(), 6u) << ::testing::PrintToString(out);
  EXPECT_EQ(out[0], "InitEdition Imprimante Portrait");
  EXPECT_EQ(out[1].rfind("EditionChaine Un ", 0), 0u);
  EXPECT_EQ(out[2], "EditionImage 1");
  EXPECT_EQ(out[3], "InitEdition Ecran Portrait");
  EXPECT_EQ(out[4].rfind("EditionChaine Un ", 0), 0u);
  EXPECT_EQ(out[5].rfind("EditionChaine Deux ", 0), 0u);
  EXPECT_FALSE(kd.Abandon());
}

// Esc on the choice cancels: nothing is output, on the printer or the screen, and the report is
// abandoned from its start, as when the user abandons it while it prints; the next report asks
// again.
TEST_F(ReportLife, EscOnTheChoiceOutputsNothing) {
  record_screen = true;
  screen->Type("I");  // the printer ticked, then Esc
  screen->Key(kd.Esc());
  imp.OuvEdt("Essai", {.NumPage = true});
  EXPECT_TRUE(kd.Abandon());
  OneLine("Un");
  imp.EdtFin();
  EXPECT_EQ(CallsOf({"EditionChaine", "EditionImage", "FinEdition"}), std::vector<std::string>{});
  EXPECT_FALSE(imp.ModeImpChoisi());
  EXPECT_FALSE(kd.EditionEnCours());

  calls.clear();
  Answer("I");
  imp.OuvEdt("Essai", {.PasChoixMode = true});
  EXPECT_EQ(CallsOf({"ChoixModeEdition"}).size(), 1u);
  EXPECT_FALSE(kd.Abandon());
  OneLine("Deux");
  imp.EdtFin();
  const std::vector<std::string> out = CallsOf({"InitEdition", "EditionChaine"});
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "InitEdition Imprimante Portrait");
}

TEST_F(ReportLife, TheChoiceIsReusedAndAskedWhenThereIsNoneYet) {
  // Reusing before any choice of the run: the dialog is shown all the same.
  Answer("I");
  imp.OuvEdt("Essai", {.PasChoixMode = true});
  EXPECT_EQ(CallsOf({"ChoixModeEdition"}).size(), 1u);
  imp.EdtFin();
  calls.clear();
  imp.OuvEdt("Essai", {.PasChoixMode = true});
  EXPECT_TRUE(CallsOf({"ChoixModeEdition"}).empty());
  EXPECT_EQ(CallsOf({"InitEdition"}), std::vector<std::string>{"InitEdition Imprimante Portrait"});
  EXPECT_TRUE(imp.ModeImpChoisi());
  imp.EdtFin();
}

TEST_F(ReportLife, OpeningOverAnOpenReportEndsItFirst) {
  const int levels_before = entry::EntryState().NbEcransSauves;
  Answer("");
  imp.OuvEdt("Premier");
  OneLine("Un");
  Answer("");
  imp.OuvEdt("Second");  // the first report is ended: its screen output is finished
  EXPECT_EQ(CallsOf({"SupEdition"}).size(), 1u);
  OneLine("Deux");
  imp.EdtFin();
  EXPECT_EQ(CallsOf({"SupEdition"}).size(), 2u);
  EXPECT_EQ(entry::EntryState().NbEcransSauves, levels_before);  // the window given back once each
}

TEST_F(ReportLife, ByNameWithOptionalArgumentsAndZonesGivenBack) {
  auto obj = std::make_shared<KyImp>();
  EXPECT_EQ(AsObject(CallByNameV(obj, "InstanceKyImp", {})), obj);
  Answer("");
  CallByNameV(obj, "OuvEdt",
              {Value(std::int64_t{0}), Value(std::int64_t{0}), Value(std::int64_t{0}),
               Value(std::string("Essai"))});
  std::vector<Value> args{Value(std::string("abcd")), Value(std::string("A")),
                          Value(std::int64_t{2}),     Value(std::string("0")),
                          Value(std::int64_t{1}),     Value(std::string("G")),
                          Value(std::string("@"))};
  // Through Ed an overflow ends the run.
  const std::string m = EndsWith([&] { CallByName(obj, "Ed", args); });
  EXPECT_NE(m.find("Dépassement de Zone :@ 4@ Max @ 2@ Dans Chaine @abcd"_cp), std::string::npos)
      << m;
  args[0] = Value(std::string("ab"));
  CallByName(obj, "Ed", args);
  EXPECT_EQ(AsText(args[6]), "PS");  // "@" is the mode of the previous item
  CallByNameV(obj, "Edt", {});
  CallByNameV(obj, "EdtFin", {});
  EXPECT_EQ(AsText(CallByNameV(obj, "ListeCodeImp", {})),
            "[GAS,MAS,GS,MS,PS,GASG,MASG,GSG,MSG,PSG,GD,MD,PD,TGD,IMD,IMS,IMT,IMU,PMD]");
}

// A long report printed, then shown: the report's memory holds the recent lines and the kinds,
// whatever the length, and the screen output still gets every line, read back from the file.
TEST_F(ReportLife, ALongReportKeepsItsMemoryBoundedAndReplaysEveryLine) {
  record_screen = true;
  Answer("I");  // printer, and the screen left ticked
  imp.OuvEdt("Essai");
  imp.CadrEdt("[PS,1,[[LIB,LIBELLE,A,10,G],[D,DEBIT,M,10,2,D]],[D]]");
  std::size_t most = 0;
  constexpr int kLignes = 2000;
  for (int i = 0; i < kLignes; ++i) {
    imp.ACol("LIB", "L" + std::to_string(i));
    imp.AColM("D", 1);
    imp.Elc();
    most = std::max(most, report::Lignes().LignesMem.EnMemoire());
  }
  EXPECT_LE(most, static_cast<std::size_t>(report::MemoireLignes::kLignesRecentes + 16));
  calls.clear();
  imp.EdtFin();
  // The screen's output: every line, in order, the first one long gone from memory.
  std::vector<std::string> texts;
  for (const std::string& c : CallsOf({"EditionChaine"})) {
    const std::string text = c.substr(14, c.find(' ', 14) - 14);  // after "EditionChaine "
    if (text.size() > 1 && text[0] == 'L' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos) {
      texts.push_back(text);
    }
  }
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kLignes));
  for (int i = 0; i < kLignes; i += 97) EXPECT_EQ(texts[i], "L" + std::to_string(i));
  EXPECT_EQ(texts.back(), "L" + std::to_string(kLignes - 1));
}

}  // namespace
}  // namespace ky

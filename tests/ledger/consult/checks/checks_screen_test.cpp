// The menu programs of the checks and of the piece-number index rebuild, typed on the
// in-memory screen over a ledger posted through the posting service.
#include "ledger/consult/checks/checks_screen.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "ledger/consult/checks/checks.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "print/report/report_life.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

using testing::Fit;
namespace fs = std::filesystem;

// Notes whether a text was on the screen at one of its waits.
class Watching : public ScriptedScreen {
 public:
  Watching() : ScriptedScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!when.empty()) Display::Get().Refresh();
    dump.clear();
    for (int r = 0; r < 40; ++r) dump += RowBytes(r) + "\n";
    for (int r = 0; r < 40; ++r) {
      const std::string row = RowBytes(r);
      for (const std::string& w : watch) {
        if (row.find(w) != std::string::npos) seen.insert(w);
      }
      if (!when.empty() && row.find(when) != std::string::npos) {
        when.clear();
        Key(13);
      }
    }
    // Enter still to come: the wait goes on (the preview computes its pages before it waits),
    // a bounded number of times, so that a test never spins.
    if (!when.empty() && Pending() == 0 && ++idle < 2000) return MemoryScreen::Poll(timeout_ms);
    return ScriptedScreen::Poll(timeout_ms);
  }
  int idle = 0;
  std::vector<std::string> watch;
  std::string when;  // Enter is typed once this text is on the screen
  std::set<std::string> seen;
  std::string dump;
};

class ChecksScreen : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    auto s = std::make_unique<Watching>();
    screen = s.get();
    Display::Get().Install(std::move(s));
    kd.FApp() = Display::Get().MainWindow();
    kd.KyF() = Display::Get().MainWindow()->Find("KyP");
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    kd.ClavierAuto() = false;
    kd.NCE() = "MENU";
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    KySaisie().VideClavierVirtuel();
    // The report goes to the PDF pseudo-printer (the only printer) or to the real preview;
    // the messages saying where a document went are noted.
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<testing::NotedMessages>();
    kd.DllMessage() = messages;
    kd.Abandon() = false;
    preview::InstallScreenPreview();
    Chart();
    Use("VT", " 1");
  }
  void TearDown() override {
    kd.AbandonSaisie() = false;
    kd.DllMessage() = nullptr;
    kd.Abandon() = false;
    print::PrinterService::Get().SetSource(nullptr);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    PostingTest::TearDown();
  }
  fs::path Editions() { return fs::path(kd.DirEnt()) / "Editions"; }
  // The lines of the one document printed on the PDF printer (CP1252, runs of blanks made one,
  // empty lines left out); the document is removed.
  std::vector<std::string> PrintedLines() {
    std::vector<fs::path> documents;
    if (fs::exists(Editions())) {
      for (const auto& e : fs::directory_iterator(Editions())) documents.push_back(e.path());
    }
    EXPECT_EQ(documents.size(), 1u);
    if (documents.size() != 1) return {};
    std::vector<std::string> lines;
    std::istringstream in(Utf8ToCp1252(testing::PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      std::string one;
      for (char c : line) {
        if (c == '\f') continue;
        if (c == ' ' && (one.empty() || one.back() == ' ')) continue;
        one += c;
      }
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty()) lines.push_back(one);
    }
    fs::remove(documents[0]);
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void EditPc512() {
    const std::int32_t e = Find(CgIndex::Pc, Fit("512", 10));
    D().Lire(CgFile::Pc, e);
    B().TOTDPC = KyNbCh::MKD(KyNbCh::CVD(B().TOTDPC) + 1);
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  void Sale(const std::string& account, double amount) {
    Post({account, "15/03/2024", "D", amount});
    Post({"512", "15/03/2024", "C", amount});
  }
  // Runs a program; true when it took the anomaly road.
  template <class F>
  bool Road(F run) {
    try {
      run();
    } catch (const testing::RoadEnded&) {
      return true;
    }
    return false;
  }

  KyDec kd;
  Watching* screen = nullptr;
  std::shared_ptr<testing::NotedMessages> messages;
};

TEST_F(ChecksScreen, UpOnTheQuestionLeavesWithoutChecking) {
  Sale("41100001", 100);
  for (int key : {38, 33}) {
    screen->Key(key);
    screen->watch = {
        "Voulez vous v\xE9rifier les Ecritures pass\xE9"
        "es plusieurs fois"};
    EXPECT_FALSE(Road([&] { VerCg(D()); }));
    EXPECT_EQ(screen->seen.size(), 1u);
    EXPECT_EQ(kd.NCE(), "MENU");  // no report was opened
    EXPECT_FALSE(kd.EditionEnCours());
  }
  EXPECT_FALSE(fs::exists(Editions()));
}

// The findings met before a stop are printed, with the figures behind the stop, and the report
// is closed before the anomaly road ends the run.
TEST_F(ChecksScreen, FindingsAndTheFiguresOfTheStopArePrintedBeforeTheStop) {
  Sale("41100001", 100);
  Sale("41100001", 100);
  EditPc512();
  screen->Type("o");   // look for duplicates
  screen->Type("IE");  // the printer ticked, the screen unticked
  screen->Key(13);
  EXPECT_TRUE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(presenter_->message,
            "@Le Contr\xF4le de Compta est Faux@. Motif de l'Erreur : @Diff\xE9rence Cumul d\xE9"
            "bit avec le plan comptable sur le compte 512       @Vous devez reconstruire avec "
            "votre pr\xE9"
            "c\xE9"
            "dent jeu de sauvegarde. @Contactez nous@ pour en savoir "
            "Plus#~ Dans ~@VerCg@.");
  EXPECT_FALSE(kd.EditionEnCours());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("Editions/CONTROLE_DE_COMPTABILITE_"), std::string::npos)
      << messages->shown[0];
  const std::vector<std::string> lines = PrintedLines();
  EXPECT_TRUE(Has(lines, "Contr\xF4le de Comptabilit\xE9 G\xE9n\xE9rale"));
  EXPECT_TRUE(Has(lines, "Jal VT Cpt 41100001 Date 15/03/2024 Ordre 3 Sens D Mt 100.00"));
  // Under a heading that says what such a line means, printed once.
  EXPECT_TRUE(Has(lines,
                  "Mouvements Peut-Etre Saisis Deux Fois (M\xEAme Journal, Compte, Date, Sens et "
                  "Montant) :"));
  EXPECT_TRUE(Has(lines,
                  "Compte 512 : cumul d\xE9"
                  "bit du plan comptable 1.00, total des "
                  "\xE9"
                  "critures 0.00, \xE9"
                  "cart 1.00"));
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_FALSE(Has(lines,
                   "cr\xE9"
                   "dit du plan"))
      << all;
}

TEST_F(ChecksScreen, FindingsBrowsedOnTheScreen) {
  Sale("41100001", 100);
  Sale("41100001", 100);
  screen->Type("o");
  screen->Key(13);                     // the dialog as proposed: the screen
  screen->when = "Pages Haut et Bas";  // the preview browsed, then left
  screen->watch = {"Jal VT Cpt 41100001 Date 15/03/2024 Ordre 3 Sens D Mt 100.00"};
  EXPECT_FALSE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(screen->seen.size(), 1u) << screen->dump;
  EXPECT_FALSE(screen->ran_out);
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(ChecksScreen, SoundLedgerEndsQuietly) {
  Sale("41100001", 100);
  screen->Key(13);  // no duplicate search
  screen->Type("IE");
  screen->Key(13);
  EXPECT_FALSE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(kd.NCE(), "CONTROLE DE COMPTABILITE");
  const std::vector<std::string> lines = PrintedLines();
  EXPECT_TRUE(Has(lines, "Contr\xF4le de Comptabilit\xE9 G\xE9n\xE9rale"));
  EXPECT_TRUE(Has(lines, "Contr\xF4le termin\xE9 : aucune anomalie"));
  EXPECT_FALSE(Has(lines, "Compte 41100001"));
  // The two accounts of the sale were moved.
  EXPECT_TRUE(Has(lines, "2 Comptes Mouvement\xE9s Contr\xF4l\xE9s"))
      << ::testing::PrintToString(lines);
  // The monthly check says it found nothing, and what it looked at: the chart's four titles and
  // four accounts.
  messages->noted.clear();
  EXPECT_FALSE(Road([&] { VerCgM(D()); }));
  EXPECT_EQ(presenter_->message, "");
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  EXPECT_EQ(messages->noted[0].text,
            "Contr\xF4le termin\xE9 : aucune anomalie. @8 Comptes et Titres Contr\xF4l\xE9s@.");
  // The box's title, after "Message Quorvane : ", leaves the corners of its 72-column border
  // free (70 cells between them, the title with a blank on each side).
  EXPECT_EQ(messages->noted[0].title, "V\xE9rification des Totaux Mensuels");
  EXPECT_LT(("Message Quorvane : " + messages->noted[0].title).size() + 2, 70u);
}

// An entry left unbalanced by a run cut short is named in the report; the check sends the user
// to journal entry, which takes it back, and never to a restore: the run goes on.
TEST_F(ChecksScreen, AnEntryCutShortIsNamedAndSentToJournalEntry) {
  Post({"41100001", "15/03/2024", "D", 100});
  Post({"512", "15/03/2024", "C", 100, "1"});
  Post({"41100001", "16/03/2024", "D", 50});
  screen->Key(13);  // no duplicate search
  screen->Type("IE");
  screen->Key(13);
  EXPECT_FALSE(Road([&] { VerCg(D()); }));
  EXPECT_EQ(presenter_->message, "");
  std::string dits;
  for (const std::string& m : messages->shown) dits += m + "\n";
  EXPECT_NE(dits.find("Ouvrez leur Journal dans l'Entr\xE9"
                      "e des Ecritures"),
            std::string::npos)
      << dits;
  EXPECT_EQ(dits.find("sauvegarde"), std::string::npos) << dits;
  const std::vector<std::string> lines = PrintedLines();
  EXPECT_TRUE(Has(lines,
                  "Ecriture 2 du Journal VT non Equilibr\xE9"
                  "e : Diff\xE9rence "
                  "D\xE9"
                  "bitrice 50.00"));
}

TEST_F(ChecksScreen, MonthlyCheckStopsOnAMissingMonthlyTotal) {
  Sale("41100001", 100);
  const std::int32_t e = Find(CgIndex::Pcm, Fit("41100001", 10) + "202403  ");
  ASSERT_NE(e, 0);
  D().Supprime(CgFile::Pcm, e);
  EXPECT_TRUE(Road([&] { VerCgM(D()); }));
  EXPECT_NE(presenter_->message.find("Pas de Total Mensuel sur le compte 41100001  @Vous devez "
                                     "Lancer un Contr\xF4le de Comptabilit\xE9 Traditionnel"),
            std::string::npos)
      << presenter_->message;
  EXPECT_NE(presenter_->message.find("~@VerCgM@."), std::string::npos);
  // The figures behind the stop stay on the surface.
  Display::Get().Refresh();
  bool figures = false;
  for (int r = 0; r < 40; ++r) {
    figures |= screen->RowBytes(r).find(
                   "Compte 41100001 : cumuls du plan comptable d\xE9"
                   "bit "
                   "100.00, cr\xE9"
                   "dit 0.00, sans total mensuel") != std::string::npos;
  }
  EXPECT_TRUE(figures);
}

TEST_F(ChecksScreen, RebuildTellsWhyWaitsForEnterAndGivesBackTheKeptIndex) {
  Mvt m{"41100001", "15/03/2024", "D", 10};
  m.piece1 = "F1";
  m.piece2 = "F2";
  Post(m);
  m.piece2 = "";
  Post(m);
  Post({"512", "15/03/2024", "C", 20});
  const auto kept = WithPrefix(CgIndex::Ecritp, "");
  ASSERT_EQ(kept.size(), 3u);
  screen->watch = {"Nous allons reconstruire le B-Arbre ECRITP.DAB",
                   "RECONSTRUCTION DU B-ARBRE ECRITP.DAB"};
  screen->Key(13);
  RecEcrP(D());
  EXPECT_EQ(screen->seen.size(), 2u);
  EXPECT_EQ(WithPrefix(CgIndex::Ecritp, ""), kept);
  Display::Get().Refresh();
  bool progress = false;  // the last movement walked
  for (int r = 0; r < 40; ++r) {
    progress |= screen->RowBytes(r).find("VT     512        15/03/2024") != std::string::npos;
  }
  EXPECT_TRUE(progress);
  EXPECT_FALSE(screen->ran_out);
  // It ends saying what it did.
  ASSERT_FALSE(messages->noted.empty());
  EXPECT_EQ(messages->noted.back().text,
            "B-Arbre ECRITP.DAB Reconstruit sur 3 Mouvement(s) de Journal");
}

// Without a journal movement there is no screen to wait on; the user is still told the index
// was rebuilt, empty.
TEST_F(ChecksScreen, RebuildWithoutMovementShowsNothingAndEmptiesTheIndex) {
  KyBa().InsS(D().NBa(CgIndex::Ecritp), Fit("OSTALE", 30), 7);
  screen->watch = {"RECONSTRUCTION DU B-ARBRE ECRITP.DAB"};
  messages->noted.clear();
  RecEcrP(D());
  EXPECT_TRUE(screen->seen.empty());
  EXPECT_TRUE(WithPrefix(CgIndex::Ecritp, "").empty());
  EXPECT_EQ(kd.MarqueRecons(), "");
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  EXPECT_EQ(messages->noted[0].text,
            "B-Arbre ECRITP.DAB Reconstruit sur 0 Mouvement(s) de Journal");
}

}  // namespace
}  // namespace ky

// The company's ledger parameters: the proposals made from a stored record, the reading before
// every program with its switches, the repair after a company copy, and the parameter screen
// typed on the in-memory screen, checked on the parameter file.
#include <algorithm>
#include <sstream>

#include "ledger/app/cg_app_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/mode_dialog.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

// ---- Proposals made from a stored record --------------------------------------------------------

struct ProposeCase {
  const char* name;
  std::string stored;  // used part of the record
  std::string ficparbil, regass, monnaie, lettrage;
};

class ParCGProposeTest : public CgAppTest, public ::testing::WithParamInterface<ProposeCase> {};

TEST_P(ParCGProposeTest, CompletesBlankValues) {
  const ProposeCase& c = GetParam();
  Data().FillFrom(CgFile::Parcg, c.stored);
  const ParCG v = ParCGPropose(Data());
  EXPECT_EQ(v.FICPARBIL, c.ficparbil);
  EXPECT_EQ(v.REGASS, c.regass);
  EXPECT_EQ(v.MONNAIECG, c.monnaie);
  EXPECT_EQ(v.LetPiece + v.LetEchVal + v.LetSoldeNul + v.LetMtIdent + v.LetMtEgalSolde, c.lettrage);
  EXPECT_EQ(v.JALPARCG, Data().buf.JALPARCG);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParCGProposeTest,
    ::testing::Values(ProposeCase{"Complete", "01NNVT    BILAN.GA    OF     NONON", "BILAN.GA    ",
                                  "O", "F     ", "NONON"},
                      ProposeCase{"BlankBalanceFileResetsRegime",
                                  "01OO" + std::string(18, ' ') + "O", "BILAN.DAT", "N", "E",
                                  "OOOOO"},
                      ProposeCase{"BlankCurrency", "01OO      BILAN.DAT   O      NNNNN",
                                  "BILAN.DAT   ", "O", "E", "NNNNN"},
                      ProposeCase{"BlankFirstLetteringFlagSetsAll",
                                  "01OO      BILAN.DAT   NE      NNNN", "BILAN.DAT   ", "N",
                                  "E     ", "OOOOO"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Reading before every program
// ------------------------------------------------------------------

TEST_F(CgAppTest, ParamsSwitchesFollowTheFlagsExactly) {
  struct Case {
    std::string ana, bud;
    bool gestion_ana, gestion_bud;
  };
  for (const Case& c : {Case{"O", "N", true, false}, Case{"N", "O", false, true},
                        Case{"o", " ", false, false}, Case{"O", "O", true, true}}) {
    cg->OuvCg();
    RecordFileService().VideFichier(Data().NF(CgFile::Parcg));
    KyBa().Tuer(Data().NBa(CgIndex::Parcg));
    Record("01" + c.ana + c.bud + "      BILAN.DAT   NE     OOOOO");
    cg->OuvCg();
    EXPECT_TRUE(cg->LectParamCG()) << c.ana << c.bud;
    EXPECT_EQ(CgInterrupteurs().GestionAna, c.gestion_ana) << c.ana;
    EXPECT_EQ(CgInterrupteurs().GestionBud, c.gestion_bud) << c.bud;
  }
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_EQ(shell->init_appel_prog, 0);
}

TEST_F(CgAppTest, ParamsBlankCurrencyIsFrancsForTheRunOnly) {
  const std::string used = "01OO      BILAN.DAT   N      OOOOO";
  Record(used);
  const std::string before = Disk();
  ASSERT_EQ(before, Stored(used));
  cg->OuvCg();
  ASSERT_TRUE(cg->LectParamCG());
  EXPECT_EQ(Data().buf.MONNAIECG, "F     ");
  EXPECT_EQ(Disk(), before);
}

TEST_F(CgAppTest, ParamsLibraryDefaultsOfTheListingOptions) {
  const CgSwitches s;
  EXPECT_TRUE(s.EDTCOMPC);
  EXPECT_FALSE(s.EDTSEPANA);
  EXPECT_FALSE(s.EditionTitreCpt);
  EXPECT_FALSE(s.CPTPAGE);
}

// ---- Repair after a company copy
// -------------------------------------------------------------------

TEST_F(CgAppTest, ModifEntParamLeavesOnlyTheNewCode) {
  const std::string used = "01ONVT    BILAN.GA    OE     ONONO";
  ASSERT_EQ(Record(used), 1);
  cg->ModifEntParam("02");
  EXPECT_EQ(Keys(), std::vector<std::string>{"02=1"});
  EXPECT_EQ(Disk(), Stored("02" + used.substr(2)));
  // Run on the copy: its code finds record 1.
  kd.Cp() = "02";
  bool found = false;
  KyBa().LectCle(Data().NBa(CgIndex::Parcg), "02", Data().NF(CgFile::Parcg), found);
  EXPECT_TRUE(found);
  EXPECT_EQ(RecordFileService().LocFich(Data().NF(CgFile::Parcg)), 1);
}

TEST_F(CgAppTest, ModifEntParamMovesARecordNotAtOne) {
  // A file whose first record is deleted: the record is at 2.
  const std::string used = "01OO      BILAN.DAT   NE     OOOOO";
  RecordFileService rf;
  const std::int16_t nf = Data().NF(CgFile::Parcg);
  rf.EcrireFichier(nf, 1, "*SUP*");
  Data().FillFrom(CgFile::Parcg, used);
  rf.EcrireEnr(nf, 2);
  std::int32_t e = 0;
  KyBa ba;
  ba.Ins(Data().NBa(CgIndex::Parcg), "01", e);  // takes number 1: a stale index
  cg->ModifEntParam("03");
  EXPECT_EQ(Keys(), std::vector<std::string>{"03=1"});
  std::string one, two;
  rf.LireFichier(nf, 1, one);
  rf.LireFichier(nf, 2, two);
  EXPECT_EQ(one, Stored("03" + used.substr(2)));
  EXPECT_EQ(two.substr(0, 5), "*SUP*");
}

TEST_F(CgAppTest, ModifEntParamCutOffLeavesTheMarkThatAsksForTheRebuild) {
  ASSERT_EQ(Record("01ONVT    BILAN.GA    OE     ONONO"), 1);
  ASSERT_EQ(kd.MarqueRecons(), "");
  int writes = 0;
  // The record rewritten, then the index emptied: the disk fails before the key is back.
  RecordFileService::SetWriteFault(
      [&](const std::string&, std::int64_t, std::size_t) { return ++writes == 2; });
  EXPECT_ANY_THROW(cg->ModifEntParam("02"));
  RecordFileService::SetWriteFault({});
  EXPECT_EQ(kd.MarqueRecons(), "O");
  const std::string mark = kd.DirFich() + "01Recons.txt";
  EXPECT_TRUE(fs::exists(mark)) << mark;

  ResetSystemFileState();
  kd.MarqueRecons().clear();
  fs::remove(mark);
  cg->ModifEntParam("02");  // done whole: no mark stays
  EXPECT_EQ(kd.MarqueRecons(), "");
  EXPECT_EQ(Keys(), std::vector<std::string>{"02=1"});
}

TEST_F(CgAppTest, ModifEntParamWithoutRecordWritesNothing) {
  std::int32_t e = 0;
  KyBa().Ins(Data().NBa(CgIndex::Parcg), "01", e);
  cg->ModifEntParam("02");
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(Disk(), "");
}

// ---- The screen --------------------------------------------------------------------------------

TEST_F(CgAppTest, ScreenNewCompanyWarnedThenProposalsSaved) {
  Enters(10);
  EXPECT_TRUE(cg->LectParamCG());
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(scripted->Pending(), 0u);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0],
            "Avertissement|Paramètres CG de l'entreprise non renseignés|Vous devez saisir les "
            "@Paramètres de l'Entreprise@ qui sont inconnus"_cp);
  EXPECT_EQ(shell->init_appel_prog, 1);
  EXPECT_TRUE(OnScreen("ENTREE DES PARAMETRES DE L'ENTREPRISE"));
  EXPECT_TRUE(OnScreen("Création"_cp));
  // The balance file's help went with its field (TheBalanceFileHelpOnlyWithItsField).
  EXPECT_FALSE(OnScreen("Tapez BILAN.DAT Pour une Entreprise respectant le PCG82"));
  EXPECT_EQ(Disk(), Stored("01OO      BILAN.DAT   NE     OOOOO"));
  EXPECT_EQ(Keys(), std::vector<std::string>{"01=1"});
  EXPECT_TRUE(CgInterrupteurs().GestionAna);
  EXPECT_TRUE(CgInterrupteurs().GestionBud);
  EXPECT_EQ(Data().buf.MONNAIECG, "E     ");
  // The listing is offered after the save (answered no here).
  EXPECT_EQ(shell->editions, std::vector<std::string>{"CEPARCG"});
}

TEST_F(CgAppTest, ScreenBalanceFileMustExistInOneOfTheDirectories) {
  std::ofstream(dir / "Syst" / "BILAN.GA") << "\n";
  std::ofstream(dir / "01" / "B.DAT") << "\n";
  Enters(2);
  scripted->Key(27);  // Escape empties the field
  scripted->Type("NOPE.DAT");
  scripted->Key(13);  // refused: the same field again
  scripted->Key(27);
  scripted->Type("01/B.DAT");
  scripted->Key(13);  // a path, not a name: refused too
  scripted->Key(27);
  scripted->Type("bilan.ga");
  scripted->Key(13);
  Enters(7);
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(Disk(), Stored("01OO      bilan.ga    NE     OOOOO"));
}

TEST_F(CgAppTest, ScreenEmptyBalanceFileAndCurrencyAskedAgain) {
  Enters(2);
  scripted->Key(27);
  scripted->Key(13);  // empty: asked again
  scripted->Type("BILAN.DAT");
  scripted->Key(13);
  scripted->Key(13);  // REGASS
  scripted->Key(27);
  scripted->Key(13);  // empty currency: asked again
  scripted->Type("F");
  scripted->Key(13);
  Enters(5);
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(Disk(), Stored("01OO      BILAN.DAT   NF     OOOOO"));
}

// The scripted screen noting every row shown at each key read.
class SeenScreen : public ScriptedScreen {
 public:
  SeenScreen() : ScriptedScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    for (int r = 0; r < Rows(); ++r) seen += RowBytes(r) + "\n";
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::string seen;
};

// A balance-sheet file or a currency refused says why on the caret line while it is asked again.
TEST_F(CgAppTest, ScreenRefusalsSayWhy) {
  auto s = std::make_unique<SeenScreen>();
  SeenScreen* vu = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = vu;
  struct Cas {
    std::vector<std::string> champs;  // from the first field, each ended by Enter ("" keeps it)
    const char* motif;
  };
  const Cas cas[] = {
      {{"", "", "\x1b"}, "Fichier Param\xE8tre du Bilan Obligatoire - Curseur"},
      {{"", "",
        "\x1b"
        "BILAN.XXX"},
       "Fichier Param\xE8tre du Bilan BILAN.XXX Introuvable : BILAN.DAT, BILAN.GA ou BILAN.GC"},
      {{"", "", "", "", "\x1b"}, "Monnaie Obligatoire : E Compta en \x80"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    vu->seen.clear();
    for (const std::string& v : c.champs) {
      if (!v.empty() && v[0] == '\x1b') {
        scripted->Key(27);
        scripted->Type(v.substr(1));
      } else {
        scripted->Type(v);
      }
      scripted->Key(13);
    }
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EXPECT_FALSE(EntParCG(Data()));
    EXPECT_NE(vu->seen.find(c.motif), std::string::npos);
  }
}

// A refusal wider than the screen's form, on the smallest terminal: the form stays where it is,
// the refusal is wrapped whole above the caret's line, and the help line it covered comes back
// once the value is taken.
TEST_F(CgAppTest, AWideRefusalNeverMovesTheForm) {
  class RowsScreen : public ScriptedScreen {
   public:
    RowsScreen() : ScriptedScreen(100, 30) {}
    std::optional<InputEvent> Poll(int timeout_ms) override {
      std::vector<std::string> rows;
      for (int r = 0; r < Rows(); ++r) rows.push_back(RowBytes(r));
      if (seen.empty() || seen.back() != rows) seen.push_back(rows);
      return ScriptedScreen::Poll(timeout_ms);
    }
    std::vector<std::vector<std::string>> seen;
  };
  auto s = std::make_unique<RowsScreen>();
  RowsScreen* vu = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = vu;
  Enters(2);
  scripted->Key(27);
  scripted->Type("NEXISTEPAS.D");
  scripted->Key(13);  // refused
  scripted->Key(27);
  scripted->Type("BILAN.DAT");
  scripted->Key(13);  // taken: the regime is asked, then the run is abandoned
  EXPECT_FALSE(EntParCG(Data()));
  EXPECT_EQ(Disk(), "");

  const std::string refus =
      "Fichier Param\xE8tre du Bilan NEXISTEPAS.D Introuvable : BILAN.DAT, BILAN.GA ou BILAN.GC "
      "- Curseur 001";
  const std::string aide =
      "F1 Enregistrement - Fl\xE8"
      "che et Page Haut Pour Remont\xE9"
      "e";
  // Where every label stands on the first screen: they stand there on every screen after it.
  std::vector<std::pair<std::string, std::size_t>> labels;
  const std::vector<std::string>& first = vu->seen.front();
  for (std::size_t r = 1; r + 3 < first.size(); ++r) {
    const std::size_t c = first[r].find_first_not_of(' ');
    if (c != std::string::npos) labels.push_back({first[r].substr(c, 20), c});
  }
  ASSERT_GE(labels.size(), 8u);
  int refused = 0, help_back = 0;
  for (const auto& rows : vu->seen) {
    std::string words;  // the last rows of the screen, read as one text
    for (std::size_t r = rows.size() - 3; r < rows.size(); ++r) {
      std::string row = rows[r];
      const std::size_t b = row.find_first_not_of(' ');
      if (b == std::string::npos) continue;
      row = row.substr(b, row.find_last_not_of(' ') + 1 - b);
      words += (words.empty() ? "" : " ") + row;
    }
    for (const auto& [label, column] : labels) {
      bool there = false;
      for (const std::string& r : rows) there = there || r.find(label) == column;
      EXPECT_TRUE(there) << label << "\n" << words;
    }
    if (words.find(refus) != std::string::npos) ++refused;
    if (refused > 0 && rows[rows.size() - 2].find(aide) != std::string::npos) ++help_back;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(help_back, 0);
}

// The help of the balance-sheet file stands under the fields only while that file is asked.
TEST_F(CgAppTest, TheBalanceFileHelpOnlyWithItsField) {
  class CaretScreen : public ScriptedScreen {
   public:
    CaretScreen() : ScriptedScreen(100, 30) {}
    std::optional<InputEvent> Poll(int timeout_ms) override {
      std::string all;
      for (int r = 0; r < Rows(); ++r) all += RowBytes(r) + "\n";
      const std::string ligne = RowBytes(Shown().caret.row);
      vus.push_back({ligne, all.find("Tapez BILAN") != std::string::npos});
      return ScriptedScreen::Poll(timeout_ms);
    }
    std::vector<std::pair<std::string, bool>> vus;  // the caret's row, the help shown
  };
  auto s = std::make_unique<CaretScreen>();
  CaretScreen* vu = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = vu;
  Enters(3);          // analytics, budgets, the balance file
  scripted->Key(38);  // Up: back on the balance file
  Enters(8);
  EXPECT_TRUE(EntParCG(Data()));
  int avec = 0, sans = 0;
  for (const auto& [ligne, aide] : vu->vus) {
    if (ligne.find("ENTREPRISE") != std::string::npos) continue;  // the listing's question
    SCOPED_TRACE(ligne);
    const bool bilan = ligne.find("FICHIER PARAMETRE DU BILAN") != std::string::npos;
    EXPECT_EQ(aide, bilan);
    ++(bilan ? avec : sans);
  }
  EXPECT_EQ(avec, 2);
  EXPECT_GE(sans, 9);
}

TEST_F(CgAppTest, ScreenLeftWithoutWriting) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  for (const Case& c : {Case{"UpOnFirstField", {38}}, Case{"UpUpFromSecond", {13, 38, 38}},
                        Case{"PageUpOnLast", {13, 13, 13, 13, 13, 13, 13, 13, 13, 33}}}) {
    for (int k : c.keys) scripted->Key(k);
    EXPECT_FALSE(EntParCG(Data())) << c.name;
    EXPECT_FALSE(scripted->ran_out) << c.name;
    EXPECT_EQ(scripted->Pending(), 0u) << c.name;
    EXPECT_EQ(Disk(), "") << c.name;
    EXPECT_TRUE(Keys().empty()) << c.name;
  }
  // F1 moves on like Enter: nothing is written before the last field is left.
  scripted->Key(112);
  scripted->Key(33);
  EXPECT_FALSE(EntParCG(Data()));
  EXPECT_EQ(Disk(), "");
  // Every way out sent the end notice of its start notice.
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

// Leaving with changed values asks first; "Annuler" (the focus) goes back to the field, "Ok"
// drops them.
TEST_F(CgAppTest, ScreenLeftWithChangesAsksFirst) {
  scripted->Key(13);    // ANA
  scripted->Type("N");  // BUD changed
  scripted->Key(38);    // back to BUD
  scripted->Key(38);    // back to ANA
  scripted->Key(38);    // leaving: asked, answered Annuler
  Enters(10);           // still on ANA: every field, then the save
  messages->answers = {"Annuler"};
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_EQ(scripted->Pending(), 0u);
  ASSERT_FALSE(messages->noted.empty());
  EXPECT_EQ(messages->noted[0].type, "Avertissement");
  EXPECT_EQ(messages->noted[0].focus, "Annuler");
  EXPECT_NE(messages->noted[0].text.find("n'ont pas été Enregistrées"_cp), std::string::npos);
  EXPECT_EQ(Disk(), Stored("01ON      BILAN.DAT   NE     OOOOO"));

  messages->noted.clear();
  scripted->Key(13);    // ANA
  scripted->Type("O");  // BUD changed back
  scripted->Key(33);    // page up: asked, answered Ok
  messages->answers = {"Ok"};
  EXPECT_FALSE(EntParCG(Data()));
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(Disk(), Stored("01ON      BILAN.DAT   NE     OOOOO"));
}

TEST_F(CgAppTest, ScreenUpGoesBackOneField) {
  scripted->Key(13);    // ANA
  scripted->Key(38);    // BUD: back to ANA
  scripted->Type("N");  // a yes/no field ends on its letter
  scripted->Type("N");  // BUD
  Enters(8);
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(Disk(), Stored("01NN      BILAN.DAT   NE     OOOOO"));
}

TEST_F(CgAppTest, ScreenModificationKeepsJournalCodeAndRecord) {
  ASSERT_EQ(Record("01OOACH   BILAN.DAT   OF     NNNNN"), 1);
  cg->OuvCg();
  scripted->Key(13);    // ANA
  scripted->Type("N");  // BUD
  Enters(8);
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_TRUE(OnScreen("MODIFICATION"));
  EXPECT_EQ(Disk(), Stored("01ONACH   BILAN.DAT   OF     NNNNN"));
  EXPECT_EQ(Keys(), std::vector<std::string>{"01=1"});
}

TEST_F(CgAppTest, ScreenCompletesAStoredRecord) {
  // A record without a balance-sheet file, in the association regime, without lettering flags.
  ASSERT_EQ(Record("01NOACH" + std::string(15, ' ') + "O" + std::string(7, ' ') + "N   "), 1);
  cg->OuvCg();
  Enters(10);
  EXPECT_TRUE(cg->LectParamCG());
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(Disk(), Stored("01NOACH   BILAN.DAT   NE     OOOOO"));
  EXPECT_FALSE(CgInterrupteurs().GestionAna);
  EXPECT_TRUE(CgInterrupteurs().GestionBud);
}

TEST_F(CgAppTest, ScreenOffersTheListingAfterASave) {
  int listed = 0;
  SetEdtParCG([&](CgData&) { ++listed; });
  Enters(10);
  EXPECT_TRUE(EntParCG(Data()));
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(shell->editions, std::vector<std::string>{"CEPARCG"});
  EXPECT_EQ(listed, 0);  // the answer was no
}

// Answered yes, the listing starts on a screen cleared of the parameters' lines: their helps
// ("Tapez BILAN.GC Si vous êtes un Golf Commercial") do not stay behind the listing's messages.
TEST_F(CgAppTest, TheListingStartsWithoutTheScreensHelpsBehindIt) {
  shell->imprime = true;
  std::string pendant;
  const auto ecran = [&] {
    Display::Get().Refresh();
    std::string all;
    for (int r = 0; r < screen->Rows(); ++r) all += screen->RowBytes(r) + "\n";
    return all;
  };
  int listed = 0;
  SetEdtParCG([&](CgData&) {
    ++listed;
    pendant = ecran();
  });
  Enters(10);
  EXPECT_TRUE(EntParCG(Data()));
  SetEdtParCG(nullptr);
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(shell->editions, std::vector<std::string>{"CEPARCG"});
  EXPECT_EQ(pendant.find("Golf"), std::string::npos) << pendant;
  EXPECT_EQ(pendant.find("BILAN.GC"), std::string::npos) << pendant;
}

// ---- The listing
// ----------------------------------------------------------------------------------

TEST_F(CgAppTest, ListingLinesShowYesNoFieldsAsOuiNonAndLetteringFlagsAsStored) {
  Record("01ON      BILAN.GA    XE     ONNON");
  EXPECT_EQ(LignesParCG(Data()), (std::vector<std::pair<std::string, std::string>>{
                                     {"CODE ENTREPRISE", "01"},
                                     {"VOULEZ VOUS GERER L'ANALYTIQUE", "OUI"},
                                     {"VOULEZ VOUS GERER LES BUDGETS", "NON"},
                                     {"FICHIER PARAMETRE DU BILAN", "BILAN.GA    "},
                                     {"REGIME ASSOCIATIF", "NON"},  // any value other than "O"
                                     {"Code Monnaie", "E     "},
                                     {"", ""},
                                     {"Lettrage Par No de Pièce"_cp, "O"},
                                     {"Lettrage Par Date Echéance/Valeur"_cp, "N"},
                                     {"Lettrage Par Solde Nul", "N"},
                                     {"Lettrage Par Montants Identiques", "O"},
                                     {"Lettrage Par Montant Egal à un Solde"_cp, "N"},
                                     {"", ""},
                                 }));
}

TEST_F(CgAppTest, ListingOnThePdfPrinter) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  edition::DiscardModeDialog();
  EdtParCG(Data());  // no record: no report
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  Record("01NO      BILAN.DAT   OE     NONON");
  scripted->Type("IE");  // the printer only
  scripted->Key(kd.CR());
  EdtParCG(Data());
  print::PrinterService::Get().SetSource(nullptr);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("EDITION_DES_PARAMETRES_DE_L"), std::string::npos)
      << messages->shown[0];
  std::vector<fs::path> documents;
  for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()) / "Editions")) {
    documents.push_back(e.path());
  }
  ASSERT_EQ(documents.size(), 1u);
  std::vector<std::string> lines;
  std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
  for (std::string line; std::getline(in, line);) {
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    if (!line.empty()) lines.push_back(line);
  }
  const std::vector<std::string> attendu = {
      "RubriquesDonnées"_cp,
      "CODEENTREPRISE01",
      "VOULEZVOUSGERERL'ANALYTIQUENON",
      "VOULEZVOUSGERERLESBUDGETSOUI",
      "FICHIERPARAMETREDUBILANBILAN.DAT",
      "REGIMEASSOCIATIFOUI",
      "CodeMonnaieE",
      "LettrageParNodePièceN"_cp,
      "LettrageParDateEchéance/ValeurO"_cp,
      "LettrageParSoldeNulN",
      "LettrageParMontantsIdentiquesO",
      "LettrageParMontantEgalàunSoldeN"_cp,
  };
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_LE(debut + static_cast<std::ptrdiff_t>(attendu.size()), lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<std::ptrdiff_t>(attendu.size())),
            attendu);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatEDITIONDESPARAMETRESDEL'ENTREPRISEAu", 0), 0u) << lines[0];
  EXPECT_EQ(PdfInfo(documents[0].string(), "Pages"), "1");
}

}  // namespace
}  // namespace ky::testing

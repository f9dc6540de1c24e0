// The dictionary's programs end to end on the in-memory screen: the listings printed through
// the report writer to PDF and read back, the definition domains (screen and listing), the
// B-tree viewer, and the file description program typed key by key, then the dictionary
// records on disk.
#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "print/output/mode_dialog.h"
#include "print/report/KyImp.h"
#include "shared/numtext/KyNbCh.h"
#include "support/anomaly_capture.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "system/dict/dict_specification.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr int kEnter = 13, kEsc = 27, kUp = 38, kF6 = 117;

class SeeingScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    Note();
    return ScriptedScreen::Poll(timeout_ms);
  }
  void Note() {
    for (const std::string& w : watch) {
      for (int r = 0; r < 40; ++r) {
        if (RowBytes(r).find(w) != std::string::npos) seen.insert(w);
      }
    }
  }
  std::vector<std::string> watch;
  std::set<std::string> seen;
};

// A screen whose keys for a list are typed only once the list waits for its answer (a list
// does not take keys typed ahead of it); the other keys are typed at once.
class StepScreen : public SeeingScreen {
 public:
  using SeeingScreen::SeeingScreen;
  struct Step {
    bool list;
    std::string text;
    int key;
  };
  std::optional<InputEvent> Poll(int timeout_ms) override {
    while (!steps.empty() && Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      const Step& s = steps.front();
      if (s.list && !(KyDec().AppEnCours() == "Choix" && Shown().caret.visible)) break;
      Type(s.text);
      if (s.key != 0) Key(s.key);
      steps.pop_front();
      waits = 0;
    }
    // A list about to open: waited for (a bounded number of passes), not abandoned.
    if (!steps.empty() && Pending() == 0 && ++waits < 1000) {
      Note();
      return MemoryScreen::Poll(timeout_ms);
    }
    return SeeingScreen::Poll(timeout_ms);
  }
  std::deque<Step> steps;
  int waits = 0;
};

struct RoadEnd {};

class DictPrograms : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<SeeingScreen>(100, 40);
    seeing = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = seeing;
    dir = testing::NewCompanyDir("ky_dict_programs");
    kd.DllChoix() = std::make_shared<KyChoix>();
    messages = std::make_shared<testing::NotedMessages>();
    kd.DllMessage() = messages;
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    edition::DiscardModeDialog();
    kys = std::make_shared<KyS>();
    kys->OuvS();
  }
  void TearDown() override {
    // Every text shown, on the screen or in a message, in its characters (no "Ã©" for "é").
    EXPECT_EQ(seeing->Utf8Shown(), "");
    for (const std::string& m : messages->shown) {
      EXPECT_EQ(FindUtf8InCp1252(m), std::string::npos) << m;
    }
    print::PrinterService::Get().SetSource(nullptr);
    edition::DiscardModeDialog();
    RecordFileService().FermeTout();
    ChainService::Oublie();
    kd.DllChoix() = nullptr;
    kd.DllMessage() = nullptr;
    kd.DllS() = nullptr;
    kd.AbandonSaisie() = false;
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  Dictionnaire& D() { return Dictionnaire::Get(); }
  void Field(const std::string& text, int key = kEnter) {
    scripted->Key(kEsc);
    scripted->Type(text);
    scripted->Key(key);
  }
  // The print dialog: the printer only (the PDF pseudo-printer here).
  void PrinterOnly() {
    scripted->Type("IE");
    scripted->Key(kEnter);
  }
  template <class F>
  void Run(F program) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    program();
    EXPECT_FALSE(scripted->ran_out);
  }
  // A report: the output looks for an abandon key while it prints, past the end of the script.
  template <class F>
  void Print(F program) {
    kd.AbandonSaisie() = false;
    program();
    kd.AbandonSaisie() = false;
  }
  std::vector<fs::path> Documents() {
    std::vector<fs::path> out;
    const fs::path editions = fs::path(kd.DirEnt()) / "Editions";
    if (!fs::exists(editions)) return out;
    for (const auto& e : fs::directory_iterator(editions)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The lines of the last document, CP1252, runs of blanks made one blank, trimmed.
  std::vector<std::string> Printed() {
    const std::vector<fs::path> docs = Documents();
    EXPECT_FALSE(docs.empty());
    std::vector<std::string> lines;
    if (docs.empty()) return lines;
    std::istringstream in(Utf8ToCp1252(testing::PdfText(docs.back().string())));
    for (std::string line; std::getline(in, line);) {
      std::string t;
      for (char c : line) {
        if (c == ' ' && (t.empty() || t.back() == ' ')) continue;
        t += c;
      }
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) lines.push_back(t);
    }
    return lines;
  }
  static int Find(const std::vector<std::string>& lines, const std::string& what, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
      if (lines[static_cast<std::size_t>(i)].find(what) != std::string::npos) return i;
    }
    return -1;
  }
  static std::string Dump(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  // Removes every file description: an empty dictionary.
  void VideDictionnaire() {
    bool trouve = true;
    std::string cle;
    for (KyBa().PremCle(D().NBaFic, D().NFFic, trouve, cle); trouve;
         KyBa().PremCle(D().NBaFic, D().NFFic, trouve, cle)) {
      SupprimeSpecification(RecordFileService().LocFich(D().NFFic));
    }
  }
  // CLIENT: a code, a flag, a record number; two trees; header of FACT and AVOIR, line of GROUPE.
  void DecritClient() {
    DictFichier f;
    f.nom = "CLIENT";
    f.longEnr = 64;
    f.lignes = {{"Code client", 'A', 6, 0, "CODE", 'A', 6},
                {"Actif", 'B', 1, 0, "ACTIF", 'A', 1},
                {"Lien", 'E', 3, 0, "LIEN", 'A', 3}};
    f.arbres = {{"CLIA", 'P', 6, "[[CODE,_,_]]"},
                {"CLIB", 'S', 90,
                 "[[VARIABLEAAAAAAAAAAAAAAAA,1,9],[VARIABLEBBBBBBBBBBBBBBBB,1,9],"
                 "[VARIABLECCCCCCCCCCCCCCCC,1,9]]"}};
    D().EcritFichier(f);
    D().EcritChainage({"AVOIR", 1, 4, "CLIENT", 7, 10});
    D().EcritChainage({"CLIENT", 1, 4, "GROUPE", 7, 10});
    D().EcritChainage({"FACT", 1, 4, "CLIENT", 7, 10});
  }

  fs::path dir;
  std::shared_ptr<KyS> kys;
  std::shared_ptr<testing::NotedMessages> messages;
  SeeingScreen* seeing = nullptr;
};

TEST_F(DictPrograms, ListOfFilesPutsTreesAndChainingsSideBySide) {
  DecritClient();
  PrinterOnly();
  std::string L;
  Print([&] { EdtListeFic(true, L); });
  EXPECT_NE(L.find("CLIENT"), std::string::npos);
  EXPECT_NE(L.find("ECRIT"), std::string::npos);  // the ledger's files are described too
  const std::vector<std::string> p = Printed();
  ASSERT_GE(Find(p, "EDITION LISTE DES FICHIERS SPECIFIES"), 0) << Dump(p);
  EXPECT_EQ(
      Documents().back().filename().string().rfind("EDITION_LISTE_DES_FICHIERS_SPECIFIES_", 0), 0u)
      << Documents().back();
  const int a = Find(p, "CLIA");
  ASSERT_GE(a, 0) << Dump(p);
  const std::string l1 = p[static_cast<std::size_t>(a)], l2 = p[static_cast<std::size_t>(a + 1)],
                    l3 = p[static_cast<std::size_t>(a + 2)];
  EXPECT_NE(l1.find("CLIENT"), std::string::npos) << l1;
  EXPECT_NE(l1.find("Entête Ligne AVOIR"_cp), std::string::npos) << l1;
  EXPECT_NE(l2.find("S CLIB"), std::string::npos) << l2;
  EXPECT_NE(l2.find("Ligne Entête GROUPE"_cp), std::string::npos) << l2;
  EXPECT_NE(l3.find("Entête Ligne FACT"_cp), std::string::npos) << l3;
  EXPECT_EQ(l3.find("CLI"), std::string::npos) << l3;
}

TEST_F(DictPrograms, SpecificationShowsPositionsFormatsAndWrappedKeys) {
  DecritClient();
  ASSERT_TRUE(D().LitFic("CLIENT"));
  PrinterOnly();
  Print([] { EdtFic(true); });
  const std::vector<std::string> p = Printed();
  const std::string all = Dump(p);
  for (const char* want :
       {"EDITION SPECIFICATIONS FICHIER CLIENT.DAT", "Longueur : 64 - No Canal : CLIENTD%",
        "Dépendance Par Entreprise", "B-Arbre Primaire : CLIA.dab - No Canal : CLIAT%",
        "B-Arbre Secondaire : CLIB.dab - No Canal : CLIBT%",
        "Chaînage de : AVOIR.dat (AVOIRD%) - Entête : CLIENT.dat (CLIENTD%)",
        "Position Chaînage Arrière : 1 - Chaînage Avant : 4",
        "Position Premier Chaîne : 7 - Dernier Chaîne : 10"}) {
    EXPECT_NE(all.find(Utf8ToCp1252(want)), std::string::npos) << want << "\n" << all;
  }
  // Three key elements of 30 characters: two on the heading's line, the third under them.
  const int k = Find(p, "Construction de la Clé : [VARIABLEAAAAAAAAAAAAAAAA,1,9]"_cp);
  ASSERT_GE(k, 0) << all;
  EXPECT_NE(p[static_cast<std::size_t>(k)].find("[VARIABLEBBBBBBBBBBBBBBBB,1,9]"),
            std::string::npos);
  EXPECT_EQ(p[static_cast<std::size_t>(k + 1)], "[VARIABLECCCCCCCCCCCCCCCC,1,9]");
  // The record number after fields of 6 and 1: positions 8 to 10, "No Enreg" then "E", A3.
  const int e = Find(p, "Lien");
  ASSERT_GE(e, 0) << all;
  EXPECT_NE(p[static_cast<std::size_t>(e)].find("No Enreg A3 LIEN$"), std::string::npos)
      << p[static_cast<std::size_t>(e)];
  EXPECT_NE(p[static_cast<std::size_t>(e)].find("Prédéfini 8 10"_cp), std::string::npos)
      << p[static_cast<std::size_t>(e)];
  EXPECT_GE(Find(p, "Code client"), 0);
  EXPECT_GE(Find(p, "Chaîne A6 CODE$"_cp), 0) << all;
}

TEST_F(DictPrograms, AnEmptyDictionaryOpensNoReport) {
  VideDictionnaire();
  std::string L = "x";
  Run([&] { EdtListeFic(true, L); });
  EXPECT_EQ(L, "[]");
  Run([] { EdtFicApp(); });
  EXPECT_TRUE(Documents().empty());
}

TEST_F(DictPrograms, AllSpecificationsFollowTheListPageAfterPage) {
  VideDictionnaire();
  DecritClient();
  DictFichier fact;
  fact.nom = "FACT";
  fact.longEnr = 16;
  fact.parEntreprise = false;
  fact.lignes = {{"Numero", 'N', 8, 0, "NUM", 'A', 8}};
  D().EcritFichier(fact);
  PrinterOnly();
  Print([] { EdtFicApp(); });
  const std::vector<std::string> p = Printed();
  const int liste = Find(p, "EDITION LISTE DES FICHIERS SPECIFIES");
  const int client = Find(p, "EDITION SPECIFICATIONS FICHIER CLIENT.DAT");
  const int facture = Find(p, "EDITION SPECIFICATIONS FICHIER FACT.DAT");
  ASSERT_GE(liste, 0) << Dump(p);
  EXPECT_GT(client, liste);
  EXPECT_GT(facture, client);
  EXPECT_GE(Find(p, "Indépendant des Entreprises"_cp), 0);
  EXPECT_EQ(testing::PdfInfo(Documents().back().string(), "Pages"), "3");
  // A document of its own name, never taken for the list alone nor for its last file.
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents().back().filename().string().rfind(
                "EDITION_DES_SPECIFICATIONS_DE_TOUS_LES_FICHIERS_", 0),
            0u)
      << Documents().back();
}

TEST_F(DictPrograms, DomainsAreEnteredDeletedOnlyOnYesAndListedWithTheirDefinitionFiles) {
  // Two domains; a definition file name that would leave the system folder is asked again.
  Field("DEVISE");
  Field("Devises");
  Field("../x");
  Field("DEVISE");
  Field("PAYS");
  Field("Pays");
  Field("PAYS");
  // F6 then no: nothing deleted; F6 then yes on a third one.
  Field("TEMP");
  Field("Provisoire");
  Field("TMP");
  Field("TEMP", kF6);
  scripted->Type("N");
  Field("TEMP", kF6);
  scripted->Type("O");
  scripted->Key(kUp);
  std::string code;
  std::int16_t tr = 0;
  seeing->watch = {"Enregistrement Précédent PAYS"_cp, "SUPPRESSION", "Création"_cp};
  Run([&] { EntDomaine(code, tr); });
  EXPECT_EQ(tr, kUp);
  EXPECT_EQ(code, "");
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  bool trouve = false;
  KyBa().LectCle(D().NBaDom, KyNbCh::FCG("DEVISE", 20), D().NFDom, trouve);
  ASSERT_TRUE(trouve);
  EXPECT_EQ(D().c.FDD, "DEVISE  ");
  KyBa().LectCle(D().NBaDom, KyNbCh::FCG("TEMP", 20), D().NFDom, trouve);
  EXPECT_FALSE(trouve);

  std::ofstream(kd.DirFichSyst() + "PAYS.DOM") << "FR France\r\nBE Belgique\r\nCH Suisse\r\n";
  PrinterOnly();
  Print([] { EdtDomaine(); });
  const std::vector<std::string> p = Printed();
  const int devise = Find(p, "DEVISE Devises DEVISE.DOM");
  ASSERT_GE(devise, 0) << Dump(p);
  EXPECT_EQ(p[static_cast<std::size_t>(devise + 1)], "Inconnu");
  const int pays = Find(p, "PAYS Pays PAYS.DOM");
  ASSERT_GE(pays, 0) << Dump(p);
  EXPECT_EQ(p[static_cast<std::size_t>(pays + 1)], "FR France");
  EXPECT_EQ(p[static_cast<std::size_t>(pays + 2)], "BE Belgique");
  EXPECT_EQ(p[static_cast<std::size_t>(pays + 3)], "CH Suisse");
}

TEST_F(DictPrograms, NodeTextsAreCutAfterTheirLastBarWithin150Characters) {
  const std::string a(139, 'a'), b(149, 'b'), c(110, 'c');
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {a + "|" + b + "|" + c, {a + "|", b + "|", c}},
      {std::string(200, 'x'), {std::string(150, 'x'), std::string(50, 'x')}},
      {"", {}},
      {std::string(150, 'y'), {std::string(150, 'y')}},
  };
  for (const auto& t : cases) EXPECT_EQ(CoupeTexteNoeud(t.text), t.lines) << t.text.size();
}

TEST_F(DictPrograms, ViewerPrintsTheHeaderOfAnEmptyTreeAndNoNode) {
  std::int16_t nba = 0;
  std::string pref;
  KyBa().B_Arbre(true, "Vide", 12, "S", nba, pref, false);
  PrinterOnly();
  std::string nom = "01VIDE.DAB";
  Print([&] {
    KyImp imp;
    imp.OuvEdt("Lecture du B-Arbre : " + nom);
    EdtBA(nom);
    imp.CloEdt(false);
  });
  const std::vector<std::string> p = Printed();
  for (const char* want :
       {"Longueur d'un Noeud 1024", "Longueur d'une Clé 12", "Nature de la Table S",
        "Nombre de Clés 0", "Adresse Racine 0", "Liste des Noeuds Libres : [",
        "Liste des Nos Enregistrements Fichier de Données Libres Car "
        "Supprimés :"}) {
    EXPECT_GE(Find(p, Utf8ToCp1252(want)), 0) << want << "\n" << Dump(p);
  }
  EXPECT_EQ(Find(p, "Noeud No"), -1) << Dump(p);
}

TEST_F(DictPrograms, ViewerOnADamagedIndexEndsOnTheAnomalyRoadWithoutLooping) {
  auto road = std::make_shared<testing::CapturedAnomaly>();
  KyAno::SetPresenter(road);
  SetExitOverride([](int, bool) { throw RoadEnd{}; });
  const char* env = std::getenv("KY_SOURCE_DIR");
  const fs::path source =
      env != nullptr ? fs::path(env) : fs::path(__FILE__).parent_path() / "../../..";
  for (const char* f : {"walk-loop-P1eqP0.Dab", "walk-loop-back.Dab"}) {
    const std::string name = std::string(f).substr(0, std::string(f).find('.'));
    fs::copy_file(source / "tests/fixtures/hostile" / f,
                  fs::path(kd.DirEnt()) / ("01" + name + ".Dab"),
                  fs::copy_options::overwrite_existing);
    std::int16_t nba = 0;
    std::string pref;
    KyBa().B_Arbre(true, name, 15, "S", nba, pref, false);
    std::string nom = "01" + name + ".DAB";
    road->message.clear();
    bool ended = false;
    try {
      EdtBA(nom);
    } catch (const RoadEnd&) {
      ended = true;
    }
    EXPECT_TRUE(ended) << f;
    EXPECT_NE(road->message.find("Index Endommagé"_cp), std::string::npos) << road->message;
    kd.MarqueRecons() = "N";
  }
  SetExitOverride(nullptr);
  KyAno::SetPresenter(nullptr);
}

TEST_F(DictPrograms, FieldRulesGiveFormatsTotalsAndNames) {
  const struct {
    char type;
    int dec, total;
    bool court;
    char format;
    int largeur;
  } formats[] = {
      {'M', 0, 4, true, 'I', 2},   {'M', 0, 5, true, 'I', 2},   {'M', 0, 5, false, 'S', 4},
      {'M', 0, 8, true, 'S', 4},   {'M', 0, 9, true, 'D', 8},   {'M', 2, 4, true, 'S', 4},
      {'M', 2, 9, true, 'S', 4},   {'M', 2, 10, true, 'D', 8},  {'M', 2, 17, true, 'D', 8},
      {'A', 0, 30, true, 'A', 30}, {'N', 2, 12, true, 'A', 12}, {'D', 0, 3, true, 'A', 3},
      {'E', 0, 3, true, 'A', 3},   {'B', 0, 1, true, 'A', 1}};
  for (const auto& f : formats) {
    const FormatInterne r = CalculeFormat(f.type, f.dec, f.total, f.court);
    EXPECT_EQ(r.format, f.format) << f.type << f.dec << " " << f.total;
    EXPECT_EQ(r.largeur, f.largeur) << f.type << f.dec << " " << f.total;
  }
  EXPECT_FALSE(TotalAccepte('M', 2, 3));
  EXPECT_TRUE(TotalAccepte('M', 2, 4));
  EXPECT_FALSE(TotalAccepte('M', 2, 18));
  EXPECT_TRUE(TotalAccepte('N', 0, 16));
  EXPECT_FALSE(TotalAccepte('N', 0, 17));
  EXPECT_FALSE(TotalAccepte('A', 0, 0));
  EXPECT_TRUE(QuestionEntierCourt('M', 0, 5));
  EXPECT_FALSE(QuestionEntierCourt('N', 0, 5));
  for (const char* ok : {"Nom1", "9ABC", "MT"}) EXPECT_TRUE(VariableValide(ok)) << ok;
  for (const char* ko : {"nom", "N-1", "N\xE9", ""}) EXPECT_FALSE(VariableValide(ko)) << ko;
  for (const char* ok : {"CLIENT", "c2"}) EXPECT_TRUE(NomFichierValide(ok)) << ok;
  for (const char* ko : {"CLI_1", "Cli\xE9", "", "CLIENTS"}) EXPECT_FALSE(NomFichierValide(ko));
  const std::pair<int, int> longueurs[] = {{100, 128}, {64, 64},    {1, 1}, {33, 64},
                                           {300, 512}, {600, 1024}, {0, 1}};
  for (const auto& [reelle, proposee] : longueurs) {
    EXPECT_EQ(LongueurProposee(reelle), proposee) << reelle;
  }
  EXPECT_EQ(ExempleDefaut('M', 2, 10, 'D', ""), "+999999.00");
  EXPECT_EQ(ExempleDefaut('M', 0, 4, 'I', ""), "+999 - Nombre Appartient à [-32768..32767]"_cp);
  EXPECT_EQ(ExempleDefaut('A', 0, 4, 'A', "Libelle"), "Libe");
  EXPECT_EQ(DomaineImplicite('M', 0, 'I'), "Ni¬Nul"_cp);
  EXPECT_EQ(DomaineImplicite('N', 0, 'A'), "Na>=0");
  EXPECT_EQ(DomaineImplicite('N', 2, 'A'), "Na¬Nul"_cp);
  EXPECT_EQ(DomaineImplicite('E', 0, 'A'), "");
  // A date: 3 characters imposed, its example and its domain.
  EXPECT_EQ(TotalImpose('D'), 3);
  EXPECT_FALSE(TotalAccepte('D', 0, 8));
  EXPECT_EQ(ExempleDefaut('D', 0, 3, 'A', ""), kd.Dat() + " Codée en Base 256"_cp);
  EXPECT_EQ(DomaineImplicite('D', 0, 'A'), "D Appartient à Exerc"_cp);
}

TEST_F(DictPrograms, FileSpecifiedLineByLineThenChangedThenDeleted) {
  constexpr int kF1 = 112, kF5 = 116;
  // A new file of two lines: a code of 6 and an amount of 12 with 2 decimals, packed in 8.
  Field("CLI");
  scripted->Key(kEnter);  // per company: yes
  Field("Code client");
  Field("A");
  Field("6");
  Field("CODE");
  scripted->Key(kEnter);  // the example proposed
  Field("");              // the primitive domain
  scripted->Key(kEnter);  // modification by the user
  Field("Montant");
  Field("M");
  Field("2");
  Field("12");
  Field("MT");
  scripted->Key(kEnter);
  Field("");
  scripted->Key(kEnter);
  Field("");              // an empty added line: the save
  scripted->Key(kEnter);  // the record length proposed
  scripted->Key(kUp);     // the B-tree tables: back to the file screen
  scripted->Key(kUp);     // the end
  seeing->watch = {"Champ No 1/ 0 - Position : 1 - Fichier : CLI.DAT",
                   "Champ No 2/ 1 - Position : 7 - Fichier : CLI.DAT",
                   "Champs Précédent : Code client CODE A 6"_cp,
                   "Format Interne : D8",
                   "Longueur Réelle 14"_cp,
                   "SAISIE DES TABLES B-ARBRES",
                   "Enregistrement Précédent CLI"_cp};
  Run([] { EntFic(); });
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  ASSERT_TRUE(D().LitFic("CLI"));
  EXPECT_EQ(D().c.LONGENR, "16   ");
  EXPECT_EQ(D().c.DFE, "O");
  std::vector<DictLigne> l = D().Lignes();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].nom, "Code client");
  EXPECT_EQ(l[0].variable, "CODE");
  EXPECT_EQ(l[0].longueur, 6);
  EXPECT_EQ(l[1].type, 'M');
  EXPECT_EQ(l[1].total, 12);
  EXPECT_EQ(l[1].decimales, 2);
  EXPECT_EQ(l[1].format, 'D');
  EXPECT_EQ(l[1].longueur, 8);

  // Changed: a copy of the first line inserted after it and renamed; the length no longer fits.
  Field("CLI");
  scripted->Key(kEnter);
  scripted->Key(kF5);  // line 2: a copy of line 1
  Field("Code bis");
  scripted->Key(kEnter);  // type A
  scripted->Key(kEnter);  // total 6
  Field("CODEB");
  scripted->Key(kEnter);
  Field("");
  scripted->Key(kEnter);
  scripted->Key(kF1);     // on line 3: the save
  scripted->Key(kEnter);  // 32 proposed for 20
  scripted->Key(kUp);
  scripted->Key(kUp);
  Run([] { EntFic(); });
  ASSERT_TRUE(D().LitFic("CLI"));
  EXPECT_EQ(D().c.LONGENR, "32   ");
  l = D().Lignes();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].variable, "CODE");
  EXPECT_EQ(l[1].nom, "Code bis");
  EXPECT_EQ(l[1].variable, "CODEB");
  EXPECT_EQ(l[2].variable, "MT");

  // F5 on the per-company field of an existing file: straight to the print choice; "no", then
  // the file screen again at its full size.
  Field("CLI");
  scripted->Key(kF5);
  scripted->Type("N");
  scripted->Key(kUp);
  seeing->watch = {"CHOIX EDITION DU FICHIER CLI", "EDITION DES SPECIFICATIONS DU FICHIER"};
  seeing->seen.clear();
  Run([] { EntFic(); });
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  Display::Get().Refresh();
  std::string rows;
  for (int r = 0; r < 40; ++r) rows += screen->RowBytes(r) + "\n";
  EXPECT_NE(rows.find("LONGUEUR DE L'ENREGISTREMENT"), std::string::npos) << rows;

  // Deleted after F6 and yes: the Fic record and its lines only.
  D().EcritChainage({"CLI", 1, 4, "CLIENT", 7, 10});
  Field("CLI", kF6);
  scripted->Type("O");
  scripted->Key(kUp);
  Run([] { EntFic(); });
  EXPECT_FALSE(D().LitFic("CLI"));
  bool trouve = false;
  KyBa().LectCle(D().NBaChain, "CLI   ", D().NFChain, trouve);
  EXPECT_TRUE(trouve);
}

TEST_F(DictPrograms, FieldLinesDuplicatedDeletedAndCutOnTheLineScreen) {
  constexpr int kF1 = 112, kF2 = 113, kF7 = 118;
  auto s = std::make_unique<StepScreen>(100, 40);
  StepScreen* steps = s.get();
  Display::Get().Install(std::move(s));
  screen = scripted = seeing = steps;
  // Five lines of one character each, L1 to L5.
  DictFichier f;
  f.nom = "CINQ";
  f.longEnr = 8;
  for (int i = 1; i <= 5; ++i) {
    const std::string n = "L" + std::to_string(i);
    f.lignes.push_back({n, 'A', 1, 0, "V" + std::to_string(i), 'A', 1});
  }
  D().EcritFichier(f);
  const auto noms = [this] {
    std::vector<std::string> out;
    for (const DictLigne& l : D().Lignes()) out.push_back(l.nom);
    return out;
  };
  using Step = StepScreen::Step;
  const auto until_saved = [&] {
    // The save: the stored length kept, then up from the B-tree tables and from the file.
    steps->steps.push_back({false, "", kF1});
    steps->steps.push_back({false, "", kEnter});
    steps->steps.push_back({false, "", kUp});
    steps->steps.push_back({false, "", kUp});
  };

  // F7 on line 2 with lines 1 and 4 chosen: their copies after line 2, the first copy shown.
  steps->steps = {Step{false, "", kEsc},   Step{false, "CINQ", kEnter}, Step{false, "", kEnter},
                  Step{false, "", kF2},    Step{false, "", kF7},        Step{true, "1", kEnter},
                  Step{true, "4", kEnter}, Step{true, "", kEnter}};
  until_saved();
  seeing->watch = {"Champ No 3/ 7 - Position : 3 - Fichier : CINQ.DAT"};
  Run([] { EntFic(); });
  EXPECT_TRUE(steps->steps.empty());
  EXPECT_EQ(seeing->seen.count(seeing->watch[0]), 1u);
  ASSERT_TRUE(D().LitFic("CINQ"));
  EXPECT_EQ(D().c.LONGENR, "8    ");  // 7 characters fit the length stored
  EXPECT_EQ(noms(), (std::vector<std::string>{"L1", "L2", "L1", "L4", "L3", "L4", "L5"}));

  // F6 deletes line 1 at once; then an empty name on line 3, confirmed, cuts the lines from
  // there and saves.
  steps->steps = {Step{false, "", kEsc},   Step{false, "CINQ", kEnter}, Step{false, "", kEnter},
                  Step{false, "", kF6},    Step{false, "", kF2},        Step{false, "", kF2},
                  Step{false, "", kEsc},   Step{false, "", kEnter},     Step{false, "O", 0},
                  Step{false, "", kEnter}, Step{false, "", kUp},        Step{false, "", kUp}};
  seeing->watch = {"Suppression des Champs Restants"};
  seeing->seen.clear();
  Run([] { EntFic(); });
  EXPECT_TRUE(steps->steps.empty());
  EXPECT_EQ(seeing->seen.count(seeing->watch[0]), 1u);
  ASSERT_TRUE(D().LitFic("CINQ"));
  EXPECT_EQ(noms(), (std::vector<std::string>{"L2", "L1"}));
}

TEST_F(DictPrograms, UpOnALineFieldGoesBackToTheFieldBeforeItAndPageUpToTheName) {
  constexpr int kF1 = 112, kPageUp = 33;
  // A key, after the field's text typed afresh when there is one.
  struct Touche {
    const char* texte;
    int key;
  };
  const Touche entree{nullptr, kEnter}, haut{nullptr, kUp};
  const struct {
    const char* quoi;
    std::vector<Touche> touches;  // on line 1, from its name to its last field
    const char *nom, *variable, *exemple;
    int total;
  } cas[] = {
      {"Up on the type: the name",
       {entree, haut, {"AUTRE", kEnter}, entree, entree, entree, entree, entree, entree},
       "AUTRE",
       "V1",
       "",
       1},
      {"Up on the total: the type",
       {entree, entree, haut, entree, {"3", kEnter}, entree, entree, entree, entree},
       "L1",
       "V1",
       "",
       3},
      {"Up on the variable: the type",
       {entree, entree, entree, haut, entree, {"2", kEnter}, entree, entree, entree, entree},
       "L1",
       "V1",
       "",
       2},
      {"Up on the example: the variable",
       {entree, entree, entree, entree, haut, {"W1", kEnter}, entree, entree, entree},
       "L1",
       "W1",
       "",
       1},
      {"Up on the modification, the domain, the example: the variable",
       {entree,
        entree,
        entree,
        entree,
        {"EX", kEnter},
        entree,
        haut,
        haut,
        haut,
        {"W2", kEnter},
        entree,
        entree,
        entree},
       "L1",
       "W2",
       "EX",
       1},
      {"Page Up on the variable: the name",
       {entree,
        entree,
        entree,
        {nullptr, kPageUp},
        {"NOUVEAU", kEnter},
        entree,
        entree,
        entree,
        entree,
        entree,
        entree},
       "NOUVEAU",
       "V1",
       "",
       1},
  };
  int n = 0;
  for (const auto& c : cas) {
    const std::string fichier = "HAUT" + std::to_string(++n);
    DictFichier f;
    f.nom = fichier;
    f.longEnr = 8;
    for (int i = 1; i <= 5; ++i) {
      const std::string nom = "L" + std::to_string(i);
      f.lignes.push_back({nom, 'A', 1, 0, "V" + std::to_string(i), 'A', 1});
    }
    D().EcritFichier(f);
    Field(fichier);
    scripted->Key(kEnter);  // per company
    for (const Touche& t : c.touches) {
      if (t.texte != nullptr) {
        scripted->Key(kEsc);
        scripted->Type(t.texte);
      }
      scripted->Key(t.key);
    }
    // Line 2 shown once line 1 is done; the save there.
    scripted->Key(kF1);
    scripted->Key(kEnter);
    scripted->Key(kUp);
    scripted->Key(kUp);
    seeing->watch = {"Champ No 2/ 5 - Position :"};
    seeing->seen.clear();
    Run([] { EntFic(); });
    EXPECT_EQ(scripted->Pending(), 0u) << c.quoi;
    EXPECT_EQ(seeing->seen.size(), 1u) << c.quoi;
    ASSERT_TRUE(D().LitFic(fichier)) << c.quoi;
    TableLignes t;
    ASSERT_TRUE(t.ChargeLignes()) << c.quoi;
    ASSERT_EQ(t.NbLignes, 5) << c.quoi;
    EXPECT_EQ(Trim(t.Cell(1, 1)), c.nom) << c.quoi;
    EXPECT_EQ(Trim(t.Cell(1, 5)), c.variable) << c.quoi;
    if (*c.exemple != 0) {
      EXPECT_EQ(Trim(t.Cell(1, 6)), c.exemple) << c.quoi;
    }
    EXPECT_EQ(KyNbCh::CVI(t.Cell(1, 3)), c.total) << c.quoi;
    EXPECT_EQ(Trim(t.Cell(2, 1)), "L2") << c.quoi;
  }
}

TEST_F(DictPrograms, AnUnknownDomainOpensTheDomainScreenThenTheLineGoesOn) {
  Field("DOM");
  scripted->Key(kEnter);  // per company
  Field("Devise");
  Field("A");
  Field("3");
  Field("DEV");
  scripted->Key(kEnter);  // the example proposed
  Field("XDEV");          // no such domain: its screen, the code proposed
  scripted->Key(kEnter);
  Field("Devises");
  Field("XDEV");
  scripted->Key(kUp);  // back to the line: the domain asked again, now found
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // modification by the user
  Field("");              // an empty added line: the save
  scripted->Key(kEnter);
  scripted->Key(kUp);
  scripted->Key(kUp);
  seeing->watch = {"ENTREE DES DEFINITIONS DE DOMAINE - Ecran Initial", "Devises",
                   "Champ No 2/ 1 - Position : 4 - Fichier : DOM.DAT"};
  Run([] { EntFic(); });
  for (const std::string& w : seeing->watch) EXPECT_TRUE(seeing->seen.count(w)) << w;
  bool trouve = false;
  KyBa().LectCle(D().NBaDom, KyNbCh::FCG("XDEV", 20), D().NFDom, trouve);
  EXPECT_TRUE(trouve);
  ASSERT_TRUE(D().LitFic("DOM"));
  TableLignes t;
  ASSERT_TRUE(t.ChargeLignes());
  ASSERT_EQ(t.NbLignes, 1);
  EXPECT_EQ(Trim(t.Cell(1, 10)), "XDEV");
  EXPECT_EQ(Trim(t.Cell(1, 5)), "DEV");
}

}  // namespace
}  // namespace ky

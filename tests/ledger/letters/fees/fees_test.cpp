// The fee-call programs on the in-memory screen: VAT codes and tariffs kept with scripted keys,
// read back from their files and listed to PDF; the fee call from its screens to the
// integration it chains, a second call of the period, the opening of a new period; a call
// stopped at every write, finished by the next run, the ledger's totals recomputed from the
// movements.
#include "ledger/letters/fees/fees.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/yearend/yearend_screen.h"
#include "platform/base/run_mark.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "support/planted_files.h"
#include "support/real_message_box.h"

namespace ky::testing {
namespace {

std::string Net(const std::string& s) { return std::string(KyNbCh::FRD(std::string_view(s))); }

class Cotisations : public YearEndScreen {
 protected:
  void SetUp() override {
    YearEndScreen::SetUp();
    Compte("445710", "TVA COLLECTEE");
    Compte("445711", "TVA COLLECTEE REDUITE");
    Compte("44", "ETAT", true);
    Compte("706000", "COTISATIONS");
    Compte("706100", "PRESTATIONS");
    ASSERT_TRUE(Prend("706000"));
    Data().buf.CPTANA = "O";
    Data().ModifieEnPlace(CgFile::Pc, Numero("706000"));
    Ana("ADH", std::string("\x00\x01", 2), "O");
    Ana("REG", std::string("\x00\x02", 2), "N");
  }
  void Ana(const std::string& code, const std::string& interne, const std::string& cam) {
    CgData& d = Data();
    d.Blank(CgFile::Anal);
    d.buf.CACG = Fit(code, 30);
    d.buf.NACG = Fit("Section " + code, 40);
    d.buf.CAICG = interne;
    d.buf.CAREG = "N";
    d.buf.CAM = cam;
    d.Cree(CgFile::Anal);
  }
  void Tva(const std::string& code, const std::string& taux, const std::string& compte) {
    CgData& d = Data();
    d.Blank(CgFile::Tva);
    d.buf.CODTVA = code;
    d.buf.NOMTVA = "TVA " + taux;
    d.buf.TAUXTVA = taux;
    d.buf.CPTVA = compte;
    d.Cree(CgFile::Tva);
  }
  void Tarif(const std::string& code, const std::string& nom, const std::string& mt,
             const std::string& tva, const std::string& compte = "706100") {
    CgData& d = Data();
    d.Blank(CgFile::Tarif);
    d.buf.CODTAR = code;
    d.buf.NOMTAR1 = nom;
    d.buf.MTAR = mt;
    d.buf.CPTAR = compte;
    d.buf.CAITAR = "  ";
    d.buf.CODTVATAR = tva;
    d.Cree(CgFile::Tarif);
  }
  void ListeTarifs(const std::string& compte, const std::string& liste) {
    CgData& d = Data();
    d.Blank(CgFile::Tarcpt);
    d.buf.NCTARCPT = compte;
    d.buf.LTARCPT = liste;
    d.Cree(CgFile::Tarcpt);
  }
  // Every record of a file through its primary index, as "field|field|..." of the fields given.
  template <class... F>
  std::map<std::string, std::string> Fiches(CgIndex i, CgFile f, F... champs) {
    std::map<std::string, std::string> out;
    KyBa ba;
    bool trouve = false;
    std::string cle;
    for (ba.PremCle(Data().NBa(i), Data().NF(f), trouve, cle); trouve;
         ba.SuivCle(Data().NBa(i), Data().NF(f), trouve, cle)) {
      std::string v;
      ((v += (v.empty() ? "" : "|") + Net(Data().buf.*champs)), ...);
      out[Net(cle)] = v;
    }
    return out;
  }
  std::map<std::string, std::string> CodesTva() {
    return Fiches(CgIndex::Tva, CgFile::Tva, &CgBuffers::NOMTVA, &CgBuffers::TAUXTVA,
                  &CgBuffers::CPTVA);
  }
  std::map<std::string, std::string> Tarifs() {
    return Fiches(CgIndex::Tarif, CgFile::Tarif, &CgBuffers::NOMTAR1, &CgBuffers::NOMTAR2,
                  &CgBuffers::MTAR, &CgBuffers::CPTAR, &CgBuffers::CODTVATAR);
  }
  std::string InterneTarif(const std::string& code) {
    bool trouve = false;
    KyBa().LectCle(Data().NBa(CgIndex::Tarif), Fit(code, 10), Data().NF(CgFile::Tarif), trouve);
    return trouve ? std::string(Data().buf.CAITAR) : "?";
  }
  bool Contient(const std::vector<std::string>& lignes, const std::string& l) {
    return std::find(lignes.begin(), lignes.end(), l) != lignes.end();
  }
};

// ---- VAT codes ------------------------------------------------------------------------------

TEST_F(Cotisations, VatCodesAreSavedOnlyWhole) {
  Field("N20");
  Field("");  // an empty label is asked again
  // F1 saves only a whole code: the rate of 0 is asked, then the missing account.
  Field("TVA NORMALE", kF1);
  Field("20", kF1);
  Field("44");  // a title account is asked again
  Field("445710");
  // A new code starts empty; a rate of 0 is refused on Enter too.
  Field("R55");
  Field("TVA REDUITE");
  Field("0");
  Field("5.5");
  Field("445711");
  // A change: F1 on the label keeps the rate and the account shown.
  Field("N20");
  Field("TVA 20", kF1);
  scripted->Key(kUp);  // Up on the code asks it again
  watching->watch =
      "Enregistrement Pr\xE9"
      "c\xE9"
      "dent N20";
  Field("");  // the end: the listing
  Imprimante();
  Prepare();
  std::string code;
  EnTva(Data(), code);
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(code, "N20   ");
  EXPECT_EQ(CodesTva(), (std::map<std::string, std::string>{{"N20", "TVA 20|20|445710"},
                                                            {"R55", "TVA REDUITE|5.5|445711"}}));
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  const std::vector<std::string> lignes = PdfLines();
  const std::string tout = ::testing::PrintToString(lignes);
  EXPECT_TRUE(Contient(lignes, "EDITIONDESTVA")) << tout;
  EXPECT_TRUE(Contient(lignes, "N20TVA2020445710")) << tout;
  EXPECT_TRUE(Contient(lignes, "R55TVAREDUITE5.5445711")) << tout;

  // F6 and Yes deletes; the code is proposed again and no previous record is shown.
  Field("R55", kF6);
  scripted->Type("O");
  watching->watch = "Enregistrement Pr\xE9";
  watching->seen = false;
  scripted->Key(kUp);
  Field("");
  Imprimante();
  Prepare();
  EnTva(Data(), code);
  EXPECT_FALSE(watching->seen) << Dump();
  EXPECT_EQ(CodesTva().count("R55"), 0u);
}

TEST_F(Cotisations, AnEmptyVatFileEndsWithoutAReport) {
  Field("");
  Prepare();
  std::string code = "X";
  EnTva(Data(), code);
  EXPECT_EQ(code, "X");
  EXPECT_TRUE(PdfLines().empty());
  EXPECT_EQ(scripted->Pending(), 0u);
}

// The VAT codes and the tariffs are left by an empty code, which prints their list: Esc on the
// print choice cancels it, the program ends, no document is written, nothing is shown.
TEST_F(Cotisations, EscOnThePrintChoiceLeavesWithoutPrinting) {
  Tva("N20", "20", "445710");
  Tarif("ADH", "ADHESION", "100", "N20");
  struct Cas {
    const char* nom;
    std::function<void(std::string&)> programme;
  };
  const Cas cas[] = {{"TVA", [this](std::string& c) { EnTva(Data(), c); }},
                     {"TP", [this](std::string& c) { EnTarif(Data(), c); }}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Field("");
    scripted->Type("I");  // the printer ticked, then Esc
    scripted->Key(kd.Esc());
    Prepare();
    std::string code;
    c.programme(code);
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
    EXPECT_FALSE(scripted->ran_out) << Dump();
    EXPECT_TRUE(PdfLines(true).empty());
    EXPECT_FALSE(kd.EditionEnCours());
    EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  }
}

// Every value refused by the VAT codes or the tariffs is asked again with the reason on the
// caret line: the field and what it expects.
TEST_F(Cotisations, EveryRefusalSaysWhy) {
  Tva("N20", "20", "445710");
  struct Cas {
    bool tarif;
    std::vector<std::string> champs;  // typed one after the other, each ended by Enter
    const char* motif;
  };
  const std::vector<std::string> tarif = {"COT", "Cotisation", "", "120", "706000"};
  const auto puis = [&tarif](std::vector<std::string> suite) {
    std::vector<std::string> v = tarif;
    v.insert(v.end(), suite.begin(), suite.end());
    return v;
  };
  const Cas cas[] = {
      {false, {"R55", ""}, "Intitulé de la TVA Obligatoire"},
      {false, {"R55", "TVA", "0"}, "Taux de TVA Incorrect : Supérieur à 0"},
      {false, {"R55", "TVA", "-5"}, "Taux de TVA Incorrect : Supérieur à 0"},
      {false, {"R55", "TVA", "5.5", "44"}, "Compte 44 : Compte de Titre, un Compte Mouvementable"},
      {false, {"R55", "TVA", "5.5", "999999"}, "Compte 999999 Inconnu au Plan Comptable"},
      {true, {"COT", ""}, "Intitulé Obligatoire"},
      {true, {"COT", "Cotisation", "", "120", "44"}, "Compte 44 : Compte de Titre"},
      {true, puis({""}), "Code Analytique Obligatoire : le Compte est Analysable"},
      {true, puis({"ZZZ"}), "Code Analytique ZZZ Inconnu (F8 Choix)"},
      {true, puis({"REG"}), "Code Analytique REG Non Mouvementable"},
      {true, puis({"ADH", "X99"}), "Code TVA X99 Inconnu (Raccourci TVA) ou Rien"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = Utf8ToCp1252(c.motif);
    watching->seen = false;
    for (const std::string& v : c.champs) Field(v);
    Prepare();
    std::string code;
    if (c.tarif) {
      EnTarif(Data(), code);
    } else {
      EnTva(Data(), code);
    }
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  }
  // Nothing saved by any of them.
  EXPECT_EQ(CodesTva().size(), 1u);
  EXPECT_TRUE(Tarifs().empty());
}

// ---- Tariffs --------------------------------------------------------------------------------

TEST_F(Cotisations, TariffsKeepTheirAnalyticAndVatCodesAndProposeTheLastOnes) {
  Tva("N20", "20", "445710");
  Field("A,B");  // a code that a tariff list could not hold: asked again
  Field("COT");
  Field("Cotisation annuelle");
  Field("Exercice 2024");
  Field("120");
  Field("706000");  // takes analytics: the code is asked
  Field("REG");     // not usable in postings: asked again
  Field("ADH");
  Field("X99");  // no such VAT code: asked again
  Field("N20");
  // The next tariff is proposed the account, analytic code and VAT code of the last one.
  Field("ADMIN");
  Field("Frais de dossier");
  scripted->Key(kEnter);
  Field("10");
  scripted->Key(kEnter);  // 706000 proposed
  scripted->Key(kEnter);  // ADH proposed
  scripted->Key(kEnter);  // N20 proposed
  // An account without analytics stores no analytic code, even one shown before.
  Field("DON");
  Field("Don");
  scripted->Key(kEnter);
  Field("50");
  Field("706100");
  Field("");  // not subject to VAT
  Field("");
  Imprimante();
  Prepare();
  std::string code;
  EnTarif(Data(), code);
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(code, "DON       ");
  EXPECT_EQ(Tarifs(), (std::map<std::string, std::string>{
                          {"ADMIN", "Frais de dossier||10|706000|N20"},
                          {"COT", "Cotisation annuelle|Exercice 2024|120|706000|N20"},
                          {"DON", "Don||50|706100|"}}));
  EXPECT_EQ(InterneTarif("COT"), std::string("\x00\x01", 2));
  EXPECT_EQ(InterneTarif("ADMIN"), std::string("\x00\x01", 2));
  EXPECT_EQ(InterneTarif("DON"), "  ");
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  // The second label on a line of its own.
  const std::vector<std::string> lignes = PdfLines();
  const std::string tout = ::testing::PrintToString(lignes);
  EXPECT_TRUE(Contient(lignes, "COTCotisationannuelle120.00706000ADHN20")) << tout;
  EXPECT_TRUE(Contient(lignes, "Exercice2024")) << tout;
  EXPECT_TRUE(Contient(lignes, "DONDon50.00706100")) << tout;
}

// On either screen: F6 and yes on the only code; the code is proposed again, now a new one,
// and no previous record is shown; leaving prints nothing, the file being empty.
TEST_F(Cotisations, ACodeDeletedIsProposedAgainAndAnEmptyFileEndsWithoutAReport) {
  struct Case {
    const char* code;
    std::function<void()> write;
    std::function<void(std::string&)> program;
    std::function<bool()> empty;
  };
  const Case cases[] = {
      {"N20", [this] { Tva("N20", "20", "445710"); }, [this](std::string& c) { EnTva(Data(), c); },
       [this] { return CodesTva().empty(); }},
      {"COT", [this] { Tarif("COT", "Cotisation", "120", ""); },
       [this](std::string& c) { EnTarif(Data(), c); }, [this] { return Tarifs().empty(); }},
  };
  for (const Case& c : cases) {
    c.write();
    Field(c.code, kF6);
    scripted->Type("O");  // yes: deleted
    watching->watch =
        "Cr\xE9"
        "ation";
    watching->seen = false;
    scripted->Key(kEnter);
    scripted->Key(kUp);  // from the label back to the code
    Field("");           // the end: nothing left, no report
    Prepare();
    std::string code = "X";
    c.program(code);
    EXPECT_EQ(scripted->Pending(), 0u) << c.code << Dump();
    EXPECT_TRUE(watching->seen) << c.code << Dump();
    EXPECT_EQ(Dump().find("Enregistrement Pr\xE9"), std::string::npos) << c.code << Dump();
    EXPECT_TRUE(c.empty()) << c.code;
    EXPECT_EQ(code, "X");
    EXPECT_TRUE(PdfLines().empty()) << c.code;
    EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  }
}

TEST_F(Cotisations, TariffCodesTable) {
  for (const auto& [code, bon] : std::vector<std::pair<std::string, bool>>{{"COT", true},
                                                                           {"COT 2024", true},
                                                                           {"A,B", false},
                                                                           {"[X", false},
                                                                           {"X]", false},
                                                                           {"A\tB", false},
                                                                           {"\x7F", false},
                                                                           {"\xE9t\xE9", true}}) {
    EXPECT_EQ(CodeTarifValide(code), bon) << code;
  }
}

// ---- Account tariff lists ------------------------------------------------------------------

// A screen whose keys are typed step by step, each when the program waits: a list's answer
// only once the list shows its answer field (a list does not take keys typed ahead of it).
class EcranEtapes : public WatchingScreen {
 public:
  EcranEtapes(int columns, int rows) : WatchingScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!watch.empty() && !seen) {
      for (int r = 0; r < 40 && !seen; ++r) seen = RowBytes(r).find(watch) != std::string::npos;
    }
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (etapes.empty() || ++attente > 1000) {  // run out, or a list that never came
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if (!etapes.front().liste ||
                 (KyDec().AppEnCours() == "Choix" && Shown().caret.visible)) {
        attente = 0;
        const Etape e = etapes.front();
        etapes.pop_front();
        Type(e.texte);
        if (e.touche != 0) Key(e.touche);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  struct Etape {
    bool liste;
    std::string texte;
    int touche;
  };
  std::deque<Etape> etapes;
  int attente = 0;
};

class ListesTarifs : public Cotisations {
 protected:
  void SetUp() override {
    Cotisations::SetUp();
    auto e = std::make_unique<EcranEtapes>(100, 40);
    etapes = e.get();
    Display::Get().Install(std::move(e));
    screen = scripted = watching = etapes;
    Compte("411DUP", "DUPONT SA");
    Compte("411MAR", "MARTIN");
    Compte("411", "CLIENTS", true);
    CgData& d = Data();
    d.Blank(CgFile::Adrpc);
    d.buf.NCADR = Fit("411DUP", 10);
    d.buf.CODADR = "FACT ";
    d.buf.CRSOC = "DUPONT SA";
    d.Cree(CgFile::Adrpc);
    Tarif("COT", "Cotisation", "120", "");
    Tarif("FRAIS", "Frais", "1500", "");
  }
  void TearDown() override {
    SetSaiAdrPC(nullptr);
    Cotisations::TearDown();
  }
  // The address screen returns these accounts in turn, then "".
  void Adresses(std::vector<std::string> comptes) {
    auto file = std::make_shared<std::deque<std::string>>(comptes.begin(), comptes.end());
    SetSaiAdrPC([file](CgData&, std::string& cpt, const std::string&) {
      cpt.clear();
      if (!file->empty()) {
        cpt = file->front();
        file->pop_front();
      }
    });
  }
  std::map<std::string, std::string> Listes() {
    return Fiches(CgIndex::Tarcpt, CgFile::Tarcpt, &CgBuffers::LTARCPT);
  }
  std::string Run(std::string cpt = "") {
    Prepare();
    EnTarCpt(Data(), cpt);
    return cpt;
  }
  // An answer typed in the list, then its key; keys of the screens.
  void EnListe(const std::string& texte, int touche = kEnter) {
    etapes->etapes.push_back({true, texte, touche});
  }
  void Ensuite(const std::string& texte, int touche = 0) {
    etapes->etapes.push_back({false, texte, touche});
  }
  EcranEtapes* etapes = nullptr;
};

TEST_F(ListesTarifs, ListsChosenStoredAndListedInNameOrder) {
  Adresses({"411DUP", "411", "411DUP", "411MAR"});
  EnListe("1");  // 411DUP: COT
  EnListe("");
  // The title account is passed over; 411DUP comes back with COT ticked, FRAIS added.
  EnListe("2");
  EnListe("");
  EnListe("");   // 411MAR: nothing ticked
  Ensuite("O");  // the listing
  Ensuite("IE", kEnter);
  EXPECT_EQ(Run(), "411MAR    ");
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Listes(),
            (std::map<std::string, std::string>{{"411DUP", "[COT,FRAIS]"}, {"411MAR", "[]"}}));
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  const std::vector<std::string> lignes = PdfLines();
  const std::string tout = ::testing::PrintToString(lignes);
  const auto dup = std::find(lignes.begin(), lignes.end(), "411DUPDUPONTSACOTFRAIS");
  const auto mar = std::find(lignes.begin(), lignes.end(), "411MARMARTIN");
  EXPECT_TRUE(dup != lignes.end() && mar != lignes.end() && dup < mar) << tout;

  // 411MAR has no address: coming back from the address screen, its list goes.
  Adresses({"411MAR"});
  Ensuite("N");
  Run();
  EXPECT_EQ(Listes().count("411MAR"), 0u);
  EXPECT_EQ(Listes().count("411DUP"), 1u);
}

TEST_F(ListesTarifs, TenCharacterCodesArePrintedFiveToALine) {
  for (int i = 1; i <= 6; ++i) Tarif("T00000000" + std::to_string(i), "Tarif", "1", "");
  Adresses({"411DUP"});
  EnListe("3-8");  // after COT and FRAIS
  EnListe("");
  Ensuite("O");
  Ensuite("IE", kEnter);
  Run();
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Listes().at("411DUP"),
            "[T000000001,T000000002,T000000003,T000000004,T000000005,T000000006]");
  const std::vector<std::string> lignes = PdfLines();
  const auto premiere = std::find(lignes.begin(), lignes.end(),
                                  "411DUPDUPONTSAT000000001T000000002T000000003T000000004"
                                  "T000000005");
  ASSERT_TRUE(premiere != lignes.end()) << ::testing::PrintToString(lignes);
  ASSERT_TRUE(premiere + 1 != lignes.end());
  EXPECT_EQ(premiere[1], "T000000006") << ::testing::PrintToString(lignes);
}

TEST_F(ListesTarifs, ASelectionTooLongForTheFieldIsRefused) {
  for (int i = 1; i <= 37; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "T%09d", i);
    Tarif(code, "Tarif", "1", "");
  }
  Adresses({"411DUP"});
  EnListe("1-39");
  EnListe("");        // 39 codes: refused, the selection comes back
  EnListe("", kF10);  // abandoned: nothing stored
  Ensuite("N");
  Run();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("Trop de Tarifs pour un Compte : 39 Choisis"),
            std::string::npos)
      << messages->noted[0].text;
  EXPECT_TRUE(Listes().empty());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
}

TEST_F(ListesTarifs, WithoutTheAddressScreenTheProgramSaysItIsNotInstalled) {
  SetSaiAdrPC(nullptr);
  Ensuite("N");
  Run();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].title.find("Programme Absent"), std::string::npos);
  EXPECT_NE(messages->noted[0].text.find("SaiAdrPC"), std::string::npos);
  EXPECT_TRUE(Listes().empty());
}

// ---- Fee calls --------------------------------------------------------------------------------

class AppelCot : public Cotisations {
 protected:
  static constexpr const char* kMarque = "0123456789abcdef0123456789abcdef";
  void SetUp() override {
    Cotisations::SetUp();
    Journal("COT");
    Journal("OD");
    CgData& d = Data();
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("COT", 6);
    d.buf.NOCOL = " 3";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
    Compte("411DUP", "DUPONT SA");
    Compte("411MAR", "MARTIN");
    Compte("411SAN", "SANS TARIF");
    Compte("411VID", "LISTE VIDE");
    Tva("N20", "20", "445710");
    Tarif("COT", "Cotisation annuelle", "120", "N20", "706000");
    Tarif("FRAIS", "Frais", "10", "N20");
    ListeTarifs("411DUP", "[COT]");
    ListeTarifs("411MAR", "[FRAIS,FRAIS]");
    ListeTarifs("411VID", "[]");
    RecordFileService::FlushWriteBack();
  }
  // The screens of a call of the accounts 411 on 31/01/2024 in journal COT.
  void Ecrans() {
    Field("31012024");
    Field("COT");
    Field("411");
    Field("411");
    Field("C");
    Field("");
  }
  std::vector<std::string> LignesTamp() {
    std::vector<std::string> out;
    LecteurTamp l;
    if (!l.Ouvre(CheminTampCG())) return out;
    TampLigne t;
    while (l.Suivante(t)) {
      if (t.genre != TampGenre::Mouvement) continue;
      out.push_back(Net(t.journal) + " " + t.date + " " + t.colonne + " " + Net(t.compte) + " " +
                    t.sens + " " + Trim(t.montantTexte) + " " + Net(t.libelle));
    }
    return out;
  }
  std::vector<std::string> Appeles() {
    std::vector<std::string> out;
    for (const std::string& c : ComptesAppeles(Data())) out.push_back(Net(c));
    return out;
  }
  IntegResultat Integre() {
    IntegSuivi rien;
    return IntegreTamp(Data(), CheminTampCG(), IntegParams{}, rien);
  }
  // Debit and credit totals of an account in cents, as kept in its record.
  std::pair<long, long> Totaux(const std::string& n) {
    EXPECT_TRUE(Prend(n)) << n;
    return {std::lround(KyNbCh::CVD(Data().buf.TOTDPC) * 100),
            std::lround(KyNbCh::CVD(Data().buf.TOTCPC) * 100)};
  }
  void LedgerAgrees() {
    EXPECT_EQ(VerifieEcritures(Data(), false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  }
};

// The journal proposed is COT only when it has the three columns of a call, so that Enter takes
// it; a journal refused says why on the caret line.
TEST_F(AppelCot, TheJournalProposedTakesTheCallsAndARefusalSaysWhy) {
  watching->watch = "Racine de D\xE9";
  Field("31012024");
  scripted->Key(kEnter);  // COT as proposed: on to the ranges
  Prepare();
  CalCot(Data());
  EXPECT_TRUE(watching->seen) << Dump();
  const struct {
    const char* journal;
    const char* motif;
  } cas[] = {
      {"ZZ", "Journal ZZ Inconnu (F8 Consultation, Raccourci JA)"},
      {"OD", "Journal OD : Colonnes 1 Client, 2 TVA et 3 Produit Attendues (Raccourci JA)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.journal);
    watching->watch = std::string(c.motif) + " - Curseur";
    watching->seen = false;
    Field("31012024");
    Field(c.journal);
    Prepare();
    CalCot(Data());
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_TRUE(LignesTamp().empty());
}

// Without a journal COT that can take the calls, nothing is proposed.
TEST_F(Cotisations, NoJournalIsProposedForTheCallsWithoutAJournalThatTakesThem) {
  Journal("COT");  // columns 1 and 2 only
  watching->watch = "Code du Journal Obligatoire (F8 Consultation) - Curseur";
  Field("31012024");
  scripted->Key(kEnter);
  Prepare();
  CalCot(Data());
  EXPECT_TRUE(watching->seen) << Dump();
}

TEST_F(AppelCot, CalledFromItsScreensPostedByTheIntegrationThenOncePerPeriod) {
  Field("31012024");
  watching->watch = "Colonne 3 Inconnue";
  Field("OD");  // a journal without the revenue column is asked again
  Field("COT");
  Field("411");
  Field("411");
  Field("C");
  Field("");
  Prepare();
  kd.ProgAChainer().clear();
  CalCot(Data());
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("3 Compte(s) Appel\xE9(s), 10 Mouvement(s)"),
            std::string::npos)
      << messages->noted[0].text;
  Data().DeclareFichiersCg();
  // The account without a list is not called; the empty list is called and writes nothing.
  EXPECT_EQ(Appeles(), (std::vector<std::string>{"411DUP", "411MAR", "411VID"}));
  EXPECT_EQ(LignesTamp(),
            (std::vector<std::string>{
                "COT 31/01/2024  1 411DUP D 100.00 DUPONT SA Cotisation annuelle TVA 20%",
                "COT 31/01/2024  3 706000 C 100.00 DUPONT SA Cotisation annuelle TVA 20%",
                "COT 31/01/2024  2 445710 C 20.00 DUPONT SA Base TVA 100.00 Taux 20%",
                "COT 31/01/2024  1 411DUP D 20.00 DUPONT SA Base TVA 100.00 Taux 20%",
                "COT 31/01/2024  1 411MAR D 8.33 MARTIN Frais TVA 20%",
                "COT 31/01/2024  3 706100 C 8.33 MARTIN Frais TVA 20%",
                "COT 31/01/2024  1 411MAR D 8.33 MARTIN Frais TVA 20%",
                "COT 31/01/2024  3 706100 C 8.33 MARTIN Frais TVA 20%",
                "COT 31/01/2024  2 445710 C 3.33 MARTIN Base TVA 16.66 Taux 20%",
                "COT 31/01/2024  1 411MAR D 3.33 MARTIN Base TVA 16.66 Taux 20%"}));
  const IntegResultat r = Integre();
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
  EXPECT_EQ(Totaux("411DUP"), std::make_pair(12000L, 0L));
  EXPECT_EQ(Totaux("411MAR"), std::make_pair(1999L, 0L));
  EXPECT_EQ(Totaux("445710"), std::make_pair(0L, 2333L));
  EXPECT_EQ(Totaux("706000"), std::make_pair(0L, 10000L));
  EXPECT_EQ(Totaux("706100"), std::make_pair(0L, 1666L));
  LedgerAgrees();

  // A second call of the period has nobody to call: it says so, writes no buffer and chains
  // nothing.
  Ecrans();
  Prepare();
  fs::remove(CheminTampCG());
  kd.ProgAChainer().clear();
  messages->noted.clear();
  CalCot(Data());
  EXPECT_EQ(kd.ProgAChainer(), "");
  Data().DeclareFichiersCg();
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].text.rfind("Aucun Compte \xE0 Appeler dans la S\xE9lection", 0), 0u)
      << messages->noted[0].text;
  EXPECT_EQ(Appeles(), (std::vector<std::string>{"411DUP", "411MAR", "411VID"}));

  // A new period: "Annuler" changes nothing; "Ok" moves the list aside, and the next call
  // calls everyone again.
  messages->noted.clear();
  messages->answers = {"Annuler"};
  Prepare();
  OuvCot(Data());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].focus, "Annuler");
  EXPECT_EQ(Appeles().size(), 3u);
  messages->answers = {"Ok"};
  watching->watch = "Fichier Supprim\xE9 - Nouvelle P\xE9riode Ouverte";
  watching->seen = false;
  watching->record = true;
  watching->frames.clear();
  scripted->Key(kEnter);
  Prepare();
  OuvCot(Data());
  watching->record = false;
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_TRUE(Appeles().empty());
  std::vector<fs::path> dossiers;
  for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()).parent_path().parent_path())) {
    if (e.path().filename().string().rfind("01-AppCot-", 0) == 0) dossiers.push_back(e.path());
  }
  ASSERT_EQ(dossiers.size(), 1u);
  // While the end waits for its key, the folder the old list went to is on the screen whole,
  // under the end message and above the prompt.
  ASSERT_FALSE(watching->frames.empty());
  const std::string fin = watching->frames.back();
  const std::size_t message = fin.find("Fichier Supprim\xE9 - Nouvelle P\xE9riode Ouverte");
  const std::size_t ancienne = fin.find("Ancienne Liste dans :");
  const std::size_t invite = fin.find(
      "Veuillez Taper sur Entr\xE9"
      "e pour Continuer");
  EXPECT_LT(message, ancienne) << fin;
  EXPECT_LT(ancienne, invite) << fin;
  EXPECT_NE(invite, std::string::npos) << fin;
  EXPECT_NE(fin.find(dossiers[0].filename().string(), ancienne), std::string::npos) << fin;
  EXPECT_TRUE(fs::exists(dossiers[0] / "01Appcot.Dat"));
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "01OuvCot.Jnl"));
  Ecrans();
  Prepare();
  CalCot(Data());
  Data().DeclareFichiersCg();
  EXPECT_EQ(Appeles().size(), 3u);
}

TEST_F(AppelCot, AWaitingBufferIsIntegratedFirstAndUpOnTheDateLeaves) {
  ASSERT_TRUE(OuvTampCG());
  std::string ll = "[IMPORT]";
  ASSERT_TRUE(EnrTampCG("OD", " 1", "15/01/2024", "445710", "TVA", "", "", "", ll, "D", 10, "", "",
                        "", "", " ")
                  .Ok());
  CloTampCG();
  const std::string avant = Octets(CheminTampCG());
  Prepare();
  kd.ProgAChainer().clear();
  CalCot(Data());
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  EXPECT_EQ(Octets(CheminTampCG()), avant);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("non int\xE9gr\xE9"), std::string::npos);

  std::string nom;
  SupTampCG(nom);
  scripted->Key(kUp);
  Prepare();
  kd.ProgAChainer().clear();
  CalCot(Data());
  EXPECT_EQ(kd.ProgAChainer(), "");
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

// The box of a waiting buffer offers Ok and Annuler: Right, then Enter, takes Annuler, and the
// call leaves with the buffer as it was, nobody called and no integration chained.
TEST_F(AppelCot, AWaitingBufferAnsweredAnnulerByItsKeysLeavesEverythingAsItWas) {
  ASSERT_TRUE(OuvTampCG());
  std::string ll = "[IMPORT]";
  ASSERT_TRUE(EnrTampCG("OD", " 1", "15/01/2024", "445710", "TVA", "", "", "", ll, "D", 10, "", "",
                        "", "", " ")
                  .Ok());
  CloTampCG();
  const std::string avant = Octets(CheminTampCG());
  Prepare();
  kd.ProgAChainer().clear();
  {
    RealMessageBox box(*scripted);
    scripted->Key(KyDec().FD());
    scripted->Key(kEnter);
    CalCot(Data());
    EXPECT_TRUE(box.Shown("Message Quorvane : CALCUL DES COTISATIONS"));
  }
  EXPECT_EQ(kd.ProgAChainer(), "");
  EXPECT_EQ(Octets(CheminTampCG()), avant);
  EXPECT_TRUE(Appeles().empty());
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

TEST_F(AppelCot, ACallStoppedAtAnyWriteIsFinishedOrUndoneByTheNextRun) {
  // Each child calls the accounts 411 and stops before its k-th write. The parent then does
  // what the next start does (the files declared), runs the resume, and integrates the buffer
  // when one is left: the accounts called are then exactly those the ledger invoiced, and every
  // total agrees with the movements. A call run after that completes the period: each account
  // invoiced once.
  RecordFileService().FermeTout();
  const fs::path ent(kd.DirEnt());
  std::map<std::string, std::string> avant;
  for (const auto& e : fs::directory_iterator(ent)) {
    if (e.is_regular_file()) avant[e.path().filename().string()] = Octets(e.path());
  }
  const std::string selection = [&] {
    Data().DeclareFichiersCg();
    std::string l = "[]";
    BracketListService bl;
    for (const char* c : {"411DUP", "411MAR", "411SAN", "411VID"}) {
      bl.AdjQList(l, KyNbCh::FRedNb(Numero(c)));
    }
    return "[[411,411,C," + l + "]]";
  }();
  const auto facture = [&]() {
    // The accounts the ledger invoiced: those whose total debit moved.
    std::set<std::string> r;
    for (const char* c : {"411DUP", "411MAR", "411VID"}) {
      if (Totaux(c).first != 0) r.insert(c);
    }
    return r;
  };
  bool fini = false;
  int arrets = 0;
  for (int k = 1; k < 400 && !fini; ++k) {
    SCOPED_TRACE("k=" + std::to_string(k));
    RecordFileService().FermeTout();
    for (const auto& e : fs::directory_iterator(ent)) {
      if (e.is_regular_file() && !avant.count(e.path().filename().string())) fs::remove(e.path());
    }
    for (const auto& [nom, octets] : avant) std::ofstream(ent / nom, std::ios::binary) << octets;
    Data().DeclareFichiersCg();
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
        if (path.find(kd.DirEnt()) == 0 && ++n == k) ::_exit(3);
        return false;
      });
      {
        UpdateNotices notices;
        AppelCotisations(Data(), "31/01/2024", "COT", selection);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    fini = WEXITSTATUS(status) == 0;
    if (!fini) ++arrets;
    std::string etape = "declaration";
    try {
      RecordFileService().FermeTout();
      // The next start: a flush the stop cut short is finished or dropped when the files are
      // declared; then the resume of the call.
      Data().DeclareFichiersCg();
      etape = "reprise";
      RepriseCotisations(Data());
      etape = "verification";
      if (fs::exists(CheminTampCG()) && EstCandidatTamp(CheminTampCG())) {
        const IntegResultat r = Integre();
        ASSERT_EQ(r.etat, IntegResultat::Integre) << "k=" << k << " " << r.message;
      }
      const std::vector<std::string> appeles = Appeles();
      std::set<std::string> attendus(appeles.begin(), appeles.end());
      attendus.erase("411VID");  // called, never invoiced: its list is empty
      EXPECT_EQ(facture(), attendus) << "k=" << k;
      EXPECT_FALSE(fs::exists(ent / "01AppCot.Jnl")) << "k=" << k;
      LedgerAgrees();
      // The next call of the period invoices whoever is left, once.
      etape = "appel suivant";
      {
        UpdateNotices notices;
        AppelCotisations(Data(), "31/01/2024", "COT", selection);
      }
      if (EstCandidatTamp(CheminTampCG())) {
        ASSERT_EQ(Integre().etat, IntegResultat::Integre) << "k=" << k;
      }
      EXPECT_EQ(Totaux("411DUP"), std::make_pair(12000L, 0L)) << "k=" << k;
      EXPECT_EQ(Totaux("411MAR"), std::make_pair(1999L, 0L)) << "k=" << k;
      EXPECT_EQ(Totaux("445710"), std::make_pair(0L, 2333L)) << "k=" << k;
      LedgerAgrees();
    } catch (const std::exception& e) {
      ADD_FAILURE() << etape << " : " << e.what();
    }
    if (HasFailure()) break;
  }
  EXPECT_TRUE(fini);
  EXPECT_GT(arrets, 5);
}

// Journals planted in the company folder, or left there by a copy of the folder, never lead
// the resume out of the company's place: refused with their name, nothing touched anywhere.
TEST_F(AppelCot, APlantedJournalIsRefusedAndNothingIsMoved) {
  const fs::path ent(kd.DirEnt()), racine = ent.parent_path().parent_path();
  const fs::path dehors = racine / "dehors";
  const fs::path ouverture = ent / "01OuvCot.Jnl", appel = ent / "01AppCot.Jnl";
  struct Cas {
    fs::path journal;
    Planted p;
  };
  std::vector<Cas> cas;
  for (Planted p : kEveryPlanting) cas.push_back({ouverture, p});
  for (Planted p : {Planted::FileIsLink, Planted::Fifo}) cas.push_back({appel, p});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.journal.filename().string() + ": " + PlantedName(c.p));
    fs::create_directories(dehors);
    WriteFile(dehors / "garde.txt", "a garder");
    switch (c.p) {
      case Planted::Absolute:  // the files of the period would be moved there
        WriteFile(c.journal, dehors.string() + "\r\n");
        break;
      case Planted::DotDot:
        WriteFile(c.journal, "../dehors\r\n");
        break;
      case Planted::ThroughLink:
        fs::create_directory_symlink(dehors, racine / "01-AppCot-lien");
        WriteFile(c.journal, "01-AppCot-lien\r\n");
        break;
      case Planted::FileIsLink:
        WriteFile(dehors / "journal",
                  c.journal == appel ? "411DUP\r\n" : "01-AppCot-20240101-000000\r\n");
        PlantLink(c.journal, dehors / "journal");
        break;
      case Planted::Fifo:
        PlantFifo(c.journal);
        break;
    }
    RecordFileService().FermeTout();
    const Tree avant = TreeNoFollow(racine);
    EXPECT_TRUE(EndsWithoutWaiting([&] { RepriseCotisations(Data()); }));
    try {
      RepriseCotisations(Data());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const KyError& e) {
      EXPECT_EQ(
          e.Description().rfind("Journal des Cotisations Refus\xE9 : " + c.journal.string(), 0), 0u)
          << e.Description();
      EXPECT_NE(e.Description().find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    }
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(racine), avant);
    fs::remove(c.journal);
    fs::remove(racine / "01-AppCot-lien");
    fs::remove_all(dehors);
    Data().DeclareFichiersCg();
  }
}

// The opening of a period names its folder by its name alone; a journal left by a stop, whose
// folder holds its mark, is finished, and the mark goes with it.
TEST_F(AppelCot, AnOpeningJournalNamesItsFolderByNameAloneAndIsFinished) {
  const fs::path ent(kd.DirEnt()), racine = ent.parent_path().parent_path();
  const fs::path dossier = racine / "01-AppCot-20240201-080000";
  fs::create_directories(dossier);
  WriteFile(dossier / "01OuvCot.Marque", std::string(kMarque) + "\n");
  WriteFile(ent / "01OuvCot.Jnl", "01-AppCot-20240201-080000\r\n" + std::string(kMarque) + "\r\n");
  RepriseCotisations(Data());
  EXPECT_FALSE(fs::exists(ent / "01OuvCot.Jnl"));
  EXPECT_FALSE(fs::exists(dossier / "01OuvCot.Marque"));
  EXPECT_TRUE(fs::exists(dossier / "01Appcot.Dat"));
  EXPECT_TRUE(fs::exists(ent / "01Appcot.Dat"));  // declared anew, empty
}

// A journal is acted on only when what it acts on holds its own mark: an opening's journal
// naming a past period's folder (which holds a list of the same name as the company's) or a
// missing one, a call's journal whose mark beside it is another run's, or either written
// without a mark, is refused with its name and the cause. Nothing anywhere changes: the
// company's files, the past folder, KYEnt.dat, byte for byte.
TEST_F(AppelCot, AJournalActingOnWhatItsRunDidNotMakeIsRefused) {
  const fs::path ent(kd.DirEnt()), racine = ent.parent_path().parent_path();
  const fs::path ouverture = ent / "01OuvCot.Jnl", appel = ent / "01AppCot.Jnl";
  const fs::path passe = racine / "01-AppCot-20240101-000000";
  const std::string autre = "fedcba9876543210fedcba9876543210";
  const fs::path kyent = fs::path(kd.DirFich()) / "KYEnt.dat";
  struct Cas {
    const char* quoi;
    fs::path journal;
    std::string texte;
    const char* marqueDossier;  // what <code>OuvCot.Marque of the past folder holds (nullptr: none)
    const char* marqueAppel;    // what <code>AppCot.Marque beside the company holds (nullptr: none)
    const char* cause;
  };
  const std::string m = kMarque;
  const std::vector<Cas> cas = {
      {"opening, a past period's folder", ouverture,
       passe.filename().string() + "\r\n" + m + "\r\n", nullptr, nullptr,
       "pas \xE9t\xE9 cr\xE9\xE9"},
      {"opening, a past period's folder of another mark", ouverture,
       passe.filename().string() + "\r\n" + m + "\r\n", autre.c_str(), nullptr,
       "pas \xE9t\xE9 cr\xE9\xE9"},
      {"opening, a missing folder", ouverture, "01-AppCot-20240301-000000\r\n" + m + "\r\n",
       nullptr, nullptr, "Absent"},
      {"opening, no mark (an older build)", ouverture, passe.filename().string() + "\r\n", nullptr,
       nullptr, "Sans Marque"},
      {"opening, empty", ouverture, "", nullptr, nullptr, "Sans Marque"},
      {"call, no mark (an older build)", appel, "411DUP\r\n411MAR\r\n", nullptr, nullptr,
       "Sans Marque"},
      {"call, no mark beside it", appel, "Marque=" + m + "\r\n411DUP\r\n", nullptr, nullptr,
       "n'est pas celle de cet Appel"},
      {"call, another run's mark beside it", appel, "Marque=" + m + "\r\n411DUP\r\n", nullptr,
       autre.c_str(), "n'est pas celle de cet Appel"},
  };
  // Two accounts called in the period, a buffer of a call cut short (the resume of a call would
  // remove both), and a past period's folder with its list.
  CgData& d = Data();
  for (const char* c : {"411DUP", "411MAR"}) {
    d.Blank(CgFile::Appcot);
    d.buf.NCAPPCOT = Fit(c, 10);
    d.Cree(CgFile::Appcot);
  }
  RecordFileService::FlushWriteBack();
  WriteFile(CheminTampCGProvisoire(), std::string(253, 'X') + "\r\n");
  fs::create_directories(passe);
  WriteFile(passe / "01Appcot.Dat", "liste de janvier");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    WriteFile(c.journal, c.texte);
    fs::remove(passe / "01OuvCot.Marque");
    if (c.marqueDossier != nullptr) WriteFile(passe / "01OuvCot.Marque", c.marqueDossier);
    fs::remove(ent / "01AppCot.Marque");
    if (c.marqueAppel != nullptr) WriteFile(ent / "01AppCot.Marque", c.marqueAppel);
    RecordFileService().FermeTout();
    const Tree avant = TreeNoFollow(racine);
    const std::string entreprises = Octets(kyent);
    try {
      RepriseCotisations(Data());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const RecoveryRefused& e) {
      EXPECT_EQ(e.Description().rfind(
                    "Journal des Cotisations Refus\xE9 : " + c.journal.string() + " - ", 0),
                0u)
          << e.Description();
      EXPECT_NE(e.Description().find(c.cause), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    }
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(racine), avant);
    EXPECT_EQ(Octets(kyent), entreprises);
    fs::remove(c.journal);
    Data().DeclareFichiersCg();
    EXPECT_EQ(Appeles(), (std::vector<std::string>{"411DUP", "411MAR"}));
  }
}

// The opening refused by a planted journal says so in one box, before its question, and the
// list of the period stays.
TEST_F(AppelCot, TheOpeningMeetingAPlantedJournalSaysSoInOneBox) {
  const fs::path ent(kd.DirEnt()), racine = ent.parent_path().parent_path();
  CgData& d = Data();
  d.Blank(CgFile::Appcot);
  d.buf.NCAPPCOT = Fit("411DUP", 10);
  d.Cree(CgFile::Appcot);
  RecordFileService::FlushWriteBack();
  fs::create_directories(racine / "01-AppCot-20240101-000000");
  WriteFile(racine / "01-AppCot-20240101-000000" / "01Appcot.Dat", "liste de janvier");
  WriteFile(ent / "01OuvCot.Jnl", "01-AppCot-20240101-000000\r\n" + std::string(kMarque) + "\r\n");
  RecordFileService().FermeTout();
  const Tree avant = TreeNoFollow(racine);
  messages->noted.clear();
  messages->answers = {"Ok"};
  Prepare();
  OuvCot(Data());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Critique");
  EXPECT_EQ(messages->noted[0].text.rfind(
                "Journal des Cotisations Refus\xE9 : " + (ent / "01OuvCot.Jnl").string(), 0),
            0u)
      << messages->noted[0].text;
  RecordFileService().FermeTout();
  EXPECT_EQ(TreeNoFollow(racine), avant);
  Data().DeclareFichiersCg();
  EXPECT_EQ(Appeles(), (std::vector<std::string>{"411DUP"}));
}

}  // namespace
}  // namespace ky::testing

// The letters' template language: lines checked as the template editor checks them, values put
// into a letter, the exact messages of faulty lines, template files loaded, and letters printed
// as PDF pages read back (lines, pages, print modes, the account extract going on next page).
#include "ledger/letters/template/modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/letters/pdf/courrier_pdf.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/report/KyImp.h"
#include "print/report/report_life.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "support/smtp_sink.h"
#include "support/temp_tree.h"

namespace ky::testing {
namespace {

// ---- Lines without printing ---------------------------------------------------------------

// The letter of the tests: account 411DUP and its address, a letter context.
void Lettre(CgData& d) {
  // Every buffer is blanked before the fields are set, so those not named here stay blank.
  // ValuesOfTheLetter relies on this for CADR7, which must give nothing between the two blanks of
  // "a @FCADR7@ b".
  d.BlankAll();
  d.buf.NCPC = Fit("411DUP", 10);
  d.buf.NOMPC = Fit("DUPONT SA", 40);
  d.buf.CRSOC = Fit("Dupont et Fils", 30);
  d.buf.CADR1 = Fit("12 rue des Lilas", 30);
  d.buf.CADR4 = Fit("75011 PARIS", 30);
  d.buf.CODCOUR = "REL";
  d.buf.ORDCOUR = "1";
  d.buf.HAUTCOUR = "066";
  // Courrier() returns the one context that InterpLigne also reads, so it is replaced whole to
  // keep a mode or a choice of movements from passing between tests. A test that sets MvtsChoisis
  // must therefore do so after calling Lettre.
  ContexteCourrier& c = Courrier();
  c = ContexteCourrier{};
  c.DateCourrier = "15/03/2024";
  c.DateEchVal = "28/02/2024";
  // The trailing blanks matter: "[@FPIECE@]" must come out as "[R0042]", with the padding removed.
  c.PieceCourrier = "R0042   ";
  c.MontantCourrier = "1234.5";
}

// Both texts start with a marker that InterpLigne would not produce, so a test can tell a text
// left alone from one set to empty. An accepted line must leave erreur unset, and a faulty one
// must leave resultat unset.
struct Interp {
  std::string resultat = "(unset)";
  std::string erreur = "(unset)";
  bool correct = false;
};

// Interprets one line with printing off. With brut the commands come back as written, which is how
// a line is checked; without it the values replace them. sans_codes decides whether the printer
// commands @I[...]@ stay in the result.
Interp Lit(CgData& d, const std::string& ligne, bool brut, bool sans_codes = false) {
  Interp r;
  InterpLigne(d, ligne, brut, /*Imprimer=*/false, sans_codes, r.resultat, r.correct, r.erreur);
  return r;
}

// A check must return the line byte for byte, lower-case command letters and trailing blanks
// included, because the result stands for the template's own text.
TEST(TemplateLine, ACheckGivesTheLineBackWhateverTheValues) {
  CgData d;
  Lettre(d);
  // These lines mark the edges of what is accepted: line numbers 0 and 999 for @FP, 1 and 999 for
  // both numbers of @FCPT, an empty printer list, nested lists, and either ";" or "," between
  // arguments. @FP@ and @FPx@ pass as well, although no number follows the P.
  for (const char* ligne :
       {"", "Sans commande, blancs gardés   ", "Madame @FP12@", "@fNCPT@ @FNOMCPT@",
        "@FCPT[12;40]@", "@FCPT[12,40]  @", "@I[GS,[PSG,x]]@Objet", "@i[]@", "@FMT@ - @FDATE@",
        "@FCADR7@@FCRSOC@@FPIECE@@FECHVAL@", "@FP@", "@FPx@", "@FP0@", "@FP999@", "@FCPT[1;1]@",
        "@FCPT[999;999]@"}) {
    const Interp r = Lit(d, ligne, /*brut=*/true);
    EXPECT_TRUE(r.correct) << ligne << ": " << r.erreur;
    EXPECT_EQ(r.resultat, ligne);
    EXPECT_EQ(r.erreur, "(unset)") << ligne;  // left as it was
  }
}

TEST(TemplateLine, ValuesOfTheLetter) {
  CgData d;
  Lettre(d);
  struct Case {
    const char* montant;
    const char* ligne;
    const char* attendu;
  };
  // Amounts come out with two decimals and a blank between thousands: " -1234567.891" gives "-1
  // 234 567.89" and 0.005 rounds to 0.01. An empty or unreadable amount counts as zero. Dates lose
  // their century. Position and extract commands give no text but leave the blanks around them,
  // hence the two blanks in "Extrait  fin".
  const Case cases[] = {
      {"1234.5", "Compte @FNCPT@ - @fNOMCPT@.", "Compte 411DUP - DUPONT SA."},
      {"1234.5", "Solde : @FMT@ EUR", "Solde : 1 234.50 EUR"},
      {"", "@FMT@", "0.00"},
      {"abc", "@FMT@", "0.00"},
      {" -1234567.891", "@FMT@", "-1 234 567.89"},
      {"0.005", "@FMT@", "0.01"},
      {"1234.5", "Le @FDATE@, échéance @FECHVAL@", "Le 15/03/24, échéance 28/02/24"},
      {"1234.5", "[@FPIECE@]", "[R0042]"},  // the piece, not a position
      {"1234.5", "@FCRSOC@ / @FCADR1@ / @FCADR4@",
       "Dupont et Fils / 12 rue des Lilas / 75011 PARIS"},
      {"1234.5", "a @FCADR7@ b", "a  b"},  // a blank field: the blanks around it stay
      {"1234.5", "Ligne @FP12@douze", "Ligne douze"},
      {"1234.5", "Extrait @FCPT[12;40]@ @FCPT[12,40]  @fin", "Extrait  fin"},
      {"1234.5", "@I[]@rien", "@I[]@rien"},
  };
  for (const Case& c : cases) {
    // The amount is not part of the line: it goes through the shared context, so each case must
    // set it before its line is interpreted.
    Courrier().MontantCourrier = c.montant;
    // The literals are UTF-8 while the interpreter works on one-byte CP1252 text. Both the line
    // and the expected result are converted, otherwise "échéance" would never match.
    const Interp r = Lit(d, Utf8ToCp1252(c.ligne), /*brut=*/false);
    EXPECT_TRUE(r.correct) << c.ligne << ": " << r.erreur;
    EXPECT_EQ(r.resultat, Utf8ToCp1252(c.attendu)) << c.ligne;
  }
}

TEST(TemplateLine, PrinterCommandsKeptOrDroppedWhenNotPrinting) {
  CgData d;
  Lettre(d);
  // The second command holds a nested list, so the dropping has to run to the closing "]@" and not
  // to the first "]". The blank between "Objet" and that command is plain text and stays: "Objet :
  // relance".
  const std::string ligne = "@I[PSG]@Objet @i[GS,[MS,x]]@: relance";
  EXPECT_EQ(Lit(d, ligne, true, /*sans_codes=*/false).resultat, ligne);
  // Dropping the codes wins over brut. With no @F value in the line, both ways of reading it give
  // the same text.
  EXPECT_EQ(Lit(d, ligne, true, /*sans_codes=*/true).resultat, "Objet : relance");
  EXPECT_EQ(Lit(d, ligne, false, /*sans_codes=*/true).resultat, "Objet : relance");
  EXPECT_EQ(Courrier().ModeImpCourant, "GS");  // only printing changes the mode in force
}

TEST(TemplateLine, AValueNeverCarriesAPrintModeIntoTheLine) {
  CgData d;
  Lettre(d);
  // The 0x02 bytes and the line end must disappear from the value while the letters between them
  // stay, which gives "DUPONTPSGSA". The escapes may touch the next letter only because P and S
  // are not hexadecimal digits; a letter from A to F there would be read as part of the escape.
  d.buf.NOMPC = Fit("DUPONT\x02PSG\x02SA\r\n", 40);
  EXPECT_EQ(Lit(d, "@FNOMCPT@", false).resultat, "DUPONTPSGSA");
}

TEST(TemplateLine, FaultyLinesGiveTheirMessageAndNoResult) {
  CgData d;
  Lettre(d);
  // Builds a list of 100 codes, one more than the 99 a line may hold. Each code is valid, so the
  // count alone can cause the fault.
  std::string cent = "@I[";
  for (int i = 0; i < 100; ++i) cent += i == 0 ? "GS" : ",GS";
  cent += "]@";
  struct Case {
    std::string ligne;
    std::string message;
  };
  // The messages are compared exactly, trailing blanks included. An unknown command letter is
  // shown in upper case, while field names and printer codes are case-sensitive, so "ncpt" and
  // "ps" are refused. @FCPT messages show the arguments joined by commas even when typed with ";".
  // Character positions count from 1 after the command letter: in "[GS]]" the extra bracket is the
  // 5th.
  const std::vector<Case> cases = {
      {"Ecrire à dupont@exemple.fr", "Une Ligne Est Mal Parenthesée En @"},
      {"@FNCPT@ puis @", "Une Ligne Est Mal Parenthesée En @"},
      {"@@", "Le Code Commande est Inconnu :  Devant "},
      {"@xabc@", "Le Code Commande est Inconnu : X Devant abc"},
      {"@Fncpt@", "Donnée Fichier Inconnue : ncpt"},
      {"@Fp10@", "Donnée Fichier Inconnue : p10"},
      {"@FCADR8@", "Donnée Fichier Inconnue : CADR8"},
      {"@F@", "Donnée Fichier Inconnue : "},
      {"@I[GS,XX]@", "Code Imprimante Inconnu : <XX> Dans @I[GS,XX]@"},
      {"@i[[ps,GS]]@", "Code Imprimante Inconnu : <ps> Dans @i[[ps,GS]]@"},
      {"@IGS@", "Erreur au 1 ème Caractère de GS"},
      {"@I[GS]]@", "Erreur au 5 ème Caractère de [GS]]"},
      {"@FCPT[12]@", "[12] Nombre d'Argument différent de 2"},
      {"@FCPT[12;40;3]@", "[12,40,3] Nombre d'Argument différent de 2"},
      {"@FCPT12;40@", "12,40 Liste Incorrecte "},
      // Numbers a page can never reach are faults, never an overflow.
      {"@FP40000@", "Numéro de Ligne Incorrect : P40000"},
      {"@FP99999999999999999999@", "Numéro de Ligne Incorrect : P99999999999999999999"},
      {"@FCPT[12;99999999999]@", "[12,99999999999] Numéro de Ligne Incorrect"},
      // Line numbers are lines of a page, the letter's height at most 999.
      {"@FP-1@", "Numéro de Ligne Incorrect : P-1"},
      {"@FP1000@", "Numéro de Ligne Incorrect : P1000"},
      {"@FP-32768@", "Numéro de Ligne Incorrect : P-32768"},
      {"@FCPT[1;-2147483648]@", "[1,-2147483648] Numéro de Ligne Incorrect"},
      {"@FCPT[-2147483648;1]@", "[-2147483648,1] Numéro de Ligne Incorrect"},
      {"@FCPT[2147483647;8]@", "[2147483647,8] Numéro de Ligne Incorrect"},
      {"@FCPT[22;0]@", "[22,0] Numéro de Ligne Incorrect"},
      {"@FCPT[0;8]@", "[0,8] Numéro de Ligne Incorrect"},
      {"@FCPT[1000;8]@", "[1000,8] Numéro de Ligne Incorrect"},
      {"@FCPT[22;-1]@", "[22,-1] Numéro de Ligne Incorrect"},
      {cent, "Plus de 99 Codes Imprimante Dans la Ligne"},
  };
  for (const Case& c : cases) {
    // A fault must be the same when the line is checked and when its values are put in; otherwise
    // a line accepted by the editor could still fail in a letter.
    for (bool brut : {true, false}) {
      const Interp r = Lit(d, Utf8ToCp1252(c.ligne), brut);
      EXPECT_FALSE(r.correct) << c.ligne;
      EXPECT_EQ(r.erreur, Utf8ToCp1252(c.message)) << c.ligne;
      EXPECT_EQ(r.resultat, "(unset)") << c.ligne;
    }
  }
}

// ---- Template files -------------------------------------------------------------------------

class TemplateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder and company code are set through KyDec because NomFicModele receives neither as
    // an argument. The folder needs its final "/", since the file name is appended straight to it.
    dir = FreshTestDir("ky_modele");
    kd.DirEnt() = dir.string() + "/";
    kd.Cp() = "01";
  }
  void TearDown() override {
    // The record files are closed before the folder that holds them is removed.
    RecordFileService().FermeTout();
    std::filesystem::remove_all(dir);
  }
  KyDec kd;
  std::filesystem::path dir;
};

TEST_F(TemplateFiles, NamesStayInTheCompanyFolder) {
  CgData d;
  struct Case {
    const char* code;
    const char* ordre;
    const char* nom;
  };
  // The name is the company code, the letter code, its order and ".Dal". Trailing blanks of the
  // code are dropped but a leading one is kept, so " A " gives "01 A1.Dal". Slashes, backslashes
  // and the newline become "_", so "../" turns into ".._" and can no longer name another folder.
  const Case cases[] = {{"REL", "1", "01REL1.Dal"},  {"A  ", "2", "01A2.Dal"},
                        {" A ", "1", "01 A1.Dal"},   {"../", "1", "01.._1.Dal"},
                        {"a\\b", "\n", "01a_b.Dal"}, {"X/Y", "3", "01X_Y3.Dal"}};
  for (const Case& c : cases) {
    d.buf.CODCOUR = c.code;
    d.buf.ORDCOUR = c.ordre;
    EXPECT_EQ(NomFicModele(d), kd.DirEnt() + c.nom) << c.code;
  }
}

TEST_F(TemplateFiles, LoadingSetsTheCountAndKeepsLinesAsWritten) {
  const auto fichier = dir / "01REL1.Dal";
  // The last line has no line end and must still count, as must the empty second line, which makes
  // four.
  WriteFile(fichier, "Madame @FP12@\r\n\r\n  Objet : @FMT@  \r\nFin");
  RecreeLignesModele();
  LignesModele()[5] = "ancienne";
  EXPECT_TRUE(LectModele(fichier.string()));
  EXPECT_EQ(NbLignesModele(), 4);
  // Lines are numbered from 1, so the four read are elements 1 to 4 and element 0 is skipped.
  const std::vector<std::string> lues(LignesModele().begin() + 1, LignesModele().begin() + 5);
  EXPECT_EQ(lues, (std::vector<std::string>{"Madame @FP12@", "", "  Objet : @FMT@  ", "Fin"}));
  EXPECT_EQ(LignesModele()[5], "ancienne");  // beyond the count: as it was

  WriteFile(fichier, "");
  EXPECT_TRUE(LectModele(fichier.string()));
  EXPECT_EQ(NbLignesModele(), 0);
  // The count is set to a wrong value first, to prove that loading an absent file resets it. An
  // absent file is a template with no lines and not a failure, hence the true result.
  NbLignesModele() = 7;
  EXPECT_TRUE(LectModele((dir / "absent.Dal").string()));
  EXPECT_EQ(NbLignesModele(), 0);
  RecreeLignesModele();
  EXPECT_EQ(NbLignesModele(), 0);
  EXPECT_EQ(LignesModele()[5], "");

  std::string long_modele;
  // 205 lines exceed the 200 a template can hold. The load returns false, yet the first 200 lines
  // are kept and counted.
  for (int i = 1; i <= 205; ++i) long_modele += "L" + std::to_string(i) + "\r\n";
  WriteFile(fichier, long_modele);
  EXPECT_FALSE(LectModele(fichier.string()));
  EXPECT_EQ(NbLignesModele(), 200);
  EXPECT_EQ(LignesModele()[200], "L200");
}

TEST(LetterPdfName, DateTimeAccountAndCopyInAPlainName) {
  struct Case {
    const char* date;
    const char* heure;
    const char* compte;
    int copie;
    const char* nom;
  };
  // The date is turned to year, month, day so that names sort by time, and its slashes and the
  // colons of the hour become blanks. In the account, trailing blanks go and every other character
  // that is not a plain letter or digit becomes "_": the four characters "/../" of "411/../X" give
  // four underscores.
  const Case cases[] = {
      {"15/03/2024", "14:30:05", "411DUP    ", 1, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf"},
      {"01/12/2026", "09:05:00", "411/../X", 2, "Pdf2026 12 01 - 09 05 00 - 411____X - 2.Pdf"},
      {"01/12/2026", "09:05:00", "C\\1 \xE9", 3, "Pdf2026 12 01 - 09 05 00 - C_1__ - 3.Pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NomPdfCourrier(c.date, c.heure, c.compte, c.copie), c.nom) << c.compte;
  }
}

// ---- Letters printed ------------------------------------------------------------------------

// A word of a PDF page, where pdftotext puts it.
struct Mot {
  int page;
  double y;
  std::string texte;  // UTF-8
};

// Runs pdftotext with -bbox, which writes one word element per line with its box, and keeps the
// top edge and the text. XML entities are not decoded, so a word holding "&" would not match its
// plain spelling.
std::vector<Mot> Mots(const std::string& pdf) {
  const std::string html = RunPdfTool({"pdftotext", "-bbox", pdf, "-"});
  std::vector<Mot> mots;
  int page = 0;
  const std::regex mot(
      R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="[^"]*">([^<]*)</word>)re");
  std::istringstream in(html);
  for (std::string l; std::getline(in, l);) {
    // A page element comes before its words, so counting it first numbers the pages from 1.
    if (l.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(l, m, mot)) mots.push_back({page, std::stod(m[1]), m[2]});
  }
  return mots;
}

class PrintedLetter : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    kd.Abandon() = false;
    // The edition, the mode dialog, the reports and the printer source outlive a test. They are
    // reset here so that the keys scripted by Imprime meet the same dialog each time, with no
    // system printer in the list.
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    // A letterable account, the journal VT and its plain column " 1", made current.
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit("411DUP", 10);
    d.buf.NOMPC = Fit("DUPONT SA", 40);
    d.buf.CPTIT = "N";
    d.buf.CPTLET = "O";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    // Amounts are stored in the form MKD gives, zero included, so they are set explicitly and not
    // left blank.
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("VT", 6);
    d.buf.NOMJA = Fit("Journal VT", 40);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("VT", 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
    KyBa ba;
    bool j = false, c = false;
    // The journal and its column are read back by key because EnrEcr posts on the records held in
    // the buffers. The column's key is the journal padded to 6 characters followed by the column
    // on 2.
    ba.LectCle(d.NBa(CgIndex::Ja), Fit("VT", 6), d.NF(CgFile::Ja), j);
    ba.LectCle(d.NBa(CgIndex::Jac), Fit("VT", 6) + " 1", d.NF(CgFile::Jac), c);
    ASSERT_TRUE(j && c);
  }
  void TearDown() override {
    // The message sink and the printer source are shared by the program, so they are taken away
    // before the base fixture closes down; a later test would otherwise still use them.
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    report::ResetReports();
    ChartScreenTest::TearDown();
  }
  std::int32_t Poste(const std::string& date, const std::string& sens, double mt,
                     const std::string& libelle) {
    VariablesMvt v;
    v.NOORDM = "0";
    // CalOrdEcr works out the order and movement numbers from an order of "0", so it must come
    // before EnrEcr. The record number that EnrEcr gives back is what MvtsChoisis lists to choose
    // the movement.
    EXPECT_TRUE(CalOrdEcr(Data(), v.NOORDM, v.NOMVTM));
    v.NCM = "411DUP";
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(mt);
    v.LLIBM = "[" + libelle + "]";
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
    return e;
  }
  // One letter as the letters print it: the report on the PDF printer, every line of the
  // template interpreted and printed; the faults noted. Returns the document.
  std::string Imprime(const std::vector<std::string>& modele) {
    CgData& d = Data();
    std::int32_t e = 0;
    std::int16_t st = 0;
    // The account is read again from the chart, since postings or other reads may have changed the
    // buffers. The letter's height is set after this read.
    KyBa().Lect(d.NBa(CgIndex::Pc), Fit("411DUP", 10), e, st);
    d.Lire(CgFile::Pc, e);
    d.buf.HAUTCOUR = "070";  // a letter higher than the page: passing a line goes to the next
    kd.LMEnt().clear();
    // The keys are queued before OuvEdt, which opens the print choice that consumes them.
    scripted->Type("IE");  // the printer only
    scripted->Key(kEnter);
    KyImp imp;
    imp.OuvEdt("Courriers Comptables");
    // The mode is set once, outside the loop, because a mode named in one line stays in force for
    // those after it.
    Courrier().ModeImpCourant = "GS";
    for (const std::string& l : modele) {
      std::string resultat, erreur;
      bool correct = false;
      InterpLigne(d, Utf8ToCp1252(l), false, true, false, resultat, correct, erreur);
      // A faulty line is noted and the letter goes on. The list is not cleared here, so a test
      // that prints two letters would find the faults of both.
      if (!correct) fautes.push_back(erreur);
      EXPECT_EQ(resultat, "") << "a printed line gives no result";
    }
    // The report must be closed before its document is named and read, so that the file is
    // complete.
    imp.CloEdt();
    return KyEdition::LastDocument();
  }
  // The page and line of the report (from 1) where `texte` is printed: the PDF pseudo-printer
  // draws a line every 12 points from its quarter-inch margin.
  std::pair<int, int> Place(const std::vector<Mot>& mots, const std::string& texte) {
    for (const Mot& m : mots) {
      if (m.texte == texte) return {m.page, static_cast<int>(std::floor((m.y - 18) / 12)) + 1};
    }
    // Pages and lines both start at 1, so (0, 0) can only mean that the word is absent.
    return {0, 0};
  }
  std::shared_ptr<NotedMessages> messages;
  std::vector<std::string> fautes;
};

TEST_F(PrintedLetter, PositionsModesAndValuesOnThePage) {
  Lettre(Data());
  const std::string pdf = Imprime({
      "@I[GS]@Reçu de la Société @FNOMCPT@",
      "Madame @FP12@",
      "@I[GS,[PSG,x]]@Objet : relance @FMT@",
      "Votre compte @FNCPT@",
      "@FP11@Plus haut",  // line 11 passed: the letter's end is on the next page
      "@FP1@Retour",      // line 1 passed at the top of a page: nothing but the first step
      "a@FP0@b",          // at the top of a page, the next page again
      "ligne fausse @",
      "dernière",
  });
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "4");
  const std::vector<Mot> mots = Mots(pdf);
  EXPECT_EQ(Place(mots, "Reçu"), std::make_pair(1, 1));
  EXPECT_EQ(Place(mots, "Société"), std::make_pair(1, 1));
  EXPECT_EQ(Place(mots, "Madame"), std::make_pair(1, 12));
  EXPECT_EQ(Place(mots, "Objet"), std::make_pair(1, 13));
  EXPECT_EQ(Place(mots, "1 234.50"), std::make_pair(0, 0));  // two words on the page
  EXPECT_EQ(Place(mots, "234.50"), std::make_pair(1, 13));
  EXPECT_EQ(Place(mots, "Votre"), std::make_pair(1, 14));
  EXPECT_EQ(Place(mots, "Plus"), std::make_pair(2, 11));
  EXPECT_EQ(Place(mots, "Retour"), std::make_pair(3, 1));
  EXPECT_EQ(Place(mots, "ab"), std::make_pair(4, 1));
  EXPECT_EQ(Place(mots, "dernière"), std::make_pair(4, 2));
  EXPECT_EQ(Place(mots, "fausse"), std::make_pair(0, 0)) << "a faulty line prints nothing";
  EXPECT_EQ(fautes, std::vector<std::string>{"Une Ligne Est Mal Parenthesée En @"_cp});
  // The mode named last lasts to the following lines, in bold.
  EXPECT_EQ(Courrier().ModeImpCourant, "PSG");
  EXPECT_NE(RunPdfTool({"pdffonts", pdf}).find("Bold"), std::string::npos);
}

TEST_F(PrintedLetter, TheFileMailedIsTheLetterPrinted) {
  SmtpSink sink(fs::path(dir) / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  Lettre(Data());
  PdfMailService& service = ServicePdfMail();  // the real one, on the company's folder
  service.OuvPdf();
  // The service adds its own number, "-001", to the name asked for. Imprime is never given this
  // name: the report takes it from the service, so the call must come before printing.
  const std::string nom = service.NomFichPdf(NomPdfCourrier("15/03/2024", "14:30:05", "411DUP", 1));
  EXPECT_EQ(nom, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1-001.Pdf");
  const std::string pdf = Imprime({"Madame @FP12@", "Solde : @FMT@"});
  EXPECT_EQ(pdf, kd.DirEnt() + "Pdf/" + nom);
  EXPECT_TRUE(messages->noted.empty()) << "a letter's file is not announced";
  // The letter's file is closed before it is mailed, so that the attachment is the finished
  // document.
  EXPECT_TRUE(service.CloPdf());
  const mail::Resultat r =
      service.EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "", "", "dupont@exemple.fr",
                           "compta@cabinet.fr", "Relance", "Madame,", nom);
  EXPECT_TRUE(r.Envoye()) << r.message;
  EXPECT_TRUE(service.CloPdf());  // the end of the batch
  // The service was built on this test's folder, so it is dropped before the folder goes.
  RemplaceServicePdfMail(nullptr);
  ASSERT_EQ(sink.Count(), 1);
  // The attachment is compared byte for byte with the file on disk, not merely by its text.
  EXPECT_EQ(sink.Received(1, "att"), ReadFile(pdf));
  EXPECT_NE(PdfText(pdf).find("1 234.50"), std::string::npos);
}

TEST_F(PrintedLetter, AccountExtractGoesOnAtTheLetterLineOfTheNextPage) {
  std::vector<std::int32_t> enr;
  for (int i = 1; i <= 12; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d/03/2024", i);
    enr.push_back(Poste(date, "D", 100 * i, "Facture " + std::to_string(i)));
  }
  Lettre(Data());
  // The letter's movements in the order it chose: the last first.
  std::string liste = "[" + std::to_string(enr[11]);
  for (int i = 0; i < 11; ++i) liste += "," + std::to_string(enr[i]);
  Courrier().MvtsChoisis = liste + "]";
  // In [22;8] the first number is the line before which the extract must leave the page, and the
  // second is the line where it resumes on the next one.
  const std::string pdf = Imprime({
      "Madame @FP10@",
      "Relevé : @FCPT[22;8]@",
      "Fin du relevé",
  });
  // The message is evaluated only when the check fails, so fautes[0] is not read on an empty list.
  EXPECT_TRUE(fautes.empty()) << fautes[0];
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
  const std::vector<Mot> mots = Mots(pdf);
  std::vector<std::pair<int, std::string>> factures;
  // The label "Facture 12" reaches the page as two words, so each "Facture" is paired with the
  // word after it to recover the order of the movements.
  for (std::size_t i = 0; i < mots.size(); ++i) {
    if (mots[i].texte == "Facture" && i + 1 < mots.size())
      factures.push_back({mots[i].page, mots[i + 1].texte});
  }
  // Each movement's line leaves 5 lines before line 22, or the rest goes to the next page.
  const auto suite = Place(mots, "Suite");
  EXPECT_EQ(suite.first, 1);
  EXPECT_GE(suite.second + 5, 22);
  EXPECT_LT(suite.second, 22);
  EXPECT_NE(Place(mots, "suivante").first, 0);
  std::pair<int, int> reprise{0, 0};
  // Place returns the first "Suite", the one on page 1, so the one that opens page 2 is searched
  // for separately.
  for (const Mot& m : mots) {
    if (m.texte == "Suite" && m.page == 2)
      reprise = {m.page, static_cast<int>(std::floor((m.y - 18) / 12)) + 1};
  }
  EXPECT_EQ(reprise, std::make_pair(2, 8));
  ASSERT_EQ(factures.size(), 12u);
  EXPECT_EQ(factures.front(), std::make_pair(1, std::string("12")));
  EXPECT_EQ(factures.back(), std::make_pair(2, std::string("11")));
  // Text before the extract on its line is printed after it.
  const auto releve = Place(mots, "Relevé");
  EXPECT_EQ(releve.first, 2);
  EXPECT_GT(releve.second, 8);
  EXPECT_EQ(Place(mots, "Fin").second, releve.second + 1);
}

// An extract whose line numbers no page has is refused with the line's fault before anything of
// it is printed: no page break is computed from it.
TEST_F(PrintedLetter, AnExtractBeyondThePageIsRefusedNotPrinted) {
  // The shared label "Ligne" makes any printed movement easy to find, so its absence later proves
  // that no part of the extract came out.
  for (int i = 1; i <= 3; ++i) Poste("0" + std::to_string(i) + "/03/2024", "D", 10 * i, "Ligne");
  Lettre(Data());
  Courrier().MvtsChoisis = "[1,2,3]";
  const std::string pdf = Imprime({
      "Madame @FP10@",
      "Relevé : @FCPT[1;-2147483648]@",
      "Relevé : @FCPT[-2147483648;8]@",
      "Fin",
  });
  EXPECT_EQ(fautes, (std::vector<std::string>{
                        "[1,-2147483648] Numéro de Ligne Incorrect"_cp,
                        "[-2147483648,8] Numéro de Ligne Incorrect"_cp,
                    }));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  const std::vector<Mot> mots = Mots(pdf);
  EXPECT_EQ(Place(mots, "Relevé"), std::make_pair(0, 0));
  EXPECT_EQ(Place(mots, "Ligne"), std::make_pair(0, 0));
  EXPECT_EQ(Place(mots, "Fin"), std::make_pair(1, 11));
}

}  // namespace
}  // namespace ky::testing

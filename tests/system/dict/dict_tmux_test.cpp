// The file description program in the ledger program on a real pseudo-terminal, from the
// system group of the menu (shortcut SF): a line file LIG (its links to the line before and after
// and a label); then a file CLI with a code, an amount and the links to its first and last lines,
// a primary and a secondary B-tree, and the chaining of LIG's lines under CLI typed on the
// chaining screen the file description leads to; CLI's generated declarations saved from the
// viewer, its description printed on the PDF printer; then its entry program (GPS) and its CSV
// export program (GPE) generated and saved from the viewer; then the saved texts and the printed
// document. Then the two files, declared for the company with the application's files, get a
// client and its lines (with a line that no chain reaches); the index rebuild (RBA) builds CLI's
// two trees and links LIG's lines again under their client, and the B-tree viewer (LBA) prints
// each tree with the record's key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/record_layout.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"

namespace {

namespace fs = std::filesystem;

class DictTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kydict"; }
  // The field of `label` emptied once it waits (Delete from its start), then Enter.
  void Empty(const std::string& label) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    for (int i = 0; i < 8; ++i) Send("DC");
    Send("Enter");
  }
  // On the field-line screen: a link to another record (type E, 3 characters) named `name`,
  // of variable `var`, every proposal taken (the example, no domain, modified by the system).
  void Link(const std::string& name, const std::string& var) {
    ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", name)) << last_;
    ASSERT_TRUE(Fill("TYPE DE LA RUBRIQUE", "E")) << last_;
    ASSERT_TRUE(WaitFor("Format Interne : A3")) << last_;
    ASSERT_TRUE(Fill("NOM DE LA VARIABLE", var)) << last_;
    for (const char* label :
         {"EXEMPLE DE DONNEE", "CODE DOMAINE DEFINITION", "TYPE DE MODIFICATION"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
  }
  std::vector<fs::path> Documents() const {
    std::vector<fs::path> docs;
    if (fs::exists(Company() / "Editions")) {
      for (const auto& e : fs::directory_iterator(Company() / "Editions")) docs.push_back(e.path());
    }
    std::sort(docs.begin(), docs.end());
    return docs;
  }
  // The B-tree viewer on one of the declared trees, found in the list by its name (F3), printed
  // on the PDF printer: the text of the one new document.
  void PrintTree(const std::string& name, std::string& text) {
    const std::vector<fs::path> before = Documents();
    ASSERT_TRUE(SendUntil("L B A Enter", "Choix du B-Arbre")) << last_;
    ASSERT_TRUE(WaitFor("B-Arbres Ouverts")) << last_;
    Type(name);
    Send("F3");
    Send("Enter");
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    const std::vector<fs::path> after = Documents();
    std::vector<fs::path> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    text = ky::testing::PdfText(added[0].string());
  }
};

TEST_F(DictTmux, NewFileSpecifiedWithTreesItsDeclarationsAndProgramsGeneratedAndPrinted) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_TRUE(SendUntil("S F Enter", "ENTREE DE SPECIFICATIONS DE TYPE FICHIER")) << last_;
  // The line file: its two links, then a label of 20 characters; no tree, no chaining of its
  // own, its description not printed.
  ASSERT_TRUE(Fill("NOM DU FICHIER", "LIG")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(Fill("DEPENDANCE PAR ENTREPRISE", "")) << last_;  // per company
  ASSERT_TRUE(WaitFor("Champ No 1/ 0 - Position : 1 - Fichier : LIG.DAT")) << last_;
  ASSERT_NO_FATAL_FAILURE(Link("Ligne avant", "AR"));
  ASSERT_TRUE(WaitFor("Champ No 2/ 1 - Position : 4")) << last_;
  ASSERT_NO_FATAL_FAILURE(Link("Ligne apres", "AV"));
  ASSERT_TRUE(WaitFor("Champ No 3/ 2 - Position : 7")) << last_;
  ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", "Libelle")) << last_;
  ASSERT_TRUE(Fill("TYPE DE LA RUBRIQUE", "A")) << last_;
  ASSERT_TRUE(Fill("NB TOTAL DE CARACTERES", "20")) << last_;
  ASSERT_TRUE(WaitFor("Format Interne : A20")) << last_;
  ASSERT_TRUE(Fill("NOM DE LA VARIABLE", "LIB")) << last_;
  ASSERT_TRUE(Fill("EXEMPLE DE DONNEE", "")) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("CODE DOMAINE DEFINITION"));
  ASSERT_TRUE(Fill("TYPE DE MODIFICATION", "")) << last_;
  ASSERT_TRUE(WaitFor("Champ No 4/ 3 - Position : 27")) << last_;
  ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", "", "F1")) << last_;  // 26 characters, 32 proposed
  ASSERT_TRUE(WaitFor("Longueur R\u00e9elle 26")) << last_;
  ASSERT_TRUE(Fill("LONGUEUR DE L'ENREGISTREMENT", "")) << last_;
  ASSERT_TRUE(WaitFor("SAISIE DES TABLES B-ARBRES")) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("NOM DE LA TABLE B-ARBRE"));
  ASSERT_TRUE(WaitFor("SAISIE DES CHAINAGES DE FICHIERS")) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("NOM DU FICHIER LIGNE"));
  ASSERT_TRUE(WaitFor("G\u00e9n\u00e9ration de Code")) << last_;
  ASSERT_TRUE(SendUntil("Escape", "CHOIX EDITION DU FICHIER LIG")) << last_;
  Send("N");  // not printed
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent LIG")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;

  // The client file.
  ASSERT_TRUE(Fill("NOM DU FICHIER", "CLI")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(Fill("DEPENDANCE PAR ENTREPRISE", "")) << last_;  // per company
  ASSERT_TRUE(WaitFor("Champ No 1/ 0 - Position : 1 - Fichier : CLI.DAT")) << last_;
  // Line 1: a code of 6 characters, the primitive domain.
  ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", "Code client")) << last_;
  ASSERT_TRUE(Fill("TYPE DE LA RUBRIQUE", "A")) << last_;
  ASSERT_TRUE(Fill("NB TOTAL DE CARACTERES", "6")) << last_;
  ASSERT_TRUE(WaitFor("Format Interne : A6")) << last_;
  ASSERT_TRUE(Fill("NOM DE LA VARIABLE", "CODE")) << last_;
  ASSERT_TRUE(Fill("EXEMPLE DE DONNEE", "")) << last_;        // the example proposed
  ASSERT_NO_FATAL_FAILURE(Empty("CODE DOMAINE DEFINITION"));  // no domain
  ASSERT_TRUE(Fill("TYPE DE MODIFICATION", "")) << last_;     // modified by the user
  ASSERT_TRUE(WaitFor("Champ No 2/ 1 - Position : 7")) << last_;
  // Line 2: an amount of 12 with 2 decimals, packed in 8.
  ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", "Montant")) << last_;
  ASSERT_TRUE(Fill("TYPE DE LA RUBRIQUE", "M")) << last_;
  ASSERT_TRUE(Fill("NB DE DECIMALES", "")) << last_;  // 2 decimals
  ASSERT_TRUE(Fill("NB TOTAL DE CARACTERES", "12")) << last_;
  ASSERT_TRUE(WaitFor("Format Interne : D8")) << last_;
  ASSERT_TRUE(Fill("NOM DE LA VARIABLE", "MT")) << last_;
  ASSERT_TRUE(Fill("EXEMPLE DE DONNEE", "")) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("CODE DOMAINE DEFINITION"));
  ASSERT_TRUE(Fill("TYPE DE MODIFICATION", "")) << last_;
  ASSERT_TRUE(WaitFor("Champ No 3/ 2 - Position : 15")) << last_;
  // Lines 3 and 4: the links to the client's first and last lines.
  ASSERT_NO_FATAL_FAILURE(Link("Premiere ligne", "PREM"));
  ASSERT_TRUE(WaitFor("Champ No 4/ 3 - Position : 18")) << last_;
  ASSERT_NO_FATAL_FAILURE(Link("Derniere ligne", "DERN"));
  ASSERT_TRUE(WaitFor("Champ No 5/ 4 - Position : 21")) << last_;
  // The save: 20 characters, 32 proposed.
  ASSERT_TRUE(Fill("NOM DE LA RUBRIQUE", "", "F1")) << last_;
  ASSERT_TRUE(WaitFor("Longueur R\u00e9elle 20")) << last_;
  ASSERT_TRUE(Fill("LONGUEUR DE L'ENREGISTREMENT", "")) << last_;
  ASSERT_TRUE(WaitFor("SAISIE DES TABLES B-ARBRES")) << last_;
  // A primary tree on the code; then an empty table name goes on to the chainings.
  ASSERT_TRUE(Fill("NOM DE LA TABLE B-ARBRE", "CLIA")) << last_;
  ASSERT_TRUE(Fill("NOM DU FICHIER DE DONNEE", "")) << last_;  // data file CLI
  ASSERT_TRUE(Fill("NATURE DU B-ARBRE", "")) << last_;         // primary
  ASSERT_TRUE(Fill("LISTE DES VARIABLES", "[[CODE,_,_]]")) << last_;
  ASSERT_TRUE(WaitFor("SAISIE DES TABLES B-ARBRES")) << last_;
  // A secondary tree on the amount, then the code.
  ASSERT_TRUE(Fill("NOM DE LA TABLE B-ARBRE", "CLIB")) << last_;
  ASSERT_TRUE(Fill("NOM DU FICHIER DE DONNEE", "")) << last_;  // data file CLI
  ASSERT_TRUE(Fill("NATURE DU B-ARBRE", "S")) << last_;
  ASSERT_TRUE(WaitFor("Secondaire")) << last_;
  ASSERT_TRUE(Fill("LISTE DES VARIABLES", "[[MT,_,_],[CODE,_,_]]")) << last_;
  ASSERT_TRUE(WaitFor("SAISIE DES TABLES B-ARBRES")) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("NOM DE LA TABLE B-ARBRE"));
  // LIG's lines chained under CLI: the line file typed over the file proposed, the positions of
  // the links proposed from the first two links of each file.
  ASSERT_TRUE(WaitFor("SAISIE DES CHAINAGES DE FICHIERS")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(CaretOn("NOM DU FICHIER LIGNE")) << last_;
  for (int i = 0; i < 6; ++i) Send("DC");
  Type("LIG");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  // The back and forward links of the line (1 and 4), the header file proposed (CLI), its first
  // and last lines (15 and 18).
  for (const char* label :
       {"POSITION POINTEUR CHAINAGE ARRIERE", "POSITION POINTEUR CHAINAGE AVANT",
        "NOM DU FICHIER ENTETE", "POSITION POINTEUR PREMIER", "POSITION POINTEUR DERNIER"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  // Saved: the screen starts again, empty, and its empty line file leaves it.
  ASSERT_TRUE(WaitUntil([this] {
    last_ = Capture();
    return last_.find("Cr\u00e9ation") == std::string::npos;
  })) << last_;
  ASSERT_NO_FATAL_FAILURE(Empty("NOM DU FICHIER LIGNE"));
  // The declarations in the viewer: saved, then left.
  ASSERT_TRUE(WaitFor("G\u00e9n\u00e9ration de Code")) << last_;
  ASSERT_TRUE(WaitFor("Sub OuvCg")) << last_;
  ASSERT_TRUE(SendUntil("F2", "Texte Enregistr\u00e9 dans")) << last_;
  ASSERT_TRUE(SendUntil("Escape", "CHOIX EDITION DU FICHIER CLI")) << last_;
  Send("Enter");  // yes: the file's layout printed
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;  // where the document was written
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DE SPECIFICATIONS DE TYPE FICHIER")) << last_;
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent CLI")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  const fs::path saved = root_ / "prog" / "Fich" / "GenCode.txt";
  const std::string text = ky::testing::ReadFile(saved);

  // The entry program of the file, every proposal taken.
  ASSERT_TRUE(SendUntil("G P S Enter", "G\u00e9n\u00e9rateur de Programme de Saisie")) << last_;
  ASSERT_TRUE(Fill("Nom du Fichier", "CLI")) << last_;
  ASSERT_TRUE(WaitFor("EntCLI")) << last_;
  // The procedure's name, its title and the labels' suffix as proposed.
  for (const char* label : {"Nom de la Proc", "Titre du Programme", "Suffixe des Labels"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(WaitFor("G\u00e9n\u00e9ration de Code - Programme de Saisie CLI")) << last_;
  ASSERT_TRUE(WaitFor("Sub EntCLI(Code$)")) << last_;
  ASSERT_TRUE(SendUntil("F2", "Texte Enregistr\u00e9 dans")) << last_;
  const std::string saisie = ky::testing::ReadFile(saved);
  ASSERT_TRUE(SendUntil("Escape", "F2 Quitter")) << last_;
  // Its CSV export program.
  ASSERT_TRUE(SendUntil("G P E Enter", "SORTIE AU FORMAT CSV")) << last_;
  ASSERT_TRUE(Fill("NOM DU FICHIER", "CLI")) << last_;
  ASSERT_TRUE(WaitFor("CsvCLI")) << last_;
  ASSERT_TRUE(Fill("NOM DU FICHIER PROGRAMME", "")) << last_;
  ASSERT_TRUE(Fill("SORTIE AU FORMAT CSV", "O")) << last_;
  ASSERT_TRUE(WaitFor("Sortie du Fichier CLI au Format Csv")) << last_;
  ASSERT_TRUE(SendUntil("F2", "Texte Enregistr\u00e9 dans")) << last_;
  const std::string csv = ky::testing::ReadFile(saved);
  ASSERT_TRUE(SendUntil("Escape", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  EXPECT_NE(text.find("Call Donnee(True,\"CLI\",32,CLID%,DllApl)"), std::string::npos) << text;
  EXPECT_NE(text.find("Call B_Arbre(True,\"CLIA\",6,\"P\",CLIAT%)"), std::string::npos) << text;
  EXPECT_NE(text.find("MT = Mid(T,7,8)"), std::string::npos) << text;
  EXPECT_NE(text.find("Call B_Arbre(True,\"CLIB\",14,\"S\",CLIBT%)"), std::string::npos) << text;
  for (const char* line :
       {"    Sub EntCLI(Code$)", "DebSaisCI:", "Call LectCle(CLIAT%,Cle$,CLID%,ModIfSF)",
        "Cle$=MT$+CODE$", "Call InsS(CLIBT%,Cle$,DERNENR&)", "Call SupS(CLIBT%,Cle$,EnrMod&)",
        "    Sub ConsCLI(Code$)"}) {
    EXPECT_NE(saisie.find(line), std::string::npos) << line << "\n" << saisie;
  }
  for (const char* line : {"    Sub CsvCLI", "Call PremCle(CLIAT%,CLID%,EXIST)",
                           "Call DecodeVarCsv(E$ ,MT$, \"M\", \"D\", 2)",
                           "Call EcrireFichSeq(NoFic, \"Code client;Montant\")"}) {
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
  }
  std::vector<fs::path> docs;
  if (fs::exists(Company() / "Editions")) {
    for (const auto& e : fs::directory_iterator(Company() / "Editions")) docs.push_back(e.path());
  }
  ASSERT_EQ(docs.size(), 1u);
  const std::string pdf = ky::testing::PdfText(docs[0].string());
  EXPECT_NE(pdf.find("EDITION SPECIFICATIONS FICHIER CLI.DAT"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("B-Arbre Primaire : CLIA.dab"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Cha\u00eenage de : LIG.dat (LIGD%) - Ent\u00eate : CLI.dat (CLID%)"),
            std::string::npos)
      << pdf;
  std::string positions;
  for (char c : pdf) {
    if (c != ' ') positions += c;
  }
  EXPECT_NE(positions.find("PositionCha\u00eenageArri\u00e8re:1-Cha\u00eenageAvant:4"),
            std::string::npos)
      << pdf;
  EXPECT_NE(positions.find("PositionPremierCha\u00eene:15-DernierCha\u00eene:18"),
            std::string::npos)
      << pdf;

  // The system programs above declared the described files for the company, as the ledger's
  // own files are: their data files exist, empty. No program enters their records (the
  // generated entry program is text for the developer), so this process writes them through the
  // record service between two runs of the program: the client (the code, the amount packed,
  // its first line 1 and its last line 3), its two lines, and between them a line that no chain
  // reaches.
  const fs::path data = Company() / "01CLI.Dat", lines = Company() / "01LIG.Dat";
  ASSERT_TRUE(fs::exists(data));
  ASSERT_TRUE(fs::exists(lines));
  EXPECT_EQ(fs::file_size(data), 0u);
  const auto line = [](std::int32_t before, std::int32_t after, const std::string& label) {
    std::string r = ky::PackLink(before) + ky::PackLink(after) + label;
    r.resize(32, ' ');
    return r;
  };
  {
    ky::RecordFileService rf;
    std::int16_t c = 0, l = 0;
    rf.Donnee(false, "01CLI", 32, c, nullptr, {}, Company().string() + "/");
    std::string client = "C00042" + ky::KyNbCh::MKD(1500) + ky::PackLink(1) + ky::PackLink(3);
    client.resize(32, ' ');
    rf.EcrireFichier(c, 1, client);
    rf.CloDonnee(c);
    rf.Donnee(false, "01LIG", 32, l, nullptr, {}, Company().string() + "/");
    rf.EcrireFichier(l, 1, line(0, 3, "Ligne un"));
    rf.EcrireFichier(l, 2, line(0, 0, "Ligne perdue"));
    rf.EcrireFichier(l, 3, line(1, 0, "Ligne deux"));
    rf.CloDonnee(l);
  }
  ASSERT_EQ(fs::file_size(data), 32u);

  // The trees rebuilt from the data by the index rebuild, every file chosen.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_TRUE(SendUntil("R B A Enter", "Choix des Fichiers dont les B-Arbres")) << last_;
  ASSERT_TRUE(WaitFor("(Suivant F11) 0")) << last_;
  ASSERT_TRUE(SendUntilDone("F4", [this] {
    return Capture().find("(Suivant F11) 0") == std::string::npos;
  })) << Capture();
  Send("Enter");
  ASSERT_TRUE(WaitFor("Travaux post-reconstruction")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  // The client's lines linked again in their order, the lost line gone.
  const std::string linked = ky::testing::ReadFile(lines);
  ASSERT_EQ(linked.size(), 64u);
  // The places the description above gives the fields: a line's links to the line before and
  // after, then the rest of its 32 bytes; a client's links to its first and last lines.
  constexpr ky::layout::Place before{1, 3}, after{4, 3}, rest{7, 26}, first{15, 3}, last{18, 3};
  const auto links = [](std::string_view record, ky::layout::Place a, ky::layout::Place b) {
    return std::make_pair(ky::UnpackLink(a.Of(record)), ky::UnpackLink(b.Of(record)));
  };
  const std::string_view one = std::string_view(linked).substr(0, 32),
                         two = std::string_view(linked).substr(32, 32);
  EXPECT_EQ(links(one, before, after), std::make_pair(0, 2));
  EXPECT_EQ(rest.Of(one), rest.Of(line(0, 0, "Ligne un")));
  EXPECT_EQ(links(two, before, after), std::make_pair(1, 0));
  EXPECT_EQ(rest.Of(two), rest.Of(line(0, 0, "Ligne deux")));
  EXPECT_EQ(links(ky::testing::ReadFile(data), first, last), std::make_pair(1, 2));

  // The record found again through each tree: its key, then its record number.
  std::string primary, secondary;
  ASSERT_NO_FATAL_FAILURE(PrintTree("01CLIA.DAB", primary));
  ASSERT_NO_FATAL_FAILURE(PrintTree("01CLIB.DAB", secondary));
  EXPECT_NE(primary.find("Lecture du B-Arbre : 01CLIA.DAB"), std::string::npos) << primary;
  EXPECT_NE(primary.find("C00042 1 |"), std::string::npos) << primary;
  EXPECT_NE(secondary.find("Lecture du B-Arbre : 01CLIB.DAB"), std::string::npos) << secondary;
  EXPECT_NE(secondary.find("C00042 1 |"), std::string::npos) << secondary;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace

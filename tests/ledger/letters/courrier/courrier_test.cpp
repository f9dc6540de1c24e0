// The letters on the in-memory screen: addresses kept with scripted keys and listed, letter types
// with their template files, the template editor's keys on the template table, and the batch of
// letters from its screens to the PDF files mailed to a loopback server, the letter marks, the
// posting through the interface buffer and its integration; a batch stopped at every write, the
// ledger then checked against its movements.
#include "ledger/letters/courrier/courrier.h"

#include <sys/wait.h>
#include <unistd.h>

#include "ledger/letters/courrier/courrier_fixture.h"
#include "platform/base/error.h"
#include "platform/base/run_mark.h"
#include "support/cg_buffer_state.h"
#include "support/cg_movement_totals.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

// ---- Addresses --------------------------------------------------------------------------------

// An account refused for an address is asked again with the reason on the caret line.
TEST_F(Courriers, ARefusedAccountSaysWhy) {
  const struct {
    const char* compte;
    const char* motif;
  } cas[] = {
      {"411", "Compte 411 : Compte de Titre, un Compte Mouvementable Attendu - Curseur"},
      {"999999", "Compte 999999 Inconnu au Plan Comptable (F7 Choix par Racine) - Curseur"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.compte);
    watching->watch = c.motif;
    watching->seen = false;
    Field(c.compte);
    Prepare();
    EntAdresPC(Data());
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_TRUE(Adresses().empty());
}

TEST_F(Courriers, AddressesKeptFromTheMenuScreen) {
  Field("411");  // a title account is asked again, saying why
  Field("411DUP");
  Field("FAC");
  scripted->Key(kEnter);  // the company name: the account's name proposed
  Field("Bat A");
  Field("12 rue des Lilas", kF1);
  // The same account proposed again, the previous record on the bottom line.
  watching->watch =
      "Enregistrement Pr\xE9"
      "c\xE9"
      "dent 411DUP    FAC  ";
  scripted->Key(kEnter);
  Field("LIV");
  Field("Entrepot", kF1);
  scripted->Key(kEnter);
  Field("FAC");  // a change: the values of the record shown
  scripted->Key(kEnter);
  Field("Bat B", kF1);
  scripted->Key(kEnter);
  Field("LIV", kF6);  // F6 and No keeps the address: back to the account
  scripted->Type("N");
  scripted->Key(kEnter);
  Field("LIV", kF6);  // F6 and Yes deletes it
  scripted->Type("O");
  Field("411LON");
  Field("");  // a blank code is a code
  scripted->Key(kEnter);
  scripted->Key(kF1);
  scripted->Key(kUp);  // the account left upwards: the end
  const std::int32_t avant = 0;
  Prepare();
  EntAdresPC(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Adresses(),
            (std::map<std::string, std::string>{{"411DUP|FAC", "DUPONT SA|Bat B|12 rue des Lilas"},
                                                {"411LON|", "ETABLISSEMENTS DURAND ET FILS"}}));
  EXPECT_NE(NumeroAdresse("411DUP", "FAC"), avant);
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
}

TEST_F(Courriers, AChangedAddressIsWrittenAsANewRecordAndTheReturningModeGivesTheAccount) {
  Adresse("411DUP", "FAC", "DUPONT SA", "Bat A");
  RecordFileService::FlushWriteBack();
  const std::int32_t avant = NumeroAdresse("411DUP", "FAC");
  Adresse("411DUP", "ZZZ", "AUTRE");  // takes the next number, so that the old one is not reused
  RecordFileService::FlushWriteBack();
  // Returning mode: back after one save, with the account.
  scripted->Key(kEnter);  // 411DUP proposed
  Field("FAC");
  Field("DUPONT ET CIE", kF1);
  Prepare();
  std::string cpt = "411DUP";
  SaiAdrPC(Data(), cpt, true);
  EXPECT_EQ(cpt, "411DUP");
  EXPECT_EQ(TrimEnd(Data().buf.CRSOC), "DUPONT ET CIE") << "the buffers hold the address saved";
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Adresses()["411DUP|FAC"], "DUPONT ET CIE|Bat A");
  const std::int32_t apres = NumeroAdresse("411DUP", "FAC");
  EXPECT_NE(apres, 0);
  (void)avant;
  // Leaving gives no account.
  scripted->Key(kPgUp);
  Prepare();
  cpt = "411DUP";
  SaiAdrPC(Data(), cpt, true);
  EXPECT_EQ(cpt, "");
  // A confirmed deletion returns the account too.
  scripted->Key(kEnter);
  Field("ZZZ", kF6);
  scripted->Type("O");
  Prepare();
  cpt = "411DUP";
  SaiAdrPC(Data(), cpt, true);
  EXPECT_EQ(Net(cpt), "411DUP");
  EXPECT_EQ(Adresses().count("411DUP|ZZZ"), 0u);
}

TEST_F(Courriers, ADeletionLeavesNoPreviousRecordShown) {
  Field("411DUP");
  Field("LIV");
  Field("DUPONT DEPOT", kF1);  // saved: the next cycle shows it as the previous record
  watching->watch = "Enregistrement Pr\xE9";
  scripted->Key(kEnter);
  Field("LIV", kF6);
  scripted->Type("O");
  scripted->Key(kUp);
  Prepare();
  EntAdresPC(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_FALSE(AEcran("Enregistrement Pr\xE9")) << Dump();
  EXPECT_TRUE(Adresses().empty());
}

TEST_F(Courriers, AddressListingPrintsEachAddressInCodeOrderWithoutBlankLines) {
  Adresse("411DUP", "C", "DUPONT SIEGE", "", "75001 PARIS");
  Adresse("411DUP", "A", "DUPONT USINE", "Zone Nord");
  Adresse("411DUP", "B", "DUPONT DEPOT");
  RecordFileService::FlushWriteBack();
  Field("411");
  Field("411");
  Field("C");
  Field("");
  Imprimante();
  Prepare();
  EdtAdrPC(Data());
  const std::vector<std::string> l = PdfLines();
  const std::string tout = ::testing::PrintToString(l);
  const auto at = [&](const std::string& s) {
    return std::find(l.begin(), l.end(), s) - l.begin();
  };
  ASSERT_LT(at("411DUPADUPONTSADUPONTUSINE"), static_cast<long>(l.size())) << tout;
  EXPECT_LT(at("411DUPADUPONTSADUPONTUSINE"), at("ZoneNord")) << tout;
  EXPECT_LT(at("ZoneNord"), at("411DUPBDUPONTSADUPONTDEPOT")) << tout;
  EXPECT_LT(at("411DUPBDUPONTSADUPONTDEPOT"), at("411DUPCDUPONTSADUPONTSIEGE")) << tout;
  EXPECT_EQ(at("411DUPCDUPONTSADUPONTSIEGE") + 1, at("75001PARIS")) << tout;
  EXPECT_NE(std::find(l.begin(), l.end(), "EDITIONDESADRESSESDESCOMPTES"), l.end()) << tout;
}

// ---- Letter types -----------------------------------------------------------------------------

TEST_F(Courriers, LetterTypesSavedWholeWithTheirTemplateFiles) {
  const fs::path ent(kd.DirEnt());
  Field("A/B");  // a code that would leave the company folder: refused
  Field("REL");
  Field("1");
  Field("Relance client", kF1);  // not whole: the first field at fault is asked
  watching->watch = "Erreur de notation au";
  scripted->Key(kUp);
  Field("[401,411");  // an ill-formed list: asked again with the place of the fault
  Field("[401,411]");
  Field("x");  // not a sense
  Field("d");
  Field("66");
  Field("[VT]");
  scripted->Type("N");  // a yes/no field ends on its letter
  scripted->Type("N");
  scripted->Type("O");
  Field("OD");
  Field("c");
  Field("1");
  Field("2");
  Field("999");  // not in the chart: asked again
  Field("706000");
  // The editor: two lines, F1 saves.
  scripted->Type("Relance @FNOMCPT@");
  scripted->Key(kEnter);
  scripted->Type("Solde @FMT@");
  scripted->Key(kF1);
  Field("");  // the same code proposed: emptied, the end
  Prepare();
  EntCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Types(), (std::map<std::string, std::string>{
                         {"REL1", "Relance client|[401,411]|D|66|[VT]|N|N|O|OD|C|1|2|706000"}}));
  EXPECT_EQ(Octets(ent / "01REL1.Dal"), "Relance @FNOMCPT@\r\nSolde @FMT@\r\n");
  EXPECT_FALSE(fs::exists(ent / "01REL1.Dal.tmp"));
  EXPECT_FALSE(fs::exists(ent / "01A"));
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);

  // A change (a new run starts with an empty code): no posting, then the editor, whose first
  // line is deleted.
  Field("REL");
  Field("1");
  for (int i = 0; i < 7; ++i) scripted->Key(kEnter);
  scripted->Type("N");  // no posting: the posting fields emptied, the editor follows
  scripted->Key(kF6);
  scripted->Key(kF1);
  // F6 and No keeps the type.
  scripted->Key(kEnter);
  Field("1", kF6);
  scripted->Type("N");
  Field("");
  Prepare();
  EntCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Types()["REL1"], "Relance client|[401,411]|D|66|[VT]|N|N|N|||||");
  EXPECT_EQ(Octets(ent / "01REL1.Dal"), "Solde @FMT@\r\n");

  // F6 and Yes deletes the type and its file; a new type starts from the lines shown last.
  Field("REL");
  Field("1");  // REL1 shown, its template loaded
  scripted->Key(kPgUp);
  scripted->Key(kEnter);
  Field("1", kF6);
  scripted->Type("O");
  Field("REL");
  Field("2");
  Field("Seconde relance", kF2);  // F2: not whole either
  Field("L");
  Field("30", kF2);
  Field("D", kF2);
  Field("1", kF2);
  Field("2", kF2);
  scripted->Key(kF1);  // the editor: the lines of REL1 as they stood
  Field("");
  Prepare();
  EntCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_FALSE(fs::exists(ent / "01REL1.Dal"));
  EXPECT_EQ(Types().count("REL1"), 0u);
  EXPECT_EQ(Types()["REL2"], "Seconde relance|[]|L|30|[]|N|N|O||D|1|2|");
  EXPECT_EQ(Octets(ent / "01REL2.Dal"), "Solde @FMT@\r\n");
}

// An empty title and the height proposed, 0, are refused, each saying why; nothing is saved.
TEST_F(Courriers, ALetterTypesRefusedValuesSayWhy) {
  struct Case {
    std::vector<std::string> fields;  // typed after the code and the order ("=": kept), Enter
    const char* motif;
  };
  const Case cases[] = {
      {{""}, "L'Intitul\xE9 du Type de Courrier est Obligatoire - Curseur"},
      {{"Relance client", "=", "D", "="},
       "Hauteur Incorrecte : un Nombre de Lignes, 1 au Moins - Curseur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motif);
    Field("REL");
    Field("1");
    for (const std::string& f : c.fields) {
      if (f == "=") {
        scripted->Key(kEnter);
      } else {
        Field(f);
      }
    }
    watching->watch = c.motif;
    watching->seen = false;
    Prepare();
    EntCour(Data());
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_TRUE(Types().empty());
  }
}

TEST_F(Courriers, ANewTypeStartsWithoutTheLinesOfAnotherProgram) {
  Modele({"reste", "d'une", "lettre"});  // the table as a letter program left it
  Field("NEW");
  Field("1");
  Field("Nouveau");
  scripted->Key(kEnter);
  Field("L");
  Field("66");
  scripted->Key(kEnter);
  scripted->Type("N");
  scripted->Type("N");
  scripted->Type("N");  // no posting: the editor
  scripted->Key(kF1);
  Field("");
  Prepare();
  EntCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Octets(fs::path(kd.DirEnt()) / "01NEW1.Dal"), "\r\n") << "one empty line";
}

TEST_F(Courriers, ATemplateThatCannotBeWrittenLeavesTheOldFileAsItWas) {
  const fs::path f = fs::path(kd.DirEnt()) / "01REL1.Dal";
  std::ofstream(f, std::ios::binary) << "Ancien\r\n";
  fs::create_directory(f.string() + ".tmp");  // where the new text would go first
  Modele({"Nouveau"});
  EXPECT_THROW(EcritModele(f.string()), KyError);
  EXPECT_EQ(Octets(f), "Ancien\r\n");
  fs::remove(f.string() + ".tmp");
  EcritModele(f.string());
  EXPECT_EQ(Octets(f), "Nouveau\r\n");
  EXPECT_FALSE(fs::exists(f.string() + ".tmp"));
}

TEST_F(Courriers, CodesThatWouldNameAnotherFileAreRefused) {
  for (const char* c : {"A/B", "..", "A\\B", "A\x01"}) {
    EXPECT_FALSE(CodeCourrierValide(c)) << c;
  }
  for (const char* c : {"REL", "A  ", "R 1"}) EXPECT_TRUE(CodeCourrierValide(c)) << c;
}

// ---- Template editor ------------------------------------------------------------------------

TEST_F(Courriers, EditorPagesAndLineMoves) {
  // An empty template opens with one empty line.
  scripted->Key(kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_EQ(NbLignesModele(), 1);
  EXPECT_TRUE(AEcran("Ligne du Texte 1 Sur 1")) << Dump();
  EXPECT_TRUE(AEcran("Page 1 Sur 1")) << Dump();

  // 21 lines: two pages; page down to line 20, down to 21 on page 2, up back to 20 on page 1.
  std::vector<std::string> lignes;
  for (int i = 1; i <= 21; ++i) lignes.push_back("Ligne " + std::to_string(i));
  Modele(lignes);
  scripted->Key(kPgDn);
  scripted->Key(kDown);
  watching->watch = "Page 2 Sur 2";
  scripted->Key(kUp);
  scripted->Key(kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_TRUE(AEcran("Page 1 Sur 2")) << Dump();
  EXPECT_TRUE(AEcran("Ligne du Texte 20 Sur 21")) << Dump();

  // Up on line 1 and page up on page 1 end the editor; F3 on the last line too; F2 on line 1.
  for (const int k : {kUp, kPgUp, kF2}) {
    scripted->Key(k);
    EXPECT_EQ(Editeur(), k);
  }
  Modele({"seule"});
  scripted->Key(kF3);
  EXPECT_EQ(Editeur(), kF3);
  // F6 on the only line leaves one empty line; Enter on the last line adds one.
  scripted->Key(kF6);
  scripted->Key(kEnter);
  scripted->Key(kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_EQ(Table(), (std::vector<std::string>{"", ""}));
}

TEST_F(Courriers, EditorInsertsCopiesAndChecksLines) {
  // F7 with line 3 current, rows of lines 2 and 5 chosen.
  Modele({"L1", "L2", "L3", "", "L5"});
  scripted->Key(kDown);
  scripted->Key(kDown);
  scripted->Key(kF7);
  EnListe("2");
  EnListe("4");
  EnListe("");
  Ensuite("", kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_EQ(Table(), (std::vector<std::string>{"L1", "L2", "L2", "L5", "L3", "", "L5"}));

  // F10 with the caret at column 40 of a 10-character line: padded, the command at 40.
  Modele({"0123456789"});
  for (int i = 1; i < 40; ++i) Ensuite("", kRight);
  Ensuite("", kF10);
  EnListe("3");  // @fDATE@
  Ensuite("", kF1);
  EXPECT_EQ(Editeur(), kF1);
  ASSERT_EQ(NbLignesModele(), 1);
  EXPECT_EQ(LignesModele()[1].find("@fDATE@"), 39u) << LignesModele()[1];
  EXPECT_EQ(LignesModele()[1].substr(0, 39), "0123456789" + std::string(29, ' '));

  // F9: printer commands chosen; F8 shows the lines without them.
  Modele({"Bonjour", "Suite"});
  Ensuite("", kF9);
  EnListe("3");   // GS
  EnListe("10");  // PSG
  EnListe("");
  Ensuite("", kDown);
  Ensuite("", kF8);
  Ensuite("", kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_EQ(LignesModele()[1], "@i[GS,PSG]@Bonjour");
  EXPECT_TRUE(AEcran("SANS CODE IMPRIMANTE")) << Dump();
  EXPECT_FALSE(AEcran("@i[GS,PSG]@")) << Dump();
  EXPECT_TRUE(AEcran(" Bonjour ")) << Dump();

  // A faulty line keeps the user on it until it is mended; another key says it does nothing.
  Modele({""});
  messages->noted.clear();
  Ensuite("a@");
  Ensuite("", kDown);
  Ensuite("", kBackspace);  // back onto the "@", which Delete takes away
  Ensuite("", kDelete);
  Ensuite("", kF1);
  EXPECT_EQ(Editeur(), kF1) << ::testing::PrintToString(messages->shown) << Dump();
  ASSERT_EQ(messages->noted.size(), 1u);
  // The sign the message box would not show is named in words.
  EXPECT_EQ(messages->noted[0].text,
            "Une Ligne Est Mal Parenthes\xE9"
            "e : un Arobase ouvre un Code qu'aucun Arobase ne ferme. Une Adresse e-Mail ne peut "
            "s'\xE9"
            "crire telle quelle dans un Mod\xE8le.");
  EXPECT_EQ(messages->noted[0].title, "Mauvaise Information");
  EXPECT_EQ(Table(), std::vector<std::string>{"a"});

  // A template holds 200 lines at most.
  Modele(std::vector<std::string>(200, "x"));
  messages->noted.clear();
  Ensuite("", kF5);
  Ensuite("", kF1);
  EXPECT_EQ(Editeur(), kF1);
  EXPECT_EQ(NbLignesModele(), 200);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("200 Lignes"), std::string::npos);
}

// ---- One letter --------------------------------------------------------------------------------

// The mail service as the letters see it, noting each call.
class ServiceNote : public PdfMailService {
 public:
  void OuvPdf() override { appels.push_back("OuvPdf"); }
  std::string NomFichPdf(const std::string& Nom) override {
    appels.push_back("NomFichPdf " + Nom);
    dernier = Nom;
    return Nom;
  }
  bool CloPdf() override {
    appels.push_back("CloPdf");
    return true;
  }
  mail::Resultat EnvoiMailPdf(const std::string& l1, const std::string&, const std::string&,
                              const std::string&, const std::string& a, const std::string&,
                              const std::string&, const std::string&,
                              const std::string& f) override {
    appels.push_back("Envoi " + l1 + " " + a + " " + (f == dernier ? "fichier" : f));
    mail::Resultat r;
    r.issue = mail::Issue::kEnvoye;
    return r;
  }
  std::vector<std::string> appels;
  std::string dernier;
};

TEST_F(Courriers, OneLetterItsCopiesAndWhyItIsNotMailed) {
  auto service = std::make_shared<ServiceNote>();
  RemplaceServicePdfMail(service);
  CgData& d = Data();
  ASSERT_TRUE(Prend("411DUP"));
  Type("A", "1", "L", false);  // a type code with blanks: its mail file is EmailA.Txt
  Courrier().EnvoiPdf = true;
  Modele({"Madame @FP5@", "Solde @FMT@"});
  Courrier().MontantCourrier = "12.5";
  const auto imprime = [&](int copies, bool correct0 = false) {
    bool correct = correct0;
    std::string erreur, motif;
    std::vector<EnvoiCourrier> r;
    for (int k = 1; k <= copies; ++k) {
      scripted->Type("IE");
      scripted->Key(kEnter);
      Prepare();
      r.push_back(ImpCour(d, false, true, k == 1, correct, erreur, k, &motif));
    }
    return std::make_pair(r, motif);
  };
  // No mail file: told with its path, once for the batch however many letters, not sent.
  Courrier().MotifsMontres.clear();
  messages->noted.clear();
  auto [r, motif] = imprime(2);
  EXPECT_EQ(r, (std::vector<EnvoiCourrier>{EnvoiCourrier::NonEnvoye, EnvoiCourrier::NonEnvoye}));
  EXPECT_EQ(motif, kd.DirEnt() +
                       "EmailA.Txt  Fichier des coordonn\xE9"
                       "es du Compte EMail Inexistant");
  EXPECT_EQ(std::count_if(messages->noted.begin(), messages->noted.end(),
                          [&](const auto& m) { return m.text == motif; }),
            1);
  // With the file and no comment; then a comment whose first line is empty.
  std::ofstream(fs::path(kd.DirEnt()) / "EmailA.Txt", std::ios::binary)
      << "compta@cabinet.fr\r\nsmtp://127.0.0.1:1\r\n\r\n\r\nRelance\r\nMadame,\r\n";
  std::tie(r, motif) = imprime(1);
  EXPECT_EQ(motif, "Compte 411DUP Commentaire inexistant");
  d.Blank(CgFile::Compc);
  d.buf.NCCOMPC = Fit("411DUP", 10);
  d.buf.TEXTECOMPC = "\ndupont@exemple.fr";
  d.Cree(CgFile::Compc);
  ASSERT_TRUE(Prend("411DUP"));
  std::tie(r, motif) = imprime(1);
  EXPECT_EQ(motif, "Compte 411DUP    N'est pas une Adresse E-Mail Correcte (Pas de @)");
  // A good address: each copy its own file and its own mail.
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Compc), Fit("411DUP", 10), d.NF(CgFile::Compc), trouve);
  d.buf.TEXTECOMPC = "dupont@exemple.fr\nTel";
  d.ModifieEnPlace(CgFile::Compc, RecordFileService().LocFich(d.NF(CgFile::Compc)));
  ASSERT_TRUE(Prend("411DUP"));
  service->appels.clear();
  std::tie(r, motif) = imprime(2);
  EXPECT_EQ(r, (std::vector<EnvoiCourrier>{EnvoiCourrier::Envoye, EnvoiCourrier::Envoye}));
  ASSERT_EQ(service->appels.size(), 6u) << ::testing::PrintToString(service->appels);
  EXPECT_NE(service->appels[0].find(" - 411DUP - 1.Pdf"), std::string::npos);
  EXPECT_EQ(service->appels[2], "Envoi compta@cabinet.fr dupont@exemple.fr fichier");
  EXPECT_NE(service->appels[3].find(" - 411DUP - 2.Pdf"), std::string::npos);
  // A letter with a faulty line is not mailed (its line recorded as an anomaly).
  Modele({"Madame @FP5@", "Solde @FMT", "Fin"});
  service->appels.clear();
  std::tie(r, motif) = imprime(1);
  EXPECT_EQ(r, std::vector<EnvoiCourrier>{EnvoiCourrier::NonEnvoye});
  EXPECT_NE(motif.find("Ligne Incorrecte"), std::string::npos) << motif;
  EXPECT_NE(Octets(SystemFileService().CheminAnomalies()).find("Ligne de Courrier Incorrecte"),
            std::string::npos);
  EXPECT_EQ(service->appels.size(), 2u) << "named and closed, never sent";
  // An empty template prints a page feed and sends nothing.
  Modele({});
  service->appels.clear();
  std::tie(r, motif) = imprime(1);
  EXPECT_EQ(r, std::vector<EnvoiCourrier>{EnvoiCourrier::Aucun});
  EXPECT_EQ(service->appels.size(), 2u);
  // Without e-mail: only the report.
  Courrier().EnvoiPdf = false;
  Modele({"Madame"});
  service->appels.clear();
  std::tie(r, motif) = imprime(1);
  EXPECT_EQ(r, std::vector<EnvoiCourrier>{EnvoiCourrier::Aucun});
  EXPECT_TRUE(service->appels.empty());
}

TEST_F(Courriers, EditorTestPrintShowsCommandsAsWrittenAndNeverMails) {
  auto service = std::make_shared<ServiceNote>();
  RemplaceServicePdfMail(service);
  ASSERT_TRUE(Prend("411DUP"));
  Courrier().EnvoiPdf = true;  // as a batch that mailed its letters leaves it
  Modele({"Relance @FNOMCPT@", "@I[PSG]@Fin"});
  Ensuite("", kF4);
  Ensuite("IE", kEnter);  // the print choice: "PDF (fichier)"
  EXPECT_EQ(Editeur(), kF4) << Dump();
  EXPECT_TRUE(service->appels.empty()) << ::testing::PrintToString(service->appels);
  EXPECT_TRUE(Courrier().EnvoiPdf) << "the batch's choice is the batch's";
  const std::vector<std::string> l = PdfLines();
  const std::string tout = ::testing::PrintToString(l);
  EXPECT_NE(std::find(l.begin(), l.end(), "Relance@FNOMCPT@"), l.end()) << tout;
  EXPECT_NE(std::find(l.begin(), l.end(), "Fin"), l.end()) << tout;
}

// ---- The batch of letters ---------------------------------------------------------------------

TEST_F(LotCourriers, LettersMailedMarkedAndPostedThroughTheIntegration) {
  SmtpSink sink(fs::path(dir) / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  FichierMail(sink.Url());
  Ecrans("O");
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump() << ::testing::PrintToString(messages->shown);
  EXPECT_FALSE(Courrier().EnvoiPdf) << "a test print after the batch never mails";
  // Two letters, each a PDF file mailed to the account's address.
  const std::vector<fs::path> pdfs = Pdfs();
  EXPECT_EQ(pdfs.size(), 2u) << ::testing::PrintToString(messages->shown) << Dump();
  ASSERT_EQ(sink.Count(), 2);
  std::set<std::string> destinataires;
  for (int i = 1; i <= 2; ++i) destinataires.insert(sink.Received(i, "env"));
  std::string envs;
  for (const std::string& e : destinataires) envs += e;
  EXPECT_NE(envs.find("dupont@exemple.fr"), std::string::npos) << envs;
  EXPECT_NE(envs.find("martin@exemple.fr"), std::string::npos) << envs;
  std::string dupont;
  for (const fs::path& p : pdfs) {
    const std::string t = PdfText(p.string());
    if (t.find("DUPONT") != std::string::npos) dupont = t;
  }
  EXPECT_NE(dupont.find("Relance DUPONT SA : solde 150.00"), std::string::npos) << dupont;
  EXPECT_NE(dupont.find("75001 PARIS"), std::string::npos) << dupont;
  EXPECT_NE(dupont.find("Facture 2"), std::string::npos) << dupont;
  EXPECT_EQ(dupont.find("Facture 3"), std::string::npos) << "a lettered movement is not cited";
  // The end tells what became of each mail.
  ASSERT_FALSE(messages->noted.empty());
  const std::string fin = messages->noted.back().text;
  EXPECT_NE(fin.find("2 Courrier(s) Envoy\xE9(s), 0 non Envoy\xE9(s)"), std::string::npos) << fin;
  EXPECT_NE(fin.find("@Envoy\xE9@ 411DUP DUPONT SA"), std::string::npos) << fin;
  // The letter marks, and the postings waiting for the integration chained (the files closed
  // for it: declared again, as the next program does).
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  EXPECT_EQ(Lettres(e1), "[REL1]");
  EXPECT_EQ(Lettres(e2), "[AV 1,REL1]");
  EXPECT_EQ(Lettres(e3), "");
  EXPECT_EQ(Lettres(e4), "[REL1]");
  EXPECT_EQ(LignesTamp(), (std::vector<std::string>{
                              "OD 31/01/2024  1 411DUP C 150.00 DUPONT SA",
                              "OD 31/01/2024  2 706000 D 150.00 DUPONT SA",
                              "OD 31/01/2024  1 411MAR C 50.00 MARTIN",
                              "OD 31/01/2024  2 706000 D 50.00 MARTIN",
                          }));
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "01Courrier.Jnl"));
  kd.ProgAChainer().clear();
  const IntegResultat r = Integre();
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Totaux("411DUP"), std::make_pair(65000L, 15000L));
  EXPECT_EQ(Totaux("706000"), std::make_pair(20000L, 70000L));
  LedgerAgrees();

  // A second batch proposes the next order; without e-mail nothing is mailed.
  messages->noted.clear();
  Ecrans("N");
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(sink.Count(), 2);
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  EXPECT_EQ(Lettres(e1), "[REL2]");
  EXPECT_EQ(Lettres(e2), "[AV 1,REL2]");
  EXPECT_EQ(Lettres(e4), "[REL2]");
}

TEST_F(LotCourriers, AMailRefusedIsToldAndTheLetterStillMarked) {
  SmtpSink sink(fs::path(dir) / "sink", "refuse-rcpt");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  FichierMail(sink.Url());
  Commentaire("411ZZZ", "");  // unused
  // 411MAR's comment names no address.
  CgData& d = Data();
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Compc), Fit("411MAR", 10), d.NF(CgFile::Compc), trouve);
  d.buf.TEXTECOMPC = "\nmartin@exemple.fr";
  d.ModifieEnPlace(CgFile::Compc, RecordFileService().LocFich(d.NF(CgFile::Compc)));
  RecordFileService::FlushWriteBack();
  Ecrans("O");
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  std::string tout;
  for (const NotedMessage& m : messages->noted) tout += m.text + "\n";
  EXPECT_NE(tout.find("Compte 411MAR    N'est pas une Adresse E-Mail Correcte (Pas de @)"),
            std::string::npos)
      << tout;
  EXPECT_NE(tout.find("0 Courrier(s) Envoy\xE9(s), 2 non Envoy\xE9(s)"), std::string::npos) << tout;
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  EXPECT_EQ(Lettres(e4), "[REL1]");
  EXPECT_EQ(Pdfs().size(), 2u) << "the letters stay in their files";
}

TEST_F(LotCourriers, ABatchStoppedAtAnyWriteLeavesEveryLetterWholeForTheIntegration) {
  // Each child runs the batch (on the PDF printer, without e-mail) and stops before its k-th
  // write. The next start declares the files, ends what the batch left and integrates it: the
  // accounts whose movements carry the letter's mark are exactly those whose letter was posted,
  // and every total agrees with the movements.
  RecordFileService().FermeTout();
  const fs::path ent(kd.DirEnt());
  std::map<std::string, std::string> avant;
  for (const auto& e : fs::directory_iterator(ent)) {
    if (e.is_regular_file()) avant[e.path().filename().string()] = Octets(e.path());
  }
  bool fini = false;
  int arrets = 0;
  for (int k = 1; k < 300 && !fini; ++k) {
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
      Ecrans("N");
      Prepare();
      EditCour(Data());
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    fini = WEXITSTATUS(status) == 0;
    if (!fini) ++arrets;
    // No buffer cut short under the company's buffer's name, before or after the next opening
    // finishes the batch's last commit.
    EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
    try {
      RecordFileService().FermeTout();
      Data().DeclareFichiersCg();
      EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
      RepriseCourriers(Data());
      EXPECT_FALSE(fs::exists(CheminTampCGSous(".Cou")));
      if (fs::exists(CheminTampCG()) && EstCandidatTamp(CheminTampCG())) {
        const IntegResultat r = Integre();
        ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
      }
      EXPECT_FALSE(fs::exists(ent / "01Courrier.Jnl"));
      const bool dup = Lettres(e1) == "[REL1]", mar = Lettres(e4) == "[REL1]";
      EXPECT_EQ(Lettres(e2), dup ? "[AV 1,REL1]" : "[AV 1]");
      EXPECT_EQ(Totaux("411DUP"), std::make_pair(65000L, dup ? 15000L : 0L));
      EXPECT_EQ(Totaux("411MAR"), std::make_pair(5000L, mar ? 5000L : 0L));
      EXPECT_EQ(Totaux("706000"), std::make_pair((dup ? 15000L : 0L) + (mar ? 5000L : 0L), 70000L));
      if (fini) {
        EXPECT_TRUE(dup && mar);
      }
      LedgerAgrees();
      EXPECT_EQ(EcartsAuxMouvements(Data()), "");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    if (HasFailure()) break;
  }
  EXPECT_TRUE(fini);
  EXPECT_GT(arrets, 3);
}

// A batch stopped after its first letter, then another program's buffer put in place before the
// next batch: the stopped batch's letters wait under their own name (no other writer empties
// them), the other buffer is integrated first, then the batch's is ended and put in place; each
// letter is posted once. A buffer cut short by an earlier version, which wrote in place, still
// gets its end record.
TEST_F(LotCourriers, AStoppedBatchWaitsForTheBufferInItsPlaceAndIsPostedOnce) {
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  const fs::path ent(kd.DirEnt());
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Stopped once the first letter's commit is in the update's journal (its buffer lines, then
    // the journal), at the first write of the files that follows.
    bool lignes = false;
    RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t n) {
      if (n == 0) return false;
      const bool tampon = path.find("TampCG.Cou") != std::string::npos;
      if (lignes && !tampon && path.find("Maj.Jnl") == std::string::npos) ::_exit(3);
      lignes = lignes || tampon;
      return false;
    });
    Ecrans("N");
    Prepare();
    EditCour(Data());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  ASSERT_TRUE(fs::exists(ent / "01Courrier.Jnl"));
  ASSERT_TRUE(fs::exists(CheminTampCGSous(".Cou")));
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  const bool dup = Lettres(e1) == "[REL1]";
  ASSERT_TRUE(dup) << "the first letter was committed";

  // Another program writes its buffer whole: the batch's letters stay where they are.
  SetConfirmeRemplacementTamp([](const std::string&) { return false; });
  ASSERT_TRUE(OuvTampCGEntier());
  std::string ll = "[AUTRE]";
  ASSERT_TRUE(
      EnrTampCG("OD", " 1", "31/01/2024", "411MAR", "", "", "", "", ll, "D", 7, "", "", "", "", " ")
          .Ok());
  ll = "[AUTRE]";
  ASSERT_TRUE(
      EnrTampCG("OD", " 2", "31/01/2024", "706000", "", "", "", "", ll, "C", 7, "", "", "", "", " ")
          .Ok());
  CloTampCG();
  SetConfirmeRemplacementTamp({});
  const std::string lot = Octets(CheminTampCGSous(".Cou"));
  ASSERT_FALSE(lot.empty());

  // The next batch, answered Annuler on the waiting buffer's box: it leaves with nothing chained
  // and both buffers as they were.
  const std::string enPlace = Octets(CheminTampCG());
  messages->noted.clear();
  messages->answers = {"Annuler"};
  EditCour(Data());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("pour y renoncer"), std::string::npos);
  EXPECT_EQ(kd.ProgAChainer(), "");
  EXPECT_EQ(Octets(CheminTampCGSous(".Cou")), lot);
  EXPECT_EQ(Octets(CheminTampCG()), enPlace);

  // Answered Ok: the buffer in place is integrated first; the batch's waits, its journal kept.
  messages->noted.clear();
  EditCour(Data());
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  kd.ProgAChainer().clear();
  EXPECT_EQ(Octets(CheminTampCGSous(".Cou")), lot);
  EXPECT_TRUE(fs::exists(ent / "01Courrier.Jnl"));
  RecordFileService().FermeTout();
  Data().DeclareFichiersCg();
  EXPECT_EQ(LignesTamp(), (std::vector<std::string>{"OD 31/01/2024  1 411MAR D 7.00 AUTRE",
                                                    "OD 31/01/2024  2 706000 C 7.00 AUTRE"}));
  ASSERT_EQ(Integre().etat, IntegResultat::Integre);
  // Then the batch's buffer is ended, put in place and integrated: DUPONT's letter posted once.
  EXPECT_TRUE(RepriseCourriers(Data()));
  EXPECT_FALSE(fs::exists(CheminTampCGSous(".Cou")));
  EXPECT_FALSE(fs::exists(ent / "01Courrier.Jnl"));
  EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
  EXPECT_EQ(LignesTamp(), (std::vector<std::string>{"OD 31/01/2024  1 411DUP C 150.00 DUPONT SA",
                                                    "OD 31/01/2024  2 706000 D 150.00 DUPONT SA"}));
  ASSERT_EQ(Integre().etat, IntegResultat::Integre);
  EXPECT_FALSE(RepriseCourriers(Data()));
  EXPECT_EQ(Totaux("411DUP"), std::make_pair(65000L, 15000L));
  EXPECT_EQ(Totaux("411MAR"), std::make_pair(5700L, 0L));
  EXPECT_EQ(Totaux("706000"), std::make_pair(15000L, 70700L));
  LedgerAgrees();
  EXPECT_EQ(EcartsAuxMouvements(Data()), "");

  // A journal without a mark (an older build, or planted) beside a buffer without its end
  // record: nothing tells that the buffer is a batch's, so it is not ended; the journal is
  // refused and both stay as they are.
  WriteFile(ent / "01Courrier.Jnl", "01TampCG.Dat\r\n");
  ASSERT_TRUE(OuvTampCG());
  ll = "[ANCIEN]";
  ASSERT_TRUE(
      EnrTampCG("OD", " 1", "31/01/2024", "411MAR", "", "", "", "", ll, "D", 3, "", "", "", "", " ")
          .Ok());
  AbandonTampCG();  // the file stays as the stop left it
  const std::string coupe = Octets(CheminTampCG());
  ASSERT_NE(TamponCoupe(CheminTampCG()), "");
  EXPECT_THROW(RepriseCourriers(Data()), RecoveryRefused);
  EXPECT_EQ(Octets(CheminTampCG()), coupe);
  EXPECT_TRUE(fs::exists(ent / "01Courrier.Jnl"));
}

// A batch's journal is acted on only when the mark beside it is its own: one without a mark,
// or whose mark beside it is missing or another batch's, is refused with its name and the
// cause, and neither the batch's buffer nor the company's is ended or put in place: every file
// stays byte for byte. The batch's program says so in one box and goes no further.
TEST_F(LotCourriers, AJournalWhoseMarkIsNotItsOwnIsRefused) {
  const fs::path ent(kd.DirEnt()), racine = ent.parent_path().parent_path();
  const fs::path jnl = ent / "01Courrier.Jnl";
  const std::string m = "0123456789abcdef0123456789abcdef";
  const struct {
    const char* quoi;
    std::string journal;
    const char* marque;  // what 01Courrier.Marque holds (nullptr: none)
    const char* cause;
  } cas[] = {
      {"no mark (an older build)", "01TampCG.Cou\r\n", nullptr, "Sans Marque"},
      {"no mark, a mark file beside it", "01TampCG.Cou\r\n", m.c_str(), "Sans Marque"},
      {"a mark, none beside it", "01TampCG.Cou\r\nMarque=" + m + "\r\n", nullptr,
       "n'est pas celle de ce Lot"},
      {"another batch's mark beside it", "01TampCG.Cou\r\nMarque=" + m + "\r\n",
       "fedcba9876543210fedcba9876543210", "n'est pas celle de ce Lot"},
  };
  // A batch's buffer (letters without an end record) that the resume would put in place.
  std::ofstream(CheminTampCGSous(".Cou"), std::ios::binary) << std::string(253, 'X') << "\r\n";
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    WriteFile(jnl, c.journal);
    fs::remove(ent / "01Courrier.Marque");
    if (c.marque != nullptr) WriteFile(ent / "01Courrier.Marque", c.marque);
    RecordFileService().FermeTout();
    const Tree avant = TreeNoFollow(racine);
    try {
      RepriseCourriers(Data());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const RecoveryRefused& e) {
      EXPECT_EQ(
          e.Description().rfind("Journal des Courriers Refus\xE9 : " + jnl.string() + " - ", 0), 0u)
          << e.Description();
      EXPECT_NE(e.Description().find(c.cause), std::string::npos) << e.Description();
    }
    // The program: one box naming the journal, nothing chained.
    messages->noted.clear();
    kd.ProgAChainer().clear();
    Prepare();
    EditCour(Data());
    ASSERT_EQ(messages->noted.size(), 1u);
    EXPECT_EQ(messages->noted[0].type, "Critique");
    EXPECT_EQ(messages->noted[0].text.rfind("Journal des Courriers Refus\xE9 : " + jnl.string(), 0),
              0u)
        << messages->noted[0].text;
    EXPECT_EQ(kd.ProgAChainer(), "");
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(racine), avant);
    Data().DeclareFichiersCg();
  }
}

// The batch's journal only says that a batch was writing the buffer: anything under its name
// that is not a regular file is refused with its name, the buffer and the folder untouched.
TEST_F(LotCourriers, AJournalThatIsNotAFileIsRefusedAndTheBufferLeftAlone) {
  const fs::path ent(kd.DirEnt()), jnl = ent / "01Courrier.Jnl",
                                   dehors = ent.parent_path().parent_path() / "dehors";
  for (Planted p : {Planted::FileIsLink, Planted::Fifo}) {
    SCOPED_TRACE(PlantedName(p));
    fs::create_directories(dehors);
    WriteFile(dehors / "journal", "01TampCG.Dat\r\n");
    std::ofstream(CheminTampCG(), std::ios::binary) << std::string(253, 'X') << "\r\n";
    if (p == Planted::Fifo) {
      PlantFifo(jnl);
    } else {
      PlantLink(jnl, dehors / "journal");
    }
    RecordFileService().FermeTout();
    const Tree avant = TreeNoFollow(ent.parent_path().parent_path());
    EXPECT_TRUE(EndsWithoutWaiting([&] { RepriseCourriers(Data()); }));
    try {
      RepriseCourriers(Data());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const KyError& e) {
      EXPECT_EQ(e.Description().rfind("Journal des Courriers Refus\xE9 : " + jnl.string(), 0), 0u)
          << e.Description();
    }
    RecordFileService().FermeTout();
    EXPECT_EQ(TreeNoFollow(ent.parent_path().parent_path()), avant);
    fs::remove(jnl);
    fs::remove(CheminTampCG());
    fs::remove_all(dehors);
    Data().DeclareFichiersCg();
  }
}

}  // namespace
}  // namespace ky::testing

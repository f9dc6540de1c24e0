// The letter of one account inside a batch, run from the batch's screens on the in-memory screen:
// the movements the run's bounds and the type's journals select, the balance against the type's
// tendency, the order proposed after the greatest one sent, circular letters, piece numbers, the
// screen's own checks and moves, and a type whose orders do not all post.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "ledger/letters/courrier/courrier_fixture.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

class LettreCompte : public LotCourriers {
 protected:
  void SetUp() override {
    LotCourriers::SetUp();
    kd.ProgAChainer().clear();
    Type("SEL", "1", "L", false);
    Type("SEL", "2", "L", false);
    Ecrit("01SEL1.Dal", "Lettre @FNOMCPT@ solde @FMT@\r\n@FCPT[40;10]@\r\n");
    Ecrit("01SEL2.Dal", "Seconde @FNOMCPT@\r\n");
    RecordFileService::FlushWriteBack();
  }
  void Ecrit(const std::string& nom, const std::string& texte) {
    std::ofstream(fs::path(kd.DirEnt()) / nom, std::ios::binary) << texte;
  }
  // Every order of a type changed by f.
  void ChangeType(const std::string& code, const std::function<void(CgBuffers&)>& f) {
    CgData& d = Data();
    std::string liste;
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Cour), Fit(code, 3), liste, false);
    BracketListService bl;
    for (std::int32_t i = 1; i <= bl.NbListe(liste); ++i) {
      std::string no;
      bl.ElemListe(liste, i, no);
      const std::int32_t e = std::atoi(no.c_str());
      d.Lire(CgFile::Cour, e);
      f(d.buf);
      d.Ecrire(CgFile::Cour, e);
    }
    RecordFileService::FlushWriteBack();
  }
  void Marques(std::int32_t e, const std::string& liste) {
    Data().Lire(CgFile::Ecrit, e);
    Data().buf.LCOURM = Fit(liste, 20);
    Data().Ecrire(CgFile::Ecrit, e);
    RecordFileService::FlushWriteBack();
  }

  // The keys of one batch, automatic, on the PDF printer without e-mail.
  struct Lancement {
    std::string de = "411DUP", a = "411DUP";
    std::string datevd, datevf;
    bool let = false;
    std::string code = "SEL";
    bool ordres = true;               // the type has two orders or more: its order managed
    std::vector<std::string> nbex;    // tries typed in the number of copies (none: Enter)
    std::vector<std::string> pieces;  // tries typed in the first piece number
    // Typed once a field of an account's letter waits (the address creation, the address
    // screen, the due date), each with its key (none for a yes/no field).
    std::vector<std::pair<std::string, int>> champs;
  };
  void Lance(const Lancement& l) {
    edition::DiscardModeDialog();  // the print choice as first shown
    Field(l.de);
    Field(l.a);
    Field("C");
    Field("");
    scripted->Key(kEnter);  // the dates of the exercise
    scripted->Key(kEnter);
    const auto date = [&](const std::string& t) {
      if (t.empty()) {
        scripted->Key(kEnter);
      } else {
        Field(t);
      }
    };
    date(l.datevd);
    date(l.datevf);
    scripted->Type(l.let ? "O" : "N");
    Field(l.code);
    if (l.ordres) scripted->Type("O");
    if (l.nbex.empty()) scripted->Key(kEnter);
    for (const std::string& n : l.nbex) Field(n);
    Field("31012024");
    for (const std::string& p : l.pieces) Field(p);
    scripted->Type("O");  // automatic
    Imprimante();
    scripted->Type("N");  // no e-mail
    for (const auto& [texte, touche] : l.champs) EnChamp(texte, touche);
    Prepare();
    EditCour(Data());
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  }
  // The files closed by a chained integration declared again, as the next program does.
  void Redeclare() {
    RecordFileService().FermeTout();
    Data().DeclareFichiersCg();
  }
  // What a batch that posted left, put away so that the next batch may run.
  void OteTampon() {
    Redeclare();
    fs::remove(CheminTampCG());
    kd.ProgAChainer().clear();
  }
  // The letters printed on "PDF (fichier)" without e-mail, in the order they were written.
  std::vector<fs::path> Documents() {
    std::vector<fs::path> r;
    const fs::path dossier = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(dossier)) {
      for (const auto& e : fs::directory_iterator(dossier)) {
        if (e.path().extension() == ".pdf" && fs::file_size(e.path()) > 0) r.push_back(e.path());
      }
    }
    std::sort(r.begin(), r.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    return r;
  }
  std::string TextePdfs(std::size_t depuis) {
    std::string t;
    const std::vector<fs::path> p = Documents();
    for (std::size_t i = depuis; i < p.size(); ++i) t += PdfText(p[i].string());
    return t;
  }
};

TEST_F(LettreCompte, MovementsSelectedByTheRunsBoundsAndTheTypesJournals) {
  // Beside e1 (due 15/02), e2 (no due date), e3 (lettered): a movement of another journal, and
  // one only partly lettered, due 10/03.
  const std::int32_t e5 = Facture("OD", "411DUP", "25/01/2024", "D", 7, "", "", "[Frais]");
  const std::int32_t e6 =
      Facture("VT", "411DUP", "26/01/2024", "D", 11, "10/03/2024", "", "[Facture 6]");
  Data().Lire(CgFile::Ecrit, e6);
  Data().buf.DATLETPM = DateService().DateTexteStock("27/01/2024");
  Data().Ecrire(CgFile::Ecrit, e6);
  struct Cas {
    const char* nom;
    std::string datevd, datevf;
    bool let;
    std::string journaux;
    std::set<int> choisis;  // among 1, 2, 3, 5, 6
    std::string montant;
  } cas[] = {
      {"no bounds", "", "", false, "[VT]", {1, 2, 6}, "161.00"},
      {"due from 16/02", "16022024", "", false, "[VT]", {2, 6}, "41.00"},
      {"due until 14/02", "", "14022024", false, "[VT]", {2}, "30.00"},
      {"due in February", "01022024", "29022024", false, "[VT]", {1, 2}, "150.00"},
      {"lettered ones too", "", "", true, "[VT]", {1, 2, 3, 6}, "661.00"},
      {"every journal", "", "", false, "[]", {1, 2, 5, 6}, "168.00"},
      {"a blank list of journals", "", "", false, "", {1, 2, 5, 6}, "168.00"},
  };
  const std::map<int, std::int32_t> mvts{{1, e1}, {2, e2}, {3, e3}, {5, e5}, {6, e6}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    for (const auto& [n, e] : mvts) Marques(e, n == 2 ? "[AV 1]" : "");
    ChangeType("SEL", [&](CgBuffers& b) { b.LJALCOUR = Fit(c.journaux, 40); });
    Lancement l;
    l.datevd = c.datevd;
    l.datevf = c.datevf;
    l.let = c.let;
    Lance(l);
    EXPECT_EQ(Courrier().MontantCourrier, c.montant);
    for (const auto& [n, e] : mvts) {
      const std::string avant = n == 2 ? "[AV 1]" : "";
      const std::string apres = n == 2 ? "[AV 1,SEL1]" : "[SEL1]";
      EXPECT_EQ(Lettres(e), c.choisis.count(n) ? apres : avant) << "movement " << n;
    }
  }
}

TEST_F(LettreCompte, TheBalanceMustHaveTheTypesTendency) {
  // 411ZER: as much debit as credit.
  Compte("411ZER", "ZERO SARL");
  const std::int32_t z1 = Facture("VT", "411ZER", "05/01/2024", "D", 40);
  const std::int32_t z2 = Facture("VT", "411ZER", "06/01/2024", "C", 40);
  Adresse("411ZER", "", "ZERO SARL");
  Type("TND", "1", "D", true, "D");
  Type("TND", "2", "D", true, "D");
  Ecrit("01TND1.Dal", "Tendance @FNOMCPT@ @FMT@\r\n");
  struct Cas {
    const char* tendance;
    const char* compte;
    bool imprime;  // otherwise refused: "Solde Incompatible"
    bool poste;
  } cas[] = {
      {"D", "411ZER", false, false},  // a zero balance is neither a debit nor a credit
      {"C", "411ZER", false, false}, {"L", "411ZER", true, false},  // printed, but nothing to post
      {"C", "411DUP", false, false}, {"D", "411DUP", true, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.tendance) + " " + c.compte);
    for (const std::int32_t e : {e1, e2, z1, z2}) Marques(e, "");
    ChangeType("TND", [&](CgBuffers& b) { b.TENDCOUR = c.tendance; });
    const std::size_t pdfs = Documents().size();
    Lancement l;
    l.de = l.a = c.compte;
    l.code = "TND";
    Lance(l);
    EXPECT_EQ(AEcran("Solde Incompatible"), !c.imprime) << Dump();
    Redeclare();
    EXPECT_EQ(Documents().size(), pdfs + (c.imprime ? 1 : 0));
    const std::string marque = c.imprime ? "[TND1]" : "";
    if (std::string(c.compte) == "411ZER") {
      EXPECT_EQ(Lettres(z1), marque);
      EXPECT_EQ(Lettres(z2), marque);
    } else {
      EXPECT_EQ(Lettres(e1), marque);
    }
    EXPECT_EQ(kd.ProgAChainer(), c.poste ? "IntegCKy" : "");
    if (c.poste) {
      EXPECT_EQ(LignesTamp(),
                (std::vector<std::string>{"OD 31/01/2024  1 411DUP D 150.00 DUPONT SA",
                                          "OD 31/01/2024  2 706000 C 150.00 DUPONT SA"}));
    }
    EXPECT_EQ(fs::exists(CheminTampCG()), c.poste)
        << "a batch that posted nothing leaves no buffer";
    OteTampon();
  }
}

TEST_F(LettreCompte, TheOrderFollowsTheGreatestOneSent) {
  Type("REL", "3", "D", true);
  Ecrit("01REL3.Dal", "Mise en demeure @FNOMCPT@\r\n");
  ChangeType("REL", [](CgBuffers& b) { b.CPTCOUR = "N"; });
  struct Cas {
    const char* marques1;
    const char* marques2;
    const char* apres1;
    const char* apres2;
    const char* texte;  // of the letter printed
  } cas[] = {
      {"", "[AV 1]", "[REL1]", "[AV 1,REL1]", "Madame"},
      {"[REL1]", "[AV 1,REL2]", "[REL3]", "[AV 1,REL3]", "Mise en demeure DUPONT SA"},
      {"[REL3]", "[AV 1]", "[REL3]", "[AV 1,REL3]", "Mise en demeure DUPONT SA"},
      {"[REL2]", "[REL1,AV 1]", "[REL3]", "[REL3,AV 1]", "Mise en demeure DUPONT SA"},
      // A list that would not fit its field is left as it stands, with an anomaly.
      {"[REL1]", "[AV 1,BB 1,CC 1]", "[REL2]", "[AV 1,BB 1,CC 1]", "Seconde relance"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.marques1) + " " + c.marques2);
    Marques(e1, c.marques1);
    Marques(e2, c.marques2);
    const std::size_t pdfs = Documents().size();
    Lancement l;
    l.code = "REL";
    Lance(l);
    EXPECT_EQ(Lettres(e1), c.apres1);
    EXPECT_EQ(Lettres(e2), c.apres2);
    EXPECT_NE(TextePdfs(pdfs).find(c.texte), std::string::npos) << TextePdfs(pdfs);
  }
  const std::string anomalies = Octets(SystemFileService().CheminAnomalies());
  EXPECT_NE(anomalies.find("[AV 1,BB 1,CC 1] - REL2 non Not\xE9"), std::string::npos) << anomalies;
}

TEST_F(LettreCompte, ACircularLetterCitesPostsAndMarksNothing) {
  Type("CIR", "1", "R", true, "D");
  Ecrit("01CIR1.Dal", "Circulaire @FNOMCPT@ montant @FMT@\r\n@FCPT[40;10]@\r\n");
  // What the letter printed last left in the letters' context.
  Courrier().MontantCourrier = "999.00";
  Courrier().MvtsChoisis = "[" + std::to_string(e1) + "]";
  Lancement l;
  l.a = "411MAR";
  l.code = "CIR";
  l.ordres = false;
  l.champs = {{"N", 0}};  // 411MAR has no address: none made
  Lance(l);
  const std::string t = TextePdfs(0);
  EXPECT_EQ(Documents().size(), 2u);
  EXPECT_NE(t.find("Circulaire DUPONT SA montant 0.00"), std::string::npos) << t;
  EXPECT_NE(t.find("Circulaire MARTIN montant 0.00"), std::string::npos) << t;
  EXPECT_EQ(t.find("999"), std::string::npos) << t;
  EXPECT_EQ(t.find("Facture"), std::string::npos) << t;
  EXPECT_EQ(kd.ProgAChainer(), "");
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_EQ(Lettres(e1), "");
  EXPECT_EQ(Lettres(e2), "[AV 1]");
  EXPECT_EQ(Lettres(e4), "");
}

TEST_F(LettreCompte, PieceNumbersAdvanceOncePerAccountAndTheScreenChecksItsFields) {
  Type("PCE", "1", "D", true, "D");
  ChangeType("PCE", [](CgBuffers& b) { b.GPCOUR = "O"; });
  Ecrit("01PCE1.Dal", "Piece @FPIECE@ solde @FMT@\r\n");
  Lancement l;
  l.a = "411MAR";
  l.code = "PCE";
  l.ordres = false;
  l.nbex = {"0", "2"};    // no copy: asked again
  l.pieces = {"", "A9"};  // a type with piece numbers needs the first one
  l.champs = {{"N", 0}};
  Lance(l);
  EXPECT_EQ(Documents().size(), 4u) << "two copies of each letter";
  const std::string t = TextePdfs(0);
  EXPECT_NE(t.find("Piece A9 solde 150.00"), std::string::npos) << t;
  EXPECT_NE(t.find("Piece B0 solde 50.00"), std::string::npos) << t;
  EXPECT_EQ(Courrier().PieceCourrier, "B1");
  ASSERT_EQ(kd.ProgAChainer(), "IntegCKy");
  Redeclare();
  std::vector<std::string> lignes;
  LecteurTamp lecteur;
  ASSERT_TRUE(lecteur.Ouvre(CheminTampCG()));
  for (TampLigne t; lecteur.Suivante(t);) {
    if (t.genre == TampGenre::Mouvement) {
      lignes.push_back(Net(t.compte) + " " + t.sens + " " + Trim(t.montantTexte) + " " +
                       Net(t.piece1));
    }
  }
  lecteur.Ferme();
  // The account debited, its counterpart credited.
  EXPECT_EQ(lignes, (std::vector<std::string>{"411DUP D 150.00 A9", "706000 C 150.00 A9",
                                              "411MAR D 50.00 B0", "706000 C 50.00 B0"}));
}

// Every value the batch screen refuses is asked again with the field and what it expects on the
// caret line.
TEST_F(LettreCompte, EveryRefusalOfTheBatchScreenSaysWhy) {
  Type("PCE", "1", "D", true, "D");
  ChangeType("PCE", [](CgBuffers& b) { b.GPCOUR = "O"; });
  const auto jusquAuType = [&] {
    Field("411DUP");
    Field("411DUP");
    Field("C");
    Field("");
    for (int i = 0; i < 4; ++i) scripted->Key(kEnter);  // the dates
    scripted->Type("N");                                // no lettered movement
  };
  struct Cas {
    std::function<void()> touches;
    const char* motif;
  };
  const Cas cas[] = {
      {[&] {
         Field("411DUP");
         Field("411DUP");
         Field("C");
         Field("");
         Field("31122024");
         Field("01012024");
       },
       "Date de Fin avant la Date de D\xE9"
       "but - Curseur"},
      {[&] {
         jusquAuType();
         Field("ZZZ");
       },
       "Type de Courrier ZZZ Inconnu (Raccourci TC) - Curseur"},
      {[&] {
         jusquAuType();
         Field("SEL");
         scripted->Type("O");  // its order managed
         Field("0");
       },
       "Nombre d'Exemplaires Incorrect : 1 ou Plus - Curseur"},
      {[&] {
         jusquAuType();
         Field("PCE");
         scripted->Key(kEnter);  // one copy
         Field("31012024");
         Field("");  // no first piece number
       },
       "Premier No de Pi\xE8"
       "ce Obligatoire - Curseur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = c.motif;
    watching->seen = false;
    c.touches();
    Prepare();
    EditCour(Data());
    EXPECT_TRUE(watching->seen) << Dump();
  }
  EXPECT_TRUE(Documents().empty());
}

TEST_F(LettreCompte, TheBatchScreenEndsAndGoesBackAsItsFieldsSay) {
  // Up on the selection, then Up on the first date: nothing is done.
  scripted->Key(kUp);
  Prepare();
  EditCour(Data());
  Field("411DUP");
  Field("411DUP");
  Field("C");
  Field("");
  scripted->Key(kUp);
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(Documents().empty());
  // A type of one order: its order is not asked, and Up on the number of copies goes back to
  // the type; so does Up on the automatic edition.
  Type("UNO", "1", "L", false);
  Field("411DUP");
  Field("411DUP");
  Field("C");
  Field("");
  for (int i = 0; i < 4; ++i) scripted->Key(kEnter);
  scripted->Type("N");
  Field("UNO");
  scripted->Key(kUp);  // on the number of copies
  Field("SEL");
  scripted->Type("O");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kUp);  // on the automatic edition
  Field("SEL");
  scripted->Type("O");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Type("O");
  Imprimante();
  scripted->Type("N");
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Lettres(e1), "[SEL1]");
  EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(LettreCompte, EachAccountLetsTheUserGoBackSkipOrStop) {
  // Not automatic: F2 on the first account shows it again, F3 goes to the next, F10 ends.
  Field("411DUP");
  Field("411MAR");
  Field("C");
  Field("");
  for (int i = 0; i < 4; ++i) scripted->Key(kEnter);
  scripted->Type("N");
  Field("SEL");
  scripted->Type("N");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Type("N");  // not automatic
  Imprimante();
  scripted->Type("N");
  EnChamp("", kEnter);  // 411DUP
  EnChamp("", kF2);
  EnChamp("", kEnter);  // 411DUP again
  EnChamp("", kF3);
  EnChamp("", kEnter);  // 411MAR
  EnChamp("", kF10);
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(listes->etapes.empty()) << Dump();
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(Lettres(e1), "");
  EXPECT_EQ(Lettres(e4), "");
}

TEST_F(LettreCompte, ATypeWhoseOrdersDoNotAllPostStillHandsItsPostingsToTheIntegration) {
  // The first order does not post, the second does; the letter of the last account is of the
  // first order.
  Type("MIX", "1", "D", false);
  Type("MIX", "2", "D", true, "C");
  Ecrit("01MIX1.Dal", "Premier @FMT@\r\n");
  Ecrit("01MIX2.Dal", "Second @FMT@\r\n");
  Marques(e1, "[MIX1]");
  Lancement l;
  l.a = "411MAR";
  l.code = "MIX";
  l.champs = {{"N", 0}};
  Lance(l);
  EXPECT_EQ(Documents().size(), 2u);
  ASSERT_EQ(kd.ProgAChainer(), "IntegCKy");
  Redeclare();
  EXPECT_EQ(Lettres(e1), "[MIX2]");
  EXPECT_EQ(Lettres(e4), "[MIX1]");
  EXPECT_EQ(LignesTamp(), (std::vector<std::string>{"OD 31/01/2024  1 411DUP C 150.00 DUPONT SA",
                                                    "OD 31/01/2024  2 706000 D 150.00 DUPONT SA"}));
  kd.ProgAChainer().clear();
  const IntegResultat r = Integre();
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(Totaux("411DUP"), std::make_pair(65000L, 15000L));
  EXPECT_EQ(EcartsAuxMouvements(Data()), "");
}

TEST_F(LettreCompte, AnAccountWithoutAddressGetsOneAndTheDueDateIsAskedForEachLetter) {
  Type("ADR", "1", "L", false);
  ChangeType("ADR", [](CgBuffers& b) { b.GEVCOR = "O"; });
  Ecrit("01ADR1.Dal", "A @FCRSOC@ @FCADR1@ echeance @FECHVAL@\r\n");
  Lancement l;
  l.a = "411MAR";
  l.code = "ADR";
  l.ordres = false;
  l.champs = {
      {"", kEnter},  // 411DUP: the latest due date of its movements proposed, kept
      // 411MAR: its address made on the address screen (its account and name proposed), then
      // a due date typed.
      {"O", 0},
      {"", kEnter},
      {"FAC", kEnter},
      {"", kEnter},
      {"3 place Bellecour", kEnter},
      {"", kF1},
      {"28022024", kEnter},
  };
  Lance(l);
  const std::string t = TextePdfs(0);
  EXPECT_NE(t.find("A DUPONT SA 12 rue des Lilas echeance 15/02/24"), std::string::npos) << t;
  EXPECT_NE(t.find("A MARTIN 3 place Bellecour echeance 28/02/24"), std::string::npos) << t;
  EXPECT_EQ(Adresses()["411MAR|FAC"], "MARTIN|3 place Bellecour");
}

TEST_F(LettreCompte, LettersOnTheScreenAreNeverMailed) {
  Courrier().EnvoiPdf = true;  // as a batch that mailed its letters leaves it
  watching->watch = "Envoi Automatique";
  Field("411DUP");
  Field("411DUP");
  Field("C");
  Field("");
  for (int i = 0; i < 4; ++i) scripted->Key(kEnter);
  scripted->Type("N");
  Field("SEL");
  scripted->Type("O");
  scripted->Key(kEnter);
  Field("31012024");
  scripted->Type("O");
  scripted->Key(kEnter);  // the print choice as first shown: the screen
  Ensuite("", kEnter);    // the letter seen, the preview left
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(listes->etapes.empty()) << Dump();
  EXPECT_FALSE(watching->seen) << "no e-mail question without the PDF printer";
  EXPECT_FALSE(Courrier().EnvoiPdf);
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(Lettres(e1), "[SEL1]");
}

TEST_F(LettreCompte, ATemplateLongerThanTheTableIsPrintedCutAndSaid) {
  std::string texte;
  for (int i = 1; i <= 201; ++i) texte += "Ligne " + std::to_string(i) + "\r\n";
  Ecrit("01SEL1.Dal", texte);
  Lance(Lancement{});
  const std::string t = TextePdfs(0);
  EXPECT_NE(t.find("Ligne 200"), std::string::npos) << t;
  EXPECT_EQ(t.find("Ligne 201"), std::string::npos) << t;
  const std::string anomalies = Octets(SystemFileService().CheminAnomalies());
  EXPECT_NE(anomalies.find("01SEL1.Dal de plus de 200 Lignes"), std::string::npos) << anomalies;
}

TEST_F(LettreCompte, TheUserChoosesTheMovementsOrAnotherAccount) {
  const auto ecrans = [&] {
    edition::DiscardModeDialog();  // the print choice as first shown
    Field("411DUP");
    Field("411DUP");
    Field("C");
    Field("");
    for (int i = 0; i < 4; ++i) scripted->Key(kEnter);
    scripted->Type("N");
    Field("SEL");
    scripted->Type("O");  // the order managed
    scripted->Key(kEnter);
    Field("31012024");
    scripted->Type("N");  // not automatic
    Imprimante();
    scripted->Type("N");
  };
  // The movements chosen in the list: its second line only.
  ecrans();
  watching->watch = "Facture 2";
  EnChamp("", kEnter);  // the account
  EnChamp("O", 0);      // the movements chosen by hand
  EnListe("2");
  EnListe("");
  EnChamp("9", kEnter);  // not an order of the type: asked again
  EnChamp("2", kEnter);
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(listes->etapes.empty()) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Courrier().MontantCourrier, "30.00");
  EXPECT_EQ(Lettres(e1), "");
  EXPECT_EQ(Lettres(e2), "[AV 1,SEL2]");
  // Up on the movements: another account takes the letter; the batch goes on after the list's
  // account (here: ends).
  ecrans();
  EnChamp("", kEnter);  // the account
  EnChamp("", kUp);     // on the movements: back to the account
  EnChamp("411MAR", kEnter);
  EnChamp("N", 0);
  EnChamp("", kEnter);  // the order proposed
  EnChamp("N", 0);      // no address made
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(listes->etapes.empty()) << Dump();
  EXPECT_EQ(Courrier().MontantCourrier, "50.00");
  EXPECT_EQ(Lettres(e4), "[SEL1]");
  EXPECT_EQ(Lettres(e1), "");
}

TEST_F(LettreCompte, ABufferWaitingForTheIntegrationIsIntegratedFirst) {
  // Another program's movement waiting in the buffer: the batch neither opens nor touches it.
  ASSERT_TRUE(OuvTampCG());
  std::string libelles = "[Frais]";
  ASSERT_TRUE(EnrTampCG("OD", " 1", "31/01/2024", "411DUP", "DUPONT SA", "", "P1", "", libelles,
                        "D", 12.5, "", "", "", "", " ")
                  .Ok());
  CloTampCG();
  const std::string avant = Octets(CheminTampCG());
  Prepare();
  EditCour(Data());
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  ASSERT_FALSE(messages->noted.empty());
  EXPECT_NE(messages->noted.back().text.find("contient des \xE9"
                                             "critures non int\xE9gr\xE9"
                                             "es"),
            std::string::npos)
      << messages->noted.back().text;
  EXPECT_EQ(kd.ProgAChainer(), "IntegCKy");
  EXPECT_EQ(Octets(CheminTampCG()), avant);
}

}  // namespace
}  // namespace ky::testing

// The automatic batch of letters run as a procedure, with no screen at all: the letters, their
// marks, the buffer and the chained integration are those of the same batch typed on the screen;
// what the batch would ask goes to its observer; a type it does not know or a buffer waiting
// for the integration stops it before any letter.
#include <algorithm>

#include "ledger/core/chart/cg_ranges.h"
#include "ledger/letters/courrier/courrier_fixture.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

// A screen on which nothing may happen: every frame shown and every wait for a key is counted.
class EcranInterdit : public MemoryScreen {
 public:
  EcranInterdit() : MemoryScreen(100, 40) {}
  void Show(const Frame& frame) override {
    ++montres;
    MemoryScreen::Show(frame);
  }
  // A wait is answered by Esc and the abandon of the run, so that a batch that waits ends.
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (++lus > 20) KyDec().AbandonSaisie() = true;
    Key(27);
    return MemoryScreen::Poll(timeout_ms);
  }
  int montres = 0, lus = 0;
};

class LotSansEcran : public LotCourriers {
 protected:
  // What a batch leaves: the text of each letter, the letter marks of e1 to e4, the buffer's
  // movements, the program chained and whether the journal stayed.
  struct Releve {
    std::vector<std::string> lettres;
    std::vector<std::string> marques;
    std::vector<std::string> tampon;
    std::string chaine;
    bool journal = false;
    bool operator==(const Releve&) const = default;
  };
  friend void PrintTo(const Releve& r, std::ostream* os) {
    *os << ::testing::PrintToString(r.lettres) << ::testing::PrintToString(r.marques)
        << ::testing::PrintToString(r.tampon) << " chain " << r.chaine << " journal " << r.journal;
  }
  Releve Constate() {
    Releve r;
    r.chaine = kd.ProgAChainer();
    r.journal = fs::exists(fs::path(kd.DirEnt()) / "01Courrier.Jnl");
    RecordFileService().FermeTout();
    Data().DeclareFichiersCg();
    for (const fs::path& p : Documents()) r.lettres.push_back(PdfText(p.string()));
    for (const std::int32_t e : {e1, e2, e3, e4}) r.marques.push_back(Lettres(e));
    r.tampon = LignesTamp();
    return r;
  }
  // The letters printed on the PDF printer without e-mail, in the order they were written.
  std::vector<fs::path> Documents() {
    std::vector<fs::path> r;
    for (const char* dossier : {"Editions", "Pdf"}) {
      const fs::path d = fs::path(kd.DirEnt()) / dossier;
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d)) {
        if (fs::file_size(e.path()) > 0) r.push_back(e.path());
      }
    }
    std::sort(r.begin(), r.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    return r;
  }
  // The company's files put back as they were before the first batch.
  void Restaure(const std::map<std::string, std::string>& avant) {
    RecordFileService().FermeTout();
    const fs::path ent(kd.DirEnt());
    for (const char* dossier : {"Editions", "Pdf"}) fs::remove_all(ent / dossier);
    for (const auto& e : fs::directory_iterator(ent)) {
      if (e.is_regular_file() && !avant.count(e.path().filename().string())) fs::remove(e.path());
    }
    for (const auto& [nom, octets] : avant) std::ofstream(ent / nom, std::ios::binary) << octets;
    Data().DeclareFichiersCg();
    kd.ProgAChainer().clear();
  }
  std::map<std::string, std::string> Sauve() {
    RecordFileService().FermeTout();
    std::map<std::string, std::string> avant;
    for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()))) {
      if (e.is_regular_file()) avant[e.path().filename().string()] = Octets(e.path());
    }
    Data().DeclareFichiersCg();
    return avant;
  }
  // The parameters the screens of Ecrans give: accounts 411, type REL with its orders managed,
  // the exercise's movements, letters dated 31/01/2024 on the printer, without e-mail.
  ParametresCourriers Parametres() {
    ParametresCourriers p;
    OptionsBornes o;
    o.mvt = true;
    p.comptes = SelectionBornes(Data(), {LigneBornage{"411", "411", "C"}}, o);
    p.code = "REL";
    p.DATD = DateService().DateTexteNo("01/01/2024");
    p.DATF = DateService().DateTexteNo("31/12/2024");
    p.dateCourrier = "31/01/2024";
    p.GESTORD = true;
    p.sorties = "[Imprimante]";
    return p;
  }
  // The batch run as a program without a screen: the display's screen replaced by one on which
  // nothing may happen, no message box, no screen for the outputs, no print dialog chosen before.
  BilanCourriers SansEcran(const ParametresCourriers& p, SuiviCourriers& suivi) {
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    auto e = std::make_unique<EcranInterdit>();
    interdit = e.get();
    listes = nullptr;
    screen = scripted = watching = nullptr;
    Display::Get().Install(std::move(e));
    kd.DllMessage() = nullptr;
    KyEdition::SetEcran(nullptr);
    const int avant = interdit->montres;
    BilanCourriers b = EditionCourriers(Data(), p, suivi);
    EXPECT_EQ(interdit->montres, avant) << "the batch drew on the screen";
    EXPECT_EQ(interdit->lus, 0) << "the batch waited for a key";
    return b;
  }
  EcranInterdit* interdit = nullptr;
};

TEST_F(LotSansEcran, TheAutomaticBatchWithoutAScreenMakesTheLettersOfTheScreensBatch) {
  const auto avant = Sauve();
  // Twice each way: the second batch proposes the next order.
  Ecrans("N");
  Prepare();
  EditCour(Data());
  ASSERT_EQ(scripted->Pending(), 0u) << Dump();
  const Releve ecran1 = Constate();
  kd.ProgAChainer().clear();
  ASSERT_EQ(Integre().etat, IntegResultat::Integre);
  edition::DiscardModeDialog();  // the print choice as first shown, so that the keys tick it
  Ecrans("N");
  Prepare();
  EditCour(Data());
  ASSERT_EQ(scripted->Pending(), 0u) << Dump();
  const Releve ecran2 = Constate();

  Restaure(avant);
  SuiviCourriers rien;
  BilanCourriers b = SansEcran(Parametres(), rien);
  EXPECT_EQ(b.etat, BilanCourriers::Etat::Fait);
  EXPECT_TRUE(b.integration);
  EXPECT_EQ(b.refus, "");
  const Releve seul1 = Constate();
  kd.ProgAChainer().clear();
  ASSERT_EQ(Integre().etat, IntegResultat::Integre);
  b = SansEcran(Parametres(), rien);
  const Releve seul2 = Constate();

  EXPECT_EQ(seul1, ecran1);
  EXPECT_EQ(seul2, ecran2);
  // Not the same nothing twice: two letters each time, marked, posted, the integration chained.
  ASSERT_EQ(seul1.lettres.size(), 2u);
  EXPECT_NE(seul1.lettres[0].find("Relance DUPONT SA : solde 150.00"), std::string::npos)
      << seul1.lettres[0];
  EXPECT_NE(seul1.lettres[0].find("75001 PARIS"), std::string::npos) << seul1.lettres[0];
  EXPECT_EQ(seul1.lettres[1].find("75001 PARIS"), std::string::npos)
      << "an account without address gets none of the previous account's";
  EXPECT_EQ(seul1.marques, (std::vector<std::string>{"[REL1]", "[AV 1,REL1]", "", "[REL1]"}));
  EXPECT_EQ(seul1.tampon, (std::vector<std::string>{
                              "OD 31/01/2024  1 411DUP C 150.00 DUPONT SA",
                              "OD 31/01/2024  2 706000 D 150.00 DUPONT SA",
                              "OD 31/01/2024  1 411MAR C 50.00 MARTIN",
                              "OD 31/01/2024  2 706000 D 50.00 MARTIN",
                          }));
  EXPECT_EQ(seul1.chaine, "IntegCKy");
  EXPECT_FALSE(seul1.journal);
  EXPECT_EQ(seul2.marques, (std::vector<std::string>{"[REL2]", "[AV 1,REL2]", "", "[REL2]"}));
  ASSERT_EQ(seul2.lettres.size(), 4u);
  EXPECT_NE(seul2.lettres[2].find("Seconde relance"), std::string::npos) << seul2.lettres[2];
}

TEST_F(LotSansEcran, TheAutomaticBatchMailsItsLettersWithoutAScreen) {
  SmtpSink sink(fs::path(dir) / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  FichierMail(sink.Url());
  ParametresCourriers p = Parametres();
  p.envoiPdf = true;
  SuiviCourriers rien;
  const BilanCourriers b = SansEcran(p, rien);
  EXPECT_EQ(b.etat, BilanCourriers::Etat::Fait);
  EXPECT_EQ(b.envoyes, (std::vector<std::string>{"411DUP DUPONT SA", "411MAR MARTIN"}));
  EXPECT_TRUE(b.nonEnvoyes.empty()) << ::testing::PrintToString(b.nonEnvoyes);
  EXPECT_FALSE(Courrier().EnvoiPdf) << "a test print after the batch never mails";
  ASSERT_EQ(sink.Count(), 2);
  std::string envs;
  for (int i = 1; i <= 2; ++i) envs += sink.Received(i, "env");
  EXPECT_NE(envs.find("dupont@exemple.fr"), std::string::npos) << envs;
  EXPECT_NE(envs.find("martin@exemple.fr"), std::string::npos) << envs;
  const Releve r = Constate();
  ASSERT_EQ(r.lettres.size(), 2u);
  EXPECT_NE(r.lettres[0].find("Relance DUPONT SA : solde 150.00"), std::string::npos)
      << r.lettres[0];
  EXPECT_EQ(r.marques, (std::vector<std::string>{"[REL1]", "[AV 1,REL1]", "", "[REL1]"}));
  EXPECT_EQ(r.tampon.size(), 4u);
  EXPECT_EQ(r.chaine, "IntegCKy");
}

// An observer that notes what the batch shows and answers its questions as told.
class Notes : public SuiviCourriers {
 public:
  void Compte(CgData& d) override { notes.push_back("Compte " + Trim(d.buf.NCPC)); }
  void Selection(const SelectionCourrier& s) override {
    notes.push_back("Selection " + s.mvts + " " + Courrier().MontantCourrier);
  }
  void Verdict(RefusCourrier r) override {
    notes.push_back(r == RefusCourrier::Aucun ? "Verdict Aucun" : "Verdict Refus");
  }
  void Ordre(CgData&, const std::string& ordre, bool trouve) override {
    notes.push_back("Ordre " + ordre + (trouve ? "" : " Inconnu"));
  }
  Adresse SansAdresse(CgData&, const std::string& compte) override {
    notes.push_back("SansAdresse " + compte);
    return adresse;
  }
  bool Echeance(std::int32_t echeance, std::string& date) override {
    notes.push_back("Echeance " + std::to_string(echeance) + " " + date);
    date = "28/02/2024";
    return echeance_ok;
  }
  std::vector<std::string> notes;
  Adresse adresse = Adresse::Vide;
  bool echeance_ok = true;
};

TEST_F(LotSansEcran, WhatTheBatchWouldAskGoesToItsObserver) {
  // The type asks each letter's due date; its template prints it.
  for (const char* o : {"1", "2"}) {
    CgData& d = Data();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Cour), std::string("REL") + o, d.NF(CgFile::Cour), trouve);
    d.buf.GEVCOR = "O";
    d.ModifieEnPlace(CgFile::Cour, RecordFileService().LocFich(d.NF(CgFile::Cour)));
  }
  RecordFileService::FlushWriteBack();
  std::ofstream(fs::path(kd.DirEnt()) / "01REL1.Dal", std::ios::binary)
      << "Relance @FNOMCPT@ echeance @FECHVAL@\r\n";
  const std::string e1no = std::to_string(e1), e2no = std::to_string(e2), e4no = std::to_string(e4);
  const std::string echeance = std::to_string(DateService().DateTexteNo("15/02/2024"));
  struct Cas {
    const char* nom;
    SuiviCourriers::Adresse adresse;  // the answer for 411MAR, which has no address
    bool echeance_ok;                 // the due dates accepted
    std::vector<std::string> marques;
    std::size_t lettres;
  };
  const std::vector<Cas> cas = {
      {"an account without address printed without one",
       SuiviCourriers::Adresse::Vide,
       true,
       {"[REL1]", "[AV 1,REL1]", "", "[REL1]"},
       2},
      {"an account left at its address gets no letter",
       SuiviCourriers::Adresse::Abandon,
       true,
       {"[REL1]", "[AV 1,REL1]", "", ""},
       1},
      {"a due date left: no letter",
       SuiviCourriers::Adresse::Vide,
       false,
       {"", "[AV 1]", "", ""},
       0},
  };
  const auto avant = Sauve();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Restaure(avant);
    Notes n;
    n.adresse = c.adresse;
    n.echeance_ok = c.echeance_ok;
    const BilanCourriers b = SansEcran(Parametres(), n);
    EXPECT_EQ(b.etat, BilanCourriers::Etat::Fait);
    EXPECT_EQ(b.integration, c.lettres > 0);
    std::vector<std::string> attendu = {"Compte 411DUP",
                                        "Selection [" + e1no + "," + e2no + "] 150.00",
                                        "Verdict Aucun",
                                        "Ordre 1",
                                        "Echeance " + echeance + " 15/02/2024",
                                        "Compte 411MAR",
                                        "Selection [" + e4no + "] 50.00",
                                        "Verdict Aucun",
                                        "Ordre 1",
                                        "SansAdresse 411MAR"};
    if (c.adresse == SuiviCourriers::Adresse::Vide) attendu.push_back("Echeance 0 ");
    EXPECT_EQ(n.notes, attendu);
    const Releve r = Constate();
    EXPECT_EQ(r.marques, c.marques);
    ASSERT_EQ(r.lettres.size(), c.lettres);
    if (c.lettres > 0) {
      EXPECT_NE(r.lettres[0].find("Relance DUPONT SA echeance 28/02/24"), std::string::npos)
          << r.lettres[0];
    }
  }
}

TEST_F(LotSansEcran, AnUnknownTypeOrAWaitingBufferStopsTheBatchBeforeAnyLetter) {
  struct Cas {
    const char* nom;
    std::string code;
    bool tampon;  // a buffer of another program waits for the integration
    BilanCourriers::Etat etat;
    std::string chaine;
  };
  const std::vector<Cas> cas = {
      {"an unknown type", "ZZZ", false, BilanCourriers::Etat::TypeInconnu, ""},
      {"a code that would name another file", "../", false, BilanCourriers::Etat::TypeInconnu, ""},
      {"a buffer waiting", "REL", true, BilanCourriers::Etat::IntegrationAvant, "IntegCKy"},
  };
  const auto avant = Sauve();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Restaure(avant);
    if (c.tampon) {
      Courrier().DateCourrier = "31/01/2024";
      ASSERT_TRUE(OuvTampCGEntier());
      ASSERT_TRUE(EnrTampCour("OD", "411DUP", " 1", "DUPONT SA", "", "Autre", 10).empty());
      ASSERT_TRUE(EnrTampCour("OD", "706000", " 2", "PENALITES", "", "Autre", -10).empty());
      CloTampCG();
      RecordFileService::FlushWriteBack();
    }
    const std::string tampon = Octets(CheminTampCG());
    ParametresCourriers p = Parametres();
    p.code = c.code;
    SuiviCourriers rien;
    const BilanCourriers b = SansEcran(p, rien);
    EXPECT_EQ(b.etat, c.etat);
    EXPECT_EQ(kd.ProgAChainer(), c.chaine);
    const Releve r = Constate();
    EXPECT_TRUE(r.lettres.empty());
    EXPECT_EQ(r.marques, (std::vector<std::string>{"", "[AV 1]", "", ""}));
    EXPECT_EQ(Octets(CheminTampCG()), tampon) << "the waiting buffer is left as it was";
  }
}

}  // namespace
}  // namespace ky::testing

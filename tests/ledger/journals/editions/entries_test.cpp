// The programs on ranges of entries: the deletion of a range (every kept total back to its value
// before the deleted entries, entries of a closed period kept), the amount search in every
// journal and the listing of the entries keyed, with its multisite buffer written whole.
#include "ledger/consult/checks/checks.h"
#include "ledger/consult/search/rech_montant.h"
#include "ledger/journals/editions/editions_fixture.h"
#include "platform/base/text_fit.h"
#include "support/cg_buffer_state.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

class EntriesTest : public EditionsTest {
 protected:
  // Every account record and monthly total as stored, and the records of the movements file.
  std::map<std::string, std::string> Totaux() {
    std::map<std::string, std::string> t;
    for (CgFile f : {CgFile::Pc, CgFile::Pcm}) {
      const std::int32_t n = RecordFileService().NbEnr(Data().NF(f));
      for (std::int32_t e = 1; e <= n; ++e) {
        const std::string r = Stored(f, e);
        if (r.rfind("*SUP*", 0) == 0) continue;
        // Monthly totals: account, year, month, code; accounts: number.
        const std::string cle =
            f == CgFile::Pc ? "Pc " + CgPlace::NCPC.Of(r)
                            : "Pcm " + layout::Through(CgPlace::NCPCM, CgPlace::MOISPCM).Of(r);
        const std::string valeur =
            f == CgFile::Pc ? layout::Through(CgPlace::LETFAITPC, CgPlace::SOLDEPC).Of(r)
                            : layout::Through(CgPlace::DEBITPCM, CgPlace::CREDITPCM).Of(r);
        // A monthly total left at zero is the same figure as one that was never made.
        if (f == CgFile::Pcm && valeur == std::string(16, '\0')) continue;
        t[cle] = valeur;
      }
    }
    return t;
  }
  void Verifie() {
    const CgCheckResult m = VerifieEcritures(Data(), false);
    EXPECT_EQ(m.fault, "");
    const CgCheckResult t = VerifieTotauxMensuels(Data());
    EXPECT_EQ(t.fault, "");
  }
};

TEST_F(EntriesTest, MassDeletionGivesBackEveryTotal) {
  Vente("05/03/2024", 100, 20, "1");
  Vente("06/03/2024", 50, 10, "2");
  const auto avant = Totaux();
  Vente("07/03/2024", 70, 14, "3");   // 3
  Vente("08/04/2024", 30, 6, "4");    // 4
  Vente("09/04/2024", 300, 60, "5");  // 5
  Courant("VT");
  const BilanSupMasse b = SupEcrPlage(Data(), 3, 5);
  EXPECT_EQ(b.ecritures, 3);
  EXPECT_EQ(b.mouvements, 9);
  EXPECT_TRUE(b.gardees.empty());
  EXPECT_EQ(Totaux(), avant);
  EXPECT_EQ(Mouvements().size(), 6u);
  Verifie();
}

TEST_F(EntriesTest, MassDeletionKeepsEntriesOfAClosedPeriod) {
  // The exercise 2024, closed up to 31/01/2024: entry 1 in the closed month, entry 3 before the
  // exercise.
  DateService ds;
  kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/01/2024",
                ds.DateTexteNo("01/01/2024"), ds.DateTexteNo("31/12/2024"),
                ds.DateTexteNo("31/01/2024"), "", "");
  Vente("15/01/2024", 10, 2, "1");
  Vente("15/02/2024", 20, 4, "2");
  Vente("15/12/2023", 30, 6, "3");
  Vente("15/03/2024", 40, 8, "4");
  Courant("VT");
  const BilanSupMasse b = SupEcrPlage(Data(), 1, 4);
  EXPECT_EQ(b.gardees, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(b.ecritures, 2);
  const auto restants = Mouvements();
  ASSERT_EQ(restants.size(), 6u);
  EXPECT_EQ(UnpackOrdMvt(CgPlace::ORDM.Of(restants[0])), 1);
  EXPECT_EQ(UnpackOrdMvt(CgPlace::ORDM.Of(restants[3])), 3);
  Verifie();
}

TEST_F(EntriesTest, MassDeletionStopsAtTheNextJournalAndSkipsHoles) {
  Journal("VU", "[1]", "FA");
  Colonne("VU", "1", true, "", "D");
  Colonne("VU", "2", false, "706000", "C");
  for (int i = 0; i < 4; ++i) Vente("05/03/2024", 10, 2, std::to_string(i));
  std::string o = "0";
  Poste("VU", o, {"1", "411000", "05/03/2024", "D", 5});
  Poste("VU", o, {"2", "706000", "05/03/2024", "C", 5});
  Courant("VT");
  ASSERT_EQ(SupEcrPlage(Data(), 2, 2).ecritures, 1);
  Courant("VT");
  const BilanSupMasse b = SupEcrPlage(Data(), 1, 4);
  EXPECT_EQ(b.ecritures, 3);  // 2 was already gone
  EXPECT_TRUE(Mouvements("VT").empty());
  EXPECT_EQ(Mouvements("VU").size(), 2u);
  Verifie();
}

// The program from the journal code: the bounds proposed, "5" then "3" asked again, "N" deletes
// nothing, then "O" deletes.
TEST_F(EntriesTest, MassDeletionScreen) {
  for (int i = 1; i <= 6; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  Courant("VT");
  Field("5");
  Field("3");  // end below start: the start again
  Field("2");
  Field("3");
  Reponse("N");  // no: nothing deleted
  watching->record = true;
  SupEcrMasse(Data());
  watching->record = false;
  EXPECT_EQ(Mouvements().size(), 18u);
  // The question stands alone on its row: nothing of the end bound's legend beside it.
  const int question = watching->FrameWith("CONFIRMEZ VOUS LA SUPPRESSION MASSIVE");
  ASSERT_GE(question, 0);
  const std::string& ecran = watching->frames[static_cast<std::size_t>(question)];
  const std::size_t q = ecran.find("CONFIRMEZ VOUS LA SUPPRESSION MASSIVE");
  const std::string ligne = ecran.substr(q, ecran.find('\n', q) - q);
  EXPECT_EQ(ligne.find("SUPPRESSIONS"), std::string::npos) << ecran;
  Courant("VT");
  Field("2");
  Field("3");
  Reponse("O");
  SupEcrMasse(Data());
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(Mouvements().size(), 12u);
  Verifie();
  // A journal without movement leaves at once.
  Journal("VU", "[1]", "FA");
  Courant("VU");
  SupEcrMasse(Data());
  EXPECT_FALSE(scripted->ran_out);
}

// F8 on an entry number opens the list of the journal's last movements, where the entry is
// chosen; left there, nothing is deleted.
TEST_F(EntriesTest, MassDeletionF8OpensTheListOfTheJournalsMovements) {
  for (int i = 1; i <= 4; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  Courant("VT");
  scripted->Key(kF8);  // start: the list of the twelve movements
  watching->watch = "Consultation Mouvements Saisis - Journal : VT";
  SupEcrMasse(Data());
  EXPECT_TRUE(watching->seen);
  EXPECT_FALSE(OnScreen("Programme Absent")) << Dump();
  EXPECT_EQ(Mouvements().size(), 12u);
}

TEST_F(EntriesTest, AmountSearchInEveryJournal) {
  Journal("AC", "[1,2]", "FA");
  Colonne("AC", "1", true, "", "C");
  Colonne("AC", "2", false, "607000", "D", "", "[]", "ONNNNN");  // centralised
  Vente("05/03/2024", 125, 25, "1");                             // 150.00 on 411000
  std::string o = "0";
  Poste("AC", o, {"1", "401000", "06/03/2024", "C", 150, "[Achat]", "F9"});
  Poste("AC", o, {"2", "607000", "06/03/2024", "D", 150, "[Achat]"});
  Vente("07/03/2024", 10, 2, "2");
  for (const char* texte : {"150", "150.0", "150.00", "150,00"}) {
    const std::string l = LignesRechMontant(Data(), texte);
    BracketListService bl;
    // 411000 (debit), 401000 (credit), the detail line of 607000 and its centralisation.
    EXPECT_EQ(bl.NbListe(l), 4) << texte << " " << l;
  }
  EXPECT_EQ(LignesRechMontant(Data(), "-150"), "[]");
  EXPECT_EQ(LignesRechMontant(Data(), "abc"), "[]");
  EXPECT_EQ(LignesRechMontant(Data(), "151"), "[]");
  const std::string l = LignesRechMontant(Data(), "150");
  EXPECT_NE(l.find("[VT    ,1,    1, 1,05/03/2024,411000    ,Facture 1"), std::string::npos) << l;
  EXPECT_NE(l.find("401000    ,Achat FA F9"), std::string::npos) << l;
  // The list shown; the line chosen gives its account, none gives "".
  std::string compte = "x";
  choice = 2;
  RechMvtJournaux(Data(), "150", compte);
  ASSERT_EQ(shown_lists.size(), 1u);
  EXPECT_EQ(shown_lists[0].rfind("Recherche de 150 Dans tous les Journaux [[G,6,Jal,NF]", 0), 0u);
  EXPECT_FALSE(compte.empty());
  choice = 0;
  RechMvtJournaux(Data(), "150", compte);
  EXPECT_EQ(compte, "");
  RechMvtJournaux(Data(), "77", compte);  // no match: an empty list all the same
  EXPECT_EQ(shown_lists.back().substr(shown_lists.back().size() - 3), " []");
}

// F4 of the journal entry: the first entry keyed since the journal was opened proposed, the
// last entry of the journal as the end; the listing printed.
TEST_F(EntriesTest, EntriesKeyedListing) {
  for (int i = 1; i <= 5; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  Courant("VT");
  Etat().TabJaUtil = {JaUtil{Fit("VT", 6), PackOrdMvt(3, 3), true}};
  Etat().NoJaCour = 0;
  VarMvt().SoldeEcriture = 0;
  scripted->Key(kEnter);  // start: 3 proposed
  scripted->Key(kEnter);  // end: 5 proposed
  Reponse("N");           // not multisite
  SurImprimante();
  ListeEcrSaisies(Data());
  EXPECT_FALSE(scripted->ran_out);
  const auto lines = PdfLines();
  EXPECT_LT(Find(lines, "LISTEDESECRITURESSAISIES"), lines.size())
      << ::testing::PrintToString(lines);
  EXPECT_LT(Find(lines, "JournalVTVENTES-EcrituredeDébut3"_cp), lines.size());
  EXPECT_EQ(FindPrefix(lines, "05/03/242FA"), lines.size());
  EXPECT_LT(FindPrefix(lines, "05/03/243FA"), lines.size());
  EXPECT_LT(FindPrefix(lines, "05/03/245FA"), lines.size());
  // The first entry keyed deleted since: the next one is proposed.
  Courant("VT");
  SupEcrPlage(Data(), 3, 3);
  Courant("VT");
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Reponse("O");  // multisite: the movements go into the open buffer
  SurImprimante();
  ASSERT_TRUE(OuvTampCG());
  ListeEcrSaisies(Data());
  CloTampCG();
  EXPECT_EQ(CompteurTampCG(), 7);  // entries 4 and 5, and the end record
  const auto multisite = PdfLines();
  EXPECT_LT(Find(multisite, "LISTEDESECRITURESAINTEGRER"), multisite.size())
      << ::testing::PrintToString(multisite);
  EXPECT_LT(Find(multisite, "JournalVTVENTES-EcrituredeDébut4"_cp), multisite.size());
}

// The multisite listing opens the interface buffer the first time it transmits. An earlier
// buffer that still holds movements is replaced only when the user says so: kept, the listing
// goes on without transmission.
TEST_F(EntriesTest, TheMultisiteListingOpensTheBufferAndAsksBeforeReplacingOne) {
  for (int i = 1; i <= 2; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  const std::string chemin = CheminTampCG();
  auto multisite = [&] {
    Courant("VT");
    Etat().TabJaUtil = {JaUtil{Fit("VT", 6), PackOrdMvt(1, 3), true}};
    Etat().NoJaCour = 0;
    VarMvt().SoldeEcriture = 0;
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    Reponse("O");
    SurImprimante();
    ListeEcrSaisies(Data());
    EXPECT_FALSE(scripted->ran_out);
  };
  auto contenu = [&] {
    std::ifstream in(chemin, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  ASSERT_FALSE(std::filesystem::exists(chemin));
  multisite();
  ASSERT_TRUE(TampCGOuvert());
  CloTampCG();
  EXPECT_GT(CompteurTampCG(), 2);  // the movements of entries 1 and 2, and the end record
  const std::string transmis = contenu();
  PdfLines();
  messages->noted.clear();

  // Kept: nothing transmitted, the earlier buffer as it was. The question is the user's.
  SetConfirmeRemplacementTamp({});
  messages->answers = {"Annuler"};
  multisite();
  EXPECT_FALSE(TampCGOuvert());
  ASSERT_FALSE(messages->noted.empty());
  EXPECT_EQ(messages->noted[0].type, "Avertissement");
  EXPECT_EQ(messages->noted[0].focus, "Annuler");
  EXPECT_NE(messages->noted[0].text.find(chemin), std::string::npos) << messages->noted[0].text;
  EXPECT_EQ(contenu(), transmis);
  const auto lines = PdfLines();
  EXPECT_LT(Find(lines, "LISTEDESECRITURESSAISIES"), lines.size())
      << ::testing::PrintToString(lines);
}

// The multisite listing writes its buffer whole under a name of its own: while the entry goes on
// the company's buffer is not there, at the end of the entry it is, whole, each movement once.
// Stopped at every write, the folder holds no buffer or the whole one; the listing run again, a
// leftover of the stop before it, gives the same buffer.
TEST_F(EntriesTest, TheMultisiteListingWritesItsBufferWholeUnderATemporaryName) {
  for (int i = 1; i <= 3; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  const std::string chemin = CheminTampCG(), provisoire = CheminTampCGProvisoire();
  // The listing of entries 1 to 3 transmitted, then the end of the entry.
  auto multisite = [&] {
    Courant("VT");
    Etat().TabJaUtil = {JaUtil{Fit("VT", 6), PackOrdMvt(1, 3), true}};
    Etat().NoJaCour = 0;
    VarMvt().SoldeEcriture = 0;
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    Reponse("O");
    SurImprimante();
    ListeEcrSaisies(Data());
  };
  auto contenu = [&] {
    std::ifstream in(chemin, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  multisite();
  EXPECT_FALSE(scripted->ran_out);
  ASSERT_TRUE(TampCGOuvert());
  EXPECT_FALSE(std::filesystem::exists(chemin));
  EXPECT_TRUE(std::filesystem::exists(provisoire));
  CloTampCG();
  EXPECT_FALSE(std::filesystem::exists(provisoire));
  EXPECT_EQ(TamponCoupe(chemin), "");
  const std::string entier = contenu();
  // The nine movements of the three entries, once each, then the end record.
  std::vector<std::string> comptes;
  LecteurTamp lecteur;
  ASSERT_TRUE(lecteur.Ouvre(chemin));
  for (TampLigne t; lecteur.Suivante(t);) {
    if (t.genre == TampGenre::Mouvement)
      comptes.push_back(Trim(t.compte) + t.sens + Trim(t.piece1));
  }
  lecteur.Ferme();
  std::sort(comptes.begin(), comptes.end());
  EXPECT_EQ(comptes,
            (std::vector<std::string>{"411000D1", "411000D2", "411000D3", "445710C1", "445710C2",
                                      "445710C3", "706000C1", "706000C2", "706000C3"}));
  PdfLines();

  std::filesystem::remove(chemin);
  RecordFileService().FermeTout();
  int arrets = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("stopped at write " + std::to_string(k));
    Data().DeclareFichiersCg();
    const bool fini = RunStoppedAtWrite(k, [&] {
      multisite();
      CloTampCG();
    });
    RecordFileService().FermeTout();
    EXPECT_EQ(TamponCoupe(chemin), "");
    if (std::filesystem::exists(chemin)) {
      EXPECT_EQ(contenu(), entier);
    }
    EXPECT_EQ(std::filesystem::exists(chemin), fini);
    if (fini) break;
    ++arrets;
    ASSERT_LT(k, 200);
  }
  EXPECT_GE(arrets, 10);
  // Run again after a stop that left a temporary buffer: the same buffer, whole.
  std::filesystem::remove(chemin);
  std::ofstream(provisoire, std::ios::binary) << entier.substr(0, 2 * 255);
  Data().DeclareFichiersCg();
  multisite();
  CloTampCG();
  EXPECT_EQ(contenu(), entier);
  EXPECT_FALSE(std::filesystem::exists(provisoire));
}

// Nothing keyed since the journal was opened: no start proposed (up leaves); an entry in progress
// that is not balanced: no multisite question.
TEST_F(EntriesTest, EntriesKeyedWithoutEntryOrUnbalanced) {
  for (int i = 1; i <= 3; ++i) Vente("05/03/2024", i, 1, std::to_string(i));
  Courant("VT");
  scripted->Key(kUp);
  ListeEcrSaisies(Data());
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_TRUE(PdfLines().empty());
  VarMvt().SoldeEcriture = 10;
  Field("2");
  Field("1");  // end below start: the start again
  Field("2");
  Field("3");  // the end typed before stays proposed: 3 typed
  SurImprimante();
  ListeEcrSaisies(Data());
  EXPECT_FALSE(scripted->ran_out);
  const auto lines = PdfLines();
  EXPECT_LT(Find(lines, "JournalVTVENTES-EcrituredeDébut2"_cp), lines.size())
      << ::testing::PrintToString(lines);
  EXPECT_LT(FindPrefix(lines, "05/03/243FA"), lines.size());
  EXPECT_EQ(FindPrefix(lines, "05/03/241FA"), lines.size());
}

}  // namespace
}  // namespace ky::testing

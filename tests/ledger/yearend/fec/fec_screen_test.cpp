// The menu program of the tax-audit entries file on the in-memory screen: the closing date asked
// until it is the end of a month inside the exercise, the file written and the message with its
// totals; leaving the date writes nothing.
#include <algorithm>
#include <fstream>
#include <memory>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "support/noted_messages.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

std::string Octets(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::size_t NbLignes(const std::string& t) {
  std::size_t n = 0;
  for (std::size_t at = t.find("\r\n"); at != std::string::npos; at = t.find("\r\n", at + 2)) ++n;
  return n;
}

class FecEcran : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    DateService ds;
    kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "", ds.DateTexteNo("01/01/2024"),
                  ds.DateTexteNo("31/12/2024"), 0, "E", "");
    CgData& d = Data();
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("VE", 6);
    d.buf.NOMJA = Fit("VENTES", 40);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("VE", 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
    for (const char* n : {"411000", "706000"}) {
      d.Blank(CgFile::Pc);
      d.buf.NCPC = Fit(n, 10);
      d.buf.NOMPC = Fit(std::string("Compte ") + n, 40);
      d.buf.CPTIT = "N";
      d.buf.LETFAITPC = d.buf.MVTPC = "N";
      d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 =
          KyNbCh::MKD(0);
      d.Cree(CgFile::Pc);
    }
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), Fit("VE", 6), d.NF(CgFile::Ja), trouve);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit("VE", 6) + " 1", d.NF(CgFile::Jac), trouve);
    std::string ordre = "0";
    for (const char* c : {"411000", "706000"}) {
      VariablesMvt v;
      v.NOORDM = ordre;
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      ordre = v.NOORDM;
      v.NCM = c;
      v.DATM = "15/03/2024";
      v.SENSM = c[0] == '4' ? "D" : "C";
      v.MTECRM = KyNbCh::MKD(1234.5);
      v.LLIBM = "[FACTURE]";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
  void TearDown() override {
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }
  void RunFec() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    Fec(Data());
  }
  fs::path Fichier() const { return dir / "01" / "01Fec20241231.Txt"; }

  std::shared_ptr<NotedMessages> messages;
};

TEST_F(FecEcran, TheDateIsAskedUntilItEndsAMonthOfTheExercise) {
  watching->watch = "Date Hors de l'Exercice du 01/01/2024 au 31/12/2024";
  Field("15032024");  // not the end of a month
  Field("31122023");  // before the exercise
  Field("31122024");
  RunFec();
  EXPECT_TRUE(watching->seen) << Dump();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  // The box's title is whole inside its frame: the screen's is longer.
  EXPECT_EQ(messages->noted[0].title, "Fichier des Ecritures Comptables");
  EXPECT_EQ(messages->noted[0].text,
            "Cumuls Debit @1 234.50@ Credit @1 234.50@ Resultat @1 234.50@   Sortie sur "
            "Fichier :  @" +
                Fichier().string());
  EXPECT_EQ(NbLignes(Octets(Fichier())), 3u);  // the header and two lines
  EXPECT_EQ(scripted->Pending(), 0u);
}

// On a terminal of 100 x 30 the form stands still while the date is refused: "Fin de Mois" stays
// under the date, and why the date is asked again is said on the caret line.
TEST_F(FecEcran, TheFormStaysInPlaceWhileTheDateIsRefused) {
  auto petit = std::make_unique<WatchingScreen>(100, 30);
  watching = petit.get();
  Display::Get().Install(std::move(petit));
  screen = scripted = watching;
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  watching->record = true;
  Field("15032024");  // not the end of a month
  Field("31122023");  // before the exercise
  Field("31122024");
  RunFec();
  ASSERT_EQ(messages->noted.size(), 1u);
  const std::vector<std::string>& vues = watching->frames;
  ASSERT_FALSE(vues.empty());
  // The row and column of a text in a screen.
  const auto place = [](const std::string& vue, const std::string& texte) {
    const std::size_t at = vue.find(texte);
    if (at == std::string::npos) return std::make_pair(-1L, -1L);
    const std::size_t debut = at == 0 ? 0 : vue.rfind('\n', at - 1) + 1;
    return std::make_pair(static_cast<long>(std::count(vue.begin(), vue.begin() + debut, '\n')),
                          static_cast<long>(at - debut));
  };
  const auto libelle = place(vues.front(), "Date de Fin de l'Exercice");
  const auto aide = place(vues.front(), "Fin de Mois");
  ASSERT_GE(libelle.first, 0) << vues.front();
  ASSERT_GT(aide.first, libelle.first) << vues.front();
  for (const char* motif : {"Date de Fin Incorrecte : le Dernier Jour d'un Mois - Curseur",
                            "Date Hors de l'Exercice du 01/01/2024 au 31/12/2024 - Curseur"}) {
    EXPECT_GE(watching->FrameWith(motif), 0) << motif;
  }
  for (const std::string& vue : vues) {
    EXPECT_EQ(place(vue, "Date de Fin de l'Exercice"), libelle) << vue;
    EXPECT_EQ(place(vue, "Fin de Mois"), aide) << vue;
  }
}

TEST_F(FecEcran, TheEndOfTheExerciseIsProposedAndUpLeaves) {
  scripted->Key(kUp);
  RunFec();
  EXPECT_TRUE(messages->noted.empty());
  EXPECT_FALSE(fs::exists(Fichier()));

  scripted->Key(kEnter);  // 31/12/2024 as proposed
  RunFec();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_TRUE(fs::exists(Fichier()));
}

// A ledger holding an account without a name: the file is written, but never said a success;
// the message names the line and its account.
TEST_F(FecEcran, AnAccountWithoutANameIsSaidNotAValidFile) {
  CgData& d = Data();
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), Fit("706000", 10), d.NF(CgFile::Pc), trouve);
  ASSERT_TRUE(trouve);
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(d.NBa(CgIndex::Pc), Fit("706000", 10), e, st);
  d.buf.NOMPC = Fit("", 40);
  d.ModifieEnPlace(CgFile::Pc, e);
  scripted->Key(kEnter);
  RunFec();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Avertissement");
  EXPECT_EQ(messages->noted[0].text,
            "Cumuls Debit @1 234.50@ Credit @1 234.50@ Resultat @1 234.50@   Sortie sur "
            "Fichier :  @" +
                Fichier().string() +
                "@ - @Fichier Non Conforme : 1 Ligne(s) avec une Colonne Obligatoire Vide@ : "
                "Ligne 3 (Ecriture VE-1, Compte 706000) : CompteLib");
  EXPECT_EQ(NbLignes(Octets(Fichier())), 3u);
}

TEST_F(FecEcran, AFileThatCannotBeWrittenIsSaid) {
  // A folder in the place of the temporary file: it cannot be created.
  fs::create_directories(Fichier().string() + ".tmp");
  scripted->Key(kEnter);
  RunFec();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Critique");
  EXPECT_NE(messages->noted[0].text.find("@ n'a pas pu \xEAtre \xE9"
                                         "crit"),
            std::string::npos)
      << messages->noted[0].text;
  EXPECT_FALSE(fs::exists(Fichier()));
}

}  // namespace
}  // namespace ky::testing

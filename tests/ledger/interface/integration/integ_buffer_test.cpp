// The buffer of a run read a block at a time: its lines as a reader of the whole text would cut
// them (CR LF or LF, a line across blocks, a last line without its end, a line far too long),
// and an integration of a buffer many blocks long that holds no more than a block and a line.
#include "integ_fixture.h"
#include "ledger/interface/integration/cg_integ_internal.h"

namespace ky::testing {
namespace {

// The lines of a whole text, cut as the integration has always cut them.
std::vector<TampLigne> Coupees(const std::string& texte) {
  std::vector<TampLigne> r;
  std::size_t pos = 0;
  std::int32_t n = 0;
  while (pos < texte.size()) {
    std::size_t fin = texte.find('\n', pos);
    const std::size_t suite = fin == std::string::npos ? texte.size() : fin + 1;
    if (fin == std::string::npos) fin = texte.size();
    if (fin > pos && texte[fin - 1] == '\r') --fin;
    r.push_back(LireLigneTamp(std::string_view(texte).substr(pos, fin - pos), ++n));
    pos = suite;
  }
  return r;
}

class IntegBuffer : public IntegTest {
 protected:
  std::string Path() const { return dir_ + "/01/01TampCG.Dat"; }
  std::vector<TampLigne> Lues(const std::string& texte, std::int32_t& lignes) {
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << texte;
    integ::TampPris tamp;
    EXPECT_TRUE(tamp.Prend(Path()));
    EXPECT_EQ(tamp.Empreinte(), integ::EmpreinteTexte(texte));
    lignes = tamp.Lignes();
    integ::Lecteur lecteur(tamp);
    std::vector<TampLigne> r;
    TampLigne l;
    while (lecteur.Suivante(l)) r.push_back(l);
    return r;
  }
};

TEST_F(IntegBuffer, LinesAreCutAsInAWholeText) {
  const std::string mvt = Movement("41100001", "D", "100.00");
  const std::string fin = EndLine();
  // A line whose CR ends the first block, its LF starting the next.
  std::string calee;
  for (int i = 0; i < 256; ++i) calee += mvt + "\r\n";
  calee += std::string(integ::kBlocTamp - 1 - calee.size(), 'y');
  const std::string longue(3 * integ::kBlocTamp + 17, 'x');
  struct Cas {
    const char* nom;
    std::string texte;
    std::int32_t avantFin;
  };
  const std::vector<Cas> cas = {
      {"empty", "", 0},
      {"CR LF", mvt + "\r\n" + mvt + "\r\n" + fin + "\r\n", 2},
      {"LF alone, no end", mvt + "\n" + mvt + "\n", 2},
      {"last line without its end", mvt + "\r\n" + fin, 1},
      {"blank lines", mvt + "\r\n\r\n\n" + mvt, 1},
      {"CR across blocks", calee + "\r\n" + mvt + "\r\n", 258},
      {"lines after the end line", mvt + "\r\n" + fin + "\r\n" + mvt + "\r\n", 1},
      {"a mere CR", "\r", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::int32_t lignes = -1;
    const std::vector<TampLigne> lues = Lues(c.texte, lignes);
    const std::vector<TampLigne> attendues = Coupees(c.texte);
    EXPECT_EQ(lignes, c.avantFin);
    ASSERT_EQ(lues.size(), attendues.size());
    for (std::size_t i = 0; i < lues.size(); ++i) {
      EXPECT_EQ(lues[i].numero, attendues[i].numero);
      EXPECT_EQ(lues[i].texte, attendues[i].texte);
      EXPECT_EQ(lues[i].genre, attendues[i].genre);
      EXPECT_EQ(lues[i].defauts, attendues[i].defauts);
    }
  }
  // A line longer than what a reader keeps: its start read, its whole length told.
  std::int32_t lignes = 0;
  const std::string texte = mvt + "\r\n" + longue + "\r\n" + mvt + "\r\n" + fin + "\r\n";
  const std::vector<TampLigne> lues = Lues(texte, lignes);
  const std::vector<TampLigne> attendues = Coupees(texte);
  EXPECT_EQ(lignes, 3);
  ASSERT_EQ(lues.size(), 4u);
  EXPECT_EQ(lues[1].texte, longue.substr(0, integ::kLigneTampGardee));
  EXPECT_EQ(lues[1].defauts, attendues[1].defauts);
  EXPECT_EQ(lues[2].texte, attendues[2].texte);
  EXPECT_EQ(lues[3].genre, TampGenre::Fin);
}

TEST_F(IntegBuffer, ALargeBufferIsPostedHoldingABlockAndALineAtMost) {
  // Entries of two lines, the buffer many blocks long.
  std::vector<std::string> lignes;
  for (int i = 0; i < 600; ++i) {
    lignes.push_back(Movement("41100001", "D", std::to_string(i + 1) + ".00"));
    lignes.push_back(Movement("512", "C", std::to_string(i + 1) + ".00"));
  }
  lignes.push_back(EndLine());
  const std::string path = Buffer(lignes);
  const std::size_t borne = integ::kBlocTamp + 2 * integ::kLigneTampGardee;
  ASSERT_GT(ReadAll(path).size(), 4 * borne);
  integ::RemetPicTamp();
  const IntegResultat r = Run(path);
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  EXPECT_EQ(r.mouvements, 1200);
  EXPECT_EQ(Movements("VT").size(), 1200u);
  EXPECT_GT(integ::PicOctetsTamp(), 0u);
  EXPECT_LE(integ::PicOctetsTamp(), borne);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace ky::testing

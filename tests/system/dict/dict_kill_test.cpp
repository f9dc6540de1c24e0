// The save of a file's description stopped at each of its writes to the disk, as a run killed
// there: once the dictionary is opened again (the next start), its files are all as they were
// before the save or all as a whole save leaves them, byte for byte, and the description read
// back through its tree and its chain of field lines is the old one or the new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/stopped_at_write.h"
#include "support/temp_tree.h"
#include "system/dict/Dictionnaire.h"
#include "system/dict/dict_specification.h"
#include "system/kys/KyS.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The dictionary's own files, in the system folder.
const char* const kDictFiles[] = {"Fic.Dat", "Lfic.Dat", "Dom.Dat", "Ba.Dat",   "Chain.Dat",
                                  "Fic.Dab", "Dom.Dab",  "Ba.Dab",  "Chain.Dab"};

struct Champ {
  std::string nom, variable;
  int total;
};

class DictSaveKilled : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::NewCompanyDir("ky_dictkill");
    kys_ = std::make_shared<KyS>();
  }
  void TearDown() override {
    Close();
    fs::remove_all(dir_);
  }
  void Close() {
    RecordFileService().FermeTout();
    ChainService::Oublie();
    ResetSystemFileState();
  }
  fs::path Syst() const { return dir_ / "Syst"; }
  std::map<std::string, std::string> DictBytes() const {
    std::map<std::string, std::string> r;
    for (const char* f : kDictFiles) {
      r[f] = fs::exists(Syst() / f) ? testing::ReadFile(Syst() / f) : "(absent)";
    }
    return r;
  }
  // The names of the files whose bytes differ.
  static std::vector<std::string> Differ(const std::map<std::string, std::string>& a,
                                         const std::map<std::string, std::string>& b) {
    std::vector<std::string> r;
    for (const auto& [name, bytes] : a) {
      if (b.at(name) != bytes) r.push_back(name);
    }
    return r;
  }
  // The system folder as `from` holds it; nothing of the dictionary open in this process.
  void Restore(const fs::path& from) {
    Close();
    fs::remove_all(Syst());
    fs::copy(from, Syst());
    fs::remove(dir_ / "01Recons.txt");
  }

  // The description of `nom` replaced by `champs` (a new file when it has none), as the file
  // screen saves it: fields of type A, each `total` characters.
  static void Save(const std::string& nom, const std::string& longenr,
                   const std::vector<Champ>& champs) {
    Dictionnaire& d = Dictionnaire::Get();
    std::int32_t F = 0;
    std::int16_t st = 0;
    KyBa().Lect(d.NBaFic, KyNbCh::FCG(nom, 6, true), F, st);
    if (st != 0) F = 0;
    TableLignes t;
    t.NbLignes = static_cast<int>(champs.size());
    for (int n = 1; n <= t.NbLignes; ++n) {
      const Champ& c = champs[static_cast<std::size_t>(n - 1)];
      InitLigne(t, n);
      t.Cell(n, 1) = c.nom;
      t.Cell(n, 3) = KyNbCh::MKI(static_cast<std::int16_t>(c.total));
      t.Cell(n, 4) = KyNbCh::MKI(0);
      t.Cell(n, 5) = c.variable;
      t.Cell(n, 7) = "U";
      t.Cell(n, 8) = "A";
      t.Cell(n, 9) = KyNbCh::MKI(static_cast<std::int16_t>(c.total));
    }
    EcritSpecification(nom, "O", longenr, F, t);
  }
  // The description of `nom` as the dictionary reads it: its record length and its variables.
  std::vector<std::string> Read(const std::string& nom) {
    Dictionnaire& d = Dictionnaire::Get();
    if (!d.LitFic(nom)) return {"(no description)"};
    std::vector<std::string> r{d.c.LONGENR};
    bool sain = true;
    for (const DictLigne& l : d.Lignes(&sain)) r.push_back(l.variable);
    if (!sain) r.push_back("(broken chain)");
    return r;
  }

  fs::path dir_;
  std::shared_ptr<KyS> kys_;
};

TEST_F(DictSaveKilled, TheDictionaryIsAllOldOrAllNewAfterTheNextStart) {
  // Before: two described files; the save replaces the description of CLI by a longer one.
  kys_->OuvS();
  Save("CLI", "64", {{"Code client", "CODE", 6}, {"Nom", "NOM", 30}});
  Save("FOU", "32", {{"Code fournisseur", "CODEF", 6}});
  Close();
  const fs::path before = dir_ / "before";
  fs::copy(Syst(), before);
  const std::map<std::string, std::string> old = DictBytes();
  const std::vector<Champ> nouveaux = {{"Code client", "CODE", 6},
                                       {"Nom", "NOM", 30},
                                       {"Adresse", "ADR1", 40},
                                       {"Ville", "VILLE", 30},
                                       {"Code postal", "CP", 5}};
  const std::vector<std::string> lu_avant = {"64   ", "CODE", "NOM"};
  const std::vector<std::string> lu_apres = {"128  ", "CODE", "NOM", "ADR1", "VILLE", "CP"};

  // A whole save: the files it leaves.
  kys_->OuvS();
  Save("CLI", "128", nouveaux);
  Close();
  const std::map<std::string, std::string> whole = DictBytes();
  ASSERT_FALSE(Differ(whole, old).empty());
  kys_->OuvS();
  ASSERT_EQ(Read("CLI"), lu_apres);
  ASSERT_EQ(Read("FOU"), (std::vector<std::string>{"32   ", "CODEF"}));

  bool ended = false;
  for (int k = 1; !ended; ++k) {
    SCOPED_TRACE("stopped at write " + std::to_string(k));
    Restore(before);
    ended = testing::RunStoppedAtWrite(k, [&] {
      kys_->OuvS();
      Save("CLI", "128", nouveaux);
      Close();
    });
    // The next start opens the dictionary again.
    ResetSystemFileState();
    kys_->OuvS();
    const std::vector<std::string> lu = Read("CLI");
    EXPECT_TRUE(lu == lu_avant || lu == lu_apres) << ::testing::PrintToString(lu);
    EXPECT_EQ(Read("FOU"), (std::vector<std::string>{"32   ", "CODEF"}));
    Close();
    const std::map<std::string, std::string> disk = DictBytes();
    if (lu == lu_apres) {
      EXPECT_EQ(Differ(disk, whole), std::vector<std::string>{}) << "not all new";
    } else {
      EXPECT_EQ(Differ(disk, old), std::vector<std::string>{}) << "not all old";
    }
    ASSERT_LT(k, 10000) << "the save never ends";
  }
}

}  // namespace
}  // namespace ky

// Renumbering of accounts: the table file and its checks, the bisection, the passes over the
// ledger's files, and a run stopped at every write then run again.
#include "ledger/core/chart/cg_renumber.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ledger/core/cg_fixture.h"
#include "ledger/core/chart/cg_renumber_fixture.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// What the program shows: the messages, and the progress lines.
class NotedDisplay : public CgDisplay {
 public:
  std::string Message(const std::string& g, const std::string& t, const std::string& m) override {
    messages.push_back(g + "|" + t + "|" + m);
    return "Ok";
  }
  void AfficheCentre(std::int32_t L, const std::string&, const std::string& mes, bool) override {
    lines[L] = mes;
  }
  bool Confirme(const std::string& t, const std::string& m) override {
    questions.push_back(t + "|" + m);
    return answer;
  }
  std::vector<std::string> messages, questions;
  bool answer = true;
  std::map<std::int32_t, std::string> lines;
};

class RenumberTest : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
    display = std::make_shared<NotedDisplay>();
    previous = SetCgEcran(display);
    CgData& d = Data();
    Compte(d, "401", "FOURNISSEUR A", "N", "512");
    Compte(d, "40", "FOURNISSEURS", "O");
    Compte(d, "411", "CLIENT", "N", "401");
    Compte(d, "512", "BANQUE");
    Compte(d, "6061", "FOURNITURES");
    Mouvement(d, 1, "401");
    Mouvement(d, 2, "512");
    Mouvement(d, 3, "401");
    Mouvement(d, 4, "6061");
    Colonne(d, "ACH", " 1", "401");
    Colonne(d, "ACH", " 2", "6061");
    TotalMois(d, "401", "03");
    TotalMois(d, "6061", "03");
    Commentaire(d, "401", "Payer le 10");
    Adresse(d, "401", "1");
  }
  void TearDown() override {
    SetCgEcran(previous);
    ResetSystemFileState();
    CgTest::TearDown();
  }

  void Table(const std::string& text) {
    std::ofstream(Path("01/01ModNop.Dat"), std::ios::binary) << text;
  }
  fs::path Folder() const { return fs::path(dir_) / "01"; }
  // Field `f` of record `e` of a file, as stored.
  std::string Field(CgFile f, std::int32_t e, CgChamp CgBuffers::*field) {
    std::string t;
    rf_.LireFichier(Data().NF(f), e, t);
    Data().FillFrom(f, t);
    return Buf().*field;
  }
  std::string MarkPath() const { return dir_ + "/01Recons.txt"; }

  std::shared_ptr<NotedDisplay> display;
  std::shared_ptr<CgDisplay> previous;
};

TEST_F(RenumberTest, EveryAccountFieldOfEveryFileIsRewritten) {
  Table("401       4010000001\r\n6061      6064\r\n");
  const Instantane before = Photo(Folder());
  ASSERT_TRUE(ModNop(Data()));
  // Accounts: 401 and 6061 renumbered, the counterpart of 411 too; the title 40 and 512 stay.
  EXPECT_EQ(Field(CgFile::Pc, 1, &CgBuffers::NCPC), "4010000001");
  EXPECT_EQ(Field(CgFile::Pc, 1, &CgBuffers::NCONT), Fit10("512"));
  EXPECT_EQ(Field(CgFile::Pc, 2, &CgBuffers::NCPC), Fit10("40"));
  EXPECT_EQ(Field(CgFile::Pc, 3, &CgBuffers::NCONT), "4010000001");
  EXPECT_EQ(Field(CgFile::Pc, 4, &CgBuffers::NCPC), Fit10("512"));
  EXPECT_EQ(Field(CgFile::Pc, 5, &CgBuffers::NCPC), Fit10("6064"));
  const std::vector<std::string> movements = {"4010000001", Fit10("512"), "4010000001",
                                              Fit10("6064")};
  for (std::int32_t e = 1; e <= 4; ++e) {
    EXPECT_EQ(Field(CgFile::Ecrit, e, &CgBuffers::NCM), movements[e - 1]) << e;
  }
  EXPECT_EQ(Field(CgFile::Jac, 1, &CgBuffers::NCJAC), "4010000001");
  EXPECT_EQ(Field(CgFile::Jac, 2, &CgBuffers::NCJAC), Fit10("6064"));
  EXPECT_EQ(Field(CgFile::Pcm, 1, &CgBuffers::NCPCM), "4010000001");
  EXPECT_EQ(Field(CgFile::Pcm, 2, &CgBuffers::NCPCM), Fit10("6064"));
  EXPECT_EQ(Field(CgFile::Compc, 1, &CgBuffers::NCCOMPC), "4010000001");
  EXPECT_EQ(Field(CgFile::Adrpc, 1, &CgBuffers::NCADR), "4010000001");

  // Only the account bytes changed; the indexes are left to the rebuild.
  const Instantane after = Photo(Folder());
  for (const auto& [name, bytes] : before) {
    if (name.ends_with(".Dab")) {
      EXPECT_EQ(after.at(name), bytes) << name;
    }
  }
  EXPECT_EQ(display->lines[1], "PC Nb enregistrement 5 - Enr 5 6061      ");
  EXPECT_EQ(display->lines[9], "ECRIT Nb enregistrement 4 - Enr 4 6061      ");
  ASSERT_EQ(display->messages.size(), 1u);
  EXPECT_EQ(display->messages[0].substr(0, 32), "Avertissement|Programme à Lancer"_cp);
  EXPECT_NE(display->messages[0].find("@RBA@"), std::string::npos);
  EXPECT_NE(display->messages[0].find(" Enregistrement(s) Modifié(s). "_cp), std::string::npos)
      << display->messages[0];
  // Inside the notices: the mark went at the normal end.
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  EXPECT_FALSE(fs::exists(MarkPath()));
}

TEST_F(RenumberTest, OldNumberMustBePaddedToTenCharacters) {
  Table("40140100000\r\n");  // "401" then the new number from column 4: old "4014010000"
  const Instantane before = Photo(Folder());
  ASSERT_TRUE(ModNop(Data()));
  EXPECT_TRUE(Photo(Folder()) == before);
}

// A table read and checked is run only once the user has said so: the question says how many
// numbers would change; answered Annuler, nothing is written and nothing more is said.
TEST_F(RenumberTest, AskedFirstAndAnsweredCancelChangesNothing) {
  Table("401       4010000001\r\n6061      6064\r\n");
  const Instantane before = Photo(Folder());
  display->answer = false;
  EXPECT_FALSE(ModNop(Data()));
  ASSERT_EQ(display->questions.size(), 1u);
  EXPECT_NE(display->questions[0].find("Substituer 2 Numéro(s) de Compte"_cp), std::string::npos)
      << display->questions[0];
  EXPECT_TRUE(display->messages.empty());
  EXPECT_TRUE(Photo(Folder()) == before);
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);
  EXPECT_FALSE(fs::exists(MarkPath()));
}

// On the screen the question is a warning whose focus is on Annuler: Enter alone runs nothing.
TEST_F(RenumberTest, OnTheScreenTheQuestionProposesCancel) {
  auto boite = std::make_shared<NotedMessages>();
  boite->answers = {"Annuler", "Ok"};
  KyDec kd;
  kd.DllMessage() = boite;
  EXPECT_FALSE(CgEcranSaisie().Confirme("T", "Q ?"));
  EXPECT_TRUE(CgEcranSaisie().Confirme("T", "Q ?"));
  kd.DllMessage() = nullptr;
  ASSERT_EQ(boite->noted.size(), 2u);
  EXPECT_EQ(boite->noted[0].type, "Avertissement");
  EXPECT_EQ(boite->noted[0].focus, "Annuler");
}

// Without its table the program changes nothing and says which file it looked for and how that
// file is laid out.
TEST_F(RenumberTest, NoTableFileIsNamedWithItsLayout) {
  const Instantane before = Photo(Folder());
  EXPECT_FALSE(ModNop(Data()));
  ASSERT_EQ(display->messages.size(), 1u);
  EXPECT_EQ(display->messages[0].substr(0, 9), "Probleme|");
  EXPECT_NE(display->messages[0].find(CheminTableNop()), std::string::npos) << display->messages[0];
  EXPECT_NE(display->messages[0].find("colonnes 1 à 10 l'Ancien Numéro, colonnes 11 à 20 le "
                                      "Nouveau"_cp),
            std::string::npos)
      << display->messages[0];
  EXPECT_TRUE(Photo(Folder()) == before);
}

TEST_F(RenumberTest, BadTablesAreRefusedBeforeAnythingChanges) {
  struct Case {
    std::string table;
    const char* message;
  };
  std::string longue;
  for (int i = 0; i < 1001; ++i) {
    const std::string n = std::to_string(100000 + i);
    longue += Fit10(n) + "9" + n + "\r\n";
  }
  const std::vector<Case> cases = {
      {"512       5120\r\n401       4010\r\n",
       "Ligne No 2 : Anciens Nos non Triés par Ordre Croissant : 401        après 512       "},
      {"401       4010\r\n401       4011\r\n", "Ligne No 2 : Anciens Nos non Triés"},
      {"401\r\n", "Ligne No 1 : Nouveau No de Compte Absent pour 401       "},
      {"401       4010\r\n\r\n512       5120\r\n", "Ligne No 2 : Ancien No de Compte Absent"},
      {"401       401\r\n", "Ligne No 1 : Ancien et Nouveau No Identiques"},
      {"401       512\r\n512       5120\r\n", "Ligne No 1 : Nouveau No 512        Aussi Ancien No"},
      {"401       4010\r\n6061      4010\r\n",
       "Ligne No 2 : Nouveau No 4010       Déjà Donné Ligne No 1"},
      {longue, "Ligne No 1001 : Plus de 1000 Comptes"},
      {"401       411\r\n", "Le Compte 411        Existe Déjà dans Pc : Substitution de 401"},
      {"6061      6062\r\n", ""},  // a sound table, for contrast
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Instantane before = Photo(Folder());
    Table(c.table);
    display->messages.clear();
    const bool ran = ModNop(Data());
    ASSERT_EQ(display->messages.size(), 1u);
    if (*c.message == '\0') {
      EXPECT_TRUE(ran);
      continue;
    }
    EXPECT_FALSE(ran);
    EXPECT_NE(display->messages[0].find(Utf8ToCp1252(c.message)), std::string::npos)
        << display->messages[0];
    EXPECT_EQ(display->messages[0].substr(0, 9), "Probleme|");
    Instantane now = Photo(Folder());
    now.erase("01ModNop.Dat");
    Instantane was = before;
    was.erase("01ModNop.Dat");
    EXPECT_TRUE(now == was);
    EXPECT_FALSE(fs::exists(MarkPath()));
  }
}

TEST_F(RenumberTest, ConflictInAFileKeyedByAccount) {
  // 6061 was deleted from the chart long ago but its comment stayed: renumbering 401 into
  // 6061 would give two comments the same key.
  Commentaire(Data(), "6062", "Ancien compte");
  Table("401       6062\r\n");
  EXPECT_FALSE(ModNop(Data()));
  ASSERT_EQ(display->messages.size(), 1u);
  EXPECT_NE(display->messages[0].find("Le Compte 6062       Existe Déjà dans Compc"_cp),
            std::string::npos);
}

TEST(RechNop, Bisection) {
  const TabNop tab = {{Fit10("401"), Fit10("A")},
                      {Fit10("411"), Fit10("B")},
                      {Fit10("512"), Fit10("C")},
                      {Fit10("6061"), Fit10("D")}};
  struct Case {
    const char* ancien;
    bool trouve;
    const char* nouveau;
  };
  for (const Case& c : std::vector<Case>{{"401", true, "A"},
                                         {"411", true, "B"},
                                         {"512", true, "C"},
                                         {"6061", true, "D"},
                                         {"40", false, ""},
                                         {"4011", false, ""},
                                         {"7", false, ""},
                                         {"", false, ""}}) {
    std::string n;
    bool t = true;
    RechNop(tab, Fit10(c.ancien), n, t);
    EXPECT_EQ(t, c.trouve) << c.ancien;
    if (c.trouve) {
      EXPECT_EQ(n, Fit10(c.nouveau));
    }
  }
  std::string n;
  bool t = true;
  RechNop({}, Fit10("401"), n, t);
  EXPECT_FALSE(t);
}

TEST_F(RenumberTest, PartialRecordAtTheEndIsNotRead) {
  // A file cut inside its last record: the pass stops at the last whole record.
  const std::string jac = Path("01/01Jac.Dat");
  std::ofstream(jac, std::ios::binary | std::ios::app) << "ACH    3N";
  Table("401       4010\r\n");
  ASSERT_TRUE(ModNop(Data()));
  EXPECT_EQ(Field(CgFile::Jac, 1, &CgBuffers::NCJAC), Fit10("4010"));
  EXPECT_EQ(fs::file_size(jac), 2u * 256u + 9u);
}

// A run stopped before its k-th write, for every k: each record is as before or as after a
// whole run, the rebuild mark stays, and running the table again gives the result of a run
// never stopped.
TEST_F(RenumberTest, StoppedAtEveryWriteThenRunAgain) {
  Table("401       4010000001\r\n512       5120\r\n6061      6064\r\n");
  const Instantane before = Photo(Folder());
  // Whether each write of the whole run goes to the update's journal or to a file of the company.
  std::vector<bool> journal;
  RecordFileService::SetWriteFault(
      [&journal](const std::string& path, std::int64_t, std::size_t size) {
        if (size > 0) journal.push_back(path.ends_with(kJournalMaj));
        return false;
      });
  ASSERT_TRUE(ModNop(Data()));
  RecordFileService::SetWriteFault({});
  const Instantane after = Photo(Folder());
  fs::remove(MarkPath());
  Remet(Folder(), before);

  constexpr int kStopped = 20, kFinished = 21;
  int k = 1;
  for (;; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        if (size > 0 && ++writes == k) ::_exit(kStopped);
        return false;
      });
      SetCgEcran(nullptr);
      ModNop(Data());
      ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "step " << k;
    if (WEXITSTATUS(status) == kFinished) break;
    ASSERT_EQ(WEXITSTATUS(status), kStopped) << "step " << k;

    const Instantane cut = Photo(Folder());
    EXPECT_TRUE(fs::exists(MarkPath())) << "step " << k;
    // Stopped while only the journal was written, the files are all as before; once a record
    // went out, something changed.
    const bool recordOut =
        std::find(journal.begin(), journal.begin() + (k - 1), false) != journal.begin() + (k - 1);
    EXPECT_EQ(cut != before, recordOut) << "step " << k;
    for (const auto& [name, bytes] : cut) {
      const std::string& b = before.at(name);
      const std::string& a = after.at(name);
      ASSERT_EQ(bytes.size(), b.size()) << name;
      const CgFileDesc* f =
          name.ends_with(".Dat") ? CgFindFile(name.substr(2, name.size() - 6)) : nullptr;
      if (f == nullptr) {  // indexes and the table: never written
        EXPECT_TRUE(bytes == b) << "step " << k << " " << name;
        continue;
      }
      // Each account field holds its old or its new number; every other byte is as before.
      std::vector<const CgField*> champs;
      for (const PasseNop& p : kPassesNop) {
        if (CgFindFile(p.fichier) != f) continue;
        for (const CgField& c : f->fields) {
          if (c.name == p.champ) champs.push_back(&c);
        }
      }
      const std::size_t len = static_cast<std::size_t>(f->length);
      for (std::size_t at = 0; at < bytes.size(); at += len) {
        std::string r = bytes.substr(at, len), rb = b.substr(at, len);
        const std::string ra = a.substr(at, len);
        for (const CgField* c : champs) {
          const std::size_t p = static_cast<std::size_t>(c->pos - 1), w = 10;
          EXPECT_TRUE(r.compare(p, w, rb, p, w) == 0 || r.compare(p, w, ra, p, w) == 0)
              << "step " << k << " " << name << " record " << at / len + 1 << " " << c->name;
          r.replace(p, w, rb, p, w);
        }
        EXPECT_TRUE(r == rb) << "step " << k << " " << name << " record " << at / len + 1;
      }
    }
    // Run again, as the user does once the indexes are rebuilt.
    ASSERT_TRUE(ModNop(Data()));
    EXPECT_TRUE(Photo(Folder()) == after) << "step " << k;
    fs::remove(MarkPath());
    Remet(Folder(), before);
  }
  // 3 accounts and 2 counterparts, 4 movements, 2 columns, 2 monthly totals, a comment and an
  // address: fifteen record writes, and a stop before every one that reaches the disk. The
  // update holds its writes back, so the account record written by two passes goes to the
  // disk once: 14, after the journal of the commit.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), false), 14);
  ASSERT_FALSE(journal.empty());
  EXPECT_TRUE(journal.front()) << "the journal is written before any record";
  EXPECT_EQ(k, static_cast<int>(journal.size()) + 1);
}

}  // namespace
}  // namespace ky::testing

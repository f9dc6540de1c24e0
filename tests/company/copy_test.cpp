// The copy of the current company's files over another company: the duplication screen's
// rules, the files and names the target ends with, the refusals, failures that leave the target
// as it was, a copy killed at each of its steps, and the copy of a real ledger company.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "company/ent_fixture.h"
#include "company/ent_internal.h"
#include "ledger/app/KyCG.h"
#include "ledger/core/CgData.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/contexte_entreprise.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace ky::test {
namespace {

using testing::Tree;
using testing::TreeOf;

// An application that notes its ModifEntParam calls and writes the new code into record 1 of
// its parameter file, through the record files, as an application does.
class FakeApl : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }
  std::vector<std::string> calls;  // "code|KyDec.Cp|KyDec.DirEnt"

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<FakeApl>("ModifEntParam", [](FakeApl& f, std::span<Value> a) {
        KyDec kd;
        const std::string code = AsText(a[0]);
        f.calls.push_back(code + "|" + kd.Cp() + "|" + kd.DirEnt());
        RecordFileService rf(DossiersFichiersCourants());
        std::int16_t c = 0;
        rf.Donnee(true, "PARCG", 16, c, nullptr);
        rf.EcrireFichier(c, 1, "CODE " + code);
        rf.EcrireFichier(c, 2, "SUITE");
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

class CompanyCopy : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    Company("01", "Alpha");
    Company("02", "Beta");
    Put("01/01ECRIT.DAT", "ecritures de 01");
    Put("01/01Pc.Dat", "plan de 01");
    Put("01/01PC.DAB", "index de 01");
    Put("01/01PARCG.DAT", "01 parametres   ");
    Put("01/01Notes.txt", "pas un fichier de donnees");
    Put("01/01ModNop.Dat", "table de renumerotation de 01");  // the source's own: not copied
    Put("02/02ECRIT.DAT", "anciennes ecritures de 02");
    Put("02/02pc.dab", "ancien index de 02");  // replaced, its spelling kept
    Put("02/02AUTRE.DAT", "propre a 02");
    Put("02/NOTES.TXT", "note de 02");
    Put("02/Sauv/02Sauv.Zip", "sauvegarde de 02");
    ASSERT_TRUE(KyEnt().Blocage("01", false));
    apl = std::make_shared<FakeApl>();
    kd.DllApl() = apl;
    source = TreeOf(data / "01");
    before = TreeOf(data / "02");
  }
  void TearDown() override {
    ent::SetCopieHook({});
    RecordFileService::SetWriteFault({});
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    CompanyTest::TearDown();
  }
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((data / rel).parent_path());
    testing::WriteFile(data / rel, bytes);
  }
  // The target as the copy must leave it: a file it had keeps its spelling, a new one takes the
  // source's after the code.
  static Tree Copied() {
    return {{"02AUTRE.DAT", "propre a 02"},
            {"02ECRIT.DAT", "ecritures de 01"},
            {"02PARCG.DAT",
             std::string("CODE 02") + std::string(9, ' ') + "SUITE" + std::string(11, ' ')},
            {"02pc.dab", "index de 01"},
            {"02Pc.Dat", "plan de 01"},
            {"NOTES.TXT", "note de 02"},
            {"Sauv", "<dir>"},
            {"Sauv/02Sauv.Zip", "sauvegarde de 02"}};
  }
  // The source as it was, current, holding its marker; no work folder left; 02 not held.
  void SourceUnchanged() {
    EXPECT_EQ(TreeOf(data / "01"), source);
    EXPECT_EQ(kd.Cp(), "01");
    EXPECT_EQ(kd.NomEnt(), "Alpha");
    EXPECT_EQ(kd.DirEnt(), (data / "01").string() + "/");
    EXPECT_TRUE(HasMarker("01"));
    EXPECT_FALSE(fs::exists(data / "02.Copie"));
  }

  std::shared_ptr<FakeApl> apl;
  Tree source, before;
};

TEST_F(CompanyCopy, FilesTakeTheTargetsCodeAndItsOtherFilesStay) {
  EXPECT_TRUE(KyEnt().CopieEnt("02"));
  EXPECT_EQ(TreeOf(data / "02"), Copied());
  SourceUnchanged();
  EXPECT_FALSE(HasMarker("02"));
  EXPECT_TRUE(messages->texts.empty()) << messages->texts.front();
  // The application rewrote its parameters with the target current, on the copy's files.
  ASSERT_EQ(apl->calls.size(), 1u);
  EXPECT_EQ(apl->calls[0], "02|02|" + (data / "02.Copie" / "02").string() + "/");
  // A second copy gives the same target.
  EXPECT_TRUE(KyEnt().CopieEnt("02"));
  EXPECT_EQ(TreeOf(data / "02"), Copied());
}

TEST_F(CompanyCopy, ScreenKeepsTheUserInTheFieldUntilAValidTarget) {
  fs::create_directories(data / "03");
  test::ScriptScreen screen{{"CodeEntDup", "01"},  // the current company itself
                            {"CodeEntDup", "05"},  // no folder
                            {"CodeEntDup", "0/"},  // no company code
                            {"CodeEntDup", "03"},  // a folder but no company: said
                            {"CodeEntDup", "02"},  // the question answered NON: nothing
                            {"LON", "N"},
                            {"CodeEntDup", "02"},  // answered OUI: copied, the screen ends
                            {"LON", "O"}};
  KyEnt().DupEnt(screen);
  EXPECT_TRUE(screen.used_up());
  EXPECT_EQ(screen.edited.size(), 8u);
  EXPECT_EQ(screen.log[1], "Titre DUPLICATION DES FICHIERS SUR UNE AUTRE ENTREPRISE");
  EXPECT_EQ(screen.log[2], "Mates [[CodeEntDup,CODE ENTREPRISE CIBLE,A,2]]");
  EXPECT_EQ(screen.log[3], "MesSR CodeEntDup Attention l'Entreprise Cible va être Ecrasée"_cp);
  // Each code refused says why.
  for (const char* motif :
       {"Motif Entreprise Cible 01 : c'est l'Entreprise en Cours, une Autre Entreprise Attendue",
        "Motif Entreprise Cible 05 Inconnue : Aucun Dossier (Créez-la par Raccourci EE)",
        "Motif Code Entreprise Cible Incorrect : 2 Lettres ou Chiffres"}) {
    EXPECT_NE(std::find(screen.log.begin(), screen.log.end(), Utf8ToCp1252(motif)),
              screen.log.end())
        << motif;
  }
  EXPECT_TRUE(std::find(screen.log.begin(), screen.log.end(),
                        "Centre 28 Confirmez l'Ecrasement de l'Entreprise 02 par l'Entreprise "
                        "01") != screen.log.end());
  ASSERT_EQ(messages->texts.size(), 2u);
  EXPECT_NE(messages->texts[0].find("@03@ n'existe pas"), std::string::npos);
  EXPECT_EQ(messages->texts[1],
            "Duplication des Fichiers|Les Fichiers de l'Entreprise @01@ ont "
            "été Copiés sur l'Entreprise @02@."_cp);
  EXPECT_EQ(TreeOf(data / "02"), Copied());
  SourceUnchanged();
}

TEST_F(CompanyCopy, ScreenLeftWithoutCopying) {
  for (const Edit& e :
       {Edit{"CodeEntDup", "", 13}, Edit{"CodeEntDup", "02", 38}, Edit{"CodeEntDup", "02", 33}}) {
    test::ScriptScreen screen{e};
    KyEnt().DupEnt(screen);
    EXPECT_TRUE(screen.used_up());
    EXPECT_EQ(screen.edited.size(), 1u);
  }
  test::ScriptScreen abandoned(std::vector<Edit>{});
  KyEnt().DupEnt(abandoned);  // the window closed: the field ends abandoned
  EXPECT_EQ(abandoned.edited.size(), 1u);
  EXPECT_EQ(TreeOf(data / "02"), before);
  EXPECT_TRUE(apl->calls.empty());
}

TEST_F(CompanyCopy, TargetInUseElsewhereIsRefused) {
  ForeignMarker("02");
  EXPECT_FALSE(KyEnt().CopieEnt("02"));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_EQ(messages->texts[0],
            "Vérification de l'utilisation des entreprises|L'entreprise @02@ "
            "est en cours d'utilisation sur un autre poste"_cp);
  EXPECT_EQ(testing::ReadFile(data / "@02.txt"), "other-host\n4242\n");
  EXPECT_EQ(TreeOf(data / "02"), before);
  EXPECT_TRUE(apl->calls.empty());
}

// An update journal of the source that cannot be finished (no regular file here, one planted
// after the company was taken) stops the copy before anything of the target is touched, with a
// message naming the journal.
TEST_F(CompanyCopy, ASourceWhoseUpdateCannotBeFinishedIsNotCopied) {
  Put("ailleurs", "ailleurs");
  fs::create_symlink(data / "ailleurs", data / "01" / "Maj.Jnl");
  source = TreeOf(data / "01");
  EXPECT_FALSE(KyEnt().CopieEnt("02"));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_TRUE(
      messages->texts[0].starts_with("Duplication des Fichiers|La copie des fichiers de "
                                     "l'entreprise @01@ sur l'entreprise @02@ n'a pas "
                                     "\xE9t\xE9 faite"))
      << messages->texts[0];
  EXPECT_NE(messages->texts[0].find("Maj.Jnl"), std::string::npos) << messages->texts[0];
  EXPECT_EQ(TreeOf(data / "02"), before);
  EXPECT_FALSE(HasMarker("02"));
  EXPECT_TRUE(apl->calls.empty());
  SourceUnchanged();
}

// A copy killed on its way leaves its target marked by a process that no longer runs: the next
// copy offers it back, and goes on once the user says so.
TEST_F(CompanyCopy, ATargetLeftMarkedByAStoppedCopyIsOfferedBack) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  std::ofstream(data / "@02.txt") << host << "\n" << child << "\n";
  messages->answer = "Ok";
  EXPECT_TRUE(KyEnt().CopieEnt("02"));
  ASSERT_GE(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("s'est arrêté sans la libérer"_cp), std::string::npos)
      << messages->texts[0];
  EXPECT_EQ(TreeOf(data / "02"), Copied());
  EXPECT_FALSE(HasMarker("02"));
}

TEST_F(CompanyCopy, FailureAtAnyStepLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> arm;
  };
  const std::vector<Case> cases = {
      {"a target file cannot be set aside",
       [] {
         ent::SetCopieHook([](std::string_view e, const std::string& f) {
           if (e == "preparation" && f == "NOTES.TXT") throw KyError(75, "disque plein", "test");
         });
       }},
      {"a renaming fails",
       [] {
         ent::SetCopieHook([](std::string_view e, const std::string&) {
           if (e == "renommage") throw KyError(75, "disque plein", "test");
         });
       }},
      {"the application's write fails",
       [] {
         RecordFileService::SetWriteFault([](const std::string& p, std::int64_t, std::size_t) {
           return p.find("02PARCG") != std::string::npos;
         });
       }},
      {"the folders cannot change places",
       [] {
         ent::SetCopieHook([](std::string_view e, const std::string&) {
           if (e == "echange") throw KyError(75, "disque plein", "test");
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages->texts.clear();
    c.arm();
    EXPECT_FALSE(KyEnt().CopieEnt("02"));
    ent::SetCopieHook({});
    RecordFileService::SetWriteFault({});
    EXPECT_EQ(TreeOf(data / "02"), before);
    SourceUnchanged();
    EXPECT_FALSE(HasMarker("02"));
    ASSERT_EQ(messages->texts.size(), 1u);
    EXPECT_NE(messages->texts[0].find("@02@ est restée comme avant"_cp), std::string::npos)
        << messages->texts[0];
  }
  // Nothing of the failures stays in the way of the next copy.
  EXPECT_TRUE(KyEnt().CopieEnt("02"));
  EXPECT_EQ(TreeOf(data / "02"), Copied());
}

// A copy in a child process that ends at once, as a stopped machine would, at its k-th step
// (a step of the copy or a write of the application). Returns whether the child got that far.
bool KilledAt(int k) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int n = 0;
    ent::SetCopieHook([&](std::string_view, const std::string&) {
      if (++n == k) ::_exit(1);
    });
    RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t) {
      if (++n == k) ::_exit(1);
      return false;
    });
    KyEnt().CopieEnt("02");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(CompanyCopy, CopyKilledAtEachStepLeavesTheTargetAsItWasOrComplete) {
  const Tree copied = Copied();
  int k = 1, kept = 0, done = 0;
  for (; k < 200 && KilledAt(k); ++k) {
    const Tree now = TreeOf(data / "02");
    ASSERT_TRUE(now == before || now == copied) << "step " << k;
    (now == before ? kept : done)++;
    // The killed run's marker stays, as after a crash; the user takes the company back.
    fs::remove(data / "@02.txt");
    if (now != before) {
      fs::remove_all(data / "02");
      for (const auto& [rel, bytes] : before) {
        if (bytes == "<dir>") {
          fs::create_directories(data / "02" / rel);
        } else {
          Put("02/" + rel, bytes);
        }
      }
      ASSERT_EQ(TreeOf(data / "02"), before);
    }
  }
  EXPECT_LT(k, 200);
  EXPECT_GT(kept, 10) << "steps cut before the exchange";
  EXPECT_GE(done, 1) << "a step cut after the exchange";
  // The last run was not killed: the copy is complete, and the work folders left by the
  // killed runs are gone.
  EXPECT_EQ(TreeOf(data / "02"), copied);
  fs::remove(data / "@02.txt");
  EXPECT_TRUE(KyEnt().CopieEnt("02"));
  EXPECT_FALSE(fs::exists(data / "02.Copie"));
  EXPECT_EQ(TreeOf(data / "02"), copied);
}

// A target whose folder is a link is refused, said, and nothing is written where it points.
TEST_F(CompanyCopy, ATargetFolderThatIsALinkIsRefused) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::rename(data / "02", elsewhere);
  fs::create_directory_symlink(elsewhere, data / "02");
  EXPECT_FALSE(KyEnt().CopieEnt("02"));
  EXPECT_EQ(TreeOf(elsewhere), before);
  EXPECT_TRUE(fs::is_symlink(data / "02"));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find((data / "02").string() + " est un lien : refusé"_cp),
            std::string::npos)
      << messages->texts[0];
  SourceUnchanged();
  EXPECT_FALSE(HasMarker("02"));
}

// The copy carries the source's books: it keeps them behind the source's password. A source
// without one leaves the target's own; a copy not made leaves the target's password as it was.
TEST_F(CompanyCopy, TheTargetTakesTheSourcesPassword) {
  struct Case {
    const char* what;
    std::string source, target;  // the passwords before the copy
    bool fails;
    std::string opens, refused;  // what opens the target after it, what no longer does
  } cases[] = {
      {"target without one", "CLOS", "", false, "CLOS", ""},
      {"target with its own", "CLOS", "SECR", false, "CLOS", "SECR"},
      {"source without one", "", "SECR", false, "SECR", ""},
      {"copy failed", "CLOS", "SECR", true, "SECR", "CLOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Company("01", "Alpha", c.source);
    Company("02", "Beta", c.target);
    messages->texts.clear();
    if (c.fails) {
      ent::SetCopieHook([](std::string_view e, const std::string&) {
        if (e == "echange") throw KyError(75, "disque plein", "test");
      });
    }
    EXPECT_EQ(KyEnt().CopieEnt("02"), !c.fails);
    ent::SetCopieHook({});
    const std::optional<CompanyRecord> cible = Record("02");
    ASSERT_TRUE(cible);
    EXPECT_TRUE(VerifMotDePasse(cible->password_hash, c.opens));
    EXPECT_FALSE(VerifMotDePasse(cible->password_hash, c.refused));
    // The source keeps its own, and stays the company in use.
    EXPECT_TRUE(VerifMotDePasse(Record("01")->password_hash, c.source));
    EXPECT_EQ(kd.Cp(), "01");
    EXPECT_EQ(kd.NomEnt(), "Alpha");
  }
}

// The copy of a ledger company with the ledger itself as the application: the copied parameter
// record and its index carry the target's code.
TEST_F(CompanyCopy, LedgerCompanyCopiedWithItsParameterRecord) {
  fs::remove_all(data / "01");
  fs::create_directories(data / "01");
  auto cg = std::make_shared<KyCG>();
  kd.DllApl() = cg;
  CgData& d = KyCG::Donnees();
  d.DeclareFichiersCg();
  d.Blank(CgFile::Parcg);
  d.buf.CEPARCG = "01";
  d.buf.ANA = "N";
  d.Cree(CgFile::Parcg);
  testing::NouveauCompte(d, "401", false);
  RecordFileService().FermeTout();

  ASSERT_TRUE(KyEnt().CopieEnt("02"));
  EXPECT_TRUE(messages->texts.empty()) << messages->texts.front();
  // Every data file is named as the program names it: the target's own spelling for a file it
  // had, else the source's after the code ("01Pc.Dat" gives "02Pc.Dat"), never the source's
  // renumbering table.
  std::set<std::string> names;
  for (const auto& [rel, bytes] : before) names.insert(rel);
  for (const auto& [rel, bytes] : TreeOf(data / "01")) {
    if (rel != "01ModNop.Dat") names.insert("02" + rel.substr(2));
  }
  for (const auto& [rel, bytes] : TreeOf(data / "02")) {
    const std::string upper = [](std::string s) {
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return s;
    }(rel);
    if (upper.ends_with(".DAT") || upper.ends_with(".DAB")) {
      EXPECT_TRUE(rel.starts_with("02")) << rel;
      EXPECT_EQ(names.count(rel), 1u) << rel;
    }
  }
  const auto parametres = [&](const std::string& code) {
    kd.Cp() = code;
    kd.DirEnt() = (data / code).string() + "/";
    d.DeclareFichiersCg();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Parcg), code, d.NF(CgFile::Parcg), trouve);
    bool compte = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), testing::Fit("401", 10), d.NF(CgFile::Pc), compte);
    const std::string r = (trouve ? d.buf.CEPARCG : "?") + (compte ? "+401" : "");
    RecordFileService().FermeTout();
    return r;
  };
  EXPECT_EQ(parametres("02"), "02+401");
  EXPECT_EQ(parametres("01"), "01+401");
  kd.Cp() = "01";
}

}  // namespace
}  // namespace ky::test

namespace ky::test {
namespace {

// A target protected by a password is overwritten only with that password (or the master
// password), as it would be deleted; a wrong one is asked again, Up or Page Up keep it as it was.
TEST_F(CompanyCopy, APasswordProtectedTargetAsksItsPassword) {
  constexpr std::int16_t CR = 13, UP = 38, PGUP = 33;
  std::ofstream(fs::path(kd.DirFichSyst()) / "KYMaitre.dat") << HashMotDePasse("MAIT") << "\n";
  Company("02", "Beta", "SECR");
  struct Case {
    const char* name;
    std::vector<Edit> passwords;
    bool copied;
  } cases[] = {
      {"right", {{"MPCible", "secr"}}, true},
      {"master", {{"MPCible", "MAIT"}}, true},
      {"wrong then right", {{"MPCible", "xxxx"}, {"MPCible", "SECR"}}, true},
      {"wrong then up", {{"MPCible", "xxxx"}, {"MPCible", "xxxx", UP}}, false},
      {"page up", {{"MPCible", "SECR", PGUP}}, false},
      {"abandoned", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("02/02ECRIT.DAT", "anciennes ecritures de 02");
    const Tree avant = TreeOf(data / "02");
    std::vector<Edit> script{{"CodeEntDup", "02"}};
    script.insert(script.end(), c.passwords.begin(), c.passwords.end());
    if (c.copied) script.push_back({"LON", "O"});  // the overwriting confirmed
    if (!c.copied && !c.passwords.empty()) script.push_back({"CodeEntDup", "", CR});
    ScriptScreen s(script);
    KyEnt().DupEnt(s);
    kd.AbandonSaisie() = false;
    EXPECT_TRUE(s.used_up());
    EXPECT_TRUE(std::find(s.log.begin(), s.log.end(),
                          "Mates [[CodeEntDup,CODE ENTREPRISE CIBLE,A,2],[MPCible,MOT DE PASSE DE "
                          "L'ENTREPRISE CIBLE,A,4]]") != s.log.end());
    if (c.copied) {
      EXPECT_EQ(TreeOf(data / "02"), Copied());
    } else {
      EXPECT_EQ(TreeOf(data / "02"), avant);
    }
    SourceUnchanged();
  }
}

}  // namespace
}  // namespace ky::test

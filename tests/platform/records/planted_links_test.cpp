// A second account able to write into a shared data folder plants a link at every name the
// programs open by a fixed or predictable name: each open refuses it with a message naming the
// file, and the file the link points to is neither read nor changed. Also the modes of what the
// programs create there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/print/pdf_surface.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/zip/ZipService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "support/temp_tree.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshTestDir("ky_planted");
    ent_ = root_ / "data" / "01";
    fs::create_directories(ent_);
    fs::create_directories(root_ / "other");
    secret_ = root_ / "other" / "secret.txt";
    WriteFile(secret_, kSecret);
    fs::permissions(secret_, fs::perms::owner_read | fs::perms::owner_write);
    KyDec kd;
    kd.DirProg().clear();
    kd.DirFich() = (root_ / "data").string() + "/";
    kd.DirFichSyst() = (root_ / "data").string() + "/";
    kd.DirEnt() = ent_.string() + "/";
    kd.Cp() = "01";
    ResetSystemFileState();
    SystemFileService::SetSignalHook(nullptr);
  }
  void TearDown() override {
    SystemFileService::SetSignalHook(nullptr);
    RecordFileService().FermeTout();
    ResetSystemFileState();
    fs::remove_all(root_);
  }

  // The link planted at `name` of the data folder, towards the other account's file.
  std::string Plant(const std::string& name) {
    const fs::path link = root_ / "data" / name;
    fs::remove(link);
    fs::create_symlink(secret_, link);
    return link.string();
  }

  static constexpr const char* kSecret = "compte;montant\r\n512;100,00\r\n";
  fs::path root_, ent_, secret_;
};

// What each program does by the planted name: the refusal's text (empty when nothing was
// refused).
struct Case {
  const char* what;
  const char* name;  // in the data folder
  std::function<std::string(const std::string& path)> run;
};

std::string Refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const KyError& e) {
    return e.Description();
  }
  return {};
}

TEST_F(PlantedLinks, EveryNameOpenedByItsNameRefusesALink) {
  const Case cases[] = {
      {"text export, in place", "01/01Export.Txt",
       [](const std::string& p) {
         return Refusal([&] {
           std::int16_t c = 0;
           RecordFileService().OuvseqO(p, c);
           RecordFileService().EcrireFichSeq(c, "x");
         });
       }},
      {"text export, its temporary name", "01/01Bal.Txt.tmp",
       [](const std::string& p) {
         return Refusal([&] {
           std::int16_t c = 0;
           RecordFileService().OuvseqNouveau(p, c);
           RecordFileService().EcrireFichSeq(c, "x");
         });
       }},
      {"text input", "01/01Rep.Txt",
       [](const std::string& p) { return Refusal([&] { RecordFileService().OuvSeqI(p); }); }},
      {"data file", "01/01Ecrit.Dat",
       [](const std::string&) {
         return Refusal([&] {
           std::int16_t c = 0;
           RecordFileService rf(DossiersFichiersCourants());
           rf.Donnee(true, "Ecrit", 16, c, nullptr);
           std::string t;
           rf.LireFichier(c, 1, t);
         });
       }},
      {"anomalies", "Anomalies.txt",
       [](const std::string&) {
         std::string shown;
         SystemFileService::SetSignalHook(
             [&](const std::string& text, const std::string&) { shown = text; });
         SystemFileService().Anomalie("ligne", "Test", false);
         return shown;
       }},
      {"companies register", "KYEnt.dat",
       [](const std::string&) {
         return Refusal([] {
           SystemFileService().EcrireEnt("02", "Autre", "", "01/01/2024", "31/12/2024", "", "", "",
                                         "");
         });
       }},
      {"companies register lock", "KYEnt.lck",
       [](const std::string&) {
         return Refusal([] {
           SystemFileService().EcrireEnt("02", "Autre", "", "01/01/2024", "31/12/2024", "", "", "",
                                         "");
         });
       }},
      {"archive, its temporary name", "01/Sauv.Zip.tmp",
       [&](const std::string&) {
         return Refusal(
             [&] { ZipService().Zip(ent_.string() + "/*.*", ent_.string() + "/Sauv.Zip"); });
       }},
      {"PDF document", "01/Edition.pdf",
       [](const std::string& p) {
         return Refusal([&] { print::PdfSurface(p, print::PdfPseudoPrinter(), false); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = Plant(c.name);
    const std::string refusal = c.run(link);
    EXPECT_NE(refusal.find(link), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("est un lien"), std::string::npos) << refusal;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(secret_), kSecret);
    RecordFileService().FermeTout();
    fs::remove(link);
  }
}

// A copy or a replacement by rename puts a file of its own at the name: the link goes, the file
// it pointed to stays as it was.
TEST_F(PlantedLinks, AFileReplacedByRenameReplacesTheLinkNotItsTarget) {
  WriteFile(ent_ / "01Pc.Dat", "plan");
  const std::string link = Plant("01/01Pc.Sav");
  EXPECT_TRUE(RecordFileService().CopieFichier((ent_ / "01Pc.Dat").string(), link));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(link), "plan");
  EXPECT_EQ(ReadFile(secret_), kSecret);

  // Nor is a link read as the source of a copy.
  const std::string source = Plant("01/01Ecrit.Dat");
  EXPECT_FALSE(RecordFileService().CopieFichier(source, (ent_ / "01Copie.Dat").string()));
  EXPECT_FALSE(fs::exists(ent_ / "01Copie.Dat"));
}

// New files 0660 and new folders 0770 whatever the umask; what existed keeps its mode.
TEST_F(PlantedLinks, NewFilesAndFoldersAreForOwnerAndGroupOnly) {
  const mode_t old = ::umask(022);
  std::int16_t c = 0;
  RecordFileService rf(DossiersFichiersCourants());
  rf.OuvseqO((ent_ / "01Nouveau.Txt").string(), c);
  rf.CloDonnee(c);
  rf.Donnee(true, "Ecrit", 16, c, nullptr);
  rf.EcrireFichier(c, 1, "x");
  rf.CloDonnee(c);
  WriteFile(ent_ / "01Ancien.Txt", "ancien");
  fs::permissions(ent_ / "01Ancien.Txt", fs::perms(0640));
  rf.OuvseqO((ent_ / "01Ancien.Txt").string(), c);
  rf.CloDonnee(c);
  SystemFileService().EcrireEnt("02", "Autre", "", "01/01/2024", "31/12/2024", "", "", "", "");
  const std::string folder = (root_ / "data" / "02" / "Sauv").string();
  ASSERT_EQ(MakeDataFolders((root_ / "data").string() + "/", folder), 0);
  ::umask(old);

  auto mode = [](const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  };
  EXPECT_EQ(mode(ent_ / "01Nouveau.Txt"), 0660u);
  EXPECT_EQ(mode(ent_ / "01Ecrit.Dat"), 0660u);
  EXPECT_EQ(mode(ent_ / "01Ancien.Txt"), 0640u);
  EXPECT_EQ(mode(root_ / "data" / "KYEnt.dat"), 0660u);
  EXPECT_EQ(mode(root_ / "data" / "02"), 0770u);
  EXPECT_EQ(mode(folder), 0770u);
}

}  // namespace
}  // namespace ky::testing

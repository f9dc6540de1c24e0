// A tiny installation for the backup tests: a data folder with company 01 in a temporary
// directory, messages recorded with a scripted answer, the file picker and the name screen
// replaced, and the anomaly road turned into an exception.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/zip/ZipService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/backup/Sauvegardes.h"
#include "support/anomaly_capture.h"
#include "support/noted_messages.h"
#include "support/temp_tree.h"

namespace ky::test {

namespace fs = std::filesystem;

using testing::RunEnded;

using FakeMessages = testing::NotedMessages;

using Files = std::map<std::string, std::string>;  // name -> content

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::FreshTestDir("ky_backup");
    data = root / "Fich";
    ent = data / "01";
    fs::create_directories(ent / "Sauv");
    kd.DirFich() = data.string() + "/";
    kd.DirEnt() = ent.string() + "/";
    kd.Cp() = "01";
    kd.Dat() = "13/12/2026";
    kd.NomApp() = "Cg";
    kd.LFichCommun() = "[]";
    messages = std::make_shared<FakeMessages>();
    kd.DllMessage() = messages;
    presenter = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter);
    SetExitOverride([this](int, bool) { throw RunEnded{presenter->message}; });
    SetExplorateur([this](const std::string& f, const std::string& r, const std::string& n) {
      picker_calls.push_back(f + "|" + r + "|" + n);
      return picked;
    });
    // The name typed; asked again after a message, the next name of `retyped`, or Up when none.
    SetEcranNomSauvegarde([this](std::string& nom, std::int16_t& tr) {
      // Told: a problem said since the last name screen (a backup made says so too).
      std::size_t problems = 0;
      for (const auto& m : messages->noted) problems += m.type == "Probleme";
      const bool told = problems > messages_at_name;
      messages_at_name = problems;
      ++name_screens;
      if (told) {
        nom.clear();
        tr = 38;
        if (!retyped.empty()) {
          nom = retyped.front();
          retyped.pop_front();
          tr = 13;
        }
        return;
      }
      nom = typed_name ? *typed_name : NomAutomatique();
      tr = name_key;
    });
    // The company and the common files.
    Write(data / "KYEnt.dat", "entreprises");
    Write(data / "Tva.Dat", "tva 1");
    Write(data / "Tva.Dab", "index tva 1");
    Write(ent / "01ECRIT.DAT", "ecritures 1");
    Write(ent / "01PC.DAT", "plan 1");
  }
  void TearDown() override {
    ZipService::SetFault(nullptr);
    SetExplorateur(nullptr);
    SetEcranNomSauvegarde(nullptr);
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    kd.DllMessage() = nullptr;
    kd.Cp().clear();
    kd.DirEnt().clear();
    kd.DirFich().clear();
    kd.LFichCommun() = "[]";
    fs::remove_all(root);
  }

  static void Write(const fs::path& p, const std::string& text) { testing::WriteFile(p, text); }
  static std::string Read(const fs::path& p) { return testing::ReadFile(p); }
  // The regular files of a folder with their contents.
  static Files FilesOf(const fs::path& dir) {
    Files f;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) f[e.path().filename().string()] = Read(e.path());
    }
    return f;
  }
  // Every file and folder under the temporary root, for "nothing was touched" checks.
  testing::Tree Everything() { return testing::TreeOf(root); }
  // An archive holding what a backup of ours never holds.
  std::string Craft(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = (ent / "Sauv" / name).string();
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [n, text] : entries) {
      zip_source_t* src = zip_source_buffer(za, text.data(), text.size(), 0);
      zip_file_add(za, n.c_str(), src, ZIP_FL_ENC_RAW);
    }
    EXPECT_EQ(zip_close(za), 0);
    return path;
  }
  std::string InternalArchive(const std::string& name) const {
    return (ent / "Sauv" / ("01" + name + ".Zip")).string();
  }

  fs::path root, data, ent;
  KyDec kd;
  std::shared_ptr<FakeMessages> messages;
  std::shared_ptr<testing::CapturedAnomaly> presenter;
  std::vector<std::string> picker_calls;
  std::string picked;
  std::optional<std::string> typed_name;
  std::int16_t name_key = 13;
  std::deque<std::string> retyped;
  std::size_t messages_at_name = 0;
  int name_screens = 0;
};

}  // namespace ky::test

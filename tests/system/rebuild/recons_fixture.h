// Company 01 in a temporary directory with the dictionary declared, for the rebuild tests:
// small data files described in the dictionary, written as raw records, and their indexes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "support/anomaly_capture.h"
#include "support/cg_company.h"
#include "system/dict/Dictionnaire.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// Thrown by the exit override that SetUp installs, so a call that would end the process unwinds to
// the test instead, and the code after that call does not run.
struct RoadEnded {};

// Cuts as well as pads, since resize works both ways: with n = 3, "A" becomes "A  " and "ABCDEF"
// becomes "ABC".
inline std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

class ReconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewCompanyDir("ky_recons").string();
    kys_ = std::make_shared<KyS>();
    presenter_ = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int, bool) { throw RoadEnded{}; });
    kys_->OuvS();
    // Keeps the second argument only. The lambda holds this, so suivi_ must not be used once the
    // fixture is gone.
    suivi_.ligne = [this](const std::string&, const std::string& t) { lines_.push_back(t); };
  }
  void TearDown() override {
    // The write fault is process-wide, so it is cleared first: the closing below then runs without
    // it, and the next test does not inherit it.
    RecordFileService::SetWriteFault({});
    // The ledger test turns this on before its rebuild and leaves it on; as static state it would
    // otherwise carry over to later tests.
    KyBa::DeclarationSeule(false);
    rf_.FermeTout();
    ChainService::Oublie();
    SetExitOverride({});
    KyAno::SetPresenter(nullptr);
    KyDec().MarqueRecons().clear();
    ResetSystemFileState();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string ReadAll(const std::string& rel) const {
    // Binary mode keeps record bytes as they are, with no line-end translation. A file that cannot
    // be opened gives an empty string.
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteAll(const std::string& rel, const std::string& bytes) const {
    // Replaces the whole content. The directory must already exist, as ofstream does not create
    // it.
    std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Anomalies() const { return ReadAll("Syst/Anomalies.txt"); }

  // A company data file and its indexes declared as an application would.
  std::int16_t Declare(const std::string& name, int length) {
    std::int16_t nf = 0;
    rf_.Donnee(true, name, length, nf, nullptr);
    return nf;
  }
  std::int16_t Tree(const std::string& name, int lc, const char* nature) {
    std::int16_t nba = 0;
    std::string pref;
    KyBa().B_Arbre(true, name, static_cast<std::int16_t>(lc), nature, nba, pref, false);
    return nba;
  }
  // Every (key, record) of a tree, in key order.
  std::vector<std::pair<std::string, std::int32_t>> Entries(std::int16_t nba) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    // Any non-zero status ends the walk, and a first one from Prem gives an empty list.
    for (ba.Prem(nba, k, e, st); st == 0; ba.Suiv(nba, k, e, st)) out.emplace_back(k, e);
    return out;
  }
  std::vector<std::string> Records(std::int16_t nf) {
    std::vector<std::string> out;
    std::string t;
    // Records are numbered from 1, so record e lands at out[e - 1]: record 3 is read back as
    // element 2.
    for (std::int32_t e = 1; e <= rf_.NbEnr(nf); ++e) {
      rf_.LireFichier(nf, e, t);
      out.push_back(t);
    }
    return out;
  }

  std::string dir_;
  std::shared_ptr<KyS> kys_;
  std::shared_ptr<CapturedAnomaly> presenter_;
  RecordFileService rf_{DossiersFichiersCourants};
  SuiviRecons suivi_;
  std::vector<std::string> lines_;
};

}  // namespace ky::testing

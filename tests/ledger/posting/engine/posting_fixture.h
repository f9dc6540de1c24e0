// A company 01 with a small chart (accounts under title accounts), a journal "VT" with a plain
// column " 1" and a centralised column " 2", and helpers to post, read back and check movements.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/process.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/anomaly_capture.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace ky::testing {

struct RoadEnded {};  // the anomaly road ran to its end

class PostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemFileState();
    dir_ = NewCompanyDir("ky_posting").string();
    app_ = std::make_shared<CgApp>();
    KyDec().DllApl() = app_;
    presenter_ = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int, bool) { throw RoadEnded{}; });
    D().DeclareFichiersCg();
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    SetExitOverride({});
    KyAno::SetPresenter(nullptr);
    KyDec().MarqueRecons().clear();
    rf_.FermeTout();
    ChainService::Oublie();
    KyDec().DllApl() = nullptr;
    ResetSystemFileState();
    std::filesystem::remove_all(dir_);
  }

  CgData& D() { return app_->data; }
  CgBuffers& B() { return app_->data.buf; }

  // ---- Set-up ------------------------------------------------------------------------------
  void Account(const std::string& number, bool title) { NouveauCompte(D(), number, title); }
  void Journal(const std::string& code) { NouveauJournal(D(), code); }
  void Column(const std::string& journal, const std::string& col, bool centralised) {
    NouvelleColonne(D(), journal, col, centralised);
  }
  // The usual chart: 41100001 and 41100002 under 411, 41 and 4; 60100000 under 6; 512 with no
  // title; the journals VT and AC with columns " 1" (plain) and " 2" (centralised).
  void Chart() {
    for (const char* t : {"4", "41", "411", "6"}) Account(t, true);
    for (const char* a : {"41100001", "41100002", "60100000", "512"}) Account(a, false);
    for (const char* j : {"VT", "AC"}) {
      Journal(j);
      Column(j, " 1", false);
      Column(j, " 2", true);
    }
  }
  // Makes journal j and its column current, as the journal entry does.
  void Use(const std::string& j, const std::string& col) {
    ASSERT_TRUE(ChoisitColonne(D(), j, col));
  }

  // ---- Posting -----------------------------------------------------------------------------
  struct Mvt {
    Mvt() = default;
    Mvt(std::string a, std::string d, std::string s, double amt, std::string o = "0")
        : account(std::move(a)),
          date(std::move(d)),
          sense(std::move(s)),
          amount(amt),
          order(std::move(o)) {}
    std::string account, date, sense;
    double amount = 0;
    std::string order = "0";  // "0": a new entry
    std::string let;          // lettering date
    std::string piece1, piece2;
    std::string labels = "[]";
    std::string code;  // analytic code
  };
  // Posts m in the current journal and column; returns its record number.
  std::int32_t Post(const Mvt& m) {
    VariablesMvt v;
    v.NOORDM = m.order;
    EXPECT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
    v.NCM = m.account;
    v.DATM = m.date;
    v.SENSM = m.sense;
    v.MTECRM = KyNbCh::MKD(m.amount);
    v.DATLETM = m.let;
    v.NOPM = m.piece1;
    v.ANOPM = m.piece2;
    v.LLIBM = m.labels;
    v.CODANAM = m.code;
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(D(), v, e);
    return e;
  }
  // Reads movement e into the buffers and deletes it.
  void Delete(std::int32_t e, VariablesMvt& v) {
    D().Lire(CgFile::Ecrit, e);
    SupEcr(D(), v);
  }
  void Delete(std::int32_t e) {
    VariablesMvt v;
    Delete(e, v);
  }

  // ---- Reading back ------------------------------------------------------------------------
  std::string Stored(CgFile f, std::int32_t e) {
    std::string t;
    rf_.LireFichier(D().NF(f), e, t);
    return t;
  }
  std::int32_t Find(CgIndex i, const std::string& key) {
    KyBa ba;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Lect(D().NBa(i), key, e, st);
    return st == 0 ? e : 0;
  }
  std::vector<std::int32_t> WithPrefix(CgIndex i, const std::string& prefix) {
    KyBa ba;
    std::vector<std::int32_t> r;
    std::string k = prefix;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.RGen(D().NBa(i), k, e, st);
    while (st != 51 && k.compare(0, prefix.size(), prefix) == 0) {
      r.push_back(e);
      ba.Suiv(D().NBa(i), k, e, st);
    }
    return r;
  }
  struct Totals {
    double debit = 0, credit = 0, balance = 0;
    std::string lettered, moved;
  };
  Totals Pc(const std::string& account) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(account, 10));
    EXPECT_NE(e, 0) << account;
    const std::string r = Stored(CgFile::Pc, e);
    return {KyNbCh::CVD(CgPlace::TOTDPC.Of(r)), KyNbCh::CVD(CgPlace::TOTCPC.Of(r)),
            KyNbCh::CVD(CgPlace::SOLDEPC.Of(r)), CgPlace::LETFAITPC.Of(r), CgPlace::MVTPC.Of(r)};
  }
  // The monthly total of account, "YYYY", "MM" and code; found false when it does not exist.
  struct Month {
    bool found = false;
    double debit = 0, credit = 0;
  };
  Month Pcm(const std::string& account, const std::string& year, const std::string& month,
            const std::string& code = "  ") {
    const std::int32_t e = Find(CgIndex::Pcm, Fit(account, 10) + year + month + Fit(code, 2));
    if (e == 0) return {};
    const std::string r = Stored(CgFile::Pcm, e);
    return {true, KyNbCh::CVD(CgPlace::DEBITPCM.Of(r)), KyNbCh::CVD(CgPlace::CREDITPCM.Of(r))};
  }
  // The label texts chained to movement e.
  std::string Labels(std::int32_t e) {
    D().Lire(CgFile::Ecrit, e);
    return ListeLibEcr(D());
  }
  std::string AnomalyLog() {
    std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Stock(const std::string& date) { return DateService().DateTexteStock(date); }

  std::string dir_;
  std::shared_ptr<CgApp> app_;
  std::shared_ptr<CapturedAnomaly> presenter_;
  RecordFileService rf_;
};

}  // namespace ky::testing

// Company 01 with an exercise 2024 for the closing: titles and accounts (lettrable customers and
// a supplier, a bank, sales, VAT carried one by one), journals VT, AC, BQ and OD with a free
// column " 1" (VT also a centralised column " 2"), movements posted through the posting service
// with their lettering and partial-lettering dates, labels, pieces and due dates, and readers of
// the buffer, of the company's files and of the accounts' balances.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {

namespace fs = std::filesystem;

class ClosingTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    SystemFileService().EcrireEnt("01", "ESSAI", "N", "01/01/2024", "31/12/2024", "31/12/2023", "",
                                  "F", "1");
    ASSERT_TRUE(SystemFileService().ExisteEnt("01"));
  }
  void TearDown() override {
    SetEtapeClot({});
    PostingTest::TearDown();
  }

  // ---- Chart and journals --------------------------------------------------------------------
  // Titles 4, 41, 411, 40, 401, 44, 5, 6, 7; customers 41100001 and 41100002 and supplier
  // 40100001 lettrable; 44571000 carried movement by movement; 51200000, 60100000, 70600000.
  void Chart() {
    for (const char* t : {"4", "41", "411", "40", "401", "44", "5", "6", "7"}) Account(t, true);
    for (const char* a : {"41100001", "41100002", "40100001"}) NouveauCompte(D(), a, false, true);
    for (const char* a : {"44571000", "51200000", "60100000", "70600000"}) Account(a, false);
    SetDetail("44571000");
    for (const char* j : {"AC", "BQ", "OD", "VT"}) {
      Journal(j);
      Column(j, " 1", false);
    }
    Column("VT", " 2", true);
  }
  void SetDetail(const std::string& account) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(account, 10));
    D().Lire(CgFile::Pc, e);
    B().DETCLOT = "O";
    D().ModifieEnPlace(CgFile::Pc, e);
  }

  // ---- Movements -----------------------------------------------------------------------------
  struct M {
    std::string journal = {}, account = {}, date = {}, sense = {};
    double amount = 0;
    std::string let = {}, partial = {}, due = {}, piece1 = {}, piece2 = {};
    std::string labels = "[]";
    std::string col = " 1";
    bool next = false;      // a further movement of the entry posted last
    std::string code = {};  // analytic internal code
  };
  std::int32_t Put(const M& m) {
    Use(m.journal, m.col);
    VariablesMvt v;
    v.NOORDM = m.next ? order_ : "0";
    EXPECT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
    order_ = v.NOORDM;
    v.NCM = m.account;
    v.DATM = m.date;
    v.SENSM = m.sense;
    v.MTECRM = KyNbCh::MKD(m.amount);
    v.DATLETM = m.let;
    v.DATLETPM = m.partial;
    v.DATEVM = m.due;
    v.NOPM = m.piece1;
    v.ANOPM = m.piece2;
    v.LLIBM = m.labels;
    v.CODANAM = m.code;
    v.CODNATM = "FAC";
    v.DEVM = " ";
    v.MTDEVM = KyNbCh::MKD(0);
    std::int32_t e = 0;
    EnrEcr(D(), v, e);
    return e;
  }
  static std::string Libs(std::initializer_list<std::string> l) {
    BracketListService bl;
    std::string r = "[]";
    for (const std::string& x : l) bl.AdjQList(r, x);
    return r;
  }

  // A month of entries around the closing date 31/12/2024: sales (one on a centralised column),
  // a payment lettered before the end, a partial payment, a purchase paid and lettered in
  // January, an entry dated the closing day, the line an earlier closing gave, and entries of
  // January 2025.
  void Month() {
    Put({"OD", "41100001", "01/01/2024", "D", 10, "", "", "", "", "", Libs({"OD du 01/01/2024"})});
    Put({.journal = "OD",
         .account = "51200000",
         .date = "01/01/2024",
         .sense = "C",
         .amount = 10,
         .next = true});
    Put({"VT", "41100001", "05/12/2024", "D", 1200, "20/12/2024", "", "04/01/2025", "F1", "",
         Libs({"FACTURE DURAND", "Livraison 12", "Suite, [a] voir"})});
    Put({.journal = "VT",
         .account = "70600000",
         .date = "05/12/2024",
         .sense = "C",
         .amount = 1000,
         .next = true});
    Put({.journal = "VT",
         .account = "44571000",
         .date = "05/12/2024",
         .sense = "C",
         .amount = 200,
         .next = true});
    Put({"VT", "41100002", "10/12/2024", "D", 600, "", "22/12/2024", "", "F2", "",
         Libs({"FACTURE MARTIN"})});
    Put({.journal = "VT",
         .account = "70600000",
         .date = "10/12/2024",
         .sense = "C",
         .amount = 500,
         .next = true});
    Put({.journal = "VT",
         .account = "44571000",
         .date = "10/12/2024",
         .sense = "C",
         .amount = 100,
         .next = true});
    Put({"VT", "41100001", "15/12/2024", "D", 300, "", "", "", "F3"});
    Put({.journal = "VT",
         .account = "70600000",
         .date = "15/12/2024",
         .sense = "C",
         .amount = 300,
         .col = " 2",
         .next = true});
    Put({"AC", "60100000", "18/12/2024", "D", 400, "", "", "", "A1"});
    Put({"AC", "40100001", "18/12/2024", "C", 400, "10/01/2025", "", "", "A1", "", "[]", " 1",
         true});
    Put({"BQ", "51200000", "20/12/2024", "D", 1200, "", "", "", "", "", Libs({"REGLEMENT"})});
    Put({"BQ", "41100001", "20/12/2024", "C", 1200, "20/12/2024", "", "", "F1", "", "[]", " 1",
         true});
    Put({"BQ", "51200000", "22/12/2024", "D", 100});
    Put({"BQ", "41100002", "22/12/2024", "C", 100, "", "22/12/2024", "", "F2", "", "[]", " 1",
         true});
    Put({"OD", "60100000", "31/12/2024", "D", 50});
    Put({"OD", "51200000", "31/12/2024", "C", 50, "", "", "", "", "", "[]", " 1", true});
    Put({"BQ", "40100001", "10/01/2025", "D", 400, "10/01/2025", "", "", "A1"});
    Put({"BQ", "51200000", "10/01/2025", "C", 400, "", "", "", "", "", "[]", " 1", true});
    Put({"VT", "41100001", "05/01/2025", "D", 240, "", "", "", "F4", "", Libs({"FACTURE F4"})});
    Put({.journal = "VT",
         .account = "70600000",
         .date = "05/01/2025",
         .sense = "C",
         .amount = 240,
         .col = " 2",
         .next = true});
  }

  // ---- Reading back --------------------------------------------------------------------------
  static std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Tamp() const { return dir_ + "/01/01TampCG.Dat"; }
  // The lines of a buffer file, without their line ends.
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> r;
    const std::string all = ReadAll(path);
    for (std::size_t p = 0; p < all.size();) {
      const std::size_t e = all.find("\r\n", p);
      if (e == std::string::npos) break;
      r.push_back(all.substr(p, e - p));
      p = e + 2;
    }
    return r;
  }
  // The movement lines of the buffer, parsed, with their continuation labels joined.
  struct Line {
    TampLigne l;
    std::vector<std::string> more;
  };
  static std::vector<Line> Parsed(const std::string& path) {
    std::vector<Line> r;
    std::int32_t n = 0;
    for (const std::string& t : Lines(path)) {
      TampLigne l = LireLigneTamp(t, ++n);
      if (l.genre == TampGenre::Mouvement) r.push_back({l, {}});
      if (l.genre == TampGenre::Suite && !r.empty()) r.back().more.push_back(Trim(l.libelle));
    }
    return r;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Every file of a folder, by name, with its bytes.
  using Snapshot = std::map<std::string, std::string>;
  static Snapshot Snap(const std::string& folder) {
    Snapshot s;
    if (!fs::exists(folder)) return s;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.is_regular_file()) s[e.path().filename().string()] = ReadAll(e.path().string());
    }
    return s;
  }
  std::string Company() const { return dir_ + "/01"; }

  // Each ordinary account's balance in cents, from its kept totals (titles left out).
  std::map<std::string, std::int64_t> Balances() {
    std::map<std::string, std::int64_t> r;
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(D().NBa(CgIndex::Pc), k, e, st);
    while (st != 51) {
      const std::string p = Stored(CgFile::Pc, e);
      if (CgPlace::CPTIT.Of(p) == "N") {
        r[Trim(CgPlace::NCPC.Of(p))] = std::llround(KyNbCh::CVD(CgPlace::SOLDEPC.Of(p)) * 100);
      }
      ba.Suiv(D().NBa(CgIndex::Pc), k, e, st);
    }
    return r;
  }
  void LedgerAgrees() {
    EXPECT_EQ(VerifieEcritures(D(), false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
  }
  IntegResultat Integrate() {
    IntegSuivi none;
    UpdateNotices notices;
    return IntegreTamp(D(), Tamp(), {}, none);
  }
  // The dated folder beside the company that a closing made ("" when none).
  std::string Folder() const {
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.is_directory() && e.path().filename().string().rfind("01-Cloture-", 0) == 0) {
        return e.path().string();
      }
    }
    return {};
  }

  std::string order_ = "0";
};

}  // namespace ky::testing

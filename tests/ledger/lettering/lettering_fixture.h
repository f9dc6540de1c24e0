// Company 01 of the posting tests with letterable customer accounts 41100010 and 41100011 and a
// plain one 41100001; movements posted through the posting service, their lettering dates read
// back from the disk.
#pragma once

#include "ledger/consult/checks/checks.h"
#include "ledger/lettering/lettering.h"
#include "ledger/lettering/lettering_manual.h"
#include "ledger/posting/engine/posting_fixture.h"

namespace ky::testing {

class LetteringTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    Chart();
    NouveauCompte(D(), "41100010", false, true);
    NouveauCompte(D(), "41100011", false, true);
    Use("VT", " 1");
    TabLet().Vide();
  }
  void TearDown() override {
    TabLet().Vide();
    PostingTest::TearDown();
  }

  // Posts a movement, and its counterpart on 512 so that the ledger balances; returns the
  // movement's record number.
  std::int32_t P(const std::string& account, const std::string& date, const std::string& sense,
                 double amount, const std::string& piece = "", const std::string& let = "") {
    Mvt m{account, date, sense, amount};
    m.piece1 = piece;
    m.let = let;
    const std::int32_t e = Post(m);
    Post({"512", date, sense == "D" ? "C" : "D", amount});
    return e;
  }
  // Reads account into the Pc buffers.
  void Account(const std::string& account) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(account, 10));
    ASSERT_NE(e, 0) << account;
    D().Lire(CgFile::Pc, e);
  }
  // The lettering date (29:3) and the partial date (90:3) of movement e, as date texts.
  std::string Let(std::int32_t e) {
    return DateService().DateStockTexte(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, e)));
  }
  std::string Partial(std::int32_t e) {
    return DateService().DateStockTexte(CgPlace::DATLETPM.Of(Stored(CgFile::Ecrit, e)));
  }
  // Sets the dates of movement e directly in its record ("" for none).
  void SetDates(std::int32_t e, const std::string& let, const std::string& partial) {
    std::string r = Stored(CgFile::Ecrit, e);
    r.replace(CgPlace::DATLETM.at(), CgPlace::DATLETM.size(), Stock(let));
    r.replace(CgPlace::DATLETPM.at(), CgPlace::DATLETPM.size(), Stock(partial));
    rf_.EcrireFichier(D().NF(CgFile::Ecrit), e, r);
  }
  static std::int32_t Day(const std::string& date) { return DateService().DateTexteNo(date); }
  // The ledger checked from its movements: no stop, and no lettering complaint.
  void ExpectSound() {
    const CgCheckResult r = VerifieEcritures(D(), false);
    EXPECT_EQ(r.fault, "");
    for (const std::string& l : r.lines) ADD_FAILURE() << l;
  }
};

}  // namespace ky::testing

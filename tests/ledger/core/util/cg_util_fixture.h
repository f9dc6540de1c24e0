// A tiny chart of accounts written through the data layer, and a display that records what the
// chart procedures show and answers their lists and fields from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/util/cg_display.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// Chart's fields and the rows that tests expect both pass through here, so they have the same form
// when compared.
inline std::string Fit(const std::string& v, std::size_t w) {
  return KyNbCh::FCG(v, static_cast<int>(w));
}

// A test sets answer, typed and saved before it runs a procedure, then reads calls and rows. Each
// override records a text that starts with a fixed word, and tests match on these texts, so
// changing one changes what they find.
class RecordingDisplay : public CgDisplay {
 public:
  void EffaceEcran() override { calls.push_back("Efface"); }
  void AffPos(std::int32_t L, std::int32_t C) override {
    calls.push_back("Pos " + std::to_string(L) + "," + std::to_string(C));
  }
  void AffBloc(const std::string& coul, const std::string& liste, const std::string&, bool, bool,
               bool) override {
    calls.push_back("Bloc " + coul + " " + liste);
  }
  void AfficheCentre(std::int32_t L, const std::string& coul, const std::string& mes,
                     bool) override {
    calls.push_back("Centre " + std::to_string(L) + " " + coul + " " + mes);
  }
  // The rows are kept apart from the call text and replaced by the next list, so rows shows the
  // last list alone. The same answer is given to each list until the test changes it.
  std::int32_t ChoixList(const std::string& t, const std::string& entete,
                         const std::string& l) override {
    calls.push_back("Liste " + t + " " + entete);
    rows = l;
    return answer;
  }

  // The field: each call takes the next scripted (value, key); an empty script abandons.
  void Sai(const std::string& I, std::string& C, std::int16_t& TR) override {
    // Recorded before C is replaced, so the text shows what the field held on entry.
    calls.push_back("Sai " + I + " " + C);
    if (typed.empty()) {
      // C keeps its value when the script has run out; the zero key is what tells the caller.
      TR = 0;
      return;
    }
    C = typed.front().first;
    TR = typed.front().second;
    typed.pop_front();
  }
  void ConsDon(const std::string& I, const std::string& C) override {
    calls.push_back("ConsDon " + I + " " + C);
  }
  void MesSR(const std::string& I, const std::string& coul, const std::string& mes, bool,
             bool) override {
    calls.push_back("MesSR " + I + " " + coul + " " + mes);
  }
  void MemEcrSais() override { calls.push_back("MemEcrSais"); }
  void ResEcrSais() override { calls.push_back("ResEcrSais"); }
  // Gives back the account number prepared in saved, which is empty unless the test sets it. The
  // second argument is left as it was.
  void EntPC(std::string& num, std::string&, bool) override {
    calls.push_back("EntPC");
    num = saved;
  }
  void ConsCpt(std::string& n) override {
    // The number is recorded first because the caller's string is then emptied.
    calls.push_back("ConsCpt " + n);
    n.clear();
  }
  std::string Message(const std::string& g, const std::string& t, const std::string& m) override {
    calls.push_back("Message " + g + " " + t + " " + m);
    return "Ok";
  }
  // The calls whose text begins with `what`.
  int Count(const std::string& what) const {
    int n = 0;
    // The comparison is on the beginning of the text: "Mes" counts both MesSR and Message calls,
    // so a test must give enough of the text to tell them apart.
    for (const std::string& c : calls) n += c.compare(0, what.size(), what) == 0;
    return n;
  }

  std::vector<std::string> calls;
  std::string rows;
  std::int32_t answer = 0;
  // One pair is used up for each field asked, in order.
  std::deque<std::pair<std::string, std::int16_t>> typed;
  std::string saved;  // what the chart screen saves
};

// Writes the records of a small chart through a CgData, as the ledger's programs do.
class Chart {
 public:
  explicit Chart(CgData& d) : d_(d) {}

  // Like the other writers of this class, it blanks the file's buffer, fills in the fields that
  // matter and returns the record number given by Cree. Fields not named here keep what Blank put
  // there, not values from the record before.
  std::int32_t Account(const std::string& n, bool title, bool moved = false, double debit = 0,
                       double credit = 0) {
    d_.Blank(CgFile::Pc);
    d_.buf.NCPC = Fit(n, 10);
    d_.buf.NOMPC = Fit("COMPTE " + n, 40);
    d_.buf.CPTIT = title ? "O" : "N";
    d_.buf.MVTPC = moved ? "O" : "N";
    d_.buf.TOTDPC = KyNbCh::MKD(debit);
    d_.buf.TOTCPC = KyNbCh::MKD(credit);
    // The difference is rounded before it is packed: 0.30 - 0.10 is 0.19999999999999998 in binary,
    // and the balance must be 0.20.
    d_.buf.SOLDEPC = KyNbCh::MKD(KyNbCh::FA(debit - credit, 2));
    return d_.Cree(CgFile::Pc);
  }
  std::int32_t Monthly(const std::string& n, const std::string& month, int ana, double debit,
                       double credit) {
    d_.Blank(CgFile::Pcm);
    d_.buf.NCPCM = Fit(n, 10);
    // An ana of 0 is written as two blanks, not as a converted number.
    d_.buf.CAIPCM = ana == 0 ? "  " : KyNbCh::CNA(ana, 2);
    d_.buf.ANNEEPCM = "2026";
    // The month goes in as given, without Fit, so the caller supplies it in the form the field
    // needs.
    d_.buf.MOISPCM = month;
    d_.buf.DEBITPCM = KyNbCh::MKD(debit);
    d_.buf.CREDITPCM = KyNbCh::MKD(credit);
    return d_.Cree(CgFile::Pcm);
  }
  std::int32_t Budget(const std::string& n, int ana) {
    d_.Blank(CgFile::Budget);
    d_.buf.NCBUD = Fit(n, 10);
    d_.buf.CAIBUD = KyNbCh::CNA(ana, 2);
    return d_.Cree(CgFile::Budget);
  }
  std::int32_t Address(const std::string& n, const std::string& code,
                       const std::string& line1 = "1 RUE DES LILAS",
                       const std::string& line4 = "") {
    d_.Blank(CgFile::Adrpc);
    d_.buf.NCADR = Fit(n, 10);
    d_.buf.CODADR = Fit(code, 5);
    d_.buf.CADR1 = Fit(line1, 30);
    d_.buf.CADR4 = Fit(line4, 30);
    return d_.Cree(CgFile::Adrpc);
  }
  std::int32_t KeyLine(const std::string& n, const std::string& line) {
    d_.Blank(CgFile::Cleana);
    d_.buf.NCLES = Fit(n, 10);
    d_.buf.NOLIGCLE = line;
    return d_.Cree(CgFile::Cleana);
  }
  std::int32_t Comment(const std::string& n) {
    d_.Blank(CgFile::Compc);
    d_.buf.NCCOMPC = Fit(n, 10);
    d_.buf.TEXTECOMPC = Fit("A SURVEILLER", 960);
    return d_.Cree(CgFile::Compc);
  }
  // Apart from the account, the fields are constant: two calls for one account differ by their
  // record number alone.
  std::int32_t Movement(const std::string& n) {
    d_.Blank(CgFile::Ecrit);
    d_.buf.JALM = "O";
    d_.buf.CPTM = "O";
    d_.buf.CODJAM = Fit("AC", 6);
    d_.buf.NCM = Fit(n, 10);
    d_.buf.DATM = KyNbCh::CNA(46023, 3);
    d_.buf.ORDM = KyNbCh::CNA(1, 3);
    d_.buf.NOMVTM = KyNbCh::CNA(1, 2);
    d_.buf.SENSM = "D";
    d_.buf.MTM = KyNbCh::MKD(100);
    return d_.Cree(CgFile::Ecrit);
  }

 private:
  // Held by reference: the CgData must outlive the Chart.
  CgData& d_;
};

class CgUtilTest : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    Data().DeclareFichiersCg();
    // The test keeps its own pointer to the display it installs, so it can script the answers and
    // read the calls afterwards.
    display_ = std::make_shared<RecordingDisplay>();
    SetCgEcran(display_);
  }
  void TearDown() override {
    // The display is removed before the base fixture goes, so a later test does not find this one
    // still installed.
    SetCgEcran(nullptr);
    CgTest::TearDown();
  }

  // Reads the record from the file into a local string, so a test checks what was stored and not
  // what a buffer holds. Passing d reads through another CgData.
  std::string Stored(CgFile f, std::int32_t e, CgData* d = nullptr) {
    std::string t;
    rf_.LireFichier((d ? *d : Data()).NF(f), e, t);
    return t;
  }
  bool Deleted(CgFile f, std::int32_t e) { return Stored(f, e).compare(0, 5, "*SUP*") == 0; }
  // Every key of record e's stored text is in its index, for record e.
  bool Keyed(CgFile f, std::int32_t e, const std::string& record, CgData* d = nullptr) {
    for (CgIndex i : CgDesc(f).indexes) {
      for (const std::string& k : CgData::Keys(i, record)) {
        std::int32_t got = 0;
        std::int16_t status = 0;
        // Status 0 means the key was found. It must also lead to e: a key that finds another
        // record fails the check.
        KyBa().Lect((d ? *d : Data()).NBa(i), k, got, status);
        if (status != 0 || got != e) return false;
      }
    }
    return true;
  }
  // The record text must date from before the deletion, since the keys are worked out from it. A
  // key that another record still shares also makes this false.
  bool NoKey(CgFile f, const std::string& record) {
    for (CgIndex i : CgDesc(f).indexes) {
      for (const std::string& k : CgData::Keys(i, record)) {
        std::int32_t got = 0;
        std::int16_t status = 0;
        KyBa().Lect(Data().NBa(i), k, got, status);
        if (status == 0) return false;
      }
    }
    return true;
  }
  bool Live(CgFile f, std::int32_t e) {
    const std::string r = Stored(f, e);
    return r.compare(0, 5, "*SUP*") != 0 && Keyed(f, e, r);
  }
  // Take before with Stored ahead of the deletion; afterwards the file holds a text marked *SUP*.
  bool Gone(CgFile f, std::int32_t e, const std::string& before) {
    return Deleted(f, e) && NoKey(f, before);
  }

  std::shared_ptr<RecordingDisplay> display_;
};

class CgChartWithNames : public CgUtilTest {
 protected:
  // The data overlap on purpose: 401 is the root of 4011, DUPONT and DUPUIS share three letters,
  // 401 has two addresses, and 4011 has none.
  void SetUp() override {
    CgUtilTest::SetUp();
    Chart c(Data());
    Name(c.Account("401", false), "DUPONT");
    Name(c.Account("4011", false), "DURAND");
    Name(c.Account("411", false), "DUPUIS");
    c.Address("401", "A", "12 RUE HAUTE", "75012 PARIS DOUZIEME ARRONDT");
    c.Address("401", "B", "", "");
    c.Address("411", "A", "3 place du marche", "69001 LYON");
    c.Address("999", "A", "12 RUE HAUTE", "");  // an address without account
  }
  void Name(std::int32_t e, const std::string& name) {
    // The record is read first so that rewriting it in place changes these three fields and keeps
    // the others.
    Data().Lire(CgFile::Pc, e);
    Buf().NOMPC = Fit(name, 40);
    Buf().CPTLET = "O";
    Buf().SENSCPT = "C";
    Data().ModifieEnPlace(CgFile::Pc, e);
  }
  static std::string Row(const std::string& n, const std::string& name, const std::string& town) {
    // The columns after the town are constants, so the row suits accounts made as in SetUp,
    // neither title nor moved, and then passed through Name.
    return "[" + Fit(n, 10) + "," + Fit(name, 40) + "," + town + ",N,O,N, , , ,C]";
  }
};

}  // namespace ky::testing

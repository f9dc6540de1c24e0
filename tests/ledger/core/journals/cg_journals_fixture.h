// Company 01 on the in-memory screen with scripted keys (the chart fixture), with helpers that
// write journals, columns, natures, accounts and movements straight through the data layer, and
// read them back from the files.
#pragma once

#include <fstream>
#include <sstream>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/journals/cg_journals.h"
#include "platform/base/cp1252.h"

namespace ky::testing {

// Extends the chart fixture so that a journal test can set up its data without going through the
// entry screens. Each writer blanks a record, fills its fields at their fixed widths and hands it
// to Cree; Read takes the opposite path, from key to index to record. Both go through the single
// CgData of Data(), so every write or successful read replaces what its buffers held before. Trim
// takes the padding blanks off such fixed-width fields, and RunScreen clears the end-of-entry
// flags before it starts a screen.
inline std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class JournalsTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    auto ecran = std::make_shared<CgEcranSaisie>();
    // Account entry asked for by a journal screen runs the real EntPC; Data() is evaluated at the
    // call, not when the hook is set.
    ecran->entPC = [this](std::string& num, std::string& nom, bool retour) {
      EntPC(Data(), num, nom, retour, {});
    };
    SetCgEcran(ecran);
  }

  std::int32_t Journal(const std::string& code, const std::string& lordcol = "[]",
                       const std::string& jaltres = "O", const std::string& lnpinc = "[1]") {
    CgData& d = Data();
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit(code, 6);
    d.buf.NOMJA = Fit("JOURNAL " + code, 40);
    d.buf.VA = "O";
    d.buf.NBPIECES = "1";
    d.buf.LNPINC = Fit(lnpinc, 7);
    d.buf.LORDCOL = Fit(lordcol, 60);
    d.buf.NATDOCJA = "N";
    d.buf.JALTRES = jaltres;
    // One argument drives both JALTRES and DOUBLON, so a test cannot set them apart through this
    // helper.
    d.buf.DOUBLON = jaltres;
    return d.Cree(CgFile::Ja);
  }
  std::int32_t Column(const std::string& code, const std::string& col, bool libre,
                      const std::string& compte = "", const std::string& titre = "") {
    CgData& d = Data();
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit(code, 6);
    // Column numbers are right-aligned on two characters, "1" becoming " 1", so that 2 sorts
    // before 10. Jac must build its key the same way.
    d.buf.NOCOL = KyNbCh::FCD(col, 2);
    d.buf.COLIB = libre ? "O" : "N";
    d.buf.NOMCOLIB = Fit(titre, 30);
    d.buf.LBORNESJAC = Fit("[]", 40);
    d.buf.NCJAC = Fit(compte, 10);
    d.buf.COLCENT = "N";
    d.buf.SCOL = "L";
    d.buf.SOLD = d.buf.SEV = d.buf.LIBCOMPL = d.buf.COLAUTO = d.buf.COLETTRABLE = "N";
    return d.Cree(CgFile::Jac);
  }
  // A nature; its due-date rule (days, "FM", day, day of passing) none unless given.
  std::int32_t Nature(const std::string& code, const std::string& nom, const std::string& sens,
                      const std::string& nbj = "0", const std::string& mode = "",
                      const std::string& le = "0", const std::string& ja = "0") {
    CgData& d = Data();
    d.Blank(CgFile::DOCG);
    d.buf.CODOCG = Fit(code, 6);
    d.buf.NOMDOCG = Fit(nom, 30);
    d.buf.SENSDOCG = sens;
    d.buf.ECHDOCNBJ = Fit(nbj, 3);
    d.buf.ECHDOCMODE = Fit(mode, 2);
    d.buf.ECHDOCLE = Fit(le, 2);
    d.buf.ECHDOCJA = Fit(ja, 2);
    return d.Cree(CgFile::DOCG);
  }
  void Movement(const std::string& code, std::int32_t ordre, std::int32_t mvt) {
    CgData& d = Data();
    d.Blank(CgFile::Ecrit);
    d.buf.JALM = "O";
    d.buf.CPTM = "O";
    d.buf.CODJAM = Fit(code, 6);
    d.buf.NCM = Fit("411000", 10);
    // The account and the date are the same for all movements; only journal code, order number and
    // movement number tell them apart.
    d.buf.DATM = KyNbCh::CNA(45000, 3);
    d.buf.ORDM = KyNbCh::CNA(ordre, 3);
    d.buf.NOMVTM = KyNbCh::CNA(mvt, 2);
    d.buf.NOCOLM = " 1";
    d.buf.SENSM = "D";
    d.buf.MTM = KyNbCh::MKD(10);
    d.Cree(CgFile::Ecrit);
  }

  // The record of `file` under `key` in its primary index, read into the buffers.
  std::optional<CgBuffers> Read(CgFile file, CgIndex index, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(index), key, e, status);
    // A key that is not found gives nullopt before Lire, so the record buffers keep their earlier
    // contents.
    if (status != 0) return std::nullopt;
    Data().Lire(file, e);
    // The caller gets a copy of all the buffers, which later reads leave unchanged. Only the
    // fields of `file` come from the record just read.
    return Data().buf;
  }
  std::optional<CgBuffers> Ja(const std::string& code) {
    return Read(CgFile::Ja, CgIndex::Ja, Fit(code, 6));
  }
  std::optional<CgBuffers> Jac(const std::string& code, const std::string& col) {
    // The key is the six-wide code followed by the two-wide column: VT and 1 give "VT", four
    // blanks, then " 1".
    return Read(CgFile::Jac, CgIndex::Jac, Fit(code, 6) + KyNbCh::FCD(col, 2));
  }
  std::optional<CgBuffers> DocG(const std::string& code) {
    return Read(CgFile::DOCG, CgIndex::DOCG, Fit(code, 6));
  }

  std::string Anomalies() {
    // A file that cannot be opened yields an empty string, so a search in it simply finds nothing.
    std::ifstream in(SystemFileService().CheminAnomalies());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs a screen until the script runs out or the screen ends.
  template <class F>
  void RunScreen(F screen) {
    // Both flags may still be set by an earlier screen of the same test, and the next run must not
    // start as already ended.
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    screen();
  }
};

}  // namespace ky::testing

// The year-end and register programs on the in-memory screen: company 01 with its exercise, the
// message box noted, reports printed to the PDF pseudo-printer and read back as lines without
// blanks, and a posting helper. Builds on the chart screen fixture (scripted keys, Field, Dump).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/report/report_life.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "treebase/KyBa.h"

namespace ky::testing {

class YearEndScreen : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    DateService ds;
    kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "", ds.DateTexteNo("01/01/2024"),
                  ds.DateTexteNo("31/12/2024"), 0, "E", "");
  }
  void TearDown() override {
    report::ResetReports();
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    ChartScreenTest::TearDown();
  }

  // An ordinary account (or a title), named as given.
  void Compte(const std::string& n, const std::string& nom, bool titre = false) {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(n, 10);
    d.buf.NOMPC = Fit(nom, 40);
    d.buf.CPTIT = titre ? "O" : "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  // A journal with its plain columns " 1" and " 2".
  void Journal(const std::string& j) {
    CgData& d = Data();
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit(j, 6);
    d.buf.NOMJA = Fit("Journal " + j, 40);
    d.Cree(CgFile::Ja);
    for (const char* c : {" 1", " 2"}) {
      d.Blank(CgFile::Jac);
      d.buf.CODJAC = Fit(j, 6);
      d.buf.NOCOL = c;
      d.buf.COLIB = "O";
      d.buf.COLCENT = "N";
      d.Cree(CgFile::Jac);
    }
  }
  // One movement posted as a new entry of journal j, column " 1".
  std::int32_t Mouvement(const std::string& j, const std::string& compte, const std::string& date,
                         const std::string& sens, double montant, const std::string& echeance = "",
                         const std::string& lettrage = "", const std::string& libelles = "[M]") {
    CgData& d = Data();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), Fit(j, 6), d.NF(CgFile::Ja), trouve);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit(j, 6) + " 1", d.NF(CgFile::Jac), trouve);
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(d, v.NOORDM, v.NOMVTM);
    v.NCM = compte;
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(montant);
    v.DATEVM = echeance;
    v.DATLETM = lettrage;
    v.LLIBM = libelles;
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    return e;
  }

  // The account's record read into the Pc buffers; false when it is missing.
  bool Prend(const std::string& n) {
    bool trouve = false;
    KyBa().LectCle(Data().NBa(CgIndex::Pc), Fit(n, 10), Data().NF(CgFile::Pc), trouve);
    return trouve;
  }

  // The lines of the PDF documents of the company (the last one when `tous` is false), blanks
  // removed.
  std::vector<std::string> PdfLines(bool tous = false) {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".pdf") documents.push_back(e.path());
      }
    }
    std::sort(documents.begin(), documents.end());
    std::vector<std::string> lines;
    for (std::size_t i = tous ? 0 : (documents.empty() ? 0 : documents.size() - 1);
         i < documents.size(); ++i) {
      std::istringstream in(Utf8ToCp1252(PdfText(documents[i].string())));
      for (std::string line; std::getline(in, line);) {
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        if (!line.empty()) lines.push_back(line);
      }
    }
    return lines;
  }
  // The printer alone chosen on the print choice ("PDF (fichier)").
  void Imprimante() {
    scripted->Type("IE");
    scripted->Key(kEnter);
  }
  void Prepare() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
  }

  std::shared_ptr<NotedMessages> messages;
};

// The bytes of a file ("" when it does not exist).
inline std::string Octets(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ky::testing

// The register's company 01 (exercise 2007, natures MAT and BUR) with what the report tests
// share: the bounds of a period, the groups of a run, a run of the depreciation report printed
// to the PDF pseudo-printer with its recapitulations noted, and the interface buffer read back.
#pragma once

#include <fstream>
#include <iterator>

#include "assets/register/immo_register_fixture.h"
#include "assets/reports/immo_reports.h"
#include "assets/ui/immo_ui.h"
#include "ledger/buffer/cg_buffer.h"
#include "print/report/report_life.h"

namespace ky::testing {

class ReportTest : public RegisterTest {
 protected:
  // The bounds of the chosen exercise with the period [deb, fin] (empty: the exercise's own).
  BornesEdition Bornes(const std::string& deb = "", const std::string& fin = "") {
    BornesEdition b = BornesExercice(etat.exer, etat.exer.NoExer);
    if (!deb.empty()) {
      b.DATDEB = deb;
      b.ODATDEB = Day(deb);
    }
    if (!fin.empty()) {
      b.DATFIN = fin;
      b.ODATFIN = Day(fin);
    }
    return b;
  }
  ChiffresActif Figures(std::int32_t E, const BornesEdition& b, Section s) {
    Data().Lire(ImmoFile::Immo, E);
    return ChiffresPeriode(Data().buf, b, etat.exer, s);
  }

  struct Recap {
    int niveau;
    std::string titre;
    TotNiveau totaux;
  };
  // The depreciation report of every group, printed to PDF; the recapitulations noted.
  EtatTampon Report(const BornesEdition& b, std::vector<GroupeImmo> groupes = {},
                    bool tous = true) {
    if (tous) groupes = TriGroupes(Data(), b, true, etat.exer);
    recaps.clear();
    report::Imp().ModesDemandes = "[Imprimante]";
    return EditionAmortissements(Data(), etat.exer, etat.titres, etat.compta, b, groupes,
                                 {.NumPage = true, .PasChoixMode = true},
                                 [&](int n, const std::string& t, const TotNiveau& tot) {
                                   recaps.push_back({n, t, tot});
                                 });
  }
  // The lines of the last document printed, blanks removed.
  std::vector<std::string> LastPrinted() {
    auto docs = Printed();
    return docs.empty() ? std::vector<std::string>{} : docs.back();
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    for (const std::string& l : lines) {
      if (l.find(t) != std::string::npos) return true;
    }
    return false;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    int n = 0;
    for (const std::string& l : lines) n += l.find(t) != std::string::npos;
    return n;
  }

  std::string BufferPath() { return CheminTampCG(); }
  std::string BufferBytes() {
    std::ifstream in(BufferPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<TampLigne> BufferLines() {
    std::vector<TampLigne> out;
    LecteurTamp l;
    if (!l.Ouvre(BufferPath())) return out;
    TampLigne t;
    while (l.Suivante(t)) out.push_back(t);
    return out;
  }

  std::vector<Recap> recaps;
};

}  // namespace ky::testing

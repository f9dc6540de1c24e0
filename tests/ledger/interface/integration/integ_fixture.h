// Company 01 with the posting tests' chart (accounts under title accounts, journals VT and AC with
// a plain column " 1" and a centralised column " 2"), and buffers written line by line: movement
// lines with their zones at their places, continuation lines, the end line.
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
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"

namespace ky::testing {

// One line of a buffer.
struct L {
  std::string journal = "VT", date = "15/03/2024", col = " 1", account = "41100001";
  std::string name, nature, piece1, piece2, label = "Facture", sense = "D";
  std::string amount = "100.00";  // as written in the zone
  std::string ana, anaTitle, due, let, partial;
};

inline std::string Zone(std::string r, TampZone z, const std::string& t, bool right = false) {
  const TampPlace p = Place(z);
  std::string v = t.substr(0, static_cast<std::size_t>(p.width));
  if (right) v = std::string(static_cast<std::size_t>(p.width) - v.size(), ' ') + v;
  r.replace(static_cast<std::size_t>(p.pos - 1), v.size(), v);
  return r;
}

inline std::string Movement(const L& l) {
  std::string r(static_cast<std::size_t>(kTampLongDonnee), ' ');
  r = Zone(r, TampZone::Journal, l.journal);
  r = Zone(r, TampZone::Date, l.date);
  r = Zone(r, TampZone::Colonne, l.col, true);
  r = Zone(r, TampZone::Compte, l.account);
  r = Zone(r, TampZone::NomCompte, l.name);
  r = Zone(r, TampZone::Nature, l.nature);
  r = Zone(r, TampZone::Piece1, l.piece1);
  r = Zone(r, TampZone::Piece2, l.piece2);
  r = Zone(r, TampZone::Libelle, l.label);
  r = Zone(r, TampZone::Sens, l.sense);
  r = Zone(r, TampZone::Montant, l.amount, true);
  r = Zone(r, TampZone::Analytique, l.ana);
  r = Zone(r, TampZone::TitreAnalytique, l.anaTitle);
  r = Zone(r, TampZone::Echeance, l.due);
  r = Zone(r, TampZone::DateLettrage, l.let);
  r = Zone(r, TampZone::MarquePartiel, l.partial);
  return r;
}

// A movement line of the default journal, date and column on an account, in a sense, of an
// amount as written in the zone.
inline std::string Movement(const std::string& account, const std::string& sense,
                            const std::string& amount) {
  L l;
  l.account = account;
  l.sense = sense;
  l.amount = amount;
  return Movement(l);
}

inline std::string Continuation(const std::string& label) {
  std::string r(static_cast<std::size_t>(kTampLongDonnee), ' ');
  r = Zone(r, TampZone::Libelle, label);
  return Zone(r, TampZone::Sens, "L");
}

inline std::string EndLine() {
  return std::string(static_cast<std::size_t>(kTampLongDonnee), '\0');
}

// The dates every integration and import checks against the exercise 2025 closed up to
// 31/03/2025 (ExerciceClos2025): what it says of a line of that date, "" when it posts.
struct DateExercice {
  const char* date;
  const char* message;
};
inline constexpr char kHorsExercice2025[] =
    "Date Hors Exercice : Exercice du 01/01/2025 au 31/12/2025";
inline constexpr char kCloturee2025[] =
    "Date Cl\xF4tur\xE9"
    "e : Exercice du 01/01/2025 au 31/12/2025, Cl\xF4tur\xE9 au 31/03/2025";
inline constexpr DateExercice kDatesExercice[] = {
    {"15/06/2024", kHorsExercice2025},  // before its start
    {"31/12/2024", kHorsExercice2025},  // the day before
    {"15/06/2031", kHorsExercice2025},  // after its end
    {"01/01/2026", kHorsExercice2025},  // the day after
    {"15/02/2025", kCloturee2025},      // in its closed part
    {"31/03/2025", kCloturee2025},      // on its closing date
    {"01/04/2025", ""},                 // the first day open
    {"31/12/2025", ""},                 // its last day
};

class IntegTest : public PostingTest {
 protected:
  // Commits of a few entries, at the same places in every run (no bound of time), so that a test
  // stopped at its k-th write stops at the same step each time.
  void SetUp() override {
    PostingTest::SetUp();
    // No exercise taken, whatever an earlier test of the process took: the dates of a buffer are
    // then not checked against one. A test that checks them takes its own.
    KyDec().Entreprise("01", "", "", "", "", 0, 0, 0, "", "");
    SetPointsInteg({.lignes = 3, .millisecondes = 0});
    Chart();
  }
  void TearDown() override {
    SetPointsInteg({});
    PostingTest::TearDown();
  }

  // The buffer of company 01 (or `path`) made of these lines, each followed by CR LF.
  std::string Buffer(const std::vector<std::string>& lines, std::string path = "") {
    if (path.empty()) path = dir_ + "/01/01TampCG.Dat";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    return path;
  }
  static std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The exercise of company 01: 2025, closed up to 31/03/2025.
  static void ExerciceClos2025() {
    DateService ds;
    KyDec().Entreprise("01", "ESSAI", "01/01/2025", "31/12/2025", "31/03/2025",
                       ds.DateTexteNo("01/01/2025"), ds.DateTexteNo("31/12/2025"),
                       ds.DateTexteNo("31/03/2025"), "E", "");
  }

  IntegResultat Run(const std::string& path, IntegParams p = {}) {
    IntegSuivi none;
    return IntegreTamp(D(), path, p, none);
  }

  // Movements of the journal in key order (record numbers).
  std::vector<std::int32_t> Movements(const std::string& journal) {
    return WithPrefix(CgIndex::Ecrno, Fit(journal, 6));
  }
  struct Posted {
    std::string account, sense;
    double amount = 0;
    std::int64_t order = 0, mvt = 0;
    std::string col;
  };
  Posted Read(std::int32_t e) {
    const std::string r = Stored(CgFile::Ecrit, e);
    return {CgPlace::NCM.Of(r),
            CgPlace::SENSM.Of(r),
            KyNbCh::CVD(CgPlace::MTM.Of(r)),
            UnpackOrdMvt(CgPlace::ORDM.Of(r)),
            UnpackOrdMvt(CgPlace::NOMVTM.Of(r)),
            CgPlace::NOCOLM.Of(r)};
  }
  // The ledger's files of company 01 by name, the buffer apart: its data files, and with
  // `indexes` its index files too. The files are closed for the reading and declared again.
  std::map<std::string, std::string> DataFiles(bool indexes = false) {
    rf_.FermeTout();
    std::map<std::string, std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/01")) {
      const std::string name = e.path().filename().string();
      const bool kept = name.ends_with(".Dat") || (indexes && name.ends_with(".Dab"));
      if (kept && name.find("TampCG") == std::string::npos) r[name] = ReadAll(e.path().string());
    }
    D().DeclareFichiersCg();
    return r;
  }
  // The kept totals agree with the movements (full check and monthly check).
  void LedgerAgrees() {
    EXPECT_EQ(VerifieEcritures(D(), false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
  }
  static std::vector<std::string> Messages(const IntegVerification& v) {
    std::vector<std::string> r;
    for (const IntegErreur& e : v.erreurs) r.push_back(e.message);
    return r;
  }
};

}  // namespace ky::testing

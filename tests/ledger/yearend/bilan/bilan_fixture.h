// Company 01 for the balance sheet, without a screen: exercise 2024, a journal OD with one plain
// column, accounts made through the data layer, movements posted through the posting service,
// prior-year balances stored on the accounts, a parameter file written line by line, and the
// rubric file and anomaly log read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// One line of a parameter file, each value in its columns.
inline std::string LigneParam(const std::string& code, const std::string& libelle, char sens,
                              const std::string& bas, const std::string& haut, char filtre = ' ',
                              char detail = ' ', const std::string& titre = "") {
  std::string l = Fit(code, 10) + Fit(libelle, 52) + sens + Fit(bas, 10) + Fit(haut, 10) + filtre +
                  detail + titre;
  while (!l.empty() && l.back() == ' ') l.pop_back();
  return l;
}
// A continuation line: one more range.
inline std::string SuiteParam(const std::string& bas, const std::string& haut, char filtre = ' ',
                              char detail = ' ', const std::string& titre = "") {
  std::string l = std::string(63, ' ') + Fit(bas, 10) + Fit(haut, 10) + filtre + detail + titre;
  while (!l.empty() && l.back() == ' ') l.pop_back();
  return l;
}

// The source tree (tests run with KY_SOURCE_DIR set).
inline std::filesystem::path SourceDir() {
  const char* s = std::getenv("KY_SOURCE_DIR");
  return s != nullptr ? std::filesystem::path(s) : std::filesystem::path(".");
}

inline std::string Lire(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BilanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemFileState();
    co_ = std::make_unique<CgCompany>("ky_bilan");
    DateService ds;
    KyDec().Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/12/2023",
                       ds.DateTexteNo("01/01/2024"), ds.DateTexteNo("31/12/2024"),
                       ds.DateTexteNo("31/12/2023"), "", "");
    D().DeclareFichiersCg();
    NouveauJournal(D(), "OD");
    NouvelleColonne(D(), "OD", " 1", false);
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    co_.reset();
    ResetSystemFileState();
  }

  CgData& D() { return co_->d(); }
  std::filesystem::path Dir() const { return co_->dir; }

  void Compte(const std::string& n, bool titre = false) { NouveauCompte(D(), n, titre); }
  // A movement of journal OD; its record number.
  std::int32_t Poste(const std::string& compte, const std::string& date, const std::string& sens,
                     double montant) {
    EXPECT_TRUE(ChoisitColonne(D(), "OD", " 1"));
    VariablesMvt v;
    v.NOORDM = "0";
    EXPECT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
    v.NCM = compte;
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(montant);
    v.CODNATM = "OD";
    std::int32_t e = 0;
    EnrEcr(D(), v, e);
    return e;
  }
  // The record number of an account, 0 when missing (its record is then in the buffers).
  std::int32_t Numero(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(D().NBa(CgIndex::Pc), Fit(n, 10), e, st);
    if (st != 0) return 0;
    D().Lire(CgFile::Pc, e);
    return e;
  }
  // The account's prior-year balance, as stored.
  void An1(const std::string& n, const std::string& sens, double montant) {
    const std::int32_t e = Numero(n);
    ASSERT_NE(e, 0) << n;
    D().buf.SENSAN1 = sens;
    D().buf.SOLDEAN1 = KyNbCh::MKD(montant);
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  // The parameter file TEST.DAT of the data folder, named in the parameter buffer.
  void Parametres(const std::vector<std::string>& lignes, const std::string& nom = "TEST.DAT") {
    std::ofstream out(Dir() / nom, std::ios::binary);
    for (const std::string& l : lignes) out << l << "\r\n";
    nomParametres_ = nom;
    D().buf.FICPARBIL = Fit(nom, 12);
  }
  ParametresBilan Lus() {
    D().buf.FICPARBIL = Fit(nomParametres_, 12);
    std::string chemin, message;
    EXPECT_TRUE(CheminParametresBilan(D().buf.FICPARBIL, chemin, message)) << message;
    return LitFichierParametresBilan(chemin);
  }

  // Computes and writes Rubil for 2024, as the program does once its listing is printed.
  std::vector<LigneCalculRub> Calcule(const std::string& DATD = "01/01/2024",
                                      const std::string& DATF = "31/12/2024") {
    struct Lignes : SuiviCalculRub {
      bool Ligne(const LigneCalculRub& l) override {
        v.push_back(l);
        return true;
      }
      std::vector<LigneCalculRub> v;
    } suivi;
    std::vector<EnrRubil> enr;
    EXPECT_TRUE(CalculeRubriques(D(), Lus(), DATD, DATF, suivi, enr));
    RubriquesDerivees(enr);
    EcritRubil(D(), enr, DATD, DATF);
    return suivi.v;
  }

  // Rubil in key order: "code|sub-key|title|amount|prior-year amount", fields trimmed.
  std::vector<std::string> Rubriques() {
    std::vector<std::string> r;
    KyBa ba;
    std::string cle;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(D().NBa(CgIndex::Rubil), cle, e, st);
    while (st == 0) {
      D().Lire(CgFile::Rubil, e);
      const CgBuffers& b = D().buf;
      auto t = [](const std::string& s) { return std::string(KyNbCh::FRD(s)); };
      r.push_back(t(b.CODRUB) + "|" + t(b.CLE2RUB) + "|" + t(b.INTRUB) + "|" + t(b.MTRUB) + "|" +
                  t(b.MTAN1RUB));
      ba.Suiv(D().NBa(CgIndex::Rubil), cle, e, st);
    }
    return r;
  }
  // The rubric records of one code.
  std::vector<std::string> Rubriques(const std::string& code) {
    std::vector<std::string> r;
    for (const std::string& l : Rubriques()) {
      if (l.compare(0, code.size() + 1, code + "|") == 0) r.push_back(l);
    }
    return r;
  }

  // The live records of a data file as they are on the disk, sorted (what a rebuild of its
  // indexes starts from).
  std::vector<std::string> Vivants(const std::string& fichier, std::size_t longueur,
                                   std::size_t utile) {
    const std::string t = Lire(Dir() / "01" / ("01" + fichier + ".Dat"));
    std::vector<std::string> v;
    for (std::size_t at = 0; at + longueur <= t.size(); at += longueur) {
      if (t.compare(at, 5, "*SUP*") != 0) v.push_back(t.substr(at, utile));
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // The anomaly log, and the number of its lines holding `texte`.
  static std::string Anomalies() { return Lire(SystemFileService().CheminAnomalies()); }
  static int Occurrences(const std::string& log, const std::string& texte) {
    int n = 0;
    for (std::size_t at = log.find(texte); at != std::string::npos; at = log.find(texte, at + 1))
      ++n;
    return n;
  }

  std::unique_ptr<CgCompany> co_;
  std::string nomParametres_ = "TEST.DAT";
};

}  // namespace ky::testing

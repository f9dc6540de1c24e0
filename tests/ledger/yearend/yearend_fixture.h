// A small ledger for the year-end programs' tests: company 01 in a temporary directory with its
// exercise, accounts and journals made through the data layer, and entries posted through the
// posting service as the journal entry posts them. No screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// One movement of an entry as a test writes it.
struct Ligne {
  Ligne(std::string compte_, std::string date_, std::string sens_, double montant_,
        std::string libelles_ = "[]", std::string piece1_ = "", std::string piece2_ = "",
        std::string lettrage_ = "", std::string lettragePartiel_ = "", std::string echeance_ = "")
      : compte(std::move(compte_)),
        date(std::move(date_)),
        sens(std::move(sens_)),
        montant(montant_),
        libelles(std::move(libelles_)),
        piece1(std::move(piece1_)),
        piece2(std::move(piece2_)),
        lettrage(std::move(lettrage_)),
        lettragePartiel(std::move(lettragePartiel_)),
        echeance(std::move(echeance_)) {}
  std::string compte, date, sens;
  double montant = 0;
  std::string libelles;  // bracket list
  std::string piece1, piece2, lettrage, lettragePartiel, echeance;
  std::string colonne = " 1";
};

class YearEndLedger {
 public:
  explicit YearEndLedger(const std::string& prefix, const std::string& debut = "01/01/2024",
                         const std::string& fin = "31/12/2024")
      : company_(prefix) {
    ResetSystemFileState();
    Exercice(debut, fin);
    d().DeclareFichiersCg();
  }
  ~YearEndLedger() { ResetSystemFileState(); }
  YearEndLedger(const YearEndLedger&) = delete;
  YearEndLedger& operator=(const YearEndLedger&) = delete;

  CgData& d() { return company_.d(); }
  std::filesystem::path Dir() const { return company_.dir; }
  std::filesystem::path Company() const { return std::filesystem::path(company_.dir) / "01"; }

  // The exercise of the company in the shared context.
  void Exercice(const std::string& debut, const std::string& fin) {
    DateService ds;
    KyDec().Entreprise("01", "ESSAI", debut, fin, "", ds.DateTexteNo(debut), ds.DateTexteNo(fin), 0,
                       "E", "");
  }

  // An account named `nom` ("Compte <number>" when empty).
  void Compte(const std::string& numero, const std::string& nom = "", bool titre = false,
              bool lettrable = false) {
    NouveauCompte(d(), numero, titre, lettrable);
    if (nom.empty()) return;
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d().NBa(CgIndex::Pc), Fit(numero, 10), e, st);
    d().Lire(CgFile::Pc, e);
    d().buf.NOMPC = Fit(nom, 40);
    d().ModifieEnPlace(CgFile::Pc, e);
  }
  // A journal with its free columns " 1" and " 2", the second centralised when asked.
  void Journal(const std::string& code, const std::string& nom = "",
               bool deuxiemeCentralisee = false) {
    NouveauJournal(d(), code);
    if (!nom.empty()) {
      std::int32_t e = 0;
      std::int16_t st = 0;
      KyBa().Lect(d().NBa(CgIndex::Ja), Fit(code, 6), e, st);
      d().Lire(CgFile::Ja, e);
      d().buf.NOMJA = Fit(nom, 40);
      d().ModifieEnPlace(CgFile::Ja, e);
    }
    NouvelleColonne(d(), code, " 1", false);
    NouvelleColonne(d(), code, " 2", deuxiemeCentralisee);
  }

  // One entry of `journal`: its lines posted in order, numbered by the journal (or as `ordre`
  // and from `mvt` when given). Returns the order number.
  std::string Ecriture(const std::string& journal, const std::vector<Ligne>& lignes,
                       const std::string& ordre = "", int mvt = 1) {
    UpdateNotices notices;
    std::string no = ordre.empty() ? "0" : ordre;
    for (const Ligne& l : lignes) {
      EXPECT_TRUE(ChoisitColonne(d(), journal, l.colonne)) << journal << l.colonne;
      VariablesMvt v;
      v.NOORDM = no;
      if (ordre.empty()) {
        EXPECT_TRUE(CalOrdEcr(d(), v.NOORDM, v.NOMVTM));
      } else {
        v.NOMVTM = std::to_string(mvt++);
      }
      no = v.NOORDM;
      v.NCM = l.compte;
      v.DATM = l.date;
      v.SENSM = l.sens;
      v.MTECRM = KyNbCh::MKD(l.montant);
      v.LLIBM = l.libelles;
      v.NOPM = l.piece1;
      v.ANOPM = l.piece2;
      v.DATLETM = l.lettrage;
      v.DATLETPM = l.lettragePartiel;
      v.DATEVM = l.echeance;
      v.CODNATM = "FAC";
      std::int32_t e = 0;
      EnrEcr(d(), v, e);
    }
    return no;
  }

  // The kept debit and credit totals of the ordinary accounts, in cents.
  std::pair<std::int64_t, std::int64_t> TotauxComptes() {
    std::int64_t debit = 0, credit = 0;
    RecordFileService rf;
    const std::int16_t pc = d().NF(CgFile::Pc);
    for (std::int32_t e = 1; e <= rf.NbEnr(pc); ++e) {
      std::string r;
      rf.LireFichier(pc, e, r);
      if (r.compare(0, 5, "*SUP*") == 0 || r[CgPlace::CPTIT.at()] != 'N') continue;
      debit += std::llround(KyNbCh::CVD(CgPlace::TOTDPC.In(r)) * 100);
      credit += std::llround(KyNbCh::CVD(CgPlace::TOTCPC.In(r)) * 100);
    }
    return {debit, credit};
  }

  // The anomaly log of the run.
  static std::string Anomalies() {
    std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  CgCompany company_;
};

// The bytes of a file ("" when it does not exist).
inline std::string Octets(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of a text (CR LF ends), and the TAB-separated cells of a line.
inline std::vector<std::string> Lignes(const std::string& texte) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < texte.size()) {
    const std::size_t end = texte.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(texte.substr(at));
      break;
    }
    out.push_back(texte.substr(at, end - at));
    at = end + 2;
  }
  return out;
}
inline std::vector<std::string> Cellules(const std::string& ligne, char sep = '\t') {
  std::vector<std::string> out(1);
  for (char c : ligne) {
    if (c == sep) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace ky::testing

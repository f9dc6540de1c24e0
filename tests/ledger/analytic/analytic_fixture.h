// Company "01" with its ledger files declared, and analytic codes, links, movements and budgets
// written straight through the data layer, so that the analytic services can be checked on
// trees of any shape, damaged ones included.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// An internal code from its two byte values.
inline std::string CI(int a, int b) {
  return std::string{static_cast<char>(a), static_cast<char>(b)};
}

inline std::string Pad(const std::string& v, std::size_t w) {
  std::string s = v.substr(0, w);
  s.resize(w, ' ');
  return s;
}

// The data layer of a company and the writes the tests build their files with.
class AnalyticFiles {
 public:
  explicit AnalyticFiles(CgData& d) : d_(d) {}

  // A code record with its two keys; returns its record number.
  std::int32_t Code(const std::string& code, const std::string& interne,
                    const std::string& careg = "N", const std::string& cam = "O",
                    const std::string& label = "") {
    d_.buf.CACG = Pad(code, 30);
    d_.buf.NACG = Pad(label.empty() ? "LIBELLE " + code : label, 40);
    d_.buf.CAICG = interne;
    d_.buf.CAREG = careg;
    d_.buf.CAM = cam;
    return d_.Cree(CgFile::Anal);
  }
  // The link "member `membre` of the regrouping of internal code `parent`".
  void Lien(const std::string& parent, const std::string& membre) {
    d_.buf.CAIREG = parent;
    d_.buf.CACGMEMB = Pad(membre, 30);
    d_.Cree(CgFile::Anar);
  }
  // A counting movement carrying the internal code, as its keys in the two movement indexes.
  void Mouvement(const std::string& interne) {
    const std::string date("\x00\x01\x02", 3), ordre("\x00\x00\x01", 3), mvt("\x00\x01", 2);
    KyBa().InsS(d_.NBa(CgIndex::Ecrca), "O" + interne + Pad("411", 10) + date + ordre + mvt, 1);
    KyBa().InsS(d_.NBa(CgIndex::Ecrana), "O" + interne + date, 1);
  }
  void Budget(const std::string& compte, const std::string& interne) {
    d_.buf.NCBUD = Pad(compte, 10);
    d_.buf.CAIBUD = interne;
    d_.buf.MBA = Pad("100", 15);
    d_.buf.LMOISBUD = Pad("[]", 200);
    d_.Cree(CgFile::Budget);
  }
  // A line of the distribution key `code` as stored (line number `no`, "001").
  std::int32_t LigneCle(const std::string& code, const std::string& no, const std::string& interne,
                        const std::string& sens, const std::string& pct,
                        const std::string& implicite = "D") {
    d_.Blank(CgFile::Cleana);
    d_.buf.NCLES = Pad(code, 10);
    d_.buf.NOLIGCLE = no;
    d_.buf.CAICLE = interne;
    d_.buf.SENSLIGCLE = sens;
    d_.buf.PCTCLE = Pad(pct, 10);
    d_.buf.SensRep = implicite;
    return d_.Cree(CgFile::Cleana);
  }
  // The stored lines of every key, in key order, each as the bytes of its fields.
  std::vector<std::string> LignesCle() {
    std::vector<std::string> out;
    RecordFileService rf;
    std::string l;
    KyBa().ListeHomonymeCle(d_.NBa(CgIndex::Cleana), "", l, false);
    BracketListService listes;
    while (listes.NbListe(l) > 0) {
      std::string rec;
      rf.LireFichier(d_.NF(CgFile::Cleana), std::stoi(listes.PreList(l)), rec);
      out.push_back(layout::Through(CgPlace::NCLES, CgPlace::SensRep).Of(rec));
    }
    return out;
  }
  // The keys of index `i`, each key of `width` bytes taken as written (record numbers aside).
  std::vector<std::string> Cles(CgIndex i) {
    std::vector<std::string> out;
    KyBa ba;
    std::string cle;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(d_.NBa(i), cle, e, st);
    while (st == 0) {
      out.push_back(cle);
      ba.Suiv(d_.NBa(i), cle, e, st);
    }
    return out;
  }

 private:
  CgData& d_;
};

// The anomaly log's text.
inline std::string AnomaliesNotees() {
  std::ifstream in(SystemFileService().CheminAnomalies());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The elements of a bracket list.
inline std::vector<std::string> Elements(std::string l) {
  BracketListService listes;
  std::vector<std::string> out;
  while (listes.NbListe(l) > 0) out.push_back(listes.PreList(l));
  return out;
}

}  // namespace ky::testing

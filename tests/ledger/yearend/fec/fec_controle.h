// What the administration's checker asks of each entry of a tax-audit entries file: 18 cells a
// line, and the lines of one EcritureNum balanced and sharing one journal, one date, one piece
// (not empty) and one piece date.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ky::testing {

// The cells of each line of a file written with CR LF ends and TABs, the header first.
inline std::vector<std::vector<std::string>> CellulesFec(const std::string& texte) {
  std::vector<std::vector<std::string>> lignes;
  for (std::size_t at = 0; at < texte.size();) {
    std::size_t fin = texte.find("\r\n", at);
    if (fin == std::string::npos) fin = texte.size();
    std::vector<std::string> cellules(1);
    for (std::size_t i = at; i < fin; ++i) {
      if (texte[i] == '\t') {
        cellules.emplace_back();
      } else {
        cellules.back() += texte[i];
      }
    }
    lignes.push_back(std::move(cellules));
    at = fin + 2;
  }
  return lignes;
}

// An amount of the file ("1234,50") in cents.
inline std::int64_t CentimesFec(const std::string& m) {
  const std::size_t v = m.find(',');
  return std::stoll(m.substr(0, v)) * 100 + std::stoll(m.substr(v + 1));
}

// The faults the checker finds, "" when none.
inline std::string FautesDuControle(const std::vector<std::vector<std::string>>& lignes) {
  struct Ecriture {
    std::int64_t solde = 0;
    std::set<std::string> journaux, dates, pieces, datesPiece;
  };
  std::map<std::string, Ecriture> ecritures;
  for (const auto& c : lignes) {
    if (c.size() != 18) return "a line of " + std::to_string(c.size()) + " cells";
    if (c[0] == "JournalCode") continue;
    Ecriture& e = ecritures[c[2]];
    e.solde += CentimesFec(c[11]) - CentimesFec(c[12]);
    e.journaux.insert(c[0]);
    e.dates.insert(c[3]);
    e.pieces.insert(c[8]);
    e.datesPiece.insert(c[9]);
  }
  std::string fautes;
  for (const auto& [numero, e] : ecritures) {
    if (e.solde != 0) fautes += numero + " unbalanced; ";
    if (e.journaux.size() != 1) fautes += numero + " several journals; ";
    if (e.dates.size() != 1) fautes += numero + " several dates; ";
    if (e.pieces.size() != 1 || e.pieces.begin()->empty()) fautes += numero + " pieces; ";
    if (e.datesPiece.size() != 1) fautes += numero + " piece dates; ";
  }
  return fautes;
}

}  // namespace ky::testing

// Fee calls: the movements that invoice an account's service tariffs with their VAT, computed
// from the account's tariff list, the tariffs and the VAT codes, without any screen. Each
// tariff gives a customer line (column " 1") and a revenue line (column " 3") for its amount
// excluding VAT; each VAT code met gives a VAT line (column " 2") and a customer line for the
// VAT on the sum of its bases. Worked example: one tariff of 120.00 VAT included at 20 % gives
//
//   " 1" customer  D 100.00   [DUPONT SA Cotisation annuelle TVA 20%]
//   " 3" revenue   C 100.00   (same labels)
//   " 2" VAT       C  20.00   [DUPONT SA Base TVA 100.00 Taux 20%]
//   " 1" customer  D  20.00   (same labels)
//
// A tariff that is not on file, or whose VAT code is not on file, is left out whole with an
// anomaly: its amount never takes another code's rate or account.
#pragma once

#include <string>
#include <vector>

namespace ky {

class CgData;

// One movement line of a fee call, as the interface buffer takes it.
struct LigneCot {
  std::string C;      // column: " 1" customer, " 2" VAT, " 3" revenue
  std::string N, NC;  // account and its name
  std::string S;      // "D" or "C"
  double M = 0;       // amount, positive, 2 decimals
  std::string A, NA;  // analytic code and name (revenue lines only)
  std::string LL;     // label lines, a bracket list of texts of at most 40 characters
};

struct AppelCompte {
  std::vector<LigneCot> lignes;
  // The anomalies recorded (tag "CALCOT"): "<code> Inconnu dans TARIF.DAT",
  // "<code> Inconnu dans TVA.DAT".
  std::vector<std::string> anomalies;
};

// Label elements packed into lines of at most 40 characters: an element goes on the current
// line while the line, the element and a blank fit, otherwise it starts the next line.
std::string PaqueteLibellesCot(const std::vector<std::string>& elements);

// The call of the account in the Pc buffers for the tariff codes of list LISTAR, in order.
// Reads Tarif, Tva and Anal; records each anomaly (tag "CALCOT") as it meets it.
AppelCompte CalCotCompte(CgData& d, const std::string& LISTAR);

}  // namespace ky

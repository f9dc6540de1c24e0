// Charges and products of analytic codes over a period, read from the monthly totals of the
// exercise (file Pcm), never from the movements: the figures of the analytic results and of the
// budget compared with them.
//
// A monthly total counts when its debit and credit are not both zero at 2 decimals, its account
// is in the chart and is not a title account (a title's totals repeat those of its accounts),
// the first day of its month lies in the period, and its account number begins with "6" (a
// charge: debit - credit) or "7" (a product: credit - debit). A total whose account is missing
// from the chart does not count and is recorded as a non-fatal anomaly "<account> Inconnu "
// under the caller's tag, once per total.
//
// The figures of a code cover the code and every code below it in the regrouping tree, each
// once; those of an internal code alone cover that code's own totals. Every addition is rounded
// to the cent.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ky {

class CgData;

struct MontantsAna {
  double CH = 0;        // charges
  double PR = 0;        // products
  bool compte = false;  // at least one monthly total counted
  // CH - PR rounded to the cent: above zero a charge balance, below a product balance.
  double Solde() const;
};

class ResultatsAna {
 public:
  // Reads the monthly totals once (the chart as needed); NoDebPer and NoFinPer are the day
  // numbers of the first and last day of the period, both included.
  ResultatsAna(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer,
               const std::string& tagAnomalie = "RESANA");

  // The figures of one internal code (2 bytes) alone; nothing counted for an unknown code.
  MontantsAna Interne(const std::string& interne) const;

  // The figures of the code of Anal record `numero` and of every code it regroups, each once.
  // `internes`, when given, receives the internal codes of that expansion in its order (the
  // code first). The Anal buffers hold another code afterwards: the caller reads its code again.
  MontantsAna Code(std::int32_t numero, std::vector<std::string>* internes = nullptr);

  // The same from the code text (blank-filled or not); nothing counted for an unknown code.
  MontantsAna Code(const std::string& code, std::vector<std::string>* internes = nullptr);

 private:
  CgData& d_;
  std::unordered_map<std::string, MontantsAna> parInterne_;
};

}  // namespace ky

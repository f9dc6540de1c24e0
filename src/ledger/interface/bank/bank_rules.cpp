// The bank's keyword rules applied to the label lines of an operation, the long digit runs
// removed from labels, the date found inside a label, the date columns of a statement and the
// VAT included in an operation.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/interface/bank/bank.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

bool Chiffre(char c) { return c >= '0' && c <= '9'; }

// An empty text gives false, so a caller that gets true can cut the text into digits without
// testing its length first.
bool QueDesChiffres(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), Chiffre);
}

// Cents x rate / (10000 + rate), the rate in hundredths of a percent, halves upwards.
std::int64_t TvaIncluse(std::int64_t ttc, std::int64_t taux) {
  // With 12000 cents at a rate of 2000 the divisor is 12000, and 12000 x 2000 / 12000 gives 2000
  // cents of VAT included.
  const std::int64_t den = 10000 + taux;
  if (den <= 0) return 0;
  // The product is made on 128 bits, as two 64-bit factors can exceed 64 bits before the division
  // brings the value down again.
  const __int128 num = static_cast<__int128>(ttc) * taux;
  __int128 q = num / den, r = num % den;
  // C++ division cuts towards zero, so a negative amount leaves a negative remainder. This step
  // moves it into 0 to den - 1 before the halves are judged: -3 cents at 2000 gives q 0, r -6000,
  // then q -1, r 6000, and the half brings q back to 0.
  if (r < 0) r += den, q -= 1;
  if (2 * r >= den) q += 1;
  return static_cast<std::int64_t>(q);
}

}  // namespace

// Copies the text around each digit run, keeping runs of up to 7 digits and dropping longer ones:
// "CB 12345678 PARIS" keeps both words with two blanks between them. The scan stops once the rest
// holds at most one non-blank character, and that rest is not copied.
std::string& SupChiffresLongs(std::string& S) {
  std::string out;
  std::string_view reste = S;
  for (;;) {
    if (Trim(reste).size() <= 1) break;
    const auto premier = std::find_if(reste.begin(), reste.end(), Chiffre);
    const std::size_t a = static_cast<std::size_t>(premier - reste.begin());
    out.append(reste.substr(0, a));
    if (a == reste.size()) break;
    std::size_t b = a;
    while (b < reste.size() && Chiffre(reste[b])) ++b;
    if (b - a <= 7) out.append(reste.substr(a, b - a));
    reste.remove_prefix(b);
  }
  // S is replaced only here because reste is a view on its characters during the whole loop.
  S = std::move(out);
  return S;
}

void MotsClesLibelle(const BanqueContexte& c, std::vector<std::string>& Lib, std::string& Doc,
                     std::string& NoCompte, std::string& NomCompte, bool Nettoyer) {
  for (std::string& l : Lib) l = KyNbCh::SupEspRedondant(l);
  bool regleAppliquee = false;
  // Rules run in their order, each over every label line, so a later rule searches the text an
  // earlier one has rewritten. Doc and NoCompte are filled only while blank: the first rule that
  // supplies one wins, and a value received from the caller is kept.
  for (const RegleBQ& r : c.regles) {
    for (std::string& T : Lib) {
      if (T.empty()) continue;
      const std::size_t p = T.find(r.MotsEIB);
      if (p == std::string::npos) continue;
      // The line is rebuilt from the text before the keyword, then the keyword and what follows
      // unless the rule drops them. For "VIR LOYER MARS" and the keyword "LOYER", dropping only
      // what follows gives "VIR LOYER"; dropping both gives "VIR".
      std::string t = T.substr(0, p);
      if (!r.SupMotsEIB) t += r.MotsEIB;
      if (!r.SupSuiteMotsEIB) t += T.substr(p + r.MotsEIB.size());
      T = Trim(t);
      if (!r.LibSubEIB.empty()) T = r.LibSubEIB;
      if (!r.CNatDocEIB.empty() && Trim(Doc).empty()) Doc = r.CNatDocEIB;
      if (!r.NCEIB.empty() && Trim(NoCompte).empty()) NoCompte = r.NCEIB;
      regleAppliquee = true;
    }
  }
  // Once a rule has matched, the name is looked up again from the account, even when the rule did
  // not change that account. Without an account or a lookup function it stays blank.
  if (regleAppliquee) {
    NomCompte.clear();
    if (!Trim(NoCompte).empty() && c.compte) NomCompte = TrimEnd(c.compte(Trim(NoCompte)).nom);
  }
  if (Nettoyer) {
    std::vector<std::string> propres;
    for (std::string l : Lib) {
      // The digits are removed from a copy, and a line left blank is not kept, so Lib can come out
      // shorter or even empty.
      if (!Trim(SupChiffresLongs(l)).empty()) propres.push_back(std::move(l));
    }
    Lib = std::move(propres);
  }
}

bool CalculTvaBQ(const BanqueContexte& c, const std::string& NoCompte, const CompteBQ& cpt,
                 std::int64_t ttc, std::int64_t& tva, std::string& cptTva) {
  const std::string compte = Trim(NoCompte);
  // -1 stands for "no rate": a VAT code other than "TN" or "TR" keeps it and ends in the refusal
  // below, while a rate of 0 is accepted and gives a VAT of 0.
  std::int64_t taux = -1;
  if (cpt.codeTva == "TN") taux = c.banque.TNBQ;
  if (cpt.codeTva == "TR") taux = c.banque.TRBQ;
  if (compte.empty() || !c.banque.CalTvaBQ || !cpt.trouve || taux < 0) {
    tva = 0;
    cptTva.clear();
    return false;
  }
  if (compte[0] == '7') {
    cptTva = "445710";
  } else {
    // The threshold is in cents and includes the VAT: 600.00 takes the first account, 599.99 the
    // second.
    cptTva = ttc >= 60000 ? c.banque.NCTvaImmoBQ : c.banque.NCTvaBSBQ;
  }
  tva = TvaIncluse(ttc, taux);
  return true;
}

// Yields DD/MM/YYYY, or the text exactly as received when its form is not recognised. Only the
// form is judged, not the calendar, so a caller that needs a real date has to check the result.
std::string FormDateBQ(std::string_view D) {
  const std::string d = Trim(D);
  std::string jour, mois, annee;
  if (QueDesChiffres(d) && (d.size() == 6 || d.size() == 8)) {
    jour = d.substr(0, 2), mois = d.substr(2, 2), annee = d.substr(4);
  } else {
    // Three parts separated by "/", "." or "-": day, month, year; or year, month, day.
    std::vector<std::string> parts(1);
    for (char ch : d) {
      if (ch == '/' || ch == '.' || ch == '-') {
        parts.emplace_back();
      } else {
        parts.back() += ch;
      }
    }
    if (parts.size() != 3) return std::string(D);
    for (const std::string& p : parts) {
      // An empty part fails here too, so "5//24" comes back unchanged, whereas "5/3/24" goes on to
      // become "05/03/2024".
      if (!QueDesChiffres(p)) return std::string(D);
    }
    if (parts[0].size() == 4) {
      annee = parts[0], mois = parts[1], jour = parts[2];
    } else {
      jour = parts[0], mois = parts[1], annee = parts[2];
    }
    if (jour.size() > 2 || mois.size() > 2) return std::string(D);
    if (jour.size() == 1) jour = "0" + jour;
    if (mois.size() == 1) mois = "0" + mois;
  }
  if (annee.size() == 2) annee = "20" + annee;  // statements are of this century
  if (annee.size() != 4) return std::string(D);
  return jour + "/" + mois + "/" + annee;
}

std::string ExtDateLibelle(const BanqueContexte& c, std::string& Lib,
                           const std::string& dateReleve) {
  if (!c.banque.DatExtLibBQ) return "";
  DateService ds;
  const std::string sep = Trim(c.banque.SepDatExtLibBQ);
  const bool annee = c.banque.AnDatExtLibBQ;
  // Without a year the date is the day and month on or before the statement's date.
  std::int32_t releve = 0;
  if (!annee) {
    // The year is later cut from characters 7 to 10 of the statement's date, which therefore has
    // to be a valid date before the search begins.
    if (!EstDateTamp(dateReleve)) return "";
    releve = ds.DateTexteNo(dateReleve);
  }
  std::size_t debut = 0;
  for (;;) {
    const std::size_t blanc = Lib.find(' ', debut);
    if (blanc == std::string::npos) return "";  // the last word is never examined
    const std::string mot = Lib.substr(debut, blanc - debut);
    std::string D;
    for (char ch : mot) {
      // Both "/" and the first character of the configured separator are dropped, so "12/03/24" is
      // compared as the six digits "120324".
      if (ch != '/' && (sep.empty() || ch != sep[0])) D += ch;
    }
    std::string date;
    if (annee && (D.size() == 6 || D.size() == 8) && QueDesChiffres(D)) {
      if (D.size() == 6) D = D.substr(0, 4) + c.siecle + D.substr(4);
      date = D.substr(0, 2) + "/" + D.substr(2, 2) + "/" + D.substr(4);
    } else if (!annee && D.size() == 4 && QueDesChiffres(D)) {
      const std::string an = dateReleve.substr(6, 4);
      date = D.substr(0, 2) + "/" + D.substr(2, 2) + "/" + an;
      // On a statement of 05/01/2024 the word "2812" first gives 28/12/2024, which is after the
      // statement, so the year becomes 2023.
      if (EstDateTamp(date) && ds.DateTexteNo(date) > releve) {
        date =
            D.substr(0, 2) + "/" + D.substr(2, 2) + "/" + std::to_string(std::atoi(an.c_str()) - 1);
      }
    }
    if (!date.empty() && EstDateTamp(date)) {
      const std::int32_t no = ds.DateTexteNo(date);
      // A number that merely reads as a date far from the period stays in the label, and the
      // search goes on with the next word. Lib is changed only when a date is returned.
      if (no >= c.debutExer - 365 && no <= c.finExer + 365) {
        Lib.erase(debut, mot.size());
        Lib = Trim(Lib);
        return date;
      }
    }
    debut = blanc + 1;
  }
}

std::string MarqueDateLibelleBQ(const std::string& dateReleve) {
  return "Date Relevé "_cp + dateReleve;
}

bool EstMarqueDateBQ(const std::string& libelle) {
  // The prefix comes from the function that writes the mark, called with an empty date, so the two
  // cannot drift apart.
  return libelle.starts_with(MarqueDateLibelleBQ(""));
}

std::string CompteParNomBQ(const BanqueContexte& c, const LigneBQ& L) {
  const char* racine = nullptr;
  if (L.debit > 0 && c.banque.Rech411CredBQ) racine = "411";
  if (L.credit > 0 && c.banque.Rech401DebBQ) racine = "401";
  if (racine == nullptr || !c.comptesRacine) return "";
  auto majuscules = [](std::string t) {
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The blank on each side makes the search match whole words: " DUPON " is not found in "
    // DUPONT PARIS ".
    return " " + KyNbCh::SupEspRedondant(Trim(t)) + " ";
  };
  std::string libelle;
  for (const std::string& l : L.libelles) libelle += " " + l;
  libelle = majuscules(libelle);
  std::string choisi;
  std::size_t longueur = 0;
  bool ambigu = false;
  for (const auto& [numero, nom] : c.comptesRacine(racine)) {
    const std::string n = majuscules(nom);
    if (Trim(n).size() < 3 || libelle.find(n) == std::string::npos) continue;
    // The longest name found wins. Another match of the same length makes the result ambiguous and
    // so empty, unless a longer name turns up later and clears the doubt.
    if (n.size() > longueur) {
      choisi = numero, longueur = n.size(), ambigu = false;
    } else if (n.size() == longueur) {
      ambigu = true;
    }
  }
  return ambigu ? "" : choisi;
}

}  // namespace ky

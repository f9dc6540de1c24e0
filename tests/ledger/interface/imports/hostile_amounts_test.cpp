// Every reader of entries written by another program against files of huge amounts: the largest
// amount it reads is posted whole; one just past it is refused on its line; limit amounts whose
// total passes the bound of every amount, or would wrap a 64-bit sum (debits and credits then
// "balancing" once wrapped), refuse the file on the line where the total passes, told once, and
// leave the file, the buffer and the ledger's data files byte for byte as they were.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/import_fixture.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/posting/engine/totals_bound.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

// "1234.56" for 123456 cents.
std::string Euros(std::int64_t cents) {
  const std::string c = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (c.size() < 2 ? "0" : "") + c;
}

std::string Fit(const std::string& t, std::size_t n, bool right = false) {
  std::string r = t.substr(0, n);
  if (right) return std::string(n - r.size(), ' ') + r;
  r.resize(n, ' ');
  return r;
}

const std::string kTotalDebits =
    "Total des D\xE9"
    "bits Trop Grand (13 Chiffres au Plus)";

// A reader as the tests see it: the lines of a file that debit 41100001 or credit 512 an amount,
// and the largest amount the reader takes.
struct Lecteur {
  const char* nom;
  std::string fichier;  // its name in the company folder
  std::string entete;   // the lines before the movements ("" none)
  std::string fin;      // the lines after them
  std::function<std::string(bool debit, std::int64_t cents)> ligne;
  std::int64_t limite;        // the largest amount, cents
  std::string messageAuDela;  // the fault of an amount just past it
  std::string journal;        // where it posts
  std::function<ImportResultat(const std::string& chemin)> importe;
};

// A run of identical lines.
struct Bloc {
  bool debit;
  std::int64_t cents;
  std::int64_t fois = 1;
};

class HostileAmounts : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    for (const char* j : {"VENT", "VTE"}) {
      Journal(j);
      for (const char* c : {" 1", " 2", " 3"}) Column(j, c, false);
    }
    Journal(kJournalFec);
    Column(kJournalFec, " D", false);
  }

  template <class F>
  static ImportResultat DansUneMiseAJour(F f) {
    UpdateNotices notices;
    IntegSuivi rien;
    return f(rien);
  }

  std::vector<Lecteur> Lecteurs() {
    const auto compte = [this](bool debit) { return debit ? debite_ : credite_; };
    const std::int64_t treizeChiffres = kLimiteCentimes - 1;  // 9999999999999.99
    return {
        {"Ecr.txt", "Ecr.txt", "", "",
         [compte](bool debit, std::int64_t c) {
           return compte(debit) + ";Nom;15/03/2024;VE;F12;;Facture 12;" + (debit ? Euros(c) : "") +
                  ";" + (debit ? "" : Euros(c)) + ";;;;";
         },
         treizeChiffres, MessageMontantTropGrand(), "VENT",
         [&](const std::string& p) {
           return DansUneMiseAJour([&](IntegSuivi& s) { return ImporteEcr(D(), p, s); });
         }},
        {"Fact.txt", "Fact.txt", "", "",
         [compte](bool debit, std::int64_t c) {
           return "VTE\t15/03/2024\tF12\t" + compte(debit) + "\t\tDupont SA\t\t" +
                  (debit ? Euros(c) : "") + "\t" + (debit ? "" : Euros(c));
         },
         treizeChiffres, MessageMontantTropGrand(), "VTE",
         [&](const std::string& p) {
           return DansUneMiseAJour([&](IntegSuivi& s) { return ImporteFact(D(), p, s); });
         }},
        {"Pavlen", "Pavlen.txt", "", "",
         [compte](bool debit, std::int64_t c) {
           return "VTE;15;03;2024;" + compte(debit) + ";;x;F12;;Dupont SA/Facture 12;" +
                  (debit ? "D" : "C") + ";" + Euros(c) + ";;;;";
         },
         treizeChiffres, MessageMontantTropGrand(), "VTE",
         [&](const std::string& p) {
           return DansUneMiseAJour([&](IntegSuivi& s) { return ImportePavlen(D(), p, s); });
         }},
        // Tornik writes hundredths: its largest amount has 13 digits of them.
        {"Tornik", "Tornik.Txt", "", "",
         [compte](bool debit, std::int64_t c) {
           std::string r(242, ' ');
           r.replace(0, 6, Fit("VTE", 6));
           r.replace(6, 10, "15/03/2024");
           r.replace(18, 10, Fit(compte(debit), 10));
           r.replace(74, 15, Fit("F12", 15));
           r.replace(114, 30, Fit("FACTURE 12", 30));
           r[144] = debit ? 'D' : 'C';
           r.replace(147, 15, Fit(std::to_string(c), 15, true));
           return r;
         },
         9'999'999'999'999, MessageMontantTropGrand(), "VTE",
         [&](const std::string& p) {
           return DansUneMiseAJour([&](IntegSuivi& s) { return ImporteTornik(D(), p, s); });
         }},
        {"TamponCG.Dat", "TamponCG.Dat", "", std::string(147, '\0') + "\r\n",
         [compte](bool debit, std::int64_t c) {
           // The amount signed: a credit is a debit of its opposite.
           return "01VT  150324 1" + Fit(compte(debit), 10) + Fit("", 25) + Fit("Facture", 35) +
                  Fit("F12", 7) + (debit ? "0" : "1") + Fit((debit ? "" : "-") + Euros(c), 17) +
                  Fit("", 2 + 25 + 6 + 5);
         },
         treizeChiffres, "Montant Nul ou Incorrect", "VT",
         [&](const std::string&) {
           return DansUneMiseAJour(
               [&](IntegSuivi& s) { return ImporteTamponCG(ContexteEntrepriseCourant(), D(), s); });
         }},
        {"tax-audit entries file", "Fec.txt",
         "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
         "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\r\n",
         "",
         [compte](bool debit, std::int64_t c) {
           return "VT\tVentes\t1\t20240315\t" + compte(debit) +
                  "\tNom\t\t\tF12\t20240315\tFacture " + "12\t" + (debit ? Euros(c) : "0,00") +
                  "\t" + (debit ? "0,00" : Euros(c));
         },
         treizeChiffres, MessageMontantTropGrand(), kJournalFec,
         [&](const std::string& p) {
           return DansUneMiseAJour([&](IntegSuivi& s) { return ImporteFec(D(), p, s); });
         }},
    };
  }

  // The accounts the lines debit and credit.
  std::string debite_ = "41100001", credite_ = "512";

  static std::string Texte(const Lecteur& l, const std::vector<Bloc>& blocs) {
    std::string t = l.entete;
    for (const Bloc& b : blocs) {
      const std::string ligne = l.ligne(b.debit, b.cents) + "\r\n";
      for (std::int64_t i = 0; i < b.fois; ++i) t += ligne;
    }
    return t + l.fin;
  }
};

TEST_F(HostileAmounts, RefusedOnTheLineThatPassesTheBoundNothingChanged) {
  constexpr std::int64_t kMaxLignes = 40'000;  // files kept small: a few megabytes
  for (const Lecteur& l : Lecteurs()) {
    SCOPED_TRACE(l.nom);
    const std::int32_t premiere = l.entete.empty() ? 1 : 2;  // the first movement's line
    // Limit debits whose total reaches the bound, those whose sum passes 2^63, and those whose
    // sum, wrapped past 2^64, equals one credit.
    const std::int64_t auBorne = (kLimiteCentimes + l.limite - 1) / l.limite;
    const std::int64_t auDebord = std::numeric_limits<std::int64_t>::max() / l.limite + 1;
    const unsigned __int128 tour = static_cast<unsigned __int128>(1) << 64;
    const auto enTour = static_cast<std::int64_t>((tour + l.limite - 1) / l.limite);
    const auto reste = static_cast<std::int64_t>(
        static_cast<unsigned __int128>(enTour) * static_cast<unsigned __int128>(l.limite) - tour);
    struct Cas {
      std::string nom;
      std::vector<Bloc> blocs;
      std::string message;
      std::int64_t ligne;  // of the fault, from the first movement line
    };
    const std::vector<Cas> cas = {
        {"just past the largest amount",
         {{true, l.limite + 1}, {false, l.limite + 1}},
         l.messageAuDela,
         1},
        {"limit debits reaching the bound",
         {{true, l.limite, auBorne}, {false, l.limite, auBorne}},
         kTotalDebits,
         auBorne},
        {"limit debits past 2^63",
         {{true, l.limite, auDebord}, {false, l.limite, auDebord}},
         kTotalDebits,
         auBorne},
        {"balanced once wrapped past 2^64",
         {{true, l.limite, enTour}, {true, 1}, {false, reste + 1}},
         kTotalDebits,
         auBorne},
    };
    const std::map<std::string, std::string> avant = DataFiles();
    for (const Cas& c : cas) {
      SCOPED_TRACE(c.nom);
      std::int64_t lignes = 0;
      for (const Bloc& b : c.blocs) lignes += b.fois;
      // Tornik's largest amount is a hundredth of the others': its wrapping files would be of
      // millions of lines. Its total passes the bound long before.
      if (lignes > kMaxLignes) continue;
      if (c.nom.starts_with("balanced")) {
        ASSERT_LE(reste + 1, l.limite);
      }
      const std::string texte = Texte(l, c.blocs);
      const std::string p = Fichier(texte, l.fichier);
      const ImportResultat r = l.importe(p);
      EXPECT_EQ(r.etat, ImportResultat::Refuse) << r.message;
      ASSERT_FALSE(r.lecture.erreurs.empty()) << r.message;
      EXPECT_EQ(r.lecture.erreurs[0].message, c.message);
      EXPECT_EQ(r.lecture.erreurs[0].ligne, premiere - 1 + c.ligne);
      if (c.message == kTotalDebits) {
        EXPECT_EQ(r.lecture.nbErreurs, 1) << "told once";
        EXPECT_EQ(r.lecture.erreurs[0].valeur, Euros(l.limite));
      }
      EXPECT_LT(r.lecture.debit, kLimiteCentimes);
      EXPECT_LT(r.lecture.credit, kLimiteCentimes);
      NothingChanged(p, texte, avant, {l.journal});
    }
    std::filesystem::remove(dir_ + "/01/" + l.fichier);
  }
}

// Each reader on accounts of its own, under no title account that another reader's account
// shares: the ledger's kept totals hold an amount of 13 digits, not the sum of several (a title
// account summing them would pass the bound of the kept totals, and the file would be refused).
TEST_F(HostileAmounts, TheLargestAmountIsPostedWhole) {
  int n = 0;
  for (const Lecteur& l : Lecteurs()) {
    SCOPED_TRACE(l.nom);
    ++n;
    debite_ = "3110010" + std::to_string(n);
    credite_ = "51200" + std::to_string(n);
    Account(debite_, false);
    Account(credite_, false);
    const std::vector<std::int32_t> avant = Movements(l.journal);
    const std::string p = Fichier(Texte(l, {{true, l.limite}, {false, l.limite}}), l.fichier);
    const ImportResultat r = l.importe(p);
    ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
    EXPECT_EQ(r.lecture.debit, l.limite);
    EXPECT_EQ(r.lecture.credit, l.limite);
    std::vector<std::int32_t> m = Movements(l.journal);
    std::erase_if(m, [&](std::int32_t e) { return std::ranges::count(avant, e) != 0; });
    ASSERT_EQ(m.size(), 2u);
    for (std::int32_t e : m) EXPECT_EQ(Centimes(Read(e).amount), l.limite);
    std::filesystem::remove(p);
    LedgerAgrees();
  }
}

// The ledger's kept totals with the file's: an import taking a title account's debit to
// 9 999 999 999 999.99 is posted to the cent; the next one, a cent further on another account
// under the same title, is refused by its integration's verification, nothing posted.
TEST_F(HostileAmounts, AnImportTakingAKeptTotalToTheBoundIsRefusedWhole) {
  const Lecteur l = Lecteurs()[0];
  const std::int64_t max = kLimiteCentimes - 1;
  const std::string p =
      Fichier(Texte(l, {{true, max - 1}, {false, max - 1}, {true, 1}, {false, 1}}), l.fichier);
  const ImportResultat r = l.importe(p);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message;
  for (const char* a : {"41100001", "411", "4"}) EXPECT_EQ(Centimes(Pc(a).debit), max) << a;
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  LedgerAgrees();
  std::filesystem::remove(p);

  debite_ = "41100002";
  credite_ = "60100000";
  const std::map<std::string, std::string> avant = DataFiles();
  const std::string texte = Texte(l, {{true, 1}, {false, 1}});
  const std::string q = Fichier(texte, l.fichier);
  const ImportResultat refuse = l.importe(q);
  EXPECT_EQ(refuse.etat, ImportResultat::Refuse) << refuse.message;
  std::vector<std::string> messages;
  for (const IntegErreur& e : refuse.integration.verification.erreurs) {
    messages.push_back(e.message);
  }
  EXPECT_EQ(messages, std::vector<std::string>{MessageCumulTropGrand("411")});
  NothingChanged(q, texte, avant, {});
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing

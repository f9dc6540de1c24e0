// Bank statements: any bytes read with any of a few layouts either give operations that each have
// a valid date and one amount on one side, or are refused with at least one fault and no
// operation; the table's resume text reads back as the same table.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/bank/bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size < 1 || size > 65536) return 0;
  fuzz::Road();
  // The first byte chooses the layout: separator, one or two amount columns, decimal point.
  const unsigned char choix = data[0];
  BanqueContexte c;
  c.banque.CBQ = "BQ1   ";
  c.banque.NCBQ = "512000";
  c.banque.SepBQ = (choix & 1) ? "T" : ";";
  c.banque.SepMtBQ = (choix & 2) ? "." : ",";
  c.banque.ColDateBQ = 1;
  c.banque.ColLibBQ = 2;
  c.banque.ColMtsOuDebBQ = 3;
  c.banque.DCSepBQ = (choix & 4) != 0;
  c.banque.ColCredBQ = c.banque.DCSepBQ ? 4 : 0;
  c.banque.LibDetBQ = (choix & 8) ? 5 : 0;
  c.banque.ColDateValBQ = (choix & 16) ? 6 : 0;
  c.banque.NoLDebBQ = (choix >> 5) & 1;
  c.banque.NbLFinFichBQ = (choix >> 6) & 1;
  c.debutExer = 45292;  // 01/01/2024
  c.finExer = 45657;
  c.regles.push_back({"0010", "CB", true, false, "", "606100", ""});
  c.regles.push_back({"0020", "", false, false, "BQ", "", ""});
  c.compte = [](const std::string& no) {
    return no == "606100" ? CompteBQ{true, "Fournitures", "TN"} : CompteBQ{};
  };
  const std::string brut(reinterpret_cast<const char*>(data) + 1, size - 1);
  const LectureReleve r = LitReleve(c, brut);
  if (!r.Acceptee()) {
    KY_FUZZ_CHECK(r.lignes.empty());
    return 0;
  }
  std::int64_t recu = 0, paye = 0;  // each below the bound of every amount
  for (const LigneBQ& l : r.lignes) {
    recu += l.debit;
    paye += l.credit;
    KY_FUZZ_CHECK(DansLimite(recu) && DansLimite(paye));
    KY_FUZZ_CHECK(EstDateTamp(l.date));
    KY_FUZZ_CHECK(l.dateVal.empty() || EstDateTamp(l.dateVal));
    KY_FUZZ_CHECK((l.debit > 0) != (l.credit > 0));
    KY_FUZZ_CHECK(l.debit >= 0 && l.credit >= 0 && !l.libelles.empty());
    std::int64_t solde = 0;
    for (const MouvementBQ& m : MouvementsBQ(c.banque, l)) {
      KY_FUZZ_CHECK(m.montant > 0);
      solde += m.sens == "D" ? m.montant : -m.montant;
    }
    KY_FUZZ_CHECK(solde == 0);
  }
  std::vector<LigneBQ> lu;
  std::string defaut;
  KY_FUZZ_CHECK(LitTexteMemNoCpt(TexteMemNoCpt(r.lignes), lu, defaut));
  KY_FUZZ_CHECK(lu.size() == r.lignes.size());
  for (std::size_t i = 0; i < lu.size(); ++i) {
    LigneBQ a = r.lignes[i];
    a.ligneFichier = 0;
    KY_FUZZ_CHECK(lu[i] == a);
  }
  return 0;
}

// A company that keeps analytics, with the codes X (pooled), A, B and C, the sales accounts
// 70600000 and 71300000, the charge account 60100000 and the journal OD with a plain column
// " 1" and a centralised column " 2"; helpers to post whole entries and to read the movements
// of an account back as short texts.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/repsec/repsec.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {

inline const std::string kX = CI(0, 1), kA = CI(0, 2), kB = CI(0, 3), kC = CI(0, 4);

// The ledger of the distribution tests: analytics kept, the accounts, the journal OD with its
// plain and centralised columns (the plain one current), the codes X, A, B and C.
inline void LedgerRepSec(CgData& d) {
  CgInterrupteurs().GestionAna = true;
  for (const char* t : {"6", "60", "7", "70"}) NouveauCompte(d, t, true);
  for (const char* a : {"60100000", "70600000", "71300000", "72000000", "41100000", "512"}) {
    NouveauCompte(d, a, false);
  }
  NouveauJournal(d, "OD");
  NouvelleColonne(d, "OD", " 1", false);
  NouvelleColonne(d, "OD", " 2", true);
  EXPECT_TRUE(ChoisitColonne(d, "OD", " 1"));
  AnalyticFiles f(d);
  f.Code("X", kX);
  f.Code("A", kA);
  f.Code("B", kB);
  f.Code("C", kC);
}

struct LigneEntree {
  std::string compte, sens;
  double montant = 0;
  std::string code = "  ";
  std::string let = "";
  std::string devise = "";
  double cle = 0;  // the amount as keyed, for a movement keyed in euros
};
// One entry of `lignes` on `date` in the current column, labels "[LIBELLE,SUITE]" and piece
// "P1"; the record numbers of its movements.
inline std::vector<std::int32_t> PosteEntree(CgData& d, const std::string& date,
                                             const std::vector<LigneEntree>& lignes) {
  VariablesMvt v;
  v.NOORDM = "0";
  std::vector<std::int32_t> out;
  for (const LigneEntree& l : lignes) {
    EXPECT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    v.NCM = l.compte;
    v.DATM = date;
    v.SENSM = l.sens;
    v.MTECRM = KyNbCh::MKD(l.montant);
    v.CODANAM = l.code;
    v.CODNATM = "FAC";
    v.NOPM = "P1";
    v.LLIBM = "[LIBELLE,SUITE]";
    v.DATLETM = l.let;
    v.DEVM = l.devise;
    v.MTDEVM = KyNbCh::MKD(l.cle);
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    out.push_back(e);
  }
  return out;
}

class RepSecFixture : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    LedgerRepSec(D());
  }
  void TearDown() override {
    CgInterrupteurs().GestionAna = false;
    PostingTest::TearDown();
  }

  using Ligne = LigneEntree;
  std::vector<std::int32_t> Entree(const std::string& date, const std::vector<Ligne>& lignes) {
    return PosteEntree(D(), date, lignes);
  }
  // A sale: the credit on the sales account with the code, the customer's debit without.
  void Vente(const std::string& code, double montant, const std::string& date = "15/03/2025",
             const std::string& compte = "70600000") {
    Entree(date, {{compte, "C", montant, code}, {"41100000", "D", montant}});
  }
  // A charge on "X" paid by the bank; the record number of the charge.
  std::int32_t ChargeX(double montant, const std::string& date = "20/03/2025") {
    return Entree(date, {{"60100000", "D", montant, kX}, {"512", "C", montant}})[0];
  }
  ResultatRepSec Run(const std::string& debut = "01/01/2025",
                     const std::string& fin = "31/12/2025") {
    return RepartitionSecondaire(D(), debut, fin);
  }

  // The movements of an account in key order, each as "<code> <order>.<movement> <sense>
  // <amount>", the code as its letter ("-" for none).
  std::vector<std::string> Mouvements(const std::string& compte) {
    static const std::map<std::string, std::string> lettres = {
        {kX, "X"}, {kA, "A"}, {kB, "B"}, {kC, "C"}, {"  ", "-"}};
    std::vector<std::string> out;
    for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit(compte, 10))) {
      const std::string r = Stored(CgFile::Ecrit, e);
      const auto l = lettres.find(CgPlace::CAIM.Of(r));
      std::string ordre, mvt;
      DecodeOrdMvt(CgPlace::ORDM.Of(r), CgPlace::NOMVTM.Of(r), ordre, mvt);
      out.push_back((l == lettres.end() ? "?" : l->second) + " " + ordre + "." + mvt + " " +
                    CgPlace::SENSM.Of(r) + " " +
                    KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(r)), 2));
    }
    return out;
  }
  // The ledger's own checks and the kept figures recomputed from the movements: "" when all
  // agree.
  std::string Verifications() {
    std::string f = VerifieEcritures(D(), false).fault;
    f += VerifieTotauxMensuels(D()).fault;
    f += EcartsAuxMouvements(D());
    return f;
  }
  // The bytes of every data and index file of the company, by name.
  std::map<std::string, std::string> Fichiers() {
    rf_.FermeTout();
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(dir_ + "/01")) {
      std::ifstream in(f.path(), std::ios::binary);
      out[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    D().DeclareFichiersCg();
    return out;
  }
};

}  // namespace ky::testing

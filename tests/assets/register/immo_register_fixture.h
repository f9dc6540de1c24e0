// Company 01 of the register with a small chart, two natures and the helpers the register's
// tests share: assets written through the storage procedures, records and keys read back, the
// documents printed.
#pragma once

#include <map>
#include <vector>

#include "assets/immo_screen_fixture.h"
#include "assets/params/immo_params.h"
#include "assets/register/immo_register.h"

namespace ky::testing {

class RegisterTest : public ImmoScreenTest {
 protected:
  void SetUp() override {
    ImmoScreenTest::SetUp();
    kd.Dat() = "15/06/2007";
    Nature("MAT", "MATERIEL INDUSTRIEL", "00012");
    Nature("BUR", "MATERIEL DE BUREAU", "0");
    // The fixed-asset chart of a company that posts its assets: the natures' accounts and the
    // receivable on disposals that the screen proposes.
    for (const char* n : {"2154", "28154", "68112", "6752", "7752", "462"}) {
      Data().Blank(ImmoFile::Pcimo);
      Data().buf.NOCPTCG = Fit(n, 10);
      Data().buf.NOMCPTCG = Fit(std::string("COMPTE ") + n, 40);
      Data().Cree(ImmoFile::Pcimo);
    }
    Parametres("[]", "O");
    Exercice();
  }

  // The parameters as LectParamImmo leaves them for a program.
  void Parametres(const std::string& titres, const std::string& compta) {
    etat.titres = ConsLTitAna(titres);
    etat.compta = compta == "O";
  }
  void Exercice() { etat.exer = ConsTabExer(); }

  std::int32_t Nature(const std::string& code, const std::string& label,
                      const std::string& numnat) {
    Data().Blank(ImmoFile::Nature);
    Data().buf.CODNAT = Fit(code, 6);
    Data().buf.LIBNAT = Fit(label, 30);
    Data().buf.NUMNAT = Fit(numnat, 5);
    Data().buf.NCIMAT = Fit("2154", 10);
    Data().buf.NCIAMO = Fit("28154", 10);
    Data().buf.NCIDOT = Fit("68112", 10);
    Data().buf.NCIVNC = Fit("6752", 10);
    Data().buf.NCIPROD = Fit("7752", 10);
    return Data().Cree(ImmoFile::Nature);
  }
  std::int32_t NatureE(const std::string& code) {
    return Data().Trouve(ImmoIndex::Nature, Fit(code, 6));
  }
  std::int32_t Code(const std::string& type, const std::string& code, const std::string& name) {
    Data().Blank(ImmoFile::Anaimo);
    Data().buf.TYPANA = Fit(type, 2);
    Data().buf.CODEANA = Fit(code, 6);
    Data().buf.NOMANA = Fit(name, 30);
    return Data().Cree(ImmoFile::Anaimo);
  }

  // An asset as the screen would hold it.
  static FicheImmo Actif(const std::string& nat, const std::string& num, const std::string& acq,
                         const std::string& mode, double val, float taux, double cum, double dot,
                         const std::string& lcana = "[]") {
    FicheImmo f;
    f.CODNATI = nat;
    f.NUMNATI = num;
    f.DATACQ = acq;
    f.MODAMO = mode;
    f.VALACQ = KyNbCh::MKD(val);
    f.TAUX = KyNbCh::MKS(taux);
    f.CUMAMO = KyNbCh::MKD(cum);
    f.DOTAMO = KyNbCh::MKD(dot);
    f.LCANA = lcana;
    return f;
  }
  std::int32_t Save(const FicheImmo& f, std::int32_t E = 0) {
    return EnrImo(Data(), f, E, NatureE(f.CODNATI));
  }
  std::optional<ImmoBuffers> Asset(const std::string& nat, const std::string& num) {
    return Read(ImmoFile::Immo, ImmoIndex::Immo, Fit(nat, 6) + Fit(num, 5));
  }
  std::int32_t AssetE(const std::string& nat, const std::string& num) {
    return Data().Trouve(ImmoIndex::Immo, Fit(nat, 6) + Fit(num, 5));
  }
  std::string Counter(const std::string& nat) {
    return Read(ImmoFile::Nature, ImmoIndex::Nature, Fit(nat, 6))->NUMNAT;
  }
  // Every key of an index with its record number, "key=number" in key order.
  std::vector<std::string> Keys(ImmoIndex i) {
    std::vector<std::string> out;
    KyBa ba;
    std::string k;
    std::int32_t n = 0;
    std::int16_t err = 0;
    for (ba.Prem(Data().NBa(i), k, n, err); err == 0; ba.Suiv(Data().NBa(i), k, n, err)) {
      out.push_back(k + "=" + std::to_string(n));
    }
    return out;
  }
  static std::string D(const std::string& t) { return DateService().DateTexteStock(t); }
  static long Cents(const std::string& packed) { return std::lround(KyNbCh::CVD(packed) * 100); }
  // The text of every document printed, in the order printed (their files' times).
  std::vector<std::vector<std::string>> Printed() {
    auto docs = Documents();
    std::sort(docs.begin(), docs.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    std::vector<std::vector<std::string>> out;
    for (const fs::path& p : docs) out.push_back(PdfLines(p));
    return out;
  }

  ImmoEtat etat;
};

}  // namespace ky::testing

// The account tariff lists as the ledger installs its hooks: their accounts come from the
// address screen of the letters, on the in-memory screen.
#include "ledger/app/cg_hooks.h"
#include "ledger/letters/courrier/courrier_fixture.h"
#include "ledger/letters/fees/fees.h"

namespace ky::testing {
namespace {

// The account tariff lists as the ledger installs them: their accounts come from the address
// screen.
class TarifsParAdresses : public Courriers {
 protected:
  void TearDown() override {
    SetSaiAdrPC(nullptr);
    Courriers::TearDown();
  }
};

TEST_F(TarifsParAdresses, TheAccountTariffListsReachTheAddressScreen) {
  InstalleCrochetsCg(nullptr);
  CgData& d = Data();
  d.Blank(CgFile::Tarif);
  d.buf.CODTAR = "COT";
  d.buf.NOMTAR1 = "Cotisation";
  d.buf.MTAR = "120";
  d.buf.CPTAR = "706000";
  d.buf.CAITAR = "  ";
  d.Cree(CgFile::Tarif);
  // The address screen reached, titled as the program that reaches it.
  watching->watch = "TARIFS D'UN COMPTE - Ecran Initial";
  Field("411DUP");
  Field("FAC");
  Field("DUPONT SA", kF1);  // one address saved: its account gets its list
  EnListe("1");
  EnListe("");
  Ensuite("", kUp);  // the address screen again, left
  Ensuite("N");      // no listing
  Prepare();
  std::string cpt;
  EnTarCpt(d, cpt);
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_TRUE(listes->etapes.empty()) << Dump();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_TRUE(messages->noted.empty()) << messages->noted[0].title;
  EXPECT_EQ(Adresses()["411DUP|FAC"], "DUPONT SA");
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Tarcpt), Fit("411DUP", 10), d.NF(CgFile::Tarcpt), trouve);
  ASSERT_TRUE(trouve);
  EXPECT_EQ(Trim(d.buf.LTARCPT), "[COT]");
}

}  // namespace
}  // namespace ky::testing

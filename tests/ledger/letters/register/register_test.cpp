// The documents-and-payments register on the in-memory screen: documents created, changed and
// deleted with scripted keys and read back from the file; a save stopped at every write; the
// listing printed to PDF and read back.
#include "ledger/letters/register/register.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "ledger/core/CgLayout.h"
#include "ledger/yearend/yearend_screen.h"

namespace ky::testing {
namespace {

class Registre : public YearEndScreen {
 protected:
  struct Doc {
    std::string tiers, montant, reglement;
    bool operator==(const Doc&) const = default;
  };
  // The register as stored, read through its index, by document number.
  std::map<std::string, Doc> Documents() {
    std::map<std::string, Doc> out;
    KyBa ba;
    bool trouve = false;
    std::string cle;
    CgData& d = Data();
    for (ba.PremCle(d.NBa(CgIndex::Reglt), d.NF(CgFile::Reglt), trouve, cle); trouve;
         ba.SuivCle(d.NBa(CgIndex::Reglt), d.NF(CgFile::Reglt), trouve, cle)) {
      out[std::string(KyNbCh::FRD(d.buf.NODOC))] = {std::string(KyNbCh::FRD(d.buf.NOMTIERS)),
                                                    std::string(KyNbCh::FRD(d.buf.MTDOC)),
                                                    std::string(KyNbCh::FRD(d.buf.MTREG))};
    }
    return out;
  }
  std::string RunEntReglt(std::string no = "") {
    Prepare();
    EntReglt(Data(), no);
    return no;
  }
};

TEST_F(Registre, DocumentsCreatedChangedAndDeleted) {
  // A creation field by field; Enter on the payment saves.
  Field("F001");
  Field("DURAND");
  Field("100");
  Field("40");
  // Changed: F1 on the name saves it with its amounts.
  Field("F001");
  Field("DURAND SA", kF1);
  // F6 on a number that does not exist is a creation; Up on the payment goes back to the amount.
  Field("F002", kF6);
  Field("MARTIN");
  Field("250,50");
  scripted->Key(kUp);
  Field("250.75");
  Field("0");
  // Page Up from the amount goes back to the number: nothing saved, F003 stays out.
  Field("F003");
  Field("PETIT");
  Field("10", kPgUp);
  Field("");  // an empty number ends the program
  watching->watch =
      "Enregistrement Pr\xE9"
      "c\xE9"
      "dent F002      ";
  EXPECT_EQ(RunEntReglt(), "F002      ");
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  EXPECT_EQ(Documents(), (std::map<std::string, Doc>{{"F001", {"DURAND SA", "100", "40"}},
                                                     {"F002", {"MARTIN", "250.75", "0"}}}))
      << Dump();
  EXPECT_EQ(SystemFileService().NiveauMarque(), 0);  // the update's end notice was sent

  // Deletion: F6 then OUI confirmed by Enter; the number is proposed again, and Enter on it
  // creates the document anew. F6 answered NON keeps F002.
  Field("F001", kF6);
  scripted->Type("O");
  Field("F002", kF6);
  scripted->Type("N");
  watching->watch = "SUPPRESSION";
  watching->seen = false;
  scripted->Key(kUp);
  RunEntReglt();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Documents().count("F001"), 0u);
  EXPECT_EQ(Documents().count("F002"), 1u);
}

TEST_F(Registre, ADeletedNumberIsProposedAgain) {
  Field("F001");
  Field("DURAND", kF1);
  Field("F001", kF6);
  scripted->Type("O");
  scripted->Key(kEnter);  // the number proposed: a creation
  Field("LEROY", kF1);
  scripted->Key(kUp);
  RunEntReglt();
  EXPECT_EQ(Documents(), (std::map<std::string, Doc>{{"F001", {"LEROY", "0", "0"}}}));
}

TEST_F(Registre, ASaveStoppedAtAnyWriteLeavesTheDocumentWhole) {
  // F001 exists; each child changes it and creates F002, and stops before its k-th write. The
  // data file then holds F001 once, as it was or as changed, and F002 whole or not at all (the
  // index, whose update the stop may cut, is rebuilt from the data file after such a stop).
  Field("F001");
  Field("DURAND", kF1);
  scripted->Key(kUp);
  RunEntReglt();
  RecordFileService().FermeTout();
  const fs::path dat = fs::path(kd.DirEnt()) / "01Reglt.Dat",
                 dab = fs::path(kd.DirEnt()) / "01Reglt.Dab";
  const std::string datAvant = Octets(dat), dabAvant = Octets(dab);
  const Doc ancien{"DURAND", "0", "0"}, neuf{"DURAND SA", "100", "0"};
  const auto lit = [](const std::string& r) {
    return Doc{std::string(KyNbCh::FRD(CgPlace::NOMTIERS.In(r))),
               std::string(KyNbCh::FRD(CgPlace::MTDOC.In(r))),
               std::string(KyNbCh::FRD(CgPlace::MTREG.In(r)))};
  };
  bool fini = false;
  for (int k = 1; k < 200 && !fini; ++k) {
    std::ofstream(dat, std::ios::binary) << datAvant;
    std::ofstream(dab, std::ios::binary) << dabAvant;
    Data().DeclareFichiersCg();
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
        if (path.find("Reglt") != std::string::npos && ++n == k) ::_exit(3);
        return false;
      });
      Field("F001");
      Field("DURAND SA");
      Field("100", kF1);
      Field("F002");
      Field("MARTIN", kF1);
      scripted->Key(kUp);
      RunEntReglt();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    fini = WEXITSTATUS(status) == 0;
    RecordFileService().FermeTout();
    const std::string octets = Octets(dat);
    std::multimap<std::string, Doc> docs;
    for (std::size_t at = 0; at + 128 <= octets.size(); at += 128) {
      const std::string r = octets.substr(at, 128);
      if (r.compare(0, 5, "*SUP*") != 0)
        docs.emplace(std::string(KyNbCh::FRD(CgPlace::NODOC.In(r))), lit(r));
    }
    ASSERT_EQ(docs.count("F001"), 1u) << "stopped before write " << k;
    const Doc f001 = docs.find("F001")->second;
    EXPECT_TRUE(f001 == ancien || f001 == neuf) << k;
    ASSERT_LE(docs.count("F002"), 1u) << k;
    if (docs.count("F002") == 1) {
      EXPECT_EQ(docs.find("F002")->second, (Doc{"MARTIN", "0", "0"})) << k;
    }
    if (fini) {
      Data().DeclareFichiersCg();
      EXPECT_EQ(Documents(),
                (std::map<std::string, Doc>{{"F001", neuf}, {"F002", {"MARTIN", "0", "0"}}}));
    }
  }
  EXPECT_TRUE(fini);
}

TEST_F(Registre, TheListingOfDocumentsNotSettled) {
  for (const auto& [no, reglement] : std::vector<std::pair<std::string, std::string>>{
           {"F1", "100"}, {"F2", "99.99"}, {"F3", "120"}}) {
    Field(no);
    Field("CLIENT " + no);
    Field("100");
    Field(reglement);
  }
  scripted->Key(kUp);
  RunEntReglt();

  scripted->Key(kEnter);  // REGLE as proposed: NON
  Imprimante();
  Prepare();
  EdtReglt(Data());
  const std::vector<std::string> lines = PdfLines();
  const std::string all = ::testing::PrintToString(lines);
  EXPECT_EQ(kd.NCE(), "EDITION DES DOCUMENTS ET REGLEMENTS");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Pasd'EditiondesFacturesRéglées"_cp), lines.end())
      << all;
  const std::vector<std::string> corps = {
      "F2CLIENTF2100.0099.990.01", "F3CLIENTF3100.00120.00-20.00", "Totaux200.00219.99-19.99"};
  const auto debut = std::find(lines.begin(), lines.end(), corps[0]);
  ASSERT_NE(debut, lines.end()) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + 3), corps) << all;
  EXPECT_EQ(all.find("F1CLIENT"), std::string::npos) << all;

  // The print choice proposes the output chosen last: the printer alone again.
  fs::remove_all(fs::path(kd.DirEnt()) / "Editions");
  scripted->Type("O");
  scripted->Key(kEnter);
  Prepare();
  EdtReglt(Data());
  const std::vector<std::string> toutes = PdfLines();
  const std::string tout = ::testing::PrintToString(toutes);
  EXPECT_NE(std::find(toutes.begin(), toutes.end(), "EditiondesFacturesRéglées"_cp), toutes.end())
      << tout;
  EXPECT_NE(std::find(toutes.begin(), toutes.end(), "F1CLIENTF1100.00100.000.00"), toutes.end())
      << tout;
  EXPECT_NE(std::find(toutes.begin(), toutes.end(), "Totaux300.00319.99-19.99"), toutes.end())
      << tout;
}

TEST_F(Registre, AnEmptyRegisterListsNothingAndAsksNothing) {
  scripted->Key(kEnter);
  Prepare();
  EdtReglt(Data());
  EXPECT_EQ(scripted->Pending(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
}

}  // namespace
}  // namespace ky::testing

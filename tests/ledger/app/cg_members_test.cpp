// The ledger's public class called by name as the shell calls it: its members in slot order,
// menu programs reached by their name with "·", and a program that follows the parameter
// reading only when the company has parameters.
#include <set>

#include "ledger/app/cg_app_fixture.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// The table of the class, as built.
struct Peek : KyCG {
  const MemberTable& Table() const { return Members(); }
};

TEST_F(CgAppTest, MembersInSlotOrder) {
  const std::vector<std::string> names = Peek().Table().Names();
  ASSERT_EQ(names.size(), 4u + 56u + 9u + 3u + 2u + 66u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"AppCg", "LectParamCG", "ModifEntParam", "OuvCg"}));
  // The 56 codecs, one read and one write member per file.
  std::set<std::string> codecs(names.begin() + 4, names.begin() + 60);
  std::set<std::string> expected;
  for (const char* f :
       {"Adrpc", "Anal", "Anar",  "Appcot", "Basreg", "Budget", "Compc", "Cour",  "DocG",
        "Ecrit", "IB",   "EIB",   "Ja",     "Jac",    "Libecr", "Lrep",  "PARCG", "Pc",
        "Pch",   "Pcm",  "Reglt", "Relrep", "Rubil",  "Tarcpt", "Tarif", "Tva",   "Txint"}) {
    expected.insert(std::string("Lire") + f);
    expected.insert(std::string("Ecrire") + f);
  }
  expected.insert("LireCleAna");
  expected.insert("EcrireCLEANA");
  EXPECT_EQ(codecs, expected);
  EXPECT_EQ(names[60], "EntPC·"_cp);
  EXPECT_EQ(names[61], "SupBPc·"_cp);
  EXPECT_EQ(names[62], "ModNop·"_cp);
  EXPECT_EQ(names[63], "EntDocG·"_cp);
  EXPECT_EQ(names[64], "EntJa·"_cp);
  EXPECT_EQ(names[65], "EntParCG·"_cp);
  EXPECT_EQ(names[66], "RecEcrP·"_cp);
  EXPECT_EQ(names[67], "VerCg·"_cp);
  EXPECT_EQ(names[68], "VerCgM·"_cp);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 69, names.begin() + 72),
            (std::vector<std::string>{"OuvTampCG", "EnrTampCG", "CloTampCG"}));
  // What the index rebuild asks of the ledger: the keys of its piece-number index.
  EXPECT_EQ(names[72], "ArbreCompose");
  EXPECT_EQ(names[73], "ClesArbre");
  // Menu programs added since, at the end.
  EXPECT_TRUE(AsBool(CallByNameV(cg, "ArbreCompose", {Value(std::string("ECRITP"))})));
  EXPECT_FALSE(AsBool(CallByNameV(cg, "ArbreCompose", {Value(std::string("ECRIT"))})));
  // Members added since, at the end in the order they came: the integration of the interface
  // buffer; the analytic codes' entry and their two listings; the lettering programs and the
  // manual lettering list's callbacks; the copy of another company's chart; the trial balance;
  // journal entry; the chart listing; the outstanding items; the account consultation and the
  // general ledger; the journal editions, structure and totals by month; the annual closing;
  // the tax-audit entries file; the documents-and-payments register; the interest on current
  // accounts; the trial-balance exports; the balance sheet's rubrics and editions; the history,
  // the prior-year balances and the transfer of the result; the analysis by date, the change of
  // a due date and the due-date schedule; the VAT codes, the tariffs, the account tariff lists, the
  // fee call and the opening of a fee period; the account addresses and their listing, the letter
  // types and the batch of letters; the banks' parameters, the statement run and its grid's
  // callbacks; the imports of a tax-audit entries file, of Ecr.txt, of TamponCG.Dat and of
  // Fact.txt; the company addition; the analytic results and the analytic accounts; the budget
  // entry, the budget file listing, the budget balance, the budget against the analytic results;
  // the distribution keys; the secondary distribution; the address file; the converters of the
  // Pavlen and Tornik exports.
  EXPECT_EQ(
      std::vector<std::string>(names.begin() + 74, names.end()),
      (std::vector<std::string>{
          "IntegCKy·"_cp, "EntAna·"_cp,       "EdtAna·"_cp,   "EdtAnaR·"_cp,     "LetAutoCpt·"_cp,
          "LetMan·"_cp,   "ProcLetManInit",   "ProcLetManAv", "ProcLetManAp",    "DuPc·"_cp,
          "EdtBal·"_cp,   "EntEcriture·"_cp,  "EdtPc·"_cp,    "EdtEnc·"_cp,      "ConsCpt·"_cp,
          "EdtGL·"_cp,    "EditJa·"_cp,       "EdtSJa·"_cp,   "EdTotJa·"_cp,     "ClotAn·"_cp,
          "Fec·"_cp,      "EntReglt·"_cp,     "EdtReglt·"_cp, "CalInt·"_cp,      "SimInt·"_cp,
          "TauxInt·"_cp,  "SortAscBilan·"_cp, "CalRuBil·"_cp, "EdtBil·"_cp,      "DetBil·"_cp,
          "CalHist·"_cp,  "RepAn1·"_cp,       "ViRes·"_cp,    "EdtAcd·"_cp,      "ModEV·"_cp,
          "EdtEch·"_cp,   "EnTva·"_cp,        "EnTarif·"_cp,  "EnTarCpt·"_cp,    "CalCot·"_cp,
          "OuvCot·"_cp,   "EntAdresPC·"_cp,   "EdtAdrPC·"_cp, "EntCour·"_cp,     "EditCour·"_cp,
          "PIB·"_cp,      "IB·"_cp,           "ProcIBInit",   "ProcIBAv",        "ProcIBAp",
          "IntegFec·"_cp, "IntegEcr·"_cp,     "Integca·"_cp,  "IntegSorbex·"_cp, "AddCpt·"_cp,
          "ResAna·"_cp,   "cptana·"_cp,       "EntBud·"_cp,   "EdtBud·"_cp,      "EdtBalB·"_cp,
          "BudResA·"_cp,  "EntCleAna·"_cp,    "RepSec·"_cp,   "IntAdr·"_cp,      "IntPavlen·"_cp,
          "IntTornik·"_cp}));
}

TEST_F(CgAppTest, MembersMenuProgramsByNameWithTheirMark) {
  EXPECT_TRUE(cg->HasMember("EntParCG·"_cp));
  EXPECT_TRUE(cg->HasMember("entparcg·"_cp));  // names match whatever their case
  EXPECT_FALSE(cg->HasMember("EntParCG"));
  // Programs whose procedures are not in the library are not members: the shell says so.
  for (const char* absent : {"ProgInconnu·"}) {
    EXPECT_FALSE(cg->HasMember(Utf8ToCp1252(absent))) << absent;
  }
}

TEST_F(CgAppTest, MembersNewCompanyParametersThenTheProgram) {
  // As the shell runs a program: the files, the parameters (warning, screen typed through),
  // then the program chosen, here the parameter screen itself, left with page up.
  Enters(10);
  scripted->Key(33);
  CallByNameV(cg, "OuvCg", {});
  EXPECT_TRUE(AsBool(CallByNameV(cg, "LectParamCG", {})));
  EXPECT_EQ(messages->shown.size(), 1u);
  CallByNameV(cg, "EntParCG·"_cp, {});
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_TRUE(OnScreen("MODIFICATION"));
  EXPECT_EQ(Disk(), Stored("01OO      BILAN.DAT   NE     OOOOO"));
}

TEST_F(CgAppTest, MembersScreenLeftWithoutSavingSkipsTheProgram) {
  scripted->Key(38);  // up on the first field: nothing saved
  CallByNameV(cg, "OuvCg", {});
  EXPECT_FALSE(AsBool(CallByNameV(cg, "LectParamCG", {})));
  EXPECT_EQ(messages->shown.size(), 1u);  // the warning once, not again and again
  EXPECT_FALSE(CgInterrupteurs().GestionAna);
  // The program does not run: no screen waits for a key.
  CallByNameV(cg, "EntParCG·"_cp, {});
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(Disk(), "");
  // The next program starts afresh: the screen runs again when called directly.
  CallByNameV(cg, "OuvCg", {});
  scripted->Key(33);
  CallByNameV(cg, "EntParCG·"_cp, {});
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_FALSE(scripted->ran_out);
}

TEST_F(CgAppTest, MembersModifEntParamByName) {
  Record("01OO      BILAN.DAT   NE     OOOOO");
  CallByNameV(cg, "ModifEntParam", {Value(std::string("02"))});
  EXPECT_EQ(Keys(), std::vector<std::string>{"02=1"});
  EXPECT_THROW(CallByNameV(cg, "ModifEntParam", {}), KyError);
}

TEST_F(CgAppTest, MembersCodecsReachTheLibraryBuffers) {
  Data().FillFrom(CgFile::Parcg, "07OO      BILAN.DAT   NE     OOOOO");
  CallByNameV(cg, "EcrirePARCG", {Value(std::int64_t{1})});
  Data().Blank(CgFile::Parcg);
  CallByNameV(cg, "LirePARCG", {Value(std::int64_t{1})});
  EXPECT_EQ(Data().buf.CEPARCG, "07");
  EXPECT_EQ(Disk(), Stored("07OO      BILAN.DAT   NE     OOOOO"));
}

TEST_F(CgAppTest, MembersInterfaceBufferByName) {
  // As the fixed-assets application posts: open, one movement, close; every argument by
  // reference, the label list consumed.
  EXPECT_TRUE(AsBool(CallByNameV(cg, "OuvTampCG", {})));
  std::vector<Value> args{Value(std::string("OD")),
                          Value(std::string(" 1")),
                          Value(std::string("31/12/2024")),
                          Value(std::string("681100")),
                          Value(std::string("DOTATIONS")),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string("[Dotation 2024,Immobilisation 12]")),
                          Value(std::string("D")),
                          Value(1500.0),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string(" "))};
  EXPECT_EQ(AsText(CallByName(cg, "EnrTampCG", args)), "");
  EXPECT_EQ(AsText(args[8]), "[]");
  // A movement that cannot be written is refused, said, and leaves its labels.
  args[3] = std::string("68110000001");
  args[8] = std::string("[Dotation]");
  EXPECT_EQ(AsText(CallByName(cg, "EnrTampCG", args)), "No de Compte Trop Long");
  EXPECT_EQ(AsText(args[8]), "[Dotation]");
  const std::string log = [] {
    std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  EXPECT_NE(log.find("No de Compte Trop Long : ..68110000001.."), std::string::npos) << log;
  EXPECT_EQ(AsLong(CallByNameV(cg, "CloTampCG", {})), 3);
  EXPECT_EQ(fs::file_size(dir / "01" / "01TampCG.Dat"), 3u * 255u);
  EXPECT_THROW(CallByName(cg, "EnrTampCG", std::span<Value>(args.data(), 15)), KyError);
}

}  // namespace
}  // namespace ky::testing

// The list of all companies: sizes and dates of their data files, the consultation list and the
// printed list, with the choice library and the report library as recording stand-ins.

#include "company/ent_fixture.h"
#include "platform/lists/BracketListService.h"

namespace ky::test {
namespace {

// A choice library that notes the list it is given and chooses the line `choisi`.
class FakeChoix : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::vector<Value> args;
  std::int64_t choisi = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<FakeChoix>("ChoixListe", [](FakeChoix& f, std::span<Value> a) {
        f.args.assign(a.begin(), a.end());
        a[4] = Value(f.choisi);
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

// A report library that notes every call: "Member(arg|arg|...)"; Elc may set the abandon.
class FakeImp : public Object {
 public:
  std::string_view ClassName() const override { return "KyImp"; }
  std::vector<std::string> calls;
  int abandon_at_elc = 0;  // the n-th Elc sets KyDec.Abandon

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      for (const char* name :
           {"OuvEdt", "EdTitre", "CadrEdt", "ACol", "Elc", "Lvt", "EdtFinCadre", "CloEdt"}) {
        m.Method<FakeImp>(name, [name](FakeImp& f, std::span<Value> a) {
          std::string c = std::string(name) + "(";
          for (std::size_t i = 0; i < a.size(); ++i) c += (i ? "|" : "") + AsText(a[i]);
          f.calls.push_back(c + ")");
          if (std::string(name) == "Elc" && --f.abandon_at_elc == 0) KyDec().Abandon() = true;
          return Value{};
        });
      }
      return m;
    }();
    return table;
  }
};

class CompanyList : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    kd.Abandon() = false;
  }
  void TearDown() override {
    kd.DllChoix() = nullptr;
    kd.DllImp() = nullptr;
    kd.Abandon() = false;
    CompanyTest::TearDown();
  }
  std::pair<std::string, std::string> List(bool complet) {
    std::string M, LC;
    KyEnt().CalListEnt(complet, M, LC);
    return {M, LC};
  }
};

const std::string kZero = "           0";

TEST_F(CompanyList, NoCompanyGivesTwoEmptyLists) {
  EXPECT_EQ(List(false), std::make_pair(std::string("[]"), std::string("[]")));
  EXPECT_EQ(List(true), std::make_pair(std::string("[]"), std::string("[]")));
}

TEST_F(CompanyList, SizesAndDatesOfTheDataFiles) {
  Company("01", "Alpha");
  Company("02", "Beta, et Fils");  // a name holding a comma stays one element
  Company("03", "Gamma");
  File("01", "01Ecrit.Dat", 1000, "10/03/2025");  // the main file, named in another case
  File("01", "01PC.DAT", 234, "12/03/2025");      // the latest: last use
  File("01", "01PC.DAB", 5000, "20/03/2025");     // an index: not a data file
  File("01", "02ECRIT.DAT", 7, "21/03/2025");     // another code's name
  File("01", "01NOTES.TXT", 9, "22/03/2025");
  File("02", "02JA.DAT", 1234567, "01/02/2025");
  File("02", "02ECRIT.DAT", 0, "05/02/2025");  // made empty by the parameters: no entry yet
  fs::create_directories(data / "03");         // a folder without data files

  const auto [M, LC] = List(false);
  EXPECT_EQ(LC, "[01,02,03]");
  EXPECT_EQ(M,
            "[[01,Alpha,       1 234,12/03/2025,10/03/2025],"
            "[02,Beta\x1F, et Fils,   1 234 567,05/02/2025,Aucune],"
            "[03,Gamma," +
                kZero + ",Aucune,Aucune]]");
  // The last company looked up stays in the shared context.
  EXPECT_EQ(kd.CodeEnt(), "03");

  const auto [complet, codes] = List(true);
  BracketListService bl;
  std::string ligne;
  bl.ElemListe(complet, 1, ligne);
  EXPECT_EQ(ligne,
            "[01,Alpha,01/01/2025,31/12/2025,31/12/2024,       1 234,12/03/2025,10/03/2025]");
}

TEST_F(CompanyList, SizeTextNeverOverflowsItsColumn) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, kZero},
      {999, "         999"},
      {1234567, "   1 234 567"},
      {12345678901.0, "12345678 901"},  // grouped only while room remains
      {999999999999.0, "999999999999"},
      {1e12, "1 000 000 Mo"},
      {987654321987654.0, "987654322 Mo"},
  };
  for (const auto& [octets, texte] : cases) {
    EXPECT_EQ(KyEnt::TailleTexte(octets), texte) << octets;
    EXPECT_EQ(KyEnt::TailleTexte(octets).size(), 12u) << octets;
  }
}

TEST_F(CompanyList, ConsultationProposesTheCurrentCompanyAndGivesTheCodeChosen) {
  Company("01", "Alpha");
  Company("02", "Beta");
  auto choix = std::make_shared<FakeChoix>();
  kd.DllChoix() = choix;
  struct Case {
    std::string cp;
    std::int64_t choisi;
    std::int64_t propose;
    std::string code;
  };
  for (const Case& c : {Case{"02", 1, 2, "01"}, Case{"", 2, 1, "02"}, Case{"07", 0, 1, ""}}) {
    kd.Cp() = c.cp;
    choix->choisi = c.choisi;
    std::string code = "xx";
    KyEnt().ConsEnt(code);
    EXPECT_EQ(code, c.code) << c.cp;
    ASSERT_EQ(choix->args.size(), 14u);
    EXPECT_EQ(AsText(choix->args[0]), "Liste des Entreprises");
    EXPECT_EQ(AsText(choix->args[1]),
              "[[G,2,Code],[G,25,Nom Entreprise],[D,12,Octets],[G,10,Utilisation],"
              "[G,10,Saisie : Ecritures]]");
    EXPECT_EQ(AsText(choix->args[2]),
              "[[01,Alpha," + kZero + ",Aucune,Aucune],[02,Beta," + kZero + ",Aucune,Aucune]]");
    EXPECT_EQ(AsText(choix->args[3]), "S");
    EXPECT_EQ(AsLong(choix->args[4]), c.propose) << c.cp;
  }
  // Through the member, as the company screens call it.
  kd.Cp() = "01";
  choix->choisi = 2;
  std::vector<Value> w;
  CallByNameV(std::make_shared<KyEnt>(), "ConsEnt", {Value(std::string())}, &w);
  EXPECT_EQ(AsText(w.at(0)), "02");
  CallByNameV(std::make_shared<KyEnt>(), "ConsEnt", {});  // the menu program: no argument
}

// A company the caller cannot take (the target of a chart copy) is not the one proposed: the
// list stands on the line after it, the first after the last, unless it is the only one.
TEST_F(CompanyList, ConsultationDoesNotProposeTheCompanyExcluded) {
  Company("01", "Alpha");
  Company("02", "Beta");
  Company("03", "Gamma");
  auto choix = std::make_shared<FakeChoix>();
  kd.DllChoix() = choix;
  struct Case {
    std::string cp, exclue;
    std::int64_t propose;
  };
  for (const Case& c : {Case{"01", "01", 2}, Case{"03", "03", 1}, Case{"02", "02", 3},
                        Case{"02", "", 2}, Case{"02", "09", 2}}) {
    SCOPED_TRACE(c.cp + "/" + c.exclue);
    kd.Cp() = c.cp;
    choix->choisi = 0;
    std::vector<Value> w;
    CallByNameV(std::make_shared<KyEnt>(), "ConsEnt", {Value(c.exclue)}, &w);
    ASSERT_EQ(choix->args.size(), 14u);
    EXPECT_EQ(AsLong(choix->args[4]), c.propose);
  }
}

TEST_F(CompanyList, PrintedListFrameLinesAndClosingRule) {
  auto imp = std::make_shared<FakeImp>();
  kd.DllImp() = imp;
  const std::vector<std::string> debut = {
      "OuvEdt(0|0|0|Liste des Entreprises|True|False|False|False|False)",
      "EdTitre(Liste des Entreprises|G|False)",
      "CadrEdt([MS,1,[[C,Code,A,2,G],[N,Nom,A,25,G],[@Dates d'Exercice,[D,D\xE9"
      "but,A,8,D],"
      "[F,Fin,A,8,D],[B,Blocage,A,8,D]],[@Utilisation,[T,Octets,A,12,D],[U,Date,A,8,D],"
      "[S,Saisie,A,8,D]]],[]])"};
  // No company: the frame and its closing rule only.
  KyEnt().ListEnt();
  std::vector<std::string> attendu = debut;
  attendu.push_back("EdtFinCadre([]|True)");
  attendu.push_back("CloEdt(False)");
  EXPECT_EQ(imp->calls, attendu);
  EXPECT_EQ(kd.NCE(), "Liste des Entreprises");

  Company("01", "Alpha");
  Company("02", "Beta");
  File("01", "01ECRIT.DAT", 10, "10/03/2025");
  const auto ligne = [](const std::string& code, const std::string& nom, const std::string& u,
                        const std::string& s, const std::string& taille) {
    return std::vector<std::string>{"ACol(C|" + code + "|@|True|0|True|False)",
                                    "ACol(N|" + nom + "|@|True|0|True|False)",
                                    "ACol(D|01/01/25|@|False|0|True|False)",
                                    "ACol(F|31/12/25|@|False|0|True|False)",
                                    "ACol(B|31/12/24|@|False|0|True|False)",
                                    "ACol(T|" + taille + "|@|False|0|True|False)",
                                    "ACol(U|" + u + "|@|False|0|True|False)",
                                    "ACol(S|" + s + "|@|False|0|True|False)",
                                    "Elc()"};
  };
  imp->calls.clear();
  KyEnt().ListEnt();
  attendu = debut;
  for (const auto& l : {ligne("01", "Alpha", "10/03/25", "10/03/25", "          10"),
                        ligne("02", "Beta", "Aucune", "Aucune", kZero)}) {
    attendu.insert(attendu.end(), l.begin(), l.end());
    attendu.push_back("Lvt(1)");
  }
  attendu.push_back("EdtFinCadre([]|True)");
  attendu.push_back("CloEdt(False)");
  EXPECT_EQ(imp->calls, attendu);

  // Abandoned on the first line: no more lines, no closing rule, the report still closed.
  imp->calls.clear();
  imp->abandon_at_elc = 1;
  KyEnt().ListEnt();
  ASSERT_GE(imp->calls.size(), 2u);
  EXPECT_EQ(imp->calls[imp->calls.size() - 2], "Elc()");
  EXPECT_EQ(imp->calls.back(), "CloEdt(False)");
}

TEST_F(CompanyList, PrintedListWithoutTheReportLibrarySaysSo) {
  Company("01", "Alpha");
  KyEnt().ListEnt();
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("pas encore installée"_cp), std::string::npos)
      << messages->texts[0];
}

}  // namespace
}  // namespace ky::test

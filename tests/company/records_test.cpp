// The rules of a company record that need no screen, and the wiring of the shared objects.
#include <fstream>

#include "app/launcher/shared_classes.h"
#include "ent_fixture.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shell/KyApplication.h"
#include "system/kys/KyS.h"
#include "ui/choice/KyChoix.h"
#include "ui/screen/KYAffichage.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::test {
namespace {

using CompanyRecords = CompanyTest;

// The exercise ends the day before its start comes round again, and the initial blocking date is
// the day before the start. From 01/03/2023 this gives 29/02/2024 and 28/02/2023; from 01/03/2024
// it gives 28/02/2025 and 29/02/2024, so the leap day can fall on either side. The functions are
// static and need no company, hence a plain TEST without the fixture.
TEST(CompanyDates, ExerciseOfTwelveMonths) {
  struct Case {
    const char* start;
    const char* end;
    const char* blocking;
  } cases[] = {
      {"01/01/2025", "31/12/2025", "31/12/2024"}, {"01/07/2024", "30/06/2025", "30/06/2024"},
      {"01/03/2023", "29/02/2024", "28/02/2023"}, {"01/03/2024", "28/02/2025", "29/02/2024"},
      {"01/02/2024", "31/01/2025", "31/01/2024"}, {"01/12/2099", "30/11/2100", "30/11/2099"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(KyEnt::DebutValide(c.start)) << c.start;
    EXPECT_EQ(KyEnt::FinExercice(c.start), c.end) << c.start;
    EXPECT_EQ(KyEnt::BlocageInitial(c.start), c.blocking) << c.start;
  }
  // A start must be the first of a real month: 02/01/2025 fails on its day, 01/13/2024 on its
  // month, and a truncated or empty text is refused rather than completed.
  for (const char* bad : {"15/07/2024", "02/01/2025", "", "01/13/2024", "01"}) {
    EXPECT_FALSE(KyEnt::DebutValide(bad)) << bad;
  }
  // An empty start gives an empty end, not an error.
  EXPECT_EQ(KyEnt::FinExercice(""), "");
  // The start proposed is 1 January of the year of the date given.
  EXPECT_EQ(KyEnt::DebutPropose("15/03/2025"), "01/01/2025");
}

// A code is exactly two ASCII letters or digits once trailing blanks are dropped: "zz " becomes
// ZZ, but " 1" is refused because a leading blank counts. Accented letters are refused in either
// case. An empty result means refusal. The literals with \xE9 and \xC9 are split because a hex
// escape would otherwise take the following 1 or A as more digits.
TEST(CompanyCodes, TypedCodeInCapitalsOrRefused) {
  struct Case {
    const char* typed;
    const char* code;
  } cases[] = {
      {"01", "01"},
      {"0a", "0A"},
      {"zz ", "ZZ"},
      {"1", ""},
      {"A-", ""},
      {"\xE9"
       "1",
       ""},
      {"..", ""},
      {"0/", ""},
      {"ABC", ""},
      {" 1", ""},
      {"", ""},
      {"\xC9"
       "A",
       ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KyEnt::CodeSaisi(c.typed), c.code) << c.typed;
}

TEST_F(CompanyRecords, DeclareMakesTheCompanyCurrent) {
  Company("01", "Alpha");
  Company("02", "Beta");
  KyEnt().DeclareEntreprise("02");
  EXPECT_EQ(kd.Cp(), "02");
  EXPECT_EQ(kd.CodeEnt(), "02");
  EXPECT_EQ(kd.NomEnt(), "Beta");
  EXPECT_EQ(kd.DateFinExer(), "31/12/2025");
  // The company's folder is the data folder followed by the code, with its closing slash.
  EXPECT_EQ(kd.DirEnt(), kd.DirFich() + "02/");
  // Kept for the next run.
  EXPECT_EQ(SystemFileService().LireParSyst(kd.DirFichSyst() + "KYWin.dat").ce, "02");

  try {
    KyEnt().DeclareEntreprise("03");
    FAIL() << "no anomaly";
  } catch (const RunEnded& e) {
    EXPECT_NE(e.message.find("03 Code Entreprise Inexistant "), std::string::npos);
    EXPECT_NE(e.message.find("DeclareEntreprise"), std::string::npos);
  }
  // The failed declaration of 03 leaves 02 as the current company.
  EXPECT_EQ(kd.Cp(), "02");
}

TEST_F(CompanyRecords, NameTakenByAnotherCompany) {
  Company("01", "Alpha");
  Company("02", "Beta");
  KyEnt ent;
  // The second argument is the code of the company asking; the result is the code of another
  // company bearing that name, or empty.
  EXPECT_EQ(ent.NomPrisPar("Beta", "01"), "02");
  // Trailing blanks do not make a name different.
  EXPECT_EQ(ent.NomPrisPar("Beta  ", "01"), "02");
  EXPECT_EQ(ent.NomPrisPar("Beta", "02"), "");  // its own name
  EXPECT_EQ(ent.NomPrisPar("Gamma", "01"), "");
}

TEST_F(CompanyRecords, PasswordsAreCheckedAgainstTheirHash) {
  const std::string stored = HashMotDePasse("SECR");
  EXPECT_TRUE(KyEnt::MotDePasseAccepte(stored, "SECR"));
  // Blanks after the typed password are ignored.
  EXPECT_TRUE(KyEnt::MotDePasseAccepte(stored, "SECR  "));
  EXPECT_FALSE(KyEnt::MotDePasseAccepte(stored, "SECX"));
  EXPECT_FALSE(KyEnt::MotDePasseAccepte(stored, ""));
  // A company with no password accepts an empty entry, but not an arbitrary one.
  EXPECT_TRUE(KyEnt::MotDePasseAccepte("", ""));
  EXPECT_FALSE(KyEnt::MotDePasseAccepte("", "SECR"));
  // No master password until its setting holds a hash; a clear text there opens nothing.
  EXPECT_EQ(KyEnt::EmpreinteMaitre(), "");
  std::ofstream(fs::path(kd.DirFichSyst()) / "KYMaitre.dat") << "MAIT\n";
  EXPECT_FALSE(KyEnt::MotDePasseAccepte(stored, "MAIT"));
  // The stream is a temporary, closed at the end of the statement, so the hash is on disk before
  // the next check. That check must see it although the setting was read before: the master hash
  // cannot be kept from an earlier call.
  std::ofstream(fs::path(kd.DirFichSyst()) / "KYMaitre.dat", std::ios::trunc)
      << HashMotDePasse("MAIT") << "\n";
  EXPECT_TRUE(KyEnt::MotDePasseAccepte(stored, "MAIT"));
  EXPECT_TRUE(KyEnt::MotDePasseAccepte("", "MAIT"));
  EXPECT_FALSE(KyEnt::MotDePasseAccepte(stored, "MAIX"));
}

TEST_F(CompanyRecords, PlaceholderValues) {
  Company("01", "Alpha");
  KyEnt().DeclareEntreprise("01");
  KyEnt::EntrepriseACreer();
  EXPECT_EQ(kd.CodeEnt(), "**");
  EXPECT_EQ(kd.NomEnt(), "Entreprise à Créer"_cp);
  EXPECT_EQ(kd.DateDebExer(), "");
  EXPECT_EQ(kd.ODebExer(), "0");
  KyEnt::EntrepriseAChoisir();
  EXPECT_EQ(kd.CodeEnt(), "??");
  EXPECT_EQ(kd.NomEnt(), "Entreprise à Choisir"_cp);
  EXPECT_EQ(kd.Cp(), "01");
}

TEST_F(CompanyRecords, SharedObjectsStoredInTheContext) {
  // The slots belong to the context shared by the KyDec objects, not to k, so what InstanceDllsKy
  // stores is visible here and outlives k.
  KyDec k;
  k.DllApplication() = nullptr;
  k.DllChoix() = nullptr;
  k.DllImp() = nullptr;
  k.DllEcran() = nullptr;
  k.DllFic() = nullptr;
  k.DllListe() = nullptr;
  k.DllS() = std::make_shared<FakeMessages>();  // whatever stood there is replaced
  InstalleClassesPartagees();  // as the launcher does before the application starts
  auto ent = std::make_shared<KyEnt>();
  CallByNameV(ent, "InstanceDllsKy", {});
  EXPECT_EQ(k.DllEnt(), ent);
  EXPECT_EQ(AsObject(CallByNameV(ent, "InstanceKyEnt", {})), ent);
  EXPECT_NE(dynamic_cast<KyChoix*>(k.DllChoix().get()), nullptr);
  EXPECT_NE(dynamic_cast<KyImp*>(k.DllImp().get()), nullptr);
  EXPECT_NE(dynamic_cast<KYAffichage*>(k.DllEcran().get()), nullptr);
  EXPECT_NE(dynamic_cast<KyMessage*>(k.DllMessage().get()), nullptr);
  EXPECT_NE(dynamic_cast<RecordFileService*>(k.DllFic().get()), nullptr);
  EXPECT_NE(dynamic_cast<BracketListService*>(k.DllListe().get()), nullptr);
  EXPECT_NE(dynamic_cast<KyApplication*>(k.DllApplication().get()), nullptr);
  EXPECT_NE(dynamic_cast<KyS*>(k.DllS().get()), nullptr);
  EXPECT_EQ(AsObject(CallByNameV(k.DllS(), "InstanceKyS", {})), k.DllS());
  EXPECT_EQ(AsObject(CallByNameV(k.DllApplication(), "InstanceKyApplication", {})),
            k.DllApplication());
  EXPECT_EQ(KyEnt::ClassesAbsentes(), "");
  // The objects are the library's own, the same at every call.
  const ObjectRef ecran = k.DllEcran(), fic = k.DllFic(), shell = k.DllApplication();
  // This KyEnt is a temporary that no shared pointer owns; DllEnt must still hold an object after
  // the call.
  KyEnt().InstanceDllsKy();
  EXPECT_EQ(k.DllEcran(), ecran);
  EXPECT_EQ(k.DllFic(), fic);
  EXPECT_EQ(k.DllApplication(), shell);
  EXPECT_EQ(AsObject(CallByNameV(k.DllEcran(), "InstanceKyEcran", {})), ecran);
  EXPECT_NE(k.DllEnt(), nullptr);
  // Emptied here because these two objects would otherwise stay in the shared context after the
  // test.
  k.DllS() = nullptr;
  k.DllApplication() = nullptr;
}

// Without the launcher's makers the company library cannot make the shell's and the system
// utilities' objects: it says so and leaves their slots as they are, filling the seven others.
TEST_F(CompanyRecords, SlotsOfTheClassesAboveAreLeftWithoutTheLaunchersMakers) {
  KyDec k;
  // An empty set of makers replaces whatever an earlier test installed. The setting is static, so
  // it lasts until InstalleClassesPartagees is called again below.
  KyEnt::InstalleClassesLanceur({});
  EXPECT_EQ(KyEnt::ClassesAbsentes(), "DllApplication,DllS");
  // One recognisable object goes in both slots, so an unchanged pointer shows that neither was
  // replaced nor cleared.
  const ObjectRef avant = std::make_shared<FakeMessages>();
  k.DllApplication() = avant;
  k.DllS() = avant;
  // Emptied first, so that finding a KyChoix there afterwards proves this call filled it.
  k.DllChoix() = nullptr;
  auto ent = std::make_shared<KyEnt>();
  ent->InstanceDllsKy();
  EXPECT_EQ(k.DllApplication(), avant);
  EXPECT_EQ(k.DllS(), avant);
  EXPECT_NE(dynamic_cast<KyChoix*>(k.DllChoix().get()), nullptr);
  EXPECT_EQ(k.DllEnt(), ent);
  // The launcher's makers given, the two slots are filled too.
  InstalleClassesPartagees();
  EXPECT_EQ(KyEnt::ClassesAbsentes(), "");
  ent->InstanceDllsKy();
  EXPECT_NE(dynamic_cast<KyApplication*>(k.DllApplication().get()), nullptr);
  EXPECT_NE(dynamic_cast<KyS*>(k.DllS().get()), nullptr);
  k.DllS() = nullptr;
  k.DllApplication() = nullptr;
}

TEST_F(CompanyRecords, ProgramsOfTheCompanyListAreMembers) {
  // The shell calls them by name on the company object (the list, the print, the copy).
  auto ent = std::make_shared<KyEnt>();
  for (const char* program : {"ConsEnt", "ListEnt", "DupEnt", "CopieEnt", "CalListEnt"}) {
    EXPECT_TRUE(ent->HasMember(program)) << program;
  }
  // The list of the companies by name: its two lists written back.
  Company("01", "Alpha");
  // False asks for the short lines, without the exercise dates. The two empty texts are outputs:
  // the call writes the lines and the codes back into a, which is why the arguments are kept in a
  // named vector.
  std::vector<Value> a{Value(false), Value(std::string()), Value(std::string())};
  CallByName(ent, "CalListEnt", a);
  // With no data files the size is 0, right-aligned on 12 characters, and both dates read Aucune.
  EXPECT_EQ(AsText(a[1]), "[[01,Alpha,           0,Aucune,Aucune]]");
  EXPECT_EQ(AsText(a[2]), "[01]");
}

}  // namespace
}  // namespace ky::test

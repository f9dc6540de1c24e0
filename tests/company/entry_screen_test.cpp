// The company entry screen driven by a script of edits.
#include <algorithm>
#include <fstream>

#include "ent_fixture.h"

namespace ky::test {
namespace {

// Key codes that end a scripted edit. A step written without a key ends with 13, the default in
// Edit. Key 0 has no name here because ScriptScreen gives it by itself once the script is used up.
constexpr std::int16_t CR = 13, UP = 38, PGUP = 33, F6 = 117, F7 = 118;

using CompanyEntryScreen = CompanyTest;

// The value offered by the n-th edit of field `f`.
std::string Offered(const ScriptScreen& s, const std::string& f, int n = 1) {
  // Next adds to edited and offered together, so one index serves both lists. The && lowers n only
  // on an edit of the field asked for: with n = 2 the first match brings it to 1 and the second to
  // 0, which returns that value.
  for (std::size_t i = 0; i < s.edited.size(); ++i) {
    if (s.edited[i] == f && --n == 0) return s.offered[i];
  }
  // A field edited fewer than n times gives this text, which equals no date or password, so the
  // comparison fails with a readable reason instead of reading past the list.
  return "<not edited>";
}

// Entries are compared whole, so a longer message that merely contains the text is not counted.
int Count(const std::vector<std::string>& v, const std::string& x) {
  return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// The whole line has to match. "MesSR NOM " with its last space is therefore found only when an
// empty text was shown on the name, which is how the tests see a refusal being cleared.
bool Logged(const ScriptScreen& s, const std::string& line) {
  return std::find(s.log.begin(), s.log.end(), line) != s.log.end();
}

TEST_F(CompanyEntryScreen, NewCompanyWithTheProposedDates) {
  // The date steps carry no text, so the values proposed by the screen are accepted as they stand.
  // There is no DF step: if the end were edited here, the field check in Next would fail.
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", "Alpha SA"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", "abcd"},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  // True once each step has been taken. Next also compares the field of each step with the one
  // really edited, so the two checks together pin the order of the fields.
  EXPECT_TRUE(s.used_up());
  // The fixture sets the working date to 15/03/2025. The start proposed is the first of January of
  // that year, and the blocking date is the day before that start.
  EXPECT_EQ(Offered(s, "DD"), "01/01/2025");
  EXPECT_EQ(Offered(s, "DC"), "31/12/2024");
  // The script never edits DF, so this value can only have come from ConsDon, the call that shows
  // a field without editing it.
  EXPECT_EQ(s.shown["DF"], "31/12/2025");
  EXPECT_TRUE(Logged(s, "MesAD CODE Création"_cp));
  auto r = Record("01");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Alpha SA");
  EXPECT_EQ(r->start, "01/01/2025");
  EXPECT_EQ(r->end, "31/12/2025");
  EXPECT_EQ(r->blocking, "31/12/2024");
  // A new company gets N, F and 1 as its three further values; joined, they are checked in one
  // comparison.
  EXPECT_EQ(r->further1 + r->further2 + r->further3, "NF1");
  EXPECT_TRUE(VerifMotDePasse(r->password_hash, "ABCD"));  // upper-cased, stored as a hash
  EXPECT_EQ(r->password_hash.find("ABCD"), std::string::npos);
  // Saved, the company is taken and its folders exist.
  EXPECT_EQ(kd.Cp(), "01");
  // The marker is the file @01.txt in the data folder. TearDown releases it through DeBlocage on
  // the company in use.
  EXPECT_TRUE(HasMarker("01"));
  EXPECT_TRUE(fs::is_directory(data / "01" / "Sauv"));
  EXPECT_TRUE(Logged(s, "Bas Enregistrement Précédent 01:Alpha SA"_cp));
  EXPECT_TRUE(Logged(s, "Titre ENTREE DES ENTREPRISES"));
}

TEST_F(CompanyEntryScreen, StartOnTheFirstOfAMonthOnly) {
  // 15/07/2024 is not the first of a month, so the start is asked again. 01/07/2024 is accepted
  // and gives an end twelve months on, 30/06/2025, and a blocking date one day before the start,
  // 30/06/2024.
  ScriptScreen s({{"CODE", "0a"},
                  {"NOM", "Gamma"},
                  {"DD", "15/07/2024"},
                  {"DD", "01/07/2024"},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  auto r = Record("0A");  // typed in lower case, stored in capitals
  ASSERT_TRUE(r);
  EXPECT_EQ(r->end, "30/06/2025");
  EXPECT_EQ(r->blocking, "30/06/2024");
  // No password is stored as an empty text and not as the hash of an empty word, so a company
  // without a password can be told from a protected one.
  EXPECT_EQ(r->password_hash, "");
}

TEST_F(CompanyEntryScreen, CodesRefusedWithoutAMessage) {
  // One character is too short, and a dash, an accented letter or path characters are refused;
  // after each the code is asked again. The accented code is written as two literals because a
  // hexadecimal escape takes in every hexadecimal digit that follows, and the "1" would become
  // part of it.
  ScriptScreen s({{"CODE", "1"},
                  {"CODE", "A-"},
                  {"CODE",
                   "\xC9"
                   "1"},
                  {"CODE", "../"},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  // The refusals leave nothing behind: no record written and no message box opened.
  EXPECT_TRUE(SystemFileService().Entreprises().empty());
  EXPECT_TRUE(messages->texts.empty());
}

TEST_F(CompanyEntryScreen, NameUsedByAnotherCompany) {
  Company("02", "Beta");
  Company("03", "Gamma");
  // Beta belongs to company 02, so the name is asked again, and "Be" is not accepted either. Gamma
  // passes although it is in the list, because the record that bears it is the one being changed.
  // Page Up on the start then returns to the code.
  ScriptScreen s({{"CODE", "03"},
                  {"NOM", "Beta"},
                  {"NOM", "Be"},
                  {"NOM", "Gamma"},  // its own name is kept
                  {"DD", std::nullopt, PGUP},
                  {"CODE", "", UP}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_TRUE(Logged(s, "MesSR NOM Nom déjà Existant sous le Code 02"_cp));
  // An empty text on the same line takes the refusal away.
  EXPECT_TRUE(Logged(s, "MesSR NOM "));
  EXPECT_EQ(Record("03")->name, "Gamma");
}

TEST_F(CompanyEntryScreen, BlockingDateMovesBackOnlyWithF7) {
  Company("01", "Alpha", "", "31/03/2025");
  // The stored blocking date is 31/03/2025. An earlier one, 28/02/2025, ended with Enter is
  // refused and the field asked again; the same date ended with F7 is accepted.
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", std::nullopt},
                  {"DD", std::nullopt},
                  {"DC", "28/02/2025"},
                  {"DC", "28/02/2025", F7},
                  {"MPEnt", ""},
                  {"MP", std::nullopt},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  // On a modification the stored date is offered, not the day before the start, which would be
  // 31/12/2024.
  EXPECT_EQ(Offered(s, "DC"), "31/03/2025");
  EXPECT_EQ(Record("01")->blocking, "28/02/2025");
  EXPECT_TRUE(Logged(s, "MesAD CODE MODIFICATION"));
}

// A blocking date after the end of the exercise is refused with a word, F7 or not.
TEST_F(CompanyEntryScreen, BlockingDateNeverAfterTheEndOfTheExercise) {
  // The proposed start of 01/01/2025 puts the end at 31/12/2025. One day later is refused with
  // Enter and with F7 alike, while the last day itself is accepted, so the limit is inclusive.
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", "Alpha"},
                  {"DD", std::nullopt},
                  {"DC", "01/01/2026"},
                  {"DC", "01/01/2026", F7},
                  {"DC", "31/12/2025"},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_TRUE(
      Logged(s, "MesSR DC Date de Blocage Postérieure à la Fin de l'Exercice 31/12/2025"_cp));
  EXPECT_EQ(Record("01")->blocking, "31/12/2025");
}

// F7 on the start date lets the end be typed: an exercise of 6 to 24 months ending on the last
// day of a month; anything else is refused with a word. A stored exercise of another length
// keeps its end when its start is kept.
TEST_F(CompanyEntryScreen, ExerciseOfAnotherLengthWithF7) {
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", "Alpha"},
                  {"DD", "01/07/2025", F7},
                  {"DF", "15/12/2026"},  // not the end of a month
                  {"DF", "31/12/2024"},  // before the start
                  {"DF", "31/07/2027"},  // 25 months
                  {"DF", "31/12/2026"},  // 18 months
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "01"},
                  {"NOM", std::nullopt},
                  {"DD", std::nullopt},  // kept: the 18 months stay
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  // The first DF edit starts from the value worked out from the typed start, before any of the
  // refused dates is entered.
  EXPECT_EQ(Offered(s, "DF"), "30/06/2026");  // twelve months proposed
  // One message for each of the three refused ends. It is shown on the line of the start, DD,
  // where the F7 hint normally stands, which is why the hint has to be put back later.
  EXPECT_EQ(Count(s.log, "MesSD DD Fin d'Exercice : Dernier Jour d'un Mois, 24 Mois au Plus"), 3);
  // Accepted, the end gives the start's hint its line back before the screen is drawn again.
  const auto refused =
      std::find(s.log.rbegin(), s.log.rend(),
                "MesSD DD Fin d'Exercice : Dernier Jour d'un Mois, 24 Mois au Plus");
  // Searched from the end of the log, this is the last refusal. Without one, the base() below
  // would give the beginning of the log and the search would cover the wrong calls.
  ASSERT_NE(refused, s.log.rend());
  // The base of a reverse iterator points one element further on in forward order, so the search
  // starts with the call right after the last refusal.
  const auto after = refused.base();
  // The next clearing of the screen closes the range. A hint shown only by the redraw lies outside
  // it, and the search below then returns redraw and fails the test.
  const auto redraw = std::find(after, s.log.end(), "EffaceEcran");
  EXPECT_NE(std::find(after, redraw, "MesSD DD F7 Exercice d'une autre Durée que 12 Mois"_cp),
            redraw);
  auto r = Record("01");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->start, "01/07/2025");
  EXPECT_EQ(r->end, "31/12/2026");
  // The blocking date follows the typed start, 01/07/2025, and not the start first proposed.
  EXPECT_EQ(r->blocking, "30/06/2025");
  EXPECT_EQ(kd.DateFinExer(), "31/12/2026");

  // A new start without F7 gives twelve months again.
  ScriptScreen t({{"CODE", "01"},
                  {"NOM", std::nullopt},
                  {"DD", "01/01/2026"},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  // The script has no DF step: a start typed and ended with Enter goes straight on to the blocking
  // date, and the field check in Next would report an edit of the end.
  KyEnt().EntEnt(t);
  EXPECT_TRUE(t.used_up());
  EXPECT_EQ(Record("01")->end, "31/12/2026");
}

TEST_F(CompanyEntryScreen, UpGoesBackOneFieldAndPageUpToTheCode) {
  // A step with this value types nothing, so the field keeps what it was offered and only the key
  // counts.
  const std::nullopt_t garde = std::nullopt;
  // Closes each script of the table: back at the code, an empty one is entered.
  const Edit fin{"CODE", "", CR};
  // Each row is played on a company of its own. The steps that follow an Up or Page Up name the
  // field the screen must return to, so a wrong jump fails in Next even when the record saved is
  // right.
  const struct {
    const char* quoi;
    std::vector<Edit> script;  // after the code
    const char* nom;           // the name saved, nullptr for nothing saved
  } cas[] = {
      {"Up on the name: the code", {{"NOM", "Alpha", UP}, fin}, nullptr},
      {"Up on the start: the name",
       {{"NOM", "Alpha"},
        {"DD", garde, UP},
        {"NOM", "Beta"},
        {"DD", garde},
        {"DC", garde},
        {"MPEnt", ""},
        {"MP", ""},
        fin},
       "Beta"},
      {"Page Up on the start: the code", {{"NOM", "Alpha"}, {"DD", garde, PGUP}, fin}, nullptr},
      {"Up on the end: the start",
       {{"NOM", "Alpha"},
        {"DD", garde, F7},
        {"DF", garde, UP},
        {"DD", garde},
        {"DC", garde},
        {"MPEnt", ""},
        {"MP", ""},
        fin},
       "Alpha"},
      {"Page Up on the end: the code",
       {{"NOM", "Alpha"}, {"DD", garde, F7}, {"DF", garde, PGUP}, fin},
       nullptr},
      {"Up on the blocking date: the start",
       {{"NOM", "Alpha"},
        {"DD", garde},
        {"DC", garde, UP},
        {"DD", garde},
        {"DC", garde},
        {"MPEnt", ""},
        {"MP", ""},
        fin},
       "Alpha"},
      {"Page Up on the blocking date: the code",
       {{"NOM", "Alpha"}, {"DD", garde}, {"DC", garde, PGUP}, fin},
       nullptr},
      {"Up on the old password: the blocking date",
       {{"NOM", "Alpha"},
        {"DD", garde},
        {"DC", garde},
        {"MPEnt", "", UP},
        {"DC", garde},
        {"MPEnt", ""},
        {"MP", ""},
        fin},
       "Alpha"},
      {"Up on the new password: the old one",
       {{"NOM", "Alpha"},
        {"DD", garde},
        {"DC", garde},
        {"MPEnt", ""},
        {"MP", "abcd", UP},
        {"MPEnt", ""},
        {"MP", ""},
        fin},
       "Alpha"},
      {"Page Up on the new password: the code",
       {{"NOM", "Alpha"}, {"DD", garde}, {"DC", garde}, {"MPEnt", ""}, {"MP", "abcd", PGUP}, fin},
       nullptr},
  };
  // Raised before use, so the ten rows get the codes 11 to 20. Starting at 10 keeps them all at
  // two characters, since a code of one is refused.
  int n = 10;
  for (const auto& c : cas) {
    const std::string code = std::to_string(++n);
    // Each company its own name: a name already used is refused.
    std::vector<Edit> script{{"CODE", code}};
    // Taken by copy, because the name is altered below and the table is constant.
    for (Edit e : c.script) {
      // Only a typed name gets the code added; a step without text has nothing to extend. In the
      // second row "Alpha" and "Beta" become "Alpha 12" and "Beta 12".
      if (e.field == "NOM" && e.text) *e.text += " " + code;
      script.push_back(e);
    }
    ScriptScreen s(script);
    KyEnt().EntEnt(s);
    EXPECT_TRUE(s.used_up()) << c.quoi;
    const auto r = Record(code);
    // A row without a name expects no record at all: leaving for the code drops the fields already
    // entered.
    ASSERT_EQ(r.has_value(), c.nom != nullptr) << c.quoi;
    if (r) {
      // The parentheses build a std::string first; without them two plain character pointers would
      // be added, which does not compile.
      EXPECT_EQ(r->name, c.nom + (" " + code)) << c.quoi;
      EXPECT_EQ(r->password_hash, "") << c.quoi;  // the word typed before Up is gone
    }
  }
}

// FinValide is static and works on its two texts alone, so no installation is set up. The rows
// stand on both sides of each limit: 24 months accepted and 25 refused, six months accepted, a day
// short of the month's end refused, February ending on the 28th or, in 2024, on the 29th, and an
// empty end refused.
TEST(CompanyExercise, EndsOfAnotherLength) {
  struct Case {
    const char *debut, *fin;
    bool ok;
  } cases[] = {
      {"01/01/2025", "31/12/2025", true},  {"01/07/2025", "31/12/2026", true},
      {"01/01/2025", "31/12/2026", true},  {"01/01/2025", "31/01/2027", false},
      {"01/01/2025", "30/06/2025", true},  {"01/01/2025", "29/06/2025", false},
      {"01/01/2025", "31/12/2024", false}, {"01/03/2024", "28/02/2025", true},
      {"01/03/2023", "29/02/2024", true},  {"01/01/2025", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KyEnt::FinValide(c.debut, c.fin), c.ok) << c.debut << " " << c.fin;
}

TEST_F(CompanyEntryScreen, OldPasswordChecked) {
  Company("01", "Alpha", "SECR");
  // Kept from before the run, to show that the save writes another hash for the same password.
  const std::string before = Record("01")->password_hash;
  // The old password is asked before the new one can be typed. A wrong word ended with Enter is
  // asked again; with Up or Page Up the user may leave the field, but only backwards, never on to
  // MP.
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", "Alpha Bis"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", "xxxx"},
                  {"MPEnt", "xxxx", UP},  // wrong: leaves back to the blocking date, not further
                  {"DC", std::nullopt},
                  {"MPEnt", "xxxx", PGUP},  // wrong: back to the code
                  {"CODE", "01"},
                  {"NOM", "Alpha Bis"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", "secr"},
                  {"MP", std::nullopt},  // the old password is kept
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  // Typed as "secr", the old password is offered in capitals as the new one, so passing over the
  // field keeps the protection instead of removing it.
  EXPECT_EQ(Offered(s, "MP"), "SECR");
  auto r = Record("01");
  EXPECT_EQ(r->name, "Alpha Bis");
  EXPECT_TRUE(VerifMotDePasse(r->password_hash, "SECR"));
  EXPECT_NE(r->password_hash, before);  // hashed again, with a new salt
}

TEST_F(CompanyEntryScreen, AbandonLeavesThePasswordField) {
  Company("01", "Alpha", "SECR");
  // The script stops after one wrong password. The next edit of MPEnt gets key 0 and AbandonSaisie
  // is set; if the screen went on asking for the password, Next would throw after 500 edits.
  ScriptScreen s({{"CODE", "01"},
                  {"NOM", std::nullopt},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", "xxxx"}});  // then every edit is abandoned
  KyEnt().EntEnt(s);
  // Next records a field before it looks at the script, so abandoned edits are listed too. The run
  // ends CODE, NOM, DD, DC, MPEnt, MPEnt, CODE: one password scripted, one abandoned, then the
  // code.
  EXPECT_EQ(s.edited.back(), "CODE");
  EXPECT_EQ(Count(s.edited, "MPEnt"), 2);
  EXPECT_EQ(Record("01")->name, "Alpha");
}

TEST_F(CompanyEntryScreen, FurtherValuesKeptOnModification) {
  // Values unlike the N, F and 1 of a new company. As 06 is created first in the same run, its
  // values would show up in 05 if the screen carried them from one record to the next.
  Company("05", "Old", "", "31/12/2024", "X", "Y", "Z");
  ScriptScreen s({{"CODE", "06"},
                  {"NOM", "New"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "05"},
                  {"NOM", "Older"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  auto r = Record("05");
  EXPECT_EQ(r->name, "Older");
  EXPECT_EQ(r->further1 + r->further2 + r->further3, "XYZ");
  // 06, created, became the company in use; 05, changed after it, did not take its place.
  EXPECT_EQ(kd.Cp(), "06");
  EXPECT_TRUE(HasMarker("06"));
  EXPECT_FALSE(HasMarker("05"));
}

TEST_F(CompanyEntryScreen, DeletionAsksTwice) {
  // The first question concerns the record, the second its files. A null second answer means that
  // the second question must not come at all: "N" stops the deletion, and so does "O" ended with
  // Up.
  struct Case {
    const char* first;
    std::int16_t first_key;
    const char* second;
    bool record_gone, folder_gone;
  } cases[] = {
      {"O", CR, "O", true, true},
      {"O", CR, "N", true, false},
      {"N", CR, nullptr, false, false},
      {"O", UP, nullptr, false, false},
  };
  for (const auto& c : cases) {
    // Set up again in each round, because the round before may have removed the record, the files
    // or both.
    Company("03", "Gamma");
    fs::create_directories(data / "03");
    std::ofstream(data / "03" / "03ECRIT.DAT") << "x";
    std::vector<Edit> script{{"CODE", "03", F6}, {"LON", c.first, c.first_key}};
    // Without a second answer the next step is the code, so an unexpected files question would
    // fail the field check.
    if (c.second) script.push_back({"LON", c.second, CR});
    script.push_back({"CODE", "", CR});
    ScriptScreen s(script);
    KyEnt().EntEnt(s);
    EXPECT_TRUE(s.used_up()) << c.first;
    EXPECT_EQ(!Record("03"), c.record_gone) << c.first << c.second;
    EXPECT_EQ(!fs::exists(data / "03" / "03ECRIT.DAT"), c.folder_gone) << c.first << c.second;
    EXPECT_TRUE(Logged(s, "MesAD CODE SUPPRESSION"));
    if (c.record_gone) {
      // With the record gone, the company name held in the context is replaced by the text
      // inviting a choice.
      EXPECT_EQ(kd.NomEnt(), "Entreprise à Choisir"_cp);
      EXPECT_TRUE(
          Logged(s, "Centre 28 Voulez vous Supprimer Tous les Fichiers de cette Entreprise"));
    }
  }
}

// A protected company is deleted only with its password (or the master password), asked after
// the confirmation; a wrong one is asked again, Up or Page Up keeps the company.
TEST_F(CompanyEntryScreen, DeletingAProtectedCompanyAsksItsPassword) {
  // The master password is stored as a hash, on one line of a file in the system folder. It is
  // written before the rounds, so it is in place for each of them.
  std::ofstream(fs::path(kd.DirFichSyst()) / "KYMaitre.dat") << HashMotDePasse("MAIT") << "\n";
  // The last row has no password step: the script ends after the confirmation, so the password is
  // abandoned with key 0, which must keep the company just as Up and Page Up do.
  struct Case {
    const char* name;
    std::vector<Edit> passwords;
    bool gone;
  } cases[] = {
      {"right", {{"MPEnt", "secr"}}, true},
      {"master", {{"MPEnt", "MAIT"}}, true},
      {"wrong then right", {{"MPEnt", "xxxx"}, {"MPEnt", "SECR"}}, true},
      {"wrong then up", {{"MPEnt", "xxxx"}, {"MPEnt", "xxxx", UP}}, false},
      {"page up", {{"MPEnt", "SECR", PGUP}}, false},
      {"abandoned", {}, false},
  };
  for (const auto& c : cases) {
    Company("03", "Gamma", "SECR");
    fs::create_directories(data / "03");
    std::vector<Edit> script{{"CODE", "03", F6}, {"LON", "O"}};
    script.insert(script.end(), c.passwords.begin(), c.passwords.end());
    // The files are asked about only once a password has been accepted and the record removed.
    if (c.gone) script.push_back({"LON", "O"});  // the files too
    // In the abandoned row the script must already be empty when the password is asked, so no
    // closing code is added.
    if (!c.passwords.empty()) script.push_back({"CODE", "", CR});
    ScriptScreen s(script);
    KyEnt().EntEnt(s);
    EXPECT_TRUE(s.used_up()) << c.name;
    EXPECT_EQ(!Record("03"), c.gone) << c.name;
    EXPECT_EQ(!fs::exists(data / "03"), c.gone) << c.name;
    // Deleted or kept, the company must not stay marked as taken.
    EXPECT_FALSE(HasMarker("03")) << c.name;
  }
  // Without a password the confirmation is enough.
  Company("04", "Delta");
  ScriptScreen s({{"CODE", "04", F6}, {"LON", "O"}, {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_FALSE(Record("04"));
}

// A company created on a code whose folder still holds the files of a company deleted earlier
// asks about them: kept ("OUI"), moved aside ("NON", and the message says where) or, left by Up,
// nothing written.
TEST_F(CompanyEntryScreen, CreationOnAFolderWithFilesAsksAboutThem) {
  // In the three outcomes the old file is used by the new company, moved to another folder, or
  // left where it was with no record created.
  struct Case {
    const char* answer;
    std::int16_t key;
    bool created, kept, moved;
  } cases[] = {
      {"O", CR, true, true, false},
      {"N", CR, true, false, true},
      {"O", UP, false, true, false},
  };
  for (const auto& c : cases) {
    // Clears what the round before left, including a folder set aside under a name that begins
    // with 03-Ancien-; otherwise the count of such folders below would include it.
    for (const auto& entry : fs::directory_iterator(data)) {
      if (entry.path().filename().string().starts_with("03")) fs::remove_all(entry.path());
    }
    fs::create_directories(data / "03" / "Sauv");
    std::ofstream(data / "03" / "03ECRIT.DAT") << "old";
    // Emptied so that the count of messages below is that of this round alone.
    messages->texts.clear();
    // The question about the files comes after the last field, before anything is written, so
    // leaving it with Up can still give up the creation.
    std::vector<Edit> script{{"CODE", "03"},          {"NOM", "Nouvelle"}, {"DD", std::nullopt},
                             {"DC", std::nullopt},    {"MPEnt", ""},       {"MP", ""},
                             {"LON", c.answer, c.key}};
    script.push_back({"CODE", "", CR});
    ScriptScreen s(script);
    KyEnt().EntEnt(s);
    EXPECT_TRUE(s.used_up()) << c.answer;
    EXPECT_TRUE(
        Logged(s, "Centre 28 Le Dossier de ce Code contient des Fichiers : les Reprendre ?"));
    EXPECT_EQ(Record("03").has_value(), c.created) << c.answer;
    EXPECT_EQ(fs::exists(data / "03" / "03ECRIT.DAT"), c.kept) << c.answer;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(data)) {
      if (entry.path().filename().string().starts_with("03-Ancien-")) {
        aside.push_back(entry.path());
      }
    }
    // Exactly one folder set aside when the answer is "N", none otherwise. The check also protects
    // the use of aside[0] below.
    ASSERT_EQ(aside.size(), c.moved ? 1u : 0u) << c.answer;
    if (c.moved) {
      // The content is read back to show that the old file itself was moved.
      std::ifstream in(aside[0] / "03ECRIT.DAT");
      std::string old;
      in >> old;
      EXPECT_EQ(old, "old");
      EXPECT_TRUE(fs::is_directory(data / "03" / "Sauv"));  // the new company's own folder
      ASSERT_EQ(messages->texts.size(), 1u);
      EXPECT_NE(messages->texts[0].find(aside[0].string()), std::string::npos)
          << messages->texts[0];
    }
    // A created company is taken and recorded. Both are undone here, or the next round would find
    // 03 existing and open a modification, in which the question does not belong.
    if (c.created) {
      KyEnt().DeBlocage("03");
      SystemFileService sf;
      ASSERT_TRUE(sf.ExisteEnt("03"));
      sf.SupEnt(sf.NoEnrEnt());
    }
    // Holds for each round: released just above after a creation, and not left behind by a
    // creation given up with Up.
    EXPECT_FALSE(HasMarker("03"));
  }
  // An empty folder (its backup folder alone) asks nothing.
  fs::remove_all(data / "03");
  fs::create_directories(data / "03" / "Sauv");
  // No LON step: a question about the files would meet the closing CODE step and fail the field
  // check.
  ScriptScreen s({{"CODE", "03"},
                  {"NOM", "Vide"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_TRUE(Record("03"));
}

TEST_F(CompanyEntryScreen, F6OnAnUnknownCodeCreates) {
  // There is nothing to delete under 09, so F6 leads to the name as for a new company, and no
  // confirmation is asked.
  ScriptScreen s({{"CODE", "09", F6}, {"NOM", std::nullopt, UP}, {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_TRUE(Logged(s, "MesAD CODE Création"_cp));
}

TEST_F(CompanyEntryScreen, CompanyInUseElsewhereIsNeitherSavedNorDeleted) {
  Company("04", "Delta");
  fs::create_directories(data / "04");
  ForeignMarker("04");
  // Both attempts in one run. The change goes through every field and is stopped only at the save;
  // the deletion is stopped after the confirmation, before any question about the files.
  ScriptScreen s({{"CODE", "04"},
                  {"NOM", "Delta Renamed"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "04", F6},
                  {"LON", "O"},
                  {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_EQ(Record("04")->name, "Delta");
  EXPECT_TRUE(fs::is_directory(data / "04"));
  // One message for each of the two refused attempts.
  EXPECT_EQ(messages->texts.size(), 2u);
  EXPECT_NE(kd.Cp(), "04");
}

// While a company's files are being removed, its marker keeps every other workstation out.
TEST_F(CompanyEntryScreen, NoOtherWorkstationCanTakeACompanyBeingDeleted) {
  Company("01", "Alpha");
  Company("03", "Gamma");
  fs::create_directories(data / "03");
  KyEnt ent;
  // This workstation already holds 01 while it deletes 03, so the marker of 03 has to be taken in
  // addition to its own.
  ASSERT_TRUE(ent.Blocage("01"));
  struct Watching : ScriptScreen {
    using ScriptScreen::ScriptScreen;
    // Notes whether the marker exists at the moment of each question, then lets the script answer
    // as usual.
    void SaiLON(bool& oui, std::int16_t& tr, const std::string& c) override {
      marked.push_back(fs::exists(marker));
      ScriptScreen::SaiLON(oui, tr, c);
    }
    fs::path marker;
    std::vector<bool> marked;
  } s({{"CODE", "03", F6}, {"LON", "O"}, {"LON", "O"}, {"CODE", "", CR}});
  // Set before the run, since the questions look at this path.
  s.marker = data / "@03.txt";
  ent.EntEnt(s);
  EXPECT_TRUE(s.used_up());
  // Taken after the confirmation, before the record goes, and held through the files question.
  EXPECT_EQ(s.marked, (std::vector<bool>{false, true}));
  EXPECT_FALSE(Record("03"));
  EXPECT_FALSE(HasMarker("03"));
  EXPECT_FALSE(fs::exists(data / "03"));
}

TEST_F(CompanyEntryScreen, DeletingTheCompanyHeldHereReleasesItsMarker) {
  Company("01", "Alpha");
  KyEnt ent;
  ASSERT_TRUE(ent.Blocage("01"));
  // The same KyEnt that took 01 deletes it, so its own marker is no obstacle, unlike one left by
  // another workstation.
  ScriptScreen s({{"CODE", "01", F6}, {"LON", "O"}, {"CODE", "", CR}});
  ent.EntEnt(s);
  EXPECT_FALSE(Record("01"));
  EXPECT_FALSE(HasMarker("01"));
  // This workstation has no company any more: the title names none.
  EXPECT_EQ(kd.Cp(), "");
}

TEST_F(CompanyEntryScreen, ANameRefusalGoesWhenTheUserGoesBackToTheCode) {
  Company("01", "Alpha");
  ScriptScreen s({{"CODE", "02"}, {"NOM", "Alpha"}, {"NOM", std::nullopt, UP}, {"CODE", "", CR}});
  KyEnt().EntEnt(s);
  EXPECT_TRUE(s.used_up());
  const auto refused =
      std::find(s.log.begin(), s.log.end(), "MesSR NOM Nom déjà Existant sous le Code 01"_cp);
  // Needed before the next search, which starts from this position in the log.
  ASSERT_NE(refused, s.log.end());
  // Looked for from the refusal onwards, so an empty text shown on the name before it does not
  // count as the clearing.
  EXPECT_NE(std::find(refused, s.log.end(), std::string("MesSR NOM ")), s.log.end());
}

}  // namespace
}  // namespace ky::test

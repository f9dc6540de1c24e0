// Typed entry and the field entry calls, driven by scripted keys on the in-memory screen:
// number limits, formulas, francs and roots, dates, yes/no answers, leaving a field with an
// invalid value, abandons, and the stored forms written back.
#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/entry_fixture.h"
#include "ui/entry/entry_state.h"

namespace ky {
namespace {

class EntryTypedTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    ks.EffaceEcran();
    std::string list =
        "[[N2,Montant,N2,12],[N0,Nombre,N0,8],[I0,Entier,I0,6],[I2,Entier2,I2,6],"
        "[S2,Simple,S2,10],[D2,Double,D2,18],[DT,Date,D],[OK,Oui,B],[TX,Texte,A,10]]";
    ks.Mates(list);
  }
  // Reset between scripted entries: a script that ran out abandoned the last one.
  void Fresh() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
  }
  const entry::FieldRecord& Rec(const std::string& name) {
    std::int16_t r = 0;
    ks.RechRub(name, r);
    return entry::EntryState().TableRubriques[static_cast<std::size_t>(r)];
  }
  // What the field's value shows on the screen.
  std::string Shown(const std::string& name, int count) {
    const auto& f = Rec(name);
    return Line(f.LigneRub, ks.ColWin(f.ColTexteRub), count);
  }
};

// Each value is typed and confirmed with Enter. An accepted value ends the entry with Enter; a
// refused one is asked again, and when the script has run out the entry is abandoned and the
// value on entry comes back.
TEST_F(EntryTypedTest, NumberChecksAndLimitsByStorageType) {
  struct Case {
    const char* field;
    std::string initial;  // stored form
    const char* typed;
    bool accepted;
    std::string stored;
  };
  const std::string i7 = KyNbCh::MKI(7);
  const Case cases[] = {
      {"N2", "1", "12.34", true, "12.34"},
      {"N2", "1", "12.345", false, "1.00"},  // three decimals; the display form comes back
      {"N2", "1", "-0.5", true, "-0.5"},
      {"N0", "", "1.5", false, "0"},
      {"I0", i7, "-32767", true, std::string("\x01\x80", 2)},
      {"I0", i7, "32767", true, std::string("\xFF\x7F", 2)},
      {"I0", i7, "40000", false, i7},
      {"I0", i7, "-32768", false, i7},
      {"I2", i7, "1.25", false, i7},  // a 2-byte integer cannot keep the fraction
      {"I2", i7, "3.00", true, KyNbCh::MKI(3)},
      {"S2", "", "100000", false, KyNbCh::MKS(0)},
      {"S2", "", "99999.99", true, KyNbCh::MKS(99999.99f)},
      {"S2", "", "-99999.99", true, KyNbCh::MKS(-99999.99f)},
      {"D2", "", "10000000000000", false, KyNbCh::MKD(0)},
      {"D2", "", "9999999999999.99", true, KyNbCh::MKD(9999999999999.99)},
      {"N2", "5", "abc", false, "5.00"},
      {"N2", "5", "1/0", false, "5.00"},  // a formula that cannot be computed is refused
      // The decimal comma, and blanks between groups of digits, as French users type them.
      {"N2", "1", "1500,5", true, "1500.5"},
      {"N2", "1", "1 500,50", true, "1500.50"},
      {"N2", "1", "-0,25", true, "-0.25"},
      {"N2", "1", "12,345", false, "1.00"},
      {"D2", "", "1 234 567,89", true, KyNbCh::MKD(1234567.89)},
      {"N2", "1", "1,2,3", false, "1.00"},
  };
  for (const Case& c : cases) {
    Fresh();
    scripted->Type(c.typed);
    scripted->Key(13);
    std::string v = c.initial;
    std::int16_t tr = -1;
    ks.Sai(c.field, v, tr);
    EXPECT_EQ(v, c.stored) << c.field << " " << c.typed;
    EXPECT_EQ(tr, c.accepted ? 13 : 0) << c.field << " " << c.typed;
    EXPECT_EQ(scripted->ran_out, !c.accepted) << c.field << " " << c.typed;
    EXPECT_TRUE(kd.SaisieCorrecte()) << c.field << " " << c.typed;
    EXPECT_EQ(Rec(c.field).ValRub, c.stored) << c.field << " " << c.typed;
  }
}

// A formula, an amount in francs or a computed value after a root is shown in the field for
// confirmation: a second Enter stores it.
TEST_F(EntryTypedTest, FormulasFrancsAndRootsAreShownForConfirmation) {
  struct Case {
    const char* field;
    const char* roots;
    const char* typed;
    int enters;
    const char* shown;
    const char* stored;
  };
  const Case cases[] = {
      {"N0", "[]", "12+3", 2, "15", "15"},
      {"N2", "[]", "100F", 2, "15.24", "15.24"},
      {"N2", "[]", "100f", 2, "15.24", "15.24"},
      {"N0", "[]", "10/3", 2, "3", "3"},     // rounded to the field's decimals
      {"I0", "[]", "7*3", 2, "21", "\x15"},  // MKI(21) = 15 00
      {"I2", "[]", "10/4", 2, "3", "\x03"},  // whole numbers only: 2.5 goes up to 3
      {"N2", "[E,e,F,f]", "F100.50", 1, "F100.50", "F100.50"},
      {"N2", "[E,e,F,f]", "E100F", 2, "E15.24", "E15.24"},
      {"N0", "[411,401]", "4011+1", 2, "4012", "4012"},
  };
  for (const Case& c : cases) {
    Fresh();
    scripted->Type(c.typed);
    for (int i = 0; i < c.enters; ++i) scripted->Key(13);
    std::string v;
    std::int16_t tr = -1;
    ks.Sai(c.field, v, tr, false, c.roots);
    std::string stored = c.stored;
    if (std::string(c.field)[0] == 'I') stored.resize(2, '\0');
    EXPECT_EQ(v, stored) << c.typed;
    EXPECT_EQ(tr, 13) << c.typed;
    EXPECT_FALSE(scripted->ran_out) << c.typed << ": the result was not asked for confirmation";
    EXPECT_EQ(Shown(c.field, static_cast<int>(std::string(c.shown).size()) + 1),
              std::string(c.shown) + " ")
        << c.typed;
  }
}

TEST_F(EntryTypedTest, LeavingUpOrDownWithAnInvalidValuePutsTheValueOnEntryBack) {
  for (int key : {38, 40, 33, 34}) {
    Fresh();
    scripted->Type("abcdefghijk");
    scripted->Key(key);
    std::string v = "12.5";
    std::int16_t tr = -1;
    ks.Sai("N2", v, tr);
    EXPECT_EQ(tr, key);
    EXPECT_EQ(v, "12.50");  // encoded again from the display form
    EXPECT_TRUE(kd.SaisieCorrecte());
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_EQ(Shown("N2", 12), "12.50       ");  // nothing left of the typed letters
  }
  // A packed field gets its bytes back.
  Fresh();
  scripted->Type("x");
  scripted->Key(38);
  std::string v = KyNbCh::MKI(-2);
  std::int16_t tr = -1;
  ks.Sai("I0", v, tr);
  EXPECT_EQ(tr, 38);
  EXPECT_EQ(v, KyNbCh::MKI(-2));
  // Enter on an invalid value asks again, on the text as the user left it.
  Fresh();
  scripted->Type("12.345");
  scripted->Key(13);
  scripted->Key(35);  // End
  scripted->Key(8);   // back onto the last decimal
  scripted->Type(" ");
  scripted->Key(13);
  v = "";
  ks.Sai("N2", v, tr);
  EXPECT_EQ(tr, 13);
  EXPECT_EQ(v, "12.34");
}

TEST_F(EntryTypedTest, DatesYesNoAndText) {
  DateService dates;
  // A date typed as digits gets its separators; the date check gives its day number.
  Fresh();
  scripted->Type("01022024");
  scripted->Key(13);
  std::string d;
  std::int16_t tr = -1;
  std::int32_t o = -1;
  ks.SaiD("DT", d, tr, o);
  EXPECT_EQ(d, "01/02/2024");
  EXPECT_EQ(tr, 13);
  EXPECT_EQ(o, dates.DateTexteNo("01/02/2024"));
  // An empty date is valid; the date order is 0.
  Fresh();
  scripted->Key(27);
  scripted->Key(13);
  ks.SaiD("DT", d, tr, o);
  EXPECT_EQ(d, "");
  EXPECT_EQ(o, 0);
  EXPECT_EQ(tr, 13);
  // A date that does not exist is asked again; the up arrow then puts the old one back.
  Fresh();
  scripted->Type("31022024");
  scripted->Key(13);
  scripted->Key(38);
  d = "15/03/2024";
  ks.SaiD("DT", d, tr, o);
  EXPECT_EQ(d, "15/03/2024");
  EXPECT_EQ(tr, 38);
  EXPECT_EQ(o, 0);

  // Yes/no: "O" shows "OUI"; typing n ends the entry at once.
  Fresh();
  scripted->Type("n");
  std::string b = "O";
  ks.Sai("OK", b, tr);
  EXPECT_EQ(b, "N");
  EXPECT_EQ(tr, 13);
  EXPECT_EQ(Shown("OK", 3), "NON");
  // SaisL: Enter keeps true, and the table holds "O".
  Fresh();
  scripted->Key(13);
  bool yes = true;
  ks.SaisL("OK", yes, tr);
  EXPECT_TRUE(yes);
  EXPECT_EQ(Rec("OK").ValRub, "O");
  Fresh();
  scripted->Type("N");
  ks.SaisL("OK", yes, tr);
  EXPECT_FALSE(yes);

  // SaiF starts after the value; Sai starts on it and the first key clears it.
  Fresh();
  scripted->Type("C");
  scripted->Key(13);
  std::string t = "AB";
  ks.SaiF("TX", t, tr);
  EXPECT_EQ(t, "ABC");
  Fresh();
  scripted->Type("C");
  scripted->Key(13);
  ks.Sai("TX", t, tr);
  EXPECT_EQ(t, "C");
  EXPECT_EQ(Rec("TX").ValRub, "C");
}

TEST_F(EntryTypedTest, EntryKindsAbandonAndKeyboardInterception) {
  // An entry kind other than "", "D" and "F" does nothing.
  std::string v = "12";
  std::int16_t tr = -5;
  ks.SaisDonnee("X", "N2", v, tr);
  EXPECT_EQ(v, "12");
  EXPECT_EQ(tr, -5);
  EXPECT_TRUE(scripted->timeouts.empty());  // no key was waited for

  // While the entry is abandoned, a field holding a valid value returns at once with 0.
  kd.AbandonSaisie() = true;
  v = "12";
  ks.Sai("N2", v, tr);
  EXPECT_EQ(tr, 0);
  EXPECT_EQ(v, "12.00");

  // Interception of the keyboard control: on during the entry when asked, off afterwards.
  ControlRef clavier = main->Find("ClavierKY");
  ASSERT_TRUE(clavier);
  clavier->SetProperty("Interception", Value(true));
  ks.Sai("N2", v, tr);
  EXPECT_FALSE(AsBool(clavier->Property("Interception")));
  Fresh();
  scripted->Key(13);
  ks.Sai("N2", v, tr, true);
  EXPECT_FALSE(AsBool(clavier->Property("Interception")));

  // An unknown field name ends the application before any key is read.
  EXPECT_THROW(ks.SaisDonnee("", "ZZ", v, tr), Ended);
  EXPECT_EQ(anomaly->message, "Code Rubrique Inconnu @<ZZ>@#~ Dans ~@RechRub@.");
}

TEST_F(EntryTypedTest, LayoutAndEntryByName) {
  std::vector<Value> lay{Value(std::string("[[Q,Quantite,N0,5]]"))};
  ks.CallByName("mates", lay);
  EXPECT_EQ(AsText(lay[0]), "[]");
  Fresh();
  scripted->Type("2*21");
  scripted->Key(13);
  scripted->Key(13);
  std::vector<Value> args{Value(std::string("Q")), Value(std::string("1")), Value()};
  ks.CallByName("Sai", args);
  EXPECT_EQ(AsText(args[1]), "42");
  EXPECT_EQ(AsLong(args[2]), 13);
  std::vector<Value> few{Value(std::string("Q"))};
  EXPECT_THROW(ks.CallByName("Sai", few), KyError);
}

// The choice lists' grid edits a cell drawn on a line control of its own: the value, and the
// value on entry put back, are drawn there and nowhere else.
TEST_F(EntryTypedTest, EntryOnASubstituteSurface) {
  ControlRef cell = main->AddNew(ControlKind::kPicture, "LigneGrille");
  cell->left = 1200;
  cell->top = 240 * 30;
  cell->width = 120 * 20;
  cell->height = 240;
  const auto surface = kyp->Snapshot()->cells;
  struct Case {
    const char* typed;
    int key;
    const char* stored;
  };
  for (const Case& c : {Case{"7", 13, "7"}, Case{"abc", 38, "12.50"}}) {
    Fresh();
    scripted->Type(c.typed);
    scripted->Key(c.key);
    std::string v = "12.5";
    std::int16_t tr = -1, col = 0;
    ks.ModDT(v, "N2", 0, 2, 240, 8, tr, 0, 0, "F", nullptr, "[]", "B", cell, 0, 0, &col);
    EXPECT_EQ(v, c.stored);
    EXPECT_EQ(tr, c.key);
    EXPECT_EQ(cell->Image().RowBytes(0).substr(2, 6),
              (std::string(c.stored) + "      ").substr(0, 6));
    EXPECT_EQ(kd.KyF(), kyp);
  }
  // The status line aside, the entry surface was not drawn on.
  const auto after = kyp->Snapshot()->cells;
  for (int row = 0; row < after.Rows(); ++row) {
    if (row == ks.NbLigne() - 1) continue;
    EXPECT_EQ(after.RowBytes(row), surface.RowBytes(row)) << row;
  }
  main->Remove(*cell);
}

// Alt+C opens the keyboard help over the field; its keys are its own until it closes, then the
// field goes on.
TEST_F(EntryTypedTest, HelpKeyOpensTheHelpWindowOverTheField) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "ky_entry_help_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "Aide");
  std::ofstream(dir / "Aide" / "Clavier.rtf") << R"({\rtf1 Touches du clavier\par})";
  const std::string saved = kd.DirProg();
  kd.DirProg() = dir.string() + "/";
  Fresh();
  scripted->Type("4");
  scripted->Key(67, 4);  // Alt+C
  scripted->Key(27);     // to the help window: closes it
  scripted->Type("2");
  scripted->Key(13);
  std::string v;
  std::int16_t tr = -1;
  ks.Sai("N0", v, tr);
  EXPECT_EQ(v, "42");
  EXPECT_EQ(tr, 13);
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(&Display::Get().ActiveWindow(), main.get());
  kd.DirProg() = saved;
  fs::remove_all(dir);
}

TEST_F(EntryTypedTest, YesNoAnswerRightOfAQuestion) {
  ks.AffPos(16, 2);
  ks.Aff("N", "Continuer ?");
  Fresh();
  scripted->Type("n");
  bool answer = true;
  std::int16_t tr = -1;
  ks.SaiLON(answer, tr);
  EXPECT_FALSE(answer);
  EXPECT_EQ(tr, 13);
  EXPECT_EQ(Line(16, 2, 16), "Continuer ? NON ");  // one column after the question
  // Cleared and left upward: the previous answer comes back.
  ks.AffPos(18, 2);
  ks.Aff("N", "Encore ?");
  Fresh();
  scripted->Key(27);
  scripted->Key(38);
  answer = true;
  ks.SaiLON(answer, tr);
  EXPECT_TRUE(answer);
  EXPECT_EQ(tr, 38);
  EXPECT_EQ(Line(18, 2, 12), "Encore ? OUI");
}

TEST_F(EntryTypedTest, TypeConversions) {
  struct Case {
    std::string stored;
    const char* type;
    const char* shown;
  };
  const Case cases[] = {
      {"   ", "B", "NON"},
      {"o", "B", "OUI"},
      {"O  ", "B", "OUI"},
      {"X", "B", "NON"},
      {"abc  ", "A", "abc"},
      {"01/02/2024 ", "D", "01/02/2024"},
      {"  12.125 ", "N2", "12.13"},
      {"", "N2", "0.00"},
      {"12abc", "N0", "12"},
      {KyNbCh::MKD(0), "D2", "0.00"},
      {KyNbCh::MKI(-32767), "I0", "-32767"},
      {KyNbCh::MKI(250), "I2", "250.00"},
      {KyNbCh::MKS(1.5f), "S1", "1.5"},
      {"", "I0", "0"},  // missing bytes read as zero
  };
  for (const Case& c : cases) {
    std::string v = c.stored, t = c.type;
    std::int16_t nb = 9, nd = 9;
    ks.DecodeType(v, t, nb, nd);
    EXPECT_EQ(v, c.shown) << c.type;
    EXPECT_EQ(t, std::string(c.type).substr(0, 1)) << c.type;
    EXPECT_EQ(nb, std::string(c.type).size() == 1 ? 0 : -1) << c.type;
    ks.CodeType(v, t, nb);
    if (nb != 0 && t != "N") {
      std::string back = v, bt = c.type;
      ks.DecodeType(back, bt, nb, nd);
      EXPECT_EQ(back, c.shown) << c.type << ": stored form read back";
    }
  }
  std::string v = "OUI";
  ks.CodeType(v, "B", 0);
  EXPECT_EQ(v, "O");

  EXPECT_FALSE(KySaisie::TransSLog("o"));
  EXPECT_TRUE(KySaisie::TransSLog("O"));
  EXPECT_EQ(KySaisie::TrLogS(false), "N");
  std::string l;
  KySaisie::TransLogS(true, l);
  EXPECT_EQ(l, "O");

  std::string t = "Q2";
  std::int16_t nb = 0, nd = 0;
  EXPECT_THROW(ks.DecodeType(v, t, nb, nd), Ended);
  EXPECT_EQ(anomaly->message, "Le Type de Donnée <@Q@> est Inconnu#~ Dans ~@DecodeType@."_cp);
  t = "";
  EXPECT_THROW(ks.DecodeType(v, t, nb, nd), Ended);
  EXPECT_EQ(anomaly->message, "Le Type de Donnée <@@> est Inconnu#~ Dans ~@DecodeType@."_cp);
  t = "X";
  anomaly->message.clear();
  EXPECT_THROW(ks.DecodeType(v, t, nb, nd), Ended);
  EXPECT_EQ(anomaly->message, KyAno::TexteAno(55));
}

}  // namespace
}  // namespace ky

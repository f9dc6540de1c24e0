// The line editor of one field, driven by scripted keys on the in-memory screen: modes, insert
// and overwrite, dates, yes/no answers, caret moves, clipboard, hidden values and the caret.
#include "platform/base/cp1252.h"
#include "platform/screen/services.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

constexpr int kLine = 4;     // the field's text line
constexpr int kColumn = 10;  // the column where its value starts

// Records the message boxes asked for.
class MessageProbe : public Object {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }
  std::vector<std::string> texts;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<MessageProbe>("Message", [](MessageProbe& p, std::span<Value> a) {
        p.texts.push_back(AsText(a[0]) + "|" + AsText(a[1]) + "|" + AsText(a[2]));
        return Value(std::string("Ok"));
      });
      return m;
    }();
    return t;
  }
};

class EntryEditorTest : public EntryKeysTest {
 protected:
  struct Result {
    std::string ch;
    std::int16_t tr;
    std::int16_t col;
  };

  // Edits `value` in a field of `len` characters with the keys already scripted.
  Result Edit(std::string value, const std::string& ims, const std::string& tv = "C", int len = 5,
              std::int16_t col = 0, const std::string& coul = "B") {
    const float lt = ks.WinLigne(kLine);
    const float ct = ks.WinCol(kColumn);
    const float czt = ct - ks.WinCol(0.6f);
    const float lzt = ks.WinCol(static_cast<float>(len + 2));
    std::int16_t tr = -1;
    ks.Modif(lt, kColumn, ct, static_cast<std::int16_t>(len), lzt, czt, tv, value, tr, ims, col,
             coul);
    EXPECT_FALSE(scripted->ran_out) << "the script ran out before the field ended";
    return {value, tr, col};
  }
  // The value's cells on the screen.
  std::string Shown(int count) { return Line(kLine, kColumn, count); }
};

TEST_F(EntryEditorTest, ModesDecideWhereTheCaretStartsAndWhetherTheFirstKeyClears) {
  struct Case {
    std::string ims;
    std::string result;
  };
  for (const Case& c : {Case{"F", "X"}, Case{"P", "XB"}, Case{"V", "ABX"}, Case{"Infini", "X"}}) {
    scripted->Type("X");
    scripted->Key(13);
    Result r = Edit("AB", c.ims);
    EXPECT_EQ(r.ch, c.result) << c.ims;
    EXPECT_EQ(r.tr, 13) << c.ims;
  }
  // Mode "E" starts at the given column and never clears.
  scripted->Type("X");
  scripted->Key(13);
  EXPECT_EQ(Edit("ABCDE", "E", "C", 5, 4).ch, "ABCXE");
}

TEST_F(EntryEditorTest, InsertModeShiftsTheRestAndDropsTheLast) {
  KySaisie::SetModeInsertion(true);
  scripted->Type("X");
  scripted->Key(13);
  Result r = Edit("ABCDE", "E", "C", 5, 2);
  EXPECT_EQ(r.ch, "AXBCD");
  EXPECT_EQ(r.col, 3);
  // The mode stays for the next field; Insert turns it off.
  EXPECT_TRUE(KySaisie::ModeInsertion());
  scripted->Key(45);
  scripted->Type("Y");
  scripted->Key(13);
  EXPECT_EQ(Edit("ABCDE", "E", "C", 5, 2).ch, "AYCDE");
  EXPECT_FALSE(KySaisie::ModeInsertion());
}

TEST_F(EntryEditorTest, DeleteShiftsLeftAndBackspaceOnlyMoves) {
  scripted->Key(46);
  scripted->Key(13);
  Result r = Edit("ABCDE", "E", "C", 5, 2);
  EXPECT_EQ(r.ch, "ACDE");
  EXPECT_EQ(Shown(5), "ACDE ");
  scripted->Key(8);
  scripted->Key(8);
  scripted->Key(13);
  r = Edit("ABCDE", "E", "C", 5, 3);
  EXPECT_EQ(r.ch, "ABCDE");
  EXPECT_EQ(r.col, 1);
}

TEST_F(EntryEditorTest, DateSeparatorsComeByThemselves) {
  scripted->Type("31");
  scripted->Key(13);
  Result r = Edit("", "F", "D", 10);
  EXPECT_EQ(r.ch, "31/");
  EXPECT_EQ(r.col, 4);
  scripted->Type("31");
  scripted->Key(37);  // left from 4 skips the separator
  scripted->Key(13);
  r = Edit("", "F", "D", 10);
  EXPECT_EQ(r.col, 2);
  scripted->Type("311299");
  scripted->Key(13);
  r = Edit("", "F", "D", 10);
  EXPECT_EQ(r.ch, "31/12/99");
  EXPECT_EQ(r.col, 9);
  scripted->Key(39);  // right from 2 lands on 4
  scripted->Key(13);
  EXPECT_EQ(Edit("31/12/1999", "E", "D", 10, 2).col, 4);
  // Delete does nothing before the year and shifts the year from position 7 on.
  scripted->Key(46);
  scripted->Key(13);
  EXPECT_EQ(Edit("31/12/1999", "E", "D", 10, 2).ch, "31/12/1999");
  scripted->Key(46);
  scripted->Key(13);
  EXPECT_EQ(Edit("31/12/1999", "E", "D", 10, 7).ch, "31/12/999");
  // Insert is refused in a date field.
  scripted->Key(45);
  scripted->Key(13);
  Edit("31/12/1999", "E", "D", 10, 7);
  EXPECT_FALSE(KySaisie::ModeInsertion());
}

TEST_F(EntryEditorTest, YesNoAnswerEndsOnOAndN) {
  scripted->Type("o");
  Result r = Edit("NON", "F", "B", 3);
  EXPECT_EQ(r.ch, "OUI");
  EXPECT_EQ(r.tr, 13);
  scripted->Type("N");
  EXPECT_EQ(Edit("", "F", "B", 3).ch, "NON");
  // Any other character is refused with the bell: the answer stays as it was.
  const int before = scripted->Beeps();
  scripted->Type("x");
  scripted->Key(13);
  r = Edit("OUI", "F", "B", 3);
  EXPECT_EQ(r.ch, "OUI");
  EXPECT_EQ(r.col, 1);
  EXPECT_EQ(scripted->Beeps() - before, 1);
}

TEST_F(EntryEditorTest, CaretMovesByTabsWordsAndEnds) {
  struct Case {
    std::string value;
    std::int16_t start;
    std::vector<std::pair<int, int>> keys;
    int end;
  };
  const Case cases[] =
      {
          {"", 1, {{9, 0}}, 8},
          {"", 1, {{9, 0}, {9, 0}}, 10},
          {"", 5, {{9, kShift}}, 1},
          {"", 9, {{9, kShift}}, 2},
          {"AB CD", 5, {{39, kCtrl}}, 5},  // inside the last word: stays
          {"AB CD", 1, {{39, kCtrl}}, 4},  // to the next word
          {"AB CD", 4, {{37, kCtrl}}, 1},  // start of the second word → start of the first
          {"AB CD", 5, {{37, kCtrl}}, 4},
          {"AB", 1, {{35, 0}}, 3},  // End: after the value
          {"ABC", 3, {{36, 0}}, 1},
          {"ABC", 2, {{27, 0}, {35, 0}}, 2},  // Escape leaves a used length of 1
      };
  for (const Case& c : cases) {
    for (auto [vk, shift] : c.keys) scripted->Key(vk, shift);
    scripted->Key(13);
    EXPECT_EQ(Edit(c.value, "E", "C", 10, c.start).col, c.end) << c.value << " from " << c.start;
  }
}

TEST_F(EntryEditorTest, CtrlEndCutsTheRest) {
  scripted->Key(35, kCtrl);
  scripted->Key(35);
  scripted->Key(13);
  Result r = Edit("ABCDE", "E", "C", 5, 3);
  EXPECT_EQ(r.ch, "AB");
  EXPECT_EQ(r.col, 3);
}

TEST_F(EntryEditorTest, CtrlRTypesTheCharacterLeftOfTheCaretAgain) {
  scripted->Key(82, kCtrl);
  scripted->Key(13);
  Result r = Edit("ABC", "V", "C", 5);
  EXPECT_EQ(r.ch, "ABCC");
  EXPECT_EQ(r.col, 5);
}

TEST_F(EntryEditorTest, EndingKeys) {
  struct Case {
    int vk, shift, tr;
  };
  for (const Case& c : {Case{123, 0, 123}, Case{112, 0, 112}, Case{38, 0, 38}, Case{40, 0, 40},
                        Case{33, 0, 33}, Case{34, 0, 34}}) {
    scripted->Key(c.vk, c.shift);
    EXPECT_EQ(Edit("AB", "F").tr, c.tr) << c.vk;
  }
  // F13 and Shift+F1 do not end the field.
  scripted->Key(124);
  scripted->Key(112, kShift);
  scripted->Key(123);
  EXPECT_EQ(Edit("AB", "F").tr, 123);
}

TEST_F(EntryEditorTest, ValueTooLongIsShownCutWithAMarker) {
  scripted->Key(13);
  Result r = Edit("ABCDEFGHIJKL", "F", "C", 10);
  EXPECT_EQ(Shown(10), "ABCDEFGHI\x16");
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowText(Row(kLine)).substr(Col(kColumn) + 9, 3), "\xEF\xBF\xBD");
  EXPECT_EQ(r.ch, "ABCDEFGHI");  // the marker is a control byte: not kept at the end
}

TEST_F(EntryEditorTest, HiddenValueShowsBulletsAndIsNeverCopied) {
  auto probe = std::make_shared<MessageProbe>();
  kd.DllMessage() = probe;
  Clipboard::SetText("before");
  scripted->Type("abc");
  scripted->Key(36);
  scripted->Key(67, kCtrl);
  scripted->Key(13);
  Result r = Edit("", "I", "C", 5);
  EXPECT_EQ(r.ch, "abc");
  EXPECT_EQ(Shown(5), "\x95\x95\x95  ");
  EXPECT_EQ(Clipboard::GetText(), "before");
  EXPECT_TRUE(probe->texts.empty());
  // A visible value is copied from the caret on and the message says so.
  scripted->Key(39);
  scripted->Key(67, kCtrl);
  scripted->Key(13);
  Edit("ABC", "F", "C", 5);
  EXPECT_EQ(Clipboard::GetText(), "BC");
  ASSERT_EQ(probe->texts.size(), 1u);
  EXPECT_EQ(probe->texts[0], "Information|Presse Papier|@BC  @ est dans le Presse Papier");
}

TEST_F(EntryEditorTest, PasteNeverStoresControlBytes) {
  Clipboard::SetText("A\tB\r\n");
  scripted->Key(86, kCtrl);
  scripted->Key(13);
  EXPECT_EQ(Edit("", "F", "C", 8).ch, "A B");
  KySaisie::SetModeInsertion(true);
  Clipboard::SetText("XY");
  scripted->Key(86, kCtrl);
  scripted->Key(13);
  EXPECT_EQ(Edit("ABCD", "E", "C", 5, 2).ch, "AXYBC");
}

TEST_F(EntryEditorTest, TypedControlBytesAreNotStored) {
  ks.ClavierVirtuel(std::string("A\x01"
                                "B"),
                    13, false);
  EXPECT_EQ(Edit("", "F", "C", 5).ch, "AB");
}

TEST_F(EntryEditorTest, KeysFromTheQueueKeepTheFirstKeyState) {
  // The queue's Escape and Home do not use up the first key: typing X at 1 still clears.
  ks.ClavierVirtuel("", 0);
  scripted->Push(KeyEvent{});  // two passes without a key while the queue replays
  scripted->Push(KeyEvent{});
  scripted->Type("X");
  scripted->Key(13);
  EXPECT_EQ(Edit("ABC", "F").ch, "X");
}

TEST_F(EntryEditorTest, LongFieldsShowPositionsPastNineHundredAndNinetyNine) {
  scripted->Key(35);  // End: position 1000
  scripted->Key(13);
  Result r = Edit(std::string(999, 'x'), "Infini");
  EXPECT_EQ(r.col, 1000);
  EXPECT_EQ(r.tr, 13);
  EXPECT_NE(Line(ks.NbLigne() - 1).find("Curseur 1000"), std::string::npos);
}

TEST_F(EntryEditorTest, StatusLineShowsTheCaretPosition) {
  ks.DimensionFeuille(20, 40);
  scripted->Key(13);
  Edit("", "F");
  const std::string status = Line(ks.NbLigne() - 1);
  EXPECT_NE(status.find("Curseur 001"), std::string::npos) << status;
  EXPECT_EQ(Line(ks.NbLigne() - 2).find("Curseur"), std::string::npos);
}

TEST_F(EntryEditorTest, StatusLineMovedByAGrownSurfaceLeavesNoCopyBehind) {
  // Between two fields a block makes the surface taller and wider: the status line goes to the
  // new last line and centre, and its copy at the old place goes. A text drawn over the old place
  // meanwhile is left alone.
  for (bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered" : "free");
    ks.EffaceEcran(true);
    ks.DimensionFeuille(10, 40);
    scripted->Key(13);
    Edit("", "F");
    const int old_line = ks.NbLigne() - 1;
    ks.AffPos(8);
    ks.EspaceFeuille(ks.WinCol(70), ks.WinLigne(6));
    if (covered) ks.AfficheCentre(old_line, "N", "Curseur 001 --------------");
    scripted->Key(13);
    Edit("", "F");
    int shown = 0;
    for (int l = 0; l < ks.NbLigne(); ++l) {
      if (Line(l).find("Curseur 001") != std::string::npos) ++shown;
    }
    EXPECT_EQ(shown, covered ? 2 : 1);
    EXPECT_NE(Line(ks.NbLigne() - 1).find("Curseur 001"), std::string::npos);
  }
}

TEST_F(EntryEditorTest, CaretStandsUnderTheCurrentCharacterOnlyWhileWaiting) {
  scripted->Key(39);
  scripted->Key(45);
  scripted->Key(13);
  scripted->carets.clear();
  Edit("AB", "V");
  // One poll per key: the caret at the value's third, then fourth cell, in insert mode after
  // the Insert key.
  ASSERT_GE(scripted->carets.size(), 3u);
  const CaretState first = scripted->carets[0];
  EXPECT_TRUE(first.visible);
  EXPECT_FALSE(first.insert);
  EXPECT_EQ(first.row, Row(kLine));
  EXPECT_EQ(first.column, Col(kColumn + 2));
  EXPECT_EQ(scripted->carets[1].column, Col(kColumn + 3));
  EXPECT_TRUE(scripted->carets[2].insert);
  Display::Get().Refresh();
  EXPECT_FALSE(screen->Caret().visible);
  for (int t : scripted->timeouts) EXPECT_GT(t, 0);  // the wait sleeps on the terminal
}

TEST_F(EntryEditorTest, AFullValueRefusesMoreWithTheBell) {
  // What does not fit is refused with the bell, never written over the last character; a
  // password, which the user cannot see, refuses in either mode. A caret moved back onto the
  // last character still overwrites it.
  struct Case {
    std::string ims;
    bool insert;
    std::string typed;
    std::string value;
    int beeps;
  } cases[] = {
      {"I", false, "secret", "secr", 2}, {"I", true, "secret", "secr", 2},
      {"I", false, "abcd", "abcd", 0},   {"F", false, "secret", "secr", 2},
      {"V", false, "abcdef", "abcd", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ims + (c.insert ? " insert " : " ") + c.typed);
    KySaisie::SetModeInsertion(c.insert);
    const int before = scripted->Beeps();
    scripted->Type(c.typed);
    scripted->Key(13);
    Result r = Edit("", c.ims, "C", 4);
    EXPECT_EQ(r.ch, c.value);
    EXPECT_EQ(scripted->Beeps() - before, c.beeps);
  }
  KySaisie::SetModeInsertion(false);
  const int before = scripted->Beeps();
  scripted->Type("abcd");
  scripted->Key(39);  // right: the caret stays on the last character, now to edit it
  scripted->Type("x");
  scripted->Key(13);
  EXPECT_EQ(Edit("", "F", "C", 4).ch, "abcx");
  EXPECT_EQ(scripted->Beeps() - before, 0);
}

TEST_F(EntryEditorTest, ValueIsRedrawnInBlackAtTheEnd) {
  scripted->Type("XY");
  scripted->Key(13);
  Edit("", "F", "C", 5, 0, "I");
  EXPECT_EQ(Shown(5), "XY   ");
  EXPECT_EQ(CellOf(kLine, kColumn).fore, kd.Noir());
  EXPECT_EQ(CellOf(kLine, kColumn).back, kd.Blanc());
}

TEST_F(EntryEditorTest, AbandonReturnsAtOnceWithNoEndingKey) {
  kd.AbandonSaisie() = true;
  std::string value = "AB";
  std::int16_t tr = -1, col = 2;
  ks.Modif(ks.WinLigne(kLine), kColumn, ks.WinCol(kColumn), 5, ks.WinCol(7),
           ks.WinCol(kColumn - 0.6f), "C", value, tr, "F", col);
  EXPECT_EQ(tr, 0);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(value, "AB   ");
}

TEST_F(EntryEditorTest, FieldOfNoLengthReturnsAtOnce) {
  Result r = Edit("", "F", "C", 0);
  EXPECT_EQ(r.tr, 0);
  EXPECT_EQ(r.ch, "");
  EXPECT_TRUE(scripted->timeouts.empty());
}

TEST_F(EntryEditorTest, SurfaceTallerThanTheWindowScrollsToTheEditedLine) {
  ks.DimensionFeuille(60, 20);  // 60 lines in a client area of 39
  ASSERT_DOUBLE_EQ(kyp->top, 0);
  scripted->Key(13);
  const float lt = ks.WinLigne(50);
  std::string value = "AB";
  std::int16_t tr = 0, col = 0;
  ks.Modif(lt, 5, ks.WinCol(5), 5, ks.WinCol(7), ks.WinCol(4.4f), "C", value, tr, "V", col);
  ASSERT_EQ(scripted->carets.size(), 1u);
  const CaretState caret = scripted->carets[0];
  EXPECT_TRUE(caret.visible);
  // Above the surface's function-key and status lines, kept on the screen's last two rows.
  EXPECT_LT(caret.row, 40 - 2);
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowBytes(caret.row).substr(static_cast<std::size_t>(Col(5)), 2), "AB");
}

// The screen's rows noted at each wait for a key, beside the caret the scripted screen notes.
class NotingScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    std::vector<std::string> rows;
    for (int r = 0; r < Rows(); ++r) rows.push_back(RowBytes(r));
    shots.push_back(std::move(rows));
    return ScriptedScreen::Poll(timeout_ms);
  }
  std::vector<std::vector<std::string>> shots;
};

// A form wider than the smallest terminal: its third field is laid out past the right edge. The
// view moves sideways, by whole columns, to the field typed into with its label, and comes back
// with the caret; the caption, function-key and status lines stay where they were.
TEST_F(EntryKeysTest, FieldPastTheRightEdgeIsTypedIntoInSight) {
  auto owned = std::make_unique<NotingScreen>(100, 30);
  NotingScreen& shown = *owned;
  Display::Get().Install(std::move(owned));
  scripted = &shown;
  main->caption = " Essai de saisie large";
  std::string description =
      "[[A,Nom,A,5],[B,Ville du client,A,50,ML],[C,Code postal,A,5,ML],[D,Pays,A,4]]";
  ks.Mates(description);
  ASSERT_GT(kyp->ScaleWidth(), 100 * 120);
  ks.MesBasEcran("B", "F1 Enregistrement - F2 Fin");
  // A help text under the far field, past the screen's edge: the surface stays as wide.
  ks.MesSD("C", "B", "Cinq chiffres");
  std::string nom, ville, code, pays;
  std::int16_t tr = 0;
  struct Step {
    std::string name;
    std::string* value;
    std::string typed;
    std::size_t first_shot = 0;  // the screen when the field waits for its first key
  };
  std::vector<Step> steps = {
      {"A", &nom, "Dupon"}, {"B", &ville, "Lyon"}, {"C", &code, "69001"}, {"D", &pays, "FR"}};
  for (Step& s : steps) {
    scripted->Type(s.typed);
    scripted->Key(13);
    s.first_shot = shown.shots.size();
    ks.Sai(s.name, *s.value, tr, false, "[]", "B");
    ASSERT_FALSE(scripted->ran_out) << s.name;
  }
  EXPECT_EQ(nom, "Dupon");
  EXPECT_EQ(ville, "Lyon");
  EXPECT_EQ(code, "69001");
  EXPECT_EQ(pays, "FR");
  ASSERT_EQ(shown.shots.size(), shown.carets.size());

  // The caption, the function-key line and the status line: the rows that hold them at the
  // first field, shown the same at every wait.
  const std::vector<std::string>& first = shown.shots[steps[0].first_shot];
  const auto row_of = [&](const std::string& text) {
    for (std::size_t r = 0; r < first.size(); ++r) {
      if (first[r].find(text) != std::string::npos) return r;
    }
    return first.size();
  };
  const std::size_t keys = row_of("F1 Enregistrement - F2 Fin");
  const std::size_t status = row_of("Curseur 001");
  ASSERT_LT(keys, first.size());
  ASSERT_LT(status, first.size());
  EXPECT_EQ(first[keys].find("F1 Enregistrement - F2 Fin"), (100 - 26) / 2u) << first[keys];
  for (std::size_t i = 0; i < shown.shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown.shots[i][0], first[0]);
    EXPECT_EQ(shown.shots[i][keys], first[keys]);
    EXPECT_EQ(shown.shots[i][status].find("Curseur 00"), first[status].find("Curseur 001"));
  }

  // At every wait inside a field, the caret is on the screen in the value's box right after the
  // field's label, with what is typed so far before it.
  const std::string labels[] = {"Nom", "Ville du client", "Code postal", "Pays"};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const std::size_t end = k + 1 < steps.size() ? steps[k + 1].first_shot : shown.shots.size();
    ASSERT_LT(steps[k].first_shot, end);
    const int value = shown.carets[steps[k].first_shot].column;
    for (std::size_t i = steps[k].first_shot; i < end; ++i) {
      SCOPED_TRACE(labels[k] + " " + std::to_string(i - steps[k].first_shot));
      const CaretState& caret = shown.carets[i];
      ASSERT_TRUE(caret.visible);
      ASSERT_LT(caret.column, 100);
      const std::string& row = shown.shots[i][static_cast<std::size_t>(caret.row)];
      const std::size_t label = row.find(labels[k]);
      ASSERT_NE(label, std::string::npos) << row;
      EXPECT_GT(value, static_cast<int>(label + labels[k].size()));
      EXPECT_LE(value, static_cast<int>(label + labels[k].size() + 3));
      ASSERT_GE(caret.column, value);
      const std::size_t before = static_cast<std::size_t>(caret.column - value);
      EXPECT_EQ(row.substr(static_cast<std::size_t>(value), before),
                steps[k].typed.substr(0, before))
          << row;
    }
  }
  // The third field moved the view to the left, the first column gone; the fourth brought it
  // back.
  const std::size_t line1 = static_cast<std::size_t>(shown.carets[steps[0].first_shot].row);
  const std::vector<std::string>& third = shown.shots[steps[2].first_shot];
  EXPECT_LT(third[line1].find("Code postal"), first[line1].find("Code postal"));
  EXPECT_EQ(third[line1].find("Nom"), std::string::npos) << third[line1];
  EXPECT_NE(third[line1 + 1].find("Cinq chiffres"), std::string::npos) << third[line1 + 1];
  EXPECT_EQ(shown.shots[steps[3].first_shot][line1].find("Nom"), first[line1].find("Nom"));
}

// A form taller than a terminal of 24 lines: the caret going down past the last row shown
// scrolls the form's rows by whole lines, and back up; the caption stays on top, the function-key
// and status lines on the screen's last two rows, and the field typed into is in sight with its
// label at every wait.
TEST_F(EntryKeysTest, FormTallerThanTheTerminalScrollsUnderStillLines) {
  auto owned = std::make_unique<NotingScreen>(100, 24);
  NotingScreen& shown = *owned;
  Display::Get().Install(std::move(owned));
  scripted = &shown;
  main->caption = " Essai de saisie haute";
  constexpr int kChamps = 24;
  std::string description = "[";
  std::vector<std::string> noms, libelles;
  for (int i = 1; i <= kChamps; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    noms.push_back("C" + n);
    libelles.push_back("Rubrique " + n);
    description += (i > 1 ? "," : "") + std::string("[C") + n + ",Rubrique " + n + ",A,4]";
  }
  description += "]";
  ks.Mates(description);
  ASSERT_GT(kyp->ScaleHeight(), 23 * 240) << "the form is taller than the screen";
  ks.MesBasEcran("B", "F1 Enregistrement - F2 Fin");
  // Down every field with Enter, then back up to the first with the up arrow.
  std::vector<std::string> valeurs(kChamps);
  std::vector<std::size_t> ordre, premiere;  // the field of each step, its first wait
  std::int16_t tr = 0;
  for (int i = 0; i < kChamps; ++i) {
    scripted->Type("v" + std::to_string(i + 1));
    scripted->Key(13);
    ordre.push_back(static_cast<std::size_t>(i));
    premiere.push_back(shown.shots.size());
    ks.Sai(noms[static_cast<std::size_t>(i)], valeurs[static_cast<std::size_t>(i)], tr, false, "[]",
           "B");
    ASSERT_FALSE(scripted->ran_out) << noms[static_cast<std::size_t>(i)];
  }
  for (int i = kChamps - 1; i >= 0; --i) {
    scripted->Key(38);
    ordre.push_back(static_cast<std::size_t>(i));
    premiere.push_back(shown.shots.size());
    ks.Sai(noms[static_cast<std::size_t>(i)], valeurs[static_cast<std::size_t>(i)], tr, false, "[]",
           "B");
    ASSERT_FALSE(scripted->ran_out) << noms[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(valeurs[kChamps - 1], "v" + std::to_string(kChamps));
  ASSERT_EQ(shown.shots.size(), shown.carets.size());
  premiere.push_back(shown.shots.size());

  const std::vector<std::string>& debut = shown.shots[premiere[0]];
  for (std::size_t k = 0; k < ordre.size(); ++k) {
    const std::string& libelle = libelles[ordre[k]];
    for (std::size_t i = premiere[k]; i < premiere[k + 1]; ++i) {
      SCOPED_TRACE(libelle + " wait " + std::to_string(i - premiere[k]));
      const std::vector<std::string>& rows = shown.shots[i];
      EXPECT_EQ(rows[0], debut[0]);
      EXPECT_NE(rows[22].find("F1 Enregistrement - F2 Fin"), std::string::npos) << rows[22];
      EXPECT_NE(rows[23].find("Curseur 00"), std::string::npos) << rows[23];
      const CaretState& caret = shown.carets[i];
      ASSERT_TRUE(caret.visible);
      ASSERT_GE(caret.row, 1);
      ASSERT_LT(caret.row, 22);
      EXPECT_NE(rows[static_cast<std::size_t>(caret.row)].find(libelle), std::string::npos)
          << rows[static_cast<std::size_t>(caret.row)];
    }
  }
  // Down, the form moved by whole lines: the last field at the last row above the still lines,
  // the first field gone. Back up, the first field is where it stood at the start.
  const auto row_of = [](const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
    }
    return -1;
  };
  const std::vector<std::string>& bas = shown.shots[premiere[kChamps - 1]];
  EXPECT_EQ(row_of(bas, libelles[0]), -1);
  EXPECT_EQ(shown.carets[premiere[kChamps - 1]].row, 21);
  for (std::size_t k = 1; k < static_cast<std::size_t>(kChamps); ++k) {
    // Each field below the first screen's is one row under the one before.
    const std::vector<std::string>& ici = shown.shots[premiere[k]];
    const int r = row_of(ici, libelles[k]), avant = row_of(ici, libelles[k - 1]);
    if (avant >= 0 && r >= 0) {
      EXPECT_GT(r, avant);
    }
  }
  const std::vector<std::string>& fin = shown.shots[premiere[ordre.size() - 1]];
  EXPECT_EQ(row_of(fin, libelles[0]), row_of(debut, libelles[0]));
  EXPECT_EQ(shown.carets[premiere[ordre.size() - 1]].row, shown.carets[premiere[0]].row);
}

TEST_F(EntryEditorTest, SubstituteSurfaceIsEditedAndTheEntrySurfaceComesBack) {
  auto page = kyp->AddNew(ControlKind::kPicture, "Page");
  page->left = 20 * 120;
  page->top = 6 * 240;
  page->width = 30 * 120;
  page->height = 4 * 240;
  scripted->Type("XY");
  scripted->Key(13);
  std::string value;
  std::int16_t tr = 0, col = 0;
  ks.Modif(240, 2, 2 * 120, 5, 7 * 120, 1.4f * 120, "C", value, tr, "F", col, "B", page, 0, 0);
  EXPECT_EQ(value, "XY");
  EXPECT_EQ(page->Image().RowBytes(1).substr(2, 5), "XY   ");
  EXPECT_EQ(kd.KyF(), kyp);
  EXPECT_EQ(kyp->Image().RowBytes(1).substr(2, 2), "  ");
  // The caret stood on the page's cell, in the entry surface's place.
  ASSERT_FALSE(scripted->carets.empty());
  EXPECT_EQ(scripted->carets[0].row, Row(6 + 1));
  EXPECT_EQ(scripted->carets[0].column, Col(20 + 2));
}

TEST_F(EntryEditorTest, WordCharactersAndDateFormat) {
  for (int c = 0; c < 256; ++c) {
    bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(ks.FnMot(static_cast<std::int16_t>(c)), word) << c;
  }
  std::string d = "31121999  ";
  ks.FormatDate(d, "D");
  EXPECT_EQ(d, "31/21/99  ");
  std::string t = "31121999";
  ks.FormatDate(t, "C");
  EXPECT_EQ(t, "31121999");
}

}  // namespace
}  // namespace ky

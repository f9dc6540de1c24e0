/*
 * Checks a service that keeps lists as plain text in brackets, such as "[a,[b,c]]", both by direct
 * calls and by calls by name whose arguments are written back. Many operations rewrite the
 * caller's string in place, so a test usually threads one string through several calls and
 * compares its exact text on the way. Positions count from 1. Drain turns a whole list back into a
 * vector, which the round-trip and model tests compare with what was put in. Lengths and sort
 * order are in bytes, with accented text held in a one-byte code page.
 */
#include "platform/lists/BracketListService.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

// A string and not a bare character, because "[a" + kEsc must join texts; adding a char to a
// literal would only move a pointer.
const std::string kEsc(1, kListEscape);

// All the elements of a list, read with PremList until the list is empty.
std::vector<std::string> Drain(BracketListService& s, std::string l) {
  // The list comes in by value, so emptying it here leaves the caller's text whole.
  std::vector<std::string> out;
  int guard = 0;
  // Blank or empty text stops the loop as "[]" does, while "[ ]" holds brackets and still yields
  // its one blank element. The guard gives up after 99,999 takes, so a list that never empties
  // shows up as a failed comparison and not as a hang.
  while (l.find_first_not_of(' ') != std::string::npos && l != "[]" && ++guard < 100000)
    out.push_back(s.PreList(l));
  return out;
}

TEST(BracketListTaking, PreListKeepsBlanksAndLeavesTheEmptyList) {
  BracketListService s;
  std::string l = "[219, 220, 221]";
  EXPECT_EQ(s.PreList(l), "219");
  // The comma leaves with the element taken but the blank behind it stays, so the next element
  // reads " 220".
  EXPECT_EQ(l, "[ 220, 221]");
  EXPECT_EQ(s.PreList(l), " 220");
  EXPECT_EQ(s.PreList(l), " 221");
  EXPECT_EQ(l, "[]");
  // The old content makes the "" below meaningful: PremList clears x on an empty list and does not
  // leave it untouched.
  std::string x = "old";
  s.PremList(l, x);  // on the empty list: nothing to take
  EXPECT_EQ(x, "");
  EXPECT_EQ(l, "[]");
}

// Blanks around a list are not part of it: every way of taking elements out leaves an empty
// list written "[]", so a loop waiting for "[]" (or for a count of 0) ends.
TEST(BracketListTaking, BlanksAroundAListNeverKeepItFromEmptying) {
  BracketListService s;
  for (std::string text : {"[] ", " []", "  [ ]  ", "[a] ", " [a,b]", " [a,[b,c],] "}) {
    for (int op = 0; op < 3; ++op) {
      std::string l = text, x;
      int steps = 0;
      // The longest of these texts has three elements (a, [b,c] and an empty one), so ten steps
      // mean the list has stopped shrinking. The cap turns that endless loop into the EXPECT_LT
      // failure below.
      while (s.NbListe(l) > 0 && ++steps < 10) {
        if (op == 0) s.PremList(l, x);
        if (op == 1) s.ExtDerList(l, x);
        if (op == 2) s.SupList(l, 1);
      }
      // One more call on the empty list, as a loop "until the text is []" makes.
      if (op == 0) s.PremList(l, x);
      if (op == 1) s.ExtDerList(l, x);
      if (op == 2) s.SupList(l, 1);
      EXPECT_EQ(l, "[]") << "'" << text << "' op " << op;
      EXPECT_LT(steps, 10) << "'" << text << "' op " << op;
    }
  }
  std::string l = " [a] ";
  // The new element has to land before the closing bracket, not at the end of the text, where a
  // blank follows the list.
  s.AdjQList(l, "b");
  EXPECT_EQ(s.NbListe(l), 2);
  EXPECT_EQ(s.ProList(l, 2), "b");
}

TEST(BracketListTaking, PreListByNameOnTheSharedServiceShortensTheCallersList) {
  ObjectRef service = std::make_shared<BracketListService>();
  std::vector<Value> args{std::string("[219, 220, 221]")};
  std::vector<std::string> got;
  while (AsText(args[0]) != "[]") {
    // args is both the input and the place for the write-back: the shortened list lands in
    // args[0], which the loop condition reads. Without the write-back the loop would not end.
    got.push_back(AsText(CallByNameV(service, "prelist", args, &args)));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"219", " 220", " 221"}));
}

// A list text with what it must read as. The elements are expected unescaped and with their
// blanks.
struct CountCase {
  std::string list;
  std::int32_t count;
  std::vector<std::string> elements;
};

TEST(BracketListReading, ElementsAndCounts) {
  // Commas inside inner brackets or behind kEsc do not split, and blanks inside the brackets
  // belong to the elements. A splitting comma has an element on either side even when nothing is
  // written there, so "[,]" counts 2 and "[DATD,DATE DE DEBUT,D,]" counts 4. "[ ]" holds one blank
  // element, whereas "[]" holds none.
  const std::vector<CountCase> cases = {
      {"[[C,GrisFoncé],[D,False]]"_cp, 2, {"[C,GrisFoncé]"_cp, "[D,False]"}},
      {"[DATF,DATE DE FIN,D,,ML]", 5, {"DATF", "DATE DE FIN", "D", "", "ML"}},
      {"[DATD,DATE DE DEBUT,D,]", 4, {"DATD", "DATE DE DEBUT", "D", ""}},
      {"[]", 0, {}},
      {"", 0, {}},
      {"  ", 0, {}},
      {"[ ]", 1, {" "}},
      {"[,]", 2, {"", ""}},
      {" [a , [b,[c]] ] ", 2, {"a ", " [b,[c]] "}},
      {"[a" + kEsc + ",b,c]", 2, {"a,b", "c"}},
  };
  BracketListService s;
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(s.NbListe(c.list), c.count);
    EXPECT_EQ(s.NbList(c.list), c.count);
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(s.ProList(c.list, static_cast<std::int64_t>(i + 1)), c.elements[i]);
      std::string x;
      s.ElemListe(c.list, static_cast<std::int64_t>(i + 1), x);
      EXPECT_EQ(x, c.elements[i]);
    }
    // Reading just outside the list, at 0 or one past the count, gives "" without an error, so ""
    // alone does not tell an empty element from a missing one.
    EXPECT_EQ(s.ProList(c.list, 0), "");
    EXPECT_EQ(s.ProList(c.list, c.count + 1), "");
    // Taking first elements until "[]" gives every element counted, a last empty one too.
    EXPECT_EQ(Drain(s, c.list), c.elements);
  }
}

TEST(BracketListTaking, AWalkFromEitherEndGivesAsManyElementsAsCounted) {
  struct Case {
    std::string list;
    std::vector<std::string> elements;
  } cases[] = {
      {"[a,]", {"a", ""}},      {"[,]", {"", ""}},       {"[,a]", {"", "a"}},
      {"[a,,]", {"a", "", ""}}, {"[[b],]", {"[b]", ""}},
  };
  BracketListService s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string l = c.list;
    std::vector<std::string> got;
    for (std::int32_t n = s.NbListe(l); n > 0; --n) {
      got.push_back(s.PreList(l));
      EXPECT_EQ(s.NbListe(l), n - 1);
      // The text must become "[]" exactly with the last take. After one take from "[a,]" an empty
      // element is still left, and writing that as "[]" would stop a loop on the text one element
      // short.
      EXPECT_EQ(l == "[]", n == 1);
    }
    EXPECT_EQ(got, c.elements);
    // From the end: the last element, then the list without it.
    l = c.list;
    std::vector<std::string> backwards;
    while (l != "[]") {
      // DerList gives the last element and SansDer returns the list without it, so l has to be
      // reassigned for the loop to advance. Inserting at the front restores forward order for the
      // comparison.
      backwards.insert(backwards.begin(), s.DerList(l));
      l = s.SansDer(l);
    }
    EXPECT_EQ(backwards, c.elements);
  }
  // What one empty element left alone looks like: not the empty list, and it grows as any list.
  std::string l = "[a,]";
  s.PreList(l);
  // A lone empty element is written with the kListEmptyElement marker, which keeps it distinct
  // from "[]". Reading and searching turn the marker back into "", and it stays a proper first
  // element once "b" is appended.
  EXPECT_EQ(l, "[" + std::string(kListEmptyElement) + "]");
  EXPECT_TRUE(s.EstListe(l));
  EXPECT_EQ(s.PosListe(l, ""), 1);
  s.AdjQList(l, "b");
  EXPECT_EQ(s.NbListe(l), 2);
  EXPECT_EQ(s.ProList(l, 1), "");
  EXPECT_EQ(s.ProList(l, 2), "b");
}

// fault is the position, counted from 1, of the first byte that breaks the list, or 0 for a
// well-formed one.
struct VerifCase {
  std::string text;
  bool ok;
  std::int32_t fault;
};

TEST(BracketListChecking, VerifListGivesThePositionOfTheFirstFault) {
  // Where the text simply ends too soon, the fault lies one past its last byte: "[a,[b]" has six
  // bytes and gives 7, and "" gives 1. An escaped closing bracket does not close, so "[a" + kEsc +
  // "]" has four bytes and gives 5.
  const std::vector<VerifCase> cases = {
      {"[a,[b]", false, 7},  // the text ends before the list is closed
      {"abc", false, 1},
      {"", false, 1},
      {"[a]]", false, 4},
      {"[a]x", false, 4},
      {"[a" + kEsc, false, 4},
      {"[a" + kEsc + "]", false, 5},
      {"[]", true, 0},
      {" [a, [b]] ", true, 0},
      {"[a" + kEsc + "]]", true, 0},
      {"[[C,GrisFoncé],[D,False]]"_cp, true, 0},
  };
  BracketListService s;
  for (const VerifCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected answer, so the check passes only if VerifList really
    // writes it.
    bool ok = !c.ok;
    EXPECT_EQ(s.VerifList(c.text, ok), c.fault);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(s.EstListe(c.text), c.ok);
  }
  // By name, with the position as a third argument given by reference.
  ObjectRef ref = std::make_shared<BracketListService>();
  std::vector<Value> args{std::string("[a,[b]"), false, std::int64_t{0}};
  EXPECT_EQ(AsLong(CallByNameV(ref, "VerifList", args, &args)), 7);
  EXPECT_FALSE(AsBool(args[1]));
  EXPECT_EQ(AsLong(args[2]), 7);
}

TEST(BracketListEscapes, AnyTextRoundTripsThroughAdjQListAndPremList) {
  // Well-formed lists such as "[x,y]" go in as nested lists, the rest as text whose commas and
  // brackets need escaping; both must come back unchanged. Keep "" away from the first place:
  // appended to "[]" it leaves "[]", and the count would be one short.
  const std::vector<std::string> texts = {"a, [ ] b" + kEsc + "c",
                                          "DUPONT, Jean",
                                          "[a,b",
                                          "a]",
                                          kEsc,
                                          kEsc + kEsc + ",",
                                          "",
                                          " lead and trail ",
                                          "[x,y]",
                                          " [x, [y]] ",
                                          "[x" + kEsc + ",y]",
                                          "é€"_cp};
  BracketListService s;
  std::string l = "[]";
  for (const std::string& t : texts) s.AdjQList(l, t);
  EXPECT_EQ(s.NbListe(l), static_cast<std::int32_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The texts all differ, so each has a single possible position; a repeated one would break the
    // i + 1 expected here.
    EXPECT_EQ(s.PosListe(l, texts[i]), static_cast<std::int32_t>(i + 1)) << i;
  }
  EXPECT_EQ(Drain(s, l), texts);
  std::vector<std::string> taken;  // the same with PremList, which hands the element back in x
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string x = "old";
    s.PremList(l, x);
    taken.push_back(x);
  }
  EXPECT_EQ(taken, texts);
  EXPECT_EQ(l, "[]");
}

TEST(BracketListEscapes, RandomTextsRoundTripWhateverTheirBytes) {
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 rng(20261214);
  // Mostly characters with a meaning in the list syntax, plus one byte above 127, which is
  // negative where char is signed.
  const std::string alphabet = "ab ,[]" + kEsc + "\xE9";
  BracketListService s;
  std::vector<std::string> texts;
  std::string l = "[]";
  for (int i = 0; i < 300; ++i) {
    std::string t;
    // Lengths run from 1 to 10. A length of 0 is left out because an empty text appended to "[]"
    // would vanish.
    for (int n = static_cast<int>(rng() % 10) + 1; n > 0; --n)
      t += alphabet[rng() % alphabet.size()];
    texts.push_back(t);
    s.AdjQList(l, t);
  }
  // Stops here if the list is malformed, since the reads below would then raise instead of
  // comparing.
  ASSERT_TRUE(s.EstListe(l));
  // Spot checks by position at 0, 37 and so on up to 296; Drain below then compares the whole list
  // in order.
  for (std::size_t i = 0; i < texts.size(); i += 37) {
    EXPECT_EQ(s.ProList(l, static_cast<std::int64_t>(i + 1)), texts[i]);
  }
  EXPECT_EQ(Drain(s, l), texts);
}

TEST(BracketListEscapes, PlainListsAreWrittenAsTheyAlwaysWere) {
  BracketListService s;
  std::string l = "[]";
  for (const char* x : {"DATF", "DATE DE FIN", "D", "", "ML"}) s.AdjQList(l, x);
  // Between other elements an empty one is written as nothing between two commas; the marker is
  // needed only when it stands alone.
  EXPECT_EQ(l, "[DATF,DATE DE FIN,D,,ML]");
  EXPECT_EQ(s.Crelist({"C", "GrisFoncé"_cp}), "[C,GrisFoncé]"_cp);
  EXPECT_EQ(s.Crelist({"a,b", "[c"}), "[a" + kEsc + ",b," + kEsc + "[c]");
  EXPECT_EQ(s.Crelist({}), "[]");
  // Each comma and bracket gets one kEsc in front, even where the brackets pair up, and blanks
  // stay as they are. A kEsc in the text itself must survive the way back too, as the next check
  // shows with one at the very end.
  EXPECT_EQ(EscapeListText("x, [y]"), "x" + kEsc + ", " + kEsc + "[y" + kEsc + "]");
  EXPECT_EQ(UnescapeListText(EscapeListText("x, [y]" + kEsc)), "x, [y]" + kEsc);
  EXPECT_EQ(s.TexteListe("plain"), "plain");
}

TEST(BracketListBuilding, ListsAreNestedAsTheyAre) {
  BracketListService s;
  std::string l = "[a]";
  s.AdjQList(l, "[b,c]");
  EXPECT_EQ(l, "[a,[b,c]]");
  EXPECT_EQ(s.ProList(l, 2), "[b,c]");
  std::string rows = "[]";
  // Crelist returns a well-formed list, so AdjQList nests it as one row and its inner comma stays
  // unescaped.
  s.AdjQList(rows, s.Crelist({"C", "GrisFoncé"_cp}));
  s.AdjQList(rows, s.Crelist({"D", "False"}));
  EXPECT_EQ(rows, "[[C,GrisFoncé],[D,False]]"_cp);
  std::string empty;  // an unset text reads as the empty list
  s.AdjQList(empty, "x");
  EXPECT_EQ(empty, "[x]");
  std::string single = "[]";
  s.AdjQList(single, "");  // one empty element cannot be told from no element
  EXPECT_EQ(single, "[]");
}

TEST(BracketListBuilding, FrontBackAndJoin) {
  BracketListService s;
  EXPECT_EQ(s.AdjTList("[b,c]", "a"), "[a,b,c]");
  EXPECT_EQ(s.AdjTList("[]", "a"), "[a]");
  std::string stack = "[]";
  s.FiltreList(stack, "1");
  s.FiltreList(stack, "2");
  // FiltreList adds at the front, so the text added last is the first one a PreList would take.
  EXPECT_EQ(stack, "[2,1]");
  EXPECT_EQ(s.ConvList("[a]", "b"), "[a,b]");
  EXPECT_EQ(s.ConcList("[a,b]", "[c]"), "[a,b,c]");
  // Joining puts the elements of both lists on one level, and an empty side, written "[]" or "",
  // must not leave a stray comma, which would count as an extra empty element.
  EXPECT_EQ(s.ConcList("[]", "[c]"), "[c]");
  EXPECT_EQ(s.ConcList("[a]", "[]"), "[a]");
  EXPECT_EQ(s.ConcList("[]", ""), "[]");
  EXPECT_EQ(s.DerList("[a,b,c]"), "c");
  EXPECT_EQ(s.SansDer("[a,b,c]"), "[a,b]");
  EXPECT_EQ(s.SansDer("[a]"), "[]");
  std::string path = "[1,4,2]", last;
  // Does the work of DerList and SansDer in one call: the list loses its last element, which is
  // handed back in the second argument.
  s.ExtDerList(path, last);
  EXPECT_EQ(path, "[1,4]");
  EXPECT_EQ(last, "2");
}

TEST(BracketListChanging, ReplaceRemoveAndSort) {
  BracketListService s;
  std::string l = "[a,b,c]";
  // The comma is escaped on the way in, so the replacement stays one element and the SupList below
  // removes "x,y" whole.
  s.RempList(l, 2, "x,y");
  EXPECT_EQ(l, "[a,x" + kEsc + ",y,c]");
  EXPECT_EQ(s.ProList(l, 2), "x,y");
  s.SupList(l, 2);
  EXPECT_EQ(l, "[a,c]");
  s.SupList(l, 0);  // outside the list: nothing removed
  s.SupList(l, 3);
  EXPECT_EQ(l, "[a,c]");
  s.SupList(l, 1);
  EXPECT_EQ(l, "[c]");
  s.SupList(l, 1);
  EXPECT_EQ(l, "[]");

  std::string rows = "[[1,2,3,4,5],[6,7,8,9,10]]";
  // Row 2, position 5 is the 10 of the second inner list; the first row must come through
  // unchanged.
  s.RempSousList(rows, 2, 5, "99.5");
  EXPECT_EQ(rows, "[[1,2,3,4,5],[6,7,8,9,99.5]]");

  try {
    std::string short_list = "[a]";
    // Replacing past the end raises, whereas SupList above ignores such a position.
    s.RempList(short_list, 2, "x");
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), 9);
  }

  // Ascending byte order, equal keys keep their order, the companion follows.
  std::string keys = "[b,a,\xE9,B,a]", entries = "[1,2,3,4,5]";
  // B (0x42) sorts before a and b, and \xE9 comes last only if bytes are compared unsigned. The
  // two a keys bring entries 2 and 5 in that order, which gives 4,2,5,1,3.
  s.TriList(keys, entries);
  EXPECT_EQ(keys, "[B,a,a,b,\xE9]");
  EXPECT_EQ(entries, "[4,2,5,1,3]");
  std::string other = "[z,y]", mismatched = "[1]";
  s.TriList(other, mismatched);  // a companion of another length is left alone
  EXPECT_EQ(other, "[y,z]");
  EXPECT_EQ(mismatched, "[1]");
}

TEST(BracketListDamaged, OperationsRaiseAndLeaveTheListAsItWas) {
  BracketListService s;
  // Five bytes with two brackets still open, so the fault is at 6, one past the end. That number
  // appears in the message checked below.
  const std::string bad = "[a,[b";
  // Runs one operation on its own copy of the damaged list. The final comparison is made after the
  // error is caught, so an operation that changed the text before raising fails here.
  auto expect_error = [&](auto op) {
    std::string l = bad;
    try {
      op(l);
      ADD_FAILURE() << "no error";
    } catch (const KyError& e) {
      EXPECT_EQ(e.Number(), kErrBadArgument);
      EXPECT_NE(e.Description().find("Erreur de Syntaxe Liste : 6"), std::string::npos);
    }
    EXPECT_EQ(l, bad);
  };
  expect_error([&](std::string& l) { s.AdjQList(l, "x"); });
  expect_error([&](std::string& l) { s.PreList(l); });
  expect_error([&](std::string& l) { s.NbListe(l); });
  expect_error([&](std::string& l) { s.ProList(l, 1); });
  expect_error([&](std::string& l) { s.PosListe(l, "a"); });
  expect_error([&](std::string& l) { s.SupList(l, 1); });
  expect_error([&](std::string& l) { s.RempList(l, 1, "x"); });
  expect_error([&](std::string& l) { s.TriList(l); });
  // The second list adds nothing, yet the damaged first one must still be reported and not handed
  // back as it came.
  expect_error([&](std::string& l) { s.ConcList(l, "[]"); });
  expect_error([&](std::string& l) { s.FiltreList(l, "x"); });
  // A damaged element is reached, not skipped, by a loop taking first elements.
  std::string tail = "[a,b]]";
  // The element to take is intact; the fault is the extra bracket at position 6, and the very
  // first take already raises.
  EXPECT_THROW(s.PreList(tail), KyError);
}

TEST(BracketListCache, InterleavedChangesAgreeWithASimpleModel) {
  // Several lists changed in turn, so that each read may or may not find its list in the cache.
  std::mt19937 rng(7);
  const std::string alphabet = "xy ,[]" + kEsc;
  auto random_text = [&] {
    // The leading k keeps a text from being empty, since "" appended to "[]" would be lost while
    // the model counted it, and from being a list of its own.
    std::string t(1, 'k');
    for (int n = static_cast<int>(rng() % 4); n > 0; --n) t += alphabet[rng() % alphabet.size()];
    return t;
  };
  BracketListService s;
  std::vector<std::string> lists(6, "[]");
  // Plain vectors that undergo the same changes as the texts; a difference between the two is a
  // failure.
  std::vector<std::vector<std::string>> model(6);
  for (int step = 0; step < 3000; ++step) {
    const std::size_t k = rng() % lists.size();
    std::string& l = lists[k];
    std::vector<std::string>& m = model[k];
    // Appending has two of the seven cases, so additions outweigh removals and the lists grow long
    // enough to have inner positions.
    switch (rng() % 7) {
      case 0:
      case 1: {
        std::string t = random_text();
        s.AdjQList(l, t);
        m.push_back(t);
        break;
      }
      case 2:
        if (!m.empty()) {
          ASSERT_EQ(s.PreList(l), m.front());
          m.erase(m.begin());
        }
        break;
      case 3: {
        std::string t = random_text();
        s.FiltreList(l, t);
        m.insert(m.begin(), t);
        break;
      }
      case 4:
        if (!m.empty()) {
          const std::size_t i = rng() % m.size();
          s.SupList(l, static_cast<std::int64_t>(i + 1));
          m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 5:
        if (!m.empty()) {
          const std::size_t i = rng() % m.size();
          std::string t = random_text();
          s.RempList(l, static_cast<std::int64_t>(i + 1), t);
          m[i] = t;
        }
        break;
      case 6:
        // Both places now hold the same text and later change separately, so a result remembered
        // for one must not be used for the other once they differ.
        lists[(k + 1) % lists.size()] = l;  // a copy of a list read elsewhere
        model[(k + 1) % lists.size()] = m;
        break;
    }
    const std::string& now = lists[k];
    ASSERT_EQ(s.NbListe(now), static_cast<std::int32_t>(model[k].size())) << step;
    if (!model[k].empty()) {
      const std::size_t i = rng() % model[k].size();
      ASSERT_EQ(s.ProList(now, static_cast<std::int64_t>(i + 1)), model[k][i]) << step;
    }
  }
  for (std::size_t k = 0; k < lists.size(); ++k) EXPECT_EQ(Drain(s, lists[k]), model[k]);
}

TEST(BracketListTexts, PremCarListFindsTheFirstMarker) {
  BracketListService s;
  std::int32_t n = -1;
  EXPECT_EQ(s.PremCarList("a@b~c", "[@,~,#]", n), "@");
  EXPECT_EQ(n, 2);
  // The marker found earliest in the text wins, not the first one listed: ~ stands at 3 and @ at
  // 5, although @ leads the list. Without a match the result is "" and n becomes 0.
  EXPECT_EQ(s.PremCarList("ab~c@", "[@,~,#]", n), "~");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(s.PremCarList("plain", "[@,~,#]", n), "");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.PremCarList("x,y", "[" + kEsc + ",]", n), ",");
  EXPECT_EQ(n, 2);
}

// first is the width of the first line and next that of the following ones, both in bytes.
struct CutCase {
  std::string text;
  std::int64_t first, next;
  std::vector<std::string> lines;
};

TEST(BracketListTexts, CoupeTexteCutsAtBlanksWithinTheWidths) {
  // In the third case "le petit" fills its 8 bytes exactly, the blank at the cut is dropped, and
  // "chat dort", nine bytes against a width of 6, is cut again. In the case with widths 3 and 10,
  // "abcdef" does not fit the first line but fits the second, so the first stays empty.
  const std::vector<CutCase> cases = {
      {"", 5, 5, {}},
      {"short", 10, 10, {"short"}},
      {"le petit chat dort", 8, 6, {"le petit", "chat", "dort"}},
      {"abcdefghij", 4, 3, {"abcd", "efg", "hij"}},  // no blank: cut at the width
      {"abcdef gh", 3, 10, {"", "abcdef gh"}},       // the first word goes to the wider line
      {"un, deux [trois]", 8, 8, {"un, deux", "[trois]"}},
      {"   abc def", 5, 5, {"   ab", "c def"}},
      {"a  b", 0, 0, {"", "a", "b"}},  // widths below one still end
  };
  BracketListService s;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string l = s.CoupeTexte(c.text, c.first, c.next);
    std::vector<std::string> lines = Drain(s, l);
    EXPECT_EQ(lines, c.lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A width of 0 still allows one byte, because lines of no bytes would never use up the text.
      EXPECT_LE(static_cast<std::int64_t>(lines[i].size()),
                std::max<std::int64_t>(i == 0 ? c.first : c.next, 1));
    }
  }
  EXPECT_EQ(s.DecoupeList("aaa bbb", 3, 3), "[aaa,bbb]");
}

TEST(BracketListTexts, CleaningTypedAndImportedTexts) {
  BracketListService s;
  std::string typed = "401\tDUPONT\x1F, Jean\r";
  // Each control byte here becomes one blank, so the length is kept, and the comma stays.
  s.NettList(typed);
  EXPECT_EQ(typed, "401 DUPONT , Jean ");
  std::string imported = "VTE\t01/02/2026\t12,50 [x]\n";
  // The opposite choice for imported lines: tabs and the line end are kept, and the characters of
  // the list syntax are replaced, so 12,50 becomes 12;50 and [x] becomes (x).
  s.ProtegeList(imported);
  EXPECT_EQ(imported, "VTE\t01/02/2026\t12;50 (x)\n");
}

TEST(BracketListMembers, ByReferenceArgumentsAreWrittenBack) {
  ObjectRef ref = std::make_shared<BracketListService>();
  std::vector<Value> args{std::string("[a,b,c]"), std::int64_t{2}, std::string()};
  // The element comes back twice, as the result of the call and in the third argument.
  EXPECT_EQ(AsText(CallByNameV(ref, "ElemListe", args, &args)), "b");
  EXPECT_EQ(AsText(args[2]), "b");

  args = {std::string("[a]"), std::string("x, y")};
  CallByNameV(ref, "AdjQList", args, &args);
  EXPECT_EQ(AsText(args[0]), "[a,x" + kEsc + ", y]");

  args = {std::string("[a]"), std::string()};
  CallByNameV(ref, "PremList", args, &args);
  EXPECT_EQ(AsText(args[0]), "[]");
  EXPECT_EQ(AsText(args[1]), "a");

  // By name, Crelist takes values of mixed types and writes them as text: the boolean as False,
  // the number as 12.
  EXPECT_EQ(AsText(CallByNameV(ref, "Crelist", {std::string("D"), false, std::int64_t{12}})),
            "[D,False,12]");
  args = {std::string("a@b~c"), std::string("[@,~,#]"), std::int64_t{0}};
  EXPECT_EQ(AsText(CallByNameV(ref, "PremCarList", args, &args)), "@");
  EXPECT_EQ(AsLong(args[2]), 2);
  EXPECT_TRUE(AsBool(CallByNameV(ref, "AppList", {std::string("[a,b]"), std::string("b")})));
  EXPECT_EQ(AsLong(CallByNameV(ref, "PosList", {std::string("[a,b]"), std::string("c")})), 0);
  // The empty companion has no elements against two keys, and the keys are sorted all the same.
  args = {std::string("[b,a]"), std::string()};
  CallByNameV(ref, "TriList", args, &args);
  EXPECT_EQ(AsText(args[0]), "[a,b]");
  // A missing argument raises an error and is not filled in with an empty text.
  EXPECT_THROW(CallByNameV(ref, "AdjQList", {std::string("[a]")}), KyError);
}

}  // namespace
}  // namespace ky

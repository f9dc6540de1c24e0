// The value stack: last in, first out, into variables of the receiving type.
#include "platform/values/ValueStack.h"

#include <gtest/gtest.h>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

// The pops mirror the pushes in reverse, so moving a line on either side changes which conversion
// is checked.
TEST(ValueStackTest, PopsComeBackLastFirstIntoTheReceivingType) {
  ValueStack s;
  s.Empile("Comptabilité"_cp);
  s.Empile(2.5);
  s.Empile(true);
  s.Empile(std::int64_t{42});
  std::string n;
  s.Depile(n);  // a number into a text
  EXPECT_EQ(n, "42");
  bool flag = false;
  s.Depile(flag);
  EXPECT_TRUE(flag);
  std::int32_t twips = 0;
  s.Depile(twips);  // 2.5 rounds half to even
  EXPECT_EQ(twips, 2);
  std::string caption;
  s.Depile(caption);
  EXPECT_EQ(caption, "Comptabilité"_cp);
  EXPECT_EQ(s.Taille(), 0u);
  EXPECT_THROW(s.Depile(caption), KyError);
}

// 3.5 gives 4 and -1.5 gives -2: halves go to the even neighbour, whatever the sign. True counts
// as -1 in both numeric types.
TEST(ValueStackTest, ConversionsFollowTheVariable) {
  struct Case {
    Value pushed;
    std::int64_t asLong;
    double asDouble;
  } cases[] = {{Value(3.5), 4, 3.5},
               {Value(std::string("12")), 12, 12},
               {Value(-1.5), -2, -1.5},
               {Value(true), -1, -1}};
  for (const Case& c : cases) {
    ValueStack s;
    // Pushed twice because each pop removes one: the first is read as an integer, the second as a
    // double.
    s.Empile(c.pushed);
    s.Empile(c.pushed);
    std::int64_t l = 0;
    double d = 0;
    s.Depile(l);
    s.Depile(d);
    EXPECT_EQ(l, c.asLong);
    EXPECT_EQ(d, c.asDouble);
  }
  ValueStack s;
  // Far above 32767, the most an int16 holds, so the pop must throw rather than truncate.
  s.Empile(1e12);
  std::int16_t small = 0;
  EXPECT_THROW(s.Depile(small), KyError);
  s.Empile(std::string("abc"));
  double d = 0;
  EXPECT_THROW(s.Depile(d), KyError);
}

TEST(ValueStackTest, ObjectsAndCallsByName) {
  auto stack = std::make_shared<ValueStack>();
  ObjectRef obj = stack;
  CallByNameV(obj, "Empile", {std::string("Menu")});
  CallByNameV(obj, "empile", {obj});
  // One slot for the by-reference argument: the call writes the popped value back into it.
  std::vector<Value> out{Value{}};
  CallByNameV(obj, "Depile", out, &out);
  EXPECT_EQ(AsObject(out[0]), obj);
  ValueStack& shared = ValueStack::Shared();
  shared.Empile(std::string("x"));
  Value v;
  shared.Depile(v);
  EXPECT_EQ(AsText(v), "x");
  // "Menu" is still there, so the push and pop on the shared stack left this one untouched.
  CallByNameV(obj, "Depile", out, &out);
  EXPECT_EQ(AsText(out[0]), "Menu");
}

}  // namespace
}  // namespace ky

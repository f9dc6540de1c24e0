#include "platform/base/object.h"

#include <gtest/gtest.h>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

class Company : public Object {
 public:
  std::string_view ClassName() const override { return "KyEnt"; }
  std::string released;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.Method<Company>("DeBlocage", [](Company& self, std::span<Value> args) {
        self.released = AsText(args[0]);
        args[0] = std::string("done");  // written back to the caller
        return Value{};
      });
      t.Method<Company>("EntEcriture\xB7", [](Company&, std::span<Value>) {
        return Value(std::int64_t{7});
      });
      t.Method<Company>("Boom", [](Company&, std::span<Value>) -> Value {
        throw KyError(1004, "boom", "Boom");
      });
      return t;
    }();
    return table;
  }
};

TEST(CallByName, NamesMatchWithoutRegardToCase) {
  auto ent = std::make_shared<Company>();
  ObjectRef ref = ent;
  std::vector<Value> written;
  CallByNameV(ref, "Deblocage", {std::string("01")}, &written);
  EXPECT_EQ(ent->released, "01");
  EXPECT_EQ(AsText(written[0]), "done");
  EXPECT_EQ(AsLong(CallByName(ref, "ENTECRITURE\xB7")), 7);
  EXPECT_TRUE(ent->HasMember("deblocage"));
  EXPECT_FALSE(ent->HasMember("EntEcriture"));  // the program's dot is part of its name
}

TEST(CallByName, MissingMemberAndEmptyReferenceAreErrors) {
  ObjectRef ref = std::make_shared<Company>();
  try {
    CallByName(ref, "Inconnu");
    FAIL();
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrMemberNotFound);
    EXPECT_EQ(e.Source(), "KyEnt.Inconnu");
  }
  try {
    CallByName(ref, "Boom");
    FAIL();
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), 1004);  // the member's own error comes back as it is
  }
  EXPECT_THROW(CallByName(nullptr, "Deblocage"), KyError);
}

TEST(Values, ConversionsFollowLateBinding) {
  EXPECT_EQ(AsText(Value(std::int64_t{-12})), "-12");
  EXPECT_EQ(AsText(Value(2.5)), "2.5");
  EXPECT_EQ(AsText(Value(true)), "True");
  EXPECT_EQ(AsLong(Value(std::string(" 42"))), 42);
  EXPECT_EQ(AsLong(Value(2.5)), 2);  // half to even
  EXPECT_EQ(AsLong(Value(true)), -1);
  EXPECT_TRUE(AsBool(Value(std::string("True"))));
  EXPECT_FALSE(AsBool(Value(std::string("False"))));
  EXPECT_THROW(AsDouble(Value(std::string("abc"))), KyError);
  EXPECT_EQ(AsText(Value{}), "");
}

}  // namespace
}  // namespace ky

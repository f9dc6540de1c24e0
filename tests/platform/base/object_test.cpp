#include "platform/base/object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
      t.Method<Company>("EntEcriture\xB7",
                        [](Company&, std::span<Value>) { return Value(std::int64_t{7}); });
      t.Method<Company>(
          "Boom", [](Company&, std::span<Value>) -> Value { throw KyError(1004, "boom", "Boom"); });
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

// An object whose members the test adds, replaces or takes away as a whole; each member says
// which it is when called.
class Scripted : public Object {
 public:
  explicit Scripted(std::string name) : name_(std::move(name)) {}
  std::string_view ClassName() const override { return name_; }
  void Put(const std::string& member, std::string answer) {
    table_.Add(member, [answer](Object&, std::span<Value>) { return Value(answer); });
  }
  void Replace(MemberTable table) { table_ = std::move(table); }

 protected:
  const MemberTable& Members() const override { return table_; }

 private:
  std::string name_;
  MemberTable table_;
};

// Objects of two classes of the same size, each with its class's one table: an object of the
// one made where an object of the other died changes no table.
template <int N>
class Fixed : public Object {
 public:
  std::string_view ClassName() const override { return "Fixed"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.Method<Fixed>("LireEcrit", [](Fixed&, std::span<Value>) { return Value(std::int64_t{N}); });
      return t;
    }();
    return table;
  }
};

TEST(BoundMember, CallsWhatACallByNameWouldCallNow) {
  // Each step changes the object or its members, then the bound call must answer what a call
  // by name answers at that moment (a stale member would answer the step before's, or read
  // freed memory).
  BoundMember bound;
  auto one = std::make_shared<Scripted>("Un");
  one->Put("LireEcrit", "un");
  auto other = std::make_shared<Scripted>("Deux");
  other->Put("LireEcrit", "deux");
  ObjectRef target = one;
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"first call", [] {}},
      {"called again", [] {}},
      {"member replaced", [&] { one->Put("LIREECRIT", "un bis"); }},
      {"another member added", [&] { one->Put("EcrireEcrit", "x"); }},
      {"table replaced as a whole",
       [&] {
         MemberTable t;
         t.Add("lireecrit", [](Object&, std::span<Value>) { return Value(std::string("neuf")); });
         one->Replace(std::move(t));
       }},
      {"another object", [&] { target = other; }},
      {"the first object again", [&] { target = one; }},
      {"an object made where a dead one lay",
       [&] {
         target.reset();
         one.reset();
         auto three = std::make_shared<Scripted>("Trois");
         three->Put("LireEcrit", "trois");
         target = three;
       }},
  };
  for (const auto& [what, step] : steps) {
    step();
    const std::string expected = AsText(CallByName(target, "LireEcrit"));
    EXPECT_EQ(AsText(bound.Call(target, "LireEcrit", {})), expected) << what;
    const Member* m = bound.Get(target);
    ASSERT_NE(m, nullptr) << what;
    EXPECT_EQ(AsText((*m)(*target, {})), expected) << what;
  }
}

TEST(BoundMember, AnObjectOfAnotherClassWhereTheOldOneLayIsAnother) {
  BoundMember bound;
  ObjectRef target = std::make_shared<Fixed<1>>();
  (void)CallByName(std::make_shared<Fixed<2>>(), "LireEcrit");  // both tables built now
  EXPECT_EQ(AsLong(bound.Call(target, "LireEcrit", {})), 1);
  for (int round = 0; round < 4; ++round) {
    const bool one = round % 2 == 0;
    target.reset();
    target = one ? ObjectRef(std::make_shared<Fixed<2>>()) : std::make_shared<Fixed<1>>();
    EXPECT_EQ(AsLong(bound.Call(target, "LireEcrit", {})), one ? 2 : 1) << round;
  }
}

TEST(BoundMember, AMissingMemberIsRefusedAndBindsNothing) {
  BoundMember bound;
  auto appl = std::make_shared<Scripted>("Cg");
  ObjectRef target = appl;
  try {
    bound.Call(target, "LireEcrit", {});
    FAIL();
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrMemberNotFound);
    EXPECT_EQ(e.Source(), "Cg.LireEcrit");
  }
  EXPECT_EQ(bound.Get(target), nullptr);
  appl->Put("LireEcrit", "la");
  EXPECT_EQ(AsText(bound.Call(target, "LireEcrit", {})), "la");
  try {
    bound.Call(nullptr, "LireEcrit", {});
    FAIL();
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrNoObject);
  }
  EXPECT_EQ(bound.Get(target), nullptr);  // the failed call forgot the member
  bound.Call(target, "LireEcrit", {});
  bound.Forget();
  EXPECT_EQ(bound.Get(target), nullptr);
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

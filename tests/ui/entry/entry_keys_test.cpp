// The keyboard intake: coding of key-downs, the pending key, the virtual-keyboard queue and the
// wait for a key, driven by scripted key events.
#include "platform/base/error.h"
#include "ui/entry/entry_fixture.h"

namespace ky {
namespace {

using Queue = KySaisie::KeyQueue;

TEST_F(EntryKeysTest, KeyDownsAreCodedWithTheirShiftState) {
  struct Case {
    int vk, shift;
    int pending;     // the key code left pending, 0 when not coded
    bool swallowed;  // the key-down's code set to 0
  };
  const Case cases[] = {
      {13, 0, 13, true},    {9, 1, 1009, true},  {9, 3, 3009, true},
      {116, 1, 1116, true}, {35, 2, 2035, true}, {37, 2, 2037, true},
      {65, 2, 2065, true},  {65, 4, 4065, true}, {82, 2, 2082, true},
      {65, 6, 0, false},    {65, 0, 0, false},   {66, 2, 0, false},
      {20, 0, 0, true},     {20, 1, 0, false},   {0, 0, 0, true},
      {124, 0, 0, false},  // F13 is not coded: it never ends a field
  };
  for (const Case& c : cases) {
    ks.ModifClavier(0, false);
    kd.ClavierAuto() = true;
    std::int16_t vk = static_cast<std::int16_t>(c.vk), shift = static_cast<std::int16_t>(c.shift);
    ks.GestKeyDown(vk, shift);
    EXPECT_EQ(ks.ToucheEnAttente(), c.pending) << c.vk << "/" << c.shift;
    EXPECT_EQ(vk == 0, c.swallowed) << c.vk << "/" << c.shift;
    EXPECT_FALSE(kd.ClavierAuto());
  }
}

TEST_F(EntryKeysTest, KeyPressAfterACodedKeyIsIgnored) {
  std::int16_t vk = 13, shift = 0, ch = 13;
  ks.GestKeyDown(vk, shift);
  ks.GestKeyPress(ch);
  EXPECT_EQ(ch, 13);  // left to the window
  EXPECT_EQ(ks.ToucheEnAttente(), 13);
  EXPECT_FALSE(ks.EstCaractere());
  vk = 65;
  ch = 'a';
  ks.GestKeyDown(vk, shift);
  ks.GestKeyPress(ch);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(ks.ToucheEnAttente(), 'a');
  EXPECT_TRUE(ks.EstCaractere());
  // Shift alone changes nothing but lets the next key-press through.
  vk = 13;
  ks.GestKeyDown(vk, shift);
  vk = 16, shift = 1;
  ks.GestKeyDown(vk, shift);
  EXPECT_EQ(vk, 16);
  ch = 'B';
  ks.GestKeyPress(ch);
  EXPECT_EQ(ks.ToucheEnAttente(), 'B');
}

TEST_F(EntryKeysTest, SaisieDeliversKeyCodesAndCharacters) {
  scripted->Key(13);
  scripted->Type("a");
  scripted->Key(113, kShift);
  std::string r = "?";
  std::int16_t code = -1;
  ks.Saisie(r, code);
  EXPECT_EQ(code, 13);
  EXPECT_EQ(r, "?");
  ks.Saisie(r, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r, "a");
  ks.Saisie(r, code);
  EXPECT_EQ(code, 1113);
  EXPECT_FALSE(scripted->ran_out);
  // The wait blocks on the terminal between keys instead of spinning.
  for (int t : scripted->timeouts) EXPECT_GT(t, 0);
}

TEST_F(EntryKeysTest, CtrlRHandsBackTheCallersCharacter) {
  scripted->Key(82, kCtrl);
  std::string r = "C";
  std::int16_t code = -1;
  ks.Saisie(r, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r, "C");
}

TEST_F(EntryKeysTest, VirtualKeyboardQueuesPairs) {
  ks.ClavierVirtuel("12", 13);
  EXPECT_EQ(ks.ListeClavierVirtuel(),
            (Queue{{27, false}, {'1', true}, {'2', true}, {36, false}, {13, false}}));
  ks.ClavierVirtuel("12", 0, false);
  EXPECT_EQ(ks.ListeClavierVirtuel(), (Queue{{'1', true}, {'2', true}, {36, false}}));
  ks.ClavierVirtuelToucheFonction(113);
  EXPECT_EQ(ks.ListeClavierVirtuel(), (Queue{{27, false}, {113, false}}));
  // Characters that would break a bracket list are kept as they are.
  ks.ClavierVirtuel(",[]", 0, false);
  EXPECT_EQ(ks.ListeClavierVirtuel(), (Queue{{',', true}, {'[', true}, {']', true}, {36, false}}));
  ks.VideClavierVirtuel();
  EXPECT_TRUE(ks.ListeClavierVirtuel().empty());
}

TEST_F(EntryKeysTest, CodeOutsideOneByteIsRefusedAndTheQueueKeepsWhatCameBefore) {
  try {
    ks.ClavierVirtuelToucheFonction(300);
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrBadArgument);
  }
  EXPECT_EQ(ks.ListeClavierVirtuel(), (Queue{{27, false}}));
}

TEST_F(EntryKeysTest, QueuedKeysAreReplayedThenTheKeysTypedMeanwhile) {
  ks.ClavierVirtuel("1", 13);
  scripted->Type("z");  // typed meanwhile: it waits behind the queue
  std::string r;
  std::int16_t code = -1;
  ks.Saisie(r, code);
  EXPECT_EQ(code, 27);
  EXPECT_TRUE(kd.ClavierAuto());
  ks.Saisie(r, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r, "1");
  ks.Saisie(r, code);
  EXPECT_EQ(code, 36);
  ks.Saisie(r, code);
  EXPECT_EQ(code, 13);
  EXPECT_TRUE(ks.ListeClavierVirtuel().empty());
  EXPECT_EQ(scripted->Pending(), 1u);  // not read while the queue was replayed
  ks.Saisie(r, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r, "z");
}

TEST_F(EntryKeysTest, VideClavierThrowsTypeAheadAway) {
  scripted->Type("abc");
  ks.ClavierVirtuel("x");
  ks.ModifClavier('q', true);
  ks.VideClavier();
  EXPECT_EQ(scripted->Pending(), 0u);
  EXPECT_EQ(ks.ToucheEnAttente(), 0);
  EXPECT_TRUE(ks.ListeClavierVirtuel().empty());
}

TEST_F(EntryKeysTest, AbandonEndsTheWaitWithCodeZero) {
  kd.AbandonSaisie() = true;
  scripted->Key(13);
  std::string r = "keep";
  std::int16_t code = -1;
  ks.Saisie(r, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r, "keep");
  EXPECT_EQ(scripted->Pending(), 1u);  // no pass was run
}

TEST_F(EntryKeysTest, InterceptionIsSetOnTheOnScreenKeyboard) {
  ks.IntercepteClavierKY(true);
  EXPECT_TRUE(AsBool(main->Find("ClavierKY")->Property("Interception")));
  ks.IntercepteClavierKY(false);
  EXPECT_FALSE(AsBool(main->Find("ClavierKY")->Property("Interception")));
}

TEST_F(EntryKeysTest, KeyEventsReachTheEngineByName) {
  std::vector<Value> args{Value(std::int64_t{13}), Value(std::int64_t{0})};
  auto obj = std::make_shared<KySaisie>();
  CallByNameV(obj, "gestkeydown", args, &args);
  EXPECT_EQ(AsLong(args[0]), 0);
  EXPECT_EQ(ks.ToucheEnAttente(), 13);
}

}  // namespace
}  // namespace ky

#include "pc/headless/headless_machine.h"

#include <gtest/gtest.h>

#include "pc/headless_stop.h"

namespace orvanel::pc {
namespace {

// Keys waiting when a test marks them typed ahead go with the next Flush,
// up to the first action; the action and the keys after it stay.
TEST(ScriptedKeyboardTest, KeysMarkedAheadGoWithTheNextFlushUpToAnAction) {
  ScriptedKeyboard keyboard;
  keyboard.Type("ab");
  int ran = 0;
  keyboard.PushAction([&] { ++ran; });
  keyboard.Type("c");
  keyboard.Flush();
  EXPECT_EQ(keyboard.Flushed(), 0);  // watched keys are never flushed

  keyboard.MarkWaitingAhead();
  keyboard.Flush();
  EXPECT_EQ(keyboard.Flushed(), 2);
  EXPECT_EQ(keyboard.WaitKey(), CharKey('c'));
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(keyboard.WaitKey(), ScriptEnded);
}

}  // namespace
}  // namespace orvanel::pc

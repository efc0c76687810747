/*
 * Checks how pad connections, buttons and stick movements become input events, and when a held
 * direction repeats. The tests call the OnPad functions as a platform would, move a clock by hand,
 * then look at the outcome through PopPadEvent, PadButtonHeld and PadsConnected. Pad state and
 * waiting events live outside the fixture, so it resets them before and after each test. Events
 * are compared by position, so their order is part of what is checked.
 */
#include "engine/app/pad_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/os/os_environment.h"

namespace {

// Time stands still until a test adds to now, so held times and repeat times can be checked to the
// millisecond.
class ManualClock : public OSGeneric {
 public:
  uint32_t now = 1000;
  uint32_t OsClock() override { return now; }
};

class PadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    OsInstall(&clock_);
    // The manual clock has to be installed first, so that the start mark and the pad reset below
    // run under it.
    ClockMarkStart();
    clock_.now += 100;
    PadInputResetForTest();
  }
  void TearDown() override {
    PadInputResetForTest();
    ScreenManagerResetForTest();
    // clock_ dies with the fixture; left installed, the environment would point at a destroyed
    // object.
    OsInstall(nullptr);
  }
  // Every event waiting (repeats that are due included, one per pop).
  static std::vector<InputEvent> Drain() {
    std::vector<InputEvent> events;
    InputEvent e;
    // An empty ring is reported as EVENT_NONE, which ends the loop.
    for (PopPadEvent(&e); e.kind != EVENT_NONE; PopPadEvent(&e)) events.push_back(e);
    return events;
  }
  ManualClock clock_;
};

constexpr int32_t PAD_ONE = 7, PAD_TWO = 12;  // the platform's numbers

TEST_F(PadInput, ConnectionsTakeSlotsAndButtonsReportPressAndHeldTime) {
  OnPadConnected(PAD_ONE);
  OnPadConnected(PAD_TWO);
  OnPadConnected(PAD_TWO);  // reported twice: one slot
  EXPECT_EQ(PadsConnected(), 2);
  OnPadButton(PAD_TWO, PAD_A, true);
  clock_.now += 80;
  OnPadButton(PAD_TWO, PAD_A, false);
  OnPadButton(PAD_TWO, PAD_A, false);  // not down: nothing
  OnPadButton(99, PAD_B, true);        // an unknown pad: nothing
  OnPadButton(PAD_ONE, PAD_BUTTON_COUNT, true);  // beyond the layout: nothing
  const std::vector<InputEvent> e = Drain();
  // Two connections, a press and a release; the four calls marked above add nothing.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, EVENT_PAD_CONNECTED);
  EXPECT_EQ(e[0].x, 0);
  EXPECT_EQ(e[1].kind, EVENT_PAD_CONNECTED);
  EXPECT_EQ(e[1].x, 1);
  EXPECT_EQ(e[2].kind, EVENT_PRESS);
  EXPECT_EQ(e[2].code, PAD_A);
  EXPECT_EQ(e[2].x, 1);
  EXPECT_EQ(e[3].kind, EVENT_RELEASE);
  // A release carries the time the button was down: pressed at 1100, released at 1180, so 80.
  EXPECT_EQ(e[3].value, 80);
}

TEST_F(PadInput, FifthPadIsIgnoredUntilOneGoes) {
  for (int32_t pad = 1; pad <= PAD_SLOTS + 1; ++pad) OnPadConnected(pad);
  EXPECT_EQ(PadsConnected(), PAD_SLOTS);
  // This pad found no free slot, so its press must not count as held.
  OnPadButton(PAD_SLOTS + 1, PAD_A, true);
  EXPECT_FALSE(PadButtonHeld(PAD_A));
  OnPadButton(2, PAD_X, true);
  OnPadDisconnected(2);  // its held button goes with it, silently
  EXPECT_FALSE(PadButtonHeld(PAD_X));
  OnPadConnected(PAD_SLOTS + 1);
  EXPECT_EQ(PadsConnected(), PAD_SLOTS);
  std::vector<InputEvent> e = Drain();
  // One connection per slot, then the press of X, the disconnection and the late pad's connection.
  // A release event for X would make it one more.
  ASSERT_EQ(e.size(), size_t(PAD_SLOTS) + 3);
  EXPECT_EQ(e[PAD_SLOTS].code, PAD_X);
  EXPECT_EQ(e[PAD_SLOTS + 1].kind, EVENT_PAD_DISCONNECTED);
  EXPECT_EQ(e[PAD_SLOTS + 1].x, 1);
  EXPECT_EQ(e[PAD_SLOTS + 2].kind, EVENT_PAD_CONNECTED);
  EXPECT_EQ(e[PAD_SLOTS + 2].x, 1);  // the freed slot
}

TEST_F(PadInput, StickPressesTheDirectionPushedFurthestWithHysteresis) {
  OnPadConnected(PAD_ONE);
  Drain();
  struct Step {
    const char* name;
    uint32_t axis;
    int16_t value;
    uint16_t kind;  // EVENT_NONE: no event
    uint32_t code;
  } static const steps[] = {
      {"resting drift", PAD_AXIS_LEFT_X, 9000, EVENT_NONE, 0},
      {"past half way right", PAD_AXIS_LEFT_X, PAD_STICK_PRESS, EVENT_PRESS, PAD_STICK_RIGHT},
      {"further right", PAD_AXIS_LEFT_X, 32767, EVENT_NONE, 0},
      {"back under the press threshold, still held", PAD_AXIS_LEFT_X, 12000, EVENT_NONE, 0},
      {"under the release threshold", PAD_AXIS_LEFT_X, 10999, EVENT_RELEASE, PAD_STICK_RIGHT},
      {"up, past half way", PAD_AXIS_LEFT_Y, -20000, EVENT_PRESS, PAD_STICK_UP},
      {"right now further than up", PAD_AXIS_LEFT_X, 30000, EVENT_RELEASE, PAD_STICK_UP},
      {"the right stick does not steer", PAD_AXIS_RIGHT_X, -32768, EVENT_NONE, 0},
      {"the left trigger neither", PAD_AXIS_LEFT_TRIGGER, 32767, EVENT_NONE, 0},
  };
  // One pad goes through the steps in order, each starting from the state the last one left. With
  // y still at -20000, moving x to 30000 is enough to change the direction from up to right.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    OnPadAxis(PAD_ONE, s.axis, s.value);
    InputEvent e;
    PopPadEvent(&e);
    EXPECT_EQ(e.kind, s.kind);
    if (s.kind != EVENT_NONE) {
      EXPECT_EQ(e.code, s.code);
    }
    // This step makes two events; the pop above took the release of up.
    if (s.kind == EVENT_RELEASE && s.code == PAD_STICK_UP) {
      PopPadEvent(&e);  // the switch presses right at once
      EXPECT_EQ(e.kind, EVENT_PRESS);
      EXPECT_EQ(e.code, PAD_STICK_RIGHT);
    }
  }
  EXPECT_TRUE(PadButtonHeld(PAD_STICK_RIGHT));
}

TEST_F(PadInput, HeldDirectionsRepeatAfterTheDelayAtTheirRate) {
  OnPadConnected(PAD_ONE);
  OnPadButton(PAD_ONE, PAD_DPAD_DOWN, true);
  OnPadButton(PAD_ONE, PAD_A, true);  // face buttons never repeat
  // Clears the connection and both first presses, so that the loop below sees nothing but repeats.
  Drain();
  std::vector<uint32_t> repeats;  // ms after the press
  // Draining after every millisecond makes t the exact time of each repeat and keeps late ones
  // from merging.
  for (uint32_t t = 1; t <= 800; ++t) {
    ++clock_.now;
    for (const InputEvent& e : Drain()) {
      EXPECT_EQ(e.code, PAD_DPAD_DOWN);
      EXPECT_EQ(e.kind, EVENT_PRESS);
      repeats.push_back(t);
    }
  }
  std::vector<uint32_t> want;
  for (uint32_t t = PAD_REPEAT_DELAY_MS; t <= 800; t += PAD_REPEAT_INTERVAL_MS) want.push_back(t);
  EXPECT_EQ(repeats, want);
  // Guards the comparison above: with a longer delay or interval the window could hold too few
  // repeats to show a rate.
  EXPECT_GE(want.size(), 3u);
  // Nothing read for two seconds: one repeat, not a burst.
  clock_.now += 2000;
  EXPECT_EQ(Drain().size(), 1u);
  OnPadButton(PAD_ONE, PAD_DPAD_DOWN, false);
  clock_.now += 1000;
  const std::vector<InputEvent> after = Drain();
  // The release ends the repeating, so a further second adds nothing to it.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].kind, EVENT_RELEASE);
}

TEST_F(PadInput, AScreenSwitchEmptiesTheRing) {
  OnPadConnected(PAD_ONE);
  OnPadButton(PAD_ONE, PAD_B, true);
  GoToScreen(SCREEN_HELP, 0);  // no enter function: the rings are emptied all the same
  EXPECT_TRUE(Drain().empty());
  // Only waiting events are dropped; the button is still physically down, and the held state says
  // so.
  EXPECT_TRUE(PadButtonHeld(PAD_B));
}

TEST_F(PadInput, FullRingDropsNewEvents) {
  OnPadConnected(PAD_ONE);  // event 1
  // Offers twice the capacity on top of the connection, so the ring is sure to overflow.
  for (int i = 0; i < EVENT_QUEUE_CAPACITY; ++i) {
    OnPadButton(PAD_ONE, PAD_Y, true);
    OnPadButton(PAD_ONE, PAD_Y, false);
  }
  const std::vector<InputEvent> e = Drain();
  ASSERT_EQ(e.size(), size_t(EVENT_QUEUE_CAPACITY));
  EXPECT_EQ(e.back().kind, EVENT_PRESS);  // 1 connection + 24 pairs + the 25th press
}

}  // namespace

/*
 * Feeds key, character, mouse and focus events into the input layer as a window would, then pops
 * them and checks their contents. Keys, characters and mouse events wait in separate queues, and
 * focus events share the mouse queue. A clock moved by hand makes the hold times exact. The
 * remaining tests cover what builds on these events: pointer scaling, line editing, hit regions
 * and the mouse activity count.
 */
#include "engine/app/input.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/display_settings.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window_state.h"

namespace {

// A clock the test sets by hand.
class ManualClock : public OSGeneric {
 public:
  uint32_t now = 1000;
  uint32_t OsClock() override { return now; }
};

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock must be installed before ClockMarkStart, so that the mark is taken from it.
    // The 100 ms added afterwards let a test begin at a non-zero elapsed time.
    OsInstall(&clock_);
    ClockMarkStart();
    clock_.now += 100;
    SettingsResetForTest();
    SetDisplayMode(800, 600, 16, 1);
    WindowState& w = Window();
    // The picture area matches the 800 by 600 display mode, so pointer positions pass through
    // unscaled until a test changes the area.
    w.pictureWidth = 800;
    w.pictureHeight = 600;
    InputResetForTest();
  }
  void TearDown() override {
    // This also runs after tests that created no region table or have already freed it.
    HitRegionsFree();
    InputResetForTest();
    // The clock is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    OsInstall(nullptr);
  }
  ManualClock clock_;
};

constexpr uint32_t VK_SHIFT = 16, VK_LSHIFT = 160, VK_CONTROL = 17, VK_A = 65;

// Virtual key 13 stands in the table twice, at codes 7 and 78. Looking it up gives 78, while both
// codes lead back to 13, as the check on code 7 shows for the lower one.
TEST_F(Input, VirtualKeyTableTakesTheHighestIndex) {
  struct Case {
    const char* name;
    uint32_t virtualKey, code;
  } static const cases[] = {
      {"left button", 1, 0},     {"backspace", 8, 4},     {"return is 78 not 7", 13, 78},
      {"escape", 27, 13},        {"space", 32, 14},       {"down", 40, 22},
      {"digit 0", 48, 27},       {"digit 9", 57, 36},     {"A", 65, 37},
      {"Z", 90, 62},             {"keypad 9", 105, 75},   {"keypad subtract", 109, 79},
      {"F1", 112, 82},           {"F6", 117, 87},         {"F8", 119, 89},
      {"F24", 135, 105},         {"right alt", 165, 113}, {"minus", 189, 114},
      {"backslash", 220, 125},   {"not in the table", 108, KEY_NONE},
      {"zero", 0, KEY_NONE},     {"too big", 1000, KEY_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFromVirtualKey(c.virtualKey), c.code);
  }
  EXPECT_EQ(VirtualKeyFromKeyCode(7), 13u);
  EXPECT_EQ(VirtualKeyFromKeyCode(126), 0u);
}

// An event carries the modifiers as they were before it took effect. Shift's own press therefore
// shows none, and its release still shows the shift bit. The value of a release is the time held,
// here 40 ms.
TEST_F(Input, ShiftAloneIsPressedWithoutAndReleasedWithTheShiftBit) {
  OnKeyDown(VK_LSHIFT);
  clock_.now += 40;
  OnKeyUp(VK_LSHIFT);
  InputEvent e;
  PopKeyEvent(&e);
  EXPECT_EQ(e.code, KEY_LEFT_SHIFT);
  EXPECT_EQ(e.kind, EVENT_PRESS);
  EXPECT_EQ(e.modifiers, 0);
  PopKeyEvent(&e);
  EXPECT_EQ(e.kind, EVENT_RELEASE);
  EXPECT_EQ(e.modifiers, MOD_SHIFT);
  EXPECT_EQ(e.value, 40);
  // Generic Shift and Control set their bits too.
  OnKeyDown(VK_SHIFT);
  OnKeyDown(VK_CONTROL);
  OnKeyDown(VK_A);
  // Skips the press of Shift; the next pop is the press of Control, which already carries the
  // shift bit.
  PopKeyEvent(&e);
  PopKeyEvent(&e);
  EXPECT_EQ(e.modifiers, MOD_SHIFT);
  PopKeyEvent(&e);
  EXPECT_EQ(e.modifiers, MOD_SHIFT | MOD_CONTROL);
}

// The presses come at 0, 30 and 60 ms and the release at 90. Its value is 90 because repeats do
// not restart the hold time; otherwise it would be 30.
TEST_F(Input, AutoRepeatGivesPressesAndOneReleaseFromTheFirstPress) {
  for (int i = 0; i < 3; ++i) {
    OnKeyDown(VK_A);
    clock_.now += 30;
  }
  OnKeyUp(VK_A);
  OnKeyUp(VK_A);  // no press recorded any more: nothing
  InputEvent e;
  for (int i = 0; i < 3; ++i) {
    PopKeyEvent(&e);
    EXPECT_EQ(e.kind, EVENT_PRESS);
    EXPECT_EQ(e.value, 0);
  }
  PopKeyEvent(&e);
  EXPECT_EQ(e.kind, EVENT_RELEASE);
  EXPECT_EQ(e.value, 90);
  PopKeyEvent(&e);
  EXPECT_EQ(e.kind, EVENT_NONE);
}

TEST_F(Input, FiftyEventsFillARingAndTheFiftyFirstIsLost) {
  for (uint32_t i = 0; i < 51; ++i) OnCharacter('a' + (i % 26));
  OnCharacter('!');  // 52nd: also lost
  InputEvent e;
  PopCharEvent(&e);  // one slot frees...
  EXPECT_EQ(e.code, uint32_t('a'));
  OnCharacter('#');  // ...and takes the next event
  // Starts at 1 for the 'a' popped above. The loop then finds the 49 characters left of the first
  // fifty and the '#', which makes 51.
  int count = 1;
  uint32_t last = 0;
  for (PopCharEvent(&e); e.kind != EVENT_NONE; PopCharEvent(&e)) {
    ++count;
    last = e.code;
  }
  EXPECT_EQ(count, 51);
  EXPECT_EQ(last, uint32_t('#'));
  // Characters are masked to a byte; mouse events carry the position.
  OnCharacter(0x1E9);
  PopCharEvent(&e);
  EXPECT_EQ(e.code, 0xE9u);
}

TEST_F(Input, WheelIsPressAndReleaseOfButtonFive) {
  OnMouseMove(120, 45);
  OnMouseDown(MOUSE_WHEEL_FORWARD);
  OnMouseUp(MOUSE_WHEEL_FORWARD);
  InputEvent e;
  PopMouseEvent(&e);
  EXPECT_EQ(e.code, 5u);
  EXPECT_EQ(e.kind, EVENT_PRESS);
  EXPECT_EQ(e.x, 120);
  EXPECT_EQ(e.y, 45);
  PopMouseEvent(&e);
  EXPECT_EQ(e.code, 5u);
  EXPECT_EQ(e.kind, EVENT_RELEASE);
  // The clock did not move between press and release, so the hold time is 0.
  EXPECT_EQ(e.value, 0);
  // Buttons 7 and above and releases without a press give nothing.
  OnMouseDown(7);
  OnMouseUp(MOUSE_RIGHT);
  PopMouseEvent(&e);
  EXPECT_EQ(e.kind, EVENT_NONE);
  // A second press of a held button is still reported.
  OnMouseDown(MOUSE_LEFT);
  OnMouseDown(MOUSE_LEFT);
  // Drops the first press, so that the check below looks at the second one.
  PopMouseEvent(&e);
  PopMouseEvent(&e);
  EXPECT_EQ(e.kind, EVENT_PRESS);
  EXPECT_TRUE(MouseButtonDown(MOUSE_LEFT));
}

TEST_F(Input, FocusEventsGoToTheMouseRingAndSetTheState) {
  OnFocus(EVENT_FOCUS_LOST);
  // The state changes as soon as the event arrives, before anything is popped from the queue.
  EXPECT_EQ(InputFocusState(), FOCUS_LOST);
  OnFocus(EVENT_FOCUS_GAINED);
  EXPECT_EQ(InputFocusState(), FOCUS_ACTIVE);
  InputEvent e;
  PopMouseEvent(&e);
  EXPECT_EQ(e.kind, EVENT_FOCUS_LOST);
  EXPECT_EQ(e.code, 0u);
}

// The rows fit position * logical size / area size, rounded down and then clamped. With an area
// 1600 wide, x 1599 gives 1599 * 800 / 1600 = 799.5, so 799. With one 400 wide, x 399 gives 798,
// so logical 799 is not reached.
TEST_F(Input, PointerIsScaledFromThePictureAreaAndClamped) {
  struct Case {
    const char* name;
    int16_t areaWidth, areaHeight, x, y, logicalX, logicalY;
  } static const cases[] = {
      {"same size", 800, 600, 400, 300, 400, 300},
      {"twice: bottom-right pixel", 1600, 1200, 1599, 1199, 799, 599},
      {"twice: top-left pixel", 1600, 1200, 0, 1, 0, 0},
      {"smaller window", 400, 300, 399, 150, 798, 300},
      {"beyond the edge", 800, 600, 900, 700, 799, 599},
      {"negative", 800, 600, -5, -1, 0, 0},
      {"uneven fit", 1000, 750, 999, 749, 799, 599},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window().pictureWidth = c.areaWidth;
    Window().pictureHeight = c.areaHeight;
    OnMouseMove(c.x, c.y);
    int16_t x, y;
    MousePosition(&x, &y);
    EXPECT_EQ(x, c.logicalX);
    EXPECT_EQ(y, c.logicalY);
  }
}

TEST_F(Input, EditTextLineKeepsTheLimitAndTreatsEqualsAsDelete) {
  struct Case {
    const char* name;
    // A hex escape takes in all hex digits after it, so a literal must be split where a letter
    // from a to f follows one.
    const char* typed;
    const char* start;
    const char* result;
    bool goesOn;
  } static const cases[] = {
      {"limit of 10", "abcdefghijkl", "", "abcdefghij", true},
      {"equals deletes", "abc=d", "", "abd", true},
      {"backslash and backspace delete", "ab\\\bc", "xy", "xyc", true},
      {"delete on empty", "==", "", "", true},
      {"control characters ignored", "a\x01\tb", "", "ab", true},
      {"latin-1 kept", "\xe9t\xe9", "", "\xe9t\xe9", true},
      // DEL and the C1 controls have no glyph; 160 (no-break space) on are kept.
      {"127 to 159 ignored", "a\x7f\x80\x9f" "b\xa0\xa1\xff", "", "ab\xa0\xa1\xff", true},
      {"return ends", "ab\rcd", "", "ab", false},
  };
  // The row with Return has to stay last: clearing the characters at the start of another row
  // would drop the "cd" that the check after the loop reads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCharEvents();
    for (const char* p = c.typed; *p; ++p) OnCharacter(uint8_t(*p));
    // Ten characters and the terminator; the limit passed to EditTextLine does not count the
    // terminator.
    char text[11] = "";
    strcpy(text, c.start);
    EXPECT_EQ(EditTextLine(text, 10), c.goesOn);
    EXPECT_STREQ(text, c.result);
  }
  // The characters behind Return stay for the next call.
  char text[11] = "";
  EXPECT_TRUE(EditTextLine(text, 10));
  EXPECT_STREQ(text, "cd");
}

// Both edges belong to a region: one at 10 with size 20 still contains 30. Where regions overlap,
// the lowest index wins unless wantLast is exactly 1.
TEST_F(Input, HitTestOverlappingRegionsAndEdges) {
  ASSERT_TRUE(HitRegionsCreate(4));
  SetHitRegion(0, 10, 10, 20, 20);    // 10..30
  SetHitRegion(1, 25, 25, 10, 10);    // 25..35
  // Four regions have the indexes 0 to 3. Had this one or the next been stored, the points 31,9
  // and 36,36 would hit it instead of giving -1.
  SetHitRegion(4, 0, 0, 100, 100);    // beyond the table: ignored
  SetHitRegion(-1, 0, 0, 100, 100);   // negative: ignored
  struct Case {
    const char* name;
    uint16_t x, y;
    uint8_t wantLast;
    int16_t region;
  } static const cases[] = {
      {"overlap, first", 27, 27, 0, 0},   {"overlap, last", 27, 27, 1, 1},
      {"want last 2 acts as first", 27, 27, 2, 0},
      {"left-top edge", 10, 10, 0, 0},    {"right-bottom edge", 30, 30, 0, 0},
      {"just outside", 31, 9, 0, -1},     {"only second", 35, 35, 0, 1},
      {"outside all", 36, 36, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTest(c.x, c.y, c.wantLast), c.region);
  }
  OnMouseMove(27, 27);
  EXPECT_EQ(HitTestMouse(1), 1);
  // Clearing empties the regions but keeps the table. After HitRegionsFree there is no table, so
  // setting a region has no effect and a hit test finds nothing.
  ClearHitRegions();
  EXPECT_EQ(HitTest(27, 27, 0), -1);
  HitRegionsFree();
  SetHitRegion(0, 0, 0, 5, 5);
  EXPECT_EQ(HitTest(1, 1, 0), -1);
  EXPECT_FALSE(HitRegionsCreate(0));
}

}  // namespace

TEST_F(Input, MouseActivityCountsMovesToAnotherPixelAndButtonPresses) {
  // The count is compared with its value at the start, so the test does not depend on what that
  // value is.
  const uint32_t start = MouseActivity();
  OnMouseMove(10, 10);
  EXPECT_EQ(MouseActivity(), start + 1);
  OnMouseMove(10, 10);  // the same pixel: not a move
  EXPECT_EQ(MouseActivity(), start + 1);
  OnMouseDown(MOUSE_LEFT);
  // Only the press counts; the release adds nothing, which leaves the total at two.
  OnMouseUp(MOUSE_LEFT);
  EXPECT_EQ(MouseActivity(), start + 2);
  OnMouseDown(MOUSE_WHEEL_FORWARD);  // the wheel turns, it does not point
  OnMouseUp(MOUSE_WHEEL_FORWARD);
  OnKeyDown(VK_A);
  EXPECT_EQ(MouseActivity(), start + 2);
}

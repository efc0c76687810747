// The scripted session on a test-only screen pair.
#include "engine/drive/drive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/display.h"
#include "engine/platform/window_state.h"
#include "tests/support/engine_hooks.h"
#include "tests/support/test_support.h"

namespace {

// A picture as the driver handed it to the writer, three bytes per pixel.
struct Shot {
  std::string path;
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
};
std::vector<Shot> g_shots;
std::vector<uint32_t> g_frameTimes;  // ElapsedMs at each frame of the test screens
std::string g_typed;

// Stands in for the image file writer. The pixels are copied so that tests can look at them after
// the run has ended; widening width first keeps the whole product in size_t.
bool RecordShot(const char* path, const uint8_t* rgb, int width, int height) {
  g_shots.push_back({path, std::vector<uint8_t>(rgb, rgb + size_t(width) * height * 3), width, height});
  return true;
}

// Main menu stand-in: grey, a click inside (100..200, 100..200) opens help.
bool EnterMenu(uint8_t) { return true; }
// Acts on the release, not the press, and returns right after the switch so that it handles no
// more events for a screen that is no longer current.
void MenuFrame() {
  g_frameTimes.push_back(ElapsedMs());
  SpriteClear(SPRITE_SCREEN, MakeColour(128, 128, 128), 0);
  InputEvent e;
  for (PopMouseEvent(&e); e.kind != EVENT_NONE; PopMouseEvent(&e)) {
    if (e.kind == EVENT_RELEASE && e.code == MOUSE_LEFT && e.x >= 100 && e.x <= 200 && e.y >= 100 && e.y <= 200) {
      GoToScreen(SCREEN_HELP, 0);
      return;
    }
  }
}
// Help stand-in: blue; Escape goes back, typed text is collected.
bool EnterHelp(uint8_t) { return true; }
void HelpFrame() {
  g_frameTimes.push_back(ElapsedMs());
  SpriteClear(SPRITE_SCREEN, MakeColour(0, 0, 255), 0);
  InputEvent c;
  // Codes below 32 are control characters and stay out of g_typed; the others are kept as one byte
  // each.
  for (PopCharEvent(&c); c.kind != EVENT_NONE; PopCharEvent(&c))
    if (c.code >= 32) g_typed += char(c.code);
  InputEvent e;
  for (PopKeyEvent(&e); e.kind != EVENT_NONE; PopKeyEvent(&e)) {
    if (e.kind == EVENT_PRESS && e.code == KEY_ESCAPE) {
      ReturnToPreviousScreen();
      return;
    }
  }
}

// Takes the place of a game's own setup, called through the configure hook. Only these two screens
// get functions, so scripts can move between the menu and help alone.
void ConfigureTestGame() {
  SetDisplayMode(800, 600, 16, 1);
  SetLayout(800, 600, 16, 2);
  SetUiSprite(UI_SPRITE_TRANSITION, 30);
  SetFrameRate(30);
  SetSpriteCapacity(64);
  SetSoundFormat(0, 8, 22050);
  RegisterScreen(SCREEN_MAIN_MENU, EnterMenu, MenuFrame);
  RegisterScreen(SCREEN_HELP, EnterHelp, HelpFrame);
}

class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything runs, so user data goes to the temporary folder and not to the real
    // home.
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    AppResetForTest();
    SettingsResetForTest();
    ScreenManagerResetForTest();
    DisplayResetForTest();
    InputResetForTest();
    Window() = WindowState();
    // The doubles are replaced as a whole, so configure has to be set after this or it would be
    // lost.
    Hooks() = HookDoubles();
    Hooks().configure = ConfigureTestGame;
    g_shots.clear();
    g_frameTimes.clear();
    g_typed.clear();
  }
  void TearDown() override {
    Hooks() = HookDoubles();
    ScreenManagerResetForTest();
  }
  // Runs a script to its end and returns the exit status. Its name, test.drive, is what error
  // messages begin with, and pictures land in g_shots instead of on disk.
  int Run(const char* script) {
    DriveOptions o;
    o.game = DoubleGame();
    o.scriptName = "test.drive";
    o.scriptText = script;
    o.outFolder = "/pictures";
    o.writeImage = RecordShot;
    return DriveRun(o);
  }
  TempFolder home_;
};

// Goes from the menu to help and back. Screens are named both ways in the script: main-menu is 4
// and help is 9.
TEST_F(Drive, RunsAScriptThroughClicksKeysTextAndPictures) {
  const int status = Run(
      "# a comment, then a blank line\n"
      "\n"
      "frames 3\n"
      "expect screen main-menu\n"
      "shot menu.png\n"
      "click 150 150\n"
      "expect screen 9\n"
      "type h\xC3\xA9llo\n"
      "frames 20\n"
      "shot help.png\n"
      "key Escape\n"
      "expect screen 4\n"
      "close\n");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(g_shots.size(), 2u);
  EXPECT_EQ(g_shots[0].path, "/pictures/menu.png");
  EXPECT_EQ(g_shots[0].width, 800);
  EXPECT_EQ(g_shots[0].height, 600);
  // The start fades in from black: three frames in, the menu is still dark.
  EXPECT_LT(g_shots[0].rgb[0], 128);
  const std::vector<uint8_t>& help = g_shots[1].rgb;
  // The pixel at x 400, y 300: 240400 pixels in, three bytes each, so byte 721200 is red and blue
  // follows two later. The 20 frames before the picture let the fade run out, so the colour is
  // pure.
  size_t centre = (300 * 800 + 400) * 3;
  EXPECT_EQ(help[centre + 2], 255);  // blue widened to full strength
  EXPECT_EQ(help[centre + 0], 0);
  // The script is UTF-8, where the accented letter takes two bytes; it reaches the screen as the
  // single Latin-1 byte 0xE9.
  EXPECT_EQ(g_typed, "h\xE9llo");
  // One frame time per frame, with no real waiting.
  ASSERT_GE(g_frameTimes.size(), 4u);
  // Both screens write to the same list, so the steps across a screen switch are checked too.
  for (size_t i = 1; i < g_frameTimes.size(); ++i) EXPECT_EQ(g_frameTimes[i] - g_frameTimes[i - 1], 31u) << i;
  EXPECT_FALSE(IsRunning());
}

TEST_F(Drive, FailedExpectationEndsTheRunWithStatusOne) {
  testing::internal::CaptureStderr();
  const int status = Run("frames 1\nexpect screen help\nshot never.png\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("test.drive:2: expected screen 9 (help), the program shows screen 4 (main-menu)"), std::string::npos)
      << err;
  // The picture is asked for on the line after the failure, so none may have been taken.
  EXPECT_TRUE(g_shots.empty());
}

TEST_F(Drive, ScriptWithoutCloseStillEndsTheProgramCleanly) {
  EXPECT_EQ(Run("frames 2\n"), 0);
  // The program is ended without drawing a further frame of its own.
  EXPECT_EQ(g_frameTimes.size(), 2u);
  EXPECT_FALSE(IsRunning());
}

TEST_F(Drive, ProgramThatDoesNotStartIsAFailure) {
  Hooks().startupResult = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("frames 1\n"), 1);
  // Ends the capture; the text itself is not checked.
  testing::internal::GetCapturedStderr();
}

// Uses DriveCheckScript alone, so mistakes are found before a program is started. A message starts
// with the script name and line, here "s:2:" for the second line.
TEST_F(Drive, BadScriptsAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    const char* script;
    const char* message;
  } static const cases[] = {
      {"unknown command", "frames 1\njump 3\n", "s:2: unknown command \"jump\""},
      {"missing argument", "click 10\n", "s:1: usage: click X Y"},
      {"extra argument", "frames 1 2\n", "s:1: usage: frames N"},
      {"bad number", "frames lots\n", "s:1: frame count \"lots\" is not 0 to 1000000"},
      {"negative point", "move -1 5\n", "s:1: not a point: \"-1 5\""},
      {"bad button", "press thumb\n", "s:1: unknown button \"thumb\" (left, right or middle)"},
      {"bad wheel", "wheel left\n", "s:1: wheel goes \"up\" or \"down\", not \"left\""},
      {"bad key", "key Hyper\n", "s:1: unknown key \"Hyper\""},
      {"nothing to type", "type\n", "s:1: usage: type TEXT"},
      {"picture outside the folder", "shot ../x.png\n", "s:1: \"../x.png\" is not a plain picture name ending in .png"},
      {"picture without .png", "shot x.bmp\n", "s:1: \"x.bmp\" is not a plain picture name ending in .png"},
      {"unknown screen", "expect screen 11\n", "s:1: unknown screen \"11\""},
      {"line after close", "close\nframes 1\n", "s:2: nothing can follow \"close\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveOptions o;
    o.scriptName = "s";
    o.scriptText = c.script;
    char message[DRIVE_MESSAGE_CAPACITY];
    ASSERT_FALSE(DriveCheckScript(o, message, sizeof message));
    EXPECT_STREQ(message, c.message);
  }
  DriveOptions o;
  // What the check lets through: a carriage return before the newline, blanks before a command,
  // zero frames, a screen name in other case, and an end without close.
  o.scriptText = "frames 0\r\n  wheel down\nexpect screen Game-Menu\nfocus lost\ndrag 1 2 3 4\n";
  char message[DRIVE_MESSAGE_CAPACITY];
  EXPECT_TRUE(DriveCheckScript(o, message, sizeof message)) << message;
}

// A command table added from outside takes part like the built-in ones.
int g_customRuns = 0;
// Returning false with a message ends the run; the driver puts the script name and line in front
// of it.
bool RunCustom(DriveCall& call) {
  ++g_customRuns;
  if (call.argCount == 1 && std::string(call.args[0]) == "fail") {
    snprintf(call.message, DRIVE_MESSAGE_CAPACITY, "custom failure");
    return false;
  }
  return true;
}
// The name is two words long and they do not count as arguments: "expect custom fail" arrives with
// argCount 1 and args[0] "fail".
const DriveCommand CUSTOM[] = {{"expect custom", 0, 1, "expect custom [fail]", nullptr, RunCustom}};

TEST_F(Drive, AddedCommandsRunInTheirTurn) {
  ASSERT_TRUE(DriveAddCommands(CUSTOM, 1));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("expect custom\nframes 1\nexpect custom fail\nexpect custom\n"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // The first and third lines run the command; the failure there keeps the fourth from running.
  EXPECT_EQ(g_customRuns, 2);
  EXPECT_NE(err.find("test.drive:3: custom failure"), std::string::npos) << err;
}

}  // namespace

namespace {

// What the driver's clock does with a sleep: (clock moved, real ms slept).
std::vector<std::pair<uint32_t, double>> g_sleeps;

// Takes the driver's clock and the real one around each sleep. The real time needs steady_clock,
// since ElapsedMs follows the clock the driver controls.
bool RunSleeps(DriveCall&) {
  for (uint32_t ms : {5u, 5000u}) {
    const uint32_t before = ElapsedMs();
    const auto start = std::chrono::steady_clock::now();
    SleepMs(ms);
    const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start;
    g_sleeps.emplace_back(ElapsedMs() - before, real.count());
  }
  return true;
}
const DriveCommand SLEEPS[] = {{"sleeps", 0, 0, "sleeps", nullptr, RunSleeps}};

}  // namespace

// A short sleep (a look of a wait for a server's reply) passes for real as
// well, so a server has the time to answer; a frame's sleep does not. The
// clock moves by exactly the time asked either way.
TEST_F(Drive, ShortSleepsAreSleptForRealAndTheClockMovesAlike) {
  ASSERT_TRUE(DriveAddCommands(SLEEPS, 1));
  g_sleeps.clear();
  EXPECT_EQ(Run("sleeps\n"), 0);
  ASSERT_EQ(g_sleeps.size(), 2u);
  EXPECT_EQ(g_sleeps[0].first, 5u);
  EXPECT_GE(g_sleeps[0].second, 5.0);
  EXPECT_EQ(g_sleeps[1].first, 5000u);
  // An upper bound well above any expected delay, so a busy machine does not fail it, while
  // sleeping the full time would.
  EXPECT_LT(g_sleeps[1].second, 5000.0);
}

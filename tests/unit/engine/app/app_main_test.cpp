/*
 * Runs the engine's start, main loop and shutdown on doubles that the Start fixture puts into the
 * subsystem table. A test sets the outcome of the steps, calls AppInit or AppMain, and compares
 * the words gathered in the hook log with the order it expects. Settings, subsystems and start
 * state are global to the process, so the fixture resets them before and after a test. Tests that
 * need a process to end fork a child and look at its exit status and the file it leaves.
 * Command-line switches and the limits of the settings are tested without the fixture.
 */
#include "engine/app/app_main.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/display_settings.h"
#include "engine/app/main_loop.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/platform/window_state.h"
#include "tests/unit/engine/app/step_clock.h"
#include "tests/support/engine_hooks.h"
#include "tests/support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each double appends its name to the hook log, so one string shows the
// whole order of a start and a shutdown.
struct StartScript {
  // The case table fills these fields by position, so a new field belongs at the end. Empty braces
  // leave every step succeeding.
  bool os = true, net = true, display = true, sound = true, regions = true, preStart = true;
} g_script;
int16_t g_regionsAsked = 0;

// The words bring their own trailing space, because nothing is put between them here. Expected
// strings must therefore end in a space too.
void Log(const char* what) { Hooks().log += what; }
bool OsStartDouble() { Log("os "); return g_script.os; }
bool NetStartDouble() { Log("net "); return g_script.net; }
void NetStopDouble() { Log("net-stop "); }
bool DisplayStartDouble() { Log("display "); return g_script.display; }
void DisplayStopDouble() { Log("display-stop "); }
bool DisplayExistsDouble() { return false; }
bool SoundStartDouble() { Log("sound "); return g_script.sound; }
void SoundShutdownDouble() { Log("sound-stop "); }
bool RegionsDouble(int16_t n) { g_regionsAsked = n; Log("regions "); return g_script.regions; }
void RegionsFreeDouble() { Log("regions-free "); }
bool PreStartDouble() { Log("prestart "); return g_script.preStart; }
void ExitHookDouble() { Log("exit-hook "); }

// The doubles' table with a pre-start check and an exit hook.
GameHooks TestGame() {
  // The current version and the hooks that log "configure" and "startup" come from DoubleGame;
  // only the two hooks below are added.
  GameHooks game = DoubleGame();
  game.preStart = PreStartDouble;
  game.exit = ExitHookDouble;
  return game;
}

class Start : public ::testing::Test {
 protected:
  // The resets come first, so that resetting the subsystem table cannot undo the doubles assigned
  // after it.
  void SetUp() override {
    SettingsResetForTest();
    AppResetForTest();
    SubsystemsResetForTest();
    Hooks() = HookDoubles();
    g_script = StartScript();
    g_regionsAsked = 0;
    EngineSubsystems& s = Subsystems();
    s.osStart = OsStartDouble;
    s.netStart = NetStartDouble;
    s.netStop = NetStopDouble;
    s.displayStart = DisplayStartDouble;
    s.displayStop = DisplayStopDouble;
    s.displayExists = DisplayExistsDouble;
    s.soundStart = SoundStartDouble;
    s.soundShutdown = SoundShutdownDouble;
    s.hitRegionsCreate = RegionsDouble;
    s.hitRegionsFree = RegionsFreeDouble;
  }
  void TearDown() override {
    SubsystemsResetForTest();
    AppResetForTest();
    SettingsResetForTest();
  }
  // As a member, the stepped clock exists before SetUp runs and outlives TearDown, so the resets
  // at both ends run on it.
  ScopedStepClock clock;
};

// The tail that a release adds to the log. The game's exit hook comes first, while the region
// table and the network are still up.
const char* const kRelease = "exit-hook regions-free net-stop ";

}  // namespace

// Failures fall into two groups. If the OS start or the pre-start check fails, nothing is undone
// and the exit hook does not run. From the network on, a failure runs the whole stop and release,
// even for steps not reached: "network fails" logs display-stop without ever logging display.
// Failing sound is the exception and does not stop the start.
TEST_F(Start, OrderOfEveryPath) {
  static const struct {
    const char* name;
    StartScript script;
    // What the game's start-up hook returns. It is kept outside the script because that hook
    // belongs to the doubles in Hooks().
    bool startup;
    bool result;
    std::string log;
    bool startedAfter;
  } cases[] = {
      {"all start", {}, true, true, "os configure prestart net display sound regions startup ", true},
      {"sound fails, game goes on", {true, true, true, false, true, true}, true, true,
       "os configure prestart net display sound regions startup ", true},
      {"os fails: nothing started", {false, true, true, true, true, true}, true, false, "os ", false},
      {"pre-start refuses: nothing released", {true, true, true, true, true, false}, true, false,
       "os configure prestart ", false},
      {"network fails", {true, false, true, true, true, true}, true, false,
       std::string("os configure prestart net display-stop sound-stop ") + kRelease, false},
      {"display fails", {true, true, false, true, true, true}, true, false,
       std::string("os configure prestart net display display-stop sound-stop ") + kRelease, false},
      {"start-up fails", {}, false, false,
       std::string("os configure prestart net display sound regions startup display-stop sound-stop ") + kRelease,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one process, and a successful row leaves the engine started, so each begins
    // from a reset state and an empty log.
    AppResetForTest();
    SettingsResetForTest();
    Hooks().log.clear();
    g_script = c.script;
    Hooks().startupResult = c.startup;
    EXPECT_EQ(AppInit(TestGame()), c.result);
    EXPECT_EQ(Hooks().log, c.log);
    EXPECT_EQ(EngineStarted(), c.startedAfter);
    EXPECT_EQ(AppStartFailure()[0] != 0, !c.result);  // every failure names itself
  }
}

// A table without hooks still carries the accepted version, so the engine's own steps all run. The
// missing start-up hook counts as a failed start, which is why the full stop and release follow,
// without the word exit-hook.
TEST_F(Start, AnEmptyHookTableStartsTheEngineButNoGame) {
  EXPECT_FALSE(AppInit(GameHooks{}));
  EXPECT_EQ(Hooks().log, "os net display sound regions display-stop sound-stop regions-free net-stop ");
  EXPECT_STREQ(AppStartFailure(), "the game's start-up failed");
  EXPECT_FALSE(EngineStarted());
}

TEST_F(Start, ATableOfAnotherVersionIsRefusedBeforeAnything) {
  // Both sides of the current version are refused, so the check is for equality and not for a
  // minimum. The last value must appear in the message as 4294967295, not as a negative number.
  static const uint32_t versions[] = {0, 1, GAME_HOOKS_VERSION + 1, 0xFFFFFFFFu};
  for (uint32_t version : versions) {
    SCOPED_TRACE(version);
    AppResetForTest();
    Hooks().log.clear();
    GameHooks game = TestGame();
    game.version = version;
    EXPECT_FALSE(AppInit(game));
    EXPECT_EQ(Hooks().log, "");  // not even the OS start, nor the game's hooks
    EXPECT_FALSE(EngineStarted());
    EXPECT_NE(std::string(AppStartFailure()).find("version " + std::to_string(version) + " of the engine's hook table"),
              std::string::npos)
        << AppStartFailure();
  }
  AppResetForTest();
  EXPECT_TRUE(AppInit(TestGame()));  // the current version starts
}

TEST_F(Start, AppMainTellsAnotherTableVersionInOneLine) {
  TempFolder folder;
  const std::string errors = folder.file("stderr");
  // The child redirects its stderr to a file and runs AppMain there, which leaves the test
  // runner's own stderr alone.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* out = freopen(errors.c_str(), "w", stderr);
    // Status 4 tells a failed redirection apart from the 1 expected of AppMain.
    if (!out) _exit(4);
    GameHooks game = TestGame();
    game.version = 1;
    static char name[] = "yolkshaper";
    static char* argv[] = {name, nullptr};
    const int status = AppMain(1, argv, game);
    // _exit does not flush stdio, so text still buffered would be lost without this.
    fflush(stderr);
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(errors), "Yolkshaper could not start: the game was built for version 1 of the engine's hook "
                              "table, this engine takes " + std::to_string(GAME_HOOKS_VERSION) + "\n");
  EXPECT_EQ(Hooks().log, "");
}

TEST_F(Start, NoSoundChannelsSkipsSoundStart) {
  // The configure hook runs before the sound step, so zero channels set here are known by the time
  // that step is decided.
  Hooks().configure = [] { SetSoundFormat(0, 8, 22050); };
  ASSERT_TRUE(AppInit(TestGame()));
  EXPECT_EQ(Hooks().log.find("sound"), std::string::npos);
}

TEST_F(Start, HitRegionsAskedAtTheirCapacityAndFixedAfterwards) {
  Hooks().configure = [] { SetHitRegionCapacity(300); };
  ASSERT_TRUE(AppInit(TestGame()));
  // The log order puts configure before regions, so the capacity set in the hook is the one the
  // table is created with.
  EXPECT_EQ(g_regionsAsked, 300);
  SetHitRegionCapacity(10);  // the table exists: ignored
  EXPECT_EQ(Settings().hitRegionCapacity, 300);
  EngineStop();
  EngineRelease();  // frees the table and sets the capacity to 0
  EXPECT_EQ(Settings().hitRegionCapacity, 0);
}

TEST_F(Start, NoRegionTableWhenCapacityIsZero) {
  // The search below finds "regions-free" as well as "regions", but a successful start has
  // released nothing yet.
  Hooks().configure = [] { SetHitRegionCapacity(0); };
  ASSERT_TRUE(AppInit(TestGame()));
  EXPECT_EQ(Hooks().log.find("regions"), std::string::npos);
}

TEST_F(Start, WindowNamesDefaultThenTheGames) {
  Hooks().configure = [] {
    // These checks run inside AppInit, before the game sets its own names, and so see the
    // defaults. The checks after the start show that the hook did run.
    EXPECT_STREQ(Window().title, "Vantor Application");
    EXPECT_STREQ(Window().className, "VantorApp");
    SetWindowNames("Yolkshaper", "Yolkshaper");
  };
  ASSERT_TRUE(AppInit(TestGame()));
  EXPECT_STREQ(Window().title, "Yolkshaper");
  EXPECT_STREQ(Window().className, "Yolkshaper");
}

TEST_F(Start, StopIsRepeatableAndReleaseRunsThrough) {
  ASSERT_TRUE(AppInit(TestGame()));
  Hooks().log.clear();
  EngineStop();
  // The second stop must add nothing to the log; EngineRelease then adds only its own words,
  // without stopping display and sound again.
  EngineStop();
  EXPECT_EQ(Hooks().log, "display-stop sound-stop ");
  EngineRelease();
  EXPECT_EQ(Hooks().log, std::string("display-stop sound-stop ") + kRelease);
}

TEST_F(Start, MainLoopHandlesMessagesBeforeFramesAndShutsDown) {
  // Static, because the lambdas below become plain function pointers and cannot capture locals.
  // The values are set again by hand, as statics would keep those of an earlier run.
  static int pending;
  static std::string order;
  pending = 3;
  order.clear();
  ASSERT_TRUE(AppInit(TestGame()));
  Hooks().log.clear();
  EngineSubsystems& s = Subsystems();
  s.pumpOneMessage = [] {
    if (pending == 0) return false;
    --pending;
    order += "m";
    return true;
  };
  s.screenFrame = [] {
    order += "F";
    // Three messages and a frame make four letters, so two more messages are queued here. Those
    // and the second frame make seven, which ends the loop: "mmmFmmF".
    if (order.size() == 4) pending = 2;   // a burst arrives during frame 1
    if (order.size() == 7) SetRunning(false);
  };
  s.present = [] {};
  // This rate is the unpaced mode, so frames do not wait on the clock.
  SetFrameRate(26214);
  MainLoop();
  EXPECT_EQ(order, "mmmFmmF");
  EXPECT_EQ(Hooks().log, std::string("display-stop sound-stop ") + kRelease);
}

TEST(Switches, OnlyWordsAfterTheProgramNameInAnyCase) {
  static const struct {
    const char* name;
    std::vector<const char*> args;
    bool found;
  } cases[] = {
      {"lower", {"yolkshaper", "--nosound"}, true},
      {"mixed case", {"yolkshaper", "--NoSound"}, true},
      {"short upper", {"yolkshaper", "-S"}, true},
      {"program name only", {"-s"}, false},
      {"no words", {"yolkshaper"}, false},
      {"other words ignored", {"yolkshaper", "--fast", "x"}, false},
      {"prefix is not the switch", {"yolkshaper", "--nosoundx"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // The list ends in a null pointer like the argv of main, and the count passed below leaves it
    // out.
    argv.push_back(nullptr);
    SetArguments(int(c.args.size()), argv.data());
    EXPECT_EQ(HasSwitch("--nosound") || HasSwitch("-s"), c.found);
  }
  AppResetForTest();
}

TEST(SettingsRecord, SettersAndTheirLimits) {
  SettingsResetForTest();
  EXPECT_EQ(Settings().displayWidth, 320);
  // 15 ms is also the frame time that SetFrameRate(60) gives.
  EXPECT_EQ(Settings().frameTime, 15);
  EXPECT_EQ(Settings().spriteCapacity, 500);

  char title50[51];
  memset(title50, 'T', 50);
  title50[50] = 0;
  SetWindowNames("Old", "OldClass");
  SetWindowNames(title50, "NewClass");  // 50 characters: title kept, class taken
  EXPECT_STREQ(Window().title, "Old");
  EXPECT_STREQ(Window().className, "NewClass");

  SetSpriteCapacity(1200);
  // Marking the sprite table as created freezes its capacity at 1200, so the later 5 is ignored.
  // The font capacity is not affected, as its table has not been marked.
  EngineTableCreated(ENGINE_TABLE_SPRITES);
  SetSpriteCapacity(5);
  SetFontCapacity(3);
  EXPECT_EQ(Settings().spriteCapacity, 1200);
  EXPECT_EQ(Settings().fontCapacity, 3);

  SetDisplayMode(800, 600, 16, 1);
  // Mode 4 is a command and not a stored value: it turns 1 into 2 and, further down, 2 back into
  // 1.
  SetDisplayMode(800, 600, 16, 4);  // toggles
  EXPECT_EQ(Settings().windowMode, 2);
  SetDisplayMode(800, 600, 16, 0);  // keeps
  EXPECT_EQ(Settings().windowMode, 2);
  SetDisplayMode(800, 600, 16, 4);
  EXPECT_EQ(Settings().windowMode, 1);
  SettingsResetForTest();
}

TEST_F(Start, ProcessExitStillShutsTheEngineDown) {
  TempFolder folder;
  // Plain storage: objects with destructors may already be gone when the
  // handler registered at load runs.
  static char marker[256];
  TextCopy(marker, sizeof marker, folder.file("released").c_str());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    GameHooks game = TestGame();
    game.exit = [] {
      if (FILE* f = fopen(marker, "w")) {
        // Records the engine's state at the moment the exit hook runs, which is what the parent
        // checks.
        fputs(EngineStarted() ? "still started" : "released", f);
        fclose(f);
      }
    };
    if (!AppInit(game)) _exit(3);
    // exit runs the registered handlers, which _exit would skip. It does not unwind the stack, so
    // the child's copy of the TempFolder is not destroyed and the marker file stays for the
    // parent.
    exit(0);  // bypasses MainLoop
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadText(marker), "released");  // EngineStop ran before the release
}

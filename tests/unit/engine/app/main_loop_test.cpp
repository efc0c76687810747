#include "engine/app/main_loop.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <deque>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/platform/window_state.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "tests/unit/engine/app/step_clock.h"

namespace {

// Frame work of a given length: the screen frame advances the stepped clock.
StepClockOs* g_os = nullptr;
uint32_t g_workMs = 0;
int g_closes = 0;

void Work() { g_os->now += g_workMs; }
void Nothing() {}
void CountClose() { ++g_closes; }

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsResetForTest();
    AppResetForTest();
    SubsystemsResetForTest();
    FrameDriftResetForTest();
    g_os = &clock.os;
    g_closes = 0;
    Subsystems().screenFrame = Work;
    Subsystems().present = Nothing;
    Subsystems().postClose = CountClose;
    ClockMarkStart();
    SetFrameRate(30);
  }
  void TearDown() override { SubsystemsResetForTest(); }

  // Runs one frame of the given work; returns its total length in ms.
  uint32_t Frame(uint32_t work) {
    g_workMs = work;
    uint32_t start = clock.os.now;
    RunFrame();
    return clock.os.now - start;
  }

  ScopedStepClock clock;
};

}  // namespace

TEST(FrameRate, FrameTimeFromRate) {
  static const struct {
    const char* name;
    uint16_t fps;
    int32_t frameTime;
  } cases[] = {
      {"game rate", 30, 31},  {"sixty", 60, 15},      {"sixty-five", 65, 14},
      {"zero", 0, 2000},      {"unpaced", 26214, 26214}, {"single frame", 30583, 30583},
      {"above 950", 951, 0},  {"maximum", 65535, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFrameRate(c.fps);
    EXPECT_EQ(Settings().frameTime, c.frameTime);
  }
}

TEST_F(Pacing, WorkedExamplesOfTheDrift) {
  // 10 ms of work sleeps to 31: exact on a stepped clock.
  EXPECT_EQ(Frame(10), 31u);
  EXPECT_EQ(FrameDrift(), 0);
  // A frame that overran to 33 leaves a drift of 2; the next waits to 29.
  EXPECT_EQ(Frame(33), 33u);
  EXPECT_EQ(FrameDrift(), 2);
  EXPECT_EQ(Frame(5), 29u);
  EXPECT_EQ(FrameDrift(), 0);
  // 40 ms of work: no sleep, drift 9, next frame waits to 22.
  EXPECT_EQ(Frame(40), 40u);
  EXPECT_EQ(FrameDrift(), 9);
  EXPECT_EQ(Frame(1), 22u);
  // 100 ms: drift 69 clamped to 15.
  EXPECT_EQ(Frame(100), 100u);
  EXPECT_EQ(FrameDrift(), 15);
  // A 500 ms frame is followed by one that waits 16 ms less, not a burst.
  Frame(500);
  EXPECT_EQ(FrameDrift(), 15);
  EXPECT_EQ(Frame(0), 16u);
  // Each wait is one sleep for the time left: 21, 24, 21 and 16 ms.
  EXPECT_EQ(clock.os.sleeps, (std::vector<uint32_t>{21, 24, 21, 16}));
}

TEST_F(Pacing, ASleepThatComesBackEarlyIsToppedUp) {
  // A clock that moves only half of each sleep asked for.
  struct HalfSleep : StepClockOs {
    void OsSleep(uint32_t ms) override {
      sleeps.push_back(ms);
      now += (ms + 1) / 2;
    }
  } half;
  OsInstall(&half);
  g_os = &half;
  EXPECT_EQ(Frame(10), 0u);  // the frame's length shows on half's clock
  EXPECT_EQ(half.now - 1000, 31u);
  EXPECT_EQ(half.sleeps, (std::vector<uint32_t>{21, 10, 5, 2, 1}));
  EXPECT_EQ(FrameDrift(), 0);
  OsInstall(&clock.os);
}

TEST_F(Pacing, BackgroundWindowSleepsTwoFramesMore) {
  OnFocus(EVENT_FOCUS_LOST);
  EXPECT_EQ(Frame(10), 31u + 62u);
  EXPECT_EQ(clock.os.sleeps.back(), 62u);
  SetFrameRate(26214);  // unpaced frames skip the background sleep too
  EXPECT_EQ(Frame(3), 3u);
  OnFocus(EVENT_FOCUS_GAINED);
  SetFrameRate(30);
  EXPECT_EQ(Frame(10), 31u);
  InputResetForTest();
}

TEST_F(Pacing, DriftStaysWithinHalfAFrame) {
  static const uint32_t works[] = {0, 90, 3, 47, 31, 32, 30, 200, 0, 0, 15, 16};
  for (uint32_t w : works) {
    Frame(w);
    EXPECT_LE(FrameDrift(), 15);
    EXPECT_GE(FrameDrift(), -15);
  }
}

TEST_F(Pacing, UnpacedAndSingleFrameModes) {
  SetFrameRate(26214);
  EXPECT_EQ(Frame(3), 3u);  // no wait, no background sleep either
  EXPECT_EQ(FrameDrift(), 0);
  EXPECT_EQ(g_closes, 0);
  SetFrameRate(30583);
  EXPECT_EQ(Frame(3), 3u);
  EXPECT_EQ(g_closes, 1);  // one frame, then the close request
}

TEST_F(Pacing, ClearedRunningFlagRunsNoFrame) {
  SetRunning(false);
  EXPECT_EQ(Frame(10), 0u);
}

// --- resting ----------------------------------------------------------------------

TEST_F(Pacing, WhenTheLoopWaitsInsteadOfRunningAFrame) {
  static const struct {
    const char* name;
    uint16_t rate;
    bool keepRunning, fading, visible;
    uint32_t idleMs;  // since the last input
    LoopStep step;
  } cases[] = {
      {"a menu in use", 30, false, false, true, 1000, LOOP_RUN_FRAME},
      {"just under the rest", 30, false, false, true, LOOP_REST_AFTER_MS - 1, LOOP_RUN_FRAME},
      {"left alone", 30, false, false, true, LOOP_REST_AFTER_MS, LOOP_REST},
      {"left alone for an hour", 30, false, false, true, 3600000, LOOP_REST},
      {"hidden", 30, false, false, false, 0, LOOP_WAIT_HIDDEN},
      {"hidden and left alone", 30, false, false, false, LOOP_REST_AFTER_MS, LOOP_WAIT_HIDDEN},
      {"the play screen left alone", 30, true, false, true, 3600000, LOOP_RUN_FRAME},
      {"the play screen hidden", 30, true, false, false, 0, LOOP_RUN_FRAME},
      {"a fade under way", 30, false, true, false, 3600000, LOOP_RUN_FRAME},
      {"unpaced", 26214, false, false, false, 3600000, LOOP_RUN_FRAME},
      {"single frame", 30583, false, false, false, 3600000, LOOP_RUN_FRAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    static bool keep;
    keep = c.keepRunning;
    ScreenManagerResetForTest();
    RegisterScreen(SCREEN_MAIN_MENU, nullptr, [] {
      if (keep) ScreenKeepRunning();
    });
    for (int i = 0; i < 20; ++i) ScreenFrame();  // the start's fade in is over
    if (c.fading) StartTransition();
    Window().visible = c.visible;
    InputResetForTest();
    NoteInput();
    clock.os.now += c.idleMs;
    SetFrameRate(c.rate);
    EXPECT_EQ(LoopIdleStep(), c.step);
  }
  Window().visible = true;
  ScreenManagerResetForTest();
}

namespace {

// The real main loop on the stepped clock, fed a script of window messages
// at given times: the pump hands over those that are due, the wait jumps the
// clock to the next one (or to its own end) and hands it over. The screen's
// frame counts itself and notes the animation clock.
struct Message {
  uint32_t at;  // clock time
  void (*deliver)();
};
struct Session {
  std::deque<Message> messages;
  std::vector<std::pair<uint32_t, int32_t>> waits;  // (clock at the start, timeout)
  std::vector<uint32_t> frameTimes;                 // clock at each frame
  std::vector<uint32_t> animationTimes;             // AnimationMs at each frame
  bool keepRunning = false;
  bool woken = false;
  bool signalInWait = false;  // a wait without end raises SIGTERM instead of hanging
} g_session;

bool ScriptPump() {
  if (g_session.messages.empty() || g_session.messages.front().at > g_os->now) return false;
  const Message m = g_session.messages.front();
  g_session.messages.pop_front();
  m.deliver();
  return true;
}

bool ScriptWait(int32_t timeoutMs) {
  g_session.waits.emplace_back(g_os->now, timeoutMs);
  if (g_session.signalInWait && timeoutMs < 0) {
    raise(SIGTERM);
    EXPECT_TRUE(g_session.woken);
    return false;
  }
  if (g_session.messages.empty() && timeoutMs < 0) {
    ADD_FAILURE() << "a wait without end and nothing to end it";
    SetRunning(false);
    return false;
  }
  const uint32_t next = g_session.messages.empty() ? UINT32_MAX : g_session.messages.front().at;
  if (timeoutMs >= 0 && g_os->now + uint32_t(timeoutMs) < next) {
    g_os->now += uint32_t(timeoutMs);
    return false;
  }
  if (next > g_os->now) g_os->now = next;
  return ScriptPump();
}

void ScriptScreen() {
  g_session.frameTimes.push_back(g_os->now);
  g_session.animationTimes.push_back(AnimationMs());
  if (g_session.keepRunning) ScreenKeepRunning();
  g_os->now += 5;  // the frame's work
}

void Close() { SetRunning(false); }
void PointerMoves() { OnMouseMove(int16_t(100 + g_os->now % 7), 50); }
void WindowShown() { Window().visible = true; }

class Resting : public Pacing {
 protected:
  void SetUp() override {
    Pacing::SetUp();
    g_session = Session();
    ScreenManagerResetForTest();
    InputResetForTest();
    RegisterScreen(SCREEN_MAIN_MENU, nullptr, ScriptScreen);
    Window().visible = true;
    EngineSubsystems& s = Subsystems();
    s.screenFrame = ScreenFrame;
    s.pumpOneMessage = ScriptPump;
    s.waitForMessage = ScriptWait;
    s.wakeWait = [] { g_session.woken = true; };
    s.postClose = Close;
    s.hitRegionsFree = [] {};
    s.netStop = [] {};
    start = clock.os.now;
  }
  void TearDown() override {
    Window().visible = true;
    ScreenManagerResetForTest();
    InputResetForTest();
    SetRunning(true);
    Pacing::TearDown();
  }
  // Frames whose clock lies in [from, to) after the start.
  size_t FramesBetween(uint32_t from, uint32_t to) const {
    size_t n = 0;
    for (uint32_t t : g_session.frameTimes) n += t - start >= from && t - start < to ? 1 : 0;
    return n;
  }
  uint32_t start = 0;
};

}  // namespace

// A menu left alone runs its frames for 30 s, then waits in one wait until
// the next input (70 s later here), and carries on from the same picture:
// the animation clock resumes where it stopped.
TEST_F(Resting, AMenuLeftAloneWaitsForTheNextInput) {
  g_session.messages = {{start + 100000, PointerMoves}, {start + 110000, Close}};
  MainLoop();
  ASSERT_EQ(g_session.waits.size(), 1u);
  const uint32_t restStart = g_session.waits[0].first - start;
  EXPECT_EQ(g_session.waits[0].second, -1);
  EXPECT_GE(restStart, LOOP_REST_AFTER_MS);
  EXPECT_LT(restStart, LOOP_REST_AFTER_MS + 31);
  EXPECT_EQ(FramesBetween(restStart, 100000), 0u);
  EXPECT_GE(FramesBetween(0, restStart), size_t(LOOP_REST_AFTER_MS / 31));
  EXPECT_GE(FramesBetween(100000, 110000), size_t(10000 / 31));
  // The first frame after the rest is one frame on from the last one before.
  size_t last = 0;
  while (g_session.frameTimes[last + 1] - start < 100000) ++last;
  EXPECT_LE(g_session.animationTimes[last + 1] - g_session.animationTimes[last], 31u + 5u);
  EXPECT_GE(RestedMs(), 100000u - restStart - 31u);
}

// A hidden window draws nothing and wakes at most once a second; shown
// again, the screen runs until it has been left alone for 30 s.
TEST_F(Resting, AHiddenWindowRunsNoFramesAndWakesOnceASecond) {
  Window().visible = false;
  g_session.messages = {{start + 20000, WindowShown}, {start + 45000, Close}};
  MainLoop();
  // Only the start's fade in ran while hidden (its 15 frames and the first).
  EXPECT_LE(FramesBetween(0, 20000), 17u);
  size_t hiddenWaits = 0;
  for (const auto& w : g_session.waits) {
    if (w.first - start >= 20000) continue;
    ++hiddenWaits;
    EXPECT_EQ(w.second, LOOP_HIDDEN_WAKE_MS);
  }
  EXPECT_LE(hiddenWaits, 20u);
  EXPECT_GE(hiddenWaits, 19u);
  // Shown at 20 s with no input since the start: frames until 30 s, then a rest.
  EXPECT_GE(FramesBetween(20000, 30000), size_t(10000 / 31) - 1);
  EXPECT_EQ(FramesBetween(30000 + 31, 45000), 0u);
  EXPECT_EQ(g_session.waits.back().second, -1);
}

// The play screen keeps time: its frames run on, hidden or left alone.
TEST_F(Resting, ThePlayScreenNeverRests) {
  g_session.keepRunning = true;
  g_session.messages = {{start + 40000, [] { Window().visible = false; }}, {start + 70000, Close}};
  MainLoop();
  EXPECT_TRUE(g_session.waits.empty());
  EXPECT_GE(FramesBetween(0, 70000), size_t(70000 / 31));
}

// SIGTERM while the loop rests ends the wait, and the loop closes the game.
TEST_F(Resting, ACloseSignalEndsARest) {
  struct sigaction before[3] = {};
  const int kept[3] = {SIGPIPE, SIGINT, SIGTERM};
  for (int i = 0; i < 3; ++i) sigaction(kept[i], nullptr, &before[i]);
  InstallCloseSignals();
  g_session.signalInWait = true;
  MainLoop();
  for (int i = 0; i < 3; ++i) sigaction(kept[i], &before[i], nullptr);
  ASSERT_EQ(g_session.waits.size(), 1u);
  EXPECT_TRUE(g_session.woken);
  EXPECT_FALSE(IsRunning());  // RequestClose, through postClose, closed it
}

TEST(Clock, SleepLimitAndElapsed) {
  ScopedStepClock clock;
  clock.os.now = 5000;
  ClockMarkStart();
  clock.os.now = 7500;
  EXPECT_EQ(ElapsedMs(), 2500u);
  EXPECT_EQ(ElapsedSeconds(), 2u);
  SleepMs(299999);
  SleepMs(300000);
  SleepMs(4000000000u);
  ASSERT_EQ(clock.os.sleeps.size(), 1u);
  EXPECT_EQ(clock.os.sleeps[0], 299999u);
}

TEST(Clock, RealClockIsMonotonicMilliseconds) {
  OSEnvironment os;
  uint32_t a = os.OsClock();
  os.OsSleep(20);
  uint32_t b = os.OsClock();
  EXPECT_GE(b - a, 20u);  // the clock counts wall time through a sleep
}

// A write to a socket whose peer has gone (the display server at the end of
// a desktop session) must come back as an error, so the release can still
// keep the game: the process must not die of SIGPIPE.
TEST(CloseSignals, AWriteToAVanishedPeerFailsInsteadOfEndingTheProcess) {
  struct sigaction before[3] = {};
  const int kept[3] = {SIGPIPE, SIGINT, SIGTERM};
  for (int i = 0; i < 3; ++i) sigaction(kept[i], nullptr, &before[i]);
  InstallCloseSignals();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);
  const char byte = 1;
  EXPECT_EQ(write(pair[0], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(pair[0]);
  for (int i = 0; i < 3; ++i) sigaction(kept[i], &before[i], nullptr);
}
